// Runs this thread's messages while a test waits for something a window or a server thread does.
#pragma once

#include "kivlib/core/Platform.h"
#include "support/EventWait.h"

namespace quillmeretest {

// Dispatches messages until done() holds or the time runs out; true when done() held. A WM_QUIT
// ends the wait too, and its exit code goes to quitCode when one is given.
template <typename Done>
bool PumpMessagesUntil(DWORD timeoutMs, Done done, WPARAM* quitCode = nullptr) {
  const DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start >= timeoutMs) return false;
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT && quitCode) {
        *quitCode = msg.wParam;
        return true;
      }
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::Sleep(10);
  }
  return true;
}

// Dispatches messages until done() holds, a WM_QUIT comes or the outer bound passes; true unless
// the bound passed. The WM_QUIT is kept, not dispatched: quit is set and its code goes to
// quitCode, and a later call with quit already set returns at once. A message another thread
// posted before the wait began does not always wake it under Wine, so the wait is cut into short
// slices; what ends the run is still done() itself.
template <typename Done>
bool PumpUntilDoneOrQuit(Done done, DWORD boundMs, bool& quit, WPARAM& quitCode) {
  const DWORD start = ::GetTickCount();
  while (!done() && !quit) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit = true;
        quitCode = msg.wParam;
        return true;
      }
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (::GetTickCount() - start >= boundMs) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return true;
}

// Dispatches what is queued and drops a WM_QUIT that an earlier test's frame left behind, so
// that a modal loop started next does not end at once.
inline void DrainMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

}  // namespace quillmeretest
