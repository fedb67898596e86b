/*
 * Checks the numbers behind a control's place: how rectangles are normalised, how float and
 * relative positions become real ones, how zoom scales sizes and margins, and how far a drag may
 * go. Some tests call the placement functions directly; others set attributes or rectangles on a
 * control, usually inside a parent, and read the result back. The hit mask tests ask which points
 * inside the rectangle count as part of the control. None of them opens a window.
 */
#include <gtest/gtest.h>

#include <string>

#include "ControlTestSupport.h"
#include "core/ResourceTestSupport.h"
#include "kivlib/control/FloatPlacement.h"
#include "kivlib/control/LinearPanelUI.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/MemDC.h"
#include "window-cores/ImageFixtures.h"

using namespace KivLib;
using kivtest::RecordingControl;
using kivtest::TestContainer;

namespace {

// A failure is reported at a line in this helper, so the text has to name the case it came from.
void ExpectRect(const RECT& rc, const RECT& expected, const std::string& what) {
  EXPECT_EQ(rc.left, expected.left) << what;
  EXPECT_EQ(rc.top, expected.top) << what;
  EXPECT_EQ(rc.right, expected.right) << what;
  EXPECT_EQ(rc.bottom, expected.bottom) << what;
}

void ExpectRect(const RECT& rc, LONG left, LONG top, LONG right, LONG bottom) {
  EXPECT_EQ(rc.left, left);
  EXPECT_EQ(rc.top, top);
  EXPECT_EQ(rc.right, right);
  EXPECT_EQ(rc.bottom, bottom);
}

}  // namespace

TEST(ControlGeometry, SetRectNormalisesAndNotifiesOnlyRealSizeChanges) {
  RecordingControl control;
  // The right edge 20 lies left of 50 and is raised to 50. The edges are not swapped, so the
  // control ends up with no width.
  control.SetRect({50, 10, 20, 40});
  ExpectRect(control.GetRect(), 50, 10, 50, 40);
  EXPECT_FALSE(control.IsNeedUpdatePos());

  control.EnableControlSizeChangedNotify(true);
  // The width goes from 0 to 30, which is the one real change. The repeated call changes nothing,
  // and {5, 5, 35, 35} is a move that keeps 30 x 30, so the count stays at 1.
  control.SetRect({0, 0, 30, 30});
  control.SetRect({0, 0, 30, 30});
  EXPECT_EQ(control.Count('N', UINOTIFY_SIZECHANGED), 1);
  control.SetRect({5, 5, 35, 35});
  EXPECT_EQ(control.Count('N', UINOTIFY_SIZECHANGED), 1);
}

TEST(ControlGeometry, FloatRectanglesLandInTheWorkArea) {
  const RECT work = {0, 0, 200, 100};
  struct Case {
    RECT floatRect;
    SIZE fixed;
    int zoom;
    RECT expected;
  };
  // The right and bottom of a float rectangle are not plain edges. Zero reaches to the end of the
  // work area, a positive value is a size (10 + 100 = 110), and a negative one is a distance from
  // the far edge (200 - 10 = 190). A fixed size replaces the zero: 10 + 30 = 40. Zoom 200 doubles
  // both position and size, giving 20 and 20 + 60 = 80; zoom 0 leaves the values as they are.
  const Case cases[] = {
      {{10, 10, 0, 0}, {0, 0}, 0, {10, 10, 200, 100}},   {{10, 10, 100, 50}, {0, 0}, 0, {10, 10, 110, 60}},
      {{0, 0, -10, -10}, {0, 0}, 0, {0, 0, 190, 90}},    {{10, 10, 0, 0}, {30, 20}, 100, {10, 10, 40, 30}},
      {{10, 10, 0, 0}, {30, 20}, 200, {20, 20, 80, 60}},
  };
  for (const Case& c : cases) {
    const RECT rc = CalcFloatRect(c.floatRect, c.zoom, c.zoom, work, RECT(), c.fixed);
    ExpectRect(rc, c.expected.left, c.expected.top, c.expected.right, c.expected.bottom);
  }

  // The same through a parent: its client area is the work area.
  TestContainer parent;
  parent.SetRect({0, 0, 200, 100});
  auto* child = parent.Add(new RecordingControl);
  child->SetAttribute(L"floatpos", L"0,0,-10,-10");
  ASSERT_TRUE(child->UpdateFloatControlRect());
  ExpectRect(child->GetRect(), 0, 0, 190, 90);
}

