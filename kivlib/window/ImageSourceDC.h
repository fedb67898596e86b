// Lends an image's bitmap to a memory DC for the length of one draw, so that its pixels can be
// blitted from there.
#pragma once

#include "kivlib/core/Platform.h"

namespace KivLib {

// GDI lets a bitmap be selected into one DC at a time: while one thread has an image lent, a second
// thread's selection of the same image would fail and its draw would show nothing. So a lend holds
// the image's lock from its start to its end, and two threads drawing one image take turns. A lend
// that cannot select the image (no DC could be made, or a DC that is not a lend still holds it)
// says so through HoldsImage, and nothing should be drawn through it.
class CImageSourceDC {
 public:
  // like: the DC the image is drawn onto; the memory DC is made compatible with it.
  CImageSourceDC(HDC like, HBITMAP bitmap);
  ~CImageSourceDC();
  CImageSourceDC(const CImageSourceDC&) = delete;
  CImageSourceDC& operator=(const CImageSourceDC&) = delete;

  HDC Get() const { return m_hDC; }
  operator HDC() const { return m_hDC; }
  bool HoldsImage() const { return m_hOld != nullptr; }

  // Called on the drawing thread once the image is selected, before the draw, so that a test can
  // hold one draw there while a second draw of the image comes to wait for its lock (a watched
  // lock: see WatchedLock.h). Null (the default) calls nothing, and a lend then pays only the tests
  // of this hook and of the lock's. Set it while no image is drawn.
  using LENDHOOK = void (*)(HBITMAP bitmap);
  static void SetLendHook(LENDHOOK hook);

 private:
  CRITICAL_SECTION& m_lock;
  HDC m_hDC;
  HGDIOBJ m_hOld;
  bool m_bKept;
};

}  // namespace KivLib
