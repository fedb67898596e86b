// The per-window run-time of the library: the control registry and tree searches, focus, hover,
// pressed and key-down controls, control timers and the shared animation timer, notifiers and
// message filters, the window's layered surfaces, and its context menu and tooltip.
#pragma once

#include "kivlib/core/Delegate.h"
#include "kivlib/core/KivArray.h"
#include "kivlib/core/KivBaseClass.h"
#include "kivlib/core/KivStringPtrMap.h"
#include "kivlib/window/UiEvents.h"

namespace KivLib {

class CControlUI;
class CPanelUI;
class CKivWnd;
class CMemDC;
class CMenuUI;
class CToolTipWndUI;
class IMenuWindowUI;
class IToolTipWindowUI;
class CCaretUI;

// A tree-search callback: returns the control to stop at, or null to go on.
typedef CControlUI*(CALLBACK* FINDCONTROLPROC)(CControlUI* control, LPVOID data);

// Find flags of the control searches.
enum UIFIND_FLAGS : unsigned int {
  UIFIND_VISIBLE = 0x00000001,
  UIFIND_ENABLED = 0x00000002,
  UIFIND_HITTEST = 0x00000004,
  UIFIND_PANEL_NOHIT = 0x00000008,
  UIFIND_TOP_FIRST = 0x00010000,
  UIFIND_ME_FIRST = 0x80000000,
};

// Paint kinds carried in the wParam of the window's own WM_PAINT messages.
enum UIPAINT_KIND : unsigned int {
  UIPAINT_NORMAL = 0,
  UIPAINT_ALPHA = 1,
  UIPAINT_CARET = 2,
  UIPAINT_ANIUPDATE = 3,
  UIPAINT_CONTROLUPDATE = 4,
  UIPAINT_ANIMATE = 5,
};

// A paint rectangle with left and right both 0, or no width or height, paints nothing.
inline bool IsEmptyPaintRect(const RECT& rc) {
  return (rc.left == 0 && rc.right == 0) || rc.right <= rc.left || rc.bottom <= rc.top;
}

// The gradient keyword of back colours: "vertical" 2, "horizontal" 1, anything else 0 (exact).
BYTE GradientTypeFromText(const wchar_t* text);

// One control timer: the control's own id and the Windows timer the manager set for it.
struct tagTIMERINFO {
  CControlUI* pSender;
  UINT nLocalID;
  HWND hWnd;
  UINT uWinTimer;
  bool bKilled;
};

// Records of the tab-order and shortcut searches.
struct tagFINDTABINFO {
  CControlUI* pFocus;
  CControlUI* pLast;
  bool bForward;
  bool bNextIsIt;
};

struct tagFINDSHORTCUT {
  wchar_t ch;
  bool bPickNext;
};

class CPaintManager : public CKivBaseClass {
 public:
  // The Win32 timer calls, replaceable so that tests can watch ids and periods.
  using SETTIMERFUNC = UINT_PTR(WINAPI*)(HWND, UINT_PTR, UINT, TIMERPROC);
  using KILLTIMERFUNC = BOOL(WINAPI*)(HWND, UINT_PTR);
  static void SetTimerFunctions(SETTIMERFUNC setTimer, KILLTIMERFUNC killTimer);

  CPaintManager();
  CPaintManager(const CPaintManager&) = delete;
  CPaintManager& operator=(const CPaintManager&) = delete;
  ~CPaintManager();

