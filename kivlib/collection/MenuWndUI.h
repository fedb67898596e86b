// Popup menus: the menu data shared along a chain of parent menus (CMenuUI) and the menu as a
// topmost tool window whose hook list holds the entries (CMenuWndUI). The paint manager reaches
// this header to open a control's context menu.
#pragma once

#include "kivlib/control/ControlUI.h"
#include "kivlib/control/PopupWindows.h"
#include "kivlib/window/KivWnd.h"

namespace KivLib {

class CListUI;
class CMenuItemTemplate;
class CMenuItemUI;
class CPanelUI;
class CUIParser;

class CMenuUI : public CKivBaseClass {
 public:
  explicit CMenuUI(CControlUI* owner);
  CMenuUI(CControlUI* owner, CMenuUI* parent);
  CMenuUI(CControlUI* owner, CMenuUI* parent, CUIParser* parser);
  CMenuUI(CControlUI* owner, const wchar_t* menuFile);
  explicit CMenuUI(CKivWnd* owner);
  CMenuUI(CKivWnd* owner, CMenuUI* parent);
  CMenuUI(CKivWnd* owner, CMenuUI* parent, CUIParser* parser);
  CMenuUI(CKivWnd* owner, const wchar_t* menuFile);
  CMenuUI(const CMenuUI&) = delete;
  CMenuUI& operator=(const CMenuUI&) = delete;
  virtual ~CMenuUI();

  virtual void SetMenuOwnerControl(CControlUI* control) { m_pMenuOwnerControl = control; }
  virtual void SetMenuOwnerWindow(CKivWnd* window) { m_pMenuOwnerWindow = window; }
  virtual CPanelUI* AddMenuItem(const wchar_t* templateName, bool menuItem) = 0;
  virtual bool AddMenuItem(CMenuItemTemplate* itemTemplate) = 0;
  virtual bool LoadMenuFromResource(const wchar_t* menuName) = 0;
  virtual bool LoadMenuLayoutTemplate(const wchar_t* templateName) = 0;
  virtual void CloseMenu(bool all) = 0;
  virtual void CloseSubMenu() = 0;
  virtual void HideMenu(bool all) = 0;
  virtual void HideSubMenu() = 0;
  virtual bool IsVisible() = 0;
  virtual bool PtInMenu(POINT screenPoint) = 0;
  virtual int GetItemCount() = 0;
  virtual void ShowMenu(POINT& screenPoint) = 0;
  virtual void ShowSubMenu(bool show) = 0;
  virtual POINT GetMenuCustomAlignPoint(POINT& point) { return point; }

  const wchar_t* GetClassNameW() const { return L"Menu"; }
  CMenuUI* GetRootMenu();
  CMenuUI* GetParentMenu() const { return m_pParentMenu; }
  CMenuItemUI* GetCurHotItem() const { return m_pCurHotItem; }
  // The owner control's window when an owner control is set, else the owner window.
  CKivWnd* GetMenuOwnerWindow() const;
  CControlUI* GetMenuOwnerControl() const { return m_pMenuOwnerControl; }

  void EnableMenuAlign(bool enable) { m_bAlign = enable; }
  void SetMenuAlignType(unsigned int type) { m_uAlignType = type; }
  void SetMenuOffset(POINT offset) { m_ptMenuOffset = offset; }
  POINT GetMenuOffset() const { return m_ptMenuOffset; }
  POINT GetSubMenuOffset() const { return m_ptSubMenuOffset; }
  void SetSubMenuOffset(POINT offset) { m_ptSubMenuOffset = offset; }
  POINT GetMenuShowPoint() const { return m_ptShowPoint; }
  unsigned int GetItemHeight() const { return m_uItemHeight; }
  void SetItemHeight(unsigned int height) { m_uItemHeight = height; }
  bool IsMenuItemTargetDynamicLoad();

