// Runs the calendar's shell-window finders in a process of their own, against the real windows of
// the fake shell:
//   desktop                 prints "listview <h>", "shellview <h>" and "host <h>" (0 for none)
//   clock <count> <ms>      prints each new handle FindTrayClockWindow returns, until count
//                           different windows were seen (exit 0) or ms have passed (exit 1)
// Handles in decimal. Exit code 2 on bad arguments.
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#include "kivlib/core/Platform.h"
#include "quillmere/PlatformProbes.h"

namespace {

void Report(const char* role, HWND window) {
  printf("%s %llu\n", role, static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
  fflush(stdout);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 2 && wcscmp(argv[1], L"desktop") == 0) {
    Report("listview", FindDesktopListView());
    Report("shellview", FindDesktopShellView());
    Report("host", FindDesktopHostWindow());
    return 0;
  }
  if (argc >= 4 && wcscmp(argv[1], L"clock") == 0) {
    const unsigned long count = wcstoul(argv[2], nullptr, 10);
    const DWORD timeout = wcstoul(argv[3], nullptr, 10);
    const DWORD start = ::GetTickCount();
    unsigned long seen = 0;
    HWND last = nullptr;
    while (seen < count) {
      if (::GetTickCount() - start >= timeout) return 1;
      HWND clock = FindTrayClockWindow();
      if (clock && clock != last) {
        Report("clock", clock);
        last = clock;
        ++seen;
      }
      ::Sleep(50);
    }
    return 0;
  }
  return 2;
}
