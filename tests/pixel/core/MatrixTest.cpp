/*
 * Tests the linear solver, the builders that turn point pairs into 3 by 3 matrices, the point
 * transform and the tests that classify a matrix. Matrices and points are 16.16 fixed point, with
 * the shift in the third column, while the solver works in doubles inside a work area supplied by
 * the caller. Callers ask the solver for the size of that area first, by passing a null one.
 * Several cases also look at what a failed call leaves behind, since callers may rely on their
 * output being untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "pixel/core/Matrix.h"

namespace {

using namespace KivLib;

// 1.0 in 16.16 fixed point. An int32 element therefore holds values from -32768 up to just below
// 32768.
constexpr int32_t kOne = 65536;

// Turns pixels into 16.16 units, rounded to the nearest: 0.5 becomes 32768. Coordinates must stay
// below 32768 pixels, or the cast to int32 no longer fits.
XPOINT Px(double x, double y) {
  return {static_cast<int32_t>(std::lround(x * kOne)), static_cast<int32_t>(std::lround(y * kOne))};
}

XMATRIX Identity() { return {{{kOne, 0, 0}, {0, kOne, 0}, {0, 0, kOne}}}; }

// Pivot columns follow the copies of A and b in the work area.
std::vector<int32_t> PivotColumns(const void* work, int32_t n) {
  std::vector<int32_t> columns(static_cast<size_t>(n));
  // The offset skips n * n + n doubles; for n = 3 that is 96 bytes. Copying the bytes avoids
  // reading the raw buffer through an int32 pointer.
  std::memcpy(columns.data(), static_cast<const unsigned char*>(work) + sizeof(double) * (n * n + n),
              sizeof(int32_t) * columns.size());
  return columns;
}

TEST(SolveLinearSystem, NullWorkAreaGivesTheSizeAndTouchesNothing) {
  double x[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The size is n * (8n + 12) bytes: n * n doubles for A, n doubles for b and n int32 pivot
  // columns. For n = 8 that is 8 * 76 = 608.
  EXPECT_EQ(SolveLinearSystem(nullptr, nullptr, x, 8, nullptr), 608);
  EXPECT_EQ(SolveLinearSystem(nullptr, nullptr, x, 6, nullptr), 360);
  EXPECT_EQ(SolveLinearSystem(nullptr, nullptr, x, 1, nullptr), 20);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(x[i], i + 1);
  EXPECT_EQ(SolveLinearSystem(nullptr, nullptr, x, -1, nullptr), -1);
  // 20000 unknowns would need 3,200,240,000 bytes, more than an int32 result can express, so the
  // size query fails.
  EXPECT_EQ(SolveLinearSystem(nullptr, nullptr, x, 20000, nullptr), -1);
}

TEST(SolveLinearSystem, SolvesWithCompletePivotingAndKeepsItsInputs) {
  // The largest element sits off the diagonal, so both a row and a column swap are undone.
  const double a[9] = {1, 2, 9, 4, 1, 1, 2, 8, 3};
  const double expected[3] = {1.5, -2, 0.25};
  double b[3];
  for (int32_t r = 0; r < 3; ++r)
    b[r] = a[3 * r] * expected[0] + a[3 * r + 1] * expected[1] + a[3 * r + 2] * expected[2];
  const double a_before[9] = {1, 2, 9, 4, 1, 1, 2, 8, 3};
  const double b_before[3] = {b[0], b[1], b[2]};
  // The buffer holds doubles, so it needs their alignment as well as the 108 bytes for three
  // unknowns.
  alignas(double) unsigned char work[3 * (8 * 3 + 12)];
  double x[3];
  ASSERT_EQ(SolveLinearSystem(a, b, x, 3, work), 0);
  for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(x[i], expected[i], 1e-12) << i;
  EXPECT_EQ(std::memcmp(a, a_before, sizeof(a)), 0);
  EXPECT_EQ(std::memcmp(b, b_before, sizeof(b)), 0);
  // The first pivot is the 9 in row 0, column 2. Clearing that column leaves 8 - 2 * 3 / 9 = 7.33
  // in the last row as the next largest, which forces the row swap.
  EXPECT_EQ(PivotColumns(work, 3)[0], 2);
}

TEST(SolveLinearSystem, FirstMaximumInRowOrderWinsATie) {
  const double identity[4] = {1, 0, 0, 1};
  const double b[2] = {3, 4};
  alignas(double) unsigned char work[2 * (8 * 2 + 12)];
  double x[2];
  ASSERT_EQ(SolveLinearSystem(identity, b, x, 2, work), 0);
  EXPECT_EQ(x[0], 3);
  EXPECT_EQ(x[1], 4);
  // Both ones have the same magnitude, so taking the later one would record column 1 first.
  EXPECT_EQ(PivotColumns(work, 2), (std::vector<int32_t>{0, 1}));
  // Row 0 holds only zeros, so the first maximum of equal magnitude is in row 1, column 0.
  const double ties[4] = {0, 0, -2, 2};
  // The matrix has rank one and the solve fails, but the first pivot was recorded before that and
  // can still be read from the work area.
  ASSERT_EQ(SolveLinearSystem(ties, b, x, 2, work), -1);
  EXPECT_EQ(PivotColumns(work, 2)[0], 0);
}

TEST(SolveLinearSystem, SingularSystemsFail) {
  const struct {
    const char* what;
    double a[4];
  } kCases[] = {
      {"all zero", {0, 0, 0, 0}},
      {"dependent rows", {1, 2, 2, 4}},
      {"pivot below the double resolution of 1.0", {1e-17, 0, 0, 1e-17}},
      {"not a number", {NAN, NAN, NAN, NAN}},
  };
  const double b[2] = {1, 1};
  alignas(double) unsigned char work[56];
  for (const auto& c : kCases) {
    double x[2] = {7, 7};
    // In the dependent case the pivot is 4 and the elimination leaves 1 - 2 * 2 / 4 = 0, so no
    // second pivot exists. The sevens show that a failed solve does not write x.
    EXPECT_EQ(SolveLinearSystem(c.a, b, x, 2, work), -1) << c.what;
    EXPECT_EQ(x[0], 7) << c.what;
  }
  // Still solvable: 1e-15 lies above the double resolution of about 2.2e-16, while the 1e-17 in
  // the table lies below it.
  const double small[4] = {1e-15, 0, 0, 1e-15};
  double x[2];
  EXPECT_EQ(SolveLinearSystem(small, b, x, 2, work), 0);
}

TEST(MatrixBuilders, CollinearPointsAdmitNoMapping) {
  XMATRIX m;
  const XPOINT line[3] = {Px(0, 0), Px(1, 1), Px(3, 3)};
  const XPOINT triangle[3] = {Px(0, 0), Px(10, 0), Px(0, 10)};
  EXPECT_EQ(AffineTransformFromTriangle(&m, line, triangle), -1);
  // Only the first three corners share a line, yet that is enough to rule out a perspective
  // mapping onto a true square.
  const XPOINT bent[4] = {Px(0, 0), Px(0, 5), Px(0, 10), Px(10, 3)};
  const XPOINT square[4] = {Px(0, 0), Px(0, 10), Px(10, 10), Px(10, 0)};
  EXPECT_EQ(PerspectiveTransformFromQuad(&m, bent, square), -1);
  double dm[3][3];
  const double from[3][2] = {{0, 0}, {2, 1}, {4, 2}};
  const double to[3][2] = {{0, 0}, {1, 0}, {0, 1}};
  EXPECT_EQ(AffineMatrixFromPoints(dm, from, to), -1);
}

TEST(MatrixBuilders, QuadOntoItselfIsTheIdentity) {
  const XPOINT quads[][4] = {
      {Px(0, 0), Px(0, 48), Px(64, 48), Px(64, 0)},
      {Px(10.5, 3.25), Px(2, 40), Px(70.75, 52), Px(60, 1)},
  };
  for (const auto& quad : quads) {
    XMATRIX m;
    ASSERT_EQ(PerspectiveTransformFromQuad(&m, quad, quad), 0);
    for (int32_t r = 0; r < 3; ++r)
      for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(m.m[r][c], r == c ? kOne : 0) << r << c;
    EXPECT_EQ(IsTranslate(&m), 1);
    EXPECT_EQ(IsWholePixelTranslate(&m), 1);
    EXPECT_EQ(IsScaledIdentity(&m), 1);
    // The triangle builder uses the first three corners of the same quad.
    ASSERT_EQ(AffineTransformFromTriangle(&m, quad, quad), 0);
    EXPECT_EQ(IsWholePixelTranslate(&m), 1);
  }
}

TEST(MatrixBuilders, AnyQuadOntoItselfIsAWholePixelTranslation) {
  // Truncation may leave 65535 on the diagonal; the tests' tolerance absorbs it.
  std::mt19937 rng(5);
  std::uniform_int_distribution<int32_t> coordinate(-300 * kOne, 300 * kOne);
  constexpr int32_t kRounds = 500;
  int32_t built = 0;
  for (int32_t round = 0; round < kRounds; ++round) {
    XPOINT quad[4];
    for (XPOINT& p : quad) p = {coordinate(rng), coordinate(rng)};
    XMATRIX m;
    // A random quad is rarely degenerate; the builder may refuse those few.
    if (PerspectiveTransformFromQuad(&m, quad, quad) != 0) continue;
    ++built;
    EXPECT_EQ(IsWholePixelTranslate(&m), 1) << round;
    EXPECT_EQ(IsScaledIdentity(&m), 1) << round;
  }
  // A builder that refused quads it can build would otherwise pass with nothing checked.
  EXPECT_GE(built, kRounds * 9 / 10);
}

TEST(MatrixBuilders, LargeElementsAreScaledByEighths) {
  // Half a pixel in the destination spans 20000 source pixels: m00 = m11 = 40000.0.
  const XPOINT from[3] = {Px(0, 0), Px(0.5, 0), Px(0, 0.5)};
  const XPOINT to[3] = {Px(0, 0), Px(20000, 0), Px(0, 20000)};
  XMATRIX m;
  ASSERT_EQ(AffineTransformFromTriangle(&m, from, to), 0);
  // 40000.0 does not fit in 16.16, so the whole matrix is divided by 8. The last element drops
  // from 65536 to 8192, and dividing by w later cancels the factor.
  EXPECT_EQ(m.m[2][2], 8192);
  EXPECT_EQ(m.m[0][0], 5000 * kOne);
  EXPECT_EQ(m.m[1][1], 5000 * kOne);
  // Two rounds for 409600.0.
  const XPOINT small_from[3] = {{0, 0}, {1, 0}, {0, 1}};
  const XPOINT big_to[3] = {Px(0, 0), Px(6.25, 0), Px(0, 6.25)};
  ASSERT_EQ(AffineTransformFromTriangle(&m, small_from, big_to), 0);
  EXPECT_EQ(m.m[2][2], 1024);
  EXPECT_EQ(m.m[0][0], 409600 * 1024);
}

TEST(MatrixBuilders, PerspectiveMatrixMapsTheQuadOntoTheRectangle) {
  const XPOINT quad[4] = {Px(20, 10), Px(5, 90), Px(120, 70), Px(100, 25)};
  const XPOINT rect[4] = {Px(0, 0), Px(0, 32), Px(64, 32), Px(64, 0)};
  XMATRIX m;
  ASSERT_EQ(PerspectiveTransformFromQuad(&m, quad, rect), 0);
  // Makes sure the quad really needs more than scale and shift, so the corner checks below cover
  // the general case.
  EXPECT_EQ(IsScaleTranslate(&m), 0);
  for (int32_t i = 0; i < 4; ++i) {
    XVECTOR v = {quad[i].x, quad[i].y, kOne};
    ASSERT_EQ(TransformPoint(&m, &v), 0);
    // The perspective terms are small, so their 16.16 rounding shows at the far corners.
    EXPECT_NEAR(static_cast<double>(v.x) / v.w, rect[i].x / 65536.0, 0.05) << i;
    EXPECT_NEAR(static_cast<double>(v.y) / v.w, rect[i].y / 65536.0, 0.05) << i;
  }
}

TEST(TransformPoint, MultipliesWithFlooredShiftsAndChecksTheRange) {
  XMATRIX identity = Identity();
  XVECTOR v = {-123456, 7890123, kOne};
  EXPECT_EQ(TransformPoint(&identity, &v), 0);
  EXPECT_EQ(v.x, -123456);
  EXPECT_EQ(v.y, 7890123);
  EXPECT_EQ(v.w, kOne);

  // Each product is shifted on its own, toward minus infinity: -1/65536 x 1/65536 gives -1.
  XMATRIX tiny = {{{1, 1, 0}, {0, 0, 0}, {0, 0, kOne}}};
  v = {-1, -1, kOne};
  EXPECT_EQ(TransformPoint(&tiny, &v), 0);
  // Shifting the sum instead of each product would give -2 >> 16 = -1.
  EXPECT_EQ(v.x, -2);

  XMATRIX flat = {{{2 * kOne, 0, 5 * kOne}, {0, kOne, 0}, {0, 0, 0}}};
  v = {3 * kOne, 4 * kOne, kOne};
  // A zero w gets its own code, -2, and unlike the range failure below it still stores the
  // results: x is 2 * 3 + 5 * 1 = 11.
  EXPECT_EQ(TransformPoint(&flat, &v), -2);
  EXPECT_EQ(v.x, 11 * kOne);
  EXPECT_EQ(v.y, 4 * kOne);
  EXPECT_EQ(v.w, 0);

  // The third row overflows after the first two were fine: nothing is written.
  XMATRIX wide = {{{kOne, 0, 0}, {0, kOne, 0}, {0, 0, 32767 * kOne}}};
  v = {5, 6, 2 * kOne};
  // w would be 32767 * 2 = 65534.0, beyond the 16.16 range.
  EXPECT_EQ(TransformPoint(&wide, &v), -1);
  EXPECT_EQ(v.x, 5);
  EXPECT_EQ(v.y, 6);
  EXPECT_EQ(v.w, 2 * kOne);
  // Each product is 2^62. Three of them added before the shift would overflow even int64; shifted
  // first, they sum to 3 * 2^46, which is merely out of range.
  XMATRIX negative = {{{INT32_MIN, INT32_MIN, INT32_MIN}, {0, 0, 0}, {0, 0, kOne}}};
  v = {INT32_MIN, INT32_MIN, INT32_MIN};
  EXPECT_EQ(TransformPoint(&negative, &v), -1);
}

// Runs one table of matrices through all four tests, so that each row also shows where they
// disagree. Differences of up to two units are tolerated. The row of INT32_MIN elements is there
// because its negation does not fit in int32.
TEST(TransformTests, SortMatricesByTheirTerms) {
  const struct {
    const char* what;
    XMATRIX m;
    // Only the scaled identity test accepts a common factor: 3.0 along the whole diagonal passes
    // it but is no translation. A shift counts as whole up to two units above a pixel and not
    // below it, so 3 * kOne + 2 passes and 3 * kOne - 1 does not. A scale of two units counts as
    // zero and is refused.
    int32_t scaled_identity, whole_pixel, translate, scale_translate;
  } kCases[] = {
      {"identity", Identity(), 1, 1, 1, 1},
      {"within the tolerance", {{{kOne + 2, -2, 2}, {2, kOne + 1, 1}, {-2, 2, kOne}}}, 1, 1, 1, 1},
      {"just outside it", {{{kOne + 3, 0, 0}, {0, kOne, 0}, {0, 0, kOne}}}, 0, 0, 0, 1},
      {"half a pixel", {{{kOne, 0, kOne / 2}, {0, kOne, 0}, {0, 0, kOne}}}, 0, 0, 1, 1},
      {"three pixels less one unit", {{{kOne, 0, 3 * kOne - 1}, {0, kOne, 0}, {0, 0, kOne}}}, 0, 0, 1, 1},
      {"three pixels and two units", {{{kOne, 0, 0}, {0, kOne, 3 * kOne + 2}, {0, 0, kOne}}}, 0, 1, 1, 1},
      {"negative whole pixels", {{{kOne, 0, -5 * kOne}, {0, kOne, -kOne}, {0, 0, kOne}}}, 0, 1, 1, 1},
      {"uniform scale", {{{3 * kOne, 0, 0}, {0, 3 * kOne, 0}, {0, 0, 3 * kOne}}}, 1, 0, 0, 1},
      {"scale and shift", {{{kOne / 2, 0, 9}, {0, -2 * kOne, 7 * kOne}, {0, 0, kOne}}}, 0, 0, 0, 1},
      {"scale of two units", {{{2, 0, 0}, {0, kOne, 0}, {0, 0, kOne}}}, 0, 0, 0, 0},
      {"shear", {{{kOne, 3, 0}, {0, kOne, 0}, {0, 0, kOne}}}, 0, 0, 0, 0},
      {"perspective", {{{kOne, 0, 0}, {0, kOne, 0}, {0, -3, kOne}}}, 0, 0, 0, 0},
      {"extreme elements", {{{INT32_MIN, 0, 0}, {0, INT32_MIN, 0}, {0, 0, INT32_MIN}}}, 1, 0, 0, 1},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(IsScaledIdentity(&c.m), c.scaled_identity) << c.what;
    EXPECT_EQ(IsWholePixelTranslate(&c.m), c.whole_pixel) << c.what;
    EXPECT_EQ(IsTranslate(&c.m), c.translate) << c.what;
    EXPECT_EQ(IsScaleTranslate(&c.m), c.scale_translate) << c.what;
  }
}

}  // namespace
