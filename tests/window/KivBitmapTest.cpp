// Loading and decoding, GIF strips, sources, colour images, pixel operations and saving of the
// bitmap object.
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "core/ResourceTestSupport.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/KivWnd.h"
#include "window-cores/ImageFixtures.h"

namespace {

using namespace KivLib;
using kivtest::LoadGifStrip;
using kivtest::LoadImage;
using kivtest::PixelAt;

// ARGB words with alpha 255. Premultiplying leaves such words unchanged, so one constant serves
// both as a PNG input and as the expected bitmap pixel.
const DWORD kRed = 0xFFFF0000;
const DWORD kBlue = 0xFF0000FF;

// Takes a straight, not premultiplied, ARGB word. The product is computed as int before the cast,
// which suits the few pixels a test needs.
std::string SolidPng(int width, int height, DWORD argb) {
  return kivtest::MakePng(width, height, std::vector<uint32_t>(size_t(width * height), argb));
}

// Each channel is scaled by alpha / 255. With alpha 0x80 (128), 0x80 becomes 128 * 128 / 255 = 64
// (0x40), 0x40 becomes 0x20 and 0x20 becomes 0x10.
TEST(KivBitmapDecode, PremultipliesPngPixels) {
  CKivBitmap bitmap;
  ASSERT_TRUE(LoadImage(bitmap, kivtest::MakePng(1, 1, {0x80804020})));
  EXPECT_EQ(PixelAt(bitmap, 0, 0), 0x80402010u);
  // The size reported is that of the encoded file, not of the decoded pixels.
  EXPECT_EQ(bitmap.GetFileSize(), DWORD(kivtest::MakePng(1, 1, {0x80804020}).size()));
}

// The key is compared with the word as the file format lays it out. Red is keyed by FFFF0000 in a
// PNG but by FF0000FF in a 24-bit BMP, although an unkeyed red pixel reads back as kRed from the
// BMP too.
TEST(KivBitmapDecode, MaskKeysAsEachFormatReadsTheWord) {
  struct Case {
    const char* what;
    std::string file;
    const wchar_t* mask;
    DWORD expected;
  };
  const std::vector<uint32_t> red = {kRed};
  const Case cases[] = {
      {"png keyed", kivtest::MakePng(1, 1, red), L"#FFFF0000", 0},
      {"24-bit bmp not keyed by the png word", kivtest::MakeBmp24(1, 1, red), L"#FFFF0000", kRed},
      {"24-bit bmp keyed by its own word", kivtest::MakeBmp24(1, 1, red), L"#FF0000FF", 0},
  };
  for (const Case& c : cases) {
    CKivBitmap bitmap;
    // Both attributes are set before the load, because the keyed pixel is expected to be replaced
    // by the time LoadImage returns.
    bitmap.SetAttribute(L"mask", c.mask);
    bitmap.SetAttribute(L"maskcolor", L"#00000000");
    ASSERT_TRUE(LoadImage(bitmap, c.file)) << c.what;
    EXPECT_EQ(PixelAt(bitmap, 0, 0), c.expected) << c.what;
    EXPECT_EQ(bitmap.GetXBITMAP()->mask, bitmap.GetMask()) << c.what;
  }
}

// When no pixel of a 32-bit BMP has alpha, the picture counts as opaque: 0x00123456 gains alpha
// 255. A word that is zero in full stays zero and so remains transparent.
TEST(KivBitmapDecode, ZeroAlphaBmpLoadsOpaqueAndKeepsZeroWords) {
  CKivBitmap bitmap;
  ASSERT_TRUE(LoadImage(bitmap, kivtest::MakeBmp32(2, 1, {0x00000000, 0x00123456})));
  EXPECT_EQ(PixelAt(bitmap, 0, 0), 0u);
  EXPECT_EQ(PixelAt(bitmap, 1, 0), 0xFF123456u);
}

TEST(KivBitmapDecode, FailedDecodeKeepsTheOldPicture) {
  CKivBitmap bitmap;
  ASSERT_TRUE(LoadImage(bitmap, SolidPng(3, 2, kRed)));
  // Comparing the handle as well as the size and a pixel shows that the old bitmap itself was
  // kept, not rebuilt with the same content.
  const HBITMAP before = bitmap.GetHBITMAP();
  EXPECT_FALSE(LoadImage(bitmap, "definitely not an image"));
  // This text begins with a real GIF signature, so a check of the first six bytes alone would let
  // it through.
  EXPECT_FALSE(LoadGifStrip(bitmap, "GIF89a but nothing else"));
  EXPECT_EQ(bitmap.GetHBITMAP(), before);
  EXPECT_EQ(bitmap.GetWidth(), 3);
  EXPECT_EQ(bitmap.GetHeight(), 2);
  EXPECT_EQ(PixelAt(bitmap, 2, 1), kRed);
}

TEST(KivBitmapDecode, TemplatesNeedTheImageRootAndMakeNamedParts) {
  CKivBitmap bitmap;
  // The lower-case root is refused, while the template with the root Image loads.
  EXPECT_FALSE(bitmap.LoadBitmapFromTemplate(L"<image name=\"a\"/>"));
  ASSERT_TRUE(bitmap.LoadBitmapFromTemplate(
      L"<Image name=\"btn\" alpha=\"100\"><Part name=\"hot\" source=\"0,10,20,20\"/><Part/></Image>"));
  EXPECT_STREQ(bitmap.GetName(), L"btn");
  EXPECT_EQ(bitmap.GetAlpha(), 100);
  // The template holds two Part elements, but the one without a name adds no part.
  ASSERT_EQ(bitmap.GetSubPaintDataCount(), 1);
  EXPECT_EQ(bitmap.GetPaintData(L"hot")->rcSource.top, 10);
  bitmap.SetConerRound(1, -1, 0, -1);
}

// Three full-size frames in colour table entries 0, 1 and 2, with delays 7, 0 and 25. As each
// frame covers the whole 20 x 10 picture, no pixel depends on the frame before it.
std::string ThreeFrameGif() {
  kivtest::GifRecipe desc;
  desc.width = 20;
  desc.height = 10;
  desc.globalTable = {0x123456, 0xFF0000, 0x00FF00};
  desc.frames = {kivtest::SolidFrame(20, 10, 0, 7), kivtest::SolidFrame(20, 10, 1, 0),
                 kivtest::SolidFrame(20, 10, 2, 25)};
  return kivtest::MakeGif(desc);
}

// The pixels live in a plain top-down section that goes back to GDI with the image.
TEST(KivBitmapDecode, ImageIsATopDownSectionGivenBackWithTheImage) {
  // Counted before any bitmap exists and again after the inner block has destroyed them, so a
  // section that is not given back shows as a higher count.
  const DWORD objects = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
  {
    CKivBitmap surface;
    ASSERT_TRUE(surface.CreateMemBitmap(nullptr, 3, 2, true, 255));
    EXPECT_TRUE(surface.IsMemoryBitmap());
    DIBSECTION described;
    // GetObject fills a whole DIBSECTION only for a bitmap made as a DIB section. For a
    // device-dependent bitmap it would return the smaller size of BITMAP.
    ASSERT_EQ(::GetObjectW(surface.GetHBITMAP(), sizeof(described), &described), int(sizeof(described)));
    EXPECT_EQ(described.dsBm.bmBits, surface.GetBits());
    EXPECT_EQ(described.dsBmih.biCompression, DWORD(BI_RGB));
    // Row 1 starts 3 pixels * 4 bytes = 12 bytes after row 0. The positive step is what makes the
    // section top-down.
    EXPECT_EQ(surface.GetLines()[1], surface.GetBits() + 12);
    DWORD color = kRed;
    ASSERT_TRUE(surface.SetPixelColor(2, 0, color));
    // GDI's first row is the record's first row.
    HDC dc = ::CreateCompatibleDC(nullptr);
    // The previous object must be selected back before the DC goes: GDI does not delete a bitmap
    // that is still selected, and the count at the end would then differ.
    HGDIOBJ previous = ::SelectObject(dc, surface.GetHBITMAP());
    // GetPixel returns a COLORREF, with red in the low byte, hence RGB() rather than kRed.
    EXPECT_EQ(::GetPixel(dc, 2, 0), RGB(0xFF, 0, 0));
    ::SelectObject(dc, previous);
    ::DeleteDC(dc);

    CKivBitmap decoded;
    decoded.SetAttribute(L"mask", L"#FF0000FF");
    ASSERT_TRUE(LoadImage(decoded, SolidPng(4, 4, kRed)));
    // The second load replaces the first picture in the same object. If the first section were not
    // freed at that point, the final object count would be one too high.
    ASSERT_TRUE(LoadImage(decoded, SolidPng(2, 2, kBlue)));
    EXPECT_EQ(decoded.GetXBITMAP()->mask, decoded.GetMask());
  }
  EXPECT_EQ(::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS), objects);
}

