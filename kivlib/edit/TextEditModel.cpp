// The text editor's model: identity, settings and attributes, the line array, whole-text access,
// measuring and placing lines, points to positions, and text files.
#include <cwchar>

#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/KivFont.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/edit/TextEditUI.h"
#include "kivlib/window/MemDC.h"

namespace KivLib {

namespace {

constexpr DWORD kDefaultTextStyle = DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | DT_NOPREFIX;
// The tab part of the drawing flags; SetTabToSpace switches m_dwTabFlags between this and 0.
constexpr DWORD kTabFlags = DT_EXPANDTABS | DT_TABSTOP;

// The caller owns the result. Windows requires the structure's own size in the first field; the
// second is the tab length in average character widths.
DRAWTEXTPARAMS* NewTabParams(DWORD width) {
  return new DRAWTEXTPARAMS{sizeof(DRAWTEXTPARAMS), int(width), 0, 0, 0};
}

}  // namespace

// The tab width appears twice, in m_dwTabWidth and in the tab parameters, and both must start with
// the same number.
CTextEditUI::CTextEditUI()
    : m_dwSelTextColor(CMemDC::GetSysColor(COLOR_HIGHLIGHTTEXT)),
      m_dwSelBkColor(CMemDC::GetSysColor(COLOR_HIGHLIGHT)),
      m_dwCaretColor(0),
      m_dwTextStyle(kDefaultTextStyle),
      m_dwTabFlags(kTabFlags),
      m_bTextSelect(true),
      m_bLButtonDown(false),
      m_bReadOnly(false),
      m_bClipboard(true),
      m_bHideSelect(false),
      m_bTabToSpace(false),
      m_bWantTab(true),
      m_bMultiLine(true),
      m_bModified(false),
      m_nCurrentLine(0),
      m_dwLimitText(65535),
      m_dwTabWidth(4),
      m_dwContentWidth(0),
      m_dwContentHeight(0),
      m_dwFixedLineHeight(0),
      m_nLinePadding(0),
      m_caret{},
      m_anchor{},
      m_pTabParams(NewTabParams(4)),
      m_dwScrollX(0),
      m_dwScrollY(0),
      m_textCaret{1, 0, false, false},
      m_rcCaret{},
      m_rcTextView{},
      m_rcTextPadding{3, 3, 3, 3},
      m_pstrNormalImage(nullptr),
      m_pstrHotImage(nullptr),
      m_pstrFocusedImage(nullptr),
      m_pstrDisabledImage(nullptr),
      m_nRemoteFileEncode(0),
      m_pstrRemoteFile(nullptr),
      m_pMeasurer(GetSystemTextBoxMeasurer()) {
  m_dwTextColor = 0;
  m_dwDisabledTextColor = 0;
  m_rcText = {0, 0, 10, 10};
  SetType(BYTE(0));
  m_bEstimateWidth = false;
  m_bEstimateHeight = false;
  EnableLocalNotify(true);
  _InsertTextLine(0, nullptr, 0);
}

CTextEditUI::~CTextEditUI() {
  delete m_pTabParams;
  ReleaseBuffer(&m_pstrNormalImage);
  ReleaseBuffer(&m_pstrHotImage);
  ReleaseBuffer(&m_pstrFocusedImage);
  ReleaseBuffer(&m_pstrDisabledImage);
  ReleaseBuffer(&m_pstrRemoteFile);
  // The array holds plain pointers, so the line records have to be freed one by one.
  RemoveAllTextLines();
}

void CTextEditUI::SetMeasurer(ITextBoxMeasurer* measurer) {
  // Null goes back to the system measurer, so measuring code calls m_pMeasurer without testing it.
  // The editor does not delete the measurer; one set here must stay alive while it is in use.
  m_pMeasurer = measurer ? measurer : GetSystemTextBoxMeasurer();
}

// ---- identity and flags ----

bool CTextEditUI::IsClassID(UINT id) const { return id == UICLASSID_TEXTEDIT; }
UINT CTextEditUI::GetClassID() const { return UICLASSID_TEXTEDIT; }

const wchar_t* CTextEditUI::GetClass(int level) const {
  return level == 0 ? L"TextEdit" : CPanelUI::GetClass(level - 1);
}

LPVOID CTextEditUI::GetInterface(const wchar_t* name) {
  // The cast matters: the interface pointer may differ in address from the object pointer, and
  // once it is an untyped pointer nothing can adjust it.
  if (name && ::wcscmp(name, L"ITextEntry") == 0) return static_cast<ITextEntryUI*>(this);
  return name && ::wcscmp(name, L"TextEdit") == 0 ? this : CPanelUI::GetInterface(name);
}

UINT CTextEditUI::GetFlags() const {
  if (!IsEnabled()) return m_bTabStop ? UINT(UIFLAG_TABSTOP) : 0u;
  // Return is claimed just in multi-line mode, in line with OnKeyReturn, which ignores the key
  // otherwise.
  return UIFLAG_TABSTOP | UIFLAG_SETCURSOR | UIFLAG_CARET | (m_bMultiLine ? UINT(UIFLAG_RETURN) : 0u);
}

void CTextEditUI::Enable(bool enable) {
  m_bEnabled = enable;
  if (!enable) m_uStatus = 0;
}

// ---- settings ----

void CTextEditUI::Refresh() {
  // The order counts: the lines yield the content size, the scroll range depends on that size, and
  // the caret is placed last. Clean lines keep their measurements.
  RefreshTextLineRect(true);
  RefreshScrollRange();
  RefreshCaretRect(true);
}

void CTextEditUI::ResetSelection() { m_caret = m_anchor = tagTEXTEDITCHARPOS{}; }

void CTextEditUI::SetTabWidth(DWORD width) {
  m_dwTabWidth = width;
  // A width of 0 means no tab parameters at all; the measuring functions test the pointer before
  // they write to it.
  if (width == 0) {
    delete m_pTabParams;
    m_pTabParams = nullptr;
    return;
  }
  // The stored tabs become spaces of the new width, and ConvertTabToSpace does its own measuring.
  if (m_bTabToSpace) {
    ConvertTabToSpace();
    return;
  }
  if (!m_pTabParams) m_pTabParams = NewTabParams(width);
  m_pTabParams->iTabLength = int(width);
  ResetSelection();
  // A new tab width changes lines whose text did not change, so clean ones are measured again too.
  RefreshTextLineRect(false);
  RefreshScrollRange();
  RefreshCaretRect(true);
}

// Turning this on rewrites the tabs already in the text; turning it off does not bring them back,
// it just lets new tabs stay tabs.
void CTextEditUI::SetTabToSpace(bool on) {
  m_bTabToSpace = on;
  if (on) {
    m_dwTabFlags = 0;
    ConvertTabToSpace();
    return;
  }
  m_dwTabFlags = kTabFlags;
  // Rebuilt, because SetTabWidth returns before updating the parameters while conversion is on.
  if (m_dwTabWidth) {
    delete m_pTabParams;
    m_pTabParams = NewTabParams(m_dwTabWidth);
  }
  ResetSelection();
  RefreshTextLineRect(false);
  RefreshScrollRange();
  RefreshCaretRect(true);
}

// Going to a single line joins the lines with nothing between them: "ab" and "cd" become "abcd". A
// text of one line is left untouched, along with its selection.
void CTextEditUI::EnableMultiLine(bool on) {
  m_bMultiLine = on;
  if (on || m_aLines.GetSize() < 2) return;
  CKivString joined;
  for (int i = 0; i < m_aLines.GetSize(); ++i) {
    const tagTEXTEDITLINE* line = GetLine(i);
    if (line->length) joined.Append(line->text, line->length);
  }
  SetText(joined.GetData());
}

void CTextEditUI::SetTextColor(DWORD color) {
  CControlUI::SetTextColor(color);
  if (!m_dwCaretColor) SetCaretColor(0);
}

void CTextEditUI::SetTextLinePadding(int padding) {
  m_nLinePadding = padding;
  // The padding enters into the height and offset of every line, so none may keep its old
  // measurements.
  RefreshTextLineRect(false);
  RefreshScrollRange();
  RefreshCaretRect(true);
}

void CTextEditUI::SetFixedLineHeight(DWORD height) {
  m_dwFixedLineHeight = height;
  RefreshTextLineRect(false);
  RefreshScrollRange();
  RefreshCaretRect(true);
}

void CTextEditUI::SetFontAliasName(const wchar_t* alias) {
  SetTextBuffer(&m_pstrFontAlias, alias);
  // The cached font is dropped before the lines are measured, so that they are not laid out with
  // the old one.
  m_nFontIndex = -1;
  m_pFont = nullptr;
  RefreshTextLineRect(false);
  RefreshScrollRange();
  RefreshCaretRect(true);
}

void CTextEditUI::SetImage(wchar_t** slot, const wchar_t* image) {
  SetTextBuffer(slot, image);
  Invalidate();
}

void CTextEditUI::SetNormalImage(const wchar_t* image) { SetImage(&m_pstrNormalImage, image); }
void CTextEditUI::SetHotImage(const wchar_t* image) { SetImage(&m_pstrHotImage, image); }
void CTextEditUI::SetFocusedImage(const wchar_t* image) { SetImage(&m_pstrFocusedImage, image); }
void CTextEditUI::SetDisabledImage(const wchar_t* image) { SetImage(&m_pstrDisabledImage, image); }

RECT CTextEditUI::GetTextPadding() const { return m_rcTextPadding; }

void CTextEditUI::SetTextPadding(const RECT& padding) {
  m_rcTextPadding = padding;
  // The view rectangle is brought up to date even before the control is initialised; measuring
  // waits until then.
  UpdateTextViewRect();
  if (!IsInited()) return;
  RefreshTextLineRect(false);
  RefreshScrollRange();
  RefreshCaretRect(true);
}

DWORD CTextEditUI::GetTextAlign() const { return m_dwTextStyle; }

void CTextEditUI::SetTextAlign(const wchar_t* align) {
  // Both bits are cleared first, so null, "left" or an unknown word all end up as left alignment.
  m_dwTextStyle &= ~DWORD(DT_CENTER | DT_RIGHT);
  if (!align) return;
  if (::_wcsicmp(align, L"center") == 0)
    m_dwTextStyle |= DT_CENTER;
  else if (::_wcsicmp(align, L"right") == 0)
    m_dwTextStyle |= DT_RIGHT;
}

// ---- attributes ----

bool CTextEditUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  using E = CTextEditUI;
  // Built once, as the handlers capture nothing and get the editor as an argument. Rows with an
  // empty body accept their attribute without effect.
  static const tagATTRIBUTEROW<E> kRows[] = {
      {L"readonly", [](E& e, const wchar_t* v) { e.m_bReadOnly = CKivString::GetBoolValue(v); }},
      {L"margin", [](E&, const wchar_t*) {}},
      {L"plusdrawtext", [](E&, const wchar_t*) {}},
      {L"textselect", [](E& e, const wchar_t* v) { e.m_bTextSelect = CKivString::GetBoolValue(v); }},
      {L"remotefile", [](E& e, const wchar_t* v) { e.SetRemoteTextFile(v); }},
      {L"fileencode", [](E& e, const wchar_t* v) { e.m_nRemoteFileEncode = CKivString::GetIntValue(v); }},
      {L"hideselect", [](E& e, const wchar_t* v) { e.m_bHideSelect = CKivString::GetBoolValue(v); }},
      {L"multiline", [](E& e, const wchar_t* v) { e.EnableMultiLine(CKivString::GetBoolValue(v)); }},
      {L"maxchar",
       [](E& e, const wchar_t* v) { e.m_dwLimitText = DWORD(v ? ::wcstoul(v, nullptr, 10) : 0); }},
      {L"tabwidth", [](E& e, const wchar_t* v) { e.SetTabWidth(DWORD(v ? ::wcstoul(v, nullptr, 10) : 0)); }},
      {L"tabtospace", [](E& e, const wchar_t* v) { e.SetTabToSpace(CKivString::GetBoolValue(v)); }},
      {L"fontalias", [](E& e, const wchar_t* v) { e.SetFontAliasName(v); }},
      {L"textcolor", [](E& e, const wchar_t* v) { e.SetTextColor(CKivString::GetColorValue(v)); }},
      {L"seltextcolor", [](E& e, const wchar_t* v) { e.m_dwSelTextColor = CKivString::GetColorValue(v); }},
      {L"selbkcolor", [](E& e, const wchar_t* v) { e.m_dwSelBkColor = CKivString::GetColorValue(v); }},
      {L"caretcolor", [](E& e, const wchar_t* v) { e.SetCaretColor(CKivString::GetColorValue(v)); }},
      {L"textpadding", [](E& e, const wchar_t* v) { e.SetTextPadding(CKivString::GetRectValue(v)); }},
      {L"linepadding", [](E& e, const wchar_t* v) { e.SetTextLinePadding(CKivString::GetIntValue(v)); }},
      {L"normalimage", [](E& e, const wchar_t* v) { e.SetNormalImage(v); }},
      {L"hotimage", [](E& e, const wchar_t* v) { e.SetHotImage(v); }},
      {L"focusedimage", [](E& e, const wchar_t* v) { e.SetFocusedImage(v); }},
      {L"disabledimage", [](E& e, const wchar_t* v) { e.SetDisabledImage(v); }},
  };
  // The panel is asked just when no row here has handled the name.
  return ApplyAttributeRow(kRows, *this, name, value) || CPanelUI::SetAttribute(name, value);
}

