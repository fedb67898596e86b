// The finish step: the uninstall entry, the Run value, the desktop shortcut and the start of the
// installed program, then the clean-up and the close.
#include "kivlib/basic/CheckBoxUI.h"
#include "kivlib/core/RegKey.h"
#include "kivlib/core/SystemMessageBox.h"
#include "setup/FolderHelpers.h"
#include "setup/MainFrame.h"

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

// A path under Program Files holds spaces: unquoted, a command line made of it could start
// C:\Program.exe. Quillmere writes its Run value in the same form.
CKivString Quoted(const CKivString& path) { return CKivString(L'"') + path + L"\""; }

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
  if (key.Create(kUninstallKeyPath) != ERROR_SUCCESS) return false;
  const CKivString uninstaller = m_strInstallFolder + kUninstallerName;
  WriteText(key.m_hKey, L"DisplayIcon", uninstaller);
  WriteText(key.m_hKey, L"UninstallString", Quoted(uninstaller));
  WriteText(key.m_hKey, L"DisplayName", L"多功能Dalvenor");
  WriteText(key.m_hKey, L"DisplayVersion", L"1.0.0");
  WriteText(key.m_hKey, L"Publisher", L"Tarnwick");
  return true;
}

void CMainFrame::CreateDesktopShortcut() {
  IShellLinkW* link = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
    return;
  link->SetPath(m_strInstallFolder + kProgramName);
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    CKivString desktop = SetupSeams().desktopFolder();
    if (!desktop.IsEmpty()) {
      NormalizeFolderPath(desktop);
      // The desktop is the shell's; a junction or link planted under the shortcut's name would
      // take the elevated save wherever it points, so no shortcut is made, as when it cannot be.
      const CKivString shortcut = desktop + kShortcutName;
      if (!IsLinkItself(shortcut)) file->Save(shortcut, FALSE);
    }
    file->Release();
  }
  link->Release();
}

void CMainFrame::StartInstalledProgram() {
  if (IsVistaOrLater()) {
    CreateStartTask(m_strInstallFolder);
    return;
  }
  SHELLEXECUTEINFOW start = {};
  start.cbSize = sizeof(start);
  start.fMask = SEE_MASK_NOCLOSEPROCESS;
  start.lpFile = kProgramName;
  start.lpParameters = L"";
  start.lpDirectory = m_strInstallFolder;
  start.nShow = SW_SHOW;
  ::ShellExecuteExW(&start);
  if (start.hProcess) ::CloseHandle(start.hProcess);
  if (reinterpret_cast<INT_PTR>(start.hInstApp) <= 32)
    KivLib::ShowSystemMessageBox(nullptr, L"启动Dalvenor程序(x86)失败！", kSetupMessageTitle, MB_ICONERROR);
}

bool CMainFrame::FinishInstall() {
  // Reached through the cancel button after a failed install: nothing was installed, so nothing
  // is registered or started.
  if (m_bInstalled) {
    RegisterUninstall();
    bool found = false;
    const bool autorun = IsBoxTicked(L"CHECK_STARTUP_RUN", found);
    if (found) {
      CRegKey key;
      // The step ends here and may be tried again with another click.
      if (SetupSeams().openRunKey(key, kRunKeyPath) != ERROR_SUCCESS) return false;
      WriteText(key.m_hKey, L"Quillmere", autorun ? Quoted(m_strInstallFolder + kProgramName) : CKivString());
    }
    if (IsBoxTicked(L"CHECK_DESKTOP_LINK", found)) CreateDesktopShortcut();
    if (IsBoxTicked(L"CHECK_RUN_APP", found)) StartInstalledProgram();
  }
  RemoveTempFolder();
  Close(kSetupCloseCode);
  return true;
}
