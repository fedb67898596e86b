/*
 * Fills the clock header's controls with the date, weekday, lunar date and time, and keeps them
 * current from the window's timer. LoadConfig must run first: it finds the controls and image
 * lists, draws once through RefreshClock and starts the timer. From then on ClockTick compares the
 * time with the stored fields, redraws only the parts that differ and invalidates just the area
 * they cover. GetClockTime is the one source of time for both paths, so a zone chosen in the
 * dialog reaches the full draw and the ticks alike. A control the layout lacks leaves its pointer
 * null, and the drawing methods test their panels before they draw.
 */
#include "quillmere/ClockFrameManager.h"

#include <cwchar>

#include "kivlib/basic/CalendarUI.h"
#include "kivlib/control/FramePanelUI.h"
#include "kivlib/core/IniFile.h"
#include "quillmere/DesktopCalendar.h"
#include "quillmere/FrameTime.h"
#include "quillmere/MainFrame.h"
#include "quillmere/TimeZoneDialog.h"

using namespace KivLib;

namespace {

// Indexed from 0 by the lunar year's remainders in SetLunarParts. Branches and zodiacs share one
// index, so the order of these two must stay in step.
const wchar_t kStems[] = L"甲乙丙丁戊己庚辛壬癸";
const wchar_t kBranches[] = L"子丑寅卯辰巳午未申酉戌亥";
const wchar_t kZodiacs[] = L"鼠牛虎兔龙蛇马羊猴鸡狗猪";

// Works on an upper-case copy, so "sz" counts as well. Any other text, the default "HZ" included,
// means no digit numbering.
bool IsDigitNumbering(const CKivString& type) {
  CKivString upper = type;
  upper.MakeUpper();
  return upper == L"SZ";
}

}  // namespace

CClockFrameManager::CClockFrameManager(CDesktopCalendar* owner)
    : CBaseFrameManager(owner),
      m_bSystemZone(true),
      m_nZoneOffset(0),
      m_wYear(0),
      m_wMonth(0),
      m_wDay(0),
      m_bSecondShown(true),
      m_bWeekDigits(false),
      m_bLunarDayDigits(false),
      m_wHour(0),
      m_wMinute(0),
      m_wSecond(0),
      m_pDatePanel(nullptr),
      m_pYearPanel(nullptr),
      m_pYearDigits(),
      m_pMonthPanel(nullptr),
      m_pMonthDigits(),
      m_pDayPanel(nullptr),
      m_pDayDigits(),
      m_pWeekPanel(nullptr),
      m_pWeekDay(nullptr),
      m_pLunarYearPanel(nullptr),
      m_pStemBranchText(nullptr),
      m_pStemBranchZodiacText(nullptr),
      m_pStemImage(nullptr),
      m_pBranchImage(nullptr),
      m_pZodiacImage(nullptr),
      m_pLunarMonthPanel(nullptr),
      m_pLunarMonth(nullptr),
      m_pLunarMonthDigits(),
      m_pLunarDayPanel(nullptr),
      m_pLunarDayDigits(),
      m_pTimePanel(nullptr),
      m_pHourPanel(nullptr),
      m_pHourDigits(),
      m_pMinutePanel(nullptr),
      m_pMinuteDigits(),
      m_pColon(nullptr),
      m_pSecondPanel(nullptr),
      m_pSecondDigits() {}

CClockFrameManager::~CClockFrameManager() {}

