#include "quillmere/HttpHostWnd.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kivlib/core/SystemLibrary.h"

using KivLib::CKivString;

namespace {

constexpr int kListenBacklog = 10;
constexpr DWORD kAcceptPollMs = 200;
constexpr DWORD kAcceptPauseMs = 100;
constexpr DWORD kAcceptRetryMs = 100;
constexpr DWORD kSocketTimeoutMs = 5000;
constexpr DWORD kStopWaitMs = 2000;

typedef BOOL(WINAPI* QueueWorkFn)(LPTHREAD_START_ROUTINE, void*, ULONG);

// The port the listener bound; TestConnect uses it for host texts without a port.
volatile LONG g_lListenPort = 0;

SOCKET CreateTcpSocket() { return ::socket(AF_INET, SOCK_STREAM, 0); }
int ConnectTcp(SOCKET socket, const sockaddr_in& address) {
  return ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
}

int ReceiveTcp(SOCKET socket, char* buffer, int room) { return ::recv(socket, buffer, room, 0); }

void ListeningTcp() {}

const tagHTTPSERVERSEAMS kRealSeams = {CreateTcpSocket, ConnectTcp, CHttpHostWnd::IsLoopbackAddress,
                                       ReceiveTcp, ListeningTcp};
tagHTTPSERVERSEAMS g_seams = kRealSeams;

QueueWorkFn FindQueueWork() {
  static volatile QueueWorkFn found = nullptr;
  if (found) return found;
  found = KivLib::SystemFunctionAs<QueueWorkFn>(L"kernel32.dll", "QueueUserWorkItem");
  return found;
}

// True when a Host value names this server: the loopback address or localhost, without a port or
// with the one it listens on. Nothing is looked up, so a name that some resolver maps to the
// loopback address (a rebound name) is refused like any other.
bool IsOwnHost(const CKivString& host, unsigned short port) {
  const int colon = host.ReverseFind(L':');
  const CKivString name = colon < 0 ? host : host.Left(colon);
  if (name.CompareNoCase(L"127.0.0.1") != 0 && name.CompareNoCase(L"localhost") != 0) return false;
  if (colon < 0) return true;
  const CKivString digits = host.Mid(colon + 1);
  if (digits.IsEmpty() || digits.GetLength() > 5) return false;
  unsigned long number = 0;
  for (int i = 0; i < digits.GetLength(); ++i) {
    if (digits[i] < L'0' || digits[i] > L'9') return false;
    number = number * 10 + static_cast<unsigned long>(digits[i] - L'0');
  }
  return number == port;
}

// Sends every byte, looping over partial sends.
void SendAll(SOCKET socket, const char* data, int length) {
  while (length > 0) {
    const int sent = ::send(socket, data, length, 0);
    if (sent <= 0) return;
    data += sent;
    length -= sent;
  }
}

// Puts one of the fixed replies into reply, with its NUL; returns the length to send.
template <size_t Size>
int CopyFixedReply(char* reply, const char (&text)[Size]) {
  memcpy(reply, text, Size);
  return static_cast<int>(Size - 1);
}

// Waits up to timeoutMs for done() while letting messages sent to this thread through: a
// command work item may be inside a SendMessage to the frame.
template <typename Done>
bool WaitLettingSentMessagesThrough(DWORD timeoutMs, Done done) {
  const DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start >= timeoutMs) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_SENDMESSAGE);
    MSG msg;
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  return true;
}

}  // namespace

CHttpHostWnd::CHttpHostWnd()
    : m_wPort(2014),
      m_hListenSocket(INVALID_SOCKET),
      m_hListenThread(nullptr),
      m_csQueue(),
      m_hReady(nullptr),
      m_hStopped(nullptr),
      m_lStopping(0),
      m_lWorkItems(0),
      m_bQueueLockReady(false) {}

CHttpHostWnd::~CHttpHostWnd() {
  StopServer();
  ClearRequestQueue();
  if (m_hReady) ::CloseHandle(m_hReady);
  if (m_hStopped) ::CloseHandle(m_hStopped);
}

void CHttpHostWnd::SetSeams(const tagHTTPSERVERSEAMS* seams) {
  g_seams = kRealSeams;
  if (!seams) return;
  if (seams->createSocket) g_seams.createSocket = seams->createSocket;
  if (seams->connectSocket) g_seams.connectSocket = seams->connectSocket;
  if (seams->isPeerAllowed) g_seams.isPeerAllowed = seams->isPeerAllowed;
  if (seams->receive) g_seams.receive = seams->receive;
  if (seams->listening) g_seams.listening = seams->listening;
}

