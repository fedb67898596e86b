/*
 * Holds the samplers written for single pixel formats to the output of SampleGeneric, which serves
 * as the reference. A table of hand-computed cases fixes what both must return at edges, under
 * each wrap and filter and for odd arguments; random bitmaps, windows and lines then only require
 * the two to agree. FormatSampler supplies the member for a format, and null means there is none,
 * so the random loops skip that format. Output starts as canary words where a test must see which
 * words stayed untouched. G8 is the one format whose alpha differs between the two, so the random
 * tests mask it out.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "SamplerTestSupport.h"
#include "pixel/core/BitmapFormat.h"
#include "pixel/core/TextureSampler.h"
#include "pixel/kernels/PixelTables.h"

namespace {

using namespace KivLib;
using PixelTest::BitmapPtr;
using PixelTest::Centre;

// Four different bytes, so a blend with the border shows in every channel.
constexpr uint32_t kBorder = 0x11223344;
constexpr uint32_t kCanary = 0xCDCDCDCD;
constexpr int32_t kNone = IPIX_WRAP_NONE, kClamp = IPIX_WRAP_CLAMP, kRepeat = IPIX_WRAP_REPEAT,
                  kMirror = IPIX_WRAP_MIRROR;
constexpr int32_t kBilinear = IPIX_FILTER_BILINEAR, kNearest = IPIX_FILTER_NEAREST;

// The 4 x 3 grid most cases sample: pixel (c, r) is 0xFF0000rc.
constexpr uint32_t V(int32_t c, int32_t r) { return 0xFF000000u + static_cast<uint32_t>(r * 16 + c); }
const std::vector<uint32_t> kGrid = {V(0, 0), V(1, 0), V(2, 0), V(3, 0), V(0, 1), V(1, 1),
                                     V(2, 1), V(3, 1), V(0, 2), V(1, 2), V(2, 2), V(3, 2)};

// The defaults describe one nearest sample at the centre of pixel (0, 0) of the full grid, and a
// case names only what differs. Designated initialisers must follow the order of the fields, so
// moving a field means reordering the cases.
struct EdgeCase {
  const char* what;
  int32_t wrap = kNone;
  int32_t filter = kNearest;
  // Position in 16.16 with w = 65536 as 1.0. Nearest takes the pixel before a boundary: x = 2 *
  // 65536 reads column 1, and x = 65536 reads column 0, which is outside a window that starts at
  // 1.
  XVECTOR start = {Centre(0), Centre(0), 65536};
  // A nonzero w step makes the line projective. Twice Centre(1) over w = 131072 is column 1; after
  // a step of -65536 the same x is 3.0 and y is 5.0, which is row 4, below the grid.
  XVECTOR step = {65536, 0, 0};
  // Counts of 0 and below still expect one word, the canary, to prove that nothing was stored.
  int32_t count = 1;
  std::vector<uint32_t> expected;
  // The per-format member's words where they differ from the generic sampler's.
  std::vector<uint32_t> member_expected = {};
  // Right and bottom are exclusive. Wrapping works on this window, not on the bitmap: with columns
  // 1 and 2 inside, repeat maps columns 0, 1, 2, 3 to 2, 1, 2, 1.
  XRECT rect = {0, 0, 4, 3};
  // Bilinear mixes it in by weight. A quarter pixel right of the centre of a one-pixel window, the
  // top byte is 0x77 * 3/4 + 0x11 / 4 = 93.5, stored as 0x5D.
  uint32_t border = kBorder;
  int32_t format = IPIX_FMT_A8R8G8B8;
  int32_t width = 4;
  // Pixels as stored in the case's format, row by row. The word 0x12345678 in B8G8R8X8 has blue
  // 0x12, green 0x34 and red 0x56, so it reads as 0xFF563412.
  std::vector<uint32_t> raw = kGrid;
  std::vector<uint8_t> coverage = {};
};

// Mirror treats the two sides differently. Left of a window of width 4 that starts at 0, column c
// reads |c| mod 4, so -1 gives 1, -3 gives 3 and -4 gives 0; the edge pixel is not doubled there.
// On the right it is: 4 gives 3, 5 gives 2, 7 gives 0, and 8 starts again at 3. Rows follow the
// same rule, so with height 3 row -1 reads row 1 and row 3 reads row 2.
const EdgeCase kEdgeCases[] = {
    {.what = "nearest at a centre takes that pixel",
     .start = {Centre(2), Centre(1), 65536},
     .expected = {V(2, 1)}},
    {.what = "nearest on a boundary takes the pixel before it",
     .start = {2 * 65536, Centre(1), 65536},
     .expected = {V(1, 1)}},
    {.what = "nearest at the left edge is outside",
     .start = {65536, Centre(0), 65536},
     .expected = {kBorder},
     .rect = {1, 0, 4, 3}},
    {.what = "left edge, repeat",
     .wrap = kRepeat,
     .start = {65536, Centre(0), 65536},
     .expected = {V(3, 0)},
     .rect = {1, 0, 4, 3}},
    {.what = "left edge, clamp",
     .wrap = kClamp,
     .start = {65536, Centre(0), 65536},
     .expected = {V(1, 0)},
     .rect = {1, 0, 4, 3}},
    {.what = "repeat: left - 1 is right - 1, right is left",
     .wrap = kRepeat,
     .count = 4,
     .expected = {V(2, 0), V(1, 0), V(2, 0), V(1, 0)},
     .rect = {1, 0, 3, 3}},
    {.what = "mirror of width 4 for columns -5 to 8",
     .wrap = kMirror,
     .start = {Centre(-5), Centre(2), 65536},
     .count = 14,
     .expected = {V(1, 2), V(0, 2), V(3, 2), V(2, 2), V(1, 2), V(0, 2), V(1, 2), V(2, 2), V(3, 2), V(3, 2),
                  V(2, 2), V(1, 2), V(0, 2), V(3, 2)}},
    {.what = "mirror of rows",
     .wrap = kMirror,
     .start = {Centre(0), Centre(-1), 65536},
     .step = {0, 65536 * 4, 0},
     .count = 2,
     .expected = {V(0, 1), V(0, 2)}},
    {.what = "bilinear at a centre is the pixel",
     .filter = kBilinear,
     .start = {Centre(1), Centre(1), 65536},
     .expected = {V(1, 1)}},
    {.what = "bilinear halfway between 0 and 255 is 127",
     .filter = kBilinear,
     .start = {65536, Centre(0), 65536},
     .expected = {0x7F7F7F7F},
     .rect = {0, 0, 2, 1},
     .width = 2,
     .raw = {0x00000000, 0xFFFFFFFF}},
    {.what = "bilinear in a one-pixel window blends the border by weight",
     .filter = kBilinear,
     .start = {Centre(0) + 16384, Centre(0), 65536},
     .expected = {0x5D94CC11},
     .rect = {0, 0, 1, 1},
     .width = 1,
     .raw = {0x77BBFF00}},
    {.what = "bilinear half a pixel beyond the edge is the border",
     .filter = kBilinear,
     .start = {-32768, Centre(1), 65536},
     .expected = {kBorder}},
    {.what = "projective w = 0 samples (0, 0): column and row -1",
     .wrap = kClamp,
     .start = {Centre(2), Centre(1), 0},
     .step = {0, 0, 65536},
     .count = 2,
     .expected = {V(0, 0), V(2, 1)}},
    {.what = "projective line divides per pixel",
     .start = {Centre(1) * 2, Centre(2) * 2, 131072},
     .step = {0, 0, -65536},
     .count = 2,
     .expected = {V(1, 2), kBorder}},
    {.what = "count 0 writes nothing", .count = 0, .expected = {kCanary}},
    {.what = "count -3 writes nothing", .count = -3, .expected = {kCanary}},
    {.what = "filter 2 writes nothing", .filter = 2, .expected = {kCanary}},
    {.what = "filter 3 writes nothing", .filter = 3, .expected = {kCanary}},
    {.what = "a zero coverage byte keeps the word under the generic sampler only",
     .count = 3,
     .expected = {V(0, 0), kCanary, V(2, 0)},
     .member_expected = {V(0, 0), V(1, 0), V(2, 0)},
     .coverage = {9, 0, 255}},
    {.what = "a transparent border stays transparent around R5G6B5",
     .filter = kBilinear,
     .start = {-32768, Centre(0), 65536},
     .step = {65536 + 32768, 0, 0},
     .count = 2,
     .expected = {0x00000000, 0xFF0000FF},
     .rect = {0, 0, 4, 1},
     .border = 0,
     .format = IPIX_FMT_R5G6B5,
     .raw = {0x001F, 0x001F, 0x001F, 0x001F}},
    {.what = "G8 is opaque grey",
     .expected = {0x40404040},
     .member_expected = {0xFF404040},
     .rect = {0, 0, 1, 1},
     .format = IPIX_FMT_G8,
     .width = 1,
     .raw = {0x40}},
    {.what = "A8 is black with alpha",
     .expected = {0x40000000},
     .rect = {0, 0, 1, 1},
     .format = IPIX_FMT_A8,
     .width = 1,
     .raw = {0x40}},
    {.what = "X formats are opaque",
     .expected = {0xFF345678},
     .rect = {0, 0, 1, 1},
     .format = IPIX_FMT_X8R8G8B8,
     .width = 1,
     .raw = {0x12345678}},
    {.what = "B8G8R8X8 bytes",
     .expected = {0xFF563412},
     .rect = {0, 0, 1, 1},
     .format = IPIX_FMT_B8G8R8X8,
     .width = 1,
     .raw = {0x12345678}},
};

BitmapPtr MakeCaseSource(const EdgeCase& c) {
  // Rounds up, so a last row that is only partly given still gets its place; the memset below
  // leaves the rest of it zero.
  const int32_t height = static_cast<int32_t>((c.raw.size() + c.width - 1) / c.width);
  BitmapPtr bitmap(CreateBitmap(c.width, height, IPIX_FORMAT_TABLE[c.format].bpp));
  SetBitmapFormat(bitmap.get(), c.format);
  for (int32_t y = 0; y < height; ++y) std::memset(bitmap->rows[y], 0, static_cast<size_t>(bitmap->pitch));
  for (size_t i = 0; i < c.raw.size(); ++i)
    PixelTest::SetPixel(bitmap.get(), static_cast<int32_t>(i % c.width), static_cast<int32_t>(i / c.width),
                        c.raw[i]);
  PixelTest::SetSampling(bitmap.get(), c.wrap, c.filter);
  // The mask field holds the word that samples outside the window return when nothing wraps.
  bitmap->mask = c.border;
  return bitmap;
}

TEST(TextureSamplers, EdgeCases) {
  BuildPixelTables();
  for (const EdgeCase& c : kEdgeCases) {
    SCOPED_TRACE(c.what);
    BitmapPtr source = MakeCaseSource(c);
    const uint8_t* coverage = c.coverage.empty() ? nullptr : c.coverage.data();
    // An empty list means that the member must give the generic sampler's words.
    const std::vector<uint32_t> member_expected = c.member_expected.empty() ? c.expected : c.member_expected;
    EXPECT_EQ(
        PixelTest::Sample(SampleGeneric, source.get(), c.count, c.start, c.step, c.rect, coverage, kCanary),
        c.expected);
    EXPECT_EQ(PixelTest::Sample(FormatSampler(c.format), source.get(), c.count, c.start, c.step, c.rect,
                                coverage, kCanary),
              member_expected);
  }
}

TEST(TextureSamplers, MembersServeTheirOwnFormats) {
  const int32_t kWithout[] = {8, 21, 22, 23, 24, 32, 42, 47, 48, 63};
  for (int32_t format : kWithout) EXPECT_EQ(FormatSampler(format), nullptr) << format;
  EXPECT_EQ(FormatSampler(IPIX_FMT_A8R8G8B8), IPIX_SAMPLER_A8R8G8B8);
  EXPECT_EQ(FormatSampler(IPIX_FMT_B4G4R4A4), IPIX_SAMPLER_B4G4R4A4);
  EXPECT_EQ(FormatSampler(IPIX_FMT_A8), IPIX_SAMPLER_A8);
  // A format number below the table must be answered with null, not used as an index.
  EXPECT_EQ(FormatSampler(-1), nullptr);
}

// A palette bitmap without a palette record reads the engine's zeroed default palette.
TEST(TextureSamplers, PaletteWithoutRecordReadsZero) {
  std::mt19937 rng(3);
  // No palette is attached here, unlike in the random tests, so the random indices must all come
  // out as 0.
  BitmapPtr source = PixelTest::MakeSource(IPIX_FMT_C8, 4, 2, rng, kNone, kNearest);
  for (IPIX_SAMPLER sampler : {SampleGeneric, IPIX_SAMPLER_C8})
    EXPECT_EQ(PixelTest::Sample(sampler, source.get(), 4, {Centre(0), Centre(1), 65536}, {65536, 0, 0},
                                {0, 0, 4, 2}),
              std::vector<uint32_t>(4, 0));
}

// Random bitmaps of each member's format, random windows down to one pixel, affine and projective
// lines, both filters and every wrap: each member writes what the generic sampler writes (G8's
// alpha aside, which its member makes opaque).
TEST(TextureSamplers, MembersEqualTheGenericSampler) {
  BuildPixelTables();
  std::mt19937 rng(2024);
  const auto palette = PixelTest::RandomPalette(rng);
  // Starts from 6 px before to 14 px past the origin surround bitmaps of at most 9 x 7, so lines
  // begin on every side of the window as well as in it.
  std::uniform_int_distribution<int32_t> wide(-6 * 65536, 14 * 65536), small(-2 * 65536, 2 * 65536);
  for (int32_t format = 0; format < IPIX_FORMAT_COUNT; ++format) {
    const IPIX_SAMPLER member = FormatSampler(format);
    if (member == nullptr) continue;
    for (int32_t round = 0; round < 200; ++round) {
      const int32_t width = 1 + static_cast<int32_t>(rng() % 9), height = 1 + static_cast<int32_t>(rng() % 7);
      BitmapPtr source = PixelTest::MakeSource(format, width, height, rng, static_cast<int32_t>(rng() % 4),
                                               static_cast<int32_t>(rng() % 2), static_cast<uint32_t>(rng()));
      // The bitmap only borrows the palette, which is declared outside the loops and outlives each
      // source.
      source->extra = palette.get();
      const XRECT rect = PixelTest::RandomWindow(width, height, rng);
      XVECTOR start = {wide(rng), wide(rng), 65536}, step = {small(rng), small(rng), 0};
      // Every third line is projective. w starts between 32768 and 98304 and moves by at most 256
      // a pixel, so over the longest run of 40 it stays above 22000 and never reaches 0.
      if (round % 3 == 0) {
        start.w = 65536 + small(rng) / 4;
        step.w = small(rng) / 512;
      }
      const int32_t count = 1 + static_cast<int32_t>(rng() % 40);
      std::vector<uint32_t> expected =
          PixelTest::Sample(SampleGeneric, source.get(), count, start, step, rect);
      std::vector<uint32_t> got = PixelTest::Sample(member, source.get(), count, start, step, rect);
      // For a stored 0x40 the generic sampler gives 0x40404040 and the member 0xFF404040; only the
      // low 24 bits can be compared.
      if (format == IPIX_FMT_G8) {
        for (uint32_t& word : expected) word &= 0xFFFFFFu;
        for (uint32_t& word : got) word &= 0xFFFFFFu;
      }
      ASSERT_EQ(got, expected) << "format " << format << " round " << round;
    }
  }
}

// An affine line through a random point of the window at a random pixel of the run, so that it
// enters and leaves the window; its start is found by wrapping 32-bit arithmetic, so steps of up to
// half the 16.16 range and starts near its limits wrap on the way. The members split such lines
// into an unchecked inside run and the checked loop around it; the generic sampler keeps the
// checked loop throughout, and both must write the same words and nothing outside the span.
TEST(TextureSamplers, AffineInsideRunsEqualTheGenericSampler) {
  BuildPixelTables();
  std::mt19937 rng(36);
  const auto palette = PixelTest::RandomPalette(rng);
  // Canary words kept on both sides of the span, so that a write before or after it makes the
  // buffers differ.
  constexpr int32_t kGuard = 4;
  // Kind 0 gives any step within 3 px either way, kind 1 whole multiples of half a pixel from -3
  // to 3 px, zero included, and the last any 32-bit value.
  const auto step_of = [&rng](int32_t kind) {
    switch (kind) {
      case 0:
        return static_cast<int32_t>(rng() % (6 * 65536)) - 3 * 65536;
      case 1:
        return static_cast<int32_t>(rng() % 13) * 32768 - 6 * 32768;
      default:
        return static_cast<int32_t>(rng());
    }
  };
  for (int32_t format = 0; format < IPIX_FORMAT_COUNT; ++format) {
    const IPIX_SAMPLER member = FormatSampler(format);
    if (member == nullptr) continue;
    for (int32_t round = 0; round < 240; ++round) {
      const int32_t width = 1 + static_cast<int32_t>(rng() % 24),
                    height = 1 + static_cast<int32_t>(rng() % 16);
      // Eight rounds in a row cover each pairing of the four wraps with the two filters.
      const int32_t wrap = round % 4, filter = round / 4 % 2;
      BitmapPtr source =
          PixelTest::MakeSource(format, width, height, rng, wrap, filter, static_cast<uint32_t>(rng()));
      source->extra = palette.get();
      const XRECT rect = PixelTest::RandomWindow(width, height, rng);
      // Every eighth round is a long run of 300 to 999 pixels; the others have 0 to 67, so empty
      // spans occur too.
      const int32_t count =
          round % 8 == 7 ? 300 + static_cast<int32_t>(rng() % 700) : static_cast<int32_t>(rng() % 68);
      const XVECTOR step = {step_of(static_cast<int32_t>(rng() % 3)),
                            step_of(static_cast<int32_t>(rng() % 3)), 0};
      // Picks a point from lo up to two pixels past hi and steps back at pixels from it. With a
      // point at 3 px, at = 10 and a step of half a pixel, the start is -2 px. The sums are
      // unsigned because signed overflow is undefined, whereas these wrap and still bring the line
      // through the point.
      const auto through = [&](int32_t lo, int32_t hi, int32_t d, uint32_t at) {
        uint32_t point =
            static_cast<uint32_t>(lo) * 65536u + static_cast<uint32_t>(rng() % (65536u * (hi - lo + 2)));
        // Pixel edges and centres, where nearest and bilinear change pixel.
        if (rng() % 3 == 0) point &= ~0x7FFFu;
        return static_cast<int32_t>(point - at * static_cast<uint32_t>(d));
      };
      // An empty run has no pixel to choose, and a remainder by 0 is undefined.
      const uint32_t at = count > 0 ? static_cast<uint32_t>(rng() % count) : 0;
      XVECTOR start = {through(rect.left, rect.right, step.x, at), through(rect.top, rect.bottom, step.y, at),
                       65536};
      // These two replace the computed start with one within 4 px of an end of the range, so that
      // even a small step can wrap; such a line need not cross the window.
      if (round % 16 == 5) start.x = INT32_MAX - static_cast<int32_t>(rng() % (4 * 65536));
      if (round % 16 == 13) start.y = INT32_MIN + static_cast<int32_t>(rng() % (4 * 65536));
      std::vector<uint32_t> expected(count + 2 * kGuard, kCanary), got = expected;
      // Both samplers are called directly, so that the guard words around the span take part in
      // the comparison.
      SampleGeneric(source.get(), expected.data() + kGuard, count, &start, &step, nullptr, &rect);
      member(source.get(), got.data() + kGuard, count, &start, &step, nullptr, &rect);
      if (format == IPIX_FMT_G8)
        for (int32_t i = kGuard; i < kGuard + count; ++i) {
          expected[i] &= 0xFFFFFFu;
          got[i] &= 0xFFFFFFu;
        }
      ASSERT_EQ(got, expected) << "format " << format << " round " << round;
    }
  }
}

// A window wider than 32767 pixels holds positions past the 16.16 range: a line that runs past
// it wraps to negative positions, outside the window, and a member must not read them as inside.
TEST(TextureSamplers, LinesPastThe16Dot16RangeOfAWideWindowWrap) {
  std::mt19937 rng(7);
  for (int32_t filter : {kNearest, kBilinear}) {
    BitmapPtr source = PixelTest::MakeSource(IPIX_FMT_A8R8G8B8, 32800, 2, rng, kNone, filter, kBorder);
    const XRECT rect = {0, 0, 32800, 2};
    for (const XVECTOR step : {XVECTOR{65536, 0, 0}, XVECTOR{-65536, 0, 0}}) {
      // Going right, x starts just under 32763 px: pixels 0 to 5 lie in the window, and the sixth
      // step wraps to about -32767. Going left, pixels 0 to 5 are outside and the wrap brings the
      // line in near the right edge.
      const XVECTOR start = {step.x > 0 ? INT32_MAX - 5 * 65536 : INT32_MIN + 5 * 65536, 65536, 65536};
      EXPECT_EQ(PixelTest::Sample(IPIX_SAMPLER_A8R8G8B8, source.get(), 12, start, step, rect),
                PixelTest::Sample(SampleGeneric, source.get(), 12, start, step, rect))
          << filter << " " << step.x;
    }
  }
}

}  // namespace
