// How a window presents the picture its paint manager renders into the alpha DC: by paint kind,
// through AlphaBlend on an ordinary window or UpdateLayeredWindow on a layered one, and the
// copies of that picture.
#include <cstring>

#include "kivlib/core/SystemLibrary.h"
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/KivWnd.h"
#include "kivlib/window/MemDC.h"

namespace KivLib {

namespace {

bool HasPixels(const CMemDC* dc) { return dc && dc->GetWidth() > 0 && dc->GetHeight() > 0 && dc->GetBits(); }

}  // namespace

LRESULT CKivWnd::OnWindowPaint(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  auto painting = [this](auto pass) {
    m_bPainting = true;
    pass();
    m_bPainting = false;
    return LRESULT(0);
  };
  CControlUI* control = reinterpret_cast<CControlUI*>(lParam);
  switch (wParam) {
    case UIPAINT_ANIUPDATE:
      return painting([this] { OnAniUpdatePaint(); });
    case UIPAINT_ANIMATE:
      return painting([this] { OnAnimatePaint(); });
    default:
      break;
  }
  if (m_bAniPaintLock) {
    // A system paint left unvalidated comes back before every timer message, and the animation
    // that holds the lock runs on a timer.
    if (wParam == UIPAINT_NORMAL) ::ValidateRect(m_hWnd, nullptr);
    return 0;
  }
  switch (wParam) {
    case UIPAINT_ALPHA:
      return painting([this] { OnAlphaPaint(); });
    case UIPAINT_CONTROLUPDATE:
      return painting([this, control] { OnControlUpdatePaint(control); });
    case UIPAINT_NORMAL:
      return painting([this] { OnPaint(); });
    case UIPAINT_CARET:
      return m_bPainting ? 0 : OnCaretPaint(control);
    default:
      return 0;
  }
}

LRESULT CKivWnd::OnPaint() {
  PAINTSTRUCT ps = {};
  const HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT rc = ps.rcPaint;
  if (::IsRectEmpty(&rc)) rc = m_PaintManager.GetInvalidateRect();
  CMemDC* alpha = m_PaintManager.GetAlphaDC();
  // A hidden window renders nothing: showing it exposes its whole client area, and Windows then
  // sends the WM_PAINT that renders it. Rendering earlier would only fill surfaces nobody sees
  // and keep their pages resident.
  if (dc && alpha && IsVisible() && !IsEmptyPaintRect(rc) && m_PaintManager.OnPaint(alpha, rc, true)) {
    const int cx = rc.right - rc.left;
    const int cy = rc.bottom - rc.top;
    CMemDC::AlphaBlend(dc, rc.left, rc.top, cx, cy, alpha->GetHDC(), rc.left, rc.top, cx, cy, 255);
  }
  ::EndPaint(m_hWnd, &ps);
  return 0;
}

namespace {

UPDATELAYEREDWINDOWINDIRECTPROC SystemUpdateLayeredWindowIndirect() {
  static const UPDATELAYEREDWINDOWINDIRECTPROC function =
      SystemFunctionAs<UPDATELAYEREDWINDOWINDIRECTPROC>(L"user32.dll", "UpdateLayeredWindowIndirect");
  return function;
}

bool g_bLayeredUpdateOverride = false;
UPDATELAYEREDWINDOWINDIRECTPROC g_pfnLayeredUpdateOverride = nullptr;

UPDATELAYEREDWINDOWINDIRECTPROC LayeredUpdateIndirect() {
  return g_bLayeredUpdateOverride ? g_pfnLayeredUpdateOverride : SystemUpdateLayeredWindowIndirect();
}

// Presents the alpha DC on a layered window; a null position keeps the window where it is. A
// dirty rectangle is copied alone when the partial update exists and accepts it (it refuses, for
// one, a size that differs from the window's); any refusal presents the whole DC instead. With
// per-pixel alpha the screen DC only lends its palette, and without one the default palette is
// used, so none is fetched: a DC of the window costs a round trip to the window system at every
// present.
void PresentLayered(HWND hwnd, CMemDC* alpha, const POINT* position, SIZE size, BYTE windowAlpha,
                    const RECT* dirty) {
  POINT source = {0, 0};
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, windowAlpha, AC_SRC_ALPHA};
  POINT where = position ? *position : POINT();
  bool presented = false;
  if (dirty) {
    if (UPDATELAYEREDWINDOWINDIRECTPROC indirect = LayeredUpdateIndirect()) {
      UPDATELAYEREDWINDOWINFO info = {};
      info.cbSize = sizeof(info);
      info.hdcDst = nullptr;
      info.pptDst = position ? &where : nullptr;
      info.psize = &size;
      info.hdcSrc = alpha->GetHDC();
      info.pptSrc = &source;
      info.pblend = &blend;
      info.dwFlags = ULW_ALPHA;
      info.prcDirty = dirty;
      presented = indirect(hwnd, &info) != FALSE;
    }
  }
  if (!presented)
    ::UpdateLayeredWindow(hwnd, nullptr, position ? &where : nullptr, &size, alpha->GetHDC(), &source, 0,
                          &blend, ULW_ALPHA);
}

// Copies the changed rectangle to an ordinary window and tells Windows the window is painted. A
// window with nothing left to paint is painted already: the empty BeginPaint/EndPaint pair is
// skipped then, which spares a clock tick three of its five trips to the window server.
void PresentCopy(HWND hwnd, CMemDC* alpha, const RECT& rc) {
  const HDC dc = ::GetDC(hwnd);
  ::BitBlt(dc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, alpha->GetHDC(), rc.left, rc.top,
           SRCCOPY);
  ::ReleaseDC(hwnd, dc);
  if (!::GetUpdateRect(hwnd, nullptr, FALSE)) return;
  PAINTSTRUCT ps;
  ::BeginPaint(hwnd, &ps);
  ::EndPaint(hwnd, &ps);
}

}  // namespace

