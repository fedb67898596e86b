// The tree: its root item, the settings items share, selection with target loading, checking,
// expanding by mode, removal that hands the selection on, layout and painting.
#include "kivlib/collection/TreeUI.h"

#include <algorithm>
#include <cwchar>

#include "kivlib/control/FramePanelUI.h"
#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/core/AttributeRows.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/window/RenderClip.h"

namespace KivLib {

namespace {

// Returns null for a null control and for one that doesn't answer to ITreeItem, so callers can
// pass whatever child they were given and use the result as the type test. The pointer itself
// comes from the "TreeItem" name, because GetInterface hands back an untyped pointer that has to
// be cast to the type matching its name.
CTreeItemUI* AsTreeItem(CControlUI* control) {
  return control && control->GetInterface(L"ITreeItem")
             ? static_cast<CTreeItemUI*>(control->GetInterface(L"TreeItem"))
             : nullptr;
}

// IntersectRect treats rectangles that only share an edge as not meeting, and empties out in that
// case. Painting relies on the false result to stop early.
bool Meets(const RECT& a, const RECT& b, RECT& out) { return ::IntersectRect(&out, &a, &b) != FALSE; }

bool Bool(const wchar_t* value) { return CKivString::GetBoolValue(value); }

unsigned int Unsigned(const wchar_t* value) { return CKivString::GetUintValue(value, 0, 10); }

}  // namespace

// The root exists from construction on, so attributes that address it can be applied before the
// tree is initialised.
CTreeUI::CTreeUI() {
  SetType(BYTE(2));
  EnableChildNameHash(false);
  EnableLocalNotify(true);
  m_pRoot = new CTreeItemUI;
  // The call names CPanelUI on purpose: m_pRoot is already set, so the tree's own AddAt would try
  // to add the root beneath itself.
  CPanelUI::AddAt(m_pRoot, -1);
  m_pRoot->SetOwner(this);
  m_pRoot->SetNotifyOwner(this);
}

// Frees the text buffers the tree holds. The root isn't deleted here, since the constructor handed
// it to the panel as a child.
CTreeUI::~CTreeUI() {
  for (wchar_t** text :
       {&m_pstrTargetName, &m_pstrMenuName, &m_pstrMenuFile, &m_pstrDefaultIcon, &m_pstrTextBindName,
        &m_pstrLabelTemplate, &m_pstrCheckStyleAttributes, &m_pstrCheckStyleName})
    ReleaseBuffer(text);
  for (wchar_t*& image : m_pstrButtonImages) ReleaseBuffer(&image);
}

// Level 0 is this class and each higher level steps one base class up, so level 1 asks
// CVertiPanelUI for its level 0. A negative level gives null.
const wchar_t* CTreeUI::GetClass(int level) const {
  return level == 0 ? L"Tree" : level > 0 ? CVertiPanelUI::GetClass(level - 1) : nullptr;
}

// The casts matter because the result is untyped: each interface name must yield the address of
// that very base, and the caller must cast back to the same type. Unknown names go on to the base
// class.
LPVOID CTreeUI::GetInterface(const wchar_t* name) {
  if (!name) return nullptr;
  if (::wcscmp(name, L"Tree") == 0) return this;
  if (::wcscmp(name, L"ITree") == 0) return static_cast<ITreeUI*>(this);
  if (::wcscmp(name, L"IView") == 0) return static_cast<IViewUI*>(this);
  return CVertiPanelUI::GetInterface(name);
}

// The tree has no text of its own; reading or setting it goes to the root item's label.
const wchar_t* CTreeUI::GetText() const { return m_pRoot ? m_pRoot->GetItemText() : nullptr; }

void CTreeUI::SetText(const wchar_t* text) {
  if (m_pRoot) m_pRoot->SetItemText(text);
}

// ---- attributes ----

bool CTreeUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  using T = CTreeUI;
  // The table is built once and shared by all trees. That works because the lambdas capture
  // nothing and receive the tree to change as their argument. A new attribute needs only a row
  // here, placed before the base class lookup below.
  static const tagATTRIBUTEROW<T> kRows[] = {
      {L"roottext", [](T& t, const wchar_t* v) { t.SetRootLabel(v); }},
      {L"rooticon", [](T& t, const wchar_t* v) { t.SetRootIcon(v); }},
      {L"rootline", [](T& t, const wchar_t* v) { t.EnableLinesAtRoot(Bool(v)); }},
      {L"rootmenu", [](T& t, const wchar_t* v) { t.EnableRootMenu(Bool(v)); }},
      {L"rootcheckbox", [](T& t, const wchar_t* v) { t.EnableRootCheckBox(Bool(v)); }},
      {L"rootlabeledit", [](T& t, const wchar_t* v) { t.EnableRootLabelEditable(Bool(v)); }},
      {L"rootshow", [](T& t, const wchar_t* v) { t.ShowRootItem(Bool(v)); }},
      {L"rootbuttonalwaysshow", [](T& t, const wchar_t* v) { t.SetRootItemButtonAlwaysShow(Bool(v)); }},
      {L"rootbindtextname", [](T& t, const wchar_t* v) { t.SetRootTextBindName(v); }},
      {L"rootlabeltemplate", [](T& t, const wchar_t* v) { t.SetRootLabelTemplate(v); }},
      {L"rootitemlocalheight",
       [](T& t, const wchar_t* v) { t.SetRootItemHeight(unsigned(CKivString::GetIntValue(v, 0))); }},
      {L"rootlocalicon", [](T& t, const wchar_t* v) { t.EnableRootIcon(Bool(v)); }},
      {L"rootlocalbutton", [](T& t, const wchar_t* v) { t.EnableRootButton(Bool(v)); }},
      {L"itemheight", [](T& t, const wchar_t* v) { t.SetItemHeight(Unsigned(v)); }},
      {L"itempadding", [](T& t, const wchar_t* v) { t.SetItemPadding(Unsigned(v)); }},
      {L"itemicon", [](T& t, const wchar_t* v) { t.SetItemDefaultIcon(v); }},
      {L"rootmenuname", [](T& t, const wchar_t* v) { t.SetRootMenuName(v); }},
      {L"rootmenufile", [](T& t, const wchar_t* v) { t.SetRootMenuXmlFile(v); }},
      {L"itemmenuname", [](T& t, const wchar_t* v) { t.SetItemMenuName(v); }},
      {L"itemmenufile", [](T& t, const wchar_t* v) { t.SetItemMenuXmlFile(v); }},
      {L"buttonwidth",
       [](T& t, const wchar_t* v) { t.SetItemButtonWidth(unsigned(CKivString::GetIntValue(v, 0))); }},
      {L"checkboxwidth",
       [](T& t, const wchar_t* v) { t.SetItemCheckBoxWidth(unsigned(CKivString::GetIntValue(v, 0))); }},
      {L"iconwidth",
       [](T& t, const wchar_t* v) { t.SetItemIconWidth(unsigned(CKivString::GetIntValue(v, 0))); }},
      {L"itemmenu", [](T& t, const wchar_t* v) { t.EnableItemMenu(Bool(v)); }},
      {L"enablebutton", [](T& t, const wchar_t* v) { t.EnableItemButton(Bool(v)); }},
      {L"buttonalwaysshow", [](T& t, const wchar_t* v) { t.SetItemButtonAlwaysShow(Bool(v)); }},
      {L"enablecheckbox", [](T& t, const wchar_t* v) { t.EnableItemCheckBox(Bool(v)); }},
      {L"enablelines", [](T& t, const wchar_t* v) { t.EnableItemLines(Bool(v)); }},
      {L"enableicon", [](T& t, const wchar_t* v) { t.EnableItemIcon(Bool(v)); }},
      {L"labeleditable", [](T& t, const wchar_t* v) { t.SetLabelEditable(Bool(v)); }},
      {L"labelfullwidth", [](T& t, const wchar_t* v) { t.EnableLabelFullWidth(Bool(v)); }},
      {L"buttonline", [](T& t, const wchar_t* v) { t.SetButtonImage(kLine, v); }},
      {L"buttonline2", [](T& t, const wchar_t* v) { t.SetButtonImage(kLine2, v); }},
      {L"buttonline3", [](T& t, const wchar_t* v) { t.SetButtonImage(kLine3, v); }},
      {L"buttonplus", [](T& t, const wchar_t* v) { t.SetButtonImage(kPlus, v); }},
      {L"buttonplus2", [](T& t, const wchar_t* v) { t.SetButtonImage(kPlus2, v); }},
      {L"buttonplus3", [](T& t, const wchar_t* v) { t.SetButtonImage(kPlus3, v); }},
      {L"buttonplus4", [](T& t, const wchar_t* v) { t.SetButtonImage(kPlus4, v); }},
      {L"buttonminus", [](T& t, const wchar_t* v) { t.SetButtonImage(kMinus, v); }},
      {L"buttonminus2", [](T& t, const wchar_t* v) { t.SetButtonImage(kMinus2, v); }},
      {L"buttonminus3", [](T& t, const wchar_t* v) { t.SetButtonImage(kMinus3, v); }},
      {L"buttonminus4", [](T& t, const wchar_t* v) { t.SetButtonImage(kMinus4, v); }},
      {L"checkboxstyle", [](T& t, const wchar_t* v) { t.SetItemCheckBoxStyleAttributes(v); }},
      {L"checkboxstylename", [](T& t, const wchar_t* v) { t.SetItemCheckBoxStyleName(v); }},
      {L"itemfullbkcolor", [](T& t, const wchar_t* v) { t.EnableItemFullBackColor(Bool(v)); }},
      {L"itemlabelbkcolor",
       [](T& t, const wchar_t* v) { t.SetItemLabelBackColor(CKivString::GetColorValue(v)); }},
      {L"itemlabelhotbkcolor",
       [](T& t, const wchar_t* v) { t.SetItemLabelHotBackColor(CKivString::GetColorValue(v)); }},
      {L"itemlabelselbkcolor",
       [](T& t, const wchar_t* v) { t.SetItemLabelSelBackColor(CKivString::GetColorValue(v)); }},
      {L"itemtextcolor", [](T& t, const wchar_t* v) { t.SetItemTextColor(CKivString::GetColorValue(v)); }},
      {L"itemtextselcolor",
       [](T& t, const wchar_t* v) { t.SetItemSelTextColor(CKivString::GetColorValue(v)); }},
      {L"expandtree", [](T& t, const wchar_t* v) { t.SetTreeExpandFlag(CKivString::GetIntValue(v, 0)); }},
      {L"enableitemtarget", [](T& t, const wchar_t* v) { t.EnableItemTarget(Bool(v)); }},
      {L"itemtargetname", [](T& t, const wchar_t* v) { t.SetItemTargetName(v); }},
      {L"roottargetname", [](T& t, const wchar_t* v) { t.SetRootItemTargetName(v); }},
      {L"roottargetfile", [](T& t, const wchar_t* v) { t.SetRootItemTargetFile(v); }},
      {L"itembindtextname", [](T& t, const wchar_t* v) { t.SetItemTextBindName(v); }},
      {L"itemlabeltemplate", [](T& t, const wchar_t* v) { t.SetItemLabelTemplate(v); }},
      {L"emptyitemcheckable", [](T& t, const wchar_t* v) { t.EnableEmptyItemCheckable(Bool(v)); }},
  };
  // A name found in the table is finished here, so a row hides an attribute of the same name in
  // CVertiPanelUI.
  if (ApplyAttributeRow(kRows, *this, name, value)) return true;
  return CVertiPanelUI::SetAttribute(name, value);
}

