// The queue of what waits under an open dialog. A local program that floods the control port fills
// only the port's room: the user's clicks, menu choices and second starts still find their place
// and run in their order once the box closes, and a second start is told "taken" only when it will
// be carried out. Messages of kinds that no request is (menu ids a program posts, the port's alpha
// commands, update replies) stay within their cap, and the exit still runs. The session's end asks
// what it must know before it works out the files, so that a request sent to the frame meanwhile
// joins the queue whole and is written. The program runs from its shipped files in a fake shell's
// desktop; the about box comes from the tray menu.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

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

// Once the session's end has written the files, the exit waits before anything that comes later: a
// second start then, while the shell removes the tray icon or once the frame has returned, would
// never run, and is told so; the files and the program's end agree that it did not.
class BehindTheSessionsExit : public HeldQueue, public testing::WithParamInterface<bool> {};

TEST_P(BehindTheSessionsExit, ASecondStartIsNotTaken) {
  const bool whileTheIconGoes = GetParam();
  const HWND frame = Program().GetHWND();
  auto answer = std::make_shared<LRESULT>(kSecondStartTaken);
  if (whileTheIconGoes)
    FakePlatform().whileShellAnswers = [frame, answer](DWORD message) {
      if (message == NIM_DELETE) *answer = ::SendMessageW(frame, WM_SECONDSTART, 0, 0);
    };
  ASSERT_NO_FATAL_FAILURE(UnderTheAboutBox({
      InTheBox("log-off and a second start",
               [&] {
                 LogOff();
                 if (!whileTheIconGoes) *answer = ::SendMessageW(frame, WM_SECONDSTART, 0, 0);
               }),
  }));
  FakePlatform().whileShellAnswers = nullptr;
  EXPECT_EQ(0, *answer) << "a start that never runs was taken";
  EXPECT_TRUE(ConfigSays(configAtEnd_, "zorder=2")) << configAtEnd_;
  EXPECT_TRUE(Ended()) << "the program did not end with the session";
  const std::string configAtExit = kivtest::ReadBytes(GetConfigFilePath().GetData());
  EXPECT_EQ(configAtExit, configAtEnd_) << "the exit wrote another config.ini than the session's end";
}

INSTANTIATE_TEST_SUITE_P(LogOff, BehindTheSessionsExit, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "WhileTheShellRemovesTheIcon" : "OnceTheFrameHasReturned";
                         });

}  // namespace held_queue
