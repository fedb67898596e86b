/*
 * Turns markup text into a tree of tags and walks that tree twice, once to measure and once to
 * draw. SetText parses, RefreshTextSize cuts the text runs into pieces and fills m_aLines with
 * line heights and descents, and DrawHtmlText paints those pieces, so painting depends on an
 * earlier measure. Both walks get fonts from NodeFont and hand them down by value, while a state
 * struct carries the pen through the whole tree. Painting also records the link boxes in m_aLinks,
 * which GetFlags and DoEvent read afterwards. Fonts and images made for the markup stay with the
 * control when the text changes.
 */
#include "kivlib/basic/HtmlTextUI.h"

#include <algorithm>
#include <cwchar>

#include "kivlib/basic/TextUI.h"
#include "kivlib/core/KivFont.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/GdiSelection.h"
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/MemDC.h"

namespace KivLib {

namespace {

constexpr int kDefaultFontSize = 10;
// DT_CALCRECT makes DrawTextW compute the box without drawing, and DT_NOPREFIX keeps an ampersand
// as an ordinary character instead of an underline mark.
constexpr UINT kMeasureStyle = DT_NOPREFIX | DT_CALCRECT | DT_SINGLELINE;

// Both kinds of closer are accepted for both kinds of opener, so "<b}" is read as a bold tag.
bool IsTagEnd(wchar_t ch) { return ch == L'>' || ch == L'}'; }
bool IsTagStart(wchar_t ch) { return ch == L'<' || ch == L'{'; }
bool IsBreak(wchar_t ch) { return ch == L'\r' || ch == L'\n'; }

// Every character up to the space counts as blank, tabs and line breaks included; the terminating
// zero stops the loop.
void SkipBlanks(const wchar_t*& at) {
  while (*at && *at <= L' ') ++at;
}

// Past the next closing character, or at the end of the text.
void SkipPastTagEnd(const wchar_t*& at) {
  while (*at && !IsTagEnd(*at)) ++at;
  if (*at) ++at;
}

// Reads an optional sign and then digits, leaving the position at the first character that is
// neither. With no digits the result is 0, which callers use as "not given".
int ReadDecimal(const wchar_t*& at) {
  bool negative = false;
  if (*at == L'-' || *at == L'+') negative = *at++ == L'-';
  int value = 0;
  while (*at >= L'0' && *at <= L'9') value = value * 10 + (*at++ - L'0');
  return negative ? -value : value;
}

// Reads hex digits in either case after an optional '#', so "#ff8000" gives 0xFF8000. No digits
// give 0; beyond eight digits the earlier ones are shifted out and the last eight remain.
DWORD ReadHex(const wchar_t*& at) {
  if (*at == L'#') ++at;
  DWORD value = 0;
  for (;; ++at) {
    const wchar_t ch = *at;
    int digit;
    if (ch >= L'0' && ch <= L'9')
      digit = ch - L'0';
    else if (ch >= L'a' && ch <= L'f')
      digit = ch - L'a' + 10;
    else if (ch >= L'A' && ch <= L'F')
      digit = ch - L'A' + 10;
    else
      break;
    value = value << 4 | DWORD(digit);
  }
  return value;
}

// A word up to a blank or the closing character.
CKivString ReadWord(const wchar_t*& at) {
  const wchar_t* start = at;
  while (*at > L' ' && !IsTagEnd(*at)) ++at;
  return CKivString(start, int(at - start));
}

// The text of the two three-character sequences that stand for nothing.
bool IsDroppedSequence(const wchar_t* at) {
  // The order of the tests matters: at[2] is read only once at[1] is known to be a real character,
  // so the check does not run past the end of the text.
  if (at[0] == L'<') return (at[1] == L'{' || at[1] == L'}') && at[2] == L'>';
  if (at[0] == L'{') return (at[1] == L'<' || at[1] == L'>') && at[2] == L'}';
  return false;
}

SIZE MeasureRun(HDC dc, HFONT font, const wchar_t* text, int count, UINT style) {
  RECT box = {0, 0, 0, 0};
  CGdiSelection select(dc, font);
  ::DrawTextW(dc, text, count, &box, style);
  return {box.right - box.left, box.bottom - box.top};
}

// A missing DC or font counts as descent 0, so callers need not test for either.
int FontDescent(HDC dc, CKivFont* font) {
  if (!dc || !font) return 0;
  return font->GetTextMetric(dc)->tmDescent;
}

// An italic run leans past its box: half the space's right bearing is added after it. Fonts
// that are not TrueType have no ABC widths and add nothing.
int ItalicExtra(HDC dc, CKivFont* font) {
  if (!dc || !font || !font->IsItalic()) return 0;
  CGdiSelection select(dc, font->GetHFONT(dc));
  ABC abc = {};
  if (!::GetCharABCWidthsW(dc, L' ', L' ', &abc)) return 0;
  return int(abc.abcC) / 2;
}

}  // namespace

// The position of the measuring walk, shared by all nodes through a reference. The pen is the
// horizontal offset from the left text edge, line is an index into m_aLines, and width is the
// wrapping width, left at 0 on a single line.
struct CHtmlTextUI::MeasureState {
  HDC dc;
  int width;
  int pen;
  int line;
};

// The position of the drawing walk. The pen rectangle spans the current line from top to bottom,
// and its left edge moves on as things are drawn while its right edge stays put. Font metrics are
// taken from measureDC, and the drawing itself goes to dc.
struct CHtmlTextUI::DrawState {
  CMemDC* dc;
  HDC measureDC;
  RECT area;
  RECT clip;
  RECT pen;
  int line;
};

CHtmlTextUI::CHtmlTextUI()
    : m_bMultiLine(false), m_nLinePadding(2), m_nFileEncode(0), m_mapImages(63), m_szLastAvailable{0, 0} {
  m_uTextStyle = DT_VCENTER | DT_SINGLELINE;
  m_rcTextPadding = RECT{2, 2, 2, 2};
  EnableMouse(true);
  EnableEstimateHeight(false);
}

CHtmlTextUI::~CHtmlTextUI() {
  // The map holds plain pointers, so the bitmaps are deleted one by one through their keys before
  // the map is emptied.
  m_pTagTree.reset();
  for (int i = 0; i < m_mapImages.GetSize(); ++i)
    delete static_cast<CKivBitmap*>(m_mapImages.Find(m_mapImages[i]));
  m_mapImages.RemoveAll();
  OnHtmlEvent.Clear();
}

bool CHtmlTextUI::IsClassID(UINT id) const { return id == UICLASSID_HTMLTEXT; }
UINT CHtmlTextUI::GetClassID() const { return UICLASSID_HTMLTEXT; }

// Level 0 is this class; higher levels go to the base with one level less, so a caller can walk up
// the class names.
const wchar_t* CHtmlTextUI::GetClass(int level) const {
  return level == 0 ? L"HtmlText" : CLabelUI::GetClass(level - 1);
}

LPVOID CHtmlTextUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"HtmlText") == 0) return this;
  return CLabelUI::GetInterface(name);
}

