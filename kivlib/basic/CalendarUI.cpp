/*
 * Holds one chosen date and shows it as text in the button and in an optional buddy control. The
 * setters, start-up and a pick in the popup all write m_Date and then run OnCalendarDateChanged,
 * which clamps the day, formats the text and passes it on. The bounds are just stored here and
 * handed to the popup when it opens; the setters do not compare the date with them. While a popup
 * is open, the base class's pointer and this class's typed one name the same window and have to be
 * set and cleared together.
 */
#include "kivlib/basic/CalendarUI.h"

#include <cwchar>

#include "kivlib/basic/CalendarWndUI.h"
#include "kivlib/basic/IntegerFormat.h"
#include "kivlib/window/KivWnd.h"

namespace KivLib {

namespace {

constexpr BYTE kPopupWindowType = 3;
// Below the control, left edges lined up.
constexpr UINT kPopupAlignBelow = 9;
// Year, month and day in that order: 2024, 3, 5 gives 2024-03-05.
constexpr const wchar_t* kDefaultDateFormat = L"%d-%02d-%02d";
// FormatDate passes three integers, so a format with more conversions would read arguments that do
// not exist.
constexpr int kMaxDateConversions = 3;

// Shared by all calendars of the process; null means the system clock.
CCalendarUI::TODAYFUNC g_today = nullptr;

// A part of a date setter: above 0 stored, 0 today's part, below 0 the current value kept.
WORD DatePart(int value, WORD current, WORD today) {
  // With today 15 March, SetCalendarDate(2024, 0, -1) stores year 2024 and month 3 and leaves the
  // day as it was.
  return value > 0 ? static_cast<WORD>(value) : value == 0 ? today : current;
}

// A bound's parts of 0 or more are stored; negative parts leave theirs.
void StoreBound(tagCALENDARDATE& bound, int year, int month, int day) {
  // Unlike in DatePart, 0 is an ordinary value here and clears the part, so callers that set a
  // single part pass -1 for the others.
  if (year >= 0) bound.year = static_cast<WORD>(year);
  if (month >= 0) bound.month = static_cast<WORD>(month);
  if (day >= 0) bound.day = static_cast<WORD>(day);
}

}  // namespace

void CCalendarUI::SetTodayFunction(TODAYFUNC today) { g_today = today; }

SYSTEMTIME CCalendarUI::GetToday() { return g_today ? g_today() : GetCurrentZoneSystemTime(); }

CKivString CCalendarUI::FormatDate(const wchar_t* format, int year, int month, int day) {
  CKivString text;
  // A format that passes the check can still fail in the formatter; a negative result also leads
  // to the default format below.
  if (!IsBufferEmpty(format) && IsIntegerFormat(format, kMaxDateConversions) &&
      text.SmallFormat(format, year, month, day) >= 0)
    return text;
  text.SmallFormat(kDefaultDateFormat, year, month, day);
  return text;
}

CCalendarUI::CCalendarUI()
    : m_bInitCurDate(true),
      m_bUpdateBySelect(true),
      m_bBuddyUpdate(true),
      m_bBuddyResize(false),
      m_Date{},
      m_MinDate{},
      m_MaxDate{},
      m_pstrBuddyDateName(nullptr),
      m_pstrBuddyDateParent(nullptr),
      m_pstrBuddyDateFormat(nullptr),
      m_pstrLayoutFile(nullptr),
      m_pstrLayoutTemplate(nullptr),
      m_pCalendarWnd(nullptr) {
  // Written straight to the field, because this class's SetPopupWindowType ignores its argument.
  m_byPopupWindowType = kPopupWindowType;
  m_uPopupWindowAlign = kPopupAlignBelow;
}

CCalendarUI::~CCalendarUI() {
  wchar_t** texts[] = {&m_pstrBuddyDateName, &m_pstrBuddyDateParent, &m_pstrBuddyDateFormat,
                       &m_pstrLayoutFile, &m_pstrLayoutTemplate};
  for (wchar_t** text : texts) ReleaseBuffer(text);
}

bool CCalendarUI::IsClassID(UINT id) const { return id == UICLASSID_CALENDAR; }
UINT CCalendarUI::GetClassID() const { return UICLASSID_CALENDAR; }

// Level 0 is this class, and higher levels walk up the bases: level 1 becomes level 0 of the group
// button. A negative level gives null.
const wchar_t* CCalendarUI::GetClass(int level) const {
  return level == 0 ? L"Calendar" : level > 0 ? CGroupButtonUI::GetClass(level - 1) : nullptr;
}

// The pointer returned for "Calendar" is a CCalendarUI* passed as void*, so the caller must cast
// it back to exactly that type.
LPVOID CCalendarUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"Calendar") == 0) return this;
  return CGroupButtonUI::GetInterface(name);
}

// Empty so that a call through the base class cannot replace the type set by the constructor.
void CCalendarUI::SetPopupWindowType(BYTE) {}

// ---- date ----

