// The payload's setup.ini: its four sections run in a fixed order, each entry shown on the
// progress page. setup.ini and every item the entries name are read from the payload in memory,
// whose bytes matched the digest setup was packed with. An entry is carried out only when its names
// stay inside the folders they are joined to.
#include <new>

#include "kivlib/basic/ProgressUI.h"
#include "kivlib/basic/TextUI.h"
#include "kivlib/core/IniFile.h"
#include "kivlib/core/UserDataPath.h"
#include "setup/FileInFolder.h"
#include "setup/FolderTree.h"
#include "setup/MainFrame.h"
#include "setup/PathRules.h"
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

// The payload item a setup.ini key names, found as a file system would find it among the items
// unpacked into a folder: the parts joined by '/', "." and empty parts left out, without regard
// to case. -1 for a name that is not there, and for a folder.
int FindPayloadItem(void* payload, const wchar_t* key) {
  CKivString wanted;
  ForEachSegment(key, [&](const wchar_t* segment, int length) {
    if (length == 0 || (length == 1 && segment[0] == L'.')) return;
    if (!wanted.IsEmpty()) wanted += L'/';
    wanted += CKivString(segment, length);
  });
  if (!payload || wanted.IsEmpty()) return -1;
  const int count = CResourceManager::GetZipItemCount(payload);
  for (int index = 0; index < count && CResourceManager::IsZipItem(payload, index); ++index) {
    CKivString name = CResourceManager::GetZipItemName(payload, index);
    name.Replace(L'\\', L'/');
    if (name.CompareNoCase(wanted) == 0) return index;
  }
  return -1;
}

// Reads the payload item a key names, whole, into new[] bytes followed by spare zero bytes; the
// caller frees them with delete[]. False for an empty item too.
bool ReadPayloadItem(void* payload, const wchar_t* key, BYTE*& data, DWORD& size, DWORD spare) {
  const int index = FindPayloadItem(payload, key);
  if (index < 0) return false;
  const DWORD length = CResourceManager::GetZipItemUnCompressSize(payload, index);
  // An item that claims more than any item setup reads is not given memory.
  if (length == 0 || length > CResourceManager::kMaxZipItemBytes) return false;
  BYTE* bytes = new (std::nothrow) BYTE[size_t(length) + spare];
  if (!bytes || !CResourceManager::UnzipFile(payload, index, bytes, length)) {
    delete[] bytes;
    return false;
  }
  for (DWORD i = 0; i < spare; ++i) bytes[length + i] = 0;
  data = bytes;
  size = length;
  return true;
}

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
  CIniFile ini(L"setup.ini", true, kUtf8);
  BYTE* data = nullptr;
  DWORD size = 0;
  const bool read = ReadPayloadItem(m_pPayloadZip, L"setup.ini", data, size, 2);
  const bool loaded = read && ini.LoadIniFileFromBuffer(data, size, kUtf8);
  delete[] data;
  if (!loaded || ini.GetLineCount() <= 0) {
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

// Where a section's entries go: a folder another holder keeps open, and its path.
struct tagHELDBASE {
  HANDLE folder;
  const CKivString& path;
};

// One entry of [CopyFile] or [ConfigFile]: the payload item key written to value below the
// target. The target's folders are held while the item is written and reached from the held
// folders before them: a link among them would carry the elevated write wherever it points. The
// item is written new and renamed over the old file, so it never writes through a link or a hard
// link, and only when every byte arrived and its check sum held.
void CopyEntry(void* payload, const tagHELDBASE& target, const CKivString& key, const CKivString& value,
               CSectionFailure& failure, CMadeFolders& made) {
  CHeldFolders folder;
  const int item = NamesItemInside(key) ? FindPayloadItem(payload, key) : -1;
  const bool copied =
      item >= 0 && NamesItemInside(value) &&
      folder.HoldBelow(target.folder, target.path, value, false, true, &made) == CHeldFolders::kHeld &&
      UnzipItemInto(payload, item, folder.Folder(), LastPart(value));
  if (!copied) failure.Note(Formatted(kCopyFailed, value));
}

}  // namespace

bool CMainFrame::RunCopyFileSection(const CIniFile& ini) {
  CSectionFailure failure;
  CBarSteps bar(m_pProgress);
  ForEachEntry(ini, L"CopyFile", [&](const CKivString& key, const CKivString& value) {
    SetProgressText(Formatted(L"正在复制文件:%s", value));
    CopyEntry(m_pPayloadZip, {m_installHold.Folder(), m_installHold.Path()}, key, value, failure,
              m_madeFolders);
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
    // The archive is read whole from the payload; the target's folders stay held, made where they
    // were checked, until the last item is written.
    CHeldFolders target;
    BYTE* archive = nullptr;
    DWORD size = 0;
    void* zip = NamesItemInside(key) && StaysInside(value) &&
                        ReadPayloadItem(m_pPayloadZip, key, archive, size, 0) &&
                        target.HoldBelow(m_installHold.Folder(), m_installHold.Path(), relative, true, true,
                                         &m_madeFolders) == CHeldFolders::kHeld
                    ? CResourceManager::GetZipHandleFromBuffer(archive, size)
                    : nullptr;
    if (!zip) {
      delete[] archive;
      // The remaining entries and sections are skipped.
      failure.Note(Formatted(setuptexts::kUnzipFailed, key));
      return false;
    }
    // The walk ends at the archive's last item, whatever count its end record claims.
    const int count = CResourceManager::GetZipItemCount(zip);
    for (int index = 0; index < count && CResourceManager::IsZipItem(zip, index); ++index) {
      const CKivString item = CResourceManager::GetZipItemName(zip, index);
      // An item's own folders are made and held below the target's (a folder entry's own folder
      // too), and recorded; an item that is not written leaves the program incomplete, as a
      // failed copy does.
      const bool folderEntry = !item.IsEmpty() && (item.GetLast() == L'/' || item.GetLast() == L'\\');
      CHeldFolders itemFolders;
      if (!NamesItemInside(item) || !IsArchiveItemName(item) ||
          itemFolders.HoldBelow(target.Folder(), target.Path(), item, folderEntry, true, &m_madeFolders) !=
              CHeldFolders::kHeld ||
          (!folderEntry && !UnzipItemInto(zip, index, itemFolders.Folder(), LastPart(item))))
        failure.Note(Formatted(setuptexts::kUnzipFailed, key));
      bar.Step();
    }
    CResourceManager::CloseZipHandle(zip);
    delete[] archive;
    return true;
  });
  return EndSection(failure.Text());
}

