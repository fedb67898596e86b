/*
 * Draws pictures through the round-corner and glossy-effect entry points onto a CTargetDib and
 * reads the pixels back. The fixture loads msimg32 before each test, because the blending function
 * is looked up in that module and is null until it is loaded. Sources come from MakeOpaque, whose
 * pixels are all non-zero and distinct, so a count gives the drawn area and a single comparison
 * reveals a shift.
 */
#include <gtest/gtest.h>

#include "GdiTestSupport.h"
#include "pixel/core/BitmapFormat.h"
#include "pixel/core/RoundCornerGdi.h"

namespace {

using namespace KivLib;
using GdiTest::CTargetDib;
using GdiTest::MakeOpaque;
using GdiTest::PixelOf;

using RoundCornerGdi = GdiTest::DrawingTest;

TEST_F(RoundCornerGdi, DrawsAtNaturalSizeCentredOrScaledDown) {
  BitmapHolder source = MakeOpaque(20, 16);
  CTargetDib large(40, 32);
  // The margins are (40 - 20) / 2 = 10 and (32 - 16) / 2 = 8, so the picture covers x 10..29 and y
  // 8..23.
  RoundCornerBitmapToDC(large.dc(), RECT{0, 0, 40, 32}, source.get(), 0, 0);
  EXPECT_EQ(large.CountNonZero(), 20 * 16);
  EXPECT_EQ(large.At(10, 8), PixelOf(source.get(), 0, 0));
  EXPECT_EQ(large.At(29, 23), PixelOf(source.get(), 19, 15));
  EXPECT_EQ(large.At(9, 8), 0u);
  EXPECT_EQ(large.At(30, 23), 0u);

  CTargetDib small(20, 16);
  // The 10 x 8 rectangle is smaller than the picture, which is scaled to fill it; the rest of the
  // target stays empty.
  RoundCornerBitmapToDC(small.dc(), RECT{0, 0, 10, 8}, source.get(), 0, 0);
  EXPECT_EQ(small.CountNonZero(), 10 * 8);
  EXPECT_NE(small.At(9, 7), 0u);
  EXPECT_EQ(small.At(10, 7), 0u);
}

TEST_F(RoundCornerGdi, RoundsTheCornersOfTheCopy) {
  BitmapHolder source = MakeOpaque(20, 16);
  CTargetDib target(20, 16);
  RoundCornerBitmapToDC(target.dc(), RECT{0, 0, 20, 16}, source.get(), 5, 0);
  for (auto [x, y] : {std::pair{0, 0}, std::pair{19, 0}, std::pair{0, 15}, std::pair{19, 15}})
    EXPECT_EQ(target.At(x, y), 0u) << x << "," << y;
  EXPECT_EQ(target.At(10, 8), PixelOf(source.get(), 10, 8));
  EXPECT_EQ(target.At(10, 0), PixelOf(source.get(), 10, 0));
  // The source must keep its format, as rounding is meant to touch the copy alone.
  EXPECT_EQ(GetBitmapFormat(source.get()), IPIX_FMT_A8R8G8B8);
}

TEST_F(RoundCornerGdi, HBitmapsAreCopiedFirst) {
  CTargetDib picture(12, 10);
  BitmapHolder source = MakeOpaque(12, 10);
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 12; ++x) {
      const uint32_t colour = PixelOf(source.get(), x, y);
      SetPixelV(picture.dc(), x, y, RGB(colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF));
    }
  // The picture's own DC lets go of its section, which RoundCornerHBitmapToDC selects elsewhere.
  HBITMAP section = static_cast<HBITMAP>(GetCurrentObject(picture.dc(), OBJ_BITMAP));
  HBITMAP stand_in = CreateCompatibleBitmap(picture.dc(), 1, 1);
  SelectObject(picture.dc(), stand_in);
  CTargetDib target(24, 20);
  RoundCornerHBitmapToDC(target.dc(), RECT{0, 0, 24, 20}, section, 12, 10, 0);
  SelectObject(picture.dc(), section);
  DeleteObject(stand_in);
  EXPECT_EQ(target.CountNonZero(), 12 * 10);
  // The centring offset is (24 - 12) / 2 = 6 and (20 - 10) / 2 = 5. Alpha is masked off because
  // SetPixelV supplied none.
  EXPECT_EQ(target.At(6 + 3, 5 + 2) & 0xFFFFFFu, PixelOf(source.get(), 3, 2) & 0xFFFFFFu);
}

TEST_F(RoundCornerGdi, GlossyEffectReplacesTheAreaWithTheGlossyImage) {
  CTargetDib target(30, 20);
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 30; ++x) SetPixelV(target.dc(), x, y, RGB(0x20, 0x40, 0x60));
  // Without effects the pixels come back as they were (alpha as GDI left it: 0).
  GlossyEffectToDC(target.dc(), RECT{5, 5, 25, 15}, RECT{5, 5, 25, 15}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(target.At(4, 4), 0x204060u);
  EXPECT_EQ(target.At(5, 5), 0x204060u);

  // A shadow of blur 2 under the opaque area: the picture moves by the blur, the margin is black.
  CTargetDib opaque(30, 20);
  opaque.Fill(0xFF204060u);
  GlossyEffectToDC(opaque.dc(), RECT{5, 5, 25, 15}, RECT{5, 5, 25, 15}, 0, 0, 0, 1, 0, 2, 2, 0, 0, 0);
  EXPECT_EQ(opaque.At(4, 4), 0xFF204060u);
  // The area starts at (5, 5), so a shift of 2 puts the picture's corner at (7, 7). This point is
  // inside it, while x = 6 below falls in the margin, where the colour is black but the alpha is
  // not zero.
  EXPECT_EQ(opaque.At(8, 7), 0xFF204060u);
  EXPECT_EQ(opaque.At(6, 10) & 0xFFFFFFu, 0u);
  EXPECT_NE(opaque.At(6, 10) >> 24, 0u);
}

}  // namespace
