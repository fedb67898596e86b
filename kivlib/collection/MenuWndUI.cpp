/*
 * Builds popup menus, shows them on screen and carries a choice back to the menu's owner. Loading
 * stores a template's texts and colors, creates the window, whose layout OnCreate builds, and then
 * puts the entries into the layout's list. ShowMenu measures and places the window, and a
 * selection in the list comes back through HandleNotify to ChooseItem, which tells the owner and
 * closes the menus. Open menus form a chain: the parent pointer leads up to the root, the current
 * hot item leads down. A list of live menus lets code test a pointer before using it, because a
 * menu deletes itself when its window ends.
 */
#include "kivlib/collection/MenuWndUI.h"

#include <algorithm>
#include <cwchar>
#include <initializer_list>

#include "kivlib/collection/ListUI.h"
#include "kivlib/collection/MenuItemUI.h"
#include "kivlib/collection/TabViewUI.h"
#include "kivlib/control/FramePanelUI.h"
#include "kivlib/control/KivPopupWnd.h"
#include "kivlib/control/LinearPanelUI.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/core/KivTemplate.h"
#include "kivlib/core/LayoutParser.h"
#include "kivlib/core/MenuTemplate.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/PaintManager.h"
#include "kivlib/window/WorkArea.h"

namespace KivLib {

namespace {

// Pointers to the CMenuWndUI objects that exist, stored as CMenuWndUI and not owned. LinkWindows
// adds each one during construction and the destructor takes it out. There is no lock around it.
CKivPtrArray g_liveMenus;

const wchar_t kDefaultHookName[] = L"menuitemlist";
const wchar_t kDefaultTextBind[] = L"@itemtext:text";
const wchar_t kDefaultIconBind[] = L"@itemicon:bkimage";
const wchar_t kDefaultSelIconBind[] = L"@itemselicon:bkimage";
const wchar_t kDefaultShortcutBind[] = L"@itemshortcut:text";
const long kFallbackWidth = 150;
const long kFallbackHeight = 20;

// Compares addresses only and does not look into the menu asked about, so a pointer to a deleted
// menu may be passed. The untyped entry must first become the CMenuWndUI it was stored as: the
// CMenuUI base may lie at another address inside the object.
bool IsLiveMenu(const CMenuUI* menu) {
  for (int i = 0; i < g_liveMenus.GetSize(); ++i) {
    if (static_cast<CMenuUI*>(static_cast<CMenuWndUI*>(g_liveMenus.GetAt(i))) == menu) return true;
  }
  return false;
}

// Folds an empty text into null, so that the template name search can test both cases with one
// condition.
const wchar_t* NonEmpty(const wchar_t* text) { return CKivBaseClass::IsBufferEmpty(text) ? nullptr : text; }

// The item's id text read with automatic base: "0x2B" is 43, "010" is 8, empty is 0.
LPARAM ItemId(CControlUI* item) {
  const wchar_t* id = item->GetID();
  // Text that does not start with a number gives 0 as well, so in the command's lParam such an id
  // looks the same as an empty one.
  return CKivBaseClass::IsBufferEmpty(id) ? 0 : static_cast<LPARAM>(std::wcstoul(id, nullptr, 0));
}

// Gives null for a null control as well as for one of another kind, so results of GetItemAt can be
// passed in unchecked.
CMenuItemUI* AsMenuItem(CControlUI* control) {
  return control ? static_cast<CMenuItemUI*>(control->GetInterface(L"MenuItem")) : nullptr;
}

}  // namespace

// ---- CMenuUI ----

CMenuUI::CMenuUI(CControlUI* owner) {
  // Must come first, since it sets every pointer to null. The other constructors delegate to this
  // one or to the window one, so SetTextBuffer finds a null buffer to replace and not a random
  // address.
  InitMenu();
  m_pMenuOwnerControl = owner;
}

CMenuUI::CMenuUI(CControlUI* owner, CMenuUI* parent) : CMenuUI(owner) { m_pParentMenu = parent; }

CMenuUI::CMenuUI(CControlUI* owner, CMenuUI* parent, CUIParser* parser) : CMenuUI(owner, parent) {
  m_pParser = parser;
}

CMenuUI::CMenuUI(CControlUI* owner, const wchar_t* menuFile) : CMenuUI(owner) {
  SetTextBuffer(&m_pstrMenuFile, menuFile);
}

CMenuUI::CMenuUI(CKivWnd* owner) {
  InitMenu();
  m_pMenuOwnerWindow = owner;
}

CMenuUI::CMenuUI(CKivWnd* owner, CMenuUI* parent) : CMenuUI(owner) { m_pParentMenu = parent; }

CMenuUI::CMenuUI(CKivWnd* owner, CMenuUI* parent, CUIParser* parser) : CMenuUI(owner, parent) {
  m_pParser = parser;
}

CMenuUI::CMenuUI(CKivWnd* owner, const wchar_t* menuFile) : CMenuUI(owner) {
  SetTextBuffer(&m_pstrMenuFile, menuFile);
}

CMenuUI::~CMenuUI() {
  // ShowSubMenu hands this parser on to sub-menus, so only the menu without a parent deletes it.
  // The parent pointer is merely tested, as the parent may be gone by now.
  if (!m_pParentMenu) delete m_pParser;
  // A new text member has to be added here and in InitMenu: without the one it leaks, without the
  // other a random pointer is released.
  for (wchar_t** text : {&m_pstrMenuFile, &m_pstrMenuName, &m_pstrHookName, &m_pstrItemTemplName,
                         &m_pstrLayoutTemplName, &m_pstrSepItemTemplName, &m_pstrSubItemTemplName,
                         &m_pstrTextBind, &m_pstrIconBind, &m_pstrSelIconBind, &m_pstrShortcutBind})
    ReleaseBuffer(text);
}

void CMenuUI::InitMenu() {
  m_bAlign = false;
  m_bItemTargetLoad = false;
  m_uItemHeight = 0;
  m_uAlignType = UIALIGN_CUSTOM;
  // The smallest size ShowMenu gives the window until a menu template brings its own width or
  // height.
  m_szMinSize = {120, 30};
  m_ptShowPoint = {0, 0};
  m_ptMenuOffset = {0, 0};
  m_ptSubMenuOffset = {0, 0};
  m_pstrMenuFile = m_pstrMenuName = m_pstrHookName = m_pstrItemTemplName = m_pstrLayoutTemplName = nullptr;
  m_pstrSepItemTemplName = m_pstrSubItemTemplName = nullptr;
  m_pstrTextBind = m_pstrIconBind = m_pstrSelIconBind = m_pstrShortcutBind = nullptr;
  m_dwItemTextColor = m_dwItemSelTextColor = m_dwItemHotTextColor = 0;
  m_pParentMenu = nullptr;
  m_pCurHotItem = nullptr;
  m_pHookList = nullptr;
  m_pMenuOwnerWindow = nullptr;
  m_pMenuOwnerControl = nullptr;
  m_pParser = nullptr;
}

// A menu without a parent is its own root, so the result is not null.
CMenuUI* CMenuUI::GetRootMenu() {
  CMenuUI* menu = this;
  while (menu->m_pParentMenu) menu = menu->m_pParentMenu;
  return menu;
}

// The owner control wins over the owner window. A control that has no paint manager gives null,
// and the stored window is not tried in its place.
CKivWnd* CMenuUI::GetMenuOwnerWindow() const {
  if (m_pMenuOwnerControl) {
    CPaintManager* paint = m_pMenuOwnerControl->GetPaintManager();
    return paint ? paint->GetOwner() : nullptr;
  }
  return m_pMenuOwnerWindow;
}

// The root decides for the whole chain; a flag set on a sub-menu has no effect here.
bool CMenuUI::IsMenuItemTargetDynamicLoad() { return GetRootMenu()->m_bItemTargetLoad; }

// The member pointer picks which text is looked up. The nearest non-empty value from this menu
// upwards wins; when all are empty the root's value is returned, which may be null or an empty
// string.
const wchar_t* CMenuUI::InheritedBind(wchar_t* CMenuUI::*field) const {
  const wchar_t* value = nullptr;
  for (const CMenuUI* menu = this; menu; menu = menu->m_pParentMenu) {
    value = menu->*field;
    if (!IsBufferEmpty(value)) return value;
  }
  return value;
}

const wchar_t* CMenuUI::GetItemTextBind() const { return InheritedBind(&CMenuUI::m_pstrTextBind); }
const wchar_t* CMenuUI::GetItemIconBind() const { return InheritedBind(&CMenuUI::m_pstrIconBind); }
const wchar_t* CMenuUI::GetItemSelIconBind() const { return InheritedBind(&CMenuUI::m_pstrSelIconBind); }
const wchar_t* CMenuUI::GetItemShortcutBind() const { return InheritedBind(&CMenuUI::m_pstrShortcutBind); }

// Looks from the most specific name to the most general: the item's own template, then what its
// parent items set for entries of this kind, nearest parent first, then the menu's template for
// the kind, and last the menu's general item template. The kinds are separator, item that opens a
// sub-menu, and plain item.
const wchar_t* CMenuUI::GetMenuItemTemplateName(CMenuItemTemplate* itemTemplate) const {
  if (!itemTemplate) return nullptr;
  if (const wchar_t* own = NonEmpty(itemTemplate->GetTempl())) return own;
  const bool menuItem = itemTemplate->IsMenuItem();
  const bool opener = menuItem && itemTemplate->GetSubItemCount() > 0;
  const wchar_t* (CMenuItemTemplate::*fitting)() const =
      !menuItem ? &CMenuItemTemplate::GetSubMenuSepItemTemplName
      : opener  ? &CMenuItemTemplate::GetSubMenuSubItemTemplName
                : &CMenuItemTemplate::GetSubMenuItemTemplName;
  CMenuTemplate* menu = itemTemplate->GetOwnerMenu();
  for (CMenuItemTemplate* parent = itemTemplate->GetParentMenuItem(); parent;
       parent = parent->GetParentMenuItem()) {
    if (const wchar_t* name = NonEmpty((parent->*fitting)())) return name;
    // The outermost parent that names a menu supplies the defaults below, so a nested item still
    // finds them when it has no menu of its own.
    if (parent->GetOwnerMenu()) menu = parent->GetOwnerMenu();
  }
  if (!menu) return nullptr;
  const wchar_t* top = !menuItem ? menu->GetSepItemTemplateName()
                       : opener  ? menu->GetSubItemTemplateName()
                                 : nullptr;
  // A plain item has no name of its own kind at menu level, so top is null and the general name is
  // used. A separator or an opener ends there too when its own name is empty.
  if (const wchar_t* name = NonEmpty(top)) return name;
  return menu->GetMenuItemTemplateName();
}

// The first entry of a group creates the panel named after it and later entries join that panel. A
// control that has the name but is not a panel does not count, and a new panel is made.
void CMenuUI::AddToGroup(CListUI* list, CPanelUI* entry, const wchar_t* group) {
  CPaintManager* paint = list->GetPaintManager();
  CControlUI* found = paint ? paint->FindSubControlByName(list, group) : nullptr;
  CPanelUI* groupPanel = found ? static_cast<CPanelUI*>(found->GetInterface(L"Panel")) : nullptr;
  if (!groupPanel) {
    groupPanel = new CPanelUI;
    groupPanel->SetName(group);
    list->Add(groupPanel);
  }
  groupPanel->Add(entry);
}

// AddMenuItem calls this twice for an entry that reaches the list, so setting an attribute a
// second time must give the same result as setting it once.
void CMenuUI::ApplyItemProperties(CMenuItemTemplate* itemTemplate, CControlUI* entry) {
  for (int i = 0; i < itemTemplate->GetPropertyCount(); ++i)
    entry->SetControlAttribute(itemTemplate->GetPropertyName(i), itemTemplate->GetPropertyValue(i));
}

// ---- CMenuWndUI: construction and lifetime ----

CMenuWndUI::CMenuWndUI(CControlUI* owner) : CMenuUI(owner), m_bClosed(false), m_bMakingWindow(false) {
  LinkWindows(owner ? owner->GetResourceManager() : nullptr);
}

CMenuWndUI::CMenuWndUI(CControlUI* owner, CMenuUI* parent)
    : CMenuUI(owner, parent), m_bClosed(false), m_bMakingWindow(false) {
  // With a parent menu, LinkWindows takes the parent's resource manager itself, so none is passed.
  LinkWindows(nullptr);
}

CMenuWndUI::CMenuWndUI(CControlUI* owner, CMenuUI* parent, CUIParser* parser)
    : CMenuUI(owner, parent, parser), m_bClosed(false), m_bMakingWindow(false) {
  LinkWindows(nullptr);
  // The window already exists when this constructor returns. No layout template can be named at
  // this point, so OnCreate builds from the parser or, failing that, makes the default layout.
  CreateMenuWindow();
}

CMenuWndUI::CMenuWndUI(CControlUI* owner, const wchar_t* menuFile)
    : CMenuUI(owner, menuFile), m_bClosed(false), m_bMakingWindow(false) {
  LinkWindows(owner ? owner->GetResourceManager() : nullptr);
}

CMenuWndUI::CMenuWndUI(CKivWnd* owner) : CMenuUI(owner), m_bClosed(false), m_bMakingWindow(false) {
  LinkWindows(owner ? owner->GetResourceManager() : nullptr);
}

CMenuWndUI::CMenuWndUI(CKivWnd* owner, CMenuUI* parent)
    : CMenuUI(owner, parent), m_bClosed(false), m_bMakingWindow(false) {
  LinkWindows(nullptr);
}

CMenuWndUI::CMenuWndUI(CKivWnd* owner, CMenuUI* parent, CUIParser* parser)
    : CMenuUI(owner, parent, parser), m_bClosed(false), m_bMakingWindow(false) {
  LinkWindows(nullptr);
  CreateMenuWindow();
}

CMenuWndUI::CMenuWndUI(CKivWnd* owner, const wchar_t* menuFile)
    : CMenuUI(owner, menuFile), m_bClosed(false), m_bMakingWindow(false) {
  LinkWindows(owner ? owner->GetResourceManager() : nullptr);
}

CMenuWndUI::~CMenuWndUI() {
  // The owner's paint manager must not keep reaching a freed menu. Only a root menu is ever its
  // current menu, and only a root's owner control is cleared when that control goes first.
  CPaintManager* ownerPaint =
      !m_pParentMenu && m_pMenuOwnerControl ? m_pMenuOwnerControl->GetPaintManager() : nullptr;
  if (ownerPaint && ownerPaint->GetMenu() == static_cast<CMenuUI*>(this)) ownerPaint->CloseMenu();
  // Once out of the list, this address fails IsLiveMenu, which is how ForgetOwner and
  // OnFinalMessage notice that the menu has gone.
  const int index = g_liveMenus.Find(this);
  if (index >= 0) g_liveMenus.Remove(index);
}

// Counts objects, not visible windows: a menu that has no window yet or is waiting to be closed is
// included.
int CMenuWndUI::GetLiveCount() { return g_liveMenus.GetSize(); }

// Works in two passes. The first cuts the owner links and collects the menus; the second destroys
// their windows. Destroying a window can delete menus and so shorten the live list, which must not
// happen while that list is being walked.
void CMenuWndUI::ForgetOwner(const CControlUI* control, const CKivWnd* window) {
  // Every menu of a chain names the root's owner, so the whole chain is found.
  CKivPtrArray ended;
  for (int i = 0; i < g_liveMenus.GetSize(); ++i) {
    CMenuWndUI* menu = static_cast<CMenuWndUI*>(g_liveMenus.GetAt(i));
    const bool byControl = control && menu->m_pMenuOwnerControl == control;
    if (!byControl && !(window && menu->GetMenuOwnerWindow() == window)) continue;
    if (CControlUI* owner = menu->m_pMenuOwnerControl) {
      // The control's paint manager forgets a root menu it still calls its current one, which
      // the menu could no longer reach to do so itself.
      CPaintManager* paint = owner->GetPaintManager();
      if (!menu->m_pParentMenu && paint && paint->GetMenu() == static_cast<CMenuUI*>(menu))
        paint->CloseMenu();
    }
    // With both links null, NotifyOwner answers that everything is handled, so a command still
    // running does not go on to load an item's target.
    menu->SetMenuOwnerControl(nullptr);
    menu->SetMenuOwnerWindow(nullptr);
    ended.Add(menu);
  }
  // A menu with no owner has nobody to send its command to: it closes now, with no word to
  // anyone, its window destroyed at once so that nothing more reaches it. A sub-menu's going
  // clears its opener; the object goes when its own calls have returned (a command that ended
  // the owner runs in one).
  for (int i = 0; i < ended.GetSize(); ++i) {
    CMenuWndUI* menu = static_cast<CMenuWndUI*>(ended.GetAt(i));
    // Destroying an earlier window may have deleted this menu along with it, so the live list is
    // asked before the pointer is used. A menu without a window is left to its creator.
    if (!IsLiveMenu(menu) || !menu->IsWindow()) continue;
    // Makes a CloseMenu that arrives during the destruction return at once.
    menu->m_bClosed = true;
    ::DestroyWindow(menu->GetHWND());
  }
}

// The menu deletes itself after its window has ended. If no window was ever successfully created,
// the object still belongs to the caller.
CMenuUI* CMenuWndUI::CreateMenu(CKivWnd* owner) { return new CMenuWndUI(owner); }

IMenuWindowUI* CMenuWndUI::MakePopupMenu(CControlUI* control, const wchar_t* menuFile) {
  return IsBufferEmpty(menuFile) ? new CMenuWndUI(control) : new CMenuWndUI(control, menuFile);
}

CMenuUI* CMenuWndUI::CreateMenu(CKivWnd* owner, const wchar_t* menuFile) {
  return new CMenuWndUI(owner, menuFile);
}

// Relies on the CMenuUI part having stored parent and owner already. A parent menu comes first,
// then an owner control, then an owner window. The parent window set here is also the path that
// IsParentMenuActive climbs.
void CMenuWndUI::LinkWindows(CResourceManager* parentResources) {
  g_liveMenus.Add(this);
  EnableToolWindow(true);
  EnableTopmostWindow(true);
  if (CMenuWndUI* parent = ParentMenuWnd()) {
    SetParentWnd(parent);
    parentResources = parent->GetResourceManager();
  } else if (m_pMenuOwnerControl) {
    CPaintManager* paint = m_pMenuOwnerControl->GetPaintManager();
    SetParentWnd(paint ? paint->GetOwner() : nullptr);
    CKivWnd::SetOwnerControl(m_pMenuOwnerControl);
  } else if (m_pMenuOwnerWindow) {
    SetParentWnd(m_pMenuOwnerWindow);
    CKivWnd::SetOwnerControl(nullptr);
  }
  // The manager refuses a parent that would close a cycle.
  if (parentResources && parentResources != GetResourceManager())
    GetResourceManager()->SetParentManager(parentResources);
}

// Holds only if the parent of a popup menu is itself a popup menu; a CMenuViewUI passed as parent
// would make this cast invalid. A null parent stays null.
CMenuWndUI* CMenuWndUI::ParentMenuWnd() const { return static_cast<CMenuWndUI*>(m_pParentMenu); }

// The owner is kept twice, in the menu part and in the window part. Going through this setter
// keeps the two in step.
void CMenuWndUI::SetMenuOwnerControl(CControlUI* control) {
  CMenuUI::SetMenuOwnerControl(control);
  CKivWnd::SetOwnerControl(control);
}

void CMenuWndUI::SetMenuOwnerWindow(CKivWnd* window) {
  CMenuUI::SetMenuOwnerWindow(window);
  CKivWnd::SetOwnerControl(nullptr);
}

bool CMenuWndUI::CreateMenuWindow() {
  // Loading and two of the constructors come here. A second call keeps the existing window and its
  // layout, so a layout template has to be named before the first call to have an effect.
  if (IsWindow()) return true;
  // A box shown while the layout is built (a frame that loads at its start) runs a loop in which
  // the owner may go, and this window with it: a window that never came up leaves the object to
  // its creator, as one never made does, rather than deleting it under the creator's hands.
  m_bMakingWindow = true;
  // WM_CREATE is sent before Create returns, so OnCreate has built the layout by then and the
  // callers can look for the list right away.
  const bool made = Create(GetParentWnd(), nullptr, WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST) != nullptr;
  m_bMakingWindow = false;
  return made;
}

// Tries three sources for the layout in turn: the named layout template, the parser's window
// layout, and the built-in default. Each is used only if the one before it gave no root control.
LRESULT CMenuWndUI::OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = TRUE;
  CPaintManager* paint = GetPaintManager();
  CResourceManager* resources = GetResourceManager();
  CControlUI* root = nullptr;
  CKivTemplate* layout =
      IsBufferEmpty(m_pstrLayoutTemplName) ? nullptr : resources->GetTemplate(m_pstrLayoutTemplName, true);
  if (layout) {
    // A hook name from the menu template was stored before the window was created and takes
    // precedence; the layout's own name only fills the gap.
    if (IsBufferEmpty(m_pstrHookName)) SetTextBuffer(&m_pstrHookName, layout->GetHook());
    root = layout->CreateWindowLayout(paint, resources, nullptr);
  }
  if (!root && m_pParser) {
    m_pParser->SetManager(paint, resources);
    root = m_pParser->ParseWindowLayout();
  }
  if (!root) {
    // This attaches its root control itself, so the root is only read back and must not be
    // attached again.
    CreateDefaultMenuWnd(this);
    root = paint->GetRootControl();
  } else {
    AttachClientUI(root);
  }
  // From here on HandleNotify hears what the controls in this window report. Without it a
  // selection in the list would lead to nothing.
  paint->AddNotifier(this);
  return 0;
}

