// The real calls behind setup's seams, and their replacement by tests.
#include <new>

#include "setup/MainFrame.h"

using KivLib::CKivString;
using KivLib::CResourceManager;

namespace {

CKivString OwnModulePath() { return CResourceManager::GetInstanceFile(); }

bool FindSkinResource(HINSTANCE instance, const void*& data, DWORD& size) {
  HRSRC found = ::FindResourceW(instance, MAKEINTRESOURCEW(kSkinResourceId), L"ZIP");
  HGLOBAL loaded = found ? ::LoadResource(instance, found) : nullptr;
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  if (!bytes) return false;
  data = bytes;
  size = ::SizeofResource(instance, found);
  return true;
}

DWORD TempPath(DWORD length, wchar_t* buffer) { return ::GetTempPathW(length, buffer); }

// RtlGenRandom, exported by name only; XP has it. Without it the value still changes per call,
// and the folder is made only when it is new, so a guessed name cannot be planted beforehand.
DWORD RandomValue() {
  typedef BOOLEAN(WINAPI * GenRandomFn)(PVOID, ULONG);
  static GenRandomFn generate = [] {
    HMODULE advapi = ::GetModuleHandleW(L"advapi32.dll");
    if (!advapi) advapi = ::LoadLibraryW(L"advapi32.dll");
    return advapi ? reinterpret_cast<GenRandomFn>(
                        reinterpret_cast<void*>(::GetProcAddress(advapi, "SystemFunction036")))
                  : nullptr;
  }();
  DWORD value = 0;
  if (generate && generate(&value, sizeof(value))) return value;
  LARGE_INTEGER counter = {};
  ::QueryPerformanceCounter(&counter);
  return ::GetTickCount() ^ counter.LowPart ^ (::GetCurrentProcessId() << 16);
}

BYTE* AllocatePayload(size_t size) { return new (std::nothrow) BYTE[size ? size : 1]; }

const tagSETUPSEAMS kRealSeams = {OwnModulePath, FindSkinResource, TempPath, RandomValue, AllocatePayload};
tagSETUPSEAMS g_seams = kRealSeams;

template <typename Member>
void Replace(Member& target, Member standIn) {
  if (standIn) target = standIn;
}

}  // namespace

const tagSETUPSEAMS& CMainFrame::SetupSeams() { return g_seams; }

void CMainFrame::SetSetupSeams(const tagSETUPSEAMS* seams) {
  g_seams = kRealSeams;
  if (!seams) return;
  Replace(g_seams.modulePath, seams->modulePath);
  Replace(g_seams.findSkin, seams->findSkin);
  Replace(g_seams.tempPath, seams->tempPath);
  Replace(g_seams.randomValue, seams->randomValue);
  Replace(g_seams.allocatePayload, seams->allocatePayload);
}
