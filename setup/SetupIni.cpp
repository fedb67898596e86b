// The payload's setup.ini: its four sections run in a fixed order, each entry shown on the
// progress page. setup runs elevated and the payload may be the loose archive beside it, so an
// entry is carried out only when its names stay inside the folders they are joined to.
#include "kivlib/basic/ProgressUI.h"
#include "kivlib/basic/TextUI.h"
#include "kivlib/core/IniFile.h"
#include "kivlib/core/UserDataPath.h"
#include "kivlib/edit/FileUI.h"
#include "setup/FolderHelpers.h"
#include "setup/MainFrame.h"
#include "setup/SetupTexts.h"

using KivLib::CKivString;
using KivLib::CResourceManager;

namespace {

constexpr int kUtf8 = 0;
constexpr int kFilesCopiedValue = 90;

// Calls visit(segment, length) for every part of a path between separators.
template <typename Visit>
void ForEachSegment(const wchar_t* path, Visit visit) {
  const wchar_t* start = path;
  for (const wchar_t* p = path;; ++p) {
    if (*p == L'\\' || *p == L'/' || *p == 0) {
      visit(start, static_cast<int>(p - start));
      if (*p == 0) return;
      start = p + 1;
    }
  }
}

// No drive, no stream and no way up: the name stays below the folder it is joined to.
bool StaysInside(const wchar_t* path) {
  if (wcschr(path, L':')) return false;
  bool upward = false;
  ForEachSegment(path, [&](const wchar_t* segment, int length) {
    if (length == 2 && segment[0] == L'.' && segment[1] == L'.') upward = true;
  });
  return !upward;
}

// Empty, or only separators and "." segments: the folder it is joined to, itself.
bool NamesBaseItself(const wchar_t* path) {
  bool below = false;
  ForEachSegment(path, [&](const wchar_t* segment, int length) {
    if (length > 1 || (length == 1 && segment[0] != L'.')) below = true;
  });
  return !below;
}

// Something inside the folder, never the folder itself.
bool NamesItemInside(const wchar_t* path) { return StaysInside(path) && !NamesBaseItself(path); }

CKivString Formatted(const wchar_t* format, const wchar_t* value) {
  CKivString text;
  text.Format(format, value);
  return text;
}

// The first error of a section, shown again after its last entry, whose own text came later.
class CSectionFailure {
 public:
  void Note(const CKivString& text) {
    if (m_text.IsEmpty()) m_text = text;
  }
  bool Failed() const { return !m_text.IsEmpty(); }
  const CKivString& Text() const { return m_text; }

 private:
  CKivString m_text;
};

}  // namespace

void CMainFrame::SetProgressText(const wchar_t* text) {
  m_pProgressText->SetText(text);
  m_pProgressText->Invalidate();
}

namespace {

// The bar's running value within one section, which begins where the bar stands.
class CBarSteps {
 public:
  explicit CBarSteps(KivLib::CProgressUI* progress)
      : m_pProgress(progress), m_nValue(progress->GetCurValue()) {}
  void Step() {
    m_pProgress->SetCurValue(m_nValue++);
    m_pProgress->Invalidate();
  }

 private:
  KivLib::CProgressUI* m_pProgress;
  int m_nValue;
};

// Calls entry(key, value) for each entry of a section, in file order, until it returns false.
template <typename Entry>
void ForEachEntry(const CIniFile& ini, const wchar_t* section, Entry entry) {
  int position = 0;
  if (ini.GetSectionLineCount(section, position) <= 0) return;
  CKivString key, value;
  while (ini.GetSectionNextParam(position, key, value)) {
    if (!entry(key, value)) return;
  }
}

}  // namespace

bool CMainFrame::RunSetupIni() {
  m_strFailure.Empty();
  CIniFile ini(m_strTempFolder + L"setup.ini", true, kUtf8);
  if (!ini.LoadIniFile() || ini.GetLineCount() <= 0) {
    NoteFailure(setuptexts::kSetupIniUnreadable);
    SetProgressText(m_strFailure);
    return false;
  }
  SetProgressText(L"准备复制文件...");
  if (!RunCopyFileSection(ini) || !RunUnzipFileSection(ini) || !RunDeleteFileSection(ini) ||
      !RunConfigFileSection(ini))
    return false;
  m_pProgressText->SetText(L"文件复制完成！");
  m_pProgress->SetCurValue(kFilesCopiedValue);
  Invalidate();
  return true;
}

void CMainFrame::NoteFailure(const wchar_t* text) {
  if (m_strFailure.IsEmpty()) m_strFailure = text;
}

namespace {

using setuptexts::kCopyFailed;

// One entry of [CopyFile] or [ConfigFile]: an item of the temporary folder copied below base.
void CopyEntry(const CKivString& tempFolder, const CKivString& base, const CKivString& key,
               const CKivString& value, CSectionFailure& failure, CMadeFolders& made) {
  // A link below base would carry the elevated write to wherever it points.
  if (!NamesItemInside(key) || !NamesItemInside(value) || ReachesThroughLink(base, value, true)) {
    failure.Note(Formatted(kCopyFailed, value));
    return;
  }
  const CKivString target = base + value;
  CreateFolderChain(KivLib::CFileUI::GetFilePath(target), &made);
  if (!CopyFileInChunks(tempFolder + key, target)) failure.Note(Formatted(kCopyFailed, value));
}

}  // namespace

