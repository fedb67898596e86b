// Resized copies of bitmaps: nearest-pixel sampling in any byte-sized format, and filtered scaling
// (box averaging to shrink, linear interpolation to grow) computed on 32-bit pixels, each byte of a
// pixel on its own. Positions and weights are 16.16 fixed point and every division truncates.
#pragma once

#include <cstdint>

#include "pixel/core/Bitmap.h"
#include "pixel/core/Blit.h"

namespace KivLib {

// A new bitmap of the given size, depth and format as the source: nearest sampling for a nonzero
// flag, filtered scaling for 0. Its pixels start zeroed, so whatever scaling could not draw is
// transparent black. Null when the bitmap cannot be made.
XBITMAP* CreateScaledBitmap(const XBITMAP* source, int32_t width, int32_t height, int32_t flag);

// Filtered scaling between rectangles that lie inside their bitmaps. 0, a code of ResampleArgb32,
// or -20, -30, -40 when a working bitmap cannot be made (nothing drawn).
int32_t ResampleRect(XBITMAP* dest, const XRECT* dest_rect, const XBITMAP* source, const XRECT* source_rect);

// Filtered scaling of 4-byte pixels. 0; -1 without a work area; -2 to -5 when the vertical shrink,
// vertical growth, horizontal shrink or horizontal growth fails; -6 for an empty source with a
// non-empty destination. An empty destination draws nothing and gives 0.
int32_t ResampleArgb32(uint8_t* dest, const uint8_t* source, int32_t dest_width, int32_t source_width,
                       int32_t dest_height, int32_t source_height, int32_t dest_pitch, int32_t source_pitch);

// One axis each, n input pixels to m outputs. 0; -1 when a work area cannot be had (BoxShrinkY
// and LinearGrowX); -6 for n < 1 with m >= 1; an empty output draws nothing.
int32_t BoxShrinkX(uint8_t* dest, const uint8_t* source, int32_t rows, int32_t dest_pitch,
                   int32_t source_pitch, int32_t dest_width, int32_t source_width);
int32_t LinearGrowX(uint8_t* dest, const uint8_t* source, int32_t rows, int32_t dest_pitch,
                    int32_t source_pitch, int32_t dest_width, int32_t source_width);
int32_t BoxShrinkY(uint8_t* dest, const uint8_t* source, int32_t width, int32_t dest_pitch,
                   int32_t source_pitch, int32_t dest_height, int32_t source_height);
int32_t LinearGrowY(uint8_t* dest, const uint8_t* source, int32_t width, int32_t dest_pitch,
                    int32_t source_pitch, int32_t dest_height, int32_t source_height);

// Nearest-pixel scaling between rectangles (null: the whole bitmap), clipped to both bitmaps.
// 0, -100 (equal sizes, nothing visible), -200 (clipping failed), -300 (a bitmap of 32767 pixels or
// more across with differing formats), or the result of StretchBlit.
int32_t StretchNearest(XBITMAP* dest, const XRECT* dest_rect, const XBITMAP* source,
                       const XRECT* source_rect);

// Clips both rectangles of a scaled copy to their bounds, moving the other rectangle's edge by the
// scale. 0 with both rewritten; -1 for an empty rectangle, -2 to -5 when a cut leaves nothing.
int32_t ClipScaledRects(const XRECT* dest_bounds, const XRECT* source_bounds, XRECT* dest_rect,
                        XRECT* source_rect);

}  // namespace KivLib
