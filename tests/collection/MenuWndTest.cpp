/*
 * Drives pop-up menu windows owned by the test window or its button, from loading through showing
 * to a command, a key or a close. The menus come from the test menu file or from XML given in the
 * test, and the fixture's owner records what they send. A menu that was loaded destroys itself
 * through a posted close, so the tests pump messages before they expect the live count to fall. A
 * menu that failed to load, or was never loaded, is deleted by hand. Window handles are copied out
 * early because the menu object is gone after the pump.
 */
#include "collection/MenuTestSupport.h"
#include "kivlib/core/MenuTemplate.h"
#include "kivlib/core/ResourceManager.h"

using namespace KivLib;
using kivtest::MenuFixture;
using kivtest::Note;

namespace {

// Notifications carry the menu as a CMenuUI pointer, so the conversion to that base happens in the
// parameter, before the cast to an integer. Casting a CMenuWndUI pointer directly could give a
// different number if the base is not at the start of the object.
WPARAM AsParam(CMenuUI* menu) { return reinterpret_cast<WPARAM>(menu); }

}  // namespace

using MenuLoad = MenuFixture;

TEST_F(MenuLoad, AFileMenuBuildsItsEntriesInOrderAndTellsTheOwner) {
  CMenuWndUI* menu = LoadFileMenu();
  ASSERT_NE(menu, nullptr);
  CListUI* list = menu->GetMenuHookList();
  ASSERT_NE(list, nullptr);
  // The group counts as one entry here. Its two children sit in its own panel and do not appear in
  // the list.
  ASSERT_EQ(list->GetItemCount(), 4);
  EXPECT_STREQ(list->GetItemAt(0)->GetName(), L"open");
  EXPECT_STREQ(list->GetItemAt(1)->GetName(), L"sep");
  EXPECT_STREQ(list->GetItemAt(2)->GetName(), L"g");
  EXPECT_STREQ(list->GetItemAt(3)->GetName(), L"more");
  auto* group = static_cast<CPanelUI*>(list->GetItemAt(2)->GetInterface(L"Panel"));
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->GetControlCount(), 2);
  EXPECT_STREQ(group->GetControlAt(0, false)->GetName(), L"g1");
  EXPECT_STREQ(group->GetControlAt(1, false)->GetName(), L"g2");

  CMenuItemUI* open = ItemAt(menu, 0);
  ASSERT_NE(open, nullptr);
  EXPECT_STREQ(menu->GetItemTextBind(), L"@itemtext:text");
  CControlUI* text = open->GetControlByName(L"itemtext");
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->GetText(), L"打开");
  // The separator does not offer the MenuItem interface, so ItemAt gives null although the list
  // has an entry at that index.
  EXPECT_EQ(ItemAt(menu, 1), nullptr);

  // 503 for the command, the plain entry and the opener; grouped entries send none.
  const std::vector<Note> seen = owner.Of({UINOTIFY_MENULOADING, UINOTIFY_MENUADDITEM});
  // One loading notice with lParam 0, three added entries and one loading notice with lParam 1
  // make 1 + 3 + 1 = 5.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen.front(), (Note{UINOTIFY_MENULOADING, nullptr, AsParam(menu), 0}));
  EXPECT_EQ(seen[1], (Note{UINOTIFY_MENUADDITEM, nullptr, reinterpret_cast<WPARAM>(open), 0}));
  EXPECT_EQ(seen[2].code, UINT(UINOTIFY_MENUADDITEM));
  EXPECT_EQ(seen[3].code, UINT(UINOTIFY_MENUADDITEM));
  EXPECT_EQ(seen.back(), (Note{UINOTIFY_MENULOADING, nullptr, AsParam(menu), 1}));

  POINT at = {50, 50};
  menu->ShowMenu(at);
  const std::vector<Note> shown = owner.Of({UINOTIFY_MENUSHOWITEM});
  // Showing reports the list's direct entries, so the separator and the group are included and
  // lParam is the list index.
  ASSERT_EQ(shown.size(), 4u);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(shown[size_t(i)],
              (Note{UINOTIFY_MENUSHOWITEM, nullptr, reinterpret_cast<WPARAM>(list->GetItemAt(i)), i}));
  // The destruction is still pending here; TearDown pumps until no menu is left and checks the
  // count.
  menu->CloseMenu(true);
}

