// The clipboard's Unicode text, shared by the text box and the text editors.
#pragma once

#include "kivlib/core/KivString.h"

namespace KivLib {

// A copy of the CF_UNICODETEXT text; empty when the clipboard cannot be opened or holds none.
CKivString GetClipboardText(HWND owner);
// Replaces the clipboard's content with the text; false when the clipboard cannot be opened or
// the copy cannot be made.
bool SetClipboardText(HWND owner, const wchar_t* text);

// Tests make the clipboard unavailable through this; null goes back to the system's OpenClipboard.
using OPENCLIPBOARDFUNC = BOOL(WINAPI*)(HWND);
void SetOpenClipboardFunction(OPENCLIPBOARDFUNC open);

}  // namespace KivLib
