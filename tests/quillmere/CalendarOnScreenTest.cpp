// The calendar is always somewhere a user can see and grab it. A place that lies on no monitor
// (calendar.ini from a run with another monitor, a place past every edge) brings the calendar
// onto the nearest monitor at start, whole; a monitor that goes while the program runs brings the
// calendar it held onto another; a calendar still on a monitor never moves. The exit then writes
// where the calendar is seen. The program runs from its shipped files, in normal and in embedded
// mode (inside a fake shell's desktop); the monitors that come and go are those the program reads
// through its monitor list, the rest of the system stays as it is.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ResourceTestSupport.h"
#include "kivlib/core/ResourceManager.h"
#include "quillmere/FrameTestSupport.h"
#include "quillmere/MessagePump.h"
#include "quillmere/PlatformProbes.h"
#include "quillmere/ShippedProgram.h"
#include "support/ForeignDesktop.h"

namespace calendar_on_screen {

using quillmeretest::CommandFromPool;
using quillmeretest::PumpMessagesUntil;

constexpr SIZE kLayout = {480, 420};

// The monitors the program reads: the system's, and a second one right of the primary while the
// test plugs it in.
bool g_secondPlugged = false;

tagMONITORAREA SystemPrimary() {
  const POINT origin = {0, 0};
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  ::GetMonitorInfoW(::MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &info);
  return {info.rcMonitor, info.rcWork, true};
}

tagMONITORAREA SecondMonitor() {
  const RECT primary = SystemPrimary().rcMonitor;
  const RECT second = {primary.right, primary.top, primary.right + 1280, primary.top + 1024};
  return {second, second, false};
}

bool Monitors(std::vector<tagMONITORAREA>& monitors) {
  monitors.push_back(SystemPrimary());
  if (g_secondPlugged) monitors.push_back(SecondMonitor());
  return true;
}

std::string PosLine(POINT at) { return "pos=" + std::to_string(at.x) + "," + std::to_string(at.y) + "\r\n"; }

struct tagMODE {
  const char* name;
  int zorder;
  int placeCase;  // which place on no monitor the start finds
};

class CalendarOnScreen : public quillmeretest::FrameTest, public testing::WithParamInterface<tagMODE> {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(calendarFiles_.Laid());
    ASSERT_EQ("", quillmeretest::LayShippedSettings());
    std::string config = kivtest::ReadBytes(GetConfigFilePath().GetData());
    config.replace(config.find("zorder=2"), 8, "zorder=" + std::to_string(GetParam().zorder));
    ASSERT_TRUE(kivtest::WriteBytes(GetConfigFilePath().GetData(), config));
    SetSystemVersionSource(quillmeretest::ReportsWindows8);
    g_secondPlugged = false;
    SetMonitorSource(Monitors);
    if (GetParam().zorder == DISPLAYMODE_EMBEDDED) {
      desktop_ = std::make_unique<kivtest::ForeignDesktop>();
      ASSERT_NE(nullptr, desktop_->Window("listview")) << "the fake shell made no desktop";
    }
    previousMain_ = KivLib::CResourceManager::GetMainWindow();
    KivLib::CResourceManager::SetMainWindow(&frame_);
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

  // calendar.ini as a run with another monitor left it, then the program's start.
  void StartWithPlace(POINT place) {
    std::string ini = kivtest::ReadBytes(GetCalendarIniPath().GetData());
    const size_t section = ini.find("[window]");
    ASSERT_NE(std::string::npos, section) << ini;
    ini.insert(ini.find('\n', section) + 1, PosLine(place));
    ASSERT_TRUE(kivtest::WriteBytes(GetCalendarIniPath().GetData(), ini));
    ASSERT_NE(nullptr, Create());
    ::KillTimer(frame_.GetHWND(), TIMER_CHECKCOMPANION);
    ASSERT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [this] {
      return frame_.m_pCalendar && frame_.m_pCalendar->IsWindow() && frame_.m_pCalendar->IsVisible();
    }));
    if (GetParam().zorder == DISPLAYMODE_EMBEDDED) {
      ASSERT_EQ(desktop_->Window("listview"), ::GetAncestor(frame_.m_pCalendar->GetHWND(), GA_PARENT));
    }
  }

  RECT Seen() const { return frame_.m_pCalendar->GetWindowRect(); }

  // The calendar lies wholly on the primary monitor's work area.
  void ExpectWhollyOnThePrimary() {
    const RECT work = SystemPrimary().rcWork;
    const RECT seen = Seen();
    EXPECT_EQ(kLayout.cx, seen.right - seen.left);
    EXPECT_GE(seen.left, work.left);
    EXPECT_GE(seen.top, work.top);
    EXPECT_LE(seen.right, work.right);
    EXPECT_LE(seen.bottom, work.bottom);
  }

  // The user ends the program; calendar.ini then holds where the calendar was seen.
  void ExitAndExpectSaved(POINT seen) {
    EXPECT_TRUE(CommandFromPool(frame_, "/system?cmd=exit"));
    EXPECT_TRUE(quillmeretest::PumpUntilQuit());
    const std::string saved = kivtest::ReadBytes(GetCalendarIniPath().GetData());
    EXPECT_NE(std::string::npos, saved.find(PosLine(seen))) << saved;
  }

  quillmeretest::ShippedCalendarFolder calendarFiles_;
  std::unique_ptr<kivtest::ForeignDesktop> desktop_;
  KivLib::CKivWnd* previousMain_ = nullptr;
};

