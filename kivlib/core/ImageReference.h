// "@name:part" refers to a part of a cached image: the image's name up to the first ':', then the
// name of one of its paint parts. "@name" alone is the image with its default painting. A text
// without the leading '@' is a plain image name, not a reference.
#pragma once

namespace KivLib {

struct ImageReference {
  const wchar_t* name;  // points into the text, not terminated at the ':'
  int nameLength;
  const wchar_t* part;  // the rest of the text after the ':'; null when there is no ':'
};

inline bool IsImageReference(const wchar_t* text) { return text && text[0] == L'@'; }

// False, leaving the record alone, for a text that is not a reference.
bool ParseImageReference(const wchar_t* text, ImageReference& reference);

}  // namespace KivLib
