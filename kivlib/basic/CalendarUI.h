// The date-picker button and the date engine it carries. The button is a group button whose text
// is the chosen date; a click opens the date-picker popup, and a date picked there comes back to
// the button, to an optional buddy control and, as UINOTIFY_VALUECHANGED (wParam and lParam 0),
// to the owner.
// The engine's operations need no instance: they are static members here, defined with the lunar
// tables in LunarCalendar.cpp, and callers such as the calendar program's month view use them
// without any control.
#pragma once

#include "kivlib/basic/CalendarWndUI.h"
#include "kivlib/basic/GroupButtonUI.h"
#include "kivlib/core/KivString.h"
#include "kivlib/core/Platform.h"

namespace KivLib {

class CCalendarUI : public CGroupButtonUI {
 public:
  CCalendarUI();
  ~CCalendarUI() override;

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  // The calendar always opens a popup window: the type stays 3.
  void SetPopupWindowType(BYTE type) override;
  bool OnShowPopupWindow(POINT point) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void DoInit() override;
  bool DoNotify(tagUINOTIFY& notify) override;

  // A part above 0 is stored, 0 takes today's part and a negative part keeps the field.
  bool SetCalendarDate(int year, int month, int day);
  bool GetCalendarDate(WORD& year, WORD& month, WORD& day) const { return m_Date.Get(year, month, day); }
  // Parts of 0 or more are stored; all 0 means no bound.
  bool SetCalendarMinDate(int year, int month, int day);
  bool SetCalendarMaxDate(int year, int month, int day);
  bool GetCalendarMinDate(WORD& year, WORD& month, WORD& day) const {
    return m_MinDate.Get(year, month, day);
  }
  bool GetCalendarMaxDate(WORD& year, WORD& month, WORD& day) const {
    return m_MaxDate.Get(year, month, day);
  }
  void EnableInitCalendarCurrentDate(bool enable) { m_bInitCurDate = enable; }
  void EnableUpdateDateBySelect(bool enable) { m_bUpdateBySelect = enable; }
  bool IsUpdateDateBySelect() const { return m_bUpdateBySelect; }
  void EnableBuddyDateControlUpdate(bool enable) { m_bBuddyUpdate = enable; }
  void EnableBuddyDateControlResize(bool enable) { m_bBuddyResize = enable; }
  void SetBuddyDateControlName(const wchar_t* name) { SetTextBuffer(&m_pstrBuddyDateName, name); }
  void SetBuddyDateControlParentName(const wchar_t* name) { SetTextBuffer(&m_pstrBuddyDateParent, name); }
  void SetBuddyDateFormat(const wchar_t* format) { SetTextBuffer(&m_pstrBuddyDateFormat, format); }
  void SetCalendarLayoutXmlFile(const wchar_t* file) { SetTextBuffer(&m_pstrLayoutFile, file); }
  const wchar_t* GetCalendarLayoutXmlFile() const { return m_pstrLayoutFile; }
  void SetCalendarLayoutTemplateName(const wchar_t* name) { SetTextBuffer(&m_pstrLayoutTemplate, name); }
  const wchar_t* GetCalendarLayoutTemplateName() const { return m_pstrLayoutTemplate; }
  // The open popup, or null. It counts only while the control base still holds the same window:
  // a popup closed with its parent window goes without telling its owner.
  CCalendarWndUI* GetCalendarWnd() const {
    return m_pPopupWindow == m_pCalendarWnd ? m_pCalendarWnd : nullptr;
  }

  // The date text of a buddy format: only %d, %i, %u, %x and %X with flags from "-+ #0" and digit
  // widths or precisions, at most three of them, plus "%%", are let through to the formatter (the
  // format may come from a downloaded layout); any other format gives "%d-%02d-%02d".
  static CKivString FormatDate(const wchar_t* format, int year, int month, int day);

  // "Today" for the calendar control and its popup: GetCurrentZoneSystemTime unless a test set
  // another function; null goes back to it.
  typedef SYSTEMTIME (*TODAYFUNC)();
  static void SetTodayFunction(TODAYFUNC today);
  static SYSTEMTIME GetToday();

  // The current local date and time, in the time zone the system is set to.
  static SYSTEMTIME GetCurrentZoneSystemTime();

  // Days of a Gregorian month; every month number other than 2, 4, 6, 9 and 11 gives 31.
  static WORD GetMonthDays(WORD year, WORD month);

  // Days from the first date to the second when the first is strictly earlier, else 0.
  static int GetDaysFromDate(WORD year1, WORD month1, WORD day1, WORD year2, WORD month2, WORD day2);