// The cursor flag depends on the links recorded by the last paint, so a text with links gets it
// only after it has been drawn.
UINT CHtmlTextUI::GetFlags() const { return IsEnabled() && !m_aLinks.empty() ? UINT(UIFLAG_SETCURSOR) : 0u; }

// The tree is built from the stored text, not from the argument, so the base must store it first.
// Before init only the parsing is done and no size is computed.
void CHtmlTextUI::SetText(const wchar_t* text) {
  CControlUI::SetText(text);
  m_pTagTree = ParseHtmlText(m_pstrText);
  if (IsInited()) RefreshTextSize();
}

void CHtmlTextUI::SetMultiLine(bool multiLine) {
  m_bMultiLine = multiLine;
  // The flag and the DT_SINGLELINE bit change together, because measuring tests the flag but also
  // passes the style on to DrawTextW.
  m_uTextStyle = multiLine ? m_uTextStyle & ~DT_SINGLELINE : m_uTextStyle | DT_SINGLELINE;
  if (IsInited()) RefreshTextSize();
}

void CHtmlTextUI::SetLinePadding(int padding) {
  m_nLinePadding = padding;
  if (IsInited()) RefreshTextSize();
}

void CHtmlTextUI::SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle) {
  CControlUI::SetRect(rect, zoom, zoomStyle);
  // Wrapping may depend on the control's width, so the text is measured again after the base has
  // taken the new rectangle.
  RefreshTextSize();
}

bool CHtmlTextUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  static const tagATTRIBUTEROW<CHtmlTextUI> kRows[] = {
      {L"multiline", [](CHtmlTextUI& c, const wchar_t* v) { c.SetMultiLine(CKivString::GetBoolValue(v)); }},
      {L"linepadding",
       [](CHtmlTextUI& c, const wchar_t* v) { c.SetLinePadding(CKivString::GetIntValue(v)); }},
      {L"remotefile", [](CHtmlTextUI& c, const wchar_t* v) { c.SetRemoteTextFile(v); }},
      {L"fileencode",
       [](CHtmlTextUI& c, const wchar_t* v) { c.SetRemoteTextFileEncodeType(CKivString::GetIntValue(v)); }},
  };
  // The rows of this class are tried first, and a name not found there goes to the label.
  if (ApplyAttributeRow(kRows, *this, name, value)) return true;
  return CLabelUI::SetAttribute(name, value);
}

void CHtmlTextUI::DoInit() {
  CLabelUI::DoInit();
  // The file is read here and not when its attribute is set, so the file name and the encoding may
  // be given in either order.
  if (!m_strRemoteFile.IsEmpty()) LoadFromTextFile(m_strRemoteFile, m_nFileEncode);
}

