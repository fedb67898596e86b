/*
 * Arranges the visible children of a panel in a grid of equal cells and sizes the panel or its
 * scroll ranges to match. A layout pass plans both axes, settles the scroll need, optionally
 * adapts the cells to the room, and then walks a cursor over the children. One planner serves both
 * arrangements, because width and height are swapped on the way in for the vertical one.
 * Fixed-size measuring is a separate path that works from the counts and item size alone where it
 * can, and otherwise asks the base panel.
 */
#include "kivlib/control/TilePanelUI.h"

#include <cwchar>

#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/core/AttributeRows.h"

namespace KivLib {

namespace {

// One axis of the grid: how many cells run along it and how long each is.
struct TileAxis {
  int count;
  int cell;
};

// Rounds up for values of 0 or more: 7 children at 3 per line give (7 + 2) / 3 = 3 lines. The
// divisor must not be 0.
int CeilDiv(int value, int divisor) { return (value + divisor - 1) / divisor; }

// Gaps lie only between cells: 3 cells of 40 with a gap of 5 span 130.
int Span(const TileAxis& axis, int gap) { return axis.count * axis.cell + gap * (axis.count - 1); }

// Plans the grid for cells that fill a line at a time: the line axis is the one the cells follow
// each other on (across for the horizontal arrangement), the cross axis the one the lines stack on.
void PlanGrid(SIZE requested, SIZE item, SIZE extent, int gap, int children, TileAxis& line,
              TileAxis& cross) {
  // A count or cell size of 0 means it is still to be derived. With an extent of 200 and a gap of
  // 5, a count of 4 gives cells of (200 - 15) / 4 = 46, while a cell size of 40 gives a count of
  // 205 / 45 = 4.
  line = {int(requested.cx), int(item.cx)};
  if (line.count > 0) {
    if (line.cell < 1) line.cell = (int(extent.cx) - gap * (line.count - 1)) / line.count;
  } else if (line.cell > 0) {
    // A child padding of minus the cell size or less would divide by zero or count backwards.
    line.count = line.cell + gap > 0 ? (int(extent.cx) + gap) / (line.cell + gap) : 1;
    if (line.count < 0) line.count = 0;
  }
  // Reached when neither count nor cell size was given, or when not even one cell fits: an extent
  // of 30 with cells of 40 and a gap of 5 gives 35 / 45 = 0. Without a cross count, the line then
  // becomes a single cell as long as the extent.
  if (line.count == 0) {
    if (requested.cy < 1) {
      line = {1, int(extent.cx)};
    } else {
      // The requested number of lines decides how many cells each must hold: 10 children in 3
      // lines need 4 per line, and an extent of 200 with a gap of 5 makes them 205 / 4 - 5 = 46
      // long.
      line.count = CeilDiv(children, int(requested.cy));
      line.cell = (int(extent.cx) + gap) / line.count - gap;
    }
  }
  cross.cell = int(item.cy);
  // Without a size or count for the cross axis the cells become square. With a count they share
  // the extent: 3 lines in 100 with a gap of 5 are (100 - 10) / 3 = 30 each.
  if (cross.cell == 0)
    cross.cell =
        requested.cy < 1 ? line.cell : (int(extent.cy) - gap * (int(requested.cy) - 1)) / int(requested.cy);
  // With at least one child, line.count is 1 or more by now, which this division and the modulo in
  // LayoutChildren both rely on.
  cross.count = requested.cy != 0 ? int(requested.cy) : CeilDiv(children, line.count);
}

// Stretches or shrinks the cells so that whole cells fill the extent.
void AdaptCell(TileAxis& axis, int extent, int gap) {
  // When the cells overflow, their count stays and only their size changes, so the rest is reached
  // by scrolling. For 5 cells of 40 with a gap of 5 in 200, the span is 220, room is 200 - 4 * 5 =
  // 180, 4 cells fit, and each becomes 45.
  if (Span(axis, gap) > extent) {
    const int cell = axis.cell == 0 ? 1 : axis.cell;
    const int room = extent - (extent / cell - 1) * gap;
    const int fit = room / cell;
    axis.cell = room / (fit == 0 ? 1 : fit);
  } else {
    // Cells that fit are stretched over the extent: 4 cells of 40 with a gap of 5 in 200 become
    // (200 - 15) / 4 = 46.
    axis.cell = (extent - gap * (axis.count - 1)) / axis.count;
  }
}

int Clamped(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

SIZE Swapped(SIZE size) { return {size.cy, size.cx}; }

}  // namespace

CTilePanelUI::CTilePanelUI()
    : m_nColumns(0),
      m_nRows(0),
      m_bHorzArrange(true),
      m_bAdapterColWidth(false),
      m_bAdapterRowHeight(false),
      m_szItem() {
  SetMargin(1, 1, 1, 1);
  SetChildPadding(5);
}

UINT CTilePanelUI::GetClassID() const { return UICLASSID_TILEPANEL; }

bool CTilePanelUI::IsClassID(UINT id) const { return id == UICLASSID_TILEPANEL; }

const wchar_t* CTilePanelUI::GetClass(int level) const {
  return level == 0 ? L"TilePanel" : CPanelUI::GetClass(level - 1);
}

LPVOID CTilePanelUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"TilePanel") == 0) return this;
  return CPanelUI::GetInterface(name);
}

