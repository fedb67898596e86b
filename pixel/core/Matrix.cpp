#include "pixel/core/Matrix.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace KivLib {

namespace {

constexpr int64_t LinearSystemWorkSize(int64_t n) { return (8 * n + 12) * n; }

constexpr double kFixedOne = 65536.0;
// Every element of a fixed-point matrix keeps its magnitude within 16 integer bits.
constexpr double kLargestElement = 32767.0;

int64_t Magnitude(int32_t v) { return v < 0 ? -static_cast<int64_t>(v) : v; }
bool Near(int32_t a, int32_t b) {
  const int64_t d = static_cast<int64_t>(a) - b;
  return d >= -2 && d <= 2;
}

// The shear and perspective terms, which every transform class but the general one keeps at 0.
bool AxisAligned(const XMATRIX* matrix) {
  const auto& m = matrix->m;
  return Near(m[0][1], 0) && Near(m[1][0], 0) && Near(m[2][0], 0) && Near(m[2][1], 0);
}

bool UnitScale(const XMATRIX* matrix) {
  const auto& m = matrix->m;
  return Near(m[0][0], 65536) && Near(m[1][1], 65536) && Near(m[2][2], 65536);
}

// A common factor of 1/8 per round keeps the mapping; non-finite elements are left for the
// conversion to refuse, since scaling them would never end.
void ReduceRange(double (&matrix)[3][3]) {
  for (;;) {
    bool too_large = false;
    for (const auto& row : matrix)
      for (double e : row) too_large = too_large || (std::isfinite(e) && std::fabs(e) > kLargestElement);
    if (!too_large) return;
    for (auto& row : matrix)
      for (double& e : row) e *= 0.125;
  }
}

int32_t StoreFixed(XMATRIX* out, const double (&matrix)[3][3]) {
  for (int32_t r = 0; r < 3; ++r) {
    for (int32_t c = 0; c < 3; ++c) {
      const double v = matrix[r][c] * kFixedOne;
      // Tested before converting: NaN or an out-of-range value has no integer to become.
      if (!(v > -2147483649.0 && v < 2147483648.0)) return -2;
      out->m[r][c] = static_cast<int32_t>(static_cast<int64_t>(v));
    }
  }
  return 0;
}

template <int32_t Count, typename Builder>
int32_t FixedFromPoints(XMATRIX* out, const XPOINT* from, const XPOINT* to, Builder build) {
  double f[Count][2], t[Count][2];
  for (int32_t i = 0; i < Count; ++i) {
    f[i][0] = from[i].x / kFixedOne;
    f[i][1] = from[i].y / kFixedOne;
    t[i][0] = to[i].x / kFixedOne;
    t[i][1] = to[i].y / kFixedOne;
  }
  double matrix[3][3];
  if (build(matrix, f, t) != 0) return -1;
  ReduceRange(matrix);
  return StoreFixed(out, matrix);
}

}  // namespace

// Out of line: inlined into the builders, GCC 12 at -O3 takes the unrolled pivot store for a
// write past their stack buffers.
[[gnu::noinline]] int32_t SolveLinearSystem(const double* a, const double* b, double* x, int32_t n,
                                            void* work) {
  if (n < 0 || LinearSystemWorkSize(n) > INT32_MAX) return -1;
  if (work == nullptr) return static_cast<int32_t>(LinearSystemWorkSize(n));
  if (n == 0) return 0;
  const size_t count = static_cast<size_t>(n);
  // The doubles lead so that they stay aligned for every n; the pivot columns follow them.
  auto* bytes = static_cast<unsigned char*>(work);
  auto* m = reinterpret_cast<double*>(bytes);
  auto* r = reinterpret_cast<double*>(bytes + sizeof(double) * count * count);
  auto* pivot_column = reinterpret_cast<int32_t*>(bytes + sizeof(double) * (count * count + count));
  std::memcpy(m, a, sizeof(double) * count * count);
  std::memcpy(r, b, sizeof(double) * count);
  auto at = [m, n](int32_t row, int32_t column) -> double& {
    return m[static_cast<size_t>(row) * static_cast<size_t>(n) + static_cast<size_t>(column)];
  };

  for (int32_t j = 0; j < n; ++j) {
    // Starting from 0 lets no NaN become a pivot; the first maximum in row-major order wins.
    double best = 0.0;
    int32_t pivot_row = j, pivot_col = j;
    for (int32_t row = j; row < n; ++row) {
      for (int32_t col = j; col < n; ++col) {
        const double magnitude = std::fabs(at(row, col));
        if (magnitude > best) {
          best = magnitude;
          pivot_row = row;
          pivot_col = col;
        }
      }
    }
    pivot_column[j] = pivot_col;
    // Through memory, so that the x87's wider registers cannot keep a tiny pivot apart from 1.0.
    volatile double probe = best + 1.0;
    if (probe == 1.0) return -1;
    if (pivot_col != j)
      for (int32_t row = 0; row < n; ++row) std::swap(at(row, j), at(row, pivot_col));
    if (pivot_row != j) {
      for (int32_t col = j; col < n; ++col) std::swap(at(j, col), at(pivot_row, col));
      std::swap(r[j], r[pivot_row]);
    }
    const double p = at(j, j);
    for (int32_t col = j + 1; col < n; ++col) at(j, col) /= p;
    r[j] /= p;
    for (int32_t col = j + 1; col < n; ++col)
      for (int32_t k = 0; k < n; ++k)
        if (k != j) at(k, col) -= at(j, col) * at(k, j);
    for (int32_t k = 0; k < n; ++k)
      if (k != j) r[k] -= at(k, j) * r[j];
  }
  for (int32_t k = n - 1; k >= 0; --k)
    if (pivot_column[k] != k) std::swap(r[k], r[pivot_column[k]]);
  std::memcpy(x, r, sizeof(double) * count);
  return 0;
}

