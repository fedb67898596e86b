// Shared by the installer's tests: where the build lays setup out, stand-ins for setup's seams
// that a test points at its own files, and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/ControlTestSupport.h"
#include "core/ResourceTestSupport.h"
#include "support/TestText.h"
#include "kivlib/core/FileBytes.h"
#include "kivlib/core/Hash.h"
#include "kivlib/core/RegKey.h"
#include "setup/FileInFolder.h"
#include "setup/FolderAccess.h"
#include "setup/FolderItems.h"
#include "setup/FolderTree.h"
#include "setup/HeldFolders.h"
#include "setup/MainFrame.h"
#include "setup/PathRules.h"

// Needs the Windows types first.
#include <sddl.h>

namespace setuptest {

// build/<arch>/setup\, beside the tests' own folder, ending in a backslash.
inline std::wstring BuiltSetupFolder() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  folder.erase(folder.find_last_of(L'\\') + 1);
  return folder + L"..\\setup\\";
}

// Whether path names a folder; a closing backslash may follow.
inline bool FolderExists(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Makes every folder of path that a backslash closes: the folders a file's path lies in, and a
// folder's own when its path ends in a backslash. True when the last of them is a folder.
inline bool MakeFolders(const std::wstring& path) {
  const size_t last = path.find_last_of(L'\\');
  if (last == std::wstring::npos) return false;
  for (size_t at = path.find(L'\\'); at <= last; at = path.find(L'\\', at + 1))
    ::CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
  return FolderExists(path.substr(0, last));
}

// What the seams below hand out; each test sets what it needs.
struct SeamState {
  // Also the file setup holds as its image's: its native name is given for the mapped one.
  std::wstring modulePath;
  std::string skin;
  bool skinFound = true;
  // Sizes asked of the payload allocator; with failAllocation it gives nothing.
  std::vector<size_t> allocations;
  bool failAllocation = false;
  bool watchAllocation = false;
  // The Windows version, the token's elevation, the local application data folder, the Run key and
  // the desktop, when set.
  int vistaOrLater = -1;
  int elevation = -1;
  bool localAppDataSet = false;
  std::wstring localAppData;
  long runKeyStatus = ERROR_SUCCESS;
  bool failRunKey = false;
  // The Run key handed out opened to read only, so that the value's write fails.
  bool readOnlyRunKey = false;
  long uninstallKeyStatus = ERROR_SUCCESS;
  bool failUninstallKey = false;
  bool desktopSet = false;
  std::wstring desktop;
  HRESULT (*createTaskService)(void** service) = nullptr;
  // With watchStarts, the direct starts are kept instead of made; each one succeeds.
  bool watchStarts = false;
  std::vector<std::wstring> startedFiles;
  std::vector<std::wstring> startedFolders;
  bool profileSet = false;
  std::wstring profile;
  // The digest setup was packed with; with digestSet and no digest, setup was never packed.
  bool digestSet = false;
  std::string digest;
  // With fakeClock, time passes only in the pauses setup asks for, which are kept.
  bool fakeClock = false;
  DWORD now = 0;
  std::vector<DWORD> pauses;
};

inline SeamState& Seams() {
  static SeamState state;
  return state;
}

inline KivLib::CKivString FakeModulePath() { return Seams().modulePath.c_str(); }
// The native form of a drive path, its two question marks apart so that no trigraph is read.
inline KivLib::CKivString FakeImageFileName() {
  return (L"\\?"
          L"?\\" +
          Seams().modulePath)
      .c_str();
}
inline bool FakeSkin(HINSTANCE, const void*& data, DWORD& size) {
  if (!Seams().skinFound) return false;
  data = Seams().skin.data();
  size = DWORD(Seams().skin.size());
  return true;
}

inline BYTE* FakeAllocate(size_t size) {
  Seams().allocations.push_back(size);
  return Seams().failAllocation ? nullptr : new BYTE[size ? size : 1];
}

inline bool FakeVistaOrLater() { return Seams().vistaOrLater == 1; }
inline SetupElevation FakeElevation() { return SetupElevation(Seams().elevation); }
inline KivLib::CKivString FakeLocalAppData() { return Seams().localAppData.c_str(); }
inline long FakeOpenRunKey(CRegKey& key, const wchar_t* path) {
  if (Seams().readOnlyRunKey) return ::RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key.m_hKey);
  return Seams().runKeyStatus;
}
inline BOOL FakeShellExecute(SHELLEXECUTEINFOW* start) {
  Seams().startedFiles.push_back(start->lpFile ? start->lpFile : L"(null)");
  Seams().startedFolders.push_back(start->lpDirectory ? start->lpDirectory : L"(null)");
  start->hInstApp = reinterpret_cast<HINSTANCE>(33);
  start->hProcess = nullptr;
  return TRUE;
}
inline long FakeOpenUninstallKey(CRegKey&, const wchar_t*) { return Seams().uninstallKeyStatus; }
inline KivLib::CKivString FakeDesktop() { return Seams().desktop.c_str(); }
inline KivLib::CKivString FakeProfile() { return Seams().profile.c_str(); }
inline bool FakePackedDigest(BYTE* digest) {
  const std::string& packed = Seams().digest;
  if (packed.size() != size_t(KivLib::HASH::kSHA256Size)) return false;
  memcpy(digest, packed.data(), packed.size());
  return true;
}

