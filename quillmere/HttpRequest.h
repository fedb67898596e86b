// The wire format of the control server: finding the host, the request line and a POST body in
// one received text, turning a path of the form /name?key=value&key=value into a request record,
// and the exact bytes of the replies that callers compare.
#pragma once

#include "kivlib/core/KivArray.h"
#include "kivlib/core/KivString.h"

struct tagHTTPPARAM {
  KivLib::CKivString strKey;
  KivLib::CKivString strValue;
};

struct tagHTTPREQUEST {
  KivLib::CKivString strName;
  KivLib::CKivPtrArray aParams;  // tagHTTPPARAM pointers, in the order they stand in the path
};

// Fixed field sizes of the format, terminator included; longer values are refused, never cut.
constexpr int kHttpHostTextChars = 31;
constexpr int kHttpHostChars = 259;
constexpr int kHttpPathChars = 1023;
constexpr int kHttpReceiveBytes = 8192;
constexpr char kHttpReplyHead[] = "HTTP/1.1 200 OK\r\n\r\n";
constexpr int kHttpReplyHeadBytes = sizeof(kHttpReplyHead) - 1;
// Body room of the reply buffer: head, body and terminator fit in 8173 bytes.
constexpr int kHttpReplyBodyBytes = 8153;
constexpr char kHttpForeignHostReply[] = "HTTP/1.1 200 OK\r\n\r\n {\"error\":\"1:cmd invalidate\"}";
constexpr char kHttpNoCmdBody[] = "{\"error\":\"no cmd\"}";
// A request that a browser relays for a web page is refused like a foreign host, under a status
// that says so.
constexpr char kHttpBrowserRefusedReply[] = "HTTP/1.1 403 Forbidden\r\n\r\n {\"error\":\"1:cmd invalidate\"}";

// What a search for a field found. A value longer than its field is reported, not cut, so that
// the server can refuse it; so is a field that a request carries twice where it may carry one.
enum HttpFieldFound { HTTP_FIELD_NONE, HTTP_FIELD_FOUND, HTTP_FIELD_TOO_LONG, HTTP_FIELD_INVALID };
// The request is read as HTTP lays it out: the request line is the first line, the header fields
// are the lines after it up to the empty line (their names compared ignoring case), and the body
// follows that line. Nothing is searched for anywhere else in the text.
// The value of the one Host field, its surrounding blanks taken off.
HttpFieldFound ParseHostHeader(const char* text, KivLib::CKivString& host);
// The host of an absolute-form target in the request line (a scheme at its start, then "://", up to
// the next '/'); a "://" anywhere else names no host.
HttpFieldFound ParseUrlHost(const char* text, KivLib::CKivString& host);
// The path of a GET or POST request line into path (pathBytes of room, at least
// kHttpPathChars + 1): its target up to the blank before the protocol version, for an
// absolute-form target the part after the authority; for POST, followed by the body of exactly
// the Content-Length bytes.
HttpFieldFound ParseRequestLine(const char* text, char* path, int pathBytes);

// True when a header field (up to the first empty line, or the end of the text) is an Origin header, or a
// Sec-Fetch-Site header whose value is not "none": what a browser adds when a web page makes it send a
// request. Local programs send neither, and an address the user types into the browser says "none". Header
// names are compared ignoring case.
bool IsBrowserRelayed(const char* text);
// How many bytes of a request that has arrived as bytes[0, length) are still to come: -1 while its
// header block has not ended, else what its Content-Length announces beyond the body bytes that
// arrived (0 when it is all there, or when no usable Content-Length is given).
long long HttpBytesMissing(const char* bytes, size_t length);

// Null when the path does not start with '/' or names nothing.
tagHTTPREQUEST* ParseRequest(const char* path);
// The value of the first key equal to name ignoring case; null when none matches.
const wchar_t* GetRequestParam(const tagHTTPREQUEST* request, const wchar_t* name);
void FreeRequest(tagHTTPREQUEST* request);

// Rewrites the room bytes at reply (which hold the handler's NUL-ended body) as
// callback([body]); false, and reply left as it was, when that does not fit with its NUL.
bool WrapReplyInCallback(const wchar_t* callback, char* reply, int room);
