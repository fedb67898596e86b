/*
 * Fills a month view from a skin's settings and steers it through year and month pop-ups.
 * LoadConfig looks up panels and digit controls, reads names, styles and image lists with
 * defaults, hooks the pop-ups and shows the current month. Each change of view goes through
 * ShowMonthMarking, which stores the shown and marked dates, sets the digits, then runs
 * FillMonthGrid and FillLunarLine. That order matters, because the second reads the dates the
 * first leaves in the cells' user data. FollowToday compares the system date with the marked one
 * and refills the view only when they differ.
 */
#include "quillmere/CalendarFrameManager.h"

#include "kivlib/basic/CalendarUI.h"
#include "kivlib/basic/CalendarWndUI.h"
#include "kivlib/control/FramePanelUI.h"
#include "kivlib/core/Delegate.h"
#include "kivlib/core/IniFile.h"
#include "kivlib/window/KivAniWnd.h"
#include "quillmere/DesktopCalendar.h"
#include "quillmere/FrameTime.h"
#include "quillmere/MainFrame.h"

using namespace KivLib;

namespace {

// The destructor must build the same delegate type as LoadDigitPanel, or the removal would not
// match what was added.
typedef CDelegate<CCalendarFrameManager, CCalendarFrameManager> CPopupDelegate;

// The button family's double click; its header cannot stand beside the pop-up window's, which
// names the click as well.
constexpr UINT kDoubleClickNotify = 100;

// Six rows of seven days, enough for a 31-day month that starts on a Saturday: 6 leading days and
// 31 make 37 cells.
constexpr int kGridCells = 42;
constexpr int kGridRows = 6;
constexpr int kFirstPopupYear = 1901;
// The highest year a page may start with; a page of 25 buttons then runs from 2025 to 2049.
constexpr int kLastPopupFirstYear = 2025;
constexpr int kYearsPerPage = 25;

// Each pair is a config key and the control name used when the key is missing. The index is the
// power of ten, which is the units-first order SetDigitImages expects.
const wchar_t* const kYearDigitKeys[4][2] = {{L"year_0", L"CAL_YEAR_0"},
                                             {L"year_10", L"CAL_YEAR_10"},
                                             {L"year_100", L"CAL_YEAR_100"},
                                             {L"year_1000", L"CAL_YEAR_1000"}};
const wchar_t* const kMonthDigitKeys[2][2] = {{L"month_0", L"CAL_MONTH_0"}, {L"month_10", L"CAL_MONTH_10"}};

CKivString Decimal(int value) {
  CKivString text;
  text.Format(L"%d", value);
  return text;
}

IPanelUI* PanelOf(CControlUI* control) {
  return control ? static_cast<IPanelUI*>(control->GetInterface(L"IPanel")) : nullptr;
}

bool IsSender(const tagUINOTIFY* notify, const wchar_t* name) {
  return notify->sender && notify->sender->IsName(name);
}

}  // namespace

// The zero dates mean that nothing is shown or marked yet. Shown and marked month are then equal,
// so a FollowToday at this stage would go to the current month.
CCalendarFrameManager::CCalendarFrameManager(CDesktopCalendar* owner)
    : CBaseFrameManager(owner),
      m_wYear(0),
      m_wMonth(0),
      m_wDay(0),
      m_wTodayYear(0),
      m_wTodayMonth(0),
      m_wTodayDay(0),
      m_pYearDigits(),
      m_pMonthDigits(),
      m_pDatePanel(nullptr),
      m_pInfoPanel(nullptr),
      m_pYearPanel(nullptr),
      m_pMonthPanel(nullptr) {}

CCalendarFrameManager::~CCalendarFrameManager() {
  // The pop-up panels outlive a manager whose skin keeps the panel's layout; their lists must not
  // keep calling it.
  if (m_pYearPanel)
    m_pYearPanel->OnPopupNotify -= CPopupDelegate(this, &CCalendarFrameManager::OnYearPopupNotify);
  if (m_pMonthPanel)
    m_pMonthPanel->OnPopupNotify -= CPopupDelegate(this, &CCalendarFrameManager::OnMonthPopupNotify);
}