void CMenuWndUI::CreateDefaultMenuWnd(CMenuWndUI* menu) {
  if (!menu) return;
  menu->SetAttribute(L"bkcolor", L"#FFC0C0C0");
  menu->SetAttribute(L"minsize", L"100,30");
  CPanelUI* root = new CPanelUI;
  root->SetMargin({2, 2, 2, 2});
  CListUI* list = new CListUI;
  list->SetName(kDefaultHookName);
  list->SetListHeaderVisible(false);
  list->EnableScrollSelect(true);
  root->Add(list);
  // Replaces any hook name taken from a template, since this layout holds no other list than the
  // one named here.
  menu->SetTextBuffer(&menu->m_pstrHookName, kDefaultHookName);
  menu->AttachClientUI(root);
}

void CMenuWndUI::OnFinalMessage(HWND hwnd) {
  CKivWnd::OnFinalMessage(hwnd);
  // A sub-menu whose window goes with its parent's leaves no link to itself behind.
  CMenuWndUI* parent = ParentMenuWnd();
  // The parent may have been deleted first, so it is looked up in the live list before its members
  // are read. Its hot item is cleared only if that item really opened this menu and has not moved
  // on to another.
  if (parent && IsLiveMenu(parent) && parent->m_pCurHotItem &&
      parent->m_pCurHotItem->GetSubMenu() == static_cast<CMenuUI*>(this)) {
    parent->m_pCurHotItem->ForgetSubMenu();
    parent->m_pCurHotItem = nullptr;
  }
  if (m_pCurHotItem) m_pCurHotItem = nullptr;
  // Must stay the last statement, because no member may be touched once the object is deleted.
  if (!m_bMakingWindow) delete this;
}

