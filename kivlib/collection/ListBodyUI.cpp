// The list body: row layout and estimates, scrolling that moves the rows, and the row, column and
// grid lines it paints under the rows.
#include "kivlib/collection/ListBodyUI.h"

#include <algorithm>
#include <vector>

#include "kivlib/collection/ListUI.h"
#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/window/RenderClip.h"

namespace KivLib {

namespace {

// Stacks the rows of a list under its header's scroll and width, moves them when a bar moves, and
// rules lines over and below them. Layout, estimates, scrolling and CMemDC painting take their row
// range from TakenRows, so paging narrows them in the same way. Layout places the rows at the
// current scroll offset, and scrolling later shifts those rectangles without a new layout.
// Painting reads the resulting rectangles together with the list's column info, so it depends on
// layout having run. The owning list may be null, and then focus and painting fall back to the
// plain panel.
int ClampRowHeight(const CControlUI* row, int height) {
  // The maximum is applied last and wins if the two limits conflict. With limits 20 and 40, a
  // height of 0 becomes 20 and 55 becomes 40.
  return std::min(std::max(height, row->GetMinHeight()), row->GetMaxHeight());
}

}  // namespace

CListBodyUI::CListBodyUI(CListUI* owner)
    : m_nFirstRow(0), m_nLastRow(0), m_nPageRows(10), m_bPageModal(false), m_pOwner(owner) {
  SetType(BYTE(2));
}

// Without a list this gives 0, which RowHeight passes on as a stretching row.
int CListBodyUI::OwnerItemHeight() const { return m_pOwner ? m_pOwner->GetItemHeight() : 0; }

tagUILISTINFO* CListBodyUI::OwnerInfo() const { return m_pOwner ? m_pOwner->GetListInfo() : nullptr; }

// An empty list gives last = -1, so the callers' inclusive loops do not run. In paging mode last
// is the first row plus pageLength, cut at the final row: first row 20 with length 10 takes rows
// 20 to 30, while painting passes one less and takes 20 to 29.
void CListBodyUI::TakenRows(int& first, int& last, int pageLength) const {
  const int count = GetLayoutItemCount();
  first = 0;
  last = count - 1;
  if (!m_bPageModal) return;
  first = std::max(m_nFirstRow, 0);
  last = std::min(m_nFirstRow + pageLength, count - 1);
}

int CListBodyUI::RowHeight(CControlUI* row, SIZE available) const {
  const int height = row->EstimateSize(available).cy;
  return height ? height : OwnerItemHeight();
}

void CListBodyUI::SetFocus() {
  if (m_pOwner)
    m_pOwner->SetFocus();
  else
    CVertiPanelUI::SetFocus();
}

void CListBodyUI::LineUp() {
  if (m_pOwner) m_pOwner->LineUp();
}

void CListBodyUI::LineDown() {
  if (m_pOwner) m_pOwner->LineDown();
}

void CListBodyUI::LineLeft() {
  if (m_pOwner) m_pOwner->LineLeft();
}

void CListBodyUI::LineRight() {
  if (m_pOwner) m_pOwner->LineRight();
}

// ---- layout ----

void CListBodyUI::LayoutChildren() {
  const RECT margin = GetMargin();
  RECT client = {m_rcItem.left + margin.left, m_rcItem.top + margin.top, m_rcItem.right - margin.right,
                 m_rcItem.bottom - margin.bottom};
  int width = client.right - client.left;
  const int height = client.bottom - client.top;
  int first = 0, last = 0;
  TakenRows(first, last, m_nPageRows);
  // CMemDC painting overwrites this with the end of its own, shorter range, so GetLastRow reflects
  // whichever pass ran last.
  m_nLastRow = last;
  int fixed = 0, stretchable = 0;
  // The first pass only measures: it sums the rows with a height and counts those that stretch,
  // because a stretching row's share is unknown until the whole fixed sum is known.
  for (int i = first; i <= last; ++i) {
    CControlUI* row = GetControlAt(i, false);
    if (!row->IsVisible()) continue;
    const int rowHeight = RowHeight(row, {width, height});
    if (rowHeight)
      fixed += ClampRowHeight(row, rowHeight);
    else
      ++stretchable;
  }
  CListHeaderUI* header = m_pOwner ? m_pOwner->GetHeader() : nullptr;
  int left = client.left - (header ? header->GetScrollPos() : 0);
  int y = client.top;
  if (CScrollBarUI* bar = m_pVerticalScrollBar) {
    // Starting above the client by the scroll position puts scrolled-off rows at smaller y values,
    // the same offsets SetScrollPos produces by moving them.
    y -= bar->GetScrollPos();
    // This range covers the fixed rows alone and is set before the bar is asked whether it shows,
    // as the answer decides the width left for the rows.
    bar->SetScrollRange(fixed - height);
    if (bar->IsScrollBarShow()) width -= bar->GetFixedWidth();
  }
  const int share = stretchable ? std::max(0, (height - fixed) / stretchable) : 0;
  // Rows take the header's working width when it has columns, so they can be wider than the client
  // and scroll sideways with it.
  const int rowWidth =
      header && header->GetLayoutItemCount() > 0 && header->GetWorkWidth() ? header->GetWorkWidth() : width;
  int remaining = height, fixedLeft = fixed, placed = 0, stretchSeen = 0;
  for (int i = first; i <= last; ++i) {
    CControlUI* row = GetControlAt(i, false);
    if (!row->IsVisible()) continue;
    int rowHeight = RowHeight(row, {width, remaining});
    if (rowHeight) {
      rowHeight = ClampRowHeight(row, rowHeight);
      fixedLeft -= rowHeight;
    } else {
      // The last stretching row takes the rounding rest, less what fixed rows below it still need.
      // With height 100, fixed rows of 30 and three stretching rows, the share is 23 and the last
      // row gets 24.
      rowHeight = ++stretchSeen == stretchable ? std::max(0, remaining - fixedLeft) : share;
      rowHeight = ClampRowHeight(row, rowHeight);
    }
    const bool wasLocked = row->LockInvalidate();
    row->SetRect({left, y, left + rowWidth, y + rowHeight});
    // A row that was already locked stays locked, so a lock taken by other code outlives this
    // layout.
    if (!wasLocked) row->UnLockInvalidate();
    y += rowHeight;
    placed += rowHeight;
    remaining -= rowHeight;
  }
  if (header && m_pHorizontalScrollBar) m_pHorizontalScrollBar->SetScrollRange(header->GetScrollRange());
  // The range is set again from the heights really placed. They can differ from the first sum,
  // since stretching rows may be raised to their minimum and rows are measured again at the
  // narrower width.
  if (m_pVerticalScrollBar) m_pVerticalScrollBar->SetScrollRange(placed - height);
}

SIZE CListBodyUI::EstimateSize(SIZE available) {
  int first = 0, last = 0;
  TakenRows(first, last, m_nPageRows);
  int height = 0;
  for (int i = first; i <= last; ++i) {
    CControlUI* row = GetControlAt(i, false);
    // A row that would stretch has height 0 here and so counts with its minimum height.
    if (row->IsVisible()) height += ClampRowHeight(row, RowHeight(row, available));
  }
  return {0, height};
}

SIZE CListBodyUI::CalcFixedSize(SIZE available, bool width, bool height) {
  const SIZE fixed = GetFixedSize();
  if ((fixed.cx && fixed.cy) || GetLayoutItemCount() == 0) return fixed;
  const bool noItemHeight = OwnerItemHeight() == 0;
  int widest = 0, total = 0;
  int first = 0, last = 0;
  TakenRows(first, last, m_nPageRows);
  for (int i = first; i <= last; ++i) {
    CControlUI* row = GetControlAt(i, false);
    if (!row->IsVisible()) continue;
    const bool wantWidth = width && row->GetFixedWidth() == 0;
    const bool wantHeight = height && row->GetFixedHeight() == 0;
    SIZE size = row->GetFixedSize();
    if (wantWidth || wantHeight) {
      const bool oldWidth = row->IsEstimateWidth(), oldHeight = row->IsEstimateHeight();
      row->EnableEstimateWidth(wantWidth);
      // With a list item height the row's own height estimate is switched off, so a list entry
      // answers with that item height instead of measuring its children. Both flags are put back
      // after the call, so the row's settings survive the measurement.
      row->EnableEstimateHeight(wantHeight && noItemHeight);
      size = row->EstimateSize(available);
      row->EnableEstimateWidth(oldWidth);
      row->EnableEstimateHeight(oldHeight);
    }
    widest = std::max(widest, int(size.cx));
    total += size.cy ? size.cy : OwnerItemHeight();
    if (i < GetLayoutItemCount() - 1) total += GetChildPadding();
  }
  return {fixed.cx ? fixed.cx : widest, fixed.cy ? fixed.cy : total};
}

// ---- scrolling ----

void CListBodyUI::SetScrollPos(SIZE pos) {
  int dx = 0, dy = 0;
  if (CScrollBarUI* bar = m_pVerticalScrollBar) {
    const int before = bar->GetScrollPos();
    // Rows move by what the bar returns, not by what was asked. From position 40, a request for
    // 100 that returns 60 moves them up by 20.
    dy = bar->SetScrollPos(int(pos.cy)) - before;
  }
  if (CScrollBarUI* bar = m_pHorizontalScrollBar) {
    const int before = bar->GetScrollPos();
    dx = bar->SetScrollPos(int(pos.cx)) - before;
  }
  if (dx == 0 && dy == 0) return;
  int first = 0, last = 0;
  TakenRows(first, last, m_nPageRows);
  for (int i = first; i <= last; ++i) {
    CControlUI* row = GetControlAt(i, false);
    if (row->IsVisible()) row->UpdatePos(-dx, -dy);
  }
  if (m_pOwner)
    m_pOwner->Invalidate();
  else
    Invalidate();
}

void CListBodyUI::EnsureVisible(const RECT& rect) {
  if (!m_pVerticalScrollBar) return;
  const RECT client = GetClientRect();
  const SIZE pos = GetScrollPos();
  // The bottom edge is tested first, so a rectangle overrunning both edges is aligned at the
  // bottom. At position 50, a bottom of 340 against a client bottom of 300 scrolls to 90.
  if (rect.bottom > client.bottom)
    SetScrollPos(SIZE{pos.cx, pos.cy + rect.bottom - client.bottom});
  else if (rect.top < client.top)
    SetScrollPos(SIZE{pos.cx, pos.cy + rect.top - client.top});
}

// ---- painting ----

void CListBodyUI::DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) {
  RECT clip;
  const RECT own = GetRect(origin);
  if (!dc || !::IntersectRect(&clip, &paintRect, &own)) return;
  CRenderClip region;
  CRenderClip::GenerateClip(dc->GetHDC(), clip, region, RGN_AND);
  CControlUI::DoPaint(dc, clip, flag, origin);
  tagUILISTINFO* info = OwnerInfo();
  if (!info) {
    DoLayoutControlPaint(dc, clip, flag, origin);
    return;
  }
  const int itemHeight = OwnerItemHeight();
  // The ruling loop below steps by the item height, so a height of 0 must switch the grid off or
  // the loop would not end.
  const bool grid = m_pOwner->IsListGridLineVisible() && itemHeight >= 1;
  int first = 0, last = 0;
  TakenRows(first, last, m_nPageRows - 1);
  m_nLastRow = last;
  const int sepWidth = info->colSepWidth;
  const int offsetX = origin ? origin->x : 0;
  std::vector<int> xs;
  if (sepWidth && HasAlpha(info->colSepColor) && info->columnCount >= 2 && info->columns) {
    int j = 0;
    for (; j < info->columnCount - 1; ++j) {
      const int x = info->columns[j].left + info->columns[j].width - sepWidth - offsetX;
      // Columns are taken to run from left to right, so the first line beyond the clip ends the
      // search. The break leaves j short of the last column, and the check after the loop then
      // adds nothing.
      if (x > clip.right) break;
      if (x >= clip.left) xs.push_back(x);
    }
    const int x = info->columns[j].left + info->columns[j].width - sepWidth - offsetX;
    if (j == info->columnCount - 1 && x <= clip.right) xs.push_back(x);
  }
  // An empty body is ruled from its own top.
  int bottom = own.top;
  bool painted = false;
  for (int i = first; i <= last; ++i) {
    CControlUI* row = GetControlAt(i, false);
    if (!row->IsVisible()) continue;
    row->Paint(dc, clip, flag, origin);
    const RECT rc = row->GetRect(origin);
    // A row starting below the clip gets no line and does not move bottom, so the grid starts
    // after the last row that begins within the clip.
    if (rc.top >= clip.bottom) continue;
    if (info->rowSepHeight)
      dc->DrawHorizLine(own.left, rc.bottom - info->rowSepHeight, own.right - own.left, info->rowSepHeight,
                        clip, info->rowSepColor);
    bottom = rc.bottom;
    painted = true;
  }
  // Column lines are drawn once after all rows, because a row's background would cover lines drawn
  // earlier.
  if (painted)
    for (int x : xs) dc->DrawVertiLine(x, clip.top, bottom - clip.top, sepWidth, clip, info->colSepColor);
  if (grid) {
    const DWORD vertical = info->gridLineColor ? info->gridLineColor : info->colSepColor;
    for (int x : xs) dc->DrawVertiLine(x, bottom, clip.bottom - bottom, sepWidth, clip, vertical);
    const DWORD horizontal = info->gridLineColor ? info->gridLineColor : info->rowSepColor;
    // With bottom 120, item height 24 and clip bottom 200, lines end at 144, 168 and 192, as if
    // further rows followed.
    for (int y = bottom + itemHeight; info->rowSepHeight && y <= clip.bottom; y += itemHeight)
      dc->DrawHorizLine(clip.left, y - info->rowSepHeight, clip.right - clip.left, info->rowSepHeight, clip,
                        horizontal);
  }
  DoFloatControlPaint(dc, clip, flag, origin);
}

