// A list of (name, value, ID) records offered to list-like controls as their data. Records keep
// their order of insertion; duplicates are allowed.
#pragma once

#include "kivlib/core/KivArray.h"

namespace KivLib {

class CNameValueDataSource : public CKivBaseClass {
 public:
  CNameValueDataSource();
  CNameValueDataSource(const CNameValueDataSource&) = delete;
  CNameValueDataSource& operator=(const CNameValueDataSource&) = delete;
  // Not virtual: nothing deletes a derived source through this class.
  ~CNameValueDataSource();

  bool Add(const wchar_t* name, const wchar_t* value, unsigned long id);
  void RemoveAll();

  // Of the first record with that ID.
  const wchar_t* GetName(unsigned long id) const;
  const wchar_t* GetValue(unsigned long id) const;
  // Of the first record whose value (or name) equals the text exactly; a null or empty text
  // matches a record without one.
  const wchar_t* GetName(const wchar_t* value) const;
  const wchar_t* GetValue(const wchar_t* name) const;
  unsigned long GetID(const wchar_t* name) const;

  unsigned long GetIDAt(int index) const;
  const wchar_t* GetNameAt(int index) const;
  const wchar_t* GetValueAt(int index) const;
  int GetCount() const;

  // Hooks for derived sources; this one keeps its order.
  virtual void SortDataByID();
  virtual void SortDataByName();
  virtual void SortDataByValue();

 private:
  struct Record {
    wchar_t* name;
    wchar_t* value;
    unsigned long id;
  };

  Record* RecordAt(int index) const;
  Record* FindByID(unsigned long id) const;
  Record* FindByText(wchar_t* Record::*field, const wchar_t* text) const;

  CKivPtrArray m_aRecords;
};

}  // namespace KivLib
