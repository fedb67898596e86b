#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SetupTestSupport.h"
#include "kivlib/core/FileBytes.h"
#include "setup/FolderHelpers.h"
#include "setup/MadeFolders.h"

using KivLib::CKivString;
using setuptest::FolderExists;
using setuptest::MakeFolders;

namespace {

TEST(FolderHelpers, NormalizeFolderPathTurnsCollapsesAndCloses) {
  struct Case {
    const wchar_t* input;
    const wchar_t* expected;
    bool changed;
  };
  const Case cases[] = {
      {L" C:/a//b ", L"C:\\a\\b\\", true},
      {L"C:\\a\\b\\", L"C:\\a\\b\\", false},
      {L" \t ", L"", false},
      {L"", L"", false},
      {L"d:/apps//cal", L"d:\\apps\\cal\\", true},
      {L"C:\\a\\\\\\b\\\\", L"C:\\a\\b\\", true},
      // A UNC path keeps its leading pair; a collapse would name \server on the current drive.
      {L"\\\\srv\\sh", L"\\\\srv\\sh\\", true},
      {L"//srv//sh/", L"\\\\srv\\sh\\", true},
      {L"\\\\\\srv\\sh\\", L"\\\\srv\\sh\\", true},
  };
  for (const Case& c : cases) {
    CKivString path(c.input);
    EXPECT_EQ(c.changed, NormalizeFolderPath(path)) << kivtest::Text(c.input);
    EXPECT_STREQ(c.expected, path.GetData()) << kivtest::Text(c.input);
  }
}

class FolderFilesTest : public testing::Test {
 protected:
  kivtest::ScratchFolder folder_;
};

// A folder opened by its path as another program would hold it: sharing everything, so that the
// test may still move it.
HANDLE OpenFolderShared(const std::wstring& path, DWORD access) {
  return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The tree delete of name inside parent, which the test opens as a caller holds it.
bool DeleteTreeIn(std::wstring parent, const wchar_t* name, bool removeFolder) {
  if (parent.back() != L'\\') parent += L'\\';
  CScopedFile held = {
      OpenFolderShared(parent.substr(0, parent.size() - 1), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES)};
  EXPECT_NE(INVALID_HANDLE_VALUE, held.handle) << kivtest::Text(parent.c_str());
  return DeleteFolderTree(held.handle, parent.c_str(), name, removeFolder);
}

// The install folder's check, made before any folder of it is: a character no name may hold,
// anywhere past a drive's colon, or a folder longer than the platform takes, is refused. The
// longest it takes is one the platform makes.
TEST_F(FolderFilesTest, CanBeCreatedRefusesWhatNoFolderCanBe) {
  const std::wstring fresh = folder_ / L"New\\";
  // The longest folder CreateDirectoryW takes leaves room for an 8.3 name and the terminator.
  const std::wstring longest = fresh + std::wstring(247 - fresh.size(), L'a') + L"\\";
  const std::wstring refused[] = {
      fresh + L"a|b\\",  fresh + L"a<b\\c\\",
      fresh + L"a>b\\",  fresh + L"a\"b\\",
      fresh + L"a?b\\",  fresh + L"a*b\\",
      fresh + L"a:b\\",  fresh + L"a\tb\\",
      fresh + L"a\\b|c", fresh + std::wstring(248 - fresh.size(), L'a') + L"\\",
  };
  for (const std::wstring& path : refused)
    EXPECT_FALSE(CanBeCreated(path.c_str())) << kivtest::Text(path.c_str());
  for (const std::wstring& path : {longest, fresh + L"a b.c\\d\\", std::wstring(L"\\\\server\\share\\a\\")})
    EXPECT_TRUE(CanBeCreated(path.c_str())) << kivtest::Text(path.c_str());
  EXPECT_TRUE(MakeFolders(longest));
}

// Folders an install made below one that was there before, each recorded with the handle it
// was made with.
class MadeFoldersTest : public FolderFilesTest {
 protected:
  void SetUp() override { ASSERT_TRUE(::CreateDirectoryW(existing_.c_str(), nullptr)); }
  // Makes the folders of relative below the existing folder as an install does, and keeps them
  // held on held.
  bool Make(const wchar_t* relative, CHeldFolders& held) {
    return held.Hold(existing_.c_str(), relative, true, true, &made_) == CHeldFolders::kHeld;
  }
  // The same, the hold let go at once: an install lets its holds go before what it made goes.
  bool Make(const wchar_t* relative) {
    CHeldFolders held;
    return Make(relative, held);
  }

  const std::wstring existing_ = folder_ / L"existing\\";
  CMadeFolders made_;
};

// What one install made goes when left empty, the deepest first; what was there stays.
TEST_F(MadeFoldersTest, MadeFoldersGoWhenEmptyAndNoOtherDoes) {
  ASSERT_TRUE(::CreateDirectoryW((existing_ + L"kept").c_str(), nullptr));
  for (const wchar_t* relative : {L"a\\b\\c", L"a\\d", L"kept", L"e"})
    ASSERT_TRUE(Make(relative)) << kivtest::Text(relative);
  const std::vector<std::wstring> recorded = {existing_ + L"a", existing_ + L"a\\b", existing_ + L"a\\b\\c",
                                              existing_ + L"a\\d", existing_ + L"e"};
  std::vector<std::wstring> seen;
  for (const CKivString& folder : made_.Folders()) seen.push_back(folder.GetData());
  EXPECT_EQ(recorded, seen);
  ASSERT_TRUE(kivtest::WriteBytes(existing_ + L"a\\d\\file.txt", "f"));
  // Made by someone else inside a folder of this install: it keeps that folder too.
  ASSERT_TRUE(::CreateDirectoryW((existing_ + L"e\\theirs").c_str(), nullptr));
  made_.RemoveEmpty();
  const std::vector<std::wstring> left = {L"a", L"a\\d", L"a\\d\\file.txt", L"e", L"e\\theirs", L"kept"};
  EXPECT_EQ(left, kivtest::ListTree(existing_));
  EXPECT_TRUE(made_.Folders().empty());
}

// A folder this install made is removed through the handle that made it. The user cannot rename
// it away meanwhile to put a folder of theirs, or a junction to one, under its name; were they
// able to, what stands there would not be removed.
TEST_F(MadeFoldersTest, MadeFoldersAreRemovedThroughTheirOwnHandles) {
  ASSERT_TRUE(Make(L"VEROZO\\Quillmere"));
  const std::wstring verozo = existing_ + L"VEROZO";
  const bool moved = ::MoveFileW(verozo.c_str(), (verozo + L".away").c_str()) != FALSE;
  EXPECT_FALSE(moved) << "a folder this install made was renamed away";
  if (moved) {
    ASSERT_TRUE(MakeFolders(verozo + L"\\Quillmere\\"));
  }
  made_.RemoveEmpty();
  // The user's look-alike stays; what this install made went.
  EXPECT_EQ(moved, FolderExists(verozo + L"\\Quillmere"));
  EXPECT_FALSE(kivtest::PathExists(verozo + L".away\\Quillmere"));
  EXPECT_TRUE(made_.Folders().empty());
}

// A folder setup made is held without write sharing: nobody can open it to write, which turning
// the empty folder into a mount point needs. Items are still made inside through the handle.
TEST_F(MadeFoldersTest, FoldersSetupMadeShareNoWriteWhileHeld) {
  CHeldFolders held;
  ASSERT_TRUE(Make(L"held\\below", held));
  bool taken = true;
  CScopedFile temp = {CreateHeldFolder((existing_ + L"temp").c_str(), nullptr, taken)};
  ASSERT_NE(INVALID_HANDLE_VALUE, temp.handle);
  for (const wchar_t* name : {L"held", L"held\\below", L"temp"}) {
    CScopedFile writer = {OpenFolderShared(existing_ + name, FILE_WRITE_DATA | FILE_WRITE_ATTRIBUTES)};
    EXPECT_EQ(INVALID_HANDLE_VALUE, writer.handle) << kivtest::Text(name);
    EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), ::GetLastError()) << kivtest::Text(name);
  }
  CFileInFolder file;
  EXPECT_TRUE(file.Create(held.Folder(), L"inside.txt") && file.Write("x", 1) && file.Commit());
  EXPECT_EQ("x", kivtest::ReadBytes(existing_ + L"held\\below\\inside.txt"));
}

