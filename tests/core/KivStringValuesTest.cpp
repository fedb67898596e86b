/*
 * Pins down what CKivString's static converters return for attribute text (flags, numbers,
 * colours, rectangles), for printed values, and for conversions between wide, UTF-8, ANSI, Base64,
 * hexadecimal and URL-escaped text. Most tests loop over a local table and stream the input into
 * the failure message, which tells the failing row from its neighbours. Converters that return a
 * new buffer leave it to the caller: here Base64 results go back through FreeBuffer and the other
 * encodings through DeleteBuffer. The ANSI expectations are code page 936 bytes, so those tests
 * depend on the system code page.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kivlib/core/KivString.h"

namespace {

using KivLib::_FPOINT;
using KivLib::_FRECT;
using KivLib::_FSIZE;
using KivLib::CKivString;

TEST(AttributeText, Bools) {
  struct Case {
    const wchar_t* text;
    bool def;
    bool expected;
  };
  // Apart from the empty and null rows, def is the opposite of expected, so returning the default
  // by mistake fails. The word must be exactly "true" ("TRUE" and "truex" are false); otherwise a
  // leading number decides, and it has to be positive: "2" is true, "-1" is false.
  const Case cases[] = {
      {L"true", false, true}, {L"false", true, false}, {L"TRUE", true, false}, {L"yes", true, false},
      {L"1", false, true},    {L"2", false, true},     {L"0", true, false},    {L"-1", true, false},
      {L" 3", false, true},   {L"", true, true},       {nullptr, true, true},  {L"truex", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CKivString::GetBoolValue(c.text, c.def), c.expected) << (c.text ? c.text : L"null");
  }
}

TEST(AttributeText, SignedNumbers) {
  struct Case {
    const wchar_t* text;
    int expected;
    __int64 expected64;
  };
  // Reading stops at the first character that does not fit, so "0x10" gives 0, not 16. Overflow
  // clamps to the width of the result: 99999999999 becomes 2147483647 in 32 bits but survives in
  // 64. The minimum is spelled -2147483647 - 1 because 2147483648 does not fit an int before the
  // minus is applied.
  const Case cases[] = {
      {L"42", 42, 42},
      {L"  -17px", -17, -17},
      {L"+8", 8, 8},
      {L"abc", 0, 0},
      {L"0x10", 0, 0},
      {L"99999999999", 2147483647, 99999999999LL},
      {L"-99999999999", -2147483647 - 1, -99999999999LL},
      {L"99999999999999999999", 2147483647, 9223372036854775807LL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CKivString::GetIntValue(c.text, 5), c.expected) << c.text;
    // long has 32 bits on Windows, so it shares the int expectation, clamping included.
    EXPECT_EQ(CKivString::GetLongValue(c.text, 5), c.expected) << c.text;
    EXPECT_EQ(CKivString::GetInt64Value(c.text, 5), c.expected64) << c.text;
  }
  // The default 5 stands in only for null or empty text; "abc" above gave 0 instead.
  EXPECT_EQ(CKivString::GetIntValue(nullptr, 5), 5);
  EXPECT_EQ(CKivString::GetIntValue(L"", 5), 5);
  EXPECT_EQ(CKivString::GetInt64Value(L"", -9), -9);
}

TEST(AttributeText, UnsignedNumbers) {
  struct Case {
    const wchar_t* text;
    unsigned char radix;
    unsigned int uintValue;
    unsigned char byteValue;
  };
  // Radix 16 accepts a 0x prefix, and radix 0 takes the base from the prefix: "017" is octal 15.
  // "-1" wraps to 4294967295. The byte reader clamps rather than dropping high bits, so 300 gives
  // 255 and not 44. An impossible radix such as 1 yields 0, not the default.
  const Case cases[] = {
      {L"ff", 16, 255, 255},
      {L"0x1F", 16, 31, 31},
      {L"300", 10, 300, 255},
      {L"-1", 10, 4294967295u, 255},
      {L"017", 0, 15, 15},
      {L"0x20", 0, 32, 32},
      {L"99999999999", 10, 4294967295u, 255},
      {L"zz", 10, 0, 0},
      {L"12", 1, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CKivString::GetUintValue(c.text, 7, c.radix), c.uintValue) << c.text;
    EXPECT_EQ(CKivString::GetByteValue(c.text, 7, c.radix), c.byteValue) << c.text;
  }
  EXPECT_EQ(CKivString::GetUintValue(L"", 7, 16), 7u);
  EXPECT_EQ(CKivString::GetByteValue(nullptr, 7, 10), 7);
  // No radix is passed here; the prefix picks it, so "010" is octal 8 and "0XfF" is hexadecimal
  // 255.
  EXPECT_EQ(CKivString::GetDoubleWordValue(L"010", 0), 8ul);
  EXPECT_EQ(CKivString::GetDoubleWordValue(L"0XfF", 0), 255ul);
  EXPECT_EQ(CKivString::GetDoubleWordValue(L"123", 0), 123ul);
  EXPECT_EQ(CKivString::GetDoubleWordValue(L"", 9), 9ul);
}

TEST(AttributeText, Floats) {
  // The exponent belongs to the number (1.25 times 10 is 12.5) and the x ends it. Text without a
  // number gives 0; only empty text gives the default.
  EXPECT_FLOAT_EQ(CKivString::GetFloatValue(L" 1.25e1x", 3.0f), 12.5f);
  EXPECT_FLOAT_EQ(CKivString::GetFloatValue(L"-.5", 3.0f), -0.5f);
  EXPECT_FLOAT_EQ(CKivString::GetFloatValue(L"abc", 3.0f), 0.0f);
  EXPECT_FLOAT_EQ(CKivString::GetFloatValue(L"", 3.0f), 3.0f);
}

TEST(AttributeText, Colors) {
  struct Case {
    const wchar_t* text;
    unsigned long expected;
  };
  const unsigned long def = 0x12345678;
  // No alpha is filled in: "#FF0000" stays 0x00FF0000. Unlike the number readers, text without any
  // hex digit returns def, which keeps "#xyz" apart from a genuine zero like "#000000". Nine
  // digits overflow and clamp to 0xFFFFFFFF.
  const Case cases[] = {
      {L"#80FFFFFF", 0x80FFFFFF},
      {L"#FFFF0000", 0xFFFF0000},
      {L"#FF0000", 0x00FF0000},
      {L"#000000", 0},
      {L"#xyz", def},
      {L"   ", def},
      {L"  #FF", 0xFF},
      {L"0xFF00FF00", 0xFF00FF00},
      {L"\t\n#ff8000", 0xFF8000},
      {L"#1FFFFFFFF", 0xFFFFFFFF},
      {L"", def},
      {nullptr, def},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CKivString::GetColorValue(c.text, def), c.expected) << (c.text ? c.text : L"null");
  }
}

TEST(AttributeText, RectanglesPointsAndSizes) {
  struct Case {
    const wchar_t* text;
    RECT rect;
    POINT point;
  };
  // The rows fit a reader that skips exactly one character after each number, whatever it is. In
  // "1 , 2 , 3 , 4" the blank after 1 is skipped, the comma then reads as 0 and is skipped in
  // turn, and 2 lands in right, giving 1,0,2,0. Numbers that are absent become 0.
  const Case cases[] = {
      {L"1,2,3,4", {1, 2, 3, 4}, {1, 2}},
      {L"1,2", {1, 2, 0, 0}, {1, 2}},
      {L"1 2 3 4", {1, 2, 3, 4}, {1, 2}},
      {L"1;-2;3;4", {1, -2, 3, 4}, {1, -2}},
      {L"1 , 2 , 3 , 4", {1, 0, 2, 0}, {1, 0}},
      {L"7", {7, 0, 0, 0}, {7, 0}},
      {L"7,", {7, 0, 0, 0}, {7, 0}},
      {L"x,5", {0, 0, 5, 0}, {0, 0}},
      {L",5,6,7", {0, 5, 6, 7}, {0, 5}},
  };
  for (const Case& c : cases) {
    const RECT r = CKivString::GetRectValue(c.text);
    EXPECT_EQ(r.left, c.rect.left) << c.text;
    EXPECT_EQ(r.top, c.rect.top) << c.text;
    EXPECT_EQ(r.right, c.rect.right) << c.text;
    EXPECT_EQ(r.bottom, c.rect.bottom) << c.text;
    const POINT p = CKivString::GetPointValue(c.text);
    EXPECT_EQ(p.x, c.point.x) << c.text;
    EXPECT_EQ(p.y, c.point.y) << c.text;
    // A size reads the same first two numbers as a point, so the point column serves for both.
    const SIZE s = CKivString::GetSizeValue(c.text);
    EXPECT_EQ(s.cx, c.point.x) << c.text;
    EXPECT_EQ(s.cy, c.point.y) << c.text;
  }
  const RECT def{9, 8, 7, 6};
  EXPECT_EQ(CKivString::GetRectValue(L"", def).bottom, 6);
  EXPECT_EQ(CKivString::GetPointValue(nullptr, POINT{3, 4}).y, 4);
  EXPECT_EQ(CKivString::GetSizeValue(L"", SIZE{5, 6}).cx, 5);
}

// A text that ends right after its last number sits at the end of a guarded buffer: any read
// past the terminator would pick up the guard digits.
TEST(AttributeText, ReadersStopAtTheTerminator) {
  // The literal is split after \0 because "\055" in one piece would be a single octal escape, not
  // a terminator followed by digits.
  wchar_t buffer[] =
      L"1,2,3,4\0"
      L"55,66,77";
  const RECT r = CKivString::GetRectValue(buffer);
  EXPECT_EQ(r.bottom, 4);
  // Here the text runs out with two fields still to fill. Skipping a separator without checking
  // for the end would step over the terminator and put 99 in right.
  wchar_t shortText[] =
      L"1,2\0"
      L"99,98";
  const RECT s = CKivString::GetRectValue(shortText);
  EXPECT_EQ(s.right, 0);
  EXPECT_EQ(s.bottom, 0);
  wchar_t single[] =
      L"5\0"
      L"6";
  EXPECT_EQ(CKivString::GetPointValue(single).y, 0);
}

TEST(AttributeText, FloatRectanglesSplitAtCommas) {
  struct Case {
    const wchar_t* text;
    _FRECT rect;
  };
  // Only commas separate here, so "1 2 3 4" fills left alone. A leading comma leaves the whole
  // rectangle zero, where the integer reader gives 0,5,6,7 for ",5,6,7"; an empty field further on
  // counts as 0 and reading continues. A fifth number is ignored.
  const Case cases[] = {
      {L",1,2,3", {0, 0, 0, 0}},           {L"1.5,2", {1.5f, 2, 0, 0}}, {L"1.5", {1.5f, 0, 0, 0}},
      {L"0.5,,-2,3e1", {0.5f, 0, -2, 30}}, {L"1 2 3 4", {1, 0, 0, 0}},  {L"1,2,3,4,5", {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    const _FRECT r = CKivString::GetFloatRectValue(c.text);
    EXPECT_FLOAT_EQ(r.left, c.rect.left) << c.text;
    EXPECT_FLOAT_EQ(r.top, c.rect.top) << c.text;
    EXPECT_FLOAT_EQ(r.right, c.rect.right) << c.text;
    EXPECT_FLOAT_EQ(r.bottom, c.rect.bottom) << c.text;
  }
  const _FPOINT p = CKivString::GetFloatPointValue(L"2.5,-1");
  EXPECT_FLOAT_EQ(p.x, 2.5f);
  EXPECT_FLOAT_EQ(p.y, -1.0f);
  // The leading comma rule holds for sizes as well: cy is 0, not 4.
  const _FSIZE s = CKivString::GetFloatSizeValue(L",4");
  EXPECT_FLOAT_EQ(s.cx, 0.0f);
  EXPECT_FLOAT_EQ(s.cy, 0.0f);
  EXPECT_FLOAT_EQ(CKivString::GetFloatPointValue(L"", _FPOINT{1, 2}).y, 2.0f);
  EXPECT_FLOAT_EQ(CKivString::GetFloatRectValue(nullptr, _FRECT{1, 2, 3, 4}).bottom, 4.0f);
}

TEST(AttributeText, Printers) {
  struct Case {
    CKivString text;
    const wchar_t* expected;
  };
  // 32-bit unsigned values print as signed: 3000000000 - 4294967296 = -1294967296, while the
  // 64-bit unsigned overload keeps its value. For GetHexString the last argument is the digit
  // count, with 0 and -1 meaning eight; the 0x prefix appears only with eight digits, so (171,
  // true, 2) prints just "AB".
  const Case cases[] = {
      {CKivString::GetString(-5), L"-5"},
      {CKivString::GetString(3000000000u), L"-1294967296"},
      {CKivString::GetString(0x80000000UL), L"-2147483648"},
      {CKivString::GetString(static_cast<__int64>(-9000000000LL)), L"-9000000000"},
      {CKivString::GetString(static_cast<unsigned __int64>(18446744073709551615ULL)),
       L"18446744073709551615"},
      {CKivString::GetString(1.5f), L"1.500000"},
      {CKivString::GetString(-0.25), L"-0.250000"},
      {CKivString::GetString(true), L"true"},
      {CKivString::GetString(false), L"false"},
      {CKivString::GetString(RECT{1, 2, -3, 4}), L"1,2,-3,4"},
      {CKivString::GetString(POINT{5, -6}), L"5,-6"},
      {CKivString::GetString(SIZE{7, 8}), L"7,8"},
      {CKivString::GetColorString(0x80FF0A00), L"#80FF0A00"},
      {CKivString::GetColorString(0xab), L"#000000AB"},
      {CKivString::GetHexString(171, true, 0), L"0x000000AB"},
      {CKivString::GetHexString(171, false, 0), L"000000AB"},
      {CKivString::GetHexString(171, true, 2), L"AB"},
      {CKivString::GetHexString(171, false, 7), L"00000AB"},
      {CKivString::GetHexString(171, true, 8), L"0x000000AB"},
      {CKivString::GetHexString(171, false, -1), L"000000AB"},
  };
  // Wrapping the text in std::wstring compares characters; two plain pointers would be compared by
  // address.
  for (const Case& c : cases) EXPECT_EQ(std::wstring(c.text.GetData()), c.expected);
}

TEST(TextEncoding, ChineseRoundTripsThroughUtf8AndTheAnsiCodePage) {
  const wchar_t text[] = L"农历二〇一七年 Quillmere";
  char* utf8 = CKivString::WtoU8(text);
  ASSERT_NE(utf8, nullptr);
  // Holds only if the compiler stores narrow literals as UTF-8.
  EXPECT_STREQ(utf8, "农历二〇一七年 Quillmere");
  wchar_t* back = CKivString::U8toW(utf8);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back, text);
  CKivString::DeleteBuffer(back);

  char* ansi = CKivString::WtoA(text);
  ASSERT_NE(ansi, nullptr);
  EXPECT_EQ(strncmp(ansi, "\xC5\xA9\xC0\xFA", 4), 0);  // 农历 in code page 936
  back = CKivString::AtoW(ansi);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back, text);
  CKivString::DeleteBuffer(back);

  // The direct conversions must agree with those made through wide text, so utf8 and ansi stay
  // allocated until both comparisons are done.
  char* ansiFromUtf8 = CKivString::U8toA(utf8);
  ASSERT_NE(ansiFromUtf8, nullptr);
  EXPECT_STREQ(ansiFromUtf8, ansi);
  char* utf8FromAnsi = CKivString::AtoU8(ansi);
  ASSERT_NE(utf8FromAnsi, nullptr);
  EXPECT_STREQ(utf8FromAnsi, utf8);
  CKivString::DeleteBuffer(ansiFromUtf8);
  CKivString::DeleteBuffer(utf8FromAnsi);
  CKivString::DeleteBuffer(ansi);
  CKivString::DeleteBuffer(utf8);

  // The length counts source bytes, and the result is terminated although the source goes on. Null
  // text or a length of 0 yields nullptr, whereas an empty string yields an allocated empty buffer
  // that must still be deleted.
  wchar_t* part = CKivString::U8toW("abcdef", 3);
  EXPECT_STREQ(part, L"abc");
  CKivString::DeleteBuffer(part);
  EXPECT_EQ(CKivString::AtoW("abc", 0), nullptr);
  EXPECT_EQ(CKivString::WtoU8(nullptr), nullptr);
  EXPECT_EQ(CKivString::WtoA(L"abc", 0), nullptr);
  char* empty = CKivString::WtoA(L"");
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  CKivString::DeleteBuffer(empty);
}

TEST(TextEncoding, ConversionsIntoABufferTruncateAndTerminate) {
  wchar_t wide[8];
  // The filler makes a forgotten terminator visible.
  wmemset(wide, L'#', 8);
  // The returned count includes the terminator only when the whole text fits: "abc" gives 4. Text
  // that is cut, or read with an explicit length, gives the characters alone: eleven letters into
  // 8 slots return 7.
  EXPECT_EQ(CKivString::AtoW("abc", wide, 8), 4);
  EXPECT_STREQ(wide, L"abc");
  EXPECT_EQ(CKivString::AtoW("abcdefghijk", wide, 8), 7);
  EXPECT_STREQ(wide, L"abcdefg");
  EXPECT_EQ(CKivString::U8toW("中文字符串长长长长", wide, 4), 3);
  EXPECT_STREQ(wide, L"中文字");
  wmemset(wide, L'#', 8);
  EXPECT_EQ(CKivString::U8toW("abcdef", wide, 8, 2), 2);
  EXPECT_STREQ(wide, L"ab");

  char narrow[8];
  memset(narrow, '#', sizeof(narrow));
  EXPECT_EQ(CKivString::WtoA(L"abc", narrow, 8), 4);
  EXPECT_STREQ(narrow, "abc");
  EXPECT_EQ(CKivString::WtoA(L"abcdefghijk", narrow, 8), 7);
  EXPECT_STREQ(narrow, "abcdefg");
  // A single slot has room for the terminator only.
  EXPECT_EQ(CKivString::WtoA(L"abc", narrow, 1), 0);
  EXPECT_STREQ(narrow, "");
  // Seven bytes are left for three-byte characters: the cut falls inside the third.
  EXPECT_EQ(CKivString::WtoU8(L"中文字", narrow, 8), 7);
  EXPECT_EQ(strlen(narrow), 7u);
  // The two whole characters take six bytes. The seventh is known only to be non-zero, so its
  // value is not compared.
  EXPECT_EQ(memcmp(narrow, "中文", 6), 0);
  memset(narrow, '#', sizeof(narrow));
  EXPECT_EQ(CKivString::WtoU8(L"abcdef", narrow, 8, 3), 3);
  EXPECT_STREQ(narrow, "abc");
  EXPECT_EQ(CKivString::WtoA(nullptr, narrow, 8), 0);
  EXPECT_EQ(CKivString::AtoW("abc", nullptr, 8), 0);
}

TEST(TextEncoding, Base64StandardVectors) {
  struct Case {
    const char* plain;
    const char* encoded;
  };
  // The lengths cover each remainder of three: one byte left over ends in "==", two in "=", none
  // without padding.
  const Case cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"abc", "YWJj"},
      {"ab", "YWI="},
      {"a", "YQ=="},
  };
  for (const Case& c : cases) {
    char* encoded = CKivString::AtoB64(c.plain);
    ASSERT_NE(encoded, nullptr);
    EXPECT_STREQ(encoded, c.encoded);
    char* decoded = CKivString::B64toA(encoded);
    ASSERT_NE(decoded, nullptr);
    EXPECT_STREQ(decoded, c.plain);
    CKivString::FreeBuffer(decoded);
    CKivString::FreeBuffer(encoded);
  }
}

TEST(TextEncoding, Base64HighBytesAndUnknownCharacters) {
  const unsigned char bytes[] = {0x80, 0xFF, 0xFE, 0xC0, 0x01, 0x7F, 0xAA};
  // The array has no terminator, so its length must be passed. Seven bytes make two full triples
  // and one leftover byte, hence twelve characters ending in "==".
  char* encoded = CKivString::AtoB64(reinterpret_cast<const char*>(bytes), sizeof(bytes));
  ASSERT_NE(encoded, nullptr);
  EXPECT_STREQ(encoded, "gP/+wAF/qg==");
  char* decoded = CKivString::B64toA(encoded);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(memcmp(decoded, bytes, sizeof(bytes)), 0);
  EXPECT_EQ(decoded[sizeof(bytes)], '\0');
  CKivString::FreeBuffer(decoded);
  CKivString::FreeBuffer(encoded);

  // Bytes outside the alphabet, high ones included, decode as zero bits.
  char* odd = CKivString::B64toA("\xE4\xB8\xAD\xFFYWJj", 8);
  ASSERT_NE(odd, nullptr);
  // Eight characters are two groups: the unknown four give three zero bytes, YWJj gives abc. The
  // seventh byte compared is the terminator. A string comparison would stop at the first zero.
  EXPECT_EQ(memcmp(odd, "\0\0\0abc", 7), 0);
  CKivString::FreeBuffer(odd);
  CKivString::FreeBuffer(nullptr);
}

TEST(TextEncoding, Base64OfWideTextGoesThroughTheAnsiCodePage) {
  char* encoded = CKivString::WtoB64(L"中文");
  ASSERT_NE(encoded, nullptr);
  EXPECT_STREQ(encoded, "1tDOxA==");  // D6 D0 CE C4
  wchar_t* decoded = CKivString::B64toW(encoded);
  ASSERT_NE(decoded, nullptr);
  EXPECT_STREQ(decoded, L"中文");
  CKivString::FreeBuffer(decoded);
  CKivString::FreeBuffer(encoded);

  EXPECT_EQ(CKivString::WtoB64(L"abc", 0), nullptr);
  char* empty = CKivString::WtoB64(L"");
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  CKivString::FreeBuffer(empty);
  wchar_t* emptyWide = CKivString::B64toW("");
  ASSERT_NE(emptyWide, nullptr);
  EXPECT_STREQ(emptyWide, L"");
  CKivString::FreeBuffer(emptyWide);

  // Without an argument the string is converted in place; with one, its old content is replaced by
  // the converted argument. Null or empty input leaves it empty.
  CKivString s(L"农历");
  s.TextToBase64();
  EXPECT_EQ(std::wstring(s.GetData()), L"xanA+g==");
  s.Base64ToText();
  EXPECT_EQ(std::wstring(s.GetData()), L"农历");
  s.TextToBase64(L"foobar");
  EXPECT_EQ(std::wstring(s.GetData()), L"Zm9vYmFy");
  s.Base64ToText(L"Zm9vYg==");
  EXPECT_EQ(std::wstring(s.GetData()), L"foob");
  s.TextToBase64(nullptr);
  EXPECT_TRUE(s.IsEmpty());
  s.TextToBase64();
  EXPECT_TRUE(s.IsEmpty());
  s = L"x";
  s.Base64ToText(L"");
  EXPECT_TRUE(s.IsEmpty());
}

TEST(TextEncoding, Hexadecimal) {
  const unsigned char data[] = {0x00, 0x9F, 0xA5, 0xFF};
  char narrow[9] = "########";
  CKivString::B16ToHexA(data, 4, narrow, 8, true);
  EXPECT_STREQ(narrow, "009FA5FF");
  // Only the first four digits are rewritten, and no terminator is added: the upper-case tail of
  // the previous call must survive.
  CKivString::B16ToHexA(data, 4, narrow, 4, false);
  EXPECT_STREQ(narrow, "009fA5FF");
  wchar_t wide[9] = L"########";
  CKivString::B16ToHex(data, 4, wide, 8, false);
  EXPECT_STREQ(wide, L"009fa5ff");
  // Asking for more digits than there are bytes reads no byte past the data.
  wchar_t longer[13] = L"############";
  CKivString::B16ToHex(data, 2, longer, 12, true);
  EXPECT_STREQ(longer, L"009F########");
}

TEST(TextEncoding, UrlEncodeNeverWritesHalfAnEscape) {
  struct Case {
    const char* in;
    int outSize;
    bool upper;
    const char* expected;
  };
  // outSize includes the terminator. With 5, "ab" leaves room for two characters and "%2F" needs
  // three, so output stops there; with 6 the escape fits exactly. Underscore is escaped, but "-.~"
  // is not.
  const Case cases[] = {
      {"a b_c~", 64, true, "a+b%5Fc~"},
      {"x/y?z=1&k", 64, false, "x%2fy%3fz%3d1%26k"},
      {"\xD6\xD0", 64, true, "%E4%B8%AD"},  // 中 in code page 936, escaped as UTF-8
      {"ab/cd", 5, true, "ab"},
      {"ab/cd", 6, true, "ab%2F"},
      {"-.~", 64, true, "-.~"},
      {"", 4, true, ""},
  };
  for (const Case& c : cases) {
    char out[64];
    memset(out, '#', sizeof(out));
    // Truncated output still counts as success; 0 is kept for null pointers and a zero size.
    EXPECT_EQ(CKivString::UrlEncode(c.in, out, c.outSize, c.upper), 1) << c.in;
    EXPECT_STREQ(out, c.expected) << c.in;
  }
  char out[8];
  EXPECT_EQ(CKivString::UrlEncode(nullptr, out, 8, true), 0);
  EXPECT_EQ(CKivString::UrlEncode("a", nullptr, 8, true), 0);
  EXPECT_EQ(CKivString::UrlEncode("a", out, 0, true), 0);
}

TEST(TextEncoding, UrlDecodeIsBoundedAndTerminated) {
  struct Case {
    const char* in;
    int outSize;
    const char* expected;
  };
  // Decoded UTF-8 ends up in code page 936. The size limit applies to the converted bytes, so with
  // 4 the second character is cut after its first byte, CE. A malformed "%zz" is copied as it
  // stands, but an escape cut off by the end of the text is dropped.
  const Case cases[] = {
      {"a+b%5Fc~", 64, "a b_c~"},
      {"%e4%b8%ad%E6%96%87", 64, "\xD6\xD0\xCE\xC4"},
      {"50%zz", 64, "50%zz"},
      {"abc%4", 64, "abc"},
      {"abc%", 64, "abc"},
      {"abcdefgh", 4, "abc"},
      {"%E4%B8%AD%E6%96%87", 4, "\xD6\xD0\xCE"},
      {"", 4, ""},
  };
  for (const Case& c : cases) {
    // One byte larger than the biggest outSize, so that out[c.outSize] below exists even for 64
    // and shows any write beyond the limit.
    char out[65];
    memset(out, '#', sizeof(out));
    EXPECT_EQ(CKivString::UrlDecode(c.in, out, c.outSize), 1) << c.in;
    EXPECT_STREQ(out, c.expected) << c.in;
    EXPECT_EQ(out[c.outSize], '#') << c.in;
  }
  char out[8];
  EXPECT_EQ(CKivString::UrlDecode(nullptr, out, 8), 0);
  EXPECT_EQ(CKivString::UrlDecode("a", out, -1), 0);
}

}  // namespace
