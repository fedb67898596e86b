// One selectable entry of a popup menu: a combo item whose text, icons and shortcut go into named
// children through the menu's binds, which opens its sub-menu on hover and chooses on release.
#pragma once

#include "kivlib/collection/ListComboItemUI.h"

namespace KivLib {

class CMenuItemTemplate;
class CMenuUI;
class CUIParser;

class CMenuItemUI : public CListComboItemUI {
 public:
  CMenuItemUI(CMenuUI* ownerMenu, CMenuItemTemplate* itemTemplate);
  ~CMenuItemUI() override;

  bool IsClassID(UINT id) const override { return id == UICLASSID_MENUITEM; }
  UINT GetClassID() const override { return UICLASSID_MENUITEM; }
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  void Enable(bool enable = true) override;
  void DoEvent(tagUIEVENT& event) override;
  bool SetControlAttribute(const wchar_t* name, const wchar_t* value) override;

  bool SetItemText(const wchar_t* text);
  bool SetItemIcon(const wchar_t* image);
  bool SetItemSelIcon(const wchar_t* image);
  bool SetItemShortcutText(const wchar_t* text);
  bool SetItemProperty(const wchar_t* childName, const wchar_t* attribute, const wchar_t* value);
  bool UpdateMenuItemIcon(bool selected);
  bool HasSubMenu() const;

  CMenuUI* GetRootMenu() const;
  CMenuUI* GetOwnerMenu() const { return m_pOwnerMenu; }
  CMenuUI* GetSubMenu() const { return m_pSubMenu; }
  // Forgets the sub-menu without closing it.
  void ForgetSubMenu() { m_pSubMenu = nullptr; }
  CMenuItemTemplate* GetItemTemplate() const { return m_pItemTemplate; }
  const wchar_t* GetParentMenuLayoutTemplName() const;
  const wchar_t* GetMenuItemTargetName() const { return m_pstrTargetName; }
  void SetMenuItemTargetName(const wchar_t* name) { SetTextBuffer(&m_pstrTargetName, name); }
  const wchar_t* GetMenuItemTargetResource() const { return m_pstrTargetResource; }
  void SetMenuItemTargetResource(const wchar_t* file) { SetTextBuffer(&m_pstrTargetResource, file); }

  CMenuUI* CreateSubMenu(CControlUI* owner);
  CMenuUI* CreateSubMenu(CKivWnd* owner);
  CMenuUI* CreateSubMenu(CControlUI* owner, CUIParser* parser);
  CMenuUI* CreateSubMenu(CKivWnd* owner, CUIParser* parser);
  bool CloseSubMenu();
  bool HideSubMenu();
  void ShowSubMenu(bool show);
  bool OnMenuItemLButtonUp(POINT point);

 private:
  // The bind made whole ("@" in front, ":" and the attribute behind) and written with value.
  bool WriteBind(const wchar_t* bind, const wchar_t* attribute, const wchar_t* value);
  // Both owner kinds: exactly one of control and window is used.
  CMenuUI* BuildSubMenu(CControlUI* control, CKivWnd* window, CUIParser* parser);

  wchar_t* m_pstrIcon;
  wchar_t* m_pstrSelIcon;
  wchar_t* m_pstrTargetName;
  wchar_t* m_pstrTargetResource;
  CMenuUI* m_pSubMenu;
  CMenuUI* m_pOwnerMenu;
  CMenuItemTemplate* m_pItemTemplate;
};

}  // namespace KivLib
