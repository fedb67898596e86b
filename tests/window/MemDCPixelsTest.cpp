// The memory DC's fills, filters, single pixels, colour rectangles, HSL, blits and clipped
// gradients.
#include <gtest/gtest.h>

#include <vector>

#include "WindowTestSupport.h"

namespace {

using namespace KivLib;
using kivtest::PixelAt;

std::vector<DWORD> Pixels(const CMemDC& dc) {
  const DWORD* p = reinterpret_cast<const DWORD*>(dc.GetBits());
  return std::vector<DWORD>(p, p + size_t(dc.GetWidth()) * dc.GetHeight());
}

bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// A surface filled with one value, so that what an operation leaves alone can be seen.
struct Surface : CMemDC {
  Surface(int width, int height, DWORD fill = 0) {
    Create(nullptr, UINT(width), UINT(height));
    GetBitmap()->FillColor(fill, false);
  }
};

TEST(MemDCPixels, SinglePixelsStayInsideTheSurface) {
  Surface dc(4, 3, 0xFF102030);
  struct Case {
    POINT point;
    bool inside;
  } const cases[] = {{{0, 0}, true}, {{3, 2}, true}, {{4, 0}, false}, {{0, 3}, false}, {{-1, 0}, false}};
  for (const Case& c : cases) {
    POINT p = c.point;
    DWORD value = 0xFFABCDEF;
    EXPECT_EQ(dc.SetPixelColor(p, value), c.inside) << p.x << "," << p.y;
    EXPECT_EQ(dc.GetPixelColor(p), c.inside ? 0xFFABCDEFu : 0u) << p.x << "," << p.y;
  }
  // Nothing outside the surface was written into a neighbouring row.
  EXPECT_EQ(PixelAt(dc, 1, 1), 0xFF102030u);
  EXPECT_EQ(PixelAt(dc, 3, 1), 0xFF102030u);

  CMemDC empty;
  empty.Create();
  POINT origin = {0, 0};
  DWORD value = 1;
  EXPECT_EQ(empty.GetPixelColor(origin), 0u);
  EXPECT_FALSE(empty.SetPixelColor(origin, value));
  EXPECT_FALSE(empty.FlushBitmap(1));
  EXPECT_FALSE(empty.GrayBitmap());
  EXPECT_FALSE(empty.FillColor(0xFF000000, false));
}

TEST(MemDCPixels, PiexlGrayNeedsWholePixels) {
  DWORD pixels[3] = {0x80102030, 0xFF0000FF, 0x12345678};
  // The length counts bytes and must be a positive multiple of 4: 10, 0 and -4 change nothing,
  // while 8 greys two pixels and leaves the third. Alpha is kept, as 0x80 shows.
  CMemDC::DoPiexlGray(pixels, 10);
  CMemDC::DoPiexlGray(pixels, 0);
  CMemDC::DoPiexlGray(pixels, -4);
  EXPECT_EQ(pixels[0], 0x80102030u);
  CMemDC::DoPiexlGray(pixels, 8);
  EXPECT_EQ(pixels[0], 0x80202020u);  // (0x10 + 0x20 + 0x30) / 3
  EXPECT_EQ(pixels[1], 0xFF555555u);  // 255 / 3
  EXPECT_EQ(pixels[2], 0x12345678u);
}

TEST(MemDCPixels, GreyFollowsTheBitmapProcessorState) {
  struct Case {
    int sse;
    DWORD grey;
  } const cases[] = {{-1, 0xFFFEFEFE}, {0, 0xFFFFFFFF}, {1, 0xFFFEFEFE}};
  for (const Case& c : cases) {
    // White tells the ways of greying apart: state 0 averages exactly, 255 * 3 / 3 = 255, while
    // state 1 comes out one lower in each colour byte. The -1 row expects the same as 1. The state
    // has to be set before GrayBitmap runs.
    kivtest::CpuStateGuard state(c.sse, -1);
    Surface dc(4, 4, 0xFFFFFFFF);
    EXPECT_TRUE(dc.GrayBitmap());
    EXPECT_EQ(PixelAt(dc, 0, 0), c.grey) << c.sse;
    EXPECT_EQ(PixelAt(dc, 3, 3), c.grey) << c.sse;
  }
}

TEST(MemDCPixels, FillColorCoversOnlyRectAndClip) {
  Surface dc(8, 8);
  // The two rectangles meet only at the corner (4, 4), which the first one excludes, so nothing is
  // left to fill and the call returns false.
  EXPECT_FALSE(dc.FillColor(RECT{0, 0, 4, 4}, RECT{4, 4, 8, 8}, 0xFF00FF00, false));
  EXPECT_EQ(Pixels(dc), std::vector<DWORD>(64, 0));
  // This overload takes a width and a height: 5 from (1, 1) reaches to 6, and the clip moves the
  // left side to 3, which gives {3, 1, 6, 6}.
  EXPECT_TRUE(dc.FillColor(1, 1, 5, 5, RECT{3, 0, 8, 8}, 0xFF00FF00, false));
  const RECT filled = {3, 1, 6, 6};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(PixelAt(dc, x, y), Inside(filled, x, y) ? 0xFF00FF00u : 0u) << x << "," << y;
  }
  EXPECT_TRUE(dc.FlushBitmap(0x11223344));
  EXPECT_EQ(Pixels(dc), std::vector<DWORD>(64, 0x11223344));
}

