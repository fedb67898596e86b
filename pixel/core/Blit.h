// Clipping, copying, filling and stretching rectangles between bitmaps of one pixel size. Nothing
// here converts between formats.
#pragma once

#include <cstdint>

#include "pixel/core/Bitmap.h"

namespace KivLib {

// Right and bottom are exclusive.
struct XRECT {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

inline constexpr int32_t IPIX_BLIT_CLIP = 1;
inline constexpr int32_t IPIX_BLIT_KEY = 2;
inline constexpr int32_t IPIX_BLIT_MIRROR_X = 4;
inline constexpr int32_t IPIX_BLIT_MIRROR_Y = 8;

// Clips a copy of the source rectangle to the point (x, y) against both clips; flags 4 and 8 mirror.
// 0 with x, y and the rectangle rewritten, or -1 (an empty clip) to -6 (nothing left) with nothing
// rewritten.
int32_t ClipBlitRect(const XRECT* dest_clip, const XRECT* source_clip, int32_t* x, int32_t* y,
                     XRECT* source_rect, int32_t flags);

// Copies a rectangle between bitmaps of equal pixel size (a mismatch draws nothing). Flags: 1 clip
// against both bitmaps, 2 skip source pixels equal to the source's mask, 4 and 8 mirror. Returns 0.
int32_t BlitBitmap(XBITMAP* dest, int32_t x, int32_t y, const XBITMAP* source, int32_t sx, int32_t sy,
                   int32_t width, int32_t height, int32_t flags);

// Source-over of premultiplied 32-bit pixels weighted by a constant alpha, both rectangles clipped
// to their bitmaps, with the rounding of GDI's per-pixel-alpha AlphaBlend, so that layers composed
// here match layers composed through GDI byte for byte: each source byte becomes
// round(byte x alpha / 255), then each destination byte round(byte x (255 - source alpha) / 255)
// plus the source byte. A colour byte above its alpha is no valid premultiplied pixel; its sum is
// let into the next byte as GDI lets it. Bitmaps of another depth are left alone. Returns 0.
int32_t BlendPremultipliedRect(XBITMAP* dest, int32_t x, int32_t y, const XBITMAP* source, int32_t sx,
                               int32_t sy, int32_t width, int32_t height, uint32_t alpha);

// Fills the rectangle, clipped to the bitmap, with a raw pixel value. Returns 0.
int32_t FillBitmapRect(XBITMAP* bitmap, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);

// Nearest-pixel stretch without clipping: 0, -10 for different bits per pixel, -20 for a rectangle
// outside its bitmap or an empty size. Equal sizes go to a clipped BlitBitmap.
int32_t StretchBlit(XBITMAP* dest, int32_t dx, int32_t dy, int32_t dw, int32_t dh, const XBITMAP* source,
                    int32_t sx, int32_t sy, int32_t sw, int32_t sh);

}  // namespace KivLib