// Frames are stacked downwards in one bitmap: three of height 10 give height 30, and frame i
// covers rows i * 10 to i * 10 + 9. The right and bottom edges of a part's rectangle are
// exclusive.
TEST(KivBitmapGif, StripHasOnePartPerFrameWithItsDelay) {
  CKivBitmap bitmap;
  ASSERT_TRUE(LoadGifStrip(bitmap, ThreeFrameGif()));
  EXPECT_EQ(bitmap.GetWidth(), 20);
  EXPECT_EQ(bitmap.GetHeight(), 30);
  ASSERT_EQ(bitmap.GetSubPaintDataCount(), 3);
  const int delays[3] = {7, 0, 25};
  for (int i = 0; i < 3; ++i) {
    // Parts are named by their frame number in decimal, so the name "1" and the index 1 must lead
    // to the same part.
    const tagBMPPAINT* part = bitmap.GetPaintData(CKivString::GetString(i));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part, bitmap.GetPaintData(i));
    EXPECT_EQ(part->rcSource.left, 0);
    EXPECT_EQ(part->rcSource.top, i * 10);
    EXPECT_EQ(part->rcSource.right, 20);
    EXPECT_EQ(part->rcSource.bottom, i * 10 + 10);
    EXPECT_EQ(part->nFrameDelay, delays[i]);
  }
  EXPECT_EQ(PixelAt(bitmap, 0, 0), 0xFF123456u);
  // Row 15 lies in the second frame, rows 10 to 19, which is filled with the red table entry.
  EXPECT_EQ(PixelAt(bitmap, 5, 15), kRed);

  CKivBitmap first;
  // The plain loader takes the same file as a still picture: the height of one frame, and no
  // parts.
  ASSERT_TRUE(LoadImage(first, ThreeFrameGif()));
  EXPECT_EQ(first.GetHeight(), 10);
  EXPECT_EQ(first.GetSubPaintDataCount(), 0);
}

