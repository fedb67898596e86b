/*
 * Draws small opaque bitmaps through the rotate, 3D rotate and flip calls into DIB targets, then
 * checks single pixels and counts of non-zero pixels. At angle 0 the result must match the source
 * exactly, so pixels are compared with the source at a known offset. At other angles only what the
 * geometry fixes is checked: empty corners, a filled centre and bounds on the covered area.
 * Outside the null-source case each draw gets its own target, because an untouched pixel is
 * recognised by reading 0.
 */
#include <gtest/gtest.h>

#include "GdiTestSupport.h"
#include "pixel/core/BitmapFormat.h"
#include "pixel/core/TransformGdi.h"

namespace {

using namespace KivLib;
using GdiTest::CTargetDib;
using GdiTest::MakeOpaque;
using GdiTest::PixelOf;

using TransformGdi = GdiTest::DrawingTest;

TEST_F(TransformGdi, RotateAtZeroReproducesTheSourceAndAt45CutsTheCorners) {
  BitmapHolder source = MakeOpaque(20, 20);
  // With the flags cleared, the format must still be reported as A8R8G8B8 after the draw.
  source->flags = 0;
  CTargetDib target(20, 20);
  RotateBitmapToDC(target.dc(), RECT{0, 0, 20, 20}, source.get(), RECT{0, 0, 20, 20}, 10, 10, 0);
  EXPECT_EQ(GetBitmapFormat(source.get()), IPIX_FMT_A8R8G8B8);
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 20; ++x) ASSERT_EQ(target.At(x, y), PixelOf(source.get(), x, y)) << x << "," << y;

  CTargetDib turned(20, 20);
  RotateBitmapToDC(turned.dc(), RECT{0, 0, 20, 20}, source.get(), RECT{0, 0, 20, 20}, 10, 10, 45);
  // A 20x20 square turned by 45 degrees reaches 10 * sqrt(2), about 14.1, from the centre in |dx|
  // + |dy|. The point (2, 1) lies at 8 + 9 = 17 and stays empty, while (10, 0) lies at 10 and is
  // covered.
  for (auto [x, y] :
       {std::pair{0, 0}, std::pair{19, 0}, std::pair{0, 19}, std::pair{19, 19}, std::pair{2, 1}})
    EXPECT_EQ(turned.At(x, y), 0u) << x << "," << y;
  EXPECT_EQ(turned.At(10, 10) >> 24, 0xFFu);
  EXPECT_EQ(turned.At(10, 0) >> 24, 0xFFu);
  // The turned square and the target overlap in an octagon of about 331 pixels, so 250 leaves room
  // for edge sampling.
  EXPECT_GT(turned.CountNonZero(), 250);
}

TEST_F(TransformGdi, RotateExPutsTheSourcePointOnTheDestinationPoint) {
  BitmapHolder source = MakeOpaque(20, 10);
  CTargetDib target(20, 10);
  // Source (10, 5) lands on (4, 3), so each target pixel shows the source 6 further right and 2
  // further down. Target column 14 would need source column 20 and row 8 would need row 10, both
  // outside the source.
  RotateBitmapToDCEx(target.dc(), RECT{0, 0, 20, 10}, 4, 3, source.get(), RECT{0, 0, 20, 10}, 10, 5, 0);
  EXPECT_EQ(target.At(4, 3), PixelOf(source.get(), 10, 5));
  EXPECT_EQ(target.At(0, 0), PixelOf(source.get(), 6, 2));
  EXPECT_EQ(target.At(13, 7), PixelOf(source.get(), 19, 9));
  EXPECT_EQ(target.At(14, 3), 0u);
  EXPECT_EQ(target.At(4, 8), 0u);
}

