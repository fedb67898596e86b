// The source-over compositors that processor detection installs for twelve destination formats
// without alpha when the processor has MMX, and their portable twins. Their arithmetic is their
// own, not that of the portable compositors: each channel is (s x a + d x (255 - a) + its high
// byte) >> 8 with no rounding term, so white over white at any alpha of 1-254 gives 254. Under a
// coverage row the alpha is looked up in IPIX_COVERAGE_TABLE, which must be built first, as must
// the pixel tables the 16-bit formats read their destination through.
#pragma once

#include <array>
#include <cstdint>

#include "pixel/kernels/PixelTables.h"

namespace KivLib {

#define IPIX_MMX_BLEND_FORMATS(X) \
  X(X8R8G8B8)                     \
  X(X8B8G8R8)                     \
  X(R8G8B8X8)                     \
  X(B8G8R8X8)                     \
  X(R8G8B8)                       \
  X(B8G8R8)                       \
  X(R5G6B5)                       \
  X(B5G6R5)                       \
  X(X1R5G5B5)                     \
  X(X1B5G5R5)                     \
  X(R5G5B5X1)                     \
  X(B5G5R5X1)

#define KIV_MMX_BLEND_MEMBER(name) extern const IPIX_BLEND IPIX_BLEND_OVER_MMX_##name;
IPIX_MMX_BLEND_FORMATS(KIV_MMX_BLEND_MEMBER)
#undef KIV_MMX_BLEND_MEMBER

// By destination format in installation order: the processor-specific kernel and its twin.
struct XMMXBLENDROW {
  int32_t format;
  IPIX_BLEND kernel;
  IPIX_BLEND twin;
};
extern const std::array<XMMXBLENDROW, 12> IPIX_MMX_BLEND_ROWS;

}  // namespace KivLib
