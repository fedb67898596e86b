// The queue of what waits under an open dialog. A local program that floods the control port fills
// only the port's room: the user's clicks, menu choices and second starts still find their place
// and run in their order once the box closes, and a second start is told "taken" only when it will
// be carried out. Messages of kinds that no request is (menu ids a program posts, the port's alpha
// commands, update replies) stay within their cap, and the exit still runs. The session's end asks
// what it must know before it works out the files, so that a request sent to the frame meanwhile
// joins the queue whole and is written. The program runs from its shipped files in a fake shell's
// desktop; the about box comes from the tray menu.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/ResourceTestSupport.h"
#include "kivlib/control/ControlUI.h"
#include "quillmere/FrameTestSupport.h"
#include "quillmere/MessagePump.h"
#include "quillmere/ShippedDesktopTest.h"
#include "quillmere/SingleInstance.h"
#include "quillmere/StepPlayer.h"

namespace held_queue {

using quillmeretest::CommandFromPool;
using quillmeretest::FakePlatform;
using quillmeretest::OwnedDialog;
using quillmeretest::PumpMessagesUntil;
using quillmeretest::tagPLAYSTEP;

void TrayClick(HWND frame) { ::SendMessageW(frame, WM_TRAYNOTIFY, kTrayIconId, WM_LBUTTONDOWN); }

class HeldQueue : public quillmeretest::ShippedDesktopTest {
 protected:
  // Opens the about box from the tray menu and plays the steps inside its loop.
  void UnderTheAboutBox(std::vector<tagPLAYSTEP> steps) {
    quillmeretest::CStepPlayer play(std::move(steps));
    ASSERT_TRUE(quillmeretest::ChooseFromTrayMenu(Program(), L"11003")) << "no 关于 in the tray menu";
    ASSERT_TRUE(quillmeretest::DispatchUpdateReply(Program().GetHWND())) << "the about box never came";
    EXPECT_TRUE(play.Over() && !play.GaveUp());
  }

  // A step that acts once the about box shows.
  tagPLAYSTEP InTheBox(std::string name, std::function<void()> act) {
    const HWND frame = Program().GetHWND();
    return {std::move(name), [frame, act] {
              if (!OwnedDialog(frame)) return false;
              act();
              return true;
            }};
  }

  // The close button of the calendar window, clicked as the mouse does.
  bool ClickCloseButton() {
    KivLib::CControlUI* close = Calendar() ? Calendar()->GetControlByName(L"BTN_WND_CLOSE") : nullptr;
    return close && quillmeretest::ClickAt(Calendar()->GetHWND(), quillmeretest::Centre(close->GetRect()));
  }

  bool ConfigSays(const std::string& config, const char* line) {
    return Lines(config).find(std::string("\n") + line + "\n") != std::string::npos;
  }
};

// Reads config.ini and calendar.ini each time this thread takes a message from its queue, whichever
// loop takes it, and keeps the first moment either differs from what the session's end wrote, or
// the frame has a calendar window other than the one it had then: the program's messages run one
// at a time, and after each the files are still its last word and nothing was made.
class CFilesStayAsWritten {
 public:
  CFilesStayAsWritten(std::string config, std::string calendar, const CMainFrame& frame) {
    s_config = std::move(config);
    s_calendar = std::move(calendar);
    s_frame = &frame;
    s_window = CalendarWindow();
    s_configPath = GetConfigFilePath().GetData();
    s_calendarPath = GetCalendarIniPath().GetData();
    s_changed.clear();
    s_taken = 0;
    m_hook = ::SetWindowsHookExW(WH_GETMESSAGE, Hook, nullptr, ::GetCurrentThreadId());
  }
  ~CFilesStayAsWritten() {
    if (m_hook) ::UnhookWindowsHookEx(m_hook);
  }
  CFilesStayAsWritten(const CFilesStayAsWritten&) = delete;
  CFilesStayAsWritten& operator=(const CFilesStayAsWritten&) = delete;
  bool Hooked() const { return m_hook != nullptr; }
  // Empty while the files never changed; else which and when.
  static std::string Changed() {
    if (s_changed.empty()) Look("once the program ended");
    return s_changed;
  }
  static int Taken() { return s_taken; }

 private:
  static void Look(const std::string& when) {
    if (!s_changed.empty()) return;
    const HWND window = CalendarWindow();
    if (window && window != s_window)
      s_changed = "a calendar window made " + when;
    else if (kivtest::ReadBytes(s_configPath.c_str()) != s_config)
      s_changed = "config.ini " + when;
    else if (kivtest::ReadBytes(s_calendarPath.c_str()) != s_calendar)
      s_changed = "calendar.ini " + when;
  }
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == PM_REMOVE) {
      const MSG* message = reinterpret_cast<const MSG*>(lParam);
      Look("before message " + std::to_string(message->message) + ", the " + std::to_string(++s_taken) +
           "th taken after the session's end");
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static HWND CalendarWindow() {
    return s_frame && s_frame->m_pCalendar ? s_frame->m_pCalendar->GetHWND() : nullptr;
  }
  static inline std::string s_config, s_calendar, s_changed;
  static inline const CMainFrame* s_frame = nullptr;
  static inline HWND s_window = nullptr;
  static inline std::wstring s_configPath, s_calendarPath;
  static inline int s_taken = 0;
  HHOOK m_hook = nullptr;
};

// What the user does after the port's flood, each row one more.
struct tagUSERROW {
  const char* name;
  bool topmost;      // 总在最前 from the tray menu's calendar sub-menu, after the click
  bool secondStart;  // the program started again, last
  int mode;          // the calendar in the end
};

const tagUSERROW kUserRows[] = {
    {"TheClickShowsTheHiddenCalendar", false, false, DISPLAYMODE_EMBEDDED},
    {"ThenTopmost", true, false, DISPLAYMODE_TOPMOST},
    {"ThenASecondStartMakesItNormal", true, true, DISPLAYMODE_NORMAL},
};

void PrintTo(const tagUSERROW& row, std::ostream* out) { *out << row.name; }

class PortFlood : public HeldQueue, public testing::WithParamInterface<tagUSERROW> {};

// The calendar is hidden, so the tray's click means "show" and undoes the port's hides before it;
// each later row's request changes the end again, so a request that was dropped, or run out of its
// order, leaves another calendar.
TEST_P(PortFlood, TheUsersRequestsRunInTheirOrder) {
  const tagUSERROW& row = GetParam();
  const HWND frame = Program().GetHWND();
  TrayClick(frame);
  ASSERT_FALSE(Calendar()->IsVisible()) << "the click with no dialog open did not hide the calendar";
  LRESULT answer = 0;
  bool answered = false;
  std::vector<tagPLAYSTEP> steps = {
      InTheBox("the port's flood",
               [&] {
                 for (int i = 0; i < 100; ++i) {
                   EXPECT_TRUE(CommandFromPool(Program(), "/system?cmd=hide"));
                   EXPECT_TRUE(CommandFromPool(Program(), "/mainframe?cmd=alpha&value=200"));
                 }
               }),
      InTheBox("the tray's click", [frame] { TrayClick(frame); }),
  };
  if (row.topmost)
    steps.push_back(InTheBox("总在最前 from the tray menu", [this] {
      EXPECT_TRUE(quillmeretest::ChooseFromTraySubMenu(Program(), L"calendar", L"11112"));
    }));
  if (row.secondStart)
    steps.push_back(InTheBox("a second start", [&] {
      bool quit = false;
      WPARAM quitCode = 1;
      answered = quillmeretest::SecondStart(frame, answer, quit, quitCode) && !quit;
    }));
  steps.push_back({"the about box closed", [] { return quillmeretest::EndLeftOpen(); }});
  ASSERT_NO_FATAL_FAILURE(UnderTheAboutBox(std::move(steps)));
  if (row.secondStart) {
    EXPECT_TRUE(answered);
    EXPECT_EQ(kSecondStartTaken, answer);
  }
  EXPECT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [&] {
    return Calendar() && Calendar()->IsWindow() && Calendar()->IsVisible() &&
           Calendar()->m_nDisplayMode == row.mode;
  })) << "the calendar does not show as the user's requests leave it";
  quillmeretest::DrainMessages();
  ASSERT_NE(nullptr, Calendar());
  EXPECT_TRUE(Calendar()->IsVisible());
  EXPECT_EQ(row.mode, Calendar()->m_nDisplayMode);
  EXPECT_EQ(200, Program().GetPaintManager()->GetAlpha());
}

