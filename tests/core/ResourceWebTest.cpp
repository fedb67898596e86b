// The web transfers against the scripted server on 127.0.0.1: which replies yield a body, what the
// requests carry, the parallel batch, saving to disk, web roots, threads, memory failure and stalls.
#include <gtest/gtest.h>

#include "kivlib/core/ResourceManager.h"
#include "ResourceTestSupport.h"
#include "TestHttpServer.h"
#include "support/EventWait.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using KivLib::CKivPtrArray;
using KivLib::CKivString;
using KivLib::CResourceManager;
using KivLib::tagDOWNLOADITEM;
using KivLib::tagUINAMEVALUE;
using Inspector = KivLib::ResourceManagerInspector;
using kivtest::HttpReply;
using kivtest::HttpRequest;
using kivtest::ScratchFolder;
using kivtest::TestHttpServer;

// Compared as a whole with the Content-Type values a request carried.
const char kFormHeader[] = "application/x-www-form-urlencoded; charset=GBK";

// Takes the size explicitly, so zero bytes inside a body are kept and compared too.
std::string Bytes(const void* data, size_t size) { return std::string(static_cast<const char*>(data), size); }

// The converted buffer has to go back through DeleteBuffer, so its bytes are copied first. A null
// result reads as an empty string.
std::string Ansi(const std::wstring& text) {
  char* bytes = CKivString::WtoA(text.c_str());
  std::string result = bytes ? bytes : "";
  CKivString::DeleteBuffer(bytes);
  return result;
}

// Uses the steady clock, which a change of the system time does not move.
double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

HttpReply Reply(int status, const std::string& body) {
  HttpReply reply;
  reply.status = status;
  reply.body = body;
  return reply;
}

// The application resource path is static in CResourceManager, so a test that points it at its
// server would change it for later tests; the fixture saves it before the test and puts it back
// afterwards.
class ResourceWebTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.IsListening());
    savedPath_ = CResourceManager::GetApplicationResourcePath();
  }
  void TearDown() override { CResourceManager::m_strAppResPath = savedPath_; }

  // The last request the server saw for a target.
  HttpRequest LastRequest(const std::string& target) const {
    // The requests are walked in order, so a later match replaces an earlier one. If nothing
    // matches, a default request with no headers comes back.
    HttpRequest last;
    for (const HttpRequest& request : server_.Requests()) {
      if (request.target == target) last = request;
    }
    return last;
  }

  // gtest builds a new fixture for each test, so the request and connection counts start afresh.
  TestHttpServer server_;

 private:
  CKivString savedPath_;
};

// ---- replies and results ----

TEST_F(ResourceWebTest, OnlyStatus200WithABodyYieldsOne) {
  // The address of a port with no listener, for the case where connecting itself fails.
  const std::wstring closed = TestHttpServer::UrlOn(TestHttpServer::ClosedPort(), "/closed");
  HttpReply cutShort = Reply(200, std::string(100, 'x'));
  cutShort.closeAfter = 10;
  // A code of 0 does not promise a body: a 200 and a 404 without one both give 0. The status comes
  // back as the code when the failed reply has a body, 4 stands for a failed transfer and 1 for an
  // empty address.
  struct Case {
    const char* name;
    HttpReply reply;
    std::wstring url;  // empty: the server's URL for the case
    bool emptyAddress;
    const char* body;  // null: no body comes back
    int code;
  } cases[] = {
      {"200 with a body", Reply(200, "hello"), L"", false, "hello", 0},
      {"404 with a body", Reply(404, "not here"), L"", false, nullptr, 404},
      {"404 without a body", Reply(404, ""), L"", false, nullptr, 0},
      {"200 without a body", Reply(200, ""), L"", false, nullptr, 0},
      {"closed port", HttpReply(), closed, false, nullptr, 4},
      {"cut after 10 of 100 bytes", cutShort, L"", false, nullptr, 4},
      {"empty address", HttpReply(), L"", true, nullptr, 1},
  };
  // Addresses that no call can hand out. Finding them unchanged after a failure shows that the
  // outputs were not touched, which a null start value could not show.
  BYTE sentinel[1];
  char textSentinel[1];
  int serial = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A target of its own per case keeps the replies apart.
    const std::string target = "/status/" + std::to_string(++serial);
    server_.Answer(target, c.reply);
    // The empty address is tested first because an empty url field already means the server's own
    // address for the case.
    const std::wstring url = c.emptyAddress ? L"" : c.url.empty() ? server_.Url(target) : c.url;
    const int connectionsBefore = server_.Connections();
    CResourceManager manager;

    // The two GETs that answer true or false hand out new[] buffers with two zero bytes after the body.
    using ArrayGet = bool (*)(CResourceManager&, const std::wstring&, BYTE*&, DWORD&);
    // One call is a member and the other is static; lambdas without captures give both the same
    // function pointer type.
    const ArrayGet gets[] = {
        [](CResourceManager& m, const std::wstring& u, BYTE*& d, DWORD& s) {
          return m.LoadFileFromWeb(u.c_str(), d, s);
        },
        [](CResourceManager&, const std::wstring& u, BYTE*& d, DWORD& s) {
          return CResourceManager::GetHttpFile(u.c_str(), d, s);
        },
    };
    for (ArrayGet get : gets) {
      BYTE* data = sentinel;
      DWORD size = 77;
      const bool ok = get(manager, url, data, size);
      // Has to stop the test on a wrong answer, because the branch below would otherwise pass the
      // address of a local array to delete[].
      ASSERT_EQ(c.body != nullptr, ok);
      if (c.body) {
        EXPECT_EQ(c.body, Bytes(data, size));
        // For "hello" the size is 5, and bytes 5 and 6 are the two zeros, which are not counted in
        // the size.
        EXPECT_EQ(0, data[size]);
        EXPECT_EQ(0, data[size + 1]);
        delete[] data;
      } else {
        EXPECT_EQ(sentinel, data);
        EXPECT_EQ(77u, size);
      }
    }

    char* text = textSentinel;
    unsigned long length = 77;
    // This call hands out a different kind of buffer: one zero byte after the body, and released
    // with free instead of delete[].
    EXPECT_EQ(c.code, CResourceManager::GetHttpData(url.c_str(), text, length, 3));
    if (c.body) {
      ASSERT_NE(textSentinel, text);
      EXPECT_EQ(c.body, Bytes(text, length));
      EXPECT_EQ(0, text[length]);
      free(text);
    } else {
      EXPECT_EQ(textSentinel, text);
      EXPECT_EQ(77u, length);
    }
    // An empty address has to be refused before a connection is made.
    if (c.emptyAddress) {
      EXPECT_EQ(connectionsBefore, server_.Connections());
    }
  }
}

