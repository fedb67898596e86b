/*
 * Runs a month popup from filling its grid to handing the chosen date to the owner control.
 * DoInitPopupWindow binds the named controls, InitCalendarDate fills labels and cells for a month,
 * and HandleNotify routes clicks to the handlers. Those handlers share m_Date, the shown month
 * with the selected day, and m_pSelCell, the cell styled for it. Each filled cell carries its own
 * day, month and year, so a click is resolved from the cell alone. Paging refills the whole grid,
 * while a click inside the shown month restyles just two cells.
 */
#include "kivlib/basic/CalendarWndUI.h"

#include <cwchar>

#include "kivlib/basic/CalendarUI.h"
#include "kivlib/control/PanelUI.h"

namespace KivLib {

namespace {

constexpr const wchar_t* kDefaultLayoutFile = L"system/calendar/pop_calendar.kiv";
// Six rows of seven days, so the last cell has n = 41.
constexpr int kGridCells = 42;
// SYSTEMTIME counts weekdays from Sunday as 0, so 6 is the last column of a row.
constexpr WORD kSaturday = 6;

// A date as one number that sorts like the date: year, month and day in decimal places.
DWORD DateKey(WORD year, WORD month, WORD day) { return DWORD(year) * 10000 + DWORD(month) * 100 + day; }

// Reads the day back from the cell's text, so that text must stay the bare number InitCalendarDate
// wrote.
WORD CellDay(const CControlUI* cell) { return static_cast<WORD>(CKivString::GetUintValue(cell->GetText())); }

// The tag pointer holds a month number, not an address, and must never be dereferenced.
WORD CellMonth(const CControlUI* cell) {
  return static_cast<WORD>(reinterpret_cast<UINT_PTR>(cell->GetTagData()));
}

}  // namespace

CCalendarWndUI::CCalendarWndUI(CControlUI* owner, const wchar_t* templateName, const wchar_t* layoutFile)
    : CKivPopupWnd(owner, templateName, layoutFile),
      m_Date{},
      m_MinDate{},
      m_MaxDate{},
      m_bCloseOnSelect(false),
      m_pYearLabel(nullptr),
      m_pMonthLabel(nullptr),
      m_pPreYear(nullptr),
      m_pPreMonth(nullptr),
      m_pNextYear(nullptr),
      m_pNextMonth(nullptr),
      m_pToday(nullptr),
      m_pSelCell(nullptr),
      m_pOK(nullptr) {}

// The default path goes in before the base handler runs, so that handler finds a layout name even
// when the constructor got none.
LRESULT CCalendarWndUI::OnCreate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  if (IsBufferEmpty(m_pstrXmlFile)) SetTextBuffer(&m_pstrXmlFile, kDefaultLayoutFile);
  return CKivPopupWnd::OnCreate(message, wParam, lParam, handled);
}

bool CCalendarWndUI::DoInitPopupWindow() {
  if (CControlUI* root = m_PaintManager.GetRootControl()) {
    // Pairs each member's address with its layout name so that one loop can bind them all.
    struct Named {
      CControlUI** control;
      const wchar_t* name;
    };
    const Named named[] = {
        {&m_pYearLabel, L"cal_year"},    {&m_pMonthLabel, L"cal_month"},
        {&m_pPreYear, L"btn_preyear"},   {&m_pPreMonth, L"btn_premonth"},
        {&m_pNextYear, L"btn_nextyear"}, {&m_pNextMonth, L"btn_nextmonth"},
        {&m_pToday, L"btn_today"},       {&m_pOK, L"btn_ok"},
    };
    for (const Named& n : named) *n.control = root->GetControlByName(n.name);
  }
  if (m_pToday) {
    const SYSTEMTIME today = CCalendarUI::GetToday();
    m_pToday->SetText(CCalendarUI::FormatDate(nullptr, today.wYear, today.wMonth, today.wDay));
  }
  return true;
}

// ---- bounds and selection ----

void CCalendarWndUI::EnableUpdateDateBySelect(bool enable) {
  m_bCloseOnSelect = enable;
  // With commit on click there is nothing left for OK to confirm. Before the button is bound only
  // the flag is kept, and InitCalendarDate applies it to the button at its end.
  if (m_pOK) m_pOK->SetVisible(!enable);
}

CKivString CCalendarWndUI::GetCurSelDate(WORD& year, WORD& month, WORD& day) const {
  m_Date.Get(year, month, day);
  return CCalendarUI::FormatDate(nullptr, year, month, day);
}

// ---- the grid ----

CPanelUI* CCalendarWndUI::GetWeekPanel(int index) const {
  CControlUI* root = m_PaintManager.GetRootControl();
  if (!root) return nullptr;
  CKivString name;
  // The index counts from 0 and the names from 1: index 0 finds "week_1", index 5 finds "week_6".
  name.SmallFormat(L"week_%d", index + 1);
  CControlUI* week = root->GetControlByName(name);
  return week ? static_cast<CPanelUI*>(week->GetInterface(L"Panel")) : nullptr;
}

