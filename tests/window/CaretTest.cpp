/*
 * Drives a window's caret through its paint manager, with the clock and the timer calls replaced
 * so that blinking can be stepped by hand. The fixture opens a window holding one text box and
 * gives it a plain 2 by 16 caret; the tests then show the caret for that box and check its owner,
 * its timer, its pixels or its last paint time. Focus changes are sent as real window messages, so
 * they take the window's own route to the caret. The last test builds its own window, since it
 * compares two controls with different flags.
 */
#include <gtest/gtest.h>

#include "KivWndTestSupport.h"
#include "WindowTestSupport.h"
#include "kivlib/collection/TextBoxUI.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/CaretUI.h"

using namespace KivLib;
using kivtest::FakeTimers;
using kivtest::TestContainer;
using kivtest::TestWindow;

namespace {

// The time FakeTick reports. It outlives each test, so SetUp puts it back to 1000.
DWORD g_now = 1000;
DWORD WINAPI FakeTick() { return g_now; }

// A window whose text box owns the shown caret, with the injected clock and timers.
class Caret : public testing::Test {
 protected:
  void SetUp() override {
    CCaretUI::SetTickFunction(FakeTick);
    g_now = 1000;
    root = new TestContainer;
    text = root->Add(new CTextBoxUI);
    window = std::make_unique<TestWindow>(root);
    ASSERT_TRUE(window->Open());
    manager = window->GetPaintManager();
    ASSERT_TRUE(manager->Invalidate());
    text->SetRect({10, 10, 110, 40});
    caret = manager->CreateCaretUI();
    ASSERT_TRUE(caret->CreateCaret(nullptr, 2, 16));
    caret->SetPos(20, 15);
  }
  void TearDown() override { CCaretUI::SetTickFunction(nullptr); }

  // Declared before the window and so destroyed after it: the window still meets the fake timers
  // while it is torn down.
  FakeTimers timers;
  TestContainer* root = nullptr;
  CTextBoxUI* text = nullptr;
  std::unique_ptr<TestWindow> window;
  CPaintManager* manager = nullptr;
  CCaretUI* caret = nullptr;
};

}  // namespace

TEST_F(Caret, ShowingTwiceStartsTheBlinkTimerOnceAtTheSystemPeriod) {
  // Asking again hands back the existing caret, not a second one.
  EXPECT_EQ(manager->CreateCaretUI(), caret);
  EXPECT_TRUE(caret->ShowCaret(text));
  EXPECT_TRUE(caret->ShowCaret(text));
  ASSERT_EQ(timers.starts.size(), 1u);
  EXPECT_EQ(timers.starts[0].second, ::GetCaretBlinkTime());
  EXPECT_TRUE(manager->IsTimer(text, UICARET_TIMERID));
  EXPECT_FALSE(caret->ShowCaret(nullptr));
}

// A null name changes only the width and height; the bitmap handle and the image name of the
// earlier call survive. A name that no image has is refused.
TEST_F(Caret, ASizeWithoutANameKeepsTheImageCaret) {
  CKivBitmap* image = new CKivBitmap;
  ASSERT_TRUE(image->CreateMemBitmap(nullptr, 4, 4, true, 255));
  ASSERT_TRUE(window->GetResourceManager()->AddImage(image, L"caret"));
  ASSERT_TRUE(caret->CreateCaret(L"caret", 3, 10));
  const HBITMAP made = caret->GetImage();
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(caret->CreateCaret(nullptr, 2, 16));
  EXPECT_EQ(caret->GetImage(), made);
  EXPECT_STREQ(caret->GetImageName(), L"caret");
  EXPECT_EQ(caret->GetWidth(), 2);
  EXPECT_EQ(caret->GetHeight(), 16);
  EXPECT_FALSE(caret->CreateCaret(L"no-such-caret", 2, 16));
}

TEST_F(Caret, PaintingOutsideTheOwnersClientRectangleKeepsTheLastPaintTime) {
  ASSERT_TRUE(caret->ShowCaret(text));
  CMemDC* alpha = manager->GetAlphaDC();
  // The text box spans 10 to 110 across and 10 to 40 down, so this rectangle misses it on both
  // axes and the paint time stays at its initial 0.
  const RECT outside = {150, 50, 190, 90};
  caret->PaintCaret(alpha, &outside);
  EXPECT_EQ(caret->GetLastPaintTime(), 0u);

  // Cleared so that the pixels read below can only come from the caret.
  alpha->ClearBitmap();
  const RECT inside = {0, 0, 200, 100};
  caret->PaintCaret(alpha, &inside);
  EXPECT_EQ(caret->GetLastPaintTime(), 1000u);
  // At (20, 15) with a size of 2 by 16 the caret covers columns 20 and 21 and rows 15 to 30, so
  // this is its last pixel and column 22 is the first one outside.
  EXPECT_EQ(kivtest::PixelAt(*alpha, 21, 30), 0xFF000000u);
  EXPECT_EQ(kivtest::PixelAt(*alpha, 22, 30), 0u);
}

