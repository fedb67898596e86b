/*
 * Checks the text box's model without creating a window: splitting text into paragraphs, breaking
 * those into lines, copying text out, reading files and building the box by name. Most tests drive
 * a TestBox, whose constructor installs a measurer of 10 pixels per character, so breaks and
 * positions can be worked out by hand. One test swaps in the system measurer on a pinned font and
 * expects the same line counts. The file tests go through LoadFromTextFile, and one calls the
 * decoder directly on guarded memory. Table rows are named with SCOPED_TRACE, so a failure tells
 * which row it came from.
 */
#include <cstdio>
#include <cstring>
#include <memory>

#include "TextBoxTestSupport.h"
#include "kivlib/core/KivFont.h"
#include "kivlib/core/ResourceManager.h"
#include "window/TextTestSupport.h"

using namespace KivLib;
using kivtest::TestBox;
using Paras = std::vector<std::wstring>;

TEST(TextBoxIntake, SplitsNormalisesAndReports) {
  struct Case {
    const char* name;
    bool wantReturn;
    const wchar_t* text;
    Paras paragraphs;
  };
  const Case cases[] = {
      {"breaks, empty paragraph, no trailing one", true, L"a\r\n\r\nb\r\n", {L"a", L"", L"b"}},
      {"lone CR and LF break too", true, L"a\rb\nc", {L"a", L"b", L"c"}},
      {"without want-return CR LF vanishes", false, L"a\r\nb\nc", {L"ab\nc"}},
      {"tabs become four spaces", true, L"a\tb", {L"a    b"}},
      {"empty text keeps one paragraph", true, L"", {L""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBox box;
    box.EnableWantReturn(c.wantReturn);
    // The counter is static and shared by every TestBox, so it is cleared right before the call it
    // measures. SetText then reports one change per resulting paragraph: the first row gives 3,
    // and the empty text still gives 1.
    TestBox::s_changes = 0;
    box.SetText(c.text);
    EXPECT_EQ(box.Paragraphs(), c.paragraphs);
    EXPECT_EQ(TestBox::s_changes, static_cast<int>(c.paragraphs.size()));
  }
  TestBox box;
  EXPECT_TRUE(box.IsModified());
  box.SetText(L"a\r\n\r\nb\r\n");
  EXPECT_STREQ(box.GetText(), L"a");
  // The length covers the whole text with two characters per break and no trailing one: 1 + 2 + 0
  // + 2 + 1 = 6. The GetText above returns the first paragraph alone.
  EXPECT_EQ(box.GetTextLength(), 6);
}

TEST(TextBoxExport, BufferCopyNeverOverrunsAndSelectionJoinsWithCrLf) {
  TestBox box;
  box.SetText(L"ab\r\ncd");
  struct Case {
    int size;
    const wchar_t* written;
  };
  // A line break is copied whole or not at all. Size 3 has room for "ab" and half a break, so it
  // stops at 2 characters; size 4 takes both CR and LF.
  const Case cases[] = {{1, L"a"}, {3, L"ab"}, {4, L"ab\r\n"}, {5, L"ab\r\nc"}, {20, L"ab\r\ncd"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    wchar_t buffer[24];
    // The filler shows where writing stopped. No terminator is written, so buffer[n] must still be
    // '#' and the result has to be built from the returned count.
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    const int n = box.GetText(buffer, c.size);
    EXPECT_EQ(std::wstring(buffer, n), c.written);
    EXPECT_EQ(buffer[n], L'#');
  }
  EXPECT_EQ(box.GetText(nullptr, 4), -1);

  box.SetText(L"abc\r\ndef\r\nghi");
  box.Select(0, 1, 2, 2);
  EXPECT_STREQ(box.GetCurSelText(), L"bc\r\ndef\r\ngh");
  // Two, three and two characters plus two breaks of two: 2 + 2 + 3 + 2 + 2 = 11.
  EXPECT_EQ(box.GetCurSelTextLength(), 11);
  // The same range with the anchor behind the caret; the text still comes out in document order.
  box.Select(2, 2, 0, 1);
  EXPECT_STREQ(box.GetCurSelText(), L"bc\r\ndef\r\ngh");
}

// Breaking, offsets and hit tests with one measurer; both the fixed one and the real one on a
// pinned font run the same checks.
static void CheckBreaking(TestBox& box, int charWidth) {
  box.SetText(L"abcdefghij");
  std::vector<int> counts;
  for (int l = 0; box.GetParaLine(0, l); ++l) counts.push_back(box.GetParaLine(0, l)->count);
  EXPECT_EQ(counts, (std::vector<int>{4, 4, 2}));

  tagTEXTCHARPOS pos{};
  ASSERT_TRUE(box.GetCharacterPosition(0, 4, &pos));
  EXPECT_EQ(pos.line, 0);
  EXPECT_EQ(pos.column, 4);
  ASSERT_TRUE(box.GetCharacterPosition(0, 5, &pos));
  EXPECT_EQ(pos.line, 1);
  EXPECT_EQ(pos.column, 1);

  const int lineHeight = box.GetTextLineHeight();
  // Points outside the text snap to the nearest position: x = -5 goes to column 0, and a y forty
  // lines down goes to the last line, where x = charWidth + 1 is closest to the boundary after the
  // first character.
  ASSERT_TRUE(box.GetClosestCharacter(POINT{-5, lineHeight + 1}, &pos));
  EXPECT_EQ(pos.line, 1);
  EXPECT_EQ(pos.column, 0);
  EXPECT_EQ(pos.x, 0);
  ASSERT_TRUE(box.GetClosestCharacter(POINT{charWidth + 1, lineHeight * 40}, &pos));
  EXPECT_EQ(pos.paragraph, 0);
  EXPECT_EQ(pos.line, 2);
  EXPECT_EQ(pos.column, 1);
}

TEST(TextBoxBreaking, FixedWidthBreaksAtTheNearestBoundary) {
  // 51 - 3 - 3 - 10 (the average width) leaves 35: half of the fourth character, taken.
  TestBox box(51, 300);
  CheckBreaking(box, 10);
}

namespace {

// The system measurer on a pinned font and a DC of its own.
class PinnedMeasurer : public ITextBoxMeasurer {
 public:
  PinnedMeasurer() : m_font(kivtest::MakePinnedFont(kivtest::kTahoma, kivtest::kNonAntialiased)) {
    m_dc = ::CreateCompatibleDC(nullptr);
  }
  ~PinnedMeasurer() { ::DeleteDC(m_dc); }
  // The DC and font passed in by the caller are ignored in favour of the pinned pair, which is why
  // the test below may pass nullptr for both.
  SIZE MeasureText(HDC, HFONT, const wchar_t* text, int count, UINT format, DRAWTEXTPARAMS* params) override {
    return GetSystemTextBoxMeasurer()->MeasureText(m_dc, m_font->GetHFONT(m_dc), text, count, format, params);
  }
  bool GetFontMetrics(HDC, CKivFont*, TEXTMETRICW& metrics) override {
    return GetSystemTextBoxMeasurer()->GetFontMetrics(m_dc, m_font.get(), metrics);
  }
  std::unique_ptr<CKivFont> m_font;
  HDC m_dc;
};

}  // namespace

TEST(TextBoxBreaking, SystemMeasurerBreaksARepeatedCharacterTheSameWay) {
  PinnedMeasurer measurer;
  ASSERT_TRUE(kivtest::HasFace(*measurer.m_font, kivtest::kTahoma));
  const int w = measurer.MeasureText(nullptr, nullptr, L"a", 1, DT_CALCRECT | DT_NOPREFIX, nullptr).cx;
  // The box width below is computed in multiples of w, which only works if four characters measure
  // exactly four times one.
  ASSERT_EQ(measurer.MeasureText(nullptr, nullptr, L"aaaa", 4, DT_CALCRECT | DT_NOPREFIX, nullptr).cx, 4 * w);
  TEXTMETRICW tm;
  ASSERT_TRUE(measurer.GetFontMetrics(nullptr, nullptr, tm));
  // A break width of three characters and the larger half of the fourth.
  TestBox box(6 + 3 * w + (w + 1) / 2 + tm.tmAveCharWidth, 300);
  // The box width adds back the two paddings of 3 and the average character width that the box
  // takes off, so 3 * w + (w + 1) / 2 remains. The measurer is set before the text, and being
  // declared before the box it also outlives it.
  box.SetMeasurer(&measurer);
  box.SetText(L"aaaaaaaaaa");
  std::vector<int> counts;
  for (int l = 0; box.GetParaLine(0, l); ++l) counts.push_back(box.GetParaLine(0, l)->count);
  EXPECT_EQ(counts, (std::vector<int>{4, 4, 2}));
  tagTEXTCHARPOS pos{};
  ASSERT_TRUE(box.GetCharacterPosition(0, 5, &pos));
  EXPECT_EQ(pos.line, 1);
  EXPECT_EQ(pos.column, 1);
  EXPECT_EQ(pos.x, w);
}

TEST(TextBoxBreaking, NarrowBoxStillLaysOutEveryCharacter) {
  // 5 - 3 - 3 - 10 leaves a negative break width, so each line must still take at least one
  // character or the layout would not advance.
  TestBox box(5, 300);
  box.SetText(L"abc\xD83D\xDE00");
  int total = 0;
  for (int l = 0; box.GetParaLine(0, l); ++l) {
    EXPECT_GE(box.GetParaLine(0, l)->count, 1);
    total += box.GetParaLine(0, l)->count;
  }
  EXPECT_EQ(total, 5);
  EXPECT_EQ(box.GetParaLine(0, 3)->count, 2) << "a surrogate pair stays on one line";
}

// ---- files ----

namespace {

// Writes the bytes unchanged, in binary mode so that line breaks are not translated, and returns
// the path; the caller deletes the file. The name is widened char by char, which suits plain ASCII
// only.
std::wstring TempFile(const char* name, const std::string& bytes) {
  wchar_t folder[MAX_PATH];
  ::GetTempPathW(MAX_PATH, folder);
  std::wstring path = std::wstring(folder) + std::wstring(name, name + std::strlen(name));
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (file) {
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
  }
  return path;
}

}  // namespace

TEST(TextBoxFiles, MarksDecideAndTheEncodingFillsIn) {
  struct Case {
    const char* name;
    std::string bytes;
    int encoding;
    bool result;
    const wchar_t* text;
  };
  // Rows with embedded zero bytes pass an explicit length, because a std::string built from a bare
  // literal would stop at the first zero.
  const Case cases[] = {
      {"utf8 mark beats encoding 1", std::string("\xEF\xBB\xBFhi"), 1, true, L"hi"},
      {"big-endian mark", std::string("\xFE\xFF\x00h\x00i", 6), 0, true, L"hi"},
      {"little-endian mark", std::string("\xFF\xFEh\x00", 4), 0, true, L"h"},
      {"unmarked utf16", std::string("h\x00i\x00", 4), 1, true, L"hi"},
      {"unmarked utf8", std::string("h\xC3\xA9"), 0, true, L"h\xE9"},
      {"unknown encoding", std::string("hi"), 7, true, L""},
      {"odd-size utf16 drops its last byte", std::string("\xFF\xFEh\x00i", 5), 0, true, L"h"},
  };
  CResourceManager resources;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBox box;
    box.SetManager(nullptr, &resources);
    // Two old paragraphs go in first, so every row also proves that loading replaces the text,
    // even the unknown encoding, which succeeds with one empty paragraph.
    box.SetText(L"old\r\ntext");
    const std::wstring path = TempFile("kivtextbox.txt", c.bytes);
    // As a button's "textpanel" target reaches it.
    auto* target = static_cast<CTextBoxUI*>(static_cast<CControlUI&>(box).GetInterface(L"TextBox"));
    ASSERT_EQ(target, &box);
    EXPECT_EQ(target->LoadFromTextFile(path.c_str(), c.encoding), c.result);
    EXPECT_EQ(box.Paragraphs(), Paras{c.text});
    ::DeleteFileW(path.c_str());
  }
  TestBox box;
  box.SetManager(nullptr, &resources);
  box.SetText(L"old");
  // A file that cannot be opened still clears the box: "old" is gone and one empty paragraph
  // remains.
  EXPECT_FALSE(box.LoadFromTextFile(L"Z:\\no\\such\\kivtextbox.txt", 0));
  EXPECT_EQ(box.Paragraphs(), Paras{L""});
  EXPECT_FALSE(box.LoadFromTextFile(nullptr, 0));
  EXPECT_EQ(box.GetParaCount(), 1);
}

// The decoder never reads past its bytes: the buffer ends at a page with no access behind it.
TEST(TextBoxFiles, DecodingStaysInsideItsBuffer) {
  SYSTEM_INFO info;
  ::GetSystemInfo(&info);
  const size_t page = info.dwPageSize;
  BYTE* block =
      static_cast<BYTE*>(::VirtualAlloc(nullptr, 2 * page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(block, nullptr);
  DWORD old = 0;
  // VirtualProtect fails without a place to store the old protection, so old is passed although it
  // is not read.
  ASSERT_TRUE(::VirtualProtect(block + page, page, PAGE_NOACCESS, &old));
  struct Case {
    const char* name;
    std::string bytes;
    int encoding;
    const wchar_t* text;
  };
  const Case cases[] = {
      {"little-endian, odd size", std::string("\xFF\xFEh\x00i", 5), 0, L"h"},
      {"unmarked utf16, odd size", std::string("h\x00i", 3), 1, L"h"},
      {"utf8 after its mark", std::string("\xEF\xBB\xBFhi"), 1, L"hi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The data and its two zero bytes, as the loader gets them, end at the page boundary.
    BYTE* data = block + page - c.bytes.size() - 2;
    std::memcpy(data, c.bytes.data(), c.bytes.size());
    // The two zeros fill the last bytes before the boundary and are not counted in the size passed
    // on. In the odd-size rows, a decoder that paired the leftover 'i' with the first zero would
    // return "hi" instead of "h".
    data[c.bytes.size()] = data[c.bytes.size() + 1] = 0;
    CKivString text;
    EXPECT_TRUE(DecodeTextFileBytes(data, c.bytes.size(), c.encoding, text));
    EXPECT_STREQ(text, c.text);
  }
  ::VirtualFree(block, 0, MEM_RELEASE);
}

TEST(TextBoxFactory, TextBoxRowMakesTheBox) {
  CResourceManager resources;
  CControlUI* control = resources.CreateControlUI(L"TextBox");
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->GetClassID(), 90u);
  EXPECT_STREQ(control->GetClass(1), L"Panel");
  auto* box = static_cast<CTextBoxUI*>(control->GetInterface(L"TextBox"));
  ASSERT_EQ(box, control);
  EXPECT_EQ(box->GetFlags(), 0x33u);
  box->EnableWantReturn(false);
  // Turning want-return off clears the bit 0x20: 0x33 becomes 0x13 and the other flags stay.
  EXPECT_EQ(box->GetFlags(), 0x13u);
  EXPECT_TRUE(box->SetAttribute(L"margin", L"5,5,5,5"));
  EXPECT_TRUE(box->SetAttribute(L"plusdrawtext", L"true"));
  EXPECT_EQ(box->GetClientRect().left, 0);
  EXPECT_TRUE(box->SetAttribute(L"maxchar", L"12"));
  EXPECT_EQ(box->GetLimitText(), 12u);
  EXPECT_TRUE(control->ReleaseControlUI());
}
