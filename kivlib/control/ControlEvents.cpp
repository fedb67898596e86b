// How a control takes events and raises notifications, and the visibility, enabled, focus and
// tab-group state that decides who gets input.
#include "kivlib/control/ControlUI.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/window/KivWnd.h"

namespace KivLib {

// The OnUIEvent callback sees the event first, and returning true there keeps DoEvent from
// running. The result is true either way, so callers can't tell from it who handled the event.
bool CControlUI::Event(tagUIEVENT& event) {
  if (OnUIEvent && OnUIEvent(&event)) return true;
  DoEvent(event);
  return true;
}

namespace {

// A range test, so it depends on the numeric order of the UIEVENT_ constants: a kind placed
// between these two counts as a mouse event and goes through the enabled check in DoEvent.
bool IsMouseKind(int type) { return type >= UIEVENT_MOUSEMOVE && type <= UIEVENT_SCROLLWHEEL; }

// Puts x in the low word and y in the high word, so (100, 50) becomes 0x00320064. Only 16 bits of
// each survive; a reader must sign-extend them to get negative coordinates back.
LPARAM PackPoint(POINT point) { return MAKELPARAM(WORD(point.x), WORD(point.y)); }

}  // namespace

bool CControlUI::IsFloatDragging() const {
  return IsStatus(UISTATE_CAPTURED) && m_bFloat && m_byFloatMoveType != UIFLOATMOVE_NONE;
}

// Each kind handles what it can and returns true; false sends the event on to the parent.
void CControlUI::DoEvent(tagUIEVENT& event) {
  // A disabled or mouse-disabled control doesn't swallow mouse input: the event goes up before any
  // notification is raised here.
  if (IsMouseKind(event.type) && (!m_bMouseEnabled || !m_bEnabled)) {
    DoParentEvent(event);
    return;
  }
  bool done = false;
  switch (event.type) {
    case UIEVENT_SETCURSOR:
      if (m_bEnabled) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        done = true;
      }
      break;
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
      m_bFocused = event.type == UIEVENT_SETFOCUS;
      Invalidate();
      done = true;
      break;
    case UIEVENT_TIMER:
      // A timer event sent for another control isn't reported as this control's own; it moves on
      // to the parent.
      if (event.sender == this) {
        Notify(UINOTIFY_TIMER, event.wParam, event.lParam);
        done = true;
      }
      break;
    case UIEVENT_CONTEXTMENU:
      done = OnContextMenuEvent(event);
      break;
    case UIEVENT_DBLCLICK:
      // The flag is tested first, so no notification is raised while it is off. An unhandled
      // notification leaves done false and the parent still gets the event.
      done = m_bMouseStatusNotify && Notify(UINOTIFY_MOUSEDBLCLICK, event.wParam, 0);
      break;
    case UIEVENT_BUTTONDOWN:
      done = OnButtonDownEvent(event);
      break;
    case UIEVENT_BUTTONUP:
      done = OnButtonUpEvent(event);
      break;
    case UIEVENT_MOUSEMOVE:
      done = OnMouseMoveEvent(event);
      break;
    case UIEVENT_MOUSEENTER:
      done = m_bMouseStatusNotify && Notify(UINOTIFY_MOUSEENTER, 0, 0);
      break;
    case UIEVENT_MOUSELEAVE:
      done = m_bMouseStatusNotify && Notify(UINOTIFY_MOUSELEAVE, event.wParam, event.lParam);
      break;
    default:
      break;
  }
  if (!done) DoParentEvent(event);
}

// Once the control uses context menus the event stops here. OnContextMenu is the fallback for when
// nobody handles the notification.
bool CControlUI::OnContextMenuEvent(tagUIEVENT& event) {
  if (!IsContextMenuUsed()) return false;
  const LPARAM packed = PackPoint(event.point);
  if (!Notify(UINOTIFY_CONTEXTMENU, WPARAM(packed), event.lParam))
    OnContextMenu(event.point.x, event.point.y, WPARAM(packed), event.lParam);
  return true;
}

