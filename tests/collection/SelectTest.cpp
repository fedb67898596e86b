// The select box without a window: items from layouts, value lists and code, the selection in
// selectable indices with its 302 notifications, the wheel and the scroll rules, the label and its
// edit box, typed text, targets and the painting of the closed box.
#include <functional>

#include "collection/SelectTestSupport.h"
#include "kivlib/collection/ListComboItemUI.h"
#include "core/ResourceTestSupport.h"
#include "window-cores/ImageFixtures.h"
#include "window/TextTestSupport.h"

using namespace KivLib;
using kivtest::CountedItem;
using kivtest::Note;
using kivtest::Selected;
using kivtest::Text;

namespace {

// Starts with no items, so each test of this suite fills the select in the way it means to check.
// The suites that need A, B and C ready use SelectSelection instead.
class SelectItems : public kivtest::SelectFixture {};

TEST_F(SelectItems, ValueListMakesValuedItemsAndSelectsByValue) {
  // The separator after the last entry makes no third item: "0=Standard;1=East;" gives exactly
  // two. In each entry the part before '=' becomes the user data and the part after it the text.
  EXPECT_EQ(select->SetItemList(L"0=Standard;1=East;"), 2);
  ASSERT_EQ(select->GetItemCount(), 2);
  EXPECT_EQ(Text(Item(0)->GetUserData()), L"0");
  EXPECT_EQ(Text(Item(0)->GetText()), L"Standard");
  EXPECT_EQ(Text(Item(1)->GetUserData()), L"1");
  EXPECT_EQ(Text(Item(1)->GetText()), L"East");
  // The attribute is matched against the user data, not the position or the text. Here the two
  // agree by number only because East was given the value 1.
  EXPECT_TRUE(select->SetAttribute(L"selectedvalue", L"1"));
  EXPECT_EQ(select->GetCurSel(), 1);

  // An entry without '=' is both text and value; an empty entry between separators is kept.
  EXPECT_EQ(select->SetItemList(L"a;;b"), 2);
  // Three items, not five: a new list replaces the old one. The call answered 2 although three
  // items stand here, so its return value must not be used as the item count.
  ASSERT_EQ(select->GetItemCount(), 3);
  EXPECT_EQ(Text(Item(0)->GetUserData()), L"a");
  EXPECT_EQ(Text(Item(1)->GetText()), L"<null>");

  // An empty list is a way to clear the select: the old items go and the selection falls back to
  // -1 rather than pointing at a lost item.
  EXPECT_EQ(select->SetItemList(L""), 0);
  EXPECT_EQ(select->GetItemCount(), 0);
  EXPECT_EQ(select->GetCurSel(), -1);
}

TEST_F(SelectItems, LayoutSelectionWaitsForTheItemsDeclaredAfterIt) {
  ASSERT_TRUE(
      root->LoadChildFromBuffer(L"<Select name=\"s\" selectedindex=\"1\">"
                                L"<ListLabelItem text=\"a\"/><ListLabelItem text=\"b\"/>"
                                L"<ListLabelItem text=\"c\"/></Select>",
                                -1));
  // GetInterface gives an untyped pointer, so the class in the cast has to be the one the string
  // names; nothing checks that at run time.
  auto* loaded = static_cast<CSelectUI*>(root->GetControlByName(L"s")->GetInterface(L"Select"));
  ASSERT_NE(loaded, nullptr);
  // The selection is checked only after Init, because selectedindex stands on the select's own
  // tag, ahead of the three items it counts. Index 1 is then "b".
  root->Init();
  EXPECT_EQ(loaded->GetCurSel(), 1);
  EXPECT_EQ(Text(loaded->GetCurSelText()), L"b");
}

TEST_F(SelectItems, RemovingAllChildrenLeavesAWorkingSelect) {
  AddItems({L"A", L"B"});
  ASSERT_TRUE(select->SetSelItem(1));
  // RemoveAll takes out all children, the built-in label among them, whereas SetItemList and
  // RemoveItemAll concern the items. Afterwards GetLabel answers null, so code that reaches for
  // the label has to cope with that; adding and selecting C below shows that the select does.
  select->RemoveAll(true);
  EXPECT_EQ(select->GetItemCount(), 0);
  EXPECT_EQ(select->GetCurSel(), -1);
  EXPECT_EQ(select->GetLabel(), nullptr);
  AddItems({L"C"});
  EXPECT_TRUE(select->SelectItemWithText(L"C"));
  EXPECT_EQ(Text(select->GetText()), L"C");
}

TEST_F(SelectItems, AutoSortOrdersByUserDataWithMissingDataFirst) {
  select->EnableItemAutoSort(true);
  // The cast on nullptr is needed for the braced list to have one element type. The item without
  // data gets the text "none" so that it can be recognised in the result.
  for (const wchar_t* data : {L"b", L"a", static_cast<const wchar_t*>(nullptr), L"c", L"B"})
    ASSERT_NE(select->AddItem(data ? data : L"none", data), nullptr);
  std::vector<std::wstring> order;
  for (int i = 0; i < select->GetItemCount(); ++i) order.push_back(Text(Item(i)->GetText()));
  // "B" comes before "a" because the order goes by character code (0x42 before 0x61), not by
  // alphabet. A comparison that ignores case would put it beside "b".
  EXPECT_EQ(order, (std::vector<std::wstring>{L"none", L"B", L"a", L"b", L"c"}));
}

TEST_F(SelectItems, FactoryMakesTheSelectTheLabelAndTheEditBox) {
  struct Row {
    const wchar_t* element;
    UINT id;
    const wchar_t* level0;
  } rows[] = {{L"Select", 33, L"Select"}, {L"SelectLabel", 34, L"SelectLabel"}, {L"EditBox", 23, L"EditBox"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(row.element)));
    // Each class is made twice, once by element name and once by number, and both must give the
    // same kind of control. They never get a parent, so the loop deletes them itself.
    for (CControlUI* made : {resources.CreateControlUI(row.element), resources.CreateControlUI(row.id)}) {
      ASSERT_NE(made, nullptr);
      EXPECT_TRUE(made->IsClassID(row.id));
      EXPECT_EQ(Text(made->GetClass(0)), row.level0);
      EXPECT_EQ(made->GetInterface(row.level0), made);
      delete made;
    }
  }
  // Level 0 is the class itself and higher levels go towards the base, so these two lines pin the
  // order of the inheritance chain as callers see it.
  EXPECT_EQ(Text(select->GetClass(1)), L"ListBase");
  EXPECT_EQ(Text(select->GetClass(2)), L"VertiPanel");
}