// The old tree goes before the file is read. If reading fails, false is returned and nothing is
// measured or drawn until a text is set again; an empty file sets an empty text.
bool CHtmlTextUI::LoadFromTextFile(const wchar_t* file, int encoding) {
  m_pTagTree.reset();
  wchar_t* text = nullptr;
  if (!ReadMarkedTextFile(m_pResourceManager, file, encoding, text)) return false;
  SetText(text ? text : L"");
  // The buffer filled by the reader is released here, once SetText has finished with it.
  CKivString::DeleteBuffer(text);
  return true;
}

// ---- lines ----

int CHtmlTextUI::GetLineHeight(int index) const {
  return index >= 0 && index < GetLineCount() ? m_aLines[size_t(index)].height : 0;
}

int CHtmlTextUI::GetLineDescent(int index) const {
  return index >= 0 && index < GetLineCount() ? m_aLines[size_t(index)].descent : 0;
}

bool CHtmlTextUI::SetLineHeight(int index, int height) {
  // An index equal to the count is allowed because it appends; anything beyond would leave a gap
  // in the lines. Measuring therefore has to give a line its height before it moves on to the
  // next.
  if (index < 0 || index > GetLineCount()) return false;
  if (index == GetLineCount())
    m_aLines.push_back({height, 0});
  else
    m_aLines[size_t(index)].height = height;
  return true;
}

bool CHtmlTextUI::SetLineDescent(int index, int descent) {
  if (index < 0 || index > GetLineCount()) return false;
  if (index == GetLineCount())
    m_aLines.push_back({0, descent});
  else
    m_aLines[size_t(index)].descent = descent;
  return true;
}

bool CHtmlTextUI::SetLineMaxHeight(int index, int height) {
  if (index < 0 || index > GetLineCount()) return false;
  // The comparison applies only to a line that exists. At index = count the value is stored
  // whatever it is, which creates the line.
  if (index < GetLineCount() && height <= GetLineHeight(index)) return true;
  return SetLineHeight(index, height);
}

bool CHtmlTextUI::SetLineMaxDescent(int index, int descent) {
  if (index < 0 || index > GetLineCount()) return false;
  if (index < GetLineCount() && descent <= GetLineDescent(index)) return true;
  return SetLineDescent(index, descent);
}

// ---- parsing ----

std::unique_ptr<tagHTMLTAG> CHtmlTextUI::ParseHtmlText(const wchar_t* text) {
  auto root = std::make_unique<tagHTMLTAG>();
  if (!text) return root;
  // The open tags, innermost last; the root never closes.
  std::vector<tagHTMLTAG*> open = {root.get()};
  const wchar_t* at = text;
  while (*at) {
    if (IsTagStart(*at)) {
      // Only a small letter after the opening character makes a tag, so "<5" and "< b" remain
      // text.
      if (at[1] >= L'a' && at[1] <= L'z') {
        ++at;
        std::unique_ptr<tagHTMLTAG> tag = ParseTag(text, at);
        tagHTMLTAG* added = tag.get();
        open.back()->children.push_back(std::move(tag));
        // Images and indents have no content, so they are not put on the stack and need no closing
        // tag.
        if (added->type != HTMLTAG_IMAGE && added->type != HTMLTAG_INDENT) open.push_back(added);
        continue;
      }
      if (at[1] == L'/') {
        SkipPastTagEnd(at);
        // The name in a closing tag is not compared: any closer ends the innermost open tag. With
        // only the root open it is ignored.
        if (open.size() > 1) open.pop_back();
        continue;
      }
      if (IsDroppedSequence(at)) {
        at += 3;
        continue;
      }
    }
    // The first character is taken without a test, so an opening character that starts no tag
    // becomes text and the loop still moves forward. "a<5" gives two runs, "a" and "<5".
    const wchar_t* start = at++;
    while (*at && !IsTagStart(*at)) ++at;
    auto run = std::make_unique<tagHTMLTAG>();
    run->text = std::make_unique<tagHTMLTEXT>();
    run->text->text.Assign(start, int(at - start));
    open.back()->children.push_back(std::move(run));
  }
  return root;
}