TEST_F(MenuLoad, FailuresLeaveTheObjectToTheCaller) {
  // A load that returns false creates no window, so no posted close will ever destroy the object
  // and the caller has to delete it. LoadFileMenu and LoadBufferMenu do the same on failure.
  auto* noName = new CMenuWndUI(window.get(), L"menus.kiv");
  EXPECT_FALSE(noName->LoadMenuFromResource(L""));
  EXPECT_FALSE(noName->LoadMenuFromResource(nullptr));
  EXPECT_FALSE(noName->IsWindow());
  delete noName;
  auto* unknown = new CMenuWndUI(window.get(), L"menus.kiv");
  EXPECT_FALSE(unknown->LoadMenuFromResource(L"nosuchmenu"));
  EXPECT_FALSE(unknown->IsWindow());
  delete unknown;
  auto* unreadable = new CMenuWndUI(window.get(), L"nosuchfile.kiv");
  EXPECT_FALSE(unreadable->LoadMenuFromResource(L"m"));
  EXPECT_FALSE(unreadable->IsWindow());
  delete unreadable;
  // No pump is needed here, because deleting the objects lowers the count at once.
  EXPECT_EQ(CMenuWndUI::GetLiveCount(), 0);
}

TEST_F(MenuLoad, WithoutLayoutTheWindowAndItemsAreTheBuiltInOnes) {
  // LoadBufferMenu passes no layout file, and neither the menu nor its entry names a template, so
  // what is checked below comes from the defaults.
  CMenuWndUI* menu = LoadBufferMenu(L"<Menu name=\"plain\"><MenuItem name=\"a\" text=\"甲\"/></Menu>");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetPaintManager()->GetBackColor(), 0xFFC0C0C0u);
  CControlUI* rootControl = menu->GetPaintManager()->GetRootControl();
  ASSERT_NE(rootControl, nullptr);
  const RECT margin = rootControl->GetMargin();
  EXPECT_EQ(margin.left, 2);
  EXPECT_EQ(margin.bottom, 2);
  CListUI* list = menu->GetMenuHookList();
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list->GetName(), L"menuitemlist");
  EXPECT_FALSE(list->IsListHeaderVisible());
  EXPECT_TRUE(list->IsScrollSelect());
  CMenuItemUI* item = ItemAt(menu, 0);
  ASSERT_NE(item, nullptr);
  for (const wchar_t* name : {L"itemicon", L"itemsubicon"}) {
    CControlUI* icon = item->GetControlByName(name);
    ASSERT_NE(icon, nullptr) << name;
    EXPECT_EQ(icon->GetFixedWidth(), 16) << name;
    EXPECT_EQ(icon->GetFixedHeight(), 16) << name;
  }
  ASSERT_NE(item->GetControlByName(L"itemtext"), nullptr);
  EXPECT_STREQ(item->GetControlByName(L"itemtext")->GetText(), L"甲");
  EXPECT_STREQ(item->GetBindTextControlName(), L"@itemtext:text");
  menu->CloseMenu(true);
}

TEST_F(MenuLoad, AnOwnerVetoingEveryEntryLeavesAnEmptyMenuAtLeastItsMinimumSize) {
  // Answering true to the add notification keeps the entry out of the menu. The two entries cover
  // both a command and one with menuitem="false".
  owner.answer = [](tagUINOTIFY& notify) { return notify.code == UINOTIFY_MENUADDITEM; };
  CMenuWndUI* menu = LoadBufferMenu(
      L"<Menu name=\"vetoed\"><MenuItem name=\"a\"/><MenuItem name=\"b\" menuitem=\"false\"/></Menu>");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetItemCount(), 0);
  POINT at = {100, 100};
  menu->ShowMenu(at);
  EXPECT_TRUE(menu->IsVisible());
  const RECT rect = menu->GetWindowRect();
  // With no entries to measure, the size rests on the minimum of 120 x 30 alone.
  EXPECT_GE(rect.right - rect.left, 120);
  EXPECT_GE(rect.bottom - rect.top, 30);
  menu->CloseMenu(true);
}

