/*
 * Drives a text box through direct calls and hand-made events, then checks paragraphs, caret,
 * selection, change reports and scroll positions. Editing tests set the text, place the caret or a
 * selection, act, and read the result back as paragraph and offset; view tests fix the box size so
 * that scroll ranges can be worked out by hand. The expected pixel values rest on characters 10
 * pixels wide and a padding of 3 on each side. The Shift state and the change counter
 * TestBox::s_changes are shared between boxes, so a test that depends on one sets it first.
 */
#include <functional>

#include "TextBoxTestSupport.h"

using namespace KivLib;
using kivtest::TestBox;
using Paras = std::vector<std::wstring>;

namespace {

// The event starts out zeroed, so a true `handled` after DoEvent was set by the box.
tagUIEVENT Key(wchar_t key, bool ctrl = false) {
  tagUIEVENT event = {};
  event.type = UIEVENT_KEYDOWN;
  event.key = key;
  event.keyState = ctrl ? UIKEY_CONTROL : 0;
  return event;
}

}  // namespace

TEST(TextBoxEditing, InsertsDeletesAndMovesTheCaret) {
  struct Case {
    const char* name;
    const wchar_t* text;
    // Equal anchor and caret pairs place a bare caret; different ones select the text between them
    // before the action runs.
    int anchorParagraph, anchorOffset, caretParagraph, caretOffset;
    std::function<void(TestBox&)> act;
    Paras paragraphs;
    // The expected caret, as paragraph and offset within it.
    std::pair<int, int> caret;
  };
  // Inserted text is cut at its breaks: the first piece joins the text before the caret and the
  // last one takes the text after it. "1\r\n2" at offset 1 of "xyz" thus gives "x1" and "2yz",
  // with the caret behind the 2 at {1, 1}. Keys act on a selection first: Return from {1, 2} to
  // {3, 2} removes "cd", "mid" and "wx", then splits what is left into "ab" and "yz", so the caret
  // lands at {2, 0}.
  const Case cases[] = {
      {"paste-like insert of lines",
       L"x",
       0,
       1,
       0,
       1,
       [](TestBox& b) { b.InsertText(L"a\r\nb\r\n", -1); },
       {L"xa", L"b"},
       {1, 1}},
      {"LF splits like CR LF",
       L"x",
       0,
       1,
       0,
       1,
       [](TestBox& b) { b.InsertText(L"a\nb", -1); },
       {L"xa", L"b"},
       {1, 1}},
      {"a trailing break adds no paragraph",
       L"x",
       0,
       1,
       0,
       1,
       [](TestBox& b) { b.InsertText(L"a\r\n", -1); },
       {L"xa"},
       {0, 2}},
      {"insert inside keeps the tail",
       L"xyz",
       0,
       1,
       0,
       1,
       [](TestBox& b) { b.InsertText(L"1\r\n2", -1); },
       {L"x1", L"2yz"},
       {1, 1}},
      {"typing replaces the selection",
       L"abcd",
       0,
       1,
       0,
       3,
       [](TestBox& b) { b.OnChar(L'X'); },
       {L"aXd"},
       {0, 2}},
      {"Return at offset 0",
       L"ab\r\ncd",
       1,
       0,
       1,
       0,
       [](TestBox& b) { b.OnKeyReturn(); },
       {L"ab", L"", L"cd"},
       {2, 0}},
      {"Return in the middle",
       L"abcd",
       0,
       2,
       0,
       2,
       [](TestBox& b) { b.OnKeyReturn(); },
       {L"ab", L"cd"},
       {1, 0}},
      {"Return over three paragraphs",
       L"p0\r\nabcd\r\nmid\r\nwxyz",
       1,
       2,
       3,
       2,
       [](TestBox& b) { b.OnKeyReturn(); },
       {L"p0", L"ab", L"yz"},
       {2, 0}},
      {"Backspace joins paragraphs",
       L"ab\r\ncd",
       1,
       0,
       1,
       0,
       [](TestBox& b) { b.OnKeyBack(); },
       {L"abcd"},
       {0, 2}},
      {"Backspace removes one character",
       L"abc",
       0,
       2,
       0,
       2,
       [](TestBox& b) { b.OnKeyBack(); },
       {L"ac"},
       {0, 1}},
      {"Backspace at the start does nothing",
       L"ab",
       0,
       0,
       0,
       0,
       [](TestBox& b) { b.OnKeyBack(); },
       {L"ab"},
       {0, 0}},
      {"Delete at a paragraph end joins",
       L"ab\r\ncd",
       0,
       2,
       0,
       2,
       [](TestBox& b) { b.OnKeyDelete(); },
       {L"abcd"},
       {0, 2}},
      {"Delete over a selection",
       L"ab\r\ncd",
       0,
       1,
       1,
       1,
       [](TestBox& b) { b.OnKeyDelete(); },
       {L"ad"},
       {0, 1}},
      {"Delete at the very end", L"ab", 0, 2, 0, 2, [](TestBox& b) { b.OnKeyDelete(); }, {L"ab"}, {0, 2}},
      {"Left from a paragraph start",
       L"ab\r\ncd",
       1,
       0,
       1,
       0,
       [](TestBox& b) { b.LineLeft(); },
       {L"ab", L"cd"},
       {0, 2}},
      {"Right from a paragraph end",
       L"ab\r\ncd",
       0,
       2,
       0,
       2,
       [](TestBox& b) { b.LineRight(); },
       {L"ab", L"cd"},
       {1, 0}},
      {"Down into an empty paragraph",
       L"abc\r\n\r\nd",
       0,
       2,
       0,
       2,
       [](TestBox& b) { b.LineDown(); },
       {L"abc", L"", L"d"},
       {1, 0}},
      {"End goes to the end of the text",
       L"ab\r\ncd",
       0,
       0,
       0,
       0,
       [](TestBox& b) { b.EndRight(); },
       {L"ab", L"cd"},
       {1, 2}},
  };
  // With Shift down the plain moves would extend a selection, and the last check of each case
  // would fail.
  kivtest::SetShift(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBox box;
    box.SetText(c.text);
    box.Select(c.anchorParagraph, c.anchorOffset, c.caretParagraph, c.caretOffset);
    c.act(box);
    EXPECT_EQ(box.Paragraphs(), c.paragraphs);
    EXPECT_EQ(box.Caret(), c.caret);
    // Holds for edits and moves alike: without Shift the action leaves anchor and caret together.
    EXPECT_FALSE(box.HasSelection());
  }
}

