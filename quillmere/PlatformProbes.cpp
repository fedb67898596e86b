#include "quillmere/PlatformProbes.h"

#include "kivlib/core/Platform.h"

bool IsVistaOrLater() {
  OSVERSIONINFOEXW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  info.dwMajorVersion = 6;
  info.dwMinorVersion = 0;
  DWORDLONG mask = 0;
  mask = ::VerSetConditionMask(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
  mask = ::VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
  return ::VerifyVersionInfoW(&info, VER_MAJORVERSION | VER_MINORVERSION, mask) != FALSE;
}

bool IsWindows10OrLater() {
  typedef void(WINAPI * VersionNumbersFn)(DWORD*, DWORD*, DWORD*);
  HMODULE ntdll = ::LoadLibraryW(L"ntdll.dll");
  if (!ntdll) return false;
  DWORD major = 0, minor = 0, build = 0;
  auto numbers = reinterpret_cast<VersionNumbersFn>(
      reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetNtVersionNumbers")));
  if (numbers) numbers(&major, &minor, &build);
  ::FreeLibrary(ntdll);
  return major >= 10;
}
