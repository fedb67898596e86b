// The install gate and the install: the folder setup proposes, the checks made on the pre-click
// of an install button, and the install itself on its click.
#include <initializer_list>

#include "kivlib/basic/CheckBoxUI.h"
#include "kivlib/basic/ProgressUI.h"
#include "kivlib/basic/TextUI.h"
#include "kivlib/collection/TabPanelUI.h"
#include "kivlib/core/RegKey.h"
#include "kivlib/edit/FileUI.h"
#include "setup/FolderAccess.h"
#include "setup/FolderItems.h"
#include "setup/FolderTree.h"
#include "setup/MainFrame.h"
#include "setup/PathRules.h"
#include "setup/SetupTexts.h"

using KivLib::CKivString;

namespace {

const wchar_t kRunKeyPath[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kRunningSemaphore[] = L"d_Izazivi_Revadura_Vovizi";

// The Run value as its reader gets it: at most 99 characters and the terminator.
constexpr int kRunValueChars = 200;

// Quillmere writes the Run value in quotes, older installs without; both name the same program.
void StripOneQuotePair(CKivString& text) {
  if (text.GetLength() >= 2 && text.GetAt(0) == L'"' && text.GetLast() == L'"')
    text = text.Mid(1, text.GetLength() - 2);
}

// Walks the folder from its drive's root and holds it; the program file is looked at through the
// hold, so the folder checked is the folder installed into, whatever its name leads to later.
bool HoldsProgram(const CKivString& folder, CHeldFolders& held) {
  CKivString root, below;
  return SplitAtRoot(folder, root, below) && held.Hold(root, below, true, false) == CHeldFolders::kHeld &&
         held.HasFile(kProgramName);
}

}  // namespace

CKivString CMainFrame::GetDefaultInstallFolder(CHeldFolders* held, bool* openToUsers) {
  CHeldFolders local;
  CHeldFolders& hold = held ? *held : local;
  hold.Release();
  if (openToUsers) *openToUsers = false;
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
    NormalizeFolderPath(folder);
    // Any process of the user can write the Run value, and the one-key button installs where it
    // points without showing it: only a folder that already holds the program is proposed.
    if (!IsAbsoluteFolderPath(folder) || !HoldsProgram(folder, hold)) {
      hold.Release();
      folder.Empty();
    } else if (openToUsers) {
      // A program file there proves nothing when users can put one there themselves.
      *openToUsers = UsersCanChange(
          hold, GetSetupElevation() == kNoElevationOnSystem ? kPowerUsersAdminister : kPowerUsersAreUsers);
    }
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
  if (running) ShowMessage(setuptexts::kRunning);
  return !running;
}

bool CMainFrame::CheckInstallGate() {
  if (!GetPaintManager()->GetRootControl()) return false;
  KivLib::CControlUI* control = FindControlFromNameMap(L"CHECK_STEUP_README");
  auto* agreement = control ? static_cast<KivLib::CCheckBoxUI*>(control->GetInterface(L"CheckBox")) : nullptr;
  if (!agreement) return false;
  if (!agreement->IsSelected()) {
    ShowMessage(setuptexts::kAgreement);
    return false;
  }
  return CheckCalendarNotRunning();
}

void CMainFrame::ShowProgressStep(int value, const wchar_t* text) {
  m_pProgress->SetCurValue(value);
  m_pProgressText->SetText(text);
  Invalidate();
}

void CMainFrame::RefuseInstall(const wchar_t* text, UINT type) {
  // The holds go first: a folder goes with its last handle.
  m_installHold.Release();
  m_madeFolders.RemoveEmpty();
  ShowMessage(text, type);
}

bool CMainFrame::RunInstall() {
  m_bInstalled = false;
  m_madeFolders.Forget();
  if (!m_pPathControl) return false;
  m_strInstallFolder = m_pPathControl->GetText();
  NormalizeFolderPath(m_strInstallFolder);
  if (!IsAbsoluteFolderPath(m_strInstallFolder)) {
    ShowMessage(setuptexts::kFolderNotAbsolute);
    return false;
  }
  if (!ConfirmProposedFolder()) return false;
  // An existing folder is used as it is: it may be one the user picked, with files of their own.
  if (!HoldInstallFolder(true)) {
    RefuseInstall(setuptexts::kFolderUnusable, kSetupMessagePrompt);
    return false;
  }
  if (!m_pProgressText || !m_pProgress || !m_pTabPanel) {
    RefuseInstall(setuptexts::kNoControls, kSetupMessageError);
    return false;
  }
  if (!m_pTabPanel->SelectItemByName(L"SETUP_PROGRESS")) {
    RefuseInstall(setuptexts::kNoProgressPage, kSetupMessageError);
    return false;
  }
  ShowProgressStep(0, L"准备安装的文件...");
  // The payload has shown its own message.
  if (!ExtractPayload()) {
    StopInstall(nullptr);
    return false;
  }
  ShowProgressStep(2, L"开始...");
  if (!RunSetupIni()) {
    StopInstall(m_strFailure);
    return false;
  }
  ShowProgressStep(99, L"注册安装信息");
  ClosePayloadArchive();
  m_bInstalled = true;
  m_madeFolders.Forget();
  m_pTabPanel->SelectItemByName(L"SETUP_FINISH");
  Invalidate();
  return true;
}

namespace {

void SetNamedText(CMainFrame& frame, const wchar_t* name, const wchar_t* text) {
  if (KivLib::CControlUI* control = frame.FindControlFromNameMap(name)) control->SetText(text);
}

}  // namespace

bool CMainFrame::ConfirmProposedFolder() {
  if (m_strProposedFolder.IsEmpty() || ::_wcsicmp(m_strInstallFolder, m_strProposedFolder) != 0) return true;
  // The one-key install does not show the folder: the user sees it here, and says whether an
  // install that users could change afterwards is what they want.
  CKivString text;
  text.Format(setuptexts::kFolderOpenToUsers, static_cast<const wchar_t*>(m_strInstallFolder));
  return ShowMessage(text, kSetupMessageQuestion) == IDOK;
}

bool CMainFrame::HoldInstallFolder(bool create) {
  if (m_installHold.Folder() != INVALID_HANDLE_VALUE &&
      ::_wcsicmp(m_installHold.Path(), m_strInstallFolder) == 0)
    return true;
  CKivString root, below;
  if (!SplitAtRoot(m_strInstallFolder, root, below)) return false;
  CHeldFolders::Outcome outcome = m_installHold.Hold(root, below, true, false);
  // Found out before the first folder is made, so that a refused path leaves nothing behind.
  if (outcome == CHeldFolders::kMissing && create && CanBeCreated(m_strInstallFolder))
    outcome = m_installHold.Hold(root, below, true, true, &m_madeFolders);
  if (outcome == CHeldFolders::kHeld) return true;
  m_installHold.Release();
  return false;
}

void CMainFrame::StopInstall(const wchar_t* text) {
  SetNamedText(*this, L"TXT_PROGRESS_TITLE", setuptexts::kStoppedTitle);
  SetNamedText(*this, L"TXT_PROGRESS_NOTE", setuptexts::kStoppedNote);
  SetNamedText(*this, L"TXT_FINISH_TITLE", setuptexts::kUnfinishedTitle);
  SetNamedText(*this, L"TXT_FINISH_NOTE", setuptexts::kUnfinishedNote);
  // Nothing is registered, linked or started after a failure, so nothing is offered.
  for (const wchar_t* name : {L"CHECK_STARTUP_RUN", L"CHECK_DESKTOP_LINK", L"CHECK_RUN_APP"}) {
    if (KivLib::CControlUI* box = FindControlFromNameMap(name)) box->SetVisible(false);
  }
  if (m_pProgressText && text && *text) m_pProgressText->SetText(text);
  Invalidate();
  ClosePayloadArchive();
  // Only empty folders go: the copies made before the failure stay where the user sees them. The
  // holds go first, as a folder goes with its last handle.
  m_installHold.Release();
  m_madeFolders.RemoveEmpty();
  if (text && *text) ShowMessage(text, kSetupMessageError);
}
