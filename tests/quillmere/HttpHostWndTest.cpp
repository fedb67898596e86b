#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kivlib/core/Platform.h"
#include "quillmere/HttpHostWnd.h"
#include "quillmere/MessagePump.h"

namespace {

const std::string kHead = "HTTP/1.1 200 OK\r\n\r\n";
const std::string kForeign = kHead + " {\"error\":\"1:cmd invalidate\"}";
const std::string kNoCmd = kHead + "{\"error\":\"no cmd\"}";
const std::string kBrowserRefused = "HTTP/1.1 403 Forbidden\r\n\r\n {\"error\":\"1:cmd invalidate\"}";

// A server whose query handler writes a chosen body and whose commands are recorded.
class CTestServer : public CHttpHostWnd {
 public:
  const wchar_t* GetWindowClass() const override { return L"QuillmereTestServer"; }
  bool OnQuery(tagHTTPREQUEST*, char* reply, int room) override {
    if (body.empty()) return CHttpHostWnd::OnQuery(nullptr, reply, room);
    if (static_cast<int>(body.size()) >= room) return false;
    memcpy(reply, body.c_str(), body.size() + 1);
    return true;
  }
  ~CTestServer() { ::CloseHandle(commandSeen); }
  bool QueueRequest(tagHTTPREQUEST* request) override {
    Record(queued, request);
    return CHttpHostWnd::QueueRequest(request);
  }
  bool OnCommand(tagHTTPREQUEST* request) override {
    Record(carriedOut, request);
    ::InterlockedIncrement(&commands);
    ::SetEvent(commandSeen);
    return request != nullptr;
  }
  // Each request as its name and parameters, name?key=value&key=value.
  std::vector<std::wstring> Queued() {
    std::lock_guard<std::mutex> hold(lock);
    return queued;
  }
  std::vector<std::wstring> CarriedOut() {
    std::lock_guard<std::mutex> hold(lock);
    return carriedOut;
  }
  std::string body;
  volatile LONG commands = 0;
  // Set by the first command a pool thread carries out, for a test to wait on.
  HANDLE commandSeen = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);

 private:
  void Record(std::vector<std::wstring>& list, const tagHTTPREQUEST* request) {
    if (!request) return;
    std::wstring text = request->strName.GetData();
    for (int i = 0; i < request->aParams.GetSize(); ++i) {
      const auto* param = static_cast<const tagHTTPPARAM*>(request->aParams.GetAt(i));
      text += i == 0 ? L"?" : L"&";
      text += param->strKey.GetData();
      text += L"=";
      text += param->strValue.GetData();
    }
    std::lock_guard<std::mutex> hold(lock);
    list.push_back(text);
  }
  std::mutex lock;
  std::vector<std::wstring> queued;
  std::vector<std::wstring> carriedOut;
};

// Test connections are recorded, never made.
std::vector<std::string> g_connects;
int g_connectResult = 0;
int RecordConnect(SOCKET, const sockaddr_in& address) {
  g_connects.push_back(std::string(::inet_ntoa(address.sin_addr)) + ":" +
                       std::to_string(ntohs(address.sin_port)));
  return g_connectResult;
}

class HttpHostWndTest : public testing::Test {
 protected:
  void SetUp() override {
    WSADATA wsa;
    ::WSAStartup(MAKEWORD(2, 2), &wsa);
    g_connects.clear();
    g_connectResult = 0;
    const tagHTTPSERVERSEAMS seams = {nullptr, RecordConnect, nullptr, nullptr, nullptr};
    CHttpHostWnd::SetSeams(&seams);
  }
  void TearDown() override {
    CHttpHostWnd::SetSeams(nullptr);
    ::WSACleanup();
  }

  // The reply to text, or "<closed>" when the connection would be closed without one.
  std::string Reply(const std::string& text) {
    std::vector<char> reply(kHttpReceiveBytes + 64, 'Z');
    const int length = server_.MakeReply(text.c_str(), reply.data(), static_cast<int>(reply.size()));
    if (length < 0) return "<closed>";
    EXPECT_EQ(0, reply[length]);
    return std::string(reply.data(), static_cast<size_t>(length));
  }
  static std::string Get(const std::string& target, const std::string& host) {
    return "GET " + target + " HTTP/1.1\r\n" + (host.empty() ? "" : "Host: " + host + "\r\n") + "\r\n";
  }

