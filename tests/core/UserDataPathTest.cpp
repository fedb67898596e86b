/*
 * Checks how the per-user data folder's path is built from a base folder, and that asking for it
 * leaves the disk alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "kivlib/core/UserDataPath.h"

namespace {

using KivLib::GetUserDataPath;
using KivLib::MakeUserDataPath;

TEST(UserDataPath, MakeAddsOneSeparatorBeforeTheFolder) {
  struct Case {
    const wchar_t* base;
    const wchar_t* path;
  } cases[] = {
      {L"C:\\x", L"C:\\x\\VEROZO\\Quillmere\\"}, {L"C:\\x\\", L"C:\\x\\VEROZO\\Quillmere\\"},
      {L"C:/x/", L"C:/x/VEROZO\\Quillmere\\"},   {L"", L"\\VEROZO\\Quillmere\\"},
      {nullptr, L"\\VEROZO\\Quillmere\\"},       {L"C:\\用户\\数据", L"C:\\用户\\数据\\VEROZO\\Quillmere\\"},
  };
  // Either slash at the end counts as a separator and is kept; an empty or null base yields a path
  // that starts with the backslash.
  for (const Case& c : cases)
    EXPECT_STREQ(c.path, MakeUserDataPath(c.base).GetData()) << (c.base ? c.base : L"null");
}

TEST(UserDataPath, IsTheLocalAppDataFolderAndCreatesNothing) {
  wchar_t local[MAX_PATH];
  ASSERT_EQ(S_OK, ::SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local));
  std::wstring expected = std::wstring(local) + L"\\VEROZO\\Quillmere\\";
  // The folder may already exist on this machine, so absence is only checked afterwards if it was
  // absent before.
  bool existed = ::GetFileAttributesW(expected.c_str()) != INVALID_FILE_ATTRIBUTES;
  EXPECT_EQ(expected, std::wstring(GetUserDataPath().GetData()));
  if (!existed) {
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(expected.c_str()));
  }
}

}  // namespace