// ---- the root item ----

void CTreeUI::SetRootLabel(const wchar_t* text) {
  if (m_pRoot) m_pRoot->SetItemText(text);
}

void CTreeUI::SetRootIcon(const wchar_t* image) {
  if (!m_pRoot) return;
  // The false keeps this to the root; the same argument is true where a setting is meant to reach
  // the items below as well.
  m_pRoot->EnableItemIcon(true, false);
  m_pRoot->SetItemIcon(image);
}

void CTreeUI::ShowRootItem(bool show) {
  m_bRootShow = show;
  // The next layout measures the root again.
  if (m_pRoot) m_pRoot->SetFixedHeight(0);
}

// The choice is stored and given to the root at once, but the parts that make up the item are only
// touched after initialisation.
void CTreeUI::EnableRootIcon(bool on) {
  m_bRootLocalIcon = on;
  if (!m_pRoot) return;
  m_pRoot->SetItemLocalIcon(on);
  if (!IsInited()) return;
  m_pRoot->EnableItemIcon(m_bItemIcon, false);
  if (CControlUI* button = m_pRoot->GetItemButton()) button->SetFixedWidth(int(m_uButtonWidth));
}

// Works in two stages: the root always learns that it has a local button setting, while the
// button's width and image wait until the tree is initialised. The tree-wide m_bItemButton flag is
// still what gets passed to EnableItemButton.
void CTreeUI::EnableRootButton(bool on) {
  m_bRootLocalButton = on;
  if (!m_pRoot) return;
  m_pRoot->SetItemLocalButton(on);
  if (!IsInited()) return;
  m_pRoot->EnableItemButton(m_bItemButton, false);
  if (CControlUI* button = m_pRoot->GetItemButton()) button->SetFixedWidth(int(m_uButtonWidth));
  m_pRoot->UpdateItemButtonImage(false);
}

