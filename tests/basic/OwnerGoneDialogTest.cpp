// A modal dialog whose owner goes while the dialog is open: whatever ended the owner, and whether
// it sits on the desktop or inside another window (where Windows gives the dialog no owner that it
// would destroy with it), the dialog closes with it as if cancelled, and nothing the user then does
// reaches the owner that went. So do dialogs and pop-ups whose owner control's window goes while
// their parent window stays.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "control/ControlTestSupport.h"
#include "kivlib/basic/ButtonUI.h"
#include "kivlib/control/LinearPanelUI.h"
#include "kivlib/control/KivDialog.h"
#include "kivlib/control/KivPopupWnd.h"
#include "window/KivWndTestSupport.h"

using namespace KivLib;
using kivtest::RecordingControl;
using kivtest::TestContainer;

namespace {

// A window whose root holds the control a window can be given as its owner control. One that
// deletes itself does so once its native window is gone, as the calendar window does; another
// outlives its native window, as a main frame does. Deleted by the program, it leaves its native
// window to the library.
class HostWindow : public CKivWnd {
 public:
  HostWindow(CControlUI* root, bool deletesItself) : m_pRoot(root), m_bDeletesItself(deletesItself) {
    EnableLayeredWindow(false);
  }
  const wchar_t* GetWindowClass() const override { return L"KivTestWindow"; }
  HWND Open(CKivWnd* parent = nullptr, DWORD style = WS_POPUP) {
    return Create(parent, L"host", style, 0, 0, 0, 200, 100);
  }
  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&) override {
    AttachClientUI(m_pRoot);
    m_pRoot = nullptr;
    return 0;
  }
  void OnFinalMessage(HWND) override {
    if (m_bDeletesItself) delete this;
  }

 private:
  CControlUI* m_pRoot;
  bool m_bDeletesItself;
};

// A dialog with the buttons the shipped dialogs name, OK and the cross, one above the other.
class ButtonDialog : public CKivDialog {
 public:
  template <class Owner>
  explicit ButtonDialog(Owner owner) : CKivDialog(nullptr, nullptr, owner) {
    auto* root = new CVertiPanelUI;
    ok = new CButtonUI;
    ok->SetName(L"dlgok");
    cross = new CButtonUI;
    cross->SetName(L"closewindow");
    for (CButtonUI* button : {ok, cross}) {
      button->SetFixedHeight(40);
      root->Add(button);
    }
    AttachClientUI(root);
    m_szInit = {200, 120};
  }
  ~ButtonDialog() override {
    if (IsWindow()) ::DestroyWindow(GetHWND());
  }
  CButtonUI* ok = nullptr;
  CButtonUI* cross = nullptr;
};

LPARAM Centre(const RECT& rect) {
  return MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

void ClickAt(HWND hwnd, LPARAM at) {
  ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, at);
  ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageW(hwnd, WM_LBUTTONUP, 0, at);
}

// The steps the modal loop runs in turn, each from a thread timer it dispatches; a timer message
// comes only when no other message is queued, so each step follows what the one before posted.
std::vector<std::function<void()>>& Steps() {
  static std::vector<std::function<void()>> steps;
  return steps;
}

void CALLBACK RunStep(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  if (Steps().empty()) return;
  std::function<void()> step = Steps().front();
  Steps().erase(Steps().begin());
  if (!Steps().empty()) ::SetTimer(nullptr, 0, 0, RunStep);
  step();
}

enum class Ending { DestroyedFromOutside, DestroyedInItsCall, ClosedFromOutside, ClosedByProgram, Remade };
enum class Use { Pointer, Repaint, Keys, OK, Cross, Escape };

const char* Name(Ending ending) {
  switch (ending) {
    case Ending::DestroyedFromOutside:
      return "destroyed from outside";
    case Ending::DestroyedInItsCall:
      return "destroyed from outside while a call of its own runs";
    case Ending::ClosedFromOutside:
      return "WM_CLOSE from outside";
    case Ending::ClosedByProgram:
      return "Close by the program";
    case Ending::Remade:
      return "remade";
  }
  return "";
}

