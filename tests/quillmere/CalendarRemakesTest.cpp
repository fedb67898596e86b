// The calendar window is made anew by every display mode, restart, second start and translucency
// toggle, and by the shell's return; each time the user finds it as they left it. The program
// runs from its shipped files (config.ini's embedded mode, calendar.ini, the layouts, menus and
// skins) in a fake shell's desktop. Before each remake the user drags the calendar somewhere,
// picks a skin from the clock's menu and 窗口固定 or 鼠标穿透 from the calendar's; the remake
// is then asked for the user's way: a menu clicked, a port command sent, the program started
// again. The new window must stand in the same place, in the same mouse mode, with the same skin,
// and calendar.ini at exit must hold the last place and mouse mode (its skin is not written).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ResourceTestSupport.h"
#include "kivlib/control/ControlUI.h"
#include "kivlib/core/ResourceManager.h"
#include "quillmere/FrameTestSupport.h"
#include "quillmere/MessagePump.h"
#include "quillmere/PlatformProbes.h"
#include "quillmere/ShippedProgram.h"
#include "quillmere/SingleInstance.h"
#include "support/ForeignDesktop.h"

namespace calendar_remakes {

using kivtest::ForeignDesktop;
using quillmeretest::ClickMenuEntry;
using quillmeretest::CommandFromPool;
using quillmeretest::FakePlatform;
using quillmeretest::PumpMessagesUntil;
using quillmeretest::ShownMenu;
using quillmeretest::tagFAKEPLATFORM;
using quillmeretest::ThreadWindows;

const wchar_t kComesBack[] = L"desktop restarted life=120000";

// What the user chose before a remake.
struct tagCHOICE {
  POINT place;
  int mouseMode;
  const wchar_t* skinEntry;  // the clock menu's entry
  const wchar_t* skin;
};

class CalendarRemakes : public quillmeretest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(calendarFiles_.Laid());
    ASSERT_EQ("", quillmeretest::LayShippedSettings());
    if (!CalendarOn()) {
      std::string config = kivtest::ReadBytes(GetConfigFilePath().GetData());
      config.insert(config.find("zorder="), "enable=false\r\n");
      ASSERT_TRUE(kivtest::WriteBytes(GetConfigFilePath().GetData(), config));
    }
    // Windows 10 as the program sees it: the calendar goes into the desktop's list view, and the
    // translucency item is offered.
    SetSystemVersionSource(quillmeretest::ReportsWindows8);
    SetNtVersionNumbersSource(quillmeretest::ReportsWindows10);
    desktop_ = std::make_unique<ForeignDesktop>();
    ASSERT_NE(nullptr, desktop_->Window("listview")) << "the fake shell made no desktop";
    previousMain_ = KivLib::CResourceManager::GetMainWindow();
    KivLib::CResourceManager::SetMainWindow(&frame_);
    ASSERT_NE(nullptr, Create());
    // Only the user's steps remake the calendar here, not the frame's six-second check.
    ::KillTimer(frame_.GetHWND(), TIMER_CHECKCOMPANION);
    ASSERT_EQ(CalendarOn(), InTheDesktop());
  }
  void TearDown() override {
    const KivLib::CKivString config = GetConfigFilePath();
    FrameTest::TearDown();
    desktop_.reset();
    SetSystemVersionSource(nullptr);
    SetNtVersionNumbersSource(nullptr);
    KivLib::CResourceManager::SetMainWindow(previousMain_);
    ::DeleteFileW(config);
  }

  // False: the user has turned the calendar off in config.ini, and the program makes none.
  virtual bool CalendarOn() const { return true; }
  CDesktopCalendar* Calendar() const { return frame_.m_pCalendar; }
  bool InTheDesktop() const {
    return quillmeretest::InsideDesktop(Calendar(), desktop_ ? desktop_->Window("progman") : nullptr);
  }

  bool ChooseFromMenuOf(const wchar_t* panelName, const wchar_t* id) {
    return quillmeretest::ChooseFromPanelMenu(Calendar(), panelName, id);
  }

  // The user drags the calendar to the place, picks the skin and the mouse mode.
  void Choose(const tagCHOICE& choice) {
    ::SetWindowPos(Calendar()->GetHWND(), nullptr, choice.place.x, choice.place.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(ChooseFromMenuOf(L"CLOCK_FRAME_PANEL", choice.skinEntry));
    ASSERT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [&] {
      return Calendar() && Calendar()->m_strSkinName == choice.skin && Calendar()->m_pClockManager;
    }));
    // The active mode chosen again would switch it off.
    const wchar_t* mouseEntry = choice.mouseMode == MOUSEMODE_FIXED ? L"11118" : L"11117";
    if (Calendar()->m_nMouseMode != choice.mouseMode) {
      ASSERT_TRUE(ChooseFromMenuOf(L"CALENDAR_FRAME_PANEL", mouseEntry));
    }
    ASSERT_TRUE(PumpMessagesUntil(
        kivtest::kEventWaitMs, [&] { return Calendar() && Calendar()->m_nMouseMode == choice.mouseMode; }));
    quillmeretest::DrainMessages();
  }

  // The calendar window shows what the user chose.
  void ExpectAsChosen(const tagCHOICE& choice) {
    CDesktopCalendar* calendar = Calendar();
    ASSERT_NE(nullptr, calendar);
    const RECT rect = calendar->GetWindowRect();
    EXPECT_EQ(choice.place.x, rect.left);
    EXPECT_EQ(choice.place.y, rect.top);
    EXPECT_EQ(choice.mouseMode, calendar->m_nMouseMode);
    const bool clickThrough =
        (::GetWindowLongPtrW(calendar->GetHWND(), GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0;
    EXPECT_EQ(choice.mouseMode == MOUSEMODE_CLICKTHROUGH, clickThrough);
    EXPECT_STREQ(choice.skin, calendar->m_strSkinName.GetData());
    EXPECT_NE(nullptr, calendar->m_pClockManager) << "no skin shown";
  }

  // A second start of the program, as its start-up signals the running one from a process of
  // its own.
  void StartAgain() {
    LRESULT answer = 0;
    bool quit = false;
    WPARAM quitCode = 1;
    EXPECT_TRUE(quillmeretest::SecondStart(frame_.GetHWND(), answer, quit, quitCode));
    EXPECT_EQ(kSecondStartTaken, answer);
  }

  // The next of the user's choices: another place, fixed and click-through in turn, and the skins
  // in turn.
  tagCHOICE NextChoice() {
    static const wchar_t* const skinEntries[] = {L"11122", L"11123", L"11121"};
    static const wchar_t* const skins[] = {L"green", L"white", L"default"};
    const int n = choices_++;
    return {{40 + 30 * n, 50 + 20 * n},
            n % 2 ? MOUSEMODE_CLICKTHROUGH : MOUSEMODE_FIXED,
            skinEntries[n % 3],
            skins[n % 3]};
  }

  // Ends the shell, which takes the calendar window inside its desktop with it.
  void EndTheShell() {
    const HWND gone = Calendar()->GetHWND();
    EXPECT_TRUE(desktop_->End());
    ASSERT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [&] { return !Calendar() && !::IsWindow(gone); }));
    desktop_.reset();
  }

  // A new shell comes back and says so; the calendar goes into its desktop as the user left it.
  void ShellComesBack(const tagCHOICE& choice) {
    CDesktopCalendar* before = Calendar();
    desktop_ = std::make_unique<ForeignDesktop>(kComesBack);
    ASSERT_TRUE(
        PumpMessagesUntil(kivtest::kEventWaitMs, [&] { return Calendar() != before && InTheDesktop(); }));
    ExpectAsChosen(choice);
  }

  // The user ends the program: calendar.ini then holds the last place and mouse mode, and still the
  // skin it had.
  void ExitAndExpectSaved(const tagCHOICE& choice) {
    EXPECT_TRUE(CommandFromPool(frame_, "/system?cmd=exit"));
    EXPECT_TRUE(quillmeretest::PumpUntilQuit());
    const std::string saved = kivtest::ReadBytes(GetCalendarIniPath().GetData());
    const std::string pos =
        "pos=" + std::to_string(choice.place.x) + "," + std::to_string(choice.place.y) + "\r\n";
    EXPECT_NE(std::string::npos, saved.find(pos)) << saved;
    EXPECT_NE(std::string::npos, saved.find("mouse=" + std::to_string(choice.mouseMode) + "\r\n")) << saved;
    EXPECT_NE(std::string::npos, saved.find("skin=default")) << saved;
    EXPECT_TRUE(FakePlatform().wrongThreads.empty());
  }

  int choices_ = 0;
  quillmeretest::ShippedCalendarFolder calendarFiles_;
  std::unique_ptr<ForeignDesktop> desktop_;
  KivLib::CKivWnd* previousMain_ = nullptr;
};