TEST(MemDCPixels, DrawColorWritesTheWordOrOpaqueGdiColour) {
  struct Case {
    DWORD color;
    DWORD written;
  } const cases[] = {
      {0x80FF0000, 0x80FF0000},  // stretched from a one-pixel section, alpha and all
      {0xFFFF0000, 0x00FF0000},  // GDI fill: alpha stays 0
      {0x00FF0000, 0x5A5A5A5A},  // nothing
  };
  for (const Case& c : cases) {
    Surface dc(6, 6, 0x5A5A5A5A);
    const RECT area = {1, 2, 4, 5};
    CMemDC::DrawColor(dc, area, c.color);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 6; ++x) {
        ASSERT_EQ(PixelAt(dc, x, y), Inside(area, x, y) ? c.written : 0x5A5A5A5Au) << std::hex << c.color;
      }
    }
  }
  // A Win32 system colour has 0 in its top byte, which DrawColor would take as nothing to draw, so
  // alpha has to be added.
  EXPECT_EQ(CMemDC::GetSysColor(COLOR_WINDOW) >> 24, 0xFFu);
}

TEST(MemDCPixels, GradientNeedsAlphaAndKeepsToTheClip) {
  Surface dc(40, 10, 0x5A5A5A5A);
  const RECT rect = {0, 0, 40, 10};
  // An alpha of 0 in the first colour is enough for a refusal, though the second has alpha 1, and
  // the surface must stay untouched.
  EXPECT_FALSE(dc.GradientFill(rect, rect, 0x00FF0000, 0x010000FF, 1, 8, false, 255));
  EXPECT_EQ(Pixels(dc), std::vector<DWORD>(400, 0x5A5A5A5A));

  const RECT clip = {10, 2, 25, 7};
  EXPECT_TRUE(dc.GradientFill(rect, clip, 0xFFFF0000, 0xFF0000FF, 1, 8, false, 255));
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 40; ++x) {
      const DWORD p = PixelAt(dc, x, y);
      if (Inside(clip, x, y)) {
        EXPECT_EQ(p >> 24, 0xFFu) << x << "," << y;
      } else {
        EXPECT_EQ(p, 0x5A5A5A5Au) << x << "," << y;
      }
    }
  }
  // Red fades to blue from left to right.
  EXPECT_GT(PixelAt(dc, 10, 3) >> 16 & 0xFF, PixelAt(dc, 24, 3) >> 16 & 0xFF);
  EXPECT_LT(PixelAt(dc, 10, 3) & 0xFF, PixelAt(dc, 24, 3) & 0xFF);
}

TEST(MemDCPixels, HslUsesTheTwoFortyScale) {
  // A grey has no hue of its own; 160 is the fixed value reported for it. Starting from -1 shows
  // that the outputs were written.
  for (DWORD grey : {0xFF808080u, 0xFF7F7F7Fu, 0xFF000000u}) {
    int h = -1, s = -1, l = -1;
    const DWORD packed = CMemDC::RGBToHSL(grey, h, s, l);
    EXPECT_EQ(h, 160) << std::hex << grey;
    EXPECT_EQ(s, 0) << std::hex << grey;
    EXPECT_EQ(packed, DWORD(h) << 16 | DWORD(s) << 8 | DWORD(l));
  }
  // Lightness runs to 240, so 120 gives 120 * 255 / 240 = 127.5, cut to 127 = 0x7F.
  EXPECT_EQ(CMemDC::HSLToRGB(160, 0, 120), 0xFF7F7F7Fu);
  EXPECT_EQ(CMemDC::HSLToRGB(160u << 16 | 120), 0xFF7F7F7Fu);
  struct Case {
    DWORD rgb;
    // Packed as hue, saturation, lightness. The hues lie a third of 240 apart: 0, 0x50 = 80 and
    // 0xA0 = 160; 0xF0 = 240 is full saturation and 0x78 = 120 half lightness.
    DWORD hsl;
  } const primaries[] = {{0xFFFF0000, 0x00F078}, {0xFF00FF00, 0x50F078}, {0xFF0000FF, 0xA0F078}};
  for (const Case& c : primaries) {
    EXPECT_EQ(CMemDC::RGBToHSL(c.rgb), c.hsl) << std::hex << c.rgb;
    EXPECT_EQ(CMemDC::HSLToRGB(c.hsl), c.rgb) << std::hex << c.rgb;
  }
}

