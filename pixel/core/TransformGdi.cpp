/*
 * Renders a bitmap, rotated or turned in perspective, into a temporary DIB surface and
 * alpha-blends that surface onto a device context. StartDrawing has to succeed before the source
 * is read or drawn. The in-plane rotations size the surface themselves, while the perspective ones
 * take its size, the landing point and the blend rectangle from an XTURNPLACEMENT and share
 * DrawTurned. If the surface is not ready, the call returns without blending.
 */
#include "pixel/core/TransformGdi.h"

#include "pixel/core/BitmapFormat.h"
#include "pixel/core/BitmapGdi.h"
#include "pixel/core/PixelStartup.h"
#include "pixel/core/TransformDraw.h"
#include "pixel/core/TurnPlacement.h"

namespace KivLib {

namespace {

// Stamps the source and starts the engine; false for a null source.
bool StartDrawing(XBITMAP* source) {
  // The null test has to come first, because the format stamp goes through this pointer.
  if (source == nullptr) return false;
  SetFormatA8R8G8B8(source);
  SelectRoutines();
  InitPixelEngine();
  return true;
}

XRECT ToXRect(const RECT& r) {
  return {static_cast<int32_t>(r.left), static_cast<int32_t>(r.top), static_cast<int32_t>(r.right),
          static_cast<int32_t>(r.bottom)};
}

RECT ToRect(const XRECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// Turns the source into a surface of the placement's size and blends the whole surface onto the
// placement's rectangle.
void DrawTurned(HDC dc, XBITMAP* source, const XTURNPLACEMENT& place, double cx, double cy, double angle_x,
                double angle_y, double angle_z) {
  CDibSurface surface(dc, place.surface_width, place.surface_height);
  if (!surface.IsReady()) return;
  FlipBitmap(surface.bitmap(), source, place.dest_x, place.dest_y, 0.0, cx, cy, 1.0, 1.0, angle_x, angle_y,
             angle_z);
  surface.BlendTo(dc, ToRect(place.blend), RECT{0, 0, place.surface_width, place.surface_height});
}

}  // namespace

void RotateBitmapToDC(HDC dc, const RECT& dest, XBITMAP* source, const RECT& source_rect, double cx,
                      double cy, double angle) {
  if (!StartDrawing(source)) return;
  // With a surface of the source's own size, source_rect addresses the same coordinates in both.
  CDibSurface surface(dc, source->width, source->height);
  if (!surface.IsReady()) return;
  // Passing (cx, cy) both as landing point and as source point is what keeps it in place.
  RotateScaleBitmap(surface.bitmap(), source, cx, cy, cx, cy, 1.0, 1.0, angle);
  surface.BlendTo(dc, dest, source_rect);
}

void RotateBitmapToDCEx(HDC dc, const RECT& dest, int dest_x, int dest_y, XBITMAP* source,
                        const RECT& source_rect, double sx, double sy, double angle) {
  if (!StartDrawing(source)) return;
  CDibSurface surface(dc, source_rect.right - source_rect.left, source_rect.bottom - source_rect.top);
  if (!surface.IsReady()) return;
  // Here sx and sy are the source point to turn about, not scales; both scales stay 1.0.
  RotateScaleBitmap(surface.bitmap(), source, dest_x, dest_y, sx, sy, 1.0, 1.0, angle);
  surface.BlendTo(dc, dest, source_rect);
}

void Rotate3DBitmapToDC(HDC dc, const RECT& dest, XBITMAP* source, double cx, double cy, double angle_x,
                        double angle_y, double angle_z) {
  if (!StartDrawing(source)) return;
  XTURNPLACEMENT place;
  // Only angle_z shapes the placement; the X and Y angles reach the drawing alone and do not
  // enlarge the surface.
  PlaceTurnedBitmap(source->width, source->height, ToXRect(dest), angle_z, &place);
  DrawTurned(dc, source, place, cx, cy, angle_x, angle_y, angle_z);
}

void FlipBitmapToDC(HDC dc, const RECT& dest, XBITMAP* source, double cx, double cy, double angle_x,
                    double angle_y, double angle_z) {
  if (!StartDrawing(source)) return;
  XTURNPLACEMENT place;
  // Unlike the call in Rotate3DBitmapToDC, the centre and the three angles go in, so the surface
  // can grow with the perspective.
  PlaceFlippedBitmap(source->width, source->height, ToXRect(dest), cx, cy, angle_x, angle_y, angle_z, &place);
  DrawTurned(dc, source, place, cx, cy, angle_x, angle_y, angle_z);
}

}  // namespace KivLib
