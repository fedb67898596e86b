// The memory DC's text effects drawn through the pixel engine: glossy text with its rim and shadow, and
// turned text.
#include <algorithm>
#include <cstdint>

#include "kivlib/window/MemDC.h"
#include "pixel/core/RoundCornerGdi.h"
#include "pixel/core/TransformGdi.h"

namespace KivLib {

bool CMemDC::DrawGlossyAlphaText(const RECT& rect, const RECT& clip, const wchar_t* text, int length,
                                 DWORD color, CKivFont* font, UINT, int glossyBorder, int glossyLight,
                                 int glossyRadius, int glossyX, int glossyY, int shadowX, int shadowY,
                                 int shadowType, DWORD shadowAdjustColor, int shadowAdjustType) {
  RECT visible;
  // rect supplies the position and this visibility test; the finished text is later cut to clip
  // only, so it may run past rect's right and bottom edges.
  if (!text || !font || length == 0 || !::IntersectRect(&visible, &clip, &rect)) return false;
  CMemDC surface;
  if (!surface.Create(m_hDC)) return false;
  // The huge box keeps the measurement of the single line from being limited.
  RECT measure = {0, 0, 99999, 99999};
  const SIZE size = surface.MeasureText(text, length, measure, font->GetHFONT(surface), DT_SINGLELINE);
  // Room for the shadow's offset and blur on every side.
  const int64_t width = int64_t(size.cx) + 2 * (int64_t(glossyX) + shadowX);
  // A text height of 20 with glossyY = 2 and shadowY = 3 gives 20 + 2 * 5 = 30. The sum is 64-bit,
  // so large offsets cannot overflow before the range test.
  const int64_t height = int64_t(size.cy) + 2 * (int64_t(glossyY) + shadowY);
  if (width <= 0 || height <= 0 || width > INT32_MAX / 4 || height > INT32_MAX / 4) return false;
  // The surface gets its final size before the text is drawn, and the effect then reads and writes
  // this same surface.
  surface.ResizeBitmap(UINT(width), UINT(height));
  if (!surface.GetBits()) return false;
  surface.DrawAlphaText(text, length, color, font, DT_SINGLELINE);
  const RECT area = surface.GetRect();
  GlossyEffectToDC(surface, area, area, glossyRadius, glossyBorder, glossyLight, glossyX, glossyY, shadowX,
                   shadowY, shadowType, shadowAdjustColor, shadowAdjustType);
  RECT placed = area;
  ::OffsetRect(&placed, rect.left, rect.top);
  RECT shown;
  if (!::IntersectRect(&shown, &placed, &clip)) return false;
  // The source offset is what clip removed at the left and top, so the remaining text stays in
  // place.
  AlphaBlend(m_hDC, shown.left, shown.top, (shown.right - shown.left), (shown.bottom - shown.top), surface,
             shown.left - placed.left, shown.top - placed.top, (shown.right - shown.left),
             (shown.bottom - shown.top), 255);
  return true;
}

bool CMemDC::DrawRotationAlphaText(const RECT& rect, const RECT& clip, const wchar_t* text, int length,
                                   POINT&, float degrees, DWORD color, CKivFont* font, UINT format) {
  RECT visible;
  if (!text || !font || length == 0 || !::IntersectRect(&visible, &clip, &rect)) return false;
  CMemDC surface;
  if (!surface.Create(m_hDC)) return false;
  RECT box = {0, 0, 9999, 9999};
  // Receives the turned text's box relative to the turning point; its left and top can be
  // negative, which is why they are negated as the pivot's offset below.
  RECT rotated = {0, 0, 0, 0};
  const SIZE turned = surface.MeasureText(text, length, box, font->GetHFONT(surface), 0, degrees, &rotated);
  // For an angle of zero the box is simply the measured size, starting at the origin.
  if (degrees == 0) rotated = {0, 0, turned.cx, turned.cy};
  // box went in as a 9999 limit, and what it holds after measuring sizes the surface for the
  // unturned text. Negative sides become 0 before the cast to UINT.
  surface.ResizeBitmap(UINT(std::max<LONG>(box.right, 0)), UINT(std::max<LONG>(box.bottom, 0)));
  if (!surface.GetBits() || turned.cx <= 0 || turned.cy <= 0) return false;
  surface.DrawAlphaText(text, length, color, font, format);
  // The text turns about its top-left corner; the turned box's corner lands on rect's corner.
  RotateBitmapToDCEx(m_hDC, RECT{rect.left, rect.top, rect.left + turned.cx, rect.top + turned.cy},
                     -rotated.left, -rotated.top, surface.GetXBITMAP(), RECT{0, 0, turned.cx, turned.cy}, 0.0,
                     0.0, degrees);
  return true;
}

}  // namespace KivLib
