// The calendar as a user has it on the desktop: the frame starts from the shipped config.ini
// (zorder=2) and puts the calendar window, made from the shipped files, into the list view of a
// desktop shell that another process stands in for. What a user opens on it (the clock's and the
// calendar's context menus, the time-zone dialog, the about box, the update dialog, the library's
// box, the year and month pop-ups, a tooltip) stays open while the calendar window goes: the
// shell ends, a port command makes the calendar anew, or another program closes it. Then the open
// window is used as a user would (the pointer over it, a repaint, keys, the system's theme,
// settings, font, DPI and display messages, a resize) and closed each way it can be; the program
// still ends on its exit command with no window left and config.ini keeping the mode. No window
// may stay open once the window or control it belongs to has gone, and nothing may read through
// what has gone: the heap checks fail a run that does.
#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "core/ResourceTestSupport.h"
#include "core/TestHttpServer.h"
#include "kivlib/collection/ListUI.h"
#include "kivlib/collection/MenuWndUI.h"
#include "kivlib/control/ControlUI.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/core/SystemMessageBox.h"
#include "support/ForeignDesktop.h"
#include "quillmere/FrameTestSupport.h"
#include "quillmere/MessagePump.h"
#include "quillmere/PlatformProbes.h"
#include "quillmere/Settings.h"
#include "quillmere/ShippedProgram.h"
#include "quillmere/SkinTestSupport.h"
#include "quillmere/StepPlayer.h"
#include "quillmere/UpdateCheck.h"

namespace embedded_endings {

using KivLib::CControlUI;
using KivLib::CKivWnd;
using KivLib::CMenuWndUI;
using quillmeretest::Centre;
using quillmeretest::ClickAt;
using quillmeretest::ClickMenuEntry;
using quillmeretest::CommandFromPool;
using quillmeretest::LaidOutShownMenu;
using quillmeretest::ReachesControls;
using quillmeretest::ShownMenu;
using quillmeretest::ShownThreadWindow;
using quillmeretest::ThreadWindows;

// What the user has open when the calendar window goes.
enum Shown {
  CLOCK_MENU,       // a right click on the clock
  CALENDAR_MENU,    // a right click on the month view
  TIMEZONE_DIALOG,  // 切换时区... from the clock's menu
  ABOUT_BOX,        // 关于 from the clock's menu
  UPDATE_DIALOG,    // 检查更新 from the clock's menu, a newer version offered
  LIBRARY_BOX,      // 检查更新 from the clock's menu, nothing newer: the library's box says so
  YEAR_POPUP,       // a click on the year
  MONTH_POPUP,      // a click on the month
  TOOLTIP,          // the pointer resting on the year
};
const char* const kShownNames[] = {"ClockMenu",  "CalendarMenu", "TimeZoneDialog", "AboutBox", "UpdateDialog",
                                   "LibraryBox", "YearPopup",    "MonthPopup",     "Tooltip"};

// How the calendar window goes.
enum Ending {
  SHELL_ENDS,           // the shell's windows go, and the calendar window inside them
  COMMAND_REMAKES,      // the port's command makes the calendar anew
  CALENDAR_SENT_CLOSE,  // another program sends the calendar window WM_CLOSE
};
const char* const kEndingNames[] = {"ShellEnds", "CommandRemakes", "CalendarSentClose"};

// How the user closes what is open.
enum WayOut {
  BY_OK,            // 确定, a menu's entry, a year or month chosen, the pointer leaving the tooltip
  BY_CROSS,         // the window's own close button
  BY_ESCAPE,        // the Escape key
  BY_EXIT_COMMAND,  // the port's exit command, with it still open
};
const char* const kWayNames[] = {"Ok", "Cross", "Escape", "ExitCommand"};

using Row = std::tuple<Shown, Ending, WayOut>;

// WM_DPICHANGED, which the headers for Windows XP do not name.
constexpr UINT kDpiChanged = 0x02E0;

bool IsMenu(Shown shown) { return shown == CLOCK_MENU || shown == CALENDAR_MENU; }
bool IsDialog(Shown shown) { return shown >= TIMEZONE_DIALOG && shown <= LIBRARY_BOX; }
// What the calendar window, or one of its controls, owns; the about box, the update dialog and the
// library's box belong to the frame and outlive the calendar.
bool BelongsToCalendar(Shown shown) {
  return shown != ABOUT_BOX && shown != UPDATE_DIALOG && shown != LIBRARY_BOX;
}

// The window class of what is open.
const wchar_t* ClassOf(Shown shown) {
  if (IsMenu(shown)) return L"MenuWnd";
  if (IsDialog(shown)) return L"KivDialog";
  return shown == TOOLTIP ? L"ToolTipWnd" : L"PopupWnd";
}

// Every window class a user could see of this program.
const wchar_t* const kProgramClasses[] = {L"MenuWnd",    L"KivDialog",    L"PopupWnd",
                                          L"ToolTipWnd", L"QuillmereWnd", L"zAdidivaDediravaDaz"};

// The rows: what is open, how the calendar goes, and each way what is open can be closed.
std::vector<Row> Rows() {
  std::vector<Row> rows;
  for (int s = CLOCK_MENU; s <= TOOLTIP; ++s)
    for (int e = SHELL_ENDS; e <= CALENDAR_SENT_CLOSE; ++e)
      for (int w = BY_OK; w <= BY_EXIT_COMMAND; ++w)
        if (w != BY_CROSS || IsDialog(Shown(s))) rows.emplace_back(Shown(s), Ending(e), WayOut(w));
  return rows;
}

CKivWnd* WindowObject(HWND window) {
  return window ? reinterpret_cast<CKivWnd*>(::GetWindowLongPtrW(window, GWLP_USERDATA)) : nullptr;
}

void Key(HWND window, WPARAM key) {
  ::SendMessageW(window, WM_KEYDOWN, key, 1);
  ::SendMessageW(window, WM_KEYUP, key, 0xC0000001);
}

class EmbeddedEndings : public quillmeretest::FrameTest, public testing::WithParamInterface<Row> {
 protected:
  EmbeddedEndings() : clock_(quillmeretest::Utc(2017, 6, 19, 6, 5, 0, 300)) {}

