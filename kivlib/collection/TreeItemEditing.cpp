// The tree item's label editing: the edit box it puts over its label on a slow second click, and
// the text it takes back when the box loses the focus. The one file of the family that drives an
// edit box directly.
#include "kivlib/collection/TreeItemUI.h"
#include "kivlib/collection/TreeUI.h"
#include "kivlib/edit/EditBoxUI.h"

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
  if (m_pLabel) m_pLabel->SetVisible(false);
  if (!m_pEdit) {
    m_pEdit = new CEditBoxUI;
    m_pEdit->SetNotifyOwner(this);
    m_pEdit->SetBorderSize(1);
    m_pLabelPanel->Add(m_pEdit);
    m_pEdit->SetNotifyOwner(this);
    m_pLabelPanel->UpdateControlPos(true);
  }
  if (m_pTree) {
    m_pEdit->SetTextColor(m_pTree->GetItemTextColor());
    m_pEdit->SetSelTextColor(m_pTree->GetItemSelTextColor());
  }
  m_pEdit->SetVisible(true);
  m_pEdit->SetText(m_pLabel ? m_pLabel->GetText() : nullptr);
  m_pEdit->SetFocus();
  m_pEdit->SelectAllText();
}

bool CTreeItemUI::OnEditNotify(tagUINOTIFY& notify) {
  if (notify.code != UINOTIFY_KILLFOCUS || !m_pEdit || notify.sender != m_pEdit) return false;
  OnItemTextEdit(false);
  Notify(UINOTIFY_TEXTCHANGED, notify.wParam, LPARAM(this));
  Invalidate();
  return true;
}

}  // namespace KivLib
