/*
 * Checks the string class from two sides: the text each edit produces and the place where that
 * text is kept. A string starts in a fixed buffer and moves to a separate heap block when the text
 * does not fit, or enlarges the fixed buffer if a grow step is set. The inspector shows which of
 * the two is in use. The overlap tests run twice, without and with a grow step, because an edit
 * that takes its source from the string itself is at risk whenever storage moves. Later tests
 * cover editing, searching, comparing and formatting with out-of-range and null arguments.
 */
#include <gtest/gtest.h>
#include <malloc.h>

#include <string>

#include "kivlib/core/KivString.h"

namespace KivLib {

// Looks at where a string keeps its text. The capacities and block sizes checked with it are the
// string's documented storage rules (a fixed buffer of 32, growth by whole steps, separate blocks
// of exactly the text's length), which callers rely on to keep short texts off the heap.
struct KivStringInspector {
  // Describes the fixed buffer only; it stays the same while the text sits in a separate block.
  static int Capacity(const CKivString& s) { return s.m_nCapacity; }
  static int GrowStep(const CKivString& s) { return s.m_nGrowStep; }
  static bool IsSeparate(const CKivString& s) { return s.m_pstr != s.m_pFixed; }
  // The size comes from the heap in bytes, so it may be asked only while the text is in a separate
  // block. The tests therefore assert IsSeparate first.
  static size_t BlockChars(const CKivString& s) { return _msize(s.m_pstr) / sizeof(wchar_t); }
};

}  // namespace KivLib

