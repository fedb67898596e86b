// Reading and stamping the pixel format of a bitmap record.
#pragma once

#include <cstdint>

#include "pixel/core/Bitmap.h"

namespace KivLib {

// The stamped format when bit 22 is set, else the one that follows from bpp; -1 for none.
int32_t GetBitmapFormat(const XBITMAP* bitmap);

// Stops the program when the format's bits per pixel differ from the record's (or the id is not a
// format); keeps every flag bit outside the format field and sets bit 22.
void SetBitmapFormat(XBITMAP* bitmap, int32_t format);

}  // namespace KivLib