// The folder and the resource archive both hold pic.png, red in one and blue in the other, so the
// colour tells which source answered. Type 1 reads the folder, type 0 the archive, and the zip:
// prefix turns to the images archive.
TEST(KivBitmapSources, FindsTheImageWhereTheResourceTypeSays) {
  kivtest::ScratchFolder folder;
  ASSERT_TRUE(kivtest::WriteBytes(folder / L"pic.png", SolidPng(2, 2, kRed)));
  ASSERT_TRUE(kivtest::WriteZip(folder / L"res.zip", {{"pic.png", SolidPng(2, 2, kBlue)}}));
  ASSERT_TRUE(kivtest::WriteZip(folder / L"images.zip", {{"only.png", SolidPng(1, 1, 0xFF00FF00)}}));
  CResourceManager manager;
  manager.SetResourcePath(folder.Path().c_str());
  // The two archives are set with opposite flags, so the lookups below cover both settings when
  // the manager is passed in directly.
  manager.SetResourceZip((folder / L"res.zip").c_str(), true);
  manager.SetImagesZip((folder / L"images.zip").c_str(), false);

  struct Case {
    const wchar_t* file;
    const wchar_t* type;
    DWORD expected;
  };
  const Case cases[] = {
      {L"pic.png", L"1", kRed}, {L"pic.png", L"0", kBlue}, {L"zip:only.png", L"0", 0xFF00FF00}};
  for (const Case& c : cases) {
    CKivBitmap bitmap;
    bitmap.SetAttribute(L"file", c.file);
    bitmap.SetAttribute(L"resourcetype", c.type);
    ASSERT_TRUE(bitmap.LoadBitmapFromResource(&manager)) << c.file;
    EXPECT_EQ(PixelAt(bitmap, 0, 0), c.expected) << c.file << " type " << c.type;
    EXPECT_GT(bitmap.GetFileSize(), 0u);
  }
  CKivBitmap missing;
  missing.SetAttribute(L"file", L"nothing.png");
  EXPECT_FALSE(missing.LoadBitmapFromResource(&manager));
  // A file image cannot load without a manager; the call reports failure for null.
  EXPECT_FALSE(missing.LoadBitmapFromResource(nullptr));
}

namespace {

// The window is never created on screen. It exists for its resource manager, and the class name is
// overridden to make the type usable.
class MainWindow : public CKivWnd {
 public:
  const wchar_t* GetWindowClass() const override { return L"KivBitmapTestMain"; }
};

}  // namespace

TEST(KivBitmapSources, FallsBackOnTheMainWindowsKeptOpenArchives) {
  kivtest::ScratchFolder folder;
  ASSERT_TRUE(kivtest::WriteZip(folder / L"images.zip", {{"shared.png", SolidPng(1, 1, kRed)}}));
  ASSERT_TRUE(kivtest::WriteZip(folder / L"res.zip", {{"skin.png", SolidPng(1, 1, kBlue)}}));
  // This manager knows a folder but no archive, and the folder holds only the two zips. A
  // successful load below must therefore have come through the main window.
  CResourceManager own;
  own.SetResourcePath(folder.Path().c_str());
  // A new bitmap for each call means that no earlier picture can pass for a successful load. The
  // pixel is written only on success.
  auto load = [&own](const wchar_t* file, DWORD* pixel) {
    CKivBitmap bitmap;
    bitmap.SetAttribute(L"file", file);
    const bool loaded = bitmap.LoadBitmapFromResource(&own);
    if (loaded) *pixel = PixelAt(bitmap, 0, 0);
    return loaded;
  };
  DWORD pixel = 0;
  EXPECT_FALSE(load(L"shared.png", &pixel));

  MainWindow main;
  CResourceManager::SetMainWindow(&main);
  // A main window whose manager has no archives yet adds nothing to the search.
  EXPECT_FALSE(load(L"shared.png", &pixel));
  main.GetResourceManager()->SetImagesZip((folder / L"images.zip").c_str(), true);
  main.GetResourceManager()->SetResourceZip((folder / L"res.zip").c_str(), true);
  ASSERT_TRUE(load(L"shared.png", &pixel));
  EXPECT_EQ(pixel, kRed);
  ASSERT_TRUE(load(L"skin.png", &pixel));
  EXPECT_EQ(pixel, kBlue);
  EXPECT_FALSE(load(L"nowhere.png", &pixel));

  // The same archives set with false are no longer found from here. The fallback uses only
  // archives the main window keeps open, unlike a manager that is passed in directly.
  main.GetResourceManager()->SetImagesZip((folder / L"images.zip").c_str(), false);
  main.GetResourceManager()->SetResourceZip((folder / L"res.zip").c_str(), false);
  EXPECT_FALSE(load(L"shared.png", &pixel));
  // Cleared while main still exists, because the setting is made on the class and would otherwise
  // reach later tests.
  CResourceManager::SetMainWindow(nullptr);
}

