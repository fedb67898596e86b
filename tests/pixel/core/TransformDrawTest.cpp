#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "SamplerTestSupport.h"
#include "pixel/core/BitmapFormat.h"
#include "pixel/core/KernelLookup.h"
#include "pixel/core/PixelStartup.h"
#include "pixel/core/Rasterizer.h"
#include "pixel/core/SamplerTable.h"
#include "pixel/core/TransformDraw.h"
#include "pixel/kernels/CpuFeatures.h"
#include "pixel/kernels/PixelTables.h"
#include "support/BilinearReference.h"

namespace {

using namespace KivLib;
using PixelTest::BitmapPtr;
using PixelTest::Centre;
using PixelTest::MakeSolid;
using PixelTest::PixelAt;
using PixelTest::Pixels;
using PixelTest::SetPixel;

constexpr int32_t kOne = 65536;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;

XPOINT Px(double x, double y) {
  return {static_cast<int32_t>(std::lround(x * kOne)), static_cast<int32_t>(std::lround(y * kOne))};
}

// An axis-aligned quad over the pixels [x0, x1) x [y0, y1), in the corner order of a draw.
void Rectangle(double x0, double y0, double x1, double y1, XPOINT quad[4]) {
  quad[0] = Px(x0, y0);
  quad[1] = Px(x0, y1);
  quad[2] = Px(x1, y1);
  quad[3] = Px(x1, y0);
}

TEST(DrawTransformedBitmap, WholePixelQuadIsABlitAndHalfPixelIsSampled) {
  std::mt19937 rng(12);
  BitmapPtr source = PixelTest::MakeSource(IPIX_FMT_A8R8G8B8, 5, 4, rng);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 5; ++x) SetPixel(source.get(), x, y, PixelAt(source.get(), x, y) | 0xFF000000u);
  BitmapPtr dest = MakeSolid(12, 10, kBlack);
  XPOINT quad[4];
  Rectangle(3, 2, 8, 6, quad);
  ASSERT_EQ(DrawTransformedBitmap(dest.get(), quad, source.get(), nullptr, 0xFFFFFFFF, 0), 0);
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 12; ++x) {
      const bool inside = x >= 3 && x < 8 && y >= 2 && y < 6;
      ASSERT_EQ(PixelAt(dest.get(), x, y), inside ? PixelAt(source.get(), x - 3, y - 2) : kBlack)
          << x << "," << y;
    }
  }
  BitmapPtr shifted = MakeSolid(12, 10, kBlack);
  Rectangle(3.5, 2, 8.5, 6, quad);
  ASSERT_EQ(DrawTransformedBitmap(shifted.get(), quad, source.get(), nullptr, 0xFFFFFFFF, 0), 0);
  // Pixel (4, 3) samples source (1, 1.5): halfway between columns 0 and 1 of row 1.
  const uint32_t p01 = PixelAt(source.get(), 0, 1), p11 = PixelAt(source.get(), 1, 1);
  EXPECT_EQ(PixelAt(shifted.get(), 4, 3), kivtest::BilinearReference(p01, p11, 0, 0, 128, 0));
  // Pixel (3, 3) is half covered and samples source (0, 1.5): halfway between the border word 0
  // left of the source and column 0, which halves every channel, alpha included. That sample goes
  // over black with the column's coverage, which the same quad gives an opaque white source
  // clamped at its edges. The perspective matrix may place the sample a 1/65536 pixel off the
  // exact half, one step of the fraction, so each channel may differ by one.
  const uint32_t halved = (p01 >> 1) & 0x7F7F7F7Fu;
  EXPECT_EQ(halved, kivtest::BilinearReference(0, p01, 0, 0, 128, 0));
  BitmapPtr white = MakeSolid(5, 4, kWhite);
  PixelTest::SetSampling(white.get(), IPIX_WRAP_CLAMP, 0);
  BitmapPtr covered = MakeSolid(12, 10, kBlack);
  ASSERT_EQ(DrawTransformedBitmap(covered.get(), quad, white.get(), nullptr, 0xFFFFFFFF, 0), 0);
  const uint8_t coverage = static_cast<uint8_t>(PixelAt(covered.get(), 3, 3) & 0xFF);
  EXPECT_GT(coverage, 96);
  EXPECT_LT(coverage, 160);
  uint32_t edge = kBlack;
  LookupBlend(IPIX_FMT_A8R8G8B8, IPIX_OP_OVER)(reinterpret_cast<uint8_t*>(&edge), 0, 1, &halved, &coverage,
                                               nullptr);
  const uint32_t drawn = PixelAt(shifted.get(), 3, 3);
  for (int shift = 0; shift < 32; shift += 8)
    EXPECT_NEAR(static_cast<int>(drawn >> shift & 0xFF), static_cast<int>(edge >> shift & 0xFF), 1)
        << "the half-covered edge pixel " << std::hex << drawn << " against " << edge << ", channel at "
        << shift;
}