TEST_F(CalendarRemakes, EveryRemakeKeepsThePlaceTheMouseModeAndTheSkin) {
  const struct {
    const char* path;
    std::function<void()> remake;
    int mode;  // the display mode it leads to
    bool togglesAero;
  } rows[] = {
      {"the calendar's menu, 总在最前",
       [this] { EXPECT_TRUE(ChooseFromMenuOf(L"CALENDAR_FRAME_PANEL", L"11112")); }, DISPLAYMODE_TOPMOST,
       false},
      {"the tray menu, 嵌入桌面",
       [this] { EXPECT_TRUE(quillmeretest::ChooseFromTraySubMenu(frame_, L"calendar", L"11113")); },
       DISPLAYMODE_EMBEDDED, false},
      {"/calendar?cmd=traymenu&mid=11112",
       [this] { EXPECT_TRUE(CommandFromPool(frame_, "/calendar?cmd=traymenu&mid=11112")); },
       DISPLAYMODE_TOPMOST, false},
      {"/system?cmd=restart&modal=calendar",
       [this] { EXPECT_TRUE(CommandFromPool(frame_, "/system?cmd=restart&modal=calendar")); },
       DISPLAYMODE_TOPMOST, false},
      {"a second start", [this] { StartAgain(); }, DISPLAYMODE_NORMAL, false},
      {"the clock's menu, 毛玻璃(WIN10)",
       [this] { EXPECT_TRUE(ChooseFromMenuOf(L"CLOCK_FRAME_PANEL", L"11131")); }, DISPLAYMODE_NORMAL, true},
      {"the calendar's menu, 嵌入桌面",
       [this] { EXPECT_TRUE(ChooseFromMenuOf(L"CALENDAR_FRAME_PANEL", L"11113")); }, DISPLAYMODE_EMBEDDED,
       false},
  };
  tagCHOICE choice = {};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.path);
    choice = NextChoice();
    Choose(choice);
    CDesktopCalendar* old = Calendar();
    const HWND oldWindow = old->GetHWND();
    const bool aero = frame_.m_settings.bAero;
    r.remake();
    ASSERT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [&] {
      return Calendar() && Calendar() != old && Calendar()->IsWindow() && !::IsWindow(oldWindow);
    })) << "no new calendar window";
    EXPECT_EQ(r.mode, Calendar()->m_nDisplayMode);
    EXPECT_EQ(r.mode == DISPLAYMODE_EMBEDDED, InTheDesktop());
    EXPECT_EQ(r.togglesAero, aero != frame_.m_settings.bAero);
    ExpectAsChosen(choice);
  }

  {
    SCOPED_TRACE("the shell's return, after the tray's click brought the calendar back");
    choice = NextChoice();
    Choose(choice);
    EndTheShell();
    ::SendMessageW(frame_.GetHWND(), WM_TRAYNOTIFY, kTrayIconId, WM_LBUTTONDOWN);
    ASSERT_TRUE(
        PumpMessagesUntil(kivtest::kEventWaitMs, [&] { return Calendar() && Calendar()->IsWindow(); }));
    ExpectAsChosen(choice);
    choice = NextChoice();
    Choose(choice);
    ShellComesBack(choice);
  }

  ExitAndExpectSaved(choice);
}

