// Runs a script of shapes, rasterizer calls, transformed drawings and effects on bitmaps, every
// number from the input: coordinates at the ends of the int32 range, matrices and angles that are
// huge or not finite, radii of any size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzBitmaps.h"
#include "FuzzInput.h"
#include "pixel/core/BitmapEffects.h"
#include "pixel/core/BitmapFormat.h"
#include "pixel/core/Canvas.h"
#include "pixel/core/Gloss.h"
#include "pixel/core/Rasterizer.h"
#include "pixel/core/RoundCorners.h"
#include "pixel/core/SpanSource.h"
#include "pixel/core/TransformDraw.h"

using namespace KivLib;
using kivfuzz::AnyRect;
using kivfuzz::FuzzInput;

namespace {

// An upper bound only: the loop in LLVMFuzzerTestOneInput also stops once the input runs out, so
// short inputs take fewer steps.
constexpr int32_t kStepsPerRun = 16;
constexpr int32_t kLargestPolygon = 12;
// Blur radii and glossy sizes beyond the stack blur's largest radius, yet not so large that a run
// spends its time clearing a huge shadow.
constexpr int32_t kLargestRadius = 300;

// Positions rise from 0 to 65536, so the middle stop at 20000 lies about 31 percent along. The
// gradients below give the length as a literal 3, which has to follow when a stop is added or
// removed.
const XGRADIENTSTOP kStops[] = {{0, 0xFF000000u}, {20000, 0x80FF0000u}, {65536, 0xFFFFFFFFu}};

XPOINT Point(FuzzInput& in) {
  // 16.16 points: mostly inside a small bitmap, now and then at the ends of the range.
  return {in.Coordinate(kivfuzz::kLargestSide << 16), in.Coordinate(kivfuzz::kLargestSide << 16)};
}

double Real(FuzzInput& in) { return in.Real(4 * kivfuzz::kLargestSide); }

// A solid, gradient or bitmap paint source for the canvas.
void ChooseSource(FuzzInput& in, XCANVAS* canvas, XSOURCE* source, XMATRIX* matrix, const XBITMAP* picture) {
  *source = {};
  // The whole matrix is drawn before the kind is known, so it uses up input even when the last
  // coin leaves it off or the solid paint returns early.
  for (auto& row : matrix->m)
    for (int32_t& m : row) m = in.Coordinate(1 << 17);
  switch (in.Byte() % 5) {
    case 0:
      // The solid paint lives inside the canvas, so the caller's source stays empty and neither
      // the matrix nor PrepareSource is applied.
      canvas->source = &canvas->solid;
      return;
    case 1:
      source->kind = IPIX_SOURCE_LINEAR;
      source->gradient = {in.Range(0, 3), in.Word(), 3, kStops};
      source->linear = {Point(in), Point(in)};
      break;
    case 2:
      SetRadialSource(source, Point(in), Point(in), in.Coordinate(1 << 20), in.Coordinate(1 << 20), kStops);
      break;
    case 3:
      source->kind = IPIX_SOURCE_CONICAL;
      source->gradient = {in.Range(0, 3), in.Word(), 3, kStops};
      source->conical = {Point(in), Real(in)};
      break;
    default:
      source->kind = IPIX_SOURCE_BITMAP;
      source->bitmap = const_cast<XBITMAP*>(picture);
      source->rect = {0, 0, picture->width, picture->height};
      break;
  }
  if (in.Byte() % 2) source->matrix = matrix;
  // Runs after the kind, geometry and matrix are in place; a field set later would not be seen by
  // it.
  PrepareSource(source);
  canvas->source = source;
}

// Paints one path, line or ellipse through a canvas that lives for this call alone. The canvas may
// point to the local source, and that to the local matrix, so both must outlive the drawing;
// DestroyCanvas runs while they are still in scope.
void CanvasStep(FuzzInput& in, XBITMAP* target, XBITMAP* picture) {
  XCANVAS* canvas = CreateCanvas(target);
  if (canvas == nullptr) return;
  SetCanvasQuality(canvas, in.Range(-1, 3));
  const XRECT clip = AnyRect(in);
  SetCanvasClip(canvas, in.Byte() % 2 ? &clip : nullptr);
  canvas->op = in.Range(0, 3);
  canvas->line_width = Real(in);
  XSOURCE source;
  XMATRIX matrix;
  ChooseSource(in, canvas, &source, &matrix, picture);
  switch (in.Byte() % 3) {
    case 0: {
      XPATHPOINT points[kLargestPolygon];
      const int32_t count = in.Range(0, kLargestPolygon);
      for (int32_t i = 0; i < count; ++i) points[i] = {Real(in), Real(in)};
      // A negative result skips the fill. A count of 0 is passed on too, so the empty path gets
      // tried.
      if (AddPathPoints(canvas, points, count) >= 0) FillCanvasPath(canvas);
      break;
    }
    case 1: {
      // Named locals fix the order in which the input is read; as call arguments the four reads
      // could happen in whatever order the compiler picks.
      const double x0 = Real(in), y0 = Real(in), x1 = Real(in), y1 = Real(in);
      DrawThickLine(canvas, x0, y0, x1, y1);
      break;
    }
    default: {
      const double cx = Real(in), cy = Real(in), rx = Real(in), ry = Real(in);
      FillCanvasEllipse(canvas, cx, cy, rx, ry);
      break;
    }
  }
  DestroyCanvas(canvas);
}

void RasterizerStep(FuzzInput& in, XBITMAP* mask) {
  XPOINT points[kLargestPolygon], work[kLargestPolygon];
  XTRAPEZOID traps[2 * kLargestPolygon];
  const int32_t count = in.Range(0, kLargestPolygon);
  for (int32_t i = 0; i < count; ++i) points[i] = Point(in);
  // A triangle needs three points, so a smaller count goes to the polygon routine whatever the
  // byte says. With count 2 and an even byte, points[2] was not filled, and the second half of the
  // test keeps it from being read.
  int32_t made = in.Byte() % 2 || count < 3 ? PolygonToTrapezoids(traps, points, count, in.Byte() % 2, work)
                                            : TriangleToTrapezoids(traps, points[0], points[1], points[2]);
  // The mask is shared by the steps of a run, so the old AA bits are cleared before a value from 0
  // to 2 is shifted in; a plain OR would mix the two values.
  mask->flags = (mask->flags & ~IPIX_FLAG_AA_MASK) | static_cast<uint32_t>(in.Range(0, 2))
                                                         << IPIX_FLAG_AA_SHIFT;
  const XRECT clip = AnyRect(in);
  const int32_t x_offset = in.Coordinate(kivfuzz::kLargestSide),
                y_offset = in.Coordinate(kivfuzz::kLargestSide);
  RasterizeTrapezoids(mask, traps, made, x_offset, y_offset, in.Byte() % 2 ? &clip : nullptr);
  XRECT bounds;
  TrapezoidBounds(traps, made, &bounds);
  for (int32_t i = 0; i < made; ++i) {
    // The buffer's length and the clip's sides both come from kLargestSide, so they have to change
    // together. This clip is fixed, unlike the random one given to RasterizeTrapezoids.
    XSPAN spans[2 * kivfuzz::kLargestSide + 2];
    const XRECT small = {0, 0, kivfuzz::kLargestSide, kivfuzz::kLargestSide};
    TrapezoidSpans(spans, &traps[i], in.Byte(), x_offset, y_offset, &small);
  }
}

void Step(FuzzInput& in, XBITMAP* target, XBITMAP* picture, XBITMAP* mask) {
  auto c = [&] { return in.Coordinate(kivfuzz::kLargestSide); };
  switch (in.Byte() % 10) {
    case 0: {
      const int32_t x0 = c(), y0 = c(), x1 = c(), y1 = c(), width = c();
      const XRECT clip = AnyRect(in);
      DrawBitmapLine(target, x0, y0, x1, y1, width, in.Word(), in.Byte() % 2 ? &clip : nullptr);
      break;
    }
    case 1: {
      const int32_t cx = c(), cy = c(), rx = c(), ry = c();
      const XRECT clip = AnyRect(in);
      if (in.Byte() % 2)
        DrawBitmapEllipse(target, cx, cy, rx, ry, in.Word(), in.Byte() % 2 ? &clip : nullptr);
      else
        DrawBitmapCircle(target, cx, cy, rx, in.Word(), in.Byte() % 2 ? &clip : nullptr);
      break;
    }
    case 2: {
      XPOINT points[kLargestPolygon];
      const int32_t count = in.Range(0, kLargestPolygon);
      for (int32_t i = 0; i < count; ++i) points[i] = {c(), c()};
      const XRECT clip = AnyRect(in);
      FillBitmapPolygon(target, points, count, in.Range(-1, 3), in.Word(), in.Byte() % 2 ? &clip : nullptr);
      break;
    }
    case 3:
      CanvasStep(in, target, picture);
      break;
    case 4:
      RasterizerStep(in, mask);
      break;
    case 5: {
      const XPOINT quad[4] = {Point(in), Point(in), Point(in), Point(in)};
      const XRECT rect = kivfuzz::InsideRect(in, picture);
      // The mask lets through only these three flags, in whatever mix the byte holds.
      const int32_t flags = in.Byte() & (IPIX_DRAW_AFFINE | IPIX_DRAW_ADD | IPIX_DRAW_COPY);
      DrawTransformedBitmap(target, quad, picture, in.Byte() % 2 ? &rect : nullptr, in.Word(), flags);
      break;
    }
    case 6: {
      double v[7];
      for (double& x : v) x = Real(in);
      RotateScaleBitmap(target, picture, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
      break;
    }
    case 7: {
      double v[10];
      for (double& x : v) x = Real(in);
      FlipBitmap(target, picture, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
      break;
    }
    case 8: {
      const int32_t rx = in.Range(-2, kLargestRadius), ry = in.Range(-2, kLargestRadius);
      switch (in.Byte() % 4) {
        case 0:
          BlurBitmap(picture, rx, ry);
          break;
        case 1: {
          BitmapHolder shadow(MakeShadowMask(picture, rx, ry));
          break;
        }
        case 2: {
          uint32_t colour = in.Word();
          // The modulus below must equal the length of this table. The callback gets the colour by
          // address, so the local has to live until ProcessRows returns.
          static const IPIX_ROW_CALLBACK kRows[] = {RowAddColor, RowSubtractColor, RowInvertColor};
          ProcessRows(picture, kRows[in.Byte() % 3], &colour, in.Byte() % 2);
          break;
        }
        default:
          // The second argument starts as a signed coordinate, so negative ones wrap to huge
          // values: -1 arrives as 4294967295. The rx and ry drawn above go unused here.
          RoundBitmapCorners(target, static_cast<uint32_t>(c()), in.Byte(), in.Byte(), in.Byte(), in.Byte());
          break;
      }
      break;
    }
    default: {
      const int32_t radius = in.Range(-2, kLargestRadius), rim = in.Range(-2, kLargestRadius);
      const int32_t style = in.Range(-1, 4);
      const int32_t ox = in.Range(-kLargestRadius, kLargestRadius),
                    oy = in.Range(-kLargestRadius, kLargestRadius);
      const int32_t bx = in.Range(-2, kLargestRadius / 4), by = in.Range(-2, kLargestRadius / 4);
      // Only the chosen maker runs, and the holder takes ownership of the bitmap it returns.
      BitmapHolder glossy(in.Byte() % 2 ? MakeGlossyImage(target, radius, rim, style, ox, oy, bx, by,
                                                          in.Byte() % 2, in.Word(), in.Range(0, 1))
                                        : RoundAndGlossBitmap(target, radius, style));
      break;
    }
  }
}

}  // namespace

// Builds three bitmaps from the input, then lets the rest of it drive the steps. The reads come in
// a fixed order, routines first, then target, picture and mask, so reordering them would give
// stored inputs another meaning.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  kivfuzz::ChooseRoutines(in);
  // The drawing entry points and the glossy effects take 32-bit A8R8G8B8 targets; sources and the
  // effects' pictures may be any format.
  BitmapHolder target = kivfuzz::MakeBitmap(in, IPIX_FMT_A8R8G8B8);
  BitmapHolder picture = kivfuzz::MakeAnyBitmap(in);
  BitmapHolder mask = kivfuzz::MakeBitmap(in, IPIX_FMT_A8);
  if (!target || !picture || !mask) return 0;
  // The same three bitmaps pass from step to step, so what one step leaves behind, flags included,
  // is what the next one works on.
  for (int32_t i = 0; i < kStepsPerRun && !in.empty(); ++i) Step(in, target.get(), picture.get(), mask.get());
  return 0;
}