  // ---- paint and gesture hooks, in slot order ----
  virtual bool DoPrePaint(CMemDC* dc, const RECT& rect, POINT* offset);
  virtual bool DoPrePaint(HDC dc, const RECT& rect, POINT* offset);
  virtual bool DoFinalPaint(CMemDC* dc);
  virtual bool DoFinalPaint(HDC dc);
  virtual bool DoPaintBack(CMemDC* dc, const RECT& rect, bool flag, POINT* offset);
  virtual bool DoPaintBack(HDC dc, const RECT& rect, bool flag, POINT* offset);
  virtual bool DoPaintFore(CMemDC* dc, const RECT& rect, bool flag, POINT* offset);
  virtual bool DoPaintFore(HDC dc, const RECT& rect, bool flag, POINT* offset);
  virtual bool DoPaintForeFrame(CMemDC* dc, const RECT& rect, bool flag, POINT* offset);
  virtual bool DoPaintForeEffect(CMemDC* dc, const RECT& rect, bool flag, POINT* offset);
  virtual LRESULT OnWindowsGestureNotify(UINT message, WPARAM wParam, LPARAM lParam, int& handled);
  virtual LRESULT DecodeWindowGesture(UINT message, WPARAM wParam, LPARAM lParam, int& handled);

  // ---- owner and links ----
  void Init(CKivWnd* window);
  void SetOwner(CKivWnd* window) { m_pOwner = window; }
  CKivWnd* GetOwner() const { return m_pOwner; }
  HWND GetPaintWindow() const;
  CControlUI* GetRootControl() const;
  // Refused when it would close a cycle. The parent keeps the managers that name it and clears
  // their link when it goes, as resource managers do.
  void SetParentManager(CPaintManager* manager);
  CPaintManager* GetParentManager() const { return m_pParentManager; }
  bool InitClientControlUI();
  bool InitControls(CControlUI* control, CControlUI* parent = nullptr);
  void ClearClientControlRelative();
  void ClearObjects(CControlUI* control);

