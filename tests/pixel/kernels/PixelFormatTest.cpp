/*
 * Checks the pixel format descriptor table against a second, hand-written description, then how a
 * bitmap picks its format and how pixels lie in memory. For each id the expected masks, shifts and
 * losses are worked out from the letters and digits of the format's name, replaced by a literal
 * row where one exists, and compared column by column. The bitmap tests set depth and flag bits
 * directly, or stamp a format first, and read the id back. The layout tests send a few pixels
 * through looked-up fetch and store kernels and compare exact values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pixel/core/Bitmap.h"
#include "pixel/core/BitmapFormat.h"
#include "pixel/core/KernelLookup.h"
#include "pixel/kernels/PixelFormat.h"
#include "pixel/kernels/PixelTables.h"

namespace {

using namespace KivLib;

// Where one channel sits in a raw pixel. The mask is already shifted into place, shift is the
// position of its lowest bit, and loss is 8 minus its width, so a 5-bit red at the top of 16 bits
// is {0xF800, 11, 3}.
struct Column {
  uint32_t mask;
  int32_t shift;
  int32_t loss;
};
// A channel of width 0 loses 8 bits, so loss 8 is what marks absence. A shift of 0 does not,
// because a channel at the low end has it too.
constexpr Column kAbsent = {0, 0, 8};

// bytes is bpp / 8 rounded down, so the 4-bit and 1-bit formats have 0 and it cannot be used to
// step through their rows. has_alpha is 1 in classes 0, 4 and 5 and 0 in the others.
struct ExpectedRow {
  const char* name;
  int32_t bpp, class_id, has_alpha, bytes;
};

// The format table as published: id = index.
const ExpectedRow kRows[64] = {
    {"A8R8G8B8", 32, 0, 1, 4}, {"A8B8G8R8", 32, 0, 1, 4}, {"R8G8B8A8", 32, 0, 1, 4},
    {"B8G8R8A8", 32, 0, 1, 4}, {"X8R8G8B8", 32, 1, 0, 4}, {"X8B8G8R8", 32, 1, 0, 4},
    {"R8G8B8X8", 32, 1, 0, 4}, {"B8G8R8X8", 32, 1, 0, 4}, {"P8R8G8B8", 32, 5, 1, 4},
    {"R8G8B8", 24, 1, 0, 3},   {"B8G8R8", 24, 1, 0, 3},   {"R5G6B5", 16, 1, 0, 2},
    {"B5G6R5", 16, 1, 0, 2},   {"X1R5G5B5", 16, 1, 0, 2}, {"X1B5G5R5", 16, 1, 0, 2},
    {"R5G5B5X1", 16, 1, 0, 2}, {"B5G5R5X1", 16, 1, 0, 2}, {"A1R5G5B5", 16, 0, 1, 2},
    {"A1B5G5R5", 16, 0, 1, 2}, {"R5G5B5A1", 16, 0, 1, 2}, {"B5G5R5A1", 16, 0, 1, 2},
    {"X4R4G4B4", 16, 1, 0, 2}, {"X4B4G4R4", 16, 1, 0, 2}, {"R4G4B4X4", 16, 1, 0, 2},
    {"B4G4R4X4", 16, 1, 0, 2}, {"A4R4G4B4", 16, 0, 1, 2}, {"A4B4G4R4", 16, 0, 1, 2},
    {"R4G4B4A4", 16, 0, 1, 2}, {"B4G4R4A4", 16, 0, 1, 2}, {"C8", 8, 2, 0, 1},
    {"G8", 8, 3, 0, 1},        {"A8", 8, 4, 1, 1},        {"R3G3B2", 8, 1, 0, 1},
    {"B2G3R3", 8, 1, 0, 1},    {"X2R2G2B2", 8, 1, 0, 1},  {"X2B2G2R2", 8, 1, 0, 1},
    {"R2G2B2X2", 8, 1, 0, 1},  {"B2G2R2X2", 8, 1, 0, 1},  {"A2R2G2B2", 8, 0, 1, 1},
    {"A2B2G2R2", 8, 0, 1, 1},  {"R2G2B2A2", 8, 0, 1, 1},  {"B2G2R2A2", 8, 0, 1, 1},
    {"X4C4", 8, 2, 0, 1},      {"X4G4", 8, 3, 0, 1},      {"X4A4", 8, 4, 1, 1},
    {"C4X4", 8, 2, 0, 1},      {"G4X4", 8, 3, 0, 1},      {"A4X4", 8, 4, 1, 1},
    {"C4", 4, 2, 0, 0},        {"G4", 4, 3, 0, 0},        {"A4", 4, 4, 1, 0},
    {"R1G2B1", 4, 1, 0, 0},    {"B1G2R1", 4, 1, 0, 0},    {"A1R1G1B1", 4, 0, 1, 0},
    {"A1B1G1R1", 4, 0, 1, 0},  {"R1G1B1A1", 4, 0, 1, 0},  {"B1G1R1A1", 4, 0, 1, 0},
    {"X1R1G1B1", 4, 1, 0, 0},  {"X1B1G1R1", 4, 1, 0, 0},  {"R1G1B1X1", 4, 1, 0, 0},
    {"B1G1R1X1", 4, 1, 0, 0},  {"C1", 1, 2, 0, 0},        {"G1", 1, 3, 0, 0},
    {"A1", 1, 4, 1, 0},
};

// The rows whose columns do not follow the name rule: {id, red, green, blue, alpha}.
struct SpecialRow {
  int32_t id;
  // A matching id replaces the four columns together, so a row must also spell out its absent
  // channels.
  Column r, g, b, a;
};
// Palette formats have no channel columns, grey formats keep their level in the green column, and
// alpha-only formats fill the alpha column alone. Where the high half of a byte holds the value,
// the column is {0xF0, 4, 4}.
const SpecialRow kSpecialRows[] = {
    {8, {0xFF0000, 16, 0}, {0xFF00, 8, 0}, {0xFF, 0, 0}, kAbsent},
    {29, kAbsent, kAbsent, kAbsent, kAbsent},
    {42, kAbsent, kAbsent, kAbsent, kAbsent},
    {45, kAbsent, kAbsent, kAbsent, kAbsent},
    {48, kAbsent, kAbsent, kAbsent, kAbsent},
    {61, kAbsent, kAbsent, kAbsent, kAbsent},
    {30, kAbsent, {0xFF, 0, 0}, kAbsent, kAbsent},
    {43, kAbsent, {0x0F, 0, 4}, kAbsent, kAbsent},
    {46, kAbsent, {0xF0, 4, 4}, kAbsent, kAbsent},
    {49, kAbsent, {0xF, 0, 4}, kAbsent, kAbsent},
    {62, kAbsent, {0x1, 0, 7}, kAbsent, kAbsent},
    {31, kAbsent, kAbsent, kAbsent, {0xFF, 0, 0}},
    {44, kAbsent, kAbsent, kAbsent, {0x0F, 0, 4}},
    {47, kAbsent, kAbsent, kAbsent, {0xF0, 4, 4}},
    {50, kAbsent, kAbsent, kAbsent, {0xF, 0, 4}},
    {63, kAbsent, kAbsent, kAbsent, {0x1, 0, 7}},
};

// The name rule for direct-colour formats: fields from the most significant bit down.
void ParseDirectName(const std::string& name, Column columns[4]) {
  // Widths are collected before any mask is made, because the first field's position depends on
  // the total: the three fields of R5G6B5 add up to 16, which puts red at 16 - 5 = 11.
  std::vector<std::pair<char, int>> fields;
  for (size_t i = 0; i < name.size();) {
    const char letter = name[i++];
    int width = 0;
    // std::isdigit is undefined for a negative char, hence the cast.
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])))
      width = width * 10 + (name[i++] - '0');
    fields.emplace_back(letter, width);
  }
  int top = 0;
  for (const auto& field : fields) top += field.second;
  for (int c = 0; c < 4; ++c) columns[c] = kAbsent;
  for (const auto& [letter, width] : fields) {
    // Unused fields move top as well, though they fill no column. For X1R5G5B5 top goes 16, 15,
    // 10, so red gets shift 10, mask 0x7C00 and loss 3.
    top -= width;
    const char* at = std::strchr("RGBA", letter);
    if (letter != 0 && at != nullptr) columns[at - "RGBA"] = {((1u << width) - 1) << top, top, 8 - width};
  }
}

void ExpectColumn(const Column& expected, uint32_t mask, int32_t shift, int32_t loss, const char* which) {
  EXPECT_EQ(mask, expected.mask) << which;
  EXPECT_EQ(shift, expected.shift) << which;
  EXPECT_EQ(loss, expected.loss) << which;
}

TEST(PixelFormatTable, EveryRowMatchesItsNameAndTheSpecialRows) {
  // kRows is indexed by the same id, so the count must not exceed its 64 rows.
  for (int32_t id = 0; id < IPIX_FORMAT_COUNT; ++id) {
    const XPIXELFORMAT& row = IPIX_FORMAT_TABLE[id];
    const ExpectedRow& expected = kRows[id];
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(row.id, id);
    EXPECT_STREQ(row.name, (std::string("IPIX_FMT_") + expected.name).c_str());
    EXPECT_EQ(row.bpp, expected.bpp);
    EXPECT_EQ(row.class_id, expected.class_id);
    EXPECT_EQ(row.has_alpha, expected.has_alpha);
    EXPECT_EQ(row.bytes, expected.bytes);

    Column columns[4];
    ParseDirectName(expected.name, columns);
    // Runs after the name has been parsed, so that a literal row wins over the parsed columns.
    for (const SpecialRow& special : kSpecialRows) {
      if (special.id == id) {
        columns[0] = special.r;
        columns[1] = special.g;
        columns[2] = special.b;
        columns[3] = special.a;
      }
    }
    ExpectColumn(columns[0], row.rmask, row.rshift, row.rloss, "red");
    ExpectColumn(columns[1], row.gmask, row.gshift, row.gloss, "green");
    ExpectColumn(columns[2], row.bmask, row.bshift, row.bloss, "blue");
    ExpectColumn(columns[3], row.amask, row.ashift, row.aloss, "alpha");
  }
}

// Literal numbers that do not pass through ParseDirectName, so a mistake in the parser cannot hide
// one in the table. In B2G3R3 blue takes the top two bits: shift 8 - 2 = 6, mask 3 << 6 = 0xC0,
// loss 6.
TEST(PixelFormatTable, PublishedExamples) {
  const XPIXELFORMAT& r5g6b5 = IPIX_FORMAT_TABLE[IPIX_FMT_R5G6B5];
  ExpectColumn({0xF800, 11, 3}, r5g6b5.rmask, r5g6b5.rshift, r5g6b5.rloss, "R5G6B5 red");
  ExpectColumn({0x07E0, 5, 2}, r5g6b5.gmask, r5g6b5.gshift, r5g6b5.gloss, "R5G6B5 green");
  ExpectColumn({0x001F, 0, 3}, r5g6b5.bmask, r5g6b5.bshift, r5g6b5.bloss, "R5G6B5 blue");
  const XPIXELFORMAT& b2g3r3 = IPIX_FORMAT_TABLE[IPIX_FMT_B2G3R3];
  ExpectColumn({0x07, 0, 5}, b2g3r3.rmask, b2g3r3.rshift, b2g3r3.rloss, "B2G3R3 red");
  ExpectColumn({0x38, 3, 5}, b2g3r3.gmask, b2g3r3.gshift, b2g3r3.gloss, "B2G3R3 green");
  ExpectColumn({0xC0, 6, 6}, b2g3r3.bmask, b2g3r3.bshift, b2g3r3.bloss, "B2G3R3 blue");
  const XPIXELFORMAT& r1g2b1 = IPIX_FORMAT_TABLE[IPIX_FMT_R1G2B1];
  ExpectColumn({0x8, 3, 7}, r1g2b1.rmask, r1g2b1.rshift, r1g2b1.rloss, "R1G2B1 red");
  ExpectColumn({0x6, 1, 6}, r1g2b1.gmask, r1g2b1.gshift, r1g2b1.gloss, "R1G2B1 green");
  ExpectColumn({0x1, 0, 7}, r1g2b1.bmask, r1g2b1.bshift, r1g2b1.bloss, "R1G2B1 blue");
}

TEST(PixelFormatTable, LutIndexCoversThe16And8BitDirectFormats) {
  for (int32_t id = 0; id < IPIX_FORMAT_COUNT; ++id) {
    // The 16-bit direct formats, ids 11 to 28, take entries 0 to 17, and the 8-bit ones, ids 32 to
    // 41, follow at 18 to 27. Ids 29 to 31 lie between them but are palette, grey and alpha
    // formats, so they stay at -1.
    int32_t expected = -1;
    if (id >= 11 && id <= 28) expected = id - 11;
    if (id >= 32 && id <= 41) expected = id - 32 + 18;
    EXPECT_EQ(IPIX_LUT_INDEX[id], expected) << id;
  }
}

// Bit 22 says that a stamp is present and bits 16 to 21 hold the id. 0x00440000 has both and gives
// id 4, while 0x00040000 has the id without the bit, so the depth decides. 0x107F0000 gives 63
// although the depth is 16: reading a stamp does not compare it with the depth. An unstamped depth
// with no default gives -1.
TEST(BitmapFormat, FollowsTheStampOrTheDepth) {
  static const struct {
    int32_t bpp;
    uint32_t flags;
    int32_t expected;
  } kCases[] = {
      {8, 0, IPIX_FMT_C8},
      {15, 0, IPIX_FMT_X1R5G5B5},
      {16, 0, IPIX_FMT_R5G6B5},
      {24, 0, IPIX_FMT_R8G8B8},
      {32, 0, IPIX_FMT_A8R8G8B8},
      {12, 0, -1},
      {1, 0, -1},
      {32, 0x00440000, IPIX_FMT_X8R8G8B8},
      {32, 0x00040000, IPIX_FMT_A8R8G8B8},
      {16, 0x107F0000, 63},
      {32, 0x10400000, IPIX_FMT_A8R8G8B8},
  };
  for (const auto& c : kCases) {
    XBITMAP bitmap{};
    bitmap.bpp = c.bpp;
    bitmap.flags = c.flags;
    EXPECT_EQ(GetBitmapFormat(&bitmap), c.expected) << c.bpp << " 0x" << std::hex << c.flags;
  }
}

TEST(BitmapFormat, StampKeepsTheOtherFlagBits) {
  XBITMAP bitmap{};
  bitmap.bpp = 32;
  bitmap.flags = 0xFFBFFFFFu & ~IPIX_FLAG_FORMAT_MASK;  // every bit but the stamp and its field
  SetBitmapFormat(&bitmap, IPIX_FMT_X8B8G8R8);
  // 0xFFC0FFFF is the starting value plus bit 22, and 5 is the id of X8B8G8R8.
  EXPECT_EQ(bitmap.flags, 0xFFC0FFFFu | (5u << 16) | (1u << 22));
  EXPECT_EQ(GetBitmapFormat(&bitmap), IPIX_FMT_X8B8G8R8);
  // A second stamp must clear the old id first: OR-ing 3 into 5 would leave 7.
  SetBitmapFormat(&bitmap, IPIX_FMT_B8G8R8A8);
  EXPECT_EQ(GetBitmapFormat(&bitmap), IPIX_FMT_B8G8R8A8);
  EXPECT_NE(bitmap.flags & (1u << 23), 0u);
}

// Stamping is stricter than reading. Depth 15 reads as X1R5G5B5 by default, yet that format's row
// says 16 bits, so stamping it on a 15-bit bitmap stops the process. Id 64 is one past the last
// row.
TEST(BitmapFormatDeathTest, StampOfAnotherDepthStops) {
  XBITMAP bitmap{};
  bitmap.bpp = 32;
  EXPECT_DEATH(SetBitmapFormat(&bitmap, IPIX_FMT_R5G6B5), "");
  bitmap.bpp = 15;
  EXPECT_DEATH(SetBitmapFormat(&bitmap, IPIX_FMT_X1R5G5B5), "");
  EXPECT_DEATH(SetBitmapFormat(&bitmap, 64), "");
}

TEST(BitmapFormat, StampedX8R8G8B8ReadsOpaque) {
  // Little-endian bytes of 0x12345678, so the top byte 0x12 is alpha in one format and ignored in
  // the other.
  uint8_t pixel[4] = {0x78, 0x56, 0x34, 0x12};
  uint8_t* rows[1] = {pixel};
  XBITMAP bitmap{};
  bitmap.width = 1;
  bitmap.height = 1;
  bitmap.bpp = 32;
  bitmap.pitch = 4;
  bitmap.pixels = pixel;
  bitmap.rows = rows;
  uint32_t out = 0;
  EXPECT_EQ(GetBitmapFormat(&bitmap), IPIX_FMT_A8R8G8B8);
  LookupFetch(GetBitmapFormat(&bitmap))(bitmap.rows[0], 0, 1, &out, nullptr);
  EXPECT_EQ(out, 0x12345678u);
  // The same memory is fetched again; the new stamp alone turns the alpha from 0x12 into 0xFF.
  SetBitmapFormat(&bitmap, IPIX_FMT_X8R8G8B8);
  LookupFetch(GetBitmapFormat(&bitmap))(bitmap.rows[0], 0, 1, &out, nullptr);
  EXPECT_EQ(out, 0xFF345678u);
}

TEST(PixelLayout, SubBytePixelsPackFromTheLowEnd) {
  auto palette = std::make_unique<XPALETTE>();
  // The inverse table is indexed by 15 bits, five each of red, green and blue, so black is entry 0
  // and white is entry 0x7FFF.
  palette->inverse[0] = 1;       // black
  palette->inverse[0x7FFF] = 2;  // white
  const uint32_t colours[2] = {0xFF000000, 0xFFFFFFFF};
  uint8_t c4[1] = {0};
  // Pixel 0 gets index 1 in the low half of the byte and pixel 1 gets index 2 in the high half,
  // which makes 0x21.
  LookupStore(IPIX_FMT_C4)(c4, colours, 0, 2, palette.get());
  EXPECT_EQ(c4[0], 0x21);

  uint8_t c1[2] = {0, 0};
  // Pixel 9 at one bit each is bit 1 of byte 1. Black has index 1, so that byte becomes 0x02 and
  // byte 0 stays untouched.
  LookupStore(IPIX_FMT_C1)(c1, &colours[0], 9, 1, palette.get());
  EXPECT_EQ(c1[0], 0);
  EXPECT_EQ(c1[1], 0x02);
  palette->colors[1] = 0x80112233;
  EXPECT_EQ(IPIX_SPAN_TABLE[IPIX_FMT_C1].pixel(c1, 9, palette.get()), 0x80112233u);
  // Pixel 8 is still a 0 bit and reads colour 0, which make_unique left zeroed.
  EXPECT_EQ(IPIX_SPAN_TABLE[IPIX_FMT_C1].pixel(c1, 8, palette.get()), 0u);
}

TEST(PixelLayout, WhiteLeavesTheXBitClear) {
  const uint32_t white = 0xFFFFFFFF;
  uint8_t pixel[2];
  // Five set bits per channel fill 15 bits. The spare bit is the lowest in R5G5B5X1, leaving
  // 0xFFFE, and the highest in X1R5G5B5, leaving 0x7FFF.
  LookupStore(IPIX_FMT_R5G5B5X1)(pixel, &white, 0, 1, nullptr);
  EXPECT_EQ(pixel[0] | pixel[1] << 8, 0xFFFE);
  LookupStore(IPIX_FMT_X1R5G5B5)(pixel, &white, 0, 1, nullptr);
  EXPECT_EQ(pixel[0] | pixel[1] << 8, 0x7FFF);
}

// A record whose `extra` is null is read and written through the zeroed default palettes.
TEST(PixelLayout, DefaultPalettesDecodeToZeroAndEncodeToIndexZero) {
  const XPALETTE* source = &IPIX_DEFAULT_PALETTE[IPIX_PALETTE_SOURCE];
  const XPALETTE* dest = &IPIX_DEFAULT_PALETTE[IPIX_PALETTE_DESTINATION];
  for (int32_t format : {IPIX_FMT_C8, IPIX_FMT_X4C4, IPIX_FMT_C4X4, IPIX_FMT_C4, IPIX_FMT_C1}) {
    uint8_t row[4] = {0xFF, 0x5A, 0xA5, 0x7E};
    // The four bytes hold 4 pixels at 8 bits and 8 at 4 bits. At 1 bit they hold 32, so the count
    // is capped at the size of out.
    const int32_t count = std::min(8, 32 / IPIX_FORMAT_TABLE[format].bpp);
    uint32_t out[8] = {};
    LookupFetch(format)(row, 0, count, out, source);
    for (int32_t i = 0; i < count; ++i) EXPECT_EQ(out[i], 0u) << format;
    const uint32_t colours[4] = {0xFFFFFFFF, 0xFF123456, 0x80FF0000, 0};
    uint8_t written[4] = {0, 0, 0, 0};
    LookupStore(format)(written, colours, 0, 4, dest);
    EXPECT_EQ(written[0] | written[1] | written[2] | written[3], 0) << format;
  }
}

}  // namespace
