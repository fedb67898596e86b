/*
 * Checks the animated box, which shows the frames of a resource image or plays a GIF, and the
 * animated button, which turns its icon in steps once the mouse enters. The box tests put a
 * control into a window whose resources and folder hold small pictures of known colours, drive its
 * ticks by hand and read back pixels and state. Painting is part of that drive, because a running
 * box moves to its next frame when it is painted. A box runs either on the period the window
 * shares or on a timer of its own, and the stepping helper covers both.
 */
#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "basic/ButtonTestSupport.h"
#include "core/ResourceTestSupport.h"
#include "kivlib/basic/AniBoxUI.h"
#include "kivlib/basic/AniButtonUI.h"
#include "kivlib/core/ControlFactory.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/GifPlayer.h"
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/MemDC.h"
#include "support/EventWait.h"
#include "window/WindowTestSupport.h"
#include "window-cores/ImageFixtures.h"

using namespace KivLib;
using kivtest::ControlWindowTest;

namespace {

// The threads of this process.
int ThreadCount() {
  // A thread snapshot covers the whole system whatever process id is passed, so the loop has to
  // pick out this process's threads by their owner.
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  // -1 cannot be mistaken for a count, since a running process has at least one thread.
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 entry = {};
  // Thread32First fails unless dwSize holds the structure's size beforehand.
  entry.dwSize = sizeof(entry);
  int count = 0;
  for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry))
    count += entry.th32OwnerProcessID == ::GetCurrentProcessId();
  ::CloseHandle(snapshot);
  return count;
}

// A small animation of three solid frames.
std::string ThreeFrameGif() {
  kivtest::GifRecipe recipe;
  recipe.width = 6;
  recipe.height = 4;
  recipe.globalTable = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  // The loop number is the palette index, so the frames come out red, green and blue and the white
  // entry stays unused. The 2 is the delay in hundredths of a second, 20 ms a frame.
  for (uint8_t i = 0; i < 3; ++i) recipe.frames.push_back(kivtest::SolidFrame(6, 4, i, 2));
  return kivtest::MakeGif(recipe);
}

