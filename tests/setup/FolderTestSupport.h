// Shared by the tests of setup's folder services: a scratch folder per test, folders opened as
// another program holds them, and stand-ins for the links Wine cannot make.
#pragma once

#include <string>
#include <vector>

#include "SetupTestSupport.h"
#include "setup/FolderItems.h"

namespace foldertest {

class FolderFilesTest : public testing::Test {
 protected:
  kivtest::ScratchFolder folder_;
};

// A folder opened by its path as another program would hold it: sharing everything, so that the
// test may still move it.
inline HANDLE OpenFolderShared(const std::wstring& path, DWORD access) {
  return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Wine reports no reparse points: the paths in linked stand for the junctions and links a user
// planted, and report so through the handle the checks open on them. Every removal is recorded;
// a removed link takes nothing of its target with it, so a stand-in is moved aside, through the
// handle it was to be removed with.
struct Planted {
  std::vector<std::wstring> linked;
  std::vector<std::wstring> calls;
  std::wstring aside;
};
inline Planted*& PlantedNow() {
  static Planted* planted = nullptr;
  return planted;
}

inline bool IsPlanted(const std::wstring& path) {
  for (const std::wstring& link : PlantedNow()->linked)
    if (_wcsicmp(link.c_str(), path.c_str()) == 0) return true;
  return false;
}
inline DWORD PlantedAttributes(HANDLE item, LPCWSTR path) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!::GetFileInformationByHandle(item, &information)) return INVALID_FILE_ATTRIBUTES;
  return IsPlanted(path) ? information.dwFileAttributes | FILE_ATTRIBUTE_REPARSE_POINT
                         : information.dwFileAttributes;
}
inline bool SetThroughHandle(HANDLE item, void* information, ULONG size, FILE_INFORMATION_CLASS kind) {
  const auto set = reinterpret_cast<NTSETINFORMATIONFILE>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtSetInformationFile")));
  IO_STATUS_BLOCK io = {};
  return set && set(item, &io, information, size, kind) >= 0;
}
// Moves a planted link's stand-in into the aside folder, under its own name.
inline bool MoveAside(HANDLE item, LPCWSTR path) {
  const std::wstring from(path);
  ::CreateDirectoryW(PlantedNow()->aside.c_str(), nullptr);
  const std::wstring target = L"\\??\\" + PlantedNow()->aside + from.substr(from.find_last_of(L'\\'));
  std::vector<BYTE> buffer(offsetof(FILE_RENAME_INFORMATION, FileName) +
                           (target.size() + 1) * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = ULONG(target.size() * sizeof(wchar_t));
  memcpy(rename->FileName, target.data(), target.size() * sizeof(wchar_t));
  return SetThroughHandle(item, rename, ULONG(buffer.size()), FileRenameInformation);
}
inline bool RecordedRemove(HANDLE item, LPCWSTR path) {
  PlantedNow()->calls.push_back(std::wstring(L"remove ") + path);
  if (IsPlanted(path)) return MoveAside(item, path);
  NATIVE_FILE_DISPOSITION_INFORMATION disposition = {TRUE};
  return SetThroughHandle(item, &disposition, sizeof(disposition), FileDispositionInformation);
}

class PlantedLinks {
 public:
  explicit PlantedLinks(Planted& planted) {
    PlantedNow() = &planted;
    const tagFOLDERTREEFUNCS functions = {PlantedAttributes, RecordedRemove, nullptr};
    SetFolderTreeFunctions(&functions);
  }
  ~PlantedLinks() {
    SetFolderTreeFunctions(nullptr);
    PlantedNow() = nullptr;
  }
};

}  // namespace foldertest
