// The memory DC's direct lines and borders (exact pixel sets), its shapes through the pixel engine
// and GDI, and the arrow and rotation geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "WindowTestSupport.h"
#include "pixel/core/Canvas.h"

namespace {

using namespace KivLib;
using kivtest::PixelAt;
using PixelSet = std::set<std::pair<int, int>>;

// The four bytes of the ink all differ, so a swap of colour channels would show in a comparison.
constexpr DWORD kInk = 0xFF123456;
// A non-zero fill, for cases where a written zero has to be told from a pixel that was left alone.
constexpr DWORD kSentinel = 0x5A5A5A5A;

// A memory DC that starts with a known fill in its whole bitmap, so a test can ask afterwards
// which pixels a drawing call touched. A pixel overwritten with the fill value itself goes unseen,
// so the fill must differ from the colours a test draws.
struct Surface : CMemDC {
  Surface(int width, int height, DWORD fill = 0) {
    Create(nullptr, UINT(width), UINT(height));
    GetBitmap()->FillColor(fill, false);
  }
  // Copies the bitmap as one run of width times height DWORDs, which works because 32-bit rows
  // have no padding. Comparing two such copies compares whole surfaces, including the pixels
  // neither call should touch.
  std::vector<DWORD> Pixels() const {
    const DWORD* p = reinterpret_cast<const DWORD*>(GetBits());
    return std::vector<DWORD>(p, p + size_t(GetWidth()) * GetHeight());
  }
  // Where the surface no longer holds its fill.
  PixelSet Changed(DWORD fill = 0) const {
    PixelSet set;
    for (int y = 0; y < int(GetHeight()); ++y) {
      for (int x = 0; x < int(GetWidth()); ++x) {
        if (PixelAt(*this, x, y) != fill) set.insert({x, y});
      }
    }
    return set;
  }
};

// Right and bottom are exclusive, as in GDI: {10, 10, 12, 30} gives columns 10 and 11 and rows 10
// to 29, 40 pixels. An empty or inverted rectangle gives an empty set.
PixelSet RectSet(const RECT& r) {
  PixelSet set;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) set.insert({x, y});
  }
  return set;
}

// Overlapping parts merge, so border sides may be listed with their shared corners and still give
// the right set.
PixelSet Union(std::initializer_list<PixelSet> parts) {
  PixelSet all;
  for (const PixelSet& part : parts) all.insert(part.begin(), part.end());
  return all;
}

// Reaches far past the small surfaces here on all four sides, so it cuts nothing; it serves the
// calls that take a clip rectangle by value or reference and not as a pointer.
const RECT kNoClip = {-1000, -1000, 1000, 1000};

