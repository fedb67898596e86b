#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KivWndTestSupport.h"
#include "WindowTestSupport.h"
#include "kivlib/basic/AniBoxUI.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/KivBitmap.h"

using namespace KivLib;
using kivtest::FakeTimers;
using kivtest::PixelAt;
using kivtest::TestContainer;
using kivtest::TestWindow;

namespace {

BYTE Red(DWORD pixel) { return BYTE(pixel >> 16); }
BYTE Green(DWORD pixel) { return BYTE(pixel >> 8); }
BYTE Blue(DWORD pixel) { return BYTE(pixel); }

// A 200 x 100 window over a root container; the window hears the manager's notifications from its
// creation on.
class PaintPasses : public testing::Test {
 protected:
  void SetUp() override {
    root = new TestContainer;
    root->SetName(L"root");
    window = std::make_unique<TestWindow>(root);
    manager = window->GetPaintManager();
    // Registered before the window opens: the WM_SIZE of its creation already lays it out and
    // paints it once.
    manager->AddNotifier(window.get());
    ASSERT_TRUE(window->Open());
  }
  int LayoutNotifications() const {
    int count = 0;
    for (const tagUINOTIFY& notify : window->notifications) count += notify.code == UINOTIFY_LAYOUTINITED;
    return count;
  }
  // An opaque image of one colour, cached under the name in the window's resources.
  void AddSolidImage(const wchar_t* name, DWORD color) {
    CKivBitmap* image = new CKivBitmap;
    ASSERT_TRUE(image->CreateMemBitmap(nullptr, 8, 8, true, 255));
    image->FillColor(color, false);
    ASSERT_TRUE(window->GetResourceManager()->AddImage(image, name));
  }

  TestContainer* root = nullptr;
  std::unique_ptr<TestWindow> window;
  CPaintManager* manager = nullptr;
};

}  // namespace

TEST_F(PaintPasses, AZeroWidthFullPaintAnswersFalseAfterThePrePaintHook) {
  manager->NeedUpdatePos();
  EXPECT_FALSE(manager->OnPaint(manager->GetAlphaDC(), RECT{10, 10, 10, 50}, true));
  EXPECT_FALSE(manager->IsNeedUpdatePos());
}

TEST_F(PaintPasses, EmptyRepaintRectanglesAreRefused) {
  manager->NeedUpdatePos();
  const RECT empty[] = {{0, 0, 0, 100}, {10, 10, 10, 50}, {10, 50, 30, 50}, {30, 10, 10, 50}};
  for (const RECT& rc : empty) EXPECT_FALSE(manager->InvalidateRect(window->GetHWND(), &rc, FALSE));
  EXPECT_TRUE(manager->IsNeedUpdatePos());
  EXPECT_TRUE(manager->Invalidate());
  EXPECT_FALSE(manager->IsNeedUpdatePos());
}

TEST_F(PaintPasses, TheFirstPaintLaysOutAndNotifiesOnce) {
  // The window's creation painted it first.
  EXPECT_TRUE(manager->IsLayoutInited());
  ASSERT_EQ(LayoutNotifications(), 1);
  ASSERT_TRUE(manager->Invalidate());
  ASSERT_TRUE(manager->Invalidate(RECT{0, 0, 50, 50}));
  EXPECT_EQ(LayoutNotifications(), 1);
  for (const tagUINOTIFY& notify : window->notifications) {
    if (notify.code == UINOTIFY_LAYOUTINITED) {
      EXPECT_EQ(notify.sender, root);
    }
  }
  const RECT laid = root->GetRect();
  EXPECT_EQ(laid.right, 200);
  EXPECT_EQ(laid.bottom, 100);
}

TEST_F(PaintPasses, BackImageAndBackColourFollowTheFirstPaintSwitch) {
  AddSolidImage(L"blue", 0xFF0000FF);
  struct Case {
    bool firstPaintImage;
    bool blendColor;
    DWORD color;
    bool blueSeen;
    bool greenSeen;
  } cases[] = {
      {true, false, 0xFF00FF00, false, true},   // the colour replaces the image
      {true, true, 0x8000FF00, true, true},     // the colour blends over the image
      {false, false, 0xFF00FF00, true, false},  // the image lies over the colour
  };
  for (const Case& c : cases) {
    manager->SetBackImage(L"blue");
    manager->SetBackColor(c.color);
    manager->EnableFirstPaintBackImage(c.firstPaintImage);
    manager->EnableAlphaBlendBackColor(c.blendColor);
    manager->NeedPaintBack();
    ASSERT_TRUE(manager->Invalidate());
    const DWORD back = PixelAt(*manager->GetAlphaBackDC(), 100, 50);
    EXPECT_EQ(Blue(back) != 0, c.blueSeen) << std::hex << back;
    EXPECT_EQ(Green(back) != 0, c.greenSeen) << std::hex << back;
  }
}

