#include "pixel/core/TransformDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pixel/core/BitmapFormat.h"
#include "pixel/core/Convert.h"
#include "pixel/core/KernelLookup.h"
#include "pixel/core/Rasterizer.h"
#include "pixel/core/SamplerTable.h"
#include "pixel/kernels/PixelTables.h"

namespace KivLib {

namespace {

constexpr int32_t kStackWork = 16384;
constexpr uint32_t kNoColour = 0xFFFFFFFFu;
constexpr double kDegree = 0.017453292519444445;

bool Near(int64_t value, int64_t target) { return value - target >= -2 && value - target <= 2; }

// v / w in 16.16, 64-bit and truncating; the quotient keeps its low 32 bits.
int32_t DivideFixed(int32_t v, int32_t w) { return static_cast<int32_t>(int64_t{v} * 65536 / w); }

int32_t WholePart(int32_t v) { return v >> 16; }

// The translate sampler takes unit steps only; a nearly whole-pixel matrix with a trace of
// perspective can leave a line that is not one once w is divided out.
bool IsUnitLine(const XVECTOR& start, const XVECTOR& step) {
  const auto within = [](int32_t v, int32_t target) {
    return v - int64_t{target} >= -3 && v - int64_t{target} <= 3;
  };
  return within(step.x, 65536) && within(step.y, 0) && within(step.w, 0) && within(start.w, 65536);
}

// The sampled row at the start of the work area, then the mask record, its row table and its row.
struct XDRAWWORK {
  uint32_t* row;
  XBITMAP* mask;
};

XDRAWWORK LayOutWork(void* work, int32_t width) {
  auto* bytes = static_cast<uint8_t*>(work);
  const size_t record = static_cast<size_t>(TransformWorkSize(width)) - sizeof(XBITMAP) - sizeof(uint8_t*) -
                        static_cast<size_t>((width + 3) / 4 * 4);
  auto* mask = reinterpret_cast<XBITMAP*>(bytes + record);
  auto** rows = reinterpret_cast<uint8_t**>(bytes + record + sizeof(XBITMAP));
  uint8_t* pixels = bytes + record + sizeof(XBITMAP) + sizeof(uint8_t*);
  *rows = pixels;
  *mask = {width, 1, 8, (width + 3) / 4 * 4, 0, 0, 0, pixels, nullptr, rows};
  return {static_cast<uint32_t*>(work), mask};
}

// The pixel box of the quad widened by two pixels each way and cut to the destination.
int32_t WorkWidth(const XBITMAP* dest, const XPOINT quad[4]) {
  int32_t lo = WholePart(quad[0].x), hi = lo;
  for (int32_t i = 1; i < 4; ++i) {
    lo = std::min(lo, WholePart(quad[i].x));
    hi = std::max(hi, WholePart(quad[i].x));
  }
  const int32_t left = std::max(lo - 2, 0), right = std::min(hi + 2, dest->width);
  return right > left ? right - left : 0;
}

bool IsWholePixelBlit(const XPOINT quad[4], const XRECT& rect) {
  const XPOINT &p0 = quad[0], &p1 = quad[1], &p2 = quad[2], &p3 = quad[3];
  return p0.x == p1.x && p2.x == p3.x && p0.y == p3.y && p1.y == p2.y && (p0.x & 0xFFFF) == 0 &&
         (p0.y & 0xFFFF) == 0 && (p2.x & 0xFFFF) == 0 && (p2.y & 0xFFFF) == 0 &&
         (int64_t{p2.x} - p0.x) >> 16 == int64_t{rect.right} - rect.left &&
         (int64_t{p2.y} - p0.y) >> 16 == int64_t{rect.bottom} - rect.top;
}

int32_t DrawWholePixels(XBITMAP* dest, const XPOINT quad[4], const XBITMAP* source, const XRECT& rect,
                        uint32_t colour, int32_t flags, void* work) {
  int32_t x = WholePart(quad[0].x), y = WholePart(quad[0].y), sx = rect.left, sy = rect.top;
  int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (ClipBlitRects(dest, &x, &y, source, &sx, &sy, &width, &height, nullptr) != 0) return -1;
  const int32_t mode = (flags & IPIX_DRAW_ADD) != 0    ? IPIX_CONVERT_ADD
                       : (flags & IPIX_DRAW_COPY) != 0 ? IPIX_CONVERT_STORE
                                                       : IPIX_CONVERT_OVER;
  ConvertRows(GetBitmapFormat(dest), dest->rows[y], dest->pitch, x, GetBitmapFormat(source), source->rows[sy],
              source->pitch, sx, width, height, colour, mode, 0, PaletteOf(dest, IPIX_PALETTE_DESTINATION),
              PaletteOf(source, IPIX_PALETTE_SOURCE), work);
  return 0;
}

// A rectangle whose corners lie on whole pixels covers each of its pixels wholly and no other, in
// every anti-aliasing mode, so its coverage rows are 255 over the columns drawn and need no edge
// walk.
bool IsWholePixelRectangle(const XPOINT quad[4]) {
  for (int32_t i = 0; i < 4; ++i) {
    const XPOINT &p = quad[i], &q = quad[(i + 1) % 4];
    if ((p.x & 0xFFFF) != 0 || (p.y & 0xFFFF) != 0 || (p.x != q.x && p.y != q.y)) return false;
  }
  return true;
}

// Every turn of the quad goes one way, or none goes the negative way.
bool IsConvex(const XPOINT quad[4]) {
  int32_t negative = 0;
  for (int32_t i = 0; i < 4; ++i)
    if (TurnSign(quad[(i + 3) % 4], quad[i], quad[(i + 1) % 4]) < 0) ++negative;
  return negative == 0 || negative == 4;
}

// The pixel columns [*x0, *x1) that the valid trapezoids touch on row r, which are copied to
// `touching` (as many as *touched); false when none covers the row. A trapezoid whose rows miss
// row r has no sample row on it, so rasterizing the ones copied gives the row's whole coverage.
bool RowExtent(const XTRAPEZOID* traps, int32_t count, int32_t r, int64_t* x0, int64_t* x1,
               XTRAPEZOID* touching, int32_t* touched) {
  const int64_t top = int64_t{r} * 65536, bottom = top + 65535;
  *touched = 0;
  for (int32_t i = 0; i < count; ++i) {
    const XTRAPEZOID& t = traps[i];
    if (r < (t.top >> 16) || r >= (int64_t{t.bottom} + 65535) >> 16) continue;
    const int64_t lx = std::min(LineXAt(t.left, top, false), LineXAt(t.left, bottom, false)) >> 16;
    const int64_t rx = (std::max(LineXAt(t.right, top, true), LineXAt(t.right, bottom, true)) + 65535) >> 16;
    *x0 = *touched > 0 ? std::min(*x0, lx) : lx;
    *x1 = *touched > 0 ? std::max(*x1, rx) : rx;
    touching[(*touched)++] = t;
  }
  return *touched > 0;
}

// Keeps the trapezoids that can be walked, in order; neither the row extents nor the rasterizer
// use the others, and checking once spares every row the check.
int32_t KeepValid(XTRAPEZOID* traps, int32_t count) {
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i)
    if (IsValidTrapezoid(traps[i])) traps[kept++] = traps[i];
  return kept;
}

// Each part of a row: the first and last 8 pixels are blended with their coverage, and a middle
// that is fully covered from 8 pixels in at both ends without it.
void BlendRow(IPIX_BLEND blend, uint8_t* pixels, int32_t x, int32_t count, const uint32_t* row,
              const uint8_t* coverage, const XPALETTE* palette) {
  if (count >= 24 && coverage[7] == 255 && coverage[count - 8] == 255) {
    blend(pixels, x, 8, row, coverage, palette);
    blend(pixels, x + 8, count - 16, row + 8, nullptr, palette);
    blend(pixels, x + count - 8, 8, row + count - 8, coverage + count - 8, palette);
    return;
  }
  blend(pixels, x, count, row, coverage, palette);
}

// A coordinate in pixels as 16.16, truncated; false when it is not finite or beyond 32767 px.
bool ToFixed(double v, int32_t* out) {
  if (!(v >= -32767.0 && v <= 32767.0)) return false;
  *out = static_cast<int32_t>(v * 65536.0);
  return true;
}

// The corners of the whole source about its point (cx, cy): top-left, bottom-left, bottom-right,
// top-right.
void SourceCorners(const XBITMAP* source, double cx, double cy, double x[4], double y[4]) {
  const double w = source->width, h = source->height;
  const double xs[4] = {-cx, -cx, w - cx, w - cx}, ys[4] = {-cy, h - cy, h - cy, -cy};
  std::memcpy(x, xs, sizeof(xs));
  std::memcpy(y, ys, sizeof(ys));
}

}  // namespace

