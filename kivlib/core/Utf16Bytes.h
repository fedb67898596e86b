// UTF-16 text read as bytes, as the XML and INI readers get it from a file: an optional byte-order
// mark, then code units in either order.
#pragma once

#include <cstddef>

#include "kivlib/core/Platform.h"

namespace KivLib {

enum Utf16Mark {
  UTF16_UNMARKED = 0,
  UTF16_LITTLE_ENDIAN = 1,  // FF FE
  UTF16_BIG_ENDIAN = 2,     // FE FF
};

Utf16Mark GetUtf16Mark(const BYTE* data, size_t size);

// Turns big-endian text into the machine's order in place. Returns the first byte after the mark
// and sets units to the whole code units from there; a stray last byte is left out, so a reader
// never goes past the data.
BYTE* PrepareUtf16Text(BYTE* data, size_t size, size_t& units);

}  // namespace KivLib
