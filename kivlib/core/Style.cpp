/*
 * Keeps attribute pairs in styles and styles in tables, filled by direct calls or from markup
 * elements. Both containers hold plain pointers, so whatever leaves a list must also be freed
 * here. Lookups walk the list in order. Markup loading builds each style completely and then
 * offers it to the table, which may refuse it.
 */
#include "kivlib/core/Style.h"

#include <cwchar>
#include <new>

#include "kivlib/core/Markup.h"

namespace KivLib {

namespace {

// Every attribute of an element except "name", in document order.
void AddAttributesExceptName(CStyle& style, CMarkupNode& node) {
  const int count = node.GetAttributeCount();
  for (int i = 0; i < count; ++i) {
    const wchar_t* name = node.GetAttributeName(i);
    if (wcscmp(name, L"name") != 0) style.Add(name, node.GetAttributeValue(i));
  }
}

}  // namespace

// ---- CStyle ----

CStyle::CStyle() : m_pstrStyleName(nullptr) {}

CStyle::~CStyle() {
  ReleaseBuffer(&m_pstrStyleName);
  RemoveAll();
}

// Uses plain delete, so a record given to Add must come from new, and its texts must be ones
// ReleaseBuffer can free.
void CStyle::FreeItem(tagUINAMEVALUE* item) {
  if (!item) return;
  ReleaseBuffer(&item->name);
  ReleaseBuffer(&item->value);
  delete item;
}

void CStyle::SetStyleName(const wchar_t* name) { SetTextBuffer(&m_pstrStyleName, name); }

const wchar_t* CStyle::GetStyleName() const { return m_pstrStyleName; }

int CStyle::GetItemCount() const { return m_aItems.GetSize(); }

bool CStyle::Add(const wchar_t* name, const wchar_t* value) {
  if (IsBufferEmpty(name)) return false;
  // Updating in place keeps the item's position in the list.
  if (tagUINAMEVALUE* existing = GetItem(name)) {
    SetTextBuffer(&existing->value, value);
    return true;
  }
  auto* item = new (std::nothrow) tagUINAMEVALUE;
  if (!item) return false;
  SetTextBuffer(&item->name, name);
  SetTextBuffer(&item->value, value);
  // Ownership passes to the list only when the append succeeds; until then the record must be
  // freed here.
  if (m_aItems.Add(item)) return true;
  FreeItem(item);
  return false;
}

// Compares pointers, not names: of two records with one name, GetItem by name finds the earlier.
// After false the caller still owns the record.
bool CStyle::Add(tagUINAMEVALUE* item) {
  if (!item || m_aItems.Find(item) >= 0) return false;
  return m_aItems.Add(item);
}

bool CStyle::Remove(const wchar_t* name) {
  tagUINAMEVALUE* item = GetItem(name);
  if (!item) return false;
  // Find needs the pointer while it is still listed, so the record leaves the array before it is
  // freed.
  m_aItems.Remove(m_aItems.Find(item));
  FreeItem(item);
  return true;
}

void CStyle::RemoveAll() {
  for (int i = 0; i < m_aItems.GetSize(); ++i) FreeItem(static_cast<tagUINAMEVALUE*>(m_aItems[i]));
  m_aItems.Empty();
}

tagUINAMEVALUE* CStyle::GetItem(int index) const {
  return static_cast<tagUINAMEVALUE*>(m_aItems.GetAt(index));
}

tagUINAMEVALUE* CStyle::GetItem(const wchar_t* name) const {
  if (IsBufferEmpty(name)) return nullptr;
  for (int i = 0; i < m_aItems.GetSize(); ++i) {
    auto* item = static_cast<tagUINAMEVALUE*>(m_aItems[i]);
    // A record added by pointer may have no name, and wcscmp must not see null.
    if (item->name && wcscmp(item->name, name) == 0) return item;
  }
  return nullptr;
}

int CStyle::GetItemIndex(const tagUINAMEVALUE* item) const {
  return item ? m_aItems.Find(const_cast<tagUINAMEVALUE*>(item)) : -1;
}

// ---- CStyleTable ----

CStyleTable::CStyleTable() : m_pstrTableName(nullptr) {}

CStyleTable::~CStyleTable() {
  ReleaseBuffer(&m_pstrTableName);
  RemoveAll();
}

void CStyleTable::SetTableName(const wchar_t* name) { SetTextBuffer(&m_pstrTableName, name); }

const wchar_t* CStyleTable::GetTableName() const { return m_pstrTableName; }

int CStyleTable::GetCount() const { return m_aStyles.GetSize(); }

CStyle* CStyleTable::GetDefaultStyle() { return &m_DefaultStyle; }

CStyle* CStyleTable::GetStyle(const wchar_t* name) {
  if (IsBufferEmpty(name)) return &m_DefaultStyle;
  for (int i = 0; i < m_aStyles.GetSize(); ++i) {
    auto* style = static_cast<CStyle*>(m_aStyles[i]);
    if (IsTextEqual(style->GetStyleName(), name)) return style;
  }
  return nullptr;
}

CStyle* CStyleTable::GetStyle(int index) {
  if (index < 0) return &m_DefaultStyle;
  return static_cast<CStyle*>(m_aStyles.GetAt(index));
}

CStyle* CStyleTable::Add(const wchar_t* name) {
  // Without this test GetStyle would answer the default style, and it would be returned as an
  // existing one.
  if (IsBufferEmpty(name)) return nullptr;
  if (CStyle* existing = GetStyle(name)) return existing;
  auto* style = new (std::nothrow) CStyle;
  if (!style) return nullptr;
  style->SetStyleName(name);
  if (m_aStyles.Add(style)) return style;
  delete style;
  return nullptr;
}

bool CStyleTable::Add(CStyle* style) {
  // For an unnamed style GetStyle answers the default style, which is not null, so this one test
  // refuses both unnamed and duplicate styles. The caller keeps a refused style.
  if (!style || GetStyle(style->GetStyleName())) return false;
  return m_aStyles.Add(style);
}

bool CStyleTable::Remove(const wchar_t* name) {
  // An empty name would find the default style, a member of the table that must never reach
  // delete.
  if (IsBufferEmpty(name)) return false;
  CStyle* style = GetStyle(name);
  if (!style) return false;
  m_aStyles.Remove(m_aStyles.Find(style));
  delete style;
  return true;
}

void CStyleTable::RemoveAll() {
  for (int i = 0; i < m_aStyles.GetSize(); ++i) delete static_cast<CStyle*>(m_aStyles[i]);
  m_aStyles.Empty();
}

bool CStyleTable::RenameStyle(const wchar_t* newName, const wchar_t* oldName) {
  // Refuses an empty new name too, because GetStyle finds the default style for it.
  if (GetStyle(newName)) return false;
  CStyle* style = GetStyle(oldName);
  if (!style) return false;
  style->SetStyleName(newName);
  return true;
}

void CStyleTable::AddStyleFromNode(CMarkupNode& node) {
  auto* style = new (std::nothrow) CStyle;
  if (!style) return;
  style->SetStyleName(node.GetAttributeValue(L"name"));
  AddAttributesExceptName(*style, node);
  // The first style of a name wins: with two children named "a", the second is deleted and loading
  // goes on.
  if (!Add(style)) delete style;
}

bool CStyleTable::LoadTableTemplate(CMarkupNode* node) {
  if (!node || !node->IsValid() || node->IsName(L"Style")) return false;
  SetTableName(node->GetName());
  if (!node->HasAttributes() && !node->HasChildren()) return false;
  // Only the default style starts afresh. Named styles already in the table stay, and they win
  // over children of the same name.
  m_DefaultStyle.RemoveAll();
  AddAttributesExceptName(m_DefaultStyle, *node);
  for (CMarkupNode child = node->GetChild(); child.IsValid(); child = child.GetSibling())
    AddStyleFromNode(child);
  return true;
}

bool CStyleTable::LoadTableTemplate(const wchar_t* xml) {
  CMarkup markup;
  if (!xml || !markup.LoadFromXmlBuffer(xml)) return false;
  // The node is used only while the local markup it came from is alive.
  CMarkupNode root = markup.GetRoot();
  return LoadTableTemplate(&root);
}

// True means the element had the right form; a style refused for its name is dropped without
// changing the answer.
bool CStyleTable::LoadStyleTemplate(CMarkupNode* node) {
  if (!node || !node->IsName(L"Style") || !node->HasAttributes()) return false;
  AddStyleFromNode(*node);
  return true;
}

bool CStyleTable::LoadStyleTemplate(const wchar_t* xml) {
  CMarkup markup;
  if (!xml || !markup.LoadFromXmlBuffer(xml)) return false;
  CMarkupNode node = markup.GetRoot();
  if (!node.IsValid()) return false;
  for (; node.IsValid(); node = node.GetSibling()) {
    // Styles added before the failure stay in the table. If the second of three siblings has
    // another tag, the first is kept and the third is not read.
    if (!LoadStyleTemplate(&node)) return false;
  }
  return true;
}

namespace {
// One count per thread, so applications running on different threads don't add up.
thread_local int t_styleNesting = 0;
}  // namespace

CStyleNesting::CStyleNesting() { ++t_styleNesting; }

CStyleNesting::~CStyleNesting() { --t_styleNesting; }

// The caller's own holder is already counted: with a limit of 16, the sixteenth nested holder
// still gets false and the seventeenth gets true.
bool CStyleNesting::TooDeep() const { return t_styleNesting > kMaxDepth; }

}  // namespace KivLib
