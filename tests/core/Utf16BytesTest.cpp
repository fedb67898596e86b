/*
 * Checks how raw bytes become UTF-16 text: the byte order mark is classified, then the buffer is
 * prepared in place and the first unit and unit count come back.
 */
#include <gtest/gtest.h>

#include "kivlib/core/Utf16Bytes.h"

#include <string>

namespace {

TEST(Utf16Bytes, MarksAreReadAndBigEndianTextIsTurnedInPlace) {
  struct Case {
    std::string bytes;
    KivLib::Utf16Mark mark;
    std::wstring text;
  };
  // The lengths are explicit because the bytes contain zeros, which would end a plain literal
  // early.
  const Case cases[] = {
      {std::string("\xFF\xFE"
                   "a\0b\0",
                   6),
       KivLib::UTF16_LITTLE_ENDIAN, L"ab"},
      {std::string("\xFE\xFF"
                   "\0a\0b",
                   6),
       KivLib::UTF16_BIG_ENDIAN, L"ab"},
      {std::string("a\0b\0", 4), KivLib::UTF16_UNMARKED, L"ab"},
      // A stray last byte is never read as half a unit.
      {std::string("\xFE\xFF"
                   "\0ab",
                   5),
       KivLib::UTF16_BIG_ENDIAN, L"a"},
      {std::string("a\0b", 3), KivLib::UTF16_UNMARKED, L"a"},
      {std::string("\xFF\xFE", 2), KivLib::UTF16_LITTLE_ENDIAN, L""},
      {std::string("\xFF", 1), KivLib::UTF16_UNMARKED, L""},
      {std::string(), KivLib::UTF16_UNMARKED, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    std::string buffer = c.bytes + std::string(2, '\0');
    BYTE* data = reinterpret_cast<BYTE*>(&buffer[0]);
    EXPECT_EQ(c.mark, KivLib::GetUtf16Mark(data, c.bytes.size()));
    // The odd start value shows that the count is written even when there is no text.
    size_t units = 99;
    const BYTE* first = KivLib::PrepareUtf16Text(data, c.bytes.size(), units);
    // The text starts after the two mark bytes, or at the buffer's start if there is no mark.
    EXPECT_EQ(data + (c.mark == KivLib::UTF16_UNMARKED ? 0 : 2), first);
    std::wstring text(units, L'\0');
    memcpy(&text[0], first, units * sizeof(wchar_t));
    EXPECT_EQ(c.text, text);
  }
  EXPECT_EQ(KivLib::UTF16_UNMARKED, KivLib::GetUtf16Mark(nullptr, 2));
}

}  // namespace
