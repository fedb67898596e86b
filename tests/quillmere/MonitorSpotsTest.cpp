// The calendar stays on its spot of the monitor where the user left it, whatever the display
// settings do to the virtual-screen numbers: another monitor made the primary (with the calendar
// on the old primary, and on the new one), the monitors rearranged with the calendar on the one
// that moves, a smaller resolution on its monitor (also one that leaves it off every monitor, and
// back), its monitor gone and back (across an exit, a start without it and a remake too, the
// primary among them, and with a new instance of who it is), the primary changed while it is gone,
// its monitor given another device name, and a restart after the primary changed. Each in each
// display mode and in each order of the shell's or the system's move and the system's messages;
// the exit writes the place, and the start after it shows the calendar there. Only the user's drag
// and another program's move while the monitors stay as they are make a new place meanwhile.
//
// The monitors are those the program reads through its monitor list, named and told apart as the
// system does it; the shell's desktop is the fake shell's, moved from outside as a shell spans it
// over the new virtual screen. The test display has one screen and Wine moves nothing when the list
// changes, so the layouts lie within the screen's 1280 x 1024, every spot the rows expect on it:
// Wine may end a program whose layered child lies wholly off its screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/ResourceTestSupport.h"
#include "kivlib/core/ResourceManager.h"
#include "quillmere/FrameTestSupport.h"
#include "quillmere/MessagePump.h"
#include "quillmere/MonitorTestSupport.h"
#include "quillmere/PlatformProbes.h"
#include "quillmere/ShippedProgram.h"
#include "quillmere/SkinTestSupport.h"
#include "support/ForeignDesktop.h"
#include "support/ScopedRestore.h"