// The whole-pixel path composites by the flags as the destination's compositors do, or stores.
TEST(DrawTransformedBitmap, WholePixelModes) {
  const auto composite = [](int32_t op, uint32_t dest, uint32_t source) {
    LookupBlend(IPIX_FMT_A8R8G8B8, op)(reinterpret_cast<uint8_t*>(&dest), 0, 1, &source, nullptr, nullptr);
    return dest;
  };
  const struct {
    int32_t flags;
    uint32_t colour;
    uint32_t expected;
  } kCases[] = {
      {0, 0xFFFFFFFF, composite(IPIX_OP_OVER, 0xFF404040, 0x80FFFFFF)},
      {IPIX_DRAW_ADD, 0xFFFFFFFF, composite(IPIX_OP_ADD, 0xFF404040, 0x80FFFFFF)},
      {IPIX_DRAW_COPY, 0xFFFFFFFF, 0x80FFFFFF},
      {IPIX_DRAW_COPY, 0xFF808080, 0x80808080},
  };
  for (const auto& c : kCases) {
    BitmapPtr source = MakeSolid(2, 2, 0x80FFFFFF);
    BitmapPtr dest = MakeSolid(4, 4, 0xFF404040);
    XPOINT quad[4];
    Rectangle(1, 1, 3, 3, quad);
    ASSERT_EQ(DrawTransformedBitmap(dest.get(), quad, source.get(), nullptr, c.colour, c.flags), 0);
    EXPECT_EQ(PixelAt(dest.get(), 2, 2), c.expected) << "flags " << c.flags;
    EXPECT_EQ(PixelAt(dest.get(), 0, 0), 0xFF404040u);
  }
}

TEST(DrawTransformedBitmap, RefusedQuadsDrawNothing) {
  BitmapPtr source = MakeSolid(4, 4, kWhite);
  const struct {
    const char* what;
    XPOINT quad[4];
    int32_t code;
  } kCases[] = {
      {"bow-tie", {Px(0, 0), Px(4, 4), Px(0, 4), Px(4, 0)}, -2},
      {"collinear", {Px(0, 0), Px(1, 1), Px(2, 2), Px(3, 3)}, -3},
      {"outside the destination", {Px(20, 20), Px(20, 24), Px(24, 24.5), Px(24, 20)}, -4},
      {"whole pixels clipped away", {Px(20, 20), Px(20, 24), Px(24, 24), Px(24, 20)}, -1},
  };
  for (const auto& c : kCases) {
    BitmapPtr dest = MakeSolid(8, 8, kBlack);
    EXPECT_EQ(DrawTransformedBitmap(dest.get(), c.quad, source.get(), nullptr, 0xFFFFFFFF, 0), c.code)
        << c.what;
    EXPECT_EQ(Pixels(dest.get()), std::vector<uint32_t>(64, kBlack)) << c.what;
  }
  BitmapPtr dest = MakeSolid(8, 8, kBlack);
  XPOINT quad[4];
  Rectangle(1.5, 1, 5.5, 5, quad);
  const XRECT empty = {2, 2, 2, 4};
  EXPECT_EQ(DrawTransformedBitmap(dest.get(), quad, source.get(), &empty, 0xFFFFFFFF, 0), -6);
}

TEST(RotateScaleBitmap, AngleZeroPutsTheReferencePointOnTheDestinationPoint) {
  std::mt19937 rng(5);
  BitmapPtr source = PixelTest::MakeSource(IPIX_FMT_A8R8G8B8, 4, 4, rng);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x)
      SetPixel(source.get(), x, y, 0xFF000000u | static_cast<uint32_t>(y * 4 + x));
  BitmapPtr dest = MakeSolid(16, 16, kBlack);
  ASSERT_EQ(RotateScaleBitmap(dest.get(), source.get(), 6, 5, 1, 2, 1.0, 1.0, 0.0), 0);
  EXPECT_EQ(PixelAt(dest.get(), 6, 5), PixelAt(source.get(), 1, 2));
  EXPECT_EQ(PixelAt(dest.get(), 5, 3), PixelAt(source.get(), 0, 0));
  EXPECT_EQ(PixelAt(dest.get(), 8, 6), PixelAt(source.get(), 3, 3));
  EXPECT_EQ(PixelAt(dest.get(), 9, 5), kBlack);
}

