/*
 * Exercises the panel as a container: its child lists, removal, button and tab groups, attribute
 * keys, and lookup by name, point or tab order. Probe and the classes built on it stand in for
 * real controls, recording what the panel does to them or claiming a flag or interface the panel
 * asks about. Children made with new are handed to the panel, and removing them deletes them
 * unless auto destroy is off or the creater says it has dealt with them. The nested tab group
 * tests use children held by value, which must be detached before they are destroyed.
 */
#include <gtest/gtest.h>

#include <string>

#include "ControlTestSupport.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/control/ScrollBarUI.h"

using namespace KivLib;

namespace {

// A child that reports its deletion and the hash switches it was given.
class Probe : public CControlUI {
 public:
  // Without a name the control's name is left alone. The flag behind deleted must outlive the
  // probe, because the destructor writes through it.
  explicit Probe(const wchar_t* name = nullptr, bool* deleted = nullptr) : m_deleted(deleted) {
    if (name) SetName(name);
  }
  ~Probe() override {
    if (m_deleted) *m_deleted = true;
  }
  // The switch is recorded and then passed on, so the control behaves as it would without the
  // recording.
  void EnableIDHash(bool enable) override {
    idHash = enable;
    CControlUI::EnableIDHash(enable);
  }
  // Starts true, so a false value can only come from a call to EnableIDHash.
  bool idHash = true;

 private:
  bool* m_deleted;
};

// Presents itself as a group button in both ways, by flag and by interface name; other interface
// names go on to Probe.
class GroupButton : public Probe {
 public:
  UINT GetFlags() const override { return CControlUI::GetFlags() | UIFLAG_GROUPBUTTON; }
  LPVOID GetInterface(const wchar_t* name) override {
    if (name && ::wcscmp(name, L"GroupButton") == 0) return this;
    return Probe::GetInterface(name);
  }
};

// Answering to the IListItem name is what lets FindSelectable pick this control; a plain Probe is
// passed over.
class ListItem : public Probe {
 public:
  LPVOID GetInterface(const wchar_t* name) override {
    if (name && ::wcscmp(name, L"IListItem") == 0) return this;
    return Probe::GetInterface(name);
  }
};

// Stands in for the object that made a control. Its delete hook only notes which control it was
// asked about and gives a fixed answer, without freeing anything; true tells the panel not to
// delete the control itself.
class RecordingCreater : public IUICreater {
 public:
  explicit RecordingCreater(bool answer) : m_answer(answer) {}
  CControlUI* CreateControlUI(const wchar_t*) override { return nullptr; }
  CControlUI* CreateControlUI(unsigned int) override { return nullptr; }
  bool DeleteControlUI(CControlUI* control) override {
    asked = control;
    return m_answer;
  }
  CControlUI* asked = nullptr;

 private:
  bool m_answer;
};

// Returns the child under its own type, so a test can keep using the members of Probe after the
// panel has taken it.
template <class T>
T* AddChild(CPanelUI& panel, T* child, const RECT& rect = {}) {
  panel.Add(child);
  child->SetRect(rect);
  return child;
}

}  // namespace

TEST(Panel, FloatChildrenLiveInTheirOwnList) {
  CPanelUI panel;
  Probe* layout = AddChild(panel, new Probe);
  Probe* floating = new Probe;
  // The flag is set before Add, which then puts the child straight into the float list.
  floating->EnableFloat(true);
  ASSERT_TRUE(panel.Add(floating));
  EXPECT_EQ(panel.GetControlAt(0, false), layout);
  EXPECT_EQ(panel.GetControlAt(1, false), nullptr);
  EXPECT_EQ(panel.GetControlAt(0, true), floating);
  // The count covers both lists, while an index is relative to the child's own list: the float
  // child has index 0 although the layout child has index 0 too.
  EXPECT_EQ(panel.GetControlCount(), 2);
  EXPECT_EQ(panel.GetControlIndex(floating), 0);
  EXPECT_EQ(floating->GetParent(), &panel);

  // Switching the flag moves the child across.
  floating->EnableFloat(false);
  EXPECT_EQ(panel.GetFloatControlCount(), 0);
  EXPECT_EQ(panel.GetLastControl(false), floating);
  // The child had joined the layout list at its end, index 1, and is now moved in front of the
  // other one.
  EXPECT_TRUE(panel.SetControlIndex(floating, 0));
  EXPECT_EQ(panel.GetControlAt(0, false), floating);
  // A bad index keeps the child where it was.
  EXPECT_FALSE(panel.SetControlIndex(floating, 5));
  EXPECT_EQ(panel.GetControlAt(0, false), floating);
  EXPECT_EQ(panel.GetControlCount(), 2);
  EXPECT_FALSE(panel.Add(nullptr));
}

