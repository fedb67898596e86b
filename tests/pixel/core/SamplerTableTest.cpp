/*
 * Checks which sampler each slot of the format table holds, and that the fast translate and scale
 * samplers write the same words as the generic one. Fixed cases with hand-written words come first
 * and pin down the fast samplers, and for translation the generic one too. The random tests then
 * use the generic sampler as their reference. Sample runs each call over a fresh output vector,
 * with positions and steps in 16.16 fixed point. The generators have fixed seeds, so adding or
 * moving a draw changes the cases after it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "SamplerTestSupport.h"
#include "pixel/core/BitmapFormat.h"
#include "pixel/core/SamplerTable.h"
#include "pixel/kernels/PixelTables.h"

namespace {

using namespace KivLib;
using PixelTest::BitmapPtr;
using PixelTest::Centre;
using PixelTest::Sample;

// The top byte is 0, while MakeGrid pixels have 0x80 there, so a border word cannot be mistaken
// for a pixel.
constexpr uint32_t kBorder = 0x00ABCDEF;
// 65536 is 1.0 in 16.16: one source column for each output word, with no change of row.
constexpr XVECTOR kUnitStep = {65536, 0, 0};

TEST(SamplerTable, EntriesAsBuilt) {
  BuildSamplerTable();
  // The second call must not build again, which the count of 1 confirms.
  BuildSamplerTable();
  EXPECT_EQ(SamplerTableBuildCount(), 1);
  EXPECT_EQ(SamplerEntry(IPIX_TRANSFORM_GENERAL, 3, true), 1);
  EXPECT_EQ(SamplerEntry(IPIX_TRANSFORM_TRANSLATE, 2, false), 10);
  EXPECT_EQ(SamplerEntry(IPIX_TRANSFORM_SCALE, 3, true), 17);
  const int32_t kOwn[] = {0,  1,  2,  3,  4,  5,  6,  7,  9,  10, 11, 12, 13, 14,
                          15, 16, 17, 18, 19, 20, 25, 26, 27, 28, 29, 30, 31};
  // The expected slot starts as the format's own sampler, or null for formats outside kOwn, and
  // the fast samplers then replace it in certain entries. Format 8, for example, is not in kOwn:
  // its entry 0 is null but its entry 2 is SampleTranslate. Format 0 has its own sampler in entry
  // 0, SampleTranslate in 2, SampleScaleNearest in 4 and SampleScaleBilinear in 5.
  for (int32_t format = 0; format < IPIX_FORMAT_COUNT; ++format) {
    const bool own = std::find(std::begin(kOwn), std::end(kOwn), format) != std::end(kOwn);
    for (int32_t entry = 0; entry < IPIX_SAMPLER_ENTRIES; ++entry) {
      IPIX_SAMPLER expected = own ? FormatSampler(format) : nullptr;
      const bool translate_entry =
          entry == 2 || entry == 3 || entry == 6 || entry == 7 || entry == 10 || entry == 11;
      // The entries replaced here and in the two lines below do not overlap, so the order of the
      // three does not matter.
      if (format <= 47 && translate_entry) expected = SampleTranslate;
      if ((format == 0 || format == 4) && (entry == 4 || entry == 8)) expected = SampleScaleNearest;
      if ((format == 0 || format == 4) && (entry == 5 || entry == 9)) expected = SampleScaleBilinear;
      const XSAMPLERENTRY& slot = IPIX_SAMPLER_TABLE[format][entry];
      ASSERT_EQ(slot.first, expected) << "format " << format << " entry " << entry;
      ASSERT_EQ(slot.second, expected) << "format " << format << " entry " << entry;
    }
  }
  // Guards the loop above, which would also pass for format 0 if both the slot and FormatSampler
  // gave null.
  EXPECT_NE(FormatSampler(0), nullptr);
}

// A 4 x 3 A8R8G8B8 source whose pixel (c, r) is 0x8000rrcc.
BitmapPtr MakeGrid(int32_t format, int32_t wrap, int32_t filter) {
  std::mt19937 rng(1);
  BitmapPtr source = PixelTest::MakeSource(format, 4, 3, rng, wrap, filter, kBorder);
  // Overwrites the random pixels from MakeSource, so each value names its own column and row.
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 4; ++c) PixelTest::SetPixel(source.get(), c, r, 0x80000000u | r << 8 | c);
  return source;
}
// The value MakeGrid stores at column c, row r: P(3, 1) is 0x80000103. The two formulas have to
// stay in step.
constexpr uint32_t P(int32_t c, int32_t r) { return 0x80000000u | static_cast<uint32_t>(r) << 8 | c; }

struct TranslateCase {
  const char* what;
  int32_t wrap;
  XVECTOR start;
  // Seven words, the count the test asks for.
  std::vector<uint32_t> expected;
  // The window, with right and bottom exclusive; the default is the whole 4 x 3 grid.
  XRECT rect = {0, 0, 4, 3};
};

// The first start, -98304, is -1.5, the centre of column -2. Under repeat, row -2 of three rows
// reads row 1. With the window {1, 0, 3, 3} only columns 1 and 2 repeat: column -1 lies two to the
// left of column 1, a full period, and so reads column 1.
const TranslateCase kTranslateCases[] = {
    {"none: a run from column -2 gives two border words, then column 0 on",
     IPIX_WRAP_NONE,
     {-98304, Centre(1), 65536},
     {kBorder, kBorder, P(0, 1), P(1, 1), P(2, 1), P(3, 1), kBorder}},
    {"none: a row below the window is all border",
     IPIX_WRAP_NONE,
     {Centre(0), Centre(3), 65536},
     std::vector<uint32_t>(7, kBorder)},
    {"none: a run right of the window is all border",
     IPIX_WRAP_NONE,
     {Centre(4), Centre(0), 65536},
     std::vector<uint32_t>(7, kBorder)},
    {"repeat: column -1 of a 4-wide window reads column 3",
     IPIX_WRAP_REPEAT,
     {Centre(-1), Centre(-2), 65536},
     {P(3, 1), P(0, 1), P(1, 1), P(2, 1), P(3, 1), P(0, 1), P(1, 1)}},
    {"repeat in a window of two columns",
     IPIX_WRAP_REPEAT,
     {Centre(-1), Centre(0), 65536},
     {P(1, 0), P(2, 0), P(1, 0), P(2, 0), P(1, 0), P(2, 0), P(1, 0)},
     {1, 0, 3, 3}},
    {"clamp: a row above the window reads the top row",
     IPIX_WRAP_CLAMP,
     {Centre(-1), Centre(-3), 65536},
     {P(0, 0), P(0, 0), P(1, 0), P(2, 0), P(3, 0), P(3, 0), P(3, 0)}},
    {"clamp: a run left of the window repeats its left pixel",
     IPIX_WRAP_CLAMP,
     {Centre(-9), Centre(2), 65536},
     std::vector<uint32_t>(7, P(0, 2))},
};

TEST(SampleTranslate, RunsAgainstTheWindow) {
  for (const TranslateCase& c : kTranslateCases) {
    SCOPED_TRACE(c.what);
    BitmapPtr source = MakeGrid(IPIX_FMT_A8R8G8B8, c.wrap, IPIX_FILTER_NEAREST);
    EXPECT_EQ(Sample(SampleTranslate, source.get(), 7, c.start, kUnitStep, c.rect), c.expected);
    // Holding the generic sampler to the same written words is what lets later tests use it as the
    // reference.
    EXPECT_EQ(Sample(SampleGeneric, source.get(), 7, c.start, kUnitStep, c.rect), c.expected);
  }
}

// Palette formats without a palette record read the default palette, whose colours are all 0.
TEST(SampleTranslate, PaletteBitmapsWithoutPaletteReadZero) {
  std::mt19937 rng(8);
  for (int32_t format : {IPIX_FMT_C8, IPIX_FMT_X4C4, IPIX_FMT_C4X4}) {
    BitmapPtr source =
        PixelTest::MakeSource(format, 5, 2, rng, IPIX_WRAP_CLAMP, IPIX_FILTER_NEAREST, kBorder);
    // Eight words from column -1 reach column 6, past both sides of the five columns. Clamping
    // maps those back inside, so the nonzero border word cannot show up among the zeros.
    EXPECT_EQ(
        Sample(SampleTranslate, source.get(), 8, {Centre(-1), Centre(1), 65536}, kUnitStep, {0, 0, 5, 2}),
        std::vector<uint32_t>(8, 0))
        << format;
  }
}

TEST(SampleTranslateDeathTest, OnlyUnitStepsAreServed) {
  std::mt19937 rng(4);
  BitmapPtr source = PixelTest::MakeSource(IPIX_FMT_A8R8G8B8, 4, 4, rng);
  const XRECT rect = {0, 0, 4, 4};
  // Each of these three calls breaks one condition: a step of two columns, a third start component
  // 4 away from 65536, and a row step of 4. EXPECT_DEATH runs the call in a child process, so the
  // test goes on afterwards.
  EXPECT_DEATH(Sample(SampleTranslate, source.get(), 2, {0, 0, 65536}, {2 * 65536, 0, 0}, rect), "");
  EXPECT_DEATH(Sample(SampleTranslate, source.get(), 2, {0, 0, 65540}, kUnitStep, rect), "");
  EXPECT_DEATH(Sample(SampleTranslate, source.get(), 2, {0, 0, 65536}, {65536, 4, 0}, rect), "");
  // Within three of a unit step is served.
  EXPECT_EQ(Sample(SampleTranslate, source.get(), 1, {Centre(1), Centre(1), 65533}, {65539, -3, 3}, rect),
            Sample(SampleGeneric, source.get(), 1, {Centre(1), Centre(1), 65536}, kUnitStep, rect));
}

TEST(SampleScale, NearestOpaqueInsideBorderOutside) {
  BitmapPtr source = MakeGrid(IPIX_FMT_X8R8G8B8, IPIX_WRAP_NONE, IPIX_FILTER_NEAREST);
  // Positions run -0.25, 0.25, 0.75 and so on to 4.25, so each column is read twice with one
  // border word at either end. The 0x80 stored in the top byte reads as 0xFF in this format, but
  // the border word keeps its 0.
  const std::vector<uint32_t> expected = {kBorder,    0xFF000100, 0xFF000100, 0xFF000101, 0xFF000101,
                                          0xFF000102, 0xFF000102, 0xFF000103, 0xFF000103, kBorder};
  EXPECT_EQ(
      Sample(SampleScaleNearest, source.get(), 10, {-16384, Centre(1), 65536}, {32768, 0, 0}, {0, 0, 4, 3}),
      expected);
  std::vector<uint32_t> backwards(expected.rbegin(), expected.rend());
  // Starts at 4.25 and steps back by half a column to -0.25: the same positions in reverse.
  EXPECT_EQ(Sample(SampleScaleNearest, source.get(), 10, {4 * 65536 + 16384, Centre(1), 65536},
                   {-32768, 0, 0}, {0, 0, 4, 3}),
            backwards);
}

TEST(SampleScale, BilinearHalfwayAndAtCentres) {
  std::mt19937 rng(6);
  BitmapPtr source =
      PixelTest::MakeSource(IPIX_FMT_A8R8G8B8, 2, 1, rng, IPIX_WRAP_CLAMP, IPIX_FILTER_BILINEAR);
  PixelTest::SetPixel(source.get(), 0, 0, 0x00000000);
  PixelTest::SetPixel(source.get(), 1, 0, 0xFFFFFFFF);
  // The positions are 0.5, 1.0 and 1.5: the first centre, the midpoint and the second centre.
  // Halfway between 0 and 255 is 127.5, which has to come out as 0x7F, not 0x80. Clamping keeps
  // the border word out of the blend.
  EXPECT_EQ(Sample(SampleScaleBilinear, source.get(), 3, {Centre(0), Centre(0), 65536}, {32768, 0, 0},
                   {0, 0, 2, 1}),
            (std::vector<uint32_t>{0x00000000, 0x7F7F7F7F, 0xFFFFFFFF}));
}

// Cases the fast samplers do not serve reach the format's own sampler, or the generic one.
TEST(SamplerTable, UnservedCasesAreHandedOver) {
  std::mt19937 rng(10);
  const XVECTOR start = {Centre(-3), Centre(1), 65536};
  // Each case gives a fast sampler a wrap, filter or format it does not serve, and names as owner
  // the sampler whose words must come out. Only the output is compared, not which function ran.
  const struct {
    IPIX_SAMPLER sampler;
    int32_t format, wrap, filter;
    XVECTOR step;
    IPIX_SAMPLER owner;
  } kCases[] = {
      {SampleTranslate, IPIX_FMT_A8R8G8B8, IPIX_WRAP_MIRROR, IPIX_FILTER_NEAREST, kUnitStep,
       IPIX_SAMPLER_A8R8G8B8},
      {SampleTranslate, IPIX_FMT_P8R8G8B8, IPIX_WRAP_MIRROR, IPIX_FILTER_NEAREST, kUnitStep, SampleGeneric},
      {SampleScaleNearest,
       IPIX_FMT_X8R8G8B8,
       IPIX_WRAP_REPEAT,
       IPIX_FILTER_NEAREST,
       {24000, 0, 0},
       IPIX_SAMPLER_X8R8G8B8},
      {SampleScaleNearest,
       IPIX_FMT_A8R8G8B8,
       IPIX_WRAP_NONE,
       IPIX_FILTER_BILINEAR,
       {24000, 0, 0},
       IPIX_SAMPLER_A8R8G8B8},
      {SampleScaleBilinear,
       IPIX_FMT_A8R8G8B8,
       IPIX_WRAP_MIRROR,
       IPIX_FILTER_BILINEAR,
       {-50000, 0, 0},
       IPIX_SAMPLER_A8R8G8B8},
      {SampleScaleBilinear,
       IPIX_FMT_R5G6B5,
       IPIX_WRAP_NONE,
       IPIX_FILTER_BILINEAR,
       {50000, 0, 0},
       IPIX_SAMPLER_R5G6B5},
  };
  BuildPixelTables();
  for (const auto& c : kCases) {
    BitmapPtr source = PixelTest::MakeSource(c.format, 5, 3, rng, c.wrap, c.filter, kBorder);
    EXPECT_EQ(Sample(c.sampler, source.get(), 16, start, c.step, {0, 0, 5, 3}),
              Sample(c.owner, source.get(), 16, start, c.step, {0, 0, 5, 3}))
        << "format " << c.format << " wrap " << c.wrap << " filter " << c.filter;
  }
}

// Random axis-aligned translations and scales under wraps none and clamp (and repeat for
// translations), both filters: the fast samplers write what the generic sampler writes.
TEST(SamplerTable, FastSamplersEqualTheGenericSampler) {
  BuildPixelTables();
  std::mt19937 rng(77);
  const auto palette = PixelTest::RandomPalette(rng);
  // Starts range from 8 columns or rows before the origin to 16 after it, for sources of at most 8
  // x 5, so runs can begin beyond any side. Negative scales walk backwards.
  std::uniform_int_distribution<int32_t> position(-8 * 65536, 16 * 65536), scale(-3 * 65536, 3 * 65536);
  const int32_t kFormats[] = {IPIX_FMT_A8R8G8B8, IPIX_FMT_X8R8G8B8, IPIX_FMT_R8G8B8, IPIX_FMT_P8R8G8B8,
                              IPIX_FMT_R5G6B5,   IPIX_FMT_X4R4G4B4, IPIX_FMT_C8,     IPIX_FMT_A4X4};
  for (int32_t round = 0; round < 3000; ++round) {
    const bool translate = round % 2 == 0;
    // Translations draw from all eight formats, scales only from the first two.
    const int32_t format = translate ? kFormats[rng() % 8] : kFormats[rng() % 2];
    const int32_t wrap = static_cast<int32_t>(rng() % (translate ? 3 : 2));
    const int32_t filter = static_cast<int32_t>(rng() % 2);
    const int32_t width = 1 + static_cast<int32_t>(rng() % 8), height = 1 + static_cast<int32_t>(rng() % 5);
    BitmapPtr source =
        PixelTest::MakeSource(format, width, height, rng, wrap, filter, static_cast<uint32_t>(rng()));
    // The palette is owned outside the loop, so it outlives every source that points to it.
    source->extra = palette.get();
    const XRECT rect = PixelTest::RandomWindow(width, height, rng);
    XVECTOR start = {position(rng), position(rng), 65536};
    XVECTOR step = {scale(rng), 0, 0};
    // The scale sampler has to match the filter: a mismatch is handed over, and the fast path
    // would go untested.
    IPIX_SAMPLER fast = filter == IPIX_FILTER_NEAREST ? SampleScaleNearest : SampleScaleBilinear;
    if (translate) {
      step.x = 65536;
      fast = SampleTranslate;
      // Translation reads the nearest pixel, which a bilinear sample equals only at pixel centres.
      if (filter == IPIX_FILTER_BILINEAR) start = {Centre(start.x >> 16), Centre(start.y >> 16), 65536};
    }
    const int32_t count = 1 + static_cast<int32_t>(rng() % 30);
    ASSERT_EQ(Sample(fast, source.get(), count, start, step, rect),
              Sample(SampleGeneric, source.get(), count, start, step, rect))
        << "round " << round << " format " << format << " wrap " << wrap << " filter " << filter;
  }
}

// Wide sources and long runs, so that the inside part of a bilinear scale runs through the span
// kernel in blocks and leaves tails: the words are still the generic sampler's.
TEST(SamplerTable, BilinearScaleLongRunsEqualTheGenericSampler) {
  std::mt19937 rng(36);
  for (int32_t round = 0; round < 400; ++round) {
    const int32_t format = round % 2 == 0 ? IPIX_FMT_A8R8G8B8 : IPIX_FMT_X8R8G8B8;
    const int32_t wrap = static_cast<int32_t>(rng() % 2);
    const int32_t width = 2 + static_cast<int32_t>(rng() % 200), height = 2 + static_cast<int32_t>(rng() % 4);
    BitmapPtr source = PixelTest::MakeSource(format, width, height, rng, wrap, IPIX_FILTER_BILINEAR,
                                             static_cast<uint32_t>(rng()));
    // Two rounds in four use the whole bitmap, which leaves the longest inside runs.
    const XRECT rect =
        round % 4 < 2 ? XRECT{0, 0, width, height} : PixelTest::RandomWindow(width, height, rng);
    std::uniform_int_distribution<int32_t> position(-20 * 65536, (width + 20) * 65536),
        scale(-3 * 65536, 3 * 65536);
    // The start row stays within the bitmap, though it can still fall outside a smaller window.
    const XVECTOR start = {position(rng), static_cast<int32_t>(rng() % static_cast<uint32_t>(height * 65536)),
                           65536};
    // Every eighth round steps by 21845, about a third of a column, so 300 words cover only some
    // 100 columns. At the largest scale 300 words span about 900 columns, still far from
    // overflowing 16.16.
    const XVECTOR step = {round % 8 == 0 ? 65536 / 3 : scale(rng), 0, 0};
    const int32_t count = 1 + static_cast<int32_t>(rng() % 300);
    ASSERT_EQ(Sample(SampleScaleBilinear, source.get(), count, start, step, rect),
              Sample(SampleGeneric, source.get(), count, start, step, rect))
        << "round " << round << " width " << width << " wrap " << wrap;
  }
}

}  // namespace
