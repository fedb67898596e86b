// A window that appears and disappears with an animation: a slide, a fade or a perspective flip,
// played frame by frame on a layered window from the picture the paint manager rendered once.
#pragma once

#include "kivlib/window/KivWnd.h"

namespace KivLib {

// Animation kinds of the show and hide types; 6 and above run their steps and draw nothing.
enum UIANIMATE_TYPE : BYTE {
  UIANI_NONE = 0,
  UIANI_SLIDEHORZ = 1,
  UIANI_SLIDEVERT = 2,
  UIANI_FADE = 3,
  UIANI_FLIPHORZ = 4,
  UIANI_FLIPVERT = 5,
};

// Notifications of the dialogs and popups built on this window: their layout is built. The click
// that their buttons raise is UINOTIFY_CLICK of UiEvents.h.
const UINT UINOTIFY_INITDIALOG = 10;
const UINT UINOTIFY_INITPOPUP = 11;

// One attribute of a window class's table: its exact name and the setter it calls.
template <class W>
struct tagWNDATTRIBUTE {
  const wchar_t* name;
  void (*set)(W&, const wchar_t*);
};

// Calls the setter of `name` from the table; false when the table does not have the name.
template <class W, size_t N>
bool SetTableAttribute(W& window, const tagWNDATTRIBUTE<W> (&table)[N], const wchar_t* name,
                       const wchar_t* value) {
  if (!name) return false;
  for (const tagWNDATTRIBUTE<W>& attribute : table) {
    if (::wcscmp(attribute.name, name) == 0) {
      attribute.set(window, value);
      return true;
    }
  }
  return false;
}

// The presentation of every frame; tests put a recorder in its place.
using UPDATELAYEREDWINDOWFUNC = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*,
                                              DWORD);

class CKivAniWnd : public CKivWnd {
 public:
  explicit CKivAniWnd(const wchar_t* layoutFile = nullptr);
  ~CKivAniWnd() override;

  // ---- virtual table, after CKivWnd's ----
  virtual void EnableAniTimer(bool enable) { m_bAniTimer = enable; }
  const wchar_t* GetWindowClass() const override;
  void Close(UINT code = UICLOSE_OK) override;
  void ShowWindow(bool show = true, bool activate = true, bool invalidate = false) override;
  bool GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnAnimatePaint() override;
  // Forgets the link from the control that made this window before the window object may go.
  void OnFinalMessage(HWND hwnd) override;

  bool IsEnableAniTimer() const { return m_bAniTimer; }
  BYTE GetAniShowType() const { return m_byShowType; }
  void SetAniShowType(BYTE type) { m_byShowType = type; }
  UINT GetAniShowTotalStep() const { return m_uShowSteps; }
  void SetAniShowTotalStep(UINT steps) { m_uShowSteps = steps; }
  UINT GetAniShowStepTime() const { return m_uShowStepTime; }
  void SetAniShowStepTime(UINT time) { m_uShowStepTime = time; }
  int GetAniShowStartAngle() const { return m_nShowStartAngle; }
  void SetAniShowStartAngle(int angle) { m_nShowStartAngle = angle; }
  int GetAniShowEndAngle() const { return m_nShowEndAngle; }
  void SetAniShowEndAngle(int angle) { m_nShowEndAngle = angle; }
  BYTE GetAniHideType() const { return m_byHideType; }
  void SetAniHideType(BYTE type) { m_byHideType = type; }
  UINT GetAniHideTotalStep() const { return m_uHideSteps; }
  void SetAniHideTotalStep(UINT steps) { m_uHideSteps = steps; }
  UINT GetAniHideStepTime() const { return m_uHideStepTime; }
  void SetAniHideStepTime(UINT time) { m_uHideStepTime = time; }
  int GetAniHideStartAngle() const { return m_nHideStartAngle; }
  void SetAniHideStartAngle(int angle) { m_nHideStartAngle = angle; }
  int GetAniHideEndAngle() const { return m_nHideEndAngle; }
  void SetAniHideEndAngle(int angle) { m_nHideEndAngle = angle; }

  // The control whose popup this window is; cleared on the control's side when the window goes.
  void SetPopupOwnerLink(CControlUI* control) { m_pPopupLink = control; }
  CControlUI* GetPopupOwnerLink() const { return m_pPopupLink; }

  // The flip angle of frame `step` of `steps`: the end angle on the last frame; before it a show
  // turns from the start angle towards 0 and a hide from the start towards the end.
  static int FlipFrameAngle(int start, int end, int step, int steps, bool showing);

  // Null goes back to user32's UpdateLayeredWindow.
  static void SetPresentFunction(UPDATELAYEREDWINDOWFUNC function);
  // Null goes back to user32's SetTimer and KillTimer.
  static void SetTimerFunctions(CPaintManager::SETTIMERFUNC setTimer, CPaintManager::KILLTIMERFUNC killTimer);

 protected:
  // Window timers of this family go through the replaceable pair above.
  bool StartWindowTimer(UINT_PTR id, UINT elapse);
  void StopWindowTimer(UINT_PTR id);

  void OnAniShowWindow(bool show);
  void OnAniCloseWindow(UINT code);
  void OnAniStepShow();
  void OnAnimateSlideWindow(bool show);
  void OnAnimateFadeWindow(bool show);
  void OnAnimateFlipWindow(bool show);
  void OnAnimateSlideShowWindow();
  void OnAnimateSlideHideWindow();
  void OnAnimateFadeShowWindow();
  void OnAnimateFadeHideWindow();
  void OnAnimateFlipShowWindow();
  void OnAnimateFlipHideWindow();

  int m_nCurStep;
  UINT m_uPendingClose;
  bool m_bAniTimer;
  bool m_bShowing;
  BYTE m_byShowType;
  int m_nShowEndAngle;
  int m_nShowStartAngle;
  UINT m_uShowStepTime;
  UINT m_uShowSteps;
  BYTE m_byHideType;
  int m_nHideEndAngle;
  int m_nHideStartAngle;
  UINT m_uHideStepTime;
  UINT m_uHideSteps;
  POINT m_ptSlideOrigin;
  POINT m_ptFlipOrigin;
  SIZE m_szFrame;

 private:
  BYTE RunningType() const { return m_bShowing ? m_byShowType : m_byHideType; }
  // The step count of the running direction, 1 for 0 so that the frame arithmetic never divides by 0.
  int RunningSteps() const;
  // Sizes the animation DC to the client area and starts over at step 0.
  void PrepareFrames();
  // Renders the whole window into the alpha DC for a show animation.
  void RenderWhole();
  void Present(CMemDC* source, const POINT* position, SIZE size, BYTE alpha);
  void PresentSlide(int visibleParts);
  void PresentFade(BYTE alpha);
  void PresentFlip(int angle);
  // Puts the window at the client area's screen origin and shows it without activation.
  void ShowAtClientOrigin();

  CControlUI* m_pPopupLink;
  // Without the animation timer the frames run in a loop instead of one nested send per step.
  bool m_bFrameLoop;
  bool m_bFramePending;
};

}  // namespace KivLib