bool CTilePanelUI::IsType(unsigned char type) {
  SetType(BYTE(IsResizable() ? 2 : 1));
  return GetType() == type;
}

void CTilePanelUI::EnableHorzArrange(bool enable) {
  m_bHorzArrange = enable;
  NeedUpdatePos();
}

void CTilePanelUI::EnableAdapterColWidth(bool enable) {
  m_bAdapterColWidth = enable;
  NeedUpdatePos();
}

void CTilePanelUI::EnableAdapterRowHeight(bool enable) {
  m_bAdapterRowHeight = enable;
  NeedUpdatePos();
}

void CTilePanelUI::SetItemSize(SIZE size) {
  m_szItem = size;
  NeedUpdatePos();
}

bool CTilePanelUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  static const tagATTRIBUTEROW<CTilePanelUI> kRows[] = {
      {L"itemsize", [](CTilePanelUI& p, const wchar_t* v) { p.SetItemSize(CKivString::GetSizeValue(v)); }},
      {L"arrange",
       [](CTilePanelUI& p, const wchar_t* v) {
         // The match is exact, so any other word, a null value included, selects the vertical
         // arrangement.
         p.EnableHorzArrange(v != nullptr && ::wcscmp(v, L"horizontal") == 0);
       }},
      {L"columns", [](CTilePanelUI& p, const wchar_t* v) { p.SetColumns(CKivString::GetIntValue(v)); }},
      {L"rows", [](CTilePanelUI& p, const wchar_t* v) { p.SetRows(CKivString::GetIntValue(v)); }},
      {L"adaptercolwidth",
       [](CTilePanelUI& p, const wchar_t* v) { p.EnableAdapterColWidth(CKivString::GetBoolValue(v)); }},
      {L"adapterrowheight",
       [](CTilePanelUI& p, const wchar_t* v) { p.EnableAdapterRowHeight(CKivString::GetBoolValue(v)); }},
  };
  return ApplyAttributeRow(kRows, *this, name, value) || CPanelUI::SetAttribute(name, value);
}