  const wchar_t* GetMenuHookName() const { return m_pstrHookName; }
  const wchar_t* GetMenuItemTemplateName() const { return m_pstrItemTemplName; }
  void SetMenuItemTemplateName(const wchar_t* name) { SetTextBuffer(&m_pstrItemTemplName, name); }
  const wchar_t* GetMenuLayoutTemplateName() const { return m_pstrLayoutTemplName; }
  void SetMenuLayoutTemplateName(const wchar_t* name) { SetTextBuffer(&m_pstrLayoutTemplName, name); }
  const wchar_t* GetSepItemTemplateName() const { return m_pstrSepItemTemplName; }
  const wchar_t* GetSubItemTemplateName() const { return m_pstrSubItemTemplName; }
  // Each of the four: this menu's when non-empty, else the first non-empty one up the chain.
  const wchar_t* GetItemTextBind() const;
  const wchar_t* GetItemIconBind() const;
  const wchar_t* GetItemSelIconBind() const;
  const wchar_t* GetItemShortcutBind() const;
  void SetItemTextBind(const wchar_t* bind) { SetTextBuffer(&m_pstrTextBind, bind); }
  void SetItemIconBind(const wchar_t* bind) { SetTextBuffer(&m_pstrIconBind, bind); }
  void SetItemSelIconBind(const wchar_t* bind) { SetTextBuffer(&m_pstrSelIconBind, bind); }
  void SetItemShortcutBind(const wchar_t* bind) { SetTextBuffer(&m_pstrShortcutBind, bind); }
  DWORD GetItemTextColor() const { return m_dwItemTextColor; }
  void SetItemTextColor(DWORD color) { m_dwItemTextColor = color; }
  DWORD GetItemSelTextColor() const { return m_dwItemSelTextColor; }
  void SetItemSelTextColor(DWORD color) { m_dwItemSelTextColor = color; }
  DWORD GetItemHotTextColor() const { return m_dwItemHotTextColor; }
  void SetItemHotTextColor(DWORD color) { m_dwItemHotTextColor = color; }

  // The layout template an entry is built from: its own "templ", else the fitting sub-menu
  // template name up its parent items, else the menu template's.
  const wchar_t* GetMenuItemTemplateName(CMenuItemTemplate* itemTemplate) const;

 protected:
  void InitMenu();
  // The plain entry joins the group panel of that name in the list, made and added on first use.
  static void AddToGroup(CListUI* list, CPanelUI* entry, const wchar_t* group);
  // Every property of the item template, in order, through the entry's SetControlAttribute.
  static void ApplyItemProperties(CMenuItemTemplate* itemTemplate, CControlUI* entry);
  // The first non-empty value of the field up the chain; the last one examined when none is.
  const wchar_t* InheritedBind(wchar_t* CMenuUI::*field) const;

  bool m_bAlign;
  bool m_bItemTargetLoad;
  unsigned int m_uItemHeight;
  unsigned int m_uAlignType;
  SIZE m_szMinSize;
  POINT m_ptShowPoint;
  POINT m_ptMenuOffset;
  POINT m_ptSubMenuOffset;
  wchar_t* m_pstrMenuFile;
  wchar_t* m_pstrMenuName;
  wchar_t* m_pstrHookName;
  wchar_t* m_pstrItemTemplName;
  wchar_t* m_pstrLayoutTemplName;
  wchar_t* m_pstrSepItemTemplName;
  wchar_t* m_pstrSubItemTemplName;
  wchar_t* m_pstrTextBind;
  wchar_t* m_pstrIconBind;
  wchar_t* m_pstrSelIconBind;
  wchar_t* m_pstrShortcutBind;
  DWORD m_dwItemTextColor;
  DWORD m_dwItemSelTextColor;
  DWORD m_dwItemHotTextColor;
  CMenuUI* m_pParentMenu;
  CMenuItemUI* m_pCurHotItem;
  CListUI* m_pHookList;
  CKivWnd* m_pMenuOwnerWindow;
  CControlUI* m_pMenuOwnerControl;
  CUIParser* m_pParser;
};

class CMenuWndUI : public CMenuUI, public CKivWnd, public IMenuWindowUI {
 public:
  explicit CMenuWndUI(CControlUI* owner);
  CMenuWndUI(CControlUI* owner, CMenuUI* parent);
  CMenuWndUI(CControlUI* owner, CMenuUI* parent, CUIParser* parser);
  CMenuWndUI(CControlUI* owner, const wchar_t* menuFile);
  explicit CMenuWndUI(CKivWnd* owner);
  CMenuWndUI(CKivWnd* owner, CMenuUI* parent);
  CMenuWndUI(CKivWnd* owner, CMenuUI* parent, CUIParser* parser);
  CMenuWndUI(CKivWnd* owner, const wchar_t* menuFile);
  ~CMenuWndUI() override;