namespace {

// One entry of [DeleteFile]: true when its item is gone afterwards, or was never there. The
// folders above the item are held while it goes, reached from the held install folder; the item
// is opened as itself through the folder's handle and removed through its own, a link as a link,
// and a folder is walked through handles as well.
bool DeleteEntry(const CHeldFolders& install, const CKivString& value, bool folder) {
  // Never the install folder itself: it may be a folder of the user's with other files in it.
  if (!NamesItemInside(value)) return false;
  CHeldFolders above;
  const CHeldFolders::Outcome held = above.HoldBelow(install.Folder(), install.Path(), value, false, false);
  if (held == CHeldFolders::kMissing) return true;
  if (held != CHeldFolders::kHeld) return false;
  CKivString name = value;
  NormalizeFolderPath(name);
  name = LastPart(name.Left(name.GetLength() - 1));
  if (folder) {
    DeleteFolderTree(above.Folder(), above.Path(), name, true);
  } else {
    above.RemoveFile(name);
  }
  return above.IsGone(name);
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
      if (!DeleteEntry(m_installHold, value, folder))
        failure.Note(
            Formatted(folder ? setuptexts::kDeleteFolderFailed : setuptexts::kDeleteFileFailed, value));
    }
    bar.Step();
    return true;
  });
  return EndSection(failure.Text());
}

namespace {

enum ConfigPlace { kInInstallFolder, kPerUser, kNowhere };

// Where the settings go: the install folder, or the per-user folder, held in folder. The local
// application data folder is the user's to move (their shell folders), so it counts only inside
// the profile folder the machine's profile list names, and is walked part by part from there: a
// link among its parts, or below it (VEROZO, say), would take the settings wherever it points.
ConfigPlace PlaceSettings(const CKivString& installFolder, CHeldFolders& folder, CMadeFolders& made) {
  // The program looks in the per-user folder from Vista on. Only those systems know elevation, so
  // the token tells them apart from XP, whatever a compatibility layer for setup's path makes the
  // version calls answer.
  if (GetSetupElevation() == kNoElevationOnSystem) return kInInstallFolder;
  wchar_t system[256] = {};
  ::GetSystemDirectoryW(system, 256);
  CKivString systemFolder(system);
  CKivString install(installFolder);
  systemFolder.MakeLower();
  install.MakeLower();
  const wchar_t systemDrive = systemFolder.IsEmpty() ? 0 : systemFolder.GetAt(0);
  const wchar_t installDrive = install.IsEmpty() ? 0 : install.GetAt(0);
  if (systemDrive != installDrive) return kInInstallFolder;
  CKivString localAppData = CMainFrame::SetupSeams().localAppDataFolder();
  // Quillmere looks for its settings in the per-user folder here: one that cannot be had (no local
  // application data folder, a file where a part should be) fails the section with its box rather
  // than putting the settings where the program would not look first.
  if (localAppData.IsEmpty()) return kNowhere;
  NormalizeFolderPath(localAppData);
  CKivString profile, below;
  if (!CMainFrame::SplitAtProfile(localAppData, profile, below)) return kNowhere;
  const CKivString user = KivLib::MakeUserDataPath(localAppData);
  if (folder.Hold(profile, below, true, false) != CHeldFolders::kHeld) return kNowhere;
  // Missing parts are made here, inside the held parts before them.
  return folder.Extend(user.Mid(localAppData.GetLength()), true, true, &made) == CHeldFolders::kHeld
             ? kPerUser
             : kNowhere;
}

}  // namespace

bool CMainFrame::GetConfigRoot(CHeldFolders& folder) {
  switch (PlaceSettings(m_strInstallFolder, folder, m_madeFolders)) {
    case kPerUser:
      return true;
    case kInInstallFolder:
      return folder.HoldBelow(m_installHold.Folder(), m_installHold.Path(), L"", false, false) ==
             CHeldFolders::kHeld;
    default:
      return false;
  }
}

bool CMainFrame::RunConfigFileSection(const CIniFile& ini) {
  CHeldFolders folder;
  const bool usable = GetConfigRoot(folder);
  CSectionFailure failure;
  CBarSteps bar(m_pProgress);
  ForEachEntry(ini, L"ConfigFile", [&](const CKivString& key, const CKivString& value) {
    SetProgressText(Formatted(L"正在复制配置文件:%s", value));
    if (usable)
      CopyEntry(m_pPayloadZip, {folder.Folder(), folder.Path()}, key, value, failure, m_madeFolders);
    else
      failure.Note(Formatted(kCopyFailed, value));
    bar.Step();
    return true;
  });
  return EndSection(failure.Text());
}