// ---- selection ----

class SelectSelection : public kivtest::SelectFixture {
 protected:
  // Text and user data are the same for each item, and all three are enabled, so in this suite raw
  // positions and selectable indices agree until a test disables something.
  SelectSelection() { AddItems({L"A", L"B", L"C"}); }
};

TEST_F(SelectSelection, SelectAndSetSelFollowTheirRules) {
  // The rows set two families apart. The SelectItem calls raise a notification holding the new and
  // the old index, but stay quiet when the index is already current. The SetSelItem calls change
  // the selection without any. They also differ at the edges: SetSelItem(99) is cut down to the
  // last index, 2, and a refused call leaves the selection where it was.
  struct Row {
    const char* name;
    int start;
    std::function<bool(CSelectUI*)> call;
    bool result;
    int selection;
    std::vector<Note> notes;
  } rows[] = {
      {"select the current index", 1, [](CSelectUI* s) { return s->SelectItem(1); }, true, 1, {}},
      {"select another", 1, [](CSelectUI* s) { return s->SelectItem(2); }, true, 2, {Selected(2, 1)}},
      {"set sel past the end", 0, [](CSelectUI* s) { return s->SetSelItem(99); }, true, 2, {}},
      {"set sel -1 clears", 1, [](CSelectUI* s) { return s->SetSelItem(-1); }, true, -1, {}},
      {"id ignores case",
       -1,
       [](CSelectUI* s) { return s->SelectItemWithID(L"ID-b"); },
       true,
       1,
       {Selected(1, -1)}},
      {"empty id refused", 0, [](CSelectUI* s) { return s->SelectItemWithID(L""); }, false, 0, {}},
      {"name ignores case",
       0,
       [](CSelectUI* s) { return s->SelectItemWithName(L"NAME-C"); },
       true,
       2,
       {Selected(2, 0)}},
      {"null name refused", 0, [](CSelectUI* s) { return s->SetSelItemWithName(nullptr); }, false, 0, {}},
      {"user data is exact", 0, [](CSelectUI* s) { return s->SelectItemWithUserData(L"b"); }, false, 0, {}},
      {"user data matches",
       0,
       [](CSelectUI* s) { return s->SelectItemWithUserData(L"B"); },
       true,
       1,
       {Selected(1, 0)}},
      {"null user data refused",
       0,
       [](CSelectUI* s) { return s->SelectItemWithUserData(nullptr); },
       false,
       0,
       {}},
      {"text is exact", 0, [](CSelectUI* s) { return s->SelectItemWithText(L"c"); }, false, 0, {}},
      {"user value matches",
       0,
       [](CSelectUI* s) { return s->SelectItemWithUserValue(7); },
       true,
       2,
       {Selected(2, 0)}},
      {"negative user value refused",
       1,
       [](CSelectUI* s) { return s->SelectItemWithUserValue(-3); },
       false,
       1,
       {}},
      {"set sel with negative value",
       1,
       [](CSelectUI* s) { return s->SetSelItemWithUserValue(-3); },
       true,
       0,
       {}},
      {"set sel with id sends nothing",
       0,
       [](CSelectUI* s) { return s->SetSelItemWithID(L"id-c"); },
       true,
       2,
       {}},
      {"set sel with text", 0, [](CSelectUI* s) { return s->SetSelItemWithText(L"B"); }, true, 1, {}},
  };
  // Lower case throughout, so the rows that ask for "ID-b" and "NAME-C" can only succeed if case
  // is ignored for ids and names. User data and text are compared exactly: "b" does not find B.
  const wchar_t* ids[] = {L"id-a", L"id-b", L"id-c"};
  const wchar_t* names[] = {L"name-a", L"name-b", L"name-c"};
  // Item 0 really has the value -3, so when SelectItemWithUserValue(-3) refuses, the cause is the
  // negative argument and not a missing item. SetSelItemWithUserValue(-3) does find it and selects
  // index 0.
  const int values[] = {-3, 5, 7};
  for (int i = 0; i < 3; ++i) {
    Item(i)->SetID(ids[i]);
    Item(i)->SetName(names[i]);
    Item(i)->SetUserValue(values[i]);
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(select->SetSelItem(row.start));
    // Cleared after the start position is set, so the notes compared below come from the row's
    // call alone.
    recorder.notes.clear();
    EXPECT_EQ(row.call(select), row.result);
    EXPECT_EQ(select->GetCurSel(), row.selection);
    EXPECT_EQ(Selections(), row.notes);
    // The selection is kept in two places, as an index in the select and as a flag on the items.
    // Exactly the item at the new index may have its flag set, and for -1 none may, which catches
    // an old item left marked.
    for (int i = 0; i < 3; ++i) {
      auto* item = static_cast<IListItemUI*>(Item(i)->GetInterface(L"IListItem"));
      EXPECT_EQ(item->IsSelected(), i == row.selection) << i;
    }
  }
}

