/*
 * Supplies heap text slots, typed value records and trace helpers for other classes to build on.
 * Slots are resized with realloc and released with free, so a pointer placed in one must come from
 * the malloc family. The GetXValue overloads turn a value into text through CKivString and pass it
 * with its kind to Fill, which fails only for a null record. __TraceMsg searches a constant table
 * for a message number and falls back to a static buffer shared by its callers.
 */
#include "kivlib/core/KivBaseClass.h"

#include <cstdlib>
#include <cwchar>

namespace KivLib {

namespace {

bool Fill(tagUIXVALUE* record, unsigned char kind, const CKivString& text) {
  if (!record) return false;
  record->type = kind;
  record->text = text;
  return true;
}

}  // namespace

bool CKivBaseClass::IsBufferEmpty(const wchar_t* text) { return !text || !*text; }

bool CKivBaseClass::IsTextEqual(const wchar_t* a, const wchar_t* b) {
  // Null equals only null, so a null and an empty text differ here although IsBufferEmpty treats
  // them alike. The comparison is case-sensitive.
  if (!a || !b) return a == b;
  return wcscmp(a, b) == 0;
}

// The text must not lie inside the slot's own block, since realloc may move that block before the
// copy is made. The result is the stored length; 0 stands for an emptied slot as well as for a
// failed allocation, after which the old text is still in place.
unsigned int CKivBaseClass::SetTextBuffer(wchar_t** slot, const wchar_t* text) {
  if (!slot) return 0;
  if (IsBufferEmpty(text)) {
    ReleaseBuffer(slot);
    return 0;
  }
  const size_t length = wcslen(text);
  auto* block = static_cast<wchar_t*>(realloc(*slot, (length + 1) * sizeof(wchar_t)));
  if (!block) return 0;
  wmemcpy(block, text, length + 1);
  *slot = block;
  return static_cast<unsigned int>(length);
}

// The scan stops at maxLength, so the text needs no terminator within that limit: L"abcdef" with a
// limit of 4 stores L"abcd" and returns 4.
unsigned int CKivBaseClass::SetTextBuffer(wchar_t** slot, const wchar_t* text, unsigned int maxLength) {
  if (!slot || !text) return 0;
  size_t length = 0;
  while (length < maxLength && text[length]) ++length;
  auto* block = static_cast<wchar_t*>(realloc(*slot, (length + 1) * sizeof(wchar_t)));
  if (!block) return 0;
  wmemcpy(block, text, length);
  block[length] = L'\0';
  *slot = block;
  return static_cast<unsigned int>(length);
}

void CKivBaseClass::ReleaseBuffer(wchar_t** slot) {
  if (!slot || !*slot) return;
  free(*slot);
  *slot = nullptr;
}

bool CKivBaseClass::GetXValue(tagUIXVALUE* record, int value) {
  return Fill(record, XVALUE_INT, CKivString::GetString(value));
}

bool CKivBaseClass::GetXValue(tagUIXVALUE* record, bool value) {
  return Fill(record, XVALUE_BOOL, CKivString::GetString(value));
}

bool CKivBaseClass::GetXValue(tagUIXVALUE* record, unsigned int value) {
  return Fill(record, XVALUE_UINT, CKivString::GetString(value));
}

bool CKivBaseClass::GetXValue(tagUIXVALUE* record, const RECT& value) {
  return Fill(record, XVALUE_RECT, CKivString::GetString(value));
}

bool CKivBaseClass::GetXValue(tagUIXVALUE* record, const SIZE& value) {
  return Fill(record, XVALUE_SIZE, CKivString::GetString(value));
}

// COLORREF and DWORD are both unsigned long, so overloading cannot tell a colour from a number;
// the flag picks the kind and the text format.
bool CKivBaseClass::GetXValue(tagUIXVALUE* record, unsigned long value, bool isColor) {
  if (isColor) return Fill(record, XVALUE_COLOR, CKivString::GetColorString(value));
  return Fill(record, XVALUE_DWORD, CKivString::GetString(value));
}

bool CKivBaseClass::GetXValue(tagUIXVALUE* record, float value) {
  return Fill(record, XVALUE_FLOAT, CKivString::GetString(value));
}

bool CKivBaseClass::GetXValue(tagUIXVALUE* record, const POINT& value) {
  return Fill(record, XVALUE_POINT, CKivString::GetString(value));
}

bool CKivBaseClass::GetXValue(tagUIXVALUE* record, const wchar_t* value) {
  return Fill(record, XVALUE_TEXT, CKivString(value));
}

// Nothing is printed, but the arguments of a call are still evaluated.
void __Trace(const wchar_t* /*format*/, ...) {}

namespace {

struct MessageName {
  unsigned int code;
  const wchar_t* name;
};

#define KIV_WIDE(text) L##text
// The # operator must first make a string literal of the code before the second macro can glue L
// onto it. WM_CREATE thus yields its number and L"WM_CREATE".
#define KIV_MESSAGE_NAME(code) \
  { code, KIV_WIDE(#code) }
constexpr MessageName kMessageNames[] = {
    KIV_MESSAGE_NAME(WM_CREATE),
    KIV_MESSAGE_NAME(WM_DESTROY),
    KIV_MESSAGE_NAME(WM_MOVE),
    KIV_MESSAGE_NAME(WM_SIZE),
    KIV_MESSAGE_NAME(WM_ACTIVATE),
    KIV_MESSAGE_NAME(WM_SETFOCUS),
    KIV_MESSAGE_NAME(WM_KILLFOCUS),
    KIV_MESSAGE_NAME(WM_GETTEXT),
    KIV_MESSAGE_NAME(WM_GETTEXTLENGTH),
    KIV_MESSAGE_NAME(WM_PAINT),
    KIV_MESSAGE_NAME(WM_CLOSE),
    KIV_MESSAGE_NAME(WM_ERASEBKGND),
    KIV_MESSAGE_NAME(WM_SHOWWINDOW),
    KIV_MESSAGE_NAME(WM_ACTIVATEAPP),
    KIV_MESSAGE_NAME(WM_SETCURSOR),
    KIV_MESSAGE_NAME(WM_GETMINMAXINFO),
    KIV_MESSAGE_NAME(WM_DRAWITEM),
    KIV_MESSAGE_NAME(WM_MEASUREITEM),
    KIV_MESSAGE_NAME(WM_WINDOWPOSCHANGING),
    KIV_MESSAGE_NAME(WM_WINDOWPOSCHANGED),
    KIV_MESSAGE_NAME(WM_NOTIFY),
    KIV_MESSAGE_NAME(WM_GETICON),
    KIV_MESSAGE_NAME(WM_NCCREATE),
    KIV_MESSAGE_NAME(WM_NCDESTROY),
    KIV_MESSAGE_NAME(WM_NCCALCSIZE),
    KIV_MESSAGE_NAME(WM_NCHITTEST),
    KIV_MESSAGE_NAME(WM_NCPAINT),
    KIV_MESSAGE_NAME(WM_NCACTIVATE),
    KIV_MESSAGE_NAME(WM_NCMOUSEMOVE),
    KIV_MESSAGE_NAME(WM_KEYDOWN),
    KIV_MESSAGE_NAME(WM_KEYUP),
    KIV_MESSAGE_NAME(WM_CHAR),
    KIV_MESSAGE_NAME(WM_SYSKEYDOWN),
    KIV_MESSAGE_NAME(WM_SYSKEYUP),
    KIV_MESSAGE_NAME(WM_SYSCHAR),
    KIV_MESSAGE_NAME(WM_COMMAND),
    KIV_MESSAGE_NAME(WM_SYSCOMMAND),
    KIV_MESSAGE_NAME(WM_TIMER),
    KIV_MESSAGE_NAME(WM_HSCROLL),
    KIV_MESSAGE_NAME(WM_VSCROLL),
    KIV_MESSAGE_NAME(WM_MOUSEMOVE),
    KIV_MESSAGE_NAME(WM_LBUTTONDOWN),
    KIV_MESSAGE_NAME(WM_LBUTTONUP),
    KIV_MESSAGE_NAME(WM_LBUTTONDBLCLK),
    KIV_MESSAGE_NAME(WM_RBUTTONDOWN),
    KIV_MESSAGE_NAME(WM_RBUTTONUP),
    KIV_MESSAGE_NAME(WM_RBUTTONDBLCLK),
    KIV_MESSAGE_NAME(WM_PARENTNOTIFY),
    KIV_MESSAGE_NAME(WM_SIZING),
    KIV_MESSAGE_NAME(WM_CAPTURECHANGED),
    KIV_MESSAGE_NAME(WM_MOVING),
    KIV_MESSAGE_NAME(WM_MOUSEHOVER),
    KIV_MESSAGE_NAME(WM_MOUSELEAVE),
};
#undef KIV_MESSAGE_NAME
#undef KIV_WIDE

}  // namespace

// A name from the table is a literal that lasts for the whole run, while the fallback text must be
// copied to be kept. 0x0401 is not in the table and gives L"0x0401".
const wchar_t* __TraceMsg(unsigned int message) {
  for (const MessageName& entry : kMessageNames) {
    if (entry.code == message) return entry.name;
  }
  static wchar_t unnamed[16];
  _snwprintf(unnamed, 15, L"0x%04X", message);
  // _snwprintf writes no terminator when the text fills the limit, so the last element is set by
  // hand.
  unnamed[15] = L'\0';
  return unnamed;
}

}  // namespace KivLib
