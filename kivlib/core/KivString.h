// The library's UTF-16 string with value semantics, and the one home of the readers and printers
// of attribute value texts and of the code-page, Base64, hexadecimal and URL encoders.
#pragma once

#include "kivlib/core/Platform.h"

namespace KivLib {

struct _FRECT {
  float left;
  float top;
  float right;
  float bottom;
};

struct _FSIZE {
  float cx;
  float cy;
};

struct _FPOINT {
  float x;
  float y;
};

// Each string owns a fixed buffer from construction on. A text that outgrows it either grows the
// fixed buffer by whole grow steps or, with grow step 0, moves into a separate heap block sized
// exactly for it, and comes back when it shrinks far enough. Pointers handed out stay valid only
// until the next edit.
class CKivString {
 public:
  explicit CKivString(int capacity = 32);
  CKivString(wchar_t ch);
  CKivString(const wchar_t* text, int n = -1);
  explicit CKivString(const char* text, int n = -1);
  CKivString(const CKivString& other);
  ~CKivString();

  // Storage control.
  void SetTextBuffer(int capacity, int growStep);
  void ReleaseFreeBuffer();
  void Empty();

  // Access.
  int GetLength() const;
  bool IsEmpty() const;
  const wchar_t* GetData() const;
  wchar_t* GetBuffer();
  operator const wchar_t*() const;
  wchar_t GetAt(int index) const;
  wchar_t operator[](int index) const;
  void SetAt(int index, wchar_t ch);
  wchar_t GetLast() const;
  const wchar_t* GetAt(int index, wchar_t separator, int& length) const;
  int GetArraySize(wchar_t separator) const;

  // Editing. A text that points into this string's own buffers is copied before the edit.
  void Assign(const wchar_t* text, int n = -1);
  void Append(const wchar_t* text, int n = -1);
  void Insert(int position, const wchar_t* text, int n = -1);
  void Delete(int position, int n);

  CKivString& operator=(const CKivString& other);
  CKivString& operator=(const wchar_t* text);
  CKivString& operator=(wchar_t ch);
  CKivString& operator=(const char* text);
  CKivString& operator+=(const CKivString& other);
  CKivString& operator+=(const wchar_t* text);
  CKivString& operator+=(wchar_t ch);
  CKivString operator+(const CKivString& other) const;
  CKivString operator+(const wchar_t* text) const;
  friend CKivString operator+(const wchar_t* a, const CKivString& b);

  void MakeUpper();
  void MakeLower();
  CKivString& Trim();
  CKivString& TrimLeft();
  CKivString& TrimRight();

  // Comparison on UTF-16 code units.
  bool operator==(const wchar_t* text) const;
  bool operator!=(const wchar_t* text) const;
  bool operator<(const wchar_t* text) const;
  bool operator<=(const wchar_t* text) const;
  bool operator>(const wchar_t* text) const;
  bool operator>=(const wchar_t* text) const;
  bool IsEqual(const wchar_t* text) const;
  int Compare(const wchar_t* text) const;
  int CompareNoCase(const wchar_t* text) const;
  bool IsStartWith(const wchar_t* text, bool ignoreCase = false) const;
  bool IsEndWith(const wchar_t* text, bool ignoreCase = false) const;

  // Slicing and searching.
  CKivString Left(int n) const;
  CKivString Mid(int start, int n = -1) const;
  CKivString Right(int n) const;
  int Find(wchar_t ch, int start = 0) const;
  int Find(const wchar_t* text, int start = 0) const;
  int ReverseFind(wchar_t ch) const;
  int Replace(wchar_t oldCh, wchar_t newCh, int start = 0, int max = -1);
  int Replace(const wchar_t* oldText, const wchar_t* newText, int start = 0, int max = -1);
  int Replace(wchar_t oldCh, const wchar_t* newText, int start = 0, int max = -1);

  // printf-style formatting with the Windows wide conventions (%s and %c take wide text).
  int Format(const wchar_t* format, ...);
  // Formats on the stack, keeping at most 63 characters; -1 when the result was cut.
  int SmallFormat(const wchar_t* format, ...);

