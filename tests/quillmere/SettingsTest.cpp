/*
 * Checks how the program's settings are read from and saved to a config.ini, which data file path
 * is picked, and what the autorun registry value holds. The tests that need a file write exact
 * bytes through the fixture, call the settings functions on that path, then look at the filled
 * struct or at the raw bytes left on disk. Registry tests work on a key of their own under
 * HKEY_CURRENT_USER. Folder and key names are the same for all tests of one process, so TearDown
 * has to remove both before the next test starts.
 */
#include <gtest/gtest.h>

#include <cwctype>
#include <filesystem>
#include <fstream>
#include <string>

#include "kivlib/core/Platform.h"
#include "quillmere/Settings.h"
#include "tests/support/TestRegistry.h"

namespace {

// Each test gets a folder of its own under the temporary folder, holding data\config.ini.
class SettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    // GetTempPathW returns a path ending in a backslash, so the name is appended directly. The
    // process id keeps two test runs at the same time apart.
    folder_ = std::wstring(temp) + L"QuillmereSettings" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
    ::CreateDirectoryW(folder_.c_str(), nullptr);
    ::CreateDirectoryW((folder_ + L"data").c_str(), nullptr);
    config_ = folder_ + L"data\\config.ini";
  }
  // RemoveDirectoryW removes only empty folders, hence the order file, data, folder. A test that
  // puts another file in data must delete it itself.
  void TearDown() override {
    ::DeleteFileW(config_.c_str());
    ::RemoveDirectoryW((folder_ + L"data").c_str());
    ::RemoveDirectoryW(folder_.c_str());
    kivtest::DeleteKeyTree(HKEY_CURRENT_USER, kTestRunKey);
  }

  void WriteConfig(const std::string& bytes) {
    // Binary mode keeps "\r\n" as written; text mode would turn it into "\r\r\n". The stream
    // closes on return, so the code under test sees the whole file.
    std::ofstream out(std::filesystem::path(config_), std::ios::binary);
    out << bytes;
  }
  std::string ReadConfig() {
    // A missing file also yields an empty string, so this can't tell missing from empty.
    std::ifstream in(std::filesystem::path(config_), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static constexpr wchar_t kTestRunKey[] = L"Software\\QuillmereTests\\Run";
  std::wstring folder_;
  std::wstring config_;
};

TEST_F(SettingsTest, MissingOrEmptyFileKeepsEveryDefault) {
  // The null pass must come first: it relies on SetUp having made no file, and nothing inside the
  // loop deletes the one the second pass writes.
  for (const char* content : {static_cast<const char*>(nullptr), ""}) {
    if (content) WriteConfig(content);
    tagPROGRAMSETTINGS settings;
    // Starts as true so that the false expected below must come from the call, even though it
    // fails.
    bool autorun = true;
    EXPECT_FALSE(ReadProgramSettings(config_.c_str(), true, settings, autorun));
    EXPECT_FALSE(autorun);
    EXPECT_EQ(2014, settings.wMainPort);
    EXPECT_EQ(2011, settings.wTrayPort);
    // Saving never creates the file, and leaves an empty one empty.
    EXPECT_FALSE(WriteProgramSettings(config_.c_str(), settings, 0));
    EXPECT_EQ(content != nullptr, ::GetFileAttributesW(config_.c_str()) != INVALID_FILE_ATTRIBUTES);
  }
}

TEST_F(SettingsTest, PortsKeepTheirLowSixteenBitsAndIgnoreZeroOrLess) {
  // 70000 - 65536 = 4464. The low sixteen bits of -5 would be 65531, yet the default is expected,
  // so the sign counts before the value is cut.
  const struct {
    const char* value;
    unsigned short port;
  } cases[] = {{"70000", 4464}, {"0", 2014}, {"-5", 2014}, {"2099", 2099}, {"abc", 2014}};
  for (const auto& c : cases) {
    WriteConfig(std::string("[port]\r\nmain=") + c.value + "\r\ntray=" + c.value + "\r\n");
    tagPROGRAMSETTINGS settings;
    bool autorun = false;
    ASSERT_TRUE(ReadProgramSettings(config_.c_str(), false, settings, autorun)) << c.value;
    EXPECT_EQ(c.port, settings.wMainPort) << c.value;
    // The two ports have different defaults: where main falls back to 2014, tray must fall back to
    // 2011. A case whose value is 2014 itself would break this shortcut.
    EXPECT_EQ(c.port == 2014 ? 2011 : c.port, settings.wTrayPort) << c.value;
    EXPECT_TRUE(autorun) << "autorun defaults to true";
  }
}

TEST_F(SettingsTest, CalendarSectionReadsItsKeysAndDefaults) {
  // The empty layout= and the absent layout_win10_aero key both have to give the default names
  // checked below.
  WriteConfig(
      "[app]\r\nautorun=false\r\n[quillmere]\r\nwin10_aero=true\r\nlayout=\r\nwin10_aero_state=4\r\n"
      "win10_aero_color=#80112233\r\nwin10_aero_frame=2,3,4,5\r\nzorder=-1\r\n");
  tagPROGRAMSETTINGS settings;
  bool autorun = true;
  ASSERT_TRUE(ReadProgramSettings(config_.c_str(), false, settings, autorun));
  EXPECT_FALSE(autorun);
  EXPECT_FALSE(settings.bAero) << "translucency is honoured only on Windows 10";
  EXPECT_STREQ(L"calendar.kiv", settings.strLayout);
  EXPECT_STREQ(L"calendar_win10.kiv", settings.strAeroLayout);
  EXPECT_EQ(4, settings.nAeroState);
  EXPECT_EQ(0x80112233u, settings.dwAeroColor);
  EXPECT_EQ(5, settings.rcAeroFrame.bottom);
  EXPECT_EQ(-1, settings.nZOrder);

  // The same file and struct again, with only the second argument changed: it tells the reader
  // whether this is Windows 10.
  ASSERT_TRUE(ReadProgramSettings(config_.c_str(), true, settings, autorun));
  EXPECT_TRUE(settings.bAero);
}

TEST_F(SettingsTest, DisabledCalendarFileIsRewrittenByteForByte) {
  // The byte order mark, the comment line and the foreign section are there to show that a save
  // carries them through.
  const std::string content =
      "\xEF\xBB\xBF[quillmere]\r\nenable=false\r\nzorder=2\r\n; kept\r\n[other]\r\nx=1\r\n";
  WriteConfig(content);
  tagPROGRAMSETTINGS settings;
  bool autorun = false;
  ASSERT_TRUE(ReadProgramSettings(config_.c_str(), false, settings, autorun));
  EXPECT_FALSE(settings.bEnable);
  EXPECT_EQ(0, settings.nZOrder) << "the section is not read when disabled";
  // The mode passed is 1 while the file says zorder=2, so the comparison also proves that a
  // disabled section doesn't take the new mode.
  ASSERT_TRUE(WriteProgramSettings(config_.c_str(), settings, 1));
  EXPECT_EQ(content, ReadConfig());
}

TEST_F(SettingsTest, SaveWritesTheCalendarSectionOnlyWithACalendarWindow) {
  WriteConfig("[port]\r\nmain=9\r\n");
  tagPROGRAMSETTINGS settings;
  settings.strLayout = L"a.kiv";
  settings.strAeroLayout = L"b.kiv";
  settings.dwAeroColor = 0x0A0B0C0D;
  // With -1 as the mode only the byte order mark is added. main=9 stays although the struct holds
  // the default port, so a save doesn't write ports.
  ASSERT_TRUE(WriteProgramSettings(config_.c_str(), settings, -1));
  EXPECT_EQ("\xEF\xBB\xBF[port]\r\nmain=9\r\n", ReadConfig());
  ASSERT_TRUE(WriteProgramSettings(config_.c_str(), settings, 2));
  const std::string saved = ReadConfig();
  // zorder comes from the argument 2, not from nZOrder, which is left unset here. The state 3 and
  // the frame 1,1,1,1 are the struct's defaults, and the colour keeps its leading zero.
  for (const char* line :
       {"zorder=2\r\n", "layout=a.kiv\r\n", "layout_win10_aero=b.kiv\r\n", "win10_aero=false\r\n",
        "win10_aero_state=3\r\n", "win10_aero_color=#0A0B0C0D\r\n", "win10_aero_frame=1,1,1,1\r\n"})
    EXPECT_NE(std::string::npos, saved.find(line)) << line;
  // Position 0 also rules out a second byte order mark from the second save.
  EXPECT_EQ(0u, saved.find("\xEF\xBB\xBF[port]\r\nmain=9\r\n"));
}

// config.ini and calendar.ini share the path rule.
TEST_F(SettingsTest, PathPrefersAnExistingPerUserFileOnTheSystemDrive) {
  const std::wstring calendar = folder_ + L"data\\calendar.ini";
  WriteConfig("[port]\r\nmain=1\r\n");
  // The temporary stream closes at the end of this statement, so the file is complete before any
  // lookup.
  std::ofstream(std::filesystem::path(calendar), std::ios::binary) << "[window]\r\n";
  const struct {
    const wchar_t* programFolder;
    const wchar_t* user;
    bool vista;
    bool perUser;
  } cases[] = {
      {L"C:\\Quillmere\\", folder_.c_str(), true, true},
      {L"c:\\Quillmere\\", folder_.c_str(), true, true},
      {L"D:\\Quillmere\\", folder_.c_str(), true, false},
      {L"C:\\Quillmere\\", folder_.c_str(), false, false},
      {L"C:\\Quillmere\\", L"C:\\nowhere\\", true, false},
      // Without a per-user folder no relative candidate is tried against the current folder.
      {L"C:\\Quillmere\\", L"", true, false},
  };
  // Both files lie in data\ under the current folder, where a relative candidate would find them.
  wchar_t current[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, current);
  ::SetCurrentDirectoryW(folder_.c_str());
  // Only EXPECT is used in the loop: an ASSERT would return before the current folder is restored,
  // and Windows can't remove a folder that is a process's current one.
  for (const wchar_t* name : {L"config.ini", L"calendar.ini"}) {
    for (const auto& c : cases) {
      const tagCONFIGPATHINPUT input = {c.programFolder, L"C:\\windows\\system32", c.user, c.vista};
      std::wstring program = c.programFolder;
      for (wchar_t& ch : program) ch = static_cast<wchar_t>(towlower(ch));
      const std::wstring expected = (c.perUser ? std::wstring(c.user) : program) + L"data\\" + name;
      EXPECT_EQ(expected, std::wstring(GetDataFilePath(input, name).GetData())) << c.programFolder << name;
    }
  }
  ::SetCurrentDirectoryW(current);
  ::DeleteFileW(calendar.c_str());
}

TEST_F(SettingsTest, AutorunValueIsTheQuotedProgramPath) {
  // Nothing has made the key yet, so opening it below also shows that the call creates it.
  ASSERT_TRUE(WriteAutorunValue(L"C:\\Program Files\\Quillmere\\", kTestRunKey));
  wchar_t data[300] = {};
  DWORD bytes = sizeof(data);
  DWORD type = 0;
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, ::RegOpenKeyExW(HKEY_CURRENT_USER, kTestRunKey, 0, KEY_READ, &key));
  ASSERT_EQ(ERROR_SUCCESS,
            ::RegQueryValueExW(key, L"Quillmere", nullptr, &type, reinterpret_cast<BYTE*>(data), &bytes));
  ::RegCloseKey(key);
  const std::wstring expected = L"\"C:\\Program Files\\Quillmere\\Quillmere.exe\"";
  EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
  EXPECT_EQ(expected, data);
  // The stored size is in bytes and includes the terminator: 42 characters with the quotes give
  // (42 + 1) * 2 = 86.
  EXPECT_EQ((expected.size() + 1) * 2, bytes);
}

