/*
 * Edits a colour as one "#AARRGGBB" text and as four numeric parts from 0 to 255, keeping both in
 * step. UpdateCombValue works in both directions: SetItemValue splits the text into the parts, and
 * a part's change notice, caught in DoNotify, joins them again.
 */
#include <cwchar>

#include "kivlib/edit/ComboValueItemUI.h"
#include "kivlib/edit/TextValueItemUI.h"

namespace KivLib {

namespace {

// The order is that of the bytes from the top down; the index also sets the shift in
// UpdateCombValue.
const wchar_t* const kChannelNames[4] = {L"透明度", L"红色", L"绿色", L"蓝色"};

}  // namespace

CColorValueItemUI::CColorValueItemUI() {
  for (int i = 0; i < 4; ++i) {
    CTextValueItemUI* channel = m_pChannels[i] = new CTextValueItemUI;
    Add(channel);
    channel->SetItemName(kChannelNames[i]);
    channel->SetItemText(kChannelNames[i]);
    channel->SetNumOnly(true);
    channel->SetMinValue(0);
    channel->SetMaxValue(255);
    channel->SetValueMaxLength(3);
    channel->SetHexValueMaxLength(2);
    channel->SetItemHexValueFormat(L"%02X");
    channel->EnableHexValue(true);
  }
}

bool CColorValueItemUI::IsClassID(UINT id) const { return id == UICLASSID_COLORVALUEITEM; }

UINT CColorValueItemUI::GetClassID() const { return UICLASSID_COLORVALUEITEM; }

const wchar_t* CColorValueItemUI::GetClass(int level) const {
  if (level < 0) return nullptr;
  return level == 0 ? L"ColorValueItem" : CComboValueItemUI::GetClass(level - 1);
}

LPVOID CColorValueItemUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"ColorValueItem") == 0) return this;
  return CComboValueItemUI::GetInterface(name);
}

void CColorValueItemUI::DoInit() {
  CComboValueItemUI::DoInit();
  // Again, now that the view's colours reach the hexadecimal parts.
  for (CTextValueItemUI* channel : m_pChannels) channel->EnableHexValue(true);
}

void CColorValueItemUI::SetItemValue(const wchar_t* value) {
  // The text goes in first, because UpdateCombValue reads it back through GetItemValue.
  m_pDisplayBox->SetText(value);
  UpdateCombValue(true);
}

void CColorValueItemUI::UpdateCombValue(bool toSubItems) {
  if (toSubItems) {
    const wchar_t* value = GetItemValue();
    // Text without a leading # is no colour and empties the parts and the display alike.
    if (!value || value[0] != L'#') {
      for (CTextValueItemUI* channel : m_pChannels) channel->SetItemValue(nullptr);
      m_pDisplayBox->SetText(nullptr);
      return;
    }
    const unsigned long color = ::wcstoul(value + 1, nullptr, 16);
    for (int i = 0; i < 4; ++i) {
      // For "#80FF0010" the shifts 24, 16, 8 and 0 give 128, 255, 0 and 16.
      const unsigned int channel = (color >> (24 - 8 * i)) & 0xFF;
      m_pChannels[i]->SetItemValue(CKivString::GetString(channel).GetData());
    }
    return;
  }
  unsigned int bytes[4];
  for (int i = 0; i < 4; ++i) {
    // A missing value counts as 0; 300 would become 44.
    const wchar_t* value = m_pChannels[i]->GetItemValue();
    // A value set by code may exceed a byte; only its low byte counts.
    bytes[i] = (value ? unsigned(::wcstoul(value, nullptr, 10)) : 0u) & 0xFF;
  }
  CKivString color;
  color.Format(L"#%02X%02X%02X%02X", bytes[0], bytes[1], bytes[2], bytes[3]);
  ShowJoinedValue(color.GetData());
}

bool CColorValueItemUI::DoNotify(tagUINOTIFY& notify) {
  // Notices sent by this item itself are left to the base, so its own change does not trigger
  // another join.
  if (notify.code == UINOTIFY_VALUECHANGED && notify.sender != this && AsValueItem(notify.sender)) {
    UpdateCombValue(false);
    return true;
  }
  return CComboValueItemUI::DoNotify(notify);
}

}  // namespace KivLib