  // ---- paint properties ----
  void SetBackColor(DWORD color);
  void SetBackColor2(DWORD color);
  void SetBackColor3(DWORD color);
  DWORD GetBackColor() const { return m_dwBackColor; }
  DWORD GetBackColor2() const { return m_dwBackColor2; }
  DWORD GetBackColor3() const { return m_dwBackColor3; }
  void SetBackImage(const wchar_t* image);
  void SetBackShadowImage(const wchar_t* image);
  const wchar_t* GetBackImage() const { return m_pstrBackImage; }
  const wchar_t* GetBackShadowImage() const { return m_pstrBackShadowImage; }
  bool IsHadBack();
  void SetBackColorGradientType(const wchar_t* type);
  void SetBackColorGradientType(BYTE type) { m_byBackGradientType = type; }
  BYTE GetBackColorGradientType() const { return m_byBackGradientType; }
  void SetBackMargin(const RECT& margin) { m_rcBackMargin = margin; }
  void SetBackMargin(int left, int top, int right, int bottom);
  RECT GetBackMargin() const { return m_rcBackMargin; }
  void SetForeEffectMargin(const RECT& margin) { m_rcForeEffectMargin = margin; }
  void SetForeEffectMargin(int left, int top, int right, int bottom);
  RECT GetForeEffectMargin() const { return m_rcForeEffectMargin; }
  void SetForeFrameImage(const wchar_t* image) { SetTextBuffer(&m_pstrForeFrameImage, image); }
  const wchar_t* GetForeFrameImage() const { return m_pstrForeFrameImage; }
  void SetForeEffectImage(const wchar_t* image) { SetTextBuffer(&m_pstrForeEffectImage, image); }
  const wchar_t* GetForeEffectImage() const { return m_pstrForeEffectImage; }
  void SetAlpha(BYTE alpha) { m_byAlpha = alpha; }
  BYTE GetAlpha() const { return m_byAlpha; }
  void SetBackAlpha(BYTE alpha) { m_byBackAlpha = alpha; }
  BYTE GetBackAlpha() const { return m_byBackAlpha; }
  void SetForeAlpha(BYTE alpha) { m_byForeAlpha = alpha; }
  BYTE GetForeAlpha() const { return m_byForeAlpha; }
  void EnableAlphaBlendBackColor(bool enable) { m_bAlphaBlendBackColor = enable; }
  bool IsAlphaBlendBackColor() const { return m_bAlphaBlendBackColor; }
  void EnableFirstPaintBackImage(bool enable) { m_bFirstPaintBackImage = enable; }
  bool IsFirstPaintBackImage() const { return m_bFirstPaintBackImage; }
  void EnableBackRound(bool enable) { m_bBackRound = enable; }
  bool IsEnableBackRound() const { return m_bBackRound; }
  void SetBackRoundRadius(UINT radius) { m_uBackRoundRadius = radius; }
  UINT GetBackRoundRadius() const { return m_uBackRoundRadius; }
  void SetBackRoundConer(int leftTop, int rightTop, int leftBottom, int rightBottom);
  void EnableWindowRound(bool enable) { m_bWindowRound = enable; }
  bool IsEnableWindowRound() const { return m_bWindowRound; }
  void SetWindowRoundRadius(UINT radius) { m_uWindowRoundRadius = radius; }
  UINT GetWindowRoundRadius() const { return m_uWindowRoundRadius; }
  void SetWindowRoundConer(int leftTop, int rightTop, int leftBottom, int rightBottom);
  const bool* GetBackRoundConer() const { return m_bBackRoundCorners; }
  const bool* GetWindowRoundConer() const { return m_bWindowRoundCorners; }
  void EnableBackBlur(bool enable) { m_bBackBlur = enable; }
  bool IsBackBlur() const { return m_bBackBlur; }
  void SetBackBlurPos(const POINT& pos) { m_ptBackBlurPos = pos; }
  POINT GetBackBlurPos() const { return m_ptBackBlurPos; }
  void SetBackBlurSize(const SIZE& size) { m_szBackBlurSize = size; }
  SIZE GetBackBlurSize() const { return m_szBackBlurSize; }
  void SetBackBlurRadius(const SIZE& radius) { m_szBackBlurRadius = radius; }
  SIZE GetBackBlurRadius() const { return m_szBackBlurRadius; }
  void EnableBackHslPaint(bool enable) { m_bBackHsl = enable; }
  void SetBackHue(short hue) { m_nBackHue = hue; }
  void SetBackSaturation(short saturation) { m_nBackSaturation = saturation; }
  void SetBackLum(short luminance) { m_nBackLuminance = luminance; }
  void SetBackHSLMask(DWORD mask) { m_dwBackHslMask = mask; }
  void NeedPaintHslBack(bool enable, short hue, short saturation, short luminance, DWORD mask);
  void NeedPaintBack() { m_bNeedPaintBack = true; }
  bool IsNeedPaintBack() const { return m_bNeedPaintBack; }
  void NeedAnimate(bool animate) { m_bNeedAnimate = animate; }
  void SetMenuXML(const wchar_t* xml) { SetTextBuffer(&m_pstrMenuXml, xml); }

  // ---- surfaces and repaint requests ----
  CMemDC* GetAlphaDC() const { return m_pAlphaDC; }
  CMemDC* GetAlphaForeDC() const { return m_pForeDC; }
  CMemDC* GetAlphaBackDC() const { return m_pBackDC; }
  CMemDC* GetAniDC() const { return m_pAniDC; }
  HDC GetPaintDC() const;
  bool CreateAlphaPaintDC();
  bool CheckBackMemDC(HDC dc);
  bool CheckForeMemDC(HDC dc);
  void ResizePaintDC();
  void ReleasePaintDC();
  void ReleaseAniDC();
  bool CreateAniDC(UINT cx, UINT cy);
  // Reads the owner window's WS_EX_LAYERED bit and keeps it as the layered flag.
  bool IsLayeredWindow();
  // The foreground surface's pixel at a client point; 0 outside it or without one.
  DWORD GetForePixel(const POINT& point) const;
  // Every repaint request paints and presents before it returns.
  bool InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
  bool Invalidate();
  bool Invalidate(const RECT& rect);
  bool Invalidate(CControlUI* control);
  bool Invalidate(CControlUI* control, const RECT& rect);
  bool InvalidateCaret(CControlUI* control);
  RECT GetInvalidateRect() const { return m_rcInvalidate; }
  void NeedUpdatePos() { m_bUpdateNeeded = true; }
  bool IsNeedUpdatePos() const { return m_bUpdateNeeded; }
  bool IsLayoutInited() const { return m_bLayoutInited; }
  bool OnUpdatePos();
  void InitLayout();
  CEventManager& GetAfterPaintEvents() { return m_OnAfterPaint; }

