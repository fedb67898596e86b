// The select box in a real window under Wine: the press that opens the popup, the popup's size and
// place on the work area, its keys, clicks and wheel, the return of the items after every close,
// filtering by the typed text, and the select's death while its popup is open.
#include <functional>
#include <memory>

#include "collection/MenuTestSupport.h"
#include "collection/SelectTestSupport.h"
#include "kivlib/control/ScrollBarUI.h"
#include "window/TextTestSupport.h"

using namespace KivLib;
using kivtest::CountedItem;
using kivtest::Note;
using kivtest::Selected;
using kivtest::Text;
using Popup = CSelectUI::CSelectDropBoxUI;

namespace {

// Puts a select and a second control into a real window and records its notifications. While the
// popup is open the items belong to the popup's paint manager, and a close gives them back to the
// select. The popup window itself goes later, through the message queue, so tests keep its handle
// and pump before they check that it is gone.
class SelectWindow : public testing::Test {
 protected:
  void SetUp() override {
    // Both counters are static and outlive a test, so the later checks compare with these starting
    // values rather than with zero.
    liveItems = CountedItem::s_live;
    liveBoxes = Popup::GetLiveCount();
    root = new kivtest::TestContainer;
    // The control tree owns both controls. The raw pointers stay valid until the window is reset
    // or a test destroys the control.
    select = root->Add(new CSelectUI);
    other = root->Add(new kivtest::RecordingControl(L"other"));
    window = std::make_unique<kivtest::TestWindow>(root);
    ASSERT_TRUE(window->Open());
    ::SetWindowPos(window->GetHWND(), nullptr, 100, 100, 300, 100, SWP_NOZORDER);
    ASSERT_EQ(select->GetPaintManager(), window->GetPaintManager());
    select->SetRect({10, 20, 210, 50});
    other->SetRect({250, 20, 290, 50});
    window->GetPaintManager()->AddNotifier(&recorder);
  }
  void TearDown() override {
    // The notifier comes off while the paint manager still exists, as the next line destroys it
    // together with the window.
    window->GetPaintManager()->RemoveNotifier(&recorder);
    window.reset();
    // A popup that a test left closing is destroyed by a queued message, so the count can only be
    // checked after this pump.
    kivtest::PumpUntil([this] { return Popup::GetLiveCount() <= liveBoxes; });
    EXPECT_EQ(Popup::GetLiveCount(), liveBoxes);
    EXPECT_EQ(CountedItem::s_live, liveItems);
  }

  // A fixedWidth of 0 leaves the items' own width alone.
  void AddItems(int count, int fixedWidth = 0) {
    for (int i = 0; i < count; ++i) {
      CKivString text;
      text.Format(L"item %d", i);
      auto* item = new CountedItem(text);
      if (fixedWidth) item->SetFixedWidth(fixedWidth);
      // The cast chooses the overload that takes a finished control, not the one that builds an
      // item from text.
      ASSERT_TRUE(select->AddItem(static_cast<CControlUI*>(item)));
    }
  }
  Popup* Open() {
    select->ShowDropBox(true);
    // Null when no popup was opened, hence the assertions after each call.
    return select->GetDropBox();
  }
  static RECT Placed(Popup* popup) { return kivtest::WindowRect(popup->GetHWND()); }
  static std::vector<LONG> Sides(RECT rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }
  // The rectangle of a screen-placed select rectangle; the test window's client starts at (100, 100).
  static std::vector<LONG> Screen(LONG left, LONG top, LONG right, LONG bottom) {
    // For example, the popup under the select at (10, 50, 210, 114) is expected on the screen at
    // (110, 150, 310, 214).
    return {left + 100, top + 100, right + 100, bottom + 100};
  }
  void PumpUntilClosed(HWND hwnd) { kivtest::PumpUntilGone(hwnd); }
  std::vector<Note> Selections() const { return recorder.Of({UINOTIFY_ITEMSELECT}); }
  // What every close leaves behind: the items back in the select, which has the focus and none of
  // the pressed, hot and captured bits.
  void ExpectHandedBack() {
    EXPECT_EQ(select->GetDropBox(), nullptr);
    // The items alive beyond the starting count are those the test added, and each must be back in
    // this panel. A null item left behind by the popup would make the count one too high.
    EXPECT_EQ(select->GetItemPanel()->GetControlCount(), CountedItem::s_live - liveItems);
    for (int i = 0; i < select->GetItemCount(); ++i) {
      EXPECT_EQ(select->GetItemAt(i)->GetPaintManager(), window->GetPaintManager()) << i;
      EXPECT_EQ(select->GetItemAt(i)->GetParent(), select->GetItemPanel()) << i;
    }
    EXPECT_EQ(select->GetStatus() & (UISTATE_PUSHED | UISTATE_HOT | UISTATE_CAPTURED), 0u);
  }

