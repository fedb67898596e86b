// Span compositors of every destination format: a span of straight A8R8G8B8 colours laid over a
// run of pixels by source-over or by saturating addition, optionally weighted by a coverage row.
// One template per operator over the format traits, and the named members of each family.
#pragma once

#include "pixel/kernels/FormatTraits.h"

namespace KivLib {

namespace PixelKernels {

// Coverage c turns the source alpha A into (A x c^) >> 8.
inline uint32_t CoveredAlpha(uint32_t alpha, uint32_t coverage) { return (alpha * Weight(coverage)) >> 8; }

template <int32_t Id>
void BlendOverPixel(uint8_t* row, int32_t x, uint32_t s, uint32_t S, const XPALETTE* palette) {
  SaveColour<Id>(row, x, OverColour<Id>(LoadColour<Id>(row, x, palette), s, S), palette);
}

template <int32_t Id>
void BlendAddPixel(uint8_t* row, int32_t x, uint32_t s, uint32_t S, const XPALETTE* palette) {
  SaveColour<Id>(row, x, AddColour(LoadColour<Id>(row, x, palette), ScaleColour(s, Weight(S)), S), palette);
}

// Transparent pixels are skipped and opaque ones stored as they are, except that under a coverage
// row only coverage 0 skips: a covered pixel is combined even when its effective alpha is 0, which
// brings a destination alpha onto the source-over table's levels.
template <int32_t Id>
void BlendOver(uint8_t* row, int32_t x, int32_t count, const uint32_t* source, const uint8_t* coverage,
               const XPALETTE* palette) {
  if (coverage == nullptr) {
    for (int32_t i = 0; i < count; ++i) {
      const uint32_t s = source[i];
      const uint32_t alpha = s >> 24;
      if (alpha == 255)
        SaveColour<Id>(row, x + i, s, palette);
      else if (alpha != 0)
        BlendOverPixel<Id>(row, x + i, s, alpha, palette);
    }
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t c = coverage[i];
    if (c == 0) continue;
    const uint32_t s = source[i];
    const uint32_t alpha = s >> 24;
    if ((alpha & c) == 255)
      SaveColour<Id>(row, x + i, s, palette);
    else
      BlendOverPixel<Id>(row, x + i, s, CoveredAlpha(alpha, c), palette);
  }
}

template <int32_t Id>
void BlendAdd(uint8_t* row, int32_t x, int32_t count, const uint32_t* source, const uint8_t* coverage,
              const XPALETTE* palette) {
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t s = source[i];
    const uint32_t alpha = s >> 24;
    if (alpha == 0) continue;
    if (coverage == nullptr) {
      BlendAddPixel<Id>(row, x + i, s, alpha, palette);
    } else if (coverage[i] != 0) {
      BlendAddPixel<Id>(row, x + i, s, CoveredAlpha(alpha, coverage[i]), palette);
    }
  }
}

}  // namespace PixelKernels

#define KIV_BLEND_MEMBERS(name, id, ...)                                             \
  inline constexpr IPIX_BLEND IPIX_BLEND_OVER_##name = &PixelKernels::BlendOver<id>; \
  inline constexpr IPIX_BLEND IPIX_BLEND_ADD_##name = &PixelKernels::BlendAdd<id>;
IPIX_FORMAT_LIST(KIV_BLEND_MEMBERS)
#undef KIV_BLEND_MEMBERS

}  // namespace KivLib
