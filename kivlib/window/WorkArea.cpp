/*
 * Finds a monitor's work area and fits a window onto it. The four lookups differ in how they
 * choose the monitor; WorkAreaOf then reads its work area, falling back to the primary monitor's
 * if that fails. FitOnWorkArea only calculates and moves no window.
 */
#include "kivlib/window/WorkArea.h"

namespace KivLib {

namespace {

RECT WorkAreaOf(HMONITOR monitor) {
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  if (monitor && ::GetMonitorInfoW(monitor, &info)) return info.rcWork;
  RECT work = {};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

}  // namespace

RECT GetPrimaryWorkArea() { return WorkAreaOf(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY)); }

RECT GetWorkAreaAtPoint(POINT point) {
  return WorkAreaOf(::MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST));
}

RECT GetWorkAreaOfRect(const RECT& rect) {
  return WorkAreaOf(::MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST));
}

RECT GetWorkAreaOfWindow(HWND window) {
  if (!window) return GetPrimaryWorkArea();
  return WorkAreaOf(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

POINT FitOnWorkArea(POINT point, SIZE size, const RECT& work, SIZE opener) {
  POINT at = point;
  // With point.y 900, size.cy 200, work.bottom 1000 and opener.cy 20, the window moves to 700 and
  // then 720, ending at 920, the opener's bottom.
  if (at.y + size.cy > work.bottom) {
    at.y = point.y - size.cy;
    if (at.y < work.top)
      at.y = work.top;
    else
      at.y += opener.cy;
  }
  if (at.x + size.cx > work.right) at.x = point.x - size.cx - opener.cx;
  if (at.y + size.cy > work.bottom) at.y = work.bottom - size.cy;
  if (at.x + size.cx > work.right) at.x = work.right - size.cx;
  if (at.y < work.top) at.y = work.top;
  if (at.x < work.left) at.x = work.left;
  return at;
}

}  // namespace KivLib
