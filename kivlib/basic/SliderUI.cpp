/*
 * Lets the user set a progress value with a thumb, by dragging it, clicking beside it or turning
 * the wheel. GetThumbRect turns the value into pixels and ValueFromPoint turns a pointer position
 * back into a value, so the two must keep the same geometry. A user's change runs through
 * SetCurValue, which writes the value to the buddies as attributes, and then sends a notification
 * and repaints; a value set by code takes only the first step. The buddies, a label and another
 * control, are found by name on each use.
 */
#include "kivlib/basic/SliderUI.h"

#include <climits>
#include <cwchar>

#include "kivlib/basic/IntegerFormat.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/window/MemDC.h"

namespace KivLib {

namespace {

constexpr int kDefaultThumb = 10;
// The direction word of a wheel event: towards the user's top of the wheel, and away.
constexpr WORD kWheelForward = 0;
constexpr WORD kWheelBackward = 1;
// A buddy format is handed exactly one integer.
constexpr int kBuddyFormatConversions = 1;

// A step past either end of int stops at that end; the range clamps it further.
int SteppedValue(int value, int step, bool forward) {
  // Formed in 64 bits because the sum can pass the ends of int: 2147483640 plus 10 is cut back to
  // 2147483647.
  const long long next =
      forward ? static_cast<long long>(value) + step : static_cast<long long>(value) - step;
  return next > INT_MAX ? INT_MAX : next < INT_MIN ? INT_MIN : int(next);
}

}  // namespace

CSliderUI::CSliderUI()
    : m_nStep(1),
      m_szThumb{kDefaultThumb, kDefaultThumb},
      m_bBuddyUpdate(true),
      m_bBuddyResize(false),
      m_pstrThumbImage{},
      m_dwThumbColor{} {
  m_uTextStyle = DT_CENTER | DT_SINGLELINE;
  EnableMouse(true);
}

CSliderUI::~CSliderUI() {
  for (wchar_t*& image : m_pstrThumbImage) ReleaseBuffer(&image);
}

bool CSliderUI::IsClassID(UINT id) const { return id == UICLASSID_SLIDER; }
UINT CSliderUI::GetClassID() const { return UICLASSID_SLIDER; }

const wchar_t* CSliderUI::GetClass(int level) const {
  return level == 0 ? L"Slider" : CProgressUI::GetClass(level - 1);
}

LPVOID CSliderUI::GetInterface(const wchar_t* name) {
  if (name && (::wcscmp(name, L"Slider") == 0 || ::wcscmp(name, L"Progress") == 0)) return this;
  return CProgressUI::GetInterface(name);
}

UINT CSliderUI::GetFlags() const { return IsEnabled() ? UINT(UIFLAG_SETCURSOR) : 0u; }
bool CSliderUI::IsSurportScroll(bool) const { return IsMouseEnabled(); }

void CSliderUI::Enable(bool enable) {
  CProgressUI::Enable(enable);
  // Dropping the captured bit along with the rest ends a drag that is under way.
  if (!enable) m_uStatus = 0;
}

void CSliderUI::Invalidate() {
  CProgressUI::Invalidate();
  CControlUI* label = GetBuddyLabelUI();
  // A slider that names itself as its label would call itself without end here.
  if (label && label != this) label->Invalidate();
}

void CSliderUI::SetCurValue(int value) {
  // The base clamps and rebuilds the text, and runs only for a new value. It goes before the
  // buddies because they are given m_nValue; they are refreshed even when nothing changed.
  if (value != m_nValue) CProgressUI::SetCurValue(value);
  UpdateBuddyLabelValue(false);
  UpdateBuddyControlValue();
}

// ---- attributes ----

bool CSliderUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  static const tagATTRIBUTEROW<CSliderUI> kRows[] = {
      {L"thumbimage", [](CSliderUI& c, const wchar_t* v) { c.SetThumbImage(v); }},
      {L"thumbhotimage", [](CSliderUI& c, const wchar_t* v) { c.SetThumbHotImage(v); }},
      {L"thumbpushedimage", [](CSliderUI& c, const wchar_t* v) { c.SetThumbPushedImage(v); }},
      {L"thumbfocusedimage", [](CSliderUI& c, const wchar_t* v) { c.SetThumbFocusedImage(v); }},
      {L"thumbdisabledimage", [](CSliderUI& c, const wchar_t* v) { c.SetThumbDisabledImage(v); }},
      {L"thumbcolor", [](CSliderUI& c, const wchar_t* v) { c.SetThumbColor(CKivString::GetColorValue(v)); }},
      {L"thumbhotcolor",
       [](CSliderUI& c, const wchar_t* v) { c.SetThumbHotColor(CKivString::GetColorValue(v)); }},
      {L"thumbpushedcolor",
       [](CSliderUI& c, const wchar_t* v) { c.SetThumbPushedColor(CKivString::GetColorValue(v)); }},
      {L"thumbfocusedcolor",
       [](CSliderUI& c, const wchar_t* v) { c.SetThumbFocusedColor(CKivString::GetColorValue(v)); }},
      {L"thumbdisabledcolor",
       [](CSliderUI& c, const wchar_t* v) { c.SetThumbDisabledColor(CKivString::GetColorValue(v)); }},
      {L"thumbsize",
       [](CSliderUI& c, const wchar_t* v) {
         const POINT size = CKivString::GetPointValue(v);
         c.SetThumbSize(SIZE{size.x, size.y});
       }},
      {L"stepvalue",
       [](CSliderUI& c, const wchar_t* v) { c.SetStepValue(int(CKivString::GetFloatValue(v))); }},
      {L"buddy", [](CSliderUI& c, const wchar_t* v) { c.SetBuddyLabelName(v); }},
      {L"buddylabelname", [](CSliderUI& c, const wchar_t* v) { c.SetBuddyLabelName(v); }},
      {L"buddyvalueformat", [](CSliderUI& c, const wchar_t* v) { c.SetBuddyValueFormat(v); }},
      {L"buddyctrlname", [](CSliderUI& c, const wchar_t* v) { c.SetBuddyControlName(v); }},
      {L"buddyattrname", [](CSliderUI& c, const wchar_t* v) { c.SetBuddyControlAttributeName(v); }},
      {L"buddyparentname", [](CSliderUI& c, const wchar_t* v) { c.SetBuddyControlParentName(v); }},
      {L"buddyctrlneedupdate",
       [](CSliderUI& c, const wchar_t* v) { c.EnableBuddyControlUpdate(CKivString::GetBoolValue(v)); }},
      {L"buddyctrlneedresize",
       [](CSliderUI& c, const wchar_t* v) { c.EnableBuddyControlResize(CKivString::GetBoolValue(v)); }},
  };
  if (ApplyAttributeRow(kRows, *this, name, value)) return true;
  return CProgressUI::SetAttribute(name, value);
}

