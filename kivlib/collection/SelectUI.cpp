// The select box's data: construction, attributes, items, the selection and the queries. The
// selection and the hot index are selectable indices; every step that moves items remembers the
// selected item and counts its selectable index again, so that a disabled or hidden item before
// it cannot make the selection name another item.
#include "kivlib/collection/SelectUI.h"

#include <cwchar>
#include <initializer_list>

#include "kivlib/collection/ListItemUI.h"
#include "kivlib/collection/SelectDropBoxUI.h"
#include "kivlib/core/AttributeRows.h"

namespace KivLib {

namespace {

// Gives null for a null control as well as for one that does not offer the list item interface, so
// callers can test the result alone.
IListItemUI* ListItemOf(CControlUI* control) {
  return control ? static_cast<IListItemUI*>(control->GetInterface(L"IListItem")) : nullptr;
}

bool IsSelectable(CControlUI* control) {
  // This test defines the selectable index: hidden, disabled and non-list children do not count.
  // Counting, finding and choosing all go through it, and a change to one item's visibility or
  // enabling shifts the indices of those after it.
  return control && control->IsVisible(true) && control->IsEnabled() && ListItemOf(control);
}

// A null on either side means no match, even when both are null.
bool SameNoCase(const wchar_t* a, const wchar_t* b) { return a && b && ::_wcsicmp(a, b) == 0; }

bool Same(const wchar_t* a, const wchar_t* b) { return a && b && ::wcscmp(a, b) == 0; }

// The four selection keys wait for the items that the layout adds after them.
bool IsDeferredKey(const wchar_t* name) {
  for (const wchar_t* key : {L"selectedindex", L"selectedid", L"selectedname", L"selectedvalue"})
    if (Same(name, key)) return true;
  return false;
}

// The tests of the lookup family: id and name ignore case, user data and text are exact.
auto WithID(const wchar_t* id) {
  // The lambda keeps the pointer and not a copy of the text, so the test must be used while the
  // caller's string is alive. ChooseWith runs it at once.
  return [id](CControlUI* item) { return SameNoCase(item->GetID(), id); };
}
auto WithName(const wchar_t* name) {
  return [name](CControlUI* item) { return SameNoCase(item->GetName(), name); };
}
auto WithText(const wchar_t* text) {
  // An item without text counts as having an empty one, so searching for an empty text finds it.
  return [text](CControlUI* item) { return Same(item->GetText() ? item->GetText() : L"", text); };
}
auto WithUserData(const wchar_t* userData) {
  // Missing user data stays null here and does not match an empty search text, unlike a missing
  // text in WithText.
  return [userData](CControlUI* item) { return Same(item->GetUserData(), userData); };
}
auto WithUserValue(int value) {
  return [value](CControlUI* item) { return item->GetUserValue() == value; };
}

DWORD Color(const wchar_t* value) { return CKivString::GetColorValue(value); }
bool Bool(const wchar_t* value) { return CKivString::GetBoolValue(value); }
RECT Rect(const wchar_t* value) { return CKivString::GetRectValue(value); }
SIZE Size(const wchar_t* value) { return CKivString::GetSizeValue(value); }

// SetAttribute tries these rows before the base's attributes. The four selection rows use the
// notifying calls without taking the focus, so setting one of them from a layout tells listeners
// just as a user's choice does. The valuelist row replaces the existing items.
const tagATTRIBUTEROW<CSelectUI> kAttributes[] = {
    {L"selectedindex",
     [](CSelectUI& s, const wchar_t* v) { s.SelectItem(CKivString::GetIntValue(v, 0), false, 0); }},
    {L"selectedid", [](CSelectUI& s, const wchar_t* v) { s.SelectItemWithID(v, false); }},
    {L"selectedname", [](CSelectUI& s, const wchar_t* v) { s.SelectItemWithName(v, false); }},
    {L"selectedvalue", [](CSelectUI& s, const wchar_t* v) { s.SelectItemWithUserData(v, false); }},
    {L"labeleditable", [](CSelectUI& s, const wchar_t* v) { s.SetLabelEditable(Bool(v)); }},
    {L"itemfilterwitheditinput", [](CSelectUI& s, const wchar_t* v) { s.EnableLabelFilter(Bool(v)); }},
    {L"showdropboxwitheditinput",
     [](CSelectUI& s, const wchar_t* v) { s.EnableShowDropBoxWithEditInput(Bool(v)); }},
    {L"textpadding", [](CSelectUI& s, const wchar_t* v) { s.SetTextPadding(Rect(v)); }},
    {L"textcolor", [](CSelectUI& s, const wchar_t* v) { s.SetTextColor(Color(v)); }},
    {L"align", [](CSelectUI& s, const wchar_t* v) { s.SetTextAlign(v); }},
    {L"valign", [](CSelectUI& s, const wchar_t* v) { s.SetTextVAlign(v); }},
    {L"itempanelstyle", [](CSelectUI& s, const wchar_t* v) { s.SetDropBoxItemPanelStyleAttributes(v); }},
    {L"itempanelstylename", [](CSelectUI& s, const wchar_t* v) { s.SetDropBoxItemPanelStyleName(v); }},
    {L"dropboxsize", [](CSelectUI& s, const wchar_t* v) { s.SetDropBoxSize(Size(v)); }},
    {L"dropboxoffset", [](CSelectUI& s, const wchar_t* v) { s.SetDropBoxOffset(Size(v)); }},
    {L"dropboxmargin", [](CSelectUI& s, const wchar_t* v) { s.SetDropBoxMargin(Rect(v)); }},
    {L"dropboxbkimage", [](CSelectUI& s, const wchar_t* v) { s.SetDropBoxBkImage(v); }},
    {L"dropboxbkcolor", [](CSelectUI& s, const wchar_t* v) { s.SetDropBoxBkColor(Color(v)); }},
    {L"dropboxbordersize", [](CSelectUI& s, const wchar_t* v) { s.SetDropBoxBorderSize(Rect(v)); }},
    {L"dropboxbordercolor", [](CSelectUI& s, const wchar_t* v) { s.SetDropBoxBorderColor(Color(v)); }},
    {L"valuelist", [](CSelectUI& s, const wchar_t* v) { s.SetItemList(v); }},
    {L"enablenullitem", [](CSelectUI& s, const wchar_t* v) { s.EnableNullSelelctItem(Bool(v)); }},
    {L"nullitemtext", [](CSelectUI& s, const wchar_t* v) { s.SetNullItemText(v); }},
    {L"itemtextbindname", [](CSelectUI& s, const wchar_t* v) { s.SetItemTextBindName(v); }},
    {L"normalicon", [](CSelectUI& s, const wchar_t* v) { s.SetNormalIcon(v); }},
    {L"hoticon", [](CSelectUI& s, const wchar_t* v) { s.SetHotIcon(v); }},
    {L"pushedicon", [](CSelectUI& s, const wchar_t* v) { s.SetPushedIcon(v); }},
    {L"focusedicon", [](CSelectUI& s, const wchar_t* v) { s.SetFocusedIcon(v); }},
    {L"disabledicon", [](CSelectUI& s, const wchar_t* v) { s.SetDisabledIcon(v); }},
    {L"iconwidth", [](CSelectUI& s, const wchar_t* v) { s.SetIconWidth(CKivString::GetIntValue(v, 0)); }},
    {L"iconheight", [](CSelectUI& s, const wchar_t* v) { s.SetIconHeight(CKivString::GetIntValue(v, 0)); }},
    {L"iconpadding", [](CSelectUI& s, const wchar_t* v) { s.SetIconPadding(Rect(v)); }},
    {L"innertooltip", [](CSelectUI& s, const wchar_t* v) { s.EnableInnerToolTip(Bool(v)); }},
    {L"innertiptextcolor", [](CSelectUI& s, const wchar_t* v) { s.SetInnerTipTextColor(Color(v)); }},
    {L"targetsourceattribute", [](CSelectUI& s, const wchar_t* v) { s.SetTargetSourceAttribute(v); }},
    {L"targetcontrolattribute", [](CSelectUI& s, const wchar_t* v) { s.SetTargetControlAttribute(v); }},
    {L"targetsourceparent", [](CSelectUI& s, const wchar_t* v) { s.SetTargetSourceParentName(v); }},
    {L"targetcontrolparent", [](CSelectUI& s, const wchar_t* v) { s.SetTargetControlParentName(v); }},
    {L"fontalias", [](CSelectUI& s, const wchar_t* v) { s.SetFontAliasName(v); }},
};

}  // namespace

// m_pDefaultLabel copies m_pLabel, so it has to be declared after it: members are initialised in
// the order of their declaration and not of this list.
CSelectUI::CSelectUI()
    : m_pDropBox(nullptr),
      m_pLabel(new CSelectLabelUI),
      m_pDefaultLabel(m_pLabel),
      m_pItemPanel(new CPanelUI),
      m_pCallback(nullptr),
      m_bItemAutoSort(false),
      m_bNullItem(false),
      m_bLabelFilter(false),
      m_bLabelEditable(false),
      m_bShowDropBoxWithEditInput(false),
      m_bDropBoxHorzBar(false),
      m_bDropBoxVertBar(true),
      m_pstrDropBoxHorzBarStyle(nullptr),
      m_pstrDropBoxVertBarStyle(nullptr),
      m_bInnerToolTip(false),
      m_dwInnerTipTextColor(0),
      m_uTextStyle(DT_SINGLELINE | DT_VCENTER),
      m_rcTextPadding{2, 2, 2, 2},
      m_szDropBox{0, 150},
      m_szDropBoxOffset{0, 0},
      m_dwDropBoxBkColor(0xFFE0E0E0),
      m_dwDropBoxBorderColor(0xFF85E4FF),
      m_rcDropBoxBorderSize{2, 2, 2, 2},
      m_rcDropBoxMargin{0, 2, 0, 2},
      m_pstrDropBoxBkImage(nullptr),
      m_pstrItemPanelStyle(nullptr),
      m_pstrItemPanelStyleName(nullptr),
      m_pstrNullItemText(nullptr),
      m_pstrItemTextBind(nullptr),
      m_rcIconPadding{0, 0, 0, 0},
      m_nIconWidth(0),
      m_nIconHeight(0),
      m_pstrNormalIcon(nullptr),
      m_pstrHotIcon(nullptr),
      m_pstrPushedIcon(nullptr),
      m_pstrFocusedIcon(nullptr),
      m_pstrDisabledIcon(nullptr),
      m_pstrTargetSourceParent(nullptr),
      m_pstrTargetSource(nullptr),
      m_pstrTargetControlParent(nullptr),
      m_pstrTargetControl(nullptr) {
  // The select paints the back-status images itself.
  m_bBackStatus = false;
  m_nItemHeight = 20;
  m_ListInfo.textPadding = {2, 2, 2, 2};
  m_ListInfo.disabledTextColor = 0xFFCCCCCC;
  m_ListInfo.selBkColor = 0xFFC1E3FF;
  m_ListInfo.hotBkColor = 0xFFE9F5FF;
  // The base's AddAt is named on purpose. The select's own AddAt would treat the label as a
  // replacement and would put the panel into m_pItemPanel, that is, into itself.
  CListBaseUI::AddAt(m_pLabel, -1);
  CListBaseUI::AddAt(m_pItemPanel, -1);
}

CSelectUI::~CSelectUI() {
  // Code 3 hands the items back at once, so nothing of the popup reaches them once they are
  // deleted with this select.
  if (m_pDropBox) m_pDropBox->Close(UICLOSE_WITHPARENT);
  // Cleared before the base destructors run, so nothing that still looks at the member finds the
  // closed popup.
  m_pDropBox = nullptr;
  for (wchar_t** text :
       {&m_pstrDropBoxHorzBarStyle, &m_pstrDropBoxVertBarStyle, &m_pstrDropBoxBkImage, &m_pstrItemPanelStyle,
        &m_pstrItemPanelStyleName, &m_pstrNullItemText, &m_pstrItemTextBind, &m_pstrNormalIcon,
        &m_pstrHotIcon, &m_pstrPushedIcon, &m_pstrFocusedIcon, &m_pstrDisabledIcon, &m_pstrTargetSourceParent,
        &m_pstrTargetSource, &m_pstrTargetControlParent, &m_pstrTargetControl})
    ReleaseBuffer(text);
  m_NotifyEvent.Clear();
}

const wchar_t* CSelectUI::GetClass(int level) const {
  // Level 0 is this class, and a higher level is passed up reduced by one, so level 1 gives the
  // base's own name.
  return level == 0 ? L"Select" : CListBaseUI::GetClass(level - 1);
}

LPVOID CSelectUI::GetInterface(const wchar_t* name) {
  // The result is an untyped pointer, so the casts matter: with several bases, each interface may
  // sit at a different address within the object. A caller has to cast back to exactly the type
  // that was asked for.
  if (Same(name, L"Select")) return this;
  if (Same(name, L"IView")) return static_cast<IViewUI*>(this);
  if (Same(name, L"ISelectBox")) return static_cast<ISelectBoxUI*>(this);
  if (Same(name, L"IListOwner")) return static_cast<IListOwnerUI*>(this);
  return CListBaseUI::GetInterface(name);
}

// ---- attributes ----

bool CSelectUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (ApplyAttributeRow(kAttributes, *this, name, value)) return true;
  return CListBaseUI::SetAttribute(name, value);
}

