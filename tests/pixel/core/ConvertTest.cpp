/*
 * Checks pixel format conversion from whole rectangles down to the row copies. ConvertRows takes a
 * colour and a store or blend mode, ConvertRect takes two palettes and flags, and both work
 * through a caller's row buffer whose size they report when it is null. The tests use small
 * literal rows and guard values beside the destination, so a write outside the rectangle shows up.
 * One test replaces the global blend hook to see which combinations of formats and mode reach it,
 * and the last compares each row copy with a simple model that reads one pixel at a time.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "PixelTestSupport.h"
#include "pixel/core/Convert.h"
#include "pixel/core/PixelHooks.h"
#include "pixel/kernels/PixelTables.h"

namespace {

using namespace KivLib;

// Rows of 32-bit words, `width` apart, with room for a guard word at the end.
struct Rows32 {
  // Each row has one word more than its width, so At(width, y) is the guard of row y. A converter
  // that writes one pixel too many changes it.
  Rows32(int32_t width, int32_t height, uint32_t fill)
      : width(width), words((width + 1) * height + 1, fill) {}
  uint8_t* Row(int32_t y) { return reinterpret_cast<uint8_t*>(words.data() + y * (width + 1)); }
  uint32_t& At(int32_t x, int32_t y) { return words[y * (width + 1) + x]; }
  // In bytes, and including the guard word: a width of 4 gives 20.
  int32_t Pitch() const { return (width + 1) * 4; }
  int32_t width;
  std::vector<uint32_t> words;
};

struct Recorded {
  int32_t calls = 0;
  int32_t count = 0;
};
// Global because the hook is a plain function pointer and has no argument through which a test
// could pass its own counter.
Recorded g_recorded;

// Stands in for the compositor and writes no pixels, so a case is judged by the number of calls
// alone.
void RecordingBlend(uint8_t*, int32_t, int32_t count, const uint32_t*, const uint8_t*, const XPALETTE*) {
  ++g_recorded.calls;
  g_recorded.count += count;
}

TEST(ConvertRows, NullBufferAsksForTheSize) {
  // A null buffer turns the call into a size query: 100 pixels x 4 bytes = 400, one row whatever
  // the height. The pixel pointers are null too, so the query must return before it touches them.
  EXPECT_EQ(ConvertRows(IPIX_FMT_R5G6B5, nullptr, 0, 0, IPIX_FMT_A8R8G8B8, nullptr, 0, 0, 100, 3,
                        IPIX_COLOR_NONE, IPIX_CONVERT_STORE, 0, nullptr, nullptr, nullptr),
            400);
  EXPECT_EQ(ConvertRect(IPIX_FMT_R5G6B5, nullptr, 0, 0, IPIX_FMT_A8R8G8B8, nullptr, 0, 0, 100, 3, 0, nullptr,
                        nullptr, nullptr),
            400);
}

TEST(ConvertRows, R5G6B5FetchesThroughItsByteTables) {
  const uint16_t source[2] = {0xFFFF, 0xF800};
  uint32_t dest[2] = {};
  uint32_t buffer[2];
  ConvertRows(IPIX_FMT_A8R8G8B8, reinterpret_cast<uint8_t*>(dest), 8, 0, IPIX_FMT_R5G6B5,
              reinterpret_cast<const uint8_t*>(source), 4, 0, 2, 1, IPIX_COLOR_NONE, IPIX_CONVERT_STORE, 0,
              nullptr, nullptr, buffer);
  // Full 6-bit green becomes 0xFE, not the 0xFF that repeating its top bits would give, while full
  // red and blue reach 0xFF. The missing alpha is filled in as opaque.
  EXPECT_EQ(dest[0], 0xFFFFFEFFu);
  EXPECT_EQ(dest[1], 0xFFFF0000u);
}

TEST(ConvertRows, MirrorAndColourTakeTheGeneralPath) {
  Rows32 source(5, 2, 0);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 5; ++x) source.At(x, y) = 0xC0000000u | PixelTest::PatternAt(x, y) >> 8;
  static const struct {
    uint32_t colour;
    int32_t flags;
  } kCases[] = {{IPIX_COLOR_NONE, IPIX_CONVERT_MIRROR_X},
                {IPIX_COLOR_NONE, IPIX_CONVERT_MIRROR_X | IPIX_CONVERT_MIRROR_Y},
                {0x80FFFFFF, 0},
                {0, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.colour << " flags " << c.flags);
    // The nonzero fill shows that the colour 0 case really stores zeros and does not just skip the
    // pixels.
    Rows32 dest(4, 2, 0x11111111);
    uint32_t buffer[4];
    ConvertRows(IPIX_FMT_A8R8G8B8, dest.Row(0), dest.Pitch(), 0, IPIX_FMT_A8R8G8B8, source.Row(0),
                source.Pitch(), 1, 4, 2, c.colour, IPIX_CONVERT_STORE, c.flags, nullptr, nullptr, buffer);
    for (int32_t y = 0; y < 2; ++y) {
      for (int32_t x = 0; x < 4; ++x) {
        const int32_t sy = (c.flags & IPIX_CONVERT_MIRROR_Y) != 0 ? 1 - y : y;
        // The conversion starts at source column 1 and takes 4 pixels. Mirrored, destination
        // columns 0 to 3 read source columns 4 down to 1, and column 0 is never read.
        const int32_t sx = (c.flags & IPIX_CONVERT_MIRROR_X) != 0 ? 4 - x : 1 + x;
        uint32_t expected = source.At(sx, sy);
        if (c.colour == 0x80FFFFFF) expected = (expected & 0xFFFFFF) | 0x60000000u;  // 192 x 129 >> 8 = 96
        if (c.colour == 0) expected = 0;
        EXPECT_EQ(dest.At(x, y), expected) << x << ", " << y;
      }
      EXPECT_EQ(dest.At(4, y), 0x11111111u);
    }
  }
}

// The generic premultiplied compositor serves destination format -1, and premultiplied rows onto
// premultiplied rows under source-over.
TEST(ConvertRows, GenericCompositorThroughTheBlendHook) {
  PixelTest::HookGuard guard;
  // The hook table is shared by the whole program, so the guard is taken before this entry is
  // changed.
  IPIX_HOOKS.IPIX_HOOK_BLEND = RecordingBlend;
  // Each colour channel is no larger than the alpha of 0x80, so the word is valid as a
  // premultiplied pixel too.
  Rows32 source(3, 2, 0x80402010), dest(3, 2, 0);
  uint32_t buffer[3];
  // The hook is called once per row, so a case that uses it expects 2 for the two rows and any
  // other case expects 0. The last three show that neither a premultiplied pair under add, nor a
  // straight alpha pair, nor a plain store to format -1 gets there.
  static const struct {
    int32_t dest_format, source_format, mode;
    int32_t calls;
  } kCases[] = {{-1, IPIX_FMT_A8R8G8B8, IPIX_CONVERT_OVER, 2},
                {-1, IPIX_FMT_R5G6B5, IPIX_CONVERT_ADD, 2},
                {IPIX_FMT_P8R8G8B8, IPIX_FMT_P8R8G8B8, IPIX_CONVERT_OVER, 2},
                {IPIX_FMT_P8R8G8B8, IPIX_FMT_P8R8G8B8, IPIX_CONVERT_ADD, 0},
                {IPIX_FMT_A8R8G8B8, IPIX_FMT_A8R8G8B8, IPIX_CONVERT_OVER, 0},
                {-1, IPIX_FMT_A8R8G8B8, IPIX_CONVERT_STORE, 0}};
  for (const auto& c : kCases) {
    // Without this reset the calls of earlier cases would be counted again.
    g_recorded = {};
    ConvertRows(c.dest_format, dest.Row(0), dest.Pitch(), 0, c.source_format, source.Row(0), source.Pitch(),
                0, 3, 2, IPIX_COLOR_NONE, c.mode, 0, nullptr, nullptr, buffer);
    EXPECT_EQ(g_recorded.calls, c.calls) << c.dest_format << " " << c.source_format << " " << c.mode;
  }
}

// Each side's palette counts: the source palette gives the colour, the destination's inverse map
// the index.
TEST(ConvertRect, PaletteRowsConvertThroughBothPalettes) {
  auto source_palette = std::make_unique<XPALETTE>();
  auto dest_palette = std::make_unique<XPALETTE>();
  source_palette->colors[3] = 0xFFFF0000;
  source_palette->colors[4] = 0xFF0000FF;
  // The inverse map is indexed by the colour cut to 5 bits per channel. Red 0xFF0000 is 31 << 10 =
  // 0x7C00 and blue 0x0000FF is 0x001F, so source index 3 ends as 9 and index 4 as 7.
  dest_palette->inverse[0x7C00] = 9;
  dest_palette->inverse[0x001F] = 7;
  const uint8_t source[3] = {3, 4, 3};
  uint8_t dest[4] = {0, 0, 0, 0xEE};
  uint32_t buffer[3];
  // The destination palette comes before the source palette in the arguments. Both have the same
  // type, so the compiler would not notice a swap.
  ConvertRect(IPIX_FMT_C8, dest, 4, 0, IPIX_FMT_C8, source, 3, 0, 3, 1, 0, dest_palette.get(),
              source_palette.get(), buffer);
  EXPECT_EQ(std::vector<uint8_t>(dest, dest + 4), (std::vector<uint8_t>{9, 7, 9, 0xEE}));
}

TEST(ConvertRect, EqualFormatsCopyRowsAndMirrorVertically) {
  uint16_t source[3][2] = {{1, 2}, {3, 4}, {5, 6}};
  uint16_t dest[3][2] = {};
  uint32_t buffer[2];
  ConvertRect(IPIX_FMT_R5G6B5, reinterpret_cast<uint8_t*>(dest), 4, 0, IPIX_FMT_R5G6B5,
              reinterpret_cast<uint8_t*>(source), 4, 0, 2, 3, IPIX_CONVERT_MIRROR_Y, nullptr, nullptr,
              buffer);
  // Destination row 0 comes from source row 2 and the middle row stays in place. Only the order of
  // rows is reversed, not the pixels within them.
  EXPECT_EQ(dest[0][0], 5);
  EXPECT_EQ(dest[1][1], 4);
  EXPECT_EQ(dest[2][0], 1);
}

TEST(ConvertRect, ExactConversionSkipsZeroSourceValues) {
  const uint8_t source[4] = {0, 0x80, 0, 0xFF};
  uint32_t dest[4] = {0x12345678, 0x12345678, 0x9ABCDEF0, 0x12345678};
  uint32_t buffer[4];
  ConvertRect(IPIX_FMT_A8R8G8B8, reinterpret_cast<uint8_t*>(dest), 16, 0, IPIX_FMT_A8, source, 4, 0, 4, 1,
              IPIX_CONVERT_EXACT, nullptr, nullptr, buffer);
  // A zero source value leaves the whole destination word alone. A nonzero one replaces it
  // entirely: 0x80 gives 0x80000000, with nothing left of the old colour bits.
  EXPECT_EQ(dest[0], 0x12345678u);
  EXPECT_EQ(dest[1], 0x80000000u);
  EXPECT_EQ(dest[2], 0x9ABCDEF0u);
  EXPECT_EQ(dest[3], 0xFF000000u);
}

// C1 bit x & 7 of byte x >> 3 into the nibble of pixel x, through the palette.
TEST(ConvertRect, OneBitPaletteIntoFourBitPixelsIsPixelExact) {
  auto palette = std::make_unique<XPALETTE>();
  palette->colors[0] = 0xFF000000;
  palette->colors[1] = 0xFF00FF00;
  // Pixels are read from the lowest bit up, so the first byte gives 1, 0, 1, 0, 0, 1, 0, 1, and
  // pixels 8 and 9 come from the two low bits of the second byte.
  const uint8_t source[2] = {0b10100101, 0b00000011};
  uint8_t dest[6] = {0, 0, 0, 0, 0, 0xEE};
  ConvertRectPerPixel(IPIX_FMT_A1R1G1B1, dest, 6, 1, IPIX_FMT_C1, source, 2, 0, 10, 1, 0, nullptr,
                      palette.get());
  const uint8_t green = 0b1010, black = 0b1000;
  for (int32_t x = 0; x < 10; ++x) {
    const uint8_t bit = (source[x >> 3] >> (x & 7)) & 1;
    const int32_t at = x + 1;
    // Even pixels are in the low nibble and odd ones in the high nibble. Source pixel 0 goes to
    // position 1, the high nibble of byte 0.
    EXPECT_EQ((dest[at >> 1] >> ((at & 1) * 4)) & 15, bit != 0 ? green : black) << x;
  }
  // Positions 1 to 10 are written. Position 0 shares byte 0 with the first pixel and position 11
  // shares byte 5 with the last, so both nibbles must come through unchanged.
  EXPECT_EQ(dest[0] & 15, 0);
  EXPECT_EQ(dest[5] >> 4, 0xE);
}

// Every row copy, plain and keyed, with both mirrors, from an odd x to an odd x; the pixels around
// the rectangle keep their bits.
TEST(RowCopies, EverySizeCopiesAndMirrorsPixelExactly) {
  static const struct {
    int32_t bpp;
    IPIX_ROWCOPY copy, keyed;
  } kSizes[] = {{32, IPIX_ROWCOPY_32, IPIX_ROWCOPY_KEY_32}, {24, IPIX_ROWCOPY_24, IPIX_ROWCOPY_KEY_24},
                {16, IPIX_ROWCOPY_16, IPIX_ROWCOPY_KEY_16}, {8, IPIX_ROWCOPY_8, IPIX_ROWCOPY_KEY_8},
                {4, IPIX_ROWCOPY_4, IPIX_ROWCOPY_KEY_4},    {1, IPIX_ROWCOPY_1, IPIX_ROWCOPY_KEY_1}};
  // Reads one pixel as a number. Below 8 bits the lowest bits of a byte come first: at 4 bits, x =
  // 3 is bit 12, the high nibble of byte 1. Wider pixels are put together from the low byte up.
  auto load = [](const uint8_t* row, int32_t bpp, int32_t x) -> uint32_t {
    if (bpp < 8) return (row[x * bpp / 8] >> (x * bpp % 8)) & ((1u << bpp) - 1);
    uint32_t v = 0;
    for (int32_t b = 0; b < bpp / 8; ++b) v |= uint32_t{row[x * bpp / 8 + b]} << (8 * b);
    return v;
  };
  constexpr int32_t kPitch = 64, kWidth = 5, kHeight = 3;
  for (const auto& size : kSizes) {
    EXPECT_EQ(IPIX_ROWCOPY_TABLE[IPIX_ROWCOPY_SLOT[size.bpp]].copy, size.copy);
    EXPECT_EQ(IPIX_ROWCOPY_TABLE[IPIX_ROWCOPY_SLOT[size.bpp]].keyed_default, size.keyed);
    for (bool keyed : {false, true}) {
      // Bit 0 mirrors horizontally and bit 1 vertically, so 0 to 3 covers each combination.
      for (int32_t flags = 0; flags < 4; ++flags) {
        SCOPED_TRACE(testing::Message() << size.bpp << " bits, keyed " << keyed << ", flags " << flags);
        std::vector<uint8_t> source(kPitch * kHeight), dest(kPitch * kHeight);
        for (size_t i = 0; i < source.size(); ++i) {
          source[i] = static_cast<uint8_t>(PixelTest::PatternAt(static_cast<int32_t>(i), 1));
          dest[i] = static_cast<uint8_t>(PixelTest::PatternAt(static_cast<int32_t>(i), 2));
        }
        // The key is taken from row 1, column 4 of the source, which lies inside the copied
        // columns 1 to 5, so at least one pixel of every keyed copy must be skipped.
        const uint32_t key = load(source.data() + kPitch, size.bpp, 4);
        const std::vector<uint8_t> before = dest;
        (keyed ? size.keyed : size.copy)(dest.data(), kPitch, 3, source.data(), kPitch, 1, kWidth, kHeight,
                                         key, flags);
        for (int32_t y = 0; y < kHeight; ++y) {
          // Eleven columns are compared: three before the rectangle, its five, and three after it.
          // At 1 and 4 bits some of the outer pixels share a byte with the copied ones.
          for (int32_t x = 0; x < kWidth + 6; ++x) {
            const int32_t dx = x - 3 + 3;  // columns 0 .. width + 5 of the destination
            const bool inside = dx >= 3 && dx < 3 + kWidth;
            uint32_t expected = load(before.data() + y * kPitch, size.bpp, dx);
            if (inside) {
              // Mirrored, destination column 3 reads source column 5 and column 7 reads column 1.
              const int32_t sx = (flags & 1) != 0 ? 1 + kWidth - 1 - (dx - 3) : 1 + dx - 3;
              const int32_t sy = (flags & 2) != 0 ? kHeight - 1 - y : y;
              const uint32_t value = load(source.data() + sy * kPitch, size.bpp, sx);
              // A pixel equal to the key keeps the earlier destination value, which expected
              // already holds.
              if (!keyed || value != key) expected = value;
            }
            ASSERT_EQ(load(dest.data() + y * kPitch, size.bpp, dx), expected) << dx << ", " << y;
          }
        }
      }
    }
  }
}

}  // namespace
