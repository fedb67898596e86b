// Hands the first dialog box (class #32770) that becomes active on the thread that made the watch
// to a function, once, as it becomes active: the event itself, for a test that must answer a modal
// box which its own thread is about to open and then wait in.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>

namespace kivtest {

class DialogWatch {
 public:
  explicit DialogWatch(std::function<void(HWND)> onDialog)
      : onDialog_(std::move(onDialog)),
        hook_(::SetWindowsHookExW(WH_CBT, Hook, nullptr, ::GetCurrentThreadId())) {
    s_current = this;
  }
  ~DialogWatch() {
    if (hook_) ::UnhookWindowsHookEx(hook_);
    s_current = nullptr;
  }
  DialogWatch(const DialogWatch&) = delete;
  DialogWatch& operator=(const DialogWatch&) = delete;
  bool Hooked() const { return hook_ != nullptr; }
  // How many boxes were handed over: 0 or 1.
  int Seen() const { return seen_; }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    DialogWatch* self = s_current;
    if (code == HCBT_ACTIVATE && self && self->seen_ == 0) {
      const HWND window = reinterpret_cast<HWND>(wParam);
      wchar_t name[16] = {};
      ::GetClassNameW(window, name, 16);
      if (std::wstring(name) == L"#32770") {
        self->seen_ = 1;
        self->onDialog_(window);
      }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  std::function<void(HWND)> onDialog_;
  HHOOK hook_;
  std::atomic<int> seen_{0};
  static inline std::atomic<DialogWatch*> s_current{nullptr};
};

}  // namespace kivtest