inline DWORD FakeTickCount() { return Seams().now; }
inline void FakePause(DWORD milliseconds) {
  Seams().pauses.push_back(milliseconds);
  Seams().now += milliseconds;
}

// The SHA-256 of bytes, as bytes: what the packer writes into setup for its payload.
inline std::string Sha256(const std::string& bytes) {
  unsigned char digest[KivLib::HASH::kSHA256Size] = {};
  if (!KivLib::HASH::MakeSHA256(bytes.data(), bytes.size(), digest)) return std::string();
  return std::string(reinterpret_cast<const char*>(digest), sizeof(digest));
}

// The bytes of a ZIP archive of the items, made through a file in folder.
inline std::string ZipBytes(const std::wstring& folder, const std::vector<kivtest::ZipItem>& items) {
  const std::wstring path = folder + L"\\zip-bytes.tmp";
  const std::string bytes = kivtest::WriteZip(path, items) ? kivtest::ReadBytes(path) : std::string();
  ::DeleteFileW(path.c_str());
  return bytes;
}

// A stand-in setup.exe with the archive appended as the packer appends it: its length, big-endian,
// and the magic follow it.
inline std::string Packed(const std::string& archive) {
  const uint32_t n = uint32_t(archive.size());
  const std::string trailer = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
  return "MZ" + archive + trailer + "KIVRCZIP";
}

// Installs the stand-ins that a test filled in and puts the real calls back at its end. A member
// left empty keeps the real call.
class ScopedSeams {
 public:
  ScopedSeams() { Seams() = SeamState(); }
  ~ScopedSeams() {
    CMainFrame::SetSetupSeams(nullptr);
    Seams() = SeamState();
  }
  ScopedSeams(const ScopedSeams&) = delete;
  ScopedSeams& operator=(const ScopedSeams&) = delete;
  // Call after filling Seams().
  void Install() {
    const SeamState& state = Seams();
    tagSETUPSEAMS seams = {};
    if (!state.modulePath.empty()) {
      seams.modulePath = FakeModulePath;
      seams.imageFileName = FakeImageFileName;
    }
    if (!state.skin.empty() || !state.skinFound) seams.findSkin = FakeSkin;
    if (state.watchAllocation || state.failAllocation) seams.allocatePayload = FakeAllocate;
    if (state.vistaOrLater >= 0) seams.isVistaOrLater = FakeVistaOrLater;
    if (state.elevation >= 0) seams.elevation = FakeElevation;
    if (state.localAppDataSet) seams.localAppDataFolder = FakeLocalAppData;
    if (state.failRunKey || state.readOnlyRunKey) seams.openRunKey = FakeOpenRunKey;
    if (state.watchStarts) seams.shellExecute = FakeShellExecute;
    if (state.failUninstallKey) seams.openUninstallKey = FakeOpenUninstallKey;
    if (state.desktopSet) seams.desktopFolder = FakeDesktop;
    if (state.profileSet) seams.profileFolder = FakeProfile;
    if (state.digestSet || !state.digest.empty()) seams.packedDigest = FakePackedDigest;
    seams.createTaskService = state.createTaskService;
    if (state.fakeClock) {
      seams.tickCount = FakeTickCount;
      seams.pause = FakePause;
    }
    CMainFrame::SetSetupSeams(&seams);
  }
};