bool CSliderUI::GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) {
  if (!name || !value) return false;
  auto text = [](const wchar_t* image) { return image ? image : L""; };
  if (::wcscmp(name, L"thumbimage") == 0) return GetXValue(value, text(GetThumbImage()));
  if (::wcscmp(name, L"thumbhotimage") == 0) return GetXValue(value, text(GetThumbHotImage()));
  if (::wcscmp(name, L"thumbpushedimage") == 0) return GetXValue(value, text(GetThumbPushedImage()));
  if (::wcscmp(name, L"thumbsize") == 0) return GetXValue(value, m_szThumb);
  if (::wcscmp(name, L"thumbrect") == 0) return GetXValue(value, GetThumbRect());
  if (::wcscmp(name, L"stepvalue") == 0) return GetXValue(value, m_nStep);
  return CProgressUI::GetAttributeValue(name, value);
}

// ---- geometry ----

RECT CSliderUI::GetThumbRect() const {
  const RECT& item = m_rcItem;
  const double fraction = FillFraction();
  RECT thumb;
  if (m_bHorizontal) {
    const int height = m_szThumb.cy ? m_szThumb.cy : item.bottom - item.top;
    // The thumb travels the item's width less its own, so it stays inside at both ends: in an item
    // from 0 to 110, a thumb 10 wide at fraction 0.5 covers 50 to 60.
    thumb.left = item.left + int((item.right - item.left - m_szThumb.cx) * fraction);
    thumb.top = item.top + (item.bottom - item.top - height) / 2;
    thumb.right = thumb.left + m_szThumb.cx;
    thumb.bottom = thumb.top + height;
  } else {
    const int width = m_szThumb.cx ? m_szThumb.cx : item.right - item.left;
    // The minimum sits at the bottom: in an item from 0 to 110, a thumb 10 high at fraction 0.25
    // covers 75 to 85.
    thumb.bottom = item.bottom - int((item.bottom - item.top - m_szThumb.cy) * fraction);
    thumb.left = item.left + (item.right - item.left - width) / 2;
    thumb.top = thumb.bottom - m_szThumb.cy;
    thumb.right = thumb.left + width;
  }
  return thumb;
}

