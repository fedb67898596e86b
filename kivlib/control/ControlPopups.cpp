// The control's side of the windows it opens: its popup window (a dialog or a popup, opened on a
// click), its context menu, and its parent's menu names.
#include "kivlib/control/ControlUI.h"
#include "kivlib/control/KivDialog.h"
#include "kivlib/control/KivPopupWnd.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/core/SystemMessageBox.h"

namespace KivLib {

namespace {

enum PopupWindowType : BYTE { POPUP_MODALDIALOG = 1, POPUP_MODELESSDIALOG = 2, POPUP_WINDOW = 3 };

}  // namespace

bool CControlUI::PopupWindowNotifyDelegate(void* notify) {
  return OnPopupWindowNotify(*static_cast<tagUINOTIFY*>(notify));
}

void CControlUI::ForgetPopupWindow() {
  if (CKivAniWnd* window = dynamic_cast<CKivAniWnd*>(m_pPopupWindow)) {
    if (window->GetPopupOwnerLink() == this) window->SetPopupOwnerLink(nullptr);
  }
  m_pPopupWindow = nullptr;
}

bool CControlUI::CreatePopupWindow(const wchar_t* layoutFile, const wchar_t* templateName) {
  if (m_pPopupWindow) return false;
  if (!layoutFile) layoutFile = m_pstrPopupWindowFile;
  if (!templateName) templateName = m_pstrPopupWindowTemplate;
  if (IsBufferEmpty(layoutFile)) {
    if (IsBufferEmpty(templateName) || !m_pResourceManager ||
        !m_pResourceManager->GetTemplate(templateName, true))
      return false;
  }
  const CDelegate<CControlUI, CControlUI> notify(this, &CControlUI::PopupWindowNotifyDelegate);
  if (m_byPopupWindowType == POPUP_MODALDIALOG || m_byPopupWindowType == POPUP_MODELESSDIALOG) {
    CKivDialog* dialog = new CKivDialog(layoutFile, templateName, this);
    dialog->OnUINotify += notify;
    dialog->SetPopupOwnerLink(this);
    m_pPopupWindow = dialog;
    return true;
  }
  if (m_byPopupWindowType != POPUP_WINDOW) return false;
  CKivPopupWnd* popup = new CKivPopupWnd(this, templateName, layoutFile);
  popup->OnUINotify += notify;
  popup->SetPopupOwnerLink(this);
  // A box shown from the layout runs a loop while the window is made, in which the window may be
  // destroyed (its owner went): the object stays until this scope ends, and goes then.
  CKivWnd::CCallScope hold(popup);
  if (popup->CreatePopupWindow() && popup->IsCreateOK()) {
    m_pPopupWindow = popup;
    return true;
  }
  popup->SetPopupOwnerLink(nullptr);
  popup->Close(UICLOSE_SELF);
  return false;
}

bool CControlUI::OnShowPopupWindow(POINT point) { return OpenPopupWindow(nullptr, nullptr, point); }

bool CControlUI::OpenPopupWindow(const wchar_t* layoutFile, const wchar_t* templateName, POINT point) {
  if (m_pPopupWindow && !m_pPopupWindow->IsWindow()) ForgetPopupWindow();
  if (CKivWnd* open = m_pPopupWindow) {
    const bool owned = open->GetOwnerControl() == this;
    if (owned && m_byPopupWindowType == POPUP_MODALDIALOG) return true;
    if (owned && m_byPopupWindowType == POPUP_MODELESSDIALOG) {
      ::SetWindowPos(open->GetHWND(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      return true;
    }
    ForgetPopupWindow();
    open->Close(UICLOSE_SELF);
  }
  if (!CreatePopupWindow(layoutFile, templateName)) return false;
  CKivWnd* window = m_pPopupWindow;
  CKivDialog* dialog = dynamic_cast<CKivDialog*>(window);
  CKivPopupWnd* popup = dynamic_cast<CKivPopupWnd*>(window);
  POINT offset = m_ptPopupWindowOffset;
  if (dialog) {
    dialog->EnableDialogAlign(m_bPopupWindowAlign);
    dialog->SetDialogAlignType(m_uPopupWindowAlign);
    dialog->SetDialogAlignOffset(offset);
  } else if (popup) {
    popup->EnableWindowAlign(m_bPopupWindowAlign);
    popup->SetWindowAlignType(m_uPopupWindowAlign);
    popup->SetWindowAlignOffset(offset);
  }
  if (m_bPopupOwnerHidden) ShowPopupOwnerWindow(false);
  if (dialog && m_byPopupWindowType == POPUP_MODALDIALOG) {
    // The dialog's loop runs the program's messages while this control's click waits below it: the
    // program is told, as for a box, and holds back what would delete the control meanwhile.
    CMessageBoxScope modal;
    dialog->ShowModalDialog();
  } else if (dialog) {
    dialog->ShowModalessDialog();
  } else if (popup) {
    popup->ShowPopupWindow(point);
  }
  return true;
}

bool CControlUI::OnPopupWindowNotify(tagUINOTIFY& notify) {
  if (!notify.handler || !OnPopupNotify) return false;
  return OnPopupNotify(&notify);
}

void CControlUI::ShowPopupOwnerWindow(bool show) {
  if (CKivWnd* host = GetAttachedWindow()) host->ShowWindow(show, true, true);
}

void CControlUI::DestroyPopupWindow() {
  CKivWnd* popup = m_pPopupWindow;
  ForgetPopupWindow();
  if (!popup || !popup->IsWindow()) return;
  // Destroy the window at once: a posted close would reach a deleted object, and the owner link
  // is cut first so that the dying control hears nothing.
  popup->SetOwnerControl(nullptr);
  const bool deletesItself = dynamic_cast<CKivPopupWnd*>(popup) != nullptr;
  ::DestroyWindow(popup->GetHWND());
  if (!deletesItself) delete popup;
}

// ---- context menu ----

bool CControlUI::OnContextMenu(int x, int y, WPARAM, LPARAM) {
  POINT screen = {x, y};
  if (CKivWnd* host = GetAttachedWindow()) ::ClientToScreen(host->GetHWND(), &screen);
  if (m_pManager) m_pManager->ShowControlMenu(this, screen);
  return true;
}

const wchar_t* CControlUI::GetParentMenuName() const {
  if (!m_pParent) return nullptr;
  const wchar_t* name = m_pParent->GetMenuName();
  if (!IsBufferEmpty(name) || !m_pParent->GetParent()) return name;
  return m_pParent->GetParentMenuName();
}

const wchar_t* CControlUI::GetParentMenuFile() const {
  for (const CControlUI* parent = m_pParent; parent; parent = parent->GetParent())
    if (parent->GetMenuFile()) return parent->GetMenuFile();
  return nullptr;
}

}  // namespace KivLib
