/*
 * Checks what a single row does: how it stores column texts, which input selects, clicks or
 * activates it, and how it paints when disabled or alternate. Send hands an event directly to the
 * row's DoEvent, and the results are read back from the list's selection and from the notes in the
 * fixture's recorder. Those notes pile up until a test clears them. The paint tests turn the
 * header off so that row i starts at y = i * 30.
 */
#include <gtest/gtest.h>

#include "ListTestSupport.h"
#include "kivlib/core/KivFont.h"
#include "kivlib/window/MemDC.h"

using namespace KivLib;
using kivtest::MakeEvent;
using kivtest::Note;
using kivtest::SurfacePixel;

namespace {

class ListItem : public kivtest::ListFixture {
 protected:
  CListTextItemUI* AddTextRow() {
    auto* row = new CListTextItemUI;
    EXPECT_TRUE(list->Add(row));
    return row;
  }
  // The point stays at (5, 5) whichever row is addressed, so the row argument and not the position
  // decides who handles the event.
  void Send(CControlUI* row, int type, wchar_t key = 0) {
    tagUIEVENT event = MakeEvent(type, {5, 5}, 0, key);
    row->DoEvent(event);
  }
};

TEST_F(ListItem, TextListAndColumnKeys) {
  list->SetAttribute(L"headercols", L"2");
  CListTextItemUI* row = AddTextRow();
  EXPECT_TRUE(row->SetAttribute(L"textlist", L"a;;b;"));
  // The empty middle field keeps its place as a null text, while the delimiter at the end adds no
  // fourth entry.
  ASSERT_EQ(row->GetTextCount(), 3);
  EXPECT_STREQ(row->GetText(0), L"a");
  EXPECT_EQ(row->GetText(1), nullptr);
  EXPECT_STREQ(row->GetText(2), L"b");

  CListTextItemUI* other = AddTextRow();
  // Column keys count from 1, so "@text:1" writes index 0. Key 0 is accepted as an attribute but
  // changes no text.
  EXPECT_TRUE(other->SetAttribute(L"@text:1", L"first"));
  EXPECT_STREQ(other->GetText(0), L"first");
  EXPECT_TRUE(other->SetAttribute(L"@text:0", L"none"));
  EXPECT_STREQ(other->GetText(0), L"first");
  EXPECT_EQ(other->GetTextCount(), 2);
  // With two header columns the valid indexes are 0 and 1. Index 2 is the first one refused, and a
  // negative index is refused too.
  EXPECT_FALSE(other->SetText(3, L"x"));
  EXPECT_FALSE(other->SetText(2, L"x"));
  EXPECT_FALSE(other->SetText(-1, L"x"));
  // A bare "@t" is shorter than the key form and is no column key.
  other->SetAttribute(L"@t", L"x");
  EXPECT_EQ(other->GetTextCount(), 2);
  // The delimiter has to be set before the list is given, since the text is split when it is set.
  other->SetTextDelimiter(L"|");
  other->SetTextList(L"x|y");
  EXPECT_STREQ(other->GetText(1), L"y");
}

TEST_F(ListItem, ReleaseSelectsThenReportsTheClick) {
  AddRows(3);
  Send(Row(1), UIEVENT_BUTTONDOWN);
  // The press alone selects nothing; the release does. The select note then carries the new row 1
  // and the previous selection -1, and it comes before the click note.
  EXPECT_EQ(list->GetCurSel(), -1);
  Send(Row(1), UIEVENT_BUTTONUP);
  EXPECT_EQ(recorder.Of({UINOTIFY_ITEMSELECT, UINOTIFY_ITEMCLICK}),
            (std::vector<Note>{{UINOTIFY_ITEMSELECT, nullptr, 1, LPARAM(-1)},
                               {UINOTIFY_ITEMCLICK, nullptr, 1, 0}}));
  Send(Row(2), UIEVENT_KEYDOWN, VK_RETURN);
  EXPECT_EQ(recorder.Of({UINOTIFY_ITEMACTIVATE}).size(), 1u);
  EXPECT_EQ(list->GetCurSel(), 2);
}

TEST_F(ListItem, CtrlClickTogglesInAMultiSelectList) {
  AddRows(3);
  list->EnableMultiSelect(true);
  Send(Row(0), UIEVENT_BUTTONUP);
  {
    // The key state lasts as long as this object, so the block's end lifts Ctrl again before the
    // Shift step.
    kivtest::KeyState ctrl({VK_CONTROL});
    Send(Row(2), UIEVENT_BUTTONUP);
  }
  EXPECT_TRUE(Row(0)->IsSelected());
  EXPECT_TRUE(Row(2)->IsSelected());
  {
    kivtest::KeyState shift({VK_SHIFT});
    // The range runs from the current row 2 back to row 0, so row 1 joins the selection and row 0
    // becomes the current row.
    Send(Row(0), UIEVENT_BUTTONUP);
  }
  EXPECT_TRUE(Row(1)->IsSelected());
  EXPECT_EQ(list->GetCurSel(), 0);
}

TEST_F(ListItem, DisabledItemIgnoresInputAndPaintsDisabled) {
  list->SetAttribute(L"header", L"false");
  list->SetAttribute(L"itemdisabledbkcolor", L"#FF112233");
  AddRows(2);
  Row(0)->Enable(false);
  for (int type : {UIEVENT_BUTTONUP, UIEVENT_MOUSEENTER, UIEVENT_DBLCLICK}) Send(Row(0), type);
  Send(Row(0), UIEVENT_KEYDOWN, VK_RETURN);
  EXPECT_TRUE(recorder.notes.empty());
  EXPECT_EQ(list->GetCurSel(), -1);
  EXPECT_EQ(list->GetCurHot(), -1);
  Layout();
  CMemDC dc;
  ASSERT_TRUE(dc.Create(200, 100));
  list->Paint(&dc, RECT{0, 0, 200, 100}, true, nullptr);
  // Row 0 covers y 0 to 29 and shows the disabled colour. At y = 32 the enabled row 1 has no
  // background colour, so the cleared surface shows through as 0.
  EXPECT_EQ(SurfacePixel(dc, 2, 2), 0xFF112233u);
  EXPECT_EQ(SurfacePixel(dc, 2, 32), 0u);
}

TEST_F(ListItem, HidingOrSelectedAttribute) {
  AddRows(3);
  ASSERT_TRUE(list->SelectItem(1, false, 0));
  // Hiding the selected row drops the selection altogether instead of passing it to a neighbour.
  Row(1)->SetVisible(false);
  EXPECT_EQ(list->GetCurSel(), -1);
  EXPECT_FALSE(Row(1)->IsSelected());
  Row(2)->SetAttribute(L"selected", L"false");
  EXPECT_TRUE(Row(2)->IsSelected());
}

// Odd rows take the alternate colour and leave their own image alone; even rows try theirs, and
// an image that cannot be drawn is forgotten.
TEST_F(ListItem, AlternateRowsUseTheAlternateColour) {
  list->SetAttribute(L"header", L"false");
  list->SetAttribute(L"itemaltbk", L"true");
  list->SetAttribute(L"itembkcolor", L"#FF0000FF");
  list->SetAttribute(L"itemaltbkcolor", L"#FF00FF00");
  AddRows(6);
  for (int i = 0; i < 6; ++i) Row(i)->SetBkImage(L"no-such-image.png");
  Layout();
  CMemDC dc;
  // Six rows of 30 need 180 pixels, so a surface of 200 shows them all. That matters because an
  // image is tried when its row is painted.
  ASSERT_TRUE(dc.Create(200, 200));
  list->Paint(&dc, RECT{0, 0, 200, 200}, true, nullptr);
  for (int i = 0; i < 6; ++i) {
    const bool odd = i % 2 == 1;
    EXPECT_EQ(SurfacePixel(dc, 5, i * 30 + 5), odd ? 0xFF00FF00u : 0xFF0000FFu) << i;
    EXPECT_EQ(Row(i)->GetBkImage() != nullptr, odd) << i;
  }
}

TEST_F(ListItem, NewItemFontIsResolvedAgain) {
  CKivFont* first = resources.AddFont(L"first", L"Arial", 12, false, false, false);
  CKivFont* second = resources.AddFont(L"second", L"Arial", 20, true, false, false);
  ASSERT_TRUE(first && second);
  AddRows(1);
  list->SetAttribute(L"itemfont", L"first");
  EXPECT_EQ(Row(0)->GetFont(), first);
  EXPECT_EQ(list->GetListInfo()->font, first);
  list->SetAttribute(L"itemfont", L"second");
  // A new font name empties the cached font in the list info. It is looked up again when a row
  // next asks for its font, so the info has to be read before GetFont to see the null.
  EXPECT_EQ(list->GetListInfo()->font, nullptr);
  EXPECT_EQ(Row(0)->GetFont(), second);
}

}  // namespace
