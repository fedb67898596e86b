// The desktop shell ends and comes back while the program runs: the shell's windows are those of
// the fake shell, in a process of its own, and its return is a new fake shell that broadcasts
// "TaskbarCreated" as a restarted shell does.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/ResourceTestSupport.h"
#include "support/ForeignDesktop.h"
#include "quillmere/FrameTestSupport.h"
#include "quillmere/MessagePump.h"
#include "quillmere/SingleInstance.h"
#include "support/TestText.h"

namespace {

using kivtest::ForeignDesktop;
using quillmeretest::FakePlatform;
using quillmeretest::PumpMessagesUntil;

const wchar_t kComesBack[] = L"desktop restarted life=120000";

class ShellRestart : public quillmeretest::FrameTest {
 protected:
  void TearDown() override {
    // Named while the program folder is still the test program's: the frame's close writes it.
    const KivLib::CKivString config = GetConfigFilePath();
    FrameTest::TearDown();
    ::DeleteFileW(config);
  }
  // The frame as the program starts it, with config.ini naming the embedded mode, and calendar.ini
  // the fixed mouse mode.
  void StartEmbedded() {
    ASSERT_TRUE(
        kivtest::WriteBytes(GetConfigFilePath().GetData(),
                            "[app]\r\nautorun=false\r\n[quillmere]\r\nzorder=2\r\nwin10_aero=false\r\n"));
    ASSERT_TRUE(kivtest::WriteBytes(GetCalendarIniPath().GetData(), "[window]\r\nmouse=2\r\n"));
    Create();
  }
  // The calendar window exists and lies inside the shell's desktop.
  bool EmbeddedIn(const ForeignDesktop& shell) const {
    CDesktopCalendar* calendar = frame_.m_pCalendar;
    return calendar && calendar->IsWindow() && shell.Window("progman") &&
           ::GetAncestor(calendar->GetHWND(), GA_ROOT) == shell.Window("progman");
  }
  // Ends the shell, which takes the embedded calendar window with it; true once the window and
  // the frame's pointer to it have gone.
  bool EndShell(ForeignDesktop& shell) {
    const HWND calendar = frame_.m_pCalendar ? frame_.m_pCalendar->GetHWND() : nullptr;
    EXPECT_TRUE(shell.End());
    return PumpMessagesUntil(kivtest::kEventWaitMs,
                             [&] { return !frame_.m_pCalendar && !::IsWindow(calendar); });
  }
  // A calendar window of this program that is a top-level window.
  bool TopLevelCalendar() const {
    CDesktopCalendar* calendar = frame_.m_pCalendar;
    return calendar && calendar->IsWindow() && calendar->IsVisible() &&
           ::GetAncestor(calendar->GetHWND(), GA_PARENT) == ::GetDesktopWindow();
  }
};

TEST_F(ShellRestart, TheIconAndTheEmbeddedCalendarComeBackWithTheShell) {
  auto shell = std::make_unique<ForeignDesktop>();
  ASSERT_NE(nullptr, shell->Window("listview"));
  StartEmbedded();
  ASSERT_TRUE(EmbeddedIn(*shell));
  ASSERT_EQ(1, FakePlatform().Count(NIM_ADD));
  const quillmeretest::tagSHELLCALL first = FakePlatform().shellCalls[0];
  // Only the shell's own word may bring them back here: the frame's six-second check is stopped.
  ::KillTimer(frame_.GetHWND(), TIMER_CHECKCOMPANION);
  const RECT place = frame_.m_pCalendar->GetWindowRect();
  ASSERT_TRUE(EndShell(*shell));
  shell.reset();
  // Without its calendar window the frame leaves the mode config.ini names as it is.
  frame_.SaveSettings();
  EXPECT_NE(std::string::npos, kivtest::ReadBytes(GetConfigFilePath().GetData()).find("zorder=2\r\n"));
  FakePlatform().shellCalls.clear();

  ForeignDesktop back(kComesBack);
  ASSERT_NE(nullptr, back.Window("listview"));
  EXPECT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [&] { return EmbeddedIn(back); }));
  // The icon is added to the new shell once, as the first was: the same tip, and the callback
  // message that brings the tray's clicks and menu to the frame.
  ASSERT_EQ(1u, FakePlatform().shellCalls.size());
  const quillmeretest::tagSHELLCALL& again = FakePlatform().shellCalls[0];
  EXPECT_EQ(DWORD(NIM_ADD), again.message);
  EXPECT_EQ(first.record.cbSize, again.record.cbSize);
  EXPECT_EQ(frame_.GetHWND(), again.record.hWnd);
  EXPECT_EQ(first.record.uID, again.record.uID);
  EXPECT_EQ(first.record.uFlags, again.record.uFlags);
  EXPECT_EQ(first.record.uCallbackMessage, again.record.uCallbackMessage);
  EXPECT_STREQ(first.record.szTip, again.record.szTip);
  EXPECT_EQ(first.record.dwInfoFlags, again.record.dwInfoFlags);
  EXPECT_TRUE(again.iconValid);
  EXPECT_TRUE(frame_.m_bTrayIconShown);
  ASSERT_NE(nullptr, frame_.m_pCalendar);
  EXPECT_EQ(DISPLAYMODE_EMBEDDED, frame_.m_pCalendar->m_nDisplayMode);
  // Nothing is lost: the place and the mouse mode it had, the skin calendar.ini names.
  EXPECT_EQ(MOUSEMODE_FIXED, frame_.m_pCalendar->m_nMouseMode);
  const RECT now = frame_.m_pCalendar->GetWindowRect();
  EXPECT_EQ(place.left, now.left);
  EXPECT_EQ(place.top, now.top);
  EXPECT_EQ(std::string::npos, kivtest::ReadBytes(GetCalendarIniPath().GetData()).find("skin="));

  EXPECT_TRUE(FakePlatform().wrongThreads.empty());
}