// While the shell has the calendar away, one rule holds for every entry. What changes the
// calendar (the tray menu's mouse modes and translucency, the port's skin) makes no window and is
// kept for the calendar that comes back; what shows or makes it (the tray's click, show, display,
// a second start, the calendar's restart) brings it back as it was: in the embedded mode, outside
// the desktop until the shell makes that again, then inside it. config.ini keeps zorder=2, which
// the user never changed.
TEST_F(CalendarRemakes, WhileTheShellHasTheCalendarAwayEveryEntryKeepsOneRule) {
  const auto tray = [this](const wchar_t* id) {
    return [this, id] { EXPECT_TRUE(quillmeretest::ChooseFromTraySubMenu(frame_, L"calendar", id)); };
  };
  const auto port = [this](const char* path) {
    return [this, path] { EXPECT_TRUE(CommandFromPool(frame_, path)); };
  };
  const struct {
    const char* changer;
    std::function<void()> change;
    int mouseMode;        // the kept mouse mode it asks for, or -1
    const wchar_t* skin;  // the skin it asks for, or null
    bool togglesAero;
    const char* maker;
    std::function<void()> bringBack;
  } rows[] = {
      {"the tray menu's 鼠标穿透", tray(L"11117"), MOUSEMODE_CLICKTHROUGH, nullptr, false, "the tray's click",
       [this] { ::SendMessageW(frame_.GetHWND(), WM_TRAYNOTIFY, kTrayIconId, WM_LBUTTONDOWN); }},
      {"/system?cmd=skin&name=white", port("/system?cmd=skin&name=white"), -1, L"white", false,
       "/system?cmd=show", port("/system?cmd=show")},
      {"the tray menu's 窗口固定", tray(L"11118"), MOUSEMODE_FIXED, nullptr, false, "/calendar?cmd=display",
       port("/calendar?cmd=display")},
      {"the tray menu's 毛玻璃(WIN10)", tray(L"11131"), -1, nullptr, true, "a second start",
       [this] { StartAgain(); }},
      {"/system?cmd=skin&name=green", port("/system?cmd=skin&name=green"), -1, L"green", false,
       "/system?cmd=restart&modal=calendar", port("/system?cmd=restart&modal=calendar")},
      {"the tray menu's 鼠标穿透 under a dialog",
       [&] {
         CMainFrame::CDialogScope dialog(&frame_);
         tray(L"11117")();
         quillmeretest::DrainMessages();
       },
       MOUSEMODE_CLICKTHROUGH, nullptr, false, "the tray's click",
       [this] { ::SendMessageW(frame_.GetHWND(), WM_TRAYNOTIFY, kTrayIconId, WM_LBUTTONDOWN); }},
  };
  tagCHOICE choice = {};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.changer) + ", then " + r.maker);
    ASSERT_TRUE(InTheDesktop());
    choice = NextChoice();
    Choose(choice);
    EndTheShell();

    const bool aero = frame_.m_settings.bAero;
    r.change();
    quillmeretest::DrainMessages();
    EXPECT_EQ(nullptr, Calendar()) << "a change made the calendar";
    if (r.mouseMode >= 0) choice.mouseMode = r.mouseMode == choice.mouseMode ? MOUSEMODE_NORMAL : r.mouseMode;
    if (r.skin) choice.skin = r.skin;

    r.bringBack();
    ASSERT_TRUE(
        PumpMessagesUntil(kivtest::kEventWaitMs, [&] { return Calendar() && Calendar()->IsWindow(); }));
    EXPECT_EQ(DISPLAYMODE_EMBEDDED, Calendar()->m_nDisplayMode);
    EXPECT_TRUE(Calendar()->IsVisible());
    EXPECT_EQ(::GetDesktopWindow(), ::GetAncestor(Calendar()->GetHWND(), GA_PARENT));
    EXPECT_EQ(r.togglesAero, aero != frame_.m_settings.bAero);
    EXPECT_EQ(frame_.m_settings.bAero, Calendar()->IsAutoAeroGlass());
    ExpectAsChosen(choice);

    ShellComesBack(choice);
  }

  ExitAndExpectSaved(choice);
  EXPECT_NE(std::string::npos, kivtest::ReadBytes(GetConfigFilePath().GetData()).find("zorder=2\r\n"));
}

