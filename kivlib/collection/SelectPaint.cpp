// The closed select box's painting: the state background, the state icon at its right end, and
// then the label, the selected item, the null-item text or the inner tip.
#include "kivlib/collection/ListItemUI.h"
#include "kivlib/collection/SelectUI.h"
#include "kivlib/window/MemDC.h"

namespace KivLib {

namespace {

// Moves each side inward by its own amount. A box of {0, 0, 100, 20} with {2, 2, 2, 2} gives {2,
// 2, 98, 18}. The result is not clamped, so a padding larger than the box turns the rectangle
// inside out.
RECT Inside(const RECT& rect, const RECT& by) {
  return {rect.left + by.left, rect.top + by.top, rect.right - by.right, rect.bottom - by.bottom};
}

}  // namespace

void CSelectUI::DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) {
  // Goes straight to CControlUI and passes by the list base. The label or the selected item is
  // drawn from PaintText instead.
  CControlUI::DoPaint(dc, paintRect, flag, origin);
}

void CSelectUI::DoPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) {
  CControlUI::DoPaint(dc, paintRect, flag, origin);
}

void CSelectUI::PaintStatus(CMemDC* dc, const RECT& rect, bool) {
  if (!dc) return;
  // The disabled bit is brought in line with IsEnabled first, because the choice of image below
  // reads the status alone.
  m_uStatus = IsEnabled() ? (m_uStatus & ~UINT(UISTATE_DISABLED)) : (m_uStatus | UISTATE_DISABLED);
  wchar_t** image = IsStatus(UISTATE_DISABLED)  ? &m_pstrBackDisabledImage
                    : IsStatus(UISTATE_PUSHED)  ? &m_pstrBackPushedImage
                    : IsStatus(UISTATE_FOCUSED) ? &m_pstrBackFocusedImage
                    : IsStatus(UISTATE_HOT)     ? &m_pstrBackHotImage
                                                : nullptr;
  // A state whose image could not be drawn falls back to the normal background. The icon comes
  // last so that it lies on top of it.
  if (!image || !DrawListImage(this, dc->GetHDC(), image, rect, m_rcPaint))
    DrawListImage(this, dc->GetHDC(), &m_pstrBackImage, rect, m_rcPaint);
  PaintIcon(dc, rect);
}

void CSelectUI::PaintStatus(HDC dc, const RECT& rect, bool) {
  if (!dc) return;
  m_uStatus = IsEnabled() ? (m_uStatus & ~UINT(UISTATE_DISABLED)) : (m_uStatus | UISTATE_DISABLED);
  // This overload also renews the focus bit from IsFocused. It tests hot before focused, the
  // reverse of the buffered overload, and paints no icon.
  m_uStatus = IsFocused() ? (m_uStatus | UISTATE_FOCUSED) : (m_uStatus & ~UINT(UISTATE_FOCUSED));
  wchar_t** image = IsStatus(UISTATE_DISABLED)  ? &m_pstrBackDisabledImage
                    : IsStatus(UISTATE_PUSHED)  ? &m_pstrBackPushedImage
                    : IsStatus(UISTATE_HOT)     ? &m_pstrBackHotImage
                    : IsStatus(UISTATE_FOCUSED) ? &m_pstrBackFocusedImage
                                                : nullptr;
  if (!image || !DrawListImage(this, dc, image, rect, m_rcPaint))
    DrawListImage(this, dc, &m_pstrBackImage, rect, m_rcPaint);
}

void CSelectUI::PaintIcon(CMemDC* dc, const RECT& rect) {
  if (!dc) return;
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // Without a set width the icon area is a square on the shorter side. In a 200 by 24 box with an
  // icon padding of 4 it is 24 wide, and the icon runs from 180 to 196 across and from 4 to 20
  // down.
  const int iconWidth = m_nIconWidth != 0 ? m_nIconWidth : (width < height ? width : height);
  const RECT icon = {rect.right - iconWidth + m_rcIconPadding.left, rect.top + m_rcIconPadding.top,
                     rect.right - m_rcIconPadding.right, rect.bottom - m_rcIconPadding.bottom};
  wchar_t** state = nullptr;
  // A pushed, hot or focused state without an icon passes the choice to the next state. Whatever
  // is chosen, the normal icon steps in when the drawing fails.
  if (!IsEnabled())
    state = &m_pstrDisabledIcon;
  else if (IsStatus(UISTATE_PUSHED) && !IsBufferEmpty(m_pstrPushedIcon))
    state = &m_pstrPushedIcon;
  else if (IsStatus(UISTATE_HOT) && !IsBufferEmpty(m_pstrHotIcon))
    state = &m_pstrHotIcon;
  else if (IsStatus(UISTATE_FOCUSED) && !IsBufferEmpty(m_pstrFocusedIcon))
    state = &m_pstrFocusedIcon;
  if (state && DrawListImage(this, dc->GetHDC(), state, icon, m_rcPaint)) return;
  DrawListImage(this, dc->GetHDC(), &m_pstrNormalIcon, icon, m_rcPaint);
}