bool CHttpHostWnd::IsLoopbackAddress(const sockaddr_in& address) {
  return address.sin_family == AF_INET && (ntohl(address.sin_addr.s_addr) >> 24) == 127;
}

const wchar_t* CHttpHostWnd::GetFailureText(ServerFailure failure) {
  switch (failure) {
    case SERVER_FAILED_SOCKET:
      return L"Create socket failed...";
    case SERVER_FAILED_OPTION:
      return L"set socket failed...";
    case SERVER_FAILED_BIND:
      return L"bind socket failed...";
    case SERVER_FAILED_LISTEN:
      return L"listen failed...";
    case SERVER_FAILED_FUNCTION:
      return L"load function error...";
  }
  return L"";
}

// ---- start and stop ----

bool CHttpHostWnd::StartServer() {
  if (m_hListenThread) return true;
  m_hListenSocket = g_seams.createSocket();
  if (m_hListenSocket == INVALID_SOCKET) {
    ReportFailure(SERVER_FAILED_SOCKET);
    return false;
  }
  if (!m_bQueueLockReady) {
    ::InitializeCriticalSection(&m_csQueue);
    m_bQueueLockReady = true;
  }
  if (!m_hReady) m_hReady = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!m_hStopped) m_hStopped = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (m_hStopped) ::ResetEvent(m_hStopped);
  ::InterlockedExchange(&m_lStopping, 0);
  m_hListenThread = ::CreateThread(nullptr, 0, ListenThread, this, 0, nullptr);
  if (!m_hListenThread) {
    ::closesocket(TakeListenSocket());
    return false;
  }
  return true;
}

void CHttpHostWnd::ReleaseListener() {
  if (m_hReady) ::SetEvent(m_hReady);
}

SOCKET CHttpHostWnd::TakeListenSocket() {
  // Whoever takes the socket closes it, so the listener's failure path and StopServer never
  // close it twice.
  return reinterpret_cast<SOCKET>(::InterlockedExchangePointer(
      reinterpret_cast<void* volatile*>(&m_hListenSocket), reinterpret_cast<void*>(INVALID_SOCKET)));
}

bool CHttpHostWnd::StopServer() {
  if (!m_hListenThread) return true;
  ::InterlockedExchange(&m_lStopping, 1);
  if (m_hReady) ::SetEvent(m_hReady);
  if (m_hStopped) ::SetEvent(m_hStopped);
  const SOCKET listening = TakeListenSocket();
  if (listening != INVALID_SOCKET) {
    ::shutdown(listening, SD_BOTH);
    ::closesocket(listening);
  }
  // The waits below let sent messages through, and one of them may stop the server again (the end
  // of the session, a second start): the handle leaves the member first, so that only this stop
  // waits for it and closes it.
  HANDLE thread = m_hListenThread;
  m_hListenThread = nullptr;
  WaitLettingSentMessagesThrough(kStopWaitMs,
                                 [thread] { return ::WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; });
  ::CloseHandle(thread);
  // A work item still blocked in a slow client's receive keeps the lock alive until the process
  // ends; it only frees its record once it sees the stop.
  const bool idle = WaitLettingSentMessagesThrough(kStopWaitMs, [this] { return m_lWorkItems == 0; });
  if (idle && m_bQueueLockReady) {
    ::DeleteCriticalSection(&m_csQueue);
    m_bQueueLockReady = false;
  }
  return true;
}

void CHttpHostWnd::ReportFailure(ServerFailure failure) {
  MessageBoxUI(nullptr, nullptr, GetFailureText(failure), 2, nullptr);
  m_PaintManager.PostNotify(nullptr, UINOTIFY_HTTPSERVERFAILURE, 0, 0);
  // The posted notification goes out when the paint manager next handles a message.
  if (m_hWnd) ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
}

LRESULT CHttpHostWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HTTPSERVERFAILURE) {
    ReportFailure(static_cast<ServerFailure>(wParam));
    return 0;
  }
  return CKivWnd::HandleMessage(message, wParam, lParam);
}

// ---- listener ----

DWORD WINAPI CHttpHostWnd::ListenThread(void* server) {
  static_cast<CHttpHostWnd*>(server)->RunListener();
  return 0;
}

