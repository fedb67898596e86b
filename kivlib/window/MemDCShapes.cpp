// The memory DC's lines and borders written straight into the pixels, its anti-aliased shapes
// drawn by the pixel engine, GDI rings with their alpha repaired, and arrows.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "kivlib/window/GdiSelection.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/window/RenderEngine.h"
#include "pixel/core/Canvas.h"

namespace KivLib {

namespace {

// The result points into storage, so the caller's XRECT must live as long as the pointer is used.
// A null clip stays null.
const XRECT* ToEngineClip(const RECT* clip, XRECT& storage) {
  if (!clip) return nullptr;
  storage = {clip->left, clip->top, clip->right, clip->bottom};
  return &storage;
}

}  // namespace

// ---- lines written straight into the pixels ----

bool CMemDC::FillLineRect(const RECT& rect, const RECT& clip, DWORD color, bool checker) {
  XBITMAP* record = PixelRecord();
  RECT area = rect;
  // From here on area indexes rows and columns directly, so nothing may be written before this
  // clipping has succeeded.
  if (!record || !ClipToSurface(area, clip)) return false;
  for (LONG y = area.top; y < area.bottom; ++y) {
    DWORD* row = reinterpret_cast<DWORD*>(record->rows[y]);
    // The checkerboard keeps its phase from the unclipped rectangle's corner.
    const int64_t phase = (int64_t(area.left) - rect.left + y - rect.top) & 1;
    // With rect.left = 10 and area.left = 13 on the first row the phase is 1, so writing starts at
    // 14, an even distance from the corner as it would be unclipped. Pixels are overwritten with
    // the colour's full 32 bits, not blended.
    for (LONG x = area.left + LONG(checker ? phase : 0); x < area.right; x += checker ? 2 : 1) row[x] = color;
  }
  return true;
}

bool CMemDC::DrawHorizLine(int x, int y, int length, int thickness, const RECT& clip, DWORD color) {
  // A thickness of zero or less draws nothing and returns false. The line grows downwards from y.
  return thickness > 0 && FillLineRect(MakeRect(x, y, length, thickness), clip, color, false);
}

bool CMemDC::DrawVertiLine(int x, int y, int length, int thickness, const RECT& clip, DWORD color) {
  // Same as DrawHorizLine with the sides exchanged: length runs down and thickness grows to the
  // right from x.
  return thickness > 0 && FillLineRect(MakeRect(x, y, thickness, length), clip, color, false);
}

bool CMemDC::DrawHorizTraceLine(int x, int y, int length, int thickness, const RECT& clip, DWORD color) {
  // The checkerboard fill makes a line of thickness 1 a row of dots, with every second pixel left
  // as it was.
  return thickness > 0 && FillLineRect(MakeRect(x, y, length, thickness), clip, color, true);
}

bool CMemDC::DrawVertiTraceLine(int x, int y, int length, int thickness, const RECT& clip, DWORD color) {
  return thickness > 0 && FillLineRect(MakeRect(x, y, thickness, length), clip, color, true);
}

// ---- lines and polygons ----

void CMemDC::DrawLine(int x1, int y1, int x2, int y2, int width, DWORD color, const RECT* clip) {
  if (!PixelRecord()) return;
  if (x1 == x2 || y1 == y2) {
    // Axis-aligned lines are plain rectangles, written directly.
    const bool vertical = x1 == x2;
    // Starting from the smaller coordinate makes the direction of the line irrelevant. The far end
    // is left out: from y 5 to y 9 the length is 4 and rows 5 to 8 are written.
    const int from = vertical ? std::min(y1, y2) : std::min(x1, x2);
    // The difference is taken in 64 bits because two int coordinates can lie further apart than an
    // int can hold; the length is then capped.
    const int64_t span = vertical ? std::llabs(int64_t(y2) - y1) : std::llabs(int64_t(x2) - x1);
    const int length = int(std::min<int64_t>(span, INT32_MAX));
    if (vertical) {
      // The line functions need a clip by reference, so without one the line's own rectangle
      // stands in and cuts nothing.
      const RECT own = MakeRect(x1, from, width, length);
      DrawVertiLine(x1, from, length, width, clip ? *clip : own, color);
    } else {
      const RECT own = MakeRect(from, y1, length, width);
      DrawHorizLine(from, y1, length, width, clip ? *clip : own, color);
    }
    return;
  }
  // Slanted lines go to the pixel engine, which takes the clip as a pointer that may be null.
  XRECT engineClip;
  DrawBitmapLine(GetXBITMAP(), x1, y1, x2, y2, width, color, ToEngineClip(clip, engineClip));
}

void CMemDC::DrawLine(POINT* points, int count, int width, const POINT& offset, DWORD color,
                      const RECT* clip) {
  if (!points || count < 2 || !PixelRecord()) return;
  XRECT engineClip;
  const XRECT* engine = ToEngineClip(clip, engineClip);
  // An open line of count - 1 segments. The offset is added for each call, so the caller's points
  // stay unchanged.
  for (int i = 0; i + 1 < count; ++i) {
    DrawBitmapLine(GetXBITMAP(), points[i].x + offset.x, points[i].y + offset.y, points[i + 1].x + offset.x,
                   points[i + 1].y + offset.y, width, color, engine);
  }
}

void CMemDC::DrawPolygon(POINT* points, int count, DWORD color, const RECT* clip, int lineWidth, int type) {
  if (!points || count < 2 || !PixelRecord()) return;
  XRECT engineClip;
  const XRECT* engine = ToEngineClip(clip, engineClip);
  // Any width other than 0 draws the outline and ignores type; 0 fills the polygon instead.
  if (lineWidth != 0) {
    for (int i = 0; i < count; ++i) {
      // The remainder closes the outline: with four points the last segment runs from point 3 to
      // point 0.
      const POINT& next = points[(i + 1) % count];
      DrawBitmapLine(GetXBITMAP(), points[i].x, points[i].y, next.x, next.y, lineWidth, color, engine);
    }
    return;
  }
  // Type 2 selects the engine's fill mode 1, type 4 mode 2 and any other type mode 0. DrawHead and
  // DrawArrow pass 2 for a filled head.
  FillBitmapPolygon(GetXBITMAP(), points, count, type == 2 ? 1 : type == 4 ? 2 : 0, color, engine);
}

// ---- circles and ellipses ----

void CMemDC::DrawCircle(int cx, int cy, int radius, DWORD color, const RECT* clip, int lineWidth, int scale) {
  // A circle shares the ellipse's code; the flag only matters for a filled shape, where it picks
  // the engine's circle routine.
  DrawEllipseShape(cx, cy, radius, radius, color, clip, lineWidth, scale, true);
}

void CMemDC::DrawEllipse(int cx, int cy, int rx, int ry, DWORD color, const RECT* clip, int lineWidth,
                         int scale) {
  DrawEllipseShape(cx, cy, rx, ry, color, clip, lineWidth, scale, false);
}

void CMemDC::DrawGdiEllipse(int cx, int cy, int rx, int ry, DWORD color, int lineWidth) {
  // GDI writes alpha 0; opaque black would then be indistinguishable from untouched pixels, so it
  // is drawn as 0x010101 and turned back into black below.
  const bool black = color == 0xFF000000u;
  // Only fully opaque black is replaced by RGB(1, 1, 1); the other colours are drawn as they are,
  // without their alpha.
  HPEN pen = ::CreatePen(PS_SOLID, lineWidth, black ? RGB(1, 1, 1) : ArgbToColorRef(color));
  if (!pen) return;
  {
    // The inner block ends both selections before the pen is deleted, as a pen must not be deleted
    // while it is selected. GdiFlush then makes sure that GDI's batched drawing has reached the
    // pixels before they are changed directly.
    CGdiSelection penSelection(m_hDC, pen);
    // The hollow brush leaves the inside of the ring untouched.
    CGdiSelection brushSelection(m_hDC, ::GetStockObject(HOLLOW_BRUSH));
    ::Ellipse(m_hDC, cx - rx + lineWidth, cy - ry + lineWidth, cx + rx - lineWidth - 2,
              cy + ry - lineWidth - 2);
  }
  ::DeleteObject(pen);
  ::GdiFlush();
  // The alpha repair is limited to the ring's bounding box. It uses m_pBitmap directly, so callers
  // must first make sure that the surface has pixels, as DrawEllipseShape does.
  const RECT box = {cx - rx, cy - ry, cx + rx, cy + ry};
  if (black) {
    m_pBitmap->OpenColorAlpha(box, 0x00010101u, 0xFF000000u, 255);
  } else {
    m_pBitmap->OpenColorAlpha(box, 0, 0, 255);
  }
}

void CMemDC::DrawEllipseShape(int cx, int cy, int rx, int ry, DWORD color, const RECT* clip, int lineWidth,
                              int scale, bool circle) {
  // Three routes follow: width 0 fills through the engine, scale 0 draws a plain GDI ring, and any
  // other scale draws an enlarged ring and shrinks it. Only the filled route uses clip.
  if (rx <= 0 || ry <= 0 || !PixelRecord()) return;
  if (lineWidth == 0) {
    XRECT engineClip;
    if (circle) {
      DrawBitmapCircle(GetXBITMAP(), cx, cy, rx, color, ToEngineClip(clip, engineClip));
    } else {
      DrawBitmapEllipse(GetXBITMAP(), cx, cy, rx, ry, color, ToEngineClip(clip, engineClip));
    }
    return;
  }
  if (scale == 0) {
    DrawGdiEllipse(cx, cy, rx, ry, color, lineWidth);
    return;
  }
  // Supersampled: the ring at scale times the size, folded back down by a box filter.
  const int64_t width = (2 * int64_t(rx) - 2) * scale;
  // With ry = 10 and scale = 4 the sample is 18 * 4 = 72 rows high. The 2 taken off matches the
  // one-pixel inset on each side of the target box.
  const int64_t height = (2 * int64_t(ry) - 2) * scale;
  // This also turns away a radius of 1, whose sample would be empty, and a negative scale with
  // larger radii.
  if (width <= 0 || height <= 0 || width > INT32_MAX / 4 || height > INT32_MAX / 4) return;
  CMemDC sample;
  if (!sample.Create(m_hDC, UINT(width), UINT(height)) || !sample.PixelRecord()) return;
  // The sample must start out all clear, because AntiAliasBits takes alpha 0 to mean that the ring
  // did not touch a pixel.
  sample.ClearBitmap();
  // The ring fills the sample, with its centre and radii at half the size. The pen grows by the
  // same scale, so it has the requested width once shrunk.
  sample.DrawGdiEllipse(int(width / 2), int(height / 2), int(width / 2), int(height / 2), color,
                        int(std::clamp<int64_t>(int64_t(lineWidth) * scale, INT32_MIN, INT32_MAX)));
  RECT box = {cx - rx, cy - ry, cx + rx, cy + ry};
  const RECT surface = GetRect();
  if (!::IntersectRect(&box, &box, &surface)) return;
  XBITMAP* record = PixelRecord();
  // Strides are counted in pixels, not bytes: the record's width for the target and the sample's
  // width for the source.
  AntiAliasBits(reinterpret_cast<DWORD*>(record->pixels), record->width, box.left + 1, box.top + 1,
                box.right - box.left - 2, box.bottom - box.top - 2,
                reinterpret_cast<DWORD*>(sample.GetBits()), int(width), scale);
}

void CMemDC::AntiAliasBits(DWORD* target, int targetStride, int x, int y, int width, int height,
                           const DWORD* source, int sourceStride, int factor) {
  if (!target || !source || factor <= 0) return;
  // The number of samples in a block, 16 for a factor of 4. Sums are divided by all of them,
  // untouched ones included, so a partly covered block yields a lower average.
  const int64_t n = int64_t(factor) * factor;
  // Stopping three short keeps the shifted source blocks inside the sample: the last block ends at
  // row (height - 2) * factor - 2.
  for (int i = 0; i < height - 3; ++i) {
    for (int j = 0; j < width - 3; ++j) {
      int64_t sum[4] = {0, 0, 0, 0};
      for (int by = 0; by < factor; ++by) {
        // The blocks are shifted inwards by factor - 1. With a factor of 4, target pixel 0, 0 is
        // made from the sample's rows and columns 3 to 6.
        const DWORD* row =
            source + (int64_t(i + 1) * factor - 1 + by) * sourceStride + int64_t(j + 1) * factor - 1;
        for (int bx = 0; bx < factor; ++bx) {
          if ((row[bx] >> 24) == 0) continue;
          for (int c = 0; c < 4; ++c) sum[c] += row[bx] >> (c * 8) & 0xFF;
        }
      }
      // A block that the ring does not touch leaves the target pixel as it was.
      if (sum[3] == 0) continue;
      DWORD& pixel = target[int64_t(y + i) * targetStride + x + j];
      // The average alpha serves as coverage: 8 opaque samples out of 16 give 8 * 255 / 16 = 127.
      const int64_t coverage = sum[3] / n;
      // Full coverage replaces the pixel with the average colour and needs no mixing with what
      // lies beneath.
      if (coverage == 255) {
        pixel = 0xFF000000u | DWORD(sum[2] / n) << 16 | DWORD(sum[1] / n) << 8 | DWORD(sum[0] / n);
        continue;
      }
      const int64_t ta = pixel >> 24;
      DWORD out = DWORD(ta == 255 ? 255 : ta + coverage * (coverage - ta) / 255) << 24;
      for (int c = 0; c < 3; ++c) {
        const int64_t t = pixel >> (c * 8) & 0xFF;
        const int64_t v = sum[c] != 0 ? t - coverage * (t - sum[c] / n) / 255 : 0;
        out |= DWORD(v & 0xFF) << (c * 8);
      }
      pixel = out;
    }
  }
}

// ---- arrows ----

namespace {

// The arrow head's four points for a line of the given width: a vertical or horizontal line of
// width 2 or more is drawn to one side of its points, so the head moves with it.
RECT ArrowHead(POINT start, POINT end, int lineWidth, UINT size, UINT notch, double angle, POINT head[4]) {
  if (lineWidth >= 2) {
    // A vertical line of width 5 covers x to x + 4, so the head moves right by 2 to sit on its
    // middle. start and end are copies, so the caller's points do not move.
    if (start.x == end.x) {
      start.x += lineWidth / 2;
      end.x += lineWidth / 2;
    } else if (start.y == end.y) {
      start.y += lineWidth / 2;
      end.y += lineWidth / 2;
    }
  }
  return CMemDC::GetLineArrowRect(start, end, size, notch, angle, head, 0);
}

void DrawHead(CMemDC& dc, POINT* head, int count, int type, DWORD color, const RECT* clip) {
  const bool filled = type == 2;
  // Width 0 makes DrawPolygon fill the head; width 1 makes it draw the closed outline. Only type 2
  // is filled.
  dc.DrawPolygon(head, count, color, clip, filled ? 0 : 1, filled ? 2 : 1);
}

}  // namespace

RECT CMemDC::GetLineArrowRect(const POINT& start, const POINT& end, UINT size, UINT notch, double angle,
                              POINT* head, UINT) {
  const float dx = float(end.x) - float(start.x);
  const float dy = float(end.y) - float(start.y);
  const float length = std::sqrt(dx * dx + dy * dy);
  const float a = float(size);
  // The head's length as a fraction of the line's length, with the angle in radians. For a line
  // from 0, 0 to 100, 0, size 10 and a tangent of 0.5 it is 10 / (0.5 * 100) = 0.2, which puts the
  // base at x = 80.
  const float back = a / (float(std::tan(angle)) * length);
  POINT points[4];
  // A line of no length or an angle whose tangent is 0 makes the division infinite or undefined,
  // and such values must not reach the conversion to LONG.
  if (!std::isfinite(back) || length == 0) {
    // No direction or no finite base: the head collapses onto the tip.
    std::fill(points, points + 4, end);
  } else {
    const float baseX = float(end.x) - dx * back;
    const float baseY = float(end.y) - dy * back;
    // The side vector is perpendicular to the line and half of size long, so the head is size wide
    // at its base. In the example above the corners lie at 80, 5 and 80, -5.
    const float sideX = -dy * a / (2 * length);
    const float sideY = dx * a / (2 * length);
    points[0] = {TruncateToLong(baseX), TruncateToLong(baseY)};
    // A notch moves the base's middle point towards the tip. With notch 4 in that example the
    // point goes to about x = 88. A notch of 0, or one not smaller than size, leaves the base
    // straight.
    if (notch > 0 && notch < size) {
      const float inner = (a - float(notch)) / (float(std::tan(angle)) * length);
      points[0] = {TruncateToLong(float(end.x) - dx * inner), TruncateToLong(float(end.y) - dy * inner)};
    }
    points[1] = {TruncateToLong(baseX + sideX), TruncateToLong(baseY + sideY)};
    // The order is base middle, one corner, tip, other corner. Callers depend on index 0 being the
    // point where the shaft meets the head.
    points[2] = end;
    points[3] = {TruncateToLong(baseX - sideX), TruncateToLong(baseY - sideY)};
  }
  // The box holds the smallest and largest coordinates of the points themselves, with nothing
  // added at the right and bottom.
  RECT box = {points[0].x, points[0].y, points[0].x, points[0].y};
  for (const POINT& p : points) {
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x);
    box.bottom = std::max(box.bottom, p.y);
  }
  if (head) std::copy(points, points + 4, head);
  return box;
}