INSTANTIATE_TEST_SUITE_P(UnderTheAboutBox, PortFlood, testing::ValuesIn(kUserRows),
                         [](const testing::TestParamInfo<tagUSERROW>& info) { return info.param.name; });

// The port's requests have room for 64: the show after 64 hides is dropped, and the calendar ends
// hidden.
TEST_F(HeldQueue, ThePortsRequestsPastTheirRoomGiveWay) {
  ASSERT_NO_FATAL_FAILURE(UnderTheAboutBox({
      InTheBox("64 hides and a show on the port",
               [this] {
                 for (int i = 0; i < 64; ++i) EXPECT_TRUE(CommandFromPool(Program(), "/system?cmd=hide"));
                 EXPECT_TRUE(CommandFromPool(Program(), "/system?cmd=show"));
               }),
      {"the about box closed", [] { return quillmeretest::EndLeftOpen(); }},
  }));
  EXPECT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [this] {
    return Calendar() && !Calendar()->IsVisible();
  })) << "the calendar was never hidden";
  quillmeretest::DrainMessages();
  ASSERT_NE(nullptr, Calendar());
  EXPECT_FALSE(Calendar()->IsVisible()) << "a request past the port's room ran";
}

// A program that posts the tray's click faster than any hand fills the user's room too: the second
// start that comes then will not run, and is told so; the calendar stays embedded.
TEST_F(HeldQueue, ASecondStartPastTheUsersRoomIsNotTaken) {
  const HWND frame = Program().GetHWND();
  LRESULT answer = kSecondStartTaken;
  bool answered = false;
  ASSERT_NO_FATAL_FAILURE(UnderTheAboutBox({
      InTheBox("a program's 300 tray clicks",
               [frame] {
                 for (int i = 0; i < 300; ++i)
                   EXPECT_TRUE(::PostMessageW(frame, WM_TRAYNOTIFY, kTrayIconId, WM_LBUTTONDOWN));
               }),
      InTheBox("a second start",
               [&] {
                 bool quit = false;
                 WPARAM quitCode = 1;
                 answered = quillmeretest::SecondStart(frame, answer, quit, quitCode) && !quit;
               }),
      {"the about box closed", [] { return quillmeretest::EndLeftOpen(); }},
  }));
  EXPECT_TRUE(answered);
  EXPECT_EQ(0, answer) << "a start that never runs was taken";
  EXPECT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [this] {
    return Calendar() && !Calendar()->IsVisible();
  })) << "the clicks did not hide the calendar";
  quillmeretest::DrainMessages();
  ASSERT_NE(nullptr, Calendar());
  EXPECT_EQ(DISPLAYMODE_EMBEDDED, Calendar()->m_nDisplayMode) << "the second start ran";
}

// Under the about box: the menus' update check, whose reply waits and would show the update dialog
// in its turn, the port's alpha, more menu ids than the cap, and then the port's back alpha past it.
// The exit over the port still ends the program, and what it ends with is what the cap let in.
TEST_F(HeldQueue, MessagesOfEveryKindStayWithinTheCapAndTheExitRuns) {
  const HWND frame = Program().GetHWND();
  const BYTE backAlpha = Program().GetPaintManager()->GetBackAlpha();
  ASSERT_NE(55, backAlpha);
  // The exit's timer need not wait its second here.
  FakePlatform().runTimersEvery = 50;
  ASSERT_NO_FATAL_FAILURE(UnderTheAboutBox({
      InTheBox("检查更新 from the tray menu",
               [this] { EXPECT_TRUE(quillmeretest::ChooseFromTrayMenu(Program(), L"11001")); }),
      // The next tick comes once what is posted has been dispatched, the reply held among it.
      {"the update check's reply",
       [frame] {
         MSG reply;
         return quillmeretest::WaitForUpdateReply(frame, reply, PM_NOREMOVE);
       }},
      InTheBox("the port's alpha and a program's menu ids",
               [&] {
                 EXPECT_TRUE(CommandFromPool(Program(), "/mainframe?cmd=alpha&value=77"));
                 for (UINT id = 11140; id < 11160; ++id)
                   EXPECT_TRUE(::PostMessageW(frame, WM_CALENDARMENUCOMMAND, id, 0));
               }),
      InTheBox("the port's back alpha past the cap",
               [this] { EXPECT_TRUE(CommandFromPool(Program(), "/mainframe?cmd=backalpha&value=55")); }),
      InTheBox("the port's exit", [this] { EXPECT_TRUE(CommandFromPool(Program(), "/system?cmd=exit")); }),
  }));
  EXPECT_TRUE(Ended()) << "the exit did not end the program";
  EXPECT_EQ(77, Program().GetPaintManager()->GetAlpha()) << "the port's alpha held before the cap";
  EXPECT_EQ(backAlpha, Program().GetPaintManager()->GetBackAlpha()) << "a command past the cap ran";
}