TEST_F(SelectSelection, RemovingTheSelectionSelectsTheItemAtItsPlace) {
  ASSERT_TRUE(select->SetSelItem(1));
  recorder.notes.clear();
  // With B gone, C moves down to index 1 and takes over the selection. The old index is reported
  // as -1 since the item it belonged to no longer exists, so a listener cannot learn from the note
  // which one was removed.
  EXPECT_TRUE(select->RemoveItemAt(1, true, true));
  EXPECT_EQ(Text(select->GetCurSelText()), L"C");
  EXPECT_EQ(Selections(), std::vector<Note>{Selected(1, -1)});

  // The last item: the nearest one before it.
  recorder.notes.clear();
  EXPECT_TRUE(select->RemoveItemAt(1, true, true));
  EXPECT_EQ(Text(select->GetCurSelText()), L"A");
  EXPECT_EQ(Selections(), std::vector<Note>{Selected(0, -1)});

  // Taking out the only item left gives no successor, so the selection becomes -1 and no
  // notification is sent. A listener that mirrors the selection does not hear of this case.
  // Removing from the empty list then simply answers false.
  recorder.notes.clear();
  EXPECT_TRUE(select->RemoveItemAt(0, true, true));
  EXPECT_EQ(select->GetCurSel(), -1);
  EXPECT_TRUE(Selections().empty());
  EXPECT_FALSE(select->RemoveItemAt(0, true, true));
}

TEST_F(SelectSelection, SelectionFollowsItsItemPastDisabledAndHiddenItems) {
  // B keeps raw position 1 but drops out of the selectable count, so C, at raw position 2, has
  // selection index 1. The rest of the test changes the list around C and checks that the index is
  // worked out again while the item stays the same.
  Item(1)->Enable(false);
  ASSERT_TRUE(select->SetSelItemWithText(L"C"));
  ASSERT_EQ(select->GetCurSel(), 1);
  // The list is now Z, A, B, C. With B not counted, C is the third selectable item and its index
  // rises from 1 to 2 without any call that selects.
  ASSERT_NE(select->AddItemAt(L"Z", L"Z", 0), nullptr);
  EXPECT_EQ(Text(select->GetCurSelText()), L"C");
  EXPECT_EQ(select->GetCurSel(), 2);
  EXPECT_TRUE(select->RemoveItemAt(2, true, true));  // B, disabled
  // RemoveItemAt took a raw position, under which 2 was B. The index of C stays 2 because B had
  // never been counted in it.
  EXPECT_EQ(Text(select->GetCurSelText()), L"C");
  EXPECT_EQ(select->GetCurSel(), 2);
  // Moving Z to the end turns Z, A, C into A, C, Z, so C drops from index 2 to 1.
  ASSERT_TRUE(select->SetItemIndex(Item(0), 2));
  EXPECT_EQ(Text(select->GetCurSelText()), L"C");
  EXPECT_EQ(select->GetCurSel(), 1);
}

