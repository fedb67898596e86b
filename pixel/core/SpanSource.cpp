#include "pixel/core/SpanSource.h"

#include <cmath>

#include "pixel/core/TransformDraw.h"

namespace KivLib {

namespace {

constexpr double kTwoTo32 = 4294967296.0;
constexpr double kTurn = 6.283185307179586;
constexpr double kPerTurn = 0.15915494309189535;

bool HasStops(const XGRADIENT& gradient) { return gradient.stops != nullptr && gradient.count >= 1; }

bool InSpan(const uint8_t* coverage, int32_t i) { return coverage == nullptr || coverage[i] != 0; }

void Fill(uint32_t* out, int32_t count, uint32_t colour) {
  for (int32_t i = 0; i < count; ++i) out[i] = colour;
}

// A position from a double: truncated toward zero, saturated at the ends of the 64-bit range, NaN
// taken as 0, since converting such values has no defined result.
int64_t Truncate64(double v) {
  if (!(v == v)) return 0;
  if (v >= 9223372036854775808.0) return INT64_MAX;
  if (v < -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(v);
}

int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t sum;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT64_MAX : INT64_MIN;
  return sum;
}

// Segment ends are moved into a position's period with wrapping sums: only ends far beyond any
// real position can wrap, and those are compared and located again, never trusted.
int64_t Shift(int64_t end, int64_t by) {
  return static_cast<int64_t>(static_cast<uint64_t>(end) + static_cast<uint64_t>(by));
}

// The first stop whose position lies beyond the value, or the count when none does.
int32_t SearchStops(const XGRADIENT& gradient, int64_t value) {
  int32_t i = 0;
  while (i < gradient.count && gradient.stops[i].position <= value) ++i;
  return i;
}

struct XGRADIENTEND {
  int64_t position;
  uint32_t colour;
};

void SetSegment(XGRADIENTWALKER* walker, XGRADIENTEND left, XGRADIENTEND right) {
  walker->left = left.position;
  walker->right = right.position;
  walker->left_colour = left.colour;
  walker->right_colour = right.colour;
  walker->left_ag = (left.colour >> 8) & 0xFF00FFu;
  walker->left_rb = left.colour & 0xFF00FFu;
  walker->right_ag = (right.colour >> 8) & 0xFF00FFu;
  walker->right_rb = right.colour & 0xFF00FFu;
  walker->factor = 0;
  if (left.position != right.position && left.colour != right.colour) {
    const uint64_t width = static_cast<uint64_t>(right.position) - static_cast<uint64_t>(left.position);
    if (right.position > left.position)
      walker->factor = static_cast<int32_t>(((uint64_t{1} << 24) + width / 2) / width);
  }
  walker->refresh = 0;
}

XGRADIENTEND StopEnd(const XGRADIENTSTOP& stop) { return {stop.position, stop.colour}; }

// The start of a span in 16.16 and its step per pixel, through the source's matrix when it has one.
bool MapSpan(const XSOURCE* source, int32_t x, int32_t y, XVECTOR* start, XVECTOR* step) {
  *start = {static_cast<int32_t>(static_cast<uint32_t>(x) * 65536u + 32768u),
            static_cast<int32_t>(static_cast<uint32_t>(y) * 65536u + 32768u), 65536};
  *step = {65536, 0, 0};
  if (source->matrix == nullptr) return true;
  if (TransformPoint(source->matrix, start) != 0) return false;
  const auto& m = source->matrix->m;
  *step = {m[0][0], m[1][0], m[2][0]};
  return true;
}

// What every gradient fill starts with: its walker, and the span's start and step. 0, or the code
// of the fill when the gradient has no stops or the start cannot be mapped.
int32_t StartGradient(const XSOURCE* source, int32_t x, int32_t y, XGRADIENTWALKER* walker, XVECTOR* start,
                      XVECTOR* step) {
  if (!HasStops(source->gradient)) return IPIX_SOURCE_NO_STOPS;
  InitGradientWalker(walker, &source->gradient);
  return MapSpan(source, x, y, start, step) ? 0 : IPIX_SOURCE_UNMAPPED;
}

// The covered pixels of a projective span, each coloured from its homogeneous 16.16 position,
// which advances by the step exactly.
template <typename Colour>
void WalkProjective(const XVECTOR& start, const XVECTOR& step, int32_t count, const uint8_t* coverage,
                    uint32_t* out, Colour colour) {
  int64_t x = start.x, y = start.y, w = start.w;
  for (int32_t i = 0; i < count; ++i, x += step.x, y += step.y, w += step.w)
    if (InSpan(coverage, i)) out[i] = colour(x, y, w);
}

// A double as the 64-bit build holds it. The 32-bit build computes in the x87 unit, which keeps
// intermediate results, and the result of its atan2, with eleven more bits than a double: a pixel
// on an exact angle, straight below a conical gradient's centre, then falls a hair short of its
// stop. Rounding each step of the angle to a double makes both builds find the same position.
double Rounded(double v) {
  volatile double kept = v;
  return kept;
}

double ReduceAngle(double a) {
  // Far beyond a few turns subtracting a turn may no longer change the value.
  if (std::fabs(a) > 4 * kTurn) a = std::fmod(a, kTurn);
  while (a < 0) a = Rounded(a + kTurn);
  while (a >= kTurn) a = Rounded(a - kTurn);
  return a;
}

class RadialColours {
 public:
  RadialColours(const XSOURCE* source, XGRADIENTWALKER* walker)
      : g_(source->radial), walker_(walker), spread_(source->gradient.spread) {}

