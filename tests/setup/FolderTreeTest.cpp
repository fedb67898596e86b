#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FolderTestSupport.h"
#include "setup/FolderTree.h"

using foldertest::FolderFilesTest;
using KivLib::CKivString;
using setuptest::FolderExists;
using setuptest::MakeFolders;

using foldertest::OpenFolderShared;
using foldertest::Planted;
using foldertest::PlantedLinks;

namespace {

// The tree delete of name inside parent, which the test opens as a caller holds it.
bool DeleteTreeIn(std::wstring parent, const wchar_t* name, bool removeFolder) {
  if (parent.back() != L'\\') parent += L'\\';
  CScopedFile held = {
      OpenFolderShared(parent.substr(0, parent.size() - 1), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES)};
  EXPECT_NE(INVALID_HANDLE_VALUE, held.handle) << kivtest::Text(parent.c_str());
  return DeleteFolderTree(held.handle, parent.c_str(), name, removeFolder);
}

// The tree walk stops at its depth and at its width: a tree that reaches them is emptied whole,
// and one a level deeper, or with an entry more in a folder, fails cleanly, with what lay past the
// limit left. The tree delete fails so even when asked only to empty the folder, which stays. The
// limits are made small here; the walk's own are kMaxFolderTreeDepth and kMaxFolderTreeWidth.
TEST_F(FolderFilesTest, TreeWalksStopPastTheirLimitsAndFail) {
  constexpr size_t kDepth = 12;
  constexpr size_t kWidth = 6;
  SetFolderTreeLimits(kDepth, kWidth);
  struct Case {
    // The chain of folders below the top, and the files in its deepest folder.
    size_t depth;
    size_t files;
    bool emptied;
  };
  const Case cases[] = {
      {kDepth, 1, true},
      {kDepth + 1, 1, false},
      {0, kWidth, true},
      {0, kWidth + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.depth) + " deep, " + std::to_string(c.files));
    const std::wstring top = L"\\\\?\\" + (folder_ / L"top");
    ASSERT_TRUE(::CreateDirectoryW(top.c_str(), nullptr));
    std::wstring deepest = top;
    for (size_t level = 0; level < c.depth; ++level) {
      deepest += L"\\d";
      ASSERT_TRUE(::CreateDirectoryW(deepest.c_str(), nullptr)) << level;
    }
    for (size_t file = 0; file < c.files; ++file)
      ASSERT_TRUE(kivtest::WriteBytes(deepest + L"\\file" + std::to_wstring(file) + L".txt", "f"));
    EXPECT_EQ(c.emptied, DeleteTreeIn(folder_.Path(), L"top", false));
    EXPECT_EQ(c.emptied, kivtest::ListTree(folder_ / L"top\\").empty());
    kivtest::RemoveTree(folder_ / L"top\\");
    ::RemoveDirectoryW(top.c_str());
  }
  SetFolderTreeLimits(0, 0);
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

}  // namespace