  CTestServer server_;
};

TEST_F(HttpHostWndTest, RepliesByteForByteByHostAndRequest) {
  const struct {
    std::string text;
    std::string reply;
    const char* connect;  // the test connection made, null for none
  } cases[] = {
      {Get("/calendar?cmd=traymenu&mid=11112", "127.0.0.1:2014"), kHead, "127.0.0.1:2014"},
      {Get("/query?cmd=version", "127.0.0.1"), kHead, "127.0.0.1:2014"},
      {Get("/query?cmd=version", "LocalHost:2014"), kHead, "127.0.0.1:2014"},
      // Only the loopback address or localhost with the listening port names this server; nothing
      // is looked up, and request text never sends the test connection anywhere else.
      {Get("/query?cmd=version", "127.0.0.1:2015"), kForeign, nullptr},
      {Get("/query?cmd=version", "127.0.0.1:02014x"), kForeign, nullptr},
      {Get("/calendar?cmd=x", "127.0.0.01:2014"), kForeign, nullptr},
      {Get("/calendar?cmd=x", "192.168.1.5:2014"), kForeign, nullptr},
      {Get("/calendar?cmd=x", "127.0.0.1.rebound.example:2014"), kForeign, nullptr},
      {Get("/calendar?cmd=x", ""), kForeign, nullptr},
      {Get("/calendar?cmd=x", std::string(40, '1')), kForeign, nullptr},
      {Get("/calendar?cmd=x", std::string(300, '1')), kForeign, nullptr},
      {Get("/?cmd=x", "127.0.0.1:2014"), kNoCmd, "127.0.0.1:2014"},
      {Get("calendar?cmd=x", "127.0.0.1:2014"), kNoCmd, "127.0.0.1:2014"},
      {Get("/calendar?cmd=" + std::string(2000, 'x'), "127.0.0.1:2014"), kNoCmd, "127.0.0.1:2014"},
      {"POST /c?" + std::string(1000, 'a') +
           " HTTP/1.1\r\nHost: 127.0.0.1:2014\r\nContent-Length: 30\r\n\r\n" + std::string(30, 'b'),
       kNoCmd, "127.0.0.1:2014"},
      // A request line that cannot be read is echoed; a first line is never a header field.
      {"OPTIONS / HTTP/1.1\r\nHost: 127.0.0.1:2014\r\n\r\n",
       "OPTIONS / HTTP/1.1\r\nHost: 127.0.0.1:2014\r\n\r\n", "127.0.0.1:2014"},
      {"Host: 127.0.0.1:2014\r\n\r\n", kForeign, nullptr},
      {"POST /calendar HTTP/1.1\r\nHost: 127.0.0.1:2014\r\n\r\ncmd=show",
       "POST /calendar HTTP/1.1\r\nHost: 127.0.0.1:2014\r\n\r\ncmd=show", "127.0.0.1:2014"},
  };
  for (const auto& c : cases) {
    g_connects.clear();
    EXPECT_EQ(c.reply, Reply(c.text)) << c.text.substr(0, 70);
    EXPECT_EQ(c.connect ? std::vector<std::string>{c.connect} : std::vector<std::string>{}, g_connects)
        << c.text.substr(0, 70);
  }
}

