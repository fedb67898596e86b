// An independent reckoning of the Chinese calendar from the Sun and the Moon, used to check the
// engine's compiled-in tables. It reads none of those tables: every date here comes from the solar
// theory and the new-moon series of Meeus' Astronomical Algorithms.
#pragma once

#include <vector>

namespace LunarAstronomy {

// Apparent geocentric longitude of the Sun in degrees [0, 360) at a Julian ephemeris day.
double ApparentSolarLongitude(double jde);

// Julian ephemeris day of the true new moon with lunation number k (k = 0 is the one of
// 2000-01-06).
double NewMoonJde(int k);

// The difference TD - UT in seconds for a year with fraction.
double DeltaTSeconds(double decimalYear);

// Julian ephemeris day at which the Sun's apparent longitude reaches `degrees`, searched near
// `jdeGuess` (within a few days).
double SolarLongitudeJde(double degrees, double jdeGuess);

// Julian day number (noon-based integer) of a Gregorian date, and back.
int JulianDayNumber(int year, int month, int day);
void GregorianFromJdn(int jdn, int& year, int& month, int& day);

// A civil day in China: the Julian day number of the date in Beijing time (UTC+8), and whether
// the instant lies so close to midnight, or (before 1929, when the calendar used Beijing's local
// meridian) on such a side of it, that the date cannot be decided; then `otherJdn` is the date it
// may also have.
struct ChinaDay {
  int jdn;
  bool undecided;
  int otherJdn;
};
ChinaDay ChinaDayOfJde(double jde);

// Solar term n (1 = Minor Cold at 285 degrees ... 24 = winter solstice at 270 degrees) of a
// Gregorian year.
ChinaDay SolarTermDay(int year, int term);

struct LunarMonth {
  int startJdn;
  int lunarYear;  // the year whose month 1 precedes or is this month
  int number;     // 1-12; a leap month has the number of the month before it
  bool leap;
  bool startUndecided;   // the new moon that starts it lies on an undecidable date...
  int otherStartJdn;     // ...which may also be this one
  bool numberUndecided;  // its number or leap flag rests on an undecidable date
};

// The lunar months whose start lies from the winter solstice of firstYear - 1 up to that of
// lastYear + 1, in order, each ending where the next one starts.
std::vector<LunarMonth> LunarMonths(int firstYear, int lastYear);

}  // namespace LunarAstronomy