// Takes "row_%d" as it is. "%02d" and "%%" fail at the character after the first '%', and "%d_%d"
// passes the loop but counts two conversions, so each of these gives the default.
CKivString CCalendarFrameManager::CheckNameFormat(const CKivString& value, const wchar_t* def) {
  int conversions = 0;
  for (int i = 0; i < value.GetLength(); ++i) {
    if (value[i] != L'%') continue;
    if (value[i + 1] != L'd') return CKivString(def);
    ++conversions;
    // Steps over the 'd' just checked.
    ++i;
  }
  return conversions == 1 ? value : CKivString(def);
}

// Runs after the base class has rebuilt the panel, since the control pointers kept here must
// belong to the new layout. A section whose panel is missing is not read; on a new manager its
// name formats then stay empty, FindRow returns null and the fill methods skip that part.
bool CCalendarFrameManager::LoadConfig(CIniFile* config) {
  m_pDatePanel = FindInFramePanel(ReadText(config, L"month_date", L"panel", L"MONTH_DATE_PANEL"));
  if (m_pDatePanel) {
    m_strOutDayStyle = ReadText(config, L"month_date", L"style_out_day", L"disdate");
    m_strSelectStyle = ReadText(config, L"month_date", L"style_select_day", L"select");
    m_strNormalStyle = ReadText(config, L"month_date", L"style_normal_day", L"date");
    m_strTodayStyle = ReadText(config, L"month_date", L"style_today", L"today");
    m_strHolidayStyle = ReadText(config, L"month_date", L"style_holiday", L"holiday");
    m_strWeekRowName = CheckNameFormat(ReadText(config, L"month_date", L"week_panel_index", L"week_days_%d"),
                                       L"week_days_%d");
    m_strDayCellName = CheckNameFormat(ReadText(config, L"month_date", L"day_index", L"day_%d"), L"day_%d");
  }
  m_pInfoPanel = FindInFramePanel(ReadText(config, L"month_info", L"panel", L"MONTH_INFO_PANEL"));
  if (m_pInfoPanel) {
    m_strInfoLabelName = ReadText(config, L"month_info", L"info_text", L"date_text");
    m_strLunarDayImages = ReadText(config, L"month_info", L"lunar_date_images", L"NHZD");
    m_strLunarMonthImages = ReadText(config, L"month_info", L"lunar_month_images", L"LM");
    m_strSolarTermImages = ReadText(config, L"month_info", L"lunar_solarterm_images", L"NJQ");
    m_strInfoRowName = CheckNameFormat(ReadText(config, L"month_info", L"week_panel_index", L"week_panel_%d"),
                                       L"week_panel_%d");
    m_strInfoCellName = CheckNameFormat(ReadText(config, L"month_info", L"day_index", L"day_%d"), L"day_%d");
  }

  m_pYearPanel = LoadDigitPanel(config, L"year", L"CALENDAR_PANEL_YEAR", kYearDigitKeys, 4, m_pYearDigits,
                                m_strYearImages, &CCalendarFrameManager::OnYearPopupNotify);
  m_pMonthPanel =
      LoadDigitPanel(config, L"month", L"CALENDAR_PANEL_MONTH", kMonthDigitKeys, 2, m_pMonthDigits,
                     m_strMonthImages, &CCalendarFrameManager::OnMonthPopupNotify);

  // The date is taken once and used both for the view and for the mark, so midnight passing in
  // between cannot make them disagree.
  const SYSTEMTIME today = GetSystemLocalTime();
  ShowMonthMarking(today.wYear, today.wMonth, today.wDay, today);
  return true;
}

