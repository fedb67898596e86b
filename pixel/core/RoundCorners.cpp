/*
 * Rounds the corners of a 32-bit bitmap by cutting an enlarged copy with a hard mask and averaging
 * it down again. The four corners are gathered into one small square, so a single disc rounds them
 * all, and the finished quarters are copied back over the flagged corners. The bitmap is written
 * only in that last step, so a failed allocation or scaling leaves its pixels unchanged. The steps
 * below the entry point do not start the engine themselves; their caller must have done it.
 */
#include "pixel/core/RoundCorners.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "pixel/core/BitmapFormat.h"
#include "pixel/core/BitmapScale.h"
#include "pixel/core/Blit.h"
#include "pixel/core/KernelLookup.h"
#include "pixel/core/PixelStartup.h"
#include "pixel/kernels/PixelTables.h"

namespace KivLib {

namespace {

// One row of a disc from column x0 to x1 inclusive, clipped to the bitmap.
void FillDiscRow(XBITMAP* bitmap, IPIX_FILL fill, const XPALETTE* palette, int64_t row, int64_t x0,
                 int64_t x1) {
  if (row < 0 || row >= bitmap->height) return;
  x0 = std::max<int64_t>(x0, 0);
  x1 = std::min<int64_t>(x1, int64_t{bitmap->width} - 1);
  if (x0 > x1) return;
  // Both ends are inclusive, hence the + 1: columns 3 to 5 are 3 pixels.
  fill(bitmap->rows[row], static_cast<int32_t>(x0), static_cast<int32_t>(x1 - x0 + 1), IPIX_MASK_INSIDE,
       nullptr, palette);
}

}  // namespace

void FillCircleSolid(XBITMAP* bitmap, int32_t cx, int32_t cy, int32_t radius) {
  const IPIX_FILL fill = LookupFill(GetBitmapFormat(bitmap), IPIX_OP_OVER);
  const XPALETTE* palette = PaletteOf(bitmap, IPIX_PALETTE_DESTINATION);
  // x grows from 0 while y shrinks from the radius; the sign of d tells whether y stays. Radius 2
  // starts with d = -1 and draws the centre row 5 wide; d becomes 2, the rows 1 away are drawn 5
  // wide, and as y is about to shrink the rows 2 away are drawn 3 wide. A negative radius draws
  // nothing.
  int64_t x = 0, y = radius;
  int64_t d = 1 - y, d_east = 3, d_south_east = 5 - 2 * y;
  while (x <= y) {
    FillDiscRow(bitmap, fill, palette, cy - x, cx - y, cx + y);
    if (x != 0) FillDiscRow(bitmap, fill, palette, cy + x, cx - y, cx + y);
    if (d < 0) {
      d += d_east;
      d_east += 2;
      d_south_east += 2;
    } else {
      // The rows y away are drawn only when y is about to change, so each gets its widest x once.
      // At x == y the calls above have already drawn them.
      if (x != y) {
        FillDiscRow(bitmap, fill, palette, cy - y, cx - x, cx + x);
        if (y != 0) FillDiscRow(bitmap, fill, palette, cy + y, cx - x, cx + x);
      }
      --y;
      d += d_south_east;
      d_east += 2;
      d_south_east += 4;
    }
    ++x;
  }
}

XBITMAP* CreateMaskBitmap(int32_t width, int32_t height) {
  XBITMAP* mask = CreateBitmap(width, height, 32);
  if (mask == nullptr) return nullptr;
  SetFormatA8R8G8B8(mask);
  // CutToMask keeps every pixel whose mask alpha is not 0, so the mask has to start out all zero.
  for (int32_t y = 0; y < height; ++y) std::memset(mask->rows[y], 0, static_cast<size_t>(mask->pitch));
  return mask;
}

void FillRoundRectMask(XBITMAP* mask, int32_t width, int32_t height, int32_t radius) {
  // A disc covers 2 x radius + 1 pixels, so the far centres sit one pixel nearer. With width 8 and
  // radius 2 the centres are 2 and 5, and the discs cover 0 to 4 and 3 to 7.
  const int32_t right = width - radius - 1, bottom = height - radius - 1;
  FillCircleSolid(mask, radius, radius, radius);
  FillCircleSolid(mask, radius, bottom, radius);
  FillCircleSolid(mask, right, radius, radius);
  FillCircleSolid(mask, right, bottom, radius);
  FillBitmapRect(mask, 0, radius, width, height - 2 * radius, IPIX_MASK_INSIDE);
  FillBitmapRect(mask, radius, 0, width - 2 * radius, height, IPIX_MASK_INSIDE);
}

void CutToMask(XBITMAP* bitmap, const XBITMAP* mask) {
  for (int32_t y = 0; y < bitmap->height; ++y) {
    uint8_t* pixel = bitmap->rows[y];
    const uint8_t* inside = mask->rows[y];
    // Byte 3 of a pixel is its alpha. A cut pixel loses its colour too, so that none is left for a
    // later averaging to pick up.
    for (int32_t x = 0; x < bitmap->width; ++x, pixel += 4)
      if (inside[4 * x + 3] == 0) std::memset(pixel, 0, 4);
  }
}

XBITMAP* ResizeArgb(const XBITMAP* source, int32_t width, int32_t height, int32_t enlarge) {
  // The holder frees the record on the failure paths; on success release() hands it to the caller,
  // who then owns it.
  BitmapHolder scaled(CreateBitmap(width, height, 32));
  if (!scaled) return nullptr;
  SetFormatA8R8G8B8(scaled.get());
  const XRECT whole = {0, 0, width, height}, source_whole = {0, 0, source->width, source->height};
  // A scaling that fails half-way (a work area it could not have) must not pass for a picture.
  const int32_t result = enlarge != 0 ? StretchNearest(scaled.get(), &whole, source, &source_whole)
                                      : ResampleRect(scaled.get(), &whole, source, &source_whole);
  return result == 0 ? scaled.release() : nullptr;
}

XBITMAP* MakeCornerPatch(const XBITMAP* bitmap, int32_t radius) {
  const int32_t r = radius;
  if (r < 1 || bitmap->bpp != 32 || bitmap->width < r || bitmap->height < r) return nullptr;
  const int32_t right = bitmap->width - r, bottom = bitmap->height - r;
  // The quarters keep their places, so their outer corners are the square's corners. With r = 8
  // the patch is 16 x 16 and the bottom-right corner lands at (8, 8).
  BitmapHolder corners(CreateBitmap(2 * r, 2 * r, 32));
  if (!corners) return nullptr;
  BlitBitmap(corners.get(), 0, 0, bitmap, 0, 0, r, r, 0);
  BlitBitmap(corners.get(), r, 0, bitmap, right, 0, r, r, 0);
  BlitBitmap(corners.get(), 0, r, bitmap, 0, bottom, r, r, 0);
  BlitBitmap(corners.get(), r, r, bitmap, right, bottom, r, r, 0);

  // Each patch pixel becomes a 4 x 4 block, so an opaque edge pixel with 4 of its 16 samples cut
  // comes back with about three quarters of its alpha.
  const int32_t big = 2 * r * IPIX_SUPERSAMPLE;
  BitmapHolder enlarged(ResizeArgb(corners.get(), big, big, 1));
  if (!enlarged) return nullptr;
  {
    // The inner block frees the mask before the scale-down allocates its own record.
    BitmapHolder mask(CreateMaskBitmap(big, big));
    if (!mask) return nullptr;
    // Four discs one pixel apart make one disc symmetric about the middle of the even square.
    FillRoundRectMask(mask.get(), big, big, big / 2);
    CutToMask(enlarged.get(), mask.get());
  }
  return ResizeArgb(enlarged.get(), 2 * r, 2 * r, 0);
}

void ApplyRoundCorners(XBITMAP* bitmap, int32_t radius, int32_t left_top, int32_t right_top,
                       int32_t left_bottom, int32_t right_bottom) {
  if (bitmap == nullptr) return;
  BitmapHolder patch(MakeCornerPatch(bitmap, radius));
  if (!patch) return;
  const int32_t r = radius, right = bitmap->width - r, bottom = bitmap->height - r;
  if (left_top > 0) BlitBitmap(bitmap, 0, 0, patch.get(), 0, 0, r, r, 0);
  if (right_top > 0) BlitBitmap(bitmap, right, 0, patch.get(), r, 0, r, r, 0);
  if (left_bottom > 0) BlitBitmap(bitmap, 0, bottom, patch.get(), 0, r, r, r, 0);
  if (right_bottom > 0) BlitBitmap(bitmap, right, bottom, patch.get(), r, r, r, r, 0);
}

void RoundBitmapCorners(XBITMAP* bitmap, uint32_t radius, uint8_t left_top, uint8_t right_top,
                        uint8_t left_bottom, uint8_t right_bottom) {
  if (bitmap == nullptr || radius == 0) return;
  // Compared unsigned, with negative sizes taken as 0, so a radius that passes also fits the
  // int32_t cast below. The bitmap is stamped only after this test.
  if (radius > static_cast<uint32_t>(std::max(bitmap->width, 0)) ||
      radius > static_cast<uint32_t>(std::max(bitmap->height, 0)))
    return;
  SetFormatA8R8G8B8(bitmap);
  SelectRoutines();
  InitPixelEngine();
  ApplyRoundCorners(bitmap, static_cast<int32_t>(radius), left_top, right_top, left_bottom, right_bottom);
}

}  // namespace KivLib