// The Run value after a start, by what it held before and what config.ini says. setup writes the
// empty text for a cleared autorun box; no start may turn that into a program path.
TEST_F(SettingsTest, StartKeepsTheRunValueCurrentButLeavesSetupsEmptyText) {
  const wchar_t kOld[] = L"\"D:\\Old\\Quillmere.exe\"";
  const wchar_t kNew[] = L"\"C:\\New folder\\Quillmere.exe\"";
  const struct {
    const char* what;
    const char* autorun;
    const wchar_t* before;  // null: no value
    DWORD beforeBytes;      // of before, with or without its terminator
    const wchar_t* after;   // null: no value
  } cases[] = {
      {"missing", "true", nullptr, 0, kNew},
      {"an older path", "true", kOld, sizeof(kOld), kNew},
      {"setup's empty text", "true", L"", sizeof(wchar_t), L""},
      {"empty, without a terminator", "true", L"", 0, L""},
      {"autorun=false over a path", "false", kOld, sizeof(kOld), kOld},
      {"autorun=false, missing", "false", nullptr, 0, nullptr},
  };
  for (const auto& c : cases) {
    // Without this the last case would find the old path left by the case before it and not a
    // missing value.
    kivtest::DeleteKeyTree(HKEY_CURRENT_USER, kTestRunKey);
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CURRENT_USER, kTestRunKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                               nullptr, &key, nullptr));
    if (c.before) {
      ASSERT_EQ(ERROR_SUCCESS, ::RegSetValueExW(key, L"Quillmere", 0, REG_SZ,
                                                reinterpret_cast<const BYTE*>(c.before), c.beforeBytes));
    }
    WriteConfig(std::string("[app]\r\nautorun=") + c.autorun + "\r\n[quillmere]\r\nenable=false\r\n");
    // What the main frame does with config.ini at start.
    tagPROGRAMSETTINGS settings;
    bool autorun = false;
    ASSERT_TRUE(ReadProgramSettings(config_.c_str(), false, settings, autorun)) << c.what;
    // With autorun=false nothing is called, so the old value stays and a missing one stays
    // missing. The call reports success even where it leaves the empty text alone.
    if (autorun) {
      EXPECT_TRUE(WriteAutorunValue(L"C:\\New folder\\", kTestRunKey)) << c.what;
    }

    wchar_t data[300] = {};
    // One character is held back because a registry string may be stored without a terminator; the
    // zeroed buffer then still ends the text.
    DWORD bytes = sizeof(data) - sizeof(wchar_t);
    DWORD type = 0;
    const LONG read =
        ::RegQueryValueExW(key, L"Quillmere", nullptr, &type, reinterpret_cast<BYTE*>(data), &bytes);
    ::RegCloseKey(key);
    if (!c.after) {
      // The key itself exists, so this error means that the value is absent.
      EXPECT_EQ(ERROR_FILE_NOT_FOUND, read) << c.what;
      continue;
    }
    ASSERT_EQ(ERROR_SUCCESS, read) << c.what;
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type) << c.what;
    EXPECT_EQ(std::wstring(c.after), data) << c.what;
  }
}

}  // namespace
