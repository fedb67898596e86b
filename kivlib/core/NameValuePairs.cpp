/*
 * Builds, searches and frees lists of owned name and value texts. Records are made by NewNameValue
 * and released by FreeNameValue; AppendNameValue adds no null entry, and FindNameValue relies on
 * that when it reads each entry's name directly.
 */
#include "kivlib/core/NameValuePairs.h"

#include <climits>
#include <new>

namespace KivLib {

tagUINAMEVALUE* NewNameValue(const wchar_t* name, const wchar_t* value) {
  if (CKivBaseClass::IsBufferEmpty(name)) return nullptr;
  auto* pair = new (std::nothrow) tagUINAMEVALUE;
  if (!pair) return nullptr;
  CKivBaseClass::SetTextBuffer(&pair->name, name);
  CKivBaseClass::SetTextBuffer(&pair->value, value ? value : L"", UINT_MAX);
  // Either copy may have failed; the record is then released whole, so a caller gets both texts or
  // null.
  if (pair->name && pair->value) return pair;
  FreeNameValue(pair);
  return nullptr;
}

void FreeNameValue(tagUINAMEVALUE* pair) {
  if (!pair) return;
  CKivBaseClass::ReleaseBuffer(&pair->name);
  CKivBaseClass::ReleaseBuffer(&pair->value);
  delete pair;
}

bool AppendNameValue(CKivPtrArray& pairs, const wchar_t* name, const wchar_t* value) {
  tagUINAMEVALUE* pair = NewNameValue(name, value);
  // FreeNameValue ignores null, so one path below serves both failures: no record made, or a
  // record the list refused.
  if (pair && pairs.Add(pair)) return true;
  FreeNameValue(pair);
  return false;
}

tagUINAMEVALUE* NameValueAt(const CKivPtrArray& pairs, int index) {
  return static_cast<tagUINAMEVALUE*>(pairs.GetAt(index));
}

const wchar_t* NameAt(const CKivPtrArray& pairs, int index) {
  const tagUINAMEVALUE* pair = NameValueAt(pairs, index);
  return pair ? pair->name : nullptr;
}

const wchar_t* ValueAt(const CKivPtrArray& pairs, int index) {
  const tagUINAMEVALUE* pair = NameValueAt(pairs, index);
  return pair ? pair->value : nullptr;
}

int FindNameValue(const CKivPtrArray& pairs, const wchar_t* name, bool last) {
  if (CKivBaseClass::IsBufferEmpty(name)) return -1;
  int found = -1;
  for (int i = 0; i < pairs.GetSize(); ++i) {
    if (!CKivBaseClass::IsTextEqual(NameValueAt(pairs, i)->name, name)) continue;
    // With names a, b, a, a search for a stops at 0, or runs on to 2 when last is set.
    found = i;
    if (!last) break;
  }
  return found;
}

void FreeAllNameValues(CKivPtrArray& pairs) {
  for (int i = 0; i < pairs.GetSize(); ++i) FreeNameValue(NameValueAt(pairs, i));
  pairs.Empty();
}

}  // namespace KivLib
