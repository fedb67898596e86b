/*
 * Checks the functions behind the update check one by one: client id, version comparison, request
 * address, link splitting, opening a link and copying text. The first four are tested as tables of
 * input and expected text. Opening and copying go through replaceable function pointers, and the
 * tests install recorders that write to globals, which are cleared before each case. A restore
 * object puts the normal functions back however the test ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kivlib/core/Clipboard.h"
#include "kivlib/core/Platform.h"
#include "quillmere/UpdateCheck.h"
#include "support/ScopedRestore.h"

namespace {

TEST(UpdateCheck, ClientUidReversesTheAddressInHex) {
  const struct {
    const wchar_t* dotted;
    const wchar_t* uid;
  } cases[] = {
      {L"192.168.1.10", L"010A01A8C0"},
      {L"10.0.0.1", L"010100000A"},
      // Only the last two hexadecimal digits of a part are kept.
      {L"1.2.3.300", L"012C030201"},
      {L"1..3.4", L"0104030001"},
      {L"1.2.3", L""},
      {L".1.2.3", L""},
      {L"", L""},
      {nullptr, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.dotted ? c.dotted : L"(null)"));
    EXPECT_STREQ(c.uid, MakeClientUid(c.dotted));
  }
}

// The versions are compared as text, not as numbers: "3" is newer than "2017061901" because its
// first character is greater. When one text begins with the other, the longer one is newer. Empty
// and null are never newer.
TEST(UpdateCheck, VersionsCompareUnitByUnit) {
  const struct {
    const wchar_t* latest;
    bool newer;
  } cases[] = {
      {L"2017061901", false}, {L"2017061801", false}, {L"2017061902", true}, {L"3", true},
      {L"20170619011", true}, {L"201706190", false},  {L"", false},          {nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.latest ? c.latest : L"(null)"));
    EXPECT_EQ(c.newer, IsNewerVersion(c.latest, kBuildVersion));
  }
  EXPECT_STREQ(L"2017061901(1.0.0)", GetVersionText());
}

TEST(UpdateCheck, RequestCarriesAppVersionAndUidInOrder) {
  EXPECT_STREQ(L"http://127.0.0.1:9/update.php?app=quillmere&ver=2017061901&uid=010A01A8C0",
               MakeUpdateUrl(L"http://127.0.0.1:9", kUpdateApp, kBuildVersion, L"010A01A8C0"));
  // An empty client id drops the whole uid parameter instead of sending it without a value.
  EXPECT_STREQ(L"http://h/update.php?app=horvik&ver=2011051501",
               MakeUpdateUrl(L"http://h", kCompanionApp, kCompanionVersion, L""));

  ::SetEnvironmentVariableW(kUpdateServiceVariable, L"http://127.0.0.1:7/");
  // The trailing slash is removed, since the request path brings its own.
  EXPECT_STREQ(L"http://127.0.0.1:7", GetUpdateServiceBase());
  ::SetEnvironmentVariableW(kUpdateServiceVariable, nullptr);
  // With the variable deleted the built-in address is used; only its scheme is checked, so the
  // test does not depend on the host.
  const KivLib::CKivString built = GetUpdateServiceBase();
  EXPECT_TRUE(built.IsStartWith(L"http://")) << testing::PrintToString(built.GetData());
}

TEST(UpdateCheck, DownloadKindsAndLinkForms) {
  const struct {
    const wchar_t* kind;
    const wchar_t* text;
  } kinds[] = {{L"0", L"立即更新"}, {L"1", L"本地下载(绿色版)"}, {L"2", L"本地下载(安装版)"},
               {L"9", L"远程下载"}, {L"", L"远程下载"},          {L"01", L"远程下载"}};
  // Kinds are matched as text, so "01" is not "1" and falls to the remote download like any
  // unknown kind.
  for (const auto& k : kinds) EXPECT_STREQ(k.text, GetDownloadKindText(k.kind)) << k.kind;

  const struct {
    const wchar_t* value;
    const wchar_t* label;
    const wchar_t* link;
  } links[] = {
      {L"本地@http://127.0.0.1/a", L"本地", L"http://127.0.0.1/a"},
      {L"@http://127.0.0.1/b", L"", L"@http://127.0.0.1/b"},
      {L"http://127.0.0.1/c", L"", L"http://127.0.0.1/c"},
      {L"a@b@c", L"a", L"b@c"},
  };
  for (const auto& l : links) {
    // The split is at the first @, so "a@b@c" gives "a" and "b@c". An @ in first place has no
    // label before it, and the value stays whole as the link, @ included.
    const tagDOWNLOADLINK split = SplitDownloadLink(l.value);
    EXPECT_STREQ(l.label, split.strLabel) << l.value;
    EXPECT_STREQ(l.link, split.strLink) << l.value;
  }
}

struct ShellCall {
  std::wstring verb, file;
  bool parameters, folder;
  INT show;
};
// Global because the hook is a plain function pointer and cannot carry a test's state.
std::vector<ShellCall> g_shellCalls;

HINSTANCE WINAPI RecordShellExecute(HWND, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                                    const wchar_t* folder, INT show) {
  // Null texts are stored as empty, since a wstring must not be built from null; for the
  // parameters and the folder only their presence is noted.
  g_shellCalls.push_back(
      {verb ? verb : L"", file ? file : L"", parameters != nullptr, folder != nullptr, show});
  // ShellExecute reports success with a value above 32, so 42 reads as an opened link.
  return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
}

// Only http and https links reach the shell, whatever the case of the scheme; files, shares, other
// schemes, empty and null are refused without a call.
TEST(UpdateCheck, OnlyWebLinksAreOpened) {
  SetShellExecuteFunction(RecordShellExecute);
  const kivtest::ScopedRestore restore([] { SetShellExecuteFunction(nullptr); });
  const struct {
    const wchar_t* link;
    bool opened;
  } cases[] = {
      {L"http://127.0.0.1/a", true},
      {L"HTTPS://127.0.0.1/b", true},
      {L"file:///C:/x.exe", false},
      {L"C:\\x.exe", false},
      {L"\\\\host\\share\\x.exe", false},
      {L"mailto:a@b", false},
      {L"javascript:x", false},
      {L"", false},
      {nullptr, false},
  };
  for (const auto& c : cases) {
    g_shellCalls.clear();
    EXPECT_EQ(c.opened, OpenDownloadLink(c.link)) << (c.link ? c.link : L"(null)");
    // Also guards the indexing below, which needs one recorded call.
    ASSERT_EQ(c.opened ? 1u : 0u, g_shellCalls.size());
    if (!c.opened) continue;
    EXPECT_EQ(L"open", g_shellCalls[0].verb);
    // The link arrives unchanged, with the capitals of "HTTPS" kept.
    EXPECT_EQ(c.link, g_shellCalls[0].file);
    EXPECT_FALSE(g_shellCalls[0].parameters);
    EXPECT_FALSE(g_shellCalls[0].folder);
    EXPECT_EQ(SW_SHOWNORMAL, g_shellCalls[0].show);
  }
}

// Every block handed out and given back, and the clipboard's closes, while a test runs.
struct ClipboardLedger {
  // allocated counts the blocks the copying code still has to free, so it goes down again when the
  // clipboard takes one over.
  int allocated = 0, freed = 0, closed = 0;
  bool failAlloc = false, failLock = false, failSet = false;
};
ClipboardLedger g_ledger;

HGLOBAL WINAPI LedgerAlloc(UINT flags, SIZE_T bytes) {
  // A refused allocation is not counted, as there is no block to give back.
  if (g_ledger.failAlloc) return nullptr;
  ++g_ledger.allocated;
  return ::GlobalAlloc(flags, bytes);
}
LPVOID WINAPI LedgerLock(HGLOBAL block) { return g_ledger.failLock ? nullptr : ::GlobalLock(block); }
HANDLE WINAPI LedgerSet(UINT format, HANDLE block) {
  // On failure the block stays with the caller, so the count is left as it is and a free must
  // follow.
  if (g_ledger.failSet) return nullptr;
  // The clipboard owns the block from here on.
  --g_ledger.allocated;
  return ::SetClipboardData(format, block);
}
HGLOBAL WINAPI LedgerFree(HGLOBAL block) {
  ++g_ledger.freed;
  return ::GlobalFree(block);
}
BOOL WINAPI LedgerClose() {
  ++g_ledger.closed;
  return ::CloseClipboard();
}

TEST(UpdateCheck, ClipboardCopyChecksEveryStepAndLeaksNothing) {
  const KivLib::tagCLIPBOARDWRITE ledger = {LedgerAlloc, LedgerLock, LedgerSet, LedgerFree, LedgerClose};
  KivLib::SetClipboardWriteFunctions(&ledger);
  // Declared after the table, so it runs before the table is destroyed, also when an assertion
  // leaves the test early.
  kivtest::ScopedRestore restore([] { KivLib::SetClipboardWriteFunctions(nullptr); });
  ASSERT_TRUE(CopyTextToClipboard(nullptr, L"http://127.0.0.1/a"));
  EXPECT_STREQ(L"http://127.0.0.1/a", KivLib::GetClipboardText(nullptr));

  const struct {
    bool failAlloc, failLock, failSet;
  } failures[] = {{true, false, false}, {false, true, false}, {false, false, true}};
  for (const auto& f : failures) {
    SCOPED_TRACE(testing::Message() << f.failAlloc << f.failLock << f.failSet);
    // Resets the counts and the failure switches, so each row fails at one step only.
    g_ledger = {};
    g_ledger.failAlloc = f.failAlloc;
    g_ledger.failLock = f.failLock;
    g_ledger.failSet = f.failSet;
    EXPECT_FALSE(CopyTextToClipboard(nullptr, L"lost"));
    // With a failed allocation both are 0; with a failed lock or a failed set one block was made
    // and must have been freed, 1 and 1.
    EXPECT_EQ(g_ledger.allocated, g_ledger.freed);
    EXPECT_EQ(1, g_ledger.closed);
  }
  // Back to the normal functions before the last copy, which also needs the failure switch of the
  // last row out of the way.
  KivLib::SetClipboardWriteFunctions(nullptr);
  // The clipboard was left closed: it opens again for the next copy.
  EXPECT_TRUE(CopyTextToClipboard(nullptr, L"again"));
  EXPECT_STREQ(L"again", KivLib::GetClipboardText(nullptr));
}

}  // namespace
