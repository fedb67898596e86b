/*
 * Implements a button that cycles through selection states and paints each with its own pictures,
 * icons and text. The status lives in m_bySelStatus for the program and as bits in m_uStatus for
 * painting, and SetSelStatus writes both. A click or key runs from DoEvent through
 * UpdateAutoSelectStatus to Selected, which stores the status, notifies and repaints; the click
 * notice follows. A two-state box counts as all selected when checked, so the CMemDC painting
 * falls back from the all-selected pictures to the selected ones.
 */
#include "kivlib/basic/CheckBoxUI.h"

#include <cwchar>

#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/MemDC.h"

namespace KivLib {

namespace {

// Indexes m_pstrSelImages and m_pstrSelIcons, so the values must match the order of those
// five-element arrays.
enum SelLook { kNormal = 0, kHot = 1, kPushed = 2, kFocused = 3, kDisabled = 4 };
// Indexes the four-element all-selected arrays. They have no focused look, so disabled is 3 here
// but 4 in SelLook; the two enums must not be mixed.
enum AllSelLook { kAllNormal = 0, kAllHot = 1, kAllPushed = 2, kAllDisabled = 3 };
// Both bits belong to a press in progress and are dropped together when it ends.
constexpr UINT kPushBits = UISTATE_PUSHED | UISTATE_CAPTURED;

}  // namespace

CCheckBoxUI::CCheckBoxUI()
    : m_bTristate(false),
      m_bySelStatus(STATUS_CLEAR),
      m_bAutoChange(true),
      m_dwSelTextColor(0xFF000000),
      m_dwAllSelTextColor(0),
      m_pstrSelText(nullptr),
      m_pstrAllSelText(nullptr),
      m_pstrStateValues{nullptr, nullptr, nullptr},
      m_pstrSelImages{nullptr, nullptr, nullptr, nullptr, nullptr},
      m_pstrSelIcons{nullptr, nullptr, nullptr, nullptr, nullptr},
      m_pstrAllSelImages{nullptr, nullptr, nullptr, nullptr},
      m_pstrAllSelIcons{nullptr, nullptr, nullptr, nullptr} {
  // The base constructor has already run, so these replace its choices for the text's place and
  // alignment.
  m_byTextModel = UITEXT_RIGHT;
  m_uTextStyle = DT_VCENTER | DT_SINGLELINE;
}

// Every text buffer belongs to this object alone. A new buffer member needs its release here as
// well.
CCheckBoxUI::~CCheckBoxUI() {
  ReleaseBuffer(&m_pstrSelText);
  ReleaseBuffer(&m_pstrAllSelText);
  for (wchar_t*& text : m_pstrStateValues) ReleaseBuffer(&text);
  for (wchar_t*& text : m_pstrSelImages) ReleaseBuffer(&text);
  for (wchar_t*& text : m_pstrSelIcons) ReleaseBuffer(&text);
  for (wchar_t*& text : m_pstrAllSelImages) ReleaseBuffer(&text);
  for (wchar_t*& text : m_pstrAllSelIcons) ReleaseBuffer(&text);
}

// Level 0 names this class, and higher levels step down the base chain one at a time. A negative
// level gives null.
const wchar_t* CCheckBoxUI::GetClass(int level) const {
  return level == 0 ? L"CheckBox" : level > 0 ? CButtonUI::GetClass(level - 1) : nullptr;
}

// The result is untyped, so the caller must cast it to exactly the type it asked for. The
// ICheckBoxUI part can sit at another address than the object, hence the cast before the pointer
// turns into LPVOID.
LPVOID CCheckBoxUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"CheckBox") == 0) return this;
  if (name && ::wcscmp(name, L"ICheckBox") == 0) return static_cast<ICheckBoxUI*>(this);
  return CButtonUI::GetInterface(name);
}

bool CCheckBoxUI::IsClassID(UINT id) const { return id == UICLASSID_CHECKBOX; }
UINT CCheckBoxUI::GetClassID() const { return UICLASSID_CHECKBOX; }

// A disabled box keeps its selected bits, so the selected and all-selected disabled looks show.
void CCheckBoxUI::Enable(bool enable) {
  // Read before the base call, so that nothing it does to m_uStatus can lose the two bits. When
  // disabling, the assignment below then drops every other bit, such as hot, pushed and focused.
  const UINT kept = m_uStatus & (UISTATE_SELECTED | UISTATE_ALLSELECTED);
  CButtonUI::Enable(enable);
  if (!enable) m_uStatus = kept;
}