bool CControlUI::OnButtonDownEvent(tagUIEVENT& event) {
  if (m_bFloat && m_byFloatMoveType != UIFLOATMOVE_NONE) {
    m_ptDrag = event.point;
    // The captured bit is what makes IsFloatDragging true for later moves. It is set before the
    // notification, so a drag-begin handler already sees the drag as active.
    SetStatus(UISTATE_CAPTURED, 0);
    if (!Notify(UINOTIFY_FLOATDRAGBEGIN, 0, 0)) Invalidate();
    return true;
  }
  return m_bMouseStatusNotify && Notify(UINOTIFY_MOUSEDOWN, 0, 0);
}

bool CControlUI::OnButtonUpEvent(tagUIEVENT& event) {
  if (IsFloatDragging()) {
    // Cleared before the notification, so a drag-end handler sees the drag as finished. If it
    // returns true, the relayout below is skipped.
    SetStatus(0, UISTATE_CAPTURED);
    if (Notify(UINOTIFY_FLOATDRAGEND, 0, 0)) return true;
    CPanelUI* panel = GetParent(m_pstrFloatMoveUpdateParent);
    if (!panel) panel = m_pParent;
    if (panel) panel->UpdateControlPos(true);
    return true;
  }
  // The popup opens only when the button is released inside the control; PtInRect leaves out the
  // right and bottom edges.
  if (m_byPopupWindowType != 0 && ::PtInRect(&m_rcItem, event.point)) {
    POINT corner = {0, 0};
    if (!m_bPopupWindowAlign) {
      corner = {m_rcItem.left, m_rcItem.bottom};
      if (CKivWnd* window = GetAttachedWindow()) ::ClientToScreen(window->GetHWND(), &corner);
    }
    OnShowPopupWindow(corner);
    return true;
  }
  return m_bMouseStatusNotify && Notify(UINOTIFY_MOUSEUP, 0, 0);
}

bool CControlUI::OnMouseMoveEvent(tagUIEVENT& event) {
  // wParam carries a pointer to the caller's point, so a handler must not keep it after returning.
  // A handler that returns true also stops the drag step below.
  if (m_bMouseStatusNotify && Notify(UINOTIFY_MOUSEMOVE, reinterpret_cast<WPARAM>(&event.point), 0))
    return true;
  if (!IsFloatDragging()) return false;
  // The results of both drag notifications are ignored, so a handler can't cancel the move by
  // returning true.
  Notify(UINOTIFY_FLOATDRAGMOVING, 0, 0);
  OnFloatControlMoving(event.point);
  Notify(UINOTIFY_FLOATDRAGMOVED, 0, 0);
  // The control has left its old place, which the parent has to repaint along with the new one.
  InvalidateParent();
  return true;
}

// The event owner takes precedence over the parent, and with neither the event ends here. Going
// through Event gives the receiver's own callback its turn.
void CControlUI::DoParentEvent(tagUIEVENT& event) {
  if (CControlUI* owner = GetEventOwner())
    owner->Event(event);
  else if (m_pParent)
    m_pParent->Event(event);
}

bool CControlUI::Notify(UINT code, WPARAM wParam, LPARAM lParam) {
  tagUINOTIFY notify = {
      code,   this,   ::GetTickCount(), m_pManager ? m_pManager->GetLastMousePos() : POINT{},
      wParam, lParam, nullptr};
  return Notify(notify);
}

// Handlers are asked in order until one returns true: the callback, DoNotify, the notify owner,
// then the manager. The sender stays the original control all the way up, and the test against
// this stops a control that owns itself from recursing forever.
bool CControlUI::Notify(tagUINOTIFY& notify) {
  if (OnUINotify && OnUINotify(&notify)) return true;
  if (DoNotify(notify)) return true;
  CControlUI* owner = GetNotifyOwner();
  if (owner && owner != this && owner->Notify(notify)) return true;
  return m_pManager && m_pManager->SendNotify(notify.sender, notify.code, notify.wParam, notify.lParam);
}

