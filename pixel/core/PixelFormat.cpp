/*
 * Defines the default palettes and stops the build when a format table row contradicts its
 * position, name, depth or byte count.
 */
#include "pixel/core/PixelFormat.h"

namespace KivLib {

namespace {

constexpr bool RowsMatchTheirNames() {
  for (int32_t id = 0; id < IPIX_FORMAT_COUNT; ++id) {
    const XPIXELFORMAT& row = IPIX_FORMAT_TABLE[id];
    int32_t bits = 0;
    // Skips a nine-character prefix, then sums the number after each letter: A8R8G8B8 gives 32.
    for (const char* p = row.name + 9; *p != 0; ++p) {
      int32_t width = 0;
      while (p[1] >= '0' && p[1] <= '9') width = width * 10 + (*++p - '0');
      bits += width;
    }
    const int32_t bytes = row.bpp >= 8 ? row.bpp / 8 : 0;
    if (row.id != id || bits != row.bpp || bytes != row.bytes) return false;
  }
  return true;
}

static_assert(RowsMatchTheirNames(), "a format row disagrees with its name");

}  // namespace

const XPALETTE IPIX_DEFAULT_PALETTE[2] = {};

}  // namespace KivLib
