// Tooltips: a control's tooltip text shown in a small layout near the mouse. CToolTipUI holds the
// settings and reaches into the tooltip's layout; CToolTipWndUI shows it in a fading top-level
// popup that every window's paint manager keeps, and CToolTipViewUI in a panel the application
// places inside its own window's layout.
#pragma once

#include "kivlib/control/ControlUI.h"
#include "kivlib/control/PopupWindows.h"
#include "kivlib/core/Delegate.h"
#include "kivlib/window/KivAniWnd.h"

namespace KivLib {

class CPanelUI;
class CResourceManager;

// Where a tooltip goes for a cursor at (x, y) in a work area whose right and bottom edges are R
// and B, for a tooltip W x H; 12 is the gap kept from the cursor.
//   custom        the cursor itself (also for any unknown mode)
//   left          (x - W, y - H); x + 12 when x < W; max(0, y - H/2) when y < H
//   leftmiddle    as left, y max(0, y - H/2)
//   right         (x + 12, y - H); x - 12 - W when the tooltip passes R; y - H/2 when y < H
//   rightmiddle   as right, y max(0, y - H/2)
//   top           (x, y - H - 12); above the work area: y 0 and x + 12
//   topcenter     as top with x - W/2
//   bottom        (x + 12, y + 12); past B: y B - H
//   bottomcenter  (x - W/2, y + 12); past B: y B - H and x + 12
// The top and bottom modes then keep the right edge inside R; no other edge is checked.
POINT CalcToolTipPos(POINT cursor, const RECT& workArea, SIZE size, BYTE mode);

class CToolTipUI : public CKivBaseClass {
 public:
  CToolTipUI(CControlUI* owner, const wchar_t* templateName);
  virtual ~CToolTipUI();

  // ---- virtual operations, in slot order ----
  virtual CControlUI* GetArrowRoot() = 0;
  virtual void CalcPos() = 0;
  virtual CPanelUI* GetViewRoot() = 0;
  virtual void CloseToolTip() = 0;
  virtual void HideToolTip() = 0;
  virtual void ShowToolTip(CControlUI* owner) = 0;

  // "ToolTip"; the window's class is "ToolTipWnd".
  const wchar_t* GetWindowClass() const { return L"ToolTip"; }
  void PauseShow(bool pause);
  bool IsPauseShow() const { return m_bPaused; }
  bool IsPaused() const { return m_bPaused; }
  void EnableAutoHide(bool enable) { m_bAutoHide = enable; }
  bool IsAutoHide() const { return m_bAutoHide; }
  void SetDelayTime(DWORD milliseconds, UINT = 0) { m_dwDelayTime = milliseconds; }
  DWORD GetDelayTime(UINT = 0) const { return m_dwDelayTime; }
  void SetBindArrow(const wchar_t* name, BYTE kind);
  void SetBindToolTipLabel(const wchar_t* name);
  CControlUI* GetToolTipLabel();
  bool SetToolTipText(const wchar_t* text);
  bool SetToolTipAttribute(const wchar_t* name, const wchar_t* value);
  bool SetArrowAttribute(const wchar_t* name, const wchar_t* value);
  bool IsCurTemplate(const wchar_t* name) const;
  bool IsOwner(CControlUI* control) const { return m_pOwner && m_pOwner == control; }
  void SetToolTipShowPosint(POINT point) { m_ptShow = point; }
  POINT GetToolTipShowPoint() const { return m_ptShow; }
  void SetToolTipShowSize(SIZE size) { m_szShow = size; }
  SIZE GetToolTipShowSize() const { return m_szShow; }
  void SetToolTipMinSize(SIZE& size) { m_szMin = size; }
  SIZE GetToolTipMinSize() const { return m_szMin; }
  void SetToolTipMaxSize(SIZE& size) { m_szMax = size; }
  SIZE GetToolTipMaxSize() const { return m_szMax; }
  CControlUI* GetOwner() const { return m_pOwner; }
  BYTE GetPosMode() const { return m_byPosMode; }

  // Handlers that place the tooltip themselves; while one is registered the tooltip does not
  // compute its position.
  CEventManager OnToolTipEvent;

 protected:
  // A horizontal panel holding one text named "tooltip" with a reminder to set the text.
  CPanelUI* CreateDefaultLayout(CPaintManager* paintManager, CResourceManager* resourceManager);
  // The look of the default layout: margin, background and a one-pixel black border.
  void ApplyDefaultAppearance();
  // The measured size of the view root, no smaller than the minimum size.
  SIZE MeasureViewRoot();

  bool m_bAutoHide;
  bool m_bPaused;
  BYTE m_byArrowKind;
  BYTE m_byPosMode;
  SIZE m_szMin;
  SIZE m_szMax;
  SIZE m_szShow;
  POINT m_ptShow;
  DWORD m_dwDelayTime;
  wchar_t* m_pstrTemplate;
  wchar_t* m_pstrArrowName;
  wchar_t* m_pstrLabelName;
  CControlUI* m_pArrow;
  CPanelUI* m_pViewRoot;
  CControlUI* m_pLabel;
  CControlUI* m_pOwner;
};

class CToolTipWndUI : public CToolTipUI, public CKivAniWnd, public IToolTipWindowUI {
 public:
  CToolTipWndUI(CControlUI* owner, const wchar_t* templateName);
  ~CToolTipWndUI() override;

  CControlUI* GetArrowRoot() override;
  void CalcPos() override;
  CPanelUI* GetViewRoot() override;
  void CloseToolTip() override;
  void HideToolTip() override;
  void ShowToolTip(CControlUI* owner) override;

  const wchar_t* GetWindowClass() const override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // How many tooltip windows exist; a call on one that no longer exists is reported to the hook.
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
  // The owner's maximum width: wrapped to it, or one line without limit.
  void ApplyMaxWidth(CControlUI* owner);
  // The text, the size, the place and the show, once the owner is settled.
  void ShowSized(CControlUI* owner);
};

class CToolTipViewUI : public CToolTipUI {
 public:
  CToolTipViewUI(CControlUI* owner, const wchar_t* templateName);
  ~CToolTipViewUI() override;

  CControlUI* GetArrowRoot() override;
  void CalcPos() override;
  CPanelUI* GetViewRoot() override;
  void CloseToolTip() override;
  void HideToolTip() override;
  void ShowToolTip(CControlUI* owner) override;

 protected:
  void CreateToolTip();
};

}  // namespace KivLib