TEST(Panel, RemoveAsksTheCreaterAndHonoursAutoDestroy) {
  struct Case {
    bool autoDestroy;
    int creater;  // -1 none, else its answer
    bool asked;
    bool deleted;
  };
  // With auto destroy off the creater is not even asked. With it on, a true answer keeps the panel
  // from deleting the child, while a false answer or no creater lets the delete go ahead.
  const Case cases[] = {
      {false, 0, false, false},
      {true, 1, true, false},
      {true, 0, true, true},
      {true, -1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.creater);
    bool deleted = false;
    RecordingCreater creater(c.creater == 1);
    Probe* child = new Probe(nullptr, &deleted);
    if (c.creater >= 0) child->SetCreater(&creater);
    CPanelUI panel;
    panel.EnableAutoDestroy(c.autoDestroy);
    panel.Add(child);
    EXPECT_TRUE(panel.Remove(child, true));
    EXPECT_EQ(panel.GetControlCount(), 0);
    // Only the pointer values are compared, because in two of the rows the child has already been
    // deleted.
    EXPECT_EQ(creater.asked == child, c.asked);
    EXPECT_EQ(deleted, c.deleted);
    // A child the panel did not delete belongs to the test again.
    if (!deleted) delete child;
  }
  CPanelUI panel;
  Probe stranger;
  // A control that is not a child, and an index into an empty list, are both refused.
  EXPECT_FALSE(panel.Remove(&stranger, false));
  EXPECT_FALSE(panel.RemoveAt(0, false));
}

TEST(Panel, GroupButtonLeavesTheGroupWhenRemoved) {
  CPanelUI panel;
  GroupButton* button = AddChild(panel, new GroupButton);
  ListItem* other = AddChild(panel, new ListItem);
  panel.AddToButtonGroup(button);
  panel.AddToButtonGroup(other);
  // Passing null asks for the selected member: -1 while none is selected, then 0 once the button
  // at index 0 is.
  EXPECT_EQ(panel.GetIndexFromButtonGroup(nullptr), -1);
  button->SetStatus(UISTATE_SELECTED, 0);
  EXPECT_EQ(panel.GetIndexFromButtonGroup(nullptr), 0);
  EXPECT_EQ(panel.GetCurSelControlFromButtonGroup(), button);
  // Removal deletes the button, so it must also leave the group, which would otherwise point at a
  // dead control. The list item then moves from index 1 to 0.
  EXPECT_TRUE(panel.RemoveAt(0, true));
  EXPECT_EQ(panel.GetCountFromButtonGroup(), 1);
  EXPECT_EQ(panel.GetControlFromButtonGroup(0), other);
  EXPECT_EQ(panel.GetControlFromButtonGroup(1), nullptr);
}

TEST(Panel, ChildrenFollowThePanelsVisibility) {
  CPanelUI panel;
  Probe* shown = AddChild(panel, new Probe);
  EXPECT_TRUE(panel.IsNeedUpdatePos());
  panel.SetVisible(false);
  EXPECT_FALSE(shown->IsInternalVisible());
  // A child added while the panel is hidden must take over the hidden state, although it missed
  // the SetVisible call.
  Probe* added = AddChild(panel, new Probe);
  EXPECT_FALSE(added->IsInternalVisible());
  panel.SetVisible(true);
  EXPECT_TRUE(shown->IsInternalVisible());
  EXPECT_TRUE(added->IsInternalVisible());
}

