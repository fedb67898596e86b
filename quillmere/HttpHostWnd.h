// The local control server: a listener thread accepts connections on the control port of the
// loopback address, one pool work item reads and answers each connection, and queued commands
// run on further work items through OnCommand. Only subclasses are created.
#pragma once

#include "kivlib/core/KivArray.h"
#include "kivlib/core/Platform.h"
#include "kivlib/window/KivWnd.h"
#include "quillmere/HttpRequest.h"

// Posted by the listener to the server window: wParam is the ServerFailure that ended it.
constexpr UINT WM_HTTPSERVERFAILURE = WM_APP + 0x51;
// Notification that a start or the listener failed; the main frame answers it with StopServer.
constexpr UINT UINOTIFY_HTTPSERVERFAILURE = 2050;

enum ServerFailure {
  SERVER_FAILED_SOCKET,
  SERVER_FAILED_OPTION,
  SERVER_FAILED_BIND,
  SERVER_FAILED_LISTEN,
  SERVER_FAILED_FUNCTION,
};

struct tagHTTPCONNECTION {
  SOCKET hSocket;
  class CHttpHostWnd* pServer;
  sockaddr_in addrClient;
};

// Stand-ins that tests install for the calls that reach the network; null restores each.
struct tagHTTPSERVERSEAMS {
  SOCKET (*createSocket)();
  int (*connectSocket)(SOCKET socket, const sockaddr_in& address);
  bool (*isPeerAllowed)(const sockaddr_in& peer);
  int (*receive)(SOCKET socket, char* buffer, int room);
  // Called on the listener's thread once its socket listens: tests connect only after it.
  void (*listening)();
};

class CHttpHostWnd : public KivLib::CKivWnd {
 public:
  CHttpHostWnd();
  ~CHttpHostWnd() override;

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  virtual bool StartServer();
  virtual bool StopServer();
  virtual bool HandleRequest(const char* path, char* reply, int room);
  virtual bool OnCommand(tagHTTPREQUEST* request);
  virtual bool QueueRequest(tagHTTPREQUEST* request);
  virtual bool OnQuery(tagHTTPREQUEST* request, char* reply, int room);

  // The listener binds only after this, once the port is final.
  void ReleaseListener();
  // Builds the answer to one received text into reply (room bytes); the length to send, or -1
  // when the connection is to be closed without any reply.
  int MakeReply(const char* received, char* reply, int room);
  tagHTTPREQUEST* PopRequest();
  void ClearRequestQueue();

  static void SetSeams(const tagHTTPSERVERSEAMS* seams);
  static bool IsLoopbackAddress(const sockaddr_in& address);
  // True when a test connection to the host text succeeds; only loopback addresses are tried.
  static bool TestConnect(const char* hostText);
  static const wchar_t* GetFailureText(ServerFailure failure);

  unsigned short m_wPort;
  SOCKET m_hListenSocket;
  HANDLE m_hListenThread;
  CRITICAL_SECTION m_csQueue;
  KivLib::CKivPtrArray m_aRequests;

 private:
  static DWORD WINAPI ListenThread(void* server);
  static DWORD WINAPI ConnectionWorker(void* connection);
  static DWORD WINAPI CommandWorker(void* server);
  void RunListener();
  bool Listen(ServerFailure& failure);
  // Waits until a connection or the stop comes, on the socket's accept event when there is one:
  // above zero when one can be accepted, zero when nothing came, below zero on an error.
  int WaitForConnection(SOCKET listening, WSAEVENT arrived);
  // Reads one request into buffer (room bytes): until its header block has ended and the body
  // its Content-Length announces is there, the buffer is full, the peer stops sending or the
  // socket time-out has passed since the reading began. The bytes read; whole is false when the
  // body fell short of its announced length.
  static int ReceiveRequest(SOCKET socket, char* buffer, int room, bool& whole);
  void ServeConnection(tagHTTPCONNECTION* connection);
  void TakeAcceptedSocket(SOCKET client, const sockaddr_in& peer);
  // Work items count themselves in here before they are queued and out when they finish, so
  // that StopServer knows when the queue lock can go.
  bool EnterWorkItem();
  void LeaveWorkItem();
  SOCKET TakeListenSocket();
  void ReportFailure(ServerFailure failure);

  HANDLE m_hReady;
  // Set with m_lStopping, so that a listener asleep on its accept event wakes for the stop.
  HANDLE m_hStopped;
  volatile LONG m_lStopping;
  volatile LONG m_lWorkItems;
  bool m_bQueueLockReady;
};
