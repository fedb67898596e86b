#include "kivlib/core/SystemLibrary.h"

#include <string.h>
#include <wchar.h>

// Needs the Windows types first; it includes no Windows header itself.
#include <delayimp.h>

namespace KivLib {

namespace {

// LOAD_LIBRARY_SEARCH_SYSTEM32, which the XP headers of the shipped build do not define.
constexpr DWORD kSearchSystemFolder = 0x00000800;

typedef BOOL(WINAPI* SETDEFAULTDLLDIRECTORIES)(DWORD);
typedef BOOL(WINAPI* SETDLLDIRECTORYW)(LPCWSTR);

template <typename Function>
Function KernelFunction(const char* name) {
  // kernel32 is mapped into every process before its first instruction: it is looked up, not
  // loaded.
  HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  return kernel ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(kernel, name)))
                : nullptr;
}

// The system folder with a closing backslash, read once.
const wchar_t* SystemFolder() {
  static wchar_t folder[MAX_PATH + 1] = {};
  static const bool read = [] {
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH - 1) {
      folder[0] = 0;
      return false;
    }
    if (folder[length - 1] != L'\\') {
      folder[length] = L'\\';
      folder[length + 1] = 0;
    }
    return true;
  }();
  return read ? folder : nullptr;
}

// The narrow full path of a DLL name in the system folder, kept per thread until its next call;
// a name that no load can find, without any search, when the path cannot be spelled.
const char* NarrowSystemPath(const char* name) {
  static thread_local char path[MAX_PATH];
  const wchar_t* folder = SystemFolder();
  const int folderBytes =
      folder ? ::WideCharToMultiByte(CP_ACP, 0, folder, -1, path, MAX_PATH, nullptr, nullptr) : 0;
  const size_t nameBytes = ::strlen(name);
  if (folderBytes <= 0 || size_t(folderBytes) + nameBytes > MAX_PATH || ::strpbrk(name, "\\/:"))
    return "\\\\?\\";
  ::memcpy(path + folderBytes - 1, name, nameBytes + 1);
  return path;
}

}  // namespace

FARPROC WINAPI DelayLoadNotice(unsigned notice, DelayLoadInfo* info) {
  if (notice != dliNotePreLoadLibrary || !info || !info->szDll) return nullptr;
  HMODULE module = LoadSystemLibrary(info->szDll);
  // The helper loads what the record names once the hook returns nothing. A bare name would be
  // searched for, beside the program first where the system cannot make the search safe: the
  // record names the system folder's file instead, and the helper's load fails with its
  // delay-load failure as when the DLL is missing.
  if (!module) info->szDll = NarrowSystemPath(info->szDll);
  return reinterpret_cast<FARPROC>(module);
}

bool SecureDllSearch() {
  __pfnDliNotifyHook2 = DelayLoadNotice;
  if (auto setDefault = KernelFunction<SETDEFAULTDLLDIRECTORIES>("SetDefaultDllDirectories")) {
    if (setDefault(kSearchSystemFolder)) return true;
  }
  auto setDirectory = KernelFunction<SETDLLDIRECTORYW>("SetDllDirectoryW");
  return setDirectory && setDirectory(L"");
}

HMODULE LoadSystemLibrary(const wchar_t* name) {
  const wchar_t* folder = SystemFolder();
  if (!folder || !name || !*name || ::wcschr(name, L'\\') || ::wcschr(name, L'/') || ::wcschr(name, L':'))
    return nullptr;
  const size_t folderLength = ::wcslen(folder);
  const size_t nameLength = ::wcslen(name);
  if (folderLength + nameLength >= MAX_PATH) return nullptr;
  wchar_t path[MAX_PATH] = {};
  ::memcpy(path, folder, folderLength * sizeof(wchar_t));
  ::memcpy(path + folderLength, name, nameLength * sizeof(wchar_t));
  // The full path asks for this file alone; one already loaded from it is found again.
  return ::LoadLibraryW(path);
}

HMODULE LoadSystemLibrary(const char* name) {
  wchar_t wide[MAX_PATH] = {};
  if (!name || !::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name, -1, wide, MAX_PATH)) return nullptr;
  return LoadSystemLibrary(wide);
}

FARPROC SystemFunction(const wchar_t* library, const char* function) {
  HMODULE module = LoadSystemLibrary(library);
  return module ? ::GetProcAddress(module, function) : nullptr;
}

}  // namespace KivLib