// Browsers add these headers to the requests web pages make; nothing of such a request is done.
TEST_F(HttpHostWndTest, BrowserRelayedRequestsAreRefusedBeforeAnythingIsDone) {
  const std::string exit = "GET /system?cmd=exit HTTP/1.1\r\nHost: 127.0.0.1:2014\r\n";
  const struct {
    std::string headers;
    std::string reply;
  } cases[] = {
      {"Origin: http://example.com\r\n", kBrowserRefused},
      {"Origin: null\r\n", kBrowserRefused},
      {"Sec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: no-cors\r\n", kBrowserRefused},
      {"Sec-Fetch-Site: same-site\r\n", kBrowserRefused},
      {"Sec-Fetch-Site: same-origin\r\n", kBrowserRefused},
      // An address the user typed, and a local program.
      {"Sec-Fetch-Site: none\r\nSec-Fetch-Mode: navigate\r\n", kHead},
      {"User-Agent: curl/7.88.1\r\n", kHead},
  };
  for (const auto& c : cases) {
    g_connects.clear();
    const size_t before = server_.Queued().size();
    const bool refused = c.reply == kBrowserRefused;
    EXPECT_EQ(c.reply, Reply(exit + c.headers + "\r\n")) << c.headers;
    EXPECT_EQ(refused ? 0u : 1u, g_connects.size()) << c.headers;
    EXPECT_EQ(before + (refused ? 0 : 1), server_.Queued().size()) << c.headers;
  }
  // Echoed texts and foreign hosts are refused the same way once a browser carries them.
  EXPECT_EQ(kBrowserRefused, Reply("OPTIONS /system?cmd=exit HTTP/1.1\r\nOrigin: http://a.example\r\n\r\n"));
  EXPECT_EQ(kBrowserRefused,
            Reply("GET /calendar?cmd=x HTTP/1.1\r\nOrigin: x\r\nHost: localhost:2014\r\n\r\n"));
}

// The request is read by HTTP's grammar: the first line is the request line, the fields end at the
// empty line, the host is an absolute-form target's or else the Host field's, and a body is its
// announced length.
TEST_F(HttpHostWndTest, RequestsAreReadByHttpsGrammar) {
  const std::string own = "Host: 127.0.0.1:2014\r\n";
  const struct {
    std::string text;
    std::string reply;
    std::vector<std::wstring> queued;
  } cases[] = {
      // A host in the request line does not pass a rebound name in the Host field.
      {"GET /system?cmd=show&Host:127.0.0.1 HTTP/1.1\r\nHost: rebound.example:2014\r\n\r\n", kForeign, {}},
      {"GET /system?cmd=show HTTP/1.1\r\nhost: 127.0.0.1:2014\r\n\r\n", kHead, {L"system?cmd=show"}},
      {"GET /system?cmd=show HTTP/1.1\r\nHOST:127.0.0.1:2014 \r\n\r\n", kHead, {L"system?cmd=show"}},
      // Without a Host field the host is never taken from elsewhere in the text.
      {"GET /system?cmd=show HTTP/1.1\r\nReferer: http://127.0.0.1/\r\n\r\n", kForeign, {}},
      {"GET /system?cmd=show HTTP/1.1\r\nhost: rebound.example\r\nReferer: http://127.0.0.1/\r\n\r\n",
       kForeign,
       {}},
      {"GET /system?cmd=show HTTP/1.1\r\n" + own + "Host: rebound.example:2014\r\n\r\n", kForeign, {}},
      {"GET /system?cmd=show HTTP/1.1\r\n" + own + own + "\r\n", kForeign, {}},
      {"GET /x HTTP/1.1\r\n\r\nHost: 127.0.0.1:2014\r\n\r\n", kForeign, {}},
      // A command in a POST body is the body's, and bytes past the announced length belong to nothing.
      {"POST /calendar HTTP/1.1\r\n" + own +
           "Content-Length: 35\r\n\r\nx=GET /system?cmd=exit HTTP/1.1\r\n\r\n",
       kHead,
       {L"calendar?x=GET /system?cmd=exit HTTP/1.1\r\n\r\n"}},
      {"POST /calendar HTTP/1.1\r\n" + own + "Content-Length: 8\r\n\r\ncmd=show&mid=11113",
       kHead,
       {L"calendar?cmd=show"}},
      {"GET /calendar?cmd=show HTTP/1.1\r\n" + own + "\r\nGET /system?cmd=exit HTTP/1.1\r\n",
       kHead,
       {L"calendar?cmd=show"}},
      // A plain request without browser headers, the way old clients send it.
      {"GET /system?cmd=show HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", kHead, {L"system?cmd=show"}},
      // An absolute-form target names the host and carries the path; a "://" elsewhere in the
      // target names nothing, and the protocol version stays out of the last parameter.
      {"GET http://127.0.0.1:2014/system?cmd=show HTTP/1.1\r\n\r\n", kHead, {L"system?cmd=show"}},
      // HTTP/1.1 puts that host before the Host field's, either way round.
      {"GET http://127.0.0.1:2014/system?cmd=show HTTP/1.1\r\nHost: rebound.example:2014\r\n\r\n",
       kHead,
       {L"system?cmd=show"}},
      {"GET http://rebound.example:2014/system?cmd=show HTTP/1.1\r\n" + own + "\r\n", kForeign, {}},
      {"GET http://127.0.0.1:2014/system?cmd=show HTTP/1.1\r\n" + own + own + "\r\n", kForeign, {}},
      {"GET /system?cmd=show&u=http://127.0.0.1:2014/ HTTP/1.1\r\n\r\n", kForeign, {}},
      {"GET /system?u=http://127.0.0.1:2014/&cmd=show HTTP/1.1\r\n\r\n", kForeign, {}},
      {"GET /system?cmd=show HTTP/1.0\r\n" + own + "\r\n", kHead, {L"system?cmd=show"}},
  };
  for (const auto& c : cases) {
    const size_t before = server_.Queued().size();
    EXPECT_EQ(c.reply, Reply(c.text)) << c.text;
    const std::vector<std::wstring> queued = server_.Queued();
    EXPECT_EQ(c.queued, std::vector<std::wstring>(queued.begin() + before, queued.end())) << c.text;
  }
}

