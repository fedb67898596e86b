// Plays an animated GIF frame by frame: the compressed data is kept and one frame at a time is
// decoded on a thread of the player's own into a 32-bit surface of the logical screen's size. The
// owner paints that surface on every repaint; a paint that finds the frame's delay over takes the
// frame as shown and asks the thread for the next one.
#pragma once

#include <atomic>

#include "kivlib/core/Platform.h"
#include "kivlib/window/GifDecoder.h"

namespace KivLib {

class CMemDC;

class CGifPlayer {
 public:
  // Where the player reads the time; GetTickCount unless a test puts its own clock in.
  using TickSource = DWORD(WINAPI*)();

  CGifPlayer();
  CGifPlayer(const CGifPlayer&) = delete;
  CGifPlayer& operator=(const CGifPlayer&) = delete;
  ~CGifPlayer();

  bool LoadFromFile(const wchar_t* file);
  bool LoadFromBuffer(const BYTE* data, UINT size);
  bool Start();
  bool PaintFrame(HDC dc, int x, int y, int cx, int cy, bool wait, bool request);
  bool PaintFrame(CMemDC* dc, int x, int y, int cx, int cy, bool wait, bool request);
  bool PaintStaticFrame(HDC dc, int x, int y, int cx, int cy);
  void SetTickSource(TickSource source) { m_pTickSource = source ? source : ::GetTickCount; }
  // Asks the playback thread to stop and returns once it has left its loop; nothing while the
  // player is not playing.
  void Stop();
  bool IsPlaying() const;
  // Whether the frame decoded last was the animation's final one. The thread writes it, so it is
  // read under the surface lock.
  bool IsAtLastFrame();
  // Called on the playback thread with the surface locked, between undoing the last frame (its
  // disposal) and decoding the next, so that a test can hold a frame half made while a painter
  // comes to wait for the surface (a watched lock: see WatchedLock.h). Null (the default) calls
  // nothing. Set it while no player plays.
  using FRAMEHOOK = void (*)(CGifPlayer* player);
  static void SetFrameHook(FRAMEHOOK hook);

  int GetScreenWidth() const { return m_decoder.ScreenWidth(); }
  int GetScreenHeight() const { return m_decoder.ScreenHeight(); }

  // Owner settings, written directly after loading: paint transparent pixels and cleared areas
  // with the fill colour, and leave pixels of the key colour unchanged.
  int m_bFillColor;
  DWORD m_dwFillColor;
  int m_bKeyColor;
  DWORD m_dwKeyColor;
  // Milliseconds a frame of delay 0 is shown.
  int m_nDefaultDelay;
  // The loaded file's name (a heap text); the owner of a buffer sets it.
  wchar_t* m_pstrFileName;

 private:
  friend struct GifPlayerInspector;

  static DWORD WINAPI ThreadProc(LPVOID parameter);
  void PlayLoop();
  bool DecodeNextFrame(CMemDC* surface);
  void SaveBackground(CMemDC* surface);
  void ApplyDisposal();
  RECT FrameOnScreen() const;
  bool EnsureSurface();
  tagGIFPIXELRULES PixelRules() const;
  // The common part of both painters; draw blits the surface under the lock.
  template <typename Draw>
  bool Paint(int& cx, int& cy, bool wait, bool request, bool drawWhenIdle, Draw draw);

  CGifDecoder m_decoder;
  CMemDC* m_pSurface;
  CMemDC* m_pSavedArea;
  std::atomic<BYTE> m_byState;
  std::atomic<bool> m_bRequest;
  DWORD m_dwLastShown;
  DWORD m_dwLastPaint;
  TickSource m_pTickSource;
  CRITICAL_SECTION m_csSurface;
  // Raised by a painter that asks for a frame, when the thread has one ready, and together with
  // state 3 when the thread ends (its handle is closed at once, so it cannot be waited on).
  HANDLE m_hRequestEvent;
  HANDLE m_hReadyEvent;
  HANDLE m_hStoppedEvent;
  // The decoding thread of the last Start, for diagnosis and tests; 0 before the first.
  DWORD m_dwThreadId;
};

}  // namespace KivLib