bool CSelectUI::SaveAttribute(const wchar_t* name, const wchar_t* value) {
  // The selection keys are put into the saved list instead of being applied, since applying them
  // before the items exist would find nothing to select.
  if (IsDeferredKey(name)) return SaveAttributeToArray(name, value);
  return CListBaseUI::SaveAttribute(name, value);
}

bool CSelectUI::GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) {
  // This is the selectable index, with -1 for no selection. The selected user data goes through
  // the callback, while the name is read from the item directly.
  if (Same(name, L"selectedindex")) return GetXValue(value, m_nCurSel);
  if (Same(name, L"itemheight")) return GetXValue(value, m_nItemHeight);
  if (Same(name, L"selectedname")) return GetXValue(value, GetCurSelName());
  if (Same(name, L"selectedvalue")) return GetXValue(value, GetCurSelUserData());
  return CListBaseUI::GetAttributeValue(name, value);
}

// ---- the child list ----

bool CSelectUI::Add(CControlUI* control) {
  if (!control) return false;
  // A select label takes the place of the current one; other controls become items at the end of
  // the panel.
  if (auto* label = static_cast<CSelectLabelUI*>(control->GetInterface(L"SelectLabel")))
    return ReplaceLabel(label);
  return AppendItem(control);
}

bool CSelectUI::AddAt(CControlUI* control, int index) {
  if (!control) return false;
  if (auto* label = static_cast<CSelectLabelUI*>(control->GetInterface(L"SelectLabel")))
    return ReplaceLabel(label);
  // The selected item is remembered as a pointer because the insertion can shift its index. With
  // index 2 selected, a selectable item inserted at position 0 makes it 3.
  CControlUI* selected = GetCurSelItem();
  if (IListItemUI* item = ListItemOf(control)) {
    item->SetOwner(this);
    // This number is provisional; RenumberItems sets the final ones after the insertion.
    item->SetIndex(index);
  }
  if (!m_pItemPanel->AddAt(control, index)) return false;
  RenumberItems();
  if (selected) m_nCurSel = GetSelectableItemIndex(selected);
  return true;
}

