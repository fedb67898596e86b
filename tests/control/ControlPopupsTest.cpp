#include <gtest/gtest.h>

#include <memory>

#include "control/ControlTestSupport.h"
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
