/*
 * Drives selectable buttons with simulated mouse events and checks the notifications, selection
 * state and pixels that follow. A fixture builds panels of grouped buttons and reduces the shared
 * notifier's record to short integer triples, so the order of events can be compared in one
 * expression. The tests cover moving the selection inside a group, a button outside a group,
 * selection applied at layout time, a second control driven by the selection, an action run on
 * selection, and the selected border.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic/ButtonTestSupport.h"
#include "kivlib/basic/GroupButtonUI.h"

using namespace KivLib;

namespace {

// Records every attribute written to it and answers "visible" as the base does.
class BuddyControl : public CControlUI {
 public:
  explicit BuddyControl(const wchar_t* name) { SetName(name); }
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override {
    // Recorded before the base call, so a write is logged whatever the base makes of it.
    writes.push_back(std::wstring(name) + L"=" + value);
    return CControlUI::SetAttribute(name, value);
  }
  std::vector<std::wstring> writes;
};

class GroupButtons : public kivtest::ControlWindowTest {
 protected:
  // A button-group panel with count grouped buttons side by side.
  std::vector<CGroupButtonUI*> Group(int count, CPanelUI** panelOut = nullptr) {
    auto* panel = Child(new CPanelUI);
    panel->EnableButtonGroup(true);
    std::vector<CGroupButtonUI*> buttons;
    for (int i = 0; i < count; ++i) {
      auto* button = Child(new CGroupButtonUI, panel);
      button->Init();
      // Each button is 90 wide with a gap of 10: button 0 spans 10 to 100 and button 1 spans 110
      // to 200, so a point inside one never hits its neighbour.
      button->SetRect(RECT{10 + 100 * i, 10, 100 + 100 * i, 50});
      button->SetAttribute(L"grouped", L"true");
      buttons.push_back(button);
    }
    if (panelOut) *panelOut = panel;
    return buttons;
  }
  POINT Inside(CControlUI* control) { return POINT{control->GetX() + 5, control->GetY() + 5}; }
  void Press(CControlUI* control) { Send(control, UIEVENT_BUTTONDOWN, Inside(control), 0, UIKEY_LBUTTON); }
  void Release(CControlUI* control) { Send(control, UIEVENT_BUTTONUP, Inside(control)); }
  // (code, sender index, wParam) of the 102, 103 and 611 notifications.
  std::vector<std::vector<int>> Heard(const std::vector<CGroupButtonUI*>& buttons) {
    std::vector<std::vector<int>> out;
    for (const kivtest::Heard& h : notifier.heard) {
      if (h.code != 102 && h.code != 103 && h.code != 611) continue;
      // Stays -1 when the sender is not in the list, so a notification from an unexpected control
      // shows up in the comparison instead of being dropped.
      int index = -1;
      for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == h.sender) index = int(i);
      out.push_back({int(h.code), index, int(h.wParam)});
    }
    return out;
  }
};

}  // namespace

TEST_F(GroupButtons, PressingAMemberMovesTheSelection) {
  std::vector<CGroupButtonUI*> buttons = Group(3);
  // Selecting from code raises no 611, which is why the list expected below starts with the press.
  buttons[0]->SetSelected(true);
  Press(buttons[1]);
  // The order matters: the press itself (103), then the old selection reporting 0, then the new
  // one reporting 1.
  EXPECT_EQ(Heard(buttons), (std::vector<std::vector<int>>{{103, 1, 0}, {611, 0, 0}, {611, 1, 1}}));
  notifier.heard.clear();
  Press(buttons[1]);
  Release(buttons[1]);
  // Pressing the member that is already selected changes nothing, so no 611 appears between press
  // and release.
  EXPECT_EQ(Heard(buttons), (std::vector<std::vector<int>>{{103, 1, 0}, {102, 1, 0}}));
  // Asked through a sibling, because any member can name the group's current selection.
  EXPECT_EQ(buttons[0]->GetCurSelButton(), buttons[1]);

  // With this attribute a press on the selected member clears it, which leaves the group with no
  // selection at all.
  buttons[1]->SetAttribute(L"clickunselect", L"true");
  notifier.heard.clear();
  Press(buttons[1]);
  EXPECT_EQ(Heard(buttons), (std::vector<std::vector<int>>{{103, 1, 0}, {611, 1, 0}}));
  EXPECT_EQ(buttons[2]->GetCurSelButton(), nullptr);
}

TEST_F(GroupButtons, FreeButtonTogglesOnPressAndDoubleClick) {
  auto* button = Place(new CGroupButtonUI);
  EXPECT_EQ(button->GetFlags(), 11u);
  Press(button);
  EXPECT_TRUE(button->IsSelected());
  Send(button, UIEVENT_DBLCLICK, Inside(button));
  EXPECT_FALSE(button->IsSelected());
  button->SetSelected(true);
  button->Enable(false);
  // A disabled button that is selected reports exactly the selected state, with no other bit set.
  EXPECT_EQ(button->GetStatus(), UINT(UISTATE_SELECTED));
}

TEST_F(GroupButtons, LayoutSelectedNeitherNotifiesNorDeselects) {
  std::vector<CGroupButtonUI*> buttons = Group(1);
  buttons[0]->SetSelected(true);
  auto* late = new CGroupButtonUI;
  buttons[0]->GetParent()->Add(late);
  // Saved attributes wait until Init applies them, so the button is still unselected just before
  // that call.
  late->SaveAttribute(L"grouped", L"true");
  late->SaveAttribute(L"selected", L"true");
  EXPECT_FALSE(late->IsSelected());
  late->Init();
  EXPECT_TRUE(late->IsSelected());
  EXPECT_TRUE(late->IsGrouped());
  // Selection from layout bypasses the rule of one selection per group: both members are now
  // selected and nothing was announced.
  EXPECT_TRUE(buttons[0]->IsSelected());
  EXPECT_TRUE(notifier.heard.empty());
}

TEST_F(GroupButtons, BuddyFollowsTheSelectionOfItsOwner) {
  auto* buddy = Child(new BuddyControl(L"details"));
  // The buttons refer to their buddy by name, so the name has to be registered before the first
  // press.
  Manager()->AddControlToNameHash(L"details", buddy);
  auto* free = Place(new CGroupButtonUI);
  free->SetAttribute(L"buddycontrol", L"details");
  free->SetAttribute(L"buddyattribute", L"visible");
  Press(free);
  EXPECT_TRUE(buddy->IsVisible(false));
  Press(free);
  EXPECT_FALSE(buddy->IsVisible(false));

  std::vector<CGroupButtonUI*> buttons = Group(2);
  for (CGroupButtonUI* button : buttons) {
    button->SetAttribute(L"buddycontrol", L"details");
    button->SetAttribute(L"buddyattribute", L"visible");
  }
  Press(buttons[0]);
  EXPECT_TRUE(buddy->IsVisible(false));
  // Forgets the writes caused by the first press, so that the check below sees only what the
  // second press does.
  buddy->writes.clear();
  Press(buttons[1]);
  // The deselected sibling leaves the shared buddy to the newly selected one.
  EXPECT_TRUE(buddy->IsVisible(false));
  // Visibility alone would not prove this, since hiding and then showing again would also end
  // visible. An empty list shows that neither button wrote.
  EXPECT_TRUE(buddy->writes.empty());
  Manager()->RemoveControlFromNameHash(L"details");
}

TEST_F(GroupButtons, TargetActionRunsOnSelectionAndClicksTravelOn) {
  auto* counter = Place(new CLabelUI);
  counter->SetName(L"counter");
  counter->SetUserValue(1);
  auto* button = Place(new CGroupButtonUI);
  button->SetAttribute(L"targettype", L"controlattribute");
  button->SetAttribute(L"targetcontrolattribute", L"@counter:uservalue=+1");
  Press(button);
  // The "+1" is relative to the current value: 1 becomes 2 on the press, before any release.
  EXPECT_EQ(counter->GetUserValue(), 2);
  Release(button);
  EXPECT_EQ(notifier.ActionCodes(), (std::vector<std::pair<UINT, WPARAM>>{{130, 5}, {102, 0}}));
}

TEST_F(GroupButtons, SelectedBorderPaintsOnlyItsSides) {
  auto* button = Place(new CGroupButtonUI, RECT{10, 10, 110, 50});
  button->SetAttribute(L"selbordercolor", L"#FF00FF00");
  // The second number is the top side. With the button's top at 10, a size of 2 paints rows 10 and
  // 11 and leaves row 12 alone.
  button->SetAttribute(L"selbordersize", L"0,2,0,0");
  button->SetSelected(true);
  kivtest::TextSurface surface(120, 60);
  button->Paint(&surface, RECT{0, 0, 120, 60}, true, nullptr);
  EXPECT_EQ(surface.At(50, 10), 0xFF00FF00u);
  EXPECT_EQ(surface.At(50, 11), 0xFF00FF00u);
  EXPECT_EQ(surface.At(50, 12), 0u);
  EXPECT_EQ(surface.At(10, 30), 0u);
  // Right and bottom edges are exclusive, so column 109 and row 49 are the last ones inside the
  // button.
  EXPECT_EQ(surface.At(109, 30), 0u);
  EXPECT_EQ(surface.At(50, 49), 0u);
}
