/*
 * Provides a value row edited in a decimal box and, when switched on, a hexadecimal box beside it.
 * While the editor is closed a display box and a hexadecimal label stand in for the two. A change
 * in one box is carried to the other through DoNotify, and range checks hang on each box's
 * text-changing event. When the focus leaves both boxes, CloseEditor takes the value box's text as
 * the item's value and reports it if it differs. The hexadecimal controls are created on first
 * use, so code that touches them has to allow for null.
 */
#include "kivlib/edit/TextValueItemUI.h"

#include <cwchar>
#include <initializer_list>

#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/KivString.h"
#include "kivlib/edit/ValueItemViewUI.h"

namespace KivLib {

namespace {

// Used when the configured format fails the check; it pads to eight digits, so 255 becomes
// 000000FF.
constexpr const wchar_t* kHexFallbackFormat = L"%08X";

// printf reads ASCII digits only.
bool IsDigit(wchar_t ch) { return ch >= L'0' && ch <= L'9'; }

// Steps over at most two digits; false when a third follows.
bool SkipShortNumber(const wchar_t*& at) {
  // For "12d" it stops at the d and succeeds, for "123" it stops at the 3 and fails. No digits at
  // all is also a success, as width and precision are optional.
  for (int i = 0; i < 2 && IsDigit(*at); ++i) ++at;
  return !IsDigit(*at);
}

}  // namespace

// The format comes from an attribute and is given exactly one number, so it must hold exactly one
// plain integer conversion. "0x%04X" passes; "%s", "%d %d", "%*d" and "%08lX" fail, and so does a
// text without a conversion.
bool IsSafeHexValueFormat(const wchar_t* format) {
  if (!format) return false;
  int conversions = 0;
  for (const wchar_t* at = format; *at; ++at) {
    if (*at != L'%') continue;
    ++at;
    if (*at == L'%') continue;
    while (*at && ::wcschr(L"-+ #0", *at)) ++at;
    if (!SkipShortNumber(at)) return false;
    if (*at == L'.') {
      ++at;
      if (!SkipShortNumber(at)) return false;
    }
    // The end of the string is tested first because wcschr also finds the terminating null, which
    // would let a lone "%" at the end pass.
    if (!*at || !::wcschr(L"diuxX", *at)) return false;
    ++conversions;
  }
  return conversions == 1;
}

// The limits given here take no effect until SetMinValue or SetMaxValue switches on its check. A
// length of -1 means that no limit is handed to the box.
CTextValueItemUI::CTextValueItemUI()
    : m_nMinValue(-999999999),
      m_nMaxValue(999999999),
      m_nSelButtonWidth(0),
      m_nValueMaxLength(-1),
      m_nHexValueMaxLength(-1),
      m_bHexValue(false),
      m_bSelectDialog(false),
      m_bCheckMinValue(false),
      m_bCheckMaxValue(false),
      m_pstrHexValueFormat(nullptr),
      m_pstrSelButtonText(nullptr),
      m_pstrSelButtonStyle(nullptr),
      m_pHexLabel(nullptr),
      m_pValueBox(new CEditBoxUI),
      m_pHexBox(nullptr) {
  AddValuePart(m_pValueBox);
  m_pValueBox->OnTextChanging += CDelegate<CTextValueItemUI, CTextValueItemUI>(this, &CTextValueItemUI::OnCheckValue);
}

CTextValueItemUI::~CTextValueItemUI() {
  ReleaseBuffer(&m_pstrHexValueFormat);
  ReleaseBuffer(&m_pstrSelButtonText);
  ReleaseBuffer(&m_pstrSelButtonStyle);
}

bool CTextValueItemUI::IsClassID(UINT id) const { return id == UICLASSID_TEXTVALUEITEM; }

UINT CTextValueItemUI::GetClassID() const { return UICLASSID_TEXTVALUEITEM; }

const wchar_t* CTextValueItemUI::GetClass(int level) const {
  if (level < 0) return nullptr;
  return level == 0 ? L"TextValueItem" : CValueItemUI::GetClass(level - 1);
}

LPVOID CTextValueItemUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"TextValueItem") == 0) return this;
  return CValueItemUI::GetInterface(name);
}

