/*
 * Lets one property row be edited through a drop-down box that takes the place of the row's
 * display text while the row is being edited. Gaining focus hides the text and shows the box with
 * the stored value selected; losing focus swaps them back. A choice arrives in DoNotify as a
 * notification from the box, is compared with the stored value, and goes on to the view as a value
 * change when it differs. The stored user data, not the shown text, is what links the row to its
 * entries.
 */
#include "kivlib/edit/SelectValueItemUI.h"

#include <cwchar>

#include "kivlib/core/ControlFactory.h"
#include "kivlib/edit/ValueItemViewUI.h"

namespace KivLib {

CSelectValueItemUI::CSelectValueItemUI() : m_pSelect(MakeBuiltInControl(L"Select")) {
  if (m_pSelect) {
    AddValuePart(m_pSelect);
    m_pSelect->SetNotifyOwner(this);
  }
  m_pValueCol->SetMargin({1, 1, 1, 1});
}

bool CSelectValueItemUI::IsClassID(UINT id) const { return id == UICLASSID_SELECTVALUEITEM; }

UINT CSelectValueItemUI::GetClassID() const { return UICLASSID_SELECTVALUEITEM; }

const wchar_t* CSelectValueItemUI::GetClass(int level) const {
  // Level 0 is this class; higher levels count down through the base, so level 1 asks it for its
  // own level 0.
  if (level < 0) return nullptr;
  return level == 0 ? L"SelectValueItem" : CValueItemUI::GetClass(level - 1);
}

LPVOID CSelectValueItemUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"SelectValueItem") == 0) return this;
  return CValueItemUI::GetInterface(name);
}

bool CSelectValueItemUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (name && ::wcscmp(name, L"valuelist") == 0) {
    SetItemValueList(value);
    return true;
  }
  return CValueItemUI::SetAttribute(name, value);
}

void CSelectValueItemUI::DoInit() {
  CValueItemUI::DoInit();
  ISelectBoxUI* box = SelectBox();
  if (box && m_pOwnerView) {
    box->SetItemTextColor(m_pOwnerView->GetItemTextColor());
    box->SetSelItemTextColor(m_pOwnerView->GetItemTextColor());
  }
  if (m_pSelect && GetPaintManager()) m_pSelect->SetControlStyle(nullptr, nullptr);
}

void CSelectValueItemUI::SetItemValueList(const wchar_t* list) {
  ISelectBoxUI* box = SelectBox();
  if (IsBufferEmpty(list) || !box) return;
  if (IViewUI* entries = InterfaceOf<IViewUI>(m_pSelect, L"IView")) entries->RemoveItemAll(true, false);
  box->SetItemList(list);
  IViewUI* entries = InterfaceOf<IViewUI>(m_pSelect, L"IView");
  // The value may have been set before the list, when there was no entry to match it, so the
  // selection and the shown text are redone here.
  if (entries && entries->GetItemCount() > 0 && m_pstrValue) {
    box->SetSelItemWithUserData(m_pstrValue);
    ShowEntryText();
  }
}

void CSelectValueItemUI::ShowEntryText() {
  // Looked up by user data rather than through the current entry: the box selects nothing while
  // it is hidden, which it is whenever the row is not editing.
  ISelectBoxUI* box = SelectBox();
  const wchar_t* text = box && m_pstrValue ? box->GetItemTextByUserData(m_pstrValue) : nullptr;
  if (text) m_pDisplayBox->SetText(text);
}

void CSelectValueItemUI::SetItemValue(const wchar_t* value) {
  // The base stores the value first, because the selection and the text below are taken from
  // m_pstrValue.
  CValueItemUI::SetItemValue(value);
  ISelectBoxUI* box = SelectBox();
  if (!box) return;
  box->SetSelItemWithUserData(m_pstrValue);
  ShowEntryText();
}

void CSelectValueItemUI::SetItemReadOnly(bool readOnly) {
  CValueItemUI::SetItemReadOnly(readOnly);
  if (m_pSelect) m_pSelect->Enable(!readOnly);
}

void CSelectValueItemUI::EnableNullSelectItem(bool on) {
  if (ISelectBoxUI* box = SelectBox()) box->EnableNullSelelctItem(on);
}

bool CSelectValueItemUI::OnValueItemFocus() {
  // A box already on show is left alone, so a repeated focus call does not reset its selection.
  if (!m_pSelect || m_pSelect->GetVisible()) return true;
  m_pDisplayBox->SetVisible(false);
  m_pSelect->SetVisible(true);
  m_pValueCol->EnableMouse(true);
  // Comes after SetVisible, since the hidden box would not take the selection.
  if (ISelectBoxUI* box = SelectBox()) box->SelectItemWithUserData(m_pstrValue);
  UpdateControlPos(false);
  m_pSelect->SetFocus();
  return true;
}

bool CSelectValueItemUI::OnSelectChanged() {
  ISelectBoxUI* box = SelectBox();
  const wchar_t* chosen = box ? box->GetCurSelUserData() : nullptr;
  // wcscmp must not get a null: if either side is null, the two are the same just when both are.
  const bool same = (!chosen || !m_pstrValue) ? chosen == m_pstrValue : ::wcscmp(chosen, m_pstrValue) == 0;
  if (same) return false;
  // A copy: setting the value selects in the box again.
  const CKivString value(chosen ? chosen : L"");
  // No selection is passed on as null, not as an empty string.
  SetItemValue(chosen ? value.GetData() : nullptr);
  return true;
}

bool CSelectValueItemUI::DoNotify(tagUINOTIFY& notify) {
  if (m_pSelect && notify.sender == m_pSelect) {
    if (notify.code == UINOTIFY_ITEMSELECT) {
      // The entry chosen in the box: it stops here, so the view never takes it for a row.
      if (OnSelectChanged()) {
        Notify(UINOTIFY_VALUECHANGED, reinterpret_cast<WPARAM>(this), 0);
        Invalidate();
      }
      return true;
    }
    if (notify.code == UINOTIFY_KILLFOCUS) {
      m_pDisplayBox->SetVisible(true);
      m_pSelect->SetVisible(false);
      UpdateItemStatus();
      UpdateControlPos(true);
      return true;
    }
  }
  return CValueItemUI::DoNotify(notify);
}

}  // namespace KivLib
