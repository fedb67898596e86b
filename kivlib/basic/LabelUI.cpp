/*
 * Keeps one text with its style, padding, measured size and origin, and draws it. RefreshTextSize
 * stores what MeasureText finds, RefreshTextPos derives the origin from that size and the
 * alignment bits, and EstimateSize turns it into the size the label asks for. A stored size of
 * zero stands for not measured yet and leads to a new measurement. Painting does not use the
 * stored origin: it hands the style bits and the padded rectangle to the drawing call, while the
 * origin serves the character positions.
 */
#include "kivlib/basic/LabelUI.h"

#include <cstdlib>
#include <cwchar>

#include "kivlib/core/KivFont.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/window/RenderEngine.h"

namespace KivLib {

namespace {

// DT_LEFT and DT_TOP are 0, so clearing one of these masks is how left or top is chosen.
constexpr unsigned kHorizontalAlign = DT_CENTER | DT_RIGHT;
constexpr unsigned kVerticalAlign = DT_VCENTER | DT_BOTTOM;

bool Contains(const wchar_t* text, const wchar_t* part) { return text && ::wcsstr(text, part); }

}  // namespace

CLabelUI::CLabelUI() : m_uTextStyle(DT_VCENTER | DT_SINGLELINE), m_rcTextPadding{2, 2, 2, 2} {
  EnableMouse(false);
}

CLabelUI::~CLabelUI() {}

bool CLabelUI::IsClassID(UINT id) const { return id == UICLASSID_LABEL; }
UINT CLabelUI::GetClassID() const { return UICLASSID_LABEL; }

const wchar_t* CLabelUI::GetClass(int level) const {
  return level == 0 ? L"Label" : level == 1 ? L"Control" : nullptr;
}

LPVOID CLabelUI::GetInterface(const wchar_t* name) {
  if (name && (::wcscmp(name, L"Label") == 0 || ::wcscmp(name, L"Control") == 0)) return this;
  return nullptr;
}

// ---- style, colours and padding ----

void CLabelUI::SetTextStyle(unsigned style) {
  m_uTextStyle = style;
  // Until the control is inited only the bits are stored; DoInit computes the position from them.
  if (IsInited()) {
    RefreshTextPos();
    NeedUpdatePos();
  }
}

// Adds before it removes, so a bit given in both ends up cleared. SetTextStyle(DT_RIGHT,
// DT_CENTER) turns a centred label into a right-aligned one with a single refresh.
void CLabelUI::SetTextStyle(unsigned add, unsigned remove) {
  if (add) m_uTextStyle |= add;
  if (remove) m_uTextStyle &= ~remove;
  if (IsInited()) {
    RefreshTextPos();
    NeedUpdatePos();
  }
}

unsigned CLabelUI::GetTextStyle() const { return m_uTextStyle; }
void CLabelUI::SetTextColor(DWORD color) { m_dwTextColor = color; }
DWORD CLabelUI::GetTextColor() const { return m_dwTextColor; }
void CLabelUI::SetDisabledTextColor(DWORD color) { m_dwDisabledTextColor = color; }
DWORD CLabelUI::GetDisabledTextColor() const { return m_dwDisabledTextColor; }
RECT CLabelUI::GetTextPadding() const { return m_rcTextPadding; }

void CLabelUI::SetTextPadding(long left, long top, long right, long bottom) {
  SetTextPadding(RECT{left, top, right, bottom});
}

void CLabelUI::SetTextPadding(RECT padding) {
  m_rcTextPadding = padding;
  if (IsInited()) {
    RefreshTextPos();
    NeedUpdatePos();
  }
}

// Looks for the words inside the value, left first; an empty value means left and an unknown one
// changes nothing. Centre and right clear each other's bit, since RefreshTextPos lets right win if
// both are set.
void CLabelUI::SetTextAlign(const wchar_t* align) {
  if (IsBufferEmpty(align) || Contains(align, L"left"))
    m_uTextStyle &= ~kHorizontalAlign;
  else if (Contains(align, L"center"))
    m_uTextStyle = (m_uTextStyle | DT_CENTER) & ~DT_RIGHT;
  else if (Contains(align, L"right"))
    m_uTextStyle = (m_uTextStyle | DT_RIGHT) & ~DT_CENTER;
}

void CLabelUI::SetTextVAlign(const wchar_t* align) {
  if (Contains(align, L"top"))
    m_uTextStyle &= ~kVerticalAlign;
  else if (IsBufferEmpty(align) || Contains(align, L"middle"))
    m_uTextStyle = (m_uTextStyle | DT_VCENTER) & ~DT_BOTTOM;
  else if (Contains(align, L"bottom"))
    m_uTextStyle = (m_uTextStyle | DT_BOTTOM) & ~DT_VCENTER;
}

// The ellipsis bits act on drawing alone: MeasureText does not pass them on, so the measured width
// stays that of the full text.
void CLabelUI::EnableTextEndEllipsis(bool enable) {
  m_uTextStyle = enable ? m_uTextStyle | DT_END_ELLIPSIS : m_uTextStyle & ~DT_END_ELLIPSIS;
}

void CLabelUI::EnableTextPathEllipsis(bool enable) {
  m_uTextStyle = enable ? m_uTextStyle | DT_PATH_ELLIPSIS : m_uTextStyle & ~DT_PATH_ELLIPSIS;
}

void CLabelUI::SetFontAliasName(const wchar_t* alias) {
  CControlUI::SetFontAliasName(alias);
  if (IsInited()) {
    RefreshTextSize();
    NeedUpdatePos();
  }
}

void CLabelUI::SetText(const wchar_t* text) {
  if (IsTextEqual(m_pstrText, text)) return;
  CControlUI::SetText(text);
  // Drops the old text's size, so that a label not yet inited is measured when EstimateSize or
  // RefreshTextPos needs it.
  SetTextSize(0, 0);
  if (IsInited()) {
    RefreshTextSize();
    RefreshTextPos();
    NeedUpdatePos();
  }
}

void CLabelUI::SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle) {
  CControlUI::SetRect(rect, zoom, zoomStyle);
  // Size before position: the right, centre and bottom cases subtract the text's size.
  RefreshTextSize();
  RefreshTextPos();
}