namespace {

using KivLib::CKivString;
using Inspect = KivLib::KivStringInspector;

std::wstring Repeat(wchar_t ch, int n) { return std::wstring(static_cast<size_t>(n), ch); }

// Repeats 0 to 9, so a text shifted by a few places no longer matches, which a run of equal
// letters would hide.
std::wstring Digits(int n) {
  std::wstring text;
  for (int i = 0; i < n; ++i) text += static_cast<wchar_t>(L'0' + i % 10);
  return text;
}

// All 32 characters fit beside the terminator. The 33rd moves the text to a block of 34: 33
// characters and the terminator.
TEST(KivStringStorage, AppendFillsTheFixedBufferThenMovesToAnExactBlock) {
  CKivString s;
  for (int i = 0; i < 32; ++i) s += L'a';
  EXPECT_EQ(s.GetLength(), 32);
  EXPECT_FALSE(Inspect::IsSeparate(s));
  s += L'b';
  ASSERT_TRUE(Inspect::IsSeparate(s));
  EXPECT_EQ(Inspect::BlockChars(s), 34u);
  EXPECT_EQ(std::wstring(s.GetData()), Repeat(L'a', 32) + L"b");
  EXPECT_EQ(Inspect::Capacity(s), 32);
}

TEST(KivStringStorage, AssignOfAFullCapacityTextAlreadyUsesABlock) {
  CKivString s;
  s.Assign(Repeat(L'x', 31).c_str());
  EXPECT_FALSE(Inspect::IsSeparate(s));
  // Assign moves out at 32 characters already, one earlier than Append, and takes a block of 33.
  s.Assign(Repeat(L'x', 32).c_str());
  ASSERT_TRUE(Inspect::IsSeparate(s));
  EXPECT_EQ(Inspect::BlockChars(s), 33u);
  // A block that already holds a longer text is kept for a shorter one that does not fit.
  s.Assign(Repeat(L'y', 40).c_str());
  // 35 characters do not fit the fixed buffer but do fit the existing block, which keeps its size
  // of 40 + 1.
  s.Assign(Repeat(L'z', 35).c_str());
  EXPECT_EQ(Inspect::BlockChars(s), 41u);
  EXPECT_EQ(std::wstring(s.GetData()), Repeat(L'z', 35));
  s.Assign(L"short");
  EXPECT_FALSE(Inspect::IsSeparate(s));
  EXPECT_EQ(std::wstring(s.GetData()), L"short");
}

// Both edits bring 31 characters to 32. Append leaves them in the fixed buffer, Insert moves them
// to a block.
TEST(KivStringStorage, InsertStopsOneShortOfTheCapacityWhereAppendFillsIt) {
  CKivString appended(Repeat(L'a', 31).c_str());
  appended.Append(L"b");
  EXPECT_FALSE(Inspect::IsSeparate(appended));

  CKivString inserted(Repeat(L'a', 31).c_str());
  inserted.Insert(0, L"b");
  EXPECT_TRUE(Inspect::IsSeparate(inserted));
  EXPECT_EQ(std::wstring(inserted.GetData()), L"b" + Repeat(L'a', 31));

  CKivString grown;
  grown.SetTextBuffer(32, 10);
  grown.Assign(Repeat(L'a', 31).c_str());
  // With a grow step set, the same total of 32 stays in the fixed buffer, and the capacity does
  // not grow yet.
  grown.Insert(5, L"b");
  EXPECT_FALSE(Inspect::IsSeparate(grown));
  EXPECT_EQ(Inspect::Capacity(grown), 32);
  EXPECT_EQ(std::wstring(grown.GetData()), Repeat(L'a', 5) + L"b" + Repeat(L'a', 26));
}

// Capacity rises from 32 in steps of 10 until the text fits: 33 needs one step (42), 45 needs two
// (52), and 53 needs three (62).
TEST(KivStringStorage, GrowStepGrowsTheFixedBufferByWholeSteps) {
  struct Case {
    int length;
    int capacity;
  };
  const Case cases[] = {{32, 32}, {33, 42}, {45, 52}, {52, 52}, {53, 62}};
  for (const Case& c : cases) {
    CKivString s;
    s.SetTextBuffer(32, 10);
    for (int i = 0; i < c.length; ++i) s += static_cast<wchar_t>(L'a' + i % 26);
    EXPECT_EQ(Inspect::Capacity(s), c.capacity) << c.length;
    EXPECT_FALSE(Inspect::IsSeparate(s)) << c.length;
    EXPECT_EQ(s.GetLength(), c.length);
  }
}

TEST(KivStringStorage, DeleteShrinksTheBlockThenReturnsToTheFixedBuffer) {
  CKivString s;
  s.Assign(Digits(40).c_str());
  ASSERT_TRUE(Inspect::IsSeparate(s));
  // Thirty characters would fit the fixed buffer, yet this delete only cuts the block down to 30 +
  // 1. The text moves back with the next edit, be it the Append or the second Delete below.
  s.Delete(0, 10);
  EXPECT_EQ(s.GetLength(), 30);
  ASSERT_TRUE(Inspect::IsSeparate(s));
  EXPECT_EQ(Inspect::BlockChars(s), 31u);

  CKivString appended(Digits(40).c_str());
  appended.Delete(0, 10);
  appended.Append(L"xy");
  EXPECT_FALSE(Inspect::IsSeparate(appended));
  EXPECT_EQ(std::wstring(appended.GetData()), Digits(40).substr(10) + L"xy");

  s.Delete(0, 8);
  EXPECT_EQ(s.GetLength(), 22);
  EXPECT_FALSE(Inspect::IsSeparate(s));
  // The two deletes took 10 and 8 characters from the front, so the rest starts at digit 18.
  EXPECT_EQ(std::wstring(s.GetData()), Digits(40).substr(18));
}

TEST(KivStringStorage, AnsiTextFollowsItsOwnPlacementRule) {
  CKivString s;
  s = std::string(31, 'a').c_str();
  EXPECT_FALSE(Inspect::IsSeparate(s));
  // Assigning 32 narrow characters takes a block of 34, one more than the constructor below takes
  // for the same length.
  s = std::string(32, 'b').c_str();
  ASSERT_TRUE(Inspect::IsSeparate(s));
  EXPECT_EQ(Inspect::BlockChars(s), 34u);
  EXPECT_EQ(std::wstring(s.GetData()), Repeat(L'b', 32));
  s = static_cast<const char*>(nullptr);
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_FALSE(Inspect::IsSeparate(s));

  CKivString constructed(std::string(32, 'c').c_str());
  ASSERT_TRUE(Inspect::IsSeparate(constructed));
  EXPECT_EQ(Inspect::BlockChars(constructed), 33u);
  EXPECT_EQ(std::wstring(CKivString("abcdef", 3).GetData()), L"abc");
  // A count of 0 means the whole text, not an empty one.
  EXPECT_EQ(std::wstring(CKivString("abcdef", 0).GetData()), L"abcdef");
  // "中文" in code page 936.
  EXPECT_EQ(std::wstring(CKivString("\xD6\xD0\xCE\xC4").GetData()), L"中文");
}

TEST(KivStringStorage, ReleaseFreeBufferTrimsAndDropsTheGrowStep) {
  CKivString s;
  s.SetTextBuffer(32, 10);
  s.Assign(Repeat(L'a', 45).c_str());
  ASSERT_EQ(Inspect::Capacity(s), 52);
  // Trims the capacity from 52 to the 45 characters in use and clears the grow step, so later
  // growth goes to separate blocks.
  s.ReleaseFreeBuffer();
  EXPECT_EQ(Inspect::GrowStep(s), 0);
  EXPECT_EQ(Inspect::Capacity(s), 45);
  EXPECT_EQ(std::wstring(s.GetData()), Repeat(L'a', 45));

  // The text of 150 is already in its own block, so the unused fixed buffer of 100 falls back to
  // the standard 32 and the text stays where it is.
  CKivString big(100);
  big.Assign(Repeat(L'b', 150).c_str());
  big.ReleaseFreeBuffer();
  EXPECT_EQ(Inspect::Capacity(big), 32);
  EXPECT_TRUE(Inspect::IsSeparate(big));
  EXPECT_EQ(std::wstring(big.GetData()), Repeat(L'b', 150));
}

// Sizes of 0 or below fall back to 32, while a small positive one such as 8 is kept. An int
// argument sets the capacity; a wchar_t one becomes the text, with the zero character giving an
// empty string.
TEST(KivStringStorage, ConstructorsAndSetTextBufferNeverLeaveAnUnusableBuffer) {
  EXPECT_EQ(Inspect::Capacity(CKivString(0)), 32);
  EXPECT_EQ(Inspect::Capacity(CKivString(-4)), 32);
  EXPECT_EQ(Inspect::Capacity(CKivString(8)), 8);
  EXPECT_TRUE(CKivString(L'\0').IsEmpty());
  EXPECT_EQ(std::wstring(CKivString(L'q').GetData()), L"q");

  CKivString s(L"text");
  // Setting the buffer also discards the text, so it has to come before the text is assigned.
  s.SetTextBuffer(0, -3);
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(Inspect::Capacity(s), 32);
  EXPECT_EQ(Inspect::GrowStep(s), 0);
  s = L'x';
  EXPECT_EQ(std::wstring(s.GetData()), L"x");
}

// Text taken from the string itself must survive the growth that the edit causes.
class KivStringOverlap : public testing::TestWithParam<int> {
 protected:
  // The parameter is the grow step: with 0 a long text goes to a separate block, with 10 the fixed
  // buffer is enlarged. The buffer is set first because doing so clears the text.
  CKivString Make(const wchar_t* text) {
    CKivString s;
    s.SetTextBuffer(32, GetParam());
    s.Assign(text);
    return s;
  }
};

TEST_P(KivStringOverlap, SelfAssignmentDoesNothing) {
  const std::wstring text = Digits(40);
  CKivString s = Make(text.c_str());
  CKivString& alias = s;
  s = alias;
  EXPECT_EQ(std::wstring(s.GetData()), text);
  s = s.GetData();
  EXPECT_EQ(std::wstring(s.GetData()), text);
  // The source lies inside the string's own text, at offset 5, and the shorter result is written
  // over the same storage.
  s.Assign(s.GetData() + 5, 4);
  EXPECT_EQ(std::wstring(s.GetData()), L"5678");
}

TEST_P(KivStringOverlap, AppendAndInsertOfItsOwnTextCopyItFirst) {
  const std::wstring text = Digits(20);
  CKivString s = Make(text.c_str());
  // 20 + 20 characters exceed the 32 of the buffer, so storage moves while the source still points
  // into the old one.
  s += s;
  EXPECT_EQ(std::wstring(s.GetData()), text + text);
  // Starts at character 30 of 40, so it adds the last 10 digits.
  s.Append(s.GetData() + 30);
  EXPECT_EQ(std::wstring(s.GetData()), text + text + text.substr(10));

  const std::wstring forty = Digits(40);
  // At 40 characters the text has already left the initial buffer size before it is doubled.
  CKivString grown = Make(forty.c_str());
  grown += grown;
  EXPECT_EQ(std::wstring(grown.GetData()), forty + forty);
  grown.Insert(0, grown.GetData(), 50);
  EXPECT_EQ(std::wstring(grown.GetData()), (forty + forty).substr(0, 50) + forty + forty);

  CKivString t = Make(text.c_str());
  // The 15 source characters span the insertion point at 3. Moving the tail first without a copy
  // would change the source from its fourth character on.
  t.Insert(3, t.GetData(), 15);
  EXPECT_EQ(std::wstring(t.GetData()), text.substr(0, 3) + text.substr(0, 15) + text.substr(3));
}

TEST_P(KivStringOverlap, ReplaceWithItsOwnTextCopiesItFirst) {
  CKivString s = Make(L"ab-ab-ab-ab-ab-ab");
  // The replacement is the whole string of 17 characters, which must stay readable while the
  // result is built: 6 * 17 plus 5 dashes makes 107. The temporary from Left lives until the call
  // has returned.
  EXPECT_EQ(s.Replace(s.Left(2).GetData(), s.GetData()), 6);
  const std::wstring whole = L"ab-ab-ab-ab-ab-ab";
  std::wstring expected;
  for (int i = 0; i < 6; ++i) expected += (i ? L"-" : L"") + whole;
  EXPECT_EQ(std::wstring(s.GetData()), expected);
}

INSTANTIATE_TEST_SUITE_P(GrowSteps, KivStringOverlap, testing::Values(0, 10));

TEST(KivStringEdit, DeleteAndInsertClampTheirPositions) {
  struct Case {
    int position;
    int count;
    const wchar_t* expected;
  };
  // A count of -1 deletes to the end, a negative position counts as 0, and a count that runs past
  // the end is cut.
  const Case deletes[] = {{2, 2, L"abef"},  {2, -1, L"ab"},    {-3, 2, L"cdef"},
                          {4, 10, L"abcd"}, {6, 1, L"abcdef"}, {1, 0, L"abcdef"}};
  for (const Case& c : deletes) {
    CKivString s(L"abcdef");
    s.Delete(c.position, c.count);
    EXPECT_EQ(std::wstring(s.GetData()), c.expected) << c.position << "," << c.count;
  }
  // Positions are pulled into the range from 0 to the length, and a count of -1 inserts the whole
  // text.
  const Case inserts[] = {{-2, -1, L"XYabc"}, {1, 1, L"aXbc"}, {9, -1, L"abcXY"}};
  for (const Case& c : inserts) {
    CKivString s(L"abc");
    s.Insert(c.position, L"XY", c.count);
    EXPECT_EQ(std::wstring(s.GetData()), c.expected) << c.position;
  }
  CKivString s(L"abc");
  // Null is ignored by Insert and Append, but Assign with null empties the string.
  s.Insert(0, nullptr);
  s.Append(nullptr);
  s.Append(L"defg", 2);
  EXPECT_EQ(std::wstring(s.GetData()), L"abcde");
  s.Assign(nullptr);
  EXPECT_TRUE(s.IsEmpty());
}

// Other white space stays: neither the no-break space nor the newline is removed.
TEST(KivStringEdit, TrimRemovesOnlySpacesAndTabs) {
  struct Case {
    const wchar_t* text;
    const wchar_t* both;
    const wchar_t* left;
    const wchar_t* right;
  };
  const Case cases[] = {
      {L" \t a b \t", L"a b", L"a b \t", L" \t a b"},
      {L" \t \t", L"", L"", L""},
      {L"\u00A0x\u00A0", L"\u00A0x\u00A0", L"\u00A0x\u00A0", L"\u00A0x\u00A0"},
      {L"\nx\n", L"\nx\n", L"\nx\n", L"\nx\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::wstring(CKivString(c.text).Trim().GetData()), c.both);
    EXPECT_EQ(std::wstring(CKivString(c.text).TrimLeft().GetData()), c.left);
    EXPECT_EQ(std::wstring(CKivString(c.text).TrimRight().GetData()), c.right);
  }
  // 40 blanks start out in a separate block; trimming them to nothing must also bring the string
  // back to its fixed buffer.
  CKivString blanks((Repeat(L' ', 20) + Repeat(L'\t', 20)).c_str());
  blanks.Trim();
  EXPECT_TRUE(blanks.IsEmpty());
  EXPECT_FALSE(Inspect::IsSeparate(blanks));
}

TEST(KivStringEdit, ConcatenationAndCase) {
  const CKivString ab(L"ab");
  EXPECT_EQ(std::wstring((ab + L"cd").GetData()), L"abcd");
  EXPECT_EQ(std::wstring((ab + ab).GetData()), L"abab");
  const CKivString joined = L"xy" + ab;
  EXPECT_EQ(std::wstring(joined.GetData()), L"xyab");
  // The joined string gets a buffer of exactly the combined length, 2 + 2, and an empty result
  // falls back to 32.
  EXPECT_EQ(Inspect::Capacity(joined), 4);
  EXPECT_FALSE(Inspect::IsSeparate(joined));
  const CKivString empty = L"" + CKivString();
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(Inspect::Capacity(empty), 32);

  CKivString mixed(L"AbC-9z");
  mixed.MakeUpper();
  EXPECT_EQ(std::wstring(mixed.GetData()), L"ABC-9Z");
  mixed.MakeLower();
  EXPECT_EQ(std::wstring(mixed.GetData()), L"abc-9z");
}

TEST(KivStringAccess, IndexesOutsideTheTextAnswerZero) {
  CKivString s(L"abc");
  EXPECT_EQ(s.GetAt(0), L'a');
  EXPECT_EQ(s[2], L'c');
  // Index 3 is the position of the terminator; like a negative index, it answers zero.
  EXPECT_EQ(s.GetAt(3), L'\0');
  EXPECT_EQ(s.GetAt(-1), L'\0');
  EXPECT_EQ(s.GetLast(), L'c');
  EXPECT_EQ(CKivString().GetLast(), L'\0');
  s.SetAt(1, L'X');
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(s)), L"aXc");
}