bool CHttpHostWnd::Listen(ServerFailure& failure) {
  const SOCKET listening = m_hListenSocket;
  const BOOL reuse = TRUE;
  failure = SERVER_FAILED_OPTION;
  if (::setsockopt(listening, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse),
                   sizeof(reuse)) != 0)
    return false;
  ::InterlockedExchange(&g_lListenPort, m_wPort);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(m_wPort);
  // The control port answers local programs only, so it is not offered on other interfaces.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  failure = SERVER_FAILED_BIND;
  if (::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) return false;
  failure = SERVER_FAILED_LISTEN;
  if (::listen(listening, kListenBacklog) != 0) return false;
  g_seams.listening();
  failure = SERVER_FAILED_FUNCTION;
  return FindQueueWork() != nullptr;
}

void CHttpHostWnd::RunListener() {
  // The port is final only once the settings are read.
  ::WaitForSingleObject(m_hReady, INFINITE);
  if (m_lStopping) return;
  ServerFailure failure;
  if (!Listen(failure)) {
    const SOCKET listening = TakeListenSocket();
    if (listening != INVALID_SOCKET) ::closesocket(listening);
    if (!m_lStopping) ::PostMessageW(m_hWnd, WM_HTTPSERVERFAILURE, failure, 0);
    return;
  }
  // An idle program must not wake five times a second to poll: the listener sleeps on the
  // socket's accept event and the stop event together. Without them it polls as before.
  WSAEVENT arrived = m_hStopped ? ::WSACreateEvent() : WSA_INVALID_EVENT;
  if (arrived != WSA_INVALID_EVENT && ::WSAEventSelect(m_hListenSocket, arrived, FD_ACCEPT) != 0) {
    ::WSACloseEvent(arrived);
    arrived = WSA_INVALID_EVENT;
  }
  while (!m_lStopping) {
    const SOCKET listening = m_hListenSocket;
    if (listening == INVALID_SOCKET) break;
    const int ready = WaitForConnection(listening, arrived);
    if (ready == 0) continue;
    sockaddr_in peer = {};
    int peerBytes = sizeof(peer);
    const SOCKET client =
        ready > 0 ? ::accept(listening, reinterpret_cast<sockaddr*>(&peer), &peerBytes) : INVALID_SOCKET;
    if (client == INVALID_SOCKET) {
      if (m_lStopping || m_hListenSocket == INVALID_SOCKET) break;
      ::Sleep(kAcceptRetryMs);
      continue;
    }
    if (arrived != WSA_INVALID_EVENT) {
      // An accepted socket inherits the event selection and the non-blocking mode; the
      // connection's reads and writes block, with their time-outs.
      ::WSAEventSelect(client, nullptr, 0);
      u_long nonBlocking = 0;
      ::ioctlsocket(client, FIONBIO, &nonBlocking);
    }
    TakeAcceptedSocket(client, peer);
    ::Sleep(kAcceptPauseMs);
  }
  if (arrived != WSA_INVALID_EVENT) ::WSACloseEvent(arrived);
}

int CHttpHostWnd::WaitForConnection(SOCKET listening, WSAEVENT arrived) {
  if (arrived == WSA_INVALID_EVENT) {
    // Closing the socket need not wake a blocked accept under Wine, so accept only what select
    // reports and look at the stop flag between rounds.
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(listening, &readable);
    timeval wait = {0, static_cast<long>(kAcceptPollMs * 1000)};
    return ::select(0, &readable, nullptr, nullptr, &wait);
  }
  const HANDLE either[2] = {arrived, m_hStopped};
  if (::WaitForMultipleObjects(2, either, FALSE, INFINITE) != WAIT_OBJECT_0) return m_lStopping ? 0 : -1;
  // Reading the events resets the accept event; accept arms it again for the next connection.
  WSANETWORKEVENTS happened = {};
  if (::WSAEnumNetworkEvents(listening, arrived, &happened) != 0) return -1;
  return (happened.lNetworkEvents & FD_ACCEPT) ? 1 : 0;
}

void CHttpHostWnd::TakeAcceptedSocket(SOCKET client, const sockaddr_in& peer) {
  // Nothing from off the machine is read at all.
  if (!g_seams.isPeerAllowed(peer)) {
    ::closesocket(client);
    return;
  }
  const DWORD timeout = kSocketTimeoutMs;
  ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
  ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
  tagHTTPCONNECTION* connection = new tagHTTPCONNECTION{client, this, peer};
  QueueWorkFn queue = FindQueueWork();
  if (!EnterWorkItem()) {
    ::closesocket(client);
    delete connection;
    return;
  }
  if (!queue || !queue(ConnectionWorker, connection, 0)) {
    LeaveWorkItem();
    ::closesocket(client);
    delete connection;
  }
}

