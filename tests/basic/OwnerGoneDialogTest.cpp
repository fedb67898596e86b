// A modal dialog whose owner goes while the dialog is open: whatever ended the owner, and whether
// it sits on the desktop or inside another window (where Windows gives the dialog no owner that it
// would destroy with it), the dialog closes with it as if cancelled, and nothing the user then does
// reaches the owner that went.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "control/ControlTestSupport.h"
#include "kivlib/basic/ButtonUI.h"
#include "kivlib/control/KivDialog.h"
#include "window/KivWndTestSupport.h"

using namespace KivLib;
using kivtest::RecordingControl;
using kivtest::TestContainer;

namespace {

// A window that deletes itself once its native window is gone, as the calendar window does. Its
// root holds the control a dialog can be given as its owner control.
class SelfDeletingHost : public kivtest::TestWindow {
 public:
  explicit SelfDeletingHost(CControlUI* root) : TestWindow(root) {}
  void OnFinalMessage(HWND hwnd) override {
    TestWindow::OnFinalMessage(hwnd);
    delete this;
  }
};

// A dialog with the buttons the shipped dialogs name: OK and the cross.
class ButtonDialog : public CKivDialog {
 public:
  template <class Owner>
  explicit ButtonDialog(Owner owner) : CKivDialog(nullptr, nullptr, owner) {
    root = new TestContainer;
    ok = root->Add(new CButtonUI);
    ok->SetName(L"dlgok");
    cross = root->Add(new CButtonUI);
    cross->SetName(L"closewindow");
    AttachClientUI(root);
    m_szInit = {200, 120};
  }
  ~ButtonDialog() override {
    if (IsWindow()) ::DestroyWindow(GetHWND());
  }
  // Gives the buttons their places once the window exists.
  void PlaceButtons() {
    SIZE zoom = {};
    UINT style = 0;
    ok->SetRect(kOK, zoom, style);
    cross->SetRect(kCross, zoom, style);
  }
  static constexpr RECT kOK = {10, 10, 90, 40};
  static constexpr RECT kCross = {100, 10, 190, 40};
  TestContainer* root = nullptr;
  CButtonUI* ok = nullptr;
  CButtonUI* cross = nullptr;
};

LPARAM Centre(const RECT& rect) {
  return MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

void ClickAt(HWND hwnd, const RECT& rect) {
  ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, Centre(rect));
  ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Centre(rect));
  ::SendMessageW(hwnd, WM_LBUTTONUP, 0, Centre(rect));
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

enum class Ending { DestroyedFromOutside, ClosedFromOutside, ClosedByProgram, Remade };
enum class Use { Pointer, Repaint, Keys, OK, Cross, Escape };

const char* Name(Ending ending) {
  switch (ending) {
    case Ending::DestroyedFromOutside:
      return "destroyed from outside";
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
  auto* host = new SelfDeletingHost(hostRoot);
  ASSERT_TRUE(embedded ? host->Open(&desktop, WS_CHILD | WS_VISIBLE) : host->Open());
  const HWND hostHwnd = host->GetHWND();
  std::unique_ptr<ButtonDialog> dialog(byControl ? new ButtonDialog(static_cast<CControlUI*>(ownerControl))
                                                 : new ButtonDialog(static_cast<CKivWnd*>(host)));
  ASSERT_NE(dialog->CreateKivDialog(), nullptr);
  dialog->PlaceButtons();
  const HWND dialogHwnd = dialog->GetHWND();
  // Still open once the owner's ending has run its course; false when the dialog went first.
  bool openAfterEnding = false;
  Steps() = {[&] {
               switch (ending) {
                 case Ending::DestroyedFromOutside:
                   ::DestroyWindow(hostHwnd);
                   break;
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
                   ::SendMessageW(dialogHwnd, WM_MOUSEMOVE, 0, Centre(ButtonDialog::kOK));
                   ::SendMessageW(dialogHwnd, WM_MOUSEMOVE, 0, Centre(ButtonDialog::kCross));
                   break;
                 case Use::Repaint:
                   ::RedrawWindow(dialogHwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
                   break;
                 case Use::Keys:
                   ::SendMessageW(dialogHwnd, WM_KEYDOWN, VK_TAB, 0);
                   ::SendMessageW(dialogHwnd, WM_KEYDOWN, VK_DOWN, 0);
                   break;
                 case Use::OK:
                   ClickAt(dialogHwnd, ButtonDialog::kOK);
                   break;
                 case Use::Cross:
                   ClickAt(dialogHwnd, ButtonDialog::kCross);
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
  EXPECT_FALSE(openAfterEnding);
  // Closed together with its parent by the program's own Close, otherwise cancelled.
  EXPECT_EQ(result, int(ending == Ending::ClosedByProgram ? UICLOSE_WITHPARENT : UICLOSE_CANCEL));
  EXPECT_FALSE(dialog->IsWindow());
  // The steps left once the loop has ended run here, where they find nothing more to do.
  kivtest::PumpUntil([] { return Steps().empty(); });
  kivtest::PumpUntil([&] { return !::IsWindow(hostHwnd) || byControl; });
  if (::IsWindow(hostHwnd)) ::DestroyWindow(hostHwnd);
}

INSTANTIATE_TEST_SUITE_P(EveryEnding, DialogOwnerGoes,
                         testing::Combine(testing::Bool(), testing::Bool(),
                                          testing::Values(Ending::DestroyedFromOutside,
                                                          Ending::ClosedFromOutside, Ending::ClosedByProgram,
                                                          Ending::Remade),
                                          testing::Values(Use::Pointer, Use::Repaint, Use::Keys, Use::OK,
                                                          Use::Cross, Use::Escape)));

}  // namespace
