// Menu templates: a popup menu described as data. CMenuTemplate holds the menu's look (item
// height, text colours, minimum size, sub-menu offset), the names of the layout templates that
// draw its items, which item properties carry an item's text, icon and shortcut, and the tree of
// items; each CMenuItemTemplate may hold sub-items to any depth.
#pragma once

#include "kivlib/core/KivArray.h"

namespace KivLib {

class CMarkupNode;
class CMenuTemplate;

// Owns its sub-items, its property pairs and its texts.
class CMenuItemTemplate : public CKivBaseClass {
 public:
  // Neither pointer is owned: top-level items have an owner menu, sub-items a parent item.
  CMenuItemTemplate(CMenuItemTemplate* parent, CMenuTemplate* owner);
  CMenuItemTemplate(const CMenuItemTemplate&) = delete;
  CMenuItemTemplate& operator=(const CMenuItemTemplate&) = delete;
  ~CMenuItemTemplate();

  // Fields for the item attributes ("name" is also kept as a property), a property for any
  // other name; a null or empty value is not stored at all and answers false.
  bool SetProperty(const wchar_t* name, const wchar_t* value);
  bool RemoveProperty(const wchar_t* name);
  // The name, the sub-menu separator and sub-item template names and the sub-items stay.
  void RemovePropertyAll();
  int GetPropertyCount() const;
  // Of the first property with exactly that name.
  const wchar_t* GetPropertyValue(const wchar_t* name) const;
  const wchar_t* GetPropertyName(int index) const;
  const wchar_t* GetPropertyValue(int index) const;

  // The item takes the sub-item over and becomes its parent.
  bool Add(CMenuItemTemplate* item);
  bool AddAt(CMenuItemTemplate* item, int index);
  // Appended for a negative index; null when the index is beyond the end.
  CMenuItemTemplate* CreateMenuItem(int index);
  // Depth-first in document order; the match leaves the list that holds it.
  bool Remove(const wchar_t* name, bool deleteItem);
  bool Remove(CMenuItemTemplate* item, bool deleteItem);
  int GetSubItemCount() const;
  int GetSubItemIndex(CMenuItemTemplate* item) const;
  CMenuItemTemplate* GetSubMenuItem(int index) const;

  // A group entry: not a menu item, but with a group.
  bool IsGrouped() const;
  bool IsMenuItem() const;
  CMenuTemplate* GetOwnerMenu() const;
  void SetOwnerMenu(CMenuTemplate* owner);
  CMenuItemTemplate* GetParentMenuItem() const;
  void SetParentItem(CMenuItemTemplate* parent);

  void SetName(const wchar_t* name);
  const wchar_t* GetName() const;
  // Never true for an empty name on either side.
  bool IsName(const wchar_t* name) const;
  const wchar_t* GetTempl() const;
  const wchar_t* GetGroup() const;
  const wchar_t* GetSubMenuTemplName() const;
  const wchar_t* GetSubMenuItemTemplName() const;
  const wchar_t* GetSubMenuSepItemTemplName() const;
  const wchar_t* GetSubMenuSubItemTemplName() const;
  const wchar_t* GetMenuItemTargetName() const;
  const wchar_t* GetMenuItemTargetResource() const;

 private:
  struct TextField {
    const wchar_t* attribute;
    wchar_t* CMenuItemTemplate::*field;
    // Whether RemoveProperty and RemovePropertyAll free it.
    bool cleared;
  };
  static const TextField kTextFields[];
  static const TextField* FindTextField(const wchar_t* attribute);

  bool m_bMenuItem;
  CMenuTemplate* m_pOwnerMenu;
  CMenuItemTemplate* m_pParentItem;
  CKivPtrArray m_aSubItems;
  CKivPtrArray m_aProperties;
  wchar_t* m_pstrName;
  wchar_t* m_pstrTempl;
  wchar_t* m_pstrGroup;
  wchar_t* m_pstrSubMenuTempl;
  wchar_t* m_pstrSubMenuItemTempl;
  wchar_t* m_pstrSubMenuSepItemTempl;
  wchar_t* m_pstrSubMenuSubItemTempl;
  wchar_t* m_pstrTargetName;
  wchar_t* m_pstrTargetResource;
};

// Owns its items and texts. Colours are 0xAARRGGBB.
class CMenuTemplate : public CKivBaseClass {
 public:
  CMenuTemplate();
  CMenuTemplate(const CMenuTemplate&) = delete;
  CMenuTemplate& operator=(const CMenuTemplate&) = delete;
  ~CMenuTemplate();