  // ---- painting passes, run by the window by paint kind ----
  bool OnPaint(CMemDC* dc, const RECT& rect, bool flag);
  bool OnPaint(HDC dc, const RECT& rect, bool flag);
  bool OnAniUpdatePaint(CMemDC* dc, RECT& out, bool flag);
  bool OnControlUpdatePaint(CMemDC* dc, RECT& out, CControlUI* control, bool flag);
  bool OnCaretPaint(CMemDC* dc, const RECT& rect, CControlUI* control, bool flag);

  // ---- controls painted over the whole tree ----
  bool AddPostPaint(CControlUI* control);
  bool RemovePostPaint(CControlUI* control);
  bool SetPostPaintIndex(CControlUI* control, int index);
  int GetPostPaintCount() const { return m_aPostPaintControls.GetSize(); }

  // ---- control registry and searches ----
  bool AddControlToNameHash(const wchar_t* name, CControlUI* control);
  bool AddControlToIDHash(const wchar_t* id, CControlUI* control);
  bool RemoveControlFromNameHash(const wchar_t* name);
  bool RemoveControlFromIDHash(const wchar_t* id);
  // Remove the entry only while it still maps to this control: names are often shared.
  bool RemoveControlFromNameHash(const wchar_t* name, CControlUI* control);
  bool RemoveControlFromIDHash(const wchar_t* id, CControlUI* control);
  CControlUI* FindControlFromNameHash(const wchar_t* name) const;
  CControlUI* FindControlFromIDHash(const wchar_t* id) const;
  CControlUI* FindControlByName(const wchar_t* name) const;
  CControlUI* FindSubControlByName(CControlUI* control, const wchar_t* name) const;
  CControlUI* FindSubControlByID(CControlUI* control, const wchar_t* id) const;
  CControlUI* FindSubControlByClass(CControlUI* control, const wchar_t* className, int index = 0);
  CKivPtrArray* FindSubControlsByClass(CControlUI* control, const wchar_t* className);
  CKivPtrArray* GetSubControlsByClass() { return &m_aFoundControls; }
  CControlUI* FindControl(POINT point) const;
  CControlUI* FindControlFromPoint(const POINT& point) const;
  CControlUI* FindControlFromPoint(const POINT& point, const UINT& flags) const;
  CControlUI* FindSubControlFromPoint(CControlUI* control, POINT point) const;
  CPanelUI* FindScrollControl(CControlUI* control, bool needRange) const;

  static CControlUI* CALLBACK __FindControlFromCount(CControlUI* control, LPVOID data);
  static CControlUI* CALLBACK __FindControlFromPoint(CControlUI* control, LPVOID data);
  static CControlUI* CALLBACK __FindControlFromTab(CControlUI* control, LPVOID data);
  static CControlUI* CALLBACK __FindControlFromShortcut(CControlUI* control, LPVOID data);
  static CControlUI* CALLBACK __FindControlFromUpdate(CControlUI* control, LPVOID data);
  static CControlUI* CALLBACK __FindControlFromName(CControlUI* control, LPVOID data);
  static CControlUI* CALLBACK __FindControlFromID(CControlUI* control, LPVOID data);
  static CControlUI* CALLBACK __FindControlFromClass(CControlUI* control, LPVOID data);
  static CControlUI* CALLBACK __FindControlsFromClass(CControlUI* control, LPVOID data);

