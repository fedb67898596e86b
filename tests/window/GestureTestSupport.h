// Shared by the paint-manager and panel wiring tests: recorders in place of the gesture calls
// that the paint manager looks up by name, so that a test feeds gestures without a touch screen.
#pragma once

#include <vector>

#include "kivlib/window/PaintManager.h"

namespace kivtest {

// While one lives it is the recorder the static calls report to; GetInfo answers with info.
struct GestureRecorder {
  static GestureRecorder*& Current() {
    static GestureRecorder* current = nullptr;
    return current;
  }
  static BOOL WINAPI SetConfig(HWND, DWORD, UINT count, PGESTURECONFIG config, UINT size) {
    Current()->configs.push_back(*config);
    Current()->configCount = count;
    Current()->configSize = size;
    return TRUE;
  }
  static BOOL WINAPI GetInfo(HGESTUREINFO, PGESTUREINFO info) {
    Current()->infoSize = info->cbSize;
    *info = Current()->info;
    return TRUE;
  }
  static BOOL WINAPI Close(HGESTUREINFO) {
    ++Current()->closes;
    return TRUE;
  }
  static BOOL WINAPI Begin(HWND) {
    ++Current()->feedbackBegins;
    return TRUE;
  }
  static BOOL WINAPI End(HWND, BOOL) { return TRUE; }
  static BOOL WINAPI Update(HWND, LONG overshootX, LONG overshootY, BOOL) {
    Current()->overshoots.push_back({overshootX, overshootY});
    return TRUE;
  }
  // Every call replaced by its recorder, to hand to CPaintManager::SetGestureFunctions.
  static KivLib::CPaintManager::GestureFunctions All() {
    return {SetConfig, GetInfo, Close, Begin, End, Update};
  }

  GestureRecorder() { Current() = this; }
  ~GestureRecorder() {
    KivLib::CPaintManager::SetGestureFunctions(nullptr);
    Current() = nullptr;
  }
  GestureRecorder(const GestureRecorder&) = delete;
  GestureRecorder& operator=(const GestureRecorder&) = delete;

  std::vector<GESTURECONFIG> configs;
  UINT configCount = 0;
  UINT configSize = 0;
  UINT infoSize = 0;
  int closes = 0;
  int feedbackBegins = 0;
  std::vector<POINT> overshoots;
  GESTUREINFO info = {};
};

}  // namespace kivtest