TEST(TextBoxEditing, ShiftExtendsAndWrappedLinesKeepTheirColumn) {
  TestBox box;
  box.SetText(L"ab\r\ncd");
  box.Select(0, 1, 1, 0);
  kivtest::SetShift(true);
  // The caret stands at the start of the second paragraph, so one step left crosses the break to
  // the end of "ab", offset 2.
  box.LineLeft();
  // Released before the checks, so that later moves in this test do not extend a selection.
  kivtest::SetShift(false);
  EXPECT_EQ(box.Caret(), std::make_pair(0, 2));
  EXPECT_EQ(box.GetSelStartPos().column, 1) << "the anchor stays";

  // 51 pixels hold four characters a line: "abcd", "efgh", "ij".
  TestBox narrow(51, 300);
  narrow.SetText(L"abcdefghij");
  // Offset 4 is both the end of "abcd" and the start of "efgh". PutCaret takes just a paragraph
  // and an offset and could not tell the two apart, so the line is given outright.
  tagTEXTCHARPOS start{0, 0, 1, 0};
  narrow.SetSelStart(&start);
  narrow.SetSelEnd(&start);
  narrow.LineUp();
  EXPECT_EQ(narrow.GetSelEndPos().line, 0);
  EXPECT_EQ(narrow.GetSelEndPos().column, 0);
  // Offset 9 lies between "i" and "j", column 1 of the third line. One line up that is column 1 of
  // "efgh", 10 pixels in.
  narrow.PutCaret(0, 9);
  narrow.LineUp();
  EXPECT_EQ(narrow.GetSelEndPos().line, 1);
  EXPECT_EQ(narrow.GetSelEndPos().column, 1);
  EXPECT_EQ(narrow.GetSelEndPos().x, 10);
}

