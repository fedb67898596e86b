/*
 * Reckons Chinese lunar months from the positions of the Sun and the Moon. LunarMonths drives the
 * work: SolarTermDay finds when the Sun reaches a given longitude, NewMoonJde gives the new moons,
 * and ChinaDayOfJde turns each instant into a civil day in China. NumberSpan then numbers the
 * months between two winter solstices and picks the leap month. Instants stay in dynamical time as
 * Julian ephemeris days until ChinaDayOfJde subtracts Delta T. Days too close to midnight carry a
 * second possible date, and the numbering is repeated with it to see whether the result holds.
 */
#include "LunarAstronomy.h"

#include <cmath>
#include <cstddef>

namespace LunarAstronomy {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
constexpr double kArcSecond = kDegree / 3600.0;
// Noon on 1 January 2000, the zero point of the time variables in the solar theory.
constexpr double kJ2000 = 2451545.0;

// fmod keeps the sign of its input, so a negative remainder needs one more turn: -30 becomes 330.
double Wrap360(double degrees) {
  double r = std::fmod(degrees, 360.0);
  return r < 0 ? r + 360.0 : r;
}

// One periodic term A cos(B + C tau) of the VSOP87 series for the Earth.
struct VsopTerm {
  // Amplitude, phase in radians, and frequency in radians per thousand Julian years. A frequency
  // of 6283.0758 is about 1000 times 2 pi, one cycle a year; a frequency of 0 makes the term a
  // constant.
  double a, b, c;
};

// VSOP87 heliocentric series of the Earth (units of 1e-8 radian or astronomical unit).
constexpr VsopTerm kL0[] = {
    {175347046, 0, 0},
    {3341656, 4.6692568, 6283.0758500},
    {34894, 4.62610, 12566.15170},
    {3497, 2.7441, 5753.3849},
    {3418, 2.8289, 3.5231},
    {3136, 3.6277, 77713.7715},
    {2676, 4.4181, 7860.4194},
    {2343, 6.1352, 3930.2097},
    {1324, 0.7425, 11506.7698},
    {1273, 2.0371, 529.6910},
    {1199, 1.1096, 1577.3435},
    {990, 5.233, 5884.927},
    {902, 2.045, 26.298},
    {857, 3.508, 398.149},
    {780, 1.179, 5223.694},
    {753, 2.533, 5507.553},
    {505, 4.583, 18849.228},
    {492, 4.205, 775.523},
    {357, 2.920, 0.067},
    {317, 5.849, 11790.629},
    {284, 1.899, 796.298},
    {271, 0.315, 10977.079},
    {243, 0.345, 5486.778},
    {206, 4.806, 2544.314},
    {205, 1.869, 5573.143},
    {202, 2.458, 6069.777},
    {156, 0.833, 213.299},
    {132, 3.411, 2942.463},
    {126, 1.083, 20.775},
    {115, 0.645, 0.980},
    {103, 0.636, 4694.003},
    {102, 0.976, 15720.839},
    {102, 4.267, 7.114},
    {99, 6.21, 2146.17},
    {98, 0.68, 155.42},
    {86, 5.98, 161000.69},
    {85, 1.30, 6275.96},
    {85, 3.67, 71430.70},
    {80, 1.81, 17260.15},
    {79, 3.04, 12036.46},
    {75, 1.76, 5088.63},
    {74, 3.50, 3154.69},
    {74, 4.68, 801.82},
    {70, 0.83, 9437.76},
    {62, 3.98, 8827.39},
    {61, 1.82, 7084.90},
    {57, 2.78, 6286.60},
    {56, 4.39, 14143.50},
    {56, 3.47, 6279.55},
    {52, 0.19, 12139.55},
    {52, 1.33, 1748.02},
    {51, 0.28, 5856.48},
    {49, 0.49, 1194.45},
    {41, 5.37, 8429.24},
    {41, 2.40, 19651.05},
    {39, 6.17, 10447.39},
    {37, 6.04, 10213.29},
    {37, 2.57, 1059.38},
    {36, 1.71, 2352.87},
    {36, 1.78, 6812.77},
    {33, 0.59, 17789.85},
    {30, 0.44, 83996.85},
    {30, 2.74, 1349.87},
    {25, 3.16, 4690.48},
};
// The digit in the name is the power of tau that the series is multiplied by. The first term here
// is the Earth's mean motion, about 6283.32 radians or 1000 turns per thousand years.
constexpr VsopTerm kL1[] = {
    {628331966747.0, 0, 0},     {206059, 2.678235, 6283.075850},
    {4303, 2.6351, 12566.1517}, {425, 1.590, 3.523},
    {119, 5.796, 26.298},       {109, 2.966, 1577.344},
    {93, 2.59, 18849.23},       {72, 1.14, 529.69},
    {68, 1.87, 398.15},         {67, 4.41, 5507.55},
    {59, 2.89, 5223.69},        {56, 2.17, 155.42},
    {45, 0.40, 796.30},         {36, 0.47, 775.52},
    {29, 2.65, 7.11},           {21, 5.34, 0.98},
    {19, 1.85, 5486.78},        {19, 4.97, 213.30},
    {17, 2.99, 6275.96},        {16, 0.03, 2544.31},
    {16, 1.43, 2146.17},        {15, 1.21, 10977.08},
    {12, 2.83, 1748.02},        {12, 3.26, 5088.63},
    {12, 5.27, 1194.45},        {12, 2.08, 4694.00},
    {11, 0.77, 553.57},         {10, 1.30, 6286.60},
    {10, 4.24, 1349.87},        {9, 2.70, 242.73},
    {9, 5.64, 951.72},          {8, 5.30, 2352.87},
    {6, 2.65, 9437.76},         {6, 4.67, 4690.48},
};
constexpr VsopTerm kL2[] = {
    {52919, 0, 0},     {8720, 1.0721, 6283.0758}, {309, 0.867, 12566.152}, {27, 0.05, 3.52},
    {16, 5.19, 26.30}, {16, 3.68, 155.42},        {10, 0.76, 18849.23},    {9, 2.06, 77713.77},
    {7, 0.83, 775.52}, {5, 4.66, 1577.34},        {4, 1.03, 7.11},         {4, 3.44, 5573.14},
    {3, 5.14, 796.30}, {3, 6.05, 5507.55},        {3, 1.19, 242.73},       {3, 6.12, 529.69},
    {3, 0.31, 398.15}, {3, 2.28, 553.57},         {2, 4.38, 5223.69},      {2, 3.75, 0.98},
};
constexpr VsopTerm kL3[] = {
    {289, 5.844, 6283.076}, {35, 0, 0},          {17, 5.49, 12566.15}, {3, 5.20, 155.42},
    {1, 4.72, 3.52},        {1, 5.30, 18849.23}, {1, 5.97, 242.73},
};
// A phase near pi with zero frequency is a negative constant: {114, 3.142, 0} adds about -114.
constexpr VsopTerm kL4[] = {{114, 3.142, 0}, {8, 4.13, 6283.08}, {1, 3.84, 12566.15}};
constexpr VsopTerm kL5[] = {{1, 3.14, 0}};
constexpr VsopTerm kB0[] = {
    {280, 3.199, 84334.662}, {102, 5.422, 5507.553}, {80, 3.88, 5223.69},
    {44, 3.70, 2352.87},     {32, 4.00, 1577.34},
};
constexpr VsopTerm kB1[] = {{9, 3.90, 5507.55}, {6, 1.73, 5223.69}};
// The distance from the Sun, needed only to scale the aberration.
constexpr VsopTerm kR0[] = {
    {100013989, 0, 0},
    {1670700, 3.0984635, 6283.0758500},
    {13956, 3.05525, 12566.15170},
    {3084, 5.1985, 77713.7715},
    {1628, 1.1739, 5753.3849},
    {1576, 2.8469, 7860.4194},
    {925, 5.453, 11506.770},
    {542, 4.564, 3930.210},
    {472, 3.661, 5884.927},
    {346, 0.964, 5507.553},
    {329, 5.900, 5223.694},
    {307, 0.299, 5573.143},
    {243, 4.273, 11790.629},
    {212, 5.847, 1577.344},
    {186, 5.022, 10977.079},
    {175, 3.012, 18849.228},
    {110, 5.055, 5486.778},
    {98, 0.89, 6069.78},
    {86, 5.69, 15720.84},
    {86, 1.27, 161000.69},
    {65, 0.27, 17260.15},
    {63, 0.92, 529.69},
    {57, 2.01, 83996.85},
    {56, 5.24, 71430.70},
    {49, 3.25, 2544.31},
    {47, 2.58, 775.52},
    {45, 5.54, 9437.76},
    {43, 6.01, 6275.96},
    {39, 5.36, 4694.00},
    {38, 2.39, 8827.39},
    {37, 0.83, 19651.05},
    {37, 4.90, 12139.55},
    {36, 1.67, 12036.46},
    {35, 1.84, 2942.46},
    {33, 0.24, 7084.90},
    {32, 0.18, 5088.63},
    {32, 1.78, 398.15},
    {28, 1.21, 6286.60},
    {28, 1.90, 6279.55},
    {26, 4.59, 10447.39},
};
constexpr VsopTerm kR1[] = {
    {103019, 1.107490, 6283.075850},
    {1721, 1.0644, 12566.1517},
    {702, 3.142, 0},
    {32, 1.02, 18849.23},
    {31, 2.84, 5507.55},
    {25, 1.32, 5223.69},
    {18, 1.42, 1577.34},
    {10, 5.91, 10977.08},
    {9, 1.42, 6275.96},
    {9, 0.27, 5486.78},
};
constexpr VsopTerm kR2[] = {
    {4359, 5.7846, 6283.0758}, {124, 5.579, 12566.152}, {12, 3.14, 0},
    {9, 3.63, 77713.77},       {6, 1.87, 5573.14},      {3, 5.47, 18849.23},
};
constexpr VsopTerm kR3[] = {{145, 4.273, 6283.076}, {7, 3.92, 12566.15}};
constexpr VsopTerm kR4[] = {{4, 2.56, 6283.08}};

// Taking the array by reference lets the compiler supply its length, so series of different sizes
// can be passed side by side.
template <std::size_t N>
double SumSeries(const VsopTerm (&terms)[N], double tau) {
  double sum = 0;
  for (const VsopTerm& t : terms) sum += t.a * std::cos(t.b + t.c * tau);
  return sum;
}

// A series in powers of tau: the sum of series[i] * tau^i, in units of 1e-8.
template <typename... Series>
double Polynomial(double tau, const Series&... series) {
  // The fold over the comma runs from left to right and raises the power after each series, so the
  // arguments must come in rising order of power: three series give S0 + S1 * tau + S2 * tau^2.
  double sum = 0, power = 1;
  ((sum += SumSeries(series, tau) * power, power *= tau), ...);
  return sum * 1e-8;
}

// Nutation in longitude (IAU 1980): multiples of D, M, M', F, Omega and the coefficient in units
// of 0.0001" with its change per Julian century.
struct NutationTerm {
  // The multipliers are small whole numbers, negative ones included, and make up the angle of the
  // term: {-2, 0, 0, 2, 2} stands for -2D + 2F + 2 Omega.
  signed char d, m, mp, f, om;
  double coefficient, perCentury;
};
constexpr NutationTerm kNutation[] = {
    {0, 0, 0, 0, 1, -171996, -174.2}, {-2, 0, 0, 2, 2, -13187, -1.6}, {0, 0, 0, 2, 2, -2274, -0.2},
    {0, 0, 0, 0, 2, 2062, 0.2},       {0, 1, 0, 0, 0, 1426, -3.4},    {0, 0, 1, 0, 0, 712, 0.1},
    {-2, 1, 0, 2, 2, -517, 1.2},      {0, 0, 0, 2, 1, -386, -0.4},    {0, 0, 1, 2, 2, -301, 0},
    {-2, -1, 0, 2, 2, 217, -0.5},     {-2, 0, 1, 0, 0, -158, 0},      {-2, 0, 0, 2, 1, 129, 0.1},
    {0, 0, -1, 2, 2, 123, 0},         {2, 0, 0, 0, 0, 63, 0},         {0, 0, 1, 0, 1, 63, 0.1},
    {2, 0, -1, 2, 2, -59, 0},         {0, 0, -1, 0, 1, -58, -0.1},    {0, 0, 1, 2, 1, -51, 0},
    {-2, 0, 2, 0, 0, 48, 0},          {0, 0, -2, 2, 1, 46, 0},        {2, 0, 0, 2, 2, -38, 0},
    {0, 0, 2, 2, 2, -31, 0},          {0, 0, 2, 0, 0, 29, 0},         {-2, 0, 1, 2, 2, 29, 0},
    {0, 0, 0, 2, 0, 26, 0},           {-2, 0, 0, 2, 0, -22, 0},       {0, 0, -1, 2, 1, 21, 0},
    {0, 2, 0, 0, 0, 17, -0.1},        {2, 0, -1, 0, 1, 16, 0},        {-2, 2, 0, 2, 2, -16, 0.1},
    {0, 1, 0, 0, 1, -15, 0},          {-2, 0, 1, 0, 1, -13, 0},       {0, -1, 0, 0, 1, -12, 0},
    {0, 0, 2, -2, 0, 11, 0},          {2, 0, -1, 2, 1, -10, 0},
};

// Nutation in longitude in degrees, T in Julian centuries from J2000.0.
double NutationInLongitude(double t) {
  double t2 = t * t, t3 = t2 * t;
  double d = 297.85036 + 445267.111480 * t - 0.0019142 * t2 + t3 / 189474.0;
  double m = 357.52772 + 35999.050340 * t - 0.0001603 * t2 - t3 / 300000.0;
  double mp = 134.96298 + 477198.867398 * t + 0.0086972 * t2 + t3 / 56250.0;
  double f = 93.27191 + 483202.017538 * t - 0.0036825 * t2 + t3 / 327270.0;
  double om = 125.04452 - 1934.136261 * t + 0.0020708 * t2 + t3 / 450000.0;
  double sum = 0;
  for (const NutationTerm& n : kNutation) {
    // The angles are in degrees and grow far beyond 360. They need no wrapping, since the sine
    // repeats, but they must be turned into radians.
    double argument = (n.d * d + n.m * m + n.mp * mp + n.f * f + n.om * om) * kDegree;
    sum += (n.coefficient + n.perCentury * t) * std::sin(argument);
  }
  // From units of 0.0001 arc seconds to arc seconds, then to degrees.
  return sum * 0.0001 / 3600.0;
}

}  // namespace

