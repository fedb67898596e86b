// The edit box's input: events, keys and mouse gestures, the edits and the veto that guards them,
// the number and hex filters, the clipboard commands and the hand-over on focus loss.
#include <cwchar>

#include "kivlib/control/PanelUI.h"
#include "kivlib/edit/EditBoxUI.h"
#include "kivlib/edit/TouchKeyboardUI.h"
#include "kivlib/window/CaretUI.h"
#include "kivlib/window/ImeComposition.h"

namespace KivLib {

namespace {

// DoEvent takes the events in and passes them to the key, mouse and focus handlers below, which
// share one caret and one anchor, both character indexes. Typed characters and pastes meet in
// InsertText, which applies the filter, the length limit and the veto before it stores anything.
// Back, Delete and Cut build the resulting text first, put it to AllowsChange and then go through
// DeleteText. Both paths store through UpdateText, which leaves the caret at the end of the text,
// so the caret is placed after that call. Gaining focus can keep a copy of the text, against which
// losing focus detects a change.
bool IsShiftDown() { return ::GetKeyState(VK_SHIFT) < 0; }

bool Holds(const CKivString& text, wchar_t ch) { return text.Find(ch) >= 0; }

}  // namespace

// ---- events ----

void CEditBoxUI::NotifyMouse(UINT code, const tagUIEVENT& event) {
  if (!IsMouseStatusNotify()) return;
  // These four codes carry the address of the event's own point, so a handler that needs the point
  // after the call has to copy it.
  const bool withPoint = code == UINOTIFY_MOUSEDOWN || code == UINOTIFY_MOUSEUP ||
                         code == UINOTIFY_MOUSEDBLCLICK || code == UINOTIFY_MOUSEMOVE;
  // A disabled box still reports movement, but no presses, releases or double clicks.
  if (withPoint && code != UINOTIFY_MOUSEMOVE && !IsEnabled()) return;
  if (withPoint)
    Notify(code, reinterpret_cast<WPARAM>(&event.point), 0);
  else if (code == UINOTIFY_MOUSELEAVE)
    Notify(code, event.wParam, event.lParam);
  else
    Notify(code, 0, 0);
}

void CEditBoxUI::DoEvent(tagUIEVENT& event) {
  // The range test depends on the order of the event constants: a mouse event numbered outside
  // these two bounds would still be processed by a disabled box.
  if ((!IsMouseEnabled() || !IsEnabled()) && event.type >= UIEVENT_MOUSEMOVE &&
      event.type <= UIEVENT_SCROLLWHEEL) {
    DoParentEvent(event);
    return;
  }
  switch (event.type) {
    case UIEVENT_SETFOCUS:
      OnSetFocusEvent();
      return;
    case UIEVENT_KILLFOCUS:
      OnKillFocusEvent();
      return;
    case UIEVENT_BUTTONDOWN:
      // From here until the button is released, mouse moves extend the selection from the anchor
      // that OnLButtonDown sets.
      m_bSelecting = true;
      OnLButtonDown(event.point);
      // Has to follow OnLButtonDown, which recomputes the caret rectangle that this call turns
      // into a window position.
      SetCaretPos();
      OnShowCaret();
      NotifyMouse(UINOTIFY_MOUSEDOWN, event);
      Invalidate();
      return;
    case UIEVENT_DBLCLICK:
      OnMouseDoubleClick(event.point);
      RefreshCaretRect();
      SetCaretPos();
      NotifyMouse(UINOTIFY_MOUSEDBLCLICK, event);
      Invalidate();
      return;
    case UIEVENT_MOUSEMOVE:
      // Without a drag in progress a move changes nothing in the box and is just reported.
      if (m_bSelecting) {
        OnMouseMoved(event.point);
        RefreshCaretRect();
        SetCaretPos();
        Invalidate();
      }
      NotifyMouse(UINOTIFY_MOUSEMOVE, event);
      return;
    case UIEVENT_BUTTONUP: {
      m_bSelecting = false;
      if (m_bTouchKeyboard && !m_bReadOnly &&
          (m_byTouchActivate == UITOUCHACTIVATE_ICONCLICK || m_byTouchActivate == UITOUCHACTIVATE_BOTH)) {
        // The icon is drawn a square of the box's height when no size is set; a click on it
        // must count all the same.
        const RECT icon = TouchIconRect(m_rcItem);
        if (::PtInRect(&icon, event.point)) ShowTouchKeyboard();
      }
      NotifyMouse(UINOTIFY_MOUSEUP, event);
      return;
    }
    case UIEVENT_MOUSEENTER:
      if (!(m_uStatus & UISTATE_HOT)) {
        m_uStatus |= UISTATE_HOT;
        Invalidate();
      }
      NotifyMouse(UINOTIFY_MOUSEENTER, event);
      return;
    case UIEVENT_MOUSELEAVE:
      if (m_uStatus & UISTATE_HOT) {
        m_uStatus &= ~UISTATE_HOT;
        Invalidate();
      }
      NotifyMouse(UINOTIFY_MOUSELEAVE, event);
      return;
    case UIEVENT_KEYDOWN:
      OnKeyDownEvent(event);
      return;
    case UIEVENT_CHAR:
      // OnChar refuses a tab, which therefore stays unhandled, as does any character sent to a
      // read-only box.
      if (!m_bReadOnly && OnChar(event.key)) event.handled = true;
      return;
    case UIEVENT_TIMER:
      // Other timers leave the switch and reach the base class.
      if (event.wParam != UICARET_TIMERID) break;
      // The blink is the drawn caret's; the system caret of an ordinary window blinks by itself.
      if (IsLayered()) {
        if (m_bCaretShow) {
          m_bCaretPhase = !m_bCaretPhase;
          OnPaintCaret();
        } else {
          OnHideCaret();
          Invalidate();
        }
      }
      return;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

void CEditBoxUI::OnSetFocusEvent() {
  m_bFocused = true;
  // The copy is what OnUpdateControlAttribute compares with when the focus goes. It must be taken
  // before the user can type.
  if (m_bUpdateAttribute) SetTextBuffer(&m_pstrFocusText, m_pstrText);
  // Focusing by a click places the caret at the click.
  if (m_pManager) OnLButtonDown(m_pManager->GetLastMousePos());
  if (m_bCaretShow) {
    RefreshCaretRect();
    CreateCaret();
    SetCaretPos();
    OnShowCaret();
  }
  RefreshCaretRect();
  m_uStatus |= UISTATE_FOCUSED;
  Invalidate();
  if (m_bTouchKeyboard) {
    if (m_bReadOnly) return;
    if (m_byTouchActivate == UITOUCHACTIVATE_GETFOCUS || m_byTouchActivate == UITOUCHACTIVATE_BOTH) {
      ShowTouchKeyboard();
      // With the touch keyboard up, the composition window is not positioned.
      return;
    }
  }
  if (m_bReadOnly || !m_pManager) return;
  CCaretUI* caret = m_pManager->GetCaretUI();
  HWND hwnd = m_pManager->GetPaintWindow();
  // The position is taken from the manager's caret object, so it is of use only while this box
  // owns that caret.
  if (!caret || caret->GetOwner() != this || !hwnd) return;
  PlaceCompositionWindowAt(hwnd, caret->GetPos());
}

void CEditBoxUI::OnKillFocusEvent() {
  m_bFocused = false;
  // Clears the hot bit along with the focused one; PaintStatus sets the disabled bit again if it
  // applies.
  m_uStatus = 0;
  m_bSelecting = false;
  OnHideCaret();
  if (m_bUpdateAttribute) OnUpdateControlAttribute();
  // Detached first: a closing keyboard refocuses its box, which would pull the focus back here.
  CloseTouchKeyboard();
  Invalidate();
}

void CEditBoxUI::OnKeyDownEvent(tagUIEVENT& event) {
  // A nonzero answer means the handler took the key: the box does no editing for it and lets the
  // base class see the event.
  if (Notify(UINOTIFY_EDITKEYDOWN, WPARAM(event.key), LPARAM(event.keyState))) {
    CLabelUI::DoEvent(event);
    return;
  }
  // Letter keys arrive as virtual key codes, which equal the capital letters whatever the state of
  // Shift or Caps Lock.
  if (event.keyState & UIKEY_CONTROL) {
    switch (event.key) {
      case 'C':
        OnCopy();
        break;
      case 'V':
        OnPaste();
        break;
      case 'X':
        OnCut();
        break;
      default:
        CLabelUI::DoEvent(event);
        return;
    }
    event.handled = true;
    return;
  }
  switch (event.key) {
    case VK_BACK:
      OnKeyBack(true);
      break;
    case VK_RETURN:
      // The handler can replace the box's own reaction to Return; the event counts as handled
      // either way.
      if (!Notify(UINOTIFY_EDITRETURN, 0, 0)) OnKeyReturn(true);
      break;
    case VK_END:
      OnKeyEnd(true);
      break;
    case VK_HOME:
      OnKeyHome(true);
      break;
    case VK_LEFT:
      OnKeyLeft(true);
      break;
    case VK_RIGHT:
      OnKeyRight(true);
      break;
    case VK_DELETE:
      OnKeyDelete(true);
      break;
    default:
      CLabelUI::DoEvent(event);
      return;
  }
  event.handled = true;
}

bool CEditBoxUI::DoNotify(tagUINOTIFY& notify) {
  // A command is taken as this box's own only while its menu is shown; otherwise it goes on to the
  // base class.
  if (notify.code == UINOTIFY_MENUCOMMAND && IsMenuShown()) {
    switch (static_cast<UINT>(notify.lParam)) {
      case UIEDITBOX_MENU_SELECTALL:
        SelectAllText();
        Invalidate();
        return true;
      case UIEDITBOX_MENU_CUT:
        OnCut();
        Invalidate();
        return true;
      case UIEDITBOX_MENU_COPY:
        OnCopy();
        return true;
      case UIEDITBOX_MENU_PASTE:
        OnPaste();
        Invalidate();
        return true;
      default:
        break;
    }
  }
  return CControlUI::DoNotify(notify);
}

// ---- keys ----

bool CEditBoxUI::MoveCaret(int caret, bool down) {
  // A key release does nothing but still reports success.
  if (!down) return true;
  m_nCaret = caret;
  // With Shift held the anchor stays behind, so the selection grows or shrinks with the caret;
  // without it the two meet and the selection ends.
  if (!IsShiftDown()) m_nAnchor = m_nCaret;
  RefreshCaretRect();
  SetCaretPos();
  Invalidate();
  return true;
}

// Stops at 0, as OnKeyRight stops at the text length, so the caret index stays between 0 and the
// length.
bool CEditBoxUI::OnKeyLeft(bool down) { return MoveCaret(m_nCaret > 0 ? m_nCaret - 1 : 0, down); }

bool CEditBoxUI::OnKeyRight(bool down) {
  const int length = GetTextLength();
  return MoveCaret(m_nCaret < length ? m_nCaret + 1 : length, down);
}

bool CEditBoxUI::OnKeyHome(bool down) { return MoveCaret(0, down); }

// End moves whatever its argument says.
bool CEditBoxUI::OnKeyEnd(bool) { return MoveCaret(GetTextLength(), true); }

// Return adds no character; it only refreshes the box and its caret.
bool CEditBoxUI::OnKeyReturn(bool) {
  Invalidate();
  SetCaretPos();
  return true;
}

// The handler judges the whole text as it would stand after the edit, not the piece being typed.
// Without a handler the change goes through.
bool CEditBoxUI::AllowsChange(const CKivString& candidate) {
  if (!OnTextChanging) return true;
  return OnTextChanging(const_cast<wchar_t*>(candidate.GetData()));
}

// Returns false for a read-only box or a vetoed change, and true when there is simply nothing to
// delete, as with Back at index 0. With "abcd" and the caret at 2, Back removes index 1 and leaves
// "acd" with the caret at 1; Delete removes index 2 and leaves "abd" with the caret still at 2.
bool CEditBoxUI::DeleteAtCaret(bool back, bool down) {
  if (m_bReadOnly) return false;
  if (!down) return true;
  const CKivString text = EditedText();
  if (HasSelection()) {
    CKivString candidate = text;
    candidate.Delete(GetSelStart(), GetSelEnd() - GetSelStart());
    if (!AllowsChange(candidate)) return false;
    EraseSelection();
  } else if (back) {
    if (m_nCaret == 0) return true;
    CKivString candidate = text;
    candidate.Delete(m_nCaret - 1, 1);
    if (!AllowsChange(candidate)) return false;
    // Done only after the veto has passed, so a refused Back leaves the caret where it was.
    --m_nCaret;
    DeleteText(m_nCaret, 1);
  } else {
    if (m_nCaret >= text.GetLength()) return true;
    CKivString candidate = text;
    candidate.Delete(m_nCaret, 1);
    if (!AllowsChange(candidate)) return false;
    DeleteText(m_nCaret, 1);
  }
  if (back) m_nAnchor = m_nCaret;
  RefreshTextSize();
  RefreshTextPos();
  RefreshCaretRect();
  SetCaretPos();
  Invalidate();
  return true;
}

bool CEditBoxUI::OnKeyBack(bool down) { return DeleteAtCaret(true, down); }
bool CEditBoxUI::OnKeyDelete(bool down) { return DeleteAtCaret(false, down); }

bool CEditBoxUI::OnChar(wchar_t ch) {
  // A handler that answers nonzero swallows the character, and it is reported as handled without
  // being inserted.
  if (Notify(UINOTIFY_EDITCHAR, WPARAM(ch), 0)) return true;
  if (ch == L'\t') return false;
  const wchar_t text[2] = {ch, 0};
  InsertText(text);
  return true;
}

// ---- edits ----

void CEditBoxUI::InsertText(const wchar_t* text) {
  // The filter sees the full text, before the length limit cuts it.
  if (IsBufferEmpty(text) || !IsTextAllowed(text, m_nCaret)) return;
  CKivString copy = EditedText();
  // Selected characters are about to be replaced, so they do not count against the limit.
  int used = GetTextLength();
  if (HasSelection()) used -= GetSelEnd() - GetSelStart();
  // Unsigned, so 0 refuses everything and a negative limit is none.
  if (unsigned(m_nMaxChar) <= unsigned(used)) return;
  int length = int(::wcslen(text));
  // What does not fit is cut off rather than refused. With a limit of 5 and 4 characters of which
  // 2 are selected, used is 2, and a paste of 6 characters is cut to 3.
  if (unsigned(length) > unsigned(m_nMaxChar) - unsigned(used))
    length = int(unsigned(m_nMaxChar) - unsigned(used));
  // Without a selection both ends are the caret, so the Delete below removes nothing.
  const int start = GetSelStart();
  copy.Delete(start, GetSelEnd() - start);
  copy.Insert(start, text, length);
  if (!AllowsChange(copy)) return;
  // Sends the change notification while the caret is still at the end of the text; a caret set by
  // a handler is overwritten by the next line.
  UpdateText(copy.GetData());
  // Inserting "xy" at index 2 of "abcd" puts the caret at 4, directly behind the new characters,
  // not at 6.
  m_nCaret = m_nAnchor = start + length;
  RefreshCaretRect();
  SetCaretPos();
  Invalidate();
}

// Asks neither the read-only flag nor the veto, so a caller has to do that first.
void CEditBoxUI::DeleteText(int index, int count) {
  CKivString text = EditedText();
  text.Delete(index, count);
  UpdateText(text.GetData());
  SetSelPos(index, index);
  RefreshCaretRect();
  SetCaretPos();
  Invalidate();
}

void CEditBoxUI::EraseSelection() { DeleteText(GetSelStart(), GetSelEnd() - GetSelStart()); }

void CEditBoxUI::OnCopy() {
  // In a password box the selection is read from the masked text, so mask characters are copied
  // and not the real ones.
  if (HasSelection()) SetClipboardText(GetCurSelText().GetData());
}

void CEditBoxUI::OnPaste() {
  if (m_bReadOnly) return;
  const CKivString text = GetClipboardText();
  // The clipboard text meets the same filter, limit and veto as a typed character.
  InsertText(text.GetData());
}

void CEditBoxUI::OnCut() {
  if (!HasSelection()) return;
  OnCopy();
  // A read-only box still copies, which is why this test comes after OnCopy.
  if (m_bReadOnly) return;
  CKivString candidate = EditedText();
  candidate.Delete(GetSelStart(), GetSelEnd() - GetSelStart());
  if (!AllowsChange(candidate)) return;
  EraseSelection();
  RefreshCaretRect();
  SetCaretPos();
  Invalidate();
}

// ---- filters ----

bool CEditBoxUI::IsTextAllowed(const wchar_t* text, int position) {
  // The hex filter wins when both are switched on.
  if (m_bHexOnly) return IsHexNumText(text);
  if (m_bNumOnly) return IsNumText(text, position);
  return true;
}

bool CEditBoxUI::IsNumText(const wchar_t* text, int position) {
  CKivString copy(m_pstrText ? m_pstrText : L"");
  if (HasSelection()) {
    // The text is judged as it will be once the selection is replaced, so the insertion point
    // moves to the selection's start.
    copy.Delete(GetSelStart(), GetSelEnd() - GetSelStart());
    position = GetSelStart();
  }
  if (IsBufferEmpty(text)) return true;
  // Nothing may go in front of a leading minus: "3" at position 0 of "-5" is refused.
  if (copy.GetLength() > 0 && copy[0] == L'-' && position == 0) return false;
  const bool minus = Holds(copy, L'-');
  const int dot = copy.Find(L'.');
  for (int i = 0; text[i]; ++i) {
    const wchar_t ch = text[i];
    if (ch == L'-') {
      // A minus is accepted only as the first inserted character, at the very start, and only
      // once.
      if (i != 0 || position != 0 || minus) return false;
    } else if (ch >= L'1' && ch <= L'9') {
    } else if (ch == L'.') {
      if (dot >= 0) return false;
    } else if (ch == L'0') {
      // A leading zero only directly before the point, or in a text without one.
      if (minus && position == 1 && dot > 1) return false;
      // In "5.2" the point is at 1, so a 0 typed in front is refused; in ".5" it is at 0, so "0.5"
      // can be formed. The test above does the same behind a minus: "-5.2" refuses the 0 and "-.5"
      // takes it.
      if (!minus && position == 0 && dot > 0) return false;
    } else {
      return false;
    }
  }
  return true;
}

// Looks at the inserted piece alone, not at the text around it. "#1F" and "0x1F" pass and so does
// a single "0", but a longer piece that starts with 0 needs the x.
bool CEditBoxUI::IsHexNumText(const wchar_t* text) {
  if (IsBufferEmpty(text)) return true;
  int i = 0;
  if (text[0] == L'#') {
    i = 1;
  } else if (text[0] == L'0' && text[1] != 0) {
    if (text[1] != L'x' && text[1] != L'X') return false;
    i = 2;
  }
  for (; text[i]; ++i) {
    const wchar_t ch = text[i];
    const bool hex = (ch >= L'0' && ch <= L'9') || (ch >= L'a' && ch <= L'f') || (ch >= L'A' && ch <= L'F');
    if (!hex) return false;
  }
  return true;
}

// ---- mouse selection ----

void CEditBoxUI::OnLButtonDown(POINT point) {
  // Focus can also arrive with the mouse elsewhere; the caret and selection then stay as they are.
  if (!::PtInRect(&m_rcItem, point)) return;
  ClientToControl(point);
  const int c = GetClosestCharacter(point);
  // With Shift held, -1 leaves the anchor alone and the click extends the selection.
  SetSelPos(IsShiftDown() ? -1 : c, c);
}

void CEditBoxUI::OnMouseDoubleClick(POINT) { SelectAllText(); }

void CEditBoxUI::OnMouseMoved(POINT point) {
  // A pointer over the padding or outside the box counts as being at the box's edge, which lets a
  // drag run past the visible text.
  if (point.x < m_rcItem.left + m_rcTextPadding.left) point.x = m_rcItem.left;
  if (point.x > m_rcItem.right - RightPadding()) point.x = m_rcItem.right;
  const LONG itemRight = m_rcItem.right;
  ClientToControl(point);
  int i = GetClosestCharacter(point);
  if (GetCharacterPosition(i).x < itemRight && GetCharacterPosition(i + 1).x > itemRight) ++i;
  SetSelPos(-1, i);
}

// ---- hand-over ----

void CEditBoxUI::OnUpdateControlAttribute() {
  // Two missing texts count as equal; one missing text against a present one counts as a change.
  const bool unchanged = (!m_pstrText && !m_pstrFocusText) ||
                         (m_pstrText && m_pstrFocusText && ::wcscmp(m_pstrText, m_pstrFocusText) == 0);
  // Freed before the early returns, so an old copy does not outlive the focus it was taken for.
  ReleaseBuffer(&m_pstrFocusText);
  if (unchanged || IsBufferEmpty(m_pstrUpdateAttributeName)) return;
  CControlUI* target = this;
  if (!IsBufferEmpty(m_pstrUpdateControlName)) {
    target = nullptr;
    CPanelUI* parent =
        IsBufferEmpty(m_pstrUpdateControlParent) ? nullptr : GetParent(m_pstrUpdateControlParent);
    // A named parent narrows the search to its children; when none is named or found, the whole
    // window is searched.
    if (parent)
      target = parent->GetControlByName(m_pstrUpdateControlName);
    else if (m_pManager)
      target = m_pManager->FindControlFromNameHash(m_pstrUpdateControlName);
    if (!target) return;
  }
  target->SetAttribute(m_pstrUpdateAttributeName, m_pstrText ? m_pstrText : L"");
  target->UpdateParentPos(true);
}

// ---- the touch keyboard ----

void CEditBoxUI::ShowTouchKeyboard() {
  // The keyboard is made on first use and then reused until CloseTouchKeyboard forgets it.
  if (!m_pKeyboard) {
    auto* keyboard = new CTouchKeyboardUI(this);
    // A keyboard whose window went while it was made is left to be freed here.
    if (!keyboard->IsWindow()) {
      delete keyboard;
      return;
    }
    m_pKeyboard = keyboard;
  }
  m_pKeyboard->ShowWindow(true, false, true);
}

// The keyboard is closed as well as forgotten: left open, it would later refocus a box that may
// be gone by then.
void CEditBoxUI::CloseTouchKeyboard() {
  CTouchKeyboardUI* keyboard = m_pKeyboard;
  // Cleared before the keyboard is closed, so nothing that runs during the closing can reach it
  // through the box.
  m_pKeyboard = nullptr;
  if (!keyboard) return;
  keyboard->DetachEditBox();
  keyboard->Close(UICLOSE_SELF);
}

void CEditBoxUI::HideTouchKeyboard() {
  CloseTouchKeyboard();
  // Comes after the keyboard has been detached, so the box itself takes the focus back.
  SetFocus();
}

}  // namespace KivLib
