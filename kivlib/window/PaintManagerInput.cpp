// The paint manager's input routing: window messages become events for the control under the
// mouse, the focused, pressed or key-down control, with the message filters and the posted
// notifications around them. It lives with the controls because it calls into them.
#include "kivlib/control/ControlUI.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/window/CaretUI.h"
#include "kivlib/window/KivWnd.h"
#include "kivlib/window/TypedCharacter.h"

namespace KivLib {

namespace {

const UINT kWheelSearchFlags = UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_PANEL_NOHIT;
const UINT kShortcutSearchFlags = UIFIND_ME_FIRST | UIFIND_TOP_FIRST | UIFIND_ENABLED;
// Native child windows take their own messages back at these offsets.
const UINT kReflectOffset = 0x2000;

// Mouse messages carry signed 16-bit coordinates: a move to (-1, -1) must stay negative.
POINT PointFromLParam(LPARAM lParam) { return {short(LOWORD(lParam)), short(HIWORD(lParam))}; }

tagUIEVENT MakeEvent(int type, CControlUI* sender, POINT point, UINT keyState, WPARAM wParam = 0,
                     LPARAM lParam = 0) {
  tagUIEVENT event = {};
  event.wParam = wParam;
  event.lParam = lParam;
  event.type = type;
  event.sender = sender;
  event.time = ::GetTickCount();
  event.point = point;
  event.keyState = static_cast<unsigned short>(keyState);
  return event;
}

}  // namespace

// ---- the two entry points ----

bool CPaintManager::HandlePreMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT&) {
  LRESULT dropped = 0;
  if (RunMessageFilters(m_aPreMessageFilters, message, wParam, lParam, dropped)) return true;
  switch (message) {
    case WM_KEYDOWN:
      if (wParam != VK_TAB || IsFocusWantTab()) return false;
      SetNextTabControl(::GetKeyState(VK_SHIFT) < 0);
      return true;
    case WM_SYSKEYDOWN:
      if (m_pFocus) {
        tagUIEVENT event = MakeEvent(UIEVENT_SYSKEY, nullptr, m_ptLastMousePos, MapKeyState());
        event.key = static_cast<wchar_t>(LOWORD(wParam));
        m_pFocus->Event(event);
      }
      return false;
    case WM_SYSCHAR:
      if (CControlUI* root = GetRootControl()) {
        tagFINDSHORTCUT shortcut = {static_cast<wchar_t>(std::towupper(static_cast<wint_t>(wParam))), false};
        root->FindControl(__FindControlFromShortcut, &shortcut, kShortcutSearchFlags);
      }
      return false;
    case WM_IME_COMPOSITION:
      // The result string is taken by HandleMessage; only the composition window is placed here.
      if ((lParam & GCS_RESULTSTR) || !IsFocusCaretOwner()) return false;
      PlaceImeCompositionWindow();
      return true;
    default:
      return false;
  }
}

bool CPaintManager::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (!m_pOwner) return false;
  DeliverPostedNotifications();
  LRESULT filtered = 0;
  if (RunMessageFilters(m_aMessageFilters, message, wParam, lParam, filtered)) {
    result = filtered;
    return true;
  }
  bool deliverAfter = true;
  if (RouteMessage(message, wParam, lParam, result, deliverAfter)) return true;
  if (deliverAfter) DeliverPostedNotifications();
  return false;
}

bool CPaintManager::RunMessageFilters(const CKivPtrArray& filters, UINT message, WPARAM wParam, LPARAM lParam,
                                      LRESULT& answer) {
  // A filter may remove itself while it runs, so the size is read on every turn.
  for (int i = 0; i < filters.GetSize(); ++i) {
    bool handled = false;
    const LRESULT value =
        static_cast<IUIMessageFilter*>(filters.GetAt(i))->MessageHandler(message, wParam, lParam, handled);
    if (handled) {
      answer = value;
      return true;
    }
  }
  return false;
}