  // ---- focus and capture ----
  CControlUI* GetFocus() const { return m_pFocus; }
  CControlUI* GetHover() const { return m_pEventHover; }
  CControlUI* GetPressed() const { return m_pEventClick; }
  CControlUI* GetKeyDownControl() const { return m_pEventKey; }
  void SetFocus(CControlUI* control, bool setWindowFocus = true);
  void SetFocusNeeded(CControlUI* control);
  bool SetNextTabControl(bool previous = false);
  void EnableWindowFocused(bool enable) { m_bWindowFocused = enable; }
  void SetCapture();
  void ReleaseCapture();
  bool IsCaptured() const { return m_bMouseCapture; }
  POINT GetLastMousePos() const { return m_ptLastMousePos; }

  // ---- timers ----
  bool SetTimer(CControlUI* control, UINT id, UINT elapse);
  bool KillTimer(CControlUI* control, UINT id, bool remove);
  void KillTimer(CControlUI* control);
  bool IsTimer(CControlUI* control, UINT id) const;
  void RemoveAllTimers();
  bool SetAniTimer(CControlUI* control, UINT elapse);
  void KillAniTimer(CControlUI* control);
  void SetAniBoxTimerElapse(UINT elapse);
  UINT GetAniTimerElapse() const { return m_uAniTimerFixedElapse; }
  UINT GetAniTimerCurElapse() const { return m_uAniTimerElapse; }

  // ---- menus and tooltips ----
  CMenuUI* CreateMenu(CControlUI* control, const wchar_t* menuFile, const wchar_t* menuName);
  CMenuUI* CreateMenu(CControlUI* control);
  CMenuUI* GetMenu() const { return m_pMenu; }
  // The open menu as the window its family made, for the calls the control floor makes on it.
  IMenuWindowUI* GetMenuWindow() const { return m_pMenu ? m_pMenuWindow : nullptr; }
  // Makes the control's menu and shows it at the screen point; false when no menu was made.
  bool ShowControlMenu(CControlUI* control, POINT screen);
  void CloseMenu() {
    m_pMenu = nullptr;
    m_pMenuWindow = nullptr;
  }
  CToolTipWndUI* CreateToolTip(CControlUI* control);
  CToolTipWndUI* GetToolTip();
  void CloseToolTip();
  void HideToolTip();
  void ShowToolTip(CControlUI* control);
  // Pausing hides the tooltip and keeps it hidden until it is resumed.
  void PauseToolTip(bool pause);
  // The hover time that mouse tracking waits for: the tooltip's delay, else the default.
  DWORD GetToolTipDelay();
  bool IsToolTipOwner(CControlUI* control);
  static const DWORD kDefaultHoverTime = 400;

  // ---- notifications and message filters ----
  bool AddNotifier(IUINOTIFY* notifier);
  bool RemoveNotifier(IUINOTIFY* notifier);
  bool SendNotify(CControlUI* sender, UINT code, WPARAM wParam = 0, LPARAM lParam = 0);
  bool PostNotify(CControlUI* sender, UINT code, WPARAM wParam = 0, LPARAM lParam = 0);
  bool AddPreMessageFilter(IUIMessageFilter* filter);
  bool RemovePreMessageFilter(IUIMessageFilter* filter);
  bool AddMessageFilter(IUIMessageFilter* filter);
  bool RemoveMessageFilter(IUIMessageFilter* filter);

  // ---- messages ----
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  bool HandlePreMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // The key-state bits of an input event, read from the keyboard now.
  static UINT MapKeyState();

