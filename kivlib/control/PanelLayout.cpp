// How a panel places its children: its client, work and float areas, the plain box and the two
// linear layouts, the content-size estimates a parent asks of it, and moving without a layout.
#include <algorithm>
#include <initializer_list>
#include <vector>

#include "kivlib/control/PanelUI.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/control/ScrollBarUI.h"

namespace KivLib {

namespace {

// Axis 0 runs across (x, width), axis 1 down (y, height).
LONG& Along(SIZE& size, int axis) { return axis ? size.cy : size.cx; }
LONG Along(const SIZE& size, int axis) { return axis ? size.cy : size.cx; }
// Returning references lets the layout code write an edge through the axis number, so one body
// serves both directions.
LONG& Start(RECT& rc, int axis) { return axis ? rc.top : rc.left; }
LONG& End(RECT& rc, int axis) { return axis ? rc.bottom : rc.right; }
LONG Start(const RECT& rc, int axis) { return axis ? rc.top : rc.left; }
LONG End(const RECT& rc, int axis) { return axis ? rc.bottom : rc.right; }
int PadBefore(const CControlUI* c, int axis) { return axis ? c->GetPadding().top : c->GetPadding().left; }
int PadAfter(const CControlUI* c, int axis) { return axis ? c->GetPadding().bottom : c->GetPadding().right; }
int Pads(const CControlUI* c, int axis) { return PadBefore(c, axis) + PadAfter(c, axis); }
int MinOf(const CControlUI* c, int axis) { return axis ? c->GetMinHeight() : c->GetMinWidth(); }
int PercentOf(const CControlUI* c, int axis) { return axis ? c->GetPercentHeight() : c->GetPercentWidth(); }
int MarginSum(const RECT& margin, int axis) {
  return axis ? margin.top + margin.bottom : margin.left + margin.right;
}

// The maximum is applied last and wins over a larger minimum: with a minimum of 50 and a maximum
// of 40 the result is 40.
int Clamp(const CControlUI* c, int axis, int value) {
  const int low = MinOf(c, axis);
  const int high = axis ? c->GetMaxHeight() : c->GetMaxWidth();
  if (value < low) value = low;
  if (value > high) value = high;
  return value;
}

// The 1, 2, 4 (start, centre, end) bits of one axis of the fixed item align word.
DWORD AxisAlign(DWORD flags, int axis) { return axis ? (flags >> 16) & 0xFFFF : flags & 0xFFFF; }

// The cast relies on the "Panel" interface being answered with a CPanelUI pointer. Callers test
// the result for null to tell plain children from panels.
CPanelUI* AsPanel(CControlUI* control) { return static_cast<CPanelUI*>(control->GetInterface(L"Panel")); }

}  // namespace

// ---- areas ----

RECT CPanelUI::GetClientRect(const POINT* origin) {
  RECT rc = CControlUI::GetClientRect(origin);
  rc.right -= ShownVertBarWidth();
  rc.bottom -= ShownHorzBarHeight();
  return rc;
}

int CPanelUI::GetClientWidth() { return CControlUI::GetClientWidth() - ShownVertBarWidth(); }

int CPanelUI::GetClientHeight() { return CControlUI::GetClientHeight() - ShownHorzBarHeight(); }

// The margins and the bars are overlaid, not added up, so a bar takes room only where it is wider
// than the margin. In a panel 200 wide with a right margin of 20 and a bar of 16, the area ends at
// 180.
RECT CPanelUI::GetFloatClientRect() {
  const RECT margin = GetFloatMargin();
  const RECT inner = {m_rcItem.left + margin.left, m_rcItem.top + margin.top, m_rcItem.right - margin.right,
                      m_rcItem.bottom - margin.bottom};
  const RECT offBars = {m_rcItem.left, m_rcItem.top, m_rcItem.right - ShownVertBarWidth(),
                        m_rcItem.bottom - ShownHorzBarHeight()};
  RECT rc = {};
  // With no overlap the result is the zero rectangle at the origin, not an empty one at the
  // panel's corner.
  if (!::IntersectRect(&rc, &inner, &offBars)) rc = RECT();
  return rc;
}

int CPanelUI::GetFloatClientWidth() {
  const RECT margin = GetFloatMargin();
  return GetWidth() - margin.left - margin.right - ShownVertBarWidth();
}

int CPanelUI::GetFloatClientHeight() {
  const RECT margin = GetFloatMargin();
  return GetHeight() - margin.top - margin.bottom - ShownHorzBarHeight();
}

// The panel's rectangle stretched to the whole scrollable content and shifted by the scroll
// position. A panel from 0 to 100 with a vertical range of 300 at position 50 gives -50 to 350,
// which is the 400 that GetWorkHeight returns.
RECT CPanelUI::GetWorkRect() {
  RECT rc = m_rcItem;
  if (m_pHorizontalScrollBar) {
    rc.left -= m_pHorizontalScrollBar->GetScrollPos();
    rc.right += m_pHorizontalScrollBar->GetScrollRange() - m_pHorizontalScrollBar->GetScrollPos();
  }
  if (m_pVerticalScrollBar) {
    rc.top -= m_pVerticalScrollBar->GetScrollPos();
    rc.bottom += m_pVerticalScrollBar->GetScrollRange() - m_pVerticalScrollBar->GetScrollPos();
  }
  return rc;
}

int CPanelUI::GetWorkWidth() {
  return GetWidth() + (m_pHorizontalScrollBar ? m_pHorizontalScrollBar->GetScrollRange() : 0);
}

int CPanelUI::GetWorkHeight() {
  return GetHeight() + (m_pVerticalScrollBar ? m_pVerticalScrollBar->GetScrollRange() : 0);
}

// Gives back the room that GetClientRect took for the shown bars. Content is measured against this
// full area, and ApplyScrollNeed takes the bars off again once their ranges are set; starting from
// the client area would take them off twice.
RECT CPanelUI::GetLayoutArea() {
  RECT rc = GetClientRect();
  rc.right += ShownVertBarWidth();
  rc.bottom += ShownHorzBarHeight();
  return rc;
}

// ---- placing ----

POINT CPanelUI::ApplyScrollNeed(SIZE need, RECT& rc, SIZE& available) {
  // Only matters with two auto bars, where one bar coming into view takes room from the other.
  UpdateScrollBarRange(need, m_pHorizontalScrollBar ? m_pHorizontalScrollBar->GetFixedHeight() : 0,
                       m_pVerticalScrollBar ? m_pVerticalScrollBar->GetFixedWidth() : 0);
  // The origin is where content starts, moved back by the scroll position, while the left and top
  // of rc stay at the visible corner.
  POINT origin = {rc.left, rc.top};
  if (CScrollBarUI* bar = m_pHorizontalScrollBar) {
    // The new range goes in before the bar's height and position are read, so that both are read
    // in the state that follows from it.
    bar->SetScrollRange(int(need.cx));
    rc.bottom -= bar->GetHorzScrollBarHeight();
    available.cy -= bar->GetHorzScrollBarHeight();
    origin.x = rc.left - bar->GetScrollPos();
  }
  if (CScrollBarUI* bar = m_pVerticalScrollBar) {
    bar->SetScrollRange(int(need.cy));
    rc.right -= bar->GetVertScrollBarWidth();
    available.cx -= bar->GetVertScrollBarWidth();
    origin.y = rc.top - bar->GetScrollPos();
  }
  return origin;
}

// The child is locked against invalidating while its rectangle changes. A child that was locked
// already stays locked, because that lock belongs to someone further up the call.
void CPanelUI::PlaceChild(CControlUI* child, const RECT& rect) {
  const bool wasLocked = child->LockInvalidate();
  child->SetRect(rect, m_szZoom, m_uZoomStyle);
  if (!wasLocked) child->UnLockInvalidate();
}

// The base call comes first because the bitmap size and the children's layout are both worked out
// from the panel's new rectangle.
void CPanelUI::SetRect(const RECT& rect) {
  CControlUI::SetRect(rect);
  if (m_pLocalPaintDC) m_pLocalPaintDC->ResizeBitmap(UINT(GetWidth()), UINT(GetHeight()));
  LayoutChildren();
}

void CPanelUI::LayoutChildren() { UpdatePlainLayoutRect(); }

void CPanelUI::UpdateFloatRect() {
  for (int i = 0; i < m_aFloatItems.GetSize(); ++i) UpdateFloatControlRect(i);
}

// The child places itself; an index without a control gives false.
bool CPanelUI::UpdateFloatControlRect(int index) {
  CControlUI* child = GetControlAt(index, true);
  return child && child->UpdateFloatControlRect();
}

// ---- the plain panel ----

namespace {

// A child's size in the plain box: fixed, else its content (auto-sized panels) or its estimate,
// clamped where positive.
SIZE PlainChildSize(CControlUI* child, SIZE available) {
  SIZE s = child->GetFixedSize();
  if (s.cx == 0 || s.cy == 0) {
    CPanelUI* panel = AsPanel(child);
    // An axis that is not automatic keeps its fixed size here without an estimate, so a zero goes
    // on to mean "fill" when the child is placed.
    if (panel && (panel->IsAutoWidth() || panel->IsAutoHeight())) {
      const SIZE c = panel->CalcFixedSize(available, panel->IsAutoWidth(), panel->IsAutoHeight());
      if (panel->IsAutoWidth()) s.cx = c.cx - Pads(child, 0);
      if (panel->IsAutoHeight()) s.cy = c.cy - Pads(child, 1);
    } else {
      const SIZE e = child->EstimateSize(available);
      if (s.cx == 0) s.cx = e.cx;
      if (s.cy == 0) s.cy = e.cy;
    }
  }
  // Zero must pass unclamped: a minimum applied here would turn a child that fills the box into
  // one with a size of its own.
  for (int axis = 0; axis < 2; ++axis)
    if (Along(s, axis) > 0) Along(s, axis) = Clamp(child, axis, Along(s, axis));
  return s;
}

}  // namespace

// All children share one box instead of following each other, so the largest child decides the
// scroll range. The first pass measures, ApplyScrollNeed settles the bars, and the second pass
// places the children.
void CPanelUI::UpdatePlainLayoutRect() {
  // Without layout children the scroll ranges stay as they are and only the float children are
  // placed.
  if (m_items.GetSize() == 0) {
    if (m_aFloatItems.GetSize() > 0) UpdateFloatRect();
    return;
  }
  RECT rc = GetLayoutArea();
  SIZE available = {rc.right - rc.left, rc.bottom - rc.top};
  SIZE maxSize = {0, 0};
  for (int i = 0; i < m_items.GetSize(); ++i) {
    CControlUI* child = GetControlAt(i, false);
    if (!child->IsVisible(true)) continue;
    const SIZE s = PlainChildSize(child, available);
    maxSize.cx = std::max(maxSize.cx, s.cx);
    maxSize.cy = std::max(maxSize.cy, s.cy);
  }
  // The need is content minus area, so it is negative when the content fits. In an area of 200 by
  // 100 a largest child of 300 by 80 gives 100 and -20 when both bars exist.
  SIZE need = {0, 0};
  if (m_pVerticalScrollBar) need.cy = maxSize.cy - available.cy;
  if (m_pHorizontalScrollBar) need.cx = maxSize.cx - available.cx;
  const POINT origin = ApplyScrollNeed(need, rc, available);
  // The box is never smaller than the visible area, so centre and end alignment work against the
  // area when the content is small and against the whole content when it scrolls.
  const SIZE box = {std::max(maxSize.cx, available.cx), std::max(maxSize.cy, available.cy)};
  const RECT boxRect = {origin.x, origin.y, origin.x + box.cx, origin.y + box.cy};
  const DWORD flags = m_dwFixedItemAlign;
  for (int i = 0; i < m_items.GetSize(); ++i) {
    CControlUI* child = GetControlAt(i, false);
    if (!child->IsVisible(true)) continue;
    // Sizes are taken again because a bar may have reduced the available area since the first
    // pass.
    const SIZE s = PlainChildSize(child, available);
    // Each child starts with the whole box, and an axis that is skipped below keeps that full
    // length.
    RECT r = boxRect;
    for (int axis = 0; axis < 2; ++axis) {
      const int size = Along(s, axis);
      const int boxStart = Start(boxRect, axis);
      const CScrollBarUI* bar = axis ? m_pVerticalScrollBar : m_pHorizontalScrollBar;
      if (size == 0) {
        // No size of its own: fill the visible length, unless the content scrolls on this axis.
        if (bar && bar->GetScrollRange() > 0) continue;
        const int fill = Clamp(child, axis, Along(available, axis) - Pads(child, axis));
        if (fill <= 0) continue;
        Start(r, axis) = boxStart + PadBefore(child, axis);
        End(r, axis) = Start(r, axis) + fill;
        continue;
      }
      if (size < 0) continue;
      // With no alignment set at all, both axes fall back to the start edge.
      const DWORD align = flags == 0 ? UIFIXEDALIGN_LEFT : AxisAlign(flags, axis);
      if (align & UIFIXEDALIGN_LEFT) {
        Start(r, axis) = boxStart + PadBefore(child, axis);
        End(r, axis) = Start(r, axis) + size;
      } else if (align & UIFIXEDALIGN_CENTER) {
        // In a box 400 long a child of 100 starts 150 in; its padding plays no part when it is
        // centred.
        Start(r, axis) = boxStart + (Along(box, axis) - size) / 2;
        End(r, axis) = Start(r, axis) + size;
      } else if (align & UIFIXEDALIGN_RIGHT) {
        End(r, axis) = boxStart - PadAfter(child, axis) + Along(box, axis);
        Start(r, axis) = End(r, axis) - size;
      }
    }
    PlaceChild(child, r);
  }
  // Float children wait until the bars are settled, since the float area depends on the room those
  // take.
  UpdateFloatRect();
  if (m_pHorizontalScrollBar || m_pVerticalScrollBar) UpdateScrollRect();
}

// ---- the linear layouts ----

void CPanelUI::UpdateHorzLayoutRect() { UpdateLinearLayoutRect(false); }

void CPanelUI::UpdateVertLayoutRect() { UpdateLinearLayoutRect(true); }

// Lays out a row or a column with one body: m is the axis the children follow each other on, c the
// one across it. The first pass collects sizes and sums, then the bars are settled, and the second
// pass places the children with what room is left.
void CPanelUI::UpdateLinearLayoutRect(bool vertical) {
  const int m = vertical ? 1 : 0;  // the axis the children follow each other on
  const int c = 1 - m;
  const bool itemAverage = vertical ? m_bItemAverageHeight : m_bItemAverageWidth;
  RECT rc = GetLayoutArea();
  SIZE available = {rc.right - rc.left, rc.bottom - rc.top};
  const int padding = GetChildPadding();

  // First pass: sizes of the fixed, estimated and percentage children; the rest stretch.
  std::vector<SIZE> records(size_t(m_items.GetSize()), SIZE{0, 0});
  int stretchables = 0, visible = 0, fixedLength = 0, neededLength = 0, crossMax = 0;
  for (int i = 0; i < m_items.GetSize(); ++i) {
    CControlUI* child = GetControlAt(i, false);
    if (!child->IsVisible(true)) continue;
    SIZE s = child->EstimateSize(available);
    // A percentage counts only when the estimate gave no size, and it is taken from the area
    // before any bar is subtracted.
    if (Along(s, m) == 0 && PercentOf(child, m) > 0)
      Along(s, m) = PercentOf(child, m) * Along(available, m) / 100;
    // A child with neither a size nor a percentage shares the free room with the others of its
    // kind.
    if (Along(s, m) == 0 && PercentOf(child, m) == 0) ++stretchables;
    if (Along(s, m) > 0) Along(s, m) = Clamp(child, m, Along(s, m));
    if (Along(s, c) > 0) {
      Along(s, c) = Clamp(child, c, Along(s, c));
      crossMax = std::max(crossMax, int(Along(s, c)));
    } else if (MinOf(child, c) > crossMax) {
      crossMax = MinOf(child, c);
    }
    records[size_t(i)] = s;
    if (Along(s, m) > 0) {
      fixedLength += Along(s, m) + Pads(child, m);
      neededLength += Along(s, m) + Pads(child, m);
    } else if (PercentOf(child, m) == 0 && MinOf(child, m) > 0) {
      // The minimum of a stretching child goes only into the length that sets the scroll range. In
      // neededLength it would be subtracted from the very room that child is about to share.
      fixedLength += MinOf(child, m) + Pads(child, m);
    }
    ++visible;
  }
  // Gaps lie between visible children only, so three of them have two gaps.
  if (padding != 0) neededLength += (visible - 1) * padding;

  // Scroll ranges: the content measured on the whole area; each shown bar then takes its room.
  SIZE need = {0, 0};
  CScrollBarUI* mainBar = vertical ? m_pVerticalScrollBar : m_pHorizontalScrollBar;
  CScrollBarUI* crossBar = vertical ? m_pHorizontalScrollBar : m_pVerticalScrollBar;
  if (mainBar) Along(need, m) = fixedLength - Along(available, m);
  if (crossBar) Along(need, c) = crossMax - Along(available, c);
  POINT pos = ApplyScrollNeed(need, rc, available);
  // A reference into pos: moving mainPos along the row moves pos itself, while the position across
  // stays fixed for the whole pass.
  LONG& mainPos = m ? pos.y : pos.x;
  const LONG crossPos = c ? pos.y : pos.x;
  const int mainAvailable = Along(available, m);
  const int crossAvailable = Along(available, c);

  // With 300 available, a gap of 10, one child of 100 and two that stretch, 120 is needed and each
  // share is (300 - 120) / 2 = 90.
  int share = stretchables > 0 ? (mainAvailable - neededLength) / stretchables : 0;
  // When the sized children already need more than there is, the share drops to zero and Clamp
  // then lifts each stretching child to its minimum.
  if (share < 0 && !itemAverage) share = 0;

  // The whole row moves only when nothing stretches to fill it.
  const DWORD rowAlign = AxisAlign(m_dwFixedItemAlign, m);
  if (rowAlign != 0 && stretchables == 0 && mainAvailable > neededLength) {
    if (rowAlign & UIFIXEDALIGN_CENTER)
      mainPos += (mainAvailable - neededLength) / 2;
    else if (rowAlign & UIFIXEDALIGN_RIGHT)
      mainPos += mainAvailable - neededLength;
  }

  // Second pass: place each child after the one before.
  const DWORD crossAlign = AxisAlign(m_dwFixedItemAlign, c);
  int remaining = mainAvailable;
  int stretchSeen = 0, placed = 0;
  CControlUI* last = nullptr;
  for (int i = 0; i < m_items.GetSize(); ++i) {
    CControlUI* child = GetControlAt(i, false);
    if (!child->IsVisible(true)) continue;
    const SIZE record = records[size_t(i)];
    remaining -= Pads(child, m);
    int length = Along(record, m);
    if (length > 0) {
      length = Clamp(child, m, length);
      // From here on neededLength holds what the children and gaps still to come require, which
      // the last stretching child must leave free.
      neededLength -= length + Pads(child, m);
    } else if (PercentOf(child, m) > 0) {
      length = Clamp(child, m, PercentOf(child, m) * mainAvailable / 100 - Pads(child, m));
      neededLength -= length + Pads(child, m);
    } else {
      ++stretchSeen;
      length = share - Pads(child, m);
      // The last stretchable child takes what the even shares left over.
      if (stretchSeen == stretchables && !itemAverage) length = std::max(0, remaining - neededLength);
      length = Clamp(child, m, length);
    }
    int thickness = Along(record, c);
    // A child without a thickness is as thick as the thickest one when that exceeds the visible
    // area, so it spans the content even when scrolled.
    if (thickness == 0) thickness = std::max(crossMax, crossAvailable) - Pads(child, c);
    if (vertical) {
      thickness = std::max(0, Clamp(child, c, thickness));
    } else {
      thickness = Clamp(child, c, std::max(0, thickness));
    }
    RECT r = {};
    Start(r, m) = mainPos + PadBefore(child, m);
    End(r, m) = Start(r, m) + length;
    Start(r, c) = crossPos + PadBefore(child, c);
    End(r, c) = Start(r, c) + thickness;
    // Only a child with a size of its own and room to spare is moved across the row; the others
    // already fill it.
    if (crossAlign != 0 && Along(record, c) > 0 && thickness < crossAvailable) {
      if (crossAlign & UIFIXEDALIGN_CENTER) {
        const int offset = (crossAvailable - thickness) / 2;
        Start(r, c) += offset;
        End(r, c) += offset;
      } else if (crossAlign & UIFIXEDALIGN_RIGHT) {
        // The end edge comes from rc, which has lost the room of the bars, so the child stops
        // short of a shown bar.
        End(r, c) = End(rc, c) - PadAfter(child, c);
        Start(r, c) = End(r, c) - thickness;
      }
    }
    PlaceChild(child, r);
    // The rectangle is read back because an auto-sized panel moves its own end while it lays out
    // its children. The next child must follow the real end, not the one asked for.
    const RECT placedRect = child->GetRect();
    mainPos = End(placedRect, m) + PadAfter(child, m) + padding;
    remaining -= length;
    if (vertical && !m_bAutoHeight) placed += placedRect.bottom - placedRect.top + Pads(child, m);
    last = child;
  }

  // An auto-sized panel ends after its last child; with no child it keeps its rectangle.
  const bool autoSize = vertical ? m_bAutoHeight : m_bAutoWidth;
  // The panel corrects its own rectangle directly, without SetRect, which would start the layout
  // again. A parent that lays out in a line reads the new end back after placing it.
  if (autoSize && last) {
    const RECT margin = GetMargin();
    End(m_rcItem, m) = End(last->GetRect(), m) + PadAfter(last, m) + (m ? margin.bottom : margin.right);
  } else if (vertical && m_pVerticalScrollBar) {
    // The range set earlier left out the gaps, so it is corrected from the heights the children
    // really took. Three children of 100 with gaps of 10 in an area of 250 first give 50, then 300
    // + 20 - 250 = 70.
    const int total = placed + (visible - 1) * padding - mainAvailable;
    if (total > 0 && total != need.cy) m_pVerticalScrollBar->SetScrollRange(total);
  }
  UpdateFloatRect();
  if (m_pHorizontalScrollBar || m_pVerticalScrollBar) UpdateScrollRect();
}

// ---- estimates ----

SIZE CPanelUI::EstimateSize(SIZE available) {
  SIZE s = GetFixedSize();
  // Without auto sizing a zero is handed on as it is, and a linear parent then lets this panel
  // stretch.
  if ((s.cx > 0 && s.cy > 0) || (!m_bAutoWidth && !m_bAutoHeight)) return s;
  // Only an automatic axis without a fixed size is calculated, so a fixed width survives beside an
  // automatic height.
  const bool calcW = m_bAutoWidth && s.cx == 0;
  const bool calcH = m_bAutoHeight && s.cy == 0;
  const SIZE c = CalcFixedSize(available, calcW, calcH);
  if (calcW) s.cx = c.cx;
  if (calcH) s.cy = c.cy;
  return s;
}

SIZE CPanelUI::EstimateHorzLayoutSize(SIZE available) { return EstimateLinearLayoutSize(available, false); }

SIZE CPanelUI::EstimateVertLayoutSize(SIZE available) { return EstimateLinearLayoutSize(available, true); }

// Combines two sources for a missing size: the content calculation for auto-sized axes, and the
// sum of the children's estimates for axes with the estimate flag set.
SIZE CPanelUI::EstimateLinearLayoutSize(SIZE available, bool vertical) {
  const int m = vertical ? 1 : 0;
  const int c = 1 - m;
  SIZE s = GetFixedSize();
  const bool calcW = s.cx == 0 && m_bAutoWidth && m_bEstimateChildWidth;
  const bool calcH = s.cy == 0 && m_bAutoHeight && m_bEstimateChildHeight;
  SIZE content = {0, 0};
  if (calcW || calcH)
    content =
        vertical ? CalcVertFixedSize(available, calcW, calcH) : CalcHorzFixedSize(available, calcW, calcH);
  // Indexed by axis, width first, to match the axis numbers used with Along.
  const bool estimate[2] = {m_bEstimateWidth, m_bEstimateHeight};
  if ((s.cx == 0 && m_bEstimateWidth) || (s.cy == 0 && m_bEstimateHeight)) {
    // The horizontal form sums apart and fills only zero sizes; the vertical form adds into the
    // answer itself, fixed size or not.
    SIZE sums = vertical ? s : SIZE{0, 0};
    int count = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
      CControlUI* child = GetControlAt(i, false);
      if (!child->IsVisible(true)) continue;
      const SIZE e = child->EstimateSize(available);
      if (estimate[m]) {
        // Clamping lets a child that estimates to zero still count with its minimum.
        Along(sums, m) += Pads(child, m) + Clamp(child, m, Along(e, m));
        ++count;
      }
      if (estimate[c])
        Along(sums, c) = std::max(int(Along(sums, c)), Pads(child, c) + Clamp(child, c, Along(e, c)));
    }
    const RECT margin = GetMargin();
    if (estimate[m]) Along(sums, m) += (count - 1) * GetChildPadding() + MarginSum(margin, m);
    if (estimate[c]) Along(sums, c) += MarginSum(margin, c);
    if (vertical) {
      s = sums;
    } else {
      // An axis covered by the content calculation is left at zero here so that the content size
      // can fill it below.
      if (s.cx == 0 && !calcW) s.cx = sums.cx;
      if (s.cy == 0 && !calcH) s.cy = sums.cy;
    }
  }
  if (s.cx == 0 && calcW) s.cx = content.cx;
  if (s.cy == 0 && calcH) s.cy = content.cy;
  return s;
}