// Embedded (the host is a child of another window) or on the desktop; owned by a control of the
// host or by the host itself; how the host or its control ended; what the user then does.
class DialogOwnerGoes : public testing::TestWithParam<std::tuple<bool, bool, Ending, Use>> {
 protected:
  void SetUp() override {
    ::LoadLibraryW(L"msimg32.dll");
    ASSERT_TRUE(desktop.Open());
  }
  kivtest::TestWindow desktop;
};

TEST_P(DialogOwnerGoes, TheDialogClosesWithItAsCancelled) {
  const bool embedded = std::get<0>(GetParam());
  const bool byControl = std::get<1>(GetParam());
  const Ending ending = std::get<2>(GetParam());
  const Use use = std::get<3>(GetParam());
  SCOPED_TRACE(std::string(embedded ? "embedded" : "on the desktop") +
               (byControl ? ", control" : ", window") + " owner, " + Name(ending));
  auto* hostRoot = new TestContainer;
  RecordingControl* ownerControl = hostRoot->Add(new RecordingControl(L"owner"));
  auto* host = new HostWindow(hostRoot, true);
  ASSERT_TRUE(embedded ? host->Open(&desktop, WS_CHILD | WS_VISIBLE) : host->Open());
  const HWND hostHwnd = host->GetHWND();
  std::unique_ptr<ButtonDialog> dialog(byControl ? new ButtonDialog(static_cast<CControlUI*>(ownerControl))
                                                 : new ButtonDialog(static_cast<CKivWnd*>(host)));
  ASSERT_NE(dialog->CreateKivDialog(), nullptr);
  const HWND dialogHwnd = dialog->GetHWND();
  // Still open once the owner's ending has run its course; false when the dialog went first.
  bool openAfterEnding = false;
  // Where the buttons are once the loop has shown and laid out the dialog.
  LPARAM okAt = 0, crossAt = 0;
  bool openInTheCall = false;
  Steps() = {[&] {
               okAt = Centre(dialog->ok->GetRect());
               crossAt = Centre(dialog->cross->GetRect());
               switch (ending) {
                 case Ending::DestroyedFromOutside:
                   ::DestroyWindow(hostHwnd);
                   break;
                 case Ending::DestroyedInItsCall: {
                   // As when the dialog runs inside a command of the owner's window: the object
                   // stays until the call returns, its native window does not.
                   CKivWnd::CCallScope call(host);
                   ::DestroyWindow(hostHwnd);
                   openInTheCall = ::IsWindow(dialogHwnd) != FALSE;
                   break;
                 }
                 case Ending::ClosedFromOutside:
                   ::PostMessageW(hostHwnd, WM_CLOSE, 0, 0);
                   break;
                 case Ending::ClosedByProgram:
                   host->Close(UICLOSE_SELF);
                   break;
                 case Ending::Remade:
                   // A control goes when its window's layout is made again; a window object may be
                   // deleted by the program.
                   if (byControl)
                     host->AttachClientUI(new TestContainer);
                   else
                     delete host;
                   break;
               }
             },
             [&] {
               openAfterEnding = ::IsWindow(dialogHwnd) != FALSE;
               // What the user does with a dialog left on the screen.
               switch (use) {
                 case Use::Pointer:
                   ::SendMessageW(dialogHwnd, WM_MOUSEMOVE, 0, okAt);
                   ::SendMessageW(dialogHwnd, WM_MOUSEMOVE, 0, crossAt);
                   break;
                 case Use::Repaint:
                   ::RedrawWindow(dialogHwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
                   break;
                 case Use::Keys:
                   ::SendMessageW(dialogHwnd, WM_KEYDOWN, VK_TAB, 0);
                   ::SendMessageW(dialogHwnd, WM_KEYDOWN, VK_DOWN, 0);
                   break;
                 case Use::OK:
                   ClickAt(dialogHwnd, okAt);
                   break;
                 case Use::Cross:
                   ClickAt(dialogHwnd, crossAt);
                   break;
                 case Use::Escape:
                   ::SendMessageW(dialogHwnd, WM_KEYDOWN, VK_ESCAPE, 0);
                   break;
               }
             },
             [&] {
               // A dialog still open is closed as a user would, and failing that destroyed, so
               // that the loop ends.
               if (::IsWindow(dialogHwnd)) ::SendMessageW(dialogHwnd, WM_KEYDOWN, VK_ESCAPE, 0);
             },
             [&] {
               if (::IsWindow(dialogHwnd)) ::DestroyWindow(dialogHwnd);
             }};
  ASSERT_NE(::SetTimer(nullptr, 0, 0, RunStep), 0u);
  const int result = dialog->ShowModalDialog();
  // The clicks landed on the buttons.
  EXPECT_NE(okAt, crossAt);
  EXPECT_FALSE(openAfterEnding);
  EXPECT_FALSE(openInTheCall);
  // Closed together with its parent by the program's own Close, otherwise cancelled.
  EXPECT_EQ(result, int(ending == Ending::ClosedByProgram ? UICLOSE_WITHPARENT : UICLOSE_CANCEL));
  EXPECT_FALSE(dialog->IsWindow());
  // The steps left once the loop has ended run here, where they find nothing more to do.
  kivtest::PumpUntil([] { return Steps().empty(); });
  kivtest::PumpUntil([&] { return !::IsWindow(hostHwnd) || byControl; });
  if (::IsWindow(hostHwnd)) ::DestroyWindow(hostHwnd);
}

INSTANTIATE_TEST_SUITE_P(
    EveryEnding, DialogOwnerGoes,
    testing::Combine(testing::Bool(), testing::Bool(),
                     testing::Values(Ending::DestroyedFromOutside, Ending::DestroyedInItsCall,
                                     Ending::ClosedFromOutside, Ending::ClosedByProgram, Ending::Remade),
                     testing::Values(Use::Pointer, Use::Repaint, Use::Keys, Use::OK, Use::Cross,
                                     Use::Escape)));

// A window given, as SetOwnerControl allows, a control of one window as its owner and another
// window, or none, as its parent: when the control's window goes, the window the control owns goes
// with it, though its parent stays and Windows, which knows that parent alone as its owner, would
// leave it on the screen. The control's window outlives its native window, as a main frame does,
// and the program keeps the control (its panel does not destroy its children), so that in every
// ending it is the window's going, not the control's, that must end what the control owns.
enum class Kind { ModalDialog, ModelessDialog, Popup };

class OwnerControlsWindowGoes : public testing::TestWithParam<std::tuple<Kind, bool, Ending>> {
 protected:
  void SetUp() override {
    ::LoadLibraryW(L"msimg32.dll");
    ASSERT_TRUE(frame.Open());
  }
  kivtest::TestWindow frame;
};

TEST_P(OwnerControlsWindowGoes, WhatItsControlOwnsClosesWithIt) {
  const Kind kind = std::get<0>(GetParam());
  CKivWnd* parent = std::get<1>(GetParam()) ? &frame : nullptr;
  const Ending ending = std::get<2>(GetParam());
  auto ownerControl = std::make_unique<RecordingControl>(L"owner");
  auto* hostRoot = new CVertiPanelUI;
  hostRoot->EnableAutoDestroy(false);
  hostRoot->Add(ownerControl.get());
  auto* host = new HostWindow(hostRoot, false);
  ASSERT_TRUE(host->Open());
  const HWND hostHwnd = host->GetHWND();
  // The dialog is the test's; the pop-up deletes itself.
  std::unique_ptr<ButtonDialog> dialog;
  CKivWnd* owned = nullptr;
  if (kind == Kind::Popup) {
    owned = new CKivPopupWnd(nullptr, nullptr, nullptr);
    ASSERT_NE(owned->Create(parent, nullptr, WS_POPUP, 0, 0, 0, 80, 40), nullptr);
  } else {
    dialog.reset(parent ? new ButtonDialog(parent) : new ButtonDialog(static_cast<HWND>(nullptr)));
    ASSERT_NE(dialog->CreateKivDialog(), nullptr);
    owned = dialog.get();
  }
  owned->SetOwnerControl(ownerControl.get());
  const HWND ownedHwnd = owned->GetHWND();
  bool openAfterEnding = false;
  Steps() = {[&] {
               switch (ending) {
                 case Ending::ClosedByProgram:
                   host->Close(UICLOSE_SELF);
                   break;
                 case Ending::DestroyedFromOutside:
                   ::DestroyWindow(hostHwnd);
                   break;
                 case Ending::Remade:
                   // The program deletes the window object.
                   delete host;
                   break;
                 default:
                   break;
               }
             },
             [&] {
               openAfterEnding = ::IsWindow(ownedHwnd) != FALSE;
               // A user closes what was left on the screen.
               ::SendMessageW(ownedHwnd, WM_KEYDOWN, VK_ESCAPE, 0);
             },
             [&] {
               if (::IsWindow(ownedHwnd)) ::DestroyWindow(ownedHwnd);
             }};
  ASSERT_NE(::SetTimer(nullptr, 0, 0, RunStep), 0u);
  if (kind == Kind::ModalDialog) {
    EXPECT_EQ(dialog->ShowModalDialog(), int(UICLOSE_CANCEL));
  } else if (kind == Kind::ModelessDialog) {
    dialog->ShowModalessDialog();
  } else {
    POINT at = {0, 0};
    static_cast<CKivPopupWnd*>(owned)->ShowPopupWindow(at);
  }
  kivtest::PumpUntil([] { return Steps().empty(); });
  EXPECT_FALSE(openAfterEnding);
  EXPECT_EQ(ownerControl->Count('N', UINOTIFY_WINDOWCLOSED), 0);
  if (ending != Ending::Remade) delete host;
  // The program takes its control back from the window that went.
  ownerControl->SetManager(nullptr, nullptr);
  ownerControl->SetParent(nullptr);
}

std::string OwnerControlRow(const testing::TestParamInfo<std::tuple<Kind, bool, Ending>>& info) {
  const char* const kinds[] = {"ModalDialog", "ModelessDialog", "Popup"};
  const Ending ending = std::get<2>(info.param);
  return std::string(kinds[int(std::get<0>(info.param))]) +
         (std::get<1>(info.param) ? "_ParentElsewhere_" : "_NoParent_") +
         (ending == Ending::ClosedByProgram        ? "ClosedByProgram"
          : ending == Ending::DestroyedFromOutside ? "DestroyedFromOutside"
                                                   : "Deleted");
}

INSTANTIATE_TEST_SUITE_P(
    EveryEnding, OwnerControlsWindowGoes,
    testing::Combine(testing::Values(Kind::ModalDialog, Kind::ModelessDialog, Kind::Popup), testing::Bool(),
                     testing::Values(Ending::ClosedByProgram, Ending::DestroyedFromOutside, Ending::Remade)),
    OwnerControlRow);

}  // namespace