// The session ends under the about box with the calendar's close button held and the companion's
// clock hosting the calendar. The frame asks the clock window what the click means, and a second
// start sent to the frame comes while it waits for the answer: it is taken, and the files hold the
// calendar it makes, normal and shown, as running the click and the start would leave it.
TEST_F(HeldQueue, TheSessionsEndWritesASecondStartThatCameWhileTheClockAnswered) {
  const HWND frame = Program().GetHWND();
  FakePlatform().clock = frame;
  FakePlatform().clockAnswer = 1;
  // Kept by the stand-in, which may still be asked after the test's body has returned.
  struct tagSTART {
    int asked = 0;
    LRESULT answer = 0;
  };
  auto start = std::make_shared<tagSTART>();
  FakePlatform().whileClockAnswers = [start, frame] {
    if (start->asked++ == 0) start->answer = ::SendMessageW(frame, WM_SECONDSTART, 0, 0);
  };
  ASSERT_NO_FATAL_FAILURE(UnderTheAboutBox({
      InTheBox("the close button", [this] { EXPECT_TRUE(ClickCloseButton()); }),
      InTheBox("log-off", [this] { LogOff(); }),
  }));
  EXPECT_EQ(1, start->asked) << "the clock window's answers before the program ran the click";
  EXPECT_EQ(kSecondStartTaken, start->answer);
  EXPECT_TRUE(ConfigSays(configAtEnd_, "zorder=0")) << configAtEnd_;
  EXPECT_TRUE(Ended()) << "the program did not end with the session";
  FakePlatform().whileClockAnswers = nullptr;
  const std::string configAtExit = kivtest::ReadBytes(GetConfigFilePath().GetData());
  EXPECT_EQ(configAtExit, configAtEnd_) << "the exit wrote another config.ini than the session's end";
}

// The session ends under the about box while two requests and the port's alpha wait for it to
// close. What the session's end writes is the program's last word: the box's loop ends, the
// program's messages run one at a time until its frame has gone, and after each the files are as
// the session's end wrote them; nothing held runs, not even a close click whose clock has gone
// meanwhile and would now mean the exit, and a click on the close button then writes nothing.
struct tagLOGOFFROW {
  const char* name;
  bool closeClick;    // the close button while the companion's clock hosts the calendar, else 鼠标穿透
  bool clockGoes;     // the companion's clock goes once the session's end has asked it
  const char* mouse;  // what calendar.ini says when given
};

const tagLOGOFFROW kLogOffRows[] = {
    {"ClickThroughThenTopmost", false, false, "mouse=1"},
    {"CloseButtonThenTopmost", true, false, nullptr},
    {"CloseButtonThenTopmostAndTheClockGoes", true, true, nullptr},
};

void PrintTo(const tagLOGOFFROW& row, std::ostream* out) { *out << row.name; }

class LogOffWithHeldRequests : public HeldQueue, public testing::WithParamInterface<tagLOGOFFROW> {};

TEST_P(LogOffWithHeldRequests, WhatTheSessionsEndWroteIsTheLastWord) {
  const tagLOGOFFROW& row = GetParam();
  FakePlatform().clock = Program().GetHWND();
  FakePlatform().clockAnswer = 1;
  std::unique_ptr<CFilesStayAsWritten> files;
  const BYTE alpha = Program().GetPaintManager()->GetAlpha();
  ASSERT_NE(77, alpha);
  ASSERT_NO_FATAL_FAILURE(UnderTheAboutBox({
      InTheBox(row.closeClick ? "the close button" : "鼠标穿透 from the tray menu",
               [&] {
                 if (row.closeClick)
                   EXPECT_TRUE(ClickCloseButton());
                 else
                   EXPECT_TRUE(quillmeretest::ChooseFromTraySubMenu(Program(), L"calendar", L"11117"));
               }),
      InTheBox(
          "总在最前 from the tray menu",
          [this] { EXPECT_TRUE(quillmeretest::ChooseFromTraySubMenu(Program(), L"calendar", L"11112")); }),
      InTheBox("the port's alpha",
               [this] { EXPECT_TRUE(CommandFromPool(Program(), "/mainframe?cmd=alpha&value=77")); }),
      InTheBox("log-off",
               [&] {
                 LogOff();
                 if (row.clockGoes) FakePlatform().clock = nullptr;
                 files = std::make_unique<CFilesStayAsWritten>(configAtEnd_, calendarAtEnd_, Program());
                 // The user clicks the calendar's close button while the session ends.
                 EXPECT_TRUE(ClickCloseButton());
               }),
  }));
  ASSERT_TRUE(files && files->Hooked());
  EXPECT_TRUE(Ended()) << "the program did not end with the session";
  EXPECT_GT(CFilesStayAsWritten::Taken(), 0);
  EXPECT_EQ("", CFilesStayAsWritten::Changed()) << "after the session's end";
  EXPECT_EQ(alpha, Program().GetPaintManager()->GetAlpha()) << "a held command ran after the session's end";
  EXPECT_TRUE(ConfigSays(configAtEnd_, "zorder=1")) << configAtEnd_;
  if (row.mouse) {
    EXPECT_TRUE(ConfigSays(calendarAtEnd_, row.mouse)) << calendarAtEnd_;
  }
  EXPECT_TRUE(quillmeretest::ThreadWindows(L"zAdidivaDediravaDaz").empty())
      << "a calendar window was made after the session's end";
}

INSTANTIATE_TEST_SUITE_P(UnderTheAboutBox, LogOffWithHeldRequests, testing::ValuesIn(kLogOffRows),
                         [](const testing::TestParamInfo<tagLOGOFFROW>& info) { return info.param.name; });

// Once the session's end has written the files, the exit waits before anything that comes later: a
// second start then, while the shell removes the tray icon or once the frame has returned, is not
// carried out here, and is answered 0 once the program has said it is ending, so that it waits for
// the end and starts then; the files and the program's end agree that it did not run here.
class BehindTheSessionsExit : public HeldQueue, public testing::WithParamInterface<bool> {};

TEST_P(BehindTheSessionsExit, ASecondStartIsNotTaken) {
  const bool whileTheIconGoes = GetParam();
  const HWND frame = Program().GetHWND();
  auto answer = std::make_shared<LRESULT>(kSecondStartTaken);
  auto marks = std::make_shared<int>(-1);
  const auto start = [frame, answer, marks] {
    *answer = ::SendMessageW(frame, WM_SECONDSTART, 0, 0);
    *marks = FakePlatform().endingMarks;
  };
  if (whileTheIconGoes)
    FakePlatform().whileShellAnswers = [start](DWORD message) {
      if (message == NIM_DELETE) start();
    };
  ASSERT_NO_FATAL_FAILURE(UnderTheAboutBox({
      InTheBox("log-off and a second start",
               [&] {
                 LogOff();
                 if (!whileTheIconGoes) start();
               }),
  }));
  FakePlatform().whileShellAnswers = nullptr;
  EXPECT_EQ(0, *answer) << "a start that never runs was taken";
  // The 0 makes the start wait for this process to end, and then run.
  EXPECT_GE(*marks, 1) << "the start was answered 0 before the program said it was ending";
  EXPECT_TRUE(ConfigSays(configAtEnd_, "zorder=2")) << configAtEnd_;
  EXPECT_TRUE(Ended()) << "the program did not end with the session";
  const std::string configAtExit = kivtest::ReadBytes(GetConfigFilePath().GetData());
  EXPECT_EQ(configAtExit, configAtEnd_) << "the exit wrote another config.ini than the session's end";
}

