#include <gtest/gtest.h>

#include <string>

#include "kivlib/window/WorkArea.h"

using namespace KivLib;

namespace {

std::string PointText(POINT point) { return std::to_string(point.x) + "," + std::to_string(point.y); }

}  // namespace

// A window opened at a point stands whole on the work area of that point's monitor, wherever the
// monitor lies: flipped up and left as a menu opens at the pointer, and pushed back onto the work
// area where the point lies outside it (over a taskbar) or the window is larger than the area.
TEST(WorkAreaFit, AWindowOpenedAtAPointLiesWholeOnTheWorkArea) {
  // A 1024 x 768 monitor left of the primary, with a 30-pixel taskbar along its bottom; one above
  // the primary; and the left one with its taskbar on its left, right or top edge.
  const RECT left = {-1024, 0, 0, 738};
  const RECT above = {128, -768, 1152, 0};
  const RECT taskbarLeft = {-964, 0, 0, 768};
  const RECT taskbarRight = {-1024, 0, -60, 768};
  const RECT taskbarTop = {-1024, 30, 0, 768};
  struct Case {
    const char* what;
    RECT work;
    POINT point;
    SIZE size;
    SIZE opener;
    POINT at;
  };
  const Case cases[] = {
      {"fits where it opens", left, {-900, 100}, {150, 200}, {0, 0}, {-900, 100}},
      {"near the bottom-right: up and left of the point", left, {-10, 700}, {150, 200}, {0, 0}, {-160, 500}},
      {"on the bottom taskbar: above it", left, {-20, 750}, {150, 200}, {0, 0}, {-170, 538}},
      {"on a left taskbar: right of it", taskbarLeft, {-1000, 300}, {150, 200}, {0, 0}, {-964, 300}},
      {"on a right taskbar: left of it", taskbarRight, {-30, 300}, {150, 200}, {0, 0}, {-210, 300}},
      {"on a top taskbar: below it", taskbarTop, {-500, 10}, {150, 200}, {0, 0}, {-500, 30}},
      {"taller than the area: its top at the area's", left, {-500, 600}, {150, 1000}, {0, 0}, {-500, 0}},
      {"wider than the area: its left at the area's", left, {-500, 100}, {1100, 100}, {0, 0}, {-1024, 100}},
      {"on a monitor above: up and left", above, {1100, -20}, {150, 200}, {0, 0}, {950, -220}},
      {"tall on a monitor above: at its top", above, {600, -700}, {150, 760}, {0, 0}, {600, -768}},
      // A sub-menu at its item's top-right corner that does not fit opens left of the item and
      // ends level with the item's bottom.
      {"beside an opener", left, {-100, 600}, {150, 200}, {120, 24}, {-370, 424}},
      {"beside an opener, with room below", above, {1100, -700}, {150, 200}, {120, 24}, {830, -700}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const POINT at = FitOnWorkArea(c.point, c.size, c.work, c.opener);
    EXPECT_EQ(PointText(c.at), PointText(at));
    EXPECT_TRUE(at.x >= c.work.left && at.y >= c.work.top) << "whole on the work area";
    if (c.size.cx <= c.work.right - c.work.left && c.size.cy <= c.work.bottom - c.work.top) {
      EXPECT_TRUE(at.x + c.size.cx <= c.work.right && at.y + c.size.cy <= c.work.bottom)
          << "whole on the work area";
    }
  }
}

// Without a window, a point or a rectangle on a monitor, the primary monitor's work area.
TEST(WorkAreaFit, NothingToAskGivesThePrimaryWorkArea) {
  const RECT primary = GetPrimaryWorkArea();
  EXPECT_LT(primary.left, primary.right);
  EXPECT_LT(primary.top, primary.bottom);
  const RECT none = GetWorkAreaOfWindow(nullptr);
  EXPECT_TRUE(::EqualRect(&primary, &none));
  // Far off every monitor, the nearest one.
  const RECT offScreen = GetWorkAreaAtPoint(POINT{-100000, -100000});
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(
      ::GetMonitorInfoW(::MonitorFromPoint(POINT{-100000, -100000}, MONITOR_DEFAULTTONEAREST), &info));
  EXPECT_TRUE(::EqualRect(&info.rcWork, &offScreen));
}
