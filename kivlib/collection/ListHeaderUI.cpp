// The list header: the shared column layout, the column table it keeps for the owner list, its
// scrolling and its painting of headings and separators.
#include "kivlib/collection/ListHeaderUI.h"

#include <algorithm>
#include <cwchar>

#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/window/RenderClip.h"

namespace KivLib {

namespace {

// Lays headings side by side, shifts them by the horizontal scroll position and paints them with
// separators at the column edges. AddAt, Remove, RemoveAt and RemoveAll change the children and
// then rebuild the owner list's column table from the headings. Scrolling and width updates move
// the controls first and copy their positions into that table afterwards, since list rows read
// their cells from it. Owner and scroll bar are both optional: without them the methods skip that
// part or use position 0. The layout and the column search are free functions that work on a panel
// and keep no state.
int ClampWidth(const CControlUI* child, int width) {
  width = std::max(width, child->GetMinWidth());
  return std::min(width, child->GetMaxWidth());
}

int ClampHeight(const CControlUI* child, int height) {
  height = std::max(height, child->GetMinHeight());
  return std::min(height, child->GetMaxHeight());
}

CListHeaderItemUI* AsHeaderItem(CControlUI* control) {
  return control ? static_cast<CListHeaderItemUI*>(control->GetInterface(L"ListHeaderItem")) : nullptr;
}

// A null child counts as one column as well, which keeps the count in step with ChildColumnAt:
// that hands back null for such a place.
int ColumnsOf(CControlUI* child) {
  CListHeaderItemUI* item = AsHeaderItem(child);
  return item ? item->GetColumnCount() : 1;
}

}  // namespace

// The first pass adds up what the fixed children, their margins and the paddings need; the second
// places the children while fixed shrinks to what still lies ahead. With 100 pixels, no margins or
// padding, a child of 33 and two stretching ones, share is 67 / 2 = 33. The last stretching child
// takes the remaining 34, so no pixel is lost to the division.
int LayoutHeaderColumns(CPanelUI* panel, const RECT& area, int scrollX, bool visibleOnly) {
  const int count = panel->GetLayoutItemCount();
  const SIZE available = {area.right - area.left, area.bottom - area.top};
  const int padding = panel->GetChildPadding();
  auto taken = [&](CControlUI* child) { return child && (!visibleOnly || child->IsVisible()); };
  int fixed = 0, stretchable = 0, placed = 0, children = 0;
  for (int i = 0; i < count; ++i) {
    CControlUI* child = panel->GetControlAt(i, false);
    if (!taken(child)) continue;
    ++children;
    const RECT margin = child->GetMargin();
    int width = child->EstimateSize(available).cx;
    if (width == 0) {
      ++stretchable;
      continue;
    }
    fixed += ClampWidth(child, width) + margin.left + margin.right;
  }
  if (children > 1) fixed += (children - 1) * padding;
  // The floor of 0 keeps the share from going negative when the fixed children alone are wider
  // than the area.
  const int share = stretchable ? std::max(0, (int(available.cx) - fixed) / stretchable) : 0;
  int x = area.left - scrollX;
  int remaining = available.cx;
  int seen = 0, stretchSeen = 0;
  for (int i = 0; i < count; ++i) {
    CControlUI* child = panel->GetControlAt(i, false);
    if (!taken(child)) continue;
    ++seen;
    const RECT margin = child->GetMargin();
    remaining -= margin.left;
    int width = child->EstimateSize({remaining, available.cy}).cx;
    if (width != 0) {
      width = ClampWidth(child, width);
      fixed -= width + margin.left + margin.right;
    } else {
      // Here fixed still includes the padding after this child, so the last stretching child
      // leaves room for it and for the fixed children behind it. Clamping comes afterwards, so a
      // minimum width can push the row past the area.
      width = ++stretchSeen == stretchable ? std::max(0, remaining - int(margin.right) - fixed) : share;
      width = ClampWidth(child, width);
    }
    // The padding after this child is no longer ahead of the children still to come.
    if (seen < children) fixed -= padding;
    int height = child->GetFixedHeight();
    if (height == 0) height = std::max(0, int(area.bottom - margin.bottom - margin.top - area.top));
    height = ClampHeight(child, height);
    const RECT rc = {x + margin.left, area.top + margin.top, x + margin.left + width,
                     area.top + margin.top + height};
    // The rectangle changes under an invalidate lock, and a lock that was already set on entry is
    // left in place.
    const bool wasLocked = child->LockInvalidate();
    child->SetRect(rc);
    if (!wasLocked) child->UnLockInvalidate();
    x += width + margin.right + margin.left + padding;
    remaining -= width + margin.right + padding;
    placed += width + margin.left + margin.right;
  }
  return placed;
}

// ---- the header ----

CListHeaderUI::CListHeaderUI()
    : m_uSepWidth(0),
      m_uLabelHeight(0),
      m_dwSepColor(0),
      m_dwItemTextColor(0),
      m_pstrColSepImage(nullptr),
      m_pstrRowSepImage(nullptr),
      m_dwItemColor{0, 0, 0},
      m_pstrItemImage{nullptr, nullptr, nullptr},
      m_pOwner(nullptr) {
  // Local notify first: a view keeps its children's notifications as they are.
  EnableLocalNotify(true);
  SetType(BYTE(2));
  EnableEstimateHeight(true);
}

CListHeaderUI::~CListHeaderUI() {
  ReleaseBuffer(&m_pstrColSepImage);
  ReleaseBuffer(&m_pstrRowSepImage);
  for (wchar_t*& image : m_pstrItemImage) ReleaseBuffer(&image);
}

const wchar_t* CListHeaderUI::GetClass(int level) const {
  return level == 0 ? L"ListHeader" : CHorizPanelUI::GetClass(level - 1);
}

LPVOID CListHeaderUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"ListHeader") == 0) return this;
  return CHorizPanelUI::GetInterface(name);
}

