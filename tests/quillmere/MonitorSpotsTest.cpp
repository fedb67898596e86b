// The calendar stays on its spot of the monitor where the user left it, whatever the display
// settings do to the virtual-screen numbers: another monitor made the primary (with the calendar
// on the old primary, and on the new one), the monitors rearranged with the calendar on the one
// that moves, a smaller resolution on its monitor, its monitor gone and back, and a restart after
// the primary changed. Each in each display mode and in each order of the shell's move and the
// system's messages; the exit writes the place, and the start after it shows the calendar there.
//
// The monitors are those the program reads through its monitor list, named as the system names
// them; the shell's desktop is the fake shell's, moved from outside as a shell spans it over the
// new virtual screen. The test display has one screen and Wine moves nothing when the list
// changes, so the layouts lie within the screen's 1280 x 1024, every spot the rows expect on it:
// Wine may end a program whose layered child lies wholly off its screen.
#include <gtest/gtest.h>

#include <algorithm>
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

namespace monitor_spots {

using kivtest::ForeignDesktop;
using quillmeretest::CommandFromPool;
using quillmeretest::PumpMessagesUntil;

constexpr wchar_t kFirst[] = L"\\\\.\\DISPLAY1";
constexpr wchar_t kSecond[] = L"\\\\.\\DISPLAY2";

tagMONITORAREA Monitor(const wchar_t* device, RECT rect, bool primary) {
  tagMONITORAREA monitor = {rect, rect, primary};
  wcsncpy(monitor.szDevice, device, CCHDEVICENAME - 1);
  return monitor;
}

using MONITORS = std::vector<tagMONITORAREA>;

// What the program reads as the monitors attached now.
MONITORS g_monitors;

bool ListedMonitors(MONITORS& monitors) {
  monitors = g_monitors;
  return true;
}

const tagMONITORAREA* Named(const MONITORS& monitors, const wchar_t* device) {
  for (const tagMONITORAREA& monitor : monitors)
    if (wcscmp(monitor.szDevice, device) == 0) return &monitor;
  return nullptr;
}

// The corner of the virtual screen, where a shell spans its desktop from.
POINT Origin(const MONITORS& monitors) {
  POINT origin = {monitors.front().rcMonitor.left, monitors.front().rcMonitor.top};
  for (const tagMONITORAREA& monitor : monitors) {
    origin.x = std::min(origin.x, monitor.rcMonitor.left);
    origin.y = std::min(origin.y, monitor.rcMonitor.top);
  }
  return origin;
}

std::string PointText(POINT point) { return std::to_string(point.x) + "," + std::to_string(point.y); }

enum StepKind {
  STEP_CHANGE,   // the display settings change while the program runs
  STEP_RESTART,  // the program ends, the display settings change, the program starts
  STEP_DRAG      // the user drags the calendar to the point
};

struct tagSTEP {
  StepKind kind;
  MONITORS monitors;  // after a change or a restart
  POINT seen;         // where the calendar is seen afterwards (the drop, for a drag)
};

struct tagSPOTCASE {
  const char* name;
  bool embeddedOnly;
  MONITORS start;
  POINT place;  // where the calendar starts: calendar.ini's pos, as an earlier version wrote it
  std::vector<tagSTEP> steps;
  const char* spotLines = "";  // calendar.ini's lines of a spot on a monitor beside pos
};

// A primary 720 wide and the other monitor 560 wide to its left; with the other made the primary,
// the same monitors have the numbers 0..560 and 560..1280.
const MONITORS kOtherLeft = {Monitor(kFirst, {0, 0, 720, 1024}, true),
                             Monitor(kSecond, {-560, 0, 0, 768}, false)};
const MONITORS kOtherLeftNowPrimary = {Monitor(kSecond, {0, 0, 560, 768}, true),
                                       Monitor(kFirst, {560, 0, 1280, 1024}, false)};
// A primary 600 wide and the other monitor 680 wide to its right; made the primary, 0..680 and the
// old primary -600..0.
const MONITORS kOtherRight = {Monitor(kFirst, {0, 0, 600, 1024}, true),
                              Monitor(kSecond, {600, 0, 1280, 768}, false)};
const MONITORS kOtherRightNowPrimary = {Monitor(kSecond, {0, 0, 680, 768}, true),
                                        Monitor(kFirst, {-600, 0, 0, 1024}, false)};
// The other monitor right of the primary, then dragged below it in the display settings.
const MONITORS kBesides = {Monitor(kFirst, {0, 0, 720, 560}, true),
                           Monitor(kSecond, {720, 0, 1280, 460}, false)};
const MONITORS kBelow = {Monitor(kFirst, {0, 0, 720, 560}, true),
                         Monitor(kSecond, {0, 560, 560, 1020}, false)};
// The other monitor right of the primary at 560 x 768, at 480 x 600, and unplugged.
const MONITORS kRight = {Monitor(kFirst, {0, 0, 720, 1024}, true),
                         Monitor(kSecond, {720, 0, 1280, 768}, false)};
const MONITORS kRightSmaller = {Monitor(kFirst, {0, 0, 720, 1024}, true),
                                Monitor(kSecond, {720, 0, 1200, 600}, false)};
const MONITORS kPrimaryOnly = {Monitor(kFirst, {0, 0, 720, 1024}, true)};

const std::vector<tagSPOTCASE>& Cases() {
  static const std::vector<tagSPOTCASE> cases = {
      {"other_made_primary_calendar_on_old_primary",
       false,
       kOtherLeft,
       {100, 150},
       {{STEP_CHANGE, kOtherLeftNowPrimary, {660, 150}}}},
      {"other_made_primary_calendar_on_it",
       false,
       kOtherRight,
       {800, 100},
       {{STEP_CHANGE, kOtherRightNowPrimary, {200, 100}}}},
      {"monitors_rearranged_calendar_on_the_one_that_moves",
       false,
       kBesides,
       {760, 20},
       {{STEP_CHANGE, kBelow, {40, 580}}}},
      // Wholly on its monitor before, and whole on it at the nearest place after.
      {"smaller_resolution_on_its_monitor",
       false,
       kRight,
       {780, 300},
       {{STEP_CHANGE, kRightSmaller, {720, 180}}}},
      {"restart_after_the_primary_changed",
       false,
       kOtherLeft,
       {100, 150},
       {{STEP_RESTART, kOtherLeftNowPrimary, {660, 150}}}},
      // On the nearest monitor, whole, while its own is gone; back on its spot when it returns.
      {"its_monitor_goes_and_comes_back",
       true,
       kRight,
       {760, 100},
       {{STEP_CHANGE, kPrimaryOnly, {240, 100}}, {STEP_CHANGE, kRight, {760, 100}}}},
      // Unless the user moved it meanwhile: then it stays where the user put it.
      {"moved_by_the_user_while_its_monitor_is_gone",
       true,
       kRight,
       {760, 100},
       {{STEP_CHANGE, kPrimaryOnly, {240, 100}}, {STEP_DRAG, {}, {50, 60}}, {STEP_CHANGE, kRight, {50, 60}}}},
      // A press on the calendar's caption that moves nothing is no move of the user's.
      {"pressed_without_a_move_while_its_monitor_is_gone",
       true,
       kRight,
       {760, 100},
       {{STEP_CHANGE, kPrimaryOnly, {240, 100}},
        {STEP_DRAG, {}, {240, 100}},
        {STEP_CHANGE, kRight, {760, 100}}}},
      // A file whose monitor is not attached reads as one without a monitor: the place is where pos
      // shows, and the monitor's coming later does not take the calendar there.
      {"file_names_a_monitor_not_attached",
       false,
       kPrimaryOnly,
       {100, 150},
       {{STEP_CHANGE, kRight, {100, 150}}},
       "monitor=\\\\.\\DISPLAY2\r\nmonitorpos=40,30\r\nmonitorsize=560,768\r\n"},
  };
  return cases;
}

// How a change reaches the program. The shell's move is the shell spanning the desktop over the new
// virtual screen for an embedded calendar; for a calendar at the top level it is the system moving
// the window to the same spot of its monitor in the new numbers, as Windows does and Wine does not.
enum Order {
  SHELL_FIRST,        // the shell's move, then the display change and the work area's
  FRAME_FIRST,        // the display change, the shell's move, then the work area's change
  NOTHING_AFTER_MOVE  // the display change, then the shell's move (none at the top level, as under
                      // Wine), and nothing more comes
};

struct tagSPOTROW {
  size_t caseIndex;
  int mode;
  Order order;
};

const char* ModeName(int mode) {
  return mode == DISPLAYMODE_TOPMOST ? "topmost" : mode == DISPLAYMODE_EMBEDDED ? "embedded" : "normal";
}

const char* OrderName(Order order) {
  return order == SHELL_FIRST ? "shell_first" : order == FRAME_FIRST ? "frame_first" : "nothing_after_move";
}

std::string RowText(const tagSPOTROW& row) {
  return std::string(Cases()[row.caseIndex].name) + "_" + ModeName(row.mode) + "_" + OrderName(row.order);
}

void PrintTo(const tagSPOTROW& row, std::ostream* out) { *out << RowText(row); }

std::vector<tagSPOTROW> SpotRows() {
  std::vector<tagSPOTROW> rows;
  for (size_t c = 0; c < Cases().size(); ++c)
    for (int mode : {DISPLAYMODE_NORMAL, DISPLAYMODE_TOPMOST, DISPLAYMODE_EMBEDDED}) {
      if (Cases()[c].embeddedOnly && mode != DISPLAYMODE_EMBEDDED) continue;
      for (Order order : {SHELL_FIRST, FRAME_FIRST, NOTHING_AFTER_MOVE}) {
        // A restart sees the settings as they are, in whatever order they came, and a monitor right
        // of the primary that comes moves no desktop.
        const bool anyOrder = Cases()[c].steps.front().kind == STEP_RESTART || *Cases()[c].spotLines;
        if (anyOrder && order != SHELL_FIRST) continue;
        rows.push_back({c, mode, order});
      }
    }
  return rows;
}

class MonitorSpots : public testing::TestWithParam<tagSPOTROW> {
 protected:
  void SetUp() override {
    const tagSPOTCASE& spotCase = Cases()[GetParam().caseIndex];
    quillmeretest::InstallFakePlatform();
    KivLib::CResourceManager::m_hInstance = ::GetModuleHandleW(nullptr);
    ::CreateDirectoryW(KivLib::CResourceManager::GetInstancePath() + L"data", nullptr);
    ASSERT_TRUE(calendarFiles_.Laid());
    ASSERT_EQ("", quillmeretest::LayShippedSettings(GetParam().mode));
    SetSystemVersionSource(quillmeretest::ReportsWindows8);
    SetNtVersionNumbersSource(quillmeretest::ReportsWindows10);
    g_monitors = spotCase.start;
    SetMonitorSource(ListedMonitors);
    if (GetParam().mode == DISPLAYMODE_EMBEDDED) {
      const POINT origin = Origin(g_monitors);
      desktop_ = std::make_unique<ForeignDesktop>(
          (L"desktop life=120000 origin=" + std::to_wstring(origin.x) + L"," + std::to_wstring(origin.y))
              .c_str());
      ASSERT_NE(nullptr, desktop_->Window("listview")) << "the fake shell made no desktop";
    }
    // calendar.ini as an earlier version wrote it, the place as a point of the virtual screen, or
    // with the case's spot beside it.
    std::string ini = kivtest::ReadBytes(GetCalendarIniPath().GetData());
    const size_t section = ini.find("[window]");
    ASSERT_NE(std::string::npos, section) << ini;
    ini.insert(ini.find('\n', section) + 1,
               "pos=" + PointText(spotCase.place) + "\r\nplaced=1\r\n" + spotCase.spotLines);
    ASSERT_TRUE(kivtest::WriteBytes(GetCalendarIniPath().GetData(), ini));
  }

