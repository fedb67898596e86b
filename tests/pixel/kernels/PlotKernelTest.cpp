/*
 * Checks the pixel plotters in IPIX_PLOT_TABLE, one row per format, each with one plotter for
 * points of a single colour and one for points that carry their own. The parameterized tests draw
 * the same points with a plotter and with PixelReference on identical random bitmaps and compare
 * every byte. Hand-worked cases then pin single pixels to fixed values, so that the reference is
 * not the sole judge. The tests that plot call BuildPixelTables first; the table test compares
 * only pointers and does without.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "KernelTestSupport.h"
#include "PixelReference.h"
#include "pixel/kernels/PixelTables.h"
#include "pixel/kernels/PlotKernels.h"

namespace {

using namespace KivLib;
using KernelTest::FormatLabel;

constexpr int32_t kWidth = 9;
constexpr int32_t kHeight = 4;

// A small bitmap over a vector of random bytes: only its rows and palette matter to a plotter.
struct PlotTarget {
  // The bitmap holds raw pointers into both vectors, so neither may be resized after construction.
  std::vector<uint8_t> pixels;
  std::vector<uint8_t*> rows;
  XBITMAP bitmap{};

  PlotTarget(int32_t bpp, std::mt19937& rng, XPALETTE* palette) {
    // Three bytes of padding per row make the pitch odd for whole four-byte pixels, so rows start
    // at unaligned addresses. The padding is filled and compared too, which exposes a write past
    // the end of a row.
    const int32_t pitch = PixelReference::RowBytes(bpp, kWidth) + 3;
    pixels.resize(static_cast<size_t>(pitch) * kHeight);
    std::uniform_int_distribution<int32_t> byte(0, 255);
    for (uint8_t& b : pixels) b = static_cast<uint8_t>(byte(rng));
    for (int32_t y = 0; y < kHeight; ++y) rows.push_back(pixels.data() + static_cast<size_t>(y) * pitch);
    bitmap.width = kWidth;
    bitmap.height = kHeight;
    bitmap.bpp = bpp;
    bitmap.pitch = pitch;
    bitmap.pixels = pixels.data();
    bitmap.rows = rows.data();
    // A null palette is a valid argument here; the plotters must then find the default one
    // themselves.
    bitmap.extra = palette;
  }
};

class PlotKernels : public testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override { BuildPixelTables(); }
  int32_t Format() const { return GetParam(); }
  int32_t Bpp() const { return IPIX_FORMAT_TABLE[Format()].bpp; }

  // Points anywhere in the bitmap; a few are listed twice, one of them right after itself.
  std::vector<PixelReference::Point> Points(bool mixed_alphas) {
    std::uniform_int_distribution<uint32_t> any;
    std::vector<PixelReference::Point> points;
    for (int32_t i = 0; i < 24; ++i) {
      uint32_t alpha = any(rng_) >> 24;
      // The last entry is the random alpha drawn just above, so each choice turns up about one
      // time in five.
      if (mixed_alphas) alpha = std::vector<uint32_t>{0, 255, 1, 128, alpha}[any(rng_) % 5];
      // Braces fix the order of the draws as x, y, colour; as plain function arguments they could
      // be drawn in any order and the sequence would not be repeatable.
      points.push_back({static_cast<int32_t>(any(rng_) % kWidth), static_cast<int32_t>(any(rng_) % kHeight),
                        alpha << 24 | (any(rng_) & 0xFFFFFFu)});
    }
    // Point 3 now comes twice in a row and point 10 comes again later. A repeated point blends
    // with the result of its earlier plot, so a plotter that read all its pixels before writing
    // would differ from the reference.
    points.push_back(points[3]);
    points.push_back(points.back());
    points.push_back(points[10]);
    return points;
  }

  std::unique_ptr<XPALETTE> palette_ = KernelTest::MakeTestPalette();
  // The seed depends on the format alone, so a failing format repeats with the same data when run
  // by itself.
  std::mt19937 rng_{static_cast<uint32_t>(GetParam()) * 7927u + 5};
};

TEST_P(PlotKernels, PlotsEqualTheReference) {
  const XPLOTROW& row = IPIX_PLOT_TABLE[Format()];
  // A fatal check, because the loops below call through both pointers.
  ASSERT_NE(row.solid, nullptr);
  ASSERT_NE(row.colors, nullptr);
  std::uniform_int_distribution<uint32_t> any;
  for (int32_t op : {IPIX_OP_OVER, IPIX_OP_ADD, 7}) {
    for (bool solid : {true, false}) {
      for (uint32_t alpha : {0u, 1u, 128u, 255u, any(rng_) >> 24}) {
        for (XPALETTE* palette : {palette_.get(), static_cast<XPALETTE*>(nullptr)}) {
          SCOPED_TRACE(testing::Message() << "op " << op << " solid " << solid << " alpha " << alpha
                                          << " palette " << (palette != nullptr));
          // Mixed alphas matter only to the colours plotter; the solid one takes its alpha from
          // colour and its list drops the points' own colours.
          const std::vector<PixelReference::Point> points = Points(!solid);
          const uint32_t colour = alpha << 24 | (any(rng_) & 0xFFFFFFu);
          PlotTarget kernel(Bpp(), rng_, palette);
          // The copy duplicates the vectors, but the copied row pointers still lead into the
          // kernel's pixels. The loop moves each one to the same offset in the reference's own
          // buffer; without it both plots would land in one bitmap. The copied XBITMAP is not
          // corrected, so only reference.rows and reference.pixels may be used.
          PlotTarget reference = kernel;
          for (int32_t y = 0; y < kHeight; ++y)
            reference.rows[y] = reference.pixels.data() + (kernel.rows[y] - kernel.pixels.data());
          // PixelReference takes its palette as an argument, so the default that the plotter
          // should fall back to is named here.
          const XPALETTE* reference_palette =
              palette != nullptr ? palette : &IPIX_DEFAULT_PALETTE[IPIX_PALETTE_DESTINATION];
          const int32_t count = static_cast<int32_t>(points.size());
          if (solid) {
            std::vector<XPLOTPOINT> list;
            for (const auto& p : points) list.push_back({p.x, p.y});
            row.solid(&kernel.bitmap, list.data(), count, colour, op);
          } else {
            std::vector<XCOLORPOINT> list;
            for (const auto& p : points) list.push_back({p.x, p.y, p.colour});
            row.colors(&kernel.bitmap, list.data(), count, op);
          }
          PixelReference::Plot(Format(), solid, reference.rows.data(), points.data(), count, colour, op,
                               reference_palette);
          ASSERT_EQ(kernel.pixels, reference.pixels);
        }
      }
    }
  }
}

TEST_P(PlotKernels, EmptyListsChangeNothing) {
  // The lists do hold a point inside the bitmap, so a plotter that ran even once for a count of 0
  // or -1 would have a real pixel to change.
  PlotTarget target(Bpp(), rng_, palette_.get());
  const std::vector<uint8_t> before = target.pixels;
  const XPLOTPOINT point = {1, 1};
  const XCOLORPOINT coloured = {1, 1, 0xFFFFFFFF};
  for (int32_t count : {0, -1}) {
    IPIX_PLOT_TABLE[Format()].solid(&target.bitmap, &point, count, 0xFF808080, IPIX_OP_OVER);
    IPIX_PLOT_TABLE[Format()].colors(&target.bitmap, &coloured, count, IPIX_OP_ADD);
  }
  EXPECT_EQ(target.pixels, before);
}

// The end of the range is exclusive: formats 0 to 47 are tested, and the table test expects null
// plotters from 48 on.
INSTANTIATE_TEST_SUITE_P(ByteSizedFormats, PlotKernels, testing::Range(0, 48),
                         [](const testing::TestParamInfo<int32_t>& info) { return FormatLabel(info.param); });

TEST(PlotTable, RowsHoldTheirOwnPlottersAndSubByteRowsAreEmpty) {
// The format list expands this once per format: name is pasted into the plotters' names, id picks
// the row, and further columns are ignored.
#define KIV_CHECK_ROW(name, id, ...)                                     \
  EXPECT_EQ(IPIX_PLOT_TABLE[id].solid, IPIX_PLOT_SOLID_##name) << #name; \
  EXPECT_EQ(IPIX_PLOT_TABLE[id].colors, IPIX_PLOT_COLORS_##name) << #name;
  IPIX_FORMATS_BYTE_SIZED(KIV_CHECK_ROW)
#undef KIV_CHECK_ROW
  for (int32_t f = 0; f < IPIX_FORMAT_COUNT; ++f) {
    const XPLOTROW& row = IPIX_PLOT_TABLE[f];
    // The active plotter has to equal the row's default, so a test that swapped one and did not
    // restore it would show up here.
    EXPECT_EQ(row.solid, row.solid_default);
    EXPECT_EQ(row.colors, row.colors_default);
    if (f >= 48) {
      EXPECT_EQ(row.solid, nullptr) << f;
      EXPECT_EQ(row.colors, nullptr) << f;
    }
  }
}

// dest and expected are raw pixel values in the case's format, while colour is always A8R8G8B8.
struct PlotCase {
  const char* what;
  int32_t format;
  bool solid;
  int32_t op;
  uint32_t dest;
  uint32_t colour;
  uint32_t expected;
};

// In "solid add", alpha is 0x40 + 0x80 = 0xC0, red 0x10 + 0xFF * 0x80 / 255 = 0x90 and green 0x20
// + 0x20 = 0x40. In "premultiplied add", the stored red 0x40 under alpha 0x80 is first divided out
// to 0x7F, then 0x80 is added, giving 0xFF; adding the stored values directly would give 0xC0.
const PlotCase kPlotCases[] = {
    {"solid add", IPIX_FMT_A8R8G8B8, true, IPIX_OP_ADD, 0x40102030, 0x80FF4000, 0xC0904030},
    {"colours add", IPIX_FMT_A8R8G8B8, false, IPIX_OP_ADD, 0x40102030, 0x80FF4000, 0xC0904030},
    {"solid over uses the table", IPIX_FMT_A8R8G8B8, true, IPIX_OP_OVER, 0, 0x80FF0000, 0x81FF0000},
    {"colours over turn opaque", IPIX_FMT_A8R8G8B8, false, IPIX_OP_OVER, 0, 0x80FF0000, 0xFF800000},
    {"X8R8G8B8 mixes by alpha", IPIX_FMT_X8R8G8B8, true, IPIX_OP_OVER, 0, 0x80FF0000, 0x00800000},
    {"R5G6B5 half white", IPIX_FMT_R5G6B5, true, IPIX_OP_OVER, 0, 0x80FFFFFF, 0x8410},
    {"X1R5G5B5 clears its X bit", IPIX_FMT_X1R5G5B5, true, IPIX_OP_OVER, 0xFFFF, 0xFFFFFFFF, 0x7FFF},
    {"G8 of opaque red", IPIX_FMT_G8, true, IPIX_OP_OVER, 200, 0xFFFF0000, 76},
    {"premultiplied add", IPIX_FMT_P8R8G8B8, true, IPIX_OP_ADD, 0x80400000, 0x80FF0000, 0xFFFF0000},
    {"premultiplied transparent reads black", IPIX_FMT_P8R8G8B8, false, IPIX_OP_OVER, 0x00FFFFFF, 0x800000FF,
     0xFF000080},
    {"one-bit alpha stays set", IPIX_FMT_A1R5G5B5, true, IPIX_OP_ADD, 0x8000, 0x01000000, 0x8000},
    {"invalid premultiplied stays in its byte", IPIX_FMT_P8R8G8B8, true, IPIX_OP_ADD, 0x40FF0000, 0x80008000,
     0xC0C03000},
};

TEST(PlotCases, KnownPixels) {
  BuildPixelTables();
  for (const PlotCase& c : kPlotCases) {
    SCOPED_TRACE(c.what);
    const int32_t bpp = IPIX_FORMAT_TABLE[c.format].bpp;
    // Two rows of four bytes, enough for one pixel of up to 32 bits each. The point lies at y = 1,
    // so row 0 must stay zero, which shows that the plotter picks its row by y.
    uint8_t pixels[8] = {};
    uint8_t* rows[2] = {pixels, pixels + 4};
    PixelReference::SavePixel(rows[1], bpp, 0, c.dest);
    XBITMAP bitmap{};
    bitmap.bpp = bpp;
    bitmap.rows = rows;
    if (c.solid) {
      const XPLOTPOINT point = {0, 1};
      IPIX_PLOT_TABLE[c.format].solid(&bitmap, &point, 1, c.colour, c.op);
    } else {
      const XCOLORPOINT point = {0, 1, c.colour};
      IPIX_PLOT_TABLE[c.format].colors(&bitmap, &point, 1, c.op);
    }
    EXPECT_EQ(PixelReference::LoadPixel(rows[1], bpp, 0), c.expected) << std::hex << "0x" << c.expected;
    EXPECT_EQ(PixelReference::LoadPixel(rows[0], 32, 0), 0u);
  }
}

// A palette bitmap without a palette of its own plots through the default one, whose every colour
// is black and every colour encodes to index 0.
TEST(PlotCases, PaletteBitmapWithoutPaletteUsesTheDefault) {
  BuildPixelTables();
  for (int32_t format : {IPIX_FMT_C8, IPIX_FMT_X4C4, IPIX_FMT_C4X4}) {
    // Both nibbles start non-zero, so a result of 0 also shows that X4C4 and C4X4 write the whole
    // byte, unused nibble included.
    uint8_t pixel = 0x77;
    uint8_t* rows[1] = {&pixel};
    XBITMAP bitmap{};
    bitmap.bpp = 8;
    bitmap.rows = rows;
    const XCOLORPOINT point = {0, 0, 0x80FFFFFF};
    IPIX_PLOT_TABLE[format].colors(&bitmap, &point, 1, IPIX_OP_ADD);
    EXPECT_EQ(pixel, 0) << FormatLabel(format);
  }
}

}  // namespace