bool CTextEditUI::SaveAttribute(const wchar_t* name, const wchar_t* value) {
  // These need the managers and the font, which the control has only from DoInit on.
  if (name && (::wcscmp(name, L"textpadding") == 0 || ::wcscmp(name, L"linepadding") == 0 ||
               ::wcscmp(name, L"tabwidth") == 0 || ::wcscmp(name, L"fontalias") == 0))
    return SaveAttributeToArray(name, value);
  SetAttribute(name, value);
  return true;
}

void CTextEditUI::DoInit() {
  CPanelUI::DoInit();
  // Loading waits until the attributes are in, so the encoding applies whether it was given before
  // or after the file name.
  if (m_pstrRemoteFile) LoadFromTextFile(m_pstrRemoteFile, m_nRemoteFileEncode);
}

// ---- lines ----

tagTEXTEDITLINE* CTextEditUI::GetLine(int index) const {
  // Out of range gives null, which callers rely on when they ask for the line before the first or
  // after the last.
  if (index < 0 || index >= m_aLines.GetSize()) return nullptr;
  return static_cast<tagTEXTEDITLINE*>(m_aLines.GetAt(index));
}

// Frees the record but leaves its pointer in the array; the caller must take that out.
void CTextEditUI::FreeLine(tagTEXTEDITLINE* line) const {
  if (!line) return;
  ReleaseBuffer(&line->text);
  delete line;
}

