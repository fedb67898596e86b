/*
 * Checks how a dialog decides to close and what it returns. Clicks are passed straight to
 * HandleNotify and keys are sent to the window; an accepted close is posted as WM_CLOSE with a
 * code in wParam, which the tests either take from the queue or let the modal loop handle.
 * TestDialog builds its controls in code, so no layout file is needed, and it is a template
 * because the owner can be a window handle or a control. Each fixture test gets a fresh owner
 * window.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ControlTestSupport.h"
#include "kivlib/control/KivDialog.h"

using namespace KivLib;
using kivtest::PlacedControl;
using kivtest::RecordingControl;
using kivtest::TestContainer;

namespace {

// A control that takes the Return key itself.
class WantsReturn : public RecordingControl {
 public:
  using RecordingControl::RecordingControl;
  // These flags replace those of the base class; UIFLAG_RETURN makes the dialog leave the Return
  // key to this control while it has the focus.
  UINT GetFlags() const override { return UIFLAG_TABSTOP | UIFLAG_RETURN; }
};

// A dialog whose root is built in code and attached before creation, as a layout would be.
template <class Owner>
class TestDialog : public CKivDialog {
 public:
  explicit TestDialog(Owner owner, bool withRoot = true) : CKivDialog(nullptr, nullptr, owner) {
    ++Instances();
    // Without a root there is nothing to show, which is how a test gets a dialog whose creation
    // fails.
    if (!withRoot) return;
    root = new TestContainer;
    input = root->Add(new WantsReturn(L"input"));
    escape = root->Add(new RecordingControl(L"esc"));
    // The root has to be attached before the window is created, because creation would otherwise
    // look for a layout.
    AttachClientUI(root);
    m_szInit = {160, 90};
  }
  ~TestDialog() override {
    // Destroying a window sends it messages, so this is done while the object is still whole,
    // before the base destructors run.
    if (IsWindow()) ::DestroyWindow(GetHWND());
    --Instances();
  }
  bool DoOK() override {
    // Counted before the base call, so 0 means that the dialog never got as far as DoOK.
    ++okCalls;
    return CKivDialog::DoOK();
  }
  static int& Instances() {
    // Each instantiation of the template has its own count, so dialogs owned by controls do not
    // disturb the count of HandleDialog.
    static int count = 0;
    return count;
  }
  TestContainer* root = nullptr;
  WantsReturn* input = nullptr;
  RecordingControl* escape = nullptr;
  int okCalls = 0;
};

using HandleDialog = TestDialog<HWND>;

bool Refuse(void*) { return false; }

// The codes of the WM_CLOSE messages queued for the window, taken out.
std::vector<WPARAM> Closes(HWND hwnd) {
  // Taking the messages out also keeps the dialog open, since a posted WM_CLOSE acts only when it
  // is dispatched.
  std::vector<WPARAM> codes;
  MSG msg;
  while (::PeekMessageW(&msg, hwnd, WM_CLOSE, WM_CLOSE, PM_REMOVE)) codes.push_back(msg.wParam);
  return codes;
}

tagUINOTIFY Click(CControlUI* sender) { return {UINOTIFY_CLICK, sender, 0, {}, 0, 0, nullptr}; }

class Dialog : public testing::Test {
 protected:
  void SetUp() override {
    owner =
        ::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override { ::DestroyWindow(owner); }
  HWND owner = nullptr;
};

}  // namespace

TEST_F(Dialog, ClicksOnTheKnownButtonsClose) {
  struct Case {
    const wchar_t* name;
    int userValue;
    std::vector<WPARAM> expected;
  };
  // Names match without regard to case, as "DlgOK" shows. "dlgclose" closes with the button's user
  // value, here 7, and an unknown name leaves the click unhandled.
  const Case cases[] = {
      {L"DlgOK", 0, {UICLOSE_OK}},
      {L"dlgcancel", 0, {UICLOSE_CANCEL}},
      {L"closewindow", 0, {UICLOSE_SELF}},
      {L"dlgclose", 7, {7}},
      {L"other", 0, {}},
  };
  for (const Case& c : cases) {
    // A new dialog for each case keeps an earlier close from affecting the next one.
    HandleDialog dialog(owner);
    ASSERT_NE(dialog.CreateKivDialog(), nullptr);
    EXPECT_TRUE(dialog.IsCreateOK());
    RecordingControl button(c.name);
    button.SetUserValue(c.userValue);
    tagUINOTIFY click = Click(&button);
    EXPECT_EQ(dialog.HandleNotify(click), !c.expected.empty());
    EXPECT_EQ(Closes(dialog.GetHWND()), c.expected);
  }
}

TEST_F(Dialog, DelegatesDecideOKButCancelClosesAnyway) {
  HandleDialog dialog(owner);
  ASSERT_NE(dialog.CreateKivDialog(), nullptr);
  dialog.OnOK += Refuse;
  dialog.OnCancel += Refuse;
  RecordingControl ok(L"dlgok");
  RecordingControl cancel(L"dlgcancel");
  tagUINOTIFY click = Click(&ok);
  // The click counts as handled even though the refusal stops the close, and DoOK is not reached.
  EXPECT_TRUE(dialog.HandleNotify(click));
  EXPECT_TRUE(Closes(dialog.GetHWND()).empty());
  EXPECT_EQ(dialog.okCalls, 0);
  click = Click(&cancel);
  EXPECT_TRUE(dialog.HandleNotify(click));
  // The cancel delegate refused as well, but its answer does not hold the dialog open.
  EXPECT_EQ(Closes(dialog.GetHWND()), std::vector<WPARAM>{UICLOSE_CANCEL});
}

TEST_F(Dialog, EscapeAndReturnFollowTheirSwitches) {
  struct Case {
    const char* what;
    WPARAM key;
    bool escapeEnabled;
    bool focusWantsReturn;
    std::vector<WPARAM> expected;
  };
  const Case cases[] = {
      {"escape", VK_ESCAPE, true, false, {UICLOSE_CANCEL}},
      {"escape while disabled", VK_ESCAPE, false, false, {}},
      {"return", VK_RETURN, true, false, {UICLOSE_OK}},
      {"return into a control that takes it", VK_RETURN, true, true, {}},
  };
  for (const Case& c : cases) {
    HandleDialog dialog(owner);
    ASSERT_NE(dialog.CreateKivDialog(), nullptr);
    dialog.EnableDefaultEscapeKey(c.escapeEnabled);
    if (c.focusWantsReturn) {
      // Return is judged by the focused control, so the focus must be on the input before the key
      // is sent.
      dialog.input->SetFocus();
      ASSERT_EQ(dialog.GetPaintManager()->GetFocus(), dialog.input);
    }
    dialog.SendMessageW(WM_KEYDOWN, c.key, 0);
    EXPECT_EQ(Closes(dialog.GetHWND()), c.expected) << c.what;
  }
}

TEST_F(Dialog, EscapeButtonGetsTheKeyInsteadOfClosing) {
  HandleDialog dialog(owner);
  ASSERT_NE(dialog.CreateKivDialog(), nullptr);
  dialog.SetDefaultEscapeKeyButtonName(L"esc");
  dialog.SendMessageW(WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(Closes(dialog.GetHWND()).empty());
  // The named control receives the key as an event, and the default cancel does not run as well.
  EXPECT_EQ(dialog.escape->Count('E', UIEVENT_KEYDOWN), 1);
}

TEST_F(Dialog, ModalLoopReturnsTheCloseCodeAndEnablesTheOwner) {
  HandleDialog dialog(owner);
  ASSERT_NE(dialog.CreateKivDialog(), nullptr);
  RecordingControl button(L"dlgclose");
  button.SetUserValue(7);
  tagUINOTIFY click = Click(&button);
  // The close is queued before the loop starts, so ShowModalDialog finds it at once and returns 7
  // instead of waiting for a user.
  dialog.HandleNotify(click);
  EXPECT_EQ(dialog.ShowModalDialog(), 7);
  EXPECT_FALSE(dialog.IsWindow());
  EXPECT_TRUE(::IsWindowEnabled(owner));
}

TEST_F(Dialog, QuitInsideTheLoopEndsItAndStaysQueued) {
  HandleDialog dialog(owner);
  ASSERT_NE(dialog.CreateKivDialog(), nullptr);
  ::PostQuitMessage(5);
  // The loop takes WM_QUIT out to end itself and must post it again, or the program's outer loop
  // would never see it.
  EXPECT_EQ(dialog.ShowModalDialog(), 0);
  EXPECT_TRUE(::IsWindowEnabled(owner));
  MSG msg;
  // Removing the quit message checks its code and keeps it from ending a later loop on this
  // thread.
  ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(Dialog, WithoutLayoutTheModalDialogReturnsMinusOne) {
  const int start = HandleDialog::Instances();
  {
    HandleDialog dialog(owner, false);
    EXPECT_EQ(dialog.ShowModalDialog(), -1);
    EXPECT_FALSE(dialog.IsCreateOK());
    EXPECT_FALSE(dialog.IsWindow());
  }
  // The failed modal call leaves the object to its scope: one construction and one destruction
  // bring the count back.
  EXPECT_EQ(HandleDialog::Instances(), start);
}

TEST_F(Dialog, AlignmentTypeOnePutsTheTopAtTheOwnersBottom) {
  // The control spans 100 to 180 across and 200 to 224 down, so the dialog belongs at (100, 224).
  // Its width stays the initial 160 and does not shrink to the control's 80.
  PlacedControl control(RECT{100, 200, 180, 224});
  TestDialog<CControlUI*> dialog(&control);
  dialog.EnableDialogAlign(true);
  dialog.SetDialogAlignType(1);
  dialog.ShowModalessDialog();
  RECT rc = {};
  ::GetWindowRect(dialog.GetHWND(), &rc);
  EXPECT_EQ(rc.left, 100);
  EXPECT_EQ(rc.top, 224);
  EXPECT_EQ(rc.right - rc.left, 160);
  // Closing tells the owner control once.
  dialog.Close(UICLOSE_SELF);
  EXPECT_EQ(control.Count('N', UINOTIFY_WINDOWCLOSED), 1);
}