// ---- state ----

bool CCheckBoxUI::IsAutoChangeState() const { return m_bAutoChange; }
// With this off, a click still notifies but leaves the status to the program.
void CCheckBoxUI::EnableAutoChangeState(bool enable) { m_bAutoChange = enable; }
const wchar_t* CCheckBoxUI::GetSelNormalIcon() const { return m_pstrSelIcons[kNormal]; }
void CCheckBoxUI::SetSelNormalIcon(const wchar_t* icon) { SetTextBuffer(&m_pstrSelIcons[kNormal], icon); }
const wchar_t* CCheckBoxUI::GetSelHotIcon() const { return m_pstrSelIcons[kHot]; }
void CCheckBoxUI::SetSelHotIcon(const wchar_t* icon) { SetTextBuffer(&m_pstrSelIcons[kHot], icon); }
const wchar_t* CCheckBoxUI::GetSelPushedIcon() const { return m_pstrSelIcons[kPushed]; }
void CCheckBoxUI::SetSelPushedIcon(const wchar_t* icon) { SetTextBuffer(&m_pstrSelIcons[kPushed], icon); }
const wchar_t* CCheckBoxUI::GetSelFocusedIcon() const { return m_pstrSelIcons[kFocused]; }
void CCheckBoxUI::SetSelFocusedIcon(const wchar_t* icon) { SetTextBuffer(&m_pstrSelIcons[kFocused], icon); }
const wchar_t* CCheckBoxUI::GetSelDisabledIcon() const { return m_pstrSelIcons[kDisabled]; }
void CCheckBoxUI::SetSelDisabledIcon(const wchar_t* icon) { SetTextBuffer(&m_pstrSelIcons[kDisabled], icon); }

// Sets the status without notice or repaint; Selected is the path that does both. A two-state box
// stores any non-zero status as all selected, so passing 1 stores 2.
void CCheckBoxUI::SetSelStatus(BYTE status) {
  if (!m_bTristate) status = status ? STATUS_ALLSELECTED : STATUS_CLEAR;
  m_bySelStatus = status;
  // Both bits are cleared first, so at most one of them is set afterwards. Painting relies on that
  // when it picks a branch.
  m_uStatus &= ~(UISTATE_SELECTED | UISTATE_ALLSELECTED);
  if (status == STATUS_SELECTED) m_uStatus |= UISTATE_SELECTED;
  if (status == STATUS_ALLSELECTED) m_uStatus |= UISTATE_ALLSELECTED;
}

void CCheckBoxUI::Selected(BYTE status) {
  // An unchanged status sends no notice, so a handler that sets the same value again does not
  // loop.
  if (m_bySelStatus == status) return;
  SetSelStatus(status);
  // Sends the stored status rather than the argument: on a two-state box that was clear,
  // Selected(1) reports 2.
  Notify(UINOTIFY_SELECTCHANGED, m_bySelStatus, 0);
  Invalidate();
}

void CCheckBoxUI::EnableTristate(bool enable) {
  m_bTristate = enable;
  if (!enable && (m_uStatus & UISTATE_SELECTED))
    m_uStatus = (m_uStatus & ~UISTATE_SELECTED) | UISTATE_ALLSELECTED;
}

// Goes through Selected, so each step of the cycle sends its own change notice and repaints.
void CCheckBoxUI::UpdateAutoSelectStatus() {
  if (m_bTristate)
    Selected(m_bySelStatus == STATUS_CLEAR      ? STATUS_SELECTED
             : m_bySelStatus == STATUS_SELECTED ? STATUS_ALLSELECTED
                                                : STATUS_CLEAR);
  else
    Selected(m_bySelStatus == STATUS_CLEAR ? STATUS_ALLSELECTED : STATUS_CLEAR);
}

// Gives null when the current state has no value; GetAttributeValue turns that into an empty
// string.
const wchar_t* CCheckBoxUI::GetCurStateValue() const {
  return m_pstrStateValues[m_bySelStatus == STATUS_ALLSELECTED ? 2
                           : m_bySelStatus == STATUS_SELECTED  ? 1
                                                               : 0];
}

