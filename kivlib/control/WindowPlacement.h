// What the popup windows and the dialogs share to place themselves: the window they centre on,
// the rules that put them beside their owner control, and the link of their resources to the
// owner's. The work areas they open on are kivlib/window/WorkArea.h's.
#pragma once

#include "kivlib/window/KivWnd.h"

namespace KivLib {

// One rule of an alignment table: where x and y go relative to the owner control's screen
// rectangle l, t, r, b and the window's width w and height h.
struct tagALIGNRULE {
  enum X : unsigned char { LEFT, RIGHT_MINUS_W, LEFT_MINUS_W, RIGHT };
  enum Y : unsigned char {
    TOP,
    TOP_MINUS_H,
    BOTTOM,
    BOTTOM_MINUS_H,
    // t, or the work area's bottom - h when the window would pass it.
    TOP_RAISED_TO_FIT,
    // b, or t - h when the window would pass the work area's bottom.
    BOTTOM_ELSE_ABOVE,
  };
  X x;
  Y y;
};

POINT ApplyAlignRule(const tagALIGNRULE& rule, const RECT& owner, int w, int h, const RECT& work);

// The window to centre on: the one showing the owner control, the parent window, the owner
// handle, the Win32 parent; null when there is none.
HWND GetCentringReference(CKivWnd& window);

// Makes `parent` the parent of `mine` unless that would close a loop of parents.
void AdoptParentResources(CResourceManager& mine, CResourceManager* parent);

}  // namespace KivLib
