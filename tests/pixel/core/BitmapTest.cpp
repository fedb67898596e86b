/*
 * Checks how a bitmap record is laid out, which sizes are refused, and that creation and release
 * leave no block behind. Creation takes three allocations through the hooks; CountingAllocator
 * counts them and can make a chosen one fail. It has to be in place before a bitmap is created for
 * the outstanding count to include its blocks.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "PixelTestSupport.h"
#include "pixel/core/Bitmap.h"

namespace {

using namespace KivLib;
using PixelTest::BitmapPtr;
using PixelTest::CountingAllocator;

TEST(CreateBitmap, PitchRoundsRowsUpToFourBytes) {
  // A pixel takes whole bytes even below 8 bits, and the row is then rounded up: 5 pixels of 4
  // bits are 5 bytes, so the pitch is 8; 3 of 24 bits are 9 bytes, so 12.
  static const struct {
    int32_t width, height, bpp, pitch;
  } kCases[] = {{3, 2, 24, 12}, {5, 1, 4, 8}, {1, 3, 32, 4}, {3, 2, 16, 8}, {7, 1, 1, 8}, {4, 2, 48, 24}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bpp);
    BitmapPtr bitmap(CreateBitmap(c.width, c.height, c.bpp));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width, c.width);
    EXPECT_EQ(bitmap->height, c.height);
    EXPECT_EQ(bitmap->bpp, c.bpp);
    EXPECT_EQ(bitmap->pitch, c.pitch);
    EXPECT_EQ(bitmap->flags, 0u);
    EXPECT_EQ(bitmap->mask, 0u);
    EXPECT_EQ(bitmap->reserved, 0u);
    EXPECT_EQ(bitmap->extra, nullptr);
    for (int32_t i = 0; i < c.height; ++i) EXPECT_EQ(bitmap->rows[i], bitmap->pixels + i * c.pitch);
  }
}

TEST(CreateBitmap, EmptySizesAreRecords) {
  BitmapPtr no_columns(CreateBitmap(0, 3, 32));
  ASSERT_NE(no_columns, nullptr);
  EXPECT_EQ(no_columns->pitch, 0);
  BitmapPtr no_rows(CreateBitmap(4, 0, 32));
  ASSERT_NE(no_rows, nullptr);
  EXPECT_EQ(no_rows->pitch, 16);
}

// Sizes whose pitch or block would wrap are refused before anything is allocated.
TEST(CreateBitmap, RefusesSizesThatDoNotFit) {
  // 0x20000000 pixels of 4 bytes make a pitch of 0x80000000, one more than INT32_MAX.
  static const struct {
    int32_t width, height, bpp;
  } kCases[] = {{-1, 1, 32}, {1, -1, 32}, {-5, -5, 8}, {INT32_MAX, 1, 32}, {0x20000000, 1, 32}, {1, 1, -64}};
  for (const auto& c : kCases) {
    CountingAllocator allocator;
    EXPECT_EQ(CreateBitmap(c.width, c.height, c.bpp), nullptr) << c.width << "x" << c.height << "x" << c.bpp;
    EXPECT_EQ(allocator.calls(), 0);
  }
}

// A block too large for memory (but not for the arithmetic on a 64-bit host) fails like any
// allocation: null, nothing left behind.
TEST(CreateBitmap, HugeBlockFailsCleanly) {
  // The pitch, 0x40000000, still fits in 32 bits; the whole block would be 2^58 bytes.
  CountingAllocator allocator;
  EXPECT_EQ(CreateBitmap(0x10000000, 0x10000000, 32), nullptr);
  EXPECT_EQ(allocator.outstanding(), 0u);
}

TEST(CreateBitmap, FailedAllocationFreesWhatItHad) {
  for (int32_t fail_at = 1; fail_at <= 3; ++fail_at) {
    CountingAllocator allocator(fail_at);
    EXPECT_EQ(CreateBitmap(4, 4, 32), nullptr) << fail_at;
    // Creation stops at the first refusal instead of trying the remaining blocks.
    EXPECT_EQ(allocator.calls(), fail_at);
    EXPECT_EQ(allocator.outstanding(), 0u) << fail_at;
  }
}

TEST(ReleaseBitmap, FreesEveryBlockThroughTheHook) {
  CountingAllocator allocator;
  XBITMAP* bitmap = CreateBitmap(6, 5, 24);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(allocator.calls(), 3);
  EXPECT_EQ(allocator.outstanding(), 3u);
  ReleaseBitmap(bitmap);
  EXPECT_EQ(allocator.outstanding(), 0u);
}

TEST(ReleaseBitmap, LeavesForeignPixelsAlone) {
  CountingAllocator allocator;
  XBITMAP* bitmap = CreateBitmap(2, 2, 32);
  ASSERT_NE(bitmap, nullptr);
  uint8_t* pixels = bitmap->pixels;
  // With null pixels the release frees only the other two blocks, so the caller still owns this
  // one and frees it through the same hook.
  bitmap->pixels = nullptr;
  ReleaseBitmap(bitmap);
  EXPECT_EQ(allocator.outstanding(), 1u);
  IPIX_HOOKS.IPIX_HOOK_FREE(pixels);
  EXPECT_EQ(allocator.outstanding(), 0u);
}

}  // namespace
