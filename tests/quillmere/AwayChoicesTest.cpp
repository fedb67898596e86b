// What the user chooses of the calendar while the shell has taken it away holds: a choice made
// then, or made before under a dialog and carried out once the dialog closed, changes the
// calendar that comes back, and every way out writes it. The program runs from its shipped files
// (config.ini's embedded mode, calendar.ini, the layouts, menus and skins) in a fake shell's
// desktop, as Windows 10 shows it. The dialog is the about box or the update box, opened from the
// tray menu; the calendar still takes clicks under both.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kivlib/control/ControlUI.h"
#include "quillmere/FrameTestSupport.h"
#include "quillmere/MessagePump.h"
#include "quillmere/ShippedDesktopTest.h"
#include "quillmere/StepPlayer.h"

namespace away_choices {

using quillmeretest::ClickMenuEntry;
using quillmeretest::CommandFromPool;
using quillmeretest::PumpMessagesUntil;
using quillmeretest::ShownMenu;

// Where the user asks.
enum Way {
  WAY_CALENDAR_MENU,  // the calendar's own menu
  WAY_CLOCK_MENU,     // the clock's menu, with the skins
  WAY_TRAY_CALENDAR,  // the tray menu's calendar sub-menu, the shell away
  WAY_PORT,           // a command on the control port
};
// How the run ends.
enum Ending {
  END_SHELL_RETURNS,  // the shell comes back; then the port's exit
  END_PORT_EXIT,      // the port's exit while the shell is still away
  END_LOG_OFF,        // the session ends while the about box is still open (or, without it, at once)
};
const char* const kEndingNames[] = {"the shell returns", "an exit by the port", "log-off"};

// When the user asks, as the shell ends.
enum When {
  WHEN_UNDER_DIALOG,  // while a dialog is open, before the shell ends
  WHEN_AWAY,          // once the shell has ended
  WHEN_BEFORE,        // before the shell ends, to the calendar window it then takes
};

// The dialog a request under a dialog waits for. The about and update boxes come from the tray
// menu, and the calendar still takes clicks under them; the time-zone dialog comes from the clock's
// menu, belongs to the calendar window and goes with it when the shell ends, and under it only the
// tray and the port reach the calendar.
enum Dialog { DIALOG_NONE, DIALOG_ABOUT, DIALOG_UPDATE, DIALOG_TIMEZONE };
const char* const kDialogNames[] = {"", "the about box", "the update box", "the time-zone dialog"};

struct tagREQUEST {
  const char* name;
  Way way;
  const char* what;  // the menu entry's id, or the port's path
  When when;
  // What the user then finds and what the files hold.
  bool togglesAero;
  int zorder;           // config.ini, and the mode of the calendar that shows
  int mouse;            // calendar.ini
  const wchar_t* skin;  // the skin the calendar comes back with
  bool hidden;          // the calendar that comes back stays hidden
  bool makesWindow;     // the request makes a calendar window while the shell is away
};

const tagREQUEST kRequests[] = {
    // clang-format off
    {"毛玻璃(WIN10) from the calendar's menu", WAY_CALENDAR_MENU, "11131", WHEN_UNDER_DIALOG, true, 2, 0, L"default", false, false},
    {"总在最前 from the calendar's menu", WAY_CALENDAR_MENU, "11112", WHEN_UNDER_DIALOG, false, 1, 0, L"default", false, true},
    {"嵌入桌面 from the calendar's menu", WAY_CALENDAR_MENU, "11113", WHEN_UNDER_DIALOG, false, 0, 0, L"default", false, true},
    {"鼠标穿透 from the calendar's menu", WAY_CALENDAR_MENU, "11117", WHEN_UNDER_DIALOG, false, 2, 1, L"default", false, false},
    {"窗口固定 from the calendar's menu", WAY_CALENDAR_MENU, "11118", WHEN_UNDER_DIALOG, false, 2, 2, L"default", false, false},
    {"绿色 from the clock's menu", WAY_CLOCK_MENU, "11122", WHEN_UNDER_DIALOG, false, 2, 0, L"green", false, false},
    {"/system?cmd=hide", WAY_PORT, "/system?cmd=hide", WHEN_UNDER_DIALOG, false, 2, 0, L"default", true, false},
    {"/system?cmd=show", WAY_PORT, "/system?cmd=show", WHEN_UNDER_DIALOG, false, 2, 0, L"default", false, true},
    {"毛玻璃(WIN10) from the tray menu", WAY_TRAY_CALENDAR, "11131", WHEN_UNDER_DIALOG, true, 2, 0, L"default", false, false},
    {"嵌入桌面 from the tray menu", WAY_TRAY_CALENDAR, "11113", WHEN_UNDER_DIALOG, false, 0, 0, L"default", false, true},
    {"窗口固定 from the tray menu", WAY_TRAY_CALENDAR, "11118", WHEN_UNDER_DIALOG, false, 2, 2, L"default", false, false},
    {"毛玻璃(WIN10) from the tray menu, the shell away", WAY_TRAY_CALENDAR, "11131", WHEN_AWAY, true, 2, 0, L"default", false, false},
    {"嵌入桌面 from the tray menu, the shell away", WAY_TRAY_CALENDAR, "11113", WHEN_AWAY, false, 0, 0, L"default", false, true},
    {"窗口固定 from the tray menu, the shell away", WAY_TRAY_CALENDAR, "11118", WHEN_AWAY, false, 2, 2, L"default", false, false},
    {"/system?cmd=skin&name=white, the shell away", WAY_PORT, "/system?cmd=skin&name=white", WHEN_AWAY, false, 2, 0, L"white", false, false},
    {"/system?cmd=hide, the shell away", WAY_PORT, "/system?cmd=hide", WHEN_AWAY, false, 2, 0, L"default", true, false},
    {"/system?cmd=hide, before the shell ends", WAY_PORT, "/system?cmd=hide", WHEN_BEFORE, false, 2, 0, L"default", true, false},
    // clang-format on
};

struct tagROW {
  const tagREQUEST* request;
  Dialog dialog;
  Ending ending;
};

std::vector<tagROW> Rows() {
  std::vector<tagROW> rows;
  for (const tagREQUEST& request : kRequests) {
    const bool underDialog = request.when == WHEN_UNDER_DIALOG;
    for (Dialog dialog : {DIALOG_NONE, DIALOG_ABOUT, DIALOG_UPDATE, DIALOG_TIMEZONE}) {
      if (underDialog != (dialog != DIALOG_NONE)) continue;
      // The calendar's own menus are out of reach under its time-zone dialog; the tray's requests
      // under a dialog are asked under that one only.
      const bool calendarMenu = request.way == WAY_CALENDAR_MENU || request.way == WAY_CLOCK_MENU;
      if (dialog == DIALOG_TIMEZONE ? calendarMenu : request.way == WAY_TRAY_CALENDAR && underDialog)
        continue;
      for (Ending ending : {END_SHELL_RETURNS, END_PORT_EXIT, END_LOG_OFF})
        rows.push_back({&request, dialog, ending});
    }
  }
  return rows;
}

class AwayChoices : public quillmeretest::ShippedDesktopTest, public testing::WithParamInterface<tagROW> {
 protected:
  bool ChooseFromCalendarMenu(const wchar_t* id) {
    return quillmeretest::ChooseFromPanelMenu(Calendar(), L"CALENDAR_FRAME_PANEL", id);
  }

