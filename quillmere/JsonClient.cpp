#include "quillmere/JsonClient.h"

#include <cjson/cJSON.h>
#include <stdlib.h>
#include <string.h>

#include "kivlib/core/ResourceManager.h"

using KivLib::CKivString;

namespace {

// cJSON decodes \u escapes into UTF-8, so every text of the document is UTF-8 whether it came
// escaped or literal; converting straight from UTF-8 keeps characters that a narrow code page
// would lose.
CKivString FromUtf8(const char* text) {
  CKivString result;
  if (!text || !text[0]) return result;
  wchar_t* wide = CKivString::U8toW(text);
  if (!wide) return result;
  result.Assign(wide);
  CKivString::DeleteBuffer(wide);
  return result;
}

// The replies are small documents, and the window's thread waits for them: a peer that trickles
// bytes or announces a huge body is dropped like one that cannot be reached.
constexpr long kReplySecondsAfterConnect = 3;
constexpr unsigned long kMaxReplyBytes = 256 * 1024;

struct MallocBlock {
  char* data = nullptr;
  ~MallocBlock() { free(data); }
};

}  // namespace

cJSON* FetchJson(const wchar_t* url, int connectTimeout, long wholeSeconds, const volatile LONG* cancel) {
  MallocBlock body;
  unsigned long size = 0;
  const long seconds =
      wholeSeconds > 0 ? wholeSeconds : (connectTimeout > 0 ? connectTimeout : 0) + kReplySecondsAfterConnect;
  const KivLib::tagWEBLIMITS limits = {seconds, kMaxReplyBytes};
  if (KivLib::CResourceManager::GetHttpDataWithin(url, body.data, size, connectTimeout, limits, cancel) != 0)
    return nullptr;
  if (!body.data || size == 0 || body.data[0] == 0) return nullptr;
  static const char kByteOrderMark[] = "\xEF\xBB\xBF";
  const char* text = body.data;
  unsigned long left = size;
  while (left >= 3 && memcmp(text, kByteOrderMark, 3) == 0) {
    text += 3;
    left -= 3;
  }
  return cJSON_ParseWithLength(text, left);
}

cJSON* FindJsonItem(cJSON* node, const wchar_t* name, bool topLevelOnly) {
  if (!node) return nullptr;
  const bool anonymous = !name || !name[0];
  for (cJSON* child = node->child; child; child = child->next) {
    if (anonymous) {
      if (!child->string) return child;
    } else if (child->string && GetJsonName(child).CompareNoCase(name) == 0) {
      return child;
    }
    if (!topLevelOnly && (cJSON_IsObject(child) || cJSON_IsArray(child))) {
      if (cJSON* inner = FindJsonItem(child, name, false)) return inner;
    }
  }
  return nullptr;
}

CKivString GetJsonText(const cJSON* item) {
  return cJSON_IsString(item) ? FromUtf8(item->valuestring) : CKivString();
}

CKivString GetJsonName(const cJSON* item) { return item ? FromUtf8(item->string) : CKivString(); }
