/*
 * Exercises the layer between the engine's bitmap records and GDI: describing and creating DIB
 * sections, copying records of several pixel formats to a device context, and alpha blending a
 * surface. Results are read straight from DIB memory, either the record's own or that of a
 * CTargetDib. GDI may queue drawing, so a flush has to come before such a read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GdiTestSupport.h"
#include "pixel/core/BitmapFormat.h"
#include "pixel/core/BitmapGdi.h"
#include "pixel/core/PixelHooks.h"
#include "pixel/kernels/PixelFormat.h"

namespace {

using namespace KivLib;
using GdiTest::CTargetDib;

// Takes the depth from the format table so that bpp and the stamped format agree, then clears the
// full pitch of each row, padding included. Callers write just the bytes they care about.
BitmapHolder MakeStamped(int32_t width, int32_t height, int32_t format) {
  BitmapHolder bitmap(CreateBitmap(width, height, IPIX_FORMAT_TABLE[format].bpp));
  SetBitmapFormat(bitmap.get(), format);
  for (int32_t y = 0; y < height; ++y) std::memset(bitmap->rows[y], 0, static_cast<size_t>(bitmap->pitch));
  return bitmap;
}

// Drops the top byte, because GDI calls such as SetPixelV carry no alpha and comparisons here
// concern colour alone.
uint32_t Rgb(uint32_t word) { return word & 0xFFFFFFu; }

TEST(InitDibInfo, DescribesATopDown32BitSectionWithMasks) {
  XDIBINFO info;
  // The 0xCC fill makes a field that InitDibInfo leaves unwritten show up, which matters most for
  // those expected to be zero.
  std::memset(&info, 0xCC, sizeof(info));
  EXPECT_EQ(InitDibInfo(&info, 5, 3), 0);
  EXPECT_EQ(info.header.biSize, 40u);
  EXPECT_EQ(info.header.biWidth, 5);
  // A negative height is how GDI marks a top-down image, with row 0 at the top. The image size is
  // 5 * 4 bytes * 3 rows = 60.
  EXPECT_EQ(info.header.biHeight, -3);
  EXPECT_EQ(info.header.biPlanes, 1);
  EXPECT_EQ(info.header.biBitCount, 32);
  EXPECT_EQ(info.header.biCompression, static_cast<DWORD>(BI_BITFIELDS));
  EXPECT_EQ(info.header.biSizeImage, 60u);
  EXPECT_EQ(info.header.biXPelsPerMeter, 0);
  EXPECT_EQ(info.header.biClrUsed, 0u);
  EXPECT_EQ(info.masks[0], 0xFF0000u);
  EXPECT_EQ(info.masks[1], 0xFF00u);
  EXPECT_EQ(info.masks[2], 0xFFu);
  EXPECT_EQ(info.masks[3], 0xFF000000u);
}

// The engine's own sections name their channel masks; the library's images are plain BI_RGB.
TEST(CreateDibBitmap, DescribesTheSectionWithTheGivenCompression) {
  struct Case {
    DWORD compression;
    uint32_t red_mask;
  };
  const Case cases[] = {{BI_BITFIELDS, 0xFF0000u}, {BI_RGB, 0u}};
  HDC dc = CreateCompatibleDC(nullptr);
  for (const Case& c : cases) {
    XDIBINFO info;
    std::memset(&info, 0xCC, sizeof(info));
    EXPECT_EQ(InitDibInfo(&info, 5, 3, c.compression), 0);
    EXPECT_EQ(info.header.biCompression, c.compression);
    EXPECT_EQ(info.header.biHeight, -3);
    EXPECT_EQ(info.header.biSizeImage, 60u);
    // With BI_RGB the mask must be cleared to 0, not left at the 0xCC filling.
    EXPECT_EQ(info.masks[0], c.red_mask);

    XBITMAP* bitmap = CreateDibBitmap(dc, 5, 3, c.compression);
    ASSERT_NE(bitmap, nullptr);
    DIBSECTION described;
    // GetObjectW returns the full DIBSECTION size just for a real DIB section; an ordinary bitmap
    // yields the smaller BITMAP, so this also proves what kind of handle extra holds.
    ASSERT_EQ(GetObjectW(static_cast<HBITMAP>(bitmap->extra), sizeof(described), &described),
              static_cast<int>(sizeof(described)));
    EXPECT_EQ(described.dsBmih.biCompression, c.compression);
    EXPECT_EQ(described.dsBm.bmBits, bitmap->pixels);
    EXPECT_EQ(bitmap->pitch, 20);
    ReleaseDibBitmap(bitmap);
  }
  DeleteDC(dc);
}

TEST(CreateDibBitmap, WrapsAZeroedTopDownSection) {
  HDC dc = CreateCompatibleDC(nullptr);
  XBITMAP* bitmap = CreateDibBitmap(dc, 5, 3);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->width, 5);
  EXPECT_EQ(bitmap->height, 3);
  EXPECT_EQ(bitmap->bpp, 32);
  EXPECT_EQ(bitmap->pitch, 20);
  EXPECT_EQ(bitmap->flags, 0x10400000u);
  // Rows are 5 * 4 = 20 bytes apart, so row 2 starts at byte 40 and lies below row 0 in memory
  // order.
  EXPECT_EQ(bitmap->rows[2], bitmap->pixels + 40);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(GdiTest::PixelOf(bitmap, x, y), 0u);

  auto section = static_cast<HBITMAP>(bitmap->extra);
  DIBSECTION described;
  ASSERT_EQ(GetObjectW(section, sizeof(described), &described), static_cast<int>(sizeof(described)));
  EXPECT_EQ(described.dsBm.bmBits, bitmap->pixels);
  EXPECT_EQ(described.dsBmih.biSizeImage, 60u);
  // GDI's row 0 is the record's first row.
  HGDIOBJ previous = SelectObject(dc, section);
  SetPixelV(dc, 1, 0, RGB(0x11, 0x22, 0x33));
  SetPixelV(dc, 4, 2, RGB(0x44, 0x55, 0x66));
  // SetPixelV may still be batched; without the flush the reads below could see the old memory.
  GdiFlush();
  EXPECT_EQ(Rgb(GdiTest::PixelOf(bitmap, 1, 0)), 0x112233u);
  EXPECT_EQ(Rgb(GdiTest::PixelOf(bitmap, 4, 2)), 0x445566u);
  // A bitmap cannot be deleted while it is selected into a device context, so the section is taken
  // out before the release. GetObjectW returning 0 afterwards shows that the handle is gone.
  SelectObject(dc, previous);

  ReleaseDibBitmap(bitmap);
  EXPECT_EQ(GetObjectW(section, sizeof(described), &described), 0);
  DeleteDC(dc);
}

TEST(CreateDibBitmap, RefusesEmptySizesAndGivesBackTheSectionWithoutMemory) {
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(CreateDibBitmap(dc, 0, 4), nullptr);
  EXPECT_EQ(CreateDibBitmap(dc, 4, -1), nullptr);
  // The hooks are global, so they are saved and put back before the remaining checks, or later
  // tests would have their allocations fail too.
  const XPIXELHOOKS saved = IPIX_HOOKS;
  IPIX_HOOKS.IPIX_HOOK_MALLOC = [](size_t) -> void* { return nullptr; };
  // Counted with the DC already created, so an equal count after the failed call means that no
  // section was left behind.
  const DWORD objects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  EXPECT_EQ(CreateDibBitmap(dc, 4, 4), nullptr);
  IPIX_HOOKS = saved;
  EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), objects);
  DeleteDC(dc);
}

// A requested size beyond the record is cut to it: 100 x 100 draws 4 * 3 = 12 pixels, and 2 x 100
// draws 2 * 3 = 6. Zero or negative sizes still return 0 but leave the target untouched.
TEST(BlitToDC, CutsToTheRecordAndDrawsNothingForNoSize) {
  CTargetDib target(10, 10);
  BitmapHolder bitmap = GdiTest::MakeArgb(4, 3, 0xFF405060u);
  EXPECT_EQ(BlitToDC(target.dc(), bitmap.get(), 0, 3), 0);
  EXPECT_EQ(BlitToDC(target.dc(), bitmap.get(), 4, -2), 0);
  EXPECT_EQ(target.CountNonZero(), 0);
  EXPECT_EQ(BlitToDC(target.dc(), bitmap.get(), 100, 100), 0);
  EXPECT_EQ(target.CountNonZero(), 12);
  EXPECT_EQ(Rgb(target.At(3, 2)), 0x405060u);
  target.Fill(0);
  EXPECT_EQ(BlitToDC(target.dc(), bitmap.get(), 2, 100), 0);
  EXPECT_EQ(target.CountNonZero(), 6);
  EXPECT_EQ(Rgb(target.At(1, 2)), 0x405060u);
}

TEST(BlitToDC, EightBitRecordsShowTheirPaletteOrAGreyRamp) {
  CTargetDib target(4, 1);
  BitmapHolder indexed = MakeStamped(4, 1, IPIX_FMT_C8);
  const uint8_t values[4] = {0, 1, 0x80, 0xFF};
  std::memcpy(indexed->rows[0], values, 4);
  ASSERT_EQ(BlitToDC(target.dc(), indexed.get(), 4, 1), 0);
  // Without a palette an index becomes equal red, green and blue, for example 0x80 gives 0x808080.
  for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(Rgb(target.At(x, 0)), values[x] * 0x010101u) << x;

  auto palette = std::make_unique<XPALETTE>();
  std::memset(palette.get(), 0, sizeof(XPALETTE));
  // The palette entries have differing top bytes to show that these do not affect the colour
  // drawn.
  palette->colors[1] = 0x80102030u;
  palette->colors[0x80] = 0xFFA0B0C0u;
  palette->colors[0xFF] = 0x00FFEEDDu;
  indexed->extra = palette.get();
  ASSERT_EQ(BlitToDC(target.dc(), indexed.get(), 4, 1), 0);
  // The palette belongs to the unique_ptr, so the record must stop pointing to it before either is
  // destroyed.
  indexed->extra = nullptr;
  EXPECT_EQ(Rgb(target.At(0, 0)), 0u);
  EXPECT_EQ(Rgb(target.At(1, 0)), 0x102030u);
  EXPECT_EQ(Rgb(target.At(2, 0)), 0xA0B0C0u);
  EXPECT_EQ(Rgb(target.At(3, 0)), 0xFFEEDDu);
}

TEST(BlitToDC, OtherDepthsGoOutWithTheirMasksOrAsGdisOwn24Bit) {
  CTargetDib target(2, 1);
  // Both 24-bit layouts are handed over as GDI's blue, green, red bytes.
  for (int32_t format : {IPIX_FMT_R8G8B8, IPIX_FMT_B8G8R8}) {
    BitmapHolder bitmap = MakeStamped(2, 1, format);
    // The first pixel's bytes 10 20 30 are read as blue, green, red, which makes the word 0x302010
    // for both formats.
    const uint8_t bytes[6] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
    std::memcpy(bitmap->rows[0], bytes, 6);
    ASSERT_EQ(BlitToDC(target.dc(), bitmap.get(), 2, 1), 0);
    EXPECT_EQ(Rgb(target.At(0, 0)), 0x302010u) << format;
    EXPECT_EQ(Rgb(target.At(1, 0)), 0x605040u) << format;
  }
  struct Case {
    int32_t format;
    uint32_t pixel, rgb;
  };
  // The same word 0xF800 has its top five bits set, which is red in R5G6B5 but blue in B5G6R5, so
  // a wrong mask order would show.
  const Case cases[] = {{IPIX_FMT_R5G6B5, 0xF800, 0xFF0000},
                        {IPIX_FMT_B5G6R5, 0xF800, 0x0000FF},
                        {IPIX_FMT_X1R5G5B5, 0x03E0, 0x00FF00},
                        {IPIX_FMT_A8B8G8R8, 0xFF0000FF, 0xFF0000},
                        {IPIX_FMT_X8R8G8B8, 0x00123456, 0x123456}};
  for (const Case& c : cases) {
    BitmapHolder bitmap = MakeStamped(2, 1, c.format);
    const int32_t bytes = IPIX_FORMAT_TABLE[c.format].bpp / 8;
    // Copies the low 2 or 4 bytes of the word, which on little-endian Windows are the pixel as
    // stored.
    for (int32_t x = 0; x < 2; ++x)
      std::memcpy(bitmap->rows[0] + x * bytes, &c.pixel, static_cast<size_t>(bytes));
    ASSERT_EQ(BlitToDC(target.dc(), bitmap.get(), 2, 1), 0) << c.format;
    // Five-bit channels may be widened to eight bits in different ways (0x1F to 0xF8 or 0xFF), so
    // just the top five bits of each channel are compared.
    EXPECT_EQ(Rgb(target.At(1, 0)) & 0xF8F8F8u, c.rgb & 0xF8F8F8u) << c.format;
  }
}

TEST(CDibSurface, BlendsItsRectangleAndStretchesToTheDestination) {
  GdiTest::LoadMsimg32();
  CTargetDib target(12, 12);
  CDibSurface surface(target.dc(), 3, 3);
  ASSERT_TRUE(surface.IsReady());
  EXPECT_EQ(surface.bitmap()->width, 3);
  EXPECT_EQ(GdiTest::PixelOf(surface.bitmap(), 2, 2), 0u);
  GdiTest::PixelOf(surface.bitmap(), 1, 1) = 0xFFFFFFFFu;
  // AlphaBlend expects colours already multiplied by alpha, so this is half-transparent white.
  // Over a zero target it arrives unchanged.
  GdiTest::PixelOf(surface.bitmap(), 2, 1) = 0x80808080u;
  surface.BlendTo(target.dc(), RECT{0, 0, 3, 3}, RECT{0, 0, 3, 3});
  EXPECT_EQ(target.At(1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(target.At(2, 1), 0x80808080u);
  EXPECT_EQ(target.CountNonZero(), 2);
  target.Fill(0);
  // Each source pixel covers 4 x 4 target pixels, so (1, 1) lands on 4..7 and includes (5, 5),
  // while the corners come from empty source pixels.
  surface.BlendTo(target.dc(), RECT{0, 0, 12, 12}, RECT{0, 0, 3, 3});
  EXPECT_NE(target.At(5, 5), 0u);
  EXPECT_EQ(target.At(0, 0), 0u);
  EXPECT_EQ(target.At(11, 11), 0u);
}

}  // namespace
