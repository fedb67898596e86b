// Requests the user makes while one of the program's dialogs is open wait for it to close, and then
// do what the user meant when making them: the tray's click on a calendar that the shell had taken
// away brings it back, also when a request before it has brought it back already; the about box and
// the update check, asked one after the other, both show. And a calendar the shell took away stays
// away until a window of it really is back in a desktop: a window that could not be made, or that
// went with its desktop at once, leaves it to the next shell.
#include <gtest/gtest.h>

#include <cwchar>
#include <ostream>
#include <string>
#include <vector>

#include "kivlib/control/ControlUI.h"
#include "kivlib/core/SystemMessageBox.h"
#include "quillmere/FrameTestSupport.h"
#include "quillmere/MessagePump.h"
#include "quillmere/ShippedDesktopTest.h"
#include "quillmere/ShippedProgram.h"
#include "quillmere/StepPlayer.h"

namespace held_requests {

using KivLib::CKivWnd;
using quillmeretest::CommandFromPool;
using quillmeretest::CStepPlayer;
using quillmeretest::InDialog;
using quillmeretest::OwnedDialog;
using quillmeretest::PumpMessagesUntil;
using quillmeretest::ThreadWindows;

const wchar_t kCalendarClass[] = L"zAdidivaDediravaDaz";

bool IsCalendarWindow(HWND window) {
  wchar_t name[32] = {};
  return ::GetClassNameW(window, name, 31) && std::wcscmp(name, kCalendarClass) == 0;
}

// The tray icon's left click, as the shell tells the frame of it.
void TrayClick(HWND frame) { ::SendMessageW(frame, WM_TRAYNOTIFY, kTrayIconId, WM_LBUTTONDOWN); }

// Clicks the dialog's button of that name as the mouse does; false when the dialog has none or
// would take the press for a drag.
bool Press(CKivWnd* dialog, const wchar_t* name) {
  KivLib::CControlUI* button = dialog ? dialog->FindControlFromNameMap(name) : nullptr;
  return button && quillmeretest::ClickAt(dialog->GetHWND(), quillmeretest::Centre(button->GetRect()));
}

// What asks for the calendar before the tray's click, under the about box, once the shell has
// taken the calendar away.
enum Earlier {
  EARLIER_NOTHING,
  EARLIER_SHELL_RETURNS,  // a new shell says "TaskbarCreated"
  EARLIER_TRAY_DESKTOP,   // 嵌入桌面 from the tray menu's calendar sub-menu, checked while away
  EARLIER_PORT_SHOW,      // /system?cmd=show on the port
};

struct tagCLICKROW {
  const char* name;
  bool underAboutBox;  // else no dialog is open and the calendar is shown in the desktop
  Earlier earlier;
  // The calendar that shows in the end.
  int mode;
  bool inTheDesktop;
};

const tagCLICKROW kClickRows[] = {
    {"TheShellReturns", true, EARLIER_SHELL_RETURNS, DISPLAYMODE_EMBEDDED, true},
    {"DesktopFromTheTrayMenu", true, EARLIER_TRAY_DESKTOP, DISPLAYMODE_NORMAL, false},
    {"ShowOnThePort", true, EARLIER_PORT_SHOW, DISPLAYMODE_EMBEDDED, false},
    {"NothingBefore", true, EARLIER_NOTHING, DISPLAYMODE_EMBEDDED, false},
    {"NoDialogOpen", false, EARLIER_NOTHING, DISPLAYMODE_EMBEDDED, true},
};

void PrintTo(const tagCLICKROW& row, std::ostream* out) { *out << row.name; }

class HeldTrayClick : public quillmeretest::ShippedDesktopTest,
                      public testing::WithParamInterface<tagCLICKROW> {
 protected:
  bool Ask(Earlier earlier) {
    switch (earlier) {
      case EARLIER_NOTHING:
        return true;
      case EARLIER_SHELL_RETURNS:
        ShellComesBack();
        return desktop_->Window("listview") != nullptr;
      case EARLIER_TRAY_DESKTOP:
        return quillmeretest::ChooseFromTraySubMenu(frame_, L"calendar", L"11113");
      case EARLIER_PORT_SHOW:
        return CommandFromPool(frame_, "/system?cmd=show");
    }
    return false;
  }
};

// The user clicked a calendar the shell had away: whatever brought it back before the click had its
// turn, the click leaves it shown. With no dialog open a click still hides a shown calendar.
TEST_P(HeldTrayClick, TheCalendarShowsOnceTheAboutBoxCloses) {
  const tagCLICKROW& row = GetParam();
  const HWND frame = frame_.GetHWND();
  if (!row.underAboutBox) {
    TrayClick(frame);
    ASSERT_NE(nullptr, Calendar());
    EXPECT_FALSE(Calendar()->IsVisible()) << "the click on a shown calendar";
    TrayClick(frame);
  } else {
    // One step a tick: what a step sends or posts has run before the next.
    CStepPlayer play({
        {"the shell ends under the about box", [&, frame] { return OwnedDialog(frame) && EndTheShell(); }},
        {"the earlier request",
         [&] {
           EXPECT_TRUE(Ask(row.earlier));
           return true;
         }},
        {"the tray's click",
         [frame] {
           TrayClick(frame);
           return true;
         }},
        InDialog(frame, "确定 on the about box",
                 [&](CKivWnd* box) {
                   EXPECT_EQ(nullptr, Calendar()) << "a request ran while the about box was open";
                   EXPECT_TRUE(Press(box, L"dlgok"));
                 }),
    });
    ASSERT_TRUE(quillmeretest::ChooseFromTrayMenu(frame_, L"11003")) << "no 关于 in the tray menu";
    ASSERT_TRUE(quillmeretest::DispatchUpdateReply(frame)) << "the about box never came";
    EXPECT_TRUE(play.Over() && !play.GaveUp());
  }
  ASSERT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [&] { return Calendar() != nullptr; }))
      << "no calendar came back";
  // The held requests run one a turn, each posting the next.
  quillmeretest::DrainMessages();
  ASSERT_NE(nullptr, Calendar());
  EXPECT_TRUE(Calendar()->IsVisible()) << "the click hid the calendar";
  EXPECT_EQ(row.mode, Calendar()->m_nDisplayMode);
  EXPECT_EQ(row.inTheDesktop, InTheDesktop());
}