// On entry the position is on the tag's letter. A tag that is not recognised keeps the container
// type, which changes neither font nor colour but still holds children and takes a closing tag.
std::unique_ptr<tagHTMLTAG> CHtmlTextUI::ParseTag(const wchar_t*, const wchar_t*& at) {
  auto tag = std::make_unique<tagHTMLTAG>();
  const wchar_t letter = *at++;
  switch (letter) {
    case L'b':
      // Bold needs a blank, a closer or the end right after the letter, so a longer word starting
      // with b is not taken for it.
      if (*at <= L' ' || IsTagEnd(*at)) tag->type = HTMLTAG_BOLD;
      break;
    case L'i':
      if (at[0] == L'm' && at[1] == L'g') {
        at += 2;
        tag->type = HTMLTAG_IMAGE;
        tag->image = std::make_unique<tagHTMLIMAGE>();
        SkipBlanks(at);
        tag->image->name = ReadWord(at);
        SkipBlanks(at);
        // A width or height that is missing or negative becomes 0, which later means the bitmap's
        // own size.
        tag->image->width = std::max(0, ReadDecimal(at));
        SkipBlanks(at);
        tag->image->height = std::max(0, ReadDecimal(at));
        // Names starting with '@' are looked up in the resource manager, so only the others get a
        // bitmap in the control's own map.
        if (!tag->image->name.IsEmpty() && tag->image->name[0] != L'@') SaveHtmlImage(tag->image->name);
      } else if (*at != L'm') {
        tag->type = HTMLTAG_ITALIC;
      }
      break;
    case L'u':
      tag->type = HTMLTAG_UNDERLINE;
      break;
    case L'c':
      tag->type = HTMLTAG_COLOR;
      SkipBlanks(at);
      tag->color = ReadHex(at);
      break;
    case L'a': {
      tag->type = HTMLTAG_LINK;
      SkipBlanks(at);
      const wchar_t* start = at;
      while (*at && !IsTagEnd(*at)) ++at;
      tag->link.Assign(start, int(at - start));
      break;
    }
    case L'f':
      tag->type = HTMLTAG_FONT;
      SkipBlanks(at);
      // A digit here selects a font of the resource manager by index, as in "{f 3}". Anything else
      // is a face name with an optional size and style words, as in "{f Arial 14 bold}"; without a
      // size, kDefaultFontSize is used.
      if (*at >= L'0' && *at <= L'9') {
        const int index = ReadDecimal(at);
        tag->font = m_pResourceManager ? m_pResourceManager->GetFont(index) : nullptr;
      } else {
        const CKivString face = ReadWord(at);
        SkipBlanks(at);
        int size = kDefaultFontSize;
        if (*at >= L'0' && *at <= L'9') size = ReadDecimal(at);
        SkipBlanks(at);
        const wchar_t* start = at;
        while (*at && !IsTagEnd(*at)) ++at;
        CKivString style(start, int(at - start));
        // The style words are searched in small letters, so their case and order do not matter.
        style.MakeLower();
        tag->font = GetHtmlFont(face, size, style.Find(L"bold") >= 0, style.Find(L"italic") >= 0,
                                style.Find(L"underline") >= 0);
      }
      break;
    case L's':
      tag->type = HTMLTAG_HIGHLIGHT;
      SkipBlanks(at);
      tag->highlightText = ReadHex(at);
      SkipBlanks(at);
      tag->highlightBack = ReadHex(at);
      // While drawing, a background of 0 means no highlight, so a colour of 0, written or left
      // out, is replaced by the system's selection colour.
      if (!tag->highlightText) tag->highlightText = CMemDC::GetSysColor(COLOR_HIGHLIGHTTEXT);
      if (!tag->highlightBack) tag->highlightBack = CMemDC::GetSysColor(COLOR_HIGHLIGHT);
      break;
    case L'x':
      tag->type = HTMLTAG_INDENT;
      SkipBlanks(at);
      tag->indent = ReadDecimal(at);
      break;
    default:
      break;
  }
  // Whatever is left inside the tag is skipped, so extra words do no harm and the position ends up
  // after the closer.
  SkipPastTagEnd(at);
  return tag;
}

// Only registers the bitmap; GetHtmlImage loads it when it is first needed. A name already in the
// map is kept, so several tags with the same image share one bitmap.
void CHtmlTextUI::SaveHtmlImage(const wchar_t* name) {
  if (m_mapImages.Find(name)) return;
  auto* image = new CKivBitmap;
  image->SetAttribute(L"name", name);
  image->SetAttribute(L"file", name);
  image->SetResourceType(BMPRESOURCE_FOLDER);
  image->SetCached(true);
  m_mapImages.Insert(name, image);
}

CKivBitmap* CHtmlTextUI::GetHtmlImage(const wchar_t* name) {
  if (IsBufferEmpty(name)) return nullptr;
  CKivBitmap* image = name[0] == L'@'
                          ? (m_pResourceManager ? m_pResourceManager->GetImage(name, true) : nullptr)
                          : static_cast<CKivBitmap*>(m_mapImages.Find(name));
  if (!image) return nullptr;
  // A bitmap without bits is loaded now. If that fails null is returned, and the next measure or
  // paint tries again.
  if (!image->GetBits() && (!m_pResourceManager || !image->LoadBitmapFromResource(m_pResourceManager)))
    return nullptr;
  return image;
}

CKivFont* CHtmlTextUI::GetHtmlFont(const wchar_t* face, int size, bool bold, bool italic, bool underline) {
  if (IsBufferEmpty(face)) {
    CKivFont* own = GetFont(nullptr);
    face = own ? own->GetFaceName() : nullptr;
    if (IsBufferEmpty(face)) return nullptr;
  }
  // Fonts with equal values are shared. The vector holds pointers, so a font already handed to a
  // tag keeps its address when more are added.
  for (const std::unique_ptr<CKivFont>& font : m_aFonts)
    if (font->IsEqual(face, size, bold, italic, underline)) return font.get();
  auto font = std::make_unique<CKivFont>();
  // A font that could not be made is not stored. Null goes back to the caller, and NodeFont then
  // keeps the inherited font.
  if (!font->CopyFont(face, size, bold, italic, underline, false)) return nullptr;
  m_aFonts.push_back(std::move(font));
  return m_aFonts.back().get();
}

