/*
 * Gives a menu entry its texts and icons, its mouse behaviour and its sub-menu. Texts and icons
 * travel through bind names held by the root menu: a setter fetches the bind, WriteBind completes
 * it, and the base class writes the value. Mouse events end as a hot or selected row in the owning
 * list, while an entry with sub-items sends a hover notification instead of being chosen.
 * BuildSubMenu creates the sub-menu's window and fills it from the item template, and the entry
 * keeps the pointer until the sub-menu is closed or forgotten.
 */
#include "kivlib/collection/MenuItemUI.h"

#include <cwchar>
#include <initializer_list>

#include "kivlib/collection/MenuWndUI.h"
#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/KivString.h"
#include "kivlib/core/KivTemplate.h"
#include "kivlib/core/MenuTemplate.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/PaintManager.h"

namespace KivLib {

namespace {

// The visible control that takes the hit, topmost first, found the plain way.
const UINT kReleaseFindFlags = UIFIND_PLAIN_TARGET | UIFIND_TOP_FIRST | UIFIND_HITTEST | UIFIND_VISIBLE;

}  // namespace

CMenuItemUI::CMenuItemUI(CMenuUI* ownerMenu, CMenuItemTemplate* itemTemplate)
    : m_pstrIcon(nullptr),
      m_pstrSelIcon(nullptr),
      m_pstrTargetName(nullptr),
      m_pstrTargetResource(nullptr),
      m_pSubMenu(nullptr),
      m_pOwnerMenu(ownerMenu),
      m_pItemTemplate(itemTemplate) {
  SetType(BYTE(0));
  // With the children out of mouse handling, enter, leave and release reach the entry as a whole
  // and not the text or icon under the pointer.
  EnableChildMouse(false);
}

CMenuItemUI::~CMenuItemUI() {
  // The list holds the addresses of the pointers because ReleaseBuffer works on the pointer
  // itself. A text field added to the class must be added here too, or its buffer leaks.
  for (wchar_t** text : {&m_pstrIcon, &m_pstrSelIcon, &m_pstrTargetName, &m_pstrTargetResource})
    ReleaseBuffer(text);
}

// Each level steps one class up: 0 is this class, and 1 asks the base for its own level 0.
const wchar_t* CMenuItemUI::GetClass(int level) const {
  return level == 0 ? L"MenuItem" : CListComboItemUI::GetClass(level - 1);
}

// Hands out the address as a CMenuItemUI, which the cast in OnMenuItemLButtonUp relies on. The
// name is compared with its case.
LPVOID CMenuItemUI::GetInterface(const wchar_t* name) {
  if (name && std::wcscmp(name, L"MenuItem") == 0) return this;
  return CListComboItemUI::GetInterface(name);
}

CMenuUI* CMenuItemUI::GetRootMenu() const { return m_pOwnerMenu ? m_pOwnerMenu->GetRootMenu() : nullptr; }

// Names that start with "@" already address a child and go to the base, the four names in the
// table go to the entry's setters, and the rest become attributes of the entry itself. An empty
// value is refused, so a text cannot be cleared this way.
bool CMenuItemUI::SetControlAttribute(const wchar_t* name, const wchar_t* value) {
  if (IsBufferEmpty(name) || IsBufferEmpty(value)) return false;
  if (name[0] == L'@') return CListComboItemUI::SetControlAttribute(name, value);
  // The item's own parts answer whether they took the value.
  static const struct {
    const wchar_t* name;
    bool (CMenuItemUI::*set)(const wchar_t*);
  } kRows[] = {
      {L"text", &CMenuItemUI::SetItemText},
      {L"icon", &CMenuItemUI::SetItemIcon},
      {L"selicon", &CMenuItemUI::SetItemSelIcon},
      {L"shortcuttext", &CMenuItemUI::SetItemShortcutText},
  };
  if (const auto* row = FindAttributeRow(kRows, name)) return (this->*row->set)(value);
  return SetAttribute(name, value);
}

bool CMenuItemUI::WriteBind(const wchar_t* bind, const wchar_t* attribute, const wchar_t* value) {
  if (IsBufferEmpty(bind) || IsBufferEmpty(value)) return false;
  CKivString whole;
  if (bind[0] != L'@') whole += L"@";
  whole += bind;
  // A bind that already names its attribute keeps it. With the attribute "text", the bind "cap"
  // becomes "@cap:text", while "cap:tip" becomes "@cap:tip" and the argument is ignored.
  if (!std::wcschr(bind, L':')) {
    whole += L":";
    whole += attribute;
  }
  return CListComboItemUI::SetControlAttribute(whole.GetData(), value);
}

bool CMenuItemUI::SetItemText(const wchar_t* text) {
  CMenuUI* root = GetRootMenu();
  if (!root || IsBufferEmpty(root->GetItemTextBind())) return false;
  // The base learns which child holds the text before the text is written, so the name is set even
  // when WriteBind then refuses an empty text.
  SetBindTextControlName(root->GetItemTextBind());
  return WriteBind(root->GetItemTextBind(), L"text", text);
}

bool CMenuItemUI::SetItemIcon(const wchar_t* image) {
  // Stored before the root menu is looked up, so UpdateMenuItemIcon can still use the image when
  // the write below fails.
  SetTextBuffer(&m_pstrIcon, image);
  CMenuUI* root = GetRootMenu();
  return root && WriteBind(root->GetItemIconBind(), L"bkimage", image);
}

// Only remembers the image; it reaches a child when UpdateMenuItemIcon is called with true.
bool CMenuItemUI::SetItemSelIcon(const wchar_t* image) {
  SetTextBuffer(&m_pstrSelIcon, image);
  return true;
}

bool CMenuItemUI::SetItemShortcutText(const wchar_t* text) {
  CMenuUI* root = GetRootMenu();
  return root && WriteBind(root->GetItemShortcutBind(), L"text", text);
}

// True means that the child was found, not that it accepted the attribute. The search needs the
// paint manager, so the call fails while the entry has none.
bool CMenuItemUI::SetItemProperty(const wchar_t* childName, const wchar_t* attribute, const wchar_t* value) {
  if (!childName || !attribute || IsBufferEmpty(value) || !m_pManager) return false;
  CControlUI* child = m_pManager->FindSubControlByName(this, childName);
  if (!child) return false;
  child->SetAttribute(attribute, value);
  return true;
}

bool CMenuItemUI::UpdateMenuItemIcon(bool selected) {
  CMenuUI* root = GetRootMenu();
  if (!root) return false;
  const wchar_t* bind = root->GetItemSelIconBind();
  if (selected) {
    // A menu without a bind of its own for the selected icon shows that image in the ordinary icon
    // child. An entry without a selected image changes nothing, because WriteBind refuses an empty
    // value.
    if (IsBufferEmpty(bind)) bind = root->GetItemIconBind();
    return WriteBind(bind, L"bkimage", m_pstrSelIcon);
  }
  return WriteBind(bind, L"bkimage", m_pstrIcon);
}

// Entries the menu view makes from a template name alone have no item template and count as having
// no sub-menu. BuildSubMenu relies on this test before it uses the template.
bool CMenuItemUI::HasSubMenu() const { return m_pItemTemplate && m_pItemTemplate->GetSubItemCount() > 0; }

void CMenuItemUI::Enable(bool enable) {
  CListComboItemUI::Enable(enable);
  // The second argument lists the bits to clear. Without this, an entry disabled under the pointer
  // would keep its highlight.
  if (!enable) SetStatus(0, UISTATE_HOT | UISTATE_PUSHED | UISTATE_CAPTURED | UISTATE_FOCUSED);
  const wchar_t* bind = nullptr;
  // The nearest menu with a text bind wins: the walk starts at the owner and moves outward.
  for (CMenuUI* menu = m_pOwnerMenu; menu && IsBufferEmpty(bind); menu = menu->GetParentMenu())
    bind = menu->GetItemTextBind();
  if (IsBufferEmpty(bind)) return;
  if (CControlUI* text = GetControlByName(bind, UIFIND_PLAIN_TARGET)) text->Enable(enable);
}

const wchar_t* CMenuItemUI::GetParentMenuLayoutTemplName() const {
  for (CMenuUI* menu = m_pOwnerMenu; menu; menu = menu->GetParentMenu()) {
    if (menu->GetMenuLayoutTemplateName()) return menu->GetMenuLayoutTemplateName();
  }
  return nullptr;
}

CMenuUI* CMenuItemUI::CreateSubMenu(CControlUI* owner) { return BuildSubMenu(owner, nullptr, nullptr); }
CMenuUI* CMenuItemUI::CreateSubMenu(CKivWnd* owner) { return BuildSubMenu(nullptr, owner, nullptr); }
CMenuUI* CMenuItemUI::CreateSubMenu(CControlUI* owner, CUIParser* parser) {
  return BuildSubMenu(owner, nullptr, parser);
}
CMenuUI* CMenuItemUI::CreateSubMenu(CKivWnd* owner, CUIParser* parser) {
  return BuildSubMenu(nullptr, owner, parser);
}

// The layout name comes from the item template or, failing that, from the nearest menu that has
// one. Returns null when the entry has no sub-items.
CMenuUI* CMenuItemUI::BuildSubMenu(CControlUI* control, CKivWnd* window, CUIParser* parser) {
  if (!HasSubMenu()) return nullptr;
  const wchar_t* layoutName = m_pItemTemplate->GetSubMenuTemplName();
  if (IsBufferEmpty(layoutName)) layoutName = GetParentMenuLayoutTemplName();
  CKivTemplate* layout = nullptr;
  if (!IsBufferEmpty(layoutName) && m_pResourceManager)
    layout = m_pResourceManager->GetTemplate(layoutName, true);
  // A template that is not a window layout is dropped, and the code goes on as if no name had been
  // given.
  if (layout && !layout->IsWindowLayoutTemplate()) layout = nullptr;
  const wchar_t* windowTemplate = layout ? layoutName : nullptr;

  CMenuWndUI* sub = nullptr;
  // The parser is used only when no window template was found; a named template takes precedence
  // over it.
  if (parser && !windowTemplate) {
    sub = control ? new CMenuWndUI(control, m_pOwnerMenu, parser)
                  : new CMenuWndUI(window, m_pOwnerMenu, parser);
  } else {
    sub = control ? new CMenuWndUI(control, m_pOwnerMenu) : new CMenuWndUI(window, m_pOwnerMenu);
  }
  m_pSubMenu = sub;
  // The colours go in before the layout: loading it finds the hook list, which takes the menu's
  // colours once, when it is found; colours set later would leave the sub-menu's texts uncoloured.
  sub->SetItemTextColor(m_pOwnerMenu->GetItemTextColor());
  sub->SetItemHotTextColor(m_pOwnerMenu->GetItemHotTextColor());
  sub->SetItemSelTextColor(m_pOwnerMenu->GetItemSelTextColor());
  if (!IsBufferEmpty(m_pItemTemplate->GetSubMenuItemTemplName()))
    sub->SetMenuItemTemplateName(m_pItemTemplate->GetSubMenuItemTemplName());
  else if (m_pOwnerMenu->GetMenuItemTemplateName())
    sub->SetMenuItemTemplateName(m_pOwnerMenu->GetMenuItemTemplateName());
  // Skipped only when the constructor was given the parser. With neither parser nor template the
  // call still runs, with a null name.
  if (!parser || windowTemplate) sub->LoadMenuLayoutTemplate(windowTemplate);
  for (int i = 0; i < m_pItemTemplate->GetSubItemCount(); ++i)
    sub->AddMenuItem(m_pItemTemplate->GetSubMenuItem(i));
  return sub;
}

// Clearing the pointer lets the next mouse enter announce the hover again, which DoEvent does only
// while no sub-menu is set.
bool CMenuItemUI::CloseSubMenu() {
  if (!m_pSubMenu) return false;
  m_pSubMenu->CloseMenu(false);
  m_pSubMenu = nullptr;
  return true;
}

// Keeps the pointer, so ShowSubMenu can bring the same sub-menu back.
bool CMenuItemUI::HideSubMenu() {
  if (!m_pSubMenu) return false;
  m_pSubMenu->HideMenu(false);
  return true;
}

void CMenuItemUI::ShowSubMenu(bool show) {
  if (m_pSubMenu) m_pSubMenu->ShowSubMenu(show);
}

// Chooses the entry under the release point, which need not be the one that got the event. Returns
// true when an entry was chosen.
bool CMenuItemUI::OnMenuItemLButtonUp(POINT point) {
  IListOwnerUI* list = GetListOwner();
  if (!list) return false;
  if (IsPointInControl(point)) {
    list->SelectItem(m_nIndex, false, 0);
    return true;
  }
  CControlUI* root = m_pManager ? m_pManager->GetRootControl() : nullptr;
  CControlUI* under = root ? root->FindControlFromPoint(point, kReleaseFindFlags) : nullptr;
  // The hit may be a control inside an entry, so the walk climbs until a parent answers as a menu
  // item.
  for (; under; under = under->GetParent()) {
    CMenuItemUI* other = static_cast<CMenuItemUI*>(under->GetInterface(L"MenuItem"));
    if (other) {
      list->SelectItem(other->GetIndex(), false, 0);
      return true;
    }
  }
  list->SelectItem(-1, false, 0);
  return false;
}

void CMenuItemUI::DoEvent(tagUIEVENT& event) {
  const bool mouse = event.type >= UIEVENT_MOUSEMOVE && event.type <= 20;
  if (!mouse || !IsMouseEnabled()) {
    CListComboItemUI::DoEvent(event);
    return;
  }
  IListOwnerUI* list = GetListOwner();
  // With a list, the list moves the hot row; without one, the entry sets or clears its own hot bit
  // and repaints. An index of -1 clears.
  auto setHot = [this, list](int index) {
    if (list) {
      list->SetHotItem(index);
    } else {
      SetStatus(index >= 0 ? UINT(UISTATE_HOT) : 0u, index >= 0 ? 0u : UINT(UISTATE_HOT));
      Invalidate();
    }
  };
  switch (event.type) {
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) {
        setHot(m_nIndex);
        // Sent only while no sub-menu is set, so entering again with one open does not ask for a
        // second.
        if (HasSubMenu() && !m_pSubMenu && m_pManager)
          m_pManager->SendNotify(this, UINOTIFY_MENUSUBITEMHOVER, 1, 0);
      } else if (list) {
        // A disabled entry takes the highlight away from the row that had it.
        list->SetHotItem(-1);
      }
      if (IsMouseStatusNotify()) Notify(UINOTIFY_MOUSEENTER, 0, 0);
      return;
    case UIEVENT_MOUSELEAVE:
      // An entry with sub-items stays hot, so it remains marked while the pointer moves on into
      // its sub-menu.
      if (IsEnabled() && IsItemHot() && !HasSubMenu()) setHot(-1);
      if (IsMouseStatusNotify()) Notify(UINOTIFY_MOUSELEAVE, 0, 0);
      return;
    case UIEVENT_BUTTONUP:
      if (IsEnabled() && !HasSubMenu()) OnMenuItemLButtonUp(event.point);
      return;
    case UIEVENT_MOUSEMOVE:
      if (IsMouseStatusNotify()) Notify(UINOTIFY_MOUSEMOVE, 0, 0);
      return;
    // Presses and double clicks stop here and do not reach the base, since the choice is made on
    // release.
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN:
    case UIEVENT_DBLCLICK:
      return;
    default:
      CListComboItemUI::DoEvent(event);
      return;
  }
}

}  // namespace KivLib