  // The Menu element's attributes; false, with nothing changed, for any other name.
  bool SetProperty(const wchar_t* name, const wchar_t* value);
  // Resets one field to its default; "sepitemtempl" and "subitemtempl" cannot be removed.
  bool RemoveProperty(const wchar_t* name);
  // Back to the defaults (item height 26, opaque black text); the name, the separator and
  // sub-menu item template names, the loaded flag and the items stay.
  void RemovePropertyAll();

  // Only a root element named exactly "Menu" is read; otherwise the menu stays as it was.
  bool LoadTemplate(const wchar_t* xml);
  // Replaces the items; the fields keep what the element does not set. Only a missing element
  // is refused.
  bool LoadTemplate(CMarkupNode* node);

  // The menu takes the item over and becomes its owner.
  bool Add(CMenuItemTemplate* item);
  bool AddAt(CMenuItemTemplate* item, int index);
  // Appended for a negative index; null when the index is beyond the end.
  CMenuItemTemplate* CreateMenuItem(int index);
  // Depth-first in document order; the match leaves the list that holds it.
  bool Remove(const wchar_t* name, bool deleteItem);
  bool Remove(CMenuItemTemplate* item, bool deleteItem);
  // Also clears the loaded flag.
  void RemoveAll(bool deleteItems);
  int GetMenuItemCount() const;
  int GetMenuItemIndex(CMenuItemTemplate* item) const;
  CMenuItemTemplate* GetMenuItem(int index) const;

  void SetMenuName(const wchar_t* name);
  const wchar_t* GetMenuName() const;
  bool IsMenuName(const wchar_t* name) const;
  const wchar_t* GetMenuHookName() const;
  const wchar_t* GetMenuItemTemplateName() const;
  const wchar_t* GetSepItemTemplateName() const;
  const wchar_t* GetSubItemTemplateName() const;
  const wchar_t* GetMenuLayoutTemplateName() const;
  // Names of the item properties that give an item's text, icons and shortcut.
  const wchar_t* GetTextBind() const;
  const wchar_t* GetIconBind() const;
  const wchar_t* GetSelIconBind() const;
  const wchar_t* GetShortcutBind() const;
  unsigned long GetItemTextColor() const;
  void SetItemTextColor(unsigned long color);
  unsigned long GetItemSelTextColor() const;
  void SetItemSelTextColor(unsigned long color);
  unsigned long GetItemHotTextColor() const;
  void SetItemHotTextColor(unsigned long color);
  int GetItemHeight() const;
  POINT GetSubMenuOffset() const;
  SIZE GetMenuMinSize() const;
  bool IsLoaded() const;
  bool IsSkined() const;
  bool IsMenuItemTargetDynamicLoadContent() const;

 protected:
  // Reads the element's child elements, to any depth, as sub-items of the item; answers how
  // many items were made.
  unsigned int _ParseTempl(CMarkupNode* element, CMenuItemTemplate* item);

 private:
  enum class Reset { Never, One, All };
  struct TextField {
    const wchar_t* attribute;
    wchar_t* CMenuTemplate::*field;
    // Which removals free it: none, RemoveProperty only, or RemoveProperty and RemovePropertyAll.
    Reset reset;
  };
  static const TextField kTextFields[];
  static const TextField* FindTextField(const wchar_t* attribute);
  // The attributes held as values, each with how it is read and how it returns to its default.
  struct ValueField {
    const wchar_t* name;
    void (*apply)(CMenuTemplate& menu, const wchar_t* value);
    void (*reset)(CMenuTemplate& menu);
  };
  static const ValueField kValueFields[];

  wchar_t* m_pstrName;
  wchar_t* m_pstrHookName;
  wchar_t* m_pstrItemTemplName;
  wchar_t* m_pstrSepItemTemplName;
  wchar_t* m_pstrSubItemTemplName;
  wchar_t* m_pstrLayoutTemplName;
  wchar_t* m_pstrTextBind;
  wchar_t* m_pstrIconBind;
  wchar_t* m_pstrSelIconBind;
  wchar_t* m_pstrShortcutBind;
  unsigned long m_dwItemTextColor;
  unsigned long m_dwItemSelTextColor;
  unsigned long m_dwItemHotTextColor;
  int m_iItemHeight;
  POINT m_ptSubMenuOffset;
  SIZE m_szMinSize;
  bool m_bLoaded;
  bool m_bSkin;
  bool m_bItemTargetLoad;
  CKivPtrArray m_aItems;
};

}  // namespace KivLib
