// Gregorian date arithmetic and the month-grid start. None of it may depend on the time zone:
// ctest runs this suite again under TZ=UTC and under a zone that changes clocks at midnight.
#include <gtest/gtest.h>

#include "kivlib/basic/CalendarUI.h"
#include "kivlib/basic/CalendarWndUI.h"

#include <climits>
#include <cstdlib>
#include <cstring>

using namespace KivLib;

namespace {

// The fixed time of day lets the tests see that date arithmetic carries it over. wDayOfWeek stays
// 0, so a nonzero weekday in a result must have been computed.
SYSTEMTIME Date(WORD year, WORD month, WORD day) {
  SYSTEMTIME t = {};
  t.wYear = year, t.wMonth = month, t.wDay = day;
  t.wHour = 13, t.wMinute = 45, t.wSecond = 30, t.wMilliseconds = 250;
  return t;
}

}  // namespace

// Parts outside their range roll over: 2024-3-0 is 29 February and 2023-13-1 is 1 January 2024.
// Weekdays count from Sunday as 0, and days of the year start at 0. Dates before 1601-01-01 or
// after 30827-12-31 are refused.
TEST(CalendarDates, GetDayFromDateNormalisesWithoutTheClock) {
  struct {
    WORD year, month, day;
    bool ok;
    WORD dayOfWeek, dayOfYear;
  } const cases[] = {
      {1901, 1, 1, true, 2, 0},    {1969, 12, 31, true, 3, 364},  {2000, 12, 31, true, 0, 365},
      {1970, 1, 1, true, 4, 0},    {2024, 3, 0, true, 4, 59},     {2023, 13, 1, true, 1, 0},
      {2024, 0, 31, true, 0, 364}, {2024, 2, 30, true, 5, 60},    {1900, 12, 30, true, 0, 363},
      {1601, 1, 1, true, 1, 0},    {30827, 12, 31, true, 5, 364}, {1601, 1, 0, false, 9, 9},
      {0, 1, 1, false, 9, 9},      {30828, 1, 1, false, 9, 9},    {65535, 65535, 65535, false, 9, 9},
  };
  for (const auto& c : cases) {
    // 9 is no weekday, so the failing rows, which expect 9 and 9, show that a refused date leaves
    // both outputs as they were.
    WORD dayOfWeek = 9, dayOfYear = 9;
    EXPECT_EQ(CCalendarUI::GetDayFromDate(c.year, c.month, c.day, dayOfWeek, dayOfYear), c.ok)
        << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(dayOfWeek, c.dayOfWeek) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(dayOfYear, c.dayOfYear) << c.year << "-" << c.month << "-" << c.day;
  }
}