bool CPaintManager::RouteMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                 bool& deliverAfter) {
  switch (message) {
    case WM_SIZE:
      OnSizeMessage(wParam, lParam);
      return true;
    case WM_SETFOCUS:
      // The caret is shown again for a focus that takes it.
      if (m_pCaret && m_pFocus && (m_pFocus->GetFlags() & UIFLAG_CARET)) m_pCaret->ShowCaret(m_pFocus);
      deliverAfter = false;
      return false;
    case WM_KILLFOCUS:
      // The caret stops blinking here; its owner's timer is kept for reuse.
      if (m_pCaret && m_pCaret->GetOwner()) m_pCaret->HideCaret();
      HideToolTip();
      if (CControlUI* hover = m_pEventHover) {
        tagUIEVENT event = MakeEvent(UIEVENT_MOUSELEAVE, hover, POINT{}, 0);
        hover->Event(event);
        m_pEventHover = nullptr;
      }
      deliverAfter = false;
      return false;
    case WM_CLOSE:
      OnCloseMessage();
      break;
    case WM_ERASEBKGND:
      result = 1;
      return true;
    case WM_SETCURSOR:
      if (OnSetCursorMessage(wParam, lParam)) return true;
      break;
    case WM_NOTIFY:
      if (lParam)
        result = ::SendMessageW(reinterpret_cast<LPNMHDR>(lParam)->hwndFrom, WM_NOTIFY + kReflectOffset,
                                wParam, lParam);
      return true;
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      if (!lParam) break;
      result = ::SendMessageW(reinterpret_cast<HWND>(lParam), message + kReflectOffset, wParam, lParam);
      return true;
    case WM_CONTEXTMENU:
      OnContextMenuMessage(wParam, lParam);
      break;
    case WM_NCLBUTTONDOWN:
      DropFocus();
      if (m_bWindowFocused) GiveWindowFocus();
      break;
    case WM_NCLBUTTONDBLCLK:
    case WM_LBUTTONDBLCLK:
      OnDoubleClickMessage(message, wParam, lParam);
      break;
    case WM_RBUTTONDOWN:
      OnRightButtonDownMessage(message, wParam, lParam);
      break;
    case WM_NCRBUTTONDOWN:
      // A press a control took must not reach the default caption handling: it tracks the button
      // itself and swallows the release, and with it the context menu, under a caption the layout
      // declared. With our capture the release comes as WM_RBUTTONUP, whose default processing
      // raises WM_CONTEXTMENU for the pressed control.
      if (!OnRightButtonDownMessage(message, wParam, lParam)) break;
      result = 0;
      return true;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      if (OnKeyMessage(message, wParam)) return true;
      break;
    case WM_IME_COMPOSITION:
      if ((lParam & GCS_RESULTSTR) && IsFocusCaretOwner()) return OnImeCompositionString(m_pFocus);
      break;
    case WM_TIMER:
      if (LOWORD(wParam) == m_uAniTimerId)
        OnAniTimer();
      else
        OnControlTimer(LOWORD(wParam));
      break;
    case WM_GESTURENOTIFY:
    case WM_GESTURE: {
      int handled = 0;
      const LRESULT value = message == WM_GESTURE ? DecodeWindowGesture(message, wParam, lParam, handled)
                                                  : OnWindowsGestureNotify(message, wParam, lParam, handled);
      if (!handled) break;
      result = value;
      return true;
    }
    case WM_MOUSEMOVE:
      OnMouseMoveMessage(lParam);
      break;
    case WM_LBUTTONDOWN:
      OnButtonDownMessage(wParam, lParam);
      break;
    case WM_LBUTTONUP:
      OnButtonUpMessage(wParam, lParam);
      break;
    case WM_MOUSEWHEEL:
      OnMouseWheelMessage(wParam, lParam);
      break;
    case WM_MOUSEHOVER:
      if (OnMouseHoverMessage(lParam)) return true;
      break;
    case WM_MOUSELEAVE:
      OnMouseLeaveMessage(wParam, lParam);
      break;
    case WM_PRINTCLIENT:
      OnPrintClientMessage(reinterpret_cast<HDC>(wParam), lParam);
      break;
    default:
      break;
  }
  return false;
}