bool CTextValueItemUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  using R = CTextValueItemUI;
  static const tagATTRIBUTEROW<R> kRows[] = {
      {L"numonly", [](R& r, const wchar_t* v) { r.SetNumOnly(CKivString::GetBoolValue(v)); }},
      {L"minvalue", [](R& r, const wchar_t* v) { r.SetMinValue(CKivString::GetIntValue(v)); }},
      {L"maxvalue", [](R& r, const wchar_t* v) { r.SetMaxValue(CKivString::GetIntValue(v)); }},
      {L"maxlength", [](R& r, const wchar_t* v) { r.SetValueMaxLength(CKivString::GetIntValue(v)); }},
      {L"hexvalueformat", [](R& r, const wchar_t* v) { r.SetItemHexValueFormat(v); }},
      {L"dialogselect", [](R& r, const wchar_t* v) { r.EnableSelectDialog(CKivString::GetBoolValue(v)); }},
      {L"selbuttonwidth", [](R& r, const wchar_t* v) { r.SetSelButtonWidth(int(CKivString::GetLongValue(v))); }},
      {L"selbuttonstyle", [](R& r, const wchar_t* v) { r.SetSelButtonStyle(v); }},
      {L"selbuttontext", [](R& r, const wchar_t* v) { r.SetSelButtonText(v); }},
  };
  return ApplyAttributeRow(kRows, *this, name, value) || CValueItemUI::SetAttribute(name, value);
}

void CTextValueItemUI::SetMinValue(int value) {
  // Calling the setter is what turns the check on, so 0 or a negative number can be a real limit.
  m_nMinValue = value;
  m_bCheckMinValue = true;
}

void CTextValueItemUI::SetMaxValue(int value) {
  m_nMaxValue = value;
  m_bCheckMaxValue = true;
}

void CTextValueItemUI::SetValueMaxLength(int length) {
  m_nValueMaxLength = length;
  if (length > 0) m_pValueBox->SetLimitText(length);
}

void CTextValueItemUI::DoInit() {
  CValueItemUI::DoInit();
  if (m_pOwnerView) m_pValueBox->SetTextColor(m_pOwnerView->GetItemTextColor());
}

// ---- values ----

void CTextValueItemUI::SetItemValue(const wchar_t* value) {
  // The base class takes the value first, and both boxes are then filled from EffectiveValue
  // rather than from the argument.
  CValueItemUI::SetItemValue(value);
  m_pValueBox->SetText(EffectiveValue());
  if (m_bHexValue) SetItemHexValue(EffectiveValue());
}

void CTextValueItemUI::SetItemHexValue(const wchar_t* text) {
  CKivString hex;
  if (!IsBufferEmpty(text)) {
    // The text is read as decimal into an unsigned number: "-1" wraps round and shows as FFFFFFFF
    // in the fallback format. Empty text skips this and clears the hexadecimal side.
    const unsigned long number = ::wcstoul(text, nullptr, 10);
    // The format is checked at each use, so SetItemHexValueFormat can store whatever text it is
    // given.
    const wchar_t* format = IsSafeHexValueFormat(m_pstrHexValueFormat) ? m_pstrHexValueFormat : kHexFallbackFormat;
    hex.Format(format, number);
  }
  if (m_pHexBox) m_pHexBox->SetText(hex.GetData());
  if (m_pHexLabel) m_pHexLabel->SetText(hex.GetData());
}

void CTextValueItemUI::SetItemHexValueFormat(const wchar_t* format) {
  SetTextBuffer(&m_pstrHexValueFormat, format);
  // Setting the same value again rewrites the hexadecimal text in the new format. It goes in as a
  // copy because the argument would otherwise be the stored value itself.
  if (m_bHexValue && m_pstrValue) SetItemValue(CKivString(m_pstrValue).GetData());
}

void CTextValueItemUI::SetItemReadOnly(bool readOnly) {
  CValueItemUI::SetItemReadOnly(readOnly);
  m_pValueBox->SetReadOnly(readOnly);
  if (m_pHexBox) m_pHexBox->SetReadOnly(readOnly);
}

bool CTextValueItemUI::OnEditValueChanged() {
  const wchar_t* typed = m_pValueBox->GetText();
  // If either side is null, the two are equal only when both are, so a null value and an empty
  // text count as different.
  const bool same = (!typed || !m_pstrValue) ? typed == m_pstrValue : ::wcscmp(typed, m_pstrValue) == 0;
  if (same) return false;
  // A copy: the value box's own text is replaced while the value is set.
  const CKivString value(typed);
  SetItemValue(typed ? value.GetData() : nullptr);
  return true;
}

// ---- the hexadecimal side and the select button ----

