/*
 * Steps a number between two bounds with a pair of buttons and shows it as text in another
 * control. Notifications from the two buttons arrive in DoNotify, timer ticks in DoEvent, and both
 * routes move the position through StepPressed and then OnSpinPosChanged, which applies the
 * bounds, writes the buddy and notifies. StepPressed must come first, because the bound check
 * relies on the direction it records. A click starts from the buddy's current text, while timer
 * repeats continue from the stored position. DoInit builds the panel that holds the buttons, so
 * the layout has to be chosen before it runs.
 */
#include "kivlib/basic/SpinButtonUI.h"

#include <algorithm>
#include <climits>
#include <cwchar>

#include "kivlib/basic/ButtonUI.h"
#include "kivlib/basic/IntegerFormat.h"
#include "kivlib/control/LinearPanelUI.h"
#include "kivlib/core/AttributeRows.h"

namespace KivLib {

namespace {

// Installed by DoInit when acceleration is on and the layout gave no table: seconds held, extra
// step.
const _UDACCEL kDefaultAccel[] = {{1, 2}, {5, 3}, {8, 4}, {10, 5}};
// The repeat timer ticks five times a second.
constexpr UINT kTicksPerSecond = 1000 / UITIMER_SPINACCEL_ELAPSE;
constexpr BYTE kMinRadix = 2;
// 36 is the length of the digit string in RadixText, ten figures and 26 letters; a larger radix
// would index past its end.
constexpr BYTE kMaxRadix = 36;
constexpr BYTE kDecimal = 10;
// A format that writes the position gets exactly one integer.
constexpr int kFormatConversions = 1;

// The number in the radix, with a leading minus sign for negative numbers.
CKivString RadixText(long value, BYTE radix) {
  // A radix out of range falls back to decimal, which also keeps 0 from dividing by zero and 1
  // from looping without end.
  if (radix < kMinRadix || radix > kMaxRadix) radix = kDecimal;
  // Base 2 needs the most room: even a 64-bit long takes 64 digits, a sign and the terminator, 66
  // characters in all.
  wchar_t digits[72];
  wchar_t* at = digits + sizeof(digits) / sizeof(digits[0]) - 1;
  *at = L'\0';
  // Work in unsigned so that the most negative number has a magnitude too.
  unsigned long magnitude =
      value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  // Digits come out lowest first, so the text is built backwards from the end of the buffer. 255
  // in radix 16 gives 15, then 15, hence "ff"; -10 in radix 2 gives "-1010". Testing after the
  // first pass lets 0 yield "0" rather than an empty text.
  do {
    *--at = L"0123456789abcdefghijklmnopqrstuvwxyz"[magnitude % radix];
    magnitude /= radix;
  } while (magnitude != 0);
  if (value < 0) *--at = L'-';
  return CKivString(at);
}

}  // namespace

// The buttons are created here rather than in DoInit because SetAttribute, Enable and EnableMouse
// use them without a check, possibly before the panel exists.
CSpinButtonUI::CSpinButtonUI()
    : m_bVertical(true),
      m_bAccel(true),
      m_bWrap(false),
      m_bLastIncrease(true),
      m_byBase(kDecimal),
      m_nPos(0),
      m_nMin(0),
      m_nMax(100),
      m_nStepSize(1),
      m_uHeldTicks(0),
      m_pstrBuddyParent(nullptr),
      m_pstrBuddyName(nullptr),
      m_pstrBuddyAttribute(nullptr),
      m_pstrValueFormat(nullptr),
      m_pUpButton(new CButtonUI),
      m_pDownButton(new CButtonUI),
      m_pPressedButton(nullptr),
      m_pInnerPanel(nullptr) {
  SetType(BYTE(0));
  EnableLocalNotify(true);
}

CSpinButtonUI::~CSpinButtonUI() {
  wchar_t** texts[] = {&m_pstrBuddyParent, &m_pstrBuddyName, &m_pstrBuddyAttribute, &m_pstrValueFormat};
  for (wchar_t** text : texts) ReleaseBuffer(text);
  // Once DoInit placed them, the buttons belong to the inner panel.
  if (!m_pInnerPanel) {
    delete m_pUpButton;
    delete m_pDownButton;
  }
}

bool CSpinButtonUI::IsClassID(UINT id) const { return id == UICLASSID_SPINBUTTON; }
UINT CSpinButtonUI::GetClassID() const { return UICLASSID_SPINBUTTON; }

const wchar_t* CSpinButtonUI::GetClass(int level) const {
  // Level 0 is this class and each higher level asks the base class one level less; a negative
  // level gives null.
  return level == 0 ? L"SpinButton" : level > 0 ? CPanelUI::GetClass(level - 1) : nullptr;
}

LPVOID CSpinButtonUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"SpinButton") == 0) return this;
  return CPanelUI::GetInterface(name);
}

