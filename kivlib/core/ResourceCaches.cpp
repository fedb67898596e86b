/*
 * Keeps a manager's named templates, menu templates and style tables in three maps that own their
 * entries. The function templates at the top do the work the three kinds share; the maps store
 * untyped pointers, so the entry type named in a call must be the one that map holds. Whole
 * entries are added, renamed and removed in this manager's maps alone, while lookups can follow
 * the parent chain through FindInChain. An entry pointer handed out stays owned by its map and
 * ends when the entry is removed.
 */
#include <new>

#include "kivlib/core/KivTemplate.h"
#include "kivlib/core/MenuTemplate.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/core/Style.h"

namespace KivLib {

namespace {

// The template, menu template and style table maps own their entries and change alike.
void NameEntry(CKivTemplate& entry, const wchar_t* name) { entry.SetName(name); }
void NameEntry(CMenuTemplate& entry, const wchar_t* name) { entry.SetMenuName(name); }
void NameEntry(CStyleTable& entry, const wchar_t* name) { entry.SetTableName(name); }
const wchar_t* EntryName(const CKivTemplate& entry) { return entry.GetName(); }
const wchar_t* EntryName(const CMenuTemplate& entry) { return entry.GetMenuName(); }
const wchar_t* EntryName(const CStyleTable& entry) { return entry.GetTableName(); }
// A style table is loaded whole by LoadTableTemplate; LoadStyleTemplate, used by
// AddStyleFromBuffer, loads into a table that already exists.
bool LoadEntry(CKivTemplate& entry, const wchar_t* xml) { return entry.LoadTemplate(xml); }
bool LoadEntry(CMenuTemplate& entry, const wchar_t* xml) { return entry.LoadTemplate(xml); }
bool LoadEntry(CStyleTable& entry, const wchar_t* xml) { return entry.LoadTableTemplate(xml); }

// Makes an empty entry under a name this map does not hold yet. The entry belongs to the map only
// once Insert succeeds; until then it is deleted here on failure.
template <typename Entry>
Entry* AddNewEntry(CKivStringPtrMap& map, const wchar_t* name) {
  if (CKivBaseClass::IsBufferEmpty(name) || map.Find(name)) return nullptr;
  auto* entry = new (std::nothrow) Entry;
  if (!entry) return nullptr;
  NameEntry(*entry, name);
  if (map.Insert(name, entry)) return entry;
  delete entry;
  return nullptr;
}

// Here the name comes from the XML, so the entry must be loaded before it can be filed. One that
// fails to load, ends up without a name or is not accepted by the map is deleted, and the caller
// gets null.
template <typename Entry>
Entry* AddLoadedEntry(CKivStringPtrMap& map, const wchar_t* xml) {
  if (CKivBaseClass::IsBufferEmpty(xml)) return nullptr;
  auto* entry = new (std::nothrow) Entry;
  if (!entry) return nullptr;
  if (LoadEntry(*entry, xml) && !CKivBaseClass::IsBufferEmpty(EntryName(*entry)) &&
      map.Insert(EntryName(*entry), entry))
    return entry;
  delete entry;
  return nullptr;
}

template <typename Entry>
bool RenameEntry(CKivStringPtrMap& map, const wchar_t* newName, const wchar_t* oldName) {
  auto* entry = static_cast<Entry*>(map.Find(oldName));
  // Copied: either name may be the entry's own text, which renaming reallocates.
  const CKivString name(newName);
  // The new key is inserted before the old one is removed, so a failed insertion leaves the entry
  // under its old name. The entry's own name changes last, because oldName may point to that text
  // and is still needed for the removal.
  if (!entry || !map.Insert(name, entry)) return false;
  map.Remove(oldName);
  NameEntry(*entry, name);
  return true;
}

template <typename Entry>
bool RemoveEntry(CKivStringPtrMap& map, const wchar_t* name) {
  auto* entry = static_cast<Entry*>(map.Find(name));
  if (!entry) return false;
  // The key goes first: the name asked for may be the entry's own text.
  map.Remove(name);
  delete entry;
  return true;
}

// The keys stay in place while the entries are deleted, so the index remains valid; RemoveAll then
// drops the keys with their dead pointers.
template <typename Entry>
void RemoveAllEntries(CKivStringPtrMap& map) {
  for (int i = 0; i < map.GetSize(); ++i) delete static_cast<Entry*>(map.Find(map.GetAt(i)));
  map.RemoveAll();
}

// From the last key to the first, so that a removal never moves a key still to be visited.
template <typename Entry>
void RemoveSkinedEntries(CKivStringPtrMap& map) {
  for (int i = map.GetSize() - 1; i >= 0; --i) {
    const wchar_t* key = map.GetAt(i);
    auto* entry = static_cast<Entry*>(map.Find(key));
    if (!entry->IsSkined()) continue;
    // With keys a, b, c and both b and c skined, c goes at index 2 and b at index 1. Counting
    // upwards, removing b would move c to index 1 and the loop would pass it by.
    map.Remove(key);
    delete entry;
  }
}

}  // namespace

// The map is given as a member pointer so that the same map can be read in whichever manager of
// the chain holds the name. The result is untyped, and the caller casts it to that map's entry
// type.
void* CResourceManager::FindCached(CKivStringPtrMap CResourceManager::*map, const wchar_t* name,
                                   bool inherit) const {
  if (IsBufferEmpty(name)) return nullptr;
  auto holds = [map, name](const CResourceManager& m) { return (m.*map).Find(name) != nullptr; };
  // FindInChain only picks the manager; the entry itself is fetched by the second Find. Its answer
  // is used directly, so it has to name a manager even when none holds the name.
  const CResourceManager* manager = inherit ? FindInChain(holds) : this;
  return (manager->*map).Find(name);
}

// ---- templates and menu templates ----

bool CResourceManager::AddTemplate(const wchar_t* name, CKivTemplate* templ) {
  // On success the map owns the template and will delete it, so it must come from new; on false it
  // stays with the caller. It is filed under the name given here, and its own name is not changed
  // to match.
  if (!templ || IsBufferEmpty(name)) return false;
  return m_mTemplates.Insert(name, templ);
}

CKivTemplate* CResourceManager::AddTemplate(const wchar_t* name) {
  return AddNewEntry<CKivTemplate>(m_mTemplates, name);
}

CKivTemplate* CResourceManager::AddTemplateFromBuffer(const wchar_t* xml) {
  return AddLoadedEntry<CKivTemplate>(m_mTemplates, xml);
}

CKivTemplate* CResourceManager::GetTemplate(const wchar_t* name, bool inherit) const {
  return static_cast<CKivTemplate*>(FindCached(&CResourceManager::m_mTemplates, name, inherit));
}

bool CResourceManager::RenameTemplate(const wchar_t* newName, const wchar_t* oldName) {
  // The new name must be free along the whole chain, but RenameEntry looks for the old one in this
  // manager's map alone, so an inherited template cannot be renamed from here. Renaming an entry
  // to its present name is refused too, as the lookup finds the entry itself.
  if (IsBufferEmpty(newName) || IsBufferEmpty(oldName) || GetTemplate(newName, true)) return false;
  return RenameEntry<CKivTemplate>(m_mTemplates, newName, oldName);
}

bool CResourceManager::RemoveTemplate(const wchar_t* name) {
  return RemoveEntry<CKivTemplate>(m_mTemplates, name);
}

void CResourceManager::RemoveAllTemplates() { RemoveAllEntries<CKivTemplate>(m_mTemplates); }

void CResourceManager::RemoveAllSkinedTemplates() { RemoveSkinedEntries<CKivTemplate>(m_mTemplates); }

bool CResourceManager::AddMenuTemplate(const wchar_t* name, CMenuTemplate* templ) {
  if (!templ || IsBufferEmpty(name)) return false;
  return m_mMenuTemplates.Insert(name, templ);
}

CMenuTemplate* CResourceManager::AddMenuTemplate(const wchar_t* name) {
  return AddNewEntry<CMenuTemplate>(m_mMenuTemplates, name);
}

CMenuTemplate* CResourceManager::AddMenuTemplateFromBuffer(const wchar_t* xml) {
  return AddLoadedEntry<CMenuTemplate>(m_mMenuTemplates, xml);
}

CMenuTemplate* CResourceManager::GetMenuTemplate(const wchar_t* name, bool inherit) const {
  return static_cast<CMenuTemplate*>(FindCached(&CResourceManager::m_mMenuTemplates, name, inherit));
}

bool CResourceManager::RenameMenuTemplate(const wchar_t* newName, const wchar_t* oldName) {
  if (IsBufferEmpty(newName) || IsBufferEmpty(oldName) || GetMenuTemplate(newName, true)) return false;
  return RenameEntry<CMenuTemplate>(m_mMenuTemplates, newName, oldName);
}

bool CResourceManager::RemoveMenuTemplate(const wchar_t* name) {
  return RemoveEntry<CMenuTemplate>(m_mMenuTemplates, name);
}

void CResourceManager::RemoveAllMenuTemplate() { RemoveAllEntries<CMenuTemplate>(m_mMenuTemplates); }

void CResourceManager::RemoveAllSkinedMenuTemplate() { RemoveSkinedEntries<CMenuTemplate>(m_mMenuTemplates); }

bool CResourceManager::RemoveMenuItemTemplate(const wchar_t* menuName, const wchar_t* itemName) {
  if (IsBufferEmpty(menuName) || IsBufferEmpty(itemName)) return false;
  // The menu may be a parent's, in which case the item disappears for every manager that shares
  // that menu.
  CMenuTemplate* menu = GetMenuTemplate(menuName, true);
  return menu && menu->Remove(itemName, true);
}

// ---- style tables ----

bool CResourceManager::AddStyleTable(const wchar_t* name, CStyleTable* table) {
  if (!table || IsBufferEmpty(name)) return false;
  return m_mStyleTables.Insert(name, table);
}

CStyleTable* CResourceManager::AddStyleTable(const wchar_t* name) {
  return AddNewEntry<CStyleTable>(m_mStyleTables, name);
}

CStyleTable* CResourceManager::AddStyleTableFromBuffer(const wchar_t* xml) {
  return AddLoadedEntry<CStyleTable>(m_mStyleTables, xml);
}

bool CResourceManager::AddStyleFromBuffer(const wchar_t* tableName, const wchar_t* xml) {
  if (IsBufferEmpty(tableName) || IsBufferEmpty(xml)) return false;
  // A table found in a parent takes the new style itself, and a table of this manager's own is
  // made only when the chain has none. A table made here stays in the map even if the XML then
  // fails to load.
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
  // If this manager's table "Button" lacks the style "red" but its parent's "Button" has it, the
  // parent is chosen; FindCached would have stopped at the first table of that name. Without a
  // style name, having the table is enough to answer, and the table decides what an empty name
  // yields.
  const CResourceManager* manager = inherit ? FindInChain(answers) : this;
  auto* table = static_cast<CStyleTable*>(manager->m_mStyleTables.Find(tableName));
  return table ? table->GetStyle(styleName) : nullptr;
}

// Unlike the template renames, only the own map is asked whether the new name is taken.
bool CResourceManager::RenameStyleTable(const wchar_t* newName, const wchar_t* oldName) {
  if (IsBufferEmpty(newName) || IsBufferEmpty(oldName) || m_mStyleTables.Find(newName)) return false;
  return RenameEntry<CStyleTable>(m_mStyleTables, newName, oldName);
}

bool CResourceManager::RemoveStyleTable(const wchar_t* name) {
  return RemoveEntry<CStyleTable>(m_mStyleTables, name);
}

bool CResourceManager::RemoveStyle(const wchar_t* tableName, const wchar_t* styleName) {
  // Only this manager's own table is searched, so a style that GetStyle finds through a parent is
  // not removed from here.
  auto* table = static_cast<CStyleTable*>(m_mStyleTables.Find(tableName));
  return table && table->Remove(styleName);
}

void CResourceManager::RemoveAllStyleTable() { RemoveAllEntries<CStyleTable>(m_mStyleTables); }

}  // namespace KivLib