INSTANTIATE_TEST_SUITE_P(LogOff, BehindTheSessionsExit, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "WhileTheShellRemovesTheIcon" : "OnceTheFrameHasReturned";
                         });

// A message that another thread sends to the frame, while this thread waits as the frame does in a
// send of its own to another window: it runs the messages sent to it and takes nothing posted (a
// peek that leaves them where they are; a WM_QUIT comes through any filter). Returns the frame's
// answer; then, after the send has returned, runs after on the sending thread.
LRESULT SentFromAnotherThread(HWND frame, UINT message, WPARAM wParam, LPARAM lParam,
                              std::function<void()> after = nullptr) {
  std::atomic<bool> done(false);
  DWORD_PTR answer = 0;
  std::thread sender([&] {
    ::SendMessageTimeoutW(frame, message, wParam, lParam, SMTO_NORMAL, kivtest::kEventWaitMs, &answer);
    if (after) after();
    done = true;
  });
  while (!done) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_SENDMESSAGE);
    MSG left;
    ::PeekMessageW(&left, nullptr, 0, 0, PM_NOREMOVE);
  }
  sender.join();
  return static_cast<LRESULT>(answer);
}

// What the held requests wait for in their turn, with the about box closed.
enum Wait {
  WAIT_CLOCK,    // the close button asks the companion's clock window what it means
  WAIT_TASKBAR,  // the port's display command asks the shell where the taskbar is
  // The same with the calendar hidden before: the display command shows it beside the taskbar.
  WAIT_TASKBAR_SHOWS,
  WAIT_REMAKE,  // 鼠标穿透 and 总在最前 make the calendar anew, which waits for the shell's windows
  // The port's 总在最前 (which turns topmost off again when it is on) makes it anew, then 鼠标穿透.
  WAIT_PORT_REMAKE,
};

// What another program sends to the frame meanwhile.
enum Meanwhile {
  SESSION_ENDS,   // WM_QUERYENDSESSION, then WM_ENDSESSION
  OUTSIDE_CLOSE,  // WM_CLOSE, as an installer or a task manager sends it
};

struct tagWAITROW {
  const char* name;
  Wait wait;
  // The clock window says the companion hosts the calendar: the click hides it. Else the click ends
  // the program, and 总在最前 never runs.
  bool clockHosts;
  Meanwhile meanwhile;
  int zorder;  // what config.ini holds at the end
};

const tagWAITROW kWaitRows[] = {
    // clang-format off
    {"TheSessionEndsWhileTheClockAnswers", WAIT_CLOCK, true, SESSION_ENDS, DISPLAYMODE_TOPMOST},
    {"AProgramClosesItWhileTheClockAnswers", WAIT_CLOCK, true, OUTSIDE_CLOSE, DISPLAYMODE_TOPMOST},
    {"TheSessionEndsWhileTheClockSaysNo", WAIT_CLOCK, false, SESSION_ENDS, DISPLAYMODE_EMBEDDED},
    {"AProgramClosesItWhileTheClockSaysNo", WAIT_CLOCK, false, OUTSIDE_CLOSE, DISPLAYMODE_EMBEDDED},
    {"TheSessionEndsWhileTheShellTellsOfItsTaskbar", WAIT_TASKBAR, true, SESSION_ENDS, DISPLAYMODE_TOPMOST},
    {"AProgramClosesItWhileTheShellTellsOfItsTaskbar", WAIT_TASKBAR, true, OUTSIDE_CLOSE, DISPLAYMODE_TOPMOST},
    {"TheSessionEndsWhileTheCalendarIsMadeAnew", WAIT_REMAKE, true, SESSION_ENDS, DISPLAYMODE_TOPMOST},
    {"AProgramClosesItWhileTheCalendarIsMadeAnew", WAIT_REMAKE, true, OUTSIDE_CLOSE, DISPLAYMODE_TOPMOST},
    {"TheSessionEndsWhileTheShellTellsWhereTheHiddenCalendarShows", WAIT_TASKBAR_SHOWS, true, SESSION_ENDS, DISPLAYMODE_TOPMOST},
    {"AProgramClosesItWhileTheShellTellsWhereTheHiddenCalendarShows", WAIT_TASKBAR_SHOWS, true, OUTSIDE_CLOSE, DISPLAYMODE_TOPMOST},
    {"TheSessionEndsWhileThePortsTopmostIsMadeAnew", WAIT_PORT_REMAKE, true, SESSION_ENDS, DISPLAYMODE_TOPMOST},
    {"AProgramClosesItWhileThePortsTopmostIsMadeAnew", WAIT_PORT_REMAKE, true, OUTSIDE_CLOSE, DISPLAYMODE_TOPMOST},
    // clang-format on
};

void PrintTo(const tagWAITROW& row, std::ostream* out) { *out << row.name; }

// calendar.ini's pos line, or empty.
std::string PlaceIn(const std::string& calendarIni) {
  const size_t at = calendarIni.find("\npos=");
  return at == std::string::npos ? "" : calendarIni.substr(at + 1, calendarIni.find('\n', at + 1) - at - 1);
}

// Runs while the frame waits for the shell's answer about its taskbar, the top one of the session's
// end tests.
std::function<void()> g_whileTaskbarAnswers;

UINT_PTR WINAPI TaskbarAnsweringLate(DWORD message, APPBARDATA* bar) {
  if (g_whileTaskbarAnswers) g_whileTaskbarAnswers();
  return quillmeretest::TopTaskbar(message, bar);
}

// Runs while the frame makes its calendar window anew (the frame's window no longer the one it had):
// the new window reads the monitors as it places itself. The shell's windows that an embedded
// calendar goes into let sent messages in at about that point.
std::function<void()> g_whileRemaking;
const CMainFrame* g_remakingFrame = nullptr;
HWND g_remadeWindow = nullptr;

