/*
 * Builds, edits and frees the item tree of a menu template, from XML or by direct calls, and
 * routes attribute names to fields through static tables. LoadTemplate empties the menu, applies
 * the root element's attributes through SetProperty and then has ReadItems make the items. The
 * menu and its items keep their children in pointer arrays and share the helpers that create,
 * remove and read them. Removal recurses: RemoveFromTree calls Remove on an item, which runs
 * RemoveFromTree on that item's sub-items. The tables also drive resetting and freeing, so a new
 * text attribute needs a row there and a null start in the constructor.
 */
#include "kivlib/core/MenuTemplate.h"

#include <cwchar>
#include <new>

#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/NameValuePairs.h"
#include "kivlib/core/TemplateTree.h"

namespace KivLib {

namespace {

// This colour and the height below are what RemoveProperty and RemovePropertyAll go back to; the
// constructor starts both fields at 0.
const unsigned long kDefaultItemTextColor = 0xFF000000;
const int kDefaultItemHeight = 26;

// The item list of a menu and the sub-item list of an item behave alike.
using Items = XOWNEDNODES<CMenuItemTemplate>;

// With 3 items in the list, the indexes -1 and 3 both insert at position 3, while 4 answers null
// before anything is allocated. A top-level item gets an owner and no parent, a sub-item a parent
// and no owner.
CMenuItemTemplate* NewItemAt(CKivPtrArray& items, int index, CMenuItemTemplate* parent,
                             CMenuTemplate* owner) {
  if (index > items.GetSize()) return nullptr;
  auto* item = new (std::nothrow) CMenuItemTemplate(parent, owner);
  // The list owns the item only once InsertAt has succeeded. After a failed insert it is deleted
  // here, and after a failed allocation the delete of null does nothing.
  if (item && items.InsertAt(index < 0 ? items.GetSize() : index, item)) return item;
  delete item;
  return nullptr;
}

bool Matches(const CMenuItemTemplate* item, const wchar_t* name) { return item->IsName(name); }

// Compares addresses only and never reads through the wanted pointer, so an item from another tree
// simply finds no match.
bool Matches(const CMenuItemTemplate* item, const CMenuItemTemplate* wanted) { return item == wanted; }

// Each item is tried before the items below it, and those before the next item.
template <typename Key>
bool RemoveFromTree(CKivPtrArray& items, Key key, bool deleteItem) {
  for (int i = 0; i < items.GetSize(); ++i) {
    CMenuItemTemplate* item = Items::At(items, i);
    if (Matches(item, key)) {
      // The slot is removed before the object, so the list never holds a deleted item. The walk
      // must end at this match: later items have moved down by one, and the key may be the deleted
      // item's own name, which can no longer be read. With deleteItem false the caller becomes the
      // owner.
      items.Remove(i);
      if (deleteItem) delete item;
      return true;
    }
    // The key's type picks the overload of Remove, which comes back here with the item's own
    // sub-items. If the list is A (holding a B) and then another B, the name "B" takes the one
    // under A, because A's whole branch is searched before the next entry.
    if (item->Remove(key, deleteItem)) return true;
  }
  return false;
}

// Items read from a document get their owner menu or parent item from the list that takes them.
template <typename Owner>
unsigned int ReadItems(CMarkupNode& element, Owner& owner) {
  return ReadTemplateTree<CMenuItemTemplate>(
      element, owner, [](CMarkupNode&) { return new (std::nothrow) CMenuItemTemplate(nullptr, nullptr); });
}

// Two missing names do not count as equal, so unnamed items cannot be found or removed by passing
// null or an empty text. The comparison is case-sensitive.
bool IsNamed(const wchar_t* text, const wchar_t* name) {
  return !CKivBaseClass::IsBufferEmpty(text) && !CKivBaseClass::IsBufferEmpty(name) &&
         wcscmp(text, name) == 0;
}

}  // namespace

// ---- CMenuItemTemplate ----

const CMenuItemTemplate::TextField CMenuItemTemplate::kTextFields[] = {
    {L"templ", &CMenuItemTemplate::m_pstrTempl, true},
    {L"group", &CMenuItemTemplate::m_pstrGroup, true},
    {L"submenutempl", &CMenuItemTemplate::m_pstrSubMenuTempl, true},
    {L"subitemtempl", &CMenuItemTemplate::m_pstrSubMenuItemTempl, true},
    {L"submenuitemtempl", &CMenuItemTemplate::m_pstrSubMenuItemTempl, false},
    {L"submenusepitemtempl", &CMenuItemTemplate::m_pstrSubMenuSepItemTempl, false},
    {L"submenusubitemtempl", &CMenuItemTemplate::m_pstrSubMenuSubItemTempl, false},
    {L"targetname", &CMenuItemTemplate::m_pstrTargetName, true},
    {L"targetresource", &CMenuItemTemplate::m_pstrTargetResource, true},
};

// The attribute must not be null, because wcscmp reads it; both callers test it first. The result
// points into the static table and must not be freed. "subitemtempl" and "submenuitemtempl" lead
// to the same field, so whichever is set last wins.
const CMenuItemTemplate::TextField* CMenuItemTemplate::FindTextField(const wchar_t* attribute) {
  for (const TextField& text : kTextFields) {
    if (wcscmp(text.attribute, attribute) == 0) return &text;
  }
  return nullptr;
}

// An item counts as a menu item until a "menuitem" attribute says otherwise. The text pointers
// must start null, since setting and freeing both work on the pointer that is already there.
CMenuItemTemplate::CMenuItemTemplate(CMenuItemTemplate* parent, CMenuTemplate* owner)
    : m_bMenuItem(true),
      m_pOwnerMenu(owner),
      m_pParentItem(parent),
      m_pstrName(nullptr),
      m_pstrTempl(nullptr),
      m_pstrGroup(nullptr),
      m_pstrSubMenuTempl(nullptr),
      m_pstrSubMenuItemTempl(nullptr),
      m_pstrSubMenuSepItemTempl(nullptr),
      m_pstrSubMenuSubItemTempl(nullptr),
      m_pstrTargetName(nullptr),
      m_pstrTargetResource(nullptr) {}

CMenuItemTemplate::~CMenuItemTemplate() {
  // Deleting the sub-items runs this destructor for each of them, so the whole branch goes, one
  // call level per level of the tree.
  Items::RemoveAll(m_aSubItems, true);
  FreeAllNameValues(m_aProperties);
  // The name has no row in the item's table, so the loop below does not reach it.
  ReleaseBuffer(&m_pstrName);
  // The field with two rows is released twice by this loop, which depends on ReleaseBuffer leaving
  // the pointer null the first time.
  for (const TextField& text : kTextFields) ReleaseBuffer(&(this->*text.field));
}

bool CMenuItemTemplate::SetProperty(const wchar_t* name, const wchar_t* value) {
  if (IsBufferEmpty(name) || IsBufferEmpty(value)) return false;
  // The name is kept twice: in the field that IsName and removal by name use, and as a pair that
  // the property getters can find. Calling SetName directly changes only the field.
  if (wcscmp(name, L"name") == 0) {
    SetName(value);
    return AppendNameValue(m_aProperties, name, value);
  }
  if (wcscmp(name, L"menuitem") == 0) {
    // Only the exact text "true" turns the flag on; "True" or "1" turns it off.
    m_bMenuItem = wcscmp(value, L"true") == 0;
    return true;
  }
  if (const TextField* text = FindTextField(name)) {
    SetTextBuffer(&(this->*text->field), value);
    return true;
  }
  return AppendNameValue(m_aProperties, name, value);
}

bool CMenuItemTemplate::RemoveProperty(const wchar_t* name) {
  if (IsBufferEmpty(name)) return false;
  if (wcscmp(name, L"menuitem") == 0) {
    m_bMenuItem = true;
    return true;
  }
  // A row that is not marked as cleared falls through to the pair list. SetProperty keeps such
  // attributes in fields and not in pairs, so asking to remove one leaves its field as it is.
  const TextField* text = FindTextField(name);
  if (text && text->cleared) {
    ReleaseBuffer(&(this->*text->field));
    return true;
  }
  // Looked up before anything is freed: the name asked for may be one of the item's own texts.
  const int index = FindNameValue(m_aProperties, name, true);
  if (wcscmp(name, L"name") == 0) ReleaseBuffer(&m_pstrName);
  if (index < 0) return false;
  tagUINAMEVALUE* pair = NameValueAt(m_aProperties, index);
  // The pair leaves the array before it is freed, so the array never keeps a dead pointer. One
  // call removes one pair, even if several have the same name.
  m_aProperties.Remove(index);
  FreeNameValue(pair);
  return true;
}

void CMenuItemTemplate::RemovePropertyAll() {
  m_bMenuItem = true;
  // The sub-menu item template name goes too, through its "subitemtempl" row. The name field
  // survives but its pair is freed with the others, so GetName still answers while a property
  // lookup of "name" finds nothing.
  for (const TextField& text : kTextFields) {
    if (text.cleared) ReleaseBuffer(&(this->*text.field));
  }
  FreeAllNameValues(m_aProperties);
}

int CMenuItemTemplate::GetPropertyCount() const { return m_aProperties.GetSize(); }

const wchar_t* CMenuItemTemplate::GetPropertyValue(const wchar_t* name) const {
  return ValueAt(m_aProperties, FindNameValue(m_aProperties, name));
}

const wchar_t* CMenuItemTemplate::GetPropertyName(int index) const { return NameAt(m_aProperties, index); }

const wchar_t* CMenuItemTemplate::GetPropertyValue(int index) const { return ValueAt(m_aProperties, index); }

bool CMenuItemTemplate::Add(CMenuItemTemplate* item) { return AddAt(item, GetSubItemCount()); }

bool CMenuItemTemplate::AddAt(CMenuItemTemplate* item, int index) {
  // The parent is set only after the insert, so a refused item keeps the parent it had. The owner
  // menu is not filled in for sub-items: to reach the menu, climb GetParentMenuItem to the
  // top-level item and ask that one.
  if (!Items::Insert(m_aSubItems, item, index)) return false;
  item->SetParentItem(this);
  return true;
}

CMenuItemTemplate* CMenuItemTemplate::CreateMenuItem(int index) {
  return NewItemAt(m_aSubItems, index, this, nullptr);
}

bool CMenuItemTemplate::Remove(const wchar_t* name, bool deleteItem) {
  return RemoveFromTree(m_aSubItems, name, deleteItem);
}

bool CMenuItemTemplate::Remove(CMenuItemTemplate* item, bool deleteItem) {
  return RemoveFromTree(m_aSubItems, item, deleteItem);
}

int CMenuItemTemplate::GetSubItemCount() const { return m_aSubItems.GetSize(); }

int CMenuItemTemplate::GetSubItemIndex(CMenuItemTemplate* item) const {
  return Items::IndexOf(m_aSubItems, item);
}

CMenuItemTemplate* CMenuItemTemplate::GetSubMenuItem(int index) const {
  return Items::At(m_aSubItems, index);
}

// A group alone is not enough, because the menu item flag starts true: group="view" answers false,
// and group="view" with menuitem="false" answers true.
bool CMenuItemTemplate::IsGrouped() const { return !m_bMenuItem && !IsBufferEmpty(m_pstrGroup); }

bool CMenuItemTemplate::IsMenuItem() const { return m_bMenuItem; }

CMenuTemplate* CMenuItemTemplate::GetOwnerMenu() const { return m_pOwnerMenu; }

void CMenuItemTemplate::SetOwnerMenu(CMenuTemplate* owner) { m_pOwnerMenu = owner; }

CMenuItemTemplate* CMenuItemTemplate::GetParentMenuItem() const { return m_pParentItem; }

void CMenuItemTemplate::SetParentItem(CMenuItemTemplate* parent) { m_pParentItem = parent; }

void CMenuItemTemplate::SetName(const wchar_t* name) {
  // Passing back the pointer that GetName returned does nothing, so SetTextBuffer is never asked
  // to replace a buffer with itself.
  if (name != m_pstrName) SetTextBuffer(&m_pstrName, name);
}

const wchar_t* CMenuItemTemplate::GetName() const { return m_pstrName; }

bool CMenuItemTemplate::IsName(const wchar_t* name) const { return IsNamed(m_pstrName, name); }

const wchar_t* CMenuItemTemplate::GetTempl() const { return m_pstrTempl; }

const wchar_t* CMenuItemTemplate::GetGroup() const { return m_pstrGroup; }

const wchar_t* CMenuItemTemplate::GetSubMenuTemplName() const { return m_pstrSubMenuTempl; }

const wchar_t* CMenuItemTemplate::GetSubMenuItemTemplName() const { return m_pstrSubMenuItemTempl; }

const wchar_t* CMenuItemTemplate::GetSubMenuSepItemTemplName() const { return m_pstrSubMenuSepItemTempl; }

const wchar_t* CMenuItemTemplate::GetSubMenuSubItemTemplName() const { return m_pstrSubMenuSubItemTempl; }

const wchar_t* CMenuItemTemplate::GetMenuItemTargetName() const { return m_pstrTargetName; }

const wchar_t* CMenuItemTemplate::GetMenuItemTargetResource() const { return m_pstrTargetResource; }

// ---- CMenuTemplate ----

const CMenuTemplate::TextField CMenuTemplate::kTextFields[] = {
    {L"name", &CMenuTemplate::m_pstrName, Reset::One},
    {L"templ", &CMenuTemplate::m_pstrLayoutTemplName, Reset::All},
    {L"hook", &CMenuTemplate::m_pstrHookName, Reset::All},
    {L"textbind", &CMenuTemplate::m_pstrTextBind, Reset::All},
    {L"iconbind", &CMenuTemplate::m_pstrIconBind, Reset::All},
    {L"seliconbind", &CMenuTemplate::m_pstrSelIconBind, Reset::All},
    {L"shortcutbind", &CMenuTemplate::m_pstrShortcutBind, Reset::All},
    {L"itemtempl", &CMenuTemplate::m_pstrItemTemplName, Reset::All},
    {L"sepitemtempl", &CMenuTemplate::m_pstrSepItemTemplName, Reset::Never},
    {L"subitemtempl", &CMenuTemplate::m_pstrSubItemTemplName, Reset::Never},
};

const CMenuTemplate::TextField* CMenuTemplate::FindTextField(const wchar_t* attribute) {
  for (const TextField& text : kTextFields) {
    if (wcscmp(text.attribute, attribute) == 0) return &text;
  }
  return nullptr;
}

const CMenuTemplate::ValueField CMenuTemplate::kValueFields[] = {
    {L"minsize", [](CMenuTemplate& m, const wchar_t* v) { m.m_szMinSize = CKivString::GetSizeValue(v); },
     [](CMenuTemplate& m) { m.m_szMinSize = SIZE{0, 0}; }},
    {L"skin", [](CMenuTemplate& m, const wchar_t* v) { m.m_bSkin = CKivString::GetBoolValue(v, true); },
     [](CMenuTemplate& m) { m.m_bSkin = false; }},
    {L"itemheight", [](CMenuTemplate& m, const wchar_t* v) { m.m_iItemHeight = CKivString::GetIntValue(v); },
     [](CMenuTemplate& m) { m.m_iItemHeight = kDefaultItemHeight; }},
    {L"itemtextcolor",
     [](CMenuTemplate& m, const wchar_t* v) { m.m_dwItemTextColor = CKivString::GetColorValue(v); },
     [](CMenuTemplate& m) { m.m_dwItemTextColor = kDefaultItemTextColor; }},
    {L"itemhottextcolor",
     [](CMenuTemplate& m, const wchar_t* v) { m.m_dwItemHotTextColor = CKivString::GetColorValue(v); },
     [](CMenuTemplate& m) { m.m_dwItemHotTextColor = 0; }},
    {L"itemseltextcolor",
     [](CMenuTemplate& m, const wchar_t* v) { m.m_dwItemSelTextColor = CKivString::GetColorValue(v); },
     [](CMenuTemplate& m) { m.m_dwItemSelTextColor = 0; }},
    {L"itemtargetload",
     [](CMenuTemplate& m, const wchar_t* v) { m.m_bItemTargetLoad = CKivString::GetBoolValue(v, false); },
     [](CMenuTemplate& m) { m.m_bItemTargetLoad = false; }},
    {L"submenuoffset",
     [](CMenuTemplate& m, const wchar_t* v) { m.m_ptSubMenuOffset = CKivString::GetPointValue(v); },
     [](CMenuTemplate& m) { m.m_ptSubMenuOffset = POINT{0, 0}; }},
};

CMenuTemplate::CMenuTemplate()
    : m_pstrName(nullptr),
      m_pstrHookName(nullptr),
      m_pstrItemTemplName(nullptr),
      m_pstrSepItemTemplName(nullptr),
      m_pstrSubItemTemplName(nullptr),
      m_pstrLayoutTemplName(nullptr),
      m_pstrTextBind(nullptr),
      m_pstrIconBind(nullptr),
      m_pstrSelIconBind(nullptr),
      m_pstrShortcutBind(nullptr),
      m_dwItemTextColor(0),
      m_dwItemSelTextColor(0),
      m_dwItemHotTextColor(0),
      m_iItemHeight(0),
      m_ptSubMenuOffset{0, 0},
      m_szMinSize{0, 0},
      m_bLoaded(false),
      m_bSkin(false),
      m_bItemTargetLoad(false) {}

CMenuTemplate::~CMenuTemplate() {
  Items::RemoveAll(m_aItems, true);
  // The menu's name has a row in its table, unlike an item's, so this loop frees it with the other
  // texts.
  for (const TextField& text : kTextFields) ReleaseBuffer(&(this->*text.field));
}

bool CMenuTemplate::SetProperty(const wchar_t* name, const wchar_t* value) {
  if (IsBufferEmpty(name)) return false;
  if (const TextField* text = FindTextField(name)) {
    // The name goes through its setter for the same-pointer test there, which the plain branch
    // lacks. An empty value is passed on here, whereas an item's SetProperty refuses it.
    if (text->field == &CMenuTemplate::m_pstrName) {
      SetMenuName(value);
    } else {
      SetTextBuffer(&(this->*text->field), value);
    }
    return true;
  }
  // Reached only by names without a text row. The matching row converts the text and stores it, as
  // "itemheight" goes through GetIntValue into m_iItemHeight.
  return ApplyAttributeRow(kValueFields, *this, name, value);
}

bool CMenuTemplate::RemoveProperty(const wchar_t* name) {
  if (IsBufferEmpty(name)) return false;
  if (const TextField* text = FindTextField(name)) {
    // A row marked Never ends here and is not looked up among the value fields. The name is marked
    // One, so this method frees it while RemovePropertyAll keeps it.
    if (text->reset == Reset::Never) return false;
    ReleaseBuffer(&(this->*text->field));
    return true;
  }
  const ValueField* field = FindAttributeRow(kValueFields, name);
  if (!field) return false;
  // This gives the default and not the value held before: a height set to 40 goes to 26.
  field->reset(*this);
  return true;
}

void CMenuTemplate::RemovePropertyAll() {
  for (const ValueField& field : kValueFields) field.reset(*this);
  for (const TextField& text : kTextFields) {
    if (text.reset == Reset::All) ReleaseBuffer(&(this->*text.field));
  }
}

bool CMenuTemplate::LoadTemplate(const wchar_t* xml) {
  // The markup must outlive root, which is only a view into it. The parse and the root's name are
  // both checked before the other overload is called, because that one deletes the old items.
  CMarkup markup;
  if (!xml || !markup.LoadFromXmlBuffer(xml)) return false;
  CMarkupNode root = markup.GetRoot();
  if (!root.IsName(L"Menu")) return false;
  return LoadTemplate(&root);
}

bool CMenuTemplate::LoadTemplate(CMarkupNode* node) {
  if (!node || !node->IsValid()) return false;
  // This also clears the loaded flag, so the flag has to be set after it. Fields are not reset: if
  // one load sets an item height of 30 and the next element has no "itemheight", the height stays
  // 30 unless RemovePropertyAll is called in between.
  RemoveAll(true);
  const int count = node->GetAttributeCount();
  // The results are ignored, so an unknown attribute is skipped and does not fail the load.
  for (int i = 0; i < count; ++i) SetProperty(node->GetAttributeName(i), node->GetAttributeValue(i));
  // The number of items made is not checked; an element without any still leaves the menu loaded.
  ReadItems(*node, *this);
  m_bLoaded = true;
  return true;
}

unsigned int CMenuTemplate::_ParseTempl(CMarkupNode* element, CMenuItemTemplate* item) {
  // A null element or item answers 0. Unlike LoadTemplate, nothing is cleared here first.
  return element && item ? ReadItems(*element, *item) : 0;
}

bool CMenuTemplate::Add(CMenuItemTemplate* item) { return AddAt(item, GetMenuItemCount()); }

bool CMenuTemplate::AddAt(CMenuItemTemplate* item, int index) {
  if (!Items::Insert(m_aItems, item, index)) return false;
  // Only the added item gets the menu pointer; the sub-items it brings along are not visited.
  item->SetOwnerMenu(this);
  return true;
}

CMenuItemTemplate* CMenuTemplate::CreateMenuItem(int index) {
  return NewItemAt(m_aItems, index, nullptr, this);
}

bool CMenuTemplate::Remove(const wchar_t* name, bool deleteItem) {
  return RemoveFromTree(m_aItems, name, deleteItem);
}

bool CMenuTemplate::Remove(CMenuItemTemplate* item, bool deleteItem) {
  return RemoveFromTree(m_aItems, item, deleteItem);
}

void CMenuTemplate::RemoveAll(bool deleteItems) {
  // With deleteItems false the list merely lets go of the items, so the caller must already hold
  // pointers to them to delete them later.
  Items::RemoveAll(m_aItems, deleteItems);
  m_bLoaded = false;
}

int CMenuTemplate::GetMenuItemCount() const { return m_aItems.GetSize(); }

int CMenuTemplate::GetMenuItemIndex(CMenuItemTemplate* item) const { return Items::IndexOf(m_aItems, item); }

CMenuItemTemplate* CMenuTemplate::GetMenuItem(int index) const { return Items::At(m_aItems, index); }

void CMenuTemplate::SetMenuName(const wchar_t* name) {
  // SetProperty comes through here for "name" as well, so both ways of naming the menu share this
  // test against replacing the text with itself.
  if (name != m_pstrName) SetTextBuffer(&m_pstrName, name);
}

const wchar_t* CMenuTemplate::GetMenuName() const { return m_pstrName; }

bool CMenuTemplate::IsMenuName(const wchar_t* name) const { return IsNamed(m_pstrName, name); }

const wchar_t* CMenuTemplate::GetMenuHookName() const { return m_pstrHookName; }

const wchar_t* CMenuTemplate::GetMenuItemTemplateName() const { return m_pstrItemTemplName; }

const wchar_t* CMenuTemplate::GetSepItemTemplateName() const { return m_pstrSepItemTemplName; }

const wchar_t* CMenuTemplate::GetSubItemTemplateName() const { return m_pstrSubItemTemplName; }

const wchar_t* CMenuTemplate::GetMenuLayoutTemplateName() const { return m_pstrLayoutTemplName; }

const wchar_t* CMenuTemplate::GetTextBind() const { return m_pstrTextBind; }

const wchar_t* CMenuTemplate::GetIconBind() const { return m_pstrIconBind; }

const wchar_t* CMenuTemplate::GetSelIconBind() const { return m_pstrSelIconBind; }

const wchar_t* CMenuTemplate::GetShortcutBind() const { return m_pstrShortcutBind; }

unsigned long CMenuTemplate::GetItemTextColor() const { return m_dwItemTextColor; }

void CMenuTemplate::SetItemTextColor(unsigned long color) { m_dwItemTextColor = color; }

unsigned long CMenuTemplate::GetItemSelTextColor() const { return m_dwItemSelTextColor; }

void CMenuTemplate::SetItemSelTextColor(unsigned long color) { m_dwItemSelTextColor = color; }

unsigned long CMenuTemplate::GetItemHotTextColor() const { return m_dwItemHotTextColor; }

void CMenuTemplate::SetItemHotTextColor(unsigned long color) { m_dwItemHotTextColor = color; }

int CMenuTemplate::GetItemHeight() const { return m_iItemHeight; }

POINT CMenuTemplate::GetSubMenuOffset() const { return m_ptSubMenuOffset; }

SIZE CMenuTemplate::GetMenuMinSize() const { return m_szMinSize; }

// Items added by hand do not set this flag: it turns true at the end of LoadTemplate and false
// again in RemoveAll.
bool CMenuTemplate::IsLoaded() const { return m_bLoaded; }

bool CMenuTemplate::IsSkined() const { return m_bSkin; }

bool CMenuTemplate::IsMenuItemTargetDynamicLoadContent() const { return m_bItemTargetLoad; }

}  // namespace KivLib