TEST_F(ResourceWebTest, GetHttpFileWithItsOwnWriterAnswersFalse) {
  // The reply is a good one, so the false below comes from the caller's writer taking the bytes,
  // not from a failed transfer.
  server_.Answer("/own", Reply(200, "streamed"));
  struct Sink {
    std::string bytes;
    int progressCalls = 0;
  } sink;
  // libcurl takes any return value other than the number of bytes offered as an error and ends the
  // transfer.
  const KivLib::WEBWRITEFUNC write = [](char* chunk, size_t size, size_t count, void* data) -> size_t {
    static_cast<Sink*>(data)->bytes.append(chunk, size * count);
    return size * count;
  };
  // Returning 0 lets the transfer go on; another value would make libcurl abort it.
  const KivLib::WEBPROGRESSFUNC progress = [](void* data, double, double, double, double) {
    ++static_cast<Sink*>(data)->progressCalls;
    return 0;
  };
  BYTE* data = nullptr;
  DWORD size = 0;
  // The same sink is passed for both callbacks, and the output buffer stays null because the bytes
  // went to the writer.
  EXPECT_FALSE(CResourceManager::GetHttpFile(server_.Url("/own").c_str(), data, size, nullptr, nullptr,
                                             nullptr, 3, write, &sink, progress, &sink));
  EXPECT_EQ(nullptr, data);
  EXPECT_EQ("streamed", sink.bytes);
  EXPECT_GT(sink.progressCalls, 0);
}

// ---- what the requests carry ----

TEST_F(ResourceWebTest, FormHeaderGoesWithTheStaticCallsOnly) {
  server_.Answer("/h", Reply(200, "ok"));
  const std::wstring url = server_.Url("/h");
  CResourceManager manager;
  // The record's fields are not const, hence the casts; the literals behind them must not be
  // written to.
  tagUINAMEVALUE pair{const_cast<wchar_t*>(L"k"), const_cast<wchar_t*>(L"v")};
  CKivPtrArray pairs;
  pairs.Add(&pair);
  // The calls have different signatures, so each is wrapped to the same shape and frees its body
  // in its own way: delete[] for the first two, free for the others.
  struct Call {
    const char* name;
    bool formHeader;
    const char* userAgent;  // null: not checked
    void (*run)(CResourceManager&, const std::wstring&, const CKivPtrArray&);
  } calls[] = {
      {"LoadFileFromWeb", false, nullptr,
       [](CResourceManager& m, const std::wstring& u, const CKivPtrArray&) {
         BYTE* d = nullptr;
         DWORD s = 0;
         if (m.LoadFileFromWeb(u.c_str(), d, s)) delete[] d;
       }},
      {"GetHttpFile", true, "KivTest/1.0",
       [](CResourceManager&, const std::wstring& u, const CKivPtrArray&) {
         BYTE* d = nullptr;
         DWORD s = 0;
         if (CResourceManager::GetHttpFile(u.c_str(), d, s, nullptr, nullptr, L"KivTest/1.0")) delete[] d;
       }},
      {"GetHttpData", true, nullptr,
       [](CResourceManager&, const std::wstring& u, const CKivPtrArray&) {
         char* d = nullptr;
         unsigned long s = 0;
         CResourceManager::GetHttpData(u.c_str(), d, s, 3);
         free(d);
       }},
      {"PostHttpData", true, nullptr,
       [](CResourceManager&, const std::wstring& u, const CKivPtrArray& p) {
         char* d = nullptr;
         unsigned long s = 0;
         CResourceManager::PostHttpData(u.c_str(), p, d, s, 3);
         free(d);
       }},
  };
  for (const Call& call : calls) {
    SCOPED_TRACE(call.name);
    // All calls share one address, so the request is picked by count: exactly one more must have
    // arrived, and it is the last.
    const size_t before = server_.Requests().size();
    call.run(manager, url, pairs);
    const std::vector<HttpRequest> requests = server_.Requests();
    ASSERT_EQ(before + 1, requests.size());
    const std::vector<std::string> types = requests.back().Header("Content-Type");
    if (call.formHeader) {
      // Comparing the whole list also fails if the header were sent twice.
      EXPECT_EQ(std::vector<std::string>{kFormHeader}, types);
    } else {
      EXPECT_TRUE(types.empty());
    }
    if (call.userAgent) {
      EXPECT_EQ(std::vector<std::string>{call.userAgent}, requests.back().Header("User-Agent"));
    }
  }
}

