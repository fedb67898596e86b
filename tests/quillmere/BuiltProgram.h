// Where the build lays the program out: build/<arch>/quillmere, beside the tests' own folder.
#pragma once

#include <string>

#include "kivlib/core/Platform.h"

namespace quillmeretest {

// Absolute, ending in a backslash: the resource manager puts its own root before relative paths.
inline std::wstring BuiltProgramFolder() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  folder.erase(folder.find_last_of(L'\\') + 1);
  return folder + L"..\\quillmere\\";
}

}  // namespace quillmeretest