// A frame whose install state the tests set directly, and whose close is only recorded.
class OpenFrame : public CMainFrame {
 public:
  using CMainFrame::m_bInstalled;
  using CMainFrame::m_pPathControl;
  using CMainFrame::m_pPayloadZip;
  using CMainFrame::m_pProgress;
  using CMainFrame::m_pProgressText;
  using CMainFrame::m_pTabPanel;
  using CMainFrame::m_strInstallFolder;
  ~OpenFrame() override { RemoveTempFolder(); }
  void Close(UINT code) override { closes.push_back(code); }
  // The folders a test works in, given to the frame: the install folder held from its drive's
  // root, as an install holds it, and a folder of the test's own where it may plant files that no
  // step must take, held until the frame goes and then removed.
  bool UseFolders(const std::wstring& temp, const std::wstring& install) {
    RemoveTempFolder();
    tempFolder_ = ::CreateFileW(temp.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | DELETE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    tempPath_ = temp.c_str();
    m_strInstallFolder = install.c_str();
    return tempFolder_ != INVALID_HANDLE_VALUE && (install.empty() || HoldInstallFolder(false));
  }
  // Removes the test's folder, and forgets it.
  void RemoveTempFolder() {
    if (tempFolder_ != INVALID_HANDLE_VALUE) {
      ::CloseHandle(tempFolder_);
      kivtest::RemoveTree(tempPath_.GetData());
    }
    tempFolder_ = INVALID_HANDLE_VALUE;
    tempPath_.Empty();
  }
  const KivLib::CKivString& GetTempFolder() const { return tempPath_; }
  // The payload an extraction would have left open: the archive's bytes in memory, which every
  // setup.ini step reads its items from.
  bool UsePayload(const std::string& archive) {
    ClosePayloadArchive();
    BYTE* bytes = new BYTE[archive.size() + 1];
    memcpy(bytes, archive.data(), archive.size());
    m_pPayloadZip = KeepPayload(bytes, DWORD(archive.size()));
    return m_pPayloadZip != nullptr;
  }
  std::vector<UINT> closes;

 private:
  HANDLE tempFolder_ = INVALID_HANDLE_VALUE;
  KivLib::CKivString tempPath_;
};

// The frame over the skin archive that the build embeds in setup, with its window.
class WizardWindow {
  // Before the frame, which reads from it until it goes.
  std::string skin_;

 public:
  WizardWindow() {
    skin_ = kivtest::ReadBytes(BuiltSetupFolder() + L"generated\\setup-skin.zip");
    frame.SetResourceZip(skin_.data(), unsigned(skin_.size()));
    frame.CreateWizardWindow();
  }
  ~WizardWindow() {
    if (frame.GetHWND()) ::DestroyWindow(frame.GetHWND());
    // The frame posts the quit of its message loop when it goes.
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message != WM_QUIT) ::DispatchMessageW(&message);
    }
  }
  WizardWindow(const WizardWindow&) = delete;
  WizardWindow& operator=(const WizardWindow&) = delete;
  bool Ready() const { return !skin_.empty() && frame.GetHWND() != nullptr; }
  template <typename T>
  T* Find(const wchar_t* name, const wchar_t* interfaceName) {
    KivLib::CControlUI* control = frame.FindControlFromNameMap(name);
    return control ? static_cast<T*>(control->GetInterface(interfaceName)) : nullptr;
  }

  OpenFrame frame;
};

