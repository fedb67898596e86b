// One heading of a list header: its sizes, sub-columns, the drag of its resize thumb, and how it
// paints its state, label and sub-columns.
#include <algorithm>
#include <cwchar>

#include "kivlib/collection/ListHeaderUI.h"
#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/KivFont.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/window/RenderClip.h"
#include "kivlib/window/RenderEngine.h"

namespace KivLib {

namespace {

CListHeaderItemUI* AsHeaderItem(CControlUI* control) {
  return control ? static_cast<CListHeaderItemUI*>(control->GetInterface(L"ListHeaderItem")) : nullptr;
}

constexpr int kNormal = 0, kHot = 1, kPushed = 2;

}  // namespace

CListHeaderItemUI::CListHeaderItemUI()
    : m_bDragable(true),
      m_nThumbWidth(4),
      m_uLabelHeight(0),
      m_uTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE),
      m_rcTextPadding{2, 0, 2, 0},
      m_dwColor{0, 0, 0},
      m_pstrImage{nullptr, nullptr, nullptr},
      m_pHeader(nullptr) {
  EnableLocalNotify(true);
  SetType(BYTE(2));
  SetMinWidth(16);
  NeedUpdatePos();
}

CListHeaderItemUI::~CListHeaderItemUI() {
  for (wchar_t*& image : m_pstrImage) ReleaseBuffer(&image);
}

const wchar_t* CListHeaderItemUI::GetClass(int level) const {
  return level == 0 ? L"ListHeaderItem" : CHorizPanelUI::GetClass(level - 1);
}

LPVOID CListHeaderItemUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"ListHeaderItem") == 0) return this;
  return CHorizPanelUI::GetInterface(name);
}

UINT CListHeaderItemUI::GetFlags() const {
  return IsEnabled() && m_nThumbWidth != 0 ? UINT(UIFLAG_SETCURSOR) : 0u;
}

void CListHeaderItemUI::EnableDragable(bool enable) {
  m_bDragable = enable;
  if (!enable) m_uStatus &= ~UINT(UISTATE_CAPTURED);
}

void CListHeaderItemUI::Enable(bool enable) {
  CHorizPanelUI::Enable(enable);
  if (!enable) m_uStatus = 0;
}

void CListHeaderItemUI::SetFocus() {
  if (m_pManager) m_pManager->SetFocus(this);
}

void CListHeaderItemUI::SetListHeader(CListHeaderUI* header) {
  m_pHeader = header;
  for (int i = 0; i < GetLayoutItemCount(); ++i)
    if (CListHeaderItemUI* item = AsHeaderItem(GetControlAt(i, false))) item->SetListHeader(header);
}

bool CListHeaderItemUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  static const tagATTRIBUTEROW<CListHeaderItemUI> kRows[] = {
      {L"dragable",
       [](CListHeaderItemUI& h, const wchar_t* v) { h.EnableDragable(CKivString::GetBoolValue(v)); }},
      {L"align",
       [](CListHeaderItemUI& h, const wchar_t* v) {
         UINT style = h.m_uTextStyle;
         if (v && ::wcsstr(v, L"left")) style &= ~UINT(DT_CENTER | DT_RIGHT);
         if (v && ::wcsstr(v, L"center")) style = (style & ~UINT(DT_RIGHT)) | DT_CENTER;
         if (v && ::wcsstr(v, L"right")) style = (style & ~UINT(DT_CENTER)) | DT_RIGHT;
         h.SetTextStyle(style);
       }},
      {L"endellipsis",
       [](CListHeaderItemUI& h, const wchar_t* v) {
         h.SetTextStyle(CKivString::GetBoolValue(v) ? (h.m_uTextStyle | DT_END_ELLIPSIS)
                                                    : (h.m_uTextStyle & ~UINT(DT_END_ELLIPSIS)));
       }},
      {L"fontalias", [](CListHeaderItemUI& h, const wchar_t* v) { h.SetFontAliasName(v); }},
      {L"plusdrawtext", [](CListHeaderItemUI&, const wchar_t*) {}},
      {L"textcolor",
       [](CListHeaderItemUI& h, const wchar_t* v) { h.SetTextColor(CKivString::GetColorValue(v)); }},
      {L"textpadding",
       [](CListHeaderItemUI& h, const wchar_t* v) { h.SetTextPadding(CKivString::GetRectValue(v)); }},
      {L"labelheight",
       [](CListHeaderItemUI& h, const wchar_t* v) { h.SetItemLabelHeight(CKivString::GetUintValue(v)); }},
      {L"normalimage", [](CListHeaderItemUI& h, const wchar_t* v) { h.SetNormalImage(v); }},
      {L"hotimage", [](CListHeaderItemUI& h, const wchar_t* v) { h.SetHotImage(v); }},
      {L"pushedimage", [](CListHeaderItemUI& h, const wchar_t* v) { h.SetPushedImage(v); }},
      {L"normalcolor",
       [](CListHeaderItemUI& h, const wchar_t* v) { h.SetNormalColor(CKivString::GetColorValue(v)); }},
      {L"hotcolor",
       [](CListHeaderItemUI& h, const wchar_t* v) { h.SetHotColor(CKivString::GetColorValue(v)); }},
      {L"pushedcolor",
       [](CListHeaderItemUI& h, const wchar_t* v) { h.SetPushedColor(CKivString::GetColorValue(v)); }},
  };
  if (ApplyAttributeRow(kRows, *this, name, value)) return true;
  return CHorizPanelUI::SetAttribute(name, value);
}

