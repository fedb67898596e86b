// A plain Win32 child window on the window that shows its owner control, for content that needs
// a window handle of its own. It takes no part in the library's dispatch or painting.
#pragma once

#include "kivlib/window/KivWnd.h"

namespace KivLib {

class CKivAttachWnd : public CKivWnd {
 public:
  // Created at once; without a control, or while the control's window has no handle yet, the
  // Win32 child cannot be made and the handle stays null.
  explicit CKivAttachWnd(CControlUI* owner);

  const wchar_t* GetWindowClass() const override { return L"KivAttachWnd"; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
};

}  // namespace KivLib
