// The monitors a test runs on.
//
// The normal test display has one monitor. tools/monitors-run gives a program a display with two,
// laid out as its layout says, and names them in KIV_TEST_LAYOUT and KIV_TEST_MONITORS (each
// monitor's left,top,right,bottom in virtual-screen coordinates, the primary first, separated by
// semicolons): the tests check the system against that list, so a display that lost its second
// monitor fails instead of passing on one.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kivlib/core/Platform.h"

namespace quillmeretest {

struct tagMONITOR {
  RECT monitor;
  RECT work;
  bool primary;
};

inline BOOL CALLBACK NoteMonitor(HMONITOR handle, HDC, LPRECT, LPARAM data) {
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  if (!::GetMonitorInfoW(handle, &info)) return TRUE;
  auto* monitors = reinterpret_cast<std::vector<tagMONITOR>*>(data);
  const tagMONITOR monitor = {info.rcMonitor, info.rcWork, (info.dwFlags & MONITORINFOF_PRIMARY) != 0};
  // The primary first, as the layouts name it.
  if (monitor.primary)
    monitors->insert(monitors->begin(), monitor);
  else
    monitors->push_back(monitor);
  return TRUE;
}

// The monitors the system reports, the primary first, the others in the system's order.
inline std::vector<tagMONITOR> SystemMonitors() {
  std::vector<tagMONITOR> monitors;
  ::EnumDisplayMonitors(nullptr, nullptr, NoteMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

// The layout the test runs on: the one tools/monitors-run named, with its monitors as it named
// them, or "one" with the system's own monitors when the program runs on the normal test display.
struct tagLAYOUT {
  std::string name;
  std::vector<RECT> monitors;
  bool named;  // the runner named it; false for "one"
};

inline tagLAYOUT LayoutUnderTest() {
  tagLAYOUT layout = {"one", {}, false};
  const char* name = std::getenv("KIV_TEST_LAYOUT");
  const char* list = std::getenv("KIV_TEST_MONITORS");
  if (name && *name && list) {
    layout.name = name;
    layout.named = true;
    int used = 0;
    RECT rect = {};
    long left = 0, top = 0, right = 0, bottom = 0;
    for (const char* text = list;
         std::sscanf(text, "%ld,%ld,%ld,%ld%n", &left, &top, &right, &bottom, &used) == 4; text += used) {
      rect = {left, top, right, bottom};
      layout.monitors.push_back(rect);
      if (text[used] != ';') break;
      ++used;
    }
    return layout;
  }
  for (const tagMONITOR& monitor : SystemMonitors()) layout.monitors.push_back(monitor.monitor);
  return layout;
}

inline bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::string RectText(const RECT& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
         std::to_string(rect.bottom);
}

}  // namespace quillmeretest