// The tray's sub-menu shows the calendar that the shell took away as it will come back: embedded,
// in the mouse mode and translucency last chosen, a choice made meanwhile among them. An entry
// marked as on is then switched off by choosing it again, as on a calendar that is shown, and the
// calendar that comes back shows the same marks.
TEST_F(CalendarRemakes, WhileTheShellHasTheCalendarAwayTheTrayMenuShowsWhatComesBack) {
  const wchar_t* const ids[] = {L"11112", L"11113", L"11117", L"11118", L"11131"};  // 总在最前 to 毛玻璃
  const auto marks = [&] {
    std::vector<bool> marked;
    KivLib::CMenuWndUI* menu = quillmeretest::ShowTraySubMenu(frame_, L"calendar", ids[0]);
    EXPECT_NE(nullptr, menu) << "no tray sub-menu";
    for (const wchar_t* id : ids)
      marked.push_back(quillmeretest::IsMarked(quillmeretest::LaidOutMenuEntry(menu, id)));
    quillmeretest::EndLeftOpen();
    EXPECT_TRUE(
        PumpMessagesUntil(kivtest::kEventWaitMs, [] { return KivLib::CMenuWndUI::GetLiveCount() == 0; }));
    return marked;
  };
  tagCHOICE choice = NextChoice();
  ASSERT_EQ(MOUSEMODE_FIXED, choice.mouseMode);
  Choose(choice);
  const bool aero = frame_.m_settings.bAero;
  EXPECT_EQ((std::vector<bool>{false, true, false, true, aero}), marks()) << "the calendar shown";
  EndTheShell();
  EXPECT_EQ((std::vector<bool>{false, true, false, true, aero}), marks()) << "the calendar away";

  EXPECT_TRUE(quillmeretest::ChooseFromTraySubMenu(frame_, L"calendar", L"11117"));
  EXPECT_TRUE(quillmeretest::ChooseFromTraySubMenu(frame_, L"calendar", L"11131"));
  quillmeretest::DrainMessages();
  ASSERT_EQ(nullptr, Calendar());
  EXPECT_NE(aero, frame_.m_settings.bAero);
  EXPECT_EQ((std::vector<bool>{false, true, true, false, !aero}), marks()) << "鼠标穿透 and 毛玻璃 chosen";
  EXPECT_TRUE(quillmeretest::ChooseFromTraySubMenu(frame_, L"calendar", L"11117"));
  quillmeretest::DrainMessages();
  EXPECT_EQ((std::vector<bool>{false, true, false, false, !aero}), marks()) << "鼠标穿透 chosen again";

  choice.mouseMode = MOUSEMODE_NORMAL;
  ::SendMessageW(frame_.GetHWND(), WM_TRAYNOTIFY, kTrayIconId, WM_LBUTTONDOWN);
  ASSERT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [&] { return Calendar() && Calendar()->IsWindow(); }));
  ExpectAsChosen(choice);
  EXPECT_EQ((std::vector<bool>{false, true, false, false, !aero}), marks()) << "the calendar back";
  ShellComesBack(choice);
  ExitAndExpectSaved(choice);
}

// The window a remake makes may end while the remake still runs: the shell that ends takes the
// windows inside its desktop with it, and the first show lets its messages through. A hook on
// this thread stands in for it and destroys the new calendar window as its first show reaches it,
// outside any call of the window's own procedure. The remake must not touch the object after
// that, and the frame goes on without a calendar.
HWND g_endsAtFirstShow = nullptr;  // the calendar window the remake closes, which the hook spares
bool g_endedAtFirstShow = false;

