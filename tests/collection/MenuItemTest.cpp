/*
 * Tests menu items in real menu windows loaded from markup: where text and icons are written, how
 * a release chooses an item, and how hovering opens and closes sub-menus. Events go straight to an
 * item's DoEvent, and their effects are read from the hook list's selection and hot row, from the
 * commands the owner receives and from the count of live menus. Tests that need rectangles show
 * the menu and run InitLayout first. Each menu is closed at the end or goes away after a choice.
 */
#include "collection/MenuTestSupport.h"

using namespace KivLib;
using kivtest::MakeEvent;
using kivtest::MenuFixture;

namespace {

// Items 0 and 1 are plain and carry the ids 1 and 2. Item 2 contains an item of its own, which
// makes it an opener for a sub-menu.
const wchar_t kTwoItems[] =
    L"<Menu name=\"two\"><MenuItem name=\"a\" text=\"甲\" id=\"1\"/><MenuItem name=\"b\" text=\"乙\" "
    L"id=\"2\"/>"
    L"<MenuItem name=\"c\" text=\"丙\"><MenuItem name=\"c1\" text=\"丁\"/></MenuItem></Menu>";

// The result is in the same client coordinates that the button events use. It means something once
// layout has given the control a rectangle.
POINT Centre(CControlUI* control) {
  const RECT rect = control->GetRect();
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

}  // namespace

using MenuItem = MenuFixture;

TEST_F(MenuItem, ShortBindsAreCompletedWithTheirAttribute) {
  CMenuWndUI* menu = LoadBufferMenu(
      L"<Menu name=\"binds\" textbind=\"itemtext\" iconbind=\"itemicon\">"
      L"<MenuItem name=\"a\" text=\"甲\" icon=\"a.png\"/></Menu>");
  ASSERT_NE(menu, nullptr);
  CMenuItemUI* item = ItemAt(menu, 0);
  ASSERT_NE(item, nullptr);
  // The binds name just a control. The text bind writes to its text and the icon bind to its
  // background image, while GetBindTextControlName still gives the bare name.
  EXPECT_STREQ(item->GetControlByName(L"itemtext")->GetText(), L"甲");
  EXPECT_STREQ(item->GetControlByName(L"itemicon")->GetBkImage(), L"a.png");
  EXPECT_STREQ(item->GetBindTextControlName(), L"itemtext");
  menu->CloseMenu(true);
}

TEST_F(MenuItem, TheCheckIconFallsBackToTheIconBindAndAMissingNormalIconWritesNothing) {
  CMenuWndUI* menu = LoadBufferMenu(
      L"<Menu name=\"checks\"><MenuItem name=\"a\" text=\"甲\" selicon=\"check.png\"/></Menu>");
  ASSERT_NE(menu, nullptr);
  CMenuItemUI* item = ItemAt(menu, 0);
  ASSERT_NE(item, nullptr);
  CControlUI* icon = item->GetControlByName(L"itemicon");
  ASSERT_NE(icon, nullptr);
  // Without a bind for the check icon, the check image goes through the icon bind and so lands in
  // itemicon.
  menu->SetItemSelIconBind(nullptr);
  EXPECT_TRUE(item->UpdateMenuItemIcon(true));
  EXPECT_STREQ(icon->GetBkImage(), L"check.png");

  menu->SetItemSelIconBind(L"@itemicon:bkimage");
  // Both binds now point at the same control, but the item has no normal icon. The call reports
  // false and leaves check.png in place instead of blanking it.
  EXPECT_FALSE(item->UpdateMenuItemIcon(false));
  EXPECT_STREQ(icon->GetBkImage(), L"check.png");
  menu->CloseMenu(true);
}

TEST_F(MenuItem, ReleaseChoosesTheItemUnderThePointerOrNothing) {
  CMenuWndUI* menu = LoadBufferMenu(kTwoItems);
  ASSERT_NE(menu, nullptr);
  POINT at = {50, 50};
  menu->ShowMenu(at);
  // Layout has to run before Centre(b) is taken, because the release is matched against the items'
  // rectangles.
  menu->GetPaintManager()->InitLayout();
  CMenuItemUI* a = ItemAt(menu, 0);
  CMenuItemUI* b = ItemAt(menu, 1);
  ASSERT_NE(b, nullptr);
  ASSERT_GT(b->GetHeight(), 0);
  tagUIEVENT outside = MakeEvent(UIEVENT_BUTTONUP, {-50, -50});
  a->DoEvent(outside);
  EXPECT_EQ(menu->GetMenuHookList()->GetCurSel(), -1);
  EXPECT_TRUE(owner.Of({UINOTIFY_MENUCOMMAND}).empty());

  // The event is sent to item a, as when the mouse was pressed there, but the point lies on b. The
  // position decides, so b is chosen, and the command carries its pointer and its id 2.
  tagUIEVENT overB = MakeEvent(UIEVENT_BUTTONUP, Centre(b));
  a->DoEvent(overB);
  const auto commands = owner.Of({UINOTIFY_MENUCOMMAND});
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, reinterpret_cast<WPARAM>(b));
  EXPECT_EQ(commands[0].lParam, 2);
  // Choosing an item closes the menu through posted messages, so the test pumps them instead of
  // calling CloseMenu.
  kivtest::PumpUntilNoMenus();
}

