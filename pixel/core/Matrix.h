// Fixed-point 3x3 matrices that map destination pixel centres to source positions: building them
// from corresponding points, multiplying a point by them, and the tests that sort a matrix into the
// transform classes by which a sampler is chosen.
#pragma once

#include <cstdint>

namespace KivLib {

// 16.16 position.
struct XPOINT {
  int32_t x;
  int32_t y;
};

// Homogeneous 16.16 point, or the per-pixel step of a sampler line.
struct XVECTOR {
  int32_t x;
  int32_t y;
  int32_t w;
};

// Row-major 16.16: (x, y, w) maps to (m[0] . v, m[1] . v, m[2] . v). m[0][2] and m[1][2] are the
// translation, m[2][0] and m[2][1] the perspective terms. Scaling all nine elements by one factor
// leaves the mapping unchanged.
struct XMATRIX {
  int32_t m[3][3];
};

static_assert(sizeof(XPOINT) == 8 && sizeof(XVECTOR) == 12 && sizeof(XMATRIX) == 36);

inline constexpr int32_t IPIX_TRANSFORM_GENERAL = 0;
inline constexpr int32_t IPIX_TRANSFORM_TRANSLATE = 1;
inline constexpr int32_t IPIX_TRANSFORM_SCALE = 2;

// Solves the n x n system A x = b (row-major A) by Gauss-Jordan elimination with complete pivoting;
// A and b are left as they were. A null work area returns the bytes it needs, (8n + 12) n; a
// supplied one must be aligned for double and receives the working copies of A and b, then the n
// int32 pivot columns. 0 with x filled, or -1 for a singular system (or a negative n, or one whose
// work size does not fit an int32).
int32_t SolveLinearSystem(const double* a, const double* b, double* x, int32_t n, void* work);

// The double matrix taking each from-point to its to-point: perspective through four pairs
// (m[2][2] = 1), affine through three (third row 0, 0, 1). 0, or -1 when the points admit no such
// mapping.
int32_t PerspectiveMatrixFromPoints(double matrix[3][3], const double from[4][2], const double to[4][2]);
int32_t AffineMatrixFromPoints(double matrix[3][3], const double from[3][2], const double to[3][2]);

// 0; -1 when a component leaves the int32 range (the vector is unchanged); -2 when the new w is 0
// (the vector is already overwritten).
int32_t TransformPoint(const XMATRIX* matrix, XVECTOR* vector);

// The fixed-point builders, scaled down by powers of 1/8 until every element fits 16 integer bits.
// 0; -1 when the points admit no mapping; -2 when an element cannot be represented, in which case
// the elements before it are already written.
int32_t PerspectiveTransformFromQuad(XMATRIX* matrix, const XPOINT from[4], const XPOINT to[4]);
int32_t AffineTransformFromTriangle(XMATRIX* matrix, const XPOINT from[3], const XPOINT to[3]);

// 1 when the test holds, else 0; elements count as equal within 2 (2/65536).
int32_t IsScaledIdentity(const XMATRIX* matrix);
int32_t IsWholePixelTranslate(const XMATRIX* matrix);
int32_t IsTranslate(const XMATRIX* matrix);
int32_t IsScaleTranslate(const XMATRIX* matrix);

}  // namespace KivLib
