// Plays a user's part step by step while the program runs loops of its own: a thread timer runs
// one step a tick, so that each step runs inside whatever loop is running then, a dialog's modal
// loop included. A timer message comes only when nothing posted is waiting, so what one step
// posts has been dispatched before the next step runs.
//
// A step that cannot finish within the bound of every wait for an event ends the play: the test
// fails with the step named, and what is open (dialogs, menus, pop-ups, tips) is ended as its
// cancel would, so that the loops below the tick return, the stack unwinds and the next test
// runs instead of the whole program waiting for a click that never comes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kivlib/core/Platform.h"
#include "kivlib/window/KivWnd.h"
#include "quillmere/FrameTestSupport.h"
#include "support/EventWait.h"

namespace quillmeretest {

struct tagPLAYSTEP {
  std::string name;            // what the failure says when it never finishes
  std::function<bool()> done;  // acts, and returns true when done; asked again a tick later while false
};

// Whether one of this thread's dialogs, menus, pop-ups or tips is shown.
inline bool AnythingShownOver() {
  for (const wchar_t* name : kOpenedWindowClasses)
    for (HWND window : ThreadWindows(name))
      if (::IsWindowVisible(window)) return true;
  return false;
}

// One play at a time: the timer's tick finds it here.
class CStepPlayer {
 public:
  CStepPlayer() = default;
  explicit CStepPlayer(std::vector<tagPLAYSTEP> steps) { Start(std::move(steps)); }
  ~CStepPlayer() { Stop(); }
  CStepPlayer(const CStepPlayer&) = delete;
  CStepPlayer& operator=(const CStepPlayer&) = delete;

  // Plays the steps from the first, in the loops that run this thread's messages from now on.
  void Start(std::vector<tagPLAYSTEP> steps) {
    Stop();
    steps_ = std::move(steps);
    next_ = 0;
    gaveUp_ = false;
    inTick_ = false;
    stepStart_ = ::GetTickCount();
    Current() = this;
    timer_ = ::SetTimer(nullptr, 0, kTickMs, Tick);
  }
  // No more ticks: the play stays where it got to. A caller whose loop returned before the play
  // was over (the dialog never came, as the test expects) stops it so.
  void Stop() {
    if (timer_) ::KillTimer(nullptr, timer_);
    timer_ = 0;
    if (Current() == this) Current() = nullptr;
  }
  // The play cannot go on: the test fails with the step named, and what is open is ended, now and
  // at every later tick (a dialog may still come from a reply already queued).
  void GiveUp(const std::string& why) {
    if (gaveUp_) return;
    gaveUp_ = true;
    ADD_FAILURE() << StepName(next_) << " " << why;
    EndLeftOpen();
  }

  // The steps that finished.
  size_t Played() const { return next_; }
  bool GaveUp() const { return gaveUp_; }
  // Every step finished, or the play gave up.
  bool Over() const { return gaveUp_ || next_ >= steps_.size(); }

  // A step whose action runs a loop of its own until a later step ends it (a modal dialog's): the
  // play moves on before the action, and the ticks inside that loop play the steps after it.
  tagPLAYSTEP HandingOn(std::string name, std::function<bool()> action) {
    return {std::move(name), [this, action] {
              const size_t self = next_++;
              stepStart_ = ::GetTickCount();
              inTick_ = false;
              if (!action()) ADD_FAILURE() << StepName(self) << " could not act";
              inTick_ = true;
              return false;
            }};
  }

 private:
  static constexpr UINT kTickMs = 30;

  static CStepPlayer*& Current() {
    static CStepPlayer* current = nullptr;
    return current;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (CStepPlayer* play = Current()) play->OnTick();
  }
  void OnTick() {
    if (gaveUp_) {
      EndLeftOpen();
      return;
    }
    const DWORD now = ::GetTickCount();
    if (next_ >= steps_.size()) {
      // Every step is done; what is still shown a bound later keeps a loop below waiting for a
      // user who has finished.
      if (now - stepStart_ >= kivtest::kEventWaitMs && AnythingShownOver()) GiveUp("a window stayed open");
      return;
    }
    if (inTick_) {
      // A step that runs a loop of its own does so within the bound; one that never returned was
      // ended by a fault inside a window procedure, which the system's dispatch may swallow
      // without a word.
      if (now - stepStart_ >= 2 * kivtest::kEventWaitMs) GiveUp("never returned");
      return;
    }
    inTick_ = true;
    if (now - stepStart_ >= kivtest::kEventWaitMs) {
      GiveUp("never finished");
    } else if (steps_[next_].done()) {
      ++next_;
      stepStart_ = ::GetTickCount();
    }
    inTick_ = false;
  }
  std::string StepName(size_t index) const {
    if (index >= steps_.size())
      return steps_.empty() ? "with no step to play," : "after " + StepName(steps_.size() - 1) + ",";
    return "step " + std::to_string(index) + " (" + steps_[index].name + ")";
  }

  std::vector<tagPLAYSTEP> steps_;
  size_t next_ = 0;
  DWORD stepStart_ = 0;
  bool inTick_ = false;
  bool gaveUp_ = false;
  UINT_PTR timer_ = 0;
};

// The dialog the owner owns, or null while there is none.
inline KivLib::CKivWnd* OwnedDialog(HWND owner) {
  const HWND window = ThreadWindow(L"KivDialog", owner);
  return window ? reinterpret_cast<KivLib::CKivWnd*>(::GetWindowLongPtrW(window, GWLP_USERDATA)) : nullptr;
}

// A step that acts in the owner's dialog: it waits while the owner has none.
inline tagPLAYSTEP InDialog(HWND owner, std::string name, std::function<void(KivLib::CKivWnd*)> act) {
  return {std::move(name), [owner, act = std::move(act)] {
            KivLib::CKivWnd* dialog = OwnedDialog(owner);
            if (!dialog) return false;
            act(dialog);
            return true;
          }};
}

}  // namespace quillmeretest
