/*
 * Lays out, measures and paints a label's text as one line or, in multi-line mode, as line records
 * cut character by character to a wrap width. Measuring rebuilds the records, which hold offsets
 * into the text, and painting walks those left by the last measurement, so text and records have
 * to change together. The wrap width may come from a fixed width, the control's own client area,
 * its parent or the last space offered, which is why a new rectangle or estimate measures again.
 * Text loaded from a file takes the same path as text set directly.
 */
#include "kivlib/basic/TextUI.h"

#include <cwchar>
#include <new>

#include "kivlib/control/PanelUI.h"
#include "kivlib/core/KivFont.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/window/RenderEngine.h"

namespace KivLib {

namespace {

constexpr int kFirstLineCapacity = 11;
constexpr int kNoMaximum = 99999;

enum TextFileEncoding { kEncodingUtf8 = 0, kEncodingUtf16 = 1, kEncodingAnsi = 2, kEncodingAnsiToo = 3 };

struct NewLineKind {
  const wchar_t* real;
  const wchar_t* escaped;
};

// Indexed by m_nNewLineKind. The line breaker looks at the first character of real alone, so kinds
// 0 and 2 break at CR and kinds 1 and 3 at LF; escaped is the spelled-out backslash form that
// SetText replaces.
const NewLineKind kNewLineKinds[] = {
    {L"\r\n", L"\\r\\n"},
    {L"\n", L"\\n"},
    {L"\r", L"\\r"},
    {L"\n\r", L"\\n\\r"},
};

const NewLineKind& NewLineOf(int kind) {
  // A kind outside the table, negative ones included, falls back to entry 0.
  return kNewLineKinds[kind >= 0 && kind < int(sizeof(kNewLineKinds) / sizeof(kNewLineKinds[0])) ? kind : 0];
}

// Steps over one CR and after it one LF, whatever the newline kind.
int SkipLineBreak(const wchar_t* text, int at) {
  if (text[at] == L'\r') ++at;
  if (text[at] == L'\n') ++at;
  return at;
}

// Width of the first count characters of text, measured the way the line breaker measures.
int MeasureRun(HDC dc, const wchar_t* text, int count) {
  // DT_CALCRECT draws nothing and sets the right edge to the text's width. The caller must already
  // have selected the font into dc.
  RECT box = {0, 0, 9999, 0};
  ::DrawTextW(dc, text, count, &box, DT_CALCRECT | DT_NOPREFIX);
  return box.right - box.left;
}

// UTF-16 text of the bytes after the mark, byte-swapped for big-endian; the length comes from the
// byte count, so an odd last byte is dropped.
wchar_t* Utf16FromBytes(const BYTE* bytes, DWORD size, bool bigEndian) {
  const DWORD chars = size / 2;
  wchar_t* text = new (std::nothrow) wchar_t[chars + 1];
  if (!text) return nullptr;
  for (DWORD i = 0; i < chars; ++i) {
    const BYTE first = bytes[2 * i];
    const BYTE second = bytes[2 * i + 1];
    // The bytes 0x41 0x00 give 0x0041 in little-endian order, and 0x00 0x41 gives the same
    // character in big-endian order.
    text[i] = bigEndian ? wchar_t((first << 8) | second) : wchar_t((second << 8) | first);
  }
  text[chars] = 0;
  return text;
}

}  // namespace

CTextUI::CTextUI()
    : m_bMultiLine(false),
      m_bSoftNewLine(false),
      m_nLinePadding(5),
      m_nLineHeight(0),
      m_nNewLineKind(0),
      m_nFileEncode(0),
      m_pstrRemoteFile(nullptr),
      m_pstrPaddingChars(nullptr),
      m_pLines(nullptr),
      m_nLineCount(0),
      m_nLineCapacity(0),
      m_szLastAvailable{0, 0} {
  m_uTextStyle = DT_VCENTER | DT_WORDBREAK | DT_SINGLELINE;
  m_rcTextPadding = RECT{4, 2, 4, 2};
}

CTextUI::~CTextUI() {
  // The records go first, because ReleaseMultilineData reaches them through the pointer array and
  // leaves that array allocated.
  ReleaseMultilineData();
  delete[] m_pLines;
  SetTextBuffer(&m_pstrRemoteFile, nullptr);
  SetTextBuffer(&m_pstrPaddingChars, nullptr);
}

bool CTextUI::IsClassID(UINT id) const { return id == UICLASSID_TEXT; }
UINT CTextUI::GetClassID() const { return UICLASSID_TEXT; }

const wchar_t* CTextUI::GetClass(int level) const {
  return level == 0 ? L"Text" : CLabelUI::GetClass(level - 1);
}

LPVOID CTextUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"Text") == 0) return this;
  return CLabelUI::GetInterface(name);
}

