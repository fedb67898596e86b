// The memory DC's coverage-based text, checked by invariants over pinned fonts, once with a Latin
// text in Tahoma and once with a Chinese one in WenQuanYi Micro Hei; its plain text, measuring and
// paged layout.
#include <gtest/gtest.h>

#include <cstdlib>

#include "TextTestSupport.h"

namespace {

using namespace KivLib;
using kivtest::FollowsColourRule;
using kivtest::TextSurface;

// Left and top alignment put the text's box at the rectangle's corner, which is what the fixed
// positions in the tests rely on.
constexpr UINT kLine = DT_LEFT | DT_TOP | DT_SINGLELINE;

// Runs each test once per pinned face. The same text is kept in a grey and a non-antialiased font,
// and m_size, measured through GDI, is the box in which the tests expect the ink.
class AlphaText : public testing::TestWithParam<kivtest::PinnedFace> {
 protected:
  void SetUp() override {
    m_grey = kivtest::MakePinnedFont(GetParam(), kivtest::kAntialiased);
    m_binary = kivtest::MakePinnedFont(GetParam(), kivtest::kNonAntialiased);
    // GDI quietly substitutes another font for a missing one, which would make the measurements
    // below meaningless, so setup stops here.
    ASSERT_TRUE(kivtest::HasFace(*m_grey, GetParam()));
    // Both qualities advance alike; the checks below rely on it.
    m_size = kivtest::MeasureWithGdi(*m_grey, Text(), kLine);
    const SIZE binary = kivtest::MeasureWithGdi(*m_binary, Text(), kLine);
    ASSERT_EQ(binary.cx, m_size.cx);
    ASSERT_EQ(binary.cy, m_size.cy);
    // The tests cut spans and offsets of a few pixels out of the text, so it must not be too
    // narrow.
    ASSERT_GT(m_size.cx, 10);
  }
  const wchar_t* Text() const { return GetParam().text; }
  // The text alone on a transparent surface of its own size.
  std::unique_ptr<TextSurface> Render(DWORD color, CKivFont& font) const {
    // The surface has exactly the measured size, so pixel (x, y) here is also the offset within
    // the text's box, and renderings in different colours can be compared directly.
    auto surface = std::make_unique<TextSurface>(m_size.cx, m_size.cy);
    const RECT rect = {0, 0, m_size.cx, m_size.cy};
    EXPECT_TRUE(surface->DrawAlphaText(rect, rect, Text(), -1, color, &font, kLine));
    return surface;
  }