LRESULT CALLBACK EndCalendarAtFirstShow(int code, WPARAM wParam, LPARAM lParam) {
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
  wchar_t name[32] = {};
  if (code == HC_ACTION && !g_endedAtFirstShow && call->message == WM_SHOWWINDOW && call->wParam &&
      call->hwnd != g_endsAtFirstShow && ::GetClassNameW(call->hwnd, name, 31) &&
      std::wcscmp(name, L"zAdidivaDediravaDaz") == 0) {
    g_endedAtFirstShow = true;
    ::DestroyWindow(call->hwnd);
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(CalendarRemakes, ACalendarEndedAtItsFirstShowLeavesTheRemakeSound) {
  CDesktopCalendar* old = Calendar();
  g_endsAtFirstShow = old->GetHWND();
  g_endedAtFirstShow = false;
  const HHOOK hook =
      ::SetWindowsHookExW(WH_CALLWNDPROC, EndCalendarAtFirstShow, nullptr, ::GetCurrentThreadId());
  ASSERT_NE(nullptr, hook);
  EXPECT_TRUE(CommandFromPool(frame_, "/system?cmd=restart&modal=calendar"));
  EXPECT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs,
                                [&] { return g_endedAtFirstShow && !::IsWindow(g_endsAtFirstShow); }));
  ::UnhookWindowsHookEx(hook);
  EXPECT_TRUE(g_endedAtFirstShow) << "the new calendar window was never shown";
  EXPECT_EQ(nullptr, Calendar());
  EXPECT_TRUE(ThreadWindows(L"zAdidivaDediravaDaz").empty());

  // As after any calendar the shell took away, the tray's click brings it back.
  ::SendMessageW(frame_.GetHWND(), WM_TRAYNOTIFY, kTrayIconId, WM_LBUTTONDOWN);
  ASSERT_TRUE(
      PumpMessagesUntil(kivtest::kEventWaitMs, [&] { return Calendar() && Calendar()->IsVisible(); }));
  EXPECT_EQ(DISPLAYMODE_EMBEDDED, Calendar()->m_nDisplayMode);
  EXPECT_TRUE(CommandFromPool(frame_, "/system?cmd=exit"));
  EXPECT_TRUE(quillmeretest::PumpUntilQuit());
}

// Every entry the user has, asked once with the calendar shown, once while the shell has taken it
// away and once with the calendar turned off: what shows, the reply, and both INI files after the
// exit. The user has moved the calendar before (it was shown), so calendar.ini keeps that place
// wherever a calendar was or comes back.
enum EntryWay {
  WAY_PORT,           // a command on the control port
  WAY_TRAY,           // the tray menu
  WAY_TRAY_CALENDAR,  // the tray menu's calendar sub-menu
  WAY_CALENDAR_MENU,  // the calendar's own menu
  WAY_CLOCK_MENU,     // the clock's menu
  WAY_TRAY_CLICK,     // a left click on the tray icon
  WAY_SECOND_START,
};
enum EntryState { STATE_SHOWN, STATE_AWAY, STATE_OFF };
enum Shows {
  SHOWS_NA,  // the entry is not there in that state (a menu of the calendar window)
  SHOWS_NOTHING,
  SHOWS_HIDDEN,  // the calendar window is there, hidden
  SHOWS_NORMAL,
  SHOWS_TOPMOST,
  SHOWS_EMBEDDED,  // inside the desktop when there is one, else a window of its own
  SHOWS_ENDS,      // the program ends
};
enum Opens { OPENS_NOTHING, OPENS_UPDATE, OPENS_SILENT_UPDATE, OPENS_ABOUT };

struct tagOUTCOME {
  Shows shows;
  bool reply;  // OnCommand's result, or the menu's entry taken
  int zorder;  // config.ini after the exit
  int mouse;   // calendar.ini after the exit
  bool placeKept;
};

struct tagENTRY {
  const char* name;
  EntryWay way;
  const char* what;  // the port's path or the menu entry's id
  Opens opens;
  const wchar_t* skin;    // the skin the calendar then has, or null for the one it had
  tagOUTCOME outcome[3];  // shown, away, off
};

constexpr tagOUTCOME kNotThere = {SHOWS_NA, false, 0, 0, false};

