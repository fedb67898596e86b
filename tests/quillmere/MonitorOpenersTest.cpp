// What the program opens opens whole on the monitor where the user opens it, on the displays of
// tools/monitors-run: the tray menu where the tray is, near the bottom-right of the second monitor;
// the calendar's menu, opened by a right click near the bottom-right of a calendar standing there,
// in the normal and the embedded mode; and the dialogs on the monitor the user works on: the about
// box from the tray menu on the tray's monitor, the one from the calendar's menu and the clock's
// time-zone dialog on the calendar's.
//
// Every menu is checked wholly on the second monitor's work area, and so is the centre of every
// entry, where the user clicks it; a screenshot of each goes to screens\monitors\ beside the test
// program. The tray menu's owner is the hidden frame at 0,0, and an embedded calendar's menus have
// the desktop window, which spans every monitor, as their Win32 owner: a menu fitted to its owner's
// monitor opens partly off the screen there.
//
// One program start per layout; the steps follow one another in it. On the normal test display,
// with one monitor, there is nothing to show.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ResourceTestSupport.h"
#include "core/TestHttpServer.h"
#include "kivlib/basic/ToolTipWndUI.h"
#include "kivlib/collection/ListUI.h"
#include "kivlib/collection/MenuWndUI.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/KivBitmap.h"
#include "quillmere/FrameTestSupport.h"
#include "quillmere/MessagePump.h"
#include "quillmere/MonitorTestSupport.h"
#include "quillmere/PlatformProbes.h"
#include "quillmere/ShippedProgram.h"
#include "quillmere/StepPlayer.h"
#include "quillmere/UpdateCheck.h"
#include "support/ForeignDesktop.h"

namespace monitor_openers {

using KivLib::CMenuWndUI;
using kivtest::ForeignDesktop;
using quillmeretest::PumpMessagesUntil;
using quillmeretest::RectText;
using quillmeretest::tagLAYOUT;
using quillmeretest::tagMONITOR;

std::string PointText(POINT point) { return std::to_string(point.x) + "," + std::to_string(point.y); }

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// The frame the shipped menu windows draw along their edges, which the screen shows at a menu's
// corner once the X server has put the layered window up.
constexpr COLORREF kMenuFrame = RGB(0x5A, 0x6F, 0x88);

class MonitorOpeners : public testing::Test {
 protected:
  void SetUp() override {
    const tagLAYOUT layout = quillmeretest::LayoutUnderTest();
    if (!layout.named) GTEST_SKIP() << "shown on the two-monitor displays of tools/monitors-run";
    layout_ = layout.name;
    const std::vector<tagMONITOR> system = quillmeretest::SystemMonitors();
    ASSERT_EQ(2u, system.size()) << "the display lacks the layout's second monitor";
    ASSERT_TRUE(quillmeretest::SameRect(layout.monitors[1], system[1].monitor));
    primary_ = system[0];
    second_ = system[1];

    quillmeretest::InstallFakePlatform();
    KivLib::CResourceManager::m_hInstance = ::GetModuleHandleW(nullptr);
    ::CreateDirectoryW(KivLib::CResourceManager::GetInstancePath() + L"data", nullptr);
    calendarFiles_ = std::make_unique<quillmeretest::ShippedCalendarFolder>();
    ASSERT_TRUE(calendarFiles_->Laid());
    ASSERT_EQ("", quillmeretest::LayShippedSettings());
    // Windows 10 as the program sees it: the embedded calendar goes into the desktop's list view.
    SetSystemVersionSource(quillmeretest::ReportsWindows8);
    SetNtVersionNumbersSource(quillmeretest::ReportsWindows10);
    desktop_ = std::make_unique<ForeignDesktop>(L"desktop life=120000");
    ASSERT_NE(nullptr, desktop_->Window("listview")) << "the fake shell made no desktop";
    // The about box asks the update service for the companion's links; this one has none.
    service_ = std::make_unique<kivtest::TestHttpServer>();
    ASSERT_TRUE(service_->IsListening());
    ::SetEnvironmentVariableW(kUpdateServiceVariable,
                              kivtest::TestHttpServer::UrlOn(service_->Port(), "").c_str());
    kivtest::HttpReply reply;
    reply.body = "{}";
    service_->AnswerOthers(reply);
    quillmeretest::DrainMessages();
  }

