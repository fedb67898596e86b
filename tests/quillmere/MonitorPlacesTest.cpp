// The user drags the calendar window onto a monitor, any monitor, and it stays there: through a
// start that reads calendar.ini, a display mode chosen from the calendar's own menu, a restart by
// the control port, a second start and the shell's return, in each display mode, whether the
// desktop starts at 0,0 or left of or above it. After each, the window stands where the user left
// it, and calendar.ini holds that place once the program has ended.
//
// One row per layout, monitor and display mode; its cells, the ways the calendar is made again,
// follow one another in the same program run. The places are wholly on the row's monitor and,
// for a monitor right of or below the primary, past the primary's right or bottom edge: a place
// corrected against the primary monitor's work area moves away from them.
//
// On the normal test display the layout is "one": its monitor, once with the shell's desktop at
// 0,0 and once with it starting 200 pixels left of the monitor. tools/monitors-run runs the rows
// of its layouts (right, left, below, above) with their two monitors, the desktop spanning both.
// Where the second monitor lies left of or above the primary, more rows leave the calendar across
// the edge between them, at x = -1 or y = -1: an ordinary place there, not "no place yet".
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/ResourceTestSupport.h"
#include "kivlib/core/ResourceManager.h"
#include "quillmere/FrameTestSupport.h"
#include "quillmere/MessagePump.h"
#include "quillmere/MonitorTestSupport.h"
#include "quillmere/PlatformProbes.h"
#include "quillmere/ShippedProgram.h"
#include "support/ForeignDesktop.h"