  int liveItems = 0;
  int liveBoxes = 0;
  kivtest::TestContainer* root = nullptr;
  CSelectUI* select = nullptr;
  kivtest::RecordingControl* other = nullptr;
  std::unique_ptr<kivtest::TestWindow> window;
  kivtest::NoteRecorder recorder;
};

TEST_F(SelectWindow, PressOpensThePopupBetweenTwoNotifications) {
  AddItems(3);
  // The point (20, 30) lies inside the select's rectangle of (10, 20, 210, 50).
  tagUIEVENT press = kivtest::MakeEvent(UIEVENT_BUTTONDOWN, {20, 30});
  select->DoEvent(press);
  Popup* popup = select->GetDropBox();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->IsWindow());
  wchar_t name[64] = {};
  ::GetClassNameW(popup->GetHWND(), name, 64);
  EXPECT_EQ(std::wstring(name), L"SelectListBox");
  EXPECT_EQ(
      recorder.Of({UINOTIFY_DROPBOXOPENING, UINOTIFY_DROPBOXOPENED}),
      (std::vector<Note>{{UINOTIFY_DROPBOXOPENING, nullptr, 0, 0}, {UINOTIFY_DROPBOXOPENED, nullptr, 0, 0}}));
  EXPECT_TRUE(select->IsStatus(UISTATE_PUSHED));
  EXPECT_TRUE(select->IsStatus(UISTATE_CAPTURED));
  // This is the change of owner that ExpectHandedBack looks for in reverse.
  EXPECT_EQ(select->GetItemAt(0)->GetPaintManager(), popup->GetPaintManager());

  // A second press shows the same popup again.
  select->DoEvent(press);
  EXPECT_EQ(select->GetDropBox(), popup);
  // Still one, because showing a popup that is already open sends no second notice.
  EXPECT_EQ(recorder.Of({UINOTIFY_DROPBOXOPENED}).size(), 1u);
}

TEST_F(SelectWindow, PopupSizesItselfToTheItems) {
  AddItems(3);
  Popup* popup = Open();
  ASSERT_NE(popup, nullptr);
  // The popup starts at the select's bottom, 50, and takes its width, 10 to 210. Three items need
  // less than the height limit, so it ends at 114.
  EXPECT_EQ(Sides(Placed(popup)), Screen(10, 50, 210, 114));
  HWND first = popup->GetHWND();
  popup->Close(UICLOSE_CANCEL);
  PumpUntilClosed(first);

  // The first three items are removed, so that the ten wide ones alone decide the second size.
  select->RemoveItemAll(true, true);
  AddItems(10, 190);
  popup = Open();
  ASSERT_NE(popup, nullptr);
  ASSERT_NE(popup->GetItemPanel()->GetVertScrollBar(), nullptr);
  EXPECT_EQ(popup->GetItemPanel()->GetVertScrollBar()->GetFixedWidth(), 16);
  // The width is 190 for the items plus 16 for the scroll bar, so 10 + 206 = 216. The height stops
  // at 150, from 50 to 200.
  EXPECT_EQ(Sides(Placed(popup)), Screen(10, 50, 216, 200));
}

