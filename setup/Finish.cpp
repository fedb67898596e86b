// The finish step: the uninstall entry, the Run value, the desktop shortcut and the start of the
// installed program, then the clean-up and the close.
#include <vector>

#include "kivlib/basic/CheckBoxUI.h"
#include "kivlib/core/RegKey.h"
#include "kivlib/core/SystemMessageBox.h"
#include "setup/FileInFolder.h"
#include "setup/MainFrame.h"
#include "setup/SetupTexts.h"

using KivLib::CKivString;

namespace {

const wchar_t kUninstallKeyPath[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillmere";
const wchar_t kRunKeyPath[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kUninstallerName[] = L"uninst.exe";
const wchar_t kShortcutName[] = L"Dalvenor.lnk";

bool WriteText(HKEY key, const wchar_t* name, const wchar_t* text) {
  const DWORD bytes = static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t));
  return ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes) == ERROR_SUCCESS;
}

}  // namespace

bool CMainFrame::IsBoxTicked(const wchar_t* name, bool& found) {
  found = false;
  if (!GetPaintManager()->GetRootControl()) return false;
  KivLib::CControlUI* control = FindControlFromNameMap(name);
  auto* box = control ? static_cast<KivLib::CCheckBoxUI*>(control->GetInterface(L"CheckBox")) : nullptr;
  if (!box) return false;
  found = true;
  return box->IsSelected();
}

bool CMainFrame::RegisterUninstall() {
  CRegKey key;
  if (SetupSeams().openUninstallKey(key, kUninstallKeyPath) != ERROR_SUCCESS) return false;
  const CKivString uninstaller = m_strInstallFolder + kUninstallerName;
  // Every value is tried; one missing leaves an entry Windows cannot uninstall with.
  bool written = WriteText(key.m_hKey, L"DisplayIcon", uninstaller);
  written = WriteText(key.m_hKey, L"UninstallString", Quoted(uninstaller)) && written;
  written = WriteText(key.m_hKey, L"DisplayName", L"多功能Dalvenor") && written;
  written = WriteText(key.m_hKey, L"DisplayVersion", L"1.0.0") && written;
  written = WriteText(key.m_hKey, L"Publisher", L"Tarnwick") && written;
  return written;
}

namespace {

// The shortcut's bytes as the shell link saves them, without a file: setup writes them itself.
bool SaveToMemory(IShellLinkW* link, std::vector<BYTE>& bytes) {
  IPersistStream* persist = nullptr;
  if (FAILED(link->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)))) return false;
  IStream* stream = nullptr;
  bool saved =
      SUCCEEDED(::CreateStreamOnHGlobal(nullptr, TRUE, &stream)) && SUCCEEDED(persist->Save(stream, TRUE));
  HGLOBAL memory = nullptr;
  if (saved && SUCCEEDED(::GetHGlobalFromStream(stream, &memory))) {
    STATSTG status = {};
    const BYTE* data = static_cast<const BYTE*>(::GlobalLock(memory));
    saved = data && SUCCEEDED(stream->Stat(&status, STATFLAG_NONAME)) && status.cbSize.HighPart == 0;
    if (saved) bytes.assign(data, data + status.cbSize.LowPart);
    if (data) ::GlobalUnlock(memory);
  } else {
    saved = false;
  }
  if (stream) stream->Release();
  persist->Release();
  return saved;
}

}  // namespace

bool CMainFrame::CreateDesktopShortcut() {
  // The desktop is the user's shell folder: it counts only inside their profile folder, walked
  // from there and held, and the shortcut is written through that hold. A link planted under the
  // shortcut's name, or anywhere on the way, means no shortcut, as when it cannot be made.
  CKivString profile, below;
  CHeldFolders desktop;
  const CKivString folder = SetupSeams().desktopFolder();
  if (folder.IsEmpty() || !SplitAtProfile(folder, profile, below) ||
      desktop.Hold(profile, below, true, false) != CHeldFolders::kHeld || desktop.IsLinkInside(kShortcutName))
    return false;
  IShellLinkW* link = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
    return false;
  std::vector<BYTE> bytes;
  CFileInFolder file;
  const bool made = SUCCEEDED(link->SetPath(m_strInstallFolder + kProgramName)) &&
                    SaveToMemory(link, bytes) && file.Create(desktop.Folder(), kShortcutName) &&
                    file.Write(bytes.data(), DWORD(bytes.size())) && file.Commit();
  link->Release();
  return made;
}

bool CMainFrame::WriteRunValue(bool autorun) {
  CRegKey key;
  return SetupSeams().openRunKey(key, kRunKeyPath) == ERROR_SUCCESS &&
         WriteText(key.m_hKey, L"Quillmere",
                   autorun ? Quoted(m_strInstallFolder + kProgramName) : CKivString());
}

void CMainFrame::StartInstalledProgram() {
  // Elevated, setup hands the start to the Task Scheduler, which starts the program as the user
  // without elevation; a task that could not be registered starts nothing and is said as a
  // direct start that failed. Whatever version Windows answers, setup's token never starts it.
  if (GetSetupElevation() == kRunsElevated) {
    m_bStartTaskRegistered = CreateStartTask(m_strInstallFolder);
    if (!m_bStartTaskRegistered)
      KivLib::ShowSystemMessageBox(nullptr, setuptexts::kStartFailed, kSetupMessageTitle, MB_ICONERROR);
    return;
  }
  // The installed file itself, by its full path: a bare name would leave the choice of program to
  // the shell's search.
  const CKivString program = Quoted(m_strInstallFolder + kProgramName);
  SHELLEXECUTEINFOW start = {};
  start.cbSize = sizeof(start);
  start.fMask = SEE_MASK_NOCLOSEPROCESS;
  start.lpFile = program;
  start.lpParameters = L"";
  start.lpDirectory = m_strInstallFolder;
  start.nShow = SW_SHOW;
  SetupSeams().shellExecute(&start);
  if (start.hProcess) ::CloseHandle(start.hProcess);
  if (reinterpret_cast<INT_PTR>(start.hInstApp) <= 32)
    KivLib::ShowSystemMessageBox(nullptr, setuptexts::kStartFailed, kSetupMessageTitle, MB_ICONERROR);
}

bool CMainFrame::FinishInstall() {
  // Nothing below reaches the install folder's items; the installed program, started here, may
  // list its folder as it likes.
  m_installHold.Release();
  // Reached through the cancel button after a failed install: nothing was installed, so nothing
  // is registered or started.
  if (m_bInstalled) {
    // Without its entry the program could not be uninstalled: the step ends, with the window open
    // on its page, and may be tried again with another click.
    if (!RegisterUninstall()) {
      ShowMessage(setuptexts::kUninstallNotRegistered, kSetupMessageError);
      return false;
    }
    // Each failure below ends the step the same way: said, with the window open on its page, so
    // that it may be tried again (or the box cleared) with another click.
    bool found = false;
    const bool autorun = IsBoxTicked(L"CHECK_STARTUP_RUN", found);
    if (found && !WriteRunValue(autorun)) {
      ShowMessage(setuptexts::kRunValueNotWritten, kSetupMessageError);
      return false;
    }
    if (IsBoxTicked(L"CHECK_DESKTOP_LINK", found) && !CreateDesktopShortcut()) {
      ShowMessage(setuptexts::kShortcutNotMade, kSetupMessageError);
      return false;
    }
    if (IsBoxTicked(L"CHECK_RUN_APP", found)) StartInstalledProgram();
  }
  Close(kSetupCloseCode);
  return true;
}