void CTreeUI::EnableRootCheckBox(bool on) {
  m_bRootCheckBox = on;
  if (!m_pRoot || !IsInited()) return;
  m_pRoot->EnableItemCheckBox(on, false);
  if (!on) return;
  // A check box width of 0 means "as wide as the button": with m_uCheckBoxWidth 0 and
  // m_uButtonWidth 16 the box becomes 16 wide.
  if (CControlUI* box = m_pRoot->GetItemCheckBox())
    box->SetFixedWidth(int(m_uCheckBoxWidth ? m_uCheckBoxWidth : m_uButtonWidth));
  m_pRoot->UpdateItemCheckImage(false);
}

void CTreeUI::EnableRootLabelEditable(bool on) {
  if (m_pRoot) m_pRoot->SetLabelEditable(on);
}

// This and the following root accessors keep nothing in the tree. They read and write the root
// item directly, and without a root the getters give null, 0 or false while the setters do
// nothing.
const wchar_t* CTreeUI::GetRootItemLabelTemplate() const {
  return m_pRoot ? m_pRoot->GetItemLabelTemplate() : nullptr;
}
void CTreeUI::SetRootLabelTemplate(const wchar_t* name) {
  if (m_pRoot) m_pRoot->SetItemLabelTemplate(name);
}
const wchar_t* CTreeUI::GetRootItemTextBindName() const {
  return m_pRoot ? m_pRoot->GetItemTextBindName() : nullptr;
}
void CTreeUI::SetRootTextBindName(const wchar_t* name) {
  if (m_pRoot) m_pRoot->SetItemTextBindName(name);
}
unsigned int CTreeUI::GetRootItemHeight() const { return m_pRoot ? m_pRoot->GetItemHeight() : 0; }
void CTreeUI::SetRootItemHeight(unsigned int height) {
  if (m_pRoot) m_pRoot->SetItemLocalHeight(height);
}
const wchar_t* CTreeUI::GetRootItemTargetName() const {
  return m_pRoot ? m_pRoot->GetItemTargetName() : nullptr;
}
void CTreeUI::SetRootItemTargetName(const wchar_t* name) {
  if (m_pRoot) m_pRoot->SetItemTargetName(name);
}
const wchar_t* CTreeUI::GetRootItemTargetFile() const {
  return m_pRoot ? m_pRoot->GetItemTargetFile() : nullptr;
}
void CTreeUI::SetRootItemTargetFile(const wchar_t* file) {
  if (m_pRoot) m_pRoot->SetItemTargetFile(file);
}
bool CTreeUI::IsRootMenuEnabled() const { return m_pRoot && m_pRoot->IsContextMenuUsed(); }
void CTreeUI::EnableRootMenu(bool on) {
  if (m_pRoot) m_pRoot->EnableContextMenu(on);
}
const wchar_t* CTreeUI::GetRootMenuName() const { return m_pRoot ? m_pRoot->GetMenuName() : nullptr; }
void CTreeUI::SetRootMenuName(const wchar_t* name) {
  if (m_pRoot) m_pRoot->SetMenuName(name);
}
const wchar_t* CTreeUI::GetRootMenuXmlFile() const { return m_pRoot ? m_pRoot->GetMenuFile() : nullptr; }
void CTreeUI::SetRootMenuXmlFile(const wchar_t* file) {
  if (m_pRoot) m_pRoot->SetMenuFile(file);
}

