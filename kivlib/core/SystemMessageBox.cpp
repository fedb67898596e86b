#include "kivlib/core/SystemMessageBox.h"

namespace KivLib {

namespace {

int ShowWithWindows(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
  return ::MessageBoxW(owner, text, caption, type);
}

SYSTEMMESSAGEBOXFUNC g_showMessageBox = ShowWithWindows;
MESSAGEBOXSCOPEHOOK g_scopeHook = nullptr;

}  // namespace

SYSTEMMESSAGEBOXFUNC SetSystemMessageBox(SYSTEMMESSAGEBOXFUNC show) {
  SYSTEMMESSAGEBOXFUNC previous = g_showMessageBox;
  g_showMessageBox = show ? show : ShowWithWindows;
  return previous;
}

bool IsWindowOfThisProcess(HWND window) {
  DWORD process = 0;
  return window && ::GetWindowThreadProcessId(window, &process) && process == ::GetCurrentProcessId();
}

int ShowSystemMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
  CMessageBoxScope scope;
  // Windows makes a child's top-level window the box's owner and disables it. A window embedded
  // in another program's (the desktop's list view) would lend it that program's window, which
  // would take no input until the box is answered: such a box has no owner and stops only this
  // program's windows.
  if (owner && !IsWindowOfThisProcess(::GetAncestor(owner, GA_ROOT))) {
    owner = nullptr;
    type |= MB_TASKMODAL;
  }
  return g_showMessageBox(owner, text, caption, type);
}

MESSAGEBOXSCOPEHOOK SetMessageBoxScopeHook(MESSAGEBOXSCOPEHOOK hook) {
  MESSAGEBOXSCOPEHOOK previous = g_scopeHook;
  g_scopeHook = hook;
  return previous;
}

// The hook that heard the opening hears the closing, even if another was installed meanwhile.
CMessageBoxScope::CMessageBoxScope() : m_hook(g_scopeHook) {
  if (m_hook) m_hook(true);
}

CMessageBoxScope::~CMessageBoxScope() {
  if (m_hook) m_hook(false);
}

}  // namespace KivLib