TEST_F(HttpHostWndTest, FailedTestConnectionClosesWithoutReply) {
  g_connectResult = -1;
  EXPECT_EQ("<closed>", Reply(Get("/query?cmd=version", "127.0.0.1:2014")));
}

TEST_F(HttpHostWndTest, CallbackWrapsTheHandlersBodyOrRefusesIt) {
  EXPECT_EQ(kHead + "cb([])", Reply(Get("/query?cmd=version&callback=cb", "127.0.0.1:2014")));
  server_.body = "{\"v\":1}";
  EXPECT_EQ(kHead + "cb([{\"v\":1}])", Reply(Get("/query?cmd=version&callback=cb", "127.0.0.1:2014")));
  server_.body = std::string(8140, 'b');
  EXPECT_EQ(kHead + "cb([" + server_.body + "])", Reply(Get("/query?callback=cb", "127.0.0.1:2014")));
  // Ten Chinese characters, 20 bytes in code page 936: their UTF-16 count leaves room for the
  // 8140-byte body, their ANSI form does not.
  std::string chinese;
  for (int i = 0; i < 5; ++i) chinese += "\xC8\xD5\xC0\xFA";
  server_.body = std::string(8140, 'b');
  EXPECT_EQ(kNoCmd, Reply(Get("/query?callback=" + chinese, "127.0.0.1:2014")));
}

TEST_F(HttpHostWndTest, LoopbackRuleCoversTheWholeRange) {
  const struct {
    const char* address;
    bool loopback;
  } cases[] = {{"127.0.0.1", true},
               {"127.255.0.9", true},
               {"128.0.0.1", false},
               {"10.0.0.1", false},
               {"0.0.0.0", false}};
  for (const auto& c : cases) {
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ::inet_addr(c.address);
    EXPECT_EQ(c.loopback, CHttpHostWnd::IsLoopbackAddress(address)) << c.address;
  }
}

// A loopback address whose port was free a moment ago.
sockaddr_in FreeLoopbackAddress() {
  SOCKET probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(0, ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
  int length = sizeof(address);
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::closesocket(probe);
  return address;
}

// Set by the server's listening seam once its socket listens.
HANDLE g_listening = nullptr;
void TellListening() { ::SetEvent(g_listening); }

// A connection to a started server whose seams include TellListening, INVALID_SOCKET when none is
// taken. The listener binds and listens on its own thread once released; the connection is made
// once it has said so. Its reads wait as long as a test waits for an event.
SOCKET ConnectWhenListening(const sockaddr_in& address) {
  if (::WaitForSingleObject(g_listening, kivtest::kEventWaitMs) != WAIT_OBJECT_0) return INVALID_SOCKET;
  SOCKET client = ::socket(AF_INET, SOCK_STREAM, 0);
  if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    ::closesocket(client);
    client = INVALID_SOCKET;
  }
  if (client == INVALID_SOCKET) return client;
  const DWORD timeout = kivtest::kEventWaitMs;
  ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
  return client;
}