// An index outside the array appends, so -1 and the line count both mean the end. Returns where
// the line went: with 3 lines, index 1 returns 1 and index -1 returns 3. If the array refuses the
// record, it is freed and the last index is returned.
int CTextEditUI::_InsertTextLine(int index, const wchar_t* text, int length) {
  auto* line = new tagTEXTEDITLINE{1, 0, 0, RECT{}, nullptr};
  SetLineText(line, text, length);
  const bool inside = index >= 0 && index < m_aLines.GetSize();
  const bool added = inside ? m_aLines.InsertAt(index, line) : m_aLines.Add(line);
  if (!added) {
    FreeLine(line);
    return m_aLines.GetSize() - 1;
  }
  return inside ? index : m_aLines.GetSize() - 1;
}

// A negative length means text up to its terminator. An empty line is stored as a null buffer with
// length 0, which is why other code tests the length before it uses the text.
bool CTextEditUI::SetLineText(tagTEXTEDITLINE* line, const wchar_t* text, int length) {
  if (!line) return false;
  if (text && length < 0) length = int(::wcslen(text));
  if (!text || length <= 0) {
    ReleaseBuffer(&line->text);
    line->length = 0;
  } else {
    // Copied first: text may point into the line's own buffer. The copy ends at a NUL, so the
    // length is taken from it.
    const CKivString copy(text, length);
    SetTextBuffer(&line->text, copy.GetData());
    line->length = copy.GetLength();
    // Text that begins with a NUL leaves an empty copy; the buffer is released to keep to the null
    // form of an empty line.
    if (!line->length) ReleaseBuffer(&line->text);
  }
  // Makes the next RefreshTextLineRect measure the line even when clean lines are kept.
  line->dirty = 1;
  return true;
}

