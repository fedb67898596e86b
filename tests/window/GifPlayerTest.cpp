// The GIF player with a clock of the test's own: timing, looping, filling, the playback thread and
// its lock.
#include <gtest/gtest.h>

#include <atomic>

#include "WindowTestSupport.h"
#include "LockMeetingTestSupport.h"
#include "support/EventWait.h"
#include "window-cores/ImageFixtures.h"

namespace {

using namespace KivLib;
using kivtest::GifFrameRecipe;
using kivtest::GifRecipe;
using kivtest::PixelAt;
using kivtest::SolidFrame;

std::atomic<DWORD> g_now{1000};
DWORD WINAPI FakeTick() { return g_now; }

const DWORD kRed = 0xFFFF0000;
const DWORD kBlue = 0xFF0000FF;

GifRecipe Palette(int width, int height) {
  GifRecipe desc;
  desc.width = width;
  desc.height = height;
  desc.globalTable = {0x000000, 0xFF0000, 0x0000FF, 0xFFFFFF};
  return desc;
}

bool Load(CGifPlayer& player, const std::string& gif) {
  player.SetTickSource(FakeTick);
  return player.LoadFromBuffer(reinterpret_cast<const BYTE*>(gif.data()), UINT(gif.size()));
}

TEST(GifPlayer, LoaderRefusesShortBuffersAndOtherVersions) {
  const std::string gif = kivtest::MakeGif([] {
    GifRecipe desc = Palette(2, 2);
    desc.frames = {SolidFrame(2, 2, 1)};
    return desc;
  }());
  CGifPlayer player;
  EXPECT_FALSE(player.LoadFromBuffer(reinterpret_cast<const BYTE*>(gif.data()), 13));
  std::string other = gif;
  other[4] = '8';
  EXPECT_FALSE(Load(player, other));
  EXPECT_FALSE(player.Start());
  EXPECT_TRUE(Load(player, gif));
}

TEST(GifPlayer, FrameDelaysHoldTheirTime) {
  struct Case {
    int delay;
    DWORD hold;
  };
  for (const Case& c : {Case{0, 100}, Case{5, 50}}) {
    GifRecipe desc = Palette(2, 2);
    desc.frames = {SolidFrame(2, 2, 1, c.delay), SolidFrame(2, 2, 2, c.delay)};
    CGifPlayer player;
    ASSERT_TRUE(Load(player, kivtest::MakeGif(desc)));
    CMemDC target;
    target.Create(nullptr, 2, 2);
    g_now = 5000;
    ASSERT_TRUE(player.Start());
    EXPECT_TRUE(player.PaintFrame(target.GetHDC(), 0, 0, 2, 2, true, true));
    EXPECT_EQ(PixelAt(target, 0, 0), kRed);
    g_now = 5000 + c.hold - 1;
    EXPECT_FALSE(player.PaintFrame(target.GetHDC(), 0, 0, 2, 2, true, true)) << c.delay;
    g_now = 5000 + c.hold;
    EXPECT_TRUE(player.PaintFrame(target.GetHDC(), 0, 0, 2, 2, true, true)) << c.delay;
    EXPECT_EQ(PixelAt(target, 0, 0), kBlue) << c.delay;
  }
}

TEST(GifPlayer, TrailerLoopsOnAClearedSurfaceAndItsAbsenceKeepsTheLastPicture) {
  for (bool trailer : {true, false}) {
    GifRecipe desc = Palette(4, 1);
    GifFrameRecipe left = SolidFrame(2, 1, 1);
    GifFrameRecipe right = SolidFrame(2, 1, 2);
    right.left = 2;
    desc.frames = {left, right};
    desc.trailer = trailer;
    CGifPlayer player;
    ASSERT_TRUE(Load(player, kivtest::MakeGif(desc)));
    CMemDC target;
    target.Create(nullptr, 4, 1);
    g_now = 10000;
    ASSERT_TRUE(player.Start());
    for (int shown = 0; shown < 3; ++shown) {
      target.ClearBitmap();
      ASSERT_TRUE(player.PaintFrame(target.GetHDC(), 0, 0, 4, 1, true, true)) << shown;
      g_now = g_now + 1000;
    }
    EXPECT_EQ(PixelAt(target, 0, 0), kRed) << trailer;
    EXPECT_EQ(PixelAt(target, 3, 0), trailer ? 0u : kBlue) << trailer;
  }
}

TEST(GifPlayer, FillColourShowsTransparentPixels) {
  GifRecipe desc = Palette(2, 1);
  GifFrameRecipe frame = SolidFrame(2, 1, 1);
  frame.indices = {0, 1};
  frame.transparent = 0;
  desc.frames = {frame};
  for (bool fill : {false, true}) {
    CGifPlayer player;
    ASSERT_TRUE(Load(player, kivtest::MakeGif(desc)));
    player.m_bFillColor = fill;
    player.m_dwFillColor = 0xFFFFFFFF;
    CMemDC target;
    target.Create(nullptr, 2, 1);
    EXPECT_TRUE(player.PaintStaticFrame(target.GetHDC(), 0, 0, 2, 1));
    EXPECT_EQ(PixelAt(target, 0, 0), fill ? 0xFFFFFFFFu : 0u);
    EXPECT_EQ(PixelAt(target, 1, 0), kRed);
  }
}

TEST(GifPlayer, NoWaitingPainterGetsNothingUntilTheFirstFrame) {
  GifRecipe desc = Palette(300, 300);
  desc.frames = {SolidFrame(300, 300, 1)};
  CGifPlayer player;
  ASSERT_TRUE(Load(player, kivtest::MakeGif(desc)));
  CMemDC target;
  target.Create(nullptr, 300, 300);
  g_now = 20000;
  ASSERT_TRUE(player.Start());
  bool shown = false;
  for (const DWORD start = ::GetTickCount(); !shown && ::GetTickCount() - start < kivtest::kEventWaitMs;) {
    shown = player.PaintFrame(target.GetHDC(), 0, 0, 300, 300, false, false);
    if (!shown) {
      ASSERT_EQ(PixelAt(target, 299, 299), 0u) << "a painter that answers false draws nothing";
      ::Sleep(1);
    }
  }
  ASSERT_TRUE(shown);
  EXPECT_GE(GifPlayerInspector::FramesDecoded(player), 1);
  EXPECT_EQ(PixelAt(target, 299, 299), kRed);
}

TEST(GifPlayer, StaticFrameDecodesOnce) {
  GifRecipe desc = Palette(2, 2);
  desc.frames = {SolidFrame(2, 2, 1), SolidFrame(2, 2, 2)};
  CGifPlayer player;
  ASSERT_TRUE(Load(player, kivtest::MakeGif(desc)));
  CMemDC target;
  target.Create(nullptr, 2, 2);
  ASSERT_TRUE(player.PaintStaticFrame(target.GetHDC(), 0, 0, 2, 2));
  EXPECT_EQ(PixelAt(target, 1, 1), kRed);
  // Marks the surface: a second decode would paint over the mark.
  DWORD mark = 0xFF00FF00;
  GifPlayerInspector::Surface(player)->GetBitmap()->SetPixelColor(0, 0, mark);
  ASSERT_TRUE(player.PaintStaticFrame(target.GetHDC(), 0, 0, 2, 2));
  EXPECT_EQ(PixelAt(target, 0, 0), mark);
  EXPECT_EQ(GifPlayerInspector::FramesDecoded(player), 1);
}

TEST(GifPlayer, PaintersNeverSeeAHalfDecodedFrame) {
  GifRecipe desc = Palette(96, 96);
  desc.frames = {SolidFrame(96, 96, 1), SolidFrame(96, 96, 2)};
  CGifPlayer player;
  ASSERT_TRUE(Load(player, kivtest::MakeGif(desc)));
  CMemDC target;
  target.Create(nullptr, 96, 96);
  ASSERT_TRUE(player.Start());
  int frames = 0;
  for (int i = 0; i < 400; ++i) {
    g_now = g_now + 1000;
    if (player.PaintFrame(&target, 0, 0, 96, 96, false, true)) ++frames;
    ::Sleep(1);
    const DWORD first = PixelAt(target, 0, 0);
    if (first == 0) continue;
    const DWORD* pixels = reinterpret_cast<const DWORD*>(target.GetBits());
    for (int p = 0; p < 96 * 96; ++p) ASSERT_EQ(pixels[p], first) << "mixed picture at paint " << i;
  }
  EXPECT_GT(frames, 2);
}

// A frame is decoded under the surface's lock, so that no painter shows one half made. The playback
// thread is held in the second frame, with the first one undone (its disposal clears it) and the
// second not yet drawn, while a painter on a thread of its own repaints within the first frame's
// delay: the painter must wait for the surface, and once the thread lets go it shows the whole
// second frame, never the cleared surface.
TEST(GifPlayer, APainterWaitsForTheFrameBeingDecoded) {
  GifRecipe desc = Palette(8, 8);
  GifFrameRecipe first = SolidFrame(8, 8, 1, 10);
  first.disposal = 2;
  desc.frames = {first, SolidFrame(8, 8, 2, 10)};
  // Both outlive the player, whose thread calls them. The second frame's start is held.
  kivtest::LockMeeting meeting(2);
  const kivtest::ScopedHook<CGifPlayer::FRAMEHOOK> frameHook(
      &CGifPlayer::SetFrameHook, [](CGifPlayer*) { kivtest::LockMeeting::Arrive(); });
  CGifPlayer player;
  ASSERT_TRUE(Load(player, kivtest::MakeGif(desc)));
  ASSERT_TRUE(player.Start());
  CMemDC shown;
  shown.Create(nullptr, 8, 8);
  // Waits for the first frame, shows it and asks for the second; the test's clock stands still
  // from here on, inside the first frame's delay.
  ASSERT_TRUE(player.PaintFrame(&shown, 0, 0, 8, 8, true, true));
  EXPECT_EQ(PixelAt(shown, 4, 4), kRed);
  ASSERT_TRUE(meeting.Held(nullptr)) << "the second frame was never begun";

  struct Repaint {
    CGifPlayer* player;
    CMemDC target;
    static DWORD WINAPI Run(void* param) {
      Repaint* self = static_cast<Repaint*>(param);
      self->player->PaintFrame(&self->target, 0, 0, 8, 8, false, false);
      return 0;
    }
  } repaint;
  repaint.player = &player;
  repaint.target.Create(nullptr, 8, 8);
  HANDLE painter = ::CreateThread(nullptr, 0, &Repaint::Run, &repaint, 0, nullptr);
  EXPECT_NE(painter, nullptr);
  if (painter) {
    EXPECT_TRUE(meeting.Waited(painter)) << "the painter ended instead of waiting for the frame";
  }
  meeting.Release();
  if (painter) {
    EXPECT_EQ(::WaitForSingleObject(painter, kivtest::kEventWaitMs), static_cast<DWORD>(WAIT_OBJECT_0));
    ::CloseHandle(painter);
  }
  int wrong = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) wrong += PixelAt(repaint.target, x, y) != kBlue;
  EXPECT_EQ(wrong, 0) << "pixels of the repaint that are not the second frame's";
}

