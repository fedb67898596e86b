// How a panel scrolls its content through its two bars: creating and styling them, positions,
// ranges and steps, making a rectangle visible, and refitting the bars after a layout pass.
#include "kivlib/control/PanelUI.h"
#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/core/ResourceManager.h"

namespace KivLib {

// Without a bar the width counts as 0, so the page size needs no case of its own.
int CPanelUI::ShownVertBarWidth() const {
  return m_pVerticalScrollBar ? m_pVerticalScrollBar->GetVertScrollBarWidth() : 0;
}

int CPanelUI::ShownHorzBarHeight() const {
  return m_pHorizontalScrollBar ? m_pHorizontalScrollBar->GetHorzScrollBarHeight() : 0;
}

// ---- size following the content ----

void CPanelUI::SetAutoWidth(bool on) {
  m_bAutoWidth = on;
  // EnableHorzScrollBar overwrites the request flag, so it is saved and put back. A requested bar
  // thus disappears when auto width is turned on and is created again when it is turned off.
  const bool requested = m_bHorzScrollBarRequested;
  EnableHorzScrollBar(on ? false : requested);
  m_bHorzScrollBarRequested = requested;
}

void CPanelUI::SetAutoHeight(bool on) {
  m_bAutoHeight = on;
  // The request survives auto height in the same way as in SetAutoWidth.
  const bool requested = m_bVertScrollBarRequested;
  EnableVertScrollBar(on ? false : requested);
  m_bVertScrollBarRequested = requested;
}

// ---- the bars ----

CScrollBarUI* CPanelUI::CreateScrollBar(bool horizontal) {
  CScrollBarUI* bar = new CScrollBarUI;
  if (horizontal) bar->SetHorizontal(true);
  bar->SetOwner(this);
  bar->SetEventOwner(this);
  bar->SetManager(m_pManager, m_pResourceManager);
  // The style for the direction is applied first and the panel's own style over it. This also
  // brings in a style that was set before the bar existed.
  bar->SetControlStyle(horizontal ? L"horizontal" : L"vertical", nullptr);
  const wchar_t* style = horizontal ? m_pstrHorzScrollBarStyle : m_pstrVertScrollBarStyle;
  if (!IsBufferEmpty(style)) bar->SetControlStyle(style, nullptr);
  return bar;
}

void CPanelUI::EnableScrollBar(bool horizontal, bool enable) {
  (horizontal ? m_bHorzScrollBarRequested : m_bVertScrollBarRequested) = enable;
  // A reference to the member, so that the delete, the reset to null and the creation below act on
  // the panel's own pointer.
  CScrollBarUI*& bar = horizontal ? m_pHorizontalScrollBar : m_pVerticalScrollBar;
  // Auto width has no horizontal bar and auto height no vertical one.
  const bool forbidden = horizontal ? m_bAutoWidth : m_bAutoHeight;
  // The panel owns its bars and deletes them here, so a pointer obtained from GetHorzScrollBar or
  // GetVertScrollBar must not be kept across this call.
  if (!enable) {
    delete bar;
    bar = nullptr;
  } else if (!forbidden && !bar) {
    // A forbidden bar is not created, but the request recorded above stays. A bar that already
    // exists is kept as it is.
    bar = CreateScrollBar(horizontal);
  }
  NeedUpdatePos();
}

void CPanelUI::EnableVertScrollBar(bool enable) { EnableScrollBar(false, enable); }

void CPanelUI::EnableHorzScrollBar(bool enable) { EnableScrollBar(true, enable); }

void CPanelUI::SetVertScrollBarStyle(const wchar_t* style) {
  // The style is stored for bars created later and applied at once to one that exists.
  SetTextBuffer(&m_pstrVertScrollBarStyle, style);
  if (m_pVerticalScrollBar) m_pVerticalScrollBar->SetControlStyle(style, nullptr);
}

void CPanelUI::SetHorzScrollBarStyle(const wchar_t* style) {
  SetTextBuffer(&m_pstrHorzScrollBarStyle, style);
  if (m_pHorizontalScrollBar) m_pHorizontalScrollBar->SetControlStyle(style, nullptr);
}

bool CPanelUI::IsScrollBarEnabled() const { return m_pVerticalScrollBar || m_pHorizontalScrollBar; }

bool CPanelUI::IsHorzScrollBarEnabled() const { return m_pHorizontalScrollBar != nullptr; }

bool CPanelUI::IsVertScrollBarEnabled() const { return m_pVerticalScrollBar != nullptr; }

CScrollBarUI* CPanelUI::GetHorzScrollBar() const { return m_pHorizontalScrollBar; }

CScrollBarUI* CPanelUI::GetVertScrollBar() const { return m_pVerticalScrollBar; }

bool CPanelUI::IsSurportScroll(bool needRange) const {
  if (!IsEnabled() || !IsMouseEnabled() || !IsScrollBarEnabled()) return false;
  // Without needRange, having a bar is enough; with it, at least one bar must have something to
  // scroll.
  if (!needRange) return true;
  if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->GetScrollRange() > 0) return true;
  return m_pVerticalScrollBar && m_pVerticalScrollBar->GetScrollRange() > 0;
}

