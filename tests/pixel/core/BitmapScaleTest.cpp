/*
 * Checks the scaling code: the filters behind ResampleArgb32, nearest-pixel stretching, the
 * clipping of a pair of rectangles, and scaling between whole bitmaps. Small grey rows go in and
 * exact bytes are expected out, so the way the filters truncate is part of what callers can rely
 * on. CountingAllocator, which fails the allocation of a given number, is created after the input
 * bitmaps, because the count has to start with the call under test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PixelTestSupport.h"
#include "pixel/core/BitmapFormat.h"
#include "pixel/core/BitmapScale.h"

namespace {

using namespace KivLib;
using PixelTest::BitmapPtr;
using PixelTest::MakeFilled;
using PixelTest::PixelAt;
using PixelTest::SetPixel;

// A row of grey pixels: every byte of pixel i is levels[i].
std::vector<uint8_t> GreyRow(const std::vector<uint8_t>& levels) {
  std::vector<uint8_t> row;
  for (uint8_t level : levels) row.insert(row.end(), 4, level);
  return row;
}

// Undoes GreyRow and checks on the way that the four channels were treated alike. The row length
// has to be a multiple of four.
std::vector<uint8_t> Levels(const std::vector<uint8_t>& row) {
  std::vector<uint8_t> levels;
  for (size_t i = 0; i < row.size(); i += 4) {
    EXPECT_TRUE(row[i] == row[i + 1] && row[i] == row[i + 2] && row[i] == row[i + 3]) << i;
    levels.push_back(row[i]);
  }
  return levels;
}

// Both heights are 1, so only the horizontal filter shapes the result. Sizes go in as destination
// before source: widths, heights, then pitches in bytes.
std::vector<uint8_t> ScaleRow(const std::vector<uint8_t>& levels, int32_t outputs) {
  const std::vector<uint8_t> source = GreyRow(levels);
  // One spare pixel of 0xEE follows the row, so that a pixel written too far shows. It is cut off
  // again before Levels would return it as a result.
  std::vector<uint8_t> dest(static_cast<size_t>(outputs) * 4 + 4, 0xEE);
  const int32_t inputs = static_cast<int32_t>(levels.size());
  EXPECT_EQ(ResampleArgb32(dest.data(), source.data(), outputs, inputs, 1, 1, outputs * 4, inputs * 4), 0);
  EXPECT_EQ(dest.back(), 0xEE);
  dest.resize(static_cast<size_t>(outputs) * 4);
  return Levels(dest);
}

TEST(ResampleArgb32, FiltersTruncateEverywhere) {
  // Shrinking averages the covered inputs: (10 + 20) / 2 = 15 and (30 + 40) / 2 = 35.
  EXPECT_EQ(ScaleRow({10, 20, 30, 40}, 2), (std::vector<uint8_t>{15, 35}));
  // At 1.5 inputs per output truncation loses a level even on a uniform row; rounding would change
  // this result.
  EXPECT_EQ(ScaleRow({255, 255, 255}, 2), (std::vector<uint8_t>{254, 254}));
  // Growing steps by (inputs - 1) / outputs, here 1/4, so output 1 is 255 * 0.25 = 63.75, cut to
  // 63. The last input is approached but not reached, hence 191 at the end.
  EXPECT_EQ(ScaleRow({0, 255}, 4), (std::vector<uint8_t>{0, 63, 127, 191}));
  EXPECT_EQ(ScaleRow({7, 9, 11}, 3), (std::vector<uint8_t>{7, 9, 11}));
  EXPECT_EQ(ScaleRow({200}, 3), (std::vector<uint8_t>{200, 200, 200}));
}

TEST(ResampleArgb32, OneRowGrowsByRepetitionAndColumnsShrinkAlike) {
  const std::vector<uint8_t> row = {1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<uint8_t> grown(8 * 3);
  EXPECT_EQ(ResampleArgb32(grown.data(), row.data(), 2, 2, 3, 1, 8, 8), 0);
  for (int32_t r = 0; r < 3; ++r) EXPECT_EQ(std::memcmp(grown.data() + r * 8, row.data(), 8), 0) << r;
  // Four rows of levels 10, 20, 30, 40 shrink to rows of 15 and 35, every column alike.
  std::vector<uint8_t> column;
  for (uint8_t level : {10, 20, 30, 40}) {
    const std::vector<uint8_t> grey = GreyRow({level, level});
    column.insert(column.end(), grey.begin(), grey.end());
  }
  std::vector<uint8_t> shrunk(8 * 2);
  EXPECT_EQ(ResampleArgb32(shrunk.data(), column.data(), 2, 2, 2, 4, 8, 8), 0);
  EXPECT_EQ(Levels(shrunk), (std::vector<uint8_t>{15, 15, 35, 35}));
}

TEST(ResampleArgb32, EmptySizesAndFailedWorkArea) {
  uint32_t pixel = 0x12345678, out = 0xEEEEEEEE;
  const uint8_t* source = reinterpret_cast<const uint8_t*>(&pixel);
  uint8_t* dest = reinterpret_cast<uint8_t*>(&out);
  // Wanting no outputs is success with nothing to do; wanting outputs from no inputs is -6. The
  // two filters called directly below follow the same rule.
  EXPECT_EQ(ResampleArgb32(dest, source, 0, 1, 1, 1, 4, 4), 0);
  EXPECT_EQ(ResampleArgb32(dest, source, 1, 1, 0, 1, 4, 4), 0);
  EXPECT_EQ(ResampleArgb32(dest, source, 1, 0, 1, 1, 4, 4), -6);
  EXPECT_EQ(ResampleArgb32(dest, source, 1, 1, 1, 0, 4, 4), -6);
  EXPECT_EQ(BoxShrinkX(dest, source, 1, 4, 4, 0, 1), 0);
  EXPECT_EQ(LinearGrowY(dest, source, 1, 4, 4, 1, 0), -6);
  EXPECT_EQ(out, 0xEEEEEEEEu);
  PixelTest::CountingAllocator allocator(1);
  // The work area for growing 1 to 2 is refused. Two pixels are asked for but out holds one, so
  // the failure has to come before any output is written.
  EXPECT_EQ(ResampleArgb32(dest, source, 2, 1, 1, 1, 8, 4), -1);
  EXPECT_EQ(allocator.outstanding(), 0u);
}

// Beyond 32767 pixels the 16.16 products need 64 bits; the results follow the same formulas.
TEST(ResampleArgb32, LongRowsKeepTheirPositions) {
  constexpr int32_t kInputs = 70000;
  std::vector<uint8_t> levels(kInputs);
  for (int32_t i = 0; i < kInputs; ++i) levels[i] = static_cast<uint8_t>(i % 2 == 0 ? 10 : 20);
  const std::vector<uint8_t> halved = ScaleRow(levels, kInputs / 2);
  EXPECT_EQ(halved, std::vector<uint8_t>(kInputs / 2, 15));

  constexpr int32_t kShort = 33000, kLong = 40000;
  std::vector<uint8_t> ramp(kShort);
  for (int32_t i = 0; i < kShort; ++i) ramp[i] = i < kShort / 2 ? 0 : 255;
  const std::vector<uint8_t> grown = ScaleRow(ramp, kLong);
  for (int64_t j = 0; j < kLong; ++j) {
    // The growing formula: i is the left input and f the distance past it in 65536ths. Already at
    // j = 1 the product 32999 * 65536 = 2162622464 exceeds INT32_MAX. The largest i is 32998, so
    // ramp[i + 1] stays inside the row.
    const int64_t t = j * (kShort - 1), i = t / kLong, f = ((t % kLong) * 65536) / kLong;
    const int64_t expected = f == 0 ? ramp[i] : (ramp[i + 1] * f + ramp[i] * (65536 - f)) >> 16;
    ASSERT_EQ(grown[j], expected) << j;
  }
}

TEST(StretchNearest, RepeatsAndDropsWholePixels) {
  BitmapPtr small = PixelTest::MakePatterned(2, 2, 32);
  BitmapPtr big = MakeFilled(4, 4, 32, 0);
  // A null rectangle stands for the whole bitmap. Doubling reads x / 2; halving below reads 2 * x,
  // so odd rows and columns are dropped, not averaged.
  EXPECT_EQ(StretchNearest(big.get(), nullptr, small.get(), nullptr), 0);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(big.get(), x, y), PixelAt(small.get(), x / 2, y / 2));
  BitmapPtr source = PixelTest::MakePatterned(4, 4, 24);
  BitmapPtr half = MakeFilled(2, 2, 24, 0);
  EXPECT_EQ(StretchNearest(half.get(), nullptr, source.get(), nullptr), 0);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 2; ++x) EXPECT_EQ(PixelAt(half.get(), x, y), PixelAt(source.get(), 2 * x, 2 * y));
}

TEST(StretchNearest, DifferentFormatsConvertPerPixel) {
  BitmapPtr source = MakeFilled(2, 1, 16, 0);
  SetPixel(source.get(), 0, 0, 0xFFFF);
  SetPixel(source.get(), 1, 0, 0x001F);
  BitmapPtr dest = MakeFilled(4, 1, 32, 0);
  EXPECT_EQ(StretchNearest(dest.get(), nullptr, source.get(), nullptr), 0);
  EXPECT_EQ(PixelAt(dest.get(), 1, 0), 0xFFFFFFFFu);  // the exact reading, not the byte tables'
  // Output 2 of 4 reads input 2 * 2 / 4 = 1, the pure blue pixel. Its five set bits widen to 0xFF
  // and the alpha becomes opaque.
  EXPECT_EQ(PixelAt(dest.get(), 2, 0), 0xFF0000FFu);
}

TEST(StretchNearest, ResultCodes) {
  BitmapPtr a = MakeFilled(4, 4, 32, 0), b = MakeFilled(4, 4, 32, 0);
  const XRECT outside = {10, 0, 14, 4};
  EXPECT_EQ(StretchNearest(a.get(), &outside, b.get(), nullptr), -100);
  const XRECT empty = {0, 0, 0, 2};
  EXPECT_EQ(StretchNearest(a.get(), &empty, b.get(), nullptr), -200);
  BitmapPtr wide = MakeFilled(32767, 1, 8, 0), narrow = MakeFilled(3, 1, 16, 0);
  EXPECT_EQ(StretchNearest(narrow.get(), nullptr, wide.get(), nullptr), -300);
  BitmapPtr wide_c8 = MakeFilled(5, 1, 8, 7);
  EXPECT_EQ(StretchNearest(wide.get(), nullptr, wide_c8.get(), nullptr), 0);
  EXPECT_EQ(PixelAt(wide.get(), 32766, 0), 7u);
}

TEST(ClipScaledRects, CutsMoveTheOtherRectangleByTheScale) {
  // A cut on one rectangle takes the proportional part off the other. In the second case 50
  // destination columns show 100 source columns, so losing 10 moves the source's left edge by 20.
  // The fifth goes the other way: 50 source columns beyond the bounds take 25 off the destination.
  static const struct {
    const char* what;
    XRECT dest, source;
    int32_t code;
    XRECT dest_out, source_out;
  } kCases[] = {
      {"inside", {0, 0, 10, 10}, {0, 0, 20, 20}, 0, {0, 0, 10, 10}, {0, 0, 20, 20}},
      {"10 left at 2:1", {-10, 0, 40, 10}, {0, 0, 100, 20}, 0, {0, 0, 40, 10}, {20, 0, 100, 20}},
      {"right and bottom cut", {60, 60, 140, 120}, {0, 0, 40, 30}, 0, {60, 60, 100, 100}, {0, 0, 20, 20}},
      {"source left of its bounds", {0, 0, 50, 50}, {-10, 0, 40, 50}, 0, {10, 0, 50, 50}, {0, 0, 40, 50}},
      {"source right of its bounds",
       {0, 0, 50, 50},
       {50, 50, 150, 150},
       0,
       {0, 0, 25, 25},
       {50, 50, 100, 100}},
      {"empty destination", {5, 5, 5, 9}, {0, 0, 4, 4}, -1, {}, {}},
      {"all left of the destination", {-30, 0, -10, 10}, {0, 0, 10, 10}, -2, {}, {}},
      {"all right of the destination", {120, 0, 130, 10}, {0, 0, 10, 10}, -3, {}, {}},
      {"source all left", {0, 0, 10, 10}, {-20, 0, -5, 10}, -4, {}, {}},
      {"source all right", {0, 0, 10, 10}, {110, 0, 120, 10}, -5, {}, {}},
  };
  const XRECT dest_bounds = {0, 0, 100, 100}, source_bounds = {0, 0, 100, 100};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    XRECT dest = c.dest, source = c.source;
    EXPECT_EQ(ClipScaledRects(&dest_bounds, &source_bounds, &dest, &source), c.code);
    if (c.code != 0) continue;
    EXPECT_EQ(std::memcmp(&dest, &c.dest_out, sizeof dest), 0)
        << dest.left << " " << dest.top << " " << dest.right << " " << dest.bottom;
    EXPECT_EQ(std::memcmp(&source, &c.source_out, sizeof source), 0)
        << source.left << " " << source.top << " " << source.right << " " << source.bottom;
  }
}

// Pixels are set one by one because MakeFilled repeats a single byte, which cannot express 0xF800.
// The format is set as well, since formats of equal depth differ in meaning.
BitmapPtr Uniform(int32_t width, int32_t height, int32_t format, uint32_t value) {
  BitmapPtr bitmap = MakeFilled(width, height, IPIX_FORMAT_TABLE[format].bpp, 0);
  SetBitmapFormat(bitmap.get(), format);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) SetPixel(bitmap.get(), x, y, value);
  return bitmap;
}

// Formats other than matching 32-bit ones scale through 32-bit working bitmaps; a uniform
// picture stays uniform on every route.
TEST(ResampleRect, OtherFormatsScaleThroughWorkingBitmaps) {
  static const struct {
    int32_t dest_format, source_format;
    uint32_t source_value, expected;
  } kRoutes[] = {
      {IPIX_FMT_A8R8G8B8, IPIX_FMT_A8R8G8B8, 0x80402010, 0x80402010},
      {IPIX_FMT_R5G6B5, IPIX_FMT_X8R8G8B8, 0xFFFFFFFF, 0xFFFF},
      {IPIX_FMT_A8R8G8B8, IPIX_FMT_R5G6B5, 0xF800, 0xFFFF0000},
      {IPIX_FMT_G8, IPIX_FMT_R5G6B5, 0x001F, 29},
  };
  for (const auto& route : kRoutes) {
    SCOPED_TRACE(testing::Message() << route.dest_format << " from " << route.source_format);
    BitmapPtr source = Uniform(6, 4, route.source_format, route.source_value);
    BitmapPtr dest = Uniform(5, 5, route.dest_format, 0);
    // The 6 by 4 source goes into 3 by 2 pixels, exactly two inputs per output each way, so
    // truncation costs nothing here. The border of the destination must stay 0.
    const XRECT dest_rect = {1, 1, 4, 3}, source_rect = {0, 0, 6, 4};
    PixelTest::CountingAllocator allocator;
    EXPECT_EQ(ResampleRect(dest.get(), &dest_rect, source.get(), &source_rect), 0);
    EXPECT_EQ(allocator.outstanding(), 0u);
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 5; ++x) {
        const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
        EXPECT_EQ(PixelAt(dest.get(), x, y), inside ? route.expected : 0u) << x << ", " << y;
      }
  }
}

TEST(ResampleRect, FailedWorkingBitmapsLeakNothing) {
  static const struct {
    int32_t dest_format, source_format, fail_at, code;
  } kCases[] = {
      {IPIX_FMT_R5G6B5, IPIX_FMT_A8R8G8B8, 1, -20},
      {IPIX_FMT_A8R8G8B8, IPIX_FMT_R5G6B5, 2, -30},
      {IPIX_FMT_G8, IPIX_FMT_R5G6B5, 1, -40},
      {IPIX_FMT_G8, IPIX_FMT_R5G6B5, 5, -40},
  };
  for (const auto& c : kCases) {
    BitmapPtr source = Uniform(4, 4, c.source_format, 0xFFFF);
    BitmapPtr dest = Uniform(2, 2, c.dest_format, 0x11);
    const XRECT dest_rect = {0, 0, 2, 2}, source_rect = {0, 0, 4, 4};
    // Created after both bitmaps, so fail_at numbers the allocations of ResampleRect alone. A
    // CreateBitmap takes three blocks, so 2 strikes within the first bitmap and 5 within a second.
    PixelTest::CountingAllocator allocator(c.fail_at);
    EXPECT_EQ(ResampleRect(dest.get(), &dest_rect, source.get(), &source_rect), c.code) << c.fail_at;
    EXPECT_EQ(allocator.outstanding(), 0u);
    EXPECT_EQ(PixelAt(dest.get(), 1, 1), 0x11u) << c.code;
  }
}

// A new bitmap starts zeroed, so where scaling draws nothing it holds transparent black.
TEST(CreateScaledBitmap, UndrawnPixelsAreZero) {
  // The source bytes are all 0xFF, so a single copied pixel would show. The nearest route, chosen
  // by the last argument 1, draws no 4-bit pixels but still returns a bitmap.
  BitmapPtr packed = MakeFilled(4, 4, 4, 0xFF);
  SetBitmapFormat(packed.get(), IPIX_FMT_G4);
  BitmapPtr nearest(CreateScaledBitmap(packed.get(), 6, 3, 1));
  ASSERT_NE(nearest, nullptr);
  EXPECT_EQ(GetBitmapFormat(nearest.get()), IPIX_FMT_G4);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t i = 0; i < nearest->pitch; ++i) EXPECT_EQ(nearest->rows[y][i], 0);

  BitmapPtr source = Uniform(4, 4, IPIX_FMT_X8R8G8B8, 0x00FFFFFF);
  BitmapPtr smooth(CreateScaledBitmap(source.get(), 2, 2, 0));
  ASSERT_NE(smooth, nullptr);
  EXPECT_EQ(GetBitmapFormat(smooth.get()), IPIX_FMT_X8R8G8B8);
  EXPECT_EQ(PixelAt(smooth.get(), 1, 1), 0x00FFFFFFu);
  {
    PixelTest::CountingAllocator allocator(4);  // the work area of the filter
    // Three allocations build the new bitmap and the fourth fails. The pointer does not tell: the
    // caller gets a bitmap that is still zero.
    BitmapPtr failed(CreateScaledBitmap(source.get(), 2, 2, 0));
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(PixelAt(failed.get(), 1, 1), 0u);
  }
  PixelTest::CountingAllocator refused(1);
  EXPECT_EQ(CreateScaledBitmap(source.get(), 2, 2, 1), nullptr);
}

}  // namespace