TEST(MenuTemplateNames, EachEntryKindFallsBackAlongItsOwnChain) {
  CMenuTemplate menu;
  ASSERT_TRUE(menu.LoadTemplate(
      L"<Menu name=\"t\" itemtempl=\"I\" sepitemtempl=\"S\" subitemtempl=\"B\">"
      L"<MenuItem name=\"own\" templ=\"own\"/>"
      L"<MenuItem name=\"plain\"/>"
      L"<MenuItem name=\"sep\" menuitem=\"false\"/>"
      L"<MenuItem name=\"opener\"><MenuItem name=\"x\"/></MenuItem>"
      L"<MenuItem name=\"outer\" submenuitemtempl=\"SI\" submenusepitemtempl=\"SS\" "
      L"submenusubitemtempl=\"SB\">"
      L"  <MenuItem name=\"middle\"><MenuItem name=\"deepplain\"/><MenuItem name=\"deepsep\" "
      L"menuitem=\"false\"/>"
      L"    <MenuItem name=\"deepopener\"><MenuItem name=\"y\"/></MenuItem></MenuItem></MenuItem>"
      L"</Menu>"));
  // This menu sets itemtempl only, so its separator and its opener both fall back to "I".
  CMenuTemplate bare;
  ASSERT_TRUE(
      bare.LoadTemplate(L"<Menu name=\"u\" itemtempl=\"I\"><MenuItem name=\"sep\" menuitem=\"false\"/>"
                        L"<MenuItem name=\"opener\"><MenuItem name=\"x\"/></MenuItem></Menu>"));
  // The cast picks the constructor that takes a window, since a bare null would also fit the one
  // that takes a control. The object only answers template names and is never loaded, so it is
  // deleted directly.
  CMenuWndUI* reader = new CMenuWndUI(static_cast<CKivWnd*>(nullptr));
  // Entry 4 is "outer", whose three submenu attributes govern what lies below it. "middle" is an
  // opener itself and so gets "SB". It sets no names of its own, yet its children still get "SI",
  // "SS" and "SB" from "outer", two levels up. By contrast "x" under "opener" finds no submenu
  // names on its way up and ends at the menu's "I".
  CMenuItemTemplate* middle = menu.GetMenuItem(4)->GetSubMenuItem(0);
  const struct {
    CMenuItemTemplate* entry;
    const wchar_t* expected;
  } cases[] = {
      {menu.GetMenuItem(0), L"own"},
      {menu.GetMenuItem(1), L"I"},
      {menu.GetMenuItem(2), L"S"},
      {menu.GetMenuItem(3), L"B"},
      {middle, L"SB"},
      {middle->GetSubMenuItem(0), L"SI"},
      {middle->GetSubMenuItem(1), L"SS"},
      {middle->GetSubMenuItem(2), L"SB"},
      {bare.GetMenuItem(0), L"I"},
      {bare.GetMenuItem(1), L"I"},
      {menu.GetMenuItem(3)->GetSubMenuItem(0), L"I"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(reader->GetMenuItemTemplateName(c.entry), c.expected) << c.entry->GetName();
  EXPECT_EQ(reader->GetMenuItemTemplateName(nullptr), nullptr);
  delete reader;
}

using MenuCommand = MenuFixture;

TEST_F(MenuCommand, HexOctalAndEmptyIdsReachTheOwnerWhileTheChainIsHiddenButAlive) {
  // Root entry 0 is "0x2B"; the sub-menu's entries are "" and "010".
  struct Case {
    int subIndex;
    LPARAM id;
  };
  // An index of -1 chooses in the root menu, the others in the sub-menu. "0x2B" is 2 * 16 + 11 =
  // 43, the empty id gives 0, and "010" is read as octal, which is 8.
  for (const Case& c : {Case{-1, 43}, Case{0, 0}, Case{1, 8}}) {
    // The owner is shared by the three rounds, so without this the counts of exactly one below
    // would fail from the second round on.
    owner.notes.clear();
    CMenuWndUI* menu = ShowFileMenu();
    ASSERT_NE(menu, nullptr);
    CMenuWndUI* chosenIn = menu;
    if (c.subIndex >= 0) {
      chosenIn = HoverOpener(menu, 3);
      ASSERT_NE(chosenIn, nullptr);
    }
    // When the choice is made in the root both handles are the same window, so two samples are
    // taken in every round.
    const HWND hwnds[] = {menu->GetHWND(), chosenIn->GetHWND()};
    std::vector<BOOL> visible, alive;
    // The visibility is sampled inside the handler, because the state during the command is what
    // counts; afterwards the windows are on their way to being destroyed.
    owner.answer = [&](tagUINOTIFY& notify) {
      if (notify.code == UINOTIFY_MENUCOMMAND) {
        for (HWND hwnd : hwnds) {
          visible.push_back(::IsWindowVisible(hwnd));
          alive.push_back(::IsWindow(hwnd));
        }
      }
      return false;
    };
    // Selecting runs the command before it returns, which is why the notes are read without
    // pumping first.
    chosenIn->GetMenuHookList()->SelectItem(c.subIndex < 0 ? 0 : c.subIndex, false, 0);
    const std::vector<Note> commands = owner.Of({UINOTIFY_MENUCOMMAND});
    ASSERT_EQ(commands.size(), 1u) << c.subIndex;
    EXPECT_EQ(commands[0].lParam, c.id);
    EXPECT_EQ(visible, (std::vector<BOOL>{FALSE, FALSE}));
    EXPECT_EQ(alive, (std::vector<BOOL>{TRUE, TRUE}));
    // The whole chain reports one close, even when a sub-menu was open too.
    EXPECT_EQ(owner.Of({UINOTIFY_MENUCLOSED}).size(), 1u);
    kivtest::PumpUntilNoMenus();
    EXPECT_FALSE(::IsWindow(hwnds[0]));
    EXPECT_EQ(CMenuWndUI::GetLiveCount(), 0);
    // The handler holds references to this round's locals and must be gone before they are.
    owner.answer = nullptr;
  }
}

TEST_F(MenuCommand, AnOwnerControlHearsThroughItsNotifyAndIsAskedFirst) {
  window->GetResourceManager()->AddMenuTemplateFromBuffer(
      L"<Menu name=\"ctl\"><MenuItem name=\"a\" id=\"7\"/></Menu>");
  // The cast selects the constructor for an owner control instead of the one for a window.
  auto* menu = new CMenuWndUI(static_cast<CControlUI*>(button));
  ASSERT_TRUE(menu->LoadMenuFromResource(L"ctl"));
  EXPECT_EQ(button->Count('N', UINOTIFY_MENUADDITEM), 1);
  // Unhandled by the control, the new entry is offered to the owner window as well.
  const std::vector<Note> offered = owner.Of({UINOTIFY_MENUADDITEM});
  // There is one entry but two offers: the first names the button as sender, the second has no
  // sender and stands for the window.
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0].sender, static_cast<CControlUI*>(button));
  EXPECT_EQ(offered[1].sender, nullptr);
  // Two loading notices, one at the start and one at the end of the load.
  EXPECT_EQ(button->Count('N', UINOTIFY_MENULOADING), 2);
  POINT at = {50, 50};
  menu->ShowMenu(at);
  menu->GetMenuHookList()->SelectItem(0, false, 0);
  EXPECT_EQ(button->Count('N', UINOTIFY_MENUCOMMAND), 1);
  EXPECT_EQ(button->Count('N', UINOTIFY_MENUCLOSED), 1);
  kivtest::PumpUntilNoMenus();
}

