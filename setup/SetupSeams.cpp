// The real calls behind setup's seams, and their replacement by tests.
#include <new>

#include "kivlib/core/RegKey.h"
#include "kivlib/core/SystemLibrary.h"
#include "kivlib/core/UserDataPath.h"
#include "setup/MainFrame.h"
#include "setup/PathRules.h"
#include "setup/TaskScheduler.h"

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
  static GenRandomFn generate = KivLib::SystemFunctionAs<GenRandomFn>(L"advapi32.dll", "SystemFunction036");
  DWORD value = 0;
  if (generate && generate(&value, sizeof(value))) return value;
  LARGE_INTEGER counter = {};
  ::QueryPerformanceCounter(&counter);
  return ::GetTickCount() ^ counter.LowPart ^ (::GetCurrentProcessId() << 16);
}

BYTE* AllocatePayload(size_t size) { return new (std::nothrow) BYTE[size ? size : 1]; }

bool VersionIsVistaOrLater() {
  OSVERSIONINFOEXW version = {};
  version.dwOSVersionInfoSize = sizeof(version);
  version.dwMajorVersion = 6;
  version.dwMinorVersion = 0;
  version.wServicePackMajor = 0;
  version.wServicePackMinor = 0;
  ULONGLONG condition = 0;
  condition = ::VerSetConditionMask(condition, VER_MAJORVERSION, VER_GREATER_EQUAL);
  condition = ::VerSetConditionMask(condition, VER_MINORVERSION, VER_GREATER_EQUAL);
  condition = ::VerSetConditionMask(condition, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
  condition = ::VerSetConditionMask(condition, VER_SERVICEPACKMINOR, VER_GREATER_EQUAL);
  return ::VerifyVersionInfoW(
             &version, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR | VER_SERVICEPACKMINOR,
             condition) != FALSE;
}

CKivString LocalAppData() { return KivLib::GetLocalAppDataPath(); }

// Opens or creates a key of the current user's.
long OpenUserKey(CRegKey& key, const wchar_t* path) { return key.Create(path); }

CKivString DesktopFolder() {
  wchar_t folder[MAX_PATH + 1] = {};
  if (!::SHGetSpecialFolderPathW(nullptr, folder, CSIDL_DESKTOPDIRECTORY, FALSE)) return CKivString();
  return CKivString(folder);
}

HRESULT CreateTaskService(void** service) {
  return ::CoCreateInstance(kTaskSchedulerClassId, nullptr, CLSCTX_INPROC_SERVER, __uuidof(ITaskService),
                            service);
}

DWORD TickCount() { return ::GetTickCount(); }
void Pause(DWORD milliseconds) { ::Sleep(milliseconds); }

// userenv's GetUserProfileDirectoryW.
CKivString ProfileFolder() {
  typedef BOOL(WINAPI * GetProfileFn)(HANDLE, LPWSTR, LPDWORD);
  static const GetProfileFn get =
      KivLib::SystemFunctionAs<GetProfileFn>(L"userenv.dll", "GetUserProfileDirectoryW");
  HANDLE token = nullptr;
  if (!get || !::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return CKivString();
  wchar_t folder[MAX_PATH + 1] = {};
  DWORD size = MAX_PATH;
  const BOOL found = get(token, folder, &size);
  ::CloseHandle(token);
  return found ? CKivString(folder) : CKivString();
}

const tagSETUPSEAMS kRealSeams = {
    OwnModulePath,         FindSkinResource, TempPath,         RandomValue, AllocatePayload,
    VersionIsVistaOrLater, LocalAppData,     OpenUserKey,      OpenUserKey, DesktopFolder,
    CreateTaskService,     ProfileFolder,    ReadPackedDigest, TickCount,   Pause};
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
  Replace(g_seams.isVistaOrLater, seams->isVistaOrLater);
  Replace(g_seams.localAppDataFolder, seams->localAppDataFolder);
  Replace(g_seams.openRunKey, seams->openRunKey);
  Replace(g_seams.openUninstallKey, seams->openUninstallKey);
  Replace(g_seams.desktopFolder, seams->desktopFolder);
  Replace(g_seams.createTaskService, seams->createTaskService);
  Replace(g_seams.profileFolder, seams->profileFolder);
  Replace(g_seams.packedDigest, seams->packedDigest);
  Replace(g_seams.tickCount, seams->tickCount);
  Replace(g_seams.pause, seams->pause);
}

bool CMainFrame::SplitAtProfile(const CKivString& folder, CKivString& profile, CKivString& below) {
  profile = SetupSeams().profileFolder();
  if (profile.IsEmpty()) return false;
  NormalizeFolderPath(profile);
  CKivString normal(folder);
  NormalizeFolderPath(normal);
  if (normal.GetLength() < profile.GetLength() ||
      ::_wcsnicmp(normal, profile, size_t(profile.GetLength())) != 0)
    return false;
  below = normal.Mid(profile.GetLength());
  return true;
}

bool IsVistaOrLater() { return CMainFrame::SetupSeams().isVistaOrLater(); }
