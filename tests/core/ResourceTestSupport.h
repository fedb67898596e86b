// Shared by the resource manager, ZIP and INI tests: scratch folders on disk, whole-file reads
// and writes, archives written with minizip's writer, and a look inside the resource manager.
#pragma once

#include "kivlib/core/FileBytes.h"
#include "kivlib/core/ResourceManager.h"

#include <minizip/zip.h>
// After zip.h, which brings the declarations it builds on.
#include <minizip/iowin32.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

namespace KivLib {

struct ResourceManagerInspector {
  static CKivString ResolveParentSteps(const CKivString& path) {
    return CResourceManager::ResolveParentSteps(path);
  }
  static int OpenZipHandles() { return CResourceManager::CountOpenZipHandles(); }
  static int ChildManagers(const CResourceManager& parent) { return parent.m_aChildManagers.GetSize(); }
  static bool NamesDosDevice(const wchar_t* path) { return CResourceManager::NamesDosDevice(path); }

  using BodyReallocFunc = CResourceManager::BodyReallocFunc;
  using BodyFreeFunc = CResourceManager::BodyFreeFunc;
  using WriteFileFunc = KivLib::WriteFileFunc;
  static void SetWebBodyAllocator(BodyReallocFunc grow, BodyFreeFunc release) {
    CResourceManager::SetWebBodyAllocator(grow, release);
  }
  static long SetWebStallSeconds(long seconds) { return CResourceManager::SetWebStallSeconds(seconds); }
  // Frees a collected body with the allocator in place, as a caller would free it with free.
  static void ReleaseWebBody(char* data) { CResourceManager::ReleaseWebBody(data); }
  using WebLimitsWatcher = KivLib::WebLimitsWatcher;
  static WebLimitsWatcher SetWebLimitsWatcher(WebLimitsWatcher watcher) {
    return CResourceManager::SetWebLimitsWatcher(watcher);
  }
  static WriteFileFunc SetWebFileWriter(WriteFileFunc writer) { return SetFileWriteFunc(writer); }
  static int WebLibraryInits() { return CResourceManager::GetWebLibraryInitCount(); }
};

}  // namespace KivLib

namespace kivtest {

// Puts a counting allocator under the collected web bodies while it lives: it counts the bodies
// still alive and every growth, and refuses the growth of that number (0 refuses none), so that a
// test sees every body freed; the library's allocator is back whatever the test does.
class CountingWebBodies {
 public:
  explicit CountingWebBodies(int failingGrowth = 0) {
    FailingGrowth() = failingGrowth;
    Reset();
    KivLib::ResourceManagerInspector::SetWebBodyAllocator(Grow, Release);
  }
  ~CountingWebBodies() { KivLib::ResourceManagerInspector::SetWebBodyAllocator(nullptr, nullptr); }
  CountingWebBodies(const CountingWebBodies&) = delete;
  CountingWebBodies& operator=(const CountingWebBodies&) = delete;

  static void Reset() {
    Live() = 0;
    Growths() = 0;
  }
  static int LiveBodies() { return Live().load(); }
  static int GrowthCount() { return Growths().load(); }

 private:
  static std::atomic<int>& Live() {
    static std::atomic<int> count{0};
    return count;
  }
  static std::atomic<int>& Growths() {
    static std::atomic<int> count{0};
    return count;
  }
  static int& FailingGrowth() {
    static int number = 0;
    return number;
  }
  static void* Grow(void* block, size_t size) {
    if (++Growths() == FailingGrowth()) return nullptr;
    void* grown = realloc(block, size);
    if (grown && !block) ++Live();
    return grown;
  }
  static void Release(void* block) {
    if (block) --Live();
    free(block);
  }
};

// Records the limits that bounded web transfers hand libcurl while it lives.
class WatchedWebLimits {
 public:
  WatchedWebLimits() {
    Seen() = {};
    Count() = 0;
    old_ = KivLib::ResourceManagerInspector::SetWebLimitsWatcher(Watch);
  }
  ~WatchedWebLimits() { KivLib::ResourceManagerInspector::SetWebLimitsWatcher(old_); }
  WatchedWebLimits(const WatchedWebLimits&) = delete;
  WatchedWebLimits& operator=(const WatchedWebLimits&) = delete;

  // The limits of the last bounded transfer, and how many there were.
  static KivLib::tagWEBLIMITS Last() { return Seen(); }
  static int Transfers() { return Count().load(); }

 private:
  static KivLib::tagWEBLIMITS& Seen() {
    static KivLib::tagWEBLIMITS limits = {};
    return limits;
  }
  static std::atomic<int>& Count() {
    static std::atomic<int> count{0};
    return count;
  }
  static void Watch(const KivLib::tagWEBLIMITS& limits) {
    Seen() = limits;
    ++Count();
  }