// A missing control is no failure: the result is true whatever was found. Without a config the
// seconds are shown.
bool CClockFrameManager::LoadConfig(CIniFile* config) {
  // Each control is looked up by its configured name inside the panel of the row's parent member,
  // or in the frame panel when the row names none; panels come before what lies in them.
  struct tagLOOKUP {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* def;
    CControlUI** slot;
    // The address of the parent member, not its value: the table is built before any lookup has
    // run, when the panel pointers are not filled in yet.
    CControlUI* const* parent;
  };
  const tagLOOKUP lookups[] = {
      {L"date", L"panel", L"HEADER_PANEL_DATE", &m_pDatePanel, nullptr},
      {L"year", L"panel", L"HEADER_PANEL_YEAR", &m_pYearPanel, &m_pDatePanel},
      {L"year", L"year_1000", L"YEAR_1000", &m_pYearDigits[3], &m_pYearPanel},
      {L"year", L"year_100", L"YEAR_100", &m_pYearDigits[2], &m_pYearPanel},
      {L"year", L"year_10", L"YEAR_10", &m_pYearDigits[1], &m_pYearPanel},
      {L"year", L"year_0", L"YEAR_0", &m_pYearDigits[0], &m_pYearPanel},
      {L"month", L"panel", L"HEADER_PANEL_MONTH", &m_pMonthPanel, &m_pDatePanel},
      {L"month", L"month_10", L"MONTH_10", &m_pMonthDigits[1], &m_pMonthPanel},
      {L"month", L"month_0", L"MONTH_0", &m_pMonthDigits[0], &m_pMonthPanel},
      {L"day", L"panel", L"HEADER_PANEL_DAY", &m_pDayPanel, &m_pDatePanel},
      {L"day", L"day_10", L"DAY_10", &m_pDayDigits[1], &m_pDayPanel},
      {L"day", L"day_0", L"DAY_0", &m_pDayDigits[0], &m_pDayPanel},
      {L"week", L"panel", L"HEADER_PANEL_WEEKDAY", &m_pWeekPanel, nullptr},
      {L"week", L"day", L"WEEK_DAY", &m_pWeekDay, &m_pWeekPanel},
      {L"lunar_year", L"panel", L"HEADER_PANEL_LUNAR_YEAR", &m_pLunarYearPanel, nullptr},
      {L"lunar_year", L"year_td", L"YEAR_TD", &m_pStemBranchText, &m_pLunarYearPanel},
      {L"lunar_year", L"year_tds", L"YEAR_TDS", &m_pStemBranchZodiacText, &m_pLunarYearPanel},
      {L"lunar_year", L"year_tg", L"YEAR_TG", &m_pStemImage, &m_pLunarYearPanel},
      {L"lunar_year", L"year_dz", L"YEAR_DZ", &m_pBranchImage, &m_pLunarYearPanel},
      {L"lunar_year", L"year_sx", L"YEAR_SX", &m_pZodiacImage, &m_pLunarYearPanel},
      {L"lunar_month", L"panel", L"HEADER_PANEL_LUNAR_MONTH", &m_pLunarMonthPanel, nullptr},
      {L"lunar_month", L"month", L"MONTH", &m_pLunarMonth, &m_pLunarMonthPanel},
      {L"lunar_month", L"month_0", L"MONTH_0", &m_pLunarMonthDigits[0], &m_pLunarMonthPanel},
      {L"lunar_month", L"month_10", L"MONTH_10", &m_pLunarMonthDigits[1], &m_pLunarMonthPanel},
      {L"lunar_day", L"panel", L"HEADER_PANEL_LUNAR_DAY", &m_pLunarDayPanel, nullptr},
      {L"lunar_day", L"day_10", L"DAY_10", &m_pLunarDayDigits[1], &m_pLunarDayPanel},
      {L"lunar_day", L"day_0", L"DAY_0", &m_pLunarDayDigits[0], &m_pLunarDayPanel},
      {L"time", L"panel", L"HEADER_PANEL_TIME", &m_pTimePanel, nullptr},
      {L"hour", L"panel", L"HEADER_PANEL_TIME_HOUR", &m_pHourPanel, &m_pTimePanel},
      {L"hour", L"hour_10", L"HOUR_10", &m_pHourDigits[1], &m_pHourPanel},
      {L"hour", L"hour_0", L"HOUR_0", &m_pHourDigits[0], &m_pHourPanel},
      {L"minute", L"panel", L"HEADER_PANEL_TIME_MINUTE", &m_pMinutePanel, &m_pTimePanel},
      {L"minute", L"minute_10", L"MINUTE_10", &m_pMinuteDigits[1], &m_pMinutePanel},
      {L"minute", L"minute_0", L"MINUTE_0", &m_pMinuteDigits[0], &m_pMinutePanel},
      {L"minute", L"colon", L"MINUTE_COLON", &m_pColon, &m_pMinutePanel},
      {L"second", L"panel", L"HEADER_PANEL_TIME_SECOND", &m_pSecondPanel, &m_pTimePanel},
      {L"second", L"second_10", L"SECOND_10", &m_pSecondDigits[1], &m_pSecondPanel},
      {L"second", L"second_0", L"SECOND_0", &m_pSecondDigits[0], &m_pSecondPanel},
  };
  for (const tagLOOKUP& lookup : lookups) {
    // Read at the row's turn, after an earlier row has filled the member. YEAR_10, for example, is
    // sought in the panel that the HEADER_PANEL_YEAR row stored three rows before.
    CControlUI* parent = lookup.parent ? *lookup.parent : m_pFramePanel;
    *lookup.slot = FindIn(parent, ReadText(config, lookup.section, lookup.key, lookup.def));
  }
  m_strDateImages = ReadText(config, L"date", L"img_ymd", L"num_digital");
  m_bWeekDigits = IsDigitNumbering(ReadText(config, L"week", L"num_type", L"HZ"));
  m_strWeekImages = ReadText(config, L"week", L"num_images", L"WD");
  m_strStemImages = ReadText(config, L"lunar_year", L"tg_images", L"TG");
  m_strBranchImages = ReadText(config, L"lunar_year", L"dz_images", L"DZ");
  m_strZodiacImages = ReadText(config, L"lunar_year", L"sx_images", L"SX");
  m_strLunarMonthImages = ReadText(config, L"lunar_month", L"num_images", L"LM");
  m_bLunarDayDigits = IsDigitNumbering(ReadText(config, L"lunar_day", L"num_type", L"HZ"));
  m_strLunarDayImages = ReadText(config, L"lunar_day", L"num_images", L"LD");
  // With the seconds switched off, the colon blinks instead.
  m_bSecondShown = config ? config->GetParamValue(L"time", L"second_display", true) : true;
  m_strTimeImages = ReadText(config, L"time", L"num_images", L"num_digital");

  // Comes after all the lookups and image names, which the drawing reads. It also fills the stored
  // fields that the first tick compares against.
  RefreshClock();
  if (m_pOwner) StartWindowTimer(m_pOwner->GetHWND(), TIMER_CLOCK, kClockTimerElapse);
  return true;
}