CControlUI* CCalendarFrameManager::LoadDigitPanel(CIniFile* config, const wchar_t* section,
                                                  const wchar_t* panelName, const wchar_t* const (*keys)[2],
                                                  int count, CControlUI** digits, CKivString& images,
                                                  bool (CCalendarFrameManager::*onPopup)(void*)) {
  CControlUI* panel = FindInFramePanel(ReadText(config, section, L"panel", panelName));
  // Needs no test for a missing panel: FindIn returns null for a null parent, which sets every
  // digit to null.
  for (int i = 0; i < count; ++i)
    digits[i] = FindIn(panel, ReadText(config, section, keys[i][0], keys[i][1]));
  images.Empty();
  if (panel) {
    // Adds to the pop-up's listeners without clearing them, unlike the frame panel's hook in Load;
    // the destructor takes this one off again.
    panel->OnPopupNotify += CPopupDelegate(this, onPopup);
    images = ReadText(config, section, L"num_images", L"Numbers");
  }
  return panel;
}

void CCalendarFrameManager::ShowMonth(WORD year, WORD month, WORD day) {
  ShowMonthMarking(year, month, day, GetSystemLocalTime());
}

// Keeps the day as asked for, even when the month is shorter. After 31 January, a move to April
// selects the 30th, but m_wDay stays 31 and a further move to May selects the 31st.
void CCalendarFrameManager::ShowMonthMarking(WORD year, WORD month, WORD day, const SYSTEMTIME& today) {
  m_wYear = year;
  m_wMonth = month;
  m_wDay = day;
  m_wTodayYear = today.wYear;
  m_wTodayMonth = today.wMonth;
  m_wTodayDay = today.wDay;
  // Four controls can show no more than 9999. A year or month out of range leaves the earlier
  // digits in place.
  if (year <= 9999 && m_pYearPanel) SetDigitImages(m_pYearDigits, 4, m_strYearImages, year);
  if (month >= 1 && month <= 12 && m_pMonthPanel) SetDigitImages(m_pMonthDigits, 2, m_strMonthImages, month);
  FillMonthGrid(year, month, day);
  FillLunarLine();
  // The image setters do not repaint, so one repaint of the whole panel covers digits, grid and
  // lunar line.
  if (m_pFramePanel) m_pFramePanel->Invalidate();
}

// Rows count from 0 in the code and from 1 in the skin: row 0 with "week_days_%d" looks for
// "week_days_1". A control of that name that is not a panel counts as missing.
CControlUI* CCalendarFrameManager::FindRow(const CKivString& format, int row) const {
  if (format.IsEmpty()) return nullptr;
  CKivString name;
  name.SmallFormat(format, row + 1);
  CControlUI* control = FindInFramePanel(name);
  return control && control->GetInterface(L"Panel") ? control : nullptr;
}

// Searches only inside the given row, because the cell names repeat from week to week: each row
// has its own "day_1" to "day_7". The cell number is already 1-based here.
CControlUI* CCalendarFrameManager::FindCell(CControlUI* row, const CKivString& format, int cell) {
  if (!row || format.IsEmpty()) return nullptr;
  CKivString name;
  name.SmallFormat(format, cell);
  return FindIn(row, name);
}

// Tests the fixed dates first, then Saturday and Sunday (weekday 6 and 0), then the lunar
// calendar. A date without a lunar equivalent comes back as zeros and so cannot match the last
// test.
bool CCalendarFrameManager::IsHoliday(WORD year, WORD month, WORD day) {
  if (day == 1 && (month == 1 || month == 5 || month == 10)) return true;
  WORD weekday = 0, dayOfYear = 0;
  if (CCalendarUI::GetDayFromDate(year, month, day, weekday, dayOfYear) && (weekday == 0 || weekday == 6))
    return true;
  if (CCalendarUI::GetLunarHolDay(year, month, day) != 0) return true;
  WORD lunarYear = 0, lunarMonth = 0, lunarDay = 0;
  GetLunarDate(year, month, day, lunarYear, lunarMonth, lunarDay);
  return lunarMonth == 1 && lunarDay == 1;
}