TEST(MemDCLines, DirectLinesSetExactlyTheirPixels) {
  Surface dc(40, 40);
  // The end point is exclusive and the thickness of a vertical line grows to the right: columns 10
  // and 11, rows 10 to 29.
  dc.DrawLine(10, 10, 10, 30, 2, kInk, nullptr);
  EXPECT_EQ(dc.Changed(), RectSet({10, 10, 12, 30}));

  Surface reversed(40, 40);
  // Drawn from right to left, the line still covers columns 20 to 29, and its thickness grows
  // downward over rows 5 to 7.
  reversed.DrawLine(30, 5, 20, 5, 3, kInk, nullptr);
  EXPECT_EQ(reversed.Changed(), RectSet({20, 5, 30, 8}));

  Surface clipped(40, 40);
  const RECT clip = {0, 0, 40, 20};
  clipped.DrawLine(10, 10, 10, 30, 2, kInk, &clip);
  EXPECT_EQ(clipped.Changed(), RectSet({10, 10, 12, 20}));

  Surface trace(8, 4);
  // Two rows of four pixels keep those whose x and y offsets add up to an even number: 0 and 2 in
  // the first row, 1 and 3 in the second.
  EXPECT_TRUE(trace.DrawHorizTraceLine(0, 0, 4, 2, kNoClip, kInk));
  EXPECT_EQ(trace.Changed(), (PixelSet{{0, 0}, {2, 0}, {1, 1}, {3, 1}}));

  // The checkerboard keeps its phase where the clip cuts the rectangle.
  Surface cut(8, 8);
  // Unclipped, the line covers columns 1 and 2 and rows 1 to 4, inked where (x - 1) + (y - 1) is
  // even. The clip leaves column 2 from row 2 on, so (2, 2) and (2, 4) remain.
  EXPECT_TRUE(cut.DrawVertiTraceLine(1, 1, 4, 2, RECT{2, 2, 8, 8}, kInk));
  EXPECT_EQ(cut.Changed(), (PixelSet{{2, 2}, {2, 4}}));

  Surface none(8, 8);
  // Three ways to have nothing to draw: no thickness, a column beyond the 8 pixel surface, and a
  // clip that misses the line. They must answer false and leave the pixels alone.
  EXPECT_FALSE(none.DrawHorizLine(0, 0, 4, 0, kNoClip, kInk));
  EXPECT_FALSE(none.DrawVertiLine(20, 0, 4, 1, kNoClip, kInk));
  EXPECT_FALSE(none.DrawHorizLine(0, 0, 4, 1, RECT{5, 5, 8, 8}, kInk));
  EXPECT_TRUE(none.Changed().empty());
  // Create was never called here, so there is no bitmap to write to and the call has to refuse.
  CMemDC empty;
  EXPECT_FALSE(empty.DrawHorizLine(0, 0, 4, 1, kNoClip, kInk));
}

TEST(MemDCLines, SolidBorderSharesOutItsCorners) {
  Surface dc(12, 12);
  // The width grows inward from the rectangle: a 10 by 10 border of width 2 leaves a 6 by 6 hole,
  // so 64 pixels change.
  dc.DrawRect(RECT{0, 0, 10, 10}, kNoClip, 2, kInk, 0);
  EXPECT_EQ(dc.Changed(), Union({RectSet({0, 0, 10, 2}), RectSet({0, 8, 10, 10}), RectSet({0, 0, 2, 10}),
                                 RectSet({8, 0, 10, 10})}));

  // Colour 0 draws nothing in the width form, but the widths form draws it.
  Surface zero(12, 12, kSentinel);
  zero.DrawRect(RECT{0, 0, 10, 10}, kNoClip, 2, 0, 0);
  EXPECT_TRUE(zero.Changed(kSentinel).empty());
  // The RECT holds one width per side in its member order: left 1, top 2, right 3, bottom 1. The
  // right side therefore starts at column 7 and the bottom one at row 9.
  zero.DrawRect(RECT{0, 0, 10, 10}, kNoClip, RECT{1, 2, 3, 1}, 0, 0);
  EXPECT_EQ(zero.Changed(kSentinel), Union({RectSet({0, 0, 1, 10}), RectSet({0, 0, 10, 2}),
                                            RectSet({7, 0, 10, 10}), RectSet({0, 9, 10, 10})}));
  // Changed only tells that the sentinel is gone; this pins that the value written is really 0.
  EXPECT_EQ(PixelAt(zero, 0, 0), 0u);
}