TEST_F(ResourceWebTest, CookieFileIsSentOnlyWithTheCookieFlag) {
  ScratchFolder folder;
  // A name outside ASCII shows that the file name reaches libcurl in the ANSI code page.
  const std::wstring cookies = folder / L"饼干.txt";
  // A line in the Netscape cookie file format, with tabs between domain, subdomain flag, path,
  // secure flag, expiry, name and value. An expiry of 0 marks a session cookie.
  ASSERT_TRUE(kivtest::WriteBytes(cookies, "127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tabc123\n"));
  server_.Answer("/c", Reply(200, "ok"));
  CResourceManager manager;
  // Set once, before the loop, so the two passes differ in the flag alone. The pass with the flag
  // off comes second and shows that a cookie already sent is not sent again.
  manager.SetWebCookieFile(cookies.c_str());
  for (const bool flag : {true, false}) {
    SCOPED_TRACE(flag ? "flag on" : "flag off");
    manager.EnableWebCookie(flag);
    BYTE* data = nullptr;
    DWORD size = 0;
    ASSERT_TRUE(manager.LoadFileFromWeb(server_.Url("/c").c_str(), data, size));
    delete[] data;
    const std::vector<std::string> sent = LastRequest("/c").Header("Cookie");
    if (flag) {
      EXPECT_EQ(std::vector<std::string>{"sid=abc123"}, sent);
    } else {
      EXPECT_TRUE(sent.empty());
    }
  }
}

TEST_F(ResourceWebTest, PostSendsUsablePairsWithFieldCharactersEscaped) {
  // One target serves all the cases, which works because LastRequest returns the newest request
  // for it.
  server_.Answer("/form", Reply(200, "thanks"));
  struct Case {
    const char* name;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> pairs;
    const char* method;
    std::string body;
  } cases[] = {
      {"pairs without a value are left out", {{L"a", L"1"}, {L"b", L""}, {L"c", L"3"}}, "POST", "a=1&c=3"},
      {"field characters inside values",
       {{L"q", L"x&y=z"}, {L"r", L"1+1%"}},
       "POST",
       "q=x%26y%3Dz&r=1%2B1%25"},
      {"names and values in the ANSI code page", {{L"名", L"值"}}, "POST", "\xC3\xFB=\xD6\xB5"},
      {"no usable pair", {{L"a", L""}, {L"", L"b"}, {nullptr, L"c"}}, "GET", ""},
      {"no pair at all", {}, "GET", ""},
  };
  // A pair needs both a name and a value to be sent, so a=1, b with nothing and c=3 become
  // a=1&c=3. Inside a value & turns into %26, = into %3D, + into %2B and % into %25. With no pair
  // left the call goes out as a GET without a body.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<tagUINAMEVALUE> records;
    for (const auto& pair : c.pairs) {
      records.push_back({const_cast<wchar_t*>(pair.first), const_cast<wchar_t*>(pair.second)});
    }
    CKivPtrArray list;
    // The pointers are taken only after the vector is complete, because a push_back may move the
    // records.
    for (tagUINAMEVALUE& record : records) list.Add(&record);
    char* data = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(0, CResourceManager::PostHttpData(server_.Url("/form").c_str(), list, data, size, 3));
    EXPECT_EQ("thanks", Bytes(data, size));
    free(data);
    const HttpRequest request = LastRequest("/form");
    EXPECT_EQ(c.method, request.method);
    EXPECT_EQ(c.body, request.body);
  }
}

// ---- the parallel batch ----

struct BatchItem {
  // Owns the bytes that item.url points to, so the string has to live as long as the record is in
  // use.
  std::string url;
  // Starts with a null body and size 0, which is also what a failed transfer is expected to leave.
  tagDOWNLOADITEM item{};
};

