#include <gtest/gtest.h>

#include <memory>

#include "control/ControlTestSupport.h"
#include "core/ResourceTestSupport.h"
#include "kivlib/control/KivDialog.h"
#include "kivlib/control/KivPopupWnd.h"
#include "window/KivWndTestSupport.h"

using namespace KivLib;
using kivtest::RecordingControl;
using kivtest::TestContainer;
using kivtest::TestWindow;

namespace {

// A control hosted in a real window, as a layout would place it.
class HostedControl : public testing::Test {
 protected:
  void SetUp() override {
    root = new TestContainer;
    control = root->Add(new RecordingControl(L"opener"));
    window = std::make_unique<TestWindow>(root);
    ASSERT_TRUE(window->Open());
    control->SetRect({10, 20, 60, 40});
  }

  TestContainer* root = nullptr;
  RecordingControl* control = nullptr;
  std::unique_ptr<TestWindow> window;
};

}  // namespace

TEST_F(HostedControl, APopupWithoutLayoutOrKnownTemplateOpensNothing) {
  for (BYTE type : {1, 2, 3}) {
    control->SetPopupWindowType(type);
    control->SetPopupWindowXmlFile(nullptr);
    control->SetPopupWindowTemplate(nullptr);
    EXPECT_FALSE(control->OnShowPopupWindow({0, 0})) << int(type);
    control->SetPopupWindowTemplate(L"nosuchtemplate");
    EXPECT_FALSE(control->OnShowPopupWindow({0, 0})) << int(type);
    EXPECT_EQ(control->GetPopupWindow(), nullptr) << int(type);
  }
  control->SetPopupWindowType(0);
  control->SetPopupWindowXmlFile(L"popup.kiv");
  EXPECT_FALSE(control->CreatePopupWindow());
}

TEST_F(HostedControl, TheContextMenuIsTheManagersAndOwnedByTheControl) {
  ASSERT_NE(window->GetResourceManager()->AddMenuTemplateFromBuffer(L"<Menu name=\"editmenu\"/>"), nullptr);
  control->SetMenuName(L"editmenu");
  EXPECT_TRUE(control->OnContextMenu(5, 5, 0, 0));
  CMenuUI* menu = window->GetPaintManager()->GetMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(control->IsMenuShown());
}

TEST(ControlMenus, ParentMenuNamesComeFromTheNearestAncestorThatHasOne) {
  TestContainer outer;
  TestContainer* middle = outer.Add(new TestContainer);
  TestContainer* inner = middle->Add(new TestContainer);
  RecordingControl* leaf = inner->Add(new RecordingControl);
  EXPECT_EQ(outer.GetParentMenuName(), nullptr);
  EXPECT_EQ(leaf->GetParentMenuName(), nullptr);
  EXPECT_EQ(leaf->GetParentMenuFile(), nullptr);
  outer.SetMenuName(L"outermenu");
  middle->SetMenuFile(L"middle.kiv");
  EXPECT_STREQ(leaf->GetParentMenuName(), L"outermenu");
  EXPECT_STREQ(leaf->GetParentMenuFile(), L"middle.kiv");
  inner->SetMenuName(L"innermenu");
  inner->SetMenuFile(L"inner.kiv");
  EXPECT_STREQ(leaf->GetParentMenuName(), L"innermenu");
  EXPECT_STREQ(leaf->GetParentMenuFile(), L"inner.kiv");
}

TEST(ControlToolTip, NeedsTheSwitchAndAText) {
  struct Case {
    bool enabled;
    const wchar_t* text;
    bool has;
  };
  const Case cases[] = {
      {true, L"提示", true}, {false, L"提示", false}, {true, L"", false}, {true, nullptr, false}};
  for (const Case& c : cases) {
    RecordingControl control;
    control.EnableToolTip(c.enabled);
    control.SetToolTipText(c.text);
    EXPECT_EQ(control.HasToolTip(), c.has);
  }
}

TEST(ControlRelease, WithoutCreaterTheControlStays) {
  RecordingControl control(L"kept");
  EXPECT_FALSE(control.ReleaseControlUI());
  EXPECT_TRUE(control.IsName(L"kept"));
}