  bool Ask(const tagREQUEST& request) {
    const std::wstring id(request.what, request.what + std::strlen(request.what));
    switch (request.way) {
      case WAY_CALENDAR_MENU:
        return ChooseFromCalendarMenu(id.c_str());
      case WAY_CLOCK_MENU:
        return quillmeretest::ChooseFromPanelMenu(Calendar(), L"CLOCK_FRAME_PANEL", id.c_str());
      case WAY_TRAY_CALENDAR:
        return quillmeretest::ChooseFromTraySubMenu(frame_, L"calendar", id.c_str());
      case WAY_PORT:
        return CommandFromPool(frame_, request.what);
    }
    return false;
  }
};

TEST_P(AwayChoices, TheCalendarThatComesBackAndTheFilesHoldTheChoice) {
  const tagREQUEST& request = *GetParam().request;
  const Ending ending = GetParam().ending;
  const Dialog dialog = GetParam().dialog;
  SCOPED_TRACE(std::string(request.name) +
               (dialog != DIALOG_NONE ? std::string(" under ") + kDialogNames[dialog] : "") + ", then " +
               kEndingNames[ending]);
  const bool aero = frame_.m_settings.bAero;
  // The time-zone dialog has gone with the calendar by the time the session ends.
  const bool logOffUnderDialog =
      ending == END_LOG_OFF && request.when == WHEN_UNDER_DIALOG && dialog != DIALOG_TIMEZONE;

  if (request.when == WHEN_UNDER_DIALOG && dialog == DIALOG_TIMEZONE) {
    // Its owner is the top-level window above the embedded calendar, the shell's.
    quillmeretest::CStepPlayer play({
        {"the request under the dialog",
         [&] {
           if (quillmeretest::ThreadWindows(L"KivDialog").empty()) return false;
           EXPECT_TRUE(Ask(request));
           return true;
         }},
        {"the shell ends", [&] { return EndTheShell(); }},
    });
    EXPECT_TRUE(quillmeretest::ChooseFromPanelMenu(Calendar(), L"CLOCK_FRAME_PANEL", L"11401"))
        << "no 切换时区... in the clock's menu";
    EXPECT_TRUE(quillmeretest::PumpMessagesUntil(kivtest::kEventWaitMs, [&] { return play.Over(); }));
    EXPECT_FALSE(play.GaveUp());
  } else if (request.when == WHEN_UNDER_DIALOG) {
    const HWND frame = frame_.GetHWND();
    std::vector<quillmeretest::tagPLAYSTEP> steps = {
        {"the request under the dialog",
         [&, frame] {
           if (!quillmeretest::OwnedDialog(frame)) return false;
           EXPECT_TRUE(Ask(request));
           return true;
         }},
        {"the shell ends", [&] { return EndTheShell(); }},
    };
    // The session's end closes the box itself, as it ends every modal loop.
    if (logOffUnderDialog)
      steps.push_back({"log-off", [&] {
                         LogOff();
                         return true;
                       }});
    else
      steps.push_back({"the dialog closed", [] { return quillmeretest::EndLeftOpen(); }});
    quillmeretest::CStepPlayer play(steps);
    ASSERT_TRUE(quillmeretest::ChooseFromTrayMenu(frame_, dialog == DIALOG_ABOUT ? L"11003" : L"11001"))
        << "no 关于 or 检查更新 in the tray menu";
    ASSERT_TRUE(quillmeretest::DispatchUpdateReply(frame)) << "the dialog never came";
    EXPECT_TRUE(play.Over() && !play.GaveUp());
  } else if (request.when == WHEN_AWAY) {
    ASSERT_TRUE(EndTheShell());
    EXPECT_TRUE(Ask(request));
  } else {
    EXPECT_TRUE(Ask(request));
    quillmeretest::DrainMessages();
    ASSERT_TRUE(EndTheShell());
  }
  if (logOffUnderDialog) {
    EXPECT_TRUE(Ended());
  } else {
    quillmeretest::DrainMessages();
    EXPECT_EQ(request.togglesAero, aero != frame_.m_settings.bAero);
    if (request.makesWindow) {
      // The request made a calendar window of its own, outside the desktop.
      ASSERT_NE(nullptr, Calendar());
      EXPECT_EQ(request.zorder, Calendar()->m_nDisplayMode);
      EXPECT_TRUE(Calendar()->IsVisible());
      EXPECT_FALSE(InTheDesktop());
    } else {
      EXPECT_EQ(nullptr, Calendar()) << "a choice made a calendar while the shell is away";
    }
    if (ending == END_SHELL_RETURNS) {
      CDesktopCalendar* before = Calendar();
      ShellComesBack();
      if (request.zorder != DISPLAYMODE_EMBEDDED) {
        // The calendar is no longer the desktop's: it stays as the user made it.
        quillmeretest::DrainMessages();
        EXPECT_EQ(before, Calendar());
      } else {
        ASSERT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [&] { return Calendar() && InTheDesktop(); }))
            << "the calendar did not come back into the desktop";
        EXPECT_EQ(DISPLAYMODE_EMBEDDED, Calendar()->m_nDisplayMode);
        EXPECT_EQ(request.hidden, !Calendar()->IsVisible());
        EXPECT_EQ(request.mouse, Calendar()->m_nMouseMode);
        EXPECT_STREQ(request.skin, Calendar()->m_strSkinName.GetData());
        EXPECT_EQ(frame_.m_settings.bAero, Calendar()->IsAutoAeroGlass());
      }
    }
    if (ending == END_LOG_OFF) {
      LogOff();
    } else {
      EXPECT_TRUE(CommandFromPool(frame_, "/system?cmd=exit"));
    }
    EXPECT_TRUE(Ended());
  }

  const std::string config = ending == END_LOG_OFF ? Lines(configAtEnd_) : Lines(GetConfigFilePath());
  const std::string saved = ending == END_LOG_OFF ? Lines(calendarAtEnd_) : Lines(GetCalendarIniPath());
  EXPECT_NE(std::string::npos, config.find("\nzorder=" + std::to_string(request.zorder) + "\n")) << config;
  const bool aeroNow = aero != request.togglesAero;
  EXPECT_NE(std::string::npos, config.find(aeroNow ? "\nwin10_aero=true\n" : "\nwin10_aero=false\n"))
      << config;
  EXPECT_NE(std::string::npos, saved.find("\nmouse=" + std::to_string(request.mouse) + "\n")) << saved;
  // The skin chosen from a menu is never written.
  EXPECT_NE(std::string::npos, saved.find("\nskin=default\n")) << saved;
}

