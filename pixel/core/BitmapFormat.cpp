#include "pixel/core/BitmapFormat.h"

#include <cstdlib>

#include "pixel/core/PixelFormat.h"

namespace KivLib {

int32_t GetBitmapFormat(const XBITMAP* bitmap) {
  if ((bitmap->flags & IPIX_FLAG_FORMAT_SET) != 0)
    return static_cast<int32_t>((bitmap->flags & IPIX_FLAG_FORMAT_MASK) >> IPIX_FLAG_FORMAT_SHIFT);
  switch (bitmap->bpp) {
    case 8:
      return IPIX_FMT_C8;
    case 15:
      return IPIX_FMT_X1R5G5B5;
    case 16:
      return IPIX_FMT_R5G6B5;
    case 24:
      return IPIX_FMT_R8G8B8;
    case 32:
      return IPIX_FMT_A8R8G8B8;
    default:
      return -1;
  }
}

void SetBitmapFormat(XBITMAP* bitmap, int32_t format) {
  if (format < 0 || format >= IPIX_FORMAT_COUNT || IPIX_FORMAT_TABLE[format].bpp != bitmap->bpp) std::abort();
  bitmap->flags = (bitmap->flags & ~IPIX_FLAG_FORMAT_MASK) | IPIX_FLAG_FORMAT_SET |
                  (static_cast<uint32_t>(format) << IPIX_FLAG_FORMAT_SHIFT);
}

}  // namespace KivLib