// Changes one property of the inherited font and keeps the others, so italic inside bold becomes
// bold italic. A font tag replaces the inherited font altogether, unless it has none.
CKivFont* CHtmlTextUI::NodeFont(const tagHTMLTAG& node, CKivFont* inherited) {
  if (node.type == HTMLTAG_FONT) return node.font ? node.font : inherited;
  if (!inherited) return nullptr;
  const wchar_t* face = inherited->GetFaceName();
  const int size = inherited->GetFontSize();
  const bool bold = inherited->IsBold();
  const bool italic = inherited->IsItalic();
  const bool underline = inherited->IsUnderline();
  CKivFont* changed = nullptr;
  switch (node.type) {
    case HTMLTAG_BOLD:
      changed = GetHtmlFont(face, size, true, italic, underline);
      break;
    case HTMLTAG_ITALIC:
      changed = GetHtmlFont(face, size, bold, true, underline);
      break;
    case HTMLTAG_UNDERLINE:
    // A link is drawn underlined, so it needs the same font as an underline tag.
    case HTMLTAG_LINK:
      changed = GetHtmlFont(face, size, bold, italic, true);
      break;
    default:
      return inherited;
  }
  return changed ? changed : inherited;
}

// ---- measuring ----

bool CHtmlTextUI::RefreshTextPos() { return RefreshTextSize(); }

// Measures the whole tree from scratch and sets the text rectangle. It returns false without a
// manager or a tree, or when a multi-line control has no width yet to wrap to.
bool CHtmlTextUI::RefreshTextSize() {
  if (!m_pManager || !m_pTagTree) return false;
  int width = 0;
  if (m_bMultiLine) {
    // A fixed width takes precedence over the current one. With 200 and paddings of 2 on each
    // side, lines wrap at 196.
    const int whole = m_nFixedWidth > 0 ? m_nFixedWidth : GetWidth();
    if (whole <= 0) return false;
    width = whole - m_rcTextPadding.left - m_rcTextPadding.right;
  }
  m_aLines.clear();
  MeasureState state = {GetMeasureTextDC(), width, 0, 0};
  if (state.dc) MeasureHtmlText(*m_pTagTree, GetFont(nullptr), state);
  const int left = m_rcTextPadding.left;
  const int top = m_rcTextPadding.top;
  if (m_bMultiLine) {
    int height = 0;
    for (const tagHTMLLINE& line : m_aLines) height += line.height;
    // Padding lies between lines only: three lines of 16 with padding 2 make 48 + 4 = 52.
    if (!m_aLines.empty()) height += (GetLineCount() - 1) * m_nLinePadding;
    SetTextRect(left, top, left + width, top + height);
  } else {
    SetTextRect(left, top, left + state.pen, top + GetLineHeight(0));
  }
  return true;
}

void CHtmlTextUI::MeasureHtmlText(tagHTMLTAG& node, CKivFont* font, MeasureState& state) {
  font = NodeFont(node, font);
  if (node.type == HTMLTAG_IMAGE)
    MeasureImageTag(node, state);
  else if (node.type == HTMLTAG_INDENT)
    MeasureXIndentTag(node, state);
  else if (node.text)
    MeasureTextTag(node, font, state);
  // The children of an indent are parts made by its own measuring and already counted, so the walk
  // must not go through them again.
  if (node.type == HTMLTAG_INDENT) return;
  for (std::unique_ptr<tagHTMLTAG>& child : node.children) MeasureHtmlText(*child, font, state);
}

void CHtmlTextUI::MeasureTextTag(tagHTMLTAG& node, CKivFont* font, MeasureState& state) {
  tagHTMLTEXT& text = *node.text;
  // Nodes are measured again after every change of size, so the pieces of the last measure are
  // dropped first.
  text.pieces.clear();
  HFONT hfont = font ? font->GetHFONT(state.dc) : nullptr;
  const SIZE whole = MeasureRun(state.dc, hfont, text.text, text.text.GetLength(), kMeasureStyle);
  text.lineHeight = whole.cy;
  const int extra = ItalicExtra(state.dc, font);
  if (!m_bMultiLine) {
    // On a single line the whole run is one piece, one pixel wider than its measured text.
    text.pieces.push_back({false, 0, text.text.GetLength(), whole.cx + 1});
    state.pen += whole.cx + 1;
    SetLineMaxHeight(0, whole.cy);
    SetLineMaxDescent(0, FontDescent(state.dc, font));
  } else {
    MeasureMultlineTagText(text, font, state);
  }
  state.pen += extra;
}