namespace monitor_spots {

using kivtest::ForeignDesktop;
using quillmeretest::CommandFromPool;
using quillmeretest::PumpMessagesUntil;

constexpr wchar_t kFirst[] = L"\\\\.\\DISPLAY1";
constexpr wchar_t kSecond[] = L"\\\\.\\DISPLAY2";

// Who the two monitors of the layouts are, whatever device names they have.
constexpr wchar_t kLeftHand[] = L"MONITOR\\ABC0101\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0000";
constexpr wchar_t kRightHand[] = L"MONITOR\\XYZ0202\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001";
// The second one as Windows enumerates it anew (another port, a new driver): the same make and model
// with another instance.
constexpr wchar_t kRightHandAnew[] = L"MONITOR\\XYZ0202\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0004";
constexpr wchar_t kThirdHand[] = L"MONITOR\\QRS0303\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0002";

tagMONITORAREA Monitor(const wchar_t* device, RECT rect, bool primary, const wchar_t* id) {
  tagMONITORAREA monitor = {rect, rect, primary};
  wcsncpy(monitor.szDevice, device, CCHDEVICENAME - 1);
  wcsncpy(monitor.szId, id, 127);
  return monitor;
}

// The first monitor of the layouts is the first-hand one, the second the other, unless a layout
// says otherwise.
tagMONITORAREA Monitor(const wchar_t* device, RECT rect, bool primary) {
  return Monitor(device, rect, primary, wcscmp(device, kFirst) == 0 ? kLeftHand : kRightHand);
}

using MONITORS = std::vector<tagMONITORAREA>;

// What the program reads as the monitors attached now.
MONITORS g_monitors;

bool ListedMonitors(MONITORS& monitors) {
  monitors = g_monitors;
  return true;
}

// The monitor among the monitors that is the one given, as Windows knows it: by who it is, or by its
// device name where it reports no identity.
const tagMONITORAREA* Same(const MONITORS& monitors, const tagMONITORAREA& monitor) {
  for (const tagMONITORAREA& other : monitors)
    if (monitor.szId[0] ? wcscmp(other.szId, monitor.szId) == 0
                        : wcscmp(other.szDevice, monitor.szDevice) == 0)
      return &other;
  return nullptr;
}

// Each line of lines, each ending in a newline, is a line of calendar.ini's text, in any order.
void ExpectLines(const std::string& text, const char* lines) {
  for (const char* line = lines; *line;) {
    const char* end = std::strchr(line, '\n');
    EXPECT_NE(std::string::npos, text.find("\n" + std::string(line, end + 1))) << text;
    line = end + 1;
  }
}

// Where a window at the rectangle goes to be whole on the work area.
POINT WholeOn(const RECT& work, const RECT& window) {
  return {std::max(work.left, std::min(window.left, work.right - (window.right - window.left))),
          std::max(work.top, std::min(window.top, work.bottom - (window.bottom - window.top)))};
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
  STEP_DRAG,     // the user drags the calendar to the point
  STEP_REMAKE,   // the user chooses 总在最前 from the tray menu, which makes the calendar anew
  STEP_OUTSIDE   // another program moves the calendar to the point, the monitors as they were
};

struct tagSTEP {
  StepKind kind;
  MONITORS monitors;  // after a change or a restart
  POINT seen;         // where the calendar is seen afterwards (the drop, for a drag)
  // The spot an exit after the step must write, as its lines of calendar.ini; null for the
  // monitor the calendar is seen on, at the offset where it is seen.
  const char* kept = nullptr;
};

enum CaseModes { ALL_MODES, EMBEDDED_ONLY, NORMAL_ONLY };

struct tagSPOTCASE {
  const char* name;
  CaseModes modes;
  MONITORS start;
  POINT place;  // where the calendar starts: calendar.ini's pos, as an earlier version wrote it
  std::vector<tagSTEP> steps;
  std::string spotLines = "";  // calendar.ini's lines of a spot on a monitor beside pos
  // Each order of the moves and the messages matters, a start without the monitors of the first
  // change included.
  bool eachOrder = false;
  const char* pos = nullptr;  // pos's text in calendar.ini, when not the place's
  // At the top level, also the order in which the calendar's tick sees the new monitors before the
  // system moves it and any message tells of the change.
  bool tickFirst = false;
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
// The same two monitors as in kRight after a reboot that dealt their device names the other way.
const MONITORS kRightNamesTraded = {Monitor(kSecond, {0, 0, 720, 1024}, true, kLeftHand),
                                    Monitor(kFirst, {720, 0, 1280, 768}, false, kRightHand)};
// The other monitor of kBesides under a new device name, dragged below the primary meanwhile.
const MONITORS kBelowRenamed = {Monitor(kFirst, {0, 0, 720, 560}, true),
                                Monitor(L"\\\\.\\DISPLAY3", {0, 560, 560, 1020}, false, kRightHand)};
// Two monitors that report one device name and no identity.
const MONITORS kRightOneName = {Monitor(kFirst, {0, 0, 720, 1024}, true, L""),
                                Monitor(kFirst, {720, 0, 1280, 768}, false, L"")};
// A monitor 560 x 1024 right of the primary, then set to 560 x 480 (a game's full-screen mode).
const MONITORS kTall = {Monitor(kFirst, {0, 0, 720, 1024}, true),
                        Monitor(kSecond, {720, 0, 1280, 1024}, false)};
const MONITORS kTallLow = {Monitor(kFirst, {0, 0, 720, 1024}, true),
                           Monitor(kSecond, {720, 0, 1280, 480}, false)};
// One monitor at 1280 x 1024, then at 800 x 600.
const MONITORS kOne = {Monitor(kFirst, {0, 0, 1280, 1024}, true)};
const MONITORS kOneLow = {Monitor(kFirst, {0, 0, 800, 600}, true)};
// A laptop docked is kRight: the external monitor the primary, the panel right of it. Undocked, the
// panel alone, under its own name or under the external monitor's.
const MONITORS kPanelAlone = {Monitor(kSecond, {0, 0, 560, 768}, true)};
const MONITORS kPanelAsFirst = {Monitor(kFirst, {0, 0, 560, 768}, true, kRightHand)};
// kRight with a third monitor left of the primary; without the one right of it; and the third made
// the primary.
const MONITORS kThree = {Monitor(kFirst, {0, 0, 720, 1024}, true),
                         Monitor(kSecond, {720, 0, 1280, 768}, false),
                         Monitor(L"\\\\.\\DISPLAY3", {-560, 0, 0, 768}, false, kThirdHand)};
const MONITORS kThreeLessRight = {kThree[0], kThree[2]};
const MONITORS kThirdPrimary = {Monitor(L"\\\\.\\DISPLAY3", {0, 0, 560, 768}, true, kThirdHand),
                                Monitor(kFirst, {560, 0, 1280, 1024}, false)};
// kRight's second monitor back under its name, enumerated anew; then made the primary.
const MONITORS kRightAnew = {Monitor(kFirst, {0, 0, 720, 1024}, true),
                             Monitor(kSecond, {720, 0, 1280, 768}, false, kRightHandAnew)};
const MONITORS kRightAnewNowPrimary = {Monitor(kSecond, {0, 0, 560, 768}, true, kRightHandAnew),
                                       Monitor(kFirst, {-720, 0, 0, 1024}, false)};

// What calendar.ini keeps of the calendar at 760,100 on the monitor right of the primary.
constexpr char kKeptRight[] =
    "monitor=\\\\.\\DISPLAY2\nmonitorid=MONITOR\\XYZ0202\\{4d36e96e-e325-11ce-bfc1-"
    "08002be10318}\\0001\nmonitorpos=40,100\nmonitorsize=560,768\n";
// Of the calendar at 760,560 on kTall's second monitor, at 800,604 on kOne's and at 100,150 on the
// docked laptop's external monitor, and the last as an earlier version kept it.
constexpr char kKeptTall[] =
    "monitor=\\\\.\\DISPLAY2\nmonitorid=MONITOR\\XYZ0202\\{4d36e96e-e325-11ce-bfc1-"
    "08002be10318}\\0001\nmonitorpos=40,560\nmonitorsize=560,1024\n";
constexpr char kKeptOne[] =
    "monitor=\\\\.\\DISPLAY1\nmonitorid=MONITOR\\ABC0101\\{4d36e96e-e325-11ce-bfc1-"
    "08002be10318}\\0000\nmonitorpos=800,604\nmonitorsize=1280,1024\n";
constexpr char kKeptExternal[] =
    "monitor=\\\\.\\DISPLAY1\nmonitorid=MONITOR\\ABC0101\\{4d36e96e-e325-11ce-bfc1-"
    "08002be10318}\\0000\nmonitorpos=100,150\nmonitorsize=720,1024\n";
constexpr char kKeptExternalOlder[] = "monitor=\\\\.\\DISPLAY1\nmonitorpos=100,150\nmonitorsize=720,1024\n";

// The lines of a [window] whose monitor key names the monitor right of the primary, with an offset
// and a size as given; a null text leaves its key out.
std::string DamagedSpot(const char* offset, const char* size) {
  std::string lines = "monitor=\\\\.\\DISPLAY2\r\n";
  if (offset) lines += std::string("monitorpos=") + offset + "\r\n";
  if (size) lines += std::string("monitorsize=") + size + "\r\n";
  return lines;
}

const std::vector<tagSPOTCASE>& Cases() {
  // The calendar at 760,100 on the monitor right of the primary, and that monitor unplugged: the
  // system puts the calendar whole on the primary, which is not the user's move.
  const tagSTEP itsMonitorGoes = {STEP_CHANGE, kPrimaryOnly, {240, 100}, kKeptRight};
  const tagSTEP itComesBack = {STEP_CHANGE, kRight, {760, 100}};
  static const std::vector<tagSPOTCASE> cases = {
      {"other_made_primary_calendar_on_old_primary",
       ALL_MODES,
       kOtherLeft,
       {100, 150},
       {{STEP_CHANGE, kOtherLeftNowPrimary, {660, 150}}}},
      {"other_made_primary_calendar_on_it",
       ALL_MODES,
       kOtherRight,
       {800, 100},
       {{STEP_CHANGE, kOtherRightNowPrimary, {200, 100}}}},
      {"monitors_rearranged_calendar_on_the_one_that_moves",
       ALL_MODES,
       kBesides,
       {760, 20},
       {{STEP_CHANGE, kBelow, {40, 580}}}},
      // Wholly on its monitor before, and whole on it at the nearest place after.
      {"smaller_resolution_on_its_monitor",
       ALL_MODES,
       kRight,
       {780, 300},
       {{STEP_CHANGE, kRightSmaller, {720, 180}}}},
      {"restart_after_the_primary_changed",
       ALL_MODES,
       kOtherLeft,
       {100, 150},
       {{STEP_RESTART, kOtherLeftNowPrimary, {660, 150}}}},
      // On the nearest monitor, whole, while its own is gone; back on its spot when it returns.
      {"its_monitor_goes_and_comes_back", ALL_MODES, kRight, {760, 100}, {itsMonitorGoes, itComesBack}},
      // An exit while it is gone writes the spot, and the start after it keeps it for its return.
      {"its_monitor_goes_the_program_restarts_and_it_comes_back",
       ALL_MODES,
       kRight,
       {760, 100},
       {itsMonitorGoes, {STEP_RESTART, kPrimaryOnly, {240, 100}, kKeptRight}, itComesBack}},
      {"its_monitor_goes_and_is_back_at_the_next_start",
       ALL_MODES,
       kRight,
       {760, 100},
       {itsMonitorGoes, {STEP_RESTART, kRight, {760, 100}}}},
      // The laptop starts undocked, twice, then the monitor comes.
      {"starts_without_its_monitor_which_comes_later",
       ALL_MODES,
       kRight,
       {760, 100},
       {{STEP_RESTART, kPrimaryOnly, {240, 100}, kKeptRight},
        {STEP_RESTART, kPrimaryOnly, {240, 100}, kKeptRight},
        itComesBack}},
      {"made_anew_from_the_tray_while_its_monitor_is_gone",
       ALL_MODES,
       kRight,
       {760, 100},
       {itsMonitorGoes, {STEP_REMAKE, {}, {240, 100}, kKeptRight}, itComesBack}},
      // Unless the user moved it meanwhile: then it stays where the user put it.
      {"moved_by_the_user_while_its_monitor_is_gone",
       ALL_MODES,
       kRight,
       {760, 100},
       {itsMonitorGoes, {STEP_DRAG, {}, {50, 60}}, {STEP_CHANGE, kRight, {50, 60}}}},
      // A press on the calendar's caption that moves nothing is no move of the user's.
      {"pressed_without_a_move_while_its_monitor_is_gone",
       ALL_MODES,
       kRight,
       {760, 100},
       {itsMonitorGoes, {STEP_DRAG, {}, {240, 100}, kKeptRight}, itComesBack}},
      // A file whose monitor is not attached at the start: the place is where pos shows, until the
      // monitor comes.
      {"file_names_a_monitor_not_attached",
       ALL_MODES,
       kPrimaryOnly,
       {100, 150},
       {{STEP_CHANGE, kRight, {760, 30}}},
       "monitor=\\\\.\\DISPLAY2\r\nmonitorpos=40,30\r\nmonitorsize=560,768\r\n"},
      // Who a monitor is holds when a reboot deals the device names anew or gives one another.
      {"device_names_traded_between_runs",
       ALL_MODES,
       kRight,
       {760, 100},
       {{STEP_RESTART, kRightNamesTraded, {760, 100}}}},
      {"device_name_changed_between_runs",
       ALL_MODES,
       kBesides,
       {760, 20},
       {{STEP_RESTART, kBelowRenamed, {40, 580}}}},
      // A name two monitors share, with nothing else to tell them apart, finds neither.
      {"two_monitors_share_a_device_name",
       ALL_MODES,
       kRightOneName,
       {760, 100},
       {{STEP_RESTART, kRightOneName, {760, 100}}},
       "monitor=\\\\.\\DISPLAY1\r\nmonitorpos=140,200\r\nmonitorsize=560,768\r\n"},
      // A hand-edited or damaged spot reads by pos.
      {"spot_without_offset", NORMAL_ONLY, kRight, {100, 150}, {}, DamagedSpot(nullptr, "560,768")},
      {"spot_with_garbled_offset", NORMAL_ONLY, kRight, {100, 150}, {}, DamagedSpot("forty,30", "560,768")},
      {"spot_with_huge_offset",
       NORMAL_ONLY,
       kRight,
       {100, 150},
       {},
       DamagedSpot("99999999999,30", "560,768")},
      {"spot_without_size", NORMAL_ONLY, kRight, {100, 150}, {}, DamagedSpot("40,30", nullptr)},
      {"spot_with_garbled_size", NORMAL_ONLY, kRight, {100, 150}, {}, DamagedSpot("40,30", "560x768")},
      {"spot_with_huge_size", NORMAL_ONLY, kRight, {100, 150}, {}, DamagedSpot("40,30", "4294967297,768")},
      {"spot_with_no_size", NORMAL_ONLY, kRight, {100, 150}, {}, DamagedSpot("40,30", "0,0")},
      {"garbled_pos_beside_an_intact_spot",
       NORMAL_ONLY,
       kRight,
       {760, 30},
       {},
       "monitor=\\\\.\\DISPLAY2\r\nmonitorid=MONITOR\\XYZ0202\\{4d36e96e-e325-11ce-bfc1-08002be10318}"
       "\\0001\r\n"
       "monitorpos=40,30\r\nmonitorsize=560,768\r\n",
       false,
       "seven,30"},
      // A lower resolution leaves the calendar off every monitor, and the system puts it whole onto
      // its monitor's work area: the program's own squeeze puts it there too. The resolution comes
      // back within the run, or after an exit while it is low.
      {"lower_resolution_on_the_second_monitor_and_back",
       ALL_MODES,
       kTall,
       {760, 560},
       {{STEP_CHANGE, kTallLow, {760, 60}, kKeptTall}, {STEP_CHANGE, kTall, {760, 560}}}},
      {"lower_resolution_on_the_second_monitor_an_exit_and_back",
       ALL_MODES,
       kTall,
       {760, 560},
       {{STEP_CHANGE, kTallLow, {760, 60}, kKeptTall}, {STEP_RESTART, kTall, {760, 560}}}},
      {"lower_resolution_on_one_monitor_and_back",
       ALL_MODES,
       kOne,
       {800, 604},
       {{STEP_CHANGE, kOneLow, {320, 180}, kKeptOne}, {STEP_CHANGE, kOne, {800, 604}}}},
      {"lower_resolution_on_one_monitor_an_exit_and_back",
       ALL_MODES,
       kOne,
       {800, 604},
       {{STEP_CHANGE, kOneLow, {320, 180}, kKeptOne}, {STEP_RESTART, kOne, {800, 604}}}},
      // A laptop undocked and docked again: the external monitor, the primary, goes and comes back,
      // and the system moves the calendar along with the panel's new numbers.
      {"the_primary_goes_and_comes_back",
       ALL_MODES,
       kRight,
       {100, 150},
       {{STEP_CHANGE, kPanelAlone, {80, 150}, kKeptExternal}, {STEP_CHANGE, kRight, {100, 150}}},
       "",
       false,
       nullptr,
       true},
      {"started_while_the_primary_is_away_which_comes_back",
       ALL_MODES,
       kRight,
       {100, 150},
       {{STEP_RESTART, kPanelAlone, {80, 150}}, {STEP_CHANGE, kRight, {100, 150}}},
       "",
       true},
      // While its monitor is away the calendar keeps to the monitor it shows on.
      {"the_primary_changes_while_its_monitor_is_away",
       ALL_MODES,
       kThree,
       {760, 100},
       {{STEP_CHANGE, kThreeLessRight, {240, 100}, kKeptRight},
        {STEP_CHANGE, kThirdPrimary, {800, 100}, kKeptRight},
        {STEP_CHANGE, kThree, {760, 100}}}},
      // Who a monitor is keeps its make and model when Windows enumerates it anew.
      {"its_monitor_comes_back_anew_under_its_name",
       ALL_MODES,
       kRight,
       {760, 100},
       {itsMonitorGoes,
        {STEP_CHANGE, kRightAnew, {760, 100}},
        {STEP_CHANGE, kRightAnewNowPrimary, {40, 100}}}},
      // The panel of a laptop started undocked has the external monitor's name and is another
      // monitor; docked, the calendar is on the external one.
      {"the_undocked_panel_has_the_external_monitors_name",
       ALL_MODES,
       kRight,
       {100, 150},
       {{STEP_RESTART, kPanelAsFirst, {80, 150}, kKeptExternal},
        {STEP_RESTART, kPanelAsFirst, {80, 150}, kKeptExternal},
        {STEP_CHANGE, kRight, {100, 150}}},
       "",
       true},
      {"the_undocked_panel_has_the_name_of_an_older_files_monitor",
       ALL_MODES,
       kPanelAsFirst,
       {80, 150},
       {{STEP_RESTART, kPanelAsFirst, {80, 150}, kKeptExternalOlder}, {STEP_CHANGE, kRight, {100, 150}}},
       "monitor=\\\\.\\DISPLAY1\r\nmonitorpos=100,150\r\nmonitorsize=720,1024\r\n",
       true},
      // The port, a tool or a script placing the calendar while the monitors stay as they are.
      {"another_program_moves_it", ALL_MODES, kRight, {760, 100}, {{STEP_OUTSIDE, {}, {100, 200}}}},
  };
  return cases;
}

// How a change reaches the program. The shell's move is the shell spanning the desktop over the new
// virtual screen for an embedded calendar; for a calendar at the top level it is the system moving
// the window to the same spot of its monitor in the new numbers, as Windows does and Wine does not.
enum Order {
  SHELL_FIRST,         // the shell's move, then the display change and the work area's
  FRAME_FIRST,         // the display change, the shell's move, then the work area's change
  NOTHING_AFTER_MOVE,  // the display change, then the shell's move (none at the top level, as under
                       // Wine), and nothing more comes
  TICK_FIRST           // once the last change has settled: the calendar's tick, the shell's move, the
                       // display change, the work area's
};

struct tagSPOTROW {
  const tagSPOTCASE* spotCase;
  int mode;
  Order order;
};

const char* ModeName(int mode) {
  return mode == DISPLAYMODE_TOPMOST ? "topmost" : mode == DISPLAYMODE_EMBEDDED ? "embedded" : "normal";
}

const char* OrderName(Order order) {
  return order == SHELL_FIRST          ? "shell_first"
         : order == FRAME_FIRST        ? "frame_first"
         : order == NOTHING_AFTER_MOVE ? "nothing_after_move"
                                       : "tick_first";
}

std::string RowText(const tagSPOTROW& row) {
  return std::string(row.spotCase->name) + "_" + ModeName(row.mode) + "_" + OrderName(row.order);
}

void PrintTo(const tagSPOTROW& row, std::ostream* out) { *out << RowText(row); }

std::vector<tagSPOTROW> SpotRows() {
  std::vector<tagSPOTROW> rows;
  for (const tagSPOTCASE& spotCase : Cases())
    for (int mode : {DISPLAYMODE_NORMAL, DISPLAYMODE_TOPMOST, DISPLAYMODE_EMBEDDED}) {
      const CaseModes modes = spotCase.modes;
      if ((modes == EMBEDDED_ONLY && mode != DISPLAYMODE_EMBEDDED) ||
          (modes == NORMAL_ONLY && mode != DISPLAYMODE_NORMAL))
        continue;
      for (Order order : {SHELL_FIRST, FRAME_FIRST, NOTHING_AFTER_MOVE, TICK_FIRST}) {
        if (order == TICK_FIRST && (!spotCase.tickFirst || mode == DISPLAYMODE_EMBEDDED)) continue;
        // A restart sees the settings as they are, in whatever order they came, and a monitor right
        // of the primary that comes moves no desktop.
        const std::vector<tagSTEP>& steps = spotCase.steps;
        const bool changes = std::any_of(steps.begin(), steps.end(),
                                         [](const tagSTEP& step) { return step.kind == STEP_CHANGE; });
        const bool anyOrder =
            !changes ||
            (!spotCase.eachOrder && (steps.front().kind == STEP_RESTART || !spotCase.spotLines.empty()));
        if (anyOrder && order != SHELL_FIRST) continue;
        rows.push_back({&spotCase, mode, order});
      }
    }
  return rows;
}

class MonitorSpots : public testing::TestWithParam<tagSPOTROW> {
 protected:
  void SetUp() override {
    const tagSPOTCASE& spotCase = *GetParam().spotCase;
    quillmeretest::InstallFakePlatform();
    KivLib::CResourceManager::m_hInstance = ::GetModuleHandleW(nullptr);
    ::CreateDirectoryW(KivLib::CResourceManager::GetInstancePath() + L"data", nullptr);
    ASSERT_TRUE(calendarFiles_.Laid());
    mode_ = GetParam().mode;
    ASSERT_EQ("", quillmeretest::LayShippedSettings(mode_));
    SetSystemVersionSource(quillmeretest::ReportsWindows8);
    SetNtVersionNumbersSource(quillmeretest::ReportsWindows10);
    g_monitors = spotCase.start;
    SetMonitorSource(ListedMonitors);
    if (mode_ == DISPLAYMODE_EMBEDDED) {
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
               "pos=" + (spotCase.pos ? spotCase.pos : PointText(spotCase.place)) + "\r\nplaced=1\r\n" +
                   spotCase.spotLines);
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
    if (mode_ == DISPLAYMODE_EMBEDDED) {
      ASSERT_EQ(desktop_->Window("listview"), ::GetAncestor(Calendar()->GetHWND(), GA_PARENT));
    }
  }

