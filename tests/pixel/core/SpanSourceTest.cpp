/*
 * Checks the 32-bit colours that gradient, solid and bitmap sources write for a row of pixels.
 * ColourAt evaluates one gradient position through a fresh walker, while Span runs a complete
 * source through GenerateSourceSpan over canary-filled words; the linear and radial tests hold the
 * second against the first, which tests the geometry apart from the interpolation. The radial and
 * bitmap tests call PrepareSource before drawing, because it changes how the outside is treated.
 * Sources hold their stops, matrices and bitmaps by pointer, so those must stay alive until the
 * last span.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "SamplerTestSupport.h"
#include "pixel/core/BitmapFormat.h"
#include "pixel/core/SpanSource.h"

namespace {

using namespace KivLib;
using PixelTest::BitmapPtr;

constexpr int32_t kOne = 65536;
// Fills the output words before a span is generated, so a word that still holds it was skipped.
constexpr uint32_t kCanary = 0xCDCDCDCD;

// The segments fall by different amounts, 0x20 and then 0x30, so a colour taken from the wrong one
// shows.
const XGRADIENTSTOP kThreeStops[] = {{0, 0xFF606060}, {32768, 0xFF404040}, {65535, 0xFF101010}};
const XGRADIENTSTOP kTwoStops[] = {{0, 0xFF000000}, {65536, 0xFFFFFFFF}};

// A new walker for each call carries no segment over from an earlier position, which makes the
// result a reference for a walker that is reused.
uint32_t ColourAt(const XGRADIENTSTOP* stops, int32_t count, int32_t spread, int64_t position,
                  uint32_t outside = 0x12345678) {
  const XGRADIENT gradient = {spread, outside, count, stops};
  XGRADIENTWALKER walker;
  InitGradientWalker(&walker, &gradient);
  return GradientColourAt(&walker, position);
}

TEST(GradientWalker, InterpolatesBetweenStops) {
  EXPECT_EQ(ColourAt(kThreeStops, 3, IPIX_SPREAD_PAD, 0), 0xFF606060u);
  // 16384 is halfway to the stop at 32768, so each channel is (0x60 + 0x40) / 2 = 0x50.
  EXPECT_EQ(ColourAt(kThreeStops, 3, IPIX_SPREAD_PAD, 16384), 0xFF505050u);
  EXPECT_EQ(ColourAt(kThreeStops, 3, IPIX_SPREAD_PAD, 32768), 0xFF404040u) << "a position on a stop";
  // One walker asked along the gradient finds each segment again.
  const XGRADIENT gradient = {IPIX_SPREAD_PAD, 0, 3, kThreeStops};
  XGRADIENTWALKER walker;
  InitGradientWalker(&walker, &gradient);
  // The positions go forward, back onto a stop, below the first stop and past the last, so the
  // walker must leave its current segment in both directions.
  for (int64_t p : {int64_t{0}, int64_t{16384}, int64_t{40000}, int64_t{32768}, int64_t{-5}, int64_t{70000}})
    EXPECT_EQ(GradientColourAt(&walker, p), ColourAt(kThreeStops, 3, IPIX_SPREAD_PAD, p)) << p;
}

TEST(GradientWalker, Spreads) {
  const struct {
    const char* what;
    const XGRADIENTSTOP* stops;
    int32_t count;
    int32_t spread;
    // Positions are 64-bit and may lie many periods out. Reflect folds odd periods back: 65536 +
    // 16384 = 81920 reads as 131072 - 81920 = 49152.
    int64_t position;
    uint32_t expected;
  } kCases[] = {
      {"none before the first stop", kThreeStops, 3, IPIX_SPREAD_NONE, -1, 0x12345678},
      {"none after the last stop", kThreeStops, 3, IPIX_SPREAD_NONE, 65537, 0x12345678},
      {"pad before the first stop", kThreeStops, 3, IPIX_SPREAD_PAD, -1, 0xFF606060},
      {"pad after the last stop", kThreeStops, 3, IPIX_SPREAD_PAD, 65537, 0xFF101010},
      {"pad far out", kThreeStops, 3, IPIX_SPREAD_PAD, INT64_MAX, 0xFF101010},
      {"repeat one period on", kThreeStops, 3, IPIX_SPREAD_REPEAT, 65536 + 16384,
       ColourAt(kThreeStops, 3, IPIX_SPREAD_REPEAT, 16384)},
      {"repeat one period back", kThreeStops, 3, IPIX_SPREAD_REPEAT, 16384 - 65536,
       ColourAt(kThreeStops, 3, IPIX_SPREAD_REPEAT, 16384)},
      {"reflect one period on", kTwoStops, 2, IPIX_SPREAD_REFLECT, 65536 + 16384,
       ColourAt(kTwoStops, 2, IPIX_SPREAD_REFLECT, 65536 - 16384)},
      {"reflect two periods on", kTwoStops, 2, IPIX_SPREAD_REFLECT, 2 * 65536 + 16384,
       ColourAt(kTwoStops, 2, IPIX_SPREAD_REFLECT, 16384)},
      {"reflect before 0", kTwoStops, 2, IPIX_SPREAD_REFLECT, -16384,
       ColourAt(kTwoStops, 2, IPIX_SPREAD_REFLECT, 16384)},
      {"no stops gives the outside colour", kTwoStops, 0, IPIX_SPREAD_PAD, 100, 0x12345678},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(ColourAt(c.stops, c.count, c.spread, c.position), c.expected) << c.what;
  // Without this difference the reflect cases could not tell a folded position from a repeated
  // one.
  EXPECT_NE(ColourAt(kTwoStops, 2, IPIX_SPREAD_REFLECT, 16384),
            ColourAt(kTwoStops, 2, IPIX_SPREAD_REFLECT, 49152));
}

XSOURCE LinearSource(XPOINT p1, XPOINT p2, const XGRADIENTSTOP* stops, int32_t count) {
  XSOURCE source = {};
  source.kind = IPIX_SOURCE_LINEAR;
  source.gradient = {IPIX_SPREAD_PAD, 0, count, stops};
  source.linear = {p1, p2};
  return source;
}

// An empty coverage vector is passed as null; otherwise it needs one byte per pixel of the span.
std::vector<uint32_t> Span(const XSOURCE& source, int32_t x, int32_t y, int32_t count,
                           const std::vector<uint8_t>& coverage = {}, int32_t* code = nullptr) {
  std::vector<uint32_t> out(count, kCanary);
  const int32_t result =
      GenerateSourceSpan(&source, x, y, count, out.data(), coverage.empty() ? nullptr : coverage.data());
  if (code != nullptr) *code = result;
  return out;
}

TEST(LinearSource, ProjectsOntoTheLine) {
  const XSOURCE source = LinearSource({0, 0}, {100 * kOne, 0}, kTwoStops, 2);
  const std::vector<uint8_t> coverage = {255, 0, 255, 255, 255};
  const std::vector<uint32_t> span = Span(source, 10, 3, 5, coverage);
  for (int32_t i = 0; i < 5; ++i) {
    // The centre of pixel x lies at x + 0.5, and half a pixel of a 100-pixel line is 327 in
    // gradient units. For x = 10 this gives 6553 + 327 = 6880 against an exact 6881.28; one grey
    // level spans about 257 positions, so the truncation does not change the colour.
    const uint32_t expected =
        coverage[i] == 0 ? kCanary : ColourAt(kTwoStops, 2, IPIX_SPREAD_PAD, (10 + i) * 65536 / 100 + 327);
    EXPECT_EQ(span[i], expected) << i;
  }
  // The same line through a matrix that scales w: the same colours.
  XSOURCE scaled = source;
  // x, y and w all double, so dividing by w gives back the untransformed point.
  const XMATRIX doubled = {{{2 * kOne, 0, 0}, {0, 2 * kOne, 0}, {0, 0, 2 * kOne}}};
  scaled.matrix = &doubled;
  EXPECT_EQ(Span(scaled, 10, 3, 5, coverage), span);
  // The 1 in the bottom row makes w grow with x, so the division differs from pixel to pixel.
  const XMATRIX tilted = {{{kOne, 0, 0}, {0, kOne, 0}, {1, 0, kOne}}};
  scaled.matrix = &tilted;
  EXPECT_EQ(Span(scaled, 10, 3, 5, coverage)[1], kCanary) << "a projective span skips uncovered pixels";
}

TEST(LinearSource, EqualEndsPaintTheColourAtZero) {
  // A line of no length has no direction to project onto, so every pixel takes position 0. All
  // four words are written, even those with zero coverage.
  const XSOURCE source = LinearSource({5 * kOne, 5 * kOne}, {5 * kOne, 5 * kOne}, kThreeStops, 3);
  EXPECT_EQ(Span(source, 0, 0, 4, {0, 255, 0, 9}), std::vector<uint32_t>(4, 0xFF606060));
}

XSOURCE PreparedRadial() {
  XSOURCE source = {};
  SetRadialSource(&source, {50 * kOne, 50 * kOne}, {50 * kOne, 50 * kOne}, 10 * kOne, 30 * kOne, kThreeStops);
  // SetRadialSource leaves the spread at pad; this call turns it to none, without which the disc
  // and the surroundings would take the end colours.
  PrepareSource(&source);
  return source;
}

TEST(RadialSource, TransparentInsideTheInnerAndOutsideTheOuterCircle) {
  const XSOURCE source = PreparedRadial();
  EXPECT_EQ(source.gradient.spread, IPIX_SPREAD_NONE);
  // The row's centre lies half a pixel below the circles' centre. That puts pixel 70 at 20.506 px
  // rather than 20.5, about 20 positions further along, while one grey level in that segment is
  // some 680 positions wide.
  const std::vector<uint32_t> row = Span(source, 0, 50, 100);
  EXPECT_EQ(row[50], 0u);
  EXPECT_EQ(row[45], 0u);
  EXPECT_EQ(row[85], 0u);
  EXPECT_EQ(row[5], 0u);
  // Pixel 70's centre lies 20.5 px out: (20.5 - 10) / 20 of the way across the ring.
  EXPECT_EQ(row[70], ColourAt(kThreeStops, 3, IPIX_SPREAD_NONE, 34406, 0));
  // The centres of pixels 30 and 69 are both 19.5 px from the middle column line, one on each
  // side.
  EXPECT_EQ(row[30], row[69]);
  // The per-pixel path of a matrix that scales w gives the same colours.
  XSOURCE scaled = source;
  const XMATRIX doubled = {{{2 * kOne, 0, 0}, {0, 2 * kOne, 0}, {0, 0, 2 * kOne}}};
  scaled.matrix = &doubled;
  EXPECT_EQ(Span(scaled, 0, 50, 100), row);
}

TEST(RadialSource, SetUpKeepsTheQuadraticTerms) {
  XSOURCE source = {};
  // A leftover value that set-up has to overwrite.
  source.gradient.spread = 7;
  SetRadialSource(&source, {kOne, 2 * kOne}, {4 * kOne, 6 * kOne}, kOne, 3 * kOne, kThreeStops);
  EXPECT_EQ(source.kind, IPIX_SOURCE_RADIAL);
  EXPECT_EQ(source.gradient.spread, IPIX_SPREAD_PAD);
  EXPECT_EQ(source.gradient.count, 3);
  EXPECT_EQ(source.radial.cdx, 3 * kOne);
  EXPECT_EQ(source.radial.cdy, 4 * kOne);
  EXPECT_EQ(source.radial.dr, 2 * kOne);
  // In pixels, a = 3 * 3 + 4 * 4 - 2 * 2 = 21: the squared distance of the centres less the
  // squared difference of the radii.
  EXPECT_EQ(source.radial.a, 21.0 * kOne * kOne);
  EXPECT_EQ(source.radial.inv_a, kOne / (21.0 * kOne * kOne));
  EXPECT_EQ(source.radial.mindr, -1.0 * kOne * kOne);
}

TEST(ConicalSource, PositionsByAngle) {
  // Black at 0, red exactly at 3/4, blue at the end: the colour shows whether t is exactly 49152.
  const XGRADIENTSTOP stops[] = {{0, 0xFF000000}, {49152, 0xFFFF0000}, {65536, 0xFF0000FF}};
  XSOURCE source = {};
  source.kind = IPIX_SOURCE_CONICAL;
  source.gradient = {IPIX_SPREAD_PAD, 0, 3, stops};
  // The centre is that of pixel (10, 10), so pixels in column 10 or row 10 lie exactly on an axis.
  source.conical = {{10 * kOne + kOne / 2, 10 * kOne + kOne / 2}, 0.0};
  EXPECT_EQ(Span(source, 10, 20, 1)[0], 0xFFFF0000u) << "straight below the centre";
  // On the axis itself the position is at the end of the gradient, close to pure blue. One row up,
  // the angle is about 0.01 radian, position 104, where red has not yet reached one level.
  const uint32_t below_axis = Span(source, 110, 10, 1)[0];
  EXPECT_GE(below_axis & 0xFF, 250u);
  EXPECT_LE((below_axis >> 16) & 0xFF, 5u);
  EXPECT_EQ(Span(source, 110, 9, 1)[0] & 0xFFFFFF, 0u) << "just above the axis starts over at black";
  // A start angle of whole turns changes nothing, however many.
  const std::vector<uint32_t> row = Span(source, 0, 13, 21);
  // Row 13 runs 3 px below the centre and so never crosses the seam, where a tiny rounding error
  // would swap blue for black. Elsewhere such an error costs one level at most, which the
  // tolerance allows.
  for (double angle : {8 * 6.283185307179586, -3 * 6.283185307179586}) {
    source.conical.angle = angle;
    const std::vector<uint32_t> turned = Span(source, 0, 13, 21);
    for (size_t i = 0; i < row.size(); ++i)
      EXPECT_NEAR(static_cast<double>(turned[i] & 0xFF), static_cast<double>(row[i] & 0xFF), 1.0) << angle;
  }
  // Subtracting one turn from a number this large leaves it unchanged, so a loop of subtractions
  // would not end.
  source.conical.angle = 1e300;
  int32_t code = 1;
  Span(source, 0, 0, 3, {}, &code);
  EXPECT_EQ(code, 0) << "an angle of many turns is reduced, not stepped down";
}

// Every failure writes nothing.
TEST(SpanSources, FailureCodes) {
  // The offset is almost 32768 px. Added to the start at x = 30000 it passes the 16.16 range, so
  // the first pixel cannot be mapped.
  const XMATRIX unmappable = {{{kOne, 0, 0x7FFFFFFF}, {0, kOne, 0}, {0, 0, kOne}}};
  XSOURCE bitmap = {};
  bitmap.kind = IPIX_SOURCE_BITMAP;
  XSOURCE unknown = {};
  unknown.kind = 7;
  // A null pointer with a count and a valid pointer with count 0 must each be refused.
  XSOURCE no_stops = LinearSource({0, 0}, {kOne, 0}, nullptr, 3);
  XSOURCE zero_stops = LinearSource({0, 0}, {kOne, 0}, kTwoStops, 0);
  XSOURCE linear = LinearSource({0, 0}, {kOne, 0}, kTwoStops, 2);
  linear.matrix = &unmappable;
  XSOURCE radial = PreparedRadial();
  radial.matrix = &unmappable;
  XSOURCE conical = {};
  conical.kind = IPIX_SOURCE_CONICAL;
  conical.gradient = {IPIX_SPREAD_PAD, 0, 2, kTwoStops};
  conical.matrix = &unmappable;
  XSOURCE endless = conical;
  // The copied matrix has to go, or the unmapped start could be reported instead of the angle.
  endless.matrix = nullptr;
  endless.conical.angle = INFINITY;
  const struct {
    const char* what;
    const XSOURCE* source;
    int32_t code;
  } kCases[] = {
      {"bitmap never prepared", &bitmap, IPIX_SOURCE_UNPREPARED},
      {"unknown kind", &unknown, IPIX_SOURCE_UNKNOWN},
      {"null stops", &no_stops, IPIX_SOURCE_NO_STOPS},
      {"no stops", &zero_stops, IPIX_SOURCE_NO_STOPS},
      {"linear start unmapped", &linear, IPIX_SOURCE_UNMAPPED},
      {"radial start unmapped", &radial, IPIX_SOURCE_UNMAPPED},
      {"conical start unmapped", &conical, IPIX_SOURCE_UNMAPPED},
      {"conical angle not finite", &endless, IPIX_SOURCE_BAD_ANGLE},
  };
  for (const auto& c : kCases) {
    int32_t code = 0;
    EXPECT_EQ(Span(*c.source, 30000, 0, 4, {}, &code), std::vector<uint32_t>(4, kCanary)) << c.what;
    EXPECT_EQ(code, c.code) << c.what;
  }
  // Zero coverage would keep the canary in a gradient span that honours it; here all three words
  // are written.
  XSOURCE solid = {};
  solid.kind = IPIX_SOURCE_SOLID;
  solid.colour = 0x80102030;
  EXPECT_EQ(Span(solid, 0, 0, 3, {0, 0, 0}), std::vector<uint32_t>(3, 0x80102030))
      << "solid ignores coverage";
}

TEST(BitmapSource, PreparationMakesTheOutsideTransparent) {
  std::mt19937 rng(4);
  BitmapPtr bitmap =
      PixelTest::MakeSource(IPIX_FMT_A8R8G8B8, 4, 3, rng, IPIX_WRAP_CLAMP, IPIX_FILTER_NEAREST, 0x12345678);
  XSOURCE source = {};
  source.kind = IPIX_SOURCE_BITMAP;
  source.bitmap = bitmap.get();
  source.rect = {0, 0, 4, 3};
  // Preparation changes the caller's bitmap itself: clamp becomes none and the border word becomes
  // 0.
  PrepareSource(&source);
  EXPECT_EQ(GetWrapMode(bitmap.get()), IPIX_WRAP_NONE);
  EXPECT_EQ(bitmap->mask, 0u);
  ASSERT_NE(source.sampler, nullptr);
  // The span covers x = -2 to 5, so two transparent words stand on each side of the four pixels.
  std::vector<uint32_t> expected = {0, 0};
  for (int32_t x = 0; x < 4; ++x) expected.push_back(PixelTest::PixelAt(bitmap.get(), x, 1));
  expected.insert(expected.end(), {0, 0});
  int32_t code = 1;
  EXPECT_EQ(Span(source, -2, 1, 8, {}, &code), expected);
  EXPECT_EQ(code, 0);
}

}  // namespace