TEST_F(SelectSelection, ShownTextComesFromTheBindTheCallbackOrTheItem) {
  // QueryItemText overwrites the text and answers true, which makes its answer count. The queries
  // for user data and user value answer false, so they supply nothing.
  struct Callback : ISelectCallback {
    bool OnItemSelected(CSelectLabelUI*, CControlUI*) override { return false; }
    bool QueryItemText(CControlUI*, CKivString& text) override {
      text = L"from callback";
      return true;
    }
    bool QueryTagDataHidden(CControlUI*, void*) override { return true; }
    bool QueryItemUserData(CControlUI*, CKivString&) override { return false; }
    bool QueryItemUserValue(CControlUI*, int&) override { return false; }
  } callback;
  ASSERT_TRUE(select->SetSelItem(1));
  EXPECT_EQ(Text(select->GetCurSelText()), L"B");
  select->SetSelectCallback(&callback);
  EXPECT_EQ(Text(select->GetCurSelText()), L"from callback");
  EXPECT_EQ(select->GetCurSelTagData(), nullptr);

  // A panel item answers the bind from a child; the value lives on in the select.
  auto* row = new CListComboItemUI;
  auto* cell = new CLabelUI;
  cell->SetName(L"cell");
  cell->SetText(L"bound");
  row->Add(cell);
  // The cast picks the overload that takes a control. The new row goes behind A, B and C, which is
  // why it is selected below as index 3.
  ASSERT_TRUE(select->AddItem(static_cast<CControlUI*>(row)));
  // The bind names a child and one of its attributes. It ranks before the callback, which is still
  // set and would have given "from callback" for this item.
  select->SetItemTextBindName(L"@cell:text");
  ASSERT_TRUE(select->SetSelItem(3));
  // The pointer is taken before the cell changes and read after it. It still reads "bound", so it
  // points at text the select holds and not into the cell's own buffer.
  const wchar_t* bound = select->GetCurSelText();
  cell->SetText(L"changed");
  EXPECT_EQ(Text(bound), L"bound");
  // Item A has no child called "cell", so the bind finds nothing and the answer is null. There is
  // no fall back to the callback or to the item's own text: once a bind name is set, it alone
  // decides.
  ASSERT_TRUE(select->SetSelItem(0));
  EXPECT_EQ(Text(select->GetCurSelText()), L"<null>");
}

TEST_F(SelectSelection, QueriesUseRawPositions) {
  // Disabling A is what separates the two ways of counting: the GetItemBy calls still count it,
  // while GetCurSel does not.
  Item(0)->Enable(false);
  Item(1)->SetName(L"second");
  Item(2)->SetUserValue(9);
  // These lookups ignore case for name, text and user data alike: "SECOND", "c" and "a" all find
  // their item. The SelectItemWith calls for text and user data do not, so a lookup that succeeds
  // is no promise that selecting by the same string will.
  EXPECT_EQ(select->GetItemByName(L"SECOND"), 1);
  EXPECT_EQ(select->GetItemByText(L"c"), 2);
  EXPECT_EQ(select->GetItemByUserData(L"a"), 0);
  EXPECT_EQ(select->GetItemByUserValue(9), 2);
  EXPECT_EQ(Text(select->GetItemTextByUserValue(9)), L"C");
  // An empty name answers -1 even though items without a name are in the list. A failed lookup
  // gives -1 for a position and null for a text.
  EXPECT_EQ(select->GetItemByName(L""), -1);
  EXPECT_EQ(select->GetItemByText(L"missing"), -1);
  EXPECT_EQ(Text(select->GetItemTextByUserData(L"missing")), L"<null>");

  // The selection counts the selectable items only: C is the second of them.
  ASSERT_TRUE(select->SetSelItemWithText(L"C"));
  EXPECT_EQ(select->GetCurSel(), 1);
  tagUIXVALUE value;
  ASSERT_TRUE(select->GetAttributeValue(L"selectedindex", &value));
  EXPECT_EQ(std::wstring(value.text), L"1");
  // selectedindex gives the selectable index, 1 here although C stands at raw position 2, while
  // selectedvalue gives the user data of the selected item.
  ASSERT_TRUE(select->GetAttributeValue(L"selectedvalue", &value));
  EXPECT_EQ(std::wstring(value.text), L"C");
  EXPECT_EQ(Text(select->GetText()), L"C");
}

