/*
 * Checks tooltips at three levels: the pure placement function, a tip object without a host, and
 * tips shown for labels in a real window. In the window tests a hover message makes the manager
 * show its tip, which reports a showing and a placed notice that the notifier collects. The tip
 * window is kept between hovers while its template matches and hidden by a mouse press. It is
 * closed when its control goes. The last test covers a tip that lives in the host's own layout
 * instead of a window.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "basic/ButtonTestSupport.h"
#include "kivlib/basic/LabelUI.h"
#include "kivlib/basic/TextUI.h"
#include "kivlib/basic/ToolTipWndUI.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/core/ResourceManager.h"

using namespace KivLib;
using kivtest::ControlWindowTest;

namespace {

// Turns null into a visible word, since a std::wstring must not be built from a null pointer.
std::wstring Text(const wchar_t* text) { return text ? text : L"<null>"; }

// Returning false leaves the tip at the point it was given, instead of the one computed from the
// cursor.
bool PlacesItself(void*) { return false; }

// Adds hovering to the window fixture and reads back what the manager's tip did. The helpers look
// the tip up again on each call, because the manager may have replaced or dropped it in the
// meantime.
class ToolTipTest : public ControlWindowTest {
 protected:
  // The tip is closed first and the remaining messages are handled before the base fixture is
  // taken down.
  void TearDown() override {
    Manager()->CloseToolTip();
    kivtest::PumpMessages();
    ControlWindowTest::TearDown();
  }
  // The default rectangle contains (20, 20), the point at which Hover points by default.
  CLabelUI* Tipped(const wchar_t* text, RECT rect = {10, 10, 60, 40}) {
    auto* label = new CLabelUI;
    // A label takes no mouse input of its own; the hover must find it.
    label->EnableMouse(true);
    label->SetToolTipText(text);
    return Place(label, rect);
  }
  // SendMessageW returns after the window has handled the message, so the effects can be checked
  // on the next line.
  void Post(UINT message, int x, int y, WPARAM wParam = 0) {
    ::SendMessageW(window.GetHWND(), message, wParam, MAKELPARAM(x, y));
  }
  // The hover, then the steps of the tip's fade-in, each a tick of its animation timer.
  void Hover(int x = 20, int y = 20) {
    // A hover that shows nothing new adds no notice. The count taken before tells the two apart,
    // so a tip that is already up or held back gets no extra timer ticks.
    const size_t before = ToolTipCodes().size();
    Post(WM_MOUSEHOVER, x, y);
    CToolTipWndUI* tip = Manager()->GetToolTip();
    if (!tip || ToolTipCodes().size() == before) return;
    for (int step = 0; step < kFadeTicks; ++step) ::SendMessageW(tip->GetHWND(), WM_TIMER, kAniTimer, 0);
  }
  static constexpr int kFadeTicks = 12;
  // WM_TIMER carries the timer's id in wParam, so this must be the id that the tip's animation
  // answers to.
  static constexpr WPARAM kAniTimer = 1;
  // Existence is not enough: a tip hidden by a press still has its window.
  bool Shown() {
    CToolTipWndUI* tip = Manager()->GetToolTip();
    return tip && ::IsWindowVisible(tip->GetHWND());
  }
  // One showing adds two entries, the showing and the placed notice, so sizes of 2 and 4 mean one
  // and two showings.
  std::vector<std::pair<UINT, WPARAM>> ToolTipCodes() {
    return notifier.Between(UINOTIFY_TOOLTIPSHOWING, UINOTIFY_TOOLTIPPLACED);
  }
};

}  // namespace

TEST(ToolTipPlacement, FollowsTheModeTable) {
  struct Case {
    BYTE mode;
    POINT cursor;
    POINT shown;
  };
  // The tip is 80 by 20 and its gap to the cursor is 12. BOTTOM at (100, 100) gives (112, 112); at
  // (100, 760) it would end at 792, so it moves up to 768 - 20 = 748. LEFT at (30, 100) would
  // start at -50 and flips to 30 + 12 = 42, while RIGHT at (1000, 100) flips to 1000 - 80 - 12 =
  // 908. A centred mode that leaves the work area vertically also drops its centring: TOPCENTER at
  // (500, 10) gives x 512, not 460.
  const Case onThePrimary[] = {
      {UITOOLTIPPOS_BOTTOM, {100, 100}, {112, 112}},
      {UITOOLTIPPOS_BOTTOM, {100, 760}, {112, 748}},
      {UITOOLTIPPOS_BOTTOM, {1000, 100}, {944, 112}},
      {UITOOLTIPPOS_BOTTOMCENTER, {100, 100}, {60, 112}},
      {UITOOLTIPPOS_BOTTOMCENTER, {100, 760}, {112, 748}},
      {UITOOLTIPPOS_LEFT, {30, 100}, {42, 80}},
      {UITOOLTIPPOS_LEFT, {300, 10}, {220, 0}},
      {UITOOLTIPPOS_LEFTMIDDLE, {300, 100}, {220, 90}},
      {UITOOLTIPPOS_RIGHT, {300, 100}, {312, 80}},
      {UITOOLTIPPOS_RIGHT, {300, 10}, {312, 0}},
      {UITOOLTIPPOS_RIGHT, {1000, 100}, {908, 80}},
      {UITOOLTIPPOS_RIGHTMIDDLE, {300, 5}, {312, 0}},
      {UITOOLTIPPOS_TOP, {300, 100}, {300, 68}},
      {UITOOLTIPPOS_TOP, {1000, 100}, {944, 68}},
      {UITOOLTIPPOS_TOPCENTER, {500, 10}, {512, 0}},
      {UITOOLTIPPOS_TOPCENTER, {500, 100}, {460, 68}},
      {UITOOLTIPPOS_CUSTOM, {100, 100}, {100, 100}},
      {9, {100, 100}, {100, 100}},
  };
  // On a monitor left of and above the primary, at negative coordinates, the tip keeps to that
  // monitor's edges: the left and top tests read its work area's, not the primary's 0.
  const Case leftOfAndAbove[] = {
      {UITOOLTIPPOS_LEFT, {-500, -400}, {-580, -420}},
      {UITOOLTIPPOS_LEFT, {-1000, -700}, {-988, -720}},
      {UITOOLTIPPOS_LEFT, {-500, -760}, {-580, -768}},
      {UITOOLTIPPOS_LEFTMIDDLE, {-500, -400}, {-580, -410}},
      {UITOOLTIPPOS_RIGHT, {-500, -400}, {-488, -420}},
      {UITOOLTIPPOS_RIGHTMIDDLE, {-500, -765}, {-488, -768}},
      {UITOOLTIPPOS_TOP, {-500, -400}, {-500, -432}},
      {UITOOLTIPPOS_TOP, {-500, -760}, {-488, -768}},
      {UITOOLTIPPOS_TOPCENTER, {-500, -400}, {-540, -432}},
      {UITOOLTIPPOS_BOTTOM, {-30, -10}, {-80, -20}},
  };
  // Pointers to the first and one past the last case let one loop run tables of different length.
  // The second work area ends at 0, so BOTTOM at (-30, -10) is pushed back to (-80, -20), its size
  // measured from that edge.
  const struct {
    RECT work;
    const Case* first;
    const Case* last;
  } monitors[] = {
      {{0, 0, 1024, 768}, std::begin(onThePrimary), std::end(onThePrimary)},
      {{-1024, -768, 0, 0}, std::begin(leftOfAndAbove), std::end(leftOfAndAbove)},
  };
  for (const auto& monitor : monitors) {
    for (const Case* c = monitor.first; c != monitor.last; ++c) {
      SCOPED_TRACE(testing::Message() << int(c->mode) << " at " << c->cursor.x << "," << c->cursor.y);
      // The expected points are worked out for this size; another size needs new tables.
      const POINT shown = CalcToolTipPos(c->cursor, monitor.work, SIZE{80, 20}, c->mode);
      EXPECT_EQ(shown.x, c->shown.x);
      EXPECT_EQ(shown.y, c->shown.y);
    }
  }
}

TEST(ToolTip, SettingsAndTemplates) {
  struct Case {
    const wchar_t* mine;
    const wchar_t* asked;
    bool same;
  };
  const Case cases[] = {{nullptr, nullptr, true},
                        {L"a", L"A", true},
                        {L"a", nullptr, false},
                        {nullptr, L"a", false},
                        {L"a", L"b", false}};
  // Template names compare without regard to case, and null matches only null.
  for (const Case& c : cases) {
    CToolTipViewUI tip(nullptr, c.mine);
    EXPECT_EQ(tip.IsCurTemplate(c.asked), c.same);
  }
  CToolTipViewUI tip(nullptr, nullptr);
  EXPECT_STREQ(tip.GetWindowClass(), L"ToolTip");
  EXPECT_EQ(tip.GetDelayTime(0), 400u);
  EXPECT_EQ(tip.GetToolTipMinSize().cx, 3);
  EXPECT_EQ(tip.GetToolTipMinSize().cy, 11);
  SIZE most = {300, 200};
  tip.SetToolTipMaxSize(most);
  EXPECT_EQ(tip.GetToolTipMaxSize().cx, 300);
  // No layout without a host: nothing to set, nothing shown.
  EXPECT_EQ(tip.GetViewRoot(), nullptr);
  EXPECT_FALSE(tip.SetToolTipText(L"x"));
  EXPECT_FALSE(tip.SetToolTipAttribute(L"bkcolor", L"#FF000000"));
  // There is no result to check; with neither host nor control the call just has to return.
  tip.ShowToolTip(nullptr);
}

TEST_F(ToolTipTest, HoverShowsTheOwnersTextInAToolTipWindow) {
  Tipped(L"提示文字");
  Hover();
  CToolTipWndUI* tip = Manager()->GetToolTip();
  ASSERT_NE(tip, nullptr);
  HWND hwnd = tip->GetHWND();
  wchar_t className[32] = {};
  ::GetClassNameW(hwnd, className, 32);
  EXPECT_EQ(std::wstring(className), L"ToolTipWnd");
  // The bits of the mask must be set together; further extended styles do not matter.
  EXPECT_EQ(DWORD(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE)) & 0x08000088u, 0x08000088u);
  EXPECT_TRUE(::IsWindowVisible(hwnd));
  RECT placed = {};
  ::GetWindowRect(hwnd, &placed);
  // Measured around the text, and never under 3 x 11.
  EXPECT_GT(placed.right - placed.left,
            kivtest::MeasureWithGdi(*kivtest::PinnedFont(), L"提示文字", 0).cx / 2);
  EXPECT_GE(placed.bottom - placed.top, 11);
  ASSERT_NE(tip->GetToolTipLabel(), nullptr);
  EXPECT_EQ(Text(tip->GetToolTipLabel()->GetText()), L"提示文字");
  // The notice carries the address of the CToolTipUI part. The static_cast comes first because a
  // base part may lie at another address than the whole object.
  const WPARAM self = reinterpret_cast<WPARAM>(static_cast<CToolTipUI*>(tip));
  EXPECT_EQ(ToolTipCodes(), (std::vector<std::pair<UINT, WPARAM>>{{UINOTIFY_TOOLTIPSHOWING, self},
                                                                  {UINOTIFY_TOOLTIPPLACED, self}}));
}

TEST_F(ToolTipTest, WithoutATemplateTheDefaultLookShows) {
  Tipped(L"提示");
  Hover();
  CToolTipWndUI* tip = Manager()->GetToolTip();
  ASSERT_NE(tip, nullptr);
  kivtest::PumpMessages();
  CPanelUI* root = tip->GetViewRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetBkColor(), 0xFFFFEEDDu);
  const RECT box = root->GetRect();
  ASSERT_GT(box.right - box.left, 4);
  // The surface is two pixels larger than the tip's corner, so the far edge lies inside it.
  kivtest::TextSurface surface(box.right + 2, box.bottom + 2);
  root->Paint(&surface, RECT{0, 0, box.right + 2, box.bottom + 2}, true, nullptr);
  // The frame is one pixel wide: the outermost pixels are black, and one step inwards the
  // background begins. Right and bottom are exclusive, hence the -1.
  EXPECT_EQ(surface.At(box.left, box.top), 0xFF000000u);
  EXPECT_EQ(surface.At(box.right - 1, box.bottom - 1), 0xFF000000u);
  EXPECT_EQ(surface.At(box.right - 2, box.bottom - 2), 0xFFFFEEDDu);

  // A named template is looked for only among the window's own templates: the default layout
  // stands in, without the default look.
  Resources()->AddTemplateFromBuffer(
      L"<Templ name=\"fancy\"><Label name=\"tooltip\" bkcolor=\"#FF112233\"/></Templ>");
  // This label lies clear of the first one, so the hover at (110, 20) can find only this one.
  CLabelUI* fancy = Tipped(L"花哨", RECT{100, 10, 150, 40});
  fancy->SetToolTipTemplate(L"fancy");
  Hover(110, 20);
  CToolTipWndUI* named = Manager()->GetToolTip();
  ASSERT_NE(named, nullptr);
  ASSERT_NE(named->GetViewRoot(), nullptr);
  // A background of 0 rules out both the default look and the colour of the "fancy" template.
  EXPECT_EQ(named->GetViewRoot()->GetBkColor(), 0u);
  EXPECT_EQ(Text(named->GetToolTipLabel()->GetText()), L"花哨");
}

TEST_F(ToolTipTest, APressHidesTheTipUntilTheRelease) {
  CLabelUI* label = Tipped(L"提示");
  // The tests that hover one label repeatedly switch this check off, so that a later hover can
  // show the tip again.
  label->EnableToolTipHoverChangedCheck(false);
  Hover();
  ASSERT_TRUE(Shown());
  // Hovering again while the owner's tip shows changes nothing.
  Hover();
  EXPECT_EQ(ToolTipCodes().size(), 2u);

  // The point lies outside the label, which ends at (60, 40): a press elsewhere in the window
  // hides the tip too.
  Post(WM_LBUTTONDOWN, 150, 80, MK_LBUTTON);
  EXPECT_FALSE(Shown());
  EXPECT_TRUE(Manager()->GetToolTip()->IsPauseShow());
  // With the button still down a hover must not bring the tip back.
  Hover();
  EXPECT_FALSE(Shown());
  Post(WM_LBUTTONUP, 150, 80);
  EXPECT_FALSE(Manager()->GetToolTip()->IsPaused());
  Hover();
  EXPECT_TRUE(Shown());
  // Two showings with two notices each; the hovers during the press and over the open tip added
  // none.
  EXPECT_EQ(ToolTipCodes().size(), 4u);
}

// A tip shown for a control that goes (a layout remade under the pointer) does not stay up with
// the text of a control that is no more, nor take the control made next at the same address for
// the one it was shown for: it goes with its control.
TEST_F(ToolTipTest, ATipGoesWithTheControlItWasShownFor) {
  CLabelUI* label = Tipped(L"提示");
  Hover();
  ASSERT_TRUE(Shown());
  CLabelUI* other = Tipped(L"别的", RECT{100, 10, 150, 40});
  ASSERT_TRUE(root->Remove(other, true));
  EXPECT_TRUE(Shown()) << "a control the tip was not shown for";
  ASSERT_TRUE(root->Remove(label, true));
  // The tip is out of sight as soon as the control is removed. The manager is checked for having
  // let go of it only after the messages have been handled.
  EXPECT_FALSE(Shown());
  kivtest::PumpMessages();
  EXPECT_EQ(nullptr, Manager()->GetToolTip());
}

TEST_F(ToolTipTest, TheWindowIsKeptWhileTheTemplateMatches) {
  CLabelUI* lower = Tipped(L"a", RECT{10, 10, 40, 40});
  CLabelUI* upper = Tipped(L"b", RECT{50, 10, 80, 40});
  Tipped(L"c", RECT{90, 10, 120, 40});
  // "a" and "A" count as the same template, and the third label names none. Going from the first
  // to the second therefore keeps the window, and going to the third replaces it.
  lower->SetToolTipTemplate(L"a");
  upper->SetToolTipTemplate(L"A");
  Hover(20, 20);
  ASSERT_NE(Manager()->GetToolTip(), nullptr);
  HWND first = Manager()->GetToolTip()->GetHWND();
  Hover(60, 20);
  EXPECT_EQ(Manager()->GetToolTip()->GetHWND(), first);
  EXPECT_EQ(Text(Manager()->GetToolTip()->GetToolTipLabel()->GetText()), L"b");
  Hover(100, 20);
  // The old window is checked after its pending messages have been handled; the live count then
  // shows that just the new one remains.
  kivtest::PumpMessages();
  ASSERT_NE(Manager()->GetToolTip(), nullptr);
  EXPECT_FALSE(::IsWindow(first));
  EXPECT_TRUE(::IsWindow(Manager()->GetToolTip()->GetHWND()));
  EXPECT_EQ(CToolTipWndUI::GetLiveCount(), 1);
}

TEST_F(ToolTipTest, TheMaximumWidthWrapsTheLabel) {
  struct Case {
    const wchar_t* maxWidth;
    int labelMax;
    bool multiLine;
  };
  // A maximum of 0 means no limit: the label gets 99999 and stays on a single line.
  const Case cases[] = {{L"200", 200, true}, {L"0", 99999, false}};
  CLabelUI* label = Tipped(L"一段需要折行的提示文字");
  label->EnableToolTipHoverChangedCheck(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(Text(c.maxWidth));
    label->SetAttribute(L"tooltipmaxwidth", c.maxWidth);
    // The tip of the previous case must be hidden first, as a hover over an open tip changes
    // nothing and the new width would not be taken up.
    Manager()->HideToolTip();
    Hover();
    CToolTipWndUI* tip = Manager()->GetToolTip();
    ASSERT_NE(tip, nullptr);
    // The label is reached by interface name and the result cast back to CTextUI; null would mean
    // that the label is of another kind.
    auto* text = static_cast<CTextUI*>(tip->GetToolTipLabel()->GetInterface(L"Text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetMaxWidth(), c.labelMax);
    EXPECT_EQ(text->IsMultiLine(), c.multiLine);
    EXPECT_EQ((text->GetTextStyle() & DT_SINGLELINE) == 0, c.multiLine);
  }
}

TEST_F(ToolTipTest, AHandlerInTheEventListPlacesTheTip) {
  CLabelUI* label = Tipped(L"提示");
  label->EnableToolTipHoverChangedCheck(false);
  Hover();
  CToolTipWndUI* tip = Manager()->GetToolTip();
  ASSERT_NE(tip, nullptr);
  // The tip exists only after a first hover, so the handler and the position are set now and take
  // effect with the second one.
  tip->OnToolTipEvent += PlacesItself;
  tip->SetToolTipShowPosint(POINT{321, 123});
  Manager()->HideToolTip();
  Hover();
  RECT placed = {};
  ::GetWindowRect(tip->GetHWND(), &placed);
  EXPECT_EQ(placed.left, 321);
  EXPECT_EQ(placed.top, 123);
}

TEST_F(ToolTipTest, AViewTipLivesInTheHostLayout) {
  CLabelUI* label = Tipped(L"视图提示");
  // The size of the host fixes the corner that the second case is pushed against.
  root->SetRect(RECT{0, 0, 200, 100});
  const int before = root->GetControlCount();
  // Constructing the tip with an owner already adds its layout to the host, which is why the count
  // grows by one before anything is shown.
  auto* view = new CToolTipViewUI(label, nullptr);
  ASSERT_NE(view->GetViewRoot(), nullptr);
  EXPECT_EQ(root->GetControlCount(), before + 1);
  EXPECT_EQ(view->GetViewRoot()->GetBkColor(), 0xFFFFEEDDu);

  struct Case {
    POINT mouse;
    bool nearCorner;
  };
  const Case cases[] = {{{30, 20}, false}, {{190, 95}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mouse.x);
    // The view takes its place from the last mouse position, so the move has to come before
    // ShowToolTip.
    Post(WM_MOUSEMOVE, c.mouse.x, c.mouse.y);
    view->HideToolTip();
    EXPECT_FALSE(view->GetViewRoot()->IsVisible(true));
    view->ShowToolTip(label);
    const SIZE size = view->GetToolTipShowSize();
    ASSERT_GE(size.cx, 3);
    const RECT placed = view->GetViewRoot()->GetRect();
    EXPECT_TRUE(view->GetViewRoot()->IsVisible(true));
    EXPECT_EQ(placed.right - placed.left, size.cx);
    // At (190, 95) the tip does not fit to the right and below, so its edges rest on those of the
    // 200 by 100 host.
    if (c.nearCorner) {
      EXPECT_EQ(placed.right, 200);
      EXPECT_EQ(placed.bottom, 100);
    } else {
      // With room to spare the tip starts at the mouse's x and 22 below its y: 20 + 22 = 42.
      EXPECT_EQ(placed.left, 30);
      EXPECT_EQ(placed.top, 42);
    }
  }
  EXPECT_EQ(Text(view->GetToolTipLabel()->GetText()), L"视图提示");
  view->CloseToolTip();
  EXPECT_EQ(root->GetControlCount(), before);
  EXPECT_EQ(view->GetViewRoot(), nullptr);
  // After closing, the tip has no layout left and showing it must do nothing. Closing does not
  // delete the object either; the test still owns it.
  view->ShowToolTip(label);
  delete view;
}
