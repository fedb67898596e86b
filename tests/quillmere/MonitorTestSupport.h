// The monitors a test runs on, and the user's drag of a window from one place to another with the
// mouse.
//
// The normal test display has one monitor. tools/monitors-run gives a program a display with two,
// laid out as its layout says, and names them in KIV_TEST_LAYOUT and KIV_TEST_MONITORS (each
// monitor's left,top,right,bottom in virtual-screen coordinates, the primary first, separated by
// semicolons): the tests check the system against that list, so a display that lost its second
// monitor fails instead of passing on one.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kivlib/core/Platform.h"
#include "quillmere/MessagePump.h"
#include "support/EventWait.h"
#include "support/ForeignDesktop.h"
#include "support/MonitorScreens.h"

namespace quillmeretest {

using tagMONITOR = kivtest::tagSCREEN;

// The monitors the system reports, the primary first, the others in the system's order.
inline std::vector<tagMONITOR> SystemMonitors() {
  std::vector<tagMONITOR> monitors = kivtest::Screens();
  std::stable_partition(monitors.begin(), monitors.end(),
                        [](const tagMONITOR& monitor) { return monitor.primary; });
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

using kivtest::RectText;

// As a shell spans its desktop windows from another process over the virtual screen from its new
// corner: the top-level one moves there, reaching the same right and bottom edges, and the windows
// inside it follow its size. False when a window would not move.
inline bool MoveDesktop(kivtest::ForeignDesktop& desktop, POINT origin) {
  const HWND progman = desktop.Window("progman");
  RECT now = {};
  ::GetWindowRect(progman, &now);
  const int width = now.right - origin.x, height = now.bottom - origin.y;
  if (!::SetWindowPos(progman, nullptr, origin.x, origin.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE))
    return false;
  for (const char* role : {"defview", "listview"})
    if (!::SetWindowPos(desktop.Window(role), nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE))
      return false;
  return true;
}

// A point of the window where a press of the left button starts the system's move of it, as the
// user would find one: on a monitor, not covered by another window, and where the window's own
// hit test says caption. False when the window has none within the user's reach.
inline bool FindGrabPoint(HWND window, POINT& grab) {
  RECT rect = {};
  ::GetWindowRect(window, &rect);
  for (LONG y = rect.top + 6; y < rect.bottom - 2; y += 12) {
    for (LONG x = rect.left + 6; x < rect.right - 2; x += 12) {
      const POINT point = {x, y};
      if (!::MonitorFromPoint(point, MONITOR_DEFAULTTONULL) || ::WindowFromPoint(point) != window) continue;
      const LPARAM at = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
      if (::SendMessageW(window, WM_NCHITTEST, 0, at) != HTCAPTION) continue;
      grab = point;
      return true;
    }
  }
  return false;
}

// Moves the mouse to the point of the virtual screen, as a mouse does; with a button's flag, the
// button goes down or up there.
inline void SendMouseAt(POINT point, DWORD buttonFlags) {
  const LONG left = ::GetSystemMetrics(SM_XVIRTUALSCREEN), top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
  const LONG width = ::GetSystemMetrics(SM_CXVIRTUALSCREEN), height = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
  INPUT input = {};
  input.type = INPUT_MOUSE;
  // The system takes a pixel as the whole part of the position times the screen's size over 65536:
  // the smallest position that gives the pixel.
  input.mi.dx = static_cast<LONG>(((static_cast<LONGLONG>(point.x) - left) * 65536 + width - 1) / width);
  input.mi.dy = static_cast<LONG>(((static_cast<LONGLONG>(point.y) - top) * 65536 + height - 1) / height);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK | buttonFlags;
  ::SendInput(1, &input, sizeof(input));
}

inline bool CursorAt(POINT point) {
  POINT cursor = {};
  return ::GetCursorPos(&cursor) && cursor.x == point.x && cursor.y == point.y;
}

// Whether the thread runs the system's move or size loop of a window.
inline bool InMoveLoop(DWORD thread) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof(info);
  return ::GetGUIThreadInfo(thread, &info) && (info.flags & GUI_INMOVESIZE) != 0;
}

// The user drags the window with the mouse so that its top-left corner comes to the place: the
// pointer goes to a point of it that the window's hit test calls caption, the left button goes
// down, the pointer moves by the distance, the button comes up. The input comes from a thread of
// its own, as the mouse's does, while this thread, the window's, runs its messages and the
// system's move loop that the press starts. What whileHeld does runs on the mouse's thread once
// the window has followed the pointer to the drop, before the button comes up. Empty when the
// window stands at the place afterwards, else what went wrong.
inline std::string DragWindowTo(HWND window, POINT place, const std::function<void()>& whileHeld = nullptr) {
  RECT rect = {};
  ::GetWindowRect(window, &rect);
  POINT grab = {};
  if (!FindGrabPoint(window, grab)) return "no point of the window at " + RectText(rect) + " drags it";
  const POINT drop = {grab.x + place.x - rect.left, grab.y + place.y - rect.top};
  const DWORD windowThread = ::GetCurrentThreadId();
  std::atomic<bool> done(false);
  std::string failure;
  std::thread hand([&] {
    const auto waitFor = [](auto holds) {
      const DWORD start = ::GetTickCount();
      while (!holds()) {
        if (::GetTickCount() - start >= kivtest::kEventWaitMs) return false;
        ::Sleep(5);
      }
      return true;
    };
    SendMouseAt(grab, 0);
    if (!waitFor([&] { return CursorAt(grab); })) {
      failure = "the pointer never came to the window";
    } else {
      SendMouseAt(grab, MOUSEEVENTF_LEFTDOWN);
      if (!waitFor([&] { return InMoveLoop(windowThread); })) failure = "the press started no move";
      SendMouseAt(drop, 0);
      if (failure.empty() && !waitFor([&] { return CursorAt(drop); }))
        failure = "the pointer never came to the drop";
      // The move loop reads the pointer's moves from the window's queue in its own time: a release
      // that came before it had followed the pointer would end the drag where it began. Under load
      // Wine's loop may miss the one move it was sent, where a hand keeps moving: while the window
      // has not followed, the pointer goes a pixel off the drop and back again, each second.
      DWORD lastMove = ::GetTickCount();
      if (failure.empty() && !waitFor([&] {
            RECT now = {};
            if (::GetWindowRect(window, &now) && now.left == place.x && now.top == place.y) return true;
            if (::GetTickCount() - lastMove >= 1000) {
              SendMouseAt({drop.x + 1, drop.y}, 0);
              SendMouseAt(drop, 0);
              lastMove = ::GetTickCount();
            }
            return false;
          }))
        failure = "the window never followed the pointer";
      if (failure.empty() && whileHeld) whileHeld();
      SendMouseAt(drop, MOUSEEVENTF_LEFTUP);
      if (!waitFor([&] { return !InMoveLoop(windowThread); }) && failure.empty())
        failure = "the move never ended";
    }
    done = true;
  });
  PumpMessagesUntil(kivtest::kEventWaitMs * 2, [&] { return done.load(); });
  hand.join();
  if (!failure.empty()) return failure;
  ::GetWindowRect(window, &rect);
  if (rect.left != place.x || rect.top != place.y)
    return "the drag to " + std::to_string(place.x) + "," + std::to_string(place.y) + " left the window at " +
           RectText(rect);
  return "";
}

}  // namespace quillmeretest
