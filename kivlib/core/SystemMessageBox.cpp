#include "kivlib/core/SystemMessageBox.h"

namespace KivLib {

namespace {

int ShowWithWindows(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
  return ::MessageBoxW(owner, text, caption, type);
}

SYSTEMMESSAGEBOXFUNC g_showMessageBox = ShowWithWindows;

}  // namespace

SYSTEMMESSAGEBOXFUNC SetSystemMessageBox(SYSTEMMESSAGEBOXFUNC show) {
  SYSTEMMESSAGEBOXFUNC previous = g_showMessageBox;
  g_showMessageBox = show ? show : ShowWithWindows;
  return previous;
}

int ShowSystemMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
  return g_showMessageBox(owner, text, caption, type);
}

}  // namespace KivLib