// Splits one run into pieces that fit the width, starting at the pen left by the run before it.
// Each line it touches grows to the largest height and descent found on it, so runs in different
// fonts can share a line.
void CHtmlTextUI::MeasureMultlineTagText(tagHTMLTEXT& text, CKivFont* font, MeasureState& state) {
  HDC dc = state.dc;
  HFONT hfont = font ? font->GetHFONT(dc) : nullptr;
  const int width = state.width;
  const int descent = FontDescent(dc, font);
  const int maxChar = font ? int(font->GetTextMetric(dc)->tmMaxCharWidth) : 0;
  const wchar_t* chars = text.text;
  const int length = text.text.GetLength();
  auto growLine = [&](int height, int lineDescent) {
    SetLineMaxHeight(state.line, height);
    SetLineMaxDescent(state.line, lineDescent);
  };
  if (2 * maxChar >= width) {
    // Too narrow for any two characters: one character a line.
    for (int i = 0; i < length;) {
      // A carriage return and the line feed after it count as one step, so the pair does not
      // produce two lines.
      const int end = chars[i] == L'\r' && chars[i + 1] == L'\n' ? i + 2 : i + 1;
      if (state.pen > 0) ++state.line;
      text.pieces.push_back({state.pen > 0, i, end, width});
      growLine(text.lineHeight, descent);
      // The pen is set to the right edge, which sends the next character, or the next run, to a
      // new line.
      state.pen = width;
      i = end;
    }
    return;
  }
  const SIZE whole = MeasureRun(dc, hfont, chars, length, kMeasureStyle);
  if (whole.cx <= width - state.pen && !::wcschr(chars, L'\n')) {
    text.pieces.push_back({false, 0, length, whole.cx + 1});
    state.pen += whole.cx + 1;
    growLine(whole.cy, descent);
    return;
  }
  const UINT charStyle = m_uTextStyle | DT_NOPREFIX | DT_CALCRECT;
  int start = 0;
  int pieceWidth = 0;
  bool startsLine = false;
  for (int i = 0; i < length; ++i) {
    // The break belongs to the piece it ends. That piece takes the full width, and the text after
    // it starts on the next line at the left edge.
    if (chars[i] == L'\r') {
      const int end = chars[i + 1] == L'\n' ? i + 2 : i + 1;
      text.pieces.push_back({startsLine, start, end, width});
      growLine(text.lineHeight, descent);
      ++state.line;
      state.pen = 0;
      start = end;
      pieceWidth = 0;
      startsLine = true;
      // The loop adds one, so this continues at the first character after the break.
      i = end - 1;
      continue;
    }
    const SIZE one = MeasureRun(dc, hfont, chars + i, 1, charStyle);
    // With a width of 100, the pen at 90 and characters 8 wide, the first gives 98 and fits; the
    // second gives 106, so the piece ends before it and the second opens the next line.
    if (state.pen + pieceWidth + one.cx > width) {
      // When the very first character of the run does not fit, there is nothing to close and no
      // empty piece is added.
      if (i > start) text.pieces.push_back({startsLine, start, i, pieceWidth});
      ++state.line;
      state.pen = 0;
      start = i;
      pieceWidth = 0;
      startsLine = true;
    }
    pieceWidth += one.cx;
    growLine(one.cy, descent);
  }
  // A run that ends with a break has nothing left here; the line has already moved on and the pen
  // is at 0 for the next node.
  if (length > start) text.pieces.push_back({startsLine, start, length, pieceWidth});
  state.pen += pieceWidth;
}

void CHtmlTextUI::MeasureImageTag(tagHTMLTAG& node, MeasureState& state) {
  // The flag may still be set from an earlier measure at another width.
  node.newLine = false;
  tagHTMLIMAGE& image = *node.image;
  int width = image.width;
  int height = image.height;
  // The bitmap is needed only for a missing dimension. If it cannot be loaded, the image takes no
  // room.
  if (width == 0 || height == 0) {
    CKivBitmap* bitmap = GetHtmlImage(image.name);
    if (!bitmap) return;
    if (width == 0) width = bitmap->GetWidth();
    if (height == 0) height = bitmap->GetHeight();
  }
  if (width == 0) return;
  if (!m_bMultiLine) {
    // The pen advances as drawing does, so the measured width holds the image.
    SetLineMaxHeight(0, height);
    state.pen += width;
    return;
  }
  // At width 100 with the pen at 70, an image 40 wide would reach 110, so it moves to the next
  // line and leaves the pen at 40.
  if (state.width < state.pen + width) {
    node.newLine = true;
    ++state.line;
    SetLineMaxHeight(state.line, height);
    state.pen = width < state.width ? width : 0;
    return;
  }
  state.pen += width;
  SetLineMaxHeight(state.line, height);
}