bool CCalendarFrameManager::FollowToday() {
  // Worked out afresh from the system's time and zone, never counted on from the day before: the
  // clock may have been set back, the machine may have slept for days, the zone may be another.
  const SYSTEMTIME today = GetSystemLocalTime();
  // The day is compared with the one marked in the grid, not with the one selected, so a user's
  // choice of another month does not trigger a refill.
  if (today.wYear == m_wTodayYear && today.wMonth == m_wTodayMonth && today.wDay == m_wTodayDay) return false;
  // With 31 January marked and January on view, 1 February moves the view to February. With March
  // on view, March stays and is only filled again with the new mark.
  if (m_wYear == m_wTodayYear && m_wMonth == m_wTodayMonth)
    ShowMonthMarking(today.wYear, today.wMonth, today.wDay, today);
  else
    ShowMonthMarking(m_wYear, m_wMonth, m_wDay, today);
  return true;
}

void CCalendarFrameManager::FillMonthGrid(WORD year, WORD month, WORD day) {
  const WORD monthDays = CCalendarUI::GetMonthDays(year, month);
  // Limits the selection to the month's last day: 31 asked for in a 30-day month selects the 30th.
  const WORD selected = day < monthDays ? day : monthDays;
  SYSTEMTIME first = {};
  first.wYear = year;
  first.wMonth = month;
  first.wDay = 1;
  // Replaces the first of the month, in place, with the date of the grid's first cell, which may
  // lie in the month before. That is why the loop compares with the month parameter and not with
  // first.wMonth.
  if (!CCalendarWndUI::GetCalendarFirstDate(first.wYear, first.wMonth, first.wDay)) return;
  int rowIndex = 0;
  CControlUI* row = FindRow(m_strWeekRowName, rowIndex);
  // Ends early when a row is missing, so a skin with fewer week rows just shows fewer weeks.
  for (int m = 0; row && m < kGridCells; ++m) {
    // The column follows from the cell index: m = 9 gives 9 % 7 + 1 = 3, the third cell of the
    // second row.
    CControlUI* cell = FindCell(row, m_strDayCellName, m % 7 + 1);
    if (!cell) return;
    // The engine's own date arithmetic reaches every year the pop-up offers, 1901 included.
    const SYSTEMTIME date = CCalendarUI::GetDateTime(first, m, 0, 0);
    if (date.wYear == 0) return;
    const wchar_t* style = m_strNormalStyle;
    // The first match wins, so the order sets the priority: a neighbouring month's day is styled
    // as such even if it is today, today hides the selection, and the selection hides a holiday.
    if (date.wMonth != month)
      style = m_strOutDayStyle;
    else if (date.wYear == m_wTodayYear && date.wMonth == m_wTodayMonth && date.wDay == m_wTodayDay)
      style = m_strTodayStyle;
    else if (date.wDay == selected)
      style = m_strSelectStyle;
    else if (IsHoliday(date.wYear, date.wMonth, date.wDay))
      style = m_strHolidayStyle;
    cell->SetControlStyle(style, nullptr);
    cell->SetText(Decimal(date.wDay));
    // The cell's text holds only the day, so the full date is kept beside it in eight digits, such
    // as 20240209, for FillLunarLine to take apart.
    CKivString key;
    key.Format(L"%04d%02d%02d", date.wYear, date.wMonth, date.wDay);
    cell->SetUserData(key);
    cell->Enable(true);
    // Saturday closes a week, so the next date goes to the first cell of the next row. This keeps
    // step with the column only because the grid starts on a Sunday.
    if (date.wDayOfWeek == 6) row = FindRow(m_strWeekRowName, ++rowIndex);
  }
}

CKivString CCalendarFrameManager::GetLunarImage(WORD year, WORD month, WORD day) const {
  const WORD term = CCalendarUI::GetLunarHolDay(year, month, day);
  // A term takes precedence over the lunar date, so a month's first day that is also a term shows
  // the term's image.
  if (term != 0) return MakeImagePart(m_strSolarTermImages, term);
  WORD lunarYear = 0, lunarMonth = 0, lunarDay = 0;
  GetLunarDate(year, month, day, lunarYear, lunarMonth, lunarDay);
  if (lunarDay == 1) return MakeImagePart(m_strLunarMonthImages, lunarMonth);
  return MakeImagePart(m_strLunarDayImages, lunarDay);
}