TEST(MemDCPixels, UpdateHslHalvesSaturationAndSparesTheKey) {
  const DWORD key = 0x00FF00FF;
  const DWORD colours[] = {0xFFFF0000, 0xFF20A040, 0x80406080, 0xFF3060C0, key, 0x00102030};
  Surface dc(6, 1);
  for (int x = 0; x < 6; ++x) {
    DWORD c = colours[x];
    dc.SetPixelColor(x, 0, c);
  }
  // -1 leaves hue and lightness alone, and 128 halves the saturation. The pixel equal to the key
  // keeps its alpha of 0, while the others come back opaque, even 0x80406080 and 0x00102030.
  EXPECT_TRUE(dc.UpdateHSL(-1, 128, -1, key));
  for (int x = 0; x < 6; ++x) {
    const DWORD after = PixelAt(dc, x, 0);
    if (colours[x] == key) {
      EXPECT_EQ(after, key);
      continue;
    }
    EXPECT_EQ(after >> 24, 0xFFu) << x;
    int h0, s0, l0, h1, s1, l1;
    CMemDC::RGBToHSL(colours[x], h0, s0, l0);
    CMemDC::RGBToHSL(after, h1, s1, l1);
    // Both colour forms hold whole numbers, so the trip through RGB can move a component by 1.
    EXPECT_NEAR(h1, h0, 1) << x;
    EXPECT_NEAR(l1, l0, 1) << x;
    EXPECT_NEAR(s1, s0 / 2, 1) << x;
  }
  // 0 is a real hue, red, unlike -1, which means no change: green keeps its saturation and
  // lightness and turns red.
  EXPECT_EQ(CMemDC::UpdateHSLColor(0, -1, -1, 0xFF00FF00), 0xFFFF0000u);

  CMemDC empty;
  EXPECT_FALSE(empty.UpdateHSL(-1, 128, -1, key));
}

TEST(MemDCPixels, AlphaBitBltUsesItsByteFormula) {
  Surface source(4, 1, 0xFFFFFFFF);
  Surface target(4, 1);
  // Called on the source, this form draws into the surface passed to it; the static form further
  // down names the target first.
  EXPECT_EQ(source.AlphaBitBlt(&target, 0, 0, 4, 1, 0, 0, 255), 1);
  // t = 256 - (255 * 255 >> 8) = 2; (0 * 2 + 255 * 255) >> 8 = 254 in every byte.
  EXPECT_EQ(Pixels(target), std::vector<DWORD>(4, 0xFEFEFEFE));

  // A half-transparent source at half strength over opaque grey.
  Surface half(1, 1, 0x80404040);
  Surface grey(1, 1, 0xFF808080);
  EXPECT_EQ(CMemDC::AlphaBitBlt(&grey, 0, 0, 1, 1, &half, 0, 0, 128), 1);
  // t = 256 - (128 * 128 >> 8) = 192; colour (128 * 192 + 128 * 64) >> 8 = 128, alpha 255 at most.
  EXPECT_EQ(PixelAt(grey, 0, 0), 0xFF808080u);
  EXPECT_EQ(grey.AlphaBitBlt(0, 0, 1, 1, nullptr, 0, 0, 255), 0);
}

TEST(MemDCPixels, AlphaBitBltCutsBothRectanglesToTheirSurfaces) {
  struct Case {
    int x, y, cx, cy, sx, sy;
    RECT changed;  // in the target
  } const cases[] = {
      {-2, 0, 5, 3, 0, 0, {0, 0, 2, 3}},   // leaves the target on the left
      {4, 3, 10, 10, 0, 0, {4, 3, 6, 5}},  // runs past the target's corner
      {0, 0, 6, 5, 1, 2, {0, 0, 3, 1}},    // runs past the source
      {1, 1, 3, 3, -2, -1, {3, 2, 4, 4}},  // starts before the source
      {7, 0, 2, 2, 0, 0, {0, 0, 0, 0}},    // wholly outside
  };
  // A cut on one side moves the other along. In the first case two target columns are lost, so
  // copying starts at source column 2 and only columns 2 and 3 remain: {0, 0, 2, 3}. In the
  // fourth, two columns and one row lie before the source, so the target starts at (3, 2) and 1 by
  // 2 pixels of the 3 by 3 are left.
  for (const Case& c : cases) {
    Surface source(4, 3, 0xFFFFFFFF);
    Surface target(6, 5, 0x01010101);
    EXPECT_EQ(target.AlphaBitBlt(c.x, c.y, c.cx, c.cy, &source, c.sx, c.sy, 255), 1);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(PixelAt(target, x, y) == 0x01010101u, !Inside(c.changed, x, y))
            << c.x << "," << c.y << " at " << x << "," << y;
      }
    }
  }
}

