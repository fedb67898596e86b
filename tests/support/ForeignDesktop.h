// The shell windows of another process, for the tests of windows embedded in the desktop.
#pragma once

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kivlib/core/Platform.h"
#include "support/EventWait.h"

namespace kivtest {

// The shell windows of another process (tests/quillmere-e2e/FakeShell.cpp, built beside the test
// programs that use it): a Progman holding SHELLDLL_DefView > SysListView32, as the desktop has.
// Ends the process when it goes.
class ForeignDesktop {
 public:
  ForeignDesktop() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring command = path;
    command = L"\"" + command.substr(0, command.find_last_of(L"\\/") + 1) +
              L"quillmere_fakeshell.exe\" desktop life=120000";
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
  ~ForeignDesktop() {
    if (!m_process) return;
    ::PostMessageW(Window("progman"), WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(m_process, kivtest::kEventWaitMs) != WAIT_OBJECT_0)
      ::TerminateProcess(m_process, 1);
    ::CloseHandle(m_process);
  }
  ForeignDesktop(const ForeignDesktop&) = delete;
  ForeignDesktop& operator=(const ForeignDesktop&) = delete;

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
