/*
 * Checks 32-bit drawing at two levels: the one-call DrawBitmap and FillBitmap functions, and a
 * canvas that is given a path, clip, source or line width and then filled. Tests draw onto a known
 * target, then read pixels back, sum alpha as a measure of area, or inspect the path and fixed
 * buffers that the canvas still holds after a call. Corner counts and fixed-point edges must match
 * exactly, while areas get a tolerance. SetArraySize, which sizes the canvas work array, is tested
 * first, and counting allocators make a chosen allocation fail to check that errors leave no block
 * behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "PixelTestSupport.h"
#include "pixel/core/BitmapFormat.h"
#include "pixel/core/Canvas.h"
#include "pixel/core/SpanSource.h"

namespace {

using namespace KivLib;
using PixelTest::BitmapPtr;
using PixelTest::MakeFilled;
using PixelTest::MakePatterned;
using PixelTest::PixelAt;
using PixelTest::PixelData;

// Whole-pixel corner, as passed to FillBitmapPolygon. Canvas paths are built from XPATHPOINT,
// which carries fractions.
struct IntPoint {
  int32_t x;
  int32_t y;
};

// Lets a unique_ptr end a canvas through DestroyCanvas. The target bitmap has its own owner,
// declared before the canvas in these tests, so it outlives the canvas that refers to it.
struct CanvasDeleter {
  void operator()(XCANVAS* canvas) const { DestroyCanvas(canvas); }
};
using CanvasPtr = std::unique_ptr<XCANVAS, CanvasDeleter>;

// Alpha starts at zero everywhere, so any alpha found later was put there by the drawing under
// test.
BitmapPtr MakeClear(int32_t width, int32_t height) {
  BitmapPtr bitmap = MakeFilled(width, height, 32, 0);
  SetFormatA8R8G8B8(bitmap.get());
  return bitmap;
}

// With an opaque colour on a clear target, a fully covered pixel adds 255 and a half covered one
// about 128, so the sum is close to the shape's area in pixels times 255.
uint64_t AlphaSum(const XBITMAP* bitmap) {
  uint64_t sum = 0;
  for (int32_t y = 0; y < bitmap->height; ++y)
    for (int32_t x = 0; x < bitmap->width; ++x) sum += PixelAt(bitmap, x, y) >> 24;
  return sum;
}

// Counts pixels with alpha 1 to 254. After an opaque fill of a clear target these are the
// antialiased edge pixels, since the inside has 255 and the outside 0.
int32_t CountPartial(const XBITMAP* bitmap) {
  int32_t count = 0;
  for (int32_t y = 0; y < bitmap->height; ++y)
    for (int32_t x = 0; x < bitmap->width; ++x) {
      const uint32_t alpha = PixelAt(bitmap, x, y) >> 24;
      count += alpha > 0 && alpha < 255;
    }
  return count;
}

TEST(SetArraySize, CapacitiesArePowersOfTwoAndFailuresKeepTheOldBlock) {
  // A null array is refused with -1 before anything is allocated.
  EXPECT_EQ(SetArraySize(nullptr, 4), -1);
  PixelTest::CountingAllocator allocator;
  XARRAY array = {nullptr, 0, 0};
  ASSERT_EQ(SetArraySize(&array, 1), 0);
  // The smallest block is 4 bytes, so a size of 1 does not get a capacity of 1. Above that the
  // size is rounded up: 5 gives 8 and 1000 gives 1024.
  EXPECT_EQ(array.capacity, 4u);
  ASSERT_EQ(SetArraySize(&array, 5), 0);
  EXPECT_EQ(array.capacity, 8u);
  std::memcpy(array.data, "abcde", 5);
  uint8_t* block = array.data;
  ASSERT_EQ(SetArraySize(&array, 7), 0);  // within the capacity: only the size moves
  EXPECT_EQ(array.data, block);
  EXPECT_EQ(array.size, 7u);
  ASSERT_EQ(SetArraySize(&array, 3), 0);  // a smaller power of two: a new, smaller block
  EXPECT_EQ(array.capacity, 4u);
  EXPECT_EQ(std::memcmp(array.data, "abc", 3), 0);
  ASSERT_EQ(SetArraySize(&array, 1000), 0);
  EXPECT_EQ(array.capacity, 1024u);
  EXPECT_EQ(std::memcmp(array.data, "abc", 3), 0);
  // Size 0 is how an array is released: the block goes back and data becomes null. Without this
  // call the count of outstanding blocks below would not be zero.
  ASSERT_EQ(SetArraySize(&array, 0), 0);
  EXPECT_EQ(array.data, nullptr);
  EXPECT_EQ(array.capacity, 0u);
  EXPECT_EQ(allocator.outstanding(), 0u);
}

TEST(SetArraySize, FailedAllocationLeavesTheArrayAsItWas) {
  XARRAY array = {nullptr, 0, 0};
  {
    // The argument is the number, from 1, of the allocation that fails. The inner scope ends this
    // allocator before the next one is set up.
    PixelTest::CountingAllocator allocator(1);
    EXPECT_EQ(SetArraySize(&array, 10), -1);
    EXPECT_EQ(array.data, nullptr);
    EXPECT_EQ(array.size, 0u);
  }
  // Here the first allocation succeeds and the second fails, so the growth from 4 to 40 bytes is
  // refused while a live block exists. The old block, size and capacity must all survive.
  PixelTest::CountingAllocator allocator(2);
  ASSERT_EQ(SetArraySize(&array, 4), 0);
  uint8_t* block = array.data;
  EXPECT_EQ(SetArraySize(&array, 40), -1);
  EXPECT_EQ(array.data, block);
  EXPECT_EQ(array.size, 4u);
  EXPECT_EQ(array.capacity, 4u);
  // No power of two at or above SIZE_MAX fits in a size_t, so the rounding itself has to refuse
  // this size.
  EXPECT_EQ(SetArraySize(&array, SIZE_MAX), -1);
  SetArraySize(&array, 0);
  EXPECT_EQ(allocator.outstanding(), 0u);
}

TEST(Canvas, StartsWithItsDefaultsAndKeepsALargeEnoughCoverageBitmap) {
  BitmapPtr target = MakeClear(40, 30);
  CanvasPtr canvas(CreateCanvas(target.get()));
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->colour, 0xFF000000u);
  EXPECT_EQ(canvas->op, 0);
  EXPECT_EQ(canvas->line_width, 1.0);
  // The default source is a member of the canvas itself, so this pointer is valid only as long as
  // the canvas stays where it is.
  EXPECT_EQ(canvas->source, &canvas->solid);
  EXPECT_EQ(canvas->solid.kind, IPIX_SOURCE_SOLID);
  EXPECT_EQ(canvas->solid.colour, 0xFF808080u);
  EXPECT_EQ(canvas->clip.right, 40);
  EXPECT_EQ(canvas->clip.bottom, 30);
  XBITMAP* coverage = canvas->coverage;
  EXPECT_EQ(GetBitmapFormat(coverage), IPIX_FMT_A8);
  EXPECT_EQ(GetAntialiasMode(coverage), IPIX_AA_FINE);

  SetCanvasQuality(canvas.get(), 1);
  EXPECT_EQ(GetAntialiasMode(coverage), IPIX_AA_COARSE);
  BitmapPtr smaller = MakeClear(20, 30);
  ASSERT_EQ(AttachCanvas(canvas.get(), smaller.get()), 0);
  // The 40 pixel wide coverage bitmap serves a 20 pixel wide target, so attaching keeps the same
  // object and only the clip shrinks.
  EXPECT_EQ(canvas->coverage, coverage);
  EXPECT_EQ(canvas->clip.right, 20);
  BitmapPtr narrow = MakeClear(9, 10);  // a quarter of the coverage width is too little
  ASSERT_EQ(AttachCanvas(canvas.get(), narrow.get()), 0);
  // A quarter of 40 is 10, and 9 is below it, so the coverage bitmap is replaced by one of the new
  // width. The coarse mode set earlier must carry over to the replacement.
  EXPECT_EQ(canvas->coverage->width, 9);
  EXPECT_EQ(GetAntialiasMode(canvas->coverage), IPIX_AA_COARSE);
  // Quality is clamped to 0 to 2: 7 acts as 2 (fine) and -3 as 0 (off).
  SetCanvasQuality(canvas.get(), 7);
  EXPECT_EQ(GetAntialiasMode(canvas->coverage), IPIX_AA_FINE);
  SetCanvasQuality(canvas.get(), -3);
  EXPECT_EQ(GetAntialiasMode(canvas->coverage), IPIX_AA_OFF);
}

TEST(Canvas, ClipIsCutToTheTargetAndAnEmptyClipDrawsNothing) {
  BitmapPtr target = MakeClear(40, 30);
  CanvasPtr canvas(CreateCanvas(target.get()));
  const XRECT wide = {-10, -10, 50, 50};
  SetCanvasClip(canvas.get(), &wide);
  EXPECT_EQ(canvas->clip.left, 0);
  EXPECT_EQ(canvas->clip.top, 0);
  EXPECT_EQ(canvas->clip.right, 40);
  EXPECT_EQ(canvas->clip.bottom, 30);
  const XRECT outside = {50, 50, 60, 60};
  SetCanvasClip(canvas.get(), &outside);
  // A clip with no overlap collapses to an empty rectangle at zero instead of keeping left 50
  // beyond the target's right edge.
  EXPECT_EQ(canvas->clip.left, 0);
  EXPECT_EQ(canvas->clip.right, 0);
  EXPECT_EQ(canvas->clip.bottom, 0);
  // The ellipse lies well inside the 40 x 30 target, so only the empty clip can cause the -2.
  EXPECT_EQ(FillCanvasEllipse(canvas.get(), 20, 15, 10, 10), -2);
  const XPATHPOINT triangle[3] = {{1, 1}, {30, 2}, {10, 25}};
  ASSERT_EQ(AddPathPoints(canvas.get(), triangle, 3), 0);
  EXPECT_EQ(FillCanvasPath(canvas.get()), -2);
  EXPECT_EQ(AlphaSum(target.get()), 0u);
  // A null clip restores the whole target. No points are added again: the path survived the
  // refused fill, and the next call draws it.
  SetCanvasClip(canvas.get(), nullptr);
  EXPECT_EQ(FillCanvasPath(canvas.get()), 0);
  EXPECT_GT(AlphaSum(target.get()), 0u);
}

TEST(Canvas, DegenerateShapesLeaveTheTargetByteIdentical) {
  // A patterned target shows stray writes of any colour, even ones that a cleared bitmap would
  // hide.
  BitmapPtr target = MakePatterned(50, 40, 32);
  const std::vector<uint8_t> before = PixelData(target.get());
  const IntPoint two[2] = {{1, 1}, {30, 20}};
  const IntPoint collinear[3] = {{1, 1}, {10, 10}, {30, 30}};
  const IntPoint triangle[3] = {{1, 1}, {30, 2}, {10, 25}};
  // The triangle spans columns 1 to 30 and rows 1 to 25, so this clip misses it entirely.
  const XRECT away = {35, 30, 50, 40};
  FillBitmapPolygon(target.get(), two, 2, 2, 0xFFFFFFFFu, nullptr);
  FillBitmapPolygon(target.get(), collinear, 3, 2, 0xFFFFFFFFu, nullptr);
  FillBitmapPolygon(target.get(), triangle, 3, 2, 0xFFFFFFFFu, &away);
  FillBitmapPolygon(target.get(), triangle, 0, 2, 0xFFFFFFFFu, nullptr);
  DrawBitmapLine(target.get(), 5, 5, 5, 5, 3, 0xFFFFFFFFu, nullptr);
  DrawBitmapLine(target.get(), 5, 5, 25, 5, 0, 0xFFFFFFFFu, nullptr);
  DrawBitmapCircle(target.get(), 20, 20, 0, 0xFFFFFFFFu, nullptr);
  DrawBitmapEllipse(target.get(), 20, 20, 5, -1, 0xFFFFFFFFu, nullptr);
  DrawBitmapLine(nullptr, 5, 5, 25, 5, 3, 0xFFFFFFFFu, nullptr);
  EXPECT_EQ(PixelData(target.get()), before);

  CanvasPtr canvas(CreateCanvas(target.get()));
  const XPATHPOINT line[3] = {{1, 1}, {10, 10}, {30, 30}};
  AddPathPoints(canvas.get(), line, 2);
  EXPECT_EQ(FillCanvasPath(canvas.get()), -10);
  // The first two points are still in the path after the -10, so this one makes three. They lie on
  // one line, which gets its own code, -40, in place of the one for too few points.
  AddPathPoints(canvas.get(), line + 2, 1);
  EXPECT_EQ(FillCanvasPath(canvas.get()), -40);
  EXPECT_EQ(DrawThickLine(canvas.get(), 3, 3, 3, 3), -1);
  // A line with distinct ends is still refused when it is too thin, with the same -1 as a line of
  // zero length.
  canvas->line_width = 0.01;
  EXPECT_EQ(DrawThickLine(canvas.get(), 3, 3, 9, 3), -1);
  EXPECT_EQ(PixelData(target.get()), before);
}

TEST(Canvas, ThickLinesGetRoundCapsOfTheirWidthsSegmentCount) {
  struct Case {
    double width;
    int32_t points;  // 4 for a plain quadrilateral, else 2 x segments + 4
  };
  // The widths sit on both sides of the steps. At 1.5 the first cap segment appears (2 x 1 + 4 =
  // 6), from 60 to 61 the segments go from 8 to 24, from 299 to 300 from 48 to 60, and from 499 to
  // 500 from 60 to 70.
  const Case cases[] = {{1, 4},    {1.49, 4},  {1.5, 6},   {2, 8},     {16, 20},   {60, 20},  {61, 52},
                        {100, 52}, {140, 100}, {299, 100}, {300, 124}, {499, 124}, {500, 144}};
  BitmapPtr target = MakeClear(40, 40);
  CanvasPtr canvas(CreateCanvas(target.get()));
  for (const Case& c : cases) {
    canvas->line_width = c.width;
    EXPECT_EQ(DrawThickLine(canvas.get(), 10, 10, 30, 20), 0);
    // DrawThickLine leaves its outline in the canvas path and starts it afresh on each call,
    // otherwise the counts would add up over the cases.
    EXPECT_EQ(canvas->path_count, c.points) << c.width;
  }
  // The end cap bulges forwards: along the line, beyond its end by up to half the width.
  canvas->line_width = 10;
  DrawThickLine(canvas.get(), 10, 10, 30, 10);
  double furthest = 0, backmost = 100;
  for (int32_t i = 0; i < canvas->path_count; ++i) {
    furthest = std::max(furthest, canvas->path[i].x);
    backmost = std::min(backmost, canvas->path[i].x);
  }
  // Half the width is 5, so the caps may reach x = 35 and x = 5. The margin of 0.5 is there
  // because a cap made of straight segments need not have a corner exactly at its tip.
  EXPECT_GT(furthest, 34.5);
  EXPECT_LE(furthest, 35.0 + 1e-9);
  EXPECT_LT(backmost, 5.5);
}

TEST(DrawBitmapLine, CoversItsBodyAndNothingFarFromIt) {
  BitmapPtr target = MakeClear(40, 30);
  DrawBitmapLine(target.get(), 5, 10, 30, 10, 4, 0xFF2040C0u, nullptr);
  // Width 4 puts the edges about 2 rows from the centre line, so rows 9 and 10 must have the full
  // colour while rows 5 and 14 are out of reach. The rows between are left unchecked.
  for (int32_t x = 6; x < 30; ++x) {
    EXPECT_EQ(PixelAt(target.get(), x, 9), 0xFF2040C0u) << x;
    EXPECT_EQ(PixelAt(target.get(), x, 10), 0xFF2040C0u) << x;
    EXPECT_EQ(PixelAt(target.get(), x, 5), 0u) << x;
    EXPECT_EQ(PixelAt(target.get(), x, 14), 0u) << x;
  }
  EXPECT_EQ(PixelAt(target.get(), 1, 10), 0u);
  EXPECT_EQ(PixelAt(target.get(), 34, 10), 0u);
  EXPECT_NE(PixelAt(target.get(), 31, 10), 0u);  // the round end cap
  EXPECT_EQ(GetBitmapFormat(target.get()), IPIX_FMT_A8R8G8B8);
}

TEST(FillCanvasEllipse, SegmentsPerQuadrantFollowTheRadius) {
  struct Case {
    double radius;
    int32_t segments;
  };
  const Case cases[] = {{0.5, 4}, {5, 5}, {20, 6}, {60, 7}, {100, 10}, {198, 10}, {199, 20}, {1000, 100}};
  BitmapPtr target = MakeClear(16, 16);
  for (const Case& c : cases) {
    // A new canvas for each case, so the buffer sizes read below owe nothing to a larger ellipse
    // drawn before.
    CanvasPtr canvas(CreateCanvas(target.get()));
    FillCanvasEllipse(canvas.get(), 8, 8, c.radius, c.radius / 2);
    // The buffer holds 80 bytes per quadrant segment plus 80 more: radius 0.5 has 4 segments and
    // so 5 x 80 = 400 bytes.
    EXPECT_EQ(canvas->fixed.size, static_cast<size_t>(c.segments + 1) * 80) << c.radius;
    // The last upper trapezoid ends on the centre row, the first starts at the top.
    auto* traps = reinterpret_cast<const XTRAPEZOID*>(canvas->fixed.data);
    EXPECT_EQ(traps[2 * (c.segments - 1)].bottom, 8 * 65536) << c.radius;
    // Edges are 16.16 fixed point. Radius 1000 has a vertical radius of 500 and a top at row -492,
    // so the trapezoids are not cut to the 16 x 16 target when they are built.
    EXPECT_EQ(traps[0].top, static_cast<int32_t>((8 - c.radius / 2) * 65536)) << c.radius;
  }
}

// Radii of 10 to 49 pixels are drawn as polygons of 24 corners on the curve.
double InscribedArea(double rx, double ry) { return rx * ry * 12 * std::sin(3.14159265358979 / 12) * 255; }

TEST(DrawBitmapCircle, DiscHoldsItsAreaOfCoverage) {
  BitmapPtr target = MakeClear(60, 60);
  DrawBitmapCircle(target.get(), 30, 30, 20, 0xFFFFFFFFu, nullptr);
  const double disc = 3.14159265358979 * 20 * 20 * 255;
  const double expected = InscribedArea(20, 20);
  // A polygon of 24 corners has 12 x sin(pi / 12), about 3.106, in place of pi, which is 1.1
  // percent less. Hence 1.5 percent is allowed against the true disc but only 0.2 percent against
  // the polygon.
  EXPECT_NEAR(static_cast<double>(AlphaSum(target.get())), disc, disc * 0.015);
  EXPECT_NEAR(static_cast<double>(AlphaSum(target.get())), expected, expected * 0.002);
  EXPECT_EQ(PixelAt(target.get(), 30, 30), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(target.get(), 5, 5), 0u);
  EXPECT_GT(CountPartial(target.get()), 40);

  BitmapPtr ellipse = MakeClear(60, 60);
  DrawBitmapEllipse(ellipse.get(), 30, 30, 25, 10, 0xFFFFFFFFu, nullptr);
  const double area = InscribedArea(25, 10);
  EXPECT_NEAR(static_cast<double>(AlphaSum(ellipse.get())), area, area * 0.003);
  EXPECT_EQ(PixelAt(ellipse.get(), 30, 18), 0u);
  EXPECT_EQ(PixelAt(ellipse.get(), 52, 30), 0xFFFFFFFFu);

  BitmapPtr clipped = MakeClear(60, 60);
  // The clip ends at the centre column, so exactly half the disc remains and column 31 must stay
  // clear.
  const XRECT left_half = {0, 0, 30, 60};
  DrawBitmapCircle(clipped.get(), 30, 30, 20, 0xFFFFFFFFu, &left_half);
  EXPECT_NEAR(static_cast<double>(AlphaSum(clipped.get())), expected / 2, expected * 0.002);
  EXPECT_EQ(PixelAt(clipped.get(), 31, 30), 0u);
}

TEST(FillBitmapPolygon, ConvexPolygonsFillAlikeInBothWindings) {
  const IntPoint pentagon[5] = {{20, 2}, {38, 15}, {31, 36}, {9, 36}, {2, 15}};
  IntPoint reversed[5];
  for (int32_t i = 0; i < 5; ++i) reversed[i] = pentagon[4 - i];
  BitmapPtr one = MakeClear(40, 40), other = MakeClear(40, 40);
  FillBitmapPolygon(one.get(), pentagon, 5, 2, 0xFF808080u, nullptr);
  FillBitmapPolygon(other.get(), reversed, 5, 2, 0xFF808080u, nullptr);
  // The winding may not change a single byte, edge pixels included.
  EXPECT_EQ(PixelData(one.get()), PixelData(other.get()));
  EXPECT_EQ(PixelAt(one.get(), 20, 20), 0xFF808080u);
  EXPECT_EQ(PixelAt(one.get(), 1, 1), 0u);
}

// A circle rounded to whole pixels is almost convex: its dents must not decide which ears are
// cut, or one winding fills only a sliver.
TEST(FillBitmapPolygon, RoundedCirclesFillFullyInBothWindings) {
  // 300 points on a circumference of about 251 pixels lie less than a pixel apart, so after
  // rounding some neighbours coincide. The outline therefore has repeated corners as well as
  // dents.
  constexpr int32_t kPoints = 300;
  std::vector<IntPoint> circle(kPoints), reversed(kPoints);
  for (int32_t i = 0; i < kPoints; ++i) {
    const double angle = 2.0 * 3.14159265358979 * i / kPoints;
    circle[i] = {static_cast<int32_t>(std::lround(50 + 40 * std::cos(angle))),
                 static_cast<int32_t>(std::lround(50 + 40 * std::sin(angle)))};
  }
  for (int32_t i = 0; i < kPoints; ++i) reversed[i] = circle[kPoints - 1 - i];
  const double disc = 3.14159265358979 * 40 * 40 * 255;
  for (const std::vector<IntPoint>* points : {&circle, &reversed}) {
    BitmapPtr target = MakeClear(100, 100);
    FillBitmapPolygon(target.get(), points->data(), kPoints, 2, 0xFFFFFFFFu, nullptr);
    EXPECT_NEAR(static_cast<double>(AlphaSum(target.get())), disc, disc * 0.02);
    EXPECT_EQ(PixelAt(target.get(), 50, 50), 0xFFFFFFFFu);
  }
}

TEST(FillBitmapPolygon, QualityChoosesTheSubScanlines) {
  // A shallow top edge: with 15 sub-scanlines every column it crosses is partly covered, with one
  // sub-scanline per row only the few pixels where it crosses a sample row are.
  const IntPoint wedge[3] = {{0, 2}, {60, 6}, {0, 20}};
  int32_t partial[3];
  for (int32_t q = 0; q < 3; ++q) {
    BitmapPtr target = MakeClear(64, 24);
    FillBitmapPolygon(target.get(), wedge, 3, q, 0xFFFFFFFFu, nullptr);
    partial[q] = CountPartial(target.get());
  }
  EXPECT_GT(partial[2], 55);
  EXPECT_LT(partial[0], 30);
  // The middle quality is only required to beat the lowest. It is not compared with the highest.
  EXPECT_GT(partial[1], partial[0]);
}

TEST(FillCanvasPath, ManyPointsGoThroughTheHeapAndFailuresDrawNothing) {
  std::vector<XPATHPOINT> round(300);
  std::vector<XPOINT> fixed(300);
  for (int32_t i = 0; i < 300; ++i) {
    const double a = 2 * 3.14159265358979 * i / 300;
    round[i] = {50 + 40 * std::cos(a), 50 + 40 * std::sin(a)};
    // The same circle in 16.16 form, for the direct call to FillPolygonFixed below, which bypasses
    // the canvas path.
    fixed[i] = {static_cast<int32_t>(round[i].x * 65536), static_cast<int32_t>(round[i].y * 65536)};
  }
  BitmapPtr target = MakeClear(100, 100);
  {
    PixelTest::CountingAllocator allocator;
    CanvasPtr canvas(CreateCanvas(target.get()));
    ASSERT_EQ(AddPathPoints(canvas.get(), round.data(), 300), 0);
    EXPECT_EQ(FillCanvasPath(canvas.get()), 0);
    // The canvas has to go before the count is read, because its own blocks were allocated under
    // this allocator.
    canvas.reset();
    EXPECT_EQ(allocator.outstanding(), 0u);
  }
  // With 300 corners the polygon loses less than 0.01 percent of the disc, so the true circle area
  // can serve here.
  const double expected = 3.14159265358979 * 40 * 40 * 255;
  EXPECT_NEAR(static_cast<double>(AlphaSum(target.get())), expected, expected * 0.002);

  BitmapPtr untouched = MakeClear(100, 100);
  CanvasPtr canvas(CreateCanvas(untouched.get()));
  // The work array is brought to 2400 bytes, 8 for each point, before the failing allocator
  // exists. That way the failure does not fall on growing this array.
  ASSERT_EQ(SetArraySize(&canvas->work, 300 * 8), 0);
  PixelTest::CountingAllocator allocator(1);
  EXPECT_EQ(FillPolygonFixed(untouched.get(), fixed.data(), 300, canvas->coverage, canvas->source, 0,
                             &canvas->clip, &canvas->work),
            -20);
  EXPECT_EQ(AlphaSum(untouched.get()), 0u);
}

TEST(FillCanvasPath, OtherSourcesAreFetchedSpanBySpanAndBlended) {
  BitmapPtr picture = PixelTest::MakeOpaqueArgb(40, 12);
  BitmapPtr target = MakeClear(40, 12);
  CanvasPtr canvas(CreateCanvas(target.get()));
  XSOURCE source = {};
  source.kind = IPIX_SOURCE_BITMAP;
  source.bitmap = picture.get();
  source.rect = {0, 0, 40, 12};
  canvas->source = &source;
  // The corners lie on pixel boundaries, so every pixel is either fully covered or untouched and
  // the results can be compared exactly.
  const XPATHPOINT whole[4] = {{0, 0}, {40, 0}, {40, 12}, {0, 12}};
  ASSERT_EQ(AddPathPoints(canvas.get(), whole, 4), 0);
  EXPECT_EQ(FillCanvasPath(canvas.get()), 0);  // never prepared: every span is refused
  EXPECT_EQ(AlphaSum(target.get()), 0u);

  // The kind, bitmap and rectangle are set before this call. The path from the refused fill is
  // still in place, so only the source and the clip differ in the second fill.
  PrepareSource(&source);
  const XRECT clip = {10, 2, 30, 9};
  SetCanvasClip(canvas.get(), &clip);
  EXPECT_EQ(FillCanvasPath(canvas.get()), 0);
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 40; ++x) {
      const bool inside = x >= 10 && x < 30 && y >= 2 && y < 9;
      // Opaque picture pixels at full coverage replace the clear target unchanged, and each is
      // read from its own position, not relative to the clip corner.
      ASSERT_EQ(PixelAt(target.get(), x, y), inside ? PixelAt(picture.get(), x, y) : 0u) << x << "," << y;
    }
}

TEST(Canvas, EveryFailedAllocationDrawsNothingAndLeavesNoBlock) {
  const IntPoint triangle[3] = {{1, 1}, {30, 2}, {10, 25}};
  // The loop has no upper bound because the number of allocations is not written down here. Each
  // pass fails the next one in turn.
  for (int32_t fail_at = 1;; ++fail_at) {
    // The target is made before the allocator, so its own blocks are not in the outstanding count.
    BitmapPtr target = MakeClear(40, 30);
    PixelTest::CountingAllocator allocator(fail_at);
    FillBitmapPolygon(target.get(), triangle, 3, 2, 0xFFFFFFFFu, nullptr);
    DrawBitmapLine(target.get(), 2, 2, 30, 20, 6, 0xFFFFFFFFu, nullptr);
    EXPECT_EQ(allocator.outstanding(), 0u) << fail_at;
    // Fewer calls than fail_at means that nothing failed in this pass. If both drawings together
    // need 5 allocations, passes 1 to 5 each fail one and pass 6 ends the loop.
    if (allocator.calls() < fail_at) break;
  }
}

TEST(CanvasDeathTest, EntryPointsStopOnBitmapsThatAreNot32Bit) {
  // EXPECT_DEATH runs the call in a child process, so the stop does not end the test program.
  BitmapPtr bitmap = MakeFilled(4, 4, 24, 0);
  EXPECT_DEATH(DrawBitmapLine(bitmap.get(), 0, 0, 3, 3, 1, 0xFFFFFFFFu, nullptr), "");
}

TEST(Canvas, FarAwayCoordinatesAreHeldToTheFixedPointRange) {
  BitmapPtr target = MakeClear(40, 30);
  // A 16.16 value in 32 bits covers only about -32768 to 32767, and even the difference between
  // these two ends overflows an int32_t. The line must still cross the target at row 15.
  DrawBitmapLine(target.get(), INT32_MIN, 15, INT32_MAX, 15, 4, 0xFFFFFFFFu, nullptr);
  EXPECT_EQ(PixelAt(target.get(), 20, 15), 0xFFFFFFFFu);
  const IntPoint huge[3] = {{-2000000000, -2000000000}, {2000000000, 0}, {0, 2000000000}};
  FillBitmapPolygon(target.get(), huge, 3, 2, 0xFFFFFFFFu, nullptr);
  DrawBitmapEllipse(target.get(), 20, 15, INT32_MAX, INT32_MAX, 0xFFFFFFFFu, nullptr);
  EXPECT_EQ(PixelAt(target.get(), 1, 1), 0xFFFFFFFFu);
}

}  // namespace
