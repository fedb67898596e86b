// The window's default message handlers and the hooks that the painting, attribute and hit-test
// layers of the window fill in.
#include "kivlib/window/KivWnd.h"

namespace KivLib {

namespace {

// A handler that leaves its message to the paint manager and the previous procedure.
LRESULT PassOn(BOOL& handled) {
  handled = FALSE;
  return 0;
}

}  // namespace

LRESULT CKivWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
  if (AttachClientUI(m_pstrLayoutFile))
    m_PaintManager.AddNotifier(this);
  else
    CloseOnLayoutError();
  return 0;
}

void CKivWnd::CloseOnLayoutError() {
  MessageBoxUI(L"错误", L"窗口加载", L"在加载窗口布局文件的时候出现错误，未能正确创建窗口！", 1, this);
  Close(UICLOSE_SELF);
}

LRESULT CKivWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) { return PassOn(handled); }

LRESULT CKivWnd::OnSystemMessageHandle(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
  return ::CallWindowProcW(m_OldWndProc, m_hWnd, message, wParam, lParam);
}

void CKivWnd::OnFinalMessage(HWND) {}

}  // namespace KivLib