void CLabelUI::DoInit() {
  CControlUI::DoInit();
  RefreshTextPos();
}

// ---- attributes ----

bool CLabelUI::SaveAttribute(const wchar_t* name, const wchar_t* value) {
  if (name && ::wcscmp(name, L"text") == 0) return SaveAttributeToArray(name, value);
  return CControlUI::SaveAttribute(name, value);
}

bool CLabelUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  // Built once, on the first call, and shared by all labels. The plusdrawtext row accepts its
  // value and does nothing with it.
  static const tagATTRIBUTEROW<CLabelUI> kRows[] = {
      {L"align", [](CLabelUI& c, const wchar_t* v) { c.SetTextAlign(v); }},
      {L"valign", [](CLabelUI& c, const wchar_t* v) { c.SetTextVAlign(v); }},
      {L"endellipsis",
       [](CLabelUI& c, const wchar_t* v) { c.EnableTextEndEllipsis(CKivString::GetBoolValue(v)); }},
      {L"pathellipsis",
       [](CLabelUI& c, const wchar_t* v) { c.EnableTextPathEllipsis(CKivString::GetBoolValue(v)); }},
      {L"fontalias", [](CLabelUI& c, const wchar_t* v) { c.SetFontAliasName(v); }},
      {L"plusdrawtext", [](CLabelUI&, const wchar_t*) {}},
      {L"textcolor", [](CLabelUI& c, const wchar_t* v) { c.SetTextColor(CKivString::GetColorValue(v)); }},
      {L"disabledtextcolor",
       [](CLabelUI& c, const wchar_t* v) { c.SetDisabledTextColor(CKivString::GetColorValue(v)); }},
      {L"textpadding", [](CLabelUI& c, const wchar_t* v) { c.SetTextPadding(CKivString::GetRectValue(v)); }},
  };
  if (ApplyAttributeRow(kRows, *this, name, value)) return true;
  return CControlUI::SetAttribute(name, value);
}

