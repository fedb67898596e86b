/*
 * Paints a bar whose filled share follows the place of a value between a minimum and a maximum,
 * with optional text made from that value. A new value goes through SetCurValue, which clamps it
 * and, when text is shown, has SetValueText rebuild the label text. The limits are stored without
 * touching the value, so it can lie outside them until PaintStatus runs FixRange. From there
 * CentredBand thins the area, FilledPart cuts it at the value, and an image or PaintForeColor
 * fills what remains.
 */
#include "kivlib/basic/ProgressUI.h"

#include <cwchar>

#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/MemDC.h"

namespace KivLib {

namespace {

constexpr int kDefaultMax = 100;
constexpr int kHorizontalGradient = 1;
constexpr int kVerticalGradient = 2;
// The fore colour read as a number: at most this (alpha below 255, or opaque black) blends.
constexpr DWORD kBlendLimit = 0xFF000000;

}  // namespace

CProgressUI::CProgressUI()
    : m_bHorizontal(true),
      m_bShowText(false),
      m_byValueType(PROGRESS_VALUE_INT),
      m_nBackHeight(0),
      m_nForeHeight(0),
      m_nMax(kDefaultMax),
      m_nMin(0),
      m_nValue(0),
      m_dwForeColor(0),
      m_dwForeColor2(0),
      m_dwForeColor3(0),
      m_rcForeMargin{0, 0, 0, 0},
      m_pstrForeImage(nullptr),
      m_pstrPrefixText(nullptr),
      m_pstrSuffixText(nullptr) {
  m_uTextStyle = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  m_rcTextPadding = RECT{2, 2, 2, 2};
  // The bar only displays; the slider's constructor turns the mouse on again.
  EnableMouse(false);
}

CProgressUI::~CProgressUI() {
  ReleaseBuffer(&m_pstrForeImage);
  ReleaseBuffer(&m_pstrPrefixText);
  ReleaseBuffer(&m_pstrSuffixText);
}

bool CProgressUI::IsClassID(UINT id) const { return id == UICLASSID_PROGRESS; }
UINT CProgressUI::GetClassID() const { return UICLASSID_PROGRESS; }

const wchar_t* CProgressUI::GetClass(int level) const {
  return level == 0 ? L"Progress" : CLabelUI::GetClass(level - 1);
}

LPVOID CProgressUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"Progress") == 0) return this;
  return CLabelUI::GetInterface(name);
}

// ---- value and text ----

void CProgressUI::SetCurValue(int value) {
  // Clamps against the stored limits, so a limit has to be set before the value that needs it:
  // with the default maximum of 100, a value of 150 given ahead of a maximum of 200 is stored as
  // 100.
  m_nValue = value >= m_nMax ? m_nMax : value <= m_nMin ? m_nMin : value;
  if (m_bShowText && m_byValueType != PROGRESS_VALUE_NONE) SetValueText(m_nValue);
}

void CProgressUI::SetValueText(int value) {
  if (!m_bShowText) {
    SetText(L"");
    return;
  }
  if (m_byValueType == PROGRESS_VALUE_NONE) return;
  CKivString number;
  if (m_byValueType == PROGRESS_VALUE_FLOAT)
    number.SmallFormat(L"%f", double(value));
  else
    number.SmallFormat(L"%d", value);
  CKivString text(m_pstrPrefixText ? m_pstrPrefixText : L"");
  text += number;
  if (m_pstrSuffixText) text += m_pstrSuffixText;
  SetText(text.GetData());
}

void CProgressUI::EnableTextShow(bool show) {
  m_bShowText = show;
  // In a plain bar, setting the value to itself rebuilds the text under the new setting. The call
  // is virtual, so a slider runs its own override.
  SetCurValue(m_nValue);
}

void CProgressUI::SetPrefixText(const wchar_t* text) {
  SetTextBuffer(&m_pstrPrefixText, text);
  SetCurValue(m_nValue);
}

void CProgressUI::SetSuffixText(const wchar_t* text) {
  SetTextBuffer(&m_pstrSuffixText, text);
  SetCurValue(m_nValue);
}

void CProgressUI::SetHorizontal(bool horizontal) {
  if (m_bHorizontal == horizontal) return;
  m_bHorizontal = horizontal;
  NeedUpdatePos();
}

void CProgressUI::SetForeImage(const wchar_t* image) {
  if (!IsTextEqual(m_pstrForeImage, image)) SetTextBuffer(&m_pstrForeImage, image);
}

// ---- attributes ----

bool CProgressUI::SaveAttribute(const wchar_t* name, const wchar_t* value) {
  if (name && ::wcscmp(name, L"value") == 0) return SaveAttributeToArray(name, value);
  return CLabelUI::SaveAttribute(name, value);
}

