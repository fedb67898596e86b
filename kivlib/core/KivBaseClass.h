// The common root of the library's classes: helpers for heap text fields and the writers of typed
// attribute values, plus the library's trace hooks.
#pragma once

#include "kivlib/core/KivString.h"

namespace KivLib {

// An attribute name/value pair of two heap texts, owned by the style or template that holds it.
struct tagUINAMEVALUE {
  wchar_t* name = nullptr;
  wchar_t* value = nullptr;
};

// The kind of a typed attribute value: which GetXValue wrote it, none until one does.
enum XVALUE_KIND : unsigned char {
  XVALUE_NONE = 0,
  XVALUE_INT = 1,
  XVALUE_BOOL = 2,
  XVALUE_UINT = 3,
  XVALUE_RECT = 4,
  XVALUE_SIZE = 5,
  XVALUE_COLOR = 6,
  XVALUE_DWORD = 7,
  XVALUE_FLOAT = 8,
  XVALUE_POINT = 9,
  XVALUE_TEXT = 10,
};

// A typed attribute value: its kind and the value as text.
struct tagUIXVALUE {
  tagUIXVALUE() : type(XVALUE_NONE), text(32) {}

  unsigned char type;
  CKivString text;
};

// A heap text field is a wchar_t* that is either null (no text) or a malloc block holding an
// owned, terminated copy; storing replaces the block in place, so earlier pointers go stale.
class CKivBaseClass {
 public:
  CKivBaseClass() {}
  ~CKivBaseClass() {}

  static bool IsBufferEmpty(const wchar_t* text);
  static bool IsTextEqual(const wchar_t* a, const wchar_t* b);
  // An empty or null text frees the slot and leaves it null.
  static unsigned int SetTextBuffer(wchar_t** slot, const wchar_t* text);
  // Copies at most maxLength characters; an empty text stores an empty block, a null text
  // leaves the slot as it is.
  static unsigned int SetTextBuffer(wchar_t** slot, const wchar_t* text, unsigned int maxLength);
  static void ReleaseBuffer(wchar_t** slot);

  static bool GetXValue(tagUIXVALUE* record, int value);
  static bool GetXValue(tagUIXVALUE* record, bool value);
  static bool GetXValue(tagUIXVALUE* record, unsigned int value);
  static bool GetXValue(tagUIXVALUE* record, const RECT& value);
  static bool GetXValue(tagUIXVALUE* record, const SIZE& value);
  static bool GetXValue(tagUIXVALUE* record, unsigned long value, bool isColor);
  static bool GetXValue(tagUIXVALUE* record, float value);
  static bool GetXValue(tagUIXVALUE* record, const POINT& value);
  static bool GetXValue(tagUIXVALUE* record, const wchar_t* value);
};

// The trace hook does nothing; calls to it may stand anywhere.
void __Trace(const wchar_t* format, ...);
// The SDK name of a common window message, else "0x%04X" in one static buffer that the next
// such call overwrites.
const wchar_t* __TraceMsg(unsigned int message);

}  // namespace KivLib
