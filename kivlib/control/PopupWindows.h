// The popup windows a paint manager opens for the controls it hosts: the tooltip and the menu.
// Their families build them and register a maker at the library's start-up; until then no such
// window opens. Each window answers the paint manager and the button through the interface here.
#pragma once

#include "kivlib/core/Platform.h"

namespace KivLib {

class CControlUI;
class CKivWnd;
class CMenuUI;
class CToolTipWndUI;

class IToolTipWindowUI {
 public:
  virtual CToolTipWndUI* GetPopupToolTip() = 0;
  virtual HWND GetPopupToolTipHWND() const = 0;
  virtual bool IsPopupToolTipTemplate(const wchar_t* name) const = 0;
  virtual void ShowPopupToolTip(CControlUI* control) = 0;
  virtual void HidePopupToolTip() = 0;
  virtual void ClosePopupToolTip() = 0;
  virtual void PausePopupToolTip(bool pause) = 0;
  virtual DWORD GetPopupToolTipDelay() const = 0;
  virtual bool IsPopupToolTipOwner(CControlUI* control) const = 0;

 protected:
  ~IToolTipWindowUI() = default;
};

class IMenuWindowUI {
 public:
  virtual CMenuUI* GetPopupMenu() = 0;
  // From the named menu, or from the menu layout template when the name is null.
  virtual bool LoadPopupMenu(const wchar_t* menuName) = 0;
  // A menu that failed to load has no window: this frees it.
  virtual void DiscardPopupMenu() = 0;
  virtual void ShowPopupMenu(POINT screen) = 0;
  // Shows the menu aligned to the anchor as a button's drop-down menu is.
  virtual void ShowPopupMenuAligned(unsigned int alignType, POINT offset, POINT anchor) = 0;

 protected:
  ~IMenuWindowUI() = default;
};

// A tooltip window for the control, showing the named template.
using TOOLTIPWINDOWMAKER = IToolTipWindowUI* (*)(CControlUI* control, const wchar_t* templateName);
// A menu window owned by the control, read from the menu file (empty: the control's window's).
using MENUWINDOWMAKER = IMenuWindowUI* (*)(CControlUI* control, const wchar_t* menuFile);

// Told when a control or a window goes (one of the two is null): every menu it owns, or a window's
// controls own, closes at once and keeps no pointer to it, since a menu's own final message can
// come after its owner is gone.
using MENUOWNERGONEFUNC = void (*)(const CControlUI* control, const CKivWnd* window);

void SetToolTipWindowMaker(TOOLTIPWINDOWMAKER maker);
TOOLTIPWINDOWMAKER GetToolTipWindowMaker();
void SetMenuWindowMaker(MENUWINDOWMAKER maker);
MENUWINDOWMAKER GetMenuWindowMaker();
void SetMenuOwnerGoneFunction(MENUOWNERGONEFUNC function);
// CKivWnd::EndOwnedWindows calls this, for every owner that goes.
void ForgetMenuOwner(const CControlUI* control, const CKivWnd* window);

}  // namespace KivLib