CControlUI* CCalendarWndUI::GetWeekDayControl(CPanelUI* week, int column) const {
  if (!week) return nullptr;
  CKivString name;
  // The column is already 1-based, unlike the row index. The search starts at the row because the
  // same seven names recur in each week.
  name.SmallFormat(L"day_%d", column);
  return week->GetControlByName(name);
}

// Both months are compared because a grey cell of a neighbouring month can show the same day
// number as today. The today style wins over the one passed in, even for the selected cell.
void CCalendarWndUI::StyleCell(CControlUI* cell, const wchar_t* style) const {
  const SYSTEMTIME today = CCalendarUI::GetToday();
  const bool isToday = today.wYear == m_Date.year && today.wMonth == m_Date.month &&
                       CellMonth(cell) == m_Date.month && CellDay(cell) == today.wDay;
  cell->SetControlStyle(isToday ? L"today" : style, nullptr);
}

void CCalendarWndUI::InitCalendarDate(WORD year, WORD month, WORD day) {
  const SYSTEMTIME today = CCalendarUI::GetToday();
  if (year == 0 || month == 0 || day == 0) {
    year = today.wYear;
    month = today.wMonth;
    day = today.wDay;
  }
  m_Date.year = year;
  m_Date.month = month;
  // Keeps the day inside the month: paging from 31 March to April selects 30, and that clamped day
  // is what later paging carries on.
  const WORD days = CCalendarUI::GetMonthDays(year, month);
  m_Date.day = day > days ? days : day;

  CKivString text;
  if (m_pYearLabel) {
    text.SmallFormat(L"%d", m_Date.year);
    m_pYearLabel->SetText(text);
  }
  if (m_pMonthLabel) {
    text.SmallFormat(L"%d", m_Date.month);
    m_pMonthLabel->SetText(text);
    m_pMonthLabel->UpdateParentPos();
  }

  const bool hasMin = m_MinDate.IsSet();
  // Fills the unset parts of a partial bound downwards: a minimum of only year 2024 becomes 1
  // January 2024. The result is written back, so GetCalendarMinDate returns the filled parts from
  // then on.
  if (hasMin) {
    if (m_MinDate.year == 0) m_MinDate.year = m_Date.year;
    if (m_MinDate.month == 0) m_MinDate.month = 1;
    if (m_MinDate.day == 0) m_MinDate.day = 1;
  }
  const bool hasMax = m_MaxDate.IsSet();
  // Fills upwards instead. Day 31 need not exist in the month, since the bound is only compared as
  // a key: 20240231 still lies above 20240229.
  if (hasMax) {
    if (m_MaxDate.year == 0) m_MaxDate.year = m_Date.year;
    if (m_MaxDate.month == 0) m_MaxDate.month = 12;
    if (m_MaxDate.day == 0) m_MaxDate.day = 31;
  }
  // An unset bound gives key 0, which is why the cell test also asks hasMin and hasMax. A maximum
  // key of 0 alone would disable the entire grid.
  const DWORD minKey = DateKey(m_MinDate.year, m_MinDate.month, m_MinDate.day);
  const DWORD maxKey = DateKey(m_MaxDate.year, m_MaxDate.month, m_MaxDate.day);

  SYSTEMTIME start = {};
  start.wYear = m_Date.year;
  start.wMonth = m_Date.month;
  // Year and month go in as the shown month and come out as those of the first cell. For March
  // 2024, which starts on a Friday, the grid starts on 25 February and 1 March lands on n = 5.
  if (!GetCalendarFirstDate(start.wYear, start.wMonth, start.wDay)) return;
  int row = 0;
  CPanelUI* week = GetWeekPanel(row);
  if (!week) return;
  for (int n = 0; n < kGridCells; ++n) {
    CControlUI* cell = GetWeekDayControl(week, n % 7 + 1);
    if (!cell) return;
    const SYSTEMTIME date = CCalendarUI::GetDateTime(start, n, 0, 0);
    if (date.wYear == 0) return;
    const DWORD key = DateKey(date.wYear, date.wMonth, date.wDay);
    // Both bounds are inclusive: with a minimum of 10 March the 10th is enabled and the 9th is
    // not.
    const bool enabled = !(hasMin && key < minKey) && !(hasMax && key > maxKey);
    // Month and day are enough without the year, because 42 days in a row cannot hold the same
    // month of two years.
    const bool selected = date.wMonth == m_Date.month && date.wDay == m_Date.day;
    const bool isToday = date.wYear == today.wYear && date.wMonth == today.wMonth && date.wDay == today.wDay;
    if (selected) m_pSelCell = cell;
    // The first match wins: a foreign month is grey even when it holds today, and today hides the
    // selected look.
    const wchar_t* style = date.wMonth != m_Date.month ? L"disdate"
                           : isToday                   ? L"today"
                           : selected                  ? L"select"
                                                       : L"date";
    cell->SetControlStyle(style, nullptr);
    text.SmallFormat(L"%d", date.wDay);
    cell->SetText(text);
    // OnDaySelChang and StyleCell read these values back, so they must be set together with the
    // text.
    cell->SetUserValue(date.wYear);
    cell->SetTagData(reinterpret_cast<void*>(static_cast<UINT_PTR>(date.wMonth)));
    cell->Enable(enabled);
    // The last cell needs no row after it.
    if (date.wDayOfWeek == kSaturday && n + 1 < kGridCells) {
      week = GetWeekPanel(++row);
      if (!week) return;
    }
  }
  if (m_pOK) m_pOK->SetVisible(!m_bCloseOnSelect);
}

