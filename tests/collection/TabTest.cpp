/*
 * Checks which page of a tab panel shows, when a change is reported, and how the selection moves
 * as pages come and go. Most tests build a four-page panel with MakeTab, act on it, and then read
 * the recorded notifications, the running timers or the painted pixels. An animated change moves
 * on by a paint followed by a timer tick, so the tests drive it by hand in that order and need no
 * real time. Later tests tie the pages to header buttons and check the class names and ids.
 */
#include <gtest/gtest.h>

#include <vector>

#include "basic/ButtonTestSupport.h"
#include "control/ControlTestSupport.h"
#include "kivlib/basic/GroupButtonUI.h"
#include "kivlib/collection/TabPanelUI.h"
#include "kivlib/core/ControlFactory.h"
#include "kivlib/window/MemDC.h"

using namespace KivLib;

namespace {

// One colour for each page index, so a pixel tells which page lies there. They are opaque because
// Pixel sets the alpha byte before comparing.
constexpr DWORD kPageColors[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
constexpr RECT kTabRect = {0, 0, 80, 40};

// A tab panel of four coloured pages in a window with recording timers and notifiers.
class Tabs : public kivtest::ControlWindowTest {
 protected:
  // The pages are added first and the attributes saved before Init, so that Init can apply
  // something like selectedindex to pages that exist. The root takes the panel, and a test that
  // needs a second one empties the root first.
  CTabPanelUI* MakeTab(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> attributes = {}) {
    tab = new CTabPanelUI;
    root->Add(tab);
    for (int i = 0; i < 4; ++i) {
      auto* page = new CControlUI;
      page->SetBkColor(kPageColors[i]);
      wchar_t name[8] = {L'p', wchar_t(L'0' + i), 0};
      page->SetName(name);
      tab->Add(page);
    }
    for (const auto& attribute : attributes) tab->SaveAttribute(attribute.first, attribute.second);
    tab->Init();
    tab->SetRect(kTabRect);
    return tab;
  }
  // The 611s the tab itself sent, as (wParam, lParam).
  std::vector<std::pair<int, int>> TabChanges() const {
    std::vector<std::pair<int, int>> out;
    for (const kivtest::Heard& h : notifier.heard)
      if (h.code == UINOTIFY_TABSELECTCHANGED && h.sender == tab)
        out.push_back({int(h.wParam), int(h.lParam)});
    // A notification that nobody answers travels the owner chain; each reaches the window once
    // per level, so repeats of the same record are folded.
    std::vector<std::pair<int, int>> folded;
    // Only neighbours that are equal are folded: (2, 0), (0, 2), (2, 0) stays three records. Two
    // real changes with the same numbers in a row would read as one, so clear the notifier between
    // steps that must be told apart.
    for (const auto& change : out)
      if (folded.empty() || folded.back() != change) folded.push_back(change);
    return folded;
  }
  std::vector<int> VisiblePages() const {
    // The answer is a list so that a comparison with one index also fails when two pages are
    // visible at once, or none.
    std::vector<int> out;
    for (int i = 0; i < tab->GetItemCount(); ++i)
      if (tab->GetControlAt(i, false)->IsVisible(false)) out.push_back(i);
    return out;
  }
  void Paint() {
    if (!surface.GetHDC()) {
      ASSERT_TRUE(surface.Create(UINT(kTabRect.right), UINT(kTabRect.bottom)));
    }
    // The surface is made once and reused, so it is cleared to keep pixels of the previous frame
    // out of the next check.
    surface.ClearBitmap();
    tab->DoPaint(&surface, kTabRect, true, nullptr);
  }
  void AniTick() {
    tagUIEVENT tick = kivtest::MakeInput(UIEVENT_TIMER);
    tick.sender = tab;
    // The tick is sent straight to the panel with its animation timer's id, so a step happens
    // exactly when the test wants it.
    tick.wParam = UITIMERID_TABANIMATION;
    tab->Event(tick);
  }
  // Paints, then ticks, the given number of times.
  void Run(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      Paint();
      AniTick();
    }
  }
  DWORD Pixel(int x) const { return kivtest::SurfacePixel(surface, x, 20) | 0xFF000000; }

  CTabPanelUI* tab = nullptr;
  CMemDC surface;
};

}  // namespace