using MenuKeys = MenuFixture;

TEST_F(MenuKeys, EscapeInASubMenuClosesOnlyItAndInTheRootEverythingOnce) {
  CMenuWndUI* menu = ShowFileMenu();
  ASSERT_NE(menu, nullptr);
  CMenuItemUI* more = ItemAt(menu, 3);
  CMenuWndUI* sub = HoverOpener(menu, 3);
  ASSERT_NE(sub, nullptr);
  const HWND subHwnd = sub->GetHWND();
  EXPECT_TRUE(sub->IsVisible());
  Key(sub, VK_ESCAPE);
  kivtest::PumpUntilGone(subHwnd);
  EXPECT_FALSE(::IsWindow(subHwnd));
  EXPECT_TRUE(menu->IsVisible());
  EXPECT_EQ(more->GetSubMenu(), nullptr);
  EXPECT_EQ(CMenuWndUI::GetLiveCount(), 1);
  // Closing a sub-menu alone is not reported; the close notice belongs to the root.
  EXPECT_TRUE(owner.Of({UINOTIFY_MENUCLOSED}).empty());

  // The value 1 is a marker and is never dereferenced. The null expected below can then only come
  // from the handler having run and read it.
  CMenuUI* menuInHandler = reinterpret_cast<CMenuUI*>(1);
  owner.answer = [&](tagUINOTIFY& notify) {
    if (notify.code == UINOTIFY_MENUCLOSED) menuInHandler = window->GetPaintManager()->GetMenu();
    return false;
  };
  const HWND hwnd = menu->GetHWND();
  Key(menu, VK_ESCAPE);
  EXPECT_EQ(owner.Of({UINOTIFY_MENUCLOSED}).size(), 1u);
  EXPECT_EQ(menuInHandler, nullptr);
  kivtest::PumpUntilGone(hwnd);
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_EQ(CMenuWndUI::GetLiveCount(), 0);
}

