/*
 * Keeps what a submit needs: a URL, the name of a panel and an ordered list of control and
 * attribute name pairs. Only names are stored; GetSubmitParamValue looks up the control and reads
 * its attribute at the moment of the call, so values are current and controls may come and go in
 * between. The list is filled pair by pair or parsed from one text.
 */
#include "kivlib/basic/SubmitButtonUI.h"

#include <cwchar>

#include "kivlib/control/PanelUI.h"
#include "kivlib/core/AttributeRows.h"

namespace KivLib {

CSubmitButtonUI::CSubmitButtonUI() : m_pstrSubmitUrl(nullptr), m_pstrSubmitPanel(nullptr) {}

CSubmitButtonUI::~CSubmitButtonUI() {
  ReleaseBuffer(&m_pstrSubmitUrl);
  ReleaseBuffer(&m_pstrSubmitPanel);
}

const wchar_t* CSubmitButtonUI::GetClass(int level) const {
  return level == 0 ? L"SubmitButton" : level > 0 ? CButtonUI::GetClass(level - 1) : nullptr;
}

LPVOID CSubmitButtonUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"SubmitButton") == 0) return this;
  return CButtonUI::GetInterface(name);
}

bool CSubmitButtonUI::IsClassID(UINT id) const { return id == UICLASSID_SUBMITBUTTON; }
UINT CSubmitButtonUI::GetClassID() const { return UICLASSID_SUBMITBUTTON; }

// Prefers an ancestor of that name, then searches the whole window, first by hash and then by
// name. The result is null when a control is found that is not a panel.
CPanelUI* CSubmitButtonUI::GetSubmitPanel() const {
  if (IsBufferEmpty(m_pstrSubmitPanel)) return nullptr;
  if (CPanelUI* ancestor = GetParent(m_pstrSubmitPanel)) return ancestor;
  if (!m_pManager) return nullptr;
  CControlUI* control =
      m_pManager->GetRootControl() ? m_pManager->FindControlFromNameHash(m_pstrSubmitPanel) : nullptr;
  if (!control) control = m_pManager->FindControlByName(m_pstrSubmitPanel);
  return control ? static_cast<CPanelUI*>(control->GetInterface(L"Panel")) : nullptr;
}

// Both names are required. A control may be added more than once, for instance to submit two of
// its attributes.
bool CSubmitButtonUI::AddSubmitParam(const wchar_t* controlName, const wchar_t* attributeName) {
  if (IsBufferEmpty(controlName) || IsBufferEmpty(attributeName)) return false;
  m_aParams.emplace_back(CKivString(controlName), CKivString(attributeName));
  return true;
}

// Removes only the first entry for the name, ignoring case, so a control listed twice needs two
// calls. Returning at once matters, because erase invalidates the iterator.
bool CSubmitButtonUI::RemoveSubmitParam(const wchar_t* controlName) {
  if (IsBufferEmpty(controlName)) return false;
  for (auto it = m_aParams.begin(); it != m_aParams.end(); ++it) {
    if (::_wcsicmp(it->first.GetData(), controlName) == 0) {
      m_aParams.erase(it);
      return true;
    }
  }
  return false;
}

// The pointer belongs to the stored entry, so it must not be kept across a change of the list.
const wchar_t* CSubmitButtonUI::GetSubmitParamName(int index) const {
  return index >= 0 && index < GetSubmitParamCount() ? m_aParams[size_t(index)].first.GetData() : nullptr;
}

// Searches within the submit panel, or from the window's root when there is none. A bad index, a
// missing control and an unknown attribute all give an empty string, just like a value that is
// empty.
CKivString CSubmitButtonUI::GetSubmitParamValue(int index) const {
  if (index < 0 || index >= GetSubmitParamCount()) return CKivString();
  CControlUI* root = GetSubmitPanel();
  if (!root && m_pManager) root = m_pManager->GetRootControl();
  CControlUI* control = root ? root->GetControlByName(m_aParams[size_t(index)].first.GetData()) : nullptr;
  tagUIXVALUE value;
  if (!control || !control->GetAttributeValue(m_aParams[size_t(index)].second.GetData(), &value))
    return CKivString();
  return value.text;
}

// Replaces the whole list; null or empty text just clears it. Entries are separated by semicolons,
// with the attribute before the control: "value:edit1;edit2" gives edit1 with "value" and edit2
// with the default "text".
void CSubmitButtonUI::SetSubmitParamList(const wchar_t* list) {
  RemoveSubmitParamAll();
  for (const wchar_t* entry = list; entry && *entry;) {
    const wchar_t* end = ::wcschr(entry, L';');
    const CKivString text(entry, end ? int(end - entry) : int(::wcslen(entry)));
    entry = end ? end + 1 : nullptr;
    if (text.IsEmpty()) continue;
    // Only the first colon splits, so any later one stays part of the control name.
    const wchar_t* colon = ::wcschr(text.GetData(), L':');
    if (colon)
      AddSubmitParam(colon + 1, CKivString(text.GetData(), int(colon - text.GetData())).GetData());
    else
      AddSubmitParam(text.GetData(), L"text");
  }
}

bool CSubmitButtonUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  static const tagATTRIBUTEROW<CSubmitButtonUI> kRows[] = {
      {L"submiturl", [](CSubmitButtonUI& b, const wchar_t* v) { b.SetSubmitUrl(v); }},
      {L"submitpanel", [](CSubmitButtonUI& b, const wchar_t* v) { b.SetSubmitPanelName(v); }},
      {L"submitlist", [](CSubmitButtonUI& b, const wchar_t* v) { b.SetSubmitParamList(v); }},
  };
  return ApplyAttributeRow(kRows, *this, name, value) || CButtonUI::SetAttribute(name, value);
}

// Texts never set are reported as empty strings instead of null.
bool CSubmitButtonUI::GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) {
  if (name && value && ::wcscmp(name, L"submiturl") == 0)
    return GetXValue(value, m_pstrSubmitUrl ? m_pstrSubmitUrl : L"");
  if (name && value && ::wcscmp(name, L"submitpanel") == 0)
    return GetXValue(value, m_pstrSubmitPanel ? m_pstrSubmitPanel : L"");
  return CButtonUI::GetAttributeValue(name, value);
}

}  // namespace KivLib
