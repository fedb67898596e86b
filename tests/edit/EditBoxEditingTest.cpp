// The edit box without a window: defaults, password mode, the filters and the maximum length,
// the edits with their veto and notifications, keys, the clipboard commands, scrolling and the
// hand-over of the text on focus loss.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "kivlib/control/LinearPanelUI.h"
#include "kivlib/core/Clipboard.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/edit/EditBoxUI.h"
#include "support/TestText.h"

using namespace KivLib;
using kivtest::Text;

namespace {

// Answers chosen notification codes and records every one it sees.
class Answerer : public IUINOTIFY {
 public:
  // Records the code first and then answers. A code without an entry in answers gets false, which
  // lets the control carry on as usual.
  bool HandleNotify(tagUINOTIFY& notify) override {
    seen.push_back(notify.code);
    auto found = answers.find(notify.code);
    return found != answers.end() && found->second;
  }
  int Count(UINT code) const { return int(std::count(seen.begin(), seen.end(), code)); }
  std::map<UINT, bool> answers;
  std::vector<UINT> seen;
};

// A box on a window-less paint manager, so that it measures, notifies and takes events.
struct Box {
  // The notifier is registered before the edit box joins the manager. In the destructor it is
  // removed while all members are still alive; the members then go in reverse order, so the edit
  // box is destroyed before the managers it points to.
  Box() {
    paint.AddNotifier(&notes);
    edit.SetManager(&paint, &resources);
  }
  ~Box() { paint.RemoveNotifier(&notes); }
  // The state goes only into the event. Whether Shift extends a selection is tested through the
  // thread's key state, which ShiftHeld sets.
  void Key(wchar_t key, unsigned short state = 0) {
    tagUIEVENT event = {};
    event.type = UIEVENT_KEYDOWN;
    event.key = key;
    event.keyState = state;
    edit.Event(event);
  }
  void Char(wchar_t ch) {
    tagUIEVENT event = {};
    event.type = UIEVENT_CHAR;
    event.key = ch;
    edit.Event(event);
  }
  // An empty box has a null text, so it is compared with "<null>" in these tests and not with an
  // empty string.
  std::wstring Shown() const { return Text(edit.GetText()); }

  CPaintManager paint;
  CResourceManager resources;
  Answerer notes;
  CEditBoxUI edit;
};

// Holds Shift down for the thread's key state while it lives.
struct ShiftHeld {
  // Saves all 256 key states and changes only Shift. The high bit 0x80 means pressed. Passing
  // false forces Shift up, so a key really held during the run cannot turn a move into a
  // selection.
  explicit ShiftHeld(bool down) {
    ::GetKeyboardState(saved);
    BYTE keys[256];
    ::memcpy(keys, saved, sizeof(keys));
    keys[VK_SHIFT] = down ? 0x80 : 0;
    ::SetKeyboardState(keys);
  }
  ~ShiftHeld() { ::SetKeyboardState(saved); }
  BYTE saved[256];
};

std::wstring ClipboardText() {
  std::wstring text;
  // The marker differs from an empty text, so a clipboard that could not be opened is not mistaken
  // for one without text.
  if (!::OpenClipboard(nullptr)) return L"<closed>";
  // The handle belongs to the clipboard: it is locked, copied from and unlocked, but not freed.
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (auto* locked = static_cast<const wchar_t*>(::GlobalLock(data))) text = locked;
    ::GlobalUnlock(data);
  }
  ::CloseClipboard();
  return text;
}

TEST(EditBoxModel, NewBoxDefaults) {
  CEditBoxUI edit;
  EXPECT_EQ(edit.GetLimitText(), 255);
  EXPECT_EQ(edit.GetCaretWidth(), 1);
  EXPECT_TRUE(edit.IsCaretEnabled());
  EXPECT_TRUE(edit.IsHideSelect());
  EXPECT_EQ(edit.GetTouchKeyboardActivateType(), UITOUCHACTIVATE_GETFOCUS);
  // The top byte is alpha, so the default selection colour is opaque whatever its hue.
  EXPECT_EQ(edit.GetSelBkColor() >> 24, 0xFFu);
  EXPECT_TRUE(edit.IsMouseEnabled());
  EXPECT_EQ(Text(edit.GetClass(0)), L"EditBox");
  EXPECT_EQ(edit.GetInterface(L"EditBox"), static_cast<void*>(&edit));
  // Interface names are matched with case.
  EXPECT_EQ(edit.GetInterface(L"editbox"), nullptr);
  // The keys spelled "keboard" and those spelled "keyboard" each reach their field.
  edit.SetAttribute(L"touchkeboard", L"true");
  edit.SetAttribute(L"touchkeboardcapslock", L"true");
  edit.SetAttribute(L"touchkeyboardlayoutfile", L"keys.xml");
  edit.SetAttribute(L"touchkeyboardtemplate", L"pad");
  edit.SetAttribute(L"touchactivate", L"iconclick");
  EXPECT_TRUE(edit.IsEnableTouchKeyboard());
  EXPECT_TRUE(edit.IsTouchKeyboardCapsLock());
  EXPECT_EQ(Text(edit.GetTouchKeyboardLayoutFile()), L"keys.xml");
  EXPECT_EQ(Text(edit.GetTouchKeyboardLayoutTemplate()), L"pad");
  EXPECT_EQ(edit.GetTouchKeyboardActivateType(), UITOUCHACTIVATE_ICONCLICK);
  // A value that matches no known word is not ignored: it sets the custom type and replaces the
  // icon click set above.
  edit.SetAttribute(L"touchactivate", L"GetFocus");
  EXPECT_EQ(edit.GetTouchKeyboardActivateType(), UITOUCHACTIVATE_CUSTOM);
}