namespace monitor_places {

using kivtest::ForeignDesktop;
using quillmeretest::CommandFromPool;
using quillmeretest::FakePlatform;
using quillmeretest::PumpMessagesUntil;
using quillmeretest::RectText;
using quillmeretest::tagLAYOUT;
using quillmeretest::tagMONITOR;

// How far left of the monitor the shell's desktop starts in the rows that move it.
constexpr LONG kDesktopShift = 200;

struct tagPLACEROW {
  std::string layout;
  bool desktopShifted;  // the desktop starts kDesktopShift pixels left of the virtual screen
  int mode;             // the display mode the cells lead to
  size_t monitor;       // of the layout's monitors; 0 the primary
  RECT monitorRect;     // as the layout names it
  bool atMinusOne;      // the places lie at -1 across the edge the primary shares with the other
};

std::string PointText(POINT point) { return std::to_string(point.x) + "," + std::to_string(point.y); }

const char* ModeName(int mode) {
  return mode == DISPLAYMODE_TOPMOST ? "topmost" : mode == DISPLAYMODE_EMBEDDED ? "embedded" : "normal";
}

std::vector<tagPLACEROW> PlaceRows() {
  const tagLAYOUT layout = quillmeretest::LayoutUnderTest();
  std::vector<tagPLACEROW> rows;
  for (bool shifted : {false, true}) {
    if (shifted && layout.named) continue;
    for (int mode : {DISPLAYMODE_NORMAL, DISPLAYMODE_TOPMOST, DISPLAYMODE_EMBEDDED})
      for (size_t monitor = 0; monitor < layout.monitors.size(); ++monitor)
        rows.push_back({layout.name, shifted, mode, monitor, layout.monitors[monitor], false});
  }
  if (layout.name == "left" || layout.name == "above")
    for (int mode : {DISPLAYMODE_NORMAL, DISPLAYMODE_TOPMOST, DISPLAYMODE_EMBEDDED})
      rows.push_back({layout.name, false, mode, 0, layout.monitors[0], true});
  return rows;
}

std::string RowText(const tagPLACEROW& row) {
  return row.layout + (row.desktopShifted ? "_desktop_shifted_left" : "") + "_" + ModeName(row.mode) + "_" +
         (row.monitor == 0 ? std::string("primary") : "monitor" + std::to_string(row.monitor + 1)) +
         (row.atMinusOne ? "_at_minus_one" : "");
}

std::string RowName(const testing::TestParamInfo<tagPLACEROW>& info) { return RowText(info.param); }

// GoogleTest names a failed row with this instead of the row's bytes.
void PrintTo(const tagPLACEROW& row, std::ostream* out) { *out << RowText(row); }

class MonitorPlaces : public testing::TestWithParam<tagPLACEROW> {
 protected:
  void SetUp() override {
    const tagPLACEROW& row = GetParam();
    // The row's monitor must be there, or the row would pass on another display.
    const std::vector<tagMONITOR> system = quillmeretest::SystemMonitors();
    ASSERT_LT(row.monitor, system.size()) << "the display lacks the layout's monitor " << row.monitor + 1;
    ASSERT_TRUE(quillmeretest::SameRect(row.monitorRect, system[row.monitor].monitor))
        << "the layout names " << RectText(row.monitorRect) << ", the system reports "
        << RectText(system[row.monitor].monitor);
    work_ = system[row.monitor].work;

    quillmeretest::InstallFakePlatform();
    KivLib::CResourceManager::m_hInstance = ::GetModuleHandleW(nullptr);
    ::CreateDirectoryW(KivLib::CResourceManager::GetInstancePath() + L"data", nullptr);
    ASSERT_TRUE(calendarFiles_.Laid());
    ASSERT_EQ("", quillmeretest::LayShippedSettings());
    // Windows 10 as the program sees it: the embedded calendar goes into the desktop's list view.
    SetSystemVersionSource(quillmeretest::ReportsWindows8);
    SetNtVersionNumbersSource(quillmeretest::ReportsWindows10);
    desktop_ = std::make_unique<ForeignDesktop>(DesktopOptions(L"desktop life=120000").c_str());
    ASSERT_NE(nullptr, desktop_->Window("listview")) << "the fake shell made no desktop";
    // The desktop reaches every monitor, from the virtual screen's corner or from left of it.
    RECT desktop = {};
    ::GetWindowRect(desktop_->Window("listview"), &desktop);
    const LONG left = ::GetSystemMetrics(SM_XVIRTUALSCREEN), top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    const RECT spans = {left - (row.desktopShifted ? kDesktopShift : 0), top,
                        left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                        top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    ASSERT_TRUE(quillmeretest::SameRect(spans, desktop))
        << "the desktop's list view is at " << RectText(desktop);
  }

  void TearDown() override {
    const KivLib::CKivString config = GetConfigFilePath();
    if (frame_) quillmeretest::EndStartedFrame(*frame_);
    frame_.reset();
    CMainFrame::SetFrameSeams(nullptr);
    desktop_.reset();
    SetSystemVersionSource(nullptr);
    SetNtVersionNumbersSource(nullptr);
    ::DeleteFileW(GetCalendarIniPath());
    ::DeleteFileW(config);
  }

  // The fake shell's options: its desktop spans the virtual screen, or starts left of it.
  std::wstring DesktopOptions(const wchar_t* options) const {
    std::wstring text = options;
    if (GetParam().desktopShifted)
      text += L" origin=" + std::to_wstring(::GetSystemMetrics(SM_XVIRTUALSCREEN) - kDesktopShift) + L"," +
              std::to_wstring(::GetSystemMetrics(SM_YVIRTUALSCREEN));
    return text;
  }

  CDesktopCalendar* Calendar() const { return frame_ ? frame_->m_pCalendar : nullptr; }

  bool InTheDesktop() const {
    return quillmeretest::InsideDesktop(Calendar(), desktop_ ? desktop_->Window("progman") : nullptr);
  }

  // The program starts in the display mode config.ini names, with the calendar as calendar.ini says.
  void Start() {
    frame_ = std::make_unique<quillmeretest::CRecordingFrame>();
    KivLib::CResourceManager::SetMainWindow(frame_.get());
    ASSERT_NE(nullptr, frame_->CreateFrameWindow());
    // Only the user's steps make the calendar again here, not the frame's six-second check.
    ::KillTimer(frame_->GetHWND(), TIMER_CHECKCOMPANION);
    ASSERT_TRUE(Calendar() && Calendar()->IsWindow()) << "the start made no calendar";
  }

  void StartIn(int mode) {
    ASSERT_EQ("", quillmeretest::StartInMode(mode));
    Start();
  }

  // The k-th place of the row: wholly on the monitor's work area, each another than the one before;
  // in the rows at -1, with the corner one pixel onto the other monitor on the axis they share.
  POINT Place(int k) const {
    static const int across[] = {7, 2, 5, 1, 6, 3};
    static const int down[] = {2, 6, 1, 5, 3, 7};
    const RECT rect = Calendar()->GetWindowRect();
    const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
    const int n = k % 6;
    POINT place = {work_.left + (work_.right - work_.left - width) * across[n] / 8,
                   work_.top + (work_.bottom - work_.top - height) * down[n] / 8};
    if (GetParam().atMinusOne && GetParam().layout == "left") place.x = -1;
    if (GetParam().atMinusOne && GetParam().layout == "above") place.y = -1;
    return place;
  }

  // The user drags the calendar to the place. A calendar that a failed cell before left out of the
  // user's reach is first put back where the mouse reaches it, so that the cells after it still
  // show their own result.
  void DragTo(POINT place) {
    const HWND window = Calendar()->GetHWND();
    POINT grab = {};
    if (!quillmeretest::FindGrabPoint(window, grab)) {
      ASSERT_TRUE(HasFailure()) << "the calendar at " << RectText(Calendar()->GetWindowRect())
                                << " is out of the user's reach";
      POINT at = {work_.left, work_.top};
      ::MapWindowPoints(nullptr, ::GetParent(window), &at, 1);
      ::SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ASSERT_EQ("", quillmeretest::DragWindowTo(window, place));
  }

  // The calendar window stands at the place, in the mode.
  void ExpectSeenAt(POINT place, int mode) {
    ASSERT_TRUE(Calendar() && Calendar()->IsWindow()) << "no calendar window";
    EXPECT_EQ(mode, Calendar()->m_nDisplayMode);
    EXPECT_EQ(mode == DISPLAYMODE_EMBEDDED, InTheDesktop());
    EXPECT_TRUE(Calendar()->IsVisible());
    const RECT rect = Calendar()->GetWindowRect();
    EXPECT_EQ(PointText(place), PointText({rect.left, rect.top}))
        << "where the user left it, and where it is";
  }

  // The user ends the program: calendar.ini holds the place.
  void ExitAndExpectSaved(POINT place) {
    EXPECT_TRUE(CommandFromPool(*frame_, "/system?cmd=exit"));
    EXPECT_TRUE(quillmeretest::PumpUntilQuit());
    if (frame_->IsWindow()) ::DestroyWindow(frame_->GetHWND());
    frame_.reset();
    std::string saved = kivtest::ReadBytes(GetCalendarIniPath().GetData());
    saved.erase(std::remove(saved.begin(), saved.end(), '\r'), saved.end());
    const std::string pos = "\npos=" + PointText(place) + "\n";
    EXPECT_NE(std::string::npos, saved.find(pos)) << "calendar.ini after the exit:\n" << saved;
  }

  // Waits for the calendar window that a remake makes in place of the old one.
  bool NewCalendarAfter(CDesktopCalendar* old, HWND oldWindow) {
    return PumpMessagesUntil(kivtest::kEventWaitMs, [&] {
      return Calendar() && Calendar() != old && Calendar()->IsWindow() && !::IsWindow(oldWindow);
    });
  }

  bool ChooseFromCalendarMenu(const wchar_t* id) {
    return quillmeretest::ChooseFromPanelMenu(Calendar(), L"CALENDAR_FRAME_PANEL", id);
  }

  // The shell ends and a new one comes back and says so. An embedded calendar goes with the old
  // desktop and comes back into the new one; any other stays as it is while the frame answers the
  // new shell.
  void ShellComesBack(int mode) {
    const HWND window = Calendar()->GetHWND();
    EXPECT_TRUE(desktop_->End());
    if (mode == DISPLAYMODE_EMBEDDED) {
      ASSERT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [&] {
        return !Calendar() && !::IsWindow(window);
      })) << "the calendar did not go with the shell";
    }
    desktop_.reset();
    const int added = FakePlatform().Count(NIM_ADD);
    desktop_ = std::make_unique<ForeignDesktop>(DesktopOptions(L"desktop restarted life=120000").c_str());
    ASSERT_NE(nullptr, desktop_->Window("listview")) << "the fake shell made no desktop";
    ASSERT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [&] {
      return FakePlatform().Count(NIM_ADD) > added && (mode != DISPLAYMODE_EMBEDDED || InTheDesktop());
    })) << "the frame did not answer the new shell";
  }

  // The tests after these find the pointer where it was, not over the place of their windows.
  quillmeretest::CProgramWideState programWide_;
  std::unique_ptr<quillmeretest::CRecordingFrame> frame_;
  std::unique_ptr<ForeignDesktop> desktop_;
  quillmeretest::ShippedCalendarFolder calendarFiles_;
  RECT work_ = {};
};