int CClockFrameManager::GetZoneOffset() const {
  return m_bSystemZone ? GetSystemZoneOffset() : m_nZoneOffset;
}

// Draws nothing itself; the dialog's path calls RefreshClock right after. Nothing in this class
// turns the system's zone on again, so the choice holds for the manager's life.
void CClockFrameManager::SetZoneOffset(int offset) {
  m_bSystemZone = false;
  m_nZoneOffset = offset;
}

SYSTEMTIME CClockFrameManager::GetClockTime() const {
  return m_bSystemZone ? GetSystemLocalTime() : GetZoneTime(m_nZoneOffset);
}

// Stores the fields before drawing, because DrawHour, DrawMinute and DrawSecond take their values
// from the members. It does not invalidate the panel; FollowSystemZone and OnEvent do that after
// it.
void CClockFrameManager::RefreshClock() {
  const SYSTEMTIME now = GetClockTime();
  m_wHour = now.wHour;
  m_wMinute = now.wMinute;
  m_wSecond = now.wSecond;
  m_wYear = now.wYear;
  m_wMonth = now.wMonth;
  m_wDay = now.wDay;
  SetDate(m_wYear, m_wMonth, m_wDay);
  // A layout without a time panel still gets its date.
  if (!m_pTimePanel) return;
  DrawHour();
  DrawMinute();
  if (m_bSecondShown)
    DrawSecond();
  else
    DrawColon(now.wMilliseconds);
}

void CClockFrameManager::FollowSystemZone() {
  if (!m_bSystemZone) return;
  RefreshClock();
  // The whole panel, since a change of zone may alter the date, the lunar parts and the time
  // together.
  if (m_pFramePanel) m_pFramePanel->Invalidate();
}