bool CHttpHostWnd::EnterWorkItem() {
  // Counted in before the stop flag is read, so StopServer never sees a zero count while an
  // item is about to take the lock.
  ::InterlockedIncrement(&m_lWorkItems);
  if (!m_lStopping) return true;
  ::InterlockedDecrement(&m_lWorkItems);
  return false;
}

void CHttpHostWnd::LeaveWorkItem() { ::InterlockedDecrement(&m_lWorkItems); }

// ---- connections ----

DWORD WINAPI CHttpHostWnd::ConnectionWorker(void* context) {
  tagHTTPCONNECTION* connection = static_cast<tagHTTPCONNECTION*>(context);
  CHttpHostWnd* server = connection->pServer;
  if (!server->m_lStopping) server->ServeConnection(connection);
  ::closesocket(connection->hSocket);
  delete connection;
  server->LeaveWorkItem();
  return 0;
}

int CHttpHostWnd::ReceiveRequest(SOCKET socket, char* buffer, int room, bool& whole) {
  int received = 0;
  long long missing = -1;
  const DWORD start = ::GetTickCount();
  while (received < room && missing != 0) {
    // A body that cannot fit will never be whole.
    if (missing > room - received) break;
    const DWORD waited = ::GetTickCount() - start;
    if (waited >= kSocketTimeoutMs) break;
    const DWORD left = kSocketTimeoutMs - waited;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    timeval wait = {static_cast<long>(left / 1000), static_cast<long>(left % 1000 * 1000)};
    if (::select(0, &readable, nullptr, nullptr, &wait) != 1) break;
    const int got = g_seams.receive(socket, buffer + received, room - received);
    if (got <= 0) break;
    received += got;
    missing = HttpBytesMissing(buffer, static_cast<size_t>(received));
  }
  // A request whose header block never ended is taken as it came.
  whole = missing <= 0;
  return received;
}

void CHttpHostWnd::ServeConnection(tagHTTPCONNECTION* connection) {
  char received[kHttpReceiveBytes + 1] = {};
  bool whole = false;
  // A time-out counts as nothing received.
  const int bytes = ReceiveRequest(connection->hSocket, received, kHttpReceiveBytes, whole);
  if (bytes <= 0) return;
  char reply[kHttpReceiveBytes + kHttpReplyHeadBytes + 1];
  int length = 0;
  if (whole) {
    length = MakeReply(received, reply, sizeof(reply));
  } else {
    // Nothing is done with part of a request; the refusal is that of a request without a command.
    length = CopyFixedReply(reply, kHttpReplyHead);
    length += CopyFixedReply(reply + length, kHttpNoCmdBody);
  }
  if (length > 0) SendAll(connection->hSocket, reply, length);
}

bool CHttpHostWnd::TestConnect(const char* hostText) {
  char address[kHttpHostTextChars + 1] = {};
  const char* colon = strchr(hostText, ':');
  const size_t addressLength = colon ? static_cast<size_t>(colon - hostText) : strlen(hostText);
  if (addressLength > static_cast<size_t>(kHttpHostTextChars)) return false;
  memcpy(address, hostText, addressLength);
  sockaddr_in target = {};
  target.sin_family = AF_INET;
  target.sin_addr.s_addr = ::inet_addr(address);
  const unsigned short port = colon ? static_cast<unsigned short>(atoi(colon + 1) & 0xFFFF)
                                    : static_cast<unsigned short>(g_lListenPort);
  target.sin_port = htons(port);
  // Request text decides where this connection goes, so it never leaves the machine.
  if (target.sin_addr.s_addr == INADDR_NONE || !IsLoopbackAddress(target)) return false;
  const SOCKET test = g_seams.createSocket();
  if (test == INVALID_SOCKET) return false;
  const bool connected = g_seams.connectSocket(test, target) == 0;
  ::closesocket(test);
  return connected;
}

