// One running instance of the program. The semaphore says that an instance runs; a second start
// signals that instance's main frame with message 1126 and ends. An instance whose exit has begun
// carries a second mark, a mutex its main thread owns until the process ends: a start that meets
// it waits for that end and then starts as the only instance, instead of doing nothing while the
// other one finishes.
#pragma once

#include "kivlib/core/Platform.h"

// The mark of an instance whose exit has begun.
extern const wchar_t kEndingInstanceMutex[];

// What the frame returns for message 1126 when it takes it (acts on it now or in its turn). It
// returns 0 when it will not carry the start out: an ending frame, or one whose exit waits before
// the start (it marks itself ending first), which the second start then waits for; and one whose
// queue has no place for it, which the second start leaves as it leaves a frame that gave no answer
// in time.
constexpr LRESULT kSecondStartTaken = 1;

// How long a start waits for the running instance's frame to take message 1126: a frame whose
// window thread hangs must not hang every later start with it.
constexpr DWORD kSecondStartAnswerMs = 10000;

// Sends the running frame message 1126, as a start does, and waits at most boundMs for its answer;
// false, with answer 0, when none came in time or the window went meanwhile.
bool SignalRunningFrame(HWND frame, LRESULT& answer, DWORD boundMs = kSecondStartAnswerMs);

// Marks this process as ending for the rest of its life, on the calling thread, which must be the
// one that lives longest (the program's main thread, which runs the frame). Later calls do nothing,
// and so does a call in a process that never claimed the instance. Returns whether this process
// carries the mark.
bool MarkInstanceEnding();

// The start's part of the single instance: the new semaphore when this process is to run as the
// instance, or null when it is to end without effect (the running instance took message 1126, or
// has not made its window yet, or the semaphore cannot be made). A running instance that is ending
// is waited for first.
HANDLE ClaimSingleInstance();