// Splits the text at semicolons into at most three values and ignores the rest. "no;yes" sets
// clear to "no" and all selected to "yes" and clears the middle value, because a checked two-state
// box has status 2. "a;b;c" fills all three in order. A text without a semicolon sets only the
// clear value, and null changes nothing.
void CCheckBoxUI::SetStateValue(const wchar_t* text) {
  CKivString parts[3];
  int count = 0;
  for (const wchar_t* part = text; part && count < 3;) {
    const wchar_t* end = ::wcschr(part, L';');
    parts[count++] = end ? CKivString(part, int(end - part)) : CKivString(part);
    // The last part has no semicolon after it, so part becomes null and ends the loop.
    part = end ? end + 1 : nullptr;
  }
  if (count == 0) return;
  SetStateUnselValue(parts[0].GetData());
  if (count == 2) {
    SetStateSelValue(nullptr);
    SetStateSelAllValue(parts[1].GetData());
  } else if (count == 3) {
    SetStateSelValue(parts[1].GetData());
    SetStateSelAllValue(parts[2].GetData());
  }
}

// Tries the given colour, then the resource manager's default, then its parent's if the parent is
// enabled, and last opaque black. A colour of 0 counts as unset at each step.
DWORD CCheckBoxUI::StateTextColorOr(DWORD color) const {
  if (color) return color;
  if (m_pResourceManager) {
    if (const DWORD own = m_pResourceManager->GetDefaultTextColor()) return own;
    CResourceManager* parent = m_pResourceManager->GetParentManager();
    if (parent && m_pResourceManager->IsParentResourceEnabled() && parent->GetDefaultTextColor())
      return parent->GetDefaultTextColor();
  }
  return 0xFF000000;
}

DWORD CCheckBoxUI::GetSelTextColor() const { return StateTextColorOr(m_dwSelTextColor); }
DWORD CCheckBoxUI::GetAllSelTextColor() const { return StateTextColorOr(m_dwAllSelTextColor); }

// ---- input ----

void CCheckBoxUI::DoEvent(tagUIEVENT& event) {
  // Acts on the release of the key, so holding it down does not toggle the box over and over.
  const bool key = event.type == UIEVENT_KEYUP && IsEnabled() && IsKeyboardEnabled() &&
                   (event.key == VK_SPACE || event.key == VK_RETURN);
  if (key) {
    SetStatus(0, kPushBits);
    // The status changes before the click notice goes out, so a click handler already reads the
    // new state.
    if (m_bAutoChange) UpdateAutoSelectStatus();
    Invalidate();
    event.handled = true;
    Notify(UINOTIFY_CLICK, 0, 0);
    return;
  }
  // Everything but a button release goes to the base class, and so does a release while the mouse
  // is disabled. The remaining releases are handled here in full and do not reach the base.
  if (event.type != UIEVENT_BUTTONUP || !IsMouseEnabled()) {
    CButtonUI::DoEvent(event);
    return;
  }
  // A release outside the box, or on a disabled one, leaves the status alone and only repaints.
  if (IsEnabled() && ::PtInRect(&m_rcItem, event.point)) {
    if (IsStatus(UISTATE_CAPTURED)) {
      // The press ended over the box, so it goes straight back to the hot look.
      m_uStatus = (m_uStatus & ~kPushBits) | UISTATE_HOT;
      UpdateButtonCursor();
    }
    if (m_bAutoChange) UpdateAutoSelectStatus();
    Notify(UINOTIFY_CLICK, 0, 0);
  }
  Invalidate();
}

// ---- attributes ----