// A folder this install made goes through the handle it was made with. Were the folder taken
// away under that handle after its last use (a server may rename what it serves), a look-alike
// put under its old name is not setup's, and stays.
TEST_F(MadeFoldersTest, AMadeFolderGoesThroughItsHandleAndALookAlikeUnderItsNameStays) {
  ASSERT_TRUE(Make(L"made"));
  const std::wstring path = existing_ + L"made";
  {
    CScopedFile probe = {OpenFolderShared(path, FILE_READ_ATTRIBUTES)};
    ASSERT_NE(INVALID_HANDLE_VALUE, probe.handle);
    // The same open folder, through a copy of the handle it was made with, moved away.
    CScopedFile same = {made_.HoldAgain(probe.handle)};
    ASSERT_NE(INVALID_HANDLE_VALUE, same.handle);
    const std::wstring away = existing_ + L"away";
    std::vector<BYTE> buffer(sizeof(FILE_RENAME_INFO) + away.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = DWORD(away.size() * sizeof(wchar_t));
    ::memcpy(rename->FileName, away.c_str(), rename->FileNameLength);
    ASSERT_TRUE(::SetFileInformationByHandle(same.handle, FileRenameInfo, rename, DWORD(buffer.size())));
  }
  ASSERT_TRUE(::CreateDirectoryW(path.c_str(), nullptr));
  made_.RemoveEmpty();
  EXPECT_TRUE(kivtest::PathExists(path)) << "the look-alike under the made folder's name was removed";
  EXPECT_FALSE(kivtest::PathExists(existing_ + L"away")) << "the made folder stayed";
}

// What the open seam saw of each NtCreateFile: the folder it was relative to and the item opened,
// each by its file identity, the name and the options.
struct RecordedOpen {
  std::wstring name;
  ULONG options;
  std::wstring rootId;
  std::wstring openedId;
};

std::vector<RecordedOpen>& RecordedOpens() {
  static std::vector<RecordedOpen> opens;
  return opens;
}

std::wstring IdentityOf(HANDLE item) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!item || !::GetFileInformationByHandle(item, &information)) return L"none";
  return std::to_wstring(information.dwVolumeSerialNumber) + L":" +
         std::to_wstring(information.nFileIndexHigh) + L":" + std::to_wstring(information.nFileIndexLow);
}

