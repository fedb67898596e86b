// Shared by the label and button tests: a window whose root panel holds the controls under test,
// paint-manager timers that only record, a notifier that records every notification reaching the
// window, synthetic input events, and controls that measure with the pinned test font.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ResourceTestSupport.h"
#include "kivlib/basic/ButtonUI.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/core/SystemMessageBox.h"
#include "window/KivWndTestSupport.h"
#include "window/TextTestSupport.h"

namespace kivtest {

// One notification that reached the paint manager's notifiers.
struct Heard {
  UINT code;
  KivLib::CControlUI* sender;
  WPARAM wParam;
  LPARAM lParam;
};

class RecordingNotifier : public KivLib::IUINOTIFY {
 public:
  bool HandleNotify(KivLib::tagUINOTIFY& notify) override {
    heard.push_back({notify.code, notify.sender, notify.wParam, notify.lParam});
    return answerCode != 0 && notify.code == answerCode;
  }
  std::vector<UINT> Codes() const {
    std::vector<UINT> codes;
    for (const Heard& h : heard) codes.push_back(h.code);
    return codes;
  }
  // The codes, each with its wParam, of the notifications with codes in [from, to].
  std::vector<std::pair<UINT, WPARAM>> Between(UINT from, UINT to) const {
    std::vector<std::pair<UINT, WPARAM>> out;
    for (const Heard& h : heard)
      if (h.code >= from && h.code <= to) out.push_back({h.code, h.wParam});
    return out;
  }
  // The click and the target-action codes (102, 130 to 139), each with its wParam.
  std::vector<std::pair<UINT, WPARAM>> ActionCodes() const {
    std::vector<std::pair<UINT, WPARAM>> out;
    for (const Heard& h : heard)
      if (h.code == 102 || (h.code >= 130 && h.code <= 139)) out.push_back({h.code, h.wParam});
    return out;
  }
  std::vector<Heard> heard;
  UINT answerCode = 0;
};

inline KivLib::tagUIEVENT MakeInput(int type, POINT point = {}, wchar_t key = 0,
                                    unsigned short keyState = 0) {
  KivLib::tagUIEVENT event = {};
  event.type = type;
  event.point = point;
  event.key = key;
  event.keyState = keyState;
  return event;
}

// A window whose root is a plain panel; the controls under test are placed by hand.
class ControlWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    // The memory DC only looks AlphaBlend up; images are drawn through it.
    ::LoadLibraryW(L"msimg32.dll");
    ASSERT_TRUE(window.Open());
    window.GetPaintManager()->AddNotifier(&notifier);
  }
  void TearDown() override { window.GetPaintManager()->RemoveNotifier(&notifier); }

  // Adds the control to the root, initialises it and gives it its rectangle.
  template <class T>
  T* Place(T* control, RECT rect = {10, 10, 110, 50}) {
    root->Add(control);
    control->Init();
    SIZE zoom = {};
    UINT style = 0;
    static_cast<KivLib::CControlUI*>(control)->SetRect(rect, zoom, style);
    return control;
  }
  // Adds the control to the panel (the root by default) without initialising it.
  template <class T>
  T* Child(T* control, KivLib::CPanelUI* parent = nullptr) {
    (parent ? parent : root)->Add(control);
    return control;
  }
  void Send(KivLib::CControlUI* control, int type, POINT point = {15, 15}, wchar_t key = 0,
            unsigned short keyState = 0) {
    KivLib::tagUIEVENT event = MakeInput(type, point, key, keyState);
    event.sender = control;
    control->Event(event);
  }
  void Click(KivLib::CControlUI* control, POINT point = {15, 15}) {
    Send(control, KivLib::UIEVENT_BUTTONDOWN, point, 0, KivLib::UIKEY_LBUTTON);
    Send(control, KivLib::UIEVENT_BUTTONUP, point);
  }
  // Timer events of the given paint-manager timer id (the hover fade's by default).
  void Tick(KivLib::CControlUI* control, int times = 1, UINT timerId = KivLib::UITIMER_BUTTONFADE) {
    for (int i = 0; i < times; ++i) {
      KivLib::tagUIEVENT tick = MakeInput(KivLib::UIEVENT_TIMER);
      tick.sender = control;
      tick.wParam = timerId;
      control->Event(tick);
    }
  }
  // Clicks the window at the point with the mouse messages a click sends it, while each system box
  // shown meanwhile destroys the window, as when the window goes under the box; returns how many
  // boxes were shown.
  int ClickWhileBoxesDestroyTheWindow(POINT at) {
    static HWND host = nullptr;
    static int shown = 0;
    host = window.GetHWND();
    shown = 0;
    const KivLib::SYSTEMMESSAGEBOXFUNC previous =
        KivLib::SetSystemMessageBox([](HWND, const wchar_t*, const wchar_t*, UINT) {
          ++shown;
          ::DestroyWindow(host);
          return IDOK;
        });
    const LPARAM point = MAKELPARAM(at.x, at.y);
    ::SendMessageW(host, WM_MOUSEMOVE, 0, point);
    ::SendMessageW(host, WM_LBUTTONDOWN, MK_LBUTTON, point);
    ::SendMessageW(host, WM_LBUTTONUP, 0, point);
    KivLib::SetSystemMessageBox(previous);
    return shown;
  }
  // A window layout in the folder whose root the parser refuses, so that loading it shows a box.
  static std::wstring WrongRootLayout(const ScratchFolder& folder) {
    EXPECT_TRUE(WriteBytes(folder / L"wrongroot.kiv", "<Window size=\"200,200\"><VertiPanel/></Window>"));
    return folder / L"wrongroot.kiv";
  }
  KivLib::CPaintManager* Manager() { return window.GetPaintManager(); }
  KivLib::CResourceManager* Resources() { return window.GetResourceManager(); }

  FakeTimers timers;
  KivLib::CPanelUI* root = new KivLib::CPanelUI;
  TestWindow window{root};
  RecordingNotifier notifier;
};

// The pinned test font, shared by the measuring controls.
inline KivLib::CKivFont* PinnedFont() {
  static std::unique_ptr<KivLib::CKivFont> font = MakePinnedFont(kTahoma, kNonAntialiased);
  return font.get();
}

// A control of the given class that measures and paints with the pinned font.
template <class Base>
class Pinned : public Base {
 public:
  KivLib::CKivFont* GetFont(const wchar_t*) override { return PinnedFont(); }
};

}  // namespace kivtest
