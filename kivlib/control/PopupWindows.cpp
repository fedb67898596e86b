/*
 * Holds the function pointers through which popup tooltips and menus are made and menu owners are
 * reported gone; all start null, so users of the getters must check the result, while
 * ForgetMenuOwner does nothing until a function is set.
 */
#include "kivlib/control/PopupWindows.h"

namespace KivLib {

namespace {

TOOLTIPWINDOWMAKER g_toolTipWindowMaker = nullptr;
MENUWINDOWMAKER g_menuWindowMaker = nullptr;
MENUOWNERGONEFUNC g_menuOwnerGone = nullptr;

}  // namespace

void SetToolTipWindowMaker(TOOLTIPWINDOWMAKER maker) { g_toolTipWindowMaker = maker; }
TOOLTIPWINDOWMAKER GetToolTipWindowMaker() { return g_toolTipWindowMaker; }
void SetMenuWindowMaker(MENUWINDOWMAKER maker) { g_menuWindowMaker = maker; }
MENUWINDOWMAKER GetMenuWindowMaker() { return g_menuWindowMaker; }
void SetMenuOwnerGoneFunction(MENUOWNERGONEFUNC function) { g_menuOwnerGone = function; }

void ForgetMenuOwner(const CControlUI* control, const CKivWnd* window) {
  if (g_menuOwnerGone) g_menuOwnerGone(control, window);
}

}  // namespace KivLib
