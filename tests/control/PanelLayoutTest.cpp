/*
 * Checks how panels arrange their children: in a row, in a column, in one shared box, or by a type
 * chosen at run time. A test adds children, then calls SetRect, which runs the layout, and reads
 * the children's rectangles. Settings must therefore be made before SetRect, or SetRect called
 * again after them. Scrolling, moving a panel and estimating its size are checked as well, the
 * last without any SetRect.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ControlTestSupport.h"
#include "kivlib/control/LinearPanelUI.h"
#include "kivlib/control/ScrollBarUI.h"

using namespace KivLib;

namespace {

// A plain child with the given fixed width and height (0 for none) and percent width.
CControlUI* Child(CPanelUI& panel, int width, int height = 0, int percentWidth = 0) {
  // The panel takes the child over when it is added, so the returned pointer is valid only as long
  // as the panel lives.
  CControlUI* child = new CControlUI;
  child->SetFixedWidth(width);
  child->SetFixedHeight(height);
  child->SetPercentWidth(percentWidth);
  panel.Add(child);
  return child;
}

std::vector<LONG> Lefts(const CPanelUI& panel) {
  std::vector<LONG> lefts;
  for (int i = 0; i < panel.GetLayoutItemCount(); ++i) lefts.push_back(panel.GetControlAt(i, false)->GetX());
  return lefts;
}

std::vector<LONG> Widths(const CPanelUI& panel) {
  std::vector<LONG> widths;
  for (int i = 0; i < panel.GetLayoutItemCount(); ++i)
    widths.push_back(panel.GetControlAt(i, false)->GetWidth());
  return widths;
}

}  // namespace

TEST(PanelLayout, RowSharesWidthAmongFixedPercentAndStretchingChildren) {
  struct Case {
    int padding;
    std::vector<LONG> widths;
    std::vector<LONG> lefts;
  };
  // The percentage is taken from the full 300, not from what the gaps leave, so it gives 150 in
  // both cases. The stretching child gets the rest: 300 - 50 - 150 = 100, or 80 once two gaps of
  // 10 are taken off.
  const Case cases[] = {
      {0, {50, 150, 100}, {0, 50, 200}},
      {10, {50, 150, 80}, {0, 60, 220}},
  };
  for (const Case& c : cases) {
    CHorizPanelUI panel;
    Child(panel, 50);
    Child(panel, 0, 0, 50);
    Child(panel, 0);
    panel.SetChildPadding(c.padding);
    panel.SetRect({0, 0, 300, 100});
    EXPECT_EQ(Widths(panel), c.widths);
    EXPECT_EQ(Lefts(panel), c.lefts);
    EXPECT_EQ(panel.GetControlAt(2, false)->GetHeight(), 100);
  }
}

TEST(PanelLayout, LastStretchableTakesTheRemainderUnlessAveraged) {
  CHorizPanelUI panel;
  Child(panel, 0);
  Child(panel, 0);
  panel.SetRect({0, 0, 101, 20});
  // Half of 101 is 50, and the pixel left over goes to the last child. With averaging on it stays
  // unused.
  EXPECT_EQ(Widths(panel), (std::vector<LONG>{50, 51}));
  panel.EnabelItemAverageWidth(true);
  // The rectangle is unchanged, but the call still runs a new layout with the changed setting.
  panel.SetRect({0, 0, 101, 20});
  EXPECT_EQ(Widths(panel), (std::vector<LONG>{50, 50}));

  // Not enough room: the even share stops at 0, or at the minimum width.
  CHorizPanelUI narrow;
  Child(narrow, 80);
  CControlUI* squeezed = Child(narrow, 0);
  CControlUI* floored = Child(narrow, 0);
  floored->SetMinWidth(10);
  // The fixed child alone needs 80 of the 60, so the share would be negative.
  narrow.SetRect({0, 0, 60, 20});
  EXPECT_EQ(squeezed->GetWidth(), 0);
  EXPECT_EQ(floored->GetWidth(), 10);
}

TEST(PanelLayout, RowChildrenAlignAcrossTheRow) {
  struct Case {
    const wchar_t* valign;
    int height;
    RECT padding;
    LONG top;
    LONG bottom;
  };
  // Middle puts half the free height above: (100 - 20) / 2 = 40. Bottom first takes off the lower
  // padding: 100 - 5 = 95, and 95 - 20 = 75. A child without a fixed height has nothing to align
  // and fills the row between its paddings, from 3 to 93.
  const Case cases[] = {
      {L"middle", 20, {}, 40, 60},
      {nullptr, 20, {}, 0, 20},
      {L"bottom", 20, {0, 0, 0, 5}, 75, 95},
      {L"middle", 0, {0, 3, 0, 7}, 3, 93},
  };
  for (const Case& c : cases) {
    CHorizPanelUI panel;
    if (c.valign) panel.SetAttribute(L"fixedvalign", c.valign);
    CControlUI* child = Child(panel, 30, c.height);
    child->SetPadding(c.padding);
    panel.SetRect({0, 0, 200, 100});
    EXPECT_EQ(child->GetY(), c.top) << c.height;
    EXPECT_EQ(child->GetRect().bottom, c.bottom) << c.height;
  }
}

TEST(PanelLayout, CentredRowStartsAtHalfTheFreeWidthUnlessSomethingStretches) {
  CHorizPanelUI panel;
  panel.SetAttribute(L"fixedalign", L"center");
  Child(panel, 50);
  Child(panel, 50);
  panel.SetRect({0, 0, 300, 20});
  // The children need 100 of 300, and half of the free 200 goes before the first.
  EXPECT_EQ(Lefts(panel), (std::vector<LONG>{100, 150}));

  // A stretching child uses up the free width, so nothing is left to centre and the row starts at
  // 0.
  Child(panel, 0);
  panel.SetRect({0, 0, 300, 20});
  EXPECT_EQ(Lefts(panel), (std::vector<LONG>{0, 50, 100}));
}

TEST(PanelLayout, PlainPanelAlignsEachChildInOneBox) {
  CPanelUI panel;
  panel.SetAttribute(L"fixedalign", L"center");
  CControlUI* fixed = Child(panel, 40, 20);
  panel.SetRect({0, 0, 100, 80});
  // Only a horizontal bit: the fixed height gives way to the box height.
  EXPECT_EQ(fixed->GetRect().left, 30);
  EXPECT_EQ(fixed->GetRect().right, 70);
  EXPECT_EQ(fixed->GetY(), 0);
  EXPECT_EQ(fixed->GetHeight(), 80);

  // Without any align bit a fixed size starts at the padding, a missing one fills.
  CPanelUI plain;
  CControlUI* child = Child(plain, 40, 0);
  child->SetPadding({5, 6, 7, 8});
  plain.SetMargin({10, 10, 10, 10});
  plain.SetRect({0, 0, 100, 80});
  const RECT rc = child->GetRect();
  // Margin and padding add up on the left: 10 + 5 = 15. The fixed width of 40 then decides the
  // right edge, so the right padding has no effect.
  EXPECT_EQ(rc.left, 15);
  EXPECT_EQ(rc.right, 55);
  EXPECT_EQ(rc.top, 16);
  // The margins leave 80 - 20 = 60 in height, and the paddings 6 and 8 take off 14, so the child
  // is 46 high and ends at 62.
  EXPECT_EQ(rc.bottom, 16 + 60 - 14);
}

TEST(PanelLayout, AutoHeightEndsAfterTheLastChild) {
  CVertiPanelUI panel;
  panel.SetMargin({0, 4, 0, 6});
  Child(panel, 0, 30);
  CControlUI* last = Child(panel, 0, 20);
  last->SetPadding({0, 2, 0, 3});
  panel.SetChildPadding(5);
  panel.SetAutoHeight(true);
  panel.SetRect({0, 0, 100, 500});
  EXPECT_EQ(last->GetY(), 4 + 30 + 5 + 2);
  // The last child runs from 41 to 61. Its lower padding 3 and the margin 6 put the panel's bottom
  // at 70 instead of the given 500.
  EXPECT_EQ(panel.GetRect().bottom, last->GetRect().bottom + 3 + 6);

  // With no visible child the rectangle stays.
  CVertiPanelUI empty;
  empty.SetAutoHeight(true);
  Child(empty, 0, 30)->SetVisible(false);
  empty.SetRect({0, 0, 100, 500});
  EXPECT_EQ(empty.GetHeight(), 500);
}

TEST(PanelLayout, DynamicPanelPicksItsLayoutByArrangement) {
  struct Case {
    const wchar_t* attribute;
    const wchar_t* name;
    BYTE type;
    LONG secondLeft;
    LONG secondTop;
  };
  // The attribute is read as a number, so a name given there is accepted but yields type 0. Names
  // work through SetDynaPanelType. Type 2 places the second child to the right at x = 40, type 3
  // below at y = 20, and types 0 and 1 put it over the first.
  const Case cases[] = {
      {L"2", nullptr, 2, 40, 0},         {L"3", nullptr, 3, 0, 20},         {L"vertpanel", nullptr, 0, 0, 0},
      {nullptr, L"vertpanel", 3, 0, 20}, {nullptr, L"HorzPanel", 2, 40, 0}, {nullptr, L"", 1, 0, 0},
  };
  for (const Case& c : cases) {
    CDynamicPanelUI panel;
    if (c.attribute) {
      EXPECT_TRUE(panel.SetAttribute(L"arrangetype", c.attribute));
    }
    if (c.name) panel.SetDynaPanelType(c.name);
    EXPECT_EQ(panel.GetDynaPanelType(), c.type);
    Child(panel, 40, 20);
    CControlUI* second = Child(panel, 40, 20);
    panel.SetRect({0, 0, 200, 200});
    EXPECT_EQ(second->GetX(), c.secondLeft) << int(c.type);
    EXPECT_EQ(second->GetY(), c.secondTop) << int(c.type);
  }
}

TEST(PanelLayout, ClientWidthLeavesOutMarginsAndTheShownBar) {
  CPanelUI panel;
  panel.SetMargin({5, 0, 15, 0});
  // Without a rectangle the margins would make the width -20; the answer is held at 0.
  EXPECT_EQ(panel.GetClientWidth(), 0);
  panel.SetRect({0, 0, 100, 50});
  EXPECT_EQ(panel.GetClientWidth(), 80);
  panel.EnableVertScrollBar(true);
  panel.GetVertScrollBar()->SetScrollBarShowType(UISCROLLBAR_ALWAYS);
  // The shown bar takes 16 of the 80. The height is untouched, as the bar is vertical.
  EXPECT_EQ(panel.GetClientWidth(), 64);
  EXPECT_EQ(panel.GetClientHeight(), 50);
}

TEST(PanelLayout, TallContentGivesTheBarItsRangeAndScrollingMovesChildren) {
  CVertiPanelUI panel;
  panel.EnableVertScrollBar(true);
  CControlUI* first = Child(panel, 0, 80);
  CControlUI* second = Child(panel, 0, 80);
  CControlUI* floating = new CControlUI;
  floating->EnableFloat(true);
  floating->SetFloatRect({10, 10, 30, 30});
  panel.Add(floating);
  panel.SetRect({0, 0, 100, 100});
  // The two children need 160 and 100 is visible, which leaves 60 to scroll. The float child does
  // not count. The bar narrows the children from 100 to 84.
  EXPECT_EQ(panel.GetScrollRange().cy, 60);
  EXPECT_EQ(first->GetWidth(), 84);
  EXPECT_EQ(second->GetY(), 80);
  const RECT floatBefore = floating->GetRect();

  panel.SetScrollPos(0, 25);
  EXPECT_EQ(first->GetY(), -25);
  EXPECT_EQ(second->GetY(), 55);
  // Float children are placed again in the scrolled work area.
  EXPECT_EQ(floating->GetY(), floatBefore.top - 25);

  // A new pass keeps the position and lays out from it.
  panel.SetRect({0, 0, 100, 100});
  EXPECT_EQ(second->GetY(), 55);
}

TEST(PanelLayout, MovingAPanelCarriesItsChildren) {
  CPanelUI panel;
  CControlUI* child = Child(panel, 20, 20);
  panel.SetRect({0, 0, 100, 100});
  // The POINT form takes an absolute position and the two-number form an offset. Both return false
  // when nothing moves.
  EXPECT_FALSE(panel.UpdatePos(POINT{0, 0}));
  EXPECT_TRUE(panel.UpdatePos(POINT{30, 40}));
  EXPECT_EQ(panel.GetX(), 30);
  EXPECT_EQ(child->GetX(), 30);
  EXPECT_EQ(child->GetY(), 40);
  EXPECT_FALSE(panel.UpdatePos(0, 0));
  EXPECT_TRUE(panel.UpdatePos(-5, 5));
  // The offset is added to the current position: 30 - 5 = 25.
  EXPECT_EQ(child->GetX(), 25);
  EXPECT_EQ(panel.GetHeight(), 100);
}

TEST(PanelLayout, EstimatesAddUpTheContent) {
  CHorizPanelUI row;
  row.SetChildPadding(4);
  row.SetMargin({1, 2, 3, 4});
  Child(row, 30, 10);
  Child(row, 20, 25)->SetPadding({1, 1, 1, 1});
  row.EnableEstimateSize(true);
  SIZE size = row.EstimateSize({500, 500});
  // Widths add up: 30, then 20 with its paddings of 2, the gap of 4 and the side margins 1 + 3,
  // which makes 60. The height is that of the tallest child, 25 + 2 = 27, plus the margins 2 + 4.
  EXPECT_EQ(size.cx, 30 + 22 + 4 + 4);
  EXPECT_EQ(size.cy, 27 + 6);

  // The vertical form adds into its answer, even onto a fixed height.
  CVertiPanelUI column;
  column.SetFixedHeight(10);
  column.EnableEstimateSize(true);
  Child(column, 30, 10);
  Child(column, 20, 25);
  size = column.EstimateSize({500, 500});
  // Across the column the widest child counts, so the width is 30 and not the sum.
  EXPECT_EQ(size.cx, 30);
  EXPECT_EQ(size.cy, 10 + 10 + 25);

  // Auto width sums the children's widths with their paddings and the child padding.
  CHorizPanelUI autoRow;
  autoRow.SetAutoWidth(true);
  autoRow.SetChildPadding(5);
  Child(autoRow, 30, 10);
  Child(autoRow, 20, 10);
  EXPECT_EQ(autoRow.EstimateSize({500, 500}).cx, 55);
}
