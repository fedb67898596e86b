// The text box's text model: paragraphs, display lines, positions, breaking, export and files.
#include <cwchar>

#include "kivlib/collection/TextBoxUI.h"
#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/KivFont.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/MemDC.h"

namespace KivLib {

namespace {

// Keeps the text as an array of paragraph records, each with its own buffer and the display lines
// it is broken into. Changing a text marks the paragraph dirty and drops its lines;
// RefreshTextLineRect() builds them again, carries selection and current line over, and updates
// the text size. Positions name paragraph, line, column and x, and are converted to and from
// character offsets by walking the lines, so they work only on broken paragraphs. SetText() and
// file loading end with at least one paragraph, if only an empty one.
constexpr UINT kDefaultDrawStyle = DT_NOPREFIX | DT_TABSTOP | DT_EXPANDTABS | DT_SINGLELINE | DT_VCENTER;
constexpr UINT kTabStyle = DT_EXPANDTABS | DT_TABSTOP;
// Wide enough to keep a paragraph on one line when wrapping is off.
constexpr int kNoWrapWidth = 99999999;

// GetSysColor() returns 0x00BBGGRR, while the box's colours are 0xAARRGGBB: 0x00D77800 becomes
// 0xFF0078D7.
DWORD OpaqueSysColor(int index) {
  const DWORD bgr = ::GetSysColor(index);
  return 0xFF000000 | (GetRValue(bgr) << 16) | (GetGValue(bgr) << 8) | GetBValue(bgr);
}

// The first half of a surrogate pair, which must stay on the same line as the second.
bool IsHighSurrogate(wchar_t ch) { return ch >= 0xD800 && ch <= 0xDBFF; }

}  // namespace

CTextBoxUI::CTextBoxUI()
    : m_bCaretShow(true),
      m_bTextSelect(true),
      m_bReadOnly(false),
      m_bClipboard(true),
      m_bHideSelect(false),
      m_bTabToSpace(true),
      m_bWantTab(true),
      m_bWantReturn(true),
      m_bAutoWrap(true),
      m_bModified(false),
      m_uLimitText(65535),
      m_uTabWidth(4),
      m_nTextWidth(0),
      m_nTextHeight(0),
      m_uFixedLineHeight(0),
      m_uDrawStyle(kDefaultDrawStyle),
      m_uTabStyle(kTabStyle),
      m_pTabParams(new DRAWTEXTPARAMS{sizeof(DRAWTEXTPARAMS), 4, 0, 0, 0}),
      m_dwCaretColor(0),
      m_dwSelBkColor(OpaqueSysColor(COLOR_HIGHLIGHT)),
      m_dwSelTextColor(OpaqueSysColor(COLOR_HIGHLIGHTTEXT)),
      m_nLinePadding(3),
      m_rcTextPadding{3, 3, 3, 3},
      m_selStart{},
      m_selEnd{},
      m_curLine{},
      m_textCaret{1, 0, false, false},
      m_rcCaret{},
      m_rcTextView{},
      m_nFileEncode(0),
      m_pstrRemoteFile(nullptr),
      m_pMeasurer(GetSystemTextBoxMeasurer()) {
  SetType(BYTE(0));
  EnableLocalNotify(true);
  m_bEstimateWidth = false;
  m_bEstimateHeight = false;
  m_dwTextColor = 0;
  m_dwDisabledTextColor = 0;
  m_rcText = {0, 0, 10, 10};
  // The box starts with one empty paragraph, so that the caret at paragraph 0 has a record to
  // stand on.
  _InsertParagraph(0, nullptr, 0);
}

// The measurer is not deleted here: whoever passes one in keeps it, and it has to outlive its use
// by the box.
CTextBoxUI::~CTextBoxUI() {
  delete m_pTabParams;
  ReleaseBuffer(&m_pstrRemoteFile);
  RemoveParagraphAll();
}

// Null brings back the system measurer, so m_pMeasurer can be used without a test.
void CTextBoxUI::SetMeasurer(ITextBoxMeasurer* measurer) {
  m_pMeasurer = measurer ? measurer : GetSystemTextBoxMeasurer();
}

// ---- identity and flags ----

bool CTextBoxUI::IsClassID(UINT id) const { return id == UICLASSID_TEXTBOX; }
UINT CTextBoxUI::GetClassID() const { return UICLASSID_TEXTBOX; }

// Level 0 is this class; each higher level asks the panel with one less, so level 1 gives the
// panel's own name.
const wchar_t* CTextBoxUI::GetClass(int level) const {
  return level == 0 ? L"TextBox" : CPanelUI::GetClass(level - 1);
}

LPVOID CTextBoxUI::GetInterface(const wchar_t* name) {
  // Cast before it becomes a void pointer: the ITextEntryUI part may lie at another address than
  // the box, and the caller can no longer adjust it.
  if (name && ::wcscmp(name, L"ITextEntry") == 0) return static_cast<ITextEntryUI*>(this);
  return name && ::wcscmp(name, L"TextBox") == 0 ? this : CPanelUI::GetInterface(name);
}

UINT CTextBoxUI::GetFlags() const {
  if (!IsEnabled()) return m_bTabStop ? UINT(UIFLAG_TABSTOP) : 0u;
  // Return is claimed on the same switch that OnKeyReturn() checks.
  return UIFLAG_TABSTOP | UIFLAG_SETCURSOR | UIFLAG_CARET | (m_bWantReturn ? UINT(UIFLAG_RETURN) : 0u);
}

void CTextBoxUI::Enable(bool enable) {
  m_bEnabled = enable;
  // Clears the whole status, so no pushed or captured state outlasts the disabling.
  if (!enable) m_uStatus = 0;
}

// ---- setters that re-break ----

void CTextBoxUI::ReBreak() {
  // Every paragraph is broken again, not just the dirty ones, because a new font, tab or width
  // setting affects lines whose text has not changed.
  RefreshTextLineRect(false);
  RefreshScrollRange();
  RefreshCaretRect(true);
}

void CTextBoxUI::CollapseToCaret() { SetSelStart(&m_selEnd); }

void CTextBoxUI::EnableAutoWrap(bool enable) {
  m_bAutoWrap = enable;
  // Before initialisation only the flag is kept.
  if (!IsInited()) return;
  CollapseToCaret();
  ReBreak();
}

void CTextBoxUI::SetTabWidth(unsigned width) {
  m_uTabWidth = width;
  // With width 0 there are no tab parameters to measure with. The pointer must be cleared, since
  // the measuring code tests it and the destructor deletes it.
  if (width == 0) {
    delete m_pTabParams;
    m_pTabParams = nullptr;
    return;
  }
  if (!m_pTabParams) m_pTabParams = new DRAWTEXTPARAMS{sizeof(DRAWTEXTPARAMS), 0, 0, 0, 0};
  m_pTabParams->iTabLength = static_cast<int>(width);
  // Both ends go back to the start of the text before the lines change.
  m_selStart = m_selEnd = tagTEXTCHARPOS{};
  ReBreak();
}

void CTextBoxUI::EnableTabToSpace(bool enable) {
  m_bTabToSpace = enable;
  // Turning this on also converts the tabs already in the text, provided a tab width is set;
  // DrawText then needs neither tab style nor parameters.
  if (enable) {
    m_uTabStyle = 0;
    delete m_pTabParams;
    m_pTabParams = nullptr;
    ConvertTabToSpace();
    return;
  }
  m_uTabStyle = kTabStyle;
  // Turning it off again needs parameters with the current width, as the other branch deleted
  // them.
  if (m_uTabWidth && !m_pTabParams)
    m_pTabParams = new DRAWTEXTPARAMS{sizeof(DRAWTEXTPARAMS), static_cast<int>(m_uTabWidth), 0, 0, 0};
  if (IsInited()) {
    CollapseToCaret();
    ReBreak();
  }
}

void CTextBoxUI::SetTextPadding(const RECT& padding) {
  // Padding narrows the width available for lines, so an initialised box has to break its text
  // again.
  m_rcTextPadding = padding;
  if (IsInited())
    ReBreak();
  else
    UpdateTextViewRect();
}

RECT CTextBoxUI::GetTextPadding() const { return m_rcTextPadding; }

void CTextBoxUI::SetFontAliasName(const wchar_t* alias) {
  SetTextBuffer(&m_pstrFontAlias, alias);
  // The cached font is dropped before ReBreak(), which measures with what GetFont() returns.
  m_nFontIndex = -1;
  m_pFont = nullptr;
  ReBreak();
}

void CTextBoxUI::SetTextLinePadding(int padding) {
  m_nLinePadding = padding;
  ReBreak();
}

void CTextBoxUI::SetFixedLineHeight(unsigned height) {
  m_uFixedLineHeight = height;
  ReBreak();
}

void CTextBoxUI::SetTextColor(DWORD color) {
  CControlUI::SetTextColor(color);
  // A caret colour other than 0 has been chosen separately and is left alone.
  if (!m_dwCaretColor) SetCaretColor(0);
}

// ---- attributes ----

bool CTextBoxUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  // The table is built once, on the first call, and its functions get the box as an argument.
  // "margin" and "plusdrawtext" are accepted without effect and so do not reach the panel. A
  // "maxchar" of 0 stops all insertion at the caret, because InsertText() then sees the limit as
  // reached.
  static const tagATTRIBUTEROW<CTextBoxUI> kRows[] = {
      {L"readonly", [](CTextBoxUI& b, const wchar_t* v) { b.m_bReadOnly = CKivString::GetBoolValue(v); }},
      {L"autowrap", [](CTextBoxUI& b, const wchar_t* v) { b.EnableAutoWrap(CKivString::GetBoolValue(v)); }},
      {L"wanttab", [](CTextBoxUI& b, const wchar_t* v) { b.m_bWantTab = CKivString::GetBoolValue(v); }},
      {L"wantreturn", [](CTextBoxUI& b, const wchar_t* v) { b.m_bWantReturn = CKivString::GetBoolValue(v); }},
      {L"margin", [](CTextBoxUI&, const wchar_t*) {}},
      {L"plusdrawtext", [](CTextBoxUI&, const wchar_t*) {}},
      {L"textselect", [](CTextBoxUI& b, const wchar_t* v) { b.m_bTextSelect = CKivString::GetBoolValue(v); }},
      {L"remotefile", [](CTextBoxUI& b, const wchar_t* v) { b.SetRemoteTextFile(v); }},
      {L"fileencode", [](CTextBoxUI& b, const wchar_t* v) { b.m_nFileEncode = CKivString::GetIntValue(v); }},
      {L"hideselect", [](CTextBoxUI& b, const wchar_t* v) { b.m_bHideSelect = CKivString::GetBoolValue(v); }},
      {L"maxchar", [](CTextBoxUI& b, const wchar_t* v) { b.m_uLimitText = v ? ::_wtoi(v) : 0; }},
      {L"tabwidth", [](CTextBoxUI& b, const wchar_t* v) { b.SetTabWidth(v ? ::_wtoi(v) : 0); }},
      {L"tabtospace",
       [](CTextBoxUI& b, const wchar_t* v) { b.EnableTabToSpace(CKivString::GetBoolValue(v)); }},
      {L"fontalias", [](CTextBoxUI& b, const wchar_t* v) { b.SetFontAliasName(v); }},
      {L"caretshow", [](CTextBoxUI& b, const wchar_t* v) { b.EnableCaret(CKivString::GetBoolValue(v)); }},
      {L"textcolor", [](CTextBoxUI& b, const wchar_t* v) { b.SetTextColor(CKivString::GetColorValue(v)); }},
      {L"seltextcolor",
       [](CTextBoxUI& b, const wchar_t* v) { b.m_dwSelTextColor = CKivString::GetColorValue(v); }},
      {L"selbkcolor",
       [](CTextBoxUI& b, const wchar_t* v) { b.m_dwSelBkColor = CKivString::GetColorValue(v); }},
      {L"caretcolor", [](CTextBoxUI& b, const wchar_t* v) { b.SetCaretColor(CKivString::GetColorValue(v)); }},
      {L"linepadding",
       [](CTextBoxUI& b, const wchar_t* v) { b.SetTextLinePadding(CKivString::GetIntValue(v)); }},
      {L"textpadding",
       [](CTextBoxUI& b, const wchar_t* v) { b.SetTextPadding(CKivString::GetRectValue(v)); }},
  };
  return ApplyAttributeRow(kRows, *this, name, value) || CPanelUI::SetAttribute(name, value);
}