bool CSelectUI::ReplaceLabel(CSelectLabelUI* label) {
  if (m_pLabel && m_pLabel != label) {
    // The old label is destroyed, so the default pointer has to let go of it if it refers to the
    // same object. Passing the current label again skips the removal.
    if (m_pLabel == m_pDefaultLabel) m_pDefaultLabel = nullptr;
    CListBaseUI::Remove(m_pLabel, true);
  }
  m_pLabel = label;
  // Position 0 puts the label before the item panel in the child list.
  return CListBaseUI::AddAt(label, 0);
}

bool CSelectUI::AppendItem(CControlUI* control) {
  if (IListItemUI* item = ListItemOf(control)) {
    // The owner is set before the panel takes the control, so that the item already knows its
    // select when it is added. Appending moves no other item, which is why the selection needs no
    // new count here.
    item->SetOwner(this);
    item->SetIndex(GetSelectableItemCount());
  }
  return m_pItemPanel->Add(control);
}

bool CSelectUI::Remove(CControlUI* control, bool destroy) {
  // This works on the select's direct children; items are removed through RemoveItem. The pointers
  // are cleared before the base may delete the control. A default label that is removed but not
  // destroyed stays known as the default.
  if (control && control == m_pLabel) m_pLabel = nullptr;
  if (control && control == m_pDefaultLabel && destroy) m_pDefaultLabel = nullptr;
  return CListBaseUI::Remove(control, destroy);
}

