// The select box's editable label: the edit box it adds to its built-in label, the text settings
// it hands to that box, and the reaction to typed text.
#include <cwchar>

#include "kivlib/collection/SelectDropBoxUI.h"
#include "kivlib/collection/SelectUI.h"

namespace KivLib {

namespace {

bool Contains(const wchar_t* text, const wchar_t* part) { return text && ::wcsstr(text, part); }

}  // namespace

// Before initialisation only the flag is stored; the edit box itself is added or removed right
// away only on an initialised select.
void CSelectUI::SetLabelEditable(bool editable) {
  m_bLabelEditable = editable;
  if (IsInited()) _EnableLabelEdit(editable);
}

void CSelectUI::_EnableLabelEdit(bool enable) {
  CSelectLabelUI* label = m_pDefaultLabel;
  // Only the built-in label is changed, and only while it is the one in use; a label supplied from
  // elsewhere stays as it is. The label's child count tells whether the edit box is there, so
  // repeated calls with the same value do nothing.
  if (!label || label != m_pLabel) return;
  if (!enable) {
    if (label->GetControlCount() == 0) return;
    // The edit box is deleted here, so the name and the exchanges that refer to it are cleared as
    // well.
    label->RemoveAll(true);
    label->SetEditName(nullptr);
    label->RemoveAllExchange();
    return;
  }
  if (label->GetControlCount() > 0) return;
  CControlUI* control =
      CreateAndAdd(m_pResourceManager, L"EditBox", [label](CControlUI* c) { return label->Add(c); });
  IEditBoxUI* edit = InterfaceOf<IEditBoxUI>(control, L"IEditBox");
  if (!edit) return;
  control->Init();
  // The box and the label are given the same name, which ties the two together.
  control->SetName(kSelectLabelEditName);
  label->SetEditName(kSelectLabelEditName);
  label->AddDefaultExchange();
  // Hands over the padding and colour stored by the setters while there was no edit box to receive
  // them.
  edit->SetTextPadding(m_rcTextPadding);
  edit->SetTextColor(m_dwTextColor);
  if (!m_bInnerToolTip) return;
  edit->SetInnerTipTextColor(m_dwInnerTipTextColor);
  control->SetToolTipText(GetToolTipText());
  edit->EnableInnerToolTip(true);
  edit->EnableInnerTipFocusClear(true);
}

// The value is stored in every case and passed on only if an edit box exists; otherwise
// _EnableLabelEdit applies it when it makes the box. SetTextColor works the same way.
void CSelectUI::SetTextPadding(RECT padding) {
  m_rcTextPadding = padding;
  if (!m_bLabelEditable || !IsInited() || !m_pLabel) return;
  if (IEditBoxUI* edit = m_pLabel->GetEditBoxInterface()) edit->SetTextPadding(padding);
}

void CSelectUI::SetTextColor(DWORD color) {
  m_dwTextColor = color;
  if (!m_bLabelEditable || !IsInited() || !m_pLabel) return;
  if (IEditBoxUI* edit = m_pLabel->GetEditBoxInterface()) edit->SetTextColor(color);
}

// Words are found as substrings and the first match in the order left, center, right wins. Left
// has no bit of its own, so it means clearing the other two. Empty input gives left, and an
// unknown word changes nothing.
void CSelectUI::SetTextAlign(const wchar_t* words) {
  const UINT horizontal = DT_CENTER | DT_RIGHT;
  if (IsBufferEmpty(words) || Contains(words, L"left"))
    m_uTextStyle &= ~horizontal;
  else if (Contains(words, L"center"))
    m_uTextStyle = (m_uTextStyle & ~horizontal) | DT_CENTER;
  else if (Contains(words, L"right"))
    m_uTextStyle = (m_uTextStyle & ~horizontal) | DT_RIGHT;
}

// Works like SetTextAlign, with top as the value without a bit, but empty input gives the middle
// here.
void CSelectUI::SetTextVAlign(const wchar_t* words) {
  const UINT vertical = DT_VCENTER | DT_BOTTOM;
  if (IsBufferEmpty(words))
    m_uTextStyle = (m_uTextStyle & ~vertical) | DT_VCENTER;
  else if (Contains(words, L"top"))
    m_uTextStyle &= ~vertical;
  else if (Contains(words, L"middle"))
    m_uTextStyle = (m_uTextStyle & ~vertical) | DT_VCENTER;
  else if (Contains(words, L"bottom"))
    m_uTextStyle = (m_uTextStyle & ~vertical) | DT_BOTTOM;
}

void CSelectUI::OnLabelTextChanged() {
  // Read before the selection changes, because the notification reports the new index in wParam
  // and this previous one in lParam.
  const int old = m_nCurSel;
  const wchar_t* typed = m_pLabel ? m_pLabel->GetEditText() : nullptr;
  const CKivString text = typed ? typed : L"";
  if (!SelectItemWithText(text, false)) {
    // The typed text stays in the box although no item carries it.
    SetSelItem(-1, false, 0);
    if (m_pLabel) m_pLabel->ClearExchange(true);
  }
  // Sent whether or not an item matched the typed text, and also when the index stays the same.
  Notify(UINOTIFY_ITEMSELECT, WPARAM(m_nCurSel), LPARAM(old));
  if (m_bShowDropBoxWithEditInput) ShowDropBox(false);
  // Tested only after ShowDropBox, which may have just opened the popup.
  if (m_pDropBox) m_pDropBox->Invalidate();
  Invalidate();
}

}  // namespace KivLib
