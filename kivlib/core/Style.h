// Styles: named lists of attribute name/value pairs that a control applies as attributes, and the
// named tables of styles (with one unnamed default style) that give a control class its defaults.
#pragma once

#include "kivlib/core/KivArray.h"

namespace KivLib {

class CMarkupNode;

// Owns its tagUINAMEVALUE records and their texts; items keep their order of insertion.
class CStyle : public CKivBaseClass {
 public:
  CStyle();
  CStyle(const CStyle&) = delete;
  CStyle& operator=(const CStyle&) = delete;
  ~CStyle();

  void SetStyleName(const wchar_t* name);
  const wchar_t* GetStyleName() const;
  int GetItemCount() const;

  // An existing item of that name gets the new value.
  bool Add(const wchar_t* name, const wchar_t* value);
  // The style takes the record over; a record already in the list is refused.
  bool Add(tagUINAMEVALUE* item);
  bool Remove(const wchar_t* name);
  // The name stays.
  void RemoveAll();

  tagUINAMEVALUE* GetItem(int index) const;
  tagUINAMEVALUE* GetItem(const wchar_t* name) const;
  int GetItemIndex(const tagUINAMEVALUE* item) const;

  // The two heap texts and the record.
  static void FreeItem(tagUINAMEVALUE* item);

 private:
  wchar_t* m_pstrStyleName;
  CKivPtrArray m_aItems;
};

// Owns its styles; style names are unique within a table and compare exactly.
class CStyleTable : public CKivBaseClass {
 public:
  CStyleTable();
  CStyleTable(const CStyleTable&) = delete;
  CStyleTable& operator=(const CStyleTable&) = delete;
  ~CStyleTable();

  void SetTableName(const wchar_t* name);
  const wchar_t* GetTableName() const;
  // The default style is not counted.
  int GetCount() const;
  CStyle* GetDefaultStyle();

  // A null or empty name, and a negative index, designate the default style.
  CStyle* GetStyle(const wchar_t* name);
  CStyle* GetStyle(int index);

  // The existing style of that name, else a new empty one.
  CStyle* Add(const wchar_t* name);
  // The table takes the style over when its name is free; an unnamed style is refused.
  bool Add(CStyle* style);
  bool Remove(const wchar_t* name);
  // The default style and the name stay.
  void RemoveAll();
  // The new name comes first.
  bool RenameStyle(const wchar_t* newName, const wchar_t* oldName);

  // The element's tag names the table, its attributes fill the default style and each child
  // element is a style; a tag "Style" is refused.
  bool LoadTableTemplate(CMarkupNode* node);
  bool LoadTableTemplate(const wchar_t* xml);
  // One "Style" element; the text form loads the root and each following sibling, stopping at
  // the first that fails.
  bool LoadStyleTemplate(CMarkupNode* node);
  bool LoadStyleTemplate(const wchar_t* xml);

 private:
  // Fills a new style from an element and appends it when its name is free, else deletes it.
  void AddStyleFromNode(CMarkupNode& node);

  wchar_t* m_pstrTableName;
  CStyle m_DefaultStyle;
  CKivPtrArray m_aStyles;
};

// A style may apply another through its "style" pair; one that names itself, directly or through
// others, would apply without end. Each application holds one of these while it runs; past
// kMaxDepth nested applications on a thread, TooDeep answers true and the caller applies nothing.
class CStyleNesting {
 public:
  static const int kMaxDepth = 16;
  CStyleNesting();
  ~CStyleNesting();
  CStyleNesting(const CStyleNesting&) = delete;
  CStyleNesting& operator=(const CStyleNesting&) = delete;
  bool TooDeep() const;
};

}  // namespace KivLib