INSTANTIATE_TEST_SUITE_P(Rows, HeldTrayClick, testing::ValuesIn(kClickRows),
                         [](const testing::TestParamInfo<tagCLICKROW>& info) { return info.param.name; });

// A tray click under the about box on a calendar that is there, and a port command after it: the
// click meant what the user saw (a shown calendar hidden, a hidden one shown where the user left
// it), and the port's command is taken against what the click leaves.
struct tagSEENCLICKROW {
  const char* name;
  bool shownBefore;  // what the user saw when clicking
  const char* port;  // the command sent over the port after the click
};

const tagSEENCLICKROW kSeenClickRows[] = {
    {"ShownThenShowOnThePort", true, "/system?cmd=show"},
    {"HiddenThenHideOnThePort", false, "/system?cmd=hide"},
};

void PrintTo(const tagSEENCLICKROW& row, std::ostream* out) { *out << row.name; }

class HeldClickOnTheCalendar : public quillmeretest::ShippedDesktopTest,
                               public testing::WithParamInterface<tagSEENCLICKROW> {
 protected:
  // The display command would show a hidden calendar below this taskbar, away from its place.
  void SetUp() override {
    CDesktopCalendar::SetTaskbarQuery(quillmeretest::TopTaskbar);
    ShippedDesktopTest::SetUp();
  }
  void TearDown() override {
    ShippedDesktopTest::TearDown();
    CDesktopCalendar::SetTaskbarQuery(nullptr);
  }
  // Where the calendar stands on the screen, shown or not.
  POINT Place() const {
    const RECT rect = Calendar()->GetWindowRect();
    return {rect.left, rect.top};
  }
};