// An indent that passes the right edge is carried over to the next line. At width 100 with the pen
// at 80, an indent of 30 becomes an ending part of 20 and a starting part of 10, and the pen
// continues at 10 on the new line.
void CHtmlTextUI::MeasureXIndentTag(tagHTMLTAG& node, MeasureState& state) {
  // The parts depend on the pen and the width, so those of the last measure are removed first.
  node.children.clear();
  const int indent = node.indent;
  if (indent == 0) return;
  if (!m_bMultiLine || state.pen + indent <= state.width) {
    state.pen += indent;
    return;
  }
  auto ending = std::make_unique<tagHTMLTAG>();
  ending->type = HTMLTAG_INDENT;
  ending->indent = state.width - state.pen;
  auto starting = std::make_unique<tagHTMLTAG>();
  starting->type = HTMLTAG_INDENT;
  starting->indent = state.pen + indent - state.width;
  starting->newLine = true;
  node.children.push_back(std::move(ending));
  node.children.push_back(std::move(starting));
  ++state.line;
  state.pen = state.pen + indent - state.width;
}

SIZE CHtmlTextUI::EstimateSize(SIZE available) {
  SIZE size = GetFixedSize();
  // Layout may ask repeatedly with the same size, so the text is measured here only when the
  // available size differs from the last one.
  if ((m_bEstimateWidth || m_bEstimateHeight) &&
      (available.cx != m_szLastAvailable.cx || available.cy != m_szLastAvailable.cy)) {
    m_szLastAvailable = available;
    RefreshTextSize();
  }
  // A fixed height wins over the text's height, as a fixed width does below.
  if (m_bEstimateHeight && m_nFixedHeight == 0) {
    const int padding = m_rcTextPadding.top + m_rcTextPadding.bottom;
    if (m_bMultiLine && !m_aLines.empty()) {
      int height = 0;
      for (const tagHTMLLINE& line : m_aLines) height += line.height;
      size.cy = padding + height + (GetLineCount() - 1) * m_nLinePadding;
    } else if (!m_bMultiLine && GetTextHeight() != 0) {
      size.cy = padding + GetTextHeight();
    }
  }
  if (m_bEstimateWidth && m_nFixedWidth == 0 && GetTextWidth() != 0)
    size.cx = m_rcTextPadding.left + m_rcTextPadding.right + GetTextWidth();
  return size;
}

// ---- events ----

void CHtmlTextUI::DoEvent(tagUIEVENT& event) {
  // With the mouse disabled, the mouse events in this range go to the parent and the links do not
  // react.
  if (!IsMouseEnabled() && event.type >= UIEVENT_MOUSEMOVE && event.type <= UIEVENT_SCROLLWHEEL) {
    DoParentEvent(event);
    return;
  }
  const tagHTMLLINK* hit = nullptr;
  // Boxes are tested against the last paint, and the first link that contains the point is taken.
  if (event.type == UIEVENT_SETCURSOR || event.type == UIEVENT_BUTTONUP) {
    for (const tagHTMLLINK& link : m_aLinks)
      for (const RECT& rect : link.rects)
        if (!hit && ::PtInRect(&rect, event.point)) hit = &link;
  }
  if (hit && event.type == UIEVENT_SETCURSOR) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    return;
  }
  // On a disabled control the release is not reported as a link click and goes to the base like
  // other events.
  if (hit && event.type == UIEVENT_BUTTONUP && IsEnabled()) {
    // A copy: a receiver may set a new text, which rebuilds the links.
    const CKivString target(hit->target);
    Notify(UINOTIFY_LINKCLICK, reinterpret_cast<WPARAM>(target.GetData()), 0);
    return;
  }
  CControlUI::DoEvent(event);
}

// ---- painting ----

void CHtmlTextUI::PaintText(CMemDC* dc, const RECT& rect, bool) {
  if (!dc || IsBufferEmpty(m_pstrText)) return;
  DrawHtmlText(dc, ShrinkRect(rect, m_rcTextPadding), m_rcPaint, GetTextPaintColor(), 0);
}

// Draws into a temporary surface the size of the padded area and then blends it into the given DC.
// Nothing is done when the padding leaves no room.
void CHtmlTextUI::PaintText(HDC dc, const RECT& rect, bool) {
  if (!dc || IsBufferEmpty(m_pstrText)) return;
  const RECT padded = ShrinkRect(rect, m_rcTextPadding);
  const int width = padded.right - padded.left;
  const int height = padded.bottom - padded.top;
  if (width <= 0 || height <= 0) return;
  CMemDC surface;
  if (!surface.Create(dc, UINT(width), UINT(height))) return;
  const RECT local = {0, 0, width, height};
  DrawHtmlText(&surface, local, local, GetTextPaintColor(), 0);
  // The boxes were recorded relative to the surface, so they are moved by its position to match
  // the mouse coordinates that DoEvent tests.
  for (tagHTMLLINK& link : m_aLinks)
    for (RECT& box : link.rects) ::OffsetRect(&box, padded.left, padded.top);
  surface.AlphaBlend(dc, padded.left, padded.top, width, height, 0, 0, width, height, 255);
}

