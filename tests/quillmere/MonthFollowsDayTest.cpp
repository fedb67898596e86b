// The month view marks the system's own day, and a clock that shows the system's zone its own
// time, whatever moves the day: the first tick after midnight, the system's time set by hand, a
// new time zone with or without a message, a wake from sleep days later; and in every zone of the
// world, off the whole hour or past twelve hours east included.
// The program runs from its shipped files in each shipped skin, in normal mode and embedded in a
// fake shell's desktop. "Now" and the system's zone are the test's; the clock's timer is the
// window's own, and the system's messages go to the program's top-level windows as the system
// sends them. A month the user picked in the pop-up stays across midnight, and a zone the user
// chose for the clock stays the clock's.
#include <gtest/gtest.h>

#include <cwchar>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/ResourceTestSupport.h"
#include "kivlib/collection/SelectUI.h"
#include "kivlib/control/ControlUI.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/core/ResourceManager.h"
#include "quillmere/FrameTestSupport.h"
#include "quillmere/MessagePump.h"
#include "quillmere/PlatformProbes.h"
#include "quillmere/ShippedProgram.h"
#include "quillmere/SkinTestSupport.h"
#include "quillmere/StepPlayer.h"
#include "support/ForeignDesktop.h"

namespace month_follows_day {

using KivLib::CControlUI;
using quillmeretest::Centre;
using quillmeretest::ClickAt;
using quillmeretest::FixedFrameTime;
using quillmeretest::PumpMessagesUntil;
using quillmeretest::Utc;

// The system's zone of most rows: UTC+8.
constexpr LONG kChina = -480;

// A switch between standard and daylight time as a zone record keeps it: on the given Sunday of
// the month (5 the last), at the local time given.
SYSTEMTIME OnSunday(WORD month, WORD sunday, WORD hour, WORD minute = 0) {
  // Year 0, weekday 0 (Sunday): a rule for every year.
  return SYSTEMTIME{0, month, 0, sunday, hour, minute, 0, 0};
}

// A zone record as the system gives it; without daylight saving when no daylight bias is given.
TIME_ZONE_INFORMATION ZoneRecord(LONG bias, LONG daylightBias = 0, SYSTEMTIME daylightStart = {},
                                 SYSTEMTIME standardStart = {}) {
  TIME_ZONE_INFORMATION zone = {};
  zone.Bias = bias;
  zone.DaylightBias = daylightBias;
  zone.DaylightDate = daylightStart;
  zone.StandardDate = standardStart;
  return zone;
}

const TIME_ZONE_INFORMATION kIndia = ZoneRecord(-330);
const TIME_ZONE_INFORMATION kNepal = ZoneRecord(-345);
const TIME_ZONE_INFORMATION kMyanmar = ZoneRecord(-390);
const TIME_ZONE_INFORMATION kNewfoundland = ZoneRecord(210, -60, OnSunday(3, 2, 2), OnSunday(11, 1, 2));
const TIME_ZONE_INFORMATION kAdelaide = ZoneRecord(-570, -60, OnSunday(10, 1, 2), OnSunday(4, 1, 3));
// Lord Howe Island moves its clocks by half an hour.
const TIME_ZONE_INFORMATION kLordHowe = ZoneRecord(-630, -30, OnSunday(10, 1, 2), OnSunday(4, 1, 2));
const TIME_ZONE_INFORMATION kChatham = ZoneRecord(-765, -60, OnSunday(9, 5, 2, 45), OnSunday(4, 1, 3, 45));
const TIME_ZONE_INFORMATION kTonga = ZoneRecord(-780);
const TIME_ZONE_INFORMATION kKiribati = ZoneRecord(-840);
const TIME_ZONE_INFORMATION kDateline = ZoneRecord(720);
const TIME_ZONE_INFORMATION kChinaZone = ZoneRecord(kChina);

struct tagRUN {
  const char* name;
  const wchar_t* skin;
  int zorder;
};

void PrintTo(const tagRUN& run, std::ostream* out) { *out << run.name; }

// The part number of the image reference "@list:part" a control shows, as a decimal digit.
wchar_t DigitOf(CControlUI* control) {
  const wchar_t* image = control ? control->GetBkImage() : nullptr;
  const wchar_t* colon = image ? std::wcsrchr(image, L':') : nullptr;
  return colon && colon[1] >= L'0' && colon[1] <= L'9' && !colon[2] ? colon[1] : L'?';
}

// The digits the named controls of a panel show, in order.
std::wstring DigitsIn(CControlUI* root, const wchar_t* panelName, std::vector<const wchar_t*> names) {
  CControlUI* panel = root ? root->GetControlByName(panelName) : nullptr;
  std::wstring digits;
  for (const wchar_t* name : names) digits += DigitOf(panel ? panel->GetControlByName(name) : nullptr);
  return digits;
}

BOOL CALLBACK NoteWindow(HWND window, LPARAM found) {
  reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
  return TRUE;
}

// The system tells its top-level windows of a change: here those of this thread, the program's.
void TellTopLevelWindows(UINT message, WPARAM wParam, LPARAM lParam) {
  std::vector<HWND> windows;
  ::EnumThreadWindows(::GetCurrentThreadId(), NoteWindow, reinterpret_cast<LPARAM>(&windows));
  for (HWND window : windows)
    if (::IsWindow(window)) ::SendMessageW(window, message, wParam, lParam);
}

// How the day moves under the calendar.
enum Jump {
  BY_TICK,        // nothing tells the program: its clock's next tick finds the new time
  BY_TIMECHANGE,  // the system's time, date or zone set: WM_TIMECHANGE
  BY_REGIONAL,    // the regional settings changed: WM_SETTINGCHANGE with "intl"
  BY_RESUME,      // the machine woke from sleep: WM_POWERBROADCAST
};

class MonthFollowsDay : public quillmeretest::FrameTest, public testing::WithParamInterface<tagRUN> {
 protected:
  MonthFollowsDay() : clock_(Utc(2017, 6, 19, 6, 5, 0, 300)) {}

  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(calendarFiles_.Laid());
    ASSERT_EQ("", quillmeretest::LayShippedSettings(GetParam().zorder));
    ASSERT_EQ("", quillmeretest::StartInSkin(kivtest::Narrow(GetParam().skin)));
    SetSystemVersionSource(quillmeretest::ReportsWindows8);
    if (GetParam().zorder == DISPLAYMODE_EMBEDDED) {
      desktop_ = std::make_unique<kivtest::ForeignDesktop>();
      ASSERT_NE(nullptr, desktop_->Window("listview")) << "the fake shell made no desktop";
    }
    previousMain_ = KivLib::CResourceManager::GetMainWindow();
    KivLib::CResourceManager::SetMainWindow(&frame_);
    // The clock's timer ticks as the window's own, only sooner than its half second.
    FixedFrameTime::RunTimersEvery() = 50;
    ASSERT_TRUE(CreateWithCalendar());
    ASSERT_EQ(std::wstring(GetParam().skin), std::wstring(Calendar()->m_strSkinName));
    if (GetParam().zorder == DISPLAYMODE_EMBEDDED) {
      ASSERT_EQ(desktop_->Window("listview"), ::GetAncestor(Calendar()->GetHWND(), GA_PARENT));
    }
  }
  void TearDown() override {
    const KivLib::CKivString config = GetConfigFilePath();
    FrameTest::TearDown();
    desktop_.reset();
    SetSystemVersionSource(nullptr);
    KivLib::CResourceManager::SetMainWindow(previousMain_);
    ::DeleteFileW(config);
  }