bool CTextBoxUI::SaveAttribute(const wchar_t* name, const wchar_t* value) {
  // These three are stored in the attribute array; their setters can re-break at once, without
  // asking IsInited(). Other names are applied directly, and the result is true even for an
  // unknown one.
  if (name && (::wcscmp(name, L"linepadding") == 0 || ::wcscmp(name, L"tabwidth") == 0 ||
               ::wcscmp(name, L"fontalias") == 0))
    return SaveAttributeToArray(name, value);
  SetAttribute(name, value);
  return true;
}

void CTextBoxUI::DoInit() {
  CPanelUI::DoInit();
  // The file replaces text set earlier, and a failed load leaves the box empty.
  if (m_pstrRemoteFile) LoadFromTextFile(m_pstrRemoteFile, m_nFileEncode);
}

// ---- paragraphs ----

void CTextBoxUI::FreeParagraph(tagTEXTPARAGRAPH* paragraph) const {
  // Lines and text are separate allocations and go before the record. The entry in m_aParagraphs
  // is not touched; the caller has to remove it.
  if (!paragraph) return;
  for (int i = 0; i < paragraph->lines.GetSize(); ++i)
    delete static_cast<tagTEXTLINE*>(paragraph->lines.GetAt(i));
  ReleaseBuffer(&paragraph->text);
  delete paragraph;
}

