/*
 * Drives panels with hand-made events and checks resizing, float dragging, cursors, focus, pressed
 * state and the frame painted during a drag. WatchedPanel stands in for the panel and its parent,
 * logging what reaches them and answering notifications as the test chooses. The ResizeDrag
 * fixture splits a drag into Drag, which presses and moves, and Release, so that a test can look
 * at the panel in between. Most tests need no window, since events go straight to DoEvent. The
 * popup test opens real windows because it closes them.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "ControlTestSupport.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/window/MemDC.h"
#include "window/KivWndTestSupport.h"

using namespace KivLib;
using kivtest::SurfacePixel;

namespace {

// A panel that records its notifications, answers chosen codes with true, counts repaints and
// the relayouts asked of it.
class WatchedPanel : public CPanelUI {
 public:
  // The base is not called, so the chosen answer alone decides what the panel does next. This
  // override would hide the base's other Notify overloads, hence the using declaration after it.
  bool Notify(UINT code, WPARAM wParam = 0, LPARAM lParam = 0) override {
    notes.push_back({code, wParam, lParam});
    // Indexing the map adds false for a code that was not set, so unanswered is the default.
    return answers[code];
  }
  using CPanelUI::Notify;
  // Counts only and does not pass the call on, unlike UpdateControlPos and Event, which still do
  // the base's work.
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
  // The sender matters: a captured panel treats a move sent for another control differently from
  // its own.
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
    // The sign is dropped: -4 gives the same strip of 4 pixels as 4 would, as the bottom strip
    // from 76 to 80 in the thumb test shows.
    panel.SetAttribute(L"resizehandleheight", L"-4");
    panel.SetRect({50, 20, 150, 80});
  }
  // The panel is a member of the fixture, so the parent must let go of it without deleting it.
  void TearDown() override { parent.RemoveAll(false); }
  // The button stays down afterwards, so the handle is still active until Release is called.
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
  // Searches from the newest note back. The pointer leads into the vector and is good only until
  // the next note is recorded, so read it before sending further events.
  const WatchedPanel::Note* LastNote(UINT code) const {
    for (auto it = panel.notes.rbegin(); it != panel.notes.rend(); ++it)
      if (it->code == code) return &*it;
    return nullptr;
  }
  WatchedPanel parent, panel;
};

}  // namespace

TEST(PanelResizeHandles, DockedPanelsHaveRightAndBottomHandlesFloatOnesAllEight) {
  // Handles are numbered clockwise from the top left corner: 1 top left, 2 top, 3 top right, 4
  // right, 5 bottom right, 6 bottom, 7 bottom left, 8 left, and 0 for none. The strips lie inside
  // the rectangle, so the right one covers x from 106 to 109. Docked, a corner that includes a
  // missing edge falls back to the remaining one: (108,11) gives 4 instead of 3, and (11,59) gives
  // 6 instead of 7.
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
  // The panel asks for cursor events only while it is enabled, as its handles work only then.
  EXPECT_NE(panel.GetFlags() & UIFLAG_SETCURSOR, 0u);
  panel.Enable(false);
  EXPECT_EQ(panel.GetFlags() & UIFLAG_SETCURSOR, 0u);
}

TEST_F(ResizeDrag, EdgesStopAtTheParentAndAtTheHandleWidth) {
  panel.EnableFloat(true);
  // The pointer moves by -91, which would put the left edge at -41. It stops at the parent's left
  // edge 0, so the step is -50 and the width grows from 100 to 150.
  Drag({51, 50}, {-40, 50});
  ASSERT_EQ(panel.GetActiveResizeHandle(), 8);
  const WatchedPanel::Note* step = LastNote(UINOTIFY_RESIZED);
  ASSERT_NE(step, nullptr);
  // The step is signed but travels in an unsigned WPARAM, so it is cast back before comparing.
  EXPECT_EQ(int(step->wParam), -50);
  EXPECT_EQ(panel.GetFixedWidth(), 150);
  Release({-40, 50});
  EXPECT_EQ(panel.GetActiveResizeHandle(), 0);
  EXPECT_NE(LastNote(UINOTIFY_RESIZEEND), nullptr);

  panel.SetRect({50, 20, 150, 80});
  // Moving by -148 would put the right edge at 2, left of the panel's own left edge at 50. The
  // width stops at the handle width of 4 instead.
  Drag({148, 50}, {0, 50});
  ASSERT_EQ(panel.GetActiveResizeHandle(), 4);
  EXPECT_EQ(panel.GetFixedWidth(), 4);
}

TEST_F(ResizeDrag, PostUpdateShowsAFrameAndAppliesOnRelease) {
  panel.SetAttribute(L"resizepostupdate", L"true");
  panel.SetAttribute(L"bordercolor", L"#00000000");
  // With post update the drag changes only the resizing rectangle, whose right edge goes from 150
  // to 170. The panel keeps its width of 100 until Release.
  Drag({148, 50}, {168, 50});
  EXPECT_EQ(panel.GetWidth(), 100);
  EXPECT_EQ(panel.GetResizingRect().right, 170);

  CMemDC dc;
  ASSERT_TRUE(dc.Create(200, 100));
  const RECT all = {0, 0, 200, 100};
  panel.DoPostPaint(&dc, all, false, nullptr);
  // A border colour of zero still gives an opaque black frame. Its right side is at x = 169
  // because the rectangle's right edge 170 is exclusive, and the inside stays unpainted.
  EXPECT_EQ(SurfacePixel(dc, 100, 20), 0xFF000000u);
  EXPECT_EQ(SurfacePixel(dc, 169, 50), 0xFF000000u);
  EXPECT_EQ(SurfacePixel(dc, 100, 50), 0u);

  Release({168, 50});
  EXPECT_EQ(panel.GetWidth(), 120);
}

TEST_F(ResizeDrag, AnsweredStepKeepsTheParentLaidOutAndVetoedStatusStillRepaints) {
  // Answering the resize note with true does not stop the panel from taking its new width of 110.
  // It only keeps the parent from laying out again.
  panel.answers[UINOTIFY_RESIZED] = true;
  Drag({148, 50}, {158, 50});
  EXPECT_EQ(panel.GetFixedWidth(), 110);
  EXPECT_EQ(parent.relayouts, 0);
  Release({158, 50});

  panel.EnableBackStatus(true);
  // Here true is a veto: the hot state is not set, yet a repaint is still requested. With the
  // answer back at false the same event sets it.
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
  // The point lies on the right strip, so with the mouse enabled this press would start a resize
  // with handle 4.
  tagUIEVENT down = MouseEvent(UIEVENT_BUTTONDOWN, 148, 50, &panel);
  panel.DoEvent(down);
  ASSERT_EQ(parent.events.size(), 1u);
  EXPECT_EQ(parent.events[0], UIEVENT_BUTTONDOWN);
  EXPECT_EQ(panel.GetActiveResizeHandle(), 0);
}

TEST_F(ResizeDrag, SetCursorShowsTheActiveHandleElseTheOneUnderThePoint) {
  struct Case {
    const char* name;
    bool floating;
    POINT point;
    const wchar_t* cursor;
  };
  const Case cases[] = {
      {"right strip", false, {148, 50}, IDC_SIZEWE},      {"bottom strip", false, {100, 78}, IDC_SIZENS},
      {"bottom-right", false, {149, 79}, IDC_SIZENWSE},   {"inside", false, {100, 50}, IDC_ARROW},
      {"float top-right", true, {148, 21}, IDC_SIZENESW}, {"docked top edge", false, {100, 21}, IDC_ARROW},
  };
  // The wait cursor is set before each event, so a cursor left over from the case before cannot
  // pass as the result. System cursors are shared, so loading one again gives the same handle to
  // compare with.
  for (const Case& c : cases) {
    panel.EnableFloat(c.floating);
    ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    tagUIEVENT cursor = MouseEvent(UIEVENT_SETCURSOR, c.point.x, c.point.y, &panel);
    panel.DoEvent(cursor);
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, c.cursor)) << c.name;
  }
  panel.EnableFloat(false);

  // While a handle is dragged its cursor holds wherever the pointer is.
  tagUIEVENT down = MouseEvent(UIEVENT_BUTTONDOWN, 148, 50, &panel);
  panel.DoEvent(down);
  // The point (100,50) is inside the panel and would give the arrow if no handle were active.
  tagUIEVENT cursor = MouseEvent(UIEVENT_SETCURSOR, 100, 50, &panel);
  panel.DoEvent(cursor);
  EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_SIZEWE));
  Release({148, 50});

  // A disabled panel leaves the event to the base, which hands it to the parent: no handles there.
  panel.Enable(false);
  parent.events.clear();
  // Back on the right strip, where an enabled panel would show the horizontal sizing cursor.
  cursor.point = {148, 50};
  panel.DoEvent(cursor);
  EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_EQ(parent.events, std::vector<int>{UIEVENT_SETCURSOR});
}

TEST(PanelEvents, FocusEventsRepaintOnlyABackStatusOrTabStopPanel) {
  struct Case {
    bool backStatus;
    bool tabStop;
    int repaints;  // for one set-focus and one kill-focus event
  };
  // Two repaints mean one for gaining and one for losing the focus. The focus state itself changes
  // in all three cases.
  const Case cases[] = {{false, false, 0}, {true, false, 2}, {false, true, 2}};
  for (const Case& c : cases) {
    WatchedPanel panel;
    panel.EnableBackStatus(c.backStatus);
    panel.EnableTabStop(c.tabStop);
    tagUIEVENT focus = MouseEvent(UIEVENT_SETFOCUS, 0, 0, &panel);
    panel.DoEvent(focus);
    EXPECT_TRUE(panel.IsFocused());
    focus.type = UIEVENT_KILLFOCUS;
    panel.DoEvent(focus);
    EXPECT_FALSE(panel.IsFocused());
    EXPECT_EQ(panel.repaints, c.repaints) << c.backStatus << c.tabStop;
  }
}

TEST_F(ResizeDrag, ThumbRectIsTheStripOfTheLiveOrResizingRectangle) {
  struct Case {
    bool resizing;
    bool captured;
    bool rightStrip;
    RECT expected;
  };
  // The panel at (50,20)-(150,80) is being resized to (50,20)-(170,90).
  const Case cases[] = {
      {true, false, true, {146, 20, 150, 80}}, {false, true, true, {146, 20, 150, 80}},
      {false, true, false, {50, 76, 150, 80}}, {true, true, true, {166, 20, 170, 90}},
      {true, true, false, {50, 86, 170, 90}},
  };
  panel.SetAttribute(L"resizepostupdate", L"true");
  Drag({148, 78}, {168, 88});
  for (const Case& c : cases) {
    const UINT captured = UISTATE_CAPTURED;
    // The drag has already captured the panel, so the bit is set or removed explicitly for each
    // case.
    panel.SetStatus(c.captured ? captured : 0, c.captured ? 0 : captured);
    const RECT rc = panel.GetThumbRect(c.resizing, c.rightStrip);
    EXPECT_TRUE(::EqualRect(&rc, &c.expected)) << c.resizing << c.captured << c.rightStrip << ": " << rc.left
                                               << "," << rc.top << "," << rc.right << "," << rc.bottom;
  }
  Release({168, 88});
  // A strip taller than the panel keeps the panel's top.
  panel.SetResizeHandleHeight(80);
  EXPECT_EQ(panel.GetThumbRect(false, false).top, 20);
}

TEST(PanelResizeHandles, APanelWithoutParentIsBoundOnlyByItsHandles) {
  CPanelUI panel;
  panel.SetResizeHandleWidth(4);
  panel.SetResizeHandleHeight(4);
  panel.SetRect({10, 10, 110, 60});
  // The point is in the right and the bottom strip at once, which makes it corner handle 5. The
  // move by (30, 30) then carries both edges, to 140 and 90, with no parent to stop them.
  tagUIEVENT down = MouseEvent(UIEVENT_BUTTONDOWN, 108, 58, &panel);
  panel.DoEvent(down);
  ASSERT_EQ(panel.GetActiveResizeHandle(), 5);
  tagUIEVENT move = MouseEvent(UIEVENT_MOUSEMOVE, 138, 88, &panel);
  panel.DoEvent(move);
  EXPECT_EQ(panel.GetRect().right, 140);
  EXPECT_EQ(panel.GetRect().bottom, 90);
}

TEST_F(ResizeDrag, PostPaintOnAPlainDCFramesTheResizingRectangle) {
  panel.SetAttribute(L"resizepostupdate", L"true");
  panel.SetAttribute(L"bordercolor", L"#FF00FF00");
  CMemDC dc;
  ASSERT_TRUE(dc.Create(200, 100));
  const RECT all = {0, 0, 200, 100};
  // Not captured: nothing.
  panel.DoPostPaint(dc.GetHDC(), all, false, nullptr);
  EXPECT_EQ(SurfacePixel(dc, 50, 20), 0u);

  Drag({148, 50}, {168, 50});
  panel.DoPostPaint(dc.GetHDC(), all, false, nullptr);
  ::GdiFlush();
  // GDI may hold drawing back in a batch, hence the flush before reading pixels. The alpha byte is
  // masked out because GDI does not keep it meaningful.
  for (POINT edge : {POINT{50, 20}, POINT{169, 50}, POINT{100, 79}, POINT{50, 50}})
    EXPECT_EQ(SurfacePixel(dc, edge.x, edge.y) & 0xFFFFFF, 0x00FF00u) << edge.x << "," << edge.y;
  EXPECT_EQ(SurfacePixel(dc, 100, 50), 0u);
  EXPECT_EQ(SurfacePixel(dc, 170, 50), 0u);
  Release({168, 50});
}

TEST_F(ResizeDrag, DraggingAFloatPanelNotifiesAroundEachMove) {
  panel.EnableFloat(true);
  panel.SetFloatMoveType(BYTE(1));
  // The point is clear of the handle strips, so the press starts moving the panel instead of
  // resizing it.
  tagUIEVENT down = MouseEvent(UIEVENT_BUTTONDOWN, 100, 50, &panel);
  panel.DoEvent(down);
  ASSERT_TRUE(panel.IsStatus(UISTATE_CAPTURED));
  // Drops whatever the press recorded, so the count of two covers the move alone.
  panel.notes.clear();
  const int parentRepaints = parent.repaints;
  tagUIEVENT move = MouseEvent(UIEVENT_MOUSEMOVE, 110, 55, &panel);
  panel.DoEvent(move);
  ASSERT_EQ(panel.notes.size(), 2u);
  EXPECT_EQ(panel.notes[0].code, UINT(UINOTIFY_FLOATDRAGMOVING));
  EXPECT_EQ(panel.notes[1].code, UINT(UINOTIFY_FLOATDRAGMOVED));
  EXPECT_EQ(panel.GetRect().left, 60);
  EXPECT_EQ(panel.GetRect().top, 25);
  // The parent has to repaint the area the panel has moved away from.
  EXPECT_GT(parent.repaints, parentRepaints);

  // A captured move sent for another control only repaints the panel.
  panel.notes.clear();
  const int ownRepaints = panel.repaints;
  // The sender decides here: the panel stays at 60 and sends no notes, although it is still
  // captured.
  move.sender = &parent;
  panel.DoEvent(move);
  EXPECT_TRUE(panel.notes.empty());
  EXPECT_EQ(panel.repaints, ownRepaints + 1);
  EXPECT_EQ(panel.GetRect().left, 60);
}

TEST(PanelEvents, ClosingItsOwnPopupClearsPushedAndCaptured) {
  struct Case {
    const char* name;
    bool ownPopup;
  };
  const Case cases[] = {{"own popup", true}, {"another window", false}};
  for (const Case& c : cases) {
    kivtest::TestWindow popup, other;
    ASSERT_TRUE(popup.Open());
    ASSERT_TRUE(other.Open());
    CPanelUI panel;
    panel.EnableBackStatus(true);
    panel.SetPopupWindow(&popup);
    kivtest::TestWindow& closing = c.ownPopup ? popup : other;
    // Both windows name the panel as their owner, so the panel hears of either closing. Only the
    // window set as its popup may clear the pointer and the state.
    closing.SetOwnerControl(&panel);
    panel.SetStatus(UISTATE_PUSHED | UISTATE_CAPTURED, 0);
    closing.Close(UICLOSE_CANCEL);
    EXPECT_EQ(panel.IsStatus(UISTATE_PUSHED), !c.ownPopup) << c.name;
    EXPECT_EQ(panel.IsStatus(UISTATE_CAPTURED), !c.ownPopup) << c.name;
    EXPECT_EQ(panel.GetPopupWindow() == nullptr, c.ownPopup) << c.name;
    // The windows live on the stack: the panel must not close and delete one of them.
    panel.SetPopupWindow(nullptr);
    kivtest::TakeCloseMessages(closing.GetHWND());
  }
}

TEST_F(ResizeDrag, APressAnnouncesThePushedBitAndTakesTheCaptureWithIt) {
  panel.EnableBackStatus(true);
  for (int type : {UIEVENT_BUTTONDOWN, UIEVENT_DBLCLICK}) {
    // Both bits are removed first, so the double click is tested from the same start as the press.
    panel.SetStatus(0, UISTATE_PUSHED | UISTATE_CAPTURED);
    panel.notes.clear();
    tagUIEVENT press = MouseEvent(type, 60, 30, &panel);
    panel.DoEvent(press);
    const WatchedPanel::Note* note = LastNote(UINOTIFY_BACKSTATUS);
    ASSERT_NE(note, nullptr) << type;
    // The note names only the pushed bit, although the panel takes the captured bit in the same
    // step. A listener cannot learn of the capture from wParam.
    EXPECT_EQ(note->wParam, WPARAM(UISTATE_PUSHED)) << type;
    EXPECT_EQ(note->lParam, 0) << type;
    EXPECT_TRUE(panel.IsStatus(UISTATE_PUSHED)) << type;
    EXPECT_TRUE(panel.IsStatus(UISTATE_CAPTURED)) << type;
  }
}
