// The button's identity, attributes, input, hover fade and cursors. Its painting lives in
// ButtonPaint.cpp and the jobs of a click in ButtonTarget.cpp.
#include "kivlib/basic/ButtonUI.h"

#include <cwchar>

#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/KivWnd.h"

namespace KivLib {

namespace {

// A press sets focus along with the push bits, while a release clears only kPushBits, so the
// button keeps the focus after a click.
constexpr UINT kPressBits = UISTATE_FOCUSED | UISTATE_PUSHED | UISTATE_CAPTURED;
constexpr UINT kPushBits = UISTATE_PUSHED | UISTATE_CAPTURED;

bool IsActivationKey(const tagUIEVENT& event) { return event.key == VK_SPACE || event.key == VK_RETURN; }

bool IsPopupWindowType(BYTE type) { return type >= 1 && type <= 3; }

// The parameter is the address of the point inside the event, so a receiver must copy the point if
// it needs it after the event is over.
WPARAM PointParam(tagUIEVENT& event) { return reinterpret_cast<WPARAM>(&event.point); }

}  // namespace

// Step and total start out equal, which the fade methods read as a finished fade, so nothing is
// blended before the first hover change. Cursor handles start null and are loaded on first use.
CButtonUI::CButtonUI()
    : m_bShowText(true),
      m_bButtonMenu(false),
      m_bStatusColorAlphaBlend(false),
      m_bAniStatus(false),
      m_byAniTotal(10),
      m_byAniStep(10),
      m_byAniStartAlpha(155),
      m_uAniElapse(30),
      m_dwFadeStartColor(0),
      m_dwLastStatusColor(0),
      m_byTextModel(UITEXT_OVERLAY),
      m_uButtonMenuAlign(9),
      m_ptButtonMenuOffset{0, 0},
      m_rcIconPadding{0, 0, 0, 0},
      m_nIconWidth(16),
      m_nIconHeight(16),
      m_dwHotTextColor(0),
      m_dwPushedTextColor(0),
      m_dwFocusedTextColor(0),
      m_byTargetType(UITARGET_NONE),
      m_byTargetEncode(0),
      m_pstrTargetName(nullptr),
      m_pstrTargetSource(nullptr),
      m_pstrTargetSourceAttribute(nullptr),
      m_pstrTargetSourceParent(nullptr),
      m_pstrTargetControlAttribute(nullptr),
      m_pstrTargetControlParent(nullptr),
      m_pstrNormalImage(nullptr),
      m_pstrHotImage(nullptr),
      m_pstrPushedImage(nullptr),
      m_pstrFocusedImage(nullptr),
      m_pstrDisabledImage(nullptr),
      m_dwNormalColor(0),
      m_dwHotColor(0),
      m_dwPushedColor(0),
      m_dwFocusedColor(0),
      m_dwDisabledColor(0),
      m_pstrNormalIcon(nullptr),
      m_pstrHotIcon(nullptr),
      m_pstrPushedIcon(nullptr),
      m_pstrFocusedIcon(nullptr),
      m_pstrDisabledIcon(nullptr),
      m_pstrNormalCursorName(nullptr),
      m_pstrPushedCursorName(nullptr),
      m_hNormalCursor(nullptr),
      m_hPushedCursor(nullptr) {
  m_uTextStyle = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  EnableMouse(true);
}

CButtonUI::~CButtonUI() {
  // The button releases these buffers itself. A new text field has to be added to this list, or
  // its buffer outlives the button.
  wchar_t** texts[] = {&m_pstrTargetName,
                       &m_pstrTargetSource,
                       &m_pstrTargetSourceAttribute,
                       &m_pstrTargetSourceParent,
                       &m_pstrTargetControlAttribute,
                       &m_pstrTargetControlParent,
                       &m_pstrNormalImage,
                       &m_pstrHotImage,
                       &m_pstrPushedImage,
                       &m_pstrFocusedImage,
                       &m_pstrDisabledImage,
                       &m_pstrNormalIcon,
                       &m_pstrHotIcon,
                       &m_pstrPushedIcon,
                       &m_pstrFocusedIcon,
                       &m_pstrDisabledIcon,
                       &m_pstrNormalCursorName,
                       &m_pstrPushedCursorName};
  for (wchar_t** text : texts) ReleaseBuffer(text);
  // Only cursors loaded from files are ours; the shared hand cursor is never stored here.
  if (m_hNormalCursor) ::DestroyCursor(m_hNormalCursor);
  if (m_hPushedCursor) ::DestroyCursor(m_hPushedCursor);
}

bool CButtonUI::IsClassID(UINT id) const { return id == UICLASSID_BUTTON; }
UINT CButtonUI::GetClassID() const { return UICLASSID_BUTTON; }

// Level 0 names this class and each higher level steps one class up the base chain, so level 1
// asks CLabelUI for its level 0. A negative level gives nullptr.
const wchar_t* CButtonUI::GetClass(int level) const {
  return level == 0 ? L"Button" : level > 0 ? CLabelUI::GetClass(level - 1) : nullptr;
}

LPVOID CButtonUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"Button") == 0) return this;
  return CLabelUI::GetInterface(name);
}