// ---- loading ----

bool CMenuWndUI::LoadMenuFromResource(const wchar_t* menuName) {
  // Order matters here. The hook and layout names must be stored before the window is created, as
  // OnCreate reads them, and the colors before the list is first looked up, as GetMenuHookList
  // applies them at that moment. The list can be found only once the window has its layout, so row
  // height and entries come last.
  if (IsBufferEmpty(menuName)) return false;
  SetTextBuffer(&m_pstrMenuName, menuName);
  CResourceManager* resources = GetResourceManager();
  // The file's resources are parsed before the template is looked up by name, so that a menu
  // defined in that file can be found.
  if (!IsBufferEmpty(m_pstrMenuFile)) {
    if (m_pParser)
      m_pParser->SetManager(GetPaintManager(), resources);
    else
      m_pParser = new CUIParser(GetPaintManager(), resources);
    if (!m_pParser->LoadXmlFromFile(m_pstrMenuFile) || !m_pParser->ParseResources()) {
      delete m_pParser;
      // Set to null so that the destructor does not delete the parser a second time.
      m_pParser = nullptr;
      return false;
    }
  }
  CMenuTemplate* menu = resources->GetMenuTemplate(menuName, true);
  if (!menu) return false;
  auto bindOr = [](const wchar_t* bind, const wchar_t* fallback) {
    return IsBufferEmpty(bind) ? fallback : bind;
  };
  // The defaults guarantee a non-empty bind after loading, so the upward search in InheritedBind
  // ends at this menu, also for sub-menus that set no bind of their own.
  SetItemTextBind(bindOr(menu->GetTextBind(), kDefaultTextBind));
  SetItemIconBind(bindOr(menu->GetIconBind(), kDefaultIconBind));
  SetItemSelIconBind(bindOr(menu->GetSelIconBind(), kDefaultSelIconBind));
  SetItemShortcutBind(bindOr(menu->GetShortcutBind(), kDefaultShortcutBind));
  // A color of 0 counts as not set and is taken from the parent menu: own 0 under a parent with
  // 0xFF202020 gives 0xFF202020. A root has nobody to ask and keeps the 0.
  auto colorOr = [this](DWORD own, DWORD (CMenuUI::*inherited)() const) {
    return own != 0 || !m_pParentMenu ? own : (m_pParentMenu->*inherited)();
  };
  m_dwItemTextColor = colorOr(menu->GetItemTextColor(), &CMenuUI::GetItemTextColor);
  m_dwItemHotTextColor = colorOr(menu->GetItemHotTextColor(), &CMenuUI::GetItemHotTextColor);
  m_dwItemSelTextColor = colorOr(menu->GetItemSelTextColor(), &CMenuUI::GetItemSelTextColor);
  if (!IsBufferEmpty(menu->GetMenuItemTemplateName()))
    SetMenuItemTemplateName(menu->GetMenuItemTemplateName());
  if (!IsBufferEmpty(menu->GetMenuHookName())) SetTextBuffer(&m_pstrHookName, menu->GetMenuHookName());
  SetTextBuffer(&m_pstrSepItemTemplName, menu->GetSepItemTemplateName());
  SetTextBuffer(&m_pstrSubItemTemplName, menu->GetSubItemTemplateName());
  if (menu->IsMenuItemTargetDynamicLoadContent()) m_bItemTargetLoad = true;
  SetMenuLayoutTemplateName(menu->GetMenuLayoutTemplateName());
  if (!CreateMenuWindow()) return false;
  const SIZE minSize = menu->GetMenuMinSize();
  // Width and height are taken separately, and 0 keeps the present value: a template with 200 and
  // 0 turns the initial 120 by 30 into 200 by 30.
  if (minSize.cx != 0) m_szMinSize.cx = minSize.cx;
  if (minSize.cy != 0) m_szMinSize.cy = minSize.cy;
  if (menu->GetItemHeight() > 0) m_uItemHeight = static_cast<unsigned int>(menu->GetItemHeight());
  m_ptSubMenuOffset = menu->GetSubMenuOffset();
  CListUI* list = GetMenuHookList();
  if (list && m_uItemHeight != 0) list->SetItemHeight(static_cast<int>(m_uItemHeight));
  // The two calls enclose the filling: lParam is 0 before the first entry and 1 after the last.
  // The pointer is turned into CMenuUI before it becomes a number, so the receiver must read it
  // back as exactly that type.
  NotifyOwner(UINOTIFY_MENULOADING, reinterpret_cast<WPARAM>(static_cast<CMenuUI*>(this)), 0);
  // An entry that cannot be built is left out, and loading goes on and still succeeds.
  for (int i = 0; i < menu->GetMenuItemCount(); ++i) AddMenuItem(menu->GetMenuItem(i));
  NotifyOwner(UINOTIFY_MENULOADING, reinterpret_cast<WPARAM>(static_cast<CMenuUI*>(this)), 1);
  return true;
}