// A shell that still shows the icon says "TaskbarCreated" again, twice (as one does that has not
// restarted): it refuses the second add, and the frame takes the icon as shown and brings the
// shell's record of it up to date. No add is tried again, and the exit removes the icon.
TEST_F(ShellRestart, AShellThatKeepsTheIconSaysTaskbarCreatedTwice) {
  FakePlatform().keepsIcons = true;
  const HWND frame = Create();
  ::KillTimer(frame, TIMER_CHECKCOMPANION);
  ASSERT_EQ(1u, FakePlatform().shownIcons.size());
  for (int told = 1; told <= 2; ++told) {
    SCOPED_TRACE(told);
    ForeignDesktop shell(L"progman restarted life=120000");
    ASSERT_TRUE(
        PumpMessagesUntil(kivtest::kEventWaitMs, [&] { return FakePlatform().Count(NIM_ADD) == 1 + told; }));
    quillmeretest::DrainMessages();
    EXPECT_TRUE(frame_.m_bTrayIconShown);
    // What the shell keeps of the icon is the frame's record again: its tip, its callback and a
    // live icon.
    const quillmeretest::tagSHELLCALL& last = FakePlatform().shellCalls.back();
    EXPECT_EQ(DWORD(NIM_MODIFY), last.message);
    EXPECT_EQ(frame, last.record.hWnd);
    EXPECT_EQ(UINT(kTrayIconId), last.record.uID);
    EXPECT_EQ(UINT(WM_TRAYNOTIFY), last.record.uCallbackMessage);
    EXPECT_STREQ(L"Dalvenor", last.record.szTip);
    EXPECT_TRUE(last.iconValid);
  }
  // The six-second check finds the icon shown and asks nothing of the shell.
  const size_t calls = FakePlatform().shellCalls.size();
  ::SendMessageW(frame, WM_TIMER, TIMER_CHECKCOMPANION, 0);
  EXPECT_EQ(calls, FakePlatform().shellCalls.size());
  EXPECT_TRUE(quillmeretest::ChooseFromTrayMenu(frame_, L"11000"));
  EXPECT_TRUE(quillmeretest::PumpUntilQuit());
  EXPECT_TRUE(FakePlatform().shownIcons.empty()) << "the exit left the icon behind";
  EXPECT_EQ(3, FakePlatform().Count(NIM_ADD));
}

// Without a calendar.ini to read, a hide chosen while the shell has the calendar away still holds
// for that return of the shell only: shown again by the user, the calendar comes back shown with
// the next.
TEST_F(ShellRestart, AHideWhileAwayHoldsForOneReturnEvenWithoutCalendarIni) {
  ASSERT_TRUE(
      kivtest::WriteBytes(GetConfigFilePath().GetData(),
                          "[app]\r\nautorun=false\r\n[quillmere]\r\nzorder=2\r\nwin10_aero=false\r\n"));
  ::DeleteFileW(GetCalendarIniPath());
  const auto shown = [this] {
    return frame_.m_pCalendar && (::GetWindowLongPtrW(frame_.m_pCalendar->GetHWND(), GWL_STYLE) & WS_VISIBLE) != 0;
  };
  auto shell = std::make_unique<ForeignDesktop>();
  const HWND frame = Create();
  ::KillTimer(frame, TIMER_CHECKCOMPANION);
  ASSERT_TRUE(EmbeddedIn(*shell));
  ASSERT_TRUE(EndShell(*shell));
  shell = nullptr;
  EXPECT_TRUE(quillmeretest::CommandFromPool(frame_, "/system?cmd=hide"));
  quillmeretest::DrainMessages();

  shell = std::make_unique<ForeignDesktop>(kComesBack);
  ASSERT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [&] { return EmbeddedIn(*shell); }));
  EXPECT_FALSE(shown()) << "the hide chosen while the shell was away";
  // The user clicks the tray icon to see it again.
  ::SendMessageW(frame, WM_TRAYNOTIFY, kTrayIconId, WM_LBUTTONDOWN);
  EXPECT_TRUE(shown());
  ASSERT_TRUE(EndShell(*shell));
  shell = nullptr;

  ForeignDesktop again(kComesBack);
  ASSERT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [&] { return EmbeddedIn(again); }));
  EXPECT_TRUE(shown()) << "hidden again at a later return of the shell";
}