// ---- positions and ranges ----

SIZE CPanelUI::GetScrollPos() const {
  return {m_pHorizontalScrollBar ? m_pHorizontalScrollBar->GetScrollPos() : 0,
          m_pVerticalScrollBar ? m_pVerticalScrollBar->GetScrollPos() : 0};
}

SIZE CPanelUI::GetScrollRange() const {
  return {m_pHorizontalScrollBar ? m_pHorizontalScrollBar->GetScrollRange() : 0,
          m_pVerticalScrollBar ? m_pVerticalScrollBar->GetScrollRange() : 0};
}

void CPanelUI::SetScrollPos(SIZE pos) { SetScrollPos(pos.cx, pos.cy); }

void CPanelUI::SetScrollPos(long cx, long cy) {
  int dx = 0;
  int dy = 0;
  if (CScrollBarUI* bar = m_pVerticalScrollBar) {
    // The position is read back after it is set, so the children follow the move the bar really
    // made. If a bar at 90 is asked for 120 but stops at 100, dy is 10, not 30.
    const int before = bar->GetScrollPos();
    bar->SetScrollPos(int(cy));
    dy = bar->GetScrollPos() - before;
  }
  if (CScrollBarUI* bar = m_pHorizontalScrollBar) {
    const int before = bar->GetScrollPos();
    bar->SetScrollPos(int(cx));
    dx = bar->GetScrollPos() - before;
  }
  if (dx == 0 && dy == 0) return;
  // Scrolling forward moves the content the other way: a dy of 10 shifts the children up by 10.
  const int offsetX = -dx;
  const int offsetY = -dy;
  for (int i = 0; i < m_items.GetSize(); ++i) {
    CControlUI* child = static_cast<CControlUI*>(m_items.GetAt(i));
    if (child->IsVisible()) child->UpdatePos(offsetX, offsetY);
  }
  // Float children are not shifted by the offset; each recomputes its rectangle.
  for (int i = 0; i < m_aFloatItems.GetSize(); ++i) {
    CControlUI* child = static_cast<CControlUI*>(m_aFloatItems.GetAt(i));
    if (child->IsVisible()) child->UpdateFloatControlRect();
  }
}

void CPanelUI::SetScrollRange(SIZE range) { SetScrollRange(range.cx, range.cy); }

void CPanelUI::SetScrollRange(long cx, long cy) {
  // Only the bars change here; the children are not moved as they are in SetScrollPos.
  if (m_pVerticalScrollBar) m_pVerticalScrollBar->SetScrollRange(int(cy));
  if (m_pHorizontalScrollBar) m_pHorizontalScrollBar->SetScrollRange(int(cx));
}

// ---- steps ----

int CPanelUI::GetPageHeight() {
  const RECT margin = GetMargin();
  // The visible content height: a panel 300 high with margins of 10 and 10 and a bar 16 high pages
  // by 264.
  return GetHeight() - margin.top - margin.bottom - ShownHorzBarHeight();
}

