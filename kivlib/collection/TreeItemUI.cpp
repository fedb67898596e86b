// The tree item: its parts, sub-items, expansion, check states, the looks it takes from the tree,
// clicks on its parts, layout and painting. Label editing lives in TreeItemEditing.cpp.
#include "kivlib/collection/TreeItemUI.h"

#include <algorithm>
#include <cwchar>

#include "kivlib/collection/TreeUI.h"
#include "kivlib/control/FamilyInterfaces.h"
#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/ControlFactory.h"
#include "kivlib/core/LayoutParser.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/window/RenderClip.h"

namespace KivLib {

namespace {

// A part of the item: no entry in the window's tables, and a background that blends.
template <class Panel>
Panel* MakePartPanel() {
  Panel* panel = new Panel;
  panel->EnableIDHash(false);
  panel->EnableNameHash(false);
  panel->EnableChildIDHash(false);
  panel->EnableChildNameHash(false);
  panel->EnableAlphaBlendBackColor(true);
  return panel;
}

// Asks twice because the pointers differ in type: "ITreeItem" only tells whether this is a tree
// item, while "TreeItem" returns the object pointer that may be cast back from void. Casting the
// interface pointer instead would be undefined.
CTreeItemUI* AsTreeItem(CControlUI* control) {
  return control && control->GetInterface(L"ITreeItem")
             ? static_cast<CTreeItemUI*>(control->GetInterface(L"TreeItem"))
             : nullptr;
}

bool Meets(const RECT& a, const RECT& b, RECT& out) { return ::IntersectRect(&out, &a, &b) != FALSE; }

// A selected group button shows its selected images; the bit alone, without notifying.
void SetSelectedBit(CControlUI* control, bool selected) {
  if (selected)
    control->SetStatus(UISTATE_SELECTED, 0);
  else
    control->SetStatus(0, UISTATE_SELECTED);
}

}  // namespace

// ---- construction ----

CTreeItemUI::CTreeItemUI() {
  SetType(BYTE(2));
  EnableLocalNotify(true);
  m_dwTextColor = 0;
  // The item is two rows, one above the other: the row panel with the label panel at its end, and
  // the children row with the line panel beside the sub-items. Button, check box and icon are put
  // in front of the label panel on demand.
  m_pLabelPanel = MakePartPanel<CHorizPanelUI>();
  m_pLabelPanel->SetType(BYTE(2));
  // The label is made by name and may be missing, so code that uses m_pLabel has to test it.
  if ((m_pLabel = MakeBuiltInControl(L"Label")) != nullptr) {
    m_pLabel->EnableIDHash(false);
    m_pLabel->EnableNameHash(false);
    // The label takes no mouse input itself; presses are meant for the label panel, whose events
    // reach OnItemLabelClick.
    m_pLabel->EnableMouse(false);
    m_pLabelPanel->Add(m_pLabel);
  }
  m_pLabelPanel->OnUIEvent += CDelegate<CTreeItemUI, CTreeItemUI>(this, &CTreeItemUI::OnItemLabelClick);
  m_pRowPanel = MakePartPanel<CHorizPanelUI>();
  m_pRowPanel->Add(m_pLabelPanel);
  m_pLinePanel = new CPanelUI;
  m_pSubItemPanel = new CVertiPanelUI;
  m_pSubItemPanel->SetAutoHeight(true);
  m_pChildrenRow = new CHorizPanelUI;
  m_pChildrenRow->Add(m_pLinePanel);
  m_pChildrenRow->Add(m_pSubItemPanel);
  // Matches the collapsed state; expanding is what shows the row.
  m_pChildrenRow->SetVisible(false);
  // The two rows are direct children of the item, whereas tree items given to AddAt go into the
  // sub-item panel.
  CPanelUI::AddAt(m_pRowPanel, -1);
  CPanelUI::AddAt(m_pChildrenRow, -1);
  EnableVertScrollBar(false);
  SetAutoHeight(true);
}

CTreeItemUI::~CTreeItemUI() {
  for (wchar_t** text : {&m_pstrIcon, &m_pstrTargetName, &m_pstrTargetFile, &m_pstrSubItemFile,
                         &m_pstrTextBindName, &m_pstrLabelTemplate})
    ReleaseBuffer(text);
}

// Level 0 is this class, and each higher level asks the base with one less, so level 1 returns the
// base's level 0. A negative level gives null.
const wchar_t* CTreeItemUI::GetClass(int level) const {
  return level == 0 ? L"TreeItem" : level > 0 ? CVertiPanelUI::GetClass(level - 1) : nullptr;
}

// Each name returns a pointer of its own type through void, and the caller must cast it back to
// exactly that type.
LPVOID CTreeItemUI::GetInterface(const wchar_t* name) {
  if (!name) return nullptr;
  if (::wcscmp(name, L"TreeItem") == 0) return this;
  if (::wcscmp(name, L"ITreeItem") == 0) return static_cast<ITreeItemUI*>(this);
  if (::wcscmp(name, L"IView") == 0) return static_cast<IViewUI*>(this);
  return CVertiPanelUI::GetInterface(name);
}

// Hands the owner down the whole branch, so items that were built before being attached learn
// their tree too. A null owner clears it everywhere below.
void CTreeItemUI::SetOwner(CControlUI* owner) {
  m_pTree = owner ? static_cast<CTreeUI*>(owner->GetInterface(L"Tree")) : nullptr;
  for (int i = 0; i < GetItemCount(); ++i)
    if (CTreeItemUI* item = AsTreeItem(GetItemAt(i))) item->SetOwner(owner);
}

bool CTreeItemUI::IsTreeRoot() const { return m_pTree && m_pTree->GetRootTreeItem() == this; }

// The tree pointer may be used here without a test because IsTreeRoot is true only when there is a
// tree.
bool CTreeItemUI::IsRowHidden() const { return IsTreeRoot() && !m_pTree->IsRootItemShow(); }

// ---- sub-items ----

bool CTreeItemUI::Add(CControlUI* control) { return AddAt(control, -1); }

bool CTreeItemUI::AddAt(CControlUI* control, int index) {
  CTreeItemUI* item = AsTreeItem(control);
  // Anything else becomes a child the item neither lays out nor paints.
  if (!item) return CPanelUI::AddAt(control, index);
  // Tree and parent are set before the insertion, so whatever the insertion sets off already finds
  // them.
  item->SetOwner(m_pTree);
  item->SetParentItem(this);
  return m_pSubItemPanel->AddAt(item, index);
}

CTreeItemUI* CTreeItemUI::AddItem(const wchar_t* name, const wchar_t* text) {
  return AddItemAt(name, text, -1);
}

// A new item that can't be inserted is deleted here, so a null result leaves the caller nothing to
// free. Null for name or text leaves that property as it was.
CTreeItemUI* CTreeItemUI::AddItemAt(const wchar_t* name, const wchar_t* text, int index) {
  CTreeItemUI* item = new CTreeItemUI;
  if (!AddAt(item, index)) {
    delete item;
    return nullptr;
  }
  if (name) item->SetName(name);
  if (text) item->SetItemText(text);
  return item;
}

// An index out of range gives null, which RemoveItemAt relies on instead of checking the range
// itself.
CControlUI* CTreeItemUI::GetItemAt(int index) const {
  return index >= 0 && index < GetItemCount() ? m_pSubItemPanel->GetControlAt(index, false) : nullptr;
}

int CTreeItemUI::GetItemCount() const { return m_pSubItemPanel->GetLayoutItemCount(); }

// Looks at direct sub-items only. Null, or a control that is not among them, gives -1.
int CTreeItemUI::GetItemIndex(CControlUI* control) const {
  if (!control) return -1;
  for (int i = 0; i < GetItemCount(); ++i) {
    CControlUI* item = GetItemAt(i);
    if (item->GetInterface(L"TreeItem") == static_cast<void*>(control)) return i;
  }
  return -1;
}

bool CTreeItemUI::SetItemIndex(CControlUI* control, int index) {
  return m_pSubItemPanel->SetControlIndex(control, index);
}

CTreeItemUI* CTreeItemUI::GetLastItem() const { return AsTreeItem(m_pSubItemPanel->GetLastControl(false)); }

// Searches depth first, starting with the item itself, so with duplicate names the first one in
// display order wins.
CTreeItemUI* CTreeItemUI::GetItemByName(const wchar_t* name) {
  if (!name) return nullptr;
  if (GetName() && ::wcscmp(GetName(), name) == 0) return this;
  for (int i = 0; i < GetItemCount(); ++i)
    if (CTreeItemUI* item = AsTreeItem(GetItemAt(i)))
      if (CTreeItemUI* found = item->GetItemByName(name)) return found;
  return nullptr;
}

// Tells whether this item is above the given one, at any depth. It climbs from the given item
// through its parents, and an item is not its own parent.
bool CTreeItemUI::IsParentItem(const CTreeItemUI* item) const {
  if (!item || item == this) return false;
  for (const CTreeItemUI* up = item->m_pParentItem; up; up = up->m_pParentItem)
    if (up == this) return true;
  return false;
}

bool CTreeItemUI::RemoveItem(CControlUI* control, bool destroy, bool update) {
  CTreeItemUI* item = AsTreeItem(control);
  if (!item) return false;
  if (m_pTree) {
    CTreeItemUI* selected = m_pTree->GetCurSelItem();
    // The selection may be the removed item or lie anywhere below it. It is dropped before the
    // removal, because the tree would otherwise keep a pointer to an item that may be destroyed.
    if (selected && (selected == item || item->IsParentItem(selected))) {
      selected->SelectItem(false);
      m_pTree->m_pCurSel = nullptr;
    }
  }
  const bool removed = m_pSubItemPanel->Remove(item, destroy);
  if (update && m_pTree) m_pTree->UpdateControlPos(false);
  return removed;
}

bool CTreeItemUI::RemoveItemAt(int index, bool destroy, bool update) {
  CControlUI* item = GetItemAt(index);
  return item && RemoveItem(item, destroy, update);
}

void CTreeItemUI::RemoveItemAll(bool destroy, bool update) {
  if (m_pTree) {
    CTreeItemUI* selected = m_pTree->GetCurSelItem();
    // Only a selection below this item is dropped; the item itself stays and may remain selected.
    if (selected && IsParentItem(selected)) {
      selected->SelectItem(false);
      m_pTree->m_pCurSel = nullptr;
    }
  }
  // Lets the next expansion load the source file again.
  m_bSubItemsLoaded = false;
  m_pSubItemPanel->RemoveAll(destroy);
  if (update) UpdateControlPos(false);
}

bool CTreeItemUI::AddItemFromSourceFile(const wchar_t* file) {
  if (IsBufferEmpty(file) || !m_pManager || !m_pResourceManager) return false;
  HCURSOR old = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  CUIParser parser(m_pManager, m_pResourceManager);
  const bool loaded = parser.LoadXmlFromFile(file) && parser.ParseIncludeControlLayout(this);
  if (loaded) {
    // The parsed items get the window and resource managers first and are initialized afterwards.
    SetManager(m_pManager, m_pResourceManager);
    m_pManager->InitControls(this, GetParent());
    // Set only on success, so after a failed load the next expansion tries again.
    m_bSubItemsLoaded = true;
  }
  ::SetCursor(old);
  return loaded;
}

bool CTreeItemUI::AddItemFromSourceFile() {
  // The old sub-items go first, without a layout in between. They are gone even if the file then
  // can't be loaded.
  RemoveItemAll(true, false);
  return AddItemFromSourceFile(m_pstrSubItemFile);
}

// ---- item text, icon and selection ----

const wchar_t* CTreeItemUI::GetItemText() const { return m_pLabel ? m_pLabel->GetText() : nullptr; }

void CTreeItemUI::SetItemText(const wchar_t* text) {
  if (m_pLabel) m_pLabel->SetText(text);
}

// Changes this item's state and look only; the tree's current selection is not touched here.
// Setting the state it already has does nothing.
void CTreeItemUI::SelectItem(bool selected) {
  if (m_bSelected == selected) return;
  m_bSelected = selected;
  UpdateItemSelectStatus();
}

void CTreeItemUI::SetItemIcon(const wchar_t* image) {
  // Kept even while there is no icon part; EnableItemIcon reads it when it makes one.
  SetTextBuffer(&m_pstrIcon, image);
  if (m_pIcon) m_pIcon->SetBkImage(image);
}

// The nearest ancestor with an icon of its own wins; null means that none has one.
const wchar_t* CTreeItemUI::GetParentItemIcon() const {
  for (const CTreeItemUI* up = m_pParentItem; up; up = up->m_pParentItem)
    if (!IsBufferEmpty(up->m_pstrIcon)) return up->m_pstrIcon;
  return nullptr;
}

// ---- attributes ----

bool CTreeItemUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  using Item = CTreeItemUI;
  // Each row pairs an attribute name with the setter that parses its value. The lambdas capture
  // nothing and get the item as an argument, so one static table serves all items.
  static const tagATTRIBUTEROW<Item> kRows[] = {
      {L"text", [](Item& t, const wchar_t* v) { t.SetItemText(v); }},
      {L"itemicon", [](Item& t, const wchar_t* v) { t.SetItemIcon(v); }},
      {L"useparenticon", [](Item& t, const wchar_t* v) { t.UseParentIcon(CKivString::GetBoolValue(v)); }},
      {L"tooltiptext",
       [](Item& t, const wchar_t* v) {
         if (t.m_pLabel) t.m_pLabel->SetToolTipText(v);
       }},
      {L"labeleditable", [](Item& t, const wchar_t* v) { t.SetLabelEditable(CKivString::GetBoolValue(v)); }},
      {L"labelbkcolor", [](Item& t, const wchar_t* v) { t.SetLabelBackColor(CKivString::GetColorValue(v)); }},
      {L"labelhotbkcolor",
       [](Item& t, const wchar_t* v) { t.SetLabelHotBackColor(CKivString::GetColorValue(v)); }},
      {L"labelselbkcolor",
       [](Item& t, const wchar_t* v) { t.SetLabelSelBackColor(CKivString::GetColorValue(v)); }},
      {L"textcolor", [](Item& t, const wchar_t* v) { t.SetTextColor(CKivString::GetColorValue(v)); }},
      {L"textselcolor", [](Item& t, const wchar_t* v) { t.SetTextSelColor(CKivString::GetColorValue(v)); }},
      {L"targetname", [](Item& t, const wchar_t* v) { t.SetItemTargetName(v); }},
      {L"targetfile", [](Item& t, const wchar_t* v) { t.SetItemTargetFile(v); }},
      {L"subitemsrcfile", [](Item& t, const wchar_t* v) { t.SetSubItemSourceFile(v); }},
      {L"expandtoloadsubitem",
       [](Item& t, const wchar_t* v) { t.EnableExpandToLoadSubItem(CKivString::GetBoolValue(v)); }},
      {L"itemlocalicon", [](Item& t, const wchar_t* v) { t.SetItemLocalIcon(CKivString::GetBoolValue(v)); }},
      {L"itemlocalbutton",
       [](Item& t, const wchar_t* v) { t.SetItemLocalButton(CKivString::GetBoolValue(v)); }},
      {L"itemlocalheight",
       [](Item& t, const wchar_t* v) { t.SetItemLocalHeight(CKivString::GetUintValue(v, 0, 10)); }},
      {L"itembindtextname", [](Item& t, const wchar_t* v) { t.SetItemTextBindName(v); }},
      {L"itemlabeltemplate", [](Item& t, const wchar_t* v) { t.SetItemLabelTemplate(v); }},
      {L"selecttoexpand",
       [](Item& t, const wchar_t* v) { t.EnableItemSelectToExpand(CKivString::GetBoolValue(v)); }},
      {L"emptyitemcheckable",
       [](Item& t, const wchar_t* v) { t.EnableEmptyItemCheckable(CKivString::GetBoolValue(v)); }},
  };
  // Names without a row here fall through to the base panel.
  if (ApplyAttributeRow(kRows, *this, name, value)) return true;
  return CVertiPanelUI::SetAttribute(name, value);
}

