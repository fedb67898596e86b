/*
 * Hand-built events go straight into a control's Event method, and the tests check where each ends
 * up: handled by the control, raised as a notification, or passed on to its event owner. The first
 * half needs no window; most tests there let a control and its owner write to one log and count
 * the entries by kind, code and control. The second half hosts the controls in a real window, so
 * that notifications can reach the window's notifiers and a button release can ask for a popup.
 * Both halves build their events with the same helper.
 */
#include <gtest/gtest.h>

#include <memory>

#include "control/ControlTestSupport.h"
#include "window/KivWndTestSupport.h"

using namespace KivLib;
using kivtest::RecordingControl;
using kivtest::Seen;
using kivtest::TestContainer;
using kivtest::TestWindow;

namespace {

// Fields not set here are zero, so a test that cares about wParam sets it on the returned event.
tagUIEVENT MakeEvent(int type, CControlUI* sender, POINT point = {}) {
  tagUIEVENT event = {};
  event.type = type;
  event.sender = sender;
  event.point = point;
  return event;
}

// A control and the owner its unhandled events go to, sharing one log.
struct OwnedPair {
  OwnedPair() : owner(L"owner", &log), control(L"control", &log) { control.SetEventOwner(&owner); }
  // Adds 1 for an entry whose kind, code and control match together. The tests use 'N' for a
  // raised notification and 'E' for an event that reached a control.
  int Count(char kind, UINT code, CControlUI* who) const {
    int n = 0;
    for (const Seen& seen : log) n += seen.kind == kind && seen.code == code && seen.control == who;
    return n;
  }
  // Declared before the controls, so it is constructed before them and destroyed after them; both
  // are handed its address.
  std::vector<Seen> log;
  RecordingControl owner;
  RecordingControl control;
};

// The answer says whether the delegate took what it was called for: true ends the handling there,
// false lets it go on.
bool AnswerTrue(void*) { return true; }
bool AnswerFalse(void*) { return false; }

}  // namespace

TEST(ControlEvents, MouseStatusNotificationsFollowTheSwitch) {
  struct Case {
    int kind;
    UINT code;
  };
  const Case cases[] = {
      {UIEVENT_BUTTONDOWN, UINOTIFY_MOUSEDOWN},   {UIEVENT_BUTTONUP, UINOTIFY_MOUSEUP},
      {UIEVENT_DBLCLICK, UINOTIFY_MOUSEDBLCLICK}, {UIEVENT_MOUSEENTER, UINOTIFY_MOUSEENTER},
      {UIEVENT_MOUSELEAVE, UINOTIFY_MOUSELEAVE},  {UIEVENT_MOUSEMOVE, UINOTIFY_MOUSEMOVE},
  };
  for (bool notify : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "notify " << notify << ", kind " << c.kind);
      OwnedPair pair;
      pair.control.EnableMousStatusNotify(notify);
      tagUIEVENT event = MakeEvent(c.kind, &pair.control, POINT{3, 4});
      // A marker value: the double click must carry this 9 over into its notification, while the
      // move replaces it with the address of the point.
      event.wParam = 9;
      pair.control.Event(event);
      int raised = 0;
      // Sweeps the whole code range, so a wrong notification raised beside the right one would
      // make the sum 2. This relies on the six codes lying between these two constants.
      for (UINT code = UINOTIFY_MOUSEDOWN; code <= UINOTIFY_MOUSEMOVE; ++code)
        raised += pair.Count('N', code, &pair.control);
      EXPECT_EQ(raised, notify ? 1 : 0);
      EXPECT_EQ(pair.Count('N', c.code, &pair.control), notify ? 1 : 0);
      // Nobody handles the notification here, so the event still goes on to the owner.
      EXPECT_EQ(pair.Count('E', UINT(c.kind), &pair.owner), 1);
      // The notification is expected at index 1, after one earlier entry. Its wParam points into
      // the event passed in, not into a copy, so it is valid no longer than that event.
      if (notify && c.code == UINOTIFY_MOUSEMOVE) {
        EXPECT_EQ(pair.log[1].wParam, reinterpret_cast<WPARAM>(&event.point));
      }
      if (notify && c.code == UINOTIFY_MOUSEDBLCLICK) {
        EXPECT_EQ(pair.log[1].wParam, 9u);
      }
    }
  }
}

