// The plain Windows message box that the library shows where its own message windows cannot be
// used (a layout that cannot be read has no window to show one). Tests replace the function so
// that nothing waits for a click.
#pragma once

#include "kivlib/core/Platform.h"

namespace KivLib {

using SYSTEMMESSAGEBOXFUNC = int (*)(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);

// Returns the function shown before; null puts MessageBoxW back.
SYSTEMMESSAGEBOXFUNC SetSystemMessageBox(SYSTEMMESSAGEBOXFUNC show);
int ShowSystemMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);

}  // namespace KivLib