// Returns false while the item has no button. The value is not stored, so a button made later
// doesn't get it; the check box, label and icon versions work the same way.
bool CTreeItemUI::SetItemButtonAttribute(const wchar_t* key, const wchar_t* value) {
  return m_pButton && m_pButton->SetAttribute(key, value);
}

bool CTreeItemUI::SetItemCheckAttribute(const wchar_t* key, const wchar_t* value) {
  return m_pCheckBox && m_pCheckBox->SetAttribute(key, value);
}

bool CTreeItemUI::SetItemTextAttribute(const wchar_t* key, const wchar_t* value) {
  return m_pLabel && m_pLabel->SetAttribute(key, value);
}

// Without a name the label panel itself is meant; with one, a control inside it, such as one that
// came from a label template.
bool CTreeItemUI::SetItemLabelAttribute(const wchar_t* key, const wchar_t* value, const wchar_t* name) {
  if (!name) return m_pLabelPanel->SetAttribute(key, value);
  CControlUI* control = m_pLabelPanel->GetControlByName(name);
  return control && control->SetAttribute(key, value);
}

bool CTreeItemUI::SetItemIconAttribute(const wchar_t* key, const wchar_t* value) {
  // Icon and icon panel are made and cleared together in EnableItemIcon, so this one test covers
  // both.
  if (!m_pIcon) return false;
  if (key && key[0] == L'@') return m_pIconPanel->SetControlAttribute(key, value);
  return m_pIcon->SetAttribute(key, value);
}

