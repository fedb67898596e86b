/*
 * Checks at compile time that each format row stands at its own id and that its name's field
 * widths, depth and byte count agree, and defines the zeroed default palettes.
 */
#include "pixel/kernels/PixelFormat.h"

namespace KivLib {

namespace {

constexpr bool RowsMatchTheirNames() {
  for (int32_t id = 0; id < IPIX_FORMAT_COUNT; ++id) {
    const XPIXELFORMAT& row = IPIX_FORMAT_TABLE[id];
    int32_t bits = 0;
    for (const char* letter = "ARGBXCP"; *letter != 0; ++letter)
      bits += FindFormatField(row.name, *letter).width;
    const int32_t bytes = row.bpp >= 8 ? row.bpp / 8 : 0;
    if (row.id != id || bits != row.bpp || bytes != row.bytes) return false;
  }
  return true;
}

static_assert(RowsMatchTheirNames(), "a format row disagrees with its name");

}  // namespace

const XPALETTE IPIX_DEFAULT_PALETTE[2] = {};

}  // namespace KivLib