TEST(Panel, LoadingWithoutTextKeepsTheChildrenAndANewTemplateEmptiesThem) {
  CPanelUI panel;
  AddChild(panel, new Probe);
  // A length of 0, null text, an empty file name and a template that cannot be found all fail
  // before the child list is touched.
  EXPECT_FALSE(panel.LoadChildFromBuffer(L"<Control />", 0));
  EXPECT_FALSE(panel.LoadChildFromBuffer(nullptr, -1));
  EXPECT_FALSE(panel.LoadFromIncludeFile(L""));
  EXPECT_FALSE(panel.LoadFromTemplate(L"row"));
  EXPECT_EQ(panel.GetControlCount(), 1);

  // Before Init the name is only stored.
  panel.SetChildTemplateName(L"row");
  EXPECT_EQ(panel.GetControlCount(), 1);
  panel.Init();
  // Setting the stored name again changes nothing. A different name empties the panel at once,
  // even though no template of that name is there to refill it.
  panel.SetChildTemplateName(L"row");
  EXPECT_EQ(panel.GetControlCount(), 1);
  panel.SetChildTemplateName(L"column");
  EXPECT_EQ(panel.GetControlCount(), 0);
  EXPECT_STREQ(panel.GetChildTemplateName(), L"column");
}

TEST(Panel, AcceptsEveryKeyAndPassesOthersToTheBase) {
  const wchar_t* const keys[] = {
      L"margin",
      L"childidhash",
      L"childnamehash",
      L"floatmargin",
      L"buttongroup",
      L"tabstop",
      L"tabgroup",
      L"localpaint",
      L"localalphablend",
      L"localblendalpha",
      L"localbackblur",
      L"localblurpos",
      L"localblursize",
      L"localblurradius",
      L"localround",
      L"roundradius",
      L"roundlefttop",
      L"roundrighttop",
      L"roundleftbottom",
      L"roundrightbottom",
      L"fixedalign",
      L"fixedvalign",
      L"mousechild",
      L"estimatechildsize",
      L"estimatechildwidth",
      L"estimatechildheight",
      L"vscrollbar",
      L"vscrollbarpos",
      L"vscrollbarstyle",
      L"hscrollbar",
      L"hscrollbarpos",
      L"hscrollbarstyle",
      L"childpadding",
      L"lastpaintindex",
      L"resizepostupdate",
      L"resizehandlewidth",
      L"resizehandleheight",
      L"backstatus",
      L"backhotimage",
      L"backpushedimage",
      L"backfocusedimage",
      L"backdisabledimage",
      L"backhotcolor",
      L"backpushedcolor",
      L"backfocusedcolor",
      L"childtemplate",
      L"loadchildtemplatebyinit",
      L"includefile",
      L"loadincludefilebyinit",
      L"autowidth",
      L"autoheight",
  };
  CPanelUI panel;
  // An empty value must still count as handled; the streamed key length helps to find the row that
  // failed.
  for (const wchar_t* key : keys) EXPECT_TRUE(panel.SetAttribute(key, L"")) << std::wstring(key).size();
  // Empty values are not the constructor's defaults.
  EXPECT_EQ(panel.GetLastPaintIndex(), 0);
  EXPECT_EQ(panel.GetLocalBlendAlpha(), 0);
  EXPECT_EQ(panel.GetLocalRoundRadius(), 6u);
  EXPECT_FALSE(panel.IsRoundCorner(3));
  // Empty text does not switch everything off: the corner flag ends up false, but child mouse
  // input and the child width estimate stay true.
  EXPECT_TRUE(panel.IsChildMouseEnabled());
  EXPECT_TRUE(panel.IsEstimateChildWidth());

  EXPECT_TRUE(panel.SetAttribute(L"localblendalpha", L"300"));
  // Alpha is limited to one byte, so 300 becomes 255; the handle width below drops its sign, so -4
  // becomes 4.
  EXPECT_EQ(panel.GetLocalBlendAlpha(), 255);
  EXPECT_TRUE(panel.SetAttribute(L"resizehandlewidth", L"-4"));
  EXPECT_EQ(panel.GetResizeHandleWidth(), 4);
  // The panel leaves this key to its base class, which stores the width; a key that neither class
  // knows returns false.
  EXPECT_TRUE(panel.SetAttribute(L"width", L"30"));
  EXPECT_EQ(panel.GetFixedWidth(), 30);
  EXPECT_FALSE(panel.SetAttribute(L"nosuchkey", L"1"));

  // The corners were switched off by the empty values above. Here 1 turns corner 0 on, while
  // corner 1 with -1 and corner 2 with 0 both stay off.
  panel.SetLocalRoundConer(1, -1, 0, -1);
  EXPECT_TRUE(panel.IsRoundCorner(0));
  EXPECT_FALSE(panel.IsRoundCorner(1));
  EXPECT_FALSE(panel.IsRoundCorner(2));
}