// Compares the dispatching calls with the calls they should end in, pixel by pixel, so the styles
// themselves need no description here. The clip ends at column 28, inside the rectangle, so
// passing the clip on is covered too.
TEST(MemDCLines, BorderTypesChooseDashedAndTraceStyles) {
  const RECT rect = {2, 3, 30, 25};
  const RECT clip = {0, 0, 28, 40};
  struct Case {
    // The width form translates the type: 2, 3 and 4 become trace styles 1, 2 and 3, while 5
    // becomes style 0.
    BYTE type;
    int style;  // -1: dashed
  } const cases[] = {{1, -1}, {2, 1}, {3, 2}, {4, 3}, {5, 0}};
  for (const Case& c : cases) {
    Surface byType(32, 32);
    byType.DrawRect(rect, clip, 4, kInk, c.type);
    Surface direct(32, 32);
    if (c.style < 0) {
      direct.DrawDashedRect(rect, clip, UINT(4), kInk);
    } else {
      direct.DrawTraceRect(rect, clip, 4, kInk, BYTE(c.style));
    }
    EXPECT_EQ(byType.Pixels(), direct.Pixels()) << int(c.type);
    // Two blank surfaces would also be equal, so something must have been drawn.
    EXPECT_FALSE(byType.Changed().empty()) << int(c.type);

    // The widths form passes types 2 to 5 on as they are.
    Surface widths(32, 32);
    // The left width, 4, is the one that becomes the trace size; the others are 1 so that a mix-up
    // would show.
    widths.DrawRect(rect, clip, RECT{4, 1, 1, 1}, kInk, c.type);
    Surface unchanged(32, 32);
    if (c.style < 0) {
      unchanged.DrawDashedRect(rect, clip, RECT{4, 1, 1, 1}, kInk);
    } else {
      unchanged.DrawTraceRect(rect, clip, 4, kInk, c.type);
    }
    EXPECT_EQ(widths.Pixels(), unchanged.Pixels()) << int(c.type);
  }
}

TEST(MemDCLines, DashedBorderIsTheSolidLayoutInCheckerboard) {
  Surface dc(12, 12);
  dc.DrawDashedRect(RECT{0, 0, 10, 10}, kNoClip, UINT(1), kInk);
  PixelSet expected;
  // Each side is 9 pixels long and owns one corner, so i runs over 0, 2, 4, 6 and 8 and the four
  // sides give 20 separate pixels.
  for (int i = 0; i < 9; i += 2) {
    expected.insert({i, 0});      // top from the corner
    expected.insert({1 + i, 9});  // bottom from left + 1
    expected.insert({0, 1 + i});  // left from top + 1
    expected.insert({9, i});      // right from the corner
  }
  EXPECT_EQ(dc.Changed(), expected);
  Surface none(12, 12);
  none.DrawDashedRect(RECT{0, 0, 10, 10}, kNoClip, UINT(0), kInk);
  EXPECT_TRUE(none.Changed().empty());
}

TEST(MemDCLines, TraceRectHandlesAndFrames) {
  const RECT r = {0, 0, 40, 30};
  const int s = 4;
  const int c = s / 2;
  // Four corner handles, then four in the middle of the sides. The corner handles at the right or
  // bottom stop one pixel short of that edge, covering columns 35 to 38, while the middle handle
  // on the right reaches column 39.
  const PixelSet handles = Union({
      RectSet({0, 0, s, s}),
      RectSet({40 - s - 1, 0, 40 - 1, s}),
      RectSet({0, 30 - s - 1, s, 30 - 1}),
      RectSet({40 - s - 1, 30 - s - 1, 40 - 1, 30 - 1}),
      RectSet({20 - c, 0, 20 - c + s, s}),
      RectSet({40 - s, 15 - c, 40, 15 - c + s}),
      RectSet({20 - c, 30 - s, 20 - c + s, 30}),
      RectSet({0, 15 - c, s, 15 - c + s}),
  });
  // The one-pixel frame inset by 0, half the size and the size.
  auto frame = [](int inset) {
    // Here f is the exclusive right end, d the bottom row and g the length of the upright sides.
    // For inset 2 they are 38, 27 and 25: the top runs over columns 2 to 36, the bottom over 3 to
    // 37, the left over rows 3 to 27 and the right over 2 to 26.
    const int a = inset, e = inset, f = 40 - inset, d = 30 - inset - 1, g = 30 - 2 * inset - 1;
    return Union({RectSet({a, e, f - 1, e + 1}), RectSet({a + 1, d, f, d + 1}),
                  RectSet({a, e + 1, a + 1, e + 1 + g}), RectSet({f - 1, e, f, e + g})});
  };
  struct Case {
    BYTE style;
    PixelSet expected;
  } const cases[] = {{0, handles},
                     {1, Union({handles, frame(0)})},
                     {2, Union({handles, frame(c)})},
                     {3, Union({handles, frame(s)})}};
  for (const Case& cs : cases) {
    // The surface is 4 pixels larger than the rectangle both ways, so a handle that runs over the
    // edge shows up.
    Surface dc(44, 34);
    dc.DrawTraceRect(r, kNoClip, s, kInk, cs.style);
    EXPECT_EQ(dc.Changed(), cs.expected) << int(cs.style);
  }
}

