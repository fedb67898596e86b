/*
 * Asks the shell for the local application-data folder and appends the programs' own subfolder,
 * passing an empty result through unchanged.
 */
#include "kivlib/core/UserDataPath.h"

namespace KivLib {

namespace {

bool IsSeparator(wchar_t ch) { return ch == L'\\' || ch == L'/'; }

}  // namespace

CKivString GetUserDataPath() {
  const CKivString base = GetLocalAppDataPath();
  return base.IsEmpty() ? base : MakeUserDataPath(base);
}

CKivString GetLocalAppDataPath() {
  LPITEMIDLIST items = nullptr;
  if (FAILED(::SHGetSpecialFolderLocation(nullptr, CSIDL_LOCAL_APPDATA, &items)) || !items)
    return CKivString();
  wchar_t folder[MAX_PATH] = {};
  BOOL found = ::SHGetPathFromIDListW(items, folder);
  ::CoTaskMemFree(items);
  // The item list is already freed here, so neither way out leaks it.
  if (!found || folder[0] == 0) return CKivString();
  return CKivString(folder);
}

CKivString MakeUserDataPath(const wchar_t* base) {
  CKivString path(base);
  // "C:\Data" gains a separator, while "C:\Data\" and "C:\Data/" stay as they are.
  if (!IsSeparator(path.GetLast())) path += L'\\';
  path += L"VEROZO\\Quillmere\\";
  return path;
}

}  // namespace KivLib