// Runs one batch over the addresses; the items keep what the batch left in them.
std::vector<BatchItem> RunBatch(CResourceManager& manager, const std::vector<std::wstring>& urls) {
  // Sized once and never grown: the list points at the items, and each item points into its own
  // string, so moving an element would break both.
  std::vector<BatchItem> items(urls.size());
  CKivPtrArray list;
  for (size_t i = 0; i < urls.size(); ++i) {
    items[i].url = Ansi(urls[i]);
    items[i].item.url = items[i].url.c_str();
    list.Add(&items[i].item);
  }
  // The batch call answers false here whatever the transfers did, so callers read the outcome from
  // the items. A body left there is theirs to free.
  EXPECT_FALSE(manager.LoadFileFromWeb(list));
  return items;
}

TEST_F(ResourceWebTest, BatchKeepsOnlyCompleteReplies) {
  HttpReply cutShort = Reply(200, std::string(100, 'y'));
  cutShort.closeAfter = 10;
  // The length is given because the text has a zero byte after its first 5 characters; 5 + 1 + 4
  // makes 10.
  const std::string binary("third\0body", 10);
  server_.Answer("/b/one", Reply(200, "first body"));
  server_.Answer("/b/cut", cutShort);
  server_.Answer("/b/gone", Reply(404, "missing"));
  server_.Answer("/b/three", Reply(200, binary));
  // Good and failed transfers alternate, so a failure that disturbed its neighbours or shifted the
  // results would show.
  struct Expect {
    const char* name;
    std::wstring url;
    bool hasBody;
    std::string body;
  } expected[] = {
      {"200", server_.Url("/b/one"), true, "first body"},
      {"closed port", TestHttpServer::UrlOn(TestHttpServer::ClosedPort(), "/b/two"), false, ""},
      {"cut after the header", server_.Url("/b/cut"), false, ""},
      {"404", server_.Url("/b/gone"), false, ""},
      {"200 with a zero byte inside", server_.Url("/b/three"), true, binary},
  };
  std::vector<std::wstring> urls;
  for (const Expect& e : expected) urls.push_back(e.url);
  CResourceManager manager;
  std::vector<BatchItem> items = RunBatch(manager, urls);
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    const tagDOWNLOADITEM& item = items[i].item;
    if (expected[i].hasBody) {
      ASSERT_NE(nullptr, item.data);
      EXPECT_EQ(expected[i].body, Bytes(item.data, item.size));
      // One zero byte follows the body and is not part of the size.
      EXPECT_EQ(0, item.data[item.size]);
    } else {
      EXPECT_EQ(nullptr, item.data);
      EXPECT_EQ(0u, item.size);
    }
    // For the failed items this frees null, which does nothing.
    free(item.data);
  }
}

TEST_F(ResourceWebTest, BatchRunsItsTransfersTogether) {
  HttpReply slow = Reply(200, "slow");
  // The server holds each reply back for a second, so the time the batch takes tells whether the
  // two waits overlapped.
  slow.delayMs = 1000;
  server_.Answer("/slow/1", slow);
  server_.Answer("/slow/2", slow);
  CResourceManager manager;
  const auto start = std::chrono::steady_clock::now();
  std::vector<BatchItem> items = RunBatch(manager, {server_.Url("/slow/1"), server_.Url("/slow/2")});
  const double elapsed = SecondsSince(start);
  EXPECT_LT(elapsed, 1.95);  // one after the other would take 2 seconds or more
  // The lower bound shows that the delay really took place; without it an instant failure would
  // also pass the time check.
  EXPECT_GE(elapsed, 0.9);
  for (BatchItem& item : items) {
    EXPECT_EQ("slow", Bytes(item.item.data, item.item.size));
    free(item.item.data);
  }
}

// ---- saving to disk ----

int g_writeCalls = 0;

// Writes the first few bytes, then reports an error.
BOOL WINAPI FailingWrite(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) {
  // Some bytes do reach the disk before the error, so the caller is left with a partly written
  // file to remove.
  WriteFile(file, data, size < 4 ? size : 4, written, overlapped);
  return FALSE;
}

// Writes the first few bytes, then keeps answering success without writing anything.
BOOL WINAPI StoppingWrite(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) {
  // The first call is an honest short write, so the caller must come back with the rest. From then
  // on success comes with a count of 0, and a caller that looked at the return value alone would
  // never finish.
  if (g_writeCalls++ == 0) return WriteFile(file, data, size < 4 ? size : 4, written, overlapped);
  *written = 0;
  return TRUE;
}

TEST_F(ResourceWebTest, SaveHttpFileMakesTheFoldersAndWritesEveryByte) {
  // The text has 16 characters, and the length of 17 also takes in the literal's closing zero, so
  // the body starts with a zero byte and ends with two.
  const std::string body("\x00\xFF\r\nbinary body\x00", 17);
  server_.Answer("/file.bin", Reply(200, body));
  CResourceManager manager;
  // Backslashes, slashes and doubled slashes must name the same file. The scratch folder is made
  // anew in each pass, so folders made by the pass before cannot help.
  for (const wchar_t* target : {L"out\\sub\\f.bin", L"out/sub/f.bin", L"out//sub//f.bin"}) {
    SCOPED_TRACE(Ansi(target));
    ScratchFolder folder;
    EXPECT_TRUE(manager.SaveHttpFile(server_.Url("/file.bin").c_str(), (folder / target).c_str()));
    EXPECT_EQ(body, kivtest::ReadBytes(folder / L"out\\sub\\f.bin"));
  }
}