TEST(TextBoxEditing, SelectAllAndDoubleClickSelectTheirRange) {
  TestBox box(51, 60);
  box.SetAttribute(L"vscrollbar", L"true");
  box.SetText(L"abcdefghij\r\nxy\r\nlast line");
  box.OnSelectAll();
  // The selected text joins the paragraphs with CR LF, the same breaks it was set with.
  EXPECT_EQ(box.GetCurSelText(), CKivString(L"abcdefghij\r\nxy\r\nlast line"));
  EXPECT_EQ(box.GetVertScrollBar()->GetScrollPos(), box.GetVertScrollBar()->GetScrollRange());
  // Makes the comparison above count: with nothing to scroll, position and range would both be 0.
  EXPECT_GT(box.GetVertScrollBar()->GetScrollRange(), 0);

  TestBox lines(51, 300);
  lines.SetText(L"abcdefghij");
  tagUIEVENT down = {};
  const int height = lines.GetTextLineHeight();
  // The padding of 3 plus one and a half lines puts the point in the middle of the second wrapped
  // line.
  down.point = {20, 3 + height + height / 2};
  lines.OnLButtonDown(down.point);
  lines.OnMouseDoubleClick(down.point);
  // A double click takes the wrapped line under the pointer, not the whole paragraph.
  EXPECT_STREQ(lines.GetCurSelText(), L"efgh");
}

TEST(TextBoxEditing, TheLimitStopsTypingWithoutMovingTheCaret) {
  TestBox box;
  box.SetText(L"abc");
  box.SetLimitText(3);
  box.PutCaret(0, 1);
  // The character is taken as handled even though the full box inserts nothing.
  EXPECT_TRUE(box.OnChar(L'x'));
  EXPECT_EQ(box.Paragraphs(), Paras{L"abc"});
  EXPECT_EQ(box.Caret(), std::make_pair(0, 1));
  box.SetLimitText(5);
  // Three characters are present and five allowed, so only "12" still fits; the rest is cut off
  // instead of the whole insert being refused.
  box.InsertText(L"123", -1);
  EXPECT_EQ(box.Paragraphs(), Paras{L"a12bc"});
}

