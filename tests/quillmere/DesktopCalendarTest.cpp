#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kivlib/basic/ButtonUI.h"
#include "kivlib/collection/ListUI.h"
#include "kivlib/collection/MenuItemUI.h"
#include "kivlib/collection/MenuWndUI.h"
#include "kivlib/core/MenuTemplate.h"
#include "kivlib/core/Platform.h"
#include "kivlib/core/ResourceManager.h"
#include "quillmere/DesktopCalendar.h"
#include "quillmere/MainFrame.h"
#include "quillmere/MessagePump.h"
#include "quillmere/PlatformProbes.h"
#include "window/KivWndTestSupport.h"
#include "support/ScopedRestore.h"

using KivLib::CMenuItemUI;
using KivLib::CMenuWndUI;

namespace {

struct tagPOSTED {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A main frame whose server is never started and which records, instead of carrying out, the
// messages the calendar window sends it.
class CRecordingFrame : public CMainFrame {
 public:
  bool StartServer() override { return true; }
  bool StopServer() override { return true; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (recording && message >= WM_CHANGEDISPLAYMODE && message <= WM_CALENDARCLOSE) {
      posted.push_back({message, wParam, lParam});
      return 0;
    }
    return CMainFrame::HandleMessage(message, wParam, lParam);
  }
  bool recording = true;
  std::vector<tagPOSTED> posted;
};

std::string ReadBytes(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines calendar.ini keeps of a place on the primary monitor (the test display's only one) at
// the offset: appended to the section in the order they are written, or each put before the
// keys that the writer sorts after it.
std::string PrimarySpotLines(POINT offset, bool sorted = false) {
  MONITORINFOEXA info = {};
  info.cbSize = sizeof(info);
  ::GetMonitorInfoA(::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY),
                    reinterpret_cast<MONITORINFO*>(&info));
  const RECT& r = info.rcMonitor;
  const std::string monitor = std::string("monitor=") + info.szDevice + "\r\n";
  // Who the monitor is, as the system tells it.
  DISPLAY_DEVICEA device = {};
  device.cb = sizeof(device);
  ::EnumDisplayDevicesA(info.szDevice, 0, &device, EDD_GET_DEVICE_INTERFACE_NAME);
  const std::string id = std::string("monitorid=") + device.DeviceID + "\r\n";
  const std::string pos =
      "monitorpos=" + std::to_string(offset.x - r.left) + "," + std::to_string(offset.y - r.top) + "\r\n";
  const std::string size =
      "monitorsize=" + std::to_string(r.right - r.left) + "," + std::to_string(r.bottom - r.top) + "\r\n";
  return sorted ? size + pos + id + monitor : monitor + id + pos + size;
}

RECT WindowRect(HWND window) {
  RECT rect = {};
  ::GetWindowRect(window, &rect);
  return rect;
}

bool HasExStyle(HWND window, DWORD bits) { return (::GetWindowLongPtrW(window, GWL_EXSTYLE) & bits) != 0; }

RECT WorkAreaOf(HWND window) {
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info);
  return info.rcWork;
}

// Dispatches every message queued so far and what they queue in turn: a message the calendar
// posts before this is handled by the time it returns.
void Pump() { quillmeretest::DrainMessages(); }

// The calendar window as the frame creates it in normal mode, from the stand-in layouts in
// calendar\ beside the test program, with calendar.ini in data\ beside it.
class DesktopCalendarTest : public testing::Test {
 protected:
  void SetUp() override {
    // The program folder is the test program's, as it is the program's own when it runs.
    KivLib::CResourceManager::m_hInstance = ::GetModuleHandleW(nullptr);
    const KivLib::CKivString folder = KivLib::CResourceManager::GetInstancePath();
    KivLib::CResourceManager::SetApplicationResourcePath(folder + L"resource");
    ::CreateDirectoryW(folder + L"data", nullptr);
    ini_ = GetCalendarIniPath().GetData();
    ::DeleteFileW(ini_.c_str());
    ASSERT_NE(nullptr, frame_.CreateFrameWindow());
    frame_.m_settings.strLayout = L"calendar.kiv";
    frame_.m_settings.strAeroLayout = L"calendar_win10.kiv";
  }
  void TearDown() override {
    if (frame_.m_pCalendar) ::DestroyWindow(frame_.m_pCalendar->GetHWND());
    EXPECT_EQ(nullptr, frame_.m_pCalendar);
    frame_.recording = false;
    frame_.Close(KivLib::UICLOSE_SELF);
    Pump();
    ::DeleteFileW(ini_.c_str());
  }