TEST(KivStringAccess, FieldsBetweenSeparators) {
  struct Case {
    const wchar_t* text;
    int index;
    // Position of the field within the text, counted in characters; an empty field still has one,
    // as in "a," where field 1 starts at 2.
    int offset;  // -1: no such field
    int length;
  };
  const Case cases[] = {
      {L"a,,b", 0, 0, 1}, {L"a,,b", 1, 2, 0}, {L"a,,b", 2, 3, 1}, {L"a,,b", 3, -1, -1}, {L"a,", 1, 2, 0},
      {L"", 0, 0, 0},     {L"", 1, -1, -1},   {L"abc", 0, 0, 3},  {L"abc", -1, -1, -1},
  };
  for (const Case& c : cases) {
    CKivString s(c.text);
    // Preset to a value no case expects, so the check proves that length is written even when
    // there is no such field.
    int length = 99;
    const wchar_t* field = s.GetAt(c.index, L',', length);
    EXPECT_EQ(length, c.length) << c.text << " " << c.index;
    if (c.offset < 0) {
      EXPECT_EQ(field, nullptr);
    } else {
      // The result points into the string itself and is not terminated at the separator, so it
      // must be used together with the length.
      EXPECT_EQ(field, s.GetData() + c.offset) << c.text << " " << c.index;
    }
  }
  // An empty text counts as no fields, although asking for field 0 above gives an empty one.
  EXPECT_EQ(CKivString().GetArraySize(L','), 0);
  EXPECT_EQ(CKivString(L"a").GetArraySize(L','), 1);
  EXPECT_EQ(CKivString(L"a,,b").GetArraySize(L','), 3);
}