// The owner is asked for its IList interface; a control that does not offer it leaves m_pOwner
// null, just as a null owner does. The column table methods then return false or 0 without
// touching anything.
void CListHeaderUI::SetOwner(CControlUI* owner) {
  m_pOwner = owner ? static_cast<IListUI*>(owner->GetInterface(L"IList")) : nullptr;
}

bool CListHeaderUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  static const tagATTRIBUTEROW<CListHeaderUI> kRows[] = {
      {L"itemcolsepimage", [](CListHeaderUI& h, const wchar_t* v) { h.SetItemColSepImage(v); }},
      {L"itemrowsepimage", [](CListHeaderUI& h, const wchar_t* v) { h.SetItemRowSepImage(v); }},
      {L"itemsepwidth",
       [](CListHeaderUI& h, const wchar_t* v) {
         h.SetItemSepWidth(IsBufferEmpty(v) ? 0u : UINT(::wcstoul(v, nullptr, 10)));
       }},
      {L"itemlabelheight",
       [](CListHeaderUI& h, const wchar_t* v) { h.SetItemLabelHeight(CKivString::GetUintValue(v)); }},
      {L"itemsepcolor",
       [](CListHeaderUI& h, const wchar_t* v) { h.SetItemSepColor(CKivString::GetColorValue(v)); }},
      {L"itemtextcolor",
       [](CListHeaderUI& h, const wchar_t* v) { h.SetItemTextColor(CKivString::GetColorValue(v)); }},
      {L"itemnormalimage", [](CListHeaderUI& h, const wchar_t* v) { h.SetItemNormalImage(v); }},
      {L"itemhotimage", [](CListHeaderUI& h, const wchar_t* v) { h.SetItemHotImage(v); }},
      {L"itempushedimage", [](CListHeaderUI& h, const wchar_t* v) { h.SetItemPushedImage(v); }},
      {L"itemnormalcolor",
       [](CListHeaderUI& h, const wchar_t* v) { h.SetItemNormalColor(CKivString::GetColorValue(v)); }},
      {L"itemhotcolor",
       [](CListHeaderUI& h, const wchar_t* v) { h.SetItemHotColor(CKivString::GetColorValue(v)); }},
      {L"itempushedcolor",
       [](CListHeaderUI& h, const wchar_t* v) { h.SetItemPushedColor(CKivString::GetColorValue(v)); }},
  };
  if (ApplyAttributeRow(kRows, *this, name, value)) return true;
  return CHorizPanelUI::SetAttribute(name, value);
}

