/*
 * Runs FetchJson against a local test server and looks up items in the documents it returns.
 * Replies are registered with the server before the fetch that asks for them, and a fetch gives
 * either a parsed tree or null. The lookup tests then cover FindJsonItem together with GetJsonText
 * and GetJsonName, partly on trees parsed directly from literals. JsonDocument owns the trees, so
 * they are freed even when an assertion leaves a test early.
 */
#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/ResourceTestSupport.h"
#include "core/TestHttpServer.h"
#include "quillmere/JsonClient.h"

namespace {

// A cJSON tree has to be released through the library's own function, not with delete.
struct JsonDeleter {
  void operator()(cJSON* document) const { cJSON_Delete(document); }
};
using JsonDocument = std::unique_ptr<cJSON, JsonDeleter>;

TEST(JsonClient, FetchGivesADocumentOnlyForAJsonBodyOfA200Reply) {
  kivtest::TestHttpServer server;
  ASSERT_TRUE(server.IsListening());
  struct Case {
    const char* target;
    int status;
    // A std::string rather than a pointer, so that the body starting with a zero byte keeps all
    // its 3 bytes.
    std::string body;
    bool parsed;
  };
  const Case cases[] = {
      {"/json", 200, "{\"ver\":\"2017061901\"}", true},
      {"/missing", 404, "{\"ver\":1}", false},
      {"/text", 200, "not json", false},
      {"/empty", 200, "", false},
      {"/nul", 200, std::string("\0{}", 3), false},
      {"/marks", 200, "\xEF\xBB\xBF\xEF\xBB\xBF{\"ver\":\"2\"}", true},
      {"/marks-only", 200, "\xEF\xBB\xBF", false},
  };
  for (const Case& c : cases) {
    kivtest::HttpReply reply;
    reply.status = c.status;
    reply.body = c.body;
    server.Answer(c.target, reply);
  }
  for (const Case& c : cases) {
    JsonDocument document(FetchJson(server.Url(c.target).c_str(), 1));
    EXPECT_EQ(c.parsed, document != nullptr) << c.target;
    if (document) {
      // Leading UTF-8 byte order marks, even two in a row, must be gone before parsing; finding
      // ver shows the object behind them was read.
      EXPECT_NE(nullptr, FindJsonItem(document.get(), L"ver", true)) << c.target;
    }
  }
  // Covers a failed connection, where there is no reply to judge at all.
  const std::wstring closed = kivtest::TestHttpServer::UrlOn(kivtest::TestHttpServer::ClosedPort(), "/json");
  EXPECT_EQ(nullptr, FetchJson(closed.c_str(), 1));
  EXPECT_EQ(nullptr, FetchJson(L"", 1));
}

TEST(JsonClient, FetchGivesUpOnATricklingPeerWithinSecondsAndCapsTheBody) {
  // The trickle goes on until the server's life ends, and then its close would end the body.
  kivtest::TestHttpServer server(30000);
  ASSERT_TRUE(server.IsListening());
  kivtest::HttpReply trickle;
  trickle.body = "{\"ver\":\"2017061902\"}";
  trickle.declaredLength = -2;
  trickle.trickleMs = 100;
  server.Answer("/trickle", trickle);
  // Has to exist before the fetch, since the checks below read the limits of the transfer it
  // observed.
  kivtest::WatchedWebLimits watched;
  EXPECT_EQ(nullptr, FetchJson(server.Url("/trickle").c_str(), 1));
  // Shows that the null came from the client's own limit and not from the server closing the
  // connection.
  EXPECT_EQ(0, server.TricklesEnded()) << "the fetch waited for the peer to end";
  ASSERT_EQ(1, watched.Transfers());
  // Seconds beyond the connect time-out, not minutes; a few hundred KiB for a small document.
  EXPECT_GT(watched.Last().lSeconds, 1);
  EXPECT_LE(watched.Last().lSeconds, 10);
  EXPECT_GE(watched.Last().dwMaxBytes, 64u * 1024);
  EXPECT_LE(watched.Last().dwMaxBytes, 512u * 1024);
}

TEST(JsonClient, EscapedAndLiteralCharactersReachTheCallerAsTheSameText) {
  kivtest::TestHttpServer server;
  ASSERT_TRUE(server.IsListening());
  kivtest::HttpReply reply;
  // The same character arrives once as an escape and once as its three UTF-8 bytes. The emoji's
  // two escapes form a surrogate pair, which stays two wchar_t units on Windows.
  reply.body = "{\"\\u540d\":\"\\u4e2d\",\"literal\":\"\xE4\xB8\xAD\",\"emoji\":\"\\ud83d\\ude00\"}";
  server.Answer("/text", reply);
  JsonDocument document(FetchJson(server.Url("/text").c_str(), 1));
  ASSERT_NE(nullptr, document);
  EXPECT_STREQ(L"\x4E2D", GetJsonText(FindJsonItem(document.get(), L"\x540D", true)));
  EXPECT_STREQ(L"\x4E2D", GetJsonText(FindJsonItem(document.get(), L"LITERAL", true)));
  EXPECT_STREQ(L"\xD83D\xDE00", GetJsonText(FindJsonItem(document.get(), L"emoji", true)));
  // A missing item reads as empty text, so a lookup result can be passed on unchecked.
  EXPECT_STREQ(L"", GetJsonText(nullptr));
}

TEST(JsonClient, FindLooksAtTheTopLevelOrDepthFirstInOrder) {
  JsonDocument document(
      cJSON_Parse("{\"VER\":1,\"list\":[7,{\"inner\":\"deep\"}],\"obj\":{\"ver\":2,\"only\":\"nested\"},"
                  "\"last\":\"x\"}"));
  ASSERT_NE(nullptr, document);
  cJSON* root = document.get();
  // Array elements carry no name, so an empty or null name matches the first one, 7, while the
  // same search among the root's named members finds nothing.
  cJSON* list = FindJsonItem(root, L"list", true);
  ASSERT_NE(nullptr, list);
  struct Case {
    cJSON* node;
    const wchar_t* name;
    bool topLevelOnly;
    const char* expected;  // the found item's printed value, or null for no hit
  };
  const Case cases[] = {
      {root, L"ver", true, "1"},
      {root, L"only", true, nullptr},
      {root, L"only", false, "\"nested\""},
      {root, L"inner", false, "\"deep\""},
      {root, L"ver", false, "1"},
      {root, L"", true, nullptr},
      {list, L"", true, "7"},
      {list, nullptr, true, "7"},
      {root, L"none", false, nullptr},
      {nullptr, L"ver", false, nullptr},
  };
  for (const Case& c : cases) {
    cJSON* found = FindJsonItem(c.node, c.name, c.topLevelOnly);
    if (!c.expected) {
      EXPECT_EQ(nullptr, found) << (c.name ? "named" : "null");
      continue;
    }
    ASSERT_NE(nullptr, found);
    // The printed text is allocated by cJSON and must go back through cJSON_free. Strings print
    // with their quotes, hence the escaped quotes in the table.
    char* printed = cJSON_PrintUnformatted(found);
    EXPECT_STREQ(c.expected, printed);
    cJSON_free(printed);
  }
  // Not limited to the top level, a container is searched before its next sibling.
  JsonDocument order(cJSON_Parse("{\"a\":{\"k\":\"inside\"},\"k\":\"after\"}"));
  // The search enters "a" before it reaches the later "k", so it gives "inside"; kept to the top
  // level it gives "after".
  EXPECT_STREQ(L"inside", GetJsonText(FindJsonItem(order.get(), L"K", false)));
  EXPECT_STREQ(L"after", GetJsonText(FindJsonItem(order.get(), L"K", true)));
  // The name comes back as the document spells it, not as the search did.
  EXPECT_STREQ(L"a", GetJsonName(FindJsonItem(order.get(), L"A", true)));
}

}  // namespace
