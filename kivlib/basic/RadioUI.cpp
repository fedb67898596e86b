/*
 * Ties a value to a member of a button group and mirrors it in an optional edit box. The box is
 * looked up by name on each use; where it is found, its text takes the place of the stored value
 * in GetCurSelValue and SetSelectWithValue, so what the user typed counts. SetRadioValue stores a
 * value and, once the control is inited, writes it to the box. Selection stays with the group
 * button: a click and SetSelectWithValue both end in Selected. Painting picks a look for the
 * selected state and leaves the rest to the base classes.
 */
#include "kivlib/basic/RadioUI.h"

#include <algorithm>
#include <cwchar>

#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/MemDC.h"

namespace KivLib {

namespace {

enum SelLook { kNormal = 0, kHot = 1, kPushed = 2, kFocused = 3, kDisabled = 4 };

const wchar_t* TextOrEmpty(const wchar_t* text) { return text ? text : L""; }

}  // namespace

CRadioUI::CRadioUI() : m_pstrValue(nullptr), m_pstrEditName(nullptr), m_pstrEditParent(nullptr) {
  m_byTextModel = UITEXT_RIGHT;
  m_uTextStyle = DT_VCENTER | DT_SINGLELINE;
}

CRadioUI::~CRadioUI() {
  ReleaseBuffer(&m_pstrValue);
  ReleaseBuffer(&m_pstrEditName);
  ReleaseBuffer(&m_pstrEditParent);
}

const wchar_t* CRadioUI::GetClass(int level) const {
  return level == 0 ? L"Radio" : level > 0 ? CGroupButtonUI::GetClass(level - 1) : nullptr;
}

LPVOID CRadioUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"Radio") == 0) return this;
  return CGroupButtonUI::GetInterface(name);
}

bool CRadioUI::IsClassID(UINT id) const { return id == UICLASSID_RADIO; }
UINT CRadioUI::GetClassID() const { return UICLASSID_RADIO; }

// ---- value ----

CControlUI* CRadioUI::GetBuddyValueEidtControl() const {
  if (IsBufferEmpty(m_pstrEditName)) return nullptr;
  // A named parent that is not found, or does not hold the box, falls through to the manager's
  // search.
  if (!IsBufferEmpty(m_pstrEditParent)) {
    if (CPanelUI* parent = GetParent(m_pstrEditParent)) {
      if (CControlUI* edit = parent->GetControlByName(m_pstrEditName)) return edit;
    }
  }
  if (m_pManager && m_pManager->GetRootControl()) return m_pManager->FindControlFromNameHash(m_pstrEditName);
  return nullptr;
}

const wchar_t* CRadioUI::GetRaidoValue() const {
  if (CControlUI* edit = GetBuddyValueEidtControl()) return edit->GetText();
  return m_pstrValue;
}

CControlUI* CRadioUI::ShowValueInEditBox() {
  CControlUI* edit = GetBuddyValueEidtControl();
  if (edit) edit->SetText(m_pstrValue);
  return edit;
}

void CRadioUI::SetRadioValue(const wchar_t* value) {
  SetTextBuffer(&m_pstrValue, value);
  // Before init the box may not exist yet, so the value is only stored and DoInit shows it.
  if (IsInited()) ShowValueInEditBox();
}

const wchar_t* CRadioUI::GetCurSelValue() const {
  if (m_bGrouped) {
    if (CGroupButtonUI* selected = GetCurSelButton()) {
      // The group's selected button need not be a radio, so the interface is asked for before the
      // cast; without one, this radio's own state decides.
      if (auto* radio = static_cast<CRadioUI*>(selected->GetInterface(L"Radio")))
        return radio->GetRaidoValue();
    }
  }
  return IsSelected() ? GetRaidoValue() : nullptr;
}

bool CRadioUI::SetSelectWithValue(const wchar_t* value) {
  if (IsBufferEmpty(value)) return false;
  if (m_bGrouped) {
    CPanelUI* panel = GetButtonGroupPanel();
    // The first member whose value matches exactly wins, and it may be another radio than this
    // one. A missing panel or no match leaves the selection as it was.
    for (int i = 0; panel && i < panel->GetCountFromButtonGroup(); ++i) {
      CControlUI* member = panel->GetControlFromButtonGroup(i);
      auto* radio = member ? static_cast<CRadioUI*>(member->GetInterface(L"Radio")) : nullptr;
      if (radio && ::wcscmp(TextOrEmpty(radio->GetRaidoValue()), value) == 0) {
        radio->Selected(true);
        return true;
      }
    }
    return false;
  }
  const wchar_t* own = GetRaidoValue();
  // Outside a group, a radio without a value is deselected, while one whose value differs keeps
  // its state.
  if (IsBufferEmpty(own)) {
    Selected(false);
    return false;
  }
  if (::wcscmp(own, value) != 0) return false;
  Selected(true);
  return true;
}

