#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FolderTestSupport.h"
#include "kivlib/core/FileBytes.h"
#include "setup/FileInFolder.h"
#include "setup/HeldFolders.h"

using foldertest::FolderFilesTest;
using KivLib::CKivString;
using setuptest::FolderExists;
using setuptest::MakeFolders;

namespace {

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
