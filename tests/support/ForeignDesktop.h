// The shell windows of another process (tests/quillmere-e2e/FakeShell.cpp, built beside the test
// programs that use it), made with the fake shell's options: by default a Progman holding
// SHELLDLL_DefView > SysListView32, as the desktop has. The shell ends when the object goes, or
// earlier on End, as a shell that ends or restarts.
#pragma once

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kivlib/core/Platform.h"
#include "support/EventWait.h"

namespace kivtest {

class ForeignDesktop {
 public:
  explicit ForeignDesktop(const wchar_t* options = L"desktop life=120000") {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring command = path;
    command =
        L"\"" + command.substr(0, command.find_last_of(L"\\/") + 1) + L"quillmere_fakeshell.exe\" " + options;
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!::CreatePipe(&read, &write, &inherit, 0)) return;
    ::SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW start = {};
    start.cb = sizeof(start);
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = write;
    start.hStdError = write;
    PROCESS_INFORMATION made = {};
    const BOOL started =
        ::CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &made);
    ::CloseHandle(write);
    if (started) {
      ::CloseHandle(made.hThread);
      m_process = made.hProcess;
      // Its lines, up to "ready"; the pipe ends early when the shell could not make its windows.
      std::string out;
      char buffer[256];
      DWORD got = 0;
      while (out.find("ready") == std::string::npos &&
             ::ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0)
        out.append(buffer, got);
      std::istringstream lines(out);
      std::string role;
      unsigned long long handle = 0;
      while (lines >> role && role != "ready" && lines >> handle)
        m_windows.push_back({role, reinterpret_cast<HWND>(static_cast<UINT_PTR>(handle))});
    }
    ::CloseHandle(read);
  }
  ~ForeignDesktop() { End(); }
  ForeignDesktop(const ForeignDesktop&) = delete;
  ForeignDesktop& operator=(const ForeignDesktop&) = delete;

  // Closes its Progman, which ends the shell, and waits for the process to end. This thread's
  // messages run meanwhile: the shell's windows take this program's windows inside them along
  // when they go. False when the shell had to be killed.
  bool End() {
    if (!m_process) return true;
    ::PostMessageW(Window("progman"), WM_CLOSE, 0, 0);
    const DWORD start = ::GetTickCount();
    bool ended = false;
    while (!ended && ::GetTickCount() - start < kivtest::kEventWaitMs) {
      const DWORD woke = ::MsgWaitForMultipleObjects(1, &m_process, FALSE, 100, QS_ALLINPUT);
      ended = woke == WAIT_OBJECT_0;
      MSG msg;
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
    }
    if (!ended) ::TerminateProcess(m_process, 1);
    ::CloseHandle(m_process);
    m_process = nullptr;
    m_windows.clear();
    return ended;
  }

  HWND Window(const char* role) const {
    for (const auto& window : m_windows)
      if (window.first == role) return window.second;
    return nullptr;
  }

 private:
  HANDLE m_process = nullptr;
  std::vector<std::pair<std::string, HWND>> m_windows;
};

}  // namespace kivtest
