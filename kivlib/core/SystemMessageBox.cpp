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

int ShowSystemMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
  CMessageBoxScope scope;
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
