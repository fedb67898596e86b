// The calendar is always somewhere a user can see and grab it. A place that lies on no monitor
// (calendar.ini from a run with another monitor, a place past every edge) brings the calendar
// onto the nearest monitor at start, whole; a monitor that goes while the program runs brings the
// calendar it held onto another; a calendar still on a monitor never moves. The exit then writes
// where the calendar is seen. The program runs from its shipped files, in normal and in embedded
// mode (inside a fake shell's desktop); the monitors that come and go are those the program reads
// through its monitor list, the rest of the system stays as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/ResourceTestSupport.h"
#include "kivlib/core/ResourceManager.h"
#include "quillmere/FrameTestSupport.h"
#include "quillmere/MessagePump.h"
#include "quillmere/MonitorTestSupport.h"
#include "quillmere/PlatformProbes.h"
#include "quillmere/ShippedProgram.h"
#include "support/ForeignDesktop.h"

namespace calendar_on_screen {

using quillmeretest::CommandFromPool;
using quillmeretest::PumpMessagesUntil;

constexpr SIZE kLayout = {480, 420};

// The monitors the program reads: the system's, and a second one beside the primary while the test
// plugs it in.
enum SecondAt { SECOND_NONE, SECOND_RIGHT, SECOND_LEFT, SECOND_ABOVE };
SecondAt g_second = SECOND_NONE;

tagMONITORAREA SystemPrimary() {
  const POINT origin = {0, 0};
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  ::GetMonitorInfoW(::MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &info);
  return {info.rcMonitor, info.rcWork, true};
}

// The display's own second monitor on that side when it has one (tools/monitors-run), else one made
// up beside the primary, which only the program's monitor list has.
tagMONITORAREA SecondMonitor(SecondAt at = SECOND_RIGHT) {
  const RECT primary = SystemPrimary().rcMonitor;
  for (const quillmeretest::tagMONITOR& monitor : quillmeretest::SystemMonitors()) {
    if (monitor.primary) continue;
    if ((at == SECOND_LEFT && monitor.monitor.right <= primary.left) ||
        (at == SECOND_ABOVE && monitor.monitor.bottom <= primary.top))
      return {monitor.monitor, monitor.work, false};
  }
  RECT second = {primary.right, primary.top, primary.right + 1280, primary.top + 1024};
  if (at == SECOND_LEFT) second = {primary.left - 1024, primary.top, primary.left, primary.top + 768};
  if (at == SECOND_ABOVE) second = {primary.left, primary.top - 768, primary.left + 1024, primary.top};
  return {second, second, false};
}

bool Monitors(std::vector<tagMONITORAREA>& monitors) {
  monitors.push_back(SystemPrimary());
  if (g_second != SECOND_NONE) monitors.push_back(SecondMonitor(g_second));
  return true;
}

std::string PosLine(POINT at) { return "pos=" + std::to_string(at.x) + "," + std::to_string(at.y) + "\r\n"; }

struct tagMODE {
  const char* name;
  int zorder;
  int placeCase;  // which place on no monitor the start finds
};

// The program from its shipped files in one display mode, inside a fake shell's desktop (made
// with the shell's options) when that mode is the embedded one.
class ScreenTest : public quillmeretest::FrameTest {
 protected:
  void SetUpIn(int zorder, const wchar_t* shellOptions = L"desktop life=120000") {
    FrameTest::SetUp();
    zorder_ = zorder;
    ASSERT_TRUE(calendarFiles_.Laid());
    ASSERT_EQ("", quillmeretest::LayShippedSettings(zorder));
    SetSystemVersionSource(quillmeretest::ReportsWindows8);
    g_second = SECOND_NONE;
    SetMonitorSource(Monitors);
    if (zorder == DISPLAYMODE_EMBEDDED) {
      desktop_ = std::make_unique<kivtest::ForeignDesktop>(shellOptions);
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
    if (zorder_ == DISPLAYMODE_EMBEDDED) {
      ASSERT_EQ(desktop_->Window("listview"), ::GetAncestor(frame_.m_pCalendar->GetHWND(), GA_PARENT));
    }
  }

  // Where the calendar window is; an empty rectangle, and a failure, when there is none.
  RECT Seen() const {
    if (frame_.m_pCalendar && frame_.m_pCalendar->IsWindow()) return frame_.m_pCalendar->GetWindowRect();
    ADD_FAILURE() << "no calendar window";
    return {};
  }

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
  int zorder_ = DISPLAYMODE_NORMAL;
};

class CalendarOnScreen : public ScreenTest, public testing::WithParamInterface<tagMODE> {
 protected:
  void SetUp() override { SetUpIn(GetParam().zorder); }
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
  g_second = SECOND_RIGHT;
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
  g_second = SECOND_NONE;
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

// The user drags the calendar and holds the button at the drop while the clock ticks and the display
// settings change: nothing the program does moves it meanwhile, and it stays where the user let go.
TEST_P(CalendarOnScreen, ADropWhileTheDisplayChangesStaysWhereTheUserLetGo) {
  const RECT work = SystemPrimary().rcWork;
  StartWithPlace({work.left + 100, work.top + 100});
  const HWND frame = frame_.GetHWND();
  const HWND calendar = frame_.m_pCalendar->GetHWND();
  const POINT drop = {work.left + 400, work.top + 300};
  ASSERT_EQ("", quillmeretest::DragWindowTo(calendar, drop, [&] {
              // Sent from the mouse's thread: the calendar's thread runs them inside the move loop.
              ::SendMessageW(calendar, WM_TIMER, TIMER_CLOCK, 0);
              ::SendMessageW(frame, WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 1024));
              ::SendMessageW(frame, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
              ::SendMessageW(calendar, WM_TIMER, TIMER_CLOCK, 0);
            }));
  // The next tick and display change find the drop as the place.
  ::SendMessageW(calendar, WM_TIMER, TIMER_CLOCK, 0);
  ::SendMessageW(frame, WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 1024));
  EXPECT_EQ(drop.x, Seen().left);
  EXPECT_EQ(drop.y, Seen().top);
  ExitAndExpectSaved(drop);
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

// How the shell and the system tell of a monitor that comes or goes left of or above the primary.
// The shell spans its desktop over the new virtual screen; the system tells the top-level windows
// (the frame, not a calendar inside the desktop) that the display changed.
enum MoveOrder {
  SHELL_FIRST,         // the desktop moves, then the display change comes
  FRAME_FIRST,         // the display change, then the desktop moves, then the shell's work area
  NOTHING_AFTER_MOVE,  // the display change, then the desktop moves, and nothing more comes
  LOGOFF_AFTER_MOVE    // as the last, and the session ends before the calendar could see the move
};

struct tagDESKTOPMOVE {
  std::string name;
  SecondAt second;  // left of or above the primary
  MoveOrder order;
  bool onSecond;  // the calendar stands on the second monitor, which goes; else on the primary
};

// The embedded calendar inside a desktop that the shell moves when a monitor comes or goes.
class DesktopMoves : public ScreenTest, public testing::WithParamInterface<tagDESKTOPMOVE> {
 protected:
  void SetUp() override {
    // A calendar on the second monitor starts with it plugged in, and the desktop spanning it.
    const tagDESKTOPMOVE& row = GetParam();
    const POINT origin = row.onSecond ? Origin(row.second) : Origin(SECOND_NONE);
    const std::wstring options =
        L"desktop life=120000 origin=" + std::to_wstring(origin.x) + L"," + std::to_wstring(origin.y);
    SetUpIn(DISPLAYMODE_EMBEDDED, options.c_str());
    if (row.onSecond) g_second = row.second;
  }

