// The session ends while the about box is open and what the user asked under it still waits for
// the box to close. The process may end as soon as the frame returns from the session's end, so
// the files must hold by then what the waiting requests would have left: exactly what the program
// writes when the same requests are let run, the box closed, and the program ended by the port.
// Each row runs the program twice from the same shipped files, once each way, and the two runs'
// config.ini and calendar.ini must be the same bytes. Each row also names the display mode, the
// mouse mode, the translucency and the place the files must hold, so that both runs cannot go wrong
// alike. The program runs from its shipped files in a fake shell's desktop, as Windows 10 shows it
// (config.ini's embedded mode, calendar.ini without a place); the about box comes from the tray
// menu, and the calendar and the tray still take clicks under it.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "quillmere/FrameTestSupport.h"
#include "quillmere/MessagePump.h"
#include "quillmere/ShippedDesktopTest.h"
#include "quillmere/SingleInstance.h"
#include "quillmere/StepPlayer.h"

namespace session_end {

using quillmeretest::CommandFromPool;
using quillmeretest::PumpMessagesUntil;
using quillmeretest::tagPLAYSTEP;

// What the user does under the about box, each the way the user does it.
enum Act {
  ACT_SHELL_ENDS,     // the shell ends and takes the embedded calendar with it
  ACT_SHELL_RETURNS,  // a new shell makes its desktop and says its taskbar exists
  ACT_PORT,           // a command on the control port, run from the server's pool
  ACT_CALENDAR_MENU,  // an entry of the calendar's own menu
  ACT_TRAY_MENU,      // an entry of the tray menu's calendar sub-menu
  ACT_SECOND_START,   // the program started again
  ACT_TRAY_CLICK,     // a left click on the tray icon
};

struct tagACT {
  Act act;
  const char* what;  // the port's path, or the menu entry's id
  bool marked;       // the menu entry shows its check mark as the user chooses it
};

// Where the calendar stands at the end.
enum Place {
  PLACE_SHIPPED,  // where it started: calendar.ini names no place, so the work area's corner
  PLACE_TASKBAR,  // beside the corner of the taskbar, where the display command shows it
};

struct tagSEQUENCE {
  const char* name;  // the test's name
  std::vector<tagACT> acts;
  // The last act's message is posted to the frame but not yet dispatched when the session ends.
  bool lastStillQueued;
  // What both runs' files hold: config.ini's zorder and win10_aero, calendar.ini's mouse and pos.
  int zorder;
  bool aero;
  int mouse;
  Place place;
};

void PrintTo(const tagSEQUENCE& sequence, std::ostream* out) { *out << sequence.name; }

const char kTopmostByPort[] = "/calendar?cmd=traymenu&mid=11112";

const tagSEQUENCE kSequences[] = {
    // clang-format off
    // The calendar the shell took away comes back topmost, and the second start then makes it
    // normal, as it does a calendar that shows.
    {"AwayThenTopmostByThePortThenASecondStart",
     {{ACT_SHELL_ENDS, nullptr, false}, {ACT_PORT, kTopmostByPort, false}, {ACT_SECOND_START, nullptr, false}},
     false, DISPLAYMODE_NORMAL, true, MOUSEMODE_NORMAL, PLACE_SHIPPED},
    // The display command finds the calendar that the hide before it hid, and shows it beside the
    // taskbar's corner.
    {"HideThenDisplayByThePort",
     {{ACT_PORT, "/system?cmd=hide", false}, {ACT_PORT, "/calendar?cmd=display", false}},
     false, DISPLAYMODE_EMBEDDED, true, MOUSEMODE_NORMAL, PLACE_TASKBAR},
    {"TopmostByThePortStillQueuedAtTheEnd",
     {{ACT_PORT, kTopmostByPort, false}},
     true, DISPLAYMODE_TOPMOST, true, MOUSEMODE_NORMAL, PLACE_SHIPPED},
    // The menu marks what the calendar window shows, which is still embedded while the box is open:
    // 总在最前 unmarked turns topmost on, 嵌入桌面 marked turns embedding off.
    {"TopmostThenDesktopFromTheCalendarsMenu",
     {{ACT_CALENDAR_MENU, "11112", false}, {ACT_CALENDAR_MENU, "11113", true}},
     false, DISPLAYMODE_NORMAL, true, MOUSEMODE_NORMAL, PLACE_SHIPPED},
    {"ClickThroughThenFixedFromTheTrayMenu",
     {{ACT_TRAY_MENU, "11117", false}, {ACT_TRAY_MENU, "11118", false}},
     false, DISPLAYMODE_EMBEDDED, true, MOUSEMODE_FIXED, PLACE_SHIPPED},
    {"TranslucencyFromTheTrayMenu",
     {{ACT_TRAY_MENU, "11131", true}},
     false, DISPLAYMODE_EMBEDDED, false, MOUSEMODE_NORMAL, PLACE_SHIPPED},
    {"HideThenShowByThePort",
     {{ACT_PORT, "/system?cmd=hide", false}, {ACT_PORT, "/system?cmd=show", false}},
     false, DISPLAYMODE_EMBEDDED, true, MOUSEMODE_NORMAL, PLACE_SHIPPED},
    {"ASecondStartWithTheCalendarShown",
     {{ACT_SECOND_START, nullptr, false}},
     false, DISPLAYMODE_NORMAL, true, MOUSEMODE_NORMAL, PLACE_SHIPPED},
    {"TheShellEndsAndComesBack",
     {{ACT_SHELL_ENDS, nullptr, false}, {ACT_SHELL_RETURNS, nullptr, false}},
     false, DISPLAYMODE_EMBEDDED, true, MOUSEMODE_NORMAL, PLACE_SHIPPED},
    // The click on the icon of a calendar the shell took away brings it back, and the port's
    // topmost then finds it embedded.
    {"AwayThenATrayClickThenTopmostByThePort",
     {{ACT_SHELL_ENDS, nullptr, false}, {ACT_TRAY_CLICK, nullptr, false}, {ACT_PORT, kTopmostByPort, false}},
     false, DISPLAYMODE_TOPMOST, true, MOUSEMODE_NORMAL, PLACE_SHIPPED},
    // clang-format on
};

using quillmeretest::kTaskbarHeight;
using quillmeretest::PrimaryMonitor;
using quillmeretest::TopTaskbar;

constexpr SIZE kLayout = {480, 420};

POINT ExpectedPlace(Place place) {
  if (place == PLACE_TASKBAR) {
    const RECT primary = PrimaryMonitor(false);
    return {primary.right - kLayout.cx, primary.top + kTaskbarHeight};
  }
  const RECT work = PrimaryMonitor(true);
  return {work.right - kLayout.cx, work.bottom - kLayout.cy};
}

class HeldAtSessionEnd : public quillmeretest::ShippedDesktopTest,
                         public testing::WithParamInterface<tagSEQUENCE> {
 protected:
  void SetUp() override {
    CDesktopCalendar::SetTaskbarQuery(TopTaskbar);
    ShippedDesktopTest::SetUp();
  }
  void TearDown() override {
    ShippedDesktopTest::TearDown();
    CDesktopCalendar::SetTaskbarQuery(nullptr);
  }

  // The act, as the user makes it; false when it could not be made.
  bool Do(const tagACT& act) {
    CMainFrame& frame = Program();
    const std::string what = act.what ? act.what : "";
    const std::wstring id(what.begin(), what.end());
    switch (act.act) {
      case ACT_SHELL_ENDS:
        return EndTheShell();
      case ACT_SHELL_RETURNS:
        ShellComesBack();
        return true;
      case ACT_PORT:
        return CommandFromPool(frame, act.what);
      case ACT_CALENDAR_MENU:
      case ACT_TRAY_MENU: {
        bool marked = !act.marked;
        const bool chosen =
            act.act == ACT_CALENDAR_MENU
                ? quillmeretest::ChooseFromPanelMenu(Calendar(), L"CALENDAR_FRAME_PANEL", id.c_str(), &marked)
                : quillmeretest::ChooseFromTraySubMenu(frame, L"calendar", id.c_str(), &marked);
        EXPECT_EQ(act.marked, marked) << "the mark on " << what;
        return chosen;
      }
      case ACT_SECOND_START: {
        LRESULT answer = 0;
        bool quit = false;
        WPARAM quitCode = 1;
        return quillmeretest::SecondStart(frame.GetHWND(), answer, quit, quitCode) && !quit &&
               answer == kSecondStartTaken;
      }
      case ACT_TRAY_CLICK:
        ::SendMessageW(frame.GetHWND(), WM_TRAYNOTIFY, kTrayIconId, WM_LBUTTONDOWN);
        return true;
    }
    return false;
  }

  // Opens the about box from the tray menu and plays the row's acts under it, one a step, so that
  // what an act posts has been dispatched before the next; then the last step, inside the box's
  // loop too. With lastStillQueued the last act and the last step are one step.
  void UnderTheAboutBox(const tagSEQUENCE& sequence, const char* lastName, std::function<bool()> last) {
    const HWND frame = Program().GetHWND();
    std::vector<tagPLAYSTEP> steps;
    for (size_t i = 0; i < sequence.acts.size(); ++i) {
      const tagACT act = sequence.acts[i];
      const bool joined = sequence.lastStillQueued && i + 1 == sequence.acts.size();
      steps.push_back({"act " + std::to_string(i) + (joined ? std::string(" and ") + lastName : ""),
                       [this, act, frame, joined, last] {
                         if (!quillmeretest::OwnedDialog(frame)) return false;
                         EXPECT_TRUE(Do(act));
                         return !joined || last();
                       }});
    }
    if (!sequence.lastStillQueued) steps.push_back({lastName, last});
    quillmeretest::CStepPlayer play(steps);
    ASSERT_TRUE(quillmeretest::ChooseFromTrayMenu(Program(), L"11003")) << "no 关于 in the tray menu";
    ASSERT_TRUE(quillmeretest::DispatchUpdateReply(frame)) << "the about box never came";
    EXPECT_TRUE(play.Over() && !play.GaveUp());
  }

  // The calendar shows as the row leaves it once every waiting request has run.
  bool ShowsAsExpected(const tagSEQUENCE& sequence) {
    CDesktopCalendar* calendar = Calendar();
    return calendar && calendar->IsWindow() && calendar->IsVisible() &&
           calendar->m_nDisplayMode == sequence.zorder && calendar->m_nMouseMode == sequence.mouse &&
           Program().m_settings.bAero == sequence.aero;
  }

  // The files of a run hold what the row says.
  static void ExpectTheRowsFiles(const tagSEQUENCE& sequence, const std::string& configBytes,
                                 const std::string& calendarBytes, const char* run) {
    SCOPED_TRACE(run);
    const std::string config = Lines(configBytes);
    const std::string saved = Lines(calendarBytes);
    EXPECT_NE(std::string::npos, config.find("\nzorder=" + std::to_string(sequence.zorder) + "\n")) << config;
    EXPECT_NE(std::string::npos, config.find(sequence.aero ? "\nwin10_aero=true\n" : "\nwin10_aero=false\n"))
        << config;
    EXPECT_NE(std::string::npos, saved.find("\nmouse=" + std::to_string(sequence.mouse) + "\n")) << saved;
    const POINT place = ExpectedPlace(sequence.place);
    EXPECT_NE(std::string::npos,
              saved.find("\npos=" + std::to_string(place.x) + "," + std::to_string(place.y) + "\n"))
        << saved;
  }
};

TEST_P(HeldAtSessionEnd, WritesWhatTheWaitingRequestsWouldLeave) {
  const tagSEQUENCE& sequence = GetParam();

  // The session ends under the box; the frame returns before the requests could run.
  ASSERT_NO_FATAL_FAILURE(UnderTheAboutBox(sequence, "log-off", [this] {
    LogOff();
    return true;
  }));
  EXPECT_TRUE(Ended()) << "the program did not end with the session";
  const std::string config = configAtEnd_;
  const std::string saved = calendarAtEnd_;
  ExpectTheRowsFiles(sequence, config, saved, "the session's end");

  // The same, the box closed, the requests let run, and the program ended by the port.
  ASSERT_NO_FATAL_FAILURE(StartAgain());
  ASSERT_NO_FATAL_FAILURE(
      UnderTheAboutBox(sequence, "the about box closed", [] { return quillmeretest::EndLeftOpen(); }));
  EXPECT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [&] { return ShowsAsExpected(sequence); }))
      << "the calendar does not show as the requests leave it";
  // The exit's timer need not wait its second here.
  quillmeretest::FakePlatform().runTimersEvery = 50;
  EXPECT_TRUE(CommandFromPool(Program(), "/system?cmd=exit"));
  EXPECT_TRUE(Ended()) << "the port's exit did not end the program";
  const std::string configAtExit = kivtest::ReadBytes(GetConfigFilePath().GetData());
  const std::string savedAtExit = kivtest::ReadBytes(GetCalendarIniPath().GetData());
  ExpectTheRowsFiles(sequence, configAtExit, savedAtExit, "the port's exit");

  EXPECT_EQ(configAtExit, config) << "config.ini";
  EXPECT_EQ(savedAtExit, saved) << "calendar.ini";
}

INSTANTIATE_TEST_SUITE_P(UnderTheAboutBox, HeldAtSessionEnd, testing::ValuesIn(kSequences),
                         [](const testing::TestParamInfo<tagSEQUENCE>& info) { return info.param.name; });

}  // namespace session_end
