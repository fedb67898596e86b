/*
 * Checks a spin button: two buttons that step a number and write it into a buddy control found by
 * name. A press reads the buddy's text as a decimal number, steps it, keeps it in the range or
 * wraps it, writes it back and notifies. Holding a button repeats the step on a timer, faster as
 * time passes. The tests press the inner buttons or send timer ticks by hand, then compare
 * position, buddy text, notifications and timer.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "basic/ButtonTestSupport.h"
#include "kivlib/basic/LabelUI.h"
#include "kivlib/basic/SpinButtonUI.h"

using namespace KivLib;
using kivtest::ControlWindowTest;

namespace {

POINT CentreOf(CControlUI* control) {
  const RECT rc = control->GetRect();
  return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// A spin button beside a label named "edt" that shows its number.
class SpinButton : public ControlWindowTest {
 protected:
  // The buddy has its name and text before the spin button is placed, because the spin button
  // takes its first position from that text. The given attributes come after the default buddy, so
  // they can replace it. After root->RemoveAll this has to run again before buddy or spin is used.
  CSpinButtonUI* Make(const wchar_t* buddyText,
                      std::vector<std::pair<const wchar_t*, const wchar_t*>> attributes = {}) {
    buddy = Child(new CLabelUI);
    buddy->SetName(L"edt");
    buddy->SetText(buddyText);
    buddy->Init();
    spin = new CSpinButtonUI;
    spin->SetAttribute(L"buddy", L"edt");
    for (const auto& attribute : attributes) spin->SetAttribute(attribute.first, attribute.second);
    return Place(spin, RECT{10, 10, 50, 50});
  }
  // A click on the first (up) or the second (down) button.
  void Press(bool first) {
    CButtonUI* button = first ? spin->GetUpButton() : spin->GetDownButton();
    Click(button, CentreOf(button));
  }
  // A wstring must not be built from a null pointer, so a missing text counts as empty.
  std::wstring BuddyText() const { return buddy->GetText() ? buddy->GetText() : L""; }

  CLabelUI* buddy = nullptr;
  CSpinButtonUI* spin = nullptr;
};

TEST_F(SpinButton, IsClass15AndInstallsTheDefaultAccelerationAtInit) {
  Make(L"5");
  EXPECT_EQ(spin->GetClassID(), UICLASSID_SPINBUTTON);
  EXPECT_TRUE(spin->IsClassID(15));
  EXPECT_STREQ(spin->GetClass(0), L"SpinButton");
  EXPECT_STREQ(spin->GetClass(1), L"Panel");
  EXPECT_EQ(spin->GetInterface(L"SpinButton"), spin);
  _UDACCEL table[6] = {};
  // The answer is the number of entries copied: 4 with room for 6, but 2 when there is room for
  // only 2.
  ASSERT_EQ(spin->GetAccel(6, table), 4);
  const UINT expected[4][2] = {{1, 2}, {5, 3}, {8, 4}, {10, 5}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(table[i].nSec, expected[i][0]) << i;
    EXPECT_EQ(table[i].nInc, expected[i][1]) << i;
  }
  EXPECT_EQ(spin->GetAccel(2, table), 2);
  // The buddy's number became the position; the buttons share the height (vertical layout).
  EXPECT_EQ(spin->GetSpinPos(), 5);
  // The control reaches from y 10 to y 50, so the two halves meet at 30.
  EXPECT_EQ(spin->GetUpButton()->GetRect().bottom, 30);
  EXPECT_EQ(spin->GetDownButton()->GetRect().top, 30);
}

// In a vertical layout the first button raises and the second lowers; in a horizontal one it is
// the other way round. The code tells which button was pressed, not the direction: the first
// horizontal button goes from 50 to 49 and sends UINOTIFY_SPINUP. The position is notified first,
// even when a bound kept it unchanged.
TEST_F(SpinButton, StepsByLayoutButtonAndWrap) {
  const struct {
    const wchar_t* layout;
    const wchar_t* wrap;
    const wchar_t* start;
    bool first;
    long pos;
    UINT code;
  } cases[] = {
      {L"vert", L"false", L"100", true, 100, UINOTIFY_SPINUP},
      {L"vert", L"true", L"100", true, 0, UINOTIFY_SPINUP},
      {L"vertical", L"false", L"0", false, 0, UINOTIFY_SPINDOWN},
      {L"vert", L"true", L"0", false, 100, UINOTIFY_SPINDOWN},
      {L"vert", L"false", L"50", false, 49, UINOTIFY_SPINDOWN},
      {L"horz", L"false", L"50", true, 49, UINOTIFY_SPINUP},
      {L"horz", L"false", L"50", false, 51, UINOTIFY_SPINDOWN},
      {L"horz", L"false", L"0", true, 0, UINOTIFY_SPINUP},
      {L"horz", L"true", L"100", false, 0, UINOTIFY_SPINDOWN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << (c.first ? " first" : " second"));
    root->RemoveAll(true);
    notifier.heard.clear();
    Make(c.start, {{L"layout", c.layout}, {L"wrap", c.wrap}, {L"spinrange", L"0,100"}});
    Press(c.first);
    EXPECT_EQ(spin->GetSpinPos(), c.pos);
    EXPECT_EQ(BuddyText(), std::to_wstring(c.pos));
    const std::vector<std::pair<UINT, WPARAM>> expected = {{UINOTIFY_SPINPOSCHANGED, WPARAM(c.pos)},
                                                           {c.code, WPARAM(c.pos)}};
    EXPECT_EQ(notifier.Between(700, 799), expected);
    EXPECT_FALSE(Manager()->IsTimer(spin, UITIMER_SPINACCEL));
  }
}

TEST_F(SpinButton, AStepPastTheEndOfLongStopsOrWrapsAtTheBound) {
  constexpr long kMost = 2147483647;
  // Written as a subtraction because 2147483648 on its own does not fit a 32-bit long.
  constexpr long kLeast = -kMost - 1;
  const struct {
    const wchar_t* start;
    long min;
    long max;
    const wchar_t* wrap;
    bool up;
    long pos;
  } cases[] = {
      {L"2147483640", 0, kMost, L"false", true, kMost},
      {L"2147483640", 0, kMost, L"true", true, 0},
      {L"2147483640", 0, kMost - 2, L"false", true, kMost - 2},
      {L"-2147483640", kLeast, 0, L"false", false, kLeast},
      {L"-2147483640", kLeast, 0, L"true", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " in " << c.min << ".." << c.max << " wrap " << c.wrap);
    root->RemoveAll(true);
    Make(c.start, {{L"wrap", c.wrap}, {L"stepsize", L"10"}});
    spin->SetSpinRange(c.min, c.max);
    Press(c.up);
    EXPECT_EQ(spin->GetSpinPos(), c.pos);
    EXPECT_EQ(BuddyText(), std::to_wstring(c.pos));
  }
}

TEST_F(SpinButton, HoldingAcceleratesByTheTableUntilTheRelease) {
  Make(L"0", {{L"spinrange", L"0,100000"}});
  CButtonUI* up = spin->GetUpButton();
  Send(up, UIEVENT_BUTTONDOWN, CentreOf(up), 0, UIKEY_LBUTTON);
  // The press itself makes the first step, before any tick.
  ASSERT_EQ(spin->GetSpinPos(), 1);
  EXPECT_TRUE(Manager()->IsTimer(spin, UITIMER_SPINACCEL));
  std::vector<long> steps;
  for (int tick = 1; tick <= 55; ++tick) {
    const long before = spin->GetSpinPos();
    Tick(spin, 1, UITIMER_SPINACCEL);
    steps.push_back(spin->GetSpinPos() - before);
  }
  const struct {
    int fromTick;
    int toTick;
    long step;
  } expected[] = {{1, 4, 0}, {5, 24, 3}, {25, 39, 4}, {40, 49, 5}, {50, 55, 6}};
  for (const auto& range : expected)
    for (int tick = range.fromTick; tick <= range.toTick; ++tick)
      EXPECT_EQ(steps[size_t(tick - 1)], range.step) << "tick " << tick;

  Send(up, UIEVENT_BUTTONUP, CentreOf(up));
  EXPECT_FALSE(Manager()->IsTimer(spin, UITIMER_SPINACCEL));
  const long held = spin->GetSpinPos();
  // Ticks that still arrive after the release must not move the position.
  Tick(spin, 10, UITIMER_SPINACCEL);
  EXPECT_EQ(spin->GetSpinPos(), held);
}

TEST_F(SpinButton, ReachingABoundWhileHeldStopsTheRepeat) {
  Make(L"95", {{L"spinrange", L"0,100"}});
  CButtonUI* up = spin->GetUpButton();
  Send(up, UIEVENT_BUTTONDOWN, CentreOf(up), 0, UIKEY_LBUTTON);
  // The press gives 96, ticks 1 to 4 nothing, tick 5 gives 99, and tick 6 would give 102 but stops
  // at 100. The timer ends there although the button is still down.
  Tick(spin, 6, UITIMER_SPINACCEL);
  EXPECT_EQ(spin->GetSpinPos(), 100);
  EXPECT_FALSE(Manager()->IsTimer(spin, UITIMER_SPINACCEL));
}

// The text is written in the chosen radix but read back as decimal, so the second press starts
// from what the digits say. In base 16, 100 is written as 64, read as 64 and stepped to 65, which
// is 41. In base 2, 1100100 is read as over a million and limited to 1000. "2s" is read as 2, and
// "[64]" as 0.
TEST_F(SpinButton, WritesTheRadixOrASafeFormatAndReadsDecimal) {
  const struct {
    const wchar_t* base;
    const wchar_t* format;
    const wchar_t* first;
    const wchar_t* second;
  } cases[] = {
      {L"16", nullptr, L"64", L"41"},
      {L"2", nullptr, L"1100100", L"1111101000"},
      {L"36", nullptr, L"2s", L"3"},
      // Radixes that cannot write a number fall back to decimal.
      {L"0", nullptr, L"100", L"101"},
      {L"1", nullptr, L"100", L"101"},
      {L"37", nullptr, L"100", L"101"},
      {L"10", L"%05d", L"00100", L"00101"},
      {L"16", L"[%x]", L"[64]", L"[1]"},
      // Formats that would read or write what they were not given write the radix text instead.
      {L"16", L"%s", L"64", L"41"},
      {L"10", L"%n", L"100", L"101"},
      {L"10", L"%d%d", L"100", L"101"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.base << " " << (c.format ? c.format : L"-"));
    root->RemoveAll(true);
    Make(L"99", {{L"base", c.base}, {L"spinrange", L"0,1000"}});
    spin->SetBuddyValueFormat(c.format);
    Press(true);
    EXPECT_EQ(BuddyText(), c.first);
    Press(true);
    EXPECT_EQ(BuddyText(), c.second);
  }
}

TEST_F(SpinButton, BuddyTextsAtInitAndOddTexts) {
  // An empty buddy takes over the set position, whereas "abc" below counts as the number 0 and
  // replaces it.
  Make(L"", {{L"spinpos", L"42"}});
  EXPECT_EQ(BuddyText(), L"42");
  EXPECT_EQ(spin->GetSpinPos(), 42);

  root->RemoveAll(true);
  Make(L"abc", {{L"spinpos", L"42"}});
  EXPECT_EQ(spin->GetSpinPos(), 0);
  EXPECT_EQ(spin->GetBuddyValue(), 0);
  Press(true);
  EXPECT_EQ(BuddyText(), L"1");

  // Without a buddy every step starts again from the range minimum.
  root->RemoveAll(true);
  spin = Place(new CSpinButtonUI);
  spin->SetSpinRange(20, 30);
  spin->SetSpinPos(25);
  Click(spin->GetUpButton(), CentreOf(spin->GetUpButton()));
  // The second click also ends at 21, not 22, since there is no text to carry the number on.
  Click(spin->GetUpButton(), CentreOf(spin->GetUpButton()));
  EXPECT_EQ(spin->GetSpinPos(), 21);
}

TEST_F(SpinButton, ABuddyAttributeIsReadAndWritten) {
  Make(L"", {{L"buddy", L"edt:tooltiptext"}});
  EXPECT_STREQ(spin->GetBuddyControlName(), L"edt");
  EXPECT_STREQ(spin->GetBuddyAttributeName(), L"tooltiptext");
  buddy->SetToolTipText(L"7");
  Press(true);
  EXPECT_STREQ(buddy->GetToolTipText(), L"8");
  // Only the named attribute is written; the label's own text stays out of it.
  EXPECT_NE(BuddyText(), L"8");
}

TEST_F(SpinButton, ADeletedBuddyIsNeverWrittenAndItsSuccessorIs) {
  Make(L"10");
  root->Remove(buddy, true);
  Press(true);
  // Without its buddy the step starts from the range minimum, so 10 is followed by 1 and not 11.
  EXPECT_EQ(spin->GetSpinPos(), 1);
  CLabelUI* successor = Child(new CLabelUI);
  successor->SetName(L"edt");
  successor->Init();
  Press(true);
  EXPECT_STREQ(successor->GetText(), L"1");
  // Enabling and disabling pass on to the control that currently has the buddy's name.
  spin->Enable(false);
  EXPECT_FALSE(successor->IsEnabled());
}

}  // namespace