bool CMainFrame::RunCopyFileSection(const CIniFile& ini) {
  CSectionFailure failure;
  CBarSteps bar(m_pProgress);
  ForEachEntry(ini, L"CopyFile", [&](const CKivString& key, const CKivString& value) {
    SetProgressText(Formatted(L"正在复制文件:%s", value));
    CopyEntry(m_strTempFolder, m_strInstallFolder, key, value, failure, m_madeFolders);
    bar.Step();
    return true;
  });
  return EndSection(failure.Text());
}

bool CMainFrame::EndSection(const CKivString& failure) {
  if (failure.IsEmpty()) return true;
  NoteFailure(failure);
  SetProgressText(failure);
  return false;
}

bool CMainFrame::RunUnzipFileSection(const CIniFile& ini) {
  CSectionFailure failure;
  CBarSteps bar(m_pProgress);
  ForEachEntry(ini, L"UnzipFile", [&](const CKivString& key, const CKivString& value) {
    SetProgressText(Formatted(L"正在解压缩文件:%s", key));
    // ".\skins" and the like mean the install folder itself.
    const bool itself = !value.IsEmpty() && value.GetAt(0) == L'.';
    const CKivString relative = itself ? CKivString() : value;
    void* zip =
        NamesItemInside(key) && StaysInside(value) && !ReachesThroughLink(m_strInstallFolder, relative, true)
            ? GetResourceManager()->GetZipHandle(m_strTempFolder + key)
            : nullptr;
    if (!zip) {
      // The remaining entries and sections are skipped.
      failure.Note(Formatted(setuptexts::kUnzipFailed, key));
      return false;
    }
    CKivString target = m_strInstallFolder + relative;
    NormalizeFolderPath(target);
    CreateFolderChain(target, &m_madeFolders);
    CResourceManager::SetUnzipBasePath(zip, target);
    const int count = CResourceManager::GetZipItemCount(zip);
    for (int index = 0; index < count; ++index) {
      const CKivString item = CResourceManager::GetZipItemName(zip, index);
      const bool refused = ReachesThroughLink(m_strInstallFolder, relative + L"\\" + item, true);
      // The item's folders are made here, where they are recorded, and not by the unzipper; a
      // name that climbs out is left to the unzipper, which refuses it.
      if (!refused && StaysInside(item)) {
        CKivString itemPath = target + item;
        itemPath.Replace(L'/', L'\\');
        CreateFolderChain(itemPath, &m_madeFolders);
      }
      // An item that is not written leaves the program incomplete, as a failed copy does.
      if (refused || !CResourceManager::UnzipFile(zip, index, item))
        failure.Note(Formatted(setuptexts::kUnzipFailed, key));
      bar.Step();
    }
    CResourceManager::CloseZipHandle(zip);
    return true;
  });
  return EndSection(failure.Text());
}

bool CMainFrame::RunDeleteFileSection(const CIniFile& ini) {
  CSectionFailure failure;
  CBarSteps bar(m_pProgress);
  ForEachEntry(ini, L"DeleteFile", [&](const CKivString& key, const CKivString& value) {
    const bool file = key.CompareNoCase(L"file") == 0;
    const bool folder = key.CompareNoCase(L"dir") == 0;
    // Never the install folder itself: it may be a folder of the user's with other files in it.
    // A link as the last part is removed as a link; one on the way would lead elsewhere.
    const bool refused =
        (file || folder) && (!NamesItemInside(value) || ReachesThroughLink(m_strInstallFolder, value, false));
    if (file) {
      SetProgressText(Formatted(L"正在删除文件:%s", value));
      if (refused)
        failure.Note(Formatted(setuptexts::kDeleteFileFailed, value));
      else
        ::DeleteFileW(m_strInstallFolder + value);
    } else if (folder) {
      SetProgressText(Formatted(L"正在删除文件夹:%s", value));
      CKivString relative = value;
      NormalizeFolderPath(relative);
      if (refused)
        failure.Note(Formatted(setuptexts::kDeleteFolderFailed, value));
      else
        DeleteFolderTree(m_strInstallFolder + relative, true);
    }
    bar.Step();
    return true;
  });
  return EndSection(failure.Text());
}

CKivString CMainFrame::GetConfigFolder() {
  CKivString folder = m_strInstallFolder;
  if (IsVistaOrLater()) {
    wchar_t system[256] = {};
    ::GetSystemDirectoryW(system, 256);
    CKivString systemFolder(system);
    CKivString installFolder(folder);
    systemFolder.MakeLower();
    installFolder.MakeLower();
    const wchar_t systemDrive = systemFolder.IsEmpty() ? 0 : systemFolder.GetAt(0);
    const wchar_t installDrive = installFolder.IsEmpty() ? 0 : installFolder.GetAt(0);
    if (systemDrive == installDrive) {
      CKivString user = KivLib::GetUserDataPath();
      // An empty path would become "\", the root of the current drive.
      if (!user.IsEmpty()) {
        NormalizeFolderPath(user);
        if (SetupSeams().prepareUserFolder(user, m_madeFolders)) return user;
      }
    }
  }
  NormalizeFolderPath(folder);
  return folder;
}

bool CMainFrame::RunConfigFileSection(const CIniFile& ini) {
  const CKivString settingsFolder = GetConfigFolder();
  CSectionFailure failure;
  CBarSteps bar(m_pProgress);
  ForEachEntry(ini, L"ConfigFile", [&](const CKivString& key, const CKivString& value) {
    SetProgressText(Formatted(L"正在复制配置文件:%s", value));
    CopyEntry(m_strTempFolder, settingsFolder, key, value, failure, m_madeFolders);
    bar.Step();
    return true;
  });
  return EndSection(failure.Text());
}
