// The creation and release of bitmap records that own their pixels, and a holder that releases an
// owned record. The record itself is shared with the kernels (pixel/kernels/BitmapRecord.h).
#pragma once

#include <cstdint>
#include <memory>

#include "pixel/kernels/BitmapRecord.h"

namespace KivLib {

// A record with its own pixel block and row table, pixels not initialised, flag word 0; null when
// the size is negative, does not fit, or an allocation fails (nothing stays allocated).
XBITMAP* CreateBitmap(int32_t width, int32_t height, int32_t bpp);

// For records made by CreateBitmap; the owner of a record over foreign pixels clears `pixels` first.
void ReleaseBitmap(XBITMAP* bitmap);

// Releases an owned record on every way out of a scope.
struct BitmapRelease {
  void operator()(XBITMAP* bitmap) const { ReleaseBitmap(bitmap); }
};
using BitmapHolder = std::unique_ptr<XBITMAP, BitmapRelease>;

}  // namespace KivLib