// ---- children and columns ----

bool CListHeaderItemUI::Add(CControlUI* control) { return AddAt(control, -1); }

bool CListHeaderItemUI::AddAt(CControlUI* control, int index) {
  if (!control) return false;
  CListHeaderItemUI* item = AsHeaderItem(control);
  if (!item) {
    control->EnableFloat(true);
    return CHorizPanelUI::AddAt(control, index);
  }
  item->SetListHeader(m_pHeader);
  if (!CHorizPanelUI::AddAt(control, index)) return false;
  if (m_pHeader) m_pHeader->UpdateColumnInfoFromHeader();
  return true;
}

bool CListHeaderItemUI::Remove(CControlUI* control, bool destroy) {
  if (!CHorizPanelUI::Remove(control, destroy)) return false;
  if (m_pHeader) m_pHeader->UpdateColumnInfoFromHeader();
  return true;
}

bool CListHeaderItemUI::RemoveAt(int index, bool destroy, bool isFloat) {
  if (!CHorizPanelUI::RemoveAt(index, destroy, isFloat)) return false;
  if (m_pHeader) m_pHeader->UpdateColumnInfoFromHeader();
  return true;
}

void CListHeaderItemUI::RemoveAll(bool destroy) {
  CHorizPanelUI::RemoveAll(destroy);
  if (m_pHeader) m_pHeader->UpdateColumnInfoFromHeader();
}

// With at most one child the item is a plain column itself.
int CListHeaderItemUI::GetColumnCount() const {
  return GetLayoutItemCount() <= 1 ? 1 : CountChildColumns(this);
}

int CListHeaderItemUI::GetColumnIndex(CControlUI* control) const {
  return control == this ? 0 : FindChildColumn(this, control);
}

CControlUI* CListHeaderItemUI::GetColumnAt(int index) const {
  if (GetLayoutItemCount() <= 1) return index == 0 ? const_cast<CListHeaderItemUI*>(this) : nullptr;
  return ChildColumnAt(this, index);
}

bool CListHeaderItemUI::IsSubColumn() const { return m_pParent && m_pParent != m_pHeader; }

bool CListHeaderItemUI::IsFirstSubColumn() const {
  return IsSubColumn() && m_pParent->GetControlAt(0, false) == this;
}

bool CListHeaderItemUI::IsLastSubColumn() const {
  return IsSubColumn() && m_pParent->GetControlAt(m_pParent->GetLayoutItemCount() - 1, false) == this;
}

bool CListHeaderItemUI::IsFirstColumn() const {
  return m_pHeader && m_pHeader->GetControlAt(0, false) == this;
}

bool CListHeaderItemUI::IsLastColumn() const {
  return m_pHeader && m_pHeader->GetControlAt(m_pHeader->GetLayoutItemCount() - 1, false) == this;
}

// ---- sizes ----

int CListHeaderItemUI::GetFixedWidth() const {
  const int own = CHorizPanelUI::GetFixedSize().cx;
  if (own > 0 || GetLayoutItemCount() == 0) return std::max(own, 0);
  int sum = 0;
  for (int i = 0; i < GetLayoutItemCount(); ++i) {
    const int width = GetControlAt(i, false)->GetFixedWidth();
    if (width <= 0) return 0;
    sum += width;
  }
  return sum;
}