const wchar_t* CTextUI::GetNewLineChars() const { return NewLineOf(m_nNewLineKind).real; }
const wchar_t* CTextUI::GetSoftNewLineChars() const { return NewLineOf(m_nNewLineKind).escaped; }

// Swaps DT_SINGLELINE and DT_EDITCONTROL so that the draw style agrees with the mode, then
// measures again if the control is already inited.
void CTextUI::SetMultiLine(bool multiLine) {
  m_bMultiLine = multiLine;
  if (multiLine)
    m_uTextStyle = (m_uTextStyle & ~DT_SINGLELINE) | DT_EDITCONTROL;
  else
    m_uTextStyle = (m_uTextStyle & ~DT_EDITCONTROL) | DT_SINGLELINE;
  if (IsInited()) RefreshTextSize();
}

// Escaped newlines are turned into real ones here, at the moment the text is set, so the
// multi-line, soft-newline and newline-kind settings must be in place beforehand. Changing them
// later does not convert text already stored.
void CTextUI::SetText(const wchar_t* text) {
  const wchar_t* escaped = GetSoftNewLineChars();
  if (m_bMultiLine && m_bSoftNewLine && text && ::wcsstr(text, escaped)) {
    CKivString replaced(text);
    replaced.Replace(escaped, GetNewLineChars());
    CControlUI::SetText(replaced.GetData());
  } else {
    CControlUI::SetText(text);
  }
  // The stored size belongs to the old text. Before init it stays zero, and no measuring is
  // started from here.
  SetTextSize(0, 0);
  if (IsInited()) {
    RefreshTextPos();
    RefreshTextSize();
    NeedUpdatePos();
  }
}

void CTextUI::SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle) {
  CControlUI::SetRect(rect, zoom, zoomStyle);
  RefreshTextSize();
  RefreshTextPos();
  RefreshTextSize();
  if (!m_bEstimateHeight || m_nFixedHeight != 0) return;
  // With an estimated height and no fixed one, the height follows the wrapped text: text 30 high
  // with paddings of 2 and 2 wants 34, and a rectangle of another height is replaced by one with
  // the same top and a height of 34.
  const int wanted = m_rcTextPadding.top + GetTextHeight() + m_rcTextPadding.bottom;
  if (rect.bottom - rect.top == wanted) return;
  RECT placed = rect;
  placed.bottom = placed.top + wanted;
  CControlUI::SetRect(placed, zoom, zoomStyle);
  RefreshTextSize();
  RefreshTextPos();
}

bool CTextUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  static const tagATTRIBUTEROW<CTextUI> kRows[] = {
      {L"multiline", [](CTextUI& c, const wchar_t* v) { c.SetMultiLine(CKivString::GetBoolValue(v)); }},
      {L"softnewline",
       [](CTextUI& c, const wchar_t* v) { c.EnableSoftNewLine(CKivString::GetBoolValue(v)); }},
      {L"paddingchars", [](CTextUI& c, const wchar_t* v) { c.SetPaddingChars(v); }},
      {L"linepadding",
       [](CTextUI& c, const wchar_t* v) { c.SetLinePadding(int(CKivString::GetUintValue(v))); }},
      {L"customnewline",
       [](CTextUI& c, const wchar_t* v) { c.SetCustomNewLine(int(CKivString::GetUintValue(v))); }},
      {L"remotefile", [](CTextUI& c, const wchar_t* v) { c.SetRemoteTextFile(v); }},
      {L"fileencode",
       [](CTextUI& c, const wchar_t* v) { c.SetRemoteTextFileEncodeType(CKivString::GetIntValue(v)); }},
  };
  // The rows of this class are tried first; a name not found among them goes on to the label.
  if (ApplyAttributeRow(kRows, *this, name, value)) return true;
  return CLabelUI::SetAttribute(name, value);
}

