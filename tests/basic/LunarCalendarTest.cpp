// The lunar operations of the calendar engine: known dates, the solar terms, the nines and dog
// days, and clean answers outside the years the tables cover.
#include <gtest/gtest.h>

#include "kivlib/basic/CalendarUI.h"

#include <climits>

using namespace KivLib;

namespace {

// A lunar date as one comparable number: year, month, day and the leap flag.
long long Lunar(int year, int month, int day, bool leap = false) {
  // The fields cannot run into each other: day * 10 plus the flag stays below 1000, and month *
  // 1000 below 100000. The first day of leap month 4 of 2020 becomes 202004011.
  return year * 100000LL + month * 1000 + day * 10 + (leap ? 1 : 0);
}

long long LunarOfCount(int days) {
  // Starts from 7 rather than 0, so that an expected 0 proves the function cleared the values
  // itself; left untouched, they would give 707070.
  WORD year = 7, month = 7, day = 7;
  bool leap = GetLunarDateFromDays(days, year, month, day);
  return Lunar(year, month, day, leap);
}

long long LunarOfDate(WORD year, WORD month, WORD day) {
  // The engine counts days from 1 January 1901, which is day 0.
  return LunarOfCount(GetDaysBetweenDates(year, month, day, 1901, 1, 1));
}

struct Case {
  const char* what;
  // Wide enough for day counts, packed results and Lunar numbers alike, so one table can hold them
  // together. The calls run while the table is being built, before ExpectAll compares anything.
  long long actual;
  long long expected;
};

void ExpectAll(const Case* cases, size_t count) {
  // EXPECT rather than ASSERT, so one wrong row does not hide the ones after it.
  for (size_t i = 0; i < count; ++i) EXPECT_EQ(cases[i].actual, cases[i].expected) << cases[i].what;
}

}  // namespace