// The array holds bare pointers, so the records are deleted before it is emptied. Until
// BreakParagraph() runs again, a paragraph with text has no valid line or column.
static void DropLines(tagTEXTPARAGRAPH* paragraph) {
  for (int i = 0; i < paragraph->lines.GetSize(); ++i)
    delete static_cast<tagTEXTLINE*>(paragraph->lines.GetAt(i));
  paragraph->lines.Empty();
}

void CTextBoxUI::SetParagraphText(tagTEXTPARAGRAPH* paragraph, const wchar_t* text, int length) const {
  // An empty text is stored as no buffer and length 0. A negative length means that the text ends
  // at its terminator.
  if (!text || length == 0) {
    ReleaseBuffer(&paragraph->text);
    paragraph->length = 0;
  } else {
    if (length < 0) length = static_cast<int>(::wcslen(text));
    // The temporary copy is made before the old buffer is replaced, so text may point into this
    // same paragraph, as it does in OnKeyReturn().
    SetTextBuffer(&paragraph->text, CKivString(text, length));
    paragraph->length = length;
  }
  // The old line counts no longer add up to the new length, so they cannot be kept.
  paragraph->dirty = 1;
  DropLines(paragraph);
}

void CTextBoxUI::MarkChanged() { m_bModified = true; }

void CTextBoxUI::TextChanged() {
  // Set before the notification, so a handler already finds the box modified.
  MarkChanged();
  Notify(UINOTIFY_TEXTCHANGED, 0, 0);
}

int CTextBoxUI::_InsertParagraph(int index, const wchar_t* text, int length) {
  auto* paragraph = new tagTEXTPARAGRAPH{1, 0, nullptr, CKivPtrArray()};
  SetParagraphText(paragraph, text, length);
  // An index outside the array, such as -1, appends; the index really used is returned. The text
  // is stored as given, so callers normalise and split it first.
  if (index >= 0 && index < m_aParagraphs.GetSize()) {
    m_aParagraphs.InsertAt(index, paragraph);
  } else {
    m_aParagraphs.Add(paragraph);
    index = m_aParagraphs.GetSize() - 1;
  }
  TextChanged();
  return index;
}

CKivString CTextBoxUI::NormaliseIntake(const wchar_t* text, int length) const {
  CKivString out;
  if (!text) return out;
  if (length < 0) length = static_cast<int>(::wcslen(text));
  // Stops at the length or at a terminator, whichever comes first. With tab width 4, "a\tb"
  // becomes "a", four spaces and "b". Where Return is not wanted, "a\r\nb" becomes "ab"; a lone CR
  // or LF is kept.
  for (int i = 0; i < length && text[i]; ++i) {
    const wchar_t ch = text[i];
    if (ch == L'\t' && m_bTabToSpace && m_uTabWidth) {
      for (unsigned s = 0; s < m_uTabWidth; ++s) out.Append(L" ", 1);
    } else if (!m_bWantReturn && ch == L'\r' && i + 1 < length && text[i + 1] == L'\n') {
      ++i;
    } else {
      out.Append(&ch, 1);
    }
  }
  return out;
}

