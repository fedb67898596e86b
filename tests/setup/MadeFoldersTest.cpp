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

namespace {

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
  for (const wchar_t* name : {L"held", L"held\\below"}) {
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

}  // namespace