  void TearDown() override {
    const KivLib::CKivString config = GetConfigFilePath();
    if (frame_) quillmeretest::EndStartedFrame(*frame_);
    frame_.reset();
    CMainFrame::SetFrameSeams(nullptr);
    desktop_.reset();
    SetMonitorSource(nullptr);
    SetSystemVersionSource(nullptr);
    SetNtVersionNumbersSource(nullptr);
    ::DeleteFileW(GetCalendarIniPath());
    ::DeleteFileW(config);
  }

  CDesktopCalendar* Calendar() const { return frame_ ? frame_->m_pCalendar : nullptr; }

  void Start() {
    frame_ = std::make_unique<quillmeretest::CRecordingFrame>();
    KivLib::CResourceManager::SetMainWindow(frame_.get());
    ASSERT_NE(nullptr, frame_->CreateFrameWindow());
    ::KillTimer(frame_->GetHWND(), TIMER_CHECKCOMPANION);
    ASSERT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [this] {
      return Calendar() && Calendar()->IsWindow() && Calendar()->IsVisible();
    })) << "the start showed no calendar";
    if (GetParam().mode == DISPLAYMODE_EMBEDDED) {
      ASSERT_EQ(desktop_->Window("listview"), ::GetAncestor(Calendar()->GetHWND(), GA_PARENT));
    }
  }

  RECT Seen() const {
    if (Calendar() && Calendar()->IsWindow()) return Calendar()->GetWindowRect();
    ADD_FAILURE() << "no calendar window";
    return {};
  }

  // The calendar is seen at the point: at once where a message came after the shell's move, else
  // once the calendar has seen the change itself.
  void ExpectSeenAt(POINT at, bool atOnce) {
    const auto there = [&] { return Seen().left == at.x && Seen().top == at.y; };
    if (!atOnce) PumpMessagesUntil(kivtest::kEventWaitMs, there);
    const RECT seen = Seen();
    EXPECT_EQ(PointText(at), PointText({seen.left, seen.top})) << "where its spot is, and where it is";
  }

  void MoveDesktop(POINT origin) {
    ASSERT_TRUE(quillmeretest::MoveDesktop(*desktop_, origin)) << "the shell's desktop did not move";
  }

  // The shell's move (see Order); at the top level the system keeps the window's offset from the
  // corner of the monitor it was seen on before the change.
  void ShellMoves(const MONITORS& before, POINT corner) {
    if (GetParam().mode == DISPLAYMODE_EMBEDDED) {
      ASSERT_NO_FATAL_FAILURE(MoveDesktop(Origin(g_monitors)));
      return;
    }
    if (GetParam().order == NOTHING_AFTER_MOVE) return;
    for (const tagMONITORAREA& monitor : before) {
      if (!::PtInRect(&monitor.rcMonitor, corner)) continue;
      // The system moves windows only off a monitor whose corner has new numbers.
      const tagMONITORAREA* now = Named(g_monitors, monitor.szDevice);
      if (!now ||
          (now->rcMonitor.left == monitor.rcMonitor.left && now->rcMonitor.top == monitor.rcMonitor.top))
        return;
      ::SetWindowPos(Calendar()->GetHWND(), nullptr, corner.x - monitor.rcMonitor.left + now->rcMonitor.left,
                     corner.y - monitor.rcMonitor.top + now->rcMonitor.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return;
    }
  }

  void ChangeMonitors(const MONITORS& monitors) {
    const MONITORS before = g_monitors;
    const RECT seen = Seen();
    const POINT corner = {seen.left, seen.top};
    g_monitors = monitors;
    const HWND frame = frame_->GetHWND();
    const auto displayChange = [&] { ::SendMessageW(frame, WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 1024)); };
    const auto workAreaChange = [&] { ::SendMessageW(frame, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0); };
    switch (GetParam().order) {
      case SHELL_FIRST:
        ASSERT_NO_FATAL_FAILURE(ShellMoves(before, corner));
        displayChange();
        workAreaChange();
        break;
      case FRAME_FIRST:
        displayChange();
        ASSERT_NO_FATAL_FAILURE(ShellMoves(before, corner));
        workAreaChange();
        break;
      case NOTHING_AFTER_MOVE:
        displayChange();
        ASSERT_NO_FATAL_FAILURE(ShellMoves(before, corner));
        break;
    }
  }

  // The user ends the program: calendar.ini holds the place, as the point and as the monitor the
  // calendar is seen on. (Its offset there is the spot's, which a smaller monitor keeps for the
  // old resolution's return; the start after the exit shows that it holds.)
  void ExitAndExpectSaved(POINT place) {
    EXPECT_TRUE(CommandFromPool(*frame_, "/system?cmd=exit"));
    EXPECT_TRUE(quillmeretest::PumpUntilQuit());
    if (frame_->IsWindow()) ::DestroyWindow(frame_->GetHWND());
    frame_.reset();
    std::string saved = kivtest::ReadBytes(GetCalendarIniPath().GetData());
    saved.erase(std::remove(saved.begin(), saved.end(), '\r'), saved.end());
    EXPECT_NE(std::string::npos, saved.find("\npos=" + PointText(place) + "\n")) << saved;
    for (const tagMONITORAREA& monitor : g_monitors) {
      if (!::PtInRect(&monitor.rcMonitor, place)) continue;
      const std::string device(monitor.szDevice, monitor.szDevice + wcslen(monitor.szDevice));
      EXPECT_NE(std::string::npos, saved.find("\nmonitor=" + device + "\n")) << saved;
    }
  }

  quillmeretest::CProgramWideState programWide_;
  quillmeretest::ShippedCalendarFolder calendarFiles_;
  std::unique_ptr<quillmeretest::CRecordingFrame> frame_;
  std::unique_ptr<ForeignDesktop> desktop_;
};

