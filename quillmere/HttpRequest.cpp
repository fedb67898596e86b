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

const char kHeaderBlockEnd[] = "\r\n\r\n";

// Where the header block of bytes[0, length) ends (its empty line included), or null when it has
// not ended yet.
const char* FindHeaderBlockEnd(const char* bytes, size_t length) {
  const size_t mark = sizeof(kHeaderBlockEnd) - 1;
  for (size_t i = 0; i + mark <= length; ++i) {
    if (memcmp(bytes + i, kHeaderBlockEnd, mark) == 0) return bytes + i + mark;
  }
  return nullptr;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Calls visit(value, valueLength) for every line of bytes[0, end) that is a header of that name,
// with the value's surrounding blanks taken off; visit returns true to stop.
template <typename Visit>
bool FindHeaderValue(const char* bytes, const char* end, const char* name, Visit visit) {
  const size_t nameLength = strlen(name);
  for (const char* line = bytes; line < end;) {
    const char* lineEnd = line;
    while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n') ++lineEnd;
    if (static_cast<size_t>(lineEnd - line) > nameLength && line[nameLength] == ':' &&
        _strnicmp(line, name, nameLength) == 0) {
      const char* value = line + nameLength + 1;
      const char* valueEnd = lineEnd;
      while (value < valueEnd && IsBlank(*value)) ++value;
      while (valueEnd > value && IsBlank(valueEnd[-1])) --valueEnd;
      if (visit(value, static_cast<size_t>(valueEnd - value))) return true;
    }
    line = lineEnd;
    while (line < end && (*line == '\r' || *line == '\n')) ++line;
  }
  return false;
}

}  // namespace

bool IsBrowserRelayed(const char* text) {
  if (!text) return false;
  const size_t length = strlen(text);
  const char* blockEnd = FindHeaderBlockEnd(text, length);
  const char* end = blockEnd ? blockEnd : text + length;
  const auto any = [](const char*, size_t) { return true; };
  const auto notNone = [](const char* value, size_t valueLength) {
    return valueLength != 4 || _strnicmp(value, "none", 4) != 0;
  };
  return FindHeaderValue(text, end, "Origin", any) || FindHeaderValue(text, end, "Sec-Fetch-Site", notNone);
}

long long HttpBytesMissing(const char* bytes, size_t length) {
  const char* blockEnd = bytes ? FindHeaderBlockEnd(bytes, length) : nullptr;
  if (!blockEnd) return -1;
  long long announced = -1;
  // Only a plain decimal number is a length; anything else is read as none, as before. Numbers
  // stop growing far above any room a request has.
  FindHeaderValue(bytes, blockEnd, "Content-Length", [&announced](const char* value, size_t valueLength) {
    long long number = 0;
    for (size_t i = 0; i < valueLength; ++i) {
      if (value[i] < '0' || value[i] > '9') return true;
      if (number < (1LL << 40)) number = number * 10 + (value[i] - '0');
    }
    if (valueLength > 0) announced = number;
    return true;
  });
  const long long arrived = static_cast<long long>(bytes + length - blockEnd);
  return announced > arrived ? announced - arrived : 0;
}

HttpFieldFound ParseHostHeader(const char* text, CKivString& host) {
  const char* start = text ? strstr(text, "Host:") : nullptr;
  if (!start) return HTTP_FIELD_NONE;
  start += 5;
  if (*start == ' ') ++start;
  const char* end = strchr(start, '\r');
  if (!end) return HTTP_FIELD_NONE;
  return TakeHost(start, static_cast<size_t>(end - start), host);
}

HttpFieldFound ParseUrlHost(const char* text, CKivString& host) {
  const char* start = text ? strstr(text, "://") : nullptr;
  if (!start) return HTTP_FIELD_NONE;
  start += 3;
  const char* end = strchr(start, '/');
  if (!end) return HTTP_FIELD_NONE;
  return TakeHost(start, static_cast<size_t>(end - start), host);
}

HttpFieldFound ParseRequestLine(const char* text, char* path, int pathBytes) {
  if (!text || !path || pathBytes <= 0) return HTTP_FIELD_NONE;
  path[0] = 0;
  bool post = false;
  const char* start = strstr(text, "GET ");
  if (start) {
    start += 4;
  } else if ((start = strstr(text, "POST ")) != nullptr) {
    start += 5;
    post = true;
  } else {
    return HTTP_FIELD_NONE;
  }
  const char* end = strstr(start, " HTTP/1.1");
  if (!end) end = strstr(start, "\r\n");
  if (!end) return HTTP_FIELD_NONE;
  const size_t pathLength = static_cast<size_t>(end - start);
  const char* body = nullptr;
  size_t bodyLength = 0;
  if (post) {
    const char* length = strstr(end, "Content-Length:");
    if (!length) return HTTP_FIELD_NONE;
    const char* blank = strstr(length, "\r\n\r\n");
    if (!blank) return HTTP_FIELD_NONE;
    body = blank + 4;
    bodyLength = strlen(body);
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
