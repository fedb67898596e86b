// The compound rows: splitting and joining values over parts and sub-rows, the colour row's
// channels, the rectangle row's coordinate rules, and expansion with selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/ValueItemTestSupport.h"
#include "support/TestText.h"

using namespace KivLib;
using kivtest::AsCombo;
using kivtest::Text;

namespace {

using CompoundItem = kivtest::GridFixture;

// Returns null for a name the row does not have. The cast is unchecked, so it may be used only for
// sub-rows that really are text rows.
CTextValueItemUI* SubRow(CComboValueItemUI* row, const wchar_t* name) {
  return static_cast<CTextValueItemUI*>(row->GetSubItem(name));
}

// What a sub-row reports after the user changed it.
void UserSets(CComboValueItemUI* row, const wchar_t* name, const wchar_t* value) {
  // A failed ASSERT leaves only this helper, not the calling test, which would go on with its next
  // line.
  CTextValueItemUI* sub = SubRow(row, name);
  ASSERT_NE(sub, nullptr) << Text(name);
  sub->SetItemValue(value);
  // The sub-row passes itself as the sender of the change; the row then rebuilds its own value
  // from its parts.
  sub->Notify(UINOTIFY_VALUECHANGED, reinterpret_cast<WPARAM>(sub), 0);
}

// A sub-row without a value appears as "<null>", the way Text writes a null pointer.
std::vector<std::wstring> SubValues(CComboValueItemUI* row) {
  std::vector<std::wstring> values;
  for (int i = 0; i < row->GetSubItemCount(); ++i) values.push_back(Text(row->GetSubItem(i)->GetItemValue()));
  return values;
}

// A general compound row of the given parts, each with a text sub-row of the same name.
CComboValueItemUI* MakeCompound(CValueItemViewUI* view, const std::vector<const wchar_t*>& parts) {
  // The number picks the kind of row: 6 gives the general compound row here, while the tests below
  // use 5 for the colour row and 9 for the rectangle row.
  CComboValueItemUI* row = AsCombo(view->AddItem(L"combo", L"Combo", nullptr, nullptr, 6, L""));
  std::wstring format;
  for (const wchar_t* part : parts) {
    CTextValueItemUI* sub = new CTextValueItemUI;
    sub->SetItemName(part);
    row->Add(sub);
    format += format.empty() ? part : std::wstring(L",") + part;
  }
  // The format is the part names joined by commas, such as "x,y". It is set after the sub-rows
  // exist, and equal names tie each part to its sub-row.
  row->SetItemFormat(format.c_str());
  return row;
}

// "1,2" is split into x = 1 and y = 2. Changing y to 5 joins the parts to "1,5". The recorder must
// see one change, sent by the row with the row as wParam, and none from the sub-row.
TEST_F(CompoundItem, PartsFeedSubRowsAndAnEditIsOneChangeOfTheRow) {
  CComboValueItemUI* row = MakeCompound(view, {L"x", L"y"});
  ASSERT_EQ(row->GetPartCount(), 2);
  row->SetItemValue(L"1,2");
  EXPECT_EQ(SubValues(row), (std::vector<std::wstring>{L"1", L"2"}));
  UserSets(row, L"y", L"5");
  EXPECT_EQ(Text(row->GetItemValue()), L"1,5");
  const auto changes = recorder.Of(UINOTIFY_VALUECHANGED);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].sender, static_cast<CControlUI*>(row));
  EXPECT_EQ(changes[0].wParam, reinterpret_cast<WPARAM>(row));
}

TEST_F(CompoundItem, SplittingAndJoiningRules) {
  CComboValueItemUI* three = MakeCompound(view, {L"x", L"y", L"z"});
  // These values are the background for the next step: the 9 in the third part shows that a part
  // without a piece keeps its old value.
  three->SetItemValue(L"7,8,9");
  // Runs of separators count as one: the pieces 1 and 3 go to the first two parts.
  three->SetItemValue(L"1,,3");
  EXPECT_EQ(Text(three->GetPart(0)->value.GetData()), L"1");
  EXPECT_EQ(Text(three->GetPart(1)->value.GetData()), L"3");
  EXPECT_EQ(Text(three->GetPart(2)->value.GetData()), L"9");

  // With x and y empty, the joined value is "5" and not ",,5": empty parts add no separators.
  three->ClearAllValues();
  UserSets(three, L"z", L"5");
  EXPECT_EQ(Text(three->GetItemValue()), L"5");

  CComboValueItemUI* two = MakeCompound(view, {L"a", L"b"});
  two->SetItemDefaultValue(L"0,0");
  // Neither part has a value of its own, so the row's value comes from its default.
  two->UpdateCombValue(false);
  EXPECT_EQ(Text(two->GetItemValue()), L"0,0");
  // Sub-row names are matched with case: "a" exists, "A" does not.
  EXPECT_EQ(two->GetSubItem(L"A"), nullptr);
}