SIZE CListHeaderItemUI::GetFixedSize() const {
  SIZE size = CHorizPanelUI::GetFixedSize();
  if (size.cx <= 0 && GetLayoutItemCount() > 0) size.cx = GetFixedWidth();
  return size;
}

int CListHeaderItemUI::GetMinWidth() const {
  const int own = CHorizPanelUI::GetMinWidth();
  if (GetLayoutItemCount() == 0) return own;
  int sum = 0;
  for (int i = 0; i < GetLayoutItemCount(); ++i) {
    CControlUI* child = GetControlAt(i, false);
    const int fixedWidth = child->GetFixedWidth();
    sum += fixedWidth > 0 ? fixedWidth : child->GetMinWidth();
  }
  return std::max(own, sum);
}

SIZE CListHeaderItemUI::GetMinSize() const { return {GetMinWidth(), GetMinHeight()}; }

SIZE CListHeaderItemUI::EstimateSize(SIZE available) {
  SIZE size = GetFixedSize();
  if (IsEstimateHeight() && size.cy == 0) {
    HDC dc = GetMeasureTextDC();
    const int text = m_pResourceManager ? m_pResourceManager->GetDefaultTextMetricHeight(dc) : 0;
    const RECT margin = GetMargin();
    size.cy = text + m_rcTextPadding.top + m_rcTextPadding.bottom + margin.top + margin.bottom;
  }
  if (IsEstimateWidth() || IsEstimateHeight()) {
    int mins = 0;
    for (int i = 0; i < GetLayoutItemCount(); ++i) mins += GetControlAt(i, false)->GetMinWidth();
    size.cx = std::max({int(EstimateHorzLayoutSize(available).cx), mins, GetMinWidth()});
  }
  return size;
}

RECT CListHeaderItemUI::GetThumbRect() const {
  if (m_nThumbWidth >= 0)
    return {m_rcItem.right - m_nThumbWidth, m_rcItem.top, m_rcItem.right, m_rcItem.bottom};
  return {m_rcItem.left, m_rcItem.top, m_rcItem.left - m_nThumbWidth, m_rcItem.bottom};
}

int CListHeaderItemUI::EstimateSubItemMaxWidth() {
  if (!m_pParent || !m_pHeader || m_pParent == m_pHeader) return GetWidth();
  int width = m_pParent->GetWidth();
  for (int i = 0; i < m_pParent->GetLayoutItemCount(); ++i) {
    CControlUI* sibling = m_pParent->GetControlAt(i, false);
    if (sibling == this) continue;
    const int fixedWidth = sibling->GetFixedWidth();
    width -= fixedWidth > 0 ? fixedWidth : sibling->GetMinWidth();
  }
  return width;
}

void CListHeaderItemUI::UpdateColumsFixedWidth() {
  CPanelUI* parent = GetParent();
  if (!parent) return;
  int sum = 0;
  for (int i = 0; i < parent->GetLayoutItemCount(); ++i) {
    CControlUI* sibling = parent->GetControlAt(i, false);
    if (sibling->GetFixedWidth() <= 0) sibling->SetFixedWidth(sibling->GetWidth());
    sum += sibling->GetWidth();
  }
  if (parent == m_pHeader) return;
  parent->SetFixedWidth(sum);
  if (CControlUI* last = parent->GetControlAt(parent->GetLayoutItemCount() - 1, false))
    last->SetFixedWidth(0);
}

bool CListHeaderItemUI::UpdateColumsWidth(int delta) {
  if (!m_pParent || !m_pHeader) return UpdateControlPos(true);
  if (m_pParent == m_pHeader) {
    const int width = GetWidth();
    const int range = m_pHeader->GetScrollRange();
    if (m_nThumbWidth > 0) {
      if (delta < 1 && width + delta < GetMinWidth()) {
        SetFixedWidth(GetMinWidth());
        m_pHeader->SetScrollRange(GetMinWidth() + range - width);
      } else {
        SetFixedWidth(width + delta);
        m_pHeader->SetScrollRange(range + delta);
      }
    }
    m_pHeader->UpdateColumsWidth();
    return true;
  }
  const int limit = std::min(GetMaxWidth(), EstimateSubItemMaxWidth());
  const int fixedWidth = CHorizPanelUI::GetFixedSize().cx;
  SetFixedWidth(limit >= fixedWidth ? std::min(limit, fixedWidth + delta) : limit);
  UpdateParentPos(true);
  m_pHeader->UpdateColumsWidth();
  return true;
}