// Pairs each day cell with the label at the same row and column of the info grid. A missing cell
// or label skips that one day and not the rest of the week.
void CCalendarFrameManager::FillLunarLine() {
  for (int r = 0; r < kGridRows; ++r) {
    CControlUI* row = FindRow(m_strWeekRowName, r);
    CControlUI* infoRow = m_pInfoPanel ? FindRow(m_strInfoRowName, r) : nullptr;
    for (int i = 1; row && infoRow && i <= 7; ++i) {
      CControlUI* cell = FindCell(row, m_strDayCellName, i);
      CControlUI* label = FindIn(FindCell(infoRow, m_strInfoCellName, i), m_strInfoLabelName);
      if (!cell || !label) continue;
      const CKivString key = cell->GetUserData();
      // Passes over cells that hold no date from FillMonthGrid. A key of 20240209 splits into
      // 2024, 02 and 09.
      if (key.GetLength() != 8) continue;
      const WORD year = static_cast<WORD>(CKivString::GetUintValue(key.Left(4), 0, 10));
      const WORD month = static_cast<WORD>(CKivString::GetUintValue(key.Mid(4, 2), 0, 10));
      const WORD day = static_cast<WORD>(CKivString::GetUintValue(key.Mid(6, 2), 0, 10));
      label->SetBkImage(GetLunarImage(year, month, day));
    }
  }
}

// Clicks, double clicks and forwarded calendar notifications are reported as handled with no
// further action. Menu notifications go on to the owner only when the frame panel named here sent
// them.
bool CCalendarFrameManager::OnEvent(tagUINOTIFY* notify) {
  if (!notify) return false;
  switch (notify->code) {
    case kDoubleClickNotify:
    case UINOTIFY_CLICK:
    case UINOTIFY_CALENDARFORWARD:
      return true;
    case KivLib::UINOTIFY_MENUCOMMAND:
    case KivLib::UINOTIFY_MENUSHOWITEM:
      return IsSender(notify, L"CALENDAR_FRAME_PANEL") && PassMenuNotify(notify);
    default:
      return false;
  }
}

// The static cast makes no check at run time, so the handler of any notification passed in must
// really be a CKivAniWnd.
CKivWnd* CCalendarFrameManager::PopupOf(const tagUINOTIFY* notify) {
  return notify && notify->handler ? static_cast<CKivAniWnd*>(notify->handler) : nullptr;
}

// Gives the keyboard focus back to the calendar window once the pop-up has been told to close.
void CCalendarFrameManager::ClosePopup(CKivWnd* popup) {
  popup->Close(UICLOSE_OK);
  if (m_pOwner) ::SetFocus(m_pOwner->GetHWND());
}

void CCalendarFrameManager::PageYears(CKivWnd* popup, bool next) {
  CControlUI* panelControl = popup->FindControlFromNameMap(L"YEAR_PANEL");
  IPanelUI* panel = PanelOf(panelControl);
  if (!panel || panel->GetControlCount() == 0) return;
  // The years on the buttons are the only record of the current page: going forward counts on from
  // the last button, going back from the first.
  CControlUI* edge = next
                         ? static_cast<CPanelUI*>(panelControl->GetInterface(L"Panel"))->GetLastControl(false)
                         : panel->GetControlAt(0, false);
  if (!edge || IsBufferEmpty(edge->GetText())) return;
  const int edgeYear = static_cast<int>(CKivString::GetDoubleWordValue(edge->GetText(), m_wYear));
  // From a page of 1926 to 1950, next starts at 1951 and previous at 1926 - 25 = 1901. Another
  // step back gives 1876, which the limit below returns to 1901.
  int firstYear = next ? edgeYear + 1 : edgeYear - kYearsPerPage;
  if (firstYear < kFirstPopupYear) firstYear = kFirstPopupYear;
  if (firstYear > kLastPopupFirstYear) firstYear = kLastPopupFirstYear;
  for (int i = 0; i < panel->GetControlCount(); ++i) {
    CControlUI* button = panel->GetControlAt(i, false);
    button->SetText(Decimal(firstYear + i));
    // Sets the colour on every button, not just the shown year's, because the buttons are reused
    // and one may still be red from the page before.
    button->SetAttribute(L"textcolor", firstYear + i == m_wYear ? L"#FFFF0000" : L"#FFFFFFFF");
  }
  popup->GetPaintManager()->NeedUpdatePos();
  popup->GetPaintManager()->InvalidateRect(popup->GetHWND(), nullptr, TRUE);
}