// ---- children and columns ----

bool CListHeaderUI::Add(CControlUI* control) { return AddAt(control, -1); }

// The column table is rebuilt once the child is in place, because the rebuild walks the children.
// Its result is dropped, so a header without an owner still reports the child as added.
bool CListHeaderUI::AddAt(CControlUI* control, int index) {
  if (!CHorizPanelUI::AddAt(control, index)) return false;
  if (CListHeaderItemUI* item = AsHeaderItem(control)) item->SetListHeader(this);
  UpdateColumnInfoFromHeader();
  return true;
}

// The table holds plain control pointers, so it has to be rebuilt after the removal or it would go
// on naming a control that may have been destroyed.
bool CListHeaderUI::Remove(CControlUI* control, bool destroy) {
  if (!CHorizPanelUI::Remove(control, destroy)) return false;
  UpdateColumnInfoFromHeader();
  return true;
}

bool CListHeaderUI::RemoveAt(int index, bool destroy, bool isFloat) {
  if (!CHorizPanelUI::RemoveAt(index, destroy, isFloat)) return false;
  UpdateColumnInfoFromHeader();
  return true;
}

void CListHeaderUI::RemoveAll(bool destroy) {
  CHorizPanelUI::RemoveAll(destroy);
  UpdateColumnInfoFromHeader();
}

int CountChildColumns(const CPanelUI* panel) {
  int count = 0;
  for (int i = 0; i < panel->GetLayoutItemCount(); ++i) count += ColumnsOf(panel->GetControlAt(i, false));
  return count;
}

// base counts the columns of the children already passed, and a header item adds the position
// inside itself. Behind an item that reports 2 columns, a plain child is column 2. An item that
// does not hold the control gives a negative index and the search moves on.
int FindChildColumn(const CPanelUI* panel, CControlUI* control) {
  if (!control) return -1;
  int base = 0;
  for (int i = 0; i < panel->GetLayoutItemCount(); ++i) {
    CControlUI* child = panel->GetControlAt(i, false);
    if (CListHeaderItemUI* item = AsHeaderItem(child)) {
      const int inside = item->GetColumnIndex(control);
      if (inside >= 0) return base + inside;
    } else if (child == control) {
      return base;
    }
    base += ColumnsOf(child);
  }
  return -1;
}

// The reverse of FindChildColumn: each child passed takes its columns off the index. With children
// of 2, 1 and 3 columns, index 4 becomes 2, then 1, which is column 1 of the third child. An index
// past the end gives null.
CControlUI* ChildColumnAt(const CPanelUI* panel, int index) {
  if (index < 0) return nullptr;
  for (int i = 0; i < panel->GetLayoutItemCount(); ++i) {
    CControlUI* child = panel->GetControlAt(i, false);
    const int columns = ColumnsOf(child);
    if (index < columns) {
      CListHeaderItemUI* item = AsHeaderItem(child);
      return item ? item->GetColumnAt(index) : child;
    }
    index -= columns;
  }
  return nullptr;
}

int CListHeaderUI::GetColumnCount() const { return CountChildColumns(this); }

int CListHeaderUI::GetColumnIndex(CControlUI* control) const { return FindChildColumn(this, control); }

CControlUI* CListHeaderUI::GetColumnAt(int index) const { return ChildColumnAt(this, index); }

int CListHeaderUI::GetScrollPos() {
  return m_pHorizontalScrollBar ? m_pHorizontalScrollBar->GetScrollPos() : 0;
}

int CListHeaderUI::GetScrollRange() {
  return m_pHorizontalScrollBar ? m_pHorizontalScrollBar->GetScrollRange() : 0;
}

void CListHeaderUI::SetScrollRange(int range) {
  if (m_pHorizontalScrollBar) m_pHorizontalScrollBar->SetScrollRange(range);
  if (CPanelUI* list = GetParent()) list->SetScrollRange(range, list->GetScrollRange().cy);
}

