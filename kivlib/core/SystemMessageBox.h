// The plain Windows message box that the library shows where its own message windows cannot be
// used (a layout that cannot be read has no window to show one). Tests replace the function so
// that nothing waits for a click.
#pragma once

#include "kivlib/core/Platform.h"

namespace KivLib {

using SYSTEMMESSAGEBOXFUNC = int (*)(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);

// Returns the function shown before; null puts MessageBoxW back.
SYSTEMMESSAGEBOXFUNC SetSystemMessageBox(SYSTEMMESSAGEBOXFUNC show);
// An owner whose top-level window belongs to another process is dropped, and the box is then
// task-modal; the function set above sees the owner and style the box is shown with.
int ShowSystemMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);

// Whether the window exists and was made by this process; a box or window of this program takes
// only such a window as its owner.
bool IsWindowOfThisProcess(HWND window);

// Told when one of the library's message boxes (this one or the window's MessageBoxUI) or a
// control's modal dialog (popup window type 1) opens, with true, and when it has closed, with false. A box's
// loop dispatches the program's messages while the code that showed it waits below; a program uses this to
// hold back the work that would delete what that code still uses. Returns the hook installed before; null
// removes it.
using MESSAGEBOXSCOPEHOOK = void (*)(bool open);
MESSAGEBOXSCOPEHOOK SetMessageBoxScopeHook(MESSAGEBOXSCOPEHOOK hook);

// Tells the scope hook of one box, from its opening to the end of the holder's life.
class CMessageBoxScope {
 public:
  CMessageBoxScope();
  ~CMessageBoxScope();
  CMessageBoxScope(const CMessageBoxScope&) = delete;
  CMessageBoxScope& operator=(const CMessageBoxScope&) = delete;

 private:
  MESSAGEBOXSCOPEHOOK m_hook;
};

}  // namespace KivLib