void CSpinButtonUI::Enable(bool enable) {
  CPanelUI::Enable(enable);
  m_pUpButton->Enable(enable);
  m_pDownButton->Enable(enable);
  // The buddy is enabled and disabled along with the buttons, whereas EnableMouse leaves it alone.
  if (CControlUI* buddy = GetBuddyControl()) buddy->Enable(enable);
}

void CSpinButtonUI::EnableMouse(bool enable) {
  CPanelUI::EnableMouse(enable);
  m_pUpButton->EnableMouse(enable);
  m_pDownButton->EnableMouse(enable);
}

void CSpinButtonUI::SetSpinArrowLayout(const wchar_t* layout) {
  // The comparison is case-sensitive, so "Vertical" selects the side-by-side layout.
  m_bVertical = IsBufferEmpty(layout) || ::wcscmp(layout, L"vert") == 0 || ::wcscmp(layout, L"vertical") == 0;
}

// Splits at the first colon: "edit:text" stores attribute "text" and name "edit", the four
// characters before the colon. A name without a colon leaves the attribute set earlier in place.
void CSpinButtonUI::SetBuddyControlName(const wchar_t* name) {
  const wchar_t* colon = name ? ::wcschr(name, L':') : nullptr;
  if (!colon) {
    SetTextBuffer(&m_pstrBuddyName, name);
    return;
  }
  SetTextBuffer(&m_pstrBuddyAttribute, colon + 1);
  const CKivString control(name, int(colon - name));
  SetTextBuffer(&m_pstrBuddyName, control.GetData());
}

// An empty or null table is ignored and the current one stays. Entries must be in ascending order
// of nSec, since OnAccelTime stops at the first one not yet reached.
void CSpinButtonUI::SetAccel(int count, const _UDACCEL* table) {
  if (count <= 0 || !table) return;
  m_aAccel.assign(table, table + count);
}

int CSpinButtonUI::GetAccel(int count, _UDACCEL* table) const {
  // Clamped at both ends, so a negative count copies nothing. With a null table the result is
  // still the number that would have been copied.
  const int copied = std::max(0, std::min(count, int(m_aAccel.size())));
  if (table) std::copy(m_aAccel.begin(), m_aAccel.begin() + copied, table);
  return copied;
}

// ---- attributes ----

namespace {

long Long(const wchar_t* value) { return CKivString::GetLongValue(value); }
DWORD Color(const wchar_t* value) { return CKivString::GetColorValue(value); }

}  // namespace