// ---- settings every item takes ----

void CTreeUI::EnableItemMenu(bool on) {
  m_bItemMenu = on;
  for (int i = 0; m_pRoot && i < m_pRoot->GetItemCount(); ++i)
    if (CTreeItemUI* item = AsTreeItem(m_pRoot->GetItemAt(i))) item->EnableItemMenu(on, true);
}

// Like the menu setting, this skips the root item and doesn't wait for initialisation.
void CTreeUI::EnableItemIcon(bool on) {
  m_bItemIcon = on;
  for (int i = 0; m_pRoot && i < m_pRoot->GetItemCount(); ++i)
    if (CTreeItemUI* item = AsTreeItem(m_pRoot->GetItemAt(i))) item->EnableItemIcon(on, true);
}

// Before initialisation only the flag is recorded. Afterwards the call starts at the root and runs
// down the whole tree; widths and images are refreshed only when buttons are turned on, as there
// is nothing to size or draw otherwise.
void CTreeUI::EnableItemButton(bool on) {
  m_bItemButton = on;
  if (!IsInited() || !m_pRoot) return;
  m_pRoot->EnableItemButton(on, true);
  if (!on) return;
  m_pRoot->UpdateButtonWidth(true);
  m_pRoot->UpdateItemButtonImage(true);
}

// Follows the same order as the buttons: store the flag, switch the boxes, then set widths and
// images. CheckItem also reads this flag and refuses to work while it is off.
void CTreeUI::EnableItemCheckBox(bool on) {
  m_bItemCheckBox = on;
  if (!IsInited() || !m_pRoot) return;
  m_pRoot->EnableItemCheckBox(on, true);
  if (!on) return;
  m_pRoot->UpdateCheckBoxWidth(true);
  m_pRoot->UpdateItemCheckImage(true);
}

void CTreeUI::EnableItemLines(bool on) {
  m_bItemLines = on;
  if (!IsInited() || !m_pRoot) return;
  m_pRoot->EnableItemLines(on, true);
  if (on) m_pRoot->UpdateItemLinesImage(true);
}

void CTreeUI::EnableLabelFullWidth(bool on) {
  m_bLabelFullWidth = on;
  if (IsInited() && m_pRoot) m_pRoot->UpdateLabelWidth(true);
}

void CTreeUI::EnableItemFullBackColor(bool on) {
  m_bItemFullBkColor = on;
  // No separate call tells the items about the flag; the unchanged hot colour is sent through the
  // tree again instead.
  if (IsInited() && m_pRoot) m_pRoot->EnableItemHotBackColor(m_dwLabelHotBkColor, true);
}

