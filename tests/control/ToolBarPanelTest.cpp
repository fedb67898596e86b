/*
 * Covers the two modes of a tool bar panel: a flow layout that wraps items onto new lines, and a
 * dock that enlarges items near the mouse. In dock mode the bar keeps one rate per child, and
 * UpdateItemRateSize derives the rates from the distance between the mouse and the item centres,
 * then writes the scaled sizes into the items. Mouse events and notifications from children lead
 * to the same update, and leaving the bar restores the resting sizes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ControlTestSupport.h"
#include "kivlib/control/ToolBarPanelUI.h"

using namespace KivLib;

namespace {

std::vector<CControlUI*> AddItems(CPanelUI& panel, int count, int width = 0) {
  std::vector<CControlUI*> items;
  for (int i = 0; i < count; ++i) {
    items.push_back(new CControlUI);
    items.back()->SetFixedWidth(width);
    panel.Add(items.back());
  }
  return items;
}

// A dock of three 40-pixel items whose centres lie 30, 80 and 200 pixels right of (0, 20).
class Dock : public ::testing::Test {
 protected:
  void SetUp() override {
    items = AddItems(bar, 3);
    bar.SetItemSize({40, 40});
    // Dock mode is switched on before Init, which then gives the items their resting size.
    bar.EnableItemDock(true);
    bar.SetManager(&manager, nullptr);
    bar.Init();
    bar.SetRect({0, 0, 400, 42});
    const int lefts[] = {10, 60, 180};
    // Placed by hand after the bar's own layout, which would set them side by side. A later
    // SetRect on the bar undoes these positions.
    for (int i = 0; i < 3; ++i) items[size_t(i)]->SetRect({lefts[i], 0, lefts[i] + 40, 40});
  }
  std::vector<int> Widths() const {
    std::vector<int> widths;
    for (CControlUI* item : items) widths.push_back(item->GetFixedWidth());
    return widths;
  }

  CPaintManager manager;
  CToolBarPanelUI bar;
  std::vector<CControlUI*> items;
};

}  // namespace

TEST(ToolBarPanel, TypeAndAttributes) {
  CToolBarPanelUI bar;
  EXPECT_TRUE(bar.IsType(1));

  bar.SetAttribute(L"maxrate", L"3");
  EXPECT_FLOAT_EQ(bar.GetMaxRate(), 3.0f);
  // An empty text brings back the default rate of 2 rather than 0.
  bar.SetAttribute(L"maxrate", L"");
  EXPECT_FLOAT_EQ(bar.GetMaxRate(), 2.0f);
  bar.SetAttribute(L"maxdistance", L"");
  EXPECT_FLOAT_EQ(bar.GetMaxDistance(), 120.0f);
  bar.SetAttribute(L"mindistance", L"12.5");
  EXPECT_FLOAT_EQ(bar.GetMinDistance(), 12.5f);
  // Matching is case-sensitive, so this value turns the horizontal arrangement off.
  bar.SetAttribute(L"arrange", L"Horizontal");
  EXPECT_FALSE(bar.IsHorzArrange());
  bar.SetAttribute(L"resizedockbar", L"true");
  EXPECT_TRUE(bar.IsDockBarResizable());
  bar.SetAttribute(L"itemsize", L"24,20");
  EXPECT_EQ(bar.GetItemSize().cx, 24);
}

// The first two items span 1 to 41 and 46 to 86. A third would run from 91 to 131, past the inner
// edge at 99, so it opens a new line at 1 + 32 + 5 = 38, where 32 is the default item height.
TEST(ToolBarPanel, FlowWrapsToANewLine) {
  CToolBarPanelUI bar;
  auto items = AddItems(bar, 3, 40);
  bar.SetRect({0, 0, 100, 100});
  EXPECT_EQ(items[0]->GetX(), 1);
  EXPECT_EQ(items[0]->GetWidth(), 40);
  EXPECT_EQ(items[1]->GetX(), 46);
  EXPECT_EQ(items[1]->GetRect().right, 86);
  EXPECT_EQ(items[2]->GetX(), 1);
  EXPECT_EQ(items[2]->GetY(), 1 + 32 + 5);
  EXPECT_EQ(items[2]->GetHeight(), 32);

  // Too wide for any line: it stays where the line starts.
  CToolBarPanelUI narrow;
  auto wide = AddItems(narrow, 2, 150);
  narrow.SetRect({0, 0, 100, 100});
  EXPECT_EQ(wide[0]->GetY(), 1);
  EXPECT_EQ(wide[0]->GetWidth(), 150);
  EXPECT_EQ(wide[1]->GetY(), 38);

  // The column form wraps on height.
  CToolBarPanelUI column;
  auto tall = AddItems(column, 3);
  for (CControlUI* item : tall) item->SetFixedHeight(40);
  column.EnableHorzArrange(false);
  column.SetRect({0, 0, 100, 100});
  EXPECT_EQ(tall[1]->GetY(), 46);
  EXPECT_EQ(tall[2]->GetY(), 1);
  EXPECT_EQ(tall[2]->GetX(), 38);
}

// At a distance of 30 an item gets the full rate of 2, and at 200, beyond the maximum distance of
// 120, it stays at 1. The middle one at 80 lies between and gets 1.5, hence 80, 60 and 40 pixels.
TEST_F(Dock, RatesFollowTheDistanceFromTheMouse) {
  EXPECT_EQ(bar.GetType(), 2);
  bar.UpdateItemRateSize({0, 20});
  EXPECT_FLOAT_EQ(bar.GetItemRate(0), 2.0f);
  EXPECT_FLOAT_EQ(bar.GetItemRate(1), 1.5f);
  EXPECT_FLOAT_EQ(bar.GetItemRate(2), 1.0f);
  EXPECT_EQ(Widths(), (std::vector<int>{80, 60, 40}));
  EXPECT_EQ(items[1]->GetFixedHeight(), 60);
}

TEST_F(Dock, ResizableBarGrowsAndAShortBarScalesEveryItem) {
  bar.EnableResizeDockBar(true);
  bar.UpdateItemRateSize({0, 20});
  EXPECT_EQ(bar.GetFixedWidth(), 80 + 60 + 40 + 2 * 5 + 2);

  bar.EnableResizeDockBar(false);
  // Clears the width of 192 that the resizable bar has just set on itself.
  bar.SetFixedWidth(0);
  bar.SetRect({0, 0, 98, 42});
  const int lefts[] = {10, 60, 180};
  for (int i = 0; i < 3; ++i) items[size_t(i)]->SetRect({lefts[i], 0, lefts[i] + 40, 40});
  // The first update left the items magnified, so they go back to their resting size before the
  // next one.
  for (CControlUI* item : items) item->SetFixedSize(40, 40);
  bar.UpdateItemRateSize({0, 20});
  // The magnified row needs 192 pixels, while a bar of 98 has 96 inside its margins. All rates are
  // halved, even the resting one, so the third item shrinks to 20.
  const float factor = 96.0f / 192.0f;
  EXPECT_FLOAT_EQ(bar.GetItemRate(0), 2.0f * factor);
  EXPECT_FLOAT_EQ(bar.GetItemRate(1), 1.5f * factor);
  EXPECT_EQ(Widths(), (std::vector<int>{40, 30, 20}));
}

TEST_F(Dock, LeavingAndChildNotificationsWorkAsTheBarsOwnEvents) {
  tagUIEVENT move = {};
  move.type = UIEVENT_MOUSEMOVE;
  move.point = {0, 20};
  bar.DoEvent(move);
  EXPECT_FLOAT_EQ(bar.GetItemRate(0), 2.0f);
  // The move laid the bar out again: the magnified items sit side by side.
  EXPECT_EQ(items[1]->GetX(), items[0]->GetRect().right + 5);

  tagUIEVENT leave = {};
  leave.type = UIEVENT_MOUSELEAVE;
  bar.DoEvent(leave);
  EXPECT_EQ(Widths(), (std::vector<int>{40, 40, 40}));
  EXPECT_FLOAT_EQ(bar.GetItemRate(0), 1.0f);

  // The centre of the first item after the leave has laid the bar out again. The notification
  // names the third item as sender, yet the first one grows: the point decides, not the sender.
  POINT at = {items[0]->GetX() + 20, 20};
  // A move carries its point through a pointer in wParam, whereas a leave uses the notification's
  // own point field.
  tagUINOTIFY note = {UINOTIFY_MOUSEMOVE, items[2], 0, {}, reinterpret_cast<WPARAM>(&at), 0, nullptr};
  EXPECT_TRUE(bar.DoNotify(note));
  EXPECT_EQ(items[0]->GetFixedWidth(), 80);
  tagUINOTIFY left = {UINOTIFY_MOUSELEAVE, items[2], 0, {500, 500}, 1, 0, nullptr};
  EXPECT_TRUE(bar.DoNotify(left));
  EXPECT_EQ(Widths(), (std::vector<int>{40, 40, 40}));
  // A leave towards a point still inside the bar keeps the magnified items.
  bar.DoNotify(note);
  tagUINOTIFY inside = {UINOTIFY_MOUSELEAVE, items[2], 0, {5, 5}, 1, 0, nullptr};
  EXPECT_FALSE(bar.DoNotify(inside));
  EXPECT_EQ(items[0]->GetFixedWidth(), 80);
}

// Rates are stored by child index, so adding or removing a child must shift them too. Removing the
// first moves 1.5 to index 0, and a new child inserted there starts at 1. An index past the end
// reads as 0.
TEST_F(Dock, RateListFollowsTheChildrenAndSwitchingOffRestoresTheType) {
  bar.UpdateItemRateSize({0, 20});
  bar.RemoveAt(0, true);
  // The control has just been destroyed, so its pointer must leave the list as well.
  items.erase(items.begin());
  EXPECT_FLOAT_EQ(bar.GetItemRate(0), 1.5f);
  bar.AddAt(new CControlUI, 0);
  EXPECT_FLOAT_EQ(bar.GetItemRate(0), 1.0f);
  EXPECT_FLOAT_EQ(bar.GetItemRate(1), 1.5f);
  bar.Remove(items[0], true);
  EXPECT_FLOAT_EQ(bar.GetItemRate(1), 1.0f);
  EXPECT_FLOAT_EQ(bar.GetItemRate(2), 0.0f);
  // A float child shifts the list, but nothing is read or written outside it.
  CControlUI* floating = new CControlUI;
  floating->EnableFloat(true);
  bar.Add(floating);
  bar.RemoveAll(true);
  bar.UpdateItemRateSize({0, 0});
  EXPECT_FLOAT_EQ(bar.GetItemRate(0), 0.0f);

  CToolBarPanelUI plain;
  // Dock mode sets type 2 and remembers the type it replaced, so switching it off brings back 5.
  plain.SetType(BYTE(5));
  plain.EnableItemDock(true);
  EXPECT_EQ(plain.GetType(), 2);
  plain.EnableItemDock(false);
  EXPECT_EQ(plain.GetType(), 5);
}

// With no item size given, the dock falls back to 32 x 32. The mouse sits on the item's centre, so
// the full rate of 2 applies and the width becomes 64.
TEST(ToolBarPanel, DockWithoutItemSizeRestsAndMagnifiesTheDefault) {
  CToolBarPanelUI bar;
  auto items = AddItems(bar, 1);
  bar.EnableItemDock(true);
  bar.Init();
  EXPECT_EQ(items[0]->GetFixedWidth(), 32);
  bar.SetRect({0, 0, 400, 100});
  items[0]->SetRect({0, 0, 32, 32});
  bar.UpdateItemRateSize({16, 16});
  EXPECT_EQ(items[0]->GetFixedWidth(), 64);
}
