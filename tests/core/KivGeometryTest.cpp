/*
 * Checks the arithmetic of the point, size and rectangle types against worked coordinates. Most
 * cases build a rectangle, apply one operation and compare all four sides, often through
 * ExpectRect. The tests for moving and inflating go on with the same rectangle, so each step
 * starts from the result of the one before. The last test makes sure the types can stand in for
 * the plain Windows structures.
 */
#include <gtest/gtest.h>

#include "kivlib/core/KivGeometry.h"

namespace {

using KivLib::CKivPoint;
using KivLib::CKivRect;
using KivLib::CKivSize;

// Takes a plain RECT, so it accepts a CKivRect as well as a Windows structure.
void ExpectRect(const RECT& r, int l, int t, int rr, int b) {
  EXPECT_EQ(l, r.left);
  EXPECT_EQ(t, r.top);
  EXPECT_EQ(rr, r.right);
  EXPECT_EQ(b, r.bottom);
}

// A rectangle is empty as soon as one axis has no positive extent, which includes swapped sides
// such as left 20 and right 10. The rows that are empty without being null have coordinates other
// than zero.
TEST(KivGeometry, EmptinessTellsADegenerateRectangleFromANullOne) {
  struct Case {
    CKivRect rect;
    bool empty;
    bool null;
  } cases[] = {
      {CKivRect(10, 10, 10, 20), true, false}, {CKivRect(10, 10, 20, 10), true, false},
      {CKivRect(20, 0, 10, 5), true, false},   {CKivRect(), true, true},
      {CKivRect(0, 0, 1, 1), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.empty, c.rect.IsEmpty()) << c.rect.left << "," << c.rect.right;
    EXPECT_EQ(c.null, c.rect.IsNull()) << c.rect.left << "," << c.rect.right;
  }
}

// Each axis is handled on its own. In the last row the width is 0, so left and right are taken
// from the other rectangle (10 and 20), while the heights are merged to min(5, 10) = 5 and max(30,
// 20) = 30.
TEST(KivGeometry, JoinReplacesSidesWithoutExtent) {
  struct Case {
    CKivRect a, b, joined;
  } cases[] = {
      {{5, 5, 5, 5}, {10, 10, 20, 20}, {10, 10, 20, 20}},
      {{0, 0, 10, 10}, {5, 5, 20, 20}, {0, 0, 20, 20}},
      {{5, 5, 30, 30}, {10, 10, 20, 20}, {5, 5, 30, 30}},
      {{5, 5, 5, 30}, {10, 10, 20, 20}, {10, 5, 20, 30}},
  };
  for (Case& c : cases) {
    c.a.Join(c.b);
    EXPECT_TRUE(c.a == c.joined) << c.a.left << "," << c.a.top << "," << c.a.right << "," << c.a.bottom;
  }
}

TEST(KivGeometry, UnionIgnoresAnEmptyRectangle) {
  CKivRect r(0, 0, 0, 0);
  r.Union(CKivRect(1, 2, 3, 4));
  ExpectRect(r, 1, 2, 3, 4);
  // Has a width of 0, so it is ignored as a whole; unlike Join, its height does not count.
  r.Union(CKivRect(10, 10, 10, 30));
  ExpectRect(r, 1, 2, 3, 4);
  r.Union(CKivRect(-1, 3, 2, 8));
  ExpectRect(r, -1, 2, 3, 8);
}

// The sum is divided, not shifted: -5 / 2 gives -2, where a right shift would give -3.
TEST(KivGeometry, CenterPointTruncatesTowardsZero) {
  struct Case {
    CKivRect rect;
    int x, y;
  } cases[] = {{{-5, -5, 0, 0}, -2, -2}, {{0, 0, 5, 5}, 2, 2}, {{-3, 1, 4, 2}, 0, 1}};
  for (const Case& c : cases) {
    CKivPoint center = c.rect.CenterPoint();
    EXPECT_EQ(c.x, center.x);
    EXPECT_EQ(c.y, center.y);
  }
}

// The low half is x and the high half is y, each read as a signed 16-bit number: 0xFFFF0001 gives
// x = 1 and y = -1.
TEST(KivGeometry, PackedPointSignExtendsEachHalf) {
  struct Case {
    unsigned long packed;
    int x, y;
  } cases[] = {{0xFFFF0001ul, 1, -1}, {0x0001FFFFul, -1, 1}, {0x80007FFFul, 32767, -32768}, {0, 0, 0}};
  for (const Case& c : cases) {
    CKivPoint p(static_cast<long>(c.packed));
    EXPECT_EQ(c.x, p.x) << std::hex << c.packed;
    EXPECT_EQ(c.y, p.y) << std::hex << c.packed;
  }
  // A message parameter on the 64-bit build: only its low 32 bits carry the point.
  LPARAM param = static_cast<LPARAM>(0x12345678FFFE0003ll);
  // Cutting to DWORD first drops the upper half; the remaining 0xFFFE0003 gives 3 and -2.
  CKivPoint fromParam(static_cast<long>(static_cast<DWORD>(param)));
  EXPECT_EQ(3, fromParam.x);
  EXPECT_EQ(-2, fromParam.y);
}

TEST(KivGeometry, SizeFromRectAndComparison) {
  RECT r = {1, 2, 11, 22};
  CKivSize size(r);
  EXPECT_EQ(10, size.cx);
  EXPECT_EQ(20, size.cy);
  SIZE same = {10, 20}, other = {10, 21};
  EXPECT_TRUE(size == same);
  EXPECT_TRUE(size != other);
  EXPECT_TRUE(CKivRect(r).GetSize() == same);
}

TEST(KivGeometry, ConstructorsFromPointsAndSize) {
  POINT topLeft = {3, 4}, bottomRight = {7, 9};
  SIZE size = {10, 20};
  ExpectRect(CKivRect(topLeft, size), 3, 4, 13, 24);
  ExpectRect(CKivRect(topLeft, bottomRight), 3, 4, 7, 9);
  EXPECT_EQ(4, CKivRect(topLeft, bottomRight).Width());
  EXPECT_EQ(5, CKivRect(topLeft, bottomRight).Height());
}

// Width 30 and height 50 must survive each move, so right and bottom follow: -5 + 30 = 25 and 100
// + 50 = 150.
TEST(KivGeometry, MovesKeepTheSize) {
  CKivRect r(10, 20, 40, 70);
  r.MoveToXY(-5, 100);
  ExpectRect(r, -5, 100, 25, 150);
  r.MoveToX(0);
  ExpectRect(r, 0, 100, 30, 150);
  r.MoveToY(0);
  ExpectRect(r, 0, 0, 30, 50);
  POINT p = {7, 8};
  r.MoveToXY(p);
  ExpectRect(r, 7, 8, 37, 58);
  r.Offset(-7, -8);
  ExpectRect(r, 0, 0, 30, 50);
  r.Offset(5, 5);
  r.ResetOffset();
  ExpectRect(r, 0, 0, 30, 50);
}

TEST(KivGeometry, InflateAndDeflate) {
  CKivRect r(10, 20, 40, 70);
  // The four amounts belong to left, top, right and bottom, and each pushes its side outwards: 10
  // - 1, 20 - 2, 40 + 3, 70 + 4. Deflate with the same amounts undoes it.
  r.Inflate(1, 2, 3, 4);
  ExpectRect(r, 9, 18, 43, 74);
  r.Deflate(1, 2, 3, 4);
  ExpectRect(r, 10, 20, 40, 70);
  r.Inflate(5, 6);
  ExpectRect(r, 5, 14, 45, 76);
  r.Deflate(5, 6);
  ExpectRect(r, 10, 20, 40, 70);
  RECT by = {1, 1, 2, 2};
  r.Deflate(by);
  ExpectRect(r, 11, 21, 38, 68);
  r.Inflate(by);
  ExpectRect(r, 10, 20, 40, 70);
}

TEST(KivGeometry, NormalizeOrdersTheSides) {
  CKivRect r(40, 70, 10, 20);
  r.Normalize();
  ExpectRect(r, 10, 20, 40, 70);
  r.Empty();
  EXPECT_TRUE(r.IsNull());
}

// The types must add no data of their own: an extra field or a virtual function would change the
// size and stop the build at these assertions.
TEST(KivGeometry, PassesWhereTheWindowsStructureIsExpected) {
  CKivRect r(1, 2, 3, 4);
  RECT* raw = &r;
  EXPECT_TRUE(::IsRectEmpty(raw) == FALSE);
  static_assert(sizeof(CKivRect) == sizeof(RECT));
  static_assert(sizeof(CKivPoint) == sizeof(POINT));
  static_assert(sizeof(CKivSize) == sizeof(SIZE));
}

}  // namespace
