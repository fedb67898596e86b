// What a test build's message box shows, for the end-to-end tests: its title, subtitle and
// message as its controls hold them, in a named shared memory block that the window probe of
// another process opens by the box's window handle. One layout and one name for the library that
// writes them and the probe that reads them. The shipped build keeps no such block.
#pragma once

#include <wchar.h>

#include "kivlib/core/Platform.h"

namespace KivLib {

// The block's size in characters: the three texts one after the other, each ending in a NUL.
constexpr DWORD kMessageDialogTextsChars = 4096;

// The block's name for a box.
inline void MessageDialogTextsName(HWND box, wchar_t (&name)[64]) {
  swprintf(name, 64, L"KivMessageDialogTexts.%llx",
           static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(box)));
}

}  // namespace KivLib
