#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SetupTestSupport.h"
#include "kivlib/core/FileBytes.h"
#include "setup/FolderHelpers.h"
#include "setup/MadeFolders.h"

using KivLib::CKivString;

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

TEST_F(FolderFilesTest, IsFolderAndCreateFolderChainStopAtTheLastBackslash) {
  const std::wstring chain = folder_ / L"a\\b";
  EXPECT_FALSE(CreateFolderChain(chain.c_str()));
  EXPECT_TRUE(IsFolder((folder_ / L"a").c_str()));
  EXPECT_FALSE(kivtest::PathExists(chain));
  EXPECT_TRUE(CreateFolderChain((chain + L"\\c\\").c_str()));
  EXPECT_TRUE(IsFolder((chain + L"/c").c_str()));
  EXPECT_TRUE(CreateFolderChain((chain + L"\\c\\").c_str()));
  ASSERT_TRUE(kivtest::WriteBytes(folder_ / L"file", "x"));
  EXPECT_FALSE(IsFolder((folder_ / L"file").c_str()));
  EXPECT_FALSE(IsFolder(L"  "));
  EXPECT_FALSE(CreateFolderChain(L""));
}

TEST_F(FolderFilesTest, CreateFolderChainRefusesWhatItCannotMakeBeforeMakingAnyPart) {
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
  for (const std::wstring& path : refused) {
    CMadeFolders made;
    EXPECT_FALSE(CreateFolderChain(path.c_str(), &made)) << kivtest::Text(path.c_str());
    EXPECT_FALSE(kivtest::PathExists(fresh)) << kivtest::Text(path.c_str());
    EXPECT_TRUE(made.Folders().empty()) << kivtest::Text(path.c_str());
  }
  EXPECT_TRUE(CreateFolderChain(longest.c_str()));
}

// What one install made goes when left empty, the deepest first; what was there stays.
TEST_F(FolderFilesTest, MadeFoldersGoWhenEmptyAndNoOtherDoes) {
  const std::wstring existing = folder_ / L"existing\\";
  ASSERT_TRUE(CreateFolderChain((existing + L"kept\\").c_str()));
  CMadeFolders made;
  ASSERT_TRUE(CreateFolderChain((existing + L"a\\b\\c\\").c_str(), &made));
  ASSERT_TRUE(CreateFolderChain((existing + L"a\\d\\").c_str(), &made));
  ASSERT_TRUE(CreateFolderChain((existing + L"kept\\").c_str(), &made));
  ASSERT_TRUE(CreateFolderChain((existing + L"e\\").c_str(), &made));
  const std::vector<std::wstring> recorded = {existing + L"a", existing + L"a\\b", existing + L"a\\b\\c",
                                              existing + L"a\\d", existing + L"e"};
  std::vector<std::wstring> seen;
  for (const CKivString& folder : made.Folders()) seen.push_back(folder.GetData());
  EXPECT_EQ(recorded, seen);
  ASSERT_TRUE(kivtest::WriteBytes(existing + L"a\\d\\file.txt", "f"));
  // Made by someone else inside a folder of this install: it keeps that folder too.
  ASSERT_TRUE(::CreateDirectoryW((existing + L"e\\theirs").c_str(), nullptr));
  made.RemoveEmpty();
  const std::vector<std::wstring> left = {L"a", L"a\\d", L"a\\d\\file.txt", L"e", L"e\\theirs", L"kept"};
  EXPECT_EQ(left, kivtest::ListTree(existing));
  EXPECT_TRUE(made.Folders().empty());
}