int CPanelUI::GetPageWidth() {
  const RECT margin = GetMargin();
  return GetWidth() - margin.left - margin.right - ShownVertBarWidth();
}

int CPanelUI::GetVertLineSize() const {
  if (!m_pVerticalScrollBar) return 8;
  // A line size set on the bar wins. Otherwise the step is the default text height plus 8, so a
  // height of 16 gives 24; a missing resource manager or a sum of 0 gives 8.
  if (const int size = m_pVerticalScrollBar->GetLineSize()) return size;
  // A bar without a line size steps by one line of the default text.
  if (!m_pResourceManager) return 8;
  HDC dc = m_pResourceManager->GetTextMeasureDC();
  if (!dc && m_pManager) dc = m_pManager->GetPaintDC();
  const int size = m_pResourceManager->GetDefaultTextMetricHeight(dc) + 8;
  return size != 0 ? size : 8;
}

int CPanelUI::GetHorzLineSize() const {
  // No text is measured for the horizontal step; a missing bar and a line size of 0 both end in 8.
  const int size = m_pHorizontalScrollBar ? m_pHorizontalScrollBar->GetLineSize() : 0;
  return size != 0 ? size : 8;
}

void CPanelUI::PageUp() {
  const SIZE pos = GetScrollPos();
  SetScrollPos(pos.cx, pos.cy - GetPageHeight());
}

void CPanelUI::PageDown() {
  const SIZE pos = GetScrollPos();
  SetScrollPos(pos.cx, pos.cy + GetPageHeight());
}

void CPanelUI::HomeUp() { SetScrollPos(GetScrollPos().cx, 0); }

// The range is the part of the content that does not fit, so it is also the position at which the
// end comes into view.
void CPanelUI::EndDown() { SetScrollPos(GetScrollPos().cx, GetScrollRange().cy); }

void CPanelUI::PageLeft() {
  const SIZE pos = GetScrollPos();
  SetScrollPos(pos.cx - GetPageWidth(), pos.cy);
}

void CPanelUI::PageRight() {
  const SIZE pos = GetScrollPos();
  SetScrollPos(pos.cx + GetPageWidth(), pos.cy);
}

void CPanelUI::HomeLeft() { SetScrollPos(0, GetScrollPos().cy); }

void CPanelUI::EndRight() { SetScrollPos(GetScrollRange().cx, GetScrollPos().cy); }

void CPanelUI::LineUp() {
  const SIZE pos = GetScrollPos();
  const int y = pos.cy - GetVertLineSize();
  // A line step back is stopped at 0 here, while the page steps hand on the plain difference,
  // which can be negative.
  SetScrollPos(pos.cx, y < 0 ? 0 : y);
}

void CPanelUI::LineDown() {
  const SIZE pos = GetScrollPos();
  SetScrollPos(pos.cx, pos.cy + GetVertLineSize());
}

void CPanelUI::LineLeft() {
  const SIZE pos = GetScrollPos();
  const int x = pos.cx - GetHorzLineSize();
  SetScrollPos(x < 0 ? 0 : x, pos.cy);
}

void CPanelUI::LineRight() {
  const SIZE pos = GetScrollPos();
  SetScrollPos(pos.cx + GetHorzLineSize(), pos.cy);
}

void CPanelUI::LineScrollUp() { LineUp(); }

void CPanelUI::LineScrollDown() { LineDown(); }

void CPanelUI::LineScrollLeft() { LineLeft(); }

void CPanelUI::LineScrollRight() { LineRight(); }

// ---- making a rectangle visible ----