TEST_F(SelectItems, AlignWordsSetTheTextStyle) {
  // The rows run on one select and build on each other, so their order matters. "sideways" is
  // accepted but leaves the earlier DT_RIGHT standing, while an empty word removes it. Left and
  // top have no flag of their own because DT_LEFT and DT_TOP are 0, so valign "top" leaves just
  // DT_SINGLELINE.
  struct Row {
    const wchar_t* key;
    const wchar_t* words;
    UINT style;
  } rows[] = {
      {L"align", L"center", DT_CENTER | DT_VCENTER | DT_SINGLELINE},
      {L"align", L"right", DT_RIGHT | DT_VCENTER | DT_SINGLELINE},
      {L"align", L"sideways", DT_RIGHT | DT_VCENTER | DT_SINGLELINE},
      {L"align", L"", DT_VCENTER | DT_SINGLELINE},
      {L"valign", L"top", DT_SINGLELINE},
      {L"valign", L"bottom", DT_BOTTOM | DT_SINGLELINE},
      {L"valign", L"middle", DT_VCENTER | DT_SINGLELINE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(row.key) + L"=" + row.words));
    EXPECT_TRUE(select->SetAttribute(row.key, row.words));
    EXPECT_EQ(select->GetTextStyle(), row.style);
  }
}

TEST_F(SelectItems, UserDataMatchesWholeTextsOfAListMadeAnew) {
  AddItems({L"old"});
  select->RemoveItemAll(true, true);
  // All four values contain an 8, so a match on part of a text would stop at "-8", index 0. Only a
  // whole match reaches index 2. The value "old" from the removed list must not be found either.
  for (const wchar_t* data : {L"-8", L"18", L"8", L"80"}) ASSERT_NE(select->AddItem(data, data), nullptr);
  EXPECT_TRUE(select->SelectItemWithUserData(L"8"));
  EXPECT_EQ(select->GetCurSel(), 2);
  EXPECT_EQ(Text(select->GetCurSelUserData()), L"8");
  EXPECT_FALSE(select->SelectItemWithUserData(L"old"));
}

// ---- the wheel and the scroll rules ----

TEST_F(SelectSelection, WheelMovesTheSelection) {
  // The direction travels in wParam: 1 turns the wheel down, towards higher indices, and 0 turns
  // it up.
  auto wheel = [this](bool down) {
    tagUIEVENT event = kivtest::MakeEvent(UIEVENT_SCROLLWHEEL, {}, down ? 1 : 0);
    select->DoEvent(event);
  };
  ASSERT_TRUE(select->SetSelItem(0));
  // At the first item a turn upwards does nothing and is not reported.
  wheel(false);
  EXPECT_EQ(select->GetCurSel(), 0);
  EXPECT_TRUE(Selections().empty());
  wheel(true);
  wheel(true);
  wheel(true);
  EXPECT_EQ(select->GetCurSel(), 2);
  // Three turns down from index 0 give 1, then 2, then 2 again. The last turn cannot move but is
  // still reported, as (2, 2), unlike the turn upwards at the first item. Listeners must expect a
  // note whose old and new index are equal.
  EXPECT_EQ(Selections(), (std::vector<Note>{Selected(1, 0), Selected(2, 1), Selected(2, 2)}));
}