  void SetUp() override {
    FrameTest::SetUp();
    std::tie(shown_, ending_, way_) = GetParam();
    s_test = this;
    ASSERT_TRUE(calendarFiles_.Laid());
    ASSERT_EQ("", quillmeretest::LayShippedSettings());

    previousPlainBox_ = KivLib::SetSystemMessageBox(RecordPlainBox);
    // The library's box is a window here, as a user sees it, not the tests' record of it.
    previousBoxHook_ = CKivWnd::SetMessageBoxHook(nullptr);
    ASSERT_TRUE(service_.IsListening());
    ::SetEnvironmentVariableW(kUpdateServiceVariable,
                              kivtest::TestHttpServer::UrlOn(service_.Port(), "").c_str());
    kivtest::HttpReply reply;
    reply.body = shown_ == UPDATE_DIALOG ? R"({"ver":"2017061902","url1":"http://127.0.0.1/q.exe"})" : "{}";
    service_.AnswerOthers(reply);

    // Windows 8 and later, as the program sees them: the calendar goes into the desktop's list view.
    SetSystemVersionSource([](OSVERSIONINFOEXW& info) {
      info.dwMajorVersion = 6;
      info.dwMinorVersion = 2;
      info.wProductType = VER_NT_WORKSTATION;
      return true;
    });
    list_ = desktop_.Window("listview");
    ASSERT_NE(nullptr, list_) << "the fake shell made no desktop";
    // As in the program, the frame is the main window; it starts as config.ini says.
    previousMain_ = KivLib::CResourceManager::GetMainWindow();
    KivLib::CResourceManager::SetMainWindow(&frame_);
    frame_.realDialogs = true;
    ASSERT_NE(nullptr, Create());
    ASSERT_NE(nullptr, frame_.m_pCalendar);
    hwnd_ = frame_.m_pCalendar->GetHWND();
    ASSERT_EQ(list_, ::GetAncestor(hwnd_, GA_PARENT)) << "the calendar is not in the desktop's list view";
    quillmeretest::DrainMessages();
  }

