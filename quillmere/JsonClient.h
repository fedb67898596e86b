// The small JSON client that the companion probe and the update check share: one GET on a web
// address whose body is parsed by cJSON, and a search for a member by name.
#pragma once

#include "kivlib/core/KivString.h"
#include "kivlib/core/Platform.h"

struct cJSON;

// Fetches url (connect time-out in seconds) and parses the body of a 200 reply; null for any
// other status, a transfer failure, an empty body or one that is not JSON. The whole exchange is
// bounded to a few seconds beyond the connect time-out and a few hundred KiB of body, and the
// calling thread keeps answering sent messages meanwhile. Byte-order marks at
// the start are skipped, however many there are. Texts stay UTF-8 inside the document: read
// them with GetJsonText. The caller frees the document with cJSON_Delete.
// With wholeSeconds above 0 the whole exchange, connection included, is cut at that many seconds.
// Another thread ends it early by setting *cancel to a value other than 0 (null: never).
cJSON* FetchJson(const wchar_t* url, int connectTimeout, long wholeSeconds = 0,
                 const volatile LONG* cancel = nullptr);

// The first child of node whose member name equals name ignoring case, or, for an empty or null
// name, the first child without a member name. Unless topLevelOnly, a child that is an object
// or array is searched the same way before its next sibling. Null when nothing matches.
cJSON* FindJsonItem(cJSON* node, const wchar_t* name, bool topLevelOnly);

// A string item's value, or a member's name, as UTF-16; empty for anything else.
KivLib::CKivString GetJsonText(const cJSON* item);
KivLib::CKivString GetJsonName(const cJSON* item);
