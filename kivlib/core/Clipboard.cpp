/*
 * Moves Unicode text in and out of the system clipboard and places bitmaps on it. Each operation
 * that opens the clipboard closes it again before returning. The opening call and the calls made
 * while writing go through replaceable function pointers held in file-wide state, and the system's
 * function is used wherever none is set.
 */
#include "kivlib/core/Clipboard.h"

#include <cwchar>

namespace KivLib {

namespace {

OPENCLIPBOARDFUNC s_pfnOpenClipboard = nullptr;
tagCLIPBOARDWRITE s_write = {};

// Both arguments must have exactly the same function type, calling convention included, or Fn
// cannot be deduced.
template <typename Fn>
Fn Or(Fn seam, Fn system) {
  return seam ? seam : system;
}

bool OpenTheClipboard(HWND owner) {
  return (s_pfnOpenClipboard ? s_pfnOpenClipboard(owner) : ::OpenClipboard(owner)) != FALSE;
}

}  // namespace

void SetOpenClipboardFunction(OPENCLIPBOARDFUNC open) { s_pfnOpenClipboard = open; }

void SetClipboardWriteFunctions(const tagCLIPBOARDWRITE* functions) {
  s_write = functions ? *functions : tagCLIPBOARDWRITE{};
}

CKivString GetClipboardText(HWND owner) {
  CKivString text;
  if (!OpenTheClipboard(owner)) return text;
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    // The handle stays the clipboard's property, so the text is copied out before unlocking and
    // the block is not freed here.
    if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
      // The block may lack its terminator; never read past its size.
      size_t units = ::GlobalSize(data) / sizeof(wchar_t);
      size_t length = 0;
      while (length < units && chars[length]) ++length;
      text.Assign(chars, static_cast<int>(length));
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

bool SetClipboardText(HWND owner, const wchar_t* text) {
  if (!text) text = L"";
  // Counts the terminator too: "ab" needs (2 + 1) * 2 = 6 bytes.
  size_t bytes = (::wcslen(text) + 1) * sizeof(wchar_t);
  if (!OpenTheClipboard(owner)) return false;
  ::EmptyClipboard();
  bool placed = false;
  if (HGLOBAL block = Or(s_write.pfnGlobalAlloc, ::GlobalAlloc)(GMEM_MOVEABLE | GMEM_DDESHARE, bytes)) {
    if (void* target = Or(s_write.pfnGlobalLock, ::GlobalLock)(block)) {
      ::memcpy(target, text, bytes);
      ::GlobalUnlock(block);
      placed = Or(s_write.pfnSetClipboardData, ::SetClipboardData)(CF_UNICODETEXT, block) != nullptr;
    }
    // The clipboard owns the block only once SetClipboardData took it.
    if (!placed) Or(s_write.pfnGlobalFree, ::GlobalFree)(block);
  }
  Or(s_write.pfnCloseClipboard, ::CloseClipboard)();
  return placed;
}

bool SetClipboardBitmap(HWND owner, HBITMAP bitmap) {
  if (!bitmap || !OpenTheClipboard(owner)) return false;
  ::EmptyClipboard();
  // Nothing is freed on failure: a bitmap the clipboard did not take is still the caller's.
  const bool placed = Or(s_write.pfnSetClipboardData, ::SetClipboardData)(CF_BITMAP, bitmap) != nullptr;
  Or(s_write.pfnCloseClipboard, ::CloseClipboard)();
  return placed;
}

}  // namespace KivLib