void CListBodyUI::DoPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) {
  RECT clip;
  const RECT own = GetRect(origin);
  if (!dc || !::IntersectRect(&clip, &paintRect, &own)) return;
  CControlUI::DoPaint(dc, clip, flag, origin);
  tagUILISTINFO* info = OwnerInfo();
  // This pass goes through all rows even in paging mode and draws row lines only; the column lines
  // come from CListRowItemUI's own HDC painting.
  for (int i = 0; i < GetLayoutItemCount(); ++i) {
    CControlUI* row = GetControlAt(i, false);
    if (!row->IsVisible()) continue;
    row->Paint(dc, clip, flag, origin);
    if (!info || !info->rowSepHeight || !HasAlpha(info->rowSepColor)) continue;
    const RECT rc = row->GetRect(origin);
    const int y = rc.bottom - info->rowSepHeight;
    DrawSolidLine(dc, {rc.left, y}, {rc.right, y}, info->rowSepHeight, info->rowSepColor);
  }
}

bool CListBodyUI::DoUpdatePostPaint(CMemDC* dc, const RECT& rect, CControlUI* child, CPanelUI* rootPanel) {
  if (!dc) return false;
  tagUILISTINFO* info = OwnerInfo();
  // A partial repaint of a row has covered its separators, so they are drawn again within the
  // repainted rectangle. Float children have none.
  if (child && !child->IsFloat() && info) {
    const RECT rc = child->GetRect();
    if (info->rowSepHeight && HasAlpha(info->rowSepColor))
      dc->DrawHorizLine(rect.left, rc.bottom - info->rowSepHeight, rect.right - rect.left, info->rowSepHeight,
                        rect, info->rowSepColor);
    const int width = info->colSepWidth;
    if (width && HasAlpha(info->colSepColor) && info->columnCount >= 2 && info->columns) {
      int height = rc.bottom - rc.top;
      // A row item's column lines are as tall as its first cell, not as the whole row.
      if (child->GetInterface(L"ListRowItem"))
        if (CControlUI* cell = static_cast<CPanelUI*>(child)->GetControlAt(0, false))
          height = cell->GetHeight();
      for (int j = 0; j < info->columnCount; ++j) {
        const int x = info->columns[j].left + info->columns[j].width - width;
        if (j + 1 < info->columnCount)
          dc->DrawVertiLine(x, rc.top, height, width, rect, info->colSepColor);
        else
          dc->DrawVertiLine(x, rect.top, rect.bottom - rect.top, width, rect, info->colSepColor);
      }
    }
  }
  DoFloatControlPaint(dc, rect, false, nullptr);
  DoPaintBorder(dc, rect, false, nullptr);
  // Each parent adds its own top layers in turn, up to the panel where the repaint began.
  if (this != rootPanel && GetParent()) GetParent()->DoUpdatePostPaint(dc, rect, this, rootPanel);
  return true;
}

}  // namespace KivLib
