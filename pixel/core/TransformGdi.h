// Drawing a 32-bit bitmap onto a device context through a transform: rotated in its plane about a
// point, turned in perspective by three angles, and the perspective flip of a window animation.
// Each renders into a temporary DIB section and alpha-blends it onto the DC; the source is stamped
// A8R8G8B8 in place. A null source draws nothing.
#pragma once

#include "pixel/core/Bitmap.h"
#include "pixel/core/PixelWindows.h"

namespace KivLib {

// Rotates the source by `angle` degrees about (cx, cy), which stays in place, and blends the
// source rectangle of the result onto the destination rectangle (stretched when they differ).
// Whatever turns out of the source's own bounds is cut off.
void RotateBitmapToDC(HDC dc, const RECT& dest, XBITMAP* source, const RECT& source_rect, double cx,
                      double cy, double angle);
// The same about the source point (sx, sy), which lands on (dest_x, dest_y) of a surface of the
// source rectangle's size.
void RotateBitmapToDCEx(HDC dc, const RECT& dest, int dest_x, int dest_y, XBITMAP* source,
                        const RECT& source_rect, double sx, double sy, double angle);
// Turns the source about X, Y and Z (degrees) around (cx, cy) in a surface sized for the in-plane
// turn, centred in a larger destination and squeezed into a smaller one.
void Rotate3DBitmapToDC(HDC dc, const RECT& dest, XBITMAP* source, double cx, double cy, double angle_x,
                        double angle_y, double angle_z);
// The window flip: the turned source centred in a surface at least its size, stretched over the
// destination.
void FlipBitmapToDC(HDC dc, const RECT& dest, XBITMAP* source, double cx, double cy, double angle_x,
                    double angle_y, double angle_z);

}  // namespace KivLib