TEST_F(TransformGdi, Rotate3DCentresInLargerDestinationsAndSqueezesIntoSmaller) {
  BitmapHolder source = MakeOpaque(100, 100);
  CTargetDib target(200, 150);
  Rotate3DBitmapToDC(target.dc(), RECT{0, 0, 200, 150}, source.get(), 50, 50, 0, 0, 0);
  // The margins are (200 - 100) / 2 = 50 and (150 - 100) / 2 = 25.
  EXPECT_EQ(target.At(50, 25), PixelOf(source.get(), 0, 0));
  EXPECT_EQ(target.At(149, 124), PixelOf(source.get(), 99, 99));
  EXPECT_EQ(target.At(120, 40), PixelOf(source.get(), 70, 15));
  EXPECT_EQ(target.At(49, 25), 0u);
  EXPECT_EQ(target.At(150, 124), 0u);
  EXPECT_EQ(target.At(50, 24), 0u);
  EXPECT_EQ(target.CountNonZero(), 100 * 100);

  CTargetDib small(80, 80);
  // The rectangle is smaller than the target, so column 60 and row 60 also show that drawing stops
  // at the rectangle and not at the bitmap edge.
  Rotate3DBitmapToDC(small.dc(), RECT{0, 0, 60, 60}, source.get(), 50, 50, 0, 0, 0);
  EXPECT_NE(small.At(0, 0), 0u);
  EXPECT_NE(small.At(59, 59), 0u);
  EXPECT_EQ(small.At(60, 30), 0u);
  EXPECT_EQ(small.At(30, 60), 0u);
  EXPECT_EQ(small.CountNonZero(), 60 * 60);
}

TEST_F(TransformGdi, Rotate3DTurnedAboutYNarrowsThePicture) {
  BitmapHolder source = MakeOpaque(100, 100);
  CTargetDib target(100, 100);
  Rotate3DBitmapToDC(target.dc(), RECT{0, 0, 100, 100}, source.get(), 50, 50, 0, 60, 0);
  EXPECT_EQ(target.At(5, 50), 0u);
  EXPECT_EQ(target.At(94, 50), 0u);
  EXPECT_NE(target.At(50, 50), 0u);
  // The cosine of 60 degrees halves the width to roughly 50 columns; the bounds of 40 and 70 allow
  // for perspective.
  EXPECT_LT(target.CountNonZero(), 100 * 70);
  EXPECT_GT(target.CountNonZero(), 100 * 40);
}

TEST_F(TransformGdi, FlipAtZeroIsACopyAndEdgeOnIsASliver) {
  BitmapHolder source = MakeOpaque(100, 80);
  CTargetDib target(100, 80);
  FlipBitmapToDC(target.dc(), RECT{0, 0, 100, 80}, source.get(), 50, 40, 0, 0, 0);
  for (int32_t y = 0; y < 80; y += 7)
    for (int32_t x = 0; x < 100; x += 3)
      ASSERT_EQ(target.At(x, y), PixelOf(source.get(), x, y)) << x << "," << y;

  CTargetDib edge_on(100, 80);
  FlipBitmapToDC(edge_on.dc(), RECT{0, 0, 100, 80}, source.get(), 50, 40, 0, 90, 0);
  // Edge on, the picture may leave at most two columns' worth of pixels, all within columns 48 to
  // 51 around the centre 50.
  EXPECT_LE(edge_on.CountNonZero(), 2 * 80);
  for (int32_t y = 0; y < 80; ++y)
    for (int32_t x = 0; x < 100; ++x)
      if (x < 48 || x > 51) {
        ASSERT_EQ(edge_on.At(x, y), 0u) << x << "," << y;
      }

  CTargetDib half(100, 80);
  FlipBitmapToDC(half.dc(), RECT{0, 0, 100, 80}, source.get(), 50, 40, 60, 0, 0);
  // Tilted by 60 degrees about X, the 80 rows shrink to about 40 around row 40, far from row 2.
  EXPECT_EQ(half.At(50, 2), 0u);
  EXPECT_NE(half.At(50, 40), 0u);
}

TEST_F(TransformGdi, NullSourcesDrawNothing) {
  CTargetDib target(10, 10);
  RotateBitmapToDC(target.dc(), RECT{0, 0, 10, 10}, nullptr, RECT{0, 0, 10, 10}, 5, 5, 30);
  RotateBitmapToDCEx(target.dc(), RECT{0, 0, 10, 10}, 5, 5, nullptr, RECT{0, 0, 10, 10}, 5, 5, 30);
  Rotate3DBitmapToDC(target.dc(), RECT{0, 0, 10, 10}, nullptr, 5, 5, 30, 0, 0);
  FlipBitmapToDC(target.dc(), RECT{0, 0, 10, 10}, nullptr, 5, 5, 30, 0, 0);
  EXPECT_EQ(target.CountNonZero(), 0);
}

}  // namespace
