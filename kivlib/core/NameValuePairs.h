// Lists of owned attribute pairs: a CKivPtrArray whose entries are tagUINAMEVALUE records, each
// record and both of its texts owned by the list's holder. Templates and menu items keep the
// attributes they hand on in such lists.
#pragma once

#include "kivlib/core/KivArray.h"

namespace KivLib {

// A new record holding copies of both texts; a null or empty value is kept as an empty text, so
// that a stored pair always has a value to hand on. Null for an empty name or without memory.
tagUINAMEVALUE* NewNameValue(const wchar_t* name, const wchar_t* value);
void FreeNameValue(tagUINAMEVALUE* pair);
// False, with nothing kept, when the record cannot be made or the list cannot grow.
bool AppendNameValue(CKivPtrArray& pairs, const wchar_t* name, const wchar_t* value);
tagUINAMEVALUE* NameValueAt(const CKivPtrArray& pairs, int index);
// Null outside the range.
const wchar_t* NameAt(const CKivPtrArray& pairs, int index);
const wchar_t* ValueAt(const CKivPtrArray& pairs, int index);
// The index of the first (or last) pair with exactly that name, -1 when none.
int FindNameValue(const CKivPtrArray& pairs, const wchar_t* name, bool last = false);
void FreeAllNameValues(CKivPtrArray& pairs);

}  // namespace KivLib