// The box holds two texts: the real one, and the shown one with a mask character for each real
// character. The text attribute reports the real one, while GetText and Copy give the mask.
TEST(EditBoxModel, PasswordMasksTheShownTextOnly) {
  {
    Box box;
    box.edit.SetAttribute(L"password", L"true");
    box.edit.SetAttribute(L"text", L"abc");
    EXPECT_EQ(box.Shown(), L"\x25CF\x25CF\x25CF");
    EXPECT_EQ(Text(box.edit.GetRealText()), L"abc");
    tagUIXVALUE value;
    ASSERT_TRUE(box.edit.GetAttributeValue(L"text", &value));
    EXPECT_EQ(value.type, XVALUE_TEXT);
    EXPECT_EQ(Text(value.text.GetData()), L"abc");
    // The same text again changes nothing, not even the caret.
    box.edit.SetSelPos(1, 1);
    box.edit.SetText(L"abc");
    EXPECT_EQ(box.edit.GetCurSelPos().cy, 1);
    // Copy puts the mask on the clipboard, not the typed text.
    box.edit.SelectAllText();
    box.edit.OnCopy();
    EXPECT_EQ(ClipboardText(), L"\x25CF\x25CF\x25CF");
    // Typing edits the real text.
    box.edit.SetSelPos(3, 3);
    box.Char(L'd');
    EXPECT_EQ(Text(box.edit.GetRealText()), L"abcd");
    EXPECT_EQ(box.Shown(), L"\x25CF\x25CF\x25CF\x25CF");
  }
  {
    Box box;
    box.edit.SetAttribute(L"text", L"abc");
    box.edit.SetAttribute(L"password", L"true");
    // The order of attributes matters: switching password on after the text leaves nothing shown,
    // whereas the block above sets password first and gets the mask.
    EXPECT_EQ(box.Shown(), L"<null>");
    box.edit.SetAttribute(L"password", L"false");  // false does nothing
    EXPECT_TRUE(box.edit.IsPassword());
  }
}