bool CLabelUI::GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) {
  if (!name || !value) return false;
  // Gives the whole style word, vertical and ellipsis bits included.
  if (::wcscmp(name, L"align") == 0) return GetXValue(value, static_cast<unsigned int>(m_uTextStyle));
  if (::wcscmp(name, L"endellipsis") == 0) return GetXValue(value, IsTextEndEllipsis());
  if (::wcscmp(name, L"fontalias") == 0) return GetXValue(value, m_pstrFontAlias ? m_pstrFontAlias : L"");
  if (::wcscmp(name, L"textcolor") == 0) return GetXValue(value, GetTextColor(), true);
  if (::wcscmp(name, L"disabledtextcolor") == 0) return GetXValue(value, GetDisabledTextColor(), true);
  if (::wcscmp(name, L"textpadding") == 0) return GetXValue(value, GetTextPadding());
  return CControlUI::GetAttributeValue(name, value);
}

// ---- measuring ----

SIZE CLabelUI::MeasureText(const wchar_t* text) {
  // DT_CALCRECT fits the box to the text and draws nothing. The box starts at the origin, so its
  // right and bottom edges are the size.
  RECT box = {0, 0, 9999, 9999};
  if (m_nFixedWidth > 0) box.right = m_nFixedWidth;
  if (m_nFixedHeight > 0) box.bottom = m_nFixedHeight;
  HDC dc = GetMeasureTextDC();
  if (!dc) return SIZE{0, 0};
  CKivFont* font = GetFont(nullptr);
  CRenderEngine::DrawNormalText(dc, box, text, 0, font ? font->GetHFONT(dc) : nullptr, DT_CALCRECT, 0);
  return SIZE{box.right, box.bottom};
}

int CLabelUI::FontLineHeight() {
  HDC dc = GetMeasureTextDC();
  CKivFont* font = GetFont(nullptr);
  return dc && font ? font->GetTextMetricHeight(dc) : 0;
}

bool CLabelUI::RefreshTextSize() {
  if (!IsBufferEmpty(m_pstrText)) {
    const SIZE size = MeasureText(m_pstrText);
    SetTextSize(size.cx, size.cy);
  } else {
    // An empty text still takes up a line: a line of 16 with padding 2 above and below stores 0 by
    // 20. Unlike the height of a measured text, this one includes the padding.
    SetTextSize(0, FontLineHeight() + m_rcTextPadding.top + m_rcTextPadding.bottom);
  }
  return true;
}

// Positions count from the control's own corner. With width 100, padding 2 on each side and a text
// 41 wide, right gives 100 - 2 - 41 = 57, and centre gives 55 halved and cut to 27, plus 2 = 29. A
// text 121 wide centres at -12 + 2 = -10 and sticks out on both sides.
bool CLabelUI::RefreshTextPos() {
  const int width = GetWidth();
  const int height = GetHeight();
  const RECT& pad = m_rcTextPadding;
  int x = pad.left;
  int y = pad.top;
  if (width > 0) {
    if (m_uTextStyle & DT_RIGHT)
      x = width - pad.right - GetTextWidth();
    else if (m_uTextStyle & DT_CENTER)
      x = HalfToward0(width - pad.right - GetTextWidth() - pad.left) + pad.left;
  }
  if (height > 0) {
    if (GetTextHeight() == 0) RefreshTextSize();
    // Height 30, padding 2 and 2, text 17: 9 / 2 + 2 puts the top at 6.
    if (m_uTextStyle & DT_VCENTER)
      y = (height - pad.bottom - pad.top - GetTextHeight()) / 2 + pad.top;
    else if (m_uTextStyle & DT_BOTTOM)
      y = height - pad.bottom - GetTextHeight();
  }
  SetTextPos(x, y);
  return true;
}

