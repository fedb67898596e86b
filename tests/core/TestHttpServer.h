// A small HTTP server inside the test program for the web-transfer tests. It listens on 127.0.0.1
// only, on a port the system picks, answers each path as the test scripted it (status, headers,
// body, a pause, a stall, a reply cut short, a body trickled out), records every request and counts
// connections. Every wait is bounded, and the server stops by itself after a minute even if a test
// forgets it.
#pragma once

#include "kivlib/core/Platform.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kivtest {

struct HttpReply {
  int status = 200;
  std::string body;
  // Extra header lines, each ending in "\r\n".
  std::string headers;
  // A pause before the reply.
  DWORD delayMs = 0;
  // After reading the request, nothing is sent for this long; then the connection is closed.
  DWORD stallMs = 0;
  // The header promises the whole body, only this many bytes of it follow, then the connection is
  // closed; -1 sends it all.
  long closeAfter = -1;
  // The length the head announces: -1 the body's own, -2 none (the close ends the body).
  long long declaredLength = -1;
  // Above zero: after the head, one byte of the body every trickleMs, over and over, until the
  // client goes away, EndTrickles is called or the server's life ends.
  DWORD trickleMs = 0;
};

struct HttpRequest {
  std::string method;
  std::string target;
  std::string headers;
  std::string body;

  // The values of every header line of that name (compared ignoring case), as sent.
  std::vector<std::string> Header(const std::string& name) const {
    std::vector<std::string> values;
    size_t start = 0;
    while (start < headers.size()) {
      size_t end = headers.find("\r\n", start);
      if (end == std::string::npos) end = headers.size();
      const std::string line = headers.substr(start, end - start);
      start = end + 2;
      const size_t colon = line.find(':');
      if (colon == std::string::npos || colon != name.size()) continue;
      if (_strnicmp(line.c_str(), name.c_str(), name.size()) != 0) continue;
      size_t value = colon + 1;
      while (value < line.size() && line[value] == ' ') ++value;
      values.push_back(line.substr(value));
    }
    return values;
  }
};

class TestHttpServer {
 public:
  // lifetimeMs: when the server stops accepting by itself; a program that outlives one test (the
  // end-to-end fakes, ended by their test) asks for longer.
  explicit TestHttpServer(DWORD lifetimeMs = kDefaultLifetimeMs)
      : lifetimeMs_(lifetimeMs), born_(GetTickCount()) {
    WSADATA data;
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    listener_ = started_ ? socket(AF_INET, SOCK_STREAM, IPPROTO_TCP) : INVALID_SOCKET;
    if (listener_ == INVALID_SOCKET) return;
    sockaddr_in address = Loopback(0);
    int length = sizeof(address);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        listen(listener_, 64) != 0) {
      closesocket(listener_);
      listener_ = INVALID_SOCKET;
      return;
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }

  ~TestHttpServer() {
    stop_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    if (listener_ != INVALID_SOCKET) closesocket(listener_);
    std::vector<std::thread> workers;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      workers.swap(workers_);
    }
    for (std::thread& worker : workers) worker.join();
    if (started_) WSACleanup();
    CloseHandle(trickling_);
  }

  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  bool IsListening() const { return listener_ != INVALID_SOCKET; }
  unsigned short Port() const { return port_; }

  // target is the path with its query, as it appears in the request line.
  void Answer(const std::string& target, const HttpReply& reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    replies_[target] = reply;
  }

  // The reply to every target that has no reply of its own; without one such targets get 404.
  void AnswerOthers(const HttpReply& reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    others_ = reply;
    hasOthers_ = true;
  }

  std::wstring Url(const std::string& target) const { return UrlOn(port_, target); }

  std::vector<HttpRequest> Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

  int Connections() const { return connections_; }
  // Requests whose reply (or stall) is over: the server has sent what it had and ended its side.
  int Answered() const { return answered_; }
  // Bytes of trickled bodies sent so far, and the trickles that the server ended (EndTrickles or
  // the end of its life) rather than their client going away.
  long TrickledBytes() const { return trickled_; }
  int TricklesEnded() const { return tricklesEnded_; }
  // Set once the first byte of a trickled body has been sent: a test waits on it.
  HANDLE TricklingEvent() const { return trickling_; }
  // Ends every trickle, now and to come: the server closes, which ends a body of no announced length.
  void EndTrickles() { endTrickles_ = true; }

  static std::wstring UrlOn(unsigned short port, const std::string& target) {
    return L"http://127.0.0.1:" + std::to_wstring(port) + std::wstring(target.begin(), target.end());
  }

  // A port that was bound on 127.0.0.1 and closed again, so nothing listens there.
  static unsigned short ClosedPort() {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 0;
    unsigned short port = 0;
    SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (probe != INVALID_SOCKET) {
      sockaddr_in address = Loopback(0);
      int length = sizeof(address);
      if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
          getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
      }
      closesocket(probe);
    }
    WSACleanup();
    return port;
  }

 private:
  static constexpr DWORD kDefaultLifetimeMs = 60000;
  static constexpr DWORD kSocketTimeoutMs = 3000;
  static constexpr size_t kMaxRequestBytes = 1 << 20;

  static sockaddr_in Loopback(unsigned short port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
  }

  static bool WaitReadable(SOCKET socket, long ms) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    timeval wait{0, ms * 1000};
    return select(0, &readable, nullptr, nullptr, &wait) == 1;
  }

  bool Alive() const { return !stop_ && GetTickCount() - born_ < lifetimeMs_; }

  void AcceptLoop() {
    while (Alive()) {
      if (!WaitReadable(listener_, 50)) continue;
      SOCKET client = accept(listener_, nullptr, nullptr);
      if (client == INVALID_SOCKET) continue;
      ++connections_;
      std::lock_guard<std::mutex> lock(mutex_);
      workers_.emplace_back([this, client] { Serve(client); });
    }
  }

  // Sleeps in short slices so that a stopping server never waits out a long pause.
  void Pause(DWORD ms) const {
    const DWORD start = GetTickCount();
    while (!stop_ && GetTickCount() - start < ms) Sleep(10);
  }

  static bool ReadRequest(SOCKET client, HttpRequest& request) {
    std::string bytes;
    char chunk[4096];
    size_t headerEnd = std::string::npos;
    while ((headerEnd = bytes.find("\r\n\r\n")) == std::string::npos) {
      const int got = recv(client, chunk, sizeof(chunk), 0);
      if (got <= 0 || bytes.size() > kMaxRequestBytes) return false;
      bytes.append(chunk, got);
    }
    const size_t lineEnd = bytes.find("\r\n");
    const std::string line = bytes.substr(0, lineEnd);
    const size_t space1 = line.find(' ');
    const size_t space2 = line.find(' ', space1 + 1);
    if (space1 == std::string::npos || space2 == std::string::npos) return false;
    request.method = line.substr(0, space1);
    request.target = line.substr(space1 + 1, space2 - space1 - 1);
    request.headers = bytes.substr(lineEnd + 2, headerEnd + 2 - (lineEnd + 2));
    const std::vector<std::string> lengths = request.Header("Content-Length");
    const size_t length = lengths.empty() ? 0 : strtoul(lengths[0].c_str(), nullptr, 10);
    if (length > kMaxRequestBytes) return false;
    request.body = bytes.substr(headerEnd + 4);
    while (request.body.size() < length) {
      const int got = recv(client, chunk, sizeof(chunk), 0);
      if (got <= 0) return false;
      request.body.append(chunk, got);
    }
    return true;
  }

  static void SendAll(SOCKET client, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      const int n = send(client, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
      if (n <= 0) return;
      sent += n;
    }
  }

  void Trickle(SOCKET client, const HttpReply& reply) {
    const std::string bytes = reply.body.empty() ? std::string(" ") : reply.body;
    for (size_t next = 0;; next = (next + 1) % bytes.size()) {
      if (!Alive() || endTrickles_) {
        ++tricklesEnded_;
        return;
      }
      if (send(client, bytes.data() + next, 1, 0) != 1) return;
      ++trickled_;
      SetEvent(trickling_);
      Pause(reply.trickleMs);
    }
  }

  void Serve(SOCKET client) {
    const DWORD timeout = kSocketTimeoutMs;
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
    setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
    HttpRequest request;
    const bool read = ReadRequest(client, request);
    if (read) {
      HttpReply reply;
      reply.status = 404;
      reply.body = "no such page";
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
        const auto found = replies_.find(request.target);
        if (found != replies_.end())
          reply = found->second;
        else if (hasOthers_)
          reply = others_;
      }
      if (reply.stallMs > 0) {
        Pause(reply.stallMs);
      } else {
        Pause(reply.delayMs);
        const long long length =
            reply.declaredLength == -1 ? static_cast<long long>(reply.body.size()) : reply.declaredLength;
        std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " Scripted\r\n" +
                           (length >= 0 ? "Content-Length: " + std::to_string(length) + "\r\n" : "") +
                           "Connection: close\r\n" + reply.headers + "\r\n";
        if (reply.trickleMs > 0) {
          SendAll(client, head);
          Trickle(client, reply);
        } else {
          const size_t bodyBytes =
              reply.closeAfter < 0 ? reply.body.size() : static_cast<size_t>(reply.closeAfter);
          SendAll(client, head + reply.body.substr(0, bodyBytes));
        }
      }
    }
    // A graceful end, so that the client reads everything that was sent before it sees the close.
    shutdown(client, SD_SEND);
    if (read) ++answered_;
    const DWORD start = GetTickCount();
    while (!stop_ && GetTickCount() - start < kSocketTimeoutMs) {
      if (!WaitReadable(client, 20)) continue;
      char drain[256];
      if (recv(client, drain, sizeof(drain), 0) <= 0) break;
    }
    closesocket(client);
  }

  DWORD lifetimeMs_;
  DWORD born_;
  std::atomic<long> trickled_{0};
  HANDLE trickling_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<int> tricklesEnded_{0};
  std::atomic<bool> endTrickles_{false};
  bool started_ = false;
  SOCKET listener_ = INVALID_SOCKET;
  unsigned short port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::atomic<int> answered_{0};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::map<std::string, HttpReply> replies_;
  HttpReply others_;
  bool hasOthers_ = false;
  std::vector<HttpRequest> requests_;
};

}  // namespace kivtest