TEST_F(ResourceWebTest, SaveHttpFileLeavesNoFileWhenItFails) {
  server_.Answer("/file.bin", Reply(200, "some bytes to write"));
  server_.Answer("/missing.bin", Reply(404, "not found"));
  CResourceManager manager;
  ScratchFolder folder;
  const std::wstring target = folder / L"f.bin";

  // The names below have no folder part before their last separator. They are refused before the
  // download begins, which the unchanged connection count shows.
  const int before = server_.Connections();
  for (const wchar_t* name : {L"f.bin", L"\\f.bin", L"/f.bin", L""}) {
    SCOPED_TRACE(Ansi(name));
    EXPECT_FALSE(manager.SaveHttpFile(server_.Url("/file.bin").c_str(), name));
  }
  EXPECT_EQ(before, server_.Connections());

  // A reply without a usable body must not leave even an empty file behind.
  EXPECT_FALSE(manager.SaveHttpFile(server_.Url("/missing.bin").c_str(), target.c_str()));
  EXPECT_FALSE(kivtest::PathExists(target));

  for (const Inspector::WriteFileFunc writer : {&FailingWrite, &StoppingWrite}) {
    // The counter is global, so it is reset to give StoppingWrite its first, partly successful
    // call.
    g_writeCalls = 0;
    const Inspector::WriteFileFunc old = Inspector::SetWebFileWriter(writer);
    const bool saved = manager.SaveHttpFile(server_.Url("/file.bin").c_str(), target.c_str());
    // The writer is shared by the whole process, so it is put back right after the one save it is
    // meant for.
    Inspector::SetWebFileWriter(old);
    EXPECT_FALSE(saved);
    // The body is 19 bytes long and 4 of them were written, so the file did exist for a while and
    // had to be deleted.
    EXPECT_FALSE(kivtest::PathExists(target));
  }
  // The same path works with the normal writer, so the failed attempts left nothing that blocks
  // it.
  EXPECT_TRUE(manager.SaveHttpFile(server_.Url("/file.bin").c_str(), target.c_str()));
  EXPECT_EQ("some bytes to write", kivtest::ReadBytes(target));
}

// ---- web roots of the loaders ----

TEST_F(ResourceWebTest, LoadersFetchUnderAWebRoot) {
  ScratchFolder folder;
  const std::string png = "image bytes inside a downloaded archive";
  // The item is plain text despite its name; it is only unpacked and compared, never decoded as an
  // image.
  ASSERT_TRUE(kivtest::WriteZip(folder / L"pack.zip", {{"images/a.png", png}}));
  server_.Answer("/res/sub/a.txt", Reply(200, "alpha"));
  server_.Answer("/res/pack.zip", Reply(200, kivtest::ReadBytes(folder / L"pack.zip")));
  // Static state, put back by TearDown. From here on relative names are joined to this address.
  CResourceManager::SetApplicationResourcePath(server_.Url("/res").c_str());
  CResourceManager manager;

  BYTE* data = nullptr;
  DWORD size = 0;
  // The backslash in the name becomes a slash in the request, so the server sees /res/sub/a.txt.
  ASSERT_TRUE(manager.LoadFileFromDir(L"sub\\a.txt", data, size));
  EXPECT_EQ("alpha", Bytes(data, size));
  EXPECT_EQ(0, data[size]);
  EXPECT_EQ(0, data[size + 1]);
  delete[] data;
  EXPECT_EQ("GET", LastRequest("/res/sub/a.txt").method);

  // Handles are compared with this starting count, not with zero, since the counter is static.
  const int openBefore = Inspector::OpenZipHandles();
  void* zip = manager.GetZipHandle(L"pack.zip");
  ASSERT_NE(nullptr, zip);
  DWORD itemSize = 0;
  const int index = CResourceManager::GetZipItemIndex(zip, L"images/a.png", &itemSize);
  // A negative index means the item was not found, and then there would be no size to unpack by.
  ASSERT_GE(index, 0);
  // The buffer is exactly as long as the size reported for the item.
  std::string item(itemSize, '\0');
  EXPECT_TRUE(CResourceManager::UnzipFile(zip, index, &item[0], itemSize));
  EXPECT_EQ(png, item);
  CResourceManager::CloseZipHandle(zip);
  EXPECT_EQ(openBefore, Inspector::OpenZipHandles());

  // The server has no answer set for this name, and the failed attempt must not leave a handle
  // counted as open.
  EXPECT_EQ(nullptr, manager.GetZipHandle(L"absent.zip"));
  EXPECT_EQ(openBefore, Inspector::OpenZipHandles());
}

