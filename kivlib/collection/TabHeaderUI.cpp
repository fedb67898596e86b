/*
 * Runs the strip of buttons that stands for the pages of a tab view: it makes the buttons, keeps
 * them grouped and in order, scrolls them and lists them in a menu. ResolveItemPanel decides
 * whether they live in the header itself or in a named body panel. The view's selection comes in
 * through SelectHeaderItem; a button's own change arrives in DoNotify, which readdresses it as the
 * header's report. Attributes set before DoInit are only stored, and DoInit then finds the named
 * buttons and takes over the view's selection.
 */
#include "kivlib/collection/TabHeaderUI.h"

#include <cwchar>
#include <initializer_list>

#include "kivlib/collection/ListItemUI.h"
#include "kivlib/collection/MenuWndUI.h"
#include "kivlib/collection/TabViewUI.h"
#include "kivlib/control/FamilyInterfaces.h"
#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/ControlClassIds.h"
#include "kivlib/core/KivString.h"
#include "kivlib/core/KivTemplate.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/UiEvents.h"

namespace KivLib {

namespace {

// The group button's keys for the header's item images, in the order of m_pstrItemImages.
const wchar_t* const kItemImageKeys[] = {L"itemnormalimage",    L"itemhotimage",       L"itempushedimage",
                                         L"itemfocusedimage",   L"itemselnormalimage", L"itemselhotimage",
                                         L"itemselpushedimage", L"itemselfocusedimage"};
// Entry i here, entry i of kItemImageKeys and slot i of m_pstrItemImages belong together:
// "itemhotimage" is stored in slot 1 and reaches the button as "hotimage". All three need the same
// order and the length of 8 that the loops count to.
const wchar_t* const kButtonImageKeys[] = {L"normalimage",    L"hotimage",       L"pushedimage",
                                           L"focusedimage",   L"selnormalimage", L"selhotimage",
                                           L"selpushedimage", L"selfocusedimage"};

// Accepts null, which lets DoNotify pass a failed lookup straight in.
bool IsGroupButton(CControlUI* control) { return control && control->GetInterface(L"GroupButton"); }

}  // namespace

// A colour of 0 means not set, since ApplyItemLooks passes on only other values. The text padding
// has a real default because it is written to each plain item.
CTabHeaderUI::CTabHeaderUI()
    : m_byLayoutPos(UITABHEADER_TOP),
      m_bAutoHideButton(false),
      m_nItemChildPadding(0),
      m_rcItemTextPadding{5, 2, 5, 2},
      m_uItemWidth(0),
      m_uItemHeight(0),
      m_dwItemTextColor(0),
      m_dwItemSelTextColor(0),
      m_pstrHeadBodyName(nullptr),
      m_pstrItemTemplate(nullptr),
      m_pstrItemBindName(nullptr),
      m_pstrMenuButtonName(nullptr),
      m_pstrUpButtonName(nullptr),
      m_pstrDownButtonName(nullptr),
      m_pstrItemImages{},
      m_pstrItemStyle(nullptr),
      m_pstrItemIcon(nullptr),
      m_pItemPanel(nullptr),
      m_pUpButton(nullptr),
      m_pDownButton(nullptr),
      m_pMenuButton(nullptr),
      m_pView(nullptr) {
  SetDynaPanelType(UIDYNAPANEL_HORZ);
  // Routing first: the panel leaves a view's notifications alone once its type is set.
  EnableLocalNotify(true);
  SetType(BYTE(2));
  EnableNameHash(false);
  EnableChildNameHash(false);
  EnableEstimateSize(false);
}

// Frees only the text buffers. The view, the item panel and the bound buttons are borrowed
// pointers and are not released here.
CTabHeaderUI::~CTabHeaderUI() {
  for (wchar_t** text : {&m_pstrHeadBodyName, &m_pstrItemTemplate, &m_pstrItemBindName, &m_pstrMenuButtonName,
                         &m_pstrUpButtonName, &m_pstrDownButtonName, &m_pstrItemStyle, &m_pstrItemIcon})
    ReleaseBuffer(text);
  for (wchar_t*& image : m_pstrItemImages) ReleaseBuffer(&image);
}

UINT CTabHeaderUI::GetClassID() const { return UICLASSID_TABHEADER; }

bool CTabHeaderUI::IsClassID(UINT id) const { return id == UICLASSID_TABHEADER; }

const wchar_t* CTabHeaderUI::GetClass(int level) const {
  return level == 0 ? L"TabHeader" : CDynamicPanelUI::GetClass(level - 1);
}

LPVOID CTabHeaderUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"TabHeader") == 0) return this;
  // Answered here because the lookup continues at CPanelUI and does not pass through
  // CDynamicPanelUI.
  if (name && ::wcscmp(name, L"DynamicPanel") == 0) return this;
  return CPanelUI::GetInterface(name);
}