TEST(KivStringCompare, EqualityAndOrdinalOrder) {
  const CKivString abc(L"abc");
  const CKivString empty;
  EXPECT_TRUE(abc == L"abc");
  EXPECT_TRUE(abc != L"abd");
  EXPECT_TRUE(abc.IsEqual(L"abc"));
  EXPECT_FALSE(abc == nullptr);
  EXPECT_TRUE(empty == nullptr);
  EXPECT_TRUE(empty == L"");
  EXPECT_FALSE(empty == L"a");

  struct Case {
    const wchar_t* left;
    const wchar_t* right;
    int order;
  };
  // Characters are compared as unsigned code units, so both U+E000 and U+FFFF sort after "a", and
  // the answer is exactly -1, 0 or 1. A non-empty text against an empty or null one answers -1.
  const Case cases[] = {
      {L"abc", L"abc", 0}, {L"abc", L"abd", -1}, {L"abd", L"abc", 1},   {L"ab", L"abc", -1},
      {L"abc", L"ab", 1},  {L"", L"a", -1},      {L"a", L"\uFFFF", -1}, {L"\uE000", L"a", 1},
      {L"", L"", 0},       {L"abc", L"", -1},    {L"abc", nullptr, -1}, {L"", nullptr, 0},
  };
  for (const Case& c : cases) {
    const CKivString s(c.left);
    EXPECT_EQ(s.Compare(c.right), c.order) << c.left;
    EXPECT_EQ(s < c.right, c.order < 0);
    EXPECT_EQ(s <= c.right, c.order <= 0);
    EXPECT_EQ(s > c.right, c.order > 0);
    EXPECT_EQ(s >= c.right, c.order >= 0);
  }
  EXPECT_EQ(abc.CompareNoCase(L"ABC"), 0);
  // Unlike Compare, only the sign is expected here; null is the exception, with a fixed -1.
  EXPECT_LT(abc.CompareNoCase(L"ABD"), 0);
  EXPECT_GT(abc.CompareNoCase(L"AB"), 0);
  EXPECT_EQ(abc.CompareNoCase(nullptr), -1);
  EXPECT_EQ(empty.CompareNoCase(L""), 0);
}