double ApparentSolarLongitude(double jde) {
  // The VSOP87 series count in thousands of Julian years, the nutation in centuries, hence t = 10
  // * tau. Mixing up the two would still give plausible angles.
  double tau = (jde - kJ2000) / 365250.0;
  double t = tau * 10.0;
  // In radians and seen from the Sun. Turning it to degrees and adding 180 gives the direction of
  // the Sun as seen from the Earth.
  double earthLongitude = Polynomial(tau, kL0, kL1, kL2, kL3, kL4, kL5);
  double radius = Polynomial(tau, kR0, kR1, kR2, kR3, kR4);
  // Geocentric longitude of the Sun, moved to the FK5 frame; the latitude's share in that move is
  // far below a second of time.
  double theta = earthLongitude / kDegree + 180.0;
  double fk5 = -0.09033 / 3600.0;
  // Light takes time to arrive, so the Sun appears about 20.5 arc seconds behind its true place;
  // dividing by the distance in astronomical units makes the shift larger when the Earth is near.
  double aberration = -20.4898 / 3600.0 / radius;
  // The sum can be many turns away from zero, since the mean motion adds about one turn a year, so
  // it is wrapped last.
  return Wrap360(theta + fk5 + NutationInLongitude(t) + aberration);
}

double NewMoonJde(int k) {
  // Julian centuries since 2000, as there are about 1236.85 lunations in a century.
  double t = k / 1236.85;
  double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
  // The mean new moon, from the average month of 29.53 days. For k = 0 it is 2451550.09766, about
  // 14:20 on 6 January 2000 in dynamical time.
  double jde = 2451550.09766 + 29.530588861 * k + 0.00015437 * t2 - 0.000000150 * t3 + 0.00000000073 * t4;
  // Allows for the slowly shrinking eccentricity of the Earth's orbit. It scales the larger terms
  // that hold the Sun's anomaly m, and is squared for the one in 2 * m.
  double e = 1 - 0.002516 * t - 0.0000074 * t2;
  double m = (2.5534 + 29.10535670 * k - 0.0000014 * t2 - 0.00000011 * t3) * kDegree;
  double mp = (201.5643 + 385.81693528 * k + 0.0107582 * t2 + 0.00001238 * t3 - 0.000000058 * t4) * kDegree;
  double f = (160.7108 + 390.67050284 * k - 0.0016118 * t2 - 0.00000227 * t3 + 0.000000011 * t4) * kDegree;
  double om = (124.7746 - 1.56375588 * k + 0.0020672 * t2 + 0.00000215 * t3) * kDegree;

  // Corrections in days from the mean to the true new moon. The first two alone can reach 0.58
  // days together, about 14 hours, so a date taken from the mean could easily be a day off.
  jde += -0.40720 * std::sin(mp) + 0.17241 * e * std::sin(m) + 0.01608 * std::sin(2 * mp) +
         0.01039 * std::sin(2 * f) + 0.00739 * e * std::sin(mp - m) - 0.00514 * e * std::sin(mp + m) +
         0.00208 * e * e * std::sin(2 * m) - 0.00111 * std::sin(mp - 2 * f) - 0.00057 * std::sin(mp + 2 * f) +
         0.00056 * e * std::sin(2 * mp + m) - 0.00042 * std::sin(3 * mp) + 0.00042 * e * std::sin(m + 2 * f) +
         0.00038 * e * std::sin(m - 2 * f) - 0.00024 * e * std::sin(2 * mp - m) - 0.00017 * std::sin(om) -
         0.00007 * std::sin(mp + 2 * m) + 0.00004 * std::sin(2 * mp - 2 * f) + 0.00004 * std::sin(3 * m) +
         0.00003 * std::sin(mp + m - 2 * f) + 0.00003 * std::sin(2 * mp + 2 * f) -
         0.00003 * std::sin(mp + m + 2 * f) + 0.00003 * std::sin(mp - m + 2 * f) -
         0.00002 * std::sin(mp - m - 2 * f) - 0.00002 * std::sin(3 * mp + m) + 0.00002 * std::sin(4 * mp);

  // The planetary arguments A1-A14 and their amplitudes in days.
  struct Planetary {
    double base, perLunation, amplitude;
  };
  static constexpr Planetary kPlanetary[] = {
      {299.77, 0.107408, 0.000325},  {251.88, 0.016321, 0.000165}, {251.83, 26.651886, 0.000164},
      {349.42, 36.412478, 0.000126}, {84.66, 18.206239, 0.000110}, {141.74, 53.303771, 0.000062},
      {207.14, 2.453732, 0.000060},  {154.84, 7.306860, 0.000056}, {34.52, 27.261239, 0.000047},
      {207.19, 0.121824, 0.000042},  {291.34, 1.844379, 0.000040}, {161.72, 24.198154, 0.000037},
      {239.56, 25.513099, 0.000035}, {331.55, 3.592518, 0.000023},
  };
  for (const Planetary& p : kPlanetary) {
    double argument = p.base + p.perLunation * k;
    // Only the first argument has a quadratic part. It is recognised by its address, so the loop
    // must go on binding p by reference, and this row must stay first.
    if (&p == kPlanetary) argument -= 0.009173 * t2;
    jde += p.amplitude * std::sin(argument * kDegree);
  }
  return jde;
}

