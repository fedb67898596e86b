// Point plotters of the 48 byte-sized formats: a list of single pixels composited with one colour
// (IPIX_PLOT_SOLID) or with a colour per point (IPIX_PLOT_COLORS), by source-over or addition.
#pragma once

#include "pixel/kernels/BlendKernels.h"

namespace KivLib {

namespace PixelKernels {

// Palette formats without a palette of their own read and write through the engine's default
// destination palette, as every other operation does.
inline const XPALETTE* DestinationPalette(const XBITMAP* bitmap) {
  return bitmap->extra != nullptr ? static_cast<const XPALETTE*>(bitmap->extra)
                                  : &IPIX_DEFAULT_PALETTE[IPIX_PALETTE_DESTINATION];
}

// What does not depend on the destination is worked out once: the addends under addition, the
// finished pixel value of an opaque source-over.
template <int32_t Id>
void PlotSolid(XBITMAP* bitmap, const XPLOTPOINT* points, int32_t count, uint32_t colour, int32_t op) {
  const uint32_t alpha = colour >> 24;
  if (alpha == 0) return;
  const XPALETTE* palette = DestinationPalette(bitmap);
  if (op != IPIX_OP_OVER) {
    const uint32_t addend = ScaleColour(colour, Weight(alpha));
    for (int32_t i = 0; i < count; ++i) {
      uint8_t* row = bitmap->rows[points[i].y];
      SaveColour<Id>(row, points[i].x, AddColour(LoadColour<Id>(row, points[i].x, palette), addend, alpha),
                     palette);
    }
  } else if (alpha == 255) {
    const uint32_t value = Encode<Id>(colour, palette);
    for (int32_t i = 0; i < count; ++i)
      FormatTraits<Id>::Access::Save(bitmap->rows[points[i].y], points[i].x, value);
  } else {
    for (int32_t i = 0; i < count; ++i)
      BlendOverPixel<Id>(bitmap->rows[points[i].y], points[i].x, colour, alpha, palette);
  }
}

// A translucent point under source-over mixes by its own alpha in every format and leaves the
// pixel opaque; the source-over table plays no part.
template <int32_t Id>
void PlotColors(XBITMAP* bitmap, const XCOLORPOINT* points, int32_t count, int32_t op) {
  const XPALETTE* palette = DestinationPalette(bitmap);
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t colour = points[i].colour;
    const uint32_t alpha = colour >> 24;
    if (alpha == 0) continue;
    uint8_t* row = bitmap->rows[points[i].y];
    const int32_t x = points[i].x;
    if (op != IPIX_OP_OVER) {
      BlendAddPixel<Id>(row, x, colour, alpha, palette);
    } else if (alpha == 255) {
      SaveColour<Id>(row, x, colour, palette);
    } else {
      const uint32_t mixed = MixColour(LoadColour<Id>(row, x, palette), colour, Weight(alpha));
      SaveColour<Id>(row, x, 0xFF000000u | mixed, palette);
    }
  }
}

}  // namespace PixelKernels

#define KIV_PLOT_MEMBERS(name, id, ...)                                                   \
  inline constexpr IPIX_PLOT_SOLID IPIX_PLOT_SOLID_##name = &PixelKernels::PlotSolid<id>; \
  inline constexpr IPIX_PLOT_COLORS IPIX_PLOT_COLORS_##name = &PixelKernels::PlotColors<id>;
IPIX_FORMATS_BYTE_SIZED(KIV_PLOT_MEMBERS)
#undef KIV_PLOT_MEMBERS

}  // namespace KivLib