TEST(KivStringCompare, StartAndEnd) {
  const CKivString s(L"Config.INI");
  EXPECT_TRUE(s.IsStartWith(L"Conf"));
  EXPECT_FALSE(s.IsStartWith(L"conf"));
  EXPECT_TRUE(s.IsStartWith(L"conf", true));
  EXPECT_TRUE(s.IsEndWith(L".INI"));
  EXPECT_TRUE(s.IsEndWith(L".ini", true));
  EXPECT_FALSE(s.IsEndWith(L".ini"));
  // An empty or null part does not match, and neither does one longer than the text, whereas the
  // whole text matches itself.
  EXPECT_FALSE(s.IsStartWith(L""));
  EXPECT_FALSE(s.IsEndWith(nullptr));
  EXPECT_FALSE(s.IsStartWith(L"Config.INI!"));
  EXPECT_TRUE(s.IsEndWith(L"Config.INI"));
}

// A negative count gives an empty text, and counts beyond the end are cut to what is left.
TEST(KivStringSlice, LeftMidRightClampAtTheEnds) {
  const CKivString s(L"abcdef");
  EXPECT_EQ(std::wstring(s.Left(2).GetData()), L"ab");
  EXPECT_EQ(std::wstring(s.Left(9).GetData()), L"abcdef");
  EXPECT_TRUE(s.Left(-1).IsEmpty());
  EXPECT_EQ(std::wstring(s.Mid(2, 3).GetData()), L"cde");
  EXPECT_EQ(std::wstring(s.Mid(2).GetData()), L"cdef");
  EXPECT_EQ(std::wstring(s.Mid(4, 10).GetData()), L"ef");
  EXPECT_TRUE(s.Mid(6).IsEmpty());
  EXPECT_EQ(std::wstring(s.Right(2).GetData()), L"ef");
  EXPECT_EQ(std::wstring(s.Right(10).GetData()), L"abcdef");
}

