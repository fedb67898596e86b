// The four lunar tables checked for shape, for a walk without gaps, and against the sky.
#include <gtest/gtest.h>

#include "LunarAstronomy.h"
#include "kivlib/basic/CalendarUI.h"

#include <cstdio>
#include <map>
#include <vector>

using namespace KivLib;
namespace astro = LunarAstronomy;

namespace {

// First year of three of the tables: month and year entries are indexed from it, so 1901 is entry
// 0. The summer words are indexed from 1900 instead.
constexpr int kFirstYear = 1901;
constexpr int kLastYear = 2050;
// Day counts start at 0 on 1901-01-01. 2051-01-01 is day 54787 (150 years of 365 days plus 37 leap
// days), and 40 days more give 54827. The walk test checks this against the library's own date
// arithmetic.
constexpr int kLastDay = 54827;  // 2051-02-10, lunar 2050-12-29

// Two lunar years share a byte, the earlier one in the high nibble: 1901 is the high half of byte
// 0, 1902 its low half, 1903 the high half of byte 1. The nibble is the number of the month that
// is repeated, or 0 for a year without a leap month.
int LeapNibble(int lunarYear) {
  int index = lunarYear - kFirstYear;
  BYTE pair = CCalendarUI::m_aLunarMonth[index / 2];
  return index % 2 == 0 ? pair >> 4 : pair & 0x0F;
}

// Turns a Julian day number into the engine's day count. It goes negative for a date before 1901,
// which callers must filter out.
int DaysSince1901(int jdn) { return jdn - astro::JulianDayNumber(1901, 1, 1); }

struct LunarDay {
  WORD year, month, day;
  bool leap;
};

// The engine fills the three numbers through its arguments and gives the leap flag as its return
// value; bundling them lets a month and its leap twin be told apart.
LunarDay LunarOfDays(int days) {
  LunarDay d{};
  d.leap = GetLunarDateFromDays(days, d.year, d.month, d.day);
  return d;
}

}  // namespace

TEST(LunarTables, HaveTheirSizesAndOnlyPossibleYears) {
  // The sizes come from 150 years: 12 bytes a year, half a byte a year and two bytes a year.
  EXPECT_EQ(sizeof(CCalendarUI::m_aLunarHolDay), 1800u);
  EXPECT_EQ(sizeof(CCalendarUI::m_aLunarMonth), 75u);
  EXPECT_EQ(sizeof(CCalendarUI::m_aLunarMonthDay), 300u);
  EXPECT_EQ(sizeof(CCalendarUI::m_aExtermSeason), 402u);

  for (int year = kFirstYear; year <= kLastYear; ++year) {
    SCOPED_TRACE(year);
    int leap = LeapNibble(year);
    EXPECT_LE(leap, 12);
    int days = GetLunarYearDays(static_cast<WORD>(year));
    // Twelve months of 29 or 30 days make 353 to 355 days; a leap month adds a thirteenth.
    if (leap == 0) {
      EXPECT_TRUE(days >= 353 && days <= 355) << days;
    } else {
      EXPECT_TRUE(days >= 383 && days <= 385) << days;
    }
    // Month lengths fill the word from bit 15 down. Twelve months end at bit 4 and thirteen at bit
    // 3, so the bits below must stay zero.
    WORD unusedBits = leap == 0 ? 0x000F : 0x0007;
    EXPECT_EQ(CCalendarUI::m_aLunarMonthDay[year - kFirstYear] & unusedBits, 0);
    for (int month = 1; month <= 12; ++month) {
      // Each nibble is a distance from the 15th. A high nibble of 6 to 12 puts the first term on
      // day 9 down to 3, and a low nibble of 3 to 9 puts the second on day 18 to 24.
      BYTE terms = CCalendarUI::m_aLunarHolDay[(year - kFirstYear) * 12 + month - 1];
      EXPECT_TRUE((terms >> 4) >= 6 && (terms >> 4) <= 12) << month;
      EXPECT_TRUE((terms & 0x0F) >= 3 && (terms & 0x0F) <= 9) << month;
    }
  }
}