TEST_F(MenuKeys, LeftHidesRightReopensAndReturnChoosesOnlyAPlainHotItem) {
  CMenuWndUI* menu = ShowFileMenu();
  ASSERT_NE(menu, nullptr);
  CListUI* list = menu->GetMenuHookList();
  CMenuItemUI* more = ItemAt(menu, 3);
  CMenuWndUI* sub = HoverOpener(menu, 3);
  ASSERT_NE(sub, nullptr);
  Key(sub, VK_LEFT);
  EXPECT_FALSE(sub->IsVisible());
  // Left hides the sub-menu but keeps its window, unlike Escape, which destroys it. The opener
  // still holds the same object, and Right shows that one again.
  EXPECT_TRUE(sub->IsWindow());
  EXPECT_EQ(SubOf(more), sub);
  list->SetHotItem(3);
  Key(menu, VK_RIGHT);
  EXPECT_TRUE(sub->IsVisible());
  EXPECT_EQ(menu->GetCurHotItem(), more);

  // Up and Down move the hot entry only.
  Key(menu, VK_UP);
  // The hot entry and the selection are separate: a move by key must not select, since selecting
  // sends the command.
  EXPECT_EQ(list->GetCurSel(), -1);
  // Return on the opener closes without a command.
  list->SetHotItem(3);
  const HWND hwnd = menu->GetHWND();
  Key(menu, VK_RETURN);
  EXPECT_TRUE(owner.Of({UINOTIFY_MENUCOMMAND}).empty());
  EXPECT_EQ(owner.Of({UINOTIFY_MENUCLOSED}).size(), 1u);
  kivtest::PumpUntilGone(hwnd);
  kivtest::PumpUntilNoMenus();
  EXPECT_EQ(CMenuWndUI::GetLiveCount(), 0);

  // Nothing is hot in a menu just shown, so Return closes it without a command.
  CMenuWndUI* again = ShowFileMenu();
  ASSERT_NE(again, nullptr);
  Key(again, VK_RETURN);
  EXPECT_TRUE(owner.Of({UINOTIFY_MENUCOMMAND}).empty());
  kivtest::PumpUntilNoMenus();

  CMenuWndUI* third = ShowFileMenu();
  ASSERT_NE(third, nullptr);
  third->GetMenuHookList()->SetHotItem(0);
  Key(third, VK_RETURN);
  // The notes are not cleared in this test, so a count of one also confirms that the two earlier
  // menus sent no command.
  ASSERT_EQ(owner.Of({UINOTIFY_MENUCOMMAND}).size(), 1u);
  EXPECT_EQ(owner.Of({UINOTIFY_MENUCOMMAND})[0].lParam, 43);
  kivtest::PumpUntilNoMenus();
}