// The range times the pixel offset outgrows an int long before the range itself does, and so
// can the range: both are worked out in 64 bits. The quotient lies within the range again.
int CSliderUI::ValueFromPoint(POINT point) const {
  // The pointer is taken as the middle of the thumb, wherever the thumb was grabbed, and the
  // result is not rounded to the step value.
  const RECT& item = m_rcItem;
  const int max = UsableMax();
  const long long range = static_cast<long long>(max) - m_nMin;
  if (m_bHorizontal) {
    const int half = m_szThumb.cx / 2;
    // Half a thumb at each end already counts as the limit. The maximum is tested first, so it
    // wins in an item too narrow for the thumb, where both tests can hold.
    if (point.x >= item.right - half) return max;
    if (point.x <= item.left + half) return m_nMin;
    const long long span = static_cast<long long>(item.right) - item.left - m_szThumb.cx;
    const long long offset = static_cast<long long>(point.x) - item.left - half;
    // For an item from 0 to 110, a thumb 10 wide and a range of 0 to 200, x = 55 gives offset 50
    // of span 100, and so the value 100.
    return span > 0 ? int(m_nMin + offset * range / span) : m_nMin;
  }
  const int half = m_szThumb.cy / 2;
  if (point.y >= item.bottom - half) return m_nMin;
  if (point.y <= item.top + half) return max;
  const long long span = static_cast<long long>(item.bottom) - item.top - m_szThumb.cy;
  // Counted from the bottom, where the minimum lies: with an item from 0 to 110, a thumb 10 high
  // and a range of 0 to 200, y = 30 gives offset 75 and so the value 150.
  const long long offset = static_cast<long long>(item.bottom) - half - point.y;
  return span > 0 ? int(m_nMin + range * offset / span) : m_nMin;
}

// ---- buddies ----

CControlUI* CSliderUI::GetBuddyLabelUI() const {
  if (m_strBuddyLabel.IsEmpty() || !m_pParent) return nullptr;
  // The stored text is a control name, optionally followed by a colon and an attribute; only the
  // name is wanted here.
  const int colon = m_strBuddyLabel.Find(L':');
  const CKivString name = colon >= 0 ? m_strBuddyLabel.Left(colon) : m_strBuddyLabel;
  if (CControlUI* label = m_pParent->GetControlByName(name)) return label;
  if (m_pManager && m_pManager->GetPaintWindow() && m_pManager->GetRootControl())
    return m_pManager->FindControlFromNameHash(name);
  return nullptr;
}

CControlUI* CSliderUI::GetBuddyControlUI() const {
  if (m_strBuddyControl.IsEmpty()) return nullptr;
  if (!m_strBuddyParent.IsEmpty()) {
    if (CPanelUI* parent = GetParent(m_strBuddyParent)) {
      if (CControlUI* buddy = parent->GetControlByName(m_strBuddyControl)) return buddy;
    }
  }
  return m_pManager ? m_pManager->FindControlFromNameHash(m_strBuddyControl) : nullptr;
}

CKivString CSliderUI::BuddyText(const wchar_t* fallback) const {
  CKivString text;
  // The format comes from an attribute and runs only if it passes the check for one integer,
  // because a conversion such as %s would take the number for a pointer. A refused or failed
  // format gives the fallback; "%d dB" with 7 gives "7 dB".
  if (!m_strBuddyFormat.IsEmpty() && IsIntegerFormat(m_strBuddyFormat, kBuddyFormatConversions) &&
      text.SmallFormat(m_strBuddyFormat, m_nValue) >= 0)
    return text;
  return CKivString(fallback);
}

void CSliderUI::UpdateBuddyLabelValue(bool repaint) {
  CControlUI* label = GetBuddyLabelUI();
  // Writing to itself could set this slider's own value and lead back here without end.
  if (!label || label == this) return;
  const int colon = m_strBuddyLabel.Find(L':');
  // With "info:tooltip" the control info gets its tooltip attribute set; without a colon the
  // attribute is text.
  const CKivString attribute = colon >= 0 ? m_strBuddyLabel.Mid(colon + 1) : CKivString(L"text");
  CKivString plain;
  // With no value type the slider's own text is passed on, though a buddy format still wins over
  // it.
  if (m_byValueType == PROGRESS_VALUE_NONE)
    plain = m_pstrText ? m_pstrText : L"";
  else
    plain.SmallFormat(L"%d", m_nValue);
  label->SetAttribute(attribute, BuddyText(plain));
  if (repaint) label->Invalidate();
}

