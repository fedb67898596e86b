// Drawing a rectangle of a source bitmap into any convex quadrilateral of a destination: through an
// affine or perspective matrix, with anti-aliased edges, composited source-over or additively or
// stored; and the rotation and 3-D turn that build such quads for rotated pictures and flips.
#pragma once

#include <cstdint>

#include "pixel/core/Bitmap.h"
#include "pixel/core/Blit.h"
#include "pixel/core/Matrix.h"
#include "pixel/core/TextureSampler.h"

namespace KivLib {

inline constexpr int32_t IPIX_DRAW_AFFINE = 1;
inline constexpr int32_t IPIX_DRAW_ADD = 4;
inline constexpr int32_t IPIX_DRAW_COPY = 8;

// The sampler for the source's format, the matrix's transform class and the source's wrap and
// filter; SampleGeneric for an empty entry, null when the source has no format.
IPIX_SAMPLER SelectSampler(const XBITMAP* source, const XMATRIX* matrix);

// Samples `count` pixels for the destination row y from pixel x on, along the line the matrix maps
// them to (null: the identity). A line whose w hardly changes is made affine first. 0, or -1 when
// the start cannot be mapped (nothing written). A null rectangle is the whole source.
int32_t SampleSpan(const XBITMAP* source, int32_t x, int32_t y, int32_t count, uint32_t* out,
                   const XMATRIX* matrix, IPIX_SAMPLER sampler, const uint8_t* coverage, const XRECT* rect);

// Bytes of the work area for a row `width` pixels wide: the sampled row, the one-row coverage mask
// record with its row table, and the mask row.
constexpr int32_t TransformWorkSize(int32_t width) {
  constexpr int32_t kRecord = static_cast<int32_t>(alignof(XBITMAP));
  const int32_t row = (4 * width + kRecord - 1) / kRecord * kRecord;
  return row + static_cast<int32_t>(sizeof(XBITMAP) + sizeof(uint8_t*)) + (width + 3) / 4 * 4;
}
#if UINTPTR_MAX == UINT32_MAX
static_assert(TransformWorkSize(3268) == 4 * 3268 + 44 + 3268 && TransformWorkSize(3269) > 16384);
#endif

// The quad's corners take the source rectangle's top-left, bottom-left, bottom-right and
// top-right (null rectangle: the whole source). `colour` multiplies every sample unless it is
// 0xFFFFFFFF. With a null work area the work size in bytes; else 0 or a negative code:
//   -1 an unscaled whole-pixel draw with nothing left after clipping,
//   -2 the quad is not convex, -3 it yields no trapezoid, -4 its pixel box misses the destination,
//   -5 the destination has no pixels, -6 the source rectangle is empty, -7 and -8 no perspective
//   or affine matrix, -10 the source or the destination has no pixel format.
// The work area must be aligned for an XBITMAP.
int32_t DrawTransformedBitmapEx(XBITMAP* dest, const XPOINT quad[4], const XBITMAP* source,
                                const XRECT* source_rect, uint32_t colour, int32_t flags, void* work);
// The same with a 16384-byte work area of its own; -1 when the quad's box is too wide for it.
int32_t DrawTransformedBitmap(XBITMAP* dest, const XPOINT quad[4], const XBITMAP* source,
                              const XRECT* source_rect, uint32_t colour, int32_t flags);

// -9: a corner is not finite, lies beyond 32767 px, or (FlipBitmap) at or behind the eye.
inline constexpr int32_t IPIX_DRAW_CORNER_RANGE = -9;

// The whole source, scaled by sx and sy and turned by `angle` degrees (counter-clockwise on
// screen) about its point (cx, cy), which lands on (dx, dy).
int32_t RotateScaleBitmap(XBITMAP* dest, const XBITMAP* source, double dx, double dy, double cx, double cy,
                          double sx, double sy, double angle);
// The source turned about its x, y and z axes (degrees) in perspective and shaded by how far it
// faces away; with ax = ay = 0 a plain RotateScaleBitmap by az.
int32_t FlipBitmap(XBITMAP* dest, const XBITMAP* source, double dx, double dy, double depth, double cx,
                   double cy, double sx, double sy, double ax, double ay, double az);

}  // namespace KivLib