  void TearDown() override {
    quillmeretest::EndLeftOpen();
    const KivLib::CKivString config = GetConfigFilePath();
    if (frame_) quillmeretest::EndStartedFrame(*frame_);
    frame_.reset();
    CMainFrame::SetFrameSeams(nullptr);
    desktop_.reset();
    service_.reset();
    calendarFiles_.reset();
    ::SetEnvironmentVariableW(kUpdateServiceVariable, nullptr);
    SetSystemVersionSource(nullptr);
    SetNtVersionNumbersSource(nullptr);
    if (!layout_.empty()) {
      ::DeleteFileW(GetCalendarIniPath());
      ::DeleteFileW(config);
    }
  }

  CDesktopCalendar* Calendar() const { return frame_ ? frame_->m_pCalendar : nullptr; }

  // The program starts as a user has it, in the normal mode, with its dialogs real.
  void Start() {
    ASSERT_EQ("", quillmeretest::StartInMode(DISPLAYMODE_NORMAL));
    frame_ = std::make_unique<quillmeretest::CRecordingFrame>();
    frame_->realDialogs = true;
    KivLib::CResourceManager::SetMainWindow(frame_.get());
    ASSERT_NE(nullptr, frame_->CreateFrameWindow());
    ::KillTimer(frame_->GetHWND(), TIMER_CHECKCOMPANION);
    ASSERT_TRUE(Calendar() && Calendar()->IsWindow()) << "the start made no calendar";
  }

  // The user drags the calendar so that it stands near the bottom-right corner of the work area.
  void DragCalendarToTheCorner(const RECT& work) {
    const RECT rect = Calendar()->GetWindowRect();
    const POINT place = {work.right - (rect.right - rect.left) - 6,
                         work.bottom - (rect.bottom - rect.top) - 6};
    ASSERT_EQ("", quillmeretest::DragWindowTo(Calendar()->GetHWND(), place));
  }