// Prepares a window without adding entries. A sub-menu takes the root's row height, since no menu
// template is read here that could supply one.
bool CMenuWndUI::LoadMenuLayoutTemplate(const wchar_t* templateName) {
  SetMenuLayoutTemplateName(templateName);
  if (m_pParentMenu) m_uItemHeight = GetRootMenu()->GetItemHeight();
  CreateMenuWindow();
  CListUI* list = GetMenuHookList();
  if (list && m_uItemHeight != 0) list->SetItemHeight(static_cast<int>(m_uItemHeight));
  return true;
}

// The name is the menu's own, else the root's, else the default one. The colors are applied only
// when the list is first found, so changing them afterwards does not reach it through here. A
// failed search is not remembered, and the next call looks again.
CListUI* CMenuWndUI::GetMenuHookList() {
  if (m_pHookList) return m_pHookList;
  const wchar_t* name = m_pstrHookName;
  if (!name) name = GetRootMenu()->GetMenuHookName();
  if (!name) name = kDefaultHookName;
  CPaintManager* paint = GetPaintManager();
  CControlUI* control = paint->FindControlByName(name);
  if (!control) control = paint->FindSubControlByName(paint->GetRootControl(), name);
  CListUI* list = control ? static_cast<CListUI*>(control->GetInterface(L"List")) : nullptr;
  if (!list) return nullptr;
  list->SetItemTextColor(m_dwItemTextColor);
  list->SetHotItemTextColor(m_dwItemHotTextColor);
  list->SetSelItemTextColor(m_dwItemSelTextColor);
  m_pHookList = list;
  return list;
}

