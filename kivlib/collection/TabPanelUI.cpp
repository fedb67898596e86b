/*
 * Shows the page that answers to a button in a panel of group buttons elsewhere in the window.
 * That panel is looked up by name at initialisation; from then on, a selection notice from one of
 * its group members is turned into a page selection by index, name or text. Binding also works the
 * other way once: it marks the button of the current page as selected without announcing anything.
 * A lookup needs both the header name and a paint manager, and fails without changing the page
 * when either is absent.
 */
#include "kivlib/collection/TabPanelUI.h"

#include <cwchar>

#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/ControlClassIds.h"
#include "kivlib/window/PaintManager.h"

namespace KivLib {

CTabPanelUI::CTabPanelUI() : m_uBindType(UITABBIND_INDEX), m_pstrHeaderName(nullptr), m_pHeaderPanel(nullptr) {}

// The header panel is found by name and not owned, so only the name's buffer is given up here.
CTabPanelUI::~CTabPanelUI() { SetTextBuffer(&m_pstrHeaderName, nullptr); }

UINT CTabPanelUI::GetClassID() const { return UICLASSID_TABPANEL; }

bool CTabPanelUI::IsClassID(UINT id) const { return id == UICLASSID_TABPANEL; }

const wchar_t* CTabPanelUI::GetClass(int level) const {
  return level == 0 ? L"TabPanel" : CTabBaseUI::GetClass(level - 1);
}

LPVOID CTabPanelUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"TabPanel") == 0) return this;
  // The cast shifts the pointer to the ITabUI base. Returned as a bare void pointer, plain this
  // would make the caller use the wrong base's virtual table.
  if (name && ::wcscmp(name, L"ITab") == 0) return static_cast<ITabUI*>(this);
  return CTabBaseUI::GetInterface(name);
}

bool CTabPanelUI::SelectItemByName(const wchar_t* name) {
  return name != nullptr && CTabBaseUI::SelectItemByName(name);
}

// Unlike the base, an empty text matches a page whose text is empty.
bool CTabPanelUI::SelectItemByText(const wchar_t* text) {
  if (!text) return false;
  for (int i = 0; i < m_items.GetSize(); ++i) {
    const wchar_t* own = PageAt(i)->GetText();
    // The first match in page order wins, so of two pages with the same text only the earlier one
    // can be reached this way.
    if (own && ::wcscmp(own, text) == 0) return CTabBaseUI::SelectItem(i);
  }
  return false;
}

void CTabPanelUI::SetHeaderPanelName(const wchar_t* name) {
  SetTextBuffer(&m_pstrHeaderName, name);
  // Before initialisation the name is only stored and DoInit does the lookup. Later a new name
  // must bind at once, or the previous panel would go on choosing pages.
  if (IsInited()) BindHeaderPanel();
}

void CTabPanelUI::SetHeaderBindType(const wchar_t* type) {
  if (type && ::wcscmp(type, L"name") == 0)
    m_uBindType = UITABBIND_NAME;
  else if (type && ::wcscmp(type, L"text") == 0)
    m_uBindType = UITABBIND_TEXT;
  else
    m_uBindType = UITABBIND_INDEX;
}

// Index binding takes the group member at the current page's index and compares nothing. The other
// two types walk the group in order and return the first member with the page's name or text;
// under text binding a page without text has no button.
CControlUI* CTabPanelUI::FindCurrentHeaderButton() const {
  CControlUI* page = PageAt(GetCurSel());
  if (!m_pHeaderPanel || !page) return nullptr;
  if (m_uBindType != UITABBIND_NAME && m_uBindType != UITABBIND_TEXT)
    return m_pHeaderPanel->GetControlFromButtonGroup(m_nCurSel);
  const wchar_t* text = page->GetText();
  if (m_uBindType == UITABBIND_TEXT && IsBufferEmpty(text)) return nullptr;
  for (int i = 0; i < m_pHeaderPanel->GetCountFromButtonGroup(); ++i) {
    CControlUI* member = m_pHeaderPanel->GetControlFromButtonGroup(i);
    if (!member) continue;
    if (m_uBindType == UITABBIND_NAME && member->IsName(page->GetName())) return member;
    if (m_uBindType == UITABBIND_TEXT && member->GetText() && ::wcscmp(member->GetText(), text) == 0) return member;
  }
  return nullptr;
}

