/*
 * Checks how column headings share out a list's width, fill the column table that GetListInfo
 * returns, scroll, paint their separator and answer the mouse. A test adds headings through
 * AddHeading, runs Layout to give them rectangles, and then reads geometry or sends synthetic
 * events straight to a heading's DoEvent. Nothing hit-tests those events first, so a test has to
 * pick points that fall on the wanted part of the heading. The expected numbers follow from the
 * layout rectangle and change with it.
 */
#include <gtest/gtest.h>

#include "ListTestSupport.h"
#include "kivlib/collection/ListHeaderUI.h"
#include "kivlib/window/MemDC.h"

using namespace KivLib;
using kivtest::MakeEvent;
using kivtest::Note;
using kivtest::SurfacePixel;

namespace {

class ListHeader : public kivtest::ListFixture {
 protected:
  // A width of 0 leaves the heading without a fixed width, so layout gives it what the fixed ones
  // leave over. With into set, the heading becomes a sub-column of that heading; otherwise
  // list->Add routes it into the header. The container owns it afterwards.
  CListHeaderItemUI* AddHeading(int width, CPanelUI* into = nullptr) {
    auto* item = new CListHeaderItemUI;
    if (width) item->SetFixedWidth(width);
    EXPECT_TRUE(into ? into->Add(item) : list->Add(item));
    return item;
  }
  CListHeaderUI* Header() { return list->GetHeader(); }
};

// The free heading gets 300 - 100 - 50 less two gaps of 2, which is 146. The lefts add up the same
// way: 100 + 2 = 102, then 102 + 146 + 2 = 250.
TEST_F(ListHeader, MiddleItemTakesTheRestAndTheTableFollows) {
  Header()->SetChildPadding(2);
  CListHeaderItemUI* items[] = {AddHeading(100), AddHeading(0), AddHeading(50)};
  Layout({0, 0, 300, 200});
  EXPECT_EQ(items[1]->GetWidth(), 146);
  const tagUILISTINFO* info = list->GetListInfo();
  ASSERT_EQ(info->columnCount, 3);
  const tagUILISTCOLUMN expected[] = {{0, 100, items[0]}, {102, 146, items[1]}, {250, 50, items[2]}};
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(info->columns[j].left, expected[j].left) << j;
    EXPECT_EQ(info->columns[j].width, expected[j].width) << j;
    EXPECT_EQ(info->columns[j].control, expected[j].control) << j;
  }
  EXPECT_EQ(Header()->GetColumnIndex(items[2]), 2);
  EXPECT_EQ(Header()->GetColumnAt(3), nullptr);
  // The header is at least a line of the default font high.
  const int fontHeight = resources.GetDefaultTextMetricHeight(Header()->GetMeasureTextDC());
  EXPECT_GE(Header()->GetHeight(), fontHeight + 6);
  EXPECT_EQ(list->GetItemAt(0), nullptr);
}

TEST_F(ListHeader, SubColumnsCountFromTwoAndSitUnderTheLabel) {
  Header()->SetAttribute(L"itemsepwidth", L"1");
  Header()->SetAttribute(L"itemsepcolor", L"#FF0000FF");
  CListHeaderItemUI* group = AddHeading(0);
  group->SetItemLabelHeight(10);
  group->SetFixedHeight(30);
  AddHeading(60, group);
  // One sub-column does not split the group: the group itself still stands as column 0. From the
  // second one on, the sub-columns take the group's place in the table, so the list then has two
  // columns and index 1 is the second sub-column.
  EXPECT_EQ(group->GetColumnCount(), 1);
  EXPECT_EQ(Header()->GetColumnAt(0), group);
  CListHeaderItemUI* second = AddHeading(0, group);
  EXPECT_EQ(group->GetColumnCount(), 2);
  EXPECT_EQ(list->GetListInfo()->columnCount, 2);
  EXPECT_EQ(Header()->GetColumnAt(1), second);
  // Any other control in a heading floats over it and is no column.
  auto* badge = new CControlUI;
  ASSERT_TRUE(group->Add(badge));
  EXPECT_TRUE(badge->IsFloat());
  EXPECT_EQ(group->GetColumnCount(), 2);
  Layout({0, 0, 200, 100});
  // The label height of 10 pushes the sub-columns down to 10 pixels below the group's top. The
  // one-pixel separator therefore fills row 9, the last row of the label band, and row 4 must stay
  // free of its colour.
  EXPECT_EQ(second->GetY(), group->GetY() + 10);

  CMemDC dc;
  ASSERT_TRUE(dc.Create(200, 100));
  group->Paint(&dc, RECT{0, 0, 200, 100}, true, nullptr);
  // The row separator lies just above the sub-columns.
  EXPECT_EQ(SurfacePixel(dc, 20, group->GetY() + 9), 0xFF0000FFu);
  EXPECT_NE(SurfacePixel(dc, 20, group->GetY() + 4), 0xFF0000FFu);
}

TEST_F(ListHeader, FixedWidthsWiderThanTheListScroll) {
  list->EnableHorzScrollBar(true);
  CListHeaderItemUI* items[] = {AddHeading(100), AddHeading(100), AddHeading(100)};
  Layout({0, 0, 200, 200});
  // Three fixed headings of 100 need 300 in a list 200 wide, so 100 is left to scroll. Scrolling
  // by 30 puts them at -30, 70 and 170, and the column table has to shift along with the headings.
  EXPECT_EQ(list->GetScrollRange().cx, 100);
  list->Scroll(30, 0);
  const tagUILISTINFO* info = list->GetListInfo();
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(items[j]->GetX(), j * 100 - 30) << j;
    EXPECT_EQ(info->columns[j].left, j * 100 - 30) << j;
  }
}

