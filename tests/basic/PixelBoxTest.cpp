/*
 * Checks the pixel box, a control that draws rectangles, circles, polygons and polylines and lets
 * the user drag their handles. The fixture builds a box from attributes and points, places it, and
 * then either paints it on a blank surface to read pixels or sends it mouse events and reads its
 * geometry. Points are stored relative to the box, while mouse events and painted pixels use
 * window coordinates, so tests convert between the two or put the box at the origin. Tests that
 * build several boxes in turn may empty the root in between.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "basic/ButtonTestSupport.h"
#include "kivlib/basic/PixelBoxUI.h"

using namespace KivLib;
using kivtest::ControlWindowTest;

namespace {

class PixelBox : public ControlWindowTest {
 protected:
  CPixelBoxUI* Make(std::vector<std::pair<const wchar_t*, const wchar_t*>> attributes, RECT rect,
                    std::vector<POINT> points = {}) {
    // Attributes and points are both in place before the box gets its rectangle. The points count
    // from the box's corner, not the window's.
    auto* box = new CPixelBoxUI;
    for (const auto& attribute : attributes) box->SetAttribute(attribute.first, attribute.second);
    for (POINT& point : points) box->AddPixelPoint(point, nullptr);
    return Place(box, rect);
  }
  std::unique_ptr<kivtest::TextSurface> Painted(CControlUI* control) {
    // A new blank surface per call means that a pixel nobody drew reads 0. Boxes have to lie
    // within 200x100 to be seen whole.
    auto surface = std::make_unique<kivtest::TextSurface>(200, 100);
    control->Paint(surface.get(), RECT{0, 0, 200, 100}, true, nullptr);
    return surface;
  }
  // Adds the box's position to a stored point, so a point can be followed while the box itself
  // moves. Indexes start at 0, unlike handle numbers, which start at 1.
  POINT WindowPoint(CPixelBoxUI* box, int index) {
    POINT point = {};
    EXPECT_TRUE(box->GetPixelPoint(index, point));
    return POINT{point.x + box->GetX(), point.y + box->GetY()};
  }
  // A whole drag in one go: the left button is held during the press and the move and no longer
  // reported at the release. A test that must look at the box in mid-drag sends the events itself.
  void Drag(CControlUI* control, POINT from, POINT to) {
    Send(control, UIEVENT_BUTTONDOWN, from, 0, UIKEY_LBUTTON);
    Send(control, UIEVENT_MOUSEMOVE, to, 0, UIKEY_LBUTTON);
    Send(control, UIEVENT_BUTTONUP, to);
  }
};

TEST_F(PixelBox, IsClass92AndKeepsItsOwnSettings) {
  CPixelBoxUI* box = Make({{L"antialias", L"3"}}, RECT{0, 0, 40, 40});
  EXPECT_EQ(box->GetClassID(), UICLASSID_PIXELBOX);
  EXPECT_TRUE(box->IsClassID(92));
  EXPECT_STREQ(box->GetClass(0), L"PixelBox");
  EXPECT_STREQ(box->GetClass(1), L"Control");
  EXPECT_EQ(box->GetInterface(L"PixelBox"), box);
  EXPECT_EQ(box->GetInterface(L"Control"), box);
  for (const wchar_t* other : {L"pixelbox", L"IAniFrame", L"Button", L""})
    EXPECT_EQ(box->GetInterface(other), nullptr);
  EXPECT_EQ(box->GetThumbHalfSize(), 3);
  EXPECT_TRUE(box->IsFloat());
  // Switching floating off has no effect: the box still reports that it floats.
  box->EnableFloat(false);
  EXPECT_TRUE(box->IsFloat());
  const struct {
    const wchar_t* key;
    const wchar_t* value;
    int expected;
  } settings[] = {
      {L"antialias", L"3", 0},     {L"antialias", L"4", 4}, {L"antialias", L"2", 2},
      {L"linewidth", L"300", 255}, {L"linewidth", L"", 0},  {L"bordertype", L"1", 0},
      {L"bordertype", L"2", 2},
  };
  // The rows run on the same box, one after another. An antialias level of 3 yields 0 while 2 and
  // 4 are kept, a line width of 300 is clamped to 255 and empty text gives 0, and border type 1
  // yields 0.
  for (const auto& s : settings) {
    SCOPED_TRACE(testing::Message() << s.key << "=" << s.value);
    EXPECT_TRUE(box->SetAttribute(s.key, s.value));
    const int value = ::wcscmp(s.key, L"antialias") == 0   ? box->GetAntiAliasLevel()
                      : ::wcscmp(s.key, L"linewidth") == 0 ? box->GetPixelLineWidth()
                                                           : box->GetBorderType();
    EXPECT_EQ(value, s.expected);
  }
  // The thumb half-size follows the wider of the line and the left border.
  box->SetPixelLineWidth(9);
  // Half is rounded up: 9 gives 5, not 4. The line stays at 9 below, so the border of 12 takes
  // over and gives 6.
  EXPECT_EQ(box->GetThumbHalfSize(), 5);
  box->SetBorderSize(12);
  EXPECT_EQ(box->GetThumbHalfSize(), 6);
}

TEST_F(PixelBox, ACircleKeepsItsSquareAndFillsWithoutALineWidth) {
  // The rectangle is 40 wide but 30 high, and the circle makes it square by growing the height to
  // 40.
  CPixelBoxUI* circle = Make({{L"boxtype", L"1"}, {L"linewidth", L"0"}}, RECT{10, 10, 50, 40});
  EXPECT_EQ(circle->GetWidth(), 40);
  EXPECT_EQ(circle->GetHeight(), 40);
  EXPECT_EQ(circle->GetFixedWidth(), 40);
  auto surface = Painted(circle);
  EXPECT_EQ(surface->At(30, 30), 0xFF000000u);
  // A disc of radius 20 about (30, 30).
  const RECT ink = surface->Ink();
  EXPECT_NEAR(ink.right - ink.left, 40, 2);
  EXPECT_NEAR(ink.bottom - ink.top, 40, 2);
  // The corner is about 25 pixels from the centre, beyond the radius of 20, so it must stay blank.
  EXPECT_EQ(surface->At(12, 12), 0u);

  // Unlike the circle, a rectangle with no line width isn't filled and leaves no ink at all.
  CPixelBoxUI* rectangle = Make({{L"boxtype", L"0"}, {L"linewidth", L"0"}}, RECT{60, 10, 100, 40});
  RECT none = Painted(rectangle)->Ink();
  EXPECT_TRUE(::IsRectEmpty(&none));
  rectangle->SetPixelLineWidth(2);
  // x 60 is the left edge, so this pixel belongs to the outline.
  EXPECT_EQ(Painted(rectangle)->At(60, 20), 0xFF000000u);
}

TEST_F(PixelBox, ShapesWithTooFewPointsDrawNothingAndKeepTheirBox) {
  // Type 3 needs at least three points and type 4 at least two; both cases are one short.
  const struct {
    const wchar_t* type;
    std::vector<POINT> points;
  } cases[] = {{L"3", {{5, 5}, {30, 20}}}, {L"4", {{5, 5}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type);
    root->RemoveAll(true);
    // Without the point handles, which are drawn for any number of points.
    CPixelBoxUI* box =
        Make({{L"boxtype", c.type}, {L"thumbpaint", L"false"}}, RECT{10, 10, 60, 40}, c.points);
    // With enough points this call would fit the box around them. With too few it must leave the
    // rectangle as it was placed.
    box->UpdatePixelBoxRect();
    const RECT rc = box->GetRect();
    const RECT expected = {10, 10, 60, 40};
    EXPECT_TRUE(::EqualRect(&rc, &expected));
    RECT ink = Painted(box)->Ink();
    EXPECT_TRUE(::IsRectEmpty(&ink));
  }
}

TEST_F(PixelBox, APolylineWithArrowsAtBothEndsHasAHeadAtEachEnd) {
  // The samples at y 17 are three pixels above the line and four in from the ends, where just an
  // arrowhead can reach. Line type 2 has a head at both ends; type 1, tried further down, has one
  // at the last point only.
  CPixelBoxUI* line = Make({{L"boxtype", L"4"}, {L"linetype", L"2"}, {L"thumbpaint", L"false"}},
                           RECT{0, 0, 100, 40}, {{10, 20}, {90, 20}});
  auto surface = Painted(line);
  // Each head is wider than the one-pixel line near its tip; the middle is the line alone.
  EXPECT_NE(surface->At(14, 17), 0u);
  EXPECT_NE(surface->At(86, 17), 0u);
  EXPECT_EQ(surface->At(50, 17), 0u);
  EXPECT_NE(surface->At(50, 20), 0u);

  root->RemoveAll(true);
  line = Make({{L"boxtype", L"4"}, {L"linetype", L"1"}, {L"thumbpaint", L"false"}}, RECT{0, 0, 100, 40},
              {{10, 20}, {90, 20}});
  surface = Painted(line);
  EXPECT_EQ(surface->At(14, 17), 0u);
  EXPECT_NE(surface->At(86, 17), 0u);
}

TEST_F(PixelBox, HandlesAndCursorsOfARectangleBox) {
  CPixelBoxUI* box = Make({}, RECT{0, 0, 100, 60});
  // Handles are numbered clockwise from the top left corner, so corners are odd and edge middles
  // even, and 0 means no handle. Opposite handles share a cursor, as 1 and 5 do. With a half-size
  // of 3 the corner handle takes in (2, 2) but no longer (6, 6).
  const struct {
    POINT point;
    int handle;
    const wchar_t* cursor;
  } cases[] = {
      {{2, 2}, 1, IDC_SIZENWSE},  {{49, 2}, 2, IDC_SIZENS},    {{97, 2}, 3, IDC_SIZENESW},
      {{97, 29}, 4, IDC_SIZEWE},  {{97, 57}, 5, IDC_SIZENWSE}, {{49, 57}, 6, IDC_SIZENS},
      {{2, 57}, 7, IDC_SIZENESW}, {{2, 29}, 8, IDC_SIZEWE},    {{50, 30}, 0, IDC_ARROW},
      {{6, 6}, 0, IDC_ARROW},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
    EXPECT_EQ(box->IsPointInThumbRect(c.point), c.handle);
    // The system cursor names are numbers cast to pointers, not text, so they are compared as
    // pointers; a string comparison would read an invalid address.
    EXPECT_EQ(box->GetBoxCursor(c.point), c.cursor);
  }
  // Once the box may be moved both ways, its inside shows the move cursor instead of the arrow.
  box->SetFloatMoveType(UIFLOATMOVE_BOTH);
  EXPECT_EQ(box->GetBoxCursor(POINT{50, 30}), IDC_SIZEALL);

  root->RemoveAll(true);
  CPixelBoxUI* polygon = Make({{L"boxtype", L"3"}}, RECT{0, 0, 100, 60}, {{20, 20}, {80, 20}, {50, 50}});
  // A polygon has its handles at its points: one pixel below the second point still hits handle 2.
  EXPECT_EQ(polygon->IsPointInThumbRect(POINT{80, 21}), 2);
  EXPECT_EQ(polygon->GetBoxCursor(POINT{80, 21}), IDC_HAND);
  EXPECT_EQ(polygon->GetBoxCursor(POINT{40, 40}), IDC_ARROW);
}

TEST_F(PixelBox, DraggingAHandleOfACircleGrowsBothSides) {
  CPixelBoxUI* circle = Make({{L"boxtype", L"1"}, {L"dragpoint", L"true"}}, RECT{0, 0, 40, 40});
  // Grabs the right-hand handle and pulls it 10 pixels outwards. The width goes from 40 to 50, and
  // the height has to follow to keep the circle square.
  Drag(circle, POINT{37, 20}, POINT{47, 20});
  EXPECT_EQ(circle->GetWidth(), 50);
  EXPECT_EQ(circle->GetHeight(), 50);
  EXPECT_EQ(circle->GetGrabbedThumb(), 0);
  // The release lays the parent out again: the box stays where the drag left it.
  root->SetRect(root->GetRect());
  EXPECT_EQ(circle->GetX(), 0);
  EXPECT_EQ(circle->GetWidth(), 50);
}

TEST_F(PixelBox, DraggingAPointPastTheLeftEdgeMovesTheEdgeAndNoOtherPoint) {
  CPixelBoxUI* polygon = Make({{L"boxtype", L"3"}, {L"dragpoint", L"true"}}, RECT{50, 30, 150, 90},
                              {{10, 10}, {60, 10}, {35, 40}});
  // Fits the box around its points with a margin of one thumb half-size: the leftmost point is at
  // 50 + 10 = 60 in the window, so the left edge moves to 60 - 3 = 57. The drag below starts from
  // this fitted state.
  polygon->UpdatePixelBoxRect();
  const POINT first = WindowPoint(polygon, 0);
  const POINT second = WindowPoint(polygon, 1);
  const POINT third = WindowPoint(polygon, 2);
  ASSERT_EQ(first.x, 60);
  const int left = polygon->GetX();
  ASSERT_EQ(left, 57);
  const POINT to = {left - 20, first.y};
  Send(polygon, UIEVENT_BUTTONDOWN, first, 0, UIKEY_LBUTTON);
  ASSERT_EQ(polygon->GetGrabbedThumb(), 1);
  Send(polygon, UIEVENT_MOUSEMOVE, to, 0, UIKEY_LBUTTON);
  // The point goes to x 37, so the edge must follow to 37 - 3 = 34, already during the move and
  // before the release.
  EXPECT_EQ(polygon->GetX(), to.x - polygon->GetThumbHalfSize());
  const POINT moved = WindowPoint(polygon, 0);
  EXPECT_EQ(moved.x, to.x);
  // As the box's corner shifts, the stored points must be shifted the other way to stay put in the
  // window: the second, at x 110, goes from 110 - 57 = 53 to 110 - 34 = 76.
  for (const auto& kept : {std::make_pair(1, second), std::make_pair(2, third)}) {
    const POINT now = WindowPoint(polygon, kept.first);
    EXPECT_EQ(now.x, kept.second.x) << kept.first;
    EXPECT_EQ(now.y, kept.second.y) << kept.first;
  }
  Send(polygon, UIEVENT_BUTTONUP, to);
  EXPECT_EQ(polygon->GetGrabbedThumb(), 0);
}

TEST_F(PixelBox, DraggablePointsPutTheHitMaskAside) {
  CPixelBoxUI* box = Make({}, RECT{0, 0, 40, 40});
  box->SetHitMask(2);
  box->SetAttribute(L"dragpoint", L"true");
  EXPECT_EQ(box->IsHitMask(), 0);
  EXPECT_EQ(box->GetSavedHitMask(), 2);
  // While points can be dragged the active mask stays 0, and a newly set mask replaces the saved
  // one. Switching dragging off therefore brings back 3, not the earlier 2, and clears the saved
  // value.
  box->SetHitMask(3);
  EXPECT_EQ(box->IsHitMask(), 0);
  box->SetAttribute(L"dragpoint", L"false");
  EXPECT_EQ(box->IsHitMask(), 3);
  EXPECT_EQ(box->GetSavedHitMask(), 0);
}

TEST_F(PixelBox, TheResizeOnlySizeDoesNotDependOnWhereTheBoxStands) {
  std::vector<SIZE> sizes;
  // The same points at two places in the window. A size that mixed window and box coordinates
  // would differ between them.
  for (RECT place : {RECT{0, 0, 80, 60}, RECT{200, 150, 280, 210}}) {
    CPixelBoxUI* polygon = Make({{L"boxtype", L"3"}}, place, {{10, 10}, {60, 10}, {35, 40}});
    polygon->UpdatePixelBoxSize();
    sizes.push_back(polygon->GetFixedSize());
  }
  // The points span 50 by 30, and a half-size of 3 on both sides makes 56 by 36.
  EXPECT_EQ(sizes[0].cx, 56);
  EXPECT_EQ(sizes[0].cy, 36);
  EXPECT_EQ(sizes[1].cx, sizes[0].cx);
  EXPECT_EQ(sizes[1].cy, sizes[0].cy);
}

// The coverage tint colours what the white shape covered, keeping its coverage as the alpha.
TEST_F(PixelBox, TheCoverageTintPaintsTheLineColour) {
  CPixelBoxUI* disc =
      Make({{L"boxtype", L"1"}, {L"linewidth", L"0"}, {L"antialias", L"4"}, {L"linecolor", L"#FFFF0000"}},
           RECT{10, 10, 50, 50});
  // The centre of the disc is fully covered, so its alpha must be full. Red may lose up to two
  // steps to rounding, but green and blue must be exactly 0, as any white left from the shape
  // would show there.
  const DWORD centre = Painted(disc)->At(30, 30);
  EXPECT_EQ(centre >> 24, 0xFFu);
  EXPECT_GE((centre >> 16) & 0xFF, 0xFDu);
  EXPECT_EQ(centre & 0xFFFF, 0u);
}

}  // namespace
