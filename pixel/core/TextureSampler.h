// Texture samplers: one span of A8R8G8B8 colours read from a source bitmap along a straight line
// through its pixel space, as transformed drawing and bitmap paint sources need. The generic member
// reads any format through its single-pixel read; 27 members read one format each directly. All
// share one arithmetic, kept here, so that every sampler gives the same word for the same sample.
#pragma once

#include <cstdint>
#include <cstring>

#include "pixel/core/Bitmap.h"
#include "pixel/core/Blit.h"
#include "pixel/core/Matrix.h"
#include "pixel/kernels/PixelFormat.h"
#include "pixel/kernels/SampleKernels.h"

namespace KivLib {

// Fills `count` words from `out` on. The line starts at `start` (16.16 source position and w, w
// 65536 for an affine line) and moves by `step` per pixel; positions outside the source window
// `rect` follow the bitmap's wrap mode, with its `mask` word as the border colour. Only the generic
// sampler reads `coverage`: a zero byte leaves that word as it was.
using IPIX_SAMPLER = void (*)(const XBITMAP* source, uint32_t* out, int32_t count, const XVECTOR* start,
                              const XVECTOR* step, const uint8_t* coverage, const XRECT* rect);

void SampleGeneric(const XBITMAP* source, uint32_t* out, int32_t count, const XVECTOR* start,
                   const XVECTOR* step, const uint8_t* coverage, const XRECT* rect);

// The formats with a sampler of their own; the 16-bit ones read their byte tables, which must be
// built, and G8 gives opaque grey where its pixel read gives the level in all four bytes.
#define IPIX_SAMPLER_FORMATS(X) \
  X(A8R8G8B8)                   \
  X(A8B8G8R8)                   \
  X(R8G8B8A8)                   \
  X(B8G8R8A8)                   \
  X(X8R8G8B8)                   \
  X(X8B8G8R8)                   \
  X(R8G8B8X8)                   \
  X(B8G8R8X8)                   \
  X(R8G8B8)                     \
  X(B8G8R8)                     \
  X(R5G6B5)                     \
  X(B5G6R5)                     \
  X(X1R5G5B5)                   \
  X(X1B5G5R5)                   \
  X(R5G5B5X1)                   \
  X(B5G5R5X1)                   \
  X(A1R5G5B5)                   \
  X(A1B5G5R5)                   \
  X(R5G5B5A1)                   \
  X(B5G5R5A1)                   \
  X(A4R4G4B4)                   \
  X(A4B4G4R4)                   \
  X(R4G4B4A4)                   \
  X(B4G4R4A4)                   \
  X(C8)                         \
  X(G8)                         \
  X(A8)

#define KIV_SAMPLER_MEMBER(name) extern const IPIX_SAMPLER IPIX_SAMPLER_##name;
IPIX_SAMPLER_FORMATS(KIV_SAMPLER_MEMBER)
#undef KIV_SAMPLER_MEMBER

// The member of a format id, null for a format without one.
IPIX_SAMPLER FormatSampler(int32_t format);

inline int32_t GetWrapMode(const XBITMAP* bitmap) {
  return static_cast<int32_t>((bitmap->flags & IPIX_FLAG_WRAP_MASK) >> IPIX_FLAG_WRAP_SHIFT);
}
inline int32_t GetFilter(const XBITMAP* bitmap) {
  return static_cast<int32_t>((bitmap->flags & IPIX_FLAG_FILTER_MASK) >> IPIX_FLAG_FILTER_SHIFT);
}

namespace SamplerDetail {

// The pixel whose centre is nearest to a 16.16 position; a position on a boundary goes to the
// pixel before it.
inline int32_t NearestIndex(int64_t position) { return static_cast<int32_t>((position - 1) >> 16); }

// A column or row outside [lo, hi) brought into it by a wrap mode other than none. Mirroring does
// not repeat the low edge pixel but does repeat the high one, and starts over beyond one width.
inline int32_t WrapIndex(int32_t v, int32_t lo, int32_t hi, int32_t wrap) {
  const int64_t n = int64_t{hi} - lo, d = int64_t{v} - lo;
  switch (wrap) {
    case IPIX_WRAP_CLAMP:
      return v < lo ? lo : hi - 1;
    case IPIX_WRAP_REPEAT: {
      int64_t r = d % n;
      if (r < 0) r += n;
      return static_cast<int32_t>(lo + r);
    }
    default:
      return static_cast<int32_t>(d < 0 ? lo + (-d) % n : lo + n - 1 - d % n);
  }
}

// Pixel c of a row of a 32-bit format as it lies in memory.
inline uint32_t Load32(const uint8_t* row, int64_t c) {
  uint32_t value;
  std::memcpy(&value, row + c * 4, 4);
  return value;
}

// A run of positions p + i d (i < n) splits, in the order the run meets them, into positions
// before the range [lo, hi), positions inside it, and positions past it.
struct XRUNSPLIT {
  int64_t before;
  int64_t inside;
};
XRUNSPLIT SplitRun(int64_t p, int64_t d, int64_t lo, int64_t hi, int64_t n);

// The bilinear weighting of four taps, kept with the kernels that run it over whole spans.
using PixelKernels::MixTaps;

}  // namespace SamplerDetail

}  // namespace KivLib