TEST(TextBoxEditing, EveryChangingKeyIsReported) {
  struct Case {
    const char* name;
    wchar_t key;
    int paragraph, offset;
    int changes;
  };
  // Joining two paragraphs counts as one change, like removing a character. At either end of the
  // text there is nothing to remove, so no change is expected.
  const Case cases[] = {
      {"Return", VK_RETURN, 0, 1, 1},
      {"Backspace", VK_BACK, 0, 1, 1},
      {"Backspace joining", VK_BACK, 1, 0, 1},
      {"Delete", VK_DELETE, 0, 0, 1},
      {"Delete joining", VK_DELETE, 0, 2, 1},
      {"Backspace at the start", VK_BACK, 0, 0, 0},
      {"Delete at the end", VK_DELETE, 1, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBox box;
    box.SetText(L"ab\r\ncd");
    box.PutCaret(c.paragraph, c.offset);
    // Flag and counter are cleared only after the setup, so that what SetText does to them does
    // not count.
    box.SetModify(false);
    TestBox::s_changes = 0;
    tagUIEVENT event = Key(c.key);
    box.DoEvent(event);
    // The key is taken even where it changes nothing, as with Backspace at the start.
    EXPECT_TRUE(event.handled);
    EXPECT_EQ(TestBox::s_changes, c.changes);
    EXPECT_EQ(box.IsModified(), c.changes > 0);
  }
}

TEST(TextBoxEditing, ReadOnlyBlocksChangesButNotSelection) {
  TestBox box;
  box.SetText(L"ab\r\ncd");
  box.SetReadOnly(true);
  box.Select(0, 1, 1, 1);
  TestBox::s_changes = 0;
  // Return and Backspace have the same value as characters and as virtual keys; 0x2E is the value
  // of VK_DELETE.
  for (wchar_t key : {L'\r', L'\b', L'\x2E'}) {
    tagUIEVENT event = Key(key == L'\x2E' ? VK_DELETE : key);
    box.DoEvent(event);
  }
  tagUIEVENT typed = {};
  typed.type = UIEVENT_CHAR;
  typed.key = L'z';
  box.DoEvent(typed);
  box.InsertText(L"x", -1);
  box.OnPaste();
  EXPECT_EQ(box.Paragraphs(), (Paras{L"ab", L"cd"}));
  EXPECT_EQ(TestBox::s_changes, 0);
  // A read-only box leaves a typed character unhandled as well as ignoring it.
  EXPECT_FALSE(typed.handled);

  box.OnSelectAll();
  // Two letters, the CR LF between the paragraphs and two more letters make 6.
  EXPECT_EQ(box.GetCurSelTextLength(), 6);
  box.HomeLeft();
  EXPECT_EQ(box.Caret(), std::make_pair(0, 0));
  box.LineRight();
  EXPECT_EQ(box.Caret(), std::make_pair(0, 1));
}

// Positions that a narrower layout no longer has, and paragraph indexes outside the text.
TEST(TextBoxEditing, StalePositionsAndOutOfRangeIndexesStayInsideTheText) {
  // Wide enough for all thirty characters on one line, so the caret gets column 30, which no line
  // has once the box is narrowed.
  TestBox box(1000, 300);
  box.SetText(L"abcdefghijklmnopqrstuvwxyz0123");
  box.PutCaret(0, 30);
  ASSERT_EQ(box.GetSelEndPos().column, 30);
  box.SetRect(RECT{0, 0, 116, 300});  // ten characters a line
  // The stored caret still names column 30 of a line that now holds ten characters; the typed one
  // must land at the end of the text all the same.
  box.OnChar(L'!');
  EXPECT_EQ(box.Paragraphs(), Paras{L"abcdefghijklmnopqrstuvwxyz0123!"});
  box.OnKeyBack();
  EXPECT_EQ(box.Paragraphs(), Paras{L"abcdefghijklmnopqrstuvwxyz0123"});
  EXPECT_EQ(box.Caret(), std::make_pair(0, 30));

  TestBox paragraphs;
  paragraphs.SetText(L"mid");
  // An index below the range inserts at the front, and the result is the index the new paragraph
  // got.
  EXPECT_EQ(paragraphs.InsertParagraph(-1, L"first", -1), 0);
  // An index past the end appends. The text brings two paragraphs, and the result, 2, is the index
  // of the first of them.
  EXPECT_EQ(paragraphs.InsertParagraph(99, L"last\r\nend", -1), 2);
  EXPECT_EQ(paragraphs.Paragraphs(), (Paras{L"first", L"mid", L"last", L"end"}));
  EXPECT_LT(paragraphs.GetSelEndPos().paragraph, paragraphs.GetParaCount());
  paragraphs.OnChar(L'!');
  EXPECT_EQ(paragraphs.GetParaCount(), 4);
  // The four paragraphs hold 15 characters, the typed one makes 16, and three breaks of two
  // characters bring it to 22.
  EXPECT_EQ(paragraphs.GetTextLength(), 22);
}

TEST(TextBoxEditing, ReadOnlyBoxTakesNoImeText) {
  TestBox box;
  box.SetText(L"ab");
  box.SetReadOnly(true);
  box.SetModify(false);
  TestBox::s_changes = 0;
  // No key event comes before this, so the refusal has to come from InsertText itself.
  box.InsertText(L"x", -1);
  EXPECT_EQ(box.Paragraphs(), Paras{L"ab"});
  EXPECT_EQ(TestBox::s_changes, 0);
  EXPECT_FALSE(box.IsModified());
}

// ---- the view ----

TEST(TextBoxView, ScrollRangesShareTheBarThickness) {
  struct Case {
    bool autoWrap;
    int textWidth;
    int horizontal, vertical;
  };
  // A 190-pixel line fits the 200-pixel area until the vertical bar takes 16: 190 - 184 leaves 6
  // to scroll. The horizontal bar this calls for then takes 16 from the height, so 300 - 84 is
  // 216. A 180-pixel line fits in 184, needs no second bar, and leaves 300 - 100, or 200. Wrapped
  // text has no horizontal range.
  const Case cases[] = {{false, 190, 6, 216}, {false, 180, 0, 200}, {true, 100, 0, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.textWidth);
    TestBox box(206, 106);  // a 200 x 100 text area inside the padding of 3
    box.SetAttribute(L"vscrollbar", L"true");
    box.SetAttribute(L"hscrollbar", L"true");
    box.GetVertScrollBar()->SetFixedWidth(16);
    box.GetHorzScrollBar()->SetFixedHeight(16);
    box.EnableAutoWrap(c.autoWrap);
    box.SetFixedLineHeight(30);
    // Ten lines of 30 make the text 300 high; the width is one line of textWidth / 10 characters.
    std::wstring text(c.textWidth / 10, L'w');
    for (int i = 0; i < 9; ++i) text += L"\r\nw";
    box.SetText(text.c_str());
    box.RefreshScrollRange();
    EXPECT_EQ(box.GetHorzScrollBar()->GetScrollRange(), c.horizontal);
    EXPECT_EQ(box.GetVertScrollBar()->GetScrollRange(), c.vertical);
  }
}

TEST(TextBoxView, TheViewFollowsTheCaret) {
  // A 200-wide view: 206 minus the padding, no vertical bar.
  struct Case {
    int caretColumn;
    unsigned expected;
  };
  // Column 19 starts at pixel 190, inside the 200-pixel view, and still scrolls by 20, so the view
  // keeps some room beyond the caret. Column 25 gives 60, the full overflow of 26 characters of 10
  // pixels. Column 10 is well inside and needs no scrolling.
  const Case cases[] = {{19, 20}, {25, 60}, {10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caretColumn);
    TestBox box(206, 106);
    box.SetAttribute(L"hscrollbar", L"true");
    box.EnableAutoWrap(false);
    box.SetText(std::wstring(26, L'm').c_str());
    // Each case is measured from the left edge, whatever position the setup left behind.
    box.GetHorzScrollBar()->SetScrollPos(0);
    tagTEXTCHARPOS caret{};
    box.GetCharacterPosition(0, c.caretColumn, &caret);
    box.SetSelEnd(&caret);
    // The expected numbers hold only for a view of exactly this width, so the case ends here if a
    // bar or other padding changed it.
    ASSERT_EQ(box.GetTextViewRect().right - box.GetTextViewRect().left, 200);
    EXPECT_EQ(box.RefreshScrollXPos(), c.expected);
  }

  TestBox box(206, 66);  // a 60-high view: two lines of 30
  box.SetAttribute(L"vscrollbar", L"true");
  box.GetVertScrollBar()->SetFixedWidth(16);
  box.SetFixedLineHeight(30);
  box.SetText(L"0\r\n1\r\n2\r\n3\r\n4\r\n5");
  box.GetVertScrollBar()->SetScrollPos(60);  // lines 2 and 3 in view
  box.PutCaret(4, 0);
  EXPECT_EQ(box.RefreshScrollYPos(), 90u) << "line 4 becomes the bottom line";
  box.PutCaret(1, 0);
  EXPECT_EQ(box.RefreshScrollYPos(), 30u) << "line 1 becomes the top line";
}

// The wheel scrolls the text when it overflows, a long line sideways when only that overflows.
TEST(TextBoxView, WheelScrollsOnlyWhatOverflows) {
  TestBox box(206, 106);
  box.SetAttribute(L"vscrollbar", L"true");
  box.SetAttribute(L"hscrollbar", L"true");
  box.EnableAutoWrap(false);
  box.SetText(std::wstring(40, L'm').c_str());
  // One line of 400 pixels overflows the width but not the height. With a vertical range the wheel
  // would have the text to scroll, and the sideways case would not be reached.
  ASSERT_EQ(box.GetVertScrollBar()->GetScrollRange(), 0);
  ASSERT_GT(box.GetHorzScrollBar()->GetScrollRange(), 0);
  tagUIEVENT wheel = {};
  wheel.type = UIEVENT_SCROLLWHEEL;
  wheel.wParam = 1;
  box.DoEvent(wheel);
  EXPECT_EQ(box.GetHorzScrollBar()->GetScrollPos(), 10) << "one average character";
  EXPECT_EQ(box.GetVertScrollBar()->GetScrollPos(), 0);
}

namespace {

// Points into the event of the test that sent it, so it may be used only while that event exists.
const POINT* g_reportedPoint = nullptr;
int g_hoverNotes = 0;

bool RecordMouseNotes(void* param) {
  const auto* notify = static_cast<tagUINOTIFY*>(param);
  // For a mouse move wParam carries the address of a POINT, not packed coordinates.
  if (notify->code == UINOTIFY_MOUSEMOVE) g_reportedPoint = reinterpret_cast<const POINT*>(notify->wParam);
  if (notify->code == UINOTIFY_MOUSEENTER || notify->code == UINOTIFY_MOUSELEAVE) ++g_hoverNotes;
  return false;
}

}  // namespace

TEST(TextBoxView, MouseNotesCarryTheEventsPoint) {
  TestBox box;
  box.EnableMousStatusNotify(true);
  box.OnUINotify += &RecordMouseNotes;
  g_hoverNotes = 0;
  tagUIEVENT move = {};
  move.type = UIEVENT_MOUSEMOVE;
  move.point = {40, 20};
  box.DoEvent(move);
  // Compares addresses: the note must hand on the event's own point, not a copy of it.
  EXPECT_EQ(g_reportedPoint, &move.point);
  for (int type : {UIEVENT_MOUSEENTER, UIEVENT_MOUSELEAVE}) {
    tagUIEVENT hover = {};
    hover.type = type;
    box.DoEvent(hover);
    // The hot state goes on with the enter event and off with the leave event.
    EXPECT_EQ(box.IsStatus(UISTATE_HOT), type == UIEVENT_MOUSEENTER);
  }
  EXPECT_EQ(g_hoverNotes, 2);
}

TEST(TextBoxView, DraggingPastTheViewScrollsByThePointersDistance) {
  TestBox box(206, 106);
  box.SetAttribute(L"hscrollbar", L"true");
  box.EnableAutoWrap(false);
  box.SetText(std::wstring(60, L'm').c_str());
  // Without text selection the caret does not pull the view after it: only the drag moves it.
  box.EnableTextSelect(false);
  tagUIEVENT down = {};
  down.type = UIEVENT_BUTTONDOWN;
  // The press is inside the text area; it starts the drag that the moves below continue.
  down.point = {50, 10};
  box.DoEvent(down);
  tagUIEVENT move = {};
  move.type = UIEVENT_MOUSEMOVE;
  // The pointer is 15 pixels past the right edge, and that distance is how far each move scrolls.
  move.point = {box.GetTextViewRect().right + 15, 10};
  box.DoEvent(move);
  EXPECT_EQ(box.GetHorzScrollBar()->GetScrollPos(), 15);
  box.DoEvent(move);
  EXPECT_EQ(box.GetHorzScrollBar()->GetScrollPos(), 30) << "on every move";
  tagUIEVENT up = {};
  up.type = UIEVENT_BUTTONUP;
  box.DoEvent(up);
  // The same point outside the view again: with the button released it must no longer scroll.
  box.DoEvent(move);
  EXPECT_EQ(box.GetHorzScrollBar()->GetScrollPos(), 30) << "no drag once the button is up";
}
