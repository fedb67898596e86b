// The window's tooltip: a popup without parent that deletes itself when its window goes. This is
// the part the paint manager and the control base use; the tooltip's own layout, placement and
// painting build on it.
#pragma once

#include "kivlib/control/ControlUI.h"
#include "kivlib/control/PopupWindows.h"
#include "kivlib/window/KivWnd.h"

namespace KivLib {

class CToolTipUI {
 public:
  explicit CToolTipUI(const wchar_t* templateName);
  virtual ~CToolTipUI();

  bool IsCurTemplate(const wchar_t* name) const;
  void PauseShow(bool pause);
  bool IsPaused() const { return m_bPaused; }
  DWORD GetDelayTime(unsigned = 0) const { return m_dwDelayTime; }
  void SetDelayTime(DWORD delay) { m_dwDelayTime = delay; }
  bool IsOwner(CControlUI* control) const { return m_pOwnerControl && m_pOwnerControl == control; }
  virtual void HideToolTip() = 0;

 protected:
  wchar_t* m_pstrTemplate;
  bool m_bPaused;
  DWORD m_dwDelayTime;
  CControlUI* m_pOwnerControl;
};

class CToolTipWndUI : public CToolTipUI, public CKivWnd, public IToolTipWindowUI {
 public:
  CToolTipWndUI(CControlUI* control, const wchar_t* templateName);
  ~CToolTipWndUI() override;

  const wchar_t* GetWindowClass() const override;
  void ShowToolTip(CControlUI* control);
  void HideToolTip() override;
  void CloseToolTip();

  // How many tooltip objects exist; a call on one that no longer exists is reported to the hook.
  static int GetLiveCount();
  using DEADCALLHOOK = void (*)(const char* member);
  static void SetDeadCallHook(DEADCALLHOOK hook);

  // ---- as the tooltip of a paint manager ----
  CToolTipWndUI* GetPopupToolTip() override { return this; }
  HWND GetPopupToolTipHWND() const override { return GetHWND(); }
  bool IsPopupToolTipTemplate(const wchar_t* name) const override { return IsCurTemplate(name); }
  void ShowPopupToolTip(CControlUI* control) override { ShowToolTip(control); }
  void HidePopupToolTip() override { HideToolTip(); }
  void ClosePopupToolTip() override { CloseToolTip(); }
  void PausePopupToolTip(bool pause) override { PauseShow(pause); }
  DWORD GetPopupToolTipDelay() const override { return GetDelayTime(); }
  bool IsPopupToolTipOwner(CControlUI* control) const override { return IsOwner(control); }
  // The paint manager's maker.
  static IToolTipWindowUI* MakePopupToolTip(CControlUI* control, const wchar_t* templateName) {
    return new CToolTipWndUI(control, templateName);
  }

 protected:
  LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  void OnFinalMessage(HWND hwnd) override;

 private:
  bool IsAlive(const char* member) const;
};

}  // namespace KivLib
