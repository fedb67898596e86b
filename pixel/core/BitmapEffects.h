// The effects that glossy text and icons are built from: the alpha channel of a bitmap copied into
// an 8-bit alpha bitmap, a callback run over every row as A8R8G8B8 words whatever the format, the
// three colour callbacks, Stack Blur of 32-bit pixels, and the blurred alpha mask of a shadow.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pixel/core/Bitmap.h"

namespace KivLib {

// Called once per row with the row as A8R8G8B8 words; what it leaves in them becomes the row. A
// negative result stops the walk.
using IPIX_ROW_CALLBACK = int32_t (*)(int32_t x, int32_t y, int32_t count, uint32_t* row, void* data,
                                      int32_t flag);

// Copies the alpha of the source's top-left width x height pixels into the 8-bit destination's
// top-left corner, clipped to both. 0; -1 nothing left (or a source without a format); -2 the
// destination is not 8-bit; -3 no memory for a row buffer.
int32_t ExtractAlpha(XBITMAP* dest, const XBITMAP* source, int32_t width, int32_t height);

// Runs the callback over rows 0 to height - 1 in order. 0; -1 for an empty bitmap or one without
// a format; -3 when a wide row's buffer cannot be had (no row is touched); or the callback's
// negative result, after which the row it stopped on is not stored back.
int32_t ProcessRows(XBITMAP* bitmap, IPIX_ROW_CALLBACK callback, void* data, int32_t flag);

// Row callbacks: `data` addresses one A8R8G8B8 colour; a nonzero flag leaves words of 0 alone.
// Each byte (alpha too) saturates: p + c, p - c, and for the inverse c - p while c's alpha exceeds
// p's, else the whole word becomes 0. Each returns 0.
int32_t RowAddColor(int32_t x, int32_t y, int32_t count, uint32_t* row, void* data, int32_t flag);
int32_t RowSubtractColor(int32_t x, int32_t y, int32_t count, uint32_t* row, void* data, int32_t flag);
int32_t RowInvertColor(int32_t x, int32_t y, int32_t count, uint32_t* row, void* data, int32_t flag);

// Stack Blur's division by (r + 1)^2 as a multiply and a shift, for the radii 0-254: shr[r] is the
// largest shift for which mul[r] = ceil(2^shr[r] / (r + 1)^2) stays at most 512.
inline constexpr int32_t IPIX_STACKBLUR_MAX_RADIUS = 254;
struct XSTACKBLURTABLES {
  std::array<uint16_t, IPIX_STACKBLUR_MAX_RADIUS + 1> mul;
  std::array<uint8_t, IPIX_STACKBLUR_MAX_RADIUS + 1> shr;
};
extern const XSTACKBLURTABLES IPIX_STACKBLUR_TABLES;

// Blurs 32-bit pixels in place, each byte a channel of its own: rows first, then columns. Radii
// above 254 blur as 254; a radius of 0 or less skips its pass. The one blur of the engine and the
// library; the pitch is as wide as a pointer, so that any image the library holds can be walked.
void StackBlur(uint8_t* pixels, ptrdiff_t pitch, int32_t width, int32_t height, int32_t radius_x,
               int32_t radius_y);

// Blurs a bitmap of any format in place (other depths through an A8R8G8B8 copy, nothing when that
// cannot be made).
void BlurBitmap(XBITMAP* bitmap, int32_t radius_x, int32_t radius_y);

// A new A8 bitmap (width + 2 rx) x (height + 2 ry): the source's alpha at (rx, ry) on zero, blurred
// with (rx, ry). A negative radius counts as 0. Null when it cannot be made.
XBITMAP* MakeShadowMask(const XBITMAP* source, int32_t radius_x, int32_t radius_y);

}  // namespace KivLib