// GDI leaves the alpha byte of a 32-bit bitmap at zero, so plain GDI black would equal the empty
// fill and Changed would miss it. The ring must come out with alpha 0xFF, even for the
// half-transparent red.
TEST(MemDCShapes, GdiRingsAreOpaqueAndBlackIsRepaired) {
  struct Case {
    DWORD color;
    DWORD ring;
  } const cases[] = {{0xFF000000, 0xFF000000}, {0x80FF0000, 0xFFFF0000}, {0xFF00FF00, 0xFF00FF00}};
  for (const Case& c : cases) {
    Surface dc(40, 40);
    dc.DrawCircle(20, 20, 12, c.color, nullptr, 1, 0);
    const PixelSet ring = dc.Changed();
    // The loop below would pass on an empty ring, so a fair number of pixels is required first.
    EXPECT_GT(ring.size(), 40u) << std::hex << c.color;
    for (const auto& p : ring) ASSERT_EQ(PixelAt(dc, p.first, p.second), c.ring) << std::hex << c.color;

    Surface ellipse(40, 40);
    ellipse.DrawEllipse(20, 20, 15, 8, c.color, nullptr, 2, 0);
    const PixelSet outline = ellipse.Changed();
    EXPECT_GT(outline.size(), 40u);
    for (const auto& p : outline) ASSERT_EQ(PixelAt(ellipse, p.first, p.second), c.ring);
  }
}

TEST(MemDCShapes, LineWidthZeroFillsThroughTheEngine) {
  Surface dc(40, 40);
  const RECT clip = {0, 0, 30, 40};
  dc.DrawCircle(20, 20, 10, 0xFF00FF00, &clip, 0, 0);
  // Makes sure the disc is solid before the comparison, which two blank surfaces would also
  // satisfy.
  EXPECT_EQ(PixelAt(dc, 20, 20), 0xFF00FF00u) << "filled";
  Surface engine(40, 40);
  const XRECT engineClip = {0, 0, 30, 40};
  DrawBitmapCircle(engine.GetXBITMAP(), 20, 20, 10, 0xFF00FF00, &engineClip);
  EXPECT_EQ(dc.Pixels(), engine.Pixels());

  Surface ellipse(40, 40);
  ellipse.DrawEllipse(20, 20, 12, 5, 0xFF0000FF, nullptr, 0, 0);
  Surface engineEllipse(40, 40);
  DrawBitmapEllipse(engineEllipse.GetXBITMAP(), 20, 20, 12, 5, 0xFF0000FF, nullptr);
  EXPECT_EQ(ellipse.Pixels(), engineEllipse.Pixels());

  Surface none(40, 40);
  // A zero radius draws nothing when filling, and a negative one draws nothing as an outline.
  none.DrawCircle(20, 20, 0, kInk, nullptr, 0, 0);
  none.DrawEllipse(20, 20, 5, -1, kInk, nullptr, 1, 0);
  EXPECT_TRUE(none.Changed().empty());
}

