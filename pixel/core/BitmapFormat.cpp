/*
 * Tracks which pixel format a bitmap record holds, in a bit field of its flag word, and moves
 * pixels between records accordingly. ConvertBlit and BlendBitmap clip first, then either copy raw
 * through BlitBitmap or pass each row through a span of 32-bit words, with the palettes of both
 * sides at hand. The record functions build and free a bitmap header and row table around pixels
 * held elsewhere, taking memory from the allocation hooks.
 */
#include "pixel/core/BitmapFormat.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "pixel/core/Convert.h"
#include "pixel/core/PixelHooks.h"
#include "pixel/kernels/PixelFormat.h"

namespace KivLib {

namespace {

// Converts or composites the clipped rectangle through a span buffer; nothing is drawn when a
// heap buffer cannot be had.
void ConvertThroughSpan(XBITMAP* dest, int32_t dest_x, int32_t dest_y, const XBITMAP* source,
                        int32_t source_x, int32_t source_y, int32_t width, int32_t height, int32_t mode) {
  uint32_t stack_span[IPIX_STACK_SPAN];
  // The span has to hold one row of the clipped rectangle, four bytes a pixel, so a width of 100
  // needs 400 bytes.
  const ScratchBuffer buffer(stack_span, sizeof(stack_span), static_cast<size_t>(width) * 4);
  uint32_t* span = buffer.As<uint32_t>();
  if (span == nullptr) return;
  const XPALETTE* dest_palette = PaletteOf(dest, IPIX_PALETTE_DESTINATION);
  const XPALETTE* source_palette = PaletteOf(source, IPIX_PALETTE_SOURCE);
  // A plain store and a composite go to different kernels. Both get the first row's address and
  // the pitch instead of the row table, so the rows must lie at a constant stride.
  if (mode == IPIX_CONVERT_STORE)
    ConvertRect(GetBitmapFormat(dest), dest->rows[dest_y], dest->pitch, dest_x, GetBitmapFormat(source),
                source->rows[source_y], source->pitch, source_x, width, height, 0, dest_palette,
                source_palette, span);
  else
    ConvertRows(GetBitmapFormat(dest), dest->rows[dest_y], dest->pitch, dest_x, GetBitmapFormat(source),
                source->rows[source_y], source->pitch, source_x, width, height, IPIX_COLOR_NONE, mode, 0,
                dest_palette, source_palette, span);
}

}  // namespace

const XPALETTE* PaletteOf(const XBITMAP* bitmap, int32_t side) {
  return bitmap->extra != nullptr ? static_cast<const XPALETTE*>(bitmap->extra) : &IPIX_DEFAULT_PALETTE[side];
}

int32_t GetBitmapFormat(const XBITMAP* bitmap) {
  // The depth cannot tell two formats of equal size apart, so a stamped id wins over it. An
  // unstamped 16-bit record reads as R5G6B5 and an unstamped 32-bit one as A8R8G8B8.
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
  // The range tests stand before the table lookup, so the -1 that GetBitmapFormat gives for an
  // unknown depth stops the program here and does not index the table.
  if (format < 0 || format >= IPIX_FORMAT_COUNT || IPIX_FORMAT_TABLE[format].bpp != bitmap->bpp) std::abort();
  // The old id is cleared before the new one goes in; or-ing id 5 over id 6 would leave 7.
  bitmap->flags = (bitmap->flags & ~IPIX_FLAG_FORMAT_MASK) | IPIX_FLAG_FORMAT_SET |
                  (static_cast<uint32_t>(format) << IPIX_FLAG_FORMAT_SHIFT);
}

XBITMAP* SetFormatA8R8G8B8(XBITMAP* bitmap) {
  if (bitmap == nullptr) return nullptr;
  SetBitmapFormat(bitmap, IPIX_FMT_A8R8G8B8);
  bitmap->pitch = bitmap->width * 4;
  return bitmap;
}

int32_t ClipBlitRects(const XBITMAP* dest, int32_t* dest_x, int32_t* dest_y, const XBITMAP* source,
                      int32_t* source_x, int32_t* source_y, int32_t* width, int32_t* height,
                      const XRECT* clip) {
  const XRECT dest_clip = clip != nullptr ? *clip : XRECT{0, 0, dest->width, dest->height};
  const XRECT source_clip = {0, 0, source->width, source->height};
  // The far edges are added in 64 bits and clamped: a source x of 2147483600 with a width of 100
  // would overflow an int32 and becomes INT32_MAX instead.
  XRECT rect = {
      *source_x, *source_y,
      static_cast<int32_t>(std::clamp<int64_t>(int64_t{*source_x} + *width, INT32_MIN, INT32_MAX)),
      static_cast<int32_t>(std::clamp<int64_t>(int64_t{*source_y} + *height, INT32_MIN, INT32_MAX))};
  // The clipper works on copies, which are written back after it returns 0; this is how a refused
  // clip leaves the caller's numbers as they were.
  int32_t x = *dest_x, y = *dest_y;
  const int32_t code = ClipBlitRect(&dest_clip, &source_clip, &x, &y, &rect, 0);
  if (code != 0) return code;
  *dest_x = x;
  *dest_y = y;
  *source_x = rect.left;
  *source_y = rect.top;
  *width = rect.right - rect.left;
  *height = rect.bottom - rect.top;
  return 0;
}

void ConvertBlit(XBITMAP* dest, int32_t dest_x, int32_t dest_y, const XBITMAP* source, int32_t source_x,
                 int32_t source_y, int32_t width, int32_t height) {
  if (ClipBlitRects(dest, &dest_x, &dest_y, source, &source_x, &source_y, &width, &height, nullptr) != 0)
    return;
  const int32_t format = GetBitmapFormat(dest);
  // Two records without a format compare equal at -1, so the sign is tested before the table is
  // indexed. Class C formats take the span route even when the ids match, because there both
  // palettes take part.
  if (format == GetBitmapFormat(source) && format >= 0 &&
      IPIX_FORMAT_TABLE[format].class_id != IPIX_CLASS_C) {
    BlitBitmap(dest, dest_x, dest_y, source, source_x, source_y, width, height, 0);
    return;
  }
  ConvertThroughSpan(dest, dest_x, dest_y, source, source_x, source_y, width, height, IPIX_CONVERT_STORE);
}

void BlendBitmap(XBITMAP* dest, int32_t dest_x, int32_t dest_y, const XBITMAP* source, int32_t width,
                 int32_t height) {
  // The source origin starts at (0, 0) but clipping can move it: a destination x of -3 with width
  // 10 becomes x 0, source x 3, width 7.
  int32_t source_x = 0, source_y = 0;
  if (ClipBlitRects(dest, &dest_x, &dest_y, source, &source_x, &source_y, &width, &height, nullptr) != 0)
    return;
  ConvertThroughSpan(dest, dest_x, dest_y, source, source_x, source_y, width, height, IPIX_CONVERT_OVER);
}

XBITMAP* CreateBitmapOver(void* pixels, int32_t pitch, int32_t width, int32_t height) {
  if (height < 0) return nullptr;
  auto* bitmap = static_cast<XBITMAP*>(IPIX_HOOKS.IPIX_HOOK_MALLOC(sizeof(XBITMAP)));
  if (bitmap == nullptr) return nullptr;
  // The row table is a second block from the hook. For a height of 0 the request is 0 bytes, and a
  // null answer to it counts as failure.
  bitmap->rows =
      static_cast<uint8_t**>(IPIX_HOOKS.IPIX_HOOK_MALLOC(sizeof(uint8_t*) * static_cast<size_t>(height)));
  if (bitmap->rows == nullptr) {
    IPIX_HOOKS.IPIX_HOOK_FREE(bitmap);
    return nullptr;
  }
  auto* first = static_cast<uint8_t*>(pixels);
  // The index is widened before the multiplication, since row times pitch can pass the int32 range
  // in a tall bitmap.
  for (int32_t i = 0; i < height; ++i) bitmap->rows[i] = first + static_cast<ptrdiff_t>(i) * pitch;
  bitmap->width = width;
  bitmap->height = height;
  bitmap->bpp = 32;
  bitmap->pitch = pitch;
  bitmap->mask = 0;
  // The format field stays 0, which is the id of A8R8G8B8, so the record reads back correctly
  // without a call to SetBitmapFormat.
  bitmap->flags = IPIX_FLAG_NOT_OWNED | IPIX_FLAG_FORMAT_SET;
  bitmap->reserved = 0;
  bitmap->pixels = first;
  bitmap->extra = nullptr;
  return bitmap;
}

void ReleaseBitmapOver(XBITMAP* bitmap) {
  if ((bitmap->flags & IPIX_FLAG_NOT_OWNED) == 0) std::abort();
  if (bitmap->rows != nullptr) {
    IPIX_HOOKS.IPIX_HOOK_FREE(bitmap->rows);
    bitmap->rows = nullptr;
  }
  bitmap->pixels = nullptr;
  bitmap->flags = 0;
  IPIX_HOOKS.IPIX_HOOK_FREE(bitmap);
}

XBITMAP* CopySubBitmap(const XBITMAP* source, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return nullptr;
  XBITMAP* copy = CreateBitmap(width, height, source->bpp);
  if (copy == nullptr) return nullptr;
  // CreateBitmap is told the depth alone, so the exact format is stamped afterwards. A source
  // without a format hands over -1 and stops the program. Nothing here sets the copy's `extra`.
  SetBitmapFormat(copy, GetBitmapFormat(source));
  BlitBitmap(copy, 0, 0, source, x, y, width, height, 0);
  return copy;
}

}  // namespace KivLib
