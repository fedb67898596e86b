#include <gtest/gtest.h>

#include <vector>

#include "quillmere/DesktopCalendar.h"
#include "quillmere/DisplayModes.h"

namespace {

TEST(DisplayModes, RequestAgainstCurrentMode) {
  // A frame without a calendar window counts as mode 0.
  const struct {
    int current, requested, expected;
  } cases[] = {
      {1, 1, 0}, {1, 2, 2}, {2, -1, 2}, {0, -1, 0}, {0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {0, 7, 7}, {7, 7, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, ResolveDisplayMode(c.current, c.requested))
        << c.current << " asked " << c.requested;
}

// Held requests fold into one run; from every start it must give what they give one by one.
TEST(DisplayModes, FoldedRequestsGiveWhatTheyGiveOneByOne) {
  const int requests[] = {-1, 0, 1, 2};
  const int starts[] = {0, 1, 2, 7};
  for (int a : requests) {
    for (int b : requests) {
      for (int c : requests) {
        tagMODEREQUESTS run;
        AddModeRequest(run, a);
        AddModeRequest(run, b);
        AddModeRequest(run, c);
        for (int start : starts) {
          const int oneByOne = ResolveDisplayMode(ResolveDisplayMode(ResolveDisplayMode(start, a), b), c);
          EXPECT_EQ(oneByOne, ModeAfterRequests(run, start)) << start << ": " << a << ", " << b << ", " << c;
        }
      }
    }
  }
  EXPECT_EQ(7, ModeAfterRequests(tagMODEREQUESTS(), 7));
}

TEST(DisplayModes, OnlyAModeSwitchedOnAndOffAgainCancels) {
  const struct {
    std::vector<int> requests;
    int start;
    bool cancels;
  } cases[] = {
      // One request always acts, even one that gives the mode in force.
      {{1}, 0, false},
      {{0}, 0, false},
      // Two clicks on one item are none.
      {{1, 1}, 0, true},
      {{1, 1}, 1, true},
      {{0, 0}, 0, true},
      {{1, 2, 0}, 0, true},
      // Two clicks from another mode end elsewhere.
      {{1, 1}, 2, false},
      {{1, 2}, 0, false},
      // A request to keep the mode remakes all the same.
      {{1, 1, -1}, 0, false},
      {{-1, -1}, 2, false},
  };
  for (const auto& c : cases) {
    tagMODEREQUESTS run;
    for (int request : c.requests) AddModeRequest(run, request);
    EXPECT_EQ(c.cancels, ModeRequestsCancel(run, c.start))
        << testing::PrintToString(c.requests) << " from " << c.start;
  }
}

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
    SCOPED_TRACE(testing::Message() << c.facts.dwMajorVersion << "." << c.facts.dwMinorVersion << " type "
                                    << int(c.facts.wProductType) << " 64-bit " << c.facts.bNative64Bit);
    EXPECT_STREQ(c.caption, plan.pstrCaption);
    EXPECT_EQ(c.host, plan.host);
    EXPECT_EQ(c.layered, plan.bLayered);
  }
}

TEST(DisplayModes, WindowPlaceIsCorrectedOnlyPastTheRightAndBottomEdges) {
  const RECT work = {0, 0, 1920, 1040};
  const SIZE layout = {480, 420};
  const struct {
    POINT wanted, expected;
  } cases[] = {
      {{-1, -1}, {1440, 620}},      {{5000, 100}, {1440, 100}},   {{100, 5000}, {100, 620}},
      {{-300, -300}, {-300, -300}}, {{1920, 1040}, {1920, 1040}}, {{-2, -1}, {-2, 620}},
  };
  for (const auto& c : cases) {
    const POINT at = CorrectWindowPosition(c.wanted, work, layout);
    EXPECT_EQ(c.expected.x, at.x) << c.wanted.x << "," << c.wanted.y;
    EXPECT_EQ(c.expected.y, at.y) << c.wanted.x << "," << c.wanted.y;
  }
  // A work area that does not start at 0, and a smaller layout.
  const POINT at = CorrectWindowPosition({-1, -1}, RECT{60, 0, 1440, 620}, SIZE{300, 200});
  EXPECT_EQ(1140, at.x);
  EXPECT_EQ(420, at.y);
}

}  // namespace