// Surplus days spill into the next month: 31 January plus one month is 31 February, two days past
// the 29th, hence 2 March. 36500 days from 1 June 1950 fall 25 short of a century, because that
// century holds 25 leap days. The rows with extreme offsets must fail cleanly instead of wrapping
// round to a date.
TEST(CalendarDates, GetDateTimeRollsOverAndKeepsTheTimeOfDay) {
  struct {
    SYSTEMTIME base;
    int days, months, years;
    WORD year, month, day, dayOfWeek;
  } const cases[] = {
      {Date(2024, 1, 31), 0, 1, 0, 2024, 3, 2, 6},
      {Date(2023, 12, 31), 1, 0, 0, 2024, 1, 1, 1},
      {Date(2024, 3, 1), -1, 0, 0, 2024, 2, 29, 4},
      {Date(2024, 2, 29), 0, 0, 1, 2025, 3, 1, 6},
      {Date(2024, 1, 31), 0, -1, 0, 2023, 12, 31, 0},
      {Date(2024, 5, 15), 0, -29, 0, 2021, 12, 15, 3},
      {Date(1901, 1, 1), -1, 0, 0, 1900, 12, 31, 1},
      {Date(2024, 3, 1), 41, 0, 0, 2024, 4, 11, 4},
      {Date(1950, 6, 1), 36500, 0, 0, 2050, 5, 7, 6},
      {Date(30827, 12, 31), 1, 0, 0, 0, 0, 0, 0},
      {Date(2024, 1, 1), INT_MAX, 0, 0, 0, 0, 0, 0},
      {Date(2024, 1, 1), 0, INT_MIN, 0, 0, 0, 0, 0},
      {Date(65535, 1, 1), 0, 0, INT_MAX, 0, 0, 0, 0},
      {Date(2024, 1, 1), INT_MIN, INT_MIN, INT_MIN, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SYSTEMTIME t = CCalendarUI::GetDateTime(c.base, c.days, c.months, c.years);
    SCOPED_TRACE(testing::Message() << c.base.wYear << "-" << c.base.wMonth << "-" << c.base.wDay << " + "
                                    << c.days << "d " << c.months << "m " << c.years << "y");
    EXPECT_EQ(t.wYear, c.year);
    EXPECT_EQ(t.wMonth, c.month);
    EXPECT_EQ(t.wDay, c.day);
    EXPECT_EQ(t.wDayOfWeek, c.dayOfWeek);
    // Year 0 marks a result out of range, and then the whole structure is zero, time of day
    // included.
    if (c.year == 0) {
      SYSTEMTIME zero = {};
      EXPECT_EQ(std::memcmp(&t, &zero, sizeof t), 0);
    } else {
      EXPECT_EQ(t.wHour, 13);
      EXPECT_EQ(t.wMinute, 45);
      EXPECT_EQ(t.wSecond, 30);
      EXPECT_EQ(t.wMilliseconds, 250);
    }
  }
}

// When the first is itself a Sunday, as on 1 September 2024, the grid starts a full week earlier.
// Months 0 and 13 roll into the neighbouring year. January 1601 fails because its grid would start
// in 1600, outside the supported range.
TEST(CalendarDates, GridStartsOnTheSundayBeforeTheFirst) {
  struct {
    WORD year, month;
    bool ok;
    WORD startYear, startMonth, startDay;
  } const cases[] = {
      {2024, 3, true, 2024, 2, 25},    {2024, 9, true, 2024, 8, 25},   {1901, 9, true, 1901, 8, 25},
      {1901, 1, true, 1900, 12, 30},   {2024, 13, true, 2024, 12, 29}, {2024, 0, true, 2023, 11, 26},
      {2050, 12, true, 2050, 11, 27},  {1601, 1, false, 1601, 1, 77},  {0, 5, false, 0, 5, 77},
      {30828, 1, false, 30828, 1, 77},
  };
  for (const auto& c : cases) {
    // Year and month are both input and output, the day output alone. The 77 and the unchanged
    // pair in the failing rows show that nothing is written on failure.
    WORD year = c.year, month = c.month, day = 77;
    EXPECT_EQ(CCalendarWndUI::GetCalendarFirstDate(year, month, day), c.ok) << c.year << "-" << c.month;
    EXPECT_EQ(year, c.startYear) << c.year << "-" << c.month;
    EXPECT_EQ(month, c.startMonth) << c.year << "-" << c.month;
    EXPECT_EQ(day, c.startDay) << c.year << "-" << c.month;
  }

  // The 42nd cell of March 2024.
  WORD year = 2024, month = 3, day = 0;
  ASSERT_TRUE(CCalendarWndUI::GetCalendarFirstDate(year, month, day));
  // Cell 42 lies 41 days after 25 February: 4 to the 29th, 31 through March and 6 into April.
  SYSTEMTIME last = CCalendarUI::GetDateTime(Date(year, month, day), 41, 0, 0);
  EXPECT_EQ(last.wYear, 2024);
  EXPECT_EQ(last.wMonth, 4);
  EXPECT_EQ(last.wDay, 6);
  EXPECT_EQ(last.wDayOfWeek, 6);
}

// Day by day through 1900-2100: every operation must step by exactly one day, and every month's
// grid must start on a Sunday one to seven days before its first.
TEST(CalendarDates, StepDayByDayThroughTwoCenturies) {
  WORD year = 1900, month = 1, day = 1;
  WORD previousWeekday = 0, previousDayOfYear = 0;
  ASSERT_TRUE(CCalendarUI::GetDayFromDate(year, month, day, previousWeekday, previousDayOfYear));
  EXPECT_EQ(previousWeekday, 1);  // 1 January 1900 was a Monday
  while (year <= 2100) {
    // The expected date is stepped by hand and relies on the calendar code just for the month
    // length. The last round starts at 31 December 2100 and so checks 1 January 2101 as well.
    WORD nextYear = year, nextMonth = month, nextDay = static_cast<WORD>(day + 1);
    if (nextDay > CCalendarUI::GetMonthDays(year, month)) {
      nextDay = 1;
      if (++nextMonth > 12) nextMonth = 1, ++nextYear;
    }
    SCOPED_TRACE(testing::Message() << nextYear << "-" << nextMonth << "-" << nextDay);
    WORD weekday = 9, dayOfYear = 999;
    ASSERT_TRUE(CCalendarUI::GetDayFromDate(nextYear, nextMonth, nextDay, weekday, dayOfYear));
    ASSERT_EQ(weekday, (previousWeekday + 1) % 7);
    ASSERT_EQ(dayOfYear, nextYear == year ? previousDayOfYear + 1 : 0);
    ASSERT_EQ(GetDaysBetweenDates(nextYear, nextMonth, nextDay, year, month, day), 1);
    SYSTEMTIME next = CCalendarUI::GetDateTime(Date(year, month, day), 1, 0, 0);
    ASSERT_TRUE(next.wYear == nextYear && next.wMonth == nextMonth && next.wDay == nextDay &&
                next.wDayOfWeek == weekday);

    if (nextDay == 1) {
      WORD startYear = nextYear, startMonth = nextMonth, startDay = 0;
      ASSERT_TRUE(CCalendarWndUI::GetCalendarFirstDate(startYear, startMonth, startDay));
      int before = GetDaysBetweenDates(nextYear, nextMonth, 1, startYear, startMonth, startDay);
      // The weekday number is also the distance back to Sunday, so a month starting on Friday (5)
      // has a grid starting five days earlier; Sunday, 0, counts as 7.
      ASSERT_EQ(before, weekday == 0 ? 7 : weekday);
    }
    year = nextYear, month = nextMonth, day = nextDay;
    previousWeekday = weekday, previousDayOfYear = dayOfYear;
  }
}

TEST(CalendarDates, CurrentZoneTimeIsTheLocalDate) {
  // Read twice around the local clock so that a change of date between the calls shows.
  for (int attempt = 0; attempt < 3; ++attempt) {
    SYSTEMTIME before = {}, after = {};
    GetLocalTime(&before);
    SYSTEMTIME zone = CCalendarUI::GetCurrentZoneSystemTime();
    GetLocalTime(&after);
    // Midnight passed between the two readings, so the date in the middle may match either one;
    // try again.
    if (before.wDay != after.wDay) continue;
    EXPECT_EQ(zone.wYear, before.wYear);
    EXPECT_EQ(zone.wMonth, before.wMonth);
    EXPECT_EQ(zone.wDay, before.wDay);
    EXPECT_EQ(zone.wHour, before.wHour);
    break;
  }

  // When the test run names a zone, the system must really be in it, or the runs prove nothing.
  const char* tz = std::getenv("TZ");
  TIME_ZONE_INFORMATION info = {};
  GetTimeZoneInformation(&info);
  // Bias is the minutes to add to local time to reach UTC, so UTC itself has 0 and a zone three
  // hours behind has 180. With TZ unset or naming another zone, nothing is checked here.
  if (tz && std::strcmp(tz, "UTC") == 0) {
    EXPECT_EQ(info.Bias, 0);
  }
  if (tz && std::strcmp(tz, "America/Sao_Paulo") == 0) {
    EXPECT_EQ(info.Bias, 180);
  }
}