void CTextValueItemUI::EnableHexValue(bool on) {
  m_bHexValue = on;
  if (!on) {
    if (m_pHexBox) m_pHexBox->SetVisible(false);
    if (m_pHexLabel) m_pHexLabel->SetVisible(false);
    return;
  }
  // The hexadecimal side reads the value as a decimal number, so the value box must not take other
  // text.
  m_pValueBox->SetNumOnly(true);
  if (!m_pHexLabel) {
    m_pHexLabel = new CLabelUI;
    m_pValueCol->Add(m_pHexLabel);
    m_pHexLabel->SetNotifyOwner(this);
    m_pHexLabel->EnableMouse(false);
    m_pHexLabel->SetBorderSize(1, 0, 0, 0);
  }
  // The box is built once and only hidden when the option goes off, so its event handler is
  // attached a single time.
  if (!m_pHexBox) {
    m_pHexBox = new CEditBoxUI;
    m_pHexBox->EnableEstimateWidth(false);
    m_pValueCol->Add(m_pHexBox);
    m_pHexBox->SetHexOnly(true);
    m_pHexBox->SetNotifyOwner(this);
    m_pHexBox->SetBorderSize(1, 0, 0, 0);
    if (m_nHexValueMaxLength > 0) m_pHexBox->SetLimitText(m_nHexValueMaxLength);
    m_pHexBox->OnTextChanging += CDelegate<CTextValueItemUI, CTextValueItemUI>(this, &CTextValueItemUI::OnCheckHexValue);
    m_pHexBox->SetReadOnly(m_bReadOnly);
  }
  // The item starts in its closed state: the label shows the number, and the box waits for
  // OnValueItemFocus.
  m_pHexBox->SetVisible(false);
  m_pHexLabel->SetVisible(true);
  // Without estimates the value column splits evenly between the decimal and hexadecimal parts.
  for (CControlUI* part : {static_cast<CControlUI*>(m_pValueBox), static_cast<CControlUI*>(m_pHexBox),
                           static_cast<CControlUI*>(m_pDisplayBox), static_cast<CControlUI*>(m_pHexLabel)})
    part->EnableEstimateSize(false);
  if (m_pOwnerView) {
    for (CLabelUI* part : {static_cast<CLabelUI*>(m_pHexLabel), static_cast<CLabelUI*>(m_pHexBox)}) {
      part->SetTextColor(m_pOwnerView->GetItemTextColor());
      part->SetBorderColor(m_pOwnerView->GetItemBorderColor());
    }
  }
  if (m_pstrValue) SetItemValue(CKivString(m_pstrValue).GetData());
}

void CTextValueItemUI::EnableSelectDialog(bool on) {
  m_bSelectDialog = on;
  if (!on) {
    if (m_pSelButton) m_pSelButton->SetVisible(false);
    return;
  }
  // The item's own width, text and style win; the owner view only fills in those left unset.
  int width = m_nSelButtonWidth;
  const wchar_t* text = m_pstrSelButtonText;
  const wchar_t* style = m_pstrSelButtonStyle;
  if (m_pOwnerView) {
    if (width <= 0) width = m_pOwnerView->GetItemSelButtonWidth();
    if (IsBufferEmpty(text)) text = m_pOwnerView->GetItemSelButtonText();
    if (IsBufferEmpty(style)) style = m_pOwnerView->GetItemSelButtonStyle();
  }
  ShowSelectButton(m_pSelButton, m_pValueCol, this, width, text, style);
}

// ---- editing ----

bool CTextValueItemUI::OnValueItemFocus() {
  if (IsEditorOpen()) return true;
  m_pDisplayBox->SetVisible(false);
  m_pValueBox->SetVisible(true);
  if (m_bHexValue && m_pHexBox) {
    m_pHexLabel->SetVisible(false);
    m_pHexBox->SetVisible(true);
  }
  m_pValueCol->EnableMouse(true);
  // The layout must be done before the pointer is tested below, since the value box has only just
  // become visible and its rectangle may be out of date.
  m_pValueCol->UpdateControlPos(false);
  if (CPaintManager* manager = GetPaintManager()) {
    // The focus goes to the value box if the pointer is over it, and otherwise to the hexadecimal
    // box if there is one.
    const POINT mouse = manager->GetLastMousePos();
    const RECT box = m_pValueBox->GetRect();
    if (::PtInRect(&box, mouse))
      m_pValueBox->SetFocus();
    else if (m_pHexBox)
      m_pHexBox->SetFocus();
  }
  return true;
}

bool CTextValueItemUI::OnCheckMinValue(const wchar_t* text) const {
  // Empty text passes, so the box can be cleared while a limit is set.
  return !m_bCheckMinValue || IsBufferEmpty(text) || CKivString::GetIntValue(text) >= m_nMinValue;
}