void CTextUI::DoInit() {
  CLabelUI::DoInit();
  // Loading waits until init so that the file name and the encoding may be set in either order. A
  // successful load replaces text set earlier.
  if (m_pstrRemoteFile) LoadFromTextFile(m_pstrRemoteFile, m_nFileEncode);
}

SIZE CTextUI::EstimateSize(SIZE available) {
  SIZE size = GetFixedSize();
  if ((!m_bEstimateWidth && !m_bEstimateHeight) || IsBufferEmpty(m_pstrText)) return size;
  // Measuring is repeated only when the offered space differs from the last one. The new space is
  // stored before the refresh because GetWrapWidth may read it.
  if (available.cx != m_szLastAvailable.cx || available.cy != m_szLastAvailable.cy) {
    m_szLastAvailable = available;
    RefreshTextSize();
    RefreshTextPos();
  }
  if (m_bEstimateWidth && m_nFixedWidth == 0) {
    // Text 50 wide with paddings of 4 and 4 asks for 58; a maximum width of 40 then cuts that to
    // 40. A text width of zero leaves the fixed size as it was.
    if (GetTextWidth() != 0) size.cx = m_rcTextPadding.left + m_rcTextPadding.right + GetTextWidth();
    if (m_nMaxWidth != 0 && size.cx > m_nMaxWidth) size.cx = m_nMaxWidth;
  }
  if (m_bEstimateHeight && m_nFixedHeight == 0) {
    if (GetTextHeight() != 0) size.cy = m_rcTextPadding.top + m_rcTextPadding.bottom + GetTextHeight();
    if (m_nMaxHeight != 0 && size.cy > m_nMaxHeight) size.cy = m_nMaxHeight;
  }
  return size;
}

// ---- measuring ----

SIZE CTextUI::MeasureText(const wchar_t* text) {
  return m_bMultiLine ? MeasureMultilineText(text) : MeasureLineText(text);
}

SIZE CTextUI::MeasureLineText(const wchar_t* text) {
  RECT box = {0, 0, 9999, 9999};
  if (m_nFixedWidth > 0) box.right = m_nFixedWidth - m_rcTextPadding.left - m_rcTextPadding.right;
  if (m_nFixedHeight > 0) box.bottom = m_nFixedHeight - m_rcTextPadding.top - m_rcTextPadding.bottom;
  HDC dc = GetMeasureTextDC();
  if (!dc) return SIZE{0, 0};
  // The padding characters are put in front here just as in the single-line PaintText, so the
  // measured width covers what is drawn. Null text measures the padding characters alone.
  CKivString measured(m_pstrPaddingChars ? m_pstrPaddingChars : L"");
  measured += text ? text : L"";
  CKivFont* font = GetFont(nullptr);
  CRenderEngine::DrawNormalText(dc, box, measured.GetData(), 0, font ? font->GetHFONT(dc) : nullptr,
                                DT_CALCRECT | DT_SINGLELINE, 0);
  return SIZE{box.right, box.bottom};
}

// A fixed width wins, limited by the maximum: 200 with paddings of 4 and 4 gives 192. Without a
// maximum, the first non-zero width among the client area, the parent's client area and the last
// offered space is used. With a real maximum the result is true and a width of 0, which tells the
// breaker to derive the width from the first non-empty run.
bool CTextUI::GetWrapWidth(int& width) {
  const RECT& pad = m_rcTextPadding;
  const int maxWidth = GetMaxWidth();
  if (m_nFixedWidth > 0) {
    width = (m_nFixedWidth < maxWidth ? m_nFixedWidth : maxWidth) - pad.left - pad.right;
    return true;
  }
  if (maxWidth == kNoMaximum) {
    int room = GetClientWidth();
    if (room == 0 && GetParent()) room = GetParent()->GetClientWidth();
    if (room == 0) room = m_szLastAvailable.cx;
    width = (room < maxWidth ? room : maxWidth) - pad.left - pad.right;
    return true;
  }
  if (maxWidth == 0) return false;
  width = 0;
  return true;
}

