/*
 * Implements value arithmetic on sizes, points and rectangles directly in the fields inherited
 * from the Windows structures. Edges are plain integers: nothing is clamped or reordered unless
 * Normalize is called, so a rectangle may be inverted after an edit. The shorter overloads of
 * Inflate, Deflate and MoveToXY forward to one full version, so a change there reaches them all.
 */
#include "kivlib/core/KivGeometry.h"

namespace KivLib {

CKivSize::CKivSize() : SIZE{0, 0} {}
CKivSize::CKivSize(const SIZE& size) : SIZE(size) {}
CKivSize::CKivSize(int width, int height) : SIZE{width, height} {}
CKivSize::CKivSize(const RECT& rect) : SIZE{rect.right - rect.left, rect.bottom - rect.top} {}

CKivSize& CKivSize::operator=(const SIZE& size) {
  cx = size.cx;
  cy = size.cy;
  return *this;
}

bool CKivSize::operator==(const SIZE& size) const { return cx == size.cx && cy == size.cy; }
bool CKivSize::operator!=(const SIZE& size) const { return !(*this == size); }

CKivPoint::CKivPoint() : POINT{0, 0} {}
CKivPoint::CKivPoint(const POINT& point) : POINT(point) {}
CKivPoint::CKivPoint(int x, int y) : POINT{x, y} {}
// Each half goes through short so that its top bit extends into the sign: 0x0005FFFB gives x = -5
// and y = 5, as happens with a monitor left of the primary one.
CKivPoint::CKivPoint(long packed)
    : POINT{static_cast<short>(packed & 0xFFFF), static_cast<short>((packed >> 16) & 0xFFFF)} {}

CKivPoint& CKivPoint::operator=(const POINT& point) {
  x = point.x;
  y = point.y;
  return *this;
}

CKivRect::CKivRect() : RECT{0, 0, 0, 0} {}
CKivRect::CKivRect(const RECT& rect) : RECT(rect) {}
CKivRect::CKivRect(const POINT& topLeft, const SIZE& size)
    : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
CKivRect::CKivRect(const POINT& topLeft, const POINT& bottomRight)
    : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}
CKivRect::CKivRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}

int CKivRect::Width() const { return right - left; }
int CKivRect::Height() const { return bottom - top; }
CKivSize CKivRect::GetSize() const { return CKivSize(Width(), Height()); }
// Division truncates toward zero, so edges 0 and 5 give 2, while -5 and 0 give -2.
CKivPoint CKivRect::CenterPoint() const { return CKivPoint((left + right) / 2, (top + bottom) / 2); }

void CKivRect::Empty() { left = top = right = bottom = 0; }
bool CKivRect::IsNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
// An inverted rectangle counts as empty too, not just one without extent.
bool CKivRect::IsEmpty() const { return IsNull() || left >= right || top >= bottom; }

// The extent tests must run before right and bottom change. {0,0,0,0} joined with {10,10,20,20}
// gives {10,10,20,20}, because the zero left and top are replaced rather than kept as minimums.
void CKivRect::Join(const RECT& r) {
  if (left == right || r.left < left) left = r.left;
  if (top == bottom || r.top < top) top = r.top;
  if (r.right > right) right = r.right;
  if (r.bottom > bottom) bottom = r.bottom;
}

// UnionRect ignores an empty source rectangle, whereas Join takes in its coordinates.
void CKivRect::Union(const RECT& r) { ::UnionRect(this, this, &r); }

void CKivRect::ResetOffset() { Offset(-left, -top); }

void CKivRect::Normalize() {
  if (right < left) {
    LONG swap = left;
    left = right;
    right = swap;
  }
  if (bottom < top) {
    LONG swap = top;
    top = bottom;
    bottom = swap;
  }
}

void CKivRect::Offset(int dx, int dy) {
  left += dx;
  right += dx;
  top += dy;
  bottom += dy;
}
void CKivRect::Inflate(int dx, int dy) { Inflate(dx, dy, dx, dy); }
void CKivRect::Deflate(int dx, int dy) { Deflate(dx, dy, dx, dy); }
void CKivRect::Inflate(const RECT& r) { Inflate(r.left, r.top, r.right, r.bottom); }
void CKivRect::Deflate(const RECT& r) { Deflate(r.left, r.top, r.right, r.bottom); }

void CKivRect::Inflate(int l, int t, int r, int b) {
  left -= l;
  top -= t;
  right += r;
  bottom += b;
}

// Nothing stops the edges from crossing: {0,0,10,10} deflated by 6 on each side becomes {6,6,4,4},
// which IsEmpty reports as empty.
void CKivRect::Deflate(int l, int t, int r, int b) { Inflate(-l, -t, -r, -b); }

// The right edge moves first because the shift is measured from the old left: edges 10 and 30
// moved to 50 become 50 and 70.
void CKivRect::MoveToX(int x) {
  right += x - left;
  left = x;
}

void CKivRect::MoveToY(int y) {
  bottom += y - top;
  top = y;
}

void CKivRect::MoveToXY(const POINT& point) { MoveToXY(point.x, point.y); }

void CKivRect::MoveToXY(int x, int y) {
  MoveToX(x);
  MoveToY(y);
}

CKivRect& CKivRect::operator=(const RECT& rect) {
  left = rect.left;
  top = rect.top;
  right = rect.right;
  bottom = rect.bottom;
  return *this;
}

bool CKivRect::operator==(const RECT& rect) const {
  return left == rect.left && top == rect.top && right == rect.right && bottom == rect.bottom;
}

bool CKivRect::operator!=(const RECT& rect) const { return !(*this == rect); }

}  // namespace KivLib