// ---- parts on demand ----

template <class Update>
void CTreeItemUI::ForSubItems(Update update) const {
  // Visits direct sub-items only. The recursive methods reach deeper levels by calling themselves
  // on each sub-item with the recursive flag set.
  for (int i = 0; i < GetItemCount(); ++i)
    if (CTreeItemUI* item = AsTreeItem(GetItemAt(i))) update(item);
}

void CTreeItemUI::EnableItemButton(bool on, bool recursive) {
  // The wish is recorded apart from the button pointer, since the button may fail to be made; line
  // and image updates go by this flag.
  m_bHasButton = on;
  if (on && !m_pButton) {
    if ((m_pButton = MakeBuiltInControl(L"GroupButton")) != nullptr) {
      // The button is always first in the row.
      m_pRowPanel->AddAt(m_pButton, 0);
      m_pButton->OnUINotify += CDelegate<CTreeItemUI, CTreeItemUI>(this, &CTreeItemUI::OnButtonClick);
      // EnableItemHotBackColor hooks only a button that exists when it runs, so one made later has
      // to be hooked here if the hot background is already on.
      if (BackTarget()->IsBackStatus())
        m_pButton->OnUIEvent += CDelegate<CTreeItemUI, CTreeItemUI>(this, &CTreeItemUI::OnItemButtonStatus);
      // The button's selected bit stands for "expanded", so a new button has to start with the
      // item's present state.
      SetSelectedBit(m_pButton, m_bExpand);
    }
  } else if (!on && m_pButton) {
    m_pRowPanel->Remove(m_pButton, true);
    // The removal destroys the button, and the other methods take a null pointer as "no button".
    m_pButton = nullptr;
  }
  // Connecting lines run below the buttons, so they show only when both are on.
  m_pLinePanel->SetVisible(m_bHasButton && m_bLines);
  if (recursive) ForSubItems([on](CTreeItemUI* item) { item->EnableItemButton(on, true); });
}

void CTreeItemUI::EnableItemCheckBox(bool on, bool recursive) {
  if (on && !m_pCheckBox) {
    if ((m_pCheckBox = MakeBuiltInControl(L"CheckBox")) != nullptr) {
      // Second after the button, or first when there is none.
      m_pRowPanel->AddAt(m_pCheckBox, m_pButton ? 1 : 0);
      // Makes the box report to this item, where DoNotify turns its change into a check of the
      // tree.
      m_pCheckBox->SetNotifyOwner(this);
      m_pCheckBox->SetControlStyle(nullptr, nullptr);
      m_pCheckBox->SetAttribute(L"tristate", L"true");
      m_pCheckBox->SetAttribute(L"autochange", L"true");
      // The check state lives in the item and outlasts the box, so a newly made box shows the
      // state the item already has.
      ShowCheckState();
    }
  } else if (!on && m_pCheckBox) {
    m_pRowPanel->Remove(m_pCheckBox, true);
    m_pCheckBox = nullptr;
  }
  if (recursive) ForSubItems([on](CTreeItemUI* item) { item->EnableItemCheckBox(on, true); });
}

void CTreeItemUI::EnableItemIcon(bool on, bool recursive) {
  if (on && !m_pIconPanel) {
    m_pIconPanel = MakePartPanel<CHorizPanelUI>();
    m_pIcon = new CControlUI;
    m_pIcon->OnUIEvent += CDelegate<CTreeItemUI, CTreeItemUI>(this, &CTreeItemUI::OnItemIconClick);
    m_pIconPanel->Add(m_pIcon);
    // Inserted at the label panel's own index, so the icon stands directly before the label
    // whatever other parts the row has.
    m_pRowPanel->AddAt(m_pIconPanel, m_pRowPanel->GetControlIndex(m_pLabelPanel));
    UpdateItemIconImage(false);
  } else if (!on && m_pIconPanel) {
    m_pRowPanel->Remove(m_pIconPanel, true);
    m_pIconPanel = nullptr;
    m_pIcon = nullptr;
  }
  if (recursive) ForSubItems([on](CTreeItemUI* item) { item->EnableItemIcon(on, true); });
}

void CTreeItemUI::EnableItemLines(bool on, bool recursive) {
  m_bLines = on;
  m_pLinePanel->SetVisible(m_bHasButton && m_bLines);
  if (recursive) ForSubItems([on](CTreeItemUI* item) { item->EnableItemLines(on, true); });
}