  // The corner of the desktop a shell spans over the virtual screen with the second monitor (or
  // without one).
  static POINT Origin(SecondAt second) {
    const RECT primary = SystemPrimary().rcMonitor;
    if (second == SECOND_NONE) return {primary.left, primary.top};
    const RECT monitor = SecondMonitor(second).rcMonitor;
    return {std::min(primary.left, monitor.left), std::min(primary.top, monitor.top)};
  }

  // As a shell spans its desktop windows from another process over the new virtual screen.
  void MoveDesktop(POINT origin) {
    ASSERT_TRUE(quillmeretest::MoveDesktop(*desktop_, origin)) << "the shell's desktop did not move";
    RECT list = {};
    ::GetWindowRect(desktop_->Window("listview"), &list);
    ASSERT_EQ(origin.x, list.left);
    ASSERT_EQ(origin.y, list.top);
  }

  // The second monitor comes or goes, told and done in the row's order; where nothing more comes,
  // the calendar must find out itself.
  void ChangeMonitors(SecondAt plugged) {
    const auto tellFrame = [&](UINT message, WPARAM wParam) {
      ::SendMessageW(frame_.GetHWND(), message, wParam,
                     message == WM_DISPLAYCHANGE ? MAKELPARAM(1280, 1024) : 0);
    };
    switch (GetParam().order) {
      case SHELL_FIRST:
        ASSERT_NO_FATAL_FAILURE(MoveDesktop(Origin(plugged)));
        g_second = plugged;
        tellFrame(WM_DISPLAYCHANGE, 32);
        break;
      case FRAME_FIRST:
        g_second = plugged;
        tellFrame(WM_DISPLAYCHANGE, 32);
        ASSERT_NO_FATAL_FAILURE(MoveDesktop(Origin(plugged)));
        tellFrame(WM_SETTINGCHANGE, SPI_SETWORKAREA);
        break;
      case NOTHING_AFTER_MOVE:
      case LOGOFF_AFTER_MOVE:
        g_second = plugged;
        tellFrame(WM_DISPLAYCHANGE, 32);
        ASSERT_NO_FATAL_FAILURE(MoveDesktop(Origin(plugged)));
        break;
    }
  }