// Calls add(start, count) for each paragraph of the text; a trailing break adds none.
template <typename Add>
static void SplitParagraphs(const wchar_t* text, int length, Add add) {
  // "a\r\n\nb" gives three paragraphs, "a", an empty one and "b"; "a\n" gives just "a".
  int start = 0;
  for (int i = 0; i < length; ++i) {
    if (text[i] != L'\r' && text[i] != L'\n') continue;
    add(start, i - start);
    if (text[i] == L'\r' && i + 1 < length && text[i + 1] == L'\n') ++i;
    start = i + 1;
  }
  if (start < length) add(start, length - start);
}

void CTextBoxUI::SetText(const wchar_t* text) {
  if (IsBufferEmpty(text)) {
    SetText(nullptr, 0);
    return;
  }
  SetText(text, static_cast<int>(::wcslen(text)));
}

void CTextBoxUI::SetText(const wchar_t* text, int length) {
  // The old paragraphs are freed before text is read, so text must not point into them, as the
  // pointer returned by GetText() does.
  RemoveParagraphAll();
  if (text && *text && length != 0) {
    CKivString normal = NormaliseIntake(text, length);
    // If Return is not wanted, the whole text becomes one paragraph.
    if (m_bWantReturn) {
      SplitParagraphs(normal.GetData(), normal.GetLength(),
                      [&](int start, int count) { _InsertParagraph(-1, normal.GetData() + start, count); });
    } else if (!normal.IsEmpty()) {
      _InsertParagraph(-1, normal.GetData(), normal.GetLength());
    }
  }
  // Empty input still leaves one paragraph, which caret and editing need.
  if (m_aParagraphs.IsEmpty()) _InsertParagraph(-1, nullptr, 0);
  // The old positions belong to paragraphs that are gone. They are reset first, so that the
  // refresh does not carry them over into the new text.
  m_selStart = m_selEnd = tagTEXTCHARPOS{};
  m_curLine = tagTEXTLINEPOS{};
  RefreshTextLineRect(true);
  RefreshScrollRange();
  RefreshCaretRect(true);
}

int CTextBoxUI::InsertParagraph(int index, const wchar_t* text, int length) {
  const int count = m_aParagraphs.GetSize();
  // A negative index inserts at the front, one past the end appends.
  if (index < 0 || index > count) index = index < 0 ? 0 : count;
  const int first = index;
  CKivString normal = NormaliseIntake(text, length);
  if (m_bWantReturn) {
    SplitParagraphs(normal.GetData(), normal.GetLength(),
                    [&](int start, int n) { _InsertParagraph(index++, normal.GetData() + start, n); });
  }
  // Nothing has been inserted if the text was empty or Return is not wanted; it then goes in as a
  // single paragraph.
  if (index == first) _InsertParagraph(index++, normal.GetData(), normal.GetLength());
  tagTEXTCHARPOS caret{};
  // When a paragraph follows the inserted ones, the caret goes to its start: two paragraphs
  // inserted at index 1 put it in paragraph 3.
  caret.paragraph = index < m_aParagraphs.GetSize() ? index : m_aParagraphs.GetSize() - 1;
  if (index >= m_aParagraphs.GetSize()) EndOfParagraph(caret.paragraph, caret);
  m_selStart = m_selEnd = caret;
  ReMeasure();
  RefreshCaretRect(true);
  return first;
}

// Changes the record alone: no notification is sent and nothing is measured, so the paragraph has
// no lines until the next refresh. Breaks in the text do not split it.
bool CTextBoxUI::SetParaText(unsigned index, const wchar_t* text, int length) {
  tagTEXTPARAGRAPH* paragraph = GetPara(static_cast<int>(index));
  if (!paragraph) return false;
  CKivString normal = NormaliseIntake(text, length);
  SetParagraphText(paragraph, normal.GetData(), normal.GetLength());
  return true;
}

bool CTextBoxUI::RemoveParagraph(unsigned index) {
  tagTEXTPARAGRAPH* paragraph = GetPara(static_cast<int>(index));
  if (!paragraph) return false;
  FreeParagraph(paragraph);
  // Later paragraphs move down by one, so a run has to be removed from its end. Callers send the
  // notification.
  m_aParagraphs.Remove(static_cast<int>(index));
  return true;
}

// Leaves no paragraph at all; the caller has to add one again, as SetText() does.
void CTextBoxUI::RemoveParagraphAll() {
  for (int i = 0; i < m_aParagraphs.GetSize(); ++i)
    FreeParagraph(static_cast<tagTEXTPARAGRAPH*>(m_aParagraphs[i]));
  m_aParagraphs.Empty();
}

int CTextBoxUI::ConvertTabToSpace() {
  if (!m_uTabWidth) return 0;
  int replaced = 0;
  for (int p = 0; p < m_aParagraphs.GetSize(); ++p) {
    tagTEXTPARAGRAPH* paragraph = GetPara(p);
    // Paragraphs without a tab are passed over and keep their lines.
    if (!paragraph->length || !::wmemchr(paragraph->text, L'\t', paragraph->length)) continue;
    CKivString out;
    for (int i = 0; i < paragraph->length; ++i) {
      if (paragraph->text[i] != L'\t') {
        out.Append(paragraph->text + i, 1);
        continue;
      }
      ++replaced;
      for (unsigned s = 0; s < m_uTabWidth; ++s) out.Append(L" ", 1);
    }
    SetParagraphText(paragraph, out.GetData(), out.GetLength());
  }
  if (replaced) {
    // Each replaced tab may shift the characters after it, so the old columns are not kept.
    m_selStart = m_selEnd = tagTEXTCHARPOS{};
    if (IsInited()) ReBreak();
  }
  return replaced;
}

// ---- text out ----

const wchar_t* CTextBoxUI::GetText() const {
  // Gives the first paragraph only, and null when that is empty. The pointer belongs to the
  // paragraph and is good only until its text changes.
  const tagTEXTPARAGRAPH* paragraph = GetPara(0);
  return paragraph ? paragraph->text : nullptr;
}

