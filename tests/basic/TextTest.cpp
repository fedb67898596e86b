/*
 * Checks a text control from its default style through line breaking and painting to loading text
 * from files. Widths are compared with what GDI measures in the pinned font, and heights are built
 * from the control's own line height and gap, so few pixel figures are fixed. The tests of line
 * records set the text and sometimes call MeasureText before they read the records. Painted
 * results are judged by which pixels of a memory surface are no longer 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic/ButtonTestSupport.h"
#include "kivlib/basic/TextUI.h"
#include "kivlib/core/ResourceManager.h"

using namespace KivLib;
using kivtest::ControlWindowTest;
using kivtest::Pinned;

namespace {

std::wstring Line(CTextUI& text, int index) {
  wchar_t buffer[64] = {};
  const int copied = text.GetLineText(index, buffer, 63);
  return copied < 0 ? L"<none>" : std::wstring(buffer, size_t(copied));
}

// Measures with GDI instead of asking the control, which gives the tests a second source for the
// expected widths.
int WidthOf(const wchar_t* text) {
  return kivtest::MeasureWithGdi(*kivtest::PinnedFont(), text, DT_SINGLELINE | DT_NOPREFIX).cx;
}

// The rightmost inked column in rows [top, bottom), or -1 when those rows hold no ink.
int RightmostInk(const kivtest::TextSurface& surface, int top, int bottom) {
  int right = -1;
  for (int y = top; y < bottom && y < surface.Height(); ++y)
    for (int x = 0; x < surface.Width(); ++x)
      if (surface.At(x, y) != 0 && x > right) right = x;
  return right;
}

// GetTempPathW returns a path that ends in a backslash, so the name is appended as it is.
std::wstring TempFile(const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  return std::wstring(temp) + name;
}

// CREATE_ALWAYS cuts an existing file to nothing, so one name can serve several cases in turn.
// ASSERT_NE returns from the function on failure, which requires a void return type.
void WriteBytes(const std::wstring& file, const std::vector<unsigned char>& bytes) {
  HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(handle, bytes.data(), DWORD(bytes.size()), &written, nullptr);
  ::CloseHandle(handle);
}

}  // namespace

TEST(Text, DefaultsAndIdentity) {
  CTextUI text;
  EXPECT_EQ(text.GetTextStyle(), 0x34u);
  const RECT padding = text.GetTextPadding();
  EXPECT_EQ(padding.left, 4);
  EXPECT_EQ(padding.top, 2);
  EXPECT_EQ(padding.right, 4);
  EXPECT_EQ(padding.bottom, 2);
  EXPECT_EQ(text.GetLinePadding(), 5);
  EXPECT_EQ(text.GetClassID(), 20u);
  EXPECT_TRUE(text.IsClassID(20));
  EXPECT_FALSE(text.IsClassID(7));
  // Level 0 is the class itself and each step goes one base further; past the root the answer is
  // null.
  EXPECT_STREQ(text.GetClass(0), L"Text");
  EXPECT_STREQ(text.GetClass(1), L"Label");
  EXPECT_STREQ(text.GetClass(2), L"Control");
  EXPECT_EQ(text.GetClass(3), nullptr);
  EXPECT_EQ(text.GetInterface(L"Text"), &text);
  EXPECT_EQ(text.GetInterface(L"Label"), &text);

  text.SetMultiLine(true);
  // The mask looks at the two bits that SetMultiLine trades for each other: exactly one of them is
  // set in either mode.
  EXPECT_EQ(text.GetTextStyle() & (DT_SINGLELINE | DT_EDITCONTROL), unsigned(DT_EDITCONTROL));
  text.SetMultiLine(false);
  EXPECT_EQ(text.GetTextStyle() & (DT_SINGLELINE | DT_EDITCONTROL), unsigned(DT_SINGLELINE));
}

TEST_F(ControlWindowTest, TextSoftNewLineOfTheLayoutBreaksTheLine) {
  auto* text = new Pinned<CTextUI>;
  text->SaveAttribute(L"multiline", L"true");
  text->SaveAttribute(L"softnewline", L"true");
  // The literal holds real backslashes, six characters in all. After Place the text is four
  // characters: a, CR, LF and b.
  text->SaveAttribute(L"text", L"a\\r\\nb");
  Place(text, RECT{0, 0, 200, 80});
  EXPECT_STREQ(text->GetText(), L"a\r\nb");
  ASSERT_EQ(text->GetLineCount(), 2);
  EXPECT_EQ(Line(*text, 0), L"a");
  EXPECT_EQ(Line(*text, 1), L"b");
}

TEST_F(ControlWindowTest, TextBreaksBetweenCharactersToTheFixedWidth) {
  // The expected breaks rest on the widths of one font, so the test stops here if another face was
  // substituted.
  ASSERT_TRUE(kivtest::HasFace(*kivtest::PinnedFont(), kivtest::kTahoma));
  auto* text = Place(new Pinned<CTextUI>, RECT{0, 0, 300, 200});
  text->SetMultiLine(true);
  // The 8 is the default padding of 4 on the left and 4 on the right. That leaves room for exactly
  // ten x, so 25 of them break as 10, 10 and 5.
  text->SetFixedWidth(WidthOf(L"xxxxxxxxxx") + 8);
  text->SetText(std::wstring(25, L'x').c_str());
  const SIZE size = text->MeasureText(text->GetText());
  ASSERT_EQ(text->GetLineCount(), 3);
  EXPECT_EQ(text->GetLineLength(0), 10);
  EXPECT_EQ(text->GetLineLength(1), 10);
  EXPECT_EQ(text->GetLineLength(2), 5);
  EXPECT_GT(text->GetLineHeight(), 0);
  // Three lines have two gaps between them, each the default line padding of 5. The measured size
  // leaves out the control's own padding, as the next check of the width shows.
  EXPECT_EQ(size.cy, 3 * text->GetLineHeight() + 2 * 5);
  EXPECT_EQ(size.cx, WidthOf(L"xxxxxxxxxx"));

  // A copy of exactly max characters is left unterminated; a shorter one is terminated.
  wchar_t buffer[4] = {L'?', L'?', L'?', L'?'};
  EXPECT_EQ(text->GetLineText(2, buffer, 3), 3);
  EXPECT_EQ(buffer[3], L'?');
  // Index 3 is one past the last of the three records, and reports -1 instead of an empty copy.
  EXPECT_EQ(text->GetLineText(3, buffer, 3), -1);
  EXPECT_EQ(text->GetLineDrawSize(2).cx, WidthOf(L"xxxxx"));

  // Going back to a single line leaves no line records behind, so even index 0 has no length.
  text->SetMultiLine(false);
  EXPECT_EQ(text->GetLineLength(0), -1);
}

TEST_F(ControlWindowTest, TextEmptyParagraphKeepsAnEmptyRecord) {
  auto* text = Place(new Pinned<CTextUI>, RECT{0, 0, 300, 200});
  text->SetMultiLine(true);
  text->SetText(L"a\r\nb");
  // The height without the empty paragraph is the base; the empty one must add a full line height
  // and one gap to it.
  const int twoLines = text->MeasureText(text->GetText()).cy;
  text->SetText(L"a\r\n\r\nb");
  const SIZE three = text->MeasureText(text->GetText());
  ASSERT_EQ(text->GetLineCount(), 3);
  const tagTEXTUILINE* middle = text->GetLine(1);
  ASSERT_NE(middle, nullptr);
  EXPECT_EQ(middle->start, middle->end);
  EXPECT_EQ(text->GetLineLength(1), 0);
  EXPECT_EQ(Line(*text, 2), L"b");
  EXPECT_EQ(three.cy, twoLines + text->GetLineHeight() + text->GetLinePadding());
}

TEST_F(ControlWindowTest, TextPaddingCharactersIndentTheFirstLineOnly) {
  auto* text = Place(new Pinned<CTextUI>, RECT{0, 0, 300, 200});
  text->SetMultiLine(true);
  text->SetPaddingChars(L"    ");
  text->SetText(L"ab\r\ncd");
  ASSERT_EQ(text->GetLineCount(), 2);
  // The flag marks the line that gets the indent. The second line also follows a line break, yet
  // it is not marked.
  EXPECT_TRUE(text->GetLine(0)->paragraph);
  EXPECT_GT(text->GetLine(0)->xOffset, 0);
  EXPECT_FALSE(text->GetLine(1)->paragraph);

  // Opaque black is 0xFF000000 and not 0, so the ink test below can count it.
  text->SetTextColor(0xFF000000);
  kivtest::TextSurface surface(300, 200);
  text->Paint(&surface, RECT{0, 0, 300, 200}, true, nullptr);
  // 196 is the height of 200 less the padding of 2 above and below. The block of two lines and a
  // gap is centred in it: with a line height of 15, firstTop is 2 + 161 / 2 = 82 and secondTop is
  // 102.
  const int firstTop = 2 + (196 - 2 * text->GetLineHeight() - 5) / 2;
  const int secondTop = firstTop + text->GetLineHeight() + 5;
  // Both start one past the last column, so the first inked pixel of a line replaces the value.
  int firstLeft = 300;
  int secondLeft = 300;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x)
      if (surface.At(x, y) != 0) {
        int& left = y < secondTop ? firstLeft : secondLeft;
        if (x < left) left = x;
      }
  // The lines begin with different letters, whose ink need not start equally far from the pen
  // position; the 2 pixels allow for that.
  EXPECT_GE(firstLeft - secondLeft, text->GetLine(0)->xOffset - 2);
}

TEST_F(ControlWindowTest, TextNarrowerThanItsPaddingPutsOneCharacterOnALine) {
  auto* text = Place(new Pinned<CTextUI>, RECT{0, 0, 300, 200});
  text->SetMultiLine(true);
  // The side padding adds up to 80 while the fixed width is 20, so no room is left for text.
  // Breaking must still advance by one character a line.
  text->SetTextPadding(40, 2, 40, 2);
  text->SetFixedWidth(20);
  text->SetText(L"abc");
  const SIZE size = text->MeasureText(text->GetText());
  ASSERT_EQ(text->GetLineCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(text->GetLineLength(i), 1);
  EXPECT_EQ(size.cy, 3 * text->GetLineHeight() + 2 * 5);
}

TEST_F(ControlWindowTest, TextEndEllipsisStopsAtTheLastLineThatFits) {
  auto* text = Place(new Pinned<CTextUI>, RECT{0, 0, 200, 200});
  text->SetMultiLine(true);
  // Without DT_VCENTER the lines start at the top padding, which the computation of secondTop
  // relies on.
  text->SetTextStyle(0, DT_VCENTER);
  text->SetText(L"b\r\nb\r\nb\r\nb\r\nb");
  const int lineHeight = text->GetLineHeight();
  ASSERT_GT(lineHeight, 0);
  // Room for two lines and part of a third.
  const int height = 2 + 2 * lineHeight + 5 + lineHeight / 2 + 2;
  SIZE zoom = {};
  UINT zoomStyle = 0;
  text->SetRect(RECT{0, 0, 200, height}, zoom, zoomStyle);
  text->SetTextColor(0xFF000000);
  int rightOfSecond[2] = {};
  for (bool ellipsis : {false, true}) {
    SCOPED_TRACE(ellipsis ? "ellipsis" : "plain");
    text->EnableTextEndEllipsis(ellipsis);
    // The surface is 40 rows taller than the control, so ink that runs past the bottom edge would
    // be seen.
    kivtest::TextSurface surface(200, height + 40);
    text->Paint(&surface, RECT{0, 0, 200, height}, true, nullptr);
    const int secondTop = 2 + lineHeight + 5;
    // The bool serves as the index: 0 holds the plain run and 1 the run with the ellipsis.
    rightOfSecond[ellipsis] = RightmostInk(surface, secondTop, secondTop + lineHeight);

    // Only the ellipsis run must leave the rows below the second line empty; the plain run makes
    // no claim about them.
    if (ellipsis) {
      EXPECT_EQ(RightmostInk(surface, secondTop + lineHeight, height + 40), -1);
    }
  }
  // Asking for more than two dots of extra width leaves some slack for where the third one ends.
  EXPECT_GT(rightOfSecond[1], rightOfSecond[0] + WidthOf(L".."));
}

TEST_F(ControlWindowTest, TextFilesLoadByTheirMark) {
  const std::wstring expected = L"日历 ab\r\ncd";
  std::vector<unsigned char> utf8 = {0xE6, 0x97, 0xA5, 0xE5, 0x8E, 0x86, ' ', 'a', 'b', '\r', '\n', 'c', 'd'};
  std::vector<unsigned char> little;
  std::vector<unsigned char> big;
  // Each character is split into two bytes, low byte first for little and high byte first for big:
  // 'a' gives 61 00 and 00 61.
  for (wchar_t ch : expected) {
    little.push_back((unsigned char)(ch & 0xFF));
    little.push_back((unsigned char)(ch >> 8));
    big.push_back((unsigned char)(ch >> 8));
    big.push_back((unsigned char)(ch & 0xFF));
  }
  auto marked = [](std::vector<unsigned char> mark, const std::vector<unsigned char>& body) {
    mark.insert(mark.end(), body.begin(), body.end());
    return mark;
  };
  // An odd last byte of UTF-16 text is not a character.
  std::vector<unsigned char> littleOdd = marked({0xFF, 0xFE}, little);
  littleOdd.push_back('z');
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    int encoding;
  };
  // The unmarked cases show that 1 reads little-endian UTF-16 and 0 reads UTF-8. The marked files
  // are passed the number that does not fit them, so the right text can come only from obeying the
  // mark.
  const Case cases[] = {
      {"utf-8 with mark", marked({0xEF, 0xBB, 0xBF}, utf8), 1},
      {"FF FE", littleOdd, 0},
      {"FE FF", marked({0xFE, 0xFF}, big), 0},
      {"little-endian without mark", little, 1},
      {"utf-8 without mark", utf8, 0},
  };
  const std::wstring file = TempFile(L"kiv-text-file.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(file, c.bytes);
    auto* text = Place(new Pinned<CTextUI>, RECT{0, 0, 200, 80});
    // A load that reported success without replacing the text would leave "before" here and fail
    // the comparison.
    text->SetText(L"before");
    EXPECT_TRUE(text->LoadFromTextFile(file.c_str(), c.encoding));
    EXPECT_EQ(std::wstring(text->GetText()), expected);

    // The same file goes in a second time through attributes, which are saved before Place puts
    // the control into the layout.
    auto* remote = new Pinned<CTextUI>;
    remote->SaveAttribute(L"remotefile", file.c_str());
    remote->SaveAttribute(L"fileencode", std::to_wstring(c.encoding).c_str());
    Place(remote, RECT{0, 0, 200, 80});
    // A std::wstring must not be built from a null pointer, so a missing text is compared as an
    // empty one.
    EXPECT_EQ(std::wstring(remote->GetText() ? remote->GetText() : L""), expected);
  }

  auto* text = Place(new Pinned<CTextUI>, RECT{0, 0, 200, 80});
  text->SetText(L"kept");
  EXPECT_FALSE(text->LoadFromTextFile(TempFile(L"kiv-text-missing.txt").c_str(), 0));
  EXPECT_FALSE(text->LoadFromTextFile(nullptr, 0));
  EXPECT_STREQ(text->GetText(), L"kept");
  // These bytes carry no mark, so the encoding argument decides; 5 is refused and the earlier text
  // stays.
  WriteBytes(file, utf8);
  EXPECT_FALSE(text->LoadFromTextFile(file.c_str(), 5));
  EXPECT_STREQ(text->GetText(), L"kept");
  ::DeleteFileW(file.c_str());
}