TEST(KivStringSearch, FindAndReverseFind) {
  const CKivString s(L"abcab");
  EXPECT_EQ(s.Find(L'b'), 1);
  EXPECT_EQ(s.Find(L'b', 2), 4);
  EXPECT_EQ(s.Find(L'x', 5), -1);
  EXPECT_EQ(s.Find(L'a', -1), -1);
  // The terminator is not part of the searched text.
  EXPECT_EQ(s.Find(L'\0'), -1);
  EXPECT_EQ(s.Find(L"ab", 1), 3);
  // The start may equal the length, where an empty text is still found; one position further gives
  // -1.
  EXPECT_EQ(s.Find(L"", 5), 5);
  EXPECT_EQ(s.Find(L"ab", 6), -1);
  EXPECT_EQ(s.Find(L"zz"), -1);
  EXPECT_EQ(s.ReverseFind(L'a'), 3);
  EXPECT_EQ(s.ReverseFind(L'z'), -1);
  EXPECT_EQ(CKivString().Find(L'a'), -1);
}

TEST(KivStringSearch, ReplaceCountsAndLimits) {
  struct Case {
    const wchar_t* text;
    const wchar_t* oldText;
    const wchar_t* newText;
    int start;
    // Limits the number of replacements; -1 means no limit and 0 replaces nothing.
    int max;
    int replaced;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"ab", L"ab", L"abab", 0, -1, 1, L"abab"},  {L"aaaa", L"a", L"aa", 0, -1, 4, L"aaaaaaaa"},
      {L"a.b.c", L".", nullptr, 0, -1, 2, L"abc"}, {L"a.b.c", L".", L"::", 2, -1, 1, L"a.b::c"},
      {L"a.b.c", L".", L"-", 0, 1, 1, L"a-b.c"},   {L"a.b.c", L".", L"-", 0, 0, 0, L"a.b.c"},
      {L"a.b.c", L"", L"-", 0, -1, 0, L"a.b.c"},   {L"a.b.c", L".", L"-", 6, -1, 0, L"a.b.c"},
      {L"xyx", L"x", L"", 0, -1, 2, L"y"},
  };
  // The search goes on behind the inserted text, so "ab" replaced by "abab" counts once and does
  // not run forever. An empty search text replaces nothing, and a null replacement deletes the
  // matches.
  for (const Case& c : cases) {
    CKivString s(c.text);
    EXPECT_EQ(s.Replace(c.oldText, c.newText, c.start, c.max), c.replaced) << c.text;
    EXPECT_EQ(std::wstring(s.GetData()), c.expected) << c.text;
  }
  CKivString chars(L"a-b-c-d");
  // The hyphens sit at 1, 3 and 5; starting at 2 leaves the first one, and the limit of 2 covers
  // the others.
  EXPECT_EQ(chars.Replace(L'-', L'+', 2, 2), 2);
  EXPECT_EQ(std::wstring(chars.GetData()), L"a-b+c+d");
  EXPECT_EQ(chars.Replace(L'-', L'+', 8), 0);
  EXPECT_EQ(chars.Replace(L'+', L"==", 0), 2);
  EXPECT_EQ(std::wstring(chars.GetData()), L"a-b==c==d");
  EXPECT_EQ(chars.Replace(L'a', L"x", 9), 0);
}

