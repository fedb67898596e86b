// Shared by the rich-edit tests: a rich edit that records the messages it sends to its text
// services, the notifications it raises and the events it gets, and a window that holds one at a
// fixed place.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kivlib/control/LinearPanelUI.h"
#include "kivlib/edit/RichEditUI.h"
#include "kivlib/edit/TxtWinHost.h"
#include "kivlib/window/MemDC.h"
#include "window/KivWndTestSupport.h"

namespace kivtest {

struct SentMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

struct RaisedNotify {
  UINT code;
  WPARAM wParam;
  LPARAM lParam;
  // The link text of 621, copied while it is valid.
  std::wstring text;
};

// Records what passes through the rich edit's virtual doors, then does what the control does.
template <class Base>
class Recording : public Base {
 public:
  HRESULT TxSendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    sent.push_back({message, wParam, lParam});
    return Base::TxSendMessage(message, wParam, lParam, result);
  }
  bool Notify(UINT code, WPARAM wParam = 0, LPARAM lParam = 0) override {
    RaisedNotify raised = {code, wParam, lParam, {}};
    if (code == KivLib::UINOTIFY_RICHEDIT_LINKCLICK && wParam)
      raised.text = reinterpret_cast<const wchar_t*>(wParam);
    notified.push_back(raised);
    return Base::Notify(code, wParam, lParam);
  }
  using Base::Notify;
  void OnTxNotify(DWORD code, void* data) override {
    txCodes.push_back(code);
    Base::OnTxNotify(code, data);
  }
  void DoEvent(KivLib::tagUIEVENT& event) override {
    events.push_back(event);
    Base::DoEvent(event);
  }
  void DoPaint(KivLib::CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) override {
    ++paints;
    Base::DoPaint(dc, paintRect, flag, origin);
  }
  using Base::DoPaint;

  bool Sent(UINT message, WPARAM wParam) const {
    for (const SentMessage& one : sent)
      if (one.message == message && one.wParam == wParam) return true;
    return false;
  }
  std::vector<UINT> NotifyCodes() const {
    std::vector<UINT> codes;
    for (const RaisedNotify& one : notified) codes.push_back(one.code);
    return codes;
  }

  std::vector<SentMessage> sent;
  std::vector<RaisedNotify> notified;
  std::vector<DWORD> txCodes;
  std::vector<KivLib::tagUIEVENT> events;
  int paints = 0;
};

using RecordingRichEdit = Recording<KivLib::CRichEditUI>;

// A 300 x 200 window whose root holds the control as a float child at place. The control is
// made and set up by the caller before the window opens, so its settings come before DoInit.
template <class Control>
struct RichWindow {
  explicit RichWindow(Control* control, RECT place = {10, 10, 210, 110}, bool layered = false)
      : window(root = new KivLib::CHorizPanelUI), rich(control) {
    root->Add(rich);
    rich->EnableFloat(true);
    rich->SetFloatRect(place);
    window.EnableLayeredWindow(layered);
    window.Open();
    ::SetWindowPos(window.GetHWND(), nullptr, 0, 0, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(window.GetHWND(), SW_SHOW);
    PumpMessages();
    rich->SetRect(place);
  }
  void Focus() {
    ::SetForegroundWindow(window.GetHWND());
    ::SetFocus(window.GetHWND());
    rich->SetFocus();
    PumpMessages();
  }
  KivLib::CPaintManager* Paint() { return window.GetPaintManager(); }
  KivLib::CTxtWinHost* Host() { return rich->GetTextHost(); }
  // The control painted alone onto a cleared surface of the window's size.
  void PaintInto(KivLib::CMemDC& dc) {
    dc.Create(Paint()->GetPaintDC(), 300, 200);
    dc.ClearBitmap();
    const RECT all = {0, 0, 300, 200};
    rich->DoPaint(&dc, all, false, nullptr);
  }

  KivLib::CHorizPanelUI* root;
  TestWindow window;
  Control* rich;
};

}  // namespace kivtest