  uint32_t At(double b, double q) const {
    double t;
    if (g_.a == 0 && b != 0) {
      t = q * 32768 / b;
    } else {
      const double disc = b * b - g_.a * q;
      if (disc < 0) return walker_->gradient.outside;
      const double s = std::sqrt(disc);
      const double t1 = (b + s) * g_.inv_a, t2 = (b - s) * g_.inv_a;
      if (spread_ == IPIX_SPREAD_NONE) {
        if (t1 >= 0 && t1 <= 65536)
          t = t1;
        else if (t2 >= 0 && t2 <= 65536)
          t = t2;
        else
          return walker_->gradient.outside;
      } else {
        // The radius at t must be positive.
        if (t1 * g_.dr > g_.mindr)
          t = t1;
        else if (t2 * g_.dr > g_.mindr)
          t = t2;
        else
          return walker_->gradient.outside;
      }
    }
    return GradientColourAt(walker_, Truncate64(t));
  }

 private:
  const XRADIALGRADIENT& g_;
  XGRADIENTWALKER* walker_;
  int32_t spread_;
};

}  // namespace

int32_t GenerateSourceSpan(const XSOURCE* source, int32_t x, int32_t y, int32_t count, uint32_t* out,
                           const uint8_t* coverage) {
  switch (source->kind) {
    case IPIX_SOURCE_BITMAP:
      if (source->sampler == nullptr) return IPIX_SOURCE_UNPREPARED;
      return SampleSpan(source->bitmap, x, y, count, out, source->matrix, source->sampler, coverage,
                        &source->rect);
    case IPIX_SOURCE_SOLID:
      Fill(out, count, source->colour);
      return 0;
    case IPIX_SOURCE_LINEAR:
      return FillLinearSpan(source, x, y, count, out, coverage);
    case IPIX_SOURCE_RADIAL:
      return FillRadialSpan(source, x, y, count, out, coverage);
    case IPIX_SOURCE_CONICAL:
      return FillConicalSpan(source, x, y, count, out, coverage);
    default:
      return IPIX_SOURCE_UNKNOWN;
  }
}

void SetRadialSource(XSOURCE* source, XPOINT c1, XPOINT c2, int32_t r1, int32_t r2,
                     const XGRADIENTSTOP* stops) {
  source->kind = IPIX_SOURCE_RADIAL;
  source->matrix = nullptr;
  source->horizon = 0;
  source->sampler = nullptr;
  source->gradient = {IPIX_SPREAD_PAD, 0, 3, stops};
  XRADIALGRADIENT& g = source->radial;
  g.c1 = c1;
  g.r1 = r1;
  g.c2 = c2;
  g.r2 = r2;
  // Differences in wrapping 32-bit arithmetic, as the record keeps them.
  g.cdx = static_cast<int32_t>(static_cast<uint32_t>(c2.x) - static_cast<uint32_t>(c1.x));
  g.cdy = static_cast<int32_t>(static_cast<uint32_t>(c2.y) - static_cast<uint32_t>(c1.y));
  g.dr = static_cast<int32_t>(static_cast<uint32_t>(r2) - static_cast<uint32_t>(r1));
  // Each square is at most 2^62 but two of them may reach 2^63, so the sum is kept unsigned and the
  // difference is taken in the direction that cannot wrap; the one rounding to double stays last.
  const uint64_t centres =
      static_cast<uint64_t>(int64_t{g.cdx} * g.cdx) + static_cast<uint64_t>(int64_t{g.cdy} * g.cdy);
  const uint64_t radii = static_cast<uint64_t>(int64_t{g.dr} * g.dr);
  g.a = centres >= radii ? static_cast<double>(centres - radii) : -static_cast<double>(radii - centres);
  g.inv_a = centres == radii ? 0.0 : 65536.0 / g.a;
  g.mindr = r1 * -65536.0;
}

void PrepareSource(XSOURCE* source) {
  source->horizon = 0;
  switch (source->kind) {
    case IPIX_SOURCE_BITMAP:
      source->sampler = nullptr;
      if (source->bitmap == nullptr) return;
      source->bitmap->flags &= ~IPIX_FLAG_WRAP_MASK;
      source->bitmap->mask = 0;
      source->sampler = SelectSampler(source->bitmap, source->matrix);
      return;
    case IPIX_SOURCE_LINEAR:
    case IPIX_SOURCE_RADIAL:
    case IPIX_SOURCE_CONICAL:
      source->gradient.spread = IPIX_SPREAD_NONE;
      source->gradient.outside = 0;
      return;
    default:
      return;
  }
}

void InitGradientWalker(XGRADIENTWALKER* walker, const XGRADIENT* gradient) {
  *walker = {};
  walker->gradient = *gradient;
  walker->left = 0;
  walker->right = 65536;
  walker->refresh = 1;
}

void LocateGradientSegment(XGRADIENTWALKER* walker, int64_t p) {
  const XGRADIENT& g = walker->gradient;
  if (!HasStops(g)) {
    SetSegment(walker, {IPIX_GRADIENT_BEFORE, g.outside}, {IPIX_GRADIENT_AFTER, g.outside});
    return;
  }
  const XGRADIENTSTOP& first = g.stops[0];
  const XGRADIENTSTOP& last = g.stops[g.count - 1];
  switch (g.spread) {
    case IPIX_SPREAD_REPEAT: {
      const int64_t f = p & 65535;
      const int32_t i = SearchStops(g, f);
      XGRADIENTEND left =
          i == 0 ? XGRADIENTEND{int64_t{last.position} - 65536, last.colour} : StopEnd(g.stops[i - 1]);
      XGRADIENTEND right =
          i == g.count ? XGRADIENTEND{int64_t{first.position} + 65536, first.colour} : StopEnd(g.stops[i]);
      left.position = Shift(left.position, p - f);
      right.position = Shift(right.position, p - f);
      SetSegment(walker, left, right);
      return;
    }
    case IPIX_SPREAD_REFLECT: {
      const bool odd = (p & 65536) != 0;
      int64_t f = p & 65535;
      if (odd) f = 65536 - f;
      const int32_t i = SearchStops(g, f);
      XGRADIENTEND left =
          i == 0 ? XGRADIENTEND{-int64_t{first.position}, first.colour} : StopEnd(g.stops[i - 1]);
      XGRADIENTEND right =
          i == g.count ? XGRADIENTEND{131072 - int64_t{last.position}, last.colour} : StopEnd(g.stops[i]);
      if (odd) {
        const XGRADIENTEND mirrored_left = {65536 - right.position, right.colour};
        right = {65536 - left.position, left.colour};
        left = mirrored_left;
        f = p & 65535;
      }
      left.position = Shift(left.position, p - f);
      right.position = Shift(right.position, p - f);
      SetSegment(walker, left, right);
      return;
    }
    default: {
      const bool pad = g.spread == IPIX_SPREAD_PAD;
      const int32_t i = SearchStops(g, p);
      if (i == 0) {
        const uint32_t colour = pad ? first.colour : g.outside;
        SetSegment(walker, {IPIX_GRADIENT_BEFORE, colour}, {first.position, colour});
      } else if (i == g.count) {
        const uint32_t colour = pad ? last.colour : g.outside;
        SetSegment(walker, {last.position, colour}, {IPIX_GRADIENT_AFTER, colour});
      } else {
        SetSegment(walker, StopEnd(g.stops[i - 1]), StopEnd(g.stops[i]));
      }
      return;
    }
  }
}

uint32_t GradientColourAt(XGRADIENTWALKER* walker, int64_t p) {
  if (walker->refresh != 0 || p < walker->left || p >= walker->right) LocateGradientSegment(walker, p);
  if (walker->left_colour == walker->right_colour) return walker->left_colour;
  // A 32-bit product of the low words, shifted arithmetically: 0 to 256 inside the segment.
  const uint32_t offset = static_cast<uint32_t>(p) - static_cast<uint32_t>(walker->left);
  const uint32_t t =
      static_cast<uint32_t>(static_cast<int32_t>(offset * static_cast<uint32_t>(walker->factor)) >> 16);
  const uint32_t rb = ((walker->right_rb * t + walker->left_rb * (256 - t)) >> 8) & 0xFF00FFu;
  const uint32_t ag = (walker->right_ag * t + walker->left_ag * (256 - t)) & 0xFF00FF00u;
  return ag | rb;
}

int32_t FillLinearSpan(const XSOURCE* source, int32_t x, int32_t y, int32_t count, uint32_t* out,
                       const uint8_t* coverage) {
  XGRADIENTWALKER walker;
  XVECTOR start, step;
  if (const int32_t code = StartGradient(source, x, y, &walker, &start, &step); code != 0) return code;
  const XLINEARGRADIENT& g = source->linear;
  const double dx = static_cast<double>(int64_t{g.p2.x} - g.p1.x),
               dy = static_cast<double>(int64_t{g.p2.y} - g.p1.y);
  const double length = dx * dx + dy * dy;
  const double origin = g.p1.x * dx + g.p1.y * dy;
  // The point's projection onto P1 to P2, in 16.16.
  const auto position = [&](double px, double py, double pw) {
    return Truncate64(kTwoTo32 * ((px * dx + py * dy) - (pw / 65536) * origin) / (pw * length));
  };
  if (length == 0 || (step.w == 0 && start.w == 0)) {
    Fill(out, count, GradientColourAt(&walker, 0));
    return 0;
  }
  if (step.w == 0) {
    const int64_t t0 = position(start.x, start.y, start.w);
    const double dt = kTwoTo32 * (step.x * dx + step.y * dy) / (start.w * length);
    if (Truncate64(dt) == 0) {
      Fill(out, count, GradientColourAt(&walker, t0));
      return 0;
    }
    for (int32_t i = 0; i < count; ++i)
      if (InSpan(coverage, i)) out[i] = GradientColourAt(&walker, SaturatingAdd(t0, Truncate64(i * dt)));
    return 0;
  }
  // A pixel whose w is 0 takes the position of the one before it.
  int64_t t = 0;
  WalkProjective(start, step, count, coverage, out, [&](int64_t px, int64_t py, int64_t pw) {
    if (pw != 0) t = position(static_cast<double>(px), static_cast<double>(py), static_cast<double>(pw));
    return GradientColourAt(&walker, t);
  });
  return 0;
}

int32_t FillRadialSpan(const XSOURCE* source, int32_t x, int32_t y, int32_t count, uint32_t* out,
                       const uint8_t* coverage) {
  XGRADIENTWALKER walker;
  XVECTOR start, step;
  if (const int32_t code = StartGradient(source, x, y, &walker, &start, &step); code != 0) return code;
  const XRADIALGRADIENT& g = source->radial;
  const RadialColours colours(source, &walker);
  if (step.w == 0 && start.w == 65536) {
    // The quadratic's terms stepped exactly in 64-bit integers; their products wrap rather than
    // overflow, which only points beyond any bitmap could make them do.
    const auto mul = [](int64_t a, int64_t b) {
      return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
    };
    const auto add = [](int64_t a, int64_t b) {
      return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
    };
    const int64_t px = int64_t{start.x} - g.c1.x, py = int64_t{start.y} - g.c1.y, sx = step.x, sy = step.y;
    int64_t b = add(add(mul(px, g.cdx), mul(py, g.cdy)), mul(g.r1, g.dr));
    int64_t q = add(add(mul(px, px), mul(py, py)), -mul(g.r1, g.r1));
    const int64_t db = add(mul(sx, g.cdx), mul(sy, g.cdy));
    int64_t dq = add(mul(add(2 * px, sx), sx), mul(add(2 * py, sy), sy));
    const int64_t ddq = mul(2, add(mul(sx, sx), mul(sy, sy)));
    for (int32_t i = 0; i < count; ++i) {
      if (InSpan(coverage, i)) out[i] = colours.At(static_cast<double>(b), static_cast<double>(q));
      b = add(b, db);
      q = add(q, dq);
      dq = add(dq, ddq);
    }
    return 0;
  }
  WalkProjective(start, step, count, coverage, out, [&](int64_t px, int64_t py, int64_t pw) {
    if (pw == 0) return source->horizon;
    const double scale = 65536.0 / static_cast<double>(pw);
    const double rx = px * scale - g.c1.x, ry = py * scale - g.c1.y;
    const double b = rx * g.cdx + ry * g.cdy + static_cast<double>(g.r1) * g.dr;
    const double q = rx * rx + ry * ry - static_cast<double>(g.r1) * g.r1;
    return colours.At(b, q);
  });
  return 0;
}

int32_t FillConicalSpan(const XSOURCE* source, int32_t x, int32_t y, int32_t count, uint32_t* out,
                        const uint8_t* coverage) {
  XGRADIENTWALKER walker;
  XVECTOR start, step;
  if (const int32_t code = StartGradient(source, x, y, &walker, &start, &step); code != 0) return code;
  const XCONICALGRADIENT& g = source->conical;
  if (!std::isfinite(g.angle)) return IPIX_SOURCE_BAD_ANGLE;
  const double cx = g.centre.x / 65536.0, cy = g.centre.y / 65536.0;
  const auto colour = [&](double px, double py) {
    const double a = ReduceAngle(Rounded(Rounded(std::atan2(py, px)) + g.angle));
    return GradientColourAt(&walker, Truncate64(Rounded(1 - Rounded(a * kPerTurn)) * 65536));
  };
  // Without a matrix, or with an affine one, the point steps in pixels.
  if (step.w == 0 && start.w == 65536) {
    double px = start.x / 65536.0 - cx, py = start.y / 65536.0 - cy;
    const double sx = step.x / 65536.0, sy = step.y / 65536.0;
    for (int32_t i = 0; i < count; ++i, px += sx, py += sy)
      if (InSpan(coverage, i)) out[i] = colour(px, py);
    return 0;
  }
  WalkProjective(start, step, count, coverage, out, [&](int64_t px, int64_t py, int64_t pw) {
    if (pw == 0) return colour(-cx, -cy);
    const double w = Rounded(static_cast<double>(pw));
    const auto from_centre = [w](int64_t v, double c) {
      return Rounded(Rounded(Rounded(static_cast<double>(v)) / w) - c);
    };
    return colour(from_centre(px, cx), from_centre(py, cy));
  });
  return 0;
}

}  // namespace KivLib