// ---- layout ----

int CListHeaderItemUI::SubColumnTop(const RECT& item) const {
  if (GetLayoutItemCount() < 2) return item.top;
  const UINT label = m_uLabelHeight ? m_uLabelHeight : (m_pHeader ? m_pHeader->GetItemLabelHeight() : 0);
  if (label) return item.top + int(label);
  const RECT margin = GetMargin();
  return (item.top + margin.top + item.bottom - margin.bottom) / 2;
}

void CListHeaderItemUI::LayoutChildren() {
  if (GetLayoutItemCount() > 0) {
    const RECT margin = GetMargin();
    RECT area = {m_rcItem.left + margin.left, m_rcItem.top + margin.top, m_rcItem.right - margin.right,
                 m_rcItem.bottom - margin.bottom};
    area.top = std::max(area.top, LONG(SubColumnTop(m_rcItem)));
    LayoutHeaderColumns(this, area, 0, false);
  }
  UpdateFloatRect();
}

// ---- input ----

bool CListHeaderItemUI::InThumb(POINT point) const {
  const RECT thumb = GetThumbRect();
  return m_bDragable && ::PtInRect(&thumb, point);
}

void CListHeaderItemUI::DoEvent(tagUIEVENT& event) {
  if (event.type >= UIEVENT_MOUSEMOVE && event.type <= UIEVENT_SCROLLWHEEL && !IsMouseEnabled()) {
    DoParentEvent(event);
    return;
  }
  auto group = [this]() -> CControlUI* { return IsLastSubColumn() ? m_pParent : nullptr; };
  switch (event.type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
      Invalidate();
      break;
    case UIEVENT_SETCURSOR:
      if (IsEnabled() && InThumb(event.point)) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
        return;
      }
      break;
    case UIEVENT_BUTTONDOWN: {
      if (!IsEnabled()) return;
      const bool leftThumbOfFirst = m_nThumbWidth < 0 && (IsFirstColumn() || IsFirstSubColumn());
      if (InThumb(event.point) && !leftThumbOfFirst) {
        CListHeaderItemUI* owner = m_nThumbWidth > 0 ? AsHeaderItem(group()) : nullptr;
        if (owner) {
          owner->UpdateColumsFixedWidth();
          owner->SetStatus(UISTATE_PUSHED, 0);
          owner->Invalidate();
          SetStatus(UISTATE_CAPTURED, UISTATE_HOT);
          m_ptDrag = event.point;
          return;
        }
        UpdateColumsFixedWidth();
        SetStatus(UISTATE_CAPTURED, 0);
        m_ptDrag = event.point;
        if (IsMouseStatusNotify()) Notify(UINOTIFY_MOUSEDOWN, 0, 0);
        return;
      }
      SetStatus(UISTATE_PUSHED, 0);
      Notify(UINOTIFY_ITEMCLICK, 0, 0);
      if (!(IsMouseStatusNotify() && Notify(UINOTIFY_MOUSEDOWN, 0, 0))) Invalidate();
      return;
    }
    case UIEVENT_MOUSEMOVE:
      if (IsStatus(UISTATE_CAPTURED)) {
        const int dx = event.point.x - m_ptDrag.x;
        if (dx == 0) return;
        m_ptDrag = event.point;
        CListHeaderItemUI* target = AsHeaderItem(group());
        (target ? target : this)->UpdateColumsWidth(dx);
        if (m_pHeader) m_pHeader->UpdateParentPos(true);
      }
      if (IsMouseStatusNotify()) Notify(UINOTIFY_MOUSEMOVE, WPARAM(&event.point), 0);
      return;
    case UIEVENT_BUTTONUP:
      if (IsStatus(UISTATE_CAPTURED)) {
        SetStatus(0, UISTATE_CAPTURED);
        CControlUI* owner = m_nThumbWidth > 0 ? group() : nullptr;
        if (owner) {
          owner->SetStatus(0, UISTATE_PUSHED);
          owner->Invalidate();
        }
      } else if (IsStatus(UISTATE_PUSHED)) {
        SetStatus(0, UISTATE_PUSHED);
        Invalidate();
      }
      if (IsMouseStatusNotify()) Notify(UINOTIFY_MOUSEUP, 0, 0);
      return;
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
      if (IsEnabled()) {
        const bool enter = event.type == UIEVENT_MOUSEENTER;
        SetStatus(enter ? UINT(UISTATE_HOT) : 0u, enter ? 0u : UINT(UISTATE_HOT));
        Invalidate();
      }
      if (IsMouseStatusNotify())
        Notify(event.type == UIEVENT_MOUSEENTER ? UINOTIFY_MOUSEENTER : UINOTIFY_MOUSELEAVE, event.wParam,
               event.lParam);
      return;
    default:
      break;
  }
  CHorizPanelUI::DoEvent(event);
}