TEST(Panel, AlignKeysReadBackAsNumbers) {
  struct Case {
    const wchar_t* key;
    const wchar_t* value;
    const wchar_t* expected;
  };
  // Words are matched without regard to case, as Bottom and CENTER show. For the vertical key
  // center is not a known word, and the value reads back as 0.
  const Case cases[] = {
      {L"fixedvalign", L"middle", L"131072"}, {L"fixedvalign", L"Bottom", L"262144"},
      {L"fixedvalign", L"center", L"0"},      {L"fixedalign", L"CENTER", L"2"},
      {L"fixedalign", L"right", L"4"},
  };
  for (const Case& c : cases) {
    CPanelUI panel;
    // Both keys start from a known word, so each row replaces an earlier value.
    panel.SetAttribute(L"fixedalign", L"left");
    panel.SetAttribute(L"fixedvalign", L"top");
    ASSERT_TRUE(panel.SetAttribute(c.key, c.value));
    tagUIXVALUE value;
    ASSERT_TRUE(panel.GetAttributeValue(c.key, &value));
    EXPECT_STREQ(value.text.GetData(), c.expected);
  }
  CPanelUI panel;
  panel.SetAttribute(L"margin", L"1,2,3,4");
  tagUIXVALUE value;
  ASSERT_TRUE(panel.GetAttributeValue(L"margin", &value));
  EXPECT_STREQ(value.text.GetData(), L"1,2,3,4");
}

TEST(Panel, ChildIDHashOffReachesEveryDescendant) {
  CPanelUI root;
  Probe* direct = AddChild(root, new Probe);
  CPanelUI* nested = AddChild(root, new CPanelUI);
  Probe* deep = AddChild(*nested, new Probe);
  // The switch goes to the direct children and on through the nested panel, whose own flag changes
  // as well.
  ASSERT_TRUE(root.SetAttribute(L"childidhash", L"false"));
  EXPECT_FALSE(direct->idHash);
  EXPECT_FALSE(deep->idHash);
  EXPECT_FALSE(nested->IsChildIDHash());

  // Init pushes "off" down again for a panel whose flag is off.
  deep->EnableIDHash(true);
  root.Init();
  EXPECT_FALSE(deep->idHash);
  EXPECT_TRUE(root.IsInited());
  // Init runs down the tree in the same way and also initialises the child of the nested panel.
  EXPECT_TRUE(deep->IsInited());
}