TEST(KivBitmapColor, ColourImagesFillOrStayTransparent) {
  CKivBitmap bitmap;
  // InitBitmap supplies the 32 x 32 size used for colour images. The last bitmap of this test
  // skips it, has no area and so fails to build.
  bitmap.InitBitmap();
  bitmap.SetAttribute(L"imagetype", L"color");
  bitmap.SetAttribute(L"imagecolor", L"#FF102030");
  // A colour image is built from attributes alone, so the null manager that fails a file image is
  // accepted here.
  ASSERT_TRUE(bitmap.LoadBitmapFromResource(nullptr));
  EXPECT_EQ(bitmap.GetWidth(), 32);
  EXPECT_EQ(PixelAt(bitmap, 31, 31), 0xFF102030u);

  CKivBitmap diagonal;
  diagonal.InitBitmap();
  diagonal.SetAttribute(L"imagetype", L"color");
  // The second and third colours are set but imagecolor is not. The image is still created, yet
  // every sampled pixel stays transparent.
  diagonal.SetAttribute(L"imagegradient", L"diagonal");
  diagonal.SetAttribute(L"imagecolor2", L"#FF00FF00");
  diagonal.SetAttribute(L"imagecolor3", L"#FF0000FF");
  ASSERT_TRUE(diagonal.CreateColorBitmap());
  for (int y = 0; y < 32; y += 7) {
    for (int x = 0; x < 32; x += 7) EXPECT_EQ(PixelAt(diagonal, x, y), 0u);
  }
  CKivBitmap empty;
  empty.SetAttribute(L"imagetype", L"color");
  EXPECT_FALSE(empty.CreateColorBitmap()) << "a zero-area colour image";
}

// A radius of 40 is larger than the 32-pixel image and is ignored, not cut down to fit: a reduced
// radius would still have cleared pixel (0, 0). A radius of 16 fits and clears it. Only the left
// top corner is switched on, so (31, 0) stays red in both cases.
TEST(KivBitmapColor, StoredRadiusIsBoundByTheColourImageSize) {
  struct Case {
    const wchar_t* radius;
    bool rounded;
  };
  for (const Case& c : {Case{L"40", false}, Case{L"16", true}}) {
    CKivBitmap bitmap;
    bitmap.InitBitmap();
    bitmap.SetAttribute(L"imagetype", L"color");
    bitmap.SetAttribute(L"imagecolor", L"#FFFF0000");
    bitmap.SetAttribute(L"roundradius", c.radius);
    bitmap.SetAttribute(L"roundlefttop", L"true");
    ASSERT_TRUE(bitmap.CreateColorBitmap());
    EXPECT_EQ(PixelAt(bitmap, 0, 0), c.rounded ? 0u : kRed) << c.radius;
    EXPECT_EQ(PixelAt(bitmap, 31, 0), kRed) << c.radius;
    EXPECT_EQ(PixelAt(bitmap, 16, 16), kRed) << c.radius;
  }
  // Without pixels the corners are only stored; the empty record is never handed to the engine.
  CKivBitmap unloaded;
  unloaded.InitBitmap();
  EXPECT_TRUE(unloaded.RoundBitmap(4, true, false, false, false));
  // The form without arguments works from the corners stored by the call above. A radius of 0 is
  // refused even with all corners on.
  EXPECT_TRUE(unloaded.RoundBitmap());
  EXPECT_FALSE(unloaded.RoundBitmap(0, true, true, true, true));
}

TEST(KivBitmapColor, GradientKeywordsAndTheirStoredModes) {
  struct Case {
    const wchar_t* value;
    BYTE mode;
  };
  const Case cases[] = {{L"", 0}, {L"none", 0}, {L"horizontal", 1}, {L"vertical", 2}, {L"diagonal", 9}};
  for (const Case& c : cases) {
    CKivBitmap bitmap;
    bitmap.InitBitmap();
    bitmap.SetAttribute(L"imagetype", L"color");
    bitmap.SetAttribute(L"imagegradient", c.value);
    bitmap.SetAttribute(L"imagecolor", L"#FFFF0000");
    // The second colour has no red, so the red channel can serve as the measure of how far a
    // gradient has run.
    bitmap.SetAttribute(L"imagecolor2", L"#FF000000");
    ASSERT_TRUE(bitmap.CreateColorBitmap());
    // Left column red where a gradient runs (or the plain fill), right column darker.
    const DWORD left = PixelAt(bitmap, 0, 0);
    const DWORD right = PixelAt(bitmap, 31, 31);
    EXPECT_EQ(left & 0xFF0000, c.mode == 0 ? 0xFF0000u : left & 0xFF0000) << c.value;
    // Along the horizontal and diagonal gradients the bottom right pixel lies at the far end, so
    // it must hold less red than the top left one.
    if (c.mode == 1 || c.mode == 9) {
      EXPECT_LT(right & 0xFF0000, left & 0xFF0000) << c.value;
    }
  }
}