TEST_F(MenuItem, ADisabledItemNeitherTurnsHotNorOpensNorChooses) {
  CMenuWndUI* menu = LoadBufferMenu(kTwoItems);
  ASSERT_NE(menu, nullptr);
  POINT at = {50, 50};
  menu->ShowMenu(at);
  CListUI* list = menu->GetMenuHookList();
  CMenuItemUI* b = ItemAt(menu, 1);
  CMenuItemUI* opener = ItemAt(menu, 2);
  // Another item is made hot first, so that the -1 below shows that entering a disabled item
  // clears the hot row and does not merely leave it unset.
  list->SetHotItem(0);
  b->Enable(false);
  // Disabling an item reaches the controls inside it as well.
  EXPECT_FALSE(b->GetControlByName(L"itemtext")->IsEnabled());
  tagUIEVENT enter = MakeEvent(UIEVENT_MOUSEENTER);
  b->DoEvent(enter);
  EXPECT_EQ(list->GetCurHot(), -1);
  EXPECT_FALSE(b->IsItemHot());
  tagUIEVENT release = MakeEvent(UIEVENT_BUTTONUP, Centre(b));
  b->DoEvent(release);
  EXPECT_EQ(list->GetCurSel(), -1);

  opener->Enable(false);
  opener->DoEvent(enter);
  EXPECT_EQ(opener->GetSubMenu(), nullptr);
  // The one live menu is the parent, so hovering the disabled opener created no sub-menu.
  EXPECT_EQ(CMenuWndUI::GetLiveCount(), 1);
  EXPECT_TRUE(owner.Of({UINOTIFY_MENUCOMMAND}).empty());
  menu->CloseMenu(true);
}

// A menu with an item height hands it to the sub-menu, whose hook list is then found while its
// layout loads: the item colours must be the sub-menu's by then, or its texts lose them.
TEST_F(MenuItem, SubMenuListTakesTheOwnerMenusItemColours) {
  CMenuWndUI* menu = LoadBufferMenu(
      L"<Menu name=\"coloured\" itemheight=\"24\" itemtextcolor=\"#FF102030\" itemhottextcolor=\"#FF405060\" "
      L"itemseltextcolor=\"#FF708090\"><MenuItem name=\"c\" text=\"丙\"><MenuItem name=\"c1\" text=\"丁\"/>"
      L"</MenuItem></Menu>");
  ASSERT_NE(menu, nullptr);
  POINT at = {50, 50};
  menu->ShowMenu(at);
  CMenuWndUI* sub = HoverOpener(menu, 0);
  ASSERT_NE(sub, nullptr);
  const KivLib::tagUILISTINFO* info = sub->GetMenuHookList()->GetListInfo();
  // The sub-menu's markup sets no colours, so these three values can have come from the parent
  // menu alone.
  EXPECT_EQ(info->textColor, 0xFF102030u);
  EXPECT_EQ(info->hotTextColor, 0xFF405060u);
  EXPECT_EQ(info->selTextColor, 0xFF708090u);
  menu->CloseMenu(true);
}

TEST_F(MenuItem, HoveringAnOpenerShowsItsSubMenuAtOnceAndANeighbourClosesIt) {
  CMenuWndUI* menu = LoadBufferMenu(
      L"<Menu name=\"offset\" submenuoffset=\"3,4\"><MenuItem name=\"a\" text=\"甲\"/>"
      L"<MenuItem name=\"c\" text=\"丙\"><MenuItem name=\"c1\" text=\"丁\"/></MenuItem></Menu>");
  ASSERT_NE(menu, nullptr);
  POINT at = {50, 50};
  menu->ShowMenu(at);
  menu->GetPaintManager()->InitLayout();
  CMenuItemUI* opener = ItemAt(menu, 1);
  ASSERT_GT(opener->GetWidth(), 0);
  CMenuWndUI* sub = HoverOpener(menu, opener->GetIndex());
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(menu->GetCurHotItem(), opener);
  EXPECT_TRUE(sub->IsVisible());
  // The sub-menu is placed from the opener's top right corner. That corner is in client
  // coordinates and must be converted before it is compared with a window rectangle; the offset
  // "3,4" is then added to it.
  POINT corner = {opener->GetRect().right, opener->GetRect().top};
  ::ClientToScreen(menu->GetHWND(), &corner);
  const RECT subRect = kivtest::WindowRect(sub->GetHWND());
  EXPECT_EQ(subRect.left, corner.x + 3);
  EXPECT_EQ(subRect.top, corner.y + 4);
  EXPECT_EQ(sub->GetMenuHookList()->GetItemCount(), 1);

  // The handle is saved now because the sub-menu may be deleted once its window goes, and sub must
  // not be used after that.
  const HWND subHwnd = sub->GetHWND();
  menu->GetMenuHookList()->SetHotItem(0);
  // The opener lets go of its sub-menu at once, while the window itself disappears later, when
  // messages are pumped. The live count can be checked after that.
  EXPECT_EQ(opener->GetSubMenu(), nullptr);
  EXPECT_EQ(menu->GetCurHotItem(), nullptr);
  kivtest::PumpUntilGone(subHwnd);
  EXPECT_FALSE(::IsWindow(subHwnd));
  EXPECT_EQ(CMenuWndUI::GetLiveCount(), 1);
  menu->CloseMenu(true);
}