TEST_F(SelectWindow, PopupKeepsToTheWorkAreaAndTheOffsets) {
  struct Row {
    const char* name;
    // A coordinate of 0 is not a position: it asks for the window to be put near that edge of the
    // work area.
    POINT window;
    SIZE size;
    SIZE offset;
    int fixedWidth;
    // Centring puts a 100 wide popup around the select's middle, 110, from 60 to 160. The offset
    // of (10, 5) moves the left side to 20 and the top to 55, while the right side stays at 210.
    std::vector<LONG> expected;  // relative to the window's client
  } rows[] = {
      {"negative width centres", {100, 100}, {-1, 150}, {0, 0}, 100, {60, 50, 160, 114}},
      {"offset moves it", {100, 100}, {0, 150}, {10, 5}, 0, {20, 55, 210, 119}},
      {"near the bottom it opens above", {100, 0}, {0, 150}, {0, 0}, 0, {10, -44, 210, 20}},
      {"near the right edge it is right-aligned", {0, 100}, {0, 150}, {0, 0}, 260, {-50, 50, 210, 114}},
  };
  const RECT work = kivtest::WorkArea();
  AddItems(3);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The select then ends 10 short of the work area's right edge. A 260 wide popup starting at 10
    // would end at 270 and stick out, so it ends with the select at 210 and starts at 210 - 260 =
    // -50.
    const LONG x = row.window.x == 0 ? work.right - 220 : row.window.x;
    // The select's bottom is then 10 above the edge, too little for a height of 64. The popup ends
    // at the select's top instead, from 20 - 64 = -44 to 20.
    const LONG y = row.window.y == 0 ? work.bottom - 60 : row.window.y;
    ::SetWindowPos(window->GetHWND(), nullptr, x, y, 300, 100, SWP_NOZORDER);
    // Set again for each row, as the same items are used throughout and would keep the width of
    // the row before.
    for (int i = 0; i < select->GetItemCount(); ++i) select->GetItemAt(i)->SetFixedWidth(row.fixedWidth);
    select->SetDropBoxSize(row.size);
    select->SetDropBoxOffset(row.offset);
    Popup* popup = Open();
    ASSERT_NE(popup, nullptr);
    const RECT placed = Placed(popup);
    EXPECT_EQ(Sides(placed), (std::vector<LONG>{row.expected[0] + x, row.expected[1] + y, row.expected[2] + x,
                                                row.expected[3] + y}));
    HWND hwnd = popup->GetHWND();
    popup->Close(UICLOSE_CANCEL);
    PumpUntilClosed(hwnd);
  }
}

TEST_F(SelectWindow, EveryCloseHandsTheItemsBack) {
  struct Row {
    const char* name;
    std::function<void(Popup*)> close;
    // The index in the select, which does not count the null item.
    int selection;
    std::vector<Note> notes;
  } rows[] = {
      {"escape", [](Popup* p) { ::SendMessageW(p->GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0); }, 0, {}},
      {"return selects the hot item",
       [this](Popup* p) {
         // SetHotItem takes an index of the select, so 2 is also the index that Return selects.
         select->SetHotItem(2);
         ::SendMessageW(p->GetHWND(), WM_KEYDOWN, VK_RETURN, 0);
       },
       2,
       {Selected(2, 0)}},
      {"a click on an item",
       [](Popup* p) {
         // The null item is control 0 of the popup's panel, so control 2 is item 1 of the select.
         // That is why this row expects 1 while the Return row expects 2.
         const RECT item = p->GetItemPanel()->GetControlAt(2, false)->GetRect();
         ::SendMessageW(p->GetHWND(), WM_LBUTTONUP, 0, MAKELPARAM(item.left + 5, item.top + 5));
       },
       1,
       {Selected(1, 0)}},
      {"focus to another window",
       [this](Popup* p) {
         ::SetFocus(p->GetHWND());
         ::SetFocus(window->GetHWND());
       },
       0,
       {}},
  };
  AddItems(4);
  select->EnableNullSelelctItem(true);
  select->SetNullItemText(L"(none)");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from item 0, because two of the rows change the selection. The notes are
    // cleared afterwards, so that a notice from this call is not counted.
    ASSERT_TRUE(select->SetSelItem(0));
    recorder.notes.clear();
    Popup* popup = Open();
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->GetNullItem(), nullptr);
    EXPECT_EQ(popup->GetItemPanel()->GetControlAt(0, false), popup->GetNullItem());
    HWND hwnd = popup->GetHWND();
    row.close(popup);
    PumpUntilClosed(hwnd);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(select->GetCurSel(), row.selection);
    EXPECT_EQ(Selections(), row.notes);
    ExpectHandedBack();
    // The focus is back on the select after a cancel as well as after a choice.
    EXPECT_EQ(window->GetPaintManager()->GetFocus(), select);
  }
  // Moving the items to the popup and back four times must neither copy nor delete them.
  EXPECT_EQ(CountedItem::s_live, liveItems + 4);
}