TEST_F(SelectItems, SupportsScrollWithEnoughSelectableItems) {
  // The wheel is of use when there is another item to move to. Two items give one even when one of
  // them is selected; a single item does so only while it is not selected yet. A disabled select
  // never takes it, however many items it has.
  struct Row {
    const char* name;
    int items;
    int selection;
    bool enabled;
    bool supported;
  } rows[] = {
      {"no item", 0, -1, true, false},          {"one item, none selected", 1, -1, true, true},
      {"one item selected", 1, 0, true, false}, {"two items, one selected", 2, 0, true, true},
      {"disabled", 2, -1, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    select->RemoveItemAll(true, true);
    for (int i = 0; i < row.items; ++i) AddItems({L"x"});
    // The selection comes after the items are refilled, since an index can only be applied to
    // items that exist; -1 leaves none selected.
    select->SetSelItem(row.selection);
    select->Enable(row.enabled);
    EXPECT_EQ(select->IsSurportScroll(false), row.supported);
  }
}

// ---- the label ----

TEST_F(SelectItems, ExchangeEntriesAreTrimmedAndCopyTheItemIntoTheLabel) {
  CSelectLabelUI* strip = select->GetLabel();
  // The string is split at the semicolons only. '=' stays inside its entry, and the blank before
  // "c" is dropped.
  strip->SetAttribute(L"exchange", L"a=b; c");
  ASSERT_EQ(strip->GetExchangeCount(), 2);
  EXPECT_EQ(Text(strip->GetExchangeAt(0)), L"a=b");
  EXPECT_EQ(Text(strip->GetExchangeAt(1)), L"c");
  // Of the five pieces, one is blank and two are empty, so only "x" and "y" count. The answer 2
  // rather than 4 also shows that a new list replaces the earlier entries.
  strip->SetAttribute(L"exchange", L" ;x;; y ;");
  EXPECT_EQ(strip->GetExchangeCount(), 2);

  auto* shown = new CLabelUI;
  shown->SetName(L"shown");
  strip->Add(shown);
  // Each entry reads as a child's attribute on the left and, on the right, the part of the
  // selected item to copy there. One selection can so fill several children.
  strip->SetAttribute(L"exchange", L"@shown:text=text;@shown:tooltiptext=userdata");
  AddItems({L"A", L"B"});
  Item(1)->SetUserData(L"b-data");
  ASSERT_TRUE(select->SelectItem(1));
  EXPECT_EQ(Text(shown->GetText()), L"B");
  EXPECT_EQ(Text(shown->GetToolTipText()), L"b-data");
  EXPECT_TRUE(select->HasLabel());
  // Clearing the selection also runs the exchange, with nothing to copy, so the label does not go
  // on showing B.
  ASSERT_TRUE(select->SelectItem(-1));
  EXPECT_EQ(Text(shown->GetText()), L"<null>");
}

TEST_F(SelectItems, EditableLabelAddsAndRemovesTheEditBox) {
  // These settings are made before the edit box exists, so the select has to store them and hand
  // them over once Init creates the box.
  select->SetToolTipText(L"pick one");
  select->SetAttribute(L"innertooltip", L"true");
  select->SetAttribute(L"innertiptextcolor", L"#FF112233");
  select->SetAttribute(L"textcolor", L"#FF445566");
  select->SetAttribute(L"textpadding", L"3,4,5,6");
  select->SetAttribute(L"labeleditable", L"true");
  EXPECT_EQ(EditBox(), nullptr);  // applied at initialisation
  root->Init();
  CEditBoxUI* edit = EditBox();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(Text(edit->GetName()), L"_SELECT_LABEL_EDITBOX_");
  ASSERT_EQ(select->GetLabel()->GetExchangeCount(), 1);
  // The box is filled by the same exchange mechanism as any other child of the label, through an
  // entry added along with it. Its fixed name is what the entry refers to.
  EXPECT_EQ(Text(select->GetLabel()->GetExchangeAt(0)), L"@_SELECT_LABEL_EDITBOX_:text=text");
  const RECT padding = edit->GetTextPadding();
  EXPECT_EQ((std::vector<LONG>{padding.left, padding.top, padding.right, padding.bottom}),
            (std::vector<LONG>{3, 4, 5, 6}));
  EXPECT_EQ(edit->GetTextColor(), 0xFF445566u);
  EXPECT_EQ(edit->GetInnerTipTextColor(), 0xFF112233u);
  EXPECT_EQ(Text(edit->GetToolTipText()), L"pick one");
  EXPECT_TRUE(edit->IsInnerToolTip());
  EXPECT_TRUE(edit->IsInnerTipFocusClear());
  // With the inner tip on, the text is shown inside the box, so the select no longer offers it as
  // a tool tip.
  EXPECT_FALSE(select->HasToolTip());

  // Later settings reach the box; selecting copies the item's text into it.
  select->SetTextColor(0xFF010203);
  EXPECT_EQ(edit->GetTextColor(), 0xFF010203u);
  AddItems({L"A", L"B"});
  ASSERT_TRUE(select->SelectItem(1));
  EXPECT_EQ(Text(edit->GetText()), L"B");

  // Once initialised, the change takes effect at once. The exchange entry has to go together with
  // the box, or later selections would look for a child that is gone.
  select->SetLabelEditable(false);
  EXPECT_EQ(EditBox(), nullptr);
  EXPECT_EQ(select->GetLabel()->GetControlCount(), 0);
  EXPECT_EQ(select->GetLabel()->GetExchangeCount(), 0);

  // A label from the layout is not the select's own: no box is made in it.
  auto* own = new CSelectLabelUI;
  ASSERT_TRUE(select->Add(own));
  EXPECT_EQ(select->GetLabel(), own);
  select->SetLabelEditable(true);
  EXPECT_EQ(own->GetControlCount(), 0);
}

TEST_F(SelectItems, TypedTextSelectsTheMatchingItem) {
  // Each row starts from index 0. Text that matches nothing clears the selection, reported as (-1,
  // 0). Text of another item reports the same change, (1, 0), twice, so a listener must bear
  // hearing it again. Text of the item already selected is reported once, as (0, 0).
  struct Row {
    const char* name;
    const wchar_t* typed;
    int selection;
    std::vector<Note> notes;
  } rows[] = {
      {"no match", L"Q", -1, {Selected(-1, 0)}},
      {"another item", L"B", 1, {Selected(1, 0), Selected(1, 0)}},
      {"the selected item", L"A", 0, {Selected(0, 0)}},
  };
  AddItems({L"A", L"B"});
  select->SetLabelEditable(true);
  root->Init();
  ASSERT_NE(EditBox(), nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Returns to index 0 after the row before, which also puts "A" into the box. The notes this
    // raises are then thrown away.
    ASSERT_TRUE(select->SelectItem(0));
    recorder.notes.clear();
    EditBox()->UpdateText(row.typed);
    EXPECT_EQ(select->GetCurSel(), row.selection);
    // Selecting normally copies the item's text into the box. Here the typed text has to survive,
    // above all "Q", where the selection is cleared while the user is still writing.
    EXPECT_EQ(Text(EditBox()->GetText()), row.typed);
    EXPECT_EQ(Selections(), row.notes);
  }
}

// ---- targets ----

TEST_F(SelectItems, ClickedItemWritesIntoTheTarget) {
  // The source says what to read, from the clicked item or, with "@src:text", from another
  // control; the target says where to write. A parent name narrows the search for the control. If
  // the parent is unknown, or source or target is not set, nothing is written and the click still
  // selects.
  struct Row {
    const char* name;
    const wchar_t* source;
    const wchar_t* target;
    const wchar_t* sourceParent;
    const wchar_t* targetParent;
    const wchar_t* written;
  } rows[] = {
      {"item text into the label", L"text", L"@lbl:text", nullptr, nullptr, L"B"},
      {"named target parent", L"text", L"@lbl:text", nullptr, L"outer", L"B"},
      {"unknown target parent", L"text", L"@lbl:text", nullptr, L"nobody", L"<null>"},
      {"source from another control", L"@src:text", L"@lbl:text", L"outer", nullptr, L"source"},
      {"no source", nullptr, L"@lbl:text", nullptr, nullptr, L"<null>"},
      {"no target", L"text", nullptr, nullptr, nullptr, L"<null>"},
  };
  root->SetName(L"outer");
  auto* source = new CLabelUI;
  source->SetName(L"src");
  source->SetText(L"source");
  root->Add(source);
  AddItems({L"A", L"B"});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Emptied for each row, so that null afterwards means nothing was written and "B" cannot be
    // left over from the row before.
    label->SetText(nullptr);
    select->SetTargetSourceAttribute(row.source);
    select->SetTargetControlAttribute(row.target);
    select->SetTargetSourceParentName(row.sourceParent);
    select->SetTargetControlParentName(row.targetParent);
    // A click on an item selects it and raises 301.
    tagUIEVENT up = kivtest::MakeEvent(UIEVENT_BUTTONUP);
    // The release alone counts as a click here. The event goes straight to the item, with no press
    // before it.
    Item(1)->DoEvent(up);
    EXPECT_EQ(select->GetCurSel(), 1);
    EXPECT_EQ(Text(label->GetText()), row.written);
    // Clears the selection without a notification, so the next row again clicks an item that is
    // not selected.
    select->SetSelItem(-1);
  }
}