void CTreeUI::SetItemButtonWidth(unsigned int width) {
  // The width is kept even while buttons are off, and EnableItemButton applies it through
  // UpdateButtonWidth when they are turned on.
  m_uButtonWidth = width;
  if (m_bItemButton && IsInited() && m_pRoot) m_pRoot->UpdateButtonWidth(true);
}

void CTreeUI::SetItemCheckBoxWidth(unsigned int width) {
  m_uCheckBoxWidth = width;
  if (m_bItemCheckBox && IsInited() && m_pRoot) m_pRoot->UpdateCheckBoxWidth(true);
}

// Before initialisation the mode is only remembered, and DoInit carries it out once the items are
// ready.
void CTreeUI::SetTreeExpandFlag(int mode) {
  m_nExpandMode = mode;
  if (IsInited()) Expand(mode);
}

void CTreeUI::UpdateItemStatus(bool recursive) {
  if (m_pRoot) m_pRoot->UpdateItemStatus(recursive);
}

// ---- items under the root ----

bool CTreeUI::Add(CControlUI* control) { return AddAt(control, -1); }

// Tree items given to the tree end up under the root, so index counts among the root's children
// and -1 appends.
bool CTreeUI::AddAt(CControlUI* control, int index) {
  CTreeItemUI* item = AsTreeItem(control);
  // Anything else becomes a child the tree neither lays out nor paints.
  if (!item || !m_pRoot) return CPanelUI::AddAt(control, index);
  // Owner and parent are set before the insertion, so the item is already linked to its tree while
  // AddItemAt works on it.
  item->SetOwner(this);
  item->SetParentItem(m_pRoot);
  return m_pRoot->AddItemAt(item, index);
}

bool CTreeUI::AddItem(CControlUI* control) { return AddItemAt(control, -1); }

// Stricter than AddAt: a control that isn't a tree item is refused with false and not added as a
// plain child.
bool CTreeUI::AddItemAt(CControlUI* control, int index) {
  if (!m_pRoot || !AsTreeItem(control)) return false;
  return AddAt(control, index);
}

CTreeItemUI* CTreeUI::GetItemByName(const wchar_t* name) {
  if (IsBufferEmpty(name) || !m_pRoot) return nullptr;
  return m_pRoot->GetItemByName(name);
}

bool CTreeUI::SetItemTextByName(const wchar_t* name, const wchar_t* text) {
  CTreeItemUI* item = GetItemByName(name);
  if (!item) return false;
  item->SetItemText(text);
  return true;
}

// The index is a position among siblings, not a running number over the tree. The root and its
// first child both give 0, so the number alone doesn't identify an item. Null or an item without a
// parent gives -1.
int CTreeUI::GetItemIndex(CControlUI* control) const {
  if (!control) return -1;
  CTreeItemUI* item = AsTreeItem(control);
  if (!item) return CPanelUI::GetControlIndex(control);
  if (item == m_pRoot) return 0;
  CTreeItemUI* parent = item->GetParentItem();
  return parent ? parent->GetItemIndex(item) : -1;
}

// Moves an item only within its current parent. The root can't be moved, as it has no siblings.
bool CTreeUI::SetItemIndex(CControlUI* control, int index) {
  if (!control || control == m_pRoot) return false;
  CTreeItemUI* item = AsTreeItem(control);
  if (!item) return CPanelUI::SetControlIndex(control, index);
  CTreeItemUI* parent = item->GetParentItem();
  return parent && parent->SetItemIndex(item, index);
}

// Only items below the root can be removed; the root itself is refused because the rest of the
// class builds on it. Controls that aren't tree items are removed from the panel directly.
bool CTreeUI::RemoveItem(CControlUI* control, bool destroy, bool update) {
  if (!control || control == m_pRoot) return false;
  CTreeItemUI* item = AsTreeItem(control);
  if (!item) return CPanelUI::Remove(control, destroy);
  CTreeItemUI* parent = item->GetParentItem();
  if (!parent) return false;
  if (!m_pCurSel) return parent->RemoveItem(item, destroy, false);
  bool removed;
  // The successor is chosen while the item is still in place, because its index is lost afterwards
  // and the item may be destroyed. With children A, B, C, removing B selects A and removing A
  // selects B; removing an only child selects the parent.
  if (m_pCurSel == item || item->IsParentItem(m_pCurSel)) {
    const int index = parent->GetItemIndex(item);
    const int count = parent->GetItemCount();
    CTreeItemUI* successor = count == 1   ? parent
                             : index == 0 ? AsTreeItem(parent->GetItemAt(1))
                                          : AsTreeItem(parent->GetItemAt(index - 1));
    const bool wasLast = index == count - 1;
    // The old selection is cleared before the removal so m_pCurSel can't point to a destroyed
    // item. As a result, the SelectItem call below reports a null previous item to listeners.
    m_pCurSel->SelectItem(false);
    m_pCurSel = nullptr;
    removed = parent->RemoveItem(item, destroy, false);
    SelectItem(successor);
    // When the last sibling goes, the one before it becomes the last, and its own status has to be
    // refreshed to match. For an only child the successor is the parent.
    if (wasLast && successor) successor->UpdateItemStatus(false);
  } else {
    removed = parent->RemoveItem(item, destroy, false);
  }
  parent->UpdateItemStatus(false);
  if (update) UpdateControlPos(false);
  return removed;
}