bool CCheckBoxUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  // Tried first: attributes that need conversion or a setter. The lambdas capture nothing and get
  // the object as an argument, so one static table serves all boxes. "selected" passes 1, which a
  // two-state box stores as 2. A three-state box keeps 1 only if "tristate" was applied before
  // "selected".
  static const tagATTRIBUTEROW<CCheckBoxUI> kRows[] = {
      {L"selected",
       [](CCheckBoxUI& c, const wchar_t* v) { c.SetSelStatus(CKivString::GetBoolValue(v) ? 1 : 0); }},
      {L"autochange",
       [](CCheckBoxUI& c, const wchar_t* v) { c.EnableAutoChangeState(CKivString::GetBoolValue(v)); }},
      {L"tristate", [](CCheckBoxUI& c, const wchar_t* v) { c.EnableTristate(CKivString::GetBoolValue(v)); }},
      {L"statevalue", [](CCheckBoxUI& c, const wchar_t* v) { c.SetStateValue(v); }},
      {L"seltext", [](CCheckBoxUI& c, const wchar_t* v) { c.SetSelText(v); }},
      {L"allseltext", [](CCheckBoxUI& c, const wchar_t* v) { c.SetAllSelText(v); }},
      {L"seltextcolor",
       [](CCheckBoxUI& c, const wchar_t* v) { c.m_dwSelTextColor = CKivString::GetColorValue(v); }},
      {L"allseltextcolor",
       [](CCheckBoxUI& c, const wchar_t* v) { c.m_dwAllSelTextColor = CKivString::GetColorValue(v); }},
      {L"selnormalicon", [](CCheckBoxUI& c, const wchar_t* v) { c.SetSelNormalIcon(v); }},
      {L"selhoticon", [](CCheckBoxUI& c, const wchar_t* v) { c.SetSelHotIcon(v); }},
      {L"selpushedicon", [](CCheckBoxUI& c, const wchar_t* v) { c.SetSelPushedIcon(v); }},
      {L"selfocusedicon", [](CCheckBoxUI& c, const wchar_t* v) { c.SetSelFocusedIcon(v); }},
      {L"seldisabledicon", [](CCheckBoxUI& c, const wchar_t* v) { c.SetSelDisabledIcon(v); }},
  };
  if (ApplyAttributeRow(kRows, *this, name, value)) return true;
  // Plain texts need only a slot to store into. The slots point into this object, so this table is
  // built per call and must not become static.
  const struct {
    const wchar_t* name;
    wchar_t** slot;
  } texts[] = {{L"selnormalimage", &m_pstrSelImages[kNormal]},
               {L"selhotimage", &m_pstrSelImages[kHot]},
               {L"selpushedimage", &m_pstrSelImages[kPushed]},
               {L"selfocusedimage", &m_pstrSelImages[kFocused]},
               {L"seldisabledimage", &m_pstrSelImages[kDisabled]},
               {L"allselimage", &m_pstrAllSelImages[kAllNormal]},
               {L"allselhotimage", &m_pstrAllSelImages[kAllHot]},
               {L"allselpushedimage", &m_pstrAllSelImages[kAllPushed]},
               {L"allseldisabledimage", &m_pstrAllSelImages[kAllDisabled]},
               {L"allselicon", &m_pstrAllSelIcons[kAllNormal]},
               {L"allselhoticon", &m_pstrAllSelIcons[kAllHot]},
               {L"allselpushedicon", &m_pstrAllSelIcons[kAllPushed]},
               {L"allseldisabledicon", &m_pstrAllSelIcons[kAllDisabled]}};
  for (const auto& row : texts) {
    if (::wcscmp(row.name, name) == 0) {
      SetTextBuffer(row.slot, value);
      return true;
    }
  }
  return CButtonUI::SetAttribute(name, value);
}

bool CCheckBoxUI::GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) {
  if (!name || !value) return false;
  // True for both selected and all selected; "curstatus" tells the two apart.
  if (::wcscmp(name, L"selected") == 0) return GetXValue(value, IsSelected());
  if (::wcscmp(name, L"autochange") == 0) return GetXValue(value, m_bAutoChange);
  if (::wcscmp(name, L"tristate") == 0) return GetXValue(value, m_bTristate);
  if (::wcscmp(name, L"curstatevalue") == 0) {
    const wchar_t* state = GetCurStateValue();
    return GetXValue(value, state ? state : L"");
  }
  if (::wcscmp(name, L"curstatus") == 0) return GetXValue(value, int(m_bySelStatus));
  return CButtonUI::GetAttributeValue(name, value);
}

// ---- painting ----

