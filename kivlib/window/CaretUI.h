// The window-less caret of layered windows, where the Windows caret cannot be seen: one per paint
// manager, placed, sized and shown by the text-entry control that has the focus, and drawn as a
// solid bar over the composed surface by every paint pass.
#pragma once

#include "kivlib/core/Platform.h"

namespace KivLib {

class CControlUI;
class CMemDC;
class CPaintManager;
class CResourceManager;

// The blink runs on the owner control's timer of this id.
const UINT UICARET_TIMERID = 6;

class CCaretUI {
 public:
  // The clock of the caret's paint times; tests put their own in its place (null restores it).
  using TICKFUNC = DWORD(WINAPI*)();
  static void SetTickFunction(TICKFUNC function);
  static DWORD Now();

  CCaretUI(CPaintManager* paintManager, CResourceManager* resourceManager);
  ~CCaretUI();
  CCaretUI(const CCaretUI&) = delete;
  CCaretUI& operator=(const CCaretUI&) = delete;

  bool CreateCaret(const wchar_t* imageName, int width, int height);
  void SetCaretHeight(int height);
  bool ShowCaret(CControlUI* control);
  // Clears shown and the visible phase and stops the owner's blink timer (kept for reuse).
  void HideCaret();
  bool IsCaretVisible() const { return m_pOwner && m_bShown && m_bVisible; }
  void PaintCaret(CMemDC* dc, const RECT* paintRect);
  static HBITMAP CreateCaretBitmap(int width, int height, HBITMAP source, int sourceWidth, int sourceHeight);

  // The caret forgets an owner that is going away.
  void ForgetOwner(CControlUI* control);

  bool IsShown() const { return m_bShown; }
  void SetShown(bool shown) { m_bShown = shown; }
  bool IsVisiblePhase() const { return m_bVisible; }
  void SetVisiblePhase(bool visible) { m_bVisible = visible; }
  bool GetPaintedState() const { return m_bPaintedState; }
  void SetPaintedState(bool visible) { m_bPaintedState = visible; }
  DWORD GetLastPaintTime() const { return m_dwLastPaintTime; }
  UINT GetBlinkTime() const { return m_uBlinkTime; }
  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  void SetClipRect(const RECT& rect) { m_rcClip = rect; }
  RECT GetClipRect() const { return m_rcClip; }
  void SetPos(int x, int y) {
    m_nX = x;
    m_nY = y;
  }
  POINT GetPos() const { return {m_nX, m_nY}; }
  void SetColor(DWORD color) { m_dwColor = color; }
  DWORD GetColor() const { return m_dwColor; }
  HBITMAP GetImage() const { return m_hImage; }
  const wchar_t* GetImageName() const { return m_pstrImageName; }
  void SetOwner(CControlUI* owner) { m_pOwner = owner; }
  CControlUI* GetOwner() const { return m_pOwner; }

 private:
  void TakeBlinkTime();

  bool m_bShown;
  bool m_bVisible;
  bool m_bPaintedState;
  DWORD m_dwLastPaintTime;
  UINT m_uBlinkTime;
  int m_nWidth;
  int m_nHeight;
  RECT m_rcClip;
  int m_nX;
  int m_nY;
  DWORD m_dwColor;
  HBITMAP m_hImage;
  wchar_t* m_pstrImageName;
  CControlUI* m_pOwner;
  CPaintManager* m_pManager;
  CResourceManager* m_pResourceManager;
};

}  // namespace KivLib