namespace {

struct WindowSearch {
  const wchar_t* className;
  int count;
};

BOOL CALLBACK CountIfClass(HWND hwnd, LPARAM data) {
  auto* search = reinterpret_cast<WindowSearch*>(data);
  wchar_t name[64] = {};
  ::GetClassNameW(hwnd, name, 64);
  search->count += ::wcscmp(name, search->className) == 0;
  return TRUE;
}

// The library windows of one class that exist on this thread.
int CountWindows(const wchar_t* className) {
  WindowSearch search = {className, 0};
  ::EnumThreadWindows(::GetCurrentThreadId(), CountIfClass, reinterpret_cast<LPARAM>(&search));
  return search.count;
}

struct ZOrderRace {
  HWND upper;
  HWND lower;
  HWND firstFound;
};

BOOL CALLBACK StopAtEither(HWND hwnd, LPARAM data) {
  auto* race = reinterpret_cast<ZOrderRace*>(data);
  if (hwnd != race->upper && hwnd != race->lower) return TRUE;
  race->firstFound = hwnd;
  return FALSE;
}

// Whether upper stands above lower among the top-level windows. EnumWindows walks a snapshot:
// other test programs make and destroy windows on the same desktop meanwhile, and a walk with
// GetWindow ends early at a window destroyed under it.
bool IsAbove(HWND upper, HWND lower) {
  ZOrderRace race = {upper, lower, nullptr};
  ::EnumWindows(StopAtEither, reinterpret_cast<LPARAM>(&race));
  return race.firstFound == upper;
}

// A control in a shown window whose popup layout is a file of a scratch folder.
class PopupOpener : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kivtest::WriteBytes(folder / L"popup.kiv",
                                    "<VerOzo><Window><Panel name=\"popuproot\" width=\"120\" height=\"80\"/>"
                                    "</Window></VerOzo>"));
    root = new TestContainer;
    control = root->Add(new RecordingControl(L"opener"));
    window = std::make_unique<TestWindow>(root);
    window->GetResourceManager()->SetResourcePath(folder.Path().c_str());
    ASSERT_TRUE(window->Open());
    ::ShowWindow(window->GetHWND(), SW_SHOWNOACTIVATE);
    control->SetRect({10, 20, 60, 40});
    control->SetPopupWindowXmlFile(L"popup.kiv");
  }
  void TearDown() override {
    window.reset();
    kivtest::PumpMessages();
    EXPECT_EQ(CountWindows(L"PopupWnd"), 0);
  }

  kivtest::ScratchFolder folder;
  TestContainer* root = nullptr;
  RecordingControl* control = nullptr;
  std::unique_ptr<TestWindow> window;
};

}  // namespace

TEST_F(PopupOpener, AModelessDialogOpensOnceAndIsRaisedTheSecondTime) {
  control->SetPopupWindowType(2);
  ASSERT_TRUE(control->OnShowPopupWindow({0, 0}));
  CKivWnd* dialog = control->GetPopupWindow();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsVisible());
  HWND other =
      ::CreateWindowExW(0, L"STATIC", L"other", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
  ::SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // Wine can leave the dialog topmost after its first show, and a topmost dialog stands above the
  // other window without any raise; so it is put back in the normal band, below the other window.
  const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  ::SetWindowPos(dialog->GetHWND(), HWND_NOTOPMOST, 0, 0, 0, 0, keep);
  ::SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, keep);
  ASSERT_TRUE(IsAbove(other, dialog->GetHWND()));
  EXPECT_TRUE(control->OnShowPopupWindow({0, 0}));
  EXPECT_EQ(control->GetPopupWindow(), dialog);
  EXPECT_EQ(CountWindows(L"KivDialog"), 1);
  // The dialog now stands above the window opened after it.
  EXPECT_TRUE(IsAbove(dialog->GetHWND(), other));
  ::DestroyWindow(other);
  // Destroying the control takes the dialog with it.
  root->Destroy(control);
  EXPECT_EQ(CountWindows(L"KivDialog"), 0);
}

TEST_F(PopupOpener, AHiddenOwnerComesBackFocusedWhenThePopupCloses) {
  control->SetPopupWindowType(3);
  control->EnableHiddenPopupOwnerWindow(true);
  ASSERT_TRUE(control->OnShowPopupWindow({30, 40}));
  CKivWnd* popup = control->GetPopupWindow();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->IsCreateOK());
  EXPECT_FALSE(window->IsVisible());
  EXPECT_TRUE(popup->IsVisible());
  popup->SendMessageW(WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(window->IsVisible());
  EXPECT_TRUE(control->IsFocused());
  EXPECT_EQ(control->GetPopupWindow(), nullptr);
  kivtest::PumpMessages();
  EXPECT_EQ(CountWindows(L"PopupWnd"), 0);
}

TEST_F(PopupOpener, DestroyingTheControlTakesItsOpenPopup) {
  control->SetPopupWindowType(3);
  ASSERT_TRUE(control->OnShowPopupWindow({30, 40}));
  ASSERT_EQ(CountWindows(L"PopupWnd"), 1);
  root->Destroy(control);
  EXPECT_EQ(CountWindows(L"PopupWnd"), 0);
}

TEST_F(PopupOpener, ClosingTheHostLeavesTheControlNoDeadPopup) {
  control->SetPopupWindowType(3);
  ASSERT_TRUE(control->OnShowPopupWindow({30, 40}));
  ASSERT_NE(control->GetPopupWindow(), nullptr);
  // The host closes its children with code 3, which tells the control nothing; the popup then
  // deletes itself, and the control must not keep its pointer.
  window->Close(UICLOSE_SELF);
  kivtest::PumpMessages();
  EXPECT_EQ(CountWindows(L"PopupWnd"), 0);
  EXPECT_EQ(control->GetPopupWindow(), nullptr);
  EXPECT_FALSE(window->IsWindow());
}