bool CRadioUI::UpdateBuddyControlAttributeValue() {
  // Only a selected radio pushes its value here, so members that share a box do not overwrite each
  // other's.
  if (IsSelected()) {
    if (CControlUI* edit = ShowValueInEditBox()) edit->UpdateControlPos(true);
  }
  return CGroupButtonUI::UpdateBuddyControlAttributeValue();
}

void CRadioUI::DoInit() {
  CGroupButtonUI::DoInit();
  ShowValueInEditBox();
}

// ---- attributes ----

bool CRadioUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  static const tagATTRIBUTEROW<CRadioUI> kRows[] = {
      {L"value",
       [](CRadioUI& r, const wchar_t* v) {
         r.SetTextBuffer(&r.m_pstrValue, v);
         if (r.IsInited()) r.ShowValueInEditBox();
       }},
      {L"buddyvalueeditbox", [](CRadioUI& r, const wchar_t* v) { r.SetBuddyValueEditName(v); }},
      {L"buddyvalueparent", [](CRadioUI& r, const wchar_t* v) { r.SetBuddyValueEditParentName(v); }},
  };
  // The radio's own names go on to the group button as well, and the group button's answer is
  // returned.
  ApplyAttributeRow(kRows, *this, name, value);
  return CGroupButtonUI::SetAttribute(name, value);
}

bool CRadioUI::GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) {
  if (!name || !value) return false;
  // Reads the stored value, not the text in the edit box as GetRaidoValue does.
  if (::wcscmp(name, L"value") == 0) return GetXValue(value, TextOrEmpty(m_pstrValue));
  if (::wcscmp(name, L"buddyvalueeditbox") == 0) return GetXValue(value, TextOrEmpty(m_pstrEditName));
  if (::wcscmp(name, L"buddyvalueparent") == 0) return GetXValue(value, TextOrEmpty(m_pstrEditParent));
  return CGroupButtonUI::GetAttributeValue(name, value);
}

// ---- size and input ----

SIZE CRadioUI::EstimateSize(SIZE) {
  SIZE size = GetFixedSize();
  if (!m_bEstimateWidth && !m_bEstimateHeight) return size;
  const RECT& pad = m_rcTextPadding;
  const bool textShown = m_bShowText && !IsBufferEmpty(m_pstrText);
  if (textShown && (GetTextWidth() == 0 || GetTextHeight() == 0)) RefreshTextSize();
  // The icon size is kept in the members once known, so the image is measured only while a side is
  // still zero.
  if (m_nIconWidth == 0 || m_nIconHeight == 0) {
    if (!IsBufferEmpty(m_pstrNormalIcon) && m_pResourceManager) {
      const SIZE image = m_pResourceManager->GetImageSize(m_pstrNormalIcon);
      m_nIconWidth = image.cx;
      m_nIconHeight = image.cy;
    }
    // A square icon along the text's edge: its width from the text's height and the other way round.
    if (m_nIconWidth == 0) m_nIconWidth = GetTextHeight() + pad.top + pad.bottom;
    if (m_nIconHeight == 0) m_nIconHeight = GetTextWidth() + pad.left + pad.right;
  }
  if (m_bEstimateWidth && m_nFixedWidth == 0) {
    int width = textShown ? GetTextWidth() + pad.left + pad.right : 0;
    if (m_byTextModel == UITEXT_RIGHT) width += m_nIconWidth;
    size.cx = width;
  }
  if (m_bEstimateHeight && m_nFixedHeight == 0) {
    // With a text height of 16 and padding of 2 above and below, the text needs 20; an icon 24
    // high gives 44 with the text below it and 24 otherwise.
    int height = m_bShowText ? GetTextHeight() + pad.top + pad.bottom : 0;
    height = m_byTextModel == UITEXT_BOTTOM ? height + m_nIconHeight : std::max(height, m_nIconHeight);
    size.cy = height;
  }
  return size;
}

void CRadioUI::DoEvent(tagUIEVENT& event) {
  // Only the button release is handled here, and it does not reach the base; the press and
  // everything else do.
  if (event.type != UIEVENT_BUTTONUP || !IsMouseEnabled()) {
    CGroupButtonUI::DoEvent(event);
    return;
  }
  // Cleared before the position test, so a release outside the item drops the pushed look without
  // selecting.
  if (IsStatus(UISTATE_CAPTURED)) SetStatus(0, UISTATE_PUSHED | UISTATE_CAPTURED);
  if (IsEnabled() && ::PtInRect(&m_rcItem, event.point)) {
    SetStatus(UISTATE_HOT | UISTATE_FOCUSED, 0);
    Selected(true);
  }
  Invalidate();
}