TEST(RotateScaleBitmap, NinetyDegreesPutsTheTopEdgeOnTheLeft) {
  BitmapPtr source = MakeSolid(4, 4, 0xFF0000FF);
  for (int32_t x = 0; x < 4; ++x) SetPixel(source.get(), x, 0, 0xFFFF0000);
  PixelTest::SetSampling(source.get(), IPIX_WRAP_CLAMP, IPIX_FILTER_NEAREST);
  BitmapPtr dest = MakeSolid(20, 20, kBlack);
  ASSERT_EQ(RotateScaleBitmap(dest.get(), source.get(), 10, 10, 2, 2, 1.0, 1.0, 90.0), 0);
  for (int32_t y = 8; y < 12; ++y) {
    EXPECT_EQ(PixelAt(dest.get(), 8, y), 0xFFFF0000u) << y;
    for (int32_t x = 9; x < 12; ++x) EXPECT_EQ(PixelAt(dest.get(), x, y), 0xFF0000FFu) << x << "," << y;
  }
  EXPECT_EQ(PixelAt(dest.get(), 7, 9), kBlack);
}

// The sampling kernels a drawing runs through: the portable ones, the SSE2 forms, or the AVX2
// forms where this processor has them. Holds the processor probe to that choice for its lifetime.
enum class KernelForm { kPortable, kSse2, kAvx2 };

class HeldForm {
 public:
  explicit HeldForm(KernelForm form) {
    static const uint32_t kNone = 0, kSse2 = IPIX_CPU_MMX | IPIX_CPU_SSE | IPIX_CPU_SSE2;
    // A forced feature word never answers AVX2, so the AVX2 forms run on the processor's own.
    ForceCpuFeature(form == KernelForm::kPortable ? &kNone : form == KernelForm::kSse2 ? &kSse2 : nullptr);
    ResetPixelStartup();
  }
  ~HeldForm() {
    ForceCpuFeature(nullptr);
    ResetPixelStartup();
  }
  HeldForm(const HeldForm&) = delete;
  HeldForm& operator=(const HeldForm&) = delete;
};

// Smooth turns of small 32-bit pictures, also enlarged four times so that the inside runs reach the
// AVX2 form's eight pixels: every form of the sampling kernels draws the portable version's bytes.
// The sanitizer build stops on any report, so a tap pointer formed from a null row fails here.
TEST(RotateScaleBitmap, SmoothTurnsOfSmall32BitPicturesAgreeInEveryForm) {
  const struct {
    KernelForm form;
    const char* name;
    bool (*available)();
  } kForms[] = {{KernelForm::kPortable, "portable", [] { return true; }},
                {KernelForm::kSse2, "SSE2", [] { return CpuHasSse2(); }},
                {KernelForm::kAvx2, "AVX2", [] { return CpuHasAvx2(); }}};
  std::mt19937 rng(59);
  for (int32_t format : {IPIX_FMT_A8R8G8B8, IPIX_FMT_X8R8G8B8}) {
    for (int32_t side : {1, 8}) {
      BitmapPtr source = PixelTest::MakeSource(format, side, side, rng);
      ASSERT_EQ(GetFilter(source.get()), IPIX_FILTER_BILINEAR);
      for (double scale : {1.0, 4.0}) {
        for (double angle : {30.0, 90.0}) {
          std::vector<uint32_t> portable;
          for (const auto& f : kForms) {
            SCOPED_TRACE(testing::Message() << f.name << " format " << format << " side " << side << " scale "
                                            << scale << " angle " << angle);
            const HeldForm held(f.form);
            if (!f.available()) continue;
            BitmapPtr dest = MakeSolid(48, 48, 0xFF203040);
            ASSERT_EQ(RotateScaleBitmap(dest.get(), source.get(), 24, 24, side / 2.0, side / 2.0, scale,
                                        scale, angle),
                      0);
            ASSERT_NE(PixelAt(dest.get(), 24, 24), 0xFF203040u) << "the picture covers its centre";
            if (f.form == KernelForm::kPortable)
              portable = Pixels(dest.get());
            else
              EXPECT_EQ(Pixels(dest.get()), portable);
          }
        }
      }
    }
  }
}

