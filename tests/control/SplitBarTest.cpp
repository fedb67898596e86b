/*
 * Exercises a split bar between two children of a panel: attribute parsing, estimated size,
 * dragging a neighbour wider or narrower, hiding it with an icon click, cursors and colour
 * painting. The drag and click tests share a fixture that lays out a real panel and then passes
 * events straight to the bar, so a point need not lie on the bar to reach it. Notifications come
 * back through a static listener that logs their codes and can veto a step. A drag runs as press,
 * moves and release, with each move measured from the drag point the bar has stored.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ControlTestSupport.h"
#include "kivlib/control/LinearPanelUI.h"
#include "kivlib/control/SplitBarUI.h"
#include "kivlib/window/MemDC.h"

using namespace KivLib;
using kivtest::SurfacePixel;

namespace {

tagUIEVENT Event(int type, POINT point) {
  tagUIEVENT event = {};
  event.type = type;
  event.point = point;
  return event;
}

// Records the split bar's own notifications and answers true to the codes in vetoes.
struct Listener {
  // The lists are function-local statics because OnNotify is a static callback with no object to
  // hold them. They outlive a single test, so SetUp has to empty both.
  static std::vector<UINT>& Codes() {
    static std::vector<UINT> codes;
    return codes;
  }
  static std::vector<UINT>& Vetoes() {
    static std::vector<UINT> vetoes;
    return vetoes;
  }
  static bool OnNotify(void* param) {
    const UINT code = static_cast<tagUINOTIFY*>(param)->code;
    // Logged before the vetoes are searched, so a vetoed notification still shows up in Codes().
    Codes().push_back(code);
    for (UINT veto : Vetoes())
      if (veto == code) return true;
    return false;
  }
};

// A 400 x 200 horizontal panel: a 100-wide neighbour, the bar, another 100-wide neighbour and a
// filler that takes the rest.
class SplitFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Listener::Codes().clear();
    Listener::Vetoes().clear();
    // The order of the Add calls is the order in the row. The bar acts on the siblings next to it,
    // so it must go in between the two 100-wide children.
    previous = Child(100);
    bar = new CSplitBarUI;
    panel.Add(bar);
    next = Child(100);
    Child(0);
    bar->OnUINotify += Listener::OnNotify;
    panel.SetManager(&manager, nullptr);
    // The rectangle comes last, when all four children are in place, so that the bar and its
    // neighbours have their positions before a test sends an event.
    panel.SetRect({0, 0, 400, 200});
  }
  CControlUI* Child(int width) {
    CControlUI* child = new CControlUI;
    child->SetFixedWidth(width);
    panel.Add(child);
    return child;
  }
  void Send(int type, POINT point) {
    tagUIEVENT event = Event(type, point);
    bar->DoEvent(event);
  }
  // Reads the icon rectangle afresh on every call, because hiding the neighbour can move the bar
  // between two clicks.
  POINT IconCentre() const {
    const RECT icon = bar->GetIconRect();
    return {(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2};
  }
  void Click(POINT point) {
    Send(UIEVENT_BUTTONDOWN, point);
    Send(UIEVENT_BUTTONUP, point);
  }

  // Declared before the panel and therefore destroyed after it, so the panel never outlives the
  // manager it was given.
  CPaintManager manager;
  CHorizPanelUI panel;
  CControlUI* previous = nullptr;
  CSplitBarUI* bar = nullptr;
  CControlUI* next = nullptr;
};

}  // namespace

TEST(SplitBar, FlagsAndAttributes) {
  CSplitBarUI bar;
  // An enabled bar asks for cursor events; a disabled one reports no flags at all.
  EXPECT_EQ(bar.GetFlags(), UINT(UIFLAG_SETCURSOR));
  bar.Enable(false);
  EXPECT_EQ(bar.GetFlags(), 0u);

  EXPECT_TRUE(bar.IsDraggable());
  bar.SetAttribute(L"dragable", L"false");
  EXPECT_FALSE(bar.IsDraggable());
  bar.SetAttribute(L"buttonclick", L"true");
  EXPECT_TRUE(bar.IsButtonEnabled());
  bar.SetAttribute(L"resizeflag", L"2");
  EXPECT_EQ(bar.GetResizeFlag(), 2);
  bar.SetAttribute(L"hotimage", L"bar.png");
  EXPECT_STREQ(bar.GetHotImage(), L"bar.png");
  bar.SetAttribute(L"buttonselpushedcolor", L"#FF00FF00");
  EXPECT_EQ(bar.GetButtonSelPushedColor(), 0xFF00FF00u);
  bar.SetAttribute(L"buttonhotcolor", L"#FF0000FF");
  EXPECT_EQ(bar.GetButtonHotColor(), 0xFF0000FFu);
  bar.SetAttribute(L"disabledcolor", L"#80123456");
  EXPECT_EQ(bar.GetDisabledColor(), 0x80123456u);
  bar.SetAttribute(L"seldisabledicon", L"off.png");
  EXPECT_STREQ(bar.GetSelDisabledIcon(), L"off.png");
  bar.SetAttribute(L"normalicon", L"on.png");
  EXPECT_STREQ(bar.GetNormalIcon(), L"on.png");
  bar.SetAttribute(L"iconwidth", L"7");
  bar.SetAttribute(L"iconheight", L"9");
  EXPECT_EQ(bar.GetIconSize().cy, 9);
  EXPECT_TRUE(bar.SetAttribute(L"iconpadding", L"1,2,3,4"));
  EXPECT_EQ(bar.GetIconPadding().right, 3);
  // The bar's sel images have no attribute.
  bar.SetAttribute(L"selnormalimage", L"x.png");
  EXPECT_EQ(bar.GetSelNormalImage(), nullptr);
}

// The default thickness of 5 goes along the direction in which the panel lines up its children:
// width in a horizontal panel, height in a vertical one, nothing in a plain one. A fixed width of
// 8 takes the place of the 5.
TEST(SplitBar, EstimatesFiveAcrossItsPanel) {
  struct Case {
    CPanelUI* panel;
    int fixedWidth;
    SIZE expected;
  };
  CHorizPanelUI horizontal;
  CVertiPanelUI vertical;
  CPanelUI plain;
  const Case cases[] = {
      {&horizontal, 0, {5, 0}}, {&vertical, 0, {0, 5}}, {&plain, 0, {0, 0}}, {&horizontal, 8, {8, 0}}};
  for (const Case& c : cases) {
    CSplitBarUI* bar = new CSplitBarUI;
    bar->SetFixedWidth(c.fixedWidth);
    c.panel->Add(bar);
    const SIZE size = bar->EstimateSize({300, 300});
    EXPECT_EQ(size.cx, c.expected.cx);
    EXPECT_EQ(size.cy, c.expected.cy);
    // The horizontal panel serves two of the cases, so it is emptied before the next bar goes in.
    c.panel->RemoveAll(true);
  }
}

// Across the bar, 10 to 16 less a padding of 1 on both sides leaves 11 to 15. Along it, the middle
// of 20 to 220 is 120, and the icon reaches one pixel either way, 119 to 121.
TEST(SplitBar, IconRectangleSitsInTheMiddle) {
  CSplitBarUI bar;
  bar.SetRect({10, 20, 16, 220});
  bar.SetIconPadding({1, 2, 1, 2});
  const RECT icon = bar.GetIconRect();
  EXPECT_EQ(icon.left, 11);
  EXPECT_EQ(icon.top, 119);
  EXPECT_EQ(icon.right, 15);
  EXPECT_EQ(icon.bottom, 121);
}

// The drag point follows the size actually applied, not the mouse. Moving from 200 to 150 asks for
// a width of 50, the minimum allows 80, so the point advances by 20 to 180. At 170 the mouse is
// still beyond that point and nothing changes; at 190 it is 10 past it, which gives 80 + 10 = 90.
TEST_F(SplitFixture, PreviousNeighbourStopsAtItsMinimum) {
  previous->SetMinWidth(80);
  Send(UIEVENT_BUTTONDOWN, {200, 10});
  Send(UIEVENT_MOUSEMOVE, {150, 10});
  EXPECT_EQ(previous->GetFixedWidth(), 80);
  EXPECT_EQ(previous->GetWidth(), 80);
  EXPECT_EQ(bar->GetDragPoint().x, 180);
  Send(UIEVENT_MOUSEMOVE, {170, 10});
  EXPECT_EQ(previous->GetFixedWidth(), 80);
  EXPECT_EQ(bar->GetDragPoint().x, 180);
  Send(UIEVENT_MOUSEMOVE, {190, 12});
  EXPECT_EQ(previous->GetFixedWidth(), 90);
  EXPECT_EQ(bar->GetDragPoint().x, 190);
  EXPECT_EQ(bar->GetDragPoint().y, 12);
}

// With resize flag 2 the child after the bar is resized, so the sign turns round: 30 to the left
// makes it 130 wide, 30 to the right makes it 70.
TEST_F(SplitFixture, NextNeighbourGrowsAsTheBarMovesBack) {
  next->SetMaxWidth(99999);
  bar->SetResizeFlag(2);
  struct Case {
    int moveTo;
    int width;
  };
  for (const Case& c : {Case{170, 130}, Case{230, 70}}) {
    // Undoes the previous case, so that both drags start from a width of 100 in a fresh layout.
    next->SetFixedWidth(100);
    panel.SetRect({0, 0, 400, 200});
    Send(UIEVENT_BUTTONDOWN, {200, 10});
    Send(UIEVENT_MOUSEMOVE, {c.moveTo, 10});
    EXPECT_EQ(next->GetFixedWidth(), c.width);
    Send(UIEVENT_BUTTONUP, {c.moveTo, 10});
  }
}

// The veto arrives before anything is applied. If the drag point moved although the width did not,
// the next move would be measured from the wrong place.
TEST_F(SplitFixture, AVetoedStepKeepsSizeAndDragPoint) {
  Listener::Vetoes().push_back(UINOTIFY_SPLITBAR_DRAGGING);
  Send(UIEVENT_BUTTONDOWN, {200, 10});
  Send(UIEVENT_MOUSEMOVE, {150, 10});
  EXPECT_EQ(previous->GetFixedWidth(), 100);
  EXPECT_EQ(bar->GetDragPoint().x, 200);
}

// The press at x 200 misses the icon, so it starts a drag even with button click on. Flag 0 leaves
// the neighbour's width and visibility alone, yet the icon click still flips the state and reports
// it.
TEST_F(SplitFixture, FlagZeroDragsAndClicksButResizesNothing) {
  bar->SetResizeFlag(0);
  bar->EnableButtonClick(true);
  Send(UIEVENT_BUTTONDOWN, {200, 10});
  EXPECT_TRUE(bar->IsStatus(UISPLITBAR_DRAGGING));
  Send(UIEVENT_MOUSEMOVE, {150, 10});
  Send(UIEVENT_BUTTONUP, {150, 10});
  EXPECT_EQ(previous->GetFixedWidth(), 100);
  Click(IconCentre());
  EXPECT_FALSE(bar->GetState());
  EXPECT_TRUE(previous->IsVisible());
  // Counts a single code because the drag before the click has put its own entries in the list.
  EXPECT_EQ(std::count(Listener::Codes().begin(), Listener::Codes().end(), UINOTIFY_SPLITBAR_STATECHANGED),
            1);
}

TEST_F(SplitFixture, IconClicksHideAndShowTheNeighbourAndSwitchTheLooks) {
  bar->EnableButtonClick(true);
  bar->SetNormalImage(L"missing-bar.png");
  bar->SetSelNormalImage(L"missing-sel-bar.png");
  bar->SetNormalIcon(L"missing-icon.png");
  bar->SetSelNormalIcon(L"missing-sel-icon.png");
  Click(IconCentre());
  EXPECT_FALSE(bar->GetState());
  EXPECT_FALSE(previous->IsVisible());
  EXPECT_EQ(Listener::Codes(), (std::vector<UINT>{UINOTIFY_SPLITBAR_BUTTONDOWN, UINOTIFY_SPLITBAR_BUTTONUP,
                                                  UINOTIFY_SPLITBAR_STATECHANGED}));

  // State false paints the sel images and the plain icons; the failing ones are dropped.
  CMemDC dc;
  ASSERT_TRUE(dc.Create(400, 200));
  bar->Paint(&dc, RECT{0, 0, 400, 200}, false, nullptr);
  EXPECT_EQ(bar->GetSelNormalImage(), nullptr);
  EXPECT_EQ(bar->GetNormalIcon(), nullptr);
  EXPECT_STREQ(bar->GetNormalImage(), L"missing-bar.png");
  EXPECT_STREQ(bar->GetSelNormalIcon(), L"missing-sel-icon.png");

  Click(IconCentre());
  EXPECT_TRUE(bar->GetState());
  EXPECT_TRUE(previous->IsVisible());

  // The state flips before the notification goes out, so a veto here stops only the hiding: the
  // state becomes false while the neighbour stays visible.
  Listener::Vetoes().push_back(UINOTIFY_SPLITBAR_STATECHANGED);
  Click(IconCentre());
  EXPECT_FALSE(bar->GetState());
  EXPECT_TRUE(previous->IsVisible());
}

TEST_F(SplitFixture, CursorsOverTheBarAndItsIcon) {
  struct Case {
    bool buttonClick;
    bool onIcon;
    const wchar_t* cursor;
  };
  // The hand shows over the icon whether or not button click is on; beside the icon the bar shows
  // the resize cursor.
  const Case cases[] = {{true, false, IDC_SIZEWE}, {true, true, IDC_HAND}, {false, true, IDC_HAND}};
  for (const Case& c : cases) {
    bar->EnableButtonClick(c.buttonClick);
    ::SetCursor(nullptr);
    Send(UIEVENT_SETCURSOR, c.onIcon ? IconCentre() : POINT{bar->GetX() + 1, 5});
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, c.cursor));
  }
  // With button click off a press on the icon starts a drag.
  bar->EnableButtonClick(false);
  Send(UIEVENT_BUTTONDOWN, IconCentre());
  EXPECT_TRUE(bar->IsStatus(UISPLITBAR_DRAGGING));
}

// The bar needs a sibling on both sides. As first or last child it starts no drag, and the cursor
// stays null, as it was set just before the event.
TEST(SplitBar, AtEitherEndOfItsPanelItIgnoresPressesAndCursors) {
  for (bool first : {true, false}) {
    CHorizPanelUI panel;
    CSplitBarUI* bar = new CSplitBarUI;
    if (!first) panel.Add(new CControlUI);
    panel.Add(bar);
    if (first) panel.Add(new CControlUI);
    panel.SetRect({0, 0, 100, 100});
    tagUIEVENT down = Event(UIEVENT_BUTTONDOWN, {bar->GetX() + 1, 5});
    bar->DoEvent(down);
    EXPECT_FALSE(bar->IsStatus(UISPLITBAR_DRAGGING));
    ::SetCursor(nullptr);
    tagUIEVENT cursor = Event(UIEVENT_SETCURSOR, {bar->GetX() + 1, 5});
    bar->DoEvent(cursor);
    EXPECT_EQ(::GetCursor(), nullptr);
  }
}

// Colours are ARGB. Alpha 0x80 covers about half of the white ground, so green and blue fall from
// 255 to 0x7F while red stays at 255; alpha 0xFF replaces the ground entirely.
TEST(SplitBar, BarColourBlendsUnlessOpaque) {
  struct Case {
    DWORD color;
    DWORD painted;
  };
  for (const Case& c : {Case{0x80FF0000, 0xFFFF7F7F}, Case{0xFFFF0000, 0xFFFF0000}}) {
    CMemDC dc;
    ASSERT_TRUE(dc.Create(10, 10));
    dc.FillPixelColor(RECT{0, 0, 10, 10}, 0xFFFFFFFF, false);
    CSplitBarUI bar;
    bar.SetNormalColor(c.color);
    bar.SetRect({0, 0, 10, 10});
    bar.Paint(&dc, RECT{0, 0, 10, 10}, false, nullptr);
    const DWORD pixel = SurfacePixel(dc, 2, 2);
    // Compares the four channels byte by byte and allows a difference of 1 for rounding in the
    // blend.
    for (int shift = 0; shift < 32; shift += 8)
      EXPECT_LE(std::abs(int((pixel >> shift) & 0xFF) - int((c.painted >> shift) & 0xFF)), 1)
          << std::hex << pixel << " for " << c.color;
  }
}