// GetDaysBetweenDates is signed and counts from its second date to its first, while
// GetDaysFromDate counts the other way and gives 0 instead of a negative number. The day counts
// walk over month ends: 18 is the last day of a 29-day month, 19 to 48 fill one of 30 days, and 49
// is New Year 1901. GetLunarMonthDays packs a leap month's length into the upper half, so 29 << 16
// | 30 means 30 days for month 4 of 2020 and 29 for its leap month.
TEST(LunarCalendar, AnswersTheKnownDates) {
  const Case cases[] = {
      {"GetMonthDays(1900, 2)", CCalendarUI::GetMonthDays(1900, 2), 28},
      {"GetMonthDays(2000, 2)", CCalendarUI::GetMonthDays(2000, 2), 29},
      {"GetMonthDays(2023, 2)", CCalendarUI::GetMonthDays(2023, 2), 28},
      {"GetMonthDays(2024, 2)", CCalendarUI::GetMonthDays(2024, 2), 29},
      {"GetMonthDays(2024, 4)", CCalendarUI::GetMonthDays(2024, 4), 30},
      {"GetMonthDays(2024, 13)", CCalendarUI::GetMonthDays(2024, 13), 31},
      {"GetDaysBetweenDates(2024-03-01, 2024-01-01)", GetDaysBetweenDates(2024, 3, 1, 2024, 1, 1), 60},
      {"GetDaysBetweenDates(2024-01-01, 2024-03-01)", GetDaysBetweenDates(2024, 1, 1, 2024, 3, 1), -60},
      {"GetDaysBetweenDates(2051-02-10, 1901-01-01)", GetDaysBetweenDates(2051, 2, 10, 1901, 1, 1), 54827},
      {"GetDaysFromDate(2024-01-01, 2024-01-01)", CCalendarUI::GetDaysFromDate(2024, 1, 1, 2024, 1, 1), 0},
      {"GetDaysFromDate(2024-03-01, 2024-01-01)", CCalendarUI::GetDaysFromDate(2024, 3, 1, 2024, 1, 1), 0},
      {"GetDaysFromDate(2024-01-01, 2024-03-01)", CCalendarUI::GetDaysFromDate(2024, 1, 1, 2024, 3, 1), 60},
      {"GetDaysFromDate(2023-12-31, 2024-01-01)", CCalendarUI::GetDaysFromDate(2023, 12, 31, 2024, 1, 1), 1},
      {"day count 0", LunarOfCount(0), Lunar(1900, 11, 11)},
      {"day count 18", LunarOfCount(18), Lunar(1900, 11, 29)},
      {"day count 19", LunarOfCount(19), Lunar(1900, 12, 1)},
      {"day count 48", LunarOfCount(48), Lunar(1900, 12, 30)},
      {"day count 49", LunarOfCount(49), Lunar(1901, 1, 1)},
      {"1901-02-19", LunarOfDate(1901, 2, 19), Lunar(1901, 1, 1)},
      {"1950-02-17", LunarOfDate(1950, 2, 17), Lunar(1950, 1, 1)},
      {"2000-02-05", LunarOfDate(2000, 2, 5), Lunar(2000, 1, 1)},
      {"2020-01-25", LunarOfDate(2020, 1, 25), Lunar(2020, 1, 1)},
      {"2033-01-31", LunarOfDate(2033, 1, 31), Lunar(2033, 1, 1)},
      {"2049-02-02", LunarOfDate(2049, 2, 2), Lunar(2049, 1, 1)},
      {"2050-01-23", LunarOfDate(2050, 1, 23), Lunar(2050, 1, 1)},
      {"2020-05-22", LunarOfDate(2020, 5, 22), Lunar(2020, 4, 30)},
      {"2020-05-23", LunarOfDate(2020, 5, 23), Lunar(2020, 4, 1, true)},
      {"2020-06-20", LunarOfDate(2020, 6, 20), Lunar(2020, 4, 29, true)},
      {"2020-06-21", LunarOfDate(2020, 6, 21), Lunar(2020, 5, 1)},
      {"2033-12-21", LunarOfDate(2033, 12, 21), Lunar(2033, 11, 30)},
      {"2033-12-22", LunarOfDate(2033, 12, 22), Lunar(2033, 11, 1, true)},
      {"2034-01-20", LunarOfDate(2034, 1, 20), Lunar(2033, 12, 1)},
      {"2051-02-10", LunarOfDate(2051, 2, 10), Lunar(2050, 12, 29)},
      {"2013-06-08", LunarOfDate(2013, 6, 8), Lunar(2013, 5, 1)},
      {"2025-04-27", LunarOfDate(2025, 4, 27), Lunar(2025, 3, 30)},
      {"2025-04-28", LunarOfDate(2025, 4, 28), Lunar(2025, 4, 1)},
      {"GetLunarHolDay(1901, 1, 6)", CCalendarUI::GetLunarHolDay(1901, 1, 6), 1},
      {"GetLunarHolDay(1901, 1, 21)", CCalendarUI::GetLunarHolDay(1901, 1, 21), 2},
      {"GetLunarHolDay(2024, 2, 4)", CCalendarUI::GetLunarHolDay(2024, 2, 4), 3},
      {"GetLunarHolDay(2024, 2, 19)", CCalendarUI::GetLunarHolDay(2024, 2, 19), 4},
      {"GetLunarHolDay(2024, 6, 21)", CCalendarUI::GetLunarHolDay(2024, 6, 21), 12},
      {"GetLunarHolDay(2024, 6, 20)", CCalendarUI::GetLunarHolDay(2024, 6, 20), 0},
      {"GetLunarHolDay(2000, 12, 21)", CCalendarUI::GetLunarHolDay(2000, 12, 21), 24},
      {"GetLunarHolDay(1995, 8, 23)", CCalendarUI::GetLunarHolDay(1995, 8, 23), 16},
      {"GetLunarHolDay(1995, 8, 21)", CCalendarUI::GetLunarHolDay(1995, 8, 21), 0},
      {"GetLunarYearDays(1901)", GetLunarYearDays(1901), 354},
      {"GetLunarYearDays(2033)", GetLunarYearDays(2033), 384},
      {"GetLunarMonthDays(2020, 4)", GetLunarMonthDays(2020, 4), 29 << 16 | 30},
      {"GetLunarMonthDays(2020, 5)", GetLunarMonthDays(2020, 5), 30},
  };
  ExpectAll(cases, sizeof cases / sizeof cases[0]);
}