  // The user picks 嵌入桌面 from the calendar's menu: the calendar is made again in the desktop.
  void EmbedCalendar() {
    CMenuWndUI* menu = RightClickPanel(L"CALENDAR_FRAME_PANEL");
    CDesktopCalendar* before = Calendar();
    ASSERT_TRUE(quillmeretest::ClickMenuEntry(menu, L"11113"));
    ASSERT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [&] {
      return Calendar() && Calendar() != before && Calendar()->IsWindow() &&
             quillmeretest::InsideDesktop(Calendar(), desktop_->Window("progman"));
    })) << "the calendar did not go into the desktop";
  }

  // The pointer goes to the point, as the mouse moves it.
  static void PointerTo(POINT point) {
    quillmeretest::SendMouseAt(point, 0);
    ASSERT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [&] { return quillmeretest::CursorAt(point); }))
        << "the pointer never came to " << PointText(point);
  }

  // A right click near the bottom-right corner of the calendar's panel, as a user opens the
  // panel's menu: the pointer goes there, and the calendar window hears the button as the mouse
  // sends it. The messages are sent, not put into the input: under Wine without a window manager
  // an X event of the click may come after the menu has the focus and take it away, and a menu
  // that loses the focus closes. The menu once it is laid out, else null.
  CMenuWndUI* RightClickPanel(const wchar_t* panelName) {
    KivLib::CControlUI* panel = Calendar()->GetControlByName(panelName);
    if (!panel) {
      ADD_FAILURE() << "the calendar has no panel " << panelName;
      return nullptr;
    }
    const HWND window = Calendar()->GetHWND();
    const RECT rect = panel->GetRect();
    const POINT client = {rect.right - 12, rect.bottom - 12};
    POINT at = client;
    ::ClientToScreen(window, &at);
    EXPECT_EQ(window, ::WindowFromPoint(at)) << "the calendar is not where the user clicks";
    PointerTo(at);
    quillmeretest::RightClickAt(window, MAKELPARAM(client.x, client.y));
    CMenuWndUI* menu = nullptr;
    PumpMessagesUntil(kivtest::kEventWaitMs,
                      [&] { return (menu = quillmeretest::LaidOutShownMenu()) != nullptr; });
    EXPECT_NE(nullptr, menu) << "no menu came from the right click at " << PointText(at);
    return menu;
  }

  // The menu lies wholly on the work area, its entries inside it, and the centre of each entry,
  // where the user clicks it, on the work area.
  static void ExpectWhole(CMenuWndUI* menu, const RECT& work, const char* what) {
    ASSERT_NE(nullptr, menu) << what;
    const RECT rect = menu->GetWindowRect();
    EXPECT_TRUE(Inside(rect, work)) << what << " at " << RectText(rect) << ", the work area "
                                    << RectText(work);
    RECT client = {};
    ::GetClientRect(menu->GetHWND(), &client);
    KivLib::CListUI* list = menu->GetMenuHookList();
    ASSERT_NE(nullptr, list) << what;
    for (int i = 0; i < list->GetItemCount(); ++i) {
      const RECT entry = list->GetItemAt(i)->GetRect();
      EXPECT_TRUE(Inside(entry, client)) << what << ": entry " << i << " at " << RectText(entry)
                                         << " outside the window's " << RectText(client);
      POINT centre = {(entry.left + entry.right) / 2, (entry.top + entry.bottom) / 2};
      ::ClientToScreen(menu->GetHWND(), &centre);
      EXPECT_TRUE(::PtInRect(&work, centre)) << what << ": entry " << i << " centred at " << PointText(centre)
                                             << ", off the work area " << RectText(work);
    }
  }

  // What the screen shows in the rectangle, row by row, every pixel opaque as the user sees it.
  static std::vector<DWORD> ScreenPixels(const RECT& rect) {
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    std::vector<DWORD> pixels(static_cast<size_t>(width) * height);
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP shot = ::CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = ::SelectObject(memory, shot);
    ::BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    ::SelectObject(memory, old);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    ::GetDIBits(memory, shot, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    ::DeleteObject(shot);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    for (DWORD& pixel : pixels) pixel |= 0xFF000000u;
    return pixels;
  }

  // What the screen shows in the rectangle, as screens\monitors\<layout>-<name>.png beside the
  // test program, for a person to look at.
  void SaveScreen(const RECT& rect, const std::string& name) {
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    const std::vector<DWORD> pixels = ScreenPixels(rect);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP shot = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bits) std::copy(pixels.begin(), pixels.end(), static_cast<DWORD*>(bits));
    const std::wstring folder = quillmeretest::TestProgramFolder().wstring() + L"\\screens\\monitors";
    ::CreateDirectoryW((quillmeretest::TestProgramFolder().wstring() + L"\\screens").c_str(), nullptr);
    ::CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring file = std::wstring(layout_.begin(), layout_.end()) + L"-" +
                              std::wstring(name.begin(), name.end()) + L".png";
    EXPECT_FALSE(KivLib::CKivBitmap::SaveToPngFile(shot, folder.c_str(), file.c_str(), true, false).IsEmpty())
        << name;
    ::DeleteObject(shot);
  }

  // The menu as the screen shows it, once the X server has put it up.
  void SaveShot(CMenuWndUI* menu, const std::string& name) {
    if (!menu) return;
    const RECT rect = menu->GetWindowRect();
    HDC screen = ::GetDC(nullptr);
    EXPECT_TRUE(
        PumpMessagesUntil(kivtest::kEventWaitMs,
                          [&] { return (::GetPixel(screen, rect.left, rect.top) & 0xFFFFFF) == kMenuFrame; }))
        << "the screen never showed " << name;
    ::ReleaseDC(nullptr, screen);
    SaveScreen(rect, name);
  }

  // The window as the screen shows it, once the screen inside the window's rectangle differs from
  // what the second monitor showed before, in before, or, for a window that fades in, once the
  // screen shows its own colour inside its frame.
  void SaveShotOver(HWND window, const std::vector<DWORD>& before, const std::string& name,
                    COLORREF inside = CLR_INVALID) {
    RECT rect = {};
    ::GetWindowRect(window, &rect);
    const RECT monitor = second_.monitor;
    if (inside != CLR_INVALID) {
      HDC screen = ::GetDC(nullptr);
      EXPECT_TRUE(PumpMessagesUntil(
          kivtest::kEventWaitMs,
          [&] { return (::GetPixel(screen, rect.left + 1, rect.top + 1) & 0xFFFFFF) == inside; }))
          << "the screen never showed " << name;
      ::ReleaseDC(nullptr, screen);
    } else if (Inside(rect, monitor)) {
      const LONG stride = monitor.right - monitor.left;
      EXPECT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs,
                                    [&] {
                                      const std::vector<DWORD> now = ScreenPixels(rect);
                                      const LONG width = rect.right - rect.left;
                                      for (size_t i = 0; i < now.size(); ++i) {
                                        const LONG x =
                                            rect.left - monitor.left + static_cast<LONG>(i) % width;
                                        const LONG y = rect.top - monitor.top + static_cast<LONG>(i) / width;
                                        if (now[i] != before[static_cast<size_t>(y) * stride + x])
                                          return true;
                                      }
                                      return false;
                                    }))
          << "the screen never showed " << name;
    }
    SaveScreen(rect, name);
  }

  static void CloseMenus() {
    if (CMenuWndUI* menu = quillmeretest::ShownMenu())
      ::SendMessageW(menu->GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [] { return CMenuWndUI::GetLiveCount() == 0; }));
  }

  // Runs what opens a dialog, and, inside the dialog's loop, takes the window rectangle of the
  // dialog once shown and closes it. The rectangle, empty when no dialog came.
  static RECT DialogOpenedBy(const std::function<void()>& open) {
    RECT seen = {};
    quillmeretest::CStepPlayer player({{"the dialog shown", [&] {
                                          const HWND dialog = quillmeretest::ShownThreadWindow(L"KivDialog");
                                          if (!dialog) return false;
                                          ::GetWindowRect(dialog, &seen);
                                          ::PostMessageW(dialog, WM_CLOSE, KivLib::UICLOSE_CANCEL, 0);
                                          return true;
                                        }}});
    open();
    PumpMessagesUntil(2 * kivtest::kEventWaitMs,
                      [&] { return player.Over() && !quillmeretest::ShownThreadWindow(L"KivDialog"); });
    return seen;
  }

  // The dialog is centred on the work area (within the pixel that halving loses).
  static void ExpectCentred(const RECT& dialog, const RECT& work, const char* what) {
    ASSERT_FALSE(::IsRectEmpty(&dialog)) << what << ": no dialog came";
    const LONG dx = (dialog.left + dialog.right) - (work.left + work.right);
    const LONG dy = (dialog.top + dialog.bottom) - (work.top + work.bottom);
    EXPECT_TRUE(dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2)
        << what << " at " << RectText(dialog) << ", not centred on the work area " << RectText(work);
  }

  quillmeretest::CProgramWideState programWide_;
  std::string layout_;
  tagMONITOR primary_ = {};
  tagMONITOR second_ = {};
  std::unique_ptr<quillmeretest::CRecordingFrame> frame_;
  std::unique_ptr<ForeignDesktop> desktop_;
  // Made only on a display with two monitors.
  std::unique_ptr<quillmeretest::ShippedCalendarFolder> calendarFiles_;
  std::unique_ptr<kivtest::TestHttpServer> service_;
};