CMenuItemUI* CMenuWndUI::CreateDefaultMenuItem(CMenuItemTemplate* itemTemplate) {
  CMenuItemUI* item = new CMenuItemUI(this, itemTemplate);
  CHorizPanelUI* row = new CHorizPanelUI;
  CResourceManager* resources = GetResourceManager();
  struct Part {
    const wchar_t* className;
    const wchar_t* name;
    int size;
  };
  // Size 0 means that no fixed size is set, so only the two pictures are held at 16 by 16.
  static const Part kParts[] = {
      {L"Picture", L"itemicon", 16}, {L"Text", L"itemtext", 0}, {L"Picture", L"itemsubicon", 16}};
  for (const Part& part : kParts) {
    CControlUI* child = resources->CreateControlUI(part.className);
    if (!child) continue;
    // The same three names recur in every default entry, so hashing is switched off before the
    // name is set.
    child->EnableNameHash(false);
    child->SetName(part.name);
    if (part.size) child->SetFixedSize(part.size, part.size);
    row->Add(child);
  }
  item->Add(row);
  item->SetBindTextControlName(kDefaultTextBind);
  return item;
}

// True means that the owner does not want the entry in the list, and the caller then deletes it,
// so the owner must not keep the pointer. Unlike NotifyOwner, this asks the window as well when
// the control has not taken the notification.
bool CMenuWndUI::OfferNewEntry(CControlUI* entry) {
  const WPARAM wParam = reinterpret_cast<WPARAM>(entry);
  if (m_pMenuOwnerControl && m_pMenuOwnerControl->Notify(UINOTIFY_MENUADDITEM, wParam, 0)) return true;
  CKivWnd* window = GetMenuOwnerWindow();
  return window && window->GetPaintManager()->SendNotify(nullptr, UINOTIFY_MENUADDITEM, wParam, 0);
}

// Only one receiver is asked: the owner window gets the notification only when there is no owner
// control. The result tells whether it was handled.
bool CMenuWndUI::NotifyOwner(UINT code, WPARAM wParam, LPARAM lParam) {
  if (m_pMenuOwnerControl) return m_pMenuOwnerControl->Notify(code, wParam, lParam);
  if (m_pMenuOwnerWindow)
    return m_pMenuOwnerWindow->GetPaintManager()->SendNotify(nullptr, code, wParam, lParam);
  // With no owner at all nobody is left to act, so the notification counts as handled.
  return true;
}

// True means that the template was dealt with, even if the owner turned the entry down. False
// means that there was no template or list, or that the layout produced no control.
bool CMenuWndUI::AddMenuItem(CMenuItemTemplate* itemTemplate) {
  if (!itemTemplate) return false;
  CListUI* list = GetMenuHookList();
  if (!list) return false;
  CPaintManager* paint = GetPaintManager();
  CResourceManager* resources = GetResourceManager();
  const wchar_t* templateName = GetMenuItemTemplateName(itemTemplate);
  CKivTemplate* layout = IsBufferEmpty(templateName) ? nullptr : resources->GetTemplate(templateName, true);
  CPanelUI* entry = nullptr;
  CMenuItemUI* item = nullptr;
  if (itemTemplate->IsMenuItem()) {
    if (layout) {
      item = new CMenuItemUI(this, itemTemplate);
      if (layout->CreateControlUI(paint, resources, item, nullptr) < 1) {
        delete item;
        return false;
      }
    } else {
      item = CreateDefaultMenuItem(itemTemplate);
    }
    entry = item;
  } else if (!layout) {
    entry = new CPanelUI;
  } else if (layout->GetSubTemplateCount() == 1) {
    // A layout with a single part needs no extra panel around it: the control itself becomes the
    // entry if it is a panel, and is wrapped only if it is not.
    CControlUI* control = layout->CreateControlUI(paint, resources, nullptr);
    if (!control) return false;
    entry = static_cast<CPanelUI*>(control->GetInterface(L"Panel"));
    if (!entry) {
      entry = new CPanelUI;
      entry->Add(control);
    }
  } else {
    entry = new CPanelUI;
    if (layout->CreateControlUI(paint, resources, entry, nullptr) < 1) {
      delete entry;
      return false;
    }
  }
  entry->SetName(itemTemplate->GetName());
  const wchar_t* group = itemTemplate->GetGroup();
  // Only separators and other entries that are not menu items are grouped. They go straight into
  // the group's panel, without being offered to the owner; a menu item's group name is not used
  // here.
  if (!item && !IsBufferEmpty(group)) {
    AddToGroup(list, entry, group);
    return true;
  }
  if (item) {
    item->SetMenuItemTargetName(itemTemplate->GetMenuItemTargetName());
    item->SetMenuItemTargetResource(itemTemplate->GetMenuItemTargetResource());
  }
  ApplyItemProperties(itemTemplate, entry);
  // Offered before it joins the list, so nothing else holds the entry yet and it can simply be
  // deleted when refused.
  if (OfferNewEntry(entry)) {
    delete entry;
    return true;
  }
  list->Add(entry);
  // Once more now that the entry has its managers: binds reach children that only then resolve.
  ApplyItemProperties(itemTemplate, entry);
  return true;
}

