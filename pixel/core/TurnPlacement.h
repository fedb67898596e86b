// The sums behind the rotating, turning and flipping device-context entry points: how large a
// picture becomes when it is rotated in its plane or turned in perspective, how large their
// temporary surface is made, where the picture lands in it, and where the surface is blended.
#pragma once

#include <cstdint>

#include "pixel/core/Blit.h"

namespace KivLib {

// Degrees to radians with pi cut to 3.1415926535: turns about X and Y use it as it is, the turn in
// the plane negated (y grows downwards, so a positive angle turns counter-clockwise on screen).
inline constexpr double IPIX_DEGREE = 0.017453292519444445;

// A double truncated toward zero and held to the int32 range (NaN gives 0).
int32_t TruncateToInt32(double value);

// The box of a rect.right - rect.left by rect.bottom - rect.top picture rotated in its plane by
// `angle` degrees about (cx, cy), relative to that centre; each edge truncated toward zero.
XRECT* RotatedBounds(const XRECT* rect, double cx, double cy, XRECT* out, double angle);

// The box of a w x h picture turned about X, then Y, then Z around (cx, cy) and seen in perspective
// from 2 x max(w, h) away, relative to the centre; each edge truncated toward zero.
XRECT* PerspectiveBounds(int32_t width, int32_t height, double cx, double cy, double angle_x, double angle_y,
                         double angle_z, XRECT* out);

// One entry point's temporary surface: its size, the point of it on which the source point is
// drawn, and the destination rectangle onto which the whole surface is blended.
struct XTURNPLACEMENT {
  int32_t surface_width;
  int32_t surface_height;
  double dest_x;
  double dest_y;
  XRECT blend;
};

// Rotate3DBitmapToDC: the surface fits the picture rotated by the in-plane angle about its integer
// middle; it is centred in a larger destination and squeezed into a smaller one.
void PlaceTurnedBitmap(int32_t width, int32_t height, const XRECT& dest, double angle_z, XTURNPLACEMENT* out);

// FlipBitmapToDC: the surface is at least the picture's size, the picture centred in it, and the
// whole surface is stretched onto the destination.
void PlaceFlippedBitmap(int32_t width, int32_t height, const XRECT& dest, double cx, double cy,
                        double angle_x, double angle_y, double angle_z, XTURNPLACEMENT* out);

}  // namespace KivLib