  // The calendar is seen at the point: at once where a message came after the desktop's move (it
  // is handled before SendMessageW returns), else once the calendar has seen the move itself.
  void ExpectSeenAt(POINT at) {
    const auto there = [&] { return Seen().left == at.x && Seen().top == at.y; };
    if (GetParam().order == NOTHING_AFTER_MOVE) {
      ASSERT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, there))
          << "the calendar stayed at " << Seen().left << "," << Seen().top;
    }
    ASSERT_EQ(at.x, Seen().left);
    ASSERT_EQ(at.y, Seen().top);
  }
};

// A monitor plugged in left of or above the primary moves the virtual screen's corner, and the
// shell its desktop with it; unplugged, back. The calendar inside the desktop stays where the user
// saw it; one on the monitor that goes comes onto the primary, whole. The exit writes the place.
TEST_P(DesktopMoves, TheCalendarStaysWhereTheUserSawIt) {
  const tagDESKTOPMOVE& row = GetParam();
  const RECT work = SystemPrimary().rcWork;
  if (row.onSecond) {
    const RECT second = SecondMonitor(row.second).rcWork;
    // Wholly on the second monitor, which is the display's own: Wine shows no layered window that
    // lies off its screen.
    const POINT place = {second.left + 40, second.top + 30};
    StartWithPlace(place);
    ASSERT_EQ(place.x, Seen().left) << "the calendar did not start on the second monitor";
    ASSERT_EQ(place.y, Seen().top);
    ASSERT_NO_FATAL_FAILURE(ChangeMonitors(SECOND_NONE));
    // The nearest place on the primary: the same on the axis the monitors share.
    const POINT nearest = {std::max(place.x, work.left), std::max(place.y, work.top)};
    ASSERT_NO_FATAL_FAILURE(ExpectSeenAt(nearest));
    ExpectWhollyOnThePrimary();
    ExitAndExpectSaved(nearest);
    return;
  }
  const POINT place = {work.left + 300, work.top + 150};
  StartWithPlace(place);
  ASSERT_EQ(place.x, Seen().left);
  ASSERT_EQ(place.y, Seen().top);
  {
    SCOPED_TRACE("the second monitor comes");
    ASSERT_NO_FATAL_FAILURE(ChangeMonitors(row.second));
    if (row.order == LOGOFF_AFTER_MOVE) {
      // What the end of the session writes, as soon as it has told the program, is where the user
      // saw the calendar, not where the desktop just took it.
      ::SendMessageW(frame_.GetHWND(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
      const std::string saved = kivtest::ReadBytes(GetCalendarIniPath().GetData());
      EXPECT_NE(std::string::npos, saved.find(PosLine(place))) << saved;
      return;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectSeenAt(place));
  }
  {
    SCOPED_TRACE("the second monitor goes");
    ASSERT_NO_FATAL_FAILURE(ChangeMonitors(SECOND_NONE));
    ASSERT_NO_FATAL_FAILURE(ExpectSeenAt(place));
  }
  ExitAndExpectSaved(place);
}

// A calendar on the primary meets a second monitor that only the program's list has; one on the
// second monitor needs the display's own (tools/monitors-run's left and above layouts), which the
// list then loses while the display keeps it.
std::vector<tagDESKTOPMOVE> MoveRows() {
  const std::string layout = quillmeretest::LayoutUnderTest().name;
  std::vector<tagDESKTOPMOVE> rows;
  const struct {
    const char* name;
    MoveOrder order;
  } orders[] = {{"shell_first", SHELL_FIRST},
                {"frame_first", FRAME_FIRST},
                {"nothing_after_move", NOTHING_AFTER_MOVE},
                {"logoff_after_move", LOGOFF_AFTER_MOVE}};
  for (const auto& order : orders) {
    if (layout == "one") {
      rows.push_back({std::string("left_") + order.name, SECOND_LEFT, order.order, false});
      rows.push_back({std::string("above_") + order.name, SECOND_ABOVE, order.order, false});
    } else if ((layout == "left" || layout == "above") && order.order != LOGOFF_AFTER_MOVE) {
      rows.push_back({"on_" + layout + "_that_goes_" + order.name,
                      layout == "left" ? SECOND_LEFT : SECOND_ABOVE, order.order, true});
    }
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(InEachOrder, DesktopMoves, testing::ValuesIn(MoveRows()),
                         [](const testing::TestParamInfo<tagDESKTOPMOVE>& info) { return info.param.name; });
// The layouts right and below have no rows.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DesktopMoves);

INSTANTIATE_TEST_SUITE_P(InEachMode, CalendarOnScreen,
                         testing::Values(tagMODE{"normal", DISPLAYMODE_NORMAL, 0},
                                         tagMODE{"embedded", DISPLAYMODE_EMBEDDED, 1}),
                         [](const testing::TestParamInfo<tagMODE>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace calendar_on_screen