NTSTATUS NTAPI RecordingCreate(PHANDLE handle, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes,
                               PIO_STATUS_BLOCK io, PLARGE_INTEGER size, ULONG fileAttributes, ULONG share,
                               ULONG disposition, ULONG options, PVOID extended, ULONG extendedLength) {
  static const NTCREATEFILE create = reinterpret_cast<NTCREATEFILE>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtCreateFile")));
  const NTSTATUS status = create(handle, access, attributes, io, size, fileAttributes, share, disposition,
                                 options, extended, extendedLength);
  const UNICODE_STRING* name = attributes->ObjectName;
  RecordedOpens().push_back({std::wstring(name->Buffer, name->Length / sizeof(wchar_t)), options,
                             IdentityOf(attributes->RootDirectory), status >= 0 ? IdentityOf(*handle) : L""});
  return status;
}

// Each part of a held path is opened as itself, never what a link there points to, and relative
// to the handle of the part above it, never by a path that would be looked up again. Wine makes no
// links, so the seam shows the options and the folder each open named.
TEST_F(FolderFilesTest, EachPartOfAHoldIsOpenedAsItselfBelowThePartAboveIt) {
  const std::wstring root = folder_ / L"root\\";
  ASSERT_TRUE(::CreateDirectoryW(root.c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryW((root + L"a").c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryW((root + L"a\\b").c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryW((root + L"a\\b\\c").c_str(), nullptr));
  struct Case {
    const wchar_t* relative;
    bool create;
    std::vector<std::wstring> parts;
  };
  const Case cases[] = {
      {L"a\\b\\c", false, {L"a", L"b", L"c"}},
      // Made parts are made where they are opened.
      {L"a\\made\\deeper", true, {L"a", L"made", L"deeper"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kivtest::Text(c.relative));
    CScopedFile rootHandle = {OpenFolderShared(root, FILE_READ_ATTRIBUTES)};
    const std::wstring rootId = IdentityOf(rootHandle.handle);
    RecordedOpens().clear();
    SetItemOpenFunction(RecordingCreate);
    CMadeFolders made;
    CHeldFolders held;
    const CHeldFolders::Outcome outcome = held.Hold(root.c_str(), c.relative, true, c.create, &made);
    SetItemOpenFunction(nullptr);
    ASSERT_EQ(CHeldFolders::kHeld, outcome);
    std::vector<std::wstring> names;
    std::wstring above = rootId;
    for (const RecordedOpen& open : RecordedOpens()) {
      EXPECT_TRUE(open.options & FILE_OPEN_REPARSE_POINT) << kivtest::Text(open.name.c_str());
      // Only a part that opened is one the next may be relative to.
      if (open.openedId.empty()) continue;
      names.push_back(open.name);
      EXPECT_EQ(above, open.rootId) << kivtest::Text(open.name.c_str());
      above = open.openedId;
    }
    EXPECT_EQ(c.parts, names);
    held.Release();
    made.RemoveEmpty();
  }
}

// Both tree walks keep their levels on the heap and stop at their depth: a tree that reaches it is
// emptied whole, and one a level deeper fails cleanly, with its deepest folder left. The depth is
// made small here; the walks' own is kMaxFolderTreeDepth.
TEST_F(FolderFilesTest, TreeWalksStopPastTheirDepthAndFail) {
  constexpr size_t kDepth = 12;
  SetFolderTreeDepth(kDepth);
  struct Case {
    bool own;
    size_t depth;
    bool emptied;
  };
  const Case cases[] = {
      {false, kDepth, true},
      {false, kDepth + 1, false},
      {true, kDepth, true},
      {true, kDepth + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.depth) + (c.own ? " own" : " walked"));
    const std::wstring top = L"\\\\?\\" + (folder_ / L"top");
    ASSERT_TRUE(::CreateDirectoryW(top.c_str(), nullptr));
    std::wstring deepest = top;
    for (size_t level = 0; level < c.depth; ++level) {
      deepest += L"\\d";
      ASSERT_TRUE(::CreateDirectoryW(deepest.c_str(), nullptr)) << level;
    }
    ASSERT_TRUE(kivtest::WriteBytes(deepest + L"\\file.txt", "f"));
    if (c.own) {
      CScopedFile held = {OpenFolderShared(top, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES)};
      EXPECT_EQ(c.emptied, EmptyOwnFolder(held.handle, (folder_ / L"top\\").c_str()));
    } else {
      EXPECT_EQ(c.emptied, DeleteTreeIn(folder_.Path(), L"top", true));
    }
    EXPECT_EQ(c.emptied, !kivtest::PathExists(deepest + L"\\file.txt"));
    kivtest::RemoveTree(folder_ / L"top\\");
    ::RemoveDirectoryW(top.c_str());
  }
  SetFolderTreeDepth(0);
}

TEST_F(FolderFilesTest, DeleteFolderTreeKeepsSystemFilesAndPassesReadOnlyOnes) {
  const std::wstring top = folder_ / L"tree\\";
  ASSERT_TRUE(MakeFolders(top + L"sub\\deeper\\"));
  ASSERT_TRUE(kivtest::WriteBytes(top + L"plain.txt", "p"));
  ASSERT_TRUE(kivtest::WriteBytes(top + L"sub\\deeper\\inner.txt", "i"));
  ASSERT_TRUE(kivtest::WriteBytes(top + L"system.txt", "s"));
  ASSERT_TRUE(kivtest::WriteBytes(top + L"sub\\readonly.txt", "r"));
  ASSERT_TRUE(::SetFileAttributesW((top + L"system.txt").c_str(), FILE_ATTRIBUTE_SYSTEM));
  ASSERT_TRUE(::SetFileAttributesW((top + L"sub\\readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY));

  EXPECT_FALSE(DeleteTreeIn(folder_ / L"", L"tree", true));
  // Everything else went, the read-only file did not stop the walk, and only the kept files and
  // the folders holding them stay.
  const std::vector<std::wstring> expected = {L"sub", L"sub\\readonly.txt", L"system.txt"};
  EXPECT_EQ(expected, kivtest::ListTree(top));

  ::SetFileAttributesW((top + L"sub\\readonly.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(DeleteTreeIn(top, L"sub", false));
  EXPECT_TRUE(kivtest::PathExists(top + L"sub"));
  EXPECT_TRUE(kivtest::ListTree(top + L"sub\\").empty());
  EXPECT_TRUE(DeleteTreeIn(top, L"", true));
  EXPECT_TRUE(DeleteTreeIn(top, nullptr, true));
  EXPECT_TRUE(DeleteTreeIn(top, L"  ", true));
  EXPECT_TRUE(kivtest::PathExists(top + L"sub"));
}

// Wine reports no reparse points: the paths in linked stand for the junctions and links a user
// planted, and report so through the handle the checks open on them. Every removal is recorded;
// a removed link takes nothing of its target with it, so a stand-in is moved aside, through the
// handle it was to be removed with.
struct Planted {
  std::vector<std::wstring> linked;
  std::vector<std::wstring> calls;
  std::wstring aside;
};
Planted* g_planted = nullptr;

bool IsPlanted(const std::wstring& path) {
  for (const std::wstring& link : g_planted->linked)
    if (_wcsicmp(link.c_str(), path.c_str()) == 0) return true;
  return false;
}
DWORD PlantedAttributes(HANDLE item, LPCWSTR path) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!::GetFileInformationByHandle(item, &information)) return INVALID_FILE_ATTRIBUTES;
  return IsPlanted(path) ? information.dwFileAttributes | FILE_ATTRIBUTE_REPARSE_POINT
                         : information.dwFileAttributes;
}
bool SetThroughHandle(HANDLE item, void* information, ULONG size, FILE_INFORMATION_CLASS kind) {
  const auto set = reinterpret_cast<NTSETINFORMATIONFILE>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtSetInformationFile")));
  IO_STATUS_BLOCK io = {};
  return set && set(item, &io, information, size, kind) >= 0;
}
// Moves a planted link's stand-in into the aside folder, under its own name.
bool MoveAside(HANDLE item, LPCWSTR path) {
  const std::wstring from(path);
  ::CreateDirectoryW(g_planted->aside.c_str(), nullptr);
  const std::wstring target = L"\\??\\" + g_planted->aside + from.substr(from.find_last_of(L'\\'));
  std::vector<BYTE> buffer(offsetof(FILE_RENAME_INFORMATION, FileName) +
                           (target.size() + 1) * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = ULONG(target.size() * sizeof(wchar_t));
  memcpy(rename->FileName, target.data(), target.size() * sizeof(wchar_t));
  return SetThroughHandle(item, rename, ULONG(buffer.size()), FileRenameInformation);
}
bool RecordedRemove(HANDLE item, LPCWSTR path) {
  g_planted->calls.push_back(std::wstring(L"remove ") + path);
  if (IsPlanted(path)) return MoveAside(item, path);
  NATIVE_FILE_DISPOSITION_INFORMATION disposition = {TRUE};
  return SetThroughHandle(item, &disposition, sizeof(disposition), FileDispositionInformation);
}

class PlantedLinks {
 public:
  explicit PlantedLinks(Planted& planted) {
    g_planted = &planted;
    const tagFOLDERTREEFUNCS functions = {PlantedAttributes, RecordedRemove, nullptr};
    SetFolderTreeFunctions(&functions);
  }
  ~PlantedLinks() {
    SetFolderTreeFunctions(nullptr);
    g_planted = nullptr;
  }
};

TEST_F(FolderFilesTest, DeleteFolderTreeRemovesLinksWithoutEnteringThem) {
  const std::wstring top = folder_ / L"tree\\";
  ASSERT_TRUE(MakeFolders(top + L"junction\\"));
  ASSERT_TRUE(MakeFolders(top + L"sub\\"));
  ASSERT_TRUE(kivtest::WriteBytes(top + L"junction\\target.txt", "t"));
  ASSERT_TRUE(kivtest::WriteBytes(top + L"filelink", "f"));
  ASSERT_TRUE(kivtest::WriteBytes(top + L"sub\\inner.txt", "i"));
  ASSERT_TRUE(kivtest::WriteBytes(top + L"a.txt", "a"));
  Planted planted;
  // The listing says "junction" is a plain folder, as it would after a swap: only its own handle
  // tells it is a link.
  planted.linked = {top + L"junction", top + L"filelink"};
  planted.aside = folder_ / L"target";
  bool removed = false;
  {
    PlantedLinks links(planted);
    removed = DeleteTreeIn(folder_ / L"", L"tree", true);
  }
  EXPECT_TRUE(removed);
  // The folder goes last, once the walk left it.
  const std::wstring bare = top.substr(0, top.size() - 1);
  ASSERT_FALSE(planted.calls.empty());
  EXPECT_EQ(L"remove " + bare, planted.calls.back());
  std::vector<std::wstring> calls = planted.calls;
  std::sort(calls.begin(), calls.end());
  std::vector<std::wstring> expected = {L"remove " + top + L"a.txt",          L"remove " + top + L"filelink",
                                        L"remove " + top + L"junction",       L"remove " + top + L"sub",
                                        L"remove " + top + L"sub\\inner.txt", L"remove " + bare};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, calls);
  // What the junction pointed to keeps its files.
  EXPECT_EQ("t", kivtest::ReadBytes(folder_ / L"target\\junction\\target.txt"));
}

// Files unpacked into an encrypted temporary folder inherit encryption, which Wine does not keep:
// the item's handle reports it here for the file named so.
DWORD EncryptedAttributes(HANDLE item, LPCWSTR path) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!::GetFileInformationByHandle(item, &information)) return INVALID_FILE_ATTRIBUTES;
  const std::wstring name(path);
  return name.size() >= 13 && _wcsicmp(name.c_str() + name.size() - 13, L"encrypted.exe") == 0
             ? information.dwFileAttributes | FILE_ATTRIBUTE_ENCRYPTED
             : information.dwFileAttributes;
}

TEST_F(FolderFilesTest, TheTemporaryFolderGoesWhateverItsEntriesAttributes) {
  const std::wstring temp = folder_ / L"quillmere~tmp~1\\";
  ASSERT_TRUE(MakeFolders(temp + L"sub\\"));
  for (const wchar_t* name : {L"encrypted.exe", L"system.ini", L"readonly.dll", L"sub\\hidden.zip"})
    ASSERT_TRUE(kivtest::WriteBytes(temp + name, "x"));
  ASSERT_TRUE(
      ::SetFileAttributesW((temp + L"system.ini").c_str(), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(::SetFileAttributesW((temp + L"readonly.dll").c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(::SetFileAttributesW((temp + L"sub\\hidden.zip").c_str(),
                                   FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  ASSERT_TRUE(
      ::SetFileAttributesW((temp + L"sub").c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM));
  const tagFOLDERTREEFUNCS functions = {EncryptedAttributes, nullptr, nullptr};
  SetFolderTreeFunctions(&functions);
  setuptest::OpenFrame frame;
  ASSERT_TRUE(frame.UseFolders(temp, L""));
  frame.RemoveTempFolder();
  SetFolderTreeFunctions(nullptr);
  EXPECT_FALSE(kivtest::PathExists(temp));
  EXPECT_TRUE(frame.GetTempFolder().IsEmpty());
}

// A temporary folder that could not go is forgotten: whatever the user later puts under its name
// (here, after renaming setup's away once nothing held it) is never emptied by a later try.
TEST_F(FolderFilesTest, ATemporaryFolderThatCouldNotGoIsForgotten) {
  const std::wstring temp = folder_ / L"quillmere~tmp~2\\";
  ASSERT_TRUE(MakeFolders(temp));
  ASSERT_TRUE(kivtest::WriteBytes(temp + L"busy.dll", "b"));
  setuptest::OpenFrame frame;
  ASSERT_TRUE(frame.UseFolders(temp, L""));
  {
    // Another program keeps a file open, without delete sharing, while setup removes the folder.
    CScopedFile busy = {::CreateFileW((temp + L"busy.dll").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    ASSERT_NE(INVALID_HANDLE_VALUE, busy.handle);
    frame.RemoveTempFolder();
  }
  EXPECT_TRUE(kivtest::PathExists(temp + L"busy.dll"));
  EXPECT_TRUE(frame.GetTempFolder().IsEmpty());
  // The user's folder under the same name, with a file no plain delete would take.
  const std::wstring bare = temp.substr(0, temp.size() - 1);
  if (::MoveFileW(bare.c_str(), (bare + L".away").c_str())) {
    ASSERT_TRUE(::CreateDirectoryW(bare.c_str(), nullptr));
    ASSERT_TRUE(kivtest::WriteBytes(temp + L"theirs.txt", "t"));
    ASSERT_TRUE(::SetFileAttributesW((temp + L"theirs.txt").c_str(), FILE_ATTRIBUTE_READONLY |
                                                                         FILE_ATTRIBUTE_HIDDEN |
                                                                         FILE_ATTRIBUTE_SYSTEM));
  }
  frame.RemoveTempFolder();
  EXPECT_TRUE(kivtest::PathExists(temp + L"theirs.txt"));
  ::SetFileAttributesW((temp + L"theirs.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FolderFilesTest, DeleteFolderTreeRemovesALinkHandedInAsALink) {
  for (bool removeFolder : {true, false}) {
    const std::wstring link = folder_ / L"link";
    ASSERT_TRUE(MakeFolders(link + L"\\"));
    ASSERT_TRUE(kivtest::WriteBytes(link + L"\\target.txt", "t"));
    Planted planted;
    planted.linked = {link};
    planted.aside = folder_ / L"target";
    bool result = false;
    {
      PlantedLinks links(planted);
      result = DeleteTreeIn(folder_ / L"", L"link", removeFolder);
    }
    // Never entered: whatever the link points to keeps its files.
    std::vector<std::wstring> expected;
    if (removeFolder) expected.push_back(L"remove " + link);
    EXPECT_EQ(expected, planted.calls) << removeFolder;
    // Asked only to empty it, nothing was emptied.
    EXPECT_EQ(removeFolder, result);
    EXPECT_EQ("t", kivtest::ReadBytes((removeFolder ? planted.aside + L"\\link" : link) + L"\\target.txt"))
        << removeFolder;
    kivtest::RemoveTree(planted.aside + L"\\");
    kivtest::RemoveTree(link + L"\\");
  }
}

TEST_F(FolderFilesTest, DeleteFolderTreeEntersOnlyTheFolderItChecked) {
  const std::wstring top = folder_ / L"tree\\";
  ASSERT_TRUE(MakeFolders(top + L"sub\\inner\\"));
  ASSERT_TRUE(kivtest::WriteBytes(top + L"sub\\inner\\x.txt", "x"));
  // Listed as a plain folder, then swapped while the walk looks at it.
  setuptest::Swapped() = top + L"sub";
  const tagFOLDERTREEFUNCS functions = {setuptest::SwapOnCheck, nullptr, nullptr};
  SetFolderTreeFunctions(&functions);
  const bool removed = DeleteTreeIn(folder_ / L"", L"tree", true);
  SetFolderTreeFunctions(nullptr);
  setuptest::Swapped().clear();
  // The folder the walk checked is the one it emptied; nothing stood in for it.
  EXPECT_TRUE(removed);
  EXPECT_FALSE(kivtest::PathExists(top));
}

// A sub-folder the walk checked is the one it empties, through its own handle. Were it made a
// junction where it stands after its check, its name would lead into a folder of the user's, and
// a walk that went on by name would empty that. Wine makes no junctions: a folder above the walk,
// which nothing holds, is renamed away at the check and a look-alike put under the old names.
TEST_F(FolderFilesTest, DeleteFolderTreeEmptiesTheSubFolderItCheckedNotWhatItsNameLeadsTo) {
  const std::wstring outer = folder_ / L"outer";
  const std::wstring top = outer + L"\\tree\\";
  ASSERT_TRUE(MakeFolders(top + L"sub\\inner\\"));
  ASSERT_TRUE(kivtest::WriteBytes(top + L"sub\\own.txt", "o"));
  ASSERT_TRUE(kivtest::WriteBytes(top + L"sub\\inner\\own.txt", "o"));
  setuptest::Swapped() = top + L"sub";
  setuptest::SwappedAbove() = outer;
  const tagFOLDERTREEFUNCS functions = {setuptest::SwapOnCheck, nullptr, nullptr};
  SetFolderTreeFunctions(&functions);
  const bool removed = DeleteTreeIn(outer, L"tree", true);
  SetFolderTreeFunctions(nullptr);
  EXPECT_TRUE(setuptest::Swapped().empty()) << "the sub-folder was never checked";
  setuptest::Swapped().clear();
  setuptest::SwappedAbove().clear();
  ASSERT_TRUE(kivtest::PathExists(outer + L".away")) << "nothing stood for the junction";
  // The user's files where the name now leads stay. Wine keeps the names items were opened under
  // and removes by them, which the move made stale: what the walk checked may not all go here,
  // and the result tells whether it did.
  EXPECT_EQ("v", kivtest::ReadBytes(top + L"sub\\victim.txt"));
  EXPECT_EQ("v", kivtest::ReadBytes(top + L"sub\\inner\\victim.txt"));
  EXPECT_EQ(kivtest::PathExists(outer + L".away\\tree"), !removed);
}

TEST_F(FolderFilesTest, HeldFoldersStopAtALinkBelowTheRoot) {
  const std::wstring root = folder_ / L"p\\q\\";
  ASSERT_TRUE(MakeFolders(root + L"linked\\deeper\\"));
  ASSERT_TRUE(MakeFolders(root + L"sub\\"));
  ASSERT_TRUE(kivtest::WriteBytes(root + L"file.txt", "f"));
  Planted planted;
  planted.linked = {root + L"linked", folder_ / L"p\\q"};
  struct Case {
    const wchar_t* relative;
    bool withLast;
    bool create;
    CHeldFolders::Outcome expected;
  };
  const Case cases[] = {
      {L"linked\\a.txt", false, false, CHeldFolders::kLink},
      {L"/linked/deeper/a.txt", true, false, CHeldFolders::kLink},
      {L".\\linked\\x", false, true, CHeldFolders::kLink},
      {L"linked", true, false, CHeldFolders::kLink},
      // The last part alone, which a delete removes as a link.
      {L"\\linked\\", false, false, CHeldFolders::kHeld},
      {L"sub\\a.txt", false, false, CHeldFolders::kHeld},
      {L"", true, false, CHeldFolders::kHeld},
      {L"missing\\a.txt", false, false, CHeldFolders::kMissing},
      {L"sub\\..\\..\\a.txt", false, true, CHeldFolders::kUnusable},
      {L"file.txt\\a.txt", false, true, CHeldFolders::kUnusable},
      // Nothing is made beyond a link.
      {L"linked\\new\\a.txt", false, true, CHeldFolders::kLink},
      {L"made\\deeper\\a.txt", false, true, CHeldFolders::kHeld},
  };
  PlantedLinks links(planted);
  for (const Case& c : cases) {
    CHeldFolders held;
    // The root, a link itself here, is the caller's choice and is not looked at.
    EXPECT_EQ(c.expected, held.Hold(root.c_str(), c.relative, c.withLast, c.create))
        << kivtest::Text(c.relative) << " " << c.withLast << " " << c.create;
  }
  EXPECT_FALSE(kivtest::PathExists(root + L"linked\\new"));
  EXPECT_FALSE(kivtest::PathExists(root + L"missing"));
  EXPECT_TRUE(FolderExists(root + L"made\\deeper"));
  EXPECT_FALSE(kivtest::PathExists(root + L"made\\deeper\\a.txt"));
}

TEST_F(FolderFilesTest, HeldFoldersCannotBeSwappedUntilReleased) {
  const std::wstring root = folder_ / L"root\\";
  ASSERT_TRUE(MakeFolders(root + L"sub\\inner\\"));
  CHeldFolders held;
  ASSERT_EQ(CHeldFolders::kHeld, held.Hold(root.c_str(), L"sub\\inner\\file.txt", false, false));
  // The user's moves: rename a checked folder away to put a junction in its place, or remove it.
  EXPECT_FALSE(::MoveFileW((root + L"sub").c_str(), (root + L"away").c_str()));
  EXPECT_FALSE(::MoveFileW((root + L"sub\\inner").c_str(), (root + L"sub\\away").c_str()));
  EXPECT_FALSE(::RemoveDirectoryW((root + L"sub\\inner").c_str()));
  // Writes under them go on, by name and through the deepest handle.
  EXPECT_TRUE(kivtest::WriteBytes(root + L"sub\\inner\\file.txt", "x"));
  CFileInFolder copy;
  EXPECT_TRUE(copy.Create(held.Folder(), L"copy.txt") && copy.Write("y", 1) && copy.Commit());
  EXPECT_EQ("y", kivtest::ReadBytes(root + L"sub\\inner\\copy.txt"));
  held.Release();
  EXPECT_TRUE(::MoveFileW((root + L"sub").c_str(), (root + L"away").c_str()));
}

TEST(FolderHelpers, IsAbsoluteFolderPathTakesADriveRootOrAShareOnly) {
  struct Case {
    const wchar_t* path;
    bool expected;
  };
  const Case cases[] = {
      {L"C:\\Program Files\\VEROZO\\Quillmere\\", true},
      {L"d:\\", true},
      {L"\\\\server\\share\\", true},
      {L"Quillmere\\", false},
      {L"C:foo\\", false},
      {L"\\foo\\", false},
      {L"\\\\\\foo\\", false},
      {L"1:\\foo\\", false},
      // The drive's root through dots, the device namespaces, and parts Windows would rename.
      {L"C:\\..\\", false},
      {L"C:\\a\\..\\..\\", false},
      {L"C:\\a\\.\\b\\", false},
      {L"\\\\?\\C:\\Quillmere\\", false},
      {L"\\\\.\\C:\\Quillmere\\", false},
      {L"\\\\?\\UNC\\server\\share\\", false},
      {L"C:\\Quillmere.\\", false},
      {L"C:\\Quillmere \\x\\", false},
      {L"\\\\server\\share.\\", false},
      {L"C:\\a..b\\.config\\", true},
      // A colon past the drive's names a stream of the folder, not the folder.
      {L"C:\\x::$INDEX_ALLOCATION\\", false},
      {L"C:\\Quillmere:stream\\", false},
      {L"\\\\server\\share\\a:b\\", false},
      {L"", false},
      {nullptr, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, IsAbsoluteFolderPath(c.path)) << kivtest::Text(c.path ? c.path : L"(null)");
}

// A file written in a held folder arrives whole, in pieces and empty too, over an older and
// longer one of its name, with names outside the code page; nothing stays under a name of its
// own.
TEST_F(FolderFilesTest, AFileInAFolderArrivesWhole) {
  const std::wstring folder = folder_ / L"\u0915\u0916\\";
  ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
  CHeldFolders held;
  ASSERT_EQ(CHeldFolders::kHeld, held.Hold(folder.c_str(), L"", true, false));
  for (size_t length : {size_t(5000), size_t(1), size_t(0)}) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) bytes[i] = char(i * 7 + length);
    const size_t half = length / 2;
    CFileInFolder file;
    ASSERT_TRUE(file.Create(held.Folder(), L"\u0916.ini")) << length;
    EXPECT_TRUE(file.Write(bytes.data(), DWORD(half))) << length;
    EXPECT_TRUE(file.Write(bytes.data() + half, DWORD(length - half))) << length;
    EXPECT_TRUE(file.Commit()) << length;
    EXPECT_EQ(bytes, kivtest::ReadBytes(folder + L"\u0916.ini")) << length;
  }
  EXPECT_EQ(std::vector<std::wstring>{L"\u0916.ini"}, kivtest::ListTree(folder));
}

// A file whose write failed never takes the place of the old one, however its later pieces went,
// and goes itself.
TEST_F(FolderFilesTest, AFileInAFolderLeavesTheOldOneAfterAFailedWrite) {
  const std::wstring target = folder_ / L"Quillmere.exe";
  ASSERT_TRUE(kivtest::WriteBytes(target, std::string(3000, 'o')));
  CHeldFolders held;
  ASSERT_EQ(CHeldFolders::kHeld, held.Hold(folder_.Path().c_str(), L"", true, false));
  const std::string piece(1024, 'n');
  CFileInFolder file;
  ASSERT_TRUE(file.Create(held.Folder(), L"Quillmere.exe"));
  EXPECT_TRUE(file.Write(piece.data(), DWORD(piece.size())));
  {
    kivtest::FileWriteSwap full(kivtest::ShortWrite);
    EXPECT_FALSE(file.Write(piece.data(), DWORD(piece.size())));
  }
  EXPECT_FALSE(file.Write(piece.data(), DWORD(piece.size())));
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(std::string(3000, 'o'), kivtest::ReadBytes(target));
  EXPECT_EQ(std::vector<std::wstring>{L"Quillmere.exe"}, kivtest::ListTree(folder_.Path()));
}

}  // namespace
