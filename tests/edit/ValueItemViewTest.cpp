// The property grid's view, groups and prompt panel: the row factory, where added rows stand,
// lookups, the one selection and its notification, removal, tooltips, scrolling a row into view,
// and how groups expand and measure themselves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/ValueItemTestSupport.h"
#include "support/TestText.h"
#include "window/KivWndTestSupport.h"
#include "window/TextTestSupport.h"

using namespace KivLib;
using kivtest::AsGroup;
using kivtest::AsPlain;
using kivtest::AsText;
using kivtest::Text;

namespace {

using ValueItemView = kivtest::GridFixture;

// The view and a group are both passed here as IViewUI, so one helper lists either. It names
// direct children only, in index order: a group counts as one entry in the view's list, and its
// rows show up only when the group itself is passed.
std::vector<std::wstring> RowNames(IViewUI& list) {
  std::vector<std::wstring> names;
  for (int i = 0; i < list.GetItemCount(); ++i) names.push_back(Text(list.GetItemAt(i)->GetName()));
  return names;
}

// Each type code is paired with the class name of the row it must produce. Codes 14, 20 and 255
// stand for values without a row class of their own, which come back as text rows instead of null.
TEST(ValueItemViewClass, FactoryMakesTheRowOfEachTypeCode) {
  const struct {
    BYTE type;
    const wchar_t* made;
  } kCases[] = {{0, L"SelectValueItem"}, {13, L"SelectValueItem"}, {5, L"ColorValueItem"}, {9, L"RectValueItem"},
                {6, L"ComboValueItem"},  {7, L"ComboValueItem"},  {8, L"ComboValueItem"}, {10, L"ComboValueItem"},
                {11, L"ComboValueItem"}, {12, L"ComboValueItem"}, {1, L"TextValueItem"},  {4, L"TextValueItem"},
                {14, L"TextValueItem"},  {20, L"TextValueItem"},  {255, L"TextValueItem"}};
  CValueItemViewUI view;
  for (const auto& one : kCases) {
    CControlUI* row = view.CreateValueItem(one.type);
    ASSERT_NE(row, nullptr);
    // BYTE is an unsigned char and would be streamed as a character, so the failure message
    // converts it to int to show the code as a number.
    EXPECT_EQ(Text(row->GetClass(0)), one.made) << int(one.type);
    EXPECT_NE(AsValueItem(row), nullptr) << int(one.type);
    // The row was created but not added to the view, so the test still owns it and has to delete
    // it.
    delete row;
  }
}

TEST(ValueItemViewClass, IdentityOfTheViewTheGroupAndThePromptPanel) {
  CValueItemViewUI view;
  EXPECT_EQ(Text(view.GetClass(0)), L"ValueItemView");
  EXPECT_EQ(Text(view.GetClass(1)), L"VertiPanel");
  EXPECT_TRUE(view.IsClassID(43));
  // GetInterface returns an untyped pointer. The expected value is cast to the interface first and
  // to void* second, because a base class may sit at a different address than the whole object.
  EXPECT_EQ(view.GetInterface(L"IView"), static_cast<void*>(static_cast<IViewUI*>(&view)));
  EXPECT_EQ(view.GetInterface(L"IValueItemView"), static_cast<void*>(static_cast<IValueItemViewUI*>(&view)));
  EXPECT_TRUE(view.IsClass(L"ValueItemView"));
  // The class test is exact: another letter case, an empty name and a null pointer are all
  // answered with false.
  for (const wchar_t* other : {L"valueitemview", L"", static_cast<const wchar_t*>(nullptr)})
    EXPECT_FALSE(view.IsClass(other));

  CValueItemPanelUI group;
  EXPECT_EQ(Text(group.GetClass(0)), L"ValueItemPanel");
  EXPECT_EQ(group.GetInterface(L"IView"), nullptr);
  EXPECT_EQ(group.GetInterface(L"ValueItemPanel"), static_cast<void*>(&group));

  // The prompt panel answers the group's id but not its interface, so groups are found by both.
  CValueItemPromptPanelUI* prompt = view.GetPromptPanel();
  EXPECT_EQ(Text(prompt->GetClass(0)), L"PromptItem");
  EXPECT_EQ(prompt->GetClassID(), 44u);
  EXPECT_EQ(prompt->GetInterface(L"ValueItemPanel"), nullptr);
  EXPECT_FALSE(prompt->IsVisible());
  EXPECT_EQ(prompt->GetFixedHeight(), 40);
}

// Rows without a group are inserted at index 0, so adding a, b, c reads back as c, b, a. Group
// rows are appended, giving x, y, z. The name "GROUP" finds the existing "Group" in spite of its
// case, so the view holds three rows and one group, four items, and the caption keeps the first
// spelling.
TEST_F(ValueItemView, RowsWithoutAGroupStackOnTopAndGroupsKeepAddingOrder) {
  for (const wchar_t* name : {L"a", L"b", L"c"}) Add(4, name);
  for (const wchar_t* name : {L"x", L"y"}) Add(4, name, L"Group");
  Add(4, L"z", L"GROUP");
  ASSERT_EQ(view->GetItemCount(), 4);
  EXPECT_EQ(RowNames(*view), (std::vector<std::wstring>{L"c", L"b", L"a", L"Group"}));
  CValueItemPanelUI* group = view->GetItemPanel(L"group");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(RowNames(*group), (std::vector<std::wstring>{L"x", L"y", L"z"}));
  EXPECT_EQ(Text(group->GetPanelText()), L"Group");
  EXPECT_FALSE(group->IsPanelExpand());

  // With no group name and -1 for both positions the row goes to the end, behind the group, at
  // index 4. This differs from the rows above, which went in at the top.
  CControlUI* last = view->AddItemAt(4, L"", -1, -1);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(view->GetItemIndex(last), 4);

  // The arguments are name, text, value, tip, type code and group name, in that order. Four of
  // them are strings side by side, so each is read back through its own getter to catch a swap.
  CControlUI* filled = view->AddItem(L"n", L"Text", L"v", L"tip", 4, L"");
  IValueItemUI* item = AsValueItem(filled);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(Text(item->GetItemName()), L"n");
  EXPECT_EQ(Text(item->GetItemText()), L"Text");
  EXPECT_EQ(Text(item->GetItemValue()), L"v");
  EXPECT_EQ(Text(item->GetItemTip()), L"tip");
  // Rows inside groups are found too, by name in any case.
  EXPECT_EQ(view->GetItemByName(L"Y"), AsValueItem(group->GetItemAt(1)));
  // An empty name matches nothing, even though the row added by AddItemAt above was given no name
  // here.
  EXPECT_EQ(view->GetItemByName(L""), nullptr);
}

// The limits must be applied while the number is still signed. "-3" has to end at 5; turned into a
// UINT first, it would be a huge value and end at 95. Empty text gives 5 as well, the lower limit.
TEST(ValueItemViewClass, LabelColumnPercentIsClampedTo5To95) {
  const struct {
    const wchar_t* value;
    UINT stored;
  } kCases[] = {{L"120", 95}, {L"2", 5}, {L"", 5}, {L"40", 40}, {L"-3", 5}};
  for (const auto& one : kCases) {
    // A new view for each case keeps the result of one case from passing as the result of the
    // next.
    CValueItemViewUI view;
    EXPECT_TRUE(view.SetAttribute(L"labelcolwidth", one.value));
    EXPECT_EQ(view.GetLabelColPercentWidth(), one.stored) << Text(one.value);
  }
  CValueItemViewUI view;
  // The setter keeps the same limits as the attribute, so neither way in can store a width below
  // 5.
  view.SetLabelColPercentWidth(0);
  EXPECT_EQ(view.GetLabelColPercentWidth(), 5u);
}

TEST_F(ValueItemView, SelectionNotifiesOnlyOnChangeAndKeepsThePrompt) {
  CControlUI* row = Add(4, L"speed");
  AsValueItem(row)->SetItemText(L"Speed");
  AsValueItem(row)->SetItemTip(L"how fast");
  InitAndPlace();
  // A row asks with 302; the view selects it and says so with 805.
  row->Notify(UINOTIFY_ITEMSELECT, 0, 0);
  ASSERT_EQ(view->GetCurSelItem(), AsValueItem(row));
  EXPECT_TRUE(AsPlain(row)->IsItemSelected());
  ASSERT_EQ(Count(UINOTIFY_VALUEITEMSELCHANGED), 1u);
  // The notification carries the row's IValueItemUI pointer, not its CControlUI pointer. A
  // receiver has to cast wParam back to that interface, as the two addresses need not be equal.
  EXPECT_EQ(recorder.Of(UINOTIFY_VALUEITEMSELCHANGED)[0].wParam, reinterpret_cast<WPARAM>(AsValueItem(row)));
  CValueItemPromptPanelUI* prompt = view->GetPromptPanel();
  EXPECT_EQ(Text(prompt->GetNameBox()->GetText()), L"speed");
  // "Speed" and "speed" differ only in case, and that is enough to show the text in parentheses.
  EXPECT_TRUE(prompt->GetParenthesisGroup()->GetVisible());
  EXPECT_EQ(Text(prompt->GetTextLabel()->GetText()), L"Speed");

  // Selecting the row that is already selected is no change, so the count stays at 1.
  view->SelectItem(AsValueItem(row));
  EXPECT_EQ(Count(UINOTIFY_VALUEITEMSELCHANGED), 1u);

  // SelectItem returns the item that was selected before the call, and null clears the selection.
  // Clearing counts as a change, so a second notification follows, with a wParam of 0.
  EXPECT_EQ(view->SelectItem(static_cast<IValueItemUI*>(nullptr)), AsValueItem(row));
  EXPECT_FALSE(AsPlain(row)->IsItemSelected());
  ASSERT_EQ(Count(UINOTIFY_VALUEITEMSELCHANGED), 2u);
  EXPECT_EQ(recorder.Of(UINOTIFY_VALUEITEMSELCHANGED)[1].wParam, WPARAM(0));
  // The prompt keeps the texts of the last selected row after the selection is cleared.
  EXPECT_EQ(Text(prompt->GetNameBox()->GetText()), L"speed");
}

TEST_F(ValueItemView, PromptShowsTheTextInParenthesesOnlyWhenItDiffers) {
  const struct {
    const wchar_t* text;
    bool shown;
  } kCases[] = {{L"size", false}, {L"Size", true}, {L"", false}, {L"Breite", true}};
  CControlUI* row = Add(4, L"size");
  for (const auto& one : kCases) {
    AsValueItem(row)->SetItemText(one.text);
    // Selecting the same row again would count as no change. Clearing the selection first makes
    // each case a real selection, made with the text just set.
    view->SelectItem(static_cast<IValueItemUI*>(nullptr));
    view->SelectItem(AsValueItem(row));
    CValueItemPromptPanelUI* prompt = view->GetPromptPanel();
    EXPECT_EQ(prompt->GetParenthesisGroup()->GetVisible(), one.shown) << Text(one.text);
    // The label's text matters only while the group is visible, so the hidden cases leave it
    // unchecked.
    if (one.shown) {
      EXPECT_EQ(Text(prompt->GetTextLabel()->GetText()), one.text);
    }
  }
}

TEST_F(ValueItemView, RemovingForgetsTheSelectionSilently) {
  CControlUI* top = Add(4, L"top");
  CControlUI* inner = Add(4, L"inner", L"G");
  Add(4, L"other", L"G");
  view->SelectItem(AsValueItem(top));
  // The count is taken after the first selection. Up to the check further down, only the selection
  // of the inner row may add to it, so before + 1 proves that neither removal sent a notification.
  const size_t before = Count(UINOTIFY_VALUEITEMSELCHANGED);
  EXPECT_TRUE(view->RemoveItem(top, true, false));
  EXPECT_EQ(view->GetCurSelItem(), nullptr);

  view->SelectItem(AsValueItem(inner));
  CValueItemPanelUI* group = view->GetItemPanel(L"G");
  // A row name alone is looked for among the top-level rows only.
  EXPECT_FALSE(view->RemoveItem(L"inner", L"", true, false));
  EXPECT_EQ(group->GetItemCount(), 2);
  // The selected row goes away together with its group, so the view must drop its pointer to it as
  // well.
  EXPECT_TRUE(view->RemoveItem(group, true, false));
  EXPECT_EQ(view->GetCurSelItem(), nullptr);
  EXPECT_EQ(Count(UINOTIFY_VALUEITEMSELCHANGED), before + 1);

  // An empty group's removal leaves the selection alone; the last row's removal takes its group.
  CControlUI* kept = Add(4, L"kept");
  Add(4, L"only", L"H");
  view->AddItemAt(4, L"E", 0, -1);
  CValueItemPanelUI* empty = view->GetItemPanel(L"E");
  ASSERT_NE(empty, nullptr);
  // Emptying a group through the group itself leaves the group standing in the view, which gives
  // the next step an empty group to remove.
  empty->RemoveItemAll(true, false);
  view->SelectItem(AsValueItem(kept));
  EXPECT_TRUE(view->RemoveItem(empty, true, false));
  EXPECT_EQ(view->GetCurSelItem(), AsValueItem(kept));
  // The group name is matched in any case, "h" for "H". As "only" was the last row of H, removing
  // it through the view removes the group too.
  EXPECT_TRUE(view->RemoveItem(L"only", L"h", true, false));
  EXPECT_EQ(view->GetItemPanel(L"H"), nullptr);
  // An index past the end removes nothing and returns false.
  EXPECT_FALSE(view->RemoveItemAt(99, true, false));
}

TEST_F(ValueItemView, PromptPanelSwitchesTheRowsTooltips) {
  CControlUI* before = Add(4, L"before");
  AsValueItem(before)->SetItemTip(L"tip");
  // The panel is switched on between the two additions, so one row exists already and the other
  // comes later. The second also stands inside a group. Both must lose their tooltip now and get
  // it back when the panel is switched off.
  view->EnablePromptPanel(true);
  CControlUI* after = Add(4, L"after", L"G");
  AsValueItem(after)->SetItemTip(L"tip");
  EXPECT_TRUE(view->GetPromptPanel()->GetVisible());
  EXPECT_FALSE(AsPlain(before)->GetLabelCol()->HasToolTip());
  EXPECT_FALSE(AsPlain(after)->GetLabelCol()->HasToolTip());
  view->EnablePromptPanel(false);
  EXPECT_TRUE(AsPlain(before)->GetLabelCol()->HasToolTip());
  EXPECT_TRUE(AsPlain(after)->GetLabelCol()->HasToolTip());
  EXPECT_FALSE(view->GetPromptPanel()->GetVisible());
}

TEST_F(ValueItemView, EnsureItemVisibleScrollsOnlyWhenNeeded) {
  EXPECT_TRUE(view->SetAttribute(L"vscrollbar", L"true"));
  // Twenty rows of 30 with padding 1, added at the top: r19 stands first, r0 last.
  for (int i = 0; i < 20; ++i) Add(4, (L"r" + std::to_wstring(i)).c_str());
  // This row goes into a group that is still collapsed, behind the twenty plain rows.
  Add(4, L"hidden", L"G");
  InitAndPlace({0, 0, 300, 200});
  CVertiPanelUI* items = view->GetItemsPanel();

  view->EnsureItemVisible(L"r18");  // second row, wholly visible
  EXPECT_EQ(items->GetScrollPos().cy, 0);

  view->EnsureItemVisible(L"r10");  // the tenth row, below the visible area: centred
  // The height is read from the placed panel rather than assumed. r10 has nine rows above it, so
  // it starts at 9 * 31 = 279; in a panel 200 high, centring would give a scroll position of 279 -
  // 100 = 179.
  const RECT panel = items->GetRect();
  const int height = panel.bottom - panel.top;
  const int top = 9 * 31;
  EXPECT_EQ(items->GetScrollPos().cy, top - height / 2);

  // Placing the root again lays the rows out at the new scroll position before the next call looks
  // at them.
  root.SetRect({0, 0, 300, 200});
  // r17 has two rows above it and starts at 62. Centring it in a panel 200 high would give 62 -
  // 100, below zero, so the position ends at 0.
  view->EnsureItemVisible(L"r17");  // above the visible area, in the top half of the content
  EXPECT_EQ(items->GetScrollPos().cy, 0);

  CValueItemPanelUI* group = view->GetItemPanel(L"G");
  // A row in a collapsed group cannot be seen wherever the view scrolls to, so its group has to be
  // opened as well.
  view->EnsureItemVisible(L"hidden");
  EXPECT_TRUE(group->IsPanelExpand());
}

// ---- groups ----

TEST_F(ValueItemView, GroupExpandsFromItsButtonAndItsCaption) {
  Add(4, L"a", L"G");
  InitAndPlace();
  CValueItemPanelUI* group = view->GetItemPanel(L"G");
  ASSERT_NE(group->GetExpandButton(), nullptr);
  EXPECT_FALSE(group->IsPanelExpand());
  // The button's state is the reverse of the group's: selected means collapsed.
  EXPECT_TRUE(group->GetExpandButton()->IsStatus(UISTATE_SELECTED));
  // The button reports that it is now unselected.
  group->GetExpandButton()->SetStatus(0, UISTATE_SELECTED);
  group->GetExpandButton()->Notify(UINOTIFY_SELECTCHANGED, 0, 0);
  EXPECT_TRUE(group->IsPanelExpand());

  // A double click on the caption toggles the group, so the same event closes it and then opens it
  // again. The button must follow, or its next click would report the wrong state.
  tagUIEVENT twice = Event(UIEVENT_DBLCLICK);
  group->GetCaption()->Event(twice);
  EXPECT_FALSE(group->IsPanelExpand());
  EXPECT_TRUE(group->GetExpandButton()->IsStatus(UISTATE_SELECTED));
  group->GetCaption()->Event(twice);
  EXPECT_TRUE(group->IsPanelExpand());
}

TEST_F(ValueItemView, GroupHeightEstimates) {
  for (const wchar_t* name : {L"a", L"b", L"c"}) Add(4, name, L"G");
  CValueItemPanelUI* group = view->GetItemPanel(L"G");
  group->SetMargin(1, 2, 3, 4);
  group->SetChildPadding(3);
  group->GetRowsPanel()->SetChildPadding(4);
  group->GetRowsPanel()->SetMargin(0, 5, 0, 6);
  const SIZE room = {300, 400};
  // Collapsed, the group is its caption of 30 plus the top margin 2 and the bottom margin 4, so
  // 36. The rows and both paddings add nothing yet.
  EXPECT_EQ(group->EstimateSize(room).cy, 30 + 2 + 4);
  // Expanded, the group adds its child padding 3, three rows of 30, the rows panel's padding 4 and
  // its margins 5 and 6, which makes 144 in all.
  group->ExpandPanel(true);
  // One rows-panel padding for three rows.
  EXPECT_EQ(group->EstimateSize(room).cy, 30 + 3 + 90 + 4 + 5 + 6 + 2 + 4);
  // A fixed height replaces the whole sum, even while the group is expanded.
  group->SetFixedHeight(77);
  EXPECT_EQ(group->EstimateSize(room).cy, 77);
}

TEST_F(ValueItemView, GroupRemovalAndLookupRules) {
  CControlUI* row = Add(4, L"Width", L"G");
  CControlUI* stranger = Add(4, L"stranger");
  CValueItemPanelUI* group = view->GetItemPanel(L"G");
  // Not one of its rows: nothing removed, so no success, and the view's selection of it stays.
  view->SelectItem(AsValueItem(stranger));
  for (bool update : {false, true}) {
    EXPECT_FALSE(group->RemoveItem(stranger, false, update));
    EXPECT_EQ(view->GetItemIndex(stranger), 0);
    EXPECT_EQ(view->GetCurSelItem(), AsValueItem(stranger));
  }
  // This control is no value row and has no parent, so the group must refuse it without relying on
  // either.
  CControlUI plain;
  EXPECT_FALSE(group->RemoveItem(&plain, false, false));
  EXPECT_EQ(group->GetItemCount(), 1);

  // Looking up an index by name respects case, while GetItemByName and RemoveItem by name ignore
  // it. Code that swaps one lookup for another changes which names match.
  EXPECT_EQ(group->GetItemIndex(L"width"), -1);
  EXPECT_EQ(group->GetItemIndex(L"Width"), 0);
  EXPECT_EQ(group->GetItemByName(L"width"), row);

  view->SelectItem(AsValueItem(row));
  // The row is removed through its group, not through the view, and the view's selection must
  // still be cleared.
  EXPECT_TRUE(group->RemoveItem(L"WIDTH", true, false));
  EXPECT_EQ(view->GetCurSelItem(), nullptr);
}

TEST_F(ValueItemView, LayoutChildrenLandInTheItemsPanel) {
  ASSERT_TRUE(root.LoadChildFromBuffer(
      L"<ValueItemView name=\"grid\" itemheight=\"24\"><TextValueItem name=\"t\" itemvalue=\"5\"/>"
      L"<ValueItemPanel name=\"g\" text=\"Group\"><SelectValueItem name=\"s\"/></ValueItemPanel>"
      L"<Control name=\"plain\"/></ValueItemView>",
      -1));
  auto* grid = static_cast<CValueItemViewUI*>(root.GetControlByName(L"grid")->GetInterface(L"ValueItemView"));
  ASSERT_NE(grid, nullptr);
  // Rows from a layout keep the order they are written in, unlike rows added by code without a
  // group, which go on top. The plain Control is not a value row, so it is missing from the list.
  EXPECT_EQ(RowNames(*grid), (std::vector<std::wstring>{L"t", L"g"}));
  EXPECT_EQ(Text(grid->GetItemByName(L"t")->GetItemValue()), L"5");
  ASSERT_NE(grid->GetItemByName(L"s"), nullptr);
  EXPECT_EQ(Text(grid->GetItemPanel(L"g")->GetPanelText()), L"Group");
  EXPECT_EQ(grid->GetValueItemHeight(), 24u);
}

// Texts are measured on the window's DC, so the prompt's first line is laid out in a real window.
TEST(ValueItemViewWindow, PromptFirstLineReadsNameThenTextInParentheses) {
  // Locals are destroyed in reverse order, so the timers, declared first, outlive the window.
  kivtest::FakeTimers timers;
  auto* root = new CPanelUI;
  auto* grid = new CValueItemViewUI;
  root->Add(grid);
  kivtest::TestWindow window(root);
  ASSERT_TRUE(window.Open());
  CKivFont* font = kivtest::MakePinnedFont(kivtest::kTahoma, kivtest::kNonAntialiased).release();
  // The alias has to be set before SetDefaultFont looks the font up by that name.
  font->SetAliasName(L"pinned");
  ASSERT_GE(window.GetResourceManager()->AddFont(font), 0);
  ASSERT_TRUE(window.GetResourceManager()->SetDefaultFont(L"pinned"));
  CControlUI* row = grid->AddItem(L"speed", L"Speed", L"3", L"how fast", 4, L"");
  grid->EnablePromptPanel(true);
  root->Init();
  grid->SelectItem(AsValueItem(row));
  // The root is placed after the selection, so the layout measures the texts that the selection
  // has put into the prompt.
  root->SetRect({0, 0, 400, 300});

  CValueItemPromptPanelUI* prompt = grid->GetPromptPanel();
  CHorizPanelUI* parts = prompt->GetParenthesisGroup();
  ASSERT_EQ(parts->GetControlCount(), 3);
  // Name, "(", text and ")" stand side by side from the left, each as wide as its text.
  std::vector<CControlUI*> line = {prompt->GetNameBox()};
  for (int i = 0; i < 3; ++i) line.push_back(parts->GetControlAt(i, false));
  LONG left = prompt->GetRect().left;
  for (CControlUI* part : line) {
    const RECT place = part->GetRect();
    // The expected width is measured with GDI directly, in the same font, so the layout is not
    // compared with its own arithmetic.
    const SIZE text = kivtest::MeasureWithGdi(*font, part->GetText(), DT_SINGLELINE);
    EXPECT_EQ(place.left, left) << Text(part->GetText());
    const RECT padding = static_cast<CLabelUI*>(part)->GetTextPadding();
    const LONG room = place.right - place.left - padding.left - padding.right;
    // The text padding is taken off first. What remains must hold the whole text, with at most 8
    // pixels to spare, so a part that is stretched fails as well as one that is cut.
    EXPECT_GE(room, text.cx) << Text(part->GetText());
    EXPECT_LE(room, text.cx + 8) << Text(part->GetText());
    left = place.right;
  }
  // All four parts end within the left half of the 400 wide root, so they do not share out the
  // full width.
  EXPECT_LT(left, 200);
}

}  // namespace
