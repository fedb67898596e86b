// The memory DC's surfaces, its msimg32 blends and its gradient with the band fallback.
#include <gtest/gtest.h>

#include "WindowTestSupport.h"

namespace {

using namespace KivLib;
using kivtest::PixelAt;

TEST(MemDC, ResizeKeepsTheSameSizeAndClearsANewOne) {
  CMemDC dc;
  ASSERT_NE(dc.Create(nullptr, 4, 3), nullptr);
  dc.GetBitmap()->FillColor(0xFF112233, false);
  EXPECT_FALSE(dc.ResizeBitmap(4, 3));
  EXPECT_EQ(PixelAt(dc, 3, 2), 0xFF112233u);
  EXPECT_TRUE(dc.ResizeBitmap(6, 5));
  EXPECT_EQ(dc.GetWidth(), 6u);
  EXPECT_EQ(dc.GetBitmap()->GetWidth(), 6);
  EXPECT_EQ(PixelAt(dc, 5, 4), 0u);

  CMemDC copy;
  ASSERT_NE(copy.Create(dc.GetBitmap(), nullptr), nullptr);
  EXPECT_EQ(copy.GetHeight(), 5u);
  CMemDC none;
  EXPECT_EQ(none.Create(static_cast<CKivBitmap*>(nullptr), nullptr), nullptr);
  EXPECT_FALSE(none.ClearBitmap());
}

TEST(MemDC, GradientFallsBackToBandsWithoutMsimg32) {
  kivtest::HiddenMsimg32 hidden;
  CMemDC dc;
  ASSERT_NE(dc.Create(nullptr, 80, 2), nullptr);
  CMemDC::FillGradient(dc, RECT{0, 0, 80, 2}, 0xFFFF0000, 0xFF000000, 1, 8);
  for (int x = 0; x < 80; ++x) {
    const int band = x / 10;
    EXPECT_EQ((PixelAt(dc, x, 1) >> 16) & 0xFF, DWORD(255 * (7 - band) / 8)) << x;
  }
  EXPECT_EQ((PixelAt(dc, 0, 0) >> 16) & 0xFF, 223u);
  EXPECT_EQ((PixelAt(dc, 79, 0) >> 16) & 0xFF, 0u);
}

TEST(MemDC, BlendsAnswerZeroWithoutAlphaBlend) {
  CMemDC source;
  CMemDC target;
  source.Create(nullptr, 2, 2);
  target.Create(nullptr, 2, 2);
  source.GetBitmap()->FillColor(0xFFFF0000, false);
  {
    kivtest::HiddenMsimg32 hidden;
    EXPECT_EQ(source.AlphaBlend(target.GetHDC(), 0, 0, 2, 2, 0, 0, 2, 2, 255), 0);
    EXPECT_EQ(target.AlphaBlend(0, 0, 2, 2, source.GetHDC(), 0, 0, 2, 2, 255), 0);
    EXPECT_EQ(PixelAt(target, 1, 1), 0u);
  }
  EXPECT_NE(CMemDC::AlphaBlend(target.GetHDC(), 0, 0, 2, 2, source.GetHDC(), 0, 0, 2, 2, 255), 0);
  EXPECT_EQ(PixelAt(target, 1, 1), 0xFFFF0000u);
}

}  // namespace