TEST(MemDCShapes, SupersampledRingStaysInsideTheInsetBox) {
  struct Case {
    // The last case puts the box at -7, -6, so the ring is cut by the left and top edges of the
    // surface.
    int cx, cy, rx, ry;
  } const cases[] = {{20, 20, 12, 12}, {22, 18, 15, 9}, {3, 4, 10, 10}};
  for (const Case& c : cases) {
    Surface dc(48, 40, kSentinel);
    if (c.rx == c.ry) {
      dc.DrawCircle(c.cx, c.cy, c.rx, 0xFF2040C0, nullptr, 2, 4);
    } else {
      dc.DrawEllipse(c.cx, c.cy, c.rx, c.ry, 0xFF2040C0, nullptr, 2, 4);
    }
    // The box of centre and radii, pulled in by one pixel on each side; the first case allows
    // columns and rows 9 to 30. The test pins where the ring may lie, not its exact pixels.
    const RECT inset = {c.cx - c.rx + 1, c.cy - c.ry + 1, c.cx + c.rx - 1, c.cy + c.ry - 1};
    const PixelSet changed = dc.Changed(kSentinel);
    EXPECT_FALSE(changed.empty()) << c.cx;
    for (const auto& p : changed) {
      EXPECT_TRUE(p.first >= inset.left && p.first < inset.right && p.second >= inset.top &&
                  p.second < inset.bottom)
          << c.cx << ": " << p.first << "," << p.second;
    }
  }
}

TEST(MemDCShapes, PolygonTypesPickTheEngineQuality) {
  POINT points[] = {{3, 2}, {30, 7}, {12, 28}};
  const struct {
    int type;
    int quality;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {4, 2}};
  for (const auto& c : cases) {
    Surface dc(32, 32);
    // Line width 0 fills the polygon, and the type selects the quality: 0 and 1 both give 0, 2
    // gives 1 and 4 gives 2.
    dc.DrawPolygon(points, 3, 0xFFC08040, nullptr, 0, c.type);
    Surface engine(32, 32);
    FillBitmapPolygon(engine.GetXBITMAP(), points, 3, c.quality, 0xFFC08040, nullptr);
    EXPECT_EQ(dc.Pixels(), engine.Pixels()) << c.type;
  }
  // An outline closes on its first point.
  Surface outline(32, 32);
  outline.DrawPolygon(points, 3, 0xFFC08040, nullptr, 1, 1);
  Surface edges(32, 32);
  // The remainder brings the last edge back to the start: for i = 2 it runs from (12, 28) to (3,
  // 2).
  for (int i = 0; i < 3; ++i) {
    DrawBitmapLine(edges.GetXBITMAP(), points[i].x, points[i].y, points[(i + 1) % 3].x, points[(i + 1) % 3].y,
                   1, 0xFFC08040, nullptr);
  }
  EXPECT_EQ(outline.Pixels(), edges.Pixels());
}

TEST(MemDCGeometry, RotationIsComputedInFloat) {
  POINT origin = {0, 0};
  // With y pointing down, positive degrees turn counterclockwise on the screen: (10, 0) goes to
  // (0, -10) at 90.
  struct Case {
    POINT point;
    float degrees;
    POINT rotated;
  } const cases[] = {
      {{10, 0}, 90, {0, -10}}, {{10, 0}, -90, {0, 10}}, {{10, 0}, 180, {-10, 0}}, {{7, 3}, 0, {7, 3}}};
  for (const Case& c : cases) {
    POINT p = c.point;
    const POINT r = CMemDC::RotationPoint(origin, p, c.degrees);
    EXPECT_EQ(r.x, c.rotated.x) << c.degrees;
    EXPECT_EQ(r.y, c.rotated.y) << c.degrees;
  }
  POINT centre = {5, 5};
  POINT corner = {15, 5};
  // The turn applies to the offset from the centre: (10, 0) becomes (-10, 0), and adding (5, 5)
  // gives (-5, 5).
  const POINT turned = CMemDC::RotationPoint(centre, corner, 180);
  EXPECT_EQ(turned.x, -5);
  EXPECT_EQ(turned.y, 5);

  RECT box = {0, 0, 20, 10};
  // At 90 degrees (x, y) goes to (y, -x), so the far corner (20, 10) lands on (10, -20). The
  // result is the upright box around the turned corners, with left below right and top below
  // bottom.
  const RECT r = CMemDC::RotationRect(box, origin, 90);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, -20);
  EXPECT_EQ(r.right, 10);
  EXPECT_EQ(r.bottom, 0);
}

