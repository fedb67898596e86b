/*
 * Table-driven checks of how the calendar chooses its display mode, the host it is embedded in and
 * its place on the screen. Each decision takes its inputs as plain arguments: mode numbers, system
 * facts, or a window size with a list of monitors. The expected results therefore depend neither
 * on the machine that runs the tests nor on a real window. Each table row is one call with its
 * expected answer, and a failure message names the row. The rows share no state, so their order
 * does not matter.
 */
#include <gtest/gtest.h>

#include <vector>

#include "quillmere/DesktopCalendar.h"
#include "quillmere/DisplayModes.h"

namespace {

TEST(DisplayModes, RequestAgainstCurrentMode) {
  // A frame without a calendar window counts as mode 0.
  const struct {
    // Asking for the mode already current yields 0, as in 1,1 and 7,7, while -1 gives back the
    // current mode, so 2,-1 yields 2. Other requests pass through without a range check, as 7
    // shows.
    int current, requested, expected;
  } cases[] = {
      {1, 1, 0}, {1, 2, 2}, {2, -1, 2}, {0, -1, 0}, {0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {0, 7, 7}, {7, 7, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, ResolveDisplayMode(c.current, c.requested))
        << c.current << " asked " << c.requested;
}

// Version 6.2 decides first, whatever the product type or width. Below it, 32-bit systems get the
// desktop; 64-bit ones get the frame when they are major version 6 and not a workstation, a domain
// controller included, and the shell view otherwise.
TEST(DisplayModes, EmbeddingFollowsVersionProductAndWidth) {
  const BYTE workstation = VER_NT_WORKSTATION, server = VER_NT_SERVER;
  const struct {
    tagEMBEDFACTS facts;
    const wchar_t* caption;
    EmbedHost host;
    bool layered;
  } cases[] = {
      // Windows 8 and later report 6.2 to this program, server or not, 32 or 64 bits.
      {{6, 2, workstation, true}, L"DalvenorW8", EMBEDHOST_LISTVIEW, true},
      {{6, 2, server, false}, L"DalvenorW8", EMBEDHOST_LISTVIEW, true},
      {{6, 1, workstation, false}, L"DalvenorX86", EMBEDHOST_DESKTOP, true},
      {{5, 1, server, false}, L"DalvenorX86", EMBEDHOST_DESKTOP, true},
      {{6, 1, server, true}, L"DalvenorX64-2008", EMBEDHOST_FRAME, true},
      {{6, 0, VER_NT_DOMAIN_CONTROLLER, true}, L"DalvenorX64-2008", EMBEDHOST_FRAME, true},
      {{6, 1, workstation, true}, L"DalvenorX64", EMBEDHOST_SHELLVIEW, false},
      // A 64-bit server of major version 5 is not the 2008 case.
      {{5, 2, server, true}, L"DalvenorX64", EMBEDHOST_SHELLVIEW, false},
  };
  for (const auto& c : cases) {
    const tagEMBEDPLAN plan = PlanEmbedding(c.facts);
    // The product type is a BYTE, which would print as a character without the int conversion.
    SCOPED_TRACE(testing::Message() << c.facts.dwMajorVersion << "." << c.facts.dwMinorVersion << " type "
                                    << int(c.facts.wProductType) << " 64-bit " << c.facts.bNative64Bit);
    // Compares the text of the captions; EXPECT_EQ would compare the two pointers.
    EXPECT_STREQ(c.caption, plan.pstrCaption);
    EXPECT_EQ(c.host, plan.host);
    EXPECT_EQ(c.layered, plan.bLayered);
  }
}

// The monitor layouts users have: one, or a second beside the primary on any side. The primary's
// work area leaves 40 pixels to a taskbar at its bottom.
const tagMONITORAREA kPrimary = {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true};
const tagMONITORAREA kRight = {{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}, false};
// Coordinates are relative to the primary's top left corner, so a monitor to the left has negative
// x values that are valid places.
const tagMONITORAREA kLeft = {{-1280, 0, 0, 1024}, {-1280, 0, 0, 1024}, false};
const tagMONITORAREA kBelow = {{0, 1080, 1920, 2160}, {0, 1080, 1920, 2160}, false};
const tagMONITORAREA kAbove = {{0, -1024, 1280, 0}, {0, -1024, 1280, 0}, false};

// The corner is the work area's far edge less the layout: 1920 - 480 = 1440 and 1040 - 420 = 620.
TEST(DisplayModes, AWindowPlaceStaysWhereAUserCanReachItOnAnyMonitor) {
  const SIZE layout = {480, 420};
  const struct {
    const char* what;
    std::vector<tagMONITORAREA> monitors;
    // A wanted -1 means no place on that axis alone, while -2 is a real coordinate. At x 1880, 40
    // pixels remain visible and the window stays; at 1900 only 20 remain and it moves to 1440.
    POINT wanted, expected;
  } cases[] = {
      {"no place yet: the primary's corner", {kPrimary}, {-1, -1}, {1440, 620}},
      {"no place yet, with a monitor left of the primary", {kLeft, kPrimary}, {-1, -1}, {1440, 620}},
      {"no place across only", {kPrimary}, {-1, 300}, {1440, 300}},
      {"no place down only", {kPrimary}, {-2, -1}, {-2, 620}},
      {"partly past the left and top edges", {kPrimary}, {-300, -300}, {-300, -300}},
      {"partly past the right edge", {kPrimary}, {1880, 100}, {1880, 100}},
      {"too little left to grab past the right edge", {kPrimary}, {1900, 100}, {1440, 100}},
      {"past the right edge", {kPrimary}, {5000, 100}, {1440, 100}},
      {"past the bottom edge", {kPrimary}, {100, 5000}, {100, 620}},
      {"at the work area's corner, nothing shown", {kPrimary}, {1920, 1040}, {1440, 620}},
      {"wholly left of the only monitor", {kPrimary}, {-900, 100}, {0, 100}},
      {"wholly above the only monitor", {kPrimary}, {100, -900}, {100, 0}},
      {"on a monitor right of the primary", {kPrimary, kRight}, {2400, 100}, {2400, 100}},
      {"across both monitors", {kPrimary, kRight}, {1700, 100}, {1700, 100}},
      {"past the right monitor", {kPrimary, kRight}, {5000, 100}, {2720, 100}},
      {"on a monitor left of the primary", {kLeft, kPrimary}, {-900, 100}, {-900, 100}},
      {"past the left monitor", {kLeft, kPrimary}, {-2000, 100}, {-1280, 100}},
      {"on a monitor below the primary", {kPrimary, kBelow}, {300, 1500}, {300, 1500}},
      {"past the monitor below", {kPrimary, kBelow}, {300, 3000}, {300, 1740}},
      {"on a monitor above the primary", {kPrimary, kAbove}, {300, -800}, {300, -800}},
      {"past the monitor above", {kPrimary, kAbove}, {300, -1500}, {300, -1024}},
      {"the monitor it stood on unplugged", {kPrimary}, {2400, 100}, {1440, 100}},
  };
  for (const auto& c : cases) {
    const POINT at = CorrectWindowPosition(c.wanted, false, layout, c.monitors);
    // POINT has no equality operator, and each axis is corrected separately, so one may move while
    // the other keeps its value.
    EXPECT_EQ(c.expected.x, at.x) << c.what;
    EXPECT_EQ(c.expected.y, at.y) << c.what;
  }
  // A work area that does not start at 0, and a smaller layout.
  const tagMONITORAREA taskbarLeft = {{0, 0, 1440, 620}, {60, 0, 1440, 620}, true};
  // The corner again comes from the work area's right and bottom edges: 1440 - 300 = 1140 and 620
  // - 200 = 420.
  const POINT at = CorrectWindowPosition({-1, -1}, false, SIZE{300, 200}, {taskbarLeft});
  EXPECT_EQ(1140, at.x);
  EXPECT_EQ(420, at.y);
  // A window that a user left at -1,-1 is not taken for one without a place once it exists.
  const POINT kept = KeepOnMonitors({-1, -1}, layout, {kPrimary});
  // At -1,-1 the layout still covers the primary up to 479,419, so nothing needs to move.
  EXPECT_EQ(-1, kept.x);
  EXPECT_EQ(-1, kept.y);
}

}  // namespace
