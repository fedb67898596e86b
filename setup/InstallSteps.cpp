// The install gate and the install: the folder setup proposes, the checks made on the pre-click
// of an install button, and the install itself on its click.
#include "kivlib/basic/CheckBoxUI.h"
#include "kivlib/basic/ProgressUI.h"
#include "kivlib/basic/TextUI.h"
#include "kivlib/collection/TabPanelUI.h"
#include "kivlib/core/RegKey.h"
#include "kivlib/edit/FileUI.h"
#include "setup/FolderHelpers.h"
#include "setup/MainFrame.h"

using KivLib::CKivString;

namespace {

const wchar_t kRunKeyPath[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kRunningSemaphore[] = L"d_Izazivi_Revadura_Vovizi";
const wchar_t kAgreementMessage[] = L"请阅读并同意用户使用协议后再进行安装！";
const wchar_t kRunningMessage[] = L"检测到应用正在运行中，请关闭正在运行的程序后再进行安装！";
const wchar_t kFolderMessage[] = L"要安装的程序路径出现异常无法安装，请尝试更改路径后再进行安装！";
const wchar_t kNoControlsMessage[] = L"安装程序出现异常(0x00000001)无法安装！";
const wchar_t kNoProgressPageMessage[] = L"安装程序出现异常(0x00000002)无法安装！";

// The Run value as its reader gets it: at most 99 characters and the terminator.
constexpr int kRunValueChars = 200;

// Quillmere writes the Run value in quotes, older installs without; both name the same program.
void StripOneQuotePair(CKivString& text) {
  if (text.GetLength() >= 2 && text.GetAt(0) == L'"' && text.GetLast() == L'"')
    text = text.Mid(1, text.GetLength() - 2);
}

}  // namespace

CKivString CMainFrame::GetDefaultInstallFolder() {
  CKivString folder(kRunValueChars);
  {
    CRegKey key;
    if (key.Create(kRunKeyPath) == ERROR_SUCCESS) {
      wchar_t value[kRunValueChars] = {};
      if (key.ReadValue(value) == ERROR_SUCCESS) folder = value;
    }
  }
  if (!folder.IsEmpty()) {
    StripOneQuotePair(folder);
    folder = KivLib::CFileUI::GetFilePath(folder);
  }
  if (folder.IsEmpty()) {
    wchar_t programFiles[MAX_PATH] = {};
    if (SUCCEEDED(
            ::SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, programFiles))) {
      folder = programFiles;
      folder.Trim();
      if (folder.GetLast() != L'\\') folder += L'\\';
    }
    folder += L"VEROZO\\Quillmere\\";
  }
  NormalizeFolderPath(folder);
  return folder;
}

bool CMainFrame::CheckCalendarNotRunning() {
  HANDLE semaphore = ::CreateSemaphoreW(nullptr, 1, 1, kRunningSemaphore);
  if (!semaphore) return true;
  const bool running = ::GetLastError() == ERROR_ALREADY_EXISTS;
  ::CloseHandle(semaphore);
  if (running) ShowMessage(kRunningMessage);
  return !running;
}

bool CMainFrame::CheckInstallGate() {
  if (!GetPaintManager()->GetRootControl()) return false;
  KivLib::CControlUI* control = FindControlFromNameMap(L"CHECK_STEUP_README");
  auto* agreement = control ? static_cast<KivLib::CCheckBoxUI*>(control->GetInterface(L"CheckBox")) : nullptr;
  if (!agreement) return false;
  if (!agreement->IsSelected()) {
    ShowMessage(kAgreementMessage);
    return false;
  }
  return CheckCalendarNotRunning();
}

void CMainFrame::ShowProgressStep(int value, const wchar_t* text) {
  m_pProgress->SetCurValue(value);
  m_pProgressText->SetText(text);
  Invalidate();
}

bool CMainFrame::RunInstall() {
  m_bInstalled = false;
  if (!m_pPathControl) return false;
  m_strInstallFolder = m_pPathControl->GetText();
  NormalizeFolderPath(m_strInstallFolder);
  // An existing folder is used as it is: it may be one the user picked, with files of their own.
  if (!IsFolder(m_strInstallFolder) && !CreateFolderChain(m_strInstallFolder)) {
    ShowMessage(kFolderMessage);
    return false;
  }
  if (!m_pProgressText || !m_pProgress || !m_pTabPanel) {
    ShowMessage(kNoControlsMessage, kSetupMessageError);
    return false;
  }
  if (!m_pTabPanel->SelectItemByName(L"SETUP_PROGRESS")) {
    ShowMessage(kNoProgressPageMessage, kSetupMessageError);
    return false;
  }
  ShowProgressStep(0, L"准备安装的文件...");
  if (!ExtractPayload()) return false;
  ShowProgressStep(2, L"开始...");
  // A failed step keeps its error on the progress page, where the cancel button leads on.
  if (!RunSetupIni()) return false;
  ShowProgressStep(99, L"注册安装信息");
  m_bInstalled = true;
  m_pTabPanel->SelectItemByName(L"SETUP_FINISH");
  Invalidate();
  return true;
}