void CSelectUI::RemoveAll(bool destroy) {
  // The items leave with their panel; an open popup lets go of them first.
  if (m_pDropBox) m_pDropBox->ReleaseItems();
  // From here on the select has no label until one is added, which is why the other methods test
  // m_pLabel. The default pointer is kept if the controls are not destroyed.
  m_pLabel = nullptr;
  if (destroy) m_pDefaultLabel = nullptr;
  CListBaseUI::RemoveAll(destroy);
  // Both indices are reset without a notice, since the items they counted have left.
  m_nCurSel = -1;
  m_nHotItem = -1;
  // Every item operation goes through the item panel, so an empty one takes the old one's place.
  m_pItemPanel = new CPanelUI;
  CListBaseUI::AddAt(m_pItemPanel, -1);
}

// ---- items ----

int CSelectUI::GetItemCount() const { return m_pItemPanel->GetControlCount(); }

// Takes a position among the panel's children, with hidden and disabled ones included. It is not
// the selectable index that SelectItem and SetHotItem work with.
CControlUI* CSelectUI::GetItemAt(int index) const { return m_pItemPanel->GetControlAt(index, false); }

int CSelectUI::GetItemIndex(CControlUI* control) const { return m_pItemPanel->GetControlIndex(control); }

bool CSelectUI::AddItem(CControlUI* control) {
  if (!control) return false;
  int position = -1;
  if (m_bItemAutoSort) {
    // Items without user data sort as an empty text.
    const wchar_t* key = control->GetUserData() ? control->GetUserData() : L"";
    // The new item goes before the first one with greater user data, so equal keys keep the order
    // in which they were added. With "a" and "c" present, "b" gets position 1. The comparison is
    // by character, which puts "10" before "9". If nothing is greater, the item is appended.
    for (int i = 0; i < GetItemCount() && position < 0; ++i) {
      const wchar_t* other = GetItemAt(i)->GetUserData();
      if (other && ::wcscmp(other, key) > 0) position = i;
    }
  }
  return position >= 0 ? AddAt(control, position) : AppendItem(control);
}

bool CSelectUI::AddItemAt(CControlUI* control, int index) { return AddAt(control, index); }

CControlUI* CSelectUI::AddItem(const wchar_t* text, const wchar_t* userData, void* tagData, int userValue) {
  // An item needs a text or user data; two nulls are refused before anything is created.
  if (!text && !userData) return nullptr;
  auto* item = new CListLabelItemUI;
  item->SetUserData(userData);
  item->SetText(text);
  item->SetTagData(tagData);
  item->SetUserValue(userValue);
  // Once added, the item belongs to the panel and the returned pointer is just a reference. If the
  // adding fails, it is still owned here and must be deleted.
  if (AddItem(static_cast<CControlUI*>(item))) return item;
  delete item;
  return nullptr;
}

CControlUI* CSelectUI::AddItemAt(const wchar_t* text, const wchar_t* userData, int index, void* tagData,
                                 int userValue) {
  if (!text && !userData) return nullptr;
  auto* item = new CListLabelItemUI;
  // Text and user data stand in for each other here when one is null, which the appending overload
  // does not do.
  item->SetUserData(userData ? userData : text);
  item->SetText(text ? text : userData);
  item->SetTagData(tagData);
  item->SetUserValue(userValue);
  if (AddAt(item, index)) return item;
  delete item;
  return nullptr;
}