bool CTreeUI::RemoveItemAt(int index, bool destroy, bool update) {
  return m_pRoot && m_pRoot->RemoveItemAt(index, destroy, update);
}

// Empties the tree but keeps the root. The inner call is told not to update, so layout happens
// once at the end, after the root's expand state and status have been refreshed.
void CTreeUI::RemoveItemAll(bool destroy, bool update) {
  if (!m_pRoot) return;
  m_pRoot->RemoveItemAll(destroy, false);
  if (m_pRoot->IsExpand()) m_pRoot->UpdateExpandStatus();
  m_pRoot->UpdateItemStatus(false);
  if (update) UpdateControlPos(false);
}

// ---- selection, checking, expanding ----

void CTreeUI::ExpandLoading(CTreeItemUI* item) { item->Expand(true, false); }

// Changes the selection without notifying anyone and returns the item selected before. Null clears
// the selection. Selecting the current item again doesn't deselect it, but flips its expansion if
// it is set to expand on selection.
CTreeItemUI* CTreeUI::SetSelectItem(CTreeItemUI* item) {
  CTreeItemUI* previous = m_pCurSel;
  if (item && item == m_pCurSel) {
    if (item->IsItemSelectToExpand()) item->Expand(!item->IsExpand(), false);
    return previous;
  }
  if (previous) previous->SelectItem(false);
  m_pCurSel = item;
  if (!item) return previous;
  item->SelectItem(true);
  if (item->IsItemSelectToExpand()) {
    // Walks up from the old selection to the nearest item that expands on selection and closes
    // just that one. If the old item is a plain leaf under such a folder, the folder is closed.
    // Without an old selection nothing is closed.
    for (CTreeItemUI* up = previous; up; up = up->GetParentItem()) {
      if (!up->IsItemSelectToExpand()) continue;
      // Collapsing leaves the ancestors of the collapsed item expanded.
      up->Expand(false, false);
      break;
    }
    ExpandLoading(item);
  }
  return previous;
}

// Wraps SetSelectItem with the notification, which goes out even if the same item was selected
// again. A listener that returns true takes over, and the target isn't loaded.
CTreeItemUI* CTreeUI::SelectItem(CTreeItemUI* item) {
  CTreeItemUI* previous = SetSelectItem(item);
  const bool handled = Notify(UINOTIFY_TREESELECTCHANGED, WPARAM(m_pCurSel), LPARAM(previous));
  // Uses m_pCurSel rather than the argument, so a selection changed by a listener is respected.
  // The comparison with previous stops a repeated selection from loading the same target again.
  if (!handled && m_pCurSel && m_bItemTarget && m_pCurSel != previous) OnItemTarget(m_pCurSel);
  return previous;
}

// Expands and lays out first, so listeners told about the selection find the new positions in
// place. Null is refused, so this can't be used to clear the selection.
bool CTreeUI::SelectAndExpandItem(CTreeItemUI* item) {
  if (!item) return false;
  ExpandLoading(item);
  UpdateControlPos(false);
  SelectItem(item);
  return true;
}

// Returns the highest item whose state was updated, or null if there is no item or check boxes are
// off. Listeners get one notification, for the item that was asked for, however many ancestors
// follow.
CTreeItemUI* CTreeUI::CheckItem(CTreeItemUI* item, BYTE state) {
  if (!item || !m_bItemCheckBox) return nullptr;
  // Any state other than fully checked toggles to fully checked, so a partly checked parent needs
  // one toggle to check all and a second to clear.
  if (state == UITREECHECK_TOGGLE)
    state = item->GetCheckStatus() == UITREECHECK_ALL ? UITREECHECK_NONE : UITREECHECK_ALL;
  item->SetItemCheck(state);
  CTreeItemUI* top = item;
  // Climbs only while UpdateItemCheckState returns true. The first ancestor that returns false
  // ends the walk, and those above it are left as they are.
  for (CTreeItemUI* up = item->GetParentItem(); up && up->UpdateItemCheckState(); up = up->GetParentItem())
    top = up;
  Notify(UINOTIFY_TREEITEMCHECKED, WPARAM(item), 0);
  return top;
}

