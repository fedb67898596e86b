// A library window without a Win32 window: its own paint manager, resource manager and control
// tree built from a layout file, rendered into the paint manager's alpha DC. A host passes
// messages to it through HandleMessage or SendMessageW and takes its picture; presenting it is
// the host's business.
#pragma once

#include "kivlib/window/KivWnd.h"

namespace KivLib {

class CKivFakeWnd : public CKivWnd {
 public:
  explicit CKivFakeWnd(const wchar_t* layoutFile = nullptr) : CKivWnd(layoutFile) {}

  // Builds the layout and sizes the root: 1 on success, 0 when no root control came of it.
  // A width or height of 0 takes the initial size when that is set, else the layout's.
  int Create(CKivFakeWnd* parent, UINT width, UINT height);

  // There is no queue: both run the handler at once.
  LRESULT SendMessageW(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  LRESULT PostMessageW(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  bool IsVisible() const;
  void Invalidate();
  void SetWindowSize(UINT cx, UINT cy);

  const wchar_t* GetWindowClass() const override { return L"KivFakeWnd"; }
  void Close(UINT code = UICLOSE_OK) override;
  void CloseAllChild(UINT code) override;
  void ShowWindow(bool show = true, bool activate = true, bool invalidate = false) override;
  SIZE GetClientSize() override;
  RECT GetClientRect() override;
  RECT GetWindowRect() override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnPaint() override;
  LRESULT OnAlphaPaint() override;
  LRESULT OnAnimatePaint() override;
  LRESULT OnAniUpdatePaint() override;
  LRESULT OnCaretPaint(CControlUI* control) override;
  LRESULT OnControlUpdatePaint(CControlUI* control) override;
  LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
};

}  // namespace KivLib
