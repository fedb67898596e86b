// How a borderless window still sizes and drags like a framed one: presses on the hit codes its
// hit test gives, the caption double-click, and the sizing cursors over its invisible borders.
#include "kivlib/window/KivWnd.h"

namespace KivLib {

namespace {

// SC_SIZE plus the direction Windows expects for each sizing hit code; 0 for any other code.
WPARAM SizeCommandOf(UINT hit) {
  switch (hit) {
    case HTLEFT:
      return SC_SIZE + 1;
    case HTRIGHT:
      return SC_SIZE + 2;
    case HTTOP:
      return SC_SIZE + 3;
    case HTTOPLEFT:
      return SC_SIZE + 4;
    case HTTOPRIGHT:
      return SC_SIZE + 5;
    case HTBOTTOM:
      return SC_SIZE + 6;
    case HTBOTTOMLEFT:
      return SC_SIZE + 7;
    case HTBOTTOMRIGHT:
      return SC_SIZE + 8;
    default:
      return 0;
  }
}

// The system cursor for a sizing hit code; null for any other code.
const wchar_t* SizeCursorOf(UINT hit) {
  switch (hit) {
    case HTLEFT:
    case HTRIGHT:
      return IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM:
      return IDC_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
      return IDC_SIZENWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
      return IDC_SIZENESW;
    default:
      return nullptr;
  }
}

}  // namespace

LRESULT CKivWnd::OnNcLButtonDown(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  const UINT hit = LOWORD(wParam);
  // A maximised window is not dragged by its caption.
  if (hit == HTCAPTION && ::IsZoomed(m_hWnd)) return 0;
  const WPARAM command = SizeCommandOf(hit);
  if (command == 0) {
    handled = FALSE;
    return 0;
  }
  SendMessageW(WM_SYSCOMMAND, command, lParam);
  return 0;
}

LRESULT CKivWnd::OnNcLButtonDBClick(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  if (LOWORD(wParam) != HTCAPTION || !m_bAutoMaximize) {
    handled = FALSE;
    return 0;
  }
  SendMessageW(WM_SYSCOMMAND, ::IsZoomed(m_hWnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
  return 0;
}

LRESULT CKivWnd::OnSetCursor(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
  const UINT hit = LOWORD(lParam);
  if (const wchar_t* cursor = SizeCursorOf(hit)) {
    ::SetCursor(::LoadCursorW(nullptr, cursor));
    m_bSizingCursor = true;
    return 0;
  }
  // The pointer has just left a border: the arrow comes back once, then the controls decide.
  if (hit == HTCLIENT && m_bSizingCursor) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    m_bSizingCursor = false;
    return 0;
  }
  m_bSizingCursor = false;
  handled = FALSE;
  return 0;
}

}  // namespace KivLib
