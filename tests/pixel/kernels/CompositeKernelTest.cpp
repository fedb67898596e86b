/*
 * Checks the blend and fill kernels of each pixel format against a slow reference, against each
 * other and against known values. The parameterised tests give kernel and reference identical
 * random rows, run the same span through both and compare the whole buffers, so stray writes
 * beside the span fail too. The remaining tests check that the dispatch tables hold the right
 * functions, composite single pixels with fixed results, and compare opaque fills byte by byte.
 * Pixel tables are built before kernels run, and the palette is passed to each call.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "KernelTestSupport.h"
#include "PixelReference.h"
#include "pixel/core/KernelLookup.h"
#include "pixel/kernels/BlendKernels.h"
#include "pixel/kernels/FillKernels.h"
#include "pixel/kernels/PixelTables.h"

namespace {

using namespace KivLib;
using KernelTest::FormatLabel;

// Four bytes hold one pixel of the widest format, 32 bits, which RandomRows relies on when it
// loads its repeated value from the front guard.
constexpr int32_t kGuardBytes = 4;

// A destination row of random bytes with guard bytes on both sides, and its twin for the
// reference; both see the same span.
struct RowPair {
  std::vector<uint8_t> kernel, reference;
  uint8_t* KernelRow() { return kernel.data() + kGuardBytes; }
  uint8_t* ReferenceRow() { return reference.data() + kGuardBytes; }
};

// With `runs`, most pixels repeat one value, as on a window surface, and a few stand out.
RowPair RandomRows(int32_t bpp, int32_t pixels, std::mt19937& rng, bool runs = false) {
  std::uniform_int_distribution<int32_t> byte(0, 255);
  RowPair rows;
  rows.kernel.resize(2 * kGuardBytes + PixelReference::RowBytes(bpp, pixels));
  for (uint8_t& b : rows.kernel) b = static_cast<uint8_t>(byte(rng));
  if (runs) {
    // The value is read from the guard bytes and not from the row, so this also works for a row of
    // no pixels.
    const uint32_t common = PixelReference::LoadPixel(rows.kernel.data(), bpp, 0);
    // About seven of eight pixels take the common value; the rest keep their random bits.
    for (int32_t x = 0; x < pixels; ++x)
      if (byte(rng) % 8 != 0) PixelReference::SavePixel(rows.kernel.data() + kGuardBytes, bpp, x, common);
  }
  // The copy has to come after the runs are written, or the two rows would start out different.
  rows.reference = rows.kernel;
  return rows;
}

// Source alphas of a span: all transparent, all opaque, any, or a mix of 0, 255 and any.
enum class Alphas { kZero, kOpaque, kAny, kMixed };

// The colour stays random even where alpha is 0, so a kernel that lets colour through a
// transparent pixel differs from the reference.
std::vector<uint32_t> SourceSpan(Alphas alphas, int32_t count, std::mt19937& rng) {
  std::uniform_int_distribution<uint32_t> any;
  std::vector<uint32_t> span(count);
  for (uint32_t& s : span) {
    const uint32_t colour = any(rng) & 0xFFFFFFu;
    uint32_t alpha = any(rng) >> 24;
    if (alphas == Alphas::kZero) alpha = 0;
    if (alphas == Alphas::kOpaque) alpha = 255;
    // Each outcome has a chance of about one in three: transparent, opaque, or the random alpha
    // drawn above.
    if (alphas == Alphas::kMixed) alpha = std::vector<uint32_t>{0, 255, alpha}[any(rng) % 3];
    s = alpha << 24 | colour;
  }
  return span;
}

// Coverage rows hold 0, 1, 128, 255 and random values.
std::vector<uint8_t> CoverageRow(int32_t count, std::mt19937& rng) {
  std::uniform_int_distribution<uint32_t> any;
  std::vector<uint8_t> coverage(count);
  for (uint8_t& c : coverage) {
    // Five equally likely picks; only pick 4 draws a random byte, so the four fixed values are
    // common even in short rows.
    const uint32_t pick = any(rng) % 5;
    c = static_cast<uint8_t>(pick == 0 ? 0 : pick == 1 ? 1 : pick == 2 ? 128 : pick == 3 ? 255 : any(rng));
  }
  return coverage;
}

// Fixture whose parameter is a format id, used as an index into the format table. The generator is
// seeded from that id, so each format sees its own sequence and a failure repeats on the next run.
class CompositeKernels : public testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override { BuildPixelTables(); }
  int32_t Format() const { return GetParam(); }
  int32_t Bpp() const { return IPIX_FORMAT_TABLE[Format()].bpp; }

  std::unique_ptr<XPALETTE> palette_ = KernelTest::MakeTestPalette();
  std::mt19937 rng_{static_cast<uint32_t>(GetParam()) * 104729u + 3};
};

// In formats below 8 bits these starts fall inside bytes as well as on their edges. With 4 bits
// per pixel x 1 is the second pixel of a byte, and with 1 bit per pixel x 6 leaves two pixels
// before the next byte.
constexpr int32_t kStarts[] = {0, 1, 2, 3, 6};
// Zero must write nothing; the small counts give spans shorter than a byte or a word in the narrow
// formats, and the large ones reach any loop that takes several pixels at once.
constexpr int32_t kCounts[] = {0, 1, 2, 5, 37, 64};

// Covers each combination of operator, alpha mix, coverage, start and count for one format. Rows
// are drawn afresh for each combination, so an error in one span can't carry over into the next.
TEST_P(CompositeKernels, BlendsEqualTheReference) {
  for (int32_t op : {IPIX_OP_OVER, IPIX_OP_ADD}) {
    const IPIX_BLEND kernel = LookupBlend(Format(), op);
    for (Alphas alphas : {Alphas::kZero, Alphas::kOpaque, Alphas::kAny, Alphas::kMixed}) {
      for (bool covered : {false, true}) {
        for (int32_t x : kStarts) {
          for (int32_t count : kCounts) {
            SCOPED_TRACE(testing::Message() << "op " << op << " alphas " << static_cast<int>(alphas)
                                            << " coverage " << covered << " x " << x << " count " << count);
            // Even counts get rows with runs of one value and odd counts fully random rows, so
            // both kinds of destination are met without another loop. The row holds x + count
            // pixels, ending where the span ends.
            RowPair rows = RandomRows(Bpp(), x + count, rng_, count % 2 == 0);
            const std::vector<uint32_t> source = SourceSpan(alphas, count, rng_);
            const std::vector<uint8_t> coverage = CoverageRow(count, rng_);
            const uint8_t* cov = covered ? coverage.data() : nullptr;
            kernel(rows.KernelRow(), x, count, source.data(), cov, palette_.get());
            PixelReference::BlendSpan(Format(), op, rows.ReferenceRow(), x, count, source.data(), cov,
                                      palette_.get());
            // Compares everything, including the guards, the pixels left of x and unused bits in
            // the last byte.
            ASSERT_EQ(rows.kernel, rows.reference);
          }
        }
      }
    }
  }
}

// The same comparison for fills, where one colour replaces the source span. The listed alphas are
// the ends, their neighbours, the middle and one random value.
TEST_P(CompositeKernels, FillsEqualTheReference) {
  std::uniform_int_distribution<uint32_t> any;
  for (int32_t op : {IPIX_OP_OVER, IPIX_OP_ADD}) {
    const IPIX_FILL kernel = LookupFill(Format(), op);
    for (uint32_t alpha : {0u, 1u, 127u, 128u, 254u, 255u, any(rng_) >> 24}) {
      // Kind 0 passes no coverage row, kind 1 a mixed one and kind 2 a row of 255, so full
      // coverage is checked apart from absent coverage.
      for (int32_t coverage_kind = 0; coverage_kind < 3; ++coverage_kind) {
        for (int32_t x : kStarts) {
          for (int32_t count : kCounts) {
            SCOPED_TRACE(testing::Message() << "op " << op << " alpha " << alpha << " coverage "
                                            << coverage_kind << " x " << x << " count " << count);
            RowPair rows = RandomRows(Bpp(), x + count, rng_, count % 2 == 0);
            const uint32_t colour = alpha << 24 | (any(rng_) & 0xFFFFFFu);
            std::vector<uint8_t> coverage = CoverageRow(count, rng_);
            if (coverage_kind == 2) coverage.assign(count, 255);
            const uint8_t* cov = coverage_kind == 0 ? nullptr : coverage.data();
            kernel(rows.KernelRow(), x, count, colour, cov, palette_.get());
            PixelReference::FillSpan(Format(), op, rows.ReferenceRow(), x, count, colour, cov,
                                     palette_.get());
            ASSERT_EQ(rows.kernel, rows.reference);
          }
        }
      }
    }
  }
}

// Alpha 0 touches nothing; an opaque colour without coverage equals a coverage row of 255.
TEST_P(CompositeKernels, FillFramesAgree) {
  for (int32_t op : {IPIX_OP_OVER, IPIX_OP_ADD}) {
    const IPIX_FILL kernel = LookupFill(Format(), op);
    const std::vector<uint8_t> full(29, 255);
    // The span of 29 pixels from x 3 ends exactly at pixel 32, the end of the row.
    RowPair rows = RandomRows(Bpp(), 32, rng_);
    const std::vector<uint8_t> before = rows.kernel;
    kernel(rows.KernelRow(), 3, 29, 0x00FFFFFFu, nullptr, palette_.get());
    kernel(rows.KernelRow(), 3, 29, 0x00FFFFFFu, full.data(), palette_.get());
    // A negative count must return without drawing, even with an opaque colour.
    kernel(rows.KernelRow(), 3, -4, 0xFF123456u, nullptr, palette_.get());
    // This also guards the comparison below: the reference row hasn't been drawn on yet, so both
    // rows must still be equal at this point.
    EXPECT_EQ(rows.kernel, before);
    kernel(rows.KernelRow(), 3, 29, 0xFF9A5C21u, nullptr, palette_.get());
    // The reference row is drawn by the same kernel here, this time with a coverage row, so the
    // two calls are compared with each other and not with PixelReference.
    kernel(rows.ReferenceRow(), 3, 29, 0xFF9A5C21u, full.data(), palette_.get());
    EXPECT_EQ(rows.kernel, rows.reference) << "op " << op;
  }
}

// The upper bound of Range is exclusive, so the ids run from 0 to IPIX_FORMAT_COUNT - 1.
INSTANTIATE_TEST_SUITE_P(AllFormats, CompositeKernels, testing::Range(0, IPIX_FORMAT_COUNT),
                         [](const testing::TestParamInfo<int32_t>& info) { return FormatLabel(info.param); });

TEST(CompositeTables, RowsHoldTheirOwnMembers) {
// Pastes a format name onto the function prefixes, so each table row is compared with the
// functions named after its format. A row in the wrong place fails with that name in the message.
#define KIV_CHECK_ROW(name, id, ...)                                     \
  EXPECT_EQ(IPIX_BLEND_TABLE[id].over, IPIX_BLEND_OVER_##name) << #name; \
  EXPECT_EQ(IPIX_BLEND_TABLE[id].add, IPIX_BLEND_ADD_##name) << #name;   \
  EXPECT_EQ(IPIX_FILL_TABLE[id].over, IPIX_FILL_OVER_##name) << #name;   \
  EXPECT_EQ(IPIX_FILL_TABLE[id].add, IPIX_FILL_ADD_##name) << #name;
  IPIX_FORMAT_LIST(KIV_CHECK_ROW)
#undef KIV_CHECK_ROW
  for (int32_t f = 0; f < IPIX_FORMAT_COUNT; ++f) {
    // The entries in use must equal the defaults stored beside them, so this test would also fail
    // if an earlier one replaced an entry and didn't restore it.
    EXPECT_EQ(IPIX_BLEND_TABLE[f].over, IPIX_BLEND_TABLE[f].over_default);
    EXPECT_EQ(IPIX_BLEND_TABLE[f].add, IPIX_BLEND_TABLE[f].add_default);
    EXPECT_EQ(IPIX_FILL_TABLE[f].over, IPIX_FILL_TABLE[f].over_default);
    EXPECT_EQ(IPIX_FILL_TABLE[f].add, IPIX_FILL_TABLE[f].add_default);
    // With g below f each pair of formats is compared once, which shows that no two formats share
    // an over blend.
    for (int32_t g = 0; g < f; ++g) EXPECT_NE(IPIX_BLEND_TABLE[f].over, IPIX_BLEND_TABLE[g].over);
  }
}

// One pixel of a known value, composited once.
struct PixelCase {
  const char* what;
  int32_t format;
  bool fill;  // else a one-pixel source span
  int32_t op;
  uint32_t dest;
  uint32_t colour;
  int32_t coverage;  // -1: no coverage row
  uint32_t expected;
  int32_t x = 0;
};

constexpr int32_t OVER = IPIX_OP_OVER;
constexpr int32_t ADD = IPIX_OP_ADD;
constexpr uint32_t kRed = 0x80FF0000;  // (128, 255, 0, 0)

// Worked values: 128 and 130 over transparent both give alpha 129, since 128 / 4 and 130 / 4 are
// level 32 and 32 * 255 / 63 is 129. Opaque red is grey 76; at alpha 128 over grey 200 that makes
// 200 * 127 / 255 + 76 * 128 / 255, about 137. 0x336699 in R5G6B5 has the levels 6, 25 and 19,
// which pack to 0x3333. A premultiplied 0x40 under alpha 0x80 stands for 0x7F, so adding 0x80
// fills the red channel.
const PixelCase kPixelCases[] = {
    {"red over white", IPIX_FMT_A8R8G8B8, false, OVER, 0xFFFFFFFF, kRed, -1, 0xFFFF7D7D},
    {"red over transparent black", IPIX_FMT_A8R8G8B8, false, OVER, 0, kRed, -1, 0x81FF0000},
    {"red over half black", IPIX_FMT_A8R8G8B8, false, OVER, 0x80000000, kRed, -1, 0xC1AA0000},
    {"alpha 130 keeps its colour", IPIX_FMT_A8R8G8B8, false, OVER, 0, 0x82123456, -1, 0x81123456},
    {"covered alpha 0 pulls alpha onto a level", IPIX_FMT_A8R8G8B8, false, OVER, 0xC8102030, 0x00FFFFFF, 255,
     0xCD102030},
    {"alpha 0 without coverage", IPIX_FMT_A8R8G8B8, false, OVER, 0xC8102030, 0x00FFFFFF, -1, 0xC8102030},
    {"X byte cleared", IPIX_FMT_X8R8G8B8, false, OVER, 0xAB000000, kRed, -1, 0x00800000},
    {"X byte kept under coverage 0", IPIX_FMT_X8R8G8B8, false, OVER, 0xAB000000, kRed, 0, 0xAB000000},
    {"add", IPIX_FMT_A8R8G8B8, false, ADD, 0x20102030, 0x80FF00FF, -1, 0xA09020B0},
    {"add under coverage 128", IPIX_FMT_A8R8G8B8, false, ADD, 0x20102030, 0x80FF00FF, 128, 0x604F206F},
    {"premultiplied over", IPIX_FMT_P8R8G8B8, false, OVER, 0x80404040, kRed, -1, 0xC1A01F1F},
    {"premultiplied add", IPIX_FMT_P8R8G8B8, false, ADD, 0x80404040, kRed, -1, 0xFFFF7F7F},
    {"grey of opaque red", IPIX_FMT_G8, false, OVER, 9, 0xFFFF0000, -1, 76},
    {"red over grey 200", IPIX_FMT_G8, false, OVER, 200, kRed, -1, 137},
    {"red added to grey 100", IPIX_FMT_G8, false, ADD, 100, kRed, -1, 138},
    {"R3G3B2 over", IPIX_FMT_R3G3B2, false, OVER, 0, kRed, -1, 0x80},
    {"R3G3B2 add", IPIX_FMT_R3G3B2, false, ADD, 0, kRed, -1, 0x80},
    {"R3G3B2 opaque red", IPIX_FMT_R3G3B2, false, OVER, 0x1F, 0xFFFF0000, -1, 0xE0},
    {"R5G5B5A1 black with alpha", IPIX_FMT_R5G5B5A1, false, OVER, 0x0001, kRed, -1, 0x8001},
    {"R5G5B5A1 transparent", IPIX_FMT_R5G5B5A1, false, OVER, 0x0000, kRed, -1, 0xF801},
    {"A1R5G5B5 opaque black", IPIX_FMT_A1R5G5B5, false, OVER, 0x8000, kRed, -1, 0xC000},
    {"R5G6B5 opaque store", IPIX_FMT_R5G6B5, false, OVER, 0xFFFF, 0xFF336699, -1, 0x3333},
    {"A1R1G1B1 opaque green", IPIX_FMT_A1R1G1B1, false, OVER, 0, 0xFF00FF00, -1, 10, 1},
    {"A1B1G1R1 opaque red", IPIX_FMT_A1B1G1R1, false, OVER, 0, 0xFFFF0000, -1, 9},
    {"X1R1G1B1 opaque white", IPIX_FMT_X1R1G1B1, false, OVER, 8, 0xFFFFFFFF, -1, 7, 1},
    {"R1G1B1X1 add blue", IPIX_FMT_R1G1B1X1, false, ADD, 0, 0xFF0000FF, -1, 2},
    {"A8 over 0", IPIX_FMT_A8, false, OVER, 0, 0x80000000, -1, 129},
    {"A8 over 200", IPIX_FMT_A8, false, OVER, 200, 0x80000000, -1, 230},
    {"A8 add", IPIX_FMT_A8, false, ADD, 200, 0x80000000, -1, 255},
    {"A4 opaque", IPIX_FMT_A4, false, OVER, 0, 0xFF000000, -1, 15, 1},
    {"fill red over white", IPIX_FMT_A8R8G8B8, true, OVER, 0xFFFFFFFF, kRed, -1, 0xFFFF7D7D},
    {"fill red over transparent", IPIX_FMT_A8R8G8B8, true, OVER, 0, kRed, -1, 0x81FF0000},
    {"fill red over half black", IPIX_FMT_A8R8G8B8, true, OVER, 0x80000000, kRed, -1, 0xC1AA0000},
    {"fill add", IPIX_FMT_A8R8G8B8, true, ADD, 0x20102030, 0x80FF00FF, -1, 0xA09020B0},
    {"fill add saturates", IPIX_FMT_A8R8G8B8, true, ADD, 0xF0F0F0F0, 0x80FF8040, -1, 0xFFFFFFFF},
    {"fill opaque R5G6B5", IPIX_FMT_R5G6B5, true, OVER, 0, 0xFF336699, -1, 0x3333},
    {"fill add blue into B1G1R1X1", IPIX_FMT_B1G1R1X1, true, ADD, 0, 0xFF0000FF, -1, 8, 1},
    {"fill red over A1R1G1B1", IPIX_FMT_A1R1G1B1, true, OVER, 0, kRed, -1, 12},
    {"fill green into A1R1G1B1", IPIX_FMT_A1R1G1B1, true, OVER, 0, 0xFF00FF00, -1, 10},
    {"fill red into A1B1G1R1", IPIX_FMT_A1B1G1R1, true, OVER, 0, 0xFFFF0000, -1, 9, 1},
    {"fill white into X1R1G1B1", IPIX_FMT_X1R1G1B1, true, OVER, 0, 0xFFFFFFFF, -1, 7},
    {"fill add blue into R1G1B1X1", IPIX_FMT_R1G1B1X1, true, ADD, 0, 0xFF0000FF, -1, 2},
    {"fill alpha 1 under coverage 1", IPIX_FMT_A8R8G8B8, true, OVER, 0xC8102030, 0x01FFFFFF, 1, 0xCD102030},
    // A colour byte above its alpha is no valid premultiplied pixel; it reads as 255, not past it.
    {"invalid premultiplied add", IPIX_FMT_P8R8G8B8, false, ADD, 0x40FF0000, 0x80008000, -1, 0xC0C03000},
    {"invalid premultiplied over", IPIX_FMT_P8R8G8B8, false, OVER, 0x40FF0000, 0x80008000, -1, 0xA11F4000},
    {"invalid premultiplied fill", IPIX_FMT_P8R8G8B8, true, ADD, 0x40FF0000, 0x80008000, -1, 0xC0C03000},
};

TEST(CompositeCases, KnownPixels) {
  BuildPixelTables();
  const auto palette = KernelTest::MakeTestPalette();
  for (const PixelCase& c : kPixelCases) {
    SCOPED_TRACE(c.what);
    const int32_t bpp = IPIX_FORMAT_TABLE[c.format].bpp;
    // Sized for the pixels up to x plus one zeroed spare byte.
    std::vector<uint8_t> row(PixelReference::RowBytes(bpp, c.x + 1) + 1, 0);
    PixelReference::SavePixel(row.data(), bpp, c.x, c.dest);
    const uint8_t coverage = static_cast<uint8_t>(c.coverage);
    // A coverage of -1 becomes 255 in the cast above, but that byte goes unused because the kernel
    // gets a null pointer instead.
    const uint8_t* cov = c.coverage < 0 ? nullptr : &coverage;
    // A fill takes its colour by value, whereas a blend reads a source span, here the address of
    // the single colour.
    if (c.fill)
      LookupFill(c.format, c.op)(row.data(), c.x, 1, c.colour, cov, palette.get());
    else
      LookupBlend(c.format, c.op)(row.data(), c.x, 1, &c.colour, cov, palette.get());
    EXPECT_EQ(PixelReference::LoadPixel(row.data(), bpp, c.x), c.expected) << std::hex << "0x" << c.expected;
  }
}

// Opaque fills write their span and not one byte beside it, whatever the start address.
TEST(CompositeCases, OpaqueStoresWriteExactlyTheSpan) {
  BuildPixelTables();
  // Spans of 1 to 65 pixels in 1, 4, 8, 16, 24 and 32 bit formats, with starts on and off word
  // boundaries; the C4 and A1 spans begin inside a byte.
  static const struct {
    int32_t format, x, count;
  } kSpans[] = {
      {IPIX_FMT_G8, 0, 1},      {IPIX_FMT_G8, 1, 2},       {IPIX_FMT_G8, 3, 3},      {IPIX_FMT_G8, 0, 64},
      {IPIX_FMT_G8, 1, 65},     {IPIX_FMT_R5G6B5, 1, 1},   {IPIX_FMT_R5G6B5, 1, 2},  {IPIX_FMT_R5G6B5, 1, 7},
      {IPIX_FMT_R5G6B5, 3, 9},  {IPIX_FMT_R8G8B8, 0, 4},   {IPIX_FMT_R8G8B8, 1, 12}, {IPIX_FMT_B8G8R8, 2, 13},
      {IPIX_FMT_R8G8B8, 0, 17}, {IPIX_FMT_A8R8G8B8, 1, 7}, {IPIX_FMT_C4, 1, 4},      {IPIX_FMT_A1, 3, 11},
  };
  const auto palette = KernelTest::MakeTestPalette();
  for (const auto& span : kSpans) {
    SCOPED_TRACE(testing::Message() << FormatLabel(span.format) << " x " << span.x << " count "
                                    << span.count);
    const int32_t bpp = IPIX_FORMAT_TABLE[span.format].bpp;
    // The row starts 2 bytes past a 4-byte boundary, so 16-bit spans at odd x start at 0 mod 4
    // and at even x at 2 mod 4.
    alignas(4) uint8_t buffer[2 + 2 * kGuardBytes + 256];
    // A known pattern fills the whole buffer, guards included, before the expected copy is taken,
    // so both start from the same bytes.
    std::fill(std::begin(buffer), std::end(buffer), 0x5A);
    uint8_t* row = buffer + 2 + kGuardBytes;
    std::vector<uint8_t> expected(std::begin(buffer), std::end(buffer));
    const uint32_t colour = 0xFF9C4E21;
    // The colour is converted to the format once; without coverage an opaque fill must store this
    // same value in each pixel.
    const uint32_t value = PixelReference::Write(span.format, colour, palette.get());
    for (int32_t i = 0; i < span.count; ++i)
      PixelReference::SavePixel(expected.data() + 2 + kGuardBytes, bpp, span.x + i, value);
    IPIX_FILL_TABLE[span.format].over(row, span.x, span.count, colour, nullptr, palette.get());
    // Comparing the whole buffer shows both a gap inside the span and a write before or after it.
    EXPECT_EQ(std::vector<uint8_t>(std::begin(buffer), std::end(buffer)), expected);
  }
}

}  // namespace
