// Whole-file reads shared by the resource loaders and the INI reader: the bytes of a file in one
// array-new buffer with spare zero bytes behind them, so text parsers can end on a terminator.
#pragma once

#include "kivlib/core/Platform.h"

namespace KivLib {

// Fails for a missing, empty or unreadable file. A short read sets data to null and size to 0;
// every other failure leaves both untouched. The caller frees the buffer with delete[].
bool ReadFileBytes(const wchar_t* path, BYTE*& data, DWORD& size, DWORD spare);

}  // namespace KivLib
