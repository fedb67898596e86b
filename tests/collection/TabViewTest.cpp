/*
 * Checks a tab view, its header and its page container together: pages go in through the view,
 * header items have to follow them, and the selection has to agree whichever side starts the
 * change. The TabViews tests that need a view build it with MakeView or from markup with LoadView;
 * both leave it in `tabs`, through which the item helpers reach the header's current item panel.
 * Results are read back from the controls' state, from the notifications the window heard, and
 * from those that passed through the view's own handler. The window's record also holds what the
 * setup caused, so tests that read it closely clear it just before the step they check.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "basic/ButtonTestSupport.h"
#include "collection/MenuTestSupport.h"
#include "control/ControlTestSupport.h"
#include "kivlib/collection/TabHeaderUI.h"
#include "kivlib/collection/TabViewUI.h"
#include "kivlib/control/LinearPanelUI.h"

using namespace KivLib;

namespace {

constexpr RECT kViewRect = {0, 0, 300, 200};

// What reached the view's own notification handler: the header's reports arrive here.
struct Reached {
  // The values are copied out one by one because the notification is passed by reference and may
  // be rewritten further along its way.
  UINT code;
  CControlUI* sender;
  WPARAM wParam;
};

// Records before handing on to the base handler, so an entry shows the notification as it arrived,
// whatever the base class then does with it.
class RecordingView : public CTabViewUI {
 public:
  bool DoNotify(tagUINOTIFY& notify) override {
    reached.push_back({notify.code, notify.sender, notify.wParam});
    return CTabViewUI::DoNotify(notify);
  }
  std::vector<Reached> reached;
};

class TabViews : public kivtest::ControlWindowTest {
 protected:
  // A view of pages with the given texts, added before the view is initialised.
  RecordingView* MakeView(std::initializer_list<const wchar_t*> texts, CTabHeaderUI* header = nullptr) {
    view = new RecordingView;
    tabs = view;
    root->Add(view);
    for (const wchar_t* text : texts) view->Add(Page(text));
    // The header goes in after the pages and before Init, so its items have to come from pages
    // that are already in the view.
    if (header) view->Add(header);
    view->Init();
    // Placing the view comes last; clicks and scroll checks depend on the rectangles this gives
    // the items.
    view->SetRect(kViewRect);
    return view;
  }
  // The tab view named "v" of a layout, initialised and placed; null when the layout made none.
  CControlUI* LoadView(const wchar_t* layout) {
    if (!root->LoadChildFromBuffer(layout, -1)) return nullptr;
    CControlUI* loaded = root->GetControlByName(L"v");
    // GetInterface hands back an untyped pointer, so this cast is valid only while the name
    // L"TabView" yields the address of the CTabViewUI itself; TabViewIdentity checks exactly that.
    tabs = loaded ? static_cast<CTabViewUI*>(loaded->GetInterface(L"TabView")) : nullptr;
    if (!tabs) return nullptr;
    root->Init();
    loaded->SetRect(kViewRect);
    return loaded;
  }
  static CControlUI* Page(const wchar_t* text) {
    auto* page = new CControlUI;
    page->SetText(text);
    return page;
  }
  // Asked for afresh on each use, because a test may replace the header, and the item panel can be
  // either a named child panel or the header itself.
  CPanelUI* Items() const { return tabs->GetHeader()->GetItemPanel(); }
  // The header items' texts in item order, and in button-group order.
  std::vector<std::wstring> ItemTexts() const {
    std::vector<std::wstring> out;
    // This walks the panel's children. When the items sit in the header itself, its buttons are
    // counted too, so such a test compares GroupTexts instead.
    for (int i = 0; i < Items()->GetLayoutItemCount(); ++i)
      out.push_back(Items()->GetControlAt(i, false)->GetText());
    return out;
  }
  // Reads the button group, which holds the page items but not the up, down and menu buttons
  // beside them.
  std::vector<std::wstring> GroupTexts() const {
    std::vector<std::wstring> out;
    for (int i = 0; i < Items()->GetCountFromButtonGroup(); ++i)
      out.push_back(Items()->GetControlFromButtonGroup(i)->GetText());
    return out;
  }
  // The index is a child position in the item panel; it equals the page index only where the panel
  // holds nothing but page items in front of it.
  CControlUI* Item(int index) const { return Items()->GetControlAt(index, false); }
  bool ItemSelected(int index) const { return Item(index)->IsStatus(UISTATE_SELECTED); }
  // The 611s the window heard from the control, as wParam values.
  std::vector<int> ChangesFrom(CControlUI* sender) const {
    std::vector<int> out;
    // The page container sends the same code under its own name, so the sender test is what keeps
    // its reports out of the view's.
    for (const kivtest::Heard& h : notifier.heard)
      if (h.code == UINOTIFY_TABSELECTCHANGED && h.sender == sender) out.push_back(int(h.wParam));
    return out;
  }
  // Gives the index of the one visible page, or -1 when no page is visible.
  int VisiblePage() const {
    int shown = -1;
    for (int i = 0; i < tabs->GetItemCount(); ++i)
      if (tabs->GetItemAt(i)->IsVisible(false)) shown = shown < 0 ? i : -2;
    return shown;
  }

  RecordingView* view = nullptr;
  // The view the item helpers read: the made one, or one a layout built.
  CTabViewUI* tabs = nullptr;
};

using Words = std::vector<std::wstring>;

}  // namespace

TEST_F(TabViews, HeaderItemsFollowThePagesInPageOrder) {
  MakeView({L"甲", L"乙", L"丙"});
  EXPECT_EQ(ItemTexts(), (Words{L"甲", L"乙", L"丙"}));
  // Nothing has selected a page yet, so the first one has to become current by itself.
  EXPECT_EQ(view->GetCurSel(), 0);
  EXPECT_TRUE(ItemSelected(0));

  // Later pages get their items where they land; a page without text shows its name.
  ASSERT_TRUE(view->Add(Page(L"丁")));
  auto* named = new CControlUI;
  named->SetName(L"无名");
  // Inserting at 1 pushes 乙, 丙 and 丁 one place on, which tells an item placed by page index from
  // one merely appended.
  ASSERT_TRUE(view->AddAt(named, 1));
  EXPECT_EQ(ItemTexts(), (Words{L"甲", L"无名", L"乙", L"丙", L"丁"}));
  // The button group keeps item order, so item i reports page i.
  EXPECT_EQ(GroupTexts(), ItemTexts());
  EXPECT_EQ(view->GetItemAt(1), named);
}

TEST_F(TabViews, HeaderLayoutArrangesHeaderAndPages) {
  struct Case {
    const wchar_t* layout;
    BYTE arrangement;
    bool headerFirst;
  };
  const Case cases[] = {{L"left", UIDYNAPANEL_HORZ, true},
                        {L"top", UIDYNAPANEL_VERT, true},
                        {L"right", UIDYNAPANEL_HORZ, false},
                        {L"bottom", UIDYNAPANEL_VERT, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.layout, c.layout + wcslen(c.layout)));
    root->RemoveAll(true);
    MakeView({L"甲", L"乙"});
    CTabHeaderUI* header = view->GetHeader();
    // The width matters when the header stands beside the pages and the height when it lies above
    // or below them; setting both lets one setup serve the four cases.
    header->SetFixedWidth(60);
    header->SetFixedHeight(30);
    // The header is already initialised inside the view here, so the attribute has to change the
    // view's arrangement and child order at once, not just be remembered for later.
    header->SetAttribute(L"layout", c.layout);
    view->SetRect(kViewRect);
    EXPECT_EQ(view->GetDynaPanelType(), c.arrangement);
    EXPECT_EQ(view->GetControlAt(0, false),
              c.headerFirst ? static_cast<CControlUI*>(header) : view->GetBody());
    // Child 0 must end no later than child 1 begins along the axis of the arrangement; touching
    // edges and a gap both pass.
    const RECT first = view->GetControlAt(0, false)->GetRect();
    const RECT second = view->GetControlAt(1, false)->GetRect();
    if (c.arrangement == UIDYNAPANEL_HORZ)
      EXPECT_LE(first.right, second.left);
    else
      EXPECT_LE(first.bottom, second.top);
  }
}

TEST_F(TabViews, ASecondHeaderReplacesTheFirstAndRebuildsTheItems) {
  MakeView({L"甲", L"乙", L"丙"});
  auto* second = new CTabHeaderUI;
  ASSERT_TRUE(view->Add(second));
  EXPECT_EQ(view->GetHeader(), second);
  // The two children are the header and the page container. The pages are inside the container and
  // do not count, so a leftover first header would make this 3.
  EXPECT_EQ(view->GetControlCount(), 2);
  EXPECT_EQ(second->GetView(), view);
  EXPECT_EQ(ItemTexts(), (Words{L"甲", L"乙", L"丙"}));

  // Inserted, a header at the bottom goes after the pages.
  auto* third = new CTabHeaderUI;
  // The position is set before insertion because it decides the child order: with "bottom" the
  // header ends up as child 1 although AddAt is given index 0.
  third->SetLayoutPos(L"bottom");
  ASSERT_TRUE(view->AddAt(third, 0));
  EXPECT_EQ(view->GetHeader(), third);
  EXPECT_EQ(view->GetControlAt(1, false), third);
  EXPECT_EQ(ItemTexts(), (Words{L"甲", L"乙", L"丙"}));
}

TEST_F(TabViews, SelectItemMovesPageAndHeaderAndRefusesIndexesThatAreNoPage) {
  MakeView({L"甲", L"乙", L"丙"});
  // Building the view may already have produced reports, and those must not pass for the result of
  // the selection below.
  notifier.heard.clear();
  EXPECT_TRUE(view->SelectItem(2));
  EXPECT_EQ(VisiblePage(), 2);
  EXPECT_TRUE(ItemSelected(2));
  EXPECT_FALSE(ItemSelected(0));
  // Only the last report is compared, so a change may be announced more than once as long as it
  // ends on page 2.
  EXPECT_EQ(ChangesFrom(view).back(), 2);

  notifier.heard.clear();
  // With three pages, 3 is the first index past the end. Both refusals must leave page, header and
  // window untouched.
  for (int index : {3, -1}) {
    EXPECT_FALSE(view->SelectItem(index)) << index;
    EXPECT_EQ(view->GetCurSel(), 2);
  }
  EXPECT_TRUE(notifier.heard.empty());
  EXPECT_TRUE(ItemSelected(2));

  // A click on an item: the view reports the target, the page container the change itself.
  Click(Item(0), POINT{5, 5});
  EXPECT_EQ(VisiblePage(), 0);
  EXPECT_EQ(ChangesFrom(view).back(), 0);
  // The container's report carries the new index in wParam and the one left behind in lParam: 0
  // and 2 here, because page 2 was current before the click.
  bool bodyHeard = false;
  for (const kivtest::Heard& h : notifier.heard)
    bodyHeard |=
        h.code == UINOTIFY_TABSELECTCHANGED && h.sender == view->GetBody() && h.wParam == 0 && h.lParam == 2;
  EXPECT_TRUE(bodyHeard);
  EXPECT_TRUE(view->SelectItemByText(L"乙"));
  EXPECT_EQ(VisiblePage(), 1);
  EXPECT_FALSE(view->SelectItemByText(L""));
}

TEST_F(TabViews, SetItemIndexMovesTheHeaderItemWithItsPage) {
  MakeView({L"甲", L"乙", L"丙"});
  CControlUI* first = view->GetItemAt(0);
  // The index is the page's final position: taking 甲 out of 甲乙丙 and putting it at 2 gives 乙丙甲.
  ASSERT_TRUE(view->SetItemIndex(first, 2));
  EXPECT_EQ(view->GetItemAt(2), first);
  EXPECT_EQ(ItemTexts(), (Words{L"乙", L"丙", L"甲"}));
  EXPECT_EQ(GroupTexts(), ItemTexts());
  // The page shown before the move is still the current one, at its new index.
  EXPECT_EQ(view->GetCurSel(), 2);
  EXPECT_EQ(VisiblePage(), 2);

  // After the move, item 0 is the one made for 乙. Clicking it shows that a click follows the
  // item's present place in the group, not the order in which the items were made.
  Click(Item(0), POINT{5, 5});
  EXPECT_EQ(view->GetCurSelItem()->GetText(), std::wstring(L"乙"));
  EXPECT_EQ(VisiblePage(), 0);
  // A page that was never added to this view has no index to move from, so the call is refused.
  EXPECT_FALSE(view->SetItemIndex(Page(L"外"), 0));
}

TEST_F(TabViews, RemovingPagesTakesTheirItemsOnlyWhenThePageWent) {
  MakeView({L"甲", L"乙", L"丙"});
  EXPECT_TRUE(view->RemoveItemAt(1, true, true));
  EXPECT_EQ(view->GetItemCount(), 2);
  EXPECT_EQ(ItemTexts(), (Words{L"甲", L"丙"}));
  // Two pages are left, so 2 is now one past the end. A refused removal must not take a header
  // item with it, which the next check of the texts shows.
  EXPECT_FALSE(view->RemoveItemAt(2, true, true));
  EXPECT_FALSE(view->RemoveItemAt(-1, true, true));
  EXPECT_EQ(ItemTexts(), (Words{L"甲", L"丙"}));
  // 丙 moved down to index 1 when 乙 went, so this removes 丙 through its pointer instead of its
  // index.
  EXPECT_TRUE(view->RemoveItem(view->GetItemAt(1), true, false));
  EXPECT_EQ(ItemTexts(), Words{L"甲"});
  view->RemoveItemAll(true, true);
  EXPECT_EQ(view->GetItemCount(), 0);
  EXPECT_TRUE(ItemTexts().empty());
  // With no page left the current index is -1, not a stale 0.
  EXPECT_EQ(view->GetCurSel(), -1);
}

TEST(TabViewIdentity, ClassesAndInterfaces) {
  CTabViewUI view;
  const wchar_t* viewLevels[] = {L"TabView", L"DynamicPanel", L"Panel", L"Control"};
  // Level 0 is the class itself and each further level one base up; past the last level GetClass
  // returns null.
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(view.GetClass(i), viewLevels[i]);
  EXPECT_EQ(view.GetClass(4), nullptr);
  EXPECT_EQ(view.GetClassID(), 31u);
  EXPECT_NE(view.GetInterface(L"ITab"), nullptr);
  EXPECT_NE(view.GetInterface(L"IView"), nullptr);
  // Compared as raw addresses: the caller gets the CTabViewUI pointer itself, so casting it back
  // to that type is valid.
  EXPECT_EQ(view.GetInterface(L"TabView"), static_cast<void*>(&view));
  CTabHeaderUI header;
  const wchar_t* headerLevels[] = {L"TabHeader", L"DynamicPanel", L"Panel", L"Control"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(header.GetClass(i), headerLevels[i]);
  EXPECT_EQ(header.GetClassID(), 32u);
  EXPECT_TRUE(header.IsClassID(32));
  EXPECT_FALSE(header.IsClassID(68));
  // A header that was given no position counts as being on top.
  EXPECT_EQ(header.GetLayoutPos(), UITABHEADER_TOP);
}

// ---- the header ----

namespace {

// A header whose items sit in a panel of their own between an up and a down button, and a menu
// button; the item size fills more than the item panel, so that it scrolls.
CTabHeaderUI* ScrollingHeader(const wchar_t* layout, bool beside) {
  auto* header = new CTabHeaderUI;
  header->SetLayoutPos(layout);
  // The panel runs the way the header does: downwards when the header stands beside the pages,
  // across when it lies above or below them.
  CPanelUI* body = beside ? static_cast<CPanelUI*>(new CVertiPanelUI) : new CHorizPanelUI;
  body->SetName(L"body");
  header->Add(body);
  for (const wchar_t* name : {L"up", L"down", L"menu"}) {
    auto* button = new CControlUI;
    button->SetName(name);
    button->SetFixedWidth(20);
    button->SetFixedHeight(20);
    header->Add(button);
  }
  // These attributes bind the header to its children by name, so the strings must match the names
  // set above; without the first, the items would sit in the header itself.
  header->SetAttribute(L"headbodyname", L"body");
  header->SetAttribute(L"upbuttonname", L"up");
  header->SetAttribute(L"downbuttonname", L"down");
  header->SetAttribute(L"menubuttonname", L"menu");
  // Eight items of this size take 480 pixels across or 240 down, more than the 300 by 200 of
  // kViewRect, so a header with that many scrolls in either direction.
  header->SetAttribute(L"itemwidth", L"60");
  header->SetAttribute(L"itemheight", L"30");
  if (beside)
    header->SetFixedWidth(80);
  else
    header->SetFixedHeight(30);
  return header;
}

}  // namespace

TEST_F(TabViews, SelectHeaderItemTakesANegativeIndexForTheFirst) {
  MakeView({L"甲", L"乙", L"丙"});
  // Starting from the last page makes the move to the first one visible. Unlike the view's
  // SelectItem, which refuses -1, the header takes it as index 0.
  view->SelectItem(2);
  EXPECT_TRUE(view->GetHeader()->SelectHeaderItem(-1));
  EXPECT_TRUE(ItemSelected(0));
  EXPECT_EQ(view->GetCurSel(), 0);
  EXPECT_FALSE(view->GetHeader()->SelectHeaderItem(3));
}

TEST_F(TabViews, UpAndDownScrollTenPixelsAlongTheHeaderAndStopAtTheEnds) {
  struct Case {
    const wchar_t* layout;
    bool beside;
  };
  for (const Case& c :
       {Case{L"top", false}, Case{L"bottom", false}, Case{L"left", true}, Case{L"right", true}}) {
    SCOPED_TRACE(testing::Message() << std::string(c.layout, c.layout + wcslen(c.layout)));
    root->RemoveAll(true);
    MakeView({L"一", L"二", L"三", L"四", L"五", L"六", L"七", L"八"}, ScrollingHeader(c.layout, c.beside));
    CTabHeaderUI* header = view->GetHeader();
    CPanelUI* body = Items();
    // The scroll position is read from this panel, so the test first makes sure that the items
    // really went into the named body.
    ASSERT_STREQ(body->GetName(), L"body");
    ASSERT_EQ(body->GetLayoutItemCount(), 8);
    const auto position = [&] { return c.beside ? body->GetScrollPos().cy : body->GetScrollPos().cx; };
    const long range = c.beside ? body->GetScrollRange().cy : body->GetScrollRange().cx;
    // Two steps down must reach 10 and 20 without meeting the end, so a shorter range would make
    // the checks below meaningless.
    ASSERT_GT(range, 20);
    CControlUI* up = header->GetControlByName(L"up");
    CControlUI* down = header->GetControlByName(L"down");
    // Already at the start, the step up has nowhere to go and must not leave a negative position.
    up->Notify(UINOTIFY_CLICK);
    EXPECT_EQ(position(), 0);
    down->Notify(UINOTIFY_CLICK);
    EXPECT_EQ(position(), 10);
    down->Notify(UINOTIFY_CLICK);
    EXPECT_EQ(position(), 20);
    up->Notify(UINOTIFY_CLICK);
    EXPECT_EQ(position(), 10);
    // From 10, forty more steps would lead to 410, past the end of this content, so the position
    // has to be held at the range.
    for (int i = 0; i < 40; ++i) down->Notify(UINOTIFY_CLICK);
    EXPECT_EQ(position(), range);
    // The items moved with the position.
    const RECT first = Item(0)->GetRect();
    const RECT panel = body->GetRect();
    // Once scrolled to the end, the first item starts exactly that many pixels before the panel
    // does.
    EXPECT_EQ(c.beside ? panel.top - first.top : panel.left - first.left, range);
  }
}

TEST_F(TabViews, ItemWidthAfterInitialisationResizesEveryItem) {
  MakeView({L"甲", L"乙"}, ScrollingHeader(L"top", false));
  // A control that is no tab item, placed among them: the item width reaches whatever sits in the
  // panel, while the text colour goes only to the items the header made.
  auto* plain = new CControlUI;
  Items()->Add(plain);
  view->GetHeader()->SetAttribute(L"itemwidth", L"70");
  for (int i = 0; i < Items()->GetLayoutItemCount(); ++i) EXPECT_EQ(Item(i)->GetFixedWidth(), 70) << i;
  view->GetHeader()->SetAttribute(L"itemtextcolor", L"#FF102030");
  EXPECT_EQ(Item(0)->GetTextColor(), 0xFF102030u);
  EXPECT_EQ(plain->GetTextColor(), 0u);
}

TEST_F(TabViews, ItemReportsStopAtTheHeaderOrTravelOnRewritten) {
  MakeView({L"甲", L"乙", L"丙"});
  CTabHeaderUI* header = view->GetHeader();
  // Makes item 2 the selected one, so that item 1 below can stand for an unselected sender.
  view->SelectItem(2);
  view->reached.clear();
  notifier.heard.clear();

  // An item that is not selected: stopped at the header.
  Item(1)->Notify(UINOTIFY_TABSELECTCHANGED, 1, 0);
  EXPECT_TRUE(view->reached.empty());
  EXPECT_TRUE(notifier.heard.empty());
  EXPECT_EQ(view->GetCurSel(), 2);

  // The selected one: the view hears it from the header with the item's index.
  Item(2)->Notify(UINOTIFY_TABSELECTCHANGED, 1, 0);
  ASSERT_FALSE(view->reached.empty());
  // The item sent the report with wParam 1; the view gets it with the header as sender and the
  // item's index, 2, in its place.
  EXPECT_EQ(view->reached[0].sender, header);
  EXPECT_EQ(view->reached[0].wParam, 2u);
  EXPECT_EQ(ChangesFrom(view), std::vector<int>{2});

  // The header's own report reaches the view, even when the view's page was changed behind it.
  view->GetBody()->SetSelectItem(0);
  view->reached.clear();
  EXPECT_TRUE(header->SelectHeaderItem(2));
  ASSERT_FALSE(view->reached.empty());
  EXPECT_EQ(view->reached[0].sender, header);
  EXPECT_EQ(view->GetCurSel(), 2);
  EXPECT_EQ(VisiblePage(), 2);
}

TEST_F(TabViews, AHeaderWithoutAViewReadsNoCurrentPage) {
  auto* header = Place(new CTabHeaderUI, RECT{0, 0, 300, 30});
  // Without a view there are no pages to take items from, so they are added by text.
  for (const wchar_t* text : {L"甲", L"乙", L"丙"}) ASSERT_TRUE(header->AddHeaderItem(text));
  EXPECT_EQ(header->GetView(), nullptr);
  notifier.heard.clear();
  EXPECT_TRUE(header->SelectHeaderItem(1));
  EXPECT_TRUE(header->GetControlAt(1, false)->IsStatus(UISTATE_SELECTED));
  const std::vector<int> reports = ChangesFrom(header);
  EXPECT_FALSE(reports.empty());
  // The change may be reported more than once, but each report has to name item 1.
  for (int index : reports) EXPECT_EQ(index, 1);
  // Nothing is compared afterwards; the call only has to get through without a view to consult.
  header->EnsureHeaderItemVisible(2);
  // A report of some other control is taken without a view to select in.
  kivtest::RecordingControl other;
  tagUINOTIFY report = {UINOTIFY_TABSELECTCHANGED, &other, 0, {}, 1, 0, nullptr};
  EXPECT_TRUE(header->DoNotify(report));
}

TEST_F(TabViews, TheMenuButtonListsThePagesAndChecksTheCurrentOne) {
  // The template is registered under the name given to SetMenuName below and must exist before the
  // click opens the menu. It has no entries of its own; the three counted later come from the
  // pages.
  Resources()->AddMenuTemplateFromBuffer(L"<Menu name=\"pages\"/>");
  MakeView({L"甲", L"乙", L"丙"}, ScrollingHeader(L"top", false));
  CTabHeaderUI* header = view->GetHeader();
  header->SetMenuName(L"pages");
  view->SelectItem(1);
  header->GetControlByName(L"menu")->Notify(UINOTIFY_CLICK);
  auto* menu = static_cast<CMenuWndUI*>(Manager()->GetMenu());
  ASSERT_NE(menu, nullptr);
  CListUI* list = menu->GetMenuHookList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetItemCount(), 3);
  const wchar_t* texts[] = {L"甲", L"乙", L"丙"};
  for (int i = 0; i < 3; ++i) {
    CControlUI* entry = list->GetItemAt(i);
    EXPECT_STREQ(entry->GetControlByName(L"itemtext")->GetText(), texts[i]) << i;
    tagUIXVALUE icon;
    const bool hasIcon = entry->GetControlAttributeValue(L"@itemicon:image", &icon);
    // An entry passes as unchecked when it has no icon or a different one; only entry 1, the
    // current page, must carry the check image.
    EXPECT_EQ(hasIcon && icon.text == L"@check", i == 1) << i;
  }
  // Choosing an entry selects its page.
  list->SelectItem(2, false, 0);
  // The choice takes effect through the message loop, so the selection is read only after the
  // menus have closed.
  kivtest::PumpUntilNoMenus();
  EXPECT_EQ(view->GetCurSel(), 2);
  EXPECT_TRUE(ItemSelected(2));
}

// A layout adds the header before its own children and attributes exist, and the pages after it.
TEST_F(TabViews, ALayoutHeaderKeepsItsItemsInItsBodyGroup) {
  // The index to select stands on the view's own tag, ahead of the pages it refers to, and still
  // has to hold once they have been added.
  ASSERT_NE(LoadView(L"<TabView name=\"v\" selectedindex=\"1\">"
                     L"<TabHeader headbodyname=\"body\" layout=\"left\" itemheight=\"24\">"
                     L"<VertiPanel name=\"body\"/></TabHeader>"
                     L"<Control text=\"甲\"/><Control text=\"乙\"/><Control text=\"丙\"/>"
                     L"</TabView>"),
            nullptr);
  EXPECT_STREQ(Items()->GetName(), L"body");
  EXPECT_EQ(ItemTexts(), (Words{L"甲", L"乙", L"丙"}));
  EXPECT_EQ(GroupTexts(), ItemTexts());
  // The items joined the body panel's button group. Entries in the header's own group would mean
  // they were registered before the body was known.
  EXPECT_EQ(tabs->GetHeader()->GetCountFromButtonGroup(), 0);
  EXPECT_EQ(tabs->GetCurSel(), 1);
  EXPECT_TRUE(ItemSelected(1));
  EXPECT_EQ(tabs->GetDynaPanelType(), UIDYNAPANEL_HORZ);
  Click(Item(2), POINT{5, 5});
  EXPECT_EQ(tabs->GetCurSel(), 2);
}

// Without a body panel the items sit in the header itself, beside the buttons of the layout.
TEST_F(TabViews, AHeaderWithoutABodyKeepsItsButtonsWhenItsItemsGo) {
  ASSERT_NE(LoadView(L"<TabView name=\"v\">"
                     L"<TabHeader upbuttonname=\"up\" downbuttonname=\"down\" menubuttonname=\"menu\">"
                     L"<Control name=\"up\" width=\"20\"/><Control name=\"down\" width=\"20\"/>"
                     L"<Control name=\"menu\" width=\"20\"/></TabHeader>"
                     L"<Control text=\"甲\"/><Control text=\"乙\"/><Control text=\"丙\"/>"
                     L"</TabView>"),
            nullptr);
  CTabHeaderUI* header = tabs->GetHeader();
  ASSERT_EQ(Items(), static_cast<CPanelUI*>(header));
  const auto buttonsStay = [&] {
    for (const wchar_t* name : {L"up", L"down", L"menu"}) {
      CControlUI* button = header->GetControlByName(name);
      ASSERT_NE(button, nullptr) << name;
      // Finding a button by name is not enough; it must also still be a child of the header.
      EXPECT_GE(header->GetControlIndex(button), 0);
      // Still bound: the header takes a scroll button's click as its own.
      tagUINOTIFY click = {};
      click.code = UINOTIFY_CLICK;
      click.sender = button;
      // No click is sent for the menu button, since its click is the one that opens a menu.
      if (::wcscmp(name, L"menu") != 0) {
        EXPECT_TRUE(header->DoNotify(click)) << name;
      }
    }
  };
  buttonsStay();
  EXPECT_EQ(GroupTexts(), (Words{L"甲", L"乙", L"丙"}));
  // Three buttons and three page items share the header here, so a page's index is not its item's
  // child index.
  EXPECT_EQ(header->GetLayoutItemCount(), 6);

  // The first page's item goes with it, not the first child of the header.
  EXPECT_TRUE(tabs->RemoveItemAt(0, true, true));
  buttonsStay();
  EXPECT_EQ(GroupTexts(), (Words{L"乙", L"丙"}));
  tabs->RemoveItemAll(true, true);
  buttonsStay();
  // Just the three buttons remain, and the empty group shows that the items left it as well as the
  // header.
  EXPECT_EQ(header->GetLayoutItemCount(), 3);
  EXPECT_EQ(header->GetCountFromButtonGroup(), 0);
}