  // Reads "year-month-day hour:minute:second" ('/' instead of '-' when the format holds '/' and
  // no '-'); each output whose text is missing keeps its value. False only for a null or empty
  // text.
  static bool GetDateFromString(WORD& year, WORD& month, WORD& day, WORD& hour, WORD& minute, WORD& second,
                                const wchar_t* text, const wchar_t* format);

  // The base date moved by whole days, months and years, rolling over like a calendar does
  // (31 January + 1 month = 2 or 3 March); the base's time of day stays. A zeroed SYSTEMTIME
  // when the result leaves the years 1601-30827.
  static SYSTEMTIME GetDateTime(const SYSTEMTIME& base, int dayOffset, int monthOffset, int yearOffset);

  // Weekday (0 = Sunday) and day of the year (0 = 1 January) of a date whose month and day may
  // roll over; false, with the outputs unchanged, outside the years 1601-30827.
  static bool GetDayFromDate(WORD year, WORD month, WORD day, WORD& dayOfWeek, WORD& dayOfYear);

  // Solar term 1-24 falling on the date (the terms 2m - 1 and 2m lie in month m), else 0; also 0
  // outside 1901-01-01..2050-12-31.
  static WORD GetLunarHolDay(WORD year, WORD month, WORD day);

  // The lunar date (a leap month gives its base month's number) and the solar term of the day;
  // lunar year, month and day are 0 outside the range the tables reach.
  static WORD GetLunarDate(WORD year, WORD month, WORD day, WORD& lunarYear, WORD& lunarMonth,
                           WORD& lunarDay);

  // The start of the nines (offset from 1 January of the previous winter solstice, so negative),
  // the first dog day and the start of the last dog-day period (days of the year from 0 =
  // 1 January). 1, or 0 with nothing written for a year outside 1901-2049.
  static int GetExtendSeason(WORD year, short& ninesStart, WORD& firstDogDay, WORD& lastPeriodStart);

  // The Chinese calendar 1901-2050, in the format the whole system shares.
  // Solar terms: byte (year - 1901) * 12 + month - 1; the days are 15 - high nibble and 15 + low
  // nibble.
  static const BYTE m_aLunarHolDay[1800];
  // Leap months: one nibble per lunar year from 1901, high nibble first; the month the leap month
  // follows, or 0.
  static const BYTE m_aLunarMonth[75];
  // Month sizes per lunar year from 1901: from bit 15 down one bit per month in calendar order,
  // the leap month right after its base; set = 30 days, clear = 29.
  static const WORD m_aLunarMonthDay[150];
  // Summer periods per Gregorian year from 1900: bit 0 set = 30 days from the first dog day to
  // the last period, else 20; bits 1-5 the first dog day less 180; bits 6-10 the end of the plum
  // rains less 180; bits 11-15 their start less 150.
  static const WORD m_aExtermSeason[201];

 protected:
  // ---- added virtual operation ----
  // Clamps the day to its month once the date is whole, then writes the date text into the
  // control and its buddy; true.
  virtual bool OnCalendarDateChanged();

  // Looked up at every date change, so a buddy deleted and made again is found anew.
  CControlUI* GetBuddyDateControl() const;

 private:
  bool m_bInitCurDate;
  bool m_bUpdateBySelect;
  bool m_bBuddyUpdate;
  bool m_bBuddyResize;
  tagCALENDARDATE m_Date;
  tagCALENDARDATE m_MinDate;
  tagCALENDARDATE m_MaxDate;
  wchar_t* m_pstrBuddyDateName;
  wchar_t* m_pstrBuddyDateParent;
  wchar_t* m_pstrBuddyDateFormat;
  wchar_t* m_pstrLayoutFile;
  wchar_t* m_pstrLayoutTemplate;
  CCalendarWndUI* m_pCalendarWnd;
};

// Days of lunar month `month` of a lunar year in the low word (29 or 30) and of the leap month
// that follows it in the high word (0 when none). Years outside 1901-2050 and months outside 1-12
// give 30 days and no leap month.
DWORD GetLunarMonthDays(WORD lunarYear, WORD month);

// Days of a lunar year: 353-355, or 383-385 with a leap month.
WORD GetLunarYearDays(WORD lunarYear);

// Day number of the first date minus that of the second (proleptic Gregorian). Days are not
// checked; a month outside 1-12 rolls into the neighbouring years.
int GetDaysBetweenDates(WORD year1, WORD month1, WORD day1, WORD year2, WORD month2, WORD day2);

// The lunar date of the day `days` after 1901-01-01; true when it lies in a leap month. Days 0 to
// 54,827 (1901-01-01 to 2051-02-10) are answered; any other count gives false and zeros.
bool GetLunarDateFromDays(int days, WORD& lunarYear, WORD& lunarMonth, WORD& lunarDay);

}  // namespace KivLib
