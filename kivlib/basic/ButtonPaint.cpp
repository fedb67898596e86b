// The button's looks: the state images and fills with the hover fade, the icon beside the text,
// the text in its state colour, and where text and icon stand.
#include <algorithm>

#include "kivlib/basic/ButtonUI.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/MemDC.h"

namespace KivLib {

namespace {

// Restores the clip region of a DC to the clip box it had when the holder was made.
class ClipBoxRestorer {
 public:
  // The box is read at construction, so the holder must be made before the clip is narrowed.
  explicit ClipBoxRestorer(HDC dc) : m_dc(dc) { ::GetClipBox(dc, &m_box); }
  ~ClipBoxRestorer() {
    // SelectClipRgn works with a copy of the region, so the handle can be deleted right after.
    HRGN region = ::CreateRectRgnIndirect(&m_box);
    ::SelectClipRgn(m_dc, region);
    ::DeleteObject(region);
  }
  // A copy would set the clip a second time when destroyed, so copying is ruled out.
  ClipBoxRestorer(const ClipBoxRestorer&) = delete;
  ClipBoxRestorer& operator=(const ClipBoxRestorer&) = delete;

 private:
  HDC m_dc;
  RECT m_box;
};

}  // namespace

// An icon for any single state is enough, even if the normal one is missing, so space may be kept
// for an icon that shows only in some states.
bool CButtonUI::IsHasIcon() const {
  const wchar_t* icons[] = {m_pstrNormalIcon, m_pstrHotIcon, m_pstrPushedIcon, m_pstrFocusedIcon,
                            m_pstrDisabledIcon};
  for (const wchar_t* icon : icons)
    if (!IsBufferEmpty(icon)) return true;
  return false;
}

void CButtonUI::DoPaint(CMemDC* dc, const RECT& paintRect, bool alpha, const POINT* origin) {
  const RECT item = GetRect(origin);
  if (!dc || !::IntersectRect(&m_rcPaint, &item, &paintRect)) return;
  HDC hdc = dc->GetHDC();
  // The order matters: the holder records the wider clip first, then the clip is narrowed to
  // m_rcPaint, and the holder puts the recorded box back when the method returns.
  ClipBoxRestorer restore(hdc);
  HRGN clip = ::CreateRectRgnIndirect(&m_rcPaint);
  ::ExtSelectClipRgn(hdc, clip, RGN_AND);
  ::DeleteObject(clip);
  PaintBkColor(dc, item, alpha);
  PaintBkImage(dc, item, alpha);
  PaintStatus(dc, item, alpha);
  PaintText(dc, item, alpha);
}

// ---- status ----

void CButtonUI::RefreshFocusAndDisabledBits() {
  // Focus and enabled state are read afresh at each paint, so these two bits cannot go stale. The
  // hot and pushed bits are left untouched.
  m_uStatus = IsFocused() ? m_uStatus | UISTATE_FOCUSED : m_uStatus & ~UISTATE_FOCUSED;
  m_uStatus = IsEnabled() ? m_uStatus & ~UISTATE_DISABLED : m_uStatus | UISTATE_DISABLED;
}

bool CButtonUI::DrawStatusImage(HDC dc, wchar_t** image, const RECT& rect, BYTE alpha) {
  if (IsBufferEmpty(*image)) return false;
  if (DrawImage(dc, *image, rect, m_rcPaint, alpha)) return true;
  // A name that cannot be drawn is released, which is why the method takes the address of the
  // pointer. Later paints then skip it instead of trying to load it again.
  ReleaseBuffer(image);
  return false;
}

void CButtonUI::FillStatusColor(CMemDC* dc, const RECT& area, DWORD color) {
  RECT fill;
  // The fill is limited to the area being repainted, but the colour is recorded even when nothing
  // overlaps.
  if (::IntersectRect(&fill, &area, &m_rcPaint)) dc->FillColor(fill, fill, color, m_bStatusColorAlphaBlend);
  m_dwLastStatusColor = color;
}

bool CButtonUI::PaintImageOrColor(CMemDC* dc, wchar_t** image, DWORD color, BYTE alpha, const RECT& rect) {
  // An image takes precedence over a colour. If it fails to draw, this paint returns false without
  // trying the colour; its name is then gone, so the next paint uses the colour. A colour of 0
  // means none is set.
  if (!IsBufferEmpty(*image)) return DrawStatusImage(dc->GetHDC(), image, rect, alpha);
  if (!color) return false;
  FillStatusColor(dc, rect, color);
  return true;
}

void CButtonUI::PaintStatus(CMemDC* dc, const RECT& rect, bool alpha) {
  if (!dc) return;
  RefreshFocusAndDisabledBits();
  auto paint = [&](wchar_t** image, DWORD color, BYTE imageAlpha) {
    return PaintImageOrColor(dc, image, color, imageAlpha, rect);
  };
  // One state is tried, in the order disabled, pushed, hot, focused. If it has neither image nor
  // colour, the normal look is painted instead: a pushed button without a pushed look shows the
  // normal one, not the hot one.
  bool done = false;
  if (IsStatus(UISTATE_DISABLED))
    done = paint(&m_pstrDisabledImage, m_dwDisabledColor, 255);
  else if (IsStatus(UISTATE_PUSHED))
    done = paint(&m_pstrPushedImage, m_dwPushedColor, 255);
  else if (IsStatus(UISTATE_HOT))
    done = paint(&m_pstrHotImage, FadeColor(m_dwHotColor), RisingFadeAlpha());
  else if (IsStatus(UISTATE_FOCUSED))
    done = paint(&m_pstrFocusedImage, m_dwFocusedColor, 255);
  if (!done) paint(&m_pstrNormalImage, FadeColor(m_dwNormalColor), FallingFadeAlpha());
  // The icon comes after the state background so that it lies on top of it.
  PaintIcon(dc, rect, alpha);
}

void CButtonUI::PaintStatus(HDC dc, const RECT& rect, bool alpha) {
  RefreshFocusAndDisabledBits();
  // This variant uses images only, at full opacity: state colours and the hover fade play no part.
  // A state image that is missing or fails gives way to the normal one.
  wchar_t** chosen = IsStatus(UISTATE_DISABLED)  ? &m_pstrDisabledImage
                     : IsStatus(UISTATE_PUSHED)  ? &m_pstrPushedImage
                     : IsStatus(UISTATE_HOT)     ? &m_pstrHotImage
                     : IsStatus(UISTATE_FOCUSED) ? &m_pstrFocusedImage
                                                 : nullptr;
  if (!chosen || !DrawStatusImage(dc, chosen, rect, 255)) DrawStatusImage(dc, &m_pstrNormalImage, rect, 255);
  PaintIcon(dc, rect, alpha);
}

// ---- icon ----

SIZE CButtonUI::RefreshIconSize() {
  if (!IsHasIcon()) return SIZE{0, 0};
  SIZE area = {m_nIconWidth, m_nIconHeight};
  // A size set in both directions is final; otherwise only the missing direction is worked out
  // below.
  if (area.cx > 0 && area.cy > 0) return area;
  const int width = GetWidth();
  const int height = GetHeight();
  const RECT& pad = m_rcTextPadding;
  if (m_bShowText && !IsBufferEmpty(m_pstrText)) {
    if (m_byTextModel == UITEXT_RIGHT || m_byTextModel == UITEXT_LEFT) {
      // The icon gets what the text leaves over: with a width of 100, text of 60 and padding of 4
      // on each side, 100 - 68 = 32. Taking the smaller value first keeps the result from going
      // below 0 when the text is too long.
      if (area.cx <= 0) area.cx = width - std::min(width, int(GetTextWidth() + pad.left + pad.right));
      if (area.cy <= 0) area.cy = height;
    } else if (m_byTextModel == UITEXT_BOTTOM) {
      if (area.cx <= 0) area.cx = width;
      if (area.cy <= 0) area.cy = height - std::min(height, int(GetTextHeight() + pad.top + pad.bottom));
    }
  } else {
    if (area.cx <= 0) area.cx = width;
    if (area.cy <= 0) area.cy = height;
  }
  return area;
}

RECT CButtonUI::IconRect(const RECT& rect, bool cut) {
  RECT icon = rect;
  if (cut) {
    // Only the direction in which text and icon share the button is cut. Overlay text leaves the
    // rectangle whole, as does a call with cut false.
    const SIZE area = RefreshIconSize();
    if (m_byTextModel == UITEXT_RIGHT) icon.right = icon.left + area.cx;
    if (m_byTextModel == UITEXT_BOTTOM) icon.bottom = icon.top + area.cy;
    if (m_byTextModel == UITEXT_LEFT) icon.left = icon.right - area.cx;
  }
  return ShrinkRect(icon, m_rcIconPadding);
}

bool CButtonUI::DrawFirstIcon(HDC dc, const RECT& rect, wchar_t** const* icons, int count) {
  // Null entries stand for states that do not apply. The search ends at the first icon drawn, and
  // names that fail on the way are released by DrawStatusImage.
  for (int i = 0; i < count; ++i)
    if (icons[i] && DrawStatusImage(dc, icons[i], rect, 255)) return true;
  return false;
}

void CButtonUI::PaintIcon(CMemDC* dc, const RECT& rect, bool) {
  if (!dc) return;
  // Candidates run from the disabled icon through one state icon to the normal one. Unlike the
  // backgrounds, a state without its own icon lets the next through: a button both pushed and hot
  // with only a hot icon shows the hot one.
  wchar_t** icons[] = {
      IsStatus(UISTATE_DISABLED) ? &m_pstrDisabledIcon : nullptr,
      IsStatus(UISTATE_PUSHED) && m_pstrPushedIcon     ? &m_pstrPushedIcon
      : IsStatus(UISTATE_HOT) && m_pstrHotIcon         ? &m_pstrHotIcon
      : IsStatus(UISTATE_FOCUSED) && m_pstrFocusedIcon ? &m_pstrFocusedIcon
                                                       : nullptr,
      &m_pstrNormalIcon,
  };
  DrawFirstIcon(dc->GetHDC(), IconRect(rect, m_bShowText), icons, 3);
}

void CButtonUI::PaintIcon(HDC dc, const RECT& rect, bool) {
  RECT square = rect;
  // The icon area here is a square taken from the other side's length, not the configured icon
  // size: a button 100 by 24 with text on the right gives 24 by 24. Only the normal icon is used.
  if (m_byTextModel == UITEXT_RIGHT) square.right = square.left + (rect.bottom - rect.top);
  if (m_byTextModel == UITEXT_BOTTOM) square.bottom = square.top + (rect.right - rect.left);
  DrawStatusImage(dc, &m_pstrNormalIcon, ShrinkRect(square, m_rcIconPadding), 255);
}

// ---- text ----

RECT CButtonUI::TextRectBesideIcon(const RECT& rect, bool withLeft, const RECT& padding) {
  RECT text = rect;
  const SIZE area = RefreshIconSize();
  // The text rectangle gives up the strip that the icon takes. With withLeft false, text on the
  // left keeps the full width, as the HDC variant of PaintText asks.
  if (area.cx > 0 || area.cy > 0) {
    if (m_byTextModel == UITEXT_RIGHT) text.left += area.cx;
    if (m_byTextModel == UITEXT_BOTTOM) text.top += area.cy;
    if (withLeft && m_byTextModel == UITEXT_LEFT) text.right -= area.cx;
  }
  return ShrinkRect(text, padding);
}

// A result of 0 tells the callers to use the general text colour, as happens for a disabled
// button. A state without its own colour passes on to the next, so pushed may end up with the hot
// colour.
DWORD CButtonUI::StateTextColor() const {
  if (!IsEnabled()) return 0;
  if (IsStatus(UISTATE_PUSHED) && m_dwPushedTextColor) return m_dwPushedTextColor;
  if (IsStatus(UISTATE_HOT) && m_dwHotTextColor) return m_dwHotTextColor;
  if (IsStatus(UISTATE_FOCUSED) && m_dwFocusedTextColor) return m_dwFocusedTextColor;
  return 0;
}

void CButtonUI::PaintText(CMemDC* dc, const RECT& rect, bool alpha) {
  if (!m_bShowText || IsBufferEmpty(m_pstrText)) return;
  const DWORD color = StateTextColor();
  DrawLabelText(dc, TextRectBesideIcon(rect, true, m_rcTextPadding), m_pstrText,
                color ? color : GetTextPaintColor(), m_uTextStyle, alpha);
}

void CButtonUI::PaintText(HDC dc, const RECT& rect, bool alpha) {
  if (!m_bShowText || IsBufferEmpty(m_pstrText)) return;
  const DWORD color = StateTextColor();
  const RECT text =
      IsHasIcon() ? TextRectBesideIcon(rect, false, m_rcTextPadding) : ShrinkRect(rect, m_rcTextPadding);
  DrawLabelText(dc, text, m_pstrText, color ? color : GetTextPaintColor(), m_uTextStyle, alpha);
}

bool CButtonUI::RefreshTextPos() {
  const RECT& pad = m_rcTextPadding;
  const int width = GetWidth();
  const int height = GetHeight();
  if (IsBufferEmpty(m_pstrText) || width <= 0 || height <= 0) {
    SetTextPos(pad.left, pad.top);
    return true;
  }
  const int w = GetTextWidth();
  const int h = GetTextHeight();
  const bool normalIcon = !IsBufferEmpty(m_pstrNormalIcon);
  // Text on the left starts at the padding whatever the alignment style. So does non-overlay text
  // when there is no normal icon, even if another state has one.
  if (m_byTextModel == UITEXT_LEFT || (m_byTextModel != UITEXT_OVERLAY && !normalIcon)) {
    SetTextPos(pad.left, pad.top);
    return true;
  }
  // Only the configured icon size counts here, not the one RefreshIconSize derives, so an unset
  // size shifts nothing.
  const int iconWidth = m_byTextModel == UITEXT_RIGHT ? m_nIconWidth : 0;
  const int iconHeight = m_byTextModel == UITEXT_BOTTOM ? m_nIconHeight : 0;
  // Centring example: width 100, padding 4 on both sides, text 40 and icon 16 leave 36; half of
  // that, 18, plus 4 and 16 puts the text at 38.
  int x = pad.left;
  int y = pad.top;
  if (m_uTextStyle & DT_RIGHT)
    x = width - pad.right - w;
  else if (m_uTextStyle & DT_CENTER)
    x = HalfToward0(width - pad.right - w - pad.left - iconWidth) + pad.left + iconWidth;
  if (m_uTextStyle & DT_VCENTER)
    y = HalfToward0(height - pad.bottom - h - pad.top - iconHeight) + pad.top + iconHeight;
  // This comes after the vertical centring and so wins if both styles are set.
  if (m_uTextStyle & DT_BOTTOM) y = height - pad.bottom - h;
  SetTextPos(x, y);
  return true;
}

SIZE CButtonUI::EstimateSize(SIZE) {
  SIZE size = GetFixedSize();
  const bool textShown = m_bShowText && !IsBufferEmpty(m_pstrText);
  const RECT& pad = m_rcTextPadding;
  // A direction is estimated only if that is enabled and no fixed size is set; otherwise the fixed
  // size is returned as it is.
  if (m_bEstimateWidth && m_nFixedWidth == 0) {
    int width = 0;
    if (textShown) {
      // A width of 0 is taken as not measured yet, so the text is measured on demand.
      if (GetTextWidth() == 0) RefreshTextSize();
      width = GetTextWidth() + pad.left + pad.right;
    }
    // Text of 60 with padding 4 and 4 and an icon of 16 gives 84. Icon width is added only for
    // text on the right.
    if (IsHasIcon() && m_byTextModel == UITEXT_RIGHT) width += m_nIconWidth;
    size.cx = width;
  }
  if (m_bEstimateHeight && m_nFixedHeight == 0) {
    int height = 0;
    if (textShown) {
      if (GetTextHeight() == 0) RefreshTextSize();
      height = GetTextHeight();
    }
    // Without a text height the default font's height is used, so an empty button still gets the
    // height of a line. This needs the manager for its DC.
    if (height == 0 && m_pResourceManager && m_pManager)
      height = m_pResourceManager->GetDefaultTextMetricHeight(m_pManager->GetPaintDC());
    if (IsHasIcon() && m_byTextModel == UITEXT_BOTTOM) height += m_nIconHeight;
    // Vertical padding is added even without text, whereas horizontal padding counts only when
    // text is shown.
    size.cy = height + pad.top + pad.bottom;
  }
  return size;
}

}  // namespace KivLib