TEST_F(SelectWindow, WheelAndKeysMoveTheHotItemIntoView) {
  AddItems(20);
  Popup* popup = Open();
  ASSERT_NE(popup, nullptr);
  CPanelUI* panel = popup->GetItemPanel();
  // One notch down moves the hot item by one. With nothing hot at first, seven notches end on item
  // 6.
  for (int i = 0; i < 7; ++i) ::SendMessageW(popup->GetHWND(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
  EXPECT_EQ(select->GetCurHot(), 6);
  EXPECT_EQ(panel->GetScrollPos().cy, 0);
  const RECT view = panel->GetRect();
  // Both rectangles are read while the panel is still unscrolled, as the formula below needs the
  // row's original place.
  const RECT row = panel->GetControlAt(7, false)->GetRect();
  ::SendMessageW(popup->GetHWND(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
  EXPECT_EQ(select->GetCurHot(), 7);
  // Row 7 is the first to pass the lower edge. The scroll covers the part that sticks out plus
  // half the view; a row ending 14 below a view 140 high would give 14 + 70 = 84.
  EXPECT_EQ(panel->GetScrollPos().cy, row.bottom - view.bottom + (view.bottom - view.top) / 2);

  ::SendMessageW(popup->GetHWND(), WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(select->GetCurHot(), 6);
  ::SendMessageW(popup->GetHWND(), WM_KEYDOWN, VK_HOME, 0);
  EXPECT_EQ(select->GetCurHot(), 0);
  EXPECT_EQ(panel->GetScrollPos().cy, 0);
  ::SendMessageW(popup->GetHWND(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  // A notch up on the first item stays there and does not wrap round to the last.
  EXPECT_EQ(select->GetCurHot(), 0);
  // Wheel and keys move the hot item only, so no selection may have been reported.
  EXPECT_TRUE(Selections().empty());
}

TEST_F(SelectWindow, ScrollBarReleaseKeepsThePopupOpen) {
  // Ten items exceed the height limit, which is what brings up the scroll bar.
  AddItems(10);
  Popup* popup = Open();
  ASSERT_NE(popup, nullptr);
  CScrollBarUI* bar = popup->GetItemPanel()->GetVertScrollBar();
  ASSERT_NE(bar, nullptr);
  const RECT place = bar->GetRect();
  ASSERT_GT(place.right, place.left);
  ::SendMessageW(popup->GetHWND(), WM_LBUTTONUP, 0,
                 MAKELPARAM((place.left + place.right) / 2, place.top + 20));
  // Whatever the release posted has run once the queue is drained; a click on an item after it
  // must then be the one thing that chooses and closes.
  kivtest::PumpMessages();
  ASSERT_TRUE(popup->IsWindow());
  EXPECT_EQ(select->GetDropBox(), popup);
  EXPECT_TRUE(Selections().empty());
  const HWND hwnd = popup->GetHWND();
  const RECT item = popup->GetItemPanel()->GetControlAt(1, false)->GetRect();
  ::SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(item.left + 5, item.top + 5));
  PumpUntilClosed(hwnd);
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_EQ(select->GetCurSel(), 1);
  // The click alone selects, from nothing (-1) to item 1; a notice caused by the release on the
  // bar would show up here as well.
  EXPECT_EQ(Selections(), (std::vector<Note>{Selected(1, -1)}));
}

TEST_F(SelectWindow, DownOpensAndF4Opens) {
  AddItems(3);
  for (WPARAM key : {WPARAM(VK_DOWN), WPARAM(VK_F4)}) {
    SCOPED_TRACE(key);
    tagUIEVENT event = kivtest::MakeEvent(UIEVENT_KEYDOWN, {}, 0, wchar_t(key));
    select->DoEvent(event);
    EXPECT_TRUE(event.handled);
    Popup* popup = select->GetDropBox();
    ASSERT_NE(popup, nullptr);
    // Down opens the popup and makes the first item hot, while F4 only opens it.
    EXPECT_EQ(select->GetCurHot(), key == VK_DOWN ? 0 : -1);
    HWND hwnd = popup->GetHWND();
    popup->Close(UICLOSE_CANCEL);
    PumpUntilClosed(hwnd);
  }
}

TEST_F(SelectWindow, TypedTextFiltersThePopup) {
  for (const wchar_t* text : {L"abc", L"Abd", L"xab", L"ab"}) ASSERT_NE(select->AddItem(text, text), nullptr);
  select->SetAttribute(L"labeleditable", L"true");
  select->SetAttribute(L"itemfilterwitheditinput", L"true");
  select->SetAttribute(L"showdropboxwitheditinput", L"true");
  select->EnableNullSelelctItem(true);
  select->SetLabelEditable(true);
  CEditBoxUI* edit = select->GetLabel()->GetEditBox();
  ASSERT_NE(edit, nullptr);
  ::SetFocus(window->GetHWND());
  // Changing the text is enough to open the popup; ShowDropBox is never called here.
  edit->UpdateText(L"ab");
  Popup* popup = select->GetDropBox();
  ASSERT_NE(popup, nullptr);
  EXPECT_NE(::GetFocus(), popup->GetHWND());  // opened without activation
  std::vector<std::wstring> listed;
  for (int i = 0; i < popup->GetItemPanel()->GetControlCount(); ++i)
    listed.push_back(Text(popup->GetItemPanel()->GetControlAt(i, false)->GetText()));
  // The match is on the start of the text and heeds case, so "Abd" and "xab" drop out. The null
  // item stays at the top whatever is typed.
  EXPECT_EQ(listed, (std::vector<std::wstring>{L"<null>", L"abc", L"ab"}));
  EXPECT_EQ(popup->GetItemPanel()->GetControlAt(0, false), popup->GetNullItem());
  // The typed text equals the last item exactly, which selects it. The index 3 counts the full
  // list, not the filtered one, where "ab" stands at 2.
  EXPECT_EQ(select->GetCurSel(), 3);

  // Set-focus on the label ends on the edit box with all its text selected.
  edit->SetSelPos(0, 0);
  select->GetLabel()->SetFocus();
  EXPECT_EQ(window->GetPaintManager()->GetFocus(), edit);
  EXPECT_EQ(edit->GetSelStart(), 0);
  // The selection was emptied just before, so 0 to 2 is the work of this SetFocus call on the
  // label.
  EXPECT_EQ(edit->GetSelEnd(), 2);
}

// Kept outside the test because the callback is a plain function and cannot capture a local.
int g_editTextChanges = 0;
bool CountTextChange(void* notify) {
  if (static_cast<tagUINOTIFY*>(notify)->code == UINOTIFY_TEXTCHANGED) ++g_editTextChanges;
  return false;
}

TEST_F(SelectWindow, TypedCharacterReachesTheEditBoxAndSelects) {
  for (const wchar_t* text : {L"a", L"b"}) ASSERT_NE(select->AddItem(text, text), nullptr);
  select->SetAttribute(L"labeleditable", L"true");
  select->SetLabelEditable(true);
  CEditBoxUI* edit = select->GetLabel()->GetEditBox();
  ASSERT_NE(edit, nullptr);
  // The recorder answers every notification, which would swallow the character before it is typed.
  window->GetPaintManager()->RemoveNotifier(&recorder);
  // The counter outlives a single run of the test, so it is set back before the callback is
  // attached.
  g_editTextChanges = 0;
  edit->OnUINotify += CountTextChange;
  ::SetForegroundWindow(window->GetHWND());
  ::SetFocus(window->GetHWND());
  edit->SetFocus();
  // The character is posted to the window, not to the edit box, so it arrives there only if the
  // paint manager has the box as its focus.
  ASSERT_EQ(window->GetPaintManager()->GetFocus(), edit);
  ::PostMessageW(window->GetHWND(), WM_CHAR, L'b', 0);
  kivtest::PumpMessages();
  EXPECT_EQ(Text(edit->GetText()), L"b");
  EXPECT_EQ(g_editTextChanges, 1);
  // The text "b" equals the second item, so typing it selects index 1.
  EXPECT_EQ(select->GetCurSel(), 1);
  edit->OnUINotify -= CountTextChange;
}

// ---- lifetime ----

TEST_F(SelectWindow, FocusLossReturnsTheItemsAtOnce) {
  AddItems(3);
  // Without this the second control could not take the focus away from the select.
  other->EnableFocused(true);
  Popup* popup = Open();
  ASSERT_NE(popup, nullptr);
  HWND hwnd = popup->GetHWND();
  select->SetFocus();
  // The focus moves between two controls of the same window, so the select has to react to its own
  // loss of focus.
  window->GetPaintManager()->SetFocus(other, false);
  // Checked before any pumping: the select lets go of the popup and has its items back at once,
  // while the popup's window may still exist.
  EXPECT_EQ(select->GetDropBox(), nullptr);
  for (int i = 0; i < select->GetItemCount(); ++i)
    EXPECT_EQ(select->GetItemAt(i)->GetPaintManager(), window->GetPaintManager()) << i;
  PumpUntilClosed(hwnd);
  EXPECT_FALSE(::IsWindow(hwnd));
  ExpectHandedBack();

  kivtest::TextSurface surface(300, 100);
  // The select is painted with the returned items before it opens again, and the second popup must
  // then receive them as the first did.
  select->Paint(&surface, {0, 0, 300, 100}, true, nullptr);
  popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(select->GetItemAt(0)->GetPaintManager(), popup->GetPaintManager());
  hwnd = popup->GetHWND();
  popup->Close(UICLOSE_CANCEL);
  PumpUntilClosed(hwnd);
  ExpectHandedBack();
}

TEST_F(SelectWindow, DeletingTheSelectLeavesThePopupNothingToTouch) {
  AddItems(5);
  // The popup then also holds an item of its own besides the five it has from the select.
  select->EnableNullSelelctItem(true);
  Popup* popup = Open();
  ASSERT_NE(popup, nullptr);
  // Only the handle may be used from here on, because the popup object disappears with its window.
  HWND hwnd = popup->GetHWND();
  // The select dies while its items are still in the open popup, so no ordinary close has handed
  // them back.
  root->Destroy(select);
  select = nullptr;
  PumpUntilClosed(hwnd);
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_EQ(Popup::GetLiveCount(), liveBoxes);
  // All five items must be gone too, each deleted once, although the popup held them when the
  // select died.
  EXPECT_EQ(CountedItem::s_live, liveItems);
}

}  // namespace
