/*
 * Drives a live frame window through its tray icon, tray menu and calendar window while a fake
 * platform plays the shell, the companion's semaphore and its clock window. Most tests set the
 * fake's answers, run a check, a menu command or a posted icon message on the frame, then compare
 * the frame's state with the calls the fake recorded. The fake's records grow during a test, so a
 * test that counts calls from a certain point clears them first. Create runs the first companion
 * check itself, so answers meant for that check must be set before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kivlib/collection/MenuItemUI.h"
#include "kivlib/collection/MenuWndUI.h"
#include "kivlib/core/ResourceManager.h"
#include "quillmere/FrameTestSupport.h"

namespace {

using quillmeretest::FakePlatform;
using quillmeretest::PumpMessagesUntil;

// Adds a look into the message queue to the shared frame fixture, for commands whose effect is a
// posted message rather than a changed state.
class TrayFrame : public quillmeretest::FrameTest {
 protected:
  // True when the frame's queue holds the message; it is left there.
  bool Queued(UINT message) {
    MSG msg;
    // The same value as lower and upper bound limits the peek to this one message. PeekMessageW
    // reads only the calling thread's queue, so this works only on the thread that owns the
    // frame's window.
    return ::PeekMessageW(&msg, frame_.GetHWND(), message, message, PM_NOREMOVE) != FALSE;
  }
};

// A calendar window without a native window that records what the frame passes it.
class CRecordingCalendar : public CDesktopCalendar {
 public:
  explicit CRecordingCalendar(CMainFrame* frame) : CDesktopCalendar(frame) {}
  // Odd ids succeed, so the test sees the frame hand back this answer.
  bool MenuCommand(unsigned id) override {
    commands.push_back(id);
    // The answer follows from the id alone: 11117 gives true and 11118 gives false, so a frame
    // that returned a fixed value would fail on one of them.
    return id % 2 == 1;
  }
  bool MenuItemInit(KivLib::CMenuItemUI* item) override {
    inits.push_back(item);
    return true;
  }
  std::vector<unsigned> commands;
  // Borrowed pointers, kept only to compare identity; the items belong to the test.
  std::vector<KivLib::CMenuItemUI*> inits;
};

TEST_F(TrayFrame, TheFirstCheckAddsTheIconWithTheProgramsRecord) {
  HWND window = Create();
  // Stops the test here when the count is wrong, since the next line indexes the first call.
  ASSERT_EQ(1u, FakePlatform().shellCalls.size());
  // A reference into the fake's record: further shell calls may invalidate it, so it is read only
  // before the next check or close.
  const quillmeretest::tagSHELLCALL& add = FakePlatform().shellCalls[0];
  EXPECT_EQ(DWORD(NIM_ADD), add.message);
  // The size of the Windows record up to and including guidItem, without the hBalloonIcon member
  // after it; pointer size and padding make the 16 bytes of difference.
  EXPECT_EQ(sizeof(void*) == 8 ? 968u : 952u, add.record.cbSize);
  EXPECT_EQ(window, add.record.hWnd);
  EXPECT_EQ(107u, add.record.uID);
  // NIF_MESSAGE, NIF_ICON and NIF_TIP together: 1 + 2 + 4.
  EXPECT_EQ(7u, add.record.uFlags);
  // WM_USER + 1, that is 1024 + 1; the shell sends the icon's mouse events to the window under
  // this number.
  EXPECT_EQ(1025u, add.record.uCallbackMessage);
  EXPECT_STREQ(L"Dalvenor", add.record.szTip);
  EXPECT_EQ(0x11u, add.record.dwInfoFlags);
  EXPECT_TRUE(add.iconValid) << "icon 108 of the program";
  EXPECT_TRUE(frame_.m_bTrayIconShown);

  // Later checks leave a shown icon alone; closing deletes it once, with the same record.
  frame_.CheckCompanion();
  EXPECT_EQ(1, FakePlatform().Count(NIM_ADD));
  frame_.Close();
  frame_.Close();
  EXPECT_TRUE(quillmeretest::PumpUntilQuit());
  ASSERT_EQ(1, FakePlatform().Count(NIM_DELETE));
  EXPECT_EQ(107u, FakePlatform().shellCalls.back().record.uID);
  EXPECT_EQ(window, FakePlatform().shellCalls.back().record.hWnd);
}

TEST_F(TrayFrame, AnIconTheShellRefusedIsAddedAgainByTheNextCheck) {
  // Set before Create, because the check made during creation already tries to add the icon.
  FakePlatform().addResult = FALSE;
  Create();
  EXPECT_FALSE(frame_.m_bTrayIconShown);
  FakePlatform().addResult = TRUE;
  frame_.CheckCompanion();
  // One refused attempt and one accepted; the flag turns true only with the second, which is what
  // makes the next check try again.
  EXPECT_EQ(2, FakePlatform().Count(NIM_ADD));
  EXPECT_TRUE(frame_.m_bTrayIconShown);
  // The timer runs the same check.
  ::SendMessageW(frame_.GetHWND(), WM_TIMER, TIMER_CHECKCOMPANION, 0);
  EXPECT_EQ(2, FakePlatform().Count(NIM_ADD));
}

// In these rows the result follows the semaphore alone, while the icon goes only when the clock
// window is found, replies in time and answers exactly 1. An answer of 5 leaves the icon where it
// was, and an answer of 0 brings a missing one back.
TEST_F(TrayFrame, CompanionCheckDecidesTheIconByItsSemaphoreAndClockAnswer) {
  Create();
  struct Case {
    const char* what;
    bool semaphore;
    bool clockFound;
    bool answers;
    DWORD_PTR answer;
    bool iconBefore;
    bool iconAfter;
    bool result;
  };
  const Case cases[] = {
      {"no semaphore", false, true, true, 1, false, true, false},
      {"hosted", true, true, true, 1, true, false, true},
      {"hosted, icon already gone", true, true, true, 1, false, false, true},
      {"answer 0", true, true, true, 0, false, true, true},
      {"answer 5", true, true, true, 5, true, true, true},
      {"no clock window", true, false, true, 1, false, true, true},
      {"clock window hung", true, true, false, 1, true, true, true},
  };
  for (const Case& c : cases) {
    FakePlatform().semaphore = c.semaphore;
    // The frame's own window serves as the clock window, so the handle is a real one.
    FakePlatform().clock = c.clockFound ? frame_.GetHWND() : nullptr;
    FakePlatform().clockAnswers = c.answers;
    FakePlatform().clockAnswer = c.answer;
    FakePlatform().clockAsked.clear();
    // Brings the icon to the row's starting state, whatever the row before left behind.
    if (c.iconBefore != frame_.m_bTrayIconShown) {
      if (c.iconBefore) {
        frame_.AddTrayIcon();
      } else {
        frame_.RemoveTrayIcon();
      }
    }
    // Cleared after the icon has been prepared, so that only the calls made by the check itself
    // are counted.
    FakePlatform().shellCalls.clear();
    EXPECT_EQ(c.result, frame_.CheckCompanion()) << c.what;
    EXPECT_EQ(c.iconAfter, frame_.m_bTrayIconShown) << c.what;
    // A check makes one shell call when the icon changes and none when it is already right.
    const int changes = c.iconBefore == c.iconAfter ? 0 : 1;
    EXPECT_EQ(changes, static_cast<int>(FakePlatform().shellCalls.size())) << c.what;
    // Without a calendar window the clock window hears handle 0.
    if (c.semaphore && c.clockFound) {
      // The braces make a vector of one element with value 0, so this expects exactly one
      // question, not an empty record.
      EXPECT_EQ(std::vector<WPARAM>{0}, FakePlatform().clockAsked) << c.what;
    }
  }
}

TEST_F(TrayFrame, MenuCommandsRouteByIdWithoutACalendarWindow) {
  Create();
  struct Case {
    UINT id;
    bool result;
  };
  const Case cases[] = {
      {11001, true},  {11003, true},  {11002, true},  {12000, true},  {11111, false},
      {11112, false}, {11113, false}, {11117, false}, {11118, false}, {11121, false},
      {11123, false}, {11131, false}, {11150, false}, {11101, false}, {11199, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, frame_.OnMenuCommand(c.id)) << c.id;
  // One update check in the whole table, started by 11001 with the flag false; the other ids must
  // not start any.
  EXPECT_EQ(std::vector<bool>{false}, FakePlatform().updateChecks);
  EXPECT_EQ(1, FakePlatform().aboutBoxes);
  EXPECT_FALSE(Queued(WM_QUITREQUEST));
  // Kept out of the table because it posts the quit request, which the line before must still find
  // absent.
  EXPECT_TRUE(frame_.OnMenuCommand(11000));
  EXPECT_TRUE(Queued(WM_QUITREQUEST));
  // Lets the exit that was just requested run to its end inside this test.
  EXPECT_TRUE(quillmeretest::PumpUntilQuit());
}

TEST_F(TrayFrame, CalendarMenuIdsReachTheCalendarWindowAndAnswerItsResult) {
  Create();
  CRecordingCalendar calendar(&frame_);
  // Put in place by hand, so the frame routes to the recorder without having opened a window.
  frame_.m_pCalendar = &calendar;
  const UINT ids[] = {11117, 11118, 11131, 11150};
  for (UINT id : ids) EXPECT_EQ(id % 2 == 1, frame_.OnMenuCommand(id)) << id;
  EXPECT_EQ(std::vector<unsigned>(std::begin(ids), std::end(ids)), calendar.commands);
  // The skins the frame applies itself, with the calendar's answer: this window has no skin files.
  for (UINT id : {11121u, 11122u, 11123u}) EXPECT_FALSE(frame_.OnMenuCommand(id)) << id;
  EXPECT_TRUE(frame_.OnMenuCommand(11002));
  EXPECT_TRUE(frame_.OnMenuCommand(12000));
  // Still the four ids of the first loop: neither the skin ids nor the frame's own 11002 and 12000
  // were passed on.
  EXPECT_EQ(4u, calendar.commands.size());

  KivLib::CMenuItemUI item(nullptr, nullptr);
  // Hexadecimal for 11117, a calendar id, so the frame has to read both notations to route the
  // item.
  item.SetAttribute(L"id", L"0x2B6D");
  EXPECT_NE(0, frame_.OnMenuItemInit(&item));
  EXPECT_EQ(std::vector<KivLib::CMenuItemUI*>{&item}, calendar.inits);
  item.SetAttribute(L"id", L"11001");
  EXPECT_EQ(0, frame_.OnMenuItemInit(&item));
  EXPECT_EQ(1u, calendar.inits.size());
  // The recorder is a local that dies at the end of this body, before the fixture is torn down;
  // the frame must not keep its address.
  frame_.m_pCalendar = nullptr;
}

TEST_F(TrayFrame, ModeIdsRecreateTheCalendarWindow) {
  Create();
  ASSERT_NE(nullptr, Open());
  struct Case {
    UINT id;
    int mode;
  };
  // Choosing the active mode again returns to normal.
  const Case cases[] = {{11112, DISPLAYMODE_TOPMOST},
                        {11112, DISPLAYMODE_NORMAL},
                        {11113, DISPLAYMODE_EMBEDDED},
                        {11111, DISPLAYMODE_NORMAL}};
  // The rows depend on their order, each starting in the mode the row before left: 11112 first
  // sets topmost, and the second 11112 finds it active and goes back to normal.
  for (const Case& c : cases) {
    // Used only for comparing addresses; the window behind it may be gone after the command.
    CDesktopCalendar* before = frame_.m_pCalendar;
    EXPECT_TRUE(frame_.OnMenuCommand(c.id)) << c.id;
    // A remake waits for the window that the one before closed to go.
    quillmeretest::PumpMessagesUntil(kivtest::kEventWaitMs,
                                     [&] { return frame_.m_pCalendar && frame_.m_pCalendar != before; });
    ASSERT_NE(nullptr, frame_.m_pCalendar) << c.id;
    EXPECT_NE(before, frame_.m_pCalendar) << c.id;
    EXPECT_EQ(c.mode, frame_.m_pCalendar->m_nDisplayMode) << c.id;
  }
  EXPECT_TRUE(FakePlatform().wrongThreads.empty());
}

TEST_F(TrayFrame, MenuItemInitAnswersFalseWithoutACalendarWindow) {
  Create();
  // Starts without an id attribute, so the second call below covers an item that has none.
  KivLib::CControlUI item;
  EXPECT_EQ(0, frame_.OnMenuItemInit(nullptr));
  EXPECT_EQ(0, frame_.OnMenuItemInit(&item));
  for (const wchar_t* id : {L"11001", L"0x2B6D", L"11131", L"junk"}) {
    item.SetAttribute(L"id", id);
    EXPECT_EQ(0, frame_.OnMenuItemInit(&item)) << id;
  }
}

TEST_F(TrayFrame, LeftClickHidesAVisibleCalendarAndShowsAHiddenOne) {
  Create();
  CDesktopCalendar* calendar = Open();
  ASSERT_NE(nullptr, calendar);
  ASSERT_TRUE(calendar->IsVisible());
  ::SendMessageW(frame_.GetHWND(), WM_TRAYNOTIFY, 107, WM_LBUTTONDOWN);
  EXPECT_FALSE(calendar->IsVisible());
  ::SendMessageW(frame_.GetHWND(), WM_TRAYNOTIFY, 108, WM_LBUTTONDOWN);
  // The message named icon 108, not the frame's 107; a frame that ignored the id would have shown
  // the window again here.
  EXPECT_FALSE(calendar->IsVisible());
  ::SendMessageW(frame_.GetHWND(), WM_TRAYNOTIFY, 107, WM_LBUTTONDOWN);
  EXPECT_TRUE(calendar->IsVisible());
}

TEST_F(TrayFrame, TheClockWindowHearsTheCalendarAndClickThroughKeepsTheIcon) {
  Create();
  CDesktopCalendar* calendar = Open();
  ASSERT_NE(nullptr, calendar);
  FakePlatform().semaphore = true;
  FakePlatform().clock = frame_.GetHWND();
  FakePlatform().clockAnswer = 1;
  // Drops questions asked while the windows were being opened, so the check below accounts for the
  // only entry.
  FakePlatform().clockAsked.clear();
  EXPECT_TRUE(frame_.CheckCompanion());
  EXPECT_FALSE(frame_.m_bTrayIconShown);
  // With a calendar window open the question carries its handle, in place of the 0 sent without
  // one.
  EXPECT_EQ(std::vector<WPARAM>{reinterpret_cast<WPARAM>(calendar->GetHWND())}, FakePlatform().clockAsked);
  // Click-through leaves nothing to click on the desktop, so the icon comes back.
  calendar->m_nMouseMode = MOUSEMODE_CLICKTHROUGH;
  EXPECT_TRUE(frame_.CheckCompanion());
  EXPECT_TRUE(frame_.m_bTrayIconShown);
  calendar->m_nMouseMode = MOUSEMODE_FIXED;
  EXPECT_TRUE(frame_.CheckCompanion());
  EXPECT_FALSE(frame_.m_bTrayIconShown);
}

TEST_F(TrayFrame, CloseButtonHidesTheCalendarWhileTheCompanionHostsIt) {
  Create();
  CDesktopCalendar* calendar = Open();
  ASSERT_NE(nullptr, calendar);
  FakePlatform().clock = frame_.GetHWND();
  // Not 1, yet enough for the close button to hide the window, whereas the companion check takes
  // the icon away on 1 and keeps it on 5.
  FakePlatform().clockAnswer = 7;
  EXPECT_TRUE(frame_.OnCalendarClose());
  EXPECT_FALSE(calendar->IsVisible());
  EXPECT_FALSE(Queued(WM_QUITREQUEST));
  EXPECT_EQ(std::vector<WPARAM>{reinterpret_cast<WPARAM>(calendar->GetHWND())}, FakePlatform().clockAsked);
  // No answer, a hung clock window or no clock window at all end the program: its exit has begun
  // (the server stopped) by the time the click returns, and the program ends.
  FakePlatform().clockAnswers = false;
  EXPECT_TRUE(frame_.OnCalendarClose());
  // Searching backwards from position 0 can match only at the start, so this looks for a step
  // whose text begins with "stop".
  EXPECT_TRUE(std::any_of(frame_.steps.begin(), frame_.steps.end(),
                          [](const std::string& step) { return step.rfind("stop", 0) == 0; }));
  EXPECT_TRUE(PumpUntilQuitCode(kivtest::kEventWaitMs));
}

TEST_F(TrayFrame, RightClickOpensTheTrayMenuThatEscapeCloses) {
  Create();
  // The second round shows that a menu can be opened again once the first has gone.
  for (int round = 0; round < 2; ++round) {
    ::SendMessageW(frame_.GetHWND(), WM_TRAYNOTIFY, 107, WM_RBUTTONDOWN);
    HWND menu = ::FindWindowW(L"MenuWnd", nullptr);
    ASSERT_NE(nullptr, menu) << round;
    EXPECT_TRUE(::IsWindowVisible(menu));
    EXPECT_EQ(1, KivLib::CMenuWndUI::GetLiveCount());
    KivLib::CMenuWndUI* tray = frame_.m_pTrayMenu;
    ASSERT_NE(nullptr, tray);
    EXPECT_EQ(6, tray->GetItemCount());
    ::SendMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    // The menu's object outlives the key press until further messages have run, so its count is
    // awaited rather than read at once.
    EXPECT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [] {
      return KivLib::CMenuWndUI::GetLiveCount() == 0;
    })) << round;
  }
  // Other icons and other buttons open nothing.
  ::SendMessageW(frame_.GetHWND(), WM_TRAYNOTIFY, 108, WM_RBUTTONDOWN);
  ::SendMessageW(frame_.GetHWND(), WM_TRAYNOTIFY, 107, WM_LBUTTONDOWN);
  ::SendMessageW(frame_.GetHWND(), WM_TRAYNOTIFY, 107, WM_MOUSEMOVE);
  EXPECT_EQ(0, KivLib::CMenuWndUI::GetLiveCount());
  EXPECT_TRUE(FakePlatform().wrongThreads.empty());
}

}  // namespace