  std::unique_ptr<CKivFont> m_grey;
  std::unique_ptr<CKivFont> m_binary;
  SIZE m_size = {0, 0};
};

TEST_P(AlphaText, OpaqueColoursArePremultipliedCoverage) {
  const auto white = Render(0xFFFFFFFF, *m_grey);
  // White text gives the reference: the tests take its alpha plane as the glyph coverage and
  // compare other colours with it.
  const std::vector<BYTE> coverage = white->Alphas();
  bool partial = false;
  // At least one pixel must be partly covered; otherwise the font was not smoothed and the colour
  // rule would be tried on 0 and 255 alone.
  for (BYTE a : coverage) partial |= a > 0 && a < 255;
  EXPECT_TRUE(partial) << "grey anti-aliasing";
  for (DWORD color : {0xFFFFFFFFu, 0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF3366CCu}) {
    const auto surface = Render(color, *m_grey);
    for (DWORD p : surface->Pixels())
      ASSERT_TRUE(FollowsColourRule(p, color)) << std::hex << color << " " << p;
    // The alpha plane is the coverage, whatever the colour.
    EXPECT_EQ(surface->Alphas(), coverage) << std::hex << color;
  }
}

TEST_P(AlphaText, ARepeatedTextKeepsItsPixelsWhereverItsRectangleLies) {
  const auto first = Render(0xFF3366CC, *m_grey);
  // Drawn again at another place of a larger surface: the same pixels, moved with the rectangle.
  TextSurface moved(m_size.cx + 7, m_size.cy + 5);
  const RECT rect = {7, 5, 7 + m_size.cx, 5 + m_size.cy};
  // The rectangle moves by 7 and 5 and ends at the surface's bottom right corner, so the shifted
  // comparison below covers the whole text.
  ASSERT_TRUE(moved.DrawAlphaText(rect, rect, Text(), -1, 0xFF3366CC, m_grey.get(), kLine));
  for (int y = 0; y < m_size.cy; ++y)
    for (int x = 0; x < m_size.cx; ++x) ASSERT_EQ(first->At(x, y), moved.At(x + 7, y + 5)) << x << "," << y;
  // The pixel diagonally outside the rectangle's corner must still be empty.
  EXPECT_EQ(0u, moved.At(6, 4));
  // What the text depends on is told apart: another colour, quality or size draws anew.
  const auto red = Render(0xFFFF0000, *m_grey);
  for (DWORD p : red->Pixels()) ASSERT_TRUE(FollowsColourRule(p, 0xFFFF0000)) << std::hex << p;
  // Same text and colour, but the other font quality: an equal alpha plane would mean that the
  // grey result had been used again.
  EXPECT_NE(first->Alphas(), Render(0xFF3366CC, *m_binary)->Alphas());
  // The same font object, made again larger: its handle may be the old one's number.
  m_grey->SetFontSize(22);
  // Twice the old size both ways leaves room for the larger text, so its ink can reach further
  // right than before.
  TextSurface wide(m_size.cx * 2, m_size.cy * 2);
  const RECT all = {0, 0, wide.Width(), wide.Height()};
  ASSERT_TRUE(wide.DrawAlphaText(all, all, Text(), -1, 0xFF3366CC, m_grey.get(), kLine));
  EXPECT_GT(wide.Ink().right, first->Ink().right);
}

TEST_P(AlphaText, NonAntialiasedTextIsFullyInOrOut) {
  const auto surface = Render(0xFF3366CC, *m_binary);
  bool opaque = false;
  for (BYTE a : surface->Alphas()) {
    // Without smoothing a pixel is either untouched or fully covered. The flag below keeps a blank
    // surface from passing.
    ASSERT_TRUE(a == 0 || a == 255) << int(a);
    opaque |= a == 255;
  }
  EXPECT_TRUE(opaque);
}

TEST_P(AlphaText, ColourAlphaScalesTheCoverage) {
  const std::vector<BYTE> coverage = Render(0xFFFFFFFF, *m_grey)->Alphas();
  const std::vector<BYTE> half = Render(0x80FFFFFF, *m_grey)->Alphas();
  ASSERT_EQ(half.size(), coverage.size());
  // A colour alpha of 0x80 is 128 of 255, so coverage 200 should give about 100. The tolerance of
  // 1 leaves the rounding open.
  for (size_t i = 0; i < half.size(); ++i) ASSERT_NEAR(half[i], coverage[i] * 128 / 255, 1) << i;
}

TEST_P(AlphaText, ChangesNothingOutsideClipRectAndPlacedBox) {
  constexpr DWORD kSentinel = 0x40102030;
  TextSurface dc(m_size.cx + 40, m_size.cy + 20, kSentinel);
  // The rectangle is 20 pixels wider and 10 taller than the text, so staying inside the rectangle
  // and staying inside the text's box are different demands.
  const RECT rect = {5, 4, 5 + m_size.cx + 20, 4 + m_size.cy + 10};
  // Cuts the first 4 columns of the text and the rows from 2 below its middle on, so the clip
  // matters on two sides.
  const RECT clip = {9, 0, 300, 4 + m_size.cy / 2 + 2};
  EXPECT_TRUE(dc.DrawAlphaText(rect, clip, Text(), -1, 0xFFFFFFFF, m_binary.get(), kLine));
  const RECT placed = {5, 4, 5 + m_size.cx, 4 + m_size.cy};
  RECT visible;
  IntersectRect(&visible, &rect, &clip);
  // A pixel may change only where rectangle, clip and text box all overlap; the loop demands the
  // untouched sentinel elsewhere.
  IntersectRect(&visible, &visible, &placed);
  bool drawn = false;
  for (int y = 0; y < dc.Height(); ++y) {
    for (int x = 0; x < dc.Width(); ++x) {
      const POINT p = {x, y};
      if (!PtInRect(&visible, p)) {
        ASSERT_EQ(dc.At(x, y), kSentinel) << x << "," << y;
      } else {
        drawn |= dc.At(x, y) != kSentinel;
      }
    }
  }
  EXPECT_TRUE(drawn);

  // A clip inside rect that misses the placed box: nothing at all.
  TextSurface untouched(m_size.cx + 40, m_size.cy + 20, kSentinel);
  // Starts 2 pixels right of the text but still inside the rectangle. The answer must therefore be
  // false because of the text's own box, not because clip and rectangle miss each other.
  const RECT beside = {5 + m_size.cx + 2, 0, 300, 300};
  EXPECT_FALSE(untouched.DrawAlphaText(rect, beside, Text(), -1, 0xFFFFFFFF, m_binary.get(), kLine));
  EXPECT_EQ(untouched.Pixels(), std::vector<DWORD>(untouched.Pixels().size(), kSentinel));
}

TEST_P(AlphaText, RefusesMissingArguments) {
  TextSurface dc(40, 20);
  const RECT rect = {0, 0, 40, 20};
  // The refused calls share one surface: no text, no font, zero length, a clip outside the
  // rectangle, and zero length with a selection. The ink check at the end shows that none of them
  // drew.
  EXPECT_FALSE(dc.DrawAlphaText(rect, rect, nullptr, -1, 0xFFFFFFFF, m_grey.get(), kLine));
  EXPECT_FALSE(dc.DrawAlphaText(rect, rect, Text(), -1, 0xFFFFFFFF, nullptr, kLine));
  EXPECT_FALSE(dc.DrawAlphaText(rect, rect, Text(), 0, 0xFFFFFFFF, m_grey.get(), kLine));
  EXPECT_FALSE(dc.DrawAlphaText(rect, RECT{50, 0, 60, 20}, Text(), -1, 0xFFFFFFFF, m_grey.get(), kLine));
  EXPECT_FALSE(
      dc.DrawAlphaSelText(rect, rect, Text(), 0, 0xFFFFFFFF, 0xFF, 0xFF0000FF, 0, 5, m_grey.get(), kLine));
  const RECT ink = dc.Ink();
  EXPECT_TRUE(IsRectEmpty(&ink));
}

TEST_P(AlphaText, CentreAndRightMoveTheInkByTheSpareWidth) {
  // The spare width of 37 is odd, so centring also pins the rounding: the ink moves by 18, while
  // right alignment moves it by the full 37.
  const int width = m_size.cx + 37;
  const int height = m_size.cy + 20;
  // Returns the bounds of the ink for one alignment. The non-antialiased font gives hard edges, so
  // the bounds can be compared exactly.
  auto inkFor = [&](UINT format) {
    TextSurface dc(width, height);
    const RECT rect = {0, 0, width, height};
    EXPECT_TRUE(dc.DrawAlphaText(rect, rect, Text(), -1, 0xFFFFFFFF, m_binary.get(), format));
    return dc.Ink();
  };
  const RECT left = inkFor(kLine);
  const RECT centre = inkFor(kLine | DT_CENTER);
  const RECT right = inkFor(kLine | DT_RIGHT);
  const int spare = width - m_size.cx;
  EXPECT_EQ(centre.left - left.left, spare / 2);
  EXPECT_EQ(centre.right - left.right, spare / 2);
  EXPECT_EQ(right.left - left.left, spare);
  EXPECT_EQ(centre.top, left.top);

  // Bottom alignment puts the ink where GDI itself puts it; vertical centring within a pixel.
  auto gdiInkFor = [&](UINT format) {
    // The same text and rectangle drawn by GDI directly, as the reference for the vertical
    // positions. DT_NOPREFIX keeps GDI from taking an ampersand as an underline mark.
    TextSurface dc(width, height);
    HGDIOBJ previous = SelectObject(dc, m_binary->GetHFONT(dc));
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    RECT rect = {0, 0, width, height};
    DrawTextW(dc, Text(), -1, &rect, format | DT_NOPREFIX);
    SelectObject(dc, previous);
    return dc.Ink();
  };
  const RECT bottom = inkFor(kLine | DT_BOTTOM);
  EXPECT_EQ(bottom.top, gdiInkFor(kLine | DT_BOTTOM).top);
  EXPECT_EQ(bottom.bottom, gdiInkFor(kLine | DT_BOTTOM).bottom);
  EXPECT_NEAR(inkFor(kLine | DT_VCENTER).top, gdiInkFor(kLine | DT_VCENTER).top, 1);
}

TEST_P(AlphaText, SelectionSpanShowsTheSelectionColours) {
  constexpr DWORD kColor = 0xFF3366CC;
  constexpr DWORD kSelColor = 0xFF0000F0;
  constexpr DWORD kSelBack = 0xFF2050A0;
  // The rectangle ends on a column with ink, so that its last column matters.
  const auto white = Render(0xFFFFFFFF, *m_binary);
  int last = 0;
  // Finds the last inked column, leaving out the final two columns of the text's box. With the
  // width set to last + 1, that column becomes the rectangle's last one.
  for (int x = 0; x < white->Width() - 2; ++x) {
    for (int y = 0; y < white->Height(); ++y) last = white->At(x, y) != 0 ? x : last;
  }
  ASSERT_GT(last, 8);
  const int width = last + 1;
  const int height = m_size.cy;
  const RECT rect = {0, 0, width, height};
  auto select = [&](int start, int end) {
    auto dc = std::make_unique<TextSurface>(width, height);
    EXPECT_TRUE(dc->DrawAlphaSelText(rect, rect, Text(), -1, kColor, kSelColor, kSelBack, start, end,
                                     m_binary.get(), kLine));
    return dc;
  };
  // A pixel counts as selected if it is the selection background or if its alpha equals the low
  // byte of kSelColor, 0xF0. Unselected text in the non-antialiased font has alpha 0 or 0xFF, so
  // the two cannot be confused.
  auto inSelection = [&](DWORD p) { return p == kSelBack || (p >> 24) == (kSelColor & 0xFF); };

  const int start = 4;
  // The span is half-open, start <= x < end, so ending at width - 1 leaves exactly the last column
  // outside it, the one known to hold ink.
  const int end = width - 1;
  const auto dc = select(start, end);
  bool lastColumnInked = false;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const DWORD p = dc->At(x, y);
      if (x >= start && x < end) {
        ASSERT_TRUE(inSelection(p)) << x << "," << y << " " << std::hex << p;
      } else {
        ASSERT_TRUE(FollowsColourRule(p, kColor)) << x << "," << y << " " << std::hex << p;
      }
    }
    lastColumnInked |= dc->At(width - 1, y) != 0;
  }
  EXPECT_TRUE(lastColumnInked) << "the last column takes the text colour";

  // Scrolled edit boxes pass spans beyond the rectangle, in either order.
  const auto beyond = select(-20, width + 50);
  for (DWORD p : beyond->Pixels()) ASSERT_TRUE(inSelection(p)) << std::hex << p;
  // Swapped ends must select the same columns as the ordered span.
  EXPECT_EQ(select(end, start)->Pixels(), dc->Pixels());
}