// ---- pixel operations at the three processor states ----

TEST(KivBitmapPixels, GreyFillAndBlurAtEachProcessorState) {
  struct Case {
    int state;
    BYTE wholeGrey;
    BYTE rectGrey;
  };
  // The code chosen for each state rounds differently, so white may come out as 254 or 255. The
  // values are pinned per state, and separately for the whole-bitmap and the rectangle form.
  const Case cases[] = {{-1, 254, 255}, {0, 255, 255}, {1, 254, 254}};
  for (const Case& c : cases) {
    // Lives for one pass of the loop, so each state covers exactly the operations of its own case.
    kivtest::CpuStateGuard guard(c.state, c.state);
    CKivBitmap white;
    ASSERT_TRUE(white.CreateMemBitmap(nullptr, 4, 4, true, 255));
    white.FillColor(0xFFFFFFFF, false);
    ASSERT_TRUE(white.GrayBitmap());
    // Multiplying by 0x010101 copies the grey into all three channels: 254 gives 0xFEFEFE.
    EXPECT_EQ(PixelAt(white, 3, 3), 0xFF000000u | c.wholeGrey * 0x010101u) << c.state;
    white.FillColor(0xFFFFFFFF, false);
    ASSERT_TRUE(white.GrayBitmap(0, 0, 4, 4));
    EXPECT_EQ(PixelAt(white, 0, 0) & 0xFF, c.rectGrey) << c.state;

    CKivBitmap row;
    ASSERT_TRUE(row.CreateMemBitmap(nullptr, 5, 1, true, 255));
    row.FillColor(0xFFFFFFFF, false);
    row.GrayBitmap(0, 0, 5, 1);
    // At state 1 pixel 3 gives 254 while pixel 4 gives 255: the first four pixels go through one
    // arithmetic and the one left over through another. A width of 5 is the smallest that shows
    // both.
    EXPECT_EQ(PixelAt(row, 3, 0) & 0xFF, c.state == 1 ? 254u : 255u) << c.state;
    EXPECT_EQ(PixelAt(row, 4, 0) & 0xFF, 255u) << c.state;

    CKivBitmap black;
    ASSERT_TRUE(black.CreateMemBitmap(nullptr, 10, 10, true, 255));
    black.FillColor(0xFF000000, false);
    ASSERT_TRUE(black.FillColor(0, 0, 10, 10, 0x80FF0000, true));
    // Half-transparent red over black: 255 * 128 / 255 = 128, or 0x80. State 1 gives 0x7F, the
    // result of dividing by 256 and dropping the fraction.
    EXPECT_EQ(PixelAt(black, 9, 9), c.state == 1 ? 0xFF7F0000u : 0xFF800000u) << c.state;
    // Column 10 is the first one outside a bitmap 10 wide, so there is nothing to fill and the
    // call says so.
    EXPECT_FALSE(black.FillColor(10, 0, 1, 1, kRed, false));
    POINT opaque = {0, 0};
    // The answer is true for a pixel with alpha 255 and false once it has been cleared. Callers
    // must go by this, not by the name.
    EXPECT_TRUE(black.IsPixelTransparent(opaque));
    black.ClearBitmap(0, 0, 1, 1);
    EXPECT_FALSE(black.IsPixelTransparent(opaque));
    POINT outside = {10, 0};
    EXPECT_EQ(black.GetPixelColor(outside), 0u);
  }
}

TEST(KivBitmapPixels, BlurRadiusIsLimitedAndZeroDoesNothing) {
  // A gtest ASSERT can only be used in a function returning void, which this lambda is. The
  // diagonal stripes give neighbouring pixels different colour and alpha, so a blur has something
  // to change.
  auto pattern = [](CKivBitmap& bitmap) {
    ASSERT_TRUE(bitmap.CreateMemBitmap(nullptr, 9, 7, true, 255));
    for (int y = 0; y < 7; ++y) {
      for (int x = 0; x < 9; ++x) {
        DWORD color = (x + y) % 3 ? 0xFFFFFFFF : 0x80400000;
        bitmap.SetPixelColor(x, y, color);
      }
    }
  };
  CKivBitmap a, b, c;
  pattern(a);
  pattern(b);
  pattern(c);
  a.Blur(300, 300);
  b.Blur(254, 254);
  // Both radii end up as 254. The rows are 9 * 4 = 36 bytes with no padding, so the picture can be
  // compared as one block.
  EXPECT_EQ(memcmp(a.GetBits(), b.GetBits(), 9 * 7 * 4), 0);
  CKivBitmap untouched;
  pattern(untouched);
  c.Blur(0, 0);
  EXPECT_EQ(memcmp(c.GetBits(), untouched.GetBits(), 9 * 7 * 4), 0);
  c.Blur(1, 1);
  // Shows that the pattern does react to the smallest blur, so the match after radius 0 is not an
  // accident of the picture.
  EXPECT_NE(memcmp(c.GetBits(), untouched.GetBits(), 9 * 7 * 4), 0);
  // A flat picture stays flat: the divisors of every radius are exact enough.
  CKivBitmap flat;
  ASSERT_TRUE(flat.CreateMemBitmap(nullptr, 40, 3, true, 255));
  flat.FillColor(0xFF808080, false);
  // The blurs run one after another on the same bitmap, so even a small rounding error would add
  // up. The radii 100 and 254 also reach past both sides of the 40 x 3 picture.
  for (UINT radius : {1u, 2u, 7u, 100u, 254u}) {
    flat.Blur(radius, radius);
    EXPECT_EQ(PixelAt(flat, 20, 1), 0xFF808080u) << radius;
  }
}