// ---- painting ----

DWORD CListHeaderItemUI::GetTextPaintColor() {
  if (IsEnabled()) {
    if (m_dwTextColor) return m_dwTextColor;
    if (m_pHeader && m_pHeader->GetItemTextColor()) return m_pHeader->GetItemTextColor();
    if (m_bUseParentTextColor && m_pParent) return m_pParent->GetTextPaintColor();
    return m_pResourceManager ? m_pResourceManager->GetDefaultTextColor() : 0;
  }
  if (m_dwDisabledTextColor) return m_dwDisabledTextColor;
  if (m_bUseParentTextColor && m_pParent) return m_pParent->GetTextPaintColor();
  return m_pResourceManager ? m_pResourceManager->GetDefaultDisabledTextColor() : 0;
}

bool CListHeaderItemUI::PaintStatusPart(CMemDC* dc, const RECT& rect, int state) {
  wchar_t** own = &m_pstrImage[state];
  const wchar_t* image = !IsBufferEmpty(*own) ? *own : nullptr;
  const bool headerImage = !image && m_pHeader;
  if (headerImage) {
    const wchar_t* fromHeader[] = {m_pHeader->GetItemNormalImage(), m_pHeader->GetItemHotImage(),
                                   m_pHeader->GetItemPushedImage()};
    image = IsBufferEmpty(fromHeader[state]) ? nullptr : fromHeader[state];
  }
  if (image) {
    if (DrawImage(dc->GetHDC(), image, rect, m_rcPaint, 255)) return true;
    // An image that cannot be drawn is not tried again.
    if (!headerImage) {
      ReleaseBuffer(own);
    } else if (state == kNormal) {
      m_pHeader->SetItemNormalImage(nullptr);
    } else if (state == kHot) {
      m_pHeader->SetItemHotImage(nullptr);
    } else {
      m_pHeader->SetItemPushedImage(nullptr);
    }
    return false;
  }
  const DWORD headerColors[] = {m_pHeader ? m_pHeader->GetItemNormalColor() : 0,
                                m_pHeader ? m_pHeader->GetItemHotColor() : 0,
                                m_pHeader ? m_pHeader->GetItemPushedColor() : 0};
  const DWORD color = m_dwColor[state] ? m_dwColor[state] : headerColors[state];
  if (!color) return false;
  dc->FillColor(rect, m_rcPaint, color, IsAlphaBlendBackColor());
  return true;
}

void CListHeaderItemUI::PaintStatus(CMemDC* dc, const RECT& rect, bool) {
  if (!dc) return;
  if (IsStatus(UISTATE_PUSHED) && PaintStatusPart(dc, rect, kPushed)) return;
  if (!IsStatus(UISTATE_PUSHED) && IsStatus(UISTATE_HOT) && PaintStatusPart(dc, rect, kHot)) return;
  PaintStatusPart(dc, rect, kNormal);
}

void CListHeaderItemUI::PaintStatus(HDC dc, const RECT& rect, bool) {
  if (m_bFocused)
    m_uStatus |= UISTATE_FOCUSED;
  else
    m_uStatus &= ~UINT(UISTATE_FOCUSED);
  int state = IsStatus(UISTATE_PUSHED) ? int(kPushed) : IsStatus(UISTATE_HOT) ? int(kHot) : int(kNormal);
  if (state != kNormal && IsBufferEmpty(m_pstrImage[state])) {
    if (!IsBufferEmpty(m_pstrImage[kNormal]) && !DrawImage(dc, m_pstrImage[kNormal], rect, m_rcPaint, 255))
      ReleaseBuffer(&m_pstrImage[kNormal]);
    return;
  }
  if (!IsBufferEmpty(m_pstrImage[state]) && !DrawImage(dc, m_pstrImage[state], rect, m_rcPaint, 255))
    ReleaseBuffer(&m_pstrImage[state]);
}