bool CTextEditUI::SetLineText(int index, const wchar_t* text, int length) {
  if (tagTEXTEDITLINE* line = GetLine(index)) return SetLineText(line, text, length);
  if (index >= m_aLines.GetSize()) _InsertTextLine(-1, text, length);
  return true;
}

// Later lines move up by one index, and their tops stay out of date until the next
// RefreshTextLineRect.
bool CTextEditUI::RemoveTextLine(int index) {
  tagTEXTEDITLINE* line = GetLine(index);
  if (!line) return false;
  FreeLine(line);
  m_aLines.Remove(index);
  return true;
}

// Leaves no line at all, so a caller that goes on using the editor must add one, as SetText does.
// The selection is reset because it pointed into the freed lines.
void CTextEditUI::RemoveAllTextLines() {
  for (int i = 0; i < m_aLines.GetSize(); ++i) FreeLine(GetLine(i));
  m_aLines.Empty();
  ResetSelection();
  m_rcCaret = RECT{};
}

// ---- text as a whole ----

CKivString CTextEditUI::TabsToSpaces(const CKivString& text) const {
  // Each tab becomes a fixed number of spaces and does not run to the next tab stop: with a width
  // of 4, "a", tab, "b" becomes 6 characters.
  if (!m_bTabToSpace || !m_dwTabWidth || !::wcschr(text.GetData(), L'\t')) return text;
  CKivString out;
  for (int i = 0; i < text.GetLength(); ++i) {
    const wchar_t ch = text.GetData()[i];
    if (ch != L'\t') {
      out.Append(&ch, 1);
      continue;
    }
    for (DWORD s = 0; s < m_dwTabWidth; ++s) out.Append(L" ", 1);
  }
  return out;
}