const tagENTRY kEntries[] = {
    // clang-format off
    {"/system?cmd=exit", WAY_PORT, "/system?cmd=exit", OPENS_NOTHING, nullptr,
     {{SHOWS_ENDS, true, 2, 0, true}, {SHOWS_ENDS, true, 2, 0, true}, {SHOWS_ENDS, true, 2, 0, false}}},
    {"/system?cmd=show", WAY_PORT, "/system?cmd=show", OPENS_NOTHING, nullptr,
     {{SHOWS_EMBEDDED, true, 2, 0, true}, {SHOWS_EMBEDDED, true, 2, 0, true}, {SHOWS_NOTHING, true, 2, 0, false}}},
    {"/system?cmd=hide", WAY_PORT, "/system?cmd=hide", OPENS_NOTHING, nullptr,
     {{SHOWS_HIDDEN, true, 2, 0, true}, {SHOWS_NOTHING, true, 2, 0, true}, {SHOWS_NOTHING, true, 2, 0, false}}},
    {"/system?cmd=restart&modal=calendar", WAY_PORT, "/system?cmd=restart&modal=calendar", OPENS_NOTHING, nullptr,
     {{SHOWS_EMBEDDED, true, 2, 0, true}, {SHOWS_EMBEDDED, true, 2, 0, true}, {SHOWS_NOTHING, true, 2, 0, false}}},
    {"/system?cmd=restart&modal=trayclock", WAY_PORT, "/system?cmd=restart&modal=trayclock", OPENS_NOTHING, nullptr,
     {{SHOWS_EMBEDDED, true, 2, 0, true}, {SHOWS_NOTHING, true, 2, 0, true}, {SHOWS_NOTHING, true, 2, 0, false}}},
    {"/system?cmd=skin&name=green", WAY_PORT, "/system?cmd=skin&name=green", OPENS_NOTHING, L"green",
     {{SHOWS_EMBEDDED, true, 2, 0, true}, {SHOWS_NOTHING, true, 2, 0, true}, {SHOWS_NOTHING, true, 2, 0, false}}},
    {"/calendar?cmd=traymenu&mid=11111", WAY_PORT, "/calendar?cmd=traymenu&mid=11111", OPENS_NOTHING, nullptr,
     {{SHOWS_NORMAL, true, 0, 0, true}, {SHOWS_NORMAL, true, 0, 0, true}, {SHOWS_NOTHING, true, 2, 0, false}}},
    {"/calendar?cmd=traymenu&mid=11112", WAY_PORT, "/calendar?cmd=traymenu&mid=11112", OPENS_NOTHING, nullptr,
     {{SHOWS_TOPMOST, true, 1, 0, true}, {SHOWS_TOPMOST, true, 1, 0, true}, {SHOWS_NOTHING, true, 2, 0, false}}},
    {"/calendar?cmd=traymenu&mid=11113", WAY_PORT, "/calendar?cmd=traymenu&mid=11113", OPENS_NOTHING, nullptr,
     {{SHOWS_NORMAL, true, 0, 0, true}, {SHOWS_NORMAL, true, 0, 0, true}, {SHOWS_NOTHING, true, 2, 0, false}}},
    {"/calendar?cmd=display", WAY_PORT, "/calendar?cmd=display", OPENS_NOTHING, nullptr,
     {{SHOWS_HIDDEN, true, 2, 0, true}, {SHOWS_EMBEDDED, true, 2, 0, true}, {SHOWS_NORMAL, true, 2, 0, false}}},
    {"/mainframe?cmd=alpha&value=128", WAY_PORT, "/mainframe?cmd=alpha&value=128", OPENS_NOTHING, nullptr,
     {{SHOWS_EMBEDDED, true, 2, 0, true}, {SHOWS_NOTHING, true, 2, 0, true}, {SHOWS_NOTHING, true, 2, 0, false}}},
    {"/mainframe?cmd=backalpha&value=128", WAY_PORT, "/mainframe?cmd=backalpha&value=128", OPENS_NOTHING, nullptr,
     {{SHOWS_EMBEDDED, true, 2, 0, true}, {SHOWS_NOTHING, true, 2, 0, true}, {SHOWS_NOTHING, true, 2, 0, false}}},
    {"/mainframe?cmd=forealpha&value=128", WAY_PORT, "/mainframe?cmd=forealpha&value=128", OPENS_NOTHING, nullptr,
     {{SHOWS_EMBEDDED, true, 2, 0, true}, {SHOWS_NOTHING, true, 2, 0, true}, {SHOWS_NOTHING, true, 2, 0, false}}},
    {"/mainframe?cmd=traymenu&mid=11001", WAY_PORT, "/mainframe?cmd=traymenu&mid=11001", OPENS_SILENT_UPDATE, nullptr,
     {{SHOWS_EMBEDDED, true, 2, 0, true}, {SHOWS_NOTHING, true, 2, 0, true}, {SHOWS_NOTHING, true, 2, 0, false}}},
    {"/mainframe?cmd=traymenu&mid=11002", WAY_PORT, "/mainframe?cmd=traymenu&mid=11002", OPENS_NOTHING, nullptr,
     {{SHOWS_EMBEDDED, true, 2, 0, true}, {SHOWS_NOTHING, true, 2, 0, true}, {SHOWS_NOTHING, true, 2, 0, false}}},
    {"the tray's click", WAY_TRAY_CLICK, "", OPENS_NOTHING, nullptr,
     {{SHOWS_HIDDEN, true, 2, 0, true}, {SHOWS_EMBEDDED, true, 2, 0, true}, {SHOWS_NOTHING, true, 2, 0, false}}},
    {"a second start", WAY_SECOND_START, "", OPENS_NOTHING, nullptr,
     {{SHOWS_NORMAL, true, 0, 0, true}, {SHOWS_EMBEDDED, true, 2, 0, true}, {SHOWS_ENDS, true, 2, 0, false}}},
    {"the tray menu's 总在最前", WAY_TRAY_CALENDAR, "11112", OPENS_NOTHING, nullptr,
     {{SHOWS_TOPMOST, true, 1, 0, true}, {SHOWS_TOPMOST, true, 1, 0, true}, {SHOWS_NOTHING, true, 2, 0, false}}},
    {"the tray menu's 嵌入桌面", WAY_TRAY_CALENDAR, "11113", OPENS_NOTHING, nullptr,
     {{SHOWS_NORMAL, true, 0, 0, true}, {SHOWS_NORMAL, true, 0, 0, true}, {SHOWS_NOTHING, true, 2, 0, false}}},
    {"the tray menu's 鼠标穿透", WAY_TRAY_CALENDAR, "11117", OPENS_NOTHING, nullptr,
     {{SHOWS_EMBEDDED, true, 2, 1, true}, {SHOWS_NOTHING, true, 2, 1, true}, {SHOWS_NOTHING, true, 2, 0, false}}},
    {"the tray menu's 窗口固定", WAY_TRAY_CALENDAR, "11118", OPENS_NOTHING, nullptr,
     {{SHOWS_EMBEDDED, true, 2, 2, true}, {SHOWS_NOTHING, true, 2, 2, true}, {SHOWS_NOTHING, true, 2, 0, false}}},
    {"the tray menu's 毛玻璃(WIN10)", WAY_TRAY_CALENDAR, "11131", OPENS_NOTHING, nullptr,
     {{SHOWS_EMBEDDED, true, 2, 0, true}, {SHOWS_NOTHING, true, 2, 0, true}, {SHOWS_NOTHING, true, 2, 0, false}}},
    {"the tray menu's 检查更新", WAY_TRAY, "11001", OPENS_UPDATE, nullptr,
     {{SHOWS_EMBEDDED, true, 2, 0, true}, {SHOWS_NOTHING, true, 2, 0, true}, {SHOWS_NOTHING, true, 2, 0, false}}},
    {"the tray menu's 关于", WAY_TRAY, "11003", OPENS_ABOUT, nullptr,
     {{SHOWS_EMBEDDED, true, 2, 0, true}, {SHOWS_NOTHING, true, 2, 0, true}, {SHOWS_NOTHING, true, 2, 0, false}}},
    {"the tray menu's 退出", WAY_TRAY, "11000", OPENS_NOTHING, nullptr,
     {{SHOWS_ENDS, true, 2, 0, true}, {SHOWS_ENDS, true, 2, 0, true}, {SHOWS_ENDS, true, 2, 0, false}}},
    {"the calendar's menu, 总在最前", WAY_CALENDAR_MENU, "11112", OPENS_NOTHING, nullptr,
     {{SHOWS_TOPMOST, true, 1, 0, true}, kNotThere, kNotThere}},
    {"the calendar's menu, 嵌入桌面", WAY_CALENDAR_MENU, "11113", OPENS_NOTHING, nullptr,
     {{SHOWS_NORMAL, true, 0, 0, true}, kNotThere, kNotThere}},
    {"the calendar's menu, 鼠标穿透", WAY_CALENDAR_MENU, "11117", OPENS_NOTHING, nullptr,
     {{SHOWS_EMBEDDED, true, 2, 1, true}, kNotThere, kNotThere}},
    {"the calendar's menu, 窗口固定", WAY_CALENDAR_MENU, "11118", OPENS_NOTHING, nullptr,
     {{SHOWS_EMBEDDED, true, 2, 2, true}, kNotThere, kNotThere}},
    {"the calendar's menu, 毛玻璃(WIN10)", WAY_CALENDAR_MENU, "11131", OPENS_NOTHING, nullptr,
     {{SHOWS_EMBEDDED, true, 2, 0, true}, kNotThere, kNotThere}},
    {"the calendar's menu, 检查更新", WAY_CALENDAR_MENU, "11001", OPENS_UPDATE, nullptr,
     {{SHOWS_EMBEDDED, true, 2, 0, true}, kNotThere, kNotThere}},
    {"the calendar's menu, 关于", WAY_CALENDAR_MENU, "11003", OPENS_ABOUT, nullptr,
     {{SHOWS_EMBEDDED, true, 2, 0, true}, kNotThere, kNotThere}},
    {"the calendar's menu, 退出", WAY_CALENDAR_MENU, "11000", OPENS_NOTHING, nullptr,
     {{SHOWS_ENDS, true, 2, 0, true}, kNotThere, kNotThere}},
    {"the clock's menu, 绿色", WAY_CLOCK_MENU, "11122", OPENS_NOTHING, L"green",
     {{SHOWS_EMBEDDED, true, 2, 0, true}, kNotThere, kNotThere}},
    {"the clock's menu, 白色", WAY_CLOCK_MENU, "11123", OPENS_NOTHING, L"white",
     {{SHOWS_EMBEDDED, true, 2, 0, true}, kNotThere, kNotThere}},
    // clang-format on
};

