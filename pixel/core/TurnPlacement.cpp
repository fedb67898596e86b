/*
 * Works out the temporary surface for a turned picture. The four corners are taken relative to the
 * turning centre, rotated or projected, and reduced to a truncated integer box; the placement
 * functions derive surface size, landing point and blend rectangle from that box. Sizes are
 * subtracted as doubles and clamped, so extreme rectangles cannot overflow an int32.
 */
#include "pixel/core/TurnPlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace KivLib {

namespace {

struct Corner {
  double x, y;
};

// Truncation pulls fractional edges towards the centre: a 100 x 100 picture turned 45 degrees
// about its middle spans -70.7 to 70.7, gives -70 to 70 and so measures 140.
XRECT* BoundsOf(const Corner (&corners)[4], XRECT* out) {
  double min_x = corners[0].x, max_x = corners[0].x, min_y = corners[0].y, max_y = corners[0].y;
  for (const Corner& c : corners) {
    min_x = std::min(min_x, c.x);
    max_x = std::max(max_x, c.x);
    min_y = std::min(min_y, c.y);
    max_y = std::max(max_y, c.y);
  }
  *out = {TruncateToInt32(min_x), TruncateToInt32(min_y), TruncateToInt32(max_x), TruncateToInt32(max_y)};
  return out;
}

int32_t WidthOf(const XRECT& r) { return TruncateToInt32(static_cast<double>(r.right) - r.left); }
int32_t HeightOf(const XRECT& r) { return TruncateToInt32(static_cast<double>(r.bottom) - r.top); }

}  // namespace

int32_t TruncateToInt32(double value) {
  // A NaN would pass through std::clamp, and converting it to an integer is undefined.
  if (std::isnan(value)) return 0;
  return static_cast<int32_t>(std::clamp(value, double{INT32_MIN}, double{INT32_MAX}));
}

XRECT* RotatedBounds(const XRECT* rect, double cx, double cy, XRECT* out, double angle) {
  const double w = static_cast<double>(rect->right) - rect->left,
               h = static_cast<double>(rect->bottom) - rect->top;
  Corner corners[4] = {{-cx, -cy}, {-cx, h - cy}, {w - cx, h - cy}, {w - cx, -cy}};
  if (angle != 0) {
    const double t = angle * -IPIX_DEGREE, c = std::cos(t), s = std::sin(t);
    // Both sums are evaluated before the assignment, so the second still reads the old p.x.
    for (Corner& p : corners) p = {p.x * c - p.y * s, p.x * s + p.y * c};
  }
  return BoundsOf(corners, out);
}

XRECT* PerspectiveBounds(int32_t width, int32_t height, double cx, double cy, double angle_x, double angle_y,
                         double angle_z, XRECT* out) {
  const double a = angle_x * IPIX_DEGREE, b = angle_y * IPIX_DEGREE, g = angle_z * -IPIX_DEGREE;
  const double d = 2.0 * (width > height ? width : height);
  Corner corners[4] = {{-cx, -cy}, {-cx, height - cy}, {width - cx, height - cy}, {width - cx, -cy}};
  for (Corner& p : corners) {
    const double y1 = p.y * std::cos(a), z1 = p.y * std::sin(a);
    const double x2 = p.x * std::cos(b) + z1 * std::sin(b), z2 = z1 * std::cos(b) - p.x * std::sin(b);
    const double x3 = x2 * std::cos(g) - y1 * std::sin(g), y3 = x2 * std::sin(g) + y1 * std::cos(g);
    // The Z turn leaves depth alone, so z2 still holds. With the centre inside the picture no
    // corner is farther from it than the diagonal, about 1.42 times the longer side at most, so z2
    // + d stays positive. For 100 x 100 turned 90 degrees about Y, d is 200 and the edges at depth
    // 50 and -50 scale by 0.8 and 1.33.
    p = {x3 * d / (z2 + d), y3 * d / (z2 + d)};
  }
  return BoundsOf(corners, out);
}

void PlaceTurnedBitmap(int32_t width, int32_t height, const XRECT& dest, double angle_z,
                       XTURNPLACEMENT* out) {
  const XRECT whole = {0, 0, width, height};
  XRECT box;
  RotatedBounds(&whole, width / 2, height / 2, &box, angle_z);
  const int32_t bw = WidthOf(box), bh = HeightOf(box);
  const int32_t dw = WidthOf(dest), dh = HeightOf(dest);
  // A box 140 wide in a destination 200 wide starts 30 in; in one 100 wide it starts at 0 and is
  // squeezed to 100.
  const int32_t ox = dw > bw ? (dw - bw) / 2 : 0, oy = dh > bh ? (dh - bh) / 2 : 0;
  out->surface_width = bw;
  out->surface_height = bh;
  // The box is relative to the centre, so its negated left edge is the centre's position on the
  // surface: -70 gives 70.
  out->dest_x = -static_cast<double>(box.left);
  out->dest_y = -static_cast<double>(box.top);
  out->blend = {dest.left + ox, dest.top + oy, dest.left + ox + std::min(dw, bw),
                dest.top + oy + std::min(dh, bh)};
}

void PlaceFlippedBitmap(int32_t width, int32_t height, const XRECT& dest, double cx, double cy,
                        double angle_x, double angle_y, double angle_z, XTURNPLACEMENT* out) {
  XRECT box;
  if (angle_x == 0 && angle_y == 0) {
    const XRECT whole = {0, 0, width, height};
    RotatedBounds(&whole, cx, cy, &box, angle_z);
  } else {
    PerspectiveBounds(width, height, cx, cy, angle_x, angle_y, angle_z, &box);
  }
  // Never smaller than the unturned picture: that Y turn of 90 degrees has a box 0 x 132, so the
  // surface is 100 x 132 and oy is 16.
  const int32_t tw = std::max(WidthOf(box), width), th = std::max(HeightOf(box), height);
  const int32_t ox = (tw - width) / 2, oy = (th - height) / 2;
  out->surface_width = tw;
  out->surface_height = th;
  out->dest_x = ox + cx;
  out->dest_y = oy + cy;
  out->blend = dest;
}

}  // namespace KivLib
