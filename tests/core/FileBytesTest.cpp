/*
 * Checks reading a whole file into memory and two ways of writing one. The direct writer works on
 * the target itself and, after a failure, removes or keeps what was written, as chosen at Create.
 * The atomic writer leaves the target alone until Commit, so a failed or abandoned save keeps the
 * old contents. Failures are produced by swapping in a write function that fails or writes too
 * little, and the result is read back from a scratch folder.
 */
#include <gtest/gtest.h>

#include "kivlib/core/FileBytes.h"
#include "ResourceTestSupport.h"

#include <string>
#include <vector>

namespace {

using KivLib::CAtomicFileWriter;
using KivLib::CFileWriter;
using KivLib::WriteFileFunc;
using kivtest::FailingWrite;
using kivtest::FileWriteSwap;
using kivtest::ScratchFolder;
using kivtest::ShortWrite;

TEST(FileBytes, ReadingTakesTheWholeFileWithSpareZeros) {
  ScratchFolder folder;
  const std::wstring path = folder / L"a.bin";
  // The length is given because the text holds a zero byte that would otherwise end it after one
  // character.
  ASSERT_TRUE(kivtest::WriteBytes(path, std::string("a\0b", 3)));
  BYTE* data = nullptr;
  DWORD size = 0;
  // The last argument asks for two spare zero bytes behind the data. They are not counted in size,
  // which stays 3, so the buffer holds size + 2 = 5 bytes.
  ASSERT_TRUE(KivLib::ReadFileBytes(path.c_str(), data, size, 2));
  EXPECT_EQ(std::string("a\0b\0\0", 5), std::string(reinterpret_cast<char*>(data), size + 2));
  // The buffer belongs to the caller and comes from an array new.
  delete[] data;

  ASSERT_TRUE(kivtest::WriteBytes(folder / L"empty.bin", ""));
  for (const std::wstring& refused : {folder / L"empty.bin", folder / L"missing.bin", std::wstring()}) {
    data = nullptr;
    EXPECT_FALSE(KivLib::ReadFileBytes(refused.c_str(), data, size, 2));
    EXPECT_EQ(nullptr, data);
  }
}

TEST(FileBytes, DirectWritesKeepOrRemoveWhatAFailedFileLeft) {
  ScratchFolder folder;
  const std::wstring path = folder / L"out.bin";
  {
    CFileWriter file;
    ASSERT_TRUE(file.Create(path.c_str(), CREATE_ALWAYS, CFileWriter::RemovePartialFile));
    EXPECT_TRUE(file.Write("head", 4));
    // An empty piece is a success even with a null pointer, and it does not disturb the writes
    // around it.
    EXPECT_TRUE(file.Write(nullptr, 0));
    EXPECT_TRUE(file.Write("body", 4));
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.Close());
  }
  EXPECT_EQ("headbody", kivtest::ReadBytes(path));

  struct Case {
    WriteFileFunc writer;
    CFileWriter::Failure failure;
    // What the path reads as afterwards. The marker "<missing>" stands for no file at all, while
    // an empty string means the file exists without contents.
    const char* left;
  };
  // The short write puts down three of the four bytes, so keeping the partial file leaves "abc".
  const Case cases[] = {
      {&FailingWrite, CFileWriter::RemovePartialFile, "<missing>"},
      {&ShortWrite, CFileWriter::RemovePartialFile, "<missing>"},
      {&FailingWrite, CFileWriter::KeepPartialFile, ""},
      {&ShortWrite, CFileWriter::KeepPartialFile, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    CFileWriter file;
    ASSERT_TRUE(file.Create(path.c_str(), CREATE_ALWAYS, c.failure));
    {
      // The swap ends with this block. The next write is refused because the file remembers its
      // failure, not because the write function is still a failing one.
      FileWriteSwap swap(c.writer);
      EXPECT_FALSE(file.Write("abcd", 4));
    }
    // A failed file takes nothing more, so no later piece can land after a gap.
    EXPECT_FALSE(file.Write("more", 4));
    EXPECT_FALSE(file.Close());
    EXPECT_EQ(c.left, kivtest::ReadBytes(path));
  }

  CFileWriter file;
  ASSERT_TRUE(kivtest::WriteBytes(path, "old"));
  // CREATE_NEW refuses a file that exists. The removal option must not touch it then, since this
  // writer did not create it.
  EXPECT_FALSE(file.Create(path.c_str(), CREATE_NEW, CFileWriter::RemovePartialFile));
  EXPECT_FALSE(file.Write("x", 1));
  EXPECT_FALSE(file.Close());
  EXPECT_EQ("old", kivtest::ReadBytes(path));
  EXPECT_FALSE(
      file.Create((folder / L"no\\such\\folder.bin").c_str(), CREATE_ALWAYS, CFileWriter::KeepPartialFile));
}

TEST(FileBytes, AtomicSaveReplacesTheTargetOnlyWhenWhole) {
  ScratchFolder folder;
  const std::wstring path = folder / L"settings.ini";
  ASSERT_TRUE(kivtest::WriteBytes(path, "old"));
  // Lists the tree from the parent folder down, so a temporary file left beside the target or next
  // to the folder would show up.
  const std::vector<std::wstring> before = kivtest::ListTree(folder.Parent());

  for (const WriteFileFunc writer : {&FailingWrite, &ShortWrite}) {
    CAtomicFileWriter file;
    ASSERT_TRUE(file.Create(path.c_str(), L"ini"));
    FileWriteSwap swap(writer);
    EXPECT_FALSE(file.Write("new", 3));
    // A failed write makes the commit fail too, and the temporary file is already gone while the
    // writer still exists.
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ("old", kivtest::ReadBytes(path));
    EXPECT_EQ(before, kivtest::ListTree(folder.Parent()));
  }
  {
    // A save abandoned before its commit leaves nothing behind either.
    CAtomicFileWriter file;
    ASSERT_TRUE(file.Create(path.c_str(), L"ini"));
    EXPECT_TRUE(file.Write("new", 3));
  }
  EXPECT_EQ(before, kivtest::ListTree(folder.Parent()));

  CAtomicFileWriter file;
  ASSERT_TRUE(file.Create(path.c_str(), L"ini"));
  EXPECT_TRUE(file.Write("new", 3));
  EXPECT_TRUE(file.Commit());
  // There is nothing left to commit after the first time, so a second call reports failure and the
  // saved file stays.
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ("new", kivtest::ReadBytes(path));
  EXPECT_EQ(before, kivtest::ListTree(folder.Parent()));

  // A target in the current folder is written beside it too.
  wchar_t current[MAX_PATH];
  ASSERT_NE(0u, GetCurrentDirectoryW(MAX_PATH, current));
  ASSERT_TRUE(SetCurrentDirectoryW(folder.Path().c_str()));
  // The same writer can be used again after a commit. The bare name has no folder part, so the
  // temporary file's place has to come from the current folder.
  ASSERT_TRUE(file.Create(L"here.ini", L"ini"));
  EXPECT_TRUE(file.Write("here", 4) && file.Commit());
  EXPECT_EQ("here", kivtest::ReadBytes(folder / L"here.ini"));
  // Goes back before the scratch folder is cleaned up, because Windows does not delete a folder
  // that is a process's current one.
  SetCurrentDirectoryW(current);

  EXPECT_FALSE(file.Create((folder / L"missing\\x.ini").c_str(), L"ini"));
  EXPECT_FALSE(file.Commit());
}

}  // namespace
