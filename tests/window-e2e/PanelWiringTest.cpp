// Panels wired through a real window: float children placed under the parent's zoom and dragged
// by the paint manager's mouse messages, the wheel finding the nearest panel that can scroll, and
// a touch pan scrolling the panel under the finger.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kivlib/control/LinearPanelUI.h"
#include "kivlib/control/PanelUI.h"
#include "window/GestureTestSupport.h"
#include "window/KivWndTestSupport.h"

using namespace KivLib;
using kivtest::GestureRecorder;
using kivtest::TestWindow;

namespace {

LPARAM At(int x, int y) { return MAKELPARAM(WORD(x), WORD(y)); }

void ExpectRect(const RECT& rc, const RECT& expected, const char* what) {
  EXPECT_TRUE(::EqualRect(&rc, &expected))
      << what << ": " << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom;
}

// A 200 x 100 window whose root is a plain panel filled by a panel with a float margin of 10,
// holding one float child of 100 x 40 at float position 20, 10. The root hands the zoom down, so
// that the float parent's zoomed margin reads it as its parent's.
class FloatWiring : public testing::Test {
 protected:
  void SetUp() override {
    root = new CPanelUI;
    CPanelUI* holder = new CPanelUI;
    holder->SetAttribute(L"floatmargin", L"10,10,10,10");
    root->Add(holder);
    child = new CControlUI;
    child->SetAttribute(L"float", L"true");
    child->SetAttribute(L"floatpos", L"20,10,0,0");
    child->SetAttribute(L"width", L"100");
    child->SetAttribute(L"height", L"40");
    holder->Add(child);
    window = std::make_unique<TestWindow>(root);
    ASSERT_TRUE(window->Open());
    window->GetPaintManager()->AddNotifier(window.get());
    Layout({0, 0}, 0);
  }
  void Layout(SIZE zoom, UINT style) { root->SetRect({0, 0, 200, 100}, zoom, style); }
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageW(window->GetHWND(), message, wParam, lParam);
  }
  // The float drag notifications the window heard, in order.
  std::vector<UINT> DragCodes() const {
    std::vector<UINT> codes;
    for (const tagUINOTIFY& notify : window->notifications)
      if (notify.code >= UINOTIFY_FLOATDRAGBEGIN && notify.code <= UINOTIFY_FLOATDRAGEND)
        codes.push_back(notify.code);
    return codes;
  }

  CPanelUI* root = nullptr;
  CControlUI* child = nullptr;
  std::unique_ptr<TestWindow> window;
};

}  // namespace

TEST_F(FloatWiring, TheParentsZoomScalesTheFixedWidthOnlyUnderTheSizeStyle) {
  struct Case {
    const char* name;
    UINT style;
    int fixedWidth;
    RECT rect;
  };
  // The float position and the fixed size are placed at the parent's zoom whatever the style;
  // the style decides what the getters answer and whether the float margin grows too.
  const Case cases[] = {
      {"size and float margin", UIZOOM_SIZE | UIZOOM_FLOATMARGIN, 150, {45, 30, 195, 90}},
      {"none", 0, 100, {40, 25, 190, 85}},
  };
  for (const Case& c : cases) {
    // Twice: a second layout pass must not zoom the size once more.
    for (int pass = 0; pass < 2; ++pass) {
      Layout({150, 150}, c.style);
      EXPECT_EQ(child->GetFixedWidth(), c.fixedWidth) << c.name << ", pass " << pass;
      ExpectRect(child->GetRect(), c.rect, c.name);
    }
  }
}

TEST_F(FloatWiring, DraggingThroughTheWindowFollowsTheMoveAndRectTypes) {
  struct Case {
    const char* name;
    BYTE moveType;
    BYTE rectType;
    POINT to;
    RECT expected;
  };
  // The child starts at (30,20)-(130,60); the float client area is (10,10)-(190,90).
  const Case cases[] = {
      {"both, inside the float client area", 1, 2, {150, 70}, {90, 50, 190, 90}},
      {"horizontal keeps the top", 2, 1, {80, 70}, {60, 20, 160, 60}},
  };
  for (const Case& c : cases) {
    Layout({0, 0}, 0);
    child->SetAttribute(L"floatpos", L"20,10,0,0");
    Layout({0, 0}, 0);
    ExpectRect(child->GetRect(), {30, 20, 130, 60}, c.name);
    child->SetFloatMoveType(c.moveType);
    child->SetFloatMoveRectType(c.rectType);
    window->notifications.clear();

    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(50, 40));
    Send(WM_MOUSEMOVE, MK_LBUTTON, At(c.to.x, c.to.y));
    ExpectRect(child->GetRect(), c.expected, c.name);
    Send(WM_LBUTTONUP, 0, At(c.to.x, c.to.y));
    // The release lays the parent out again; the child stays where it was dropped.
    ExpectRect(child->GetRect(), c.expected, c.name);
    EXPECT_EQ(DragCodes(), (std::vector<UINT>{UINOTIFY_FLOATDRAGBEGIN, UINOTIFY_FLOATDRAGMOVING,
                                              UINOTIFY_FLOATDRAGMOVED, UINOTIFY_FLOATDRAGEND}))
        << c.name;
  }
}