  void TearDown() override {
    ::SetEnvironmentVariableW(kUpdateServiceVariable, nullptr);
    KivLib::SetSystemMessageBox(previousPlainBox_);
    CKivWnd::SetMessageBoxHook(previousBoxHook_);
    // Named while the program folder is still the test program's: the frame's close writes it,
    // and FrameTest::TearDown hands the folder back.
    const KivLib::CKivString config = GetConfigFilePath();
    FrameTest::TearDown();
    SetSystemVersionSource(nullptr);
    KivLib::CResourceManager::SetMainWindow(previousMain_);
    ::DeleteFileW(config);
    s_test = nullptr;
  }

  static int RecordPlainBox(HWND, const wchar_t*, const wchar_t* text, UINT) {
    if (s_test) s_test->plainBoxes_.push_back(text ? text : L"");
    return IDOK;
  }

  // Runs this thread's messages until done() holds, WM_QUIT comes (kept, not dispatched) or the
  // outer bound passes.
  template <typename Done>
  bool Pump(Done done, DWORD boundMs = kivtest::kEventWaitMs) {
    return quillmeretest::PumpUntilDoneOrQuit(done, boundMs, quit_, quitCode_);
  }

  // ---- the user's steps, played by the step player inside whatever loop is running then (a
  // dialog's own loop included) ----

  using Step = quillmeretest::tagPLAYSTEP;
  Step HandingOn(std::string name, std::function<bool()> action) {
    return player_.HandingOn(std::move(name), std::move(action));
  }
  void Play(std::vector<Step> steps) {
    const size_t count = steps.size();
    player_.Start(std::move(steps));
    // Each step has the outer bound of its own, which the player keeps.
    Pump([this] { return player_.Over(); }, DWORD(count + 1) * kivtest::kEventWaitMs);
    if (!quit_ && !player_.Over()) player_.GiveUp("was playing when the play stopped");
    player_.Stop();
  }

  CControlUI* CalendarControl(const wchar_t* name) {
    return ::IsWindow(hwnd_) && frame_.m_pCalendar ? frame_.m_pCalendar->GetControlByName(name) : nullptr;
  }
  // Right-clicks a panel of the calendar as a user opens its menu.
  bool RightClick(const wchar_t* panelName) {
    CControlUI* panel = CalendarControl(panelName);
    if (!panel) return false;
    const LPARAM at = Centre(panel->GetRect());
    ::SendMessageW(hwnd_, WM_MOUSEMOVE, 0, at);
    ::SendMessageW(hwnd_, WM_RBUTTONDOWN, MK_RBUTTON, at);
    ::SendMessageW(hwnd_, WM_RBUTTONUP, 0, at);
    return true;
  }

