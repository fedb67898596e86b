// The text editor's lines, editing, notifications, files and layout, laid out by the fixed-width
// measurer.
#include <algorithm>
#include <string>

#include "TextEditTestSupport.h"
#include "core/ResourceTestSupport.h"
#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/core/ResourceManager.h"
#include "support/TestText.h"

using namespace KivLib;
using kivtest::TestEditor;
using Lines = std::vector<std::wstring>;

namespace {

TEST(TextEdit, FactoryMakesTheEditorWithItsIdentity) {
  CResourceManager resources;
  CControlUI* made = resources.CreateControlUI(L"TextEdit");
  ASSERT_NE(made, nullptr);
  // The name passed to GetInterface must match the type of the cast. Comparing the result, taken
  // back to CControlUI, with the pointer the factory gave shows that both lead to the same object.
  auto* editor = static_cast<CTextEditUI*>(made->GetInterface(L"TextEdit"));
  EXPECT_EQ(static_cast<CControlUI*>(editor), made);
  EXPECT_TRUE(made->IsClassID(26));
  EXPECT_EQ(made->GetClassID(), 26u);
  EXPECT_EQ(kivtest::Text(made->GetClass(0)), L"TextEdit");
  EXPECT_EQ(kivtest::Text(made->GetClass(1)), L"Panel");
  EXPECT_EQ(kivtest::Text(made->GetClass(2)), L"Control");
  EXPECT_EQ(made->GetClass(3), nullptr);
  // Turning multi-line off takes 0x20 away and leaves the other bits: 0x33 becomes 0x13. A
  // disabled editor reports at most the lowest bit, and that only while it is a tab stop.
  EXPECT_EQ(made->GetFlags(), 0x33u);
  editor->EnableMultiLine(false);
  EXPECT_EQ(made->GetFlags(), 0x13u);
  made->Enable(false);
  EXPECT_EQ(made->GetFlags(), editor->IsTabStop() ? 1u : 0u);
  EXPECT_TRUE(editor->IsWantTab());
  EXPECT_EQ(editor->GetLineCount(), 1);
  // No container took the control, so the test deletes it. A failed EXPECT does not leave the
  // function, so this line is still reached; the ASSERT above returns only when there is nothing
  // to delete.
  delete made;
}

TEST(TextEditModel, SetTextCutsLinesAndCountsBreaks) {
  struct Case {
    const char* name;
    const wchar_t* text;
    Lines lines;
  };
  // CR LF counts as one break, while a lone CR or LF is a break of its own. A break at the end
  // opens no further line, so the first text has four breaks and four lines, but a break at the
  // start does leave an empty line before it. Empty text still gives one empty line.
  const Case cases[] = {
      {"CR LF, lone CR and LF", L"a\r\n\r\nb\rc\n", {L"a", L"", L"b", L"c"}},
      {"break at the start", L"\nx", {L"", L"x"}},
      {"empty text", L"", {L""}},
      {"no break", L"abc", {L"abc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestEditor editor;
    editor.Select(0, 0, 0, 0);
    editor.SetText(c.text);
    EXPECT_EQ(editor.Lines(), c.lines);
    EXPECT_EQ(editor.Caret(), std::make_pair(0, 0));
    EXPECT_EQ(editor.Anchor(), std::make_pair(0, 0));
    // Setting the text from code is not an edit: it raises no change notification and leaves the
    // editor unmodified.
    EXPECT_EQ(TestEditor::s_changes, 0);
    EXPECT_FALSE(editor.IsModified());
  }

  TestEditor editor;
  editor.SetText(L"abc\r\ndefg");
  // The flag leaves the breaks out of the count: 3 + 2 + 4 = 9 with the CR LF, 7 without it.
  // GetText without a buffer gives the first line only.
  EXPECT_EQ(editor.GetTextLength(false), 9);
  EXPECT_EQ(editor.GetTextLength(true), 7);
  EXPECT_STREQ(editor.GetText(), L"abc");
  // From after a to after e the selection holds "bc", the break and "de": 2 + 2 + 2 = 6
  // characters, or 4 without the break.
  editor.Select(0, 1, 1, 2);
  EXPECT_EQ(editor.GetSelLength(false), 6);
  EXPECT_EQ(editor.GetSelLength(true), 4);
  EXPECT_STREQ(editor.GetCurSelText(false), L"bc\r\nde");
  // A line number out of range gives a length of -1 but an empty string as text, so the length is
  // what tells a missing line from an empty one.
  EXPECT_EQ(editor.GetLineTextLength(2), -1);
  EXPECT_EQ(editor.GetLineTextLength(-1), -1);
  EXPECT_STREQ(editor.GetLineText(5), L"");
  editor.SetText(L"");
  // With no text at all the result is a null pointer, not an empty string, so callers must check
  // it before reading.
  EXPECT_EQ(editor.GetText(), nullptr);

  // Empty lines hold no characters and are stepped over.
  editor.SetText(L"ab\r\n\r\ncd");
  const std::pair<int, int> lineOf[] = {{0, 0}, {2, 0}, {3, 2}, {4, 2}, {9, 2}};
  for (const auto& c : lineOf) EXPECT_EQ(editor.GetLineFromCharPos(c.first), c.second) << c.first;
  tagTEXTEDITCHARPOS pos{};
  ASSERT_TRUE(editor.GetCharacterPosition(3, &pos));
  EXPECT_EQ(pos.line, 2);
  EXPECT_EQ(pos.character, 1);
  EXPECT_EQ(pos.x, 10);
}

TEST(TextEditModel, BufferCopyEndsInAZeroAndNeverOverruns) {
  TestEditor editor;
  editor.SetText(L"ab\r\ncd");
  struct Case {
    int size;
    bool noBreaks;
    const wchar_t* written;
  };
  // The size includes the closing zero, so a size of 3 leaves room for two characters and a size
  // of 1 for none. A break takes two places: size 5 holds "ab" and its CR LF, and size 6 has room
  // for the c as well.
  const Case cases[] = {{1, false, L""},        {3, false, L"ab"},        {5, false, L"ab\r\n"},
                        {6, false, L"ab\r\nc"}, {20, false, L"ab\r\ncd"}, {20, true, L"abcd"},
                        {3, true, L"ab"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    wchar_t buffer[24];
    // The fill makes a stray write visible. The array is longer than the largest size in the
    // table, so the element just after the permitted part can be read for each case.
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    const int n = editor.GetText(buffer, c.size, c.noBreaks);
    // The returned count leaves out the closing zero, which therefore stands at index n.
    EXPECT_EQ(std::wstring(buffer, size_t(n)), c.written);
    EXPECT_EQ(buffer[n], L'\0');
    EXPECT_EQ(buffer[c.size], L'#') << "the canary after the buffer";
  }
  wchar_t untouched[2] = {L'#', L'#'};
  // A size of 0 has no room even for the zero, so nothing is written and the count is 0; a null
  // buffer is told apart from that by -1.
  EXPECT_EQ(editor.GetText(untouched, 0, false), 0);
  EXPECT_EQ(untouched[0], L'#');
  EXPECT_EQ(editor.GetText(nullptr, 4, false), -1);
}

// ---- editing ----

TEST(TextEditEditing, InsertionsReturnAndDeletions) {
  struct Case {
    const char* name;
    const wchar_t* text;
    int anchorLine, anchorCharacter, caretLine, caretCharacter;
    // The lambdas capture nothing, so they convert to plain function pointers. Within them, -1 for
    // line and character means the caret's place.
    void (*edit)(TestEditor&);
    Lines lines;
    // Where both the caret and the anchor must stand afterwards: no edit here leaves a selection
    // behind.
    std::pair<int, int> caret;
    int changes;
  };
  // Typing over a selection counts two changes, one for the removal and one for the character,
  // whereas Return over a selection counts one. Joining lines and deleting a single character with
  // Delete count none, though Backspace on a character counts one.
  const Case cases[] = {
      {"LF inside the line",
       L"AB",
       0,
       1,
       0,
       1,
       [](TestEditor& e) { e.InsertLineText(-1, -1, L"x\ny"); },
       {L"Ax", L"yB"},
       {1, 1},
       1},
      {"CR LF at the end of the insertion",
       L"AB",
       0,
       1,
       0,
       1,
       [](TestEditor& e) { e.InsertLineText(-1, -1, L"x\r\n"); },
       {L"Ax", L"B"},
       {1, 0},
       1},
      {"text without LF keeps its CR",
       L"AB",
       0,
       0,
       0,
       0,
       [](TestEditor& e) { e.InsertLineText(0, 2, L"c\rd"); },
       {L"ABc\rd"},
       {0, 5},
       1},
      {"Return over three lines",
       L"abcd\r\nefgh\r\nijkl",
       0,
       2,
       2,
       1,
       [](TestEditor& e) { e.OnKeyReturn(); },
       {L"ab", L"jkl"},
       {1, 0},
       1},
      {"Return inside a line",
       L"abcd",
       0,
       1,
       0,
       3,
       [](TestEditor& e) { e.OnKeyReturn(); },
       {L"a", L"d"},
       {1, 0},
       1},
      {"Return not multi-line",
       L"abcd",
       0,
       2,
       0,
       2,
       [](TestEditor& e) {
         e.EnableMultiLine(false);
         e.OnKeyReturn();
       },
       {L"abcd"},
       {0, 2},
       0},
      {"Backspace at the very start",
       L"ab\r\ncd",
       0,
       0,
       0,
       0,
       [](TestEditor& e) { e.OnKeyBack(); },
       {L"ab", L"cd"},
       {0, 0},
       0},
      {"Backspace inside a line",
       L"ab\r\ncd",
       1,
       1,
       1,
       1,
       [](TestEditor& e) { e.OnKeyBack(); },
       {L"ab", L"d"},
       {1, 0},
       1},
      {"Backspace joins lines silently",
       L"ab\r\ncd",
       1,
       0,
       1,
       0,
       [](TestEditor& e) { e.OnKeyBack(); },
       {L"abcd"},
       {0, 2},
       0},
      {"Delete at the very end",
       L"ab\r\ncd",
       1,
       2,
       1,
       2,
       [](TestEditor& e) { e.OnKeyDelete(); },
       {L"ab", L"cd"},
       {1, 2},
       0},
      {"Delete joins lines silently",
       L"ab\r\ncd",
       0,
       2,
       0,
       2,
       [](TestEditor& e) { e.OnKeyDelete(); },
       {L"abcd"},
       {0, 2},
       0},
      {"Delete a character silently",
       L"ab",
       0,
       0,
       0,
       0,
       [](TestEditor& e) { e.OnKeyDelete(); },
       {L"b"},
       {0, 0},
       0},
      {"Delete erases a selection",
       L"abc\r\ndef",
       0,
       1,
       1,
       1,
       [](TestEditor& e) { e.OnKeyDelete(); },
       {L"aef"},
       {0, 1},
       1},
      {"typing replaces the selection",
       L"abc",
       0,
       2,
       0,
       0,
       [](TestEditor& e) { e.OnChar(L'X'); },
       {L"Xc"},
       {0, 1},
       2},
      {"inserted line takes the caret to its end",
       L"ab",
       0,
       0,
       0,
       0,
       [](TestEditor& e) { e.InsertTextLine(1, L"new", -1); },
       {L"ab", L"new"},
       {1, 3},
       1},
      {"joining without separators",
       L"ab\r\ncd\r\nef",
       1,
       1,
       1,
       1,
       [](TestEditor& e) { e.EnableMultiLine(false); },
       {L"abcdef"},
       {0, 0},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own editor, because some of the edits turn multi-line off and that would
    // carry over to the next.
    TestEditor editor;
    editor.SetText(c.text);
    editor.Select(c.anchorLine, c.anchorCharacter, c.caretLine, c.caretCharacter);
    // The counter is static, so it is cleared after the set-up and just before the edit; what it
    // then holds comes from the edit alone.
    TestEditor::s_changes = 0;
    c.edit(editor);
    EXPECT_EQ(editor.Lines(), c.lines);
    EXPECT_EQ(editor.Caret(), c.caret);
    EXPECT_EQ(editor.Anchor(), c.caret);
    EXPECT_EQ(TestEditor::s_changes, c.changes);
    // The modified flag goes with the notification, not with the text: a silent edit changes the
    // lines and still leaves the flag off.
    EXPECT_EQ(editor.IsModified(), c.changes > 0);
  }
}

TEST(TextEditEditing, TabsLimitAndReadOnly) {
  TestEditor editor;
  editor.SetTabToSpace(true);
  editor.SetText(L"ab");
  editor.PutCaret(0, 1);
  EXPECT_TRUE(editor.OnChar(L'\t'));
  // A tab becomes a full width of spaces, not a step to the next tab stop: with the caret after a,
  // four go in, where a stop at column 4 would need three.
  EXPECT_EQ(editor.Lines(), Lines{L"a    b"});
  editor.SetTabWidth(0);
  EXPECT_TRUE(editor.OnChar(L'\t')) << "handled, although nothing goes in";
  EXPECT_EQ(editor.Lines(), Lines{L"a    b"});
  editor.SetTabToSpace(false);
  editor.SetTabWidth(4);
  EXPECT_TRUE(editor.OnChar(L'\t'));
  EXPECT_EQ(editor.GetLineText(0).GetData()[0], L'\t');

  // An insertion that starts below the limit is taken whole; the next one is refused.
  TestEditor limited;
  limited.SetAttribute(L"maxchar", L"5");
  limited.SetText(L"abcd");
  limited.PutCaret(0, 4);
  limited.InsertLineText(-1, -1, L"ef");
  // The four characters of "abcd" are below the limit of 5, so "ef" goes in whole and makes six.
  // At six the g is refused, yet OnChar still reports the key as handled.
  EXPECT_EQ(limited.Lines(), Lines{L"abcdef"});
  EXPECT_TRUE(limited.OnChar(L'g'));
  EXPECT_EQ(limited.Lines(), Lines{L"abcdef"});
  // The one change is the insertion of "ef"; neither SetText nor the refused character adds to it.
  EXPECT_EQ(TestEditor::s_changes, 1);

  // Input-method text reaches InsertLineText; a read-only editor takes none of it.
  TestEditor locked;
  locked.SetText(L"keep");
  locked.SetReadOnly(true);
  locked.InsertLineText(-1, -1, L"typed");
  locked.OnKeyBack();
  locked.OnKeyDelete();
  // The character goes through DoEvent, the way the window delivers it, so the read-only rule is
  // checked on that path as well as on the direct calls above.
  tagUIEVENT ch = kivtest::KeyEvent(UIEVENT_CHAR, L'z');
  locked.DoEvent(ch);
  EXPECT_EQ(locked.Lines(), Lines{L"keep"});
  EXPECT_EQ(TestEditor::s_changes, 0);
  EXPECT_FALSE(locked.IsModified());
}

TEST(TextEditEditing, WantTabOffLeavesTheTabKey) {
  TestEditor editor;
  editor.SetAttribute(L"wanttab", L"false");  // not an attribute of the editor: the flag stays
  ASSERT_TRUE(editor.IsWantTab());
  tagUIEVENT tab = kivtest::KeyEvent(UIEVENT_CHAR, L'\t');
  editor.DoEvent(tab);
  EXPECT_TRUE(tab.handled);
  // The tab goes in as one character, so turning tabs into spaces is off unless asked for.
  EXPECT_EQ(editor.GetLineText(0).GetLength(), 1);
}

// ---- files ----

TEST(TextEditFiles, MarksDecideElseTheEncoding) {
  kivtest::ScratchFolder folder;
  // Declared before the editors that are given its address, so it is destroyed after them.
  CResourceManager resources;
  resources.SetResourcePath(folder.Path().c_str());
  struct Case {
    const char* name;
    // Bytes that contain zeros are built with an explicit length, since a string made from a bare
    // literal would stop at the first zero.
    std::string bytes;
    int encoding;
    bool result;
    const wchar_t* text;
  };
  // A mark outranks the argument: the first file is read as UTF-8 although encoding 1 would take
  // its bytes in pairs. Without a mark, encoding 1 reads little-endian pairs, so 41 00 is A, and a
  // last byte without a partner is dropped. An unknown encoding still reports success but yields
  // one empty line, which the null text stands for.
  const Case cases[] = {
      {"UTF-8 mark", std::string("\xEF\xBB\xBFhi"), 1, true, L"hi"},
      {"big-endian mark", std::string("\xFE\xFF\x00\x41\x00\x42", 6), 0, true, L"AB"},
      {"little-endian mark", std::string("\xFF\xFE\x41\x00", 4), 0, true, L"A"},
      {"encoding 1", std::string("\x41\x00\x42\x00", 4), 1, true, L"AB"},
      {"odd trailing byte", std::string("\x41\x00\x42\x00\x43", 5), 1, true, L"AB"},
      {"encoding 2, code page 936", std::string("\xC8\xD5\xC0\xFA"), 2, true, L"\x65E5\x5386"},
      {"UTF-8 lines", std::string("one\r\ntwo"), 0, true, L"one"},
      {"unknown encoding", std::string("abc"), 7, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(kivtest::WriteBytes(folder / L"t.txt", c.bytes));
    TestEditor editor;
    // The editor finds the bare file name through the resource manager, whose path is the scratch
    // folder.
    editor.SetManager(nullptr, &resources);
    EXPECT_EQ(editor.LoadFromTextFile(L"t.txt", c.encoding), c.result);
    ASSERT_GE(editor.GetLineCount(), 1);
    if (c.text)
      EXPECT_STREQ(editor.GetText(), c.text);
    else
      EXPECT_EQ(editor.Lines(), Lines{L""});
    EXPECT_FALSE(editor.IsModified());
    EXPECT_EQ(TestEditor::s_changes, 0);
  }
  TestEditor editor;
  editor.SetManager(nullptr, &resources);
  editor.SetText(L"old");
  // A failed load does not keep the previous text: "old" is gone and one empty line remains, with
  // the caret at its start.
  EXPECT_FALSE(editor.LoadFromTextFile(L"missing.txt", 0));
  EXPECT_EQ(editor.Lines(), Lines{L""});
  EXPECT_FALSE(editor.LoadFromTextFile(nullptr, 0));
  EXPECT_EQ(editor.Lines(), Lines{L""});
  EXPECT_EQ(editor.Caret(), std::make_pair(0, 0));
}

// ---- layout ----

TEST(TextEditLayout, LinePaddingFixedHeightAndAlignment) {
  TestEditor editor(200, 100);
  editor.SetText(L"ab\r\ncd");
  editor.SetTextLinePadding(4);
  // Lines are 16 high under this measurer, and the padding of 4 makes 20. The top of rcText is
  // measured from its own line, so on the second line it is 4, not 24.
  EXPECT_EQ(editor.GetTextLineHeight(), 20);
  EXPECT_EQ(editor.GetLine(1)->top, 20);
  EXPECT_EQ(editor.GetLine(1)->rcText.top, 4);
  editor.SetTextLinePadding(0);
  editor.SetFixedLineHeight(30);
  EXPECT_EQ(editor.GetLine(1)->top, 30);
  EXPECT_EQ(editor.GetLine(1)->rcText.top, 7) << "(30 - 16) / 2";

  // Content 194 wide (200 less padding); "ab" is 20 wide.
  const struct {
    // Centred text starts at (194 - 20) / 2 = 87 and right-aligned text at 194 - 20 = 174. The
    // word is matched without regard to case, and null is accepted.
    const wchar_t* align;
    int offset;
  } aligns[] = {{L"center", 87}, {L"RIGHT", 174}, {L"left", 0}, {nullptr, 0}};
  for (const auto& a : aligns) {
    editor.SetTextAlign(a.align);
    EXPECT_EQ(editor.GetLineTextLeftOffset(editor.GetLine(0)), a.offset) << (a.align ? "set" : "null");
  }

  TestEditor empty(0, 0);
  empty.SetText(L"text");
  EXPECT_EQ(empty.RefreshTextLineRect(false), 0);
  const RECT view = empty.GetTextViewRect();
  // IsRectEmpty also holds for a rectangle whose right edge lies left of its left one, so the
  // check does not depend on how the padding is taken from a size of 0.
  EXPECT_TRUE(::IsRectEmpty(&view) != FALSE);
  EXPECT_EQ(empty.GetLine(0)->rcText.right, 0) << "nothing measured";
}

TEST(TextEditLayout, HitTestsPickTheNearestPlace) {
  TestEditor editor(200, 100);
  editor.SetText(L"abcd\r\nef");
  struct Case {
    POINT point;  // in content coordinates
    int line;
    int character;
  };
  const Case cases[] = {
      {{500, 2}, 0, 4},                     // right of the end
      {{14, 2}, 0, 1},                      // nearer the boundary after a
      {{16, 20}, 1, 2},                     // past the middle of f
      {{5, 2}, 0, 1},                       // exactly half a character rounds up
      {{4, 2}, 0, 0},    {{4, 900}, 1, 0},  // below the last line
      {{12, -40}, 0, 1},                    // above the first line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
    tagTEXTEDITCHARPOS hit{};
    ASSERT_TRUE(editor.GetClosestCharacter(c.point, &hit));
    EXPECT_EQ(hit.line, c.line);
    EXPECT_EQ(hit.character, c.character);
    // The x returned is that of the boundary chosen, not of the point: 500 comes back as 40.
    EXPECT_EQ(hit.x, 10 * c.character);
  }
}

// A panel bar for the editor, fixed-size, shown while it has a range.
CScrollBarUI* AddBar(CTextEditUI& editor, bool horizontal) {
  if (horizontal)
    editor.EnableHorzScrollBar(true);
  else
    editor.EnableVertScrollBar(true);
  return horizontal ? editor.GetHorzScrollBar() : editor.GetVertScrollBar();
}

TEST(TextEditLayout, TheViewFollowsTheCaret) {
  // A 100 pixel view: 106 wide less the padding of 3 on each side.
  TestEditor editor(106, 60);
  ASSERT_NE(AddBar(editor, true), nullptr);
  editor.SetText(std::wstring(60, L'x').c_str());
  // The expected offsets below are worked out for a view of exactly 100 pixels, and the scroll
  // range must be above 0 for the view to move at all.
  ASSERT_EQ(editor.GetTextViewRect().right - editor.GetTextViewRect().left, 100);
  ASSERT_GT(editor.GetHorzScrollBar()->GetScrollRange(), 0);

  // Offset 5, caret at 100: 95 pixels into the view.
  editor.SetScrollPos(5, 0);
  editor.PutCaret(0, 10);
  editor.RefreshCaretRect(true);
  // The caret was still in view but close to the right edge. Moving on by 10 puts it at 100 - 15 =
  // 85, and the bar must show the same offset.
  EXPECT_EQ(editor.GetScrollOffset().cx, 15);
  EXPECT_EQ(editor.GetHorzScrollBar()->GetScrollPos(), 15);

  editor.SetScrollPos(0, 0);
  editor.PutCaret(0, 12);  // 120 pixels in
  editor.RefreshCaretRect(true);
  // From offset 0 the caret at 120 is outside the view. It is brought well inside, to 70, rather
  // than just to the edge.
  EXPECT_EQ(editor.GetCaretRect().left, 70);
}

TEST(TextEditLayout, DraggingBelowTheViewScrollsDown) {
  TestEditor editor(106, 60);
  ASSERT_NE(AddBar(editor, false), nullptr);
  std::wstring text;
  for (int i = 0; i < 20; ++i) text += L"line\r\n";
  editor.SetText(text.c_str());
  // The pointer will go 15 pixels past the view, so the range must leave room for that much
  // scrolling or the offset would be cut short.
  ASSERT_GT(editor.GetVertScrollBar()->GetScrollRange(), 30);
  const RECT view = editor.GetTextViewRect();
  tagUIEVENT down = {};
  down.type = UIEVENT_BUTTONDOWN;
  down.point = {view.left + 5, view.top + 5};
  editor.DoEvent(down);
  tagUIEVENT move = {};
  move.type = UIEVENT_MOUSEMOVE;
  // Fifteen pixels below the view, hence a scroll of at least 15. The press above put the other
  // end of the selection in the first line.
  move.point = {view.left + 5, view.bottom + 15};
  editor.DoEvent(move);
  EXPECT_GE(editor.GetScrollOffset().cy, 15);
  EXPECT_EQ(editor.GetVertScrollBar()->GetScrollPos(), editor.GetScrollOffset().cy);
  EXPECT_GT(editor.Caret().first, 0) << "the caret follows the pointer";
  tagUIEVENT up = {};
  up.type = UIEVENT_BUTTONUP;
  editor.DoEvent(up);
  // Read after the release, so that the comparison covers only the repeated move, which would
  // scroll again if the drag were still on.
  const int after = editor.GetScrollOffset().cy;
  editor.DoEvent(move);
  EXPECT_EQ(editor.GetScrollOffset().cy, after) << "no drag after the release";
}

}  // namespace