void SendText(SOCKET client, const std::string& text) {
  ::send(client, text.c_str(), static_cast<int>(text.size()), 0);
}

// Every byte until the server closes the connection, which is closed here too.
std::string ReadUntilClosed(SOCKET client) {
  std::string reply;
  char buffer[512];
  int got;
  while ((got = ::recv(client, buffer, sizeof(buffer), 0)) > 0)
    reply.append(buffer, static_cast<size_t>(got));
  ::closesocket(client);
  return reply;
}

// A real listener on a free loopback port: a query answered, a command queued, a clean stop.
TEST(HttpHostWndLive, AnswersOnLoopbackAndStopsCleanly) {
  WSADATA wsa;
  ::WSAStartup(MAKEWORD(2, 2), &wsa);
  sockaddr_in address = FreeLoopbackAddress();
  g_listening = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const tagHTTPSERVERSEAMS seams = {nullptr, nullptr, nullptr, nullptr, TellListening};
  CHttpHostWnd::SetSeams(&seams);

  CTestServer server;
  server.m_wPort = ntohs(address.sin_port);
  ASSERT_TRUE(server.StartServer());
  server.ReleaseListener();
  const std::string host = "127.0.0.1:" + std::to_string(server.m_wPort);
  // late sends the request 300 ms after the connection is made.
  auto exchange = [&](const std::string& request, bool late = false) {
    SOCKET client = ConnectWhenListening(address);
    if (client == INVALID_SOCKET) return std::string();
    if (late) ::Sleep(300);
    SendText(client, request);
    return ReadUntilClosed(client);
  };
  EXPECT_EQ(kHead, exchange("GET /query?cmd=version HTTP/1.1\r\nHost: " + host + "\r\n\r\n"));
  // The listening socket waits without blocking; an accepted one must still wait for a request
  // that comes late.
  EXPECT_EQ(kHead, exchange("GET /query?cmd=version HTTP/1.1\r\nHost: " + host + "\r\n\r\n", true));
  EXPECT_EQ(kHead, exchange("GET /system?cmd=exit HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0),
            ::WaitForSingleObject(server.commandSeen, kivtest::kEventWaitMs));
  EXPECT_EQ(1, server.commands);

  // A copy of the listener's handle outlives the one StopServer closes: the listener must have
  // ended by the time StopServer returns, not merely be told to.
  HANDLE listener = nullptr;
  ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), server.m_hListenThread, ::GetCurrentProcess(),
                                &listener, SYNCHRONIZE, FALSE, 0));
  EXPECT_TRUE(server.StopServer());
  EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), ::WaitForSingleObject(listener, 0))
      << "the listener still runs";
  ::CloseHandle(listener);
  EXPECT_EQ(nullptr, server.m_hListenThread);
  EXPECT_EQ(INVALID_SOCKET, server.m_hListenSocket);
  // The port is free again at once.
  SOCKET again = ::socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_EQ(0, ::bind(again, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
  ::closesocket(again);
  CHttpHostWnd::SetSeams(nullptr);
  ::CloseHandle(g_listening);
  ::WSACleanup();
}

// Set each time the server's read of a connection brings bytes, so that a test can send the rest
// of a request once its first part has been read.
HANDLE g_readSome = nullptr;
int ReceiveAndTell(SOCKET socket, char* buffer, int room) {
  const int got = ::recv(socket, buffer, room, 0);
  if (got > 0) ::SetEvent(g_readSome);
  return got;
}

TEST(HttpHostWndLive, ReadsTheAnnouncedBodyWholeAndRefusesOneThatNeverCompletes) {
  WSADATA wsa;
  ::WSAStartup(MAKEWORD(2, 2), &wsa);
  g_readSome = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_listening = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const tagHTTPSERVERSEAMS seams = {nullptr, nullptr, nullptr, ReceiveAndTell, TellListening};
  CHttpHostWnd::SetSeams(&seams);
  const sockaddr_in address = FreeLoopbackAddress();
  CTestServer server;
  server.m_wPort = ntohs(address.sin_port);
  ASSERT_TRUE(server.StartServer());
  server.ReleaseListener();
  const std::string head = "POST /mainframe HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.m_wPort) +
                           "\r\nContent-Length: 19\r\n\r\n";

  // The body's last byte comes only after the server has read the rest.
  SOCKET client = ConnectWhenListening(address);
  ASSERT_NE(INVALID_SOCKET, client);
  ::ResetEvent(g_readSome);
  SendText(client, head + "cmd=alpha&value=25");
  EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), ::WaitForSingleObject(g_readSome, kivtest::kEventWaitMs));
  SendText(client, "5");
  EXPECT_EQ(kHead, ReadUntilClosed(client));
  EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0),
            ::WaitForSingleObject(server.commandSeen, kivtest::kEventWaitMs));
  EXPECT_EQ(std::vector<std::wstring>{L"mainframe?cmd=alpha&value=255"}, server.CarriedOut());

  // A body that stays short: the peer waits for the answer, or stops sending, or announces more
  // than a request may hold. None of them is queued.
  client = ConnectWhenListening(address);
  SendText(client, head + "cmd=alpha&value=25");
  EXPECT_EQ(kNoCmd, ReadUntilClosed(client)) << "a body whose end never comes";
  client = ConnectWhenListening(address);
  SendText(client, head + "cmd=alpha&value=25");
  ::shutdown(client, SD_SEND);
  EXPECT_EQ(kNoCmd, ReadUntilClosed(client)) << "a peer that stops sending";
  client = ConnectWhenListening(address);
  SendText(client, "POST /mainframe HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 9000\r\n\r\ncmd=alpha");
  EXPECT_EQ(kNoCmd, ReadUntilClosed(client)) << "a body larger than a request may be";
  EXPECT_EQ(1u, server.Queued().size());

  server.StopServer();
  CHttpHostWnd::SetSeams(nullptr);
  ::CloseHandle(g_readSome);
  ::CloseHandle(g_listening);
  ::WSACleanup();
}

}  // namespace