void CTabHeaderUI::SetOwner(CControlUI* owner) {
  // An owner that is no tab view, or a null one, leaves the header without a view; ViewCurSel then
  // gives -1.
  m_pView = owner ? static_cast<CTabViewUI*>(owner->GetInterface(L"TabView")) : nullptr;
}

int CTabHeaderUI::ViewCurSel() const { return m_pView ? m_pView->GetCurSel() : -1; }

// Null or an unknown word means top. Beside the view the items are stacked vertically, above or
// below it they run in a row.
void CTabHeaderUI::SetLayoutPos(const wchar_t* pos) {
  BYTE position = UITABHEADER_TOP;
  if (pos && ::wcscmp(pos, L"left") == 0)
    position = UITABHEADER_LEFT;
  else if (pos && ::wcscmp(pos, L"right") == 0)
    position = UITABHEADER_RIGHT;
  else if (pos && ::wcscmp(pos, L"bottom") == 0)
    position = UITABHEADER_BOTTOM;
  m_byLayoutPos = position;
  const bool beside = position == UITABHEADER_LEFT || position == UITABHEADER_RIGHT;
  SetDynaPanelType(beside ? UIDYNAPANEL_VERT : UIDYNAPANEL_HORZ);
}

// ---- the item panel and the items ----

CPanelUI* CTabHeaderUI::ResolveItemPanel(bool fallBack) {
  // Looked up afresh on each call, so a changed body name takes effect at once. If a named panel
  // is not found, fallBack true gives the header itself and false gives null; attribute setters
  // use false so that they don't restyle the header's own children.
  if (IsBufferEmpty(m_pstrHeadBodyName)) {
    m_pItemPanel = this;
  } else {
    CControlUI* found = GetControlByName(m_pstrHeadBodyName);
    m_pItemPanel = found ? static_cast<CPanelUI*>(found->GetInterface(L"Panel")) : nullptr;
    if (!m_pItemPanel && fallBack) m_pItemPanel = this;
  }
  return m_pItemPanel;
}

// Images, icon and colours are written only when set, which keeps what the item's style supplied.
// The text padding is written regardless.
void CTabHeaderUI::ApplyItemLooks(CControlUI* item) {
  for (int i = 0; i < 8; ++i)
    if (!IsBufferEmpty(m_pstrItemImages[i])) item->SetAttribute(kButtonImageKeys[i], m_pstrItemImages[i]);
  if (!IsBufferEmpty(m_pstrItemIcon)) item->SetAttribute(L"normalicon", m_pstrItemIcon);
  if (m_dwItemTextColor) item->SetTextColor(m_dwItemTextColor);
  if (m_dwItemSelTextColor)
    item->SetAttribute(L"seltextcolor", CKivString::GetColorString(m_dwItemSelTextColor).GetData());
  item->SetAttribute(L"textpadding", CKivString::GetString(m_rcItemTextPadding).GetData());
}

// The group button comes from the factory: the button family is a sibling of this one.
CControlUI* CTabHeaderUI::CreateHeaderItem(const wchar_t* text) {
  CControlUI* item =
      m_pResourceManager ? m_pResourceManager->CreateControlUI(UICLASSID_GROUPBUTTON) : nullptr;
  if (!item) return nullptr;
  // The parent has to be set before "grouped", because the group joined is the parent's.
  item->SetParent(ResolveItemPanel(true));
  item->SetManager(m_pManager, m_pResourceManager);
  // The style comes before ApplyItemLooks, so that values set on the header win over those of the
  // style.
  if (!IsBufferEmpty(m_pstrItemStyle)) item->SetControlStyle(m_pstrItemStyle, nullptr);
  item->EnableEstimateSize(false);
  // Joins the button group of the item panel, its parent.
  item->SetAttribute(L"grouped", L"true");
  ApplyItemLooks(item);
  item->SetFixedSize(int(m_uItemWidth), int(m_uItemHeight));
  // Brings the button's notifications to this DoNotify even when the button sits in a separate
  // body panel.
  item->SetNotifyOwner(this);
  item->SetText(text);
  return item;
}

