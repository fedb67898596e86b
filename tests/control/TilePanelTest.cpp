/*
 * Checks how a tile panel arranges its children in a grid and what it derives from that grid: cell
 * sizes, scroll range, automatic height and content size. Most tests add plain children, set
 * columns, rows or an item size, and then call SetRect, which runs the layout whose results are
 * read back from the children. The expected numbers rest on the defaults fixed by the first test,
 * a gap of 5 and a margin of 1, so a panel 320 wide has 318 to share out.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ControlTestSupport.h"
#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/control/TilePanelUI.h"

using namespace KivLib;

namespace {

std::vector<CControlUI*> AddChildren(CPanelUI& panel, int count) {
  std::vector<CControlUI*> children;
  for (int i = 0; i < count; ++i) {
    children.push_back(new CControlUI);
    panel.Add(children.back());
  }
  return children;
}

RECT Rect(const CControlUI* control) { return control->GetRect(); }

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST(TilePanel, DefaultsAndType) {
  CTilePanelUI panel;
  EXPECT_EQ(panel.GetChildPadding(), 5);
  EXPECT_EQ(panel.GetMargin().left, 1);
  EXPECT_EQ(panel.GetMargin().bottom, 1);

  EXPECT_TRUE(panel.IsType(1));
  EXPECT_FALSE(panel.IsType(2));
  panel.SetResizeHandleWidth(4);
  EXPECT_TRUE(panel.IsType(2));
}

TEST(TilePanel, Attributes) {
  CTilePanelUI panel;
  panel.SetAttribute(L"itemsize", L"80,60");
  EXPECT_EQ(panel.GetItemSize().cx, 80);
  EXPECT_EQ(panel.GetItemSize().cy, 60);
  // An empty text resets the item size to zero instead of keeping 80 x 60.
  panel.SetAttribute(L"itemsize", L"");
  EXPECT_EQ(panel.GetItemSize().cx, 0);
  // The value is compared with case, so the capital H does not match and switches the horizontal
  // arrangement off.
  panel.SetAttribute(L"arrange", L"Horizontal");
  EXPECT_FALSE(panel.IsHorzArrange());
  panel.SetAttribute(L"arrange", L"horizontal");
  EXPECT_TRUE(panel.IsHorzArrange());
  // Negative counts are stored as 0, the value for a count that is not given.
  panel.SetAttribute(L"columns", L"-2");
  EXPECT_EQ(panel.GetColumns(), 0);
  panel.SetAttribute(L"rows", L"3");
  EXPECT_EQ(panel.GetRows(), 3);
  panel.SetAttribute(L"adaptercolwidth", L"true");
  panel.SetAttribute(L"adapterrowheight", L"true");
  EXPECT_TRUE(panel.IsAdapterColWidth());
  EXPECT_TRUE(panel.IsAdapterRowHeight());
  EXPECT_TRUE(panel.SetAttribute(L"childpadding", L"7"));
  EXPECT_EQ(panel.GetChildPadding(), 7);
}

// The gap is added once before dividing, as the last column has none after it: (318 + 5) / 3 - 5 =
// 102, and the height copies the width. Cells therefore start every 107 pixels, and child 9, first
// in the fourth row, lies at 1 + 3 * 107 = 322. The layout also writes the cell size into the
// child's fixed size.
TEST(TilePanel, GivenColumnsMakeSquareCellsRowByRow) {
  CTilePanelUI panel;
  const auto children = AddChildren(panel, 10);
  panel.SetColumns(3);
  panel.SetRect({0, 0, 320, 500});
  EXPECT_TRUE(SameRect(Rect(children[0]), {1, 1, 103, 103}));
  EXPECT_TRUE(SameRect(Rect(children[1]), {108, 1, 210, 103}));
  EXPECT_TRUE(SameRect(Rect(children[3]), {1, 108, 103, 210}));
  EXPECT_TRUE(SameRect(Rect(children[9]), {1, 322, 103, 424}));
  EXPECT_EQ(children[9]->GetFixedWidth(), 102);
  EXPECT_EQ(children[9]->GetFixedHeight(), 102);
}

TEST(TilePanel, DerivedGrids) {
  // Item size without columns: as many columns as whole cells fit.
  CTilePanelUI sized;
  auto cells = AddChildren(sized, 4);
  // In a work width of 320, (320 + 5) / (100 + 5) gives 3 columns, so the fourth child opens the
  // second row.
  sized.SetItemSize({100, 40});
  sized.SetRect({0, 0, 322, 200});
  EXPECT_EQ(cells[2]->GetX(), 1 + 2 * 105);
  EXPECT_EQ(cells[3]->GetX(), 1);
  EXPECT_EQ(cells[3]->GetY(), 1 + 45);
  EXPECT_EQ(cells[3]->GetHeight(), 40);

  // Rows only: the columns come from the child count, the height from the rows.
  CTilePanelUI rowsOnly;
  cells = AddChildren(rowsOnly, 7);
  // Seven children in two rows need four columns, rounded up. That makes w = 405 / 4 - 5 = 96 and
  // h = 195 / 2 = 97, and child 4 starts the second row.
  rowsOnly.SetRows(2);
  rowsOnly.SetRect({0, 0, 402, 202});
  const int w = (400 + 5) / 4 - 5, h = (200 - 5) / 2;
  EXPECT_EQ(cells[0]->GetWidth(), w);
  EXPECT_EQ(cells[0]->GetHeight(), h);
  EXPECT_EQ(cells[4]->GetX(), 1);
  EXPECT_EQ(cells[4]->GetY(), 1 + h + 5);
  EXPECT_EQ(cells[3]->GetX(), 1 + 3 * (w + 5));

  // The vertical arrangement fills columns first.
  CTilePanelUI vertical;
  cells = AddChildren(vertical, 5);
  // The capital H is deliberate here: it does not match the lower-case value and so selects the
  // vertical arrangement.
  vertical.SetAttribute(L"arrange", L"Horizontal");
  vertical.SetRows(2);
  vertical.SetRect({0, 0, 302, 202});
  EXPECT_EQ(cells[1]->GetX(), 1);
  EXPECT_EQ(cells[1]->GetY(), 1 + cells[0]->GetHeight() + 5);
  EXPECT_EQ(cells[2]->GetY(), 1);
  EXPECT_EQ(cells[2]->GetX(), 1 + cells[0]->GetWidth() + 5);
}

// The third child moves up into the second cell at x 108. The cell width remains 102 because it
// comes from the three given columns, not from the number of visible children.
TEST(TilePanel, InvisibleChildTakesNoCell) {
  CTilePanelUI panel;
  auto cells = AddChildren(panel, 3);
  panel.SetColumns(3);
  cells[1]->SetVisible(false);
  panel.SetRect({0, 0, 320, 200});
  EXPECT_EQ(cells[2]->GetX(), 1 + 102 + 5);
}

// The step from one cell to the next is cell plus padding: 40 - 40 = 0 and 40 - 50 = -10. Neither
// can divide the work width into columns, so the panel falls back to one. In the vertical
// arrangement the same holds for the height, 20 - 20 = 0, and gives a single row.
TEST(TilePanel, NegativePaddingAtOrBelowMinusTheCellMakesOneColumn) {
  for (const wchar_t* padding : {L"-40", L"-50"}) {
    CTilePanelUI panel;
    auto cells = AddChildren(panel, 3);
    panel.SetAttribute(L"childpadding", padding);
    panel.SetItemSize({40, 20});
    panel.SetRect({0, 0, 200, 200});
    EXPECT_EQ(cells[0]->GetWidth(), 40);
    EXPECT_EQ(cells[1]->GetX(), cells[0]->GetX()) << "one column with padding " << padding;
  }
  CTilePanelUI vertical;
  auto cells = AddChildren(vertical, 3);
  vertical.EnableHorzArrange(false);
  vertical.SetChildPadding(-20);
  vertical.SetItemSize({30, 20});
  vertical.SetRect({0, 0, 200, 200});
  EXPECT_EQ(cells[1]->GetY(), cells[0]->GetY());
}

TEST(TilePanel, AdaptingTheColumnWidthFillsWithWholeCells) {
  struct Case {
    int workWidth;
    int cell;
  };
  // A width of 300 holds two cells of 100 with their gap, and sharing it gives (300 - 5) / 2 =
  // 147. Where not even one cell of 100 fits, the result is the work width plus one gap: 98 + 5 =
  // 103 and 50 + 5 = 55.
  for (const Case& c : {Case{98, 103}, Case{50, 55}, Case{300, 147}}) {
    CTilePanelUI panel;
    auto cells = AddChildren(panel, 2);
    panel.SetColumns(2);
    panel.SetItemSize({100, 30});
    panel.EnableAdapterColWidth(true);
    // The 2 extra pixels are the left and right margins.
    panel.SetRect({0, 0, c.workWidth + 2, 100});
    EXPECT_EQ(cells[0]->GetWidth(), c.cell) << "work width " << c.workWidth;
  }
}

// A floating child does not count as a layout item, so this panel has none. The layout leaves the
// child's rectangle empty despite its float rectangle, and still sets the scroll range to 0.
TEST(TilePanel, WithoutLayoutChildrenOnlyTheBarsAreReset) {
  CTilePanelUI panel;
  CControlUI* floating = new CControlUI;
  floating->EnableFloat(true);
  floating->SetFloatRect({10, 10, 30, 30});
  panel.Add(floating);
  panel.EnableVertScrollBar(true);
  panel.SetRect({0, 0, 100, 100});
  EXPECT_EQ(panel.GetLayoutItemCount(), 0);
  EXPECT_TRUE(SameRect(floating->GetRect(), {0, 0, 0, 0}));
  EXPECT_EQ(panel.GetVertScrollBar()->GetScrollRange(), 0);
}

TEST(TilePanel, VerticalBarGetsTheRowsThatDoNotFit) {
  CTilePanelUI panel;
  AddChildren(panel, 6);
  panel.SetColumns(2);
  panel.SetItemSize({40, 50});
  panel.EnableVertScrollBar(true);
  panel.SetRect({0, 0, 102, 102});
  // Three rows of 50 with two gaps in a work height of 100.
  EXPECT_EQ(panel.GetVertScrollBar()->GetScrollRange(), 3 * 50 + 2 * 5 - 100);
}

// Five children in two columns make three rows, so the height becomes 90 + 10 + 2 = 102 whatever
// height SetRect passes in. A maximum height caps that result, here at 60.
TEST(TilePanel, AutoHeightCountsRowsPaddingAndMargins) {
  CTilePanelUI panel;
  AddChildren(panel, 5);
  panel.SetColumns(2);
  panel.SetItemSize({40, 30});
  panel.SetAttribute(L"autoheight", L"true");
  panel.SetRect({0, 0, 200, 20});
  EXPECT_EQ(panel.GetHeight(), 3 * 30 + 2 * 5 + 2);
  panel.SetMaxHeight(60);
  panel.SetRect({0, 0, 200, 20});
  EXPECT_EQ(panel.GetHeight(), 60);
}

// Seven children in three columns take three rows, which gives 162 x 72 with gaps and margins. A
// dimension that is not asked for comes back as 0, and a fixed size overrides the computed one.
TEST(TilePanel, ContentSizeFromColumnsAndItemSize) {
  CTilePanelUI panel;
  AddChildren(panel, 7);
  panel.SetColumns(3);
  panel.SetItemSize({50, 20});
  const SIZE size = panel.CalcFixedSize({500, 500}, true, true);
  EXPECT_EQ(size.cx, 3 * 50 + 2 * 5 + 2);
  EXPECT_EQ(size.cy, 3 * 20 + 2 * 5 + 2);
  const SIZE widthOnly = panel.CalcFixedSize({500, 500}, true, false);
  EXPECT_EQ(widthOnly.cy, 0);
  panel.SetFixedSize(10, 12);
  EXPECT_EQ(panel.CalcFixedSize({500, 500}, true, true).cx, 10);
}