int CTextBoxUI::GetTextLength() const {
  int length = 0;
  // A break counts as CR LF: "ab" and "c" give 2 + 2 + 1 = 5, the number of characters GetText()
  // writes into a buffer that is large enough.
  for (int p = 0; p < m_aParagraphs.GetSize(); ++p) length += GetPara(p)->length + (p ? 2 : 0);
  return length;
}

// Returns the number of characters written and adds no terminator, so the caller has to use that
// count.
int CTextBoxUI::GetText(wchar_t* buffer, int size) const {
  if (!buffer) return -1;
  int written = 0;
  for (int p = 0; p < m_aParagraphs.GetSize() && written < size; ++p) {
    if (p) {
      // A CR LF is not split: with room for 3, "ab" and "c" yield "ab" and a result of 2.
      if (size - written < 2) break;
      buffer[written++] = L'\r';
      buffer[written++] = L'\n';
    }
    const tagTEXTPARAGRAPH* paragraph = GetPara(p);
    const int n = paragraph->length < size - written ? paragraph->length : size - written;
    if (n > 0) ::wmemcpy(buffer + written, paragraph->text, n);
    written += n;
  }
  return written;
}

const tagTEXTCHARPOS* CTextBoxUI::GetSelectionPos(bool first) const {
  auto earlier = [](const tagTEXTCHARPOS& a, const tagTEXTCHARPOS& b) {
    if (a.paragraph != b.paragraph) return a.paragraph < b.paragraph;
    if (a.line != b.line) return a.line < b.line;
    return a.column < b.column;
  };
  // Without a selection both ends are the caret. The result points to a member, so a caller about
  // to move the selection has to copy it.
  if (!HasSelection()) return &m_selEnd;
  const bool anchorFirst = earlier(m_selStart, m_selEnd);
  // If the caret lies before the anchor, anchorFirst is false; asking for the first end then gives
  // m_selEnd, and asking for the last gives m_selStart.
  return (anchorFirst == first) ? &m_selStart : &m_selEnd;
}

bool CTextBoxUI::HasSelection() const {
  // The x value is only a pixel measure of the column and is left out.
  return m_selStart.paragraph != m_selEnd.paragraph || m_selStart.line != m_selEnd.line ||
         m_selStart.column != m_selEnd.column;
}

// Walks the selection as pieces of paragraphs; a stale position ends the walk.
template <typename Piece, typename Break>
static void WalkSelection(const CTextBoxUI& box, Piece piece, Break between) {
  if (!box.HasSelection()) return;
  const tagTEXTCHARPOS* from = box.GetSelectionPos(true);
  const tagTEXTCHARPOS* to = box.GetSelectionPos(false);
  const int start = box.GetCharIndexInParagraph(from);
  const int end = box.GetCharIndexInParagraph(to);
  if (start < 0 || end < 0) return;
  for (int p = from->paragraph; p <= to->paragraph; ++p) {
    const tagTEXTPARAGRAPH* paragraph = box.GetPara(p);
    if (!paragraph) return;
    // Called once between two paragraphs, also around empty ones that give no piece, so blank
    // lines survive in the copied text.
    if (p != from->paragraph) between();
    // Only the first and last paragraphs are cut; those between are taken whole.
    const int a = p == from->paragraph ? start : 0;
    const int b = p == to->paragraph ? end : paragraph->length;
    if (b > a) piece(paragraph->text + a, b - a);
  }
}

int CTextBoxUI::GetCurSelTextLength() const {
  int length = 0;
  WalkSelection(
      *this, [&](const wchar_t*, int n) { length += n; }, [&] { length += 2; });
  return length;
}

CKivString CTextBoxUI::GetCurSelText() const {
  CKivString text;
  WalkSelection(
      *this, [&](const wchar_t* chars, int n) { text.Append(chars, n); }, [&] { text.Append(L"\r\n", 2); });
  return text;
}

// ---- queries ----

tagTEXTPARAGRAPH* CTextBoxUI::GetPara(int index) const {
  // Neighbours are asked for without a range test, as with index + 1 in JoinWithNext(), so null
  // here is an ordinary answer.
  if (index < 0 || index >= m_aParagraphs.GetSize()) return nullptr;
  return static_cast<tagTEXTPARAGRAPH*>(m_aParagraphs.GetAt(index));
}

tagTEXTLINE* CTextBoxUI::GetParaLine(int paragraph, int line) const {
  const tagTEXTPARAGRAPH* para = GetPara(paragraph);
  if (!para || line < 0 || line >= para->lines.GetSize()) return nullptr;
  return static_cast<tagTEXTLINE*>(para->lines.GetAt(line));
}

int CTextBoxUI::ParagraphDisplayLines(const tagTEXTPARAGRAPH* paragraph) const {
  const int lines = paragraph->lines.GetSize();
  // An empty paragraph has no line records but still takes up one line on screen.
  return lines > 0 ? lines : 1;
}

int CTextBoxUI::GetLineCount(int paragraph, int line) const {
  const int count = m_aParagraphs.GetSize();
  if (!count) return 0;
  // A paragraph out of range means the last one, and a line out of range all lines of the
  // paragraph; GetLineCount() uses this for the total.
  if (paragraph < 0 || paragraph >= count) paragraph = count - 1;
  int total = 0;
  for (int p = 0; p < paragraph; ++p) total += ParagraphDisplayLines(GetPara(p));
  const int own = ParagraphDisplayLines(GetPara(paragraph));
  return total + (line < 0 || line >= own ? own : line + 1);
}

int CTextBoxUI::GetLineIndex(int paragraph, int line) const {
  const tagTEXTPARAGRAPH* para = GetPara(paragraph);
  if (!para || line < 0 || line >= ParagraphDisplayLines(para)) return -1;
  // The count includes the line itself, so the zero-based index is one less.
  return GetLineCount(paragraph, line) - 1;
}