// The template's root becomes the item, while the control with the bind name, either the root or
// one inside it, carries the text and sends the notifications. A missing template or bind name
// ends in a plain group button.
CControlUI* CTabHeaderUI::CreateHeaderItemFromTemplate(const wchar_t* text) {
  CKivTemplate* templ = m_pResourceManager ? m_pResourceManager->GetTemplate(m_pstrItemTemplate) : nullptr;
  if (!templ) return CreateHeaderItem(text);
  CControlUI* made = templ->CreateControlUI(m_pManager, m_pResourceManager, nullptr);
  if (made) {
    CControlUI* bound = nullptr;
    if (made->IsName(m_pstrItemBindName))
      bound = made;
    else if (made->GetInterface(L"Panel"))
      bound = made->GetControlByName(m_pstrItemBindName);
    if (bound) {
      bound->SetNotifyOwner(this);
      bound->SetText(text);
      return made;
    }
    // Nothing in the made control bears the bind name, so it is disposed of before the plain item
    // replaces it; delete runs only when ReleaseControlUI returns false.
    if (!made->ReleaseControlUI()) delete made;
  }
  return CreateHeaderItem(text);
}

CControlUI* CTabHeaderUI::MakeHeaderItem(const wchar_t* text) {
  if (!IsBufferEmpty(m_pstrItemTemplate) && !IsBufferEmpty(m_pstrItemBindName))
    return CreateHeaderItemFromTemplate(text);
  return CreateHeaderItem(text);
}

// Taking each member out and adding it again in layout order makes the group order match the
// layout. With layout A, X, B and group A, B, X the group passes through B, X, A and B, A, X to A,
// X, B. DoNotify reports group positions as page indices, so the two orders must agree. Children
// outside the group are skipped.
void CTabHeaderUI::OrderButtonGroup(CPanelUI* items) {
  for (int i = 0; i < items->GetLayoutItemCount(); ++i) {
    CControlUI* child = items->GetControlAt(i, false);
    if (items->RemoveFromButtonGroup(child)) items->AddToButtonGroup(child);
  }
}

bool CTabHeaderUI::AddHeaderItem(const wchar_t* text) { return AddHeaderItemAt(text, -1); }

bool CTabHeaderUI::AddHeaderItemAt(const wchar_t* text, int index) {
  CControlUI* item = MakeHeaderItem(text);
  if (!item) return false;
  CPanelUI* items = ResolveItemPanel(true);
  if (!items->AddAt(item, index)) {
    // The panel did not take the item, so it still belongs to this method and is disposed of here.
    if (!item->ReleaseControlUI()) delete item;
    return false;
  }
  // An appended item is already last in both orders; only an insertion needs the group put in
  // order.
  if (index >= 0) OrderButtonGroup(items);
  return true;
}

bool CTabHeaderUI::MoveHeaderItem(int from, int to) {
  CPanelUI* items = ResolveItemPanel(true);
  CControlUI* item = items->GetControlAt(from, false);
  // The target must be an existing position; moving past the end is refused and not clamped.
  if (!item || to < 0 || to >= items->GetLayoutItemCount()) return false;
  if (!items->SetControlIndex(item, to)) return false;
  OrderButtonGroup(items);
  return true;
}

bool CTabHeaderUI::IsBoundButton(const CControlUI* control) const {
  // The null test matters because unbound button pointers are null too and would match a null
  // control.
  return control && (control == m_pUpButton || control == m_pDownButton || control == m_pMenuButton);
}

// Counts items only, stepping over the bound buttons. With up, A, B, down in the layout, index 1
// gives B: up is skipped, A uses up the count, and B is returned.
CControlUI* CTabHeaderUI::HeaderItemAt(CPanelUI* items, int index) const {
  if (index < 0) return nullptr;
  for (int i = 0; i < items->GetLayoutItemCount(); ++i) {
    CControlUI* child = items->GetControlAt(i, false);
    if (IsBoundButton(child)) continue;
    if (index-- == 0) return child;
  }
  return nullptr;
}

