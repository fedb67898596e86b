// A DLL planted beside one of the programs under the name of a system DLL that the program loads:
// loaded, it leaves the file "planted-ran" beside itself, so a test sees that its code ran inside
// the program.
#include "kivlib/core/Platform.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(instance, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return TRUE;
  wchar_t* cut = path + length;
  while (cut > path && cut[-1] != L'\\') --cut;
  const wchar_t mark[] = L"planted-ran";
  if (size_t(cut - path) + sizeof(mark) / sizeof(wchar_t) > MAX_PATH) return TRUE;
  for (size_t i = 0; i < sizeof(mark) / sizeof(wchar_t); ++i) cut[i] = mark[i];
  HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  return TRUE;
}