// Names found in the table are applied to this control or its buttons; the others go on to the
// base class. The lambdas capture nothing and receive the control as an argument, which lets one
// static table serve all instances.
bool CSpinButtonUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  static const tagATTRIBUTEROW<CSpinButtonUI> kRows[] = {
      {L"wrap", [](CSpinButtonUI& c, const wchar_t* v) { c.m_bWrap = CKivString::GetBoolValue(v); }},
      {L"accel", [](CSpinButtonUI& c, const wchar_t* v) { c.m_bAccel = CKivString::GetBoolValue(v); }},
      {L"layout", [](CSpinButtonUI& c, const wchar_t* v) { c.SetSpinArrowLayout(v); }},
      {L"buddyparent", [](CSpinButtonUI& c, const wchar_t* v) { c.SetBuddyParentName(v); }},
      {L"buddy", [](CSpinButtonUI& c, const wchar_t* v) { c.SetBuddyControlName(v); }},
      {L"buddyattribute", [](CSpinButtonUI& c, const wchar_t* v) { c.SetBuddyAttributeName(v); }},
      {L"base", [](CSpinButtonUI& c, const wchar_t* v) { c.m_byBase = BYTE(Long(v)); }},
      {L"stepsize", [](CSpinButtonUI& c, const wchar_t* v) { c.m_nStepSize = Long(v); }},
      {L"spinpos", [](CSpinButtonUI& c, const wchar_t* v) { c.m_nPos = Long(v); }},
      {L"spinrange",
       [](CSpinButtonUI& c, const wchar_t* v) {
         // The pair is read as a point: x is the minimum and y the maximum.
         const POINT range = CKivString::GetPointValue(v);
         c.SetSpinRange(range.x, range.y);
       }},
      {L"upnormalimage", [](CSpinButtonUI& c, const wchar_t* v) { c.m_pUpButton->SetNormalImage(v); }},
      {L"uphotimage", [](CSpinButtonUI& c, const wchar_t* v) { c.m_pUpButton->SetHotImage(v); }},
      {L"uppushedimage", [](CSpinButtonUI& c, const wchar_t* v) { c.m_pUpButton->SetPushedImage(v); }},
      {L"upfocusedimage", [](CSpinButtonUI& c, const wchar_t* v) { c.m_pUpButton->SetFocusedImage(v); }},
      {L"updisabledimage", [](CSpinButtonUI& c, const wchar_t* v) { c.m_pUpButton->SetDisabledImage(v); }},
      {L"downnormalimage", [](CSpinButtonUI& c, const wchar_t* v) { c.m_pDownButton->SetNormalImage(v); }},
      {L"downhotimage", [](CSpinButtonUI& c, const wchar_t* v) { c.m_pDownButton->SetHotImage(v); }},
      {L"downpushedimage", [](CSpinButtonUI& c, const wchar_t* v) { c.m_pDownButton->SetPushedImage(v); }},
      {L"downfocusedimage", [](CSpinButtonUI& c, const wchar_t* v) { c.m_pDownButton->SetFocusedImage(v); }},
      {L"downdisabledimage",
       [](CSpinButtonUI& c, const wchar_t* v) { c.m_pDownButton->SetDisabledImage(v); }},
      {L"uptext", [](CSpinButtonUI& c, const wchar_t* v) { c.m_pUpButton->SetText(v); }},
      {L"downtext", [](CSpinButtonUI& c, const wchar_t* v) { c.m_pDownButton->SetText(v); }},
      {L"uptextcolor", [](CSpinButtonUI& c, const wchar_t* v) { c.m_pUpButton->SetTextColor(Color(v)); }},
      {L"downtextcolor", [](CSpinButtonUI& c, const wchar_t* v) { c.m_pDownButton->SetTextColor(Color(v)); }},
      {L"upnormalcolor", [](CSpinButtonUI& c, const wchar_t* v) { c.m_pUpButton->SetNormalColor(Color(v)); }},
      {L"uphotcolor", [](CSpinButtonUI& c, const wchar_t* v) { c.m_pUpButton->SetHotColor(Color(v)); }},
      {L"uppushedcolor", [](CSpinButtonUI& c, const wchar_t* v) { c.m_pUpButton->SetPushedColor(Color(v)); }},
      {L"upfocusedcolor",
       [](CSpinButtonUI& c, const wchar_t* v) { c.m_pUpButton->SetFocusedColor(Color(v)); }},
      {L"updisabledcolor",
       [](CSpinButtonUI& c, const wchar_t* v) { c.m_pUpButton->SetDisabledColor(Color(v)); }},
      {L"downnormalcolor",
       [](CSpinButtonUI& c, const wchar_t* v) { c.m_pDownButton->SetNormalColor(Color(v)); }},
      {L"downhotcolor", [](CSpinButtonUI& c, const wchar_t* v) { c.m_pDownButton->SetHotColor(Color(v)); }},
      {L"downpushedcolor",
       [](CSpinButtonUI& c, const wchar_t* v) { c.m_pDownButton->SetPushedColor(Color(v)); }},
      {L"downfocusedcolor",
       [](CSpinButtonUI& c, const wchar_t* v) { c.m_pDownButton->SetFocusedColor(Color(v)); }},
      {L"downdisabledcolor",
       [](CSpinButtonUI& c, const wchar_t* v) { c.m_pDownButton->SetDisabledColor(Color(v)); }},
  };
  if (ApplyAttributeRow(kRows, *this, name, value)) return true;
  return CPanelUI::SetAttribute(name, value);
}