bool CTextValueItemUI::OnCheckMaxValue(const wchar_t* text) const {
  return !m_bCheckMaxValue || IsBufferEmpty(text) || CKivString::GetIntValue(text) <= m_nMaxValue;
}

bool CTextValueItemUI::OnCheckMinHexValue(const wchar_t* text) const {
  // The limit is the same number as for the decimal box, only the text is read in base 16: a
  // minimum of 16 refuses "F" and accepts "10".
  return !m_bCheckMinValue || IsBufferEmpty(text) || ::wcstol(text, nullptr, 16) >= m_nMinValue;
}

bool CTextValueItemUI::OnCheckMaxHexValue(const wchar_t* text) const {
  return !m_bCheckMaxValue || IsBufferEmpty(text) || ::wcstol(text, nullptr, 16) <= m_nMaxValue;
}

bool CTextValueItemUI::OnCheckValue(void* param) {
  const wchar_t* text = static_cast<const wchar_t*>(param);
  if (OnCheckMinValue(text) && OnCheckMaxValue(text)) return true;
  // Selecting the refused text lets the next typed character replace it.
  m_pValueBox->SelectAllText();
  return false;
}

bool CTextValueItemUI::OnCheckHexValue(void* param) {
  const wchar_t* text = static_cast<const wchar_t*>(param);
  if (OnCheckMinHexValue(text) && OnCheckMaxHexValue(text)) return true;
  if (m_pHexBox) m_pHexBox->SelectAllText();
  return false;
}

void CTextValueItemUI::CloseEditor() {
  UpdateItemStatus();
  m_pDisplayBox->SetVisible(true);
  m_pValueBox->SetVisible(false);
  if (m_bHexValue && m_pHexBox) {
    m_pHexBox->SetVisible(false);
    m_pHexLabel->SetVisible(true);
  }
  // Either box may have been typed in, but only the value box is read afterwards, because
  // hexadecimal input has already been carried over to it by DoNotify.
  const bool modified = m_pValueBox->IsModify() || (m_pHexBox && m_pHexBox->IsModify());
  if (modified) {
    m_pValueBox->SetModify(false);
    if (m_pHexBox) m_pHexBox->SetModify(false);
    // Text that was changed and then typed back to the old value leaves the item as it was and
    // sends no notification.
    if (OnEditValueChanged()) Notify(UINOTIFY_VALUECHANGED, reinterpret_cast<WPARAM>(this), 0);
  }
  UpdateControlPos(true);
}

bool CTextValueItemUI::DoNotify(tagUINOTIFY& notify) {
  CControlUI* sender = notify.sender;
  const bool fromValueBox = sender == m_pValueBox;
  const bool fromHexBox = m_pHexBox && sender == m_pHexBox;
  switch (notify.code) {
    case UINOTIFY_TEXTCHANGED:
      if (fromValueBox) {
        if (m_pHexBox) {
          SetItemHexValue(m_pValueBox->GetText());
          m_pHexBox->Invalidate();
        }
        return true;
      }
      if (fromHexBox) {
        const wchar_t* hex = m_pHexBox->GetText();
        // "FF" puts 255 into the value box, and the cast to int turns FFFFFFFF into -1. Emptying
        // the hexadecimal box clears the item's value at once, without waiting for the editor to
        // close.
        if (!IsBufferEmpty(hex))
          m_pValueBox->SetText(CKivString::GetString(int(::wcstoul(hex, nullptr, 16))).GetData());
        else
          SetItemValue(nullptr);
        Invalidate();
        return true;
      }
      break;
    case UINOTIFY_KILLFOCUS:
      if (fromValueBox || fromHexBox) {
        // wParam carries the control that gets the focus, and null counts as leaving the editor.
        CControlUI* next = reinterpret_cast<CControlUI*>(notify.wParam);
        // Moving between the two boxes keeps the editor open.
        const bool partner = next && (fromValueBox ? next == m_pHexBox : next == m_pValueBox);
        if (!partner) CloseEditor();
        return true;
      }
      break;
    case UINOTIFY_PRESS:
      // The select button reports its press and its click to the owner as two different
      // notifications: the item being selected, and the dialog being asked for.
      if (m_pSelButton && sender == m_pSelButton) return Notify(UINOTIFY_ITEMSELECT, 0, 0);
      break;
    case UINOTIFY_CLICK:
      if (m_pSelButton && sender == m_pSelButton) return Notify(UINOTIFY_VALUEITEMDIALOG, 0, 0);
      break;
    default:
      break;
  }
  return CValueItemUI::DoNotify(notify);
}

}  // namespace KivLib