namespace {

std::vector<std::wstring> g_boxes;
int RecordBox(const wchar_t*, const wchar_t*, const wchar_t* message, UINT, KivLib::CKivWnd*) {
  g_boxes.push_back(message ? message : L"");
  return 1;
}

// A server with a window of its own, which answers the failure notification as the main frame
// does.
class CWindowedServer : public CTestServer {
 public:
  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) override {
    handled = TRUE;
    m_PaintManager.AddNotifier(this);
    return 0;
  }
  bool HandleNotify(KivLib::tagUINOTIFY& notify) override {
    if (notify.code != UINOTIFY_HTTPSERVERFAILURE) return false;
    ++failures;
    StopServer();
    return true;
  }
  int failures = 0;
};

SOCKET FailSocket() { return INVALID_SOCKET; }

class HttpHostWndFailureTest : public testing::Test {
 protected:
  void SetUp() override {
    WSADATA wsa;
    ::WSAStartup(MAKEWORD(2, 2), &wsa);
    g_boxes.clear();
    previous_ = KivLib::CKivWnd::SetMessageBoxHook(RecordBox);
    ASSERT_NE(nullptr, server_.Create(nullptr, L"server", WS_POPUP, 0, 0, 0, 10, 10));
  }
  void TearDown() override {
    server_.StopServer();
    ::DestroyWindow(server_.GetHWND());
    KivLib::CKivWnd::SetMessageBoxHook(previous_);
    CHttpHostWnd::SetSeams(nullptr);
    ::WSACleanup();
  }
  KivLib::MESSAGEBOXHOOK previous_ = nullptr;
  CWindowedServer server_;
};