  void SetMenuOwnerControl(CControlUI* control) override;
  void SetMenuOwnerWindow(CKivWnd* window) override;
  CPanelUI* AddMenuItem(const wchar_t* templateName, bool menuItem) override;
  bool AddMenuItem(CMenuItemTemplate* itemTemplate) override;
  bool LoadMenuFromResource(const wchar_t* menuName) override;
  bool LoadMenuLayoutTemplate(const wchar_t* templateName) override;
  void CloseMenu(bool all) override;
  void CloseSubMenu() override;
  void HideMenu(bool all) override;
  void HideSubMenu() override;
  bool IsVisible() override;
  bool PtInMenu(POINT screenPoint) override;
  int GetItemCount() override;
  void ShowMenu(POINT& screenPoint) override;
  void ShowSubMenu(bool show) override;

  bool HandleNotify(tagUINOTIFY& notify) override;
  const wchar_t* GetWindowClass() const override { return L"MenuWnd"; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  LRESULT OnKillFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
  bool OnMenuItemTarget(CMenuItemUI* item);
  CListUI* GetMenuHookList();
  bool RemoveAllMenuItem();
  bool IsSubMenuActive(HWND hwnd);
  bool IsParentMenuActive(HWND hwnd);
  POINT GetMenuAlignPoint(POINT& point, RECT& workArea, long& cx, long& cy);
  CMenuItemUI* CreateDefaultMenuItem(CMenuItemTemplate* itemTemplate);
  void CreateDefaultMenuWnd(CMenuWndUI* menu);

  // New menus without a window.
  static CMenuUI* CreateMenu(CKivWnd* owner);
  static CMenuUI* CreateMenu(CKivWnd* owner, const wchar_t* menuFile);

  // How many menu window objects exist.
  static int GetLiveCount();

  // ---- as the popup menu of a paint manager ----
  CMenuUI* GetPopupMenu() override { return this; }
  bool LoadPopupMenu(const wchar_t* menuName) override {
    return menuName ? LoadMenuFromResource(menuName) : LoadMenuLayoutTemplate(nullptr);
  }
  void DiscardPopupMenu() override { delete this; }
  void ShowPopupMenu(POINT screen) override { ShowMenu(screen); }
  void ShowPopupMenuAligned(unsigned int alignType, POINT offset, POINT anchor) override {
    EnableMenuAlign(true);
    SetMenuAlignType(alignType);
    SetMenuOffset(offset);
    ShowMenu(anchor);
  }
  // The paint manager's maker: a menu owned by the control, from its menu file when one is given.
  static IMenuWindowUI* MakePopupMenu(CControlUI* control, const wchar_t* menuFile);
  // A control or window that goes stops being the owner of every menu that names it (a window
  // also of the menus of its controls), and those menus close at once.
  static void ForgetOwner(const CControlUI* control, const CKivWnd* window);

 protected:
  LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  LRESULT OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  void OnFinalMessage(HWND hwnd) override;

 private:
  void LinkWindows(CResourceManager* parentResources);
  bool CreateMenuWindow();
  // 502 and what follows it for the entry at index.
  void ChooseItem(int index);
  // Holds the menu given and each one above it, then runs the choice of the entry.
  void HoldChainAndChoose(CControlUI* entry, CMenuWndUI* held);
  // 503 to the owner control, then the owner window; true when either handles it.
  bool OfferNewEntry(CControlUI* entry);
  // 501, 502 and 507 to the owner control, else the owner window's paint manager.
  bool NotifyOwner(UINT code, WPARAM wParam, LPARAM lParam);
  CMenuWndUI* ParentMenuWnd() const;
  // The screen rectangle of the owner control, else of the owner window; false with neither.
  bool GetOwnerScreenRect(RECT& rect) const;
  // The work area of the monitor the menu opens on when shown at the point.
  RECT GetOpeningWorkArea(POINT point) const;

  bool m_bClosed;
  // Set while the window is being made; a window gone by then leaves the object to its creator.
  bool m_bMakingWindow;
};

}  // namespace KivLib
