// A skin may leave the clock out. The window's tick runs all the same, at the clock's half second:
// the embedded calendar follows the desktop it sits in when nothing tells it the desktop moved,
// and the month view turns over at midnight. The program runs from its shipped files, embedded in
// a fake shell's desktop, with a skin of the shipped month view and no clock; "now" is the test's.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ResourceTestSupport.h"
#include "kivlib/control/ControlUI.h"
#include "kivlib/core/ResourceManager.h"
#include "quillmere/FrameTestSupport.h"
#include "quillmere/MessagePump.h"
#include "quillmere/MonitorTestSupport.h"
#include "quillmere/PlatformProbes.h"
#include "quillmere/ShippedProgram.h"
#include "quillmere/SkinTestSupport.h"
#include "support/ForeignDesktop.h"

namespace clockless_skin {

using KivLib::CControlUI;
using quillmeretest::FixedFrameTime;
using quillmeretest::PumpMessagesUntil;
using quillmeretest::Utc;

// The monitors the program reads: the system's primary, and one left of it while the test plugs
// it in.
bool g_secondLeft = false;

tagMONITORAREA Primary() {
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
  return {info.rcMonitor, info.rcWork, true};
}

RECT LeftMonitor() {
  const RECT primary = Primary().rcMonitor;
  return {primary.left - 1024, primary.top, primary.left, primary.top + 768};
}

bool Monitors(std::vector<tagMONITORAREA>& monitors) {
  monitors.push_back(Primary());
  if (g_secondLeft) monitors.push_back({LeftMonitor(), LeftMonitor(), false});
  return true;
}

class ClocklessSkin : public quillmeretest::FrameTest {
 protected:
  // 23:59:59 of 30 June 2017 in UTC+8, the last day of a month.
  ClocklessSkin() : clock_(Utc(2017, 6, 30, 15, 59, 59, 600), -480) {}

  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(calendarFiles_.Laid());
    ASSERT_EQ("", quillmeretest::LayShippedSettings(DISPLAYMODE_EMBEDDED));
    // The shipped default skin without its [clock] section.
    const std::wstring skins = quillmeretest::TestProgramFolder().wstring() + L"\\calendar\\skin\\";
    std::string skin = kivtest::ReadBytes(skins + L"default.ini");
    const size_t clock = skin.find("[clock]");
    ASSERT_NE(std::string::npos, clock) << skin;
    skin.erase(clock, skin.find("[calendar]") - clock);
    ASSERT_TRUE(kivtest::WriteBytes(skins + L"noclock.ini", skin));
    ASSERT_EQ("", quillmeretest::StartInSkin("noclock"));
    std::string ini = kivtest::ReadBytes(GetCalendarIniPath().GetData());
    place_ = {Primary().rcWork.left + 300, Primary().rcWork.top + 150};
    ini.insert(ini.find('\n', ini.find("[window]")) + 1,
               "pos=" + std::to_string(place_.x) + "," + std::to_string(place_.y) + "\r\n");
    ASSERT_TRUE(kivtest::WriteBytes(GetCalendarIniPath().GetData(), ini));

    SetSystemVersionSource(quillmeretest::ReportsWindows8);
    g_secondLeft = false;
    SetMonitorSource(Monitors);
    desktop_ = std::make_unique<kivtest::ForeignDesktop>(L"desktop life=120000");
    ASSERT_NE(nullptr, desktop_->Window("listview")) << "the fake shell made no desktop";
    previousMain_ = KivLib::CResourceManager::GetMainWindow();
    KivLib::CResourceManager::SetMainWindow(&frame_);
    // The tick runs as the window's own timer, only sooner than the period it asked for.
    FixedFrameTime::RunTimersEvery() = 50;
    ASSERT_TRUE(CreateWithCalendar());
    ASSERT_EQ(desktop_->Window("listview"), ::GetAncestor(Calendar()->GetHWND(), GA_PARENT));
    ASSERT_EQ(nullptr, Calendar()->m_pClockManager) << "the skin has a clock";
    // The period the window asked for is the clock's half second, clock or not.
    const std::vector<std::pair<UINT_PTR, UINT>>& timers = FixedFrameTime::Timers();
    EXPECT_NE(timers.end(), std::find(timers.begin(), timers.end(), std::make_pair(TIMER_CLOCK, 500u)))
        << "the timers asked for, as id and period: " << testing::PrintToString(timers);
  }
  void TearDown() override {
    const KivLib::CKivString config = GetConfigFilePath();
    FrameTest::TearDown();
    desktop_.reset();
    SetMonitorSource(nullptr);
    SetSystemVersionSource(nullptr);
    KivLib::CResourceManager::SetMainWindow(previousMain_);
    ::DeleteFileW(config);
  }

