// A stand-in for the companion tray clock in the end-to-end tests: it holds the companion's
// semaphore, keeps a top-level TrayClockWClass window that answers 1539 with a given value, and
// serves the companion's two HTTP requests on 127.0.0.1 at a given port. Every 1539 and every
// request goes into a log file, one line each, stamped with the milliseconds since the Unix epoch
// so that a test can set them beside its own clock. After a given number of exit requests it
// closes its port and ends, or, when told to refuse, first answers one more request with 503, as
// a companion that is going away would: the request that ends a stopping then shows in the log.
// It ends by itself after its life time.
//
//   quillmere_fake_companion <port> <log file> <answer to 1539> <exit requests, 0 never> <life ms>
//                            [refuse]
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "kivlib/core/Platform.h"

namespace {

const wchar_t kSemaphore[] = L"v_Uvuv_Udare_Dozoru";
constexpr UINT kHostsMessage = WM_USER + 515;
constexpr UINT_PTR kLifeTimer = 1;

FILE* g_log = nullptr;
std::mutex g_logLock;
LRESULT g_answer = 0;
DWORD g_mainThread = 0;

void Log(const char* format, ...) {
  std::lock_guard<std::mutex> lock(g_logLock);
  if (!g_log) return;
  FILETIME now = {};
  ::GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER ticks = {};
  ticks.LowPart = now.dwLowDateTime;
  ticks.HighPart = now.dwHighDateTime;
  // 100-nanosecond steps since 1601 to milliseconds since 1970.
  fprintf(g_log, "%llu ", static_cast<unsigned long long>((ticks.QuadPart - 116444736000000000ULL) / 10000));
  va_list args;
  va_start(args, format);
  vfprintf(g_log, format, args);
  va_end(args);
  fputc('\n', g_log);
  fflush(g_log);
}

LRESULT CALLBACK ClockProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kHostsMessage) {
    Log("1539 wParam=%llu", static_cast<unsigned long long>(wParam));
    return g_answer;
  }
  if (message == WM_TIMER && wParam == kLifeTimer) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

void SendAll(SOCKET client, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const int n = ::send(client, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

// Answers each connection's one request; returns once the exit requests are used up, and when
// refusing, after the one request answered with 503 that follows them.
void Serve(SOCKET listener, int exitsBeforeStop, bool refuse, const std::atomic<bool>& stop) {
  int exits = 0;
  bool refused = false;
  while (!stop) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(listener, &readable);
    timeval wait = {0, 100 * 1000};
    if (::select(0, &readable, nullptr, nullptr, &wait) != 1) continue;
    SOCKET client = ::accept(listener, nullptr, nullptr);
    if (client == INVALID_SOCKET) continue;
    const DWORD timeout = 3000;
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
    char request[4096] = {};
    const int got = ::recv(client, request, sizeof(request) - 1, 0);
    if (got > 0) {
      const char* lineEnd = strstr(request, "\r\n");
      const std::string line(request, lineEnd ? static_cast<size_t>(lineEnd - request) : strlen(request));
      const size_t protocol = line.rfind(" HTTP/");
      Log("%s", line.substr(0, protocol).c_str());
      if (refuse && exitsBeforeStop > 0 && exits >= exitsBeforeStop) {
        SendAll(client, "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        Log("refused");
        refused = true;
      } else {
        const bool exit = line.find("/system?cmd=exit") != std::string::npos;
        const std::string body = exit ? "{\"exit\":1}" : "{\"ver\":\"2011051501\",\"app\":\"horvik\"}";
        SendAll(client, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        exits += exit ? 1 : 0;
      }
    }
    ::shutdown(client, SD_SEND);
    ::closesocket(client);
    if (exitsBeforeStop > 0 && exits >= exitsBeforeStop && (!refuse || refused)) {
      Log("stopped");
      return;
    }
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 6) return 2;
  const unsigned short port = static_cast<unsigned short>(wcstoul(argv[1], nullptr, 10));
  g_answer = static_cast<LRESULT>(wcstoll(argv[3], nullptr, 10));
  const int exitsBeforeStop = static_cast<int>(wcstol(argv[4], nullptr, 10));
  const DWORD life = wcstoul(argv[5], nullptr, 10);
  const bool refuse = argc >= 7 && wcscmp(argv[6], L"refuse") == 0;
  g_mainThread = ::GetCurrentThreadId();
  g_log = _wfopen(argv[2], L"a");
  if (!g_log) return 1;

  HANDLE semaphore = ::CreateSemaphoreW(nullptr, 1, 1, kSemaphore);
  WNDCLASSW clockClass = {};
  clockClass.lpfnWndProc = ClockProc;
  clockClass.hInstance = ::GetModuleHandleW(nullptr);
  clockClass.lpszClassName = L"TrayClockWClass";
  ::RegisterClassW(&clockClass);
  // Top-level: under Wine the clock is found among the top-level windows.
  HWND clock = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"TrayClockWClass", L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                 nullptr, clockClass.hInstance, nullptr);
  ::SetTimer(clock, kLifeTimer, life, nullptr);

  WSADATA wsa;
  ::WSAStartup(MAKEWORD(2, 2), &wsa);
  SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  const bool listening = listener != INVALID_SOCKET &&
                         ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                         ::listen(listener, 16) == 0;
  Log(listening ? "ready" : "no port");
  std::atomic<bool> stop{false};
  std::thread server;
  if (listening) {
    server = std::thread([&] {
      Serve(listener, exitsBeforeStop, refuse, stop);
      ::closesocket(listener);
      ::PostThreadMessageW(g_mainThread, WM_QUIT, 0, 0);
    });
  }
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
  stop = true;
  if (server.joinable()) server.join();
  if (!listening && listener != INVALID_SOCKET) ::closesocket(listener);
  ::DestroyWindow(clock);
  if (semaphore) ::CloseHandle(semaphore);
  ::WSACleanup();
  Log("end");
  fclose(g_log);
  return 0;
}