// Stores a heap copy of the record. The array starts at 11 entries and doubles to 22, 44 and so
// on, and the count rises only once a record exists, so the entries below m_nLineCount are not
// null.
void CTextUI::AddLine(const tagTEXTUILINE& line) {
  if (m_nLineCount == m_nLineCapacity) {
    const int capacity = m_nLineCapacity ? m_nLineCapacity * 2 : kFirstLineCapacity;
    tagTEXTUILINE** grown = new (std::nothrow) tagTEXTUILINE*[capacity];
    if (!grown) return;
    for (int i = 0; i < m_nLineCount; ++i) grown[i] = m_pLines[i];
    delete[] m_pLines;
    m_pLines = grown;
    m_nLineCapacity = capacity;
  }
  tagTEXTUILINE* record = new (std::nothrow) tagTEXTUILINE(line);
  if (record) m_pLines[m_nLineCount++] = record;
}

// Deletes the records but keeps the array and its capacity for the next measurement. Pointers
// obtained from GetLine are invalid afterwards.
void CTextUI::ReleaseMultilineData() {
  for (int i = 0; i < m_nLineCount; ++i) delete m_pLines[i];
  m_nLineCount = 0;
}

SIZE CTextUI::MeasureMultilineText(const wchar_t* text) {
  // MeasureText picks the single-line measure while the flag is off, so this does not call itself
  // again.
  if (!m_bMultiLine) return MeasureText(text);
  ReleaseMultilineData();
  int wrap = 0;
  if (!GetWrapWidth(wrap)) return SIZE{0, 0};
  HDC dc = GetMeasureTextDC();
  if (!dc || !text) return SIZE{0, 0};
  CKivFont* font = GetFont(nullptr);
  // The early returns lie above this line. From here on the code must run through to the end,
  // where the previous font is selected back into the shared DC.
  HGDIOBJ previous = font ? ::SelectObject(dc, font->GetHFONT(dc)) : nullptr;
  TEXTMETRICW metric = {};
  ::GetTextMetricsW(dc, &metric);
  // A font that reports no widths still has to put at least one character on each line.
  const int maxChar = metric.tmMaxCharWidth > 0 ? metric.tmMaxCharWidth : 1;
  // The indent is an estimate from the average character width: two padding characters at 7 each
  // give 14.
  const int paddingWidth = m_pstrPaddingChars ? int(::wcslen(m_pstrPaddingChars)) * metric.tmAveCharWidth : 0;
  const wchar_t breakChar = GetNewLineChars()[0];

  // Leading breaks are skipped so that the first non-empty run is measured; its height becomes the
  // height of each line, blank ones included.
  int first = 0;
  while (text[first] && text[first] == breakChar) ++first;
  int firstEnd = first;
  while (text[firstEnd] && text[firstEnd] != breakChar) ++firstEnd;
  RECT lineBox = {0, 0, 99999, 9999};
  ::DrawTextW(dc, text + first, firstEnd - first, &lineBox, DT_CALCRECT | DT_NOPREFIX);
  m_nLineHeight = lineBox.bottom - lineBox.top;
  const int maxWidth = GetMaxWidth();
  // With a maximum of 200, a first run 350 wide wraps at 200 and one 120 wide wraps at 120.
  if (wrap == 0) wrap = lineBox.right - lineBox.left < maxWidth ? lineBox.right - lineBox.left : maxWidth;

  int italicEdge = 0;
  if (metric.tmItalic) {
    ABC space = {};
    // The C spacing is the blank part to the right of a glyph. Half of it is taken off the wrap
    // width of an italic font, unless the box is no wider than the widest character.
    if (::GetCharABCWidthsW(dc, L' ', L' ', &space)) italicEdge = space.abcC / 2;
  }
  const int nextWidth = wrap > maxChar ? wrap - italicEdge : wrap;
  const int firstWidth = nextWidth - paddingWidth;
  // Signed on purpose: paddings wider than the box make these widths negative.
  const int firstCount = firstWidth / maxChar > 1 ? firstWidth / maxChar : 1;
  // These counts are taken to fit without measuring, as no character is wider than maxChar: a
  // width of 192 with a maxChar of 16 gives 12. They never fall below 1, so the breaker moves
  // forward even in a box too narrow for one character.
  const int nextCount = nextWidth / maxChar > 1 ? nextWidth / maxChar : 1;

  int widest = 0;
  int at = 0;
  while (text[at]) {
    const int start = at;
    const bool paragraph = start == 0 || text[start - 1] == breakChar;
    int run = 0;
    while (text[at + run] && text[at + run] != breakChar) ++run;
    if (run == 0) {
      // A blank line gets a record with start equal to end, so it still takes up height when
      // painted.
      AddLine(tagTEXTUILINE{start, start, paddingWidth, paragraph});
      // The character here is the break character, a CR or an LF, so the index moves by at least
      // one and the loop ends.
      at = SkipLineBreak(text, at);
      continue;
    }
    const int guaranteed = paragraph ? firstCount : nextCount;
    const int room = paragraph ? firstWidth : nextWidth;
    int taken = run;
    // A run shorter than the guaranteed count is taken whole, without a measuring call.
    if (run >= guaranteed) {
      // The line grows one character at a time from the guaranteed count. Starting at 12 in a run
      // of 20, if 15 characters are the first to overflow, 14 are taken; if a single character
      // overflows, it is taken anyway.
      for (int count = guaranteed; count <= run; ++count) {
        const int width = MeasureRun(dc, text + start, count);
        if (width > room) {
          taken = count > 1 ? count - 1 : 1;
          break;
        }
        if (width > widest) widest = width;
      }
    }
    AddLine(tagTEXTUILINE{start, start + taken, paddingWidth, paragraph});
    // After a wrap inside a run this steps over nothing unless a CR or LF stands there, so the
    // next line starts at the very next character.
    at = SkipLineBreak(text, start + taken);
  }
  if (previous) ::SelectObject(dc, previous);
  const int count = m_nLineCount;
  // The padding lies between lines, not after the last: three lines of 16 with a padding of 5 give
  // 48 + 10 = 58. No lines give 0.
  return SIZE{widest, count > 0 ? count * m_nLineHeight + (count - 1) * m_nLinePadding : 0};
}

