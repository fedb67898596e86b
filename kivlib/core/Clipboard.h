// The clipboard's Unicode text, shared by the text box and the text editors, and the bitmaps the
// rich edit's image objects put there.
#pragma once

#include "kivlib/core/KivString.h"

namespace KivLib {

// A copy of the CF_UNICODETEXT text; empty when the clipboard cannot be opened or holds none.
CKivString GetClipboardText(HWND owner);
// Replaces the clipboard's content with the text; false when the clipboard cannot be opened or
// the copy cannot be made. The clipboard is closed again on every path, and a block the
// clipboard did not take is freed.
bool SetClipboardText(HWND owner, const wchar_t* text);

// Puts the bitmap on the clipboard as CF_BITMAP, which then owns it; false when the clipboard
// cannot be opened (the bitmap stays the caller's) or does not take it.
bool SetClipboardBitmap(HWND owner, HBITMAP bitmap);

// Tests make the clipboard unavailable through this; null goes back to the system's OpenClipboard.
using OPENCLIPBOARDFUNC = BOOL(WINAPI*)(HWND);
void SetOpenClipboardFunction(OPENCLIPBOARDFUNC open);

// The calls SetClipboardText makes after the clipboard is open; tests make them fail or record
// them. Null, or a null member, goes back to the system's call.
struct tagCLIPBOARDWRITE {
  HGLOBAL(WINAPI* pfnGlobalAlloc)(UINT flags, SIZE_T bytes);
  LPVOID(WINAPI* pfnGlobalLock)(HGLOBAL block);
  HANDLE(WINAPI* pfnSetClipboardData)(UINT format, HANDLE block);
  HGLOBAL(WINAPI* pfnGlobalFree)(HGLOBAL block);
  BOOL(WINAPI* pfnCloseClipboard)();
};
void SetClipboardWriteFunctions(const tagCLIPBOARDWRITE* functions);

}  // namespace KivLib
