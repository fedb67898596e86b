/*
 * Drives a timer panel that, on each tick, either moves the selection in a button group or scrolls
 * another panel, and follows how its loop count runs down. The fixture attaches a control tree to
 * a test window, starts the timer and sends timer events by hand, so no test waits for real time.
 * A test names the target, sets the action and its value, ticks, and then reads the target
 * together with the remaining loops. The last test covers timer ids and when painting starts a
 * timer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ControlTestSupport.h"
#include "kivlib/basic/GroupButtonUI.h"
#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/control/TimerPanelUI.h"
#include "kivlib/window/MemDC.h"
#include "window/KivWndTestSupport.h"

using namespace KivLib;
using kivtest::FakeTimers;
using kivtest::TestWindow;

namespace {

class CountingTimerPanel : public CTimerPanelUI {
 public:
  // Counts the request and does not pass it on to the base class, so a test sees exactly how often
  // the panel asked to be repainted.
  void Invalidate() override { ++repaints; }
  int repaints = 0;
};

// A window-less tree: the timer panel, a button group "group" of four, a pair "pair" and a
// scrolling panel "strip", all found through the window's name map.
class TimerPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    root = new CPanelUI;
    timer = new CountingTimerPanel;
    root->Add(timer);
    group = AddGroup(L"group", 4, buttons);
    pair = AddGroup(L"pair", 2, pairButtons);
    strip = new CPanelUI;
    strip->SetName(L"strip");
    root->Add(strip);
    // Attached once the tree is complete, so the named panels are part of it when the window takes
    // it over.
    window.AttachClientUI(root);
    // The interval has to be set before the check, which then starts the timer and gives it the id
    // that Tick sends.
    timer->SetTimerElapse(100);
    timer->CheckTimerRuning();
  }
  CPanelUI* AddGroup(const wchar_t* name, int count, std::vector<CGroupButtonUI*>& members) {
    CPanelUI* panel = new CPanelUI;
    panel->SetName(name);
    panel->EnableButtonGroup(true);
    root->Add(panel);
    for (int i = 0; i < count; ++i) {
      members.push_back(new CGroupButtonUI);
      panel->Add(members.back());
      members.back()->EnableGrouped(true);
    }
    return panel;
  }
  void Tick() {
    tagUIEVENT tick = {};
    tick.type = UIEVENT_TIMER;
    // Reads the id at the moment of the tick, because it changes whenever the timer is restarted.
    tick.wParam = timer->GetTimerID();
    timer->DoEvent(tick);
  }
  // A vertical bar of the given range on the strip, at position 0.
  CScrollBarUI* VerticalBar(int range) {
    strip->EnableVertScrollBar(true);
    CScrollBarUI* bar = strip->GetVertScrollBar();
    bar->SetScrollRange(range);
    // The tests reuse the strip's bar, so a position left by an earlier case has to be cleared.
    bar->SetScrollPos(0);
    return bar;
  }
  void ScrollAction(const wchar_t* value, BYTE valueType) {
    timer->SetAcionName(L"strip");
    timer->SetTimerActionType(L"scrollpos");
    timer->SetPropValueType(valueType);
    timer->SetActionPropValue(value);
  }

  // Declared before the window: it is in place before the window exists and goes away only after
  // the window and its controls are gone.
  FakeTimers timers;
  TestWindow window;
  CPanelUI* root = nullptr;
  CountingTimerPanel* timer = nullptr;
  CPanelUI* group = nullptr;
  CPanelUI* pair = nullptr;
  CPanelUI* strip = nullptr;
  std::vector<CGroupButtonUI*> buttons;
  std::vector<CGroupButtonUI*> pairButtons;
};

}  // namespace

TEST(TimerPanelAttributes, LoopsActionsAndTexts) {
  CTimerPanelUI panel;
  // Setting the loop count also refills the remaining loops.
  panel.SetAttribute(L"loop", L"3");
  EXPECT_EQ(panel.GetTimerLoop(), 3u);
  EXPECT_EQ(panel.GetRemainLoops(), 3u);
  panel.SetAttribute(L"elapse", L"");
  EXPECT_EQ(panel.GetTimerElapse(), 0u);
  panel.SetAttribute(L"actiontype", L"1");
  EXPECT_EQ(panel.GetTimerActionType(), 1);
  // The attribute is read as a number, so this word gives 0. The setter below takes the word
  // itself, ignoring case and surrounding blanks, and treats an empty text as 0.
  panel.SetAttribute(L"actiontype", L"scrollpos");
  EXPECT_EQ(panel.GetTimerActionType(), 0);
  panel.SetTimerActionType(L" ScrollPos ");
  EXPECT_EQ(panel.GetTimerActionType(), 1);
  panel.SetTimerActionType(L"");
  EXPECT_EQ(panel.GetTimerActionType(), 0);
  panel.SetAttribute(L"propvaluetype", L"2");
  EXPECT_EQ(panel.GetPropValueType(), 2);
  panel.SetAttribute(L"actionname", L"banner");
  panel.SetAttribute(L"propname", L"index");
  panel.SetAttribute(L"propvalue", L"-1");
  EXPECT_STREQ(panel.GetActionName(), L"banner");
  EXPECT_STREQ(panel.GetActionPropName(), L"index");
  EXPECT_STREQ(panel.GetActionPropValue(), L"-1");
}

// A loop is spent when the selection wraps, not on every tick. From button 3 the first tick wraps
// to 0 and leaves one loop, the next three walk to 3, and the fifth wraps again and leaves none.
// The sixth finds no loops left and changes nothing.
TEST_F(TimerPanel, GroupIndexRotatesUntilTheLoopsAreSpent) {
  buttons[3]->Selected(true);
  timer->SetAcionName(L"group");
  timer->SetTimerLoop(2);
  struct Step {
    int selected;
    UINT loops;
  };
  for (const Step& step : {Step{0, 1}, Step{1, 1}, Step{2, 1}, Step{3, 1}, Step{0, 0}, Step{0, 0}}) {
    Tick();
    EXPECT_EQ(group->GetIndexFromButtonGroup(nullptr), step.selected);
    EXPECT_EQ(timer->GetRemainLoops(), step.loops);
  }
  // Moving the selection must also clear the previous button, so exactly one remains selected.
  int selected = 0;
  for (CGroupButtonUI* button : buttons) selected += button->IsSelected();
  EXPECT_EQ(selected, 1);
}

// A step past the end is reduced by the group size once: 0 + 3 = 3, less 2, selects index 1. A
// step below zero is not wrapped: 0 - 1 lies outside the group, so the action reports false and
// the selection stays.
TEST_F(TimerPanel, GroupStepsWrapOnceAndStopOutsideTheGroup) {
  timer->SetAcionName(L"pair");
  timer->SetActionPropValue(L"3");
  Tick();
  EXPECT_EQ(pair->GetIndexFromButtonGroup(nullptr), 1);

  pairButtons[0]->Selected(true);
  timer->SetActionPropValue(L"-1");
  EXPECT_FALSE(timer->OnActionTimer());
  EXPECT_EQ(pair->GetIndexFromButtonGroup(nullptr), 0);
}

// The first call only settles on the panel itself as target and returns false. The second one
// acts: with nothing selected it counts from index 0, and the default step of 1 selects button 1.
TEST_F(TimerPanel, WithoutANameTheFirstTickFindsThePanelItself) {
  timer->EnableButtonGroup(true);
  std::vector<CGroupButtonUI*> own;
  for (int i = 0; i < 2; ++i) {
    own.push_back(new CGroupButtonUI);
    timer->Add(own.back());
    own.back()->EnableGrouped(true);
  }
  EXPECT_FALSE(timer->OnActionTimer());
  EXPECT_EQ(timer->GetIndexFromButtonGroup(nullptr), -1);
  EXPECT_TRUE(timer->OnActionTimer());
  EXPECT_EQ(timer->GetIndexFromButtonGroup(nullptr), 1);
}

TEST_F(TimerPanel, ScrollPositionAddsClampsAndWraps) {
  struct Case {
    int range;
    std::vector<int> positions;
    UINT loopsLeft;
  };
  // With range 90, 80 + 20 overshoots, so the bar stops at 90 and one of the ten loops is spent.
  // With range 100 the same step lands exactly on the end and costs nothing. In both cases the
  // next tick starts again from 0 and reaches 20.
  const Case cases[] = {{90, {20, 40, 60, 80, 90, 20}, 9}, {100, {20, 40, 60, 80, 100, 20}, 10}};
  for (const Case& c : cases) {
    CScrollBarUI* bar = VerticalBar(c.range);
    ScrollAction(L"20", UITIMERPROPVALUE_ADD);
    timer->SetTimerLoop(10);
    // Cleared for each case, since the repaints are compared with the number of ticks.
    timer->repaints = 0;
    std::vector<int> positions;
    for (size_t i = 0; i < c.positions.size(); ++i) {
      Tick();
      positions.push_back(bar->GetScrollPos());
    }
    EXPECT_EQ(positions, c.positions) << "range " << c.range;
    EXPECT_EQ(timer->GetRemainLoops(), c.loopsLeft) << "range " << c.range;
    EXPECT_EQ(timer->repaints, int(c.positions.size()));
  }
}

// The value 100 is beyond the range of 90, so the bar goes to its end and the only loop is spent.
// The second tick then has no loop left and does not move the bar from 0.
TEST_F(TimerPanel, AbsoluteValueOutsideTheRangeEndsAFiniteLoop) {
  CScrollBarUI* bar = VerticalBar(90);
  ScrollAction(L"100", UITIMERPROPVALUE_ABSOLUTE);
  timer->SetTimerLoop(1);
  Tick();
  EXPECT_EQ(bar->GetScrollPos(), 90);
  EXPECT_EQ(timer->GetRemainLoops(), 0u);
  bar->SetScrollPos(0);
  Tick();
  EXPECT_EQ(bar->GetScrollPos(), 0);
}

// The origin is a special value: even in add mode it jumps to 0,0 instead of adding nothing. Each
// such tick costs a loop, including the second one, when the strip is already home.
TEST_F(TimerPanel, OriginValueScrollsHomeWithoutRepainting) {
  strip->EnableHorzScrollBar(true);
  strip->GetHorzScrollBar()->SetScrollRange(50);
  CScrollBarUI* vert = VerticalBar(90);
  strip->SetScrollPos(10, 20);
  ScrollAction(L"0,0", UITIMERPROPVALUE_ADD);
  timer->SetTimerLoop(5);
  Tick();
  EXPECT_EQ(strip->GetScrollPos().cx, 0);
  EXPECT_EQ(vert->GetScrollPos(), 0);
  EXPECT_EQ(timer->GetRemainLoops(), 4u);
  Tick();
  EXPECT_EQ(timer->GetRemainLoops(), 3u);
  EXPECT_EQ(timer->repaints, 0);

  // One bar reads the same text as 0 and sets only its own position.
  strip->EnableHorzScrollBar(false);
  vert->SetScrollPos(30);
  Tick();
  EXPECT_EQ(vert->GetScrollPos(), 0);
  EXPECT_EQ(timer->GetRemainLoops(), 2u);
  EXPECT_EQ(timer->repaints, 0);
}

// The panel must not keep a pointer to a destroyed target: after the removal it reports null, and
// the action fails as long as no control bears the name.
TEST_F(TimerPanel, DestroyedTargetIsLookedUpAgain) {
  VerticalBar(90);
  ScrollAction(L"20", UITIMERPROPVALUE_ADD);
  Tick();
  ASSERT_EQ(timer->GetActionTarget(), strip);
  root->Remove(strip, true);
  EXPECT_EQ(timer->GetActionTarget(), nullptr);
  EXPECT_FALSE(timer->OnActionTimer());

  strip = new CPanelUI;
  strip->SetName(L"strip");
  root->Add(strip);
  // This strip joined the tree after the window was attached, so it is initialised separately
  // before the tick that looks up its name.
  window.GetPaintManager()->InitControls(strip, root);
  CScrollBarUI* bar = VerticalBar(90);
  Tick();
  EXPECT_EQ(timer->GetActionTarget(), strip);
  EXPECT_EQ(bar->GetScrollPos(), 20);
}

// Ids come from a counter shared by all timer panels and are not handed out again, so the test
// compares them with the first one. A new interval stops the running timer and clears the id; the
// next paint starts it afresh with id first + 2 and the new 200.
TEST_F(TimerPanel, TimerIdsAndStarting) {
  const UINT first = timer->GetTimerID();
  EXPECT_GT(first, 70u);
  CTimerPanelUI* second = new CTimerPanelUI;
  root->Add(second);
  second->CheckTimerRuning();
  EXPECT_EQ(second->GetTimerID(), first + 1);

  CPaintManager* manager = window.GetPaintManager();
  EXPECT_TRUE(manager->IsTimer(timer, first));
  timer->SetTimerElapse(200);
  EXPECT_FALSE(manager->IsTimer(timer, first));
  EXPECT_EQ(timer->GetTimerID(), 0u);

  CMemDC dc;
  ASSERT_TRUE(dc.Create(20, 20));
  timer->SetRect({0, 0, 20, 20});
  timer->DoPaint(&dc, RECT{0, 0, 20, 20}, false, nullptr);
  EXPECT_EQ(timer->GetTimerID(), first + 2);
  EXPECT_TRUE(manager->IsTimer(timer, first + 2));
  EXPECT_EQ(timers.starts.back().second, 200u);

  // Start type 1: painting leaves the timer alone.
  second->SetStartType(1);
  // Stops the timer started above, so the id of 0 after painting shows that the paint did not
  // start another.
  second->SetTimerElapse(50);
  second->SetRect({0, 0, 20, 20});
  second->DoPaint(&dc, RECT{0, 0, 20, 20}, false, nullptr);
  EXPECT_EQ(second->GetTimerID(), 0u);
}