void CTreeItemUI::EnableItemMenu(bool on, bool recursive) {
  // An item with a menu setting of its own keeps it, but the call still goes on to its sub-items.
  if (!m_bLocalMenu) {
    m_pRowPanel->EnableContextMenu(on);
    m_pRowPanel->UseParentMenu(on);
  }
  if (recursive) ForSubItems([on](CTreeItemUI* item) { item->EnableItemMenu(on, true); });
}

// Leaves this item alone and sets everything below it, unlike EnableItemButton with the recursive
// flag.
void CTreeItemUI::EnableChildItemButton(bool on) {
  ForSubItems([on](CTreeItemUI* item) { item->EnableItemButton(on, true); });
}

void CTreeItemUI::EnableChildItemCheckBox(bool on) {
  ForSubItems([on](CTreeItemUI* item) { item->EnableItemCheckBox(on, true); });
}

// Decides which panel carries the item's background: the whole row when the tree asks for
// full-width color, otherwise just the label.
CHorizPanelUI* CTreeItemUI::BackTarget() const {
  return m_pTree && m_pTree->IsItemFullBackColor() ? m_pRowPanel : m_pLabelPanel;
}

void CTreeItemUI::EnableItemHotBackColor(DWORD color, bool recursive) {
  // The item's own hot color wins over the one passed in. Sub-items are given the passed color,
  // not this result, so an override doesn't spread down the branch.
  const DWORD hot = m_dwLabelHotBkColor ? m_dwLabelHotBkColor : color;
  const CDelegate<CTreeItemUI, CTreeItemUI> backStatus(this, &CTreeItemUI::OnItemBackStatusChange);
  const CDelegate<CTreeItemUI, CTreeItemUI> buttonStatus(this, &CTreeItemUI::OnItemButtonStatus);
  // The other panel may carry the back status of an earlier full-background setting.
  for (CHorizPanelUI* panel : {m_pRowPanel, m_pLabelPanel}) {
    panel->SetBackHotColor(0);
    panel->EnableBackStatus(false);
    panel->OnUINotify -= backStatus;
  }
  // Handlers are taken off before being added again, so repeated calls don't pile up several of
  // them.
  if (m_pButton) m_pButton->OnUIEvent -= buttonStatus;
  // A color of zero leaves the hot background switched off.
  if (hot) {
    CHorizPanelUI* target = BackTarget();
    target->EnableBackStatus(true);
    target->SetBackHotColor(hot);
    target->OnUINotify += backStatus;
    if (m_pButton) m_pButton->OnUIEvent += buttonStatus;
  }
  if (recursive) ForSubItems([color](CTreeItemUI* item) { item->EnableItemHotBackColor(color, true); });
}

// Depends on the selection: the same notification is answered true on a selected item and false on
// any other.
bool CTreeItemUI::OnItemBackStatusChange(void* param) {
  const tagUINOTIFY* notify = static_cast<const tagUINOTIFY*>(param);
  return notify && notify->code == 55 && notify->wParam != 0 && m_bSelected;
}

// Lets the pointer over the button highlight the item's background as well. It returns false in
// every case, so the button still goes on to handle its own events, and a selected item is left as
// it is.
bool CTreeItemUI::OnItemButtonStatus(void* param) {
  const tagUIEVENT* event = static_cast<const tagUIEVENT*>(param);
  if (!event || m_bSelected) return false;
  CHorizPanelUI* target = BackTarget();
  if (event->type == UIEVENT_MOUSEENTER) {
    target->SetStatus(UISTATE_HOT, 0);
    target->Invalidate();
  } else if (event->type == UIEVENT_MOUSELEAVE) {
    const RECT rc = target->GetRect();
    // Leaving the button onto the target panel itself keeps the highlight, which avoids a flicker
    // between the two.
    if (!::PtInRect(&rc, event->point)) {
      target->SetStatus(0, UISTATE_HOT);
      target->Invalidate();
    }
  }
  return false;
}

// ---- taking the tree's settings ----

void CTreeItemUI::InitItem(bool recursive) {
  if (CTreeUI* tree = m_pTree) {
    bool sized = true;
    // The root takes its button, check box and lines from settings of its own, and no icon is
    // requested for it here.
    if (IsTreeRoot()) {
      EnableItemButton(tree->IsRootLocalButton(), false);
      EnableItemCheckBox(tree->IsRootCheckBox(), false);
      m_bLines = tree->IsLinesAtRoot();
      if (!tree->IsRootItemShow()) {
        // A hidden root keeps a row of no height, so its sub-items start at the top.
        m_pRowPanel->SetFixedHeight(0);
        // Prevents the height step below from giving the hidden row its normal height back.
        sized = false;
      }
    } else {
      EnableItemButton(tree->IsHasButton(), false);
      EnableItemCheckBox(tree->IsHasCheckBox(), false);
      EnableItemIcon(tree->IsHasIcon(), false);
      m_bLines = tree->IsHasLines();
      if (!m_bLocalMenu) {
        m_pRowPanel->EnableContextMenu(tree->IsItemMenuEnabled());
        m_pRowPanel->UseParentMenu(tree->IsItemMenuEnabled());
      }
    }
    if (sized) {
      // An item's local height wins over the tree's; 0 means that none is set.
      const int height = int(m_uLocalHeight ? m_uLocalHeight : tree->GetItemHeight());
      if (m_pButton) m_pButton->SetFixedHeight(height);
      m_pRowPanel->SetFixedHeight(height);
      // The left margin is what indents the sub-items by one level.
      m_pChildrenRow->SetMargin(RECT{int(tree->GetItemPadding()), 0, 0, 0});
    }
    // The item's own label template wins over the tree's. With neither, the label made by the
    // constructor stays.
    const wchar_t* labelTemplate =
        !IsBufferEmpty(m_pstrLabelTemplate) ? m_pstrLabelTemplate : tree->GetItemLabelTemplate();
    if (!IsBufferEmpty(labelTemplate)) {
      m_pLabelPanel->RemoveAll(true);
      // RemoveAll has just destroyed the label and the edit box along with the panel's contents,
      // so both pointers must be cleared before anything uses them.
      m_pLabel = nullptr;
      m_pEdit = nullptr;
      if (m_pLabelPanel->LoadFromTemplate(labelTemplate)) {
        const wchar_t* bind =
            !IsBufferEmpty(m_pstrTextBindName) ? m_pstrTextBindName : tree->GetItemTextBindName();
        CControlUI* found = IsBufferEmpty(bind) ? nullptr : m_pLabelPanel->GetControlByName(bind);
        // The bound control becomes the label only if it offers the label interface. Otherwise the
        // item has no label, and setting its text does nothing.
        m_pLabel = found && found->GetInterface(L"Label") ? found : nullptr;
      } else if ((m_pLabel = MakeBuiltInControl(L"Label")) != nullptr) {
        // A template that can't be loaded is replaced by a plain label, so the item can still show
        // text.
        m_pLabelPanel->Add(m_pLabel);
      }
    }
    // Has to come after the button has been made, as it also hooks the button's events.
    EnableItemHotBackColor(tree->GetItemLabelHotBackColor(), false);
    if (m_pIconPanel) m_pIconPanel->SetFixedWidth(int(tree->GetItemIconWidth()));
    m_pLabelPanel->SetAutoWidth(!tree->IsLabelFullWidth());
    m_pLabelPanel->SetTextColorParentName(GetName());
    m_pLabelPanel->EnableParentTextColor(true);
    UpdateCheckBoxWidth(false);
    UpdateButtonWidth(false);
  }
  // Runs without a tree too, in which case the item's own settings and the defaults decide.
  UpdateItemStatus(false);
  if (recursive) ForSubItems([](CTreeItemUI* item) { item->InitItem(true); });
}