IPIX_SAMPLER SelectSampler(const XBITMAP* source, const XMATRIX* matrix) {
  int32_t transform = IPIX_TRANSFORM_GENERAL;
  if (matrix == nullptr || IsScaledIdentity(matrix) || IsWholePixelTranslate(matrix))
    transform = IPIX_TRANSFORM_TRANSLATE;
  else if (IsScaleTranslate(matrix))
    transform = IPIX_TRANSFORM_SCALE;
  const int32_t format = GetBitmapFormat(source);
  const int32_t wrap = GetWrapMode(source);
  const bool bilinear = GetFilter(source) == IPIX_FILTER_BILINEAR;
  BuildSamplerTable();
  if (format < 0) return nullptr;
  // A nearest sample needs no whole-pixel offset to be read by translation.
  const int32_t entry = !bilinear && (matrix == nullptr || IsTranslate(matrix))
                            ? SamplerEntry(IPIX_TRANSFORM_TRANSLATE, wrap, false)
                            : SamplerEntry(transform, wrap, bilinear);
  const IPIX_SAMPLER sampler = IPIX_SAMPLER_TABLE[format][entry].second;
  return sampler != nullptr ? sampler : SampleGeneric;
}

int32_t SampleSpan(const XBITMAP* source, int32_t x, int32_t y, int32_t count, uint32_t* out,
                   const XMATRIX* matrix, IPIX_SAMPLER sampler, const uint8_t* coverage, const XRECT* rect) {
  // Wrapping arithmetic: a pixel centre beyond 32767 px has no 16.16 position anyway.
  XVECTOR start = {static_cast<int32_t>(static_cast<uint32_t>(x) * 65536u + 32768u),
                   static_cast<int32_t>(static_cast<uint32_t>(y) * 65536u + 32768u), 65536};
  XVECTOR step = {65536, 0, 0};
  if (matrix != nullptr) {
    if (TransformPoint(matrix, &start) != 0) return -1;
    step = {matrix->m[0][0], matrix->m[1][0], matrix->m[2][0]};
  }
  if (Near(step.w, 0)) {
    step.w = 0;
    if (Near(start.w, 65536)) {
      start.w = 65536;
    } else {
      start.x = DivideFixed(start.x, start.w);
      start.y = DivideFixed(start.y, start.w);
      step.x = DivideFixed(step.x, start.w);
      step.y = DivideFixed(step.y, start.w);
      start.w = 65536;
    }
  }
  const XRECT whole = {0, 0, source->width, source->height};
  if (rect == nullptr) rect = &whole;
  if (sampler == SampleTranslate && !IsUnitLine(start, step))
    sampler = GeneralSampler(source, GetFilter(source) == IPIX_FILTER_BILINEAR);
  if (sampler == nullptr) sampler = SampleGeneric;
  sampler(source, out, count, &start, &step, coverage, rect);
  return 0;
}

