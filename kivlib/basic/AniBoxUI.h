// The animation box: plays an animated GIF file on the GIF player's thread, or the frames (paint
// data entries) of a resource image, driven by the window's shared animation timer or a timer of
// its own, counting loops, and starting by itself when shown. The paint manager advances it
// through IAniFrameUI on every shared-timer tick.
#pragma once

#include "kivlib/control/FamilyInterfaces.h"

namespace KivLib {

class CGifPlayer;
class CKivBitmap;

// The box's own frame timer, used when the shared animation timer is off.
constexpr UINT UITIMER_ANIBOX = 3;

class CAniBoxUI : public CControlUI, public IAniFrameUI {
 public:
  CAniBoxUI();
  ~CAniBoxUI() override;

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  void SetVisible(bool visible = true) override;
  void SetInternalVisible(bool visible = true) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  bool SaveAttribute(const wchar_t* name, const wchar_t* value) override;
  void DoEvent(tagUIEVENT& event) override;
  void DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  void DoPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) override;

  // ---- added virtual operations, in slot order ----
  virtual void PaintImage(CMemDC* dc, const RECT& rect, bool flag);
  virtual void PaintBitmap(CMemDC* dc, const RECT& rect, bool flag);

  // Called on every animation tick before the box is repainted: counts loops and stops the box
  // once its loop count is reached.
  void OnAniPaintFrame() override;

  void SetAniFile(const wchar_t* name);
  const wchar_t* GetAniFile() const { return m_pstrFile; }
  void SetAniDelayTime(UINT elapse);
  UINT GetAniDelayTime() const { return m_uDelay; }
  bool IsWindowAniTimer() const { return m_bWindowAniTimer; }
  void EnableWindowAniTimer(bool enable);
  bool IsAutoStart() const { return m_bAutoStart; }
  void EnableAutoStart(bool enable);
  void SetAniLoop(UINT loop) { m_uLoop = loop; }
  UINT GetAniLoop() const { return m_uLoop; }
  UINT GetLoopsDone() const { return m_uLoopsDone; }
  UINT GetFrameIndex() const { return m_uFrameIndex; }
  bool IsRunning() const { return m_bRunning; }
  CGifPlayer* GetGifPlayer() const { return m_pGifPlayer; }
  void EnableCustomBkColor(bool enable);
  void SetCustomBkColor(DWORD color);
  void EnableCustomTrans(bool enable);
  void SetCustomTransColor(DWORD color);

  bool StartAni();
  void StopAni();
  // Loads the animation named by the file name; false, and for most failures the name dropped,
  // when there is nothing to play.
  bool CreateAniImage();

 protected:
  bool IsResourceAnimation() const;
  bool HasLoopsLeft() const { return m_uLoop == 0 || m_uLoopsDone < m_uLoop; }
  int FrameCount() const;
  void PassColorsToPlayer();
  void OnVisibilityChanged(bool visible);

  wchar_t* m_pstrFile;
  bool m_bAutoStart;
  bool m_bRunning;
  bool m_bWindowAniTimer;
  bool m_bCustomBkColor;
  DWORD m_dwCustomBkColor;
  bool m_bCustomTrans;
  DWORD m_dwCustomTransColor;
  UINT m_uLoop;
  UINT m_uLoopsDone;
  UINT m_uFrameIndex;
  UINT m_uDelay;
  CGifPlayer* m_pGifPlayer;
  CKivBitmap* m_pFrameImage;
};

}  // namespace KivLib