// Replaces the whole text without calling TextChanged, so it neither marks the text modified nor
// notifies the owner.
void CTextEditUI::SetText(const wchar_t* text) {
  RemoveAllTextLines();
  const CKivString source = TabsToSpaces(CKivString(text ? text : L""));
  const wchar_t* chars = source.GetData();
  const int length = source.GetLength();
  int start = 0;
  for (int i = 0; i < length; ++i) {
    if (chars[i] != L'\r' && chars[i] != L'\n') continue;
    _InsertTextLine(-1, chars + start, i - start);
    if (chars[i] == L'\r' && i + 1 < length && chars[i + 1] == L'\n') ++i;
    start = i + 1;
  }
  // Text that ends in a break opens no empty line after it, unlike InsertText: "a", break, "b",
  // break gives two lines.
  if (start < length) _InsertTextLine(-1, chars + start, length - start);
  if (m_aLines.IsEmpty()) _InsertTextLine(-1, nullptr, 0);
  RefreshTextLineRect(false);
  RefreshScrollRange();
  RefreshCaretRect(true);
  ResetSelection();
  m_nCurrentLine = 0;
}

void CTextEditUI::SetText(const wchar_t* text, int length) {
  // Null or a negative length falls back to the zero-terminated form.
  if (!text || length < 0) {
    SetText(text);
    return;
  }
  SetText(CKivString(text, length).GetData());
}

// Gives the first line alone, or null when it is empty. The pointer is to the line's own buffer
// and goes stale when that line changes.
const wchar_t* CTextEditUI::GetText() const {
  const tagTEXTEDITLINE* first = GetLine(0);
  return first && first->length ? first->text : nullptr;
}