TEST_F(MonitorOpeners, MenusOpenWholeAndDialogsCentreOnTheMonitorWhereTheUserWorks) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const RECT work = second_.work;
  {
    SCOPED_TRACE("the tray icon near the bottom-right of the second monitor, right-clicked");
    ASSERT_NO_FATAL_FAILURE(PointerTo({second_.monitor.right - 24, second_.monitor.bottom - 12}));
    CMenuWndUI* sub = quillmeretest::ShowTraySubMenu(*frame_, L"calendar", L"11112");
    CMenuWndUI* tray = frame_->m_pTrayMenu;
    ASSERT_NE(nullptr, sub) << "the tray menu's Dalvenor sub-menu did not open";
    ExpectWhole(tray, work, "the tray menu");
    ExpectWhole(sub, work, "its Dalvenor sub-menu");
    SaveShot(tray, "tray-menu");
    SaveShot(sub, "tray-submenu");
    const RECT about = DialogOpenedBy([&] { EXPECT_TRUE(quillmeretest::ClickMenuEntry(tray, L"11003")); });
    ExpectCentred(about, work, "the about box from the tray menu");
  }
  {
    SCOPED_TRACE("the calendar's menu near the bottom-right of the second monitor");
    ASSERT_NO_FATAL_FAILURE(DragCalendarToTheCorner(work));
    CMenuWndUI* menu = RightClickPanel(L"CALENDAR_FRAME_PANEL");
    ExpectWhole(menu, work, "the calendar's menu");
    SaveShot(menu, "calendar-menu");
    CloseMenus();
  }
  {
    // The tray menu opened last on the second monitor: the calendar's about box follows the
    // calendar onto the primary.
    SCOPED_TRACE("the about box from the calendar's menu, with the calendar on the primary monitor");
    ASSERT_NO_FATAL_FAILURE(DragCalendarToTheCorner(primary_.work));
    CMenuWndUI* menu = RightClickPanel(L"CALENDAR_FRAME_PANEL");
    ASSERT_NE(nullptr, menu);
    const RECT about = DialogOpenedBy([&] { EXPECT_TRUE(quillmeretest::ClickMenuEntry(menu, L"11003")); });
    ExpectCentred(about, primary_.work, "the about box from the calendar's menu");
  }
  {
    SCOPED_TRACE("the embedded calendar near the bottom-right of the second monitor");
    ASSERT_NO_FATAL_FAILURE(EmbedCalendar());
    ASSERT_NO_FATAL_FAILURE(DragCalendarToTheCorner(work));
    CMenuWndUI* menu = RightClickPanel(L"CALENDAR_FRAME_PANEL");
    ExpectWhole(menu, work, "the embedded calendar's menu");
    SaveShot(menu, "embedded-calendar-menu");
    CloseMenus();
    // Its time-zone dialog has the desktop window as Win32 owner too.
    menu = RightClickPanel(L"CLOCK_FRAME_PANEL");
    ASSERT_NE(nullptr, menu);
    const RECT zones = DialogOpenedBy([&] { EXPECT_TRUE(quillmeretest::ClickMenuEntry(menu, L"11401")); });
    ExpectCentred(zones, work, "the embedded calendar's time-zone dialog");
  }
}