// ---- layout and start-up ----

void CSpinButtonUI::SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle) {
  m_szZoom = zoom;
  m_uZoomStyle = zoomStyle;
  CControlUI::SetRect(rect);
  // Before DoInit there is no inner panel to lay out, so only the rectangle and zoom values are
  // kept.
  if (!m_pInnerPanel) return;
  const RECT margin = GetMargin();
  const RECT inner = {m_rcItem.left + margin.left, m_rcItem.top + margin.top, m_rcItem.right - margin.right,
                      m_rcItem.bottom - margin.bottom};
  const int padding = GetChildPadding();
  const int width = inner.right - inner.left;
  const int height = inner.bottom - inner.top;
  // The buttons share the space left after the gap between them. A height of 42 with padding 2
  // gives 20 each; with padding 1 the division also gives 20 and one pixel is left over.
  if (m_bVertical)
    m_pUpButton->SetFixedSize(width, (height - padding) / 2);
  else
    m_pUpButton->SetFixedSize((width - padding) / 2, height);
  m_pDownButton->SetFixedSize(m_pUpButton->GetFixedWidth(), m_pUpButton->GetFixedHeight());
  m_pInnerPanel->SetChildPadding(padding);
  m_pInnerPanel->SetRect(inner);
}

void CSpinButtonUI::DoInit() {
  CPanelUI::DoInit();
  // A second call must stop here, or the buttons would be added to another panel.
  if (m_pInnerPanel) return;
  m_pInnerPanel = m_bVertical ? static_cast<CPanelUI*>(new CVertiPanelUI) : new CHorizPanelUI;
  // The up button is added first, which makes it the top or left one; StepPressed depends on this
  // order. From here on the destructor no longer deletes the buttons.
  m_pInnerPanel->Add(m_pUpButton);
  m_pInnerPanel->Add(m_pDownButton);
  Add(m_pInnerPanel);
  if (m_bAccel && m_aAccel.empty())
    SetAccel(int(sizeof(kDefaultAccel) / sizeof(kDefaultAccel[0])), kDefaultAccel);
  CControlUI* buddy = GetBuddyControl();
  if (!buddy) return;
  // Text already in the buddy wins over the configured position; only an empty buddy is filled
  // from it. The value taken over is not checked against the range, and no notification is sent.
  if (IsBufferEmpty(buddy->GetText()))
    buddy->SetText(CKivString::GetString(m_nPos).GetData());
  else
    m_nPos = CKivString::GetLongValue(buddy->GetText());
}

// ---- the buddy ----

CControlUI* CSpinButtonUI::GetBuddyControl() const {
  if (IsBufferEmpty(m_pstrBuddyName)) return nullptr;
  // The nearby panel is searched first, so that a control of the same name elsewhere in the window
  // is chosen only when this search finds none.
  CPanelUI* search = IsBufferEmpty(m_pstrBuddyParent) ? GetParent() : GetParent(m_pstrBuddyParent);
  if (search) {
    if (CControlUI* buddy = search->GetControlByName(m_pstrBuddyName)) return buddy;
  }
  if (!m_pManager || !m_pManager->GetOwner() || !m_pManager->GetRootControl()) return nullptr;
  return m_pManager->FindControlFromNameHash(m_pstrBuddyName);
}