// Returns the characters copied, without the terminator; -1 for a null buffer. The lines "abc" and
// "de" in a buffer of 6 give "abc" and a break, 5 characters. A shorter buffer can cut a break in
// half.
int CTextEditUI::GetText(wchar_t* buffer, int size, bool noBreaks) const {
  if (!buffer) return -1;
  if (size <= 0) return 0;
  // A short buffer takes what fits and still ends in a zero.
  int copied = 0;
  auto put = [&](const wchar_t* chars, int count) {
    const int room = size - 1 - copied;
    if (count > room) count = room;
    if (count > 0) ::wmemcpy(buffer + copied, chars, size_t(count));
    if (count > 0) copied += count;
  };
  for (int i = 0; i < m_aLines.GetSize(); ++i) {
    if (i > 0 && !noBreaks) put(L"\r\n", 2);
    const tagTEXTEDITLINE* line = GetLine(i);
    if (line->length) put(line->text, line->length);
  }
  buffer[copied] = 0;
  return copied;
}

int CTextEditUI::GetTextLength(bool noBreaks) const {
  return GetTextLength(0, m_aLines.GetSize() - 1, noBreaks);
}

// Counts two characters for each break between lines, as GetText writes them: "abc" and "de" give
// 7, or 5 with noBreaks. A copy of the text needs one more for the terminator.
int CTextEditUI::GetTextLength(int first, int last, bool noBreaks) const {
  const int count = m_aLines.GetSize();
  if (first < 0) first = 0;
  if (first >= count) return 0;
  if (last >= count) last = count - 1;
  int total = 0;
  for (int i = first; i <= last; ++i) {
    total += GetLine(i)->length;
    if (i > first && !noBreaks) total += 2;
  }
  return total;
}

CKivString CTextEditUI::GetLineText(int index) const {
  const tagTEXTEDITLINE* line = GetLine(index);
  return line && line->length ? CKivString(line->text, line->length) : CKivString();
}

// Returns -1 for a line that does not exist, to tell it from an empty one with 0.
int CTextEditUI::GetLineTextLength(int index) const {
  const tagTEXTEDITLINE* line = GetLine(index);
  return line ? line->length : -1;
}

int CTextEditUI::GetLineFromCharPos(int pos) const {
  int sum = 0;
  for (int i = 0; i < m_aLines.GetSize(); ++i) {
    const int length = GetLine(i)->length;
    if (!length) continue;
    sum += length;
    if (sum >= pos) return i;
  }
  return m_aLines.GetSize() - 1;
}

// ---- measuring ----

bool CTextEditUI::GetMetrics(TEXTMETRICW& metrics) {
  return m_pMeasurer->GetFontMetrics(GetMeasureTextDC(), GetFont(), metrics);
}

HFONT CTextEditUI::GetMeasureFont() {
  CKivFont* font = GetFont();
  HDC dc = GetMeasureTextDC();
  return font && dc ? font->GetHFONT(dc) : nullptr;
}

int CTextEditUI::GetTextLineHeight() {
  // A fixed height replaces the font height and the padding alike. Otherwise a font of height 16
  // with padding 2 gives 18.
  if (m_dwFixedLineHeight) return int(m_dwFixedLineHeight);
  TEXTMETRICW tm;
  if (!GetMetrics(tm)) return m_nLinePadding;
  return tm.tmHeight + m_nLinePadding;
}

SIZE CTextEditUI::MeasureLineText(const wchar_t* text, int start, int count, HFONT font) {
  if (!text || count <= 0) return {0, 0};
  // The parameters are shared between calls, so the margin is cleared before each measurement.
  if (m_pTabParams) m_pTabParams->iLeftMargin = 0;
  return m_pMeasurer->MeasureText(GetMeasureTextDC(), font, text + start, count,
                                  m_dwTabFlags | DT_NOPREFIX | DT_CALCRECT, m_pTabParams);
}