TEST_F(Tabs, SelectItemChangesAtOnceAndReports) {
  MakeTab();
  EXPECT_EQ(tab->GetCurSel(), 0);
  EXPECT_EQ(VisiblePages(), std::vector<int>{0});
  EXPECT_TRUE(tab->SelectItem(2));
  EXPECT_EQ(TabChanges(), (std::vector<std::pair<int, int>>{{2, 0}}));
  EXPECT_EQ(VisiblePages(), std::vector<int>{2});

  notifier.heard.clear();
  struct Case {
    int index;
    bool answer;
  };
  // Choosing the page that is already current succeeds but reports nothing. With four pages, 4 is
  // just past the end; it and -1 are refused and leave page 2 in place.
  for (const Case& c : {Case{2, true}, Case{4, false}, Case{-1, false}}) {
    EXPECT_EQ(tab->SelectItem(c.index), c.answer) << c.index;
    EXPECT_EQ(tab->GetCurSel(), 2);
  }
  EXPECT_TRUE(TabChanges().empty());
  // SetSelectItem switches the page as SelectItem does, but without the notification.
  EXPECT_TRUE(tab->SetSelectItem(1));
  EXPECT_TRUE(TabChanges().empty());
  EXPECT_EQ(VisiblePages(), std::vector<int>{1});
}

TEST_F(Tabs, SlideStepsOnTimerTwoAndReportsAfterTheLastTick) {
  MakeTab({{L"anishow", L"true"}, {L"anitype", L"slide"}, {L"anistep", L"4"}, {L"anitime", L"40"}});
  ASSERT_TRUE(tab->SelectItem(2));
  // The index changes at the start of the slide, while the report waits for its end. Code that
  // reads GetCurSel in between already sees the new page.
  EXPECT_EQ(tab->GetCurSel(), 2);
  EXPECT_TRUE(tab->IsAniPaint());
  Paint();
  EXPECT_EQ(timers.running.size(), 1u);
  // The animation time is shared out among the steps: 40 / 4 = 10 for each tick.
  EXPECT_EQ(timers.running.begin()->second, 10u);
  AniTick();
  // One tick has passed, so this loop supplies the other three of the four. At the third paint two
  // steps are done, which is 2/4 of 80, or 40 pixels: x = 10 still lies on the old page and x = 70
  // on the new one.
  for (int tick = 2; tick <= 4; ++tick) {
    EXPECT_TRUE(TabChanges().empty()) << tick;
    Paint();
    if (tick == 3) {
      // Frame 2 of a forward slide: the old page has moved half-way out to the left.
      EXPECT_EQ(Pixel(10), kPageColors[0]);
      EXPECT_EQ(Pixel(70), kPageColors[2]);
    }
    AniTick();
  }
  EXPECT_EQ(TabChanges(), (std::vector<std::pair<int, int>>{{2, 0}}));
  EXPECT_FALSE(tab->IsAniPaint());
  EXPECT_TRUE(timers.running.empty());

  // Back to page 0: the content moves right, the new page coming in from the left.
  notifier.heard.clear();
  ASSERT_TRUE(tab->SelectItem(0));
  // Two ticks and a third paint again stop at the half-way frame. Moving the other way, page 0
  // covers the left 40 pixels and page 2 the right, so the colours match those of the forward
  // slide.
  Run(2);
  Paint();
  EXPECT_EQ(Pixel(10), kPageColors[0]);
  EXPECT_EQ(Pixel(70), kPageColors[2]);
  AniTick();
  Run(1);
  EXPECT_EQ(TabChanges(), (std::vector<std::pair<int, int>>{{0, 2}}));
}

TEST_F(Tabs, UnpaintedTicksWaitForTheFrame) {
  MakeTab({{L"anishow", L"true"}, {L"anitype", L"slide"}, {L"anistep", L"2"}});
  ASSERT_TRUE(tab->SelectItem(1));
  Paint();
  AniTick();
  // A tick counts only if a frame was painted since the last one. Had this one counted, the
  // two-step slide would have ended here, without its second frame ever being shown.
  AniTick();  // no paint between: ignored
  AniTick();
  EXPECT_TRUE(TabChanges().empty());
  Paint();
  AniTick();
  EXPECT_EQ(TabChanges(), (std::vector<std::pair<int, int>>{{1, 0}}));
}