// Animation boxes in a window whose resources hold "frames" (three frames stacked in one image,
// red, green and blue) and whose folder holds a GIF file.
class AniBox : public ControlWindowTest {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on both the
  // GIF file and the image of frames being there.
  void SetUp() override {
    ControlWindowTest::SetUp();
    ASSERT_TRUE(kivtest::WriteBytes(folder / L"Anim.GIF", ThreeFrameGif()));
    Resources()->SetResourcePath(folder.Path().c_str());
    CKivBitmap* frames = new CKivBitmap;
    ASSERT_TRUE(frames->CreateMemBitmap(nullptr, 8, 24, true, 255));
    const DWORD colors[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (int i = 0; i < 3; ++i) {
      frames->FillColor(0, 8 * i, 8, 8, colors[i], false);
      tagBMPPAINT* frame = frames->AddPaintData(std::to_wstring(i).c_str());
      ASSERT_NE(frame, nullptr);
      // Right and bottom are exclusive, as usual for a RECT: frame 1 covers rows 8 to 15 and frame
      // 2 begins at 16, so no frame shows a row of its neighbour.
      frame->rcSource = RECT{0, 8 * i, 8, 8 * i + 8};
    }
    ASSERT_TRUE(Resources()->AddImage(frames, L"frames"));
    ASSERT_TRUE(Manager()->Invalidate());
  }
  CAniBoxUI* Make(std::vector<std::pair<const wchar_t*, const wchar_t*>> attributes) {
    auto* box = new CAniBoxUI;
    for (const auto& attribute : attributes) box->SaveAttribute(attribute.first, attribute.second);
    // The box is 20 x 20 with its centre at (20, 20), the pixel that PaintedCentre reads. Moving
    // the rectangle means moving that pixel too.
    return Place(box, RECT{10, 10, 30, 30});
  }
  DWORD PaintedCentre(CControlUI* control) {
    // This is more than a look at the box: on a running one the paint also advances the frame, and
    // on one with autostart the first paint starts the animation.
    kivtest::TextSurface surface(60, 60);
    control->Paint(&surface, RECT{0, 0, 60, 60}, true, nullptr);
    return surface.At(20, 20);
  }
  // One tick of the box's timer and the repaint that follows it.
  void Step(CAniBoxUI* box) {
    // A box on the shared period has no timer of its own to tick, so the manager's animation pass
    // stands for both tick and repaint. With its own timer the box gets the tick first and the
    // paint after it.
    if (box->IsWindowAniTimer()) {
      RECT changed = {};
      Manager()->OnAniUpdatePaint(Manager()->GetAlphaDC(), changed, true);
      return;
    }
    Tick(box, 1, UITIMER_ANIBOX);
    PaintedCentre(box);
  }

  kivtest::ScratchFolder folder;
};

// The 10 asked for is raised to the lower bound of 40, while 300 lies above it and is kept. The
// box has two class names, so index 2 is past the end and gives null.
TEST_F(AniBox, IsClass12AndKeepsItsDelayAtLeast40) {
  CAniBoxUI* box = Make({{L"delaytime", L"10"}});
  EXPECT_EQ(box->GetClassID(), UICLASSID_ANIBOX);
  EXPECT_TRUE(box->IsClassID(12));
  EXPECT_STREQ(box->GetClass(0), L"AniBox");
  EXPECT_STREQ(box->GetClass(1), L"Control");
  EXPECT_EQ(box->GetClass(2), nullptr);
  EXPECT_EQ(box->GetInterface(L"AniBox"), box);
  EXPECT_EQ(box->GetInterface(L"Control"), box);
  EXPECT_EQ(box->GetInterface(L"Button"), nullptr);
  EXPECT_EQ(box->GetAniDelayTime(), 40u);
  box->SetAttribute(L"delaytime", L"300");
  EXPECT_EQ(box->GetAniDelayTime(), 300u);
}

// The shared period starts at 150. The box asking for 200 lifts it to 200, and the one asking for
// 100 leaves it there instead of lowering it.
TEST_F(AniBox, ASlowerBoxRaisesTheSharedPeriodAndAFasterOneLeavesIt) {
  EXPECT_EQ(Manager()->GetAniTimerCurElapse(), 150u);
  CAniBoxUI* slow = Make({{L"delaytime", L"200"}, {L"image", L"@frames"}});
  ASSERT_TRUE(slow->StartAni());
  EXPECT_EQ(Manager()->GetAniTimerCurElapse(), 200u);
  CAniBoxUI* fast = Make({{L"delaytime", L"100"}, {L"image", L"@frames"}});
  ASSERT_TRUE(fast->StartAni());
  EXPECT_EQ(Manager()->GetAniTimerCurElapse(), 200u);
  // Starting twice registers once.
  EXPECT_FALSE(fast->StartAni());
}

// The three frames are painted on ticks 1 to 3, so the wrap on tick 4 counts the first loop and
// the wrap on tick 7 the second. On the shared period the box stops within tick 7; on its own
// timer it stops on tick 8.
TEST_F(AniBox, LoopsEndOnTheCountingTickOrTheOneAfterIt) {
  const struct {
    const wchar_t* windowTimer;
    int stopTick;
  } cases[] = {{L"true", 7}, {L"false", 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.windowTimer);
    root->RemoveAll(true);
    CAniBoxUI* box = Make({{L"timertype", c.windowTimer}, {L"loop", L"2"}, {L"image", L"@frames"}});
    ASSERT_TRUE(box->StartAni());
    EXPECT_EQ(Manager()->IsTimer(box, UITIMER_ANIBOX), ::wcscmp(c.windowTimer, L"false") == 0);
    int stoppedAt = 0;
    // Ten ticks reach past both expected ends. A box that did not stop would leave stoppedAt at 0,
    // which matches neither case.
    for (int tick = 1; tick <= 10 && !stoppedAt; ++tick) {
      Step(box);
      if (!box->IsRunning()) stoppedAt = tick;
    }
    EXPECT_EQ(stoppedAt, c.stopTick);
    EXPECT_EQ(box->GetLoopsDone(), 2u);
    EXPECT_FALSE(Manager()->IsTimer(box, UITIMER_ANIBOX));
    // Stopped, the box shows its first frame.
    EXPECT_EQ(PaintedCentre(box), 0xFFFF0000u);
  }
}

TEST_F(AniBox, RunningFramesAdvanceWithEveryPaint) {
  CAniBoxUI* box = Make({{L"image", L"@frames"}});
  // A box that is not running stays on its first frame when painted, so this paint does not use up
  // the red that the list below begins with.
  EXPECT_EQ(PaintedCentre(box), 0xFFFF0000u);
  ASSERT_TRUE(box->StartAni());
  const DWORD expected[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  for (DWORD color : expected) EXPECT_EQ(PaintedCentre(box), color);
  // Without a loop count the index wraps on the next tick.
  Step(box);
  // Three paints left the index past the last frame. The step's tick wraps it to 0 and the repaint
  // in the same step moves it on to 1.
  EXPECT_EQ(box->GetFrameIndex(), 1u);
}

TEST_F(AniBox, HidingStopsAndShowingRestartsFromLoopZero) {
  CAniBoxUI* box =
      Make({{L"loop", L"5"}, {L"timertype", L"false"}, {L"autostart", L"true"}, {L"image", L"@frames"}});
  // An auto-started box starts on its first paint.
  EXPECT_FALSE(box->IsRunning());
  PaintedCentre(box);
  ASSERT_TRUE(box->IsRunning());
  // Four steps complete one round of three frames but not two. The count of 1 is needed so that
  // its return to 0 after the restart can be seen.
  for (int tick = 0; tick < 4; ++tick) Step(box);
  ASSERT_EQ(box->GetLoopsDone(), 1u);
  box->SetVisible(false);
  EXPECT_FALSE(box->IsRunning());
  EXPECT_FALSE(Manager()->IsTimer(box, UITIMER_ANIBOX));
  box->SetVisible(true);
  EXPECT_TRUE(box->IsRunning());
  EXPECT_EQ(box->GetLoopsDone(), 0u);
  EXPECT_TRUE(Manager()->IsTimer(box, UITIMER_ANIBOX));
  // Internal visibility is a separate switch, and turning it off has to stop the box just as
  // SetVisible does.
  box->SetInternalVisible(false);
  EXPECT_FALSE(box->IsRunning());
}

TEST_F(AniBox, AGifResourceImageIsPlayedByThePlayerUnderItsLowerCasedName) {
  ASSERT_NE(Resources()->AddImage(L"Anim.GIF"), nullptr);
  CAniBoxUI* box = Make({{L"image", L"@Anim.GIF"}});
  // The @ marks a resource image and is not part of the stored name.
  EXPECT_STREQ(box->GetAniFile(), L"anim.gif");
  ASSERT_NE(box->GetGifPlayer(), nullptr);
  EXPECT_EQ(box->GetGifPlayer()->GetScreenWidth(), 6);
  // A missing resource image drops the name, and with it every start.
  box->SetAniFile(L"@nosuchimage");
  EXPECT_EQ(box->GetAniFile(), nullptr);
  EXPECT_FALSE(box->StartAni());
}

// With a zip set as the resource source no player is made for a plain file name, yet the name
// stays as it was written. That differs from a file that is not found, where the name is dropped
// as well.
TEST_F(AniBox, AResourceZipRefusesFileAnimations) {
  Resources()->SetResourceZip(L"skin.zip", false);
  CAniBoxUI* box = Make({{L"bkcolor", L"#FF102030"}, {L"autostart", L"true"}, {L"image", L"Anim.GIF"}});
  EXPECT_EQ(box->GetGifPlayer(), nullptr);
  EXPECT_STREQ(box->GetAniFile(), L"Anim.GIF");
  EXPECT_FALSE(box->IsRunning());
  EXPECT_EQ(PaintedCentre(box), 0xFF102030u);
}

TEST_F(AniBox, AGifPlaysCentredAndAMissingFileLeavesOnlyTheBackground) {
  CAniBoxUI* box = Make({{L"bkcolor", L"#FF102030"}, {L"image", L"Anim.GIF"}});
  ASSERT_NE(box->GetGifPlayer(), nullptr);
  kivtest::TextSurface surface(60, 60);
  box->Paint(&surface, RECT{0, 0, 60, 60}, true, nullptr);
  // The 6 x 4 picture stands in the middle of the 20 x 20 box: its first frame is red.
  EXPECT_EQ(surface.At(20, 20), 0xFFFF0000u);
  // Centring puts the picture at 17 to 23 across and 18 to 22 down, so (12, 12) lies inside the
  // box but outside the picture and shows the background.
  EXPECT_EQ(surface.At(12, 12), 0xFF102030u);

  box->SetAniFile(L"nosuchfile.gif");
  EXPECT_EQ(box->GetAniFile(), nullptr);
  EXPECT_EQ(PaintedCentre(box), 0xFF102030u);
}

TEST_F(AniBox, StoppingEndsThePlayersThreadEveryTime) {
  // Frames of the longest delay a GIF can give, about eleven minutes each: a stop that waited for
  // a frame's time to pass would hold the test far beyond any bound, not merely slow it down.
  kivtest::GifRecipe recipe;
  recipe.width = 6;
  recipe.height = 4;
  recipe.globalTable = {0xFF0000, 0x00FF00};
  for (uint8_t i = 0; i < 2; ++i) recipe.frames.push_back(kivtest::SolidFrame(6, 4, i, 0xFFFF));
  ASSERT_TRUE(kivtest::WriteBytes(folder / L"Slow.GIF", kivtest::MakeGif(recipe)));
  CAniBoxUI* box = Make({{L"image", L"Slow.GIF"}, {L"timertype", L"false"}});
  ASSERT_NE(box->GetGifPlayer(), nullptr);
  // Counted after the player exists but before its first start, so that only threads left behind
  // by the rounds below can change the number.
  const int threadsBefore = ThreadCount();
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(box->StartAni()) << i;
    EXPECT_TRUE(box->GetGifPlayer()->IsPlaying());
    // Held open so that its id is not reused before the wait below.
    HANDLE thread = ::OpenThread(SYNCHRONIZE, FALSE, GifPlayerInspector::ThreadId(*box->GetGifPlayer()));
    ASSERT_NE(thread, nullptr) << i;
    PaintedCentre(box);
    box->StopAni();
    EXPECT_FALSE(box->GetGifPlayer()->IsPlaying()) << i;
    // The thread raises its stop event as its last act and leaves right after.
    const DWORD ended = ::WaitForSingleObject(thread, kivtest::kEventWaitMs);
    ::CloseHandle(thread);
    // Checked only after the handle is closed, because a failed ASSERT leaves the test at once and
    // would skip the close.
    ASSERT_EQ(ended, static_cast<DWORD>(WAIT_OBJECT_0)) << i;
  }
  // Each round waited for its thread to end, so a thread still on its way out cannot disturb this
  // count.
  EXPECT_EQ(ThreadCount(), threadsBefore);
}

// ---- the animated button ----

class AniButton : public ControlWindowTest {};

// Code that asks for the class id sees an ordinary button; only the class name and the AniButton
// interface tell the two apart.
TEST_F(AniButton, KeepsTheButtonsClassIdUnderItsOwnName) {
  auto* button = Place(new CAniButtonUI);
  EXPECT_EQ(button->GetClassID(), UICLASSID_BUTTON);
  EXPECT_TRUE(button->IsClassID(UICLASSID_BUTTON));
  const wchar_t* classes[] = {L"AniButton", L"Button", L"Label", L"Control"};
  for (int level = 0; level < 4; ++level) EXPECT_STREQ(button->GetClass(level), classes[level]);
  EXPECT_EQ(button->GetClass(4), nullptr);
  EXPECT_EQ(button->GetInterface(L"AniButton"), button);
  EXPECT_EQ(button->GetInterface(L"Button"), static_cast<CButtonUI*>(button));
}

// The turn runs from 0 to 180 degrees. Without a stepangle it moves 30 at a time and gives seven
// angles, with 90 it gives three, and type 0 does not turn. A step of 0 never gets to 180, so that
// button is still turning when the loop ends.
TEST_F(AniButton, AnEnterTurnsTheIconStepByStep) {
  const struct {
    const wchar_t* aniType;
    const wchar_t* stepAngle;
    std::vector<float> angles;
    bool stillTurning;
  } cases[] = {
      {L"1", nullptr, {0, 30, 60, 90, 120, 150, 180}, false},
      {L"3", L"90", {0, 90, 180}, false},
      {L"0", nullptr, {}, false},
      {L"2", L"0", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.aniType);
    root->RemoveAll(true);
    auto* button = new CAniButtonUI;
    button->SetAttribute(L"anitype", c.aniType);
    if (c.stepAngle) button->SetAttribute(L"stepangle", c.stepAngle);
    Place(button);
    Send(button, UIEVENT_MOUSEENTER);
    EXPECT_TRUE(button->IsStatus(UISTATE_HOT));
    std::vector<float> angles;
    // The angle is noted before the tick, which is why the lists begin with 0 and include 180. The
    // bound of ten ticks ends the loop for the step of 0.
    for (int tick = 0; tick < 10 && button->IsAnimating(); ++tick) {
      angles.push_back(button->GetCurrentAngle());
      // Leaving does not stop a turn.
      if (tick == 1) Send(button, UIEVENT_MOUSELEAVE);
      Tick(button, 1, UITIMER_ANIBUTTONTURN);
    }
    EXPECT_EQ(angles, c.angles);
    EXPECT_EQ(button->IsAnimating(), c.stillTurning);
    EXPECT_EQ(Manager()->IsTimer(button, UITIMER_ANIBUTTONTURN), c.stillTurning);
  }
}

TEST_F(AniButton, TheRotationImageIsTheIconAndTurnsOnEnter) {
  CKivBitmap* image = new CKivBitmap;
  ASSERT_TRUE(image->CreateMemBitmap(nullptr, 20, 20, true, 255));
  image->FillColor(0xFF2080F0, false);
  ASSERT_TRUE(Resources()->AddImage(image, L"rotation"));
  auto* button = new CAniButtonUI;
  button->SetAttribute(L"image", L"@rotation");
  button->SetAttribute(L"anitype", L"1");
  button->SetAttribute(L"roundradius", L"0");
  Place(button, RECT{0, 0, 20, 20});
  ASSERT_TRUE(button->IsHasIcon());
  ASSERT_NE(button->GetAniMemDC(), nullptr);
  kivtest::TextSurface rest(20, 20);
  button->Paint(&rest, RECT{0, 0, 20, 20}, true, nullptr);
  // The mask keeps the alpha byte alone: at rest the icon must be opaque in the middle and near
  // the corner, whatever its exact colour.
  EXPECT_EQ(rest.At(10, 10) & 0xFF000000u, 0xFF000000u);
  EXPECT_EQ(rest.At(1, 1) & 0xFF000000u, 0xFF000000u);

  // Turned edge-on about the first axis, the icon leaves its top and bottom rows empty.
  Send(button, UIEVENT_MOUSEENTER);
  // Three ticks of the default 30 degrees make 90, where the icon is seen from its edge.
  Tick(button, 3, UITIMER_ANIBUTTONTURN);
  ASSERT_EQ(button->GetCurrentAngle(), 90.0f);
  kivtest::TextSurface turned(20, 20);
  button->Paint(&turned, RECT{0, 0, 20, 20}, true, nullptr);
  EXPECT_EQ(turned.At(10, 1), 0u);

  // A button whose image cannot be loaded has no icon of its own.
  auto* plain = new CAniButtonUI;
  plain->SetAttribute(L"image", L"nosuchimage.png");
  Place(plain);
  EXPECT_FALSE(plain->IsHasIcon());
}

// The id a control is created by need not be the id it reports: 13 makes an AniButton, which
// answers 8 like any button. The control made by id goes back through the manager and the one made
// by name releases itself, so both ways of disposal are covered.
TEST(AniControls, TheFactoryMakesThemByNameAndId) {
  CResourceManager manager;
  const struct {
    const wchar_t* name;
    UINT rowId;
    UINT answers;
  } cases[] = {{L"AniBox", 12, 12}, {L"AniButton", 13, 8}};
  for (const auto& c : cases) {
    CControlUI* byName = manager.CreateControlUI(c.name);
    ASSERT_NE(byName, nullptr);
    EXPECT_STREQ(byName->GetClass(0), c.name);
    EXPECT_EQ(byName->GetClassID(), c.answers);
    CControlUI* byId = manager.CreateControlUI(c.rowId);
    ASSERT_NE(byId, nullptr);
    EXPECT_STREQ(byId->GetClass(0), c.name);
    EXPECT_TRUE(manager.DeleteControlUI(byId));
    EXPECT_TRUE(byName->ReleaseControlUI());
  }
}

}  // namespace