double DeltaTSeconds(double y) {
  // Espenak and Meeus' polynomial expressions, by period; the first also serves the last weeks of
  // 1899 that the reckoning of 1900 touches.
  if (y < 1920) {
    double t = y - 1900;
    return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * std::pow(t, 3) - 0.000197 * std::pow(t, 4);
  }
  if (y < 1941) {
    double t = y - 1920;
    return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * std::pow(t, 3);
  }
  if (y < 1961) {
    double t = y - 1950;
    return 29.07 + 0.407 * t - t * t / 233 + std::pow(t, 3) / 2547;
  }
  if (y < 1986) {
    double t = y - 1975;
    return 45.45 + 1.067 * t - t * t / 260 - std::pow(t, 3) / 718;
  }
  if (y < 2005) {
    double t = y - 2000;
    return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * std::pow(t, 3) + 0.000651814 * std::pow(t, 4) +
           0.00002373599 * std::pow(t, 5);
  }
  if (y < 2050) {
    double t = y - 2000;
    return 62.92 + 0.32217 * t + 0.005589 * t * t;
  }
  // This branch joins the one before it: for 2050, u is 2.3, and -20 + 169.28 - 56.28 gives 93.0
  // seconds, the same as the formula above gives for that year.
  double u = (y - 1820) / 100;
  return -20 + 32 * u * u - 0.5628 * (2150 - y);
}