TEST_P(HeldClickOnTheCalendar, EndsAsTheRequestsInTheirOrderSay) {
  const tagSEENCLICKROW& row = GetParam();
  const HWND frame = frame_.GetHWND();
  ASSERT_NE(nullptr, Calendar());
  if (!row.shownBefore) TrayClick(frame);
  ASSERT_EQ(row.shownBefore, Calendar()->IsVisible());
  const POINT place = Place();
  CStepPlayer play({
      {"the tray's click under the about box",
       [frame] {
         if (!OwnedDialog(frame)) return false;
         TrayClick(frame);
         return true;
       }},
      {"the port's command",
       [&] {
         EXPECT_TRUE(CommandFromPool(frame_, row.port));
         return true;
       }},
      InDialog(frame, "确定 on the about box",
               [&](CKivWnd* box) {
                 EXPECT_EQ(row.shownBefore, Calendar()->IsVisible()) << "a request ran under the about box";
                 EXPECT_TRUE(Press(box, L"dlgok"));
               }),
  });
  ASSERT_TRUE(quillmeretest::ChooseFromTrayMenu(frame_, L"11003")) << "no 关于 in the tray menu";
  ASSERT_TRUE(quillmeretest::DispatchUpdateReply(frame)) << "the about box never came";
  EXPECT_TRUE(play.Over() && !play.GaveUp());
  // The held requests run one a turn, each posting the next.
  quillmeretest::DrainMessages();
  ASSERT_NE(nullptr, Calendar());
  EXPECT_EQ(row.shownBefore, Calendar()->IsVisible()) << "the requests ended out of their order";
  EXPECT_TRUE(InTheDesktop());
  const POINT held = Place();
  EXPECT_TRUE(held.x == place.x && held.y == place.y) << "the held requests moved the calendar";
  // A hidden calendar is shown again by the next click, where the user left it.
  if (!Calendar()->IsVisible()) TrayClick(frame);
  EXPECT_TRUE(Calendar()->IsVisible());
  const POINT shown = Place();
  EXPECT_TRUE(shown.x == place.x && shown.y == place.y)
      << "the calendar shows away from where the user left it";
}

INSTANTIATE_TEST_SUITE_P(Rows, HeldClickOnTheCalendar, testing::ValuesIn(kSeenClickRows),
                         [](const testing::TestParamInfo<tagSEENCLICKROW>& info) { return info.param.name; });

class HeldReplies : public quillmeretest::ShippedDesktopTest {};

// 关于 and then 检查更新 from the tray menu while the clock's time-zone dialog is open: both replies
// come meanwhile and wait; once it closes, the about box shows, and after the user has closed it,
// the update dialog.
TEST_F(HeldReplies, TheAboutBoxAndThenTheUpdateDialogShow) {
  const HWND frame = frame_.GetHWND();
  quillmeretest::CTakenMessages replies(frame, WM_UPDATEREPLY);
  ASSERT_TRUE(replies.Hooked());
  std::vector<std::string> shown;
  const auto closeWhatShows = [&](const char* name) {
    return InDialog(frame, name, [&](CKivWnd* dialog) {
      shown.push_back(dialog->FindControlFromNameMap(L"TXT_VERSION_LAST") ? "the update dialog"
                                                                          : "the about box");
      EXPECT_TRUE(Press(dialog, L"dlgok"));
    });
  };
  CStepPlayer play({
      {"关于 from the tray menu under the time-zone dialog",
       [&] {
         if (ThreadWindows(L"KivDialog").empty()) return false;
         EXPECT_TRUE(quillmeretest::ChooseFromTrayMenu(frame_, L"11003")) << "no 关于 in the tray menu";
         return true;
       }},
      {"the about box's reply", [&] { return replies.Taken(FETCHFOR_ABOUT) == 1; }},
      {"检查更新 from the tray menu",
       [&] {
         EXPECT_TRUE(quillmeretest::ChooseFromTrayMenu(frame_, L"11001")) << "no 检查更新 in the tray menu";
         return true;
       }},
      {"the update check's reply", [&] { return replies.Taken(FETCHFOR_CHECK) == 1; }},
      {"取消 on the time-zone dialog",
       [&] {
         EXPECT_EQ(nullptr, OwnedDialog(frame)) << "a reply showed over the time-zone dialog";
         const std::vector<HWND> open = ThreadWindows(L"KivDialog");
         EXPECT_EQ(1u, open.size());
         auto* dialog =
             open.empty() ? nullptr : reinterpret_cast<CKivWnd*>(::GetWindowLongPtrW(open[0], GWLP_USERDATA));
         EXPECT_TRUE(Press(dialog, L"dlgcancel"));
         return true;
       }},
      closeWhatShows("确定 on the first reply's dialog"),
      closeWhatShows("确定 on the second reply's dialog"),
  });
  EXPECT_TRUE(quillmeretest::ChooseFromPanelMenu(Calendar(), L"CLOCK_FRAME_PANEL", L"11401"))
      << "no 切换时区... in the clock's menu";
  EXPECT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [&] { return play.Over(); }));
  EXPECT_FALSE(play.GaveUp());
  EXPECT_EQ((std::vector<std::string>{"the about box", "the update dialog"}), shown);
}

