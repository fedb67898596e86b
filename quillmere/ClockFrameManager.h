// The clock header of the calendar window: today's date, weekday and lunar year, month and day as
// image parts, and a clock of hours and minutes with seconds or a blinking colon. It shows the
// system's own local time until the user chooses a zone of whole hours in the time-zone dialog,
// which it then keeps, and the window with it for the clocks of later skins. It drives the
// window's timer 101.
#pragma once

#include "quillmere/BaseFrameManager.h"

// The period of the window's timer 101 that drives the clock.
constexpr UINT kClockTimerElapse = 500;
// The clock menu's command that opens the time-zone dialog.
constexpr unsigned kMenuTimeZone = 11401;

class CClockFrameManager final : public CBaseFrameManager {
 public:
  explicit CClockFrameManager(CDesktopCalendar* owner);
  ~CClockFrameManager();

  bool OnEvent(KivLib::tagUINOTIFY* notify) override;
  bool LoadConfig(CIniFile* config) override;

  // Timer 101 of the window; any other id clears the handled flag. Always 0.
  LRESULT ClockTick(UINT message, UINT_PTR id, LPARAM lParam, BOOL& handled);
  // Draws everything again for the current zone time.
  void RefreshClock();
  // The system's zone or time may have changed: a clock that shows the system's zone shows the new
  // time at once, and one set to another zone in the dialog keeps it.
  void FollowSystemZone();
  bool ShowTimeZoneDialog();

  // The whole-hour zone the time-zone dialog preselects: the one chosen there, or the whole hour
  // the system's zone falls in while the clock shows the system's time.
  int GetZoneOffset() const;
  // The clock keeps a zone of whole hours from now on, as a choice in the dialog does.
  void SetZoneOffset(int offset);
  bool ShowsSystemZone() const { return m_bSystemZone; }
  bool IsSecondShown() const { return m_bSecondShown; }
  // The seconds' units digit, null when the layout has none: test builds count its paints.
  KivLib::CControlUI* GetSecondUnits() const { return m_pSecondDigits[0]; }

 private:
  void SetDate(WORD year, WORD month, WORD day);
  void SetLunarParts(WORD lunarYear, WORD lunarMonth, WORD lunarDay);
  void DrawHour();
  void DrawMinute();
  void DrawSecond();
  void DrawColon(WORD milliseconds);
  // The time the clock shows now: the system's local time, or that of the zone chosen.
  SYSTEMTIME GetClockTime() const;

  // True until the user chooses a zone in the dialog: the clock then shows the system's own time,
  // read with the system's zone record at every tick.
  bool m_bSystemZone;
  // The zone of whole hours the user chose; unused while the clock shows the system's zone.
  int m_nZoneOffset;
  WORD m_wYear;
  WORD m_wMonth;
  WORD m_wDay;
  bool m_bSecondShown;
  bool m_bWeekDigits;
  bool m_bLunarDayDigits;
  WORD m_wHour;
  WORD m_wMinute;
  WORD m_wSecond;
  KivLib::CControlUI* m_pDatePanel;
  KivLib::CControlUI* m_pYearPanel;
  KivLib::CControlUI* m_pYearDigits[4];  // units, tens, hundreds, thousands
  KivLib::CControlUI* m_pMonthPanel;
  KivLib::CControlUI* m_pMonthDigits[2];  // units, tens
  KivLib::CControlUI* m_pDayPanel;
  KivLib::CControlUI* m_pDayDigits[2];
  KivLib::CControlUI* m_pWeekPanel;
  KivLib::CControlUI* m_pWeekDay;
  KivLib::CControlUI* m_pLunarYearPanel;
  KivLib::CControlUI* m_pStemBranchText;
  KivLib::CControlUI* m_pStemBranchZodiacText;
  KivLib::CControlUI* m_pStemImage;
  KivLib::CControlUI* m_pBranchImage;
  KivLib::CControlUI* m_pZodiacImage;
  KivLib::CControlUI* m_pLunarMonthPanel;
  KivLib::CControlUI* m_pLunarMonth;
  KivLib::CControlUI* m_pLunarMonthDigits[2];
  KivLib::CControlUI* m_pLunarDayPanel;
  KivLib::CControlUI* m_pLunarDayDigits[2];
  KivLib::CControlUI* m_pTimePanel;
  KivLib::CControlUI* m_pHourPanel;
  KivLib::CControlUI* m_pHourDigits[2];
  KivLib::CControlUI* m_pMinutePanel;
  KivLib::CControlUI* m_pMinuteDigits[2];
  KivLib::CControlUI* m_pColon;
  KivLib::CControlUI* m_pSecondPanel;
  KivLib::CControlUI* m_pSecondDigits[2];
  KivLib::CKivString m_strDateImages;
  KivLib::CKivString m_strTimeImages;
  KivLib::CKivString m_strWeekImages;
  KivLib::CKivString m_strStemImages;
  KivLib::CKivString m_strBranchImages;
  KivLib::CKivString m_strZodiacImages;
  KivLib::CKivString m_strLunarMonthImages;
  KivLib::CKivString m_strLunarDayImages;
};
