// The text box's editing: insertion and deletion, keys, caret movement, selection, clipboard and
// the context-menu commands.
#include <climits>
#include <cwchar>

#include "kivlib/collection/TextBoxUI.h"
#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/core/Clipboard.h"
#include "kivlib/window/KivWnd.h"

namespace KivLib {

namespace {

// Edits the paragraphs and moves the caret. m_selStart is the anchor and m_selEnd the caret; with
// equal paragraph, line and column nothing is selected. An edit turns positions into character
// offsets, changes paragraph texts, which drops their display lines, and reports through
// TextChanged(). Positions are given in lines and columns, so the lines must be rebuilt with
// ReMeasure() before a new caret position can be looked up. Typed and pasted text meet in
// InsertAtCaret(); the Return, Backspace and Delete handlers end in FinishKeyEdit().
constexpr unsigned kNothingInserted = UINT_MAX;

// Adds a paragraph record without reporting it; the caller reports the edit as a whole.
tagTEXTPARAGRAPH* NewParagraph(const wchar_t* text, int length) {
  // The record starts dirty, so the next RefreshTextLineRect(true) breaks it into lines.
  auto* paragraph = new tagTEXTPARAGRAPH{1, 0, nullptr, CKivPtrArray()};
  if (text && length > 0) {
    CKivBaseClass::SetTextBuffer(&paragraph->text, CKivString(text, length));
    paragraph->length = length;
  }
  return paragraph;
}

}  // namespace

// ---- the common tail ----

void CTextBoxUI::ReMeasure() {
  // Only dirty paragraphs are broken again. This comes first because it also updates the text
  // height.
  RefreshTextLineRect(true);
  RefreshScrollRange();
}

void CTextBoxUI::FinishKeyEdit() {
  ReMeasure();
  PlaceCaret();
  Invalidate();
}

void CTextBoxUI::PlaceCaret() {
  RefreshCaretRect(true);
  SetCaretPos();
}

// GetKeyState() sets the high bit for a key that is down, which makes the SHORT negative.
bool CTextBoxUI::KeyIsDown(int key) const { return ::GetKeyState(key) < 0; }

// Without Shift the anchor follows the caret and the selection collapses; with Shift it stays, so
// the move extends the selection. The caret must already be at its new place.
void CTextBoxUI::ApplyShiftRule() {
  if (!KeyIsDown(VK_SHIFT)) SetSelStart(&m_selEnd);
}

void CTextBoxUI::TakeCurrentLine() { m_curLine = {m_selEnd.line, m_selEnd.paragraph}; }

void CTextBoxUI::SetSelEnd(const tagTEXTCHARPOS* position) {
  if (position) m_selEnd = *position;
}

// Often called with m_selEnd itself, which collapses the selection to the caret.
void CTextBoxUI::SetSelStart(const tagTEXTCHARPOS* position) {
  if (position) m_selStart = *position;
}

void CTextBoxUI::SetSel(const tagTEXTCHARPOS& anchor, const tagTEXTCHARPOS& caret) {
  m_selStart = anchor;
  m_selEnd = caret;
  TakeCurrentLine();
}

// ---- insertion ----

void CTextBoxUI::InsertText(tagTEXTCHARPOS* position, const wchar_t* text, int length, unsigned& paragraphOut,
                            unsigned& offsetOut) {
  // A negative length passes: NormaliseIntake() then measures the text up to its terminator. On
  // each early return the two out values stay untouched, and InsertAtCaret() relies on that to
  // tell that nothing was inserted.
  if (!text || length == 0 || !position) return;
  const CKivString normal = NormaliseIntake(text, length);
  const int current = GetTextLength();
  if (current < 0 || static_cast<unsigned>(current) >= m_uLimitText) return;
  // Text beyond the limit is cut, not refused: with a limit of 10 and 8 characters present,
  // "hello" goes in as "he". Each paragraph break already in the box counts as two.
  const int room = static_cast<int>(m_uLimitText - static_cast<unsigned>(current));
  const int n = normal.GetLength() < room ? normal.GetLength() : room;
  const int p = position->paragraph;
  tagTEXTPARAGRAPH* paragraph = GetPara(p);
  const int offset = GetCharIndexInParagraph(position);
  // A stale position names no place in the text: insert nothing rather than guess.
  if (n <= 0 || !paragraph || offset < 0) return;
  const wchar_t* chars = normal.GetData();

  // Without a line feed the text stays in one paragraph and is spliced in at the offset.
  if (!::wmemchr(chars, L'\n', n)) {
    CKivString joined(paragraph->text, paragraph->length);
    joined.Insert(offset, chars, n);
    SetParagraphText(paragraph, joined.GetData(), joined.GetLength());
    paragraphOut = static_cast<unsigned>(p);
    offsetOut = static_cast<unsigned>(offset + n);
    TextChanged();
    return;
  }

  // The tail is copied now, because the first break replaces this paragraph's buffer. An empty
  // paragraph has no buffer to point into, hence the literal.
  const CKivString tail(paragraph->length ? paragraph->text + offset : L"", paragraph->length - offset);
  CKivString head(paragraph->text, offset);
  int breaks = 0;
  int start = 0;
  // Inserting "1\r\n2\n3" between "ab" and "XY" makes this paragraph "ab1", adds "2" at p + 1, and
  // leaves "3" to be joined with the tail as "3XY" at p + 2, with the caret at offset 1.
  for (int i = 0; i < n; ++i) {
    if (chars[i] != L'\r' && chars[i] != L'\n') continue;
    if (breaks == 0) {
      head.Append(chars + start, i - start);
      SetParagraphText(paragraph, head.GetData(), head.GetLength());
    } else {
      m_aParagraphs.InsertAt(p + breaks, NewParagraph(chars + start, i - start));
    }
    ++breaks;
    // A CR LF pair is one break, so its second half is skipped.
    if (chars[i] == L'\r' && i + 1 < n && chars[i + 1] == L'\n') ++i;
    start = i + 1;
  }
  const int rest = n - start;
  // A break at the very end opens no new paragraph when there is no tail to put there; the caret
  // then goes to the end of the last paragraph written.
  if (rest > 0 || !tail.IsEmpty()) {
    CKivString last(chars + start, rest);
    last.Append(tail.GetData(), tail.GetLength());
    m_aParagraphs.InsertAt(p + breaks, NewParagraph(last.GetData(), last.GetLength()));
    paragraphOut = static_cast<unsigned>(p + breaks);
    offsetOut = static_cast<unsigned>(rest);
  } else {
    paragraphOut = static_cast<unsigned>(p + breaks - 1);
    offsetOut = static_cast<unsigned>(GetPara(p + breaks - 1)->length);
  }
  TextChanged();
}

void CTextBoxUI::InsertAtCaret(const wchar_t* text, int length) {
  // The erased paragraph has lost its lines. Without this re-measure its caret would have no
  // offset, and InsertText() would take it for stale and insert nothing.
  if (HasSelection()) {
    EraseSelText();
    ReMeasure();
  }
  // The marker survives only if InsertText() returned early.
  unsigned paragraph = kNothingInserted;
  unsigned offset = 0;
  tagTEXTCHARPOS at = *GetSelectionPos(true);
  InsertText(&at, text, length, paragraph, offset);
  // GetCharacterPosition() walks the line records, so they have to be rebuilt before the offset
  // can become a caret.
  ReMeasure();
  if (paragraph != kNothingInserted) {
    tagTEXTCHARPOS caret{};
    if (GetCharacterPosition(static_cast<int>(paragraph), static_cast<int>(offset), &caret))
      SetSelEnd(&caret);
  }
  // Done even when nothing was inserted, so no selection is left afterwards.
  SetSelStart(&m_selEnd);
  TakeCurrentLine();
  PlaceCaret();
}

void CTextBoxUI::InsertText(const wchar_t* text, int length) {
  // Finished IME strings come here too; a read-only box takes none of them.
  if (m_bReadOnly) return;
  InsertAtCaret(text, length);
}

bool CTextBoxUI::OnChar(wchar_t ch) {
  if (ch == L'\t') {
    // A refused tab is reported as not handled. With a tab width of 0 the tab is handled but puts
    // nothing in.
    if (!m_bWantTab) return false;
    if (!m_uTabWidth) return true;
    if (m_bTabToSpace) {
      CKivString text;
      for (unsigned i = 0; i < m_uTabWidth; ++i) text.Append(L" ", 1);
      InsertAtCaret(text.GetData(), text.GetLength());
      return true;
    }
  }
  InsertAtCaret(&ch, 1);
  return true;
}

// ---- deletion ----

void CTextBoxUI::DeleteText(tagTEXTCHARPOS* from, tagTEXTCHARPOS* to) {
  // Expects from not to lie after to, as GetSelectionPos() delivers them. Both offsets are read
  // before any text changes, since a change drops the lines they are computed from.
  if (!from || !to) return;
  tagTEXTPARAGRAPH* first = GetPara(from->paragraph);
  tagTEXTPARAGRAPH* last = GetPara(to->paragraph);
  const int start = GetCharIndexInParagraph(from);
  const int end = GetCharIndexInParagraph(to);
  if (!first || !last || start < 0 || end < 0) return;
  if (from->paragraph == to->paragraph) {
    if (end < start) return;
    // Removing offsets 2 to 4 of "abcdef" joins "ab" and "ef".
    CKivString text(first->text, first->length);
    CKivString joined(text.GetData(), start);
    joined.Append(text.GetData() + end, first->length - end);
    SetParagraphText(first, joined.GetData(), joined.GetLength());
  } else {
    // The joined text is built before the loop, which frees the last paragraph.
    CKivString joined(first->text, start);
    joined.Append(last->length ? last->text + end : L"", last->length - end);
    // From the back, so that the indexes still to be removed stay valid: for paragraphs 1 to 3 it
    // removes 3, then 2.
    for (int p = to->paragraph; p > from->paragraph; --p) RemoveParagraph(static_cast<unsigned>(p));
    SetParagraphText(first, joined.GetData(), joined.GetLength());
    // An empty paragraph has no lines to build, so the next re-break can pass it over.
    if (!first->length) first->dirty = 0;
  }
  TextChanged();
}

// Needs an offset from 0 to length - 1 and does not check it. Sends no notification; the key
// handlers do that once per edit.
void CTextBoxUI::RemoveCharacter(tagTEXTPARAGRAPH* paragraph, int offset) {
  CKivString text(paragraph->text, paragraph->length);
  CKivString joined(text.GetData(), offset);
  joined.Append(text.GetData() + offset + 1, paragraph->length - offset - 1);
  SetParagraphText(paragraph, joined.GetData(), joined.GetLength());
}

bool CTextBoxUI::JoinWithNext(int index) {
  tagTEXTPARAGRAPH* paragraph = GetPara(index);
  tagTEXTPARAGRAPH* next = GetPara(index + 1);
  if (!paragraph || !next) return false;
  // An empty neighbour adds no text, so this paragraph keeps its lines.
  if (next->length) {
    CKivString joined(paragraph->text, paragraph->length);
    joined.Append(next->text, next->length);
    SetParagraphText(paragraph, joined.GetData(), joined.GetLength());
  }
  RemoveParagraph(static_cast<unsigned>(index + 1));
  return true;
}

void CTextBoxUI::EraseSelText() {
  if (!HasSelection()) return;
  // Copies, because GetSelectionPos() returns pointers to m_selStart and m_selEnd themselves. The
  // lines are not rebuilt here; each caller does that.
  tagTEXTCHARPOS from = *GetSelectionPos(true);
  tagTEXTCHARPOS to = *GetSelectionPos(false);
  DeleteText(&from, &to);
  m_selStart = m_selEnd = from;
}

void CTextBoxUI::OnKeyReturn() {
  if (m_bReadOnly || !m_bWantReturn) return;
  const tagTEXTCHARPOS from = *GetSelectionPos(true);
  const tagTEXTCHARPOS to = *GetSelectionPos(false);
  tagTEXTPARAGRAPH* paragraph = GetPara(from.paragraph);
  const int start = GetCharIndexInParagraph(&from);
  const int end = GetCharIndexInParagraph(&to);
  if (!paragraph || start < 0 || end < 0) return;
  const int p = from.paragraph;
  if (!HasSelection()) {
    // At the start an empty paragraph goes in above, and this one moves to p + 1 with its text and
    // lines unchanged.
    if (start == 0) {
      m_aParagraphs.InsertAt(p, NewParagraph(nullptr, 0));
    } else {
      // The new paragraph takes its text before the next line cuts it off. SetParagraphText() may
      // be given the paragraph's own buffer, since it makes a copy first.
      m_aParagraphs.InsertAt(p + 1, NewParagraph(paragraph->text + start, paragraph->length - start));
      SetParagraphText(paragraph, paragraph->text, start);
    }
  } else if (from.paragraph == to.paragraph) {
    // With offsets 2 to 4 of "abcdef" selected, "ef" becomes the new paragraph and "ab" stays.
    m_aParagraphs.InsertAt(p + 1, NewParagraph(paragraph->text + end, paragraph->length - end));
    SetParagraphText(paragraph, paragraph->text, start);
  } else {
    // The last paragraph keeps what follows the selection and serves as the new one. For a
    // selection from paragraph 1 to 4, removing 3 and 2 brings the old 4 to index 2, which is p +
    // 1.
    tagTEXTPARAGRAPH* last = GetPara(to.paragraph);
    SetParagraphText(last, last->length ? last->text + end : nullptr, last->length - end);
    SetParagraphText(paragraph, paragraph->text, start);
    for (int q = to.paragraph - 1; q > p; --q) RemoveParagraph(static_cast<unsigned>(q));
  }
  TextChanged();
  tagTEXTCHARPOS caret{};
  // In all the cases the text after the break now starts paragraph p + 1.
  caret.paragraph = p + 1;
  m_selEnd = m_selStart = caret;
  FinishKeyEdit();
}

void CTextBoxUI::OnKeyBack() {
  if (m_bReadOnly) return;
  if (HasSelection()) {
    EraseSelText();
  } else {
    const int p = m_selEnd.paragraph;
    tagTEXTPARAGRAPH* paragraph = GetPara(p);
    const int offset = GetCharIndexInParagraph(&m_selEnd);
    // Nothing stands before the start of the text.
    if (!paragraph || offset < 0 || (p == 0 && offset == 0)) return;
    if (offset > 0) {
      tagTEXTCHARPOS caret = m_selEnd;
      // Looked up before the character goes, because RemoveCharacter() drops the lines this needs.
      GetCharacterPosition(&caret, offset - 1);
      RemoveCharacter(paragraph, offset - 1);
      m_selEnd = caret;
    } else {
      // The end of the paragraph above is where the two texts will meet, so it is taken before
      // they are joined.
      EndOfParagraph(p - 1, m_selEnd);
      JoinWithNext(p - 1);
    }
    m_selStart = m_selEnd;
    // Only in this branch: EraseSelText() has already reported its change through DeleteText().
    TextChanged();
  }
  TakeCurrentLine();
  FinishKeyEdit();
}

void CTextBoxUI::OnKeyDelete() {
  if (m_bReadOnly) return;
  if (HasSelection()) {
    EraseSelText();
  } else {
    const int p = m_selEnd.paragraph;
    tagTEXTPARAGRAPH* paragraph = GetPara(p);
    const int offset = GetCharIndexInParagraph(&m_selEnd);
    if (!paragraph || offset < 0) return;
    // At the end of a paragraph, or in an empty one, the next paragraph is pulled up; in the last
    // one there is nothing to delete.
    if (offset >= paragraph->length) {
      if (!JoinWithNext(p)) return;
    } else {
      RemoveCharacter(paragraph, offset);
    }
    TextChanged();
  }
  FinishKeyEdit();
}

// ---- caret movement ----

void CTextBoxUI::MoveCaretTo(const tagTEXTCHARPOS& position, bool setCurrentLine) {
  // The caret is set first, as ApplyShiftRule() copies it to the anchor. HomeLeft() and EndRight()
  // pass false and leave m_curLine alone.
  SetSelEnd(&position);
  ApplyShiftRule();
  if (setCurrentLine) TakeCurrentLine();
  PlaceCaret();
  Invalidate();
}

void CTextBoxUI::LineLeft() {
  tagTEXTCHARPOS target = m_selEnd;
  if (target.paragraph == 0 && target.line == 0 && target.column == 0) return;
  if (target.line || target.column) {
    const int offset = GetCharIndexInParagraph(&target);
    if (offset <= 0 || !GetCharacterPosition(&target, offset - 1)) return;
  } else {
    EndOfParagraph(target.paragraph - 1, target);
  }
  MoveCaretTo(target, true);
}

void CTextBoxUI::LineRight() {
  tagTEXTCHARPOS target = m_selEnd;
  const tagTEXTPARAGRAPH* paragraph = GetPara(target.paragraph);
  const int offset = GetCharIndexInParagraph(&target);
  if (!paragraph || offset < 0) return;
  if (offset >= paragraph->length) {
    if (target.paragraph + 1 >= GetParaCount()) return;
    // Cleared whole, so line, column and x are 0 at the start of the next paragraph.
    target = tagTEXTCHARPOS{};
    target.paragraph = m_selEnd.paragraph + 1;
  } else if (!GetCharacterPosition(&target, offset + 1)) {
    return;
  }
  MoveCaretTo(target, true);
}

// Puts the caret on the given line, keeping its column when the line is long enough.
static tagTEXTCHARPOS KeepColumn(CTextBoxUI& box, const tagTEXTCHARPOS& caret, int paragraph, int line) {
  tagTEXTCHARPOS target{};
  target.paragraph = paragraph;
  const tagTEXTLINE* record = box.GetParaLine(paragraph, line);
  if (!record) return target;
  target.line = line;
  // Column 0 is handled apart, since the offset of a line's start would map back to the end of the
  // line above.
  if (caret.column == 0) return target;
  if (caret.column < record->count) {
    // Inside the line the offset cannot fall on a boundary, so it maps back to this line.
    box.GetCharacterPosition(&target, box.GetCharIndexInParagraph(paragraph, line, 0) + caret.column);
  } else {
    // On a shorter line the caret goes to its end: from column 8 onto a line of 3 characters it
    // lands in column 3.
    target.column = record->count;
    target.x = record->width;
  }
  return target;
}

void CTextBoxUI::LineUp() {
  const tagTEXTCHARPOS& caret = m_selEnd;
  if (caret.paragraph == 0 && caret.line == 0) return;
  int paragraph = caret.paragraph;
  int line = caret.line - 1;
  if (line < 0) {
    --paragraph;
    const tagTEXTPARAGRAPH* above = GetPara(paragraph);
    if (!above) return;
    // This gives -1 for an empty paragraph; KeepColumn() then finds no record and returns its
    // start.
    line = above->lines.GetSize() - 1;
  }
  MoveCaretTo(KeepColumn(*this, caret, paragraph, line), true);
}

void CTextBoxUI::LineDown() {
  const tagTEXTCHARPOS& caret = m_selEnd;
  const tagTEXTPARAGRAPH* paragraph = GetPara(caret.paragraph);
  if (!paragraph) return;
  const bool last = caret.paragraph + 1 >= GetParaCount();
  tagTEXTCHARPOS target{};
  // An empty paragraph has no line records and counts as being on its last line.
  if (!paragraph->length || caret.line >= paragraph->lines.GetSize() - 1) {
    if (last) return;
    target = KeepColumn(*this, caret, caret.paragraph + 1, 0);
  } else {
    target = KeepColumn(*this, caret, caret.paragraph, caret.line + 1);
  }
  MoveCaretTo(target, true);
}

// Goes to the start of the whole text, not of the line.
void CTextBoxUI::HomeLeft() {
  const tagTEXTCHARPOS start{};
  if (!::memcmp(&start, &m_selEnd, sizeof start)) return;
  MoveCaretTo(start, false);
}

void CTextBoxUI::EndRight() {
  tagTEXTCHARPOS end{};
  const int last = GetParaCount() - 1;
  if (last < 0 || !GetCharacterPosition(last, GetPara(last)->length, &end)) return;
  if (!::memcmp(&end, &m_selEnd, sizeof end)) return;
  MoveCaretTo(end, false);
}

// ---- mouse selection ----

void CTextBoxUI::OnLButtonDown(POINT point) {
  ClientToTextClient(point);
  tagTEXTCHARPOS hit;
  GetClosestCharacter(point, &hit);
  m_curLine = {hit.line, hit.paragraph};
  SetSelEnd(&hit);
  // Shift-click keeps the old anchor and so extends the selection, but only where text selection
  // is enabled.
  if (!(KeyIsDown(VK_SHIFT) && m_bTextSelect)) SetSelStart(&hit);
  RefreshCaretRect(true);
}

// The anchor stays where the button press put it, so dragging selects from there to the pointer.
void CTextBoxUI::OnMouseMoved(POINT point) {
  ClientToTextClient(point);
  tagTEXTCHARPOS hit;
  GetClosestCharacter(point, &hit);
  m_curLine.line = hit.line;
  SetSelEnd(&hit);
  RefreshCaretRect(true);
}

void CTextBoxUI::OnMouseDoubleClick(POINT point) {
  ClientToTextClient(point);
  // Stored before the call, because the line-only form of SelectAllText() reads m_curLine.
  m_curLine.line = GetClosestLine(point).line;
  SelectAllText(true);
  RefreshCaretRect(true);
}

void CTextBoxUI::SelectAllText(bool lineOnly) {
  if (lineOnly) {
    tagTEXTCHARPOS start{0, 0, m_curLine.line, m_curLine.paragraph};
    tagTEXTCHARPOS end = start;
    // Without a record, as in an empty paragraph, both ends stay equal and nothing is selected.
    if (const tagTEXTLINE* line = GetParaLine(m_curLine.paragraph, m_curLine.line)) {
      end.column = line->count;
      end.x = line->width;
    }
    m_selStart = start;
    m_selEnd = end;
    return;
  }
  m_selStart = tagTEXTCHARPOS{};
  EndOfParagraph(GetParaCount() - 1, m_selEnd);
}

void CTextBoxUI::OnSelectAll() {
  if (!m_bTextSelect) return;
  SelectAllText(false);
  // Keeps the horizontal position and scrolls down to the end of the text, where the caret now is.
  SetScrollPos(ScrollPosOf(true), m_pVerticalScrollBar ? m_pVerticalScrollBar->GetScrollRange() : 0);
}

// ---- clipboard ----

CKivString CTextBoxUI::GetClipboardText() const {
  // The qualifier is needed: the plain name would find this member function and not the library's.
  return KivLib::GetClipboardText(m_pManager ? m_pManager->GetPaintWindow() : nullptr);
}

bool CTextBoxUI::SetClipboardText(const wchar_t* text) const {
  return KivLib::SetClipboardText(m_pManager ? m_pManager->GetPaintWindow() : nullptr, text);
}

void CTextBoxUI::OnCopy() {
  if (m_bClipboard && HasSelection()) SetClipboardText(GetCurSelText());
}

void CTextBoxUI::OnCut() {
  if (!m_bClipboard || !HasSelection()) return;
  // The selection goes only once it is safely on the clipboard.
  if (!SetClipboardText(GetCurSelText()) || m_bReadOnly) return;
  EraseSelText();
  ReMeasure();
  TakeCurrentLine();
  PlaceCaret();
}

void CTextBoxUI::OnPaste() {
  if (!m_bClipboard || m_bReadOnly) return;
  if (HasSelection()) {
    EraseSelText();
    // InsertAtCaret() will find no selection and so skip its own re-measure; the caret needs valid
    // lines before that.
    RefreshTextLineRect(true);
  }
  const CKivString text = GetClipboardText();
  InsertAtCaret(text.GetData(), text.GetLength());
}

// ---- notifications ----

bool CTextBoxUI::DoNotify(tagUINOTIFY& notify) {
  if (RunTextMenuCommand(*this, notify)) return true;
  if (notify.code == UINOTIFY_WINDOWCLOSED) {
    CKivWnd* window = GetPopupWindow();
    // Only the closing of this box's own popup ends the pushed state; the notification names the
    // closed window in wParam.
    if (window && reinterpret_cast<WPARAM>(window) == notify.wParam && window->GetOwnerControl() == this &&
        IsBackStatus())
      m_uStatus &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
  }
  return CPanelUI::DoNotify(notify);
}

}  // namespace KivLib