namespace {

// Records the events it receives with their senders.
class RecordingPanel : public CVertiPanelUI {
 public:
  bool Event(tagUIEVENT& event) override {
    events.push_back({event.type, event.sender});
    return CVertiPanelUI::Event(event);
  }
  // The senders of the wheel events among them.
  std::vector<CControlUI*> Wheels() const {
    std::vector<CControlUI*> senders;
    for (const auto& [type, sender] : events)
      if (type == UIEVENT_SCROLLWHEEL) senders.push_back(sender);
    return senders;
  }
  std::vector<std::pair<int, CControlUI*>> events;
};

// A 200 x 100 window: a vertical root with a vertical bar holds a 300-high inner panel (with a
// bar of its own when asked, which has nothing to scroll) that holds a 50-high plain control.
class ScrollWiring : public testing::Test {
 protected:
  void Build(bool innerBar) {
    root = new RecordingPanel;
    root->SetAttribute(L"vscrollbar", L"true");
    inner = new RecordingPanel;
    inner->SetAttribute(L"height", L"300");
    if (innerBar) inner->SetAttribute(L"vscrollbar", L"true");
    leaf = new CControlUI;
    leaf->SetAttribute(L"height", L"50");
    inner->Add(leaf);
    root->Add(inner);
    window = std::make_unique<TestWindow>(root);
    ASSERT_TRUE(window->Open());
    root->SetRect({0, 0, 200, 100});
    ASSERT_EQ(root->GetScrollRange().cy, 200);
    ASSERT_EQ(inner->GetScrollRange().cy, 0);
  }
  POINT Screen(int x, int y) const {
    POINT point = {x, y};
    ::ClientToScreen(window->GetHWND(), &point);
    return point;
  }

  RecordingPanel* root = nullptr;
  RecordingPanel* inner = nullptr;
  CControlUI* leaf = nullptr;
  std::unique_ptr<TestWindow> window;
};

}  // namespace

TEST_F(ScrollWiring, TheWheelOverAPlainControlScrollsTheNearestPanelWithARange) {
  ASSERT_NO_FATAL_FAILURE(Build(true));
  const POINT over = Screen(20, 20);
  ::SendMessageW(window->GetHWND(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), At(over.x, over.y));
  ASSERT_EQ(root->Wheels().size(), 1u);
  EXPECT_EQ(root->Wheels()[0], nullptr);
  EXPECT_TRUE(inner->Wheels().empty());
  EXPECT_GT(root->GetScrollPos().cy, 0);
  EXPECT_EQ(leaf->GetRect().top, -root->GetScrollPos().cy);
}

TEST_F(ScrollWiring, APanMovesThePanelAndAddsUpTheOvershoot) {
  ASSERT_NO_FATAL_FAILURE(Build(false));
  GestureRecorder recorder;
  const CPaintManager::GestureFunctions recorders = GestureRecorder::All();
  CPaintManager::SetGestureFunctions(&recorders);
  LRESULT result = 0;
  auto gesture = [&](DWORD id, DWORD flags, POINT client) {
    const POINT screen = Screen(client.x, client.y);
    recorder.info.dwID = id;
    recorder.info.dwFlags = flags;
    recorder.info.ptsLocation = {SHORT(screen.x), SHORT(screen.y)};
    return window->GetPaintManager()->HandleMessage(WM_GESTURE, 0, 1, result);
  };
  ASSERT_TRUE(gesture(GID_BEGIN, 0, {100, 60}));
  ASSERT_TRUE(gesture(GID_PAN, GF_BEGIN, {100, 60}));
  // The finger moves up by 30: the content follows it.
  ASSERT_TRUE(gesture(GID_PAN, 0, {100, 30}));
  EXPECT_EQ(root->GetScrollPos().cy, 30);
  EXPECT_EQ(inner->GetRect().top, -30);
  EXPECT_TRUE(recorder.overshoots.empty());

  // Down by 80 and left by 10: 50 past the top, and the 10 across, where no bar takes them.
  ASSERT_TRUE(gesture(GID_PAN, 0, {90, 110}));
  EXPECT_EQ(root->GetScrollPos().cy, 0);
  EXPECT_EQ(inner->GetRect().top, 0);
  ASSERT_EQ(recorder.overshoots.size(), 1u);
  EXPECT_EQ(recorder.overshoots[0].x, -10);
  EXPECT_EQ(recorder.overshoots[0].y, -50);
  // Another 20 down adds to it.
  ASSERT_TRUE(gesture(GID_PAN, 0, {90, 130}));
  ASSERT_EQ(recorder.overshoots.size(), 2u);
  EXPECT_EQ(recorder.overshoots[1].x, -10);
  EXPECT_EQ(recorder.overshoots[1].y, -70);
  // The end of the pan starts the overshoot afresh.
  ASSERT_TRUE(gesture(GID_PAN, GF_END, {90, 130}));
  EXPECT_EQ(recorder.overshoots.size(), 2u);
}
