/*
 * Checks the arithmetic that decides how large a turned or flipped picture becomes and where it
 * lands, using plain numbers with no device context. The bounds functions give a box relative to
 * the turning centre, truncated to integers. The placement functions give a surface size, the
 * centre's position on that surface and the destination rectangle to blend into.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pixel/core/TurnPlacement.h"

namespace {

using namespace KivLib;

void ExpectRect(const XRECT& r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right, right);
  EXPECT_EQ(r.bottom, bottom);
}

TEST(RotatedBounds, BoxAboutTheCentreTruncatedTowardZero) {
  struct Case {
    XRECT rect;
    double cx, cy, angle;
    XRECT expected;
  };
  const Case cases[] = {
      {{0, 0, 100, 100}, 50, 50, 0, {-50, -50, 50, 50}},
      {{0, 0, 100, 100}, 50, 50, 45, {-70, -70, 70, 70}},
      {{0, 0, 100, 100}, 50, 50, -45, {-70, -70, 70, 70}},
      {{30, 40, 130, 140}, 50, 50, 45, {-70, -70, 70, 70}},  // only the size enters
      {{0, 0, 10, 4}, 0, 0, 0, {0, 0, 10, 4}},
      {{0, 0, 10, 4}, 2.5, 1.5, 0, {-2, -1, 7, 2}},
      {{0, 0, 100, 40}, 10, 5, 30, {-11, -49, 95, 35}},
  };
  for (const Case& c : cases) {
    XRECT out{};
    EXPECT_EQ(RotatedBounds(&c.rect, c.cx, c.cy, &out, c.angle), &out);
    ExpectRect(out, c.expected.left, c.expected.top, c.expected.right, c.expected.bottom);
  }
}

TEST(RotatedBounds, PositiveAnglesTurnCounterClockwiseOnScreen) {
  // The right edge's midpoint (10, 0) about the origin goes up (negative y) under +90.
  const XRECT rect = {0, 0, 10, 1};
  XRECT out;
  RotatedBounds(&rect, 0, 0.5, &out, 90);
  EXPECT_EQ(out.top, -10);
  EXPECT_EQ(out.bottom, 0);
}

TEST(PerspectiveBounds, TurnsShrinkTheFarSideAndEdgeOnIsASliver) {
  XRECT out;
  PerspectiveBounds(100, 80, 50, 40, 0, 0, 0, &out);
  ExpectRect(out, -50, -40, 50, 40);
  PerspectiveBounds(100, 80, 50, 40, 0, 90, 0, &out);
  EXPECT_EQ(out.left, 0);
  EXPECT_EQ(out.right, 0);
  // The near edge (z = -50 at distance 200) grows by 200 / 150, the far one shrinks by 200 / 250.
  EXPECT_EQ(out.top, -53);
  EXPECT_EQ(out.bottom, 53);
  PerspectiveBounds(100, 80, 50, 40, 60, 0, 0, &out);
  EXPECT_EQ(out.top, -24);  // the top edge comes nearer: -40 cos 60 x 200 / (200 - 40 sin 60)
  EXPECT_EQ(out.bottom, 17);
  EXPECT_EQ(out.left, -60);
}

TEST(PlaceTurnedBitmap, CentresInLargerDestinationsAndSqueezesIntoSmaller) {
  XTURNPLACEMENT place;
  PlaceTurnedBitmap(100, 100, XRECT{0, 0, 200, 150}, 0, &place);
  EXPECT_EQ(place.surface_width, 100);
  EXPECT_EQ(place.surface_height, 100);
  EXPECT_EQ(place.dest_x, 50);
  EXPECT_EQ(place.dest_y, 50);
  ExpectRect(place.blend, 50, 25, 150, 125);

  PlaceTurnedBitmap(100, 100, XRECT{10, 20, 70, 80}, 0, &place);
  ExpectRect(place.blend, 10, 20, 70, 80);

  // The 45 degree box runs from -70 to 70, so the surface is 140 wide and the margin is (300 -
  // 140) / 2 = 80.
  PlaceTurnedBitmap(100, 100, XRECT{0, 0, 300, 300}, 45, &place);
  EXPECT_EQ(place.surface_width, 140);
  EXPECT_EQ(place.dest_x, 70);
  ExpectRect(place.blend, 80, 80, 220, 220);

  PlaceTurnedBitmap(7, 5, XRECT{0, 0, 7, 5}, 0, &place);  // integer halves about (3, 2)
  EXPECT_EQ(place.dest_x, 3);
  EXPECT_EQ(place.dest_y, 2);
}

TEST(PlaceFlippedBitmap, SurfaceNeverSmallerThanThePictureAndStretchedOverTheDestination) {
  XTURNPLACEMENT place;
  PlaceFlippedBitmap(100, 80, XRECT{5, 6, 205, 166}, 50, 40, 0, 0, 0, &place);
  EXPECT_EQ(place.surface_width, 100);
  EXPECT_EQ(place.surface_height, 80);
  EXPECT_EQ(place.dest_x, 50);
  EXPECT_EQ(place.dest_y, 40);
  ExpectRect(place.blend, 5, 6, 205, 166);

  // Edge-on the box has no width, so the surface keeps the picture's 100, while the near edge
  // raises the height to 53 + 53 = 106.
  PlaceFlippedBitmap(100, 80, XRECT{0, 0, 100, 80}, 50, 40, 0, 90, 0, &place);
  EXPECT_EQ(place.surface_width, 100);
  EXPECT_EQ(place.surface_height, 106);
  EXPECT_EQ(place.dest_x, 50);
  EXPECT_EQ(place.dest_y, 53);

  PlaceFlippedBitmap(100, 100, XRECT{0, 0, 100, 100}, 50, 50, 0, 0, 45, &place);
  EXPECT_EQ(place.surface_width, 140);
  EXPECT_EQ(place.dest_x, 70);
}

// Converting a double outside the int32_t range is undefined in C++, so the limits have to be
// applied first; NaN gets a fixed result of 0.
TEST(TruncateToInt32, ClampsBeforeConverting) {
  EXPECT_EQ(TruncateToInt32(-2.9), -2);
  EXPECT_EQ(TruncateToInt32(1e300), INT32_MAX);
  EXPECT_EQ(TruncateToInt32(-std::numeric_limits<double>::infinity()), INT32_MIN);
  EXPECT_EQ(TruncateToInt32(std::nan("")), 0);
}

}  // namespace