bool CProgressUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  // One table is shared by all bars, so each row gets the control it works on as an argument. The
  // rows for the limits leave the value alone, while the row for the value clamps.
  static const tagATTRIBUTEROW<CProgressUI> kRows[] = {
      {L"foreimage", [](CProgressUI& c, const wchar_t* v) { c.SetForeImage(v); }},
      {L"horizontal", [](CProgressUI& c, const wchar_t* v) { c.SetHorizontal(CKivString::GetBoolValue(v)); }},
      {L"minvalue", [](CProgressUI& c, const wchar_t* v) { c.m_nMin = CKivString::GetIntValue(v); }},
      {L"maxvalue", [](CProgressUI& c, const wchar_t* v) { c.m_nMax = CKivString::GetIntValue(v); }},
      {L"value", [](CProgressUI& c, const wchar_t* v) { c.SetCurValue(CKivString::GetIntValue(v)); }},
      {L"valuetype", [](CProgressUI& c, const wchar_t* v) { c.m_byValueType = CKivString::GetByteValue(v); }},
      {L"showtext", [](CProgressUI& c, const wchar_t* v) { c.EnableTextShow(CKivString::GetBoolValue(v)); }},
      {L"prefixtext", [](CProgressUI& c, const wchar_t* v) { c.SetPrefixText(v); }},
      {L"suffixtext", [](CProgressUI& c, const wchar_t* v) { c.SetSuffixText(v); }},
      {L"forecolor",
       [](CProgressUI& c, const wchar_t* v) { c.m_dwForeColor = CKivString::GetColorValue(v); }},
      {L"forecolor2",
       [](CProgressUI& c, const wchar_t* v) { c.m_dwForeColor2 = CKivString::GetColorValue(v); }},
      {L"forecolor3",
       [](CProgressUI& c, const wchar_t* v) { c.m_dwForeColor3 = CKivString::GetColorValue(v); }},
      {L"foremargin",
       [](CProgressUI& c, const wchar_t* v) { c.m_rcForeMargin = CKivString::GetRectValue(v); }},
      {L"backheight", [](CProgressUI& c, const wchar_t* v) { c.m_nBackHeight = CKivString::GetIntValue(v); }},
      {L"foreheight", [](CProgressUI& c, const wchar_t* v) { c.m_nForeHeight = CKivString::GetIntValue(v); }},
  };
  if (ApplyAttributeRow(kRows, *this, name, value)) return true;
  return CLabelUI::SetAttribute(name, value);
}

bool CProgressUI::GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) {
  if (!name || !value) return false;
  if (::wcscmp(name, L"foreimage") == 0) return GetXValue(value, m_pstrForeImage ? m_pstrForeImage : L"");
  if (::wcscmp(name, L"horizontal") == 0) return GetXValue(value, m_bHorizontal);
  if (::wcscmp(name, L"minvalue") == 0) return GetXValue(value, m_nMin);
  if (::wcscmp(name, L"maxvalue") == 0) return GetXValue(value, m_nMax);
  if (::wcscmp(name, L"value") == 0) {
    // The value is handed out in the shape of its type: -1 reads as 4294967295 when unsigned. A
    // type without a case here falls through to the label.
    switch (m_byValueType) {
      case PROGRESS_VALUE_INT:
        return GetXValue(value, m_nValue);
      case PROGRESS_VALUE_UINT:
        return GetXValue(value, static_cast<unsigned int>(m_nValue));
      case PROGRESS_VALUE_FLOAT:
        return GetXValue(value, static_cast<float>(m_nValue));
      default:
        break;
    }
  }
  return CLabelUI::GetAttributeValue(name, value);
}

SIZE CProgressUI::EstimateSize(SIZE) {
  SIZE size = GetFixedSize();
  if (m_bEstimateHeight && m_nFixedHeight == 0 && m_bHorizontal && m_pResourceManager)
    size.cy = m_pResourceManager->GetDefaultTextMetricHeight(GetMeasureTextDC());
  return size;
}

// ---- geometry ----

double CProgressUI::FillFraction() const {
  // The differences are taken as doubles: across a range wider than an int they would wrap.
  const double fraction = (double(m_nValue) - m_nMin) / (double(UsableMax()) - m_nMin);
  // The value may lie outside the limits, so the result is cut to 0 to 1. UsableMax lies above the
  // minimum, which keeps the divisor from being zero; 50 in 0 to 200 gives 0.25.
  return fraction < 0 ? 0 : fraction > 1 ? 1 : fraction;
}

void CProgressUI::FixRange() {
  // The maximum is settled first because the value is then clamped against it: with minimum 50,
  // maximum 10 and value 20, the maximum becomes 51 and the value 50.
  if (m_nMax <= m_nMin) m_nMax = m_nMin + 1;
  if (m_nValue > m_nMax) m_nValue = m_nMax;
  if (m_nValue < m_nMin) m_nValue = m_nMin;
}