TEST_P(AlphaText, AllSelectedTextIsOpaqueOnTheSelection) {
  constexpr DWORD kSelBack = 0xFF2050A0;
  TextSurface dc(m_size.cx, m_size.cy);
  const RECT rect = {0, 0, m_size.cx, m_size.cy};
  EXPECT_TRUE(dc.DrawAlphaAllSelText(rect, rect, Text(), -1, 0xFFFFFFFF, m_grey.get(), kLine, kSelBack));
  int selection = 0;
  for (DWORD p : dc.Pixels()) {
    // A pixel is bare background, untouched, or glyph colour blended onto the background. As that
    // background is opaque, even a grey glyph edge must end at alpha 0xFF.
    ASSERT_TRUE(p == kSelBack || p == 0 || (p >> 24) == 0xFF) << std::hex << p;
    selection += p == kSelBack;
  }
  EXPECT_GT(selection, 0);
}

TEST_P(AlphaText, LineTextReadsItsSurfaceAtTheOffsets) {
  const int width = m_size.cx + 10;
  const int height = m_size.cy + 10;
  const RECT rect = {0, 0, width, height};
  TextSurface plain(width, height);
  EXPECT_TRUE(
      plain.DrawAlphaLineText(rect, rect, Text(), -1, 3, 0xFFFFFFFF, m_grey.get(), DT_LEFT, 0, 0, nullptr));
  TextSurface moved(width, height);
  EXPECT_TRUE(
      moved.DrawAlphaLineText(rect, rect, Text(), -1, 3, 0xFFFFFFFF, m_grey.get(), DT_LEFT, 4, 2, nullptr));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The offsets say where reading starts, so the text moves left and up: pixel (0, 0) shows
      // what the plain text has at (4, 2). Where the reading point falls off the surface, the
      // result stays empty.
      const DWORD expected = x + 4 < width && y + 2 < height ? plain.At(x + 4, y + 2) : 0;
      ASSERT_EQ(moved.At(x, y), expected) << x << "," << y;
    }
  }
  // The all-selected form blends at full strength.
  TextSurface selected(width, height);
  EXPECT_TRUE(selected.DrawAlphaLineAllSelText(rect, rect, Text(), -1, 0, 0x40FFFFFF, m_grey.get(), DT_LEFT,
                                               0xFF2050A0, 0, 0, nullptr));
  // The text colour has an alpha of only 0x40, yet the middle of the selected line must be opaque.
  EXPECT_EQ(selected.At(m_size.cx / 2, m_size.cy / 2) >> 24, 0xFFu);
}