TEST_F(Tabs, RotationChangesPageAfterTheHideHalf) {
  MakeTab({{L"anishow", L"true"}, {L"anitype", L"rotation"}, {L"anistep", L"2"}});
  ASSERT_TRUE(tab->SelectItem(3));
  // The step count applies to each half, so a rotation with 2 steps takes 4 ticks. After the first
  // two the new page is already the visible one, but the change is reported only when the second
  // half is done.
  Run(2);
  EXPECT_TRUE(TabChanges().empty());
  EXPECT_EQ(VisiblePages(), std::vector<int>{3});
  EXPECT_TRUE(tab->IsAniPaint());
  Run(2);
  EXPECT_EQ(TabChanges(), (std::vector<std::pair<int, int>>{{3, 0}}));
  EXPECT_FALSE(tab->IsAniPaint());
}

TEST_F(Tabs, AnimationEdgesChangeAtOnce) {
  struct Case {
    const wchar_t* type;
    const wchar_t* steps;
  };
  // No type would leave the change pending for ever; a step count of 0 counts as one step.
  for (const Case& c : {Case{L"", L"4"}, Case{L"slide", L"0"}}) {
    // Frees the panel of the previous case before MakeTab puts a new one into the member; the
    // records are dropped with it.
    root->RemoveAll(true);
    notifier.heard.clear();
    MakeTab({{L"anishow", L"true"}, {L"anitype", c.type}, {L"anistep", c.steps}});
    ASSERT_TRUE(tab->SelectItem(1)) << c.type;
    Run(1);
    EXPECT_EQ(TabChanges(), (std::vector<std::pair<int, int>>{{1, 0}})) << c.type;
    EXPECT_EQ(tab->GetCurSel(), 1);
  }
}

TEST_F(Tabs, RemovingPagesMovesTheSelection) {
  MakeTab();
  tab->SetSelectItem(2);
  CControlUI* page1 = tab->GetControlAt(1, false);
  // The pages were p0 to p3 with p2 current. Without p1, p2 sits at index 1 and stays current.
  EXPECT_TRUE(tab->Remove(page1, true));
  EXPECT_EQ(tab->GetCurSel(), 1);  // the current page moved down with it
  EXPECT_TRUE(tab->Remove(tab->GetControlAt(1, false), true));
  EXPECT_EQ(tab->GetCurSel(), 0);  // the page before the removed current one
  EXPECT_TRUE(tab->Remove(tab->GetControlAt(0, false), true));
  // One page is still there, yet none is selected: the place before index 0 is -1. None of these
  // removals is reported.
  EXPECT_EQ(tab->GetCurSel(), -1);  // the first page went: none
  EXPECT_TRUE(TabChanges().empty());

  root->RemoveAll(true);
  MakeTab();
  tab->SetSelectItem(3);
  EXPECT_TRUE(tab->RemoveAt(3, true));
  // RemoveAt differs from Remove here. Taking out the current page by index goes back to page 0,
  // not to the page before it, which would be 2.
  EXPECT_EQ(tab->GetCurSel(), 0);
  EXPECT_FALSE(tab->RemoveAt(-1, true));
  EXPECT_FALSE(tab->RemoveAt(7, true));

  // A page added at or before the current one raises its index.
  tab->SetSelectItem(1);
  auto* extra = new CControlUI;
  // Current is index 1 of three pages. Inserting at 1 pushes it to 2, while the next insertion at
  // 3 lies behind it and changes nothing.
  EXPECT_TRUE(tab->AddAt(extra, 1));
  EXPECT_EQ(tab->GetCurSel(), 2);
  EXPECT_TRUE(tab->AddAt(new CControlUI, 3));
  EXPECT_EQ(tab->GetCurSel(), 2);

  // A float child is no page: adding and removing it leaves the selection alone.
  auto* floating = new CControlUI;
  // Set before Add, so the panel already sees a float child when it takes it in.
  floating->EnableFloat(true);
  EXPECT_TRUE(tab->Add(floating));
  EXPECT_EQ(tab->GetCurSel(), 2);
  EXPECT_TRUE(tab->Remove(floating, true));
  EXPECT_EQ(tab->GetCurSel(), 2);
}

TEST_F(Tabs, RemovingUnderAnAnimationCancelsIt) {
  MakeTab({{L"anishow", L"true"}, {L"anitype", L"rotation"}, {L"anistep", L"2"}});
  ASSERT_TRUE(tab->SelectItem(3));
  Run(1);
  EXPECT_TRUE(tab->RemoveAt(3, true));
  EXPECT_FALSE(tab->IsAniPaint());
  EXPECT_TRUE(timers.running.empty());
  // Four ticks are as long as the whole rotation would have been, so a leftover step would show up
  // here as a page change or a late report.
  Run(4);
  EXPECT_EQ(tab->GetCurSel(), 0);
  EXPECT_EQ(VisiblePages(), std::vector<int>{0});
  EXPECT_TRUE(TabChanges().empty());
}