tagTEXTLINEPOS CTextBoxUI::GetLinePos(int displayLine) const {
  tagTEXTLINEPOS pos{};
  if (displayLine <= 0 || m_aParagraphs.IsEmpty()) return pos;
  int first = 0;
  for (int p = 0; p < m_aParagraphs.GetSize(); ++p) {
    const int lines = ParagraphDisplayLines(GetPara(p));
    if (displayLine < first + lines) return {displayLine - first, p};
    first += lines;
  }
  pos.paragraph = m_aParagraphs.GetSize() - 1;
  // Past the end the line is the number of records, one beyond the last, so GetParaLine() finds
  // nothing there.
  pos.line = GetPara(pos.paragraph)->lines.GetSize();
  return pos;
}

int CTextBoxUI::GetParaIndex(int displayLine) const {
  if (displayLine < 0 || displayLine >= GetLineCount()) return -1;
  return GetLinePos(displayLine).paragraph;
}

// A negative index gives -1; a line past the end counts as length 0.
int CTextBoxUI::GetLineLength(int displayLine) const {
  if (displayLine < 0) return -1;
  if (displayLine >= GetLineCount()) return 0;
  const tagTEXTLINEPOS pos = GetLinePos(displayLine);
  const tagTEXTLINE* line = GetParaLine(pos.paragraph, pos.line);
  return line ? line->count : 0;
}

int CTextBoxUI::GetLineLength(int paragraph, int line) const {
  const tagTEXTPARAGRAPH* para = GetPara(paragraph);
  if (!para) return -1;
  // A negative line asks for the length of the whole paragraph.
  if (line < 0 || para->length == 0) return para->length;
  const tagTEXTLINE* record = GetParaLine(paragraph, line);
  return record ? record->count : -1;
}

CKivString CTextBoxUI::GetLineText(int displayLine) const {
  if (displayLine < 0 || displayLine >= GetLineCount()) return CKivString();
  const tagTEXTLINEPOS pos = GetLinePos(displayLine);
  return GetLineText(pos.paragraph, pos.line);
}

CKivString CTextBoxUI::GetLineText(int paragraph, int line) const {
  const tagTEXTPARAGRAPH* para = GetPara(paragraph);
  if (!para || !para->length) return CKivString();
  if (line < 0) return CKivString(para->text, para->length);
  const int start = GetCharIndexInParagraph(paragraph, line, 0);
  const tagTEXTLINE* record = GetParaLine(paragraph, line);
  // A paragraph not yet broken into lines also ends up here and gives an empty text.
  if (start < 0 || !record) return CKivString();
  return CKivString(para->text + start, record->count);
}

int CTextBoxUI::GetCharIndexInParagraph(int paragraph, int line, int column) const {
  const tagTEXTPARAGRAPH* para = GetPara(paragraph);
  if (!para) return -1;
  // In an empty paragraph each position is offset 0, whatever its line and column.
  if (!para->length) return 0;
  // A line that does not exist gives -1. That includes any line of a paragraph whose text has
  // changed since the last break.
  if (line < 0 || line >= para->lines.GetSize() || column < 0) return -1;
  int offset = 0;
  for (int l = 0; l < line; ++l) offset += static_cast<tagTEXTLINE*>(para->lines.GetAt(l))->count;
  if (column > static_cast<tagTEXTLINE*>(para->lines.GetAt(line))->count) return -1;
  return offset + column;
}

int CTextBoxUI::GetCharIndexInParagraph(const tagTEXTCHARPOS* position) const {
  return position ? GetCharIndexInParagraph(position->paragraph, position->line, position->column) : -1;
}

bool CTextBoxUI::GetCharacterPosition(int paragraph, int offset, tagTEXTCHARPOS* out) {
  if (!out) return false;
  out->paragraph = paragraph;
  return GetCharacterPosition(out, offset);
}

bool CTextBoxUI::GetCharacterPosition(tagTEXTCHARPOS* position, int offset) {
  if (!position) return false;
  const tagTEXTPARAGRAPH* para = GetPara(position->paragraph);
  if (!para) return false;
  // Answered without the line records, because an empty paragraph has none.
  if (offset == 0) {
    position->line = position->column = position->x = 0;
    return true;
  }
  int start = 0;
  for (int l = 0; l < para->lines.GetSize(); ++l) {
    const int count = static_cast<tagTEXTLINE*>(para->lines.GetAt(l))->count;
    if (offset >= start && offset <= start + count) {
      position->line = l;
      position->column = offset - start;
      // Measured from the start of this line, not of the paragraph.
      position->x = MeasureLineText(para->text, start, position->column, GetMeasureFont()).cx;
      return true;
    }
    start += count;
  }
  return false;
}

void CTextBoxUI::EndOfParagraph(int paragraph, tagTEXTCHARPOS& out) const {
  out = tagTEXTCHARPOS{};
  out.paragraph = paragraph;
  const tagTEXTPARAGRAPH* para = GetPara(paragraph);
  if (!para || para->lines.IsEmpty()) return;
  out.line = para->lines.GetSize() - 1;
  const auto* line = static_cast<tagTEXTLINE*>(para->lines.GetAt(out.line));
  out.column = line->count;
  out.x = line->width;
}

int CTextBoxUI::LineWidth(int paragraph, int line) const {
  const tagTEXTLINE* record = GetParaLine(paragraph, line);
  return record ? record->width : 0;
}

// ---- measuring and breaking ----

bool CTextBoxUI::GetMetrics(TEXTMETRICW& metrics) {
  return m_pMeasurer->GetFontMetrics(GetMeasureTextDC(), GetFont(), metrics);
}

