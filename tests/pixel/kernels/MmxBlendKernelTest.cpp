/*
 * Checks the MMX over blends of twelve formats. Each table row pairs a kernel with a twin, and
 * both must produce the same bytes as a reference that mixes one channel at a time. Random rows
 * cover alphas, coverage and offsets, and a few fixed blends then pin down the rounding and the
 * shortcuts for alpha 0 and 255. Both the pixel tables and the coverage table are built before the
 * kernels run.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "KernelTestSupport.h"
#include "PixelReference.h"
#include "pixel/kernels/CoverageTable.h"
#include "pixel/kernels/MmxBlendKernels.h"
#include "pixel/kernels/PixelTables.h"

namespace {

using namespace KivLib;

// The kernels' own mix, one channel at a time, over the destination read through its byte tables
// where it has them, written by the format's plain write rule.
uint32_t ReferencePixel(int32_t format, uint32_t raw, uint32_t s, int32_t coverage) {
  uint32_t a = s >> 24;
  // Alpha and coverage are cut to six bits before they are multiplied. Alpha 254 with coverage 255
  // therefore becomes 255 and takes the plain store below, while without coverage it is mixed.
  if (coverage >= 0) a = IPIX_EXPAND_6[a >> 2] * IPIX_EXPAND_6[coverage >> 2] / 255;
  // Returns the raw pixel without reading and writing it again, which keeps unused bits such as
  // the X byte.
  if (a == 0) return raw;
  if (a == 255) return PixelReference::Write(format, s, nullptr);
  const uint32_t d = IPIX_LUT_INDEX[format] >= 0 ? PixelReference::ReadByBytes(format, raw)
                                                 : PixelReference::Read(format, raw, nullptr);
  uint32_t r = 0;
  for (int32_t shift = 0; shift < 32; shift += 8) {
    const uint32_t t = ((s >> shift) & 0xFFu) * a + ((d >> shift) & 0xFFu) * (255 - a);
    // Divides by 255 approximately, with shifts. For 200 over 100 at alpha 128, t is 25600 + 12700
    // = 38300, and (38300 + 149) >> 8 is 150.
    r |= ((t + (t >> 8)) >> 8) << shift;
  }
  return PixelReference::Write(format, r, nullptr);
}

class MmxBlendKernels : public testing::TestWithParam<XMMXBLENDROW> {
 protected:
  void SetUp() override {
    BuildPixelTables();
    BuildCoverageTable();
  }
  int32_t Bpp() const { return IPIX_FORMAT_TABLE[GetParam().format].bpp; }

  std::mt19937 rng_{static_cast<uint32_t>(GetParam().format) * 7919u + 1};
};

// Random rows of every alpha mix, with and without coverage, at several offsets: the kernel, its
// twin and the channel-by-channel reference write the same bytes, guard bytes included.
TEST_P(MmxBlendKernels, KernelTwinAndReferenceAgree) {
  std::uniform_int_distribution<uint32_t> any;
  for (int32_t x : {0, 1, 3}) {
    for (int32_t count : {0, 1, 3, 4, 5, 8, 37, 64}) {
      for (int32_t mix = 0; mix < 4; ++mix) {
        for (bool covered : {false, true}) {
          SCOPED_TRACE(testing::Message()
                       << "x " << x << " count " << count << " mix " << mix << " covered " << covered);
          // Eight spare bytes follow the span, so a write of up to a whole MMX register past the
          // end shows up in the comparison.
          const int32_t bytes = PixelReference::RowBytes(Bpp(), x + count) + 8;
          std::vector<uint8_t> row(bytes);
          for (uint8_t& b : row) b = static_cast<uint8_t>(any(rng_));
          std::vector<uint32_t> source(count);
          std::vector<uint8_t> coverage(count);
          for (int32_t i = 0; i < count; ++i) {
            // One pick steers both arrays. In mix 3 a quarter of the alphas are 0 and a quarter
            // 255; coverage is 255 where pick is 2. Mix 0 is random, mix 1 all transparent and mix
            // 2 all opaque.
            const uint32_t pick = any(rng_) % 4;
            uint32_t alpha = any(rng_) >> 24;
            if (mix == 1 || (mix == 3 && pick == 0)) alpha = 0;
            if (mix == 2 || (mix == 3 && pick == 1)) alpha = 255;
            source[i] = alpha << 24 | (any(rng_) & 0xFFFFFFu);
            coverage[i] = static_cast<uint8_t>(pick == 2 ? 255 : any(rng_));
          }
          const uint8_t* cov = covered ? coverage.data() : nullptr;
          // Each of the three writers gets its own copy of the same row.
          std::vector<uint8_t> by_kernel = row, by_twin = row, by_reference = row;
          GetParam().kernel(by_kernel.data(), x, count, source.data(), cov, nullptr);
          GetParam().twin(by_twin.data(), x, count, source.data(), cov, nullptr);
          for (int32_t i = 0; i < count; ++i) {
            const uint32_t raw = PixelReference::LoadPixel(by_reference.data(), Bpp(), x + i);
            PixelReference::SavePixel(
                by_reference.data(), Bpp(), x + i,
                ReferencePixel(GetParam().format, raw, source[i], covered ? cov[i] : -1));
          }
          ASSERT_EQ(by_kernel, by_twin);
          ASSERT_EQ(by_kernel, by_reference);
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(TwelveFormats, MmxBlendKernels, testing::ValuesIn(IPIX_MMX_BLEND_ROWS),
                         [](const testing::TestParamInfo<XMMXBLENDROW>& info) {
                           return KernelTest::FormatLabel(info.param.format);
                         });

// X8R8G8B8 pixels through the kernel and its twin.
uint32_t BlendX8R8G8B8(IPIX_BLEND kernel, uint32_t dest, uint32_t source, int32_t coverage = -1) {
  // The default of -1 becomes 255 here, but the kernel is then given a null pointer and not this
  // row.
  uint8_t cover = static_cast<uint8_t>(coverage);
  uint32_t pixels[4] = {dest, dest, dest, dest};
  const uint32_t sources[4] = {source, source, source, source};
  const uint8_t covers[4] = {cover, cover, cover, cover};
  // Four at once take the register path, the fifth the single-pixel path.
  kernel(reinterpret_cast<uint8_t*>(pixels), 0, 4, sources, coverage < 0 ? nullptr : covers, nullptr);
  uint32_t single = dest;
  kernel(reinterpret_cast<uint8_t*>(&single), 0, 1, sources, coverage < 0 ? nullptr : covers, nullptr);
  // Ties the two paths together: the first pixel of the group of four must equal the pixel blended
  // alone.
  EXPECT_EQ(pixels[0], single);
  return single;
}

TEST(MmxBlendArithmetic, OwnRoundingAndShortcuts) {
  BuildPixelTables();
  BuildCoverageTable();
  for (IPIX_BLEND kernel : {IPIX_MMX_BLEND_ROWS[0].kernel, IPIX_MMX_BLEND_ROWS[0].twin}) {
    // White over white loses one level at each alpha between the ends: t is 255 * 255 = 65025, and
    // (65025 + 254) >> 8 is 254. The X byte comes out as 0.
    for (uint32_t alpha = 1; alpha < 255; ++alpha)
      ASSERT_EQ(BlendX8R8G8B8(kernel, 0xFFFFFFFF, alpha << 24 | 0xFFFFFF), 0x00FEFEFEu) << alpha;
    EXPECT_EQ(BlendX8R8G8B8(kernel, 0x00646464, 0x80C8C8C8), 0x00969696u);
    EXPECT_EQ(BlendX8R8G8B8(kernel, 0xAB123456, 0x00FFFFFF), 0xAB123456u) << "alpha 0 keeps even the X byte";
    EXPECT_EQ(BlendX8R8G8B8(kernel, 0xAB123456, 0xFF654321), 0x00654321u) << "alpha 255 stores, X byte 0";
    // Full coverage keeps the opaque store and zero coverage leaves the pixel untouched, X byte
    // included.
    EXPECT_EQ(BlendX8R8G8B8(kernel, 0xAB123456, 0xFF654321, 255), 0x00654321u);
    EXPECT_EQ(BlendX8R8G8B8(kernel, 0xAB123456, 0xFF654321, 0), 0xAB123456u);
  }
  // BlendX8R8G8B8 works on 32-bit pixels, so the loop above depends on row 0 being this format.
  EXPECT_EQ(IPIX_BLEND_OVER_MMX_X8R8G8B8, IPIX_MMX_BLEND_ROWS[0].kernel);
  EXPECT_EQ(IPIX_BLEND_OVER_MMX_B5G5R5X1, IPIX_MMX_BLEND_ROWS[11].kernel);
}

TEST(CoverageTable, EntriesAreProductsOfSixBitLevels) {
  BuildCoverageTable();
  // BuildCoverageTable may be called many times in one run, but the table must be filled only
  // once.
  EXPECT_EQ(CoverageTableBuildCount(), 1);
  EXPECT_EQ(IPIX_COVERAGE_TABLE[63 * 64 + 63], 255);
  EXPECT_EQ(IPIX_COVERAGE_TABLE[0], 0);
  // The index is one level times 64 plus the other. Level 63 stands for 255, so this entry is
  // level 32 alone, 32 * 255 / 63 = 129, and swapping the two levels gives the same product.
  EXPECT_EQ(IPIX_COVERAGE_TABLE[32 * 64 + 63], 129);
  EXPECT_EQ(IPIX_COVERAGE_TABLE[63 * 64 + 32], 129);
  EXPECT_EQ(IPIX_COVERAGE_TABLE[5 * 64 + 63], 20);
}

}  // namespace