TEST(MemDCPixels, GrayBltGreysOnlyTheArea) {
  // States 0 and 0 choose the exact average, so 255 / 3 = 85 = 0x55 can be compared without a
  // tolerance.
  kivtest::CpuStateGuard exactGrey(0, 0);
  Surface source(4, 4, 0xFF0000FF);
  Surface target(8, 8, 0xFFFF0000);
  EXPECT_TRUE(source.GrayBlt(&target, 2, 3, 3, 2, 1, 1));
  const RECT area = {2, 3, 5, 5};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // The copy arrives with alpha kept; only blue was there, so the grey is 255 / 3.
      EXPECT_EQ(PixelAt(target, x, y), Inside(area, x, y) ? 0xFF555555u : 0xFFFF0000u) << x << "," << y;
    }
  }
  // The source itself stays as it was.
  EXPECT_EQ(Pixels(source), std::vector<DWORD>(16, 0xFF0000FF));

  Surface into(8, 8, 0xFFFF0000);
  EXPECT_TRUE(into.GrayBlt(0, 0, 2, 2, &source, 0, 0));
  EXPECT_EQ(PixelAt(into, 1, 1) & 0xFFFFFF, 0x555555u);
  EXPECT_EQ(PixelAt(into, 2, 2), 0xFFFF0000u);

  Surface whole(8, 8, 0xFFFF0000);
  // Without a size the whole 4 by 4 source is drawn, so (7, 7) is the last pixel reached and (3,
  // 7) lies just outside.
  EXPECT_TRUE(source.GrayBlt(whole.GetHDC(), 4, 4));
  EXPECT_EQ(PixelAt(whole, 7, 7) & 0xFFFFFF, 0x555555u);
  EXPECT_EQ(PixelAt(whole, 3, 7), 0xFFFF0000u);
  // The cast picks the CMemDC overload, since a bare nullptr would fit the HDC one too.
  EXPECT_FALSE(source.GrayBlt(static_cast<CMemDC*>(nullptr), 0, 0));
}

TEST(MemDCPixels, TransBltSkipsTheKeyAndNeedsMsimg32) {
  // As GDI leaves them: alpha 0, which the colour key is compared with too.
  Surface source(2, 1, 0x0000FF00);
  DWORD red = 0x00FF0000;
  source.SetPixelColor(1, 0, red);
  Surface target(2, 1, 0x00123456);
  {
    // The library is hidden only within this block. The same call succeeds after it, so the 0 here
    // comes from the missing library and not from the arguments.
    kivtest::HiddenMsimg32 hidden;
    EXPECT_EQ(target.TransBlt(0, 0, 2, 1, source, 0, 0, 2, 1, RGB(0, 255, 0)), 0);
    EXPECT_EQ(PixelAt(target, 1, 0), 0x00123456u);
  }
  EXPECT_NE(target.TransBlt(0, 0, 2, 1, source, 0, 0, 2, 1, RGB(0, 255, 0)), 0);
  EXPECT_EQ(PixelAt(target, 0, 0) & 0xFFFFFF, 0x123456u);
  EXPECT_EQ(PixelAt(target, 1, 0) & 0xFFFFFF, 0xFF0000u);
}

TEST(MemDCPixels, HiMetricAtTheScreenResolution) {
  const SIZE himetric = {2540, 5080};
  SIZE pixels = {0, 0};
  // 2540 units of 0.01 mm make one inch, so 96 is expected only on a screen of 96 dots per inch.
  // Whole inches come back without rounding loss.
  CMemDC::HiMetricToPixel(&himetric, &pixels);
  EXPECT_EQ(pixels.cx, 96);
  EXPECT_EQ(pixels.cy, 192);
  SIZE back = {0, 0};
  CMemDC::PixelToHiMetric(&pixels, &back);
  EXPECT_EQ(back.cx, 2540);
  EXPECT_EQ(back.cy, 5080);
}

TEST(MemDCPixels, ProcessorProbeKeepsItsOwnState) {
  // CMemDC and CKivBitmap keep separate copies of the state: probing through CMemDC fills its own
  // and must leave the bitmap's at -1.
  kivtest::CpuStateGuard state(-1, -1);
  const int sse = CMemDC::IsSupportSSE();
  EXPECT_EQ(CMemDC::m_nSSE, sse);
  EXPECT_EQ(CMemDC::IsSupportMMX(), CMemDC::m_nMMX);
  EXPECT_EQ(CKivBitmap::m_nSSE, -1);
  EXPECT_EQ(CKivBitmap::m_nMMX, -1);
}

}  // namespace
