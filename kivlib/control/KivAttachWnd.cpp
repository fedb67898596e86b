/*
 * Makes a bare child window whose messages, apart from WM_CREATE, go straight to the window
 * procedure in m_OldWndProc.
 */
#include "kivlib/control/KivAttachWnd.h"

#include "kivlib/control/ControlUI.h"

namespace KivLib {

CKivAttachWnd::CKivAttachWnd(CControlUI* owner) : CKivWnd(nullptr) {
  SetOwnerControl(owner);
  if (!owner) return;
  // These settings precede Create because Windows sends WM_CREATE before the creating call
  // returns.
  EnableLayeredWindow(false);
  SetParentResourceManager(owner->GetResourceManager());
  Create(owner->GetAttachedWindow(), nullptr, WS_CHILD | WS_VISIBLE, 0);
}

LRESULT CKivAttachWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
  // WS_CAPTION includes WS_BORDER, so clearing it removes the thin border too.
  const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
  ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, (style & ~LONG_PTR(WS_CAPTION)) | WS_CLIPSIBLINGS);
  return 0;
}

LRESULT CKivAttachWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    BOOL handled = TRUE;
    return OnCreate(message, wParam, lParam, handled);
  }
  return ::CallWindowProcW(m_OldWndProc, m_hWnd, message, wParam, lParam);
}

}  // namespace KivLib