// The cursor flag follows the enabled state, and the UIEVENT_SETCURSOR case in DoEvent has no such
// test of its own. The tab stop depends on the keyboard setting alone.
UINT CButtonUI::GetFlags() const {
  return (IsEnabled() ? UINT(UIFLAG_SETCURSOR) : 0u) | (IsKeyboardEnabled() ? UINT(UIFLAG_TABSTOP) : 0u);
}

bool CButtonUI::Activate() {
  // If the base refuses the activation, no notification goes out.
  if (!CControlUI::Activate()) return false;
  Notify(UINOTIFY_ACTIVATE, 0, 0);
  return true;
}

void CButtonUI::Enable(bool enable) {
  CLabelUI::Enable(enable);
  // Disabling drops every state bit, so the button does not come back pushed, hot or focused when
  // it is enabled again.
  if (!enable) m_uStatus = 0;
}

// This calls CControlUI directly, not CLabelUI, and then refreshes the text position and size
// itself. That work depends on the new rectangle, so it comes after the base call, and it is
// skipped when no text is shown.
void CButtonUI::SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle) {
  CControlUI::SetRect(rect, zoom, zoomStyle);
  if (m_bShowText) {
    RefreshTextPos();
    RefreshTextSize();
  }
}

// The index of the matching name is the stored model, so the order must match the UITEXT_
// constants. A null or unknown name gives overlay.
void CButtonUI::SetTextDisplayModel(const wchar_t* model) {
  static const wchar_t* const kModels[] = {L"overlay", L"right", L"bottom", L"left"};
  m_byTextModel = UITEXT_OVERLAY;
  for (BYTE i = 0; i < 4; ++i)
    if (model && ::wcscmp(model, kModels[i]) == 0) m_byTextModel = i;
}

// ---- attributes ----

namespace {

bool Bool(const wchar_t* value) { return CKivString::GetBoolValue(value); }
DWORD Color(const wchar_t* value) { return CKivString::GetColorValue(value); }
BYTE Byte(const wchar_t* value) { return CKivString::GetByteValue(value, 0, 10); }

// Byte values above 255 are held at 255 rather than cut to their low bits.
BYTE ClampedByte(const wchar_t* value) {
  // Reading the full number first makes the limit possible: 300 becomes 255, where a plain cast to
  // BYTE would give 44.
  const unsigned int number = CKivString::GetUintValue(value, 0, 10);
  return number > 255 ? 255 : BYTE(number);
}

}  // namespace