// ---- focus ----

void CPaintManager::DropFocus() {
  CControlUI* old = m_pFocus;
  if (!old) return;
  SendFocusEvent(old, UIEVENT_KILLFOCUS, nullptr, 0);
  m_pFocus = nullptr;
  old->Notify(UINOTIFY_KILLFOCUS, 0, 0);
}

void CPaintManager::FocusFromClick(CControlUI* control) {
  if (control->IsType(1))
    DropFocus();
  else
    control->SetFocus();
}

void CPaintManager::GiveWindowFocus() { ::SetFocus(GetPaintWindow()); }

// ---- mouse ----

void CPaintManager::OnMouseMoveMessage(LPARAM lParam) {
  if (!m_bMouseTracking) {
    TRACKMOUSEEVENT track = {sizeof(track), TME_HOVER | TME_LEAVE, GetPaintWindow(), GetToolTipDelay()};
    ::TrackMouseEvent(&track);
    m_bMouseTracking = true;
  }
  const POINT point = PointFromLParam(lParam);
  m_ptLastMousePos = point;
  tagUIEVENT event = MakeEvent(UIEVENT_MOUSEMOVE, nullptr, point, MapKeyState());
  // A pressed control that holds the mouse (a dragged float, a pressed panel) alone sees moves.
  if (m_pEventClick && m_pEventClick->IsStatus(UISTATE_CAPTURED)) {
    event.sender = m_pEventClick;
    m_pEventClick->Event(event);
    return;
  }
  CControlUI* control = FindControlFromPoint(point);
  // One record serves all three steps, so the leave's wParam travels on with the enter and move.
  if (control != m_pEventHover && m_pEventHover) {
    event.type = UIEVENT_MOUSELEAVE;
    event.sender = m_pEventHover;
    event.wParam = reinterpret_cast<WPARAM>(control);
    m_pEventHover->Event(event);
    m_pEventHover = nullptr;
    HideToolTip();
  }
  if (control != m_pEventHover && control) {
    event.type = UIEVENT_MOUSEENTER;
    event.sender = control;
    control->Event(event);
    m_pEventHover = control;
  }
  event.type = UIEVENT_MOUSEMOVE;
  if (m_pEventClick) {
    event.sender = m_pEventHover;
    m_pEventClick->Event(event);
  } else if (control) {
    event.sender = control;
    control->Event(event);
  }
}

void CPaintManager::OnButtonDownMessage(WPARAM wParam, LPARAM lParam) {
  PauseToolTip(true);
  if (m_bWindowFocused) GiveWindowFocus();
  const POINT point = PointFromLParam(lParam);
  m_ptLastMousePos = point;
  CControlUI* control = FindControlFromPoint(point);
  if (!control) {
    DropFocus();
    return;
  }
  if (control->GetPaintManager() != this) return;
  m_pEventClick = control;
  FocusFromClick(control);
  SetCapture();
  tagUIEVENT event = MakeEvent(UIEVENT_BUTTONDOWN, control, point, LOWORD(wParam), wParam, lParam);
  control->Event(event);
}

void CPaintManager::OnButtonUpMessage(WPARAM wParam, LPARAM lParam) {
  PauseToolTip(false);
  const POINT point = PointFromLParam(lParam);
  m_ptLastMousePos = point;
  CControlUI* pressed = m_pEventClick;
  if (!pressed) return;
  ::ReleaseCapture();
  // The press ends before its control hears of it: the control's answer may run a loop (a box, a
  // dialog) in which a close arrives, and the close must not give the control a second button-up.
  m_bMouseCapture = false;
  m_pEventClick = nullptr;
  tagUIEVENT event = MakeEvent(UIEVENT_BUTTONUP, pressed, point, LOWORD(wParam), wParam, lParam);
  pressed->Event(event);
}