  // Readers of attribute value texts; a null or empty text gives the default.
  static bool GetBoolValue(const wchar_t* text, bool def = false);
  static int GetIntValue(const wchar_t* text, int def = 0);
  static long GetLongValue(const wchar_t* text, long def = 0);
  static __int64 GetInt64Value(const wchar_t* text, __int64 def = 0);
  static unsigned int GetUintValue(const wchar_t* text, unsigned int def = 0, unsigned char radix = 10);
  static unsigned char GetByteValue(const wchar_t* text, unsigned char def = 0, unsigned char radix = 10);
  static unsigned long GetDoubleWordValue(const wchar_t* text, unsigned long def = 0);
  static float GetFloatValue(const wchar_t* text, float def = 0.0f);
  static unsigned long GetColorValue(const wchar_t* text, unsigned long def = 0);
  static RECT GetRectValue(const wchar_t* text, const RECT& def);
  static RECT GetRectValue(const wchar_t* text);
  static POINT GetPointValue(const wchar_t* text, const POINT& def);
  static POINT GetPointValue(const wchar_t* text);
  static SIZE GetSizeValue(const wchar_t* text, const SIZE& def);
  static SIZE GetSizeValue(const wchar_t* text);
  static _FRECT GetFloatRectValue(const wchar_t* text, const _FRECT& def);
  static _FRECT GetFloatRectValue(const wchar_t* text);
  static _FPOINT GetFloatPointValue(const wchar_t* text, const _FPOINT& def);
  static _FPOINT GetFloatPointValue(const wchar_t* text);
  static _FSIZE GetFloatSizeValue(const wchar_t* text, const _FSIZE& def);
  static _FSIZE GetFloatSizeValue(const wchar_t* text);

  // Printers.
  static CKivString GetString(int value);
  static CKivString GetString(unsigned int value);
  static CKivString GetString(long value);
  static CKivString GetString(unsigned long value);
  static CKivString GetString(__int64 value);
  static CKivString GetString(unsigned __int64 value);
  static CKivString GetString(float value);
  static CKivString GetString(double value);
  static CKivString GetString(bool value);
  static CKivString GetString(const RECT& value);
  static CKivString GetString(const POINT& value);
  static CKivString GetString(const SIZE& value);
  static CKivString GetColorString(unsigned long color);
  static CKivString GetHexString(unsigned int value, bool prefix = true, int digits = 0);

  // Code-page conversions into a caller's buffer; a result that does not fit is cut and
  // terminated. A length of -1 means the whole text with its terminator.
  static int AtoW(const char* in, wchar_t* out, int outChars, int inBytes = -1);
  static int U8toW(const char* in, wchar_t* out, int outChars, int inBytes = -1);
  static int WtoA(const wchar_t* in, char* out, int outBytes, int inChars = -1);
  static int WtoU8(const wchar_t* in, char* out, int outBytes, int inChars = -1);

  // Allocating conversions: array-new buffers released with DeleteBuffer, null when the
  // measured length is 0 or less.
  static wchar_t* AtoW(const char* in, int bytes = -1);
  static wchar_t* U8toW(const char* in, int bytes = -1);
  static char* WtoA(const wchar_t* in, int chars = -1);
  static char* WtoU8(const wchar_t* in, int chars = -1);
  static char* AtoU8(const char* in, int bytes = -1);
  static char* U8toA(const char* in, int bytes = -1);
  static void DeleteBuffer(wchar_t* buffer);
  static void DeleteBuffer(char* buffer);
  // Releases the malloc blocks of the Base64 routines.
  static void FreeBuffer(void* buffer);

  // Base64 (RFC 4648 alphabet, "=" padding, no line breaks); results are malloc blocks.
  static char* AtoB64(const char* bytes, int n = -1);
  static char* WtoB64(const wchar_t* text, int n = -1);
  static char* B64toA(const char* b64, int n = -1);
  static wchar_t* B64toW(const char* b64, int n = -1);
  void TextToBase64();
  void TextToBase64(const wchar_t* text);
  void Base64ToText();
  void Base64ToText(const wchar_t* b64);

  // Two hexadecimal digits per byte, high nibble first; no terminator is written.
  static void B16ToHexA(const unsigned char* data, int dataLen, char* out, int outLen, bool upper = true);
  static void B16ToHex(const unsigned char* data, int dataLen, wchar_t* out, int outLen, bool upper = true);

  // URL form encoding of ANSI text through UTF-8; both answer 1, or 0 for bad arguments.
  static int UrlEncode(const char* in, char* out, int outSize, bool upper = true);
  static int UrlDecode(const char* in, char* out, int outSize);

 private:
  friend struct KivStringInspector;

  bool IsSeparate() const { return m_pstr != m_pFixed; }
  bool Overlaps(const wchar_t* text) const;
  void AllocFixed(int capacity);
  void GrowFixed(int needed);
  void FreeSeparate();
  void StoreAnsi(const char* text, int bytes, int spare);
  void Splice(int position, const wchar_t* text, int n, bool appending);

  int m_nCapacity;
  int m_nGrowStep;
  wchar_t* m_pstr;
  wchar_t* m_pFixed;
};

}  // namespace KivLib
