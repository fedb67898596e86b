// The animated window's members that reach the control that opened it as a popup; they live with
// the controls because the window layer sees the control class by declaration only.
#include "kivlib/control/ControlUI.h"
#include "kivlib/window/KivAniWnd.h"

namespace KivLib {

void CKivAniWnd::OnFinalMessage(HWND) {
  // The control must not keep a pointer to a window that is gone, and a popup deletes itself
  // right after this.
  CControlUI* control = m_pPopupLink;
  m_pPopupLink = nullptr;
  if (control && control->GetPopupWindow() == this) control->SetPopupWindow(nullptr);
}

}  // namespace KivLib