// Without a body panel the items share the header with the buttons the layout placed there;
// those stay bound to it, so that only the items go.
bool CTabHeaderUI::RemoveHeaderItemAt(int index, bool destroy, bool update) {
  CPanelUI* items = ResolveItemPanel(true);
  CControlUI* item = HeaderItemAt(items, index);
  const bool removed = item && items->Remove(item, destroy);
  // The layout runs even if nothing was removed. A caller removing several items can pass update
  // false until the last one.
  if (update) items->UpdateControlPos(false);
  return removed;
}

void CTabHeaderUI::RemoveAllHeaderItems(bool destroy, bool update) {
  CPanelUI* items = ResolveItemPanel(true);
  bool keepsButtons = false;
  for (CControlUI* button : {m_pUpButton, m_pDownButton, m_pMenuButton})
    if (button && items->GetControlIndex(button) >= 0) keepsButtons = true;
  if (!keepsButtons) {
    items->RemoveAll(destroy);
  } else {
    for (bool isFloat : {false, true}) {
      const int count = isFloat ? items->GetFloatControlCount() : items->GetLayoutItemCount();
      // Runs backwards so that a removal does not shift the children still to be visited.
      for (int i = count - 1; i >= 0; --i) {
        CControlUI* child = items->GetControlAt(i, isFloat);
        if (!IsBoundButton(child)) items->Remove(child, destroy);
      }
    }
  }
  if (update) items->UpdateControlPos(false);
}

bool CTabHeaderUI::SelectHeaderItem(int index) {
  // A view without a selection passes -1, which becomes the first item.
  if (index < 0) index = 0;
  CPanelUI* items = ResolveItemPanel(true);
  // The index is a position in the button group, which is also the page index.
  CControlUI* item = items->GetControlFromButtonGroup(index);
  if (!item) return false;
  if (!item->IsStatus(UISTATE_SELECTED)) {
    if (IGroupMemberUI* member = InterfaceOf<IGroupMemberUI>(item, L"IGroupMember")) member->Selected(true);
  }
  EnsureHeaderItemVisible(index);
  items->SetLastPaintIndex(index);
  // Reports only when the view is not already on this page. A selection that came from the view
  // therefore ends here and does not bounce back to it.
  if (index != ViewCurSel()) Notify(UINOTIFY_TABSELECTCHANGED, WPARAM(index), 0);
  return true;
}

// Scrolls only when the item's left or right edge lies outside the item panel; all measures are
// horizontal, whichever bar carries them.
void CTabHeaderUI::EnsureHeaderItemVisible(int index) {
  if (ViewCurSel() < 0) return;
  CPanelUI* items = ResolveItemPanel(true);
  CControlUI* last = items->GetLastControl(false);
  CControlUI* item = items->GetControlAt(index, false);
  if (!last || !item) return;
  CScrollBarUI* bar =
      items->GetInterface(L"HorizPanel") ? items->GetHorzScrollBar() : items->GetVertScrollBar();
  if (!bar) return;
  const RECT lastRect = last->GetRect();
  const RECT itemRect = item->GetRect();
  const RECT panelRect = items->GetRect();
  const int pos = bar->GetScrollPos();
  // The current position is added back to get the range independent of scrolling. With the panel's
  // right edge at 300, a last item ending at 500 gives 200; scrolled by 50 it ends at 450 and
  // still gives 150 + 50 = 200.
  const int range = int(lastRect.right - panelRect.right) + pos;
  if (range < 1) return;
  bar->SetScrollRange(range);
  if (itemRect.left >= pos && itemRect.right < panelRect.right) return;
  int delta = itemRect.left < pos ? int(itemRect.left) - pos : 0;
  // An item past the right edge moves by just its overhang: a right edge of 340 against 300
  // scrolls by 40. This takes precedence over the left-edge amount.
  if (itemRect.right > panelRect.right) delta = int(itemRect.right - panelRect.right);
  if (delta == 0) return;
  bar->SetScrollPos(pos + delta);
  items->UpdateControlPos(true);
}

void CTabHeaderUI::ScrollItems(int delta) {
  CPanelUI* items = ResolveItemPanel(true);
  SIZE pos = items->GetScrollPos();
  const SIZE range = items->GetScrollRange();
  const bool across = m_byLayoutPos == UITABHEADER_TOP || m_byLayoutPos == UITABHEADER_BOTTOM;
  // A reference into pos, so only the axis the items run along changes and the other keeps its
  // position. The result is held within 0 and the limit: at 90 of 100, a delta of 30 stops at 100.
  LONG& axis = across ? pos.cx : pos.cy;
  const LONG limit = across ? range.cx : range.cy;
  axis += delta;
  if (axis < 0) axis = 0;
  if (axis > limit) axis = limit;
  items->SetScrollPos(pos);
  items->UpdateControlPos(true);
}