void CListHeaderItemUI::PaintText(CMemDC* dc, const RECT& rect, bool) {
  const wchar_t* text = GetText();
  if (!dc || IsBufferEmpty(text)) return;
  RECT rc = rect;
  if (GetLayoutItemCount() >= 2) rc.bottom = SubColumnTop(rect);
  rc = {rc.left + m_rcTextPadding.left, rc.top + m_rcTextPadding.top, rc.right - m_rcTextPadding.right,
        rc.bottom - m_rcTextPadding.bottom};
  dc->DrawAlphaText(rc, m_rcPaint, text, -1, GetTextPaintColor(), GetFont(), m_uTextStyle | DT_SINGLELINE);
}

void CListHeaderItemUI::PaintText(HDC dc, const RECT& rect, bool) {
  const wchar_t* text = GetText();
  CKivFont* font = GetFont();
  if (!dc || IsBufferEmpty(text) || !font) return;
  RECT rc = {rect.left + m_rcTextPadding.left, rect.top + m_rcTextPadding.top,
             rect.right - m_rcTextPadding.right, rect.bottom - m_rcTextPadding.bottom};
  CRenderEngine::DrawAlphaText(dc, rc, text, GetTextPaintColor(), font->GetHFONT(dc),
                               m_uTextStyle | DT_SINGLELINE, 0);
}

void CListHeaderItemUI::PaintFloat(CMemDC* dc, const RECT& paintRect, const RECT& itemRect, bool flag,
                                   const POINT* origin) {
  for (int i = 0; i < GetFloatControlCount(); ++i) {
    CControlUI* child = GetControlAt(i, true);
    const RECT rc = child->GetRect(origin);
    RECT meet;
    if (child->IsVisible() && ::IntersectRect(&meet, &rc, &paintRect) &&
        ::IntersectRect(&meet, &rc, &itemRect))
      child->Paint(dc, paintRect, flag, origin);
  }
}

void CListHeaderItemUI::DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) {
  RECT clip;
  const RECT own = GetRect(origin);
  if (!dc || !::IntersectRect(&clip, &paintRect, &own)) return;
  m_rcPaint = clip;
  CRenderClip region;
  CRenderClip::GenerateClip(dc->GetHDC(), clip, region, RGN_AND);
  CControlUI::DoPaint(dc, clip, flag, origin);
  if (GetLayoutItemCount() >= 2) {
    const RECT margin = GetMargin();
    RECT area = {own.left + margin.left, SubColumnTop(own) + margin.top, own.right - margin.right,
                 own.bottom - margin.bottom};
    RECT cut;
    if (::IntersectRect(&cut, &area, &clip)) {
      const int width = m_pHeader ? int(m_pHeader->GetItemSepWidth()) : 0;
      for (int i = 0; i < GetLayoutItemCount(); ++i) {
        CControlUI* child = GetControlAt(i, false);
        child->Paint(dc, cut, flag, origin);
        if (m_pHeader && i + 1 < GetLayoutItemCount())
          m_pHeader->DrawColumnSeparator(dc, child->GetRect(origin), area.top, cut, 1);
      }
      if (m_pHeader) {
        if (!IsBufferEmpty(m_pHeader->GetItemRowSepImage()))
          DrawImage(dc->GetHDC(), m_pHeader->GetItemRowSepImage(),
                    {own.left, area.top - width, own.right, area.top}, clip, 255);
        else if (m_pHeader->HasSepLines())
          dc->DrawHorizLine(own.left, area.top - width, own.right - own.left, width, clip,
                            m_pHeader->GetItemSepColor());
      }
    }
  }
  PaintFloat(dc, clip, own, flag, origin);
}

bool CListHeaderItemUI::DoUpdatePostPaint(CMemDC* dc, const RECT& rect, CControlUI* child,
                                          CPanelUI* rootPanel) {
  if (!dc) return false;
  if (child && child->IsFloat()) {
    PaintFloat(dc, rect, m_rcItem, false, nullptr);
  } else if (child) {
    if (m_pHeader && GetControlIndex(child) + 1 < GetLayoutItemCount())
      m_pHeader->DrawColumnSeparator(dc, child->GetRect(), child->GetY(), rect, 1);
    PaintFloat(dc, rect, m_rcItem, false, nullptr);
  }
  DoPaintBorder(dc, rect, false, nullptr);
  if (this != rootPanel && GetParent()) GetParent()->DoUpdatePostPaint(dc, rect, this, rootPanel);
  return true;
}

}  // namespace KivLib