bool MonitorsWhileRemaking(std::vector<tagMONITORAREA>& monitors) {
  const CDesktopCalendar* calendar = g_remakingFrame ? g_remakingFrame->m_pCalendar : nullptr;
  if (g_whileRemaking && calendar && calendar->GetHWND() && calendar->GetHWND() != g_remadeWindow)
    g_whileRemaking();
  MONITORINFOEXW info = {};
  info.cbSize = sizeof(info);
  ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
  tagMONITORAREA primary;
  primary.rcMonitor = info.rcMonitor;
  primary.rcWork = info.rcWork;
  primary.bPrimary = true;
  ::lstrcpynW(primary.szDevice, info.szDevice, CCHDEVICENAME);
  monitors = {primary};
  return true;
}

// Under the about box the user asks for two things that wait for it; the box closes and the first
// runs, which waits for another window's answer. What another program sends the frame in that wait
// waits its turn behind both.
class WhileAHeldEntryWaits : public HeldQueue {
 protected:
  void SetUp() override {
    CDesktopCalendar::SetTaskbarQuery(TaskbarAnsweringLate);
    HeldQueue::SetUp();
    // The companion's clock window, which says it hosts the calendar.
    FakePlatform().clock = Program().GetHWND();
    FakePlatform().clockAnswer = 1;
  }
  void TearDown() override {
    FakePlatform().whileClockAnswers = nullptr;
    g_whileTaskbarAnswers = nullptr;
    g_whileRemaking = nullptr;
    g_remakingFrame = nullptr;
    HeldQueue::TearDown();
    SetMonitorSource(nullptr);
    CDesktopCalendar::SetTaskbarQuery(nullptr);
  }

  // Holds the wait's first request and 总在最前 (鼠标穿透 after the port's 总在最前) under the about box,
  // and closes it; meanwhile runs in the first wait for the other window's answer, once, as the held
  // requests run.
  void HoldThenCloseTheBox(Wait wait, std::function<void()> meanwhile) {
    std::function<void()> once = [waited = waited_, meanwhile] {
      if ((*waited)++ == 0) meanwhile();
    };
    const char* first = "鼠标穿透 from the tray menu";
    if (wait == WAIT_CLOCK) {
      FakePlatform().whileClockAnswers = once;
      first = "the close button";
    } else if (wait == WAIT_TASKBAR || wait == WAIT_TASKBAR_SHOWS) {
      g_whileTaskbarAnswers = once;
      first = "the port's display";
      if (wait == WAIT_TASKBAR_SHOWS) {
        TrayClick(Program().GetHWND());
        ASSERT_FALSE(Calendar()->IsVisible()) << "the tray's click did not hide the calendar";
      }
    } else {
      g_whileRemaking = once;
      g_remakingFrame = &Program();
      g_remadeWindow = Calendar()->GetHWND();
      SetMonitorSource(MonitorsWhileRemaking);
      if (wait == WAIT_PORT_REMAKE) first = "the port's 总在最前";
    }
    const auto trayMenu = [this](const wchar_t* id) {
      return [this, id] { EXPECT_TRUE(quillmeretest::ChooseFromTraySubMenu(Program(), L"calendar", id)); };
    };
    ASSERT_NO_FATAL_FAILURE(UnderTheAboutBox({
        InTheBox(first,
                 [this, wait, trayMenu] {
                   if (wait == WAIT_CLOCK)
                     EXPECT_TRUE(ClickCloseButton());
                   else if (wait == WAIT_TASKBAR || wait == WAIT_TASKBAR_SHOWS)
                     EXPECT_TRUE(CommandFromPool(Program(), "/calendar?cmd=display"));
                   else if (wait == WAIT_PORT_REMAKE)
                     EXPECT_TRUE(CommandFromPool(Program(), "/calendar?cmd=traymenu&mid=11112"));
                   else
                     trayMenu(L"11117")();
                 }),
        wait == WAIT_PORT_REMAKE ? InTheBox("鼠标穿透 from the tray menu", trayMenu(L"11117"))
                                 : InTheBox("总在最前 from the tray menu", trayMenu(L"11112")),
        {"the about box closed", [] { return quillmeretest::EndLeftOpen(); }},
    }));
  }
  // Whether the frame waited for the other window's answer; kept by the stand-ins, which may still
  // be asked after the test's body has returned.
  bool Waited() const { return *waited_ > 0; }

 private:
  std::shared_ptr<int> waited_ = std::make_shared<int>(0);
};

// The click (hidden for the companion) or the display command (hidden), then 总在最前: the calendar
// is made anew topmost, shown, before the program ends; or the click ends the program at once. The
// session's end writes that as it returns; the exit writes the same in its turn, and no calendar
// window is made after it.
class ExitWhileAHeldEntryWaits : public WhileAHeldEntryWaits,
                                 public testing::WithParamInterface<tagWAITROW> {};

TEST_P(ExitWhileAHeldEntryWaits, WaitsItsTurnAndWritesWhatTheRequestsLeadTo) {
  const tagWAITROW& row = GetParam();
  const HWND frame = Program().GetHWND();
  FakePlatform().clockAnswer = row.clockHosts ? 1 : 0;
  const std::string zorder = "zorder=" + std::to_string(row.zorder);
  // Where the display command shows the hidden calendar: beside the corner of the taskbar.
  const RECT shown = Calendar()->GetWindowRect();
  const RECT primary = quillmeretest::PrimaryMonitor(false);
  const std::string besideTheTaskbar = "pos=" + std::to_string(primary.right - (shown.right - shown.left)) +
                                       "," + std::to_string(primary.top + quillmeretest::kTaskbarHeight);
  bool endedSession = false;
  std::unique_ptr<CFilesStayAsWritten> files;
  ASSERT_NO_FATAL_FAILURE(HoldThenCloseTheBox(row.wait, [&] {
    if (row.meanwhile == OUTSIDE_CLOSE) {
      SentFromAnotherThread(frame, WM_CLOSE, 0, 0);
      return;
    }
    EXPECT_TRUE(SentFromAnotherThread(frame, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF));
    SentFromAnotherThread(frame, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, [this] {
      configAtEnd_ = kivtest::ReadBytes(GetConfigFilePath().GetData());
      calendarAtEnd_ = kivtest::ReadBytes(GetCalendarIniPath().GetData());
    });
    // The held entry goes on from its wait, and the program's messages run one at a time from now on.
    files = std::make_unique<CFilesStayAsWritten>(configAtEnd_, calendarAtEnd_, Program());
    endedSession = true;
  }));
  EXPECT_TRUE(Ended()) << "the program did not end";
  EXPECT_TRUE(Waited()) << "the frame never waited for the other window";
  const std::string config = kivtest::ReadBytes(GetConfigFilePath().GetData());
  EXPECT_TRUE(ConfigSays(config, zorder.c_str())) << "once the program ended: " << config;
  if (row.meanwhile == SESSION_ENDS) {
    ASSERT_TRUE(endedSession);
    EXPECT_TRUE(ConfigSays(configAtEnd_, zorder.c_str()))
        << "as the session's end returned: " << configAtEnd_;
    EXPECT_EQ(configAtEnd_, config) << "the exit wrote another config.ini than the session's end";
    EXPECT_EQ(calendarAtEnd_, kivtest::ReadBytes(GetCalendarIniPath().GetData()))
        << "the exit wrote another calendar.ini than the session's end";
    ASSERT_TRUE(files && files->Hooked());
    EXPECT_EQ("", CFilesStayAsWritten::Changed()) << "after the session's end";
  }
  if (row.wait == WAIT_REMAKE || row.wait == WAIT_PORT_REMAKE) {
    EXPECT_NE(std::string::npos, Lines(GetCalendarIniPath()).find("\nmouse=1\n")) << "鼠标穿透 was lost";
  }
  if (row.wait == WAIT_TASKBAR_SHOWS) {
    EXPECT_EQ(besideTheTaskbar, PlaceIn(Lines(GetCalendarIniPath())))
        << "the calendar is not beside the taskbar";
  }
  // The program closed every calendar window it had made: one that is left was made after that.
  EXPECT_TRUE(quillmeretest::ThreadWindows(L"zAdidivaDediravaDaz").empty())
      << "a calendar window was made after the exit";
}

