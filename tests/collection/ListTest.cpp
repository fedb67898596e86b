/*
 * Tests the list as a whole: selection, hot row, removal, insertion and moving of rows, keys and
 * wheel, paging and header attributes. Most tests add rows, bring the list into a starting state,
 * clear the recorder and then make one call, so that the notes compared afterwards belong to that
 * call. SelectionNotes turns the recorded notes into plain tuples, and Selected reads the marks on
 * the rows themselves. The two are checked beside GetCurSel because the current row, the marks and
 * the notes have to agree.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ListTestSupport.h"
#include "kivlib/window/MemDC.h"

using namespace KivLib;
using kivtest::MakeEvent;
using kivtest::Note;

namespace {

class List : public kivtest::ListFixture {
 protected:
  CListBodyUI* Body() { return static_cast<CListBodyUI*>(list->GetListPanel()); }
  // The notes of the selection codes, with a 303's row control given as its row index.
  std::vector<std::tuple<UINT, long long, long long>> SelectionNotes() {
    std::vector<std::tuple<UINT, long long, long long>> out;
    for (const Note& note : recorder.Of({UINOTIFY_ITEMSELECT, UINOTIFY_ITEMUNSELECT, UINOTIFY_ITEMHOT})) {
      // The signed cast keeps a row index of -1, as sent when the hot row is cleared, from turning
      // into a huge positive number.
      long long first = (long long)(INT_PTR)note.wParam;
      if (note.code == UINOTIFY_ITEMUNSELECT)
        first = list->GetItemIndex(reinterpret_cast<CControlUI*>(note.wParam));
      out.emplace_back(note.code, first, (long long)note.lParam);
    }
    return out;
  }
  // Reads the mark of each row, not the current selection, so rows left marked by mistake show up.
  std::set<int> Selected() {
    std::set<int> out;
    for (int i = 0; i < list->GetItemCount(); ++i)
      if (Row(i)->IsSelected()) out.insert(i);
    return out;
  }
  void Key(wchar_t key) {
    tagUIEVENT event = MakeEvent(UIEVENT_KEYDOWN, {}, 0, key);
    list->DoEvent(event);
  }
  // The wParam gives the direction: 1 scrolls down to the next row, 0 scrolls up to the previous
  // one.
  void Wheel(bool down) {
    tagUIEVENT event = MakeEvent(UIEVENT_SCROLLWHEEL, {}, down ? 1 : 0);
    list->DoEvent(event);
  }
};

using Notes = std::vector<std::tuple<UINT, long long, long long>>;
constexpr UINT kSel = UINOTIFY_ITEMSELECT, kUnsel = UINOTIFY_ITEMUNSELECT, kHot = UINOTIFY_ITEMHOT;

TEST_F(List, IdentityAndInterfaces) {
  EXPECT_EQ(list->GetClassID(), 35u);
  EXPECT_FALSE(list->IsClassID(81));
  const wchar_t* const names[] = {L"List", L"ListBase", L"VertiPanel", L"Panel", L"Control", nullptr};
  for (int level = 0; level < 6; ++level) EXPECT_STREQ(list->GetClass(level), names[level]) << level;
  EXPECT_EQ(list->GetInterface(L"IList"), static_cast<void*>(static_cast<IListUI*>(list)));
  EXPECT_EQ(list->GetInterface(L"IListOwner"), static_cast<void*>(static_cast<IListUI*>(list)));
  EXPECT_EQ(list->GetInterface(L"IView"), static_cast<void*>(static_cast<IViewUI*>(list)));
  // The IView part does not sit at the start of the list object. A void pointer from GetInterface
  // must therefore be cast back to the interface that was asked for, not to CListUI.
  EXPECT_NE(list->GetInterface(L"IView"), static_cast<void*>(list));
  EXPECT_EQ(list->GetControlCount(), 2);
  EXPECT_EQ(list->GetControlAt(0, false), list->GetHeader());
  EXPECT_STREQ(Body()->GetClass(0), L"VertiPanel");
  EXPECT_EQ(Body()->GetClassID(), 5u);
}

// One call of SelectItem with its starting state. The pairs in before are row and modifier,
// applied in order; modifier 0 is a plain click, 1 toggles a row and 2 extends a range. result is
// the return value, current the expected GetCurSel.
struct SelectionCase {
  const char* name;
  bool multi;
  std::vector<std::pair<int, unsigned>> before;
  int index;
  unsigned modifier;
  bool result;
  Notes notes;
  int current;
  std::set<int> selected;
};

// A select note carries the new current row and then the previous one, so replacing row 1 by row 3
// ends in {kSel, 3, 1}. A plain click in a multi-select list sends an unselect note for all six
// rows, even unmarked ones and the clicked one, before the select note.
TEST_F(List, SelectionSendsExactSequences) {
  // Toggling row 2 off while 4 is current leaves 4 current, so the select note names 4 twice. A
  // range starts at the current row and keeps older marks: from 2 to 5 it adds 3, 4 and 5 and row
  // 0 stays. A range to row 9 is cut to the last row, 5. Index -1 clears the selection, yet the
  // call returns false.
  const SelectionCase cases[] = {
      {"same row again", false, {{2, 0}}, 2, 0, false, {}, 2, {2}},
      {"single replace", false, {{1, 0}}, 3, 0, true, {{kUnsel, 1, 0}, {kSel, 3, 1}}, 3, {3}},
      {"multi plain click",
       true,
       {{0, 0}, {2, 1}},
       4,
       0,
       true,
       {{kUnsel, 0, 0},
        {kUnsel, 1, 0},
        {kUnsel, 2, 0},
        {kUnsel, 3, 0},
        {kUnsel, 4, 0},
        {kUnsel, 5, 0},
        {kSel, 4, 2}},
       4,
       {4}},
      {"ctrl on a selected row",
       true,
       {{0, 0}, {2, 1}, {4, 1}},
       2,
       1,
       true,
       {{kUnsel, 2, 0}, {kSel, 4, 4}},
       4,
       {0, 4}},
      {"shift from 2 to 5", true, {{0, 0}, {2, 1}}, 5, 2, true, {{kSel, 5, 2}}, 5, {0, 2, 3, 4, 5}},
      {"shift past the end", true, {{2, 0}}, 9, 2, true, {{kSel, 5, 2}}, 5, {2, 3, 4, 5}},
      {"clearing", false, {{2, 0}}, -1, 0, false, {{kUnsel, 2, 0}}, -1, {}},
  };
  for (const SelectionCase& test : cases) {
    SCOPED_TRACE(test.name);
    // The cases share one list, so each starts by replacing the rows and their marks from the case
    // before.
    list->RemoveItemAll(true, false);
    AddRows(6);
    list->EnableMultiSelect(test.multi);
    for (auto [index, modifier] : test.before) ASSERT_TRUE(list->SelectItem(index, false, modifier));
    recorder.notes.clear();
    EXPECT_EQ(list->SelectItem(test.index, false, test.modifier), test.result);
    EXPECT_EQ(SelectionNotes(), test.notes);
    EXPECT_EQ(list->GetCurSel(), test.current);
    EXPECT_EQ(Selected(), test.selected);
  }
}

// A refused row used to clear the old selection first, leaving the list without one.
TEST_F(List, RefusedRowKeepsTheSelection) {
  AddRows(4);
  Row(3)->Enable(false);
  ASSERT_TRUE(list->SelectItem(2, false, 0));
  recorder.notes.clear();
  EXPECT_FALSE(list->SelectItem(3, false, 0));
  // An index past the end is refused for a plain selection, unlike a range, which is cut to the
  // last row.
  EXPECT_FALSE(list->SelectItem(7, false, 0));
  EXPECT_EQ(list->GetCurSel(), 2);
  EXPECT_TRUE(Row(2)->IsSelected());
  EXPECT_TRUE(recorder.notes.empty());
}

// The walk from -1 starts at row 0.
TEST_F(List, NextSelectedWalkIncludesRowZero) {
  AddRows(5);
  list->EnableMultiSelect(true);
  ASSERT_TRUE(list->SelectItem(0, false, 0));
  ASSERT_TRUE(list->SelectItem(3, false, UILISTSELECT_TOGGLE));
  // Feeding each result back in visits the selected rows in ascending order, here 0 and then 3,
  // and -1 ends the walk.
  EXPECT_EQ(list->GetNextSelItemIndex(-1), 0);
  EXPECT_EQ(list->GetNextSelItemIndex(0), 3);
  EXPECT_EQ(list->GetNextSelItemIndex(3), -1);
  EXPECT_EQ(list->GetFirstSelItemIndex(), 0);
  EXPECT_EQ(list->GetLastSelItemIndex(), 3);
  EXPECT_EQ(list->GetSelItemCount(), 2);
}

TEST_F(List, RemovingRowsMovesTheSelection) {
  AddRows(5);
  ASSERT_TRUE(list->SelectItem(2, false, 0));
  CControlUI* next = Row(3);
  recorder.notes.clear();
  // The row after the removed one moves up to index 2 and takes over the selection. The select
  // note gives -1 as the previous row and no unselect note is sent, since the old row is gone.
  ASSERT_TRUE(list->RemoveItemAt(2, true, false));
  EXPECT_EQ(list->GetCurSel(), 2);
  EXPECT_EQ(list->GetItemAt(2), next);
  EXPECT_EQ(SelectionNotes(), (Notes{{kSel, 2, -1}}));
  EXPECT_EQ(Row(2)->GetIndex(), 2);
  EXPECT_EQ(Row(3)->GetIndex(), 3);

  // Removing a row above the selection lowers its index from 2 to 1, so it stays on the same row.
  ASSERT_TRUE(list->RemoveItemAt(0, true, false));
  EXPECT_EQ(list->GetCurSel(), 1);

  ASSERT_TRUE(list->SelectItem(2, false, 0));
  recorder.notes.clear();
  // Three rows are left and the last one is selected. With no row to move up, the selection falls
  // back to row 1.
  ASSERT_TRUE(list->RemoveItemAt(2, true, false));
  EXPECT_EQ(SelectionNotes(), (Notes{{kSel, 1, -1}}));

  list->RemoveItemAll(true, false);
  AddRows(1);
  ASSERT_TRUE(list->SelectItem(0, false, 0));
  recorder.notes.clear();
  ASSERT_TRUE(list->RemoveItemAt(0, true, false));
  EXPECT_EQ(list->GetCurSel(), -1);
  // Removing the only row leaves nothing to select, so the selection becomes -1 without a note.
  EXPECT_TRUE(recorder.notes.empty());
  EXPECT_FALSE(list->RemoveItemAt(0, true, false));
}

TEST_F(List, InsertingRaisesTheSelectionNotTheHotRow) {
  AddRows(5);
  ASSERT_TRUE(list->SelectItem(2, false, 0));
  ASSERT_TRUE(list->SetHotItem(4));
  // Inserting at the selected index pushes the selected row down to 3, and the selection follows
  // it. The hot index stays 4, although the row that was there is now at 5.
  ASSERT_TRUE(list->AddAt(new CListLabelItemUI, 2));
  EXPECT_EQ(list->GetCurSel(), 3);
  EXPECT_EQ(list->GetCurHot(), 4);
  EXPECT_EQ(Row(3)->GetIndex(), 3);
  ASSERT_TRUE(list->AddAt(new CListLabelItemUI, 4));
  EXPECT_EQ(list->GetCurSel(), 3);
  EXPECT_EQ(Row(5)->GetIndex(), 5);
}

TEST_F(List, MovingARowCarriesSelectionAndHotMarks) {
  AddRows(5);
  ASSERT_TRUE(list->SelectItem(1, false, 0));
  ASSERT_TRUE(list->SetHotItem(3));
  CControlUI* moved = Row(1);
  // Taking row 1 to index 3 moves the old rows 2 and 3 up by one. The selection travels with the
  // moved row, and the hot mark goes from 3 to 2 with its own.
  ASSERT_TRUE(list->SetItemIndex(moved, 3));
  EXPECT_EQ(list->GetItemAt(3), moved);
  EXPECT_EQ(list->GetCurSel(), 3);
  EXPECT_EQ(list->GetCurHot(), 2);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Row(i)->GetIndex(), i);
  // Moving a row to the place it already has counts as success; a row that is not in the list is
  // refused.
  EXPECT_TRUE(list->SetItemIndex(moved, 3));
  CListLabelItemUI stray;
  EXPECT_FALSE(list->SetItemIndex(&stray, 0));
}

TEST_F(List, AddItemByElementName) {
  CControlUI* row = list->AddItem(L"ListLabelItem");
  ASSERT_NE(row, nullptr);
  EXPECT_NE(row->GetInterface(L"ListLabelItem"), nullptr);
  EXPECT_EQ(static_cast<CListLabelItemUI*>(row)->GetOwner(), list);
  EXPECT_EQ(list->GetItemCount(), 1);
  EXPECT_EQ(list->AddItem(L"NoSuchElement"), nullptr);
  EXPECT_EQ(list->GetItemCount(), 1);
}

TEST_F(List, KeysMoveTheHotRowOnly) {
  AddRows(5);
  Row(0)->Enable(false);
  Key(VK_HOME);
  Key(VK_UP);
  Key(VK_END);
  Key(VK_DOWN);
  // Home skips the disabled row 0 and lands on 1, from where Up finds no enabled row. End goes to
  // 4 and Down has nowhere to go. Four keys thus give two notes.
  EXPECT_EQ(SelectionNotes(), (Notes{{kHot, 1, -1}, {kHot, 4, 1}}));
  EXPECT_EQ(list->GetCurHot(), 4);
  EXPECT_EQ(list->GetCurSel(), -1);
  EXPECT_TRUE(Row(4)->IsStatus(UISTATE_HOT));
  EXPECT_FALSE(Row(1)->IsStatus(UISTATE_HOT));
}

TEST_F(List, WheelMovesSelectionOrHotRow) {
  AddRows(5);
  list->SetAttribute(L"scrollselect", L"true");
  ASSERT_TRUE(list->SelectItem(1, false, 0));
  recorder.notes.clear();
  Wheel(true);
  // With scrollselect the hot row follows the selection, and its note comes last. With
  // scrollhotitem the wheel moves the hot row alone, back from 2 to 1, and the selection stays at
  // 2.
  EXPECT_EQ(SelectionNotes(), (Notes{{kUnsel, 1, 0}, {kSel, 2, 1}, {kHot, 2, -1}}));

  list->SetAttribute(L"scrollselect", L"false");
  list->SetAttribute(L"scrollhotitem", L"true");
  recorder.notes.clear();
  Wheel(false);
  EXPECT_EQ(SelectionNotes(), (Notes{{kHot, 1, 2}}));
  EXPECT_EQ(list->GetCurSel(), 2);
}

TEST_F(List, PagingPicksTheFirstRowOfAPage) {
  list->SetAttribute(L"pagemaxrow", L"0");
  // A page size of zero or below gives 10 rows per page. The first rows expected below are
  // multiples of that.
  EXPECT_EQ(list->GetPageMaxLines(), 10);
  list->SetAttribute(L"pagemaxrow", L"-3");
  EXPECT_EQ(list->GetPageMaxLines(), 10);
  list->SelectPage(5);
  EXPECT_EQ(Body()->GetFirstRow(), 0);
  AddRows(20);
  list->SelectPage(5);
  // Page 5 does not exist, so the last page is taken: page 1 for 20 rows, starting at row 10, and
  // page 2 for 25 rows, starting at row 20.
  EXPECT_EQ(Body()->GetFirstRow(), 10);
  AddRows(5);
  list->SelectPage(0);
  list->SelectPage(5);
  EXPECT_EQ(Body()->GetFirstRow(), 20);
  EXPECT_EQ(list->GetCurPage(), 2);
}

TEST_F(List, PageChangeClearsSelectionAndHotRowAndLaysOutOnePage) {
  list->SetAttribute(L"header", L"false");
  list->SetAttribute(L"itembkcolor", L"#FF00FF00");
  list->SetAttribute(L"pagemodal", L"true");
  AddRows(20);
  ASSERT_TRUE(list->SelectItem(0, false, 0));
  ASSERT_TRUE(list->SetHotItem(3));
  Layout({0, 0, 200, 600});
  const RECT before = Row(5)->GetRect();
  recorder.notes.clear();
  list->SelectPage(1);
  EXPECT_EQ(SelectionNotes(), (Notes{{kUnsel, 0, 0}, {kHot, -1, 3}}));
  Layout({0, 0, 200, 601});
  // Page 1 shows rows 10 to 19, laid out from the top at 30 pixels each, so the last starts at
  // 270. Rows of the other page are hidden and keep the rectangle they had before.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Row(i)->IsVisible(), i >= 10) << i;
  EXPECT_EQ(Row(10)->GetY(), 0);
  EXPECT_EQ(Row(19)->GetY(), 270);
  const RECT after = Row(5)->GetRect();
  EXPECT_TRUE(::EqualRect(&before, &after) != FALSE);

  CMemDC dc;
  ASSERT_TRUE(dc.Create(200, 601));
  list->Paint(&dc, RECT{0, 0, 200, 601}, true, nullptr);
  EXPECT_EQ(kivtest::SurfacePixel(dc, 10, 5), 0xFF00FF00u);
  // Ten rows end at y = 300, so nothing may be painted at 305. A colour there would mean that a
  // row of the other page was drawn.
  EXPECT_EQ(kivtest::SurfacePixel(dc, 10, 305), 0u);
}

TEST_F(List, HeaderColumnsFromAttributes) {
  list->SetAttribute(L"headercols", L"3");
  // The empty middle field sets width 0 for column 1 instead of moving 50 into its place.
  list->SetAttribute(L"headercolswidth", L"100;;50");
  EXPECT_EQ(list->GetColumnWidth(0), 100);
  EXPECT_EQ(list->GetColumnWidth(1), 0);
  EXPECT_EQ(list->GetColumnWidth(2), 50);
  EXPECT_FALSE(list->SetListColWidth(3, 10));
  tagUIXVALUE value;
  ASSERT_TRUE(list->GetAttributeValue(L"header", &value));
  EXPECT_STREQ(value.text.GetData(), L"true");
}

}  // namespace