int CListHeaderUI::SetScrollPos(int x) {
  if (!m_pHorizontalScrollBar) return -1;
  const int old = m_pHorizontalScrollBar->GetScrollPos();
  // The shift is measured from the position the bar returns, not from x, so the headings follow
  // the bar if it settles elsewhere. Going from 10 to 30 gives an offset of -20 and moves the
  // headings left.
  const int now = m_pHorizontalScrollBar->SetScrollPos(x);
  if (now != old) UpdateColumnPos(old - now);
  return now;
}

void CListHeaderUI::LineLeft() {
  if (CPanelUI* parent = GetParent()) parent->LineLeft();
}

void CListHeaderUI::LineRight() {
  if (CPanelUI* parent = GetParent()) parent->LineRight();
}

// Fills the owner's table with one entry per column in index order, resizing it only when the
// count differs. If a column has no control the table is emptied, so no half-filled table is left
// for the rows to read.
bool CListHeaderUI::UpdateColumnInfoFromHeader() {
  if (!m_pOwner) return false;
  tagUILISTINFO* info = m_pOwner->GetListInfo();
  const int count = GetColumnCount();
  if (count != info->columnCount && !ResetListColumns(info, count)) return false;
  for (int j = 0; j < count; ++j) {
    CControlUI* control = GetColumnAt(j);
    if (!control) {
      ResetListColumns(info, 0);
      return false;
    }
    // A fixed width takes precedence over the current one, so a width that was set but not yet
    // laid out already counts.
    const int fixedWidth = control->GetFixedWidth();
    info->columns[j] = {control->GetX(), fixedWidth > 0 ? fixedWidth : control->GetWidth(), control};
  }
  return true;
}

bool CListHeaderUI::UpdateColumnPos(int offset) {
  if (!m_pOwner) return false;
  // A zero offset skips the move and just re-reads the positions into the table. Hidden headings
  // are not shifted.
  if (offset != 0) {
    for (int i = 0; i < GetLayoutItemCount(); ++i) {
      CControlUI* child = GetControlAt(i, false);
      if (child->IsVisible()) child->UpdatePos(offset, 0);
    }
  }
  tagUILISTINFO* info = m_pOwner->GetListInfo();
  if (GetColumnCount() != info->columnCount) return false;
  for (int j = 0; j < info->columnCount; ++j)
    if (info->columns[j].control) info->columns[j].left = info->columns[j].control->GetX();
  return true;
}

// Refreshes both position and width of the table entries. With headings, a positive offset first
// moves the controls left, and the sum of the column widths is returned. Without headings, the
// columns are placed from the table's own widths and the header's width is returned.
int CListHeaderUI::UpdateColumnsWidth(int offset) {
  if (!m_pOwner) return 0;
  tagUILISTINFO* info = m_pOwner->GetListInfo();
  if (!info->columns || info->columnCount == 0) return 0;
  if (GetColumnCount() > 0) {
    int total = 0;
    for (int j = 0; j < info->columnCount; ++j) {
      tagUILISTCOLUMN& column = info->columns[j];
      if (!column.control) continue;
      if (offset > 0) {
        RECT rc = column.control->GetRect();
        ::OffsetRect(&rc, -offset, 0);
        column.control->SetRect(rc);
      }
      const int fixedWidth = column.control->GetFixedWidth();
      column.left = column.control->GetX();
      column.width = fixedWidth > 0 ? fixedWidth : column.control->GetWidth();
      total += column.width;
    }
    return total;
  }
  int x = GetX() - offset;
  for (int j = 0; j < info->columnCount; ++j) {
    tagUILISTCOLUMN& column = info->columns[j];
    // A column without a width takes an equal part, rounded down: three columns in 100 pixels get
    // 33 each.
    if (column.width == 0) column.width = GetWidth() / info->columnCount;
    column.left = x;
    x += column.width;
  }
  return GetWidth();
}

