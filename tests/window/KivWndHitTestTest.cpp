/*
 * Checks how the window turns mouse positions and keys into actions. HitAt sends a screen position
 * and gets a hit code; codes of that kind are then fed to the cursor and caption handlers, which
 * may answer with a system command that CommandWindow collects instead of running. The fixture's
 * panel tree and its size box and caption settings decide the codes. The key test at the end needs
 * no fixture: it fakes the Ctrl state and watches which events reach the default button. The
 * handlers report through their handled argument whether a message is consumed or passed on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "KivWndTestSupport.h"
#include "kivlib/control/LinearPanelUI.h"

using namespace KivLib;
using kivtest::TestWindow;

namespace {

// Keeps the system commands it is sent: DefWindowProcW would start a modal size or move loop.
class CommandWindow : public TestWindow {
 public:
  using TestWindow::TestWindow;
  // Only system commands stop here; other messages take the normal route, so hit testing runs the
  // real code.
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SYSCOMMAND) {
      commands.push_back(wParam);
      return 0;
    }
    return TestWindow::HandleMessage(message, wParam, lParam);
  }
  std::vector<WPARAM> commands;
};

// A window at (100, 100), 300 x 200, with a 4-pixel size box and the whole window as caption.
// Its root, a plain vertical panel, holds one under the other (50 pixels each): a plain panel, a
// plain control, and a panel that scrolls; the last 50 pixels are the root's own.
class HitTestFixture : public testing::Test {
 protected:
  // The tree is complete before the window receives its root, and the layout is set explicitly, so
  // the child positions do not wait for a size or paint message.
  void SetUp() override {
    root_ = new CVertiPanelUI;
    plainPanel_ = new CVertiPanelUI;
    control_ = new CControlUI;
    scrolling_ = new CVertiPanelUI;
    // The casts give the list one element type; with two different pointer types the loop would
    // not compile.
    for (CControlUI* child :
         {static_cast<CControlUI*>(plainPanel_), control_, static_cast<CControlUI*>(scrolling_)}) {
      child->SetFixedHeight(50);
      root_->Add(child);
    }
    // The scroll bar is the only difference from plainPanel_, and it is enough to stop the panel
    // from dragging the window.
    scrolling_->EnableVertScrollBar(true);
    window_ = std::make_unique<CommandWindow>(root_);
    ASSERT_TRUE(window_->Create(nullptr, L"hit", WS_POPUP, 0, 100, 100, 300, 200));
    root_->SetRect(RECT{0, 0, 300, 200});
    RECT box = {4, 4, 4, 4};
    window_->SetSizeBox(box);
    RECT caption = {0, 0, 0, -1};
    window_->SetCaptionRect(caption);
  }
  // Takes screen coordinates. The window is at 100, 100, so a client position is 100 less on both
  // axes.
  LRESULT HitAt(int x, int y) { return window_->SendMessageW(WM_NCHITTEST, 0, MAKELPARAM(x, y)); }

  CVertiPanelUI* root_ = nullptr;
  CVertiPanelUI* plainPanel_ = nullptr;
  CControlUI* control_ = nullptr;
  CVertiPanelUI* scrolling_ = nullptr;
  std::unique_ptr<CommandWindow> window_;
};

}  // namespace

TEST_F(HitTestFixture, BordersSizeAndOnlyPlainPanelsDrag) {
  struct Case {
    int x;
    int y;
    LRESULT hit;
  };
  // Screen y 130, 175, 225 and 275 are client y 30, 75, 125 and 175: one point in each 50-pixel
  // band. For the right border, 398 is client x 298, beyond 300 - 4 = 296. In the last row client
  // x is 4, which is not less than the border of 4, so the point already belongs to the panel.
  const Case cases[] = {
      {102, 102, HTTOPLEFT}, {250, 102, HTTOP},         {398, 102, HTTOPRIGHT},
      {102, 200, HTLEFT},    {398, 200, HTRIGHT},       {102, 298, HTBOTTOMLEFT},
      {250, 298, HTBOTTOM},  {398, 298, HTBOTTOMRIGHT}, {250, 130, HTCAPTION},  // the plain panel
      {250, 175, HTCLIENT},                                                     // the plain control
      {250, 225, HTCLIENT},                                                     // the scrolling panel
      {250, 275, HTCAPTION},                                                    // the root itself
      {104, 130, HTCAPTION},  // on the border's inner edge: comparisons are strict
  };
  for (const Case& c : cases) EXPECT_EQ(HitAt(c.x, c.y), c.hit) << c.x << "," << c.y;

  RECT noBorders = {};
  window_->SetSizeBox(noBorders);
  EXPECT_EQ(HitAt(100, 100), HTCAPTION) << "a border of 0 never matches";
}

// A positive bottom counts from the top of the window, a negative one from its lower edge, and 0
// turns the caption off. With 30, client y 20 is inside and 40 is not. With -60 the caption ends
// at 200 - 60 = 140, so 30 is inside and 175 is not.
TEST_F(HitTestFixture, CaptionBottomDecidesWhereTheCaptionEnds) {
  RECT caption = {0, 0, 0, 30};
  window_->SetCaptionRect(caption);
  EXPECT_EQ(HitAt(250, 120), HTCAPTION);
  EXPECT_EQ(HitAt(250, 140), HTCLIENT);
  caption = {0, 0, 0, 0};
  window_->SetCaptionRect(caption);
  EXPECT_EQ(HitAt(250, 120), HTCLIENT) << "bottom 0 switches dragging off";
  caption = {0, 0, 0, -60};
  window_->SetCaptionRect(caption);
  EXPECT_EQ(HitAt(250, 130), HTCAPTION);
  EXPECT_EQ(HitAt(250, 275), HTCLIENT) << "the root, but below the caption's end 60 above the bottom";

  root_->SetVisible(false);
  caption = {0, 0, 0, -1};
  window_->SetCaptionRect(caption);
  // The point lies on the plain control, which gave HTCLIENT while the root was visible.
  EXPECT_EQ(HitAt(250, 175), HTCAPTION) << "a hidden root drags everywhere";
}

// A sizing code sets a flag along with its cursor. The next HTCLIENT uses the flag up to restore
// the arrow and consumes the message; after that HTCLIENT passes on. HTCAPTION clears the flag
// without restoring anything, which is why the last HTCLIENT is not handled either.
TEST_F(HitTestFixture, CursorsFollowTheSizingCodesAndTheArrowComesBackOnce) {
  auto setCursor = [&](UINT hit) {
    BOOL handled = TRUE;
    window_->OnSetCursor(WM_SETCURSOR, 0, MAKELPARAM(hit, WM_MOUSEMOVE), handled);
    return handled;
  };
  EXPECT_TRUE(setCursor(HitAt(102, 102)));
  EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_SIZENWSE));
  EXPECT_TRUE(setCursor(HTBOTTOM));
  EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_SIZENS));
  EXPECT_TRUE(setCursor(HTCLIENT));
  EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_FALSE(setCursor(HTCLIENT)) << "then the controls choose the cursor";
  EXPECT_TRUE(setCursor(HTLEFT));
  EXPECT_FALSE(setCursor(HTCAPTION)) << "any other code clears the flag and passes on";
  EXPECT_FALSE(setCursor(HTCLIENT));
}

TEST_F(HitTestFixture, SizingPressesBecomeSizeCommandsAndCaptionPressesPassOn) {
  BOOL handled = TRUE;
  window_->OnNcLButtonDown(WM_NCLBUTTONDOWN, HTTOPLEFT, MAKELPARAM(102, 102), handled);
  EXPECT_TRUE(handled);
  window_->OnNcLButtonDown(WM_NCLBUTTONDOWN, HTBOTTOMRIGHT, 0, handled);
  // SC_SIZE is 0xF000, and the low digit is the sizing direction, which equals the hit code minus
  // 9: HTTOPLEFT is 13 and gives 4, HTBOTTOMRIGHT is 17 and gives 8.
  EXPECT_EQ(window_->commands, (std::vector<WPARAM>{0xF004, 0xF008}));
  window_->OnNcLButtonDown(WM_NCLBUTTONDOWN, HTCAPTION, 0, handled);
  EXPECT_FALSE(handled) << "Windows drags a window that is not maximised";

  // Set back to TRUE, since the caption press above left it FALSE and would hide what the double
  // click does.
  handled = TRUE;
  window_->OnNcLButtonDBClick(WM_NCLBUTTONDBLCLK, HTCAPTION, 0, handled);
  EXPECT_FALSE(handled) << "without automaxwindow";
  ASSERT_TRUE(window_->SetAttribute(L"automaxwindow", L"true"));
  handled = TRUE;
  window_->OnNcLButtonDBClick(WM_NCLBUTTONDBLCLK, HTCAPTION, 0, handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(window_->commands.back(), WPARAM(SC_MAXIMIZE));
}

// ShowWindow maximises without a system command, so the command list is still empty when the
// presses begin.
TEST_F(HitTestFixture, AMaximisedWindowNeitherSizesNorDrags) {
  ::ShowWindow(*window_, SW_MAXIMIZE);
  ASSERT_TRUE(::IsZoomed(*window_));
  RECT rc = {};
  ::GetWindowRect(*window_, &rc);
  // One pixel inside the corner would be HTTOPLEFT in a normal window.
  EXPECT_EQ(HitAt(rc.left + 1, rc.top + 1), HTCAPTION);

  BOOL handled = TRUE;
  window_->OnNcLButtonDown(WM_NCLBUTTONDOWN, HTCAPTION, 0, handled);
  EXPECT_TRUE(handled) << "the press is consumed";
  EXPECT_TRUE(window_->commands.empty());

  window_->EnableAutoMaximizeWindow(true);
  window_->OnNcLButtonDBClick(WM_NCLBUTTONDBLCLK, HTCAPTION, 0, handled);
  // The size check shows that the double click sent exactly one command and that the press before
  // it added none.
  ASSERT_EQ(window_->commands.size(), 1u);
  EXPECT_EQ(window_->commands.back(), WPARAM(SC_RESTORE));
}

namespace {

// Sets the keyboard state with Ctrl down or up for one scope.
class CtrlKey {
 public:
  // Saves all 256 key states and changes only Ctrl; the high bit, 0x80, marks a key as down. The
  // destructor puts the whole set back, so scopes can be nested.
  explicit CtrlKey(bool down) {
    ::GetKeyboardState(saved_);
    BYTE keys[256];
    std::memcpy(keys, saved_, sizeof(keys));
    keys[VK_CONTROL] = down ? 0x80 : 0;
    ::SetKeyboardState(keys);
  }
  ~CtrlKey() { ::SetKeyboardState(saved_); }

 private:
  BYTE saved_[256];
};

}  // namespace

namespace {

// Stands in for the button. It copies each event, so the fields can be checked after the handler
// has returned.
class KeyRecorder : public CControlUI {
 public:
  explicit KeyRecorder(const wchar_t* name) { SetName(name); }
  bool Event(tagUIEVENT& event) override {
    events.push_back(event);
    return true;
  }
  std::vector<tagUIEVENT> events;
};

}  // namespace

// Return is consumed only if the switch is on, the named control exists and the combination key,
// when one is set, is down. The value 1 is met here by Ctrl. Each of these conditions is broken in
// turn.
TEST(KivWndKeys, ReturnWithTheComboKeyClicksTheDefaultButton) {
  CVertiPanelUI* root = new CVertiPanelUI;
  KeyRecorder* ok = new KeyRecorder(L"ok");
  root->Add(ok);
  TestWindow window(root);
  ASSERT_TRUE(window.Open());
  for (auto [name, value] : {std::pair{L"defaultreturnkey", L"1"},
                             {L"defaultreturnbutton", L"ok"},
                             {L"defaultreturncombokey", L"1"}})
    ASSERT_TRUE(window.SetAttribute(name, value));
  // Calls the handlers directly, so the faked key state is what they find, and returns whether the
  // key was consumed.
  auto press = [&](UINT message, WPARAM key) {
    BOOL handled = TRUE;
    if (message == WM_KEYDOWN)
      window.OnKeyDown(message, key, 0, handled);
    else
      window.OnKeyUp(message, key, 0, handled);
    return handled;
  };

  {
    CtrlKey ctrl(false);
    EXPECT_FALSE(press(WM_KEYDOWN, VK_RETURN)) << "Return alone passes on";
  }
  CtrlKey ctrl(true);
  EXPECT_FALSE(press(WM_KEYDOWN, VK_SPACE));
  EXPECT_TRUE(ok->events.empty());
  EXPECT_TRUE(press(WM_KEYDOWN, VK_RETURN));
  EXPECT_TRUE(press(WM_KEYUP, VK_RETURN));
  ASSERT_EQ(ok->events.size(), 2u);
  EXPECT_EQ(ok->events[0].type, UIEVENT_KEYDOWN);
  EXPECT_EQ(ok->events[1].type, UIEVENT_KEYUP);
  for (const tagUIEVENT& event : ok->events) {
    EXPECT_EQ(event.key, 13);
    // The event carries no modifier even though Ctrl is down, so the button sees a plain Return.
    EXPECT_EQ(event.keyState, 0);
    EXPECT_EQ(event.sender, nullptr);
    EXPECT_NE(event.time, 0u);
  }

  window.SetDefaultReturnKeyButtonName(L"missing");
  EXPECT_FALSE(press(WM_KEYDOWN, VK_RETURN)) << "a name the window does not know";
  window.SetDefaultReturnKeyButtonName(L"ok");
  window.SetDefaultReturnComboKey(0);
  {
    // Overrides the outer Ctrl for this block only; when it ends, Ctrl counts as down again.
    CtrlKey noCtrl(false);
    EXPECT_TRUE(press(WM_KEYDOWN, VK_RETURN)) << "no combination key asked for";
  }
  // The name is valid and no combination key is needed any more, so only the switch can make the
  // key pass on.
  window.EnableDefaultReturnKey(false);
  EXPECT_FALSE(press(WM_KEYDOWN, VK_RETURN));
}
