/*
 * Drives the painting of a real window, either by handing it WM_PAINT with a paint kind in wParam
 * and a control in lParam, or by invalidating through its paint manager. The recording window
 * notes a handler's kind and then runs the library's own handler, so the tests can check both the
 * kinds that ran and the pixels left in the manager's alpha surface. The fixture shows the window
 * and repaints it once before a test starts.
 */
#include <gtest/gtest.h>

#include <set>

#include "KivWndTestSupport.h"
#include "WindowTestSupport.h"

using namespace KivLib;
using kivtest::HiddenMsimg32;
using kivtest::PixelAt;
using kivtest::TestContainer;
using kivtest::TestWindow;

namespace {

// Records which paint handlers ran, by paint kind.
class PaintRecordingWindow : public TestWindow {
 public:
  using TestWindow::TestWindow;
  LRESULT OnPaint() override {
    ran.insert(UIPAINT_NORMAL);
    return CKivWnd::OnPaint();
  }
  LRESULT OnAlphaPaint() override {
    ran.insert(UIPAINT_ALPHA);
    return CKivWnd::OnAlphaPaint();
  }
  LRESULT OnAniUpdatePaint() override {
    ran.insert(UIPAINT_ANIUPDATE);
    return CKivWnd::OnAniUpdatePaint();
  }
  LRESULT OnAnimatePaint() override {
    ran.insert(UIPAINT_ANIMATE);
    return CKivWnd::OnAnimatePaint();
  }
  LRESULT OnCaretPaint(CControlUI* control) override {
    ran.insert(UIPAINT_CARET);
    return CKivWnd::OnCaretPaint(control);
  }
  LRESULT OnControlUpdatePaint(CControlUI* control) override {
    ran.insert(UIPAINT_CONTROLUPDATE);
    return CKivWnd::OnControlUpdatePaint(control);
  }
  // A set hides the order and the number of runs, so clear it right before the action to be
  // measured.
  std::set<WPARAM> ran;
};

// A control that asks for a caret frame while it is being painted.
class BlinkWhilePainting : public CControlUI {
 public:
  // Makes a nested paint call while the outer paint is still running. The window pointer stays
  // null until a test sets it, and until then painting does nothing.
  void PaintStatus(CMemDC*, const RECT&, bool) override {
    if (window) window->HandleMessage(WM_PAINT, UIPAINT_CARET, reinterpret_cast<LPARAM>(this));
  }
  CKivWnd* window = nullptr;
};

class WindowPaint : public testing::Test {
 protected:
  void SetUp() override {
    root = new TestContainer;
    root->SetBkColor(0xFF336699);
    window = std::make_unique<PaintRecordingWindow>(root);
    ASSERT_TRUE(window->Open());
    ::ShowWindow(window->GetHWND(), SW_SHOWNOACTIVATE);
    manager = window->GetPaintManager();
    ASSERT_TRUE(manager->Invalidate());
    // Showing the window and the first repaint run handlers of their own, which would otherwise
    // count in the tests.
    window->ran.clear();
  }

  // Handed to the window's constructor and not deleted by the fixture.
  TestContainer* root = nullptr;
  std::unique_ptr<PaintRecordingWindow> window;
  CPaintManager* manager = nullptr;
};

}  // namespace

TEST_F(WindowPaint, EmptyInvalidateRectanglesDrawNothing) {
  CMemDC* alpha = manager->GetAlphaDC();
  // Both rectangles have equal left and right edges, so they are empty although their heights are
  // 100 and 40.
  for (const RECT& rc : {RECT{0, 0, 0, 100}, RECT{10, 10, 10, 50}}) {
    // The marker colour fills the surface, so drawing at a probed point would replace it. The
    // point 10,10 is the corner of the second rectangle.
    alpha->FlushBitmap(0x12345678);
    manager->Invalidate(root, rc);
    EXPECT_EQ(window->OnAlphaPaint(), 0);
    ::ValidateRect(window->GetHWND(), nullptr);
    EXPECT_EQ(window->OnPaint(), 0);
    EXPECT_EQ(PixelAt(*alpha, 100, 50), 0x12345678u);
    EXPECT_EQ(PixelAt(*alpha, 10, 10), 0x12345678u);
  }
}