namespace {

// While the owner is there, the same clicks and keys close the dialog with their own codes: the
// rows above reach the buttons.
TEST(DialogOwnerStays, TheButtonsAndEscapeCloseWithTheirCodes) {
  ::LoadLibraryW(L"msimg32.dll");
  auto* hostRoot = new TestContainer;
  RecordingControl* ownerControl = hostRoot->Add(new RecordingControl(L"owner"));
  kivtest::TestWindow host(hostRoot);
  ASSERT_TRUE(host.Open());
  struct Case {
    Use use;
    int code;
  };
  for (const Case& c : {Case{Use::OK, int(UICLOSE_OK)}, Case{Use::Cross, int(UICLOSE_SELF)},
                        Case{Use::Escape, int(UICLOSE_CANCEL)}}) {
    ButtonDialog dialog(static_cast<CControlUI*>(ownerControl));
    ASSERT_NE(dialog.CreateKivDialog(), nullptr);
    const HWND hwnd = dialog.GetHWND();
    Steps() = {[&] {
                 if (c.use == Use::Escape)
                   ::SendMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
                 else
                   ClickAt(hwnd, Centre((c.use == Use::OK ? dialog.ok : dialog.cross)->GetRect()));
               },
               [&] {
                 if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
               }};
    ASSERT_NE(::SetTimer(nullptr, 0, 0, RunStep), 0u);
    EXPECT_EQ(dialog.ShowModalDialog(), c.code);
    kivtest::PumpUntil([] { return Steps().empty(); });
  }
  EXPECT_EQ(ownerControl->Count('N', UINOTIFY_WINDOWCLOSED), 3);
}

}  // namespace