TEST(ControlEvents, WithoutMouseInputTheOwnerGetsMouseEventsButFocusStaysHere) {
  struct Case {
    const char* name;
    bool enabled;
    bool mouse;
  };
  const Case cases[] = {{"disabled", false, true}, {"mouse off", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnedPair pair;
    pair.control.Enable(c.enabled);
    pair.control.EnableMouse(c.mouse);
    // The switch is on, so a count of zero below shows that a control without mouse input is
    // passed over before its notification is raised.
    pair.control.EnableMousStatusNotify(true);
    tagUIEVENT move = MakeEvent(UIEVENT_MOUSEMOVE, &pair.control);
    pair.control.Event(move);
    EXPECT_EQ(pair.Count('E', UIEVENT_MOUSEMOVE, &pair.owner), 1);
    EXPECT_EQ(pair.Count('N', UINOTIFY_MOUSEMOVE, &pair.control), 0);

    // Focus is not mouse input: even the disabled control takes it, and the owner hears nothing.
    tagUIEVENT focus = MakeEvent(UIEVENT_SETFOCUS, &pair.control);
    pair.control.Event(focus);
    EXPECT_TRUE(pair.control.IsFocused());
    EXPECT_EQ(pair.Count('E', UIEVENT_SETFOCUS, &pair.owner), 0);
  }
}

// The focused flag stands in for DoEvent having run: it stays false when the delegate answers true
// and is set when the delegate answers false.
TEST(ControlEvents, ADelegateThatTakesTheEventKeepsDoEventAway) {
  struct Case {
    bool (*delegate)(void*);
    bool focused;
  };
  const Case cases[] = {{AnswerTrue, false}, {AnswerFalse, true}};
  for (const Case& c : cases) {
    RecordingControl control;
    control.OnUIEvent += c.delegate;
    tagUIEVENT focus = MakeEvent(UIEVENT_SETFOCUS, &control);
    control.Event(focus);
    EXPECT_EQ(control.IsFocused(), c.focused);
  }
}

TEST(ControlEvents, TimersNotifyOnlyForTheirOwnControl) {
  OwnedPair pair;
  tagUIEVENT own = MakeEvent(UIEVENT_TIMER, &pair.control);
  own.wParam = 12;
  pair.control.Event(own);
  ASSERT_EQ(pair.Count('N', UINOTIFY_TIMER, &pair.control), 1);
  EXPECT_EQ(pair.log[1].wParam, 12u);
  EXPECT_EQ(pair.Count('E', UIEVENT_TIMER, &pair.owner), 0);

  // Same receiver, but the sender is now the owner. The control must raise nothing, so its count
  // stays at 1, and must pass the event on.
  tagUIEVENT other = MakeEvent(UIEVENT_TIMER, &pair.owner);
  pair.control.Event(other);
  EXPECT_EQ(pair.Count('N', UINOTIFY_TIMER, &pair.control), 1);
  EXPECT_EQ(pair.Count('E', UIEVENT_TIMER, &pair.owner), 1);
}

TEST(ControlEvents, AMovableFloatIsDraggedFromPressToRelease) {
  OwnedPair pair;
  pair.control.EnableFloat(true);
  pair.control.SetFloatMoveType(BYTE(1));
  tagUIEVENT down = MakeEvent(UIEVENT_BUTTONDOWN, &pair.control, POINT{5, 5});
  pair.control.Event(down);
  EXPECT_TRUE(pair.control.IsStatus(UISTATE_CAPTURED));
  tagUIEVENT move = MakeEvent(UIEVENT_MOUSEMOVE, &pair.control, POINT{8, 9});
  pair.control.Event(move);
  tagUIEVENT up = MakeEvent(UIEVENT_BUTTONUP, &pair.control, POINT{8, 9});
  pair.control.Event(up);
  EXPECT_FALSE(pair.control.IsStatus(UISTATE_CAPTURED));

  // Three events give four notifications, and the vector comparison checks their order as well as
  // their number.
  std::vector<UINT> codes;
  for (const Seen& seen : pair.log)
    if (seen.kind == 'N') codes.push_back(seen.code);
  EXPECT_EQ(codes, (std::vector<UINT>{UINOTIFY_FLOATDRAGBEGIN, UINOTIFY_FLOATDRAGMOVING,
                                      UINOTIFY_FLOATDRAGMOVED, UINOTIFY_FLOATDRAGEND}));
  // A move that belongs to a drag is used up by the control.
  EXPECT_EQ(pair.Count('E', UIEVENT_MOUSEMOVE, &pair.owner), 0);
}

namespace {

// Notifications reach the window through a root container in a real window.
class WindowedFixture : public testing::Test {
 protected:
  void SetUp() override {
    root = new TestContainer;
    control = root->Add(new PopupControl);
    owner = root->Add(new RecordingControl(L"owner"));
    window = std::make_unique<TestWindow>(root);
    ASSERT_TRUE(window->Open());
    // Without this registration the window would not be among the notifiers, and its notifications
    // list could not show what was raised.
    window->GetPaintManager()->AddNotifier(window.get());
    control->SetRect({10, 20, 60, 40});
  }

  class PopupControl : public RecordingControl {
   public:
    // Records the point instead of opening anything; true reports the popup as shown.
    bool OnShowPopupWindow(POINT point) override {
      shown.push_back(point);
      return true;
    }
    std::vector<POINT> shown;
  };

  // These pointers do not own their controls. A test that destroys one must reset its pointer, as
  // the owner test does.
  TestContainer* root = nullptr;
  PopupControl* control = nullptr;
  RecordingControl* owner = nullptr;
  std::unique_ptr<TestWindow> window;
};

using ControlNotify = WindowedFixture;
using ControlPopup = WindowedFixture;

}  // namespace

// Owners named in the layout are found in the window's name map. When the named control goes and
// the control that named it stays, its notifications and the mouse events it passes on go where
// they would without an owner, never to the control that went.
TEST_F(ControlNotify, AnOwnerNamedInTheLayoutIsNotAskedOnceItHasGone) {
  control->SetNotifyOwner(L"owner");
  control->SetEventOwner(L"owner");
  ASSERT_EQ(owner, control->GetNotifyOwner());
  ASSERT_EQ(owner, control->GetEventOwner());
  owner->OnUINotify += AnswerTrue;
  window->notifications.clear();
  control->Notify(70, 1, 2);
  EXPECT_EQ(0u, window->notifications.size()) << "the owner took it";

  root->Destroy(owner);
  owner = nullptr;
  EXPECT_EQ(nullptr, control->GetNotifyOwner());
  EXPECT_EQ(nullptr, control->GetEventOwner());
  window->notifications.clear();
  control->Notify(70, 1, 2);
  EXPECT_EQ(1u, window->notifications.size());
  control->EnableMouse(false);
  tagUIEVENT move = MakeEvent(UIEVENT_MOUSEMOVE, control, POINT{15, 25});
  // Nothing is expected after this call: with the mouse off the control passes the move on, and
  // the check is that doing so does not touch the destroyed owner.
  control->Event(move);
}

TEST_F(ControlNotify, ANotificationTheOwnerTakesNeverReachesTheWindow) {
  struct Case {
    bool (*ownerDelegate)(void*);
    size_t windowHears;
  };
  // When the owner's own chain ends unhandled, the window's notifiers are asked by both chains.
  const Case cases[] = {{AnswerTrue, 0}, {AnswerFalse, 2}};
  control->SetNotifyOwner(owner);
  for (const Case& c : cases) {
    // Delegates add up with +=, so without Clear the first case's AnswerTrue would still be
    // attached in the second.
    owner->OnUINotify.Clear();
    owner->OnUINotify += c.ownerDelegate;
    window->notifications.clear();
    control->Notify(70, 1, 2);
    EXPECT_EQ(window->notifications.size(), c.windowHears);
  }
}

TEST_F(ControlPopup, ReleasingInsideOpensThePopupAtTheBottomLeftCorner) {
  struct Case {
    const char* name;
    const wchar_t* align;
    POINT release;
    bool opens;
    bool atOrigin;
  };
  const Case cases[] = {
      {"inside", L"false", {15, 25}, true, false},
      {"inside, aligned", L"true", {15, 25}, true, true},
      {"outside", L"false", {70, 25}, false, false},
  };
  control->SetPopupWindowType(1);
  // Left and bottom of the control's rectangle {10, 20, 60, 40}, turned into screen coordinates
  // because the unaligned popup is given a screen point. The aligned case gets {0, 0} instead.
  POINT corner = {10, 40};
  ::ClientToScreen(window->GetHWND(), &corner);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    control->shown.clear();
    ASSERT_TRUE(control->SetAttribute(L"enablepopupwindowalign", c.align));
    tagUIEVENT up = MakeEvent(UIEVENT_BUTTONUP, control, c.release);
    control->Event(up);
    // Has to be an ASSERT: the lines below read shown[0], which does not exist if the popup was
    // not asked for.
    ASSERT_EQ(control->shown.size(), c.opens ? 1u : 0u);
    if (!c.opens) continue;
    const POINT expected = c.atOrigin ? POINT{0, 0} : corner;
    EXPECT_EQ(control->shown[0].x, expected.x);
    EXPECT_EQ(control->shown[0].y, expected.y);
  }
}