bool CTabPanelUI::BindHeaderPanel() {
  // Cleared first, so a failed lookup leaves no panel instead of the previous one.
  m_pHeaderPanel = nullptr;
  if (IsBufferEmpty(m_pstrHeaderName) || !m_pManager) return false;
  CControlUI* found = m_pManager->FindControlByName(m_pstrHeaderName);
  m_pHeaderPanel = found ? static_cast<CPanelUI*>(found->GetInterface(L"Panel")) : nullptr;
  if (!m_pHeaderPanel) return false;
  // Only the selected state is set here: the page is already current, nothing is to be announced.
  CControlUI* button = FindCurrentHeaderButton();
  if (button && button->GetInterface(L"GroupButton")) button->SetStatus(UISTATE_SELECTED, 0);
  for (int i = 0; i < m_pHeaderPanel->GetCountFromButtonGroup(); ++i)
    if (CControlUI* member = m_pHeaderPanel->GetControlFromButtonGroup(i)) member->SetNotifyOwner(m_pHeaderPanel);
  // Completes the chain of notify owners: members report to the header panel and the panel to this
  // control, whose DoNotify acts on them.
  m_pHeaderPanel->SetNotifyOwner(this);
  return true;
}

bool CTabPanelUI::OnHeaderSelectItem(CControlUI* button) {
  if (!button || !m_pHeaderPanel) return false;
  bool selected;
  if (m_uBindType == UITABBIND_TEXT)
    selected = SelectItemByText(button->GetText());
  else if (m_uBindType == UITABBIND_NAME)
    selected = SelectItemByName(button->GetName());
  else
    selected = CTabBaseUI::SelectItem(m_pHeaderPanel->GetIndexFromButtonGroup(button));
  // Runs even when no page matched; only the return value tells the two cases apart.
  Invalidate();
  return selected;
}

void CTabPanelUI::DoInit() {
  // The result is ignored: a panel without a header still initialises and can be switched from
  // code.
  BindHeaderPanel();
  CTabBaseUI::DoInit();
}

bool CTabPanelUI::DoNotify(tagUINOTIFY& notify) {
  // The null test must precede the group lookup. A sender outside the group gives a negative
  // index, and its notice goes on to CPanelUI like those with a zero wParam.
  if (notify.code == UINOTIFY_TABSELECTCHANGED && notify.wParam != 0 && m_pHeaderPanel &&
      m_pHeaderPanel->GetIndexFromButtonGroup(notify.sender) >= 0) {
    OnHeaderSelectItem(notify.sender);
    return false;
  }
  return CPanelUI::DoNotify(notify);
}

bool CTabPanelUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  static const tagATTRIBUTEROW<CTabPanelUI> kRows[] = {
      {L"headername", [](CTabPanelUI& t, const wchar_t* v) { t.SetHeaderPanelName(v); }},
      {L"bindtype", [](CTabPanelUI& t, const wchar_t* v) { t.SetHeaderBindType(v); }},
  };
  return ApplyAttributeRow(kRows, *this, name, value) || CTabBaseUI::SetAttribute(name, value);
}

// The selection of a layout waits until every page is there.
bool CTabPanelUI::SaveAttribute(const wchar_t* name, const wchar_t* value) {
  if (name && ::wcscmp(name, L"selectedindex") == 0) return SaveAttributeToArray(name, value);
  return CPanelUI::SaveAttribute(name, value);
}

}  // namespace KivLib