  // The user chooses 总在最前 from the tray menu's calendar entries, which makes the calendar anew
  // in the mode that choice leads to.
  void ChooseTopmostFromTheTray() {
    CDesktopCalendar* old = Calendar();
    ASSERT_TRUE(quillmeretest::ChooseFromTraySubMenu(*frame_, L"calendar", L"11112"))
        << "no 总在最前 in the tray menu";
    ASSERT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [&] {
      return Calendar() && Calendar() != old && Calendar()->IsWindow() && Calendar()->IsVisible();
    })) << "the choice made no calendar anew";
    mode_ = mode_ == DISPLAYMODE_TOPMOST ? DISPLAYMODE_NORMAL : DISPLAYMODE_TOPMOST;
    EXPECT_EQ(mode_, Calendar()->m_nDisplayMode);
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

  // The system moves the calendar from outside, as another program would.
  void MoveFromOutside(POINT to) {
    ::SetWindowPos(Calendar()->GetHWND(), nullptr, to.x, to.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // The shell's move (see Order); at the top level the system keeps the window's offset from the
  // corner of the monitor it was seen on before the change, puts a window whose monitor went whole
  // onto the primary, and one that a new mode leaves off every monitor whole onto its monitor.
  void ShellMoves(const MONITORS& before, POINT corner) {
    if (mode_ == DISPLAYMODE_EMBEDDED) {
      ASSERT_NO_FATAL_FAILURE(MoveDesktop(Origin(g_monitors)));
      return;
    }
    if (GetParam().order == NOTHING_AFTER_MOVE) return;
    const RECT seen = Seen();
    for (const tagMONITORAREA& monitor : before) {
      if (!::PtInRect(&monitor.rcMonitor, corner)) continue;
      const tagMONITORAREA* now = Same(g_monitors, monitor);
      if (!now) return MoveFromOutside(WholeOn(g_monitors.front().rcWork, seen));
      if (now->rcMonitor.left != monitor.rcMonitor.left || now->rcMonitor.top != monitor.rcMonitor.top)
        return MoveFromOutside({corner.x - monitor.rcMonitor.left + now->rcMonitor.left,
                                corner.y - monitor.rcMonitor.top + now->rcMonitor.top});
      if (std::none_of(g_monitors.begin(), g_monitors.end(), [&](const tagMONITORAREA& any) {
            RECT shared = {};
            return ::IntersectRect(&shared, &seen, &any.rcMonitor) != FALSE;
          }))
        MoveFromOutside(WholeOn(now->rcWork, seen));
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
      case TICK_FIRST:
        // Long after the last change, which has settled: only the tick can tell this one.
        ::SendMessageW(Calendar()->GetHWND(), WM_TIMER, TIMER_DISPLAYSETTLE, 0);
        ::SendMessageW(Calendar()->GetHWND(), WM_TIMER, TIMER_CLOCK, 0);
        ASSERT_NO_FATAL_FAILURE(ShellMoves(before, corner));
        displayChange();
        workAreaChange();
        break;
    }
  }

  // The user ends the program: calendar.ini holds the place, as the point and as the spot the
  // calendar keeps, kept lines of the file, else the monitor the calendar is seen on. (Its offset
  // there is the spot's, which a smaller monitor keeps for the old resolution's return; the start
  // after the exit shows that it holds.)
  void ExitAndExpectSaved(POINT place, const char* kept) {
    EXPECT_TRUE(CommandFromPool(*frame_, "/system?cmd=exit"));
    EXPECT_TRUE(quillmeretest::PumpUntilQuit());
    if (frame_->IsWindow()) ::DestroyWindow(frame_->GetHWND());
    frame_.reset();
    std::string saved = kivtest::ReadBytes(GetCalendarIniPath().GetData());
    saved.erase(std::remove(saved.begin(), saved.end(), '\r'), saved.end());
    EXPECT_NE(std::string::npos, saved.find("\npos=" + PointText(place) + "\n")) << saved;
    if (kept) {
      ExpectLines(saved, kept);
      return;
    }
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
  // The display mode the calendar is in now.
  int mode_ = DISPLAYMODE_NORMAL;
};

TEST_P(MonitorSpots, TheCalendarStaysOnItsSpotOfItsMonitor) {
  const tagSPOTCASE& spotCase = *GetParam().spotCase;
  ASSERT_NO_FATAL_FAILURE(Start());
  ExpectSeenAt(spotCase.place, true);
  POINT last = spotCase.place;
  const char* lastKept = nullptr;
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
        ExitAndExpectSaved(last, lastKept);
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
      case STEP_REMAKE: {
        SCOPED_TRACE("the calendar is made anew");
        ASSERT_NO_FATAL_FAILURE(ChooseTopmostFromTheTray());
        ExpectSeenAt(step.seen, true);
        break;
      }
      case STEP_OUTSIDE: {
        SCOPED_TRACE("another program moves the calendar");
        POINT to = step.seen;
        const HWND parent = ::GetAncestor(Calendar()->GetHWND(), GA_PARENT);
        if (parent != ::GetDesktopWindow()) ::ScreenToClient(parent, &to);
        MoveFromOutside(to);
        ExpectSeenAt(step.seen, true);
        // The clock's tick, which puts the calendar back where its place shows, leaves it there.
        ::SendMessageW(Calendar()->GetHWND(), WM_TIMER, TIMER_CLOCK, 0);
        ExpectSeenAt(step.seen, true);
        break;
      }
    }
    last = step.seen;
    lastKept = step.kept;
  }
  ExitAndExpectSaved(last, lastKept);
  SCOPED_TRACE("started again");
  ASSERT_NO_FATAL_FAILURE(Start());
  ExpectSeenAt(last, true);
}

INSTANTIATE_TEST_SUITE_P(InEachModeAndOrder, MonitorSpots, testing::ValuesIn(SpotRows()),
                         [](const testing::TestParamInfo<tagSPOTROW>& info) { return RowText(info.param); });

// The calendar at 100,150 on the primary of kRight, in normal mode.
const tagSPOTCASE kOnThePrimary = {"on_the_primary", NORMAL_ONLY, kRight, {100, 150}, {}};

class PlaceOnThePrimary : public MonitorSpots {};

// A display change settles for as long as the program asked SetTimer for, from the system's first
// move, before any message tells of the change: until then a move from outside is the system's,
// which the clock's tick and the end of the settling put right, also once the calendar has been put
// back against the new monitors. After it, another program's move is a new place.
TEST_P(PlaceOnThePrimary, MovesFromOutsideAreTheSystemsUntilADisplayChangeSettles) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const quillmeretest::FixedFrameTime time(quillmeretest::Utc(2024, 3, 1, 8, 0));
  const HWND calendar = Calendar()->GetHWND();
  const auto tick = [calendar](UINT_PTR id) { ::SendMessageW(calendar, WM_TIMER, id, 0); };
  // The taskbar comes onto the primary: its work area changes, and nothing else.
  MONITORS taskbar = kRight;
  taskbar[0].rcWork.bottom -= 40;
  g_monitors = taskbar;
  MoveFromOutside({200, 200});
  const auto& timers = quillmeretest::FixedFrameTime::Timers();
  // Windows is done moving windows for a change within a second or two.
  EXPECT_NE(timers.end(), std::find(timers.begin(), timers.end(), std::make_pair(TIMER_DISPLAYSETTLE, 3000u)))
      << "the timers asked for, as id and period: " << testing::PrintToString(timers);
  tick(TIMER_CLOCK);
  ExpectSeenAt({100, 150}, true);
  MoveFromOutside({200, 200});
  tick(TIMER_CLOCK);
  ExpectSeenAt({100, 150}, true);
  MoveFromOutside({200, 200});
  tick(TIMER_DISPLAYSETTLE);
  ExpectSeenAt({100, 150}, true);
  MoveFromOutside({200, 200});
  tick(TIMER_CLOCK);
  ExpectSeenAt({200, 200}, true);
  ExitAndExpectSaved({200, 200}, nullptr);
}

// Asked where the taskbar is, the shell answers a bottom taskbar that ends at x 1190 on kRight: the
// calendar's corner then lies on the primary, 10 pixels left of the second monitor, where the window
// shows almost wholly. What runs meanwhile runs once, as the shell's sent message lets it in.
std::function<void()> g_whileTheShellAnswers;

UINT_PTR WINAPI TaskbarAcrossTheMonitors(DWORD, APPBARDATA* bar) {
  if (g_whileTheShellAnswers) {
    const std::function<void()> meanwhile = std::move(g_whileTheShellAnswers);
    g_whileTheShellAnswers = nullptr;
    meanwhile();
  }
  bar->uEdge = ABE_BOTTOM;
  bar->rc = {0, 728, 1190, 768};
  return TRUE;
}

// The spot the display command's corner makes, on the monitor that shows most of the calendar.
constexpr char kCornerSpot[] =
    "monitor=\\\\.\\DISPLAY2\nmonitorid=MONITOR\\XYZ0202\\{4d36e96e-e325-11ce-bfc1-"
    "08002be10318}\\0001\nmonitorpos=-10,308\nmonitorsize=560,768\n";

// The port's display command shows the hidden calendar at the taskbar's corner, and the session
// ends while the shell tells where the taskbar is: what the session's end writes, and what the exit
// writes once the command has run, is the same spot.
TEST_P(PlaceOnThePrimary, TheDisplayCommandsCornerIsOneSpotLiveAndAtTheSessionsEnd) {
  ASSERT_NO_FATAL_FAILURE(Start());
  CDesktopCalendar::SetTaskbarQuery(TaskbarAcrossTheMonitors);
  const kivtest::ScopedRestore restore([] {
    CDesktopCalendar::SetTaskbarQuery(nullptr);
    g_whileTheShellAnswers = nullptr;
  });
  EXPECT_TRUE(CommandFromPool(*frame_, "/system?cmd=hide"));
  ASSERT_TRUE(PumpMessagesUntil(kivtest::kEventWaitMs, [this] { return !Calendar()->IsVisible(); }));
  std::string atTheEnd;
  g_whileTheShellAnswers = [this, &atTheEnd] {
    const HWND frame = frame_->GetHWND();
    EXPECT_NE(0, ::SendMessageW(frame, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF));
    ::SendMessageW(frame, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    atTheEnd = kivtest::ReadBytes(GetCalendarIniPath().GetData());
  };
  EXPECT_TRUE(CommandFromPool(*frame_, "/calendar?cmd=display"));
  EXPECT_TRUE(quillmeretest::PumpUntilQuit());
  frame_.reset();
  atTheEnd.erase(std::remove(atTheEnd.begin(), atTheEnd.end(), '\r'), atTheEnd.end());
  EXPECT_NE(std::string::npos, atTheEnd.find("\npos=710,308\n")) << atTheEnd;
  {
    SCOPED_TRACE("as the session's end returned");
    ExpectLines(atTheEnd, kCornerSpot);
  }
  std::string saved = kivtest::ReadBytes(GetCalendarIniPath().GetData());
  saved.erase(std::remove(saved.begin(), saved.end(), '\r'), saved.end());
  SCOPED_TRACE("once the program ended");
  ExpectLines(saved, kCornerSpot);
}

INSTANTIATE_TEST_SUITE_P(OnThePrimary, PlaceOnThePrimary,
                         testing::Values(tagSPOTROW{&kOnThePrimary, DISPLAYMODE_NORMAL, SHELL_FIRST}),
                         [](const testing::TestParamInfo<tagSPOTROW>& info) { return RowText(info.param); });

}  // namespace monitor_spots
