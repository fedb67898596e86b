/*
 * Checks clipping, copying with mirrors and colour key, filling, stretching, alpha blending, and
 * the hooks that may take over the pixel loops. Many tests draw from a patterned source, where
 * PatternAt gives the value expected at a coordinate, into a destination filled with one known
 * byte, so pixels that should have stayed alone are checked too. The clip table fixes the
 * arithmetic, and the blits then show the same cuts in pixels. The recording hooks share g_hook,
 * which has to be reset before each drawing call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "PixelTestSupport.h"
#include "pixel/core/Blit.h"
#include "pixel/core/PixelHooks.h"

namespace {

using namespace KivLib;
using PixelTest::BitmapPtr;
using PixelTest::MakeFilled;
using PixelTest::MakePatterned;
using PixelTest::PatternAt;
using PixelTest::PixelAt;
using PixelTest::SetPixel;
using PixelTest::Truncated;

// One call of ClipBlitRect. rect is the part of the source to draw and x, y the destination point
// for its top-left corner; the call changes both in place. In flags, 4 mirrors left to right and 8
// top to bottom. The _out fields count only when code is 0.
struct ClipCase {
  const char* what;
  XRECT dest_clip, source_clip;
  int32_t x, y;
  XRECT rect;
  int32_t flags;
  int32_t code;
  int32_t x_out, y_out;
  XRECT rect_out;
};

constexpr XRECT kD = {0, 0, 10, 10};
constexpr XRECT kS = {0, 0, 8, 8};
constexpr XRECT kAll = {0, 0, 8, 8};

// Destination cuts come first, then source cuts. In the case coded -5, x = 7 and width 5 pass
// column 10 by 2, which leaves columns -3 to -1, none of them in the source. Mirroring swaps the
// side a cut falls on: three columns lost at the destination's left take source columns 0 to 2 off
// plainly, but 5 to 7 when mirrored. Likewise a cut at the source's left edge moves x only without
// the mirror, and one at its right edge only with it.
const ClipCase kClipCases[] = {
    {"empty destination clip", {0, 0, 0, 10}, kS, 0, 0, kAll, 0, -1, 0, 0, {}},
    {"empty source clip", kD, {0, 0, 8, 0}, 0, 0, kAll, 0, -1, 0, 0, {}},
    {"rectangle right of the source", kD, kS, 0, 0, {8, 0, 10, 4}, 0, -2, 0, 0, {}},
    {"rectangle above the source", kD, kS, 0, 0, {0, -5, 4, 0}, 0, -2, 0, 0, {}},
    {"left cut beyond the width", kD, kS, -5, 0, {0, 0, 3, 3}, 0, -3, 0, 0, {}},
    {"right cut removes everything", kD, kS, 10, 0, {0, 0, 4, 4}, 0, -4, 0, 0, {}},
    {"zero width passes the size test", kD, kS, 0, 0, {2, 2, 2, 5}, 0, -4, 0, 0, {}},
    {"nothing left after the source's left edge", kD, kS, 7, 0, {-3, 0, 2, 4}, 0, -5, 0, 0, {}},
    {"nothing left after the source's right edge", kD, kS, -4, 0, {5, 0, 12, 4}, 0, -6, 0, 0, {}},
    {"inside", kD, kS, 1, 2, {1, 1, 4, 5}, 0, 0, 1, 2, {1, 1, 4, 5}},
    {"left cut", kD, kS, -3, 0, kAll, 0, 0, 0, 0, {3, 0, 8, 8}},
    {"left cut mirrored", kD, kS, -3, 0, kAll, 4, 0, 0, 0, {0, 0, 5, 8}},
    {"top cut", kD, kS, 0, -2, kAll, 0, 0, 0, 0, {0, 2, 8, 8}},
    {"top cut mirrored", kD, kS, 0, -2, kAll, 8, 0, 0, 0, {0, 0, 8, 6}},
    {"right cut", kD, kS, 5, 0, kAll, 0, 0, 5, 0, {0, 0, 5, 8}},
    {"right cut mirrored", kD, kS, 5, 0, kAll, 4, 0, 5, 0, {3, 0, 8, 8}},
    {"bottom cut", kD, kS, 0, 6, kAll, 0, 0, 0, 6, {0, 0, 8, 4}},
    {"bottom cut mirrored", kD, kS, 0, 6, kAll, 8, 0, 0, 6, {0, 4, 8, 8}},
    {"source left edge moves the point", kD, kS, 1, 0, {-2, 0, 4, 4}, 0, 0, 3, 0, {0, 0, 4, 4}},
    {"source left edge mirrored keeps it", kD, kS, 1, 0, {-2, 0, 4, 4}, 4, 0, 1, 0, {0, 0, 4, 4}},
    {"source top edge moves the point", kD, kS, 0, 1, {0, -2, 4, 4}, 0, 0, 0, 3, {0, 0, 4, 4}},
    {"source top edge mirrored keeps it", kD, kS, 0, 1, {0, -2, 4, 4}, 8, 0, 0, 1, {0, 0, 4, 4}},
    {"source right edge keeps the point", kD, kS, 0, 0, {5, 0, 10, 4}, 0, 0, 0, 0, {5, 0, 8, 4}},
    {"source right edge mirrored moves it", kD, kS, 0, 0, {5, 0, 10, 4}, 4, 0, 2, 0, {5, 0, 8, 4}},
    {"source bottom edge keeps the point", kD, kS, 0, 0, {0, 5, 4, 10}, 0, 0, 0, 0, {0, 5, 4, 8}},
    {"source bottom edge mirrored moves it", kD, kS, 0, 0, {0, 5, 4, 10}, 8, 0, 0, 2, {0, 5, 4, 8}},
    {"both mirrors at once", kD, kS, -1, 6, kAll, 12, 0, 0, 6, {0, 4, 7, 8}},
    {"offset destination clip", {2, 3, 6, 7}, kS, 0, 0, kAll, 0, 0, 2, 3, {2, 3, 6, 7}},
    {"other flag bits are ignored", kD, kS, -3, 0, kAll, 3, 0, 0, 0, {3, 0, 8, 8}},
    {"far-away point does not overflow", kD, kS, INT32_MIN, 0, kAll, 0, -3, 0, 0, {}},
};

TEST(ClipBlitRect, CaseTable) {
  for (const ClipCase& c : kClipCases) {
    SCOPED_TRACE(c.what);
    int32_t x = c.x, y = c.y;
    XRECT rect = c.rect;
    EXPECT_EQ(ClipBlitRect(&c.dest_clip, &c.source_clip, &x, &y, &rect, c.flags), c.code);
    // A rejected call must leave the point and the rectangle as they came in, even if a cut was
    // already worked out.
    const XRECT expected = c.code == 0 ? c.rect_out : c.rect;
    EXPECT_EQ(x, c.code == 0 ? c.x_out : c.x);
    EXPECT_EQ(y, c.code == 0 ? c.y_out : c.y);
    EXPECT_EQ(rect.left, expected.left);
    EXPECT_EQ(rect.top, expected.top);
    EXPECT_EQ(rect.right, expected.right);
    EXPECT_EQ(rect.bottom, expected.bottom);
  }
}

TEST(BlitBitmap, ClippedCopySkipsTheColumnsLeftOfTheDestination) {
  BitmapPtr source = MakePatterned(8, 2, 32);
  BitmapPtr dest = MakeFilled(8, 2, 32, 0);
  // Source columns 0 to 2 are lost, and destination columns 5 to 7 get nothing because the source
  // is used up.
  EXPECT_EQ(BlitBitmap(dest.get(), -3, 0, source.get(), 0, 0, 8, 2, IPIX_BLIT_CLIP), 0);
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(PixelAt(dest.get(), x, y), PatternAt(x + 3, y));
    for (int32_t x = 5; x < 8; ++x) EXPECT_EQ(PixelAt(dest.get(), x, y), 0u);
  }
}

TEST(BlitBitmap, ClippedMirrorSkipsTheLastColumnsInstead) {
  BitmapPtr source = MakePatterned(8, 2, 32);
  BitmapPtr dest = MakeFilled(8, 2, 32, 0);
  // Mirrored, source column 7 would land at -3, so 7, 6 and 5 fall outside and destination column
  // 0 shows source column 4.
  EXPECT_EQ(BlitBitmap(dest.get(), -3, 0, source.get(), 0, 0, 8, 2, IPIX_BLIT_CLIP | IPIX_BLIT_MIRROR_X), 0);
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(PixelAt(dest.get(), x, y), PatternAt(4 - x, y));
    for (int32_t x = 5; x < 8; ++x) EXPECT_EQ(PixelAt(dest.get(), x, y), 0u);
  }
}

TEST(BlitBitmap, VerticalMirrorStartsAtTheLastSourceRow) {
  BitmapPtr source = MakePatterned(3, 4, 16);
  BitmapPtr dest = MakeFilled(3, 2, 16, 0);
  // The rectangle covers source rows 1 and 2, so the mirror has to begin at row 2, not at the
  // bitmap's last row, 3.
  EXPECT_EQ(BlitBitmap(dest.get(), 0, 0, source.get(), 0, 1, 3, 2, IPIX_BLIT_MIRROR_Y), 0);
  for (int32_t x = 0; x < 3; ++x) {
    EXPECT_EQ(PixelAt(dest.get(), x, 0), Truncated(dest.get(), PatternAt(x, 2)));
    EXPECT_EQ(PixelAt(dest.get(), x, 1), Truncated(dest.get(), PatternAt(x, 1)));
  }
}

TEST(BlitBitmap, BothMirrorsTurnTheRectangle) {
  BitmapPtr source = MakePatterned(3, 2, 24);
  BitmapPtr dest = MakeFilled(3, 2, 24, 0);
  BlitBitmap(dest.get(), 0, 0, source.get(), 0, 0, 3, 2, IPIX_BLIT_MIRROR_X | IPIX_BLIT_MIRROR_Y);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x)
      EXPECT_EQ(PixelAt(dest.get(), x, y), Truncated(dest.get(), PatternAt(2 - x, 1 - y)));
}

// Keyed pixels leave the destination as it was, by pixel size and with every mirror route; the
// 3-byte key is compared byte by byte in memory order.
TEST(BlitBitmap, ColourKeyKeepsDestinationPixels) {
  // Only the low bits of the mask that fit the pixel take part: 0xFFFFFF5A keys the 8-bit value
  // 0x5A. The near misses for 16 and 24 bits are the key with its bytes reversed, which catches a
  // wrong byte order. The one for 32 bits differs only in the top byte, so that byte belongs to
  // the key.
  static const struct {
    int32_t bpp;
    uint32_t mask;
    uint32_t keyed;      // a source value that matches the mask
    uint32_t near_miss;  // one that must not
  } kCases[] = {
      {8, 0xFFFFFF5A, 0x5A, 0x5B},
      {16, 0xABCD1234, 0x1234, 0x3412},
      {24, 0xFF332211, 0x332211, 0x112233},
      {32, 0x80112233, 0x80112233, 0x00112233},
  };
  for (const auto& c : kCases) {
    for (int32_t flags :
         {IPIX_BLIT_KEY, IPIX_BLIT_KEY | IPIX_BLIT_MIRROR_X, IPIX_BLIT_KEY | IPIX_BLIT_MIRROR_Y}) {
      SCOPED_TRACE(testing::Message() << "bpp " << c.bpp << " flags " << flags);
      BitmapPtr source = MakePatterned(4, 1, c.bpp);
      source->mask = c.mask;
      SetPixel(source.get(), 1, 0, c.keyed);
      SetPixel(source.get(), 2, 0, c.near_miss);
      BitmapPtr dest = MakeFilled(4, 1, c.bpp, 0xEE);
      EXPECT_EQ(BlitBitmap(dest.get(), 0, 0, source.get(), 0, 0, 4, 1, flags), 0);
      for (int32_t x = 0; x < 4; ++x) {
        // With one row the vertical mirror moves nothing; only the horizontal one changes which
        // source pixel lands here.
        const int32_t from = (flags & IPIX_BLIT_MIRROR_X) != 0 ? 3 - x : x;
        const uint32_t expected =
            from == 1 ? Truncated(dest.get(), 0xEEEEEEEE) : PixelAt(source.get(), from, 0);
        EXPECT_EQ(PixelAt(dest.get(), x, 0), expected) << x;
      }
    }
  }
}

TEST(BlitBitmap, PixelsWiderThanFourBytesDoNotMirror) {
  BitmapPtr source = MakeFilled(4, 1, 48, 0x11);
  BitmapPtr dest = MakeFilled(4, 1, 48, 0xEE);
  // The result is 0 although nothing is drawn; the plain copy below does handle the same six-byte
  // pixels.
  EXPECT_EQ(BlitBitmap(dest.get(), 0, 0, source.get(), 0, 0, 4, 1, IPIX_BLIT_MIRROR_X), 0);
  for (int32_t i = 0; i < 24; ++i) EXPECT_EQ(dest->rows[0][i], 0xEE);
  EXPECT_EQ(BlitBitmap(dest.get(), 0, 0, source.get(), 0, 0, 4, 1, 0), 0);
  for (int32_t i = 0; i < 24; ++i) EXPECT_EQ(dest->rows[0][i], 0x11);
}

// A destination with smaller pixels than the source would be written past its rows.
TEST(BlitBitmap, DifferentPixelSizesDrawNothing) {
  BitmapPtr source = MakePatterned(4, 2, 32);
  BitmapPtr dest = MakeFilled(4, 2, 16, 0xEE);
  // The result is 0 with and without clipping, yet every byte of the rows, padding included, has
  // to stay 0xEE.
  EXPECT_EQ(BlitBitmap(dest.get(), 0, 0, source.get(), 0, 0, 4, 2, 0), 0);
  EXPECT_EQ(BlitBitmap(dest.get(), 0, 0, source.get(), 0, 0, 4, 2, IPIX_BLIT_CLIP | IPIX_BLIT_MIRROR_X), 0);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t i = 0; i < dest->pitch; ++i) EXPECT_EQ(dest->rows[y][i], 0xEE);
  // Depths of one byte size still copy: 15 and 16 bits are both two bytes.
  BitmapPtr fifteen = MakeFilled(4, 2, 15, 0);
  BitmapPtr sixteen = MakePatterned(4, 2, 16);
  BlitBitmap(fifteen.get(), 0, 0, sixteen.get(), 0, 0, 4, 2, 0);
  EXPECT_EQ(PixelAt(fifteen.get(), 3, 1), PixelAt(sixteen.get(), 3, 1));
}

TEST(BlitBitmap, EmptyRectangleTouchesNoRow) {
  BitmapPtr source = MakePatterned(4, 2, 32);
  BitmapPtr dest = MakeFilled(4, 2, 32, 0xEE);
  // With no rows the vertical mirror would start at source row 0 + 0 - 1 = -1, so the height has
  // to count before a row is looked up.
  EXPECT_EQ(BlitBitmap(dest.get(), 0, 0, source.get(), 0, 0, 4, 0, IPIX_BLIT_MIRROR_Y), 0);
  EXPECT_EQ(BlitBitmap(dest.get(), 0, 0, source.get(), 0, 0, 0, 2, 0), 0);
  EXPECT_EQ(PixelAt(dest.get(), 0, 0), 0xEEEEEEEEu);
}

TEST(FillBitmapRect, ClipsToTheBitmap) {
  // In the top-left case x runs from -1 for 3 pixels and ends at 2, so two columns remain. The
  // far-beyond case ends at INT32_MIN + INT32_MAX = -1, left of the bitmap.
  static const struct {
    const char* what;
    int32_t x, y, width, height;
    int32_t left, top, right, bottom;  // the filled part, empty when right <= left
  } kCases[] = {
      {"inside", 1, 1, 2, 2, 1, 1, 3, 3},
      {"negative width", 1, 1, -1, 2, 0, 0, 0, 0},
      {"negative height", 1, 1, 2, -1, 0, 0, 0, 0},
      {"left of the bitmap", -3, 0, 3, 4, 0, 0, 0, 0},
      {"below the bitmap", 0, 4, 2, 2, 0, 0, 0, 0},
      {"over the top-left corner", -1, -2, 3, 4, 0, 0, 2, 2},
      {"over the bottom-right corner", 3, 2, 10, 10, 3, 2, 5, 4},
      {"far beyond", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 0, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    BitmapPtr bitmap = MakeFilled(5, 4, 32, 0);
    EXPECT_EQ(FillBitmapRect(bitmap.get(), c.x, c.y, c.width, c.height, 0x11223344), 0);
    for (int32_t y = 0; y < 4; ++y) {
      for (int32_t x = 0; x < 5; ++x) {
        const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
        EXPECT_EQ(PixelAt(bitmap.get(), x, y), inside ? 0x11223344u : 0u) << x << "," << y;
      }
    }
  }
}

TEST(FillBitmapRect, WritesThePixelSizesBytes) {
  // The colour is stored lowest byte first and cut to the pixel size: 0xAB123456 leaves 56 at 8
  // bits, 56 34 at 16 and 56 34 12 at 24. The 0xAB appears only at 32.
  static const struct {
    int32_t bpp;
    std::vector<uint8_t> row;  // a fill of x 1-3 in a 5-pixel row of 0xEE with 0xAB123456
  } kCases[] = {
      {8, {0xEE, 0x56, 0x56, 0x56, 0xEE}},
      {16, {0xEE, 0xEE, 0x56, 0x34, 0x56, 0x34, 0x56, 0x34, 0xEE, 0xEE}},
      {24, {0xEE, 0xEE, 0xEE, 0x56, 0x34, 0x12, 0x56, 0x34, 0x12, 0x56, 0x34, 0x12, 0xEE, 0xEE, 0xEE}},
      {32, {0xEE, 0xEE, 0xEE, 0xEE, 0x56, 0x34, 0x12, 0xAB, 0x56, 0x34,
            0x12, 0xAB, 0x56, 0x34, 0x12, 0xAB, 0xEE, 0xEE, 0xEE, 0xEE}},
  };
  for (const auto& c : kCases) {
    BitmapPtr bitmap = MakeFilled(5, 2, c.bpp, 0xEE);
    FillBitmapRect(bitmap.get(), 1, 0, 3, 2, 0xAB123456);
    for (int32_t y = 0; y < 2; ++y)
      EXPECT_EQ(std::vector<uint8_t>(bitmap->rows[y], bitmap->rows[y] + c.row.size()), c.row) << c.bpp;
  }
}

TEST(StretchBlit, NearestPixelWalk) {
  BitmapPtr source = MakePatterned(4, 2, 32);
  BitmapPtr dest = MakeFilled(4, 3, 32, 0);
  EXPECT_EQ(StretchBlit(dest.get(), 0, 0, 4, 1, source.get(), 0, 0, 2, 1), 0);
  const int32_t grown[4] = {0, 0, 1, 1};
  for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(dest.get(), x, 0), PatternAt(grown[x], 0));

  // Four columns into two step by 2, so source columns 0 and 2 are taken. Column 3 lies outside
  // the rectangle and keeps its 0.
  EXPECT_EQ(StretchBlit(dest.get(), 1, 1, 2, 1, source.get(), 0, 1, 4, 1), 0);
  EXPECT_EQ(PixelAt(dest.get(), 1, 1), PatternAt(0, 1));
  EXPECT_EQ(PixelAt(dest.get(), 2, 1), PatternAt(2, 1));
  EXPECT_EQ(PixelAt(dest.get(), 3, 1), 0u);

  EXPECT_EQ(StretchBlit(dest.get(), 0, 0, 1, 3, source.get(), 3, 0, 1, 2), 0);
  const int32_t rows[3] = {0, 0, 1};
  for (int32_t y = 0; y < 3; ++y) EXPECT_EQ(PixelAt(dest.get(), 0, y), PatternAt(3, rows[y]));
}

TEST(StretchBlit, RefusesWhatItCannotDraw) {
  BitmapPtr source = MakePatterned(4, 2, 16);
  BitmapPtr dest = MakeFilled(8, 4, 16, 0);
  BitmapPtr wide = MakeFilled(8, 4, 32, 0);
  // Different depths give -10. A rectangle that leaves its bitmap or has no positive size gives
  // -20; nothing is cut to fit. At INT32_MAX the sum x + width does not fit in 32 bits, and a
  // wrapped negative sum must not pass the bounds test.
  EXPECT_EQ(StretchBlit(wide.get(), 0, 0, 8, 4, source.get(), 0, 0, 4, 2), -10);
  EXPECT_EQ(StretchBlit(dest.get(), 0, 0, 8, 4, source.get(), 1, 0, 4, 2), -20);
  EXPECT_EQ(StretchBlit(dest.get(), 0, 0, 8, 4, source.get(), -1, 0, 4, 2), -20);
  EXPECT_EQ(StretchBlit(dest.get(), 1, 0, 8, 4, source.get(), 0, 0, 4, 2), -20);
  EXPECT_EQ(StretchBlit(dest.get(), 0, 0, 8, 0, source.get(), 0, 0, 4, 2), -20);
  EXPECT_EQ(StretchBlit(dest.get(), 0, 0, 8, 4, source.get(), 0, 0, 4, -2), -20);
  EXPECT_EQ(StretchBlit(dest.get(), INT32_MAX, 0, 8, 4, source.get(), 0, 0, 4, 2), -20);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(PixelAt(dest.get(), x, y), 0u);
}

TEST(StretchBlit, EqualSizesAreAClippedBlit) {
  BitmapPtr source = MakePatterned(4, 2, 32);
  BitmapPtr dest = MakeFilled(4, 2, 32, 0);
  // At unequal sizes a destination rectangle that leaves the bitmap is refused with -20. Equal
  // sizes accept it and clip: source column 0 is lost and the rest moves one to the left.
  EXPECT_EQ(StretchBlit(dest.get(), -1, 0, 4, 2, source.get(), 0, 0, 4, 2), 0);
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(dest.get(), x, y), PatternAt(x + 1, y));
    EXPECT_EQ(PixelAt(dest.get(), 3, y), 0u);
  }
}

// Hooks that record their call and answer as told: nonzero hands the work to the portable loop.
int64_t Address(const void* p) { return static_cast<int64_t>(reinterpret_cast<uintptr_t>(p)); }

// What the hook was given, and the answer it is to return. Arguments are widened to int64_t so
// that pointers, sizes and colours compare as one list.
struct HookCall {
  int32_t calls = 0;
  int answer = 0;
  std::vector<int64_t> args;
};
// Global because the hooks are plain functions whose parameters include no context pointer.
HookCall g_hook;

int RecordCopy(uint8_t* dst, int32_t dp, const uint8_t* src, int32_t sp, int32_t w, int32_t h, int32_t b,
               int32_t rb) {
  ++g_hook.calls;
  g_hook.args = {Address(dst), dp, Address(src), sp, w, h, b, rb};
  return g_hook.answer;
}
int RecordKey(uint8_t* dst, int32_t dp, const uint8_t* src, int32_t sp, int32_t w, int32_t h, int32_t b,
              int32_t rb, uint32_t key) {
  // Recorders build on each other, so calls rises once per hook while args grows: eight values for
  // a copy, nine with the key, ten with the flags.
  RecordCopy(dst, dp, src, sp, w, h, b, rb);
  g_hook.args.push_back(key);
  return g_hook.answer;
}
int RecordFlip(uint8_t* dst, int32_t dp, const uint8_t* src, int32_t sp, int32_t w, int32_t h, int32_t b,
               int32_t rb, uint32_t key, int32_t flags) {
  RecordKey(dst, dp, src, sp, w, h, b, rb, key);
  g_hook.args.push_back(flags);
  return g_hook.answer;
}
int RecordFill(uint8_t* first, int32_t pitch, int32_t w, int32_t h, int32_t b, uint32_t colour) {
  ++g_hook.calls;
  g_hook.args = {Address(first), pitch, w, h, b, colour};
  return g_hook.answer;
}

// GDI's per-pixel-alpha blend written out byte by byte: the source weighted by the constant alpha,
// then added to the destination weighted by what the source leaves, each rounded; sums above a
// byte are joined with OR as GDI joins them.
uint32_t ReferenceBlend(uint32_t d, uint32_t s, uint32_t alpha) {
  uint32_t weighted[4];
  // Adding 127 before dividing by 255 rounds to the nearest. weighted[3] is the scaled source
  // alpha, which decides how much of the destination remains.
  for (int32_t c = 0; c < 4; ++c) weighted[c] = (((s >> (8 * c)) & 0xFF) * alpha + 127) / 255;
  uint32_t out = 0;
  // A colour above its alpha can pass 255: at constant alpha 255, colour 200 with alpha 100 over
  // 255 gives 200 + 155 = 355, whose bit 8 is joined into the lowest bit of the next byte. The
  // alpha byte cannot pass 255, so nothing is lost at the top.
  for (int32_t c = 0; c < 4; ++c)
    out |= (weighted[c] + (((d >> (8 * c)) & 0xFF) * (255 - weighted[3]) + 127) / 255) << (8 * c);
  return out;
}

// Every source alpha with colour bytes of none, half, all and (not premultiplied) more than the
// alpha, over opaque, translucent and empty destinations, at constant alphas from 0 to 255. Three
// columns go pixel by pixel and 64 columns through the four-pixel blocks, whose odd pixels go back
// to the one-pixel form.
TEST(BlendPremultipliedRect, GivesGdisBytes) {
  std::vector<uint32_t> sources, dests;
  const uint32_t kDests[] = {0,          0xFFFFFFFF, 0xFF102030, 0x80406080,
                             0x40404040, 0x01010101, 0xC0C00000, 0x20002010};
  for (uint32_t a = 0; a < 256; ++a)
    for (const uint32_t level : {0u, a / 2, a, std::min(255u, a + 40)})
      for (const uint32_t d : kDests) {
        // The colour bytes differ from one another at most levels, so channels mixed up would
        // show.
        sources.push_back(a << 24 | level << 16 | (level * 3 / 4) << 8 | (level / 3));
        dests.push_back(d ^ (a & 0x0F));
      }
  for (const int32_t width : {3, 64}) {
    // Rounded up: 8192 pairs at width 3 need 2731 rows, and the one pixel left over is not
    // compared.
    const int32_t height = static_cast<int32_t>((sources.size() + width - 1) / width);
    for (const uint32_t alpha : {0u, 1u, 2u, 127u, 128u, 200u, 228u, 254u, 255u}) {
      BitmapPtr source = MakeFilled(width, height, 32, 0);
      BitmapPtr dest = MakeFilled(width, height, 32, 0);
      for (size_t i = 0; i < sources.size(); ++i) {
        SetPixel(source.get(), int32_t(i % width), int32_t(i / width), sources[i]);
        SetPixel(dest.get(), int32_t(i % width), int32_t(i / width), dests[i]);
      }
      EXPECT_EQ(BlendPremultipliedRect(dest.get(), 0, 0, source.get(), 0, 0, width, height, alpha), 0);
      int32_t differing = 0;
      for (size_t i = 0; i < sources.size(); ++i) {
        const uint32_t got = PixelAt(dest.get(), int32_t(i % width), int32_t(i / width));
        const uint32_t want = ReferenceBlend(dests[i], sources[i], alpha);
        // All mismatches are counted but only the first three printed, since a wrong formula could
        // fail thousands.
        if (got != want && differing++ < 3)
          ADD_FAILURE() << "width " << width << ", alpha " << alpha << ": " << std::hex << sources[i]
                        << " over " << dests[i] << " gives " << got << ", not " << want;
      }
      EXPECT_EQ(differing, 0) << "width " << width << ", alpha " << alpha;
    }
  }
}

TEST(BlendPremultipliedRect, ClipsToBothBitmapsAndLeavesOtherDepthsAlone) {
  BitmapPtr source = MakeFilled(4, 4, 32, 0xFF);
  BitmapPtr dest = MakeFilled(6, 6, 32, 0);
  // Columns 4 to 7 and rows -1 to 2 are asked for, which leaves columns 4 and 5 and rows 0 to 2.
  // The source is opaque white, so it replaces what lies under it.
  EXPECT_EQ(BlendPremultipliedRect(dest.get(), 4, -1, source.get(), 0, 0, 4, 4, 255), 0);
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 6; ++x)
      EXPECT_EQ(PixelAt(dest.get(), x, y), x >= 4 && y < 3 ? 0xFFFFFFFFu : 0u) << x << "," << y;
  BitmapPtr narrow = MakeFilled(4, 4, 16, 0);
  EXPECT_EQ(BlendPremultipliedRect(narrow.get(), 0, 0, source.get(), 0, 0, 4, 4, 255), 0);
  EXPECT_EQ(PixelAt(narrow.get(), 0, 0), 0u);
}

TEST(PixelHooks, NonzeroAnswerRunsThePortableLoopZeroSuppressesIt) {
  static const struct {
    const char* what;
    int32_t flags;  // -1: a fill
  } kCases[] = {{"copy", 0}, {"key", IPIX_BLIT_KEY}, {"flip", IPIX_BLIT_MIRROR_X}, {"fill", -1}};
  for (const auto& c : kCases) {
    // Both signs are tried because anything but zero counts as declining, a negative error code
    // included.
    for (int answer : {1, -1, 0}) {
      SCOPED_TRACE(testing::Message() << c.what << " answering " << answer);
      PixelTest::HookGuard guard;
      IPIX_HOOKS.IPIX_HOOK_COPYBLIT = RecordCopy;
      IPIX_HOOKS.IPIX_HOOK_KEYBLIT = RecordKey;
      IPIX_HOOKS.IPIX_HOOK_FLIPBLIT = RecordFlip;
      IPIX_HOOKS.IPIX_HOOK_FILLRECT = RecordFill;
      g_hook = HookCall{};
      g_hook.answer = answer;
      BitmapPtr source = MakePatterned(5, 3, 32);
      // Pixel (2, 1) lies inside the copied part, columns 1 to 3 and rows 0 to 1, so the key route
      // has a pixel to leave out.
      source->mask = PatternAt(2, 1);
      BitmapPtr dest = MakeFilled(6, 4, 32, 0xEE);
      BitmapPtr expected = MakeFilled(6, 4, 32, 0xEE);
      const BitmapPtr untouched = MakeFilled(6, 4, 32, 0xEE);
      std::vector<int64_t> args;
      if (c.flags < 0) {
        FillBitmapRect(dest.get(), 1, 1, 3, 2, 0x12345678);
        // The hook gets the address of the first pixel, one pixel of 4 bytes into row 1, then
        // pitch, width, height and bytes per pixel.
        args = {Address(dest->rows[1] + 4), dest->pitch, 3, 2, 4, 0x12345678};
        FillRectPortable(expected->rows[1] + 4, expected->pitch, 3, 2, 4, 0x12345678);
      } else {
        BlitBitmap(dest.get(), 1, 1, source.get(), 1, 0, 3, 2, c.flags);
        args = {Address(dest->rows[1] + 4),
                dest->pitch,
                Address(source->rows[0] + 4),
                source->pitch,
                3,
                2,
                4,
                12};
        // The flip hook gets the key even when the key flag is not set, so it has to read the
        // flags to know whether the key applies.
        if (c.flags != 0) args.push_back(source->mask);
        if (c.flags == IPIX_BLIT_MIRROR_X) args.push_back(c.flags);
        uint8_t* to = expected->rows[1] + 4;
        const uint8_t* from = source->rows[0] + 4;
        if (c.flags == 0) CopyRowsPortable(to, expected->pitch, from, source->pitch, 3, 2, 4, 12);
        if (c.flags == IPIX_BLIT_KEY)
          KeyBlitPortable(to, expected->pitch, from, source->pitch, 3, 2, 4, 12, source->mask);
        if (c.flags == IPIX_BLIT_MIRROR_X)
          FlipBlitPortable(to, expected->pitch, from, source->pitch, 3, 2, 4, 12, source->mask, c.flags);
      }
      EXPECT_EQ(g_hook.calls, 1);
      EXPECT_EQ(g_hook.args, args);
      for (int32_t y = 0; y < 4; ++y) {
        // The recorders draw nothing, so an answer of 0 must leave the destination as it was,
        // while a nonzero one must give what the portable function drew into expected. All 24
        // bytes of a row are compared, which also covers the pixels beside the rectangle.
        const uint8_t* want = answer == 0 ? untouched->rows[y] : expected->rows[y];
        EXPECT_EQ(std::memcmp(dest->rows[y], want, 24), 0) << "row " << y;
      }
    }
  }
}

}  // namespace