bool CCalendarFrameManager::OnYearPopupNotify(void* param) {
  const tagUINOTIFY* notify = static_cast<tagUINOTIFY*>(param);
  CKivWnd* popup = PopupOf(notify);
  if (!popup) return false;
  if (notify->code == UINOTIFY_INITPOPUP) {
    if (IPanelUI* panel = PanelOf(popup->FindControlFromNameMap(L"YEAR_PANEL"))) {
      // Puts the shown year in the middle of 25 buttons: 2024 gives 2012 to 2036. Near the start
      // the limit shifts it, so 1905 begins at 1901 and stands on the fifth button.
      int firstYear = m_wYear - 12;
      if (firstYear < kFirstPopupYear) firstYear = kFirstPopupYear;
      if (firstYear > kLastPopupFirstYear) firstYear = kLastPopupFirstYear;
      for (int i = 0; i < panel->GetControlCount(); ++i) {
        CControlUI* button = panel->GetControlAt(i, false);
        button->SetText(Decimal(firstYear + i));
        if (firstYear + i == m_wYear) button->SetControlStyle(L"select", nullptr);
      }
    }
    return true;
  }
  if (notify->code != UINOTIFY_CLICK) return false;
  if (IsSender(notify, L"PAGE_PREV") || IsSender(notify, L"PAGE_NEXT")) {
    PageYears(popup, IsSender(notify, L"PAGE_NEXT"));
    return true;
  }
  if (!IsSender(notify, L"BTN_YEAR_SEL")) return false;
  const wchar_t* text = notify->sender->GetText();
  // An empty button falls back to the shown year, as does a year outside 1900 to 2050 on the next
  // line; the pop-up then closes without a refill.
  const int chosen = IsBufferEmpty(text) ? m_wYear : CKivString::GetIntValue(text, m_wYear);
  // The year is worked out before ClosePopup, so nothing is read from the sender once its window
  // has been told to close.
  const WORD year = chosen >= 1900 && chosen <= 2050 ? static_cast<WORD>(chosen) : m_wYear;
  ClosePopup(popup);
  // Keeps the month and the day asked for; 29 February moved to a common year selects the 28th.
  if (year != m_wYear) ShowMonth(year, m_wMonth, m_wDay);
  return true;
}

bool CCalendarFrameManager::OnMonthPopupNotify(void* param) {
  const tagUINOTIFY* notify = static_cast<tagUINOTIFY*>(param);
  CKivWnd* popup = PopupOf(notify);
  if (!popup) return false;
  if (notify->code == UINOTIFY_INITPOPUP) {
    if (IPanelUI* panel = PanelOf(popup->FindControlFromNameMap(L"MONTH_PANEL"))) {
      // Relies on the month buttons standing in calendar order as the panel's first children:
      // March is index 2.
      if (CControlUI* button = panel->GetControlAt(m_wMonth - 1, false))
        button->SetAttribute(L"textcolor", L"#FFFF0000");
    }
    return true;
  }
  if (notify->code != UINOTIFY_CLICK || !IsSender(notify, L"BTN_SEL")) return false;
  // The month comes from the button's user value and not its text, so a skin may label the buttons
  // freely. It is read before the pop-up closes.
  const WORD month = static_cast<WORD>(notify->sender->GetUserValue());
  ClosePopup(popup);
  if (month != m_wMonth) ShowMonth(m_wYear, month, m_wDay);
  return true;
}
