/*
 * Checks how discs are painted into masks and how bitmap corners are rounded, reading results
 * pixel by pixel. The disc and the corner patch are tested first on their own, by symmetry and
 * distance from a centre. The rounding calls are then compared with a second MakeOpaqueArgb bitmap
 * of the same size, so that helper has to give the same pixels each time. Pixels near the arc have
 * some freedom; those clearly inside or outside it are exact.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PixelTestSupport.h"
#include "pixel/core/BitmapFormat.h"
#include "pixel/core/RoundCorners.h"

namespace {

using namespace KivLib;
using PixelTest::BitmapPtr;
using PixelTest::MakeFilled;
using PixelTest::MakeOpaqueArgb;
using PixelTest::PixelAt;
using PixelTest::SetPixel;

int32_t CountSet(const XBITMAP* bitmap) {
  int32_t count = 0;
  for (int32_t y = 0; y < bitmap->height; ++y)
    for (int32_t x = 0; x < bitmap->width; ++x) count += PixelAt(bitmap, x, y) != 0;
  return count;
}

TEST(FillCircleSolid, RadiusZeroSetsTheCentreOnly) {
  BitmapPtr bitmap(CreateMaskBitmap(5, 5));
  FillCircleSolid(bitmap.get(), 2, 3, 0);
  EXPECT_EQ(CountSet(bitmap.get()), 1);
  EXPECT_EQ(PixelAt(bitmap.get(), 2, 3), 0xFFFFFFFFu);
}

TEST(FillCircleSolid, DiscIsSymmetricRoundAndClipped) {
  const int32_t r = 12;
  BitmapPtr whole(CreateMaskBitmap(41, 41));
  FillCircleSolid(whole.get(), 20, 20, r);
  for (int32_t y = 0; y < 41; ++y)
    for (int32_t x = 0; x < 41; ++x) {
      const uint32_t p = PixelAt(whole.get(), x, y);
      // Mirroring left to right and swapping x with y together imply the top to bottom mirror, so
      // that one needs no check.
      ASSERT_EQ(p, PixelAt(whole.get(), 40 - x, y)) << x << "," << y;
      ASSERT_EQ(p, PixelAt(whole.get(), y, x));
      const double distance = std::hypot(x - 20, y - 20);
      // With r = 12, pixels up to distance 11 must be set and those from 13 on clear. Besides
      // symmetry, the ring between is bound only by the area check: about 452 set pixels, give or
      // take 72.
      if (distance <= r - 1) {
        ASSERT_EQ(p, 0xFFFFFFFFu);
      }
      if (distance >= r + 1) {
        ASSERT_EQ(p, 0u);
      }
    }
  EXPECT_NEAR(CountSet(whole.get()), 3.14159 * r * r, 3.0 * 2 * r);

  // Centred at (2, 3) in a 10 x 8 bitmap: the part that fits, pixel for pixel.
  BitmapPtr clipped(CreateMaskBitmap(10, 8));
  FillCircleSolid(clipped.get(), 2, 3, r);
  // The shift of 18 and 17 carries the centre (2, 3) onto (20, 20).
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 10; ++x)
      ASSERT_EQ(PixelAt(clipped.get(), x, y), PixelAt(whole.get(), x + 18, y + 17));
  BitmapPtr outside(CreateMaskBitmap(10, 8));
  FillCircleSolid(outside.get(), -40, 3, r);
  // Here the centre row plus r exceeds INT32_MAX, so a bottom edge worked out in int32_t would
  // overflow.
  FillCircleSolid(outside.get(), 2, INT32_MAX - 1, r);
  EXPECT_EQ(CountSet(outside.get()), 0);
}

TEST(MakeCornerPatch, RoundsAllFourCornersSymmetrically) {
  BitmapPtr white = MakeFilled(9, 7, 32, 0xFF);
  SetFormatA8R8G8B8(white.get());
  // Radius 6 is accepted for 9 x 7 although twice that exceeds both sides: the radius alone has to
  // fit.
  BitmapPtr patch(MakeCornerPatch(white.get(), 6));
  ASSERT_NE(patch, nullptr);
  ASSERT_EQ(patch->width, 12);
  ASSERT_EQ(patch->height, 12);
  EXPECT_EQ(GetBitmapFormat(patch.get()), IPIX_FMT_A8R8G8B8);
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 12; ++x) {
      const uint32_t p = PixelAt(patch.get(), x, y);
      ASSERT_EQ(p, PixelAt(patch.get(), 11 - x, y)) << x << "," << y;
      ASSERT_EQ(p, PixelAt(patch.get(), x, 11 - y)) << x << "," << y;
      ASSERT_EQ(p, PixelAt(patch.get(), y, x)) << x << "," << y;
    }
  EXPECT_EQ(PixelAt(patch.get(), 0, 0), 0u);
  EXPECT_EQ(PixelAt(patch.get(), 5, 5), 0xFFFFFFFFu);
  // This is the alpha byte of pixel 5 in the top row: the arc reaches full cover at the middle of
  // the patch's edge.
  EXPECT_EQ(patch.get()->rows[0][4 * 5 + 3], 0xFF);
}

TEST(MakeCornerPatch, RefusesWhatItCannotRound) {
  BitmapPtr bitmap = MakeOpaqueArgb(6, 4);
  EXPECT_EQ(MakeCornerPatch(bitmap.get(), 0), nullptr);
  // 5 fits the width of 6 but not the height of 4. Below, radius 3 would fit 6 x 6, so the depth
  // of 24 is what gets refused.
  EXPECT_EQ(MakeCornerPatch(bitmap.get(), 5), nullptr);
  BitmapPtr narrow = MakeFilled(6, 6, 24, 0);
  EXPECT_EQ(MakeCornerPatch(narrow.get(), 3), nullptr);
}

TEST(ApplyRoundCorners, EachFlagChangesOnlyItsCornerBlock) {
  const int32_t w = 23, h = 17, r = 7;
  struct Case {
    int32_t flags[4];
    int32_t corner_x, corner_y;  // the corner pixel of the changed block
  };
  // The flags run top left, top right, bottom left, bottom right; the 2 shows that a value other
  // than 1 also switches a corner on.
  const Case cases[] = {
      {{1, 0, 0, 0}, 0, 0}, {{0, 1, 0, 0}, w - 1, 0}, {{0, 0, 1, 0}, 0, h - 1}, {{0, 0, 0, 2}, w - 1, h - 1}};
  for (const Case& c : cases) {
    BitmapPtr bitmap = MakeOpaqueArgb(w, h);
    BitmapPtr original = MakeOpaqueArgb(w, h);
    ApplyRoundCorners(bitmap.get(), r, c.flags[0], c.flags[1], c.flags[2], c.flags[3]);
    const int32_t bx = c.corner_x == 0 ? 0 : w - r, by = c.corner_y == 0 ? 0 : h - r;
    int32_t partial = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t now = PixelAt(bitmap.get(), x, y), was = PixelAt(original.get(), x, y);
        const bool in_block = x >= bx && x < bx + r && y >= by && y < by + r;
        if (!in_block) {
          ASSERT_EQ(now, was) << x << "," << y;
          continue;
        }
        // In the top left block x = 0 gives 6 and x = 6 gives 0; the 0.5 added below measures to
        // the pixel's centre. The corner pixel lies at 9.19, past the limit of 8, and must be 0.
        const int32_t cx =
            c.corner_x == 0 ? r - 1 - (x - bx) : x - bx;  // distance inwards from the arc's centre
        const int32_t cy = c.corner_y == 0 ? r - 1 - (y - by) : y - by;
        const double distance = std::hypot(cx + 0.5, cy + 0.5);
        const uint32_t alpha = now >> 24;
        if (distance <= r - 1.5) {
          EXPECT_EQ(now, was) << x << "," << y;
        }
        if (distance >= r + 1.0) {
          EXPECT_EQ(now, 0u) << x << "," << y;
        }
        partial += alpha > 0 && alpha < 255;
      }
    EXPECT_EQ(PixelAt(bitmap.get(), c.corner_x, c.corner_y), 0u);
    EXPECT_GE(partial, r - 2);
  }
}

TEST(ApplyRoundCorners, NothingHappensForWhatItCannotRound) {
  BitmapPtr bitmap = MakeOpaqueArgb(8, 6);
  BitmapPtr original = MakeOpaqueArgb(8, 6);
  ApplyRoundCorners(nullptr, 3, 1, 1, 1, 1);
  // 7 exceeds only the height of 6, while 9 exceeds both sides.
  for (int32_t radius : {0, -2, 7, 9}) ApplyRoundCorners(bitmap.get(), radius, 1, 1, 1, 1);
  ApplyRoundCorners(bitmap.get(), 3, 0, -1, 0, 0);
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(PixelAt(bitmap.get(), x, y), PixelAt(original.get(), x, y));
}

TEST(ApplyRoundCorners, FailedAllocationsLeaveTheBitmapAndNoBlocks) {
  BitmapPtr original = MakeOpaqueArgb(10, 10);
  // Fails the first allocation, then the second and so on, until a run finishes without reaching
  // the failing one.
  for (int32_t fail_at = 1;; ++fail_at) {
    BitmapPtr bitmap = MakeOpaqueArgb(10, 10);
    // Created after the bitmap, so the bitmap's own allocations are not counted.
    PixelTest::CountingAllocator allocator(fail_at);
    ApplyRoundCorners(bitmap.get(), 4, 1, 1, 1, 1);
    EXPECT_EQ(allocator.outstanding(), 0u) << fail_at;
    const bool changed = PixelAt(bitmap.get(), 0, 0) != PixelAt(original.get(), 0, 0);
    if (allocator.calls() < fail_at) {
      EXPECT_TRUE(changed);
      EXPECT_GT(fail_at, 5);
      break;
    }
    EXPECT_FALSE(changed) << fail_at;
  }
}

TEST(RoundBitmapCorners, StampsAndRoundsOrLeavesTheBitmapAlone) {
  BitmapPtr original = MakeOpaqueArgb(12, 9);
  auto unchanged = [&](const XBITMAP* bitmap) {
    for (int32_t y = 0; y < 9; ++y)
      for (int32_t x = 0; x < 12; ++x)
        if (PixelAt(bitmap, x, y) != PixelAt(original.get(), x, y)) return false;
    return true;
  };
  RoundBitmapCorners(nullptr, 3, 1, 1, 1, 1);
  // 10 exceeds only the height of 9, and 0x80000000 turns negative if narrowed to int32_t.
  for (uint32_t radius : {0u, 10u, 13u, 0x80000000u}) {
    BitmapPtr bitmap = MakeOpaqueArgb(12, 9);
    bitmap->flags = 0;
    RoundBitmapCorners(bitmap.get(), radius, 1, 1, 1, 1);
    EXPECT_TRUE(unchanged(bitmap.get())) << radius;
  }

  BitmapPtr bitmap = MakeOpaqueArgb(12, 9);
  bitmap->flags = 4u << 16 | 1u << 22;  // stamped X8R8G8B8
  BitmapPtr expected = MakeOpaqueArgb(12, 9);
  // 9 equals the height, the largest radius that fits; the two 9 x 9 corner blocks overlap in
  // columns 3 to 8.
  ApplyRoundCorners(expected.get(), 9, 0, 1, 1, 0);
  RoundBitmapCorners(bitmap.get(), 9, 0, 1, 1, 0);
  EXPECT_EQ(GetBitmapFormat(bitmap.get()), IPIX_FMT_A8R8G8B8);
  for (int32_t y = 0; y < 9; ++y)
    for (int32_t x = 0; x < 12; ++x) ASSERT_EQ(PixelAt(bitmap.get(), x, y), PixelAt(expected.get(), x, y));
  // Without this the comparison above would also pass if both calls did nothing.
  EXPECT_FALSE(unchanged(bitmap.get()));
}

}  // namespace