// The minimum stands in whenever there is nothing to read: no buddy, an attribute the buddy does
// not supply, or empty text.
long CSpinButtonUI::GetBuddyValue() const {
  CControlUI* buddy = GetBuddyControl();
  if (!buddy) return m_nMin;
  CKivString text;
  if (!IsBufferEmpty(m_pstrBuddyAttribute)) {
    tagUIXVALUE value;
    if (buddy->GetAttributeValue(m_pstrBuddyAttribute, &value)) text = value.text;
  } else {
    text = buddy->GetText();
  }
  // Read in decimal whatever the radix the text was written in.
  return text.IsEmpty() ? m_nMin : CKivString::GetLongValue(text.GetData());
}

CKivString CSpinButtonUI::FormatPosition() const {
  CKivString text;
  // The format is checked before use because it comes from outside and must consume exactly the
  // one integer passed. If the check or the formatting fails, the radix text is used; if both
  // succeed, the radix plays no part.
  if (!IsBufferEmpty(m_pstrValueFormat) && IsIntegerFormat(m_pstrValueFormat, kFormatConversions) &&
      text.SmallFormat(m_pstrValueFormat, m_nPos) >= 0)
    return text;
  return RadixText(m_nPos, m_byBase);
}

bool CSpinButtonUI::SetBuddyValue() {
  CControlUI* buddy = GetBuddyControl();
  if (!buddy) return false;
  const CKivString text = FormatPosition();
  // Without an attribute name the text is written, matching what GetBuddyValue reads. The return
  // value tells only that a buddy was found, not that it accepted the attribute.
  buddy->SetAttribute(IsBufferEmpty(m_pstrBuddyAttribute) ? L"text" : m_pstrBuddyAttribute, text.GetData());
  return true;
}

void CSpinButtonUI::InvalidateBuddy() const {
  if (CControlUI* buddy = GetBuddyControl()) buddy->Invalidate();
}

// ---- stepping ----

void CSpinButtonUI::StopAccelTimer() {
  if (m_pManager) m_pManager->KillTimer(this, UITIMER_SPINACCEL, false);
}

void CSpinButtonUI::StepPressed(long delta) {
  // The first button steps up in the vertical layout (it is on top) and down in the horizontal
  // one (it is on the left).
  const bool first = m_pPressedButton == m_pUpButton;
  // Equality covers all four cases: up button in vertical layout and down button in horizontal
  // layout increase, the other two decrease.
  m_bLastIncrease = first == m_bVertical;
  // The sum is formed in long long because a long may overflow near its ends.
  const long long next =
      m_bLastIncrease ? static_cast<long long>(m_nPos) + delta : static_cast<long long>(m_nPos) - delta;
  if (next >= LONG_MIN && next <= LONG_MAX) {
    m_nPos = long(next);
    return;
  }
  // Beyond what a long holds the step has passed the range's bound in its direction, even a bound
  // at the end of long, which the check after the step could not see passed: the bound rule of
  // OnSpinPosChanged is applied here, and leaves it nothing to do.
  const long bound = m_bLastIncrease ? m_nMax : m_nMin;
  const long other = m_bLastIncrease ? m_nMin : m_nMax;
  // With a 32-bit long and a maximum of 2147483647, stepping up by 1 from there stays at the
  // maximum, or goes to the minimum when wrapping.
  m_nPos = m_bWrap ? other : bound;
  if (!m_bWrap) StopAccelTimer();
}