int32_t DrawTransformedBitmapEx(XBITMAP* dest, const XPOINT quad[4], const XBITMAP* source,
                                const XRECT* source_rect, uint32_t colour, int32_t flags, void* work) {
  if (work == nullptr) return TransformWorkSize(WorkWidth(dest, quad));
  const XRECT rect = source_rect != nullptr ? *source_rect : XRECT{0, 0, source->width, source->height};
  const int32_t dest_format = GetBitmapFormat(dest), source_format = GetBitmapFormat(source);
  if (dest_format < 0 || source_format < 0) return -10;
  if (IsWholePixelBlit(quad, rect)) return DrawWholePixels(dest, quad, source, rect, colour, flags, work);
  if (!IsConvex(quad)) return -2;

  XTRAPEZOID traps[4];
  int32_t count = TriangleToTrapezoids(traps, quad[0], quad[1], quad[2]);
  count += TriangleToTrapezoids(traps + count, quad[2], quad[3], quad[0]);
  if (count == 0) return -3;
  XRECT box;
  TrapezoidBounds(traps, count, &box);
  box = {std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, dest->width),
         std::min(box.bottom, dest->height)};
  if (box.left > box.right || box.top > box.bottom) box = {0, 0, 0, 0};
  const int32_t width = box.right - box.left, height = box.bottom - box.top;
  if (width <= 0 || height <= 0) return -4;
  if (dest->width <= 0 || dest->height <= 0) return -5;
  if (rect.left >= rect.right || rect.top >= rect.bottom) return -6;

  const auto fixed = [](int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) << 16); };
  const XPOINT corners[4] = {{fixed(rect.left), fixed(rect.top)},
                             {fixed(rect.left), fixed(rect.bottom)},
                             {fixed(rect.right), fixed(rect.bottom)},
                             {fixed(rect.right), fixed(rect.top)}};
  XMATRIX matrix;
  if ((flags & IPIX_DRAW_AFFINE) != 0) {
    if (AffineTransformFromTriangle(&matrix, quad, corners) != 0) return -8;
  } else if (PerspectiveTransformFromQuad(&matrix, quad, corners) != 0) {
    return -7;
  }

  const XDRAWWORK area = LayOutWork(work, width);
  SetBitmapFormat(area.mask, IPIX_FMT_A8);
  const int32_t aa = GetAntialiasMode(dest);
  area.mask->flags |= static_cast<uint32_t>(aa) << IPIX_FLAG_AA_SHIFT;
  uint8_t* coverage = area.mask->pixels;
  if (aa != IPIX_AA_OFF) std::memset(coverage, 0, static_cast<size_t>(width));

  const IPIX_SAMPLER sampler = SelectSampler(source, &matrix);
  const IPIX_BLEND blend =
      LookupBlend(dest_format, (flags & IPIX_DRAW_ADD) != 0 ? IPIX_OP_ADD : IPIX_OP_OVER);
  const IPIX_STORE store = LookupStore(dest_format);
  const XPALETTE* palette = PaletteOf(dest, IPIX_PALETTE_DESTINATION);
  const XRECT clip = {0, 0, width, 1};
  const int32_t valid = KeepValid(traps, count);
  XTRAPEZOID touching[4];
  int32_t touched = 0;
  const bool whole_rectangle = IsWholePixelRectangle(quad);
  for (int32_t r = box.top; r < box.bottom; ++r) {
    int64_t xmin = 0, xmax = 0;
    if (!RowExtent(traps, valid, r, &xmin, &xmax, touching, &touched) || xmin >= xmax || xmax <= box.left ||
        xmin >= box.left + width || r < 0 || r >= dest->height)
      continue;
    const int32_t x0 = static_cast<int32_t>(std::max<int64_t>(xmin, box.left));
    const int32_t len = static_cast<int32_t>(std::min<int64_t>(xmax, box.right)) - x0;
    if (len <= 0) continue;
    uint8_t* cover = coverage + (x0 - box.left);
    if (aa != IPIX_AA_OFF && whole_rectangle)
      std::memset(cover, 255, static_cast<size_t>(len));
    else if (aa != IPIX_AA_OFF)
      RasterizeTrapezoids(area.mask, touching, touched, -box.left, -r, &clip);
    if (SampleSpan(source, x0, r, len, area.row, &matrix, sampler, nullptr, &rect) == 0) {
      if (colour != kNoColour) ModulateSpan(area.row, len, colour);
      uint8_t* pixels = dest->rows[r];
      if ((flags & IPIX_DRAW_COPY) != 0)
        store(pixels, area.row, x0, len, palette);
      else if (aa == IPIX_AA_OFF)
        blend(pixels, x0, len, area.row, nullptr, palette);
      else
        BlendRow(blend, pixels, x0, len, area.row, cover, palette);
    }
    // The whole mask row, in case an edge sample fell outside the columns blended.
    if (aa != IPIX_AA_OFF) std::memset(coverage, 0, static_cast<size_t>(width));
  }
  return 0;
}

