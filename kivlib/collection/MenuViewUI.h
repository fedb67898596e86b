// A menu shown as a panel inside its owner's window instead of a popup window: it shares the
// entry building and the notification 504 with the popup menu, but only part of its operations.
#pragma once

#include "kivlib/collection/MenuWndUI.h"

namespace KivLib {

class CMenuViewUI : public CMenuUI {
 public:
  CMenuViewUI(CControlUI* owner, const wchar_t* menuFile);
  CMenuViewUI(CControlUI* owner, CMenuUI* parent, CUIParser* parser);
  ~CMenuViewUI() override;

  CPanelUI* AddMenuItem(const wchar_t* templateName, bool menuItem) override;
  bool AddMenuItem(CMenuItemTemplate* itemTemplate) override;
  bool LoadMenuFromResource(const wchar_t*) override { return true; }
  bool LoadMenuLayoutTemplate(const wchar_t* templateName) override;
  void CloseMenu(bool) override {}
  void CloseSubMenu() override {}
  // A view is never hidden as a popup is; both do nothing.
  void HideMenu(bool) override {}
  void HideSubMenu() override {}
  bool IsVisible() override;
  bool PtInMenu(POINT screenPoint) override;
  int GetItemCount() override;
  void ShowMenu(POINT& point) override;
  void ShowSubMenu(bool) override {}

  void CreateMenu();
  bool RemoveAllMenuItem();
  void Release();
  CPanelUI* GetViewRoot() const { return m_pViewRoot; }

 private:
  CPanelUI* m_pViewRoot;
};

}  // namespace KivLib