  // The pan-gesture calls of user32 and UxTheme, looked up by name on first use; tests put
  // recorders in their place. A null entry stands for a function the system lacks.
  struct GestureFunctions {
    PFN_SETGESTURECONFIG setGestureConfig;
    PFN_GETGESTUREINFO getGestureInfo;
    PFN_CLOSEGESTUREINFOHANDLE closeGestureInfoHandle;
    PFN_BEGINPANNINGFEEDBACK beginPanningFeedback;
    PFN_ENDPANNINGFEEDBACK endPanningFeedback;
    PFN_UPDATEPANNINGFEEDBACK updatePanningFeedback;
  };
  // Null goes back to the system's functions.
  static void SetGestureFunctions(const GestureFunctions* functions);

  CCaretUI* GetCaretUI() const { return m_pCaret; }
  CCaretUI* CreateCaretUI();

 protected:
  bool OnImeCompositionString(CControlUI* control);
  CPanelUI* FindPanPanel(POINT screenPoint);

 private:
  friend struct PaintManagerInspector;
  template <typename>
  friend class CParentLink;

  // The next Windows timer id for a control timer; 0 when every id is taken.
  UINT AllocateWindowTimerId();
  bool IsWindowTimerIdHeld(UINT id) const;
  bool StartAniTimer(UINT elapse);
  void StopAniTimer();
  void OnControlTimer(UINT windowTimerId);
  void OnAniTimer();
  void DeliverPostedNotifications();
  // The tooltip when its window still exists; a tooltip whose window is gone has deleted itself,
  // so the pointer is forgotten without being used.
  IToolTipWindowUI* LiveToolTip();
  // Makes, loads and keeps the menu; null when no menu family is registered or the load fails.
  CMenuUI* OpenMenu(CControlUI* control, const wchar_t* menuFile, const wchar_t* menuName);
  void ForgetToolTip();
  void SendFocusEvent(CControlUI* control, int type, CControlUI* sender, WORD keyState);
  CControlUI* SearchTree(CControlUI* from, FINDCONTROLPROC proc, LPVOID data, UINT flags) const;
  // The caret over dc, clipped to rect, when it is shown in its visible phase.
  void PaintVisibleCaret(CMemDC* dc, const RECT& rect);
  // The back layer (when there is one) and then the fore layer blended onto rect of dc.
  void ComposeLayers(CMemDC* dc, const RECT& rect);
  // The back layer blended with the back alpha onto rect of dc, which is clear there.
  void LayBackLayer(CMemDC* dc, const RECT& rect);
  // Draws a named image into target, limited to clip; false when it cannot be loaded.
  bool DrawManagerImage(CMemDC* dc, const wchar_t* image, const RECT& target, const RECT& clip);
  bool PaintForeImage(CMemDC* dc, const wchar_t* image, const RECT& target, const RECT& rect);

  // Input routing, one member per message family; true where the message is answered at once.
  static const GestureFunctions& Gestures();
  bool RunMessageFilters(const CKivPtrArray& filters, UINT message, WPARAM wParam, LPARAM lParam,
                         LRESULT& result);
  bool RouteMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result, bool& deliverAfter);
  // The focus, if any, gets kill focus with a null sender, is cleared and raises focus lost.
  void DropFocus();
  // A click gives the focus to the control, or takes it away for a panel.
  void FocusFromClick(CControlUI* control);
  void GiveWindowFocus();
  bool IsFocusCaretOwner() const;
  bool IsFocusWantTab() const;
  void PlaceImeCompositionWindow();
  void OnMouseMoveMessage(LPARAM lParam);
  void OnButtonDownMessage(WPARAM wParam, LPARAM lParam);
  void OnButtonUpMessage(WPARAM wParam, LPARAM lParam);
  bool OnRightButtonDownMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnDoubleClickMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnContextMenuMessage(WPARAM wParam, LPARAM lParam);
  bool OnKeyMessage(UINT message, WPARAM wParam);
  void OnMouseWheelMessage(WPARAM wParam, LPARAM lParam);
  bool OnMouseHoverMessage(LPARAM lParam);
  void OnMouseLeaveMessage(WPARAM wParam, LPARAM lParam);
  bool OnSetCursorMessage(WPARAM wParam, LPARAM lParam);
  void OnCloseMessage();
  void OnSizeMessage(WPARAM wParam, LPARAM lParam);
  void OnPrintClientMessage(HDC dc, LPARAM flags);

