#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/control/ScrollBarUI.h"

using namespace KivLib;

TEST(PanelScroll, AutoSizeForbidsTheBarUntilSwitchedOff) {
  CPanelUI panel;
  panel.SetAutoHeight(true);
  panel.EnableVertScrollBar(true);
  EXPECT_FALSE(panel.IsVertScrollBarEnabled());
  panel.SetAutoHeight(false);
  EXPECT_TRUE(panel.IsVertScrollBarEnabled());
  // Switching it on again drops the bar but remembers the request.
  panel.SetAutoHeight(true);
  EXPECT_FALSE(panel.IsVertScrollBarEnabled());
  panel.SetAutoHeight(false);
  EXPECT_TRUE(panel.IsVertScrollBarEnabled());

  panel.SetAutoWidth(true);
  panel.EnableHorzScrollBar(true);
  EXPECT_EQ(panel.GetHorzScrollBar(), nullptr);
  panel.SetAutoWidth(false);
  ASSERT_NE(panel.GetHorzScrollBar(), nullptr);
  EXPECT_TRUE(panel.GetHorzScrollBar()->IsHorizontal());
  panel.EnableHorzScrollBar(false);
  EXPECT_FALSE(panel.IsHorzScrollBarEnabled());
}

TEST(PanelScroll, LineStepsStopAtZeroAndNeedABar) {
  CPanelUI panel;
  panel.LineDown();
  EXPECT_EQ(panel.GetScrollPos().cy, 0);
  EXPECT_EQ(panel.GetVertLineSize(), 8);

  panel.EnableVertScrollBar(true);
  panel.SetScrollRange(0, 100);
  panel.GetVertScrollBar()->SetLineSize(20);
  panel.SetScrollPos(0, 3);
  panel.LineUp();
  EXPECT_EQ(panel.GetScrollPos().cy, 0);
  panel.LineScrollDown();
  EXPECT_EQ(panel.GetScrollPos().cy, 20);
  panel.EndDown();
  EXPECT_EQ(panel.GetScrollPos().cy, 100);
  panel.HomeUp();
  EXPECT_EQ(panel.GetScrollPos().cy, 0);
}

TEST(PanelScroll, PagesByTheVisibleHeightLessMarginsAndTheOtherBar) {
  CPanelUI panel;
  panel.SetRect({0, 0, 200, 100});
  panel.SetMargin({0, 10, 0, 10});
  panel.EnableVertScrollBar(true);
  panel.EnableHorzScrollBar(true);
  panel.GetHorzScrollBar()->SetFixedHeight(12);
  panel.SetScrollRange(50, 500);
  panel.PageDown();
  EXPECT_EQ(panel.GetScrollPos().cy, 68);
  // The vertical bar shows too, and its 16 pixels come off the page width.
  panel.PageRight();
  EXPECT_EQ(panel.GetScrollPos().cx, 50);
  EXPECT_EQ(panel.GetPageWidth(), 184);
  panel.PageUp();
  EXPECT_EQ(panel.GetScrollPos().cy, 0);
}

TEST(PanelScroll, EnsureVisibleCentresWhatFitsAndAlignsWhatDoesNot) {
  struct Case {
    RECT rect;
    int expected;
  };
  // The client is 0..100 high, the current position 0.
  const Case cases[] = {
      {{0, 150, 10, 200}, 125},  // below and half the client's height: centred
      {{0, 150, 10, 300}, 150},  // taller than the client: its top at the top
      {{0, 20, 10, 80}, 0},      // already inside
  };
  for (const Case& c : cases) {
    CPanelUI panel;
    panel.SetRect({0, 0, 100, 100});
    panel.EnableVertScrollBar(true);
    panel.SetScrollRange(0, 1000);
    panel.EnsureVisible(c.rect);
    EXPECT_EQ(panel.GetScrollPos().cy, c.expected) << c.rect.top;
  }

  CPanelUI panel;
  panel.SetRect({0, 0, 100, 100});
  panel.EnableVertScrollBar(true);
  panel.SetScrollRange(0, 1000);
  panel.SetScrollPos(0, 300);
  panel.EnsureVisible({0, -40, 10, 20});
  EXPECT_EQ(panel.GetScrollPos().cy, 260);
}