INSTANTIATE_TEST_SUITE_P(PinnedFaces, AlphaText, testing::Values(kivtest::kTahoma, kivtest::kMicroHei),
                         [](const testing::TestParamInfo<kivtest::PinnedFace>& info) {
                           // The index follows the order in testing::Values above, so the two
                           // lists must change together. Test names in GoogleTest may hold only
                           // letters, digits and underscores, which is why no spaces appear.
                           return info.index == 0 ? "Tahoma" : "MicroHei";
                         });

// One non-antialiased font is enough here: it gives glyphs without grey edges, so pixels and ink
// bounds can be checked directly.
class PlainText : public testing::Test {
 protected:
  void SetUp() override {
    m_font = kivtest::MakePinnedFont(kivtest::kTahoma, kivtest::kNonAntialiased);
    ASSERT_TRUE(kivtest::HasFace(*m_font, kivtest::kTahoma));
  }
  std::unique_ptr<CKivFont> m_font;
};

TEST_F(PlainText, NormalTextKeepsAlphaZeroAndCalcRectOnlyMeasures) {
  TextSurface dc(120, 30);
  // Starts much larger than the text, so matching the GDI size shows that the call really wrote
  // the measurement back.
  RECT measured = {0, 0, 500, 500};
  dc.DrawNormalText(measured, L"Kiv", 0xFFFF0000, m_font.get(), DT_CALCRECT | DT_SINGLELINE);
  const RECT ink = dc.Ink();
  EXPECT_TRUE(IsRectEmpty(&ink));
  const SIZE size = kivtest::MeasureWithGdi(*m_font, L"Kiv", DT_SINGLELINE);
  EXPECT_EQ(measured.right, size.cx);
  EXPECT_EQ(measured.bottom, size.cy);

  RECT rect = {0, 0, 120, 30};
  dc.DrawNormalText(rect, L"Kiv", 0xFFFF0000, m_font.get(), DT_SINGLELINE);
  int red = 0;
  for (DWORD p : dc.Pixels()) {
    // GDI writes colour without alpha, so opaque red arrives as 0x00FF0000.
    ASSERT_TRUE(p == 0 || p == 0x00FF0000u) << std::hex << p;
    red += p != 0;
  }
  EXPECT_GT(red, 0);
  // A new DC starts in OPAQUE mode, so finding it again means the drawing call put back what it
  // changed.
  EXPECT_EQ(GetBkMode(dc), OPAQUE) << "background mode restored";
}

