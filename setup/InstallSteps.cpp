// The install gate, the install and the finish step. Until they are built every one refuses, so
// the wizard stays on its first page; the proposed folder is the fixed one under Program Files.
#include "setup/FolderHelpers.h"
#include "setup/MainFrame.h"

using KivLib::CKivString;

bool CMainFrame::CheckInstallGate() { return false; }

bool CMainFrame::RunInstall() { return false; }

bool CMainFrame::FinishInstall() { return false; }

CKivString CMainFrame::GetDefaultInstallFolder() {
  wchar_t programFiles[MAX_PATH] = {};
  CKivString folder;
  if (SUCCEEDED(
          ::SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, programFiles))) {
    folder = programFiles;
    folder.Trim();
    if (folder.GetLast() != L'\\') folder += L'\\';
  }
  folder += L"VEROZO\\Quillmere\\";
  NormalizeFolderPath(folder);
  return folder;
}