TEST_F(CompoundItem, ColourChannels) {
  auto* row = static_cast<CColorValueItemUI*>(view->AddItem(L"c", L"Colour", nullptr, nullptr, 5, L""));
  ASSERT_EQ(row->GetSubItemCount(), 4);
  // The channels are listed as alpha, red, green, blue. 0x80 is 128 and 0xFF is 255. Six digits
  // after the # leave alpha at 0, and a text without the # gives no channels at all.
  const struct {
    const wchar_t* value;
    std::vector<std::wstring> channels;
  } kCases[] = {{L"#80FF0000", {L"128", L"255", L"0", L"0"}},
                {L"#FF0000", {L"0", L"255", L"0", L"0"}},
                {L"FF0000", {L"<null>", L"<null>", L"<null>", L"<null>"}}};
  for (const auto& one : kCases) {
    row->SetItemValue(one.value);
    EXPECT_EQ(SubValues(row), one.channels) << Text(one.value);
  }
  // The last case above was the text without #, and it leaves the row itself without a value too.
  EXPECT_EQ(row->GetItemValue(), nullptr);

  row->SetItemValue(L"#80FF0000");
  UserSets(row, L"绿色", L"255");
  EXPECT_EQ(Text(row->GetItemValue()), L"#80FFFF00");
  EXPECT_EQ(recorder.Of(UINOTIFY_VALUECHANGED).size(), 1u);
  // A channel set by code above 255 gives only its low byte.
  UserSets(row, L"蓝色", L"300");
  // 300 is 0x12C, and its low byte 2C becomes the blue channel. The green FF from the step before
  // stays.
  EXPECT_EQ(Text(row->GetItemValue()), L"#80FFFF2C");

  // Typing 300 is refused by the channel's range.
  CTextValueItemUI* red = SubRow(row, L"红色");
  EXPECT_FALSE(red->OnCheckValue(const_cast<wchar_t*>(L"300")));
  // The hex label still shows the red channel's 255, since the refused text was not taken over.
  EXPECT_EQ(Text(red->GetHexLabel()->GetText()), L"FF");
}

// The sub-rows are left, top, right, bottom, width and height. Width is 110 - 10 = 100 and height
// is 70 - 20 = 50; the two spans are derived and are not part of the row's value.
TEST_F(CompoundItem, RectangleSidesAndSpans) {
  auto* row = static_cast<CRectValueItemUI*>(view->AddItem(L"r", L"Rect", nullptr, nullptr, 9, L""));
  ASSERT_EQ(row->GetSubItemCount(), 6);
  row->SetItemValue(L"10,20,110,70");
  EXPECT_EQ(SubValues(row), (std::vector<std::wstring>{L"10", L"20", L"110", L"70", L"100", L"50"}));

  // A new width moves the right side and keeps the left: 10 + 30 = 40. Two sub-rows change, but
  // the row reports one change.
  UserSets(row, L"宽度", L"30");
  EXPECT_EQ(Text(SubRow(row, L"右坐标")->GetItemValue()), L"40");
  EXPECT_EQ(Text(row->GetItemValue()), L"10,20,40,70");
  EXPECT_EQ(recorder.Of(UINOTIFY_VALUECHANGED).size(), 1u);

  // Left 50 lies beyond right 40. The width stops at 0 instead of becoming -10, and the sides keep
  // what was entered.
  UserSets(row, L"左坐标", L"50");
  EXPECT_EQ(Text(SubRow(row, L"宽度")->GetItemValue()), L"0");
  EXPECT_EQ(Text(row->GetItemValue()), L"50,20,40,70");

  // With left back at 0 the width is worked out again from the sides: 40 - 0 = 40.
  UserSets(row, L"左坐标", L"0");
  EXPECT_EQ(Text(SubRow(row, L"宽度")->GetItemValue()), L"40");

  // An empty height must not move the bottom side, which stays at 70.
  UserSets(row, L"高度", L"");
  EXPECT_EQ(Text(SubRow(row, L"下坐标")->GetItemValue()), L"70");

  // A whole value with right before left gives no width at all, unlike the 0 after an edit. The
  // height is still 70 - 20 = 50.
  row->SetItemValue(L"110,20,10,70");
  EXPECT_EQ(SubRow(row, L"宽度")->GetItemValue(), nullptr);
  EXPECT_EQ(Text(SubRow(row, L"高度")->GetItemValue()), L"50");
}

TEST_F(CompoundItem, ExpandingASelectedRowSelectsItsFirstSubRow) {
  CComboValueItemUI* row = MakeCompound(view, {L"x", L"y"});
  // An unusual colour, so that a header showing it can only be the selected one.
  view->SetItemSelBkColor(0xFF123456);
  InitAndPlace();
  view->SelectItem(static_cast<IValueItemUI*>(row));
  EXPECT_EQ(row->GetLabelCol()->GetBkColor(), 0xFF123456u);
  // A double click on the header goes through the button's 611.
  tagUIEVENT twice = Event(UIEVENT_DBLCLICK);
  // Expanding passes the highlight from the header to the first sub-row; the same event at the end
  // of the test collapses the row and gives the highlight back.
  row->GetLabelCol()->Event(twice);
  ASSERT_TRUE(row->IsValueExpanded());
  ASSERT_NE(row->GetCurSubItem(), nullptr);
  EXPECT_EQ(row->GetCurSubItem(), row->GetSubItem(0));
  EXPECT_TRUE(SubRow(row, L"x")->IsItemSelected());
  EXPECT_NE(row->GetLabelCol()->GetBkColor(), 0xFF123456u);

  // A sub-row asking for selection moves the row's selection to it.
  SubRow(row, L"y")->Notify(UINOTIFY_ITEMSELECT, 0, 0);
  EXPECT_EQ(row->GetCurSubItem(), row->GetSubItem(1));
  EXPECT_FALSE(SubRow(row, L"x")->IsItemSelected());
  // Two levels of selection: the view keeps the compound row as its current item, while the row
  // tracks which of its sub-rows is current.
  EXPECT_EQ(view->GetCurSelItem(), static_cast<IValueItemUI*>(row));

  row->GetLabelCol()->Event(twice);
  EXPECT_FALSE(row->IsValueExpanded());
  EXPECT_EQ(row->GetLabelCol()->GetBkColor(), 0xFF123456u);
}

}  // namespace
