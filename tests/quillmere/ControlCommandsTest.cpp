/*
 * Checks what commands arriving at the program's control port do to the frame and its calendar
 * window. A command is taken on a pool thread, which only accepts or refuses it and queues
 * accepted work for the main thread. The tests therefore look twice: right after the command
 * nothing may have changed, and after the frame's queue is drained the effect must be there.
 * FakePlatform records calls made on the wrong thread, update checks and about boxes.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include "kivlib/core/ResourceManager.h"
#include "quillmere/FrameTestSupport.h"
#include "support/ScopedRestore.h"

namespace {

using quillmeretest::FakePlatform;
using quillmeretest::PumpMessagesUntil;

class ControlCommands : public quillmeretest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // This makes the frame alone; there is no calendar window until a test calls Open() or a
    // command creates one.
    ASSERT_NE(nullptr, Create());
  }
  bool CommandFromPool(const char* path) { return quillmeretest::CommandFromPool(frame_, path); }
  // Carries out what the commands handed to the main thread.
  void Drain() {
    // The filter takes messages of the frame and its children only. What is queued for the
    // calendar, a window of its own, stays until DrainMessages() runs.
    MSG msg;
    while (::PeekMessageW(&msg, frame_.GetHWND(), 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  }
  bool Queued() {
    MSG msg;
    // The message stays in the queue, so looking does not carry anything out.
    return ::PeekMessageW(&msg, frame_.GetHWND(), 0, 0, PM_NOREMOVE) != FALSE;
  }
};

TEST_F(ControlCommands, AlphaValuesAreSetOnTheMainThreadOnly) {
  KivLib::CPaintManager* paint = frame_.GetPaintManager();
  struct Case {
    const char* path;
    // The getter is part of the case, so one loop covers all three alpha values.
    BYTE (KivLib::CPaintManager::*get)() const;
    BYTE expected;
  };
  // Numbers above the range stop at 255 and text that is no number counts as 0. The fourth part of
  // the check is spelling: path, parameter names and command match in any letter case.
  const Case cases[] = {
      {"/mainframe?cmd=alpha&value=300", &KivLib::CPaintManager::GetAlpha, 255},
      {"/mainframe?cmd=alpha&value=abc", &KivLib::CPaintManager::GetAlpha, 0},
      {"/MAINFRAME?CMD=Alpha&VALUE=77", &KivLib::CPaintManager::GetAlpha, 77},
      {"/mainframe?cmd=backalpha&value=300", &KivLib::CPaintManager::GetBackAlpha, 255},
      {"/mainframe?cmd=backalpha&value=abc", &KivLib::CPaintManager::GetBackAlpha, 0},
      {"/mainframe?cmd=forealpha&value=300", &KivLib::CPaintManager::GetForeAlpha, 255},
      {"/mainframe?cmd=forealpha&value=12", &KivLib::CPaintManager::GetForeAlpha, 12},
  };
  for (const Case& c : cases) {
    // A value that differs from the expected one, so a command that did nothing shows.
    paint->SetAlpha(c.expected ^ 1);
    paint->SetBackAlpha(c.expected ^ 1);
    paint->SetForeAlpha(c.expected ^ 1);
    EXPECT_TRUE(CommandFromPool(c.path)) << c.path;
    // For an expected 255 the value set beforehand is 254, and it must still be 254 here, since
    // the pool thread may only queue the change.
    EXPECT_EQ(c.expected ^ 1, (paint->*c.get)()) << c.path << ": changed off the main thread";
    Drain();
    EXPECT_EQ(c.expected, (paint->*c.get)()) << c.path;
  }
  EXPECT_TRUE(FakePlatform().wrongThreads.empty());
}

bool IsTopmost(CDesktopCalendar* calendar) {
  // Asks Windows for the style the window really has, so a calendar whose mode field says topmost
  // but whose window is not would be caught.
  return (::GetWindowLongPtrW(calendar->GetHWND(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

UINT_PTR WINAPI BottomTaskbar(DWORD, APPBARDATA* data) {
  // A bar 40 high along the bottom of a 1280 by 1024 screen. A calendar shown against its end has
  // its right edge at 1280 and its bottom at 984, which the end of the test checks.
  data->uEdge = ABE_BOTTOM;
  data->rc = {0, 984, 1280, 1024};
  return 1;
}

TEST_F(ControlCommands, CalendarCommandsActOnTheCalendarWindowOnTheMainThread) {
  CDesktopCalendar::SetTaskbarQuery(BottomTaskbar);
  // The query is set for the class, not for one window, so it would outlast this test and reach
  // the next. The restore also runs when an ASSERT leaves the test early.
  const kivtest::ScopedRestore restore([] { CDesktopCalendar::SetTaskbarQuery(nullptr); });
  CDesktopCalendar* calendar = Open();
  ASSERT_NE(nullptr, calendar);
  ASSERT_TRUE(calendar->IsVisible());
  EXPECT_TRUE(CommandFromPool("/system?cmd=hide"));
  EXPECT_TRUE(calendar->IsVisible()) << "hidden off the main thread";
  Drain();
  EXPECT_FALSE(calendar->IsVisible());
  EXPECT_TRUE(CommandFromPool("/SYSTEM?CMD=Show"));
  Drain();
  EXPECT_TRUE(calendar->IsVisible());
  EXPECT_FALSE(IsTopmost(calendar));

  struct Case {
    const char* path;
    int mode;
  };
  // Each of these makes a new window; choosing the active mode again returns to normal.
  const Case cases[] = {
      {"/calendar?cmd=traymenu&mid=11112", DISPLAYMODE_TOPMOST},
      {"/system?cmd=show", DISPLAYMODE_TOPMOST},
      {"/calendar?cmd=traymenu&mid=0x2B68", DISPLAYMODE_NORMAL},
      {"/calendar?cmd=traymenu&mid=11113", DISPLAYMODE_EMBEDDED},
      {"/system?cmd=restart&modal=calendar", DISPLAYMODE_EMBEDDED},
      {"/system?cmd=restart&modal=Calendar", DISPLAYMODE_EMBEDDED},
      {"/calendar?cmd=traymenu&mid=11111", DISPLAYMODE_NORMAL},
  };
  // The rows build on one another, so their order matters. 0x2B68 is 11112 again: the first row
  // makes the calendar topmost, and the third, choosing the active mode, returns it to normal.
  // Restart keeps the mode it finds, here embedded.
  for (const Case& c : cases) {
    CDesktopCalendar* before = frame_.m_pCalendar;
    EXPECT_TRUE(CommandFromPool(c.path)) << c.path;
    EXPECT_EQ(before, frame_.m_pCalendar) << c.path << ": changed off the main thread";
    Drain();
    ASSERT_NE(nullptr, frame_.m_pCalendar) << c.path;
    // Show acts on the window that is there, so the pointer must stay the same; the other commands
    // in the list must replace it.
    const bool show = strstr(c.path, "show") != nullptr;
    EXPECT_EQ(show, before == frame_.m_pCalendar) << c.path;
    EXPECT_EQ(c.mode, frame_.m_pCalendar->m_nDisplayMode) << c.path;
    EXPECT_EQ(c.mode == DISPLAYMODE_TOPMOST, IsTopmost(frame_.m_pCalendar)) << c.path;
    // Replacing a window can queue messages that Drain() leaves alone; they are run here so that
    // each row starts with an empty queue.
    quillmeretest::DrainMessages();
  }
  // Commands that are not this group's, and a restart without its target, do nothing.
  calendar = frame_.m_pCalendar;
  EXPECT_FALSE(CommandFromPool("/calendar?cmd=show"));
  EXPECT_FALSE(CommandFromPool("/system?cmd=restart"));
  Drain();
  EXPECT_EQ(calendar, frame_.m_pCalendar);

  // display hides a visible calendar and shows a hidden one against the taskbar's corner.
  EXPECT_TRUE(CommandFromPool("/calendar?cmd=display"));
  Drain();
  EXPECT_FALSE(calendar->IsVisible());
  EXPECT_TRUE(CommandFromPool("/calendar?cmd=display"));
  Drain();
  EXPECT_TRUE(calendar->IsVisible());
  const RECT at = calendar->GetWindowRect();
  EXPECT_EQ(1280, at.right);
  EXPECT_EQ(984, at.bottom);
  EXPECT_TRUE(FakePlatform().wrongThreads.empty());
}

// The shell's answer about the taskbar, set by each case.
struct tagTASKBAR {
  // Zero means that the shell gave no answer, in which case the edge and rectangle must not be
  // used.
  UINT_PTR result;
  UINT edge;
  RECT rect;
};
// The query is a plain function pointer and cannot carry data of its own, so the cases reach it
// through this global.
tagTASKBAR g_taskbar;

UINT_PTR WINAPI FakeTaskbar(DWORD message, APPBARDATA* data) {
  if (message != ABM_GETTASKBARPOS) return 0;
  data->uEdge = g_taskbar.edge;
  data->rc = g_taskbar.rect;
  return g_taskbar.result;
}

// display hides a shown calendar, and shows a hidden one with a corner against the end of the
// taskbar, on whichever edge of the primary monitor the shell has it.
TEST_F(ControlCommands, DisplayShowsAHiddenCalendarAtTheEndOfTheTaskbar) {
  CDesktopCalendar::SetTaskbarQuery(FakeTaskbar);
  const kivtest::ScopedRestore restore([] { CDesktopCalendar::SetTaskbarQuery(nullptr); });
  CDesktopCalendar* calendar = Open();
  ASSERT_NE(nullptr, calendar);
  const RECT size = calendar->GetWindowRect();
  // The size is measured once, because the expected places are worked out from it and showing the
  // calendar must not change it.
  const LONG w = size.right - size.left, h = size.bottom - size.top;
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info));
  const RECT m = info.rcMonitor;
  // All rectangles are relative to the real primary monitor, so the cases hold at any resolution.
  // For a 200 by 300 window on a 1280 by 1024 screen at 0,0, a 40 high bar at the bottom gives
  // 1080,684, and a 60 wide bar on the left gives 60,724.
  const struct {
    const char* what;
    tagTASKBAR taskbar;
    POINT expected;
  } cases[] = {
      {"bottom",
       {1, ABE_BOTTOM, {m.left, m.bottom - 40, m.right, m.bottom}},
       {m.right - w, m.bottom - 40 - h}},
      {"top", {1, ABE_TOP, {m.left, m.top, m.right, m.top + 40}}, {m.right - w, m.top + 40}},
      // A taskbar 60 wide on the left: the window's left edge at 60, its bottom at the bar's.
      {"left", {1, ABE_LEFT, {m.left, m.top, m.left + 60, m.bottom}}, {m.left + 60, m.bottom - h}},
      {"right", {1, ABE_RIGHT, {m.right - 60, m.top, m.right, m.bottom}}, {m.right - 60 - w, m.bottom - h}},
      // A failed query leaves the edge at ABE_LEFT; the window goes to the screen's corner.
      {"no answer", {0, ABE_LEFT, {m.left, m.top, m.left + 60, m.bottom}}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The answer has to be in place before the second display command is drained, since showing
    // the calendar is what asks for the taskbar.
    g_taskbar = c.taskbar;
    // Every row begins with the calendar shown, so the first display hides it and the second shows
    // it at the new place, which also leaves it shown for the next row.
    EXPECT_TRUE(CommandFromPool("/calendar?cmd=display"));
    Drain();
    EXPECT_FALSE(calendar->IsVisible());
    EXPECT_TRUE(CommandFromPool("/calendar?cmd=display"));
    Drain();
    ASSERT_EQ(calendar, frame_.m_pCalendar) << "display made the calendar anew";
    EXPECT_TRUE(calendar->IsVisible());
    const RECT at = calendar->GetWindowRect();
    EXPECT_EQ(c.expected.x, at.left);
    EXPECT_EQ(c.expected.y, at.top);
    EXPECT_EQ(w, at.right - at.left);
  }
  EXPECT_TRUE(FakePlatform().wrongThreads.empty());
}

TEST_F(ControlCommands, DisplayWithoutACalendarCreatesOneInNormalModeWithTheDefaultLayout) {
  ASSERT_EQ(nullptr, frame_.m_pCalendar);
  // Both commands are accepted although there is no calendar to act on. Whether one exists is
  // decided only when the work runs on the main thread, and there these two come to nothing.
  EXPECT_TRUE(CommandFromPool("/calendar?cmd=traymenu&mid=11112"));
  EXPECT_TRUE(CommandFromPool("/system?cmd=show"));
  Drain();
  EXPECT_EQ(nullptr, frame_.m_pCalendar) << "those commands need a calendar window";
  EXPECT_TRUE(CommandFromPool("/calendar?cmd=display"));
  Drain();
  ASSERT_NE(nullptr, frame_.m_pCalendar);
  // The window keeps running: with no layout it would have posted its own close, which is queued
  // by now.
  quillmeretest::DrainMessages();
  ASSERT_NE(nullptr, frame_.m_pCalendar);
  EXPECT_TRUE(frame_.m_pCalendar->IsVisible());
  EXPECT_EQ(DISPLAYMODE_NORMAL, frame_.m_pCalendar->m_nDisplayMode);
}

TEST_F(ControlCommands, MainFrameTrayMenuRunsTheSilentUpdateCheck) {
  EXPECT_TRUE(CommandFromPool("/mainframe?cmd=traymenu&mid=11001"));
  EXPECT_TRUE(FakePlatform().updateChecks.empty());
  Drain();
  // The one entry is true, which marks the check as silent.
  EXPECT_EQ(std::vector<bool>{true}, FakePlatform().updateChecks);
  // 0x2AFA is 11002. It is accepted, but it neither starts a second update check nor opens an
  // about box; 11003 is refused outright.
  EXPECT_TRUE(CommandFromPool("/mainframe?cmd=traymenu&mid=0x2AFA"));
  EXPECT_FALSE(CommandFromPool("/mainframe?cmd=traymenu&mid=11003"));
  Drain();
  EXPECT_EQ(1u, FakePlatform().updateChecks.size());
  EXPECT_EQ(0, FakePlatform().aboutBoxes);
}

TEST_F(ControlCommands, CommandsThatDoNotApplyLeaveNothingBehind) {
  // Messages left from creating the frame would make Queued() true for the first path, so the
  // queue is emptied before the loop.
  Drain();
  const char* const paths[] = {
      "/system?cmd=",
      "/system?mid=1",
      "/system?cmd=jump",
      "/system?cmd=skin",
      "/system?cmd=skin&name=",
      "/system?cmd=restart",
      "/system?cmd=restart&modal=other",
      "/system?cmd=traymenu&mid=11112",
      "/calendar?cmd=show",
      "/calendar?cmd=traymenu",
      "/calendar?cmd=traymenu&mid=11114",
      "/calendar?cmd=traymenu&mid=11110",
      "/mainframe?cmd=alpha",
      "/mainframe?cmd=alpha&value=",
      "/mainframe?cmd=traymenu",
      "/mainframe?cmd=show",
      "/other?cmd=show",
  };
  const BYTE alpha = frame_.GetPaintManager()->GetAlpha();
  for (const char* path : paths) {
    // A refused command must also leave no message behind, or the main thread would later act on
    // something the caller was told had failed.
    EXPECT_FALSE(CommandFromPool(path)) << path;
    EXPECT_FALSE(Queued()) << path;
  }
  EXPECT_FALSE(frame_.OnCommand(nullptr));
  EXPECT_EQ(alpha, frame_.GetPaintManager()->GetAlpha());
  char reply[32] = {};
  // The request belongs to the caller, who frees it after the query. The reply buffer starts as
  // zeros, so the empty string shows that an unknown query wrote no text.
  tagHTTPREQUEST* query = ParseRequest("/query?cmd=version&modal=app");
  EXPECT_FALSE(frame_.OnQuery(query, reply, sizeof(reply)));
  EXPECT_STREQ("", reply);
  FreeRequest(query);
}

TEST_F(ControlCommands, WindowWorkOffTheMainThreadTripsTheAssertion) {
  std::thread pool([&] {
    // Both functions are called straight from another thread, without the queue that normally
    // brings the work to the main thread. The check records the function's name, and the names are
    // compared in call order.
    frame_.RunFrameCommand(tagFRAMECOMMAND{FRAMECMD_ALPHA, 5, KivLib::CKivString()});
    frame_.CheckCompanion();
  });
  // The thread must have ended before the record is read, otherwise the list could still be
  // growing.
  pool.join();
  EXPECT_EQ((std::vector<std::string>{"RunFrameCommand", "CheckCompanion"}), FakePlatform().wrongThreads);
}

TEST_F(ControlCommands, CommandsHandedOverTooLateAreDroppedWithTheWindow) {
  EXPECT_TRUE(CommandFromPool("/mainframe?cmd=traymenu&mid=11001"));
  // The close follows while the update check is still queued, so the check may run before the
  // window goes or be dropped with it. Either is allowed, hence at most one; after the window is
  // gone, new commands are refused.
  frame_.Close();
  EXPECT_TRUE(quillmeretest::PumpUntilQuit());
  EXPECT_TRUE(FakePlatform().updateChecks.size() <= 1u);
  EXPECT_FALSE(CommandFromPool("/mainframe?cmd=alpha&value=1"));
}

}  // namespace
