// The real calls behind setup's seams, and their replacement by tests.
#include <new>
#include <vector>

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

// The bytes belong to the loaded module: they stay valid while it is loaded and must not be freed.
// When the resource cannot be found or loaded, data and size keep what the caller put in them.
bool FindSkinResource(HINSTANCE instance, const void*& data, DWORD& size) {
  HRSRC found = ::FindResourceW(instance, MAKEINTRESOURCEW(kSkinResourceId), L"ZIP");
  HGLOBAL loaded = found ? ::LoadResource(instance, found) : nullptr;
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  if (!bytes) return false;
  data = bytes;
  size = ::SizeofResource(instance, found);
  return true;
}

// psapi's GetMappedFileNameW on the image's first byte: the name of the file the loader mapped,
// as the system keeps it for the mapping, in the native form ("\Device\HarddiskVolume2\...").
CKivString ImageFileName() {
  typedef DWORD(WINAPI * GetMappedNameFn)(HANDLE, LPVOID, LPWSTR, DWORD);
  // Looked up on the first call only; a null result is kept too, and every later call then returns
  // an empty name.
  static const GetMappedNameFn get =
      KivLib::SystemFunctionAs<GetMappedNameFn>(L"psapi.dll", "GetMappedFileNameW");
  // The longest native name there is.
  constexpr DWORD kNameChars = 32768;
  // 32768 wide characters take 64 KB, so the buffer lives on the heap rather than the stack.
  std::vector<wchar_t> name(kNameChars, 0);
  const DWORD length =
      get ? get(::GetCurrentProcess(), CResourceManager::m_hInstance, name.data(), kNameChars) : 0;
  // A length that fills the whole buffer may mean a cut-off name, so it counts as no name at all.
  if (length == 0 || length >= kNameChars) return CKivString();
  return CKivString(name.data(), int(length));
}

// TokenElevation exists from Vista on; older systems answer the question as an unknown one.
SetupElevation ReadTokenElevation() {
  HANDLE token = nullptr;
  // A token that cannot be opened says nothing about elevation, so the stricter answer is given.
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return kRunsElevated;
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  const BOOL answered = ::GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &size);
  // Read before CloseHandle, which may change the thread's last error.
  const DWORD error = answered ? ERROR_SUCCESS : ::GetLastError();
  ::CloseHandle(token);
  if (answered) return elevation.TokenIsElevated ? kRunsElevated : kRunsUnelevated;
  // Any other failure could hide an elevated token: it is taken for one.
  return error == ERROR_INVALID_PARAMETER || error == ERROR_INVALID_FUNCTION ? kNoElevationOnSystem
                                                                             : kRunsElevated;
}

// Gives null instead of throwing when memory runs out. A size of 0 still yields one byte, so null
// means failure and nothing else.
BYTE* AllocatePayload(size_t size) { return new (std::nothrow) BYTE[size ? size : 1]; }

// The parts are compared in order, major version first, and a later part counts only when those
// before it are equal: 6.1 and 10.0 pass, 5.1 fails whatever its service pack.
bool VersionIsVistaOrLater() {
  OSVERSIONINFOEXW version = {};
  version.dwOSVersionInfoSize = sizeof(version);
  version.dwMajorVersion = 6;
  version.dwMinorVersion = 0;
  version.wServicePackMajor = 0;
  version.wServicePackMinor = 0;
  ULONGLONG condition = 0;
  // Each call returns the mask with one more comparison added, so the result has to be fed into
  // the next.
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
  // The last argument, FALSE, keeps the call from creating a missing desktop folder.
  if (!::SHGetSpecialFolderPathW(nullptr, folder, CSIDL_DESKTOPDIRECTORY, FALSE)) return CKivString();
  return CKivString(folder);
}

BOOL ShellExecute(SHELLEXECUTEINFOW* start) { return ::ShellExecuteExW(start); }

// COM must already be initialised on the calling thread. On success the caller owns the reference
// in service and releases it.
HRESULT CreateTaskService(void** service) {
  return ::CoCreateInstance(kTaskSchedulerClassId, nullptr, CLSCTX_INPROC_SERVER, __uuidof(ITaskService),
                            service);
}