// Lays the row out again without letting the stretching headings share the space anew: the visible
// ones are pinned at their present width, then released. The pins must last through the layout and
// the table update, because both take the widths from the headings.
bool CListHeaderUI::UpdateColumsWidth() {
  if (!m_pOwner) return false;
  CKivPtrArray stretched;
  for (int i = 0; i < GetLayoutItemCount(); ++i) {
    CControlUI* child = GetControlAt(i, false);
    if (!child->IsVisible() || child->GetFixedWidth() > 0) continue;
    child->SetFixedWidth(child->GetWidth());
    stretched.Add(child);
  }
  const bool wasLocked = LockInvalidate();
  LayoutChildren();
  if (!wasLocked) UnLockInvalidate();
  UpdateColumnsWidth(0);
  if (CPanelUI* body = m_pOwner->GetListPanel()) body->UpdateControlPos();
  for (int i = 0; i < stretched.GetSize(); ++i)
    static_cast<CControlUI*>(stretched.GetAt(i))->SetFixedWidth(0);
  InvalidateParent();
  return true;
}

// ---- layout and size ----

void CListHeaderUI::LayoutChildren() {
  if (GetLayoutItemCount() == 0) {
    if (m_pHorizontalScrollBar) {
      m_pHorizontalScrollBar->SetScrollPos(0);
      m_pHorizontalScrollBar->SetScrollRange(0);
    }
    return;
  }
  const RECT margin = GetMargin();
  const RECT inner = {m_rcItem.left + margin.left, m_rcItem.top + margin.top, m_rcItem.right - margin.right,
                      m_rcItem.bottom - margin.bottom};
  const int scrollX = m_pHorizontalScrollBar ? m_pHorizontalScrollBar->GetScrollPos() : 0;
  const int placed = LayoutHeaderColumns(this, inner, scrollX, true);
  // The range is the part that does not fit: 500 pixels of headings in 300 leave 200 to scroll.
  if (m_pHorizontalScrollBar) m_pHorizontalScrollBar->SetScrollRange(placed - (inner.right - inner.left));
}

// A single child that estimates width 0 makes the header's own estimate 0 too, which marks it as
// stretching, unless a fixed width is set. Hidden children are counted here, unlike in
// LayoutChildren.
SIZE CListHeaderUI::EstimateSize(SIZE available) {
  SIZE size = GetFixedSize();
  int widths = 0, tallest = 0;
  bool stretches = false;
  for (int i = 0; i < GetLayoutItemCount(); ++i) {
    CControlUI* child = GetControlAt(i, false);
    const SIZE estimate = child->EstimateSize(available);
    stretches = stretches || estimate.cx == 0;
    widths += estimate.cx;
    tallest = std::max(tallest, int(estimate.cy));
  }
  if (IsEstimateHeight() && size.cy == 0 && m_pManager) {
    const int fontHeight =
        m_pResourceManager ? m_pResourceManager->GetDefaultTextMetricHeight(GetMeasureTextDC()) : 0;
    // With a font height of 16 and a tallest heading of 20, the height is max(20, 22) = 22.
    size.cy = std::max(tallest, std::max(fontHeight, 0) + 6);
  }
  if (size.cx == 0) size.cx = stretches ? 0 : widths;
  return size;
}

void CListHeaderUI::DoEvent(tagUIEVENT& event) {
  if (event.type >= UIEVENT_MOUSEMOVE && event.type <= UIEVENT_SCROLLWHEEL && !IsMouseEnabled()) {
    DoParentEvent(event);
    return;
  }
  // The wheel scrolls sideways and ends here even when there is nothing to scroll, so it does not
  // reach the base class.
  if (event.type == UIEVENT_SCROLLWHEEL) {
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->GetScrollRange() > 0) {
      if (LOWORD(event.wParam) == 0)
        LineScrollLeft();
      else
        LineScrollRight();
    }
    return;
  }
  CHorizPanelUI::DoEvent(event);
}

// ---- painting ----

