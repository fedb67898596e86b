/*
 * Keeps a resource manager's text tables and custom parameters, two lists of pointers whose
 * objects the manager deletes itself. Text tables are found by a linear scan on ID, name or text,
 * and the lookups that return a text or text ID first find the table, then ask it. Custom
 * parameters form a tree, since an array parameter carries a list of further parameters. Lookup
 * and removal by name or pointer share one depth-first search, and removal releases the whole
 * subtree. A lookup in the manager's own list can go on to the parent manager, while removal stays
 * in the list it was given.
 */
#include <cstring>
#include <new>

#include "kivlib/core/ResourceManager.h"
#include "kivlib/core/TextTable.h"

namespace KivLib {

namespace {

static_assert(sizeof(tagUICUSTOMPARAM::value) == 16, "the value is as wide as a RECT");

// Ties a type name to its type code and to the converter that fills the matching member of the
// value. A null converter means the type has no value to parse.
struct ParamKind {
  const wchar_t* name;
  int type;
  void (*read)(const wchar_t* text, tagUICUSTOMPARAM& param);
};

// Names are compared exactly, case included. Several kinds share a member: hexuint and color both
// fill dwValue, and point is stored through szValue like size, so the type code is what tells them
// apart.
const ParamKind kParamKinds[] = {
    {L"bool", CUSTOMPARAM_BOOL,
     [](const wchar_t* t, tagUICUSTOMPARAM& p) { p.value.bValue = CKivString::GetBoolValue(t, false); }},
    {L"int", CUSTOMPARAM_INT,
     [](const wchar_t* t, tagUICUSTOMPARAM& p) { p.value.iValue = CKivString::GetLongValue(t, 0); }},
    {L"uint", CUSTOMPARAM_UINT,
     [](const wchar_t* t, tagUICUSTOMPARAM& p) { p.value.uValue = CKivString::GetUintValue(t, 0, 10); }},
    {L"hexuint", CUSTOMPARAM_HEXUINT,
     [](const wchar_t* t, tagUICUSTOMPARAM& p) { p.value.dwValue = CKivString::GetDoubleWordValue(t, 0); }},
    {L"color", CUSTOMPARAM_COLOR,
     [](const wchar_t* t, tagUICUSTOMPARAM& p) { p.value.dwValue = CKivString::GetColorValue(t, 0); }},
    {L"rect", CUSTOMPARAM_RECT,
     [](const wchar_t* t, tagUICUSTOMPARAM& p) { p.value.rcValue = CKivString::GetRectValue(t); }},
    {L"size", CUSTOMPARAM_SIZE,
     [](const wchar_t* t, tagUICUSTOMPARAM& p) { p.value.szValue = CKivString::GetSizeValue(t); }},
    {L"point", CUSTOMPARAM_POINT,
     [](const wchar_t* t, tagUICUSTOMPARAM& p) { p.value.szValue = CKivString::GetSizeValue(t); }},
    {L"array", CUSTOMPARAM_ARRAY, nullptr},
};

// The place of the first parameter that passes the test, in search order: each parameter, then
// (for an array) its items, depth first, before the next one.
template <typename Test>
bool FindParam(CKivPtrArray* list, Test matches, CKivPtrArray*& owner, int& index) {
  // With a list of A (an array holding B and C) and D, the test runs on A, B, C, D. When nothing
  // passes, owner and index keep the values the caller gave them.
  for (int i = 0; i < list->GetSize(); ++i) {
    auto* param = static_cast<tagUICUSTOMPARAM*>(list->GetAt(i));
    if (matches(param)) {
      owner = list;
      index = i;
      return true;
    }
    // The recursive call sets owner to the nested list, so the index is a position in that list
    // and not in the outer one.
    if (param->items && FindParam(param->items, matches, owner, index)) return true;
  }
  return false;
}

// Takes the first parameter that passes the test out of whichever list holds it, and releases it.
template <typename Test>
bool TakeOutParam(CKivPtrArray* list, Test matches) {
  CKivPtrArray* owner = nullptr;
  int index = -1;
  if (!FindParam(list, matches, owner, index)) return false;
  // The pointer has to be read before the removal, because afterwards the index no longer refers
  // to this parameter.
  auto* param = static_cast<tagUICUSTOMPARAM*>(owner->GetAt(index));
  owner->Remove(index);
  CResourceManager::ReleaseCustomParam(param);
  return true;
}

// A parameter without a name matches no name.
bool IsParamName(const tagUICUSTOMPARAM* param, const wchar_t* name) {
  return param->name && wcscmp(param->name, name) == 0;
}

}  // namespace

// ---- text tables ----

CTextTable* CResourceManager::TextTableAt(int index) const {
  return static_cast<CTextTable*>(m_aTextTables.GetAt(index));
}

CTextTable* CResourceManager::GetTextTableByID(unsigned long tableID) const {
  for (int i = 0; i < m_aTextTables.GetSize(); ++i) {
    if (TextTableAt(i)->IsTableID(tableID)) return TextTableAt(i);
  }
  return nullptr;
}

CTextTable* CResourceManager::GetTextTableByName(const wchar_t* name) const {
  for (int i = 0; i < m_aTextTables.GetSize(); ++i) {
    if (TextTableAt(i)->IsTableName(name)) return TextTableAt(i);
  }
  return nullptr;
}

bool CResourceManager::IsTextTable(unsigned long tableID) const {
  return GetTextTableByID(tableID) != nullptr;
}

// On false the caller still owns the table. Once added it belongs to the manager, which deletes it
// on removal. IDs must be unique because lookup by ID stops at the first match; names are not
// checked here.
bool CResourceManager::AddTextTable(CTextTable* table) {
  if (!table || IsTextTable(table->GetTableID())) return false;
  return m_aTextTables.Add(table);
}

// Returns null for an ID already in use or when memory runs out. The returned table stays the
// manager's, so the caller must not delete it.
CTextTable* CResourceManager::AddTextTable(unsigned long tableID) {
  if (IsTextTable(tableID)) return nullptr;
  auto* table = new (std::nothrow) CTextTable(tableID);
  if (!table) return nullptr;
  if (m_aTextTables.Add(table)) return table;
  delete table;
  return nullptr;
}

const wchar_t* CResourceManager::GetTableTextByID(unsigned long tableID) const {
  const CTextTable* table = GetTextTableByID(tableID);
  return table ? table->GetTableText() : nullptr;
}

// Zero means that no table has this text.
unsigned long CResourceManager::GetTableIDByText(const wchar_t* text) const {
  for (int i = 0; i < m_aTextTables.GetSize(); ++i) {
    if (TextTableAt(i)->IsTableText(text)) return TextTableAt(i)->GetTableID();
  }
  return 0;
}

const wchar_t* CResourceManager::GetTableText(unsigned long tableID, unsigned long textID) const {
  const CTextTable* table = GetTextTableByID(tableID);
  return table ? table->GetText(textID) : nullptr;
}

const wchar_t* CResourceManager::GetTableText(const wchar_t* tableName, unsigned long textID) const {
  const CTextTable* table = GetTextTableByName(tableName);
  return table ? table->GetText(textID) : nullptr;
}

// Zero covers a missing table; a caller cannot tell that from a zero returned by the table itself.
unsigned long CResourceManager::GetTextIDFromTableWithName(unsigned long tableID,
                                                           const wchar_t* textName) const {
  const CTextTable* table = GetTextTableByID(tableID);
  return table ? table->GetTextIDByName(textName) : 0;
}

unsigned long CResourceManager::GetTextIDFromTableWithText(unsigned long tableID, const wchar_t* text) const {
  const CTextTable* table = GetTextTableByID(tableID);
  return table ? table->GetTextIDByText(text) : 0;
}

// The new name must not belong to any table, so renaming a table to its current name also returns
// false.
bool CResourceManager::RenameTextTable(const wchar_t* newName, const wchar_t* oldName) {
  if (IsBufferEmpty(newName) || IsBufferEmpty(oldName) || GetTextTableByName(newName)) return false;
  CTextTable* table = GetTextTableByName(oldName);
  if (!table) return false;
  table->SetTableName(newName);
  return true;
}

bool CResourceManager::RemoveTextTable(unsigned long tableID) {
  return RemoveTextTable(GetTextTableByID(tableID));
}

bool CResourceManager::RemoveTextTable(CTextTable* table) {
  // A null table, as passed on by the overload for an unknown ID, becomes -1 and ends in false. A
  // table that is not in the list is left undeleted.
  const int index = table ? m_aTextTables.Find(table) : -1;
  if (index < 0) return false;
  m_aTextTables.Remove(index);
  delete table;
  return true;
}

void CResourceManager::RemoveAllTextTable() {
  for (int i = 0; i < m_aTextTables.GetSize(); ++i) delete TextTableAt(i);
  m_aTextTables.Empty();
}

// ---- custom parameters ----

tagUICUSTOMPARAM* CResourceManager::AddCustomParam(const wchar_t* name, const wchar_t* value,
                                                   const wchar_t* typeName, CKivPtrArray* list) {
  if (IsBufferEmpty(name) || IsBufferEmpty(typeName)) return nullptr;
  auto* param = new (std::nothrow) tagUICUSTOMPARAM;
  if (!param) return nullptr;
  // Null pointers here let ReleaseCustomParam run on a parameter whose name, text or items were
  // never set.
  memset(param, 0, sizeof(*param));
  // Text is the fallback: a type name missing from the table is accepted as text rather than
  // refused.
  param->type = CUSTOMPARAM_TEXT;
  for (const ParamKind& kind : kParamKinds) {
    if (wcscmp(kind.name, typeName) != 0) continue;
    param->type = kind.type;
    if (kind.read) kind.read(value, *param);
    break;
  }
  if (param->type == CUSTOMPARAM_ARRAY) {
    param->items = new (std::nothrow) CKivPtrArray;
    if (!param->items) {
      // Name and text are not set yet, so a plain delete is enough here.
      delete param;
      return nullptr;
    }
  }
  SetTextBuffer(&param->name, name);
  // The source text is kept for converted types too, which is what GetCustomParamValue returns,
  // whatever the type.
  SetTextBuffer(&param->text, value);
  if ((list ? list : &m_aCustomParams)->Add(param)) return param;
  ReleaseCustomParam(param);
  return nullptr;
}

// Takes over a parameter built by the caller, who keeps ownership when the result is false. An
// array must already have its item list. Duplicate names are accepted, and lookup then returns the
// first in search order.
bool CResourceManager::AddCustomParam(tagUICUSTOMPARAM* param, CKivPtrArray* list) {
  if (!param || IsBufferEmpty(param->name)) return false;
  if (param->type == CUSTOMPARAM_ARRAY && !param->items) return false;
  return (list ? list : &m_aCustomParams)->Add(param);
}

tagUICUSTOMPARAM* CResourceManager::GetCustomParam(const wchar_t* name, CKivPtrArray* list, bool inherit) {
  if (IsBufferEmpty(name)) return nullptr;
  CKivPtrArray* owner = nullptr;
  int index = -1;
  auto named = [name](const tagUICUSTOMPARAM* param) { return IsParamName(param, name); };
  if (FindParam(list ? list : &m_aCustomParams, named, owner, index)) {
    return static_cast<tagUICUSTOMPARAM*>(owner->GetAt(index));
  }
  // A list the caller gave is searched alone.
  if (!list && inherit && m_bParentResource && m_pParentManager) {
    // The parent applies its own inheritance settings, so the search can climb several levels. A
    // parameter found here hides one of the same name in the parent.
    return m_pParentManager->GetCustomParam(name, nullptr, true);
  }
  return nullptr;
}

const wchar_t* CResourceManager::GetCustomParamValue(const wchar_t* name, CKivPtrArray* list, bool inherit) {
  const tagUICUSTOMPARAM* param = GetCustomParam(name, list, inherit);
  return param ? param->text : nullptr;
}

bool CResourceManager::RemoveCustomParam(const wchar_t* name, CKivPtrArray* list) {
  if (IsBufferEmpty(name)) return false;
  return TakeOutParam(list ? list : &m_aCustomParams,
                      [name](const tagUICUSTOMPARAM* param) { return IsParamName(param, name); });
}

// The pointer is only compared with listed parameters until a match is found, so one that is not
// in the tree gives false and nothing is released.
bool CResourceManager::RemoveCustomParam(tagUICUSTOMPARAM* param, CKivPtrArray* list) {
  if (!param) return false;
  return TakeOutParam(list ? list : &m_aCustomParams,
                      [param](const tagUICUSTOMPARAM* other) { return other == param; });
}

// Frees the parameter with its nested items, but does not take it out of the list that holds it;
// the caller must do that or the list keeps a dangling pointer.
void CResourceManager::ReleaseCustomParam(tagUICUSTOMPARAM* param) {
  if (!param) return;
  ReleaseBuffer(&param->name);
  ReleaseBuffer(&param->text);
  if (param->items) {
    for (int i = 0; i < param->items->GetSize(); ++i) {
      ReleaseCustomParam(static_cast<tagUICUSTOMPARAM*>(param->items->GetAt(i)));
    }
    delete param->items;
  }
  delete param;
}

void CResourceManager::RemoveAllCustomParam() {
  for (int i = 0; i < m_aCustomParams.GetSize(); ++i) {
    ReleaseCustomParam(static_cast<tagUICUSTOMPARAM*>(m_aCustomParams.GetAt(i)));
  }
  // Releasing the parameters leaves their old addresses in the list, so it is emptied straight
  // after.
  m_aCustomParams.Empty();
}

}  // namespace KivLib