// The nested caret request arrives while the control update is painting, and only the update is
// recorded. The same message sent again outside a paint does reach the caret handler, so the drop
// depends on the paint in progress and not on the message.
TEST_F(WindowPaint, ACaretFrameAskedForDuringAControlUpdateIsDropped) {
  auto* blinker = root->Add(new BlinkWhilePainting);
  blinker->window = window.get();
  manager->InitControls(blinker, root);
  blinker->SetRect({10, 10, 50, 50});
  ASSERT_TRUE(manager->Invalidate(blinker));
  EXPECT_EQ(window->ran, std::set<WPARAM>{UIPAINT_CONTROLUPDATE});

  window->ran.clear();
  window->HandleMessage(WM_PAINT, UIPAINT_CARET, reinterpret_cast<LPARAM>(blinker));
  EXPECT_EQ(window->ran, std::set<WPARAM>{UIPAINT_CARET});
}

TEST_F(WindowPaint, TheAnimationLockLetsOnlyAnimationKindsThrough) {
  struct Case {
    bool locked;
    std::set<WPARAM> expected;
  } cases[] = {
      {true, {UIPAINT_ANIUPDATE, UIPAINT_ANIMATE}},
      {false,
       {UIPAINT_NORMAL, UIPAINT_ALPHA, UIPAINT_CARET, UIPAINT_ANIUPDATE, UIPAINT_CONTROLUPDATE,
        UIPAINT_ANIMATE}},
  };
  for (const Case& c : cases) {
    window->ran.clear();
    if (c.locked) window->BeginAniPaint();
    // Relies on the paint kinds being consecutive values with the normal kind first and the
    // animate kind last. The root goes along as the control that the caret and control update
    // kinds need.
    for (WPARAM kind = UIPAINT_NORMAL; kind <= UIPAINT_ANIMATE; ++kind)
      window->HandleMessage(WM_PAINT, kind, reinterpret_cast<LPARAM>(root));
    // Also runs in the unlocked case, so ending without a matching begin has to leave painting
    // enabled.
    window->EndAniPaint();
    EXPECT_EQ(window->ran, c.expected) << "locked " << c.locked;
  }
  // A system paint dropped under the lock is still validated, or it would come back for ever.
  window->BeginAniPaint();
  ::InvalidateRect(window->GetHWND(), nullptr, FALSE);
  window->HandleMessage(WM_PAINT, UIPAINT_NORMAL, 0);
  window->EndAniPaint();
  EXPECT_FALSE(::GetUpdateRect(window->GetHWND(), nullptr, FALSE));
}

TEST_F(WindowPaint, WindowBitmapsTakeTheWindowsSize) {
  CKivBitmap small;
  // The target starts at 10 x 10 and comes back at 200 x 100, so a caller need not know the
  // window's size beforehand.
  ASSERT_TRUE(small.CreateMemBitmap(nullptr, 10, 10, true, 255));
  ASSERT_TRUE(window->GetWindowBitmap(&small, false));
  EXPECT_EQ(small.GetWidth(), 200);
  EXPECT_EQ(small.GetHeight(), 100);
  // 199,99 is the last pixel of a 200 x 100 image, so the far corner is covered as well.
  EXPECT_EQ(PixelAt(small, 199, 99), 0xFF336699u);

  CMemDC dc;
  ASSERT_TRUE(dc.Create(5, 5));
  ASSERT_TRUE(window->GetWindowBitmap(&dc, false));
  EXPECT_EQ(dc.GetWidth(), 200u);
  EXPECT_EQ(PixelAt(dc, 100, 50), 0xFF336699u);

  // A bare nullptr would fit more than one overload, so the casts pick the one under test.
  EXPECT_FALSE(window->GetWindowBitmap(static_cast<CKivBitmap*>(nullptr), false));
  EXPECT_FALSE(window->GetWindowBitmap(static_cast<HDC>(nullptr), false));
}

TEST_F(WindowPaint, WithoutAlphaBlendAnOrdinaryPaintStillEndsItsCycle) {
  window->EnableLayeredWindow(false);
  HiddenMsimg32 hidden;
  ::InvalidateRect(window->GetHWND(), nullptr, FALSE);
  ::SendMessageW(window->GetHWND(), WM_PAINT, UIPAINT_NORMAL, 0);
  EXPECT_TRUE(window->ran.count(UIPAINT_NORMAL));
  // An empty update region is the proof that the paint ended its cycle. If it stayed, Windows
  // would go on generating WM_PAINT.
  EXPECT_FALSE(::GetUpdateRect(window->GetHWND(), nullptr, FALSE));
}

