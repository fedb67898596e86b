// Removes a registry key the tests made, with everything below it. The shipped 32-bit build's
// headers stop at XP, which has no RegDeleteTree, so the tests walk the tree themselves.
#pragma once

#include "kivlib/core/Platform.h"

namespace kivtest {

inline void DeleteKeyTree(HKEY parent, const wchar_t* path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(parent, path, 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) return;
  wchar_t child[256];
  DWORD length = 256;
  // Always the first child: deleting it moves the next one to index 0.
  while (::RegEnumKeyExW(key, 0, child, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
    DeleteKeyTree(key, child);
    length = 256;
  }
  ::RegCloseKey(key);
  ::RegDeleteKeyW(parent, path);
}

}  // namespace kivtest