// ---- content size ----

namespace {

// A plain child's size for the content of its parent: its fixed sizes, the rest estimated with
// its estimate flags set for just the sizes that are asked for.
SIZE PlainContentSize(CControlUI* child, SIZE available, bool width, bool height) {
  SIZE s = child->GetFixedSize();
  if (s.cx != 0 && s.cy != 0) return s;
  // The child's flags are changed only for the length of one estimate. They must be put back on
  // every way out, or later layouts would see the wrong ones.
  const bool estimateWidth = child->IsEstimateWidth();
  const bool estimateHeight = child->IsEstimateHeight();
  child->EnableEstimateWidth(width && s.cx == 0);
  child->EnableEstimateHeight(height && s.cy == 0);
  const SIZE e = child->EstimateSize(available);
  child->EnableEstimateWidth(estimateWidth);
  child->EnableEstimateHeight(estimateHeight);
  if (s.cx == 0) s.cx = e.cx;
  if (s.cy == 0) s.cy = e.cy;
  return s;
}

}  // namespace

// Children lie on top of each other in the plain box, so the content is as large as the largest
// child plus the margins: children 80 and 120 wide with margins of 5 on both sides give 130.
SIZE CPanelUI::CalcFixedSize(SIZE available, bool width, bool height) {
  SIZE s = GetFixedSize();
  if (s.cx > 0 && s.cy > 0) return s;
  const bool calcW = width && s.cx <= 0 && m_bEstimateChildWidth;
  const bool calcH = height && s.cy <= 0 && m_bEstimateChildHeight;
  if (!calcW && !calcH) return s;
  const RECT padding = GetPadding();
  const RECT margin = GetMargin();
  // Children are measured against the room inside this panel's own padding and margins.
  available.cx -= padding.left + padding.right + margin.left + margin.right;
  available.cy -= padding.top + padding.bottom + margin.top + margin.bottom;
  // A panel without children returns its fixed size untouched, without even the margins.
  if (m_items.GetSize() == 0) return s;
  if (calcW) s.cx = margin.left + margin.right;
  if (calcH) s.cy = margin.top + margin.bottom;
  SIZE largest = {0, 0};
  for (int i = 0; i < m_items.GetSize(); ++i) {
    CControlUI* child = GetControlAt(i, false);
    if (!child->IsVisible(true)) continue;
    CPanelUI* panel = AsPanel(child);
    // A nested panel measures its own children in turn, and only on the axes still wanted here.
    const SIZE cs = panel ? panel->CalcFixedSize(available, calcW, calcH)
                          : PlainContentSize(child, available, calcW, calcH);
    largest.cx = std::max(largest.cx, cs.cx);
    largest.cy = std::max(largest.cy, cs.cy);
  }
  if (calcW) s.cx += largest.cx;
  if (calcH) s.cy += largest.cy;
  return s;
}

