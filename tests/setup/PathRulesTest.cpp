#include <gtest/gtest.h>

#include <string>

#include "FolderTestSupport.h"
#include "setup/PathRules.h"

using foldertest::FolderFilesTest;
using KivLib::CKivString;
using setuptest::FolderExists;
using setuptest::MakeFolders;

namespace {

TEST(PathRules, NormalizeFolderPathTurnsCollapsesAndCloses) {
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

TEST(PathRules, IsAbsoluteFolderPathTakesADriveRootOrAShareOnly) {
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

}  // namespace