INSTANTIATE_TEST_SUITE_P(UnderTheAboutBox, ExitWhileAHeldEntryWaits, testing::ValuesIn(kWaitRows),
                         [](const testing::TestParamInfo<tagWAITROW>& info) { return info.param.name; });

// The same queue, with a second start sent while the click waits for the clock: it is taken, and
// runs after 总在最前, so the calendar ends normal and shown.
TEST_F(WhileAHeldEntryWaits, ASecondStartRunsAfterTheRequestsBeforeIt) {
  const HWND frame = Program().GetHWND();
  LRESULT answer = 0;
  ASSERT_NO_FATAL_FAILURE(
      HoldThenCloseTheBox(WAIT_CLOCK, [&] { answer = SentFromAnotherThread(frame, WM_SECONDSTART, 0, 0); }));
  EXPECT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [this] {
    return Waited() && Calendar() && Calendar()->IsWindow() && Calendar()->IsVisible() &&
           Calendar()->m_nDisplayMode == DISPLAYMODE_NORMAL;
  })) << "the calendar does not end normal and shown";
  EXPECT_EQ(kSecondStartTaken, answer);
  quillmeretest::DrainMessages();
  ASSERT_NE(nullptr, Calendar());
  EXPECT_EQ(DISPLAYMODE_NORMAL, Calendar()->m_nDisplayMode) << "the second start ran before 总在最前";
  EXPECT_TRUE(Calendar()->IsVisible());
}

// A second start behind a held close click is taken, and carried out: after the click when the
// click only hides the calendar for the companion, and by a start of the program anew once the
// program has ended when the click means the end (no companion's clock, or a clock that says no
// once asked). The program ends only after it has marked itself ending, so the new start waits for
// that end and runs.
struct tagSTARTROW {
  const char* name;
  bool clock;          // the companion's clock window is there
  bool hosts;          // it says it hosts the calendar
  bool duringTheWait;  // the start comes while the click waits for the clock, else under the box
};

const tagSTARTROW kStartRows[] = {
    {"BehindAClickWithoutTheCompanion", false, false, false},
    {"WhileTheClickWaitsForAClockThatSaysNo", true, false, true},
    {"BehindAClickThatHidesTheCalendar", true, true, false},
};

void PrintTo(const tagSTARTROW& row, std::ostream* out) { *out << row.name; }

class SecondStartBehindAHeldClose : public WhileAHeldEntryWaits,
                                    public testing::WithParamInterface<tagSTARTROW> {};

TEST_P(SecondStartBehindAHeldClose, IsCarriedOut) {
  const tagSTARTROW& row = GetParam();
  const HWND frame = Program().GetHWND();
  FakePlatform().clock = row.clock ? frame : nullptr;
  FakePlatform().clockAnswer = row.hosts ? 1 : 0;
  std::string configAtStart;
  FakePlatform().whenStartedAnew = [&] { configAtStart = kivtest::ReadBytes(GetConfigFilePath().GetData()); };
  LRESULT answer = 0;
  const auto secondStart = [&] { answer = SentFromAnotherThread(frame, WM_SECONDSTART, 0, 0); };
  if (row.duringTheWait) {
    ASSERT_NO_FATAL_FAILURE(HoldThenCloseTheBox(WAIT_CLOCK, secondStart));
  } else {
    ASSERT_NO_FATAL_FAILURE(UnderTheAboutBox({
        InTheBox("the close button", [this] { EXPECT_TRUE(ClickCloseButton()); }),
        InTheBox("a second start", secondStart),
        {"the about box closed", [] { return quillmeretest::EndLeftOpen(); }},
    }));
  }
  if (row.hosts) {
    EXPECT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [this] {
      return Calendar() && Calendar()->IsWindow() && Calendar()->IsVisible() &&
             Calendar()->m_nDisplayMode == DISPLAYMODE_NORMAL;
    })) << "the second start did not run after the click";
    quillmeretest::DrainMessages();
    EXPECT_EQ(kSecondStartTaken, answer) << "a start the program carries out was not taken";
    EXPECT_TRUE(Program().IsWindow());
    EXPECT_EQ(0, FakePlatform().startsAnew) << "the program started anew while it runs";
    return;
  }
  EXPECT_TRUE(Ended()) << "the click did not end the program";
  if (row.duringTheWait) {
    EXPECT_TRUE(Waited()) << "the click never asked the clock";
  }
  EXPECT_EQ(kSecondStartTaken, answer) << "a start the program carries out was not taken";
  EXPECT_EQ(1, FakePlatform().startsAnew) << "the start was lost to the end";
  EXPECT_GE(FakePlatform().endingMarksAtStartAnew, 1) << "started anew before the program said it was ending";
  EXPECT_EQ(kivtest::ReadBytes(GetConfigFilePath().GetData()), configAtStart)
      << "config.ini was written after the program started anew";
  FakePlatform().whenStartedAnew = nullptr;
}

INSTANTIATE_TEST_SUITE_P(UnderTheAboutBox, SecondStartBehindAHeldClose, testing::ValuesIn(kStartRows),
                         [](const testing::TestParamInfo<tagSTARTROW>& info) { return info.param.name; });