int32_t DrawTransformedBitmap(XBITMAP* dest, const XPOINT quad[4], const XBITMAP* source,
                              const XRECT* source_rect, uint32_t colour, int32_t flags) {
  if (DrawTransformedBitmapEx(dest, quad, source, source_rect, colour, flags, nullptr) > kStackWork)
    return -1;
  alignas(XBITMAP) uint8_t work[kStackWork];
  return DrawTransformedBitmapEx(dest, quad, source, source_rect, colour, flags, work);
}

int32_t RotateScaleBitmap(XBITMAP* dest, const XBITMAP* source, double dx, double dy, double cx, double cy,
                          double sx, double sy, double angle) {
  double x[4], y[4];
  SourceCorners(source, cx, cy, x, y);
  for (int32_t i = 0; i < 4; ++i) {
    if (sx != 1.0) x[i] *= sx;
    if (sy != 1.0) y[i] *= sy;
  }
  if (angle != 0.0) {
    const double t = angle * -kDegree, c = std::cos(t), s = std::sin(t);
    for (int32_t i = 0; i < 4; ++i) {
      const double turned_x = c * x[i] - s * y[i];
      y[i] = s * x[i] + c * y[i];
      x[i] = turned_x;
    }
  }
  XPOINT quad[4];
  for (int32_t i = 0; i < 4; ++i)
    if (!ToFixed(x[i] + dx, &quad[i].x) || !ToFixed(y[i] + dy, &quad[i].y)) return IPIX_DRAW_CORNER_RANGE;
  return DrawTransformedBitmap(dest, quad, source, nullptr, kNoColour, IPIX_DRAW_AFFINE);
}