  CDesktopCalendar* Calendar() const { return frame_.m_pCalendar; }
  CControlUI* Find(const wchar_t* name) const { return Calendar()->GetControlByName(name); }

  // The day the clock header shows, as "yyyymmdd".
  std::wstring HeaderDay() const {
    CControlUI* date = Find(L"HEADER_PANEL_DATE");
    return DigitsIn(date, L"HEADER_PANEL_YEAR", {L"YEAR_1000", L"YEAR_100", L"YEAR_10", L"YEAR_0"}) +
           DigitsIn(date, L"HEADER_PANEL_MONTH", {L"MONTH_10", L"MONTH_0"}) +
           DigitsIn(date, L"HEADER_PANEL_DAY", {L"DAY_10", L"DAY_0"});
  }
  // The month the month view shows by its digits, as "yyyymm".
  std::wstring ShownMonth() const {
    CControlUI* view = Find(L"CALENDAR_FRAME_PANEL");
    return DigitsIn(view, L"CALENDAR_PANEL_YEAR",
                    {L"CAL_YEAR_1000", L"CAL_YEAR_100", L"CAL_YEAR_10", L"CAL_YEAR_0"}) +
           DigitsIn(view, L"CALENDAR_PANEL_MONTH", {L"CAL_MONTH_10", L"CAL_MONTH_0"});
  }
  // Day cell c (1 to 7) of week row r (1 to 6) of the grid, and the lunar label under it.
  CControlUI* Cell(int r, int c) const {
    CControlUI* row = Find((L"week_days_" + std::to_wstring(r)).c_str());
    return row ? row->GetControlByName((L"day_" + std::to_wstring(c)).c_str()) : nullptr;
  }
  CControlUI* LunarLabel(int r, int c) const {
    CControlUI* row = Find((L"week_panel_" + std::to_wstring(r)).c_str());
    CControlUI* cell = row ? row->GetControlByName((L"day_" + std::to_wstring(c)).c_str()) : nullptr;
    return cell ? cell->GetControlByName(L"date_text") : nullptr;
  }
  // The dates of the grid's cells in the today style, and the lunar text under the first.
  std::vector<std::wstring> MarkedToday(std::wstring* lunar = nullptr) const {
    std::vector<std::wstring> marked;
    for (int r = 1; r <= 6; ++r)
      for (int c = 1; c <= 7; ++c) {
        CControlUI* cell = Cell(r, c);
        const wchar_t* style = cell ? cell->GetStyleName() : nullptr;
        if (!style || std::wcscmp(style, L"today") != 0) continue;
        marked.push_back(cell->GetUserData() ? cell->GetUserData() : L"");
        CControlUI* label = LunarLabel(r, c);
        if (lunar && marked.size() == 1 && label && label->GetBkImage())
          *lunar = quillmeretest::ShippedImageTexts(L"calendar\\")[label->GetBkImage()];
      }
    return marked;
  }
  // The hour and minute the clock header shows, as "hhmm".
  std::wstring ClockTime() const {
    CControlUI* time = Find(L"HEADER_PANEL_TIME");
    return DigitsIn(time, L"HEADER_PANEL_TIME_HOUR", {L"HOUR_10", L"HOUR_0"}) +
           DigitsIn(time, L"HEADER_PANEL_TIME_MINUTE", {L"MINUTE_10", L"MINUTE_0"});
  }
  // The lunar year's stem and branch the header shows.
  std::wstring LunarYear() const {
    std::map<std::wstring, std::wstring> texts =
        quillmeretest::ShippedImageTexts(std::wstring(L"clock\\") + GetParam().skin + L"\\");
    std::wstring text;
    for (const wchar_t* name : {L"YEAR_TG", L"YEAR_DZ"}) {
      CControlUI* part = Find(name);
      text += part && part->GetBkImage() ? texts[part->GetBkImage()] : L"?";
    }
    return text;
  }