void CListHeaderUI::DrawColumnSeparator(CMemDC* dc, const RECT& child, int top, const RECT& clip,
                                        int imageShift) {
  // With a right edge at 100, a width of 4 and a shift of 2, the image covers 98 to 102. The line
  // ignores the shift: it starts at 96 and is one pixel shorter than the child.
  const int width = int(m_uSepWidth);
  if (!IsBufferEmpty(m_pstrColSepImage)) {
    const RECT dest = {child.right - width + imageShift, top, child.right - width + imageShift + width,
                       child.bottom};
    DrawImage(dc->GetHDC(), m_pstrColSepImage, dest, clip, 255);
  } else if (HasSepLines()) {
    dc->DrawVertiLine(child.right - width, top, child.bottom - top - 1, width, clip, m_dwSepColor);
  }
}

void CListHeaderUI::DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) {
  RECT clip;
  const RECT own = GetRect(origin);
  if (!dc || !::IntersectRect(&clip, &paintRect, &own)) return;
  m_rcPaint = clip;
  CRenderClip region;
  CRenderClip::GenerateClip(dc->GetHDC(), clip, region, RGN_AND);
  // Calls CControlUI directly rather than the panel base, because the loop below paints the
  // children itself and draws a separator after each visible one, so that it lies on top.
  CControlUI::DoPaint(dc, clip, flag, origin);
  if (GetLayoutItemCount() == 0) return;
  const RECT margin = GetMargin();
  RECT inner = {own.left + margin.left, own.top + margin.top, own.right - margin.right,
                own.bottom - margin.bottom};
  if (!::IntersectRect(&inner, &inner, &clip)) return;
  for (int i = 0; i < GetLayoutItemCount(); ++i) {
    CControlUI* child = GetControlAt(i, false);
    if (!child->IsVisible()) continue;
    child->Paint(dc, inner, flag, origin);
    // A separator half the width to the left for an image, so it centres on the edge.
    DrawColumnSeparator(dc, child->GetRect(origin), child->GetRect(origin).top, inner,
                        int(m_uSepWidth) - int(m_uSepWidth) / 2);
  }
}

// This variant draws separators at the left edge of the visible children with an index above 0, so
// the last column has none at its right. The image is 2 pixels wide here whatever the separator
// width is.
void CListHeaderUI::DoPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) {
  RECT clip;
  const RECT own = GetRect(origin);
  if (!dc || !::IntersectRect(&clip, &paintRect, &own)) return;
  m_rcPaint = clip;
  CControlUI::DoPaint(dc, clip, flag, origin);
  const int width = int(m_uSepWidth);
  for (int i = 0; i < GetLayoutItemCount(); ++i) {
    CControlUI* child = GetControlAt(i, false);
    if (!child->IsVisible()) continue;
    child->Paint(dc, clip, flag, origin);
    if (i == 0) continue;
    const RECT rc = child->GetRect(origin);
    if (!IsBufferEmpty(m_pstrColSepImage)) {
      DrawImage(dc, m_pstrColSepImage, {rc.left - 1, rc.top, rc.left + 1, rc.bottom}, clip, 255);
    } else if (HasSepLines()) {
      DrawSolidLine(dc, {rc.left - width, rc.top}, {rc.left - width, rc.bottom - 2}, width, m_dwSepColor);
    }
  }
}

// Repaints what lies over a child, from the bottom up: separator, floating controls, scroll bars,
// border. The order decides what ends on top. The call then climbs to the parent, with this header
// as the child, until rootPanel is reached.
bool CListHeaderUI::DoUpdatePostPaint(CMemDC* dc, const RECT& rect, CControlUI* child, CPanelUI* rootPanel) {
  if (!dc) return false;
  if (child && !child->IsFloat())
    DrawColumnSeparator(dc, child->GetRect(), child->GetY(), rect, int(m_uSepWidth) - int(m_uSepWidth) / 2);
  DoFloatControlPaint(dc, rect, false, nullptr);
  for (CScrollBarUI* bar : {m_pHorizontalScrollBar, m_pVerticalScrollBar})
    if (bar && bar->IsScrollBarShow()) bar->Paint(dc, rect, false, nullptr);
  DoPaintBorder(dc, rect, false, nullptr);
  if (this != rootPanel && GetParent()) GetParent()->DoUpdatePostPaint(dc, rect, this, rootPanel);
  return true;
}

}  // namespace KivLib