SIZE CTextEditUI::MeasureLineText(HDC dc, const wchar_t* text) {
  if (!text) return {1, 1};
  if (m_pTabParams) m_pTabParams->iLeftMargin = 0;
  const SIZE size = m_pMeasurer->MeasureText(dc, nullptr, text, int(::wcslen(text)),
                                             m_dwTabFlags | DT_NOPREFIX | DT_CALCRECT, m_pTabParams);
  // One pixel is added each way, so null text, at 1 by 1, measures like text of no size.
  return {size.cx + 1, size.cy + 1};
}

int CTextEditUI::RefreshTextLineRect(bool keepClean) {
  // Without an area nothing is measured and the lines stay dirty, so a later call does the work.
  if (::IsRectEmpty(&m_rcItem)) return 0;
  HFONT font = GetMeasureFont();
  HDC dc = GetMeasureTextDC();
  const int height = GetTextLineHeight();
  // Starting from the visible width makes the content at least that wide, which gives centred and
  // right-aligned text its room.
  int width = GetWidth() - m_rcTextPadding.left - m_rcTextPadding.right;
  if (m_pVerticalScrollBar) width -= m_pVerticalScrollBar->GetFixedWidth();
  for (int i = 0; i < m_aLines.GetSize(); ++i) {
    tagTEXTEDITLINE* line = GetLine(i);
    line->top = i * height;
    if (keepClean && !line->dirty) {
      // A clean line is not measured but still counts towards the widest.
      if (line->rcText.right - line->rcText.left > width) width = line->rcText.right - line->rcText.left;
      continue;
    }
    line->rcText = RECT{};
    if (line->length) {
      if (m_pTabParams) m_pTabParams->iLeftMargin = 0;
      const SIZE size =
          m_pMeasurer->MeasureText(dc, font, line->text, line->length,
                                   m_dwTabFlags | DT_NOPREFIX | DT_CALCRECT | DT_SINGLELINE, m_pTabParams);
      line->rcText = RECT{0, 0, size.cx, size.cy};
      const int h = size.cy;
      // Text lower than its line is moved down inside it. With no padding it is centred: a text of
      // 16 in a line of 20 moves by 2. Positive padding is itself the offset.
      if (h != 0 && h < height) {
        int offset = m_nLinePadding;
        if (m_nLinePadding == 0)
          offset = (height - h) / 2;
        else if (m_nLinePadding < 0)
          offset = height - h - m_nLinePadding;
        ::OffsetRect(&line->rcText, 0, offset);
      }
      if (size.cx > width) width = size.cx;
    }
    line->dirty = 0;
  }
  // Clamped before the conversion, as a negative width would turn into a huge unsigned one.
  m_dwContentWidth = DWORD(width > 0 ? width : 0);
  m_dwContentHeight = DWORD(m_aLines.GetSize() * height);
  return int(m_dwContentHeight);
}

// In a content width of 200, a text 80 wide starts at 60 when centred and at 120 when
// right-aligned. An empty line gives the place where its first character would go: 100 or 200.
int CTextEditUI::GetLineTextLeftOffset(const tagTEXTEDITLINE* line) const {
  if (!line) return 0;
  const int content = int(m_dwContentWidth);
  if (m_dwTextStyle & DT_CENTER) return line->length ? (content - line->rcText.right) / 2 : content / 2;
  if (m_dwTextStyle & DT_RIGHT) return line->length ? content - line->rcText.right : content;
  return 0;
}

// ---- positions ----

bool CTextEditUI::GetCharacterPosition(int character, int line, tagTEXTEDITCHARPOS* out) {
  const tagTEXTEDITLINE* record = GetLine(line);
  // A missing line returns false and leaves the output untouched, so callers may pass m_caret
  // directly.
  if (!out || !record) return false;
  out->character = character;
  out->line = line;
  // Measured from the start of the line's own text; the alignment offset is not part of it.
  out->x = 0;
  if (record->length && character > 0) {
    // Never measured past the line's end, whatever index a caller passes.
    const int count = character < record->length ? character : record->length;
    out->x = record->rcText.left + MeasureLineText(record->text, 0, count, GetMeasureFont()).cx;
  }
  out->y = record->top + m_nLinePadding;
  return true;
}

