/*
 * Drives a CPaintManager through window messages and checks which control hears of each input,
 * with which sender and parameters, and what hover, press, focus and capture state remains. Most
 * tests share a fixture whose recording controls append to one log; Send runs a message through
 * the window before returning, and EventsOf picks one control's events out of that log. Tests
 * usually clear the log after their preparation, so that log[0] belongs to the message being
 * tested. Where a test calls HandleMessage or HandlePreMessage directly, the returned bool tells
 * whether the manager took the message or left it to further handling.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "GestureTestSupport.h"
#include "KivWndTestSupport.h"
#include "kivlib/basic/ToolTipWndUI.h"
#include "kivlib/collection/TextBoxUI.h"
#include "kivlib/edit/EditBoxUI.h"
#include "kivlib/edit/RichEditUI.h"
#include "kivlib/edit/TextEditUI.h"

using namespace KivLib;
using kivtest::GestureRecorder;
using kivtest::RecordingControl;
using kivtest::Seen;
using kivtest::TestContainer;
using kivtest::TestWindow;

namespace {

// Packs a point as mouse messages do, x in the low word and y in the high word. The WORD casts
// keep the low 16 bits, so a negative coordinate stays in its own half: At(-1, 5) gives 0xFFFF
// below and 5 above. The caller decides whether the point is in client or screen coordinates, as
// the message requires.
LPARAM At(int x, int y) { return MAKELPARAM(WORD(x), WORD(y)); }

// A recording control that scrolls, so the wheel stops at it.
class ScrollingControl : public RecordingControl {
 public:
  using RecordingControl::RecordingControl;
  bool IsSurportScroll(bool) const override { return true; }
};

// A window over a root container with "a" at (0,0)-(50,50) and "b" at (60,0)-(110,50); the rest
// of the client area is empty.
class InputFixture : public testing::Test {
 protected:
  // The points used throughout depend on these rects: (10,10) falls in a, (70,10) in b and
  // (150,80) in neither. The wheel control gets no rect here, so its test reaches it through the
  // focus and not by position.
  void SetUp() override {
    root = new TestContainer;
    a = root->Add(new RecordingControl(L"a", &log));
    b = root->Add(new RecordingControl(L"b", &log));
    wheel = root->Add(new ScrollingControl(L"wheel", &log));
    window = std::make_unique<TestWindow>(root);
    // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use
    // manager without checking it.
    ASSERT_TRUE(window->Open());
    manager = window->GetPaintManager();
    a->SetRect({0, 0, 50, 50});
    b->SetRect({60, 0, 110, 50});
  }
  // SendMessageW returns only after the window procedure has finished, so whatever the message
  // caused directly is already in the log when this returns.
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendMessageW(window->GetHWND(), message, wParam, lParam);
  }
  // The events (kind and sender) one control received since the log was last cleared.
  std::vector<std::pair<UINT, CControlUI*>> EventsOf(CControlUI* control) const {
    std::vector<std::pair<UINT, CControlUI*>> events;
    // The log also holds notifications, kind 'N', which are left out here. A test that indexes the
    // log directly has to count them as well.
    for (const Seen& seen : log)
      if (seen.kind == 'E' && seen.control == control) events.push_back({seen.code, seen.sender});
    return events;
  }

  // The controls keep a pointer to this vector. Members are destroyed in reverse order, so
  // declaring it before window keeps it alive while the window is torn down.
  std::vector<Seen> log;
  TestContainer* root = nullptr;
  RecordingControl* a = nullptr;
  RecordingControl* b = nullptr;
  ScrollingControl* wheel = nullptr;
  std::unique_ptr<TestWindow> window;
  CPaintManager* manager = nullptr;
};

using PaintManagerInput = InputFixture;

}  // namespace

TEST_F(PaintManagerInput, MovingFromAToBSendsLeaveEnterThenMove) {
  // Gives the manager a hover control first; without one the second move would have nothing to
  // leave.
  Send(WM_MOUSEMOVE, 0, At(10, 10));
  ASSERT_EQ(manager->GetHover(), a);
  log.clear();
  Send(WM_MOUSEMOVE, 0, At(70, 10));
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].control, a);
  EXPECT_EQ(log[0].code, UINT(UIEVENT_MOUSELEAVE));
  // The leave carries the control that takes the hover over. When the pointer leaves the window
  // altogether, this value is 0 instead.
  EXPECT_EQ(log[0].wParam, reinterpret_cast<WPARAM>(b));
  EXPECT_EQ(log[1].control, b);
  EXPECT_EQ(log[1].code, UINT(UIEVENT_MOUSEENTER));
  EXPECT_EQ(log[2].control, b);
  EXPECT_EQ(log[2].code, UINT(UIEVENT_MOUSEMOVE));
  EXPECT_EQ(manager->GetHover(), b);
  EXPECT_EQ(manager->GetLastMousePos().x, 70);

  // The move to (-1, -1) that a leave makes must stay negative and take the hover away.
  Send(WM_MOUSEMOVE, 0, LPARAM(-1));
  // Both halves of LPARAM(-1) are 0xFFFF. Read as unsigned words they would give 65535, so these
  // checks fail if the sign is lost.
  EXPECT_EQ(manager->GetLastMousePos().x, -1);
  EXPECT_EQ(manager->GetLastMousePos().y, -1);
  EXPECT_EQ(manager->GetHover(), nullptr);
}

TEST_F(PaintManagerInput, ADragFollowsThePressedControlByItsCaptureBit) {
  // Expected events as (code, sender) pairs in order of arrival, from the move and the release
  // together.
  struct Case {
    bool captured;
    std::vector<std::pair<UINT, CControlUI*>> toA;
    std::vector<std::pair<UINT, CControlUI*>> toB;
  };
  // The leave names the old hover, the enter the new one; without the capture bit the moves sent
  // to the pressed control name the hover control, with it the pressed control itself.
  const Case cases[] = {
      {false,
       {{UIEVENT_MOUSELEAVE, a}, {UIEVENT_MOUSEMOVE, b}, {UIEVENT_BUTTONUP, a}},
       {{UIEVENT_MOUSEENTER, b}}},
      {true, {{UIEVENT_MOUSEMOVE, a}, {UIEVENT_BUTTONUP, a}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.captured);
    Send(WM_MOUSEMOVE, 0, At(10, 10));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
    ASSERT_EQ(manager->GetPressed(), a);
    // The first argument of SetStatus adds bits and the second removes them; the call at the end
    // of the loop takes this bit off again.
    if (c.captured) a->SetStatus(UISTATE_CAPTURED, 0);
    log.clear();
    // The point lies in b while a is still pressed. Without the bit, the hover passes to b
    // although a goes on receiving the moves; with it, b hears nothing and a is not told of a
    // leave.
    Send(WM_MOUSEMOVE, MK_LBUTTON, At(70, 10));
    // The release also happens over b, yet in both cases it must go to a, the control that was
    // pressed.
    Send(WM_LBUTTONUP, 0, At(70, 10));
    EXPECT_EQ(EventsOf(a), c.toA);
    EXPECT_EQ(EventsOf(b), c.toB);
    EXPECT_EQ(manager->GetPressed(), nullptr);
    EXPECT_FALSE(manager->IsCaptured());
    // Undoes the case: the bit is cleared and the pointer moves to empty space, so the next round
    // does not begin with b as the hover control.
    a->SetStatus(0, UISTATE_CAPTURED);
    Send(WM_MOUSEMOVE, 0, At(150, 80));
  }
}

TEST_F(PaintManagerInput, AClickOnEmptySpaceDropsTheFocus) {
  a->SetFocus();
  ASSERT_EQ(manager->GetFocus(), a);
  // Drops whatever SetFocus logged, so that the indexes below count from the click.
  log.clear();
  Send(WM_LBUTTONDOWN, MK_LBUTTON, At(150, 80));
  // The same loss of focus is logged twice, first as an event to the control and then as a
  // notification. Nothing takes the focus over, so the event's sender and the notification's
  // wParam are both null.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].code, UINT(UIEVENT_KILLFOCUS));
  EXPECT_EQ(log[0].sender, nullptr);
  EXPECT_EQ(log[1].kind, 'N');
  EXPECT_EQ(log[1].code, UINT(UINOTIFY_KILLFOCUS));
  EXPECT_EQ(log[1].wParam, 0u);
  EXPECT_EQ(manager->GetFocus(), nullptr);
  EXPECT_FALSE(a->IsFocused());
}

TEST_F(PaintManagerInput, AClickFocusesAndPressesTheControl) {
  Send(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, At(70, 10));
  EXPECT_EQ(manager->GetFocus(), b);
  EXPECT_EQ(manager->GetPressed(), b);
  EXPECT_TRUE(manager->IsCaptured());
  const auto events = EventsOf(b);
  ASSERT_FALSE(events.empty());
  // Other events may come before the press, since the click also moves the focus, so only the last
  // one is fixed. The next check reads log.back() and thus also requires that nothing at all is
  // logged after the press.
  EXPECT_EQ(events.back().first, UINT(UIEVENT_BUTTONDOWN));
  EXPECT_EQ(log.back().lParam, At(70, 10));
  // Ends the press, so that the fixture is not torn down with the mouse still captured.
  Send(WM_LBUTTONUP, 0, At(70, 10));
}

TEST_F(PaintManagerInput, AKeyUpGoesToTheKeyDownControl) {
  a->SetFocus();
  Send(WM_KEYDOWN, 'X');
  EXPECT_EQ(manager->GetKeyDownControl(), a);
  // Moves the focus between the key's down and up. The release must follow the control remembered
  // at key down and not the one focused now, so b stays silent.
  b->SetFocus();
  log.clear();
  Send(WM_KEYUP, 'X');
  ASSERT_EQ(EventsOf(a).size(), 1u);
  EXPECT_EQ(EventsOf(a)[0].first, UINT(UIEVENT_KEYUP));
  EXPECT_EQ(EventsOf(a)[0].second, nullptr);
  EXPECT_TRUE(EventsOf(b).empty());
  EXPECT_EQ(manager->GetKeyDownControl(), nullptr);
}

TEST_F(PaintManagerInput, OnlyPrintableCharactersBecomeCharacterEvents) {
  struct Case {
    wchar_t key;
    bool character;
  };
  // The first four are control codes that keys also produce as characters. The space is the lowest
  // printable character, and the last entry shows that the test for printable is not limited to
  // ASCII.
  const Case cases[] = {{VK_BACK, false}, {VK_RETURN, false}, {VK_TAB, false}, {VK_ESCAPE, false},
                        {L'a', true},     {L' ', true},       {L'中', true}};
  a->SetFocus();
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.key));
    log.clear();
    Send(WM_KEYDOWN, c.key);
    // SendMessageW bypasses the TranslateMessage step that normally derives WM_CHAR from a key
    // press, so the character is sent by hand between down and up.
    Send(WM_CHAR, c.key);
    Send(WM_KEYUP, c.key);
    std::vector<UINT> expected = {UIEVENT_KEYDOWN, UIEVENT_KEYUP};
    // The character belongs between the two key events: 'a' gives down, char, up, while VK_TAB
    // gives only down, up.
    if (c.character) expected.insert(expected.begin() + 1, UIEVENT_CHAR);
    std::vector<UINT> seen;
    for (const auto& event : EventsOf(a)) seen.push_back(event.first);
    EXPECT_EQ(seen, expected);
  }
}

TEST_F(PaintManagerInput, ARightClickThenTheContextMenuReachTheSameControl) {
  Send(WM_RBUTTONDOWN, MK_RBUTTON, At(10, 10));
  ASSERT_FALSE(EventsOf(a).empty());
  EXPECT_EQ(EventsOf(a).back().first, UINT(UIEVENT_RBUTTONDOWN));
  EXPECT_EQ(manager->GetPressed(), a);
  EXPECT_EQ(manager->GetFocus(), a);
  // WM_CONTEXTMENU carries screen coordinates, so the client point is converted before sending. It
  // differs from the press at (10,10) but is still inside a; the position checks below expect 20
  // and 30, which proves that the manager converts back to client coordinates and stores the new
  // point.
  POINT screen = {20, 30};
  ::ClientToScreen(window->GetHWND(), &screen);
  log.clear();
  Send(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window->GetHWND()), At(screen.x, screen.y));
  ASSERT_EQ(EventsOf(a).size(), 1u);
  EXPECT_EQ(log[0].code, UINT(UIEVENT_CONTEXTMENU));
  EXPECT_EQ(log[0].sender, a);
  // A full pointer: on x86_64 the high half must survive.
  EXPECT_EQ(log[0].lParam, reinterpret_cast<LPARAM>(a));
  EXPECT_EQ(manager->GetLastMousePos().x, 20);
  EXPECT_EQ(manager->GetLastMousePos().y, 30);
  // No button-up was sent here, so it is the context menu itself that ended the press and released
  // the capture.
  EXPECT_EQ(manager->GetPressed(), nullptr);
  EXPECT_FALSE(manager->IsCaptured());
}

// A control whose answer to the context menu runs what a menu or a dialog would: a loop that
// dispatches the messages queued meanwhile.
class LoopingControl : public RecordingControl {
 public:
  using RecordingControl::RecordingControl;
  bool Event(tagUIEVENT& event) override {
    // Read before the base call, which receives the event by non-const reference. The loop runs
    // only after the base has recorded the menu event, so anything dispatched inside it is logged
    // later.
    const bool menu = event.type == UIEVENT_CONTEXTMENU;
    const bool answer = RecordingControl::Event(event);
    if (menu && inLoop) inLoop();
    return answer;
  }
  // Left empty, the control only records. Event tests it first because calling an empty
  // std::function throws.
  std::function<void()> inLoop;
};

// The press ends before its control hears of the context menu, as it does for the button-up. A
// close that comes while the menu's loop runs gives the control no button-up it never made, and
// a press made in that loop is still the window's when the loop returns: its release reaches it.
TEST(PaintManagerContextMenu, ThePressEndsBeforeTheControlHearsOfTheMenu) {
  const struct {
    const char* what;
    bool close;  // else a press on b comes in the loop
  } cases[] = {{"a close comes in the menu's loop", true}, {"a press comes in the menu's loop", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the window so that it outlives the controls, which write to it through a
    // pointer.
    std::vector<Seen> log;
    auto* root = new TestContainer;
    auto* a = root->Add(new LoopingControl(L"a", &log));
    auto* b = root->Add(new RecordingControl(L"b", &log));
    TestWindow window(root);
    ASSERT_TRUE(window.Open());
    ::ShowWindow(window.GetHWND(), SW_SHOWNOACTIVATE);
    a->SetRect({0, 0, 50, 50});
    b->SetRect({60, 0, 110, 50});
    const HWND hwnd = window.GetHWND();
    // Posting leaves the message in the queue, and PumpMessages then dispatches it while the
    // manager is still inside its own handling of WM_CONTEXTMENU. Sending it directly would not
    // pass through a nested message loop. The reference captures are valid because the lambda is
    // only run within this iteration.
    a->inLoop = [&] {
      if (c.close) {
        ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
      } else {
        ::PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, At(70, 10));
      }
      kivtest::PumpMessages();
    };
    ::SendMessageW(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, At(10, 10));
    POINT screen = {10, 10};
    ::ClientToScreen(hwnd, &screen);
    ::SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), At(screen.x, screen.y));
    // The right press on a was never followed by WM_RBUTTONUP, so a button-up counted here could
    // only come from the manager ending a press that it should already have forgotten.
    EXPECT_EQ(0, a->Count('E', UIEVENT_BUTTONUP)) << "a button-up the control never made";
    if (c.close) {
      // The nested loop has destroyed the window, so the checks on the second press do not apply.
      EXPECT_FALSE(::IsWindow(hwnd));
      continue;
    }
    CPaintManager* manager = window.GetPaintManager();
    // The press on b began while the menu for a was still being handled. If the manager cleared
    // its press state after the control returned, and not before, it would wipe out b here and the
    // release below would reach nobody.
    EXPECT_EQ(b, manager->GetPressed());
    EXPECT_TRUE(manager->IsCaptured());
    EXPECT_EQ(hwnd, ::GetCapture());
    ::SendMessageW(hwnd, WM_LBUTTONUP, 0, At(70, 10));
    EXPECT_EQ(1, b->Count('E', UIEVENT_BUTTONUP));
    EXPECT_EQ(nullptr, manager->GetPressed());
  }
}

// Over a caption the layout declared, the press comes as WM_NCRBUTTONDOWN. Left to the default
// caption handling, the release was swallowed and no context menu ever came; the press is taken
// here, so the captured release arrives as WM_RBUTTONUP and its default processing raises the menu.
TEST_F(PaintManagerInput, ARightClickOnADeclaredCaptionStillReachesTheControlsContextMenu) {
  // The point lies in a. The non-client press takes it in screen coordinates, while the queued
  // release takes the same point in client coordinates, hence the two forms below.
  POINT screen = {10, 20};
  ::ClientToScreen(window->GetHWND(), &screen);
  // The release is already queued when the press is handled, as it is after a quick click.
  ASSERT_TRUE(::PostMessageW(window->GetHWND(), WM_RBUTTONUP, 0, At(10, 20)));
  EXPECT_EQ(Send(WM_NCRBUTTONDOWN, HTCAPTION, At(screen.x, screen.y)), 0);
  ASSERT_FALSE(EventsOf(a).empty());
  EXPECT_EQ(EventsOf(a).back().first, UINT(UIEVENT_RBUTTONDOWN));
  EXPECT_EQ(manager->GetPressed(), a);
  EXPECT_EQ(::GetCapture(), window->GetHWND());
  log.clear();
  MSG msg;
  // The equal lower and upper bounds take only WM_RBUTTONUP out of the queue. The release posted
  // above has to be still there, which shows that handling the press did not swallow it.
  while (::PeekMessageW(&msg, window->GetHWND(), WM_RBUTTONUP, WM_RBUTTONUP, PM_REMOVE))
    ::DispatchMessageW(&msg);
  // One event in all: the release leads to the context menu and gives the control no button-up of
  // its own.
  ASSERT_EQ(EventsOf(a).size(), 1u);
  EXPECT_EQ(log[0].code, UINT(UIEVENT_CONTEXTMENU));
  EXPECT_EQ(log[0].lParam, reinterpret_cast<LPARAM>(a));
  EXPECT_EQ(manager->GetLastMousePos().x, 10);
  EXPECT_EQ(manager->GetLastMousePos().y, 20);
  EXPECT_EQ(manager->GetPressed(), nullptr);
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(PaintManagerInput, TheWheelGoesToTheFocusWithANullSender) {
  struct Case {
    short delta;
    WPARAM towardsUser;
  };
  // A negative delta means that the wheel turned towards the user and is reported as 1, the other
  // direction as 0.
  const Case cases[] = {{-WHEEL_DELTA, 1}, {WHEEL_DELTA, 0}};
  wheel->SetFocus();
  ASSERT_EQ(manager->GetFocus(), wheel);
  for (const Case& c : cases) {
    log.clear();
    // The signed delta goes into the high word, so -120 travels as 0xFF88 and must be read back as
    // signed for the direction to be right. The control has no rect at the given point; the focus
    // alone makes it the target.
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(c.delta)), At(5, 5));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].control, wheel);
    EXPECT_EQ(log[0].code, UINT(UIEVENT_SCROLLWHEEL));
    EXPECT_EQ(log[0].sender, nullptr);
    EXPECT_EQ(log[0].wParam, c.towardsUser);
  }
  // A focus that cannot scroll, with no scrolling panel above it, gets nothing.
  a->SetFocus();
  log.clear();
  Send(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), At(5, 5));
  EXPECT_TRUE(EventsOf(a).empty());
}

TEST_F(PaintManagerInput, HousekeepingMessagesAnswerAsTheWindowNeeds) {
  // A nonzero answer tells the system that the background needs no further erasing.
  EXPECT_EQ(Send(WM_ERASEBKGND, 0, 0), 1);

  window->notifications.clear();
  // The test window is itself the notifier, and collects what it hears in its notifications list,
  // emptied just above.
  manager->AddNotifier(window.get());
  // Smaller than the 200 by 100 sent next, so the later size check can only pass if the root was
  // really laid out again.
  root->SetRect({0, 0, 50, 50});
  Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(200, 100));
  ASSERT_EQ(window->notifications.size(), 1u);
  EXPECT_EQ(window->notifications[0].code, UINT(UINOTIFY_WINDOWSIZE));
  EXPECT_EQ(window->notifications[0].sender, nullptr);
  // The size is passed on still packed, width in the low word and height in the high word.
  EXPECT_EQ(window->notifications[0].lParam, MAKELPARAM(200, 100));
  // The repaint ran at once: it laid the root out again over the whole client area.
  EXPECT_FALSE(root->IsNeedUpdatePos());
  EXPECT_FALSE(manager->IsNeedUpdatePos());
  EXPECT_EQ(root->GetRect().right, 200);
  EXPECT_EQ(root->GetRect().bottom, 100);
  const RECT invalid = manager->GetInvalidateRect();
  EXPECT_EQ(invalid.right, 200);
  EXPECT_EQ(invalid.bottom, 100);
}

TEST_F(PaintManagerInput, ClosingLeavesReleasesAndDropsTheFocus) {
  Send(WM_MOUSEMOVE, 0, At(10, 10));
  Send(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
  log.clear();
  // Straight to the manager: the window's default handling would destroy the window.
  LRESULT result = 0;
  manager->HandleMessage(WM_CLOSE, 0, 0, result);
  std::vector<UINT> seen;
  for (const auto& event : EventsOf(a)) seen.push_back(event.first);
  // The order matters: the control loses the hover, then the press, then the focus.
  EXPECT_EQ(seen, (std::vector<UINT>{UIEVENT_MOUSELEAVE, UIEVENT_BUTTONUP, UIEVENT_KILLFOCUS}));
  EXPECT_EQ(manager->GetFocus(), nullptr);
  // Closing tells the control about the leave and the release but keeps the stored hover and
  // pressed controls; only the focus is cleared.
  EXPECT_EQ(manager->GetHover(), a);
  EXPECT_EQ(manager->GetPressed(), a);
  // The manager still holds a as pressed, so an ordinary release ends that press before the
  // fixture goes away.
  Send(WM_LBUTTONUP, 0, At(10, 10));
}

TEST_F(PaintManagerInput, HoverShowsTheTooltipOnceWhenCheckedAndAPressPausesIt) {
  // A visible tip is never shown again for its owner; a hidden one is, unless the owner checks.
  struct Case {
    bool check;
    bool hideBetween;
    // Expected number of showing notifications over both hovers of the case.
    int shows;
  };
  // In the last row the tip is hidden between the hovers and the owner does not check, so both
  // hovers show it and the count is 2. With the check on, the second hover of the same owner is
  // ignored and the count stays 1.
  const Case cases[] = {{true, false, 1}, {false, false, 1}, {true, true, 1}, {false, true, 2}};
  a->SetToolTipText(L"提示");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.check << c.hideBetween);
    a->EnableToolTipHoverChangedCheck(c.check);
    // Each case has to begin without a tip from the one before. The pump handles messages still
    // queued from closing it, and the log is cleared only afterwards.
    manager->CloseToolTip();
    kivtest::PumpMessages();
    log.clear();
    Send(WM_MOUSEHOVER, 0, At(10, 10));
    // The tip fades in on its window's animation timer; its ticks make it visible.
    if (CToolTipWndUI* shown = manager->GetToolTip())
      for (int tick = 0; tick < 12; ++tick) ::SendMessageW(shown->GetHWND(), WM_TIMER, 1, 0);
    if (c.hideBetween) manager->HideToolTip();
    Send(WM_MOUSEHOVER, 0, At(10, 10));
    EXPECT_EQ(a->Count('N', UINOTIFY_TOOLTIPSHOWING), c.shows);
    EXPECT_EQ(manager->GetHover(), a);
  }
  CToolTipWndUI* tip = manager->GetToolTip();
  ASSERT_NE(tip, nullptr);
  // The press is on empty space, not on the tip's owner: any press in the window pauses the tip,
  // and the release resumes it.
  Send(WM_LBUTTONDOWN, MK_LBUTTON, At(150, 80));
  EXPECT_TRUE(tip->IsPaused());
  Send(WM_LBUTTONUP, 0, At(150, 80));
  EXPECT_FALSE(tip->IsPaused());
  manager->CloseToolTip();
  kivtest::PumpMessages();
}

TEST(PaintManagerTab, OnlyTextControlsThatWantTabKeepIt) {
  auto* root = new TestContainer;
  auto* plain = root->Add(new RecordingControl(L"plain"));
  auto* box = root->Add(new CTextBoxUI);
  auto* rich = root->Add(new CRichEditUI);
  auto* editor = root->Add(new CTextEditUI);
  auto* edit = root->Add(new CEditBoxUI);
  TestWindow window(root);
  ASSERT_TRUE(window.Open());
  CPaintManager* manager = window.GetPaintManager();

  struct Case {
    const char* name;
    CControlUI* focus;
    bool wantTab;
    // True means that the manager took the Tab key for moving the focus; false leaves the key to
    // the focused control.
    bool consumed;
  };
  // The want flag is applied only to the text box and the rich edit. In the last two rows it has
  // no effect: the text editor keeps Tab by its own nature, and the edit box gives it up.
  const Case cases[] = {
      {"no focus", nullptr, false, true}, {"plain", plain, false, true},
      {"text box", box, true, false},     {"text box, no want", box, false, true},
      {"rich edit", rich, true, false},   {"text editor", editor, true, false},
      {"edit box", edit, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box->EnableWantTab(c.wantTab);
    rich->SetWantTab(c.wantTab);
    if (c.focus)
      c.focus->SetFocus();
    else
      manager->SetFocus(nullptr, false);
    // Each round sets the focus anew, because a Tab consumed in the round before may have moved
    // it. The check makes sure that the control accepted the focus; otherwise the row would test
    // something else.
    ASSERT_EQ(manager->GetFocus(), c.focus);
    LRESULT result = 0;
    EXPECT_EQ(manager->HandlePreMessage(WM_KEYDOWN, VK_TAB, 0, result), c.consumed);
    // An ordinary key must pass through whatever has the focus, so it is the Tab key alone that is
    // held back here.
    EXPECT_FALSE(manager->HandlePreMessage(WM_KEYDOWN, 'A', 0, result));
  }
  // A hidden text box gives the Tab key up even when it wants it.
  box->EnableWantTab(true);
  box->SetFocus();
  // The same box with the same flag kept Tab in the table above, so being hidden is the only
  // difference.
  box->SetInternalVisible(false);
  LRESULT result = 0;
  EXPECT_TRUE(manager->HandlePreMessage(WM_KEYDOWN, VK_TAB, 0, result));
}

TEST(PaintManagerTab, TabAndShiftTabWalkThePanelsTabGroup) {
  auto* root = new TestContainer;
  root->EnableTabGroup(true);
  auto* first = root->Add(new RecordingControl(L"first"));
  auto* second = root->Add(new RecordingControl(L"second"));
  auto* third = root->Add(new RecordingControl(L"third"));
  first->SetTabIndex(1);
  second->SetTabIndex(2);
  third->SetTabIndex(3);
  TestWindow window(root);
  ASSERT_TRUE(window.Open());
  CPaintManager* manager = window.GetPaintManager();
  LRESULT result = 0;
  BYTE keys[256] = {};
  // Saves the thread's key state, to be put back once Shift has been simulated.
  ASSERT_TRUE(::GetKeyboardState(keys));

  // Starts in the middle, where forward and backward lead to different controls: third one way,
  // first the other.
  second->SetFocus();
  EXPECT_TRUE(manager->HandlePreMessage(WM_KEYDOWN, VK_TAB, 0, result));
  EXPECT_EQ(manager->GetFocus(), third);
  // The end of the outermost group wraps round.
  EXPECT_TRUE(manager->HandlePreMessage(WM_KEYDOWN, VK_TAB, 0, result));
  EXPECT_EQ(manager->GetFocus(), first);

  second->SetFocus();
  BYTE shifted[256];
  ::memcpy(shifted, keys, sizeof(keys));
  // The high bit of an entry marks the key as held down. HandlePreMessage gets no Shift flag in
  // its arguments, so the state has to be set this way.
  shifted[VK_SHIFT] = 0x80;
  ASSERT_TRUE(::SetKeyboardState(shifted));
  EXPECT_TRUE(manager->HandlePreMessage(WM_KEYDOWN, VK_TAB, 0, result));
  ::SetKeyboardState(keys);
  // Without Shift the focus would have gone from second to third.
  EXPECT_EQ(manager->GetFocus(), first);
}

TEST_F(PaintManagerInput, PanGesturesUseTheLookedUpCallsOnly) {
  GestureRecorder recorder;
  // An empty table stands for a system without the gesture calls; both messages must then be left
  // to the default handling.
  CPaintManager::GestureFunctions none = {};
  CPaintManager::SetGestureFunctions(&none);
  LRESULT result = 0;
  EXPECT_FALSE(manager->HandleMessage(WM_GESTURENOTIFY, 0, 0, result));
  EXPECT_FALSE(manager->HandleMessage(WM_GESTURE, 0, 1, result));

  CPaintManager::GestureFunctions recorders = GestureRecorder::All();
  // The setter is static, so the table is not tied to this window's manager. From here on the
  // recorder supplies the gesture data, and the 1 passed as lParam need not be a real gesture
  // handle.
  CPaintManager::SetGestureFunctions(&recorders);
  EXPECT_TRUE(manager->HandleMessage(WM_GESTURENOTIFY, 0, 0, result));
  ASSERT_EQ(recorder.configs.size(), 1u);
  EXPECT_EQ(recorder.configs[0].dwID, DWORD(GID_PAN));
  EXPECT_EQ(recorder.configs[0].dwWant, 6u);
  EXPECT_EQ(recorder.configs[0].dwBlock, 24u);
  EXPECT_EQ(recorder.configCount, 1u);

  recorder.info.dwID = GID_BEGIN;
  EXPECT_TRUE(manager->HandleMessage(WM_GESTURE, 0, 1, result));
  EXPECT_EQ(recorder.infoSize, UINT(sizeof(GESTUREINFO)));
  // Whoever handles WM_GESTURE also has to close its handle, so a handled message counts one
  // close.
  EXPECT_EQ(recorder.closes, 1);
  // A pan with no panel under its start, and any other gesture, go to the default handling.
  recorder.info.dwID = GID_PAN;
  recorder.info.dwFlags = GF_BEGIN;
  EXPECT_FALSE(manager->HandleMessage(WM_GESTURE, 0, 1, result));
  recorder.info.dwID = GID_ZOOM;
  EXPECT_FALSE(manager->HandleMessage(WM_GESTURE, 0, 1, result));
  // Still 1: for the two gestures passed on, the handle must stay open, because the default
  // handling needs it and closes it itself.
  EXPECT_EQ(recorder.closes, 1);
  EXPECT_EQ(recorder.feedbackBegins, 0);
}

namespace {

// A native child that answers the reflected message with its own number.
LRESULT CALLBACK ReflectingChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_USER is 0x0400, so the limit is 0x2000, the offset added to a reflected message.
  // WM_COMMAND, 0x0111, comes back as 0x2111 and is answered with that number, which the test can
  // predict.
  if (message >= WM_USER + 0x1C00) return LRESULT(message);
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

TEST_F(PaintManagerInput, ControlMessagesAreReflectedToTheNativeChild) {
  WNDCLASSW type = {};
  type.lpfnWndProc = ReflectingChildProc;
  type.hInstance = ::GetModuleHandleW(nullptr);
  type.lpszClassName = L"KivReflectingChild";
  ::RegisterClassW(&type);
  const HWND child = ::CreateWindowExW(0, type.lpszClassName, L"", WS_CHILD, 0, 0, 10, 10, window->GetHWND(),
                                       nullptr, type.hInstance, nullptr);
  ASSERT_NE(child, nullptr);
  // WM_NOTIFY names its child in the header's first field, while the other messages in the table
  // carry the child's handle directly in lParam.
  NMHDR header = {child, 1, 0};
  struct Case {
    UINT message;
    LPARAM lParam;
  };
  const Case cases[] = {{WM_COMMAND, reinterpret_cast<LPARAM>(child)},
                        {WM_CTLCOLOREDIT, reinterpret_cast<LPARAM>(child)},
                        {WM_CTLCOLORSTATIC, reinterpret_cast<LPARAM>(child)},
                        {WM_NOTIFY, reinterpret_cast<LPARAM>(&header)}};
  for (const Case& c : cases) {
    LRESULT result = 0;
    EXPECT_TRUE(manager->HandleMessage(c.message, 0, c.lParam, result));
    EXPECT_EQ(result, LRESULT(c.message + 0x2000));
  }
  LRESULT result = 0;
  // A WM_COMMAND with no window in lParam comes from a menu or an accelerator, so there is no
  // child to reflect it to.
  EXPECT_FALSE(manager->HandleMessage(WM_COMMAND, 0, 0, result));
  ::DestroyWindow(child);
}

TEST_F(PaintManagerInput, LeavingTheWindowTakesTheHoverAway) {
  Send(WM_MOUSEMOVE, 0, At(10, 10));
  ASSERT_EQ(manager->GetHover(), a);
  log.clear();
  Send(WM_MOUSELEAVE);
  ASSERT_EQ(EventsOf(a).size(), 1u);
  EXPECT_EQ(log[0].code, UINT(UIEVENT_MOUSELEAVE));
  // Nothing takes the hover over, so the leave names no successor.
  EXPECT_EQ(log[0].wParam, 0u);
  EXPECT_EQ(manager->GetHover(), nullptr);
  EXPECT_EQ(manager->GetLastMousePos().x, -1);
}

namespace {

// Asks for set-cursor events, as controls with their own cursors do.
class CursorControl : public RecordingControl {
 public:
  using RecordingControl::RecordingControl;
  // Adds to the inherited flags, so the control otherwise behaves like the plain one it is
  // compared with.
  UINT GetFlags() const override { return RecordingControl::GetFlags() | UIFLAG_SETCURSOR; }
};

}  // namespace

TEST(PaintManagerCursor, OnlyControlsThatAskGetTheCursorAndNeverWhileCaptured) {
  auto* root = new TestContainer;
  auto* asks = root->Add(new CursorControl(L"asks"));
  auto* plain = root->Add(new RecordingControl(L"plain"));
  TestWindow window(root);
  ASSERT_TRUE(window.Open());
  CPaintManager* manager = window.GetPaintManager();
  ::ShowWindow(window.GetHWND(), SW_SHOWNOACTIVATE);
  asks->SetRect({0, 0, 50, 50});
  plain->SetRect({60, 0, 110, 50});

  struct Case {
    const char* name;
    POINT at;
    bool captured;
    bool answered;
    int events;
  };
  // The captured row uses the same point as the first: the manager still answers the message, but
  // the control is not asked.
  const Case cases[] = {
      {"asks", {10, 10}, false, true, 1},
      {"plain", {70, 10}, false, false, 0},
      {"captured", {10, 10}, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    POINT screen = c.at;
    ::ClientToScreen(window.GetHWND(), &screen);
    // WM_SETCURSOR carries a hit-test code and a mouse message but no position, so the real cursor
    // has to be over the control.
    ASSERT_TRUE(::SetCursorPos(screen.x, screen.y));
    if (c.captured) manager->SetCapture();
    // The recorded events add up over the cases, so each case compares the difference.
    const int before = asks->Count('E', UIEVENT_SETCURSOR);
    LRESULT result = 0;
    const LPARAM hit = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    EXPECT_EQ(manager->HandleMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(window.GetHWND()), hit, result),
              c.answered);
    EXPECT_EQ(asks->Count('E', UIEVENT_SETCURSOR) - before, c.events);
    EXPECT_EQ(plain->Count('E', UIEVENT_SETCURSOR), 0);
    if (c.captured) manager->ReleaseCapture();
  }
  // Outside the client area the window's own cursor handling runs.
  LRESULT result = 0;
  EXPECT_FALSE(manager->HandleMessage(WM_SETCURSOR, 0, MAKELPARAM(HTCAPTION, WM_MOUSEMOVE), result));
}

TEST_F(PaintManagerInput, SystemKeysReachTheFocusWithoutASenderAndGoOn) {
  a->SetFocus();
  log.clear();
  LRESULT result = 0;
  // The control hears of the key, yet the message is not consumed, so the system's own handling of
  // Alt combinations can still follow.
  EXPECT_FALSE(manager->HandlePreMessage(WM_SYSKEYDOWN, 'F', 0, result));
  ASSERT_EQ(EventsOf(a).size(), 1u);
  EXPECT_EQ(log[0].code, UINT(UIEVENT_SYSKEY));
  EXPECT_EQ(log[0].sender, nullptr);
  EXPECT_FALSE(manager->HandlePreMessage(WM_SYSCHAR, 'f', 0, result));
}
