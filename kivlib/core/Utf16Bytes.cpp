/*
 * Recognises a byte-order mark and prepares the text behind it inside the caller's buffer, without
 * a copy.
 */
#include "kivlib/core/Utf16Bytes.h"

namespace KivLib {

Utf16Mark GetUtf16Mark(const BYTE* data, size_t size) {
  if (!data || size < 2) return UTF16_UNMARKED;
  if (data[0] == 0xFF && data[1] == 0xFE) return UTF16_LITTLE_ENDIAN;
  if (data[0] == 0xFE && data[1] == 0xFF) return UTF16_BIG_ENDIAN;
  return UTF16_UNMARKED;
}

BYTE* PrepareUtf16Text(BYTE* data, size_t size, size_t& units) {
  const Utf16Mark mark = GetUtf16Mark(data, size);
  const size_t skip = mark == UTF16_UNMARKED ? 0 : 2;
  BYTE* first = data + skip;
  // With a mark, 7 bytes give (7 - 2) / 2 = 2 units; unmarked, they give 3.
  units = (size - skip) / 2;
  if (mark == UTF16_BIG_ENDIAN) {
    for (size_t i = 0; i < units; ++i) {
      const BYTE high = first[2 * i];
      first[2 * i] = first[2 * i + 1];
      first[2 * i + 1] = high;
    }
  }
  return first;
}

}  // namespace KivLib
