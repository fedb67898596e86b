// The paint manager opening the window's context menu and tooltip. The menu and tooltip windows
// are made by their families' registered makers and driven through their interfaces.
#include "kivlib/control/PanelUI.h"
#include "kivlib/control/PopupWindows.h"
#include "kivlib/window/PaintManager.h"

namespace KivLib {

namespace {

// The control's own menu text, else, when it uses its parent's menu, the nearest ancestor's.
const wchar_t* InheritedMenuText(CControlUI* control, const wchar_t* (CControlUI::*getter)() const) {
  const wchar_t* text = (control->*getter)();
  // The control's own text wins whether or not it uses its parent's menu. Only a null pointer
  // counts as absent, so an empty string ends the search as well.
  if (text || !control->IsUseParentMenu()) return text;
  // The walk goes up to the root and does not ask the ancestors whether they use their parent's
  // menu: if the parent has none and the grandparent has one, the grandparent's is taken.
  for (CControlUI* parent = control->GetParent(); parent; parent = parent->GetParent()) {
    if ((text = (parent->*getter)()) != nullptr) return text;
  }
  return nullptr;
}

}  // namespace

CMenuUI* CPaintManager::OpenMenu(CControlUI* control, const wchar_t* menuFile, const wchar_t* menuName) {
  m_pMenu = nullptr;
  m_pMenuWindow = nullptr;
  MENUWINDOWMAKER make = GetMenuWindowMaker();
  // Having no registered maker ends the same way as a maker that returns nothing: null, with both
  // menu members cleared.
  IMenuWindowUI* menu = make ? make(control, menuFile) : nullptr;
  if (!menu) return nullptr;
  m_pMenu = menu->GetPopupMenu();
  m_pMenuWindow = menu;
  if (!menu->LoadPopupMenu(menuName)) {
    // A menu that failed to load has no window and is ours to free.
    CloseMenu();
    menu->DiscardPopupMenu();
    return nullptr;
  }
  // The control is marked only once the menu has loaded. It may be null, since the overload that
  // takes a menu name does not check it.
  if (control) control->SetMenuShown(true);
  return m_pMenu;
}

CMenuUI* CPaintManager::CreateMenu(CControlUI* control, const wchar_t* menuFile, const wchar_t* menuName) {
  m_pMenu = nullptr;
  m_pMenuWindow = nullptr;
  // Only the name is required; a null file is handed on to the maker.
  if (!menuName) return nullptr;
  return OpenMenu(control, menuFile, menuName);
}

CMenuUI* CPaintManager::CreateMenu(CControlUI* control) {
  m_pMenu = nullptr;
  m_pMenuWindow = nullptr;
  if (!control) return nullptr;
  // Name and file are looked up separately, so they can come from different ancestors.
  const wchar_t* menuName = InheritedMenuText(control, &CControlUI::GetMenuName);
  const wchar_t* menuFile = InheritedMenuText(control, &CControlUI::GetMenuFile);
  return OpenMenu(control, menuFile, menuName);
}

bool CPaintManager::ShowControlMenu(CControlUI* control, POINT screen) {
  if (!CreateMenu(control)) return false;
  // A non-null result from CreateMenu means OpenMenu has set m_pMenuWindow, so it needs no test
  // here.
  m_pMenuWindow->ShowPopupMenu(screen);
  return true;
}

IToolTipWindowUI* CPaintManager::LiveToolTip() {
  // The tooltip window can be destroyed without this class being told. Testing the handle first
  // means a dead tooltip is forgotten without calling into it, which is why the other tooltip
  // methods get their pointer through here.
  if (m_pToolTip && !::IsWindow(m_hToolTipWnd)) ForgetToolTip();
  return m_pToolTipWindow;
}

void CPaintManager::ForgetToolTip() {
  // The three members describe one tooltip and must be reset together. Nothing is destroyed here.
  m_pToolTip = nullptr;
  m_pToolTipWindow = nullptr;
  m_hToolTipWnd = nullptr;
}

CToolTipWndUI* CPaintManager::GetToolTip() {
  LiveToolTip();
  return m_pToolTip;
}

CToolTipWndUI* CPaintManager::CreateToolTip(CControlUI* control) {
  TOOLTIPWINDOWMAKER make = GetToolTipWindowMaker();
  // A live tooltip is kept and returned as it is, whatever the control's template; ShowToolTip
  // does the template check before it gets here.
  if (!LiveToolTip() && control && make) {
    if (IToolTipWindowUI* tip = make(control, control->GetToolTipTemplate())) {
      m_pToolTipWindow = tip;
      m_pToolTip = tip->GetPopupToolTip();
      // Kept for LiveToolTip, which judges by this handle whether the two pointers may still be
      // used.
      m_hToolTipWnd = tip->GetPopupToolTipHWND();
    }
  }
  return m_pToolTip;
}

void CPaintManager::CloseToolTip() {
  if (IToolTipWindowUI* tip = LiveToolTip()) tip->ClosePopupToolTip();
  ForgetToolTip();
}

void CPaintManager::HideToolTip() {
  if (IToolTipWindowUI* tip = LiveToolTip()) tip->HidePopupToolTip();
}

void CPaintManager::ShowToolTip(CControlUI* control) {
  if (!control) return;
  if (IToolTipWindowUI* tip = LiveToolTip()) {
    // A tooltip built from another template can't be reused. Closing it makes the next lookup
    // return null, so control falls through to CreateToolTip with the new template.
    if (!tip->IsPopupToolTipTemplate(control->GetToolTipTemplate())) CloseToolTip();
  }
  if (IToolTipWindowUI* tip = LiveToolTip()) {
    tip->ShowPopupToolTip(control);
    return;
  }
  if (CreateToolTip(control)) m_pToolTipWindow->ShowPopupToolTip(control);
}

void CPaintManager::PauseToolTip(bool pause) {
  if (IToolTipWindowUI* tip = LiveToolTip()) tip->PausePopupToolTip(pause);
}

DWORD CPaintManager::GetToolTipDelay() {
  IToolTipWindowUI* tip = LiveToolTip();
  // Without a live tooltip to ask, the default hover time applies.
  return tip ? tip->GetPopupToolTipDelay() : kDefaultHoverTime;
}

bool CPaintManager::IsToolTipOwner(CControlUI* control) {
  IToolTipWindowUI* tip = LiveToolTip();
  return tip && tip->IsPopupToolTipOwner(control);
}

}  // namespace KivLib