TEST_F(PlainText, MeasureTextTurnsItsBox) {
  TextSurface dc(10, 10);
  HFONT font = m_font->GetHFONT(dc);
  const SIZE size = dc.MeasureText(L"Kiv Wg", -1, font, DT_SINGLELINE);
  const SIZE gdi = kivtest::MeasureWithGdi(*m_font, L"Kiv Wg", DT_SINGLELINE);
  EXPECT_EQ(size.cx, gdi.cx);
  EXPECT_EQ(size.cy, gdi.cy);
  RECT box = {0, 0, 9999, 9999};
  RECT turned = {0, 0, 0, 0};
  // A quarter turn swaps width and height, within a pixel of rounding. The box turns upward about
  // the origin: its bottom stays at 0 and its top goes to minus the text's width.
  const SIZE quarter = dc.MeasureText(L"Kiv Wg", -1, box, font, DT_SINGLELINE, 90.0f, &turned);
  EXPECT_NEAR(quarter.cx, size.cy, 1);
  EXPECT_NEAR(quarter.cy, size.cx, 1);
  EXPECT_EQ(turned.bottom, 0);
  EXPECT_EQ(turned.top, -size.cx);
  // Missing text measures as zero width.
  EXPECT_EQ(dc.MeasureText(nullptr, -1, font, 0).cx, 0);
}