void CCheckBoxUI::PaintStatus(CMemDC* dc, const RECT& rect, bool alpha) {
  if (!dc) return;
  HDC hdc = dc->GetHDC();
  // Lets a two-state layout name only the selected pictures, although its checked status is all
  // selected. With three states the fallback stays off, or the two checked states could look
  // alike.
  const bool twoState = !m_bTristate;
  // The first named image of the two, the second one only for a two-state box.
  auto pick = [&](wchar_t** allSelected, wchar_t** selected) -> wchar_t** {
    if (!IsBufferEmpty(*allSelected)) return allSelected;
    return twoState && !IsBufferEmpty(*selected) ? selected : nullptr;
  };
  if (m_uStatus & UISTATE_ALLSELECTED) {
    wchar_t** chosen = nullptr;
    if (!IsEnabled())
      chosen = pick(&m_pstrAllSelImages[kAllDisabled], &m_pstrSelImages[kDisabled]);
    else if (IsStatus(UISTATE_PUSHED))
      chosen = pick(&m_pstrAllSelImages[kAllPushed], &m_pstrSelImages[kPushed]);
    else if (IsStatus(UISTATE_HOT))
      chosen = pick(&m_pstrAllSelImages[kAllHot], &m_pstrSelImages[kHot]);
    // When the look has no picture or drawing it fails, the normal picture stands in. If that has
    // none either, only the icon is drawn.
    if (!chosen || !DrawStatusImage(hdc, chosen, rect, 255)) {
      if (wchar_t** normal = pick(&m_pstrAllSelImages[kAllNormal], &m_pstrSelImages[kNormal]))
        DrawStatusImage(hdc, normal, rect, 255);
    }
    PaintIcon(dc, rect, alpha);
    return;
  }
  if (m_uStatus & UISTATE_SELECTED) {
    wchar_t** chosen = nullptr;
    BYTE imageAlpha = 255;
    if (!IsEnabled()) {
      chosen = &m_pstrSelImages[kDisabled];
    } else if (IsStatus(UISTATE_PUSHED)) {
      chosen = &m_pstrSelImages[kPushed];
    } else if (IsStatus(UISTATE_HOT)) {
      chosen = &m_pstrSelImages[kHot];
      // Only the hot picture and the normal fallbacks take the fade's alpha; the other looks are
      // drawn at full strength.
      imageAlpha = RisingFadeAlpha();
    } else if (IsStatus(UISTATE_FOCUSED)) {
      chosen = &m_pstrSelImages[kFocused];
    }
    if (!chosen || !DrawStatusImage(hdc, chosen, rect, imageAlpha)) {
      // Last resort is the plain button's normal picture, so a selected box without pictures of
      // its own still gets a background.
      if (!DrawStatusImage(hdc, &m_pstrSelImages[kNormal], rect, RisingFadeAlpha()))
        DrawStatusImage(hdc, &m_pstrNormalImage, rect, RisingFadeAlpha());
    }
    m_uStatus &= ~UISTATE_PUSHED;
    PaintIcon(dc, rect, alpha);
    return;
  }
  CButtonUI::PaintStatus(dc, rect, alpha);
}

void CCheckBoxUI::PaintStatus(HDC dc, const RECT& rect, bool alpha) {
  // Only the all-selected state is drawn here; clear and selected go to the base class. Unlike the
  // CMemDC overload, this one neither falls back to the selected pictures nor paints the icon.
  if (!(m_uStatus & UISTATE_ALLSELECTED)) {
    CButtonUI::PaintStatus(dc, rect, alpha);
    return;
  }
  if (!IsEnabled()) DrawStatusImage(dc, &m_pstrAllSelImages[kAllDisabled], rect, 255);
  if (IsStatus(UISTATE_PUSHED))
    DrawStatusImage(dc, &m_pstrAllSelImages[kAllPushed], rect, 255);
  else if (IsStatus(UISTATE_HOT))
    DrawStatusImage(dc, &m_pstrAllSelImages[kAllHot], rect, 255);
  else
    DrawStatusImage(dc, &m_pstrAllSelImages[kAllNormal], rect, 255);
}