TEST(Panel, ScrollBarKeysNeedTheBarAndSavingDefersIt) {
  CPanelUI panel;
  panel.SetRect({0, 0, 100, 100});
  // The key is accepted although there is no bar to take the position, and the position still
  // reads 0 after the bar is switched on.
  EXPECT_TRUE(panel.SetAttribute(L"hscrollbarpos", L"20"));
  EXPECT_TRUE(panel.SetAttribute(L"hscrollbar", L"true"));
  EXPECT_EQ(panel.GetScrollPos().cx, 0);

  CPanelUI saved;
  // Saving the scroll bar key only notes the wish, and the bar is made by Init; child padding,
  // saved the same way, takes effect at once.
  EXPECT_TRUE(saved.SaveAttribute(L"vscrollbar", L"true"));
  EXPECT_TRUE(saved.SaveAttribute(L"childpadding", L"4"));
  EXPECT_EQ(saved.GetVertScrollBar(), nullptr);
  EXPECT_EQ(saved.GetChildPadding(), 4);
  saved.Init();
  EXPECT_NE(saved.GetVertScrollBar(), nullptr);
  tagUIXVALUE value;
  ASSERT_TRUE(saved.GetAttributeValue(L"vscrollbar", &value));
  EXPECT_STREQ(value.text.GetData(), L"true");
}

TEST(Panel, AtNamesReachADescendant) {
  CPanelUI root;
  CPanelUI* nested = AddChild(root, new CPanelUI);
  Probe* button = AddChild(*nested, new Probe(L"Btn"));
  // The form is @name:attribute. The name is searched through nested panels and ignores case, so
  // @btn reaches Btn two levels down.
  EXPECT_TRUE(root.SetControlAttribute(L"@btn:text", L"OK"));
  EXPECT_STREQ(button->GetText(), L"OK");
  // Colons in front of the name are skipped, so this reaches the same button.
  EXPECT_TRUE(root.SetControlAttribute(L"@::btn:text", L"再见"));
  EXPECT_STREQ(button->GetText(), L"再见");
  // Refused in turn: no attribute part, no name, a name nobody has, and an empty string.
  EXPECT_FALSE(root.SetControlAttribute(L"@btn", L"x"));
  EXPECT_FALSE(root.SetControlAttribute(L"@:text", L"x"));
  EXPECT_FALSE(root.SetControlAttribute(L"@nobody:text", L"x"));
  EXPECT_FALSE(root.SetControlAttribute(L"", L"x"));

  tagUIXVALUE value;
  // The attribute part is trimmed and its case ignored before the lookup.
  ASSERT_TRUE(root.GetControlAttributeValue(L"@btn: TEXT ", &value));
  EXPECT_STREQ(value.text.GetData(), L"再见");
  // Only the name matters here; whatever follows the colon is dropped. A name that is not found
  // gives null rather than empty text.
  EXPECT_STREQ(root.GetControlText(L"@Btn:whatever"), L"再见");
  EXPECT_EQ(root.GetControlText(L"nobody"), nullptr);

  EXPECT_EQ(root.GetControlByName(L"@btn"), button);
  EXPECT_EQ(root.GetControlByName(L"@"), nullptr);
  // With the plain-target flag plain children are matched by their own name; panels search on.
  EXPECT_EQ(root.GetControlByName(L"btn", UIFIND_PLAIN_TARGET), button);
  Probe* top = AddChild(root, new Probe(L"Top"));
  EXPECT_EQ(root.GetControlByName(L"top", UIFIND_PLAIN_TARGET), top);
}