TEST_F(FolderFilesTest, DeleteFolderTreeKeepsSystemFilesAndPassesReadOnlyOnes) {
  const std::wstring top = folder_ / L"tree\\";
  ASSERT_TRUE(CreateFolderChain((top + L"sub\\deeper\\").c_str()));
  ASSERT_TRUE(kivtest::WriteBytes(top + L"plain.txt", "p"));
  ASSERT_TRUE(kivtest::WriteBytes(top + L"sub\\deeper\\inner.txt", "i"));
  ASSERT_TRUE(kivtest::WriteBytes(top + L"system.txt", "s"));
  ASSERT_TRUE(kivtest::WriteBytes(top + L"sub\\readonly.txt", "r"));
  ASSERT_TRUE(::SetFileAttributesW((top + L"system.txt").c_str(), FILE_ATTRIBUTE_SYSTEM));
  ASSERT_TRUE(::SetFileAttributesW((top + L"sub\\readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY));

  EXPECT_FALSE(DeleteFolderTree(top.c_str(), true));
  // Everything else went, the read-only file did not stop the walk, and only the kept files and
  // the folders holding them stay.
  const std::vector<std::wstring> expected = {L"sub", L"sub\\readonly.txt", L"system.txt"};
  EXPECT_EQ(expected, kivtest::ListTree(top));

  ::SetFileAttributesW((top + L"sub\\readonly.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(DeleteFolderTree((top + L"sub").c_str(), false));
  EXPECT_TRUE(kivtest::PathExists(top + L"sub"));
  EXPECT_TRUE(DeleteFolderTree(L"", true));
  EXPECT_TRUE(DeleteFolderTree(nullptr, true));
  EXPECT_TRUE(DeleteFolderTree(L"  ", true));
}

// A folder that holds a junction, a file link and an ordinary folder, as the fake enumeration
// reports it; every call the delete makes is recorded.
struct FakeTree {
  std::vector<std::wstring> calls;
  std::vector<WIN32_FIND_DATAW> entries;
  size_t next = 0;
};
FakeTree* g_fake = nullptr;

WIN32_FIND_DATAW Entry(const wchar_t* name, DWORD attributes) {
  WIN32_FIND_DATAW found = {};
  found.dwFileAttributes = attributes;
  wcscpy(found.cFileName, name);
  return found;
}
HANDLE WINAPI FakeFindFirst(LPCWSTR pattern, LPWIN32_FIND_DATAW found) {
  g_fake->calls.push_back(std::wstring(L"find ") + pattern);
  if (std::wstring(pattern) != L"X:\\root\\*.*") return INVALID_HANDLE_VALUE;
  g_fake->next = 1;
  *found = g_fake->entries[0];
  return reinterpret_cast<HANDLE>(0x1234);
}
BOOL WINAPI FakeFindNext(HANDLE, LPWIN32_FIND_DATAW found) {
  if (g_fake->next >= g_fake->entries.size()) return FALSE;
  *found = g_fake->entries[g_fake->next++];
  return TRUE;
}
BOOL WINAPI FakeFindClose(HANDLE) { return TRUE; }
BOOL WINAPI FakeDeleteFile(LPCWSTR path) {
  g_fake->calls.push_back(std::wstring(L"delete ") + path);
  return TRUE;
}
BOOL WINAPI FakeRemoveDirectory(LPCWSTR path) {
  g_fake->calls.push_back(std::wstring(L"rmdir ") + path);
  return TRUE;
}

TEST(FolderHelpers, DeleteFolderTreeRemovesLinksWithoutEnteringThem) {
  FakeTree fake;
  fake.entries = {Entry(L".", FILE_ATTRIBUTE_DIRECTORY),
                  Entry(L"..", FILE_ATTRIBUTE_DIRECTORY),
                  Entry(L"junction", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT),
                  Entry(L"filelink", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE),
                  Entry(L"sub", FILE_ATTRIBUTE_DIRECTORY),
                  Entry(L"a.txt", FILE_ATTRIBUTE_ARCHIVE)};
  g_fake = &fake;
  const tagFOLDERTREEFUNCS functions = {FakeFindFirst,  FakeFindNext,        FakeFindClose,
                                        FakeDeleteFile, FakeRemoveDirectory, nullptr};
  SetFolderTreeFunctions(&functions);
  const bool removed = DeleteFolderTree(L"X:\\root", true);
  SetFolderTreeFunctions(nullptr);
  g_fake = nullptr;

  EXPECT_TRUE(removed);
  const std::vector<std::wstring> expected = {L"find X:\\root\\*.*",        L"rmdir X:\\root\\junction",
                                              L"delete X:\\root\\filelink", L"find X:\\root\\sub\\*.*",
                                              L"rmdir X:\\root\\sub\\",     L"delete X:\\root\\a.txt",
                                              L"rmdir X:\\root\\"};
  EXPECT_EQ(expected, fake.calls);
}

// Files unpacked into an encrypted or system temporary folder inherit its attributes; Wine keeps
// no encryption, so the fake enumeration reports it.
TEST(FolderHelpers, TheTemporaryFolderGoesWhateverItsEntriesAttributes) {
  FakeTree fake;
  fake.entries = {Entry(L".", FILE_ATTRIBUTE_DIRECTORY),
                  Entry(L"encrypted.exe", FILE_ATTRIBUTE_ENCRYPTED | FILE_ATTRIBUTE_ARCHIVE),
                  Entry(L"system.ini", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN),
                  Entry(L"temporary.zip", FILE_ATTRIBUTE_TEMPORARY),
                  Entry(L"readonly.dll", FILE_ATTRIBUTE_READONLY)};
  g_fake = &fake;
  const tagFOLDERTREEFUNCS functions = {FakeFindFirst,  FakeFindNext,        FakeFindClose,
                                        FakeDeleteFile, FakeRemoveDirectory, nullptr};
  SetFolderTreeFunctions(&functions);
  setuptest::OpenFrame frame;
  frame.m_strTempFolder = L"X:\\root\\";
  frame.RemoveTempFolder();
  SetFolderTreeFunctions(nullptr);
  g_fake = nullptr;

  const std::vector<std::wstring> expected = {L"find X:\\root\\*.*",
                                              L"delete X:\\root\\encrypted.exe",
                                              L"delete X:\\root\\system.ini",
                                              L"delete X:\\root\\temporary.zip",
                                              L"delete X:\\root\\readonly.dll",
                                              L"rmdir X:\\root\\"};
  EXPECT_EQ(expected, fake.calls);
  EXPECT_TRUE(frame.GetTempFolder().IsEmpty());
}

// Wine reports no reparse points: these paths stand for the junctions and links a user planted.
DWORD WINAPI FakeAttributes(LPCWSTR path) {
  const std::wstring p(path);
  if (g_fake) g_fake->calls.push_back(L"attributes " + p);
  if (p == L"X:\\link" || p == L"X:\\p\\q\\linked" || p == L"X:\\base")
    return FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  if (p == L"X:\\p\\q\\sub") return FILE_ATTRIBUTE_DIRECTORY;
  return INVALID_FILE_ATTRIBUTES;
}

TEST(FolderHelpers, DeleteFolderTreeRemovesALinkHandedInAsALink) {
  for (bool removeFolder : {true, false}) {
    FakeTree fake;
    g_fake = &fake;
    const tagFOLDERTREEFUNCS functions = {FakeFindFirst,  FakeFindNext,        FakeFindClose,
                                          FakeDeleteFile, FakeRemoveDirectory, FakeAttributes};
    SetFolderTreeFunctions(&functions);
    const bool result = DeleteFolderTree(L"X:\\link\\", removeFolder);
    SetFolderTreeFunctions(nullptr);
    g_fake = nullptr;
    // Never entered: whatever the link points to keeps its files.
    std::vector<std::wstring> expected = {L"attributes X:\\link"};
    if (removeFolder) expected.push_back(L"rmdir X:\\link");
    EXPECT_EQ(expected, fake.calls) << removeFolder;
    // Asked only to empty it, nothing was emptied.
    EXPECT_EQ(removeFolder, result);
  }
}

TEST(FolderHelpers, ReachesThroughLinkLooksAtEveryPartBelowTheBase) {
  struct Case {
    const wchar_t* base;
    const wchar_t* relative;
    bool withLast;
    bool expected;
  };
  const Case cases[] = {
      {L"X:\\p\\q\\", L"linked\\a.txt", true, true},
      {L"X:\\p\\q\\", L"linked\\a.txt", false, true},
      {L"X:\\p\\q", L"/linked/deeper/a.txt", true, true},
      {L"X:\\p\\q\\", L".\\linked\\x", true, true},
      {L"X:\\p\\q\\", L"linked", true, true},
      // The last part alone, when a delete removes a link as a link.
      {L"X:\\p\\q\\", L"\\linked\\", false, false},
      {L"X:\\p\\q\\", L"sub\\a.txt", true, false},
      {L"X:\\p\\q\\", L"", true, false},
      // The folder the user chose is theirs to be a link.
      {L"X:\\base\\", L"a.txt", true, false},
  };
  const tagFOLDERTREEFUNCS functions = {nullptr, nullptr, nullptr, nullptr, nullptr, FakeAttributes};
  SetFolderTreeFunctions(&functions);
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, ReachesThroughLink(c.base, c.relative, c.withLast))
        << kivtest::Text(c.base) << " " << kivtest::Text(c.relative) << " " << c.withLast;
  }
  SetFolderTreeFunctions(nullptr);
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
      {L"", false},
      {nullptr, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, IsAbsoluteFolderPath(c.path)) << kivtest::Text(c.path ? c.path : L"(null)");
}

TEST_F(FolderFilesTest, CopyFileInChunksCopiesEveryLengthExactly) {
  const std::wstring source = folder_ / L"source.bin";
  const std::wstring target = folder_ / L"target.bin";
  for (size_t length : {size_t(0), size_t(1), size_t(1023), size_t(1024), size_t(1025), size_t(5000)}) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) bytes[i] = char(i * 7 + length);
    ASSERT_TRUE(kivtest::WriteBytes(source, bytes));
    EXPECT_TRUE(CopyFileInChunks(source.c_str(), target.c_str())) << length;
    EXPECT_TRUE(kivtest::PathExists(target)) << length;
    EXPECT_EQ(bytes, kivtest::ReadBytes(target)) << length;
  }
  EXPECT_EQ((std::vector<std::wstring>{L"source.bin", L"target.bin"}), kivtest::ListTree(folder_.Path()));
}

TEST_F(FolderFilesTest, CopyFileInChunksRefusesOrSkipsWithoutTouchingTheTarget) {
  const std::wstring target = folder_ / L"target.bin";
  ASSERT_TRUE(kivtest::WriteBytes(target, "old"));
  EXPECT_FALSE(CopyFileInChunks((folder_ / L"missing.bin").c_str(), target.c_str()));
  EXPECT_FALSE(CopyFileInChunks(L"", target.c_str()));
  EXPECT_FALSE(CopyFileInChunks(target.c_str(), nullptr));
  // The same file under another case is not opened at all, so nothing needs to exist.
  EXPECT_TRUE(CopyFileInChunks(L"Q:\\Nowhere\\Setup.INI", L"q:\\nowhere\\setup.ini"));
  EXPECT_EQ("old", kivtest::ReadBytes(target));
}

TEST_F(FolderFilesTest, CopyFileInChunksTakesNamesOutsideTheCodePage) {
  const std::wstring folder = folder_ / L"\u0915\u0916\\";
  ASSERT_TRUE(CreateFolderChain(folder.c_str()));
  ASSERT_TRUE(kivtest::WriteBytes(folder + L"\u0915.ini", "[a]\r\nb=c\r\n"));
  EXPECT_TRUE(CopyFileInChunks((folder + L"\u0915.ini").c_str(), (folder + L"\u0916.ini").c_str()));
  EXPECT_EQ("[a]\r\nb=c\r\n", kivtest::ReadBytes(folder + L"\u0916.ini"));
}

int g_writesBeforeFailure = 0;
BOOL WINAPI ShortWrite(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) {
  if (g_writesBeforeFailure-- > 0) return ::WriteFile(file, data, size, written, overlapped);
  ::WriteFile(file, data, size / 2, written, overlapped);
  return TRUE;
}

TEST_F(FolderFilesTest, CopyFileInChunksLeavesTheOldTargetAfterAFailedWrite) {
  const std::wstring source = folder_ / L"Quillmere.new";
  const std::wstring target = folder_ / L"Quillmere.exe";
  ASSERT_TRUE(kivtest::WriteBytes(source, std::string(4000, 'n')));
  ASSERT_TRUE(kivtest::WriteBytes(target, std::string(3000, 'o')));
  g_writesBeforeFailure = 2;
  KivLib::SetFileWriteFunc(ShortWrite);
  const bool copied = CopyFileInChunks(source.c_str(), target.c_str());
  KivLib::SetFileWriteFunc(nullptr);
  EXPECT_FALSE(copied);
  EXPECT_EQ(std::string(3000, 'o'), kivtest::ReadBytes(target));
  EXPECT_EQ((std::vector<std::wstring>{L"Quillmere.exe", L"Quillmere.new"}),
            kivtest::ListTree(folder_.Path()));
}

}  // namespace
