/*
 * Keeps a list of records, each with a name, a value and an id, and looks up one part from
 * another. Every search walks the list from the front and takes the first hit, so a later
 * duplicate stays hidden behind an earlier one. The array holds plain pointers, and this class
 * frees each record and its two texts.
 */
#include "kivlib/core/NameValueDataSource.h"

#include <new>

namespace KivLib {

CNameValueDataSource::CNameValueDataSource() {}

CNameValueDataSource::~CNameValueDataSource() { RemoveAll(); }

CNameValueDataSource::Record* CNameValueDataSource::RecordAt(int index) const {
  return static_cast<Record*>(m_aRecords.GetAt(index));
}

CNameValueDataSource::Record* CNameValueDataSource::FindByID(unsigned long id) const {
  for (int i = 0; i < m_aRecords.GetSize(); ++i) {
    if (RecordAt(i)->id == id) return RecordAt(i);
  }
  return nullptr;
}

// The member pointer picks the text to compare, so names and values share one search.
// GetValue(nullptr) therefore answers the value of the first record that has no name.
CNameValueDataSource::Record* CNameValueDataSource::FindByText(wchar_t* Record::*field,
                                                               const wchar_t* text) const {
  // Stored texts are never empty, so an empty text asks for a record without the field.
  if (IsBufferEmpty(text)) text = nullptr;
  for (int i = 0; i < m_aRecords.GetSize(); ++i) {
    if (IsTextEqual(RecordAt(i)->*field, text)) return RecordAt(i);
  }
  return nullptr;
}

// Ids are not checked for duplicates: after adding "a" and then "b" with id 7, GetName(7) answers
// "a".
bool CNameValueDataSource::Add(const wchar_t* name, const wchar_t* value, unsigned long id) {
  auto* record = new (std::nothrow) Record{nullptr, nullptr, id};
  if (!record) return false;
  SetTextBuffer(&record->name, name);
  SetTextBuffer(&record->value, value);
  if (m_aRecords.Add(record)) return true;
  // The list did not take the record, so it is still owned here. Its texts go first, being
  // reachable only through it.
  ReleaseBuffer(&record->name);
  ReleaseBuffer(&record->value);
  delete record;
  return false;
}

void CNameValueDataSource::RemoveAll() {
  for (int i = 0; i < m_aRecords.GetSize(); ++i) {
    Record* record = RecordAt(i);
    ReleaseBuffer(&record->name);
    ReleaseBuffer(&record->value);
    delete record;
  }
  // Emptied last, because the loop reads the records from the array.
  m_aRecords.Empty();
}

const wchar_t* CNameValueDataSource::GetName(unsigned long id) const {
  const Record* record = FindByID(id);
  return record ? record->name : nullptr;
}

// Null means either that no record has the id or that the record has no value.
const wchar_t* CNameValueDataSource::GetValue(unsigned long id) const {
  const Record* record = FindByID(id);
  return record ? record->value : nullptr;
}

const wchar_t* CNameValueDataSource::GetName(const wchar_t* value) const {
  const Record* record = FindByText(&Record::value, value);
  return record ? record->name : nullptr;
}

const wchar_t* CNameValueDataSource::GetValue(const wchar_t* name) const {
  const Record* record = FindByText(&Record::name, name);
  return record ? record->value : nullptr;
}

// A record may itself have the id 0, so 0 does not prove that the name is absent.
unsigned long CNameValueDataSource::GetID(const wchar_t* name) const {
  const Record* record = FindByText(&Record::name, name);
  return record ? record->id : 0;
}

unsigned long CNameValueDataSource::GetIDAt(int index) const {
  const Record* record = RecordAt(index);
  return record ? record->id : 0;
}

const wchar_t* CNameValueDataSource::GetNameAt(int index) const {
  const Record* record = RecordAt(index);
  return record ? record->name : nullptr;
}

const wchar_t* CNameValueDataSource::GetValueAt(int index) const {
  const Record* record = RecordAt(index);
  return record ? record->value : nullptr;
}

int CNameValueDataSource::GetCount() const { return m_aRecords.GetSize(); }

void CNameValueDataSource::SortDataByID() {}
void CNameValueDataSource::SortDataByName() {}
void CNameValueDataSource::SortDataByValue() {}

}  // namespace KivLib
