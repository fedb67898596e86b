/*
 * Checks the span kernels in IPIX_SPAN_TABLE, which convert between a format's packed pixels and
 * 32-bit colours: fetch reads a run, pixel reads one, and store writes a run. The parameterized
 * tests compare them with PixelReference for each format, over values, colours, start positions
 * and lengths, with guards around the output. Tables of fixed cases then pin the rules to known
 * numbers, and the last tests check the table's pointers and empty spans. No test here calls
 * BuildPixelTables, so the kernels have to work without that step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "KernelTestSupport.h"
#include "PixelReference.h"
#include "pixel/kernels/PixelTables.h"
#include "pixel/kernels/SpanKernels.h"

namespace {

using namespace KivLib;
using KernelTest::FormatLabel;

// Fills the words around a fetch's output; a changed guard means that the fetch wrote outside its
// count.
constexpr uint32_t kGuard = 0xA5C3E1F7u;

class SpanKernels : public testing::TestWithParam<int32_t> {
 protected:
  int32_t Format() const { return GetParam(); }
  int32_t Bpp() const { return IPIX_FORMAT_TABLE[Format()].bpp; }
  const XSPANROW& Row() const { return IPIX_SPAN_TABLE[Format()]; }

  std::unique_ptr<XPALETTE> palette_ = KernelTest::MakeTestPalette();
  // Seeded from the format, so each one gets its own data and repeats it on every run.
  std::mt19937 rng_{static_cast<uint32_t>(GetParam()) * 7919u + 1};
};

// Every value (all of them up to 16 bits) read through spans of every length 0-9 in turn, so the
// span loop's groups of four, two and one all meet every value at every position in a byte; and
// the single-pixel read agrees with the span read for each.
TEST_P(SpanKernels, EveryValueReadsByTheRule) {
  const std::vector<uint32_t> values = KernelTest::ValuesOf(Format(), rng_);
  // At least 64 pixels, so formats with few values repeat them: the two values of a one-bit format
  // come round 32 times and fall into spans of every length.
  const int32_t pixels = std::max<int32_t>(static_cast<int32_t>(values.size()), 64);
  std::vector<uint8_t> row(PixelReference::RowBytes(Bpp(), pixels));
  for (int32_t x = 0; x < pixels; ++x)
    PixelReference::SavePixel(row.data(), Bpp(), x, values[x % values.size()]);

  // Room for the longest span, nine pixels, and one guard word on each side.
  std::vector<uint32_t> out(11);
  int32_t x = 0;
  // The turn drives the loop because a span of length 0 leaves x where it is. The first spans
  // start at x = 0, 0, 1, 3 and 6 with lengths 0 to 4. Ten turns cover 45 pixels, an odd number,
  // so the same length starts at a different place within a byte next time.
  for (int32_t turn = 0; x < pixels; ++turn) {
    const int32_t count = std::min(turn % 10, pixels - x);
    std::fill(out.begin(), out.end(), kGuard);
    Row().fetch(row.data(), x, count, out.data() + 1, palette_.get());
    ASSERT_EQ(out[0], kGuard);
    // The guard sits right behind the current span, not at the end of the buffer, so short spans
    // are checked as tightly as long ones.
    ASSERT_EQ(out[count + 1], kGuard) << "x " << x << " count " << count;
    for (int32_t i = 0; i < count; ++i) {
      const uint32_t value = values[(x + i) % values.size()];
      const uint32_t expected = PixelReference::Read(Format(), value, palette_.get());
      ASSERT_EQ(out[i + 1], expected) << std::hex << "value 0x" << value;
      ASSERT_EQ(Row().pixel(row.data(), x + i, palette_.get()), expected) << std::hex << "value 0x" << value;
    }
    x += count;
  }
}

// Spans of 0-9 pixels from x = 0-8: a fetch reads only its pixels (the row is sized exactly, so the
// sanitizer sees any read beyond) and writes only its count; a store changes its pixels and not one
// bit around them.
TEST_P(SpanKernels, SpansTouchOnlyTheirPixels) {
  std::uniform_int_distribution<uint32_t> any;
  for (int32_t x = 0; x <= 8; ++x) {
    for (int32_t count = 0; count <= 9; ++count) {
      SCOPED_TRACE(testing::Message() << "x " << x << " count " << count);
      // At x = 0 and count = 0 the row would have no bytes; one byte keeps the buffer from being
      // empty.
      std::vector<uint8_t> source(std::max(PixelReference::RowBytes(Bpp(), x + count), 1));
      for (uint8_t& byte : source) byte = static_cast<uint8_t>(any(rng_));
      std::vector<uint32_t> out(count + 2, kGuard);
      Row().fetch(source.data(), x, count, out.data() + 1, palette_.get());
      EXPECT_EQ(out.front(), kGuard);
      EXPECT_EQ(out.back(), kGuard);
      for (int32_t i = 0; i < count; ++i)
        ASSERT_EQ(out[i + 1],
                  PixelReference::Read(Format(), PixelReference::LoadPixel(source.data(), Bpp(), x + i),
                                       palette_.get()));

      constexpr int32_t kGuardBytes = 4;
      // Nine more pixels follow the span inside the row, besides the guard bytes at both ends. All
      // of it is random, so a store that cleared or set neighbouring bits in a shared byte would
      // almost surely show.
      std::vector<uint8_t> dest(kGuardBytes * 2 + PixelReference::RowBytes(Bpp(), x + count + 9));
      for (uint8_t& byte : dest) byte = static_cast<uint8_t>(any(rng_));
      std::vector<uint32_t> in(count);
      for (uint32_t& colour : in) colour = any(rng_);
      // Starts from the same random bytes and changes only the span's pixels, so one comparison
      // covers both the stored values and everything that must survive.
      std::vector<uint8_t> expected = dest;
      for (int32_t i = 0; i < count; ++i)
        PixelReference::SavePixel(expected.data() + kGuardBytes, Bpp(), x + i,
                                  PixelReference::Write(Format(), in[i], palette_.get()));
      Row().store(dest.data() + kGuardBytes, in.data(), x, count, palette_.get());
      EXPECT_EQ(dest, expected);
    }
  }
}

TEST_P(SpanKernels, ColoursStoreByTheRule) {
  const std::vector<uint32_t> colours = KernelTest::ColoursToStore(rng_);
  const int32_t pixels = static_cast<int32_t>(colours.size());
  // Both rows start zeroed, so any bits left over behind the last pixel compare equal.
  std::vector<uint8_t> dest(PixelReference::RowBytes(Bpp(), pixels));
  std::vector<uint8_t> expected(dest.size());
  for (int32_t x = 0; x < pixels; ++x)
    PixelReference::SavePixel(expected.data(), Bpp(), x,
                              PixelReference::Write(Format(), colours[x], palette_.get()));
  for (int32_t x = 0, turn = 0; x < pixels; ++turn) {
    const int32_t count = std::min(turn % 10, pixels - x);
    // x moves only the destination: dest.data() stays at the start of the row, whereas the colours
    // are read from the given pointer onwards, so that pointer has to be advanced by hand.
    Row().store(dest.data(), colours.data() + x, x, count, palette_.get());
    x += count;
  }
  ASSERT_EQ(dest, expected);
}

// Unlike the plotters, each format has span kernels, including those with several pixels in a
// byte.
INSTANTIATE_TEST_SUITE_P(AllFormats, SpanKernels, testing::Range(0, IPIX_FORMAT_COUNT),
                         [](const testing::TestParamInfo<int32_t>& info) { return FormatLabel(info.param); });

// For a store, input is an A8R8G8B8 colour and expected the raw pixel; for a read the two change
// roles. x selects the pixel, which for formats below eight bits also selects its place within the
// byte.
struct SpanCase {
  const char* what;
  int32_t format;
  bool store;  // else a read of the raw value
  int32_t x;
  uint32_t input;
  uint32_t expected;
};

// Builds the 15-bit key of the inverse palette from the top five bits of each channel and ignores
// alpha. For 0x00FF00, green gives 0xFF >> 3 = 31, and 31 << 5 is 0x3E0.
constexpr uint32_t InverseOf(uint32_t colour) {
  return KernelTest::InverseEntry((((colour >> 16) & 0xFF) >> 3) << 10 | (((colour >> 8) & 0xFF) >> 3) << 5 |
                                  ((colour & 0xFF) >> 3));
}

// Storing 0x808080 as R5G6B5 keeps 16, 32 and 16, so 16 << 11 | 32 << 5 | 16 = 0x8410. Storing
// 0xFF00FF00 as A1R1G1B1 takes the top bit of each channel, 1, 0, 1, 0, which is 0xA. P8R8G8B8
// does not round-trip: 0xFF under alpha 0x80 is stored as 0x80, while a stored 0x40 under the same
// alpha reads as 0x7F. The two palette stores of red expect the same index because alpha plays no
// part in the lookup.
const SpanCase kSpanCases[] = {
    {"R5G6B5 white reads white", IPIX_FMT_R5G6B5, false, 0, 0xFFFF, 0xFFFFFFFF},
    {"R5G6B5 stores white as all ones", IPIX_FMT_R5G6B5, true, 0, 0xFFFFFFFF, 0xFFFF},
    {"R5G6B5 drops the low bits", IPIX_FMT_R5G6B5, true, 1, 0x00808080, 0x8410},
    {"R5G5B5A1 alpha bit set", IPIX_FMT_R5G5B5A1, false, 0, 0x0001, 0xFF000000},
    {"R5G5B5A1 all clear", IPIX_FMT_R5G5B5A1, false, 0, 0x0000, 0},
    {"A1R5G5B5 alpha bit set", IPIX_FMT_A1R5G5B5, false, 0, 0x8000, 0xFF000000},
    {"X8R8G8B8 reads opaque", IPIX_FMT_X8R8G8B8, false, 0, 0x12345678, 0xFF345678},
    {"X8R8G8B8 stores X byte 0", IPIX_FMT_X8R8G8B8, true, 0, 0x12345678, 0x00345678},
    {"A8B8G8R8 moves red and blue", IPIX_FMT_A8B8G8R8, false, 0, 0x11223344, 0x11443322},
    {"B8G8R8 stores bytes in memory order", IPIX_FMT_B8G8R8, true, 1, 0xFF102030, 0x302010},
    {"G8 level fills all four bytes", IPIX_FMT_G8, false, 0, 0x80, 0x80808080},
    {"G4 nibble 8 in a low nibble", IPIX_FMT_G4, false, 0, 8, 0xFF8B8B8B},
    {"G4 nibble 8 in a high nibble", IPIX_FMT_G4, false, 1, 8, 0xFF8B8B8B},
    {"G1 bit set reads white", IPIX_FMT_G1, false, 5, 1, 0xFFFFFFFF},
    {"G1 bit clear reads black", IPIX_FMT_G1, false, 5, 0, 0xFF000000},
    {"grey of red", IPIX_FMT_G8, true, 0, 0xFFFF0000, 76},
    {"grey of green", IPIX_FMT_G8, true, 0, 0xFF00FF00, 149},
    {"grey of blue", IPIX_FMT_G8, true, 0, 0xFF0000FF, 29},
    {"grey of white", IPIX_FMT_G8, true, 0, 0xFFFFFFFF, 255},
    {"grey ignores alpha", IPIX_FMT_G8, true, 0, 0x00FFFFFF, 255},
    {"G4X4 keeps the top bits in the high nibble", IPIX_FMT_G4X4, true, 0, 0xFFFFFFFF, 0xF0},
    {"P8R8G8B8 transparent reads 0", IPIX_FMT_P8R8G8B8, false, 0, 0x00FFFFFF, 0},
    {"P8R8G8B8 divides by alpha", IPIX_FMT_P8R8G8B8, false, 0, 0x80404040, 0x807F7F7F},
    {"P8R8G8B8 multiplies by alpha", IPIX_FMT_P8R8G8B8, true, 0, 0x80FFFFFF, 0x80808080},
    {"P8R8G8B8 opaque stores unchanged", IPIX_FMT_P8R8G8B8, true, 0, 0xFF123456, 0xFF123456},
    {"P8R8G8B8 colour above alpha clamps", IPIX_FMT_P8R8G8B8, false, 0, 0x40FF2010, 0x40FF7F3F},
    {"X4G4 reads the low nibble", IPIX_FMT_X4G4, false, 0, 0xF5, 0xFF525252},
    {"X4A4 reads the low nibble", IPIX_FMT_X4A4, false, 0, 0xF5, 0x52000000},
    {"X4C4 indexes with the whole byte", IPIX_FMT_X4C4, false, 0, 0xF5, KernelTest::PaletteColour(245)},
    {"X4C4 stores the low nibble", IPIX_FMT_X4C4, true, 0, 0xFF00FF00, InverseOf(0x00FF00) & 15u},
    {"C4X4 indexes with the high nibble", IPIX_FMT_C4X4, false, 0, 0x5F, KernelTest::PaletteColour(5)},
    {"C4X4 stores into the high nibble", IPIX_FMT_C4X4, true, 0, 0xFF00FF00,
     (InverseOf(0x00FF00) & 15u) << 4},
    {"A1R1G1B1 stores bit 7 of each channel", IPIX_FMT_A1R1G1B1, true, 3, 0xFF00FF00, 0xA},
    {"X1R1G1B1 keeps its X bit clear", IPIX_FMT_X1R1G1B1, true, 2, 0xFFFFFFFF, 0x7},
    {"A1 bit set", IPIX_FMT_A1, false, 7, 1, 0xFF000000},
    {"palette store of transparent red", IPIX_FMT_C8, true, 0, 0x00FF0000, InverseOf(0xFF0000)},
    {"palette store of opaque red", IPIX_FMT_C8, true, 0, 0xFFFF0000, InverseOf(0xFF0000)},
    {"C1 stores the index's low bit", IPIX_FMT_C1, true, 9, 0x00FFFFFF, InverseOf(0xFFFFFF) & 1u},
};

TEST(SpanKernelCases, ReadAndWriteRules) {
  const auto palette = KernelTest::MakeTestPalette();
  for (const SpanCase& c : kSpanCases) {
    SCOPED_TRACE(c.what);
    const int32_t bpp = IPIX_FORMAT_TABLE[c.format].bpp;
    const XSPANROW& kernels = IPIX_SPAN_TABLE[c.format];
    // Zeroed and just long enough for pixel x.
    std::vector<uint8_t> row(PixelReference::RowBytes(bpp, c.x + 1));
    if (c.store) {
      kernels.store(row.data(), &c.input, c.x, 1, palette.get());
      EXPECT_EQ(PixelReference::LoadPixel(row.data(), bpp, c.x), c.expected);
    } else {
      PixelReference::SavePixel(row.data(), bpp, c.x, c.input);
      uint32_t out = 0;
      kernels.fetch(row.data(), c.x, 1, &out, palette.get());
      EXPECT_EQ(out, c.expected);
      // The single-pixel read has to give the same colour as a span of one.
      EXPECT_EQ(kernels.pixel(row.data(), c.x, palette.get()), c.expected);
    }
  }
}

TEST(SpanKernelTable, RowsHoldTheirOwnMembers) {
// X4C4 is left out of the read checks because its row borrows the C8 readers, as checked below;
// its store is its own.
#define KIV_CHECK_ROW(name, id, ...)                                  \
  EXPECT_EQ(IPIX_SPAN_TABLE[id].store, IPIX_STORE_##name) << #name;   \
  if (id != IPIX_FMT_X4C4) {                                          \
    EXPECT_EQ(IPIX_SPAN_TABLE[id].fetch, IPIX_FETCH_##name) << #name; \
    EXPECT_EQ(IPIX_SPAN_TABLE[id].pixel, IPIX_PIXEL_##name) << #name; \
  }
  IPIX_FORMAT_LIST(KIV_CHECK_ROW)
#undef KIV_CHECK_ROW
  for (const XSPANROW& row : IPIX_SPAN_TABLE) {
    EXPECT_EQ(row.fetch, row.fetch_default);
    EXPECT_EQ(row.store, row.store_default);
    EXPECT_EQ(row.pixel, row.pixel_default);
  }
  // X4C4 reads index the palette with the whole byte, just as C8 does. A store keeps only the low
  // nibble of the index, so sharing the C8 store would be wrong.
  EXPECT_EQ(IPIX_SPAN_TABLE[IPIX_FMT_X4C4].fetch, IPIX_FETCH_C8);
  EXPECT_EQ(IPIX_SPAN_TABLE[IPIX_FMT_X4C4].pixel, IPIX_PIXEL_C8);
  EXPECT_NE(IPIX_SPAN_TABLE[IPIX_FMT_X4C4].store, IPIX_STORE_C8);
}

TEST(SpanKernelTable, ZeroCountTouchesNothing) {
  const auto palette = KernelTest::MakeTestPalette();
  for (int32_t format = 0; format < IPIX_FORMAT_COUNT; ++format) {
    std::vector<uint8_t> row(8, 0x5A);
    // With a count of 0 the colour pointer may be null, so a kernel must test the count before it
    // touches either buffer. Starting at x = 1 puts formats below eight bits in the middle of a
    // byte, where code that handles a partial first byte would otherwise run.
    IPIX_SPAN_TABLE[format].store(row.data(), nullptr, 1, 0, palette.get());
    IPIX_SPAN_TABLE[format].fetch(row.data(), 1, 0, nullptr, palette.get());
    EXPECT_EQ(row, std::vector<uint8_t>(8, 0x5A)) << FormatLabel(format);
  }
}

}  // namespace
