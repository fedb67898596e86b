/*
 * Enters a critical section, telling an optional hook when another thread holds it.
 */
#include "kivlib/core/WatchedLock.h"

namespace KivLib {

namespace {

LockWaitHook g_lockWaitHook = nullptr;

}  // namespace

void SetLockWaitHook(LockWaitHook hook) { g_lockWaitHook = hook; }

void EnterWatchedLock(CRITICAL_SECTION& section) {
  // Read once, so the pointer tested is the one called.
  const LockWaitHook hook = g_lockWaitHook;
  if (hook) {
    if (::TryEnterCriticalSection(&section)) return;
    hook();
  }
  ::EnterCriticalSection(&section);
}

}  // namespace KivLib
