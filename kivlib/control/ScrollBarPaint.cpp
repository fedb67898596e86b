// How the scroll bar paints: each part by the image its state picks, else with plain fills and
// border lines on a memory DC, or a blue outline on a plain HDC.
#include <initializer_list>

#include "kivlib/control/PanelUI.h"
#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/window/RenderClip.h"
#include "kivlib/window/RenderEngine.h"

namespace KivLib {

namespace {

constexpr DWORD kHdcOutlineColor = 0x0085E4FF;

// Brings a part's disabled bit into step with the bar just before painting and leaves the hot and
// pushed bits alone. PaintPartImage picks the disabled image from this bit.
void MirrorEnabled(UINT& state, bool enabled) {
  if (enabled)
    state &= ~UINT(UISTATE_DISABLED);
  else
    state |= UISTATE_DISABLED;
}

bool IsZeroRect(const RECT& rc) { return rc.left == 0 && rc.top == 0 && rc.right == 0 && rc.bottom == 0; }

// The size argument holds one line thickness per edge, not a rectangle. The bottom and right lines
// start their own thickness inside the edge: with rc.bottom 100 and size.bottom 2 the line is
// drawn from y 98. A zero color means no border.
void DrawBorderLines(CMemDC* dc, const RECT& rc, const RECT& size, const RECT& clip, DWORD color) {
  if (!color) return;
  const int width = rc.right - rc.left;
  const int height = rc.bottom - rc.top;
  dc->DrawHorizLine(rc.left, rc.top, width, size.top, clip, color);
  dc->DrawHorizLine(rc.left, rc.bottom - size.bottom, width, size.bottom, clip, color);
  dc->DrawVertiLine(rc.left, rc.top, height, size.left, clip, color);
  dc->DrawVertiLine(rc.right - size.right, rc.top, height, size.right, clip, color);
}

}  // namespace

// Sets m_ptPaintOffset and m_rcPaint, which the part painters read, so both DoPaint overloads call
// it before anything else. False means that the bar is not shown or does not touch paintRect.
bool CScrollBarUI::BeginPaint(const RECT& paintRect, const POINT* origin) {
  if (!IsScrollBarShow()) return false;
  // Placed adds this offset to the stored part rectangles: with origin (10, 20) a part whose left
  // is 50 is painted at 40.
  m_ptPaintOffset = origin ? POINT{-origin->x, -origin->y} : POINT{0, 0};
  const RECT bar = GetRect(origin);
  return ::IntersectRect(&m_rcPaint, &bar, &paintRect) != 0;
}

RECT CScrollBarUI::Placed(const RECT& part) const {
  RECT rc = part;
  ::OffsetRect(&rc, m_ptPaintOffset.x, m_ptPaintOffset.y);
  return rc;
}

void CScrollBarUI::DoPaint(CMemDC* dc, const RECT& paintRect, bool, const POINT* origin) {
  if (!dc || !BeginPaint(paintRect, origin)) return;
  CRenderClip clip;
  CRenderClip::GenerateClip(dc->GetHDC(), m_rcPaint, clip, RGN_AND);
  PaintBk(dc);
  PaintButton1(dc);
  PaintButton2(dc);
  // A disabled bar, or one with nothing to scroll, gets only its background and buttons. The rail
  // comes after the thumb because RailRect puts it on top of the thumb.
  if (IsEnabled() && m_nRange > 0) {
    PaintThumb(dc);
    PaintRail(dc);
  }
}

void CScrollBarUI::DoPaint(HDC dc, const RECT& paintRect, bool, const POINT* origin) {
  if (!dc || !BeginPaint(paintRect, origin)) return;
  PaintBk(dc);
  PaintButton1(dc);
  PaintButton2(dc);
  PaintThumb(dc);
  PaintRail(dc);
}

// Narrows rect to the bar's own area, then hands the repaint up to the parent. Only a bar with
// neither parent nor owner clears the bitmap and paints itself.
bool CScrollBarUI::UpdatePaintRect(CMemDC* dc, RECT& rect, CControlUI*, CPanelUI*) {
  if (!dc) return false;
  RECT area;
  if (!::IntersectRect(&area, &rect, &m_rcItem)) return false;
  rect = area;
  // The owner stands in for a missing parent, and stays the parent after this call.
  if (!m_pParent) m_pParent = m_pOwner;
  if (m_pParent) return m_pParent->UpdatePaintRect(dc, rect, nullptr, nullptr);
  dc->ClearBitmap(rect);
  Paint(dc, rect, true, nullptr);
  return true;
}

// The images are ordered normal, hot, pushed, disabled. Disabled wins over pushed and pushed over
// hot; false tells the caller that no image was drawn, so that it can use its own fallback.
bool CScrollBarUI::PaintPartImage(HDC dc, wchar_t** images, UINT state, bool hot, const RECT& part) {
  wchar_t** chosen = nullptr;
  if (state & UISTATE_DISABLED)
    chosen = &images[3];
  else if (state & UISTATE_PUSHED)
    chosen = &images[2];
  else if (hot)
    chosen = &images[1];
  // The state's own image is tried first, then the normal one, so a pushed part without a pushed
  // image shows images[0]. An image that fails to draw is released before the next is tried.
  for (wchar_t** image : {chosen, &images[0]}) {
    if (!image || IsBufferEmpty(*image)) continue;
    if (DrawImage(dc, *image, part, m_rcPaint, 255)) return true;
    ReleaseBuffer(image);
  }
  return false;
}

// An image replaces both the fill and the border; these are drawn only when PaintPartImage finds
// nothing to show.
void CScrollBarUI::PaintPart(CMemDC* dc, wchar_t** images, UINT& state, bool hot, const RECT& part,
                             bool narrow, DWORD fill, DWORD border, const RECT& borderSize) {
  if (!dc || PaintPartImage(dc->GetHDC(), images, state, hot, part)) return;
  RECT rc = part;
  if (narrow) {
    // The thumb and its grip stand 2 pixels clear of the bar's long edges.
    if (m_bHorizontal)
      ::InflateRect(&rc, 0, -2);
    else
      ::InflateRect(&rc, -2, 0);
  }
  // A zero fill means none: the background and the buttons pass 0 and so show border lines only.
  if (fill) dc->FillColor(rc, m_rcPaint, fill, false);
  DrawBorderLines(dc, rc, borderSize, m_rcPaint, border);
}

// The background has no state of its own. It borrows the thumb's, so it turns to its pushed image
// during a drag, and it is also hot while the mouse is anywhere over the bar.
void CScrollBarUI::PaintBk(CMemDC* dc) {
  MirrorEnabled(m_uThumbState, IsEnabled());
  const bool hot = (m_uThumbState & UISTATE_HOT) || IsStatus(UISTATE_HOT);
  PaintPart(dc, m_pstrBackImages, m_uThumbState, hot, Placed(BackRect()), false, 0, m_dwBackBorderColor,
            m_rcBackBorderSize);
}

void CScrollBarUI::PaintButton1(CMemDC* dc) {
  MirrorEnabled(m_uButton1State, IsEnabled());
  PaintPart(dc, m_pstrButton1Image, m_uButton1State, (m_uButton1State & UISTATE_HOT) != 0,
            Placed(m_rcButton1), false, 0, m_dwButtonBorderColor, m_rcButtonBorderSize);
}

void CScrollBarUI::PaintButton2(CMemDC* dc) {
  MirrorEnabled(m_uButton2State, IsEnabled());
  PaintPart(dc, m_pstrButton2Image, m_uButton2State, (m_uButton2State & UISTATE_HOT) != 0,
            Placed(m_rcButton2), false, 0, m_dwButtonBorderColor, m_rcButtonBorderSize);
}

void CScrollBarUI::PaintThumb(CMemDC* dc) {
  MirrorEnabled(m_uThumbState, IsEnabled());
  PaintPart(dc, m_pstrThumbImage, m_uThumbState, (m_uThumbState & UISTATE_HOT) != 0, Placed(m_rcThumb), true,
            m_dwThumbBackColor, m_dwThumbBorderColor, m_rcThumbBorderSize);
}

void CScrollBarUI::PaintRail(CMemDC* dc) {
  // The rail is placed from the thumb, so without a thumb there is nowhere to put it.
  if (!m_bShowRail || IsZeroRect(m_rcThumb)) return;
  MirrorEnabled(m_uThumbState, IsEnabled());
  PaintPart(dc, m_pstrRailImage, m_uThumbState, (m_uThumbState & UISTATE_HOT) != 0, Placed(RailRect()), true,
            m_dwRailBackColor, m_dwRailBorderColor, m_rcRailBorderSize);
}

RECT CScrollBarUI::BackRect() const {
  return {m_rcItem.left + m_rcBackMargin.left, m_rcItem.top + m_rcBackMargin.top,
          m_rcItem.right - m_rcBackMargin.right, m_rcItem.bottom - m_rcBackMargin.bottom};
}

// A square as long as the bar is thick, centered along the thumb and then cut by the margins. On a
// vertical bar 16 thick with a thumb from 100 to 160, top is (260 - 16) / 2 = 122 and bottom is
// 138.
RECT CScrollBarUI::RailRect() const {
  const int thickness = Thickness();
  RECT rc = m_rcThumb;
  if (m_bHorizontal) {
    rc.left = (m_rcThumb.left + m_rcThumb.right - thickness) / 2;
    rc.right = rc.left + thickness;
  } else {
    rc.top = (m_rcThumb.top + m_rcThumb.bottom - thickness) / 2;
    rc.bottom = rc.top + thickness;
  }
  return {rc.left + m_rcRailMargin.left, rc.top + m_rcRailMargin.top, rc.right - m_rcRailMargin.right,
          rc.bottom - m_rcRailMargin.bottom};
}

// On a plain HDC only images are drawn; a button or thumb without one gets an outline so that it
// can still be found.
void CScrollBarUI::PaintOutlinedPart(HDC dc, wchar_t** images, UINT& state, const RECT& part) {
  MirrorEnabled(state, IsEnabled());
  const RECT placed = Placed(part);
  if (!PaintPartImage(dc, images, state, (state & UISTATE_HOT) != 0, placed))
    CRenderEngine::DrawRect(dc, placed, 2, kHdcOutlineColor);
}

// Unlike the buttons and the thumb, the background gets no outline when it has no image.
void CScrollBarUI::PaintBk(HDC dc) {
  MirrorEnabled(m_uThumbState, IsEnabled());
  PaintPartImage(dc, m_pstrBackImages, m_uThumbState, (m_uThumbState & UISTATE_HOT) || IsStatus(UISTATE_HOT),
                 Placed(BackRect()));
}

void CScrollBarUI::PaintButton1(HDC dc) {
  PaintOutlinedPart(dc, m_pstrButton1Image, m_uButton1State, m_rcButton1);
}

void CScrollBarUI::PaintButton2(HDC dc) {
  PaintOutlinedPart(dc, m_pstrButton2Image, m_uButton2State, m_rcButton2);
}

void CScrollBarUI::PaintThumb(HDC dc) { PaintOutlinedPart(dc, m_pstrThumbImage, m_uThumbState, m_rcThumb); }

void CScrollBarUI::PaintRail(HDC dc) {
  if (!m_bShowRail || IsZeroRect(m_rcThumb)) return;
  MirrorEnabled(m_uThumbState, IsEnabled());
  PaintPartImage(dc, m_pstrRailImage, m_uThumbState, (m_uThumbState & UISTATE_HOT) != 0, Placed(RailRect()));
}

}  // namespace KivLib
