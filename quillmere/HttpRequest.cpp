#include "quillmere/HttpRequest.h"

#include <string.h>

#include "kivlib/core/Platform.h"

using KivLib::CKivString;

namespace {

// Takes text[0, length) into host when it fits the host field.
HttpFieldFound TakeHost(const char* start, size_t length, CKivString& host) {
  if (length > static_cast<size_t>(kHttpHostChars)) return HTTP_FIELD_TOO_LONG;
  host = CKivString(start, static_cast<int>(length));
  return HTTP_FIELD_FOUND;
}

const char kLineEnd[] = "\r\n";
const char kHeaderBlockEnd[] = "\r\n\r\n";

// The first occurrence of what in bytes[0, length), or null.
const char* FindBytes(const char* bytes, size_t length, const char* what) {
  const size_t whatLength = strlen(what);
  for (size_t i = 0; i + whatLength <= length; ++i) {
    if (memcmp(bytes + i, what, whatLength) == 0) return bytes + i;
  }
  return nullptr;
}

// A request as HTTP lays it out: the request line up to the first CR LF, the header fields up to
// the empty line, and the body after it. Nothing else in the bytes is any of these.
struct tagREQUESTPARTS {
  const char* line;
  const char* lineEnd;    // before the line's CR LF, or the end of the bytes when it has none
  bool lineEnded;         // the line has its CR LF
  const char* fields;     // the header field lines
  const char* fieldsEnd;  // before the empty line, or the end of the bytes while it has not come
  const char* body;       // after the empty line; null while the header block has not ended
  const char* end;
};

tagREQUESTPARTS SplitRequest(const char* bytes, size_t length) {
  tagREQUESTPARTS parts = {};
  parts.line = bytes;
  parts.end = bytes + length;
  const char* lineEnd = FindBytes(bytes, length, kLineEnd);
  parts.lineEnded = lineEnd != nullptr;
  parts.lineEnd = lineEnd ? lineEnd : parts.end;
  parts.fields = lineEnd ? lineEnd + 2 : parts.end;
  parts.fieldsEnd = parts.end;
  // The line's own CR LF may be the first half of the empty line that ends a block without fields.
  const char* blockEnd =
      lineEnd ? FindBytes(lineEnd, static_cast<size_t>(parts.end - lineEnd), kHeaderBlockEnd) : nullptr;
  if (blockEnd) {
    parts.fieldsEnd = blockEnd + 2 > parts.fields ? blockEnd + 2 : parts.fields;
    parts.body = blockEnd + 4;
  }
  return parts;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Calls visit(value, valueLength) for every header field of the request whose name is name
// (compared ignoring case), with the value's surrounding blanks taken off; visit returns true to
// stop, and then so does this.
template <typename Visit>
bool FindHeaderValue(const tagREQUESTPARTS& parts, const char* name, Visit visit) {
  const size_t nameLength = strlen(name);
  for (const char* line = parts.fields; line < parts.fieldsEnd;) {
    const char* lineEnd = line;
    while (lineEnd < parts.fieldsEnd && *lineEnd != '\r' && *lineEnd != '\n') ++lineEnd;
    if (static_cast<size_t>(lineEnd - line) > nameLength && line[nameLength] == ':' &&
        _strnicmp(line, name, nameLength) == 0) {
      const char* value = line + nameLength + 1;
      const char* valueEnd = lineEnd;
      while (value < valueEnd && IsBlank(*value)) ++value;
      while (valueEnd > value && IsBlank(valueEnd[-1])) --valueEnd;
      if (visit(value, static_cast<size_t>(valueEnd - value))) return true;
    }
    line = lineEnd;
    while (line < parts.fieldsEnd && (*line == '\r' || *line == '\n')) ++line;
  }
  return false;
}

constexpr long long kNoLength = -1;
constexpr long long kBadLength = -2;

// The body length that the Content-Length field announces: kNoLength without one, kBadLength when
// one is not a plain decimal number or two disagree. Numbers stop growing far above any room a
// request has.
long long AnnouncedLength(const tagREQUESTPARTS& parts) {
  long long announced = kNoLength;
  FindHeaderValue(parts, "Content-Length", [&announced](const char* value, size_t valueLength) {
    long long number = 0;
    bool digits = valueLength > 0;
    for (size_t i = 0; i < valueLength && digits; ++i) {
      digits = value[i] >= '0' && value[i] <= '9';
      if (digits && number < (1LL << 40)) number = number * 10 + (value[i] - '0');
    }
    const bool agrees = announced == kNoLength || announced == number;
    announced = digits && agrees ? number : kBadLength;
    return announced == kBadLength;
  });
  return announced;
}

// The request target of the request line: what follows the method up to the next blank.
bool FindTarget(const tagREQUESTPARTS& parts, const char*& target, const char*& targetEnd, bool& post) {
  const size_t lineLength = static_cast<size_t>(parts.lineEnd - parts.line);
  post = false;
  if (lineLength >= 4 && memcmp(parts.line, "GET ", 4) == 0) {
    target = parts.line + 4;
  } else if (lineLength >= 5 && memcmp(parts.line, "POST ", 5) == 0) {
    target = parts.line + 5;
    post = true;
  } else {
    return false;
  }
  targetEnd = target;
  while (targetEnd < parts.lineEnd && *targetEnd != ' ') ++targetEnd;
  return true;
}

bool IsSchemeChar(char c, bool first) {
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

// Where the authority of an absolute-form target ("http://host:port/path") starts, or null for any
// other target: only a scheme at the very start, followed by "://", makes one. A "://" further on,
// in a parameter, names nothing.
const char* FindAbsoluteAuthority(const char* target, const char* targetEnd) {
  const char* c = target;
  while (c < targetEnd && IsSchemeChar(*c, c == target)) ++c;
  if (c == target || targetEnd - c < 3 || memcmp(c, "://", 3) != 0) return nullptr;
  return c + 3;
}

}  // namespace

bool IsBrowserRelayed(const char* text) {
  if (!text) return false;
  const tagREQUESTPARTS parts = SplitRequest(text, strlen(text));
  const auto any = [](const char*, size_t) { return true; };
  const auto notNone = [](const char* value, size_t valueLength) {
    return valueLength != 4 || _strnicmp(value, "none", 4) != 0;
  };
  return FindHeaderValue(parts, "Origin", any) || FindHeaderValue(parts, "Sec-Fetch-Site", notNone);
}

long long HttpBytesMissing(const char* bytes, size_t length) {
  if (!bytes) return -1;
  const tagREQUESTPARTS parts = SplitRequest(bytes, length);
  if (!parts.body) return -1;
  // Without a usable length nothing more is awaited.
  const long long announced = AnnouncedLength(parts);
  const long long arrived = static_cast<long long>(parts.end - parts.body);
  return announced > arrived ? announced - arrived : 0;
}

HttpFieldFound ParseHostHeader(const char* text, CKivString& host) {
  if (!text) return HTTP_FIELD_NONE;
  const tagREQUESTPARTS parts = SplitRequest(text, strlen(text));
  const char* value = nullptr;
  size_t valueLength = 0;
  int fields = 0;
  FindHeaderValue(parts, "Host", [&](const char* found, size_t foundLength) {
    value = found;
    valueLength = foundLength;
    return ++fields > 1;
  });
  // Two Host fields name no one host: which one a proxy or a browser checked is unknown.
  if (fields > 1) return HTTP_FIELD_INVALID;
  if (fields == 0) return HTTP_FIELD_NONE;
  return TakeHost(value, valueLength, host);
}

HttpFieldFound ParseUrlHost(const char* text, CKivString& host) {
  if (!text) return HTTP_FIELD_NONE;
  const tagREQUESTPARTS parts = SplitRequest(text, strlen(text));
  const char* target = nullptr;
  const char* targetEnd = nullptr;
  bool post = false;
  if (!FindTarget(parts, target, targetEnd, post)) return HTTP_FIELD_NONE;
  const char* start = FindAbsoluteAuthority(target, targetEnd);
  if (!start) return HTTP_FIELD_NONE;
  const char* end = start;
  while (end < targetEnd && *end != '/') ++end;
  if (end == targetEnd) return HTTP_FIELD_NONE;
  return TakeHost(start, static_cast<size_t>(end - start), host);
}

HttpFieldFound ParseRequestLine(const char* text, char* path, int pathBytes) {
  if (!text || !path || pathBytes <= 0) return HTTP_FIELD_NONE;
  path[0] = 0;
  const tagREQUESTPARTS parts = SplitRequest(text, strlen(text));
  const char* start = nullptr;
  const char* targetEnd = nullptr;
  bool post = false;
  if (!FindTarget(parts, start, targetEnd, post)) return HTTP_FIELD_NONE;
  // The path is the target alone: the protocol version after it, whichever it is, is no part of
  // the last parameter. A line without a version counts once it has ended.
  if (!parts.lineEnded &&
      FindBytes(targetEnd, static_cast<size_t>(parts.lineEnd - targetEnd), " HTTP/") != targetEnd)
    return HTTP_FIELD_NONE;
  // An absolute-form target carries its path after the authority.
  if (const char* authority = FindAbsoluteAuthority(start, targetEnd)) {
    start = authority;
    while (start < targetEnd && *start != '/') ++start;
  }
  const char* end = targetEnd;
  const size_t pathLength = static_cast<size_t>(end - start);
  const char* body = nullptr;
  size_t bodyLength = 0;
  if (post) {
    const long long announced = AnnouncedLength(parts);
    if (announced < 0 || !parts.body) return HTTP_FIELD_NONE;
    // The body is what the length announces; bytes after it belong to nothing. A body that fell
    // short of its length is refused like one that does not fit.
    if (announced > parts.end - parts.body) return HTTP_FIELD_TOO_LONG;
    body = parts.body;
    bodyLength = static_cast<size_t>(announced);
  }
  const size_t total = pathLength + (body ? 1 + bodyLength : 0);
  if (total > static_cast<size_t>(kHttpPathChars) || total >= static_cast<size_t>(pathBytes))
    return HTTP_FIELD_TOO_LONG;
  memcpy(path, start, pathLength);
  path[pathLength] = 0;
  if (body) {
    path[pathLength] = memchr(path, '?', pathLength) ? '&' : '?';
    memcpy(path + pathLength + 1, body, bodyLength);
    path[total] = 0;
  }
  return HTTP_FIELD_FOUND;
}

tagHTTPREQUEST* ParseRequest(const char* path) {
  if (!path || path[0] != '/') return nullptr;
  const CKivString text(path);
  const int length = text.GetLength();
  const int question = text.Find(L'?');
  const int nameEnd = question < 0 ? length : question;
  if (nameEnd <= 1) return nullptr;
  tagHTTPREQUEST* request = new tagHTTPREQUEST;
  request->strName = text.Mid(1, nameEnd - 1);
  int p = question;
  while (p >= 0 && p < length) {
    const int equals = text.Find(L'=', p);
    if (equals < 0) break;
    const int amp = text.Find(L'&', equals + 1);
    if (amp == equals + 1) break;
    tagHTTPPARAM* param = new tagHTTPPARAM;
    param->strKey = text.Mid(p + 1, equals - p - 1);
    param->strValue = amp < 0 ? text.Mid(equals + 1) : text.Mid(equals + 1, amp - equals - 1);
    if (!request->aParams.Add(param)) delete param;
    p = amp;
  }
  return request;
}

const wchar_t* GetRequestParam(const tagHTTPREQUEST* request, const wchar_t* name) {
  if (!request || !name) return nullptr;
  for (int i = 0; i < request->aParams.GetSize(); ++i) {
    const tagHTTPPARAM* param = static_cast<const tagHTTPPARAM*>(request->aParams.GetAt(i));
    if (param && param->strKey.CompareNoCase(name) == 0) return param->strValue.GetData();
  }
  return nullptr;
}

void FreeRequest(tagHTTPREQUEST* request) {
  if (!request) return;
  for (int i = 0; i < request->aParams.GetSize(); ++i)
    delete static_cast<tagHTTPPARAM*>(request->aParams.GetAt(i));
  delete request;
}

bool WrapReplyInCallback(const wchar_t* callback, char* reply, int room) {
  if (!callback || !reply || room <= 0) return false;
  // The room is counted in the bytes written, so the ANSI form is measured, not the UTF-16 one.
  const int callbackBytes = ::WideCharToMultiByte(CP_ACP, 0, callback, -1, nullptr, 0, nullptr, nullptr) - 1;
  if (callbackBytes < 0) return false;
  const size_t body = strnlen(reply, static_cast<size_t>(room));
  if (body >= static_cast<size_t>(room)) return false;
  const size_t total = static_cast<size_t>(callbackBytes) + 2 + body + 2;
  if (total + 1 > static_cast<size_t>(room)) return false;
  memmove(reply + callbackBytes + 2, reply, body);
  CKivString::WtoA(callback, reply, callbackBytes + 1);
  reply[callbackBytes] = '(';
  reply[callbackBytes + 1] = '[';
  memcpy(reply + callbackBytes + 2 + body, "])", 2);
  reply[total] = 0;
  return true;
}
