// Removes a registry key the tests made, with everything below it. The shipped 32-bit build's
// headers stop at XP, which has no RegDeleteTree, so the tests walk the tree themselves.
#pragma once

#include "kivlib/core/Platform.h"

namespace kivtest {

// True once the key is gone, whoever removed it. A child that stays (another program made it
// again, or it cannot be deleted) ends the walk: it would stay the first child for ever, and the
// walk would spin on it at full speed.
inline bool DeleteKeyTree(HKEY parent, const wchar_t* path) {
  HKEY key = nullptr;
  const LONG opened = ::RegOpenKeyExW(parent, path, 0, KEY_READ | KEY_WRITE, &key);
  if (opened != ERROR_SUCCESS) return opened == ERROR_FILE_NOT_FOUND;
  wchar_t child[256];
  DWORD length = 256;
  // Always the first child: deleting it moves the next one to index 0.
  while (::RegEnumKeyExW(key, 0, child, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
         DeleteKeyTree(key, child)) {
    length = 256;
  }
  ::RegCloseKey(key);
  const LONG deleted = ::RegDeleteKeyW(parent, path);
  return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

}  // namespace kivtest
