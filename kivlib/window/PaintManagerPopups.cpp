// The paint manager opening the window's context menu and tooltip: the one place where the window
// layer reaches up to the menu and tooltip windows.
#include "kivlib/basic/ToolTipWndUI.h"
#include "kivlib/collection/MenuWndUI.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/window/PaintManager.h"

namespace KivLib {

namespace {

// The control's own menu text, else, when it uses its parent's menu, the nearest ancestor's.
const wchar_t* InheritedMenuText(CControlUI* control, const wchar_t* (CControlUI::*getter)() const) {
  const wchar_t* text = (control->*getter)();
  if (text || !control->IsUseParentMenu()) return text;
  for (CControlUI* parent = control->GetParent(); parent; parent = parent->GetParent()) {
    if ((text = (parent->*getter)()) != nullptr) return text;
  }
  return nullptr;
}

}  // namespace

CMenuUI* CPaintManager::CreateMenu(CControlUI* control, const wchar_t* menuFile, const wchar_t* menuName) {
  m_pMenu = nullptr;
  if (!menuName) return nullptr;
  CMenuWndUI* menu = new CMenuWndUI(control, menuFile);
  m_pMenu = menu;
  if (!menu->LoadMenuFromResource(menuName)) {
    // A menu that failed to load has no window and is ours to free.
    m_pMenu = nullptr;
    delete menu;
    return nullptr;
  }
  if (control) control->SetMenuShown(true);
  return m_pMenu;
}

CMenuUI* CPaintManager::CreateMenu(CControlUI* control) {
  m_pMenu = nullptr;
  if (!control) return nullptr;
  const wchar_t* menuName = InheritedMenuText(control, &CControlUI::GetMenuName);
  const wchar_t* menuFile = InheritedMenuText(control, &CControlUI::GetMenuFile);
  CMenuWndUI* menu = IsBufferEmpty(menuFile) ? new CMenuWndUI(control) : new CMenuWndUI(control, menuFile);
  m_pMenu = menu;
  const bool loaded = menuName ? menu->LoadMenuFromResource(menuName) : menu->LoadMenuLayoutTemplate(nullptr);
  if (!loaded) {
    m_pMenu = nullptr;
    delete menu;
    return nullptr;
  }
  control->SetMenuShown(true);
  return m_pMenu;
}

bool CPaintManager::ShowControlMenu(CControlUI* control, POINT screen) {
  CMenuUI* menu = CreateMenu(control);
  if (!menu) return false;
  menu->ShowMenu(screen);
  return true;
}

void CPaintManager::ReleaseMenuOwner(CControlUI* control) {
  if (m_pMenu && control && m_pMenu->GetMenuOwnerControl() == control) m_pMenu->SetMenuOwnerControl(nullptr);
}

CToolTipWndUI* CPaintManager::LiveToolTip() {
  if (m_pToolTip && !::IsWindow(m_hToolTipWnd)) ForgetToolTip();
  return m_pToolTip;
}

void CPaintManager::ForgetToolTip() {
  m_pToolTip = nullptr;
  m_hToolTipWnd = nullptr;
}

CToolTipWndUI* CPaintManager::GetToolTip() { return LiveToolTip(); }

CToolTipWndUI* CPaintManager::CreateToolTip(CControlUI* control) {
  if (!LiveToolTip() && control) {
    m_pToolTip = new CToolTipWndUI(control, control->GetToolTipTemplate());
    m_hToolTipWnd = m_pToolTip->GetHWND();
  }
  return m_pToolTip;
}

void CPaintManager::CloseToolTip() {
  if (CToolTipWndUI* tip = LiveToolTip()) tip->CloseToolTip();
  ForgetToolTip();
}

void CPaintManager::HideToolTip() {
  if (CToolTipWndUI* tip = LiveToolTip()) tip->HideToolTip();
}

void CPaintManager::ShowToolTip(CControlUI* control) {
  if (!control) return;
  if (CToolTipWndUI* tip = LiveToolTip()) {
    if (!tip->IsCurTemplate(control->GetToolTipTemplate())) CloseToolTip();
  }
  if (CToolTipWndUI* tip = LiveToolTip()) {
    tip->ShowToolTip(control);
    return;
  }
  if (CToolTipWndUI* tip = CreateToolTip(control)) tip->ShowToolTip(control);
}

void CPaintManager::PauseToolTip(bool pause) {
  if (CToolTipWndUI* tip = LiveToolTip()) tip->PauseShow(pause);
}

DWORD CPaintManager::GetToolTipDelay() {
  CToolTipWndUI* tip = LiveToolTip();
  return tip ? tip->GetDelayTime() : kDefaultHoverTime;
}

bool CPaintManager::IsToolTipOwner(CControlUI* control) {
  CToolTipWndUI* tip = LiveToolTip();
  return tip && tip->IsOwner(control);
}

}  // namespace KivLib