TEST(EditBoxFilters, WhatTypingAndPastingLetIn) {
  struct Case {
    const char* name;
    bool numOnly;
    bool hexOnly;
    const wchar_t* before;
    int caret;
    const wchar_t* inserted;
    const wchar_t* after;
  };
  // A minus is taken only at the start, and nothing may go before it. A zero is refused where it
  // would make "05.2" but allowed for "05" and "0.5". An inserted point is checked against the
  // text already there, not within the inserted piece, so "1.2.3" enters an empty box. Inserted
  // hex starting with 0 needs the x next, so "01" is refused, yet a single typed 0 is fine. With
  // both flags on, the hex rules win.
  const Case cases[] = {
      {"minus into empty", true, false, L"", 0, L"-", L"-"},
      {"second minus", true, false, L"-3", 2, L"-", L"-3"},
      {"digit before minus", true, false, L"-3", 0, L"5", L"-3"},
      {"points compared with the text only", true, false, L"", 0, L"1.2.3", L"1.2.3"},
      {"second point", true, false, L"1.2", 3, L".", L"1.2"},
      {"zero before a whole number", true, false, L"5", 0, L"0", L"05"},
      {"zero before a fraction", true, false, L"5.2", 0, L"0", L"5.2"},
      {"zero before the point", true, false, L".5", 0, L"0", L"0.5"},
      {"zero after the minus, before the point", true, false, L"-.5", 1, L"0", L"-0.5"},
      {"letter", true, false, L"1", 1, L"a", L"1"},
      {"hex with 0x", false, true, L"", 0, L"0x1F", L"0x1F"},
      {"hex with #", false, true, L"", 0, L"#ff", L"#ff"},
      {"hex 01", false, true, L"", 0, L"01", L""},
      {"hex 1x", false, true, L"", 0, L"1x", L""},
      {"hex g", false, true, L"a", 1, L"g", L"a"},
      {"hex digit 0 typed", false, true, L"a", 1, L"0", L"a0"},
      {"both flags: hex rules", true, true, L"", 0, L"#ab", L"#ab"},
      {"both flags: no minus", true, true, L"", 0, L"-", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Box box;
    box.edit.SetNumOnly(c.numOnly);
    box.edit.SetHexOnly(c.hexOnly);
    box.edit.SetText(c.before);
    // The caret is placed after SetText, so each case inserts at exactly its own position.
    box.edit.SetSelPos(c.caret, c.caret);
    box.edit.InsertText(c.inserted);
    // An empty expectation means a null text, which Text writes as "<null>".
    EXPECT_EQ(Text(box.edit.GetText()), *c.after ? std::wstring(c.after) : std::wstring(L"<null>"));
  }
}

// Limit 3 with "12" leaves room for one character, so of "345" only the 3 goes in and the caret
// ends at 3. A limit of 0 lets nothing in, and -1 means no limit: 300 characters pass the default
// of 255.
TEST(EditBoxFilters, MaximumLengthCutsWhatIsInserted) {
  Box box;
  box.edit.SetLimitText(3);
  box.edit.SetText(L"12");
  ::SetClipboardText(nullptr, L"345");
  box.edit.OnPaste();
  EXPECT_EQ(box.Shown(), L"123");
  EXPECT_EQ(box.edit.GetCurSelPos().cy, 3);
  box.edit.InsertText(L"4");
  EXPECT_EQ(box.Shown(), L"123");

  Box none;
  none.edit.SetLimitText(0);
  none.edit.InsertText(L"a");
  EXPECT_EQ(none.Shown(), L"<null>");
  Box unlimited;
  unlimited.edit.SetLimitText(-1);
  unlimited.edit.InsertText(std::wstring(300, L'x').c_str());
  EXPECT_EQ(unlimited.edit.GetTextLength(), 300);
}

// The veto answers with the candidate text it was shown.
std::wstring g_lastCandidate;
bool g_allow = true;
// A plain function, so its answer and what it saw are kept in globals. The test sets g_allow
// before each group of edits and removes the handler at the end.
bool Veto(void* text) {
  g_lastCandidate = static_cast<const wchar_t*>(text);
  return g_allow;
}

// The handler gets the text as it would be after the edit. With 1 to 3 selected in "hello", X
// replaces "el" and the candidate is "hXlo". Until the handler allows it, text, selection and
// notification count must stay as they were.
TEST(EditBoxEditing, VetoKeepsTextCaretAndSelection) {
  Box box;
  box.edit.SetText(L"hello");
  box.edit.SetSelPos(1, 3);
  box.edit.OnTextChanging += Veto;
  g_allow = false;
  box.Char(L'X');
  box.Key(VK_BACK);
  box.Key(VK_DELETE);
  box.edit.OnCut();
  EXPECT_EQ(box.Shown(), L"hello");
  EXPECT_EQ(box.edit.GetCurSelPos().cx, 1);
  EXPECT_EQ(box.edit.GetCurSelPos().cy, 3);
  EXPECT_EQ(box.notes.Count(UINOTIFY_TEXTCHANGED), 0);
  g_allow = true;
  box.Char(L'X');
  EXPECT_EQ(g_lastCandidate, L"hXlo");
  EXPECT_EQ(box.Shown(), L"hXlo");
  EXPECT_EQ(box.notes.Count(UINOTIFY_TEXTCHANGED), 1);
  EXPECT_TRUE(box.edit.IsModify());
  // The caret stands behind the X, so Backspace removes it and "hlo" is left. This second change
  // brings the count to 2.
  box.Key(VK_BACK);
  EXPECT_EQ(box.Shown(), L"hlo");
  EXPECT_EQ(box.notes.Count(UINOTIFY_TEXTCHANGED), 2);
  box.edit.OnTextChanging -= Veto;
}

// A true answer means that the notified code has dealt with the input, so the box skips its own
// handling.
TEST(EditBoxEditing, AnswersToItsNotificationsStopIt) {
  {
    Box box;
    box.notes.answers[UINOTIFY_EDITCHAR] = true;
    box.Char(L'a');
    EXPECT_EQ(box.Shown(), L"<null>");
  }
  {
    // A true answer to 401 hands the key to the base handler: Delete no longer deletes.
    Box box;
    box.edit.SetText(L"ab");
    box.edit.SetSelPos(0, 0);
    box.notes.answers[UINOTIFY_EDITKEYDOWN] = true;
    box.Key(VK_DELETE);
    EXPECT_EQ(box.Shown(), L"ab");
  }
  {
    // Box holds a plain CEditBoxUI, so counting calls of the virtual handler needs a subclass with
    // managers of its own. The first Return reaches the handler, and the second is answered with
    // true and must not raise the count.
    struct ReturnBox : CEditBoxUI {
      bool OnKeyReturn(bool down) override {
        ++returns;
        return CEditBoxUI::OnKeyReturn(down);
      }
      int returns = 0;
    };
    CPaintManager paint;
    CResourceManager resources;
    Answerer notes;
    paint.AddNotifier(&notes);
    ReturnBox edit;
    edit.SetManager(&paint, &resources);
    tagUIEVENT event = {};
    event.type = UIEVENT_KEYDOWN;
    event.key = VK_RETURN;
    edit.Event(event);
    EXPECT_EQ(edit.returns, 1);
    notes.answers[UINOTIFY_EDITRETURN] = true;
    edit.Event(event);
    EXPECT_EQ(edit.returns, 1);
    // The notifier is taken off before the locals are destroyed, as Box does in its destructor.
    paint.RemoveNotifier(&notes);
  }
}

TEST(EditBoxEditing, KeysMoveTheCaretAndShiftSelects) {
  Box box;
  box.edit.SetText(L"abcdef");
  box.edit.SetSelPos(3, 3);
  {
    // The guard lives only for this block, so the old key state is back before the next step.
    // Shift+Left from 3 selects from 2 to 3.
    ShiftHeld shift(true);
    box.Key(VK_LEFT);
  }
  EXPECT_EQ(box.edit.GetSelStart(), 2);
  EXPECT_EQ(box.edit.GetSelEnd(), 3);
  {
    // Home without Shift must drop that selection and put the caret at 0.
    ShiftHeld shift(false);
    box.Key(VK_HOME);
  }
  EXPECT_FALSE(box.edit.HasSelection());
  EXPECT_EQ(box.edit.GetCurSelPos().cy, 0);
  box.Key(VK_END);
  EXPECT_EQ(box.edit.GetCurSelPos().cy, 6);
  // Read only: Backspace and typing do nothing; Cut copies but keeps the text.
  box.edit.SetReadOnly(true);
  box.edit.SelectAllText();
  box.Key(VK_BACK);
  box.Char(L'z');
  // The whole text is selected, so the clipboard receives all of it although nothing is removed.
  box.edit.OnCut();
  EXPECT_EQ(box.Shown(), L"abcdef");
  EXPECT_EQ(ClipboardText(), L"abcdef");
}

TEST(EditBoxEditing, MenuCommandsOnlyWhileItsMenuIsOpen) {
  Box box;
  box.edit.SetText(L"abc");
  box.edit.SetSelPos(0, 0);
  // The first select-all comes while no menu is marked as open and must be ignored. After
  // SetMenuShown(true) the same command works.
  box.edit.Notify(UINOTIFY_MENUCOMMAND, 0, UIEDITBOX_MENU_SELECTALL);
  EXPECT_FALSE(box.edit.HasSelection());
  box.edit.SetMenuShown(true);
  box.edit.Notify(UINOTIFY_MENUCOMMAND, 0, UIEDITBOX_MENU_SELECTALL);
  EXPECT_EQ(box.edit.GetSelEnd(), 3);
  box.edit.Notify(UINOTIFY_MENUCOMMAND, 0, UIEDITBOX_MENU_CUT);
  EXPECT_EQ(box.Shown(), L"<null>");
  EXPECT_EQ(ClipboardText(), L"abc");
  // The commands build on each other: select all, then cut moves "abc" to the clipboard, and paste
  // puts it back into the empty box.
  box.edit.Notify(UINOTIFY_MENUCOMMAND, 0, UIEDITBOX_MENU_PASTE);
  EXPECT_EQ(box.Shown(), L"abc");
  box.edit.SetMenuShown(false);
}

// Ten pixels a character, so that positions follow from indexes.
class MeasuredBox : public CEditBoxUI {
 public:
  // A null text counts as empty, because wcslen must not get a null pointer.
  SIZE MeasureText(const wchar_t* text) override { return {LONG(10 * ::wcslen(text ? text : L"")), 16}; }
  // Follows the current text position, so a scroll also moves the caret in these tests.
  POINT GetCharacterPosition(int index) override { return {GetTextX() + 10 * index, 0}; }
};

// Caret 5 starts at 4 + 50 = 54, in the middle, so nothing moves. Caret 20 starts at 4 + 200 =
// 204; with the text at -96 it lands on 104, the inner right edge (108 - 4). The text "abc" is 30
// wide and fits into 100, so it returns to the left padding of 4.
TEST(EditBoxScrolling, CaretNearAnEdgeMovesTheText) {
  struct Case {
    const char* name;
    const wchar_t* text;
    int textLeft;
    int caret;
    int expectedLeft;
  };
  // Item width 108 with paddings 4: W = 100, L = 4; the right limit is W - L - 4 = 92.
  const Case cases[] = {
      {"inside the middle", L"abcdefghijklmnopqrst", 4, 5, 4},
      {"past 90 percent", L"abcdefghijklmnopqrst", 4, 20, -96},
      {"below 10 percent", L"abcdefghijklmnopqrst", -96, 0, -92},
      {"short text comes back to the left", L"abc", -50, 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPaintManager paint;
    CResourceManager resources;
    MeasuredBox edit;
    edit.SetManager(&paint, &resources);
    edit.SetRect(RECT{0, 0, 108, 20});
    edit.SetText(c.text);
    edit.SetSelPos(c.caret, c.caret);
    // The starting position is set last, so that setting the text or the caret cannot disturb it
    // before RefreshCaretRect does the scrolling under test.
    edit.SetTextPos(c.textLeft, 2);
    edit.RefreshCaretRect();
    EXPECT_EQ(edit.GetTextX(), c.expectedLeft);
  }
}

// Records what is written into it, as the target of a hand-over.
class RecordingBox : public CEditBoxUI {
 public:
  // Records the call before passing it on, so the box still behaves normally. A null value is
  // recorded as "name=".
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override {
    written.push_back(std::wstring(name) + L"=" + (value ? value : L""));
    return CEditBoxUI::SetAttribute(name, value);
  }
  std::vector<std::wstring> written;
};

// Sends the event straight to the control, so no window and no real focus are needed.
void Focus(CControlUI& control, int type) {
  tagUIEVENT event = {};
  event.type = type;
  control.Event(event);
}

TEST(EditBoxHandOver, ChangedTextGoesToTheTargetOnFocusLoss) {
  CPaintManager paint;
  CResourceManager resources;
  {
    RecordingBox self;
    self.SetManager(&paint, &resources);
    self.SetAttribute(L"updateattribute", L"true");
    self.SetAttribute(L"updateattributename", L"text");
    // The two settings above went through the recording SetAttribute themselves and would spoil
    // the check for an empty list.
    self.written.clear();
    // The text at the time of gaining focus is what the later text is compared with. "old" is set
    // before that, so it does not count as a change.
    self.SetText(L"old");
    Focus(self, UIEVENT_SETFOCUS);
    Focus(self, UIEVENT_KILLFOCUS);
    EXPECT_TRUE(self.written.empty());  // unchanged: nothing written
    Focus(self, UIEVENT_SETFOCUS);
    self.UpdateText(L"new");
    Focus(self, UIEVENT_KILLFOCUS);
    // No target control is named here, so the box writes the attribute on itself, and exactly
    // once.
    EXPECT_EQ(self.written, (std::vector<std::wstring>{L"text=new"}));
  }
  {
    // The target is looked up by name below the parent called "host", so both names must be set
    // before focus is lost.
    auto* host = new CHorizPanelUI;
    host->SetName(L"host");
    auto* edit = new CEditBoxUI;
    auto* target = new RecordingBox;
    host->Add(edit);
    host->Add(target);
    host->SetManager(&paint, &resources);
    edit->SetManager(&paint, &resources);
    target->SetManager(&paint, &resources);
    target->SetName(L"target");
    edit->SetAttribute(L"updateattribute", L"true");
    // An attribute other than text shows that the configured name decides what is written on the
    // target.
    edit->SetAttribute(L"updateattributename", L"tooltip");
    edit->SetAttribute(L"updatecontrolname", L"target");
    edit->SetAttribute(L"updatecontrolparent", L"host");
    Focus(*edit, UIEVENT_SETFOCUS);
    edit->UpdateText(L"typed");
    Focus(*edit, UIEVENT_KILLFOCUS);
    EXPECT_EQ(target->written, (std::vector<std::wstring>{L"tooltip=typed"}));
    // The edit box and the target were added to the host, so only the host is deleted. The
    // managers are declared outside this block and outlive all three.
    delete host;
  }
}

}  // namespace