  // The calendar as it starts at the time: a skin shown anew reads today afresh.
  void StartAt(const SYSTEMTIME& utc, LONG bias, const std::wstring& today) {
    FixedFrameTime::Now() = utc;
    FixedFrameTime::Bias() = bias;
    ASSERT_TRUE(Calendar()->ApplySkin(GetParam().skin));
    ASSERT_EQ(today, HeaderDay());
    ASSERT_EQ(std::vector<std::wstring>{today}, MarkedToday());
  }
  // Runs this thread's messages until the calendar window's clock has ticked once more.
  bool PumpUntilClockTick() {
    const HWND calendar = Calendar()->GetHWND();
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < kivtest::kEventWaitMs) {
      MSG msg;
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
        if (msg.message == WM_TIMER && msg.hwnd == calendar && msg.wParam == TIMER_CLOCK) return true;
      }
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    return false;
  }
  // The user clicks a panel of the month view, and in the pop-up it opens the button at index.
  void PickFromPopup(const wchar_t* panelName, const wchar_t* popupPanel, int index) {
    CControlUI* panel = Find(panelName);
    ASSERT_NE(nullptr, panel);
    ASSERT_TRUE(ClickAt(Calendar()->GetHWND(), Centre(panel->GetRect())))
        << "the click would drag the window";
    KivLib::CKivWnd* popup = panel->GetPopupWindow();
    ASSERT_NE(nullptr, popup);
    CControlUI* button = nullptr;
    ASSERT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [&] {
      CControlUI* buttons = popup->FindControlFromNameMap(popupPanel);
      auto* list = buttons ? static_cast<KivLib::CPanelUI*>(buttons->GetInterface(L"Panel")) : nullptr;
      button = list ? list->GetControlAt(index, false) : nullptr;
      return button && button->GetRect().bottom > button->GetRect().top;
    }));
    ASSERT_TRUE(ClickAt(popup->GetHWND(), Centre(button->GetRect())));
    quillmeretest::DrainMessages();
  }

  FixedFrameTime clock_;
  quillmeretest::ShippedCalendarFolder calendarFiles_;
  std::unique_ptr<kivtest::ForeignDesktop> desktop_;
  KivLib::CKivWnd* previousMain_ = nullptr;
};

