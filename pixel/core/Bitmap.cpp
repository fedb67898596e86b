/*
 * Builds and frees bitmap records made of three separate blocks: the record, its pixels and a
 * table of row pointers. They come from the installed allocation hooks and must go back through
 * the same ones. CreateBitmap undoes its earlier allocations when a later one fails, and
 * ReleaseBitmap takes the finished record apart.
 */
#include "pixel/core/Bitmap.h"

#include <cstddef>

#include "pixel/core/PixelHooks.h"

namespace KivLib {

XBITMAP* CreateBitmap(int32_t width, int32_t height, int32_t bpp) {
  // Sizes are checked before anything is allocated: a wrapped pitch or block size would hand out a
  // block smaller than the rows later written through it.
  if (width < 0 || height < 0 || bpp < 0) return nullptr;
  // Bits round up to whole bytes and rows to a multiple of 4 bytes: 5 pixels of 24 bits take 15
  // bytes, so the pitch is 16.
  const int64_t pixel_bytes = (static_cast<int64_t>(bpp) + 7) >> 3;
  const int64_t pitch = (static_cast<int64_t>(width) * pixel_bytes + 3) & ~int64_t{3};
  if (pitch > INT32_MAX) return nullptr;
  if (height != 0 &&
      static_cast<uint64_t>(pitch) > static_cast<uint64_t>(PTRDIFF_MAX) / static_cast<uint64_t>(height))
    return nullptr;
  if (static_cast<uint64_t>(height) > static_cast<uint64_t>(PTRDIFF_MAX) / sizeof(uint8_t*)) return nullptr;
  const size_t block_size = static_cast<size_t>(pitch) * static_cast<size_t>(height);

  auto* bitmap = static_cast<XBITMAP*>(IPIX_HOOKS.IPIX_HOOK_MALLOC(sizeof(XBITMAP)));
  if (bitmap == nullptr) return nullptr;
  bitmap->bpp = bpp;
  bitmap->width = width;
  bitmap->height = height;
  bitmap->flags = 0;
  bitmap->pitch = static_cast<int32_t>(pitch);
  bitmap->pixels = static_cast<uint8_t*>(IPIX_HOOKS.IPIX_HOOK_MALLOC(block_size));
  // An empty bitmap asks for 0 bytes; a hook that answers null to that makes the creation fail.
  if (bitmap->pixels == nullptr) {
    IPIX_HOOKS.IPIX_HOOK_FREE(bitmap);
    return nullptr;
  }
  bitmap->reserved = 0;
  bitmap->mask = 0;
  bitmap->extra = nullptr;
  bitmap->rows =
      static_cast<uint8_t**>(IPIX_HOOKS.IPIX_HOOK_MALLOC(sizeof(uint8_t*) * static_cast<size_t>(height)));
  if (bitmap->rows == nullptr) {
    IPIX_HOOKS.IPIX_HOOK_FREE(bitmap->pixels);
    IPIX_HOOKS.IPIX_HOOK_FREE(bitmap);
    return nullptr;
  }
  for (int32_t i = 0; i < height; ++i)
    bitmap->rows[i] = bitmap->pixels + static_cast<size_t>(i) * bitmap->pitch;
  return bitmap;
}

// `bitmap` must not be null, and it is dangling afterwards.
void ReleaseBitmap(XBITMAP* bitmap) {
  if (bitmap->pixels != nullptr) {
    IPIX_HOOKS.IPIX_HOOK_FREE(bitmap->pixels);
    bitmap->pixels = nullptr;
  }
  if (bitmap->rows != nullptr) {
    IPIX_HOOKS.IPIX_HOOK_FREE(bitmap->rows);
    bitmap->rows = nullptr;
  }
  bitmap->width = 0;
  bitmap->height = 0;
  bitmap->pitch = 0;
  bitmap->bpp = 0;
  IPIX_HOOKS.IPIX_HOOK_FREE(bitmap);
}

}  // namespace KivLib
