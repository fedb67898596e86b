/*
 * Tests how a window loads, lists, finds and releases plug-in DLLs. The test plug-ins log their
 * calls in an environment variable of the process, and the tests take that log to see which calls
 * ran and in what order. Loading starts a plug-in and adds its record to the window's list.
 * Searches go over that list by path, by type and name, or by asking the plug-ins for support.
 * Removing them, or destroying the window, shuts them down and unloads them.
 */
#include <gtest/gtest.h>

#include <string>

#include "KivWndTestSupport.h"

using namespace KivLib;

namespace {

// Opens the window's plug-in calls to the tests.
class PluginWindow : public kivtest::TestWindow {
 public:
  using CKivWnd::FindPlugin;
  using CKivWnd::LoadPlugin;
  using CKivWnd::ReleasePlugin;
  using CKivWnd::RemoveAllPlugin;
};

// The variants of the test plug-in sit beside the test program; see tests/CMakeLists.txt.
std::wstring PluginPath(const wchar_t* variant) {
  wchar_t program[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::wstring path(program, length);
  // Keeps the folder with its last separator, so a program D:\t\run.exe and the variant alpha give
  // D:\t\kivplugin_alpha.dll. Without a separator, npos + 1 wraps to 0 and the bare file name is
  // left.
  return path.substr(0, path.find_last_of(L"\\/") + 1) + L"kivplugin_" + variant + L".dll";
}

// GetModuleHandleW adds no reference, so asking does not keep the DLL loaded.
bool IsLoaded(const wchar_t* variant) { return ::GetModuleHandleW(PluginPath(variant).c_str()) != nullptr; }

// The calls the plug-ins logged since the last look, each as "<name>.<call> ".
std::wstring TakeLog() {
  // Zeroed, so an unset variable reads as an empty log. The log has to fit in 2047 characters.
  wchar_t log[2048] = {};
  ::GetEnvironmentVariableW(L"KIVPLUGINLOG", log, 2048);
  ::SetEnvironmentVariableW(L"KIVPLUGINLOG", nullptr);
  return log;
}

class PluginTest : public testing::Test {
 protected:
  // The log belongs to the process, so entries left by an earlier test are dropped first.
  void SetUp() override { TakeLog(); }
  void TearDown() override { window_.RemoveAllPlugin(); }
  PluginWindow window_;
};

}  // namespace

TEST_F(PluginTest, OnePathGivesOneRecordFoundByPathAndByTypeAndName) {
  const std::wstring alpha = PluginPath(L"alpha");
  tagPLUGIN* first = window_.LoadPlugin(alpha.c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(window_.LoadPlugin(alpha.c_str()), first);
  EXPECT_EQ(TakeLog(), L"alpha.startup ") << "started once";
  EXPECT_EQ(first->byType, 1);
  EXPECT_EQ(first->nVersion, 3);
  EXPECT_EQ(std::wstring(first->pstrName), L"alpha");
  EXPECT_EQ(std::wstring(first->pstrPath), alpha);

  tagPLUGIN* beta = window_.LoadPlugin(PluginPath(L"beta").c_str());
  ASSERT_NE(beta, nullptr);
  // The search by path answers a zero-based place in the list, or -1. The other forms answer the
  // record, or null.
  EXPECT_EQ(window_.FindPlugin(alpha.c_str()), 0);
  EXPECT_EQ(window_.FindPlugin(PluginPath(L"beta").c_str()), 1);
  EXPECT_EQ(window_.FindPlugin(PluginPath(L"gamma").c_str()), -1);
  EXPECT_EQ(window_.FindPlugin(static_cast<const wchar_t*>(nullptr)), -1);
  EXPECT_EQ(window_.FindPlugin(1, L"beta"), beta);
  EXPECT_EQ(window_.FindPlugin(2, L"beta"), nullptr) << "the type must match";
  EXPECT_EQ(window_.FindPlugin(1, L"Beta"), nullptr) << "names compare exactly";
  EXPECT_EQ(window_.FindPlugin(1, static_cast<const wchar_t*>(nullptr)), nullptr);
  EXPECT_EQ(window_.LoadPlugin(nullptr), nullptr);
  EXPECT_EQ(window_.LoadPlugin(PluginPath(L"missing").c_str()), nullptr);
}

TEST_F(PluginTest, SupportIsAskedInLoadOrderUntilTheFirstThatSupports) {
  for (const wchar_t* variant : {L"nosupport", L"alpha", L"beta", L"gamma"})
    ASSERT_NE(window_.LoadPlugin(PluginPath(variant).c_str()), nullptr) << variant;
  // Drops the startup entries, so that the log holds support calls alone.
  TakeLog();
  tagPLUGIN* found = window_.FindPlugin(1, L"cal", 7);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(std::wstring(found->pstrName), L"beta");
  // nosupport is passed over without a log entry, and gamma is not asked because beta already
  // accepted 7. With 8 nobody accepts, so the search runs on to gamma.
  EXPECT_EQ(TakeLog(), L"alpha.support beta.support ");
  EXPECT_EQ(window_.FindPlugin(1, L"cal", 8), nullptr);
  EXPECT_EQ(TakeLog(), L"alpha.support beta.support gamma.support ");
  EXPECT_EQ(window_.FindPlugin(2, L"cal", 7), nullptr);
  EXPECT_EQ(window_.FindPlugin(1, static_cast<const wchar_t*>(nullptr), 7), nullptr);
  // A wrong type or a null name ends the search before a plug-in is asked.
  EXPECT_EQ(TakeLog(), L"");
}

TEST_F(PluginTest, ADllMissingAnExportIsNotListedAndIsUnloaded) {
  EXPECT_EQ(window_.LoadPlugin(PluginPath(L"noname").c_str()), nullptr);
  EXPECT_FALSE(IsLoaded(L"noname"));
  EXPECT_EQ(TakeLog(), L"") << "neither started nor shut down";

  EXPECT_EQ(window_.LoadPlugin(PluginPath(L"nostartup").c_str()), nullptr);
  EXPECT_FALSE(IsLoaded(L"nostartup"));
  // Unlike the case above, this one gets its shutdown call before it is unloaded, although it
  // never started.
  EXPECT_EQ(TakeLog(), L"nostartup.shutdown ");
  EXPECT_EQ(window_.FindPlugin(PluginPath(L"nostartup").c_str()), -1);
}

TEST_F(PluginTest, RemovingAllShutsDownAndUnloadsInListOrder) {
  // Loaded out of alphabetical order, so the log can tell list order from name order.
  for (const wchar_t* variant : {L"gamma", L"alpha", L"beta"})
    ASSERT_NE(window_.LoadPlugin(PluginPath(variant).c_str()), nullptr) << variant;
  TakeLog();
  window_.RemoveAllPlugin();
  EXPECT_EQ(TakeLog(), L"gamma.shutdown alpha.shutdown beta.shutdown ");
  for (const wchar_t* variant : {L"gamma", L"alpha", L"beta"}) EXPECT_FALSE(IsLoaded(variant)) << variant;
  EXPECT_EQ(window_.FindPlugin(PluginPath(L"alpha").c_str()), -1);

  tagPLUGIN* none = nullptr;
  // Releasing a null record counts as success.
  EXPECT_TRUE(PluginWindow::ReleasePlugin(&none));
}

TEST_F(PluginTest, TheWindowReleasesItsPluginsWhenItGoes) {
  {
    // A window of its own, not the fixture's, so that only its destructor can do the releasing.
    PluginWindow window;
    ASSERT_NE(window.LoadPlugin(PluginPath(L"alpha").c_str()), nullptr);
  }
  EXPECT_EQ(TakeLog(), L"alpha.startup alpha.shutdown ");
  EXPECT_FALSE(IsLoaded(L"alpha"));
}