int CSelectUI::SetItemList(const wchar_t* list) {
  // The old items are destroyed even if the new list is empty.
  RemoveItemAll(true, true);
  if (IsBufferEmpty(list)) return 0;
  int separators = 0;
  const wchar_t* start = list;
  while (*start) {
    const wchar_t* end = start;
    while (*end && *end != L';') ++end;
    CKivString entry(start, int(end - start));
    // An entry is user data, '=' and text; without '=' the same string serves as both. In
    // "1=One;2=Two" the first entry has its '=' at 1, so the user data is "1" and the text "One".
    // Adding goes through AddItem, so automatic sorting applies.
    const int equal = entry.Find(L'=');
    if (equal >= 0)
      AddItem(entry.Mid(equal + 1), entry.Left(equal), nullptr, 0);
    else
      AddItem(entry, entry, nullptr, 0);
    if (!*end) break;
    ++separators;
    start = end + 1;
  }
  // This is the number of semicolons passed and not of items: "1=One;2=Two" gives 1.
  return separators;
}

bool CSelectUI::RemoveItem(CControlUI* control, bool destroy, bool) {
  const int position = GetItemIndex(control);
  if (position < 0) return false;
  // The selected item and its position are read before the removal, because afterwards m_nCurSel
  // may count to another item.
  CControlUI* selected = GetCurSelItem();
  const int selectedPosition = GetItemIndex(selected);
  if (m_pLabel && selected && position <= selectedPosition) m_pLabel->ClearExchange(false);
  // An open popup lists the item too; it lets go of it before the item can be deleted.
  if (m_pDropBox) m_pDropBox->ReleaseItem(control);
  if (!m_pItemPanel->Remove(control, destroy)) return false;
  RenumberItems();
  // The control may already be deleted at this point, so its address is compared and nothing is
  // read through it.
  if (control == selected) {
    // Reset first, so that SelectItem neither takes the neighbour's index for the current one nor
    // tries to deselect the removed item. The notice therefore carries -1 as the old index. If no
    // neighbour is found, the index is -1 again and SelectItem returns without a notice.
    m_nCurSel = -1;
    const int neighbour = m_pItemPanel->FindSelectable(position, false, false);
    SelectItem(GetSelectableItemIndex(GetItemAt(neighbour)), false, 0);
  } else if (selected) {
    // Another item was removed, so the same selection is counted again. With index 2 selected,
    // removing a selectable item before it gives 1.
    m_nCurSel = GetSelectableItemIndex(selected);
  }
  return true;
}

bool CSelectUI::RemoveItemAt(int index, bool destroy, bool update) {
  CControlUI* control = GetItemAt(index);
  return control && RemoveItem(control, destroy, update);
}

void CSelectUI::RemoveItemAll(bool destroy, bool) {
  // The indices are reset before the items go, so they cannot point into the emptied list. An open
  // popup lets go of the items before they can be deleted. No select notice is sent.
  m_nCurSel = -1;
  m_nHotItem = -1;
  if (m_pDropBox) m_pDropBox->ReleaseItems();
  m_pItemPanel->RemoveAll(destroy);
}

bool CSelectUI::SetItemIndex(CControlUI* control, int index) {
  const int position = GetItemIndex(control);
  if (position < 0) return false;
  // Moving an item to its own position succeeds without touching the panel.
  if (position == index) return true;
  CControlUI* selected = GetCurSelItem();
  if (!m_pItemPanel->SetControlIndex(control, index)) return false;
  RenumberItems();
  // The selection follows the item and not the place. Without a selected item the count gives -1,
  // which leaves the selection empty.
  m_nCurSel = GetSelectableItemIndex(selected);
  return true;
}

void CSelectUI::RenumberItems() {
  int number = 0;
  for (int i = 0; i < GetItemCount(); ++i)
    if (IListItemUI* item = ListItemOf(GetItemAt(i))) item->SetIndex(number++);
}

int CSelectUI::GetSelectableItemCount() const {
  int count = 0;
  // The bool adds 1 or 0. The count is taken afresh on each call, so it follows changes in
  // visibility and enabling without any bookkeeping.
  for (int i = 0; i < GetItemCount(); ++i) count += IsSelectable(GetItemAt(i));
  return count;
}

int CSelectUI::GetSelectableItemIndex(CControlUI* control) const {
  // A control that is null or not selectable has no index. In the row A, B disabled, C, the index
  // of C is 1 although its position is 2. A selectable control from outside this panel is not met
  // in the loop and also gives -1.
  if (!IsSelectable(control)) return -1;
  int index = 0;
  for (int i = 0; i < GetItemCount(); ++i) {
    CControlUI* item = GetItemAt(i);
    if (item == control) return index;
    index += IsSelectable(item);
  }
  return -1;
}

