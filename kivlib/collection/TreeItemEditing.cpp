// The tree item's label editing: the edit box it puts over its label on a slow second click, and
// the text it takes back when the box loses the focus. The box is the edit family's, made by name
// and driven through the interface the control floor declares for it, as the select's label does.
#include "kivlib/collection/TreeItemUI.h"
#include "kivlib/collection/TreeUI.h"
#include "kivlib/control/FamilyInterfaces.h"
#include "kivlib/core/ControlFactory.h"

namespace KivLib {

namespace {

TREETICKFUNC g_pfnClickTick = ::GetTickCount;
TREEDBLCLICKFUNC g_pfnDoubleClickTime = ::GetDoubleClickTime;

}  // namespace

DWORD TreeClickTick() { return g_pfnClickTick(); }

UINT TreeDoubleClickTime() { return g_pfnDoubleClickTime(); }

void CTreeItemUI::SetClickTimeFunctions(TREETICKFUNC tick, TREEDBLCLICKFUNC doubleClickTime) {
  g_pfnClickTick = tick ? tick : ::GetTickCount;
  g_pfnDoubleClickTime = doubleClickTime ? doubleClickTime : ::GetDoubleClickTime;
}

CControlUI* CTreeItemUI::GetItemEdit() const { return m_pEdit; }

bool CTreeItemUI::SetItemEditAttribute(const wchar_t* key, const wchar_t* value) {
  return m_pEdit && m_pEdit->SetAttribute(key, value);
}

void CTreeItemUI::OnItemTextEdit(bool start) {
  if (!start) {
    if (m_pLabel) {
      if (m_pEdit) m_pLabel->SetText(m_pEdit->GetText());
      m_pLabel->SetVisible(true);
    }
    if (m_pEdit) m_pEdit->SetVisible(false);
    return;
  }
  if (!m_pEdit) {
    // With no edit family registered there is nothing to edit in, and the label stays shown.
    if (!(m_pEdit = MakeBuiltInControl(L"EditBox"))) return;
    m_pEdit->SetNotifyOwner(this);
    m_pEdit->SetBorderSize(1);
    m_pLabelPanel->Add(m_pEdit);
    m_pEdit->SetNotifyOwner(this);
    m_pLabelPanel->UpdateControlPos(true);
  }
  IEditBoxUI* edit = InterfaceOf<IEditBoxUI>(m_pEdit, L"IEditBox");
  if (m_pLabel) m_pLabel->SetVisible(false);
  if (m_pTree && edit) {
    edit->SetTextColor(m_pTree->GetItemTextColor());
    edit->SetSelTextColor(m_pTree->GetItemSelTextColor());
  }
  m_pEdit->SetVisible(true);
  m_pEdit->SetText(m_pLabel ? m_pLabel->GetText() : nullptr);
  m_pEdit->SetFocus();
  if (edit) edit->SelectAllText();
}

bool CTreeItemUI::OnEditNotify(tagUINOTIFY& notify) {
  if (notify.code != UINOTIFY_KILLFOCUS || !m_pEdit || notify.sender != m_pEdit) return false;
  OnItemTextEdit(false);
  Notify(UINOTIFY_TEXTCHANGED, notify.wParam, LPARAM(this));
  Invalidate();
  return true;
}

}  // namespace KivLib
