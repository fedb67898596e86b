// The attribute tables of windows and controls: a static array of rows, each an exact,
// case-sensitive name and the function that applies (or reads) that attribute on its owner.
#pragma once

#include <cstddef>
#include <cwchar>

namespace KivLib {

// One row of an owner's table of attribute setters.
template <class Owner>
struct tagATTRIBUTEROW {
  const wchar_t* name;
  void (*apply)(Owner&, const wchar_t*);
};

// The row named exactly `name`; null when no row has the name or there is no name.
template <class Row, std::size_t N>
const Row* FindAttributeRow(const Row (&rows)[N], const wchar_t* name) {
  if (!name) return nullptr;
  for (const Row& row : rows) {
    if (::wcscmp(row.name, name) == 0) return &row;
  }
  return nullptr;
}

// Runs the `apply` of the row named exactly `name` with the value; false when no row has the name
// or there is no name, so that the caller falls back to its base class.
template <class Row, std::size_t N, class Owner>
bool ApplyAttributeRow(const Row (&rows)[N], Owner& owner, const wchar_t* name, const wchar_t* value) {
  const Row* row = FindAttributeRow(rows, name);
  if (!row) return false;
  row->apply(owner, value);
  return true;
}

}  // namespace KivLib