// What befalls the calendar window that the frame makes for a shell that comes back.
enum Mishap {
  MISHAP_NOT_MADE,      // the window cannot be made
  MISHAP_GONE_AT_ONCE,  // the shell ends as soon as the window is in its desktop
};

// The test's hooks on this thread that bring the mishap about, once, to the next calendar window.
class CMishap {
 public:
  CMishap(Mishap mishap, HWND progman) {
    s_progman = progman;
    s_armed = true;
    s_happened = false;
    m_hook = mishap == MISHAP_NOT_MADE
                 ? ::SetWindowsHookExW(WH_CBT, RefuseCreation, nullptr, ::GetCurrentThreadId())
                 : ::SetWindowsHookExW(WH_CALLWNDPROCRET, EndShellInside, nullptr, ::GetCurrentThreadId());
  }
  ~CMishap() {
    if (m_hook) ::UnhookWindowsHookEx(m_hook);
    s_armed = false;
  }
  CMishap(const CMishap&) = delete;
  CMishap& operator=(const CMishap&) = delete;
  bool Hooked() const { return m_hook != nullptr; }
  bool Happened() const { return s_happened; }

 private:
  static LRESULT CALLBACK RefuseCreation(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && s_armed && IsCalendarWindow(reinterpret_cast<HWND>(wParam))) {
      s_armed = false;
      s_happened = true;
      return 1;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  // At the first message the calendar window has handled inside the shell's desktop, the shell
  // ends: its windows go, and the calendar window with them, as the shell tells this thread by the
  // messages it sends. Only those run meanwhile, as in any wait of the program's own on the shell.
  static LRESULT CALLBACK EndShellInside(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && s_armed && IsCalendarWindow(call->hwnd) &&
        ::GetAncestor(call->hwnd, GA_ROOT) == s_progman) {
      s_armed = false;
      const HWND calendar = call->hwnd;
      ::PostMessageW(s_progman, WM_CLOSE, 0, 0);
      const DWORD start = ::GetTickCount();
      while (::IsWindow(calendar) && ::GetTickCount() - start < kivtest::kEventWaitMs) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_SENDMESSAGE);
        MSG sent;
        ::PeekMessageW(&sent, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
      }
      s_happened = !::IsWindow(calendar);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static inline HWND s_progman = nullptr;
  static inline bool s_armed = false;
  static inline bool s_happened = false;
  HHOOK m_hook = nullptr;
};

class AwayUntilBack : public quillmeretest::ShippedDesktopTest, public testing::WithParamInterface<Mishap> {};

// The shell ends and comes back, and the calendar window made for it is lost: the calendar is still
// away, the next shell brings it back into its desktop, and the exit writes it as embedded.
TEST_P(AwayUntilBack, TheNextShellBringsTheCalendarBack) {
  ASSERT_TRUE(EndTheShell());
  ShellComesBack();
  ASSERT_NE(nullptr, desktop_->Window("progman"));
  {
    CMishap mishap(GetParam(), desktop_->Window("progman"));
    ASSERT_TRUE(mishap.Hooked());
    ASSERT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [&] { return mishap.Happened(); }))
        << "no calendar window was made for the shell";
  }
  quillmeretest::DrainMessages();
  EXPECT_EQ(nullptr, Calendar());
  EXPECT_TRUE(ThreadWindows(kCalendarClass).empty());

  ASSERT_TRUE(desktop_->End());
  ShellComesBack();
  ASSERT_NE(nullptr, desktop_->Window("listview"));
  EXPECT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [&] { return Calendar() && InTheDesktop(); }))
      << "the next shell did not bring the calendar back";

  // The files lose what the exit must write again: config.ini names the normal mode, and
  // calendar.ini holds no place.
  ASSERT_EQ("", quillmeretest::LayShippedSettings(DISPLAYMODE_NORMAL));
  ASSERT_EQ(std::string::npos, Lines(GetCalendarIniPath()).find("pos="));
  EXPECT_TRUE(CommandFromPool(frame_, "/system?cmd=exit"));
  EXPECT_TRUE(Ended());
  const std::string config = Lines(GetConfigFilePath());
  EXPECT_NE(std::string::npos, config.find("\nzorder=2\n")) << config;
  const std::string saved = Lines(GetCalendarIniPath());
  const size_t window = saved.find("[window]\n");
  ASSERT_NE(std::string::npos, window) << saved;
  const std::string section = saved.substr(window, saved.find("\n[", window + 1) - window);
  EXPECT_NE(std::string::npos, section.find("\npos=")) << saved;
  EXPECT_NE(std::string::npos, section.find("\nplaced=1\n")) << saved;
}