TEST_F(Tabs, SelectedIndexIsSilentInALayoutAndReportsAtRunTime) {
  MakeTab({{L"selectedindex", L"2"}});
  EXPECT_EQ(tab->GetCurSel(), 2);
  EXPECT_EQ(VisiblePages(), std::vector<int>{2});
  EXPECT_TRUE(TabChanges().empty());
  tab->SetAttribute(L"selectedindex", L"3");
  EXPECT_EQ(TabChanges(), (std::vector<std::pair<int, int>>{{3, 2}}));
  // An empty value counts as index 0.
  tab->SetAttribute(L"selectedindex", L"");
  EXPECT_EQ(tab->GetCurSel(), 0);
  // The pages are named in lower case, so "P1" is found only because case is ignored.
  EXPECT_TRUE(tab->SelectItemByName(L"P1"));
  EXPECT_EQ(tab->GetCurSel(), 1);
  EXPECT_FALSE(tab->SelectItemByName(L"nothing"));
}

TEST_F(Tabs, HeaderButtonsPickPages) {
  auto* header = Place(new CPanelUI, RECT{0, 50, 400, 80});
  header->SetName(L"head");
  header->EnableButtonGroup(true);
  std::vector<CGroupButtonUI*> buttons;
  for (int i = 0; i < 4; ++i) {
    auto* button = new CGroupButtonUI;
    header->Add(button);
    button->Init();
    button->SetAttribute(L"grouped", L"true");
    // The buttons start 100 apart and are 90 wide, so the clicks at x = 205, 105 and 305 fall on
    // buttons 2, 1 and 3.
    button->SetRect(RECT{100 * i, 50, 100 * i + 90, 80});
    buttons.push_back(button);
  }
  MakeTab({{L"headername", L"head"}});
  EXPECT_EQ(tab->GetHeaderPanel(), header);
  // The link works both ways: the panel marks the button of its current page, and a click on a
  // button picks the page.
  EXPECT_TRUE(buttons[0]->IsSelected());

  Click(buttons[2], POINT{205, 60});
  EXPECT_EQ(tab->GetCurSel(), 2);
  // The button's own 611 travels on to the window beside the tab's.
  bool buttonHeard = false;
  for (const kivtest::Heard& h : notifier.heard)
    buttonHeard |= h.code == UINOTIFY_TABSELECTCHANGED && h.sender == buttons[2] && h.wParam == 1;
  EXPECT_TRUE(buttonHeard);
  // The button's record is not in this list because TabChanges keeps only what the panel itself
  // sent.
  EXPECT_EQ(TabChanges(), (std::vector<std::pair<int, int>>{{2, 0}}));

  // By name, a button naming no page selects nothing.
  tab->SetAttribute(L"bindtype", L"name");
  buttons[1]->SetName(L"nopage");
  Click(buttons[1], POINT{105, 60});
  EXPECT_EQ(tab->GetCurSel(), 2);
  buttons[3]->SetName(L"p3");
  Click(buttons[3], POINT{305, 60});
  EXPECT_EQ(tab->GetCurSel(), 3);
}

TEST(TabIdentity, ClassesAndFactoryRows) {
  CTabPanelUI tab;
  const wchar_t* levels[] = {L"TabPanel", L"TabBase", L"Panel", L"Control"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(tab.GetClass(i), levels[i]);
  // The level after the last class answers null, which lets a caller walk the chain without
  // knowing its length.
  EXPECT_EQ(tab.GetClass(4), nullptr);
  EXPECT_EQ(tab.GetClassID(), 30u);
  EXPECT_NE(tab.GetInterface(L"ITab"), nullptr);
  EXPECT_EQ(tab.GetInterface(L"TabBase"), static_cast<void*>(&tab));
  CTabBaseUI base;
  EXPECT_EQ(base.GetClassID(), 53u);
  EXPECT_TRUE(base.IsClassID(53));
  // The id test is exact. A tab panel derives from the base with id 53 but does not answer to it;
  // use GetInterface with "TabBase" to ask for the base.
  EXPECT_FALSE(tab.IsClassID(53));
}