LRESULT CClockFrameManager::ClockTick(UINT, UINT_PTR id, LPARAM, BOOL& handled) {
  if (id != TIMER_CLOCK) {
    handled = FALSE;
    return 0;
  }
  // Only what this tick changes is repainted: the colon, the seconds, a digit at the minute.
  TakeChangedArea();
  // One reading serves the whole tick, so the date and the time cannot come from different sides
  // of midnight.
  const SYSTEMTIME now = GetClockTime();
  // Tested for difference, not for later, so a clock set back or a zone further west is followed
  // too.
  if (now.wYear != m_wYear || now.wMonth != m_wMonth || now.wDay != m_wDay) {
    m_wYear = now.wYear;
    m_wMonth = now.wMonth;
    m_wDay = now.wDay;
    SetDate(m_wYear, m_wMonth, m_wDay);
  }
  // From 09:59:59 to 10:00:00 the hour, minute and second are all drawn; from 10:00:59 to 10:01:00
  // only the minute and second are.
  if (now.wHour != m_wHour) {
    m_wHour = now.wHour;
    DrawHour();
  }
  if (now.wMinute != m_wMinute) {
    m_wMinute = now.wMinute;
    DrawMinute();
  }
  // The colon depends on the milliseconds, so it is set at every tick. The seconds are drawn only
  // when they differ: at two ticks a second, about every other one finds nothing to do.
  if (!m_bSecondShown) {
    DrawColon(now.wMilliseconds);
  } else if (now.wSecond != m_wSecond) {
    m_wSecond = now.wSecond;
    DrawSecond();
  }
  const RECT changed = TakeChangedArea();
  if (m_pFramePanel && !::IsRectEmpty(&changed)) m_pFramePanel->InvalidateRect(changed);
  return 0;
}

// Each part has its own range and panel check, so one that fails leaves the others to be drawn.
void CClockFrameManager::SetDate(WORD year, WORD month, WORD day) {
  if (year <= 9999 && m_pYearPanel) SetDigitImages(m_pYearDigits, 4, m_strDateImages, year);
  if (month >= 1 && month <= 12 && m_pMonthPanel) SetDigitImages(m_pMonthDigits, 2, m_strDateImages, month);
  if (day < 32 && m_pDayPanel) SetDigitImages(m_pDayDigits, 2, m_strDateImages, day);
  // The engine's own date arithmetic, not the runtime's mktime, which knows no date before 1970.
  WORD weekday = 0, dayOfYear = 0;
  // For a date the engine refuses, the weekday and lunar parts keep what they showed.
  if (!CCalendarUI::GetDayFromDate(year, month, day, weekday, dayOfYear)) return;
  // Weekday 0 takes part 7 when the week is numbered in digits, and part 0 otherwise; 1 to 6 are
  // the same in both.
  if (weekday <= 6 && m_pWeekPanel && m_pWeekDay)
    SetImagePart(m_pWeekDay, m_strWeekImages, weekday == 0 && m_bWeekDigits ? 7 : weekday);
  WORD lunarYear = 0, lunarMonth = 0, lunarDay = 0;
  // Outside the lunar tables there is no stem or branch to index: the lunar parts stay.
  if (GetLunarDate(year, month, day, lunarYear, lunarMonth, lunarDay))
    SetLunarParts(lunarYear, lunarMonth, lunarDay);
}

void CClockFrameManager::SetLunarParts(WORD lunarYear, WORD lunarMonth, WORD lunarDay) {
  if (lunarYear <= 9999 && m_pLunarYearPanel) {
    // The cycles of ten and twelve both start at year 4. For 2024 the stem is 2020 % 10 = 0 (甲)
    // and the branch 2020 % 12 = 4 (辰, zodiac 龙). The year must be 4 or later, since a negative
    // remainder would index before the tables.
    const int stem = (lunarYear - 4) % 10, branch = (lunarYear - 4) % 12;
    if (m_pStemBranchText || m_pStemBranchZodiacText) {
      // The plain text control ends after two characters, the other gets the zodiac as a third: 甲辰
      // or 甲辰龙 for 2024. When the layout has both, only the plain one is filled.
      const wchar_t text[4] = {kStems[stem], kBranches[branch], m_pStemBranchText ? L'\0' : kZodiacs[branch],
                               L'\0'};
      CControlUI* target = m_pStemBranchText ? m_pStemBranchText : m_pStemBranchZodiacText;
      const wchar_t* shown = target->GetText();
      // The same text is not set again, so it adds nothing to the area to repaint.
      if (!shown || wcscmp(shown, text) != 0) {
        target->SetText(text);
        MarkChanged(target);
      }
    } else {
      SetImagePart(m_pStemImage, m_strStemImages, stem);
      SetImagePart(m_pBranchImage, m_strBranchImages, branch);
      SetImagePart(m_pZodiacImage, m_strZodiacImages, branch);
    }
  }
  // One list serves two forms: a single image counted from 0, and two digits. Month 12 gives part
  // 11 for the single image, and 2 and 1 for units and tens.
  if (lunarMonth <= 12 && m_pLunarMonthPanel) {
    SetImagePart(m_pLunarMonth, m_strLunarMonthImages, lunarMonth - 1);
    SetImagePart(m_pLunarMonthDigits[0], m_strLunarMonthImages, lunarMonth % 10);
    SetImagePart(m_pLunarMonthDigits[1], m_strLunarMonthImages, lunarMonth / 10);
  }
  if (lunarDay <= 30 && m_pLunarDayPanel) {
    if (m_bLunarDayDigits) {
      SetDigitImages(m_pLunarDayDigits, 2, m_strLunarDayImages, lunarDay);
      return;
    }
    // One list serves tens and units: "10", "20" and "3" as tens, "10" as the units of thirty.
    const wchar_t* tens = lunarDay >= 30 ? L"3" : lunarDay >= 20 ? L"20" : lunarDay >= 10 ? L"10" : L"0";
    // Day 7 gives tens "0" and units "7", day 20 gives "20" and "0", day 23 gives "20" and "3",
    // and day 30 gives "3" and "10".
    const wchar_t units[2] = {static_cast<wchar_t>(L'0' + lunarDay % 10), L'\0'};
    SetImagePart(m_pLunarDayDigits[1], m_strLunarDayImages, tens);
    SetImagePart(m_pLunarDayDigits[0], m_strLunarDayImages, lunarDay >= 30 ? L"10" : units);
  }
}

