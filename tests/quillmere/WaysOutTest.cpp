// Every way the program ends leaves what its exit leaves: config.ini saved with the display mode
// and translucency chosen since the start, calendar.ini with the window's place, the listener
// stopped, the tray icon removed before the window goes, and exit code 0. Each way is taken as a
// user or the system takes it: the port's exit command, the tray menu's 退出 clicked, a WM_CLOSE
// from outside to the frame or to the calendar window (taskkill without /f, an installer, the
// restart manager), and the end of the session. After WM_ENDSESSION returns Windows may end the
// process at once, so what the session's end must leave is checked the moment it returns, before
// the test runs anything else of the program; the same holds under an open dialog, where the exit
// itself waits for the dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/ResourceTestSupport.h"
#include "quillmere/FrameTestSupport.h"

namespace ways_out {

using quillmeretest::FakePlatform;
using quillmeretest::PumpMessagesUntil;

enum WayOut {
  BY_EXIT_COMMAND,
  BY_TRAY_EXIT,
  BY_FRAME_WM_CLOSE,
  BY_CALENDAR_WM_CLOSE,
  BY_SESSION_END,
  BY_SESSION_END_UNDER_DIALOG,
};
const char* const kWayNames[] = {"ExitCommand",     "TrayExit",   "FrameWmClose",
                                 "CalendarWmClose", "SessionEnd", "SessionEndUnderDialog"};

const wchar_t kCalendarClass[] = L"zAdidivaDediravaDaz";

class WaysOut : public quillmeretest::FrameTest, public testing::WithParamInterface<WayOut> {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // As in the program, the frame is the main window, which closes the calendar window with it.
    previousMain_ = KivLib::CResourceManager::GetMainWindow();
    KivLib::CResourceManager::SetMainWindow(&frame_);
    SetNtVersionNumbersSource(quillmeretest::ReportsWindows10);
    config_ = GetConfigFilePath().GetData();
    calendarIni_ = GetCalendarIniPath().GetData();
    ASSERT_TRUE(kivtest::WriteBytes(
        config_, "[app]\r\nautorun=false\r\n[quillmere]\r\nzorder=0\r\nwin10_aero=false\r\n"));
    ASSERT_TRUE(kivtest::WriteBytes(calendarIni_, "[window]\r\nmouse=0\r\n"));
  }
  void TearDown() override {
    FrameTest::TearDown();
    SetNtVersionNumbersSource(nullptr);
    KivLib::CResourceManager::SetMainWindow(previousMain_);
    ::DeleteFileW(config_.c_str());
  }

  // The user makes the calendar topmost and turns the translucency on, as the menus do: the port's
  // display command and the message the calendar's 毛玻璃 item posts.
  void ChooseTopmostAndTranslucent() {
    EXPECT_TRUE(quillmeretest::CommandFromPool(frame_, "/calendar?cmd=traymenu&mid=11112"));
    ASSERT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [this] {
      return frame_.m_pCalendar && frame_.m_pCalendar->m_nDisplayMode == DISPLAYMODE_TOPMOST &&
             quillmeretest::ThreadWindows(kCalendarClass).size() == 1;
    }));
    ::PostMessageW(frame_.GetHWND(), WM_TOGGLEAERO, 0, 0);
    ASSERT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [this] {
      return frame_.m_settings.bAero && frame_.m_pCalendar && frame_.m_pCalendar->IsAutoAeroGlass() &&
             quillmeretest::ThreadWindows(kCalendarClass).size() == 1;
    }));
  }

  void TakeTheWayOut(WayOut way) {
    const HWND frame = frame_.GetHWND();
    switch (way) {
      case BY_EXIT_COMMAND:
        EXPECT_TRUE(quillmeretest::CommandFromPool(frame_, "/system?cmd=exit"));
        break;
      case BY_TRAY_EXIT:
        EXPECT_TRUE(quillmeretest::ChooseFromTrayMenu(frame_, L"11000"));
        break;
      case BY_FRAME_WM_CLOSE:
        ::PostMessageW(frame, WM_CLOSE, 0, 0);
        break;
      case BY_CALENDAR_WM_CLOSE:
        ::PostMessageW(frame_.m_pCalendar->GetHWND(), WM_CLOSE, 0, 0);
        break;
      case BY_SESSION_END:
      case BY_SESSION_END_UNDER_DIALOG: {
        // One of the program's dialogs is open: its exit is held until the dialog has gone.
        std::unique_ptr<CMainFrame::CDialogScope> dialog;
        if (way == BY_SESSION_END_UNDER_DIALOG) dialog.reset(new CMainFrame::CDialogScope(&frame_));
        EXPECT_NE(0, ::SendMessageW(frame, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF));
        ::SendMessageW(frame, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
        // Here Windows may end the process: nothing of the program has run since.
        ExpectSavedAndIconRemoved("when WM_ENDSESSION returns");
        break;
      }
    }
  }

  // What every way out leaves in config.ini, calendar.ini and the shell.
  void ExpectSavedAndIconRemoved(const char* when) {
    SCOPED_TRACE(when);
    const std::string saved = kivtest::ReadBytes(config_);
    EXPECT_NE(std::string::npos, saved.find("zorder=1\r\n")) << saved;
    EXPECT_NE(std::string::npos, saved.find("win10_aero=true\r\n")) << saved;
    EXPECT_NE(std::string::npos, kivtest::ReadBytes(calendarIni_).find("pos=123,45\r\n"));
    // The listener was stopped while the icon was still shown, and the icon removed once.
    const std::vector<std::string>& steps = frame_.steps;
    EXPECT_NE(steps.end(), std::find(steps.begin(), steps.end(), "stop with icon"));
    EXPECT_EQ(1, FakePlatform().Count(NIM_DELETE));
    ASSERT_FALSE(FakePlatform().shellCalls.empty());
    EXPECT_EQ(DWORD(NIM_DELETE), FakePlatform().shellCalls.back().message);
  }

  std::wstring config_, calendarIni_;
  KivLib::CKivWnd* previousMain_ = nullptr;
};

TEST_P(WaysOut, SaveStopRemoveTheIconAndEndWithZero) {
  Create();
  ASSERT_NE(nullptr, frame_.m_pCalendar);
  ASSERT_TRUE(frame_.m_bTrayIconShown);
  ChooseTopmostAndTranslucent();
  const HWND calendar = frame_.m_pCalendar->GetHWND();
  ::SetWindowPos(calendar, nullptr, 123, 45, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  TakeTheWayOut(GetParam());
  EXPECT_TRUE(quillmeretest::PumpUntilQuit()) << "no WM_QUIT with exit code 0";
  EXPECT_FALSE(frame_.IsWindow());
  EXPECT_TRUE(quillmeretest::ThreadWindows(kCalendarClass).empty());

  ExpectSavedAndIconRemoved("once the program has ended");
  // The window went without the icon.
  ASSERT_FALSE(frame_.steps.empty());
  EXPECT_EQ("destroy", frame_.steps.back());
}

INSTANTIATE_TEST_SUITE_P(EveryWay, WaysOut,
                         testing::Values(BY_EXIT_COMMAND, BY_TRAY_EXIT, BY_FRAME_WM_CLOSE,
                                         BY_CALENDAR_WM_CLOSE, BY_SESSION_END, BY_SESSION_END_UNDER_DIALOG),
                         [](const testing::TestParamInfo<WayOut>& info) { return kWayNames[info.param]; });

}  // namespace ways_out
