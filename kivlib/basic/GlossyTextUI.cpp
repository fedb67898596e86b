/*
 * Draws a label whose text can carry a glossy border and a shadow. Attributes fill in the effect
 * settings, EstimateSize makes room for the offsets, and PaintText hands everything to the memory
 * DC in one call. The effects belong to the alpha path; without alpha the same text is drawn
 * plainly.
 */
#include "kivlib/basic/GlossyTextUI.h"

#include <algorithm>
#include <cwchar>

#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/MemDC.h"

namespace KivLib {

namespace {

int Unsigned(const wchar_t* value) { return int(CKivString::GetUintValue(value)); }

// Two signed numbers, x then y, with one character between them; (0, 0) for an empty value.
POINT SignedPair(const wchar_t* value) {
  POINT point = {0, 0};
  if (!value || !*value) return point;
  wchar_t* end = nullptr;
  point.x = ::wcstol(value, &end, 10);
  // The first number stops at the separator and the second starts one character later: "4,-2"
  // gives (4, -2), while "4" alone leaves y at 0.
  if (end && *end) point.y = ::wcstol(end + 1, nullptr, 10);
  return point;
}

}  // namespace

CGlossyTextUI::CGlossyTextUI()
    : m_nGlossyLight(0),
      m_nGlossyBorder(0),
      m_nGlossyRadius(0),
      m_nShadowType(0),
      m_nShadowAdjustType(0),
      m_dwShadowAdjustColor(0),
      m_ptGlossy{0, 0},
      m_ptShadow{0, 0} {}

CGlossyTextUI::~CGlossyTextUI() {}

bool CGlossyTextUI::IsClassID(UINT id) const { return id == UICLASSID_GLOSSYTEXT; }
UINT CGlossyTextUI::GetClassID() const { return UICLASSID_GLOSSYTEXT; }

const wchar_t* CGlossyTextUI::GetClass(int level) const {
  return level == 0 ? L"GlossyText" : CLabelUI::GetClass(level - 1);
}

LPVOID CGlossyTextUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"GlossyText") == 0) return this;
  return CLabelUI::GetInterface(name);
}

bool CGlossyTextUI::GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) {
  return CLabelUI::GetAttributeValue(name, value);
}

bool CGlossyTextUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  // Layouts have to use these names as spelled, "shadowajusttype" included. The glossy point is
  // read by SignedPair, so it accepts negative offsets.
  static const tagATTRIBUTEROW<CGlossyTextUI> kRows[] = {
      {L"glossylight", [](CGlossyTextUI& c, const wchar_t* v) { c.SetGlossyLight(Unsigned(v)); }},
      {L"glossyborder", [](CGlossyTextUI& c, const wchar_t* v) { c.SetGlossyBorder(Unsigned(v)); }},
      {L"glossyradius", [](CGlossyTextUI& c, const wchar_t* v) { c.SetGlossyRadius(Unsigned(v)); }},
      {L"shadowtype", [](CGlossyTextUI& c, const wchar_t* v) { c.SetShadowType(Unsigned(v)); }},
      {L"shadowajusttype", [](CGlossyTextUI& c, const wchar_t* v) { c.SetShadowAjustType(Unsigned(v)); }},
      {L"shadowajustcolor",
       [](CGlossyTextUI& c, const wchar_t* v) { c.SetShadowAjustColor(CKivString::GetColorValue(v)); }},
      {L"glossypoint", [](CGlossyTextUI& c, const wchar_t* v) { c.SetGlossyPoint(SignedPair(v)); }},
      {L"shadowoffset",
       [](CGlossyTextUI& c, const wchar_t* v) { c.SetShadowPoint(CKivString::GetPointValue(v)); }},
  };
  if (ApplyAttributeRow(kRows, *this, name, value)) return true;
  return CLabelUI::SetAttribute(name, value);
}

SIZE CGlossyTextUI::EstimateSize(SIZE) {
  SIZE size = GetFixedSize();
  // Without an estimate flag or any text, the fixed size is the answer.
  if ((!m_bEstimateWidth && !m_bEstimateHeight) || IsBufferEmpty(m_pstrText)) return size;
  // A width of 0 means the text has not been measured yet; a known width is reused.
  if (GetTextWidth() == 0) RefreshTextSize();
  // The two effects overlap, so the larger offset is added, not their sum. Paddings of 4 and 4, a
  // text width of 60 and offsets of 2 and 3 give 71. A fixed width takes precedence over the
  // estimate.
  if (m_bEstimateWidth && m_nFixedWidth == 0 && GetTextWidth() != 0)
    size.cx =
        m_rcTextPadding.left + m_rcTextPadding.right + GetTextWidth() + std::max(m_ptGlossy.x, m_ptShadow.x);
  if (m_bEstimateHeight && m_nFixedHeight == 0) {
    int height = GetTextHeight();
    // If the text still has no height, the default font's height stands in, which needs both the
    // resource manager and a paint DC from the manager.
    if (height == 0 && m_pResourceManager && m_pManager)
      height = m_pResourceManager->GetDefaultTextMetricHeight(m_pManager->GetPaintDC());
    size.cy = m_rcTextPadding.top + m_rcTextPadding.bottom + std::max(m_ptGlossy.y, m_ptShadow.y) + height;
  }
  return size;
}

void CGlossyTextUI::PaintText(CMemDC* dc, const RECT& rect, bool alpha) {
  if (!dc || IsBufferEmpty(m_pstrText)) return;
  RECT box = ShrinkRect(rect, m_rcTextPadding);
  // The text is kept on one line whatever the style says.
  const UINT style = m_uTextStyle | DT_SINGLELINE;
  CKivFont* font = GetFont(nullptr);
  // This path leaves out border, light and shadow but keeps the same box, font and colour.
  if (!alpha) {
    dc->DrawNormalText(box, m_pstrText, GetTextPaintColor(), font, style);
    return;
  }
  dc->DrawGlossyAlphaText(box, m_rcPaint, m_pstrText, -1, GetTextPaintColor(), font, style, m_nGlossyBorder,
                          m_nGlossyLight, m_nGlossyRadius, m_ptGlossy.x, m_ptGlossy.y, m_ptShadow.x,
                          m_ptShadow.y, m_nShadowType, m_dwShadowAdjustColor, m_nShadowAdjustType);
}

}  // namespace KivLib