struct tagENTRYROW {
  const tagENTRY* entry;
  EntryState state;
};

std::vector<tagENTRYROW> EntryRows() {
  std::vector<tagENTRYROW> rows;
  for (const tagENTRY& entry : kEntries)
    for (EntryState state : {STATE_SHOWN, STATE_AWAY, STATE_OFF})
      if (entry.outcome[state].shows != SHOWS_NA) rows.push_back({&entry, state});
  return rows;
}

class EveryEntry : public CalendarRemakes, public testing::WithParamInterface<tagENTRYROW> {
 protected:
  bool CalendarOn() const override { return GetParam().state != STATE_OFF; }

  // Asks the entry the user's way; false when the way was not there.
  bool Ask(const tagENTRY& entry) {
    const std::wstring id(entry.what, entry.what + std::strlen(entry.what));
    switch (entry.way) {
      case WAY_PORT:
        return CommandFromPool(frame_, entry.what);
      case WAY_TRAY:
        return quillmeretest::ChooseFromTrayMenu(frame_, id.c_str());
      case WAY_TRAY_CALENDAR:
        return quillmeretest::ChooseFromTraySubMenu(frame_, L"calendar", id.c_str());
      case WAY_CALENDAR_MENU:
        return ChooseFromMenuOf(L"CALENDAR_FRAME_PANEL", id.c_str());
      case WAY_CLOCK_MENU:
        return ChooseFromMenuOf(L"CLOCK_FRAME_PANEL", id.c_str());
      case WAY_TRAY_CLICK:
        ::SendMessageW(frame_.GetHWND(), WM_TRAYNOTIFY, kTrayIconId, WM_LBUTTONDOWN);
        return true;
      case WAY_SECOND_START: {
        LRESULT answer = 0;
        return quillmeretest::SecondStart(frame_.GetHWND(), answer, quit_, quitCode_) &&
               answer == kSecondStartTaken;
      }
    }
    return false;
  }

