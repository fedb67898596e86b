// The memory DC's surfaces, its msimg32 blends and its gradient with the band fallback.
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "pixel/core/Blit.h"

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

// The paint manager composes its layers with the engine's premultiplied blend in place of
// AlphaBlend; the window must look the same, so both must give the same bytes for every weight:
// transparent, opaque and translucent sources, and colour bytes above their alpha, over opaque,
// translucent and empty destinations, on the whole surface and on a part of it.
TEST(MemDC, TheEngineLayerBlendGivesAlphaBlendsBytes) {
  const int width = 256, height = 64;
  const auto fill = [&](CMemDC& dc, auto pixel) {
    DWORD* bits = reinterpret_cast<DWORD*>(dc.GetBits());
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) bits[y * width + x] = pixel(x, y);
  };
  // Source alpha runs along x; each row takes colour bytes below, at or (every fourth row) above it.
  const auto source = [](int x, int y) -> DWORD {
    const DWORD alpha = DWORD(x);
    const DWORD level = y % 4 == 3 ? DWORD(255 - y) : alpha * DWORD(y % 4) / 3;
    return alpha << 24 | level << 16 | (level * 7 / 8) << 8 | (y % 2 ? level : level / 2);
  };
  const auto destination = [](int x, int y) -> DWORD {
    const DWORD alpha = y < 16 ? 255 : y < 48 ? DWORD((x * 5 + y * 3) & 0xFF) : 0;
    return alpha << 24 | (alpha * DWORD(x % 7) / 6) << 16 | (alpha * DWORD(y % 5) / 4) << 8 | alpha / 3;
  };
  const struct { int x, y, cx, cy; } areas[] = {{0, 0, width, height}, {37, 5, 150, 50}};
  for (const BYTE alpha : {0, 1, 2, 64, 127, 128, 200, 228, 254, 255}) {
    for (const auto& area : areas) {
      CMemDC from, byGdi, byEngine;
      from.Create(nullptr, width, height);
      byGdi.Create(nullptr, width, height);
      byEngine.Create(nullptr, width, height);
      fill(from, source);
      fill(byGdi, destination);
      fill(byEngine, destination);
      CMemDC::AlphaBlend(byGdi.GetHDC(), area.x, area.y, area.cx, area.cy, from.GetHDC(), area.x, area.y,
                         area.cx, area.cy, alpha);
      ::GdiFlush();
      BlendPremultipliedRect(byEngine.GetXBITMAP(), area.x, area.y, from.GetXBITMAP(), area.x, area.y,
                             area.cx, area.cy, alpha);
      int differing = 0;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          if (PixelAt(byGdi, x, y) != PixelAt(byEngine, x, y) && differing++ < 3)
            ADD_FAILURE() << "alpha " << int(alpha) << " at " << x << "," << y << ": " << std::hex
                          << PixelAt(byGdi, x, y) << " by GDI, " << PixelAt(byEngine, x, y)
                          << " by the engine";
      EXPECT_EQ(differing, 0) << "alpha " << int(alpha) << ", area at " << area.x;
    }
  }
}

}  // namespace