// ---- threads, memory and stalls ----

TEST_F(ResourceWebTest, TransfersOnTwoThreadsShareOneLibrarySetUp) {
  constexpr int kCalls = 50;
  // All 100 replies are in place before a thread starts.
  for (int t = 0; t < 2; ++t) {
    for (int i = 0; i < kCalls; ++i) {
      const std::string name = std::to_string(t) + "/" + std::to_string(i);
      server_.Answer("/t/" + name, Reply(200, "body " + name));
    }
  }
  // Both threads add to this, so it is atomic; it is checked once both have been joined.
  std::atomic<int> wrong{0};
  auto worker = [&](int t) {
    for (int i = 0; i < kCalls; ++i) {
      const std::string name = std::to_string(t) + "/" + std::to_string(i);
      char* data = nullptr;
      unsigned long size = 0;
      const int code = CResourceManager::GetHttpData(server_.Url("/t/" + name).c_str(), data, size, 3);
      // Each address has a body of its own, so a result that ended up with the other thread shows
      // as a mismatch.
      if (code != 0 || !data || Bytes(data, size) != "body " + name) ++wrong;
      free(data);
    }
  };
  std::thread first(worker, 0);
  std::thread second(worker, 1);
  first.join();
  second.join();
  EXPECT_EQ(0, wrong.load());
  // Expected to be 1 even when earlier tests in the process have already made transfers.
  EXPECT_EQ(1, Inspector::WebLibraryInits());
}

TEST_F(ResourceWebTest, FailedBodyGrowthEndsTheTransferWithoutLeaking) {
  // Large enough to arrive in several chunks.
  const std::string big(256 * 1024, 'z');
  server_.Answer("/big", Reply(200, big));
  const std::wstring url = server_.Url("/big");
  CResourceManager manager;

  {
    // The counters are static and the destructor puts the library's allocator back, so this object
    // has to be gone before the failing one below is made.
    kivtest::CountingWebBodies bodies;
    BYTE* data = nullptr;
    DWORD size = 0;
    ASSERT_TRUE(manager.LoadFileFromWeb(url.c_str(), data, size));
    EXPECT_EQ(big, Bytes(data, size));
    delete[] data;
    // Two growths or more show that the body arrives in pieces, so refusing the second one really
    // hits a transfer under way.
    EXPECT_GE(kivtest::CountingWebBodies::GrowthCount(), 2);
    // The caller gets a new[] copy, so the collected body must already be freed here.
    EXPECT_EQ(0, kivtest::CountingWebBodies::LiveBodies());
  }

  // The first growth succeeds and the second is refused, so a block is already held when the
  // failure comes and has to be freed by the library.
  kivtest::CountingWebBodies bodies(2);
  // Each entry answers true when its call failed as it should and left no body in its outputs.
  struct Call {
    const char* name;
    bool (*run)(CResourceManager&, const std::wstring&);
  } calls[] = {
      {"LoadFileFromWeb",
       [](CResourceManager& m, const std::wstring& u) {
         BYTE* data = nullptr;
         DWORD size = 0;
         return !m.LoadFileFromWeb(u.c_str(), data, size) && !data;
       }},
      {"GetHttpFile",
       [](CResourceManager&, const std::wstring& u) {
         BYTE* data = nullptr;
         DWORD size = 0;
         return !CResourceManager::GetHttpFile(u.c_str(), data, size) && !data;
       }},
      {"GetHttpData",
       [](CResourceManager&, const std::wstring& u) {
         char* data = nullptr;
         unsigned long size = 0;
         return CResourceManager::GetHttpData(u.c_str(), data, size, 3) == 4 && !data;
       }},
      {"batch",
       [](CResourceManager& m, const std::wstring& u) {
         std::vector<BatchItem> items = RunBatch(m, {u});
         return !items[0].item.data && items[0].item.size == 0;
       }},
  };
  for (const Call& call : calls) {
    SCOPED_TRACE(call.name);
    // Sets the growth count back to 0 but keeps the number to refuse, so the second growth fails
    // again in each call.
    kivtest::CountingWebBodies::Reset();
    EXPECT_TRUE(call.run(manager, url));
    EXPECT_GE(kivtest::CountingWebBodies::GrowthCount(), 2);
    EXPECT_EQ(0, kivtest::CountingWebBodies::LiveBodies());
  }
}

TEST_F(ResourceWebTest, StalledPeerEndsAsATransportError) {
  HttpReply stall;
  stall.stallMs = 10000;
  server_.Answer("/stall", stall);
  // The setter returns the value it replaces, which is used both to check the default and to
  // restore it.
  const long defaultStall = Inspector::SetWebStallSeconds(2);
  EXPECT_EQ(30, defaultStall);
  char* data = nullptr;
  unsigned long size = 0;
  const auto start = std::chrono::steady_clock::now();
  const int code = CResourceManager::GetHttpData(server_.Url("/stall").c_str(), data, size, 3);
  const double elapsed = SecondsSince(start);
  Inspector::SetWebStallSeconds(defaultStall);
  EXPECT_EQ(4, code);
  EXPECT_EQ(nullptr, data);
  // The bounds lie around the 2 second stall limit and well below the 10 seconds the peer stays
  // silent, so it was the limit that ended the transfer.
  EXPECT_LT(elapsed, 6.0);
  EXPECT_GE(elapsed, 1.5);
}