double SolarLongitudeJde(double degrees, double jdeGuess) {
  // Newton's method with the Sun's mean daily motion as the slope; it settles to well under a
  // second in a handful of steps.
  double jde = jdeGuess;
  for (int i = 0; i < 20; ++i) {
    // The remainder lies between -180 and 180, so the search takes the short way round: with a
    // target of 0 and the Sun at 359 it steps 1 degree forward, not 359 back. This is also why the
    // guess decides which year's crossing is found.
    double difference = std::remainder(degrees - ApparentSolarLongitude(jde), 360.0);
    double step = difference * 365.2422 / 360.0;
    jde += step;
    // 1e-7 days is under a hundredth of a second. The step has already been added at this point,
    // so the last correction is not lost.
    if (std::fabs(step) < 1e-7) break;
  }
  return jde;
}

int JulianDayNumber(int year, int month, int day) {
  // a is 1 for January and February and 0 otherwise. These two months are counted at the end of
  // the previous year, so the year starts in March and a leap day falls on its last day.
  int a = (14 - month) / 12;
  int y = year + 4800 - a;
  int m = month + 12 * a - 3;
  // (153 * m + 2) / 5 is the number of days before month m counted from March: 31 for April, 61
  // for May. The divisions must stay in whole numbers. For 2000-01-01, y is 6799 and m is 10, and
  // the result is 2451545.
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

// Undoes JulianDayNumber by taking off centuries, then years, then months, again with years that
// start in March. For 2451545, b is 67, d is 99, e is 306 and m is 10, which gives 1 January 2000;
// m / 10 is 1 only for January and February and moves them on to the next calendar year.
void GregorianFromJdn(int jdn, int& year, int& month, int& day) {
  int a = jdn + 32044;
  int b = (4 * a + 3) / 146097;
  int c = a - 146097 * b / 4;
  int d = (4 * c + 3) / 1461;
  int e = c - 1461 * d / 4;
  int m = (5 * e + 2) / 153;
  day = e - (153 * m + 2) / 5 + 1;
  month = m + 3 - 12 * (m / 10);
  year = 100 * b + d - 4800 + m / 10;
}

ChinaDay ChinaDayOfJde(double jde) {
  // Two minutes as a part of a day, the distance from midnight within which a date counts as
  // undecided.
  constexpr double kMargin = 2.0 / 1440.0;
  double decimalYear = 2000.0 + (jde - kJ2000) / 365.25;
  double ut = jde - DeltaTSeconds(decimalYear) / 86400.0;
  // Eight hours lead to Beijing time, and the half day is needed because Julian days begin at
  // noon. Rounding down then gives the civil date: 18:00 UT on 6 January 2000 is 2451550.25, which
  // becomes 2451551.08 and so 7 January.
  double beijing = ut + 8.0 / 24.0 + 0.5;
  int jdn = static_cast<int>(std::floor(beijing));
  double fraction = beijing - jdn;
  ChinaDay result{jdn, false, jdn};
  // Just after midnight the other candidate is the day before; just before midnight, below, it is
  // the day after.
  if (fraction < kMargin) result = {jdn, true, jdn - 1};
  if (fraction > 1.0 - kMargin) result = {jdn, true, jdn + 1};
  if (decimalYear < 1929.0) {
    // Until 1929 the calendar was reckoned on Beijing's own meridian, 116 deg 25 min east.
    double local = ut + (7.0 + 45.0 / 60.0 + 40.0 / 3600.0) / 24.0 + 0.5;
    int localJdn = static_cast<int>(std::floor(local));
    // Local time is 14 minutes 20 seconds behind UTC+8, so an instant shortly after midnight in
    // Beijing time still falls on the previous local day. That day then becomes the other date,
    // even where the margin above had not flagged the instant.
    if (localJdn != jdn) result = {jdn, true, localJdn};
  }
  return result;
}

ChinaDay SolarTermDay(int year, int term) {
  // Terms are 15 degrees apart: term 1 is 285, term 2 is 300, and term 24 comes to 630, wrapped to
  // 270.
  double degrees = Wrap360(285.0 + 15.0 * (term - 1));
  // Starts near 6 January and adds an average of 15.2184 days per term, close enough for the
  // search to settle on the crossing that belongs to this year.
  double guess = JulianDayNumber(year, 1, 1) + 4.5 + 15.2184 * (term - 1);
  return ChinaDayOfJde(SolarLongitudeJde(degrees, guess));
}

namespace {

// The months of one span from a winter solstice to the next: the index of the month holding each
// solstice in the list of new moons, and the index of the leap month (the end index when none).
struct Span {
  // The span covers the months from `from` up to but not including `to`, which opens the next
  // span. The comparison below lets LunarMonths see whether a moved date changes any of the three.
  std::size_t from, to, leap;
  bool operator==(const Span&) const = default;
};

// Needs the new moon days in rising order. The principal terms may come in any order, as each
// month is tested against the whole list.
Span NumberSpan(const std::vector<int>& newMoons, int solstice, int nextSolstice,
                const std::vector<int>& principal) {
  auto monthHolding = [&](int jdn) {
    std::size_t i = 0;
    while (i + 1 < newMoons.size() && newMoons[i + 1] <= jdn) ++i;
    return i;
  };
  Span span{monthHolding(solstice), monthHolding(nextSolstice), 0};
  span.leap = span.to;
  // Twelve months from solstice to solstice leave no room for a leap month; only thirteen do, even
  // if some month in a span of twelve has no principal term.
  if (span.to - span.from != 13) return span;
  // The month at `from` holds the solstice, itself a principal term, so the search begins one
  // later. The first month without a term wins, and later ones stay ordinary months. Reading
  // newMoons[i + 1] stays in range because i is below span.to.
  for (std::size_t i = span.from + 1; i < span.to; ++i) {
    bool hasPrincipal = false;
    for (int p : principal) hasPrincipal |= p >= newMoons[i] && p < newMoons[i + 1];
    if (!hasPrincipal) return span.leap = i, span;
  }
  return span;
}

}  // namespace

// Works out solstices and new moons once for the whole range, then numbers one span at a time.
// Neighbouring spans share a solstice, so the list has neither gaps nor repeats between them.
std::vector<LunarMonth> LunarMonths(int firstYear, int lastYear) {
  std::vector<ChinaDay> solstices;
  for (int year = firstYear - 1; year <= lastYear + 1; ++year) solstices.push_back(SolarTermDay(year, 24));

  // New moons from a month before the first solstice to two months after the last.
  int firstK = static_cast<int>(std::floor((solstices.front().jdn - 40 - 2451550.1) / 29.530588861));
  // Rounded up, while the first index is rounded down, so both ends of the list reach past the
  // months being numbered.
  int lastK = static_cast<int>(std::ceil((solstices.back().jdn + 60 - 2451550.1) / 29.530588861));
  std::vector<ChinaDay> newMoons;
  std::vector<int> newMoonDays;
  for (int k = firstK; k <= lastK; ++k) {
    newMoons.push_back(ChinaDayOfJde(NewMoonJde(k)));
    newMoonDays.push_back(newMoons.back().jdn);
  }

  std::vector<LunarMonth> months;
  for (int year = firstYear - 1; year <= lastYear; ++year) {
    // The list starts with the solstice of firstYear - 1, so that of `year` is at index year -
    // firstYear + 1.
    ChinaDay from = solstices[year - firstYear + 1], to = solstices[year - firstYear + 2];
    std::vector<ChinaDay> principal;
    // The even terms are the principal ones, at multiples of 30 degrees. Terms 2 to 22 fall in the
    // following calendar year, and the two solstices complete the set.
    for (int term = 2; term <= 22; term += 2) principal.push_back(SolarTermDay(year + 1, term));
    // The solstices must be added last, in this order: the check below reads them back as the last
    // two entries after a date has been moved.
    principal.push_back(from);
    principal.push_back(to);
    std::vector<int> principalDays;
    for (const ChinaDay& p : principal) principalDays.push_back(p.jdn);
    Span span = NumberSpan(newMoonDays, from.jdn, to.jdn, principalDays);

    // The numbering is undecided when moving any one undecidable date to its other day changes it.
    bool undecided = false;
    for (std::size_t i = 0; i < principal.size(); ++i) {
      if (!principal[i].undecided) continue;
      std::vector<int> moved = principalDays;
      moved[i] = principal[i].otherJdn;
      undecided |= !(NumberSpan(newMoonDays, moved[moved.size() - 2], moved.back(), moved) == span);
    }
    // Goes one past span.to because that new moon ends the month that has to hold the second
    // solstice, so moving it can change the span.
    for (std::size_t i = span.from; i <= span.to + 1 && i < newMoons.size(); ++i) {
      if (!newMoons[i].undecided) continue;
      std::vector<int> moved = newMoonDays;
      moved[i] = newMoons[i].otherJdn;
      undecided |= !(NumberSpan(moved, from.jdn, to.jdn, principalDays) == span);
    }

    // Starting from 10, the first month becomes 10 % 12 + 1 = 11, the month of the winter
    // solstice. After 12 comes 12 % 12 + 1 = 1, which opens the next lunar year. A leap month
    // leaves the number as it is and so repeats the one before it.
    int number = 10, lunarYear = year;
    for (std::size_t i = span.from; i < span.to; ++i) {
      bool isLeap = i == span.leap;
      if (!isLeap) number = number % 12 + 1;
      if (number == 1 && !isLeap) lunarYear = year + 1;
      // The last flag belongs to the span, so one date that can change the numbering marks each of
      // its months.
      months.push_back({newMoons[i].jdn, lunarYear, number, isLeap, newMoons[i].undecided,
                        newMoons[i].otherJdn, undecided});
    }
  }
  return months;
}

}  // namespace LunarAstronomy