bool CPaintManager::OnRightButtonDownMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  HideToolTip();
  if (m_bWindowFocused) GiveWindowFocus();
  POINT point = PointFromLParam(lParam);
  if (message == WM_NCRBUTTONDOWN) ::ScreenToClient(GetPaintWindow(), &point);
  m_ptLastMousePos = point;
  CControlUI* control = FindControlFromPoint(point);
  if (!control || control->GetPaintManager() != this) return false;
  FocusFromClick(control);
  SetCapture();
  tagUIEVENT event = MakeEvent(UIEVENT_RBUTTONDOWN, control, point, LOWORD(wParam), wParam, lParam);
  control->Event(event);
  m_pEventClick = control;
  return true;
}

void CPaintManager::OnDoubleClickMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_bWindowFocused) GiveWindowFocus();
  const bool nonClient = message == WM_NCLBUTTONDBLCLK;
  POINT point = PointFromLParam(lParam);
  if (nonClient) ::ScreenToClient(GetPaintWindow(), &point);
  m_ptLastMousePos = point;
  CControlUI* control = FindControlFromPoint(point);
  if (!control || control->GetPaintManager() != this) return;
  FocusFromClick(control);
  tagUIEVENT event = MakeEvent(UIEVENT_DBLCLICK, control, point, LOWORD(wParam));
  event.wParam = nonClient ? 1 : 0;
  control->Event(event);
  m_pEventClick = control;
}

void CPaintManager::OnContextMenuMessage(WPARAM wParam, LPARAM lParam) {
  POINT point = PointFromLParam(lParam);
  ::ScreenToClient(GetPaintWindow(), &point);
  m_ptLastMousePos = point;
  CControlUI* pressed = m_pEventClick;
  if (!pressed) return;
  ::ReleaseCapture();
  // As with the button-up, the press ends first: the control's answer (a menu, a dialog, a box)
  // runs a loop in which a close may give the still pressed control a button-up, and a press
  // made in that loop must not be cleared when the answer returns.
  m_bMouseCapture = false;
  m_pEventClick = nullptr;
  tagUIEVENT event = MakeEvent(UIEVENT_CONTEXTMENU, pressed, point, LOWORD(wParam));
  event.lParam = reinterpret_cast<LPARAM>(pressed);
  pressed->Event(event);
}

void CPaintManager::OnMouseWheelMessage(WPARAM wParam, LPARAM lParam) {
  CControlUI* target = m_pFocus;
  if (!target) {
    POINT point = PointFromLParam(lParam);
    ::ScreenToClient(GetPaintWindow(), &point);
    target = FindControlFromPoint(point, kWheelSearchFlags);
    if (!target) return;
  }
  if (!target->IsSurportScroll(true)) {
    target = FindScrollControl(target, true);
    if (!target) return;
  }
  tagUIEVENT event = MakeEvent(UIEVENT_SCROLLWHEEL, nullptr, POINT{}, MapKeyState());
  // A negative delta is the wheel turned towards the user.
  event.wParam = short(HIWORD(wParam)) < 0 ? 1 : 0;
  event.lParam = lParam;
  target->Event(event);
  // Hover follows the content that scrolled under the mouse.
  m_pOwner->HandleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(WORD(m_ptLastMousePos.x), WORD(m_ptLastMousePos.y)));
}

bool CPaintManager::OnMouseHoverMessage(LPARAM lParam) {
  const POINT point = PointFromLParam(lParam);
  m_bMouseTracking = false;
  CControlUI* control = FindControlFromPoint(point);
  if (!control) return false;
  m_pEventHover = control;
  tagUIEVENT event = MakeEvent(UIEVENT_MOUSEHOVER, control, point, 0);
  control->Event(event);
  // A receiver may name another control for the tooltip by changing the sender.
  CControlUI* target = event.sender && event.sender != m_pEventHover ? event.sender : control;
  if (m_pMenu || !target->HasToolTip()) return true;
  if (target->IsToolTipHoverChangedCheck() && IsToolTipOwner(target)) return true;
  ShowToolTip(target);
  return true;
}

