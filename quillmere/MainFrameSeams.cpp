/*
 * Routes the frame's calls for the tray icon, companion semaphore, clock window, timers and
 * restart through one table of function pointers. The frame's parts read it through FrameSeams(),
 * and SetFrameSeams rebuilds it from the real calls with the given replacements on top. The table
 * is one unlocked global for the whole process.
 */
#include "quillmere/MainFrameSeams.h"

#include <stdio.h>

#include "quillmere/PlatformProbes.h"
#include "quillmere/SingleInstance.h"

namespace {

const wchar_t kCompanionSemaphore[] = L"v_Uvuv_Udare_Dozoru";
// A hung companion must not freeze the calendar: its clock window gets this long to answer.
constexpr UINT kTrayClockAnswerMs = 1000;
constexpr UINT kWrongThreadExitCode = 3;

BOOL NotifyShell(DWORD message, NOTIFYICONDATAW* data) { return ::Shell_NotifyIconW(message, data); }

// Opening rather than creating the semaphore asks without making it exist for a moment; a
// semaphore we may not open exists all the same.
bool CompanionSemaphoreExists() {
  HANDLE semaphore = ::OpenSemaphoreW(SYNCHRONIZE, FALSE, kCompanionSemaphore);
  if (semaphore) {
    ::CloseHandle(semaphore);
    return true;
  }
  return ::GetLastError() == ERROR_ACCESS_DENIED;
}

bool AskClockWindow(HWND clock, WPARAM calendar, DWORD_PTR& answer) {
  answer = 0;
  // True means the window answered, even with 0; on a time-out or failure the answer means
  // nothing. A window already counted as hung ends the wait early.
  return ::SendMessageTimeoutW(clock, WM_TRAYCLOCKHOSTS, calendar, 0, SMTO_ABORTIFHUNG, kTrayClockAnswerMs,
                               &answer) != 0;
}

void StopOnWrongThread(const char* entry) {
  char text[160];
  snprintf(text, sizeof(text), "Quillmere: %s ran off the main thread\n", entry ? entry : "?");
  ::OutputDebugStringA(text);
  fputs(text, stderr);
  ::TerminateProcess(::GetCurrentProcess(), kWrongThreadExitCode);
}

// The program's own file, started without arguments as a start from the shell would; it runs once
// this process has ended.
bool StartProgramAnew() {
  wchar_t path[MAX_PATH + 2] = L"\"";
  const DWORD length = ::GetModuleFileNameW(nullptr, path + 1, MAX_PATH);
  // A path that does not fit comes back cut off with length MAX_PATH, so it is refused here. The
  // longest accepted, 259 characters, puts the closing quote at index 260 and the terminator at
  // 261, the array's last element.
  if (length == 0 || length >= MAX_PATH) return false;
  path[length + 1] = L'"';
  path[length + 2] = 0;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  // CreateProcessW may write into its command line, so it gets the local array, never a constant.
  if (!::CreateProcessW(nullptr, path, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return true;
}

UINT_PTR StartTimer(HWND window, UINT_PTR id, UINT elapse) { return ::SetTimer(window, id, elapse, nullptr); }
BOOL StopTimer(HWND window, UINT_PTR id) { return ::KillTimer(window, id); }

// Filled by position: the order must match the struct's fields. CompanionSemaphoreExists and
// StartProgramAnew share a signature, so the compiler would accept them exchanged.
const tagMAINFRAMESEAMS kRealSeams = {NotifyShell,    CompanionSemaphoreExists, FindTrayClockWindow,
                                      AskClockWindow, StopOnWrongThread,        StartTimer,
                                      StopTimer,      MarkInstanceEnding,       StartProgramAnew};
tagMAINFRAMESEAMS g_seams = kRealSeams;

template <typename Member>
void Replace(Member& target, Member stand_in) {
  if (stand_in) target = stand_in;
}

}  // namespace

const tagMAINFRAMESEAMS& FrameSeams() { return g_seams; }

void CMainFrame::SetFrameSeams(const tagMAINFRAMESEAMS* seams) {
  // Starting from the real calls drops earlier replacements, so null restores everything and a
  // null member keeps its real call.
  g_seams = kRealSeams;
  if (!seams) return;
  Replace(g_seams.notifyIcon, seams->notifyIcon);
  Replace(g_seams.companionSemaphoreExists, seams->companionSemaphoreExists);
  Replace(g_seams.findTrayClockWindow, seams->findTrayClockWindow);
  Replace(g_seams.askTrayClock, seams->askTrayClock);
  Replace(g_seams.wrongThread, seams->wrongThread);
  Replace(g_seams.setTimer, seams->setTimer);
  Replace(g_seams.killTimer, seams->killTimer);
  Replace(g_seams.markEnding, seams->markEnding);
  Replace(g_seams.startAnew, seams->startAnew);
}

void CMainFrame::AssertMainThread(const char* entry) const {
#ifdef QUILLMERE_CHECK_THREADS
  // Before the window exists there is no owning thread to compare with, so the check passes.
  if (m_hWnd && ::GetWindowThreadProcessId(m_hWnd, nullptr) != ::GetCurrentThreadId())
    g_seams.wrongThread(entry);
#else
  (void)entry;
#endif
}
