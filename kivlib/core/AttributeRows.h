// The attribute tables of windows and controls: a static array of rows, each an exact,
// case-sensitive name and the function that applies (or reads) that attribute on its owner.
#pragma once

#include <cstddef>
#include <cwchar>

namespace KivLib {

// Runs the `apply` of the row named exactly `name` with the value; false when no row has the name.
template <class Row, std::size_t N, class Owner>
bool ApplyAttributeRow(const Row (&rows)[N], Owner& owner, const wchar_t* name, const wchar_t* value) {
  for (const Row& row : rows) {
    if (::wcscmp(row.name, name) == 0) {
      row.apply(owner, value);
      return true;
    }
  }
  return false;
}

}  // namespace KivLib