// Reacts only to the closing of this control's own popup, matched by window pointer, and rejects a
// popup owned by another control. The pointer is dropped only after these checks, which still read
// from it.
bool CControlUI::DoNotify(tagUINOTIFY& notify) {
  if (notify.code != UINOTIFY_WINDOWCLOSED || !m_pPopupWindow) return false;
  if (reinterpret_cast<CKivWnd*>(notify.wParam) != m_pPopupWindow) return false;
  if (m_pPopupWindow->GetOwnerControl() != this && m_pPopupWindow->GetOwnerControl() != nullptr) return false;
  SetStatus(0, UISTATE_PUSHED | UISTATE_CAPTURED);
  ForgetPopupWindow();
  if (m_bPopupOwnerHidden) {
    if (CKivWnd* host = GetAttachedWindow()) host->ShowWindow(true, true, true);
  }
  SetFocus();
  Invalidate();
  return true;
}

// ---- timers ----

bool CControlUI::SetTimer(UINT id, UINT elapse) {
  return m_pManager && m_pManager->SetTimer(this, id, elapse);
}

bool CControlUI::KillTimer(UINT id) { return m_pManager && m_pManager->KillTimer(this, id, false); }

void CControlUI::KillTimer() {
  if (m_pManager) m_pManager->KillTimer(this);
}

// ---- visibility and enabled state ----

bool CControlUI::IsVisible(bool withInternal) const {
  return m_bVisible && (!withInternal || m_bInternVisible);
}

bool CControlUI::GetVisible() const { return m_bVisible; }

bool CControlUI::IsInternalVisible() const { return m_bInternVisible; }

void CControlUI::SetInternalVisible(bool visible) { m_bInternVisible = visible; }

void CControlUI::SetVisible(bool visible) {
  if (m_bVisible == visible) return;
  // Compares effective visibility, so toggling a control that is internally hidden asks for no
  // layout.
  const bool wasVisible = IsVisible(true);
  m_bVisible = visible;
  // The manager sends the kill-focus event and raises the focus-lost notification itself.
  if (!visible && m_pManager && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr, false);
  if (IsVisible(true) != wasVisible) NeedUpdatePos();
}

void CControlUI::Enable(bool enable) { m_bEnabled = enable; }

void CControlUI::EnableMouse(bool enable) { m_bMouseEnabled = enable; }

// Passing 0 for both clears every bit. Otherwise removal wins over adding: from 0, add 3 with
// remove 1 leaves 2.
void CControlUI::SetStatus(UINT add, UINT remove) {
  if (add == 0 && remove == 0) {
    m_uStatus = 0;
    return;
  }
  m_uStatus = (m_uStatus | add) & ~remove;
}

// ---- focus ----

void CControlUI::SetFocus() {
  if (!m_pManager || !m_bFocusEnabled) return;
  m_pManager->SetFocus(this, false);
  if (m_byType == 1 || !m_bFocusEnsureVisible) return;
  // Scrolls the panel found by the manager so that the newly focused control comes into view.
  if (CPanelUI* panel = m_pManager->FindScrollControl(this, false)) {
    panel->EnsureVisible(m_rcItem);
    panel->Invalidate();
  }
}

void CControlUI::EnableFocusEnsureVisible(bool enable) { m_bFocusEnsureVisible = enable; }

// ---- tab groups ----

void CControlUI::SetTabIndex(UINT index) {
  if ((GetFlags() & UIFLAG_TABSTOP) == 0) return;
  m_uTabIndex = index;
  if (index != 0)
    AddToTabGroup();
  else
    RemoveFromTabGroupPanel();
}

CPanelUI* CControlUI::GetTabGroupPanel() {
  for (CPanelUI* panel = m_pParent; panel; panel = panel->GetParent())
    if (panel->IsTabGroup()) return panel;
  return nullptr;
}

bool CControlUI::AddToTabGroup() {
  // The nearest tab-group ancestor is looked up once and then remembered, so
  // RemoveFromTabGroupPanel addresses the same panel that was joined.
  if (!m_pTabGroupPanel) m_pTabGroupPanel = GetTabGroupPanel();
  if (!m_pTabGroupPanel) return false;
  m_pTabGroupPanel->AddToTabGroup(this);
  return true;
}

bool CControlUI::RemoveFromTabGroupPanel() {
  if (m_pTabGroupPanel) m_pTabGroupPanel->RemoveFromTabGroup(this);
  return true;
}

}  // namespace KivLib
