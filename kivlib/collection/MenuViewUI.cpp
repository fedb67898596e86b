/*
 * Shows a menu as a panel inside its owner's window instead of in a window of its own.
 * Construction parses the layout and hangs it under the window's root panel. RemoveAllMenuItem
 * finds the list that holds the entries if none is set yet, and adding or showing entries does
 * nothing without that list. Release takes the panel out and clears both pointers.
 */
#include "kivlib/collection/MenuViewUI.h"

#include <algorithm>

#include "kivlib/collection/ListUI.h"
#include "kivlib/collection/MenuItemUI.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/core/KivTemplate.h"
#include "kivlib/core/LayoutParser.h"
#include "kivlib/core/MenuTemplate.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/PaintManager.h"

namespace KivLib {

// Without a parser, CreateMenu reads the menu file itself. If it gives up early the view root
// stays null, which the other methods test for.
CMenuViewUI::CMenuViewUI(CControlUI* owner, const wchar_t* menuFile)
    : CMenuUI(owner, menuFile), m_pViewRoot(nullptr) {
  CreateMenu();
}

CMenuViewUI::CMenuViewUI(CControlUI* owner, CMenuUI* parent, CUIParser* parser)
    : CMenuUI(owner, parent, parser), m_pViewRoot(nullptr) {
  CreateMenu();
}

CMenuViewUI::~CMenuViewUI() { Release(); }

// Both the window's root and the root of the parsed layout must answer as a panel; otherwise the
// menu stays without a view.
void CMenuViewUI::CreateMenu() {
  CPaintManager* paint = m_pMenuOwnerControl ? m_pMenuOwnerControl->GetPaintManager() : nullptr;
  CControlUI* windowRoot = paint ? paint->GetRootControl() : nullptr;
  CPanelUI* host = windowRoot ? static_cast<CPanelUI*>(windowRoot->GetInterface(L"Panel")) : nullptr;
  if (!host) return;
  CControlUI* layout = nullptr;
  if (m_pParser) {
    layout = m_pParser->ParseClientLayout();
  } else {
    m_pParser = new CUIParser(paint, m_pMenuOwnerControl->GetResourceManager());
    if (!m_pParser->LoadXmlFromFile(m_pstrMenuFile)) return;
    layout = m_pParser->ParseAppLayout();
  }
  CPanelUI* root = layout ? static_cast<CPanelUI*>(layout->GetInterface(L"Panel")) : nullptr;
  if (!root) {
    // The layout has no parent yet, so nothing else would free it. Deleting null does nothing.
    delete layout;
    return;
  }
  m_pViewRoot = root;
  host->Add(root);
}

// A second call finds no view root and returns at once, so an explicit release before the
// destructor does no harm.
void CMenuViewUI::Release() {
  if (!m_pViewRoot) return;
  CPanelUI* parent = m_pViewRoot->GetParent();
  if (parent)
    parent->Remove(m_pViewRoot, true);
  else
    delete m_pViewRoot;
  m_pViewRoot = nullptr;
  // The list was looked up inside the view root and is gone with it.
  m_pHookList = nullptr;
}

// The name is ignored because CreateMenu has already loaded the layout; the answer only tells
// whether that worked.
bool CMenuViewUI::LoadMenuLayoutTemplate(const wchar_t*) {
  return m_pViewRoot && m_pViewRoot->GetResourceManager();
}

bool CMenuViewUI::IsVisible() { return m_pViewRoot && m_pViewRoot->IsVisible(); }

bool CMenuViewUI::PtInMenu(POINT screenPoint) {
  return IsVisible() && m_pViewRoot->IsPointInControl(screenPoint);
}

// Returns -1 without a list, which keeps that case apart from an empty list's 0.
int CMenuViewUI::GetItemCount() { return m_pHookList ? m_pHookList->GetItemCount() : -1; }

bool CMenuViewUI::RemoveAllMenuItem() {
  // The rows are destroyed below, so the hot entry's sub-menu is closed and the pointer dropped
  // while the entry still exists.
  if (m_pCurHotItem) {
    if (m_pCurHotItem->GetSubMenu()) m_pCurHotItem->GetSubMenu()->CloseMenu(false);
    m_pCurHotItem->ForgetSubMenu();
    m_pCurHotItem = nullptr;
  }
  if (!m_pHookList && m_pViewRoot) {
    CPaintManager* paint = m_pViewRoot->GetPaintManager();
    // With no hook name, the view root itself has to be the list.
    CControlUI* found = m_pstrHookName
                            ? (paint ? paint->FindSubControlByName(m_pViewRoot, m_pstrHookName) : nullptr)
                            : m_pViewRoot;
    m_pHookList = found ? static_cast<CListUI*>(found->GetInterface(L"List")) : nullptr;
  }
  if (!m_pHookList) return false;
  // Removal runs without an update, and a single one follows once all rows are gone.
  m_pHookList->RemoveItemAll(true, false);
  m_pHookList->UpdateControlPos(true);
  return true;
}

bool CMenuViewUI::AddMenuItem(CMenuItemTemplate* itemTemplate) {
  CResourceManager* resources = m_pViewRoot ? m_pViewRoot->GetResourceManager() : nullptr;
  if (!itemTemplate || !m_pHookList || !resources) return false;
  const wchar_t* templateName = itemTemplate->GetTempl();
  CKivTemplate* layout = IsBufferEmpty(templateName) ? nullptr : resources->GetTemplate(templateName, true);
  if (!layout) return false;
  CMenuItemUI* item = itemTemplate->IsMenuItem() ? new CMenuItemUI(this, itemTemplate) : nullptr;
  CPanelUI* entry = item ? item : new CPanelUI;
  entry->SetName(itemTemplate->GetName());
  ApplyItemProperties(itemTemplate, entry);
  // A count below 1 means the template built nothing; the entry is not in the list yet and must be
  // deleted here.
  if (layout->CreateControlUI(m_pViewRoot->GetPaintManager(), resources, entry, nullptr) < 1) {
    delete entry;
    return false;
  }
  const wchar_t* group = itemTemplate->GetGroup();
  // Only plain panels go into a group; a group name on a menu item has no effect.
  if (!item && !IsBufferEmpty(group))
    AddToGroup(m_pHookList, entry, group);
  else
    m_pHookList->Add(entry);
  return true;
}

// A menu item made here gets no item template and so never has a sub-menu. The returned entry is
// already in the list.
CPanelUI* CMenuViewUI::AddMenuItem(const wchar_t* templateName, bool menuItem) {
  CResourceManager* resources = m_pViewRoot ? m_pViewRoot->GetResourceManager() : nullptr;
  if (!resources || !m_pHookList || IsBufferEmpty(templateName)) return nullptr;
  CKivTemplate* layout = resources->GetTemplate(templateName, true);
  if (!layout) return nullptr;
  CPanelUI* entry = menuItem ? new CMenuItemUI(this, nullptr) : new CPanelUI;
  if (layout->CreateControlUI(m_pViewRoot->GetPaintManager(), resources, entry, nullptr) < 1) {
    delete entry;
    return nullptr;
  }
  m_pHookList->Add(entry);
  return entry;
}

void CMenuViewUI::ShowMenu(POINT& point) {
  m_ptShowPoint = point;
  CPaintManager* paint = m_pViewRoot ? m_pViewRoot->GetPaintManager() : nullptr;
  if (!paint || !m_pHookList) return;
  // The owner hears about each entry before the menu is measured, so changes it makes then count
  // towards the size. The item count is read afresh on each pass.
  for (int i = 0; i < m_pHookList->GetItemCount(); ++i) {
    if (m_pMenuOwnerControl)
      m_pMenuOwnerControl->Notify(UINOTIFY_MENUSHOWITEM, reinterpret_cast<WPARAM>(m_pHookList->GetItemAt(i)),
                                  i);
  }
  CKivWnd* window = GetMenuOwnerWindow();
  if (!window) return;
  const SIZE client = window->GetClientSize();
  paint->InitControls(m_pViewRoot);
  const SIZE fixed = m_pViewRoot->CalcFixedSize(client, true, true);
  const SIZE least = m_pViewRoot->GetMinSize();
  const long cx = std::max(fixed.cx, least.cx);
  const long cy = std::max(fixed.cy, least.cy);
  long x = point.x;
  long y = point.y;
  // A menu that would cross the bottom edge opens upward, but not above 0. With a client height of
  // 600 and a menu height of 200, a point at 500 gives 700 > 600, so y becomes 300.
  if (y + cy > client.cy) y = std::max(0L, point.y - cy);
  // Crossing the right edge puts the menu to the left of the point: at x 750, width 120 and client
  // width 800, x becomes 630.
  if (x + cx > client.cx) x = point.x - cx;
  m_pViewRoot->SetVisible(true);
  m_pViewRoot->SetRect({x, y, x + cx, y + cy});
}

}  // namespace KivLib
