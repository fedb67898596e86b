// Shared by the window and paint-manager tests: a window whose OnCreate attaches a root built in
// code and which records what its overridable steps see, a stand-in for the Win32 timer calls,
// and a message pump.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "control/ControlTestSupport.h"
#include "kivlib/window/KivAniWnd.h"
#include "kivlib/window/KivWnd.h"
#include "kivlib/window/PaintManager.h"
#include "support/EventWait.h"

namespace KivLib {

struct PaintManagerInspector {
  static void SetHover(CPaintManager& manager, CControlUI* control) { manager.m_pEventHover = control; }
  static void SetPressed(CPaintManager& manager, CControlUI* control) { manager.m_pEventClick = control; }
};

}  // namespace KivLib

namespace kivtest {

// Runs every queued message through the library's pre-translation and dispatch.
inline void PumpMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (!KivLib::CKivWnd::PreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
}

// Runs messages until done() holds or the outer bound of a wait for an event has passed; true
// when done() held. What done() looks at changes as this thread handles its messages (a posted
// close, a timer), so between looks it waits for the next one to come.
template <typename Done>
bool PumpUntil(Done done) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    PumpMessages();
    if (done()) return true;
    const DWORD waited = ::GetTickCount() - start;
    if (waited >= kEventWaitMs) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, kEventWaitMs - waited, QS_ALLINPUT);
  }
}

// The wParam of each WM_CLOSE queued for the window, taken out of the queue.
inline std::vector<WPARAM> TakeCloseMessages(HWND hwnd) {
  std::vector<WPARAM> codes;
  MSG msg;
  while (::PeekMessageW(&msg, hwnd, WM_CLOSE, WM_CLOSE, PM_REMOVE)) codes.push_back(msg.wParam);
  return codes;
}

class TestWindow : public KivLib::CKivWnd {
 public:
  explicit TestWindow(KivLib::CControlUI* root = nullptr, const wchar_t* layout = nullptr)
      : CKivWnd(layout), m_pRoot(root) {
    EnableLayeredWindow(false);
  }
  ~TestWindow() override {
    if (IsWindow()) ::DestroyWindow(GetHWND());
  }
  const wchar_t* GetWindowClass() const override { return L"KivTestWindow"; }
  HWND Open(KivLib::CKivWnd* parent = nullptr, DWORD style = WS_POPUP) {
    return Create(parent, L"test", style, 0, 0, 0, 200, 100);
  }

  LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override {
    if (m_bUseBaseCreate) return CKivWnd::OnCreate(message, wParam, lParam, handled);
    AttachClientUI(m_pRoot ? m_pRoot : new KivLib::CControlUI);
    m_pRoot = nullptr;
    return 0;
  }
  LRESULT HandlePreMessage(UINT message, WPARAM, LPARAM) override {
    preMessages.push_back(message);
    if (preLog) preLog->push_back(this);
    return preAnswer;
  }
  bool HandleNotify(KivLib::tagUINOTIFY& notify) override {
    notifications.push_back(notify);
    if (order) order->push_back(L"notify");
    return notifyAnswer;
  }
  void OnFinalMessage(HWND) override {
    ++finalMessages;
    handleAtFinal = GetHWND();
  }
  void UseBaseCreate() { m_bUseBaseCreate = true; }

  std::vector<UINT> preMessages;
  std::vector<TestWindow*>* preLog = nullptr;
  LRESULT preAnswer = 0;
  std::vector<KivLib::tagUINOTIFY> notifications;
  bool notifyAnswer = false;
  std::vector<std::wstring>* order = nullptr;
  int finalMessages = 0;
  HWND handleAtFinal = reinterpret_cast<HWND>(1);

 private:
  KivLib::CControlUI* m_pRoot;
  bool m_bUseBaseCreate = false;
};

// The code of the close a window has posted to itself and not yet handled, or -1 when none is
// queued: read right after a step (a tick of a count-down), it tells whether that step closed it.
inline int QueuedCloseCode(HWND window) {
  MSG close;
  return ::PeekMessageW(&close, window, WM_CLOSE, WM_CLOSE, PM_NOREMOVE) ? static_cast<int>(close.wParam)
                                                                         : -1;
}

// The seam through which one part of the library starts and stops its window timers.
using TimerSeam = void (*)(KivLib::CPaintManager::SETTIMERFUNC, KivLib::CPaintManager::KILLTIMERFUNC);

// Takes the place of Win32's SetTimer and KillTimer behind one seam while it lives: the timers
// are recorded, never started, so a test delivers each tick itself and reads the periods asked for.
template <TimerSeam Install>
class FakeTimersOf {
 public:
  FakeTimersOf() {
    Current() = this;
    Install(Set, Kill);
  }
  ~FakeTimersOf() {
    Install(nullptr, nullptr);
    Current() = nullptr;
  }
  FakeTimersOf(const FakeTimersOf&) = delete;
  FakeTimersOf& operator=(const FakeTimersOf&) = delete;

  // Running timers: id to period.
  std::map<UINT_PTR, UINT> running;
  // Every start, in order: id and period.
  std::vector<std::pair<UINT_PTR, UINT>> starts;

 private:
  static FakeTimersOf*& Current() {
    static FakeTimersOf* current = nullptr;
    return current;
  }
  static UINT_PTR WINAPI Set(HWND, UINT_PTR id, UINT elapse, TIMERPROC) {
    Current()->running[id] = elapse;
    Current()->starts.push_back({id, elapse});
    return id;
  }
  static BOOL WINAPI Kill(HWND, UINT_PTR id) { return Current()->running.erase(id) ? TRUE : FALSE; }
};

// The paint manager's timers (control animations, carets, tooltips).
using FakeTimers = FakeTimersOf<&KivLib::CPaintManager::SetTimerFunctions>;
// The timers of the animated windows and the dialogs built on them (a message box's count-down).
using FakeWindowTimers = FakeTimersOf<&KivLib::CKivAniWnd::SetTimerFunctions>;

}  // namespace kivtest