// An hour out of range, or a layout without the panel, leaves the digits as they are; the minute
// and second do the same.
void CClockFrameManager::DrawHour() {
  if (m_wHour <= 24 && m_pHourPanel) SetDigitImages(m_pHourDigits, 2, m_strTimeImages, m_wHour);
}

void CClockFrameManager::DrawMinute() {
  if (m_wMinute <= 59 && m_pMinutePanel) SetDigitImages(m_pMinuteDigits, 2, m_strTimeImages, m_wMinute);
}

void CClockFrameManager::DrawSecond() {
  if (m_wSecond <= 59 && m_pSecondPanel) SetDigitImages(m_pSecondDigits, 2, m_strTimeImages, m_wSecond);
}

void CClockFrameManager::DrawColon(WORD milliseconds) {
  if (!m_pColon) return;
  // The control's user data holds its image, so the colon can be blanked and brought back. It
  // shows from 0 to 500 milliseconds and is blank from 501 to 999.
  SetBkImageTracked(m_pColon, milliseconds > 500 ? nullptr : m_pColon->GetUserData());
}

bool CClockFrameManager::OnEvent(tagUINOTIFY* notify) {
  if (!notify || !notify->sender || !notify->sender->IsName(L"CLOCK_FRAME_PANEL")) return false;
  if (notify->code == KivLib::UINOTIFY_MENUCOMMAND &&
      static_cast<unsigned>(notify->lParam) == kMenuTimeZone) {
    // Taken before the dialog, which this manager may not outlive. ShowTimeZoneDialog returns true
    // in that case too, so its result cannot tell; the token must be tested before any member is
    // read.
    const CLiveness::Token alive = m_liveness.GetToken();
    ShowTimeZoneDialog();
    if (*alive && m_pFramePanel) m_pFramePanel->Invalidate();
    return true;
  }
  return PassMenuNotify(notify);
}

bool CClockFrameManager::ShowTimeZoneDialog() {
  // A skin, a display mode or exit asked for meanwhile would delete this manager under the
  // dialog; the frame holds them until the dialog has closed and the clock has its zone.
  CMainFrame::CDialogScope dialog(m_pOwner ? m_pOwner->m_pMainFrame : nullptr);
  // Goes in as the zone to preselect and comes back as the one chosen.
  int offset = GetZoneOffset();
  const CLiveness::Token alive = m_liveness.GetToken();
  // The dialog's loop may end the calendar window, by a command or from outside the program, and
  // this manager with it; the choice then has no clock to go to. OK with the selection untouched
  // is no choice: a clock on the system's time stays on it, to the minute.
  if (!RunTimeZoneDialog(m_pFramePanel, offset) || !*alive) return true;
  // Set before the refresh, which reads the time through the new zone.
  SetZoneOffset(offset);
  RefreshClock();
  return true;
}
