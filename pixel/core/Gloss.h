// The glossy overlays of icons and text: a linear highlight of the top half (style 1), a darker
// shade over the whole picture (style 2) or a radial highlight from above (style 3), optionally cut
// to a rounded rectangle, and the glossy image with its rim and its blurred shadow or glow. Every
// overlay is laid on a copy enlarged four times and scaled back, so its edges are smooth.
#pragma once

#include <cstdint>

#include "pixel/core/Bitmap.h"

namespace KivLib {

inline constexpr int32_t IPIX_GLOSS_NONE = 0;
inline constexpr int32_t IPIX_GLOSS_TOP = 1;
inline constexpr int32_t IPIX_GLOSS_SHADE = 2;
inline constexpr int32_t IPIX_GLOSS_RADIAL = 3;

// A new A8R8G8B8 record of the bitmap's size with the style's overlay (any other style acts as 0);
// null when it cannot be made.
XBITMAP* GlossBitmap(const XBITMAP* bitmap, int32_t style);
// The same cut to a rounded rectangle of the given radius, the highlight rounded alike.
XBITMAP* RoundAndGlossBitmap(const XBITMAP* bitmap, int32_t radius, int32_t style);

// Colour modes of the shadow colour: added, subtracted, or inverted (any other mode).
inline constexpr int32_t IPIX_SHADOW_ADD = 0;
inline constexpr int32_t IPIX_SHADOW_SUBTRACT = 1;

// The rounded, glossed picture (corner radius r1; with a rim of width r2 > 0, drawn darkened under
// the inner picture), both radii cut to a third of the smaller side. With a blur it lies at
// (offset + blur) on its blurred alpha mask, grey (grey flag) or black with the mask as alpha,
// tinted by a nonzero shadow colour; the result is then 2 x blur larger each way. A negative blur
// counts as 0. Null when a record cannot be made.
XBITMAP* MakeGlossyImage(const XBITMAP* bitmap, int32_t corner_radius, int32_t rim_width, int32_t style,
                         int32_t offset_x, int32_t offset_y, int32_t blur_x, int32_t blur_y, int32_t grey,
                         uint32_t shadow_colour, int32_t colour_mode);

}  // namespace KivLib
