/*
 * Checks how the body of a list sizes its rows and draws separators and grid lines. The tests set
 * attributes, add rows and lay the list out before painting it onto a white surface, where single
 * pixels show what was drawn. White left in place means that nothing was written there.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ListTestSupport.h"
#include "kivlib/window/MemDC.h"

using namespace KivLib;
using kivtest::SurfacePixel;

namespace {

// A list without header, so the body fills the whole list.
class ListBody : public kivtest::ListFixture {
 protected:
  ListBody() { list->SetAttribute(L"header", L"false"); }
  // Paints the list onto a surface filled with white.
  void Paint(CMemDC& dc, int width = 200, int height = 200) {
    // A failed assertion leaves only this helper, which is why it has to be void.
    ASSERT_TRUE(dc.Create(UINT(width), UINT(height)));
    dc.FillColor(0xFFFFFFFF, false);
    list->Paint(&dc, RECT{0, 0, width, height}, true, nullptr);
  }
};

TEST_F(ListBody, RowsWithoutHeightShareTheBody) {
  // A height of 0 makes the rows divide the body among themselves. The last row takes the
  // remainder: 100 / 3 gives 33, 33 and 34.
  list->SetItemHeight(0);
  AddRows(3);
  struct {
    int height;
    std::vector<int> rows;
  } const cases[] = {{90, {30, 30, 30}}, {100, {33, 33, 34}}};
  for (const auto& test : cases) {
    Layout({0, 0, 200, test.height});
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(Row(i)->GetHeight(), test.rows[size_t(i)]) << test.height << " row " << i;
  }
  // A fixed height wins over sharing, so the third row starts at 60 and is cut off at 100.
  list->SetItemHeight(30);
  Layout({0, 0, 200, 100});
  EXPECT_EQ(Row(2)->GetHeight(), 30);
  EXPECT_EQ(Row(2)->GetY(), 60);
}

TEST_F(ListBody, RowSeparatorEndsOnTheRowBottom) {
  list->SetAttribute(L"rowsepheight", L"2");
  list->SetAttribute(L"rowsepcolor", L"#FF808080");
  AddRows(2);
  Layout();
  CMemDC dc;
  Paint(dc);
  // The row covers 0 to 29 and the separator is 2 high, so it takes rows 28 and 29 from inside the
  // row and adds no height.
  EXPECT_EQ(SurfacePixel(dc, 50, 27), 0xFFFFFFFFu);
  EXPECT_EQ(SurfacePixel(dc, 50, 28), 0xFF808080u);
  EXPECT_EQ(SurfacePixel(dc, 50, 29), 0xFF808080u);
  EXPECT_EQ(SurfacePixel(dc, 50, 30), 0xFFFFFFFFu);
}

// The body writes its lines unblended: a colour without alpha clears them to transparent.
TEST_F(ListBody, ZeroRowColourClearsAndZeroColumnAlphaSkips) {
  list->SetAttribute(L"rowsepheight", L"2");
  list->SetAttribute(L"rowsepcolor", L"#00000000");
  list->SetAttribute(L"headercols", L"2");
  list->SetAttribute(L"headercolswidth", L"100;100");
  list->SetAttribute(L"colsepwidth", L"2");
  list->SetAttribute(L"colsepcolor", L"#00FF0000");
  AddRows(1);
  Layout();
  CMemDC dc;
  Paint(dc);
  // The white is replaced by 0 on the row line, but stays at x 98, where the column line would be.
  EXPECT_EQ(SurfacePixel(dc, 50, 28), 0u);
  EXPECT_EQ(SurfacePixel(dc, 98, 10), 0xFFFFFFFFu);
}

TEST_F(ListBody, ColumnSeparatorSitsAtTheRightEdge) {
  list->SetAttribute(L"headercols", L"2");
  list->SetAttribute(L"headercolswidth", L"100;100");
  list->SetAttribute(L"colsepwidth", L"2");
  list->SetAttribute(L"colsepcolor", L"#FFFF0000");
  AddRows(2);
  Layout();
  // The separator lies inside the first column, at x 98 and 99, and does not shift the start of
  // the second.
  EXPECT_EQ(list->GetListInfo()->columns[1].left, 100);
  CMemDC dc;
  Paint(dc);
  EXPECT_EQ(SurfacePixel(dc, 97, 10), 0xFFFFFFFFu);
  EXPECT_EQ(SurfacePixel(dc, 98, 10), 0xFFFF0000u);
  EXPECT_EQ(SurfacePixel(dc, 99, 50), 0xFFFF0000u);
  // Without grid lines the separators stop at the last row.
  EXPECT_EQ(SurfacePixel(dc, 98, 100), 0xFFFFFFFFu);
}

TEST_F(ListBody, GridRulesTheSpaceBelowTheRows) {
  list->SetAttribute(L"showgridline", L"true");
  list->SetAttribute(L"itemheight", L"24");
  list->SetAttribute(L"rowsepheight", L"1");
  list->SetAttribute(L"rowsepcolor", L"#FF0000FF");
  AddRows(2);
  Layout();
  CMemDC dc;
  Paint(dc);
  // With a height of 24 the lines fall on 24 * n - 1. The two rows give 23 and 47; from 71 on the
  // same step goes on through the empty space.
  for (int y : {23, 47, 71, 95, 119}) EXPECT_EQ(SurfacePixel(dc, 50, y), 0xFF0000FFu) << y;
  for (int y : {22, 70, 72}) EXPECT_EQ(SurfacePixel(dc, 50, y), 0xFFFFFFFFu) << y;
}

// An empty body is ruled from its own top, not from the top of the window.
TEST_F(ListBody, EmptyBodyIsRuledFromItsTop) {
  list->SetAttribute(L"showgridline", L"true");
  list->SetAttribute(L"itemheight", L"24");
  list->SetAttribute(L"rowsepheight", L"1");
  list->SetAttribute(L"rowsepcolor", L"#FF0000FF");
  Layout({0, 10, 200, 110});
  CMemDC dc;
  Paint(dc);
  // The body starts at 10, so the first line is at 10 + 24 - 1 = 33. Counted from the window's top
  // it would be at 23, which must stay white.
  EXPECT_EQ(SurfacePixel(dc, 50, 33), 0xFF0000FFu);
  EXPECT_EQ(SurfacePixel(dc, 50, 57), 0xFF0000FFu);
  EXPECT_EQ(SurfacePixel(dc, 50, 23), 0xFFFFFFFFu);
  EXPECT_EQ(SurfacePixel(dc, 50, 47), 0xFFFFFFFFu);
}

}  // namespace
