// A test program whose tests end the way a faulty product can end one: tools/wine-run's test runs
// each of them alone and reads how wine-run judged it.
#include <gtest/gtest.h>

#include <string>

#include "kivlib/core/Platform.h"

namespace {

constexpr UINT kCrashNow = WM_APP + 1;

LRESULT CALLBACK CrashingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kCrashNow) {
    // The address comes from the message, so that no compiler can see the fault coming.
    volatile int* bad = reinterpret_cast<volatile int*>(lParam);
    return *bad;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// Waits for a message nobody posts, as a test stuck on a click that never comes does.
void WaitForever() {
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
}

}  // namespace

TEST(Probe, Passes) { SUCCEED(); }

TEST(Probe, Fails) { ADD_FAILURE() << "a failure GoogleTest reports itself"; }

// A product that ends the process from under its tests, with a status that says all went well.
TEST(Probe, EndsTheProcessMidway) { ::ExitProcess(0); }

// A product that reads freed memory in a window procedure while a message box's modal loop runs,
// as a dialog's caller does when its object went meanwhile.
TEST(Probe, CrashesInsideAModalLoop) {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = CrashingProc;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"WineRunProbeCrash";
  ASSERT_NE(0, ::RegisterClassW(&windowClass));
  HWND window = ::CreateWindowExW(0, windowClass.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
  ASSERT_NE(nullptr, window);
  ::PostMessageW(window, kCrashNow, 0, static_cast<LPARAM>(-1));
  // Should the fault not end the program, the box ends after it rather than waiting for a user.
  ::PostQuitMessage(0);
  ::MessageBoxW(nullptr, L"the modal loop delivers the posted message", L"probe", MB_OK);
}

// A product that never ends a test: it waits for a click nobody makes, beside a program it started
// that waits too, as a test that started a helper program does.
TEST(Probe, NeverEnds) {
  wchar_t self[MAX_PATH] = {};
  ASSERT_NE(0u, ::GetModuleFileNameW(nullptr, self, MAX_PATH));
  std::wstring line = std::wstring(L"\"") + self + L"\" --gtest_filter=Probe.HelperNeverEnds";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION helper = {};
  ASSERT_TRUE(
      ::CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &helper));
  ::CloseHandle(helper.hThread);
  ::CloseHandle(helper.hProcess);
  WaitForever();
}

// The helper that NeverEnds starts.
TEST(Probe, HelperNeverEnds) { WaitForever(); }
