// Reading and stamping the pixel format of a bitmap record, the blits that convert or composite
// between bitmaps of any two formats, and records over pixels that somebody else owns.
#pragma once

#include <cstdint>

#include "pixel/core/Bitmap.h"
#include "pixel/core/Blit.h"
#include "pixel/kernels/PixelFormat.h"

namespace KivLib {

// The palette record behind `extra`, or the engine's default one of the given side
// (IPIX_PALETTE_SOURCE or IPIX_PALETTE_DESTINATION) when there is none.
const XPALETTE* PaletteOf(const XBITMAP* bitmap, int32_t side);

// The stamped format when bit 22 is set, else the one that follows from bpp; -1 for none.
int32_t GetBitmapFormat(const XBITMAP* bitmap);

// Stops the program when the format's bits per pixel differ from the record's (or the id is not a
// format); keeps every flag bit outside the format field and sets bit 22.
void SetBitmapFormat(XBITMAP* bitmap, int32_t format);

// Stamps a 32-bit record as A8R8G8B8 and sets its pitch to width x 4; a record of another depth
// stops the program. Null gives null.
XBITMAP* SetFormatA8R8G8B8(XBITMAP* bitmap);

// Clips a same-size copy: the destination to `clip` (the whole destination when null), the source
// to its bounds. 0 with the six numbers rewritten to the visible part, else nonzero with them kept.
int32_t ClipBlitRects(const XBITMAP* dest, int32_t* dest_x, int32_t* dest_y, const XBITMAP* source,
                      int32_t* source_x, int32_t* source_y, int32_t* width, int32_t* height,
                      const XRECT* clip);

// Copies a rectangle between bitmaps of any formats, clipped to both.
void ConvertBlit(XBITMAP* dest, int32_t dest_x, int32_t dest_y, const XBITMAP* source, int32_t source_x,
                 int32_t source_y, int32_t width, int32_t height);

// Composites the source's rectangle from (0, 0) onto the destination by source-over, clipped to both.
void BlendBitmap(XBITMAP* dest, int32_t dest_x, int32_t dest_y, const XBITMAP* source, int32_t width,
                 int32_t height);

// A 32-bit A8R8G8B8 record over pixels the caller owns (flag word 0x10400000); null when an
// allocation fails.
XBITMAP* CreateBitmapOver(void* pixels, int32_t pitch, int32_t width, int32_t height);

// Frees a record made by CreateBitmapOver and leaves its pixels alone; a record that owns its
// pixels stops the program.
void ReleaseBitmapOver(XBITMAP* bitmap);

// A new bitmap of the same format holding the rectangle, which must lie inside the source; null
// for an empty size or when it cannot be made.
XBITMAP* CopySubBitmap(const XBITMAP* source, int32_t x, int32_t y, int32_t width, int32_t height);

}  // namespace KivLib
