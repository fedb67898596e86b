#include <new>

#include "kivlib/core/ResourceManager.h"
#include "kivlib/core/Style.h"

namespace KivLib {

void* CResourceManager::FindCached(CKivStringPtrMap CResourceManager::*map, const wchar_t* name,
                                   bool inherit) const {
  if (IsBufferEmpty(name)) return nullptr;
  auto holds = [map, name](const CResourceManager& m) { return (m.*map).Find(name) != nullptr; };
  const CResourceManager* manager = inherit ? FindInChain(holds) : this;
  return (manager->*map).Find(name);
}

// ---- templates and menu templates ----

bool CResourceManager::AddTemplate(const wchar_t* name, CKivTemplate* templ) {
  if (!templ || IsBufferEmpty(name)) return false;
  return m_mTemplates.Insert(name, templ);
}

CKivTemplate* CResourceManager::GetTemplate(const wchar_t* name, bool inherit) const {
  return static_cast<CKivTemplate*>(FindCached(&CResourceManager::m_mTemplates, name, inherit));
}

bool CResourceManager::AddMenuTemplate(const wchar_t* name, CMenuTemplate* templ) {
  if (!templ || IsBufferEmpty(name)) return false;
  return m_mMenuTemplates.Insert(name, templ);
}

CMenuTemplate* CResourceManager::GetMenuTemplate(const wchar_t* name, bool inherit) const {
  return static_cast<CMenuTemplate*>(FindCached(&CResourceManager::m_mMenuTemplates, name, inherit));
}

// ---- style tables ----

bool CResourceManager::AddStyleTable(const wchar_t* name, CStyleTable* table) {
  if (!table || IsBufferEmpty(name)) return false;
  return m_mStyleTables.Insert(name, table);
}

CStyleTable* CResourceManager::AddStyleTable(const wchar_t* name) {
  if (IsBufferEmpty(name)) return nullptr;
  auto* table = new (std::nothrow) CStyleTable;
  if (!table) return nullptr;
  table->SetTableName(name);
  if (AddStyleTable(name, table)) return table;
  delete table;
  return nullptr;
}

CStyleTable* CResourceManager::AddStyleTableFromBuffer(const wchar_t* xml) {
  if (IsBufferEmpty(xml)) return nullptr;
  auto* table = new (std::nothrow) CStyleTable;
  if (!table) return nullptr;
  if (table->LoadTableTemplate(xml) && AddStyleTable(table->GetTableName(), table)) return table;
  delete table;
  return nullptr;
}

bool CResourceManager::AddStyleFromBuffer(const wchar_t* tableName, const wchar_t* xml) {
  if (IsBufferEmpty(tableName) || IsBufferEmpty(xml)) return false;
  CStyleTable* table = GetStyleTable(tableName, true);
  if (!table) table = AddStyleTable(tableName);
  return table && table->LoadStyleTemplate(xml);
}

CStyleTable* CResourceManager::GetStyleTable(const wchar_t* name, bool inherit) const {
  return static_cast<CStyleTable*>(FindCached(&CResourceManager::m_mStyleTables, name, inherit));
}

CStyle* CResourceManager::GetStyle(const wchar_t* tableName, const wchar_t* styleName, bool inherit) const {
  if (IsBufferEmpty(tableName)) return nullptr;
  // A manager whose table lacks the style passes the question on to its parent's table.
  auto answers = [tableName, styleName](const CResourceManager& m) {
    auto* table = static_cast<CStyleTable*>(m.m_mStyleTables.Find(tableName));
    return table && (IsBufferEmpty(styleName) || table->GetStyle(styleName));
  };
  const CResourceManager* manager = inherit ? FindInChain(answers) : this;
  auto* table = static_cast<CStyleTable*>(manager->m_mStyleTables.Find(tableName));
  return table ? table->GetStyle(styleName) : nullptr;
}

bool CResourceManager::RenameStyleTable(const wchar_t* newName, const wchar_t* oldName) {
  if (IsBufferEmpty(newName) || IsBufferEmpty(oldName) || m_mStyleTables.Find(newName)) return false;
  auto* table = static_cast<CStyleTable*>(m_mStyleTables.Find(oldName));
  if (!table || !m_mStyleTables.Insert(newName, table)) return false;
  // Before the rename: the old name may be the table's own text, which renaming reallocates.
  m_mStyleTables.Remove(oldName);
  table->SetTableName(newName);
  return true;
}

bool CResourceManager::RemoveStyleTable(const wchar_t* name) {
  auto* table = static_cast<CStyleTable*>(m_mStyleTables.Find(name));
  if (!table) return false;
  m_mStyleTables.Remove(name);
  delete table;
  return true;
}

bool CResourceManager::RemoveStyle(const wchar_t* tableName, const wchar_t* styleName) {
  auto* table = static_cast<CStyleTable*>(m_mStyleTables.Find(tableName));
  return table && table->Remove(styleName);
}

void CResourceManager::RemoveAllStyleTable() {
  for (int i = 0; i < m_mStyleTables.GetSize(); ++i) {
    delete static_cast<CStyleTable*>(m_mStyleTables.Find(m_mStyleTables.GetAt(i)));
  }
  m_mStyleTables.RemoveAll();
}

}  // namespace KivLib
