/*
 * Checks radio buttons and expand buttons, alone and as members of a panel that groups its
 * buttons. The tests press a button inside a test window, then compare the notification codes
 * heard, in order, with the selection or with the visibility of the bound item. Expand buttons
 * find that item by name, so the tests enter it in the manager's name table themselves and take it
 * out at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic/ButtonTestSupport.h"
#include "kivlib/basic/ExpandButtonUI.h"
#include "kivlib/basic/RadioUI.h"

using namespace KivLib;

namespace {

class Selectables : public kivtest::ControlWindowTest {
 protected:
  template <class T>
  T* Member(CPanelUI* panel, int index) {
    // Members stand side by side, 50 pixels wide and 10 apart: index 1 covers x 70 to 120.
    auto* button = Child(new T, panel);
    button->Init();
    button->SetRect(RECT{10 + 60 * index, 10, 60 + 60 * index, 50});
    return button;
  }
  CPanelUI* GroupPanel() {
    auto* panel = Child(new CPanelUI);
    panel->EnableButtonGroup(true);
    return panel;
  }
  POINT Inside(CControlUI* control) { return POINT{control->GetX() + 5, control->GetY() + 5}; }
  void ClickOn(CControlUI* control) { Click(control, Inside(control)); }
  // Keeps the order in which the codes were heard, and repeats too; a caller with fewer than three
  // codes passes 0.
  std::vector<UINT> Codes(UINT a, UINT b, UINT c) {
    std::vector<UINT> out;
    for (UINT code : notifier.Codes())
      if (code == a || code == b || code == c) out.push_back(code);
    return out;
  }
};

}  // namespace

TEST_F(Selectables, RadiosSelectAndReportByValue) {
  CPanelUI* panel = GroupPanel();
  std::vector<CRadioUI*> radios;
  const wchar_t* values[] = {L"a", L"b", L"c"};
  for (int i = 0; i < 3; ++i) {
    radios.push_back(Member<CRadioUI>(panel, i));
    radios.back()->SetAttribute(L"grouped", L"true");
    radios.back()->SetAttribute(L"value", values[i]);
  }
  EXPECT_EQ(radios[0]->GetTextStyle(), 0x24u);
  for (CRadioUI* asked : radios) {
    // Each round starts again from the first radio, so the selection really has to move to "b".
    // Whichever member is asked, the whole group answers with the value of the selected one.
    radios[0]->Selected(true);
    EXPECT_TRUE(asked->SetSelectWithValue(L"b"));
    EXPECT_TRUE(radios[1]->IsSelected());
    EXPECT_FALSE(radios[0]->IsSelected());
    for (CRadioUI* radio : radios) EXPECT_EQ(std::wstring(radio->GetCurSelValue()), L"b");
  }
  EXPECT_FALSE(radios[2]->SetSelectWithValue(L"z"));
  EXPECT_FALSE(radios[2]->SetSelectWithValue(L""));
}

TEST_F(Selectables, RadioReleaseSelectsWithoutAClick) {
  auto* radio = Place(new CRadioUI);
  radio->SetSelected(true);
  ClickOn(radio);
  // Code 102 is listed to show that it is not heard. The two 611 carry 0 and then 1: the radio
  // goes off and on again, and ends selected.
  EXPECT_EQ(Codes(102, 611, 0), (std::vector<UINT>{611, 611}));
  std::vector<WPARAM> states;
  for (const kivtest::Heard& h : notifier.heard)
    if (h.code == 611) states.push_back(h.wParam);
  EXPECT_EQ(states, (std::vector<WPARAM>{0, 1}));
  EXPECT_TRUE(radio->IsSelected());

  radio->SetAttribute(L"value", L"own");
  // No control has this name, and the radio still answers with its own value.
  radio->SetAttribute(L"buddyvalueeditbox", L"nowhere");
  EXPECT_EQ(std::wstring(radio->GetRaidoValue()), L"own");
  EXPECT_EQ(std::wstring(radio->GetCurSelValue()), L"own");
}

TEST_F(Selectables, ExpandButtonShowsItsItemAndResizesTheWindow) {
  auto* item = Child(new CControlUI);
  item->SetName(L"more");
  Manager()->AddControlToNameHash(L"more", item);
  item->SetFixedHeight(120);
  auto* expand = Place(new CExpandButtonUI);
  expand->SetAttribute(L"bind", L"more");
  expand->SetAttribute(L"expandwindow", L"height");
  const int before = window.GetInitSize().cy;
  Send(expand, UIEVENT_BUTTONDOWN, Inside(expand), 0, UIKEY_LBUTTON);
  EXPECT_EQ(Codes(610, 140, 611), (std::vector<UINT>{610, 140, 611}));
  EXPECT_TRUE(expand->IsExpand());
  EXPECT_TRUE(item->IsVisible(false));
  // The window grows by the item's fixed height of 120, and the second press takes back exactly
  // that much.
  EXPECT_EQ(window.GetInitSize().cy, before + 120);
  Send(expand, UIEVENT_BUTTONDOWN, Inside(expand), 0, UIKEY_LBUTTON);
  EXPECT_FALSE(item->IsVisible(false));
  EXPECT_EQ(window.GetInitSize().cy, before);

  // The item is shown directly while its button is hidden. Showing and hiding the button
  // afterwards must hide the item with it.
  expand->SetVisible(false);
  item->SetVisible(true);
  expand->SetVisible(true);
  expand->SetVisible(false);
  EXPECT_FALSE(item->IsVisible(false));
  Manager()->RemoveControlFromNameHash(L"more");
}

TEST_F(Selectables, GroupedSelectedExpandButtonOnlyTogglesItsItem) {
  auto* item = Child(new CControlUI);
  item->SetName(L"pane");
  Manager()->AddControlToNameHash(L"pane", item);
  CPanelUI* panel = GroupPanel();
  auto* expand = Member<CExpandButtonUI>(panel, 0);
  expand->SetAttribute(L"grouped", L"true");
  expand->SetAttribute(L"bind", L"pane");
  expand->Selected(true);
  ASSERT_TRUE(expand->IsExpand());
  // Selecting has already expanded the item, so the list is emptied to leave only what the press
  // sends: one 140, with no change of selection.
  notifier.heard.clear();
  Send(expand, UIEVENT_BUTTONDOWN, Inside(expand), 0, UIKEY_LBUTTON);
  EXPECT_EQ(Codes(610, 140, 611), (std::vector<UINT>{140}));
  EXPECT_FALSE(expand->IsExpand());
  EXPECT_TRUE(expand->IsSelected());
  EXPECT_FALSE(item->IsVisible(false));
  Manager()->RemoveControlFromNameHash(L"pane");
}