void CSelectUI::PaintText(CMemDC* dc, const RECT& rect, bool flag) {
  if (!dc) return;
  // A usable label shows the value by itself, so the item and the substitute texts below are
  // skipped.
  if (HasLabel()) {
    m_pLabel->Paint(dc, m_rcPaint, flag, nullptr);
    return;
  }
  const RECT textRect = Inside(rect, m_rcTextPadding);
  if (CControlUI* selected = GetCurSelItem()) {
    const RECT itemRect = selected->GetRect();
    // The item is moved into the box for the drawing and put back afterwards, because its own
    // rectangle belongs to its place in the list or the popup.
    selected->SetRect(textRect);
    IListItemUI* item = static_cast<IListItemUI*>(selected->GetInterface(L"IListItem"));
    if (item) {
      // The item draws its text in the select's font, style and colour, through the list look.
      const tagUILISTINFO saved = m_ListInfo;
      // m_ListInfo is shared by the items of this select, so the changes must be undone once this
      // one is drawn. Clearing the font and its index along with setting the name keeps an earlier
      // list font from being used.
      m_ListInfo.fontName = m_pstrFontAlias;
      m_ListInfo.font = nullptr;
      m_ListInfo.fontIndex = -1;
      m_ListInfo.textStyle = m_uTextStyle;
      if (!IsEnabled())
        m_ListInfo.selTextColor = m_ListInfo.disabledTextColor;
      else if (m_dwTextColor != 0)
        m_ListInfo.selTextColor = m_dwTextColor;
      item->DrawItemText(dc, textRect, flag);
      m_ListInfo = saved;
    } else {
      selected->Paint(dc, m_rcPaint, flag, nullptr);
    }
    selected->SetRect(itemRect);
    return;
  }
  const wchar_t* text = nullptr;
  DWORD color = GetTextPaintColor();
  // With nothing selected the null-item text comes before the inner tip, and the tip alone may
  // bring its own colour.
  if (m_bNullItem && !IsBufferEmpty(m_pstrNullItemText)) {
    text = m_pstrNullItemText;
  } else if (m_bInnerToolTip && !IsBufferEmpty(GetToolTipText())) {
    text = GetToolTipText();
    if (m_dwInnerTipTextColor != 0) color = m_dwInnerTipTextColor;
  }
  if (!text) return;
  // The list's text padding is added to the select's, so that this text starts where an item's
  // text would. With the defaults of 2 and 2 that is 4 pixels in from each side.
  RECT box = Inside(textRect, m_ListInfo.textPadding);
  if (flag)
    dc->DrawAlphaText(box, m_rcPaint, text, -1, color, GetFont(), m_uTextStyle);
  else
    dc->DrawNormalText(box, text, color, GetFont(), m_uTextStyle);
}

void CSelectUI::PaintText(HDC dc, const RECT& rect, bool flag) {
  if (!dc) return;
  CControlUI* selected = GetCurSelItem();
  // Here the label is also painted when nothing is selected, and the null-item text and the inner
  // tip are not drawn.
  if (HasLabel() || !selected) {
    if (m_pLabel) m_pLabel->Paint(dc, m_rcPaint, flag, nullptr);
    return;
  }
  const RECT textRect = Inside(rect, m_rcTextPadding);
  if (auto* item = static_cast<IListItemUI*>(selected->GetInterface(L"IListItem")))
    item->DrawItemText(dc, textRect, flag);
  else
    selected->Paint(dc, m_rcPaint, flag, nullptr);
}

}  // namespace KivLib
