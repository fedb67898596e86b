// The window's input handlers that look into its controls: the non-client hit test that lets
// plain panels drag the window while other controls stay clickable, and the Return key that
// clicks the default button. They live with the controls because the window layer sees the
// control class by declaration only.
#include "kivlib/control/ControlUI.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/window/KivWnd.h"

namespace KivLib {

namespace {

const BYTE kPanelType = 1;
// The usual hit test: visible controls, top-most first.
const UINT kHitTestFlags = UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST;

// The sizing code of a point on the invisible border, or HTNOWHERE off it. Borders of 0 never match.
LRESULT SizeBoxHit(const RECT& window, const RECT& box, POINT point) {
  const bool left = point.x < window.left + box.left;
  const bool right = point.x > window.right - box.right;
  if (point.y < window.top + box.top) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
  if (point.y > window.bottom - box.bottom) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
  if (left) return HTLEFT;
  if (right) return HTRIGHT;
  return HTNOWHERE;
}

}  // namespace

LRESULT CKivWnd::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL&) {
  const POINT point = {short(LOWORD(lParam)), short(HIWORD(lParam))};
  RECT window = {};
  ::GetWindowRect(m_hWnd, &window);
  if (!::IsZoomed(m_hWnd)) {
    const LRESULT sizing = SizeBoxHit(window, m_rcSizeBox, point);
    if (sizing != HTNOWHERE) return sizing;
  }
  if (m_rcCaption.bottom == 0) return HTCLIENT;
  CKivWnd* owner = m_PaintManager.GetOwner();
  CControlUI* root = owner ? owner->GetClientUI() : nullptr;
  if (!root || !root->IsVisible()) return HTCAPTION;

  const RECT caption = {window.left + m_rcCaption.left, window.top + m_rcCaption.top,
                        window.right - m_rcCaption.right,
                        (m_rcCaption.bottom < 0 ? window.bottom : window.top) + m_rcCaption.bottom};
  if (!::PtInRect(&caption, point)) return HTCLIENT;
  POINT client = point;
  ::ScreenToClient(m_hWnd, &client);
  CControlUI* control = m_PaintManager.FindControlFromPoint(client, kHitTestFlags);
  if (!control) return HTCLIENT;
  // Only plain panels all the way up to the root drag the window.
  for (; control; control = control->GetParent()) {
    if (control->GetType() != kPanelType || control->IsSurportScroll(false)) return HTCLIENT;
  }
  return HTCAPTION;
}

bool CKivWnd::IsDefaultReturnKey(WPARAM key) const {
  if (key != VK_RETURN || !m_bDefaultReturnKey || IsBufferEmpty(m_pstrDefaultReturnName)) return false;
  if (m_byDefaultReturnCombKey == 1 && ::GetKeyState(VK_CONTROL) >= 0) return false;
  if (m_byDefaultReturnCombKey == 2 && ::GetKeyState(VK_SHIFT) >= 0) return false;
  return true;
}

LRESULT CKivWnd::SendDefaultReturnKey(int type, WPARAM key, BOOL& handled) {
  CControlUI* button =
      IsDefaultReturnKey(key) ? m_PaintManager.FindControlFromNameHash(m_pstrDefaultReturnName) : nullptr;
  if (!button) {
    handled = FALSE;
    return 0;
  }
  tagUIEVENT event = {};
  event.type = type;
  event.time = ::GetTickCount();
  event.key = VK_RETURN;
  button->Event(event);
  button->Invalidate();
  return 0;
}

LRESULT CKivWnd::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  return SendDefaultReturnKey(UIEVENT_KEYDOWN, wParam, handled);
}

LRESULT CKivWnd::OnKeyUp(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  return SendDefaultReturnKey(UIEVENT_KEYUP, wParam, handled);
}

}  // namespace KivLib
