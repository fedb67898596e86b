#include "kivlib/core/FileBytes.h"

#include <new>

namespace KivLib {

bool ReadFileBytes(const wchar_t* path, BYTE*& data, DWORD& size, DWORD spare) {
  if (!path || !*path) return false;
  HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD high = 0;
  const DWORD length = ::GetFileSize(file, &high);
  // Sizes are 32-bit throughout the loaders; a file they cannot describe is not read at all.
  if (length == 0 || length == INVALID_FILE_SIZE || high != 0 || length > MAXDWORD - spare) {
    ::CloseHandle(file);
    return false;
  }
  BYTE* buffer = new (std::nothrow) BYTE[length + spare];
  if (!buffer) {
    ::CloseHandle(file);
    return false;
  }
  DWORD total = 0;
  while (total < length) {
    DWORD got = 0;
    if (!::ReadFile(file, buffer + total, length - total, &got, nullptr) || got == 0) break;
    total += got;
  }
  ::CloseHandle(file);
  if (total < length) {
    delete[] buffer;
    data = nullptr;
    size = 0;
    return false;
  }
  for (DWORD i = 0; i < spare; ++i) buffer[length + i] = 0;
  data = buffer;
  size = length;
  return true;
}

}  // namespace KivLib