void CKivWnd::SetLayeredUpdateFunction(const UPDATELAYEREDWINDOWINDIRECTPROC* function) {
  g_bLayeredUpdateOverride = function != nullptr;
  g_pfnLayeredUpdateOverride = function ? *function : nullptr;
}

void CKivWnd::PresentWhole(const POINT* position, SIZE size, const RECT* dirty) {
  PresentLayered(m_hWnd, m_PaintManager.GetAlphaDC(), position, size, m_PaintManager.GetAlpha(), dirty);
}

void CKivWnd::PresentAtWindowRect(const RECT* dirty) {
  const RECT window = GetWindowRect();
  const POINT position = {window.left, window.top};
  const bool topLevel = ::GetAncestor(m_hWnd, GA_PARENT) == ::GetDesktopWindow();
  PresentWhole(topLevel ? &position : nullptr, SIZE{window.right - window.left, window.bottom - window.top},
               dirty);
}

LRESULT CKivWnd::OnAlphaPaint() {
  const RECT rc = m_PaintManager.GetInvalidateRect();
  CMemDC* alpha = m_PaintManager.GetAlphaDC();
  if (!alpha || IsEmptyPaintRect(rc)) return 0;
  if (!m_PaintManager.OnPaint(alpha, rc, true) || !IsVisible()) return 0;
  PresentAtWindowRect();
  return 1;
}

LRESULT CKivWnd::OnAniUpdatePaint() {
  CMemDC* alpha = m_PaintManager.GetAlphaDC();
  if (!IsVisible() || !m_PaintManager.GetRootControl() || !alpha || alpha->GetWidth() == 0 ||
      alpha->GetHeight() == 0)
    return 0;
  RECT rc = alpha->GetRect();
  if (!m_PaintManager.OnAniUpdatePaint(alpha, rc, true)) return 0;
  if (m_PaintManager.IsLayeredWindow())
    PresentWhole(nullptr, GetClientSize(), &rc);
  else
    PresentCopy(m_hWnd, alpha, rc);
  return 0;
}

LRESULT CKivWnd::OnControlUpdatePaint(CControlUI* control) {
  CMemDC* alpha = m_PaintManager.GetAlphaDC();
  if (!IsVisible() || !control || !m_PaintManager.GetRootControl() || !alpha) return 0;
  RECT rc = {};
  if (!m_PaintManager.OnControlUpdatePaint(alpha, rc, control, true)) return 0;
  if (m_PaintManager.IsLayeredWindow())
    PresentAtWindowRect(&rc);
  else
    PresentCopy(m_hWnd, alpha, rc);
  return 0;
}

LRESULT CKivWnd::OnAnimatePaint() {
  const RECT rc = m_PaintManager.GetInvalidateRect();
  CMemDC* alpha = m_PaintManager.GetAlphaDC();
  if (!alpha || IsEmptyPaintRect(rc) || !IsVisible()) return 0;
  if (m_PaintManager.GetOwner() && m_PaintManager.IsLayeredWindow())
    PresentWhole(nullptr, GetClientSize());
  else
    PresentCopy(m_hWnd, alpha, rc);
  return 1;
}

void CKivWnd::BeginAniPaint() { m_bAniPaintLock = true; }

void CKivWnd::EndAniPaint() { m_bAniPaintLock = false; }

LRESULT CKivWnd::OnWindowNCPaint(UINT, WPARAM, LPARAM lParam, BOOL&) {
  if (lParam == 3) OnAniUpdatePaint();
  return 0;
}

LRESULT CKivWnd::OnWindowNCActivate(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  if (m_PaintManager.GetOwner() && m_PaintManager.IsLayeredWindow()) return 0;
  m_PaintManager.NeedPaintBack();
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return 0;
}

bool CKivWnd::GetWindowBitmap(CKivBitmap* bitmap, bool) {
  CMemDC* alpha = m_PaintManager.GetAlphaDC();
  if (!bitmap || !HasPixels(alpha)) return false;
  const int cx = int(alpha->GetWidth());
  const int cy = int(alpha->GetHeight());
  if (bitmap->GetWidth() != cx || bitmap->GetHeight() != cy) bitmap->InitBitmap();
  if (!bitmap->GetBits() && !bitmap->CreateMemBitmap(alpha->GetHDC(), UINT(cx), UINT(cy), true, 255))
    return false;
  if (!bitmap->GetBits() || bitmap->GetWidth() != cx || bitmap->GetHeight() != cy) return false;
  std::memcpy(bitmap->GetBits(), alpha->GetBits(), size_t(cx) * size_t(cy) * 4);
  return true;
}

bool CKivWnd::GetWindowBitmap(CMemDC* dc, bool) {
  CMemDC* alpha = m_PaintManager.GetAlphaDC();
  if (!dc || !HasPixels(alpha)) return false;
  dc->ResizeBitmap(alpha->GetWidth(), alpha->GetHeight());
  if (!dc->GetBits()) return false;
  std::memcpy(dc->GetBits(), alpha->GetBits(), size_t(alpha->GetWidth()) * size_t(alpha->GetHeight()) * 4);
  return true;
}

bool CKivWnd::GetWindowBitmap(HDC dc, bool) {
  CMemDC* alpha = m_PaintManager.GetAlphaDC();
  if (!dc || !HasPixels(alpha)) return false;
  ::BitBlt(dc, 0, 0, int(alpha->GetWidth()), int(alpha->GetHeight()), alpha->GetHDC(), 0, 0, SRCCOPY);
  return true;
}

}  // namespace KivLib