TEST_F(HttpHostWndFailureTest, PortHeldElsewhereReportsBindOnceAndStops) {
  SOCKET holder = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(0, ::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
  ASSERT_EQ(0, ::listen(holder, 1));
  int length = sizeof(address);
  ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
  server_.m_wPort = ntohs(address.sin_port);

  ASSERT_TRUE(server_.StartServer());
  server_.ReleaseListener();
  EXPECT_TRUE(
      quillmeretest::PumpMessagesUntil(kivtest::kEventWaitMs, [this] { return server_.failures > 0; }));
  // The listener has ended after its one report: whatever else it posted is queued by now.
  quillmeretest::DrainMessages();
  EXPECT_EQ(std::vector<std::wstring>{L"bind socket failed..."}, g_boxes);
  EXPECT_EQ(1, server_.failures);
  EXPECT_EQ(nullptr, server_.m_hListenThread);
  EXPECT_EQ(INVALID_SOCKET, server_.m_hListenSocket);
  ::closesocket(holder);
}

TEST_F(HttpHostWndFailureTest, SocketThatCannotBeCreatedFailsTheStart) {
  const tagHTTPSERVERSEAMS seams = {FailSocket, nullptr, nullptr, nullptr, nullptr};
  CHttpHostWnd::SetSeams(&seams);
  EXPECT_FALSE(server_.StartServer());
  EXPECT_TRUE(
      quillmeretest::PumpMessagesUntil(kivtest::kEventWaitMs, [this] { return server_.failures > 0; }));
  EXPECT_EQ(std::vector<std::wstring>{L"Create socket failed..."}, g_boxes);
  EXPECT_EQ(nullptr, server_.m_hListenThread);
}

// Set by the listener once it listens; it then goes on only when the test lets it.
HANDLE g_goOn = nullptr;
void ListenAndWait() {
  ::SetEvent(g_listening);
  ::WaitForSingleObject(g_goOn, kivtest::kEventWaitMs);
}

constexpr UINT WM_STOPAGAIN = WM_APP + 0x70;

// Answers WM_STOPAGAIN with a second stop, as the end of the session or a second start of the
// program does when it is sent while the first stop waits for the listener.
class CReenteredServer : public CWindowedServer {
 public:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_STOPAGAIN) return CWindowedServer::HandleMessage(message, wParam, lParam);
    ::SetEvent(g_goOn);
    StopServer();
    // A handle made now may be given the number the listener's had: the first stop must not
    // close that number again.
    bystander = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return 0;
  }
  HANDLE bystander = nullptr;
};

TEST(HttpHostWndStop, AStopStartedWhileTheFirstWaitsClosesTheListenerOnce) {
  WSADATA wsa;
  ::WSAStartup(MAKEWORD(2, 2), &wsa);
  g_listening = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_goOn = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const tagHTTPSERVERSEAMS seams = {nullptr, nullptr, nullptr, nullptr, ListenAndWait};
  CHttpHostWnd::SetSeams(&seams);
  CReenteredServer server;
  ASSERT_NE(nullptr, server.Create(nullptr, L"server", WS_POPUP, 0, 0, 0, 10, 10));
  server.m_wPort = ntohs(FreeLoopbackAddress().sin_port);
  ASSERT_TRUE(server.StartServer());
  server.ReleaseListener();
  ASSERT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), ::WaitForSingleObject(g_listening, kivtest::kEventWaitMs));
  // Delivered while the stop below waits for the listener, which waits for this message.
  std::thread sender([&server] { ::SendMessageW(server.GetHWND(), WM_STOPAGAIN, 0, 0); });
  EXPECT_TRUE(server.StopServer());
  sender.join();
  ASSERT_NE(nullptr, server.bystander);
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), ::WaitForSingleObject(server.bystander, 0))
      << "a stop closed a handle that was no longer the listener's";
  EXPECT_EQ(nullptr, server.m_hListenThread);
  ::CloseHandle(server.bystander);
  ::DestroyWindow(server.GetHWND());
  CHttpHostWnd::SetSeams(nullptr);
  ::CloseHandle(g_goOn);
  ::CloseHandle(g_listening);
  ::WSACleanup();
}

}  // namespace