bool CCalendarUI::SetCalendarDate(int year, int month, int day) {
  SYSTEMTIME today = {};
  // The clock is read just when a part is 0, the one case in which DatePart uses today's value;
  // otherwise the zeroed structure goes unused.
  if (year == 0 || month == 0 || day == 0) today = GetToday();
  m_Date.year = DatePart(year, m_Date.year, today.wYear);
  m_Date.month = DatePart(month, m_Date.month, today.wMonth);
  m_Date.day = DatePart(day, m_Date.day, today.wDay);
  OnCalendarDateChanged();
  return true;
}

bool CCalendarUI::SetCalendarMinDate(int year, int month, int day) {
  StoreBound(m_MinDate, year, month, day);
  return true;
}

bool CCalendarUI::SetCalendarMaxDate(int year, int month, int day) {
  StoreBound(m_MaxDate, year, month, day);
  return true;
}

bool CCalendarUI::OnCalendarDateChanged() {
  // Stays empty while a part of the date is still 0, and that empty text is written to the control
  // and its buddy too.
  CKivString text;
  if (m_Date.year != 0 && m_Date.month != 0 && m_Date.day != 0) {
    // A zero part takes today's, so 2024-02 with day 0 on the 31st would name a day February
    // lacks.
    const WORD days = GetMonthDays(m_Date.year, m_Date.month);
    // The clamped day is stored, not just displayed. Setting day 31 while the date is in February
    // 2024 leaves 29, and a later change to March keeps 29, so the order of single-part changes
    // matters.
    if (m_Date.day > days) m_Date.day = days;
    text = FormatDate(m_pstrBuddyDateFormat, m_Date.year, m_Date.month, m_Date.day);
  }
  SetText(text);
  if (CControlUI* buddy = GetBuddyDateControl()) {
    buddy->SetText(text);
    if (m_bBuddyResize) buddy->UpdateParentPos();
    if (m_bBuddyUpdate) buddy->Invalidate();
  }
  return true;
}

CControlUI* CCalendarUI::GetBuddyDateControl() const {
  if (IsBufferEmpty(m_pstrBuddyDateName)) return nullptr;
  // The named parent is searched first; if it or the buddy inside it is not found, the search goes
  // on through the whole window.
  if (!IsBufferEmpty(m_pstrBuddyDateParent)) {
    if (CPanelUI* parent = GetParent(m_pstrBuddyDateParent)) {
      if (CControlUI* buddy = parent->GetControlByName(m_pstrBuddyDateName)) return buddy;
    }
  }
  // Without a manager, owner and root control there is no window to search, so a date set that
  // early reaches no buddy by this route.
  if (!m_pManager || !m_pManager->GetOwner() || !m_pManager->GetRootControl()) return nullptr;
  return m_pManager->FindControlFromNameHash(m_pstrBuddyDateName);
}

// ---- attributes and lifecycle ----

bool CCalendarUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  // The date rows pass -1 for the two parts they do not name, which leaves those unchanged.
  static const tagATTRIBUTEROW<CCalendarUI> kRows[] = {
      {L"year",
       [](CCalendarUI& c, const wchar_t* v) { c.SetCalendarDate(CKivString::GetIntValue(v), -1, -1); }},
      {L"month",
       [](CCalendarUI& c, const wchar_t* v) { c.SetCalendarDate(-1, CKivString::GetIntValue(v), -1); }},
      {L"day",
       [](CCalendarUI& c, const wchar_t* v) { c.SetCalendarDate(-1, -1, CKivString::GetIntValue(v)); }},
      {L"initcurdate",
       [](CCalendarUI& c, const wchar_t* v) { c.m_bInitCurDate = CKivString::GetBoolValue(v); }},
      {L"minyear",
       [](CCalendarUI& c, const wchar_t* v) { c.SetCalendarMinDate(CKivString::GetIntValue(v), -1, -1); }},
      {L"minmonth",
       [](CCalendarUI& c, const wchar_t* v) { c.SetCalendarMinDate(-1, CKivString::GetIntValue(v), -1); }},
      {L"minday",
       [](CCalendarUI& c, const wchar_t* v) { c.SetCalendarMinDate(-1, -1, CKivString::GetIntValue(v)); }},
      {L"maxyear",
       [](CCalendarUI& c, const wchar_t* v) { c.SetCalendarMaxDate(CKivString::GetIntValue(v), -1, -1); }},
      {L"maxmonth",
       [](CCalendarUI& c, const wchar_t* v) { c.SetCalendarMaxDate(-1, CKivString::GetIntValue(v), -1); }},
      {L"maxday",
       [](CCalendarUI& c, const wchar_t* v) { c.SetCalendarMaxDate(-1, -1, CKivString::GetIntValue(v)); }},
      {L"calendarlayoutfile", [](CCalendarUI& c, const wchar_t* v) { c.SetCalendarLayoutXmlFile(v); }},
      {L"calendarlayouttemplate",
       [](CCalendarUI& c, const wchar_t* v) { c.SetCalendarLayoutTemplateName(v); }},
      {L"updatebyselect",
       [](CCalendarUI& c, const wchar_t* v) { c.m_bUpdateBySelect = CKivString::GetBoolValue(v); }},
      {L"buddydateupdate",
       [](CCalendarUI& c, const wchar_t* v) { c.m_bBuddyUpdate = CKivString::GetBoolValue(v); }},
      {L"buddydateresize",
       [](CCalendarUI& c, const wchar_t* v) { c.m_bBuddyResize = CKivString::GetBoolValue(v); }},
      {L"buddydateformat", [](CCalendarUI& c, const wchar_t* v) { c.SetBuddyDateFormat(v); }},
      {L"buddydatectrlname", [](CCalendarUI& c, const wchar_t* v) { c.SetBuddyDateControlName(v); }},
      {L"buddydateparentname", [](CCalendarUI& c, const wchar_t* v) { c.SetBuddyDateControlParentName(v); }},
  };
  return ApplyAttributeRow(kRows, *this, name, value) || CGroupButtonUI::SetAttribute(name, value);
}