// The first argument to the root's Expand opens or closes, the second extends this to the levels
// below. Modes not listed leave the tree as it is.
void CTreeUI::Expand(int mode) {
  if (!m_pRoot) return;
  // With the root hidden, its children would stay out of reach if it weren't expanded, so "none"
  // is raised to opening the root. The explicit collapse modes aren't changed.
  if (!m_bRootShow && mode == UITREEEXPAND_NONE) mode = UITREEEXPAND_ROOT;
  switch (mode) {
    case UITREEEXPAND_ROOT:
      m_pRoot->Expand(true, false);
      break;
    case UITREEEXPAND_ALL:
      m_pRoot->Expand(true, true);
      break;
    case UITREEEXPAND_COLLAPSEROOT:
      m_pRoot->Expand(false, false);
      break;
    case UITREEEXPAND_COLLAPSEALL:
      m_pRoot->Expand(false, true);
      break;
    default:
      break;
  }
}

// ---- item targets ----

bool CTreeUI::OnItemTarget(CTreeItemUI* item) {
  if (!item || !item->IsItemTarget()) return false;
  const wchar_t* name =
      !IsBufferEmpty(item->GetItemTargetName()) ? item->GetItemTargetName() : m_pstrTargetName;
  const wchar_t* file = item->GetItemTargetFile();
  if (IsBufferEmpty(name) || IsBufferEmpty(file) || !m_pManager) return false;
  CControlUI* target = m_pManager->FindControlByName(name);
  return target && LoadTargetInto(target, item, file);
}

// Replaces the target's content with the given file. Frame panels are tried first, and other
// targets must answer to "Panel". The loaded notification is sent only on success, with the target
// and the item that caused the load.
bool CTreeUI::LoadTargetInto(CControlUI* target, CTreeItemUI* item, const wchar_t* file) {
  if (auto* frame = static_cast<CFramePanelUI*>(target->GetInterface(L"FramePanel"))) {
    // A listener returning true has filled the frame itself, so clearing, loading and initialising
    // are all skipped. The loaded notification still goes out, so other code sees the same ending
    // either way.
    if (Notify(UINOTIFY_TREEFRAMELOADING, WPARAM(frame), LPARAM(file))) {
      Notify(UINOTIFY_TREEFRAMELOADED, WPARAM(frame), LPARAM(item));
      return true;
    }
    // The old children and local resources go before the new source is set, so nothing from the
    // previous page mixes with the next. If loading then fails, the frame stays empty and is only
    // repainted.
    frame->RemoveAll(true);
    frame->RemoveLocalResources();
    frame->SetSourceFile(file);
    if (!frame->LoadFromSourceFile(true)) {
      frame->Invalidate();
      return false;
    }
    // New children are initialised before they are laid out, and listeners hear of the load only
    // after both steps.
    frame->InitChild();
    frame->UpdateControlPos(false);
    Notify(UINOTIFY_TREEFRAMELOADED, WPARAM(frame), LPARAM(item));
    frame->Invalidate();
    return true;
  }
  auto* panel = static_cast<CPanelUI*>(target->GetInterface(L"Panel"));
  if (!panel) return false;
  // Unlike the frame case, the result is ignored: listeners are informed but can't take over the
  // loading.
  Notify(UINOTIFY_TREEPANELLOADING, WPARAM(panel), 0);
  panel->RemoveAll(true);
  if (!panel->LoadFromIncludeFile(file)) {
    panel->Invalidate();
    return false;
  }
  // The include file is recorded only after it has loaded. A frame needs its source set
  // beforehand, because its load call takes no file name.
  panel->SetIncludeFile(file);
  panel->InitChild();
  panel->UpdateControlPos(false);
  Notify(UINOTIFY_TREEPANELLOADED, WPARAM(panel), LPARAM(item));
  panel->Invalidate();
  return true;
}

// ---- notifications from inside ----

bool CTreeUI::DoNotify(tagUINOTIFY& notify) {
  // The tree's own notifications skip the translation. This matters for the context menu, which is
  // sent on under the same code and could otherwise be translated again.
  if (notify.sender != this) {
    if (notify.code == UINOTIFY_CONTEXTMENU)
      return m_pCurSel && Notify(UINOTIFY_CONTEXTMENU, 0, LPARAM(m_pCurSel));
    // The menu's wParam is passed on unchanged and the item is added as lParam. A sender that
    // isn't a tree item ends with false, without reaching the base class.
    if (notify.code == UINOTIFY_MENUCOMMAND || notify.code == UINOTIFY_MENUSHOWITEM) {
      CTreeItemUI* item =
          notify.sender ? static_cast<CTreeItemUI*>(notify.sender->GetInterface(L"TreeItem")) : nullptr;
      if (!item) return false;
      Notify(notify.code == UINOTIFY_MENUCOMMAND ? UINOTIFY_TREEMENUCOMMAND : UINOTIFY_TREEMENUSHOWITEM,
             notify.wParam, LPARAM(item));
      return true;
    }
  }
  return CVertiPanelUI::DoNotify(notify);
}