int32_t FlipBitmap(XBITMAP* dest, const XBITMAP* source, double dx, double dy, double depth, double cx,
                   double cy, double sx, double sy, double ax, double ay, double az) {
  if (ax == 0.0 && ay == 0.0) return RotateScaleBitmap(dest, source, dx, dy, cx, cy, sx, sy, az);
  double x[4], y[4];
  SourceCorners(source, cx, cy, x, y);
  const double a = ax * kDegree, b = ay * kDegree, g = az * -kDegree;
  const double eye = (depth + 2.0) * std::max(source->width * sx, source->height * sy);
  XPOINT quad[4];
  for (int32_t i = 0; i < 4; ++i) {
    const double X = x[i] * sx, Y = y[i] * sy;
    const double y1 = Y * std::cos(a), z1 = Y * std::sin(a);
    const double x2 = z1 * std::sin(b) + X * std::cos(b), z2 = z1 * std::cos(b) - X * std::sin(b);
    const double x3 = x2 * std::cos(g) - y1 * std::sin(g), y3 = x2 * std::sin(g) + y1 * std::cos(g);
    // A corner at or behind the eye has no image on the screen.
    const double distance = z2 + eye;
    if (!(distance > 0.0)) return IPIX_DRAW_CORNER_RANGE;
    if (!ToFixed(x3 * eye / distance + dx, &quad[i].x) || !ToFixed(y3 * eye / distance + dy, &quad[i].y))
      return IPIX_DRAW_CORNER_RANGE;
  }
  // The normal (0, 0, 1) turned the same way; the more it faces away, the darker the picture.
  const double nx = std::cos(a) * std::sin(b), ny = -std::sin(a), nz = std::cos(a) * std::cos(b);
  const double turned_x = nx * std::cos(g) - ny * std::sin(g), turned_y = nx * std::sin(g) + ny * std::cos(g);
  const double length = std::sqrt(turned_x * turned_x + turned_y * turned_y + nz * nz);
  const double facing = length > 0.0 ? std::fabs(nz / length) : 0.0;
  const uint32_t level = 64 + static_cast<uint32_t>(191.0 * std::min(facing, 1.0));
  return DrawTransformedBitmap(dest, quad, source, nullptr, 0xFF000000u + level * 0x010101u, 0);
}

}  // namespace KivLib