POINT CMemDC::GetLineArrowRect(const POINT& start, const POINT& end, int lineWidth, UINT size, UINT notch,
                               double angle, RECT& box) {
  POINT head[4];
  // Uses the head moved for the line's width, so the returned joint and the box fit what
  // DrawArrowLine draws.
  box = ArrowHead(start, end, lineWidth, size, notch, angle, head);
  return head[0];
}

void CMemDC::DrawArrowLine(const POINT& from, const POINT& to, int width, POINT* head, int headCount,
                           int type, DWORD lineColor, DWORD headColor, const RECT* clip) {
  // With type 1, or without a head, the shaft runs to the tip; otherwise it stops at the head's
  // base point, so that it does not show through the head.
  const POINT& end = type == 1 || !head ? to : head[0];
  DrawLine(from.x, from.y, end.x, end.y, width, lineColor, clip);
  // Fewer than three points make no head. A head colour of 0 means that the line's colour is used.
  if (head && headCount > 2) DrawHead(*this, head, headCount, type, headColor ? headColor : lineColor, clip);
}

void CMemDC::DrawArrowLine(POINT* points, int count, int width, POINT* head, int headCount, int type,
                           DWORD lineColor, DWORD headColor, const RECT* clip) {
  if (!points || count < 2) return;
  // Leaves out the last segment, which has to carry the head. With four points the loop draws
  // segments 0 to 1 and 1 to 2, and the call below draws 2 to 3 with the arrow.
  for (int i = 0; i + 2 < count; ++i) {
    DrawLine(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, width, lineColor, clip);
  }
  DrawArrowLine(points[count - 2], points[count - 1], width, head, headCount, type, lineColor, headColor,
                clip);
}