bool CButtonUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  // The table is built once and shared by every button, which works because each row gets its
  // button as an argument and captures nothing.
  static const tagATTRIBUTEROW<CButtonUI> kRows[] = {
      {L"normalimage", [](CButtonUI& c, const wchar_t* v) { c.SetNormalImage(v); }},
      {L"hotimage", [](CButtonUI& c, const wchar_t* v) { c.SetHotImage(v); }},
      {L"pushedimage", [](CButtonUI& c, const wchar_t* v) { c.SetPushedImage(v); }},
      {L"focusedimage", [](CButtonUI& c, const wchar_t* v) { c.SetFocusedImage(v); }},
      {L"disabledimage", [](CButtonUI& c, const wchar_t* v) { c.SetDisabledImage(v); }},
      {L"normalcolor", [](CButtonUI& c, const wchar_t* v) { c.m_dwNormalColor = Color(v); }},
      {L"hotcolor", [](CButtonUI& c, const wchar_t* v) { c.m_dwHotColor = Color(v); }},
      {L"pushedcolor", [](CButtonUI& c, const wchar_t* v) { c.m_dwPushedColor = Color(v); }},
      {L"focusedcolor", [](CButtonUI& c, const wchar_t* v) { c.m_dwFocusedColor = Color(v); }},
      {L"disabledcolor", [](CButtonUI& c, const wchar_t* v) { c.m_dwDisabledColor = Color(v); }},
      {L"statuscoloralphablend",
       [](CButtonUI& c, const wchar_t* v) { c.m_bStatusColorAlphaBlend = Bool(v); }},
      {L"normalicon", [](CButtonUI& c, const wchar_t* v) { c.SetNormalIcon(v); }},
      {L"hoticon", [](CButtonUI& c, const wchar_t* v) { c.SetHotIcon(v); }},
      {L"pushedicon", [](CButtonUI& c, const wchar_t* v) { c.SetPushedIcon(v); }},
      {L"focusedicon", [](CButtonUI& c, const wchar_t* v) { c.SetFocusedIcon(v); }},
      {L"disabledicon", [](CButtonUI& c, const wchar_t* v) { c.SetDisabledIcon(v); }},
      {L"iconwidth", [](CButtonUI& c, const wchar_t* v) { c.m_nIconWidth = CKivString::GetIntValue(v); }},
      {L"iconheight", [](CButtonUI& c, const wchar_t* v) { c.m_nIconHeight = CKivString::GetIntValue(v); }},
      {L"iconpadding",
       [](CButtonUI& c, const wchar_t* v) { c.m_rcIconPadding = CKivString::GetRectValue(v); }},
      {L"showtext", [](CButtonUI& c, const wchar_t* v) { c.m_bShowText = Bool(v); }},
      {L"textmodel", [](CButtonUI& c, const wchar_t* v) { c.SetTextDisplayModel(v); }},
      {L"hottextcolor", [](CButtonUI& c, const wchar_t* v) { c.m_dwHotTextColor = Color(v); }},
      {L"pushedtextcolor", [](CButtonUI& c, const wchar_t* v) { c.m_dwPushedTextColor = Color(v); }},
      {L"focusedtextcolor", [](CButtonUI& c, const wchar_t* v) { c.m_dwFocusedTextColor = Color(v); }},
      {L"anistatus", [](CButtonUI& c, const wchar_t* v) { c.m_bAniStatus = Bool(v); }},
      {L"anielapse",
       [](CButtonUI& c, const wchar_t* v) { c.m_uAniElapse = CKivString::GetUintValue(v, 0, 10); }},
      {L"anitotalsteps", [](CButtonUI& c, const wchar_t* v) { c.SetAniStatusTotal(ClampedByte(v)); }},
      {L"anistartalpha", [](CButtonUI& c, const wchar_t* v) { c.m_byAniStartAlpha = ClampedByte(v); }},
      {L"normalcursor", [](CButtonUI& c, const wchar_t* v) { c.SetNormalCursorName(v); }},
      {L"pushedcursor", [](CButtonUI& c, const wchar_t* v) { c.SetPushedCursorName(v); }},
      {L"buttonmenu", [](CButtonUI& c, const wchar_t* v) { c.m_bButtonMenu = Bool(v); }},
      {L"buttonmenualign", [](CButtonUI& c, const wchar_t* v) { c.SetButtonMenuAlign(v); }},
      {L"buttonmenuoffset",
       [](CButtonUI& c, const wchar_t* v) { c.m_ptButtonMenuOffset = CKivString::GetPointValue(v); }},
      {L"targettype", [](CButtonUI& c, const wchar_t* v) { c.SetTargetType(v); }},
      {L"targetname", [](CButtonUI& c, const wchar_t* v) { c.SetTargetName(v); }},
      {L"targetsource", [](CButtonUI& c, const wchar_t* v) { c.SetTargetSource(v); }},
      {L"targetsourcetextencode", [](CButtonUI& c, const wchar_t* v) { c.m_byTargetEncode = Byte(v); }},
      {L"targetsourceattribute", [](CButtonUI& c, const wchar_t* v) { c.SetTargetSourceAttribute(v); }},
      {L"targetcontrolattribute", [](CButtonUI& c, const wchar_t* v) { c.SetTargetControlAttribute(v); }},
      {L"targetsourceparent", [](CButtonUI& c, const wchar_t* v) { c.SetTargetSourceParentName(v); }},
      {L"targetcontrolparent", [](CButtonUI& c, const wchar_t* v) { c.SetTargetControlParentName(v); }},
  };
  // Rows here come before the label's attributes, so a name handled in both places is taken by the
  // button.
  if (ApplyAttributeRow(kRows, *this, name, value)) return true;
  return CLabelUI::SetAttribute(name, value);
}

