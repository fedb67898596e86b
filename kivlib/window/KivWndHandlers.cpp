// The window's default message handlers and the hooks that the painting, attribute and hit-test
// layers of the window fill in.
#include "kivlib/window/KivWnd.h"

namespace KivLib {

namespace {

// A handler that leaves its message to the paint manager and the previous procedure.
LRESULT PassOn(BOOL& handled) {
  handled = FALSE;
  return 0;
}

}  // namespace

LRESULT CKivWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
  if (AttachClientUI(m_pstrLayoutFile)) {
    m_PaintManager.AddNotifier(this);
  } else {
    MessageBoxUI(L"错误", L"窗口加载", L"在加载窗口布局文件的时候出现错误，未能正确创建窗口！", 1, this);
    Close(UICLOSE_SELF);
  }
  return 0;
}

LRESULT CKivWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) { return PassOn(handled); }

LRESULT CKivWnd::OnSystemMessageHandle(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
  return ::CallWindowProcW(m_OldWndProc, m_hWnd, message, wParam, lParam);
}

// Keyboard defaults, hit testing, sizing and cursors pass every message on for now.
LRESULT CKivWnd::OnKeyUp(UINT, WPARAM, LPARAM, BOOL& handled) { return PassOn(handled); }

LRESULT CKivWnd::OnKeyDown(UINT, WPARAM, LPARAM, BOOL& handled) { return PassOn(handled); }

LRESULT CKivWnd::OnNcHitTest(UINT, WPARAM, LPARAM, BOOL& handled) { return PassOn(handled); }

LRESULT CKivWnd::OnNcLButtonDown(UINT, WPARAM, LPARAM, BOOL& handled) { return PassOn(handled); }

LRESULT CKivWnd::OnNcLButtonDBClick(UINT, WPARAM, LPARAM, BOOL& handled) { return PassOn(handled); }

LRESULT CKivWnd::OnGetMinMaxInfo(UINT, WPARAM, LPARAM, BOOL& handled) { return PassOn(handled); }

LRESULT CKivWnd::OnSetCursor(UINT, WPARAM, LPARAM, BOOL& handled) { return PassOn(handled); }

LRESULT CKivWnd::OnWindowNCPaint(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

LRESULT CKivWnd::OnWindowNCActivate(UINT, WPARAM, LPARAM, BOOL& handled) { return PassOn(handled); }

LRESULT CKivWnd::OnDwmCompositionChanged(UINT, WPARAM, LPARAM, BOOL& handled) { return PassOn(handled); }

LRESULT CKivWnd::OnWindowPaint(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  // The system's WM_PAINT must be validated, or Windows sends it again for ever.
  PAINTSTRUCT ps;
  if (::GetUpdateRect(m_hWnd, nullptr, FALSE)) {
    ::BeginPaint(m_hWnd, &ps);
    ::EndPaint(m_hWnd, &ps);
  }
  auto painting = [this](LRESULT (CKivWnd::*pass)()) {
    m_bPainting = true;
    (this->*pass)();
    m_bPainting = false;
    return LRESULT(0);
  };
  switch (wParam) {
    case UIPAINT_ANIUPDATE:
      return painting(&CKivWnd::OnAniUpdatePaint);
    case UIPAINT_ANIMATE:
      return painting(&CKivWnd::OnAnimatePaint);
    default:
      break;
  }
  if (m_bAniPaintLock) return 0;
  CControlUI* control = reinterpret_cast<CControlUI*>(lParam);
  switch (wParam) {
    case UIPAINT_ALPHA:
      return painting(&CKivWnd::OnAlphaPaint);
    case UIPAINT_CONTROLUPDATE:
      m_bPainting = true;
      OnControlUpdatePaint(control);
      m_bPainting = false;
      return 0;
    case UIPAINT_NORMAL:
      return painting(&CKivWnd::OnPaint);
    case UIPAINT_CARET:
      return m_bPainting ? 0 : OnCaretPaint(control);
    default:
      return 0;
  }
}

LRESULT CKivWnd::OnPaint() { return 0; }
LRESULT CKivWnd::OnAlphaPaint() { return 0; }
LRESULT CKivWnd::OnAnimatePaint() { return 0; }
LRESULT CKivWnd::OnAniUpdatePaint() { return 0; }
LRESULT CKivWnd::OnCaretPaint(CControlUI*) { return 0; }
LRESULT CKivWnd::OnControlUpdatePaint(CControlUI*) { return 0; }
void CKivWnd::BeginAniPaint() { m_bAniPaintLock = true; }
void CKivWnd::EndAniPaint() { m_bAniPaintLock = false; }

bool CKivWnd::GetWindowBitmap(CMemDC*, bool) { return false; }
bool CKivWnd::GetWindowBitmap(HDC, bool) { return false; }
bool CKivWnd::GetWindowBitmap(CKivBitmap*, bool) { return false; }

bool CKivWnd::GetAttributeValue(const wchar_t*, tagUIXVALUE*) { return false; }
bool CKivWnd::SetAttribute(const wchar_t*, const wchar_t*) { return false; }
bool CKivWnd::SetWindowStyle(const wchar_t*, const wchar_t*) { return false; }

void CKivWnd::OnFinalMessage(HWND) {}

// The layout parser builds trees from layout text; until it exists nothing can be attached this way.
bool CKivWnd::AttachClientUI(const wchar_t*) { return false; }

bool CKivWnd::AttachClientUI(BYTE*, DWORD, int) { return false; }

}  // namespace KivLib
