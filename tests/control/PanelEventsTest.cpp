#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "ControlTestSupport.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/window/MemDC.h"

using namespace KivLib;
using kivtest::SurfacePixel;

namespace {

// A panel that records its notifications, answers chosen codes with true, counts repaints and
// the relayouts asked of it.
class WatchedPanel : public CPanelUI {
 public:
  bool Notify(UINT code, WPARAM wParam = 0, LPARAM lParam = 0) override {
    notes.push_back({code, wParam, lParam});
    return answers[code];
  }
  using CPanelUI::Notify;
  void Invalidate() override { ++repaints; }
  bool UpdateControlPos(bool repaint = true) override {
    ++relayouts;
    return CPanelUI::UpdateControlPos(repaint);
  }
  bool Event(tagUIEVENT& event) override {
    events.push_back(event.type);
    return CPanelUI::Event(event);
  }
  struct Note {
    UINT code;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Note> notes;
  std::map<UINT, bool> answers;
  std::vector<int> events;
  int repaints = 0;
  int relayouts = 0;
};

tagUIEVENT MouseEvent(int type, int x, int y, CControlUI* sender) {
  tagUIEVENT event = {};
  event.type = type;
  event.point = {x, y};
  event.sender = sender;
  return event;
}

// A 200 x 100 parent holding one 4 x 4 resizable panel at (50,20)-(150,80).
class ResizeDrag : public ::testing::Test {
 protected:
  void SetUp() override {
    parent.SetRect({0, 0, 200, 100});
    parent.Add(&panel);
    panel.SetAttribute(L"resizehandlewidth", L"4");
    panel.SetAttribute(L"resizehandleheight", L"-4");
    panel.SetRect({50, 20, 150, 80});
  }
  void TearDown() override { parent.RemoveAll(false); }
  void Drag(POINT from, POINT to) {
    tagUIEVENT down = MouseEvent(UIEVENT_BUTTONDOWN, from.x, from.y, &panel);
    panel.DoEvent(down);
    tagUIEVENT move = MouseEvent(UIEVENT_MOUSEMOVE, to.x, to.y, &panel);
    panel.DoEvent(move);
  }
  void Release(POINT at) {
    tagUIEVENT up = MouseEvent(UIEVENT_BUTTONUP, at.x, at.y, &panel);
    panel.DoEvent(up);
  }
  const WatchedPanel::Note* LastNote(UINT code) const {
    for (auto it = panel.notes.rbegin(); it != panel.notes.rend(); ++it)
      if (it->code == code) return &*it;
    return nullptr;
  }
  WatchedPanel parent, panel;
};

}  // namespace

TEST(PanelResizeHandles, DockedPanelsHaveRightAndBottomHandlesFloatOnesAllEight) {
  struct Case {
    POINT point;
    int docked, floating;
  } const cases[] = {
      {{108, 30}, 4, 4}, {{50, 58}, 6, 6}, {{109, 59}, 5, 5}, {{50, 30}, 0, 0}, {{5, 5}, 0, 0},
      {{11, 11}, 0, 1},  {{50, 11}, 0, 2}, {{108, 11}, 4, 3}, {{11, 59}, 6, 7}, {{11, 30}, 0, 8},
  };
  CPanelUI panel;
  panel.SetResizeHandleWidth(4);
  panel.SetResizeHandleHeight(4);
  panel.SetRect({10, 10, 110, 60});
  for (const Case& c : cases) {
    panel.EnableFloat(false);
    EXPECT_EQ(panel.GetResizeHandle(c.point), c.docked) << c.point.x << "," << c.point.y;
    panel.EnableFloat(true);
    EXPECT_EQ(panel.GetResizeHandle(c.point), c.floating) << c.point.x << "," << c.point.y;
  }
  EXPECT_NE(panel.GetFlags() & UIFLAG_SETCURSOR, 0u);
  panel.Enable(false);
  EXPECT_EQ(panel.GetFlags() & UIFLAG_SETCURSOR, 0u);
}

TEST_F(ResizeDrag, EdgesStopAtTheParentAndAtTheHandleWidth) {
  panel.EnableFloat(true);
  Drag({51, 50}, {-40, 50});
  ASSERT_EQ(panel.GetActiveResizeHandle(), 8);
  const WatchedPanel::Note* step = LastNote(UINOTIFY_RESIZED);
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(int(step->wParam), -50);
  EXPECT_EQ(panel.GetFixedWidth(), 150);
  Release({-40, 50});
  EXPECT_EQ(panel.GetActiveResizeHandle(), 0);
  EXPECT_NE(LastNote(UINOTIFY_RESIZEEND), nullptr);

  panel.SetRect({50, 20, 150, 80});
  Drag({148, 50}, {0, 50});
  ASSERT_EQ(panel.GetActiveResizeHandle(), 4);
  EXPECT_EQ(panel.GetFixedWidth(), 4);
}

TEST_F(ResizeDrag, PostUpdateShowsAFrameAndAppliesOnRelease) {
  panel.SetAttribute(L"resizepostupdate", L"true");
  panel.SetAttribute(L"bordercolor", L"#00000000");
  Drag({148, 50}, {168, 50});
  EXPECT_EQ(panel.GetWidth(), 100);
  EXPECT_EQ(panel.GetResizingRect().right, 170);

  CMemDC dc;
  ASSERT_TRUE(dc.Create(200, 100));
  const RECT all = {0, 0, 200, 100};
  panel.DoPostPaint(&dc, all, false, nullptr);
  EXPECT_EQ(SurfacePixel(dc, 100, 20), 0xFF000000u);
  EXPECT_EQ(SurfacePixel(dc, 169, 50), 0xFF000000u);
  EXPECT_EQ(SurfacePixel(dc, 100, 50), 0u);

  Release({168, 50});
  EXPECT_EQ(panel.GetWidth(), 120);
}

TEST_F(ResizeDrag, AnsweredStepKeepsTheParentLaidOutAndVetoedStatusStillRepaints) {
  panel.answers[UINOTIFY_RESIZED] = true;
  Drag({148, 50}, {158, 50});
  EXPECT_EQ(panel.GetFixedWidth(), 110);
  EXPECT_EQ(parent.relayouts, 0);
  Release({158, 50});

  panel.EnableBackStatus(true);
  panel.answers[UINOTIFY_BACKSTATUS] = true;
  const int before = panel.repaints;
  tagUIEVENT enter = MouseEvent(UIEVENT_MOUSEENTER, 60, 30, &panel);
  panel.DoEvent(enter);
  EXPECT_FALSE(panel.IsStatus(UISTATE_HOT));
  EXPECT_GT(panel.repaints, before);
  panel.answers[UINOTIFY_BACKSTATUS] = false;
  panel.DoEvent(enter);
  EXPECT_TRUE(panel.IsStatus(UISTATE_HOT));
}

TEST_F(ResizeDrag, MouseDisabledPanelPassesAPressToItsParent) {
  panel.EnableMouse(false);
  tagUIEVENT down = MouseEvent(UIEVENT_BUTTONDOWN, 148, 50, &panel);
  panel.DoEvent(down);
  ASSERT_EQ(parent.events.size(), 1u);
  EXPECT_EQ(parent.events[0], UIEVENT_BUTTONDOWN);
  EXPECT_EQ(panel.GetActiveResizeHandle(), 0);
}