  // The steps that open what the row opens; opened_ is its window.
  std::vector<Step> OpenSteps() {
    std::vector<Step> steps;
    const wchar_t* const panel = shown_ == CALENDAR_MENU ? L"CALENDAR_FRAME_PANEL" : L"CLOCK_FRAME_PANEL";
    if (IsMenu(shown_) || IsDialog(shown_)) {
      steps.push_back({"open: a right click on the panel", [this, panel] { return RightClick(panel); }});
      steps.push_back({"open: the menu laid out", [] { return LaidOutShownMenu() != nullptr; }});
    }
    if (IsDialog(shown_)) {
      const wchar_t* const entry = shown_ == TIMEZONE_DIALOG ? L"11401"
                                   : shown_ == ABOUT_BOX     ? L"11003"
                                                             : L"11001";
      // 切换时区... runs the dialog's loop inside the click.
      steps.push_back(HandingOn("open: the menu's entry clicked",
                                [entry] { return ClickMenuEntry(LaidOutShownMenu(), entry); }));
    }
    if (shown_ == YEAR_POPUP || shown_ == MONTH_POPUP) {
      const wchar_t* const opener = shown_ == YEAR_POPUP ? L"CALENDAR_PANEL_YEAR" : L"CALENDAR_PANEL_MONTH";
      steps.push_back({"open: a click on the year or month", [this, opener] {
                         CControlUI* control = CalendarControl(opener);
                         if (control && !ClickAt(hwnd_, Centre(control->GetRect())))
                           failures_.push_back("a click on " + kivtest::Narrow(opener) +
                                               " drags the calendar window");
                         return control != nullptr;
                       }});
    }
    if (shown_ == TOOLTIP) {
      steps.push_back({"open: the pointer resting on the year", [this] {
                         CControlUI* control = CalendarControl(L"CALENDAR_PANEL_YEAR");
                         if (!control) return false;
                         // The system's hover message once the pointer has rested there.
                         const LPARAM at = Centre(control->GetRect());
                         if (!ReachesControls(hwnd_, at))
                           failures_.push_back("the pointer on the year drags the calendar window");
                         ::SendMessageW(hwnd_, WM_MOUSEMOVE, 0, at);
                         ::SendMessageW(hwnd_, WM_MOUSEHOVER, 0, at);
                         return true;
                       }});
    }
    steps.push_back({"open: the window shown", [this] {
                       opened_ = ShownThreadWindow(ClassOf(shown_));
                       return opened_ != nullptr;
                     }});
    return steps;
  }

  // The steps that take the calendar window away, and wait until it has gone, or until the
  // command waits under a dialog that holds it.
  std::vector<Step> EndSteps() {
    std::vector<Step> steps;
    switch (ending_) {
      case SHELL_ENDS:
        steps.push_back({"end: the shell ends", [this] { return desktop_.End(); }});
        steps.push_back({"end: the calendar window gone", [this] { return !::IsWindow(hwnd_); }});
        break;
      case COMMAND_REMAKES:
        steps.push_back({"end: the port remakes the calendar",
                         [this] { return CommandFromPool(frame_, "/system?cmd=restart&modal=calendar"); }});
        steps.push_back(
            {"end: the calendar window gone", [this] { return !::IsWindow(hwnd_) || IsDialog(shown_); }});
        break;
      case CALENDAR_SENT_CLOSE:
        steps.push_back({"end: WM_CLOSE posted to the calendar",
                         [this] { return ::PostMessageW(hwnd_, WM_CLOSE, 0, 0) != FALSE; }});
        // It ends the program, through the frame; what is open goes with it or waits for it.
        steps.push_back(
            {"end: the calendar window gone", [this] { return !::IsWindow(hwnd_) || IsDialog(shown_); }});
        break;
    }
    steps.push_back({"end: nothing of the calendar left open", [this] {
                       // What is still open once its owner has gone is what a user is left with.
                       if (!::IsWindow(hwnd_) && IsMenu(shown_) && ShownMenu())
                         failures_.push_back("a menu is left open whose calendar window has gone");
                       if (!::IsWindow(hwnd_) && BelongsToCalendar(shown_) && ::IsWindow(opened_) &&
                           ::IsWindowVisible(opened_))
                         failures_.push_back(kivtest::Narrow(ClassOf(shown_)) +
                                             " is left open whose calendar window has gone");
                       return true;
                     }});
    return steps;
  }