// Points the user's TEMP (TMP and TEMP, which GetTempPathW reads) at path for as long as it
// lives, so that a test sees what lands there, or that nothing can.
class ScopedTemp {
 public:
  explicit ScopedTemp(const std::wstring& path) {
    for (int i = 0; i < 2; ++i) {
      wchar_t value[MAX_PATH] = {};
      const DWORD length = ::GetEnvironmentVariableW(kNames[i], value, MAX_PATH);
      had_[i] = length > 0 && length < MAX_PATH;
      saved_[i] = had_[i] ? value : L"";
      ::SetEnvironmentVariableW(kNames[i], path.c_str());
    }
    // What every check of TEMP rests on: the system's own call now answers the path, so whatever
    // a step put in the user's TEMP would land there.
    wchar_t now[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, now);
    EXPECT_EQ(path, std::wstring(now, length <= MAX_PATH ? length : 0));
  }
  ~ScopedTemp() {
    for (int i = 0; i < 2; ++i) ::SetEnvironmentVariableW(kNames[i], had_[i] ? saved_[i].c_str() : nullptr);
  }
  ScopedTemp(const ScopedTemp&) = delete;
  ScopedTemp& operator=(const ScopedTemp&) = delete;

 private:
  static constexpr const wchar_t* kNames[2] = {L"TMP", L"TEMP"};
  bool had_[2] = {};
  std::wstring saved_[2];
};

// A press over the middle of a button, as the mouse makes it, once its page is laid out.
inline void PressButton(CMainFrame& frame, const wchar_t* name) {
  const HWND window = frame.GetHWND();
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  KivLib::CControlUI* button = frame.FindControlFromNameMap(name);
  ASSERT_NE(nullptr, button) << kivtest::Text(name);
  const RECT place = button->GetRect();
  const LPARAM at = MAKELPARAM((place.left + place.right) / 2, (place.top + place.bottom) / 2);
  ::SendMessageW(window, WM_MOUSEMOVE, 0, at);
  ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageW(window, WM_LBUTTONUP, 0, at);
}

// A current-user registry value kept aside and put back at the end of a test.
class SavedValue {
 public:
  SavedValue(const wchar_t* key, const wchar_t* name) : key_(key), name_(name) {
    existed_ = Read(key_.c_str(), name_.c_str(), value_);
  }
  ~SavedValue() {
    if (existed_)
      Write(key_.c_str(), name_.c_str(), value_.c_str());
    else
      Delete(key_.c_str(), name_.c_str());
  }
  SavedValue(const SavedValue&) = delete;
  SavedValue& operator=(const SavedValue&) = delete;

  static bool Read(const wchar_t* key, const wchar_t* name, std::wstring& value) {
    wchar_t data[1024] = {};
    DWORD size = sizeof(data) - sizeof(wchar_t);
    DWORD type = 0;
    if (::RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, &type, data, &size) != ERROR_SUCCESS)
      return false;
    value = data;
    return true;
  }
  static void Write(const wchar_t* key, const wchar_t* name, const wchar_t* value) {
    HKEY opened = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr) !=
        ERROR_SUCCESS)
      return;
    ::RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                     DWORD((wcslen(value) + 1) * sizeof(wchar_t)));
    ::RegCloseKey(opened);
  }
  static void Delete(const wchar_t* key, const wchar_t* name) {
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_ALL_ACCESS, &opened) != ERROR_SUCCESS) return;
    ::RegDeleteValueW(opened, name);
    ::RegCloseKey(opened);
  }

 private:
  std::wstring key_, name_, value_;
  bool existed_ = false;
};

constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kUninstallKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillmere";