SIZE CPanelUI::CalcHorzFixedSize(SIZE available, bool width, bool height) {
  return CalcLinearFixedSize(available, width, height, false);
}

SIZE CPanelUI::CalcVertFixedSize(SIZE available, bool width, bool height) {
  return CalcLinearFixedSize(available, width, height, true);
}

// Lengths and gaps add up along the row while the thickest child decides the other axis. Two
// children 20 and 30 high with a gap of 4 and margins of 5 above and below give 10 + 24 + 30 = 64
// for a column.
SIZE CPanelUI::CalcLinearFixedSize(SIZE available, bool width, bool height, bool vertical) {
  const int m = vertical ? 1 : 0;
  const int c = 1 - m;
  SIZE s = GetFixedSize();
  if (s.cx > 0 && s.cy > 0) return s;
  const bool calc[2] = {width && s.cx <= 0 && m_bEstimateChildWidth,
                        height && s.cy <= 0 && m_bEstimateChildHeight};
  if (!calc[0] && !calc[1]) return s;
  const RECT padding = GetPadding();
  const RECT margin = GetMargin();
  available.cx -= padding.left + padding.right + margin.left + margin.right;
  available.cy -= padding.top + padding.bottom + margin.top + margin.bottom;
  if (m_items.GetSize() == 0) {
    // An empty row or column keeps its present size, so it does not collapse when its last child
    // goes.
    if (calc[0]) s.cx = GetWidth();
    if (calc[1]) s.cy = GetHeight();
    return s;
  }
  if (calc[0]) s.cx = margin.left + margin.right;
  if (calc[1]) s.cy = margin.top + margin.bottom;
  int sum = 0, largest = 0;
  const int count = m_items.GetSize();
  for (int i = 0; i < count; ++i) {
    CControlUI* child = GetControlAt(i, false);
    if (!child->IsVisible(true)) continue;
    SIZE cs = {};
    if (CPanelUI* panel = AsPanel(child)) {
      cs = panel->CalcFixedSize(available, calc[0], calc[1]);
      // The bar's fixed size is added whenever the nested panel has a bar, in view or not, so its
      // appearance does not have to squeeze the content.
      if (CScrollBarUI* bar = panel->GetHorzScrollBar()) cs.cy += bar->GetFixedHeight();
      if (CScrollBarUI* bar = panel->GetVertScrollBar()) cs.cx += bar->GetFixedWidth();
    } else {
      // In a column a plain child is estimated against 9999 by 9999 instead of the room left here;
      // in a row it gets the real room.
      cs = PlainContentSize(child, vertical ? SIZE{9999, 9999} : available, calc[0], calc[1]);
    }
    if (calc[c]) largest = std::max(largest, int(Along(cs, c)) + Pads(child, c));
    if (calc[m]) sum += Along(cs, m) + Pads(child, m) + (i < count - 1 ? GetChildPadding() : 0);
  }
  // Both totals stay zero on an axis that is not calculated, so adding them leaves a fixed size as
  // it was.
  Along(s, m) += sum;
  Along(s, c) += largest;
  return s;
}

