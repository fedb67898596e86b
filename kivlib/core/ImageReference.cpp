/*
 * Splits an image reference in place: the record gets pointers into the caller's text, which must
 * therefore outlive it, and nothing is copied.
 */
#include "kivlib/core/ImageReference.h"

#include <cwchar>

namespace KivLib {

bool ParseImageReference(const wchar_t* text, ImageReference& reference) {
  if (!IsImageReference(text)) return false;
  const wchar_t* name = text + 1;
  const wchar_t* colon = wcschr(name, L':');
  reference.name = name;
  reference.nameLength = static_cast<int>(colon ? colon - name : wcslen(name));
  reference.part = colon ? colon + 1 : nullptr;
  return true;
}

}  // namespace KivLib