// ---- painting ----

class SelectPainting : public kivtest::SelectFixture {
 protected:
  SelectPainting() {
    // The memory DC only looks AlphaBlend up; images are drawn through it.
    ::LoadLibraryW(L"msimg32.dll");
    for (auto [name, color] : {std::pair{L"red.png", 0xFFFF0000u}, std::pair{L"green.png", 0xFF00FF00u},
                               std::pair{L"blue.png", 0xFF0000FFu}, std::pair{L"white.png", 0xFFFFFFFFu}})
      EXPECT_TRUE(
          kivtest::WriteBytes(folder / name, kivtest::MakePng(8, 8, std::vector<uint32_t>(64, color))));
    // The icons below are given by bare file name and are looked up under this folder, so it has
    // to be set before the first paint.
    resources.SetResourcePath(folder.Path().c_str());
    select->SetRect({0, 0, 200, 30});
  }
  DWORD Paint(int x, int y) {
    // A fresh surface for each call, so the pixel cannot stem from an earlier state. The alpha
    // byte is masked off to leave plain RGB for the comparison.
    kivtest::TextSurface surface(200, 30);
    select->Paint(&surface, {0, 0, 200, 30}, true, nullptr);
    return surface.At(x, y) & 0xFFFFFF;
  }
  // Whether some pixel has ink in the channel at bit shown and none in the one at bit absent.
  static bool Tinted(const kivtest::TextSurface& surface, int shown, int absent) {
    // The shift picks the channel: 16 is red, 8 is green, 0 is blue. Smoothed glyph edges vary in
    // strength, so the test asks for a pure tint rather than one exact colour.
    for (int y = 0; y < surface.Height(); ++y)
      for (int x = 0; x < surface.Width(); ++x)
        if ((surface.At(x, y) >> shown & 0xFF) != 0 && (surface.At(x, y) >> absent & 0xFF) == 0) return true;
    return false;
  }
  kivtest::ScratchFolder folder;
  RECT IconInk() {
    kivtest::TextSurface surface(200, 30);
    select->Paint(&surface, {0, 0, 200, 30}, true, nullptr);
    return surface.Ink();
  }
};

