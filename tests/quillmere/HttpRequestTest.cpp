/*
 * Checks how raw HTTP request text is cut into a path, a record with parameters, a host and a
 * count of bytes still to come, and how a reply is wrapped for a callback. Most tests walk a table
 * of inputs and expected results, and stream the input into the failure message so that a failing
 * row can be recognised. A record from ParseRequest stays allocated until FreeRequest, so the
 * tests that get one hand it back.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "quillmere/HttpRequest.h"

namespace {

using Params = std::vector<std::pair<std::wstring, std::wstring>>;

// Copies the parameters in list order, so comparing with an expected vector also catches a changed
// order or an extra duplicate. The request must not be null; the caller asserts that first.
Params ParamsOf(const tagHTTPREQUEST* request) {
  Params params;
  for (int i = 0; i < request->aParams.GetSize(); ++i) {
    const tagHTTPPARAM* param = static_cast<const tagHTTPPARAM*>(request->aParams.GetAt(i));
    params.emplace_back(param->strKey.GetData(), param->strValue.GetData());
  }
  return params;
}

// The name runs from the leading slash to the question mark and must not be empty. A key runs to
// the next equals sign and its value to the next ampersand, so "a&b=1" gives the key "a&b" and
// "a=b=c" the value "b=c". An empty value is kept at the end of the text, but before an ampersand
// it ends the parse: "cmd=&mid=1" gives no parameters, not even mid. Percent escapes and plus
// signs stay as written.
TEST(HttpRequest, ParseRequestSplitsNameAndParameters) {
  const struct {
    const char* path;
    const wchar_t* name;  // null: no record
    Params params;
  } cases[] = {
      {"/calendar?cmd=traymenu&mid=11112", L"calendar", {{L"cmd", L"traymenu"}, {L"mid", L"11112"}}},
      {"/calendar?cmd=&mid=1", L"calendar", {}},
      {"/calendar?cmd=show&mid=", L"calendar", {{L"cmd", L"show"}, {L"mid", L""}}},
      {"/calendar?cmd", L"calendar", {}},
      {"/x?a&b=1", L"x", {{L"a&b", L"1"}}},
      {"/x?a=b=c", L"x", {{L"a", L"b=c"}}},
      {"/x?v=%20+", L"x", {{L"v", L"%20+"}}},
      {"/a/b", L"a/b", {}},
      {"/calendar?cmd=show HTTP/1.0", L"calendar", {{L"cmd", L"show HTTP/1.0"}}},
      {"/?cmd=x", nullptr, {}},
      {"calendar?cmd=x", nullptr, {}},
      {"/", nullptr, {}},
  };
  for (const auto& c : cases) {
    tagHTTPREQUEST* request = ParseRequest(c.path);
    if (!c.name) {
      EXPECT_EQ(nullptr, request) << c.path;
      continue;
    }
    // Ends the test on null, because the checks below dereference the record.
    ASSERT_NE(nullptr, request) << c.path;
    EXPECT_STREQ(c.name, request->strName) << c.path;
    EXPECT_EQ(c.params, ParamsOf(request)) << c.path;
    FreeRequest(request);
  }
  // Null must be accepted, so a caller can free the result of a failed parse without testing it.
  FreeRequest(nullptr);
}

TEST(HttpRequest, GetRequestParamIgnoresCaseAndTakesTheFirst) {
  // Both keys match cmd once case is ignored, so list order decides: the value is show, not hide.
  tagHTTPREQUEST* request = ParseRequest("/x?CMD=show&cmd=hide");
  ASSERT_NE(nullptr, request);
  EXPECT_STREQ(L"show", GetRequestParam(request, L"cmd"));
  EXPECT_EQ(nullptr, GetRequestParam(request, L"mid"));
  // A null request behaves like one without the parameter, so a failed parse can be passed
  // straight on.
  EXPECT_EQ(nullptr, GetRequestParam(nullptr, L"cmd"));
  FreeRequest(request);
}

// A target counts only when a space or line end follows it, so "GET /a" cut off there gives
// nothing. A POST body is joined with "?" when the path has no query and with "&" when it has one:
// "/calendar" and the 8 bytes "cmd=show" become "/calendar?cmd=show". A length of 0 still adds the
// "?". An announced 9 bytes with 8 present is reported as too long, while a missing, malformed or
// conflicting length gives no path.
TEST(HttpRequest, RequestLineFindsThePathAndAppendsAPostBody) {
  // The prefix has 14 characters, so the whole path has 1023, which is still accepted; one more
  // letter is too long. The table keeps this string's c_str() pointer, so the string has to
  // outlive the loop.
  const std::string longPath = "/calendar?cmd=" + std::string(1023 - 14, 'x');
  const struct {
    std::string text;
    HttpFieldFound found;
    // The expected buffer content; a result other than found goes with an empty string, not with a
    // partial path.
    const char* path;
  } cases[] = {
      {"GET /calendar?cmd=show HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", HTTP_FIELD_FOUND, "/calendar?cmd=show"},
      // The protocol version, whichever it is, is no part of the last parameter.
      {"GET /calendar?cmd=show HTTP/1.0\r\n\r\n", HTTP_FIELD_FOUND, "/calendar?cmd=show"},
      {"GET /calendar?cmd=show\r\n\r\n", HTTP_FIELD_FOUND, "/calendar?cmd=show"},
      // An absolute-form target carries its path after the authority.
      {"GET http://127.0.0.1:2014/system?cmd=show HTTP/1.1\r\n\r\n", HTTP_FIELD_FOUND, "/system?cmd=show"},
      {"GET /r?u=http://127.0.0.1:2014/system?cmd=show HTTP/1.1\r\n\r\n", HTTP_FIELD_FOUND,
       "/r?u=http://127.0.0.1:2014/system?cmd=show"},
      // The request line is the first line, and only the first.
      {"xx GET /a\r\n", HTTP_FIELD_NONE, ""},
      {"\r\nGET /a HTTP/1.1\r\n\r\n", HTTP_FIELD_NONE, ""},
      {"get /a HTTP/1.1\r\n\r\n", HTTP_FIELD_NONE, ""},
      {"GET /a HTTP/1.1", HTTP_FIELD_FOUND, "/a"},
      {"GET /a", HTTP_FIELD_NONE, ""},
      {"Host: 127.0.0.1\r\n\r\n", HTTP_FIELD_NONE, ""},
      {"POST /calendar HTTP/1.1\r\nContent-Length: 8\r\n\r\ncmd=show", HTTP_FIELD_FOUND,
       "/calendar?cmd=show"},
      {"POST /calendar?cmd=show HTTP/1.1\r\nContent-Length: 5\r\n\r\nmid=3", HTTP_FIELD_FOUND,
       "/calendar?cmd=show&mid=3"},
      {"POST /calendar HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\ncmd=show", HTTP_FIELD_NONE, ""},
      {"POST /calendar HTTP/1.1\r\nContent-Length: 8\r\ncmd=show", HTTP_FIELD_NONE, ""},
      // The body is exactly the announced bytes, and only a header field announces them.
      {"POST /calendar HTTP/1.1\r\ncontent-length:8\r\n\r\ncmd=showGET /system?cmd=exit HTTP/1.1\r\n",
       HTTP_FIELD_FOUND, "/calendar?cmd=show"},
      {"POST /calendar HTTP/1.1\r\nContent-Length: 0\r\n\r\ncmd=exit", HTTP_FIELD_FOUND, "/calendar?"},
      {"POST /calendar HTTP/1.1\r\nContent-Length: 9\r\n\r\ncmd=show", HTTP_FIELD_TOO_LONG, ""},
      {"POST /calendar HTTP/1.1\r\nX: 1\r\n\r\nContent-Length: 3\r\n\r\nabc", HTTP_FIELD_NONE, ""},
      {"POST /calendar HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", HTTP_FIELD_NONE, ""},
      {"POST /calendar HTTP/1.1\r\nContent-Length: 3x\r\n\r\nabc", HTTP_FIELD_NONE, ""},
      {"GET " + longPath + " HTTP/1.1\r\n", HTTP_FIELD_FOUND, longPath.c_str()},
      {"GET " + longPath + "y HTTP/1.1\r\n", HTTP_FIELD_TOO_LONG, ""},
      {"POST /c?" + std::string(1000, 'a') + " HTTP/1.1\r\nContent-Length: 30\r\n\r\n" + std::string(30, 'b'),
       HTTP_FIELD_TOO_LONG, ""},
  };
  // In the last row the parts fit but the joined path does not: 1003 characters of path, an
  // ampersand and 30 body bytes make 1034, more than 1023.
  for (const auto& c : cases) {
    // Has no defined content before the call, so the string comparison relies on ParseRequestLine
    // writing a terminator even when it finds nothing.
    char path[kHttpPathChars + 1];
    EXPECT_EQ(c.found, ParseRequestLine(c.text.c_str(), path, sizeof(path))) << c.text.substr(0, 60);
    EXPECT_STREQ(c.path, path) << c.text.substr(0, 60);
  }
}

// An Origin field marks the request whatever its value, even an empty one or "null".
// Sec-Fetch-Site marks it unless the value, trimmed and compared without case, is "none", and a
// "none" does not outweigh an Origin beside it.
TEST(HttpRequest, BrowserRelayedRequestsAreKnownByTheirHeaders) {
  // Stops after a header's line break, before the blank line, so a row can add fields and then has
  // to close the block itself.
  const std::string line = "GET /system?cmd=exit HTTP/1.1\r\nHost: 127.0.0.1:2014\r\n";
  const struct {
    std::string text;
    bool relayed;
  } cases[] = {
      {line + "\r\n", false},
      {line + "Origin: http://example.com\r\n\r\n", true},
      {line + "origin: null\r\n\r\n", true},
      {line + "ORIGIN:\r\n\r\n", true},
      {line + "Sec-Fetch-Site: cross-site\r\n\r\n", true},
      {line + "sec-fetch-site: same-origin\r\n\r\n", true},
      {line + "Sec-Fetch-Site: same-site\r\n\r\n", true},
      {line + "Sec-Fetch-Site:\r\n\r\n", true},
      // What the browser sends for an address the user typed.
      {line + "Sec-Fetch-Site: none\r\nSec-Fetch-Mode: navigate\r\n\r\n", false},
      {line + "sec-fetch-site:  None \r\n\r\n", false},
      {line + "Sec-Fetch-Site: none\r\nOrigin: http://example.com\r\n\r\n", true},
      // Only header lines count, not a body or a longer header name.
      {"POST /calendar HTTP/1.1\r\nContent-Length: 14\r\n\r\nOrigin: x\r\n\r\n", false},
      {line + "X-Origin: x\r\nOriginal: y\r\n\r\n", false},
      // A header block that never ended is read to the end of the text.
      {line + "Origin: http://example.com\r\n", true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.relayed, IsBrowserRelayed(c.text.c_str())) << c.text;
  EXPECT_FALSE(IsBrowserRelayed(nullptr));
}

// The result is -1 until the blank line has arrived, then the announced length less the body bytes
// present, never below 0. A length of 19 with the 18 bytes "cmd=alpha&value=25" leaves 1. The row
// with a zero byte passes its size, 42, because a plain literal would end at that byte; its 3 body
// bytes of 4 also leave 1.
TEST(HttpRequest, MissingBytesCountTheHeaderBlockAndTheAnnouncedBody) {
  const struct {
    std::string bytes;
    long long missing;
  } cases[] = {
      {"GET /a HTTP/1.1\r\nHost: 127.0.0.1", -1},
      {"GET /a HTTP/1.1\r\nHost: 127.0.0.1\r\n\r", -1},
      {"GET /a HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 0},
      {"POST /m HTTP/1.1\r\nContent-Length: 19\r\n\r\ncmd=alpha&value=25", 1},
      {"POST /m HTTP/1.1\r\nContent-Length: 19\r\n\r\ncmd=alpha&value=255", 0},
      {"POST /m HTTP/1.1\r\ncontent-length:3\r\n\r\n", 3},
      {"POST /m HTTP/1.1\r\nContent-Length: 2\r\n\r\nabc", 0},
      {std::string("POST /m HTTP/1.1\r\nContent-Length: 4\r\n\r\na\0b", 42), 1},
      {"POST /m HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", 1LL << 40},
      // Without a usable length nothing more is awaited, as before.
      {"POST /m HTTP/1.1\r\n\r\ncmd=show", 0},
      {"POST /m HTTP/1.1\r\nContent-Length: ten\r\n\r\n", 0},
      {"POST /m HTTP/1.1\r\nContent-Length: -5\r\n\r\n", 0},
      {"POST /m HTTP/1.1\r\n\r\nContent-Length: 9", 0},
  };
  for (const auto& c : cases) {
    const long long missing = HttpBytesMissing(c.bytes.data(), c.bytes.size());
    // This value marks the row whose announced length does not fit in 64 bits. Only a lower bound
    // is checked there, so the exact large number returned is left open.
    if (c.missing == (1LL << 40)) {
      EXPECT_GE(missing, c.missing) << c.bytes;
    } else {
      EXPECT_EQ(c.missing, missing) << c.bytes;
    }
  }
}

TEST(HttpRequest, HostsRunToTheLineEndOrSlashAndFitTheirField) {
  const struct {
    std::string text;
    bool url;
    HttpFieldFound found;
    // Null where only the result code is checked. Of the two long hosts, 259 characters fit and
    // 260 do not.
    const wchar_t* host;
  } cases[] = {
      {"GET / HTTP/1.1\r\nHost: 127.0.0.1:2014\r\n\r\n", false, HTTP_FIELD_FOUND, L"127.0.0.1:2014"},
      // Field names ignore case; the value's surrounding blanks are not part of it.
      {"GET / HTTP/1.1\r\nHost:127.0.0.1 \r\n", false, HTTP_FIELD_FOUND, L"127.0.0.1"},
      {"GET / HTTP/1.1\r\nhost: 127.0.0.1\r\n", false, HTTP_FIELD_FOUND, L"127.0.0.1"},
      {"GET / HTTP/1.1\r\nHost: 127.0.0.1", false, HTTP_FIELD_FOUND, L"127.0.0.1"},
      // Only a header field is the Host: not the request line, a longer name or the body.
      {"GET /system?cmd=show&Host:127.0.0.1 HTTP/1.1\r\n\r\n", false, HTTP_FIELD_NONE, L"unchanged"},
      {"Host: 127.0.0.1\r\n\r\n", false, HTTP_FIELD_NONE, L"unchanged"},
      {"GET / HTTP/1.1\r\nX-Host: 127.0.0.1\r\n\r\n", false, HTTP_FIELD_NONE, L"unchanged"},
      {"POST / HTTP/1.1\r\nContent-Length: 17\r\n\r\nHost: 127.0.0.1\r\n", false, HTTP_FIELD_NONE,
       L"unchanged"},
      {"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nHOST: a.example\r\n\r\n", false, HTTP_FIELD_INVALID, nullptr},
      {"GET / HTTP/1.1\r\nHost: " + std::string(259, 'h') + "\r\n", false, HTTP_FIELD_FOUND, nullptr},
      {"GET / HTTP/1.1\r\nHost: " + std::string(260, 'h') + "\r\n", false, HTTP_FIELD_TOO_LONG, L"unchanged"},
      {"GET http://127.0.0.1/calendar?cmd=x HTTP/1.1\r\n", true, HTTP_FIELD_FOUND, L"127.0.0.1"},
      {"GET http://127.0.0.1 HTTP 1.1\r\n", true, HTTP_FIELD_NONE, L"unchanged"},
      {"GET /a HTTP/1.1\r\n", true, HTTP_FIELD_NONE, L"unchanged"},
      // Only a scheme at the target's start makes it absolute; a "://" in a parameter names nothing.
      {"GET /system?cmd=show&u=http://127.0.0.1:2014/ HTTP/1.1\r\n", true, HTTP_FIELD_NONE, L"unchanged"},
      {"GET x?u=http://127.0.0.1/ HTTP/1.1\r\n", true, HTTP_FIELD_NONE, L"unchanged"},
      {"GET HTTP+x-1.a://127.0.0.1/a HTTP/1.1\r\n", true, HTTP_FIELD_FOUND, L"127.0.0.1"},
      // The absolute target is the request line's; a Referer is no target.
      {"GET /a HTTP/1.1\r\nReferer: http://a.example/b\r\n\r\n", true, HTTP_FIELD_NONE, L"unchanged"},
  };
  for (const auto& c : cases) {
    // The preset text shows whether a parser touched its output: a host that is absent or too long
    // must leave it as it was.
    KivLib::CKivString host(L"unchanged");
    const HttpFieldFound found =
        c.url ? ParseUrlHost(c.text.c_str(), host) : ParseHostHeader(c.text.c_str(), host);
    EXPECT_EQ(c.found, found) << c.text.substr(0, 60);
    if (c.host) {
      EXPECT_STREQ(c.host, host) << c.text.substr(0, 60);
    }
  }
}

TEST(HttpRequest, CallbackWrapMeasuresAnsiBytesAndRefusesWhatDoesNotFit) {
  char reply[64] = "{\"v\":1}";
  ASSERT_TRUE(WrapReplyInCallback(L"cb", reply, sizeof(reply)));
  EXPECT_STREQ("cb([{\"v\":1}])", reply);

  // A callback whose ANSI form is longer than its UTF-16 count must still be kept inside the room.
  const wchar_t* wide = L"\x65E5\x5386\x65E5\x5386\x65E5\x5386\x65E5\x5386\x65E5\x5386";
  // A length of -1 makes the count include the terminator, which is taken off again. The size
  // depends on the system's ANSI code page: at two bytes a character these 10 characters take 20.
  const int ansi = ::WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr) - 1;
  // The vector is larger than the room announced below, so a write past the limit lands on a Z and
  // shows up instead of corrupting memory.
  std::vector<char> room(64, 'Z');
  const int roomBytes = 40;
  // The 4 is for the added "([" and "])". With 20 callback bytes the body gets 16, and 20 + 4 + 16
  // fills all 40 bytes, leaving none for the terminator.
  const int bodyBytes = roomBytes - ansi - 4;  // one byte short of the terminator
  std::fill(room.begin(), room.begin() + bodyBytes, 'a');
  room[bodyBytes] = 0;
  EXPECT_FALSE(WrapReplyInCallback(wide, room.data(), roomBytes));
  // A refused wrap must leave the reply as it was, so the caller still holds the plain body.
  EXPECT_EQ(std::string(bodyBytes, 'a'), std::string(room.data()));
  EXPECT_EQ('Z', room[roomBytes]);
  // Shortens the body by one byte, so the text takes 39 bytes and its terminator the fortieth: the
  // tightest fit that is accepted.
  room[bodyBytes - 1] = 0;
  ASSERT_TRUE(WrapReplyInCallback(wide, room.data(), roomBytes));
  EXPECT_EQ(static_cast<size_t>(roomBytes - 1), strlen(room.data()));
  EXPECT_EQ('Z', room[roomBytes]);
}

}  // namespace