POINT CMemDC::DrawArrowLine(const POINT& from, const POINT& to, int width, UINT size, UINT notch,
                            double angle, int type, DWORD lineColor, DWORD headColor, const RECT* clip) {
  POINT head[4];
  const RECT box = ArrowHead(from, to, width, size, notch, angle, head);
  POINT end = to;
  if (type != 1) {
    end = head[0];
    // ArrowHead may have moved the head sideways by half the width. Taking the coordinate back
    // from the start keeps the shaft exactly vertical or horizontal, so DrawLine still writes it
    // as a plain rectangle.
    if (from.x == to.x) {
      end.x = from.x;
    } else if (from.y == to.y) {
      end.y = from.y;
    }
  }
  DrawLine(from.x, from.y, end.x, end.y, width, lineColor, clip);
  // Without a clip the head is limited to its own box. The returned base point lets the caller
  // know where the head begins.
  DrawHead(*this, head, 4, type, headColor ? headColor : lineColor, clip ? clip : &box);
  return head[0];
}

void CMemDC::DrawArrow(POINT* points, int count, DWORD color, bool filled, const RECT* clip) {
  if (!points || count < 3) return;
  DrawPolygon(points, count, color, clip, filled ? 0 : 1, filled ? 2 : 1);
}

void CMemDC::DrawArrow(POINT& from, POINT& to, UINT size, UINT notch, double angle, DWORD color, bool filled,
                       const RECT* clip) {
  if (!PixelRecord()) return;
  POINT head[4];
  // No line width is involved here, so the head is computed from the points directly, without
  // ArrowHead's sideways move.
  GetLineArrowRect(from, to, size, notch, angle, head, 0);
  XRECT engineClip;
  const XRECT* engine = ToEngineClip(clip, engineClip);
  if (filled) {
    // Fill mode 1 is what DrawPolygon passes for type 2, so filled heads look the same by either
    // route.
    FillBitmapPolygon(GetXBITMAP(), head, 4, 1, color, engine);
    return;
  }
  for (int i = 0; i < 4; ++i) {
    const POINT& next = head[(i + 1) % 4];
    DrawBitmapLine(GetXBITMAP(), head[i].x, head[i].y, next.x, next.y, 1, color, engine);
  }
}