// A shell may make its desktop after it has told of its taskbar, or its word may have come before
// the desktop existed: the frame's six-second check looks for the desktop too.
TEST_F(ShellRestart, TheSixSecondCheckEmbedsTheCalendarInADesktopThatCameLater) {
  auto shell = std::make_unique<ForeignDesktop>();
  StartEmbedded();
  ASSERT_TRUE(EmbeddedIn(*shell));
  // The test gives the check's tick itself, once the new desktop is there: one while the old
  // shell's windows are still going would find them.
  ::KillTimer(frame_.GetHWND(), TIMER_CHECKCOMPANION);
  ASSERT_TRUE(EndShell(*shell));
  shell.reset();
  // With no desktop yet a tick makes nothing.
  ::SendMessageW(frame_.GetHWND(), WM_TIMER, TIMER_CHECKCOMPANION, 0);
  EXPECT_EQ(nullptr, frame_.m_pCalendar);
  // A shell that says nothing when it comes.
  ForeignDesktop back;
  ASSERT_NE(nullptr, back.Window("listview"));
  ::PostMessageW(frame_.GetHWND(), WM_TIMER, TIMER_CHECKCOMPANION, 0);
  ASSERT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [&] { return EmbeddedIn(back); }));
  EXPECT_EQ(DISPLAYMODE_EMBEDDED, frame_.m_pCalendar->m_nDisplayMode);
  bool asked = false;
  for (const auto& timer : FakePlatform().timers)
    asked = asked || (timer.first == TIMER_CHECKCOMPANION && timer.second == 6000u);
  EXPECT_TRUE(asked);
}

// Until the shell comes back the tray and the port bring the calendar back as a window of its
// own, in the mode chosen, a mode chosen again switching it off as on the calendar that went; a
// calendar made in the embedded mode goes into the desktop once the shell has come back, one made
// in another mode stays as it is.
TEST_F(ShellRestart, WithoutTheDesktopTheTrayAndThePortMakeTheCalendar) {
  const HWND frame = Create();
  ::KillTimer(frame, TIMER_CHECKCOMPANION);
  const auto command = [this](const char* path) {
    return [this, path] { EXPECT_TRUE(quillmeretest::CommandFromPool(frame_, path)); };
  };
  const auto tray = [this](const wchar_t* id) {
    return [this, id] { EXPECT_TRUE(quillmeretest::ChooseFromTraySubMenu(frame_, L"calendar", id)); };
  };
  const struct {
    const char* what;
    std::function<void()> ask;
    int mode;
  } cases[] = {
      {"the tray icon's click",
       [frame] { ::SendMessageW(frame, WM_TRAYNOTIFY, kTrayIconId, WM_LBUTTONDOWN); }, DISPLAYMODE_EMBEDDED},
      // Chosen again while the calendar that went was embedded, it switches embedding off.
      {"the tray menu's desktop mode", tray(L"11113"), DISPLAYMODE_NORMAL},
      {"the tray menu's topmost mode", tray(L"11112"), DISPLAYMODE_TOPMOST},
      {"/system?cmd=show", command("/system?cmd=show"), DISPLAYMODE_EMBEDDED},
      {"/calendar?cmd=traymenu&mid=11112", command("/calendar?cmd=traymenu&mid=11112"), DISPLAYMODE_TOPMOST},
      {"the tray menu's desktop mode under a dialog",
       [&] {
         CMainFrame::CDialogScope dialog(&frame_);
         tray(L"11113")();
         quillmeretest::DrainMessages();
         EXPECT_EQ(nullptr, frame_.m_pCalendar) << "held while the dialog is open";
       },
       DISPLAYMODE_NORMAL},
      {"/calendar?cmd=traymenu&mid=11112 under a dialog",
       [&] {
         CMainFrame::CDialogScope dialog(&frame_);
         command("/calendar?cmd=traymenu&mid=11112")();
         quillmeretest::DrainMessages();
         EXPECT_EQ(nullptr, frame_.m_pCalendar) << "held while the dialog is open";
       },
       DISPLAYMODE_TOPMOST},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      ForeignDesktop shell;
      frame_.RemakeCalendar(DISPLAYMODE_EMBEDDED, false);
      ASSERT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [&] { return EmbeddedIn(shell); }));
      ASSERT_TRUE(EndShell(shell));
    }
    c.ask();
    ASSERT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [&] { return TopLevelCalendar(); }));
    CDesktopCalendar* made = frame_.m_pCalendar;
    EXPECT_EQ(c.mode, made->m_nDisplayMode);

    ForeignDesktop back(kComesBack);
    if (c.mode == DISPLAYMODE_EMBEDDED) {
      EXPECT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [&] { return EmbeddedIn(back); }));
    } else {
      // The broadcast was sent before the shell said it was ready; its handling is done once the
      // queue is.
      quillmeretest::DrainMessages();
      EXPECT_EQ(made, frame_.m_pCalendar);
      EXPECT_TRUE(TopLevelCalendar());
    }
  }
  EXPECT_TRUE(FakePlatform().wrongThreads.empty());
}

