/*
 * Checks how a sliding drawer moves inside its parent, by dragging or by a timed glide, and which
 * points it takes the mouse at. The fixture sets up a parent with a paint manager and one drawer,
 * then sends events straight to the drawer. Timer ticks are sent by hand, so a glide can be
 * followed step by step.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "kivlib/control/SlidePanelUI.h"
#include "window/KivWndTestSupport.h"

using namespace KivLib;
using kivtest::FakeTimers;

namespace {

tagUIEVENT Event(int type, POINT point, CControlUI* sender, WPARAM wParam = 0) {
  tagUIEVENT event = {};
  event.type = type;
  event.point = point;
  event.sender = sender;
  event.wParam = wParam;
  return event;
}

// A horizontal drawer 100 wide at x 100 with a left handle of 20, in a parent spanning 0 to 300.
class Drawer : public ::testing::Test {
 protected:
  // The handle size and move type are set before the rectangle, so the drawer is laid out with its
  // handle already known.
  void SetUp() override {
    parent.SetManager(&manager, nullptr);
    parent.SetRect({0, 0, 300, 100});
    slide = new CSlidePanelUI;
    parent.Add(slide);
    slide->SetFloatMoveType(BYTE(2));
    slide->SetSlideHandleSize({20, 0, 0, 0});
    slide->SetRect({100, 0, 200, 50});
  }
  // Presses and moves but sends no release; the next call simply starts with a new press.
  void Drag(POINT from, POINT to) {
    tagUIEVENT down = Event(UIEVENT_BUTTONDOWN, from, slide);
    slide->DoEvent(down);
    tagUIEVENT move = Event(UIEVENT_MOUSEMOVE, to, slide);
    slide->DoEvent(move);
  }
  void Tick() {
    tagUIEVENT tick = Event(UIEVENT_TIMER, {}, slide, UISLIDE_TIMERID);
    slide->DoEvent(tick);
  }

  // Declared first so that it is destroyed last, after the manager and the panel that may still
  // use timers.
  FakeTimers timers;
  CPaintManager manager;
  CPanelUI parent;
  CSlidePanelUI* slide = nullptr;
};

}  // namespace

TEST(SlidePanel, AlwaysFloatAndAttributes) {
  CSlidePanelUI slide;
  EXPECT_TRUE(slide.IsFloat());
  EXPECT_EQ(slide.GetType(), 2);
  slide.EnableFloat(false);
  EXPECT_TRUE(slide.IsFloat());

  slide.SetAttribute(L"slidetype", L"auto");
  EXPECT_EQ(slide.GetSlideType(), UISLIDE_AUTO);
  // The value is matched by exact case: Auto is not auto and gives the free type.
  slide.SetAttribute(L"slidetype", L"Auto");
  EXPECT_EQ(slide.GetSlideType(), UISLIDE_FREE);
  slide.SetAttribute(L"slidestep", L"");
  EXPECT_EQ(slide.GetSlideSteps(), 0u);
  slide.SetAttribute(L"slidelapse", L"25");
  EXPECT_EQ(slide.GetSlideLapse(), 25u);
  slide.SetAttribute(L"handlesize", L"1,2,3,4");
  EXPECT_EQ(slide.GetSlideHandleSize().bottom, 4);
  slide.SetAttribute(L"hittesthandle", L"grip");
  EXPECT_STREQ(slide.GetHitTestHandleName(), L"grip");
}

TEST_F(Drawer, LeftHandleKeepsTheDrawerBetweenTheParentsEdges) {
  // A move of 250 would put the drawer at 350, but it stops at 300 - 20 = 280, where just the
  // handle still shows. The way back stops at the parent's left edge, 0.
  Drag({150, 10}, {400, 10});
  EXPECT_EQ(slide->GetX(), 280);
  EXPECT_EQ(slide->GetFloatRect().left, 280);
  Drag({400, 10}, {-500, 10});
  EXPECT_EQ(slide->GetX(), 0);
  Drag({10, 10}, {5, 10});
  EXPECT_EQ(slide->GetX(), 0);

  // Both axes: no handle strip, and dragging does not move.
  slide->SetFloatMoveType(BYTE(1));
  Drag({10, 10}, {60, 10});
  EXPECT_EQ(slide->GetX(), 0);
}

TEST_F(Drawer, AutoSlideGlidesOutInEqualSteps) {
  slide->SetSlideType(BYTE(UISLIDE_AUTO));
  EXPECT_TRUE(slide->Notify(UINOTIFY_FLOATDRAGEND, 0, 0));
  // The way out is 280 - 100 = 180, split into ten steps of 18. The tenth tick arrives at 280 with
  // the timer still running; the eleventh finds nothing left to do and stops it.
  EXPECT_EQ(slide->GetStepSize(), 18);
  EXPECT_TRUE(manager.IsTimer(slide, UISLIDE_TIMERID));
  for (int i = 0; i < 10; ++i) Tick();
  EXPECT_EQ(slide->GetX(), 280);
  EXPECT_TRUE(manager.IsTimer(slide, UISLIDE_TIMERID));
  Tick();
  EXPECT_FALSE(manager.IsTimer(slide, UISLIDE_TIMERID));
  EXPECT_EQ(slide->GetX(), 280);

  slide->SetRect({0, 0, 100, 50});
  EXPECT_FALSE(slide->OnAutoSlidePanel());
}

TEST_F(Drawer, NoStepsMeanTenAndNoLapseTenMilliseconds) {
  slide->SetSlideType(BYTE(UISLIDE_AUTO));
  slide->SetSlideSteps(0);
  slide->SetSlideLapse(0);
  ASSERT_TRUE(slide->OnAutoSlidePanel());
  // The replacement for zero steps is stored in the drawer, while the lapse is checked on the
  // timer that was started.
  EXPECT_EQ(slide->GetSlideSteps(), 10u);
  ASSERT_FALSE(timers.starts.empty());
  EXPECT_EQ(timers.starts.back().second, 10u);
}

TEST_F(Drawer, RightHandleSlidesOutToTheLeft) {
  slide->SetSlideHandleSize({0, 0, 20, 0});
  slide->SetSlideType(BYTE(UISLIDE_AUTO));
  ASSERT_TRUE(slide->OnAutoSlidePanel());
  for (int i = 0; i < 30; ++i) Tick();
  // With the handle on the right, the drawer leaves to the left until the handle's left edge meets
  // the parent's, so its right side ends at 20. Thirty ticks are more than needed, and the extra
  // ones do not move it.
  EXPECT_EQ(slide->GetRect().right - 20, 0);
  EXPECT_FALSE(manager.IsTimer(slide, UISLIDE_TIMERID));
}

TEST_F(Drawer, AutoPlacementPutsTheDrawerOutWithItsHandleShowing) {
  slide->SetSlideType(BYTE(UISLIDE_AUTO));
  // This rectangle has no width; the drawer ends up as wide as the parent, 300.
  slide->SetFloatRect({100, 0, 100, 50});
  slide->UpdateFloatControlRect();
  EXPECT_EQ(slide->GetX(), 280);
  EXPECT_EQ(slide->GetWidth(), 300);
}

TEST_F(Drawer, HitTestHandleAloneTakesTheMouseInTheStrip) {
  CControlUI* grip = new CControlUI;
  grip->SetName(L"grip");
  slide->Add(grip);
  grip->SetRect({100, 0, 110, 20});
  slide->SetHitTestHandleName(L"grip");
  // The handle strip covers x 100 to 120. This point is in the strip but outside the grip, so it
  // is refused; x 150 below is past the strip and is taken as usual.
  EXPECT_FALSE(slide->IsPointInControl({115, 30}));
  EXPECT_TRUE(slide->IsPointInControl({105, 10}));
  EXPECT_TRUE(slide->IsPointInControl({150, 30}));
  // A removed handle is never tested again.
  slide->Remove(grip, true);
  EXPECT_TRUE(slide->IsPointInControl({115, 30}));

  CControlUI* again = new CControlUI;
  again->SetName(L"grip");
  slide->Add(again);
  again->SetRect({100, 0, 110, 20});
  // With this move type there is no handle strip, so the named grip no longer limits the point.
  slide->SetFloatMoveType(BYTE(1));
  EXPECT_TRUE(slide->IsPointInControl({115, 30}));
}