// Names without a row here are left to CLabelUI. OnButtonTargetControlAttribute needs an answer
// before it changes an attribute, so what can be read limits what a click can change.
bool CButtonUI::GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) {
  if (!name || !value) return false;
  // Unlike the table in SetAttribute this one is not static, because it holds this button's
  // current values and must be filled on each call.
  const struct {
    const wchar_t* name;
    const wchar_t* text;
  } texts[] = {{L"normalimage", m_pstrNormalImage},     {L"hotimage", m_pstrHotImage},
               {L"pushedimage", m_pstrPushedImage},     {L"focusedimage", m_pstrFocusedImage},
               {L"disabledimage", m_pstrDisabledImage}, {L"normalicon", m_pstrNormalIcon}};
  // A text that was never set is still answered, as an empty string, so callers can tell it from
  // an unknown name.
  for (const auto& row : texts)
    if (::wcscmp(row.name, name) == 0) return GetXValue(value, row.text ? row.text : L"");
  const struct {
    const wchar_t* name;
    DWORD color;
  } colors[] = {{L"hottextcolor", m_dwHotTextColor},
                {L"pushedtextcolor", m_dwPushedTextColor},
                {L"focusedtextcolor", m_dwFocusedTextColor}};
  for (const auto& row : colors)
    if (::wcscmp(row.name, name) == 0) return GetXValue(value, row.color, true);
  if (::wcscmp(name, L"iconpadding") == 0) return GetXValue(value, m_rcIconPadding);
  return CLabelUI::GetAttributeValue(name, value);
}

// ---- input ----

void CButtonUI::PressDown() {
  Activate();
  m_uStatus = (m_uStatus & ~UISTATE_HOT) | kPressBits;
  Invalidate();
}

void CButtonUI::LoadPushedCursor() {
  if (IsBufferEmpty(m_pstrPushedCursorName)) return;
  // The handle is kept for later presses. A failed load leaves it null, so the cursor stays
  // unchanged and the next press tries again.
  if (!m_hPushedCursor) m_hPushedCursor = LoadCursorFromFileW(m_pstrPushedCursorName);
  if (m_hPushedCursor) ::SetCursor(m_hPushedCursor);
}

