// The work areas windows open on. A menu, pop-up or tooltip opens on the monitor of the point or
// the rectangle it opens at, as TrackPopupMenu does, never on its owner's, which may be a hidden
// window or one that spans the whole desktop; a dialog opens on the monitor of the window the user
// works with. Every window that places itself asks here.
#pragma once

#include "kivlib/core/Platform.h"

namespace KivLib {

// The work area of the primary monitor.
RECT GetPrimaryWorkArea();

// The work area of the monitor that holds the point, else of the one nearest to it.
RECT GetWorkAreaAtPoint(POINT point);

// The work area of the monitor that shares most of the rectangle, else of the one nearest to it.
RECT GetWorkAreaOfRect(const RECT& rect);

// The work area of the monitor that shares most of the window, else of the one nearest to it; the
// primary monitor's for no window.
RECT GetWorkAreaOfWindow(HWND window);

// Where a window of the size, opened with its top-left corner at the point, stands so that it lies
// whole on the work area. One that would pass the bottom opens upwards from the point and one that
// would pass the right edge leftwards; a window opened beside an opener (a sub-menu beside its
// item, the point being the item's top-right corner) then ends level with the opener's bottom and
// opens left of it. What still passes an edge afterwards (a point outside the work area, over a
// taskbar) is pushed back onto it, the left and top edges last, so that a window larger than the
// work area shows its top-left part.
POINT FitOnWorkArea(POINT point, SIZE size, const RECT& work, SIZE opener = SIZE{0, 0});

}  // namespace KivLib