  void WriteIni(const std::string& bytes) {
    std::ofstream out(std::filesystem::path(ini_), std::ios::binary);
    out << bytes;
  }
  // A calendar window in the given mode, or null when none came.
  CDesktopCalendar* Open(int mode = DISPLAYMODE_NORMAL, bool aero = false) {
    frame_.ChangeDisplayMode(mode, aero);
    return frame_.m_pCalendar;
  }
  // True when the frame has forgotten its calendar window once what is queued has run: a posted
  // close is done by then, not at some later time.
  bool ForgottenOncePumped() {
    Pump();
    return frame_.m_pCalendar == nullptr;
  }

  CRecordingFrame frame_;
  std::wstring ini_;
};

TEST_F(DesktopCalendarTest, WindowIsTheLayeredToolWindowOfTheLayoutSize) {
  CDesktopCalendar* calendar = Open();
  ASSERT_NE(nullptr, calendar);
  const HWND window = calendar->GetHWND();
  wchar_t name[64] = {}, caption[64] = {};
  ::GetClassNameW(window, name, 63);
  ::GetWindowTextW(window, caption, 63);
  EXPECT_STREQ(L"zAdidivaDediravaDaz", name);
  EXPECT_STREQ(L"Dalvenor", caption);
  EXPECT_TRUE(HasExStyle(window, WS_EX_LAYERED | WS_EX_TOOLWINDOW));
  EXPECT_FALSE(HasExStyle(window, WS_EX_TOPMOST));
  EXPECT_TRUE(::IsWindowVisible(window));
  const RECT rect = WindowRect(window);
  EXPECT_EQ(480, rect.right - rect.left);
  EXPECT_EQ(420, rect.bottom - rect.top);
  // Without calendar.ini the window stays where it was created, in mouse mode 0, without a skin.
  EXPECT_EQ(100, rect.left);
  EXPECT_EQ(100, rect.top);
  EXPECT_EQ(MOUSEMODE_NORMAL, calendar->m_nMouseMode);
  EXPECT_TRUE(calendar->m_strSkinName.IsEmpty());
  EXPECT_EQ(nullptr, calendar->m_pClockManager);
  ::DestroyWindow(window);
  EXPECT_EQ(nullptr, frame_.m_pCalendar);
  // Nothing is saved when there was nothing to read.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(ini_.c_str()));
}

TEST_F(DesktopCalendarTest, SettingsComeFromCalendarIniAndGoBackKeepingEveryOtherByte) {
  const std::string head = "\xEF\xBB\xBF; the window\r\n[window]\r\n";
  const std::string tail = "skin=Default\r\n\r\n[other]\r\npos=1,2\r\n";
  const std::string tail2 = "\r\n[other]\r\npos=1,2\r\n";
  WriteIni(head + "pos=-300,-300\r\nmouse=3\r\n" + tail);
  CDesktopCalendar* calendar = Open();
  ASSERT_NE(nullptr, calendar);
  const HWND window = calendar->GetHWND();
  EXPECT_EQ(-300, WindowRect(window).left);
  EXPECT_EQ(-300, WindowRect(window).top);
  // An unknown mouse mode is kept and changes nothing.
  EXPECT_EQ(3, calendar->m_nMouseMode);
  EXPECT_FALSE(HasExStyle(window, WS_EX_TRANSPARENT));
  EXPECT_STREQ(L"Default", calendar->m_strSkinName);
  ::SetWindowPos(window, nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ::DestroyWindow(window);
  // The place carries its mark, which tells it from "no place yet" should it lie at -1, and its
  // spot on the monitor.
  EXPECT_EQ(
      head + "pos=40,50\r\nmouse=3\r\nskin=Default\r\nplaced=1\r\n" + PrimarySpotLines({40, 50}) + tail2,
      ReadBytes(ini_));
}

// calendar.ini tells a place at -1 from no place by "placed", which this program writes with every
// place; a file written before it reads as it always did, -1 there asking for the default corner.
struct tagFILEPLACE {
  const char* name;
  const char* window;  // the [window] section's lines
  bool cornerAcross, cornerDown;
  POINT place;  // where the axes not at the corner are
};

class FilePlaces : public DesktopCalendarTest, public testing::WithParamInterface<tagFILEPLACE> {};

TEST_P(FilePlaces, APlaceAtMinusOneIsKeptWhereTheFileSaysItIsOne) {
  const tagFILEPLACE& c = GetParam();
  WriteIni(std::string("[window]\r\n") + c.window);
  CDesktopCalendar* calendar = Open();
  ASSERT_NE(nullptr, calendar);
  const HWND window = calendar->GetHWND();
  const RECT work = WorkAreaOf(window);
  const POINT expected = {c.cornerAcross ? work.right - 480 : c.place.x,
                          c.cornerDown ? work.bottom - 420 : c.place.y};
  EXPECT_EQ(expected.x, WindowRect(window).left);
  EXPECT_EQ(expected.y, WindowRect(window).top);
  // The exit writes the place with its mark, which the next start reads as a place.
  ::DestroyWindow(window);
  ASSERT_TRUE(ForgottenOncePumped());
  const std::string saved = ReadBytes(ini_);
  EXPECT_NE(std::string::npos, saved.find("placed=1\r\n")) << saved;
  EXPECT_NE(std::string::npos,
            saved.find("pos=" + std::to_string(expected.x) + "," + std::to_string(expected.y) + "\r\n"))
      << saved;
}

INSTANTIATE_TEST_SUITE_P(
    InCalendarIni, FilePlaces,
    testing::Values(
        tagFILEPLACE{"shipped_no_place", "mouse=0\r\nskin=default\r\n", true, true, {0, 0}},
        tagFILEPLACE{"earlier_version_minus_one_across", "pos=-1,200\r\n", true, false, {0, 200}},
        tagFILEPLACE{"earlier_version_minus_one_down", "pos=300,-1\r\n", false, true, {300, 0}},
        tagFILEPLACE{"placed_at_minus_one_across", "placed=1\r\npos=-1,200\r\n", false, false, {-1, 200}},
        tagFILEPLACE{"placed_at_minus_one_both", "placed=1\r\npos=-1,-1\r\n", false, false, {-1, -1}},
        tagFILEPLACE{"placed_without_a_place", "placed=1\r\nmouse=0\r\n", true, true, {0, 0}}),
    [](const testing::TestParamInfo<tagFILEPLACE>& info) { return std::string(info.param.name); });

TEST_F(DesktopCalendarTest, PlaceWindowUsesTheLayoutSizeNotTheWindowRectangle) {
  WriteIni("[window]\r\nmouse=1\r\n");
  CDesktopCalendar* calendar = Open();
  ASSERT_NE(nullptr, calendar);
  const HWND window = calendar->GetHWND();
  const RECT work = WorkAreaOf(window);
  EXPECT_EQ(work.right - 480, WindowRect(window).left);
  EXPECT_EQ(work.bottom - 420, WindowRect(window).top);
  EXPECT_TRUE(HasExStyle(window, WS_EX_TRANSPARENT));
  ::SetWindowPos(window, nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
  const POINT at = calendar->PlaceWindow({5000, 7}, true);
  EXPECT_EQ(work.right - 480, at.x);
  EXPECT_EQ(7, at.y);
  EXPECT_EQ(at.x, WindowRect(window).left);
  EXPECT_EQ(200, WindowRect(window).right - WindowRect(window).left);
}

TEST_F(DesktopCalendarTest, MouseModesSwitchClickThroughAndTheCaption) {
  CDesktopCalendar* calendar = Open();
  ASSERT_NE(nullptr, calendar);
  const HWND window = calendar->GetHWND();
  const RECT caption = calendar->GetCaptionRect();
  EXPECT_EQ(40, caption.bottom);
  auto captionIs = [&](const RECT& expected) {
    const RECT now = calendar->GetCaptionRect();
    return now.left == expected.left && now.top == expected.top && now.right == expected.right &&
           now.bottom == expected.bottom;
  };

  EXPECT_TRUE(calendar->MenuCommand(IDM_MOUSE_FIXED));
  EXPECT_EQ(MOUSEMODE_FIXED, calendar->m_nMouseMode);
  EXPECT_TRUE(captionIs({0, 0, -1, 0}));
  EXPECT_FALSE(HasExStyle(window, WS_EX_TRANSPARENT));

  // Fixed, then click-through: the caption comes back before the window lets the mouse through.
  EXPECT_TRUE(calendar->MenuCommand(IDM_MOUSE_CLICKTHROUGH));
  EXPECT_EQ(MOUSEMODE_CLICKTHROUGH, calendar->m_nMouseMode);
  EXPECT_TRUE(captionIs(caption));
  EXPECT_TRUE(HasExStyle(window, WS_EX_TRANSPARENT));

  // The active mode again switches it off.
  EXPECT_TRUE(calendar->SetMouseMode(MOUSEMODE_CLICKTHROUGH));
  EXPECT_EQ(MOUSEMODE_NORMAL, calendar->m_nMouseMode);
  EXPECT_FALSE(HasExStyle(window, WS_EX_TRANSPARENT));
  EXPECT_TRUE(calendar->SetMouseMode(MOUSEMODE_FIXED));
  EXPECT_TRUE(calendar->SetMouseMode(MOUSEMODE_FIXED));
  EXPECT_EQ(MOUSEMODE_NORMAL, calendar->m_nMouseMode);
  EXPECT_TRUE(captionIs(caption));
  EXPECT_TRUE(frame_.posted.empty());
}

TEST_F(DesktopCalendarTest, CloseButtonSavesAndAsksTheFrameOnce) {
  WriteIni("[window]\r\npos=10,20\r\n");
  CDesktopCalendar* calendar = Open();
  ASSERT_NE(nullptr, calendar);
  ::SetWindowPos(calendar->GetHWND(), nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  KivLib::CControlUI* button = calendar->GetControlByName(L"BTN_WND_CLOSE");
  ASSERT_NE(nullptr, button);
  // The name is compared without regard to case.
  button->SetName(L"btn_wnd_close");
  EXPECT_TRUE(calendar->GetPaintManager()->SendNotify(button, KivLib::UINOTIFY_CLICK));
  Pump();
  ASSERT_EQ(1u, frame_.posted.size());
  EXPECT_EQ(WM_CALENDARCLOSE, frame_.posted[0].message);
  // The writer puts a new key in its place in the order of names.
  EXPECT_EQ(
      "\xEF\xBB\xBF[window]\r\nmouse=0\r\n" + PrimarySpotLines({30, 40}, true) + "placed=1\r\npos=30,40\r\n",
      ReadBytes(ini_));
  // Other clicks are not the window's.
  KivLib::CControlUI* panel = calendar->GetControlByName(L"CLOCK_FRAME_PANEL");
  ASSERT_NE(nullptr, panel);
  EXPECT_FALSE(calendar->GetPaintManager()->SendNotify(panel, KivLib::UINOTIFY_CLICK));
  EXPECT_TRUE(calendar->GetPaintManager()->SendNotify(nullptr, UINOTIFY_CALENDARFORWARD, 5));
}

TEST_F(DesktopCalendarTest, MenuCommandsPostToTheFrameOrAct) {
  CDesktopCalendar* calendar = Open();
  ASSERT_NE(nullptr, calendar);
  const struct {
    unsigned id;
    UINT message;
    WPARAM wParam;
  } posts[] = {
      {IDM_MODE_NORMAL, WM_CHANGEDISPLAYMODE, 0},
      {IDM_MODE_TOPMOST, WM_CHANGEDISPLAYMODE, 1},
      {IDM_MODE_DESKTOP, WM_CHANGEDISPLAYMODE, 2},
      {IDM_WIN10_AERO, WM_TOGGLEAERO, 0},
      {11001, WM_CALENDARMENUCOMMAND, 11001},
      {11100, WM_CALENDARMENUCOMMAND, 11100},
      {11200, WM_CALENDARMENUCOMMAND, 11200},
      // A skin deletes the frame managers whose menu called this: the frame applies it later.
      {IDM_SKIN_DEFAULT, WM_CALENDARMENUCOMMAND, IDM_SKIN_DEFAULT},
      {IDM_SKIN_GREEN, WM_CALENDARMENUCOMMAND, IDM_SKIN_GREEN},
      {IDM_SKIN_WHITE, WM_CALENDARMENUCOMMAND, IDM_SKIN_WHITE},
  };
  for (const auto& post : posts) {
    frame_.posted.clear();
    EXPECT_TRUE(calendar->MenuCommand(post.id));
    Pump();
    ASSERT_EQ(1u, frame_.posted.size()) << post.id;
    EXPECT_EQ(post.message, frame_.posted[0].message) << post.id;
    EXPECT_EQ(post.wParam, frame_.posted[0].wParam) << post.id;
    EXPECT_EQ(0, frame_.posted[0].lParam) << post.id;
  }
  // Ids of the window's own range without an action are handled and do nothing.
  frame_.posted.clear();
  EXPECT_TRUE(calendar->MenuCommand(11150));
  EXPECT_TRUE(calendar->MenuCommand(IDM_CALENDAR_LAST));
  Pump();
  EXPECT_TRUE(frame_.posted.empty());
  EXPECT_EQ(MOUSEMODE_NORMAL, calendar->m_nMouseMode);
}

TEST_F(DesktopCalendarTest, MenuItemsAreMarkedByTheWindowState) {
  CDesktopCalendar* calendar = Open();
  ASSERT_NE(nullptr, calendar);
  calendar->m_nDisplayMode = DISPLAYMODE_TOPMOST;
  calendar->SetMouseMode(MOUSEMODE_FIXED);
  calendar->m_strSkinName = L"green";
  KivLib::CMenuTemplate* templ = calendar->GetResourceManager()->AddMenuTemplateFromBuffer(
      L"<Menu name=\"calendar\">"
      L"<MenuItem name=\"normal\" id=\"11111\" icon=\"off.png\" selicon=\"on.png\"/>"
      L"<MenuItem name=\"topmost\" id=\"0x2b68\" icon=\"off.png\" selicon=\"on.png\"/>"
      L"<MenuItem name=\"embedded\" id=\"11113\" icon=\"off.png\" selicon=\"on.png\"/>"
      L"<MenuItem name=\"through\" id=\"11117\" icon=\"off.png\" selicon=\"on.png\"/>"
      L"<MenuItem name=\"fixed\" id=\"025556\" icon=\"off.png\" selicon=\"on.png\"/>"
      L"<MenuItem name=\"default\" id=\"11121\" icon=\"off.png\" selicon=\"on.png\"/>"
      L"<MenuItem name=\"green\" id=\"11122\" icon=\"off.png\" selicon=\"on.png\"/>"
      L"<MenuItem name=\"white\" id=\"11123\" icon=\"off.png\" selicon=\"on.png\"/>"
      L"<MenuItem name=\"aero\" id=\"11131\" icon=\"off.png\" selicon=\"on.png\"/>"
      L"<MenuItem name=\"quiet\" id=\"11150\" icon=\"off.png\" selicon=\"on.png\"/>"
      L"<MenuItem name=\"update\" id=\"11001\"/>"
      L"<MenuItem name=\"plain\"/>"
      L"</Menu>");
  ASSERT_NE(nullptr, templ);
  auto* menu = new CMenuWndUI(calendar);
  ASSERT_TRUE(menu->LoadMenuFromResource(templ->GetMenuName()));
  // Both marks go to the item's icon picture.
  menu->SetItemSelIconBind(nullptr);
  auto item = [&](int index) {
    KivLib::CControlUI* entry = menu->GetMenuHookList()->GetItemAt(index);
    return entry ? static_cast<CMenuItemUI*>(entry->GetInterface(L"MenuItem")) : nullptr;
  };
  auto icon = [&](int index) -> std::wstring {
    KivLib::CControlUI* picture = item(index)->GetControlByName(L"itemicon");
    return picture && picture->GetBkImage() ? picture->GetBkImage() : L"";
  };
  const struct {
    int index;
    const wchar_t* icon;
  } marks[] = {
      {0, L"off.png"}, {1, L"on.png"}, {2, L"off.png"}, {3, L"off.png"}, {4, L"on.png"},
      {5, L"off.png"}, {6, L"on.png"}, {7, L"off.png"}, {9, L"off.png"},
  };
  for (const auto& mark : marks) {
    ASSERT_NE(nullptr, item(mark.index));
    EXPECT_TRUE(calendar->MenuItemInit(item(mark.index)));
    EXPECT_EQ(mark.icon, icon(mark.index)) << mark.index;
  }
  // The translucency item is there only on Windows 10.
  EXPECT_TRUE(calendar->MenuItemInit(item(8)));
  EXPECT_EQ(IsWindows10OrLater(), item(8)->IsEnabled());
  EXPECT_EQ(L"off.png", icon(8));
  EXPECT_TRUE(frame_.posted.empty());

  // Items that are not the window's go to the frame at once, with the item itself.
  EXPECT_TRUE(calendar->MenuItemInit(item(10)));
  EXPECT_TRUE(calendar->MenuItemInit(item(11)));
  ASSERT_EQ(2u, frame_.posted.size());
  EXPECT_EQ(WM_CALENDARMENUINIT, frame_.posted[0].message);
  EXPECT_EQ(11001u, frame_.posted[0].wParam);
  EXPECT_EQ(reinterpret_cast<LPARAM>(static_cast<KivLib::CControlUI*>(item(10))), frame_.posted[0].lParam);
  EXPECT_EQ(0u, frame_.posted[1].wParam);
  EXPECT_EQ(reinterpret_cast<LPARAM>(static_cast<KivLib::CControlUI*>(item(11))), frame_.posted[1].lParam);

  // A skin name that differs only in case marks nothing.
  calendar->m_strSkinName = L"Default";
  calendar->MenuItemInit(item(5));
  EXPECT_EQ(L"off.png", icon(5));
  menu->CloseMenu(true);
  quillmeretest::PumpMessagesUntil(kivtest::kEventWaitMs, [] { return CMenuWndUI::GetLiveCount() == 0; });
}

TEST_F(DesktopCalendarTest, ClockTimerNeverReachesThePaintManager) {
  CDesktopCalendar* calendar = Open();
  ASSERT_NE(nullptr, calendar);
  auto* ticker = new kivtest::RecordingControl(L"ticker");
  ASSERT_TRUE(static_cast<KivLib::CPanelUI*>(calendar->GetClientUI())->Add(ticker));
  UINT_PTR windowTimer = 0;
  {
    kivtest::FakeTimers timers;
    ASSERT_TRUE(calendar->GetPaintManager()->SetTimer(ticker, 5, 1000));
    ASSERT_EQ(1u, timers.starts.size());
    windowTimer = timers.starts[0].first;
  }
  ASSERT_NE(TIMER_CLOCK, windowTimer);
  BOOL handled = TRUE;
  EXPECT_EQ(0, calendar->OnTimer(WM_TIMER, TIMER_CLOCK, 0, &handled));
  EXPECT_TRUE(handled);
  calendar->OnTimer(WM_TIMER, windowTimer, 0, &handled);
  EXPECT_FALSE(handled);
  ::SendMessageW(calendar->GetHWND(), WM_TIMER, TIMER_CLOCK, 0);
  EXPECT_EQ(0, ticker->Count('E', KivLib::UIEVENT_TIMER));
  ::SendMessageW(calendar->GetHWND(), WM_TIMER, windowTimer, 0);
  EXPECT_EQ(1, ticker->Count('E', KivLib::UIEVENT_TIMER));
}

TEST_F(DesktopCalendarTest, FrameForgetsAWindowThatWentAnyWay) {
  WriteIni("[window]\r\npos=10,20\r\n");
  // Destroyed from outside, as when the shell ends the desktop window it lives in: calendar.ini
  // written, the frame's pointer cleared. (A WM_CLOSE from outside ends the whole program.)
  CDesktopCalendar* calendar = Open();
  ASSERT_NE(nullptr, calendar);
  ::SetWindowPos(calendar->GetHWND(), nullptr, 33, 44, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ::DestroyWindow(calendar->GetHWND());
  EXPECT_TRUE(ForgottenOncePumped());
  EXPECT_EQ(
      "\xEF\xBB\xBF[window]\r\nmouse=0\r\n" + PrimarySpotLines({33, 44}, true) + "placed=1\r\npos=33,44\r\n",
      ReadBytes(ini_));

  // A layout that cannot be attached: the window closes itself, shows no box and writes nothing.
  WriteIni("[window]\r\npos=10,20\r\n");
  frame_.m_settings.strLayout = L"missing.kiv";
  kivtest::ExpectMessageBoxes boxes;
  ASSERT_NE(nullptr, Open());
  EXPECT_TRUE(ForgottenOncePumped());
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ("[window]\r\npos=10,20\r\n", ReadBytes(ini_));
  // The frame then acts as it does without a calendar window.
  frame_.m_settings.strLayout = L"calendar.kiv";
  ASSERT_NE(nullptr, Open(DISPLAYMODE_TOPMOST));
  EXPECT_EQ(DISPLAYMODE_TOPMOST, frame_.m_pCalendar->m_nDisplayMode);
}

TEST_F(DesktopCalendarTest, EveryModeChangeMakesANewWindow) {
  frame_.recording = false;
  CDesktopCalendar* first = Open(DISPLAYMODE_TOPMOST);
  ASSERT_NE(nullptr, first);
  const HWND firstWindow = first->GetHWND();
  EXPECT_TRUE(HasExStyle(firstWindow, WS_EX_TOPMOST));
  // The same mode again, as a second start of the program asks for it, gives normal mode.
  ::SendMessageW(frame_.GetHWND(), WM_CHANGEDISPLAYMODE, DISPLAYMODE_TOPMOST, 0);
  CDesktopCalendar* second = frame_.m_pCalendar;
  ASSERT_NE(nullptr, second);
  EXPECT_NE(first, second);
  EXPECT_EQ(DISPLAYMODE_NORMAL, second->m_nDisplayMode);
  EXPECT_FALSE(HasExStyle(second->GetHWND(), WS_EX_TOPMOST));
  // The old window goes once its posted close is handled: by the time what is queued now, and
  // what that queues in turn, has run, not at some later time.
  EXPECT_TRUE(::IsWindow(firstWindow));
  Pump();
  EXPECT_FALSE(::IsWindow(firstWindow));
  EXPECT_EQ(second, frame_.m_pCalendar);

  ::SendMessageW(frame_.GetHWND(), WM_CHANGEDISPLAYMODE, 7, 0);
  ASSERT_NE(nullptr, frame_.m_pCalendar);
  EXPECT_EQ(7, frame_.m_pCalendar->m_nDisplayMode);
  EXPECT_FALSE(HasExStyle(frame_.m_pCalendar->GetHWND(), WS_EX_TOPMOST));
  // The next remake waits until the window this one closed has gone.
  Pump();
  ::SendMessageW(frame_.GetHWND(), WM_SECONDSTART, 0, 0);
  ASSERT_NE(nullptr, frame_.m_pCalendar);
  EXPECT_EQ(DISPLAYMODE_NORMAL, frame_.m_pCalendar->m_nDisplayMode);
  Pump();
}

}  // namespace

namespace {

DWORD g_ntMajor = 0;
bool FakeNtVersion(DWORD& major, DWORD& minor, DWORD& build) {
  major = g_ntMajor;
  minor = 0;
  build = 0;
  return true;
}

LONG WINAPI Windows10Version(OSVERSIONINFOEXW* info) {
  info->dwMajorVersion = 10;
  info->dwMinorVersion = 0;
  return 0;
}

std::vector<ACCENT_POLICY> g_accents;
BOOL WINAPI RecordAccent(HWND, WINDOWCOMPOSITIONATTRIBDATA* data) {
  g_accents.push_back(*static_cast<ACCENT_POLICY*>(data->pvData));
  return TRUE;
}

TEST_F(DesktopCalendarTest, TranslucencyTakesTheAeroLayoutAndAccentOnlyOnWindows10) {
  SetNtVersionNumbersSource(FakeNtVersion);
  KivLib::CKivWnd::SetVersionFunction(Windows10Version);
  const KivLib::CKivWnd::tagGLASSFUNCTIONS glass = {RecordAccent, nullptr, nullptr};
  KivLib::CKivWnd::SetGlassFunctions(&glass);
  const kivtest::ScopedRestore restore([] {
    KivLib::CKivWnd::SetGlassFunctions(nullptr);
    KivLib::CKivWnd::SetVersionFunction(nullptr);
    SetNtVersionNumbersSource(nullptr);
  });
  frame_.m_settings.dwAeroColor = 0x80112233;
  for (DWORD major : {6u, 10u}) {
    g_ntMajor = major;
    g_accents.clear();
    CDesktopCalendar* calendar = Open(DISPLAYMODE_NORMAL, true);
    ASSERT_NE(nullptr, calendar);
    const bool win10 = major >= 10;
    EXPECT_EQ(win10, calendar->GetControlByName(L"WIN10_LAYOUT") != nullptr) << major;
    EXPECT_EQ(win10, calendar->IsAutoAeroGlass()) << major;
    // The accent the window keeps is the one the frame set before creation.
    g_accents.clear();
    calendar->EnableWindowAeroGlass(true);
    ASSERT_EQ(1u, g_accents.size());
    EXPECT_EQ(win10 ? 3u : 0u, g_accents[0].AccentState) << major;
    EXPECT_EQ(win10 ? 0x80332211u : 0u, g_accents[0].GradientColor) << major;
    EXPECT_EQ(win10 ? 0x1E2u : 0u, g_accents[0].AccentFlags) << major;
    ::DestroyWindow(calendar->GetHWND());
  }
  // Aero off on Windows 10: the normal look.
  ASSERT_TRUE(frame_.ChangeDisplayMode(DISPLAYMODE_NORMAL, false));
  EXPECT_EQ(nullptr, frame_.m_pCalendar->GetControlByName(L"WIN10_LAYOUT"));
  EXPECT_FALSE(frame_.m_pCalendar->IsAutoAeroGlass());

  // The toggle turns aero on only on Windows 10 and off always, keeping the display mode.
  frame_.recording = false;
  ASSERT_TRUE(frame_.ChangeDisplayMode(DISPLAYMODE_TOPMOST, false));
  const struct {
    DWORD major;
    bool aeroBefore, aeroAfter;
  } toggles[] = {{6, false, false}, {10, false, true}, {10, true, false}, {6, true, false}};
  for (const auto& toggle : toggles) {
    // Each remake waits until the window the one before closed has gone.
    Pump();
    g_ntMajor = toggle.major;
    frame_.m_settings.bAero = toggle.aeroBefore;
    CDesktopCalendar* before = frame_.m_pCalendar;
    ::SendMessageW(frame_.GetHWND(), WM_TOGGLEAERO, 0, 0);
    EXPECT_EQ(toggle.aeroAfter, frame_.m_settings.bAero) << toggle.major << " " << toggle.aeroBefore;
    ASSERT_NE(nullptr, frame_.m_pCalendar);
    EXPECT_NE(before, frame_.m_pCalendar);
    EXPECT_EQ(DISPLAYMODE_TOPMOST, frame_.m_pCalendar->m_nDisplayMode);
    EXPECT_EQ(toggle.aeroAfter, frame_.m_pCalendar->GetControlByName(L"WIN10_LAYOUT") != nullptr);
  }
  Pump();
}

// Refuses every window this thread tries to make, before the window gets its first message.
LRESULT CALLBACK RefuseCreation(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) return 1;
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(DesktopCalendarTest, FailedCreationLeavesNoPointer) {
  HHOOK hook = ::SetWindowsHookExW(WH_CBT, RefuseCreation, nullptr, ::GetCurrentThreadId());
  ASSERT_NE(nullptr, hook);
  EXPECT_TRUE(frame_.ChangeDisplayMode(DISPLAYMODE_TOPMOST, false));
  ::UnhookWindowsHookEx(hook);
  EXPECT_EQ(nullptr, frame_.m_pCalendar);
  // The frame goes on as without a calendar window.
  ASSERT_NE(nullptr, Open(DISPLAYMODE_TOPMOST));
  EXPECT_EQ(DISPLAYMODE_TOPMOST, frame_.m_pCalendar->m_nDisplayMode);
}

}  // namespace