// A place on no monitor: left of every monitor, and past every monitor's right edge.
TEST_P(CalendarOnScreen, APlaceOnNoMonitorComesOntoTheNearestWhole) {
  const RECT work = SystemPrimary().rcWork;
  const struct {
    const char* what;
    POINT place;
    POINT expected;
  } cases[] = {
      {"left of every monitor", {work.left - 900, work.top + 100}, {work.left, work.top + 100}},
      {"past every monitor's right edge",
       {work.right + 5000, work.top + 100},
       {work.right - kLayout.cx, work.top + 100}},
  };
  const auto& c = cases[GetParam().placeCase];
  SCOPED_TRACE(c.what);
  StartWithPlace(c.place);
  const RECT seen = Seen();
  EXPECT_EQ(c.expected.x, seen.left);
  EXPECT_EQ(c.expected.y, seen.top);
  ExpectWhollyOnThePrimary();
  ExitAndExpectSaved({seen.left, seen.top});
}

TEST_P(CalendarOnScreen, AMonitorThatGoesTakesNoCalendarWithIt) {
  g_secondPlugged = true;
  const RECT second = SecondMonitor().rcWork;
  const POINT onSecond = {second.left + 400, second.top + 150};
  StartWithPlace(onSecond);
  EXPECT_EQ(onSecond.x, Seen().left) << "the calendar did not start on the second monitor";
  EXPECT_EQ(onSecond.y, Seen().top);

  // A work area that changes leaves a calendar that a monitor still shows where it is; the system
  // tells the top-level windows of a change.
  ::SendMessageW(frame_.GetHWND(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
  EXPECT_EQ(onSecond.x, Seen().left);
  EXPECT_EQ(onSecond.y, Seen().top);

  // The second monitor is unplugged: the calendar comes onto the primary, whole.
  g_secondPlugged = false;
  ::SendMessageW(frame_.GetHWND(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 1024));
  ExpectWhollyOnThePrimary();
  const RECT moved = Seen();
  EXPECT_EQ(SystemPrimary().rcWork.right - kLayout.cx, moved.left);
  EXPECT_EQ(onSecond.y, moved.top);

  // Another change moves a calendar that stands on a monitor no more.
  ::SendMessageW(frame_.GetHWND(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 1024));
  EXPECT_EQ(moved.left, Seen().left);
  EXPECT_EQ(moved.top, Seen().top);
  ExitAndExpectSaved({moved.left, moved.top});
}

// A taskbar along the bottom of the primary monitor, 40 pixels high, as the shell reports it.
UINT_PTR WINAPI BottomTaskbar(DWORD, APPBARDATA* bar) {
  const RECT primary = SystemPrimary().rcMonitor;
  bar->uEdge = ABE_BOTTOM;
  bar->rc = {primary.left, primary.bottom - 40, primary.right, primary.bottom};
  return TRUE;
}

// /calendar?cmd=display shows a hidden calendar by the taskbar's corner, where the user sees it
// also inside a desktop that starts left of the screen.
TEST_P(CalendarOnScreen, TheDisplayCommandShowsItByTheTaskbar) {
  if (GetParam().zorder == DISPLAYMODE_EMBEDDED) {
    desktop_.reset();
    desktop_ = std::make_unique<kivtest::ForeignDesktop>(L"desktop origin=-200,0 life=120000");
    ASSERT_NE(nullptr, desktop_->Window("listview")) << "the fake shell made no desktop";
  }
  const RECT work = SystemPrimary().rcWork;
  StartWithPlace({work.left + 100, work.top + 100});
  CDesktopCalendar::SetTaskbarQuery(BottomTaskbar);
  EXPECT_TRUE(CommandFromPool(frame_, "/system?cmd=hide"));
  EXPECT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [this] { return !frame_.m_pCalendar->IsVisible(); }));
  EXPECT_TRUE(CommandFromPool(frame_, "/calendar?cmd=display"));
  EXPECT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [this] { return frame_.m_pCalendar->IsVisible(); }));
  CDesktopCalendar::SetTaskbarQuery(nullptr);
  const RECT primary = SystemPrimary().rcMonitor;
  EXPECT_EQ(primary.right - kLayout.cx, Seen().left);
  EXPECT_EQ(primary.bottom - 40 - kLayout.cy, Seen().top);
  ExitAndExpectSaved({Seen().left, Seen().top});
}

INSTANTIATE_TEST_SUITE_P(InEachMode, CalendarOnScreen,
                         testing::Values(tagMODE{"normal", DISPLAYMODE_NORMAL, 0},
                                         tagMODE{"embedded", DISPLAYMODE_EMBEDDED, 1}),
                         [](const testing::TestParamInfo<tagMODE>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace calendar_on_screen
