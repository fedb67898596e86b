/*
 * Works out placements in plain integers, one axis at a time and without shared state. For a float
 * rectangle the near edges come first, because FloatFarEdge measures a width or height from them;
 * the drag limit and the relative edges are separate calculations.
 */
#include "kivlib/control/FloatPlacement.h"

namespace KivLib {

int ScaleByZoom(int value, int percent) {
  if (percent == 0 || percent == 100 || value == 0) return value;
  // Widened before multiplying so that a large value cannot overflow int; 15 at 150 percent gives
  // 22.
  return int((long long)value * percent / 100);
}

namespace {

// One axis of CalcFloatRect: the far edge from the near one.
int FloatFarEdge(int nearEdge, int given, int fixed, int zoom, int workFar, int marginFar) {
  if (given > 0) return nearEdge + ScaleByZoom(given, zoom);
  if (given == 0) return fixed != 0 ? nearEdge + ScaleByZoom(fixed, zoom) : workFar - marginFar;
  // given is negative here, so it moves the edge inward: -10 at 150 percent, work edge 400 and
  // margin 5 give 380.
  return workFar - marginFar + ScaleByZoom(given, zoom);
}

}  // namespace

RECT CalcFloatRect(const RECT& floatRect, int zoomX, int zoomY, const RECT& workRect, const RECT& floatMargin,
                   SIZE fixedSize) {
  if (zoomX == 0) zoomX = 100;
  if (zoomY == 0) zoomY = 100;
  RECT rc;
  rc.left = workRect.left + floatMargin.left + ScaleByZoom(floatRect.left, zoomX);
  rc.top = workRect.top + floatMargin.top + ScaleByZoom(floatRect.top, zoomY);
  rc.right = FloatFarEdge(rc.left, floatRect.right, fixedSize.cx, zoomX, workRect.right, floatMargin.right);
  rc.bottom =
      FloatFarEdge(rc.top, floatRect.bottom, fixedSize.cy, zoomY, workRect.bottom, floatMargin.bottom);
  return rc;
}

POINT LimitFloatMoveOffset(const RECT& controlRect, POINT offset, const RECT& limit) {
  RECT moved = controlRect;
  ::OffsetRect(&moved, offset.x, offset.y);
  RECT inside;
  if (!::IntersectRect(&inside, &moved, &limit)) return offset;
  // The offset that makes the moved rectangle's leading edge meet the intersection's.
  POINT limited;
  // Moving right, a control at 0 to 50 with offset 70 and limit 0 to 100 overlaps at 70 to 100, so
  // the offset becomes 100 - 50 = 50.
  limited.x = offset.x <= 0 ? inside.left - controlRect.left : inside.right - controlRect.right;
  limited.y = offset.y <= 0 ? inside.top - controlRect.top : inside.bottom - controlRect.bottom;
  return limited;
}

bool CalcRelativeEdges(bool hasNear, int nearEdge, bool hasFar, int farEdge, int fixedSize, int& low,
                       int& high) {
  // With both references the fixed size is ignored; on a false result low and high stay untouched.
  if (hasNear && hasFar) {
    low = nearEdge;
    high = farEdge;
    return true;
  }
  if (!hasNear && !hasFar) return false;
  if (fixedSize == 0) return false;
  if (hasNear) {
    low = nearEdge;
    high = nearEdge + fixedSize;
  } else {
    high = farEdge;
    low = farEdge - fixedSize;
  }
  return true;
}

int RectEdge(const RECT& rect, BYTE type) {
  switch (type) {
    case 1:
      return rect.top;
    case 2:
      return rect.right;
    case 3:
      return rect.bottom;
    default:
      return rect.left;
  }
}

}  // namespace KivLib