// ---- layout and painting ----

int CTreeUI::VertBarSpace() const {
  CScrollBarUI* bar = m_pVerticalScrollBar;
  return bar && bar->IsScrollBarShow() ? bar->GetFixedWidth() : 0;
}

void CTreeUI::SetRect(const RECT& rect) {
  // Calls CControlUI directly, passing over the vertical panel's layout, since the tree places its
  // root itself.
  CControlUI::SetRect(rect);
  if (!m_pRoot) return;
  const RECT margin = GetMargin();
  const RECT inner = {rect.left + margin.left, rect.top + margin.top, rect.right - margin.right,
                      rect.bottom - margin.bottom};
  const int innerWidth = inner.right - inner.left, innerHeight = inner.bottom - inner.top;
  SIZE size = m_pRoot->EstimateSize({innerWidth, innerHeight});
  // A root that reports no size still gets room: one item height, and the full inner width.
  if (size.cy == 0) size.cy = LONG(m_uItemHeight);
  if (size.cx <= 0) size.cx = innerWidth;
  // The range is how far the content exceeds the inner area: 500 high in 300 gives 200. It is
  // negative when the content fits, and 0 for an axis without a bar.
  SIZE ranges = {m_pHorizontalScrollBar ? size.cx - innerWidth : 0,
                 m_pVerticalScrollBar ? size.cy - innerHeight : 0};
  UpdateScrollBarRange(ranges, m_pHorizontalScrollBar ? m_pHorizontalScrollBar->GetFixedHeight() : 0,
                       m_pVerticalScrollBar ? m_pVerticalScrollBar->GetFixedWidth() : 0);
  if (m_pVerticalScrollBar) m_pVerticalScrollBar->SetScrollRange(ranges.cy);
  if (m_pHorizontalScrollBar) m_pHorizontalScrollBar->SetScrollRange(ranges.cx);
  // Read after the new ranges are set, so the root is placed by the position that holds under
  // them. With inner.top 10 and a scroll position of 40 the root starts at -30.
  const SIZE pos = GetScrollPos();
  const int left = inner.left - pos.cx, top = inner.top - pos.cy;
  const int available = innerWidth - VertBarSpace();
  // Widens the root to the usable width but never narrows it: with 300 inside and a 16 wide bar,
  // content of 180 becomes 284 and content of 400 stays 400.
  if (m_bLabelFullWidth) size.cx = std::max(int(size.cx), available);
  const bool locked = m_pRoot->LockInvalidate();
  m_pRoot->SetRect({left, top, left + size.cx, top + size.cy});
  // Unlocks only if LockInvalidate returned false, so a lock reported as already held is left to
  // its holder.
  if (!locked) m_pRoot->UnLockInvalidate();
  UpdateFloatRect();
  UpdateScrollRect();
}

void CTreeUI::UpdateHorzScrollRange() {
  CScrollBarUI* bar = m_pHorizontalScrollBar;
  if (!bar || !m_pRoot) return;
  // With the rightmost item edge at 520, the panel ending at 400 and a 16 wide vertical bar, r is
  // 136. The scroll padding is added only when there is something to scroll.
  const int r = int(m_pRoot->GetItemRightMaxPos()) - m_rcItem.right + VertBarSpace();
  bar->SetScrollRange(r > 0 ? r + m_szScrollPadding.cx : 0);
}

// Paints only the root, which draws the items. The area is cut down by the margins and visible
// scroll bars, and nothing is drawn unless it meets the rectangle to repaint.
void CTreeUI::DoLayoutControlPaint(CMemDC* dc, const RECT& rect, bool flag, const POINT* origin) {
  if (!m_pRoot || GetLayoutItemCount() == 0) return;
  const RECT margin = GetMargin();
  RECT area = GetRect(origin);
  area = {area.left + margin.left, area.top + margin.top, area.right - margin.right - VertBarSpace(),
          area.bottom - margin.bottom};
  if (CScrollBarUI* bar = m_pHorizontalScrollBar; bar && bar->IsScrollBarShow())
    area.bottom -= bar->GetFixedHeight();
  RECT clip;
  if (!Meets(area, rect, clip)) return;
  RECT meet;
  if (!Meets(m_pRoot->GetRect(origin), clip, meet)) return;
  // A scrolled root can reach beyond the visible area, so drawing is limited to clip. The region
  // object has to stay in scope until Paint is done.
  CRenderClip region;
  CRenderClip::GenerateClip(dc->GetHDC(), clip, region, RGN_AND);
  m_pRoot->Paint(dc, meet, flag, origin);
}

// The order counts: the items must be initialised through the whole tree before the stored expand
// mode is applied to them.
void CTreeUI::DoInit() {
  CVertiPanelUI::DoInit();
  if (m_pRoot) m_pRoot->InitItem(true);
  Expand(m_nExpandMode);
}

}  // namespace KivLib