void CTreeItemUI::DoInit() {
  CVertiPanelUI::DoInit();
  InitItem(false);
}

// An item without sub-items can still count as expandable if the tree always shows buttons. Items
// without a parent go by the root's setting, the others by the general one.
bool CTreeItemUI::IsExpandable() const {
  if (HasSubItem()) return true;
  if (!m_pTree) return false;
  return m_pParentItem ? m_pTree->IsButtonAlwaysShow() : m_pTree->IsRootButtonAlwaysShow();
}

void CTreeItemUI::UpdateItemButtonImage(bool recursive) {
  if (m_pTree && m_pButton) {
    const CTreeUI& tree = *m_pTree;
    if (m_bHasButton && IsExpandable()) {
      m_pButton->Enable(true);
      CTreeUI::ButtonImage plus = CTreeUI::kPlus, minus = CTreeUI::kMinus;
      // With lines, the image depends on the item's place: without a parent, last among its
      // siblings, or with more siblings to follow.
      if (m_bLines) {
        if (!m_pParentItem) {
          plus = CTreeUI::kPlus4;
          minus = CTreeUI::kMinus4;
        } else if (IsLastItem()) {
          plus = CTreeUI::kPlus2;
          minus = CTreeUI::kMinus2;
        } else {
          plus = CTreeUI::kPlus3;
          minus = CTreeUI::kMinus3;
        }
      }
      // The normal image is the collapsed look and the selected image the expanded one, because
      // the button's selected bit mirrors m_bExpand.
      m_pButton->SetAttribute(L"normalimage", tree.GetButtonImage(plus));
      m_pButton->SetAttribute(L"selnormalimage", tree.GetButtonImage(minus));
    } else if (m_bHasButton) {
      // An item with nothing to expand keeps its button as a disabled place holder, which carries
      // the line image or none, so labels on one level stay aligned.
      m_pButton->Enable(false);
      const wchar_t* line = nullptr;
      if (m_bLines) line = tree.GetButtonImage(IsLastItem() ? CTreeUI::kLine2 : CTreeUI::kLine3);
      m_pButton->SetAttribute(L"normalimage", line);
      m_pButton->SetAttribute(L"selnormalimage", line);
    }
  }
  if (!m_bHasButton && m_bLines) m_pLinePanel->SetBkImage(nullptr);
  // Only expanded items pass the update on to their sub-items.
  if (recursive && m_bExpand) ForSubItems([](CTreeItemUI* item) { item->UpdateItemButtonImage(true); });
}

void CTreeItemUI::UpdateItemLinesImage(bool recursive) {
  // Cleared first, so an item that has become the last one loses its old line. The line beside the
  // sub-items leads on to the next sibling, so a last item or a root has none.
  m_pLinePanel->SetBkImage(nullptr);
  if (m_pTree && m_bLines && m_pParentItem && m_bHasButton && !IsLastItem())
    m_pLinePanel->SetBkImage(m_pTree->GetButtonLineIcon());
  if (recursive) ForSubItems([](CTreeItemUI* item) { item->UpdateItemLinesImage(true); });
}

void CTreeItemUI::UpdateItemCheckImage(bool recursive) {
  if (m_pTree && m_pCheckBox) {
    // Style attributes given directly on the tree win over a named style.
    if (!IsBufferEmpty(m_pTree->GetItemCheckBoxStyleAttributes()))
      m_pCheckBox->ApplyStyleAttributes(m_pTree->GetItemCheckBoxStyleAttributes());
    else
      m_pCheckBox->SetControlStyle(m_pTree->GetItemCheckBoxStyleName(), nullptr);
  }
  if (recursive) ForSubItems([](CTreeItemUI* item) { item->UpdateItemCheckImage(true); });
}

void CTreeItemUI::UpdateItemIconImage(bool recursive) {
  if (m_pIcon) {
    const wchar_t* icon = m_pstrIcon;
    // The item's own icon comes first. With the parent option on, the nearest ancestor's icon is
    // used and the tree's default is not tried, so the result may be no icon at all.
    if (IsBufferEmpty(icon))
      icon = m_bUseParentIcon ? GetParentItemIcon() : m_pTree ? m_pTree->GetItemDefaultIcon() : nullptr;
    m_pIcon->SetBkImage(icon);
  }
  if (recursive) ForSubItems([](CTreeItemUI* item) { item->UpdateItemIconImage(true); });
}

void CTreeItemUI::UpdateLabelWidth(bool recursive) {
  // Without a tree the label keeps to its text's width.
  m_pLabelPanel->SetAutoWidth(!(m_pTree && m_pTree->IsLabelFullWidth()));
  if (m_pLabel) m_pLabel->EnableEstimateWidth(true);
  if (m_bSelected) UpdateItemSelectStatus();
  if (recursive) ForSubItems([](CTreeItemUI* item) { item->UpdateLabelWidth(true); });
}

void CTreeItemUI::UpdateButtonWidth(bool recursive) {
  if (m_pTree) {
    const int width = int(m_pTree->GetItemButtonWidth());
    if (m_pButton) m_pButton->SetFixedWidth(width);
    // The line panel gets the button's width so that the line continues straight below the button.
    m_pLinePanel->SetFixedWidth(width);
    m_pLinePanel->SetVisible(m_bHasButton && m_bLines);
  }
  if (recursive) ForSubItems([](CTreeItemUI* item) { item->UpdateButtonWidth(true); });
}

void CTreeItemUI::UpdateCheckBoxWidth(bool recursive) {
  if (m_pTree && m_pCheckBox) {
    const unsigned int width = m_pTree->GetItemCheckBoxWidth();
    // A check box width of 0 means unset and falls back to the button's width.
    m_pCheckBox->SetFixedWidth(int(width ? width : m_pTree->GetItemButtonWidth()));
  }
  if (recursive) ForSubItems([](CTreeItemUI* item) { item->UpdateCheckBoxWidth(true); });
}

void CTreeItemUI::UpdateItemSelectStatus() {
  const bool full = m_pTree && m_pTree->IsItemFullBackColor();
  CHorizPanelUI* target = full ? m_pRowPanel : m_pLabelPanel;
  if (m_bSelected) {
    // The item's own colors win over the tree's, and zero means unset at each step.
    const DWORD color = m_dwLabelSelBkColor ? m_dwLabelSelBkColor
                        : m_pTree           ? m_pTree->GetItemLabelSelBackColor()
                                            : 0;
    const DWORD text = m_dwSelTextColor ? m_dwSelTextColor : m_pTree ? m_pTree->GetItemSelTextColor() : 0;
    if (color) {
      target->SetBkColor(color);
      // A highlight left by the pointer would otherwise hide the selection color.
      target->SetStatus(0, UISTATE_HOT);
    }
    if (text && m_pLabel) m_pLabel->SetTextColor(text);
    return;
  }
  const DWORD color = m_dwLabelBkColor ? m_dwLabelBkColor : m_pTree ? m_pTree->GetItemLabelBackColor() : 0;
  const DWORD text = GetTextColor() ? GetTextColor() : m_pTree ? m_pTree->GetItemTextColor() : 0;
  // Both panels are set, one to the color and the other to 0, so no selection color stays behind
  // on either, even if the full-width setting has changed since.
  m_pLabelPanel->SetBkColor(full ? 0 : color);
  m_pRowPanel->SetBkColor(full ? color : 0);
  // With no normal text color set anywhere, the paint color rule supplies one from the resource
  // defaults.
  if (m_pLabel) m_pLabel->SetTextColor(text ? text : GetTextPaintColor());
}