// Without a calendar a second start ends the program, as it always has. A second start after that
// one, both held under a dialog and run together in their turn, comes after the end the first
// makes: it starts the program anew.
class HeldStartsWithoutACalendar : public quillmeretest::FrameTest {
 protected:
  void TearDown() override {
    const KivLib::CKivString config = GetConfigFilePath();
    FrameTest::TearDown();
    ::DeleteFileW(config);
  }
};

TEST_F(HeldStartsWithoutACalendar, TheSecondStartsTheProgramAnew) {
  ASSERT_TRUE(kivtest::WriteBytes(GetConfigFilePath().GetData(),
                                  "[app]\r\nautorun=false\r\n[quillmere]\r\nenable=false\r\n"));
  const HWND frame = Create();
  ::KillTimer(frame, TIMER_CHECKCOMPANION);
  ASSERT_EQ(nullptr, frame_.m_pCalendar);
  LRESULT answers[2] = {0, 0};
  {
    CMainFrame::CDialogScope dialog(&frame_);
    for (LRESULT& answer : answers) {
      bool quit = false;
      WPARAM code = 1;
      EXPECT_TRUE(quillmeretest::SecondStart(frame, answer, quit, code));
      EXPECT_FALSE(quit) << "a start ran under the dialog";
    }
  }
  EXPECT_TRUE(quillmeretest::PumpUntilQuit()) << "the first start did not end the program";
  EXPECT_FALSE(frame_.IsWindow());
  EXPECT_EQ(kSecondStartTaken, answers[0]);
  EXPECT_EQ(kSecondStartTaken, answers[1]);
  EXPECT_EQ(1, FakePlatform().startsAnew) << "the second start was lost to the end the first made";
  EXPECT_GE(FakePlatform().endingMarksAtStartAnew, 1);
}

// Without the companion the close button means the program's end. Held under the about box, it
// ends the program in its turn, and what waits behind it never runs: the files are what the
// session's end writes for the same queue. More held messages of other kinds than their cap do not
// crowd the click out.
struct tagCLOSEROW {
  const char* name;
  bool pastTheCap;  // a program's menu ids before the click, more than the cap
  bool topmost;     // 总在最前 from the tray menu after the click
};

const tagCLOSEROW kCloseRows[] = {
    {"ThenTopmost", false, true},
    {"AfterMoreMessagesThanTheirCap", true, false},
};

void PrintTo(const tagCLOSEROW& row, std::ostream* out) { *out << row.name; }

class HeldCloseWithoutTheCompanion : public HeldQueue, public testing::WithParamInterface<tagCLOSEROW> {
 protected:
  void HoldAndThen(const tagCLOSEROW& row, const char* lastName, std::function<bool()> last) {
    const HWND frame = Program().GetHWND();
    std::vector<tagPLAYSTEP> steps;
    if (row.pastTheCap)
      steps.push_back(InTheBox("a program's menu ids", [frame] {
        for (UINT id = 11140; id < 11160; ++id)
          EXPECT_TRUE(::PostMessageW(frame, WM_CALENDARMENUCOMMAND, id, 0));
      }));
    steps.push_back(InTheBox("the close button", [this] { EXPECT_TRUE(ClickCloseButton()); }));
    if (row.topmost)
      steps.push_back(InTheBox("总在最前 from the tray menu", [this] {
        EXPECT_TRUE(quillmeretest::ChooseFromTraySubMenu(Program(), L"calendar", L"11112"));
      }));
    steps.push_back({lastName, std::move(last)});
    ASSERT_NO_FATAL_FAILURE(UnderTheAboutBox(std::move(steps)));
  }
};

TEST_P(HeldCloseWithoutTheCompanion, EndsTheProgramInItsTurn) {
  const tagCLOSEROW& row = GetParam();
  ASSERT_NO_FATAL_FAILURE(HoldAndThen(row, "log-off", [this] {
    LogOff();
    return true;
  }));
  EXPECT_TRUE(Ended()) << "the program did not end with the session";
  EXPECT_TRUE(ConfigSays(configAtEnd_, "zorder=2")) << configAtEnd_;

  ASSERT_NO_FATAL_FAILURE(StartAgain());
  ASSERT_NO_FATAL_FAILURE(
      HoldAndThen(row, "the about box closed", [] { return quillmeretest::EndLeftOpen(); }));
  EXPECT_TRUE(Ended()) << "the click did not end the program";
  EXPECT_EQ(configAtEnd_, kivtest::ReadBytes(GetConfigFilePath().GetData()))
      << "the click wrote another config.ini than the session's end";
}

INSTANTIATE_TEST_SUITE_P(UnderTheAboutBox, HeldCloseWithoutTheCompanion, testing::ValuesIn(kCloseRows),
                         [](const testing::TestParamInfo<tagCLOSEROW>& info) { return info.param.name; });

// 退出 from the tray menu under the about box holds the exit until the box's loop has ended. A
// second start in that moment comes after the end the user chose: it is taken, and once the exit
// has marked the program ending and written its files, the program starts anew.
TEST_F(HeldQueue, ASecondStartBehindAHeldExitStartsTheProgramAnew) {
  const HWND frame = Program().GetHWND();
  LRESULT answer = 0;
  bool held = false;
  ASSERT_NO_FATAL_FAILURE(UnderTheAboutBox({
      InTheBox("退出 and a second start",
               [&] {
                 EXPECT_TRUE(quillmeretest::ChooseFromTrayMenu(Program(), L"11000"));
                 // The menu's command posts the exit in a message of its own; the frame holds it, and the
                 // box's loop ends right after this step.
                 const DWORD start = ::GetTickCount();
                 while (!held && ::GetTickCount() - start < kivtest::kEventWaitMs) {
                   MSG message;
                   if (!::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                     ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
                     continue;
                   }
                   held = message.message == WM_QUITREQUEST && message.hwnd == frame;
                   ::TranslateMessage(&message);
                   ::DispatchMessageW(&message);
                 }
                 answer = SentFromAnotherThread(frame, WM_SECONDSTART, 0, 0);
               }),
  }));
  EXPECT_TRUE(held) << "the menu's exit never came";
  EXPECT_EQ(kSecondStartTaken, answer) << "a start the program carries out was not taken";
  EXPECT_TRUE(Ended()) << "the exit did not end the program";
  EXPECT_EQ(1, FakePlatform().startsAnew) << "the start was lost to the exit";
  EXPECT_GE(FakePlatform().endingMarksAtStartAnew, 1) << "started anew before the program said it was ending";
}

// Between Close, which has written the files, and the frame's WM_CLOSE that it posted, the shell
// comes back with "TaskbarCreated", the tray's icon is clicked and right-clicked, or the companion
// check's timer ticks, while the calendar is away with the shell that ended: none of them shows the
// icon again, opens the tray menu, makes a calendar window or writes a file.
enum AfterTheExit {
  SHELL_RETURNS,    // while the exit removes the icon
  TRAY_CLICKS,      // the same
  COMPANION_CHECK,  // once Close has returned, as the frame takes its WM_CLOSE
};

