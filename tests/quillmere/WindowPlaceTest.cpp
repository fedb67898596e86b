#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quillmere/WindowPlace.h"

namespace {

using KivLib::CKivString;

tagMONITORAREA Monitor(const wchar_t* device, const wchar_t* id, RECT rect, bool primary = false) {
  tagMONITORAREA monitor = {rect, rect, primary};
  wcsncpy(monitor.szDevice, device, CCHDEVICENAME - 1);
  wcsncpy(monitor.szId, id, 127);
  return monitor;
}

std::string Narrow(const wchar_t* text) {
  std::string narrow;
  for (; text && *text; ++text) narrow += static_cast<char>(*text);
  return narrow;
}

// Which monitor a kept spot is on: who the monitor is counts first, its device name only where the
// identity names no monitor attached and the named one is of the same make and model or reports no
// identity, or, for a spot kept without an identity, is of the size kept; nothing that two monitors
// share.
TEST(WindowPlace, ASpotFindsItsMonitorByWhoItIsBeforeItsName) {
  const tagMONITORAREA laptop = Monitor(L"\\\\.\\DISPLAY1", L"LAPTOP", {0, 0, 1280, 800}, true);
  const tagMONITORAREA screen = Monitor(L"\\\\.\\DISPLAY2", L"SCREEN", {1280, 0, 3200, 1080});
  // The same two after a reboot that dealt the names the other way.
  const tagMONITORAREA laptopTraded = Monitor(L"\\\\.\\DISPLAY2", L"LAPTOP", {0, 0, 1280, 800}, true);
  const tagMONITORAREA screenTraded = Monitor(L"\\\\.\\DISPLAY1", L"SCREEN", {1280, 0, 3200, 1080});
  const tagMONITORAREA nameless1 = Monitor(L"\\\\.\\DISPLAY1", L"", {0, 0, 1280, 800}, true);
  const tagMONITORAREA nameless2 = Monitor(L"\\\\.\\DISPLAY1", L"", {1280, 0, 3200, 1080});
  const tagMONITORAREA nameless2Alone = Monitor(L"\\\\.\\DISPLAY2", L"", {1280, 0, 3200, 1080});
  const tagMONITORAREA twin1 = Monitor(L"\\\\.\\DISPLAY1", L"TWIN", {0, 0, 1280, 800}, true);
  const tagMONITORAREA twin2 = Monitor(L"\\\\.\\DISPLAY2", L"TWIN", {1280, 0, 3200, 1080});
  // Who the screen is as the device ID and as the interface path say it, and the same make and model
  // enumerated anew; and a laptop's panel, undocked, under the screen's name.
  const wchar_t* const screenId = L"MONITOR\\XYZ0202\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001";
  const tagMONITORAREA screenAnew =
      Monitor(L"\\\\.\\DISPLAY2", L"MONITOR\\XYZ0202\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0004",
              {1280, 0, 3200, 1080});
  const wchar_t* const screenPath =
      L"\\\\?\\DISPLAY#XYZ0202#5&1a2b&0&UID4353#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}";
  const tagMONITORAREA screenPathAnew = Monitor(
      L"\\\\.\\DISPLAY2", L"\\\\?\\DISPLAY#XYZ0202#5&3c4d&0&UID4354#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}",
      {1280, 0, 3200, 1080});
  const tagMONITORAREA panelUnderScreensName =
      Monitor(L"\\\\.\\DISPLAY2", L"MONITOR\\ABC0101\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0000",
              {0, 0, 1920, 1080}, true);
  const struct {
    const char* what;
    const wchar_t* name;
    const wchar_t* id;
    std::vector<tagMONITORAREA> monitors;
    int found;  // index into monitors, -1 for none
  } cases[] = {
      {"by identity", L"\\\\.\\DISPLAY2", L"SCREEN", {laptop, screen}, 1},
      {"names traded", L"\\\\.\\DISPLAY2", L"SCREEN", {laptopTraded, screenTraded}, 1},
      {"name changed", L"\\\\.\\DISPLAY7", L"SCREEN", {laptop, screen}, 1},
      {"identity not known", L"\\\\.\\DISPLAY2", L"", {laptop, screen}, 1},
      {"identity of no monitor attached", L"\\\\.\\DISPLAY2", L"OLDFORM", {laptop, nameless2Alone}, 1},
      {"identity of no monitor attached, the named one another",
       L"\\\\.\\DISPLAY2",
       L"OLDFORM",
       {laptop, screen},
       -1},
      {"the monitor away", L"\\\\.\\DISPLAY2", L"SCREEN", {laptop}, -1},
      {"the monitor away, its name another's", L"\\\\.\\DISPLAY1", L"SCREEN", {laptopTraded}, -1},
      {"a name two share", L"\\\\.\\DISPLAY1", L"", {nameless1, nameless2}, -1},
      {"an identity two share, the name tells", L"\\\\.\\DISPLAY2", L"TWIN", {twin1, twin2}, 1},
      {"an identity two share, nor does the name", L"\\\\.\\DISPLAY5", L"TWIN", {twin1, twin2}, -1},
      {"neither known", L"", L"", {laptop, screen}, -1},
      {"identity not known, the named monitor of another size",
       L"\\\\.\\DISPLAY1",
       L"",
       {laptop, screen},
       -1},
      {"enumerated anew", L"\\\\.\\DISPLAY2", screenId, {laptop, screenAnew}, 1},
      {"enumerated anew, as interface paths", L"\\\\.\\DISPLAY2", screenPath, {laptop, screenPathAnew}, 1},
      {"another make and model under the name", L"\\\\.\\DISPLAY2", screenId, {panelUnderScreensName}, -1},
      {"another make and model under the name, kept without identity",
       L"\\\\.\\DISPLAY2",
       L"",
       {Monitor(L"\\\\.\\DISPLAY2", L"", {0, 0, 1280, 800}, true)},
       -1},
  };
  for (const auto& c : cases) {
    tagMONITORSPOT spot;
    spot.strMonitor = c.name;
    spot.strMonitorId = c.id;
    // The size of the screen, where the spot was kept.
    spot.szMonitor = {1920, 1080};
    const tagMONITORAREA* found = FindSpotMonitor(spot, c.monitors);
    EXPECT_EQ(c.found < 0 ? nullptr : &c.monitors[c.found], found) << c.what;
    EXPECT_EQ(spot.HasMonitor() && c.found < 0, IsSpotMonitorAway(spot, c.monitors)) << c.what;
  }
}

// What a [window] section holds reads into a place; anything damaged in a spot leaves the place to
// pos, and a damaged pos is no point, whatever the numbers: an intact spot beside it is the place.
TEST(WindowPlace, KeysReadSafelyWhateverTheFileHolds) {
  const struct {
    const char* what;
    tagPLACEKEYS keys;
    POINT place;
    bool placed;
    bool spot;
  } cases[] = {
      {"a spot", {L"100,150", L"1", L"\\\\.\\DISPLAY2", L"ID", L"40,30", L"560,768"}, {100, 150}, true, true},
      {"an identity alone", {L"100,150", L"1", L"", L"ID", L"40,30", L"560,768"}, {100, 150}, true, true},
      {"an earlier version's", {L"100,150", L"", L"", L"", L"", L""}, {100, 150}, false, false},
      {"blanks around the numbers",
       {L" -20 , 150 ", L"1", L"D", L"", L" -5,0", L"560, 768"},
       {-20, 150},
       true,
       true},
      {"no offset", {L"100,150", L"1", L"D", L"", L"", L"560,768"}, {100, 150}, true, false},
      {"a garbled offset", {L"100,150", L"1", L"D", L"", L"forty,30", L"560,768"}, {100, 150}, true, false},
      {"an offset with more", {L"100,150", L"1", L"D", L"", L"40,30,7", L"560,768"}, {100, 150}, true, false},
      {"a huge offset",
       {L"100,150", L"1", L"D", L"", L"99999999999,30", L"560,768"},
       {100, 150},
       true,
       false},
      {"a wrapping offset",
       {L"100,150", L"1", L"D", L"", L"4294967336,30", L"560,768"},
       {100, 150},
       true,
       false},
      {"no size", {L"100,150", L"1", L"D", L"", L"40,30", L""}, {100, 150}, true, false},
      {"a garbled size", {L"100,150", L"1", L"D", L"", L"40,30", L"560x768"}, {100, 150}, true, false},
      {"a size of nothing", {L"100,150", L"1", L"D", L"", L"40,30", L"0,768"}, {100, 150}, true, false},
      {"a huge size", {L"100,150", L"1", L"D", L"", L"40,30", L"2147483647,768"}, {100, 150}, true, false},
      {"no pos", {L"", L"1", L"D", L"", L"40,30", L"560,768"}, {-1, -1}, false, true},
      {"a huge pos", {L"2147483647,150", L"1", L"D", L"", L"40,30", L"560,768"}, {-1, -1}, false, true},
      {"a garbled pos beside a spot",
       {L"seven,30", L"1", L"D", L"ID", L"40,30", L"560,768"},
       {-1, -1},
       false,
       true},
      {"a garbled pos", {L"100;150", L"1", L"", L"", L"", L""}, {-1, -1}, false, false},
  };
  for (const auto& c : cases) {
    const tagWINDOWPLACE place = ReadPlaceKeys(c.keys);
    EXPECT_EQ(c.place.x, place.ptPlace.x) << c.what;
    EXPECT_EQ(c.place.y, place.ptPlace.y) << c.what;
    EXPECT_EQ(c.placed, place.bPlaced) << c.what;
    EXPECT_EQ(c.spot, place.spot.HasMonitor()) << c.what;
  }
}

// The keys written keep the spot while its monitor is away, and name a monitor that is there as it
// is called now; the place the file then reads is the one written.
TEST(WindowPlace, KeysWrittenKeepTheSpotAndReadBackTheSame) {
  const std::vector<tagMONITORAREA> traded = {Monitor(L"\\\\.\\DISPLAY2", L"LAPTOP", {0, 0, 1280, 800}, true),
                                              Monitor(L"\\\\.\\DISPLAY1", L"SCREEN", {1280, 0, 3200, 1080})};
  const std::vector<tagMONITORAREA> undocked = {traded.front()};
  tagWINDOWPLACE place;
  place.ptPlace = {700, 100};
  place.bPlaced = true;
  place.spot.strMonitor = L"\\\\.\\DISPLAY2";
  place.spot.strMonitorId = L"SCREEN";
  place.spot.ptOffset = {40, 100};
  place.spot.szMonitor = {1920, 1080};

  const tagPLACEKEYS away = WritePlaceKeys(place, undocked);
  EXPECT_EQ("700,100", Narrow(away.strPos));
  EXPECT_EQ("1", Narrow(away.strPlaced));
  EXPECT_EQ("\\\\.\\DISPLAY2", Narrow(away.strMonitor));
  EXPECT_EQ("SCREEN", Narrow(away.strMonitorId));
  EXPECT_EQ("40,100", Narrow(away.strMonitorPos));
  EXPECT_EQ("1920,1080", Narrow(away.strMonitorSize));

  const tagPLACEKEYS there = WritePlaceKeys(place, traded);
  EXPECT_EQ("\\\\.\\DISPLAY1", Narrow(there.strMonitor));
  EXPECT_EQ("SCREEN", Narrow(there.strMonitorId));

  const tagWINDOWPLACE read = ReadPlaceKeys(there);
  EXPECT_EQ(700, read.ptPlace.x);
  EXPECT_TRUE(read.bPlaced);
  EXPECT_EQ(&traded[1], FindSpotMonitor(read.spot, traded));
  EXPECT_EQ(40, read.spot.ptOffset.x);
  EXPECT_EQ(1080, read.spot.szMonitor.cy);

  // Found by its name on a monitor that reports no identity, the spot keeps the one it had.
  const std::vector<tagMONITORAREA> nameless = {
      Monitor(L"\\\\.\\DISPLAY1", L"LAPTOP", {0, 0, 1280, 800}, true),
      Monitor(L"\\\\.\\DISPLAY2", L"", {1280, 0, 3200, 1080})};
  place.spot.strMonitor = L"\\\\.\\DISPLAY2";
  ASSERT_EQ(&nameless[1], FindSpotMonitor(place.spot, nameless));
  const tagPLACEKEYS noIdentity = WritePlaceKeys(place, nameless);
  EXPECT_EQ("\\\\.\\DISPLAY2", Narrow(noIdentity.strMonitor));
  EXPECT_EQ("SCREEN", Narrow(noIdentity.strMonitorId));
}

// While its monitor is away the window shows whole on the monitor it was shown on, at the same place
// on it wherever that monitor is now, else nearest where it was last seen; back, at its spot.
TEST(WindowPlace, ASpotAwayShowsWholeOnTheNearestMonitor) {
  const tagMONITORAREA primary = Monitor(L"\\\\.\\DISPLAY1", L"A", {0, 0, 720, 1024}, true);
  const tagMONITORAREA right = Monitor(L"\\\\.\\DISPLAY2", L"B", {720, 0, 1280, 768});
  tagMONITORSPOT spot;
  spot.strMonitor = L"\\\\.\\DISPLAY2";
  spot.strMonitorId = L"B";
  spot.ptOffset = {40, 100};
  spot.szMonitor = {560, 768};
  const SIZE size = {480, 420};
  const struct {
    POINT lastSeen;
    std::vector<tagMONITORAREA> monitors;
    POINT shows;
  } cases[] = {
      {{760, 100}, {primary, right}, {760, 100}},
      {{760, 100}, {primary}, {240, 100}},
      // Partly on the primary still: whole on it, not half off its edge.
      {{600, 100}, {primary}, {240, 100}},
      {{100, 150}, {primary}, {100, 150}},
  };
  for (const auto& c : cases) {
    const POINT at = WhereSpotShows(spot, c.lastSeen, true, size, c.monitors);
    EXPECT_EQ(c.shows.x, at.x) << c.lastSeen.x << " on " << c.monitors.size();
    EXPECT_EQ(c.shows.y, at.y) << c.lastSeen.x << " on " << c.monitors.size();
  }
  // Shown at 240,100 on the primary, which another monitor left of it then pushes to 560: the same
  // place on it, not whatever lies at 240,100 now.
  tagMONITORSPOT shown;
  shown.strMonitor = L"\\\\.\\DISPLAY1";
  shown.strMonitorId = L"A";
  shown.ptOffset = {240, 100};
  shown.szMonitor = {720, 1024};
  const std::vector<tagMONITORAREA> pushed = {Monitor(L"\\\\.\\DISPLAY3", L"C", {0, 0, 560, 768}, true),
                                              Monitor(L"\\\\.\\DISPLAY1", L"A", {560, 0, 1280, 1024})};
  const POINT at = WhereSpotShows(spot, {240, 100}, true, size, pushed, shown);
  EXPECT_EQ(800, at.x);
  EXPECT_EQ(100, at.y);
}

// A move is the user's when the user dropped the window, or when it came from outside while the
// monitors are those the program last placed the window against and no display change settles.
TEST(WindowPlace, OnlyTheUsersMovesMakeAPlace) {
  const std::vector<tagMONITORAREA> placed = {Monitor(L"\\\\.\\DISPLAY1", L"A", {0, 0, 720, 1024}, true),
                                              Monitor(L"\\\\.\\DISPLAY2", L"B", {720, 0, 1280, 768})};
  std::vector<tagMONITORAREA> lower = placed;
  lower[1].rcMonitor.bottom = lower[1].rcWork.bottom = 480;
  std::vector<tagMONITORAREA> taskbar = placed;
  taskbar[0].rcWork.bottom = 984;
  std::vector<tagMONITORAREA> otherPrimary = placed;
  otherPrimary[0].bPrimary = false;
  otherPrimary[1].bPrimary = true;
  const std::vector<tagMONITORAREA> oneGone = {placed.front()};
  const struct {
    const char* what;
    MoveOrigin origin;
    const std::vector<tagMONITORAREA>& now;
    bool settling;
    bool users;
  } cases[] = {
      {"another program's, nothing changed", MOVE_OUTSIDE, placed, false, true},
      {"the system's before the change is told", MOVE_OUTSIDE, lower, false, false},
      {"the system's as a work area changes", MOVE_OUTSIDE, taskbar, false, false},
      {"the system's as the primary changes", MOVE_OUTSIDE, otherPrimary, false, false},
      {"the system's as a monitor goes", MOVE_OUTSIDE, oneGone, false, false},
      {"the system's after the change is told", MOVE_OUTSIDE, placed, true, false},
      {"a drop", MOVE_DROPPED, lower, true, true},
      {"the program's own", MOVE_PROGRAM, placed, false, false},
  };
  for (const auto& c : cases) {
    tagMOVEFACTS facts;
    facts.origin = c.origin;
    facts.placedAgainst = &placed;
    facts.now = &c.now;
    facts.bSettling = c.settling;
    EXPECT_EQ(c.users, IsUsersMove(facts)) << c.what;
  }
}

}  // namespace
