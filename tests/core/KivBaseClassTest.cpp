/*
 * Exercises the static text-buffer helpers, the typed-value writers and the message-name lookup.
 * The HeapText fixture owns one heap slot that its tests fill through SetTextBuffer, and its
 * destructor releases whatever the last call left there. The value test first writes one record
 * per type and then checks the type code and the text in one loop. Null arguments are tried on the
 * release, store, compare and write calls, since callers may pass empty fields.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kivlib/core/KivBaseClass.h"

namespace {

using KivLib::CKivBaseClass;
using KivLib::tagUIXVALUE;

// A heap text field as the library's classes hold one.
class HeapText : public testing::Test {
 protected:
  // Also runs when a test has already freed the field, so ReleaseBuffer has to accept a slot that
  // holds null.
  ~HeapText() override { CKivBaseClass::ReleaseBuffer(&slot); }
  wchar_t* slot = nullptr;
};

// The two-argument form returns the stored length. An empty or a null text both free the block and
// leave the slot null, so no empty block stays behind.
TEST_F(HeapText, StoringAnEmptyTextFreesTheField) {
  EXPECT_EQ(CKivBaseClass::SetTextBuffer(&slot, L"abc"), 3u);
  ASSERT_NE(slot, nullptr);
  EXPECT_STREQ(slot, L"abc");
  EXPECT_EQ(CKivBaseClass::SetTextBuffer(&slot, L"longer text"), 11u);
  EXPECT_STREQ(slot, L"longer text");
  EXPECT_EQ(CKivBaseClass::SetTextBuffer(&slot, L""), 0u);
  EXPECT_EQ(slot, nullptr);
  CKivBaseClass::SetTextBuffer(&slot, L"x");
  EXPECT_EQ(CKivBaseClass::SetTextBuffer(&slot, nullptr), 0u);
  EXPECT_EQ(slot, nullptr);
}

TEST_F(HeapText, BoundedFormKeepsEmptyBlocksAndIgnoresNull) {
  CKivBaseClass::SetTextBuffer(&slot, L"abc");
  // With a count, a null source leaves the old text alone, whereas the form without a count would
  // free it.
  EXPECT_EQ(CKivBaseClass::SetTextBuffer(&slot, nullptr, 5), 0u);
  EXPECT_STREQ(slot, L"abc");
  // The count is an upper limit: 3 of "abcdef" stores "abc", while 10 of "ab" stops at the
  // terminator and returns 2.
  EXPECT_EQ(CKivBaseClass::SetTextBuffer(&slot, L"abcdef", 3), 3u);
  EXPECT_STREQ(slot, L"abc");
  EXPECT_EQ(CKivBaseClass::SetTextBuffer(&slot, L"ab", 10), 2u);
  EXPECT_STREQ(slot, L"ab");
  // Here an empty result still leaves an allocated block holding just the terminator, whether the
  // source is empty or the count is 0. Code that takes a null slot to mean "empty" must not rely
  // on it after this form.
  EXPECT_EQ(CKivBaseClass::SetTextBuffer(&slot, L"", 4), 0u);
  ASSERT_NE(slot, nullptr);
  EXPECT_STREQ(slot, L"");
  EXPECT_EQ(CKivBaseClass::SetTextBuffer(&slot, L"abc", 0), 0u);
  ASSERT_NE(slot, nullptr);
  EXPECT_STREQ(slot, L"");
}

TEST_F(HeapText, ReleaseToleratesNullSlotsAndBlocks) {
  CKivBaseClass::ReleaseBuffer(nullptr);
  CKivBaseClass::ReleaseBuffer(&slot);
  EXPECT_EQ(slot, nullptr);
  CKivBaseClass::SetTextBuffer(&slot, L"abc");
  CKivBaseClass::ReleaseBuffer(&slot);
  EXPECT_EQ(slot, nullptr);
}

TEST(KivBaseClass, EmptyAndEqualTexts) {
  EXPECT_TRUE(CKivBaseClass::IsBufferEmpty(nullptr));
  EXPECT_TRUE(CKivBaseClass::IsBufferEmpty(L""));
  EXPECT_FALSE(CKivBaseClass::IsBufferEmpty(L" "));
  EXPECT_TRUE(CKivBaseClass::IsTextEqual(nullptr, nullptr));
  // Null and empty both count as empty for IsBufferEmpty, yet they are not equal to each other
  // here.
  EXPECT_FALSE(CKivBaseClass::IsTextEqual(nullptr, L""));
  EXPECT_FALSE(CKivBaseClass::IsTextEqual(L"", nullptr));
  EXPECT_TRUE(CKivBaseClass::IsTextEqual(L"", L""));
  EXPECT_TRUE(CKivBaseClass::IsTextEqual(L"Name", L"Name"));
  EXPECT_FALSE(CKivBaseClass::IsTextEqual(L"Name", L"name"));
}

TEST(KivBaseClass, TypedValuesAreWrittenAsText) {
  struct Case {
    bool written;
    tagUIXVALUE value;
    unsigned char type;
    const wchar_t* text;
  };
  Case cases[] = {
      {false, {}, 1, L"-42"},         {false, {}, 2, L"true"},        {false, {}, 2, L"false"},
      {false, {}, 3, L"-1294967296"}, {false, {}, 4, L"1,-2,3,4"},    {false, {}, 5, L"640,480"},
      {false, {}, 6, L"#80FF0000"},   {false, {}, 7, L"-2130771968"}, {false, {}, 8, L"1.500000"},
      {false, {}, 9, L"-7,8"},        {false, {}, 10, L"中文"},       {false, {}, 10, L""},
  };
  cases[0].written = CKivBaseClass::GetXValue(&cases[0].value, -42);
  cases[1].written = CKivBaseClass::GetXValue(&cases[1].value, true);
  cases[2].written = CKivBaseClass::GetXValue(&cases[2].value, false);
  // The unsigned value is written as a signed 32-bit number: 3000000000 - 4294967296 =
  // -1294967296. The unsigned long below with its flag off goes the same way, 0x80FF0000 giving
  // -2130771968.
  cases[3].written = CKivBaseClass::GetXValue(&cases[3].value, 3000000000u);
  cases[4].written = CKivBaseClass::GetXValue(&cases[4].value, RECT{1, -2, 3, 4});
  cases[5].written = CKivBaseClass::GetXValue(&cases[5].value, SIZE{640, 480});
  cases[6].written = CKivBaseClass::GetXValue(&cases[6].value, 0x80FF0000UL, true);
  cases[7].written = CKivBaseClass::GetXValue(&cases[7].value, 0x80FF0000UL, false);
  cases[8].written = CKivBaseClass::GetXValue(&cases[8].value, 1.5f);
  cases[9].written = CKivBaseClass::GetXValue(&cases[9].value, POINT{-7, 8});
  cases[10].written = CKivBaseClass::GetXValue(&cases[10].value, L"中文");
  // The record gets an old text first, so the check proves that a null source clears it while
  // still setting type 10.
  cases[11].value.text = L"stale";
  cases[11].written = CKivBaseClass::GetXValue(&cases[11].value, static_cast<const wchar_t*>(nullptr));
  for (const Case& c : cases) {
    EXPECT_TRUE(c.written) << c.text;
    EXPECT_EQ(c.value.type, c.type) << c.text;
    EXPECT_EQ(std::wstring(c.value.text.GetData()), c.text);
  }
}

TEST(KivBaseClass, NullRecordIsNotWritten) {
  EXPECT_FALSE(CKivBaseClass::GetXValue(nullptr, 1));
  EXPECT_FALSE(CKivBaseClass::GetXValue(nullptr, true));
  EXPECT_FALSE(CKivBaseClass::GetXValue(nullptr, 1u));
  EXPECT_FALSE(CKivBaseClass::GetXValue(nullptr, RECT{}));
  EXPECT_FALSE(CKivBaseClass::GetXValue(nullptr, SIZE{}));
  EXPECT_FALSE(CKivBaseClass::GetXValue(nullptr, 1UL, true));
  EXPECT_FALSE(CKivBaseClass::GetXValue(nullptr, 1.0f));
  EXPECT_FALSE(CKivBaseClass::GetXValue(nullptr, POINT{}));
  EXPECT_FALSE(CKivBaseClass::GetXValue(nullptr, L"x"));
  tagUIXVALUE fresh;
  EXPECT_EQ(fresh.type, 0);
  EXPECT_TRUE(fresh.text.IsEmpty());
}

TEST(KivBaseClass, TraceMessageNames) {
  EXPECT_STREQ(KivLib::__TraceMsg(WM_PAINT), L"WM_PAINT");
  EXPECT_STREQ(KivLib::__TraceMsg(15), L"WM_PAINT");
  EXPECT_STREQ(KivLib::__TraceMsg(WM_CREATE), L"WM_CREATE");
  EXPECT_STREQ(KivLib::__TraceMsg(WM_MOUSELEAVE), L"WM_MOUSELEAVE");
  EXPECT_STREQ(KivLib::__TraceMsg(WM_NCMOUSEMOVE), L"WM_NCMOUSEMOVE");
  // A message without a name is written in hexadecimal with at least four digits: 0x401 is padded
  // to 0x0401, and 0x12345 keeps its five.
  EXPECT_STREQ(KivLib::__TraceMsg(0x401), L"0x0401");
  EXPECT_STREQ(KivLib::__TraceMsg(0x12345), L"0x12345");
  EXPECT_STREQ(KivLib::__TraceMsg(0xFFFFFFFFu), L"0xFFFFFFFF");
  KivLib::__Trace(L"%s %d", L"ignored", 1);
}

}  // namespace