TEST_F(PaintPasses, AVerticalThreeColourBackGradientMeetsAtTheMiddleOfTheInsetRectangle) {
  manager->SetBackColor(0xFFFF0000);
  manager->SetBackColor2(0xFF00FF00);
  manager->SetBackColor3(0xFF0000FF);
  manager->SetBackColorGradientType(L"vertical");
  manager->SetBackMargin(0, 10, 0, 0);
  ASSERT_TRUE(manager->Invalidate());
  const CMemDC& back = *manager->GetAlphaBackDC();
  EXPECT_EQ(PixelAt(back, 100, 5), 0u);  // the margin stays clear
  // (10 + 100) / 2 = 55: red only above it, blue only from it on.
  for (int y = 10; y < 55; ++y) EXPECT_EQ(Blue(PixelAt(back, 100, y)), 0) << "row " << y;
  for (int y = 55; y < 100; ++y) EXPECT_EQ(Red(PixelAt(back, 100, y)), 0) << "row " << y;
}

TEST_F(PaintPasses, ForePixelsOutsideTheSurfaceAreZero) {
  root->SetBkColor(0xFF204060);
  ASSERT_TRUE(manager->Invalidate());
  EXPECT_EQ(manager->GetForePixel(POINT{199, 99}), 0xFF204060u);
  EXPECT_EQ(manager->GetForePixel(POINT{200, 50}), 0u);
  EXPECT_EQ(manager->GetForePixel(POINT{50, 100}), 0u);
}

TEST_F(PaintPasses, BackRoundWinsOnTheBackLayerAndWindowRoundShapesTheFore) {
  manager->SetBackColor(0xFF102030);
  root->SetBkColor(0xFF204060);
  manager->EnableBackRound(true);
  manager->SetBackRoundRadius(2);
  manager->EnableWindowRound(true);
  manager->SetWindowRoundRadius(30);
  ASSERT_TRUE(manager->Invalidate());
  // (5, 5) lies well outside a 30-pixel corner and clear of a 2-pixel one.
  EXPECT_EQ(PixelAt(*manager->GetAlphaBackDC(), 5, 5), 0xFF102030u);
  EXPECT_EQ(PixelAt(*manager->GetAlphaForeDC(), 5, 5), 0u);
  EXPECT_EQ(PixelAt(*manager->GetAlphaForeDC(), 40, 40), 0xFF204060u);
}

TEST_F(PaintPasses, AnimationTicksAdvanceEveryVisibleAnimatedBox) {
  FakeTimers timers;
  // Three frames stacked in one image, one paint data entry each.
  CKivBitmap* frames = new CKivBitmap;
  ASSERT_TRUE(frames->CreateMemBitmap(nullptr, 8, 24, true, 255));
  for (int i = 0; i < 3; ++i) {
    tagBMPPAINT* frame = frames->AddPaintData(std::to_wstring(i).c_str());
    ASSERT_NE(frame, nullptr);
    frame->rcSource = RECT{0, 8 * i, 8, 8 * i + 8};
  }
  ASSERT_TRUE(window->GetResourceManager()->AddImage(frames, L"frames"));
  CAniBoxUI* box = root->Add(new CAniBoxUI);
  manager->InitControls(box, root);
  ASSERT_TRUE(manager->Invalidate());
  box->SetRect({10, 10, 30, 30});
  box->SetAniFile(L"@frames");
  RECT changed = {};
  EXPECT_FALSE(manager->OnAniUpdatePaint(manager->GetAlphaDC(), changed, true));

  ASSERT_TRUE(box->StartAni());
  for (UINT tick = 1; tick <= 2; ++tick) {
    EXPECT_TRUE(manager->OnAniUpdatePaint(manager->GetAlphaDC(), changed, true));
    EXPECT_EQ(box->GetFrameIndex(), tick);
  }
  EXPECT_EQ(changed.left, 10);
  EXPECT_EQ(changed.bottom, 30);

  box->SetVisible(false);
  EXPECT_FALSE(manager->OnAniUpdatePaint(manager->GetAlphaDC(), changed, true));
  EXPECT_EQ(box->GetFrameIndex(), 2u);
}