// ---- rectangle borders ----

namespace {

// The solid layout: each side shortened by the width at one end, turning round the rectangle, so
// that no pixel is written twice.
template <typename Horizontal, typename Vertical>
void SharedCornerSides(const RECT& r, int w, Horizontal horizontal, Vertical vertical) {
  // For a 10 by 10 rectangle at the origin and w = 2, the top covers x 0 to 7, the right side y 0
  // to 7, the bottom x 2 to 9 and the left side y 2 to 9. Each corner belongs to one side.
  horizontal(r.left, r.top, r.right - r.left - w, w);
  horizontal(r.left + w, r.bottom - w, r.right - r.left - w, w);
  vertical(r.left, r.top + w, r.bottom - r.top - w, w);
  vertical(r.right - w, r.top, r.bottom - r.top - w, w);
}

}  // namespace

void CMemDC::DrawRect(const RECT& rect, const RECT& clip, int width, DWORD color, BYTE type) {
  // The colour value 0, fully transparent black, means no border; the line functions would
  // otherwise write it into the pixels.
  if (width <= 0 || color == 0) return;
  if (type == 1) {
    DrawDashedRect(rect, clip, UINT(width), color);
    return;
  }
  if (type >= 2 && type <= 5) {
    // Maps types 2, 3 and 4 to the frame styles 1, 2 and 3, and type 5 to 0, which draws the
    // handles without a frame.
    static const BYTE kStyles[] = {1, 2, 3, 0};
    DrawTraceRect(rect, clip, width, color, kStyles[type - 2]);
    return;
  }
  SharedCornerSides(
      rect, width, [&](int x, int y, int n, int w) { DrawHorizLine(x, y, n, w, clip, color); },
      [&](int x, int y, int n, int w) { DrawVertiLine(x, y, n, w, clip, color); });
}

