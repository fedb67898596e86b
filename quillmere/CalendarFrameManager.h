// The month view of the calendar window: the shown year and month as digit images, a six-week grid
// of days from Sunday with today, the selected day and holidays styled, a line of lunar images
// under the days, and the year and month pop-ups that page through the calendar.
#pragma once

#include "quillmere/BaseFrameManager.h"

class CCalendarFrameManager final : public CBaseFrameManager {
 public:
  explicit CCalendarFrameManager(CDesktopCalendar* owner);
  ~CCalendarFrameManager();

  bool OnEvent(KivLib::tagUINOTIFY* notify) override;
  bool LoadConfig(CIniFile* config) override;

  void ShowMonth(WORD year, WORD month, WORD day);
  // Moves the today mark to the system's own local date, worked out from the system's time and
  // zone record as they are now, once that is no longer the day it marks: so a new zone is
  // followed whether or not a message told of it. A view that showed the month of the day it
  // marked shows the new day's month; a month the user picked stays. Nothing, and no repaint,
  // while the day is the same. True when the day moved.
  bool FollowToday();
  bool OnYearPopupNotify(void* notify);
  bool OnMonthPopupNotify(void* notify);

  WORD GetShownYear() const { return m_wYear; }
  WORD GetShownMonth() const { return m_wMonth; }
  WORD GetShownDay() const { return m_wDay; }

  // The name format read from a skin file when it holds exactly one "%d" and no other '%', so
  // that the file cannot hand the formatter conversions without arguments; else the default.
  static KivLib::CKivString CheckNameFormat(const KivLib::CKivString& value, const wchar_t* def);
  // "@list:n" of the lunar line for a date: its solar term, else the lunar month on a month's
  // first day, else the lunar day.
  KivLib::CKivString GetLunarImage(WORD year, WORD month, WORD day) const;
  static bool IsHoliday(WORD year, WORD month, WORD day);

 private:
  // The year or month panel of a section: its digit controls (units first), its image list and
  // the delegate that hears its pop-up. Null, with the digits null and no list, when missing.
  KivLib::CControlUI* LoadDigitPanel(CIniFile* config, const wchar_t* section, const wchar_t* panelName,
                                     const wchar_t* const (*keys)[2], int count, KivLib::CControlUI** digits,
                                     KivLib::CKivString& images,
                                     bool (CCalendarFrameManager::*onPopup)(void*));
  // ShowMonth with today's date already taken, so that the day marked is the day compared.
  void ShowMonthMarking(WORD year, WORD month, WORD day, const SYSTEMTIME& today);
  void FillMonthGrid(WORD year, WORD month, WORD day);
  void FillLunarLine();
  // Row r (0 to 5) of a grid, found by its name format in the frame panel; null when missing.
  KivLib::CControlUI* FindRow(const KivLib::CKivString& format, int row) const;
  static KivLib::CControlUI* FindCell(KivLib::CControlUI* row, const KivLib::CKivString& format, int cell);
  // The pop-up window that sent a notification, or null.
  static KivLib::CKivWnd* PopupOf(const KivLib::tagUINOTIFY* notify);
  void ClosePopup(KivLib::CKivWnd* popup);
  void PageYears(KivLib::CKivWnd* popup, bool next);

  WORD m_wYear;
  WORD m_wMonth;
  WORD m_wDay;
  // The date the grid marks as today, the system's local date when it was marked.
  WORD m_wTodayYear;
  WORD m_wTodayMonth;
  WORD m_wTodayDay;
  KivLib::CControlUI* m_pYearDigits[4];   // units, tens, hundreds, thousands
  KivLib::CControlUI* m_pMonthDigits[2];  // units, tens
  KivLib::CControlUI* m_pDatePanel;
  KivLib::CControlUI* m_pInfoPanel;
  KivLib::CControlUI* m_pYearPanel;
  KivLib::CControlUI* m_pMonthPanel;
  KivLib::CKivString m_strDayCellName;
  KivLib::CKivString m_strWeekRowName;
  KivLib::CKivString m_strInfoCellName;
  KivLib::CKivString m_strInfoRowName;
  KivLib::CKivString m_strYearImages;
  KivLib::CKivString m_strMonthImages;
  KivLib::CKivString m_strNormalStyle;
  KivLib::CKivString m_strOutDayStyle;
  KivLib::CKivString m_strSelectStyle;
  KivLib::CKivString m_strTodayStyle;
  KivLib::CKivString m_strHolidayStyle;
  KivLib::CKivString m_strInfoLabelName;
  KivLib::CKivString m_strLunarDayImages;
  KivLib::CKivString m_strLunarMonthImages;
  KivLib::CKivString m_strSolarTermImages;
};