TEST(FlipBitmap, ShadesByHowFarThePictureFacesAway) {
  const struct {
    double ax, ay, az;
    uint32_t centre;
  } kCases[] = {
      {60, 0, 0, 0xFF9F9F9F},
      {30, 0, 0, 0xFFE5E5E5},
      {0, 60, 0, 0xFF9F9F9F},
      {0, 0, 30, 0xFFFFFFFF},
  };
  for (const auto& c : kCases) {
    BitmapPtr source = MakeSolid(8, 8, kWhite);
    BitmapPtr dest = MakeSolid(40, 40, kBlack);
    ASSERT_EQ(FlipBitmap(dest.get(), source.get(), 20, 20, 0, 4, 4, 1.0, 1.0, c.ax, c.ay, c.az), 0);
    EXPECT_EQ(PixelAt(dest.get(), 20, 20), c.centre) << c.ax << " " << c.ay << " " << c.az;
    EXPECT_EQ(PixelAt(dest.get(), 2, 2), kBlack);
  }
}

// Corners that cannot be placed draw nothing: not finite, beyond 32767 px, or behind the eye.
TEST(FlipBitmap, UnplaceableCornersDrawNothing) {
  BitmapPtr source = MakeSolid(8, 8, kWhite);
  BitmapPtr dest = MakeSolid(16, 16, kBlack);
  const double nan = std::nan("");
  EXPECT_EQ(RotateScaleBitmap(dest.get(), source.get(), 8, 8, 4, 4, 1.0, 1.0, nan), IPIX_DRAW_CORNER_RANGE);
  EXPECT_EQ(RotateScaleBitmap(dest.get(), source.get(), 8, 8, 4, 4, 1e9, 1.0, 0.0), IPIX_DRAW_CORNER_RANGE);
  EXPECT_EQ(RotateScaleBitmap(dest.get(), source.get(), INFINITY, 8, 4, 4, 1.0, 1.0, 10.0),
            IPIX_DRAW_CORNER_RANGE);
  EXPECT_EQ(FlipBitmap(dest.get(), source.get(), 8, 8, -3, 4, 4, 1.0, 1.0, 45, 0, 0), IPIX_DRAW_CORNER_RANGE);
  EXPECT_EQ(FlipBitmap(dest.get(), source.get(), 8, 8, 0, -10000, 4, 1.0, 1.0, 0, 60, 0),
            IPIX_DRAW_CORNER_RANGE);
  EXPECT_EQ(FlipBitmap(dest.get(), source.get(), 8, 8, nan, 4, 4, 1.0, 1.0, 10, 10, 0),
            IPIX_DRAW_CORNER_RANGE);
  EXPECT_EQ(Pixels(dest.get()), std::vector<uint32_t>(256, kBlack));
}

// The widest work area that fits the 16384-byte stack area: 3268 px with 32-bit records, 3264 with
// 64-bit ones.
TEST(DrawTransformedBitmap, WorkWidthLimit) {
  int32_t widest = 0;
  while (TransformWorkSize(widest + 1) <= 16384) ++widest;
  EXPECT_EQ(widest, sizeof(void*) == 4 ? 3268 : 3264);
  BitmapPtr source = MakeSolid(2, 2, kWhite);
  PixelTest::SetSampling(source.get(), IPIX_WRAP_CLAMP, IPIX_FILTER_BILINEAR);
  for (int32_t width : {widest, widest + 1}) {
    BitmapPtr dest = MakeSolid(widest + 8, 3, kBlack);
    // Integer parts 2 to width - 2: widened by two pixels each way, the box is [0, width).
    XPOINT quad[4];
    Rectangle(2, 0.5, width - 2 + 0.5, 2.5, quad);
    EXPECT_EQ(DrawTransformedBitmapEx(dest.get(), quad, source.get(), nullptr, 0xFFFFFFFF, 0, nullptr),
              TransformWorkSize(width));
    const int32_t result = DrawTransformedBitmap(dest.get(), quad, source.get(), nullptr, 0xFFFFFFFF, 0);
    EXPECT_EQ(result, width == widest ? 0 : -1);
    EXPECT_EQ(PixelAt(dest.get(), 100, 1), width == widest ? kWhite : kBlack);
  }
}

// A slanted quad over an opaque white source that clamps at its edges, drawn with the caller's
// work area full of 0xCD.
struct SlantedDraw {
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> work;
  size_t start = 0;
  // The mask row: the last bytes of the work area laid out for the quad's 8-pixel-wide box.
  std::vector<uint8_t> MaskRow() const {
    const auto first = work.begin() + static_cast<ptrdiff_t>(start + TransformWorkSize(8) - 8);
    return {first, first + 8};
  }
};

