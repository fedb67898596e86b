// The payload's setup.ini: its four sections run in a fixed order, each entry shown on the
// progress page. setup runs elevated and the payload may be the loose archive beside it, so an
// entry is carried out only when its names stay inside the folders they are joined to.
#include "kivlib/basic/ProgressUI.h"
#include "kivlib/basic/TextUI.h"
#include "kivlib/core/IniFile.h"
#include "kivlib/core/UserDataPath.h"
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

// Holds the folders of relative below root, its last part too with withLast, and tells whether
// they all are folders and the item itself is no link: a read or write of root + relative then
// lands where it was checked.
bool HoldUpToItem(CHeldFolders& held, const CKivString& root, const CKivString& relative, bool withLast,
                  bool create, CMadeFolders* made = nullptr) {
  return held.Hold(root, relative, withLast, create, made) == CHeldFolders::kHeld &&
         !IsLinkItself(root + relative);
}

// One entry of [CopyFile] or [ConfigFile]: an item of the temporary folder copied to below + value
// under root. The folders on both sides are held while the copy runs: a link among them, or one
// swapped in meanwhile, would carry the elevated write wherever it points, or copy a file of the
// user's choice into the install folder.
void CopyEntry(const CKivString& tempFolder, const CKivString& root, const CKivString& below,
               const CKivString& key, const CKivString& value, CSectionFailure& failure, CMadeFolders& made) {
  const CKivString relative = below + value;
  CHeldFolders source, target;
  const bool copied = NamesItemInside(key) && NamesItemInside(value) &&
                      HoldUpToItem(source, tempFolder, key, false, false) &&
                      HoldUpToItem(target, root, relative, false, true, &made) &&
                      CopyFileInChunks(tempFolder + key, root + relative);
  if (!copied) failure.Note(Formatted(kCopyFailed, value));
}

}  // namespace

bool CMainFrame::RunCopyFileSection(const CIniFile& ini) {
  CSectionFailure failure;
  CBarSteps bar(m_pProgress);
  ForEachEntry(ini, L"CopyFile", [&](const CKivString& key, const CKivString& value) {
    SetProgressText(Formatted(L"正在复制文件:%s", value));
    CopyEntry(m_strTempFolder, m_strInstallFolder, CKivString(), key, value, failure, m_madeFolders);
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
    // The archive's folders and the target's stay held, the target made where it was checked,
    // until the last item is written.
    CHeldFolders source, target;
    void* zip =
        NamesItemInside(key) && StaysInside(value) &&
                HoldUpToItem(source, m_strTempFolder, key, false, false) &&
                target.Hold(m_strInstallFolder, relative, true, true, &m_madeFolders) == CHeldFolders::kHeld
            ? GetResourceManager()->GetZipHandle(m_strTempFolder + key)
            : nullptr;
    if (!zip) {
      // The remaining entries and sections are skipped.
      failure.Note(Formatted(setuptexts::kUnzipFailed, key));
      return false;
    }
    CKivString folder = m_strInstallFolder + relative;
    NormalizeFolderPath(folder);
    CResourceManager::SetUnzipBasePath(zip, folder);
    const int count = CResourceManager::GetZipItemCount(zip);
    for (int index = 0; index < count; ++index) {
      const CKivString item = CResourceManager::GetZipItemName(zip, index);
      // An item's own folders are made and held like the target's (a folder entry's own folder
      // too), and recorded; an item that is not written leaves the program incomplete, as a
      // failed copy does.
      const bool folderEntry = !item.IsEmpty() && (item.GetLast() == L'/' || item.GetLast() == L'\\');
      CHeldFolders itemFolders;
      if (!NamesItemInside(item) ||
          !HoldUpToItem(itemFolders, folder, item, folderEntry, true, &m_madeFolders) ||
          !CResourceManager::UnzipFile(zip, index, item))
        failure.Note(Formatted(setuptexts::kUnzipFailed, key));
      bar.Step();
    }
    CResourceManager::CloseZipHandle(zip);
    return true;
  });
  return EndSection(failure.Text());
}