bool CTextEditUI::GetCharacterPosition(int pos, tagTEXTEDITCHARPOS* out) {
  const int line = GetLineFromCharPos(pos);
  int before = 0;
  for (int i = 0; i < line; ++i) before += GetLine(i)->length;
  return GetCharacterPosition(pos - before, line, out);
}

bool CTextEditUI::ClientToTextClient(POINT& point, const POINT* origin) const {
  // Turns a window point into text coordinates, in place. With the control at 100, padding 3 and a
  // scroll of 20, x 150 becomes 67.
  const POINT base = origin ? *origin : POINT{m_rcItem.left, m_rcItem.top};
  point.x += LONG(m_dwScrollX) - base.x - m_rcTextPadding.left;
  point.y += LONG(m_dwScrollY) - base.y - m_rcTextPadding.top;
  return true;
}

int CTextEditUI::GetClosestLine(POINT point) {
  // Compared unsigned, so a point above the first line matches no line.
  const DWORD y = DWORD(point.y);
  const int height = GetTextLineHeight();
  for (int i = 0; i < m_aLines.GetSize(); ++i) {
    const tagTEXTEDITLINE* line = GetLine(i);
    if (DWORD(line->top) <= y && y <= DWORD(line->top + height)) return i;
  }
  return -1;
}

bool CTextEditUI::GetClosestCharacter(POINT point, tagTEXTEDITCHARPOS* out) {
  if (!out || m_aLines.IsEmpty()) return false;
  int index = GetClosestLine(point);
  // Below the text the last line is taken, above it the first.
  if (index < 0) index = point.y > 0 ? m_aLines.GetSize() - 1 : 0;
  const tagTEXTEDITLINE* line = GetLine(index);
  const int offset = GetLineTextLeftOffset(line);
  *out = tagTEXTEDITCHARPOS{0, index, 0, line->top};
  // An empty line, or a point left of the text, gives character 0.
  if (!line->length || point.x <= offset) return true;
  if (point.x >= offset + line->rcText.right) {
    *out = tagTEXTEDITCHARPOS{line->length, index, line->rcText.right, line->rcText.top};
    return true;
  }
  HFONT font = GetMeasureFont();
  const int target = point.x - offset - line->rcText.left;
  // Each run is measured from the start of the line, since a tab's width depends on what stands
  // before it.
  auto width = [&](int n) { return MeasureLineText(line->text, 0, n, font).cx; };
  TEXTMETRICW tm;
  // The fallback also keeps the division below from dividing by zero.
  const int estimate = GetMetrics(tm) && tm.tmMaxCharWidth > 0 ? tm.tmMaxCharWidth : 8;
  // A first run from the widest character, then single steps to the boundary left of x.
  int k = target / estimate;
  if (k < 1) k = 1;
  if (k > line->length) k = 1;
  while (k > 0 && width(k) > target) --k;
  while (k < line->length && width(k + 1) <= target) ++k;
  // With boundaries at 30 and 40, a target of 36 is 4 from the right one, within half the width of
  // 5, and moves on; 33 is 7 away and stays.
  if (k < line->length) {
    const int left = width(k);
    const int next = width(k + 1);
    // Past the middle of the character, the boundary after it is nearer.
    if (left < target && next - target <= (next - left) / 2) ++k;
  }
  out->character = k;
  // Measured again, because k may just have moved on by one.
  out->x = line->rcText.left + width(k);
  out->y = line->rcText.top;
  return true;
}

// ---- files ----

bool CTextEditUI::LoadFromTextFile(const wchar_t* name, int encoding) {
  RemoveAllTextLines();
  BYTE* data = nullptr;
  DWORD size = 0;
  // Every path leaves at least the one empty line the editor always has.
  if (!name || !m_pResourceManager || !m_pResourceManager->LoadFileFromDir(name, data, size)) {
    SetText(L"");
    return false;
  }
  CKivString text;
  DecodeTextFileBytes(data, size, encoding, text);
  // The loader hands over this array; the decoded text is a string of its own, so the bytes can go
  // before SetText.
  delete[] data;
  SetText(text.GetData());
  return true;
}

}  // namespace KivLib