int32_t PerspectiveMatrixFromPoints(double matrix[3][3], const double from[4][2], const double to[4][2]) {
  double a[8][8] = {};
  double b[8];
  for (int32_t i = 0; i < 4; ++i) {
    const double sx = from[i][0], sy = from[i][1], dx = to[i][0], dy = to[i][1];
    const double upper[8] = {sx, sy, 1.0, 0.0, 0.0, 0.0, -sx * dx, -sy * dx};
    const double lower[8] = {0.0, 0.0, 0.0, sx, sy, 1.0, -sx * dy, -sy * dy};
    std::memcpy(a[i], upper, sizeof(upper));
    std::memcpy(a[4 + i], lower, sizeof(lower));
    b[i] = dx;
    b[4 + i] = dy;
  }
  alignas(double) unsigned char work[LinearSystemWorkSize(8)];
  static_assert(sizeof(work) == 608);
  double s[8];
  if (SolveLinearSystem(&a[0][0], b, s, 8, work) != 0) return -1;
  const double result[3][3] = {{s[0], s[1], s[2]}, {s[3], s[4], s[5]}, {s[6], s[7], 1.0}};
  std::memcpy(matrix, result, sizeof(result));
  return 0;
}

int32_t AffineMatrixFromPoints(double matrix[3][3], const double from[3][2], const double to[3][2]) {
  double a[6][6] = {};
  double b[6];
  for (int32_t i = 0; i < 3; ++i) {
    const double sx = from[i][0], sy = from[i][1];
    const double upper[6] = {sx, sy, 1.0, 0.0, 0.0, 0.0};
    const double lower[6] = {0.0, 0.0, 0.0, sx, sy, 1.0};
    std::memcpy(a[2 * i], upper, sizeof(upper));
    std::memcpy(a[2 * i + 1], lower, sizeof(lower));
    b[2 * i] = to[i][0];
    b[2 * i + 1] = to[i][1];
  }
  alignas(double) unsigned char work[LinearSystemWorkSize(6)];
  static_assert(sizeof(work) == 360);
  double s[6];
  if (SolveLinearSystem(&a[0][0], b, s, 6, work) != 0) return -1;
  const double result[3][3] = {{s[0], s[1], s[2]}, {s[3], s[4], s[5]}, {0.0, 0.0, 1.0}};
  std::memcpy(matrix, result, sizeof(result));
  return 0;
}

int32_t TransformPoint(const XMATRIX* matrix, XVECTOR* vector) {
  const int64_t x = vector->x, y = vector->y, w = vector->w;
  int32_t result[3];
  for (int32_t i = 0; i < 3; ++i) {
    const auto& row = matrix->m[i];
    const int64_t sum = ((row[0] * x) >> 16) + ((row[2] * w) >> 16) + ((row[1] * y) >> 16);
    if (sum < INT32_MIN || sum > INT32_MAX) return -1;
    result[i] = static_cast<int32_t>(sum);
  }
  *vector = {result[0], result[1], result[2]};
  return vector->w == 0 ? -2 : 0;
}

int32_t PerspectiveTransformFromQuad(XMATRIX* matrix, const XPOINT from[4], const XPOINT to[4]) {
  return FixedFromPoints<4>(matrix, from, to, PerspectiveMatrixFromPoints);
}

int32_t AffineTransformFromTriangle(XMATRIX* matrix, const XPOINT from[3], const XPOINT to[3]) {
  return FixedFromPoints<3>(matrix, from, to, AffineMatrixFromPoints);
}

int32_t IsScaledIdentity(const XMATRIX* matrix) {
  const auto& m = matrix->m;
  return Near(m[0][0], m[1][1]) && Near(m[0][0], m[2][2]) && Magnitude(m[0][0]) > 2 && AxisAligned(matrix) &&
         Near(m[0][2], 0) && Near(m[1][2], 0);
}

int32_t IsWholePixelTranslate(const XMATRIX* matrix) {
  // A fraction just below a whole pixel wraps to a large low half and does not count.
  const auto fraction = [](int32_t v) { return static_cast<uint16_t>(static_cast<uint32_t>(v)); };
  return UnitScale(matrix) && AxisAligned(matrix) && fraction(matrix->m[0][2]) <= 2 &&
         fraction(matrix->m[1][2]) <= 2;
}

int32_t IsTranslate(const XMATRIX* matrix) { return UnitScale(matrix) && AxisAligned(matrix); }

int32_t IsScaleTranslate(const XMATRIX* matrix) {
  const auto& m = matrix->m;
  return Magnitude(m[0][0]) > 2 && Magnitude(m[1][1]) > 2 && Magnitude(m[2][2]) > 2 && AxisAligned(matrix);
}

}  // namespace KivLib