  static SETTIMERFUNC s_pfnSetTimer;
  static KILLTIMERFUNC s_pfnKillTimer;

  CEventManager m_OnAfterPaint;
  CMemDC* m_pAlphaDC;
  CMemDC* m_pForeDC;
  CMemDC* m_pBackDC;
  CMemDC* m_pAniDC;
  BYTE m_byAlpha;
  BYTE m_byBackAlpha;
  BYTE m_byForeAlpha;
  bool m_bHasBack;
  bool m_bNeedPaintBack;
  bool m_bAlphaBlendBackColor;
  bool m_bFirstPaintBackImage;
  BYTE m_byBackGradientType;
  RECT m_rcBackMargin;
  RECT m_rcForeEffectMargin;
  DWORD m_dwBackColor;
  DWORD m_dwBackColor2;
  DWORD m_dwBackColor3;
  wchar_t* m_pstrBackImage;
  wchar_t* m_pstrBackShadowImage;
  wchar_t* m_pstrForeFrameImage;
  wchar_t* m_pstrForeEffectImage;
  bool m_bBackRound;
  bool m_bBackRoundCorners[4];
  bool m_bWindowRound;
  bool m_bWindowRoundCorners[4];
  UINT m_uBackRoundRadius;
  UINT m_uWindowRoundRadius;
  bool m_bLayered;
  bool m_bNeedAnimate;
  bool m_bBackBlur;
  SIZE m_szBackBlurSize;
  SIZE m_szBackBlurRadius;
  POINT m_ptBackBlurPos;
  bool m_bBackHsl;
  short m_nBackHue;
  short m_nBackSaturation;
  short m_nBackLuminance;
  DWORD m_dwBackHslMask;
  RECT m_rcInvalidate;
  CControlUI* m_pFocus;
  CControlUI* m_pEventHover;
  CControlUI* m_pEventClick;
  CControlUI* m_pEventKey;
  CMenuUI* m_pMenu;
  CToolTipWndUI* m_pToolTip;
  IMenuWindowUI* m_pMenuWindow;
  IToolTipWindowUI* m_pToolTipWindow;
  HWND m_hToolTipWnd;
  wchar_t* m_pstrMenuXml;
  POINT m_ptLastMousePos;
  UINT m_uLastWindowTimerId;
  UINT m_uAniTimerId;
  UINT m_uAniTimerFixedElapse;
  UINT m_uAniTimerElapse;
  bool m_bAniTimerRunning;
  bool m_bLayoutInited;
  bool m_bUpdateNeeded;
  bool m_bFocusNeeded;
  bool m_bWindowFocused;
  bool m_bMouseTracking;
  bool m_bMouseCapture;
  POINT m_ptPanLast;
  int m_nPanOvershootX;
  int m_nPanOvershootY;
  CPanelUI* m_pPanPanel;
  CKivPtrArray m_aNotifiers;
  CKivPtrArray m_aTimers;
  CKivPtrArray m_aPreMessageFilters;
  CKivPtrArray m_aMessageFilters;
  CKivPtrArray m_aPostPaintControls;
  CKivPtrArray m_aPostedNotifications;
  CKivPtrArray m_aFoundControls;
  CKivPtrArray m_aAniControls;
  CKivStringPtrMap m_mNameHash;
  CKivStringPtrMap m_mIDHash;
  CPaintManager* m_pParentManager;
  CKivWnd* m_pOwner;
  CCaretUI* m_pCaret;
  // The managers whose parent this one is.
  CKivPtrArray m_aChildManagers;
};

}  // namespace KivLib