void CMemDC::DrawRect(const RECT& rect, const RECT& clip, const RECT& widths, DWORD color, BYTE type) {
  if (type == 1) {
    DrawDashedRect(rect, clip, widths, color);
    return;
  }
  if (type >= 2 && type <= 5) {
    DrawTraceRect(rect, clip, widths.left, color, type);
    return;
  }
  const int w = rect.right - rect.left;
  const int h = rect.bottom - rect.top;
  // Every side runs the full length here, so corners are written twice. That does not show,
  // because the pixels are overwritten with the same colour rather than blended. A side of width 0
  // or less is left out.
  if (widths.top > 0) DrawHorizLine(rect.left, rect.top, w, widths.top, clip, color);
  if (widths.bottom > 0) DrawHorizLine(rect.left, rect.bottom - widths.bottom, w, widths.bottom, clip, color);
  if (widths.left > 0) DrawVertiLine(rect.left, rect.top, h, widths.left, clip, color);
  if (widths.right > 0) DrawVertiLine(rect.right - widths.right, rect.top, h, widths.right, clip, color);
}

void CMemDC::DrawDashedRect(const RECT& rect, const RECT& clip, const UINT& width, DWORD color) {
  if (width == 0) return;
  SharedCornerSides(
      rect, int(std::min<UINT>(width, INT32_MAX)),
      [&](int x, int y, int n, int w) { DrawHorizTraceLine(x, y, n, w, clip, color); },
      [&](int x, int y, int n, int w) { DrawVertiTraceLine(x, y, n, w, clip, color); });
}

