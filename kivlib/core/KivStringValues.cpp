// Readers and printers of attribute value texts, and the code-page, Base64, hexadecimal and URL
// encoders of CKivString. Every SetAttribute of the library reads its values through these.
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

#include "kivlib/core/KivString.h"

namespace KivLib {

namespace {

bool IsMissing(const wchar_t* text) { return !text || !*text; }

// Reads a decimal number at p (white space skipped) and moves p past it; with no digits the
// answer is 0 and p stays.
long ReadDecimal(const wchar_t*& p) {
  wchar_t* end = nullptr;
  const long value = wcstol(p, &end, 10);
  if (end != p) p = end;
  return value;
}

// Reads count numbers, each followed by exactly one separator of any kind; the terminator is
// never stepped over, so numbers missing at the end of the text read as 0.
void ReadNumbers(const wchar_t* text, long* values, int count) {
  const wchar_t* p = text;
  for (int i = 0; i < count; ++i) {
    values[i] = ReadDecimal(p);
    // In "5,,7" the second read finds no digits and stays on the comma, which this step then
    // consumes, so four numbers come out as 5, 0, 7, 0. A blank before a comma is taken as the
    // separator itself: "1 ,2" reads as 1, 0, 2.
    if (*p) ++p;
  }
}

// Splits at commas into count parts, each read as a float; a text without a comma after its
// first character is read whole as the first part.
void ReadFloatParts(const wchar_t* text, float* values, int count) {
  // Parts that the text does not reach keep this 0.
  for (int i = 0; i < count; ++i) values[i] = 0.0f;
  const wchar_t* comma = wcschr(text, L',');
  if (!comma || comma == text) {
    values[0] = static_cast<float>(wcstod(text, nullptr));
    return;
  }
  const wchar_t* part = text;
  for (int i = 0; i < count && part; ++i) {
    // wcstod stops at the comma by itself, so a part needs no terminator of its own. With count 4,
    // "1.5,2" gives 1.5, 2, 0, 0.
    values[i] = static_cast<float>(wcstod(part, nullptr));
    const wchar_t* next = wcschr(part, L',');
    part = next ? next + 1 : nullptr;
  }
}

unsigned long ReadUnsigned(const wchar_t* text, int radix) {
  // wcstoul takes only radix 0 and 2 to 36; anything else is answered with 0 here instead of
  // reaching the runtime as an invalid argument.
  if (radix != 0 && (radix < 2 || radix > 36)) return 0;
  return wcstoul(text, nullptr, radix);
}

}  // namespace

// ---- readers ----------------------------------------------------------------------------------

bool CKivString::GetBoolValue(const wchar_t* text, bool def) {
  if (IsMissing(text)) return def;
  if (wcscmp(text, L"true") == 0) return true;
  if (wcscmp(text, L"false") == 0) return false;
  // The two words match in lower case only. Other text goes by its number, so "1" is true, while
  // "-1" and "True" (which reads as 0) are false.
  return GetIntValue(text, 0) > 0;
}

int CKivString::GetIntValue(const wchar_t* text, int def) {
  if (IsMissing(text)) return def;
  // The default stands in for missing text only: "abc" gives 0, not def. Trailing characters are
  // ignored, so "12px" gives 12, and a number out of range stops at the limit of long.
  return static_cast<int>(wcstol(text, nullptr, 10));
}

// Going through int loses nothing, because long also has 32 bits on Windows.
long CKivString::GetLongValue(const wchar_t* text, long def) { return GetIntValue(text, def); }

__int64 CKivString::GetInt64Value(const wchar_t* text, __int64 def) {
  if (IsMissing(text)) return def;
  return _wcstoi64(text, nullptr, 10);
}

unsigned int CKivString::GetUintValue(const wchar_t* text, unsigned int def, unsigned char radix) {
  if (IsMissing(text)) return def;
  return static_cast<unsigned int>(ReadUnsigned(text, radix));
}

unsigned char CKivString::GetByteValue(const wchar_t* text, unsigned char def, unsigned char radix) {
  if (IsMissing(text)) return def;
  const unsigned int value = GetUintValue(text, def, radix);
  // Larger numbers are clamped rather than wrapped: "300" gives 255, not 44.
  return static_cast<unsigned char>(value > 255 ? 255 : value);
}

unsigned long CKivString::GetDoubleWordValue(const wchar_t* text, unsigned long def) {
  if (IsMissing(text)) return def;
  // Radix 0 lets the prefix choose the base: "0x1F" gives 31, "010" gives 8 and "10" gives 10.
  return ReadUnsigned(text, 0);
}

float CKivString::GetFloatValue(const wchar_t* text, float def) {
  if (IsMissing(text)) return def;
  return static_cast<float>(wcstod(text, nullptr));
}

unsigned long CKivString::GetColorValue(const wchar_t* text, unsigned long def) {
  if (IsMissing(text)) return def;
  const wchar_t* p = text;
  while (*p && *p <= 0x20) ++p;
  // p has to rest on the first digit, because the zero test below looks at that character.
  // "#80FF0000" gives 0x80FF0000, and the shorter "#FF0000" gives 0x00FF0000 with a top byte of 0.
  if (*p == L'#') ++p;
  const unsigned long value = wcstoul(p, nullptr, 16);
  // Only a written zero is black-and-transparent; text that reads as nothing keeps the default.
  if (value == 0 && *p != L'0') return def;
  return value;
}

RECT CKivString::GetRectValue(const wchar_t* text, const RECT& def) {
  if (IsMissing(text)) return def;
  long v[4];
  // Once there is any text, the default plays no part: "5" gives left 5 and 0 for the other three
  // edges, not the edges of def.
  ReadNumbers(text, v, 4);
  return RECT{v[0], v[1], v[2], v[3]};
}

RECT CKivString::GetRectValue(const wchar_t* text) { return GetRectValue(text, RECT{0, 0, 0, 0}); }

POINT CKivString::GetPointValue(const wchar_t* text, const POINT& def) {
  if (IsMissing(text)) return def;
  long v[2];
  ReadNumbers(text, v, 2);
  return POINT{v[0], v[1]};
}

POINT CKivString::GetPointValue(const wchar_t* text) { return GetPointValue(text, POINT{0, 0}); }

SIZE CKivString::GetSizeValue(const wchar_t* text, const SIZE& def) {
  // The default travels as a point, cx as x and cy as y, so a missing text hands back both numbers
  // unchanged.
  const POINT point = GetPointValue(text, POINT{def.cx, def.cy});
  return SIZE{point.x, point.y};
}

SIZE CKivString::GetSizeValue(const wchar_t* text) { return GetSizeValue(text, SIZE{0, 0}); }

_FRECT CKivString::GetFloatRectValue(const wchar_t* text, const _FRECT& def) {
  if (IsMissing(text)) return def;
  float v[4];
  ReadFloatParts(text, v, 4);
  return _FRECT{v[0], v[1], v[2], v[3]};
}

_FRECT CKivString::GetFloatRectValue(const wchar_t* text) {
  return GetFloatRectValue(text, _FRECT{0, 0, 0, 0});
}

_FPOINT CKivString::GetFloatPointValue(const wchar_t* text, const _FPOINT& def) {
  if (IsMissing(text)) return def;
  float v[2];
  ReadFloatParts(text, v, 2);
  return _FPOINT{v[0], v[1]};
}

_FPOINT CKivString::GetFloatPointValue(const wchar_t* text) {
  return GetFloatPointValue(text, _FPOINT{0, 0});
}

_FSIZE CKivString::GetFloatSizeValue(const wchar_t* text, const _FSIZE& def) {
  const _FPOINT point = GetFloatPointValue(text, _FPOINT{def.cx, def.cy});
  return _FSIZE{point.x, point.y};
}

_FSIZE CKivString::GetFloatSizeValue(const wchar_t* text) { return GetFloatSizeValue(text, _FSIZE{0, 0}); }

// ---- printers ---------------------------------------------------------------------------------

CKivString CKivString::GetString(int value) {
  CKivString text;
  text.SmallFormat(L"%d", value);
  return text;
}

CKivString CKivString::GetString(unsigned int value) { return GetString(static_cast<int>(value)); }

CKivString CKivString::GetString(long value) { return GetString(static_cast<int>(value)); }

CKivString CKivString::GetString(unsigned long value) { return GetString(static_cast<int>(value)); }

CKivString CKivString::GetString(__int64 value) {
  CKivString text;
  // I64 is the size prefix of the Microsoft runtime. The longest value takes 20 characters, well
  // inside the 63 that SmallFormat keeps.
  text.SmallFormat(L"%I64d", value);
  return text;
}

CKivString CKivString::GetString(unsigned __int64 value) {
  CKivString text;
  text.SmallFormat(L"%I64u", value);
  return text;
}

CKivString CKivString::GetString(float value) { return GetString(static_cast<double>(value)); }

CKivString CKivString::GetString(double value) {
  CKivString text;
  // "%f" prints six decimals, so 1.5 becomes "1.500000".
  text.SmallFormat(L"%f", value);
  return text;
}

// GetBoolValue matches exactly these two words, so the text reads back as the same value.
CKivString CKivString::GetString(bool value) { return CKivString(value ? L"true" : L"false"); }

CKivString CKivString::GetString(const RECT& value) {
  CKivString text;
  // The casts give "%d" the int it expects. Four numbers of up to 11 characters and three commas
  // make at most 47, so SmallFormat does not cut them, and GetRectValue reads the text back.
  text.SmallFormat(L"%d,%d,%d,%d", static_cast<int>(value.left), static_cast<int>(value.top),
                   static_cast<int>(value.right), static_cast<int>(value.bottom));
  return text;
}

CKivString CKivString::GetString(const POINT& value) {
  CKivString text;
  text.SmallFormat(L"%d,%d", static_cast<int>(value.x), static_cast<int>(value.y));
  return text;
}

CKivString CKivString::GetString(const SIZE& value) { return GetString(POINT{value.cx, value.cy}); }

CKivString CKivString::GetColorString(unsigned long color) {
  CKivString text;
  // Highest byte first and two digits for each byte, which is the form GetColorValue reads back.
  // Even 0 survives the round trip: "#00000000" starts with a written zero after the "#", so the
  // reader does not fall back to its default.
  text.SmallFormat(L"#%02X%02X%02X%02X", static_cast<unsigned int>((color >> 24) & 0xFF),
                   static_cast<unsigned int>((color >> 16) & 0xFF),
                   static_cast<unsigned int>((color >> 8) & 0xFF), static_cast<unsigned int>(color & 0xFF));
  return text;
}

CKivString CKivString::GetHexString(unsigned int value, bool prefix, int digits) {
  CKivString text;
  text.SmallFormat(L"0x%08X", value);
  // The full text is printed first and then cut. With 1 to 7 digits the rightmost ones are kept
  // and the prefix is gone whatever prefix says: 0x12345 with 4 digits gives "2345". Any other
  // count leaves all eight digits, so 0x1A2B without prefix gives "00001A2B".
  if (digits >= 1 && digits <= 7) return text.Right(digits);
  if (!prefix) text.Delete(0, 2);
  return text;
}

// ---- code pages -------------------------------------------------------------------------------

namespace {

// Converts into out (outChars units); a result that does not fit is cut to outChars - 1 units and
// terminated. An explicit input length gives an unterminated conversion, so a terminator is
// added when there is room.
int NarrowToWide(UINT codePage, const char* in, wchar_t* out, int outChars, int inBytes) {
  if (!in || !out || outChars <= 0) return 0;
  const int needed = MultiByteToWideChar(codePage, 0, in, inBytes, nullptr, 0);
  if (needed <= 0) {
    out[0] = L'\0';
    return 0;
  }
  if (needed <= outChars) {
    const int written = MultiByteToWideChar(codePage, 0, in, inBytes, out, outChars);
    // With inBytes -1 the terminator is already part of written, so "abc" answers 4; with inBytes
    // 3 it answers 3. An explicit length that fills out exactly leaves no terminator, and the
    // caller has to go by the count.
    if (written < outChars) out[written] = L'\0';
    return written;
  }
  // The API fails on a short buffer instead of cutting the text, so the whole text is converted
  // into a temporary block and its head copied. If that block cannot be allocated, kept stays 0
  // and out becomes an empty text.
  wchar_t* whole = new (std::nothrow) wchar_t[needed];
  int kept = 0;
  if (whole) {
    MultiByteToWideChar(codePage, 0, in, inBytes, whole, needed);
    kept = outChars - 1;
    wmemcpy(out, whole, kept);
    delete[] whole;
  }
  out[kept] = L'\0';
  return kept;
}

// Converts into at most outBytes - 1 bytes of out; a result that does not fit is cut there
// (possibly inside a multi-byte character) and terminated.
int WideToNarrow(UINT codePage, const wchar_t* in, char* out, int outBytes, int inChars) {
  if (!in || !out || outBytes <= 0) return 0;
  out[0] = '\0';
  if (outBytes == 1) return 0;
  const int room = outBytes - 1;
  const int needed = WideCharToMultiByte(codePage, 0, in, inChars, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return 0;
  // One byte of out is held back, and with inChars -1 needed counts the text's own terminator as
  // well. "abc" measures 4: with outBytes 5 it is converted directly and answers 4, while with
  // outBytes 4 it takes the cutting path below, which still leaves "abc" but answers 3.
  if (needed <= room) {
    const int written = WideCharToMultiByte(codePage, 0, in, inChars, out, room, nullptr, nullptr);
    out[written] = '\0';
    return written;
  }
  char* whole = new (std::nothrow) char[needed];
  // out already holds an empty text from the start of the function, so leaving here is enough.
  if (!whole) return 0;
  WideCharToMultiByte(codePage, 0, in, inChars, whole, needed, nullptr, nullptr);
  memcpy(out, whole, room);
  delete[] whole;
  out[room] = '\0';
  return room;
}

wchar_t* NarrowToWideAlloc(UINT codePage, const char* in, int bytes) {
  if (!in) return nullptr;
  const int needed = MultiByteToWideChar(codePage, 0, in, bytes, nullptr, 0);
  // The API rejects a length of 0, so an explicit 0 gives null, whereas "" with -1 measures 1 and
  // gives an empty text.
  if (needed <= 0) return nullptr;
  // The extra unit holds the terminator that a conversion with an explicit length does not write.
  wchar_t* out = new (std::nothrow) wchar_t[needed + 1];
  if (!out) return nullptr;
  const int written = MultiByteToWideChar(codePage, 0, in, bytes, out, needed);
  out[written] = L'\0';
  return out;
}

char* WideToNarrowAlloc(UINT codePage, const wchar_t* in, int chars) {
  if (!in) return nullptr;
  const int needed = WideCharToMultiByte(codePage, 0, in, chars, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return nullptr;
  char* out = new (std::nothrow) char[needed + 1];
  if (!out) return nullptr;
  const int written = WideCharToMultiByte(codePage, 0, in, chars, out, needed, nullptr, nullptr);
  out[written] = '\0';
  return out;
}

// There is no direct conversion between two narrow code pages, so the text passes through UTF-16.
// The second step takes -1 and therefore stops at the first zero character, even when bytes covers
// more.
char* Recode(UINT from, UINT to, const char* in, int bytes) {
  wchar_t* wide = NarrowToWideAlloc(from, in, bytes);
  if (!wide) return nullptr;
  char* out = WideToNarrowAlloc(to, wide, -1);
  delete[] wide;
  return out;
}

}  // namespace

int CKivString::AtoW(const char* in, wchar_t* out, int outChars, int inBytes) {
  return NarrowToWide(CP_ACP, in, out, outChars, inBytes);
}

int CKivString::U8toW(const char* in, wchar_t* out, int outChars, int inBytes) {
  return NarrowToWide(CP_UTF8, in, out, outChars, inBytes);
}

int CKivString::WtoA(const wchar_t* in, char* out, int outBytes, int inChars) {
  return WideToNarrow(CP_ACP, in, out, outBytes, inChars);
}

int CKivString::WtoU8(const wchar_t* in, char* out, int outBytes, int inChars) {
  return WideToNarrow(CP_UTF8, in, out, outBytes, inChars);
}

wchar_t* CKivString::AtoW(const char* in, int bytes) { return NarrowToWideAlloc(CP_ACP, in, bytes); }

wchar_t* CKivString::U8toW(const char* in, int bytes) { return NarrowToWideAlloc(CP_UTF8, in, bytes); }

char* CKivString::WtoA(const wchar_t* in, int chars) { return WideToNarrowAlloc(CP_ACP, in, chars); }

char* CKivString::WtoU8(const wchar_t* in, int chars) { return WideToNarrowAlloc(CP_UTF8, in, chars); }

char* CKivString::AtoU8(const char* in, int bytes) { return Recode(CP_ACP, CP_UTF8, in, bytes); }

char* CKivString::U8toA(const char* in, int bytes) { return Recode(CP_UTF8, CP_ACP, in, bytes); }

void CKivString::DeleteBuffer(wchar_t* buffer) { delete[] buffer; }

void CKivString::DeleteBuffer(char* buffer) { delete[] buffer; }

void CKivString::FreeBuffer(void* buffer) { free(buffer); }

// ---- Base64 -----------------------------------------------------------------------------------

namespace {

// The position of a character is its 6-bit value. The decode table is derived from this string, so
// both directions follow any change to it.
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Characters outside the alphabet decode as 0; the table is indexed by the unsigned byte so that
// bytes of 0x80 and above stay inside it.
struct Base64Table {
  unsigned char value[256] = {};
  // Inverts the alphabet at compile time: "B" stands at index 1, so its entry becomes 1. The bound
  // of 64 keeps the string's terminator out of the table.
  constexpr Base64Table() {
    for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kBase64Alphabet[i])] = i;
  }
};
constexpr Base64Table kBase64Decode;

unsigned char DecodeBase64(char ch) { return kBase64Decode.value[static_cast<unsigned char>(ch)]; }

}  // namespace

char* CKivString::AtoB64(const char* bytes, int n) {
  if (!bytes) return nullptr;
  if (n < 0) n = static_cast<int>(strlen(bytes));
  // Rounds up to whole groups of three: 4 bytes make 2 groups, hence 8 characters, and calloc's
  // zeroed extra byte ends the text.
  const size_t groups = (static_cast<size_t>(n) + 2) / 3;
  auto* out = static_cast<char*>(calloc(groups * 4 + 1, 1));
  if (!out) return nullptr;
  // Read as unsigned, because a byte of 0x80 or above would otherwise be sign-extended and spill
  // into the neighbouring bits of word.
  const auto* in = reinterpret_cast<const unsigned char*>(bytes);
  char* p = out;
  for (int i = 0; i < n; i += 3) {
    const int left = n - i;
    // Three bytes form a 24-bit word that is cut into four 6-bit indexes, with missing bytes
    // counting as 0. "Man" is 0x4D616E and gives "TWFu"; a lone "M" is 0x4D0000 and gives "TQ",
    // which the padding completes to "TQ==".
    const unsigned long word = (static_cast<unsigned long>(in[i]) << 16) |
                               (left > 1 ? static_cast<unsigned long>(in[i + 1]) << 8 : 0) |
                               (left > 2 ? in[i + 2] : 0);
    *p++ = kBase64Alphabet[(word >> 18) & 0x3F];
    *p++ = kBase64Alphabet[(word >> 12) & 0x3F];
    *p++ = left > 1 ? kBase64Alphabet[(word >> 6) & 0x3F] : '=';
    *p++ = left > 2 ? kBase64Alphabet[word & 0x3F] : '=';
  }
  return out;
}

char* CKivString::WtoB64(const wchar_t* text, int n) {
  if (!text) return nullptr;
  // The allocating helper does not report its length, so it is measured here too. Handing AtoB64 a
  // count keeps zero characters inside an explicit length, where strlen would stop.
  const int measured = WideCharToMultiByte(CP_ACP, 0, text, n, nullptr, 0, nullptr, nullptr);
  if (measured <= 0) return nullptr;
  char* ansi = WideToNarrowAlloc(CP_ACP, text, n);
  if (!ansi) return nullptr;
  // A whole-text conversion counted its terminator, which is not part of the data.
  char* out = AtoB64(ansi, n < 0 ? measured - 1 : measured);
  delete[] ansi;
  return out;
}

char* CKivString::B64toA(const char* b64, int n) {
  if (!b64) return nullptr;
  if (n < 0) n = static_cast<int>(strlen(b64));
  int length = n;
  for (int i = 0; i < 3 && length > 0 && b64[length - 1] == '='; ++i) --length;
  const int whole = length / 4;
  const int rest = length % 4;
  // After the padding is stripped, a rest of 2 characters carries one byte and a rest of 3 carries
  // two. "TWFuTQ==" shrinks to 6 characters, one whole group and a rest of 2, which makes 4 bytes.
  const int bytes = whole * 3 + (rest >= 2 ? rest - 1 : 0);
  auto* out = static_cast<char*>(calloc(static_cast<size_t>(bytes) + 1, 1));
  if (!out) return nullptr;
  char* p = out;
  for (int i = 0; i < length; i += 4) {
    const int count = length - i < 4 ? length - i : 4;
    // A single leftover character holds just 6 bits, too few for a byte. The size computed above
    // leaves it out as well, so the two must stay in step.
    if (count < 2) break;
    unsigned long word = 0;
    // Absent positions are filled with 0, so the bytes sit at the same shifts in a short group as
    // in a full one.
    for (int k = 0; k < 4; ++k) word = (word << 6) | (k < count ? DecodeBase64(b64[i + k]) : 0);
    *p++ = static_cast<char>((word >> 16) & 0xFF);
    if (count > 2) *p++ = static_cast<char>((word >> 8) & 0xFF);
    if (count > 3) *p++ = static_cast<char>(word & 0xFF);
  }
  return out;
}

wchar_t* CKivString::B64toW(const char* b64, int n) {
  char* ansi = B64toA(b64, n);
  if (!ansi) return nullptr;
  // With -1 the decoded bytes are read as a text, up to their first zero byte.
  const int chars = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
  // At least one zeroed character is allocated, so a failed measurement gives an empty text rather
  // than null.
  auto* out = static_cast<wchar_t*>(calloc(chars > 0 ? chars : 1, sizeof(wchar_t)));
  if (out && chars > 0) MultiByteToWideChar(CP_ACP, 0, ansi, -1, out, chars);
  free(ansi);
  return out;
}

// Passing the string's own buffer works because the result is finished in a separate block before
// the string is edited.
void CKivString::TextToBase64() { TextToBase64(m_pstr); }

void CKivString::TextToBase64(const wchar_t* text) {
  char* b64 = IsMissing(text) ? nullptr : WtoB64(text, -1);
  if (b64) {
    *this = b64;
  } else {
    // Missing text and a failed conversion both end here, so the old content does not survive
    // either.
    Empty();
  }
  free(b64);
}

void CKivString::Base64ToText() { Base64ToText(m_pstr); }

void CKivString::Base64ToText(const wchar_t* b64) {
  char* ansi = IsMissing(b64) ? nullptr : WtoA(b64, -1);
  wchar_t* text = ansi ? B64toW(ansi, -1) : nullptr;
  // WtoA allocates with array new and B64toW with calloc, hence the two kinds of release; both
  // accept null.
  delete[] ansi;
  if (text) {
    Assign(text);
  } else {
    Empty();
  }
  free(text);
}

// ---- hexadecimal ------------------------------------------------------------------------------

namespace {

// Never reads beyond dataLen bytes, whatever outLen asks for.
template <typename Char>
void WriteHex(const unsigned char* data, int dataLen, Char* out, int outLen, bool upper) {
  if (!data || !out || outLen <= 0 || dataLen <= 0) return;
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // outLen counts characters, so an odd one leaves the last character untouched: with 5 characters
  // and 4 bytes of data, two bytes are written as four digits.
  int bytes = outLen / 2;
  if (bytes > dataLen) bytes = dataLen;
  for (int i = 0; i < bytes; ++i) {
    out[2 * i] = static_cast<Char>(digits[data[i] >> 4]);
    out[2 * i + 1] = static_cast<Char>(digits[data[i] & 0x0F]);
  }
}

}  // namespace

void CKivString::B16ToHexA(const unsigned char* data, int dataLen, char* out, int outLen, bool upper) {
  WriteHex(data, dataLen, out, outLen, upper);
}

void CKivString::B16ToHex(const unsigned char* data, int dataLen, wchar_t* out, int outLen, bool upper) {
  WriteHex(data, dataLen, out, outLen, upper);
}

// ---- URL encoding -----------------------------------------------------------------------------

namespace {

// Explicit ranges keep the locale out of the decision, and bytes of 0x80 and above, the parts of
// multi-byte UTF-8 characters, fall outside them.
bool IsUnreserved(unsigned char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' ||
         ch == '.' || ch == '~';
}

int HexDigitValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

}  // namespace

int CKivString::UrlEncode(const char* in, char* out, int outSize, bool upper) {
  if (!in || !out || outSize <= 0) return 0;
  out[0] = '\0';
  if (!*in) return 1;
  char* utf8 = AtoU8(in, -1);
  if (!utf8) return 0;
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // Holds back the terminator's byte, which keeps the final write at out[used] in range.
  const int room = outSize - 1;
  int used = 0;
  for (const char* p = utf8; *p; ++p) {
    // Without the unsigned type, ch >> 4 would be negative for bytes of 0x80 and above and index
    // before the digits.
    const auto ch = static_cast<unsigned char>(*p);
    if (IsUnreserved(ch) || ch == ' ') {
      if (used + 1 > room) break;
      out[used++] = ch == ' ' ? '+' : static_cast<char>(ch);
    } else {
      // An escape is written whole or not at all, and the first one that does not fit ends the
      // loop. With outSize 6, "a b&c" gives "a+b", since "%26" would need a sixth character. The
      // answer is 1 for a cut text too.
      if (used + 3 > room) break;
      out[used++] = '%';
      out[used++] = digits[ch >> 4];
      out[used++] = digits[ch & 0x0F];
    }
  }
  out[used] = '\0';
  delete[] utf8;
  return 1;
}

int CKivString::UrlDecode(const char* in, char* out, int outSize) {
  if (!in || !out || outSize <= 0) return 0;
  out[0] = '\0';
  if (!*in) return 1;
  // Decoding never lengthens the text, as an escape turns three characters into one, so the
  // input's size is enough.
  auto* bytes = static_cast<char*>(malloc(strlen(in) + 1));
  if (!bytes) return 0;
  char* p = bytes;
  for (const char* q = in; *q; ++q) {
    if (*q == '+') {
      *p++ = ' ';
    } else if (*q == '%') {
      // q[1] is tested first so that q[2] is not read beyond the terminator. A text that ends in
      // "%" or "%4" stops decoding here.
      if (!q[1] || !q[2]) break;
      const int high = HexDigitValue(q[1]);
      const int low = HexDigitValue(q[2]);
      // A "%" without two hexadecimal digits after it stays as it is.
      if (high < 0 || low < 0) {
        *p++ = '%';
        // Only the "%" is consumed, and the characters after it are looked at afresh: "%%41" gives
        // "%A".
        continue;
      }
      *p++ = static_cast<char>(high * 16 + low);
      // Skips the two digits; the loop's own step passes the "%". "%41" is 4 * 16 + 1 = 65, the
      // letter A.
      q += 2;
    } else {
      *p++ = *q;
    }
  }
  *p = '\0';
  // The bytes are converted only after all escapes are resolved, because one character may span
  // several of them: "%C3%A9" is a single UTF-8 character.
  wchar_t* wide = U8toW(bytes, -1);
  free(bytes);
  if (!wide) return 1;
  WtoA(wide, out, outSize, -1);
  delete[] wide;
  return 1;
}

}  // namespace KivLib