HFONT CTextBoxUI::GetMeasureFont() {
  CKivFont* font = GetFont();
  HDC dc = GetMeasureTextDC();
  return font && dc ? font->GetHFONT(dc) : nullptr;
}

SIZE CTextBoxUI::MeasureLineText(const wchar_t* text, unsigned start, int count, HFONT font) {
  if (!text || count <= 0) return {0, 0};
  // The parameters are shared between calls; a left margin left in them could be counted into the
  // width.
  if (m_pTabParams) m_pTabParams->iLeftMargin = 0;
  return m_pMeasurer->MeasureText(GetMeasureTextDC(), font, text + start, count,
                                  m_uTabStyle | DT_NOPREFIX | DT_CALCRECT, m_pTabParams);
}

SIZE CTextBoxUI::MeasureLineText(HDC dc, const wchar_t* text) {
  if (!text) return {0, 0};
  SIZE size = m_pMeasurer->MeasureText(dc, nullptr, text, static_cast<int>(::wcslen(text)),
                                       m_uTabStyle | DT_NOPREFIX | DT_CALCRECT, m_pTabParams);
  // One pixel is added each way to what was measured.
  return {size.cx + 1, size.cy + 1};
}

int CTextBoxUI::GetTextLineHeight() {
  // A fixed height replaces both the font's height and the padding. Otherwise the padding counts
  // above and below: 16 with a padding of 3 gives 22.
  if (m_uFixedLineHeight) return static_cast<int>(m_uFixedLineHeight);
  TEXTMETRICW tm;
  if (!GetMetrics(tm)) return 2 * m_nLinePadding;
  return tm.tmHeight + 2 * m_nLinePadding;
}

int CTextBoxUI::GetClosestCharacter(const wchar_t* text, int count, CKivFont* font, unsigned x) {
  // Returns how many characters lie left of x, rounded to the nearer edge, or -1 when there is no
  // text.
  if (count <= 0 || !text) return -1;
  HFONT handle = nullptr;
  HDC dc = GetMeasureTextDC();
  if (font && dc) handle = font->GetHFONT(dc);
  TEXTMETRICW tm;
  // The widest character gives a first guess that tends to be low; 8 stands in without metrics and
  // keeps the division below from failing.
  int estimate = GetMetrics(tm) && tm.tmMaxCharWidth > 0 ? tm.tmMaxCharWidth : 8;
  const int target = static_cast<int>(x);
  auto width = [&](int n) { return MeasureLineText(text, 0, n, handle).cx; };
  // A chunk from the estimate, then whole estimates, then single characters.
  int k = target / estimate;
  if (k < 1) k = 1;
  if (k > count) k = count;
  const int step = estimate > 0 ? 1 : 1;
  while (k > 0 && width(k) > target) k -= step;
  while (k < count && width(k + 1) <= target) ++k;
  // All of the text fits, so there is no next character to compare with.
  if (k >= count) return count;
  const int left = width(k);
  if (left == target) return k;
  const int w = MeasureLineText(text, k, 1, handle).cx;
  // From the middle of a character on, the edge after it is nearer. With characters 10 wide, x =
  // 37 gives 3 with 7 left over, and 7 >= 5 makes it 4; x = 34 stays at 3.
  return target - left >= w - w / 2 ? k + 1 : k;
}

void CTextBoxUI::BreakParagraph(tagTEXTPARAGRAPH* paragraph, int breakWidth) {
  DropLines(paragraph);
  paragraph->dirty = 0;
  if (!paragraph->length || !paragraph->text) {
    paragraph->length = 0;
    return;
  }
  HFONT font = GetMeasureFont();
  int start = 0;
  // Lines are cut at characters, not at words. Their counts add up to the paragraph's length,
  // which the offset conversions depend on.
  while (start < paragraph->length) {
    const int remaining = paragraph->length - start;
    int count = GetClosestCharacter(paragraph->text + start, remaining, GetFont(),
                                    breakWidth > 0 ? static_cast<unsigned>(breakWidth) : 0);
    // A line always takes a character, and never half of a surrogate pair.
    if (count <= 0) count = 1;
    // The test against the remainder ensures that a next character exists to be taken along.
    if (count < remaining && IsHighSurrogate(paragraph->text[start + count - 1])) ++count;
    if (m_pTabParams) m_pTabParams->iLeftMargin = 0;
    // Measured after the count is final, so the stored width fits the characters really on the
    // line.
    const SIZE size =
        m_pMeasurer->MeasureText(GetMeasureTextDC(), font, paragraph->text + start, count,
                                 DT_NOPREFIX | DT_CALCRECT | DT_SINGLELINE | m_uTabStyle, m_pTabParams);
    paragraph->lines.Add(new tagTEXTLINE{count, static_cast<int>(size.cx)});
    start += count;
  }
}