// Wraps to 0 after about 49.7 days, so compare times by unsigned subtraction, which stays right
// across one wrap.
DWORD TickCount() { return ::GetTickCount(); }
void Pause(DWORD milliseconds) { ::Sleep(milliseconds); }

// userenv's GetUserProfileDirectoryW.
CKivString ProfileFolder() {
  typedef BOOL(WINAPI * GetProfileFn)(HANDLE, LPWSTR, LPDWORD);
  static const GetProfileFn get =
      KivLib::SystemFunctionAs<GetProfileFn>(L"userenv.dll", "GetUserProfileDirectoryW");
  HANDLE token = nullptr;
  // get is tested first, so no token is opened, and none left to close, when the function is not
  // there.
  if (!get || !::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return CKivString();
  wchar_t folder[MAX_PATH + 1] = {};
  DWORD size = MAX_PATH;
  const BOOL found = get(token, folder, &size);
  ::CloseHandle(token);
  return found ? CKivString(folder) : CKivString();
}

// Filled by position: the entries must keep the order of the struct's fields, and two of the same
// type can be swapped without a compile error. OpenUserKey stands twice because the run key and
// the uninstall key can be replaced separately.
const tagSETUPSEAMS kRealSeams = {
    OwnModulePath,         FindSkinResource,   ImageFileName,     AllocatePayload,
    VersionIsVistaOrLater, ReadTokenElevation, LocalAppData,      OpenUserKey,
    OpenUserKey,           DesktopFolder,      CreateTaskService, ShellExecute,
    ProfileFolder,         ReadPackedDigest,   TickCount,         Pause};
tagSETUPSEAMS g_seams = kRealSeams;

// Both parameters share one type, so a replacement with another signature does not compile. A null
// one leaves the target as it is.
template <typename Member>
void Replace(Member& target, Member standIn) {
  if (standIn) target = standIn;
}

}  // namespace

// A reference to the live table, not a copy: a later SetSetupSeams shows through it.
const tagSETUPSEAMS& CMainFrame::SetupSeams() { return g_seams; }

// Starts again from the real calls, so replacements from an earlier call do not linger, and null
// restores them all. A new field needs its own Replace line, or its replacement is ignored.
void CMainFrame::SetSetupSeams(const tagSETUPSEAMS* seams) {
  g_seams = kRealSeams;
  if (!seams) return;
  Replace(g_seams.modulePath, seams->modulePath);
  Replace(g_seams.findSkin, seams->findSkin);
  Replace(g_seams.imageFileName, seams->imageFileName);
  Replace(g_seams.allocatePayload, seams->allocatePayload);
  Replace(g_seams.isVistaOrLater, seams->isVistaOrLater);
  Replace(g_seams.elevation, seams->elevation);
  Replace(g_seams.localAppDataFolder, seams->localAppDataFolder);
  Replace(g_seams.openRunKey, seams->openRunKey);
  Replace(g_seams.openUninstallKey, seams->openUninstallKey);
  Replace(g_seams.desktopFolder, seams->desktopFolder);
  Replace(g_seams.createTaskService, seams->createTaskService);
  Replace(g_seams.shellExecute, seams->shellExecute);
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
  // Compared without regard to case. Both paths are normalized first, so with the closing
  // separator in place a profile C:\Users\Ann does not match C:\Users\Anna.
  if (normal.GetLength() < profile.GetLength() ||
      ::_wcsnicmp(normal, profile, size_t(profile.GetLength())) != 0)
    return false;
  // For the profile C:\Users\Ann and the folder C:\Users\Ann\AppData\Local this leaves the
  // AppData\Local part; for the profile folder itself it is empty.
  below = normal.Mid(profile.GetLength());
  return true;
}

bool IsVistaOrLater() { return CMainFrame::SetupSeams().isVistaOrLater(); }

// Asks the seam anew on each call and keeps no answer, so a replaced seam takes effect at once.
SetupElevation GetSetupElevation() { return CMainFrame::SetupSeams().elevation(); }
