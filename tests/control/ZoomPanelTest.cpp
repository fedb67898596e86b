/*
 * Drives a zoom panel directly, without a real window, and checks the percentages it keeps, the
 * sizes its children get and the scroll offsets it reaches. Zoom values are percentages: the panel
 * turns its own zoom, its base rate and any zoom from an outer panel into the one handed to its
 * children at layout. Tests that need a real layout build the small tree in ZoomedChild, whose
 * child logs each placement. Input tests use a childless panel with hand-set scroll ranges and
 * feed it events one at a time.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ControlTestSupport.h"
#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/control/ZoomPanelUI.h"

using namespace KivLib;

namespace {

tagUIEVENT Event(int type, POINT point, WPARAM wParam = 0, unsigned short keyState = 0) {
  tagUIEVENT event = {};
  event.type = type;
  event.point = point;
  event.wParam = wParam;
  event.keyState = keyState;
  return event;
}

// A child that keeps the width of every rectangle its parent places it at.
class PlacementLog : public CControlUI {
 public:
  void SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle) override {
    widths.push_back(rect.right - rect.left);
    CControlUI::SetRect(rect, zoom, zoomStyle);
  }
  using CControlUI::SetRect;
  std::vector<LONG> widths;
};

// A zoom panel laid out 400 x 400 inside an inited parent with a paint manager, holding one child
// 100 x 20, so that a zoom change lays the child out again.
struct ZoomedChild {
  // The child gets its unzoomed size first, since later widths are percentages of these 100 x 20.
  // SetRect comes last, when the tree, the manager and Init are in place, so a test starts from a
  // finished layout.
  ZoomedChild() {
    parent.Add(panel);
    child->SetFixedWidth(100);
    child->SetFixedHeight(20);
    panel->Add(child);
    parent.SetManager(&manager, nullptr);
    parent.Init();
    parent.SetRect({0, 0, 400, 400});
  }
  // Declared before parent so that it is destroyed after it: the tree still has its manager while
  // it is torn down.
  CPaintManager manager;
  CPanelUI parent;
  // The tree takes both pointers through Add, so a test uses them only while parent lives and does
  // not delete them.
  CZoomPanelUI* panel = new CZoomPanelUI;
  PlacementLog* child = new PlacementLog;
};

// An inited zoom panel whose bars have the given ranges.
void InitWithRanges(CZoomPanelUI& panel, int horz, int vert) {
  panel.Init();
  panel.SetRect({0, 0, 200, 200});
  // The panel has no children that could give it a range, so the ranges are set by hand after the
  // layout.
  panel.GetHorzScrollBar()->SetScrollRange(horz);
  panel.GetVertScrollBar()->SetScrollRange(vert);
}

}  // namespace

TEST(ZoomPanel, TypeAndAttributes) {
  CZoomPanelUI panel;
  EXPECT_EQ(panel.GetType(), 2);

  // A zero part falls back to 100 on its own, leaving the other part as given: "150,0" becomes 150
  // by 100.
  panel.SetAttribute(L"zoom", L"150,0");
  EXPECT_EQ(panel.GetPanelZoom().cx, 150);
  EXPECT_EQ(panel.GetPanelZoom().cy, 100);
  panel.SetAttribute(L"zoom", L"");
  EXPECT_EQ(panel.GetPanelZoom().cx, 100);
  // Zero is not kept for a step or a base rate: the step becomes 1 and the base rate 100.
  panel.SetAttribute(L"zoomstep", L"0");
  EXPECT_EQ(panel.GetZoomStep(), 1u);
  panel.SetAttribute(L"baserate", L"0");
  EXPECT_EQ(panel.GetBaseRate(), 100u);
  panel.SetAttribute(L"maxzoom", L"300,0");
  EXPECT_EQ(panel.GetMaxZoom().cy, 100);
  panel.SetAttribute(L"minzoom", L"50,40");
  EXPECT_EQ(panel.GetMinZoom().cy, 40);
  panel.SetAttribute(L"zoomwidth", L"640");
  EXPECT_EQ(panel.GetZoomWidth(), 640u);
}

TEST(ZoomPanel, PercentagesHandedToTheChildren) {
  CZoomPanelUI rated;
  // The base rate is the zoom that counts as full size, so 300 against a rate of 200 gives the
  // children 300 * 100 / 200 = 150.
  rated.SetBaseRate(200, false);
  rated.SetPanelZoom({300, 300}, false);
  EXPECT_EQ(rated.GetControlZoom().cx, 150);
  EXPECT_EQ(rated.GetControlZoomStyle() & UIZOOM_SIZE, UINT(UIZOOM_SIZE));

  // Nested panels multiply as percentages.
  CZoomPanelUI outer;
  // 200 percent of 150 percent is 300 percent, so the fixed width of 10 reads as 30.
  outer.SetPanelZoom({200, 200}, false);
  CZoomPanelUI* inner = new CZoomPanelUI;
  inner->SetPanelZoom({150, 150}, false);
  outer.Add(inner);
  CControlUI* child = new CControlUI;
  child->SetFixedWidth(10);
  inner->Add(child);
  outer.SetRect({0, 0, 400, 400});
  EXPECT_EQ(inner->GetControlZoom().cx, 300);
  EXPECT_EQ(child->GetFixedWidth(), 30);
}

TEST(ZoomPanel, UpdateZoomPosZoomsTheChildrenOnce) {
  ZoomedChild zoomed;
  CZoomPanelUI* panel = zoomed.panel;
  PlacementLog* child = zoomed.child;
  EXPECT_EQ(child->GetFixedWidth(), 100);
  panel->SetPanelZoom({150, 150}, true);
  EXPECT_EQ(child->GetFixedWidth(), 150);
  EXPECT_EQ(child->GetWidth(), 150);
  EXPECT_EQ(panel->GetWidth(), 400);
  // Setting the same zoom again must not compound: the width stays 150 and does not grow to 225.
  panel->SetPanelZoom({150, 150}, true);
  EXPECT_EQ(child->GetWidth(), 150);
}

// Each zoom step is one layout pass that places the child at its new size straight away.
TEST(ZoomPanel, AZoomStepPlacesTheChildrenOnceAtTheirNewSize) {
  ZoomedChild zoomed;
  zoomed.panel->SetMinZoom({50, 50}, false);
  zoomed.panel->SetMaxZoom({200, 200}, false);
  // ZoomOut raises the percentage and ZoomIn lowers it, by 25 a step here: 100, 125, 150, then
  // back to 125. The rows run in order on one panel, so each width depends on the rows before it.
  const struct {
    const char* step;
    void (*run)(CZoomPanelUI&);
    LONG width;
  } kSteps[] = {
      {"out", [](CZoomPanelUI& p) { p.ZoomOut(); }, 125},
      {"out again", [](CZoomPanelUI& p) { p.ZoomOut(); }, 150},
      {"in", [](CZoomPanelUI& p) { p.ZoomIn(); }, 125},
      {"set",
       [](CZoomPanelUI& p) {
         p.SetPanelZoom({60, 60}, true);
       },
       60},
  };
  for (const auto& s : kSteps) {
    // Drops the placements of the set-up and of earlier steps, so that exactly one entry must
    // remain after this step.
    zoomed.child->widths.clear();
    s.run(*zoomed.panel);
    EXPECT_EQ(zoomed.child->widths, std::vector<LONG>{s.width}) << s.step;
    EXPECT_EQ(zoomed.child->GetWidth(), s.width) << s.step;
  }
}

TEST(ZoomPanel, CtrlAndTheWheelZoomWithinTheLimits) {
  CZoomPanelUI panel;
  InitWithRanges(panel, 0, 100);
  panel.SetMinZoom({50, 50}, false);
  panel.SetMaxZoom({200, 200}, false);
  std::vector<LONG> seen;
  // A wheel event with wParam 0 lowers the zoom by 25: 100, 75, 50, and the third turn stays at
  // the minimum. With wParam 1 it climbs from 50 to 200 in six turns and the last two change
  // nothing.
  for (int i = 0; i < 3; ++i) {
    tagUIEVENT wheel = Event(UIEVENT_SCROLLWHEEL, {}, 0, UIKEY_CONTROL);
    panel.DoEvent(wheel);
    seen.push_back(panel.GetPanelZoom().cx);
  }
  for (int i = 0; i < 8; ++i) {
    tagUIEVENT wheel = Event(UIEVENT_SCROLLWHEEL, {}, 1, UIKEY_CONTROL);
    panel.DoEvent(wheel);
    seen.push_back(panel.GetPanelZoom().cx);
  }
  EXPECT_EQ(seen, (std::vector<LONG>{75, 50, 50, 75, 100, 125, 150, 175, 200, 200, 200}));

  // No limits are set on this panel, and there Ctrl and the wheel leave the zoom at 100.
  CZoomPanelUI fixed;
  InitWithRanges(fixed, 0, 100);
  tagUIEVENT wheel = Event(UIEVENT_SCROLLWHEEL, {}, 1, UIKEY_CONTROL);
  fixed.DoEvent(wheel);
  EXPECT_EQ(fixed.GetPanelZoom().cx, 100);
}

TEST(ZoomPanel, WheelOverContentThatFitsDoesNothing) {
  CZoomPanelUI panel;
  // With both ranges at zero the wheel is ignored even with Ctrl down, although the minimum of 50
  // would leave room to go lower.
  InitWithRanges(panel, 0, 0);
  panel.SetMinZoom({50, 50}, false);
  tagUIEVENT wheel = Event(UIEVENT_SCROLLWHEEL, {}, 0, UIKEY_CONTROL);
  panel.DoEvent(wheel);
  EXPECT_EQ(panel.GetPanelZoom().cx, 100);
  EXPECT_EQ(panel.GetScrollPos().cy, 0);
}

TEST(ZoomPanel, DraggingPansTheContent) {
  CZoomPanelUI panel;
  InitWithRanges(panel, 100, 100);
  EXPECT_FALSE(panel.GetHorzScrollBar()->IsScrollBarShow());
  EXPECT_FALSE(panel.GetVertScrollBar()->IsScrollBarShow());
  panel.SetScrollPos(0, 50);
  tagUIEVENT down = Event(UIEVENT_BUTTONDOWN, {100, 100});
  panel.DoEvent(down);
  // The content follows the pointer, so the offset moves the other way: 10 to the left takes x
  // from 0 to 10, and 20 down takes y from 50 to 30.
  tagUIEVENT move = Event(UIEVENT_MOUSEMOVE, {90, 120});
  panel.DoEvent(move);
  EXPECT_EQ(panel.GetScrollPos().cx, 10);
  EXPECT_EQ(panel.GetScrollPos().cy, 30);
  tagUIEVENT up = Event(UIEVENT_BUTTONUP, {90, 120});
  panel.DoEvent(up);
  // The button is up, so this move must not pan; if the drag were still on, x would leave 10.
  tagUIEVENT after = Event(UIEVENT_MOUSEMOVE, {0, 0});
  panel.DoEvent(after);
  EXPECT_EQ(panel.GetScrollPos().cx, 10);
}