CControlUI* CSelectUI::GetSelectableItemAt(int index) const {
  if (index < 0) return nullptr;
  for (int i = 0; i < GetItemCount(); ++i) {
    CControlUI* item = GetItemAt(i);
    // The index is counted down on selectable items alone, because the right side of && is not
    // evaluated for the others. For index 1 in A, B disabled, C, it drops to 0 at A, skips B and
    // returns C.
    if (IsSelectable(item) && index-- == 0) return item;
  }
  return nullptr;
}

// ---- selection ----

bool CSelectUI::SetSelItem(int index, bool takeFocus, unsigned int) {
  // Changes the selection without a notice; SelectItem adds the notice and the clearing of the
  // label. Choosing the current index again does nothing, not even a new exchange.
  if (index == m_nCurSel) return true;
  if (IListItemUI* current = ListItemOf(GetCurSelItem())) current->Select(false);
  // The old item is deselected and the index cleared before the new one is looked up, so a failure
  // below leaves no selection rather than a stale one. A negative index is the request for exactly
  // that and succeeds.
  m_nCurSel = -1;
  if (index < 0) return true;
  const int count = GetSelectableItemCount();
  if (count == 0) return false;
  // An index past the end means the last selectable item: 9 among three items becomes 2.
  if (index >= count) index = count - 1;
  CControlUI* control = GetSelectableItemAt(index);
  IListItemUI* item = ListItemOf(control);
  if (!item) return false;
  // The index is stored before the focus, the item and the label are touched, so code that asks
  // for the selection during those calls sees the new one.
  m_nCurSel = index;
  if (m_pDropBox && takeFocus && control->IsVisible(true) && control->IsEnabled()) control->SetFocus();
  item->Select(true);
  ExchangeToLabel(control);
  return true;
}

void CSelectUI::ExchangeToLabel(CControlUI* item) {
  // A callback that returns true has filled the label itself, and the exchange list is then
  // skipped. It may receive a null label, since that is tested only afterwards.
  if (m_pCallback && m_pCallback->OnItemSelected(m_pLabel, item)) return;
  if (!m_pLabel) return;
  CKivString target, source;
  for (int i = 0; i < m_pLabel->GetExchangeCount(); ++i) {
    // The target is a place in the label and the source an attribute of the item. The default
    // entry "@_SELECT_LABEL_EDITBOX_:text=text" is split at its last '=', so the item's text goes
    // to the edit box. A source the item cannot supply leaves its target unchanged.
    SplitExchangeEntry(m_pLabel->GetExchangeAt(i), target, source);
    tagUIXVALUE value;
    if (item->GetControlAttributeValue(source, &value)) m_pLabel->SetControlAttribute(target, value.text);
  }
}

bool CSelectUI::SelectItem(int index, bool takeFocus, unsigned int modifier) {
  if (index == m_nCurSel) return true;
  // Targets are emptied first, so a value that the new item does not supply does not remain from
  // the old one. It also empties the label when the selection is cleared with a negative index.
  if (m_pLabel) m_pLabel->ClearExchange(false);
  const int old = m_nCurSel;
  if (!SetSelItem(index, takeFocus, modifier)) return false;
  // The notice carries m_nCurSel and not the requested index, which SetSelItem may have reduced to
  // the last item. The previous index goes along as the second value.
  Notify(UINOTIFY_ITEMSELECT, WPARAM(m_nCurSel), LPARAM(old));
  return true;
}

bool CSelectUI::SetHotItem(int index) {
  if (index == m_nHotItem) return true;
  // An index past the end is refused and the present hot item stays, in contrast to SetSelItem,
  // which takes the last item instead.
  if (index >= GetSelectableItemCount()) return false;
  // The old item has to be fetched while m_nHotItem still names it. A negative index ends after
  // this clearing, which is how the hot item is switched off.
  if (CControlUI* old = GetCurHotItem()) {
    old->SetStatus(0, UISTATE_HOT);
    old->Invalidate();
  }
  m_nHotItem = -1;
  if (index < 0) return true;
  CControlUI* item = GetSelectableItemAt(index);
  // The item cannot be null here, as the index was checked against the selectable count above.
  item->SetStatus(UISTATE_HOT, 0);
  // The parent is repainted when there is one, which covers the new hot item and its neighbours
  // together.
  if (CControlUI* parent = item->GetParent())
    parent->Invalidate();
  else
    item->Invalidate();
  m_nHotItem = index;
  return true;
}

// Shared by the calls that choose an item by a property. The first selectable item that passes the
// test wins, and index counts just the selectable ones, as SelectItem and SetSelItem expect. The
// caller decides through refused which search values are invalid, and through notify whether
// listeners are told.
template <class Test>
bool CSelectUI::ChooseWith(bool refused, Test test, bool notify, bool takeFocus) {
  if (refused) return false;
  int index = 0;
  for (int i = 0; i < GetItemCount(); ++i) {
    CControlUI* item = GetItemAt(i);
    if (!IsSelectable(item)) continue;
    if (test(item)) return notify ? SelectItem(index, takeFocus, 0) : SetSelItem(index, takeFocus, 0);
    ++index;
  }
  return false;
}