void CSliderUI::UpdateBuddyControlValue() {
  if (m_strBuddyAttribute.IsEmpty()) return;
  CControlUI* buddy = GetBuddyControlUI();
  if (!buddy || buddy == this) return;
  CKivString plain;
  if (m_byValueType == PROGRESS_VALUE_FLOAT)
    plain.SmallFormat(L"%3f", double(m_nValue));
  else if (m_byValueType == PROGRESS_VALUE_NONE)
    plain = m_pstrText ? m_pstrText : L"";
  else
    plain.SmallFormat(L"%d", m_nValue);
  buddy->SetAttribute(m_strBuddyAttribute, BuddyText(plain));
}

// Layout and repaint only; the values were already written by SetCurValue.
void CSliderUI::UpdateBuddies() {
  if (CControlUI* label = GetBuddyLabelUI()) {
    if (label != this) label->Invalidate();
  }
  CControlUI* buddy = GetBuddyControlUI();
  if (!buddy || buddy == this) return;
  if (m_bBuddyResize) buddy->UpdateParentPos();
  if (m_bBuddyUpdate) buddy->Invalidate();
}

void CSliderUI::ReportUserChange() {
  // Called after SetCurValue, so a handler finds the new value in place, and what it changes in
  // turn is still caught by the repaint. The cast widens a negative value, which has to be read
  // back as an int.
  Notify(UINOTIFY_VALUECHANGED, WPARAM(m_nValue), 0);
  UpdateBuddies();
  Invalidate();
}

void CSliderUI::DoInit() {
  CProgressUI::DoInit();
  // Limits may have been set after the value, without clamping it: a value of 50 followed by a
  // maximum of 20 becomes 20 here.
  if (m_nValue > m_nMax) m_nValue = m_nMax;
  if (m_nValue < m_nMin) m_nValue = m_nMin;
  UpdateBuddyLabelValue(false);
  UpdateBuddyControlValue();
  if (m_bBuddyResize) {
    if (CControlUI* buddy = GetBuddyControlUI()) buddy->UpdateParentPos();
  }
}

// ---- events ----

void CSliderUI::DoEvent(tagUIEVENT& event) {
  // Tests a range of event numbers, so their order in the enumeration matters: what lies between
  // the two goes to the parent while the mouse is off.
  if (!IsMouseEnabled() && event.type >= UIEVENT_MOUSEMOVE && event.type <= UIEVENT_SCROLLWHEEL) {
    DoParentEvent(event);
    return;
  }
  const bool enabled = IsEnabled();
  // Points into the event itself, so a receiver must copy the position rather than keep the
  // pointer.
  const WPARAM point = reinterpret_cast<WPARAM>(&event.point);
  switch (event.type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK: {
      if (!enabled) break;
      const RECT thumb = GetThumbRect();
      // A press on the thumb only starts a drag and leaves the value alone. A press beside it
      // moves the thumb there at once but takes no capture, so further movement does not drag it.
      if (::PtInRect(&thumb, event.point)) {
        SetStatus(UISTATE_CAPTURED, 0);
      } else {
        SetCurValue(ValueFromPoint(event.point));
        Notify(UINOTIFY_VALUECHANGED, WPARAM(m_nValue), 0);
        UpdateBuddies();
      }
      Invalidate();
      if (m_bMouseStatusNotify)
        Notify(event.type == UIEVENT_BUTTONDOWN ? UINOTIFY_MOUSEDOWN : UINOTIFY_MOUSEDBLCLICK, point, 0);
      return;
    }
    case UIEVENT_MOUSEMOVE:
      if (IsStatus(UISTATE_CAPTURED)) {
        SetCurValue(ValueFromPoint(event.point));
        // The notification goes out for each move of a drag, even when the value comes out the
        // same.
        ReportUserChange();
      }
      if (m_bMouseStatusNotify) Notify(UINOTIFY_MOUSEMOVE, point, 0);
      return;
    case UIEVENT_BUTTONUP:
      if (!IsStatus(UISTATE_CAPTURED)) break;
      // Capture is dropped before the value is reported, so handlers and the repaint see the drag
      // as over.
      SetStatus(0, UISTATE_CAPTURED);
      SetCurValue(ValueFromPoint(event.point));
      ReportUserChange();
      return;
    case UIEVENT_SCROLLWHEEL: {
      const WORD direction = LOWORD(event.wParam);
      // Other codes go on to the base. A step of 10 from 95 with a maximum of 100 ends at 100,
      // since SetCurValue clamps.
      if (direction != kWheelForward && direction != kWheelBackward) break;
      SetCurValue(SteppedValue(m_nValue, m_nStep, direction == kWheelForward));
      ReportUserChange();
      return;
    }
    case UIEVENT_SETCURSOR: {
      const RECT thumb = GetThumbRect();
      if (!enabled || !::PtInRect(&thumb, event.point)) break;
      ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
      return;
    }
    case UIEVENT_MOUSEENTER:
      if (enabled) {
        SetStatus(UISTATE_HOT, 0);
        Invalidate();
      }
      if (m_bMouseStatusNotify) Notify(UINOTIFY_MOUSEENTER, 0, 0);
      return;
    case UIEVENT_MOUSELEAVE:
      SetStatus(0, UISTATE_HOT);
      Invalidate();
      if (m_bMouseStatusNotify) Notify(UINOTIFY_MOUSELEAVE, event.wParam, event.lParam);
      return;
    default:
      break;
  }
  CProgressUI::DoEvent(event);
}