TEST_P(MonthFollowsDay, TheGridMarksTheDayTheHeaderShows) {
  const struct {
    const char* what;
    SYSTEMTIME before;
    LONG biasBefore;
    const wchar_t* dayBefore;
    SYSTEMTIME after;
    LONG biasAfter;
    Jump jump;
    const wchar_t* day;
    const wchar_t* lunarYear;   // the header's stem and branch, when the row looks at them
    const wchar_t* lunarToday;  // the lunar line under today, when the row looks at it
  } rows[] = {
      {"23:59:59 to 00:00:00 within a month", Utc(2017, 6, 19, 15, 59, 59, 600), kChina, L"20170619",
       Utc(2017, 6, 19, 16, 0, 0, 100), kChina, BY_TICK, L"20170620", nullptr, L"廿六"},
      {"the last day of a month to the first of the next", Utc(2017, 6, 30, 15, 59, 59, 600), kChina,
       L"20170630", Utc(2017, 6, 30, 16, 0, 0, 100), kChina, BY_TICK, L"20170701", nullptr, L"初八"},
      {"31 December to 1 January", Utc(2017, 12, 31, 15, 59, 59, 600), kChina, L"20171231",
       Utc(2017, 12, 31, 16, 0, 0, 100), kChina, BY_TICK, L"20180101", L"丁酉", L"十五"},
      {"the eve of the lunar new year to its first day", Utc(2018, 2, 15, 15, 59, 59, 600), kChina,
       L"20180215", Utc(2018, 2, 15, 16, 0, 0, 100), kChina, BY_TICK, L"20180216", L"戊戌", L"正月"},
      {"the system's time set back one day", Utc(2017, 7, 1, 2, 0), kChina, L"20170701",
       Utc(2017, 6, 30, 2, 0), kChina, BY_TIMECHANGE, L"20170630", nullptr, nullptr},
      {"a new zone of the regional settings, back across midnight", Utc(2017, 6, 19, 17, 0), kChina,
       L"20170620", Utc(2017, 6, 19, 17, 0), -300, BY_REGIONAL, L"20170619", nullptr, nullptr},
      {"the system's new zone, on across midnight into a month", Utc(2017, 6, 30, 14, 30), 0, L"20170630",
       Utc(2017, 6, 30, 14, 30), -600, BY_TIMECHANGE, L"20170701", nullptr, nullptr},
      {"a resume two days later", Utc(2017, 6, 19, 6, 0), kChina, L"20170619", Utc(2017, 6, 21, 6, 0), kChina,
       BY_RESUME, L"20170621", nullptr, nullptr},
      // The same day number in another month and another year is another day.
      {"a resume on 30 July after 30 June", Utc(2017, 6, 30, 6, 0), kChina, L"20170630",
       Utc(2017, 7, 30, 6, 0), kChina, BY_RESUME, L"20170730", nullptr, L"初八"},
      {"the system's date set a year ahead", Utc(2017, 6, 19, 6, 0), kChina, L"20170619",
       Utc(2018, 6, 19, 6, 0), kChina, BY_TIMECHANGE, L"20180619", L"戊戌", L"初六"},
      {"the system's zone from UTC+8 to UTC-5, and no message", Utc(2017, 6, 19, 17, 0), kChina, L"20170620",
       Utc(2017, 6, 19, 17, 0), 300, BY_TICK, L"20170619", nullptr, L"廿五"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    StartAt(row.before, row.biasBefore, row.dayBefore);
    FixedFrameTime::Now() = row.after;
    FixedFrameTime::Bias() = row.biasAfter;
    switch (row.jump) {
      case BY_TICK:
        break;
      case BY_TIMECHANGE:
        TellTopLevelWindows(WM_TIMECHANGE, 0, 0);
        break;
      case BY_REGIONAL:
        TellTopLevelWindows(WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
        break;
      case BY_RESUME:
        TellTopLevelWindows(WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
        break;
    }
    // A message moves the mark and the clock's date at once, before the clock's next tick.
    if (row.jump != BY_TICK) {
      EXPECT_EQ(row.day, HeaderDay());
      EXPECT_EQ(std::vector<std::wstring>{row.day}, MarkedToday());
      EXPECT_EQ(std::wstring(row.day).substr(0, 6), ShownMonth());
    }
    ASSERT_TRUE(PumpUntilClockTick());
    std::wstring lunar;
    EXPECT_EQ(row.day, HeaderDay());
    EXPECT_EQ(std::vector<std::wstring>{row.day}, MarkedToday(&lunar));
    EXPECT_EQ(std::wstring(row.day).substr(0, 6), ShownMonth());
    if (row.lunarYear) {
      EXPECT_EQ(row.lunarYear, LunarYear());
    }
    if (row.lunarToday) {
      EXPECT_EQ(row.lunarToday, lunar);
    }
  }
  // The new year shows in the year pop-up too: opened by a click, it marks the year on show.
  StartAt(Utc(2017, 12, 31, 15, 59, 59, 600), kChina, L"20171231");
  FixedFrameTime::Now() = Utc(2017, 12, 31, 16, 0, 0, 100);
  ASSERT_TRUE(PumpUntilClockTick());
  CControlUI* years = Find(L"CALENDAR_PANEL_YEAR");
  ASSERT_NE(nullptr, years);
  ASSERT_TRUE(ClickAt(Calendar()->GetHWND(), Centre(years->GetRect())));
  KivLib::CKivWnd* popup = years->GetPopupWindow();
  ASSERT_NE(nullptr, popup);
  CControlUI* page = popup->FindControlFromNameMap(L"YEAR_PANEL");
  auto* buttons = page ? static_cast<KivLib::CPanelUI*>(page->GetInterface(L"Panel")) : nullptr;
  ASSERT_NE(nullptr, buttons);
  std::vector<std::wstring> selected;
  for (int i = 0; i < buttons->GetControlCount(); ++i) {
    CControlUI* button = buttons->GetControlAt(i, false);
    if (button->GetStyleName() && std::wcscmp(button->GetStyleName(), L"select") == 0)
      selected.push_back(button->GetText());
  }
  EXPECT_EQ(std::vector<std::wstring>{L"2018"}, selected);
  popup->Close(KivLib::UICLOSE_CANCEL);
  quillmeretest::DrainMessages();
}

// Today is the system's own date, and the clock the system's own time, in zones off the whole
// hour, past twelve hours east and with a daylight shift of half an hour: each row's zone and
// time reach the window by nothing but its clock's next tick.
TEST_P(MonthFollowsDay, TodayIsTheSystemsInEveryZone) {
  const struct {
    const char* what;
    TIME_ZONE_INFORMATION zone;
    SYSTEMTIME utc;
    const wchar_t* day;    // the system's local date
    const wchar_t* time;   // and its hour and minute
    const wchar_t* lunar;  // the lunar line under that day
  } rows[] = {
      {"UTC+5:30, 00:10 on 1 July", kIndia, Utc(2017, 6, 30, 18, 40), L"20170701", L"0010", L"初八"},
      {"UTC+5:45, 00:05 on 1 July", kNepal, Utc(2018, 6, 30, 18, 20), L"20180701", L"0005", L"十八"},
      {"UTC+6:30, 00:15 on 1 August", kMyanmar, Utc(2019, 7, 31, 17, 45), L"20190801", L"0015", L"七月"},
      {"UTC-3:30, 23:50 on 31 December", kNewfoundland, Utc(2018, 1, 1, 3, 20), L"20171231", L"2350",
       L"十四"},
      {"UTC+9:30 in winter, 00:20 on 1 June", kAdelaide, Utc(2017, 5, 31, 14, 50), L"20170601", L"0020",
       L"初七"},
      {"UTC+10:30 in its summer, 00:20 on 1 January", kAdelaide, Utc(2018, 12, 31, 13, 50), L"20190101",
       L"0020", L"廿六"},
      {"Lord Howe at UTC+10:30, 00:10 on 1 July", kLordHowe, Utc(2020, 6, 30, 13, 40), L"20200701", L"0010",
       L"十一"},
      {"Lord Howe at UTC+11 in summer, 23:45 on 31 January", kLordHowe, Utc(2018, 1, 31, 12, 45), L"20180131",
       L"2345", L"十五"},
      {"UTC+12:45, 00:10 on 1 July", kChatham, Utc(2021, 6, 30, 11, 25), L"20210701", L"0010", L"廿二"},
      {"UTC+13:45 in its summer, 00:10 on 1 January", kChatham, Utc(2021, 12, 31, 10, 25), L"20220101",
       L"0010", L"廿九"},
      {"UTC+13, 00:30 on 1 July", kTonga, Utc(2019, 6, 30, 11, 30), L"20190701", L"0030", L"廿九"},
      {"UTC+14, 01:00 on 1 January", kKiribati, Utc(2019, 12, 31, 11, 0), L"20200101", L"0100", L"初七"},
      {"UTC-12, 23:30 on 31 March", kDateline, Utc(2017, 4, 1, 11, 30), L"20170331", L"2330", L"初四"},
      {"UTC+8, 00:05 on 1 October", kChinaZone, Utc(2017, 9, 30, 16, 5), L"20171001", L"0005", L"十二"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    FixedFrameTime::Zone() = row.zone;
    FixedFrameTime::Now() = row.utc;
    ASSERT_TRUE(PumpUntilClockTick());
    std::wstring lunar;
    EXPECT_EQ(std::vector<std::wstring>{row.day}, MarkedToday(&lunar));
    EXPECT_EQ(std::wstring(row.day).substr(0, 6), ShownMonth());
    EXPECT_EQ(row.lunar, lunar);
    EXPECT_EQ(row.day, HeaderDay());
    EXPECT_EQ(row.time, ClockTime());
  }
  // A skin shown anew starts from the system's day too.
  FixedFrameTime::Zone() = kIndia;
  StartAt(Utc(2017, 6, 30, 18, 40), kIndia.Bias, L"20170701");
  EXPECT_EQ(L"201707", ShownMonth());
  EXPECT_EQ(L"0010", ClockTime());
}

TEST_P(MonthFollowsDay, AMonthThePopupPickedStaysAcrossMidnight) {
  const struct {
    const char* what;
    SYSTEMTIME before;
    const wchar_t* dayBefore;
    int picked;
    SYSTEMTIME after;
    const wchar_t* shown;
    std::vector<std::wstring> marked;
  } rows[] = {
      {"a month without the new day",
       Utc(2017, 6, 19, 15, 59, 59, 600),
       L"20170619",
       8,
       Utc(2017, 6, 19, 16, 0, 0, 100),
       L"201708",
       {}},
      {"the month the new day begins",
       Utc(2017, 6, 30, 15, 59, 59, 600),
       L"20170630",
       7,
       Utc(2017, 6, 30, 16, 0, 0, 100),
       L"201707",
       {L"20170701"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    StartAt(row.before, kChina, row.dayBefore);
    PickFromPopup(L"CALENDAR_PANEL_MONTH", L"MONTH_PANEL", row.picked - 1);
    ASSERT_EQ(row.shown, ShownMonth());
    FixedFrameTime::Now() = row.after;
    ASSERT_TRUE(PumpUntilClockTick());
    EXPECT_EQ(row.shown, ShownMonth());
    EXPECT_EQ(row.marked, MarkedToday());
    // And a tick later, too.
    ASSERT_TRUE(PumpUntilClockTick());
    EXPECT_EQ(row.shown, ShownMonth());
  }
}

// The zone the user chose for the clock in its dialog is the clock's alone, and of whole hours:
// the month view keeps the system's day, and a new system zone leaves the chosen one. Confirming
// the zone the dialog opens with leaves the clock on the system's own time.
TEST_P(MonthFollowsDay, AZoneChosenForTheClockStaysTheClocks) {
  // The system in UTC+5:30, at 00:10 on 1 July there.
  FixedFrameTime::Zone() = kIndia;
  StartAt(Utc(2017, 6, 30, 18, 40), kIndia.Bias, L"20170701");
  // Chooses an item (null: none) in the dialog the clock's menu opens, and presses OK.
  const auto chooseZone = [this](const wchar_t* offset, std::wstring* preselected) {
    const auto choose = [offset, preselected](KivLib::CKivWnd* dialog) {
      CControlUI* control = dialog->FindControlFromNameMap(L"SEL_TIMEZONE");
      auto* select = control ? static_cast<KivLib::CSelectUI*>(control->GetInterface(L"Select")) : nullptr;
      if (!select) return;
      const wchar_t* current = select->GetCurSelUserData();
      if (preselected) *preselected = current ? current : L"(none)";
      if (offset) select->SelectItemWithUserData(offset);
    };
    const auto confirm = [](KivLib::CKivWnd* dialog) {
      dialog->GetPaintManager()->SendNotify(dialog->FindControlFromNameMap(L"dlgok"), KivLib::UINOTIFY_CLICK,
                                            0, 0);
    };
    quillmeretest::CStepPlayer player({quillmeretest::InDialog(nullptr, "the zone chosen", choose),
                                       quillmeretest::InDialog(nullptr, "OK pressed", confirm)});
    ASSERT_TRUE(quillmeretest::ChooseFromPanelMenu(Calendar(), L"CLOCK_FRAME_PANEL", L"11401"));
    ASSERT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [&] { return player.Over(); }));
    ASSERT_FALSE(player.GaveUp());
  };
  std::wstring preselected;
  chooseZone(nullptr, &preselected);
  EXPECT_EQ(L"5", preselected);
  EXPECT_TRUE(Calendar()->m_pClockManager->ShowsSystemZone());
  EXPECT_EQ(L"0010", ClockTime());
  ASSERT_TRUE(PumpUntilClockTick());
  EXPECT_EQ(L"0010", ClockTime());
  EXPECT_EQ(L"20170701", HeaderDay());

  chooseZone(L"-5", nullptr);
  ASSERT_EQ(-5, Calendar()->m_pClockManager->GetZoneOffset());
  ASSERT_TRUE(PumpUntilClockTick());
  EXPECT_EQ(L"1340", ClockTime());
  EXPECT_EQ(L"20170630", HeaderDay());
  EXPECT_EQ(std::vector<std::wstring>{L"20170701"}, MarkedToday());
  // Midnight of the system's zone, 13:35 of the clock's.
  FixedFrameTime::Now() = Utc(2017, 7, 1, 18, 35);
  ASSERT_TRUE(PumpUntilClockTick());
  EXPECT_EQ(L"20170701", HeaderDay());
  EXPECT_EQ(L"1335", ClockTime());
  EXPECT_EQ(std::vector<std::wstring>{L"20170702"}, MarkedToday());
  // The system goes to UTC-10, where it is 08:35 of the 1st: the month view follows, the clock not.
  FixedFrameTime::Zone() = ZoneRecord(600);
  TellTopLevelWindows(WM_TIMECHANGE, 0, 0);
  EXPECT_EQ(std::vector<std::wstring>{L"20170701"}, MarkedToday());
  ASSERT_TRUE(PumpUntilClockTick());
  EXPECT_EQ(-5, Calendar()->m_pClockManager->GetZoneOffset());
  EXPECT_EQ(L"1335", ClockTime());
  EXPECT_EQ(std::vector<std::wstring>{L"20170701"}, MarkedToday());
}

INSTANTIATE_TEST_SUITE_P(InEachSkinAndMode, MonthFollowsDay,
                         testing::Values(tagRUN{"default_normal", L"default", DISPLAYMODE_NORMAL},
                                         tagRUN{"green_normal", L"green", DISPLAYMODE_NORMAL},
                                         tagRUN{"white_normal", L"white", DISPLAYMODE_NORMAL},
                                         tagRUN{"default_embedded", L"default", DISPLAYMODE_EMBEDDED},
                                         tagRUN{"green_embedded", L"green", DISPLAYMODE_EMBEDDED},
                                         tagRUN{"white_embedded", L"white", DISPLAYMODE_EMBEDDED}),
                         [](const testing::TestParamInfo<tagRUN>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace month_follows_day