TEST_F(PaintPasses, ThePostPaintListHoldsEachControlOnce) {
  CControlUI* a = root->Add(new CControlUI);
  CControlUI* b = root->Add(new CControlUI);
  EXPECT_TRUE(manager->AddPostPaint(a));
  EXPECT_TRUE(manager->AddPostPaint(a));
  EXPECT_TRUE(manager->AddPostPaint(b));
  EXPECT_EQ(manager->GetPostPaintCount(), 2);
  EXPECT_TRUE(manager->SetPostPaintIndex(b, 0));
  EXPECT_FALSE(manager->SetPostPaintIndex(a, 5));
  EXPECT_EQ(manager->GetPostPaintCount(), 1);
  EXPECT_TRUE(manager->RemovePostPaint(b));
  EXPECT_FALSE(manager->RemovePostPaint(b));
}

// A control in the post-paint list (a panel resized with its frame drawn over the window) that
// goes before the release leaves the list: the next paint does not draw through it.
TEST_F(PaintPasses, AControlThatGoesLeavesThePostPaintList) {
  CControlUI* kept = root->Add(new CControlUI);
  CControlUI* gone = root->Add(new CControlUI);
  root->SetManager(manager, window->GetResourceManager());
  ASSERT_TRUE(manager->AddPostPaint(gone));
  ASSERT_TRUE(manager->AddPostPaint(kept));
  root->Destroy(gone);
  EXPECT_EQ(manager->GetPostPaintCount(), 1);
  EXPECT_TRUE(manager->Invalidate());
  EXPECT_TRUE(manager->RemovePostPaint(kept));
}

// A repaint copies the back layer as the first one blended it, as long as the layer and its alpha
// stay; a new alpha or a repainted back layer must show at once, in whole and partial repaints.
TEST_F(PaintPasses, RepaintsLayTheBackLayerAnewOnceItOrItsAlphaChanges) {
  manager->SetBackColor(0xFF4080C0);
  manager->SetBackAlpha(200);
  root->SetBkColor(0x00000000);
  manager->NeedPaintBack();
  const auto picture = [this] {
    const CMemDC& alpha = *manager->GetAlphaDC();
    std::vector<DWORD> pixels;
    for (int y = 0; y < 100; y += 7)
      for (int x = 0; x < 200; x += 7) pixels.push_back(PixelAt(alpha, x, y));
    return pixels;
  };
  ASSERT_TRUE(manager->Invalidate());
  const std::vector<DWORD> first = picture();
  const DWORD middle = PixelAt(*manager->GetAlphaDC(), 100, 80);
  EXPECT_NEAR(int(first[0] >> 24), 200, 1);
  ASSERT_TRUE(manager->Invalidate());
  EXPECT_EQ(picture(), first);
  ASSERT_TRUE(manager->Invalidate(RECT{20, 10, 120, 60}));
  EXPECT_EQ(picture(), first);

  manager->SetBackAlpha(100);
  ASSERT_TRUE(manager->Invalidate(RECT{0, 0, 50, 50}));
  EXPECT_NEAR(int(PixelAt(*manager->GetAlphaDC(), 10, 10) >> 24), 100, 1);
  EXPECT_EQ(PixelAt(*manager->GetAlphaDC(), 100, 80), middle);  // not repainted
  ASSERT_TRUE(manager->Invalidate());
  EXPECT_EQ(PixelAt(*manager->GetAlphaDC(), 100, 80), PixelAt(*manager->GetAlphaDC(), 10, 10));

  manager->SetBackColor(0xFFC08040);
  manager->SetBackAlpha(255);
  manager->NeedPaintBack();
  ASSERT_TRUE(manager->Invalidate());
  EXPECT_EQ(PixelAt(*manager->GetAlphaDC(), 100, 80), 0xFFC08040u);
  ASSERT_TRUE(manager->Invalidate(RECT{0, 0, 50, 50}));
  EXPECT_EQ(PixelAt(*manager->GetAlphaDC(), 10, 10), 0xFFC08040u);
}