void CHtmlTextUI::DrawHtmlText(CMemDC* dc, const RECT& area, const RECT& clip, DWORD color,
                               DWORD background) {
  if (!m_pTagTree) return;
  // The links are collected anew by each paint, so boxes from an earlier layout cannot be hit.
  m_aLinks.clear();
  RECT box = area;
  // A single line is centred vertically: in a box 30 high, a line of 20 starts 5 below the top.
  if (!m_bMultiLine) box.top += (box.bottom - box.top - GetLineHeight(0)) / 2;
  DrawState state = {
      dc, GetMeasureTextDC(), box, clip, {box.left, box.top, box.right, box.top + GetLineHeight(0)}, 0};
  DrawHtmlText(*m_pTagTree, GetFont(nullptr), color, background, nullptr, state);
}

// The new line starts below the bottom of the old one, so line must be increased before its height
// is read from m_aLines.
void CHtmlTextUI::StartDrawLine(DrawState& state, int left) {
  state.pen.left = left;
  state.pen.top = state.pen.bottom + m_nLinePadding;
  ++state.line;
  state.pen.bottom = state.pen.top + GetLineHeight(state.line);
}

// Font, colours and link are passed by value, so a tag's effect ends with its subtree and the next
// sibling gets the parent's values back. The state is a reference, so the pen keeps moving on
// across nodes.
void CHtmlTextUI::DrawHtmlText(tagHTMLTAG& node, CKivFont* font, DWORD color, DWORD background,
                               tagHTMLLINK* link, DrawState& state) {
  font = NodeFont(node, font);
  switch (node.type) {
    case HTMLTAG_COLOR:
      color = node.color;
      break;
    case HTMLTAG_LINK:
      m_aLinks.push_back({node.link, {}});
      // Images and runs below this node add their boxes to this link; a link nested inside takes
      // over for its own subtree.
      link = &m_aLinks.back();
      if (m_pResourceManager) color = m_pResourceManager->GetDefaultLinkFontColor();
      break;
    case HTMLTAG_HIGHLIGHT:
      color = node.highlightText;
      background = node.highlightBack;
      break;
    case HTMLTAG_INDENT:
      if (node.children.empty()) {
        // The indent takes room on the line; the line's right edge stays where measuring put it.
        state.pen.left += node.indent;
      } else {
        // Of a split indent only the starting part matters here, because the ending part just
        // filled up the line being left.
        for (const std::unique_ptr<tagHTMLTAG>& part : node.children)
          if (part->newLine) StartDrawLine(state, state.area.left + part->indent);
      }
      return;
    default:
      break;
  }
  if (node.text) {
    const tagHTMLTEXT& text = *node.text;
    const int extra = ItalicExtra(state.measureDC, font);
    const int fontDescent = FontDescent(state.measureDC, font);
    // DrawTextW honours DT_BOTTOM only together with DT_SINGLELINE, which is added back because
    // the multi-line style lacks it.
    const UINT style = ((m_uTextStyle & ~DT_VCENTER) | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
    for (const tagHTMLPIECE& piece : text.pieces) {
      if (m_bMultiLine && piece.width > state.pen.right - state.pen.left)
        StartDrawLine(state, state.area.left);
      const wchar_t* chars = text.text.GetData() + piece.start;
      int count = piece.end - piece.start;
      // A piece that begins with a line break has nothing to show, but the pen below still moves
      // by its width.
      if (count > 0 && !IsBreak(chars[0])) {
        while (count > 0 && IsBreak(chars[count - 1])) --count;
        // The bottom is raised by the difference of the descents so that fonts of different sizes
        // share a baseline. With the line's bottom at 40, a line descent of 6 and a font descent
        // of 4, the text box ends at 38.
        const RECT box = {state.pen.left, state.pen.bottom - GetLineHeight(state.line),
                          state.pen.left + piece.width + extra,
                          state.pen.bottom - (GetLineDescent(state.line) - fontDescent)};
        if (background)
          state.dc->DrawAlphaAllSelText(box, state.clip, chars, count, color, font, style, background);
        else
          state.dc->DrawAlphaText(box, state.clip, chars, count, color, font, style);
        if (link) link->rects.push_back(box);
      }
      state.pen.left += piece.width + extra;
    }
  }
  if (node.type == HTMLTAG_IMAGE) {
    if (node.newLine) StartDrawLine(state, state.area.left);
    if (CKivBitmap* bitmap = GetHtmlImage(node.image->name)) {
      const int width = node.image->width ? node.image->width : bitmap->GetWidth();
      const int height = node.image->height ? node.image->height : bitmap->GetHeight();
      // An image stands on the bottom of the line, not on the baseline of the text.
      const RECT box = {state.pen.left, state.pen.bottom - height, state.pen.left + width, state.pen.bottom};
      bitmap->DrawBitmap(state.dc->GetHDC(), box, state.clip, bitmap->GetPaintData(), 255);
      if (link) link->rects.push_back(box);
      state.pen.left += width;
    }
  }
  // The children come after the node's own content, in the order of the text, which is also the
  // order in which they were measured.
  for (std::unique_ptr<tagHTMLTAG>& child : node.children)
    DrawHtmlText(*child, font, color, background, link, state);
}

}  // namespace KivLib
