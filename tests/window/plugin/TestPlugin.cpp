// One plug-in DLL for the window's plug-in tests, built in variants that differ in name, in their
// answer to IsPluginSupport and in which of these functions their .def file exports. Each call is
// appended to the environment variable KIVPLUGINLOG as "<name>.<call> ", so that a test sees the
// order of calls across DLLs, even after a DLL has been unloaded.
#include <cwchar>

#include "kivlib/core/Platform.h"

#define WIDE_TEXT(text) L##text
#define WIDE(text) WIDE_TEXT(text)

namespace {

const wchar_t kName[] = WIDE(PLUGIN_NAME);

void LogCall(const wchar_t* call) {
  wchar_t log[2048];
  DWORD length = GetEnvironmentVariableW(L"KIVPLUGINLOG", log, 2048);
  if (length >= 2048 - 64) length = 0;
  log[length] = 0;
  wcscat(log, kName);
  wcscat(log, L".");
  wcscat(log, call);
  wcscat(log, L" ");
  SetEnvironmentVariableW(L"KIVPLUGINLOG", log);
}

}  // namespace

// Plain C calls, as the window looks them up.
extern "C" {

int GetPluginVer() { return 3; }

unsigned char GetPluginType() { return 1; }

const wchar_t* GetPluginName() { return kName; }

void PluginStartup() { LogCall(L"startup"); }

void PluginShutdown() { LogCall(L"shutdown"); }

bool IsPluginSupport(const wchar_t* text, DWORD value) {
  LogCall(L"support");
  return PLUGIN_SUPPORTS && wcscmp(text, L"cal") == 0 && value == 7;
}

}  // extern "C"