void CMemDC::DrawDashedRect(const RECT& rect, const RECT& clip, const RECT& widths, DWORD color) {
  const RECT& r = rect;
  const RECT& w = widths;
  // The top strip leaves the top right corner to the right strip, and the left strip starts below
  // the top one, so the dot patterns do not run over each other there.
  if (w.top > 0) DrawHorizTraceLine(r.left, r.top, r.right - w.right - r.left, w.top, clip, color);
  if (w.bottom > 0) {
    DrawHorizTraceLine(w.left + r.left, r.bottom - w.bottom, r.right - w.right - r.left, w.bottom, clip,
                       color);
  }
  if (w.left > 0) DrawVertiTraceLine(r.left, w.top + r.top, r.bottom - w.top - r.top, w.left, clip, color);
  if (w.right > 0)
    DrawVertiTraceLine(r.right - w.right, r.top, r.bottom - r.top - w.bottom, w.right, clip, color);
}

void CMemDC::DrawTraceRect(const RECT& rect, const RECT& clip, const int& size, const DWORD& color,
                           BYTE style) {
  const int s = size;
  const int c = s / 2;
  const RECT& r = rect;
  // Any other style draws only the eight handles.
  if (style >= 1 && style <= 3) {
    // Style 1 frames the edge itself, 2 runs through the handles' middles, 3 along their inner sides.
    const int inset = style == 1 ? 0 : style == 2 ? c : s;
    // For a rectangle of 100 by 60 at the origin, size 6 and style 2, the inset is 3: the frame's
    // corners are at 3, 3 and 96, 56. Each line is one pixel short at one end, so that no corner
    // is written twice.
    const int a = r.left + inset;
    const int e = r.top + inset;
    const int f = r.right - inset;
    const int d = r.bottom - inset - 1;
    const int g = r.bottom - r.top - 2 * inset - 1;
    DrawHorizLine(a, e, f - a - 1, 1, clip, color);
    DrawHorizLine(a + 1, d, f - a - 1, 1, clip, color);
    DrawVertiLine(a, e + 1, g, 1, clip, color);
    DrawVertiLine(f - 1, e, g, 1, clip, color);
  }
  // Moving back by half the size centres the middle handles on their sides: for a width of 100 and
  // size 6 the handle starts at 47.
  const int middleX = (r.left + r.right) / 2 - c;
  const int middleY = (r.top + r.bottom) / 2 - c;
  const POINT handles[8] = {{r.left, r.top},
                            {r.right - s - 1, r.top},
                            {r.left, r.bottom - s - 1},
                            {r.right - s - 1, r.bottom - s - 1},
                            {middleX, r.top},
                            {r.right - s, middleY},
                            {middleX, r.bottom - s},
                            {r.left, middleY}};
  // Handles are filled after the frame and without blending, so they cover it where the two meet;
  // clip cuts both.
  for (const POINT& handle : handles) FillColor(handle.x, handle.y, s, s, clip, color, false);
}

void CMemDC::DrawRoundRect(const RECT& rect, int penWidth, int ellipseWidth, int ellipseHeight, DWORD color) {
  // This shape is drawn by the render engine through the DC instead of being written into the
  // pixels here.
  CRenderEngine::DrawRoundRect(m_hDC, rect, penWidth, ellipseWidth, ellipseHeight, color);
}

}  // namespace KivLib