TEST(Panel, FindSelectableWrapsAndTurnsBack) {
  CPanelUI panel;
  EXPECT_EQ(panel.FindSelectable(0, true, true), -1);
  // Five children, of which only those at 1 and 3 are selectable.
  for (int i = 0; i < 5; ++i) {
    if (i == 1 || i == 3)
      AddChild(panel, new ListItem);
    else
      AddChild(panel, new Probe);
  }
  struct Case {
    int start;
    bool forward;
    bool wrap;
    int expected;
  };
  // From 4 forward with wrap, the search starts over at the front and finds 1; without wrap it
  // turns round and finds 3. From 0 backward with wrap it continues from the end and finds 3;
  // without wrap it turns round and finds 1.
  const Case cases[] = {
      {2, true, false, 3}, {4, true, true, 1}, {4, true, false, 3}, {0, false, true, 3}, {0, false, false, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(panel.FindSelectable(c.start, c.forward, c.wrap), c.expected) << c.start << c.forward << c.wrap;

  // Disabled and hidden items are skipped; with none left the answer is -1, without looping.
  panel.GetControlAt(3, false)->Enable(false);
  // With 3 disabled there is nothing ahead of 2, so the search turns back to 1. Once 1 is hidden
  // as well, no candidate is left.
  EXPECT_EQ(panel.FindSelectable(2, true, false), 1);
  panel.GetControlAt(1, false)->SetVisible(false);
  EXPECT_EQ(panel.FindSelectable(2, true, true), -1);
  EXPECT_EQ(panel.FindSelectable(2, false, true), -1);
}

TEST(Panel, FindControlFromPointTakesTheTopMostTarget) {
  CPanelUI panel;
  panel.SetRect({0, 0, 100, 100});
  Probe* lower = AddChild(panel, new Probe, {0, 0, 60, 60});
  Probe* upper = AddChild(panel, new Probe, {10, 10, 60, 60});
  Probe* floating = new Probe;
  floating->EnableFloat(true);
  panel.Add(floating);
  floating->SetRect({50, 50, 80, 80});
  const UINT flags = UIFIND_TOP_FIRST | UIFIND_HITTEST | UIFIND_VISIBLE;

  // Point (5, 5) lies in the lower child alone. At (20, 20) both layout children overlap and the
  // later one wins; (55, 55) lies in all three and goes to the float child.
  EXPECT_EQ(panel.FindControlFromPoint({5, 5}, flags), lower);
  EXPECT_EQ(panel.FindControlFromPoint({20, 20}, flags), upper);
  EXPECT_EQ(panel.FindControlFromPoint({55, 55}), floating);
  // Over bare panel the panel itself is the answer, unless the flag rules it out; a point outside
  // the panel finds nothing.
  EXPECT_EQ(panel.FindControlFromPoint({90, 20}, flags), &panel);
  EXPECT_EQ(panel.FindControlFromPoint({90, 20}, flags | UIFIND_PANEL_NOHIT), nullptr);
  EXPECT_EQ(panel.FindControlFromPoint({150, 20}, flags), nullptr);

  // A shown bar comes before any child.
  panel.EnableVertScrollBar(true);
  // A range above 0 makes the bar show; without one there would be nothing at the right edge to
  // hit.
  panel.SetScrollRange(0, 50);
  CScrollBarUI* bar = panel.GetVertScrollBar();
  bar->UpdateRectFromOwner();
  // The float child is widened to the panel's right edge so that it competes with the bar for the
  // probed point.
  floating->SetRect({50, 50, 100, 80});
  EXPECT_EQ(panel.FindControlFromPoint({95, 55}, flags), bar);

  panel.EnableChildMouse(false);
  // With child mouse input off, the children under the point are passed over and the panel answers
  // for them.
  EXPECT_EQ(panel.FindControlFromPoint({20, 20}, flags), &panel);
  // Without its own mouse and its children's, the panel answers nothing.
  panel.EnableMouse(false);
  EXPECT_EQ(panel.FindControlFromPoint({20, 20}, flags), nullptr);
}

namespace {

// A control taking part in tab order with a given tab index.
class TabMember : public Probe {
 public:
  // The index is set in the constructor because it has to be known when the member joins a group,
  // where it decides the position.
  explicit TabMember(UINT index) { SetTabIndexValue(index); }
  UINT GetFlags() const override { return CControlUI::GetFlags() | UIFLAG_TABSTOP; }
  void SetTabIndexValue(UINT index) { CControlUI::SetTabIndex(index); }
};

}  // namespace

TEST(PanelTabOrder, MembersKeepTabIndexOrderAndJoinOnce) {
  CPanelUI group;
  group.EnableTabGroup(true);
  // The indexes are out of order on purpose: joining as 5, 1, 3 must give the order 1, 3, 5.
  TabMember late(5), early(1), middle(3);
  for (CControlUI* member :
       {static_cast<CControlUI*>(&late), static_cast<CControlUI*>(&early), static_cast<CControlUI*>(&middle)})
    ASSERT_TRUE(group.AddToTabGroup(member));
  EXPECT_FALSE(group.AddToTabGroup(&early));
  EXPECT_EQ(group.GetControlFromTabGroup(0), &early);
  EXPECT_EQ(group.GetControlFromTabGroup(1), &middle);
  // An index of -1 means the last member; 3 is one past the end and gives null.
  EXPECT_EQ(group.GetControlFromTabGroup(-1), &late);
  EXPECT_EQ(group.GetControlFromTabGroup(3), nullptr);
  EXPECT_EQ(group.GetIndexFromTabGroup(&middle), 1);
}

// outer (a group, not a stop): first, nested (a group and a stop: inner1, inner2), last.
class NestedTabGroups : public ::testing::Test {
 protected:
  void SetUp() override {
    outer.EnableTabGroup(true);
    nested.EnableTabGroup(true);
    nested.EnableTabStop(true);
    // Index 2 places the nested panel between first, with 1, and last, with 3.
    nested.SetTabIndex(2);
    outer.Add(&first);
    outer.Add(&nested);
    outer.Add(&last);
    nested.Add(&inner1);
    nested.Add(&inner2);
    outer.AddToTabGroup(&first);
    outer.AddToTabGroup(&nested);
    outer.AddToTabGroup(&last);
    nested.AddToTabGroup(&inner1);
    nested.AddToTabGroup(&inner2);
  }
  // The children are members of the fixture, so they are detached without being deleted. This must
  // happen before destruction, because the tab members, declared after the panels, are destroyed
  // first and the panels would still point at them.
  void TearDown() override {
    outer.RemoveAll(false);
    nested.RemoveAll(false);
  }
  CPanelUI outer, nested;
  TabMember first{1}, last{3}, inner1{1}, inner2{2};
};

TEST_F(NestedTabGroups, TabWalksIntoAndOutOfTheNestedGroup) {
  EXPECT_EQ(outer.GetNextTabControl(&first, false), &nested);
  // Asked for the control after the nested panel itself, the search goes inside and returns its
  // first member.
  EXPECT_EQ(outer.GetNextTabControl(&nested, false), &inner1);
  EXPECT_EQ(nested.GetNextTabControl(&inner1, false), &inner2);
  // The nested panel is a tab stop, so its end continues after it in the enclosing group.
  EXPECT_EQ(nested.GetNextTabControl(&inner2, false), &last);
  // The end of the outermost group wraps to its first usable member.
  EXPECT_EQ(outer.GetNextTabControl(&last, false), &first);
  // A disabled member is skipped, so the wrap now lands on the nested panel.
  first.Enable(false);
  EXPECT_EQ(outer.GetNextTabControl(&last, false), &nested);
}

// Going back visits the same controls in reverse: last, inner2, inner1, nested. The nested panel
// therefore comes after its members here, whereas going forward it comes before them.
TEST_F(NestedTabGroups, ShiftTabGoesBackIntoTheNestedGroupsLastMember) {
  EXPECT_EQ(outer.GetNextTabControl(&last, true), &inner2);
  EXPECT_EQ(nested.GetNextTabControl(&inner2, true), &inner1);
  EXPECT_EQ(nested.GetNextTabControl(&inner1, true), &nested);
  // Going back does not wrap: before the first member of the outermost group there is nothing.
  // With no starting control the search begins at the end and returns last.
  EXPECT_EQ(outer.GetNextTabControl(&first, true), nullptr);
  EXPECT_EQ(outer.GetNextTabControl(nullptr, true), &last);
}

TEST_F(NestedTabGroups, LeavingTabStopLeavesTheEnclosingGroup) {
  nested.SetTabIndex(2);  // now that it has a parent, it knows its group
  // Giving up the tab stop must also take the panel out of its parent's group, and -1 shows it is
  // no longer listed there.
  nested.EnableTabStop(false);
  EXPECT_EQ(outer.GetIndexFromTabGroup(&nested), -1);
}