// Adds an entry without an item template, so there are no properties, targets or groups to apply.
// A menu item without a layout gets the default row; anything else without one is an empty panel.
// Null means that there is no list, the layout was empty or the owner refused; otherwise the entry
// is in the list.
CPanelUI* CMenuWndUI::AddMenuItem(const wchar_t* templateName, bool menuItem) {
  CListUI* list = GetMenuHookList();
  if (!list) return nullptr;
  CPaintManager* paint = GetPaintManager();
  CResourceManager* resources = GetResourceManager();
  CKivTemplate* layout = IsBufferEmpty(templateName) ? nullptr : resources->GetTemplate(templateName, true);
  CPanelUI* entry = nullptr;
  if (!menuItem || layout) {
    entry = menuItem ? static_cast<CPanelUI*>(new CMenuItemUI(this, nullptr)) : new CPanelUI;
    if (layout && layout->CreateControlUI(paint, resources, entry, nullptr) < 1) {
      delete entry;
      return nullptr;
    }
  } else {
    entry = CreateDefaultMenuItem(nullptr);
  }
  if (OfferNewEntry(entry)) {
    delete entry;
    return nullptr;
  }
  list->Add(entry);
  return entry;
}

bool CMenuWndUI::RemoveAllMenuItem() {
  // The current hot item is one of the entries about to be removed, so its sub-menu is closed and
  // the pointer cleared first.
  CloseSubMenu();
  if (!m_pHookList && m_pstrHookName) {
    CControlUI* control = GetPaintManager()->FindControlByName(m_pstrHookName);
    m_pHookList = control ? static_cast<CListUI*>(control->GetInterface(L"List")) : nullptr;
  }
  if (!m_pHookList) return false;
  m_pHookList->RemoveItemAll(true, false);
  m_pHookList->UpdateControlPos(true);
  return true;
}

// ---- placing and showing ----

void CMenuWndUI::ShowMenu(POINT& screenPoint) {
  m_ptShowPoint = screenPoint;
  CPaintManager* paint = GetPaintManager();
  CControlUI* root = paint->GetRootControl();
  if (!paint->GetPaintWindow() || !root) return;
  CListUI* list = GetMenuHookList();
  if (!list) return;
  // Each entry is reported before anything is measured, so a text or state the owner changes in
  // answer still counts in the menu's size. HandleNotify passes these reports on to the owner.
  for (int i = 0; i < list->GetItemCount(); ++i)
    paint->SendNotify(m_pMenuOwnerControl, UINOTIFY_MENUSHOWITEM,
                      reinterpret_cast<WPARAM>(list->GetItemAt(i)), i);

  RECT work = GetOpeningWorkArea(screenPoint);

  long cx = kFallbackWidth;
  long cy = kFallbackHeight;
  if (CPanelUI* panel = static_cast<CPanelUI*>(root->GetInterface(L"Panel"))) {
    paint->InitControls(panel);
    const SIZE size = panel->CalcFixedSize({work.right - work.left, work.bottom - work.top}, true, true);
    cx = size.cx;
    cy = size.cy;
  }
  const SIZE windowMin = GetMinSize();
  // Three values compete on each axis: the measured size, the window's own minimum and the menu's
  // minimum. The largest wins.
  cx = std::max({cx, static_cast<long>(windowMin.cx), m_szMinSize.cx});
  cy = std::max({cy, static_cast<long>(windowMin.cy), m_szMinSize.cy});

  POINT at = screenPoint;
  if (m_bAlign) {
    at = GetMenuAlignPoint(screenPoint, work, cx, cy);
  } else {
    // A sub-menu that does not fit opens left of its item and ends level with its bottom.
    CMenuItemUI* opener = m_pParentMenu ? m_pParentMenu->GetCurHotItem() : nullptr;
    const SIZE openerSize = opener ? SIZE{opener->GetWidth(), opener->GetHeight()} : SIZE{0, 0};
    at = FitOnWorkArea(screenPoint, SIZE{cx, cy}, work, openerSize);
  }
  ::SetWindowPos(GetHWND(), HWND_TOPMOST, at.x, at.y, cx, cy, SWP_SHOWWINDOW);
  // The menu needs the focus for OnKeyDown to receive keys and for OnKillFocus to close it when
  // the user turns elsewhere.
  list->SetFocus();
}

bool CMenuWndUI::GetOwnerScreenRect(RECT& rect) const {
  if (m_pMenuOwnerControl) {
    rect = m_pMenuOwnerControl->GetScreenRect();
    return true;
  }
  return m_pMenuOwnerWindow && ::GetWindowRect(m_pMenuOwnerWindow->GetHWND(), &rect);
}

// A sub-menu stays on its parent's monitor, even if the point beside the item already lies on the
// next one. An aligned menu uses the monitor of its owner's rectangle, and any other menu that of
// the given point.
RECT CMenuWndUI::GetOpeningWorkArea(POINT point) const {
  // Never the owner's monitor: the tray menu's owner is a hidden frame at 0,0, and an embedded
  // calendar's menus have the desktop window, which spans every monitor, as their Win32 owner.
  if (CMenuWndUI* parent = m_pParentMenu ? ParentMenuWnd() : nullptr)
    if (parent->IsWindow()) return GetWorkAreaOfWindow(parent->GetHWND());
  RECT owner = {};
  if (m_bAlign && m_uAlignType != UIALIGN_CUSTOM && GetOwnerScreenRect(owner))
    return GetWorkAreaOfRect(owner);
  return GetWorkAreaAtPoint(point);
}

// Custom alignment and a missing owner return early, without the menu offset being added. Only the
// first pair of cases looks at the work area; the others keep their side of the owner.
POINT CMenuWndUI::GetMenuAlignPoint(POINT& point, RECT& workArea, long& cx, long& cy) {
  if (m_uAlignType == UIALIGN_CUSTOM) return GetMenuCustomAlignPoint(point);
  RECT owner = {};
  if (!GetOwnerScreenRect(owner)) return point;
  POINT at = point;
  switch (m_uAlignType) {
    case UIALIGN_LEFT2DOWN:
    case UIALIGN_RIGHT2DOWN:
      at.x = m_uAlignType == UIALIGN_LEFT2DOWN ? owner.left : owner.right - cx;
      // Flips above the owner when there is no room below. With an owner from 870 to 900, a menu
      // 300 high and a work area ending at 1040, 900 + 300 = 1200 is too far, so the top becomes
      // 870 - 300 = 570.
      at.y = owner.bottom + cy > workArea.bottom ? owner.top - cy : owner.bottom;
      break;
    case UIALIGN_TOPLEFT2UP:
    case UIALIGN_TOPRIGHT2UP:
      at.x = m_uAlignType == UIALIGN_TOPLEFT2UP ? owner.left : owner.right - cx;
      at.y = owner.top - cy;
      break;
    case UIALIGN_BOTTOMLEFT2DOWN:
    case UIALIGN_BOTTOMRIGHT2DOWN:
      at.x = m_uAlignType == UIALIGN_BOTTOMLEFT2DOWN ? owner.left : owner.right - cx;
      at.y = owner.bottom;
      break;
    case UIALIGN_LEFT2UP:
    case UIALIGN_RIGHT2UP:
      at.x = m_uAlignType == UIALIGN_LEFT2UP ? owner.left : owner.right - cx;
      // Lines up the two bottom edges, so the menu covers the owner, whereas the TOP pair ends at
      // the owner's top edge.
      at.y = owner.bottom - cy;
      break;
    default:
      break;
  }
  at.x += m_ptMenuOffset.x;
  at.y += m_ptMenuOffset.y;
  return at;
}

