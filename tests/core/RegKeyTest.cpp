/*
 * Checks the registry key wrapper against the real registry of the current user: opening and
 * closing a key, the longest value it reads, the longest path it takes, and the access mask it
 * picks for a processor. The fixture gives every test a key path that belongs to this process and
 * deletes that tree afterwards. The processor lookup is static state shared by the CRegKey
 * objects, so a test that replaces it affects later ones until it is put back.
 */
#include <gtest/gtest.h>

#include <string>

#include "kivlib/core/RegKey.h"
#include "tests/support/FakeProcessor.h"
#include "tests/support/TestRegistry.h"

namespace {

// Every test works below a key of this program's own under the tests' root, which TearDown
// deletes; the real Run key is never touched. Other test programs that run at the same time keep
// keys of their own under the same root, so the root goes only once it is empty.
const wchar_t kTestRoot[] = L"Software\\QuillmereTests";

class RegKeyTest : public testing::Test {
 protected:
  void SetUp() override {
    // Builds the path but creates nothing; a test's first Create makes the key. Process 1234 works
    // under Software\QuillmereTests\RegKey1234, so two runs at once do not collide.
    path_ = std::wstring(kTestRoot) + L"\\RegKey" + std::to_wstring(::GetCurrentProcessId());
  }
  void TearDown() override {
    // Done here as well as in the processor test, so that a fake lookup cannot stay behind for the
    // next test.
    CRegKey::SetNativeSystemInfoLookup(nullptr);
    kivtest::DeleteKeyTree(HKEY_CURRENT_USER, path_.c_str());
    ::RegDeleteKeyW(HKEY_CURRENT_USER, kTestRoot);
  }

  static void Store(HKEY key, const std::wstring& value, bool terminated) {
    // REG_SZ sizes are in bytes: 99 characters make 200 bytes with the terminator and 198 without
    // it.
    DWORD bytes = static_cast<DWORD>((value.size() + (terminated ? 1 : 0)) * sizeof(wchar_t));
    ASSERT_EQ(ERROR_SUCCESS, ::RegSetValueExW(key, L"Quillmere", 0, REG_SZ,
                                              reinterpret_cast<const BYTE*>(value.c_str()), bytes));
  }

