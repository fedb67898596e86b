/*
 * Runs the picker as a small popup in which releasing the mouse over a usable colour button
 * accepts that colour. Mouse moves are clamped and passed on, while such a release is consumed
 * here and goes through OnColorSelOK. Other input arrives as notifications, offered to the shared
 * picker code before the base popup.
 */
#include "kivlib/basic/ColorPickerWnd.h"

#include "kivlib/control/ControlUI.h"

namespace KivLib {

CColorPickerWnd::CColorPickerWnd(CControlUI* owner, const wchar_t* templateName, const wchar_t* layoutFile)
    : CColorPickerCore<CKivPopupWnd>(owner, templateName, layoutFile) {}

const wchar_t* CColorPickerWnd::GetWindowClass() const { return L"ColorPickerWnd"; }

bool CColorPickerWnd::DoInitPopupWindow() {
  InitColorLumBar();
  InitColorSpectrum();
  InitPickerParts();
  return true;
}

LRESULT CColorPickerWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  BOOL handled = FALSE;
  LRESULT result = 0;
  if (message == WM_MOUSEMOVE)
    result = OnMouseMove(message, wParam, lParam, handled);
  else if (message == WM_LBUTTONUP)
    result = OnLButtonUp(message, wParam, lParam, handled);
  if (handled) return result;
  return CKivPopupWnd::HandleMessage(message, wParam, lParam);
}

LRESULT CColorPickerWnd::OnMouseMove(UINT, WPARAM, LPARAM, BOOL& handled) {
  ClampDragCursor();
  handled = FALSE;
  return 0;
}

LRESULT CColorPickerWnd::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
  handled = FALSE;
  // The casts keep the sign, since a captured mouse can be left of or above the window: 0xFFFB is
  // -5, not 65531.
  const POINT point = {short(LOWORD(lParam)), short(HIWORD(lParam))};
  CControlUI* control = m_PaintManager.FindControl(point);
  if (!control || control->GetClassID() != UICLASSID_GROUPBUTTON) return 0;
  if (!control->IsName(L"fixedcolor") && !control->IsName(L"customcolor")) return 0;
  // A release counts only on the button that has the focus, so letting go over another one accepts
  // nothing.
  if (!control->IsFocused()) return 0;
  // Background colour 0 marks a custom slot with no colour to return.
  if (control->IsName(L"customcolor") && control->GetBkColor() == 0) return 0;
  handled = TRUE;
  OnColorSelOK();
  // Posted rather than sent, so this handler returns before the message is processed.
  PostMessageW(WM_KILLFOCUS);
  return 0;
}

bool CColorPickerWnd::HandleNotify(tagUINOTIFY& notify) {
  bool result = false;
  if (HandlePickerNotify(notify, result)) return result;
  return CKivPopupWnd::HandleNotify(notify);
}

bool CColorPickerWnd::OnColorSelOK() { return ReturnColorToOwner(GetCurSelColor(), GetSelectedColorIndex()); }

void CColorPickerWnd::UpdateColorSelectorPos() {
  if (!m_pSelector || !m_pSpectrum) return;
  const RECT spectrum = m_pSpectrum->GetRect();
  const RECT current = m_pSelector->GetRect();
  const int width = current.right - current.left;
  const int height = current.bottom - current.top;
  const int left = spectrum.left + m_ptCurrent.x - width / 2;
  const int top = spectrum.top + m_ptCurrent.y - height / 2;
  m_pSelector->SetRect(RECT{left, top, left + width, top + height});
}

}  // namespace KivLib