void CTreeItemUI::UpdateItemButtonStatus() {
  if (!m_pButton) return;
  // An item whose last sub-item has gone falls back to collapsed, unless the tree always shows the
  // button.
  if (!HasSubItem() && !IsExpandable()) m_bExpand = false;
  SetSelectedBit(m_pButton, m_bExpand);
  m_pChildrenRow->SetVisible(m_bExpand);
}

void CTreeItemUI::UpdateItemStatus(bool recursive) {
  // Each step is called without recursion. The sub-items get the complete set through
  // UpdateChildItemStatus, so a branch is walked once and not once for each step.
  UpdateItemButtonImage(false);
  UpdateItemCheckImage(false);
  UpdateItemLinesImage(false);
  UpdateItemIconImage(false);
  UpdateLabelWidth(false);
  UpdateItemSelectStatus();
  UpdateItemButtonStatus();
  if (recursive) UpdateChildItemStatus(true);
}

void CTreeItemUI::UpdateChildItemStatus(bool recursive) {
  ForSubItems([recursive](CTreeItemUI* item) {
    item->UpdateItemStatus(false);
    if (recursive) item->UpdateChildItemStatus(true);
  });
}

// A disabled item ignores its selection and the tree's colors. Otherwise the selected color, the
// item's own, the tree's and the resource default are tried in turn, where zero means unset.
DWORD CTreeItemUI::GetTextPaintColor() {
  if (!IsEnabled()) {
    if (m_dwDisabledTextColor) return m_dwDisabledTextColor;
    return m_pResourceManager ? m_pResourceManager->GetDefaultDisabledTextColor() : 0;
  }
  if (m_bSelected) {
    const DWORD selected = m_dwSelTextColor ? m_dwSelTextColor : m_pTree ? m_pTree->GetItemSelTextColor() : 0;
    if (selected) return selected;
  }
  if (m_dwTextColor) return m_dwTextColor;
  if (m_pTree && m_pTree->GetItemTextColor()) return m_pTree->GetItemTextColor();
  return m_pResourceManager ? m_pResourceManager->GetDefaultTextColor() : 0;
}

unsigned int CTreeItemUI::GetItemRightMaxPos() const {
  const CControlUI* edge = m_pLabel ? m_pLabel : m_pLabelPanel;
  // Clamped before the conversion, since a negative edge would turn into a huge unsigned value and
  // win every comparison.
  unsigned int right = unsigned(std::max(0, int(edge->GetRect().right)));
  // Sub-items of a collapsed item are not visible and don't count.
  if (m_bExpand)
    ForSubItems([&right](CTreeItemUI* item) { right = std::max(right, item->GetItemRightMaxPos()); });
  return right;
}

// ---- expanding ----

void CTreeItemUI::Expand(bool expand, bool recursive) { ExpandItem(expand, recursive, true); }

void CTreeItemUI::ExpandItem(bool expand, bool recursive, bool openAncestors) {
  m_bExpand = expand;
  // Sub-items from a file are loaded on the first expansion. The loaded flag stops a second load
  // until RemoveItemAll clears it.
  if (expand && m_bExpandToLoad && !IsBufferEmpty(m_pstrSubItemFile) && !m_bSubItemsLoaded) {
    AddItemFromSourceFile();
    UpdateParentPos(false);
  }
  UpdateExpandStatus();
  // Expand passes openAncestors on, so this climbs to the root and opens each level, whichever way
  // this item itself was set.
  if (openAncestors && m_pParentItem) m_pParentItem->Expand(true, false);
  // The sub-items leave this item as the call set it: were they to open their parents, collapsing
  // a branch would open every item of it that has sub-items again.
  if (recursive) ForSubItems([expand](CTreeItemUI* item) { item->ExpandItem(expand, true, false); });
}

void CTreeItemUI::ExpandParent(bool expand, bool all) {
  for (CTreeItemUI* up = m_pParentItem; up; up = up->m_pParentItem) {
    if (up->m_bExpand != expand) up->Expand(expand, false);
    // Without the all flag only the direct parent is considered, even when it needed no change.
    if (!all) break;
  }
}

void CTreeItemUI::UpdateExpandStatus() {
  if (m_bExpand) {
    if (m_pButton && !m_pButton->IsStatus(UISTATE_SELECTED)) SetSelectedBit(m_pButton, true);
    // The tree is laid out again only when the children row really changes between hidden and
    // shown, so repeated calls cost no further layout. Without sub-items the row stays hidden.
    if (HasSubItem() && !m_pChildrenRow->IsVisible(false)) {
      m_pChildrenRow->SetVisible(true);
      UpdateParentPos(false);
    }
    return;
  }
  if (m_pButton) SetSelectedBit(m_pButton, false);
  if (m_pChildrenRow->IsVisible(false)) {
    m_pChildrenRow->SetVisible(false);
    UpdateParentPos(false);
  }
}

// ---- check states ----

void CTreeItemUI::ShowCheckState() {
  // The box only mirrors m_byCheckState; the decisions are made on the field.
  if (ICheckBoxUI* box = InterfaceOf<ICheckBoxUI>(m_pCheckBox, L"ICheckBox"))
    box->SetSelStatus(m_byCheckState);
}

void CTreeItemUI::SetItemCheck(BYTE state) {
  if (state != m_byCheckState) {
    m_byCheckState = state;
    ShowCheckState();
    if (state == UITREECHECK_PART) {
      // A partial state can't simply be taken over, so it is worked out again from the sub-items
      // and may turn into another one.
      UpdateItemCheckState();
      return;
    }
  } else if (state == UITREECHECK_PART) {
    return;
  }
  // Checked and unchecked go down the whole branch even if this item already has that state, which
  // brings sub-items that differ back into line. Parents are not updated here; that is left to
  // UpdateParentItemCheckState.
  SetChildItemCheck(state);
}

void CTreeItemUI::SetChildItemCheck(BYTE state) {
  ForSubItems([state](CTreeItemUI* item) { item->SetItemCheck(state); });
}

