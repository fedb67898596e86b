// The monitors of the test display as the system reports them, for the library's tests on the
// two-monitor displays of tools/monitors-run, and what those tests say about rectangles.
#pragma once

#include <string>
#include <vector>

#include "kivlib/core/Platform.h"

namespace kivtest {

struct tagSCREEN {
  RECT monitor;
  RECT work;
  bool primary;
};

// A lambda would not have the WINAPI calling convention that 32-bit builds need here.
inline BOOL CALLBACK NoteScreen(HMONITOR handle, HDC, LPRECT, LPARAM data) {
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  if (::GetMonitorInfoW(handle, &info))
    reinterpret_cast<std::vector<tagSCREEN>*>(data)->push_back(
        {info.rcMonitor, info.rcWork, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  return TRUE;
}

// Every monitor, in the order the system lists them.
inline std::vector<tagSCREEN> Screens() {
  std::vector<tagSCREEN> screens;
  ::EnumDisplayMonitors(nullptr, nullptr, NoteScreen, reinterpret_cast<LPARAM>(&screens));
  return screens;
}

inline bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

inline std::string RectText(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

}  // namespace kivtest