INSTANTIATE_TEST_SUITE_P(Mishaps, AwayUntilBack, testing::Values(MISHAP_NOT_MADE, MISHAP_GONE_AT_ONCE),
                         [](const testing::TestParamInfo<Mishap>& info) {
                           return std::string(info.param == MISHAP_NOT_MADE ? "NotMade" : "GoneAtOnce");
                         });

// A skin chosen from the clock's menu with nothing waiting is loaded at once; a layout of it that
// the library cannot take shows the library's box, and the shell ends while the box is open,
// taking the calendar window with it. The skin's load finds the window gone and stops, and the
// program goes on.
class SkinBoxWhileTheCalendarEnds : public quillmeretest::ShippedDesktopTest {};

TEST_F(SkinBoxWhileTheCalendarEnds, TheLoadUsesNothingOfTheWindowThatWent) {
  // 绿色's clock layout with a root the library does not take.
  ASSERT_TRUE(kivtest::WriteBytes(
      (quillmeretest::TestProgramFolder() / L"calendar" / L"clock" / L"green" / L"skin.xml").wstring(),
      "<VerOzo><Window/></VerOzo>"));
  static decltype(this) test = nullptr;
  static int boxes = 0;
  test = this;
  boxes = 0;
  const KivLib::SYSTEMMESSAGEBOXFUNC previous =
      KivLib::SetSystemMessageBox([](HWND, const wchar_t*, const wchar_t*, UINT) {
        // The box's loop runs what comes meanwhile: the shell ends.
        if (++boxes == 1) {
          EXPECT_TRUE(test->EndTheShell());
        }
        return IDOK;
      });
  ASSERT_NE(nullptr, Calendar());
  const HWND window = Calendar()->GetHWND();
  EXPECT_TRUE(quillmeretest::ChooseFromPanelMenu(Calendar(), L"CLOCK_FRAME_PANEL", L"11122"))
      << "no 绿色 in the clock's menu";
  EXPECT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [&] { return boxes > 0 && !::IsWindow(window); }))
      << "the skin showed no box";
  quillmeretest::DrainMessages();
  KivLib::SetSystemMessageBox(previous);
  EXPECT_EQ(1, boxes);
  EXPECT_EQ(nullptr, Calendar());
  EXPECT_TRUE(ThreadWindows(kCalendarClass).empty());
  ASSERT_TRUE(frame_.IsWindow());
  // The exit's timer need not wait its second here.
  quillmeretest::FakePlatform().runTimersEvery = 50;
  EXPECT_TRUE(CommandFromPool(frame_, "/system?cmd=exit"));
  EXPECT_TRUE(Ended());
}

}  // namespace held_requests