  Shows WhatShows() const {
    CDesktopCalendar* calendar = Calendar();
    if (!calendar || !calendar->IsWindow()) return SHOWS_NOTHING;
    if (!calendar->IsVisible()) return SHOWS_HIDDEN;
    switch (calendar->m_nDisplayMode) {
      case DISPLAYMODE_TOPMOST:
        return SHOWS_TOPMOST;
      case DISPLAYMODE_EMBEDDED:
        return SHOWS_EMBEDDED;
      default:
        return SHOWS_NORMAL;
    }
  }

  // Waits for the program's end; true when it ended with exit code 0.
  bool Ended() {
    return quillmeretest::PumpUntilDoneOrQuit([] { return false; }, kivtest::kEventWaitMs, quit_,
                                              quitCode_) &&
           quit_ && quitCode_ == 0;
  }

  bool quit_ = false;
  WPARAM quitCode_ = 1;
};

TEST_P(EveryEntry, ShowsRepliesAndSavesAsTheUserExpects) {
  const tagENTRY& entry = *GetParam().entry;
  const EntryState state = GetParam().state;
  const tagOUTCOME& expected = entry.outcome[state];
  SCOPED_TRACE(std::string(entry.name) + (state == STATE_SHOWN  ? ", the calendar shown"
                                          : state == STATE_AWAY ? ", the shell has taken it away"
                                                                : ", the calendar turned off"));
  constexpr POINT place = {70, 90};
  if (state != STATE_OFF) {
    ::SetWindowPos(Calendar()->GetHWND(), nullptr, place.x, place.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (state == STATE_AWAY) EndTheShell();

  EXPECT_EQ(expected.reply, Ask(entry));
  if (expected.shows == SHOWS_ENDS) {
    EXPECT_TRUE(Ended());
  } else {
    quillmeretest::DrainMessages();
    EXPECT_EQ(expected.shows, WhatShows());
    if (expected.shows == SHOWS_EMBEDDED) {
      EXPECT_EQ(state == STATE_SHOWN, InTheDesktop());
    }
    if (Calendar() && entry.skin) {
      EXPECT_STREQ(entry.skin, Calendar()->m_strSkinName.GetData());
    }
    EXPECT_TRUE(CommandFromPool(frame_, "/system?cmd=exit"));
    EXPECT_TRUE(Ended());
  }
  const tagFAKEPLATFORM& fake = FakePlatform();
  EXPECT_EQ(entry.opens == OPENS_ABOUT ? 1 : 0, fake.aboutBoxes);
  EXPECT_EQ(entry.opens == OPENS_UPDATE          ? std::vector<bool>{false}
            : entry.opens == OPENS_SILENT_UPDATE ? std::vector<bool>{true}
                                                 : std::vector<bool>{},
            fake.updateChecks);

  // A file no window rewrote keeps the line ends it was laid with.
  const auto lines = [](const KivLib::CKivString& path) {
    std::string text = kivtest::ReadBytes(path.GetData());
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
  };
  const std::string config = lines(GetConfigFilePath());
  EXPECT_NE(std::string::npos, config.find("\nzorder=" + std::to_string(expected.zorder) + "\n")) << config;
  const std::string saved = lines(GetCalendarIniPath());
  EXPECT_NE(std::string::npos, saved.find("\nmouse=" + std::to_string(expected.mouse) + "\n")) << saved;
  EXPECT_EQ(expected.placeKept, saved.find("\npos=70,90\n") != std::string::npos) << saved;
  EXPECT_NE(std::string::npos, saved.find("\nskin=default\n")) << saved;
  EXPECT_TRUE(fake.wrongThreads.empty());
}

INSTANTIATE_TEST_SUITE_P(EachInEachState, EveryEntry, testing::ValuesIn(EntryRows()));

}  // namespace calendar_remakes