  // The user goes on with what is still open: the pointer over it, a repaint, keys, and what the
  // system sends every window (a resize included).
  std::vector<Step> UseSteps() {
    std::vector<Step> steps;
    steps.push_back({"use: pointer, repaint and keys", [this] {
                       for (const wchar_t* name : quillmeretest::kOpenedWindowClasses)
                         for (HWND window : ThreadWindows(name)) {
                           if (!::IsWindow(window) || !::IsWindowVisible(window)) continue;
                           if (CMenuWndUI* menu = dynamic_cast<CMenuWndUI*>(WindowObject(window))) {
                             KivLib::CListUI* list = menu->GetMenuHookList();
                             for (int i = 0; list && i < list->GetItemCount() && ::IsWindow(window); ++i)
                               ::SendMessageW(window, WM_MOUSEMOVE, 0, Centre(list->GetItemAt(i)->GetRect()));
                           }
                           RECT client = {};
                           ::GetClientRect(window, &client);
                           for (int y = 1; y < 4 && ::IsWindow(window); ++y)
                             for (int x = 1; x < 4 && ::IsWindow(window); ++x)
                               ::SendMessageW(window, WM_MOUSEMOVE, 0,
                                              MAKELPARAM(client.right * x / 4, client.bottom * y / 4));
                           if (!::IsWindow(window)) continue;
                           ::RedrawWindow(window, nullptr, nullptr,
                                          RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
                           for (WPARAM key : {VK_DOWN, VK_UP, VK_TAB}) Key(window, key);
                         }
                       return true;
                     }});
    steps.push_back(
        {"use: resize and system messages", [this] {
           RECT area = {0, 0, 640, 480};
           for (const wchar_t* name : quillmeretest::kOpenedWindowClasses)
             for (HWND window : ThreadWindows(name)) {
               if (!::IsWindow(window)) continue;
               RECT rect = {};
               ::GetWindowRect(window, &rect);
               ::SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left + 20, rect.bottom - rect.top + 10,
                              SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
               ::SendMessageW(window, WM_THEMECHANGED, 0, 0);
               ::SendMessageW(window, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
               ::SendMessageW(window, WM_FONTCHANGE, 0, 0);
               ::SendMessageW(window, kDpiChanged, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&area));
               ::SendMessageW(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 1024));
               if (::IsWindow(window))
                 ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
             }
           return true;
         }});
    return steps;
  }

  // The steps that close what is open the row's way, and wait until it has gone.
  std::vector<Step> CloseSteps() {
    std::vector<Step> steps;
    steps.push_back(
        {"close: the row's way", [this] {
           if (!::IsWindow(opened_)) return true;
           switch (way_) {
             case BY_OK:
               if (IsMenu(shown_)) {
                 // 窗口固定, in both menus: a mouse mode of the calendar window.
                 if (!ClickMenuEntry(dynamic_cast<CMenuWndUI*>(WindowObject(opened_)), L"11118"))
                   failures_.push_back("the menu had no laid out 窗口固定");
               } else if (shown_ == TOOLTIP) {
                 if (::IsWindow(hwnd_)) ::SendMessageW(hwnd_, WM_MOUSELEAVE, 0, 0);
               } else {
                 CKivWnd* window = WindowObject(opened_);
                 const wchar_t* const button = IsDialog(shown_)       ? L"dlgok"
                                               : shown_ == YEAR_POPUP ? L"BTN_YEAR_SEL"
                                                                      : L"BTN_SEL";
                 CControlUI* control = window ? window->FindControlFromNameMap(button) : nullptr;
                 if (!control)
                   failures_.push_back("no " + kivtest::Narrow(button));
                 else if (!ClickAt(opened_, Centre(control->GetRect())))
                   failures_.push_back("a click on " + kivtest::Narrow(button) + " drags its window");
               }
               break;
             case BY_CROSS: {
               CKivWnd* window = WindowObject(opened_);
               CControlUI* control = window ? window->FindControlFromNameMap(L"closewindow") : nullptr;
               if (!control)
                 failures_.push_back("no closewindow");
               else if (!ClickAt(opened_, Centre(control->GetRect())))
                 failures_.push_back("a click on closewindow drags its window");
               break;
             }
             case BY_ESCAPE:
               Key(opened_, VK_ESCAPE);
               break;
             case BY_EXIT_COMMAND:
               if (frame_.IsWindow()) CommandFromPool(frame_, "/system?cmd=exit");
               break;
           }
           return true;
         }});
    // A hidden tooltip stays made until its owner's window goes.
    if (shown_ != TOOLTIP || way_ != BY_OK)
      steps.push_back(
          {"close: the window gone", [this] { return !::IsWindow(opened_) || !::IsWindowVisible(opened_); }});
    return steps;
  }

