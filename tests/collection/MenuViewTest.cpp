/*
 * Checks a menu view that lives as a control inside the owner window rather than as a window of
 * its own. The first test takes one view through its whole course, from clearing and filling it to
 * showing it at three points and releasing it. The second gives the view a file that does not
 * exist and expects its calls to fail or do nothing. The notifications arrive at the fixture's
 * button, which owns the view.
 */
#include "collection/MenuTestSupport.h"
#include "core/ResourceTestSupport.h"
#include "kivlib/collection/MenuViewUI.h"

using namespace KivLib;
using kivtest::MenuFixture;

namespace {

const char kViewFile[] =
    "<VerOzo><Resources><Templates><Templ name=\"viewitem\"><Control name=\"itemtext\"/></Templ></Templates>"
    "</Resources><Window><List name=\"viewlist\" minwidth=\"80\" minheight=\"60\"/></Window></VerOzo>";

}  // namespace

class MenuView : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    // The file has to be on disk before a test constructs its view, because GetViewRoot is already
    // expected to be set straight after construction.
    ASSERT_TRUE(kivtest::WriteBytes(folder / L"view.kiv", kViewFile));
  }
  kivtest::ScratchFolder folder;
};

TEST_F(MenuView, EntriesNeedTheirOwnTemplateAndShowingTellsTheOwnerAndStaysInTheClientArea) {
  CMenuViewUI view(button, (folder.Path() + L"view.kiv").c_str());
  CPanelUI* viewRoot = view.GetViewRoot();
  ASSERT_NE(viewRoot, nullptr);
  // Before the clear the count reads -1, not 0.
  EXPECT_EQ(view.GetItemCount(), -1);
  ASSERT_TRUE(view.RemoveAllMenuItem());
  CMenuTemplate menu;
  ASSERT_TRUE(
      menu.LoadTemplate(L"<Menu name=\"v\"><MenuItem name=\"a\" templ=\"viewitem\"/>"
                        L"<MenuItem name=\"b\" templ=\"viewitem\" menuitem=\"false\"/>"
                        L"<MenuItem name=\"c\" templ=\"nosuch\"/><MenuItem name=\"d\"/></Menu>"));
  EXPECT_TRUE(view.AddMenuItem(menu.GetMenuItem(0)));
  EXPECT_TRUE(view.AddMenuItem(menu.GetMenuItem(1)));
  // "nosuch" is not in view.kiv and the next entry names no template, so both are refused and the
  // count stays at 2.
  EXPECT_FALSE(view.AddMenuItem(menu.GetMenuItem(2)));
  EXPECT_FALSE(view.AddMenuItem(menu.GetMenuItem(3)));
  ASSERT_EQ(view.GetItemCount(), 2);

  // The owner window's client area is 200 x 100; the view is 80 wide and between 60 and 90 high.
  // An expected top of -1 stands for the point less the view's height.
  struct Case {
    POINT at;
    POINT expected;
  };
  // At (190, 90) the right side would be 190 + 80 = 270, past 200, so the view ends at the point
  // instead, 190 - 80 = 110. At (10, 50) even 60 high overflows 100, and 50 - 60 is negative, so
  // the top stops at 0. At (10, 5) the view fits.
  for (const Case& c : {Case{{190, 90}, {110, -1}}, Case{{10, 50}, {10, 0}}, Case{{10, 5}, {10, 5}}}) {
    POINT at = c.at;
    view.ShowMenu(at);
    const RECT rect = viewRoot->GetRect();
    const long height = rect.bottom - rect.top;
    ASSERT_GE(height, 60);
    ASSERT_LE(height, 90);
    EXPECT_EQ(rect.left, c.expected.x) << c.at.x << "," << c.at.y;
    EXPECT_EQ(rect.top, c.expected.y < 0 ? c.at.y - height : c.expected.y) << c.at.x << "," << c.at.y;
    EXPECT_EQ(rect.right - rect.left, 80);
    EXPECT_TRUE(view.IsVisible());
  }
  // Two entries in three showings give six.
  EXPECT_EQ(button->Count('N', UINOTIFY_MENUSHOWITEM), 6);

  const int children = root->GetControlCount();
  view.Release();
  EXPECT_EQ(view.GetViewRoot(), nullptr);
  EXPECT_EQ(root->GetControlCount(), children - 1);
  EXPECT_FALSE(view.IsVisible());
}

TEST_F(MenuView, AnUnreadableFileLeavesAViewThatDoesNothing) {
  CMenuViewUI view(button, (folder.Path() + L"missing.kiv").c_str());
  EXPECT_EQ(view.GetViewRoot(), nullptr);
  EXPECT_FALSE(view.RemoveAllMenuItem());
  EXPECT_FALSE(view.LoadMenuLayoutTemplate(nullptr));
  POINT at = {0, 0};
  view.ShowMenu(at);
  EXPECT_EQ(button->Count('N', UINOTIFY_MENUSHOWITEM), 0);
}
