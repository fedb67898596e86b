// How a panel takes input: the hand-off of a mouse-disabled panel, scrolling keys and wheel
// turns, the back status that follows the mouse, and dragging the panel by its resize handles.
#include <climits>

#include "kivlib/control/PanelUI.h"
#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/window/KivWnd.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/window/PaintManager.h"
#include "kivlib/window/RenderEngine.h"

namespace KivLib {

namespace {

// Steps of one scrolling key on one axis, in the order PageUp, PageDown, End, Home, Up, Down.
using ScrollStep = void (CPanelUI::*)();

ScrollStep StepForKey(wchar_t key, bool vertical) {
  switch (key) {
    case VK_PRIOR:
      return vertical ? &CPanelUI::PageUp : &CPanelUI::PageLeft;
    case VK_NEXT:
      return vertical ? &CPanelUI::PageDown : &CPanelUI::PageRight;
    case VK_END:
      return vertical ? &CPanelUI::EndDown : &CPanelUI::EndRight;
    case VK_HOME:
      return vertical ? &CPanelUI::HomeUp : &CPanelUI::HomeLeft;
    case VK_UP:
      return vertical ? &CPanelUI::LineUp : &CPanelUI::LineLeft;
    case VK_DOWN:
      return vertical ? &CPanelUI::LineDown : &CPanelUI::LineRight;
    default:
      return nullptr;
  }
}

// Moves one edge by d without leaving the parent (outer) and without coming closer to the
// opposite edge than the handle size (inner); the handle size wins when both bind.
void FollowEdge(LONG& edge, int& d, int outer, int inner, bool outerIsLow) {
  if (outerIsLow ? edge + d < outer : edge + d > outer) d = outer - edge;
  if (outerIsLow ? edge + d > inner : edge + d < inner) d = inner - edge;
  edge += d;
}

const wchar_t* CursorForHandle(int handle) {
  switch (handle) {
    case 1:
    case 5:
      return IDC_SIZENWSE;
    case 2:
    case 6:
      return IDC_SIZENS;
    case 3:
    case 7:
      return IDC_SIZENESW;
    case 4:
    case 8:
      return IDC_SIZEWE;
    default:
      return IDC_ARROW;
  }
}

}  // namespace

void CPanelUI::DoEvent(tagUIEVENT& event) {
  if (!IsMouseEnabled() && event.type >= UIEVENT_MOUSEMOVE && event.type <= UIEVENT_SCROLLWHEEL) {
    DoParentEvent(event);
    return;
  }
  const bool enabled = IsEnabled();
  switch (event.type) {
    case UIEVENT_KEYDOWN:
      if (OnScrollKey(event)) return;
      break;
    case UIEVENT_SCROLLWHEEL:
      if (OnScrollWheel(event)) return;
      break;
    case UIEVENT_MOUSEMOVE:
      if (!enabled || !IsStatus(UISTATE_CAPTURED)) break;
      if (m_nActiveResizeHandle != 0) {
        OnResizeMove(event);
      } else if (m_bFloat && m_byFloatMoveType != UIFLOATMOVE_NONE && event.sender == this) {
        Notify(UINOTIFY_FLOATDRAGMOVING, 0, 0);
        OnFloatControlMoving(event.point);
        Notify(UINOTIFY_FLOATDRAGMOVED, 0, 0);
        if (m_pParent)
          m_pParent->Invalidate();
        else if (m_pManager)
          m_pManager->Invalidate();
      } else {
        Invalidate();
      }
      return;
    case UIEVENT_MOUSELEAVE:
    case UIEVENT_MOUSEENTER:
      if (!enabled || !m_bBackStatus) break;
      if (event.type == UIEVENT_MOUSEENTER)
        ChangeBackStatus(UISTATE_HOT, 0);
      else
        ChangeBackStatus(0, UISTATE_HOT);
      break;
    case UIEVENT_BUTTONDOWN:
      if (!enabled) break;
      if (m_bBackStatus) ChangeBackStatus(UISTATE_PUSHED | UISTATE_CAPTURED, 0);
      if (IsResizable()) {
        m_nActiveResizeHandle = GetResizeHandle(event.point);
        if (m_nActiveResizeHandle > 0) {
          SetStatus(UISTATE_CAPTURED, 0);
          m_ptDrag = event.point;
          m_rcResizing = m_rcItem;
          if (m_bPostUpdate && m_pManager) m_pManager->AddPostPaint(this);
          Notify(UINOTIFY_RESIZEBEGIN, 0, 0);
          Invalidate();
          return;
        }
      }
      break;
    case UIEVENT_BUTTONUP:
      if (!enabled) break;
      if (m_bBackStatus) ChangeBackStatus(0, UISTATE_PUSHED);
      if (IsStatus(UISTATE_CAPTURED) && m_nActiveResizeHandle != 0) {
        OnResizeRelease();
        return;
      }
      if (m_bBackStatus) Invalidate();
      break;
    case UIEVENT_DBLCLICK:
      if (enabled && m_bBackStatus) ChangeBackStatus(UISTATE_PUSHED | UISTATE_CAPTURED, 0);
      break;
    case UIEVENT_KILLFOCUS:
    case UIEVENT_SETFOCUS:
      m_bFocused = event.type == UIEVENT_SETFOCUS;
      if (m_bBackStatus || m_bTabStop) Invalidate();
      return;
    case UIEVENT_SETCURSOR:
      if (!enabled) break;
      ::SetCursor(
          ::LoadCursorW(nullptr, CursorForHandle(m_nActiveResizeHandle != 0 ? m_nActiveResizeHandle
                                                                            : GetResizeHandle(event.point))));
      return;
    default:
      break;
  }
  CControlUI::DoEvent(event);
}

void CPanelUI::ChangeBackStatus(UINT add, UINT remove) {
  // A press announces only the pushed bit; the capture that comes with it is the panel's own.
  const UINT announced = add & ~UINT(UISTATE_CAPTURED);
  if (!Notify(UINOTIFY_BACKSTATUS, announced, remove)) SetStatus(add, remove);
  Invalidate();
}

void CPanelUI::OnResizeMove(const tagUIEVENT& event) {
  SIZE delta = {};
  if (!OnPanelResizing(event.point, delta)) return;
  if (!Notify(UINOTIFY_RESIZED, WPARAM(delta.cx), LPARAM(delta.cy))) {
    // With post update only the frame moves now; the layout waits for the release.
    if (m_bPostUpdate)
      m_bUpdateNeeded = true;
    else
      UpdateParentPos(false);
  }
  InvalidateParentOrSelf();
}

void CPanelUI::OnResizeRelease() {
  m_nActiveResizeHandle = 0;
  SetStatus(0, UISTATE_CAPTURED);
  if (m_bPostUpdate) {
    ApplyResizedRect(m_rcResizing);
    if (m_pManager) m_pManager->RemovePostPaint(this);
    UpdateParentPos(false);
  }
  Notify(UINOTIFY_RESIZEEND, 0, 0);
  InvalidateParentOrSelf();
}

void CPanelUI::InvalidateParentOrSelf() {
  if (m_pParent)
    m_pParent->Invalidate();
  else
    Invalidate();
}

void CPanelUI::ApplyResizedRect(const RECT& rc) {
  if (m_bFloat) {
    const RECT client = m_pParent ? m_pParent->GetClientRect() : RECT{};
    m_rcFloat = {rc.left - client.left, rc.top - client.top, 0, 0};
  }
  SetRect(rc, m_szZoom, m_uZoomStyle);
}

int CPanelUI::GetResizeHandle(POINT point) {
  if (!::PtInRect(&m_rcItem, point)) return 0;
  RECT inner = m_rcItem;
  inner.right -= m_nResizeHandleWidth;
  inner.bottom -= m_nResizeHandleHeight;
  // A docked panel has handles only on its right and bottom.
  if (m_bFloat) {
    inner.left += m_nResizeHandleWidth;
    inner.top += m_nResizeHandleHeight;
  }
  if (::PtInRect(&inner, point)) return 0;
  const int x = point.x, y = point.y;
  if (x > inner.left && x < inner.right) return y > inner.top ? 6 : 2;
  if (x > inner.left) return y < inner.top ? 3 : (y > inner.bottom ? 5 : 4);
  return y < inner.top ? 1 : (y > inner.bottom ? 7 : 8);
}

bool CPanelUI::OnPanelResizing(POINT point, SIZE& delta) {
  int dx = point.x - m_ptDrag.x, dy = point.y - m_ptDrag.y;
  if (dx == 0 && dy == 0) return false;
  m_ptDrag = point;
  RECT rc = m_bPostUpdate ? m_rcResizing : m_rcItem;
  const int minRight = rc.left + m_nResizeHandleWidth, minBottom = rc.top + m_nResizeHandleHeight;
  const int maxLeft = rc.right - m_nResizeHandleWidth, maxTop = rc.bottom - m_nResizeHandleHeight;
  // A panel without a parent (a window's root) has no area to stay inside; an empty one would
  // pull every dragged edge back to the handle size.
  RECT bounds = {INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  if (m_pParent) bounds = m_bFloat ? m_pParent->GetFloatClientRect() : m_pParent->GetClientRect();
  const int h = m_nActiveResizeHandle;
  if (h == 1 || h == 7 || h == 8) FollowEdge(rc.left, dx, bounds.left, maxLeft, true);
  if (h == 3 || h == 4 || h == 5) FollowEdge(rc.right, dx, bounds.right, minRight, false);
  if (h == 1 || h == 2 || h == 3) FollowEdge(rc.top, dy, bounds.top, maxTop, true);
  if (h == 5 || h == 6 || h == 7) FollowEdge(rc.bottom, dy, bounds.bottom, minBottom, false);
  delta = {dx, dy};
  SetFixedSize(rc.right - rc.left, rc.bottom - rc.top);
  if (m_bPostUpdate)
    m_rcResizing = rc;
  else
    ApplyResizedRect(rc);
  return true;
}

RECT CPanelUI::GetThumbRect(bool resizing, bool rightStrip) {
  RECT rc = resizing && IsStatus(UISTATE_CAPTURED) ? m_rcResizing : m_rcItem;
  if (rightStrip)
    rc.left = rc.right - m_nResizeHandleWidth;
  else if (rc.bottom - m_nResizeHandleHeight > rc.top)
    rc.top = rc.bottom - m_nResizeHandleHeight;
  return rc;
}

void CPanelUI::EnablePostUpdate(bool enable) {
  if (m_bPostUpdate == enable) return;
  if (IsStatus(UISTATE_CAPTURED) && m_bPostUpdate && m_pManager) m_pManager->RemovePostPaint(this);
  m_bPostUpdate = enable;
}

bool CPanelUI::DoNotify(tagUINOTIFY& notify) {
  if (notify.code == UINOTIFY_WINDOWCLOSED && m_bBackStatus && m_pPopupWindow &&
      reinterpret_cast<CKivWnd*>(notify.wParam) == m_pPopupWindow &&
      m_pPopupWindow->GetOwnerControl() == this)
    SetStatus(0, UISTATE_PUSHED | UISTATE_CAPTURED);
  return CControlUI::DoNotify(notify);
}

void CPanelUI::DoPostPaint(CMemDC* dc, const RECT& paintRect, bool, const POINT*) {
  if (!dc || !IsStatus(UISTATE_CAPTURED) || !m_bPostUpdate) return;
  const DWORD color = m_dwBorderColor ? m_dwBorderColor : 0xFF000000;
  const RECT& r = m_rcResizing;
  const int width = r.right - r.left, height = r.bottom - r.top;
  dc->DrawHorizLine(r.left, r.top, width - 1, 1, paintRect, color);
  dc->DrawHorizLine(r.left + 1, r.bottom - 1, width - 1, 1, paintRect, color);
  dc->DrawVertiLine(r.left, r.top + 1, height - 1, 1, paintRect, color);
  dc->DrawVertiLine(r.right - 1, r.top, height - 1, 1, paintRect, color);
}

void CPanelUI::DoPostPaint(HDC dc, const RECT&, bool, const POINT*) {
  if (!dc || !IsStatus(UISTATE_CAPTURED) || !m_bPostUpdate) return;
  CRenderEngine::DrawRect(dc, m_rcResizing, 1, m_dwBorderColor);
}

// Set-cursor events reach only controls that ask for them, so a panel asks while it can be
// resized.
UINT CPanelUI::GetFlags() const {
  UINT flags = 0;
  if (m_bTabStop) flags |= UIFLAG_TABSTOP;
  if (IsEnabled() && IsResizable()) flags |= UIFLAG_SETCURSOR;
  return flags;
}

bool CPanelUI::OnScrollKey(tagUIEVENT& event) {
  const bool vertical = m_pVerticalScrollBar && m_pVerticalScrollBar->GetScrollRange() != 0;
  const bool horizontal = m_pHorizontalScrollBar && m_pHorizontalScrollBar->GetScrollRange() != 0;
  if (vertical || horizontal) {
    const ScrollStep step = StepForKey(event.key, vertical);
    if (!step) return false;
    (this->*step)();
  }
  // Without a range every key stops here, so that nothing behind a panel scrolls instead.
  event.handled = true;
  Invalidate();
  return true;
}

// The paint manager sends the wheel with no sender and the turn in wParam: 0 away from the user,
// 1 towards.
bool CPanelUI::OnScrollWheel(tagUIEVENT& event) {
  const bool vertical = m_pVerticalScrollBar && m_pVerticalScrollBar->GetScrollRange() != 0;
  const bool horizontal = m_pHorizontalScrollBar && m_pHorizontalScrollBar->GetScrollRange() != 0;
  if (vertical || horizontal) {
    if (event.wParam > 1) return false;
    using Step = void (CPanelUI::*)();
    const Step step = vertical ? (event.wParam == 0 ? &CPanelUI::LineScrollUp : &CPanelUI::LineScrollDown)
                               : (event.wParam == 0 ? &CPanelUI::LineScrollLeft : &CPanelUI::LineScrollRight);
    (this->*step)();
  }
  Invalidate();
  return true;
}

}  // namespace KivLib