void CCalendarUI::DoInit() {
  CGroupButtonUI::DoInit();
  // Today replaces a date set before this call, so a layout that supplies its own date needs
  // initcurdate off.
  if (m_bInitCurDate) {
    const SYSTEMTIME today = GetToday();
    m_Date = {today.wYear, today.wMonth, today.wDay};
  }
  // Runs even when today is not taken, so a date set earlier gets another chance to reach a buddy
  // that could not be found then.
  OnCalendarDateChanged();
}

// ---- popup ----

bool CCalendarUI::OnShowPopupWindow(POINT point) {
  // A popup still open would be left without its owner's pointer; it goes first.
  if (m_pPopupWindow && m_pPopupWindow->IsWindow()) m_pPopupWindow->Close(UICLOSE_CANCEL);
  ForgetPopupWindow();
  m_pCalendarWnd = nullptr;
  POINT screen = point;
  // The point arrives in client coordinates of the paint window, while the popup is placed in
  // screen coordinates.
  if (m_pManager && m_pManager->GetPaintWindow()) ::ClientToScreen(m_pManager->GetPaintWindow(), &screen);
  CCalendarWndUI* popup = new CCalendarWndUI(this, m_pstrLayoutTemplate, m_pstrLayoutFile);
  m_pCalendarWnd = popup;
  // Both fields must name the same window, or GetCalendarWnd returns null.
  m_pPopupWindow = popup;
  popup->SetPopupOwnerLink(this);
  // The popup may be destroyed while it is made (a box shown from its layout runs a loop in which
  // its owner can go): it stays until this call has stopped using it.
  CKivWnd::CCallScope hold(popup);
  if (!popup->CreatePopupWindow() || !popup->IsCreateOK()) {
    popup->Close(UICLOSE_SELF);
    ForgetPopupWindow();
    m_pCalendarWnd = nullptr;
    return false;
  }
  popup->EnableWindowAlign(true);
  popup->SetWindowAlignType(m_uPopupWindowAlign);
  POINT offset = m_ptPopupWindowOffset;
  popup->SetWindowAlignOffset(offset);
  // Attached after creation has succeeded, so a popup that failed above has no handler here.
  popup->OnUINotify += CDelegate<CCalendarUI, CControlUI>(this, &CCalendarUI::PopupWindowNotifyDelegate);
  // Bounds, date and alignment are all set before ShowPopupWindow, so the popup first appears with
  // them in place.
  popup->SetCalendarMinDate(m_MinDate.year, m_MinDate.month, m_MinDate.day);
  popup->SetCalendarMaxDate(m_MaxDate.year, m_MaxDate.month, m_MaxDate.day);
  popup->InitCalendarDate(m_Date.year, m_Date.month, m_Date.day);
  popup->EnableUpdateDateBySelect(m_bUpdateBySelect);
  popup->ShowPopupWindow(screen);
  return true;
}

bool CCalendarUI::DoNotify(tagUINOTIFY& notify) {
  CCalendarWndUI* popup = GetCalendarWnd();
  // wParam must be the current popup; a selection reported by another window goes to the base
  // class instead.
  if (notify.code == UINOTIFY_CALENDARDATESELECT && popup &&
      notify.wParam == reinterpret_cast<WPARAM>(popup)) {
    popup->GetCurSelDate(m_Date.year, m_Date.month, m_Date.day);
    OnCalendarDateChanged();
    // Sent for a pick in the popup; SetCalendarDate changes the date without this notification.
    Notify(UINOTIFY_VALUECHANGED, 0, 0);
    Invalidate();
    return true;
  }
  if (notify.code == UINOTIFY_WINDOWCLOSED) {
    // If the closed window is not the one held, the typed pointer stays and the base class's
    // DoNotify is not called.
    if (!ForgetClosedPopup(notify)) return false;
    m_pCalendarWnd = nullptr;
    return true;
  }
  return CGroupButtonUI::DoNotify(notify);
}

}  // namespace KivLib
