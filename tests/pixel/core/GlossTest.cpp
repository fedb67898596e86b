/*
 * Checks what the gloss, rounding and composite calls do to small flat pictures, with expected
 * values worked out from the source colour. On a flat source each effect shows as a plain change
 * of level, so many checks read only the green byte of a few chosen pixels. Where a level depends
 * on averaging, the checks allow a margin or compare two pixels. Returned images go into an owning
 * BitmapPtr at once, except in the allocation case, which frees the image by hand so that the
 * count of open blocks can be read straight afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PixelTestSupport.h"
#include "pixel/core/BitmapFormat.h"
#include "pixel/core/Gloss.h"

namespace {

using namespace KivLib;
using PixelTest::BitmapPtr;
using PixelTest::MakeSolid;
using PixelTest::PixelAt;
using PixelTest::Pixels;
using PixelTest::SetPixel;

uint32_t Green(uint32_t pixel) { return (pixel >> 8) & 0xFF; }

TEST(GlossBitmap, StyleZeroOnlyPassesThroughTheResampling) {
  BitmapPtr source = MakeSolid(9, 7, 0xFF336699u);
  // Numbers outside 1 to 3 act like style 0. Averaging equal pixels gives the same pixel back, so
  // the comparison can be exact.
  for (int32_t style : {0, 4, -1}) {
    BitmapPtr glossed(GlossBitmap(source.get(), style));
    ASSERT_NE(glossed, nullptr);
    EXPECT_EQ(GetBitmapFormat(glossed.get()), IPIX_FMT_A8R8G8B8);
    EXPECT_EQ(Pixels(glossed.get()), Pixels(source.get())) << style;
  }
  EXPECT_EQ(GlossBitmap(nullptr, 1), nullptr);
}

TEST(GlossBitmap, TopHighlightLightensTheTopHalfMostAtTheTop) {
  BitmapPtr source = MakeSolid(12, 20, 0xFF404040u);
  BitmapPtr glossed(GlossBitmap(source.get(), 1));
  ASSERT_NE(glossed, nullptr);
  for (int32_t y = 0; y < 20; ++y) {
    const uint32_t pixel = PixelAt(glossed.get(), 5, y);
    EXPECT_EQ(pixel >> 24, 0xFFu) << y;
    EXPECT_EQ(pixel, PixelAt(glossed.get(), 0, y)) << y;  // rows are even
    if (y < 10) {
      EXPECT_GT(Green(pixel), 0x40u) << y;
      if (y > 0) {
        // Equal neighbours are allowed, because two rows of a slow fade can round to the same
        // level.
        EXPECT_LE(Green(pixel), Green(PixelAt(glossed.get(), 5, y - 1))) << y;
      }
    } else {
      EXPECT_EQ(pixel, 0xFF404040u) << y;
    }
  }
  // Row 0 averages the first four enlarged rows, which start at the first stop's 0x60.
  EXPECT_NEAR(static_cast<double>(Green(PixelAt(glossed.get(), 5, 0))), 0x40 + 0x60, 3);
  // The 0x30 is added on the right because the levels are unsigned, and a difference would wrap if
  // row 9 were the brighter one.
  EXPECT_GT(Green(PixelAt(glossed.get(), 5, 0)), Green(PixelAt(glossed.get(), 5, 9)) + 0x30);
}

TEST(GlossBitmap, ShadeLightensEverythingLessTowardsTheBottomAndSkipsTransparentPixels) {
  BitmapPtr source = MakeSolid(8, 16, 0xFF202020u);
  // Column 0 becomes fully transparent, while column 4 keeps the flat colour for the brightness
  // checks.
  for (int32_t y = 0; y < 16; ++y) SetPixel(source.get(), 0, y, 0);
  BitmapPtr glossed(GlossBitmap(source.get(), 2));
  ASSERT_NE(glossed, nullptr);
  for (int32_t y = 0; y < 16; ++y) {
    EXPECT_EQ(PixelAt(glossed.get(), 0, y), 0u) << y;
    if (y > 0) {
      EXPECT_LE(Green(PixelAt(glossed.get(), 4, y)), Green(PixelAt(glossed.get(), 4, y - 1)));
    }
  }
  EXPECT_NEAR(static_cast<double>(Green(PixelAt(glossed.get(), 4, 0))), 0x20 + 0x40, 3);
  // The fade has all but ended in the last row: at most one level above the source's 0x20.
  EXPECT_LE(Green(PixelAt(glossed.get(), 4, 15)), 0x21u);
}

TEST(GlossBitmap, RadialHighlightComesFromAboveTheMiddle) {
  BitmapPtr source = MakeSolid(16, 16, 0xFF202020u);
  BitmapPtr glossed(GlossBitmap(source.get(), 3));
  ASSERT_NE(glossed, nullptr);
  const uint32_t top = PixelAt(glossed.get(), 8, 0);
  EXPECT_GT(Green(top), 0x20u + 0x40u);
  EXPECT_EQ(top >> 24, 0xFFu);
  // The light weakens both downwards and sideways from the top middle, which places its centre
  // there and not in a corner.
  EXPECT_GT(Green(top), Green(PixelAt(glossed.get(), 8, 6)));
  EXPECT_GT(Green(top), Green(PixelAt(glossed.get(), 0, 0)));
  EXPECT_EQ(PixelAt(glossed.get(), 8, 15), 0xFF202020u);  // beyond the outer circle
  EXPECT_EQ(PixelAt(glossed.get(), 0, 15), 0xFF202020u);
}

TEST(RoundAndGlossBitmap, CutsARoundedRectangle) {
  BitmapPtr source = MakeSolid(20, 14, 0xFF336699u);
  BitmapPtr rounded(RoundAndGlossBitmap(source.get(), 5, 0));
  ASSERT_NE(rounded, nullptr);
  for (auto [x, y] : {std::pair{0, 0}, std::pair{19, 0}, std::pair{0, 13}, std::pair{19, 13}})
    EXPECT_EQ(PixelAt(rounded.get(), x, y), 0u) << x << "," << y;
  EXPECT_EQ(PixelAt(rounded.get(), 10, 7), 0xFF336699u);
  EXPECT_EQ(PixelAt(rounded.get(), 10, 0), 0xFF336699u);
  EXPECT_EQ(PixelAt(rounded.get(), 0, 7), 0xFF336699u);
  int32_t partial = 0;
  for (uint32_t pixel : Pixels(rounded.get())) partial += (pixel >> 24) > 0 && (pixel >> 24) < 255;
  // The sum counts pixels that are neither clear nor opaque. Eight is two for each corner, so a
  // mask with hard edges would fail.
  EXPECT_GE(partial, 8);

  BitmapPtr glossed(RoundAndGlossBitmap(source.get(), 5, 1));
  EXPECT_EQ(PixelAt(glossed.get(), 0, 0), 0u);
  EXPECT_GT(Green(PixelAt(glossed.get(), 10, 0)), 0x66u);
  // Style 1 lights only the top half, here rows 0 to 6 of 14, so row 12 keeps the source colour.
  EXPECT_EQ(PixelAt(glossed.get(), 10, 12), 0xFF336699u);
}

TEST(MakeGlossyImage, RadiiAreCutToAThirdOfTheSmallerSide) {
  BitmapPtr source = MakeSolid(30, 12, 0xFF507090u);
  // A third of the smaller side is 12 / 3 = 4, so radii of 10 must give the same pixels as radii
  // of 4.
  BitmapPtr cut(MakeGlossyImage(source.get(), 10, 10, 1, 0, 0, 0, 0, 0, 0, 0));
  BitmapPtr four(MakeGlossyImage(source.get(), 4, 4, 1, 0, 0, 0, 0, 0, 0, 0));
  ASSERT_NE(cut, nullptr);
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(cut->width, 30);
  EXPECT_EQ(cut->height, 12);
  EXPECT_EQ(Pixels(cut.get()), Pixels(four.get()));
  // Dropping the second radius has to change the picture; otherwise the equality above could hold
  // because that radius was ignored.
  BitmapPtr unrimmed(MakeGlossyImage(source.get(), 4, 0, 1, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_NE(Pixels(unrimmed.get()), Pixels(four.get()));
  // The rim is the darkened shade; the middle is the glossed inner picture.
  EXPECT_EQ(PixelAt(four.get(), 15, 11) >> 24, 0xFFu);
  EXPECT_LT(Green(PixelAt(four.get(), 15, 11)), 0x80u);
}

TEST(MakeGlossyImage, BlurAddsAShadowMarginAndNegativeBlurCountsAsZero) {
  BitmapPtr source = MakeSolid(20, 10, 0xFF507090u);
  BitmapPtr shadowed(MakeGlossyImage(source.get(), 0, 0, 0, 0, 0, 4, 4, 0, 0, 0));
  ASSERT_NE(shadowed, nullptr);
  // Each side gains the blur radius: 20 + 2 * 4 = 28 and 10 + 2 * 4 = 18. The picture then covers
  // (4, 4) to (23, 13), the two corners read below.
  EXPECT_EQ(shadowed->width, 28);
  EXPECT_EQ(shadowed->height, 18);
  EXPECT_EQ(PixelAt(shadowed.get(), 4, 4), 0xFF507090u);
  EXPECT_EQ(PixelAt(shadowed.get(), 23, 13), 0xFF507090u);
  const uint32_t margin = PixelAt(shadowed.get(), 1, 9);
  EXPECT_EQ(margin & 0xFFFFFFu, 0u);
  EXPECT_GT(margin >> 24, 0u);

  BitmapPtr grey(MakeGlossyImage(source.get(), 0, 0, 0, 0, 0, 4, 4, 1, 0, 0));
  const uint32_t glow = PixelAt(grey.get(), 1, 9);
  // All four bytes must be equal: an alpha of 0x35 would make the pixel 0x35353535.
  EXPECT_EQ(glow, (glow & 0xFF) * 0x01010101u);
  EXPECT_EQ(glow >> 24, margin >> 24);

  BitmapPtr tinted(MakeGlossyImage(source.get(), 0, 0, 0, 0, 0, 4, 4, 0, 0x00300000u, 0));
  // The margin's red byte is 0, so adding 0x30 to it cannot carry into the alpha byte.
  EXPECT_EQ(PixelAt(tinted.get(), 1, 9), margin + 0x00300000u);
  ASSERT_EQ(PixelAt(shadowed.get(), 0, 0), 0u);
  EXPECT_EQ(PixelAt(tinted.get(), 0, 0), 0u);  // empty pixels stay empty

  // A negative radius adds no margin and leaves the other axis alone: (-3, 2) gives 20 by 14 and
  // (2, -7) gives 24 by 10.
  for (auto [bx, by] : {std::pair{-3, 2}, std::pair{2, -7}, std::pair{-1, -1}}) {
    BitmapPtr image(MakeGlossyImage(source.get(), 0, 0, 0, 1, 1, bx, by, 0, 0, 0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 20 + 2 * std::max(bx, 0)) << bx << "," << by;
    EXPECT_EQ(image->height, 10 + 2 * std::max(by, 0)) << bx << "," << by;
  }
}

// Only the blur's working copy may fail without failing the image (the shadow is then unblurred).
TEST(MakeGlossyImage, FailedAllocationsLeaveNoBlock) {
  BitmapPtr source = MakeSolid(12, 9, 0xFF507090u);
  int32_t failed_to_null = 0;
  // Each round fails one later allocation, until a round ends before reaching the one meant to
  // fail. The source is made before any counting allocator and stays out of the counts.
  for (int32_t fail_at = 1;; ++fail_at) {
    PixelTest::CountingAllocator allocator(fail_at);
    XBITMAP* image = MakeGlossyImage(source.get(), 2, 2, 3, 0, 0, 2, 2, 1, 0x101010u, 2);
    const bool failed = allocator.calls() >= fail_at;
    if (image != nullptr) {
      EXPECT_EQ(image->width, 16);
      EXPECT_EQ(image->height, 13);
      ReleaseBitmap(image);
    }
    EXPECT_EQ(allocator.outstanding(), 0u) << fail_at;
    if (!failed) break;
    failed_to_null += image == nullptr;
  }
  // Guards against a loop that ends early: at least 21 different failures must have come back as
  // null.
  EXPECT_GT(failed_to_null, 20);
}

}  // namespace
