/*
 * Checks the trapezoid rasterizer, from cutting triangles and polygons through bounds and spans to
 * the coverage added to 8-bit masks. Coordinates are 16.16 fixed point: Fx, Px and Box turn pixel
 * values into shapes, and MakeMask stores the sampling mode in the mask's flags, where the
 * rasterizer finds it. Many tests compare with results worked out by hand. Others compare random
 * shapes with a slow reference, which walks the sample rows with CReferenceLine and feeds a
 * coverage sum and a span list. The random generators have fixed seeds, and most failure messages
 * name the round or case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "PixelTestSupport.h"
#include "pixel/core/BitmapFormat.h"
#include "pixel/core/Rasterizer.h"
#include "pixel/kernels/PixelFormat.h"

namespace {

using namespace KivLib;
using PixelTest::BitmapPtr;

// One pixel in 16.16 fixed point.
constexpr int32_t kOne = 65536;

// Rounds to the nearest unit, so 0.2 becomes 13107. Values must lie from -32768 to just under
// 32768 to fit in 32 bits.
int32_t Fx(double v) { return static_cast<int32_t>(std::lround(v * kOne)); }
XPOINT Px(double x, double y) { return {Fx(x), Fx(y)}; }

// A trapezoid with vertical sides, in pixels.
XTRAPEZOID Box(double left, double right, double top, double bottom) {
  return {Fx(top), Fx(bottom), {Px(left, top), Px(left, bottom)}, {Px(right, top), Px(right, bottom)}};
}

BitmapPtr MakeMask(int32_t width, int32_t height, int32_t mode, uint8_t fill = 0) {
  BitmapPtr mask(CreateBitmap(width, height, 8));
  for (int32_t y = 0; y < height; ++y) std::memset(mask->rows[y], fill, static_cast<size_t>(width));
  SetBitmapFormat(mask.get(), IPIX_FMT_A8);
  // The mode is OR-ed in, so it relies on those flag bits being clear after the format is set.
  mask->flags |= static_cast<uint32_t>(mode) << IPIX_FLAG_AA_SHIFT;
  return mask;
}

std::vector<uint8_t> Pixels(const XBITMAP* mask) {
  std::vector<uint8_t> out;
  for (int32_t y = 0; y < mask->height; ++y)
    out.insert(out.end(), mask->rows[y], mask->rows[y] + mask->width);
  return out;
}

bool SameSpans(const XSPAN* a, int32_t count, const std::vector<XSPAN>& expected) {
  // Comparing the counts first keeps the loop inside both arrays.
  if (count != static_cast<int32_t>(expected.size())) return false;
  for (int32_t i = 0; i < count; ++i)
    if (a[i].x != expected[i].x || a[i].y != expected[i].y || a[i].width != expected[i].width) return false;
  return true;
}

std::string Describe(const XSPAN* spans, int32_t count) {
  std::ostringstream text;
  for (int32_t i = 0; i < count; ++i)
    text << "{" << spans[i].x << "," << spans[i].y << "," << spans[i].width << "} ";
  return text.str();
}

// The mask starts at 7, which shows two things: the five pixels outside keep their value, and the
// covered one stops at 255 although 7 + 255 is 262.
TEST(RasterizeTrapezoid, UnitSquareFillsOnePixelInEveryMode) {
  for (int32_t mode : {IPIX_AA_FINE, IPIX_AA_COARSE, IPIX_AA_OFF}) {
    BitmapPtr mask = MakeMask(3, 2, mode, 7);
    const XTRAPEZOID square = Box(0, 1, 0, 1);
    RasterizeTrapezoid(mask.get(), &square, 0, 0, nullptr);
    EXPECT_EQ(Pixels(mask.get()), (std::vector<uint8_t>{255, 7, 7, 7, 7, 7})) << "mode " << mode;
  }
}

// Transformed drawing sets the coverage of a rectangle with whole-pixel corners to 255 over its
// columns without rasterizing it: as the two triangles that drawing cuts a quad into, in either
// winding and both anti-aliased modes, such a rectangle covers exactly its own pixels, wholly.
TEST(RasterizeTrapezoid, WholePixelRectanglesCoverExactlyTheirPixels) {
  for (int32_t mode : {IPIX_AA_FINE, IPIX_AA_COARSE}) {
    for (bool clockwise : {false, true}) {
      for (const XRECT& r : {XRECT{0, 0, 1, 1}, XRECT{1, 2, 4, 3}, XRECT{3, 1, 11, 6}, XRECT{0, 0, 12, 7}}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode << " clockwise " << clockwise << " rect " << r.left
                                        << "," << r.top << "," << r.right << "," << r.bottom);
        XPOINT quad[4] = {Px(r.left, r.top), Px(r.left, r.bottom), Px(r.right, r.bottom), Px(r.right, r.top)};
        // Swapping corners 1 and 3 reverses the winding but keeps the cut along the diagonal from
        // corner 0 to corner 2.
        if (clockwise) std::swap(quad[1], quad[3]);
        // Room for two triangles of at most two trapezoids each.
        XTRAPEZOID traps[4];
        int32_t count = TriangleToTrapezoids(traps, quad[0], quad[1], quad[2]);
        count += TriangleToTrapezoids(traps + count, quad[2], quad[3], quad[0]);
        BitmapPtr mask = MakeMask(12, 7, mode);
        RasterizeTrapezoids(mask.get(), traps, count, 0, 0, nullptr);
        for (int32_t y = 0; y < 7; ++y)
          for (int32_t x = 0; x < 12; ++x) {
            const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            ASSERT_EQ(mask->rows[y][x], inside ? 255 : 0) << "pixel " << x << "," << y;
          }
      }
    }
  }
}

TEST(RasterizeTrapezoid, PartialPixelsCountTheirSubSamples) {
  // An edge's sub-column is its fraction plus a rounding offset, divided by the sub-column width:
  // in the fine mode 0.5 gives (32768 + 1928) / 3855 = 9. With anti-aliasing off, the columns run
  // from the left edge's whole pixel up to but not including the right edge's, so 0.9 to 1.1 fills
  // pixel 0 and 0.2 to 0.9 fills nothing.
  const struct {
    int32_t mode;
    double left, right;
    uint8_t first, second;
  } kCases[] = {
      {IPIX_AA_FINE, 0, 0.5, 135, 0},      // 15 sub-rows x 9 sub-columns
      {IPIX_AA_COARSE, 0, 0.5, 153, 0},    // 3 x 3 x 17
      {IPIX_AA_FINE, 0, 0.25, 60, 0},      // 15 x 4
      {IPIX_AA_FINE, 0.5, 1.5, 120, 135},  // the left part loses the 9 columns the right part gains
      {IPIX_AA_COARSE, 0.25, 1, 204, 0},   // 3 x (5 - 1) x 17; a right edge on a pixel border adds nothing
      {IPIX_AA_OFF, 0.2, 0.9, 0, 0},      {IPIX_AA_OFF, 0.9, 1.1, 255, 0}, {IPIX_AA_OFF, 0.5, 2.0, 255, 255},
  };
  for (const auto& c : kCases) {
    BitmapPtr mask = MakeMask(3, 1, c.mode);
    const XTRAPEZOID column = Box(c.left, c.right, 0, 1);
    RasterizeTrapezoid(mask.get(), &column, 0, 0, nullptr);
    EXPECT_EQ(mask->rows[0][0], c.first) << c.mode << " " << c.left << "-" << c.right;
    EXPECT_EQ(mask->rows[0][1], c.second) << c.mode << " " << c.left << "-" << c.right;
    EXPECT_EQ(mask->rows[0][2], 0) << c.mode << " " << c.left << "-" << c.right;
  }
}

TEST(RasterizeTrapezoid, OverlapsSaturateInsteadOfWrapping) {
  for (int32_t mode : {IPIX_AA_FINE, IPIX_AA_COARSE}) {
    BitmapPtr mask = MakeMask(12, 2, mode);
    // A half pixel at each end and a long fully covered middle, drawn twice.
    const XTRAPEZOID shapes[2] = {Box(0.5, 11.5, 0, 2), Box(0.5, 11.5, 0.25, 1.75)};
    RasterizeTrapezoids(mask.get(), shapes, 2, 0, 0, nullptr);
    // The second round is needed for the left end. In the fine mode pixel 0 gains 15 x 8 = 120
    // from the first box and 11 x 8 = 88 from the second, so one round leaves 208 and two would
    // make 416. In the coarse mode it is 102 + 68 = 170, then 340.
    RasterizeTrapezoids(mask.get(), shapes, 2, 0, 0, nullptr);
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 12; ++x)
        EXPECT_EQ(mask->rows[y][x], 255) << "mode " << mode << " " << x << "," << y;
  }
}

TEST(RasterizeTrapezoid, BottomsAndClipsStayInsideTheMask) {
  BitmapPtr mask = MakeMask(4, 4, IPIX_AA_FINE);
  const XTRAPEZOID tall = Box(-3, 9, -2, 1000);
  RasterizeTrapezoid(mask.get(), &tall, 0, 0, nullptr);
  EXPECT_EQ(Pixels(mask.get()), std::vector<uint8_t>(16, 255));

  // A clip reaching past the mask is cut to it.
  mask = MakeMask(4, 4, IPIX_AA_COARSE);
  const XRECT beyond = {-5, -5, 50, 50};
  RasterizeTrapezoid(mask.get(), &tall, 0, 0, &beyond);
  EXPECT_EQ(Pixels(mask.get()), std::vector<uint8_t>(16, 255));

  mask = MakeMask(4, 4, IPIX_AA_FINE);
  const XRECT inner = {1, 1, 3, 3};
  RasterizeTrapezoid(mask.get(), &tall, 0, 0, &inner);
  const std::vector<uint8_t> inside = {0, 0, 0, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 0, 0, 0};
  EXPECT_EQ(Pixels(mask.get()), inside);

  // These boxes only touch the clip: one ends at its top row 1, the other starts at its bottom row
  // 3. Since bottoms are exclusive, neither may draw anything.
  const XTRAPEZOID above = Box(0, 4, -3, 1), below = Box(0, 4, 3, 9);
  mask = MakeMask(4, 4, IPIX_AA_FINE);
  RasterizeTrapezoid(mask.get(), &above, 0, 0, &inner);
  RasterizeTrapezoid(mask.get(), &below, 0, 0, &inner);
  // Left equals right, so this clip has no columns. The mask must still be all zero after the
  // three calls.
  const XRECT empty = {2, 2, 2, 4};
  RasterizeTrapezoid(mask.get(), &tall, 0, 0, &empty);
  EXPECT_EQ(Pixels(mask.get()), std::vector<uint8_t>(16, 0));

  // Offsets are whole pixels added to every coordinate.
  mask = MakeMask(4, 4, IPIX_AA_OFF);
  const XTRAPEZOID pixel = Box(0, 1, 0, 1);
  RasterizeTrapezoid(mask.get(), &pixel, 2, 3, nullptr);
  EXPECT_EQ(mask->rows[3][2], 255);
  const std::vector<uint8_t> moved = Pixels(mask.get());
  // Together with the check above, this proves that the moved pixel is the only one drawn.
  EXPECT_EQ(std::count(moved.begin(), moved.end(), 255), 1);
}

TEST(RasterizeTrapezoid, OnlyByteMasksInTheThreeModesAreDrawn) {
  const XTRAPEZOID square = Box(0, 2, 0, 2);
  // The mode field can hold 3, but no sampling grid belongs to it, so the mask must stay
  // untouched.
  BitmapPtr mode3 = MakeMask(2, 2, 3);
  RasterizeTrapezoid(mode3.get(), &square, 0, 0, nullptr);
  EXPECT_EQ(Pixels(mode3.get()), std::vector<uint8_t>(4, 0));
  BitmapPtr wide(CreateBitmap(2, 2, 16));
  // Two 16-bit pixels make 4 bytes a row, all of which are cleared here and must still be zero
  // after the call.
  for (int32_t y = 0; y < 2; ++y) std::memset(wide->rows[y], 0, 4);
  RasterizeTrapezoid(wide.get(), &square, 0, 0, nullptr);
  for (int32_t y = 0; y < 2; ++y) EXPECT_EQ(std::count(wide->rows[y], wide->rows[y] + 4, 0), 4);
}

TEST(Trapezoids, InvalidOnesAreSkippedByEveryFunction) {
  XTRAPEZOID flat_left = Box(0, 3, 0, 3);
  // A side line whose ends share one y has no slope to walk, whatever the trapezoid's own top and
  // bottom say.
  flat_left.left.p2.y = flat_left.left.p1.y;
  XTRAPEZOID flat_right = Box(0, 3, 0, 3);
  flat_right.right.p1.y = flat_right.right.p2.y;
  XTRAPEZOID empty = Box(0, 3, 1, 1);
  XTRAPEZOID upside_down = Box(0, 3, 2, 1);
  // Lines more than about 46000 px tall cannot be walked in 64 bits.
  XTRAPEZOID giant = {
      Fx(-32000), Fx(32000), {Px(-1, -32000), Px(-1, 32000)}, {Px(-32000, -32000), Px(32000, 32000)}};
  const struct {
    const char* what;
    XTRAPEZOID trap;
  } kCases[] = {{"horizontal left line", flat_left},
                {"horizontal right line", flat_right},
                {"no height", empty},
                {"bottom above top", upside_down},
                {"too tall to walk", giant}};
  for (const auto& c : kCases) {
    XRECT bounds;
    EXPECT_EQ(TrapezoidBounds(&c.trap, 1, &bounds), 0) << c.what;
    XSPAN spans[16];
    EXPECT_EQ(TrapezoidSpans(spans, &c.trap, IPIX_AA_FINE, 0, 0, nullptr), 0) << c.what;
    EXPECT_EQ(TrapezoidsToSpans(&c.trap, 1, IPIX_AA_FINE, spans, 0, 0, nullptr), 0) << c.what;
    // The fill of 9 makes a write of zeros show up as well as a write of coverage.
    BitmapPtr mask = MakeMask(4, 4, IPIX_AA_FINE, 9);
    RasterizeTrapezoids(mask.get(), &c.trap, 1, 0, 0, nullptr);
    EXPECT_EQ(Pixels(mask.get()), std::vector<uint8_t>(16, 9)) << c.what;
  }
  // With nothing valid to widen them, the bounds keep their inverted starting values, left above
  // right and top above bottom, so a caller must look at the returned count first.
  XRECT bounds;
  EXPECT_EQ(TrapezoidBounds(&flat_left, 0, &bounds), 0);
  EXPECT_EQ(bounds.left, 32767);
  EXPECT_EQ(bounds.top, 32767);
  EXPECT_EQ(bounds.right, -32768);
  EXPECT_EQ(bounds.bottom, -32768);
}

// The long edge is 32000 px tall, inside the 64-bit limit that the giant case above exceeds. The
// 16 x 16 mask sits deep inside the triangle, so a slip in the wide arithmetic would leave pixels
// below 255.
TEST(Trapezoids, LargeShapesWithinTheWalkableRangeAreExact) {
  XTRAPEZOID traps[2];
  ASSERT_EQ(TriangleToTrapezoids(traps, Px(-16000, -16000), Px(16000, 0), Px(-16000, 16000)), 2);
  BitmapPtr mask = MakeMask(16, 16, IPIX_AA_FINE);
  RasterizeTrapezoids(mask.get(), traps, 2, 0, 0, nullptr);
  EXPECT_EQ(Pixels(mask.get()), std::vector<uint8_t>(256, 255));
  XRECT bounds;
  ASSERT_EQ(TrapezoidBounds(traps, 2, &bounds), 2);
  EXPECT_EQ(bounds.left, -16000);
  EXPECT_EQ(bounds.top, -16000);
  EXPECT_EQ(bounds.right, 16000);
  EXPECT_EQ(bounds.bottom, 16000);
}

TEST(TriangleToTrapezoids, SplitsAtTheMiddleVertex) {
  XTRAPEZOID t[2];
  ASSERT_EQ(TriangleToTrapezoids(t, Px(0, 0), Px(4, 2), Px(0, 4)), 2);
  // Both trapezoids keep the entire long edge as their left line, not just their own piece of it.
  // Their top and bottom, which meet at the middle vertex's y of 2, select the part in use.
  const XLINE spine = {Px(0, 0), Px(0, 4)};
  for (const XTRAPEZOID& trap : t) {
    EXPECT_EQ(trap.left.p1.x, spine.p1.x);
    EXPECT_EQ(trap.left.p1.y, spine.p1.y);
    EXPECT_EQ(trap.left.p2.x, spine.p2.x);
    EXPECT_EQ(trap.left.p2.y, spine.p2.y);
  }
  EXPECT_EQ(t[0].top, 0);
  EXPECT_EQ(t[0].bottom, Fx(2));
  EXPECT_EQ(t[1].top, Fx(2));
  EXPECT_EQ(t[1].bottom, Fx(4));
  EXPECT_EQ(t[0].right.p2.x, Fx(4));
  EXPECT_EQ(t[1].right.p1.x, Fx(4));

  // The mirror image keeps the long edge on the right, and the input order does not matter.
  ASSERT_EQ(TriangleToTrapezoids(t, Px(4, 4), Px(0, 2), Px(4, 0)), 2);
  for (const XTRAPEZOID& trap : t) {
    EXPECT_EQ(trap.right.p1.x, Fx(4));
    EXPECT_EQ(trap.right.p2.x, Fx(4));
  }
}

TEST(TriangleToTrapezoids, FlatAndDegenerateTriangles) {
  XTRAPEZOID t[2];
  // With two vertices on one row there is nothing to split, so a single trapezoid comes out. The
  // vertices at 5 and 1 are given right to left and must be sorted by x.
  ASSERT_EQ(TriangleToTrapezoids(t, Px(5, 0), Px(1, 0), Px(3, 6)), 1);
  EXPECT_EQ(t[0].left.p1.x, Fx(1));
  EXPECT_EQ(t[0].right.p1.x, Fx(5));
  EXPECT_EQ(t[0].top, 0);
  EXPECT_EQ(t[0].bottom, Fx(6));
  ASSERT_EQ(TriangleToTrapezoids(t, Px(3, 6), Px(5, 9), Px(1, 9)), 1);
  EXPECT_EQ(t[0].left.p2.x, Fx(1));
  EXPECT_EQ(t[0].right.p2.x, Fx(5));
  EXPECT_EQ(t[0].bottom, Fx(9));

  // Points on one line enclose no area, whether slanted, horizontal or vertical. The last triple
  // spans the full 32-bit range, so its coordinate differences need 64 bits.
  const XPOINT kDegenerate[][3] = {
      {Px(0, 0), Px(1, 1), Px(3, 3)},
      {Px(0, 2), Px(5, 2), Px(9, 2)},
      {Px(4, 0), Px(4, 7), Px(4, 3)},
      {Px(-32768, -32768), Px(0, 0), {INT32_MAX, INT32_MAX}},
  };
  for (const auto& p : kDegenerate) EXPECT_EQ(TriangleToTrapezoids(t, p[0], p[1], p[2]), 0);
}

TEST(TurnSign, IsExactAcrossTheWholeRange) {
  const XPOINT low = {INT32_MIN, INT32_MIN}, high = {INT32_MAX, INT32_MAX};
  // (2^32 - 1)^2 against (2^32 - 1)(2^32 - 2): one unit of difference at the top of 64 bits.
  EXPECT_EQ(TurnSign(high, {INT32_MAX - 1, INT32_MAX}, low), 1);
  EXPECT_EQ(TurnSign(high, {INT32_MAX, INT32_MAX - 1}, low), -1);
  EXPECT_EQ(TurnSign(high, {0, 0}, low), 0);
  // With y growing downward, going right and then down is clockwise on the screen and gives 1. The
  // same points in reverse order give -1.
  EXPECT_EQ(TurnSign(Px(0, 0), Px(1, 0), Px(1, 1)), 1);
  EXPECT_EQ(TurnSign(Px(1, 1), Px(1, 0), Px(0, 0)), -1);
}

TEST(PolygonToTrapezoids, ConvexPolygonsComeOutForOneTurningDirection) {
  const std::vector<XPOINT> square = {Px(0, 0), Px(8, 0), Px(8, 8), Px(0, 8)};
  std::vector<XPOINT> reversed(square.rbegin(), square.rend());
  XTRAPEZOID traps[4];
  // Scratch space with one entry per polygon point; the trapezoid array holds 2 * (n - 2) entries.
  XPOINT work[4];
  for (const auto& polygon : {square, reversed}) {
    const int32_t first = PolygonToTrapezoids(traps, polygon.data(), 4, 0, work);
    const int32_t second = PolygonToTrapezoids(traps, polygon.data(), 4, 1, work);
    // Comparing the two tests with != is an exclusive or: exactly one direction must yield
    // trapezoids.
    EXPECT_TRUE((first == 0) != (second == 0)) << first << " " << second;
    BitmapPtr mask = MakeMask(10, 10, IPIX_AA_FINE);
    const int32_t count = std::max(first, second);
    // The second call may have overwritten the shared array, so the direction that worked is
    // converted again before drawing.
    PolygonToTrapezoids(traps, polygon.data(), 4, first > 0 ? 0 : 1, work);
    RasterizeTrapezoids(mask.get(), traps, count, 0, 0, nullptr);
    for (int32_t y = 0; y < 10; ++y)
      for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(mask->rows[y][x], x < 8 && y < 8 ? 255 : 0) << x << "," << y;
  }
  // Two points are too few for a polygon in either direction.
  EXPECT_EQ(PolygonToTrapezoids(traps, square.data(), 2, 0, work), 0);
  EXPECT_EQ(PolygonToTrapezoids(traps, square.data(), 2, 1, work), 0);
  // A straight run of points leaves nothing to cut.
  const XPOINT line[4] = {Px(0, 0), Px(1, 1), Px(2, 2), Px(3, 3)};
  EXPECT_EQ(PolygonToTrapezoids(traps, line, 4, 0, work), 0);
  EXPECT_EQ(PolygonToTrapezoids(traps, line, 4, 1, work), 0);
}

TEST(TrapezoidBounds, RoundsOutwardOverTheValidTrapezoids) {
  XTRAPEZOID traps[3];
  // The vertices span x from -2.5 to 7.25 and y from 0.25 to 6.75. Left and top round down to -3
  // and 0, right and bottom round up to 8 and 7.
  ASSERT_EQ(TriangleToTrapezoids(traps, Px(1.5, 0.25), Px(7.25, 3.5), Px(-2.5, 6.75)), 2);
  traps[2] = Box(0, 3, 5, 5);  // invalid: no height, so it widens nothing
  // If the invalid trapezoid were counted, the left bound would become -50.
  traps[2].left.p1.x = Fx(-50);
  XRECT bounds;
  EXPECT_EQ(TrapezoidBounds(traps, 3, &bounds), 2);
  EXPECT_EQ(bounds.left, -3);
  EXPECT_EQ(bounds.top, 0);
  EXPECT_EQ(bounds.right, 8);
  EXPECT_EQ(bounds.bottom, 7);
}

TEST(TrapezoidSpans, TakeTheModeModuloFour) {
  const XTRAPEZOID box = Box(0.5, 2.5, 0.5, 2.5);
  XSPAN spans[4];
  // The box covers x from 0.5 to 2.5, and a span takes in every pixel it touches, so columns 0 to
  // 2 make a width of 3.
  const std::vector<XSPAN> expected = {{0, 0, 3}, {0, 1, 3}, {0, 2, 3}};
  for (int32_t mode : {0, 1, 4, 5}) {
    const int32_t count = TrapezoidSpans(spans, &box, mode, 0, 0, nullptr);
    EXPECT_TRUE(SameSpans(spans, count, expected)) << mode << ": " << Describe(spans, count);
  }
  // One sample at the centre of each row: the rows whose centre the box covers.
  int32_t count = TrapezoidSpans(spans, &box, 2, 0, 0, nullptr);
  // Row 0's centre at 0.5 lies on the top, which counts as inside. Row 2's centre at 2.5 lies on
  // the bottom, which does not, so only two rows remain.
  EXPECT_TRUE(SameSpans(spans, count, {{0, 0, 3}, {0, 1, 3}})) << Describe(spans, count);
  EXPECT_EQ(TrapezoidSpans(spans, &box, 3, 0, 0, nullptr), 0);
  // The low two bits of -1 are both set, as they are in 3, so it also selects no grid.
  EXPECT_EQ(TrapezoidSpans(spans, &box, -1, 0, 0, nullptr), 0);
  // The default clip starts at 0.
  const XTRAPEZOID left_of_zero = Box(-4, -1, 0, 1);
  EXPECT_EQ(TrapezoidSpans(spans, &left_of_zero, 0, 0, 0, nullptr), 0);
  // An offset of 2 moves the box to x from -2 to 1, and cutting it at 0 leaves one column.
  count = TrapezoidSpans(spans, &left_of_zero, 0, 2, 0, nullptr);
  EXPECT_TRUE(SameSpans(spans, count, {{0, 0, 1}})) << Describe(spans, count);
}

TEST(TrapezoidsToSpans, GiveOneSpanPerTouchedRow) {
  XTRAPEZOID traps[4];
  ASSERT_EQ(TriangleToTrapezoids(traps, Px(0, 0), Px(4, 2), Px(0, 4)), 2);
  XSPAN spans[8];
  int32_t count = TrapezoidsToSpans(traps, 2, IPIX_AA_FINE, spans, 0, 0, nullptr);
  // The right side follows x = 2y down to row 2 and x = 8 - 2y after it. The lowest sample of row
  // 0 is at y of about 0.97, where x is about 1.93, so the span is 2 wide; row 3 mirrors it.
  EXPECT_TRUE(SameSpans(spans, count, {{0, 0, 2}, {0, 1, 4}, {0, 2, 4}, {0, 3, 2}}))
      << Describe(spans, count);
  // As the canvas calls it: offsets that move the bounds to the origin, and a clip of their size.
  const XRECT clip = {0, 0, 3, 3};
  count = TrapezoidsToSpans(traps, 2, IPIX_AA_FINE, spans, -1, -1, &clip);
  // The old row 0 moves to -1 and falls outside the clip. The old row 3, from 0 to 2, becomes -1
  // to 1 in row 2 and is cut to one column.
  EXPECT_TRUE(SameSpans(spans, count, {{0, 0, 3}, {0, 1, 3}, {0, 2, 1}})) << Describe(spans, count);

  // Two boxes side by side join into one span per row, and a row neither reaches has none.
  traps[0] = Box(0, 2, 0, 2);
  traps[1] = Box(5, 7, 1, 2);
  traps[2] = Box(1, 3, 3, 4);
  count = TrapezoidsToSpans(traps, 3, IPIX_AA_COARSE, spans, 10, 20, nullptr);
  // Before the offsets, row 1 runs from 0 to 7 and includes the untouched gap from 2 to 5, because
  // a span records only the outermost columns of its row. Row 2 is touched by no box and gets no
  // entry.
  EXPECT_TRUE(SameSpans(spans, count, {{10, 20, 2}, {10, 21, 7}, {11, 23, 2}})) << Describe(spans, count);
  // A clip that leaves nothing of the bounds.
  const XRECT away = {100, 100, 120, 120};
  EXPECT_EQ(TrapezoidsToSpans(traps, 3, IPIX_AA_FINE, spans, 0, 0, &away), 0);
}

// The rasterizer described directly: the exact line x at every sample row of the grid, with the
// edge's rounding (one unit left of an exact hit on a line leaning right), and the gains summed
// before saturating once.
struct XGRIDROW {
  // One sampling grid per mode, in 16.16 units within a pixel. The first sample row lies at
  // first_row and the next ones follow at small_step. An x fraction plus column_offset, divided by
  // column_step, counts the sub-columns to its left, and each of them adds sample_value on each
  // sample row.
  int32_t rows, small_step, first_row, columns, column_step, column_offset, sample_value;
};
// Indexed by mode. A whole pixel sums to exactly 255 in each grid: 15 x 17 x 1, 3 x 5 x 17 and 1 x
// 1 x 255. Each grid also has a sample row at exactly half a pixel, for instance 2185 + 7 * 4369 =
// 32768.
constexpr XGRIDROW kGrids[3] = {{15, 4369, 2185, 17, 3855, 1928, 1},
                                {3, 21845, 10923, 5, 13107, 6554, 17},
                                {1, 65536, 32768, 1, 65536, 32768, 255}};

// C++ division truncates toward zero, so one is subtracted when there is a remainder and the signs
// differ: -7 / 2 is -3 and becomes -4.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// A line's x at successive sample rows as the edge walk gives it. Leaning left, x is the floor of
// the exact value. Leaning right, x is one unit below the ceiling, so an exact hit lands one unit
// left, except while the walk has met only exact hits since it started on the line's top point
// (its error term then still holds its initial value). A run that is a multiple of the rise is
// exact everywhere.
class CReferenceLine {
 public:
  CReferenceLine(const XLINE& line, int64_t x_offset, int64_t y_offset) {
    // Orders the ends by y so that rise_ is positive. The ends must differ in y, because At
    // divides by rise_.
    const XPOINT& top = line.p1.y < line.p2.y ? line.p1 : line.p2;
    const XPOINT& bottom = line.p1.y < line.p2.y ? line.p2 : line.p1;
    run_ = static_cast<int64_t>(bottom.x) - top.x;
    rise_ = static_cast<int64_t>(bottom.y) - top.y;
    x_ = top.x + x_offset;
    y_ = top.y + y_offset;
  }

  // Remembers whether every hit so far was exact, so calls on one object must come in the order of
  // the walk, and a new walk needs a new object.
  int64_t At(int64_t y) {
    const int64_t product = (y - y_) * run_;
    if (run_ % rise_ == 0) return x_ + product / rise_;
    if (run_ < 0) return x_ + FloorDiv(product, rise_);
    exact_ = started_ ? exact_ && product % rise_ == 0 : y == y_;
    started_ = true;
    // Take a line from (0, 0) that moves 1 right for every 2 down. A walk that starts at y = 1
    // gets 0 there, and at y = 2, where the exact x is 1, it gets 1 - 1 = 0. A walk whose only
    // call is at y = 0 gets the exact 0.
    return exact_ ? x_ + product / rise_ : x_ - FloorDiv(-product, rise_) - 1;
  }

 private:
  int64_t run_, rise_, x_, y_;
  bool started_ = false;
  bool exact_ = false;
};

// Leaves out the height limit of the real check. The random lines it is used on are at most 52 px
// tall, far below that limit.
bool ReferenceValid(const XTRAPEZOID& t) {
  return t.bottom > t.top && t.left.p1.y != t.left.p2.y && t.right.p1.y != t.right.p2.y;
}

// Calls visit(y, left x, right x) at every sample row of the trapezoid within the clip's rows.
template <typename Visit>
void ReferenceSampleRows(const XTRAPEZOID& t, int32_t mode, int32_t x_offset, int32_t y_offset,
                         const XRECT& clip, Visit visit) {
  if (!ReferenceValid(t)) return;
  const XGRIDROW& g = kGrids[mode];
  const int64_t ox = int64_t{x_offset} * kOne, oy = int64_t{y_offset} * kOne;
  // Made afresh for each trapezoid, because the lines carry the state of their walk.
  CReferenceLine left(t.left, ox, oy), right(t.right, ox, oy);
  for (int64_t row = clip.top; row < clip.bottom; ++row)
    for (int32_t k = 0; k < g.rows; ++k) {
      // The first fine sample of row 1 is at 65536 + 2185 = 67721.
      const int64_t y = row * kOne + g.first_row + k * g.small_step;
      // Samples on the top count and samples on the bottom do not, so stacked trapezoids never
      // share one. At is called only for samples that pass this test, so a line's walk begins at
      // the first sample inside both the clip and the trapezoid.
      if (y >= t.top + oy && y < t.bottom + oy) visit(y, left.At(y), right.At(y));
    }
}

void ReferenceRasterize(std::vector<int32_t>& mask, int32_t width, const XTRAPEZOID& t, int32_t mode,
                        int32_t x_offset, int32_t y_offset, const XRECT& clip) {
  // The sums are wider than a byte and are not clamped here; the caller clamps them once when it
  // compares.
  const XGRIDROW& g = kGrids[mode];
  ReferenceSampleRows(t, mode, x_offset, y_offset, clip, [&](int64_t y, int64_t left_x, int64_t right_x) {
    int32_t* line = mask.data() + (y >> 16) * width;
    const int64_t lx = std::max(left_x, int64_t{clip.left} * kOne);
    // Stopping one unit before the clip's right border keeps the last pixel's index inside the
    // row. In the anti-aliased modes that pixel still counts as whole: (65535 + 1928) / 3855 is 17
    // in the fine grid.
    const int64_t rx = std::min(right_x, int64_t{clip.right} * kOne - 1);
    // Lines that have crossed, or that lie outside the clip, add nothing on this row.
    if (lx >= rx) return;
    const int64_t lxi = lx >> 16, rxi = rx >> 16;
    if (mode == IPIX_AA_OFF) {
      for (int64_t x = lxi; x < rxi; ++x) line[x] += 255;
      return;
    }
    const int32_t lf = static_cast<int32_t>(((lx & 65535) + g.column_offset) / g.column_step);
    const int32_t rf = static_cast<int32_t>(((rx & 65535) + g.column_offset) / g.column_step);
    // Both edges fall in one pixel, so it gains only the sub-columns between them: from 0.25 to
    // 0.5 in the fine grid that is 9 - 4 = 5.
    if (lxi == rxi) {
      line[lxi] += (rf - lf) * g.sample_value;
      return;
    }
    // The left pixel gains what lies right of the edge, those between gain everything, and the
    // right pixel gains what lies left of its edge. From 0.5 to 1.5 in the fine grid the ends get
    // 17 - 9 = 8 and 9 on each sample row.
    line[lxi] += (g.columns - lf) * g.sample_value;
    for (int64_t x = lxi + 1; x < rxi; ++x) line[x] += g.columns * g.sample_value;
    line[rxi] += rf * g.sample_value;
  });
}

std::vector<XSPAN> ReferenceSpans(const XTRAPEZOID& t, int32_t mode, int32_t x_offset, int32_t y_offset,
                                  const XRECT& clip) {
  std::vector<XSPAN> spans;
  ReferenceSampleRows(t, mode, x_offset, y_offset, clip, [&](int64_t y, int64_t left_x, int64_t right_x) {
    if (left_x >= right_x) return;
    const int32_t row = static_cast<int32_t>(y >> 16);
    const int64_t x0 = std::max<int64_t>(left_x >> 16, clip.left);
    // Rounds the right edge up so that a partly touched pixel belongs to the span: 1.5 to 2.25
    // becomes 1 to 3.
    const int64_t x1 = std::min<int64_t>((right_x + 65535) >> 16, clip.right);
    if (x0 >= x1) return;
    // Sample rows arrive from top to bottom, so those of one pixel row are consecutive and only
    // the newest span can need widening.
    if (!spans.empty() && spans.back().y == row) {
      // The old end must be computed before x changes, because the width is measured from the old
      // x.
      const int64_t end = std::max<int64_t>(spans.back().x + spans.back().width, x1);
      spans.back().x = static_cast<int32_t>(std::min<int64_t>(spans.back().x, x0));
      spans.back().width = static_cast<int32_t>(end - spans.back().x);
    } else {
      spans.push_back({static_cast<int32_t>(x0), row, static_cast<int32_t>(x1 - x0)});
    }
  });
  return spans;
}

// Sides through arbitrary points (so lines are often extended beyond them), tops and bottoms
// inside and around the mask, offsets and clips.
XTRAPEZOID RandomTrapezoid(std::mt19937& rng) {
  // Reaches beyond the 40 x 32 mask of the random test on all sides, so clipping at the mask's
  // borders is exercised.
  std::uniform_int_distribution<int32_t> x(-12 * kOne, 52 * kOne), y(-10 * kOne, 42 * kOne);
  XTRAPEZOID t;
  t.top = y(rng);
  t.bottom = t.top + std::uniform_int_distribution<int32_t>(1, 30 * kOne)(rng);
  const auto line = [&](int32_t shift) {
    XLINE l;
    // Half of the lines end exactly at the trapezoid's top and bottom. The others pass through two
    // random points and may have to be extended, or cut, to reach them. The braces evaluate the
    // random calls from left to right, which keeps the sequence fixed for a given library.
    if (rng() % 2 == 0) {
      l = {{x(rng) + shift, t.top}, {x(rng) + shift, t.bottom}};
    } else {
      l = {{x(rng) + shift, y(rng)}, {x(rng) + shift, y(rng)}};
    }
    // About one line in five is made vertical.
    if (rng() % 5 == 0) l.p2.x = l.p1.x;
    return l;
  };
  // Shifting the sides 8 px apart puts the left one on the left more often, though they may still
  // cross.
  t.left = line(-8 * kOne);
  t.right = line(8 * kOne);
  // On a coarse grid, slopes are simple ratios and lines hit sample rows exactly.
  if (rng() % 2 == 0) {
    // Clearing the low 15 bits rounds down to a multiple of half a pixel, so 100000 becomes 98304,
    // which is 1.5 px. This can also flatten a line or the whole trapezoid, which then has to be
    // skipped by the rasterizer and the reference alike.
    for (int32_t* v : {&t.top, &t.bottom, &t.left.p1.x, &t.left.p1.y, &t.left.p2.x, &t.left.p2.y,
                       &t.right.p1.x, &t.right.p1.y, &t.right.p2.x, &t.right.p2.y})
      *v &= ~(kOne / 2 - 1);
  }
  return t;
}

XRECT RandomClip(std::mt19937& rng, int32_t width, int32_t height) {
  const int32_t l = static_cast<int32_t>(rng() % width), t = static_cast<int32_t>(rng() % height);
  // The remainder is taken over the space left, so the clip is at least one pixel in each
  // direction and never passes the mask: with width 40 and l = 39, the right side is 40.
  return {l, t, l + 1 + static_cast<int32_t>(rng() % (width - l)),
          t + 1 + static_cast<int32_t>(rng() % (height - t))};
}

TEST(RasterizeTrapezoid, MatchesTheDirectDescriptionOnRandomTrapezoids) {
  std::mt19937 rng(9);
  constexpr int32_t kWidth = 40, kHeight = 32;
  for (int32_t round = 0; round < 1500; ++round) {
    // Cycles through the three modes, 500 rounds each.
    const int32_t mode = round % 3;
    const XTRAPEZOID t = RandomTrapezoid(rng);
    const int32_t ox = static_cast<int32_t>(rng() % 9) - 4, oy = static_cast<int32_t>(rng() % 9) - 4;
    const bool clipped = rng() % 2 == 0;
    const XRECT clip = clipped ? RandomClip(rng, kWidth, kHeight) : XRECT{0, 0, kWidth, kHeight};
    BitmapPtr mask = MakeMask(kWidth, kHeight, mode);
    std::vector<int32_t> sums(kWidth * kHeight);
    // The mask and the sums start from the same noise, about a quarter of it random bytes. That
    // tests adding onto old coverage as well as leaving untouched pixels alone.
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x)
        sums[y * kWidth + x] = mask->rows[y][x] = static_cast<uint8_t>(rng() % 4 == 0 ? rng() : 0);
    RasterizeTrapezoid(mask.get(), &t, ox, oy, clipped ? &clip : nullptr);
    ReferenceRasterize(sums, kWidth, t, mode, ox, oy, clip);
    const std::vector<uint8_t> actual = Pixels(mask.get());
    for (size_t i = 0; i < sums.size(); ++i) {
      // Clamping the total once equals clamping after every gain, since the gains are never
      // negative.
      ASSERT_EQ(actual[i], std::min(255, sums[i]))
          << "round " << round << " mode " << mode << " pixel " << i % kWidth << "," << i / kWidth;
    }
    const std::vector<XSPAN> expected = ReferenceSpans(t, mode, ox, oy, clip);
    // One entry per mask row is enough, because a trapezoid gives at most one span per row.
    XSPAN spans[kHeight];
    // The clip is always passed here, since a span call has no mask that could limit it.
    const int32_t count = TrapezoidSpans(spans, &t, mode, ox, oy, &clip);
    ASSERT_TRUE(SameSpans(spans, count, expected)) << "round " << round << ": " << Describe(spans, count);
  }
}

// Setting up an edge at y0 and stepping it by n, which may be negative, must leave the same x and
// error term as setting it up at y0 + n. The exact x is also checked against the reference line.
TEST(Edges, StepEitherWayToTheSamePlace) {
  std::mt19937 rng(91);
  std::uniform_int_distribution<int64_t> coordinate(-300 * kOne, 300 * kOne),
      distance(-200 * kOne, 200 * kOne);
  for (int32_t round = 0; round < 2000; ++round) {
    const int64_t tx = coordinate(rng), ty = coordinate(rng), bx = coordinate(rng);
    // At least one unit below the top, so the edge is never horizontal.
    const int64_t by = ty + 1 + static_cast<int64_t>(rng() % (400 * kOne));
    // Varies between 8, 4 and 1; the expected position does not depend on it.
    const int32_t table_value = (round % 3 == 0) ? 8 : (round % 3 == 1 ? 4 : 1);
    const int64_t y0 = ty + distance(rng), n = distance(rng);
    XEDGE moved, direct;
    InitEdge(&moved, table_value, y0, tx, ty, bx, by);
    StepEdge(&moved, n);
    InitEdge(&direct, table_value, y0 + n, tx, ty, bx, by);
    ASSERT_EQ(moved.x, direct.x) << round;
    ASSERT_EQ(moved.e, direct.e) << round;
    const XLINE line = {{static_cast<int32_t>(tx), static_cast<int32_t>(ty)},
                        {static_cast<int32_t>(bx), static_cast<int32_t>(by)}};
    // A new reference line for each comparison, so its first call describes an edge set up
    // directly at that y.
    ASSERT_EQ(direct.x, CReferenceLine(line, 0, 0).At(y0 + n)) << round;
  }
}

// Sums the cross products of neighbouring points, with the last joined to the first, and takes the
// absolute value so that the winding does not matter. The final division turns squared fixed-point
// units into square pixels.
double ShoelaceArea(const std::vector<XPOINT>& p) {
  double twice = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const XPOINT& a = p[i];
    const XPOINT& b = p[(i + 1) % p.size()];
    twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return std::fabs(twice) / 2 / (65536.0 * 65536.0);
}

TEST(PolygonFill, ConvexCoverageSumsToTheArea) {
  for (int32_t mode : {IPIX_AA_FINE, IPIX_AA_COARSE, IPIX_AA_OFF}) {
    for (int32_t sides : {3, 5, 12}) {
      std::vector<XPOINT> polygon;
      for (int32_t i = 0; i < sides; ++i) {
        const double a = 0.3 + 2 * std::numbers::pi * i / sides;
        // With these radii the polygon stays within x 10.3 to 90.3 and y 13.7 to 85.7. It lies
        // wholly inside the 100 x 100 mask, so no area is lost to clipping.
        polygon.push_back(Px(50.3 + 40 * std::cos(a), 49.7 + 36 * std::sin(a)));
      }
      // A polygon of n sides cuts into n - 2 triangles of at most two trapezoids each.
      std::vector<XTRAPEZOID> traps(2 * (sides - 2));
      std::vector<XPOINT> work(sides);
      int32_t count = PolygonToTrapezoids(traps.data(), polygon.data(), sides, 0, work.data());
      // Only one turning direction yields trapezoids for a convex polygon, so the other is tried
      // when the first gives none.
      if (count == 0) count = PolygonToTrapezoids(traps.data(), polygon.data(), sides, 1, work.data());
      ASSERT_GT(count, 0);
      BitmapPtr mask = MakeMask(100, 100, mode);
      RasterizeTrapezoids(mask.get(), traps.data(), count, 0, 0, nullptr);
      double sum = 0;
      for (uint8_t v : Pixels(mask.get())) sum += v;
      const double area = ShoelaceArea(polygon);
      // A whole pixel counts 255, so dividing by it gives an area in pixels, which sampling can
      // match only within a tolerance, here 1%.
      EXPECT_NEAR(sum / 255, area, area * 0.01) << "mode " << mode << ", " << sides << " sides";
    }
  }
}

TEST(PolygonFill, RandomPolygonsStayInsideTheDocumentedRoom) {
  std::mt19937 rng(2024);
  std::uniform_int_distribution<int32_t> coordinate(-16 * kOne, 80 * kOne);
  constexpr int32_t kSize = 64;
  constexpr int32_t kRounds = 400;
  int32_t drawn = 0;
  for (int32_t round = 0; round < kRounds; ++round) {
    // From 3 to 12 points, placed at random, so the outline may cross itself.
    const int32_t n = 3 + static_cast<int32_t>(rng() % 10);
    std::vector<XPOINT> points(n);
    for (XPOINT& p : points) p = {coordinate(rng), coordinate(rng)};
    // Exactly the room the functions ask for, so that any overrun meets the allocator's guard.
    std::unique_ptr<XTRAPEZOID[]> traps(new XTRAPEZOID[2 * (n - 2)]);
    std::unique_ptr<XPOINT[]> work(new XPOINT[n]);
    const int32_t direction = static_cast<int32_t>(rng() % 2);
    const int32_t count = PolygonToTrapezoids(traps.get(), points.data(), n, direction, work.get());
    ASSERT_LE(count, 2 * (n - 2));
    XRECT bounds;
    // A polygon that gives nothing valid in the chosen direction is skipped and does not count as
    // drawn.
    if (TrapezoidBounds(traps.get(), count, &bounds) == 0) continue;
    // The part of the bounds inside the square. It also serves as the clip when the mask is drawn.
    const XRECT area = {std::max(bounds.left, 0), std::max(bounds.top, 0), std::min(bounds.right, kSize),
                        std::min(bounds.bottom, kSize)};
    if (area.left >= area.right || area.top >= area.bottom) continue;
    ++drawn;
    const int32_t rows = area.bottom - area.top;
    const int32_t mode = static_cast<int32_t>(rng() % 3);
    std::unique_ptr<XSPAN[]> spans(new XSPAN[2 * rows]);
    const XRECT local = {0, 0, area.right - area.left, rows};
    const int32_t span_count =
        TrapezoidsToSpans(traps.get(), count, mode, spans.get(), -area.left, -area.top, &local);
    ASSERT_LE(span_count, rows);
    BitmapPtr mask = MakeMask(kSize, kSize, mode);
    RasterizeTrapezoids(mask.get(), traps.get(), count, 0, 0, &area);
    // Every covered pixel lies in its row's span, and the spans come one per row, in order.
    std::vector<int32_t> from(kSize, INT32_MAX), to(kSize, INT32_MIN);
    for (int32_t i = 0; i < span_count; ++i) {
      const XSPAN& s = spans[i];
      ASSERT_TRUE(i == 0 || s.y > spans[i - 1].y);
      ASSERT_GT(s.width, 0);
      ASSERT_GE(s.x, 0);
      ASSERT_LE(s.x + s.width, local.right);
      from[s.y + area.top] = s.x + area.left;
      to[s.y + area.top] = s.x + s.width + area.left;
    }
    for (int32_t y = 0; y < kSize; ++y) {
      for (int32_t x = 0; x < kSize; ++x) {
        if (mask->rows[y][x] != 0) {
          ASSERT_TRUE(x >= from[y] && x < to[y]) << round << ": " << x << "," << y;
        }
      }
    }
  }
  // Most polygons reach into the 64 x 64 square; a conversion that lost them would check nothing.
  EXPECT_GE(drawn, kRounds * 3 / 4);
}

}  // namespace