  std::wstring path_;
};

TEST_F(RegKeyTest, CreateOpensTheKeyAndTheDestructorClosesIt) {
  HKEY handle;
  {
    CRegKey key;
    EXPECT_EQ(nullptr, key.m_hKey);
    ASSERT_EQ(ERROR_SUCCESS, key.Create(path_.c_str()));
    ASSERT_NE(nullptr, key.m_hKey);
    EXPECT_STREQ(path_.c_str(), key.m_szPath);
    // The handle value is kept outside the block, so that it can still be tried after the
    // destructor has run.
    handle = key.m_hKey;
    EXPECT_EQ(ERROR_SUCCESS, ::RegQueryInfoKeyW(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                nullptr, nullptr, nullptr, nullptr, nullptr));
  }
  // This query must come before the next Create, which could be given the same handle value again.
  EXPECT_NE(ERROR_SUCCESS, ::RegQueryInfoKeyW(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, nullptr, nullptr, nullptr, nullptr));
  CRegKey again;
  EXPECT_EQ(ERROR_SUCCESS, again.Create(path_.c_str()));
}

TEST_F(RegKeyTest, ReadValueTakesAtMostNinetyNineCharacters) {
  const std::wstring untouched = L"untouched";
  struct Case {
    const char* name;
    size_t length;  // 0: the value is not stored at all
    bool terminated;
    long status;
  } cases[] = {
      {"99 characters", 99, true, ERROR_SUCCESS},
      {"1 character", 1, true, ERROR_SUCCESS},
      {"100 characters", 100, true, ERROR_MORE_DATA},
      {"150 characters", 150, true, ERROR_MORE_DATA},
      {"missing", 0, true, ERROR_FILE_NOT_FOUND},
      // A value stored without its terminator still comes back terminated.
      {"99 unterminated", 99, false, ERROR_SUCCESS},
  };
  for (const Case& c : cases) {
    CRegKey key;
    // The cases share one key, so the last value is deleted first; otherwise "missing" would read
    // the 150 characters of the case before it.
    ASSERT_EQ(ERROR_SUCCESS, key.Create(path_.c_str()));
    ::RegDeleteValueW(key.m_hKey, L"Quillmere");
    std::wstring value;
    for (size_t i = 0; i < c.length; ++i) value += static_cast<wchar_t>(L'a' + i % 26);
    if (c.length != 0) Store(key.m_hKey, value, c.terminated);
    wchar_t out[200];
    // The filler makes a missing terminator visible: the text read would run on into old
    // characters and differ from the expected one.
    wmemset(out, L'#', 200);
    wcscpy(out, untouched.c_str());
    EXPECT_EQ(c.status, key.ReadValue(out)) << c.name;
    EXPECT_EQ(c.status == ERROR_SUCCESS ? value : untouched, std::wstring(out)) << c.name;
  }
}

TEST_F(RegKeyTest, ALongPathIsRefusedWithoutTouchingTheRegistry) {
  std::wstring prefix = path_ + L"\\";
  // With process id 1234 the prefix has 35 characters, so 164 letters reach the limit of 199 and
  // 165 go one past it.
  std::wstring longest = prefix + std::wstring(199 - prefix.size(), L'k');
  std::wstring tooLong = prefix + std::wstring(200 - prefix.size(), L'k');
  ASSERT_EQ(199u, longest.size());

  CRegKey refused;
  EXPECT_EQ(ERROR_INVALID_PARAMETER, refused.Create(tooLong.c_str()));
  EXPECT_EQ(nullptr, refused.m_hKey);
  HKEY probe;
  EXPECT_NE(ERROR_SUCCESS, ::RegOpenKeyExW(HKEY_CURRENT_USER, tooLong.c_str(), 0, KEY_READ, &probe));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, refused.Create(nullptr));

  CRegKey accepted;
  EXPECT_EQ(ERROR_SUCCESS, accepted.Create(longest.c_str()));
  EXPECT_STREQ(longest.c_str(), accepted.m_szPath);
}

TEST_F(RegKeyTest, SixtyFourBitViewOnlyOnSixtyFourBitProcessors) {
  struct Case {
    WORD architecture;
    bool found;
    REGSAM access;
  } cases[] = {
      {PROCESSOR_ARCHITECTURE_AMD64, true, KEY_ALL_ACCESS | KEY_WOW64_64KEY},
      {PROCESSOR_ARCHITECTURE_IA64, true, KEY_ALL_ACCESS | KEY_WOW64_64KEY},
      {PROCESSOR_ARCHITECTURE_INTEL, true, KEY_ALL_ACCESS},
      {PROCESSOR_ARCHITECTURE_INTEL, false, KEY_ALL_ACCESS},
  };
  for (const Case& c : cases) {
    kivtest::UseFakeProcessor(c.architecture, c.found);
    EXPECT_EQ(c.access, CRegKey::ChooseAccess()) << c.architecture << " " << c.found;
    CRegKey key;
    // Opening the key as well shows that the chosen mask works on the machine at hand, even when
    // the processor is faked.
    EXPECT_EQ(ERROR_SUCCESS, key.Create(path_.c_str()));
  }
  CRegKey::SetNativeSystemInfoLookup(nullptr);
  SYSTEM_INFO native;
  ::GetNativeSystemInfo(&native);
  bool wide = native.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
              native.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64;
  EXPECT_EQ(wide ? KEY_ALL_ACCESS | KEY_WOW64_64KEY : KEY_ALL_ACCESS, CRegKey::ChooseAccess());
}

}  // namespace