TEST(MemDCGeometry, ArrowHeadPoints) {
  const double quarter = std::atan(1.0);  // tan = 1: the base lies the head size behind the tip
  POINT head[4];
  const RECT box = CMemDC::GetLineArrowRect(POINT{0, 0}, POINT{10, 0}, 4, 0, quarter, head, 0);
  // Point 0 is the middle of the base, 2 is the tip, and 1 and 3 are the barbs, 2 pixels to either
  // side of the line for a head of size 4.
  const POINT expected[4] = {{6, 0}, {6, 2}, {10, 0}, {6, -2}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(head[i].x, expected[i].x) << i;
    EXPECT_EQ(head[i].y, expected[i].y) << i;
  }
  EXPECT_EQ(box.left, 6);
  EXPECT_EQ(box.top, -2);
  EXPECT_EQ(box.right, 10);
  EXPECT_EQ(box.bottom, 2);

  // A notch pulls point 0 toward the tip.
  CMemDC::GetLineArrowRect(POINT{0, 0}, POINT{10, 0}, 4, 2, quarter, head, 0);
  // The base lies at 10 - 4 = 6, and the notch of 2 moves its middle to 8.
  EXPECT_EQ(head[0].x, 8);

  // A vertical line of width 4 is drawn to the right of its points; the head moves with it.
  RECT shifted;
  // Half the line width moves the head to x = 2, and the base lies 4 before the tip, at y = 6. The
  // barbs then span 0 to 4.
  const POINT base = CMemDC::GetLineArrowRect(POINT{0, 0}, POINT{0, 10}, 4, 4, 0, quarter, shifted);
  EXPECT_EQ(base.x, 2);
  EXPECT_EQ(base.y, 6);
  EXPECT_EQ(shifted.left, 0);
  EXPECT_EQ(shifted.right, 4);

  // Without a direction the head has nowhere to point; it collapses onto the tip.
  const RECT still = CMemDC::GetLineArrowRect(POINT{5, 5}, POINT{5, 5}, 4, 0, quarter, head, 0);
  EXPECT_EQ(still.left, 5);
  EXPECT_EQ(still.right, 5);
  EXPECT_EQ(head[1].x, 5);
}

TEST(MemDCGeometry, ArrowLineStopsTheShaftAtTheHead) {
  const double quarter = std::atan(1.0);
  Surface dc(40, 20);
  const POINT base =
      dc.DrawArrowLine(POINT{2, 10}, POINT{30, 10}, 2, 6, 0, quarter, 2, kInk, 0xFFFF0000, nullptr);
  // The tip at 30 less the head size of 6 gives 24. The shaft of width 2 fills rows 10 and 11, so
  // half its width moves the base from y = 10 to 11.
  EXPECT_EQ(base.x, 24);
  EXPECT_EQ(base.y, 11);
  EXPECT_EQ(PixelAt(dc, 10, 10), kInk) << "shaft";
  EXPECT_EQ(PixelAt(dc, 10, 11), kInk) << "shaft";
  EXPECT_EQ(PixelAt(dc, 27, 11), 0xFFFF0000u) << "filled head";
  // The shaft must end at the base: past it, shaft ink could show beside the narrowing tip.
  for (int x = 24; x < 40; ++x) EXPECT_NE(PixelAt(dc, x, 10), kInk) << x;
}

}  // namespace