SlantedDraw DrawSlanted(int32_t aa_mode, int32_t flags, uint32_t colour) {
  BitmapPtr source = MakeSolid(4, 4, colour);
  PixelTest::SetSampling(source.get(), IPIX_WRAP_CLAMP, IPIX_FILTER_BILINEAR);
  BitmapPtr dest = MakeSolid(12, 8, kBlack);
  dest->flags |= static_cast<uint32_t>(aa_mode) << IPIX_FLAG_AA_SHIFT;
  const XPOINT quad[4] = {Px(2.3, 1.2), Px(3.1, 6.6), Px(9.7, 6.1), Px(8.6, 0.7)};
  SlantedDraw result;
  result.work.assign(static_cast<size_t>(DrawTransformedBitmapEx(dest.get(), quad, source.get(), nullptr,
                                                                 0xFFFFFFFF, flags, nullptr)) +
                         8,
                     0xCD);
  // Aligned for the record the work area holds.
  result.start = (8 - reinterpret_cast<uintptr_t>(result.work.data()) % 8) % 8;
  uint8_t* work = result.work.data() + result.start;
  EXPECT_EQ(DrawTransformedBitmapEx(dest.get(), quad, source.get(), nullptr, 0xFFFFFFFF, flags, work), 0);
  result.pixels = Pixels(dest.get());
  return result;
}

TEST(DrawTransformedBitmap, AntialiasingOffGivesHardEdges) {
  const SlantedDraw soft = DrawSlanted(IPIX_AA_FINE, 0, kWhite);
  const SlantedDraw hard = DrawSlanted(IPIX_AA_OFF, 0, kWhite);
  int32_t hard_white = 0, soft_grey = 0;
  for (uint32_t p : hard.pixels) {
    EXPECT_TRUE(p == kWhite || p == kBlack) << std::hex << p;
    hard_white += p == kWhite;
  }
  for (uint32_t p : soft.pixels) soft_grey += p != kWhite && p != kBlack;
  EXPECT_GT(hard_white, 20);
  EXPECT_GT(soft_grey, 5);
  EXPECT_EQ(hard.MaskRow(), std::vector<uint8_t>(8, 0xCD)) << "the mask is never touched";
  EXPECT_EQ(soft.MaskRow(), std::vector<uint8_t>(8, 0)) << "the mask is cleared after each row";
}

TEST(DrawTransformedBitmap, CopyStoresEdgePixelsAtFullStrength) {
  const SlantedDraw copied = DrawSlanted(IPIX_AA_FINE, IPIX_DRAW_COPY, 0x80FFFFFF);
  const SlantedDraw blended = DrawSlanted(IPIX_AA_FINE, 0, 0x80FFFFFF);
  int32_t stored = 0, levels = 0;
  for (uint32_t p : copied.pixels) {
    EXPECT_TRUE(p == 0x80FFFFFF || p == kBlack) << std::hex << p;
    stored += p == 0x80FFFFFF;
  }
  for (size_t i = 0; i < blended.pixels.size(); ++i)
    if (copied.pixels[i] == 0x80FFFFFF)
      levels += blended.pixels[i] != blended.pixels[copied.pixels.size() / 2];
  EXPECT_GT(stored, 20);
  EXPECT_GT(levels, 3) << "blending would have given the edge pixels other levels";
}

