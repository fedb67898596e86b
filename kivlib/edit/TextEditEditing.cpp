// The text editor's editing: insertion and deletion, Return, Backspace and Delete, selection,
// caret movement, the clipboard and the context-menu commands.
#include <cwchar>

#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/core/Clipboard.h"
#include "kivlib/edit/TextEditUI.h"
#include "kivlib/window/KivWnd.h"

namespace KivLib {

namespace {

bool IsBreak(wchar_t ch) { return ch == L'\r' || ch == L'\n'; }

// Orders by line first, then by character; x and y play no part. Equal positions are not before
// each other, so DeleteText accepts an empty range.
bool Before(const tagTEXTEDITCHARPOS& a, const tagTEXTEDITCHARPOS& b) {
  return a.line != b.line ? a.line < b.line : a.character < b.character;
}

}  // namespace

void CTextEditUI::TextChanged() {
  m_bModified = true;
  Notify(UINOTIFY_TEXTCHANGED, 0, 0);
}

// Measures the lines and works out the scroll range and caret rectangle before the repaint is
// requested and the caret placed.
void CTextEditUI::FinishEdit() {
  Refresh();
  Invalidate();
  SetCaretPos();
}

// ---- selection ----

bool CTextEditUI::HasSelection() const {
  // Compares line and character alone, so ends that differ just in their measured x or y do not
  // count as a selection.
  return m_caret.line != m_anchor.line || m_caret.character != m_anchor.character;
}

void CTextEditUI::GetSelection(long& anchorLine, long& anchorCharacter, long& caretLine,
                               long& caretCharacter) const {
  anchorLine = m_anchor.line;
  anchorCharacter = m_anchor.character;
  caretLine = m_caret.line;
  caretCharacter = m_caret.character;
}

// The caret is the moving end of a selection and the anchor the fixed one, so the caret may come
// before the anchor in the text.
void CTextEditUI::SetSelEnd(const tagTEXTEDITCHARPOS& pos) {
  if (pos.line != m_caret.line || pos.character != m_caret.character) m_caret = pos;
}

void CTextEditUI::SetSelStart(const tagTEXTEDITCHARPOS& pos) {
  if (pos.line != m_anchor.line || pos.character != m_anchor.character) m_anchor = pos;
}

const tagTEXTEDITCHARPOS& CTextEditUI::GetSelCharPos(bool first) const {
  if (!HasSelection()) return m_caret;
  const bool anchorFirst = Before(m_anchor, m_caret);
  return anchorFirst == first ? m_anchor : m_caret;
}

// Leaves the anchor at the start and the caret at the end of the range. An empty line has no
// measured text, so its end is placed at x 0.
void CTextEditUI::SelectAllText(bool currentLineOnly) {
  const int first = currentLineOnly ? m_nCurrentLine : 0;
  const int last = currentLineOnly ? m_nCurrentLine : m_aLines.GetSize() - 1;
  const tagTEXTEDITLINE* from = GetLine(first);
  const tagTEXTEDITLINE* to = GetLine(last);
  if (!from || !to) return;
  m_anchor = from->length ? tagTEXTEDITCHARPOS{0, first, from->rcText.left, from->rcText.top}
                          : tagTEXTEDITCHARPOS{0, first, 0, from->top};
  m_caret = to->length ? tagTEXTEDITCHARPOS{to->length, last, to->rcText.right, to->rcText.top}
                       : tagTEXTEDITCHARPOS{0, last, 0, to->top};
}

// Takes the tail of the first line, whole lines between, and the head of the last. Selecting from
// character 1 of "abc" to character 2 of "def" below it gives "bc", a break and "de": 6
// characters, or 4 with noBreaks.
CKivString CTextEditUI::GetCurSelText(bool noBreaks) const {
  CKivString text;
  if (!HasSelection()) return text;
  const tagTEXTEDITCHARPOS& from = GetSelCharPos(true);
  const tagTEXTEDITCHARPOS& to = GetSelCharPos(false);
  for (int i = from.line; i <= to.line; ++i) {
    const tagTEXTEDITLINE* line = GetLine(i);
    if (!line) break;
    if (i > from.line && !noBreaks) text.Append(L"\r\n", 2);
    int a = i == from.line ? from.character : 0;
    int b = i == to.line ? to.character : line->length;
    // The stored end may lie past a line that has since become shorter.
    if (b > line->length) b = line->length;
    if (a < 0) a = 0;
    if (b > a) text.Append(line->text + a, b - a);
  }
  return text;
}

int CTextEditUI::GetSelLength(bool noBreaks) const { return GetCurSelText(noBreaks).GetLength(); }

// Callers test HasSelection first: with nothing selected, DeleteText would still mark the text
// modified and send a notification. The ends are copied because GetSelCharPos returns references
// to the members that are reset here.
void CTextEditUI::EraseSelText() {
  const tagTEXTEDITCHARPOS from = GetSelCharPos(true);
  const tagTEXTEDITCHARPOS to = GetSelCharPos(false);
  DeleteText(from, to);
  m_caret = m_anchor = from;
}

// ---- insertion and deletion ----

void CTextEditUI::InsertText(const tagTEXTEDITCHARPOS& pos, const wchar_t* text, int& outLine,
                             int& outCharacter) {
  tagTEXTEDITLINE* line = GetLine(pos.line);
  // Returning early leaves both out values as they were, so callers preset them with the position
  // they want to keep.
  if (!text || !*text || !line) return;
  if (DWORD(GetTextLength(false)) >= m_dwLimitText) return;
  const int at = pos.character < 0 ? 0 : pos.character > line->length ? line->length : pos.character;
  // Both halves are copied before SetLineText replaces the buffer they come from. An empty line
  // has a null buffer, hence the literal for the tail.
  const CKivString head(line->text, at);
  const CKivString tail(line->length ? line->text + at : L"", line->length - at);
  const int length = int(::wcslen(text));
  // Text without a line feed stays on its line: "XY" inserted at 2 in "abcd" gives "abXYcd" and an
  // end character of 4.
  if (!::wcschr(text, L'\n')) {
    CKivString joined = head;
    joined.Append(text, length);
    joined.Append(tail.GetData(), tail.GetLength());
    SetLineText(line, joined.GetData(), joined.GetLength());
    outLine = pos.line;
    outCharacter = at + length;
    TextChanged();
    return;
  }
  // Pieces between breaks; a break at the very end leaves a last, empty piece.
  int index = pos.line;
  int start = 0;
  bool firstPiece = true;
  CKivString piece;
  // Runs one step past the text so that the last piece is cut without a break after it. Inserting
  // "x", a break and "y" at 2 in "abcd" gives the lines "abx" and "ycd", with the end at character
  // 1 of the second.
  for (int i = 0; i <= length; ++i) {
    if (i < length && !IsBreak(text[i])) continue;
    piece.Assign(text + start, i - start);
    if (i == length) break;
    if (firstPiece) {
      CKivString joined = head;
      joined.Append(piece.GetData(), piece.GetLength());
      SetLineText(line, joined.GetData(), joined.GetLength());
      firstPiece = false;
    } else {
      // The returned index is the starting point for the next piece, which keeps the new lines in
      // order.
      index = _InsertTextLine(index + 1, piece.GetData(), piece.GetLength());
    }
    // A carriage return with its line feed counts as one break; otherwise an empty line would
    // appear between the two.
    if (text[i] == L'\r' && i + 1 < length && text[i + 1] == L'\n') ++i;
    start = i + 1;
  }
  CKivString last = piece;
  last.Append(tail.GetData(), tail.GetLength());
  index = _InsertTextLine(index + 1, last.GetData(), last.GetLength());
  outLine = index;
  // The end lies before the old tail, so the length is that of the inserted piece and not of the
  // joined line.
  outCharacter = piece.GetLength();
  TextChanged();
}

// Joins what precedes the range to what follows it. Deleting from character 2 of "abcd" to
// character 1 of "ghij" two lines below leaves the single line "abhij".
void CTextEditUI::DeleteText(const tagTEXTEDITCHARPOS& from, const tagTEXTEDITCHARPOS& to) {
  tagTEXTEDITLINE* first = GetLine(from.line);
  tagTEXTEDITLINE* last = GetLine(to.line);
  if (!first || !last || Before(to, from)) return;
  auto clamp = [](int character, const tagTEXTEDITLINE* line) {
    return character < 0 ? 0 : character > line->length ? line->length : character;
  };
  const int a = clamp(from.character, first);
  const int b = clamp(to.character, last);
  // Built before lines are removed, because removal frees the last line's buffer.
  CKivString joined(first->text, a);
  joined.Append(last->length ? last->text + b : L"", last->length - b);
  // Goes from the bottom up so that the indexes still to be removed stay valid; on a single line
  // it does not run.
  for (int i = to.line; i > from.line; --i) RemoveTextLine(i);
  SetLineText(first, joined.GetData(), joined.GetLength());
  TextChanged();
}

int CTextEditUI::InsertTextLine(int index, const wchar_t* text, int length) {
  const int added = _InsertTextLine(index, text, length);
  const tagTEXTEDITLINE* line = GetLine(added);
  // The caret gets a provisional place on the new line for Refresh to work with; its x and y are
  // measured afterwards, when the line has been laid out.
  m_anchor = m_caret = tagTEXTEDITCHARPOS{line ? line->length : 0, added, 0, 0};
  m_nCurrentLine = added;
  Refresh();
  GetCharacterPosition(m_caret.character, added, &m_caret);
  m_anchor = m_caret;
  RefreshCaretRect(true);
  TextChanged();
  return added;
}

void CTextEditUI::PlaceAtInsertEnd(int line, int character) {
  // The lines are measured before the end position takes its x from them.
  RefreshTextLineRect(true);
  tagTEXTEDITCHARPOS end{};
  // If there is no such line the caret stays where it is, though the selection is still dropped.
  if (!GetCharacterPosition(character, line, &end)) end = m_caret;
  m_caret = m_anchor = end;
  m_nCurrentLine = m_caret.line;
}

void CTextEditUI::InsertLineText(int line, int character, const wchar_t* text) {
  // Finished input-method strings come here too; a read-only editor takes none of them.
  if (m_bReadOnly) return;
  tagTEXTEDITCHARPOS at = m_caret;
  // A negative line or character stands for the caret's own, so -1 for both inserts at the caret.
  if (line >= 0) at.line = line;
  if (character >= 0) at.character = character;
  int endLine = at.line;
  int endCharacter = at.character;
  InsertText(at, text, endLine, endCharacter);
  PlaceAtInsertEnd(endLine, endCharacter);
  FinishEdit();
}

// Returns false just for a tab the editor does not want, which tells the caller that the key was
// not used. With a tab width of 0 the tab is taken but inserts nothing.
bool CTextEditUI::OnChar(wchar_t ch) {
  CKivString text(&ch, 1);
  if (ch == L'\t') {
    if (!m_bWantTab) return false;
    if (!m_dwTabWidth) return true;
    if (m_bTabToSpace) text = TabsToSpaces(text);
  }
  if (HasSelection()) EraseSelText();
  const tagTEXTEDITCHARPOS at = GetSelCharPos(true);
  // Preset to the insertion point, so the caret stays there if the length limit makes InsertText
  // refuse.
  int endLine = at.line;
  int endCharacter = at.character;
  InsertText(at, text.GetData(), endLine, endCharacter);
  PlaceAtInsertEnd(endLine, endCharacter);
  FinishEdit();
  return true;
}

// Replaces the selection, if there is one, with a line break. Return at character 5 of "hello
// world" gives "hello" and " world", with the caret before the space.
void CTextEditUI::OnKeyReturn() {
  if (m_bReadOnly || !m_bMultiLine) return;
  const tagTEXTEDITCHARPOS from = GetSelCharPos(true);
  const tagTEXTEDITCHARPOS to = GetSelCharPos(false);
  tagTEXTEDITLINE* line = GetLine(from.line);
  tagTEXTEDITLINE* last = GetLine(to.line);
  if (!line || !last) return;
  int cutLine = from.line;
  if (from.line == to.line) {
    const int a = from.character < line->length ? from.character : line->length;
    const int b = to.character < line->length ? to.character : line->length;
    // The text after the caret is copied before the line is cut. The record itself stays put
    // during the insertion, as the array holds pointers.
    const CKivString rest(line->length ? line->text + b : L"", line->length - b);
    _InsertTextLine(from.line + 1, rest.GetData(), rest.GetLength());
    SetLineText(line, line->text, a);
  } else {
    // The last selected line keeps what follows the selection; the rest of it goes.
    const int b = to.character < last->length ? to.character : last->length;
    const CKivString rest(last->length ? last->text + b : L"", last->length - b);
    SetLineText(last, rest.GetData(), rest.GetLength());
    // The lines between go directly, so that Return reports its change once.
    const int a = from.character < line->length ? from.character : line->length;
    SetLineText(line, line->text, a);
    // Once these are gone the last selected line sits at cutLine + 1, just where the other branch
    // puts its new line, so the caret code below fits both.
    for (int i = to.line - 1; i > from.line; --i) RemoveTextLine(i);
  }
  // The caret moves before the notification, so a handler that reads it finds the new line.
  m_caret = m_anchor = tagTEXTEDITCHARPOS{0, cutLine + 1, 0, 0};
  if (const tagTEXTEDITLINE* next = GetLine(cutLine + 1)) m_caret.y = m_anchor.y = next->top;
  m_nCurrentLine = cutLine + 1;
  TextChanged();
  RefreshTextLineRect(true);
  GetCharacterPosition(0, cutLine + 1, &m_caret);
  m_anchor = m_caret;
  FinishEdit();
}

void CTextEditUI::OnKeyBack() {
  if (m_bReadOnly) return;
  if (HasSelection()) {
    EraseSelText();
  } else {
    tagTEXTEDITLINE* line = GetLine(m_caret.line);
    // At the very start of the text there is nothing to the left to delete.
    if (!line || (m_caret.line == 0 && m_caret.character == 0)) return;
    if (m_caret.character > 0) {
      const tagTEXTEDITCHARPOS to = m_caret;
      tagTEXTEDITCHARPOS from = m_caret;
      // A caret past the end of the line counts as being at its end.
      from.character = (m_caret.character < line->length ? m_caret.character : line->length) - 1;
      DeleteText(from, to);
      RefreshTextLineRect(true);
      GetCharacterPosition(from.character, from.line, &m_caret);
    } else {
      // The join changes the lines directly: no 614, as the Delete key's join.
      tagTEXTEDITLINE* previous = GetLine(m_caret.line - 1);
      // The old length of the upper line is where the two texts meet, and so where the caret goes:
      // joining "ab" and "cd" puts it at 2.
      const int oldLength = previous->length;
      CKivString joined(previous->text, previous->length);
      joined.Append(line->text, line->length);
      SetLineText(previous, joined.GetData(), joined.GetLength());
      RemoveTextLine(m_caret.line);
      RefreshTextLineRect(true);
      GetCharacterPosition(oldLength, m_caret.line - 1, &m_caret);
    }
    m_anchor = m_caret;
  }
  m_nCurrentLine = m_caret.line;
  FinishEdit();
}

// The text goes from the right of the caret, so without a selection the caret keeps its place. At
// the end of a line the next line is joined on.
void CTextEditUI::OnKeyDelete() {
  if (m_bReadOnly) return;
  if (HasSelection()) {
    EraseSelText();
  } else {
    tagTEXTEDITLINE* line = GetLine(m_caret.line);
    if (!line) return;
    const bool atEnd = m_caret.character >= line->length;
    // At the end of the last line there is no line to join.
    if (atEnd && m_caret.line + 1 >= m_aLines.GetSize()) return;
    CKivString joined(line->text, line->length);
    if (atEnd) {
      const tagTEXTEDITLINE* next = GetLine(m_caret.line + 1);
      joined.Append(next->text, next->length);
      SetLineText(line, joined.GetData(), joined.GetLength());
      RemoveTextLine(m_caret.line + 1);
    } else {
      CKivString kept(line->text, m_caret.character);
      kept.Append(line->text + m_caret.character + 1, line->length - m_caret.character - 1);
      SetLineText(line, kept.GetData(), kept.GetLength());
    }
  }
  m_nCurrentLine = m_caret.line;
  FinishEdit();
}

int CTextEditUI::ConvertTabToSpace() {
  if (!m_dwTabWidth) return 0;
  int replaced = 0;
  for (int i = 0; i < m_aLines.GetSize(); ++i) {
    tagTEXTEDITLINE* line = GetLine(i);
    if (!line->length) continue;
    const CKivString text(line->text, line->length);
    for (int c = 0; c < text.GetLength(); ++c) replaced += text.GetData()[c] == L'\t';
    const bool spaces = m_bTabToSpace;
    // TabsToSpaces leaves text alone while the setting is off, so it is raised for this one call
    // and then put back.
    m_bTabToSpace = true;
    const CKivString converted = TabsToSpaces(text);
    m_bTabToSpace = spaces;
    if (converted.GetLength() != text.GetLength())
      SetLineText(line, converted.GetData(), converted.GetLength());
  }
  // Character indexes shift when tabs grow: with a width of 4, the "b" after a tab in "a", tab,
  // "b" moves from index 2 to 5. Old positions would point at other text.
  ResetSelection();
  if (IsInited()) {
    RefreshTextLineRect(false);
    RefreshScrollRange();
    RefreshCaretRect(true);
  }
  return replaced;
}

// ---- caret movement ----

bool CTextEditUI::ShiftHeld() const { return ::GetKeyState(VK_SHIFT) < 0; }

// Reads just line and character from the target and measures x and y itself, which is why callers
// pass zeros for them. Callers set m_nCurrentLine themselves.
void CTextEditUI::MoveCaretTo(const tagTEXTEDITCHARPOS& pos) {
  tagTEXTEDITCHARPOS placed{};
  if (!GetCharacterPosition(pos.character, pos.line, &placed)) return;
  SetSelEnd(placed);
  // Without Shift the anchor follows the caret and the selection collapses. This must come after
  // the caret has moved, as the anchor takes the new place.
  if (!ShiftHeld()) SetSelStart(m_caret);
  RefreshCaretRect(true);
  Invalidate();
  SetCaretPos();
}

void CTextEditUI::LineLeft() {
  tagTEXTEDITCHARPOS target = m_caret;
  if (target.character > 0) {
    --target.character;
  } else {
    // At the start of a line the caret goes to the end of the one above; on the first line GetLine
    // returns null and nothing moves.
    const tagTEXTEDITLINE* previous = GetLine(target.line - 1);
    if (!previous) return;
    target = {previous->length, target.line - 1, 0, 0};
  }
  m_nCurrentLine = target.line;
  MoveCaretTo(target);
}

void CTextEditUI::LineRight() {
  const tagTEXTEDITLINE* line = GetLine(m_caret.line);
  if (!line) return;
  tagTEXTEDITCHARPOS target = m_caret;
  if (target.character < line->length) {
    ++target.character;
  } else {
    if (target.line + 1 >= m_aLines.GetSize()) return;
    target = {0, target.line + 1, 0, 0};
  }
  m_nCurrentLine = target.line;
  MoveCaretTo(target);
}

void CTextEditUI::LineUp() {
  const tagTEXTEDITLINE* above = GetLine(m_caret.line - 1);
  if (!above) return;
  // The column is cut to the shorter line: from column 10 to a line of 4 characters gives column
  // 4. The old column is not kept, so moving back down stays at 4.
  const int character = m_caret.character < above->length ? m_caret.character : above->length;
  m_nCurrentLine = m_caret.line - 1;
  MoveCaretTo({character, m_caret.line - 1, 0, 0});
}

void CTextEditUI::LineDown() {
  const tagTEXTEDITLINE* below = GetLine(m_caret.line + 1);
  if (!below) return;
  const int character = m_caret.character < below->length ? m_caret.character : below->length;
  m_nCurrentLine = m_caret.line + 1;
  MoveCaretTo({character, m_caret.line + 1, 0, 0});
}

void CTextEditUI::HomeLeft() { MoveCaretTo({0, m_caret.line, 0, 0}); }

void CTextEditUI::EndRight() {
  const tagTEXTEDITLINE* line = GetLine(m_caret.line);
  if (line) MoveCaretTo({line->length, m_caret.line, 0, 0});
}

// ---- mouse selection ----

void CTextEditUI::OnLButtonDown(POINT point) {
  ClientToTextClient(point);
  tagTEXTEDITCHARPOS hit{};
  if (!GetClosestCharacter(point, &hit)) return;
  SetSelEnd(hit);
  m_nCurrentLine = hit.line;
  // A plain click collapses the selection at the hit. Shift keeps the old anchor and so extends
  // it, provided that text selection is enabled.
  if (!(ShiftHeld() && m_bTextSelect)) SetSelStart(hit);
  RefreshCaretRect(true);
  Invalidate();
}

void CTextEditUI::OnMouseDoubleClick(POINT point) {
  ClientToTextClient(point);
  const int line = GetClosestLine(point);
  // A point that matches no line leaves the current line as it was, and that line is then
  // selected.
  if (line >= 0) m_nCurrentLine = line;
  SelectAllText(true);
  RefreshCaretRect(true);
  Invalidate();
}

void CTextEditUI::OnMouseMoved(POINT point) {
  ClientToTextClient(point);
  tagTEXTEDITCHARPOS hit{};
  if (!GetClosestCharacter(point, &hit)) return;
  // Moves the caret end alone, so the selection stretches from the anchor set at button down. The
  // button is not tested here; that is up to the caller.
  SetSelEnd(hit);
  m_nCurrentLine = hit.line;
  RefreshCaretRect(true);
  Invalidate();
}

// ---- clipboard ----

CKivString CTextEditUI::GetClipboardText() const {
  // Qualified, because the unqualified name would find this member and not the namespace function.
  return KivLib::GetClipboardText(m_pManager ? m_pManager->GetPaintWindow() : nullptr);
}

void CTextEditUI::OnCopy() {
  if (!m_bClipboard || !HasSelection()) return;
  SetClipboardText(m_pManager ? m_pManager->GetPaintWindow() : nullptr, GetCurSelText(false));
}

void CTextEditUI::OnCut() {
  // A read-only editor still copies the selection here but keeps its text.
  if (!m_bClipboard || !HasSelection()) return;
  // The selection goes only once it is safely on the clipboard.
  if (!SetClipboardText(m_pManager ? m_pManager->GetPaintWindow() : nullptr, GetCurSelText(false)) ||
      m_bReadOnly)
    return;
  EraseSelText();
  m_nCurrentLine = m_caret.line;
  FinishEdit();
}

void CTextEditUI::OnPaste() {
  if (!m_bClipboard || m_bReadOnly) return;
  if (HasSelection()) EraseSelText();
  // Tabs are expanded beforehand, because InsertText stores its text as given.
  const CKivString text = TabsToSpaces(GetClipboardText());
  int endLine = m_caret.line;
  int endCharacter = m_caret.character;
  InsertText(m_caret, text.GetData(), endLine, endCharacter);
  PlaceAtInsertEnd(endLine, endCharacter);
  FinishEdit();
}

void CTextEditUI::OnSelectAll() {
  if (!m_bTextSelect) return;
  SelectAllText(false);
  SetScrollPos(long(m_dwScrollX), ScrollRangeOf(false));
  Invalidate();
}

// ---- notifications ----

bool CTextEditUI::DoNotify(tagUINOTIFY& notify) {
  if (RunTextMenuCommand(*this, notify)) return true;
  if (notify.code == UINOTIFY_WINDOWCLOSED) {
    CKivWnd* window = GetPopupWindow();
    // Reacts just to the closing of this editor's own popup, clearing the pressed and captured
    // bits; the notification goes on to the base in either case.
    if (window && reinterpret_cast<WPARAM>(window) == notify.wParam && IsBackStatus())
      m_uStatus &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
  }
  return CControlUI::DoNotify(notify);
}

}  // namespace KivLib