// 23 May 2020 opens leap month 4, yet the outputs read as plain month 4, so a caller cannot tell
// the two apart here. The return value is the number of the solar term on that day, or 0: 19
// February 2024 is term 4, as GetLunarHolDay also reports.
TEST(LunarCalendar, GetLunarDateDropsTheLeapFlagAndGivesTheTerm) {
  WORD year = 0, month = 0, day = 0;
  EXPECT_EQ(CCalendarUI::GetLunarDate(2020, 5, 23, year, month, day), 0);
  EXPECT_EQ(Lunar(year, month, day), Lunar(2020, 4, 1));
  EXPECT_EQ(CCalendarUI::GetLunarDate(2024, 2, 19, year, month, day), 4);
  EXPECT_EQ(Lunar(year, month, day), Lunar(2024, 1, 10));
}

// The day values fit a count in which 1 January is 0: for 2024, -10 is 22 December 2023 and 196 is
// 15 July. The two dog day values are 20 or 30 days apart. The first and last years that answer
// are 1901 and 2049; 1900 and 2050 already give 0.
TEST(LunarCalendar, GetExtendSeasonGivesTheNinesAndDogDays) {
  struct {
    WORD year;
    int result;
    short nines;
    WORD firstDog, lastPeriod;
  } const cases[] = {
      {1901, 1, -10, 201, 221}, {1902, 1, -10, 196, 226}, {2000, 1, -10, 192, 222}, {2024, 1, -10, 196, 226},
      {2025, 1, -11, 200, 220}, {2049, 1, -11, 194, 224}, {1900, 0, 99, 99, 99},    {2050, 0, 99, 99, 99},
      {0, 0, 99, 99, 99},       {65535, 0, 99, 99, 99},
  };
  for (const auto& c : cases) {
    // 99 is a marker that the valid rows do not expect. Where the result is 0 the table expects 99
    // again, which shows that a failed call leaves its outputs alone.
    short nines = 99;
    WORD firstDog = 99, lastPeriod = 99;
    EXPECT_EQ(CCalendarUI::GetExtendSeason(c.year, nines, firstDog, lastPeriod), c.result) << c.year;
    EXPECT_EQ(nines, c.nines) << c.year;
    EXPECT_EQ(firstDog, c.firstDog) << c.year;
    EXPECT_EQ(lastPeriod, c.lastPeriod) << c.year;
  }
}

// Pins what is returned past the limits: 0 for a solar term or a lunar date, 30 for a month's
// length and 360 for a year's, and 0 days when a month is not 1 to 12. The edges are tested from
// both sides: day 54827 is the last with a lunar date and 54828 has none, and December 2050 still
// has its terms while January 2051 does not. Plain day differences are not tied to the lunar years
// and work from year 0, a leap year of 366 days, up to 65535.
TEST(LunarCalendar, AnswersCleanlyOutsideTheTables) {
  // GetLunarDate writes to these while the table is being filled. A braced list is evaluated in
  // order, so each "its lunar date" row must stay directly behind the call it reports on.
  WORD year = 7, month = 7, day = 7;
  const Case cases[] = {
      {"GetLunarHolDay(0, 1, 6)", CCalendarUI::GetLunarHolDay(0, 1, 6), 0},
      {"GetLunarHolDay(1900, 12, 22)", CCalendarUI::GetLunarHolDay(1900, 12, 22), 0},
      {"GetLunarHolDay(2051, 1, 5)", CCalendarUI::GetLunarHolDay(2051, 1, 5), 0},
      {"GetLunarHolDay(65535, 1, 6)", CCalendarUI::GetLunarHolDay(65535, 1, 6), 0},
      {"GetLunarHolDay(2024, 0, 4)", CCalendarUI::GetLunarHolDay(2024, 0, 4), 0},
      {"GetLunarHolDay(2024, 13, 4)", CCalendarUI::GetLunarHolDay(2024, 13, 4), 0},
      {"GetLunarHolDay(2050, 12, 22)", CCalendarUI::GetLunarHolDay(2050, 12, 22), 24},
      {"day count INT_MIN", LunarOfCount(INT_MIN), 0},
      {"day count -1", LunarOfCount(-1), 0},
      {"day count 54827", LunarOfCount(54827), Lunar(2050, 12, 29)},
      {"day count 54828", LunarOfCount(54828), 0},
      {"day count INT_MAX", LunarOfCount(INT_MAX), 0},
      {"GetLunarDate(1900, 12, 31)", CCalendarUI::GetLunarDate(1900, 12, 31, year, month, day), 0},
      {"its lunar date", Lunar(year, month, day), 0},
      {"GetLunarDate(65535, 12, 31)", CCalendarUI::GetLunarDate(65535, 12, 31, year, month, day), 0},
      {"its lunar date", Lunar(year, month, day), 0},
      {"GetLunarMonthDays(0, 1)", GetLunarMonthDays(0, 1), 30},
      {"GetLunarMonthDays(1900, 12)", GetLunarMonthDays(1900, 12), 30},
      {"GetLunarMonthDays(2051, 1)", GetLunarMonthDays(2051, 1), 30},
      {"GetLunarMonthDays(65535, 1)", GetLunarMonthDays(65535, 1), 30},
      {"GetLunarMonthDays(2024, 0)", GetLunarMonthDays(2024, 0), 30},
      {"GetLunarMonthDays(2024, 17)", GetLunarMonthDays(2024, 17), 30},
      {"GetLunarYearDays(2051)", GetLunarYearDays(2051), 360},
      {"GetDaysBetweenDates(2024-00-01, 2023-12-01)", GetDaysBetweenDates(2024, 0, 1, 2023, 12, 1), 0},
      {"GetDaysBetweenDates(2024-13-01, 2025-01-01)", GetDaysBetweenDates(2024, 13, 1, 2025, 1, 1), 0},
      {"GetDaysBetweenDates(2024-65535-01, 7485-03-01)", GetDaysBetweenDates(2024, 65535, 1, 7485, 3, 1), 0},
      {"GetDaysBetweenDates(0001-01-01, 0000-01-01)", GetDaysBetweenDates(1, 1, 1, 0, 1, 1), 366},
      {"GetDaysBetweenDates(65535-01-01, 65534-01-01)", GetDaysBetweenDates(65535, 1, 1, 65534, 1, 1), 365},
  };
  ExpectAll(cases, sizeof cases / sizeof cases[0]);
}