// In the switch, return means the event is finished here, while break passes it on to CLabelUI.
// Mouse events for a button with its mouse turned off go to the parent before any case is looked
// at.
void CButtonUI::DoEvent(tagUIEVENT& event) {
  // This range test relies on the mouse event constants being consecutive from UIEVENT_MOUSEMOVE
  // to UIEVENT_SCROLLWHEEL.
  const bool mouseKind = event.type >= UIEVENT_MOUSEMOVE && event.type <= UIEVENT_SCROLLWHEEL;
  if (mouseKind && !IsMouseEnabled()) {
    DoParentEvent(event);
    return;
  }
  const bool enabled = IsEnabled();
  switch (event.type) {
    case UIEVENT_KEYDOWN:
      if (!enabled || !IsKeyboardEnabled() || !IsActivationKey(event)) break;
      Activate();
      SetStatus(kPressBits, 0);
      Invalidate();
      event.handled = true;
      // A key press has no mouse point, so the popup window is opened at the button's bottom left
      // corner.
      if (IsPopupWindowType(m_byPopupWindowType)) OnShowPopupWindow(POINT{m_rcItem.left, m_rcItem.bottom});
      Invalidate();
      Notify(UINOTIFY_PRESS, 0, 0);
      return;
    case UIEVENT_KEYUP:
      if (!enabled || !IsKeyboardEnabled() || !IsActivationKey(event)) break;
      // The click is reported when the key is released, as with the mouse; the key press itself
      // reports only UINOTIFY_PRESS.
      SetStatus(0, kPushBits);
      Invalidate();
      event.handled = true;
      Notify(UINOTIFY_CLICK, 0, 0);
      return;
    case UIEVENT_MOUSEMOVE:
      if (!enabled) return;
      // Captured with no mouse button held means the release never arrived here, so the pushed
      // look is taken back on the next move.
      if (!(event.keyState & (UIKEY_LBUTTON | UIKEY_RBUTTON)) && IsStatus(UISTATE_CAPTURED)) {
        SetStatus(0, kPushBits);
        Invalidate();
      }
      if (m_bMouseStatusNotify) Notify(UINOTIFY_MOUSEMOVE, PointParam(event), 0);
      return;
    case UIEVENT_MOUSELEAVE:
      if (!enabled) return;
      // The push bits are dropped before the hot state changes, so a fade started by
      // UpdateHotStatus does not run on a button that still looks pressed.
      SetStatus(0, kPushBits);
      UpdateHotStatus(false);
      ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
      if (m_bMouseStatusNotify) Notify(UINOTIFY_MOUSELEAVE, event.wParam, event.lParam);
      return;
    case UIEVENT_MOUSEENTER:
      if (!enabled) return;
      UpdateHotStatus(true);
      if (m_bMouseStatusNotify) Notify(UINOTIFY_MOUSEENTER, 0, 0);
      return;
    case UIEVENT_BUTTONDOWN:
      if (!enabled) return;
      PressDown();
      // Only one of the three happens: a popup window goes before the menu, and the pushed cursor
      // is used when the press opens neither.
      if (IsPopupWindowType(m_byPopupWindowType))
        OnShowPopupWindow(event.point);
      else if (m_bButtonMenu)
        OnShowButtonMenu();
      else
        LoadPushedCursor();
      if (m_bMouseStatusNotify) Notify(UINOTIFY_MOUSEDOWN, PointParam(event), 0);
      Notify(UINOTIFY_PRESS, 0, 0);
      return;
    case UIEVENT_BUTTONUP:
      // Letting go outside the button is no click, so the user can cancel a press by moving off
      // it.
      if (!enabled || !::PtInRect(&m_rcItem, event.point)) return;
      // With a popup window or a button menu the push bits stay set on release, so the button
      // keeps its pressed look. The click is still reported below.
      if (!m_pPopupWindow && !m_bButtonMenu && IsStatus(UISTATE_CAPTURED)) {
        m_uStatus = (m_uStatus & ~kPushBits) | UISTATE_HOT;
        Invalidate();
        UpdateButtonCursor();
      }
      if (m_bMouseStatusNotify) Notify(UINOTIFY_MOUSEUP, PointParam(event), 0);
      Notify(UINOTIFY_CLICK, 0, 0);
      return;
    case UIEVENT_DBLCLICK:
      if (!enabled || !::PtInRect(&m_rcItem, event.point)) break;
      Activate();
      // The second press of a double click leaves the button focused but not pushed.
      m_uStatus = (m_uStatus | UISTATE_FOCUSED) & ~kPushBits;
      Invalidate();
      if (m_bMouseStatusNotify) Notify(UINOTIFY_MOUSEDBLCLICK, PointParam(event), 0);
      Notify(UINOTIFY_DBLCLICK, 0, 0);
      return;
    case UIEVENT_SETCURSOR:
      UpdateButtonCursor();
      return;
    case UIEVENT_TIMER:
      if (m_bAniStatus) OnAniHotStatus();
      return;
    default:
      // Mouse events without a case of their own, such as the wheel, end here when the button is
      // disabled.
      if (mouseKind && !enabled) return;
      break;
  }
  CLabelUI::DoEvent(event);
}

bool CButtonUI::DoNotify(tagUINOTIFY& notify) {
  // Only the button's own click starts the target job. If the job is incomplete, RunTargetAction
  // returns false and the notification goes on to the base.
  if (notify.code == UINOTIFY_CLICK && notify.sender == this && m_byTargetType != UITARGET_NONE &&
      RunTargetAction())
    return true;
  if (notify.code == UINOTIFY_WINDOWCLOSED) {
    CKivWnd* window = reinterpret_cast<CKivWnd*>(notify.wParam);
    // The closing of a window that belongs to another control is not handled here and must not
    // touch m_pPopupWindow.
    if (!window || window->GetOwnerControl() != this) return false;
    // Any closed window the button owns counts as its popup window, which the base lets go of.
    m_pPopupWindow = window;
  }
  return CLabelUI::DoNotify(notify);
}

// ---- hover fade ----

void CButtonUI::UpdateHotStatus(bool hot) {
  if (hot)
    SetStatus(UISTATE_HOT, 0);
  else
    SetStatus(0, UISTATE_HOT);
  if (m_bAniStatus) {
    m_byAniStep = 0;
    // The total is a divisor in the fade methods, so a total of 0 is replaced by the default 10
    // before the timer starts.
    if (m_byAniTotal == 0) m_byAniTotal = 10;
    m_dwFadeStartColor = m_dwLastStatusColor;
    // Intervals below 10 are raised to 10, so an "anielapse" of 0 still gives a usable timer.
    SetTimer(UITIMER_BUTTONFADE, m_uAniElapse < 10 ? 10 : m_uAniElapse);
  }
  Invalidate();
}