// ---- clicks ----

bool CCalendarWndUI::HandleNotify(tagUINOTIFY& notify) {
  CControlUI* sender = notify.sender;
  if (notify.code == UINOTIFY_CLICK && sender) {
    // The non-null sender matters here: a button absent from the layout leaves a null member,
    // which a null sender would match.
    if (sender == m_pToday) return OnTodayClick();
    if (sender == m_pPreYear || sender == m_pPreMonth || sender == m_pNextYear || sender == m_pNextMonth)
      return OnCalChanged(sender);
    if (sender == m_pOK) return OnCalendarOK();
    const wchar_t* name = sender->GetName();
    // Day cells have no members of their own, so they are known by their name prefix.
    if (name && ::wcsncmp(name, L"day_", 4) == 0) return OnDaySelChang(sender);
  }
  return CKivPopupWnd::HandleNotify(notify);
}

bool CCalendarWndUI::OnTodayClick() {
  const SYSTEMTIME today = CCalendarUI::GetToday();
  if (today.wYear != m_Date.year || today.wMonth != m_Date.month) {
    InitCalendarDate(today.wYear, today.wMonth, today.wDay);
    Invalidate();
  }
  return true;
}

void CCalendarWndUI::PageMonths(int months) {
  // Counts months from 0 so that years roll over by division. December 2024 plus 1 is 24300,
  // giving year 2025 and month 1; January 2024 minus 1 is 24287, giving 2023 and 12.
  const int total = int(m_Date.year) * 12 + int(m_Date.month) - 1 + months;
  InitCalendarDate(static_cast<WORD>(total / 12), static_cast<WORD>(total % 12 + 1), m_Date.day);
  Invalidate();
}

bool CCalendarWndUI::OnCalChanged(CControlUI* button) {
  // Null is tested first so that it cannot match a button member that is itself null.
  const int months = button == nullptr        ? 0
                     : button == m_pPreYear   ? -12
                     : button == m_pNextYear  ? 12
                     : button == m_pPreMonth  ? -1
                     : button == m_pNextMonth ? 1
                                              : 0;
  PageMonths(months);
  return true;
}

void CCalendarWndUI::CommitDate() {
  // The message carries only the day, so the owner must ask the popup for year and month; it is
  // therefore sent before the close.
  if (m_pOwnerControl)
    m_pOwnerControl->Notify(UINOTIFY_CALENDARDATESELECT, reinterpret_cast<WPARAM>(this), m_Date.day);
  Close(UICLOSE_SELF);
}

bool CCalendarWndUI::OnDaySelChang(CControlUI* cell) {
  if (!cell) return true;
  // A second click on the selected cell changes nothing, but still commits when clicks commit.
  if (cell == m_pSelCell) {
    if (m_bCloseOnSelect) CommitDate();
    return true;
  }
  const WORD cellMonth = CellMonth(cell);
  if (m_bCloseOnSelect) {
    // A grey day of a neighbouring month commits with its own month and year.
    m_Date.year = static_cast<WORD>(cell->GetUserValue());
    m_Date.month = cellMonth;
    m_Date.day = CellDay(cell);
    CommitDate();
    return true;
  }
  if (cellMonth != m_Date.month) {
    // Only neighbouring months appear in the grid, so comparing month numbers works except across
    // New Year: January seen from December is later although 1 < 12.
    const bool later = m_Date.month == 12 && cellMonth == 1   ? true
                       : m_Date.month == 1 && cellMonth == 12 ? false
                                                              : cellMonth > m_Date.month;
    PageMonths(later ? 1 : -1);
    return true;
  }
  // The old cell is restyled before m_pSelCell moves on, or it would keep the selected look.
  if (m_pSelCell) StyleCell(m_pSelCell, L"date");
  m_pSelCell = cell;
  m_Date.day = CellDay(cell);
  StyleCell(cell, L"select");
  Invalidate();
  return true;
}

bool CCalendarWndUI::OnCalendarOK() {
  CommitDate();
  return true;
}

}  // namespace KivLib
