// One key under HKEY_CURRENT_USER, opened in the registry view of the processor Windows runs on;
// the handle is closed when the object goes.
#pragma once

#include "kivlib/core/Platform.h"

class CRegKey {
 public:
  typedef void(WINAPI* NativeSystemInfoFn)(LPSYSTEM_INFO);
  typedef NativeSystemInfoFn (*NativeSystemInfoLookup)();

  CRegKey();
  CRegKey(const CRegKey&) = delete;
  CRegKey& operator=(const CRegKey&) = delete;
  virtual ~CRegKey();

  // Creates or opens the key; answers the registry status. A path longer than 199 characters
  // is refused with ERROR_INVALID_PARAMETER.
  long Create(const wchar_t* path);
  // Reads the value "Quillmere" (at most 99 characters) into out, which holds 199 characters;
  // out is left as it was when the read fails.
  long ReadValue(wchar_t* out);

  // KEY_ALL_ACCESS, with the 64-bit view on an AMD64 or IA64 processor.
  static REGSAM ChooseAccess();
  // Whether Windows runs on an AMD64 or IA64 processor; false without GetNativeSystemInfo.
  static bool HasNative64BitProcessor();
  // Tests replace how GetNativeSystemInfo is found; null restores the lookup in kernel32.
  static void SetNativeSystemInfoLookup(NativeSystemInfoLookup lookup);

  HKEY m_hKey;
  wchar_t m_szPath[200];
};
