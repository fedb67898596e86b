/*
 * Drives scroll bars directly, without opening a window. The tests give a bar a range, a position
 * and a rectangle, hand it mouse events and timer ticks, and read back its part rectangles, states
 * and position. Ticks are sent by hand, so held buttons and drags advance by a known number of
 * steps. The paint tests draw into a memory surface and sample single pixels. One test uses a bar
 * owned by a panel, where the scroll position is read from the panel instead.
 */
#include <gtest/gtest.h>

#include <string>

#include "ControlTestSupport.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/control/ScrollBarUI.h"

using namespace KivLib;

namespace {

// A panel that counts the events its children pass up.
class CountingPanel : public CPanelUI {
 public:
  // Counts before handing on to the base class, so an event is counted whatever the panel then
  // does with it.
  bool Event(tagUIEVENT& event) override {
    ++events;
    return CPanelUI::Event(event);
  }
  int events = 0;
};

// Lays the bar out with zero zoom and style. The tests call it before or after setting range and
// position; the parts come out right in both orders.
void Place(CScrollBarUI& bar, const RECT& rect) {
  SIZE zoom = {};
  UINT style = 0;
  bar.SetRect(rect, zoom, style);
}

// Calls Event on the control at once, with the control itself as sender, so the effect can be
// checked on the next line. Point and wParam stay zero unless given.
void Send(CControlUI& control, int type, POINT point = {}, WPARAM wParam = 0) {
  tagUIEVENT event = {};
  event.type = type;
  event.sender = &control;
  event.point = point;
  event.wParam = wParam;
  control.Event(event);
}

// Stands for the clock: each pass delivers one timer event that carries the bar's own timer id in
// wParam.
void Tick(CScrollBarUI& bar, int count) {
  for (int i = 0; i < count; ++i) Send(bar, UIEVENT_TIMER, {}, UISCROLLBAR_TIMER_ID);
}

// Compares side by side, so that a failure names the edge that is off.
void ExpectRect(const RECT& actual, const RECT& expected) {
  EXPECT_EQ(actual.left, expected.left);
  EXPECT_EQ(actual.top, expected.top);
  EXPECT_EQ(actual.right, expected.right);
  EXPECT_EQ(actual.bottom, expected.bottom);
}

// Gives a point well inside a part, for aiming presses: a button at {0, 184, 16, 200} gives (8,
// 192).
POINT Centre(const RECT& rc) { return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}; }

}  // namespace

