// Code the programs load at run time comes from the system folder only. A DLL named by its bare
// file name is looked for first beside the program, and setup runs elevated from the user's
// downloads, where any file of that name may lie: every DLL the library and the programs load by
// name is loaded here, by its full path in the system folder, and the delay-loaded imports of the
// programs go through the same call.
#pragma once

#include "kivlib/core/Platform.h"

struct DelayLoadInfo;

namespace KivLib {

// The first thing a program does: later searches by bare name look in the system folder only
// (SetDefaultDllDirectories, where the system has it), or at least no longer in the current
// folder (SetDllDirectoryW with an empty text, before that); both are looked up by name. Also
// sends the delay-loaded imports through LoadSystemLibrary. False when neither call was found.
bool SecureDllSearch();
// The notice hook of the runtime's delay-load helper that SecureDllSearch installs: the DLL a
// delay-load record names is loaded through LoadSystemLibrary, and a record whose DLL is not in the
// system folder is left naming that folder's file, which the helper's own load then cannot find;
// the helper never searches for it by its bare name.
FARPROC WINAPI DelayLoadNotice(unsigned notice, DelayLoadInfo* info);
// The DLL file name (no folder) loaded from the system folder by its full path; null when it is
// not there or the name holds a folder. A loaded module is found again and not loaded twice.
HMODULE LoadSystemLibrary(const wchar_t* name);
// The same for the narrow names of the delay-load records.
HMODULE LoadSystemLibrary(const char* name);
// A function of a system DLL, the DLL loaded as above; null when either is missing.
FARPROC SystemFunction(const wchar_t* library, const char* function);
template <typename Function>
Function SystemFunctionAs(const wchar_t* library, const char* function) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(SystemFunction(library, function)));
}

}  // namespace KivLib