  // The user ends the program.
  std::vector<Step> ExitSteps() {
    return {{"exit: the port's exit command", [this] {
               if (frame_.IsWindow()) CommandFromPool(frame_, "/system?cmd=exit");
               return true;
             }}};
  }

  // The row from start to end: open, end the calendar, use what is open, close it, exit.
  std::vector<Step> AllSteps() {
    std::vector<Step> steps = OpenSteps();
    for (const std::vector<Step>& more : {EndSteps(), UseSteps(), CloseSteps(), ExitSteps()})
      steps.insert(steps.end(), more.begin(), more.end());
    return steps;
  }

  static EmbeddedEndings* s_test;
  quillmeretest::FixedFrameTime clock_;
  quillmeretest::ShippedCalendarFolder calendarFiles_;
  kivtest::ForeignDesktop desktop_;
  kivtest::TestHttpServer service_;
  Shown shown_ = CLOCK_MENU;
  Ending ending_ = SHELL_ENDS;
  WayOut way_ = BY_OK;
  HWND list_ = nullptr;
  HWND hwnd_ = nullptr;
  HWND opened_ = nullptr;
  quillmeretest::CStepPlayer player_;
  bool quit_ = false;
  WPARAM quitCode_ = 1;
  std::vector<std::string> failures_;
  std::vector<std::wstring> plainBoxes_;
  KivLib::SYSTEMMESSAGEBOXFUNC previousPlainBox_ = nullptr;
  KivLib::MESSAGEBOXHOOK previousBoxHook_ = nullptr;
  KivLib::CKivWnd* previousMain_ = nullptr;
};
EmbeddedEndings* EmbeddedEndings::s_test = nullptr;

TEST_P(EmbeddedEndings, NothingOutlivesTheCalendarAndTheProgramExits) {
  Play(AllSteps());
  EXPECT_NE(nullptr, opened_) << "what the row opens never came";
  for (const std::string& failure : failures_) ADD_FAILURE() << failure;
  // A play that gave up never sent the exit command: the frame closes in TearDown.
  if (player_.GaveUp()) return;
  // The exit command, or the outside close, ends the program with 0.
  Pump([] { return false; });
  EXPECT_TRUE(quit_);
  EXPECT_EQ(0u, quitCode_);
  EXPECT_FALSE(frame_.IsWindow());
  for (const wchar_t* name : kProgramClasses)
    EXPECT_TRUE(ThreadWindows(name).empty()) << "a window is left: " << kivtest::Narrow(name);
  const std::string config = kivtest::ReadBytes(GetConfigFilePath().GetData());
  const size_t zorder = config.find("zorder=");
  const std::string line =
      zorder == std::string::npos ? "" : config.substr(zorder, config.find_first_of("\r\n", zorder) - zorder);
  EXPECT_EQ("zorder=2", line) << "config.ini no longer names the embedded mode";
  for (const std::wstring& box : plainBoxes_) ADD_FAILURE() << "plain box: " << kivtest::Narrow(box);
}

INSTANTIATE_TEST_SUITE_P(OpenEndedAndClosed, EmbeddedEndings, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<Row>& info) {
                           return std::string(kShownNames[std::get<0>(info.param)]) + "_" +
                                  kEndingNames[std::get<1>(info.param)] + "_" +
                                  kWayNames[std::get<2>(info.param)];
                         });

}  // namespace embedded_endings