void CSpinButtonUI::OnSpinPosChanged() {
  // Only the bound in the direction of the move is tested. In the range 0 to 100, a typed 500
  // stepped down by 1 becomes 499, while stepped up it becomes 100.
  const bool passed = m_bLastIncrease ? m_nPos > m_nMax : m_nPos < m_nMin;
  if (passed) {
    if (m_bWrap) {
      // Wrapping lands on the opposite bound and drops the overshoot: in 0 to 100, 99 plus 3 gives
      // 0, not 1.
      m_nPos = m_bLastIncrease ? m_nMin : m_nMax;
    } else {
      m_nPos = m_bLastIncrease ? m_nMax : m_nMin;
      // Stops the repeat once a step goes past the bound; landing exactly on it leaves the timer
      // running until the next tick that steps.
      StopAccelTimer();
    }
  }
  SetBuddyValue();
  Notify(UINOTIFY_SPINPOSCHANGED, WPARAM(m_nPos), 0);
}

void CSpinButtonUI::OnAccelTime() {
  // Nothing repeats until the first entry's time has passed: 1 second is 5 ticks of 200 ms. The
  // button check covers a tick that arrives after the hold has ended.
  if (m_aAccel.empty() || !m_pPressedButton || m_uHeldTicks < m_aAccel[0].nSec * kTicksPerSecond) return;
  UINT increment = 0;
  for (const _UDACCEL& entry : m_aAccel) {
    // The last entry reached supplies the extra step. With the default table and a step size of 1,
    // ticks 5 to 24 move by 3, 25 to 39 by 4, 40 to 49 by 5, and later ones by 6.
    if (entry.nSec * kTicksPerSecond > m_uHeldTicks) break;
    increment = entry.nInc;
  }
  StepPressed(m_nStepSize + long(increment));
  OnSpinPosChanged();
}

bool CSpinButtonUI::DoNotify(tagUINOTIFY& notify) {
  CButtonUI* button = notify.sender == m_pUpButton     ? m_pUpButton
                      : notify.sender == m_pDownButton ? m_pDownButton
                                                       : nullptr;
  if (!button) return CPanelUI::DoNotify(notify);
  switch (notify.code) {
    case UINOTIFY_PRESS:
      // Pressing only starts the timer; the position does not move until an activation or a tick
      // late enough for OnAccelTime.
      if (m_bAccel && m_pManager) m_pManager->SetTimer(this, UITIMER_SPINACCEL, UITIMER_SPINACCEL_ELAPSE);
      m_pPressedButton = button;
      return true;
    case UINOTIFY_ACTIVATE:
      // The buddy's text may have been edited since the last step, so it is read back before
      // stepping.
      m_nPos = GetBuddyValue();
      m_pPressedButton = button;
      StepPressed(m_nStepSize);
      OnSpinPosChanged();
      Notify(button == m_pUpButton ? UINOTIFY_SPINUP : UINOTIFY_SPINDOWN, WPARAM(m_nPos), 0);
      InvalidateBuddy();
      return true;
    case UINOTIFY_CLICK:
      StopAccelTimer();
      // The count must return to zero here, or the next hold would begin at the speed this one
      // reached.
      m_uHeldTicks = 0;
      m_pPressedButton = nullptr;
      if (CControlUI* buddy = GetBuddyControl()) buddy->SetFocus();
      return true;
    default:
      return CPanelUI::DoNotify(notify);
  }
}

void CSpinButtonUI::DoEvent(tagUIEVENT& event) {
  // Relies on the mouse event codes being contiguous between these two. With the mouse disabled,
  // such events go to the parent.
  const bool mouseKind = event.type >= UIEVENT_MOUSEMOVE && event.type <= UIEVENT_SCROLLWHEEL;
  if (mouseKind && !IsMouseEnabled()) {
    DoParentEvent(event);
    return;
  }
  if (event.type == UIEVENT_TIMER && event.wParam == UITIMER_SPINACCEL) {
    // Ticks are counted even while OnAccelTime does not step yet, since this count is its only
    // measure of how long the button has been held.
    ++m_uHeldTicks;
    OnAccelTime();
    InvalidateBuddy();
    return;
  }
  CPanelUI::DoEvent(event);
}

}  // namespace KivLib
