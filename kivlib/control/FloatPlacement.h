// The arithmetic of float placement, kept free of controls so that each rule can be checked on
// its own: where a float rectangle lands in its parent's work area, how far a drag may move, and
// the edges of a control placed relative to others.
#pragma once

#include "kivlib/core/Platform.h"

namespace KivLib {

// A scaled value: value x percent / 100, truncated toward zero; 0 and 100 leave it.
int ScaleByZoom(int value, int percent);

// The rectangle of a float control. floatRect is the control's "floatpos": left and top are
// offsets from the work area's corner; a positive right (bottom) is a width (height), 0 takes the
// fixed size or runs to the work area's edge, and a negative one is a distance from that edge.
// zoomX and zoomY of 0 mean 100.
RECT CalcFloatRect(const RECT& floatRect, int zoomX, int zoomY, const RECT& workRect, const RECT& floatMargin,
                   SIZE fixedSize);

// The drag offset limited to an area: the moved rectangle is kept inside the limit where the two
// meet; when they do not meet, the raw offset stands.
POINT LimitFloatMoveOffset(const RECT& controlRect, POINT offset, const RECT& limit);

// One axis of a relative placement. hasNear/hasFar say which references exist; near and far are
// their chosen edges. Without either reference, or when the missing side needs a fixed size of 0,
// the result is false.
bool CalcRelativeEdges(bool hasNear, int nearEdge, bool hasFar, int farEdge, int fixedSize, int& low,
                       int& high);

// The edge of a rectangle picked by a relative edge type: 0 left, 1 top, 2 right, 3 bottom.
int RectEdge(const RECT& rect, BYTE type);

}  // namespace KivLib