void CPanelUI::EnsureVisible(const RECT& rect) {
  const RECT client = GetClientRect();
  int dx = 0;
  int dy = 0;
  // A rectangle already inside the client area, or reaching past it on both sides, moves nothing.
  // With a client area from 0 to 200, a rectangle from 180 to 240 gives a dx of 40, which brings
  // its right edge to the client's right edge.
  if (m_pHorizontalScrollBar) {
    if (rect.left <= client.left && rect.right < client.right)
      dx = rect.left - client.left;
    else if (rect.left > client.left && rect.right > client.right)
      dx = rect.right - client.right;
  }
  if (m_pVerticalScrollBar) {
    if (rect.top <= client.top && rect.bottom < client.bottom) {
      dy = rect.top - client.top;
    } else if (rect.top > client.top && rect.bottom > client.bottom) {
      const int clientHeight = client.bottom - client.top;
      const int rectHeight = rect.bottom - rect.top;
      // With a client area from 0 to 200, a rectangle from 220 to 260 gives 220 - 80 = 140 and
      // ends up at 80 to 120. One as tall as the client area or taller is aligned at its top.
      dy = rect.top - client.top;
      // A rectangle that fits is brought to the middle rather than to an edge.
      if (rectHeight < clientHeight) dy -= (clientHeight - rectHeight) / 2;
    }
  }
  if (dx == 0 && dy == 0) return;
  const SIZE pos = GetScrollPos();
  // rect is compared with the client area as currently scrolled, so dx and dy are added to the
  // present position.
  SetScrollPos(pos.cx + dx, pos.cy + dy);
}

int CPanelUI::CalScrollBarPos(int a, int b, int c) {
  if (a <= 0 || c <= 0) return 0;
  // With b 250 and c 100, rest is 150. An a of 80 passes all the tests below and gives 80 + 100 -
  // 150 = 30; an a of 30 gives -20, which becomes 0. With b 180, rest is 80, c covers it, and an a
  // of 30 is returned unchanged.
  const int rest = b - c;
  if (rest <= 0) return a;
  if (a >= c) return c;
  if (c - a >= rest) return a;
  if (c >= rest) return a;
  const int pos = a + c - rest;
  return pos < 0 ? 0 : pos;
}

// ---- after a layout pass ----

void CPanelUI::UpdateScrollBarRange(SIZE& need, int horzBarHeight, int vertBarWidth) {
  if (!m_pVerticalScrollBar || !m_pHorizontalScrollBar) return;
  // The correction applies only when both bars show themselves on demand.
  if (!m_pVerticalScrollBar->IsAutoShow() || !m_pHorizontalScrollBar->IsAutoShow()) return;
  bool grow = false;
  // A bar needed in one direction takes room from the other and can make the second bar necessary.
  // With bars 16 thick, a need of {-5, 40} becomes {11, 56}: the width fitted by 5 until the
  // vertical bar took its 16. With {-20, 40} the width still fits and need stays as it is.
  if (need.cy > 0)
    grow = need.cx > 0 || need.cx + vertBarWidth > 0;
  else
    grow = need.cx > 0 && need.cy + horzBarHeight > 0;
  if (!grow) return;
  need.cx += vertBarWidth;
  need.cy += horzBarHeight;
}

void CPanelUI::UpdateScrollBarRange(SIZE need) {
  if (!m_pVerticalScrollBar || !m_pHorizontalScrollBar) return;
  // This overload only raises a range; one that is already large enough is left alone.
  if (m_pVerticalScrollBar->GetScrollRange() < need.cy) m_pVerticalScrollBar->SetScrollRange(int(need.cy));
  if (m_pHorizontalScrollBar->GetScrollRange() < need.cx)
    m_pHorizontalScrollBar->SetScrollRange(int(need.cx));
}

