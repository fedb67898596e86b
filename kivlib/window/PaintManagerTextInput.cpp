// The paint manager's input for the text-entry controls: whether the focus takes the Tab key
// itself, and IME results handed to the control that has the caret. The text boxes and editors
// answer through their text-entry interface.
#include "kivlib/control/ControlUI.h"
#include "kivlib/control/FamilyInterfaces.h"
#include "kivlib/window/CaretUI.h"
#include "kivlib/window/ImeComposition.h"
#include "kivlib/window/KivWnd.h"

#include <new>

namespace KivLib {

bool CPaintManager::IsFocusWantTab() const {
  CControlUI* focus = m_pFocus;
  if (!focus || !focus->IsVisible(true) || !focus->IsEnabled()) return false;
  const ITextEntryUI* entry = InterfaceOf<ITextEntryUI>(focus, L"ITextEntry");
  return entry && entry->IsTabKept();
}

bool CPaintManager::OnImeCompositionString(CControlUI* control) {
  const HWND window = GetPaintWindow();
  const HIMC context = ::ImmGetContext(window);
  if (!context) return false;
  LONG bytes = ::ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
  if (bytes < 0) bytes = 0;
  // Zero-filled and longer than the bytes asked for, so the text always ends in a NUL.
  wchar_t* text = new (std::nothrow) wchar_t[size_t(bytes) + 2]();
  CControlUI* taker = nullptr;
  if (text) {
    ::ImmGetCompositionStringW(context, GCS_RESULTSTR, text, DWORD(bytes));
    ITextEntryUI* entry = InterfaceOf<ITextEntryUI>(control, L"ITextEntry");
    if (entry && entry->InsertInputText(text)) taker = control;
    delete[] text;
  }
  ::ImmReleaseContext(window, context);
  if (taker) taker->Invalidate();
  return true;
}

bool CPaintManager::IsFocusCaretOwner() const {
  return m_pCaret && m_pFocus && m_pCaret->GetOwner() == m_pFocus;
}

// The composition window stands under the caret, or under the focus's left edge while the caret
// has no place of its own yet.
void CPaintManager::PlaceImeCompositionWindow() {
  HWND window = GetPaintWindow();
  if (!window || !m_pCaret || !m_pFocus) return;
  const POINT caret = m_pCaret->GetPos();
  if (caret.y < 0) {
    const RECT focus = m_pFocus->GetRect();
    PlaceCompositionWindowAt(window, POINT{focus.left, focus.bottom});
  } else {
    PlaceCompositionWindowAt(window, POINT{caret.x, caret.y + m_pCaret->GetHeight()});
  }
}

}  // namespace KivLib