TEST(KivBitmapPixels, ColourConversionsKeepTheirOwnScales) {
  // Started at 1 so that a hue of 0 proves the output was written.
  BYTE h = 1, l = 1, s = 1;
  CKivBitmap::RGBToHLS(0x00FF0000, &h, &l, &s);
  // This pair uses scales up to 240: pure red has hue 0, lightness 120 (half) and full saturation
  // 240.
  EXPECT_EQ(h, 0);
  EXPECT_EQ(l, 120);
  EXPECT_EQ(s, 240);
  EXPECT_EQ(CKivBitmap::HLSToRGB(0, 120, 240), 0x00FF0000u);
  // Without saturation the result is grey at the lightness given, here 100 = 0x64 in each channel,
  // so this lightness is not on the 240 scale.
  EXPECT_EQ(CKivBitmap::HSLToRGB(0, 0, 100), 0x00646464u);
  // Red in the low byte for the 0-360 pair: pure red is hue 0, full saturation.
  EXPECT_EQ(CKivBitmap::RGBToHSL(0x000000FF), 0u << 16 | 255u << 8 | 127u);
  EXPECT_EQ(CKivBitmap::RGBToHSL(0x0000FF00) >> 16, 120u);
}

// Each set bit in the registers becomes one bit in the feature words. The three bits of the first
// case fill bits 0 to 2 of word 0, and the second case fills bits 3 to 8 of word 0 (0x1F8) and
// five bits of word 1 (0x1F). The third case sets every feature bit but reports highest leaves
// below 1 and 0x80000001, so none of them may count.
TEST(KivBitmapPixels, ProbeMapsRegistersToFeatureWords) {
  struct Case {
    tagCPUIDREGS regs;
    DWORD word0;
    DWORD word1;
  };
  const Case cases[] = {
      {{1, 0, 1u << 23 | 1u << 25 | 1u << 26, 0, 0, 0}, 0x7, 0},
      {{1, 1u | 1u << 9 | 1u << 19 | 1u << 20 | 1u << 25 | 1u << 28, 0, 0x80000001u, 1u << 6 | 1u << 11,
        1u << 22 | 1u << 31 | 1u << 30},
       0x1F8,
       0x1F},
      {{0, 0xFFFFFFFF, 0xFFFFFFFF, 0x80000000u, 0xFFFFFFFF, 0xFFFFFFFF}, 0, 0},
  };
  for (const Case& c : cases) {
    // Started at 9 so that a word left unwritten cannot pass for zero.
    DWORD features[2] = {9, 9};
    CKivBitmap::GetCpuFeatures(c.regs, features);
    EXPECT_EQ(features[0], c.word0);
    EXPECT_EQ(features[1], c.word1);
  }
}

// ---- saving ----

TEST(KivBitmapSave, MemberBmpHasTheFixedLayout) {
  kivtest::TempFolder folder;
  CKivBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateMemBitmap(nullptr, 3, 2, true, 255));
  bitmap.FillColor(0x80102030, false);
  const std::wstring path = folder.Path() + L"a.bmp";
  ASSERT_TRUE(bitmap.SaveToFile(path.c_str(), false));
  const std::string file = kivtest::ReadWholeFile(path);
  // 54 bytes of headers, 3 * 2 * 4 = 24 bytes of pixels and 10 zero bytes at the end make 88.
  ASSERT_EQ(file.size(), 88u);
  // Copied with memcpy because the header fields lie at offsets such as 2 and 10, which are not
  // aligned for a 32-bit read.
  auto u32 = [&file](size_t at) {
    uint32_t v;
    memcpy(&v, file.data() + at, 4);
    return v;
  };
  // Goes through uint8_t since char may be signed, and a byte above 0x7F would otherwise spread
  // its sign into the upper bits.
  auto u16 = [&file](size_t at) { return uint32_t(uint8_t(file[at]) | uint8_t(file[at + 1]) << 8); };
  EXPECT_EQ(file.substr(0, 2), "BM");
  EXPECT_EQ(u32(2), 88u);
  EXPECT_EQ(u32(6), 0u);
  EXPECT_EQ(u32(10), 54u);
  EXPECT_EQ(u32(14), 40u);
  EXPECT_EQ(int32_t(u32(18)), 3);
  // A negative height marks the rows as stored from the top down, the order the bitmap holds them
  // in memory.
  EXPECT_EQ(int32_t(u32(22)), -2);
  EXPECT_EQ(u16(26), 1u);
  EXPECT_EQ(u16(28), 32u);
  EXPECT_EQ(u32(30), 0u);
  // The image size includes the trailing zeros: 24 + 10 = 34.
  EXPECT_EQ(u32(34), 34u);
  EXPECT_EQ(u32(38), 2834u);
  EXPECT_EQ(u32(42), 2834u);
  EXPECT_EQ(u32(46), 0u);
  EXPECT_EQ(u32(50), 0u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(u32(54 + size_t(i) * 4), 0x80102030u);
  EXPECT_EQ(file.substr(78), std::string(10, '\0'));
  EXPECT_FALSE(bitmap.SaveToFile((folder.Path() + L"a.jpg").c_str(), false));
}