int CTextBoxUI::RefreshTextLineRect(bool onlyDirty) {
  // Without an area there is no width to break to. The paragraphs stay dirty, and those with text
  // may have no lines yet.
  if (::IsRectEmpty(&m_rcItem)) return 0;
  // Positions are kept as character offsets across the re-break: a narrower layout may no
  // longer have their old line and column.
  const int anchorOffset = GetCharIndexInParagraph(&m_selStart);
  const int caretOffset = GetCharIndexInParagraph(&m_selEnd);
  const int currentOffset = GetCharIndexInParagraph(m_curLine.paragraph, m_curLine.line, 0);

  TEXTMETRICW tm;
  const int average = GetMetrics(tm) ? tm.tmAveCharWidth : 0;
  int breakWidth = kNoWrapWidth;
  if (m_bAutoWrap) {
    // A control 200 wide with padding of 3 on each side, a scroll bar of 16 and an average
    // character of 7 leaves 171.
    breakWidth = GetWidth() - m_rcTextPadding.left - m_rcTextPadding.right;
    if (m_pVerticalScrollBar) breakWidth -= m_pVerticalScrollBar->GetFixedWidth();
  }
  // GetClosestCharacter() rounds up past the middle of a character, so a line may run over; an
  // average character of slack makes up for that.
  breakWidth -= average;
  for (int p = 0; p < m_aParagraphs.GetSize(); ++p) {
    tagTEXTPARAGRAPH* paragraph = GetPara(p);
    if (!onlyDirty || paragraph->dirty) BreakParagraph(paragraph, breakWidth);
  }

  auto restore = [&](tagTEXTCHARPOS& pos, int offset) {
    // The paragraph may have been removed; the position then moves to the end of the text.
    if (pos.paragraph >= m_aParagraphs.GetSize()) {
      EndOfParagraph(m_aParagraphs.GetSize() - 1, pos);
      return;
    }
    if (offset >= 0 && GetCharacterPosition(&pos, offset)) return;
    // An offset of -1 means that an edit had already dropped the lines. The position set by that
    // edit is kept if its line and column exist again, and otherwise goes to the paragraph's end.
    // An offset the text no longer reaches also ends there.
    if (offset >= 0 || GetCharIndexInParagraph(&pos) < 0) EndOfParagraph(pos.paragraph, pos);
  };
  restore(m_selStart, anchorOffset);
  restore(m_selEnd, caretOffset);
  tagTEXTCHARPOS current{0, 0, m_curLine.line, m_curLine.paragraph};
  restore(current, currentOffset);
  m_curLine = {current.line, current.paragraph};

  int lines = 0;
  int widest = 0;
  for (int p = 0; p < m_aParagraphs.GetSize(); ++p) {
    const tagTEXTPARAGRAPH* paragraph = GetPara(p);
    // Without wrapping each paragraph takes one line.
    lines += m_bAutoWrap ? ParagraphDisplayLines(paragraph) : 1;
    if (!m_bAutoWrap && !paragraph->lines.IsEmpty()) {
      const int w = static_cast<tagTEXTLINE*>(paragraph->lines.GetLast())->width;
      if (w > widest) widest = w;
    }
  }
  m_nTextHeight = lines * GetTextLineHeight();
  // With wrapping on, the last width stays as it is.
  if (!m_bAutoWrap) m_nTextWidth = widest;
  return m_nTextHeight;
}

// ---- points to positions ----

tagTEXTLINEPOS CTextBoxUI::GetClosestLine(POINT point) {
  tagTEXTLINEPOS pos{};
  // Anything at or above the top belongs to the first line. The y value is taken from the top of
  // the text.
  if (m_aParagraphs.IsEmpty() || point.y <= 0) return pos;
  const int height = GetTextLineHeight();
  int n = height > 0 ? (point.y + height - 1) / height : 1;
  if (n < 1) n = 1;
  int before = 0;
  for (int p = 0; p < m_aParagraphs.GetSize(); ++p) {
    const int lines = ParagraphDisplayLines(GetPara(p));
    if (before + lines >= n) return {n - before - 1, p};
    before += lines;
  }
  // Below the text the last line is the closest.
  pos.paragraph = m_aParagraphs.GetSize() - 1;
  pos.line = ParagraphDisplayLines(GetPara(pos.paragraph)) - 1;
  return pos;
}

bool CTextBoxUI::GetClosestCharacter(POINT point, tagTEXTCHARPOS* out) {
  if (!out) return false;
  *out = tagTEXTCHARPOS{};
  if (m_aParagraphs.IsEmpty()) return false;
  const tagTEXTLINEPOS line = GetClosestLine(point);
  out->line = line.line;
  out->paragraph = line.paragraph;
  const tagTEXTPARAGRAPH* paragraph = GetPara(line.paragraph);
  const tagTEXTLINE* record = GetParaLine(line.paragraph, line.line);
  // Left of the text, or in an empty paragraph, the result is column 0 of the line, and still a
  // success.
  if (point.x < 0 || !paragraph->length || !record) return true;
  const int start = GetCharIndexInParagraph(line.paragraph, line.line, 0);
  int column = GetClosestCharacter(paragraph->text + start, record->count, GetFont(), point.x);
  if (column < 0) column = 0;
  out->column = column;
  // The x of the character edge, not of the point, so the caret stands between characters.
  out->x = MeasureLineText(paragraph->text, start, column, GetMeasureFont()).cx;
  return true;
}

int CTextBoxUI::GetClosestParagraph(POINT point) {
  if (m_aParagraphs.IsEmpty()) return -1;
  const int height = GetTextLineHeight();
  // Takes a point without scrolling and adds the scroll position itself, unlike GetClosestLine(),
  // which uses y as it comes.
  const int y = point.y + ScrollPosOf(false);
  const int n = height > 0 ? (y + height - 1) / height : 1;
  int before = 0;
  for (int p = 0; p < m_aParagraphs.GetSize(); ++p) {
    before += ParagraphDisplayLines(GetPara(p));
    if (before >= n) return p;
  }
  return m_aParagraphs.GetSize() - 1;
}

// ---- files ----

bool CTextBoxUI::LoadFromTextFile(const wchar_t* path, int encoding) {
  // The old text goes before the file is tried. Both ways out call SetText(), which puts at least
  // one paragraph back.
  RemoveParagraphAll();
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!path || !m_pResourceManager || !m_pResourceManager->LoadFileFromDir(path, data, size)) {
    SetText(nullptr, 0);
    return false;
  }
  CKivString text;
  DecodeTextFileBytes(data, size, encoding, text);
  // The loaded bytes belong to this function and are no longer needed once decoded into text.
  delete[] data;
  SetText(text.GetData(), text.GetLength());
  return true;
}

}  // namespace KivLib