// ---- moving without a layout ----

bool CPanelUI::UpdatePos(const int& dx, const int& dy) {
  if (dx == 0 && dy == 0) return false;
  ::OffsetRect(&m_rcItem, dx, dy);
  // The same shift goes to the whole subtree without any new layout. The bars are moved by
  // separate calls below.
  UpdateChildPos(dx, dy);
  if (m_pHorizontalScrollBar) m_pHorizontalScrollBar->UpdatePos(dx, dy);
  if (m_pVerticalScrollBar) m_pVerticalScrollBar->UpdatePos(dx, dy);
  return true;
}

bool CPanelUI::UpdateChildPos(const int& dx, const int& dy) {
  if (dx == 0 && dy == 0) return false;
  ForEachChild([&](CControlUI* child) {
    // Hidden children are passed over and keep their old rectangles, just as the layouts skip
    // them.
    if (child->IsVisible(true)) child->UpdatePos(dx, dy);
  });
  return true;
}

bool CPanelUI::UpdatePos(const POINT& point) {
  if (point.x == m_rcItem.left && point.y == m_rcItem.top) return false;
  // The children must move first: their shift is the distance from the panel's old corner to the
  // point, which would be zero once the rectangle had moved.
  UpdateChildPos(point);
  ::OffsetRect(&m_rcItem, point.x - m_rcItem.left, point.y - m_rcItem.top);
  return true;
}

bool CPanelUI::UpdateChildPos(const POINT& point) {
  const int dx = point.x - m_rcItem.left;
  const int dy = point.y - m_rcItem.top;
  if (dx == 0 && dy == 0) return false;
  ForEachChild([&](CControlUI* child) {
    if (!child->IsVisible(true)) return;
    const RECT rc = child->GetRect();
    // Each child gets its own target corner, its old one plus the panel's shift. When the panel
    // goes from 10 to 30, a child at 15 goes to 35.
    child->UpdatePos(POINT{rc.left + dx, rc.top + dy});
  });
  return true;
}

}  // namespace KivLib