// The calendar that the program itself closed, or never made, is not the shell's to bring back:
// the shell's return, the tray's click and its display modes make none. A window made meanwhile
// would be seen before the close its failed layout posts has run.
class NotLostToTheShell : public ShellRestart, public testing::WithParamInterface<const char*> {};

TEST_P(NotLostToTheShell, NothingMakesTheCalendarAgain) {
  ASSERT_TRUE(kivtest::WriteBytes(GetConfigFilePath().GetData(), GetParam()));
  const HWND frame = Create();
  ::KillTimer(frame, TIMER_CHECKCOMPANION);
  ASSERT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [&] { return frame_.m_pCalendar == nullptr; }));
  ForeignDesktop back(kComesBack);
  // Only the sent broadcast runs here, not what is posted.
  MSG sent;
  ::PeekMessageW(&sent, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  EXPECT_EQ(nullptr, frame_.m_pCalendar) << "the shell's return";
  ::SendMessageW(frame, WM_TRAYNOTIFY, kTrayIconId, WM_LBUTTONDOWN);
  EXPECT_EQ(nullptr, frame_.m_pCalendar) << "the tray's click";
  EXPECT_TRUE(quillmeretest::ChooseFromTraySubMenu(frame_, L"calendar", L"11113"));
  quillmeretest::DrainMessages();
  EXPECT_EQ(nullptr, frame_.m_pCalendar) << "the tray menu's desktop mode";
  // Nor do the port's show, restart and skin, or the tray's mouse modes and translucency.
  for (const char* path :
       {"/system?cmd=show", "/system?cmd=restart&modal=calendar", "/system?cmd=skin&name=green"}) {
    EXPECT_TRUE(quillmeretest::CommandFromPool(frame_, path));
    quillmeretest::DrainMessages();
    EXPECT_EQ(nullptr, frame_.m_pCalendar) << path;
  }
  for (const wchar_t* id : {L"11117", L"11118", L"11131"}) {
    EXPECT_TRUE(quillmeretest::ChooseFromTraySubMenu(frame_, L"calendar", id));
    quillmeretest::DrainMessages();
    EXPECT_EQ(nullptr, frame_.m_pCalendar) << "the tray menu's " << kivtest::Narrow(id);
  }
  // A second start ends the program, as without a calendar window it always has.
  LRESULT answer = 0;
  bool quit = false;
  WPARAM code = 1;
  quillmeretest::SecondStart(frame, answer, quit, code);
  EXPECT_TRUE(quit || PumpMessagesUntil(
                          kivtest::kEventWaitMs, [] { return false; }, &code))
      << "no WM_QUIT";
  EXPECT_EQ(0u, code);
  EXPECT_EQ(kSecondStartTaken, answer);
  EXPECT_FALSE(frame_.IsWindow());
  EXPECT_EQ(nullptr, frame_.m_pCalendar) << "a second start";
}

INSTANTIATE_TEST_SUITE_P(
    DisabledOrFailed, NotLostToTheShell,
    testing::Values(
        "[app]\r\nautorun=false\r\n[quillmere]\r\nenable=false\r\n",
        "[app]\r\nautorun=false\r\n[quillmere]\r\nzorder=2\r\nlayout=missing.kiv\r\nwin10_aero=false\r\n"));

}  // namespace
