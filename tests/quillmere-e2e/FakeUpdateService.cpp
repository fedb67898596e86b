// The end-to-end tests' update service: the tests' HTTP server on 127.0.0.1, answering every
// request with one update reply that announces the given version. It writes its port into a
// file once it listens, appends each request's target to a log as a line, and ends by itself
// after the given seconds; its test ends it sooner.
//
// Usage: quillmere_fake_update <port file> <log file> <version> [seconds, at most 600]
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "core/TestHttpServer.h"
#include "kivlib/core/Platform.h"

namespace {

constexpr unsigned long kLongestSeconds = 600;

std::string Narrow(const wchar_t* text) {
  char buffer[1024] = {};
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof(buffer) - 1, nullptr, nullptr);
  return buffer;
}

bool WriteFile(const wchar_t* path, const std::string& text, const wchar_t* mode) {
  FILE* file = _wfopen(path, mode);
  if (!file) return false;
  const bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
  return fclose(file) == 0 && written;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) return 2;
  unsigned long seconds = argc >= 5 ? wcstoul(argv[4], nullptr, 10) : kLongestSeconds;
  if (seconds == 0 || seconds > kLongestSeconds) seconds = kLongestSeconds;

  kivtest::TestHttpServer server(seconds * 1000u);
  if (!server.IsListening()) return 1;
  kivtest::HttpReply reply;
  reply.body = "{\"ver\":\"" + Narrow(argv[3]) +
               "\",\"readme\":\"端到端测试的更新说明\",\"url1\":\"http://127.0.0.1/a\",\"url1_type\":\"0\"}";
  server.AnswerOthers(reply);
  if (!WriteFile(argv[1], std::to_string(server.Port()), L"wb")) return 1;

  size_t logged = 0;
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < static_cast<DWORD>(seconds) * 1000u) {
    const std::vector<kivtest::HttpRequest> requests = server.Requests();
    for (; logged < requests.size(); ++logged) {
      if (!WriteFile(argv[2], requests[logged].method + " " + requests[logged].target + "\n", L"ab"))
        return 1;
    }
    ::Sleep(50);
  }
  return 0;
}
