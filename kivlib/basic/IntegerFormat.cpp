/*
 * Walks a format conversion by conversion and refuses it at the first one that is not for an
 * integer.
 */
#include "kivlib/basic/IntegerFormat.h"

#include <cwchar>

namespace KivLib {

bool IsIntegerFormat(const wchar_t* format, int maxConversions) {
  if (!format) return false;
  int conversions = 0;
  for (const wchar_t* at = format; *at; ++at) {
    if (*at != L'%') continue;
    if (*++at == L'%') continue;
    while (*at && ::wcschr(L"-+ #0", *at)) ++at;
    while (*at >= L'0' && *at <= L'9') ++at;
    if (*at == L'.') {
      ++at;
      while (*at >= L'0' && *at <= L'9') ++at;
    }
    // The terminator is tested first because wcschr would find it in the list.
    if (!*at || !::wcschr(L"diuxX", *at) || ++conversions > maxConversions) return false;
  }
  return true;
}

}  // namespace KivLib
