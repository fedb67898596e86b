/*
 * Paints panels into an off-screen surface and reads single pixels back to check paint order,
 * clipping, state backgrounds and the local paint effects. Tests that compare several settings use
 * a table and build a fresh panel for each row. The probed points are chosen to lie in a child, in
 * the bare panel or outside it. Colours are 0xAARRGGBB, and a pixel nobody painted on a fresh
 * surface reads 0, so alpha alone can tell painted from untouched.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "core/ResourceTestSupport.h"
#include "kivlib/control/LinearPanelUI.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/core/ResourceManager.h"
#include "window-cores/ImageFixtures.h"

using namespace KivLib;
using kivtest::SurfacePixel;

namespace {

// The programs load msimg32 at start-up, where the memory DC finds AlphaBlend; so does this one.
struct Msimg32Environment : testing::Environment {
  void SetUp() override { ::LoadLibraryW(L"msimg32.dll"); }
};
// Registration happens during static initialisation, so SetUp runs before the first test.
// GoogleTest takes ownership of the environment and deletes it; the pointer exists only to give
// the call a place to run.
[[maybe_unused]] testing::Environment* const kMsimg32 =
    testing::AddGlobalTestEnvironment(new Msimg32Environment);

constexpr DWORD kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// The caller receives a bare pointer and hands it to a panel with Add.
CControlUI* Plain(DWORD color) {
  CControlUI* control = new CControlUI;
  control->SetBkColor(color);
  return control;
}

// Paints the panel into a fresh surface of cx x cy at the window's origin.
void PaintWhole(CPanelUI& panel, CMemDC& dc, int cx, int cy) {
  // A failed assertion returns before painting, but only from this helper, so the caller still
  // goes on to its pixel checks.
  ASSERT_TRUE(dc.Create(UINT(cx), UINT(cy)));
  panel.Paint(&dc, RECT{0, 0, cx, cy}, false, nullptr);
}

// Two children on the same 20 x 20 square of a 40 x 40 panel: red first, green second.
void AddOverlapping(CPanelUI& panel, CControlUI*& lower, CControlUI*& upper) {
  // The two pointers are passed by reference so that a test can address one child directly after
  // the panel has taken both.
  panel.SetRect({0, 0, 40, 40});
  lower = Plain(kRed);
  upper = Plain(kGreen);
  panel.Add(lower);
  panel.Add(upper);
  for (CControlUI* child : {lower, upper}) child->SetRect({10, 10, 30, 30});
}

}  // namespace

TEST(PanelPaint, ChildrenPaintInOrderUnlessOneIsNamedLast) {
  struct Case {
    const wchar_t* lastIndex;
    DWORD top;
  };
  // Unset, the green child added second ends on top. Index 0 moves the red one to the end of the
  // paint order, and -1 names no child, so the order stays as it was.
  const Case cases[] = {{nullptr, kGreen}, {L"0", kRed}, {L"-1", kGreen}};
  for (const Case& c : cases) {
    CPanelUI panel;
    panel.SetBkColor(kBlue);
    CControlUI *lower, *upper;
    AddOverlapping(panel, lower, upper);
    if (c.lastIndex) panel.SetAttribute(L"lastpaintindex", c.lastIndex);
    CMemDC dc;
    PaintWhole(panel, dc, 40, 40);
    // Point (20, 20) lies in both children, which span 10 to 30; (5, 5) lies in the panel alone.
    EXPECT_EQ(SurfacePixel(dc, 20, 20), c.top) << (c.lastIndex ? c.lastIndex : L"unset");
    EXPECT_EQ(SurfacePixel(dc, 5, 5), kBlue);
  }
}

TEST(PanelPaint, ChildrenAreClippedToTheClientArea) {
  CPanelUI panel;
  panel.SetRect({0, 0, 40, 40});
  // Margins of 5 leave a client area from 5 to 35, smaller than the child, which spans the full 0
  // to 40.
  panel.SetMargin({5, 5, 5, 5});
  CControlUI* child = Plain(kRed);
  panel.Add(child);
  child->SetRect({0, 0, 40, 40});
  CMemDC dc;
  PaintWhole(panel, dc, 40, 40);
  // The panel has no background, so the clipped strip stays 0. Column 5 is the first one inside
  // the client area and column 35 the first one past it, because right edges are exclusive.
  EXPECT_EQ(SurfacePixel(dc, 2, 20), 0u);
  EXPECT_EQ(SurfacePixel(dc, 5, 20), kRed);
  EXPECT_EQ(SurfacePixel(dc, 35, 20), 0u);
}

TEST(PanelPaint, RepaintOfALowerChildRedrawsTheUpperOneOnlyInAPlainPanel) {
  struct Case {
    const char* name;
    CPanelUI* panel;
    DWORD top;
  };
  const Case cases[] = {{"plain", new CPanelUI, kGreen}, {"horizontal", new CHorizPanelUI, kRed}};
  for (const Case& c : cases) {
    CControlUI *lower, *upper;
    AddOverlapping(*c.panel, lower, upper);
    CMemDC dc;
    ASSERT_TRUE(dc.Create(40, 40));
    // A marker colour fills the surface first, so that any pixel painted outside the child would
    // show.
    dc.FlushBitmap(0xFF123456);
    RECT area = lower->GetRect();
    // Only the lower child is asked to repaint. The plain panel paints the overlapping green child
    // over it again, while the horizontal panel leaves the red on top.
    EXPECT_TRUE(lower->UpdatePaintRect(&dc, area, nullptr, nullptr)) << c.name;
    EXPECT_EQ(SurfacePixel(dc, 20, 20), c.top) << c.name;
    // Outside the child nothing is touched.
    EXPECT_EQ(SurfacePixel(dc, 5, 5), 0xFF123456u) << c.name;
    delete c.panel;
  }
}

TEST(PanelPaint, BackStatusPaintsTheColourOfTheFirstMatchingState) {
  struct Case {
    UINT status;
    bool enabled;
    DWORD expected;
  };
  const Case cases[] = {
      {0, true, kRed},                              // normal: the background colour
      {UISTATE_HOT, true, kGreen},                  // hot colour
      {UISTATE_HOT | UISTATE_PUSHED, true, kBlue},  // pushed wins over hot
      {UISTATE_HOT, false, 0xFF808080},             // disabled wins, with the disabled colour
  };
  for (const Case& c : cases) {
    CPanelUI panel;
    panel.SetRect({0, 0, 20, 20});
    panel.SetBkColor(kRed);
    panel.SetDisabledBkColor(0xFF808080);
    panel.EnableBackStatus(true);
    panel.SetBackHotColor(kGreen);
    panel.SetBackPushedColor(kBlue);
    panel.SetStatus(c.status, 0);
    // Disabling comes on top of the status set above, so the last row has a panel that is hot and
    // disabled at once.
    panel.Enable(c.enabled);
    CMemDC dc;
    PaintWhole(panel, dc, 20, 20);
    EXPECT_EQ(SurfacePixel(dc, 10, 10), c.expected) << c.status << c.enabled;
  }
}

TEST(PanelPaint, LocalPaintBlendsTheWholeSubtreeAtTheLocalAlpha) {
  CPanelUI panel;
  panel.SetAttribute(L"localpaint", L"true");
  panel.SetAttribute(L"localalphablend", L"true");
  panel.SetAttribute(L"localblendalpha", L"128");
  panel.SetRect({10, 10, 50, 50});
  CControlUI* child = Plain(kRed);
  panel.Add(child);
  child->SetRect({10, 10, 50, 50});
  CMemDC dc;
  PaintWhole(panel, dc, 60, 60);
  const DWORD blended = SurfacePixel(dc, 30, 30);
  // The child is opaque, so its alpha of 255 scaled by 128/255 gives 128; the tolerance of 1
  // leaves room for rounding in the blend.
  EXPECT_NEAR(int(blended >> 24), 128, 1);
  EXPECT_EQ(SurfacePixel(dc, 5, 5), 0u);
}

TEST(PanelPaint, LocalRoundMasksTheCornersThatAreSwitchedOn) {
  struct Case {
    int width;
    bool rounded;  // whether the three switched corners become transparent
  };
  // With a radius of 8 the 20 pixel wide panel gets its corners cut, while the 6 pixel wide one,
  // narrower than the radius, stays square.
  const Case cases[] = {{20, true}, {6, false}};
  for (const Case& c : cases) {
    CPanelUI panel;
    panel.SetBkColor(kRed);
    panel.SetAttribute(L"localpaint", L"true");
    panel.SetAttribute(L"localround", L"true");
    panel.SetAttribute(L"roundradius", L"8");
    // This one corner is switched off, so it must stay red even where the other three are masked.
    panel.SetAttribute(L"roundrightbottom", L"false");
    panel.SetRect({0, 0, c.width, 20});
    CMemDC dc;
    PaintWhole(panel, dc, c.width, 20);
    const int right = c.width - 1;
    for (POINT corner : {POINT{0, 0}, POINT{right, 0}, POINT{0, 19}})
      EXPECT_EQ(SurfacePixel(dc, corner.x, corner.y) >> 24, c.rounded ? 0u : 0xFFu) << c.width;
    EXPECT_EQ(SurfacePixel(dc, right, 19), kRed) << c.width;
    EXPECT_EQ(SurfacePixel(dc, c.width / 2, 10), kRed) << c.width;
  }
}

TEST(PanelPaint, LocalBlurTouchesOnlyFromItsPositionToTheFarCorner) {
  // Behind the panel: black left half, white right half; the panel draws nothing of its own.
  CPanelUI panel;
  panel.SetAttribute(L"localpaint", L"true");
  panel.SetAttribute(L"localbackblur", L"true");
  panel.SetAttribute(L"localblurpos", L"10,10");
  panel.SetRect({0, 0, 40, 40});
  CMemDC dc;
  ASSERT_TRUE(dc.Create(40, 40));
  dc.FlushBitmap(0xFF000000);
  dc.FillColor(RECT{20, 0, 40, 40}, RECT{0, 0, 40, 40}, 0xFFFFFFFF, false);
  // The panel is painted directly rather than through PaintWhole, which would create a new surface
  // and lose the black and white backdrop.
  panel.Paint(&dc, RECT{0, 0, 40, 40}, false, nullptr);
  // Above row 10 the edge stays sharp; below it the blur softens it.
  EXPECT_EQ(SurfacePixel(dc, 19, 5), 0xFF000000u);
  EXPECT_EQ(SurfacePixel(dc, 20, 5), 0xFFFFFFFFu);
  EXPECT_NE(SurfacePixel(dc, 19, 25), 0xFF000000u);
  EXPECT_NE(SurfacePixel(dc, 20, 25), 0xFFFFFFFFu);
}

TEST(PanelPaint, BackHotImageShowsOnHoverAndAnUndrawableOneGivesWayToTheNormalImage) {
  kivtest::ScratchFolder folder;
  ASSERT_TRUE(
      kivtest::WriteBytes(folder / L"normal.png", kivtest::MakePng(2, 2, std::vector<uint32_t>(4, kBlue))));
  ASSERT_TRUE(
      kivtest::WriteBytes(folder / L"hot.png", kivtest::MakePng(2, 2, std::vector<uint32_t>(4, kGreen))));
  CResourceManager resources;
  resources.SetResourcePath(folder.Path().c_str());
  struct Case {
    const wchar_t* hotImage;
    DWORD hovered;
  };
  const Case cases[] = {{L"hot.png", kGreen}, {L"missing.png", kBlue}};
  for (const Case& c : cases) {
    CPanelUI panel;
    panel.SetManager(nullptr, &resources);
    panel.SetRect({0, 0, 20, 20});
    panel.SetAttribute(L"backstatus", L"true");
    panel.SetAttribute(L"bkimage", L"normal.png");
    panel.SetAttribute(L"backhotimage", c.hotImage);
    CMemDC dc;
    PaintWhole(panel, dc, 20, 20);
    EXPECT_EQ(SurfacePixel(dc, 10, 10), kBlue) << c.hotImage;

    // The hot state is reached through a mouse event rather than SetStatus, so the panel's own
    // event handling is covered too.
    tagUIEVENT enter = {};
    enter.type = UIEVENT_MOUSEENTER;
    enter.sender = &panel;
    panel.DoEvent(enter);
    ASSERT_TRUE(panel.IsStatus(UISTATE_HOT));
    // Clearing the surface makes sure the next pixel comes from the hovered paint and not from the
    // first one.
    dc.ClearBitmap();
    panel.Paint(&dc, RECT{0, 0, 20, 20}, false, nullptr);
    EXPECT_EQ(SurfacePixel(dc, 10, 10), c.hovered) << c.hotImage;
    // A name that could not be drawn is forgotten, so that it is not tried again.
    const wchar_t* kept = panel.GetBackHotImage();
    EXPECT_EQ(kept != nullptr && *kept != 0, c.hovered == kGreen) << c.hotImage;
  }
}