void CTilePanelUI::LayoutChildren() {
  if (m_items.GetSize() == 0) {
    // Zero content sizes are passed on so that an emptied panel doesn't keep the scroll range of
    // its former children.
    UpdateScrollBar(m_rcItem, 0, 0);
    return;
  }
  const RECT margin = GetMargin();
  RECT rc = {m_rcItem.left + margin.left, m_rcItem.top + margin.top, m_rcItem.right - margin.right,
             m_rcItem.bottom - margin.bottom};
  SIZE work = {rc.right - rc.left, rc.bottom - rc.top};
  const int gap = GetChildPadding();
  const int children = m_items.GetSize();
  const SIZE requested = {m_nColumns, m_nRows};
  TileAxis across = {}, down = {};
  if (m_bHorzArrange)
    PlanGrid(requested, m_szItem, work, gap, children, across, down);
  else
    PlanGrid(Swapped(requested), Swapped(m_szItem), Swapped(work), gap, children, down, across);

  // Negative where the grid is smaller than the work area, and 0 for a direction that has no
  // scroll bar.
  SIZE need = {m_pHorizontalScrollBar ? Span(across, gap) - work.cx : 0,
               m_pVerticalScrollBar ? Span(down, gap) - work.cy : 0};
  const POINT origin = ApplyScrollNeed(need, rc, work);
  // Adapting comes after the scroll need is settled, so that need is judged on the planned cell
  // sizes.
  if (m_bAdapterColWidth) AdaptCell(across, int(work.cx), gap);
  if (m_bAdapterRowHeight) AdaptCell(down, int(work.cy), gap);

  const int perLine = m_bHorzArrange ? across.count : down.count;
  POINT cursor = origin;
  int placed = 0;
  for (int i = 0; i < m_items.GetSize(); ++i) {
    CControlUI* child = GetControlAt(i, false);
    if (!child->IsVisible(true)) continue;
    // The cell size replaces whatever fixed size the child had.
    child->SetFixedWidth(across.cell);
    child->SetFixedHeight(down.cell);
    PlaceChild(child, {cursor.x, cursor.y, cursor.x + across.cell, cursor.y + down.cell});
    // Only placed children are counted, so a hidden one leaves no hole. With 3 per line, the third
    // child ends the line and the cursor returns to the origin on that axis while stepping one
    // cell and gap along the other.
    const bool lineEnds = ++placed % perLine == 0;
    if (m_bHorzArrange) {
      cursor.x = lineEnds ? origin.x : cursor.x + across.cell + gap;
      if (lineEnds) cursor.y += down.cell + gap;
    } else {
      cursor.y = lineEnds ? origin.y : cursor.y + down.cell + gap;
      if (lineEnds) cursor.x += across.cell + gap;
    }
  }

  // Auto size counts the stored padding, as a parent measuring the panel does.
  if (m_bAutoHeight && down.count != 0) {
    const int height =
        down.count * down.cell + (down.count - 1) * m_nChildPadding + margin.top + margin.bottom;
    m_rcItem.bottom = m_rcItem.top + Clamped(height, GetMinHeight(), GetMaxHeight());
  }
  if (m_bAutoWidth && across.count != 0) {
    const int width =
        across.count * across.cell + (across.count - 1) * m_nChildPadding + margin.left + margin.right;
    m_rcItem.right = m_rcItem.left + Clamped(width, GetMinWidth(), GetMaxWidth());
  }
  UpdateFloatRect();
  UpdateScrollBar(rc, Span(across, gap), Span(down, gap));
}

SIZE CTilePanelUI::CalcFixedSize(SIZE available, bool width, bool height) {
  SIZE size = GetFixedSize();
  if (size.cx >= 1 && size.cy >= 1) return size;
  const RECT margin = GetMargin();
  const int children = GetControlCount();
  // Cells along one axis: the count given for it, else the one the other count implies when the
  // arrangement fills lines across it.
  auto cells = [children](int given, int other, bool otherFillsFirst) {
    if (given > 0) return given;
    // A missing count follows from the other one only when lines fill across that other axis: 10
    // children in 4 columns, arranged horizontally, give 3 rows.
    return other > 0 && otherFillsFirst ? CeilDiv(children, other) : 0;
  };
  if (width && size.cx == 0 && m_szItem.cx > 0) {
    const int k = cells(m_nColumns, m_nRows, !m_bHorzArrange);
    if (k > 0) size.cx = k * m_szItem.cx + (k - 1) * m_nChildPadding + margin.left + margin.right;
  }
  if (height && size.cy == 0 && m_szItem.cy > 0) {
    const int k = cells(m_nRows, m_nColumns, m_bHorzArrange);
    if (k > 0) size.cy = k * m_szItem.cy + (k - 1) * m_nChildPadding + margin.top + margin.bottom;
  }
  // An axis still at 0 could not be worked out from counts and item size. Only such axes are
  // measured by the base panel, so sizes already found are kept.
  const bool needWidth = width && size.cx == 0;
  const bool needHeight = height && size.cy == 0;
  if (children > 0 && (needWidth || needHeight)) {
    const SIZE content = CPanelUI::CalcFixedSize(available, needWidth, needHeight);
    if (needWidth) size.cx = content.cx;
    if (needHeight) size.cy = content.cy;
  }
  return size;
}

}  // namespace KivLib
