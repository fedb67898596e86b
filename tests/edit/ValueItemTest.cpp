// The rows of the property grid: the plain row's contract, column widths and colours, the text
// row's range checks, hexadecimal side, editor and commit, the select row and the select button.
#include <gtest/gtest.h>

#include <string>

#include "edit/ValueItemTestSupport.h"
#include "support/TestText.h"

using namespace KivLib;
using kivtest::AsPlain;
using kivtest::AsSelect;
using kivtest::AsText;
using kivtest::Text;

namespace {

using ValueItem = kivtest::GridFixture;

// The default is for display only: after SetItemValue(nullptr) the box shows "def" while
// GetItemValue still returns null. Setting the default does not refresh the box by itself, which
// is why it first reads "<null>".
TEST(ValueItemRow, DefaultValueShowsOnlyForANullValue) {
  CValueItemUI row;
  row.SetItemDefaultValue(L"def");
  EXPECT_EQ(Text(row.GetDisplayBox()->GetText()), L"<null>");
  row.SetItemValue(L"v");
  EXPECT_EQ(Text(row.GetDisplayBox()->GetText()), L"v");
  row.SetItemValue(nullptr);
  EXPECT_EQ(Text(row.GetDisplayBox()->GetText()), L"def");
  EXPECT_EQ(row.GetItemValue(), nullptr);
  EXPECT_TRUE(row.SetAttribute(L"itemtext", L"Label"));
  EXPECT_EQ(Text(row.GetLabel()->GetText()), L"Label");
  EXPECT_EQ(Text(row.GetItemText()), L"Label");
}

TEST_F(ValueItem, LabelColumnFollowsTheViewWidthRule) {
  CControlUI* row = Add(4, L"r");
  view->SetLabelColPercentWidth(40);
  InitAndPlace();
  CValueItemUI* plain = AsPlain(row);
  ASSERT_EQ(view->GetClientWidth(), 300);
  // A pixel width above zero wins over the percentage, which is taken from the view's width and
  // not the row's. Whatever the row lacks against the view then comes off the label: 40% of 300 is
  // 120, and a row of 285 gives 120 - 15 = 105. With 80 pixels set, the same row gives 80 - 15 =
  // 65.
  const struct {
    int rowWidth;
    int pixelWidth;
    int label;
  } kCases[] = {{300, 0, 120}, {285, 0, 105}, {300, 80, 80}, {285, 80, 65}};
  for (const auto& one : kCases) {
    view->SetLabelColWidth(one.pixelWidth);
    // The label width is worked out when the row is placed, so the new column width has to be set
    // before this call.
    plain->SetRect({0, 0, one.rowWidth, 30});
    EXPECT_EQ(plain->GetLabelCol()->GetFixedWidth(), one.label) << one.rowWidth << " " << one.pixelWidth;
  }
}

TEST_F(ValueItem, SelectionColoursWithAndWithoutAView) {
  view->SetItemSelBkColor(0xFF112233);
  view->SetItemSelTextColor(0xFF445566);
  view->SetItemBkColor(0xFF778899);
  view->SetItemTextColor(0xFF000011);
  CValueItemUI* owned = AsPlain(Add(4, L"r"));
  CValueItemUI loose;
  // A row in a view takes the view's four colours; a row without one uses built-in colours. Each
  // row is selected first and then deselected, so the second case also shows that
  // SelectItem(false) puts the normal colours back.
  const struct {
    CValueItemUI* row;
    bool selected;
    DWORD back;
    DWORD text;
  } kCases[] = {{owned, true, 0xFF112233, 0xFF445566}, {owned, false, 0xFF778899, 0xFF000011},
                {&loose, true, 0xFF0000FF, 0xFFFFFFFF}, {&loose, false, 0, 0xFF000000}};
  for (const auto& one : kCases) {
    one.row->SelectItem(one.selected);
    EXPECT_EQ(one.row->GetLabelCol()->GetBkColor(), one.back);
    EXPECT_EQ(one.row->GetLabel()->GetTextColor(), one.text);
  }
}

TEST_F(ValueItem, ValueColumnClickSelectsAPlainRowAndOpensNothing) {
  // The row is built directly because type 4 makes a text row, whose editor would open on this
  // click. A plain row has no editor, so its display box stays visible.
  CValueItemUI* row = new CValueItemUI;
  ASSERT_TRUE(view->AddItem(row));
  tagUIEVENT down = Event(UIEVENT_BUTTONDOWN);
  row->GetValueCol()->Event(down);
  // The view reports its selection as an IValueItemUI pointer, so the row is cast to that base
  // before the addresses are compared.
  EXPECT_EQ(view->GetCurSelItem(), static_cast<IValueItemUI*>(row));
  EXPECT_TRUE(row->GetDisplayBox()->GetVisible());

  // Focus on the label column selects too.
  CValueItemUI* other = AsPlain(Add(4, L"other"));
  tagUIEVENT focus = Event(UIEVENT_SETFOCUS);
  other->GetLabelCol()->Event(focus);
  EXPECT_EQ(view->GetCurSelItem(), static_cast<IValueItemUI*>(other));

  // Without a view the click selects nothing and still stops at the column.
  CValueItemUI loose;
  EXPECT_TRUE(loose.OnValueColButtonDown(&down));
}

TEST_F(ValueItem, DraggingOneLabelBoundaryWidensEveryRow) {
  view->EnableResizeColumns(true);
  // Only the middle row is given a group name. Its label is narrower by the button width, which
  // makes up for the indent and keeps the column boundary in one line.
  CControlUI* rows[] = {Add(4, L"a"), Add(4, L"b", L"G"), Add(4, L"c")};
  view->ExpandItemPanelAll(true);
  InitAndPlace();
  int before[3];
  for (int i = 0; i < 3; ++i) before[i] = AsPlain(rows[i])->GetLabelCol()->GetFixedWidth();
  EXPECT_EQ(before[1], before[0] - int(view->GetButtonWidth()));
  // The 10 in wParam is how far the boundary moved. The third row's label column gets it, yet the
  // change must reach the other rows, the grouped one included.
  tagUINOTIFY drag = {UINOTIFY_RESIZED, AsPlain(rows[2])->GetLabelCol(), 0, {}, WPARAM(10), 0, nullptr};
  EXPECT_TRUE(AsPlain(rows[2])->GetLabelCol()->Notify(drag));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(AsPlain(rows[i])->GetLabelCol()->GetFixedWidth(), before[i] + 10) << i;
  // The view stores the width of an ungrouped row; a grouped row's width is this less the button
  // width.
  EXPECT_EQ(view->GetLabelColWidth(), UINT(before[0] + 10));
}

// ---- the text row ----

// Types into the value box at its end, through the box's own veto.
void TypeAtEnd(CEditBoxUI* box, const wchar_t* text) {
  const int end = box->GetTextLength();
  // An empty selection at the end makes InsertText append. A refused entry leaves the whole text
  // selected, and inserting over that would replace it.
  box->SetSelPos(end, end);
  box->InsertText(text);
}

TEST_F(ValueItem, RangeRefusesTypingOutsideAndSelectsTheText) {
  CTextValueItemUI* row = AsText(Add(4, L"n"));
  ASSERT_TRUE(row->SetAttribute(L"minvalue", L"0"));
  ASSERT_TRUE(row->SetAttribute(L"maxvalue", L"100"));
  CEditBoxUI* box = row->GetValueBox();
  // The check looks at the text as it would be after typing, and the limits themselves are
  // allowed: "10" with "1" would be 101 and is refused, "10" with "0" is 100 and passes, and "-"
  // with "5" would be -5, below the minimum.
  const struct {
    const wchar_t* before;
    const wchar_t* typed;
    const wchar_t* after;
  } kCases[] = {{L"10", L"1", L"10"}, {L"10", L"0", L"100"}, {L"-", L"5", L"-"}, {L"", L"7", L"7"}};
  for (const auto& one : kCases) {
    box->SetText(one.before);
    TypeAtEnd(box, one.typed);
    EXPECT_EQ(Text(box->GetText()), Text(one.after)) << Text(one.before) << "+" << Text(one.typed);
    // Equal texts before and after can stand for a refusal because each accepted case here changes
    // the text.
    const bool refused = std::wstring(Text(one.after)) == Text(one.before);
    if (refused) {
      EXPECT_EQ(box->GetSelEnd() - box->GetSelStart(), box->GetTextLength());
    }
  }
  EXPECT_TRUE(row->OnCheckValue(const_cast<wchar_t*>(L"")));
  // The range limits typing only; a value set from code is stored and shown even when it lies
  // outside.
  row->SetItemValue(L"500");
  EXPECT_EQ(Text(row->GetDisplayBox()->GetText()), L"500");
  EXPECT_EQ(Text(box->GetText()), L"500");
}

TEST(TextValueItemRow, HexFormatsFromLayoutTextAreCheckedBeforeUse) {
  // A format is used only if it holds a single plain integer conversion with a modest width;
  // otherwise the row falls back to eight upper-case hex digits, 000000FF for 255. The refused
  // ones would misread the one integer passed: %s takes it as a pointer, %n writes through it, and
  // %d%d and %*X expect a further argument. A doubled percent sign is literal text, so %%%04x
  // gives %00ff.
  const struct {
    const wchar_t* format;
    const wchar_t* shown;
  } kCases[] = {{nullptr, L"000000FF"},  {L"%02X", L"FF"},     {L"%08X", L"000000FF"}, {L"0x%X", L"0xFF"},
                {L"%%%04x", L"%00ff"},   {L"%-4d|", L"255 |"}, {L"%s", L"000000FF"},   {L"%n", L"000000FF"},
                {L"%d%d", L"000000FF"},  {L"%ls", L"000000FF"}, {L"%*X", L"000000FF"},  {L"%999999X", L"000000FF"},
                {L"%.123X", L"000000FF"}, {L"%", L"000000FF"},   {L"plain", L"000000FF"}, {L"%lX", L"000000FF"}};
  for (const auto& one : kCases) {
    // A fresh row for each case keeps an earlier format from carrying over when the next one is
    // refused.
    CTextValueItemUI row;
    row.EnableHexValue(true);
    row.SetAttribute(L"hexvalueformat", one.format);
    row.SetItemValue(L"255");
    ASSERT_NE(row.GetHexLabel(), nullptr);
    EXPECT_EQ(Text(row.GetHexLabel()->GetText()), one.shown) << Text(one.format);
    EXPECT_EQ(Text(row.GetHexBox()->GetText()), one.shown) << Text(one.format);
  }
}

// UpdateText on either box rewrites the other. Hex digits are read as a signed 32-bit number: 1F
// gives 31, while 80000000 sets the sign bit and gives -2147483648. In the other direction 16
// becomes 00000010, padded to eight digits.
TEST(TextValueItemRow, HexBoxAndValueBoxFollowEachOther) {
  CTextValueItemUI row;
  row.EnableHexValue(true);
  EXPECT_TRUE(row.GetValueBox()->IsNumOnly());
  EXPECT_TRUE(row.GetHexBox()->IsHexOnly());
  row.SetItemValue(L"255");
  EXPECT_EQ(Text(row.GetHexLabel()->GetText()), L"000000FF");
  row.GetHexBox()->UpdateText(L"1F");
  EXPECT_EQ(Text(row.GetValueBox()->GetText()), L"31");
  row.GetHexBox()->UpdateText(L"80000000");
  EXPECT_EQ(Text(row.GetValueBox()->GetText()), L"-2147483648");
  row.GetValueBox()->UpdateText(L"16");
  EXPECT_EQ(Text(row.GetHexBox()->GetText()), L"00000010");
  row.GetHexBox()->UpdateText(L"");
  EXPECT_EQ(row.GetItemValue(), nullptr);
  EXPECT_TRUE(CKivBaseClass::IsBufferEmpty(row.GetHexLabel()->GetText()));
}

// The value box and the hex box act as one editor. Moving the focus between them commits nothing;
// moving it to any other control hides both, shows the display box and announces the change.
TEST_F(ValueItem, EditorCommitsOnceWhenTheFocusLeavesBothBoxes) {
  CTextValueItemUI* row = AsText(Add(4, L"n"));
  row->EnableHexValue(true);
  row->SetItemValue(L"5");
  CControlUI* elsewhere = new CControlUI;
  root.Add(elsewhere);
  InitAndPlace();
  tagUIEVENT down = Event(UIEVENT_BUTTONDOWN);
  row->GetValueCol()->Event(down);
  EXPECT_EQ(view->GetCurSelItem(), static_cast<IValueItemUI*>(row));
  ASSERT_TRUE(row->GetValueBox()->GetVisible());
  EXPECT_FALSE(row->GetDisplayBox()->GetVisible());
  ASSERT_TRUE(row->GetHexBox()->GetVisible());

  paint.SetFocus(row->GetValueBox());
  row->GetValueBox()->UpdateText(L"42");
  paint.SetFocus(row->GetHexBox());
  EXPECT_TRUE(row->GetValueBox()->GetVisible());
  // The count is still zero, so neither SetItemValue from code nor the edit in progress has been
  // announced.
  EXPECT_EQ(Count(UINOTIFY_VALUECHANGED), 0u);

  paint.SetFocus(elsewhere);
  EXPECT_FALSE(row->GetValueBox()->GetVisible());
  EXPECT_TRUE(row->GetDisplayBox()->GetVisible());
  ASSERT_EQ(Count(UINOTIFY_VALUECHANGED), 1u);
  EXPECT_EQ(recorder.Of(UINOTIFY_VALUECHANGED)[0].wParam, reinterpret_cast<WPARAM>(row));
  EXPECT_EQ(Text(row->GetItemValue()), L"42");
  EXPECT_EQ(Text(row->GetDisplayBox()->GetText()), L"42");

  // Edited back to what it was: no change to announce.
  row->GetValueCol()->Event(down);
  paint.SetFocus(row->GetValueBox());
  row->GetValueBox()->UpdateText(L"4");
  // The commit compares the final text with the stored value, here the 42 from the first commit,
  // so edits that cancel out send nothing.
  row->GetValueBox()->UpdateText(L"42");
  paint.SetFocus(elsewhere);
  EXPECT_EQ(Count(UINOTIFY_VALUECHANGED), 1u);
}

TEST(TextValueItemRow, ReadOnlyRowsRefuseInput) {
  CTextValueItemUI row;
  row.EnableHexValue(true);
  row.SetItemReadOnly(true);
  EXPECT_TRUE(row.GetValueBox()->IsReadOnly());
  EXPECT_TRUE(row.GetHexBox()->IsReadOnly());
  // Read-only blocks the user, not the program: SetText still fills the box, but the character
  // typed at its end must not turn "1" into "12".
  row.GetValueBox()->SetText(L"1");
  row.GetValueBox()->SetSelPos(1, 1);
  tagUIEVENT typed = {};
  typed.type = UIEVENT_CHAR;
  typed.key = L'2';
  row.GetValueBox()->Event(typed);
  EXPECT_EQ(Text(row.GetValueBox()->GetText()), L"1");
}

TEST_F(ValueItem, SelectButtonAsksForSelectionAndADialog) {
  // The button takes its caption from the view, so the caption is set before the row gets its
  // button.
  view->SetItemSelButtonText(L"Pick");
  CTextValueItemUI* row = AsText(Add(4, L"file"));
  row->EnableSelectDialog(true);
  CControlUI* button = row->GetSelButton();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(Text(button->GetText()), L"Pick");
  EXPECT_EQ(button->GetFixedWidth(), 20);
  // Press and click do separate jobs: the press selects the row, and the click asks for the dialog
  // with the row, not the button, as the sender.
  button->Notify(UINOTIFY_PRESS, 0, 0);
  EXPECT_EQ(view->GetCurSelItem(), static_cast<IValueItemUI*>(row));
  button->Notify(UINOTIFY_CLICK, 0, 0);
  ASSERT_EQ(Count(UINOTIFY_VALUEITEMDIALOG), 1u);
  EXPECT_EQ(recorder.Of(UINOTIFY_VALUEITEMDIALOG)[0].sender, static_cast<CControlUI*>(row));
  row->EnableSelectDialog(false);
  // Switching the dialog off hides the button but does not delete it, so the pointer taken earlier
  // can still be used.
  EXPECT_FALSE(button->GetVisible());
}

// ---- the select row ----

TEST_F(ValueItem, SelectRowStoresUserDataAndShowsTheEntryText) {
  CSelectValueItemUI* row = AsSelect(Add(13, L"flag"));
  ASSERT_NE(row->GetSelectBox(), nullptr);
  // The value is set while the row has no entries. Assigning the list afterwards must look the
  // value up again, which turns the shown "0" into "No".
  row->SetItemValue(L"0");
  ASSERT_TRUE(row->SetAttribute(L"valuelist", L"1=Yes;0=No"));
  EXPECT_EQ(Text(row->GetDisplayBox()->GetText()), L"No");
  // GetInterface returns an untyped pointer, so the name asked for has to match the type it is
  // cast to.
  IViewUI* entries = static_cast<IViewUI*>(row->GetSelectBox()->GetInterface(L"IView"));
  ASSERT_EQ(entries->GetItemCount(), 2);

  // The user opens the editor and chooses an entry.
  InitAndPlace();
  tagUIEVENT down = Event(UIEVENT_BUTTONDOWN);
  row->GetValueCol()->Event(down);
  ASSERT_TRUE(row->GetSelectBox()->GetVisible());
  EXPECT_FALSE(row->GetDisplayBox()->GetVisible());
  EXPECT_EQ(view->GetCurSelItem(), static_cast<IValueItemUI*>(row));
  auto* box = static_cast<ISelectBoxUI*>(row->GetSelectBox()->GetInterface(L"ISelectBox"));
  // Choosing an entry commits at once, unlike the text row, which waits for the focus to leave.
  // The row stores the entry's user data "1", shows its text "Yes" and sends the notification in
  // its own name.
  box->SelectItemWithUserData(L"1");
  EXPECT_EQ(Text(row->GetItemValue()), L"1");
  EXPECT_EQ(Text(row->GetDisplayBox()->GetText()), L"Yes");
  ASSERT_EQ(Count(UINOTIFY_VALUECHANGED), 1u);
  EXPECT_EQ(recorder.Of(UINOTIFY_VALUECHANGED)[0].sender, static_cast<CControlUI*>(row));
  // The box's own 302 stops at the row and never reaches the view as a row's request.
  EXPECT_EQ(view->GetCurSelItem(), static_cast<IValueItemUI*>(row));
  // Choosing the entry that is already stored changes nothing and so sends no second notification.
  box->SelectItemWithUserData(L"1");
  EXPECT_EQ(Count(UINOTIFY_VALUECHANGED), 1u);
  // Losing the focus only closes the editor here, as the choice was already committed.
  paint.SetFocus(nullptr);
  EXPECT_TRUE(row->GetDisplayBox()->GetVisible());
  EXPECT_FALSE(row->GetSelectBox()->GetVisible());

  // A value that matches no entry is shown as it is.
  row->SetItemValue(L"7");
  EXPECT_EQ(Text(row->GetDisplayBox()->GetText()), L"7");
  row->SetItemValueList(L"");
  EXPECT_EQ(entries->GetItemCount(), 2);
  // A read-only select row disables its box altogether, where a text row keeps its boxes enabled
  // but marks them read-only.
  row->SetItemReadOnly(true);
  EXPECT_FALSE(row->GetSelectBox()->IsEnabled());
}

}  // namespace
