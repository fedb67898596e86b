#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "pixel/core/PixelHooks.h"
#include "pixel/core/SimdBlit.h"

namespace {

using namespace KivLib;

using CopyRoutine = int (*)(uint8_t*, int32_t, const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t);
using KeyRoutine = int (*)(uint8_t*, int32_t, const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t,
                           uint32_t);

std::vector<uint8_t> RandomBytes(size_t size, std::mt19937& rng) {
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
  return bytes;
}

// Rows of every length 0-130 in pixel sizes 1-4, three rows between pitches that leave gaps: the
// gaps stay as they were and each row equals memcpy's.
TEST(SimdCopy, RowsEqualMemcpy) {
  std::mt19937 rng(5);
  for (CopyRoutine copy : {CopyRowsPlain, CopyRowsMmx}) {
    for (int32_t pixel_bytes = 1; pixel_bytes <= 4; ++pixel_bytes) {
      for (int32_t width = 0; width <= 130; ++width) {
        const int32_t row_bytes = width * pixel_bytes;
        const int32_t src_pitch = row_bytes + 7, dst_pitch = row_bytes + 13;
        const std::vector<uint8_t> src = RandomBytes(3 * static_cast<size_t>(src_pitch), rng);
        std::vector<uint8_t> dst = RandomBytes(3 * static_cast<size_t>(dst_pitch), rng);
        std::vector<uint8_t> expected = dst;
        for (int32_t r = 0; r < 3; ++r)
          std::memcpy(expected.data() + r * dst_pitch, src.data() + r * src_pitch,
                      static_cast<size_t>(row_bytes));
        ASSERT_EQ(copy(dst.data(), dst_pitch, src.data(), src_pitch, width, 3, pixel_bytes, row_bytes), 0);
        ASSERT_EQ(dst, expected) << "pixel bytes " << pixel_bytes << " width " << width;
        ASSERT_EQ(copy(dst.data(), dst_pitch, src.data() + 1, src_pitch, width, 0, pixel_bytes, row_bytes),
                  0);
        ASSERT_EQ(dst, expected) << "height 0 copies nothing";
      }
    }
  }
}

// One-byte pixels copy `width` bytes whatever the row-bytes argument says; wider ones `row_bytes`.
TEST(SimdCopy, RowLengthFollowsThePixelSize) {
  for (CopyRoutine copy : {CopyRowsPlain, CopyRowsMmx}) {
    std::vector<uint8_t> src(100, 0xAA), dst(100, 0);
    copy(dst.data(), 100, src.data(), 100, 70, 1, 1, 5);
    EXPECT_EQ(dst[69], 0xAA);
    EXPECT_EQ(dst[70], 0);
    std::fill(dst.begin(), dst.end(), 0);
    copy(dst.data(), 100, src.data(), 100, 70, 1, 2, 66);
    EXPECT_EQ(dst[65], 0xAA);
    EXPECT_EQ(dst[66], 0);
  }
}

// A row moved onto itself within one buffer ends as a move, not as a block copy reading what it
// has already written.
TEST(SimdCopy, OverlappingRowsMoveLikeThePortableLoop) {
  std::mt19937 rng(9);
  for (int32_t shift : {-70, -3, 3, 5, 64, 70}) {
    const std::vector<uint8_t> start = RandomBytes(450, rng);
    std::vector<uint8_t> by_mmx = start, by_portable = start;
    CopyRowsMmx(by_mmx.data() + 150 + shift, 0, by_mmx.data() + 150, 0, 200, 1, 1, 200);
    CopyRowsPortable(by_portable.data() + 150 + shift, 0, by_portable.data() + 150, 0, 200, 1, 1, 200);
    EXPECT_EQ(by_mmx, by_portable) << "shift " << shift;
  }
}

// 37 one-byte pixels: two 16-pixel blocks and five single pixels, keys in each part.
TEST(SimdKey, ThirtySevenBytePixelsWriteOnlyNonKeyPixels) {
  for (KeyRoutine key_blit : {KeyBlitMmx, KeyBlitSse, KeyBlitScalar}) {
    std::vector<uint8_t> src(37), dst(40, 0xEE);
    for (int32_t i = 0; i < 37; ++i) src[i] = static_cast<uint8_t>(i % 3 == 0 ? 0x5A : i);
    EXPECT_EQ(key_blit(dst.data(), 37, src.data(), 37, 37, 1, 1, 37, 0xFFFFFF5A), 0);
    for (int32_t i = 0; i < 37; ++i) ASSERT_EQ(dst[i], i % 3 == 0 ? 0xEE : i) << i;
    EXPECT_EQ(dst[37], 0xEE);
  }
}

// Random rows where the key is frequent: the block routines equal their twin, and the twin the
// portable colour-key loop, for every pixel size and width up to 70.
TEST(SimdKey, RoutinesEqualTheirTwinAndThePortableLoop) {
  std::mt19937 rng(11);
  for (int32_t pixel_bytes = 1; pixel_bytes <= 4; ++pixel_bytes) {
    for (int32_t width = 0; width <= 70; ++width) {
      const int32_t row_bytes = width * pixel_bytes;
      const int32_t pitch = row_bytes + 3;
      const uint32_t key = rng();
      std::vector<uint8_t> src = RandomBytes(2 * static_cast<size_t>(pitch), rng);
      for (int32_t r = 0; r < 2; ++r)
        for (int32_t i = 0; i < width; ++i)
          if (rng() % 2 == 0) std::memcpy(src.data() + r * pitch + i * pixel_bytes, &key, pixel_bytes);
      const std::vector<uint8_t> dst = RandomBytes(2 * static_cast<size_t>(pitch), rng);
      std::vector<uint8_t> expected = dst;
      KeyBlitPortable(expected.data(), pitch, src.data(), pitch, width, 2, pixel_bytes, row_bytes, key);
      for (KeyRoutine key_blit : {KeyBlitMmx, KeyBlitSse, KeyBlitScalar}) {
        std::vector<uint8_t> out = dst;
        ASSERT_EQ(key_blit(out.data(), pitch, src.data(), pitch, width, 2, pixel_bytes, row_bytes, key), 0);
        ASSERT_EQ(out, expected) << "pixel bytes " << pixel_bytes << " width " << width;
      }
    }
  }
}

TEST(SimdKey, OddPixelSizesAreRefusedUntouched) {
  for (KeyRoutine key_blit : {KeyBlitMmx, KeyBlitSse, KeyBlitScalar}) {
    for (int32_t pixel_bytes : {0, 5, 8}) {
      std::vector<uint8_t> src(64, 1), dst(64, 2);
      EXPECT_EQ(key_blit(dst.data(), 32, src.data(), 32, 4, 2, pixel_bytes, 4 * pixel_bytes, 0), -1);
      EXPECT_EQ(dst, std::vector<uint8_t>(64, 2));
    }
  }
}

}  // namespace