TEST(PanelScroll, OneAutoBarMakesRoomForTheOther) {
  struct Case {
    SIZE need;
    SIZE expected;
  };
  // Horizontal bar 12 high, vertical bar 16 wide.
  const Case cases[] = {
      {{10, -5}, {26, 7}},   // the horizontal bar pushes the content past the height
      {{-20, 5}, {-20, 5}},  // the vertical bar alone still leaves room across
      {{-10, 5}, {6, 17}},   // ...but not here
      {{-10, -20}, {-10, -20}},
  };
  for (const Case& c : cases) {
    CPanelUI panel;
    panel.EnableVertScrollBar(true);
    panel.EnableHorzScrollBar(true);
    SIZE need = c.need;
    panel.UpdateScrollBarRange(need, 12, 16);
    EXPECT_EQ(need.cx, c.expected.cx) << c.need.cx << "," << c.need.cy;
    EXPECT_EQ(need.cy, c.expected.cy) << c.need.cx << "," << c.need.cy;
  }

  // A bar that always shows is not an auto bar: nothing grows.
  CPanelUI panel;
  panel.EnableVertScrollBar(true);
  panel.EnableHorzScrollBar(true);
  panel.GetVertScrollBar()->SetScrollBarShowType(UISCROLLBAR_ALWAYS);
  SIZE need = {10, -5};
  panel.UpdateScrollBarRange(need, 12, 16);
  EXPECT_EQ(need.cx, 10);

  // The other form only raises ranges.
  panel.SetScrollRange(30, 30);
  panel.UpdateScrollBarRange(SIZE{20, 40});
  EXPECT_EQ(panel.GetScrollRange().cx, 30);
  EXPECT_EQ(panel.GetScrollRange().cy, 40);
}

TEST(PanelScroll, BarsFollowTheContentAndRefitToThePanel) {
  CPanelUI panel;
  panel.SetRect({0, 0, 200, 100});
  panel.EnableVertScrollBar(true);
  CScrollBarUI* bar = panel.GetVertScrollBar();
  panel.UpdateScrollBar({0, 0, 200, 100}, 0, 250);
  EXPECT_EQ(bar->GetScrollRange(), 150);
  RECT rc = bar->GetRect();
  EXPECT_EQ(rc.left, 184);
  EXPECT_EQ(rc.bottom, 100);
  panel.SetScrollPos(0, 40);
  panel.UpdateScrollBar({0, 0, 200, 100}, 0, 80);
  EXPECT_EQ(bar->GetScrollRange(), 0);
  EXPECT_EQ(bar->GetScrollPos(), 0);

  // With both shown, each leaves the corner to the other.
  panel.EnableHorzScrollBar(true);
  panel.SetScrollRange(10, 10);
  panel.UpdateScrollRect();
  rc = panel.GetHorzScrollBar()->GetRect();
  EXPECT_EQ(rc.right, 184);
  EXPECT_EQ(rc.top, 84);
  rc = bar->GetRect();
  EXPECT_EQ(rc.bottom, 84);
  EXPECT_FALSE(panel.IsScrollBarsMoved());
  const RECT client = panel.GetClientRect();
  EXPECT_EQ(client.right, 184);
  EXPECT_EQ(client.bottom, 84);
  // The work area is the content: the panel stretched by the ranges.
  const RECT work = panel.GetWorkRect();
  EXPECT_EQ(work.right, 210);
  EXPECT_EQ(work.bottom, 110);
}

TEST(PanelScroll, SupportsScrollOnlyWhenEnabledAndWithABar) {
  CPanelUI panel;
  EXPECT_FALSE(panel.IsSurportScroll(false));
  panel.EnableVertScrollBar(true);
  EXPECT_TRUE(panel.IsSurportScroll(false));
  EXPECT_FALSE(panel.IsSurportScroll(true));
  panel.SetScrollRange(0, 5);
  EXPECT_TRUE(panel.IsSurportScroll(true));
  panel.EnableMouse(false);
  EXPECT_FALSE(panel.IsSurportScroll(false));
}