TEST_F(PlainText, PagedLayoutCountsLinesAndPages) {
  TextSurface dc(200, 200);
  // DrawTextExW is static and is handed no font, so it works with the one selected in the DC; the
  // old one is selected back at the end.
  HGDIOBJ previous = SelectObject(dc, m_font->GetHFONT(dc));
  TEXTMETRICW metrics;
  GetTextMetricsW(dc, &metrics);
  const int line = metrics.tmHeight + 2;  // height plus spacing
  // The area has a width but no height: the limit comes from the separate height argument, two
  // lines in the cases below.
  const CKivRect area(0, 0, 200, 0);
  const wchar_t* text = L"one\ntwo\nthree";
  int pages = 0;
  struct Case {
    bool paged;
    int* pages;
    int used;
    int pageCount;
  } const cases[] = {
      // Two lines fit; the second is the last that fits, so only the first counts.
      {false, nullptr, line, 0},
      // Paged measuring goes on on a second page for the third line.
      {true, &pages, 3 * line, 2},
  };
  for (const Case& c : cases) {
    // Cleared before each call, so a count left over from an earlier one cannot satisfy the check.
    pages = 0;
    const int used = CMemDC::DrawTextExW(dc, text, 13, area, 2, true, c.paged, 2 * line, 1, c.pages);
    EXPECT_EQ(used, c.used) << c.paged;
    if (c.pages) {
      EXPECT_EQ(pages, c.pageCount);
    }
  }
  // Everything fits in a tall area.
  EXPECT_EQ(CMemDC::DrawTextExW(dc, text, 13, area, 2, true, false, 10 * line, 1, nullptr), 3 * line);
  // An area too narrow for any character still ends, a character per line.
  EXPECT_EQ(CMemDC::DrawTextExW(dc, L"abc", 3, CKivRect(0, 0, 0, 0), 0, true, false, 100 * line, 1, nullptr),
            3 * metrics.tmHeight);
  EXPECT_EQ(CMemDC::DrawTextExW(dc, text, 0, area, 2, true, false, 100, 1, nullptr), 0);
  SelectObject(dc, previous);
}