int CHttpHostWnd::MakeReply(const char* received, char* reply, int room) {
  if (!received || !reply || room <= kHttpReplyHeadBytes + kHttpReplyBodyBytes) return -1;
  // A web page must not reach the calendar through the user's browser: such a request is
  // refused before its host is looked at or anything is queued.
  if (IsBrowserRelayed(received)) return CopyFixedReply(reply, kHttpBrowserRefusedReply);
  // The host is an absolute-form target's, which HTTP/1.1 puts before the Host field, or else the
  // Host field's. Two Host fields name no host, whatever the target says.
  CKivString host, fieldHost;
  const HttpFieldFound field = ParseHostHeader(received, fieldHost);
  HttpFieldFound found = ParseUrlHost(received, host);
  if (field == HTTP_FIELD_INVALID) {
    found = field;
  } else if (found == HTTP_FIELD_NONE) {
    found = field;
    host = fieldHost;
  }
  if (found != HTTP_FIELD_FOUND || !IsOwnHost(host, m_wPort))
    return CopyFixedReply(reply, kHttpForeignHostReply);
  char hostText[kHttpHostTextChars + 1] = {};
  snprintf(hostText, sizeof(hostText), "127.0.0.1:%u", static_cast<unsigned>(m_wPort));
  if (!TestConnect(hostText)) return -1;
  char path[kHttpPathChars + 1];
  const HttpFieldFound line = ParseRequestLine(received, path, sizeof(path));
  if (line == HTTP_FIELD_NONE) {
    const size_t length = strnlen(received, static_cast<size_t>(room - 1));
    memcpy(reply, received, length);
    reply[length] = 0;
    return static_cast<int>(length);
  }
  memcpy(reply, kHttpReplyHead, kHttpReplyHeadBytes);
  char* body = reply + kHttpReplyHeadBytes;
  memset(body, 0, kHttpReplyBodyBytes + 1);
  if (line == HTTP_FIELD_TOO_LONG || !HandleRequest(path, body, kHttpReplyBodyBytes + 1))
    memcpy(body, kHttpNoCmdBody, sizeof(kHttpNoCmdBody));
  body[kHttpReplyBodyBytes] = 0;
  return kHttpReplyHeadBytes + static_cast<int>(strlen(body));
}

// ---- requests ----

bool CHttpHostWnd::HandleRequest(const char* path, char* reply, int room) {
  tagHTTPREQUEST* request = ParseRequest(path);
  if (!request) return false;
  if (request->strName.CompareNoCase(L"query") != 0) {
    QueueRequest(request);
    return true;
  }
  const wchar_t* found = GetRequestParam(request, L"callback");
  const CKivString callback(found ? found : L"");
  if (callback.IsEmpty()) {
    OnQuery(request, reply, room);
    FreeRequest(request);
    return true;
  }
  if (room - callback.GetLength() - 4 < 0) {
    FreeRequest(request);
    return false;
  }
  if (!OnQuery(request, reply, room)) {
    FreeRequest(request);
    return true;
  }
  FreeRequest(request);
  return WrapReplyInCallback(callback, reply, room);
}

bool CHttpHostWnd::OnCommand(tagHTTPREQUEST*) { return false; }

bool CHttpHostWnd::OnQuery(tagHTTPREQUEST*, char*, int) { return true; }

bool CHttpHostWnd::QueueRequest(tagHTTPREQUEST* request) {
  if (!request) return false;
  if (!m_bQueueLockReady || !EnterWorkItem()) {
    FreeRequest(request);
    return false;
  }
  ::EnterCriticalSection(&m_csQueue);
  const bool added = m_aRequests.Add(request);
  ::LeaveCriticalSection(&m_csQueue);
  if (!added) {
    FreeRequest(request);
    LeaveWorkItem();
    return false;
  }
  QueueWorkFn queue = FindQueueWork();
  if (!queue || !queue(CommandWorker, this, 0)) {
    LeaveWorkItem();
    return false;
  }
  return true;
}

DWORD WINAPI CHttpHostWnd::CommandWorker(void* context) {
  CHttpHostWnd* server = static_cast<CHttpHostWnd*>(context);
  if (!server->m_lStopping) {
    tagHTTPREQUEST* request = server->PopRequest();
    if (request) {
      server->OnCommand(request);
      FreeRequest(request);
    }
  }
  server->LeaveWorkItem();
  return 0;
}

tagHTTPREQUEST* CHttpHostWnd::PopRequest() {
  if (!m_bQueueLockReady) return nullptr;
  ::EnterCriticalSection(&m_csQueue);
  tagHTTPREQUEST* request = nullptr;
  if (!m_aRequests.IsEmpty()) {
    request = static_cast<tagHTTPREQUEST*>(m_aRequests.GetAt(0));
    m_aRequests.Remove(0);
  }
  ::LeaveCriticalSection(&m_csQueue);
  return request;
}

void CHttpHostWnd::ClearRequestQueue() {
  for (int i = 0; i < m_aRequests.GetSize(); ++i)
    FreeRequest(static_cast<tagHTTPREQUEST*>(m_aRequests.GetAt(i)));
  m_aRequests.Empty();
}