// ---- painting ----

void CRadioUI::PaintStatus(CMemDC* dc, const RECT& rect, bool alpha) {
  if (!dc) return;
  if (!IsSelected()) {
    CButtonUI::PaintStatus(dc, rect, alpha);
    return;
  }
  struct Rule {
    bool applies;
    int look;
    DWORD color;
  };
  // In order of priority. A rule that applies but has neither image nor colour gives way to the
  // next: a pushed radio without a pushed look shows the hot one while hot, else the normal one.
  // Within a rule the image goes before the colour.
  const Rule rules[] = {
      {!IsEnabled(), kDisabled, m_dwDisabledColor},
      {IsStatus(UISTATE_PUSHED), kPushed, m_dwPushedColor},
      {IsStatus(UISTATE_HOT), kHot, m_dwSelColors[kHot]},
      {true, kNormal, m_dwSelColors[kNormal]},
  };
  for (const Rule& rule : rules) {
    if (!rule.applies || (IsBufferEmpty(m_pstrSelImages[rule.look]) && !rule.color)) continue;
    if (!IsBufferEmpty(m_pstrSelImages[rule.look])) {
      DrawStatusImage(dc->GetHDC(), &m_pstrSelImages[rule.look], rect, 255);
    } else {
      RECT fill;
      if (::IntersectRect(&fill, &rect, &m_rcPaint))
        dc->FillColor(fill, fill, rule.color, m_bStatusColorAlphaBlend);
    }
    break;
  }
  CGroupButtonUI::PaintIcon(dc, rect, alpha);
}

void CRadioUI::PaintStatus(HDC dc, const RECT& rect, bool alpha) {
  const SIZE area = RefreshIconSize();
  // The strip is the part the icon takes; for a text model other than right or bottom it stays the
  // whole rectangle.
  RECT strip = rect;
  if (m_byTextModel == UITEXT_RIGHT) strip.right = strip.left + area.cx;
  if (m_byTextModel == UITEXT_BOTTOM) strip.bottom = strip.top + area.cy;
  if (IsSelected()) {
    if (!IsEnabled()) DrawStatusImage(dc, &m_pstrSelImages[kDisabled], strip, 255);
    // Pushed goes before hot, and a state without an image falls back to the normal one.
    const int look = IsStatus(UISTATE_PUSHED) && m_pstrSelImages[kPushed] ? kPushed
                     : IsStatus(UISTATE_HOT) && m_pstrSelImages[kHot]     ? kHot
                                                                          : kNormal;
    DrawStatusImage(dc, &m_pstrSelImages[look], strip, 255);
  }
  CGroupButtonUI::PaintStatus(dc, strip, alpha);
}

void CRadioUI::PaintRadioText(CMemDC* dc, HDC hdc, const RECT& rect, bool alpha, const wchar_t* text) {
  // Zero means no colour yet. For an enabled radio the first colour that is set wins, in the order
  // pushed, hot, selected, focused; a disabled one goes straight to GetTextPaintColor.
  DWORD color = 0;
  if (IsEnabled()) {
    if (IsStatus(UISTATE_PUSHED) && m_dwPushedTextColor)
      color = m_dwPushedTextColor;
    else if (IsStatus(UISTATE_HOT) && m_dwHotTextColor)
      color = m_dwHotTextColor;
    else if (IsSelected() && m_dwSelTextColor)
      color = m_dwSelTextColor;
    else if (IsStatus(UISTATE_FOCUSED) && m_dwFocusedTextColor)
      color = m_dwFocusedTextColor;
  }
  if (!color) color = GetTextPaintColor();
  const RECT box = TextRectBesideIcon(rect, false, m_rcTextPadding);
  if (dc)
    DrawLabelText(dc, box, text, color, m_uTextStyle, alpha);
  else
    DrawLabelText(hdc, box, text, color, m_uTextStyle, alpha);
}

void CRadioUI::PaintText(CMemDC* dc, const RECT& rect, bool alpha) {
  if (!m_bShowText || IsBufferEmpty(m_pstrText) || !dc) return;
  // The selected text stands in only when the plain text is set as well, since an empty plain text
  // has already returned.
  const bool selectedText = IsSelected() && !IsBufferEmpty(m_pstrSelText);
  PaintRadioText(dc, nullptr, rect, alpha, selectedText ? m_pstrSelText : m_pstrText);
}

void CRadioUI::PaintText(HDC dc, const RECT& rect, bool alpha) {
  if (!m_bShowText || IsBufferEmpty(m_pstrText)) return;
  // This version shows the plain text even when selected.
  PaintRadioText(nullptr, dc, rect, alpha, m_pstrText);
}

}  // namespace KivLib