// The user's swap between a check and the use: the folder a check opens is renamed away and
// another takes its name, standing for a junction to wherever they like; the files in it stand for
// what lies there. Wine makes no junctions, so a plain folder plays it: the move is what matters.
// Set Swapped() to the folder, and install SwapOnCheck as the link checks' attribute reader; the
// swap is tried once. With SwappedAbove() set, that folder above it is moved instead, and the
// look-alike made under the old names: the checked folder's name then leads elsewhere although it
// is held, as it would were it made a junction where it stands.
inline std::wstring& Swapped() {
  static std::wstring path;
  return path;
}
inline std::wstring& SwappedAbove() {
  static std::wstring path;
  return path;
}
inline DWORD SwapOnCheck(HANDLE item, LPCWSTR path) {
  std::wstring& swapped = Swapped();
  if (!swapped.empty() && _wcsicmp(path, swapped.c_str()) == 0) {
    const std::wstring moved = SwappedAbove().empty() ? swapped : SwappedAbove();
    if (::MoveFileW(moved.c_str(), (moved + L".away").c_str())) {
      MakeFolders(swapped + L"\\inner\\");
      kivtest::WriteBytes(swapped + L"\\victim.txt", "v");
      kivtest::WriteBytes(swapped + L"\\inner\\victim.txt", "v");
    }
    swapped.clear();
    SwappedAbove().clear();
  }
  BY_HANDLE_FILE_INFORMATION information;
  return ::GetFileInformationByHandle(item, &information) ? information.dwFileAttributes
                                                          : INVALID_FILE_ATTRIBUTES;
}

// Owners and access lists of folders, by path ending in a backslash, in the security descriptor
// language, for the checks that read them through a held folder's handle: Wine keeps no lists of
// its own. A folder not named has an administrators-only list, as Program Files has; one named
// with an empty text has a list that cannot be read.
constexpr wchar_t kAdministratorsOnly[] = L"O:BAD:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";
inline std::vector<std::pair<std::wstring, std::wstring>>& AccessLists() {
  static std::vector<std::pair<std::wstring, std::wstring>> lists;
  return lists;
}
inline DWORD ListedSecurity(HANDLE, LPCWSTR path, PSID* owner, PACL* dacl, PSECURITY_DESCRIPTOR* descriptor) {
  const wchar_t* text = kAdministratorsOnly;
  for (const auto& listed : AccessLists())
    if (_wcsicmp(listed.first.c_str(), path) == 0) text = listed.second.c_str();
  if (!*text) return ERROR_ACCESS_DENIED;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(text, SDDL_REVISION_1, descriptor, nullptr)) {
    ADD_FAILURE() << "no descriptor for " << kivtest::Narrow(text);
    return ::GetLastError();
  }
  BOOL present = FALSE, defaulted = FALSE;
  ::GetSecurityDescriptorOwner(*descriptor, owner, &defaulted);
  ::GetSecurityDescriptorDacl(*descriptor, &present, dacl, &defaulted);
  if (!present) *dacl = nullptr;
  return ERROR_SUCCESS;
}
// Puts the lists above in place of the folders' own for as long as it lives.
class ScopedAccessLists {
 public:
  ScopedAccessLists() {
    static const tagFOLDERTREEFUNCS functions = {nullptr, nullptr, ListedSecurity};
    SetFolderTreeFunctions(&functions);
  }
  ~ScopedAccessLists() {
    SetFolderTreeFunctions(nullptr);
    AccessLists().clear();
  }
  ScopedAccessLists(const ScopedAccessLists&) = delete;
  ScopedAccessLists& operator=(const ScopedAccessLists&) = delete;
};

inline std::vector<std::wstring> Messages(const kivtest::ExpectMessageBoxes& boxes) {
  std::vector<std::wstring> texts;
  for (const kivtest::RecordedBox& box : boxes.Boxes()) texts.push_back(box.message);
  return texts;
}

}  // namespace setuptest
