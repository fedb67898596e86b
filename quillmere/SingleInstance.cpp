#include "quillmere/SingleInstance.h"

#include "quillmere/MainFrame.h"

const wchar_t kEndingInstanceMutex[] = L"d_Izazivi_Revadura_Vovizi_Ending";

namespace {

// An instance that has not ended this long after its exit began is not waited for any more; the
// start then does nothing, as it did before the wait. Its exit normally takes about a second.
constexpr DWORD kEndingWaitMs = 60000;

// The first top-level window that carries the frame's property.
HWND FindRunningFrame() {
  for (HWND window = ::GetWindow(::GetDesktopWindow(), GW_CHILD); window && ::IsWindow(window);
       window = ::GetWindow(window, GW_HWNDNEXT)) {
    if (::GetPropW(window, kMainFrameProperty)) return window;
  }
  return nullptr;
}

enum EndingInstance { NONE_ENDING, ENDING_ENDED, ENDING_GIVEN_UP };

// Set once this process holds the semaphore: only the instance itself may say it is ending. A
// process that runs a frame without being the instance (the test programs do) must not make a
// running instance's next start wait for it.
bool g_isTheInstance = false;

// Whether an instance is ending and, if so, waits for its end. The mark's owner thread ends with
// its process, which hands the mutex to this wait abandoned.
EndingInstance WaitForEndingInstance() {
  HANDLE ending = ::OpenMutexW(SYNCHRONIZE, FALSE, kEndingInstanceMutex);
  if (!ending) return NONE_ENDING;
  const DWORD waited = ::WaitForSingleObject(ending, kEndingWaitMs);
  const bool ended = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
  if (ended) ::ReleaseMutex(ending);
  ::CloseHandle(ending);
  return ended ? ENDING_ENDED : ENDING_GIVEN_UP;
}

}  // namespace

bool SignalRunningFrame(HWND frame, LRESULT& answer, DWORD boundMs) {
  DWORD_PTR result = 0;
  const bool answered = ::SendMessageTimeoutW(frame, WM_SECONDSTART, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG,
                                              boundMs, &result) != 0;
  answer = answered ? static_cast<LRESULT>(result) : 0;
  return answered;
}

bool MarkInstanceEnding() {
  static HANDLE s_mark = nullptr;
  if (s_mark || !g_isTheInstance) return s_mark != nullptr;
  // Kept open and owned until the thread ends. A start still waiting on an earlier instance's mark
  // may hold the name open, and the mutex then already exists: it is taken as soon as it is free.
  s_mark = ::CreateMutexW(nullptr, TRUE, kEndingInstanceMutex);
  if (s_mark && ::GetLastError() == ERROR_ALREADY_EXISTS) ::WaitForSingleObject(s_mark, 0);
  return s_mark != nullptr;
}

HANDLE ClaimSingleInstance() {
  for (;;) {
    HANDLE semaphore = ::CreateSemaphoreW(nullptr, 1, 1, kSingleInstanceSemaphore);
    if (!semaphore) return nullptr;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) {
      g_isTheInstance = true;
      return semaphore;
    }
    ::CloseHandle(semaphore);
    // Ending, with or without its window still there: this start takes over once it has gone.
    EndingInstance ending = WaitForEndingInstance();
    if (ending == ENDING_ENDED) continue;
    if (ending == ENDING_GIVEN_UP) return nullptr;
    // No window yet: an instance that is starting, which this start leaves alone.
    HWND frame = FindRunningFrame();
    if (!frame) return nullptr;
    LRESULT answer = 0;
    SignalRunningFrame(frame, answer);
    if (answer == kSecondStartTaken) return nullptr;
    // Its exit began before it got the message, or its window went meanwhile. A frame that says
    // neither (an older build, or one whose window thread hangs) is left as it is.
    ending = WaitForEndingInstance();
    if (ending == ENDING_GIVEN_UP || (ending == NONE_ENDING && ::IsWindow(frame))) return nullptr;
  }
}