// A quarter full, an area from 0 to 200 ends at 50 when horizontal and starts at 150 when
// vertical. The cast drops any part of a pixel.
RECT CProgressUI::FilledPart(const RECT& area) const {
  RECT part = area;
  const double fraction = FillFraction();
  if (m_bHorizontal)
    part.right = part.left + int((area.right - area.left) * fraction);
  else
    part.top = part.bottom - int((area.bottom - area.top) * fraction);
  return part;
}

// Thickness is measured across the bar, so it is a width when the bar is vertical. In an area 20
// high, a thickness of 5 leaves 7 above and 8 below. Zero, a negative number or a thickness that
// does not fit gives back the whole area.
RECT CProgressUI::CentredBand(const RECT& area, int thickness) const {
  RECT band = area;
  if (thickness <= 0) return band;
  if (m_bHorizontal) {
    if (thickness < area.bottom - area.top) {
      band.top = area.top + (area.bottom - area.top - thickness) / 2;
      band.bottom = band.top + thickness;
    }
  } else if (thickness < area.right - area.left) {
    band.left = area.left + (area.right - area.left - thickness) / 2;
    band.right = band.left + thickness;
  }
  return band;
}

// The image comes by reference so that a failed draw releases the member itself; the bar then
// paints without it until an image is set again.
void CProgressUI::DrawOwnImage(HDC dc, wchar_t*& image, const RECT& dest) {
  if (!DrawImage(dc, image, dest, m_rcPaint, 255)) ReleaseBuffer(&image);
}

// ---- painting ----

void CProgressUI::PaintBkColor(CMemDC* dc, const RECT& rect, bool alpha) {
  CLabelUI::PaintBkColor(dc, CentredBand(rect, m_nBackHeight), alpha);
}

void CProgressUI::PaintBkImage(CMemDC* dc, const RECT& rect, bool alpha) {
  CLabelUI::PaintBkImage(dc, CentredBand(rect, m_nBackHeight), alpha);
}

void CProgressUI::PaintStatus(CMemDC* dc, const RECT& rect, bool) {
  // Runs ahead of the early return, so the stored range is usable even when there is nothing to
  // draw.
  FixRange();
  if (!dc || (IsBufferEmpty(m_pstrForeImage) && !m_dwForeColor)) return;
  // The margin comes off first, so the band is centred in what the margin leaves.
  const RECT area = CentredBand(ShrinkRect(rect, m_rcForeMargin), m_nForeHeight);
  const RECT part = FilledPart(area);
  if (part.right <= part.left || part.bottom <= part.top) return;
  if (!IsBufferEmpty(m_pstrForeImage)) {
    DrawOwnImage(dc->GetHDC(), m_pstrForeImage, part);
    return;
  }
  // 0x80FF0000 is below the limit and blends, while 0xFFFF0000 is above it and covers what lies
  // beneath.
  PaintForeColor(dc, part, m_dwForeColor <= kBlendLimit);
}

// On a plain device context only the fore image is drawn: margin, fore height and colours play no
// part.
void CProgressUI::PaintStatus(HDC dc, const RECT& rect, bool) {
  FixRange();
  if (IsBufferEmpty(m_pstrForeImage)) return;
  const RECT part = FilledPart(rect);
  if (part.right <= part.left || part.bottom <= part.top) return;
  DrawOwnImage(dc, m_pstrForeImage, part);
}

void CProgressUI::PaintForeColor(CMemDC* dc, RECT rect, bool blend) {
  if (!dc || !m_dwForeColor) return;
  RECT clip;
  if (!::IntersectRect(&clip, &rect, &m_rcPaint)) return;
  if (!m_dwForeColor2) {
    dc->FillColor(rect, clip, m_dwForeColor, blend);
    return;
  }
  // The gradient runs along the bar and is given the filled part, not the whole bar, as its
  // extent.
  FillSplitGradient(dc, rect, clip, m_dwForeColor, m_dwForeColor2, m_dwForeColor3,
                    m_bHorizontal ? kHorizontalGradient : kVerticalGradient, blend);
}

void CProgressUI::PaintText(CMemDC* dc, const RECT& rect, bool alpha) {
  // Text can be switched on or emptied with no value set since, so an empty text is built just
  // before it is drawn.
  if (m_bShowText && IsBufferEmpty(m_pstrText)) SetValueText(m_nValue);
  CLabelUI::PaintText(dc, rect, alpha);
}

void CProgressUI::PaintText(HDC dc, const RECT& rect, bool alpha) {
  if (m_bShowText && IsBufferEmpty(m_pstrText)) SetValueText(m_nValue);
  CLabelUI::PaintText(dc, rect, alpha);
}

}  // namespace KivLib