TEST_F(ListHeader, ThumbDragResizesAndStopsAtTheMinimum) {
  list->EnableHorzScrollBar(true);
  CListHeaderItemUI* first = AddHeading(100);
  AddHeading(100);
  AddHeading(100);
  Layout({0, 0, 200, 200});
  ASSERT_EQ(Header()->GetScrollRange(), 100);

  // The first heading spans 0 to 100, so x = 98 lies on the drag thumb at its right edge.
  tagUIEVENT cursor = MakeEvent(UIEVENT_SETCURSOR, {98, 5});
  first->DoEvent(cursor);
  EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_SIZEWE));

  tagUIEVENT down = MakeEvent(UIEVENT_BUTTONDOWN, {98, 5});
  first->DoEvent(down);
  EXPECT_TRUE(first->IsStatus(UISTATE_CAPTURED));
  // The drag works by distance from the press: 113 - 98 = 15 makes the width 115. The total grows
  // to 315, which leaves 315 - 200 = 115 to scroll.
  tagUIEVENT move = MakeEvent(UIEVENT_MOUSEMOVE, {113, 5});
  first->DoEvent(move);
  EXPECT_EQ(first->GetWidth(), 115);
  EXPECT_EQ(Header()->GetScrollRange(), 115);
  EXPECT_EQ(list->GetListInfo()->columns[0].width, 115);
  // A pointer far to the left would give a negative width, but the heading stops at 16.
  tagUIEVENT shrink = MakeEvent(UIEVENT_MOUSEMOVE, {-200, 5});
  first->DoEvent(shrink);
  EXPECT_EQ(first->GetWidth(), 16);
  tagUIEVENT up = MakeEvent(UIEVENT_BUTTONUP, {-200, 5});
  first->DoEvent(up);
  EXPECT_FALSE(first->IsStatus(UISTATE_CAPTURED));
  // A press on the thumb starts a resize and must not also be reported as a click on the heading.
  EXPECT_TRUE(recorder.Of({UINOTIFY_ITEMCLICK}).empty());
}

TEST_F(ListHeader, LastSubColumnDragsItsGroup) {
  CListHeaderItemUI* group = AddHeading(0);
  AddHeading(60, group);
  CListHeaderItemUI* last = AddHeading(0, group);
  AddHeading(100);
  Layout({0, 0, 300, 200});
  // The group gets the 300 - 100 = 200 left by the fixed heading. Its sub-columns split that into
  // 60 and 140.
  ASSERT_EQ(group->GetWidth(), 200);
  const int y = last->GetY() + 2;
  tagUIEVENT down = MakeEvent(UIEVENT_BUTTONDOWN, {last->GetRect().right - 2, y});
  last->DoEvent(down);
  // The event went to the sub-column, yet the group carries the pushed state, because the right
  // edge of the last sub-column is also the group's edge.
  EXPECT_TRUE(group->IsStatus(UISTATE_PUSHED));
  // The rectangle is read before the move is sent, so the distance is 13 + 2 = 15. Group and last
  // sub-column both grow by it, to 215 and 155, while the first sub-column keeps its 60.
  tagUIEVENT move = MakeEvent(UIEVENT_MOUSEMOVE, {last->GetRect().right + 13, y});
  last->DoEvent(move);
  EXPECT_EQ(group->GetWidth(), 215);
  EXPECT_EQ(last->GetWidth(), 155);
  tagUIEVENT up = MakeEvent(UIEVENT_BUTTONUP, move.point);
  last->DoEvent(up);
  EXPECT_FALSE(group->IsStatus(UISTATE_PUSHED));
}

TEST_F(ListHeader, PressOutsideTheThumbIsAClick) {
  CListHeaderItemUI* item = AddHeading(100);
  Layout({0, 0, 300, 200});
  tagUIEVENT down = MakeEvent(UIEVENT_BUTTONDOWN, {50, 5});
  item->DoEvent(down);
  // The click is reported on the press, before a release is sent. Note's comparison ignores the
  // sender, so the nullptr here matches whatever control sent it; the sender is checked separately
  // at the end.
  EXPECT_EQ(recorder.Of({UINOTIFY_ITEMCLICK, UINOTIFY_MOUSEDOWN}),
            (std::vector<Note>{{UINOTIFY_ITEMCLICK, nullptr, 0, 0}}));
  EXPECT_TRUE(item->IsStatus(UISTATE_PUSHED));
  tagUIEVENT up = MakeEvent(UIEVENT_BUTTONUP, {50, 5});
  item->DoEvent(up);
  EXPECT_FALSE(item->IsStatus(UISTATE_PUSHED));

  recorder.notes.clear();
  item->SetAttribute(L"mousestatusnotify", L"true");
  item->DoEvent(down);
  EXPECT_EQ(recorder.Of({UINOTIFY_ITEMCLICK, UINOTIFY_MOUSEDOWN}),
            (std::vector<Note>{{UINOTIFY_ITEMCLICK, nullptr, 0, 0}, {UINOTIFY_MOUSEDOWN, nullptr, 0, 0}}));
  EXPECT_EQ(recorder.notes[0].sender, item);
}

}  // namespace
