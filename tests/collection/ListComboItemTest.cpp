/*
 * Checks list entries that hold child controls: the combo item and the row item whose children
 * fill the columns. Events are sent directly to a control, and their effect is read from the
 * list's selection, the recorded notices and the painted colours. Layout has to run before
 * painting or before sizes are read, as it gives the entries and cells their places. The last test
 * uses a window that was never created, to count paint requests.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ListTestSupport.h"
#include "kivlib/collection/ListComboItemUI.h"
#include "kivlib/window/KivWnd.h"
#include "kivlib/window/MemDC.h"

using namespace KivLib;
using kivtest::MakeEvent;
using kivtest::Note;

namespace {

// A label as the combo item binds one: it answers "Label" and records the colour it painted in.
class TestLabel : public CControlUI {
 public:
  LPVOID GetInterface(const wchar_t* name) override {
    return name && ::wcscmp(name, L"Label") == 0 ? this : CControlUI::GetInterface(name);
  }
  // Records instead of drawing, because the colour an entry lends to its label can be seen only
  // while the label is being painted.
  void DoPaint(CMemDC*, const RECT&, bool, const POINT*) override { painted.push_back(GetTextColor()); }
  std::vector<DWORD> painted;
};

class ListComboItem : public kivtest::ListFixture {
 protected:
  ListComboItem() { list->SetAttribute(L"header", L"false"); }
  // The list takes the entry on Add; the returned pointer is for the test's use and is not deleted
  // here.
  template <class Item>
  Item* AddEntry() {
    auto* item = new Item;
    EXPECT_TRUE(list->Add(item));
    return item;
  }
  // The event goes straight to the control without a search for what lies under the point, so even
  // a disabled entry receives it.
  void Send(CControlUI* control, int type, POINT point = {5, 5}) {
    tagUIEVENT event = MakeEvent(type, point);
    control->DoEvent(event);
  }
  void PaintList() {
    CMemDC dc;
    ASSERT_TRUE(dc.Create(200, 300));
    list->Paint(&dc, RECT{0, 0, 200, 300}, true, nullptr);
  }
};

TEST_F(ListComboItem, Identity) {
  CListComboItemUI combo;
  CListRowItemUI row;
  const wchar_t* const comboNames[] = {L"ListComboItem", L"HorizPanel", L"Panel", L"Control", nullptr};
  const wchar_t* const rowNames[] = {L"ListRowItem", L"HorizPanel", L"Panel", L"Control", nullptr};
  for (int level = 0; level < 5; ++level) {
    EXPECT_STREQ(combo.GetClass(level), comboNames[level]);
    EXPECT_STREQ(row.GetClass(level), rowNames[level]);
  }
  EXPECT_EQ(combo.GetClassID(), 41u);
  EXPECT_EQ(row.GetClassID(), 42u);
  // The interface is a separate base of the entry, so the pointer is cast to that part before it
  // is compared as a plain address.
  EXPECT_EQ(combo.GetInterface(L"IListItem"), static_cast<void*>(static_cast<IListItemUI*>(&combo)));
  EXPECT_EQ(row.GetInterface(L"ListComboItem"), nullptr);
}

TEST_F(ListComboItem, BoundLabelTakesTheHotColourWhileHovered) {
  list->SetAttribute(L"itemtextcolor", L"#FF000001");
  list->SetAttribute(L"itemhottextcolor", L"#FFFF0000");
  auto* combo = AddEntry<CListComboItemUI>();
  auto* label = new TestLabel;
  label->SetName(L"itemtext");
  label->SetTextColor(0xFF111111);
  ASSERT_TRUE(combo->Add(label));
  // The label is bound by its name, so it is named and added to the entry beforehand.
  combo->SetAttribute(L"bindtextname", L"itemtext");
  EXPECT_EQ(combo->GetItemBindTextControl(), label);
  Layout();
  Send(combo, UIEVENT_MOUSEENTER);
  EXPECT_TRUE(combo->IsItemHot());
  PaintList();
  // The point lies outside the 200 pixel wide list, as it would after the mouse has really left.
  Send(combo, UIEVENT_MOUSELEAVE, {500, 500});
  EXPECT_FALSE(combo->IsItemHot());
  PaintList();
  // The first paint uses the hot colour of the list and the second its normal one. The label's own
  // colour is used in neither, and must be back afterwards.
  EXPECT_EQ(label->painted, (std::vector<DWORD>{0xFFFF0000, 0xFF000001}));
  EXPECT_EQ(label->GetTextColor(), 0xFF111111u);
}

TEST_F(ListComboItem, RowChildrenFillTheColumns) {
  list->SetAttribute(L"headercols", L"3");
  list->SetAttribute(L"headercolswidth", L"100;80;60");
  auto* row = AddEntry<CListRowItemUI>();
  CControlUI* cells[4];
  for (CControlUI*& cell : cells) {
    cell = new CControlUI;
    ASSERT_TRUE(row->Add(cell));
  }
  // The margins take 5 on each side, so the cell in the 80 wide column gets 70.
  cells[1]->SetMargin(RECT{5, 0, 5, 0});
  // There are three columns, so the fourth child has none to fill and keeps its own width of 40.
  cells[3]->SetFixedWidth(40);
  Layout();
  const int widths[] = {100, 70, 60, 40};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cells[i]->GetFixedWidth(), widths[i]) << i;
  EXPECT_EQ(row->GetColCount(), 4);
  EXPECT_EQ(row->GetColAt(3), cells[3]);
  EXPECT_EQ(list->GetColItem(0, 2), cells[2]);
  EXPECT_EQ(row->GetColAt(4), nullptr);
  EXPECT_NE(row->AddCol(L"Control"), nullptr);
  // An unknown element name creates nothing: the count grows only by the one successful AddCol,
  // from 4 to 5.
  EXPECT_EQ(row->AddCol(L"NoSuchElement"), nullptr);
  EXPECT_EQ(row->GetColCount(), 5);
}

TEST_F(ListComboItem, PressSelectsAnEnabledComboItem) {
  auto* first = AddEntry<CListComboItemUI>();
  auto* second = AddEntry<CListComboItemUI>();
  second->Enable(false);
  Send(first, UIEVENT_BUTTONDOWN);
  EXPECT_EQ(list->GetCurSel(), 0);
  EXPECT_TRUE(first->IsSelected());
  Send(second, UIEVENT_BUTTONDOWN);
  EXPECT_EQ(list->GetCurSel(), 0);
  // Both notices come from the press on the first entry; the disabled one adds none.
  EXPECT_EQ(recorder.Of({UINOTIFY_ITEMSELECT, UINOTIFY_ITEMCLICK}),
            (std::vector<Note>{{UINOTIFY_ITEMSELECT, nullptr, 0, -1}, {UINOTIFY_ITEMCLICK, nullptr, 0, 0}}));

  auto* third = AddEntry<CListComboItemUI>();
  auto* edit = new CControlUI;
  ASSERT_TRUE(third->Add(edit));
  // Focus given to a child also selects the entry that contains it, here the third one at index 2.
  edit->Notify(UINOTIFY_SETFOCUS, 0, 0);
  EXPECT_EQ(list->GetCurSel(), 2);
}

// A disabled row item still asks to be selected on a press; the list keeps its selection.
TEST_F(ListComboItem, PressOnADisabledRowKeepsTheSelection) {
  for (int i = 0; i < 4; ++i) AddEntry<CListRowItemUI>();
  auto* disabled = static_cast<CListRowItemUI*>(list->GetItemAt(3));
  disabled->Enable(false);
  ASSERT_TRUE(list->SelectItem(2, false, 0));
  // The selection made above has left notices of its own; they are dropped so that only the press
  // is judged.
  recorder.notes.clear();
  Send(disabled, UIEVENT_BUTTONDOWN);
  EXPECT_EQ(list->GetCurSel(), 2);
  // The click is still reported for entry 3, but no change of selection is.
  EXPECT_EQ(recorder.Of({UINOTIFY_ITEMSELECT, UINOTIFY_ITEMUNSELECT, UINOTIFY_ITEMCLICK}),
            (std::vector<Note>{{UINOTIFY_ITEMCLICK, nullptr, 3, 0}}));
}

TEST_F(ListComboItem, RowDrawsColumnSeparatorsOnAnHdc) {
  list->SetAttribute(L"headercols", L"3");
  list->SetAttribute(L"headercolswidth", L"100;50;50");
  list->SetAttribute(L"colsepwidth", L"1");
  list->SetAttribute(L"colsepcolor", L"#FF808080");
  auto* row = AddEntry<CListRowItemUI>();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(row->Add(new CControlUI));
  Layout();
  CMemDC dc;
  ASSERT_TRUE(dc.Create(200, 100));
  row->Paint(dc.GetHDC(), RECT{0, 0, 200, 100}, false, nullptr);
  ::GdiFlush();
  // GDI does not maintain the alpha byte, so only the colour bits are compared. The separators sit
  // on the last pixel of their columns, at 100 - 1 and 150 - 1; the last column gets none at 199.
  EXPECT_EQ(kivtest::SurfacePixel(dc, 99, 10) & 0xFFFFFF, 0x808080u);
  EXPECT_EQ(kivtest::SurfacePixel(dc, 149, 10) & 0xFFFFFF, 0x808080u);
  EXPECT_EQ(kivtest::SurfacePixel(dc, 98, 10) & 0xFFFFFF, 0u);
  EXPECT_EQ(kivtest::SurfacePixel(dc, 199, 10) & 0xFFFFFF, 0u);
}

// A child that repaints alone gets the entry's background under it, and a float child also the
// layout children beneath it.
TEST_F(ListComboItem, PartialRepaintDrawsWhatLiesUnderTheChild) {
  // The selection colour serves as the entry's background, so green pixels show where that
  // background was painted.
  list->SetAttribute(L"itemselbkcolor", L"#FF00FF00");
  auto* combo = AddEntry<CListComboItemUI>();
  auto* cell = new CControlUI;
  cell->SetBkColor(0xFFFF0000);
  // The cell covers x 0 to 29, which lets the second rectangle contain both the cell and bare
  // background.
  cell->SetFixedWidth(30);
  ASSERT_TRUE(combo->Add(cell));
  auto* floating = new CControlUI;
  floating->EnableFloat(true);
  ASSERT_TRUE(combo->Add(floating));
  ASSERT_TRUE(list->SelectItem(0, false, 0));
  Layout();
  CMemDC dc;
  ASSERT_TRUE(dc.Create(200, 100));
  dc.FillColor(0xFFFFFFFF, false);

  // This rectangle lies right of the red cell. Green must appear at x 50, inside it, and the white
  // at x 90, beyond its right edge, must stay.
  RECT rect = {40, 5, 80, 25};
  ASSERT_TRUE(combo->UpdatePaintRect(&dc, rect, cell, nullptr));
  EXPECT_EQ(kivtest::SurfacePixel(dc, 50, 10), 0xFF00FF00u);
  EXPECT_EQ(kivtest::SurfacePixel(dc, 90, 10), 0xFFFFFFFFu);
  EXPECT_TRUE(combo->DoUpdatePostPaint(&dc, rect, cell, nullptr));

  RECT under = {10, 5, 50, 25};
  ASSERT_TRUE(combo->UpdatePaintRect(&dc, under, floating, nullptr));
  // The floating child gets the red cell under it at x 20, and past the cell, at x 45, the entry's
  // background.
  EXPECT_EQ(kivtest::SurfacePixel(dc, 20, 10), 0xFFFF0000u);
  EXPECT_EQ(kivtest::SurfacePixel(dc, 45, 10), 0xFF00FF00u);

  // The rectangle starts at 300 while the entry ends at 200, so nothing is to be painted and false
  // is returned.
  RECT outside = {300, 5, 340, 25};
  EXPECT_FALSE(combo->UpdatePaintRect(&dc, outside, cell, nullptr));
}

// A window that is never created: it takes the paint requests of its paint manager.
class PaintRecordingWindow : public CKivWnd {
 public:
  const wchar_t* GetWindowClass() const override { return L"KivListComboTest"; }
  bool HandleNotify(tagUINOTIFY&) override { return false; }
  // WM_PAINT is counted and goes no further; other messages take the normal path.
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAINT) {
      ++paints;
      return 0;
    }
    return CKivWnd::HandleMessage(message, wParam, lParam);
  }
  int paints = 0;
};

TEST(ListComboItemRepaint, OnlyTheVisiblePartIsInvalidated) {
  // Declared before the list, the window is destroyed after it, so the managers handed over below
  // outlive the list that uses them.
  PaintRecordingWindow window;
  CListUI list;
  list.SetManager(window.GetPaintManager(), window.GetResourceManager());
  list.SetAttribute(L"header", L"false");
  list.SetItemHeight(60);
  auto* top = new CListComboItemUI;
  auto* half = new CListComboItemUI;
  ASSERT_TRUE(list.Add(top));
  ASSERT_TRUE(list.Add(half));
  // The list is 90 high and the entries 60, so the second one spans 60 to 120 and only its upper
  // half can be seen.
  list.SetRect(RECT{0, 0, 200, 90});
  ASSERT_EQ(half->GetY(), 60);
  half->Invalidate();
  EXPECT_EQ(window.paints, 1);
  // The invalid rectangle ends at 90, the bottom of the list, instead of at the entry's own 120.
  const RECT expected = {0, 60, 200, 90};
  const RECT invalid = window.GetPaintManager()->GetInvalidateRect();
  EXPECT_TRUE(::EqualRect(&invalid, &expected) != FALSE);
  half->SetVisible(false);
  // A hidden entry asks for no repaint, so the count stays at 1.
  half->Invalidate();
  EXPECT_EQ(window.paints, 1);
}

}  // namespace