TEST_F(PlainText, GlossyTextStaysInItsEnlargedBox) {
  const SIZE size = kivtest::MeasureWithGdi(*m_font, L"Kiv", DT_SINGLELINE);
  constexpr DWORD kSentinel = 0x01020304;
  TextSurface dc(size.cx + 60, size.cy + 60, kSentinel);
  const RECT rect = {10, 8, size.cx + 60, size.cy + 60};
  // Shadow offset 2 by 3 and blur 1 by 1 widen the surface by twice their sums.
  EXPECT_TRUE(dc.DrawGlossyAlphaText(rect, rect, L"Kiv", -1, 0xFFFFFFFF, m_font.get(), 0, 0, 0, 0, 2, 3, 1, 1,
                                     0, 0xFF000000, 0));
  const RECT ink = dc.Ink(kSentinel);
  EXPECT_FALSE(IsRectEmpty(&ink));
  // Twice 2 + 1 is 6 more columns and twice 3 + 1 is 8 more rows than the text, starting at the
  // rectangle's corner.
  const RECT box = {10, 8, 10 + size.cx + 6, 8 + size.cy + 8};
  RECT inside;
  IntersectRect(&inside, &ink, &box);
  // The intersection equals the ink only if the ink lies wholly inside the box.
  EXPECT_TRUE(EqualRect(&inside, &ink))
      << ink.left << "," << ink.top << "," << ink.right << "," << ink.bottom;

  // A clip beside the box: nothing.
  TextSurface untouched(size.cx + 60, size.cy + 60, kSentinel);
  // Begins one column past the enlarged box, which ends at 10 + width + 6, yet still inside the
  // rectangle.
  const RECT beside = {10 + size.cx + 7, 0, 500, 500};
  EXPECT_FALSE(untouched.DrawGlossyAlphaText(rect, beside, L"Kiv", -1, 0xFFFFFFFF, m_font.get(), 0, 0, 0, 0,
                                             2, 3, 1, 1, 0, 0xFF000000, 0));
  const RECT none = untouched.Ink(kSentinel);
  EXPECT_TRUE(IsRectEmpty(&none));
  EXPECT_FALSE(untouched.DrawGlossyAlphaText(rect, rect, nullptr, -1, 0xFFFFFFFF, m_font.get(), 0, 0, 0, 0, 0,
                                             0, 0, 0, 0, 0, 0));
}

TEST_F(PlainText, RotatedTextTurnsItsInk) {
  // Draws the text at one angle and returns its ink bounds, so the flat and turned texts can be
  // compared without comparing pixels.
  auto inkAt = [&](float degrees) {
    TextSurface dc(120, 120);
    const RECT rect = {10, 10, 120, 120};
    POINT origin = {0, 0};
    EXPECT_TRUE(dc.DrawRotationAlphaText(rect, rect, L"Kiv Wg", -1, origin, degrees, 0xFFFFFFFF, m_font.get(),
                                         DT_SINGLELINE));
    return dc.Ink();
  };
  const RECT flat = inkAt(0);
  const RECT turned = inkAt(90);
  ASSERT_FALSE(IsRectEmpty(&flat));
  ASSERT_FALSE(IsRectEmpty(&turned));
  // The ink's width and height change places. Glyphs are rasterised anew at an angle, so 2 pixels
  // of difference are allowed.
  EXPECT_NEAR(turned.right - turned.left, flat.bottom - flat.top, 2);
  EXPECT_NEAR(turned.bottom - turned.top, flat.right - flat.left, 2);
  // Both land in the turned box at rect's corner.
  const SIZE size = kivtest::MeasureWithGdi(*m_font, L"Kiv Wg", 0);
  EXPECT_GE(turned.left, 10);
  EXPECT_GE(turned.top, 10);
  // At 90 degrees the box is as wide as the text is high and as high as the text is wide, so the
  // limits use cy across and cx down from the corner at 10, 10.
  EXPECT_LE(turned.right, 10 + size.cy);
  EXPECT_LE(turned.bottom, 10 + size.cx);
}

}  // namespace
