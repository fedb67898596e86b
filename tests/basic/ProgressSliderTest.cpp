/*
 * Checks how progress bars and sliders turn a number into text, filled pixels, a thumb position
 * and notifications, and how a slider turns a mouse point back into a number. The progress tests
 * paint onto a surface and read its pixels. The slider tests send input to a control in a test
 * window, then read the value together with what the notifier heard. The last ones follow a
 * slider's value into its buddies, other controls that it finds by name. The notifier collects
 * across a whole test, so its list is cleared where a new sequence is to be counted.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "basic/ButtonTestSupport.h"
#include "kivlib/basic/LabelUI.h"
#include "kivlib/basic/ProgressUI.h"
#include "kivlib/basic/SliderUI.h"

using namespace KivLib;
using kivtest::ControlWindowTest;

namespace {

std::wstring Text(const wchar_t* text) { return text ? text : L""; }

// Pixels are 0xAARRGGBB numbers, so red sits in bits 16 to 23 and the BYTE cast drops the alpha
// above it. For 0xFFFF0000 Red gives 255 and Blue gives 0.
BYTE Red(DWORD pixel) { return BYTE(pixel >> 16); }
BYTE Blue(DWORD pixel) { return BYTE(pixel); }

// The value changes the notifier heard, in order.
std::vector<WPARAM> ValueChanges(const kivtest::RecordingNotifier& notifier) {
  std::vector<WPARAM> values;
  // The same code is both ends of the range, so no other notification gets through.
  for (const auto& heard : notifier.Between(UINOTIFY_VALUECHANGED, UINOTIFY_VALUECHANGED))
    values.push_back(heard.second);
  return values;
}

class SliderTest : public ControlWindowTest {
 protected:
  // 110 pixels wide with the default 10-pixel thumb and range 0..100.
  CSliderUI* MakeSlider() { return Place(new CSliderUI, RECT{10, 10, 120, 30}); }
  CLabelUI* Named(const wchar_t* name) {
    auto* label = new CLabelUI;
    // Sliders find their buddy by this name, so it is set before the label goes into the window.
    label->SetName(name);
    return Place(label, RECT{10, 40, 60, 60});
  }
  void ClickAt(CControlUI* control, int x) { Click(control, POINT{x, 20}); }
};

}  // namespace

TEST(Progress, IdentityAndDefaults) {
  CProgressUI progress;
  EXPECT_EQ(progress.GetClassID(), 17u);
  EXPECT_TRUE(progress.IsClassID(17));
  EXPECT_STREQ(progress.GetClass(0), L"Progress");
  EXPECT_STREQ(progress.GetClass(1), L"Label");
  EXPECT_EQ(progress.GetTextStyle(), 0x25u);
  EXPECT_EQ(progress.GetMaxValue(), 100);
  EXPECT_TRUE(progress.IsHorizontal());
  EXPECT_FALSE(progress.IsMouseEnabled());

  CSliderUI slider;
  EXPECT_EQ(slider.GetClassID(), 18u);
  EXPECT_TRUE(slider.IsClassID(18));
  EXPECT_FALSE(slider.IsClassID(17));
  EXPECT_STREQ(slider.GetClass(0), L"Slider");
  EXPECT_STREQ(slider.GetClass(1), L"Progress");
  EXPECT_STREQ(slider.GetClass(3), L"Control");
  EXPECT_EQ(slider.GetInterface(L"Progress"), &slider);
  EXPECT_EQ(slider.GetTextStyle(), 0x21u);
  EXPECT_EQ(slider.GetFlags(), unsigned(UIFLAG_SETCURSOR));
  // Disabling takes the cursor flag away, which leaves no flags at all.
  slider.Enable(false);
  EXPECT_EQ(slider.GetFlags(), 0u);

  tagUIXVALUE value;
  // The step is cut to a whole number, not rounded: 3.9 gives 3.
  slider.SetAttribute(L"stepvalue", L"3.9");
  EXPECT_EQ(slider.GetStepValue(), 3);
  slider.SetAttribute(L"valuetype", L"2");
  ASSERT_TRUE(slider.GetAttributeValue(L"value", &value));
  EXPECT_EQ(value.type, XVALUE_FLOAT);
}

// The value type decides how 42 is shown: type 0 as a whole number, type 2 with six decimals,
// while type 3 leaves the text alone, so "kept" stays even with a prefix and suffix set.
TEST_F(ControlWindowTest, ProgressShowsItsValueAsText) {
  struct Case {
    const wchar_t* valueType;
    const wchar_t* prefix;
    const wchar_t* suffix;
    const wchar_t* shown;
  };
  const Case cases[] = {
      {L"0", L"Progress ", L"%", L"Progress 42%"},
      {L"2", nullptr, nullptr, L"42.000000"},
      {L"3", L"Progress ", L"%", L"kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << Text(c.valueType));
    auto* progress = Place(new CProgressUI);
    progress->SetText(L"kept");
    progress->SetAttribute(L"valuetype", c.valueType);
    progress->SetAttribute(L"showtext", L"true");
    if (c.prefix) progress->SetAttribute(L"prefixtext", c.prefix);
    if (c.suffix) progress->SetAttribute(L"suffixtext", c.suffix);
    // The value comes last, so its text is made with the type, prefix and suffix already in place.
    progress->SetAttribute(L"value", L"42");
    EXPECT_EQ(Text(progress->GetText()), c.shown);
    // Turning the text off keeps it until the value text is made again.
    progress->EnableTextShow(false);
    EXPECT_EQ(Text(progress->GetText()), c.shown);
    // With the text turned off, making the value text empties it, for type 3 as well.
    progress->SetValueText(42);
    EXPECT_EQ(Text(progress->GetText()), L"");
  }
}

// With the range 0..0 the filled share would be a division by zero. After the paint the maximum
// reads 1, so the change outlives the painting. The 5 has become 0 and the bar is empty; the later
// 7 is limited to 1 and fills the bar to its last column.
TEST_F(ControlWindowTest, ProgressWithAnEmptyRangePaintsAsIfTheMaximumWereOne) {
  auto* progress = Place(new CProgressUI, RECT{0, 0, 100, 20});
  progress->SetAttribute(L"forecolor", L"#FFFF0000");
  progress->SetAttribute(L"minvalue", L"0");
  progress->SetAttribute(L"maxvalue", L"0");
  progress->SetCurValue(5);
  kivtest::TextSurface first(100, 20);
  progress->Paint(&first, RECT{0, 0, 100, 20}, true, nullptr);
  EXPECT_EQ(progress->GetMaxValue(), 1);
  EXPECT_EQ(progress->GetCurValue(), 0);
  EXPECT_EQ(first.At(50, 10), 0u);

  progress->SetCurValue(7);
  EXPECT_EQ(progress->GetCurValue(), 1);
  kivtest::TextSurface full(100, 20);
  progress->Paint(&full, RECT{0, 0, 100, 20}, true, nullptr);
  EXPECT_EQ(full.At(99, 10), 0xFFFF0000u);
}

// The filled share is counted upwards: 50 of 100 on 100 rows fills rows 50 to 99.
TEST_F(ControlWindowTest, ProgressFillsAVerticalBarFromTheBottom) {
  struct Case {
    int value;
    int filledFrom;  // first filled row; 100 when nothing is filled
  };
  const Case cases[] = {{0, 100}, {50, 50}, {100, 0}};
  auto* progress = Place(new CProgressUI, RECT{0, 0, 20, 100});
  progress->SetAttribute(L"horizontal", L"false");
  progress->SetAttribute(L"forecolor", L"#FF00FF00");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    progress->SetCurValue(c.value);
    // A new surface for each case keeps rows filled for one value from being read as filled for
    // the next.
    kivtest::TextSurface surface(20, 100);
    progress->Paint(&surface, RECT{0, 0, 20, 100}, true, nullptr);
    for (int y = 0; y < 100; ++y) EXPECT_EQ(surface.At(10, y), y >= c.filledFrom ? 0xFF00FF00u : 0u) << y;
  }
}

// Two colours fade from blue on the left to red on the right. A third colour takes over the right
// end and moves red to the middle, so both ends are blue.
TEST_F(ControlWindowTest, ProgressGradientsRunAlongTheBar) {
  auto* progress = Place(new CProgressUI, RECT{0, 0, 100, 20});
  progress->SetAttribute(L"forecolor", L"#FF0000FF");
  progress->SetAttribute(L"forecolor2", L"#FFFF0000");
  progress->SetCurValue(100);
  kivtest::TextSurface two(100, 20);
  progress->Paint(&two, RECT{0, 0, 100, 20}, true, nullptr);
  EXPECT_GT(Blue(two.At(1, 10)), Red(two.At(1, 10)));
  EXPECT_GT(Red(two.At(98, 10)), Blue(two.At(98, 10)));
  // Equal pixels near the top and bottom of one column show that the colour does not change down
  // the bar.
  EXPECT_EQ(two.At(50, 2), two.At(50, 17));

  progress->SetAttribute(L"forecolor3", L"#FF0000FF");
  kivtest::TextSurface three(100, 20);
  progress->Paint(&three, RECT{0, 0, 100, 20}, true, nullptr);
  EXPECT_GT(Blue(three.At(1, 10)), Red(three.At(1, 10)));
  EXPECT_GT(Red(three.At(49, 10)), Blue(three.At(49, 10)));
  EXPECT_GT(Blue(three.At(98, 10)), Red(three.At(98, 10)));
}

// The points are the thumb's last, middle and first centres: x 65 is 50 of 100 pixels along, which
// gives 50. A press and its release together report the value once.
TEST_F(SliderTest, ClicksSetTheValueFromThePosition) {
  struct Case {
    int x;
    int value;
  };
  const Case cases[] = {{115, 100}, {65, 50}, {15, 0}};
  CSliderUI* slider = MakeSlider();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    notifier.heard.clear();
    ClickAt(slider, c.x);
    EXPECT_EQ(slider->GetCurValue(), c.value);
    EXPECT_EQ(ValueChanges(notifier), std::vector<WPARAM>{WPARAM(c.value)});
  }
}

// The value is the minimum plus span times offset over 100, with the fraction dropped: 4294967295
// * 25 / 100 is 1073741823, and added to INT_MIN that gives -1073741825. That span, and products
// such as 86400000 * 50, do not fit a 32-bit int, so the sum needs a wider type.
TEST_F(SliderTest, WideRangesGiveTheValueUnderThePoint) {
  struct Case {
    int min;
    int max;
    int offset;  // pixels past the thumb's first centre, of 100
    int value;
  };
  const Case cases[] = {
      {0, 86400000, 50, 43200000},         {0, INT_MAX, 50, 1073741823},
      {0, INT_MAX, 99, 2126008810},        {-2000000000, 2000000000, 50, 0},
      {INT_MIN, INT_MAX, 25, -1073741825}, {INT_MAX - 100, INT_MAX, 30, INT_MAX - 70},
  };
  // 110 pixels along either way, with the default 10-pixel thumb.
  CSliderUI* across = MakeSlider();
  CSliderUI* upright = Place(new CSliderUI, RECT{140, 10, 160, 120});
  upright->SetHorizontal(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " at " << c.offset);
    for (CSliderUI* slider : {across, upright}) {
      slider->SetMinValue(c.min);
      slider->SetMaxValue(c.max);
      // An upright slider has its minimum at the bottom, with the centre at y 115, so the offset
      // is subtracted.
      const POINT point = slider == across ? POINT{15 + c.offset, 20} : POINT{150, 115 - c.offset};
      Click(slider, point);
      EXPECT_EQ(slider->GetCurValue(), c.value);
      // The thumb is drawn where the value lies along the bar.
      const RECT thumb = slider->GetThumbRect();
      // The thumb reaches 5 pixels to either side of its centre; one pixel may be lost to rounding
      // on the way from point to value and back.
      if (slider == across)
        EXPECT_NEAR(thumb.left, point.x - 5, 1);
      else
        EXPECT_NEAR(thumb.bottom, point.y + 5, 1);
    }
  }
}

// A wParam of 0 raises the value and 1 lowers it. INT_MAX - 5 plus the step of 10 lies beyond int,
// so the limit has to be applied without overflowing first.
TEST_F(SliderTest, TheWheelStopsAtTheEndsOfAWideRange) {
  CSliderUI* slider = MakeSlider();
  slider->SetMinValue(INT_MIN);
  slider->SetMaxValue(INT_MAX);
  slider->SetStepValue(10);
  tagUIEVENT wheel = kivtest::MakeInput(UIEVENT_SCROLLWHEEL);
  wheel.sender = slider;
  const struct {
    int from;
    WPARAM direction;
    int to;
  } cases[] = {{INT_MAX - 5, 0, INT_MAX}, {INT_MIN + 5, 1, INT_MIN}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    slider->SetCurValue(c.from);
    wheel.wParam = c.direction;
    slider->Event(wheel);
    EXPECT_EQ(slider->GetCurValue(), c.to);
  }
}

TEST_F(SliderTest, DragAndWheelReportEveryChange) {
  CSliderUI* slider = MakeSlider();
  Send(slider, UIEVENT_BUTTONDOWN, POINT{15, 20}, 0, UIKEY_LBUTTON);
  EXPECT_TRUE(slider->IsStatus(UISTATE_CAPTURED));
  EXPECT_TRUE(ValueChanges(notifier).empty());
  Send(slider, UIEVENT_MOUSEMOVE, POINT{65, 20});
  Send(slider, UIEVENT_MOUSEMOVE, POINT{115, 20});
  Send(slider, UIEVENT_BUTTONUP, POINT{115, 20});
  EXPECT_FALSE(slider->IsStatus(UISTATE_CAPTURED));
  // The press at value 0 reports nothing, each move reports, and the release reports once more,
  // hence 100 twice.
  EXPECT_EQ(ValueChanges(notifier), (std::vector<WPARAM>{50, 100, 100}));

  notifier.heard.clear();
  // The value is already at its maximum and stays there, yet the wheel still reports it.
  Send(slider, UIEVENT_SCROLLWHEEL);
  EXPECT_EQ(slider->GetCurValue(), 100);
  tagUIEVENT down = kivtest::MakeInput(UIEVENT_SCROLLWHEEL);
  down.wParam = 1;
  down.sender = slider;
  slider->SetStepValue(30);
  slider->Event(down);
  EXPECT_EQ(slider->GetCurValue(), 70);
  EXPECT_EQ(ValueChanges(notifier), (std::vector<WPARAM>{100, 70}));
}

// No paint comes first to raise the maximum, so the input meets the range 0..0. Only the bounds
// are fixed: the value is 0 or 1, both clicks report, and the thumb stays inside the control.
TEST_F(SliderTest, AnEmptyRangeBeforeAnyPaintDividesByNothing) {
  CSliderUI* slider = MakeSlider();
  slider->SetMaxValue(0);
  Send(slider, UIEVENT_SETCURSOR, POINT{60, 20});
  ClickAt(slider, 60);
  ClickAt(slider, 118);
  EXPECT_GE(slider->GetCurValue(), 0);
  EXPECT_LE(slider->GetCurValue(), 1);
  EXPECT_EQ(ValueChanges(notifier).size(), 2u);
  const RECT thumb = slider->GetThumbRect();
  EXPECT_GE(thumb.left, 10);
  EXPECT_LE(thumb.right, 120);
}

TEST_F(SliderTest, BuddiesReceiveTheValue) {
  CLabelUI* label = Named(L"lbl");
  CLabelUI* control = Named(L"ed");
  CSliderUI* slider = MakeSlider();
  // Two buddies are fed at once: one attribute joins name and target with a colon, the other two
  // give them separately.
  slider->SetAttribute(L"buddy", L"lbl:tooltiptext");
  slider->SetAttribute(L"buddyctrlname", L"ed");
  slider->SetAttribute(L"buddyattrname", L"text");
  slider->SetCurValue(30);
  EXPECT_EQ(Text(label->GetToolTipText()), L"30");
  EXPECT_EQ(Text(control->GetText()), L"30");

  slider->SetAttribute(L"valuetype", L"2");
  slider->SetCurValue(31);
  EXPECT_EQ(Text(control->GetText()), L"31.000000");
}

// A format is used only if it holds one conversion for one integer; plain text and %% may stand
// around it, so [%x] turns 30 into [1e]. The others would take arguments that do not match the
// single integer, and the plain number is written instead.
TEST_F(SliderTest, TheBuddyFormatTakesOnlyOneInteger) {
  struct Case {
    const wchar_t* format;
    const wchar_t* shown;
  };
  const Case cases[] = {
      {L"%05d", L"00030"}, {L"[%x]", L"[1e]"}, {L"%d%%", L"30%"}, {L"%s", L"30"},  {L"%n", L"30"},
      {L"%d %d", L"30"},   {L"%", L"30"},      {L"%*d", L"30"},   {L"%ls", L"30"},
  };
  CLabelUI* label = Named(L"lbl");
  CSliderUI* slider = MakeSlider();
  slider->SetAttribute(L"buddy", L"lbl");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << Text(c.format));
    slider->SetAttribute(L"buddyvalueformat", c.format);
    // The case before left the slider at 30, so going through 0 makes 30 a change again.
    slider->SetCurValue(0);
    slider->SetCurValue(30);
    EXPECT_EQ(Text(label->GetText()), c.shown);
  }
}

// A pointer kept from the first use would outlast the removed label. Setting 20 has no target, and
// the new label of the same name receives 40.
TEST_F(SliderTest, ABuddyIsLookedUpAtEachUse) {
  CLabelUI* label = Named(L"lbl");
  CSliderUI* slider = MakeSlider();
  slider->SetAttribute(L"buddy", L"lbl");
  slider->SetCurValue(10);
  EXPECT_EQ(Text(label->GetText()), L"10");
  ASSERT_TRUE(root->Remove(label, true));
  slider->SetCurValue(20);
  slider->Invalidate();
  CLabelUI* second = Named(L"lbl");
  slider->SetCurValue(40);
  EXPECT_EQ(Text(second->GetText()), L"40");
}