// The calendar stands low on the second monitor, as a user may leave it partly past the bottom
// edge, with the month view's year and month panels near that edge: their pop-ups turn to open
// above them, and the close button's tip stays inside the right edge, all whole on the second
// monitor's work area. So does the time-zone dialog's list, dragged down with its dialog.
TEST_F(MonitorOpeners, PopUpsListsAndTipsOpenWholeOnTheMonitorWhereTheyOpen) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const RECT work = second_.work;
  KivLib::CControlUI* year = Calendar()->GetControlByName(L"CALENDAR_PANEL_YEAR");
  ASSERT_NE(nullptr, year);
  {
    const RECT window = Calendar()->GetWindowRect();
    const RECT panel = year->GetScreenRect();
    const POINT place = {work.right - (window.right - window.left) - 6,
                         work.bottom - 40 - (panel.bottom - window.top)};
    ASSERT_EQ("", quillmeretest::DragWindowTo(Calendar()->GetHWND(), place));
  }
  const HWND calendar = Calendar()->GetHWND();
  // A click on a panel of the month view opens its pop-up; the pop-up once shown and laid out.
  const auto popupOf = [&](const wchar_t* name) -> HWND {
    KivLib::CControlUI* panel = Calendar()->GetControlByName(name);
    if (!panel || !quillmeretest::ClickAt(calendar, quillmeretest::Centre(panel->GetRect()))) return nullptr;
    KivLib::CKivWnd* popup = nullptr;
    PumpMessagesUntil(kivtest::kEventWaitMs, [&] {
      popup = panel->GetPopupWindow();
      RECT rect = {};
      return popup && popup->IsWindow() && ::IsWindowVisible(popup->GetHWND()) &&
             ::GetWindowRect(popup->GetHWND(), &rect) && rect.right > rect.left;
    });
    return popup ? popup->GetHWND() : nullptr;
  };
  // The pointer rests on the close button: its tip.
  const auto tipOfClose = [&]() -> HWND {
    KivLib::CControlUI* close = Calendar()->GetControlByName(L"BTN_WND_CLOSE");
    if (!close) return nullptr;
    const RECT rect = close->GetRect();
    const POINT client = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    POINT at = client;
    ::ClientToScreen(calendar, &at);
    PointerTo(at);
    ::SendMessageW(calendar, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
    ::SendMessageW(calendar, WM_MOUSEHOVER, 0, MAKELPARAM(client.x, client.y));
    KivLib::CToolTipWndUI* tip = Calendar()->GetPaintManager()->GetToolTip();
    HWND shown = nullptr;
    PumpMessagesUntil(kivtest::kEventWaitMs, [&] {
      shown = quillmeretest::ShownThreadWindow(L"ToolTipWnd");
      return shown != nullptr;
    });
    return tip && shown == tip->GetHWND() ? shown : nullptr;
  };
  // A pop-up closes as its cancel closes it; the tip when the pointer leaves the calendar.
  const auto cancel = [](HWND popup) { ::PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0); };
  const auto leave = [&](HWND) { ::SendMessageW(calendar, WM_MOUSELEAVE, 0, 0); };
  // The library's tip fades in to its light background.
  const COLORREF tipBackground = RGB(0xFF, 0xEE, 0xDD);
  const struct {
    const char* what;
    std::function<HWND()> open;
    std::function<void(HWND)> close;
    COLORREF inside;
  } openings[] = {
      {"year-popup", [&] { return popupOf(L"CALENDAR_PANEL_YEAR"); }, cancel, CLR_INVALID},
      {"month-popup", [&] { return popupOf(L"CALENDAR_PANEL_MONTH"); }, cancel, CLR_INVALID},
      {"close-tip", tipOfClose, leave, tipBackground},
  };
  for (const auto& opening : openings) {
    SCOPED_TRACE(opening.what);
    const std::vector<DWORD> before = ScreenPixels(second_.monitor);
    const HWND shown = opening.open();
    ASSERT_NE(nullptr, shown) << "nothing opened";
    RECT rect = {};
    ::GetWindowRect(shown, &rect);
    EXPECT_TRUE(Inside(rect, work)) << "at " << RectText(rect) << ", the work area " << RectText(work);
    SaveShotOver(shown, before, opening.what, opening.inside);
    opening.close(shown);
    EXPECT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [&] { return !::IsWindowVisible(shown); }))
        << "it stayed open";
  }
  {
    SCOPED_TRACE("the time-zone dialog's list");
    KivLib::CMenuWndUI* menu = RightClickPanel(L"CLOCK_FRAME_PANEL");
    ASSERT_NE(nullptr, menu);
    std::vector<DWORD> before;
    RECT list = {};
    HWND dialog = nullptr;
    quillmeretest::CStepPlayer player({
        {"the dialog shown",
         [&] { return (dialog = quillmeretest::ShownThreadWindow(L"KivDialog")) != nullptr; }},
        {"the dialog dragged down",
         [&] {
           RECT rect = {};
           ::GetWindowRect(dialog, &rect);
           const std::string dragged =
               quillmeretest::DragWindowTo(dialog, {rect.left, work.bottom - 6 - (rect.bottom - rect.top)});
           EXPECT_EQ("", dragged);
           before = ScreenPixels(second_.monitor);
           return true;
         }},
        {"the list opened",
         [&] {
           auto* object = reinterpret_cast<KivLib::CKivWnd*>(::GetWindowLongPtrW(dialog, GWLP_USERDATA));
           KivLib::CControlUI* select = object ? object->GetControlByName(L"SEL_TIMEZONE") : nullptr;
           if (!select || !quillmeretest::ClickAt(dialog, quillmeretest::Centre(select->GetRect())))
             return false;
           const HWND shown = quillmeretest::ShownThreadWindow(L"SelectListBox");
           if (!shown) return false;
           ::GetWindowRect(shown, &list);
           SaveShotOver(shown, before, "timezone-list");
           ::SendMessageW(shown, WM_KEYDOWN, VK_ESCAPE, 0);
           return true;
         }},
        {"the dialog closed",
         [&] {
           ::PostMessageW(dialog, WM_CLOSE, KivLib::UICLOSE_CANCEL, 0);
           return true;
         }},
    });
    EXPECT_TRUE(quillmeretest::ClickMenuEntry(menu, L"11401"));
    PumpMessagesUntil(2 * kivtest::kEventWaitMs,
                      [&] { return player.Over() && !quillmeretest::ShownThreadWindow(L"KivDialog"); });
    ASSERT_FALSE(player.GaveUp());
    ASSERT_FALSE(::IsRectEmpty(&list)) << "no list came";
    EXPECT_TRUE(Inside(list, work)) << "at " << RectText(list) << ", the work area " << RectText(work);
  }
}

}  // namespace monitor_openers