namespace {

// Whether nothing at all is at path any more; an item that cannot be looked at may still be there.
bool IsGone(const wchar_t* path) {
  if (::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = ::GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// One entry of [DeleteFile]: true when its item is gone afterwards, or was never there. The
// folders above the item are held while it goes; a link as the item itself goes as a link.
bool DeleteEntry(const CKivString& installFolder, const CKivString& value, bool folder) {
  // Never the install folder itself: it may be a folder of the user's with other files in it.
  if (!NamesItemInside(value)) return false;
  CHeldFolders above;
  const CHeldFolders::Outcome held = above.Hold(installFolder, value, false, false);
  if (held == CHeldFolders::kMissing) return true;
  if (held != CHeldFolders::kHeld) return false;
  const CKivString path = installFolder + value;
  if (folder) {
    CKivString relative = value;
    NormalizeFolderPath(relative);
    DeleteFolderTree(installFolder + relative, true);
  } else {
    ::DeleteFileW(path);
  }
  return IsGone(path);
}

}  // namespace

bool CMainFrame::RunDeleteFileSection(const CIniFile& ini) {
  CSectionFailure failure;
  CBarSteps bar(m_pProgress);
  ForEachEntry(ini, L"DeleteFile", [&](const CKivString& key, const CKivString& value) {
    const bool file = key.CompareNoCase(L"file") == 0;
    const bool folder = key.CompareNoCase(L"dir") == 0;
    if (file || folder) {
      SetProgressText(Formatted(folder ? L"正在删除文件夹:%s" : L"正在删除文件:%s", value));
      // A file another program holds open stays: the install is then not complete.
      if (!DeleteEntry(m_strInstallFolder, value, folder))
        failure.Note(
            Formatted(folder ? setuptexts::kDeleteFolderFailed : setuptexts::kDeleteFileFailed, value));
    }
    bar.Step();
    return true;
  });
  return EndSection(failure.Text());
}

bool CMainFrame::GetConfigRoot(CKivString& root, CKivString& below) {
  root = m_strInstallFolder;
  NormalizeFolderPath(root);
  below.Empty();
  if (!IsVistaOrLater()) return true;
  wchar_t system[256] = {};
  ::GetSystemDirectoryW(system, 256);
  CKivString systemFolder(system);
  CKivString installFolder(m_strInstallFolder);
  systemFolder.MakeLower();
  installFolder.MakeLower();
  const wchar_t systemDrive = systemFolder.IsEmpty() ? 0 : systemFolder.GetAt(0);
  const wchar_t installDrive = installFolder.IsEmpty() ? 0 : installFolder.GetAt(0);
  if (systemDrive != installDrive) return true;
  CKivString localAppData = SetupSeams().localAppDataFolder();
  // An empty path would become "\", the root of the current drive.
  if (localAppData.IsEmpty()) return true;
  NormalizeFolderPath(localAppData);
  const CKivString user = KivLib::MakeUserDataPath(localAppData);
  const CKivString userBelow = user.Mid(localAppData.GetLength());
  // A junction any process of the user's planted among the parts (VEROZO, say) would take the
  // settings wherever it points. Missing parts are made here, inside the held parts before them.
  CHeldFolders held;
  switch (held.Hold(localAppData, userBelow, true, true, &m_madeFolders)) {
    case CHeldFolders::kHeld:
      root = localAppData;
      below = userBelow;
      return true;
    case CHeldFolders::kLink:
      return false;
    default:
      return true;
  }
}

CKivString CMainFrame::GetConfigFolder() {
  CKivString root, below;
  return GetConfigRoot(root, below) ? root + below : CKivString();
}

bool CMainFrame::RunConfigFileSection(const CIniFile& ini) {
  CKivString root, below;
  const bool usable = GetConfigRoot(root, below);
  CSectionFailure failure;
  CBarSteps bar(m_pProgress);
  ForEachEntry(ini, L"ConfigFile", [&](const CKivString& key, const CKivString& value) {
    SetProgressText(Formatted(L"正在复制配置文件:%s", value));
    if (usable)
      CopyEntry(m_strTempFolder, root, below, key, value, failure, m_madeFolders);
    else
      failure.Note(Formatted(kCopyFailed, value));
    bar.Step();
    return true;
  });
  return EndSection(failure.Text());
}