TEST(PanelScroll, CalScrollBarPosFollowsItsCases) {
  struct Case {
    int a, b, c, expected;
  };
  const Case cases[] = {
      {0, 100, 50, 0},  {10, 100, 0, 0},    {10, 40, 50, 10}, {60, 200, 50, 50}, {10, 200, 50, 0},
      {30, 70, 50, 30}, {30, 200, 100, 30}, {40, 200, 60, 0}, {50, 130, 60, 40},
  };
  CPanelUI panel;
  for (const Case& c : cases)
    EXPECT_EQ(panel.CalScrollBarPos(c.a, c.b, c.c), c.expected) << c.a << "," << c.b << "," << c.c;
}

namespace {

// A 100 x 100 panel at position 10 on the axis that scrolls: the vertical bar with range 100, or
// only the horizontal bar with range 50.
void SetUpScrolled(CPanelUI& panel, bool vertical) {
  panel.SetRect({0, 0, 100, 100});
  panel.EnableHorzScrollBar(true);
  if (vertical) panel.EnableVertScrollBar(true);
  panel.SetScrollRange(vertical ? 0 : 50, 100);
  panel.SetScrollPos(vertical ? 0 : 10, 10);
}

}  // namespace

TEST(PanelScroll, KeysScrollTheBarWithARangeAndAreSwallowedWithout) {
  struct Case {
    wchar_t key;
    bool vertical;
    SIZE expected;
    bool handled;
  };
  // Ranges 100 (vertical bar) or 50 (horizontal bar only), from position 10; pages of 100.
  const Case cases[] = {
      {VK_NEXT, true, {0, 100}, true}, {VK_UP, true, {0, 2}, true},     {VK_HOME, true, {0, 0}, true},
      {VK_END, false, {50, 0}, true},  {VK_DOWN, false, {18, 0}, true}, {L'A', true, {0, 10}, false},
  };
  for (const Case& c : cases) {
    CPanelUI panel;
    SetUpScrolled(panel, c.vertical);
    tagUIEVENT event = {};
    event.type = UIEVENT_KEYDOWN;
    event.key = c.key;
    panel.Event(event);
    EXPECT_EQ(panel.GetScrollPos().cx, c.expected.cx) << int(c.key);
    EXPECT_EQ(panel.GetScrollPos().cy, c.expected.cy) << int(c.key);
    EXPECT_EQ(event.handled, c.handled) << int(c.key);
  }

  // No range anywhere: the key is consumed and nothing moves.
  CPanelUI panel;
  panel.EnableVertScrollBar(true);
  tagUIEVENT event = {};
  event.type = UIEVENT_KEYDOWN;
  event.key = L'A';
  panel.Event(event);
  EXPECT_TRUE(event.handled);
}

TEST(PanelScroll, WheelStepsTheBarWithARangeAndIsSwallowedWithout) {
  struct Case {
    WPARAM code;
    bool vertical;
    SIZE expected;
  };
  // Ranges 100 (vertical bar) or 50 (horizontal bar only), from position 10; lines of 8.
  const Case cases[] = {
      {0, true, {0, 2}}, {1, true, {0, 18}}, {0, false, {2, 0}}, {1, false, {18, 0}}, {2, true, {0, 10}},
  };
  for (const Case& c : cases) {
    CPanelUI panel;
    SetUpScrolled(panel, c.vertical);
    tagUIEVENT event = {};
    event.type = UIEVENT_SCROLLWHEEL;
    event.wParam = c.code;
    panel.Event(event);
    EXPECT_EQ(panel.GetScrollPos().cx, c.expected.cx) << c.code;
    EXPECT_EQ(panel.GetScrollPos().cy, c.expected.cy) << c.code;
  }

  // No range: the turn stops at this panel instead of scrolling the one around it.
  CPanelUI outer;
  outer.EnableVertScrollBar(true);
  outer.SetScrollRange(0, 100);
  CPanelUI* inner = new CPanelUI;
  outer.Add(inner);
  inner->EnableVertScrollBar(true);
  tagUIEVENT event = {};
  event.type = UIEVENT_SCROLLWHEEL;
  event.wParam = 1;
  inner->Event(event);
  EXPECT_EQ(outer.GetScrollPos().cy, 0);
}
