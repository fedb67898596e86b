// The rounded and glossy device-context entry points: a rounded, glossed copy of a picture drawn at
// its natural size (centred in a larger destination, scaled down into a smaller one), and the
// glossy, rimmed and shadowed treatment of an area of a DC.
#pragma once

#include <cstdint>

#include "pixel/core/Bitmap.h"
#include "pixel/core/PixelWindows.h"

namespace KivLib {

// A w x h HBITMAP rounded with `radius` (0: not rounded), without gloss.
void RoundCornerHBitmapToDC(HDC dc, const RECT& dest, HBITMAP bitmap, int width, int height, int radius);
// A 32-bit picture (stamped A8R8G8B8 in place) rounded with `radius` and glossed in `style`.
void RoundCornerBitmapToDC(HDC dc, const RECT& dest, XBITMAP* source, int radius, int style);
// Copies the source rectangle of the DC into a surface of the destination's size, makes the
// glossy image of it (MakeGlossyImage with the ten values) and puts it back at the destination,
// replacing the pixels there.
void GlossyEffectToDC(HDC dc, const RECT& dest, const RECT& source, int corner_radius, int rim_width,
                      int style, int offset_x, int offset_y, int blur_x, int blur_y, int grey,
                      uint32_t shadow_colour, int colour_mode);

}  // namespace KivLib