TEST(SelectSampler, ByTransformClassWrapAndFilter) {
  std::mt19937 rng(1);
  const XMATRIX scale = {{{2 * kOne, 0, 5 * kOne}, {0, kOne / 2, 0}, {0, 0, kOne}}};
  const XMATRIX half_shift = {{{kOne, 0, kOne / 2}, {0, kOne, 0}, {0, 0, kOne}}};
  const XMATRIX turn = {{{0, -kOne, 0}, {kOne, 0, 0}, {0, 0, kOne}}};
  const struct {
    int32_t format, wrap, filter;
    const XMATRIX* matrix;
    IPIX_SAMPLER expected;
  } kCases[] = {
      {IPIX_FMT_A8R8G8B8, IPIX_WRAP_NONE, IPIX_FILTER_NEAREST, nullptr, SampleTranslate},
      {IPIX_FMT_A8R8G8B8, IPIX_WRAP_NONE, IPIX_FILTER_NEAREST, &half_shift, SampleTranslate},
      {IPIX_FMT_A8R8G8B8, IPIX_WRAP_NONE, IPIX_FILTER_BILINEAR, &half_shift, SampleScaleBilinear},
      {IPIX_FMT_R5G6B5, IPIX_WRAP_CLAMP, IPIX_FILTER_BILINEAR, &half_shift, IPIX_SAMPLER_R5G6B5},
      {IPIX_FMT_X8R8G8B8, IPIX_WRAP_CLAMP, IPIX_FILTER_NEAREST, &scale, SampleScaleNearest},
      {IPIX_FMT_X8R8G8B8, IPIX_WRAP_REPEAT, IPIX_FILTER_NEAREST, &scale, IPIX_SAMPLER_X8R8G8B8},
      {IPIX_FMT_A8R8G8B8, IPIX_WRAP_MIRROR, IPIX_FILTER_NEAREST, nullptr, IPIX_SAMPLER_A8R8G8B8},
      {IPIX_FMT_A8R8G8B8, IPIX_WRAP_NONE, IPIX_FILTER_BILINEAR, &turn, IPIX_SAMPLER_A8R8G8B8},
      {IPIX_FMT_P8R8G8B8, IPIX_WRAP_NONE, IPIX_FILTER_BILINEAR, &turn, SampleGeneric},
      {IPIX_FMT_A1, IPIX_WRAP_NONE, IPIX_FILTER_NEAREST, nullptr, SampleGeneric},
  };
  for (const auto& c : kCases) {
    BitmapPtr source = PixelTest::MakeSource(c.format, 4, 4, rng, c.wrap, c.filter);
    EXPECT_EQ(SelectSampler(source.get(), c.matrix), c.expected)
        << c.format << " " << c.wrap << " " << c.filter;
  }
  BitmapPtr odd(CreateBitmap(4, 4, 12));
  odd->flags = 0;
  EXPECT_EQ(SelectSampler(odd.get(), nullptr), nullptr);
}

// A matrix classed as a translation that carries a trace of perspective leaves, far from the
// origin, a line whose step is no longer one pixel once w is divided out; the span is then read by
// the format's own sampler instead of stopping the program.
TEST(SampleSpan, PerspectiveTraceFallsBackFromTranslation) {
  std::mt19937 rng(2);
  BitmapPtr source =
      PixelTest::MakeSource(IPIX_FMT_A8R8G8B8, 64, 4, rng, IPIX_WRAP_REPEAT, IPIX_FILTER_NEAREST);
  const XMATRIX matrix = {{{kOne, 0, 0}, {0, kOne, 0}, {1, 0, kOne}}};
  ASSERT_EQ(SelectSampler(source.get(), &matrix), SampleTranslate);
  std::vector<uint32_t> fast(16), generic(16);
  ASSERT_EQ(SampleSpan(source.get(), 3000, 1, 16, fast.data(), &matrix, SampleTranslate, nullptr, nullptr),
            0);
  ASSERT_EQ(SampleSpan(source.get(), 3000, 1, 16, generic.data(), &matrix, SampleGeneric, nullptr, nullptr),
            0);
  EXPECT_EQ(fast, generic);
}

TEST(SampleSpan, MapsPixelCentresAndRefusesUnmappableStarts) {
  std::mt19937 rng(3);
  BitmapPtr source =
      PixelTest::MakeSource(IPIX_FMT_A8R8G8B8, 8, 8, rng, IPIX_WRAP_NONE, IPIX_FILTER_NEAREST, 7);
  const XMATRIX doubled = {{{2 * kOne, 0, 0}, {0, 2 * kOne, 0}, {0, 0, 2 * kOne}}};
  std::vector<uint32_t> plain(6), scaled(6);
  SampleSpan(source.get(), 1, 2, 6, plain.data(), nullptr, SampleGeneric, nullptr, nullptr);
  SampleSpan(source.get(), 1, 2, 6, scaled.data(), &doubled, SampleGeneric, nullptr, nullptr);
  EXPECT_EQ(plain, scaled);
  EXPECT_EQ(plain[0], PixelAt(source.get(), 1, 2));
  const XMATRIX far = {{{kOne, 0, 0x7FFFFFFF}, {0, kOne, 0}, {0, 0, kOne}}};
  std::vector<uint32_t> out(4, 0xCDCDCDCD);
  EXPECT_EQ(SampleSpan(source.get(), 30000, 0, 4, out.data(), &far, SampleGeneric, nullptr, nullptr), -1);
  EXPECT_EQ(out, std::vector<uint32_t>(4, 0xCDCDCDCD));
}

}  // namespace