// The available size is not used. A fixed width or height wins over the text's, and an empty text
// asks for the fixed size alone. A text 41 wide with padding 2 and 2 asks for 45.
SIZE CLabelUI::EstimateSize(SIZE) {
  SIZE size = GetFixedSize();
  if ((!m_bEstimateWidth && !m_bEstimateHeight) || IsBufferEmpty(m_pstrText)) return size;
  if (GetTextWidth() == 0) RefreshTextSize();
  if (m_bEstimateWidth && m_nFixedWidth == 0 && GetTextWidth() != 0)
    size.cx = GetTextWidth() + m_rcTextPadding.left + m_rcTextPadding.right;
  if (m_bEstimateHeight && m_nFixedHeight == 0) {
    int height = GetTextHeight();
    if (height == 0 && m_pResourceManager && m_pManager)
      height = m_pResourceManager->GetDefaultTextMetricHeight(m_pManager->GetPaintDC());
    size.cy = height + m_rcTextPadding.top + m_rcTextPadding.bottom;
  }
  return size;
}

POINT CLabelUI::GetCharacterPosition(int index) {
  const int lineHeight = FontLineHeight();
  const int length = GetTextLength();
  if (length > 0 && index != 0) {
    // The prefix is cut within the text, so an index past its end measures the whole of it.
    const int cut = index < 0 ? 0 : index > length ? length : index;
    // A character's offset is the width of the text before it: index 3 of "label" measures "lab".
    const SIZE measured = MeasureText(CKivString(m_pstrText).Left(cut).GetData());
    return POINT{GetTextX() + measured.cx,
                 measured.cy >= lineHeight ? measured.cy - lineHeight : measured.cy};
  }
  return POINT{GetTextX() + 1, lineHeight};
}

// Measures one prefix per step and stops at the first position farther away than the best so far,
// which relies on positions rising from left to right. On a tie the later index wins: positions 3,
// 10 and 18 with a point at 14 give distances 11, 4 and 4, and the answer 2. A point over 4096
// pixels from the first position gives 0.
int CLabelUI::GetClosestCharacter(POINT point) {
  int best = 4096;
  int answer = 0;
  const int length = GetTextLength();
  for (int i = 0; i <= length; ++i) {
    const int distance = std::abs(GetCharacterPosition(i).x - point.x);
    if (distance > best) break;
    best = distance;
    answer = i;
  }
  return answer;
}

// ---- painting ----

void CLabelUI::DrawLabelText(CMemDC* dc, RECT rect, const wchar_t* text, DWORD color, UINT style,
                             bool alpha) {
  if (!dc) return;
  CKivFont* font = GetFont(nullptr);
  if (alpha)
    dc->DrawAlphaText(rect, m_rcPaint, text, -1, color, font, style);
  else
    dc->DrawNormalText(rect, text, color, font, style);
}

void CLabelUI::DrawLabelText(HDC dc, RECT rect, const wchar_t* text, DWORD color, UINT style, bool alpha) {
  CKivFont* font = GetFont(nullptr);
  HFONT hfont = font ? font->GetHFONT(dc) : nullptr;
  if (alpha)
    CRenderEngine::DrawAlphaText(dc, rect, text, color, hfont, style, 0);
  else
    CRenderEngine::DrawNormalText(dc, rect, text, color, hfont, style, 0);
}

// DT_SINGLELINE is forced because DT_VCENTER and DT_BOTTOM count only for single-line text, and
// SetTextStyle may have dropped it.
void CLabelUI::PaintText(CMemDC* dc, const RECT& rect, bool alpha) {
  if (IsBufferEmpty(m_pstrText)) return;
  DrawLabelText(dc, ShrinkRect(rect, m_rcTextPadding), m_pstrText, GetTextPaintColor(),
                m_uTextStyle | DT_SINGLELINE, alpha);
}

void CLabelUI::PaintText(HDC dc, const RECT& rect, bool alpha) {
  if (IsBufferEmpty(m_pstrText)) return;
  DrawLabelText(dc, ShrinkRect(rect, m_rcTextPadding), m_pstrText, GetTextPaintColor(),
                m_uTextStyle | DT_SINGLELINE, alpha);
}

}  // namespace KivLib
