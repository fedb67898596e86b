/*
 * Checks the tree control: structure and lookup, where the selection goes on removal, check
 * states, button images, loading of targets and sub-items from files, and label editing. Each test
 * calls MakeTree, which builds one fixed tree and stores its items in the fixture's fields; a
 * second call replaces the tree, so item pointers kept from the first must not be used again.
 * Notifications collect in the notifier of the base fixture. Tests clear it right before the
 * action they examine and read it back through From, which folds repeats. TreeTargets adds a
 * scratch folder with small layout files and two panels to load them into.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic/ButtonTestSupport.h"
#include "control/ControlTestSupport.h"
#include "core/ResourceTestSupport.h"
#include "kivlib/basic/GroupButtonUI.h"
#include "kivlib/collection/TreeUI.h"
#include "kivlib/control/FramePanelUI.h"
#include "kivlib/core/ResourceManager.h"

using namespace KivLib;

namespace {

// The clock that the label editing test moves by hand. Together with the fixed double-click time
// of 500 below, it keeps that test independent of real time and of the user's mouse settings.
DWORD g_tick = 0;
DWORD WINAPI FakeTick() { return g_tick; }
UINT WINAPI FakeDoubleClickTime() { return 500; }

// A tree in a window: a (a1, a2, a3), b, c (c1), with managers, timers and a notifier.
class Tree : public kivtest::ControlWindowTest {
 protected:
  void TearDown() override {
    // The click time functions are set on the class and not on an item, so they would carry over
    // into later tests if they were not reset.
    CTreeItemUI::SetClickTimeFunctions(nullptr, nullptr);
    kivtest::ControlWindowTest::TearDown();
  }
  // Attributes are applied before the items are added, and Init runs once the structure is
  // complete, followed by the layout. An earlier tree is removed first, and every item field is
  // then assigned anew.
  CTreeUI* MakeTree(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> attributes = {}) {
    if (tree) root->Remove(tree, true);
    tree = new CTreeUI;
    root->Add(tree);
    for (const auto& attribute : attributes) tree->SetAttribute(attribute.first, attribute.second);
    a = Item(tree, L"a");
    a1 = Item(a, L"a1");
    a2 = Item(a, L"a2");
    a3 = Item(a, L"a3");
    b = Item(tree, L"b");
    c = Item(tree, L"c");
    c1 = Item(c, L"c1");
    tree->Init();
    tree->SetRect({0, 0, 300, 400});
    return tree;
  }
  template <class Parent>
  static CTreeItemUI* Item(Parent* parent, const wchar_t* name) {
    // The name doubles as the text, so tests can look an item up and check its label with the same
    // string. The parent may be the tree or another item, since both offer Add.
    auto* item = new CTreeItemUI;
    item->SetName(name);
    item->SetItemText(name);
    EXPECT_TRUE(parent->Add(item));
    return item;
  }
  // The notifications of the code from the sender, as (wParam, lParam). One that nobody answers
  // reaches the window once from each level of the owner chain, so repeats in a row are folded.
  std::vector<std::pair<WPARAM, LPARAM>> From(CControlUI* sender, UINT code) const {
    // Only entries equal to the previous match are dropped: (b, 0), (b, 0), (c, 0) gives two
    // pairs. Notifications with other codes in between do not break a run, so two real but
    // identical reports in a row also come out as one.
    std::vector<std::pair<WPARAM, LPARAM>> out;
    for (const kivtest::Heard& h : notifier.heard)
      if (h.code == code && h.sender == sender &&
          (out.empty() || out.back() != std::pair{h.wParam, h.lParam}))
        out.push_back({h.wParam, h.lParam});
    return out;
  }
  // Turns a null image name into an empty string, so that "no image" can be compared like any
  // other value.
  static std::wstring Text(const wchar_t* text) { return text ? text : L""; }

  CTreeUI* tree = nullptr;
  CTreeItemUI *a = nullptr, *a1 = nullptr, *a2 = nullptr, *a3 = nullptr, *b = nullptr, *c = nullptr,
              *c1 = nullptr;
};

}  // namespace

// ---- structure ----

TEST_F(Tree, OffersNoFlatIndexAndKeepsItsRoot) {
  MakeTree();
  EXPECT_EQ(tree->GetItemCount(), -1);
  EXPECT_EQ(tree->GetItemAt(0), nullptr);
  // The root item cannot be removed, and null is refused in the same way. The count of 3 below
  // shows that nothing was lost.
  EXPECT_FALSE(tree->RemoveItem(tree->GetRootTreeItem(), true, false));
  EXPECT_FALSE(tree->RemoveItem(nullptr, true, false));
  EXPECT_EQ(tree->GetRootTreeItem()->GetItemCount(), 3);
  // Top-level items hang below the root item, while the owner of an item at any depth checked here
  // is the tree itself. The index is the place among siblings, so a2 gets 1.
  EXPECT_EQ(a->GetParentItem(), tree->GetRootTreeItem());
  EXPECT_EQ(tree->GetItemIndex(a2), 1);
  EXPECT_EQ(a1->GetOwner(), tree);
}

TEST_F(Tree, RemovingTheSelectionHandsItToANeighbour) {
  struct Case {
    const wchar_t* removed;
    const wchar_t* successor;
  };
  // The first sub-item hands on to the next one, the only one to its parent, any other to the
  // one before it.
  for (const Case& test : {Case{L"a1", L"a2"}, Case{L"c1", L"c"}, Case{L"a3", L"a2"}, Case{L"a2", L"a1"}}) {
    SCOPED_TRACE(testing::Message() << "removing " << std::string(test.removed, test.removed + 2));
    // Each row removes an item, so each starts with a new tree. That is why the table holds names
    // and not pointers: the items exist only after this call.
    MakeTree();
    CTreeItemUI* removed = tree->GetItemByName(test.removed);
    CTreeItemUI* successor = tree->GetItemByName(test.successor);
    tree->SelectItem(removed);
    // Drops the report caused by SelectItem, so that the comparison below sees only what the
    // removal sent: one change that names the successor.
    notifier.heard.clear();
    EXPECT_TRUE(tree->RemoveItem(removed, true, false));
    EXPECT_EQ(tree->GetCurSelItem(), successor);
    EXPECT_TRUE(successor->IsItemSelected());
    EXPECT_EQ(From(tree, UINOTIFY_TREESELECTCHANGED),
              (std::vector<std::pair<WPARAM, LPARAM>>{{WPARAM(successor), 0}}));
  }
  // An unselected item goes without moving the selection.
  MakeTree();
  tree->SelectItem(b);
  notifier.heard.clear();
  EXPECT_TRUE(tree->RemoveItem(a1, true, false));
  EXPECT_EQ(tree->GetCurSelItem(), b);
  EXPECT_TRUE(From(tree, UINOTIFY_TREESELECTCHANGED).empty());
}

TEST_F(Tree, ModeZeroExpandsOnlyAHiddenRoot) {
  // With no expand mode given, a hidden root starts expanded, because a collapsed one would leave
  // no item to see or open. A visible root starts collapsed.
  MakeTree({{L"rootshow", L"false"}});
  EXPECT_TRUE(tree->GetRootTreeItem()->IsExpand());
  MakeTree();
  EXPECT_FALSE(tree->GetRootTreeItem()->IsExpand());
  tree->Expand(UITREEEXPAND_ALL);
  EXPECT_TRUE(a->IsExpand());
  EXPECT_TRUE(a->GetChildrenRow()->IsVisible(false));
  tree->Expand(UITREEEXPAND_COLLAPSEALL);
  EXPECT_FALSE(a->IsExpand());
}

TEST_F(Tree, FindsItemsByNameInsideCollapsedBranches) {
  MakeTree();
  ASSERT_FALSE(a->IsExpand());
  EXPECT_EQ(tree->GetItemByName(L"a3"), a3);
  // The lookup is case-sensitive, and an empty or null name finds nothing.
  EXPECT_EQ(tree->GetItemByName(L"A3"), nullptr);
  EXPECT_EQ(tree->GetItemByName(L""), nullptr);
  EXPECT_EQ(tree->GetItemByName(nullptr), nullptr);
  EXPECT_TRUE(tree->SetItemTextByName(L"c1", L"renamed"));
  EXPECT_STREQ(c1->GetItemText(), L"renamed");
}

// ---- checks and images ----

TEST_F(Tree, ToggledChecksAndStatesThatRiseToTheParent) {
  MakeTree({{L"enablecheckbox", L"true"}, {L"emptyitemcheckable", L"false"}});
  // One of a's three sub-items is checked, so the parent becomes partly checked. Toggling goes
  // from partly to fully checked and passes the state down; the next toggle clears the parent and
  // its sub-items.
  tree->CheckItem(a1, UITREECHECK_ALL);
  EXPECT_EQ(a->GetCheckStatus(), UITREECHECK_PART);
  EXPECT_EQ(tree->CheckItem(a, UITREECHECK_TOGGLE), a);
  EXPECT_EQ(a->GetCheckStatus(), UITREECHECK_ALL);
  EXPECT_EQ(a2->GetCheckStatus(), UITREECHECK_ALL);
  tree->CheckItem(a, UITREECHECK_TOGGLE);
  EXPECT_EQ(a->GetCheckStatus(), UITREECHECK_NONE);
  EXPECT_EQ(a3->GetCheckStatus(), UITREECHECK_NONE);

  for (CTreeItemUI* item : {a1, a2, a3}) tree->CheckItem(item, UITREECHECK_ALL);
  EXPECT_EQ(a->GetCheckStatus(), UITREECHECK_ALL);
  // The parent follows the count below it: 3 of 3 is all, 2 of 3 is part, and 0 of 3 is none
  // because emptyitemcheckable is off for this tree.
  tree->CheckItem(a2, UITREECHECK_NONE);
  EXPECT_EQ(a->GetCheckStatus(), UITREECHECK_PART);
  tree->CheckItem(a1, UITREECHECK_NONE);
  tree->CheckItem(a3, UITREECHECK_NONE);
  EXPECT_EQ(a->GetCheckStatus(), UITREECHECK_NONE);

  // A parent that may stay checked with nothing checked below it stays partly checked.
  a->EnableEmptyItemCheckable(true);
  for (CTreeItemUI* item : {a1, a2}) tree->CheckItem(item, UITREECHECK_ALL);
  for (CTreeItemUI* item : {a1, a2}) tree->CheckItem(item, UITREECHECK_NONE);
  EXPECT_EQ(a->GetCheckStatus(), UITREECHECK_PART);

  // b has no sub-items and was not checked before, yet the update leaves it fully checked.
  EXPECT_TRUE(b->UpdateItemCheckState());
  EXPECT_EQ(b->GetCheckStatus(), UITREECHECK_ALL);
}

TEST_F(Tree, CheckItemChangesNothingWithoutCheckBoxes) {
  MakeTree();
  // The null result means that nothing was changed; on success CheckItem returns the item, as the
  // toggle test shows.
  EXPECT_EQ(tree->CheckItem(a1, UITREECHECK_ALL), nullptr);
  EXPECT_EQ(a1->GetCheckStatus(), UITREECHECK_NONE);
  EXPECT_EQ(a1->GetItemCheckBox(), nullptr);
}

TEST_F(Tree, ACheckBoxClickIsReportedAroundTheChange) {
  MakeTree({{L"enablecheckbox", L"true"}, {L"expandtree", L"2"}});
  tree->SetRect({0, 0, 300, 400});
  CControlUI* box = a2->GetItemCheckBox();
  ASSERT_NE(box, nullptr);
  const RECT rc = box->GetRect();
  // The click is aimed at the middle of the box, so the item must have been laid out. The tree is
  // therefore built expanded; without that, a2 would sit in a collapsed branch.
  ASSERT_FALSE(::IsRectEmpty(&rc));
  notifier.heard.clear();
  Click(box, {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  // Repeats in a row are folded as in From, because an unanswered notification is heard once per
  // level of the owner chain. What remains is the order: 1101 comes first, 1102 last, and 510
  // between them.
  std::vector<UINT> codes;
  for (const kivtest::Heard& h : notifier.heard)
    if (h.sender == tree && (h.code == 1101 || h.code == 1102 || h.code == 510) &&
        (codes.empty() || codes.back() != h.code))
      codes.push_back(h.code);
  EXPECT_EQ(codes, (std::vector<UINT>{1101, 510, 1102}));
  ASSERT_FALSE(From(tree, 1101).empty());
  EXPECT_EQ(From(tree, 1101)[0].first, WPARAM(a2));
  EXPECT_EQ(a2->GetCheckStatus(), UITREECHECK_ALL);
  EXPECT_EQ(a->GetCheckStatus(), UITREECHECK_PART);
}

TEST_F(Tree, ButtonImagesFollowThePlaceInTheTree) {
  MakeTree({{L"rootlocalbutton", L"true"},
            {L"rootline", L"true"},
            {L"buttonplus2", L"p2"},
            {L"buttonminus2", L"m2"},
            {L"buttonplus3", L"p3"},
            {L"buttonminus3", L"m3"},
            {L"buttonplus4", L"p4"},
            {L"buttonminus4", L"m4"},
            {L"buttonline2", L"l2"},
            {L"buttonline3", L"l3"}});
  struct Case {
    CTreeItemUI* item;
    const wchar_t* normal;
    const wchar_t* selected;
    bool enabled;
  };
  // The place picks the number: 4 for the root, 3 for a and b, which have siblings after them, and
  // 2 for c and a3, the last of their level. Items with sub-items show plus and, when selected,
  // minus. Leaves show the line image in both states, and their button is disabled.
  for (const Case& test :
       {Case{tree->GetRootTreeItem(), L"p4", L"m4", true}, Case{a, L"p3", L"m3", true},
        Case{c, L"p2", L"m2", true}, Case{b, L"l3", L"l3", false}, Case{a3, L"l2", L"l2", false}}) {
    SCOPED_TRACE(testing::Message() << (test.item->GetName() ? "item" : "root"));
    auto* button = static_cast<CGroupButtonUI*>(test.item->GetItemButton()->GetInterface(L"GroupButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(Text(button->GetNormalImage()), test.normal);
    EXPECT_EQ(Text(button->GetSelNormalImage()), test.selected);
    EXPECT_EQ(button->IsEnabled(), test.enabled);
  }
  // Without lines a leaf's button shows nothing.
  MakeTree({{L"enablelines", L"false"}, {L"buttonline3", L"l3"}});
  // The line image is set, but enablelines is off, so the leaf's button gets an empty image name.
  EXPECT_EQ(Text(static_cast<CGroupButtonUI*>(b->GetItemButton())->GetNormalImage()), L"");
}

// ---- selection and loading ----

namespace {

class TreeTargets : public Tree {
 protected:
  void SetUp() override {
    Tree::SetUp();
    // page.kiv is a complete frame for the frame panel, and part.kiv an Include fragment for the
    // plain panel. Each holds a single control named "loaded", so a successful load shows up as
    // exactly one child.
    ASSERT_TRUE(kivtest::WriteBytes(
        folder / L"page.kiv", "<KivFrame><FramePanel><Control name=\"loaded\"/></FramePanel></KivFrame>"));
    ASSERT_TRUE(kivtest::WriteBytes(folder / L"part.kiv", "<Include><Control name=\"loaded\"/></Include>"));
    Resources()->SetResourcePath(folder.Path().c_str());
    frame = new CFramePanelUI;
    frame->SetName(L"frame");
    panel = new CPanelUI;
    panel->SetName(L"panel");
    // Both targets are put in the same window as the tree, which finds them by the names given
    // above.
    root->Add(frame);
    root->Add(panel);
    frame->Init();
    panel->Init();
  }
  kivtest::ScratchFolder folder;
  CFramePanelUI* frame = nullptr;
  CPanelUI* panel = nullptr;
};

}  // namespace

TEST_F(TreeTargets, SelectionLoadsTheItemTargetUnlessThe611IsHandled) {
  // The tree-wide target name serves a and b, which set only a file. c names its own target, and
  // that one wins.
  MakeTree({{L"itemtargetname", L"frame"}});
  a->SetItemTargetFile(L"page.kiv");
  b->SetItemTargetFile(L"page.kiv");
  c->SetItemTargetFile(L"part.kiv");
  c->SetItemTargetName(L"panel");

  // The notifier now answers the selection change as handled, which stops the load before it
  // starts: the frame stays empty and no loading notice is sent.
  notifier.answerCode = UINOTIFY_TREESELECTCHANGED;
  tree->SelectItem(a);
  EXPECT_EQ(frame->GetControlCount(), 0);
  EXPECT_TRUE(From(tree, UINOTIFY_TREEFRAMELOADING).empty());

  notifier.answerCode = 0;
  tree->SelectItem(b);
  ASSERT_EQ(frame->GetControlCount(), 1);
  EXPECT_STREQ(frame->GetControlAt(0, false)->GetName(), L"loaded");
  // The loading notice carries only the target panel, while the loaded notice adds the item that
  // caused it.
  EXPECT_EQ(From(tree, UINOTIFY_TREEFRAMELOADING).front().first, WPARAM(frame));
  EXPECT_EQ(From(tree, UINOTIFY_TREEFRAMELOADED).front(),
            (std::pair<WPARAM, LPARAM>{WPARAM(frame), LPARAM(b)}));

  tree->SelectItem(c);
  ASSERT_EQ(panel->GetControlCount(), 1);
  EXPECT_EQ(From(tree, UINOTIFY_TREEPANELLOADING).front(), (std::pair<WPARAM, LPARAM>{WPARAM(panel), 0}));
  EXPECT_EQ(From(tree, UINOTIFY_TREEPANELLOADED).front(),
            (std::pair<WPARAM, LPARAM>{WPARAM(panel), LPARAM(c)}));

  // An item whose own target flag is off never loads.
  panel->RemoveAll(true);
  c->EnableItemTarget(false);
  // c is still the current item, so b is selected in between to make the next call a real change
  // of selection. The panel was emptied first so that a load would be noticed.
  tree->SelectItem(b);
  tree->SelectItem(c);
  EXPECT_EQ(panel->GetControlCount(), 0);
}

TEST_F(TreeTargets, SubItemsFromAFileLoadOnTheFirstExpansionOnly) {
  ASSERT_TRUE(kivtest::WriteBytes(
      folder / L"subs.kiv", "<Include><TreeItem name=\"s1\" text=\"S1\"/><TreeItem name=\"s2\"/></Include>"));
  MakeTree();
  // Setting the file and the flag loads nothing yet; the sub-items are created when b is first
  // expanded.
  b->SetAttribute(L"subitemsrcfile", L"subs.kiv");
  b->SetAttribute(L"expandtoloadsubitem", L"true");
  b->Expand(true, false);
  ASSERT_EQ(b->GetItemCount(), 2);
  EXPECT_EQ(tree->GetItemByName(L"s1")->GetParentItem(), b);
  EXPECT_EQ(tree->GetItemByName(L"s1")->GetOwner(), tree);
  EXPECT_STREQ(tree->GetItemByName(L"s1")->GetItemText(), L"S1");
  // The file now holds three items, so a second load would change the count of two, whether it
  // replaced the old sub-items or added to them.
  ASSERT_TRUE(
      kivtest::WriteBytes(folder / L"subs.kiv", "<Include><TreeItem/><TreeItem/><TreeItem/></Include>"));
  b->Expand(false, false);
  b->Expand(true, false);
  EXPECT_EQ(b->GetItemCount(), 2);
}

TEST_F(Tree, TheTreesContextMenuRequestComesBeforeTheItems) {
  MakeTree();
  tree->SelectItem(a);
  notifier.heard.clear();
  // The request is raised on the row panel. The tree is heard first, with the item in lParam, and
  // the row panel itself last.
  a->GetRowPanel()->Notify(UINOTIFY_CONTEXTMENU, 0, 0);
  std::vector<CControlUI*> senders;
  for (const kivtest::Heard& h : notifier.heard)
    if (h.code == UINOTIFY_CONTEXTMENU) senders.push_back(h.sender);
  ASSERT_GE(senders.size(), 2u);
  EXPECT_EQ(senders.front(), tree);
  EXPECT_EQ(From(tree, UINOTIFY_CONTEXTMENU).front().second, LPARAM(a));
  EXPECT_EQ(senders.back(), a->GetRowPanel());
}

TEST_F(Tree, ASlowSecondPressOnTheSelectedLabelEditsIt) {
  CTreeItemUI::SetClickTimeFunctions(FakeTick, FakeDoubleClickTime);
  MakeTree({{L"labeleditable", L"true"}, {L"expandtree", L"1"}});
  CControlUI* label = a->GetLabelPanel();
  const RECT rc = label->GetRect();
  const POINT at = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  g_tick = 1000;
  // The first press only selects the item. It was not selected before, so the release does not
  // open the editor.
  Send(label, UIEVENT_BUTTONDOWN, at);
  EXPECT_EQ(tree->GetCurSelItem(), a);
  Send(label, UIEVENT_BUTTONUP, at);
  EXPECT_EQ(a->GetItemEdit(), nullptr);

  // A quick second click is a double click, not an edit.
  Send(label, UIEVENT_BUTTONDOWN, at);
  // The clock moves between press and release. 400 is inside the double-click time of 500, so no
  // editor opens; the 501 further down is just past it, and the release opens one.
  g_tick += 400;
  Send(label, UIEVENT_BUTTONUP, at);
  EXPECT_EQ(a->GetItemEdit(), nullptr);

  Send(label, UIEVENT_BUTTONDOWN, at);
  g_tick += 501;
  Send(label, UIEVENT_BUTTONUP, at);
  CControlUI* edit = a->GetItemEdit();
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->IsVisible(false));
  EXPECT_FALSE(a->GetItemLabel()->IsVisible(false));
  EXPECT_STREQ(edit->GetText(), L"a");
  // The editor must hold the focus, because losing it is what takes over the new text below.
  EXPECT_EQ(Manager()->GetFocus(), edit);

  edit->SetText(L"edited");
  notifier.heard.clear();
  // Moving the focus away ends the edit: the text goes into the item, the label returns and the
  // editor hides. The change report names the control that got the focus in wParam and the edited
  // item in lParam.
  Manager()->SetFocus(b->GetLabelPanel());
  EXPECT_STREQ(a->GetItemText(), L"edited");
  EXPECT_TRUE(a->GetItemLabel()->IsVisible(false));
  EXPECT_FALSE(edit->IsVisible(false));
  ASSERT_FALSE(From(a, UINOTIFY_TEXTCHANGED).empty());
  EXPECT_EQ(From(a, UINOTIFY_TEXTCHANGED).front(),
            (std::pair<WPARAM, LPARAM>{WPARAM(b->GetLabelPanel()), LPARAM(a)}));
}
