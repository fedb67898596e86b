// Makes two threads meet at a lock for certain, where looping until they happen to meet would
// depend on the scheduler. A seam of the code under test calls Arrive on its way through the lock;
// the arrival chosen stops there, inside the lock, until the test calls Release. The watched lock's
// hook says when another thread finds the lock taken and is about to wait for it. A clock orders
// the steps.
#pragma once

#include "kivlib/core/Platform.h"
#include "kivlib/core/WatchedLock.h"
#include "support/EventWait.h"

namespace kivtest {

class LockMeeting {
 public:
  // holdAt: which arrival stops, counted from 1.
  explicit LockMeeting(LONG holdAt) : m_holdAt(holdAt) {
    s_current = this;
    KivLib::SetLockWaitHook(&Waits);
  }
  ~LockMeeting() {
    KivLib::SetLockWaitHook(nullptr);
    s_current = nullptr;
    for (HANDLE event : {m_held, m_waits, m_release}) ::CloseHandle(event);
  }
  LockMeeting(const LockMeeting&) = delete;
  LockMeeting& operator=(const LockMeeting&) = delete;

  // For the seam's hook, which is a plain function.
  static void Arrive() {
    LockMeeting* meeting = s_current;
    const LONG at = ::InterlockedIncrement(&meeting->m_clock);
    const LONG arrival = ::InterlockedIncrement(&meeting->m_arrivals);
    if (arrival > meeting->m_holdAt) meeting->m_laterArrivalAt = at;
    if (arrival != meeting->m_holdAt) return;
    ::SetEvent(meeting->m_held);
    ::WaitForSingleObject(meeting->m_release, kEventWaitMs);
  }

  // Each waits for its step, and is false when `thread` ended first.
  bool Held(HANDLE thread) const { return WaitOrEnd(m_held, thread); }
  bool Waited(HANDLE thread) const { return WaitOrEnd(m_waits, thread); }

  void Release() {
    m_releasedAt = ::InterlockedIncrement(&m_clock);
    ::SetEvent(m_release);
  }
  // Whether an arrival after the held one came once the test had let that one go.
  bool LaterArrivalCameAfterRelease() const { return m_laterArrivalAt > m_releasedAt; }

 private:
  static void Waits() { ::SetEvent(s_current->m_waits); }
  static bool WaitOrEnd(HANDLE step, HANDLE thread) {
    const HANDLE either[] = {step, thread};
    return ::WaitForMultipleObjects(thread ? 2 : 1, either, FALSE, kEventWaitMs) == WAIT_OBJECT_0;
  }

  static inline LockMeeting* s_current = nullptr;
  const LONG m_holdAt;
  const HANDLE m_held = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const HANDLE m_waits = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const HANDLE m_release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  LONG m_clock = 0;
  LONG m_arrivals = 0;
  LONG m_releasedAt = 0;
  LONG m_laterArrivalAt = 0;
};

// Puts a seam's hook in place for one scope and takes it away again.
template <typename Hook>
class ScopedHook {
 public:
  ScopedHook(void (*set)(Hook), Hook hook) : m_set(set) { m_set(hook); }
  ~ScopedHook() { m_set(nullptr); }
  ScopedHook(const ScopedHook&) = delete;
  ScopedHook& operator=(const ScopedHook&) = delete;

 private:
  void (*m_set)(Hook);
};

}  // namespace kivtest
