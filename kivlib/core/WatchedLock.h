// Entering a critical section where tests make two threads meet: a test that holds one thread
// inside learns when a second one finds the section taken, so that it lets the first go only once
// the second is sure to wait for it.
#pragma once

#include "kivlib/core/Platform.h"

namespace KivLib {

// Called on a thread that found a watched section taken, just before it waits for it. Null (the
// default) calls nothing. Set it while no thread enters a watched section.
using LockWaitHook = void (*)();
void SetLockWaitHook(LockWaitHook hook);

// EnterCriticalSection. While a hook is set, the section is tried first and the hook told before
// the wait; without one, entering costs only the test of the hook.
void EnterWatchedLock(CRITICAL_SECTION& section);

}  // namespace KivLib
