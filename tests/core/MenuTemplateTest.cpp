/*
 * Loads menu descriptions into CMenuTemplate, or builds items by hand, and checks the fields, the
 * item tree and what removal leaves behind. Tree and Items call each other to write a menu's items
 * as one line of names, and Pairs does the same for the properties of one item, so that structure
 * and order are compared as strings. Menus and items keep separate sets of attributes with
 * different rules for empty values and for removal, and the tests cover both. The last ones follow
 * items as they are created, detached and hung elsewhere, where owner and parent links have to
 * follow.
 */
#include <gtest/gtest.h>

#include "kivlib/core/Markup.h"
#include "kivlib/core/MenuTemplate.h"
#include "tests/support/TestText.h"

#include <string>

namespace {

using KivLib::CMarkup;
using KivLib::CMarkupNode;
using KivLib::CMenuItemTemplate;
using KivLib::CMenuTemplate;

using kivtest::Text;

// "name=value;name=value" of an item's properties in order.
std::wstring Pairs(const CMenuItemTemplate* item) {
  // Goes by index and not by name, so a property that was set twice appears twice, in the order it
  // was set.
  std::wstring text;
  for (int i = 0; i < item->GetPropertyCount(); ++i) {
    if (!text.empty()) text += L";";
    text += Text(item->GetPropertyName(i)) + L"=" + Text(item->GetPropertyValue(i));
  }
  return text;
}

// The item names of a tree, sub-items in brackets: "a(b,c(d)),e".
std::wstring Tree(const CMenuItemTemplate* item);

// Menus and items name their counting and indexing methods differently, so both are passed in as
// member pointers and one loop serves the two. Tree has to be declared before this template,
// because it is called here for each item found.
template <typename Owner, typename Count, typename At>
std::wstring Items(const Owner* owner, Count count, At at) {
  std::wstring text;
  for (int i = 0; i < (owner->*count)(); ++i) {
    if (!text.empty()) text += L",";
    text += Tree((owner->*at)(i));
  }
  return text;
}

// Recursion ends at an item without sub-items, which is written without brackets. An item without
// a name still takes its place in the text, so a separator can be seen in the result.
std::wstring Tree(const CMenuItemTemplate* item) {
  std::wstring text = Text(item->GetName());
  if (item->GetSubItemCount() == 0) return text;
  return text + L"(" + Items(item, &CMenuItemTemplate::GetSubItemCount, &CMenuItemTemplate::GetSubMenuItem) +
         L")";
}

// The menu's own name is left out; the text starts with its top-level items.
std::wstring Tree(const CMenuTemplate& menu) {
  return Items(&menu, &CMenuTemplate::GetMenuItemCount, &CMenuTemplate::GetMenuItem);
}

TEST(MenuTemplate, MenuAttributesFillTheirFields) {
  struct Case {
    // The attribute and value are the input; the fields after them are the whole expected state,
    // so a setter that touched a field not its own would be noticed.
    const wchar_t* attribute;
    const wchar_t* value;
    SIZE minSize;
    POINT offset;
    int itemHeight;
    bool skin;
    bool targetLoad;
  };
  // A pair may be split by a comma or a space, and a missing second number counts as 0, so 120
  // gives 120 by 0. An empty value differs between the flags: it turns skin on but itemtargetload
  // off.
  const Case cases[] = {
      {L"minsize", L"120,30", {120, 30}, {0, 0}, 0, false, false},
      {L"minsize", L"120", {120, 0}, {0, 0}, 0, false, false},
      {L"minsize", L"120 30", {120, 30}, {0, 0}, 0, false, false},
      {L"minsize", L"", {0, 0}, {0, 0}, 0, false, false},
      {L"submenuoffset", L"-3,4", {0, 0}, {-3, 4}, 0, false, false},
      {L"itemheight", L"30", {0, 0}, {0, 0}, 30, false, false},
      {L"itemheight", L"", {0, 0}, {0, 0}, 0, false, false},
      {L"skin", L"", {0, 0}, {0, 0}, 0, true, false},
      {L"skin", L"true", {0, 0}, {0, 0}, 0, true, false},
      {L"skin", L"no", {0, 0}, {0, 0}, 0, false, false},
      {L"itemtargetload", L"", {0, 0}, {0, 0}, 0, false, false},
      {L"itemtargetload", L"1", {0, 0}, {0, 0}, 0, false, true},
  };
  for (const Case& c : cases) {
    // Each case starts from a new menu, whose sizes, offset and item height are 0.
    CMenuTemplate menu;
    // A flag starts the other way, so that a value that sets nothing shows.
    if (wcscmp(c.attribute, L"skin") == 0) menu.SetProperty(L"skin", c.skin ? L"false" : L"true");
    if (wcscmp(c.attribute, L"itemtargetload") == 0)
      menu.SetProperty(L"itemtargetload", c.targetLoad ? L"false" : L"true");
    // The result says that the attribute is known, not that the value had content: an empty
    // minsize returns true as well.
    EXPECT_TRUE(menu.SetProperty(c.attribute, c.value)) << c.attribute << L"=" << c.value;
    EXPECT_EQ(c.minSize.cx, menu.GetMenuMinSize().cx) << c.attribute << L"=" << c.value;
    EXPECT_EQ(c.minSize.cy, menu.GetMenuMinSize().cy) << c.attribute << L"=" << c.value;
    EXPECT_EQ(c.offset.x, menu.GetSubMenuOffset().x) << c.attribute << L"=" << c.value;
    EXPECT_EQ(c.offset.y, menu.GetSubMenuOffset().y) << c.attribute << L"=" << c.value;
    EXPECT_EQ(c.itemHeight, menu.GetItemHeight()) << c.attribute << L"=" << c.value;
    EXPECT_EQ(c.skin, menu.IsSkined()) << c.attribute << L"=" << c.value;
    EXPECT_EQ(c.targetLoad, menu.IsMenuItemTargetDynamicLoadContent()) << c.attribute << L"=" << c.value;
  }
}

TEST(MenuTemplate, LoadingReadsTextsColoursAndTheItemTree) {
  CMenuTemplate menu;
  // The width attribute is not one a menu knows. It does not make the load fail, and setting it
  // directly below returns false.
  ASSERT_TRUE(menu.LoadTemplate(
      L"<Menu name=\"main\" hook=\"h\" itemtempl=\"it\" sepitemtempl=\"sep\" subitemtempl=\"sub\" "
      L"templ=\"layout\" textbind=\"text\" iconbind=\"icon\" seliconbind=\"selicon\" shortcutbind=\"key\" "
      L"itemtextcolor=\"#FF102030\" itemseltextcolor=\"#80FFFFFF\" itemhottextcolor=\"#FF0000FF\" "
      L"width=\"5\">"
      L"<Item name=\"open\" text=\"打开\"/>"
      L"<Sep/>"
      L"<Item name=\"recent\"><Item name=\"a\"><X name=\"deep\"/></Item><Item name=\"b\"/></Item>"
      L"</Menu>"));
  EXPECT_TRUE(menu.IsLoaded());
  EXPECT_TRUE(menu.IsMenuName(L"main"));
  EXPECT_FALSE(menu.IsMenuName(L"Main"));
  // An empty name matches no menu, so it cannot be used to find an unnamed one.
  EXPECT_FALSE(menu.IsMenuName(L""));
  EXPECT_EQ(L"h", Text(menu.GetMenuHookName()));
  EXPECT_EQ(L"it", Text(menu.GetMenuItemTemplateName()));
  EXPECT_EQ(L"sep", Text(menu.GetSepItemTemplateName()));
  EXPECT_EQ(L"sub", Text(menu.GetSubItemTemplateName()));
  EXPECT_EQ(L"layout", Text(menu.GetMenuLayoutTemplateName()));
  EXPECT_EQ(L"text", Text(menu.GetTextBind()));
  EXPECT_EQ(L"icon", Text(menu.GetIconBind()));
  EXPECT_EQ(L"selicon", Text(menu.GetSelIconBind()));
  EXPECT_EQ(L"key", Text(menu.GetShortcutBind()));
  // The eight digits are read in the order written, alpha first: #FF102030 becomes 0xFF102030.
  EXPECT_EQ(0xFF102030ul, menu.GetItemTextColor());
  EXPECT_EQ(0x80FFFFFFul, menu.GetItemSelTextColor());
  EXPECT_EQ(0xFF0000FFul, menu.GetItemHotTextColor());
  // Read without itemheight, the height is not defaulted.
  EXPECT_EQ(0, menu.GetItemHeight());
  EXPECT_FALSE(menu.SetProperty(L"width", L"5"));

  // Sep and X become items just as Item does, so the element's name does not decide whether it is
  // kept. The separator has no name but takes index 1, which puts recent at index 2.
  EXPECT_EQ(L"open,<null>,recent(a(deep),b)", Tree(menu));
  CMenuItemTemplate* recent = menu.GetMenuItem(2);
  CMenuItemTemplate* a = recent->GetSubMenuItem(0);
  // A top-level item knows its menu and has no parent; a sub-item knows its parent item and has no
  // menu. To get from a sub-item to the menu, climb the parents until one has an owner.
  EXPECT_EQ(&menu, recent->GetOwnerMenu());
  EXPECT_EQ(nullptr, recent->GetParentMenuItem());
  EXPECT_EQ(recent, a->GetParentMenuItem());
  EXPECT_EQ(nullptr, a->GetOwnerMenu());
  EXPECT_EQ(a, a->GetSubMenuItem(0)->GetParentMenuItem());
  EXPECT_EQ(2, menu.GetMenuItemIndex(recent));
  // The index covers direct children only, so a sub-item is not found from the menu.
  EXPECT_EQ(-1, menu.GetMenuItemIndex(a));
  EXPECT_EQ(1, recent->GetSubItemIndex(recent->GetSubMenuItem(1)));
  EXPECT_EQ(nullptr, menu.GetMenuItem(3));
  EXPECT_EQ(nullptr, menu.GetMenuItem(-1));

  // A second Menu element replaces the items; fields it does not name keep their values.
  ASSERT_TRUE(menu.LoadTemplate(L"<Menu itemheight=\"22\"><Item name=\"only\"/></Menu>"));
  // The items that recent and a pointed to were replaced by the second load, so the checks from
  // here on start at the menu again.
  EXPECT_EQ(L"only", Tree(menu));
  EXPECT_EQ(22, menu.GetItemHeight());
  EXPECT_EQ(L"main", Text(menu.GetMenuName()));
  EXPECT_EQ(L"h", Text(menu.GetMenuHookName()));
}

TEST(MenuTemplate, TextThatIsNoMenuLeavesTheMenuAsItWas) {
  // In turn: the right name in the wrong case, another element, a tag cut short, empty text and no
  // text.
  const wchar_t* refused[] = {L"<menu name=\"x\"/>", L"<Templ name=\"x\"/>", L"<Menu name=\"x\"", L"",
                              nullptr};
  for (const wchar_t* text : refused) {
    CMenuTemplate menu;
    // Loaded first, so that there is a name and an item a refused load could have damaged.
    ASSERT_TRUE(menu.LoadTemplate(L"<Menu name=\"kept\"><Item name=\"a\"/></Menu>"));
    EXPECT_FALSE(menu.LoadTemplate(text)) << Text(text);
    EXPECT_EQ(L"kept", Text(menu.GetMenuName())) << Text(text);
    EXPECT_EQ(L"a", Tree(menu)) << Text(text);
    EXPECT_TRUE(menu.IsLoaded()) << Text(text);
  }
  CMenuTemplate menu;
  // The cast picks the overload that takes a node, since a bare nullptr would fit the text
  // overload as well.
  EXPECT_FALSE(menu.LoadTemplate(static_cast<CMarkupNode*>(nullptr)));
}

TEST(MenuTemplate, RemovingPropertiesResetsTheirDefaults) {
  // Gives each attribute a value other than its default, so that a removal that did nothing cannot
  // pass.
  const wchar_t* kFull =
      L"<Menu name=\"m\" hook=\"h\" itemtempl=\"it\" sepitemtempl=\"sep\" subitemtempl=\"sub\" templ=\"t\" "
      L"textbind=\"tb\" iconbind=\"ib\" seliconbind=\"sb\" shortcutbind=\"kb\" itemtextcolor=\"#FF111111\" "
      L"itemseltextcolor=\"#FF222222\" itemhottextcolor=\"#FF333333\" itemheight=\"40\" minsize=\"1,2\" "
      L"submenuoffset=\"3,4\" skin=\"true\" itemtargetload=\"true\"><Item name=\"a\"/></Menu>";
  struct Case {
    const wchar_t* attribute;
    // Whether RemoveProperty accepts the attribute. For the separator and sub-menu item templates
    // it returns false and the text stays.
    bool removed;
    // The getter that reads the field back, so one loop can check them all.
    const wchar_t* (CMenuTemplate::*text)() const;
  };
  const Case texts[] = {
      {L"name", true, &CMenuTemplate::GetMenuName},
      {L"hook", true, &CMenuTemplate::GetMenuHookName},
      {L"itemtempl", true, &CMenuTemplate::GetMenuItemTemplateName},
      {L"templ", true, &CMenuTemplate::GetMenuLayoutTemplateName},
      {L"textbind", true, &CMenuTemplate::GetTextBind},
      {L"iconbind", true, &CMenuTemplate::GetIconBind},
      {L"seliconbind", true, &CMenuTemplate::GetSelIconBind},
      {L"shortcutbind", true, &CMenuTemplate::GetShortcutBind},
      {L"sepitemtempl", false, &CMenuTemplate::GetSepItemTemplateName},
      {L"subitemtempl", false, &CMenuTemplate::GetSubItemTemplateName},
  };
  for (const Case& c : texts) {
    CMenuTemplate menu;
    ASSERT_TRUE(menu.LoadTemplate(kFull));
    EXPECT_EQ(c.removed, menu.RemoveProperty(c.attribute)) << c.attribute;
    // A removed text reads as null and not as an empty string.
    EXPECT_EQ(c.removed, (menu.*c.text)() == nullptr) << c.attribute;
  }

  CMenuTemplate menu;
  ASSERT_TRUE(menu.LoadTemplate(kFull));
  const wchar_t* values[] = {L"itemtextcolor", L"itemseltextcolor", L"itemhottextcolor",
                             L"itemheight",    L"minsize",          L"submenuoffset",
                             L"skin",          L"itemtargetload"};
  for (const wchar_t* attribute : values) EXPECT_TRUE(menu.RemoveProperty(attribute)) << attribute;
  // The plain text colour goes back to opaque black, while the selected and hot colours go back to
  // 0.
  EXPECT_EQ(0xFF000000ul, menu.GetItemTextColor());
  EXPECT_EQ(0ul, menu.GetItemSelTextColor());
  EXPECT_EQ(0ul, menu.GetItemHotTextColor());
  // Removing the height sets 26, although a menu that never had one reports 0. Removed and never
  // set are therefore different states.
  EXPECT_EQ(26, menu.GetItemHeight());
  // Loaded as 1 and 2, so the sum is 0 only if both parts were reset and not just one.
  EXPECT_EQ(0, menu.GetMenuMinSize().cx + menu.GetMenuMinSize().cy);
  EXPECT_EQ(0, menu.GetSubMenuOffset().x + menu.GetSubMenuOffset().y);
  EXPECT_FALSE(menu.IsSkined());
  EXPECT_FALSE(menu.IsMenuItemTargetDynamicLoadContent());
  // An unknown, an empty and a null attribute name are refused without harm to the menu.
  EXPECT_FALSE(menu.RemoveProperty(L"width"));
  EXPECT_FALSE(menu.RemoveProperty(L""));
  EXPECT_FALSE(menu.RemoveProperty(nullptr));

  // Removing them all keeps the name, the separator and sub-menu item templates and the items.
  CMenuTemplate all;
  ASSERT_TRUE(all.LoadTemplate(kFull));
  all.RemovePropertyAll();
  EXPECT_EQ(26, all.GetItemHeight());
  EXPECT_EQ(0xFF000000ul, all.GetItemTextColor());
  EXPECT_EQ(0ul, all.GetItemSelTextColor() | all.GetItemHotTextColor());
  EXPECT_FALSE(all.IsSkined() || all.IsMenuItemTargetDynamicLoadContent());
  EXPECT_EQ(0, all.GetMenuMinSize().cx + all.GetSubMenuOffset().y);
  for (const Case& c : texts) {
    // The name is the odd one out: removing it alone clears it, but removing all properties keeps
    // it. The two templates that cannot be removed singly stay here too.
    const bool kept = !c.removed || wcscmp(c.attribute, L"name") == 0;
    EXPECT_EQ(kept, (all.*c.text)() != nullptr) << c.attribute;
  }
  EXPECT_TRUE(all.IsLoaded());
  EXPECT_EQ(L"a", Tree(all));
}

TEST(MenuTemplate, ItemAttributesFillFieldsAndKeepTheRestInOrder) {
  // Built with neither a menu nor a parent, which is enough for work on properties.
  CMenuItemTemplate item(nullptr, nullptr);
  EXPECT_TRUE(item.IsMenuItem());
  EXPECT_TRUE(item.SetProperty(L"name", L"open"));
  EXPECT_TRUE(item.SetProperty(L"text", L"打开"));
  // Unlike a menu, an item refuses an empty value, for a field such as templ as well as for a free
  // property such as icon, and stores nothing.
  EXPECT_FALSE(item.SetProperty(L"icon", L""));
  EXPECT_FALSE(item.SetProperty(L"templ", L""));
  EXPECT_FALSE(item.SetProperty(L"icon", nullptr));
  EXPECT_FALSE(item.SetProperty(L"", L"x"));
  EXPECT_TRUE(item.SetProperty(L"templ", L"t"));
  // Both spellings write the same field, so the later value, second, is the one read back.
  EXPECT_TRUE(item.SetProperty(L"subitemtempl", L"first"));
  EXPECT_TRUE(item.SetProperty(L"submenuitemtempl", L"second"));
  EXPECT_TRUE(item.SetProperty(L"submenutempl", L"sm"));
  EXPECT_TRUE(item.SetProperty(L"submenusepitemtempl", L"ss"));
  EXPECT_TRUE(item.SetProperty(L"submenusubitemtempl", L"su"));
  EXPECT_TRUE(item.SetProperty(L"targetname", L"tn"));
  EXPECT_TRUE(item.SetProperty(L"targetresource", L"tr"));
  EXPECT_TRUE(item.SetProperty(L"group", L"g"));
  // A free property is not overwritten: the second text is added as another pair, and reading by
  // name still finds the first.
  EXPECT_TRUE(item.SetProperty(L"text", L"again"));

  EXPECT_TRUE(item.IsName(L"open"));
  EXPECT_FALSE(item.IsName(L""));
  // The attributes with a field of their own do not show up among the pairs, except name, which is
  // kept in both places.
  EXPECT_EQ(L"name=open;text=打开;text=again", Pairs(&item));
  EXPECT_EQ(L"打开", Text(item.GetPropertyValue(L"text")));
  EXPECT_EQ(nullptr, item.GetPropertyValue(L"icon"));
  EXPECT_EQ(nullptr, item.GetPropertyName(3));
  EXPECT_EQ(L"t", Text(item.GetTempl()));
  EXPECT_EQ(L"second", Text(item.GetSubMenuItemTemplName()));
  EXPECT_EQ(L"sm", Text(item.GetSubMenuTemplName()));
  EXPECT_EQ(L"ss", Text(item.GetSubMenuSepItemTemplName()));
  EXPECT_EQ(L"su", Text(item.GetSubMenuSubItemTemplName()));
  EXPECT_EQ(L"tn", Text(item.GetMenuItemTargetName()));
  EXPECT_EQ(L"tr", Text(item.GetMenuItemTargetResource()));
  EXPECT_EQ(L"g", Text(item.GetGroup()));

  // Clearing keeps the name, the sub-menu separator and sub-item templates.
  item.SetProperty(L"menuitem", L"false");
  item.RemovePropertyAll();
  // Clearing also puts the menuitem flag back to on, as in a new item.
  EXPECT_TRUE(item.IsMenuItem());
  EXPECT_EQ(L"", Pairs(&item));
  // The pair for the name is gone, but the name field outlives it, so the item can still be found
  // by name.
  EXPECT_EQ(L"open", Text(item.GetName()));
  EXPECT_EQ(L"ss", Text(item.GetSubMenuSepItemTemplName()));
  EXPECT_EQ(L"su", Text(item.GetSubMenuSubItemTemplName()));
  for (const wchar_t* cleared :
       {item.GetTempl(), item.GetGroup(), item.GetSubMenuTemplName(), item.GetSubMenuItemTemplName(),
        item.GetMenuItemTargetName(), item.GetMenuItemTargetResource()})
    EXPECT_EQ(nullptr, cleared);
}

TEST(MenuTemplate, GroupEntriesNeedMenuItemOffAndAGroup) {
  struct Case {
    const wchar_t* menuItem;
    const wchar_t* group;
    bool grouped;
  };
  // The flag is on unless set, and the value is compared with case: True does not equal true and
  // so turns it off. With the flag off a group is still needed, and a group alone is not enough.
  const Case cases[] = {
      {L"false", L"g", true},     {L"no", L"g", true},    {L"True", L"g", true},
      {L"false", nullptr, false}, {L"true", L"g", false}, {nullptr, L"g", false},
  };
  for (const Case& c : cases) {
    CMenuItemTemplate item(nullptr, nullptr);
    if (c.menuItem) item.SetProperty(L"menuitem", c.menuItem);
    if (c.group) item.SetProperty(L"group", c.group);
    EXPECT_EQ(c.grouped, item.IsGrouped()) << Text(c.menuItem) << L" " << Text(c.group);
  }
}

TEST(MenuTemplate, ItemPropertyRemovalFreesFieldsOrTheLastPairOfThatName) {
  CMenuItemTemplate item(nullptr, nullptr);
  const wchar_t* fields[][2] = {{L"templ", L"t"},        {L"group", L"g"},      {L"submenutempl", L"s"},
                                {L"subitemtempl", L"i"}, {L"targetname", L"n"}, {L"targetresource", L"r"}};
  // A field is freed whatever its value, and the call reports true because something was there to
  // remove.
  for (const auto& field : fields) {
    item.SetProperty(field[0], field[1]);
    EXPECT_TRUE(item.RemoveProperty(field[0])) << field[0];
  }
  EXPECT_EQ(nullptr, item.GetTempl());
  EXPECT_EQ(nullptr, item.GetGroup());
  EXPECT_EQ(nullptr, item.GetSubMenuTemplName());
  EXPECT_EQ(nullptr, item.GetSubMenuItemTemplName());
  EXPECT_EQ(nullptr, item.GetMenuItemTargetName());
  EXPECT_EQ(nullptr, item.GetMenuItemTargetResource());

  item.SetProperty(L"menuitem", L"false");
  EXPECT_TRUE(item.RemoveProperty(L"menuitem"));
  EXPECT_TRUE(item.IsMenuItem());

  // The two text pairs stand on either side of name, so the result shows which one was taken: the
  // later goes, leaving text=a and name=n.
  item.SetProperty(L"text", L"a");
  item.SetProperty(L"name", L"n");
  item.SetProperty(L"text", L"b");
  EXPECT_TRUE(item.RemoveProperty(L"text"));
  EXPECT_EQ(L"text=a;name=n", Pairs(&item));
  // The name given may be the item's own text, which the removal frees.
  EXPECT_TRUE(item.RemoveProperty(item.GetPropertyName(1)));
  // Removing the name pair clears the name field too, unlike clearing all properties, which keeps
  // the field. A second removal then finds nothing and returns false.
  EXPECT_EQ(nullptr, item.GetName());
  EXPECT_EQ(L"text=a", Pairs(&item));
  EXPECT_FALSE(item.RemoveProperty(L"name"));
  EXPECT_FALSE(item.RemoveProperty(L"icon"));
  EXPECT_FALSE(item.RemoveProperty(L""));

  // The other spelling of the sub-menu item template is no field of its own to remove.
  item.SetProperty(L"submenuitemtempl", L"x");
  // This spelling can be set but not removed; the field is cleared under subitemtempl, as in the
  // loop above.
  EXPECT_FALSE(item.RemoveProperty(L"submenuitemtempl"));
  EXPECT_EQ(L"x", Text(item.GetSubMenuItemTemplName()));
}

TEST(MenuTemplate, RemovalSearchesTheTreeDepthFirst) {
  const wchar_t* kMenu =
      L"<Menu><I name=\"a\"><I name=\"b\"><I name=\"c\"><I name=\"x\"/></I></I></I>"
      L"<I name=\"x\"/><I name=\"d\"/></Menu>";
  CMenuTemplate menu;
  ASSERT_TRUE(menu.LoadTemplate(kMenu));
  // The x below c comes before the top-level x in document order.
  EXPECT_TRUE(menu.Remove(L"x", true));
  // Only the first match goes. The x at the top level is still there, though it would have been
  // found first by a search level by level.
  EXPECT_EQ(L"a(b(c)),x,d", Tree(menu));
  EXPECT_TRUE(menu.Remove(L"c", true));
  EXPECT_EQ(L"a(b),x,d", Tree(menu));
  EXPECT_FALSE(menu.Remove(L"c", true));
  EXPECT_FALSE(menu.Remove(L"", true));

  // The pointer is taken before the removal, because afterwards the menu no longer leads to b.
  CMenuItemTemplate* b = menu.GetMenuItem(0)->GetSubMenuItem(0);
  // The second argument says whether the item is deleted as well. With false it is only taken out
  // of the tree, here from below a, and the caller holds it.
  EXPECT_TRUE(menu.Remove(b, false));
  EXPECT_EQ(L"a,x,d", Tree(menu));
  // An item that is not in the tree is not deleted, even with true: b is used again right after
  // this.
  EXPECT_FALSE(menu.Remove(b, true));
  // Not deleted: the caller may hang it elsewhere.
  EXPECT_TRUE(menu.GetMenuItem(2)->Add(b));
  // Adding sets the new parent, so b now belongs below d and no longer points to a.
  EXPECT_EQ(menu.GetMenuItem(2), b->GetParentMenuItem());
  EXPECT_EQ(L"a,x,d(b)", Tree(menu));
  // This time the item is deleted, so b must not be used after this line.
  EXPECT_TRUE(menu.GetMenuItem(2)->Remove(L"b", true));
  // The search stays within the item it is called on: the menu still has an x, but not below a.
  EXPECT_FALSE(menu.GetMenuItem(0)->Remove(L"x", true));

  menu.RemoveAll(true);
  EXPECT_EQ(0, menu.GetMenuItemCount());
  // Without items the menu counts as not loaded.
  EXPECT_FALSE(menu.IsLoaded());
}

TEST(MenuTemplate, CreatedItemsGoWhereTheIndexSays) {
  CMenuTemplate menu;
  ASSERT_TRUE(menu.LoadTemplate(L"<Menu><I name=\"a\"/><I name=\"b\"/></Menu>"));
  // An index of -1 appends. Any index up to the current count is allowed, and one beyond it
  // creates nothing.
  CMenuItemTemplate* end = menu.CreateMenuItem(-1);
  ASSERT_NE(nullptr, end);
  EXPECT_EQ(2, menu.GetMenuItemIndex(end));
  EXPECT_EQ(&menu, end->GetOwnerMenu());
  EXPECT_TRUE(end->IsMenuItem());
  end->SetName(L"c");
  // Three items exist at this point, so 5 would leave a gap and is refused with the count
  // unchanged.
  EXPECT_EQ(nullptr, menu.CreateMenuItem(5));
  EXPECT_EQ(3, menu.GetMenuItemCount());
  menu.CreateMenuItem(0)->SetName(L"first");
  // Inserting at 0 has raised the count to four, so 4 is now the end of the list.
  menu.CreateMenuItem(4)->SetName(L"last");
  EXPECT_EQ(L"first,a,b,c,last", Tree(menu));

  CMenuItemTemplate* sub = end->CreateMenuItem(-1);
  ASSERT_NE(nullptr, sub);
  EXPECT_EQ(end, sub->GetParentMenuItem());
  EXPECT_EQ(nullptr, sub->GetOwnerMenu());
  // With one sub-item the valid positions are 0 and 1, so 2 is refused.
  EXPECT_EQ(nullptr, end->CreateMenuItem(2));
  end->CreateMenuItem(0)->SetName(L"s0");
  // The sub-item made first never got a name, and the insertion at 0 has moved it to second place.
  EXPECT_EQ(L"first,a,b,c(s0,<null>),last", Tree(menu));

  auto* added = new CMenuItemTemplate(nullptr, nullptr);
  // A refused item is left untouched, without an owner, and stays with the caller, who can offer
  // it again, as happens next with a valid index.
  EXPECT_FALSE(menu.AddAt(added, 9));
  EXPECT_EQ(nullptr, added->GetOwnerMenu());
  EXPECT_TRUE(menu.AddAt(added, 1));
  EXPECT_EQ(&menu, added->GetOwnerMenu());
  EXPECT_FALSE(menu.Add(nullptr));
  EXPECT_FALSE(end->Add(nullptr));
}

}  // namespace
