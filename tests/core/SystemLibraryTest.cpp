#include <gtest/gtest.h>

#include <string>

#include "core/ResourceTestSupport.h"
#include "kivlib/core/SystemLibrary.h"

// Needs the Windows types first; it includes no Windows header itself.
#include <delayimp.h>

namespace {

// The planted DLL the build makes beside the test programs: loaded, it leaves "planted-ran" beside
// itself.
std::wstring PlantedDll() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  folder.erase(folder.find_last_of(L'\\') + 1);
  return folder + L"planted\\msimg32.dll";
}

// A delayed import of a DLL that is not in the system folder, where a search by its bare name would
// find one: the system-folder load fails, and the load the runtime's helper makes next with the
// record (as it does whenever the hook returns nothing) finds nothing either. Where Windows cannot
// make the search safe, that search would look beside the program first; the DLL directory stands
// for that folder here.
TEST(SystemLibrary, ADelayedDllMissingFromTheSystemFolderIsNeverSearchedFor) {
  kivtest::ScratchFolder folder;
  ASSERT_TRUE(::CopyFileW(PlantedDll().c_str(), (folder / L"kivplanted.dll").c_str(), FALSE));
  ASSERT_TRUE(::SetDllDirectoryW(folder.Path().c_str()));
  // The control: a load by the bare name finds the plant through the DLL directory, so a hook that
  // left the record naming it bare would load it below.
  HMODULE control = ::LoadLibraryW(L"kivplanted.dll");
  ASSERT_TRUE(control);
  ::FreeLibrary(control);
  ASSERT_TRUE(::DeleteFileW((folder / L"planted-ran").c_str()));
  struct Case {
    const char* dll;
    bool loads;
  };
  const Case cases[] = {{"kivplanted.dll", false}, {"version.dll", true}};
  for (const Case& c : cases) {
    DelayLoadInfo record = {};
    record.cb = sizeof(record);
    record.szDll = c.dll;
    HMODULE module = reinterpret_cast<HMODULE>(KivLib::DelayLoadNotice(dliNotePreLoadLibrary, &record));
    EXPECT_EQ(c.loads, module != nullptr) << c.dll;
    if (!module) module = ::LoadLibraryA(record.szDll);
    EXPECT_EQ(c.loads, module != nullptr) << c.dll;
    if (module && !c.loads) ::FreeLibrary(module);
  }
  ::SetDllDirectoryW(nullptr);
  EXPECT_FALSE(kivtest::PathExists(folder / L"planted-ran"));
}

}  // namespace
