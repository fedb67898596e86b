/*
 * Draws rounded and glossed pictures onto a GDI device context by way of an off-screen surface.
 * The engine is started before any pixel work; the effect routines then build a new record, which
 * is copied into the surface, and the surface goes onto the destination. The two picture routes
 * blend it on, while the area route starts from the DC's own pixels and overwrites them. When the
 * surface or the record cannot be had, the destination is left as it was.
 */
#include "pixel/core/RoundCornerGdi.h"

#include <algorithm>

#include "pixel/core/BitmapFormat.h"
#include "pixel/core/BitmapGdi.h"
#include "pixel/core/Gloss.h"
#include "pixel/core/PixelStartup.h"

namespace KivLib {

namespace {

void StartEngine() {
  SelectRoutines();
  InitPixelEngine();
}

// At natural size, centred, in a destination larger than the picture; scaled down to the
// destination along an axis where it is smaller.
RECT NaturalPlace(const RECT& dest, int width, int height) {
  // Each axis is settled alone. A destination 100 wide at left 10 with a picture 40 wide gives x =
  // 30, so 40 to 80; one 30 wide keeps x = 0 and its own width, which squeezes the picture.
  LONG dw = dest.right - dest.left, dh = dest.bottom - dest.top, x = 0, y = 0;
  if (dw > width) {
    x = (dw - width) / 2;
    dw = width;
  }
  if (dh > height) {
    y = (dh - height) / 2;
    dh = height;
  }
  return {dest.left + x, dest.top + y, dest.left + x + dw, dest.top + y + dh};
}

// Rounds and glosses the picture into the surface, then blends the surface onto the destination.
void DrawRounded(HDC dc, const RECT& dest, const CDibSurface& surface, const XBITMAP* picture, int radius,
                 int style) {
  const int width = surface.bitmap()->width, height = surface.bitmap()->height;
  // GDI may still hold batched drawing into the surface, whose memory the effect routines read
  // directly, so the batch has to finish first.
  GdiFlush();
  BitmapHolder glossed(radius != 0 ? RoundAndGlossBitmap(picture, radius, style)
                                   : GlossBitmap(picture, style));
  if (!glossed) return;
  BlitToDC(surface.dc(), glossed.get(), width, height);
  surface.BlendTo(dc, NaturalPlace(dest, width, height), RECT{0, 0, width, height});
}

}  // namespace

void RoundCornerHBitmapToDC(HDC dc, const RECT& dest, HBITMAP bitmap, int width, int height, int radius) {
  StartEngine();
  HDC bitmap_dc = CreateCompatibleDC(dc);
  if (bitmap_dc == nullptr) return;
  HGDIOBJ previous = SelectObject(bitmap_dc, bitmap);
  CDibSurface surface(dc, width, height);
  if (surface.IsReady()) BitBlt(surface.dc(), 0, 0, width, height, bitmap_dc, 0, 0, SRCCOPY);
  // The bitmap is taken out before the DC is deleted, so the caller's handle is free again even
  // when no surface could be made.
  SelectObject(bitmap_dc, previous);
  DeleteDC(bitmap_dc);
  if (surface.IsReady()) DrawRounded(dc, dest, surface, surface.bitmap(), radius, 0);
}

void RoundCornerBitmapToDC(HDC dc, const RECT& dest, XBITMAP* source, int radius, int style) {
  if (source == nullptr) return;
  SetFormatA8R8G8B8(source);
  StartEngine();
  CDibSurface surface(dc, source->width, source->height);
  if (surface.IsReady()) DrawRounded(dc, dest, surface, source, radius, style);
}

void GlossyEffectToDC(HDC dc, const RECT& dest, const RECT& source, int corner_radius, int rim_width,
                      int style, int offset_x, int offset_y, int blur_x, int blur_y, int grey,
                      uint32_t shadow_colour, int colour_mode) {
  StartEngine();
  const int width = dest.right - dest.left, height = dest.bottom - dest.top;
  CDibSurface surface(dc, width, height);
  if (!surface.IsReady()) return;
  BitBlt(surface.dc(), 0, 0, source.right - source.left, source.bottom - source.top, dc, source.left,
         source.top, SRCCOPY);
  GdiFlush();
  BitmapHolder glossy(MakeGlossyImage(surface.bitmap(), corner_radius, rim_width, style, offset_x, offset_y,
                                      blur_x, blur_y, grey, shadow_colour, colour_mode));
  if (!glossy) return;
  // Where the glossy image is smaller than the destination, the surface keeps what was copied into
  // it, and the plain copy below puts that back.
  BlitToDC(surface.dc(), glossy.get(), std::min(glossy->width, width), std::min(glossy->height, height));
  BitBlt(dc, dest.left, dest.top, width, height, surface.dc(), 0, 0, SRCCOPY);
}

}  // namespace KivLib
