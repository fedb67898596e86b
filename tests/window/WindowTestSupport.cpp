/*
 * Registers the loading of msimg32 with googletest and gives tests scratch folders and whole-file
 * reads and writes through Win32 calls. File failures come back as values, not exceptions, so a
 * test can compare them directly.
 */
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

namespace kivtest {

namespace {

// The programs load msimg32 at start-up and the memory DC finds AlphaBlend and GradientFill in
// the loaded module; this test program does the same before any test runs.
struct Msimg32Environment : testing::Environment {
  void SetUp() override { ::LoadLibraryW(L"msimg32.dll"); }
};
// The initializer registers the environment before main runs; googletest takes ownership and
// deletes it.
[[maybe_unused]] testing::Environment* const kMsimg32 =
    testing::AddGlobalTestEnvironment(new Msimg32Environment);

// The folder must end in a backslash, because the wildcard and the file names are appended
// directly.
void RemoveFolder(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW((folder + L"*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name != L"." && name != L"..") ::DeleteFileW((folder + name).c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
  }
  ::RemoveDirectoryW(folder.c_str());
}

}  // namespace

TempFolder::TempFolder() {
  static unsigned serial = 0;
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  // The process id separates concurrent runs and the serial separates folders within one: process
  // 812's second folder is kivbmp-812-2.
  m_path = std::wstring(temp) + L"kivbmp-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
           std::to_wstring(++serial) + L"\\";
  ::CreateDirectoryW(m_path.c_str(), nullptr);
}

TempFolder::~TempFolder() { RemoveFolder(m_path); }

std::string ReadWholeFile(const std::wstring& path) {
  HANDLE file =
      ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // Every failed open gives this text, while an empty file gives an empty string.
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes(::GetFileSize(file, nullptr), '\0');
  DWORD got = 0;
  if (!bytes.empty()) ::ReadFile(file, &bytes[0], DWORD(bytes.size()), &got, nullptr);
  ::CloseHandle(file);
  // Drops the zero padding after a short read.
  bytes.resize(got);
  return bytes;
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      ::WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
  ::CloseHandle(file);
  return ok;
}

}  // namespace kivtest