// The timer is stopped one tick after the last step: with a total of 10, the tenth tick reaches
// step 10 and the eleventh kills the timer.
void CButtonUI::OnAniHotStatus() {
  if (m_byAniStep < m_byAniTotal)
    ++m_byAniStep;
  else
    KillTimer(UITIMER_BUTTONFADE);
  Invalidate();
}

// The alpha climbs from the start alpha to 255. With the defaults 155 and 10 steps, step 3 gives
// 155 + 100 * 3 / 10 = 185. A finished or disabled fade gives 255.
BYTE CButtonUI::RisingFadeAlpha() const {
  if (!m_bAniStatus) return 255;
  if (m_byAniStep == m_byAniTotal || m_byAniTotal == 0) return 255;
  return BYTE(m_byAniStartAlpha + (255 - m_byAniStartAlpha) * m_byAniStep / m_byAniTotal);
}

// This mirrors RisingFadeAlpha: with the defaults, step 3 gives 255 - 100 * 3 / 10 = 225. A
// finished fade stays at the start alpha, but with fading turned off the result is 255.
BYTE CButtonUI::FallingFadeAlpha() const {
  if (!m_bAniStatus) return 255;
  if (m_byAniStep == m_byAniTotal || m_byAniTotal == 0) return m_byAniStartAlpha;
  return BYTE(255 - (255 - m_byAniStartAlpha) * m_byAniStep / m_byAniTotal);
}

DWORD CButtonUI::FadeColor(DWORD target) const {
  const DWORD start = m_dwFadeStartColor;
  // A start color of 0 counts as no start color, so the target is used at once instead of being
  // blended up from zero.
  if (!m_bAniStatus || m_byAniTotal == 0 || m_byAniStep == m_byAniTotal || start == 0) return target;
  DWORD out = 0;
  // Each of the four bytes is blended on its own, so no channel carries into the next. The signed
  // difference lets a channel fall: from 200 to 100 at step 3 of 10 gives 170.
  for (int shift = 0; shift < 32; shift += 8) {
    const int from = int(start >> shift & 0xFF);
    const int to = int(target >> shift & 0xFF);
    out |= DWORD(from + (to - from) * m_byAniStep / m_byAniTotal) << shift;
  }
  return out;
}

// ---- cursors ----

HCURSOR CButtonUI::LoadCursorFromFileW(const wchar_t* name) {
  if (IsBufferEmpty(name) || !m_pResourceManager) return nullptr;
  const CKivString path = m_pResourceManager->GetResourceFilePath(name);
  return static_cast<HCURSOR>(
      ::LoadImageW(CResourceManager::GetInstance(), path.GetData(), IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE));
}

namespace {

// Replaces a cursor already loaded from the old name at once; one not yet loaded waits.
void ReplaceCursor(CButtonUI& button, wchar_t** slot, HCURSOR& cursor, const wchar_t* name) {
  CKivBaseClass::SetTextBuffer(slot, name);
  if (!cursor) return;
  ::DestroyCursor(cursor);
  // The reload uses the newly stored name. If that is empty or cannot be loaded the handle becomes
  // null, so the destroyed cursor is not used again.
  cursor = button.LoadCursorFromFileW(*slot);
}

}  // namespace

void CButtonUI::SetNormalCursorName(const wchar_t* name) {
  ReplaceCursor(*this, &m_pstrNormalCursorName, m_hNormalCursor, name);
}

void CButtonUI::SetPushedCursorName(const wchar_t* name) {
  ReplaceCursor(*this, &m_pstrPushedCursorName, m_hPushedCursor, name);
}

// The file is loaded the first time the cursor is needed and tried again later if that failed.
// Meanwhile the system hand cursor is shown, which is shared and needs no release.
void CButtonUI::UpdateButtonCursor() {
  if (!m_hNormalCursor && !IsBufferEmpty(m_pstrNormalCursorName))
    m_hNormalCursor = LoadCursorFromFileW(m_pstrNormalCursorName);
  ::SetCursor(m_hNormalCursor ? m_hNormalCursor : ::LoadCursorW(nullptr, IDC_HAND));
}

}  // namespace KivLib