  KivLib::ResourceManagerInspector::WebLimitsWatcher old_;
};

// Blocks in use on the C runtime's heap, which the heap texts, records, lists and cached objects
// all come from.
inline long BusyHeapBlocks() {
  _HEAPINFO info;
  info._pentry = nullptr;
  long count = 0;
  while (_heapwalk(&info) == _HEAPOK) {
    if (info._useflag == _USEDENTRY) ++count;
  }
  return count;
}

// Writers for the file writers' seam: one that fails every write as a full disk does, one that
// takes every byte but the last of each write and says so.
inline BOOL WINAPI FailingWrite(HANDLE, LPCVOID, DWORD, LPDWORD written, LPOVERLAPPED) {
  *written = 0;
  SetLastError(ERROR_DISK_FULL);
  return FALSE;
}

inline BOOL WINAPI ShortWrite(HANDLE file, LPCVOID data, DWORD size, LPDWORD written,
                              LPOVERLAPPED overlapped) {
  return WriteFile(file, data, size > 1 ? size - 1 : size, written, overlapped);
}

// Puts a writer under every file write while it lives.
class FileWriteSwap {
 public:
  explicit FileWriteSwap(KivLib::WriteFileFunc writer) : old_(KivLib::SetFileWriteFunc(writer)) {}
  ~FileWriteSwap() { KivLib::SetFileWriteFunc(old_); }
  FileWriteSwap(const FileWriteSwap&) = delete;
  FileWriteSwap& operator=(const FileWriteSwap&) = delete;

 private:
  KivLib::WriteFileFunc old_;
};

inline bool PathExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      bytes.empty() || (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                        written == bytes.size());
  CloseHandle(file);
  return ok;
}

inline std::string ReadBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes(GetFileSize(file, nullptr), '\0');
  DWORD got = 0;
  if (!bytes.empty()) ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr);
  CloseHandle(file);
  bytes.resize(got);
  return bytes;
}

inline void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(folder + name + L"\\");
      } else {
        SetFileAttributesW((folder + name).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW((folder + name).c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

// Every file and folder below a folder, as relative paths with '\', sorted.
// Lists through a handle that shares everything: Wine's FindFirstFileW shares no delete, so it
// could not list a folder that a program under test holds with delete access.
inline std::vector<std::wstring> ListTree(const std::wstring& folder, const std::wstring& prefix = L"") {
  std::vector<std::wstring> names;
  static const NTQUERYDIRECTORYFILE query = reinterpret_cast<NTQUERYDIRECTORYFILE>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryDirectoryFile")));
  HANDLE listed = CreateFileW((folder + prefix).c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (listed == INVALID_HANDLE_VALUE || !query) return names;
  std::vector<BYTE> buffer(64 * 1024);
  for (BOOLEAN restart = TRUE;; restart = FALSE) {
    IO_STATUS_BLOCK io = {};
    if (query(listed, nullptr, nullptr, nullptr, &io, buffer.data(), ULONG(buffer.size()),
              FileDirectoryInformation, FALSE, nullptr, restart) != 0)
      break;
    for (size_t at = 0;;) {
      const auto* entry = reinterpret_cast<const FILE_DIRECTORY_INFORMATION*>(buffer.data() + at);
      const std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") {
        names.push_back(prefix + name);
        if (entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          for (const std::wstring& inner : ListTree(folder, prefix + name + L"\\")) names.push_back(inner);
        }
      }
      if (!entry->NextEntryOffset) break;
      at += entry->NextEntryOffset;
    }
  }
  CloseHandle(listed);
  std::sort(names.begin(), names.end());
  return names;
}

// A fresh folder under the temp folder (a child of a fresh parent, so that tests can check what
// lands beside it), removed with everything in it at the end of the test. Paths end in '\'.
class ScratchFolder {
 public:
  ScratchFolder() {
    static unsigned serial = 0;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    wchar_t name[64];
    swprintf(name, 64, L"kivres-%lu-%u\\", GetCurrentProcessId(), ++serial);
    parent_ = std::wstring(temp) + name;
    path_ = parent_ + L"work\\";
    CreateDirectoryW(parent_.c_str(), nullptr);
    CreateDirectoryW(path_.c_str(), nullptr);
  }
  ~ScratchFolder() { RemoveTree(parent_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::wstring& Path() const { return path_; }
  const std::wstring& Parent() const { return parent_; }
  std::wstring operator/(const std::wstring& name) const { return path_ + name; }

 private:
  std::wstring parent_;
  std::wstring path_;
};

struct ZipItem {
  std::string name;
  std::string data;
  const char* password = nullptr;
  bool utf8Name = false;
  int method = Z_DEFLATED;
};

inline bool WriteZip(const std::wstring& path, const std::vector<ZipItem>& items) {
  zlib_filefunc64_def functions;
  fill_win32_filefunc64W(&functions);
  zipFile zip = zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
  if (!zip) return false;
  bool ok = true;
  for (const ZipItem& item : items) {
    zip_fileinfo info{};
    const uLong crc =
        crc32(0, reinterpret_cast<const Bytef*>(item.data.data()), static_cast<uInt>(item.data.size()));
    ok = ok &&
         zipOpenNewFileInZip4_64(zip, item.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, item.method,
                                 Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                 item.password, crc, 0, item.utf8Name ? 0x800 : 0, 0) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zip, item.data.data(), static_cast<unsigned>(item.data.size())) == ZIP_OK;
    ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
  }
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

}  // namespace kivtest
