/*
 * Checks how bitmap headers describe pixels and how pixels move between bitmaps: headers laid over
 * a caller's buffer, format stamps, clipping, converting and blending blits, and rectangle copies.
 * Most blit tests draw partly past an edge and then look at pixels on both sides of the cut. A
 * counting allocator shows that failed or finished calls leave nothing allocated and that narrow
 * rows need no allocation.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PixelTestSupport.h"
#include "pixel/core/BitmapFormat.h"
#include "pixel/kernels/PixelFormat.h"

namespace {

using namespace KivLib;
using PixelTest::BitmapPtr;
using PixelTest::MakeFilled;
using PixelTest::MakeStamped;
using PixelTest::PixelAt;
using PixelTest::SetPixel;

TEST(BitmapOver, RowsFollowThePitchAndReleaseLeavesThePixels) {
  // The buffer belongs to the test: 50 rows of 400 bytes, so row 10 starts at byte 4000 and the
  // last byte is 19999. Reading that byte after the release shows that only the header was given
  // back.
  std::vector<uint8_t> pixels(400 * 50, 0x3C);
  PixelTest::CountingAllocator allocator;
  XBITMAP* bitmap = CreateBitmapOver(pixels.data(), 400, 100, 50);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->rows[10], pixels.data() + 4000);
  EXPECT_EQ(bitmap->flags, 0x10400000u);
  EXPECT_EQ(bitmap->bpp, 32);
  EXPECT_EQ(bitmap->pitch, 400);
  EXPECT_EQ(bitmap->extra, nullptr);
  EXPECT_EQ(GetBitmapFormat(bitmap), IPIX_FMT_A8R8G8B8);
  ReleaseBitmapOver(bitmap);
  EXPECT_EQ(allocator.outstanding(), 0u);
  EXPECT_EQ(pixels[19999], 0x3C);
}

TEST(BitmapOver, FailedAllocationsLeaveNothing) {
  uint32_t pixel = 0;
  // When the second allocation fails, the first has already succeeded and must be returned.
  for (int32_t fail_at : {1, 2}) {
    PixelTest::CountingAllocator allocator(fail_at);
    EXPECT_EQ(CreateBitmapOver(&pixel, 4, 1, 1), nullptr);
    EXPECT_EQ(allocator.outstanding(), 0u);
  }
}

TEST(BitmapFormat, SetFormatA8R8G8B8StampsAndSetsThePitch) {
  EXPECT_EQ(SetFormatA8R8G8B8(nullptr), nullptr);
  XBITMAP bitmap{};
  bitmap.bpp = 32;
  bitmap.width = 7;
  bitmap.pitch = 64;
  bitmap.flags = 0x00C40000u | 0x5u;  // X8R8G8B8 stamped, bit 23 and low bits set
  EXPECT_EQ(SetFormatA8R8G8B8(&bitmap), &bitmap);
  // Only the X8R8G8B8 marking goes, turning 0x00C40005 into 0x00C00005; unrelated bits survive.
  // The old pitch of 64 is replaced by 7 x 4 = 28.
  EXPECT_EQ(bitmap.flags, 0x00C00005u);
  EXPECT_EQ(bitmap.pitch, 28);
}

// Each statement runs in a child process, so the bitmaps here stay intact and owning is still
// freed normally. The empty pattern accepts whatever message the stop prints.
TEST(BitmapFormatDeathTest, MismatchedStampsAndOwningReleasesStop) {
  XBITMAP bitmap{};
  bitmap.bpp = 24;
  EXPECT_DEATH(SetFormatA8R8G8B8(&bitmap), "");
  bitmap.bpp = 32;
  EXPECT_DEATH(SetBitmapFormat(&bitmap, IPIX_FMT_R5G6B5), "");
  BitmapPtr owning = MakeFilled(2, 2, 32, 0);
  EXPECT_DEATH(ReleaseBitmapOver(owning.get()), "");
}

TEST(ClipBlitRects, ClipsToTheRectangleAndKeepsTheNumbersOnFailure) {
  BitmapPtr dest = MakeFilled(10, 10, 32, 0), source = MakeFilled(8, 8, 32, 0);
  const XRECT clip = {2, 2, 6, 6};
  int32_t dx = 0, dy = 1, sx = 0, sy = 0, w = 8, h = 8;
  // Moving dx from 0 to 2 moves sx along and leaves 6 columns, which the clip's right edge at 6
  // cuts to 4. Vertically the start moves by one, so sy becomes 1 and h goes from 8 to 7 and then
  // to 4.
  EXPECT_EQ(ClipBlitRects(dest.get(), &dx, &dy, source.get(), &sx, &sy, &w, &h, &clip), 0);
  EXPECT_EQ(dx, 2);
  EXPECT_EQ(dy, 2);
  EXPECT_EQ(sx, 2);
  EXPECT_EQ(sy, 1);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 4);
  // Column 10 is just past a 10-wide bitmap. The call fails, and dx and w must read as before.
  dx = 10;
  EXPECT_NE(ClipBlitRects(dest.get(), &dx, &dy, source.get(), &sx, &sy, &w, &h, nullptr), 0);
  EXPECT_EQ(dx, 10);
  EXPECT_EQ(w, 4);
}

TEST(ConvertBlit, StoresIntoTheDestinationFormatAndClips) {
  BitmapPtr source = MakeStamped(3, 2, IPIX_FMT_A8R8G8B8, 0xFF);
  BitmapPtr dest = MakeStamped(4, 2, IPIX_FMT_R5G6B5, 0);
  // Only two of the three columns fit from x = 2 on; column 1 must stay untouched.
  ConvertBlit(dest.get(), 2, 0, source.get(), 0, 0, 3, 2);
  EXPECT_EQ(PixelAt(dest.get(), 1, 0), 0u);
  EXPECT_EQ(PixelAt(dest.get(), 2, 0), 0xFFFFu);
  EXPECT_EQ(PixelAt(dest.get(), 3, 1), 0xFFFFu);
  // Past the right edge nothing happens.
  BitmapPtr untouched = MakeStamped(4, 2, IPIX_FMT_R5G6B5, 0x12);
  ConvertBlit(untouched.get(), 4, 0, source.get(), 0, 0, 3, 2);
  for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(untouched.get(), x, 1), 0x1212u);
  // Equal formats copy the raw pixels.
  BitmapPtr same = MakeStamped(2, 1, IPIX_FMT_A8R8G8B8, 0);
  // An unusual alpha of 1 would reveal any detour through another format.
  SetPixel(source.get(), 1, 1, 0x01020304);
  ConvertBlit(same.get(), 0, 0, source.get(), 1, 1, 2, 1);
  EXPECT_EQ(PixelAt(same.get(), 0, 0), 0x01020304u);
}

TEST(BlendBitmap, TransparentLeavesOpaqueCopies) {
  BitmapPtr dest = MakeStamped(3, 2, IPIX_FMT_A8R8G8B8, 0x5A);
  BitmapPtr clear = MakeStamped(3, 2, IPIX_FMT_A8R8G8B8, 0);
  BlendBitmap(dest.get(), 0, 0, clear.get(), 3, 2);
  EXPECT_EQ(PixelAt(dest.get(), 2, 1), 0x5A5A5A5Au);
  BitmapPtr opaque = MakeStamped(3, 2, IPIX_FMT_A8R8G8B8, 0);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) SetPixel(opaque.get(), x, y, 0xFF000000u | PixelTest::PatternAt(x, y));
  // Drawn one column to the right, source column x lands in x + 1 and the third column is clipped.
  BlendBitmap(dest.get(), 1, 0, opaque.get(), 3, 2);
  EXPECT_EQ(PixelAt(dest.get(), 0, 0), 0x5A5A5A5Au);
  EXPECT_EQ(PixelAt(dest.get(), 1, 0), PixelAt(opaque.get(), 0, 0));
  EXPECT_EQ(PixelAt(dest.get(), 2, 1), PixelAt(opaque.get(), 1, 1));
}

// Rows wider than the stack buffer take theirs from the allocator and convert the same way;
// without one nothing is drawn.
TEST(ConvertBlit, WideRowsTakeTheirBufferFromTheAllocator) {
  BitmapPtr source = MakeStamped(5000, 2, IPIX_FMT_R5G6B5, 0);
  for (int32_t x = 0; x < 5000; ++x) SetPixel(source.get(), x, 1, PixelTest::PatternAt(x, 1));
  BitmapPtr narrow = MakeStamped(100, 2, IPIX_FMT_A8R8G8B8, 0);
  BitmapPtr wide = MakeStamped(5000, 2, IPIX_FMT_A8R8G8B8, 0);
  {
    PixelTest::CountingAllocator allocator;
    ConvertBlit(narrow.get(), 0, 0, source.get(), 0, 0, 100, 2);
    EXPECT_EQ(allocator.calls(), 0);
    ConvertBlit(wide.get(), 0, 0, source.get(), 0, 0, 5000, 2);
    // One buffer serves both rows; it is not allocated anew for each.
    EXPECT_EQ(allocator.calls(), 1);
    EXPECT_EQ(allocator.outstanding(), 0u);
  }
  // The narrow blit went through the stack buffer, so it serves as the reference for the heap
  // path.
  for (int32_t x = 0; x < 100; ++x) ASSERT_EQ(PixelAt(wide.get(), x, 1), PixelAt(narrow.get(), x, 1));
  EXPECT_NE(PixelAt(wide.get(), 4999, 1), 0u);
  BitmapPtr refused = MakeStamped(5000, 2, IPIX_FMT_A8R8G8B8, 0);
  {
    PixelTest::CountingAllocator failing(1);
    ConvertBlit(refused.get(), 0, 0, source.get(), 0, 0, 5000, 2);
  }
  {
    PixelTest::CountingAllocator failing(1);
    BlendBitmap(refused.get(), 0, 0, wide.get(), 5000, 2);
  }
  // One check covers both refused calls, because either one drawing would have left a nonzero
  // pixel here.
  EXPECT_EQ(PixelAt(refused.get(), 4999, 1), 0u);
}

TEST(CopySubBitmap, CopiesTheRectangleWithItsFormat) {
  EXPECT_EQ(CopySubBitmap(MakeFilled(4, 4, 32, 0).get(), 0, 0, 0, 2), nullptr);
  BitmapPtr source = PixelTest::MakePatterned(4, 4, 16);
  // The stamp is set explicitly because several formats share 16 bits, so the depth alone would
  // not show whether it was copied.
  SetBitmapFormat(source.get(), IPIX_FMT_X1R5G5B5);
  BitmapPtr copy(CopySubBitmap(source.get(), 1, 2, 3, 2));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(GetBitmapFormat(copy.get()), IPIX_FMT_X1R5G5B5);
  EXPECT_EQ(copy->width, 3);
  // Opposite corners are compared: (0, 0) comes from (1, 2), and (2, 1) from (3, 3), the source's
  // last pixel.
  EXPECT_EQ(PixelAt(copy.get(), 0, 0), PixelAt(source.get(), 1, 2));
  EXPECT_EQ(PixelAt(copy.get(), 2, 1), PixelAt(source.get(), 3, 3));
}

}  // namespace