// Runs the function when this thread takes the window's WM_CLOSE from its queue.
class CWhenClosing {
 public:
  CWhenClosing(HWND window, std::function<void()> act) {
    s_window = window;
    s_act = std::move(act);
    m_hook = ::SetWindowsHookExW(WH_GETMESSAGE, Hook, nullptr, ::GetCurrentThreadId());
  }
  ~CWhenClosing() {
    if (m_hook) ::UnhookWindowsHookEx(m_hook);
    s_act = nullptr;
  }
  CWhenClosing(const CWhenClosing&) = delete;
  CWhenClosing& operator=(const CWhenClosing&) = delete;

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && message->hwnd == s_window &&
        message->message == WM_CLOSE && s_act) {
      std::function<void()> act = std::move(s_act);
      s_act = nullptr;
      act();
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static inline HWND s_window = nullptr;
  static inline std::function<void()> s_act;
  HHOOK m_hook = nullptr;
};

class BetweenTheExitAndItsClose : public HeldQueue, public testing::WithParamInterface<AfterTheExit> {};

TEST_P(BetweenTheExitAndItsClose, NothingIsMadeOrWritten) {
  const AfterTheExit what = GetParam();
  const HWND frame = Program().GetHWND();
  ASSERT_TRUE(EndTheShell());
  std::string config, calendar;
  int acted = 0;
  bool made = false;
  bool menu = false;
  int iconsAdded = 0;
  const auto act = [&] {
    if (acted++ > 0) return;
    config = kivtest::ReadBytes(GetConfigFilePath().GetData());
    calendar = kivtest::ReadBytes(GetCalendarIniPath().GetData());
    const int added = FakePlatform().Count(NIM_ADD);
    if (what == SHELL_RETURNS) {
      ShellComesBack();
      // Only the sent broadcast runs here, not what is posted.
      MSG taken;
      ::PeekMessageW(&taken, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    } else if (what == TRAY_CLICKS) {
      TrayClick(frame);
      ::SendMessageW(frame, WM_TRAYNOTIFY, kTrayIconId, WM_RBUTTONDOWN);
      menu = quillmeretest::ShownThreadWindow(L"MenuWnd") != nullptr;
    } else {
      ::SendMessageW(frame, WM_TIMER, TIMER_CHECKCOMPANION, 0);
    }
    iconsAdded = FakePlatform().Count(NIM_ADD) - added;
    made = Calendar() != nullptr || !quillmeretest::ThreadWindows(L"zAdidivaDediravaDaz").empty();
  };
  // The exit removes the icon once it has written the files.
  if (what != COMPANION_CHECK)
    FakePlatform().whileShellAnswers = [&](DWORD message) {
      if (message == NIM_DELETE) act();
    };
  CWhenClosing closing(frame, what == COMPANION_CHECK ? std::function<void()>(act) : nullptr);
  ASSERT_TRUE(quillmeretest::ChooseFromTrayMenu(Program(), L"11000")) << "no 退出 in the tray menu";
  EXPECT_TRUE(Ended()) << "the exit did not end the program";
  FakePlatform().whileShellAnswers = nullptr;
  ASSERT_EQ(1, acted) << "the exit never came to the moment";
  EXPECT_FALSE(made) << "a calendar window was made after the exit";
  EXPECT_FALSE(menu) << "the tray menu opened after the exit";
  EXPECT_EQ(0, iconsAdded) << "the icon came back after the exit";
  EXPECT_EQ(config, kivtest::ReadBytes(GetConfigFilePath().GetData())) << "config.ini written after the exit";
  EXPECT_EQ(calendar, kivtest::ReadBytes(GetCalendarIniPath().GetData()))
      << "calendar.ini written after the exit";
  EXPECT_TRUE(quillmeretest::ThreadWindows(L"zAdidivaDediravaDaz").empty());
}

std::string AfterTheExitName(const testing::TestParamInfo<AfterTheExit>& info) {
  static const char* const names[] = {"TheShellComesBack", "TheTrayIconIsClicked", "TheCompanionCheckTicks"};
  return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(AwayWithTheShell, BetweenTheExitAndItsClose,
                         testing::Values(SHELL_RETURNS, TRAY_CLICKS, COMPANION_CHECK), AfterTheExitName);

// Closes an update dialog that shows, and says so: an exit must never wait for it.
bool g_updateDialogShown = false;

void CALLBACK CloseAShownDialog(HWND, UINT, UINT_PTR, DWORD) {
  if (!quillmeretest::ShownThreadWindow(L"KivDialog")) return;
  g_updateDialogShown = true;
  quillmeretest::EndLeftOpen();
}

// The update check's reply waits under the about box behind 总在最前. The box closes, 总在最前 makes
// the calendar anew, and a program closes Quillmere meanwhile: with no dialog open, that exit waits
// behind the reply. It runs first, and the reply's dialog never shows.
TEST_F(WhileAHeldEntryWaits, AnExitHeldBehindAnUpdateReplyEndsTheProgramWithoutItsDialog) {
  const HWND frame = Program().GetHWND();
  g_whileRemaking = [frame, waited = std::make_shared<bool>(false)] {
    if (*waited) return;
    *waited = true;
    SentFromAnotherThread(frame, WM_CLOSE, 0, 0);
  };
  g_remakingFrame = &Program();
  g_remadeWindow = Calendar()->GetHWND();
  SetMonitorSource(MonitorsWhileRemaking);
  ASSERT_NO_FATAL_FAILURE(UnderTheAboutBox({
      InTheBox(
          "总在最前 from the tray menu",
          [this] { EXPECT_TRUE(quillmeretest::ChooseFromTraySubMenu(Program(), L"calendar", L"11112")); }),
      InTheBox("检查更新 from the tray menu",
               [this] { EXPECT_TRUE(quillmeretest::ChooseFromTrayMenu(Program(), L"11001")); }),
      {"the update check's reply",
       [frame] {
         MSG reply;
         return quillmeretest::WaitForUpdateReply(frame, reply, PM_NOREMOVE);
       }},
      // The reply is held once it has been dispatched, before the next tick.
      {"the about box closed", [] { return quillmeretest::EndLeftOpen(); }},
  }));
  g_updateDialogShown = false;
  const UINT_PTR watch = ::SetTimer(nullptr, 0, 30, CloseAShownDialog);
  EXPECT_TRUE(Ended()) << "the exit did not end the program";
  ::KillTimer(nullptr, watch);
  EXPECT_FALSE(g_updateDialogShown) << "the exit waited for the update dialog";
}

}  // namespace held_queue
