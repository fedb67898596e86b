// The render clip (narrowing a DC's clip and restoring the clip box) and the render engine's GDI
// drawing on plain DCs, with and without msimg32.
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "kivlib/window/RenderClip.h"
#include "kivlib/window/RenderEngine.h"

namespace {

using namespace KivLib;
using kivtest::TextSurface;

// Red and blue are equal, so the value reads the same in a COLORREF, which keeps red in the low
// byte, and in a pixel, which keeps blue there.
constexpr DWORD kPaint = 0x00FF00FF;  // as GDI writes it: alpha 0

// Paints the whole surface through whatever clip the DC has.
void PaintAll(TextSurface& dc) {
  HBRUSH brush = CreateSolidBrush(RGB(255, 0, 255));
  RECT all = {0, 0, dc.Width(), dc.Height()};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
}

// GetClipRgn copies into a region that must already exist. It answers 1 when the DC has a clip
// region and 0 when it has none; in that case the region stays as created and the box is empty.
RECT ClipRegionBox(HDC dc, int* kind) {
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  *kind = GetClipRgn(dc, region);
  RECT box = {0, 0, 0, 0};
  GetRgnBox(region, &box);
  DeleteObject(region);
  return box;
}

TEST(RenderClip, RestoresTheFormerClipBox) {
  TextSurface dc(30, 20);
  int kind = -1;
  ClipRegionBox(dc, &kind);
  ASSERT_EQ(kind, 0) << "no clip region yet";
  {
    // The clip's lifetime is the block: its destructor puts the former clip back, so the checks
    // after the block see the restored state.
    CRenderClip clip;
    CRenderClip::GenerateClip(dc, RECT{5, 5, 10, 10}, clip, RGN_AND);
    PaintAll(dc);
  }
  const RECT ink = dc.Ink();
  const RECT narrowed = {5, 5, 10, 10};
  EXPECT_TRUE(EqualRect(&ink, &narrowed));
  const RECT restored = ClipRegionBox(dc, &kind);
  EXPECT_EQ(kind, 1) << "the former clip box is now a region";
  const RECT whole = {0, 0, 30, 20};
  EXPECT_TRUE(EqualRect(&restored, &whole));

  // A cut-out rectangle (RGN_XOR).
  TextSurface cut(30, 20);
  {
    CRenderClip clip;
    // XOR with the former box removes columns 10 to 19 and leaves both sides paintable.
    CRenderClip::GenerateClip(cut, RECT{10, 0, 20, 20}, clip, RGN_XOR);
    PaintAll(cut);
  }
  EXPECT_EQ(cut.At(15, 10), 0u);
  EXPECT_EQ(cut.At(5, 10), kPaint);
  EXPECT_EQ(cut.At(25, 10), kPaint);

  // The saved clip for a while, then the narrowed one again.
  TextSurface border(30, 20);
  {
    CRenderClip clip;
    CRenderClip::GenerateClip(border, RECT{10, 0, 20, 20}, clip, RGN_AND);
    // Between Begin and End the saved clip applies, so x = 5 is painted although it lies outside
    // the narrowed area. After End, x = 6 is cut off again and x = 15 still paints.
    CRenderClip::UseOldClipBegin(border, clip);
    SetPixelV(border, 5, 10, RGB(255, 0, 255));
    CRenderClip::UseOldClipEnd(border, clip);
    SetPixelV(border, 6, 10, RGB(255, 0, 255));
    SetPixelV(border, 15, 10, RGB(255, 0, 255));
  }
  EXPECT_EQ(border.At(5, 10), kPaint);
  EXPECT_EQ(border.At(6, 10), 0u);
  EXPECT_EQ(border.At(15, 10), kPaint);
}

TEST(RenderClip, PolygonJoinsTheRectangle) {
  TextSurface dc(40, 20);
  POINT triangle[] = {{20, 0}, {39, 0}, {39, 19}};
  {
    CRenderClip clip;
    // The polygon joins the rectangle and not the former clip; otherwise the whole surface would
    // be painted. (35, 2) is inside the triangle, whose slanted edge is at x = 22 on that row, and
    // (15, 5) lies between the two shapes.
    CRenderClip::GenerateClip(dc, RECT{0, 0, 10, 10}, triangle, 3, clip, RGN_OR);
    PaintAll(dc);
  }
  EXPECT_EQ(dc.At(2, 2), kPaint);
  EXPECT_EQ(dc.At(35, 2), kPaint);
  EXPECT_EQ(dc.At(15, 5), 0u);
  EXPECT_EQ(dc.At(2, 15), 0u);
}

TEST(RenderClip, RoundClipKeepsTheRightAndBottomEdges) {
  TextSurface dc(40, 30);
  const RECT rc = {4, 3, 34, 25};
  {
    CRenderClip clip;
    // Right 34 and bottom 25 are exclusive, so column 33 and row 24 must still be painted. A clip
    // one pixel short would fail there.
    CRenderClip::GenerateRoundClip(dc, rc, rc, 8, 8, clip);
    PaintAll(dc);
  }
  // The middles of the edges are painted, right and bottom included; the corners are cut off.
  EXPECT_EQ(dc.At(33, 14), kPaint);
  EXPECT_EQ(dc.At(19, 24), kPaint);
  EXPECT_EQ(dc.At(4, 14), kPaint);
  EXPECT_EQ(dc.At(19, 3), kPaint);
  EXPECT_EQ(dc.At(34, 14), 0u);
  EXPECT_EQ(dc.At(19, 25), 0u);
  for (POINT corner : {POINT{4, 3}, POINT{33, 3}, POINT{4, 24}, POINT{33, 24}}) {
    EXPECT_EQ(dc.At(corner.x, corner.y), 0u) << corner.x << "," << corner.y;
  }
}

class RenderText : public testing::Test {
 protected:
  void SetUp() override {
    // Without antialiasing a pixel is either text or ground, which lets the tests compare exact
    // values. The face check stops a substituted font from changing the measurements.
    m_font = kivtest::MakePinnedFont(kivtest::kTahoma, kivtest::kNonAntialiased);
    ASSERT_TRUE(kivtest::HasFace(*m_font, kivtest::kTahoma));
  }
  std::unique_ptr<CKivFont> m_font;
};

TEST_F(RenderText, NormalTextBackgroundIsTransparentUpToTheMarker) {
  const SIZE size = kivtest::MeasureWithGdi(*m_font, L"Kiv", DT_SINGLELINE);
  // Backgrounds up to 0x01000000 count as none. 0x00FF0000 is below that as a number, so it is not
  // drawn although it holds a colour.
  struct Case {
    DWORD background;
    bool filled;
  } const cases[] = {{0x01000000, false}, {0x00FF0000, false}, {0xFF00FF00, true}};
  for (const Case& c : cases) {
    // Differs from both GDI colours, whose alpha is 0, so untouched pixels can be told from drawn
    // ones.
    constexpr DWORD kFill = 0x11223344;
    TextSurface dc(size.cx + 10, size.cy + 10, kFill);
    RECT rect = {0, 0, size.cx + 10, size.cy + 10};
    CRenderEngine::DrawNormalText(dc, rect, L"Kiv", 0xFFFF0000, m_font->GetHFONT(dc), DT_SINGLELINE,
                                  c.background);
    int green = 0, kept = 0;
    for (int y = 0; y < size.cy; ++y) {
      for (int x = 0; x < size.cx; ++x) {
        const DWORD p = dc.At(x, y);
        ASSERT_TRUE(p == kFill || p == 0x0000FF00 || p == 0x00FF0000) << std::hex << p;
        green += p == 0x0000FF00;
        kept += p == kFill;
      }
    }
    // The glyphs cover less than half of the text cells, so whichever value holds the majority is
    // the ground.
    EXPECT_EQ(green > size.cx * size.cy / 2, c.filled) << std::hex << c.background;
    EXPECT_EQ(kept > size.cx * size.cy / 2, !c.filled) << std::hex << c.background;
    EXPECT_EQ(dc.At(size.cx + 5, size.cy + 5), kFill) << "outside the text cells";
  }
  // Measuring leaves the pixels alone.
  TextSurface measured(60, 30);
  // Starts far too large, so a right edge equal to the measured width shows that the call shrank
  // it.
  RECT box = {0, 0, 1000, 1000};
  CRenderEngine::DrawNormalText(measured, box, L"Kiv", 0xFFFF0000, m_font->GetHFONT(measured),
                                DT_SINGLELINE | DT_CALCRECT, 0xFF00FF00);
  EXPECT_EQ(box.right, size.cx);
  const RECT ink = measured.Ink();
  EXPECT_TRUE(IsRectEmpty(&ink));
}

TEST_F(RenderText, AlphaTextIsOpaqueOnATransparentSurfaceWithOrWithoutMsimg32) {
  struct Case {
    DWORD fill;
    DWORD background;
  } const cases[] = {{0, 0}, {0xFF204060, 0}, {0, 0xFF0000FF}};
  for (const Case& c : cases) {
    auto draw = [&](bool hide) {
      auto dc = std::make_unique<TextSurface>(80, 40, c.fill);
      RECT rect = {5, 3, 75, 37};
      if (hide) {
        // Lives only for this block, so the library is hidden for this one draw.
        kivtest::HiddenMsimg32 hidden;
        CRenderEngine::DrawAlphaText(*dc, rect, L"Kiv Wg", 0xFFFFFFFF, m_font->GetHFONT(*dc), DT_SINGLELINE,
                                     c.background);
      } else {
        CRenderEngine::DrawAlphaText(*dc, rect, L"Kiv Wg", 0xFFFFFFFF, m_font->GetHFONT(*dc), DT_SINGLELINE,
                                     c.background);
      }
      return dc;
    };
    const auto with = draw(false);
    const auto without = draw(true);
    // The path without msimg32 must give the same picture, pixel for pixel.
    EXPECT_EQ(with->Pixels(), without->Pixels()) << std::hex << c.fill << " " << c.background;
    int text = 0;
    for (DWORD p : with->Pixels()) {
      // Each changed pixel must end up opaque, even over a fill of 0, although plain GDI text
      // leaves alpha at 0.
      ASSERT_TRUE(p == c.fill || (p >> 24) == 0xFF) << std::hex << p;
      text += p == 0xFFFFFFFF;
    }
    // A draw that did nothing would pass the checks above, so some pure white text is required.
    EXPECT_GT(text, 0);
    EXPECT_EQ(with->At(1, 1), c.fill) << "outside the rectangle";
    if (c.background != 0) {
      // (6, 35) is inside the rectangle but below the single 20-pixel line that starts at row 3.
      EXPECT_EQ(with->At(6, 35), c.background) << "the background word stays below the text";
    }
  }
}

TEST(RenderEngine, WidthsBorderUsesOnePenPerWidth) {
  TextSurface dc(60, 60);
  // The second rectangle holds widths, not a position: left 1, top 2, right 1, bottom 2.
  CRenderEngine::DrawRect(dc, RECT{10, 10, 50, 50}, RECT{1, 2, 1, 2}, 0xFF00FF00);
  // Counts the painted pixels across one edge, so the result does not depend on which side of the
  // edge a 2-pixel pen falls.
  auto columnThickness = [&](int y, int from, int to) {
    int n = 0;
    for (int x = from; x < to; ++x) n += dc.At(x, y) != 0;
    return n;
  };
  auto rowThickness = [&](int x, int from, int to) {
    int n = 0;
    for (int y = from; y < to; ++y) n += dc.At(x, y) != 0;
    return n;
  };
  EXPECT_EQ(columnThickness(30, 5, 20), 1) << "left, pen 1";
  EXPECT_EQ(rowThickness(30, 40, 55), 2) << "bottom, pen 2";
  EXPECT_EQ(columnThickness(30, 40, 55), 1) << "right, pen 1";
  EXPECT_EQ(rowThickness(30, 5, 20), 2) << "top, pen 2";
  EXPECT_EQ(dc.At(30, 30), 0u) << "hollow";

  TextSurface frame(30, 30);
  // The frame grows inwards: width 3 from x = 5 paints columns 5, 6 and 7, leaving 4 and 8 clear.
  CRenderEngine::DrawRect(frame, RECT{5, 5, 25, 25}, 3, 0xFF0000FF);
  EXPECT_EQ(frame.At(5, 15), 0x000000FFu) << "inside frame";
  EXPECT_EQ(frame.At(7, 15), 0x000000FFu);
  EXPECT_EQ(frame.At(8, 15), 0u);
  EXPECT_EQ(frame.At(4, 15), 0u);

  TextSurface line(30, 30);
  CRenderEngine::DrawLine(line, RECT{2, 2, 20, 2}, 1, 0xFFFF0000);
  EXPECT_EQ(line.At(10, 2), 0x00FF0000u);
}

TEST(RenderEngine, GenerateBitmapCopiesTheRectangle) {
  HDC screen = GetDC(nullptr);
  CKivBitmap source;
  ASSERT_TRUE(source.CreateMemBitmap(screen, 20, 10, true, 255));
  DWORD marker = 0xFF112233;
  source.SetPixelColor(7, 4, marker);
  HBITMAP copy = CRenderEngine::GenerateBitmap(screen, source.GetHBITMAP(), RECT{5, 2, 15, 8});
  ASSERT_NE(copy, nullptr);
  DIBSECTION section = {};
  // The full DIBSECTION size comes back only for a DIB section, whose bits can be read directly
  // below.
  ASSERT_EQ(GetObjectW(copy, sizeof(section), &section), int(sizeof(section)));
  EXPECT_EQ(section.dsBm.bmWidth, 10);
  EXPECT_EQ(section.dsBm.bmHeight, 6);
  // The marker at (7, 4) moves to (7 - 5, 4 - 2) = (2, 2) in the copy. With 10 pixels a row that
  // is index 22, counted from the top row.
  EXPECT_EQ(static_cast<const DWORD*>(section.dsBm.bmBits)[2 * 10 + 2], marker);
  // The copy belongs to the caller, who has to delete it.
  DeleteObject(copy);
  // Left equals right, so there is nothing to copy and the answer is null, not an empty bitmap.
  EXPECT_EQ(CRenderEngine::GenerateBitmap(screen, source.GetHBITMAP(), RECT{5, 5, 5, 9}), nullptr);
  ReleaseDC(nullptr, screen);
}

}  // namespace
