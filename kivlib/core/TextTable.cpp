/*
 * Keeps a table's strings as heap-allocated entries in a pointer array, each entry owning its name
 * and text buffers. Lookups walk the array from the front, so when a value occurs twice the
 * earlier entry answers. The setters find an entry by ID, index or name and pass it to StoreText,
 * which turns a failed lookup into false. Loading from XML parses the text, hands the root element
 * to the other LoadTemplate and fills the table through Add, so its checks hold for templates too.
 */
#include "kivlib/core/TextTable.h"

#include <new>

#include "kivlib/core/Markup.h"

namespace KivLib {

namespace {

// An empty text is turned away before the comparison, so asking with one cannot match a field that
// is empty itself.
bool IsSetAndEqual(const wchar_t* field, const wchar_t* text) {
  return !CKivBaseClass::IsBufferEmpty(text) && CKivBaseClass::IsTextEqual(field, text);
}

}  // namespace

CTextTable::CTextTable(unsigned long tableID)
    : m_dwTableID(tableID), m_pstrTableName(nullptr), m_pstrTableText(nullptr) {}

CTextTable::~CTextTable() {
  ReleaseBuffer(&m_pstrTableName);
  ReleaseBuffer(&m_pstrTableText);
  // The array holds bare pointers, so the entries and their buffers have to be freed here one by
  // one.
  RemoveAll();
}

bool CTextTable::IsTableID(unsigned long tableID) const { return m_dwTableID == tableID; }
void CTextTable::SetTableID(unsigned long tableID) { m_dwTableID = tableID; }
unsigned long CTextTable::GetTableID() const { return m_dwTableID; }
bool CTextTable::IsTableName(const wchar_t* name) const { return IsSetAndEqual(m_pstrTableName, name); }
void CTextTable::SetTableName(const wchar_t* name) { SetTextBuffer(&m_pstrTableName, name); }
const wchar_t* CTextTable::GetTableName() const { return m_pstrTableName; }
bool CTextTable::IsTableText(const wchar_t* text) const { return IsSetAndEqual(m_pstrTableText, text); }
void CTextTable::SetTableText(const wchar_t* text) { SetTextBuffer(&m_pstrTableText, text); }
const wchar_t* CTextTable::GetTableText() const { return m_pstrTableText; }

int CTextTable::GetCount() const { return m_aEntries.GetSize(); }

CTextTable::Entry* CTextTable::EntryAt(int index) const {
  return static_cast<Entry*>(m_aEntries.GetAt(index));
}

// ID 0 is searched like any other number and finds an entry stored under 0.
CTextTable::Entry* CTextTable::FindEntry(unsigned long textID) const {
  for (int i = 0; i < m_aEntries.GetSize(); ++i) {
    if (EntryAt(i)->id == textID) return EntryAt(i);
  }
  return nullptr;
}

// The member pointer chooses the column, so one loop serves both the name and the text lookups.
CTextTable::Entry* CTextTable::FindEntry(wchar_t* Entry::*field, const wchar_t* text) const {
  if (IsBufferEmpty(text)) return nullptr;
  for (int i = 0; i < m_aEntries.GetSize(); ++i) {
    if (IsTextEqual(EntryAt(i)->*field, text)) return EntryAt(i);
  }
  return nullptr;
}

void CTextTable::FreeEntry(Entry* entry) {
  ReleaseBuffer(&entry->name);
  ReleaseBuffer(&entry->text);
  delete entry;
}

bool CTextTable::Add(unsigned long textID, const wchar_t* name, const wchar_t* text) {
  if (textID == 0 && IsBufferEmpty(name)) return false;
  // This covers ID 0 as well: after Add(0, "a", ...) a second Add(0, "b", ...) is refused, though
  // its name is new.
  if (FindEntry(textID)) return false;
  auto* entry = new (std::nothrow) Entry{textID, nullptr, nullptr};
  if (!entry) return false;
  SetTextBuffer(&entry->name, name);
  SetTextBuffer(&entry->text, text);
  if (m_aEntries.Add(entry)) return true;
  // The array did not take the entry, so it is still owned here and goes together with its
  // buffers.
  FreeEntry(entry);
  return false;
}

bool CTextTable::Remove(unsigned long textID) {
  Entry* entry = FindEntry(textID);
  if (!entry) return false;
  // Taken out of the array before it is freed, so the array does not keep a pointer to a deleted
  // entry.
  m_aEntries.Remove(m_aEntries.Find(entry));
  FreeEntry(entry);
  return true;
}

void CTextTable::RemoveAll() {
  for (int i = 0; i < m_aEntries.GetSize(); ++i) FreeEntry(EntryAt(i));
  m_aEntries.Empty();
}

bool CTextTable::IsTextID(unsigned long textID) const { return FindEntry(textID) != nullptr; }

bool CTextTable::SetTextID(int index, unsigned long textID) {
  Entry* entry = EntryAt(index);
  if (!entry) return false;
  // If another entry already has this ID, lookups by ID reach only the one that comes first in the
  // array.
  entry->id = textID;
  return true;
}

bool CTextTable::SetTextID(const wchar_t* name, unsigned long textID) {
  Entry* entry = FindEntry(&Entry::name, name);
  if (!entry) return false;
  entry->id = textID;
  return true;
}

bool CTextTable::IsTextName(unsigned long textID, const wchar_t* name) const {
  const Entry* entry = FindEntry(textID);
  return entry && IsSetAndEqual(entry->name, name);
}

bool CTextTable::StoreText(Entry* entry, wchar_t* Entry::*field, const wchar_t* text) {
  if (!entry) return false;
  SetTextBuffer(&(entry->*field), text);
  return true;
}

bool CTextTable::SetTextName(unsigned long textID, const wchar_t* name) {
  return StoreText(FindEntry(textID), &Entry::name, name);
}

bool CTextTable::SetTextNameAt(int index, const wchar_t* name) {
  return StoreText(EntryAt(index), &Entry::name, name);
}

bool CTextTable::SetText(unsigned long textID, const wchar_t* text) {
  return StoreText(FindEntry(textID), &Entry::text, text);
}

bool CTextTable::SetTextAt(int index, const wchar_t* text) {
  return StoreText(EntryAt(index), &Entry::text, text);
}

const wchar_t* CTextTable::GetText(unsigned long textID) const {
  const Entry* entry = FindEntry(textID);
  // This is the entry's own buffer, not a copy; removing the entry releases it. Null stands for a
  // missing entry.
  return entry ? entry->text : nullptr;
}

const wchar_t* CTextTable::GetTextAt(int index) const {
  const Entry* entry = EntryAt(index);
  return entry ? entry->text : nullptr;
}

unsigned long CTextTable::GetTextIDByName(const wchar_t* name) const {
  const Entry* entry = FindEntry(&Entry::name, name);
  // An entry stored under ID 0 gives the same answer as a name that is not found.
  return entry ? entry->id : 0;
}

unsigned long CTextTable::GetTextIDByText(const wchar_t* text) const {
  const Entry* entry = FindEntry(&Entry::text, text);
  return entry ? entry->id : 0;
}

bool CTextTable::LoadTemplate(CMarkupNode* node) {
  // A table element without children counts as a failure. Entries already in the table are kept,
  // so loading adds to them and an ID present before keeps its old text.
  if (!node || !node->IsName(L"Table") || !node->HasChildren()) return false;
  for (CMarkupNode child = node->GetChild(); child.IsValid(); child = child.GetSibling()) {
    // A refused entry (a repeated ID, or ID 0 without a name) is skipped.
    Add(CKivString::GetDoubleWordValue(child.GetAttributeValue(L"id"), 0), child.GetAttributeValue(L"name"),
        child.GetAttributeValue(L"text"));
  }
  // True even when every child was refused; GetCount tells what was kept.
  return true;
}

bool CTextTable::LoadTemplate(const wchar_t* xml) {
  CMarkup markup;
  if (!xml || !markup.LoadFromXmlBuffer(xml)) return false;
  CMarkupNode root = markup.GetRoot();
  return LoadTemplate(&root);
}

}  // namespace KivLib
