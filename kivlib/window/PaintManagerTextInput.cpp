// The paint manager's input for the text-entry controls: whether the focus takes the Tab key
// itself, and IME results handed to the control that has the caret. The one place where the
// input routing reaches up to the text boxes and editors.
#include "kivlib/collection/TextBoxUI.h"
#include "kivlib/control/ControlUI.h"
#include "kivlib/edit/EditBoxUI.h"
#include "kivlib/edit/RichEditUI.h"
#include "kivlib/edit/TextEditUI.h"
#include "kivlib/window/CaretUI.h"
#include "kivlib/window/KivWnd.h"

#include <new>

namespace KivLib {

bool CPaintManager::IsFocusWantTab() const {
  CControlUI* focus = m_pFocus;
  if (!focus || !focus->IsVisible(true) || !focus->IsEnabled()) return false;
  if (void* edit = focus->GetInterface(L"RichEdit")) return static_cast<CRichEditUI*>(edit)->IsWantTab();
  if (void* box = focus->GetInterface(L"TextBox")) return static_cast<CTextBoxUI*>(box)->IsWantTab();
  if (void* editor = focus->GetInterface(L"TextEdit")) return static_cast<CTextEditUI*>(editor)->IsWantTab();
  return false;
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
    if (void* edit = control->GetInterface(L"EditBox")) {
      static_cast<CEditBoxUI*>(edit)->InsertText(text);
      taker = control;
    } else if (void* box = control->GetInterface(L"TextBox")) {
      static_cast<CTextBoxUI*>(box)->InsertText(text, -1);
      taker = control;
    } else if (void* editor = control->GetInterface(L"TextEdit")) {
      static_cast<CTextEditUI*>(editor)->InsertLineText(-1, -1, text);
      taker = control;
    }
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
  HIMC context = ::ImmGetContext(window);
  if (!context) return;
  COMPOSITIONFORM form = {};
  form.dwStyle = CFS_FORCE_POSITION;
  const POINT caret = m_pCaret->GetPos();
  if (caret.y < 0) {
    const RECT focus = m_pFocus->GetRect();
    form.ptCurrentPos = {focus.left, focus.bottom};
  } else {
    form.ptCurrentPos = {caret.x, caret.y + m_pCaret->GetHeight()};
  }
  ::ImmSetCompositionWindow(context, &form);
  ::ImmReleaseContext(window, context);
}

}  // namespace KivLib