void CCheckBoxUI::PaintIcon(CMemDC* dc, const RECT& rect, bool alpha) {
  if (!dc) return;
  const RECT icon = IconRect(rect, m_bShowText);
  HDC hdc = dc->GetHDC();
  const bool twoState = !m_bTristate;
  const bool pushed = IsStatus(UISTATE_PUSHED);
  const bool hot = IsStatus(UISTATE_HOT);
  if (m_uStatus & UISTATE_SELECTED) {
    if (!IsEnabled() && !IsBufferEmpty(m_pstrSelIcons[kDisabled])) {
      DrawStatusImage(hdc, &m_pstrSelIcons[kDisabled], icon, 255);
      return;
    }
    // Candidates in order of preference: the icon of the current look, the selected normal icon,
    // then the plain button's icon. A null entry marks a look that does not apply or has no icon.
    wchar_t** icons[] = {pushed && m_pstrSelIcons[kPushed]                       ? &m_pstrSelIcons[kPushed]
                         : hot && m_pstrSelIcons[kHot]                           ? &m_pstrSelIcons[kHot]
                         : IsStatus(UISTATE_FOCUSED) && m_pstrSelIcons[kFocused] ? &m_pstrSelIcons[kFocused]
                                                                                 : nullptr,
                         &m_pstrSelIcons[kNormal], &m_pstrNormalIcon};
    DrawFirstIcon(hdc, icon, icons, 3);
  } else if (m_uStatus & UISTATE_ALLSELECTED) {
    // Null for a three-state box, which makes sel return null and so removes each selected icon
    // from the list below.
    wchar_t** selected = twoState ? m_pstrSelIcons : nullptr;
    auto sel = [&](int look) { return selected ? &selected[look] : nullptr; };
    // Ordered by look first and by set second, so a two-state box that is pushed prefers the
    // selected pushed icon to the all-selected normal one. Entries left null do not apply; a
    // disabled box leaves 2 and 3 empty.
    wchar_t** icons[7] = {};
    if (IsEnabled()) {
      icons[0] = pushed ? &m_pstrAllSelIcons[kAllPushed] : nullptr;
      icons[1] = pushed ? sel(kPushed) : nullptr;
      icons[2] = hot ? &m_pstrAllSelIcons[kAllHot] : nullptr;
      icons[3] = hot ? sel(kHot) : nullptr;
    } else {
      icons[0] = &m_pstrAllSelIcons[kAllDisabled];
      icons[1] = sel(kDisabled);
    }
    icons[4] = &m_pstrAllSelIcons[kAllNormal];
    icons[5] = sel(kNormal);
    icons[6] = &m_pstrNormalIcon;
    DrawFirstIcon(hdc, icon, icons, 7);
  } else {
    CButtonUI::PaintIcon(dc, rect, alpha);
  }
}

void CCheckBoxUI::PaintText(CMemDC* dc, const RECT& rect, bool alpha) {
  if (!m_bShowText || !dc) return;
  const wchar_t* text = m_pstrText;
  // A state without a text of its own keeps the button's text, so a box with one caption needs
  // only that.
  if ((m_uStatus & UISTATE_SELECTED) && !IsBufferEmpty(m_pstrSelText)) text = m_pstrSelText;
  if ((m_uStatus & UISTATE_ALLSELECTED) && !IsBufferEmpty(m_pstrAllSelText)) text = m_pstrAllSelText;
  if (IsBufferEmpty(text)) return;
  // Zero means no colour found yet. Pushed and hot outrank the selection colours, and focus comes
  // last. A disabled box skips them all and takes GetTextPaintColor.
  DWORD color = 0;
  if (IsEnabled()) {
    if (IsStatus(UISTATE_PUSHED) && m_dwPushedTextColor)
      color = m_dwPushedTextColor;
    else if (IsStatus(UISTATE_HOT) && m_dwHotTextColor)
      color = m_dwHotTextColor;
    else if ((m_uStatus & UISTATE_ALLSELECTED) && m_dwAllSelTextColor)
      color = m_dwAllSelTextColor;
    else if ((m_uStatus & UISTATE_SELECTED) && m_dwSelTextColor)
      color = m_dwSelTextColor;
    else if (IsStatus(UISTATE_FOCUSED) && m_dwFocusedTextColor)
      color = m_dwFocusedTextColor;
  }
  DrawLabelText(dc, TextRectBesideIcon(rect, false, m_rcTextPadding), text,
                color ? color : GetTextPaintColor(), m_uTextStyle, alpha);
}

// Draws the button's own text in each state; the selected and all-selected texts belong to the
// CMemDC overload.
void CCheckBoxUI::PaintText(HDC dc, const RECT& rect, bool alpha) {
  if (!m_bShowText || IsBufferEmpty(m_pstrText)) return;
  const DWORD color = StateTextColor();
  DrawLabelText(dc, TextRectBesideIcon(rect, false, m_rcTextPadding), m_pstrText,
                color ? color : GetTextPaintColor(), m_uTextStyle, alpha);
}

}  // namespace KivLib
