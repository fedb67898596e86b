// Anti-aliased rounded corners by supersampling: the shape is cut out of a copy enlarged four times
// with a hard-edged mask of solid discs and rectangles, and the copy is scaled back down, so that
// edge pixels end with partial alpha. The glossy overlays build on the same steps.
#pragma once

#include <cstdint>

#include "pixel/core/Bitmap.h"

namespace KivLib {

inline constexpr int32_t IPIX_SUPERSAMPLE = 4;
inline constexpr uint32_t IPIX_MASK_INSIDE = 0xFFFFFFFFu;

// A solid disc of 0xffffffff by the midpoint circle algorithm, clipped to the bitmap, drawn with
// the current source-over fill kernel of the bitmap's format. Radius 0 sets the centre pixel.
void FillCircleSolid(XBITMAP* bitmap, int32_t cx, int32_t cy, int32_t radius);

// A zeroed 32-bit A8R8G8B8 record for masks; null when it cannot be made.
XBITMAP* CreateMaskBitmap(int32_t width, int32_t height);
// Draws a rounded rectangle of radius r over (0, 0, width, height) into a mask.
void FillRoundRectMask(XBITMAP* mask, int32_t width, int32_t height, int32_t radius);
// Zeroes every pixel of the bitmap whose mask pixel has alpha 0; both 32-bit, the mask at least as
// large.
void CutToMask(XBITMAP* bitmap, const XBITMAP* mask);

// A new A8R8G8B8 record of the given size from the source: nearest sampling when enlarging
// (`enlarge` nonzero), box averaging when reducing. Null when it cannot be made or scaled.
XBITMAP* ResizeArgb(const XBITMAP* source, int32_t width, int32_t height, int32_t enlarge);

// A new 2r x 2r record of the bitmap's four r x r corners, each rounded with radius r; null for
// r < 1, a bitmap that is not 32-bit or is narrower or lower than r, or when a record cannot be made.
XBITMAP* MakeCornerPatch(const XBITMAP* bitmap, int32_t radius);

// Rounds the corners whose flag is above 0 (top-left, top-right, bottom-left, bottom-right) of a
// 32-bit A8R8G8B8 bitmap in place; the other pixels stay. Nothing for a radius the bitmap cannot hold.
void ApplyRoundCorners(XBITMAP* bitmap, int32_t radius, int32_t left_top, int32_t right_top,
                       int32_t left_bottom, int32_t right_bottom);

// Entry point: stamps a 32-bit bitmap A8R8G8B8, starts the engine and rounds the flagged corners in
// place. Nothing for a null bitmap, radius 0, or a bitmap narrower or lower than the radius.
void RoundBitmapCorners(XBITMAP* bitmap, uint32_t radius, uint8_t left_top, uint8_t right_top,
                        uint8_t left_bottom, uint8_t right_bottom);

}  // namespace KivLib