// %s and %c take wide arguments here, and the result is the number of characters written.
TEST(KivStringFormat, WideConventionsOfTheSystemRuntime) {
  CKivString s;
  EXPECT_EQ(s.Format(L"%s=%d", L"ab", 5), 4);
  EXPECT_EQ(std::wstring(s.GetData()), L"ab=5");
  s.Format(L"%s(%d秒)", L"关闭", 5);
  EXPECT_EQ(std::wstring(s.GetData()), L"关闭(5秒)");
  s.Format(L"%c%c", L'中', L'x');
  EXPECT_EQ(std::wstring(s.GetData()), L"中x");
  const std::wstring longText = Repeat(L'w', 300);
  // 300 characters and two brackets make 302, so the result is not cut at the size of a small
  // buffer.
  EXPECT_EQ(s.Format(L"[%s]", longText.c_str()), 302);
  EXPECT_EQ(std::wstring(s.GetData()), L"[" + longText + L"]");
}

TEST(KivStringFormat, SmallFormatKeepsSixtyThreeCharacters) {
  CKivString s;
  EXPECT_EQ(s.SmallFormat(L"%d|%s", -12, L"ok"), 6);
  EXPECT_EQ(std::wstring(s.GetData()), L"-12|ok");
  const std::wstring seventy = Repeat(L'7', 70);
  // On overflow the answer is -1, but the first 63 characters are kept. A text of exactly 63 still
  // fits and returns its length.
  EXPECT_EQ(s.SmallFormat(L"%s", seventy.c_str()), -1);
  EXPECT_EQ(std::wstring(s.GetData()), seventy.substr(0, 63));
  const std::wstring exact = Repeat(L'6', 63);
  EXPECT_EQ(s.SmallFormat(L"%s", exact.c_str()), 63);
  EXPECT_EQ(std::wstring(s.GetData()), exact);
}

}  // namespace
