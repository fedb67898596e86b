/*
 * Checks pixel effects against slow or hand-worked answers: stack blur, blur of other bitmap
 * formats, shadow masks, the row walker with its colour callbacks, and copying of alpha. The blur
 * is compared byte by byte with a direct triangle filter that uses the same multiplier and shift
 * tables, so those tables get tests of their own. Tests that count memory build their bitmaps
 * first and the counting allocator afterwards, then expect nothing outstanding. Several refusals
 * are checked both by the returned code and by pixels that keep their old bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "PixelTestSupport.h"
#include "pixel/core/BitmapEffects.h"
#include "pixel/core/BitmapFormat.h"
#include "pixel/kernels/PixelFormat.h"

namespace {

using namespace KivLib;
using PixelTest::BitmapPtr;
using PixelTest::MakeFilled;
using PixelTest::MakePatterned;
using PixelTest::MakeStamped;
using PixelTest::PixelAt;
using PixelTest::PixelData;
using PixelTest::SetPixel;

// Stack Blur is a triangle filter: output = (sum of p[clamp(x + i)] x (r + 1 - |i|)) x mul >> shr.
std::vector<uint8_t> TriangleBlurLine(const std::vector<uint8_t>& line, int32_t r) {
  const int32_t n = static_cast<int32_t>(line.size());
  std::vector<uint8_t> out(line.size());
  for (int32_t x = 0; x < n; ++x) {
    uint64_t sum = 0;
    // Positions past either end repeat the end pixel, so the weights always add up to (r + 1)
    // squared. With r = 1 they are 1, 2, 1, and a constant v gives 4v x 512 >> 11 = v.
    for (int32_t i = -r; i <= r; ++i)
      sum += uint64_t{line[std::clamp(x + i, 0, n - 1)]} * (r + 1 - std::abs(i));
    out[x] = static_cast<uint8_t>((sum * IPIX_STACKBLUR_TABLES.mul[r]) >> IPIX_STACKBLUR_TABLES.shr[r]);
  }
  return out;
}

// The reference blur of one channel of a 32-bit bitmap: rows, then columns.
void ReferenceBlur(std::vector<std::vector<uint8_t>>& plane, int32_t rx, int32_t ry) {
  const int32_t h = static_cast<int32_t>(plane.size()), w = static_cast<int32_t>(plane[0].size());
  // Each pass truncates to whole bytes, so rows must come before columns to match bit for bit. The
  // cap of 254 mirrors the blur, which treats larger radii as 254.
  if (rx > 0)
    for (auto& row : plane) row = TriangleBlurLine(row, std::min(rx, 254));
  if (ry > 0)
    for (int32_t x = 0; x < w; ++x) {
      // The column is copied out first because the filter must read unblurred neighbours, not
      // values already written back.
      std::vector<uint8_t> column(h);
      for (int32_t y = 0; y < h; ++y) column[y] = plane[y][x];
      column = TriangleBlurLine(column, std::min(ry, 254));
      for (int32_t y = 0; y < h; ++y) plane[y][x] = column[y];
    }
}

// mul / 2^shr stands in for dividing by (r + 1) squared: for r = 3 it is 512 / 8192 = 1/16, for r
// = 4 it is 328 / 8192, just above 1/25. Rounding slightly up keeps a constant from dropping by
// one, yet must not push 255 over: at r = 254, 255 x 65025 x 259 >> 24 is still 255.
TEST(StackBlur, TablesMatchThePublishedValues) {
  const uint16_t mul[8] = {512, 512, 456, 512, 328, 456, 335, 512};
  const uint8_t shr[8] = {9, 11, 12, 13, 13, 14, 14, 15};
  for (int32_t r = 0; r < 8; ++r) {
    EXPECT_EQ(IPIX_STACKBLUR_TABLES.mul[r], mul[r]) << r;
    EXPECT_EQ(IPIX_STACKBLUR_TABLES.shr[r], shr[r]) << r;
  }
  EXPECT_EQ(IPIX_STACKBLUR_TABLES.mul[254], 259);
  EXPECT_EQ(IPIX_STACKBLUR_TABLES.shr[254], 24);
}

TEST(StackBlur, ConstantLinesStayConstantForEveryRadiusAndValue) {
  // Each pixel carries four channel values at once; 64 pixels' worth covers all 256 values.
  for (int32_t r : {1, 2, 3, 7, 50, 127, 200, 253, 254, 1000}) {
    for (int32_t base = 0; base < 64; ++base) {
      const uint32_t value = static_cast<uint32_t>(base) | static_cast<uint32_t>(base + 64) << 8 |
                             static_cast<uint32_t>(base + 128) << 16 |
                             static_cast<uint32_t>(base + 192) << 24;
      // Length 1 has only clamped neighbours, and even 300 is shorter than the 509 taps of radius
      // 254.
      for (int32_t n : {1, 5, 300}) {
        std::vector<uint32_t> line(n, value);
        StackBlur(reinterpret_cast<uint8_t*>(line.data()), n * 4, n, 1, r, 0);
        // The same buffer is now read as a column one pixel wide, with a pitch of 4 bytes, so the
        // vertical pass sees the same constants.
        StackBlur(reinterpret_cast<uint8_t*>(line.data()), 4, 1, n, 0, r);
        for (uint32_t v : line) ASSERT_EQ(v, value) << "r " << r << " n " << n;
      }
    }
  }
}

// Complements the test above by trying every radius up to the cap on one short row. The bytes of a
// pixel are base, base + 64, base + 128 and base + 192; base stays below 64, so no byte carries
// into the next (base 63 gives 0xFFBF7F3F).
TEST(StackBlur, EveryRadiusKeepsEveryConstant) {
  for (int32_t r = 1; r <= 254; ++r)
    for (int32_t base = 0; base < 64; ++base) {
      const uint32_t value = static_cast<uint32_t>(base) * 0x01010101u + 0xC0804000u;
      uint32_t line[3] = {value, value, value};
      StackBlur(reinterpret_cast<uint8_t*>(line), 12, 3, 1, r, 0);
      ASSERT_TRUE(line[0] == value && line[1] == value && line[2] == value) << r;
    }
}

TEST(StackBlur, MatchesTheTriangleFilterOnRandomPixels) {
  // A fixed seed makes a failure repeat with the same pixels.
  std::mt19937 random(7);
  struct Case {
    int32_t width, height, rx, ry;
  };
  // The cases cover each direction alone, both with unequal radii, and radii larger than the
  // bitmap, where most taps are clamped.
  const Case cases[] = {{23, 17, 1, 0}, {23, 17, 0, 2}, {40, 9, 5, 3}, {7, 30, 20, 12}, {3, 3, 9, 9}};
  for (const Case& c : cases) {
    BitmapPtr bitmap = MakeFilled(c.width, c.height, 32, 0);
    std::vector<std::vector<std::vector<uint8_t>>> planes(
        4, std::vector<std::vector<uint8_t>>(c.height, std::vector<uint8_t>(c.width)));
    // Each random byte goes into the bitmap and into its channel's plane, so both blurs start from
    // equal data.
    for (int32_t y = 0; y < c.height; ++y)
      for (int32_t x = 0; x < c.width; ++x)
        for (int32_t ch = 0; ch < 4; ++ch) planes[ch][y][x] = bitmap->rows[y][4 * x + ch] = random() & 0xFF;
    StackBlur(bitmap->rows[0], bitmap->pitch, c.width, c.height, c.rx, c.ry);
    for (int32_t ch = 0; ch < 4; ++ch) {
      ReferenceBlur(planes[ch], c.rx, c.ry);
      for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x)
          ASSERT_EQ(bitmap->rows[y][4 * x + ch], planes[ch][y][x])
              << c.width << "x" << c.height << " r " << c.rx << "," << c.ry << " at " << x << "," << y;
    }
  }
}

TEST(StackBlur, RadiusZeroChangesNothingAndHugeRadiiBlurAs254) {
  BitmapPtr bitmap = MakePatterned(31, 19, 32);
  const std::vector<uint8_t> before = PixelData(bitmap.get());
  StackBlur(bitmap->rows[0], bitmap->pitch, 31, 19, 0, 0);
  // Negative radii must act like zero, not index the tables.
  StackBlur(bitmap->rows[0], bitmap->pitch, 31, 19, -4, -1);
  EXPECT_EQ(PixelData(bitmap.get()), before);

  BitmapPtr capped = MakePatterned(300, 280, 32);
  StackBlur(bitmap.get()->rows[0], 0, 0, 0, 5, 5);  // an empty size touches nothing
  BitmapPtr huge = MakePatterned(300, 280, 32);
  StackBlur(capped->rows[0], capped->pitch, 300, 280, 254, 254);
  StackBlur(huge->rows[0], huge->pitch, 300, 280, 1000, 1000);
  EXPECT_EQ(PixelData(huge.get()), PixelData(capped.get()));
  // Guards the comparison above: two blurs that both did nothing would also be equal.
  EXPECT_NE(PixelData(huge.get()), PixelData(MakePatterned(300, 280, 32).get()));
}

// With a width of 1 every horizontal tap clamps to the same pixel, so any change would mean that
// rows had leaked into each other.
TEST(StackBlur, OnePixelWideBitmapKeepsItsRowsUnderAHorizontalRadius) {
  BitmapPtr bitmap = MakePatterned(1, 40, 32);
  const std::vector<uint8_t> before = PixelData(bitmap.get());
  StackBlur(bitmap->rows[0], bitmap->pitch, 1, 40, 17, 0);
  EXPECT_EQ(PixelData(bitmap.get()), before);
}

// The same square is drawn as A8 and as the top byte of a 32-bit bitmap. Channels blur
// independently, so the A8 result must equal the alpha of the 32-bit one.
TEST(BlurBitmap, OtherDepthsBlurThroughA32BitCopy) {
  BitmapPtr alpha = MakeStamped(12, 12, IPIX_FMT_A8, 0);
  BitmapPtr wide = MakeFilled(12, 12, 32, 0);
  for (int32_t y = 3; y < 9; ++y)
    for (int32_t x = 3; x < 9; ++x) {
      alpha->rows[y][x] = 200;
      SetPixel(wide.get(), x, y, 200u << 24);
    }
  BlurBitmap(alpha.get(), 2, 3);
  BlurBitmap(wide.get(), 2, 3);
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 12; ++x)
      ASSERT_EQ(alpha->rows[y][x], PixelAt(wide.get(), x, y) >> 24) << x << "," << y;
  // Row 2 lies just above the square and must receive some of it, while column 3 is the square's
  // own edge and must lose some. This rules out a pair of equal but unblurred results.
  EXPECT_GT(alpha->rows[2][5], 0);
  EXPECT_LT(alpha->rows[5][3], 200);
}

TEST(BlurBitmap, WithoutMemoryForTheCopyNothingHappens) {
  BitmapPtr alpha = MakeStamped(6, 6, IPIX_FMT_A8, 0);
  alpha->rows[3][3] = 255;
  const std::vector<uint8_t> before = PixelData(alpha.get());
  // The argument 1 makes the first allocation fail, which here is the one for the 32-bit copy.
  PixelTest::CountingAllocator allocator(1);
  BlurBitmap(alpha.get(), 2, 2);
  EXPECT_EQ(PixelData(alpha.get()), before);
  EXPECT_EQ(allocator.outstanding(), 0u);
}

TEST(MakeShadowMask, OpaqueSquareGivesAGlowThatFallsOutwards) {
  BitmapPtr square = MakeFilled(10, 10, 32, 0xFF);
  BitmapPtr mask(MakeShadowMask(square.get(), 3, 3));
  ASSERT_NE(mask, nullptr);
  // The mask grows by the radius on both sides: 10 + 2 x 3 = 16, with the square at 3 to 12.
  EXPECT_EQ(mask->width, 16);
  EXPECT_EQ(mask->height, 16);
  EXPECT_EQ(GetBitmapFormat(mask.get()), IPIX_FMT_A8);
  const uint8_t middle = mask->rows[8][8];
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) ASSERT_LE(mask->rows[y][x], middle);
  // Every margin pixel beside the square picks up some of it.
  for (int32_t i = 3; i < 13; ++i)
    for (int32_t m : {0, 1, 2, 13, 14, 15}) {
      EXPECT_GT(mask->rows[i][m], 0) << m << "," << i;
      EXPECT_GT(mask->rows[m][i], 0) << i << "," << m;
    }
  for (int32_t x = 8; x < 15; ++x) EXPECT_GE(mask->rows[8][x], mask->rows[8][x + 1]) << x;
  for (int32_t y = 8; y < 15; ++y) EXPECT_GE(mask->rows[y][8], mask->rows[y + 1][8]) << y;
  EXPECT_GT(middle, mask->rows[8][15]);
  // Radius 3 around 8 reaches only 5 to 11, all inside the square, so the centre keeps its full
  // 255.
  EXPECT_EQ(middle, 255);
}

TEST(MakeShadowMask, NegativeRadiiCountAsZero) {
  BitmapPtr image = MakePatterned(9, 7, 32);
  for (auto [rx, ry] : {std::pair{-3, 2}, std::pair{2, -5}, std::pair{-1, -1}}) {
    BitmapPtr mask(MakeShadowMask(image.get(), rx, ry));
    ASSERT_NE(mask, nullptr);
    BitmapPtr expected(MakeShadowMask(image.get(), std::max(rx, 0), std::max(ry, 0)));
    EXPECT_EQ(mask->width, expected->width);
    EXPECT_EQ(mask->height, expected->height);
    EXPECT_EQ(PixelData(mask.get()), PixelData(expected.get()));
  }
  // Without radii there is no margin and no blur, so the mask is simply the image's alpha.
  BitmapPtr plain(MakeShadowMask(image.get(), 0, 0));
  for (int32_t y = 0; y < 7; ++y)
    for (int32_t x = 0; x < 9; ++x) ASSERT_EQ(plain->rows[y][x], PixelAt(image.get(), x, y) >> 24);
}

TEST(MakeShadowMask, FailedAllocationsGiveNullAndLeaveNothing) {
  BitmapPtr image = MakeFilled(5, 5, 32, 0xFF);
  for (int32_t fail_at = 1; fail_at <= 6; ++fail_at) {
    PixelTest::CountingAllocator allocator(fail_at);
    // A raw pointer is used so that the mask is released before the outstanding count is read; an
    // owning pointer would free it only at the end of the round. Either result is accepted, since
    // a late failure number may never be reached.
    XBITMAP* mask = MakeShadowMask(image.get(), 2, 2);
    if (mask != nullptr) ReleaseBitmap(mask);
    EXPECT_EQ(allocator.outstanding(), 0u) << fail_at;
  }
}

// Paints a row white and counts it through data, but fails at row 2 before touching anything, so
// callers can tell finished rows from the row that stopped the walk.
int32_t ChangeRowsUntilRow2(int32_t, int32_t y, int32_t count, uint32_t* row, void* data, int32_t) {
  if (y == 2) return -5;
  for (int32_t i = 0; i < count; ++i) row[i] = 0xFFFFFFFFu;
  ++*static_cast<int32_t*>(data);
  return 0;
}

TEST(ProcessRows, NegativeCallbackResultStopsAtItsRow) {
  BitmapPtr bitmap = MakeStamped(5, 5, IPIX_FMT_R5G6B5, 0);
  int32_t rows = 0;
  EXPECT_EQ(ProcessRows(bitmap.get(), ChangeRowsUntilRow2, &rows, 0), -5);
  EXPECT_EQ(rows, 2);
  // Rows 0 and 1 were stored back as R5G6B5 white; row 2 and those after it keep their zeros.
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 5; ++x)
      EXPECT_EQ(PixelAt(bitmap.get(), x, y), y < 2 ? 0xFFFFu : 0u) << x << "," << y;
}

TEST(ProcessRows, A8R8G8B8RowsAreHandedOverInPlace) {
  BitmapPtr bitmap = MakePatterned(4, 3, 32);
  SetFormatA8R8G8B8(bitmap.get());
  uint32_t colour = 0x01010101;
  ASSERT_EQ(ProcessRows(bitmap.get(), RowSubtractColor, &colour, 0), 0);
  BitmapPtr original = MakePatterned(4, 3, 32);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      uint32_t expected = PixelAt(original.get(), x, y);
      uint32_t* words = &expected;
      // The expected value comes from calling the callback directly on the untouched pixel, so
      // this checks what ProcessRows hands over and not the colour arithmetic.
      RowSubtractColor(0, y, 1, words, &colour, 0);
      EXPECT_EQ(PixelAt(bitmap.get(), x, y), expected);
    }
  XBITMAP empty{};
  empty.bpp = 32;
  EXPECT_EQ(ProcessRows(&empty, RowSubtractColor, &colour, 0), -1);
}

TEST(ProcessRows, WideRowsTakeAHeapBufferAndReportWhenThereIsNone) {
  BitmapPtr bitmap = MakeStamped(5000, 2, IPIX_FMT_R5G6B5, 0x21);
  const std::vector<uint8_t> before = PixelData(bitmap.get());
  int32_t rows = 0;
  {
    PixelTest::CountingAllocator allocator(1);
    // The buffer is obtained before the first callback, hence zero counted rows and unchanged
    // pixels.
    EXPECT_EQ(ProcessRows(bitmap.get(), ChangeRowsUntilRow2, &rows, 0), -3);
    EXPECT_EQ(allocator.outstanding(), 0u);
  }
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(PixelData(bitmap.get()), before);
  PixelTest::CountingAllocator allocator;
  // Two rows mean that the callback never meets its failing row, so the walk ends with 0.
  EXPECT_EQ(ProcessRows(bitmap.get(), ChangeRowsUntilRow2, &rows, 0), 0);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(PixelAt(bitmap.get(), 4999, 1), 0xFFFFu);
  EXPECT_EQ(allocator.outstanding(), 0u);
}

TEST(RowCallbacks, ChannelsSaturateAndTheFlagSparesZeroWords) {
  struct Case {
    IPIX_ROW_CALLBACK callback;
    uint32_t colour, pixel;
    int32_t flag;
    uint32_t expected;
  };
  // Channels are worked separately and clamp at 0 and 255: adding 0x10203040 to 0xF0F01020 gives
  // FF, FF, 40, 60. Inverting subtracts the pixel from the colour, and once the pixel's alpha
  // reaches the colour's, the whole word becomes 0, as for 0x80102030.
  const Case cases[] = {
      {RowAddColor, 0x10203040, 0xF0F01020, 0, 0xFFFF4060},
      {RowAddColor, 0x10203040, 0, 0, 0x10203040},
      {RowAddColor, 0x10203040, 0, 1, 0},
      {RowSubtractColor, 0x00101010, 0xFF08F020, 0, 0xFF00E010},
      {RowSubtractColor, 0x00101010, 0, 1, 0},
      {RowInvertColor, 0x80FFFFFF, 0x40102030, 0, 0x40EFDFCF},
      {RowInvertColor, 0x80FFFFFF, 0x80102030, 0, 0},
      {RowInvertColor, 0x80FFFFFF, 0xFF102030, 0, 0},
      {RowInvertColor, 0x80FFFFFF, 0, 0, 0x80FFFFFF},
      {RowInvertColor, 0x80FFFFFF, 0, 1, 0},
      {RowInvertColor, 0x80203040, 0x10304050, 0, 0x70000000},
  };
  for (const Case& c : cases) {
    uint32_t colour = c.colour;
    uint32_t row[2] = {c.pixel, c.pixel};
    EXPECT_EQ(c.callback(0, 0, 2, row, &colour, c.flag), 0);
    EXPECT_EQ(row[0], c.expected) << std::hex << c.colour << " " << c.pixel;
    EXPECT_EQ(row[1], c.expected);
  }
}

TEST(ExtractAlpha, CopiesAlphaOfAnyFormatClippedToBoth) {
  BitmapPtr argb = MakePatterned(6, 5, 32);
  SetFormatA8R8G8B8(argb.get());
  BitmapPtr dest = MakeStamped(4, 8, IPIX_FMT_A8, 0x11);
  // The request is 6 x 5 but dest is 4 wide, so 4 x 5 pixels are copied and rows 5 to 7 keep 0x11.
  EXPECT_EQ(ExtractAlpha(dest.get(), argb.get(), 6, 5), 0);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 4; ++x)
      EXPECT_EQ(dest->rows[y][x], y < 5 ? PixelAt(argb.get(), x, y) >> 24 : 0x11u) << x << "," << y;

  BitmapPtr quarter = MakeStamped(3, 2, IPIX_FMT_A4R4G4B4, 0);
  SetPixel(quarter.get(), 1, 1, 0x8123);
  BitmapPtr opaque = MakeStamped(3, 2, IPIX_FMT_R5G6B5, 0);
  // dest carries over between these calls, so pixels outside a smaller copy must still show the
  // earlier one.
  EXPECT_EQ(ExtractAlpha(dest.get(), quarter.get(), 3, 2), 0);
  // The 4-bit alpha 8 widens to 139 here, not to the 136 that 8 x 17 would give.
  EXPECT_EQ(dest->rows[1][1], 139);
  EXPECT_EQ(dest->rows[0][0], 0);
  EXPECT_EQ(dest->rows[0][3], PixelAt(argb.get(), 3, 0) >> 24);
  // A format without alpha counts as opaque. Only two pixels of row 0 are asked for, so the 139 in
  // row 1 stays.
  EXPECT_EQ(ExtractAlpha(dest.get(), opaque.get(), 2, 1), 0);
  EXPECT_EQ(dest->rows[0][1], 255);
  EXPECT_EQ(dest->rows[1][1], 139);
}

TEST(ExtractAlpha, RefusesWithoutChangingAnything) {
  BitmapPtr source = MakePatterned(6, 5, 32);
  BitmapPtr wide_dest = MakeFilled(6, 5, 32, 0x5A);
  const std::vector<uint8_t> before = PixelData(wide_dest.get());
  // The codes tell the reasons apart: -2 for a destination that is not A8, -1 for an empty or
  // negative size, -3 when no row buffer can be had.
  EXPECT_EQ(ExtractAlpha(wide_dest.get(), source.get(), 6, 5), -2);
  EXPECT_EQ(PixelData(wide_dest.get()), before);

  BitmapPtr dest = MakeStamped(4, 4, IPIX_FMT_A8, 0x5A);
  EXPECT_EQ(ExtractAlpha(dest.get(), source.get(), 0, 5), -1);
  EXPECT_EQ(ExtractAlpha(dest.get(), source.get(), 3, -1), -1);

  BitmapPtr wide = MakeStamped(5000, 1, IPIX_FMT_R5G6B5, 0);
  BitmapPtr wide_alpha = MakeStamped(5000, 1, IPIX_FMT_A8, 0x5A);
  {
    PixelTest::CountingAllocator allocator(1);
    EXPECT_EQ(ExtractAlpha(wide_alpha.get(), wide.get(), 5000, 1), -3);
  }
  EXPECT_EQ(wide_alpha->rows[0][4999], 0x5A);
  // The same call succeeds once the failing allocator is out of scope, so the refusal came from
  // memory alone.
  EXPECT_EQ(ExtractAlpha(wide_alpha.get(), wide.get(), 5000, 1), 0);
  EXPECT_EQ(wide_alpha->rows[0][4999], 0xFF);
}

}  // namespace
