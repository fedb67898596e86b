/*
 * Paints controls into memory surfaces and reads single pixels back, so colours, gradients and
 * borders are checked without a window. Most tests set the colours and state, let the shared
 * helper place and paint the control, and compare a few chosen pixels. The last two look beyond
 * the surface: at bitmaps made from a control, and at the search for the ancestor that a control
 * names as its paint root.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/MemDC.h"

using namespace KivLib;
using kivtest::TestContainer;

namespace {

// A control whose focused flag a test can set without a window.
class PaintProbe : public CControlUI {
 public:
  void SetFocusedFlag(bool focused) { m_bFocused = focused; }
};

DWORD Pixel(const CMemDC& dc, int x, int y) {
  // Rows follow each other without padding, so the width serves as the stride. The coordinates are
  // not checked.
  return reinterpret_cast<const DWORD*>(dc.GetBits())[size_t(y) * dc.GetWidth() + size_t(x)];
}

// Pixels are 0xAARRGGBB: 0xFFFF0000 has red 0xFF and blue 0.
BYTE Red(DWORD pixel) { return BYTE(pixel >> 16); }
BYTE Blue(DWORD pixel) { return BYTE(pixel); }

// Paints the control, placed at (0, 0, 40, 30), into a fresh surface of that size.
void PaintAlone(CControlUI& control, CMemDC& dc, int cx = 40, int cy = 30) {
  // A failed ASSERT leaves this helper but not the calling test, which would go on to read the
  // surface.
  ASSERT_TRUE(dc.Create(UINT(cx), UINT(cy)));
  control.SetRect({0, 0, cx, cy});
  control.Paint(&dc, RECT{0, 0, cx, cy}, false, nullptr);
}

}  // namespace

TEST(ControlPaint, BackgroundColourFollowsTheEnabledState) {
  struct Case {
    bool enabled;
    DWORD disabledColor;
    DWORD expected;
  } cases[] = {
      {true, 0xFF112233, 0xFF445566},
      {false, 0xFF112233, 0xFF112233},
      {false, 0, 0xFF445566},
  };
  for (const Case& c : cases) {
    CControlUI control;
    control.SetBkColor(0xFF445566);
    control.SetDisabledBkColor(c.disabledColor);
    control.Enable(c.enabled);
    CMemDC dc;
    PaintAlone(control, dc);
    EXPECT_EQ(Pixel(dc, 20, 15), c.expected)
        << "enabled " << c.enabled << ", disabled colour " << c.disabledColor;
  }
}

TEST(ControlPaint, ThreeColourVerticalGradientMeetsAtTheMiddle) {
  CControlUI control;
  control.SetBkColor(0xFFFF0000);
  control.SetBkColor2(0xFF00FF00);
  control.SetBkColor3(0xFF0000FF);
  control.SetBackColorGradientType(L"vertical");
  CMemDC dc;
  PaintAlone(control, dc, 10, 40);
  // The upper half runs red to green, the lower green to blue: no blue above, no red below.
  for (int y = 0; y < 20; ++y) EXPECT_EQ(Blue(Pixel(dc, 5, y)), 0) << "row " << y;
  for (int y = 20; y < 40; ++y) EXPECT_EQ(Red(Pixel(dc, 5, y)), 0) << "row " << y;
  EXPECT_GT(Red(Pixel(dc, 5, 0)), 0xC0);
  EXPECT_GT(Blue(Pixel(dc, 5, 39)), 0xC0);

  // Without a second colour the gradient type is ignored.
  control.SetBkColor2(0);
  // Paints over the gradient on the same surface. Rows 0 and 39 are the ends, 19 and 20 the two
  // sides of the middle, and all must now be plain red.
  control.Paint(&dc, RECT{0, 0, 10, 40}, false, nullptr);
  for (int y : {0, 19, 20, 39}) EXPECT_EQ(Pixel(dc, 5, y), 0xFFFF0000u) << "row " << y;
}

TEST(ControlPaint, ABackgroundImageThatCannotBeLoadedIsDropped) {
  CResourceManager resources;
  CControlUI control;
  control.SetManager(nullptr, &resources);
  control.SetBkImage(L"no-such-image.png");
  CMemDC dc;
  PaintAlone(control, dc);
  // Read after the paint, which is when the image was needed; the name must be gone by then.
  EXPECT_EQ(control.GetBkImage(), nullptr);
}

TEST(ControlPaint, BorderTakesTheColourAndSizeOfTheFirstStateThatApplies) {
  struct Case {
    const char* name;
    UINT status;
    bool focused;
    DWORD hotColor;
    RECT hotSize;
    bool hasBorder;
    DWORD edge;    // pixel (0, 0)
    // Tells the width of the border: a border of 1 leaves this pixel at 0, while the hot size of 2
    // colours it.
    DWORD inside;  // pixel (1, 1)
  } cases[] = {
      {"plain", 0, false, 0xFF00FF00, {}, true, 0xFFFF0000, 0},
      {"hot without a hot size", UISTATE_HOT, false, 0xFF00FF00, {}, true, 0xFF00FF00, 0},
      {"hot with its own size", UISTATE_HOT, false, 0xFF00FF00, {2, 2, 2, 2}, true, 0xFF00FF00, 0xFF00FF00},
      {"hot without a hot colour", UISTATE_HOT, false, 0, {}, true, 0xFFFF0000, 0},
      {"no border flag", UISTATE_HOT, false, 0, {}, false, 0, 0},
  };
  for (const Case& c : cases) {
    PaintProbe control;
    // Without this block the hot state has nothing to fall back on, so no border is drawn.
    if (c.hasBorder) {
      control.SetBorderColor(0xFFFF0000);
      control.SetBorderSize(1);
    }
    control.SetHotBorderColor(c.hotColor);
    control.SetHotBorderSize(c.hotSize);
    control.SetStatus(c.status, 0);
    CMemDC dc;
    PaintAlone(control, dc);
    EXPECT_EQ(Pixel(dc, 0, 0), c.edge) << c.name;
    EXPECT_EQ(Pixel(dc, 1, 1), c.inside) << c.name;
  }
}

TEST(ControlPaint, ADashedFocusBorderIsInsetByItsMargin) {
  PaintProbe control;
  control.SetBorderColor(0xFFFF0000);
  control.SetBorderSize(1);
  control.SetFocusBorderColor(0xFF0000FF);
  control.EnableDashedFocusBorder(true);
  control.SetFocusBorderMargin(3, 3, 3, 3);
  control.SetFocusedFlag(true);
  CMemDC dc;
  PaintAlone(control, dc);
  // Row 0 must stay empty because the focus border takes the place of the plain one. With a margin
  // of 3 it runs along row 3, where a solid line would colour 40 - 2 * 3 = 34 pixels.
  int onEdge = 0;
  int onInset = 0;
  for (int x = 0; x < 40; ++x) {
    onEdge += Pixel(dc, x, 0) != 0;
    onInset += Pixel(dc, x, 3) == 0xFF0000FF;
  }
  EXPECT_EQ(onEdge, 0);
  EXPECT_GT(onInset, 0);
  EXPECT_LT(onInset, 34);  // dashed, not solid
}

TEST(ControlPaint, ControlBitmapsNeedASizeAndTakeTheControlsSize) {
  CControlUI control;
  control.SetBkColor(0xFF336699);
  // 40 wide but 0 high, so both kinds of target are refused.
  control.SetRect({5, 5, 45, 5});
  CKivBitmap bitmap;
  EXPECT_FALSE(control.GetControlBitmap(&bitmap, false));
  CMemDC dc;
  EXPECT_FALSE(control.GetControlBitmap(&dc, false));

  // A smaller bitmap is made again at the control's size instead of being written past its end.
  ASSERT_TRUE(bitmap.CreateMemBitmap(nullptr, 10, 10, true, 255));
  control.SetRect({5, 5, 45, 35});
  ASSERT_TRUE(control.GetControlBitmap(&bitmap, false));
  EXPECT_EQ(bitmap.GetWidth(), 40);
  EXPECT_EQ(bitmap.GetHeight(), 30);
  // The last pixel of the 40 x 30 bitmap. It is filled although the control sits at (5, 5), so the
  // painting starts at the control's own corner.
  EXPECT_EQ(reinterpret_cast<const DWORD*>(bitmap.GetBits())[30 * 40 - 1], 0xFF336699u);
}

TEST(ControlPaint, UpdatePaintRootParentIsTheNearestAncestorOfThatName) {
  TestContainer outer;
  outer.SetName(L"Frame");
  TestContainer* inner = outer.Add(new TestContainer);
  inner->SetName(L"frame");
  CControlUI* leaf = inner->Add(new CControlUI);
  EXPECT_EQ(leaf->GetUpdatePaintRootParent(), nullptr);
  // Names are compared without regard to case, so both "Frame" and "frame" match and the nearer
  // one wins.
  leaf->SetUpdatePaintRootParentName(L"FRAME");
  EXPECT_EQ(leaf->GetUpdatePaintRootParent(), inner);
  leaf->SetUpdatePaintRootParentName(L"other");
  EXPECT_EQ(leaf->GetUpdatePaintRootParent(), nullptr);
}