void CPaintManager::OnMouseLeaveMessage(WPARAM wParam, LPARAM lParam) {
  HideToolTip();
  if (m_bMouseTracking) {
    m_pOwner->HandleMessage(WM_MOUSEMOVE, 0, LPARAM(-1));
    if (::GetCapture() == GetPaintWindow()) return;
    m_bMouseTracking = false;
    m_pOwner->HandleMessage(WM_MOUSELEAVE, wParam, lParam);
  }
  if (!m_bMouseTracking && m_pEventHover) {
    CControlUI* hover = m_pEventHover;
    tagUIEVENT event = MakeEvent(UIEVENT_MOUSELEAVE, hover, POINT{}, 0);
    hover->Event(event);
    m_pEventHover = nullptr;
  }
}

bool CPaintManager::OnSetCursorMessage(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(lParam) != HTCLIENT) return false;
  if (m_bMouseCapture) return true;
  POINT point = {};
  ::GetCursorPos(&point);
  ::ScreenToClient(GetPaintWindow(), &point);
  CControlUI* control = FindControl(point);
  if (!control || (control->GetFlags() & UIFLAG_SETCURSOR) == 0) return false;
  tagUIEVENT event = MakeEvent(UIEVENT_SETCURSOR, control, point, MapKeyState(), wParam, lParam);
  control->Event(event);
  return true;
}

// ---- keys ----

bool CPaintManager::OnKeyMessage(UINT message, WPARAM wParam) {
  CControlUI* target = nullptr;
  int type = UIEVENT_KEYDOWN;
  if (message == WM_KEYDOWN) {
    target = m_pEventKey = m_pFocus;
  } else if (message == WM_KEYUP) {
    target = m_pEventKey;
    type = UIEVENT_KEYUP;
  } else if (IsTypedCharacter(wParam)) {
    target = m_pFocus;
    type = UIEVENT_CHAR;
  }
  if (!target) return false;
  tagUIEVENT event = MakeEvent(type, nullptr, m_ptLastMousePos, MapKeyState());
  event.key = static_cast<wchar_t>(message == WM_CHAR ? wParam : LOWORD(wParam));
  target->Event(event);
  if (message == WM_KEYUP) m_pEventKey = nullptr;
  return event.handled;
}

// ---- window-wide messages ----

void CPaintManager::OnCloseMessage() {
  tagUIEVENT event = MakeEvent(UIEVENT_MOUSELEAVE, m_pEventHover, m_ptLastMousePos, 0);
  if (m_pEventHover) m_pEventHover->Event(event);
  if (m_pEventClick) {
    event.type = UIEVENT_BUTTONUP;
    event.sender = m_pEventClick;
    m_pEventClick->Event(event);
  }
  DropFocus();
  if (!m_pOwner->IsWindow()) return;
  if (HWND owner = ::GetWindow(GetPaintWindow(), GW_OWNER)) ::SetFocus(owner);
}

void CPaintManager::OnSizeMessage(WPARAM wParam, LPARAM lParam) {
  SendNotify(nullptr, UINOTIFY_WINDOWSIZE, wParam, lParam);
  CControlUI* root = GetRootControl();
  if (!root) return;
  root->NeedUpdatePos();
  m_bUpdateNeeded = true;
  InvalidateRect(GetPaintWindow(), nullptr, FALSE);
}

void CPaintManager::OnPrintClientMessage(HDC dc, LPARAM flags) {
  CControlUI* root = GetRootControl();
  if (!root) return;
  const HWND window = GetPaintWindow();
  const RECT client = m_pOwner->GetClientRect();
  const int saved = ::SaveDC(dc);
  root->Paint(dc, client, false, nullptr);
  ::RestoreDC(dc, saved);
  if ((flags & PRF_CHILDREN) == 0 || !m_pOwner->IsWindow()) return;
  for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT area = {};
    ::GetWindowRect(child, &area);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&area), 2);
    ::SetWindowOrgEx(dc, -area.left, -area.top, nullptr);
    ::SendMessageW(child, WM_PRINT, reinterpret_cast<WPARAM>(dc), flags | PRF_NONCLIENT);
  }
}

}  // namespace KivLib