// Derives the state from the direct sub-items. One partial sub-item settles it at once. Of three,
// all checked gives checked, one checked gives partial, and none gives unchecked, apart from the
// case below.
BYTE CTreeItemUI::ComputedCheckState() const {
  int count = 0, unchecked = 0, checked = 0;
  for (int i = 0; i < GetItemCount(); ++i) {
    CTreeItemUI* item = AsTreeItem(GetItemAt(i));
    if (!item) continue;
    if (item->m_byCheckState == UITREECHECK_PART) return UITREECHECK_PART;
    ++count;
    unchecked += item->m_byCheckState == UITREECHECK_NONE;
    checked += item->m_byCheckState == UITREECHECK_ALL;
  }
  // Without sub-items both counts are 0 and this test holds, so a leaf with a check box that is
  // set to partial ends up checked.
  if (checked == count) return UITREECHECK_ALL;
  if (unchecked == count) {
    // The item's own setting of 1 allows it, and -1 asks the tree. A checked item whose sub-items
    // are all unchecked then stays partial instead of losing its check.
    const bool emptyCheckable =
        m_nEmptyCheckable == 1 || (m_nEmptyCheckable == -1 && m_pTree && m_pTree->IsEmptyItemCheckable());
    return IsChecked() && emptyCheckable ? UITREECHECK_PART : UITREECHECK_NONE;
  }
  return UITREECHECK_PART;
}

// Returns true only when the state has changed. An item without a check box keeps the state it
// has.
bool CTreeItemUI::UpdateItemCheckState() {
  if (!m_pCheckBox) return false;
  const BYTE state = ComputedCheckState();
  if (state == m_byCheckState) return false;
  m_byCheckState = state;
  ShowCheckState();
  return true;
}

bool CTreeItemUI::UpdateParentItemCheckState() {
  // Goes from the nearest parent upwards, because each level is computed from the states of the
  // level just below it.
  for (CTreeItemUI* up = m_pParentItem; up; up = up->m_pParentItem) up->UpdateItemCheckState();
  return false;
}

bool CTreeItemUI::HasChildItemChecked() const {
  for (int i = 0; i < GetItemCount(); ++i)
    if (CTreeItemUI* item = AsTreeItem(GetItemAt(i)))
      if (item->IsChecked()) return true;
  return false;
}

// A leaf answers for itself. Otherwise only the direct sub-items are asked, and the item's own
// state plays no part.
bool CTreeItemUI::IsAllChecked() const {
  if (!HasSubItem()) return IsChecked();
  for (int i = 0; i < GetItemCount(); ++i)
    if (CTreeItemUI* item = AsTreeItem(GetItemAt(i)))
      if (!item->IsChecked()) return false;
  return true;
}

// ---- context menu, focus, re-layout ----

bool CTreeItemUI::IsContextMenuUsed() const { return m_pRowPanel->IsContextMenuUsed(); }

void CTreeItemUI::EnableContextMenu(bool enable) {
  m_bLocalMenu = enable;
  // Switching the item's own menu off falls back to the tree's setting, so the menu may stay on.
  const bool on = enable || (m_pTree && m_pTree->IsItemMenuEnabled());
  m_pRowPanel->EnableContextMenu(on);
  m_pRowPanel->UseParentMenu(on);
}

const wchar_t* CTreeItemUI::GetMenuName() const {
  if (!IsBufferEmpty(m_pstrMenuName)) return m_pstrMenuName;
  return m_pTree ? m_pTree->GetItemMenuName() : nullptr;
}

const wchar_t* CTreeItemUI::GetMenuFile() const {
  if (!IsBufferEmpty(m_pstrMenuFile)) return m_pstrMenuFile;
  return m_pTree ? m_pTree->GetItemMenuXmlFile() : nullptr;
}

void CTreeItemUI::SetFocus() {
  if (m_pManager) m_pManager->SetFocus(this, false);
  if (IsEnsureFocusVisible() && m_pTree) {
    // Scrolls to the row and not to the item's rectangle, which also covers the expanded sub-items
    // and may be taller than the view.
    m_pTree->EnsureVisible(m_pRowPanel->GetRect());
    m_pTree->Invalidate();
  }
}

// A change in one item's height moves everything below it, so the whole tree is laid out. Without
// a tree the item lays out only itself.
bool CTreeItemUI::UpdateParentPos(bool repaint) {
  return m_pTree ? m_pTree->UpdateControlPos(repaint) : UpdateControlPos(repaint);
}

void CTreeItemUI::RepaintTree() {
  if (m_pTree)
    m_pTree->Invalidate();
  else
    Invalidate();
}

// ---- clicks ----

bool CTreeItemUI::OnItemLabelClick(void* param) {
  return OnPartClick(*static_cast<tagUIEVENT*>(param), true);
}

bool CTreeItemUI::OnItemIconClick(void* param) {
  return OnPartClick(*static_cast<tagUIEVENT*>(param), false);
}

bool CTreeItemUI::OnPartClick(tagUIEVENT& event, bool onLabel) {
  const bool treeEnabled = !m_pTree || m_pTree->IsEnabled();
  switch (event.type) {
    case UIEVENT_DBLCLICK:
      Expand(!m_bExpand, false);
      // Sent after the toggle, so the value passed is the new state: 1 for expanded, 0 for
      // collapsed. The double-click notification follows it.
      Notify(UINOTIFY_TREEITEMEXPAND, WPARAM(m_bExpand ? 1 : 0), 0);
      Notify(UINOTIFY_TREEITEMDBLCLICK, 0, 0);
      if (m_pTree) {
        m_pTree->UpdateHorzScrollRange();
        m_pTree->UpdateControlPos(false);
      }
      RepaintTree();
      return true;
    case UIEVENT_BUTTONDOWN:
      if (onLabel) {
        // Recorded before the selection below changes it. The release needs to know whether the
        // item was already selected when the press came.
        m_bSelectedAtPress = m_bSelected;
        m_dwPressTime = TreeClickTick();
      }
      // An item that is already selected is selected again only if selecting also expands it.
      if ((!m_bSelected || m_bSelectToExpand) && m_pTree && (!onLabel || treeEnabled)) {
        m_pTree->SelectItem(this);
        RepaintTree();
      }
      Notify(UINOTIFY_TREEITEMPRESS, 0, 0);
      return true;
    case UIEVENT_RBUTTONDOWN:
      if (!m_bSelected && m_pTree && (!onLabel || treeEnabled)) {
        // A right press selects without the select-to-expand that a left press brings.
        const bool toExpand = m_bSelectToExpand;
        m_bSelectToExpand = false;
        m_pTree->SelectItem(this);
        m_bSelectToExpand = toExpand;
        RepaintTree();
      }
      Notify(UINOTIFY_TREEITEMRPRESS, 0, 0);
      return true;
    case UIEVENT_BUTTONUP:
      if (!onLabel) return false;
      // Editing starts only if the item was selected before the press, both item and tree allow
      // it, and the button was held longer than the double-click time. The unsigned difference
      // survives the tick counter's wrap: a press at 0xFFFFFFF0 and a release at 0x100 give 272.
      if (m_bSelectedAtPress && m_bLabelEditable && m_pTree && m_pTree->IsLabelEditable() &&
          TreeClickTick() - m_dwPressTime > TreeDoubleClickTime())
        OnItemTextEdit(true);
      Notify(UINOTIFY_TREEITEMRELEASE, 0, 0);
      return true;
    default:
      return false;
  }
}

bool CTreeItemUI::OnButtonClick(void* param) {
  const tagUINOTIFY* notify = static_cast<const tagUINOTIFY*>(param);
  if (!notify || notify->code != UINOTIFY_TREESELECTCHANGED || !m_pButton) return false;
  // The button has already switched its selected bit, so the item follows the button instead of
  // toggling itself.
  Expand(m_pButton->IsStatus(UISTATE_SELECTED), false);
  Notify(UINOTIFY_TREEITEMEXPAND, WPARAM(m_bExpand ? 1 : 0), 0);
  if (m_pTree) m_pTree->UpdateHorzScrollRange();
  RepaintTree();
  return true;
}

