#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FolderTestSupport.h"
#include "setup/FileInFolder.h"
#include "setup/HeldFolders.h"
#include "setup/MadeFolders.h"

using foldertest::FolderFilesTest;
using KivLib::CKivString;
using setuptest::FolderExists;
using setuptest::MakeFolders;

using foldertest::OpenFolderShared;
using foldertest::Planted;
using foldertest::PlantedLinks;

namespace {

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

}  // namespace