// ---- painting ----

void CSliderUI::PaintStatus(CMemDC* dc, const RECT& rect, bool alpha) {
  // Either way FixRange has run before GetThumbRect places the thumb.
  if (!IsBufferEmpty(m_pstrForeImage) || m_dwForeColor)
    CProgressUI::PaintStatus(dc, rect, alpha);
  else
    FixRange();
  if (!dc) return;
  // Enabling and focus can change between paints, so both bits are brought up to date before a
  // look is chosen from them.
  m_uStatus = IsEnabled() ? m_uStatus & ~UISTATE_DISABLED : m_uStatus | UISTATE_DISABLED;
  m_uStatus = IsFocused() ? m_uStatus | UISTATE_FOCUSED : m_uStatus & ~UISTATE_FOCUSED;
  int state = kThumbNormal;
  // The order sets the priority: a focused slider under the pointer shows its focused look and,
  // when that has neither image nor colour, the normal look and not the hot one.
  if (m_uStatus & UISTATE_DISABLED)
    state = kThumbDisabled;
  else if (m_uStatus & UISTATE_CAPTURED)
    state = kThumbPushed;
  else if (m_uStatus & UISTATE_FOCUSED)
    state = kThumbFocused;
  else if (m_uStatus & UISTATE_HOT)
    state = kThumbHot;
  const RECT thumb = GetThumbRect();
  HDC hdc = dc->GetHDC();
  if (state != kThumbNormal) {
    if (!IsBufferEmpty(m_pstrThumbImage[state])) {
      // A failed image is released and this paint goes on to the normal look; the next one can use
      // the state's colour.
      if (DrawImage(hdc, m_pstrThumbImage[state], thumb, m_rcPaint, 255)) return;
      ReleaseBuffer(&m_pstrThumbImage[state]);
    } else if (m_dwThumbColor[state]) {
      dc->FillColor(thumb, m_rcPaint, m_dwThumbColor[state], true);
      return;
    }
  }
  if (!IsBufferEmpty(m_pstrThumbImage[kThumbNormal])) {
    if (DrawImage(hdc, m_pstrThumbImage[kThumbNormal], thumb, m_rcPaint, 255)) return;
    ReleaseBuffer(&m_pstrThumbImage[kThumbNormal]);
  }
  if (m_dwThumbColor[kThumbNormal]) dc->FillColor(thumb, m_rcPaint, m_dwThumbColor[kThumbNormal], true);
}

// On a plain device context only the normal, hot and pushed images are drawn for the thumb; its
// colours and its focused and disabled looks are not used.
void CSliderUI::PaintStatus(HDC dc, const RECT& rect, bool alpha) {
  CProgressUI::PaintStatus(dc, rect, alpha);
  const RECT thumb = GetThumbRect();
  wchar_t** chosen = nullptr;
  if (m_uStatus & UISTATE_CAPTURED)
    chosen = &m_pstrThumbImage[kThumbPushed];
  else if (m_uStatus & UISTATE_HOT)
    chosen = &m_pstrThumbImage[kThumbHot];
  // The choice is held as a pointer to the slot, so a failed image is released in the member
  // itself and the normal image is tried in the same paint.
  if (chosen && !IsBufferEmpty(*chosen)) {
    if (DrawImage(dc, *chosen, thumb, m_rcPaint, 255)) return;
    ReleaseBuffer(chosen);
  }
  if (!IsBufferEmpty(m_pstrThumbImage[kThumbNormal]) &&
      !DrawImage(dc, m_pstrThumbImage[kThumbNormal], thumb, m_rcPaint, 255))
    ReleaseBuffer(&m_pstrThumbImage[kThumbNormal]);
}

}  // namespace KivLib