TEST(ControlGeometry, DragOffsetsStopAtTheLimit) {
  const RECT limit = {0, 0, 100, 100};
  const RECT control = {80, 10, 95, 20};
  // The right edge is at 95 and the limit at 100, so 5 of the 10 remain.
  const POINT limited = LimitFloatMoveOffset(control, {10, 0}, limit);
  EXPECT_EQ(limited.x, 5);
  EXPECT_EQ(limited.y, 0);
  // An offset of 500 would carry the control wholly past the limit, and then it comes back uncut.
  const POINT outside = LimitFloatMoveOffset(control, {500, 0}, limit);
  EXPECT_EQ(outside.x, 500);
}

TEST(ControlGeometry, RelativePlacementNeedsAReferenceAndAFixedSizeOnEachAxis) {
  CPaintManager manager;
  TestContainer parent;
  parent.SetName(L"ref");
  parent.SetRect({10, 20, 60, 80});
  auto* child = parent.Add(new RecordingControl);
  child->SetManager(&manager, nullptr);
  child->SetAttribute(L"relativepos", L"true");
  child->SetAttribute(L"relativeleftname", L"ref");
  child->SetAttribute(L"relativelefttype", L"2");
  child->SetAttribute(L"relativetopname", L"ref");
  child->SetAttribute(L"relativetoptype", L"1");
  child->SetAttribute(L"height", L"5");

  // The call succeeds, but with a height and no width the rectangle stays empty on both axes.
  ASSERT_TRUE(child->UpdateFloatControlRect());
  ExpectRect(child->GetRect(), 0, 0, 0, 0);

  child->SetAttribute(L"width", L"30");
  ASSERT_TRUE(child->UpdateFloatControlRect());
  // Type 2 takes the right edge of the reference, 60, and type 1 its top, 20. The fixed size then
  // gives 60 + 30 = 90 and 20 + 5 = 25.
  ExpectRect(child->GetRect(), 60, 20, 90, 25);
}

namespace {

// Paints itself opaque with a transparent 4 x 4 hole at (2, 2).
class HoledControl : public RecordingControl {
 public:
  // Indexes the surface directly by rect, one DWORD per pixel and without a bounds check, so rect
  // must lie inside the surface.
  void PaintBkColor(CMemDC* dc, const RECT& rect, bool) override {
    DWORD* pixels = reinterpret_cast<DWORD*>(dc->GetBits());
    const int width = int(dc->GetWidth());
    for (int y = rect.top; y < rect.bottom; ++y)
      for (int x = rect.left; x < rect.right; ++x) {
        const bool hole = x >= 2 && x < 6 && y >= 2 && y < 6;
        pixels[y * width + x] = hole ? 0 : 0xFF336699;
      }
  }
};

}  // namespace

TEST(ControlHitMask, OwnPaintingMasksItsHoles) {
  HoledControl control;
  control.SetRect({100, 100, 120, 110});
  control.SetHitMask(UIHITMASK_OWNBITS);
  // Points are in client coordinates and the mask in the control's own: (103, 103) is mask pixel
  // (3, 3), inside the hole, and (119, 109) is the last pixel, (19, 9). The right edge 120 is
  // already outside.
  EXPECT_FALSE(control.IsPointInControl({103, 103}));
  EXPECT_TRUE(control.IsPointInControl({100, 100}));
  EXPECT_TRUE(control.IsPointInControl({119, 109}));
  EXPECT_FALSE(control.IsPointInControl({120, 109}));
}

