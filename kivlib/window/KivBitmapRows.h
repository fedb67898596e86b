// Row-wise access to a bitmap's premultiplied pixels, shared by the bitmap's pixel operations and
// its colour adjustment.
#pragma once

#include <cstddef>

#include "kivlib/core/Platform.h"
#include "pixel/core/Bitmap.h"

namespace KivLib {
namespace BitmapRows {

inline BYTE Channel(DWORD word, int shift) { return BYTE(word >> shift); }

// Visits the image's pixels inside a rectangle that the caller has cut to the image, one row at a
// time.
template <typename Visit>
void ForEachRow(XBITMAP* record, int x, int y, int cx, int cy, Visit visit) {
  for (int row = y; row < y + cy; ++row) {
    DWORD* pixels = reinterpret_cast<DWORD*>(record->pixels + size_t(row) * size_t(record->width) * 4) + x;
    visit(pixels, cx);
  }
}

}  // namespace BitmapRows
}  // namespace KivLib
