/*
 * Draws filled, anti-aliased shapes into a bitmap: polygons, thick lines and ellipses. A path of
 * double-precision points is rounded to 16.16 fixed point, cut into trapezoids, rasterized into an
 * 8-bit coverage bitmap and then blended span by span with the source's colour or generated
 * pixels. The canvas keeps the coverage bitmap and three growable arrays between shapes, so it
 * must be initialised and attached to a target before drawing. The work array is scratch that each
 * stage may move and overwrite, so a stage's input has to live elsewhere. The bitmap drawing
 * functions at the end wrap this in a temporary canvas for one shape.
 */
#include "pixel/core/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pixel/core/BitmapFormat.h"
#include "pixel/core/KernelLookup.h"
#include "pixel/core/PixelHooks.h"
#include "pixel/core/PixelStartup.h"
#include "pixel/core/TurnPlacement.h"
#include "pixel/kernels/PixelTables.h"

namespace KivLib {

namespace {

constexpr double kPi = 3.1415926535;
constexpr double kHalfPi = 1.5707963267948966;
// Path coordinates are held to this many pixels either way, so that every 16.16 value fits.
constexpr double kLargestPixel = 32767.0;
// Up to this many bytes of trapezoids (204 points' worth) stay on the stack.
constexpr size_t kStackTrapezoidBytes = 16384;

// Truncates toward zero after clamping, so 1.5 gives 98304 and 40000 gives 32767 x 65536 =
// 2147418112, just inside int32_t. NaN is caught first because clamping would let it through to an
// undefined conversion.
int32_t ToFixed(double pixels) {
  if (std::isnan(pixels)) return 0;
  return static_cast<int32_t>(std::clamp(pixels, -kLargestPixel, kLargestPixel) * 65536.0);
}

// Grows the array to `size` bytes when it holds fewer.
bool EnsureSize(XARRAY* array, size_t size) { return array->size >= size || SetArraySize(array, size) == 0; }

bool IsSolid(const XSOURCE* source) { return source->kind == IPIX_SOURCE_SOLID; }

// Appends one point, growing the path by at least 256 bytes at a time; a point that cannot be
// stored is left out.
void AppendPathPoint(XCANVAS* canvas, double x, double y) {
  const size_t needed = (static_cast<size_t>(canvas->path_count) + 1) * sizeof(XPATHPOINT);
  // The 256 bytes are a floor for small paths. Beyond it the size follows the point count, and
  // storage moves only when SetArraySize has to change the capacity.
  if (!EnsureSize(&canvas->path_array, std::max<size_t>(needed, 256))) return;
  auto* points = reinterpret_cast<XPATHPOINT*>(canvas->path_array.data);
  points[canvas->path_count++] = {x, y};
  // Set again after each append, since growing the array may have moved the points.
  canvas->path = points;
}

// Rectangles that do not meet give a crossed result (left > right or top > bottom), not an empty
// one, so callers have to test for that.
XRECT Intersect(const XRECT& a, const XRECT& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

}  // namespace

// Capacities are powers of two from 4 up, and bytes gained by growing are not cleared. Shrinking
// may move the data to a smaller block: going from 300 bytes to 100 changes the capacity from 512
// to 128, while going to 260 stays in place. On -1 the array is unchanged.
int32_t SetArraySize(XARRAY* array, size_t size) {
  if (array == nullptr) return -1;
  // A zeroed array asked for size 0 also ends here, with nothing to free.
  if (size >= array->size && size <= array->capacity) {
    array->size = size;
    return 0;
  }
  if (size == 0) {
    if (array->data != nullptr) IPIX_HOOKS.IPIX_HOOK_FREE(array->data);
    *array = {nullptr, 0, 0};
    return 0;
  }
  // Above half the address range the doubling below would wrap to 0 and never end.
  if (size > (SIZE_MAX >> 1)) return -1;
  size_t capacity = 4;
  while (capacity < size) capacity <<= 1;
  if (capacity != array->capacity) {
    auto* data = static_cast<uint8_t*>(IPIX_HOOKS.IPIX_HOOK_MALLOC(capacity));
    if (data == nullptr) return -1;
    if (array->data != nullptr) {
      // The smaller of the two sizes is copied, because the new block may be shorter than the old
      // contents.
      std::memcpy(data, array->data, std::min(array->size, size));
      IPIX_HOOKS.IPIX_HOOK_FREE(array->data);
    }
    array->data = data;
    array->capacity = capacity;
  }
  array->size = size;
  return 0;
}

// Zeroing makes the arrays empty and the coverage pointer null, which AttachCanvas relies on.
// Nothing is released, so a canvas that already owns buffers must not be passed. The source points
// into the canvas itself, so a bytewise copy of the struct would still refer to the original.
void InitCanvas(XCANVAS* canvas) {
  std::memset(canvas, 0, sizeof(*canvas));
  canvas->colour = IPIX_CANVAS_COLOUR;
  canvas->op = IPIX_OP_OVER;
  canvas->line_width = 1.0;
  canvas->solid.kind = IPIX_SOURCE_SOLID;
  canvas->solid.colour = IPIX_CANVAS_SOURCE_COLOUR;
  canvas->source = &canvas->solid;
}

// Points the canvas at a target, empties the path and resets the clip to the whole bitmap. On -1
// the canvas has no coverage bitmap, while target, path and clip are as before.
int32_t AttachCanvas(XCANVAS* canvas, XBITMAP* target) {
  XBITMAP* old = canvas->coverage;
  // Quality is stored in the coverage bitmap's flags, so it is read before that bitmap may be
  // released and is put into the replacement.
  const uint32_t quality = old != nullptr ? old->flags & IPIX_FLAG_AA_MASK : 0;
  // The old coverage bitmap is kept if it is large enough and at most four times as wide as the
  // target. One 400 pixels wide is kept for a target of width 100 but replaced for one of 99.
  if (old != nullptr && (old->width < target->width || old->height < target->height ||
                         int64_t{old->width} > 4 * int64_t{target->width})) {
    ReleaseBitmap(old);
    canvas->coverage = nullptr;
  }
  if (canvas->coverage == nullptr) {
    XBITMAP* coverage = CreateBitmap(target->width, target->height, 8);
    if (coverage == nullptr) return -1;
    SetBitmapFormat(coverage, IPIX_FMT_A8);
    coverage->flags |= quality;
    canvas->coverage = coverage;
  }
  canvas->target = target;
  canvas->path_count = 0;
  canvas->clip = {0, 0, target->width, target->height};
  return 0;
}

XCANVAS* CreateCanvas(XBITMAP* target) {
  auto* canvas = static_cast<XCANVAS*>(IPIX_HOOKS.IPIX_HOOK_MALLOC(sizeof(XCANVAS)));
  if (canvas == nullptr) return nullptr;
  InitCanvas(canvas);
  if (AttachCanvas(canvas, target) != 0) {
    // After a failed attach the canvas owns no other memory, so freeing the struct is enough.
    IPIX_HOOKS.IPIX_HOOK_FREE(canvas);
    return nullptr;
  }
  return canvas;
}

// Releases the coverage bitmap, the arrays and the struct. The target and any source set from
// outside stay with their owner.
void DestroyCanvas(XCANVAS* canvas) {
  if (canvas == nullptr) return;
  if (canvas->coverage != nullptr) ReleaseBitmap(canvas->coverage);
  for (XARRAY* array : {&canvas->work, &canvas->path_array, &canvas->fixed}) SetArraySize(array, 0);
  IPIX_HOOKS.IPIX_HOOK_FREE(canvas);
}

// Needs an attached target. A clip from x = 200 to 300 on a bitmap 100 wide crosses over in the
// intersection and becomes the empty rectangle, so nothing is drawn.
void SetCanvasClip(XCANVAS* canvas, const XRECT* clip) {
  const XRECT whole = {0, 0, canvas->target->width, canvas->target->height};
  if (clip == nullptr) {
    canvas->clip = whole;
    return;
  }
  const XRECT cut = Intersect(*clip, whole);
  canvas->clip = cut.left > cut.right || cut.top > cut.bottom ? XRECT{0, 0, 0, 0} : cut;
}

// The level is stored reversed: 2 as 0, 1 as 1, 0 as 2, after clamping, so 7 counts as 2. Without
// a coverage bitmap there is nowhere to keep it and the call does nothing.
void SetCanvasQuality(XCANVAS* canvas, int32_t quality) {
  if (canvas->coverage == nullptr) return;
  const uint32_t stored = static_cast<uint32_t>(2 - std::clamp(quality, 0, 2));
  canvas->coverage->flags = (canvas->coverage->flags & ~IPIX_FLAG_AA_MASK) | stored << IPIX_FLAG_AA_SHIFT;
}

// Adds all the points or, on -1, none. The points must not come from this canvas's own path,
// because growing the array can free the block they are in.
int32_t AddPathPoints(XCANVAS* canvas, const XPATHPOINT* points, int32_t count) {
  if (count <= 0) return 0;
  // The first test is written as a subtraction so that it cannot overflow; the second keeps the
  // byte count within size_t.
  if (count > INT32_MAX - canvas->path_count ||
      static_cast<size_t>(canvas->path_count) + static_cast<size_t>(count) > SIZE_MAX / sizeof(XPATHPOINT))
    return -1;
  const size_t needed =
      (static_cast<size_t>(canvas->path_count) + static_cast<size_t>(count)) * sizeof(XPATHPOINT);
  if (!EnsureSize(&canvas->path_array, needed)) return -1;
  auto* path = reinterpret_cast<XPATHPOINT*>(canvas->path_array.data);
  std::memcpy(path + canvas->path_count, points, static_cast<size_t>(count) * sizeof(XPATHPOINT));
  canvas->path = path;
  canvas->path_count += count;
  return 0;
}

// Writes without a bounds check: the caller must already have made room for path_count points, as
// FillCanvasPath does.
int32_t PathToFixed(XCANVAS* canvas) {
  auto* fixed = reinterpret_cast<XPOINT*>(canvas->fixed.data);
  for (int32_t i = 0; i < canvas->path_count; ++i)
    fixed[i] = {ToFixed(canvas->path[i].x), ToFixed(canvas->path[i].y)};
  return 0;
}

// The path is left in place afterwards, so it can be filled again or extended. The fixed-point
// copy has its own array because FillPolygonFixed overwrites the work array.
int32_t FillCanvasPath(XCANVAS* canvas) {
  const int32_t count = canvas->path_count;
  if (count < 3) return IPIX_CANVAS_FEW_POINTS;
  const size_t bytes = static_cast<size_t>(count) * sizeof(XPOINT);
  if (canvas->fixed.size < bytes && SetArraySize(&canvas->fixed, std::max<size_t>(bytes, 256)) != 0)
    return IPIX_CANVAS_NO_BUFFER;
  PathToFixed(canvas);
  return FillPolygonFixed(canvas->target, reinterpret_cast<const XPOINT*>(canvas->fixed.data), count,
                          canvas->coverage, canvas->source, canvas->op, &canvas->clip, &canvas->work);
}

// The ear-cutting direction that matches the polygon's winding: 0 where its signed area is
// negative (the turns PolygonToTrapezoids takes with direction 0), 1 where it is positive. Only
// the sign matters, so doubles are exact enough and cannot overflow.
// Copies the outline without repeated points and without corners that do not turn. Ears are cut
// only at corners that turn, so a run of points on one line (common once a curve is rounded to
// whole pixels) would otherwise stop the cutting early; dropping them changes no area.
static int32_t DropStraightCorners(const XPOINT* points, int32_t count, XPOINT* out) {
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    out[kept++] = points[i];
    // Drops the middle of three points in line, then looks again, since the new neighbours may be
    // in line too: (0,0), (1,0), (2,0) becomes (0,0), (2,0).
    while (kept >= 3 && TurnSign(out[kept - 3], out[kept - 2], out[kept - 1]) == 0) {
      out[kept - 2] = out[kept - 1];
      --kept;
    }
    // Catches repeats when too few points remain for a turn test. The spike (0,0), (5,0), (0,0)
    // first loses its middle point, then the repeated one here.
    if (kept >= 2 && out[kept - 1].x == out[kept - 2].x && out[kept - 1].y == out[kept - 2].y) --kept;
  }
  // The seam where the outline closes.
  bool changed = true;
  // The first pass never tests corners that span the end and the start. Each round that continues
  // removes one point, so the loop ends; an outline without area can come out with fewer than
  // three points.
  while (changed && kept >= 3) {
    changed = false;
    if (TurnSign(out[kept - 2], out[kept - 1], out[0]) == 0 ||
        (out[kept - 1].x == out[0].x && out[kept - 1].y == out[0].y)) {
      --kept;
      changed = true;
    } else if (TurnSign(out[kept - 1], out[0], out[1]) == 0) {
      std::memmove(out, out + 1, sizeof(XPOINT) * static_cast<size_t>(kept - 1));
      --kept;
      changed = true;
    }
  }
  return kept;
}

// Sums cross products, giving twice the signed area. The square (0,0), (1,0), (1,1), (0,1) sums to
// 2 and gives 1; in reverse order it sums to -2 and gives 0, as does an area of zero.
static int32_t WindingDirection(const XPOINT* points, int32_t count) {
  double area = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    const XPOINT& a = points[i];
    const XPOINT& b = points[i + 1 == count ? 0 : i + 1];
    area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return area > 0.0 ? 1 : 0;
}

// The points must not lie in the work array, which is resized and overwritten here.
int32_t FillPolygonFixed(XBITMAP* target, const XPOINT* points, int32_t count, XBITMAP* coverage,
                         XSOURCE* source, int32_t op, const XRECT* clip, XARRAY* work) {
  if (count < 3) return IPIX_CANVAS_FEW_POINTS;
  // Keeps the byte size of two trapezoids per point within int32_t.
  if (count > INT32_MAX / static_cast<int32_t>(2 * sizeof(XTRAPEZOID))) return IPIX_CANVAS_NO_BUFFER;
  // Trapezoids get a buffer of their own because RenderTrapezoids reuses the work array for its
  // spans while still reading them.
  XTRAPEZOID stack_traps[kStackTrapezoidBytes / sizeof(XTRAPEZOID)];
  const ScratchBuffer trap_buffer(stack_traps, sizeof(stack_traps),
                                  static_cast<size_t>(count) * 2 * sizeof(XTRAPEZOID));
  auto* traps = trap_buffer.As<XTRAPEZOID>();
  if (traps == nullptr) return IPIX_CANVAS_NO_BUFFER;
  if (!EnsureSize(work, static_cast<size_t>(count) * 2 * sizeof(XPOINT))) return IPIX_CANVAS_NO_COPY;
  // The work array holds two runs of count points: scratch for the ear cutting, then the cleaned
  // outline. Keeping them apart lets the second attempt start from the outline again.
  auto* copy = reinterpret_cast<XPOINT*>(work->data);
  // Cut ears of the polygon's own winding first. Trying direction 0 blindly and switching only
  // when it yields nothing fills a convex polygon either way, but an almost convex one (a circle
  // rounded to whole pixels has small dents) of the other winding keeps just its dents.
  XPOINT* outline = copy + count;
  const int32_t corners = DropStraightCorners(points, count, outline);
  const int32_t first = WindingDirection(outline, corners);
  int32_t made = PolygonToTrapezoids(traps, outline, corners, first, copy);
  if (made == 0) made = PolygonToTrapezoids(traps, outline, corners, 1 - first, copy);
  if (made == 0) return IPIX_CANVAS_DEGENERATE;
  return RenderTrapezoids(target, traps, made, coverage, source, op, clip, work);
}

// Coverage is computed relative to the visible area's top left corner, so an area from (100, 50)
// to (180, 90) uses only the first 80 columns and 40 rows of the coverage bitmap. The trapezoids
// must not lie in the work array.
int32_t RenderTrapezoids(XBITMAP* target, const XTRAPEZOID* traps, int32_t count, XBITMAP* coverage,
                         XSOURCE* source, int32_t op, const XRECT* clip, XARRAY* work) {
  XRECT bounds;
  if (TrapezoidBounds(traps, count, &bounds) == 0) return IPIX_CANVAS_NO_TRAPEZOID;
  const XRECT whole = {0, 0, target->width, target->height};
  XRECT area = Intersect(Intersect(clip != nullptr ? *clip : whole, whole), bounds);
  if (area.left > area.right || area.top > area.bottom) area = {0, 0, 0, 0};
  const int32_t x0 = area.left, y0 = area.top;
  // The area is also cut to the coverage bitmap, which may be smaller than the target; whatever
  // lies beyond is not drawn.
  const int32_t width = std::min(area.right - x0, coverage->width);
  const int32_t height = std::min(area.bottom - y0, coverage->height);
  if (width <= 0 || height <= 0) return IPIX_CANVAS_CLIPPED;

  const bool solid = IsSolid(source);
  const size_t row_bytes = solid ? 0 : static_cast<size_t>(width) * 4;
  // Room for two spans per row and ten more. They follow the row of generated 4-byte pixels, which
  // a solid source does not need.
  const size_t span_bytes = (static_cast<size_t>(height) + 5) * 2 * sizeof(XSPAN);
  if (!EnsureSize(work, row_bytes + span_bytes)) return IPIX_CANVAS_NO_WORK;
  auto* row = reinterpret_cast<uint32_t*>(work->data);
  auto* spans = reinterpret_cast<XSPAN*>(work->data + row_bytes);
  const XRECT local = {0, 0, width, height};
  const int32_t quality = GetAntialiasMode(coverage);
  const int32_t span_count = TrapezoidsToSpans(traps, count, quality, spans, -x0, -y0, &local);

  const int32_t format = GetBitmapFormat(target);
  const IPIX_FILL fill = LookupFill(format, op);
  const IPIX_BLEND blend = LookupBlend(format, op);
  // The bitmap still holds coverage from earlier shapes. Only the spans are cleared, as the loop
  // below reads nothing outside them.
  for (int32_t i = 0; i < span_count; ++i)
    std::memset(coverage->rows[spans[i].y] + spans[i].x, 0, static_cast<size_t>(spans[i].width));
  RasterizeTrapezoids(coverage, traps, count, -x0, -y0, &local);

  const XPALETTE* palette = PaletteOf(target, IPIX_PALETTE_DESTINATION);
  for (int32_t i = 0; i < span_count; ++i) {
    const XSPAN& s = spans[i];
    const uint8_t* cover = coverage->rows[s.y] + s.x;
    uint8_t* line = target->rows[y0 + s.y];
    // A solid colour goes straight to the fill routine. Other sources first generate the span's
    // pixels into the row buffer, and a span that cannot be generated is skipped.
    if (solid) {
      fill(line, x0 + s.x, s.width, source->colour, cover, palette);
    } else if (GenerateSourceSpan(source, x0 + s.x, y0 + s.y, s.width, row, cover) == 0) {
      blend(line, x0 + s.x, s.width, row, cover, palette);
    }
  }
  return 0;
}

// Replaces the path with the line's outline and fills it. -1 for a line without length, a width of
// 0.01 or less, or offsets that cannot be stored; 0 does not tell whether pixels were drawn, as
// the fill may be clipped away.
int32_t DrawThickLine(XCANVAS* canvas, double x0, double y0, double x1, double y1) {
  canvas->path_count = 0;
  const double dx = x1 - x0, dy = y1 - y0;
  const double length = std::sqrt(dx * dx + dy * dy);
  const double w = canvas->line_width;
  // Written as a negated comparison so that a NaN width is refused too.
  if (length == 0 || !(w > 0.01)) return -1;
  // The normal, half a width long. A line from (0,0) to (10,0) of width 1 gets (0, 0.5), and so
  // the corners (0,-0.5), (0,0.5), (10,0.5), (10,-0.5). From width 1.5 on, the ends are rounded.
  const double nx = -dy * (w / 2) / length, ny = dx * (w / 2) / length;
  if (w < 1.5) {
    AppendPathPoint(canvas, x0 - nx, y0 - ny);
    AppendPathPoint(canvas, x0 + nx, y0 + ny);
    AppendPathPoint(canvas, x1 + nx, y1 + ny);
    AppendPathPoint(canvas, x1 - nx, y1 - ny);
  } else {
    const double hw = w / 2;
    // Points per round end grow with the half width: width 10 gives 5 + 1 = 6, and 8 is the limit
    // up to a half width of 30.
    const int32_t segments = hw <= 30   ? std::min(static_cast<int32_t>(hw) + 1, 8)
                             : hw < 70  ? 24
                             : hw < 150 ? 48
                             : hw < 250 ? 60
                                        : 70;
    if (!EnsureSize(&canvas->work, static_cast<size_t>(segments) * sizeof(XPATHPOINT))) return -1;
    // Borrowing the work array is possible because appending touches only the path array, and the
    // offsets are used up before FillCanvasPath overwrites them.
    auto* offsets = reinterpret_cast<XPATHPOINT*>(canvas->work.data);
    const double step = kPi / (segments + 2);
    // Angles increase from the normal, which swings the first cap behind the start point: for a
    // line to the right, 90 degrees moves on through 180.
    const double a0 = std::atan2(ny, nx);
    AppendPathPoint(canvas, x0 + nx, y0 + ny);
    for (int32_t k = 1; k <= segments; ++k) {
      const double ox = hw * std::cos(a0 + k * step), oy = hw * std::sin(a0 + k * step);
      // The end cap is the start cap turned by half a circle, so the negated offsets serve it
      // without more trigonometry and keep the outline going round the same way.
      offsets[k - 1] = {-ox, -oy};
      AppendPathPoint(canvas, x0 + ox, y0 + oy);
    }
    AppendPathPoint(canvas, x0 - nx, y0 - ny);
    AppendPathPoint(canvas, x1 - nx, y1 - ny);
    for (int32_t k = 1; k <= segments; ++k)
      AppendPathPoint(canvas, x1 + offsets[k - 1].x, y1 + offsets[k - 1].y);
    AppendPathPoint(canvas, x1 + nx, y1 + ny);
  }
  FillCanvasPath(canvas);
  return 0;
}

// Builds the trapezoids directly, without ear cutting and without touching the path. They are kept
// in the fixed array because RenderTrapezoids needs the work array.
int32_t FillCanvasEllipse(XCANVAS* canvas, double cx, double cy, double rx, double ry) {
  const int64_t m = int64_t{TruncateToInt32(std::min(std::max(rx, ry), kLargestPixel))} + 1;
  // Steps per quarter of the ellipse, by the larger radius: 5 gives m = 6 and 5 steps, 60 gives 7,
  // and 500 gives 501 / 10 = 50.
  const int64_t n = m < 2 ? 4 : m < 10 ? 5 : m < 50 ? 6 : m < 100 ? 7 : m < 200 ? 10 : m / 10;
  if (!EnsureSize(&canvas->fixed, static_cast<size_t>(n + 1) * 2 * sizeof(XTRAPEZOID)))
    return IPIX_CANVAS_NO_ELLIPSE;
  auto* traps = reinterpret_cast<XTRAPEZOID*>(canvas->fixed.data);
  // Walks a quarter from the top (0, ry) to the side (rx, 0). Both ends are given exactly, so
  // rounding in the cosine or sine cannot shift the tip or the middle.
  auto point = [&](int64_t i) {
    if (i == 0) return XPATHPOINT{0, ry};
    if (i == n) return XPATHPOINT{rx, 0};
    const double a = kHalfPi - kHalfPi * static_cast<double>(i) / static_cast<double>(n);
    return XPATHPOINT{rx * std::cos(a), ry * std::sin(a)};
  };
  auto fixed = [](double x, double y) { return XPOINT{ToFixed(x), ToFixed(y)}; };
  for (int64_t i = 0; i < n; ++i) {
    const XPATHPOINT p = point(i), q = point(i + 1);
    // Each step makes a band above the centre and its mirror image below. With radius 100 there
    // are 10 steps, and the first upper band runs from cy - 100 to about cy - 98.77. Neighbouring
    // bands compute their common edge from the same point, so they meet exactly.
    traps[2 * i] = {ToFixed(cy - p.y), ToFixed(cy - q.y),
                    XLINE{fixed(cx - p.x, cy - p.y), fixed(cx - q.x, cy - q.y)},
                    XLINE{fixed(cx + p.x, cy - p.y), fixed(cx + q.x, cy - q.y)}};
    traps[2 * i + 1] = {ToFixed(cy + q.y), ToFixed(cy + p.y),
                        XLINE{fixed(cx - q.x, cy + q.y), fixed(cx - p.x, cy + p.y)},
                        XLINE{fixed(cx + q.x, cy + q.y), fixed(cx + p.x, cy + p.y)}};
  }
  return RenderTrapezoids(canvas->target, traps, static_cast<int32_t>(2 * n), canvas->coverage,
                          canvas->source, canvas->op, &canvas->clip, &canvas->work);
}

// The caller owns the returned canvas and must pass it to DestroyCanvas. Null for a null bitmap or
// when the canvas cannot be made; a null clip leaves the whole bitmap open.
XCANVAS* BeginBitmapDrawing(XBITMAP* bitmap, uint32_t colour, const XRECT* clip) {
  if (bitmap == nullptr) return nullptr;
  SetFormatA8R8G8B8(bitmap);
  SelectRoutines();
  InitPixelEngine();
  XCANVAS* canvas = CreateCanvas(bitmap);
  if (canvas == nullptr) return nullptr;
  if (clip != nullptr) SetCanvasClip(canvas, clip);
  canvas->colour = colour;
  canvas->solid.colour = colour;
  canvas->source = &canvas->solid;
  return canvas;
}

void DrawBitmapLine(XBITMAP* bitmap, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width,
                    uint32_t colour, const XRECT* clip) {
  if (bitmap == nullptr || width <= 0) return;
  XCANVAS* canvas = BeginBitmapDrawing(bitmap, colour, clip);
  if (canvas == nullptr) return;
  canvas->line_width = width;
  // Equal end points draw nothing, since DrawThickLine refuses a line without length.
  DrawThickLine(canvas, x0, y0, x1, y1);
  DestroyCanvas(canvas);
}

void DrawBitmapCircle(XBITMAP* bitmap, int32_t cx, int32_t cy, int32_t radius, uint32_t colour,
                      const XRECT* clip) {
  DrawBitmapEllipse(bitmap, cx, cy, radius, radius, colour, clip);
}

// Fills the shape rather than outlining it. A radius of zero or less returns before the bitmap is
// touched.
void DrawBitmapEllipse(XBITMAP* bitmap, int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t colour,
                       const XRECT* clip) {
  if (bitmap == nullptr || rx <= 0 || ry <= 0) return;
  XCANVAS* canvas = BeginBitmapDrawing(bitmap, colour, clip);
  if (canvas == nullptr) return;
  FillCanvasEllipse(canvas, cx, cy, rx, ry);
  DestroyCanvas(canvas);
}

}  // namespace KivLib