bool CTabHeaderUI::ShowItemMenu() {
  CMenuUI* menu = m_pManager ? m_pManager->CreateMenu(this) : nullptr;
  if (!menu) return false;
  CPanelUI* items = ResolveItemPanel(true);
  // One entry per layout child, still without text. Each entry is filled when DoNotify receives
  // UINOTIFY_MENUSHOWITEM, whose index is used to look up the child.
  for (int i = 0; i < items->GetLayoutItemCount(); ++i)
    menu->AddMenuItem(menu->GetMenuItemTemplateName(), true);
  // Needs a bound menu button; DoNotify calls this only after matching the sender to it.
  const RECT button = m_pMenuButton->GetScreenRect();
  POINT at = {button.left, button.bottom};
  menu->ShowMenu(at);
  return true;
}

// ---- initialisation and notifications ----

CControlUI* CTabHeaderUI::BindButton(const wchar_t* name) {
  // An empty or unknown name gives null, which leaves that function of the header without a
  // button.
  CControlUI* button = IsBufferEmpty(name) ? nullptr : GetControlByName(name);
  if (button) button->SetNotifyOwner(this);
  return button;
}

void CTabHeaderUI::DoInit() {
  CPanelUI* items = ResolveItemPanel(true);
  items->EnableButtonGroup(true);
  items->SetChildPadding(m_nItemChildPadding);
  // The up and down buttons scroll the items along the one bar, which never shows itself.
  const bool across = items->GetInterface(L"HorizPanel") != nullptr;
  items->EnableHorzScrollBar(across);
  items->EnableVertScrollBar(!across);
  if (CScrollBarUI* bar = across ? items->GetHorzScrollBar() : items->GetVertScrollBar()) {
    bar->SetScrollBarShowType(UISCROLLBAR_NEVER);
    bar->SetScrollPos(0);
  }
  // Bound here because the attributes read before initialisation stored only the names.
  m_pUpButton = BindButton(m_pstrUpButtonName);
  m_pDownButton = BindButton(m_pstrDownButtonName);
  m_pMenuButton = BindButton(m_pstrMenuButtonName);
  CDynamicPanelUI::DoInit();
  // Comes last, when the group is enabled and the base class is initialised, so that the strip
  // starts on the view's current page.
  if (m_pView) SelectHeaderItem(m_pView->GetCurSel());
}

bool CTabHeaderUI::DoNotify(tagUINOTIFY& notify) {
  CControlUI* sender = notify.sender;
  switch (notify.code) {
    case UINOTIFY_TABSELECTCHANGED: {
      // The header's own report is for the view; taking it for an item's would select item 0.
      if (notify.wParam == 0 || sender == this) return false;
      CPanelUI* items = ResolveItemPanel(true);
      // A group button's change is turned into the header's own: the sender becomes the header and
      // wParam the group index. Returning false lets it travel on to the view. The notice of a
      // button that lost its selection is swallowed, so one switch gives one report.
      const int index = items->GetIndexFromButtonGroup(sender);
      if (index >= 0 && IsGroupButton(sender)) {
        if (!sender->IsStatus(UISTATE_SELECTED)) return true;
        notify.sender = this;
        notify.wParam = WPARAM(index);
        items->SetLastPaintIndex(index);
        return false;
      }
      if (!m_pView) return true;
      items->SetLastPaintIndex(index);
      if (index != m_pView->GetCurSel()) SelectHeaderItem(index);
      return true;
    }
    case UINOTIFY_CLICK:
      // The sender is tested first because an unbound button pointer is null and would match a
      // missing sender.
      if (sender && sender == m_pUpButton) {
        ScrollItems(-kTabHeaderScrollStep);
        return true;
      }
      if (sender && sender == m_pDownButton) {
        ScrollItems(kTabHeaderScrollStep);
        return true;
      }
      // If no menu could be made, the click goes on to the panel's handling.
      if (sender && sender == m_pMenuButton && ShowItemMenu()) return true;
      break;
    case UINOTIFY_MENUSHOWITEM: {
      CControlUI* entry = reinterpret_cast<CControlUI*>(notify.wParam);
      CControlUI* child = ResolveItemPanel(true)->GetControlAt(int(notify.lParam), false);
      if (!entry || !child) return false;
      entry->SetControlAttribute(L"@itemtext:text", child->GetText());
      // Only the entry of the page the view is on gets the check mark.
      if (int(notify.lParam) == ViewCurSel()) entry->SetControlAttribute(L"@itemicon:image", L"@check");
      return true;
    }
    case UINOTIFY_MENUCOMMAND: {
      CControlUI* entry = reinterpret_cast<CControlUI*>(notify.wParam);
      IListItemUI* listItem = InterfaceOf<IListItemUI>(entry, L"IListItem");
      CPanelUI* items = ResolveItemPanel(true);
      // The entry's list index is taken as a position in the button group. Selecting the button,
      // instead of calling the view, lets the change take the same path as a click on that button.
      CControlUI* member = listItem ? items->GetControlFromButtonGroup(listItem->GetIndex()) : nullptr;
      if (!IsGroupButton(member)) return false;
      if (!member->IsStatus(UISTATE_SELECTED)) {
        InterfaceOf<IGroupMemberUI>(member, L"IGroupMember")->Selected(true);
        items->Invalidate();
      }
      return true;
    }
    default:
      break;
  }
  return CPanelUI::DoNotify(notify);
}

