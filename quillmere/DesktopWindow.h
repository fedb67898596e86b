// The base of the desktop calendar window: what its menus, the main frame, the control commands
// and the companion check read of it, and the two menu hooks that the skin frame managers call.
#pragma once

#include "kivlib/window/KivWnd.h"

class CMainFrame;
namespace KivLib {
class CMenuItemUI;
}  // namespace KivLib

// 0 normal, 1 topmost, 2 embedded in the desktop; any other value behaves as normal.
enum DesktopDisplayMode : int {
  DISPLAYMODE_NORMAL = 0,
  DISPLAYMODE_TOPMOST = 1,
  DISPLAYMODE_EMBEDDED = 2,
};

// 0 normal, 1 click-through, 2 fixed in place; any other value is kept and does nothing.
enum DesktopMouseMode : int {
  MOUSEMODE_NORMAL = 0,
  MOUSEMODE_CLICKTHROUGH = 1,
  MOUSEMODE_FIXED = 2,
};

class CDesktopWindow : public KivLib::CKivWnd {
 public:
  explicit CDesktopWindow(CMainFrame* frame);

  virtual bool MenuCommand(unsigned id);
  virtual bool MenuItemInit(KivLib::CMenuItemUI* item);

  int m_nDisplayMode;
  int m_nMouseMode;
  // The caption rectangle as it was before fixed mode took it away.
  RECT m_rcSavedCaption;
  KivLib::CKivString m_strSkinName;
  CMainFrame* m_pMainFrame;
};