bool CSelectUI::SelectItemWithID(const wchar_t* id, bool takeFocus) {
  // An empty id is refused, so it cannot match an item whose id is empty.
  return ChooseWith(IsBufferEmpty(id), WithID(id), true, takeFocus);
}

bool CSelectUI::SetSelItemWithID(const wchar_t* id, bool takeFocus) {
  return ChooseWith(IsBufferEmpty(id), WithID(id), false, takeFocus);
}

bool CSelectUI::SelectItemWithName(const wchar_t* name, bool takeFocus) {
  return ChooseWith(IsBufferEmpty(name), WithName(name), true, takeFocus);
}

bool CSelectUI::SetSelItemWithName(const wchar_t* name, bool takeFocus) {
  // Only null is refused here, so an empty name can select an item with an empty name, which the
  // notifying version rules out.
  return ChooseWith(!name, WithName(name), false, takeFocus);
}

bool CSelectUI::SelectItemWithText(const wchar_t* text, bool takeFocus) {
  // An empty text is a valid search and finds the first selectable item without text. The item's
  // own text is compared, not the one ItemShownText would give.
  return ChooseWith(!text, WithText(text), true, takeFocus);
}

bool CSelectUI::SetSelItemWithText(const wchar_t* text, bool takeFocus) {
  return ChooseWith(!text, WithText(text), false, takeFocus);
}

bool CSelectUI::SelectItemWithUserData(const wchar_t* userData, bool takeFocus) {
  return ChooseWith(!userData, WithUserData(userData), true, takeFocus);
}

bool CSelectUI::SetSelItemWithUserData(const wchar_t* userData, bool takeFocus) {
  return ChooseWith(!userData, WithUserData(userData), false, takeFocus);
}

bool CSelectUI::SelectItemWithUserValue(int userValue, bool takeFocus) {
  // Negative values are refused here, while the quiet version below accepts them.
  return ChooseWith(userValue < 0, WithUserValue(userValue), true, takeFocus);
}

bool CSelectUI::SetSelItemWithUserValue(int userValue, bool takeFocus) {
  return ChooseWith(false, WithUserValue(userValue), false, takeFocus);
}

// ---- queries ----

const wchar_t* CSelectUI::ItemShownText(CControlUI* item) {
  if (!item) return nullptr;
  // A binding decides alone: the text comes from the bound attribute inside the item, and if that
  // cannot be read the result is null, without asking the callback or the item. With no binding
  // the callback comes first and the item's own text last.
  if (!IsBufferEmpty(m_pstrItemTextBind)) {
    auto* panel = static_cast<CPanelUI*>(item->GetInterface(L"Panel"));
    tagUIXVALUE value;
    if (!panel || !panel->GetControlAttributeValue(m_pstrItemTextBind, &value)) return nullptr;
    m_strItemText = value.text;
    // The pointer refers to a member that the next query overwrites, so a caller who needs two
    // texts at once has to copy the first.
    return m_strItemText;
  }
  if (m_pCallback && m_pCallback->QueryItemText(item, m_strItemText)) return m_strItemText;
  return item->GetText();
}

const wchar_t* CSelectUI::ItemUserData(CControlUI* item) {
  if (!item) return nullptr;
  // The answer has a buffer separate from the text's, so a shown text and a user data can be held
  // together. A second user data query may overwrite the first.
  if (m_pCallback && m_pCallback->QueryItemUserData(item, m_strItemUserData)) return m_strItemUserData;
  return item->GetUserData();
}

int CSelectUI::ItemUserValue(CControlUI* item) const {
  // A missing item gives 0, which cannot be told apart from an item whose value is 0.
  if (!item) return 0;
  int value = 0;
  if (m_pCallback && m_pCallback->QueryItemUserValue(item, value)) return value;
  return item->GetUserValue();
}

void* CSelectUI::ItemTagData(CControlUI* item) const {
  // The callback can withhold the tag data; the caller then gets null, the same as for a missing
  // item.
  if (!item || (m_pCallback && m_pCallback->QueryTagDataHidden(item, nullptr))) return nullptr;
  return item->GetTagData();
}

const wchar_t* CSelectUI::GetCurSelID() const {
  // Id and name come straight from the item; the callback has no part in them, unlike text and
  // user data.
  CControlUI* item = GetCurSelItem();
  return item ? item->GetID() : nullptr;
}

const wchar_t* CSelectUI::GetCurSelName() const {
  CControlUI* item = GetCurSelItem();
  return item ? item->GetName() : nullptr;
}

const wchar_t* CSelectUI::GetCurSelText() { return ItemShownText(GetCurSelItem()); }
void* CSelectUI::GetCurSelTagData() const { return ItemTagData(GetCurSelItem()); }
int CSelectUI::GetCurSelUserValue() const { return ItemUserValue(GetCurSelItem()); }
const wchar_t* CSelectUI::GetCurSelUserData() { return ItemUserData(GetCurSelItem()); }
// These four take a panel position, hidden and disabled items included, and apply the same binding
// and callback rules as the queries for the current selection.
const wchar_t* CSelectUI::GetItemText(int index) { return ItemShownText(GetItemAt(index)); }
const wchar_t* CSelectUI::GetItemUserData(int index) { return ItemUserData(GetItemAt(index)); }
int CSelectUI::GetItemUserValue(int index) const { return ItemUserValue(GetItemAt(index)); }
void* CSelectUI::GetItemTagData(int index) const { return ItemTagData(GetItemAt(index)); }