// The thumb's length is bar length * track / (bar length + range), and at least 16 in the
// long-range rows. For height 200 and range 100 the track is 200 - 32 = 168 and the thumb 200 *
// 168 / 300 = 112. The 56 left over are shared out by position: 50 of 100 moves the thumb by 28,
// to 20 + 16 + 28 = 64.
TEST(ScrollBar, PartsFollowTheBarLengthRangeAndPosition) {
  struct Case {
    int height;
    int range;
    int position;
    RECT button1;
    RECT button2;
    RECT thumb;
  };
  // A 16-wide vertical bar at (10, 20) with both buttons.
  const Case cases[] = {
      // No room for a thumb: square buttons, or halves of a bar shorter than two squares.
      {40, 100, 0, {10, 20, 26, 36}, {10, 44, 26, 60}, {0, 0, 0, 0}},
      {20, 100, 0, {10, 20, 26, 30}, {10, 30, 26, 40}, {0, 0, 0, 0}},
      {200, 100, 50, {10, 20, 26, 36}, {10, 204, 26, 220}, {10, 64, 26, 176}},
      // Without a range the thumb fills the track.
      {200, 0, 0, {10, 20, 26, 36}, {10, 204, 26, 220}, {10, 36, 26, 204}},
      // Ranges of virtual lists: the thumb stays in place and ends at button 2 at the end.
      {2000, 3000000, 1500000, {10, 20, 26, 36}, {10, 2004, 26, 2020}, {10, 1012, 26, 1028}},
      {2000, 3000000, 3000000, {10, 20, 26, 36}, {10, 2004, 26, 2020}, {10, 1988, 26, 2004}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    CScrollBarUI bar;
    bar.SetScrollRange(c.range);
    // The range has to be set first, because a position is cut to the range in force.
    bar.SetScrollPos(c.position);
    Place(bar, {10, 20, 26, 20 + c.height});
    ExpectRect(bar.GetButton1Rect(), c.button1);
    ExpectRect(bar.GetButton2Rect(), c.button2);
    ExpectRect(bar.GetThumbRect(), c.thumb);
  }
}

TEST(ScrollBar, HorizontalBarExchangesTheAxesAndHiddenButtonsAreEmpty) {
  CScrollBarUI bar;
  ASSERT_TRUE(bar.SetHorizontal(true));
  // The return value tells whether the direction changed, so setting the same one again gives
  // false.
  EXPECT_FALSE(bar.SetHorizontal(true));
  EXPECT_EQ(bar.GetFixedHeight(), 16);
  bar.SetShowButton1(false);
  bar.SetThumbMargin({1, 2, 3, 4});
  bar.SetScrollRange(100);
  bar.SetScrollPos(100);
  Place(bar, {0, 50, 200, 66});
  // A hidden button shrinks to an empty rectangle at the bar's top-left corner and gives its room
  // to the track, which here runs from 0 to 184.
  ExpectRect(bar.GetButton1Rect(), {0, 50, 0, 50});
  ExpectRect(bar.GetButton2Rect(), {184, 50, 200, 66});
  // Length 200 * 184 / 300 = 122, ending at button 2; the margin comes last.
  ExpectRect(bar.GetThumbRect(), {184 - 122 + 1, 52, 184 - 3, 62});
}

TEST(ScrollBar, ShowTypeDecidesVisibilityAndThickness) {
  struct Case {
    const wchar_t* text;
    BYTE type;
  };
  // The text is read as a word or as a number. A number too large for the BYTE stops at 255 and
  // does not wrap: 300 would otherwise come out as 44.
  const Case cases[] = {{L"TRUE", 2}, {L"1", 1}, {L"false", 0}, {L"", 2}, {L"300", 255}};
  for (const Case& c : cases) {
    CScrollBarUI bar;
    EXPECT_TRUE(bar.SetAttribute(L"show", c.text));
    EXPECT_EQ(bar.GetScrollBarShowType(), c.type) << std::wstring(c.text).size();
  }

  // A new bar shows itself only while it has a range, and reports no thickness while hidden, so a
  // layout that asks for its width reserves nothing. A vertical bar answers 0 for the horizontal
  // height even when shown.
  CScrollBarUI bar;
  EXPECT_FALSE(bar.IsScrollBarShow());
  EXPECT_EQ(bar.GetVertScrollBarWidth(), 0);
  bar.SetScrollRange(10);
  EXPECT_TRUE(bar.IsScrollBarShow());
  EXPECT_EQ(bar.GetVertScrollBarWidth(), 16);
  EXPECT_EQ(bar.GetHorzScrollBarHeight(), 0);
  bar.SetScrollRange(0);
  // This type shows the bar even with range 0, but SetVisible(false) below still overrides it.
  bar.SetScrollBarShowType(UISCROLLBAR_ALWAYS);
  EXPECT_TRUE(bar.IsScrollBarShow());
  EXPECT_EQ(bar.GetVertScrollBarWidth(), 16);
  bar.SetVisible(false);
  EXPECT_FALSE(bar.IsScrollBarShow());
  EXPECT_EQ(bar.GetVertScrollBarWidth(), 0);
}

// SetScrollPos returns the position really taken, not the one asked for. Shrinking the range pulls
// the position along, from 50 down to 20, and a negative range counts as 0.
TEST(ScrollBar, PositionStaysInsideTheRange) {
  CScrollBarUI bar;
  bar.SetScrollRange(50);
  EXPECT_EQ(bar.SetScrollPos(-5), 0);
  EXPECT_EQ(bar.SetScrollPos(80), 50);
  bar.SetScrollRange(20);
  EXPECT_EQ(bar.GetScrollPos(), 20);
  bar.SetScrollRange(-1);
  EXPECT_EQ(bar.GetScrollRange(), 0);
  EXPECT_EQ(bar.GetScrollPos(), 0);
}

TEST(ScrollBar, HeldButtonRepeatsFromTheSixthTickAndStopsAtTheEnd) {
  CScrollBarUI bar;
  bar.SetScrollRange(100);
  bar.SetScrollPos(81);
  Place(bar, {0, 0, 16, 200});
  const POINT button2 = Centre(bar.GetButton2Rect());

  // The press itself makes the first line step of 8, from 81 to 89. The next five ticks are a
  // delay before repeating; the sixth steps to 97.
  Send(bar, UIEVENT_BUTTONDOWN, button2);
  EXPECT_EQ(bar.GetScrollPos(), 89);
  EXPECT_TRUE(bar.GetButton2State() & UISTATE_PUSHED);
  Tick(bar, 5);
  EXPECT_EQ(bar.GetScrollPos(), 89);
  Tick(bar, 1);
  EXPECT_EQ(bar.GetScrollPos(), 97);
  // Three short of the end: one step of 3, then nothing.
  Tick(bar, 1);
  EXPECT_EQ(bar.GetScrollPos(), 100);
  Tick(bar, 3);
  EXPECT_EQ(bar.GetScrollPos(), 100);

  Send(bar, UIEVENT_BUTTONUP, button2);
  EXPECT_EQ(bar.GetButton2State() & UISTATE_PUSHED, 0u);
  Tick(bar, 10);
  EXPECT_EQ(bar.GetScrollPos(), 100);

  // The opposite button steps back by the same 8, from 100 to 92.
  Send(bar, UIEVENT_BUTTONDOWN, Centre(bar.GetButton1Rect()));
  EXPECT_EQ(bar.GetScrollPos(), 92);
}

// A page is the bar's length, here 200. The thumb is 200 * 168 / 1200 = 28 long and starts at 16 +
// 70 = 86 for position 500, so the first press lands at y 85, on the track above it.
TEST(ScrollBar, PressBesideTheThumbPagesByTheBarLength) {
  CScrollBarUI bar;
  bar.SetScrollRange(1000);
  bar.SetScrollPos(500);
  Place(bar, {0, 0, 16, 200});
  const RECT thumb = bar.GetThumbRect();
  Send(bar, UIEVENT_BUTTONDOWN, {8, thumb.top - 1});
  EXPECT_EQ(bar.GetScrollPos(), 300);
  Send(bar, UIEVENT_BUTTONUP);
  // The thumb rectangle is read afresh because paging moved the thumb: at position 300 it spans 58
  // to 86, and the press lands at 87.
  Send(bar, UIEVENT_BUTTONDOWN, {8, bar.GetThumbRect().bottom + 1});
  EXPECT_EQ(bar.GetScrollPos(), 500);
}

// The offset in pixels becomes a position as offset * range / free track: 28 * 100 / 56 = 50.
// Dragging back from position 0 stays at 0.
TEST(ScrollBar, DragMovesThePositionAtTheNextTick) {
  struct Case {
    int height;
    int range;
    int offset;
    int expected;
  };
  const Case cases[] = {
      // Track 200 - 112 - 2 * 16 = 56.
      {200, 100, 28, 50},
      {200, 100, -28, 0},
      // 976 * 3,000,000 does not fit in 32 bits; the track is 2000 - 16 - 32 = 1952.
      {2000, 3000000, 976, 1500000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    CScrollBarUI bar;
    bar.SetScrollRange(c.range);
    Place(bar, {0, 0, 16, c.height});
    const POINT start = Centre(bar.GetThumbRect());
    Send(bar, UIEVENT_BUTTONDOWN, start);
    EXPECT_EQ(bar.GetThumbState() & 0x50u, 0x50u);
    // A move alone leaves the position as it was; the following tick applies it. Code that reads
    // the position straight after a move still sees the old one.
    Send(bar, UIEVENT_MOUSEMOVE, {start.x, start.y + c.offset});
    EXPECT_EQ(bar.GetScrollPos(), 0);
    Tick(bar, 1);
    EXPECT_EQ(bar.GetScrollPos(), c.expected);
    Send(bar, UIEVENT_BUTTONUP);
    EXPECT_EQ(bar.GetThumbState() & 0x50u, 0u);
  }
}

// The two ways of switching a bar off differ in where the press goes: a disabled bar keeps it from
// the parent, while a bar with the mouse off hands it up. Neither scrolls.
TEST(ScrollBar, DisabledBarSwallowsPressesAndMouseOffBarPassesThem) {
  CountingPanel parent;
  CScrollBarUI* bar = new CScrollBarUI;
  bar->SetParent(&parent);
  bar->SetScrollRange(100);
  bar->SetScrollPos(50);
  Place(*bar, {0, 0, 16, 200});
  bar->Enable(false);
  Send(*bar, UIEVENT_BUTTONDOWN, Centre(bar->GetButton2Rect()));
  EXPECT_EQ(bar->GetScrollPos(), 50);
  EXPECT_EQ(bar->GetButton2State(), 0u);
  EXPECT_EQ(parent.events, 0);

  bar->Enable(true);
  bar->EnableMouse(false);
  Send(*bar, UIEVENT_BUTTONDOWN, Centre(bar->GetButton2Rect()));
  EXPECT_EQ(bar->GetScrollPos(), 50);
  EXPECT_EQ(parent.events, 1);
  // The bar was only linked with SetParent, not added to the panel, so the test frees it.
  delete bar;
}

// Each part keeps its own hot state beside that of the whole bar; leaving clears both.
TEST(ScrollBar, HoverMarksOnePartAndLeaveClearsAll) {
  CScrollBarUI bar;
  bar.SetScrollRange(100);
  Place(bar, {0, 0, 16, 200});
  Send(bar, UIEVENT_MOUSEENTER, Centre(bar.GetButton1Rect()));
  EXPECT_TRUE(bar.GetButton1State() & UISTATE_HOT);
  EXPECT_TRUE(bar.IsStatus(UISTATE_HOT));
  // Moving onto the thumb first clears button 1, the next move marks the thumb.
  Send(bar, UIEVENT_MOUSEMOVE, Centre(bar.GetThumbRect()));
  EXPECT_EQ(bar.GetButton1State() & UISTATE_HOT, 0u);
  Send(bar, UIEVENT_MOUSEMOVE, Centre(bar.GetThumbRect()));
  EXPECT_TRUE(bar.GetThumbState() & UISTATE_HOT);
  Send(bar, UIEVENT_MOUSELEAVE);
  EXPECT_EQ(bar.GetThumbState(), 0u);
  EXPECT_FALSE(bar.IsStatus(UISTATE_HOT));
}

TEST(ScrollBar, AcceptsEveryAttributeAndReadsBackItsOwn) {
  const wchar_t* const names[] = {
      L"button1normalimage",
      L"button1hotimage",
      L"button1pushedimage",
      L"button1disabledimage",
      L"button2normalimage",
      L"button2hotimage",
      L"button2pushedimage",
      L"button2disabledimage",
      L"thumbmargin",
      L"thumbnormalimage",
      L"thumbhotimage",
      L"thumbpushedimage",
      L"thumbdisabledimage",
      L"thumbbackcolor",
      L"thumbbordercolor",
      L"railmargin",
      L"railnormalimage",
      L"railhotimage",
      L"railpushedimage",
      L"raildisabledimage",
      L"railbackcolor",
      L"railbordercolor",
      L"bknormalimage",
      L"bkhotimage",
      L"bkpushedimage",
      L"bkdisabledimage",
      L"horz",
      L"show",
      L"linesize",
      L"range",
      L"value",
      L"showbutton1",
      L"showbutton2",
      L"showrail",
      L"backbordercolor",
      L"buttonbordercolor",
      L"railbordersize",
      L"thumbbordersize",
      L"backbordersize",
      L"buttonbordersize",
  };
  CScrollBarUI bar;
  // The message gives the length of the name as a hint to the one that failed.
  for (const wchar_t* name : names) EXPECT_TRUE(bar.SetAttribute(name, L"")) << std::wstring(name).size();
  EXPECT_FALSE(bar.SetAttribute(L"nosuchname", L"1"));
  // Not one of the bar's own names above, yet still accepted and read back below, while an unknown
  // name is refused.
  EXPECT_TRUE(bar.SetAttribute(L"width", L"12"));
  EXPECT_EQ(bar.GetFixedWidth(), 12);

  EXPECT_TRUE(bar.SetAttribute(L"thumbhotimage", L"file='thumb.png'"));
  EXPECT_TRUE(bar.SetAttribute(L"range", L"40"));
  // Goes beyond the range of 40 set just before, so it is cut and reads back as 40, not 70.
  EXPECT_TRUE(bar.SetAttribute(L"value", L"70"));
  EXPECT_TRUE(bar.SetAttribute(L"showbutton2", L"false"));
  tagUIXVALUE value;
  ASSERT_TRUE(bar.GetAttributeValue(L"thumbhotimage", &value));
  EXPECT_STREQ(value.text.GetData(), L"file='thumb.png'");
  ASSERT_TRUE(bar.GetAttributeValue(L"value", &value));
  EXPECT_STREQ(value.text.GetData(), L"40");
  ASSERT_TRUE(bar.GetAttributeValue(L"showbutton2", &value));
  EXPECT_STREQ(value.text.GetData(), L"false");
  ASSERT_TRUE(bar.GetAttributeValue(L"width", &value));
  EXPECT_STREQ(value.text.GetData(), L"12");
}

TEST(ScrollBar, OwnerPanelScrollsThroughItsOwnBar) {
  CPanelUI panel;
  panel.SetRect({0, 0, 116, 200});
  panel.EnableVertScrollBar(true);
  CScrollBarUI* bar = panel.GetVertScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetOwner(), &panel);
  panel.SetScrollRange(0, 1000);
  // The bar takes its place from the owner: 16 wide at the right edge of a panel 116 wide, so from
  // 100 to 116.
  bar->UpdateRectFromOwner();
  const RECT rc = bar->GetRect();
  EXPECT_EQ(rc.left, 100);
  EXPECT_EQ(rc.right, 116);
  EXPECT_EQ(rc.bottom, 200);

  // The press goes to the bar but the panel's position changes, by the same line step of 8.
  Send(*bar, UIEVENT_BUTTONDOWN, Centre(bar->GetButton2Rect()));
  EXPECT_EQ(panel.GetScrollPos().cy, 8);
  Send(*bar, UIEVENT_BUTTONUP);
  // Beside the thumb the panel pages by its own visible height, less the bars.
  Send(*bar, UIEVENT_BUTTONDOWN, {108, 150});
  EXPECT_EQ(panel.GetScrollPos().cy, 208);
}

// At position 50 of 100 the thumb covers 44 to 156. Across the 16 pixels its border lies at 1 and
// 14 and its fill from 2 to 13. Pixel 155 still has the fill colour, so the far end carries no
// border line, and pixel 43, just before the thumb, stays empty.
TEST(ScrollBarPaint, WithoutImagesTheThumbStandsClearOfTheLongEdges) {
  constexpr DWORD kThumb = 0xFFB0B0B0, kRail = 0xFF808080, kBorder = 0xFF0080C0;
  struct Case {
    bool horizontal;
    POINT at;  // where the bar sits in the window; the paint maps it to the surface's origin
  };
  const Case cases[] = {{false, {0, 0}}, {true, {0, 0}}, {false, {100, 50}}};
  for (const Case& c : cases) {
    CScrollBarUI bar;
    bar.SetHorizontal(c.horizontal);
    if (c.horizontal) bar.SetFixedHeight(16);
    const int cx = c.horizontal ? 200 : 16, cy = c.horizontal ? 16 : 200;
    Place(bar, {c.at.x, c.at.y, c.at.x + cx, c.at.y + cy});
    bar.SetScrollRange(100);
    bar.SetScrollPos(50);
    CMemDC dc;
    ASSERT_TRUE(dc.Create(UINT(cx), UINT(cy)));
    bar.Paint(&dc, RECT{0, 0, cx, cy}, false, &c.at);
    // (along, across) in the surface: the thumb runs 44..156 along, the grip 92..108.
    auto at = [&](int along, int across) {
      // Swaps x and y for a vertical bar, so one set of expectations serves both directions.
      return c.horizontal ? kivtest::SurfacePixel(dc, along, across)
                          : kivtest::SurfacePixel(dc, across, along);
    };
    EXPECT_EQ(at(60, 2), kThumb) << c.horizontal;
    EXPECT_EQ(at(60, 13), kThumb) << c.horizontal;
    EXPECT_EQ(at(60, 1), kBorder) << c.horizontal;
    EXPECT_EQ(at(60, 14), kBorder) << c.horizontal;
    EXPECT_EQ(at(43, 8), 0u) << c.horizontal;
    EXPECT_EQ(at(155, 8), kThumb) << c.horizontal;
    EXPECT_EQ(at(100, 8), kRail) << c.horizontal;
    EXPECT_EQ(at(0, 8), kBorder) << c.horizontal;
  }
}

TEST(ScrollBarPaint, DisabledOrHiddenBarsDrawNoThumb) {
  struct Case {
    bool enabled;
    BYTE showType;
    int range;
    DWORD border;  // at (8, 0), the top of button 1
  };
  const Case cases[] = {
      {false, UISCROLLBAR_AUTO, 100, 0xFF0080C0},  // the buttons, but no thumb
      {true, UISCROLLBAR_AUTO, 0, 0},              // an automatic bar without range is not drawn
      {true, UISCROLLBAR_NEVER, 100, 0},
  };
  for (const Case& c : cases) {
    CScrollBarUI bar;
    Place(bar, {0, 0, 16, 200});
    bar.SetScrollRange(c.range);
    bar.SetScrollPos(50);
    bar.SetScrollBarShowType(c.showType);
    bar.Enable(c.enabled);
    CMemDC dc;
    ASSERT_TRUE(dc.Create(16, 200));
    bar.Paint(&dc, RECT{0, 0, 16, 200}, false, nullptr);
    // Row 60 would lie inside the thumb of an enabled bar with range 100 and position 50, so an
    // empty pixel there shows that none was drawn.
    EXPECT_EQ(kivtest::SurfacePixel(dc, 8, 60), 0u) << int(c.showType) << c.enabled;
    EXPECT_EQ(kivtest::SurfacePixel(dc, 8, 0), c.border) << int(c.showType) << c.enabled;
  }
}

TEST(ScrollBarPaint, AnUpdateOfALoneBarClearsAndRepaintsOnlyItsArea) {
  CScrollBarUI bar;
  Place(bar, {0, 0, 16, 200});
  bar.SetScrollRange(100);
  bar.SetScrollPos(50);
  CMemDC dc;
  ASSERT_TRUE(dc.Create(16, 200));
  // Fills the surface with a marker colour, to tell pixels the update cleared from those it left
  // alone.
  dc.FlushBitmap(0xFF123456);
  RECT area = {0, 30, 16, 70};
  EXPECT_TRUE(bar.UpdatePaintRect(&dc, area, nullptr, nullptr));
  // Row 35 is in the area but above the thumb, so it is cleared. Row 60 is in both and gets the
  // thumb's colour. Row 100 belongs to the thumb but lies outside the area, so the marker stays.
  EXPECT_EQ(kivtest::SurfacePixel(dc, 8, 35), 0u);
  EXPECT_EQ(kivtest::SurfacePixel(dc, 8, 60), 0xFFB0B0B0u);
  EXPECT_EQ(kivtest::SurfacePixel(dc, 8, 100), 0xFF123456u);
}
