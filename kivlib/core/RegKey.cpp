/*
 * Opens one registry key for the current user and reads one fixed value from it. Create must
 * succeed before ReadValue has a key to query; it picks the registry view through ChooseAccess,
 * and the destructor closes whatever key is still held.
 */
#include "kivlib/core/RegKey.h"

#include <cwchar>

#include "kivlib/core/SystemLibrary.h"

namespace {

CRegKey::NativeSystemInfoFn LookUpNativeSystemInfo() {
  return KivLib::SystemFunctionAs<CRegKey::NativeSystemInfoFn>(L"kernel32.dll", "GetNativeSystemInfo");
}

CRegKey::NativeSystemInfoLookup g_lookUpNativeSystemInfo = LookUpNativeSystemInfo;

const wchar_t kValueName[] = L"Quillmere";
const DWORD kDeclaredValueBytes = 200;

}  // namespace

CRegKey::CRegKey() : m_hKey(nullptr), m_szPath() {}

CRegKey::~CRegKey() {
  if (m_hKey) {
    ::RegCloseKey(m_hKey);
    m_hKey = nullptr;
  }
}

void CRegKey::SetNativeSystemInfoLookup(NativeSystemInfoLookup lookup) {
  g_lookUpNativeSystemInfo = lookup ? lookup : LookUpNativeSystemInfo;
}

bool CRegKey::HasNative64BitProcessor() {
  // Looked up on each call, so a replaced lookup takes effect at once. GetNativeSystemInfo reports
  // the real processor even to a 32-bit process, which GetSystemInfo does not.
  NativeSystemInfoFn getNativeSystemInfo = g_lookUpNativeSystemInfo();
  if (!getNativeSystemInfo) return false;
  SYSTEM_INFO info = {};
  getNativeSystemInfo(&info);
  return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
         info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64;
}

REGSAM CRegKey::ChooseAccess() {
  return HasNative64BitProcessor() ? KEY_ALL_ACCESS | KEY_WOW64_64KEY : KEY_ALL_ACCESS;
}

long CRegKey::Create(const wchar_t* path) {
  // The old key and path go before the new path is checked, so a failed call leaves no key open.
  if (m_hKey) {
    ::RegCloseKey(m_hKey);
    m_hKey = nullptr;
  }
  wmemset(m_szPath, 0, sizeof(m_szPath) / sizeof(m_szPath[0]));
  const size_t maxChars = sizeof(m_szPath) / sizeof(m_szPath[0]) - 1;
  // The count stops at 200: a path of 199 characters passes and leaves room for the terminator,
  // one of 200 is refused.
  if (!path || wcsnlen(path, maxChars + 1) > maxChars) return ERROR_INVALID_PARAMETER;
  wcscpy(m_szPath, path);

  HKEY key = nullptr;
  LONG status = ::RegCreateKeyExW(HKEY_CURRENT_USER, m_szPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  ChooseAccess(), nullptr, &key, nullptr);
  if (status == ERROR_SUCCESS) m_hKey = key;
  return status;
}

long CRegKey::ReadValue(wchar_t* out) {
  // Room beyond the declared size stays zero, so a value stored without its terminator still
  // ends inside the buffer.
  wchar_t value[kDeclaredValueBytes / sizeof(wchar_t) + 2] = {};
  // In bytes: 100 characters, while the buffer has 102. Longer data fails with ERROR_MORE_DATA and
  // out stays untouched.
  DWORD size = kDeclaredValueBytes;
  LONG status =
      ::RegQueryValueExW(m_hKey, kValueName, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  if (status == ERROR_SUCCESS && out) wcscpy(out, value);
  return status;
}
