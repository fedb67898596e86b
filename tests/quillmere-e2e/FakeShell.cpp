// The shell windows that Wine lacks, made by option so that the calendar's desktop finders and the
// companion check have something to find:
//   desktop        Progman > SHELLDLL_DefView > SysListView32
//   progman        a Progman without children
//   workerw=N[,K]  N top-level WorkerW windows, the K-th (from 1) holding SHELLDLL_DefView >
//                  SysListView32
//   clock=VALUE    a top-level TrayClockWClass that answers message 1539 with VALUE
//   life=MS        end after MS milliseconds; without it, it lives until it is told to end
//   restarted      once its windows are made, tell every top-level window "TaskbarCreated", as a
//                  shell that comes back after it ended does
//   origin=X,Y     the top-left corner of the shell's top-level windows, wherever the option stands;
//                  they still reach the right and bottom edges of the virtual screen, so a desktop
//                  on one monitor can start left of or above it
// Prints one line "<role> <handle>" per window made, in decimal, then "ready" (after the broadcast,
// when there is one); then one line "1539 <wParam>" for each message 1539 the clock receives. Ends
// when one of its top-level windows is closed, or after its life when one is given. Exit code 0, or
// 2 on bad options, a failed window or a failed broadcast.
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#include <string>
#include <vector>

#include "kivlib/core/Platform.h"

namespace {

constexpr UINT kClockQuery = 1539;

LRESULT g_clockAnswer = 0;

// The rectangle of the shell's top-level windows: the virtual screen, as a shell's desktop spans
// every monitor, unless origin= moves its top-left corner.
RECT g_shellRect = {};

void Report(const char* role, HWND window) {
  printf("%s %llu\n", role, static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
  fflush(stdout);
}

LRESULT CALLBACK ShellProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kClockQuery) {
    printf("1539 %llu\n", static_cast<unsigned long long>(wParam));
    fflush(stdout);
    return g_clockAnswer;
  }
  if (message == WM_DESTROY && !(::GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) ::PostQuitMessage(0);
  return ::DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterShellClass(const wchar_t* name) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = ShellProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_DESKTOP + 1));
  wc.lpszClassName = name;
  return ::RegisterClassW(&wc) != 0;
}

// Top-level shell windows cover the screen at the bottom of the z-order, as the desktop does, and
// never take the focus; a clock stays hidden.
HWND MakeTopLevel(const wchar_t* className, bool visible) {
  const RECT& area = g_shellRect;
  HWND window = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, className, L"", WS_POPUP, area.left,
                                  area.top, area.right - area.left, area.bottom - area.top, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
  if (window && visible) {
    ::SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::ShowWindow(window, SW_SHOWNOACTIVATE);
  }
  return window;
}

HWND MakeChild(HWND parent, const wchar_t* className) {
  RECT area = {};
  ::GetClientRect(parent, &area);
  return ::CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE, 0, 0, area.right, area.bottom, parent,
                           nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

// SHELLDLL_DefView > SysListView32 under parent; false when a window could not be made.
bool MakeShellView(HWND parent, const char* viewRole, const char* listRole) {
  HWND view = MakeChild(parent, L"SHELLDLL_DefView");
  HWND list = view ? MakeChild(view, L"SysListView32") : nullptr;
  if (!list) return false;
  Report(viewRole, view);
  Report(listRole, list);
  return true;
}

bool MakeProgman(bool withView) {
  HWND progman = MakeTopLevel(L"Progman", true);
  if (!progman) return false;
  Report("progman", progman);
  return !withView || MakeShellView(progman, "defview", "listview");
}

bool MakeWorkerWs(int count, int holder) {
  for (int index = 1; index <= count; ++index) {
    HWND worker = MakeTopLevel(L"WorkerW", true);
    if (!worker) return false;
    Report("workerw", worker);
    if (index == holder && !MakeShellView(worker, "defview", "listview")) return false;
  }
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  for (const wchar_t* name :
       {L"Progman", L"WorkerW", L"SHELLDLL_DefView", L"SysListView32", L"TrayClockWClass"}) {
    if (!RegisterShellClass(name)) return 2;
  }
  const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN), top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
  g_shellRect = {left, top, left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                 top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  // The origin first: the windows are made as their options come.
  for (int i = 1; i < argc; ++i) {
    if (wcsncmp(argv[i], L"origin=", 7) != 0) continue;
    wchar_t* rest = nullptr;
    g_shellRect.left = static_cast<LONG>(wcstol(argv[i] + 7, &rest, 10));
    if (*rest != L',') return 2;
    g_shellRect.top = static_cast<LONG>(wcstol(rest + 1, &rest, 10));
    if (*rest || g_shellRect.left >= g_shellRect.right || g_shellRect.top >= g_shellRect.bottom) return 2;
  }
  DWORD life = 0;
  bool restarted = false;
  for (int i = 1; i < argc; ++i) {
    const std::wstring option = argv[i];
    const size_t equals = option.find(L'=');
    const std::wstring key = option.substr(0, equals);
    const wchar_t* value = equals == std::wstring::npos ? L"" : argv[i] + equals + 1;
    bool made = true;
    if (key == L"desktop" || key == L"progman") {
      made = MakeProgman(key == L"desktop");
    } else if (key == L"workerw") {
      wchar_t* rest = nullptr;
      const int count = static_cast<int>(wcstol(value, &rest, 10));
      const int holder = *rest == L',' ? static_cast<int>(wcstol(rest + 1, nullptr, 10)) : 0;
      made = MakeWorkerWs(count, holder);
    } else if (key == L"clock") {
      g_clockAnswer = static_cast<LRESULT>(wcstoll(value, nullptr, 0));
      HWND clock = MakeTopLevel(L"TrayClockWClass", false);
      if (clock) Report("clock", clock);
      made = clock != nullptr;
    } else if (key == L"life") {
      life = wcstoul(value, nullptr, 10);
    } else if (key == L"restarted") {
      restarted = true;
    } else if (key == L"origin") {
      // Read above.
    } else {
      return 2;
    }
    if (!made) return 2;
  }
  // A thread timer: its WM_TIMER comes without a window. A test however slow ends the shell
  // itself, so there is none unless asked for.
  if (life) ::SetTimer(nullptr, 0, life, nullptr);
  // Sent without waiting for any window's answer, as the shell does; a program that has hung
  // cannot hold it up.
  if (restarted && !::SendNotifyMessageW(HWND_BROADCAST, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0))
    return 2;
  printf("ready\n");
  fflush(stdout);
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER && msg.hwnd == nullptr) break;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return 0;
}
