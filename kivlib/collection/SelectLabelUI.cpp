// The select label: its exchange list, the edit box it may hold, and the focus and notification
// rules that make the edit box stand for the label.
#include "kivlib/collection/SelectLabelUI.h"

#include <cwchar>

#include "kivlib/core/AttributeRows.h"

namespace KivLib {

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

void SplitExchangeEntry(const wchar_t* entry, CKivString& target, CKivString& source) {
  const wchar_t* equal = entry ? ::wcsrchr(entry, L'=') : nullptr;
  if (!equal || equal == entry) {
    target = entry ? entry : L"";
    source = target;
    return;
  }
  target = CKivString(entry, int(equal - entry));
  source = equal + 1;
}

CSelectLabelUI::CSelectLabelUI() : m_pstrEditName(nullptr) {
  SetType(BYTE(0));
  EnableLocalNotify(true);
}

CSelectLabelUI::~CSelectLabelUI() {
  ReleaseBuffer(&m_pstrEditName);
  RemoveAllExchange();
}

const wchar_t* CSelectLabelUI::GetClass(int level) const {
  return level == 0 ? L"SelectLabel" : CHorizPanelUI::GetClass(level - 1);
}

LPVOID CSelectLabelUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"SelectLabel") == 0) return this;
  return CHorizPanelUI::GetInterface(name);
}

bool CSelectLabelUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  static const tagATTRIBUTEROW<CSelectLabelUI> kRows[] = {
      {L"exchange", [](CSelectLabelUI& label, const wchar_t* v) { label.SetExchange(v); }},
      {L"eidtname", [](CSelectLabelUI& label, const wchar_t* v) { label.SetEditName(v); }},
  };
  return ApplyAttributeRow(kRows, *this, name, value) || CHorizPanelUI::SetAttribute(name, value);
}

// ---- exchange list ----

void CSelectLabelUI::SetExchange(const wchar_t* list) {
  RemoveAllExchange();
  if (IsBufferEmpty(list)) return;
  const wchar_t* start = list;
  while (*start) {
    const wchar_t* end = start;
    while (*end && *end != L';') ++end;
    const wchar_t* first = start;
    const wchar_t* last = end;
    while (first < last && IsBlank(*first)) ++first;
    while (last > first && IsBlank(last[-1])) --last;
    // An empty slot would name no target; it is left out so that neither the exchange nor the
    // clearing has to skip it.
    if (last > first) AppendExchange(CKivString(first, int(last - first)));
    if (!*end) break;
    start = end + 1;
  }
}

const wchar_t* CSelectLabelUI::GetExchangeAt(int index) const {
  return static_cast<const wchar_t*>(m_aExchange.GetAt(index));
}

void CSelectLabelUI::AppendExchange(const wchar_t* entry) {
  wchar_t* copy = nullptr;
  SetTextBuffer(&copy, entry);
  if (copy && !m_aExchange.Add(copy)) ReleaseBuffer(&copy);
}

void CSelectLabelUI::RemoveAllExchange() {
  for (int i = 0; i < m_aExchange.GetSize(); ++i) {
    wchar_t* entry = static_cast<wchar_t*>(m_aExchange.GetAt(i));
    ReleaseBuffer(&entry);
  }
  m_aExchange.Empty();
}

void CSelectLabelUI::ClearExchange(bool keepEditText) {
  CKivString kept;
  if (keepEditText) kept = GetEditText() ? GetEditText() : L"";
  CKivString target, source;
  for (int i = 0; i < m_aExchange.GetSize(); ++i) {
    SplitExchangeEntry(GetExchangeAt(i), target, source);
    SetControlAttribute(target, L"");
  }
  if (keepEditText) SetEditText(kept);
}

// ---- the edit box ----

CControlUI* CSelectLabelUI::GetEditControl() {
  if (IsBufferEmpty(m_pstrEditName)) return nullptr;
  CControlUI* child = GetControlByName(m_pstrEditName, UIFIND_PLAIN_TARGET);
  return child && child->GetInterface(L"EditBox") ? child : nullptr;
}

// The edit box's family is a sibling of this one, so the class is seen by declaration only.
CEditBoxUI* CSelectLabelUI::GetEditBox() {
  CControlUI* edit = GetEditControl();
  return edit ? static_cast<CEditBoxUI*>(edit->GetInterface(L"EditBox")) : nullptr;
}

const wchar_t* CSelectLabelUI::GetEditText() {
  CControlUI* edit = GetEditControl();
  return edit ? edit->GetText() : nullptr;
}

void CSelectLabelUI::SetEditText(const wchar_t* text) {
  if (CControlUI* edit = GetEditControl()) edit->SetText(text);
}

// ---- events and notifications ----

void CSelectLabelUI::DoEvent(tagUIEVENT& event) {
  if (event.type == UIEVENT_SETFOCUS && !IsBufferEmpty(m_pstrEditName)) {
    // The focus ends on the edit box, with its text ready to be typed over.
    if (CControlUI* edit = GetEditControl()) {
      if (IEditBoxUI* box = GetEditBoxInterface()) box->SelectAllText();
      edit->SetFocus();
    }
    return;
  }
  CHorizPanelUI::DoEvent(event);
}

bool CSelectLabelUI::DoNotify(tagUINOTIFY& notify) {
  // The select hears its edit box's change as the label's.
  if (notify.code == UINOTIFY_TEXTCHANGED) notify.sender = this;
  return CHorizPanelUI::DoNotify(notify);
}

bool CSelectLabelUI::UpdatePaintRect(CMemDC* dc, RECT& rect, CControlUI*, CPanelUI* rootPanel) {
  return m_pParent ? m_pParent->UpdatePaintRect(dc, rect, this, rootPanel) : true;
}

}  // namespace KivLib