// ---- line queries ----

const tagTEXTUILINE* CTextUI::GetLine(int index) const {
  // The record stays owned by the control and lasts until the next measurement or file load.
  if (!m_bMultiLine || index < 0 || index >= m_nLineCount) return nullptr;
  return m_pLines[index];
}

int CTextUI::GetLineLength(int index) const {
  const tagTEXTUILINE* line = GetLine(index);
  // -1 means that there is no such line, while a blank line has length 0.
  return line ? line->end - line->start : -1;
}

int CTextUI::GetLineText(int index, wchar_t* buffer, int max) const {
  const tagTEXTUILINE* line = GetLine(index);
  if (!line || !buffer || !m_pstrText) return -1;
  const int length = line->end - line->start;
  // A blank line returns before the buffer is touched, so the caller must go by the returned
  // count, not by a terminator.
  if (length == 0) return 0;
  const int copied = length < max ? length : max;
  if (copied <= 0) return 0;
  ::wmemcpy(buffer, m_pstrText + line->start, size_t(copied));
  if (copied < max) buffer[copied] = 0;
  return copied;
}

SIZE CTextUI::GetLineDrawSize(int index) {
  const tagTEXTUILINE* line = GetLine(index);
  if (!line || !m_pstrText || line->end == line->start) return SIZE{0, 0};
  CKivString characters(m_pstrText + line->start, line->end - line->start);
  return MeasureLineText(characters.GetData());
}

// ---- painting ----

void CTextUI::PaintText(CMemDC* dc, const RECT& rect, bool alpha) {
  if (IsBufferEmpty(m_pstrText)) return;
  if (m_bMultiLine) {
    PaintMultilineText(dc, rect, alpha);
    return;
  }
  CKivString shown(m_pstrPaddingChars ? m_pstrPaddingChars : L"");
  shown += m_pstrText;
  DrawLabelText(dc, ShrinkRect(rect, m_rcTextPadding), shown.GetData(), GetTextPaintColor(), m_uTextStyle,
                alpha);
}

void CTextUI::PaintText(HDC dc, const RECT& rect, bool alpha) {
  if (IsBufferEmpty(m_pstrText)) return;
  // This overload draws the stored text on a single line, without padding characters or line
  // records, whatever the mode.
  DrawLabelText(dc, ShrinkRect(rect, m_rcTextPadding), m_pstrText, GetTextPaintColor(),
                m_uTextStyle | DT_SINGLELINE, alpha);
}

