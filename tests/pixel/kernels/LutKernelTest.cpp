/*
 * Checks the kernels that read 8 and 16 bit pixels through byte tables, whose results are ORed
 * together. Each value of each such format is read by span and by single pixel and compared with a
 * reference that works byte by byte. A second comparison, with the exact readers, pins down where
 * the tables may deviate: only in green, and only for a fixed number of green levels. Fixed
 * readings and a bounds check on one span complete the set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "KernelTestSupport.h"
#include "PixelReference.h"
#include "pixel/core/KernelLookup.h"
#include "pixel/kernels/LutKernels.h"
#include "pixel/kernels/PixelTables.h"

namespace {

using namespace KivLib;
using KernelTest::FormatLabel;

// The parameter is a row of IPIX_LUT_TABLE and not a format id, so tests go through Format() to
// index the other tables.
class LutKernels : public testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override { BuildPixelTables(); }
  int32_t Format() const { return IPIX_LUT_TABLE[GetParam()].format; }
  int32_t Bpp() const { return IPIX_FORMAT_TABLE[Format()].bpp; }
  const XLUTROW& Row() const { return IPIX_LUT_TABLE[GetParam()]; }
};

TEST_P(LutKernels, RowIsTheFormatsAndLookupFetchHandsItOut) {
  // The index table must be the inverse of the row table: from row to format and back gives the
  // same row.
  EXPECT_EQ(IPIX_LUT_INDEX[Format()], GetParam());
  EXPECT_EQ(LookupFetch(Format()), Row().fetch);
}

// The reading through the two byte tables for every value, by span (lengths 0-9 in turn) and by pixel.
TEST_P(LutKernels, EveryValueReadsAsTheOrOfItsByteTables) {
  const uint32_t values = 1u << Bpp();
  std::vector<uint8_t> row(PixelReference::RowBytes(Bpp(), static_cast<int32_t>(values)));
  // Pixel v holds the value v, so below a position in the row is also the value stored there.
  for (uint32_t v = 0; v < values; ++v)
    PixelReference::SavePixel(row.data(), Bpp(), static_cast<int32_t>(v), v);
  std::vector<uint32_t> out(11);
  // Lengths cycle from 0 to 9, so spans start at changing offsets. A length of 0 leaves x in
  // place, but turn still advances and the loop ends.
  for (int32_t x = 0, turn = 0; x < static_cast<int32_t>(values); ++turn) {
    const int32_t count = std::min<int32_t>(turn % 10, static_cast<int32_t>(values) - x);
    Row().fetch(row.data(), x, count, out.data(), nullptr);
    for (int32_t i = 0; i < count; ++i) {
      const uint32_t expected = PixelReference::ReadByBytes(Format(), static_cast<uint32_t>(x + i));
      ASSERT_EQ(out[i], expected) << std::hex << "value 0x" << x + i;
      ASSERT_EQ(Row().pixel(row.data(), x + i, nullptr), expected) << std::hex << "value 0x" << x + i;
    }
    x += count;
  }
}

// Where every field lies within one byte the tables read exactly; where green crosses the byte
// boundary only green may differ, for a fixed number of its values.
TEST_P(LutKernels, DiffersFromTheExactReadingOnlyInSplitGreen) {
  static const struct {
    int32_t format;
    size_t greens;
  } kSplitGreen[] = {{IPIX_FMT_R5G6B5, 10},   {IPIX_FMT_B5G6R5, 10},   {IPIX_FMT_X1R5G5B5, 18},
                     {IPIX_FMT_X1B5G5R5, 18}, {IPIX_FMT_A1R5G5B5, 18}, {IPIX_FMT_A1B5G5R5, 18},
                     {IPIX_FMT_R5G5B5X1, 13}, {IPIX_FMT_B5G5R5X1, 13}, {IPIX_FMT_R5G5B5A1, 13},
                     {IPIX_FMT_B5G5R5A1, 13}};
  // Stays 0 for a format missing from the list, which must then read exactly in all channels.
  size_t expected_greens = 0;
  for (const auto& split : kSplitGreen)
    if (split.format == Format()) expected_greens = split.greens;

  const XPIXELFORMAT& f = IPIX_FORMAT_TABLE[Format()];
  std::set<uint32_t> differing_greens;
  std::vector<uint8_t> row(2);
  for (uint32_t v = 0; v < (1u << Bpp()); ++v) {
    PixelReference::SavePixel(row.data(), Bpp(), 0, v);
    const uint32_t by_tables = Row().pixel(row.data(), 0, nullptr);
    const uint32_t exact = IPIX_SPAN_TABLE[Format()].pixel(row.data(), 0, nullptr);
    // The mask leaves out green, so alpha, red and blue must match for each value.
    ASSERT_EQ(by_tables & 0xFFFF00FFu, exact & 0xFFFF00FFu) << std::hex << "value 0x" << v;
    // Collects the raw green level and not the pixel, so a level counts once however many red and
    // blue values go with it.
    if (by_tables != exact) differing_greens.insert((v & f.gmask) >> f.gshift);
  }
  EXPECT_EQ(differing_greens.size(), expected_greens);
}

INSTANTIATE_TEST_SUITE_P(AllLutFormats, LutKernels, testing::Range(0, IPIX_LUT_ROWS),
                         [](const testing::TestParamInfo<int32_t>& info) {
                           return FormatLabel(IPIX_LUT_TABLE[info.param].format);
                         });

TEST(LutKernelCases, KnownReadings) {
  BuildPixelTables();
  // Green reads low where its bits are split. Level 63 of R5G6B5 is 56 in the high byte and 7 in
  // the low one; these scale to 226 and 28, and 226 | 28 is 254, or 0xFE. In X1R5G5B5 the parts 24
  // and 7 give 197 | 57 = 253, or 0xFD.
  static const struct {
    IPIX_PIXEL pixel;
    uint16_t value;
    uint32_t expected;
  } kCases[] = {
      {IPIX_PIXEL_LUT_R5G6B5, 0xFFFF, 0xFFFFFEFF},   {IPIX_PIXEL_LUT_R5G6B5, 0x07E0, 0xFF00FE00},
      {IPIX_PIXEL_LUT_R5G6B5, 0x001F, 0xFF0000FF},   {IPIX_PIXEL_LUT_R5G6B5, 0xF800, 0xFFFF0000},
      {IPIX_PIXEL_LUT_X1R5G5B5, 0x7FFF, 0xFFFFFDFF}, {IPIX_PIXEL_LUT_R5G5B5A1, 0x0001, 0xFF000000},
      {IPIX_PIXEL_LUT_R3G3B2, 0xFF, 0xFFFFFFFF},     {IPIX_PIXEL_LUT_A2R2G2B2, 0x40, 0x55000000},
  };
  for (const auto& c : kCases) {
    // Pixels are stored low byte first.
    const uint8_t row[2] = {static_cast<uint8_t>(c.value), static_cast<uint8_t>(c.value >> 8)};
    EXPECT_EQ(c.pixel(row, 0, nullptr), c.expected) << std::hex << c.value;
  }
}

TEST(LutKernelCases, SpanOfSevenWritesSeven) {
  BuildPixelTables();
  const uint16_t pixels[7] = {0xFFFF, 0x07E0, 0x001F, 0xF800, 0, 0x1234, 0x8410};
  uint8_t row[14];
  for (int32_t i = 0; i < 7; ++i) PixelReference::SavePixel(row, 16, i, pixels[i]);
  // One marker on each side of the seven results shows a write outside the span.
  std::vector<uint32_t> out(9, 0xA5A5A5A5u);
  IPIX_FETCH_LUT_R5G6B5(row, 0, 7, out.data() + 1, nullptr);
  EXPECT_EQ(out.front(), 0xA5A5A5A5u);
  EXPECT_EQ(out.back(), 0xA5A5A5A5u);
  for (int32_t i = 0; i < 7; ++i)
    EXPECT_EQ(out[i + 1], PixelReference::ReadByBytes(IPIX_FMT_R5G6B5, pixels[i]));
}

}  // namespace