void CPanelUI::UpdateScrollRect() {
  m_bScrollBarsMoved = false;
  CScrollBarUI* horz =
      m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsScrollBarShow() ? m_pHorizontalScrollBar : nullptr;
  CScrollBarUI* vert =
      m_pVerticalScrollBar && m_pVerticalScrollBar->IsScrollBarShow() ? m_pVerticalScrollBar : nullptr;
  const RECT r = m_rcItem;
  // Both bars give way to each other and leave the bottom right corner free. In a panel of {0, 0,
  // 300, 200} with bars 16 thick, the horizontal one gets {0, 184, 284, 200} and the vertical one
  // {284, 0, 300, 184}.
  if (horz && vert) {
    const int vertWidth = vert->GetFixedWidth();
    const int horzHeight = horz->GetFixedHeight();
    const RECT oldHorz = horz->GetRect();
    const RECT newHorz = {r.left, r.bottom - horzHeight, r.right - vertWidth, r.bottom};
    if (oldHorz.right != newHorz.right || oldHorz.bottom != newHorz.bottom)
      horz->SetRect(newHorz, m_szZoom, m_uZoomStyle);
    const RECT oldVert = vert->GetRect();
    const RECT newVert = {r.right - vertWidth, r.top, r.right, r.bottom - horzHeight};
    if (oldVert.right != newVert.right || oldVert.bottom != newVert.bottom)
      vert->SetRect(newVert, m_szZoom, m_uZoomStyle);
    return;
  }
  // A single shown bar runs along the whole edge. Its thickness is taken from GetFixedHeight only
  // when the bottom edge has moved; otherwise its top stays.
  if (horz) {
    RECT rc = horz->GetRect();
    rc.right = r.right;
    if (rc.bottom != r.bottom) {
      rc.bottom = r.bottom;
      rc.top = r.bottom - horz->GetFixedHeight();
    }
    rc.left = r.left;
    const RECT old = horz->GetRect();
    // SetRect is skipped when the rectangle has not changed.
    if (!::EqualRect(&rc, &old)) horz->SetRect(rc, m_szZoom, m_uZoomStyle);
  } else if (vert) {
    RECT rc = vert->GetRect();
    rc.bottom = r.bottom;
    if (rc.right != r.right) {
      rc.right = r.right;
      rc.left = r.right - vert->GetFixedWidth();
    }
    rc.top = r.top;
    const RECT old = vert->GetRect();
    if (!::EqualRect(&rc, &old)) vert->SetRect(rc, m_szZoom, m_uZoomStyle);
  }
}

void CPanelUI::UpdateScrollBar(const RECT& rect, int contentWidth, int contentHeight) {
  if (m_pHorizontalScrollBar) UpdateHorzScrollBar(rect, contentWidth);
  if (m_pVerticalScrollBar) UpdateVertScrollBar(rect, contentHeight);
  // The bars are fitted against each other only if the flag is up after both updates, and only if
  // both exist, since a single bar has no corner to share.
  if (!m_bScrollBarsMoved) return;
  if (m_pHorizontalScrollBar && m_pVerticalScrollBar) UpdateScrollRect();
  // UpdateScrollRect lowers the flag itself; this line covers the case of a single bar.
  m_bScrollBarsMoved = false;
}

namespace {

// Gives the bar the part of the content that does not fit; a bar that just appeared or vanished
// starts again at position 0.
void FitBarToContent(CScrollBarUI* bar, int over, int content) {
  if (!bar) return;
  // Everything fits or there is no content, so no scroll offset may remain.
  if (content <= 0 || over <= 0) {
    bar->SetScrollPos(0);
    bar->SetScrollRange(0);
    return;
  }
  // Setting the range can show or hide the bar, so its state is read beforehand for the
  // comparison.
  const bool wasShown = bar->IsScrollBarShow();
  bar->SetScrollRange(over);
  if (bar->IsScrollBarShow() != wasShown) bar->SetScrollPos(0);
  // The rectangle is refreshed only after the range has settled whether the bar is shown.
  if (bar->IsScrollBarShow()) bar->UpdateRectFromOwner();
}

}  // namespace

void CPanelUI::UpdateHorzScrollBar(const RECT& rect, int contentWidth) {
  FitBarToContent(m_pHorizontalScrollBar, contentWidth - (rect.right - rect.left), contentWidth);
}

// rect is the visible area: 500 of content in a height of 200 leaves a range of 300.
void CPanelUI::UpdateVertScrollBar(const RECT& rect, int contentHeight) {
  FitBarToContent(m_pVerticalScrollBar, contentHeight - (rect.bottom - rect.top), contentHeight);
}

}  // namespace KivLib