TEST_P(MonitorPlaces, TheCalendarStaysWhereTheUserDraggedIt) {
  const tagPLACEROW& row = GetParam();
  const int mode = row.mode;
  // The menu's cell comes first: the program starts in the mode before the row's.
  const int before = (mode + 2) % 3;
  const struct {
    const char* path;
    int dragMode;                  // the mode the calendar is in when the user drags it
    std::function<void()> remake;  // null: nothing but the exit and the start
    bool makesAnew;                // the remake makes a new calendar window
    int modeAfter;
  } cells[] = {
      // The menu has no item for the normal mode: the user chooses the active mode again.
      {"the calendar's menu", before,
       [&] { EXPECT_TRUE(ChooseFromCalendarMenu(mode == DISPLAYMODE_TOPMOST ? L"11112" : L"11113")); }, true,
       mode},
      {"a start that reads calendar.ini", mode, nullptr, false, mode},
      {"/system?cmd=restart&modal=calendar", mode,
       [&] { EXPECT_TRUE(CommandFromPool(*frame_, "/system?cmd=restart&modal=calendar")); }, true, mode},
      // It waits for the calendar itself: only an embedded one goes with the shell and comes back.
      {"the shell's return", mode, [&] { ShellComesBack(mode); }, false, mode},
      // A second start shows the calendar again, in the normal mode.
      {"a second start", mode,
       [&] {
         LRESULT answer = 0;
         bool quit = false;
         WPARAM quitCode = 1;
         EXPECT_TRUE(quillmeretest::SecondStart(frame_->GetHWND(), answer, quit, quitCode));
         EXPECT_EQ(kSecondStartTaken, answer);
       },
       true, DISPLAYMODE_NORMAL},
  };
  ASSERT_NO_FATAL_FAILURE(StartIn(before));
  int k = 0;
  for (const auto& cell : cells) {
    SCOPED_TRACE(std::string(cell.path) + ", dragged in the " + ModeName(cell.dragMode) + " mode");
    ASSERT_EQ(cell.dragMode, Calendar()->m_nDisplayMode);
    const POINT place = Place(k++);
    ASSERT_NO_FATAL_FAILURE(DragTo(place));
    if (cell.remake) {
      CDesktopCalendar* old = Calendar();
      const HWND oldWindow = old->GetHWND();
      ASSERT_NO_FATAL_FAILURE(cell.remake());
      if (cell.makesAnew) {
        ASSERT_TRUE(NewCalendarAfter(old, oldWindow)) << "no new calendar window";
      }
      ExpectSeenAt(place, cell.modeAfter);
    }
    ExitAndExpectSaved(place);
    SCOPED_TRACE("started again");
    ASSERT_NO_FATAL_FAILURE(Start());
    ExpectSeenAt(place, cell.modeAfter);
  }
}

INSTANTIATE_TEST_SUITE_P(OnEachMonitor, MonitorPlaces, testing::ValuesIn(PlaceRows()), RowName);

}  // namespace monitor_places