// Acts on the current hot item, which the caller must have set. Hiding keeps the sub-menu object
// and its window, so showing it again later uses the same one; it is created only at the first
// showing.
void CMenuWndUI::ShowSubMenu(bool show) {
  CMenuItemUI* item = m_pCurHotItem;
  if (!item) return;
  CMenuUI* sub = item->GetSubMenu();
  if (!show) {
    if (sub) {
      sub->CloseSubMenu();
      static_cast<CMenuWndUI*>(sub)->CKivWnd::ShowWindow(false, false);
    }
    return;
  }
  if (!sub) {
    // The sub-menu gets the same owner as this menu, which ForgetOwner relies on to find a whole
    // chain by its owner.
    sub = m_pMenuOwnerControl ? item->CreateSubMenu(m_pMenuOwnerControl, m_pParser)
                              : item->CreateSubMenu(GetMenuOwnerWindow(), m_pParser);
    if (!sub) return;
  }
  const RECT pos = item->GetRect();
  // Starts at the item's top right corner, turned from client to screen coordinates. An item with
  // right 118 and top 22 in a window whose client area begins at 300, 400 gives 418, 422, and the
  // root's offset is added to that.
  POINT at = {pos.right, pos.top};
  ::ClientToScreen(GetHWND(), &at);
  const POINT offset = GetRootMenu()->GetSubMenuOffset();
  at.x += offset.x;
  at.y += offset.y;
  sub->ShowMenu(at);
}

// ---- choosing, notifications and keys ----

bool CMenuWndUI::HandleNotify(tagUINOTIFY& notify) {
  // Returns false in every case, so a notification seen here is not marked as handled.
  switch (notify.code) {
    case UINOTIFY_MENUSHOWITEM:
      NotifyOwner(notify.code, notify.wParam, notify.lParam);
      return false;
    case UINOTIFY_MENUSUBITEMHOVER:
      if (CMenuItemUI* item = AsMenuItem(notify.sender)) {
        m_pCurHotItem = item;
        ShowSubMenu(true);
      }
      return false;
    case UINOTIFY_ITEMHOT:
      // Moving to another entry closes the open sub-menu, while a report for the entry that opened
      // it leaves it alone.
      if (m_pCurHotItem && static_cast<int>(notify.wParam) != m_pCurHotItem->GetIndex()) CloseSubMenu();
      return false;
    case UINOTIFY_ITEMSELECT:
      // Only the menu's own list counts; a selection in some other control placed inside an entry
      // is not a choice. The window may be gone when ChooseItem returns, so no member is read
      // after it.
      if (m_pHookList && notify.sender == static_cast<CControlUI*>(m_pHookList))
        ChooseItem(static_cast<int>(notify.wParam));
      return false;
    default:
      return false;
  }
}

// Expects the list to have been found already, which HandleNotify checks before calling.
void CMenuWndUI::ChooseItem(int index) {
  CControlUI* entry = m_pHookList->GetItemAt(index);
  if (!entry) return;
  // The command may open a dialog whose loop ends the owner window, and every menu window with
  // it: the owner and the whole chain of menus stay until the command has returned here.
  CCallScope owner(GetMenuOwnerWindow());
  HoldChainAndChoose(entry, this);
}

// Goes up one menu per call and leaves a call scope on the stack for each. With a root and two
// sub-menus, three scopes are open when held becomes null and the command runs. The object worked
// on stays the menu that was chosen from; only held moves upwards.
void CMenuWndUI::HoldChainAndChoose(CControlUI* entry, CMenuWndUI* held) {
  if (held) {
    CCallScope call(held);
    HoldChainAndChoose(entry, held->ParentMenuWnd());
    return;
  }
  CMenuItemUI* item = AsMenuItem(entry);
  // Read before the command is sent, because the entry may no longer exist afterwards.
  const LPARAM id = ItemId(entry);
  // The menus are topmost windows, so they are hidden before the command, which may open a dialog
  // that they would otherwise cover.
  HideMenu(true);
  const bool handled = NotifyOwner(UINOTIFY_MENUCOMMAND, reinterpret_cast<WPARAM>(item ? item : entry), id);
  // A menu whose window went with its owner only waits to be deleted.
  if (!IsWindow()) return;
  // The item's target is loaded only if the owner left the command unhandled and the root menu has
  // the feature switched on.
  if (!handled && item && IsMenuItemTargetDynamicLoad()) OnMenuItemTarget(item);
  CloseMenu(true);
}

bool CMenuWndUI::OnMenuItemTarget(CMenuItemUI* item) {
  if (!item || (!m_pMenuOwnerControl && !m_pMenuOwnerWindow)) return false;
  const wchar_t* targetName = item->GetMenuItemTargetName();
  const wchar_t* resource = item->GetMenuItemTargetResource();
  if (IsBufferEmpty(targetName) || IsBufferEmpty(resource)) return false;
  CKivWnd* window = GetMenuOwnerWindow();
  CControlUI* target = window ? window->GetControlByName(targetName) : nullptr;
  if (!target) return false;
  // The special kinds are asked for before the plain panel at the end, as a control may answer to
  // more than one of these names.
  if (CFramePanelUI* frame = static_cast<CFramePanelUI*>(target->GetInterface(L"FramePanel"))) {
    frame->RemoveAll(true);
    frame->RemoveLocalResources();
    frame->SetSourceFile(resource);
    return frame->LoadFromSourceFile(true);
  }
  if (CTabViewUI* view = static_cast<CTabViewUI*>(target->GetInterface(L"TabView"))) {
    const wchar_t* text = item->GetItemText();
    for (int i = 0; text && i < view->GetItemCount(); ++i) {
      // A tab that already has the item's text is selected and not opened twice. Case does not
      // matter, so "Report" finds "REPORT". An item without text skips the search and gets a new
      // page.
      const wchar_t* own = view->GetItemAt(i)->GetText();
      if (own && ::_wcsicmp(own, text) == 0) return view->SelectItem(i);
    }
    CControlUI* page = view->AddItemFromFrameSource(text, resource);
    if (!page) return false;
    const bool selected = view->SelectItem(page);
    view->UpdateControlPos(true);
    return selected;
  }
  CPanelUI* panel = static_cast<CPanelUI*>(target->GetInterface(L"Panel"));
  if (!panel) return false;
  panel->SetIncludeFile(resource);
  if (!panel->LoadFromIncludeFile(resource)) return false;
  panel->UpdateControlPos(true);
  return true;
}