TEST_F(Caret, ABlinkFrameIsSkippedWhileNothingChangedWithinThePeriod) {
  ASSERT_TRUE(caret->ShowCaret(text));
  const RECT client = text->GetClientRect();
  CMemDC* alpha = manager->GetAlphaDC();
  // One millisecond later with the state unchanged, the frame is skipped. A whole blink period
  // later, or with a changed state, it is drawn.
  struct Case {
    DWORD later;
    bool paintedState;
    bool painted;
  } cases[] = {
      {1, true, false},
      {caret->GetBlinkTime(), true, true},
      {1, false, true},
  };
  for (const Case& c : cases) {
    // A frame whose state changed draws at 5000 and sets the last paint time.
    g_now = 5000;
    // Makes the frame count as changed, so it draws whatever time the previous case last painted
    // at.
    caret->SetPaintedState(false);
    ASSERT_TRUE(manager->OnCaretPaint(alpha, client, text, true));
    ASSERT_EQ(caret->GetLastPaintTime(), 5000u);

    g_now = 5000 + c.later;
    caret->SetPaintedState(c.paintedState);
    EXPECT_EQ(manager->OnCaretPaint(alpha, client, text, true), c.painted)
        << c.later << " " << c.paintedState;
  }
  // The caret belongs to the text box, so a paint on behalf of another control is refused.
  EXPECT_FALSE(manager->OnCaretPaint(alpha, client, root, true));
}

TEST_F(Caret, LosingTheWindowFocusHidesTheCaretAndStopsItsTimer) {
  ASSERT_TRUE(caret->ShowCaret(text));
  ::SendMessageW(window->GetHWND(), WM_KILLFOCUS, 0, 0);
  EXPECT_FALSE(caret->IsShown());
  EXPECT_FALSE(caret->IsCaretVisible());
  // Only the showing and the timer end; the owner is kept.
  EXPECT_EQ(caret->GetOwner(), text);
  EXPECT_FALSE(manager->IsTimer(text, UICARET_TIMERID));
  EXPECT_TRUE(timers.running.empty());
}

TEST_F(Caret, ADestroyedOwnerIsForgottenBeforeTheNextPaint) {
  // The box is now both the focus and the caret's owner, so a stale pointer in either role would
  // be met by the paint or the focus message below.
  manager->SetFocus(text, false);
  ASSERT_TRUE(caret->ShowCaret(text));
  root->Destroy(text);
  EXPECT_EQ(caret->GetOwner(), nullptr);
  EXPECT_FALSE(caret->IsCaretVisible());
  EXPECT_TRUE(manager->Invalidate());
  ::SendMessageW(window->GetHWND(), WM_KILLFOCUS, 0, 0);
  EXPECT_FALSE(caret->IsShown());
}

TEST(CaretFocus, TheWindowFocusShowsTheCaretForAFocusThatTakesIt) {
  struct CaretTaker : CTextBoxUI {
    // Marks the control as one that takes the caret when the window gains the focus; the plain
    // control does not report it.
    UINT GetFlags() const override { return UIFLAG_CARET; }
  };
  FakeTimers timers;
  auto* root = new TestContainer;
  CControlUI* plain = root->Add(new CControlUI);
  CControlUI* taker = root->Add(new CaretTaker);
  auto window = std::make_unique<TestWindow>(root);
  ASSERT_TRUE(window->Open());
  CPaintManager* manager = window->GetPaintManager();
  CCaretUI* caret = manager->CreateCaretUI();
  ASSERT_TRUE(caret->CreateCaret(nullptr, 2, 16));

  manager->SetFocus(plain, false);
  ::SendMessageW(window->GetHWND(), WM_SETFOCUS, 0, 0);
  EXPECT_FALSE(caret->IsShown());

  manager->SetFocus(taker, false);
  ::SendMessageW(window->GetHWND(), WM_SETFOCUS, 0, 0);
  EXPECT_TRUE(caret->IsShown());
  EXPECT_EQ(caret->GetOwner(), taker);
  EXPECT_TRUE(manager->IsTimer(taker, UICARET_TIMERID));
}