DWORD WINAPI DeletePlayer(void* player) {
  delete static_cast<CGifPlayer*>(player);
  return 0;
}

TEST(GifPlayer, DeletingAPlayingPlayerEndsItsThreadAtOnce) {
  // Each frame asks for the longest delay a GIF can give, about eleven minutes: a thread that saw
  // the stop only once a frame's time was over would hold the delete far beyond the outer bound.
  GifRecipe desc = Palette(8, 8);
  desc.frames = {SolidFrame(8, 8, 1, 0xFFFF), SolidFrame(8, 8, 2, 0xFFFF)};
  CGifPlayer* player = new CGifPlayer;
  ASSERT_TRUE(Load(*player, kivtest::MakeGif(desc)));
  ASSERT_TRUE(player->Start());
  EXPECT_FALSE(player->Start()) << "already playing";
  // Held open so that the id cannot be reused before the wait below; the process's thread count
  // is no measure, since Wine starts and ends threads of its own.
  HANDLE thread = ::OpenThread(SYNCHRONIZE, FALSE, GifPlayerInspector::ThreadId(*player));
  ASSERT_NE(thread, nullptr);
  CMemDC target;
  target.Create(nullptr, 8, 8);
  EXPECT_TRUE(player->PaintFrame(target.GetHDC(), 0, 0, 8, 8, true, true));
  EXPECT_EQ(::WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "still playing";
  // Deleted on a thread of its own, so that a delete that hangs fails the test instead of holding
  // the program; a delete that never returns leaves the player to the end of the process.
  HANDLE deleter = ::CreateThread(nullptr, 0, DeletePlayer, player, 0, nullptr);
  ASSERT_NE(deleter, nullptr);
  EXPECT_EQ(::WaitForSingleObject(deleter, kivtest::kEventWaitMs), static_cast<DWORD>(WAIT_OBJECT_0))
      << "the delete waited for the frame's delay";
  ::CloseHandle(deleter);
  // The thread sets its stop event as its last act; give it the moment it needs to leave.
  EXPECT_EQ(::WaitForSingleObject(thread, kivtest::kEventWaitMs), static_cast<DWORD>(WAIT_OBJECT_0));
  ::CloseHandle(thread);

  // A reload stops the thread first: the state reads stopped.
  CGifPlayer reloaded;
  const std::string gif = kivtest::MakeGif(desc);
  ASSERT_TRUE(Load(reloaded, gif));
  ASSERT_TRUE(reloaded.Start());
  ASSERT_TRUE(Load(reloaded, gif));
  EXPECT_EQ(GifPlayerInspector::State(reloaded), 3);
}

TEST(GifPlayer, HugeScreenHasNoPixelsAndDrawsNothing) {
  // Too big to create, and over the picture budget by one column.
  const int screens[][2] = {{0xFFFF, 0xFFFF}, {16385, 1}};
  for (const auto& screen : screens) {
    const int width = screen[0];
    GifRecipe desc = Palette(width, screen[1]);
    desc.frames = {SolidFrame(2, 2, 1)};
    const std::string gif = kivtest::MakeGif(desc);
    CGifPlayer player;
    ASSERT_TRUE(Load(player, gif));
    CMemDC target;
    target.Create(nullptr, 2, 2);
    EXPECT_TRUE(player.PaintStaticFrame(target.GetHDC(), 0, 0, 2, 2)) << width;
    EXPECT_EQ(PixelAt(target, 0, 0), 0u) << width;
    ASSERT_TRUE(player.Start());
    EXPECT_FALSE(player.PaintFrame(target.GetHDC(), 0, 0, 2, 2, true, true)) << width;
  }
}

}  // namespace
