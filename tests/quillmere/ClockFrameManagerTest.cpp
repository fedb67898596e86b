/*
 * Checks that the calendar window's header shows the right date, weekday, lunar date and time, by
 * reading the background image names of its digit controls. The time comes from FixedFrameTime,
 * whose present moment and zone bias a test can change, so nothing depends on the real clock. A
 * test sets the moment, has the header drawn by applying a skin or sending a tick, and then
 * compares the image strings. The moment must be set before that step, because a change to it
 * shows only at the next drawing. The last tests cover which timers and menu events the clock
 * manager takes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quillmere/SkinTestSupport.h"

namespace {

using KivLib::CControlUI;
using quillmeretest::CalendarWindowTest;
using quillmeretest::FixedFrameTime;
using quillmeretest::Utc;

class ClockHeader : public CalendarWindowTest {
 protected:
  // Returns the clock manager the window holds once the skin is on. A skin decides whether there
  // is a clock, so callers check the pointer for null before they go on.
  CClockFrameManager* Apply(const wchar_t* skin) {
    EXPECT_TRUE(window->ApplySkin(skin));
    return window->m_pClockManager;
  }
  void Tick() {
    // The tick is called directly, so no test waits for a real timer. The flag starts TRUE, and
    // the clock must leave it so for its own timer; for another timer's id it sets it to FALSE.
    BOOL handled = TRUE;
    window->m_pClockManager->ClockTick(WM_TIMER, TIMER_CLOCK, 0, handled);
    EXPECT_TRUE(handled);
  }
  // The background images of the named controls inside a panel, joined by spaces.
  std::wstring Images(const wchar_t* panel, const std::vector<const wchar_t*>& names) {
    std::wstring all;
    // The search stays inside the panel because names such as DAY_10 occur in both the date and
    // the lunar day panel. Each image is followed by a space, so a control without an image leaves
    // two spaces in a row, which is how a hidden colon reads in Time().
    for (const wchar_t* name : names) all += Image(FindIn(panel, name)) + L" ";
    return all;
  }
  std::wstring Date() {
    return Images(L"HEADER_PANEL_DATE", {L"YEAR_1000", L"YEAR_100", L"YEAR_10", L"YEAR_0", L"MONTH_10",
                                         L"MONTH_0", L"DAY_10", L"DAY_0"});
  }
  // The parts come out in a fixed order: stem, branch, animal, month, tens of the day, units of
  // the day. The month image counts from 0, so LM:4 is the fifth month.
  std::wstring Lunar() {
    return Images(L"HEADER_PANEL_LUNAR_YEAR", {L"YEAR_TG", L"YEAR_DZ", L"YEAR_SX"}) +
           Images(L"HEADER_PANEL_LUNAR_MONTH", {L"MONTH"}) +
           Images(L"HEADER_PANEL_LUNAR_DAY", {L"DAY_10", L"DAY_0"});
  }
  std::wstring Week() { return Image(Find(L"WEEK_DAY")); }
  std::wstring Time() {
    return Images(L"HEADER_PANEL_TIME", {L"HOUR_10", L"HOUR_0", L"MINUTE_10", L"MINUTE_0", L"MINUTE_COLON"});
  }
};

TEST_F(ClockHeader, DefaultSkinDrawsTheDateLunarPartsAndBlinkingColon) {
  CClockFrameManager* clock = Apply(L"default");
  ASSERT_NE(nullptr, clock);
  // The fixed moment is 06:05 UTC and the zone is eight hours ahead, which is why the time images
  // below read 14:05.
  EXPECT_EQ(8, clock->GetZoneOffset());
  EXPECT_FALSE(clock->IsSecondShown());
  EXPECT_EQ(
      L"@num_digital:2 @num_digital:0 @num_digital:1 @num_digital:7 @num_digital:0 @num_digital:6 "
      L"@num_digital:1 @num_digital:9 ",
      Date());
  EXPECT_EQ(L"@WD:1", Week());
  // 2017 is the year of the fire rooster: stem 3, branch and animal 9; the 25th of the fifth month.
  EXPECT_EQ(L"@TG:3 @DZ:9 @SX:9 @LM:4 @LD:20 @LD:5 ", Lunar());
  EXPECT_EQ(L"@num_time:1 @num_time:4 @num_time:0 @num_time:5 @dot ", Time());
  // The expected colon goes with the milliseconds of the moment: blank at 800, drawn again at 300
  // of the next second. The four time digits stay the same throughout.
  FixedFrameTime::Now().wMilliseconds = 800;
  Tick();
  EXPECT_EQ(L"@num_time:1 @num_time:4 @num_time:0 @num_time:5  ", Time());
  FixedFrameTime::Now().wMilliseconds = 300;
  FixedFrameTime::Now().wSecond = 1;
  Tick();
  EXPECT_EQ(L"@num_time:1 @num_time:4 @num_time:0 @num_time:5 @dot ", Time());
  // The window's own tick at its creation, then the clock's when it loads: the same timer.
  const std::vector<std::pair<UINT_PTR, UINT>> started = {{TIMER_CLOCK, 500u}, {TIMER_CLOCK, 500u}};
  EXPECT_EQ(started, FixedFrameTime::Timers());
}

TEST_F(ClockHeader, GreenSkinShowsSecondsAndCountsSundayAsSeven) {
  FixedFrameTime::Now() = Utc(2017, 6, 18, 6, 5, 7, 300);  // a Sunday
  ASSERT_NE(nullptr, Apply(L"green"));
  EXPECT_EQ(L"@num_digital:7", Week());
  EXPECT_EQ(L"@num_digital:0 @num_digital:7 ",
            Images(L"HEADER_PANEL_TIME_SECOND", {L"SECOND_10", L"SECOND_0"}));
  FixedFrameTime::Now().wSecond = 8;
  FixedFrameTime::Now().wMilliseconds = 800;
  // The seconds digits move at this tick from 07 to 08. At 800 milliseconds the default skin's
  // colon would be blank, so this moment also proves that this skin's colon does not blink.
  Tick();
  EXPECT_EQ(L"@num_digital:0 @num_digital:8 ",
            Images(L"HEADER_PANEL_TIME_SECOND", {L"SECOND_10", L"SECOND_0"}));
  // The colon keeps the image its layout gives it.
  EXPECT_EQ(L"@dot", Image(Find(L"MINUTE_COLON")));
  // The moment is still the same Sunday, but this skin has its own weekday images, which count
  // Sunday as 0 instead of 7.
  ASSERT_TRUE(window->ApplySkin(L"default"));
  EXPECT_EQ(L"@WD:0", Week());
}

TEST_F(ClockHeader, LunarDaysAndYearsFollowTheTables) {
  struct Case {
    SYSTEMTIME utc;
    const wchar_t* lunar;
  };
  // The day's tens and units are picked separately: the 9th is 0 and 9, the 10th is 10 and 0, the
  // 15th is 10 and 5, the 20th is 20 and 0. The 30th breaks the pattern with 3 and 10. Stem and
  // branch are the lunar year less 4, modulo 10 and 12: for 2017 that is 2013, giving 3 and 9.
  const Case cases[] = {
      // Before the lunar new year of 2017 the lunar year is 2016: stem 2, branch 8.
      {Utc(2017, 1, 27, 4, 0), L"@TG:2 @DZ:8 @SX:8 @LM:11 @LD:3 @LD:10 "},
      {Utc(2017, 6, 3, 4, 0), L"@TG:3 @DZ:9 @SX:9 @LM:4 @LD:0 @LD:9 "},
      {Utc(2017, 6, 4, 4, 0), L"@TG:3 @DZ:9 @SX:9 @LM:4 @LD:10 @LD:0 "},
      {Utc(2017, 6, 9, 4, 0), L"@TG:3 @DZ:9 @SX:9 @LM:4 @LD:10 @LD:5 "},
      {Utc(2017, 6, 14, 4, 0), L"@TG:3 @DZ:9 @SX:9 @LM:4 @LD:20 @LD:0 "},
      {Utc(2017, 5, 25, 4, 0), L"@TG:3 @DZ:9 @SX:9 @LM:3 @LD:3 @LD:10 "},
      // Before the epoch of mktime: a Friday, lunar 1959-12-03 as calendar-dump gives it.
      {Utc(1960, 1, 1, 4, 0), L"@TG:5 @DZ:11 @SX:11 @LM:11 @LD:0 @LD:3 "},
  };
  for (const Case& c : cases) {
    // Each case is at 04:00 UTC, noon in the zone, so the local date is the one written in the
    // table. Applying the skin again draws the header for it.
    FixedFrameTime::Now() = c.utc;
    ASSERT_TRUE(window->ApplySkin(L"default"));
    EXPECT_EQ(c.lunar, Lunar()) << c.utc.wYear << "-" << c.utc.wMonth << "-" << c.utc.wDay;
  }
  // The moment left by the last case still holds, so this is the weekday of 1 January 1960.
  EXPECT_EQ(L"@WD:5", Week());
}

TEST_F(ClockHeader, ShowsTheSystemsTimeAndOffersTheWholeHourItFallsIn) {
  struct Case {
    LONG bias;
    int offset;
    const wchar_t* time;
  };
  // 06:05 UTC in zones of UTC+5:45, UTC-3:30, UTC+14 and UTC; the dialog offers the whole hour.
  const Case cases[] = {{-345, 5, L"@num_time:1 @num_time:1 @num_time:5 @num_time:0 "},
                        {210, -3, L"@num_time:0 @num_time:2 @num_time:3 @num_time:5 "},
                        {-840, 14, L"@num_time:2 @num_time:0 @num_time:0 @num_time:5 "},
                        {0, 0, L"@num_time:0 @num_time:6 @num_time:0 @num_time:5 "}};
  for (const Case& c : cases) {
    // The bias is in minutes and is what must be added to local time to get UTC, so zones east of
    // Greenwich are negative. With -345, 06:05 becomes 11:50; with 210 it becomes 02:35. The
    // offered offset drops the part hour towards zero: 5:45 gives 5 and -3:30 gives -3.
    FixedFrameTime::Bias() = c.bias;
    ASSERT_TRUE(window->ApplySkin(L"default"));
    EXPECT_TRUE(window->m_pClockManager->ShowsSystemZone());
    EXPECT_EQ(c.offset, window->m_pClockManager->GetZoneOffset()) << c.bias;
    EXPECT_EQ(c.time, Images(L"HEADER_PANEL_TIME", {L"HOUR_10", L"HOUR_0", L"MINUTE_10", L"MINUTE_0"}))
        << c.bias;
  }
}

TEST_F(ClockHeader, FirstTickAfterMidnightMovesTheDate) {
  FixedFrameTime::Now() = Utc(2017, 6, 19, 15, 59, 59, 700);  // 23:59:59.7 in the zone
  ASSERT_NE(nullptr, Apply(L"default"));
  EXPECT_EQ(L"@WD:1", Week());
  // Half a second later it is 00:00:00.2 on the 20th in the zone, though still the 19th in UTC.
  // One tick must move the date, weekday, lunar day and time together.
  FixedFrameTime::Now() = Utc(2017, 6, 19, 16, 0, 0, 200);
  Tick();
  EXPECT_EQ(
      L"@num_digital:2 @num_digital:0 @num_digital:1 @num_digital:7 @num_digital:0 @num_digital:6 "
      L"@num_digital:2 @num_digital:0 ",
      Date());
  EXPECT_EQ(L"@WD:2", Week());
  EXPECT_EQ(L"@TG:3 @DZ:9 @SX:9 @LM:4 @LD:20 @LD:6 ", Lunar());
  EXPECT_EQ(L"@num_time:0 @num_time:0 @num_time:0 @num_time:0 @dot ", Time());
}

TEST_F(ClockHeader, OtherTimersAreLeftToTheWindow) {
  ASSERT_NE(nullptr, Apply(L"default"));
  BOOL handled = TRUE;
  EXPECT_EQ(0, window->m_pClockManager->ClockTick(WM_TIMER, TIMER_CLOCK + 1, 0, handled));
  EXPECT_FALSE(handled);
}

TEST_F(ClockHeader, ClockMenuGoesToTheWindowAndOtherPanelsAreIgnored) {
  ASSERT_NE(nullptr, Apply(L"default"));
  CControlUI* clockPanel = Find(L"CLOCK_FRAME_PANEL");
  CControlUI* monthPanel = Find(L"CALENDAR_FRAME_PANEL");
  EXPECT_TRUE(clockPanel->Notify(KivLib::UINOTIFY_MENUCOMMAND, 0, 11003));
  EXPECT_TRUE(monthPanel->Notify(KivLib::UINOTIFY_MENUCOMMAND, 0, 11112));
  EXPECT_EQ((std::vector<unsigned>{11003, 11112}), window->commands);
  auto* item = reinterpret_cast<KivLib::CMenuItemUI*>(clockPanel);
  EXPECT_TRUE(clockPanel->Notify(KivLib::UINOTIFY_MENUSHOWITEM, reinterpret_cast<WPARAM>(item), 0));
  EXPECT_EQ(1u, window->items.size());
  // A menu command from another control than the frame panel is not the view's.
  EXPECT_FALSE(window->m_pClockManager->OnEvent(nullptr));
  KivLib::tagUINOTIFY other = {
      KivLib::UINOTIFY_MENUCOMMAND, Find(L"HEADER_PANEL_DATE"), 0, {}, 0, 11003, nullptr};
  // The same command id that was passed on above is refused when a different control sends it, by
  // both managers, so the window's list stays at two commands.
  EXPECT_FALSE(window->m_pClockManager->OnEvent(&other));
  EXPECT_FALSE(window->m_pCalendarManager->OnEvent(&other));
  EXPECT_EQ(2u, window->commands.size());
}

}  // namespace
