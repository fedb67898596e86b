// The window's members that reach into its controls: closing with the owner control told, the
// root control, and the control lookups. They live with the controls because the window layer
// sees the control class by declaration only.
#include "kivlib/control/ControlUI.h"
#include "kivlib/window/KivWnd.h"

namespace KivLib {

namespace {

const UINT kTreeSearchFlags = 0x8000000;

}  // namespace

// Starts the closing and returns while the window still exists: WM_CLOSE is only posted, with the
// code in its wParam.
void CKivWnd::Close(UINT code) {
  if (!IsWindow()) return;
  if (CControlUI* owner = m_pOwnerControl) {
    // Cleared before the notification, so that a handler which calls Close again does not get told
    // twice.
    m_pOwnerControl = nullptr;
    if (code != UICLOSE_WITHPARENT)
      owner->Notify(UINOTIFY_WINDOWCLOSED, reinterpret_cast<WPARAM>(this), code);
  }
  if (m_bClosing) return;
  // Set before the children are closed, so a nested call stops at the test above. The children get
  // UICLOSE_WITHPARENT, which keeps their owner controls from being notified.
  m_bClosing = true;
  if (CKivWnd* holder = ListHolder()) holder->RemoveRegistedChildWindow(this);
  CloseAllChild(UICLOSE_WITHPARENT);
  ::PostMessageW(m_hWnd, WM_CLOSE, code, 0);
}

// Takes ownership of the root and deletes the previous one, so the root passed in must not be the
// one already attached. Null leaves the window without controls.
void CKivWnd::AttachClientUI(CControlUI* root) {
  if (m_pClientUI) {
    delete m_pClientUI;
    m_pClientUI = nullptr;
    m_PaintManager.ClearClientControlRelative();
  }
  m_pClientUI = root;
  m_PaintManager.InitClientControlUI();
  // The default focus is looked up by name in the paint manager, so this has to follow
  // InitClientControlUI.
  if (!IsBufferEmpty(m_pstrDefaultFocusName) && m_pClientUI) {
    if (CControlUI* focus = m_PaintManager.FindControlFromNameHash(m_pstrDefaultFocusName)) focus->SetFocus();
  }
}

void CKivWnd::RemoveClientUI() {
  if (!m_pClientUI) return;
  delete m_pClientUI;
  m_pClientUI = nullptr;
  m_PaintManager.ClearClientControlRelative();
}

CControlUI* CKivWnd::FindControlFromNameMap(const wchar_t* name) {
  if (IsBufferEmpty(name) || !m_pClientUI) return nullptr;
  return m_PaintManager.FindControlFromNameHash(name);
}

CControlUI* CKivWnd::FindControlFromIDMap(const wchar_t* id) {
  if (IsBufferEmpty(id) || !m_pClientUI) return nullptr;
  return m_PaintManager.FindControlFromIDHash(id);
}

// Asks the paint manager's name hash first and walks the control tree only when that finds
// nothing; FindControlFromNameMap stops at the hash.
CControlUI* CKivWnd::GetControlByName(const wchar_t* name) {
  if (IsBufferEmpty(name) || !m_pClientUI) return nullptr;
  if (CControlUI* found = m_PaintManager.FindControlFromNameHash(name)) return found;
  return m_pClientUI->GetControlByName(name, kTreeSearchFlags);
}

CControlUI* CKivWnd::GetControlByName(CControlUI* from, const wchar_t* name) {
  if (IsBufferEmpty(name)) return nullptr;
  // A null start means the root. The hash is not used here, because the search must begin at the
  // given control.
  if (!from) from = m_pClientUI;
  return from ? from->GetControlByName(name, kTreeSearchFlags) : nullptr;
}

bool CKivWnd::SetControlAttribute(const wchar_t* controlName, const wchar_t* attribute,
                                  const wchar_t* value) {
  CControlUI* control = GetControlByName(controlName);
  return control && control->SetAttribute(attribute, value);
}

LRESULT CKivWnd::OnCaretPaint(CControlUI* control) {
  CMemDC* alpha = m_PaintManager.GetAlphaDC();
  if (!IsVisible() || !control || !m_PaintManager.GetRootControl() || !alpha) return 0;
  // The caret is drawn into the off-screen alpha DC, and the window is presented only if that
  // succeeded.
  if (!m_PaintManager.OnCaretPaint(alpha, control->GetClientRect(), control, true)) return 0;
  // The caret serves layered windows; on any other window this presentation fails unseen.
  PresentWhole(nullptr, GetClientSize());
  return 0;
}

}  // namespace KivLib