TEST_F(WindowPaint, AnOrdinaryWindowsControlUpdateLeavesNothingToPaint) {
  window->EnableLayeredWindow(false);
  auto* child = root->Add(new CControlUI);
  manager->InitControls(child, root);
  child->SetRect({10, 10, 50, 50});
  child->SetBkColor(0xFFCC3300);
  // With a system paint pending and without one: the copy is made, and what the system still
  // wanted painted counts as painted.
  for (bool pending : {true, false}) {
    ::ValidateRect(window->GetHWND(), nullptr);
    // The region was validated just before, so the two rounds differ in nothing but this system
    // paint.
    if (pending) ::InvalidateRect(window->GetHWND(), nullptr, FALSE);
    window->ran.clear();
    ASSERT_TRUE(manager->Invalidate(child));
    // Comparing the whole set also shows that a pending system paint does not bring in an ordinary
    // paint.
    EXPECT_EQ(window->ran, std::set<WPARAM>{UIPAINT_CONTROLUPDATE}) << "pending " << pending;
    // 30,30 lies inside the child's rectangle from 10 to 50, so the child's colour must have
    // covered the root's there.
    EXPECT_EQ(PixelAt(*manager->GetAlphaDC(), 30, 30), 0xFFCC3300u) << "pending " << pending;
    EXPECT_FALSE(::GetUpdateRect(window->GetHWND(), nullptr, FALSE)) << "pending " << pending;
  }
}

TEST_F(WindowPaint, TheLayeredSwitchFollowsTheFlagIntoTheStyleAndTheManager) {
  window->EnableLayeredWindow(true);
  EXPECT_TRUE(window->IsLayeredWindow());
  EXPECT_TRUE(manager->IsLayeredWindow());
  // The kind recorded after the next invalidate tells which way the manager paints: alpha while
  // the window is layered, normal once the flag is off.
  window->ran.clear();
  ASSERT_TRUE(manager->Invalidate());
  EXPECT_EQ(window->ran, std::set<WPARAM>{UIPAINT_ALPHA});

  window->EnableLayeredWindow(false);
  EXPECT_FALSE(window->IsLayeredWindow());
  window->ran.clear();
  ASSERT_TRUE(manager->Invalidate());
  EXPECT_EQ(window->ran, std::set<WPARAM>{UIPAINT_NORMAL});
}

namespace {

// An ordinary window whose paint manager knows it from creation on, as the main frame's does.
class OrdinaryFromCreation : public PaintRecordingWindow {
 public:
  using PaintRecordingWindow::PaintRecordingWindow;
  LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override {
    // The answer is dropped. The manager is asked for the sake of the asking, and before the base
    // creation runs.
    GetPaintManager()->IsLayeredWindow();
    return PaintRecordingWindow::OnCreate(message, wParam, lParam, handled);
  }
};

}  // namespace

TEST(HiddenWindowPaint, AHiddenOrdinaryWindowRendersOnlyOnceShown) {
  auto* root = new TestContainer;
  root->SetBkColor(0xFF336699);
  OrdinaryFromCreation window(root);
  ASSERT_TRUE(window.Open());
  const HWND hwnd = window.GetHWND();
  ASSERT_FALSE(::IsWindowVisible(hwnd));
  CPaintManager* manager = window.GetPaintManager();
  ASSERT_FALSE(manager->IsLayeredWindow());
  CMemDC* alpha = manager->GetAlphaDC();
  // Without a real surface the zero pixels checked below would prove nothing.
  ASSERT_TRUE(alpha && alpha->GetBits());

  // The repaint request reaches the window, which leaves its surfaces as they were made.
  ASSERT_TRUE(manager->Invalidate());
  // Uses count and not the whole set, because the record was not cleared after opening and may
  // hold other kinds.
  EXPECT_TRUE(window.ran.count(UIPAINT_NORMAL));
  // First, middle and last pixel of the 200 x 100 client area, looked at in both the alpha surface
  // and the manager's fore pixels.
  for (const POINT& at : {POINT{0, 0}, POINT{100, 50}, POINT{199, 99}}) {
    EXPECT_EQ(PixelAt(*alpha, at.x, at.y), 0u) << at.x << "," << at.y;
    EXPECT_EQ(manager->GetForePixel(at), 0u) << at.x << "," << at.y;
  }

  // Showing it brings the system's paint, which renders the whole client area.
  ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  ::UpdateWindow(hwnd);
  for (const POINT& at : {POINT{0, 0}, POINT{100, 50}, POINT{199, 99}})
    EXPECT_EQ(PixelAt(*alpha, at.x, at.y), 0xFF336699u) << at.x << "," << at.y;
  EXPECT_FALSE(::GetUpdateRect(hwnd, nullptr, FALSE));
}