TEST(ControlHitMask, ACachedMaskImageFollowsItsReloadedPixels) {
  kivtest::ScratchFolder folder;
  // One opaque and one transparent pixel, so each half of the two-pixel control answers
  // differently.
  const std::vector<uint32_t> leftOnly = {0xFF000000, 0};
  const std::vector<uint32_t> rightOnly = {0, 0xFF000000};
  ASSERT_TRUE(kivtest::WriteBytes(folder / L"mask.png", kivtest::MakePng(2, 1, leftOnly)));
  CResourceManager resources;
  resources.SetResourcePath(folder.Path().c_str());
  RecordingControl control;
  control.SetManager(nullptr, &resources);
  control.SetRect({0, 0, 2, 1});
  control.SetHitMask(UIHITMASK_CACHEDIMAGE);
  control.SetHitMaskBitmap(L"mask.png");
  EXPECT_TRUE(control.IsPointInControl({0, 0}));
  EXPECT_FALSE(control.IsPointInControl({1, 0}));

  ASSERT_TRUE(kivtest::WriteBytes(folder / L"mask.png", kivtest::MakePng(2, 1, rightOnly)));
  // One image is reloaded. The control itself is told nothing, yet its answers must swap with the
  // pixels.
  EXPECT_EQ(resources.ReloadAllImages(), 1);
  EXPECT_FALSE(control.IsPointInControl({0, 0}));
  EXPECT_TRUE(control.IsPointInControl({1, 0}));

  // Emptying the resource manager must not change the answers; the file is still on disk.
  resources.RemoveAllImages();
  EXPECT_FALSE(control.IsPointInControl({0, 0}));
  EXPECT_TRUE(control.IsPointInControl({1, 0}));

  // Without a loadable mask no hit is reported, even for a point inside the rectangle.
  control.SetHitMaskBitmap(L"missing.png");
  EXPECT_FALSE(control.IsPointInControl({1, 0}));
}

// A row panel placed once with a zoom: its child reads the zoom from the panel, so it is measured
// and laid out zoomed by that one call, and each style bit scales only the values it names.
TEST(ControlGeometry, TheParentsZoomScalesOnlyWhatItsStyleNames) {
  struct Case {
    SIZE zoom;
    UINT style;
    RECT rect;
    RECT margin;
    RECT floatMargin;
    RECT border;
  };
  // The values of 10 at zoom 150 and at zoom 100/50: the second leaves left and right at 10 and
  // halves top and bottom to 5.
  const RECT ten = {10, 10, 10, 10}, fifteen = {15, 15, 15, 15}, halfHigh = {10, 5, 10, 5};
  const Case cases[] = {
      {{150, 150}, UIZOOM_SIZE, {0, 0, 150, 30}, ten, ten, ten},
      {{100, 50}, UIZOOM_SIZE, {0, 0, 100, 10}, ten, ten, ten},
      {{150, 150}, 0, {0, 0, 100, 20}, ten, ten, ten},
      {{100, 50}, 0, {0, 0, 100, 20}, ten, ten, ten},
      {{150, 150}, UIZOOM_MARGIN, {0, 0, 100, 20}, fifteen, ten, ten},
      {{150, 150}, UIZOOM_FLOATMARGIN, {0, 0, 100, 20}, ten, fifteen, ten},
      {{150, 150}, UIZOOM_BORDER, {0, 0, 100, 20}, ten, ten, fifteen},
      {{100, 50},
       UIZOOM_MARGIN | UIZOOM_FLOATMARGIN | UIZOOM_BORDER,
       {0, 0, 100, 20},
       halfHigh,
       halfHigh,
       halfHigh},
      {{0, 0},
       UIZOOM_SIZE | UIZOOM_MARGIN | UIZOOM_FLOATMARGIN | UIZOOM_BORDER,
       {0, 0, 100, 20},
       ten,
       ten,
       ten},
  };
  for (const Case& c : cases) {
    const std::string name =
        std::to_string(c.zoom.cx) + "/" + std::to_string(c.zoom.cy) + " style " + std::to_string(c.style);
    CHorizPanelUI panel;
    panel.SetMargin(ten);
    auto* child = new RecordingControl;
    child->SetFixedWidth(100);
    child->SetFixedHeight(20);
    child->SetMargin(ten);
    child->SetFloatMargin(ten);
    child->SetBorderSize(10);
    panel.Add(child);
    SIZE zoom = c.zoom;
    UINT style = c.style;
    // The panel starts at -10 and its own margin of 10 brings the child to 0. That margin is not
    // zoomed, so the child stays at 0 even where its own margin grows to 15.
    panel.SetRect({-10, -10, 310, 110}, zoom, style);
    ExpectRect(child->GetRect(), c.rect, name);
    // The expected rectangle starts at 0, so its right and bottom are also the zoomed width and
    // height.
    EXPECT_EQ(child->GetFixedWidth(), c.rect.right) << name;
    EXPECT_EQ(child->GetFixedHeight(), c.rect.bottom) << name;
    ExpectRect(child->GetMargin(), c.margin, name);
    ExpectRect(child->GetFloatMargin(), c.floatMargin, name);
    ExpectRect(child->GetBorderSize(), c.border, name);
    // The panel has no parent of its own: it answers its own values unzoomed, and the zoom it was
    // handed as its own.
    ExpectRect(panel.GetMargin(), ten, name);
    EXPECT_EQ(panel.GetControlZoom().cx, c.zoom.cx) << name;
    EXPECT_EQ(panel.GetControlZoomStyle(), c.style) << name;
  }
  // Without a parent nothing is zoomed, whatever zoom the control was handed; it still answers that
  // zoom as its own.
  RecordingControl alone;
  alone.SetFixedWidth(100);
  alone.SetBorderSize(10);
  SIZE zoom = {150, 150};
  UINT style = UIZOOM_SIZE | UIZOOM_BORDER;
  alone.SetRect({0, 0, 10, 10}, zoom, style);
  EXPECT_EQ(alone.GetFixedWidth(), 100);
  EXPECT_EQ(alone.GetBorderSize().left, 10);
  EXPECT_EQ(alone.GetControlZoom().cx, 150);
  // A negative width is ignored and the earlier one stays.
  alone.SetFixedWidth(-3);
  EXPECT_EQ(alone.GetFixedWidth(), 100);
}