  CDesktopCalendar* Calendar() const { return frame_.m_pCalendar; }
  POINT Seen() const {
    const RECT rect = Calendar()->GetWindowRect();
    return {rect.left, rect.top};
  }

  // The month the month view shows by its digits' image parts, as "yyyymm".
  std::wstring ShownMonth() const {
    std::wstring digits;
    for (const wchar_t* name : {L"CAL_YEAR_1000", L"CAL_YEAR_100", L"CAL_YEAR_10", L"CAL_YEAR_0",
                                L"CAL_MONTH_10", L"CAL_MONTH_0"}) {
      CControlUI* digit = Calendar()->GetControlByName(name);
      const std::wstring image = digit && digit->GetBkImage() ? digit->GetBkImage() : L"";
      digits += image.empty() ? L'?' : image.back();
    }
    return digits;
  }
  // The dates of the grid's cells in the today style.
  std::vector<std::wstring> MarkedToday() const {
    std::vector<std::wstring> marked;
    for (int r = 1; r <= 6; ++r) {
      CControlUI* row = Calendar()->GetControlByName((L"week_days_" + std::to_wstring(r)).c_str());
      for (int c = 1; row && c <= 7; ++c) {
        CControlUI* cell = row->GetControlByName((L"day_" + std::to_wstring(c)).c_str());
        const wchar_t* style = cell ? cell->GetStyleName() : nullptr;
        if (style && std::wstring(style) == L"today")
          marked.push_back(cell->GetUserData() ? cell->GetUserData() : L"");
      }
    }
    return marked;
  }

  FixedFrameTime clock_;
  quillmeretest::ShippedCalendarFolder calendarFiles_;
  std::unique_ptr<kivtest::ForeignDesktop> desktop_;
  KivLib::CKivWnd* previousMain_ = nullptr;
  POINT place_ = {};
};

// A monitor comes left of the primary: the system tells the frame, then the shell spans its
// desktop over the new virtual screen, and nothing comes after. The calendar sees the move at a
// tick and stands where the user saw it again.
TEST_F(ClocklessSkin, TheEmbeddedCalendarFollowsItsDesktopAfterTheLastMessage) {
  ASSERT_EQ(place_.x, Seen().x);
  ASSERT_EQ(place_.y, Seen().y);
  g_secondLeft = true;
  ::SendMessageW(frame_.GetHWND(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 1024));
  RECT now = {};
  ::GetWindowRect(desktop_->Window("progman"), &now);
  ASSERT_TRUE(quillmeretest::MoveDesktop(*desktop_, {LeftMonitor().left, now.top}))
      << "the shell's desktop did not move";
  EXPECT_TRUE(
      PumpMessagesUntil(kivtest::kEventWaitMs, [&] { return Seen().x == place_.x && Seen().y == place_.y; }))
      << "the calendar stayed at " << Seen().x << "," << Seen().y;
}

// Midnight of the last day of June: at the next tick the month view shows July with the 1st marked.
TEST_F(ClocklessSkin, TheMonthViewTurnsOverAtMidnight) {
  ASSERT_EQ(L"201706", ShownMonth());
  ASSERT_EQ(std::vector<std::wstring>{L"20170630"}, MarkedToday());
  FixedFrameTime::Now() = Utc(2017, 6, 30, 16, 0, 0, 100);
  EXPECT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [&] { return ShownMonth() == L"201707"; }))
      << "the month view still shows " << testing::PrintToString(ShownMonth());
  EXPECT_EQ(std::vector<std::wstring>{L"20170701"}, MarkedToday());
}

}  // namespace clockless_skin
