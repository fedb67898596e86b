// The anti-aliased drawing context: filled polygons, thick lines with round caps and filled
// ellipses drawn into a target bitmap. Shapes are paths of points in pixel units, turned into 16.16
// trapezoids, rasterized into an 8-bit coverage bitmap and composited span by span with the target
// format's fill kernel (solid colour) or blend kernel (any other paint source).
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixel/core/Bitmap.h"
#include "pixel/core/Blit.h"
#include "pixel/core/Matrix.h"
#include "pixel/core/Rasterizer.h"
#include "pixel/core/SpanSource.h"

namespace KivLib {

// A growable byte block from the engine's allocator. The capacity is 0 with no data, else a power
// of two of at least 4.
struct XARRAY {
  uint8_t* data;
  size_t size;
  size_t capacity;
};

// 0, or -1 for a null array or when a new block cannot be had (the old one stays). Size 0 frees.
int32_t SetArraySize(XARRAY* array, size_t size);

struct XPATHPOINT {
  double x;
  double y;
};

struct XCANVAS {
  XBITMAP* target;
  // 8-bit A8, at least the target's size; its flag bits 29-30 hold the quality.
  XBITMAP* coverage;
  XRECT clip;
  uint32_t colour;
  int32_t op;
  double line_width;
  const XPATHPOINT* path;
  int32_t path_count;
  XSOURCE* source;
  XSOURCE solid;
  // Span lists, row buffers, cap offsets and the triangulation's copy of the polygon.
  XARRAY work;
  XARRAY path_array;
  // The path in 16.16, or an ellipse's trapezoids.
  XARRAY fixed;
};

inline constexpr uint32_t IPIX_CANVAS_COLOUR = 0xFF000000u;
inline constexpr uint32_t IPIX_CANVAS_SOURCE_COLOUR = 0xFF808080u;

void InitCanvas(XCANVAS* canvas);
// Makes the target current: keeps a coverage bitmap at least the target's size and at most four
// times its width, else makes one (with the old quality); empties the path and clips to the
// target. 0, or -1 without memory.
int32_t AttachCanvas(XCANVAS* canvas, XBITMAP* target);
XCANVAS* CreateCanvas(XBITMAP* target);
void DestroyCanvas(XCANVAS* canvas);

// Null: the whole target; otherwise cut to it, {0, 0, 0, 0} when nothing remains.
void SetCanvasClip(XCANVAS* canvas, const XRECT* clip);
// q = 2 is the finest: 15 sub-scanlines per row; 1 gives 3 and 0 one.
void SetCanvasQuality(XCANVAS* canvas, int32_t quality);

int32_t AddPathPoints(XCANVAS* canvas, const XPATHPOINT* points, int32_t count);
int32_t PathToFixed(XCANVAS* canvas);

// Error codes, all negative; a failure leaves the target unchanged.
inline constexpr int32_t IPIX_CANVAS_NO_TRAPEZOID = -1;
inline constexpr int32_t IPIX_CANVAS_CLIPPED = -2;
inline constexpr int32_t IPIX_CANVAS_NO_WORK = -3;
inline constexpr int32_t IPIX_CANVAS_FEW_POINTS = -10;
inline constexpr int32_t IPIX_CANVAS_NO_BUFFER = -20;
inline constexpr int32_t IPIX_CANVAS_NO_COPY = -30;
inline constexpr int32_t IPIX_CANVAS_DEGENERATE = -40;
inline constexpr int32_t IPIX_CANVAS_NO_ELLIPSE = -100;

int32_t FillCanvasPath(XCANVAS* canvas);
// Replaces the path with the outline of the line (round caps from a width of 1.5 on) and fills
// it. 0, or -1 for a zero length, a width of 0.01 or less, or no memory for the caps.
int32_t DrawThickLine(XCANVAS* canvas, double x0, double y0, double x1, double y1);
int32_t FillCanvasEllipse(XCANVAS* canvas, double cx, double cy, double rx, double ry);

int32_t FillPolygonFixed(XBITMAP* target, const XPOINT* points, int32_t count, XBITMAP* coverage,
                         XSOURCE* source, int32_t op, const XRECT* clip, XARRAY* work);
int32_t RenderTrapezoids(XBITMAP* target, const XTRAPEZOID* traps, int32_t count, XBITMAP* coverage,
                         XSOURCE* source, int32_t op, const XRECT* clip, XARRAY* work);

// The entry points' common start: stamps the bitmap A8R8G8B8 (a bitmap that is not 32-bit stops
// the program), starts the engine and makes a canvas clipped to `clip` (null: the whole bitmap)
// that paints `colour`. Null when the bitmap is null or no canvas can be made.
XCANVAS* BeginBitmapDrawing(XBITMAP* bitmap, uint32_t colour, const XRECT* clip);

// Entry points; each draws one anti-aliased shape with a fresh canvas and reports nothing.
void DrawBitmapLine(XBITMAP* bitmap, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width,
                    uint32_t colour, const XRECT* clip);
void DrawBitmapCircle(XBITMAP* bitmap, int32_t cx, int32_t cy, int32_t radius, uint32_t colour,
                      const XRECT* clip);
void DrawBitmapEllipse(XBITMAP* bitmap, int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t colour,
                       const XRECT* clip);

// Fills the polygon of `count` points (any type with integer members x and y, such as POINT) at
// quality q (see SetCanvasQuality). Nothing for count <= 0.
template <typename Point>
void FillBitmapPolygon(XBITMAP* bitmap, const Point* points, int32_t count, int32_t quality, uint32_t colour,
                       const XRECT* clip) {
  if (bitmap == nullptr || count <= 0) return;
  XCANVAS* canvas = BeginBitmapDrawing(bitmap, colour, clip);
  if (canvas == nullptr) return;
  SetCanvasQuality(canvas, quality);
  constexpr int32_t kChunk = 64;
  XPATHPOINT chunk[kChunk];
  int32_t added = 0;
  for (int32_t done = 0; done < count && added >= 0; done += kChunk) {
    const int32_t n = count - done < kChunk ? count - done : kChunk;
    for (int32_t i = 0; i < n; ++i)
      chunk[i] = {static_cast<double>(points[done + i].x), static_cast<double>(points[done + i].y)};
    added = AddPathPoints(canvas, chunk, n);
  }
  if (added >= 0) FillCanvasPath(canvas);
  DestroyCanvas(canvas);
}

}  // namespace KivLib