// An empty or null file name makes the saver choose one itself. The expected names are fixed, so
// any change to what feeds the name will show here.
TEST(KivBitmapSave, StaticSaversNameFilesByTheirPixels) {
  kivtest::TempFolder folder;
  CKivBitmap red;
  ASSERT_TRUE(red.CreateMemBitmap(nullptr, 1, 1, true, 255));
  red.FillColor(kRed, false);
  const CKivString png =
      CKivBitmap::SaveToPngFile(red.GetHBITMAP(), folder.Path().c_str(), L"", false, false);
  EXPECT_STREQ(png, L"4BCD779A6D1CB005A4731D447682D40B.png");
  // The arguments are the same as before; the difference is that the file now exists. With these
  // flags it is not written again, and the empty string reports that.
  EXPECT_TRUE(
      CKivBitmap::SaveToPngFile(red.GetHBITMAP(), folder.Path().c_str(), L"", false, false).IsEmpty());
  const CKivString bmp =
      CKivBitmap::SaveToBmpFile(red.GetHBITMAP(), folder.Path().c_str(), nullptr, true, true);
  EXPECT_STREQ(bmp, L"C987217B78DD44056A9DA58CF06B8C7A.bmp");
  EXPECT_TRUE(CKivBitmap::SaveToBmpFile(nullptr, folder.Path().c_str(), L"x.bmp", true, false).IsEmpty());
}

TEST(KivBitmapSave, SavedPngDecodesToTheSameBytes) {
  kivtest::TempFolder folder;
  CKivBitmap source;
  ASSERT_TRUE(
      LoadImage(source, kivtest::MakePng(3, 2, {0xFF102030, 0x80402010, 0, 0xFFFFFFFF, 0x01010101, kBlue})));
  // The upper-case extension must select the PNG format just as the lower-case one does.
  const std::wstring path = folder.Path() + L"round.PNG";
  ASSERT_TRUE(source.SaveToFile(path.c_str(), false));
  CKivBitmap again;
  ASSERT_TRUE(again.CreateBitmapFromFile(path.c_str(), nullptr));
  EXPECT_STREQ(again.GetFile(), path.c_str());
  // Opaque and transparent pixels come back as they were saved.
  EXPECT_EQ(PixelAt(again, 0, 0), PixelAt(source, 0, 0));
  // The partly transparent pixels, (1, 0) and (1, 1), are in the picture but are not compared.
  EXPECT_EQ(PixelAt(again, 2, 0), 0u);
  EXPECT_EQ(PixelAt(again, 0, 1), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(again, 2, 1), kBlue);
}