// The result tells only whether there was text to read, not whether a date was found: a separator
// that does not match the format gives true with no field written. Fields can also be filled in
// part. "2024-03" stores the year but not the month at its end, and an empty month between two
// dashes is stored as 0. Only an empty or null text gives false.
TEST(CalendarText, GetDateFromStringReadsWhatTheTextHolds) {
  // Fits no month, day, hour, minute or second expected below, so a field that still holds it was
  // not written; 0 would not do, as one row expects a month of 0.
  constexpr WORD kUnset = 77;
  struct {
    const wchar_t* text;
    const wchar_t* format;
    bool result;
    WORD year, month, day, hour, minute, second;
  } const cases[] = {
      {L"2024-03-05 08:09:10", nullptr, true, 2024, 3, 5, 8, 9, 10},
      {L"2024/03/05", L"yyyy/mm/dd", true, 2024, 3, 5, kUnset, kUnset, kUnset},
      {L"2024/03/05", L"yyyy-mm/dd", true, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
      {L"2024-03-05", L"yyyymmdd", true, 2024, 3, 5, kUnset, kUnset, kUnset},
      {L"20240305 080910", L"yyyymmdd", true, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
      {L"20240305", L"", true, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
      {L"2024-03", nullptr, true, 2024, kUnset, kUnset, kUnset, kUnset, kUnset},
      {L"-03-05", nullptr, true, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
      {L"2024--05 08:09", nullptr, true, 2024, 0, 5, 8, kUnset, kUnset},
      {L"", nullptr, false, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
      {nullptr, nullptr, false, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
  };
  for (const auto& c : cases) {
    // Set afresh for each row, or a value from the row before could pass for one that was read
    // now.
    WORD year = kUnset, month = kUnset, day = kUnset, hour = kUnset, minute = kUnset, second = kUnset;
    // Null texts and formats are shown as "(null)" in the trace, which keeps them apart from the
    // empty strings in the table.
    SCOPED_TRACE(testing::Message() << "text " << (c.text ? c.text : L"(null)") << " format "
                                    << (c.format ? c.format : L"(null)"));
    EXPECT_EQ(CCalendarUI::GetDateFromString(year, month, day, hour, minute, second, c.text, c.format),
              c.result);
    EXPECT_EQ(year, c.year);
    EXPECT_EQ(month, c.month);
    EXPECT_EQ(day, c.day);
    EXPECT_EQ(hour, c.hour);
    EXPECT_EQ(minute, c.minute);
    EXPECT_EQ(second, c.second);
  }
}
