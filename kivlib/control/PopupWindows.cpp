#include "kivlib/control/PopupWindows.h"

namespace KivLib {

namespace {

TOOLTIPWINDOWMAKER g_toolTipWindowMaker = nullptr;
MENUWINDOWMAKER g_menuWindowMaker = nullptr;

}  // namespace

void SetToolTipWindowMaker(TOOLTIPWINDOWMAKER maker) { g_toolTipWindowMaker = maker; }
TOOLTIPWINDOWMAKER GetToolTipWindowMaker() { return g_toolTipWindowMaker; }
void SetMenuWindowMaker(MENUWINDOWMAKER maker) { g_menuWindowMaker = maker; }
MENUWINDOWMAKER GetMenuWindowMaker() { return g_menuWindowMaker; }

}  // namespace KivLib