// ---- bounded transfers ----

// Lets the messages other threads send to this thread's windows through until done() holds, for
// at most half a minute.
template <typename Done>
void AnswerSentMessagesUntil(Done done) {
  const DWORD start = GetTickCount();
  // The unsigned subtraction gives the right span even if the tick count wraps round in between.
  while (!done() && GetTickCount() - start < 30000) {
    // The wait is cut into steps of 20 ms because done() may turn true without a message arriving
    // to wake this thread.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_SENDMESSAGE);
    MSG message;
    // The call is made for its side effect: PeekMessageW delivers pending sent messages to their
    // window procedures before it returns.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

HttpReply Trickle() {
  HttpReply trickle = Reply(200, "{\"ver\":\"1\"}");
  // With no length announced, the client can tell the end of the body only by the connection
  // closing.
  trickle.declaredLength = -2;
  trickle.trickleMs = 100;
  return trickle;
}

TEST(ResourceWebBounds, TricklingPeerEndsAtTheTimeLimit) {
  // The trickle goes on until the server's life ends, and then its close would end the body.
  TestHttpServer server(30000);
  ASSERT_TRUE(server.IsListening());
  server.Answer("/trickle", Trickle());
  kivtest::WatchedWebLimits watched;
  char* data = nullptr;
  unsigned long size = 0;
  // The fields are seconds and then bytes, so this allows 2 seconds and 65536 bytes.
  const KivLib::tagWEBLIMITS limits = {2, 64 * 1024};
  EXPECT_EQ(4, CResourceManager::GetHttpDataWithin(server.Url("/trickle").c_str(), data, size, 3, limits));
  // The transfer gave up while the peer was still sending: its own clock ended it.
  EXPECT_EQ(0, server.TricklesEnded());
  // Bytes did arrive, so the time limit ended a live transfer and not one that never got going.
  EXPECT_GT(server.TrickledBytes(), 0);
  EXPECT_EQ(nullptr, data);
  EXPECT_EQ(1, watched.Transfers());
  EXPECT_EQ(2, watched.Last().lSeconds);
  EXPECT_EQ(64u * 1024, watched.Last().dwMaxBytes);
  // The unbounded GET sets neither limit.
  EXPECT_EQ(404, CResourceManager::GetHttpData(server.Url("/other").c_str(), data, size, 3));
  // The count is still 1, so the plain GET did not report any limits to the watcher.
  EXPECT_EQ(1, watched.Transfers());
}

TEST(ResourceWebBounds, CallerAnswersSentMessagesWhileItWaits) {
  TestHttpServer server;
  ASSERT_TRUE(server.IsListening());
  server.Answer("/trickle", Trickle());
  // A window of this thread that another thread asks something of while the transfer runs; once
  // it has its answer the server ends the body, which ends the transfer.
  HWND window =
      CreateWindowExW(0, L"STATIC", L"answer", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, window);
  std::atomic<bool> returned{false};
  std::atomic<bool> senderDone{false};
  std::atomic<bool> answeredDuringTransfer{false};
  // Set when the transfer has returned, so that a sender still waiting for the first byte stops.
  HANDLE returnedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread sender([&] {
    // The second event frees this thread if the transfer returns before the first byte was ever
    // sent.
    const HANDLE either[] = {server.TricklingEvent(), returnedEvent};
    WaitForMultipleObjects(2, either, FALSE, kivtest::kEventWaitMs);
    DWORD_PTR length = 0;
    const bool answered =
        SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 30000, &length) != 0;
    // The window text "answer" has 6 characters, so 6 shows that the window itself replied. The
    // flag is read after the reply, so a reply that came only once the transfer had returned does
    // not count.
    answeredDuringTransfer = answered && length == 6 && !returned;
    // Runs whatever the answer was, because the body has no other end before the time limit.
    server.EndTrickles();
    senderDone = true;
  });
  char* data = nullptr;
  unsigned long size = 0;
  // The limit of 60 seconds is longer than the sender's 30 second message timeout, so a caller
  // that answers nothing shows up as a failed send.
  const KivLib::tagWEBLIMITS limits = {60, 64 * 1024};
  const int code = CResourceManager::GetHttpDataWithin(server.Url("/trickle").c_str(), data, size, 3, limits);
  // Set before the event is signalled, so a sender woken by the event already sees it.
  returned = true;
  SetEvent(returnedEvent);
  // The sender may still be waiting for this thread's window to answer; joining it straight away
  // would block until its message timed out.
  AnswerSentMessagesUntil([&] { return senderDone.load(); });
  sender.join();
  // The event and the window are used by the sender, so they go only after the join.
  CloseHandle(returnedEvent);
  DestroyWindow(window);
  EXPECT_TRUE(answeredDuringTransfer) << "a message sent during the transfer waited for its end";
  EXPECT_EQ(0, code);
  EXPECT_EQ(1, server.TricklesEnded());
  // The body came from the library's collecting allocator and is released through the same one.
  Inspector::ReleaseWebBody(data);
}

// Another thread cancels a transfer whose peer took the request and answers nothing: the call
// returns while the peer still holds the connection, long before the transfer's own limit or the
// peer's end; a transfer cancelled before it starts never connects.
TEST(ResourceWebBounds, CancelledTransferEndsWhileThePeerIsSilent) {
  // The server outlives the 120 second limit of the transfer, so its own end cannot be what ends
  // the call.
  TestHttpServer server(200000);
  ASSERT_TRUE(server.IsListening());
  HttpReply silent;
  // Longer than any wait of the tests; the server's end cuts it short.
  silent.stallMs = 90000;
  server.Answer("/silent", silent);
  volatile LONG cancel = 0;
  std::thread canceller([&] {
    // Waits until the server has recorded the request, so the cancel lands in the middle of the
    // transfer. The loop is bounded, and the cancel is set even if no request came.
    for (const DWORD start = GetTickCount();
         server.Requests().empty() && GetTickCount() - start < kivtest::kEventWaitMs;)
      Sleep(10);
    InterlockedExchange(&cancel, 1);
  });
  char* data = nullptr;
  unsigned long size = 0;
  const KivLib::tagWEBLIMITS limits = {120, 64 * 1024};
  // Nor does the rule for a peer that stops sending end it first.
  const long defaultStall = Inspector::SetWebStallSeconds(300);
  const DWORD start = GetTickCount();
  EXPECT_EQ(
      4, CResourceManager::GetHttpDataWithin(server.Url("/silent").c_str(), data, size, 3, limits, &cancel));
  // Only a transfer that went on after the cancel takes this long: it ends with the peer's stall.
  EXPECT_LT(GetTickCount() - start, kivtest::kEventWaitMs);
  Inspector::SetWebStallSeconds(defaultStall);
  // No reply had been given when the call returned, so the cancel ended it and not the peer.
  EXPECT_EQ(0, server.Answered());
  canceller.join();
  EXPECT_EQ(1u, server.Requests().size());
  EXPECT_EQ(nullptr, data);

  // The cancel flag is still 1 from the first call. The connection count staying at 1 shows that
  // this transfer ended before connecting.
  EXPECT_EQ(
      4, CResourceManager::GetHttpDataWithin(server.Url("/silent").c_str(), data, size, 3, limits, &cancel));
  EXPECT_EQ(1, server.Connections());
}

TEST(ResourceWebBounds, BodyPastTheSizeLimitFailsWhetherAnnouncedOrNot) {
  // The limit is inclusive: a body of 65536 bytes passes and one of 65537 fails, with or without
  // an announced length.
  constexpr unsigned long kLimit = 64 * 1024;
  TestHttpServer server(30000);
  ASSERT_TRUE(server.IsListening());
  struct Case {
    const char* target;
    size_t bytes;
    long long declared;  // -1 the body's own length, -2 none
    DWORD trickleMs;
    int code;
  } cases[] = {
      {"/at-limit", kLimit, -1, 0, 0},
      {"/at-limit-unannounced", kLimit, -2, 0, 0},
      {"/past-limit", kLimit + 1, -1, 0, 4},
      {"/past-limit-unannounced", kLimit + 1, -2, 0, 4},
      // Refused on the head alone: the body would take until the server's life ends.
      {"/huge-announced", 10, 1LL << 32, 100, 4},
  };
  // The cases come as announced and unannounced pairs, since a size known from the head can be
  // refused early while an unknown one has to be caught as the bytes come in. The huge length is 2
  // to the power of 32, whose low 32 bits are zero, so a check on a narrowed value would let it
  // through.
  for (const Case& c : cases) {
    HttpReply reply = Reply(200, std::string(c.bytes, 'j'));
    reply.declaredLength = c.declared;
    reply.trickleMs = c.trickleMs;
    server.Answer(c.target, reply);
  }
  // Time enough that only the size can end a transfer early.
  const KivLib::tagWEBLIMITS limits = {120, kLimit};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // Made anew in each pass, which sets the counters back to 0 for the case.
    kivtest::CountingWebBodies bodies;
    char* data = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(c.code,
              CResourceManager::GetHttpDataWithin(server.Url(c.target).c_str(), data, size, 3, limits));
    EXPECT_EQ(c.code == 0 ? c.bytes : 0, static_cast<size_t>(size));
    // Has to come before the live count is read and while the counting allocator is still in
    // place, because the block came from it.
    Inspector::ReleaseWebBody(data);
    EXPECT_EQ(0, kivtest::CountingWebBodies::LiveBodies());
  }
  // The trickling reply was still running when its transfer was refused.
  EXPECT_EQ(0, server.TricklesEnded());
}

}  // namespace