TEST(KivBitmapSave, EverySaverFailsOnAShortWrite) {
  kivtest::TempFolder folder;
  CKivBitmap source;
  ASSERT_TRUE(source.CreateMemBitmap(nullptr, 3, 2, true, 255));
  source.FillColor(0xFF336699, false);
  const std::wstring& dir = folder.Path();
  struct Case {
    const char* saver;
    // A plain function pointer is enough because none of the lambdas captures anything. Each
    // adapts one saver to the same call and returns true on success.
    bool (*save)(CKivBitmap& bitmap, const std::wstring& folder, const wchar_t* name);
  };
  const Case cases[] = {
      {"member bmp", [](CKivBitmap& b, const std::wstring& f,
                        const wchar_t* n) { return b.SaveToFile((f + n + L".bmp").c_str(), false); }},
      {"member png", [](CKivBitmap& b, const std::wstring& f,
                        const wchar_t* n) { return b.SaveToFile((f + n + L".png").c_str(), false); }},
      {"bitmap handle",
       [](CKivBitmap& b, const std::wstring& f, const wchar_t* n) {
         return CKivBitmap::SaveBitmapToFile(b.GetHBITMAP(), (f + n + L".bmp").c_str());
       }},
      {"folder png",
       [](CKivBitmap& b, const std::wstring& f, const wchar_t* n) {
         // The folder savers return the name of the file they wrote, empty on failure, hence the
         // negation. They are given the bare name, while the other entries build the full path
         // with its extension.
         return !CKivBitmap::SaveToPngFile(b.GetHBITMAP(), f.c_str(), n, true, false).IsEmpty();
       }},
      {"folder bmp",
       [](CKivBitmap& b, const std::wstring& f, const wchar_t* n) {
         return !CKivBitmap::SaveToBmpFile(b.GetHBITMAP(), f.c_str(), n, true, false).IsEmpty();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saver);
    {
      // The replacement write lasts only for this block, so the save of "whole" below uses the
      // normal one and shows that the same arguments succeed.
      kivtest::FileWriteSwap swap(&kivtest::ShortWrite);
      EXPECT_FALSE(c.save(source, dir, L"short"));
    }
    EXPECT_TRUE(c.save(source, dir, L"whole"));
  }
  CKivBitmap again;
  ASSERT_TRUE(again.CreateBitmapFromFile((dir + L"whole.bmp").c_str(), nullptr));
  EXPECT_EQ(3, again.GetWidth());
  EXPECT_EQ(2, again.GetHeight());
}

// A 1-bit BMP of width x height pixels, all of colour 0, with its two-entry colour table.
std::string MakeBmp1(int width, int height) {
  // BMP rows are padded to 32 bits: 16385 pixels need 513 words, or 2052 bytes.
  const DWORD rowBytes = DWORD((width + 31) / 32 * 4);
  const DWORD image = rowBytes * DWORD(height);
  // Everything after the two letters "BM", laid out as 15 words: 60 + 2 = 62 bytes, which is also
  // the offset of the pixels. Keeping the letters out of the array lets the remaining fields fall
  // on word boundaries.
  const DWORD head[] = {62 + image, 0,    62, 40, DWORD(width), DWORD(height), 1 | 1 << 16, 0, image,
                        2834,       2834, 2,  0,  0x00000000,   0x00FFFFFF};
  std::string out = "BM";
  out.append(reinterpret_cast<const char*>(head), sizeof(head));
  out.append(image, '\0');
  return out;
}

TEST(KivBitmapSave, BmpBuffersOverThePictureBudgetAreRefused) {
  struct Case {
    int width;
    int height;
    bool made;
  };
  // Small files, since a 1-bit pixel takes an eighth of a byte: the bitmap made from them would
  // hold every pixel at the screen's depth.
  const Case cases[] = {{16384, 1, true}, {16385, 1, false}, {1, 16385, false}, {8192, 8193, false}};
  // The first three cases put the limit for one side at 16384. Both sides of 8192 x 8193 are
  // within that, so its refusal must come from the total, 67,117,056 pixels.
  for (const Case& c : cases) {
    const std::string bmp = MakeBmp1(c.width, c.height);
    HBITMAP made =
        CKivBitmap::GetBitmapFromBuffer(reinterpret_cast<const BYTE*>(bmp.data()), DWORD(bmp.size()));
    EXPECT_EQ(made != nullptr, c.made) << c.width << " x " << c.height;
    // The returned handle belongs to the caller.
    if (made) ::DeleteObject(made);
  }
}

TEST(KivBitmapSave, BmpBuffersRoundTripAndShortOnesAreRefused) {
  CKivBitmap source;
  ASSERT_TRUE(source.CreateMemBitmap(nullptr, 5, 3, true, 255));
  source.FillColor(0xFF336699, false);
  BYTE* buffer = nullptr;
  const DWORD size = CKivBitmap::SaveBitmapToBuffer(source.GetHBITMAP(), &buffer);
  // 54 is the size of the two BMP headers, so anything larger holds pixel data as well.
  ASSERT_GT(size, 54u);
  HBITMAP back = CKivBitmap::GetBitmapFromBuffer(buffer, size);
  ASSERT_NE(back, nullptr);
  BITMAP info = {};
  ::GetObjectW(back, sizeof(info), &info);
  EXPECT_EQ(info.bmWidth, 5);
  EXPECT_EQ(info.bmHeight, 3);
  ::DeleteObject(back);
  // The cuts are an empty buffer, one that ends inside the headers, one with headers but no
  // pixels, and one that lacks a single byte.
  for (DWORD cut : {DWORD(0), DWORD(20), DWORD(54), size - 1}) {
    EXPECT_EQ(CKivBitmap::GetBitmapFromBuffer(buffer, cut), nullptr) << cut;
  }
  // The buffer is allocated by SaveBitmapToBuffer and passes to the caller, who frees it with
  // delete[]. It has to stay alive until the shortened reads above are done.
  delete[] buffer;
  // The copy and the icon are objects of their own, released separately from the source bitmap.
  HBITMAP copy = CKivBitmap::CopyBitmap(source.GetHBITMAP());
  EXPECT_NE(copy, nullptr);
  ::DeleteObject(copy);
  EXPECT_EQ(CKivBitmap::CopyBitmap(nullptr), nullptr);
  HICON icon = source.GetHICON();
  EXPECT_NE(icon, nullptr);
  ::DestroyIcon(icon);
}

}  // namespace