// Paints from the records of the last measurement and does not break lines itself, so those
// records must have been made from the present m_pstrText.
void CTextUI::PaintMultilineText(CMemDC* dc, RECT rect, bool) {
  if (!dc || !m_pstrText) return;
  RECT area = ShrinkRect(rect, m_rcTextPadding);
  const int count = m_nLineCount;
  if (m_uTextStyle & DT_VCENTER) {
    // Text lower than the area is centred: 58 in an area of 100 moves the top down by 21. Taller
    // text starts at the top of the area.
    const int total = count * m_nLineHeight + (count - 1) * m_nLinePadding;
    if (total < area.bottom - area.top) area.top += (area.bottom - area.top - total) / 2;
  }
  const DWORD color = GetTextPaintColor();
  CKivFont* font = GetFont(nullptr);
  int top = area.top;
  for (int i = 0; i < count; ++i) {
    const tagTEXTUILINE& line = *m_pLines[i];
    const RECT box = {area.left + (line.paragraph ? line.xOffset : 0), top, area.right, top + m_nLineHeight};
    const wchar_t* characters = m_pstrText + line.start;
    const int length = line.end - line.start;
    // True when this line overflows the area or the following one would. With lines of 16, a
    // padding of 5 and an area 40 high, the first line ends at 16 and the next at 37, which fits;
    // after that a third would end at 58, so the second line is the last.
    const bool lastRoom =
        box.bottom > area.bottom || box.bottom + m_nLinePadding + m_nLineHeight > area.bottom;
    // The dots appear only if more lines follow, and painting stops with them.
    if ((m_uTextStyle & DT_END_ELLIPSIS) && i + 1 < count && lastRoom) {
      CKivString cut(characters, length);
      cut += L"...";
      dc->DrawAlphaText(box, m_rcPaint, cut.GetData(), cut.GetLength(), color, font, m_uTextStyle);
      return;
    }
    // A blank line draws nothing, but the top still moves on below.
    if (length > 0) dc->DrawAlphaText(box, m_rcPaint, characters, length, color, font, m_uTextStyle);
    top = box.bottom + m_nLinePadding;
  }
}

// ---- text files ----

bool ReadMarkedTextFile(CResourceManager* resources, const wchar_t* file, int encoding, wchar_t*& text) {
  // Cleared before the checks so that the caller sees null on each failing path.
  text = nullptr;
  if (!file || !resources) return false;
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!resources->LoadFileFromDir(file, data, size) || !data) return false;
  const BYTE* bytes = data;
  int picked = encoding;
  bool bigEndian = false;
  // A mark in the file overrides the encoding passed in. The UTF-16 mark is stepped over here, the
  // UTF-8 mark in the switch below.
  if (size > 2 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    picked = kEncodingUtf8;
  } else if (size >= 2 &&
             ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0xFF && bytes[1] == 0xFE))) {
    picked = kEncodingUtf16;
    bigEndian = bytes[0] == 0xFE;
    bytes += 2;
    size -= 2;
  }
  bool known = true;
  switch (picked) {
    case kEncodingUtf8:
      // A loop, so that repeated marks are dropped too and do not end up as characters in the
      // text.
      while (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        bytes += 3;
        size -= 3;
      }
      text = CKivString::U8toW(reinterpret_cast<const char*>(bytes), int(size));
      break;
    case kEncodingUtf16:
      // Without a mark bigEndian is still false, so the bytes are read as little-endian.
      text = Utf16FromBytes(bytes, size, bigEndian);
      break;
    case kEncodingAnsi:
    case kEncodingAnsiToo:
      text = CKivString::AtoW(reinterpret_cast<const char*>(bytes), int(size));
      break;
    default:
      known = false;
      break;
  }
  // bytes points into data, so the buffer may go only after the decoding is done.
  delete[] data;
  return known;
}

bool CTextUI::LoadFromTextFile(const wchar_t* file, int encoding) {
  ReleaseMultilineData();
  wchar_t* text = nullptr;
  // A failed read returns before SetText, which leaves the old text in place.
  if (!ReadMarkedTextFile(m_pResourceManager, file, encoding, text)) return false;
  // An empty file may decode to null, which is set as empty text.
  SetText(text ? text : L"");
  CKivString::DeleteBuffer(text);
  return true;
}

}  // namespace KivLib