TEST(LunarTables, WalkDayByDayFromLunar1900ToTheEndOf2050) {
  LunarDay previous = LunarOfDays(0);
  EXPECT_EQ(previous.year, 1900);
  EXPECT_EQ(previous.month, 11);
  EXPECT_EQ(previous.day, 11);
  for (int n = 1; n <= kLastDay; ++n) {
    LunarDay d = LunarOfDays(n);
    // The leap flag must match too, or a step between a month and its leap twin could pass for an
    // ordinary next day.
    bool nextDay = d.year == previous.year && d.month == previous.month && d.leap == previous.leap &&
                   d.day == previous.day + 1 && d.day <= 30;
    bool monthTurn = d.day == 1 && (previous.day == 29 || previous.day == 30);
    // A new month is the next number, a leap month repeating the number before it, or month 1
    // after month 12. With a leap fourth month the walk goes 4, leap 4, 5, and the first case also
    // covers leaving the leap month.
    bool nextMonth =
        monthTurn && ((d.year == previous.year && !d.leap && d.month == previous.month + 1) ||
                      (d.year == previous.year && d.leap && !previous.leap && d.month == previous.month) ||
                      (d.year == previous.year + 1 && d.month == 1 && !d.leap && previous.month == 12));
    ASSERT_TRUE(nextDay || nextMonth)
        << "day count " << n << ": " << d.year << "-" << d.month << "-" << d.day << (d.leap ? " leap" : "")
        << " after " << previous.year << "-" << previous.month << "-" << previous.day;
    previous = d;
  }
  EXPECT_EQ(previous.year, 2050);
  EXPECT_EQ(previous.month, 12);
  EXPECT_EQ(previous.day, 29);
  EXPECT_EQ(GetDaysBetweenDates(2051, 2, 10, 1901, 1, 1), kLastDay);
}

// Every solar term, month start and leap month of 1901-2050 as the Sun and the Moon give them.
// Entries whose date cannot be decided (an instant within two minutes of midnight, or before 1929
// a date that differs on Beijing's own meridian) are printed and left as they are.
TEST(LunarTables, AgreeWithTheSunAndTheMoon) {
  // Solar terms.
  for (int year = kFirstYear; year <= kLastYear; ++year) {
    for (int month = 1; month <= 12; ++month) {
      BYTE entry = CCalendarUI::m_aLunarHolDay[(year - kFirstYear) * 12 + month - 1];
      for (int half = 0; half < 2; ++half) {
        // Month 6 holds terms 11 and 12: an odd term is the month's first, an even one its second.
        int term = 2 * month - 1 + half;
        astro::ChinaDay sky = astro::SolarTermDay(year, term);
        int y, m, d;
        astro::GregorianFromJdn(sky.jdn, y, m, d);
        // A byte of 0x96, for example, means the 6th (15 - 9) and the 21st (15 + 6).
        int tableDay = half == 0 ? 15 - (entry >> 4) : 15 + (entry & 0x0F);
        if (sky.undecided) {
          int oy, om, od;
          astro::GregorianFromJdn(sky.otherJdn, oy, om, od);
          std::printf("undecided: term %d of %d on %d-%02d-%02d or %d-%02d-%02d, table %d-%02d-%02d\n", term,
                      year, y, m, d, oy, om, od, year, month, tableDay);
          continue;
        }
        EXPECT_TRUE(y == year && m == month && d == tableDay)
            << "term " << term << " of " << year << ": table day " << tableDay << ", sky " << y << "-" << m
            << "-" << d << " (byte " << (year - kFirstYear) * 12 + month - 1 << ")";
      }
    }
  }

  // Month starts and leap months, year by year, and the engine's answer on each month's first day.
  std::vector<astro::LunarMonth> months = astro::LunarMonths(kFirstYear, kLastYear);
  std::map<int, std::vector<size_t>> monthsOfYear;
  // The last month is left out because a length needs the start of the month after it. Storing
  // indices instead of copies lets a year's final month look on into the next year.
  for (size_t i = 0; i + 1 < months.size(); ++i) monthsOfYear[months[i].lunarYear].push_back(i);
  for (int year = kFirstYear; year <= kLastYear; ++year) {
    const std::vector<size_t>& indices = monthsOfYear[year];
    // A year the list lacks gets an empty entry from the map lookup and stops here. At most 13
    // months also keeps the bit number below at 3 or more.
    ASSERT_TRUE(indices.size() == 12 || indices.size() == 13) << year;
    int skyLeap = 0;
    bool leapUndecided = false;
    WORD skySizes = 0, decided = 0;
    for (size_t k = 0; k < indices.size(); ++k) {
      const astro::LunarMonth& month = months[indices[k]];
      const astro::LunarMonth& next = months[indices[k] + 1];
      if (month.leap) skyLeap = month.number;
      leapUndecided |= month.numberUndecided;
      // Bits follow the order of the months, not their numbers: a leap fourth month is the fifth
      // of its year, so k is 4 and its bit is 11.
      int bit = 15 - static_cast<int>(k);
      if (next.startJdn - month.startJdn == 30) skySizes |= 1 << bit;
      // A length depends on both ends, so one undecided start leaves two months undecided.
      if (!month.startUndecided && !next.startUndecided) decided |= 1 << bit;
    }
    WORD tableSizes = CCalendarUI::m_aLunarMonthDay[year - kFirstYear];
    if (leapUndecided) {
      std::printf("undecided: leap month of %d, table %d, sky %d or another\n", year, LeapNibble(year),
                  skyLeap);
      if (LeapNibble(year) != skyLeap) continue;
    } else {
      EXPECT_EQ(LeapNibble(year), skyLeap) << "leap month of " << year;
    }
    WORD used = skyLeap ? 0xFFF8 : 0xFFF0;
    // Prints only where table and sky really differ in an undecided month. The used mask keeps the
    // bits past the year's last month out of it.
    if ((tableSizes & ~decided & used) != (skySizes & ~decided & used)) {
      std::printf("undecided: month sizes of %d, table %04x, sky %04x\n", year, tableSizes, skySizes);
    }
    EXPECT_EQ(tableSizes & decided, skySizes & decided)
        << "month sizes of " << year << ": table " << std::hex << tableSizes << ", sky " << skySizes;
  }
  for (const astro::LunarMonth& month : months) {
    int days = DaysSince1901(month.startJdn);
    // The list can reach beyond the day count at either end, and the engine is asked only about
    // days 0 to 54827.
    if (days < 0 || days > kLastDay) continue;
    if (month.startUndecided) {
      int y, m, d, oy, om, od;
      astro::GregorianFromJdn(month.startJdn, y, m, d);
      astro::GregorianFromJdn(month.otherStartJdn, oy, om, od);
      std::printf(
          "undecided: lunar %d month %d%s starts on %d-%02d-%02d or %d-%02d-%02d, table day 1 on the %s\n",
          month.lunarYear, month.number, month.leap ? " (leap)" : "", y, m, d, oy, om, od,
          LunarOfDays(days).day == 1 ? "first" : "second");
      continue;
    }
    if (month.numberUndecided) continue;
    LunarDay d = LunarOfDays(days);
    EXPECT_TRUE(d.year == month.lunarYear && d.month == month.number && d.day == 1 && d.leap == month.leap)
        << "day count " << days << ": engine " << d.year << "-" << d.month << "-" << d.day
        << (d.leap ? " leap" : "") << ", sky " << month.lunarYear << "-" << month.number << "-1"
        << (month.leap ? " leap" : "");
  }
}

