// The display the tests run on has the monitors its layout names. tools/monitors-run gives each of
// its layouts a display of its own; were Wine to see one monitor there, every row of the places'
// table would run on the primary alone and pass, so the display itself is checked first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quillmere/MonitorTestSupport.h"

namespace monitor_layout {

using quillmeretest::RectText;
using quillmeretest::SameRect;
using quillmeretest::tagLAYOUT;
using quillmeretest::tagMONITOR;

// The layout's monitors are what the system reports: the same rectangles, the primary first and
// flagged, the virtual screen their union, each found by the system's monitor searches, and a
// window made wholly on one is seen there.
TEST(MonitorLayout, TheSystemReportsTheMonitorsOfTheLayout) {
  const tagLAYOUT layout = quillmeretest::LayoutUnderTest();
  SCOPED_TRACE("layout " + layout.name);
  const std::vector<tagMONITOR> system = quillmeretest::SystemMonitors();
  ASSERT_FALSE(layout.monitors.empty()) << "KIV_TEST_MONITORS names no monitor";
  if (layout.named) {
    EXPECT_EQ(2u, layout.monitors.size()) << "a layout of tools/monitors-run has two monitors";
  }
  ASSERT_EQ(layout.monitors.size(), system.size()) << "the system reports another number of monitors";
  RECT virtualScreen = {};
  for (size_t i = 0; i < system.size(); ++i) {
    SCOPED_TRACE("monitor " + std::to_string(i + 1));
    const RECT& named = layout.monitors[i];
    EXPECT_TRUE(SameRect(named, system[i].monitor))
        << "named " << RectText(named) << ", reported " << RectText(system[i].monitor);
    EXPECT_EQ(i == 0, system[i].primary);
    RECT within = {};
    EXPECT_TRUE(::IntersectRect(&within, &system[i].work, &named) && SameRect(within, system[i].work))
        << "work area " << RectText(system[i].work) << " outside the monitor";
    ::UnionRect(&virtualScreen, &virtualScreen, &named);

    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    const POINT centre = {(named.left + named.right) / 2, (named.top + named.bottom) / 2};
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromPoint(centre, MONITOR_DEFAULTTONULL), &info));
    EXPECT_TRUE(SameRect(named, info.rcMonitor)) << "the monitor at its centre";
    // A window wholly on the monitor, as the calendar stands there: seen at its place, on it.
    const RECT wanted = {named.left + 40, named.top + 30, named.left + 340, named.top + 230};
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromRect(&wanted, MONITOR_DEFAULTTONULL), &info));
    EXPECT_TRUE(SameRect(named, info.rcMonitor)) << "the monitor of a rectangle on it";
    const HWND window = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP | WS_VISIBLE,
                                          wanted.left, wanted.top, wanted.right - wanted.left,
                                          wanted.bottom - wanted.top, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    RECT seen = {};
    ::GetWindowRect(window, &seen);
    EXPECT_TRUE(SameRect(wanted, seen))
        << "a window made at " << RectText(wanted) << " is at " << RectText(seen);
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONULL), &info));
    EXPECT_TRUE(SameRect(named, info.rcMonitor)) << "the monitor of a window on it";
    ::DestroyWindow(window);
  }
  const RECT reported = {::GetSystemMetrics(SM_XVIRTUALSCREEN), ::GetSystemMetrics(SM_YVIRTUALSCREEN),
                         ::GetSystemMetrics(SM_XVIRTUALSCREEN) + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                         ::GetSystemMetrics(SM_YVIRTUALSCREEN) + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  EXPECT_TRUE(SameRect(virtualScreen, reported))
      << "the virtual screen is " << RectText(reported) << ", the monitors span " << RectText(virtualScreen);
  EXPECT_EQ(layout.monitors[0].right - layout.monitors[0].left, ::GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(layout.monitors[0].bottom - layout.monitors[0].top, ::GetSystemMetrics(SM_CYSCREEN));
}

}  // namespace monitor_layout
