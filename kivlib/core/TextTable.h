// A string table of a layout: a table ID, name and text, and entries of a text ID, a text name
// and the text. IDs are unique within a table when entries come through Add.
#pragma once

#include "kivlib/core/KivArray.h"

namespace KivLib {

class CMarkupNode;

class CTextTable : public CKivBaseClass {
 public:
  explicit CTextTable(unsigned long tableID);
  CTextTable(const CTextTable&) = delete;
  CTextTable& operator=(const CTextTable&) = delete;
  ~CTextTable();

  // The Is forms compare exactly and answer false for a null or empty argument or an unset field.
  bool IsTableID(unsigned long tableID) const;
  void SetTableID(unsigned long tableID);
  unsigned long GetTableID() const;
  bool IsTableName(const wchar_t* name) const;
  void SetTableName(const wchar_t* name);
  const wchar_t* GetTableName() const;
  bool IsTableText(const wchar_t* text) const;
  void SetTableText(const wchar_t* text);
  const wchar_t* GetTableText() const;

  int GetCount() const;
  // Refused for a taken ID, and for ID 0 without a name.
  bool Add(unsigned long textID, const wchar_t* name, const wchar_t* text);
  bool Remove(unsigned long textID);
  void RemoveAll();

  bool IsTextID(unsigned long textID) const;
  // Neither form checks that the new ID is free.
  bool SetTextID(int index, unsigned long textID);
  bool SetTextID(const wchar_t* name, unsigned long textID);
  bool IsTextName(unsigned long textID, const wchar_t* name) const;
  bool SetTextName(unsigned long textID, const wchar_t* name);
  bool SetTextNameAt(int index, const wchar_t* name);
  bool SetText(unsigned long textID, const wchar_t* text);
  bool SetTextAt(int index, const wchar_t* text);
  const wchar_t* GetText(unsigned long textID) const;
  const wchar_t* GetTextAt(int index) const;
  // 0 when absent.
  unsigned long GetTextIDByName(const wchar_t* name) const;
  unsigned long GetTextIDByText(const wchar_t* text) const;

  // A "Table" element whose children are the entries; the table's own ID and name are the
  // caller's to set.
  bool LoadTemplate(CMarkupNode* node);
  bool LoadTemplate(const wchar_t* xml);

 private:
  struct Entry {
    unsigned long id;
    wchar_t* name;
    wchar_t* text;
  };

  Entry* EntryAt(int index) const;
  Entry* FindEntry(unsigned long textID) const;
  // The first entry whose field equals the text exactly; null for a null or empty text.
  Entry* FindEntry(wchar_t* Entry::*field, const wchar_t* text) const;
  static void FreeEntry(Entry* entry);
  // False for a missing entry.
  static bool StoreText(Entry* entry, wchar_t* Entry::*field, const wchar_t* text);

  unsigned long m_dwTableID;
  wchar_t* m_pstrTableName;
  wchar_t* m_pstrTableText;
  CKivPtrArray m_aEntries;
};

}  // namespace KivLib