// The summer words follow from the solar terms: the first dog day is the third Geng day counted
// from the summer solstice, the last period starts on the first Geng day from Start of Autumn, and
// the plum rains run from the first Bing day after Grain in Ear to the first Wei day after Minor
// Heat.
TEST(LunarTables, SummerWordsFollowTheSolarTerms) {
  // Reads a term's date back from the table, not from the sky: term 12 is the second term of month
  // 6, term 15 the first of month 8.
  auto termJdn = [](int year, int term) {
    int month = (term + 1) / 2;
    BYTE entry = CCalendarUI::m_aLunarHolDay[(year - kFirstYear) * 12 + month - 1];
    int day = term % 2 ? 15 - (entry >> 4) : 15 + (entry & 0x0F);
    return astro::JulianDayNumber(year, month, day);
  };
  // Stem and branch count from zero, as the constants below do. 2000-01-01, Julian day 2451545,
  // gives stem 4 and branch 6.
  auto stem = [](int jdn) { return (jdn + 9) % 10; };
  auto branch = [](int jdn) { return (jdn + 1) % 12; };
  constexpr int kBing = 2, kGeng = 6, kWei = 7;
  for (int year = kFirstYear; year <= 2049; ++year) {
    int newYear = astro::JulianDayNumber(year, 1, 1);
    int solstice = termJdn(year, 12);
    // Adding 10 before the remainder keeps it from going negative: a solstice with stem 9 is 7
    // days before the next Geng day. A solstice that is itself a Geng day gives 0 and counts as
    // the first.
    int firstGeng = solstice + (kGeng - stem(solstice) + 10) % 10;
    int firstDog = firstGeng + 20;
    int autumn = termJdn(year, 15);
    int lastPeriod = autumn + (kGeng - stem(autumn) + 10) % 10;
    int grain = termJdn(year, 11);
    int plumStart = grain + (kBing - stem(grain) + 10) % 10;
    int heat = termJdn(year, 13);
    int plumEnd = heat + (kWei - branch(heat) + 12) % 12;
    // The summer word has a single bit for this distance, so only two values can be stored.
    ASSERT_TRUE(lastPeriod - firstDog == 20 || lastPeriod - firstDog == 30) << year;
    // The plum rains' start sits from bit 11 up, their end in bits 6 to 10, the first dog day in
    // bits 1 to 5 and the longer distance in bit 0. Days count from 0 on January 1, less 150 or
    // 180 to fit the fields. July 15 of a common year is day 195, so it is stored as 15 and adds
    // 30 to the word.
    int word = (plumStart - newYear - 150) << 11 | (plumEnd - newYear - 180) << 6 |
               (firstDog - newYear - 180) << 1 | (lastPeriod - firstDog == 30 ? 1 : 0);
    EXPECT_EQ(CCalendarUI::m_aExtermSeason[year - 1900], word)
        << "summer word of " << year << ": table " << std::hex << CCalendarUI::m_aExtermSeason[year - 1900]
        << ", terms give " << word;
  }
}