bool CTreeItemUI::DoNotify(tagUINOTIFY& notify) {
  if (notify.code == UINOTIFY_TREESELECTCHANGED && m_pCheckBox && notify.sender == m_pCheckBox) {
    // Without a tree the change is used up here, and neither sub-items nor parents follow it.
    if (!m_pTree) return true;
    CTreeUI* tree = m_pTree;
    // The tree's listeners are told once before the check is carried out and once after it, both
    // times with this item and the box's own value.
    tree->Notify(UINOTIFY_TREEITEMCHECKING, WPARAM(this), LPARAM(notify.wParam));
    if (CTreeItemUI* top = tree->CheckItem(this, UITREECHECK_TOGGLE)) top->Invalidate();
    tree->Notify(UINOTIFY_TREEITEMCHECKCHANGED, WPARAM(this), LPARAM(notify.wParam));
    return true;
  }
  // The edit box reports here as well; when it loses the focus, its text goes back to the label.
  if (OnEditNotify(notify)) return true;
  if ((notify.code == UINOTIFY_MENUCOMMAND || notify.code == UINOTIFY_MENUSHOWITEM) &&
      notify.sender == m_pRowPanel) {
    // Menu notifications from the row are sent again in the item's own name, so listeners see the
    // item and not an inner panel.
    Notify(notify.code, notify.wParam, 0);
    return true;
  }
  // Once the item's popup has closed, the pressed look is cleared. There is no return here, so the
  // panel still gets the notification.
  if (notify.code == UINOTIFY_WINDOWCLOSED && GetPopupWindow() && WPARAM(GetPopupWindow()) == notify.wParam &&
      BackTarget()->IsBackStatus())
    SetStatus(0, UISTATE_PUSHED | UISTATE_CAPTURED);
  return CVertiPanelUI::DoNotify(notify);
}

// ---- size, layout and painting ----

SIZE CTreeItemUI::EstimateSize(SIZE available) {
  // A fixed width or height wins, each on its own; only a dimension that is 0 is worked out below.
  SIZE size = GetFixedSize();
  SIZE row = m_pRowPanel->CalcFixedSize(available, true, true);
  if (IsRowHidden()) row.cy = 0;
  // A collapsed item is no larger than its row.
  if (!m_bExpand || !m_pChildrenRow->IsVisible(false)) {
    if (size.cy == 0) size.cy = row.cy;
    if (size.cx == 0) size.cx = row.cx;
    return size;
  }
  int total = 0, widest = 0, count = 0;
  ForSubItems([&](CTreeItemUI* item) {
    const SIZE estimate = item->EstimateSize(available);
    total += estimate.cy;
    widest = std::max(widest, int(estimate.cx));
    ++count;
  });
  // Row, gap, sub-items and the gaps between them. A row of 24 with three sub-items of 24, a panel
  // padding of 2 and no gap below the row gives 24 + 72 + 4 = 100.
  if (size.cy == 0)
    size.cy =
        row.cy + GetChildPadding() + total + m_pSubItemPanel->GetChildPadding() * std::max(count - 1, 0);
  if (size.cx == 0) {
    int indent = 0;
    // Sub-items start to the right of the line panel and the padding, so the width needs both. For
    // an item without a parent no indent is added.
    if (m_pParentItem && count > 0)
      indent = m_pLinePanel->GetFixedWidth() + int(m_pTree ? m_pTree->GetItemPadding() : 0);
    size.cx = std::max(int(row.cx), widest + indent);
  }
  return size;
}

void CTreeItemUI::SetRect(const RECT& rect) {
  RECT rc = rect;
  // With full-width labels the item reaches at least to the right edge of the tree's client area,
  // so its background can fill the line.
  if (m_pTree && m_pTree->IsLabelFullWidth()) rc.right = std::max(rc.right, m_pTree->GetClientRect().right);
  // Goes past the panel classes on purpose: the item places its two rows itself below, and the
  // panel's layout would place them a second time.
  CControlUI::SetRect(rc);
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  const SIZE row = m_pRowPanel->EstimateSize({w, h});
  // A hidden root row takes no height; otherwise the fixed height wins over the estimate.
  const int rowHeight = IsRowHidden()                   ? 0
                        : m_pRowPanel->GetFixedHeight() ? m_pRowPanel->GetFixedHeight()
                                                        : row.cy;
  // Repainting is held back while the row is placed. The lock is released only if this call took
  // it, so a lock set by a caller stays in force.
  const bool wasLocked = m_pRowPanel->LockInvalidate();
  m_pRowPanel->SetRect({rc.left, rc.top, rc.left + (row.cx ? row.cx : w), rc.top + rowHeight});
  if (!wasLocked) m_pRowPanel->UnLockInvalidate();
  if (m_pChildrenRow->IsVisible(false)) {
    // The children row begins below the row and the gap: with the item's top at 10, a row of 24
    // and a gap of 2, at 36.
    const int y = rc.top + rowHeight + GetChildPadding();
    SIZE children = m_pChildrenRow->EstimateSize({w, h - rowHeight});
    // Without an estimate of its own the children row takes what the row leaves of the item.
    if (children.cy == 0) children.cy = std::max(0, h - rowHeight - GetChildPadding());
    const bool locked = m_pChildrenRow->LockInvalidate();
    m_pChildrenRow->SetRect({rc.left, y, rc.left + (children.cx ? children.cx : w), y + children.cy});
    if (!locked) m_pChildrenRow->UnLockInvalidate();
  }
  UpdateFloatRect();
}

void CTreeItemUI::DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) {
  RECT clip;
  if (!dc || !Meets(GetRect(origin), paintRect, clip)) return;
  CRenderClip region;
  // The region object stays in scope until all painting below is done, so the parts are drawn
  // within the same clip.
  CRenderClip::GenerateClip(dc->GetHDC(), clip, region, RGN_AND);
  // Paints only the item's own surface through the base control; the two rows follow separately
  // and then the floating controls, which lie on top.
  CControlUI::DoPaint(dc, clip, flag, origin);
  DoLayoutControlPaint(dc, clip, flag, origin);
  if (GetFloatControlCount() > 0) DoFloatControlPaint(dc, clip, flag, origin);
}

void CTreeItemUI::DoLayoutControlPaint(CMemDC* dc, const RECT& rect, bool flag, const POINT* origin) {
  const RECT margin = GetMargin();
  RECT inner = GetRect(origin);
  // The margin narrows the area the rows may paint in, not the item's own background.
  inner = {inner.left + margin.left, inner.top + margin.top, inner.right - margin.right,
           inner.bottom - margin.bottom};
  RECT area;
  if (!Meets(inner, rect, area)) return;
  RECT meet;
  // The row of a hidden root has a fixed height of 0 and is skipped, while its sub-items are still
  // painted.
  if (m_pRowPanel->GetFixedHeight() != 0 && Meets(m_pRowPanel->GetRect(origin), area, meet))
    m_pRowPanel->Paint(dc, meet, flag, origin);
  if (m_pChildrenRow->IsVisible() && Meets(m_pChildrenRow->GetRect(origin), area, meet))
    m_pChildrenRow->Paint(dc, meet, flag, origin);
}

}  // namespace KivLib