TEST_P(MonitorSpots, TheCalendarStaysOnItsSpotOfItsMonitor) {
  const tagSPOTCASE& spotCase = Cases()[GetParam().caseIndex];
  ASSERT_NO_FATAL_FAILURE(Start());
  ExpectSeenAt(spotCase.place, true);
  POINT last = spotCase.place;
  for (const tagSTEP& step : spotCase.steps) {
    switch (step.kind) {
      case STEP_CHANGE: {
        SCOPED_TRACE("the display settings change");
        ASSERT_NO_FATAL_FAILURE(ChangeMonitors(step.monitors));
        ExpectSeenAt(step.seen, GetParam().order != NOTHING_AFTER_MOVE);
        break;
      }
      case STEP_RESTART: {
        SCOPED_TRACE("the display settings change while the program is not running");
        ExitAndExpectSaved(last);
        g_monitors = step.monitors;
        if (desktop_) {
          ASSERT_NO_FATAL_FAILURE(MoveDesktop(Origin(g_monitors)));
        }
        ASSERT_NO_FATAL_FAILURE(Start());
        ExpectSeenAt(step.seen, true);
        break;
      }
      case STEP_DRAG: {
        SCOPED_TRACE("the user drags the calendar");
        ASSERT_EQ("", quillmeretest::DragWindowTo(Calendar()->GetHWND(), step.seen));
        break;
      }
    }
    last = step.seen;
  }
  ExitAndExpectSaved(last);
  SCOPED_TRACE("started again");
  ASSERT_NO_FATAL_FAILURE(Start());
  ExpectSeenAt(last, true);
}

INSTANTIATE_TEST_SUITE_P(InEachModeAndOrder, MonitorSpots, testing::ValuesIn(SpotRows()),
                         [](const testing::TestParamInfo<tagSPOTROW>& info) { return RowText(info.param); });

}  // namespace monitor_spots
