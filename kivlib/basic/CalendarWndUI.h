// The date-picker popup of the calendar control: one month as a six-week grid of day cells, with
// paging by month and year, a today button and an OK button, all found by name in its layout
// (system/calendar/pop_calendar.kiv unless the control names another). Its grid start is a static
// that the calendar program's month view shares, so it lives with the date engine in
// LunarCalendar.cpp.
#pragma once

#include "kivlib/control/KivPopupWnd.h"
#include "kivlib/core/KivString.h"
#include "kivlib/core/Platform.h"

namespace KivLib {

class CPanelUI;

// Sent by the popup to its owner control just before it closes with a chosen date (wParam the
// popup window, lParam the day). The owner tells it from a group button's selection change by
// the wParam.
constexpr UINT UINOTIFY_CALENDARDATESELECT = 611;

// A date of the calendar control and its popup. A part of 0 is unset; a bound with every part 0
// means no bound.
struct tagCALENDARDATE {
  WORD year;
  WORD month;
  WORD day;

  bool IsSet() const { return year != 0 || month != 0 || day != 0; }
  bool Get(WORD& y, WORD& m, WORD& d) const {
    y = year;
    m = month;
    d = day;
    return true;
  }
};

class CCalendarWndUI : public CKivPopupWnd {
 public:
  CCalendarWndUI(CControlUI* owner, const wchar_t* templateName, const wchar_t* layoutFile);

  bool HandleNotify(tagUINOTIFY& notify) override;
  LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  bool DoInitPopupWindow() override;

  // Shows the month of the date with the day selected; a zero part takes today's date whole.
  void InitCalendarDate(WORD year, WORD month, WORD day);
  bool SetCalendarMinDate(WORD year, WORD month, WORD day) {
    m_MinDate = {year, month, day};
    return true;
  }
  bool SetCalendarMaxDate(WORD year, WORD month, WORD day) {
    m_MaxDate = {year, month, day};
    return true;
  }
  bool GetCalendarMinDate(WORD& year, WORD& month, WORD& day) const {
    return m_MinDate.Get(year, month, day);
  }
  bool GetCalendarMaxDate(WORD& year, WORD& month, WORD& day) const {
    return m_MaxDate.Get(year, month, day);
  }
  // A click on a day commits it and closes; the OK button is shown only while this is off.
  void EnableUpdateDateBySelect(bool enable);
  bool IsUpdateDateBySelect() const { return m_bCloseOnSelect; }
  // The shown year and month with the selected day, as "%d-%02d-%02d" of the three.
  CKivString GetCurSelDate(WORD& year, WORD& month, WORD& day) const;
  CControlUI* GetSelectedCell() const { return m_pSelCell; }

  // The date of the first cell of a six-week grid that starts on Sunday: the Sunday before the
  // first of the month, a whole week earlier when the first is a Sunday. Month 0 and 13 roll into
  // the neighbouring years. False, with the values unchanged, outside the years 1601-30827.
  static bool GetCalendarFirstDate(WORD& year, WORD& month, WORD& day);

 protected:
  // The row panel "week_<index + 1>", or null.
  CPanelUI* GetWeekPanel(int index) const;
  // The cell "day_<column>" (1 Sunday .. 7 Saturday) of a row, or null.
  CControlUI* GetWeekDayControl(CPanelUI* week, int column) const;
  bool OnTodayClick();
  bool OnCalChanged(CControlUI* button);
  bool OnDaySelChang(CControlUI* cell);
  bool OnCalendarOK();

 private:
  // Moves the view by whole months, keeping the selected day within the new month.
  void PageMonths(int months);
  // Sends the shown date's day to the owner control and closes the popup.
  void CommitDate();
  // "today" for today's cell of the shown month, else the given style.
  void StyleCell(CControlUI* cell, const wchar_t* style) const;

  // The shown month and the selected day.
  tagCALENDARDATE m_Date;
  tagCALENDARDATE m_MinDate;
  tagCALENDARDATE m_MaxDate;
  bool m_bCloseOnSelect;
  CControlUI* m_pYearLabel;
  CControlUI* m_pMonthLabel;
  CControlUI* m_pPreYear;
  CControlUI* m_pPreMonth;
  CControlUI* m_pNextYear;
  CControlUI* m_pNextMonth;
  CControlUI* m_pToday;
  CControlUI* m_pSelCell;
  CControlUI* m_pOK;
};

}  // namespace KivLib