int CSelectUI::GetItemByName(const wchar_t* name) const {
  // The lookups from here on return a panel position, or -1. Such a position equals the index
  // SelectItem expects just as long as no hidden, disabled or non-list child comes before it.
  if (IsBufferEmpty(name)) return -1;
  for (int i = 0; i < GetItemCount(); ++i)
    if (SameNoCase(GetItemAt(i)->GetName(), name)) return i;
  return -1;
}

int CSelectUI::GetItemByText(const wchar_t* text) {
  if (IsBufferEmpty(text)) return -1;
  for (int i = 0; i < GetItemCount(); ++i) {
    const wchar_t* shown = ItemShownText(GetItemAt(i));
    // Compares the text as shown and ignores case, while SelectItemWithText compares the item's
    // own text exactly. Items that show nothing are passed over.
    if (!IsBufferEmpty(shown) && SameNoCase(shown, text)) return i;
  }
  return -1;
}

int CSelectUI::GetItemByUserValue(int value) const {
  for (int i = 0; i < GetItemCount(); ++i)
    if (ItemUserValue(GetItemAt(i)) == value) return i;
  return -1;
}

int CSelectUI::GetItemByUserData(const wchar_t* userData) {
  // An empty string is allowed and finds an item whose user data is empty. Case is ignored here,
  // unlike in the selection by user data.
  if (!userData) return -1;
  for (int i = 0; i < GetItemCount(); ++i)
    if (SameNoCase(ItemUserData(GetItemAt(i)), userData)) return i;
  return -1;
}

const wchar_t* CSelectUI::GetItemTextByUserData(const wchar_t* userData) {
  const int index = GetItemByUserData(userData);
  // The position found is passed on to GetItemText, so the binding and the callback apply to the
  // result.
  return index >= 0 ? GetItemText(index) : nullptr;
}

const wchar_t* CSelectUI::GetItemTextByUserValue(int value) {
  const int index = GetItemByUserValue(value);
  return index >= 0 ? GetItemText(index) : nullptr;
}

// ---- text and label ----

const wchar_t* CSelectUI::GetText() const {
  // The cast is needed because GetCurSelText may write its answer into m_strItemText, which a
  // const method could not do.
  auto* self = const_cast<CSelectUI*>(this);
  // A selection comes first, then the typed text if the label names an edit box, and the control's
  // own text last.
  if (m_nCurSel >= 0) return self->GetCurSelText();
  if (m_pLabel && !IsBufferEmpty(m_pLabel->GetEditName())) return GetLabelEditText();
  return CListBaseUI::GetText();
}

void CSelectUI::SetText(const wchar_t* text) {
  // Text goes to the edit box if the label names one. The selection is not changed, so GetText
  // still reports the selected item while there is one.
  if (m_pLabel && !IsBufferEmpty(m_pLabel->GetEditName())) {
    SetLabelEditText(text);
    return;
  }
  CListBaseUI::SetText(text);
}

bool CSelectUI::HasLabel() const {
  // A label counts when it has children and something to fill them: an exchange entry or an edit
  // box. Otherwise PaintText draws the selected item itself.
  if (!m_pLabel || m_pLabel->GetControlCount() == 0) return false;
  return m_pLabel->GetExchangeCount() > 0 || m_pLabel->HasEditBox();
}

const wchar_t* CSelectUI::GetLabelEditText() const { return m_pLabel ? m_pLabel->GetEditText() : nullptr; }

void CSelectUI::SetLabelEditText(const wchar_t* text) {
  if (m_pLabel) m_pLabel->SetEditText(text);
}

// ---- state ----

bool CSelectUI::IsSurportScroll(bool) const {
  if (!IsEnabled() || !IsMouseEnabled()) return false;
  // Scrolling makes sense when there is another item to go to: one selectable item is enough with
  // no selection, and two are needed once one is selected.
  return GetSelectableItemCount() >= (m_nCurSel < 0 ? 1 : 2);
}

// With the inner tip on, the tip text is painted inside the box, so no separate tooltip is
// reported.
bool CSelectUI::HasToolTip() const { return !m_bInnerToolTip && CListBaseUI::HasToolTip(); }

void CSelectUI::Enable(bool enable) {
  CListBaseUI::Enable(enable);
  // A disabled select drops its hot, pushed, captured and focused bits, so none of them reappears
  // when it is enabled again.
  if (!enable) m_uStatus = 0;
}

bool CSelectUI::Activate() {
  // A hidden or disabled select does not open. Mouse and keyboard both come through here, so the
  // check holds for both.
  if (!IsVisible(true) || !IsEnabled()) return false;
  return ShowDropBox(true);
}

}  // namespace KivLib
