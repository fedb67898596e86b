// The robustness corpus through the bitmap object and the GIF player: nothing may crash or hang,
// and a failed decode leaves the picture that was there.
#include <gtest/gtest.h>

#include <cstring>

#include "WindowTestSupport.h"
#include "window-cores/ImageFixtures.h"

namespace {

using namespace KivLib;

// Moves on a second at every call, so short frame delays run out without real waiting.
DWORD WINAPI SteppingTick() {
  static DWORD now = 1;
  return now += 1000;
}

// Each input is tried as a picture, as a GIF strip and in the player.
TEST(ImageRobustness, CorpusThroughTheBitmapAndThePlayer) {
  const std::string good = kivtest::MakePng(3, 2, std::vector<uint32_t>(6, 0xFF204060));
  // An untouched copy of the good picture, to compare with after a failed load.
  CKivBitmap before;
  ASSERT_TRUE(kivtest::LoadImage(before, good));
  CMemDC target;
  target.Create(nullptr, 16, 16);
  for (const std::string& input : kivtest::RobustnessCorpus()) {
    for (bool strip : {false, true}) {
      CKivBitmap bitmap;
      ASSERT_TRUE(kivtest::LoadImage(bitmap, good));
      const bool loaded = strip ? kivtest::LoadGifStrip(bitmap, input) : kivtest::LoadImage(bitmap, input);
      if (!loaded) {
        ASSERT_EQ(bitmap.GetWidth(), 3);
        ASSERT_EQ(bitmap.GetHeight(), 2);
        // Six pixels of four bytes each: the old picture must survive bit for bit, not only in
        // size.
        ASSERT_EQ(memcmp(bitmap.GetBits(), before.GetBits(), 3 * 2 * 4), 0);
      } else {
        ASSERT_GT(bitmap.GetWidth(), 0);
      }
    }
    CGifPlayer player;
    player.SetTickSource(SteppingTick);
    // Refusing the input is a valid outcome, as is a paint that answers false below, so neither
    // result is checked.
    if (!player.LoadFromBuffer(reinterpret_cast<const BYTE*>(input.data()), UINT(input.size()))) continue;
    player.PaintStaticFrame(target.GetHDC(), 0, 0, 16, 16);
    if (player.Start()) {
      for (int i = 0; i < 6; ++i) player.PaintFrame(&target, 0, 0, 16, 16, true, true);
    }
  }
}

}  // namespace