TEST(ControlGeometry, DraggingFollowsTheMoveTypeAndStopsAtTheFloatArea) {
  TestContainer parent;
  parent.SetRect({0, 0, 100, 100});
  auto* child = parent.Add(new RecordingControl);
  child->SetAttribute(L"floatmovetype", L"horizontal");
  child->SetAttribute(L"floatrecttype", L"visible");
  child->SetRect({10, 10, 30, 30});
  // Sets the point the drag starts from; the moves below are measured from it.
  child->GetFloatMovingOffset({0, 0});
  // Horizontal movement keeps the 50 and drops the 40, so left goes from 10 to 60 and top stays.
  child->OnFloatControlMoving({50, 40});
  ExpectRect(child->GetRect(), 60, 10, 80, 30);
  // Unlimited, the control would span 90 to 110. It is held at 80 so that its right edge meets the
  // parent's at 100.
  child->OnFloatControlMoving({80, 90});
  ExpectRect(child->GetRect(), 80, 10, 100, 30);
  EXPECT_EQ(child->GetFloatRect().left, 80);
  // The stored float rectangle keeps the width, 20, in right, the form in which a positive value
  // is a size.
  EXPECT_EQ(child->GetFloatRect().right, 20);
}

TEST(ControlGeometry, ConversionsWithoutOriginNeedARectangle) {
  RecordingControl control;
  POINT point = {7, 8};
  // With neither an origin nor a rectangle there is nothing to subtract, so the call fails and
  // leaves the point alone.
  EXPECT_FALSE(control.ClientToControl(point));
  EXPECT_EQ(point.x, 7);
  const POINT origin = {2, 3};
  EXPECT_TRUE(control.ClientToControl(point, &origin));
  EXPECT_EQ(point.x, 5);
  EXPECT_EQ(point.y, 5);
  control.SetRect({5, 5, 10, 10});
  // Now the control's own rectangle is the origin: 5 + 5 = 10.
  EXPECT_TRUE(control.ControlToClient(point));
  EXPECT_EQ(point.x, 10);
}
