/*
 * Drives a virtual list through its calls and events and checks its answers and the notifications
 * it sends. The fixture holds the managers, a recorder and the list; Start applies attributes,
 * initialises the list and gives it a rectangle, after which a test sends keys, mouse events or
 * direct calls and compares the recorded notes. Expected positions follow from the 24-pixel header
 * and the row height of 30. The last test also paints: one template row serves all the data rows,
 * and a handler fills it in for each.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "collection/ListTestSupport.h"
#include "control/ControlTestSupport.h"
#include "kivlib/basic/LabelUI.h"
#include "kivlib/collection/VirtualListUI.h"
#include "kivlib/window/MemDC.h"

using namespace KivLib;
using kivtest::MakeEvent;
using kivtest::Note;

namespace {

constexpr int kHeaderHeight = 24;
constexpr RECT kListRect = {0, 0, 200, 204};  // the header and six rows of 30

bool IsEmpty(RECT rect) { return ::IsRectEmpty(&rect) != FALSE; }

// A virtual list on standalone managers with a 24-pixel header, rows of 30, and a recorder of
// the notifications that reach the paint manager.
class VirtualList : public testing::Test {
 protected:
  // The recorder is attached before Start runs, so a test that wants only the notes of a later
  // step clears recorder.notes first.
  VirtualList() {
    list = new CVirtualListUI;
    list->SetManager(&paint, &resources);
    paint.AddNotifier(&recorder);
    list->GetHeader()->SetFixedHeight(kHeaderHeight);
  }
  // The managers are members, so they are destroyed only after this body has deleted the list that
  // was given pointers to them.
  ~VirtualList() override {
    paint.RemoveNotifier(&recorder);
    delete list;
  }
  // Attributes go in before Init, and the rectangle comes last, when the settings are complete. A
  // test that changes the row count later calls SetRect again before it reads the scroll range.
  void Start(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> attributes = {}) {
    for (const auto& attribute : attributes) list->SetAttribute(attribute.first, attribute.second);
    list->Init();
    list->SetRect(kListRect);
  }
  int Top() const { return kListRect.top + kHeaderHeight; }
  std::vector<Note> Notes(std::initializer_list<UINT> codes) const { return recorder.Of(codes); }
  void Key(wchar_t key) {
    tagUIEVENT event = MakeEvent(UIEVENT_KEYDOWN, {}, 0, key);
    list->DoEvent(event);
  }
  void Mouse(int type, int y) {
    tagUIEVENT event = MakeEvent(type, {50, y});
    list->DoEvent(event);
  }

  CPaintManager paint;
  CResourceManager resources;
  kivtest::NoteRecorder recorder;
  CVirtualListUI* list;
};

}  // namespace

TEST_F(VirtualList, RowsAreFoundByArithmeticBelowTheHeader) {
  Start({{L"virtualdata", L"true"}, {L"virtualdatacount", L"10"}});
  // Offset 10 is still in the header, so no row is hit, and offset 30 is 6 pixels into row 0. Row
  // 9 covers 270 to 299 below the header, so 299 is its last pixel and 300 is past the end.
  EXPECT_EQ(list->GetItemIndex(POINT{50, kListRect.top + 10}), -1);
  EXPECT_EQ(list->GetItemIndex(POINT{50, kListRect.top + 30}), 0);
  EXPECT_EQ(list->GetItemIndex(POINT{50, Top() + 30 * 9 + 29}), 9);
  EXPECT_EQ(list->GetItemIndex(POINT{50, Top() + 30 * 10}), -1);

  struct Case {
    int top, bottom;
    SIZE rows;
  };
  const int a = Top();
  // Both returned indexes are inclusive, while the bottom of the rectangle is not: 30..60 gives
  // row 1 alone, since row 2 starts at 60. A span that ends at the header's edge gives row 0,
  // 250..400 starts in row 8 and is cut off at row 9, and one wholly below the rows gives -1
  // twice.
  for (const Case& c : {Case{a + 10, a + 70, {0, 2}}, Case{a + 30, a + 60, {1, 1}}, Case{a - 5, a, {0, 0}},
                        Case{a + 250, a + 400, {8, 9}}, Case{a + 300, a + 330, {-1, -1}}}) {
    const SIZE rows = list->GetItemRangeFromRect({0, c.top, 200, c.bottom});
    EXPECT_EQ(rows.cx, c.rows.cx) << c.top - a << ".." << c.bottom - a;
    EXPECT_EQ(rows.cy, c.rows.cy) << c.top - a << ".." << c.bottom - a;
  }
  const RECT third = list->GetItemRect(2);
  EXPECT_EQ(third.top, a + 60);
  EXPECT_EQ(third.bottom, a + 90);
  EXPECT_TRUE(IsEmpty(list->GetItemRect(10)));
  EXPECT_TRUE(IsEmpty(list->GetItemRect(-1)));
}

TEST_F(VirtualList, RowCountsComeFromTheDataOrTheVirtualCount) {
  Start({{L"virtualdata", L"true"}, {L"vscrollbar", L"true"}});
  // Virtual data without a count reports one row.
  EXPECT_EQ(list->GetItemCount(), 1);

  list->SetListVirtualDataCount(1000);
  list->SetRect(kListRect);
  const int rowArea = kListRect.bottom - Top();
  // 1000 rows of 30 make 30000 pixels; the 180 visible below the header are taken off, leaving
  // 29820.
  EXPECT_EQ(list->GetScrollRange().cy, 30000 - rowArea);

  int values[5] = {};
  CKivPtrArray data;
  // The array holds five addresses, and its size replaces the virtual count of 1000.
  for (int& value : values) data.Add(&value);
  list->SetListData(&data);
  EXPECT_EQ(list->GetItemCount(), 5);

  // An empty array: no rows to report, while the rectangles still follow the virtual count.
  CKivPtrArray empty;
  list->SetListData(&empty);
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_EQ(list->GetItemIndex(POINT{50, Top() + 30 * 500}), 500);
  EXPECT_FALSE(IsEmpty(list->GetItemRect(999)));
}

// Rows times the row height passes INT_MAX long before the row count does.
TEST_F(VirtualList, LongListsKeepTheirScrollRangeAndRowsPositive) {
  Start({{L"virtualdata", L"true"}, {L"vscrollbar", L"true"}});
  // 80000000 rows of 30 need 2400000000 pixels, more than INT_MAX (2147483647), so the range must
  // stop near that limit and not wrap to a negative number.
  list->SetListVirtualDataCount(80000000u);
  list->SetRect(kListRect);
  EXPECT_GE(list->GetScrollRange().cy, INT_MAX - kListRect.bottom);
  // 2100000000 still fits an int and brings row 70000000 to the top of the row area. The next row
  // must then start just 30 pixels lower.
  list->SetScrollPos(0, 30 * 70000000);
  EXPECT_EQ(list->GetItemIndex(POINT{50, Top()}), 70000000);
  const RECT row = list->GetItemRect(70000001);
  EXPECT_EQ(row.top, Top() + 30);
  const SIZE rows = list->GetItemRangeFromRect({0, Top(), 200, Top() + 60});
  EXPECT_EQ(rows.cx, 70000000);
  EXPECT_EQ(rows.cy, 70000001);
}

TEST_F(VirtualList, KeysMoveTheHotRowAndReturnSelectsIt) {
  Start({{L"virtualdata", L"true"}, {L"virtualdatacount", L"4"}});
  Key(VK_DOWN);
  Key(VK_DOWN);
  Key(VK_UP);
  Key(VK_END);
  Key(VK_DOWN);
  Key(VK_HOME);
  Key(VK_UP);
  // The third field is the new hot row and the fourth the previous one, with -1 for none. Seven
  // keys give five notes, because Down on row 3 and Up on row 0 have nowhere to go.
  EXPECT_EQ(Notes({UINOTIFY_ITEMHOT}), (std::vector<Note>{{304, nullptr, 0, LPARAM(-1)},
                                                          {304, nullptr, 1, 0},
                                                          {304, nullptr, 0, 1},
                                                          {304, nullptr, 3, 0},
                                                          {304, nullptr, 0, 3}}));
  // Return selects the hot row, which the keys above left at 0.
  Key(VK_RETURN);
  EXPECT_EQ(Notes({UINOTIFY_ITEMSELECT}), (std::vector<Note>{{302, nullptr, 0, LPARAM(-1)}}));
  EXPECT_EQ(list->GetCurSel(), 0);
}

// With no rows there is no row 0 to make hot or to select.
TEST_F(VirtualList, AnEmptyListHasNoRowForKeysOrWheel) {
  Start({{L"scrollselect", L"true"}});
  EXPECT_EQ(list->FindSelectable(0, true, false), -1);
  for (wchar_t key : {wchar_t(VK_DOWN), wchar_t(VK_HOME), wchar_t(VK_END), wchar_t(VK_RETURN)}) Key(key);
  tagUIEVENT wheel = MakeEvent(UIEVENT_SCROLLWHEEL, {50, 50}, 1);
  list->DoEvent(wheel);
  EXPECT_TRUE(Notes({UINOTIFY_ITEMSELECT}).empty());
  EXPECT_EQ(list->GetCurHot(), -1);
  EXPECT_EQ(list->GetCurSel(), -1);
}

TEST_F(VirtualList, ClicksSelectOnceAndReportEveryPress) {
  Start({{L"virtualdata", L"true"}, {L"virtualdatacount", L"10"}});
  const int secondRow = Top() + 45;
  for (int i = 0; i < 2; ++i) {
    Mouse(UIEVENT_BUTTONDOWN, secondRow);
    Mouse(UIEVENT_BUTTONUP, secondRow);
  }
  // The selection is noted once, ahead of the first click, because the second click lands on the
  // row already selected.
  EXPECT_EQ(Notes({UINOTIFY_ITEMCLICK, UINOTIFY_ITEMSELECT}),
            (std::vector<Note>{{302, nullptr, 1, LPARAM(-1)}, {301, nullptr, 1, 0}, {301, nullptr, 1, 0}}));

  recorder.notes.clear();
  EXPECT_TRUE(list->SelectItem(7, false, 0));
  EXPECT_FALSE(list->SelectItem(7, false, 0));
  EXPECT_EQ(Notes({UINOTIFY_ITEMSELECT}), (std::vector<Note>{{302, nullptr, 7, 1}}));

  ASSERT_TRUE(list->SetHotItem(3));
  recorder.notes.clear();
  // Removing the hot row returns false yet still sends a note, so the result alone does not tell
  // whether anything changed.
  EXPECT_FALSE(list->SetHotItem(-1));
  EXPECT_EQ(Notes({UINOTIFY_ITEMHOT}), (std::vector<Note>{{304, nullptr, WPARAM(-1), 3}}));
}

TEST_F(VirtualList, IdentityAndTemplatesAreTheListsNotItsRows) {
  Start({{L"virtualdata", L"true"}, {L"virtualdatacount", L"3"}});
  EXPECT_STREQ(list->GetClass(0), L"List");
  EXPECT_EQ(list->GetClassID(), 35u);
  EXPECT_EQ(list->GetInterface(L"List"), nullptr);
  EXPECT_EQ(list->GetInterface(L"VirtualList"), static_cast<void*>(list));
  CVirtualListItemUI* normal = list->GetNormalItem();
  EXPECT_STREQ(normal->GetClass(0), L"ListRowItem");
  EXPECT_EQ(normal->GetClassID(), 84u);
  // The template row is not an item: it cannot be fetched by index and has no index of its own.
  EXPECT_EQ(list->GetItemAt(0), nullptr);
  EXPECT_EQ(list->GetItemIndex(static_cast<CControlUI*>(normal)), -1);

  // The count comes from the virtual data, so it stays at 3, and the template row must survive
  // with no cells in it.
  list->RemoveItemAll(true, true);
  EXPECT_EQ(list->GetItemCount(), 3);
  EXPECT_NE(list->GetNormalItem(), nullptr);
  EXPECT_EQ(list->GetNormalItem()->GetLayoutItemCount(), 0);
}

namespace {

// Rows painted through a template of one label cell; the handler colours and names each row.
class VirtualListPaint : public VirtualList {
 public:
  static constexpr DWORD kRowColors[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};

  // Runs once per painted row. All rows share the one cell, so its text is copied into texts
  // before the next row overwrites it. The single digit limits this handler to indexes 0 to 9.
  bool OnRow(void* param) {
    auto* item = static_cast<CVirtualListItemUI*>(param);
    rows.push_back({item->GetIndex(), item->GetItemData()});
    const int index = item->GetIndex();
    cell->SetBkColor(kRowColors[index % 3]);
    wchar_t text[8] = {L'r', wchar_t(L'0' + index), 0};
    cell->SetText(text);
    texts.push_back(cell->GetText());
    return true;
  }
  // ASSERT_TRUE leaves only this method when it fails; the calling test carries on.
  void PaintAll() {
    ASSERT_TRUE(surface.Create(UINT(kListRect.right), UINT(kListRect.bottom)));
    list->DoPaint(&surface, kListRect, true, nullptr);
  }

  CLabelUI* cell = nullptr;
  struct Row {
    int index;
    void* data;
  };
  std::vector<Row> rows;
  std::vector<std::wstring> texts;
  CMemDC surface;
};

}  // namespace

TEST_F(VirtualListPaint, EachPaintedRowFiresTheRowEventWithItsIndexAndData) {
  cell = new CLabelUI;
  // The cell must be set before painting, since OnRow uses it unchecked.
  list->GetNormalItem()->Add(cell);
  list->OnItemEvent += CDelegate<VirtualListPaint, VirtualListPaint>(this, &VirtualListPaint::OnRow);
  int values[3] = {};
  CKivPtrArray data;
  for (int& value : values) data.Add(&value);
  list->SetListData(&data);
  Start();
  PaintAll();
  ASSERT_EQ(rows.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rows[size_t(i)].index, i);
    EXPECT_EQ(rows[size_t(i)].data, &values[i]);
    EXPECT_EQ(texts[size_t(i)], std::wstring(L"r") + wchar_t(L'0' + i));
    // The cell shows what the handler set while its own row was painted.
    EXPECT_EQ(kivtest::SurfacePixel(surface, 100, Top() + 30 * i + 15) | 0xFF000000, kRowColors[i]) << i;
  }
  // Below the last row nothing was painted by a row.
  EXPECT_EQ(kivtest::SurfacePixel(surface, 100, Top() + 30 * 3 + 15), 0u);
}