TEST_F(SelectPainting, IconSitsAtTheRightEndAndFollowsTheState) {
  select->SetNormalIcon(L"red.png");
  // The icon is drawn as a square of the box's height at the right end: 200 - 30 = 170, so the 8
  // by 8 image is stretched to 30 by 30.
  RECT ink = IconInk();
  EXPECT_EQ((std::vector<LONG>{ink.left, ink.top, ink.right, ink.bottom}),
            (std::vector<LONG>{170, 0, 200, 30}));
  // The padding shrinks the square from each side: 170 + 2 = 172, 0 + 3 = 3, 200 - 4 = 196 and 30
  // - 5 = 25.
  select->SetIconPadding({2, 3, 4, 5});
  ink = IconInk();
  EXPECT_EQ((std::vector<LONG>{ink.left, ink.top, ink.right, ink.bottom}),
            (std::vector<LONG>{172, 3, 196, 25}));
  select->SetIconPadding({0, 0, 0, 0});

  select->SetPushedIcon(L"green.png");
  select->SetHotIcon(L"blue.png");
  select->SetFocusedIcon(L"white.png");
  struct Row {
    const char* name;
    UINT status;
    DWORD color;
  } rows[] = {{"normal", 0, 0xFF0000},
              {"pushed", UISTATE_PUSHED, 0x00FF00},
              {"hot", UISTATE_HOT, 0x0000FF},
              {"focused", UISTATE_FOCUSED, 0xFFFFFF},
              {"pushed wins over hot", UISTATE_PUSHED | UISTATE_HOT, 0x00FF00}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The second argument clears all the other state bits, so no state is carried over from the
    // row before. The point (185, 15) is the middle of the icon.
    select->SetStatus(row.status, ~row.status);
    EXPECT_EQ(Paint(185, 15), row.color);
  }

  // A failing icon falls back to the normal one and is forgotten.
  select->SetHotIcon(L"missing-image");
  select->SetStatus(UISTATE_HOT, ~UINT(UISTATE_HOT));
  EXPECT_EQ(Paint(185, 15), 0xFF0000u);
  EXPECT_EQ(select->GetHotIcon(), nullptr);
  select->Enable(false);
  EXPECT_EQ(Paint(185, 15), 0xFF0000u);
}

TEST_F(SelectPainting, EmptySelectShowsTheNullTextOrTheInnerTip) {
  select->SetIconWidth(1);
  select->SetToolTipText(L"pick one");
  EXPECT_TRUE(select->HasToolTip());
  EXPECT_EQ(IconInk().right, 0);  // nothing to paint yet

  select->EnableInnerToolTip(true);
  // Green for the tip and red for the null text further down let the colour of the ink tell which
  // of the two was painted.
  select->SetInnerTipTextColor(0xFF00FF00);
  EXPECT_FALSE(select->HasToolTip());
  kivtest::TextSurface tip(200, 30);
  select->Paint(&tip, {0, 0, 200, 30}, true, nullptr);
  const RECT tipInk = tip.Ink();
  ASSERT_GT(tipInk.right, 0);
  EXPECT_GE(tipInk.left, 4);  // text padding and item text padding
  EXPECT_TRUE(Tinted(tip, 8, 16));
  EXPECT_FALSE(Tinted(tip, 16, 8));

  // The inner tip is still enabled, yet only red ink may appear: the null item's text takes its
  // place and is not drawn over it.
  select->EnableNullSelelctItem(true);
  select->SetNullItemText(L"(none)");
  select->SetTextColor(0xFFFF0000);
  kivtest::TextSurface null(200, 30);
  select->Paint(&null, {0, 0, 200, 30}, true, nullptr);
  EXPECT_TRUE(Tinted(null, 16, 8));
  EXPECT_FALSE(Tinted(null, 8, 16));
}

// The closed box shows the selected item's text in the select's text colour, also for an item the
// drop list has never painted, as a select filled and preselected before it is first shown.
TEST_F(SelectPainting, SelectedItemShowsItsTextInTheBox) {
  select->SetIconWidth(1);
  AddItems({L"west", L"east"});
  select->SetTextColor(0xFFFF0000);
  // The selection is made before anything has been painted, so the text colour cannot depend on a
  // value that painting the list would have set.
  ASSERT_TRUE(select->SelectItemWithUserData(L"east"));
  kivtest::TextSurface shown(200, 30);
  select->Paint(&shown, {0, 0, 200, 30}, true, nullptr);
  const RECT ink = shown.Ink();
  ASSERT_GT(ink.right, ink.left);
  // The word is short and must end before 170, the left edge of a full-size icon in this box.
  EXPECT_LT(ink.right, 170);
  EXPECT_TRUE(Tinted(shown, 16, 8));
  EXPECT_FALSE(Tinted(shown, 8, 16));
  kivtest::TextSurface plain(200, 30);
  // With the third argument false the text must still be drawn; only the presence of ink is
  // checked, not its colour.
  select->Paint(&plain, {0, 0, 200, 30}, false, nullptr);
  EXPECT_GT(plain.Ink().right, plain.Ink().left);
}

}  // namespace