INSTANTIATE_TEST_SUITE_P(EachChoiceAndEnding, AwayChoices, testing::ValuesIn(Rows()));

// The calendar's close button clicked under the about box waits for the box; the shell takes the
// calendar meanwhile. Without the companion the click still ends the program, and the exit writes
// the calendar that went.
class AwayClose : public AwayChoices {};

TEST_P(AwayClose, TheCloseButtonHeldUnderADialogStillEndsTheProgram) {
  const HWND frame = frame_.GetHWND();
  quillmeretest::CStepPlayer play({
      {"the close button under the about box",
       [&, frame] {
         if (!quillmeretest::OwnedDialog(frame)) return false;
         KivLib::CControlUI* close = Calendar() ? Calendar()->GetControlByName(L"BTN_WND_CLOSE") : nullptr;
         EXPECT_TRUE(close &&
                     quillmeretest::ClickAt(Calendar()->GetHWND(), quillmeretest::Centre(close->GetRect())));
         return true;
       }},
      {"the shell ends", [&] { return EndTheShell(); }},
      {"the about box closed", [] { return quillmeretest::EndLeftOpen(); }},
  });
  ASSERT_TRUE(quillmeretest::ChooseFromTrayMenu(frame_, L"11003")) << "no 关于 in the tray menu";
  ASSERT_TRUE(quillmeretest::DispatchUpdateReply(frame)) << "the about box never came";
  EXPECT_TRUE(play.Over() && !play.GaveUp());
  EXPECT_TRUE(Ended());
  EXPECT_NE(std::string::npos, Lines(GetConfigFilePath()).find("\nzorder=2\n"));
}

INSTANTIATE_TEST_SUITE_P(ShellAway, AwayClose,
                         testing::Values(tagROW{&kRequests[0], DIALOG_ABOUT, END_PORT_EXIT}));

}  // namespace away_choices