// Escape in a sub-menu closes it, while the left arrow only hides it so that it can be shown
// again. In a root menu both close everything.
LRESULT CMenuWndUI::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  handled = TRUE;
  CMenuWndUI* parent = ParentMenuWnd();
  CListUI* list = GetMenuHookList();
  switch (wParam) {
    case VK_ESCAPE:
      if (parent)
        parent->CloseSubMenu();
      else
        CloseMenu(true);
      return 0;
    case VK_LEFT:
      if (parent)
        parent->ShowSubMenu(false);
      else
        CloseMenu(true);
      return 0;
    case VK_RIGHT: {
      CMenuItemUI* hot = list ? AsMenuItem(list->GetItemAt(list->GetCurHot())) : nullptr;
      if (hot && hot->HasSubMenu()) {
        // Set first, because ShowSubMenu opens the sub-menu of whatever the current hot item is.
        m_pCurHotItem = hot;
        ShowSubMenu(true);
      }
      return 0;
    }
    case VK_RETURN: {
      const int hotIndex = list ? list->GetCurHot() : -1;
      CMenuItemUI* hot = list ? AsMenuItem(list->GetItemAt(hotIndex)) : nullptr;
      // Enter without a hot menu item, or on one that opens a sub-menu, closes the whole chain.
      // Otherwise the entry is selected in the list, so that the choice runs through HandleNotify
      // and ChooseItem as any other.
      if (!hot || hot->HasSubMenu())
        CloseMenu(true);
      else
        list->SelectItem(hotIndex, false, 0);
      return 0;
    }
    default:
      handled = FALSE;
      return 0;
  }
}

// wParam is the window that receives the focus, or null if there is none, in which case a visible
// menu closes. Focus moving within this menu, down to an open sub-menu or up to a parent menu
// leaves the chain open.
LRESULT CMenuWndUI::OnKillFocus(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  HWND focus = reinterpret_cast<HWND>(wParam);
  for (HWND walk = focus; walk; walk = ::GetParent(walk)) {
    if (walk == GetHWND()) return 0;
  }
  if (IsSubMenuActive(focus) || IsParentMenuActive(focus)) return 0;
  // A menu already hidden, as happens before a command is sent, is not closed by losing the focus.
  if (IsVisible()) CloseMenu(true);
  handled = TRUE;
  return 0;
}

// Follows the current hot items downwards from one open sub-menu to the next and checks whether
// the window lies in one of them. It ends at the first menu without a hot item or whose hot item
// has no sub-menu.
bool CMenuWndUI::IsSubMenuActive(HWND hwnd) {
  if (!hwnd) return false;
  for (CMenuUI* menu = this; menu && menu->GetCurHotItem();) {
    CMenuWndUI* sub = static_cast<CMenuWndUI*>(menu->GetCurHotItem()->GetSubMenu());
    if (!sub) return false;
    for (HWND walk = hwnd; walk; walk = ::GetParent(walk)) {
      if (walk == sub->GetHWND()) return true;
    }
    menu = sub;
  }
  return false;
}

// Climbs the parent windows as long as they have the same window class as this menu. The owner's
// window at the top has another class and ends the walk, so focus in the owner does not count as
// focus in a menu.
bool CMenuWndUI::IsParentMenuActive(HWND hwnd) {
  if (!hwnd) return false;
  for (CKivWnd* parent = GetParentWnd();
       parent && std::wcscmp(parent->GetWindowClass(), GetWindowClass()) == 0;
       parent = parent->GetParentWnd()) {
    for (HWND walk = hwnd; walk; walk = ::GetParent(walk)) {
      if (walk == parent->GetHWND()) return true;
    }
  }
  return false;
}

LRESULT CMenuWndUI::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  BOOL handled = FALSE;
  LRESULT result = 0;
  switch (message) {
    case WM_KILLFOCUS:
      result = OnKillFocus(message, wParam, lParam, handled);
      break;
    case WM_CLOSE:
      result = OnSystemMessageHandle(message, wParam, lParam, handled);
      break;
    case WM_KEYDOWN:
      result = OnKeyDown(message, wParam, lParam, handled);
      break;
    default:
      break;
  }
  // A handler that leaves its flag at FALSE passes the message on to the window class, and its own
  // result is then dropped.
  return handled ? result : CKivWnd::HandleMessage(message, wParam, lParam);
}

// ---- closing and hiding ----

void CMenuWndUI::CloseMenu(bool all) {
  // A close already on its way (the window goes only when the posted close arrives) must not
  // tell the owner a second time.
  if (!IsWindow() || m_bClosed) return;
  // Closing everything starts at the root, which then closes its sub-menus from the top down. The
  // root has no parent, so the climb ends there.
  if (all && m_pParentMenu) {
    m_pParentMenu->CloseMenu(true);
    return;
  }
  // Set before the calls below, as the owner or its paint manager may call CloseMenu again while
  // being told.
  m_bClosed = true;
  CloseSubMenu();
  if (!m_pParentMenu) {
    if (m_pMenuOwnerControl && m_pMenuOwnerControl->GetPaintManager())
      m_pMenuOwnerControl->GetPaintManager()->CloseMenu();
    // Only the root reports the closing, so the owner hears of it once for the whole chain.
    NotifyOwner(UINOTIFY_MENUCLOSED, reinterpret_cast<WPARAM>(static_cast<CMenuUI*>(this)), 0);
  }
  Close(UICLOSE_SELF);
}

void CMenuWndUI::CloseSubMenu() {
  if (m_pCurHotItem) m_pCurHotItem->CloseSubMenu();
  m_pCurHotItem = nullptr;
}

// Only hides the windows: objects, entries and the current hot item stay, and the owner is not
// told. With all set, hiding starts at the root and so covers the whole chain.
void CMenuWndUI::HideMenu(bool all) {
  if (all && m_pParentMenu) {
    m_pParentMenu->HideMenu(true);
    return;
  }
  HideSubMenu();
  CKivWnd::ShowWindow(false, false);
}

void CMenuWndUI::HideSubMenu() {
  if (m_pCurHotItem) m_pCurHotItem->HideSubMenu();
}

bool CMenuWndUI::IsVisible() { return ::IsWindowVisible(GetHWND()) == TRUE; }

bool CMenuWndUI::PtInMenu(POINT screenPoint) {
  if (!IsVisible()) return false;
  ::ScreenToClient(GetHWND(), &screenPoint);
  RECT client = {};
  ::GetClientRect(GetHWND(), &client);
  // The right and bottom edges do not belong to the rectangle: in a client area 120 wide, x = 119
  // is inside and 120 is not.
  return ::PtInRect(&client, screenPoint) != FALSE;
}

// Does not search for the list, so -1 means that it has not been found yet, which differs from a
// list with 0 entries.
int CMenuWndUI::GetItemCount() { return m_pHookList ? m_pHookList->GetItemCount() : -1; }

}  // namespace KivLib