// ---- attributes ----

template <typename Visit>
void CTabHeaderUI::ForEachGroupButton(Visit visit) {
  // No fallback here: if the named body panel is missing, no button is visited. Children that are
  // not group buttons themselves, such as a template's panel root, are passed over.
  CPanelUI* items = ResolveItemPanel(false);
  if (!items) return;
  for (int i = 0; i < items->GetLayoutItemCount(); ++i) {
    CControlUI* child = items->GetControlAt(i, false);
    if (IsGroupButton(child)) visit(child);
  }
}

void CTabHeaderUI::ApplyToGroupButtons(const wchar_t* attribute, const wchar_t* value) {
  // Before initialisation the caller has only stored the value; items made later receive it
  // through ApplyItemLooks.
  if (!IsInited()) return;
  ForEachGroupButton([&](CControlUI* button) { button->SetAttribute(attribute, value); });
}

bool CTabHeaderUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  // The image keys share one array and are handled before the table. The value is stored for
  // future items and then passed to the existing buttons under the matching button key.
  for (int i = 0; i < 8; ++i) {
    if (::wcscmp(name, kItemImageKeys[i]) != 0) continue;
    SetTextBuffer(&m_pstrItemImages[i], value);
    ApplyToGroupButtons(kButtonImageKeys[i], value);
    return true;
  }
  static const tagATTRIBUTEROW<CTabHeaderUI> kRows[] = {
      {L"layout",
       [](CTabHeaderUI& h, const wchar_t* v) {
         h.SetLayoutPos(v);
         // Moving the header to another edge changes the space left for the pages, so the view has
         // to arrange itself again.
         if (h.IsInited() && h.m_pView) {
           h.m_pView->UpdateViewLayout();
           h.m_pView->UpdateControlPos(false);
         }
       }},
      {L"autohidebutton",
       [](CTabHeaderUI& h, const wchar_t* v) { h.m_bAutoHideButton = CKivString::GetBoolValue(v); }},
      {L"headbodyname",
       [](CTabHeaderUI& h, const wchar_t* v) {
         h.SetTextBuffer(&h.m_pstrHeadBodyName, v);
         if (h.IsInited() && h.m_pItemPanel) h.ResolveItemPanel(false);
       }},
      {L"upbuttonname",
       [](CTabHeaderUI& h, const wchar_t* v) {
         h.SetTextBuffer(&h.m_pstrUpButtonName, v);
         // Before initialisation the pointer stays null and DoInit binds it from the stored name;
         // afterwards a new name is bound at once. The down and menu buttons follow the same rule.
         h.m_pUpButton = h.IsInited() ? h.BindButton(v) : nullptr;
       }},
      {L"downbuttonname",
       [](CTabHeaderUI& h, const wchar_t* v) {
         h.SetTextBuffer(&h.m_pstrDownButtonName, v);
         h.m_pDownButton = h.IsInited() ? h.BindButton(v) : nullptr;
       }},
      {L"menubuttonname",
       [](CTabHeaderUI& h, const wchar_t* v) {
         h.SetTextBuffer(&h.m_pstrMenuButtonName, v);
         h.m_pMenuButton = h.IsInited() ? h.BindButton(v) : nullptr;
       }},
      {L"itemtemplate", [](CTabHeaderUI& h, const wchar_t* v) { h.SetTextBuffer(&h.m_pstrItemTemplate, v); }},
      {L"itembindname", [](CTabHeaderUI& h, const wchar_t* v) { h.SetTextBuffer(&h.m_pstrItemBindName, v); }},
      {L"itemstyle", [](CTabHeaderUI& h, const wchar_t* v) { h.SetTextBuffer(&h.m_pstrItemStyle, v); }},
      {L"itemchildpadding",
       [](CTabHeaderUI& h, const wchar_t* v) {
         h.m_nItemChildPadding = CKivString::GetIntValue(v);
         if (!h.IsInited()) return;
         if (CPanelUI* items = h.ResolveItemPanel(false)) {
           items->SetChildPadding(h.m_nItemChildPadding);
           items->UpdateControlPos(true);
         }
       }},
      {L"itemwidth",
       [](CTabHeaderUI& h, const wchar_t* v) {
         // Stored for items made later, and applied below to the ones already there once the
         // header is initialised.
         h.m_uItemWidth = CKivString::GetUintValue(v);
         CPanelUI* items = h.IsInited() ? h.ResolveItemPanel(false) : nullptr;
         for (int i = 0; items && i < items->GetLayoutItemCount(); ++i)
           items->GetControlAt(i, false)->SetFixedWidth(int(h.m_uItemWidth));
       }},
      {L"itemheight",
       [](CTabHeaderUI& h, const wchar_t* v) {
         h.m_uItemHeight = CKivString::GetUintValue(v);
         CPanelUI* items = h.IsInited() ? h.ResolveItemPanel(false) : nullptr;
         for (int i = 0; items && i < items->GetLayoutItemCount(); ++i)
           items->GetControlAt(i, false)->SetFixedHeight(int(h.m_uItemHeight));
       }},
      {L"itemtextcolor",
       [](CTabHeaderUI& h, const wchar_t* v) {
         h.m_dwItemTextColor = CKivString::GetColorValue(v);
         if (h.IsInited())
           h.ForEachGroupButton([&h](CControlUI* b) { b->SetTextColor(h.m_dwItemTextColor); });
       }},
      {L"itemseltextcolor",
       [](CTabHeaderUI& h, const wchar_t* v) {
         h.m_dwItemSelTextColor = CKivString::GetColorValue(v);
         // The buttons get the parsed colour written back as text, the same form ApplyItemLooks
         // gives to new items.
         h.ApplyToGroupButtons(L"seltextcolor", CKivString::GetColorString(h.m_dwItemSelTextColor).GetData());
       }},
      {L"itemtextpadding",
       [](CTabHeaderUI& h, const wchar_t* v) {
         h.m_rcItemTextPadding = CKivString::GetRectValue(v);
         h.ApplyToGroupButtons(L"textpadding", CKivString::GetString(h.m_rcItemTextPadding).GetData());
       }},
      {L"itemicon",
       [](CTabHeaderUI& h, const wchar_t* v) {
         h.SetTextBuffer(&h.m_pstrItemIcon, v);
         h.ApplyToGroupButtons(L"normalicon", v);
       }},
  };
  return ApplyAttributeRow(kRows, *this, name, value) || CDynamicPanelUI::SetAttribute(name, value);
}

bool CTabHeaderUI::GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) {
  if (!name) return false;
  if (::wcscmp(name, L"layout") == 0) return value && GetXValue(value, m_rcItem);
  if (::wcscmp(name, L"autohidebutton") == 0) return value && GetXValue(value, m_bAutoHideButton);
  // Pairs each readable name with its stored text. The item settings have no entry here, so asking
  // for them goes on to CPanelUI.
  const struct {
    const wchar_t* key;
    const wchar_t* text;
  } texts[] = {{L"headbodyname", m_pstrHeadBodyName},
               {L"upbuttonname", m_pstrUpButtonName},
               {L"downbuttonname", m_pstrDownButtonName},
               {L"menubuttonname", m_pstrMenuButtonName}};
  for (const auto& row : texts)
    if (::wcscmp(name, row.key) == 0) return value && GetXValue(value, row.text);
  return CPanelUI::GetAttributeValue(name, value);
}

}  // namespace KivLib
