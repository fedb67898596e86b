/*
 * Runs the desktop, tray clock, processor, version and calendar.ini probes against substituted
 * sources and compares what they answer. A test puts a fake in through a setter function, fills
 * the global that the fake reads (g_tree for windows, g_ntMajor for the version) and then calls
 * the probe. The fakes and globals outlive a single test, so the fixture or the test itself passes
 * nullptr to the setter when it is done.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "kivlib/core/Platform.h"
#include "kivlib/core/RegKey.h"
#include "kivlib/core/ResourceManager.h"
#include "quillmere/PlatformProbes.h"
#include "tests/support/FakeProcessor.h"
#include "support/ScopedRestore.h"

namespace {

// A window tree for the finders: windows in z-order, each with its parent (0 for top-level) and
// class. A handle is the window's id.
struct tagFAKEWINDOW {
  int id;
  int parent;
  const wchar_t* className;
  // A dead window keeps its entry, so its handle can still be asked about; the search skips it.
  bool alive = true;
};
// Vector order is z-order, front first. Ids must be unique and not 0, because 0 stands for no
// window.
std::vector<tagFAKEWINDOW> g_tree;

// The cast goes through INT_PTR because int and pointer differ in size on 64-bit. Id(nullptr) is
// 0, so a row writes 0 for "not found".
HWND Handle(int id) { return reinterpret_cast<HWND>(static_cast<INT_PTR>(id)); }
int Id(HWND window) { return static_cast<int>(reinterpret_cast<INT_PTR>(window)); }

// As FindWindowExW: the next window of the class among parent's children after the one given.
HWND WINAPI FakeFindWindowEx(HWND parent, HWND after, LPCWSTR className, LPCWSTR) {
  // Without a window to start after, the first child already counts; otherwise matches are ignored
  // until that window has been met.
  bool passed = after == nullptr;
  for (const tagFAKEWINDOW& window : g_tree) {
    if (!window.alive || window.parent != Id(parent)) continue;
    // The match comes before the update of passed, so the window given is not returned again: with
    // WorkerW 10, 20, 30 and after 10, the loop steps over 10 and returns 20. The other order
    // would return 10 forever to a caller that walks the windows.
    if (passed && wcscmp(window.className, className) == 0) return Handle(window.id);
    if (window.id == Id(after)) passed = true;
  }
  return nullptr;
}

BOOL WINAPI FakeIsWindow(HWND handle) {
  for (const tagFAKEWINDOW& window : g_tree) {
    if (window.id == Id(handle)) return window.alive;
  }
  return FALSE;
}

class PlatformProbesTest : public testing::Test {
 protected:
  void SetUp() override { SetWindowLookups(FakeFindWindowEx, FakeIsWindow); }
  void TearDown() override {
    SetWindowLookups(nullptr, nullptr);
    g_tree.clear();
  }
};

TEST_F(PlatformProbesTest, DesktopFindersWalkProgmanAndTheWorkerWindows) {
  const struct {
    const char* desktop;
    std::vector<tagFAKEWINDOW> tree;
    // Expected ids. The host need not be the view's parent: in the second row view 11 hangs under
    // WorkerW 10, yet the host is Progman 1. Without Progman it is the WorkerW that holds the
    // view, 30. A bare Progman answers for the view as well.
    int listView, shellView, host;
  } cases[] = {
      {"Progman's own view",
       {{1, 0, L"Progman"}, {2, 1, L"SHELLDLL_DefView"}, {3, 2, L"SysListView32"}, {4, 0, L"WorkerW"}},
       3,
       2,
       1},
      {"the view under a WorkerW, not under Progman",
       {{1, 0, L"Progman"}, {10, 0, L"WorkerW"}, {11, 10, L"SHELLDLL_DefView"}, {12, 11, L"SysListView32"}},
       12,
       11,
       1},
      {"a view without list under Progman",
       {{1, 0, L"Progman"},
        {2, 1, L"SHELLDLL_DefView"},
        {10, 0, L"WorkerW"},
        {11, 10, L"SHELLDLL_DefView"},
        {12, 11, L"SysListView32"}},
       12,
       11,
       1},
      {"no Progman, the view under the third WorkerW",
       {{10, 0, L"WorkerW"},
        {20, 0, L"WorkerW"},
        {30, 0, L"WorkerW"},
        {31, 30, L"SHELLDLL_DefView"},
        {32, 31, L"SysListView32"},
        {40, 0, L"WorkerW"}},
       32,
       31,
       30},
      {"no Progman, no view", {{10, 0, L"WorkerW"}, {20, 0, L"WorkerW"}, {30, 0, L"WorkerW"}}, 0, 0, 0},
      {"a bare Progman", {{1, 0, L"Progman"}}, 0, 1, 1},
      {"nothing", {}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    g_tree = c.tree;
    EXPECT_EQ(c.listView, Id(FindDesktopListView())) << c.desktop;
    EXPECT_EQ(c.shellView, Id(FindDesktopShellView())) << c.desktop;
    EXPECT_EQ(c.host, Id(FindDesktopHostWindow())) << c.desktop;
  }
}

TEST_F(PlatformProbesTest, TrayClockFollowsTheChainOrFallsToTheTopLevel) {
  const struct {
    const char* taskbar;
    std::vector<tagFAKEWINDOW> tree;
    // The top-level clock 9 counts only when the chain breaks before the notification area. Once
    // TrayNotifyWnd exists without a clock in it, the answer is 0 even though 9 is there.
    int clock;
  } cases[] = {
      {"the shell's chain",
       {{1, 0, L"Shell_TrayWnd"},
        {2, 1, L"TrayNotifyWnd"},
        {3, 2, L"TrayClockWClass"},
        {9, 0, L"TrayClockWClass"}},
       3},
      {"no notification area", {{1, 0, L"Shell_TrayWnd"}, {9, 0, L"TrayClockWClass"}}, 9},
      {"no taskbar at all", {{9, 0, L"TrayClockWClass"}}, 9},
      {"a notification area without clock",
       {{1, 0, L"Shell_TrayWnd"}, {2, 1, L"TrayNotifyWnd"}, {9, 0, L"TrayClockWClass"}},
       0},
      {"nothing", {{1, 0, L"Shell_TrayWnd"}}, 0},
  };
  for (const auto& c : cases) {
    // New lookups forget the clock of the case before.
    SetWindowLookups(FakeFindWindowEx, FakeIsWindow);
    g_tree = c.tree;
    EXPECT_EQ(c.clock, Id(FindTrayClockWindow())) << c.taskbar;
  }
}

TEST_F(PlatformProbesTest, TrayClockIsKeptWhileItLivesAndFoundAgainAfterARestart) {
  g_tree = {{1, 0, L"Shell_TrayWnd"}};
  EXPECT_EQ(nullptr, FindTrayClockWindow());
  // Not finding one is not remembered.
  g_tree.push_back({5, 0, L"TrayClockWClass"});
  EXPECT_EQ(5, Id(FindTrayClockWindow()));
  // While the remembered clock lives it is returned without a new search.
  g_tree.insert(g_tree.begin(), {4, 0, L"TrayClockWClass"});
  EXPECT_EQ(5, Id(FindTrayClockWindow()));
  // The taskbar restarts: the old clock is gone and a new one lives elsewhere.
  g_tree[0].alive = false;
  // After the insert at the front the tree is 4, 1, 5, so both clocks are dead now and 7 will be
  // the one live match.
  g_tree.back().alive = false;
  g_tree.push_back({7, 0, L"TrayClockWClass"});
  EXPECT_EQ(7, Id(FindTrayClockWindow()));
  g_tree.back().alive = false;
  EXPECT_EQ(nullptr, FindTrayClockWindow());
}

TEST(PlatformFacts, Native64BitOnlyOnSixtyFourBitProcessors) {
  const struct {
    WORD architecture;
    // The last row pairs AMD64 with false here and expects false: the architecture alone is not
    // enough.
    bool found;
    bool wide;
  } cases[] = {
      {PROCESSOR_ARCHITECTURE_AMD64, true, true},
      {PROCESSOR_ARCHITECTURE_IA64, true, true},
      {PROCESSOR_ARCHITECTURE_INTEL, true, false},
      {PROCESSOR_ARCHITECTURE_AMD64, false, false},
  };
  for (const auto& c : cases) {
    kivtest::UseFakeProcessor(c.architecture, c.found);
    EXPECT_EQ(c.wide, IsNative64Bit()) << c.architecture << " " << c.found;
  }
  // The fake must go before the last check, which asks about the real machine.
  CRegKey::SetNativeSystemInfoLookup(nullptr);
  EXPECT_TRUE(IsNative64Bit()) << "a 64-bit test program runs on a 64-bit processor";
}

// Carries the row's major version to FakeNtNumbers, whose signature has no room for it.
DWORD g_ntMajor;
bool FakeNtNumbers(DWORD& major, DWORD& minor, DWORD& build) {
  major = g_ntMajor;
  minor = 0;
  // The flag bits of a free build in the top nibble.
  build = 0xF0000000 | 19045;
  return true;
}
bool NoNtNumbers(DWORD&, DWORD&, DWORD&) { return false; }

TEST(PlatformFacts, Windows10IsTheNtMajorVersion) {
  const struct {
    DWORD major;
    bool found;
    bool win10;
  } cases[] = {{10, true, true}, {11, true, true}, {6, true, false}, {10, false, false}};
  for (const auto& c : cases) {
    g_ntMajor = c.major;
    SetNtVersionNumbersSource(c.found ? FakeNtNumbers : NoNtNumbers);
    EXPECT_EQ(c.win10, IsWindows10OrLater()) << c.major << " " << c.found;
  }
  SetNtVersionNumbersSource(nullptr);
}

bool FakeServerVersion(OSVERSIONINFOEXW& info) {
  info.dwMajorVersion = 6;
  info.dwMinorVersion = 1;
  info.wProductType = VER_NT_SERVER;
  // Succeeds only if the caller has already filled in the size field.
  return info.dwOSVersionInfoSize == sizeof(info);
}

TEST(PlatformFacts, SystemVersionComesFromItsSource) {
  OSVERSIONINFOEXW info = {};
  // An impossible version, so that a call which returns true without filling the record fails the
  // upper bound below.
  info.dwMajorVersion = 99;
  ASSERT_TRUE(GetSystemVersion(info));
  EXPECT_GE(info.dwMajorVersion, 5u);
  EXPECT_LT(info.dwMajorVersion, 99u);
  SetSystemVersionSource(FakeServerVersion);
  // A failing ASSERT_TRUE returns from the test at once, so the reset is tied to the scope and not
  // to a last line.
  const kivtest::ScopedRestore restore([] { SetSystemVersionSource(nullptr); });
  ASSERT_TRUE(GetSystemVersion(info)) << "the record's size is set before the source reads it";
  EXPECT_EQ(static_cast<BYTE>(VER_NT_SERVER), info.wProductType);
}

TEST(PlatformFacts, CalendarIniLiesInTheLowerCasedProgramFolder) {
  // The tests run from the build tree, off the system drive, so the per-user copy is never asked.
  KivLib::CKivString expected = KivLib::CResourceManager::GetInstancePath();
  expected.MakeLower();
  expected += L"data\\calendar.ini";
  EXPECT_STREQ(expected, GetCalendarIniPath());
}

}  // namespace
