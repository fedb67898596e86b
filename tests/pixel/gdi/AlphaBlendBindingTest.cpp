#include <gtest/gtest.h>

#include <cstdlib>

#include "GdiTestSupport.h"
#include "pixel/core/BitmapGdi.h"

namespace {

using namespace KivLib;
using GdiTest::CTargetDib;

// The ctest run made for the checks below sets this; there msimg32 being loaded already is a
// fault, while in the full run an earlier test may well have loaded it.
bool RunMeantForUnloadedMsimg32() { return std::getenv("KIV_MSIMG32_UNLOADED") != nullptr; }

#define SKIP_UNLESS_MSIMG32_UNLOADED()                                                 \
  do {                                                                                 \
    if (GetModuleHandleW(L"msimg32.dll") != nullptr) {                                 \
      if (RunMeantForUnloadedMsimg32()) FAIL() << "msimg32 is loaded before any test"; \
      GTEST_SKIP() << "msimg32 is already loaded";                                     \
    }                                                                                  \
  } while (0)

void DrawOpaqueSquare(const CTargetDib& target) {
  CDibSurface surface(target.dc(), 4, 4);
  ASSERT_TRUE(surface.IsReady());
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) GdiTest::PixelOf(surface.bitmap(), x, y) = 0xFF102030u;
  surface.BlendTo(target.dc(), RECT{2, 2, 6, 6}, RECT{0, 0, 4, 4});
}

// Before the test below loads msimg32: the other lookups keep no miss either.
TEST(AlphaBlendBinding, OtherFunctionsAreNullUntilMsimg32IsLoaded) {
  SKIP_UNLESS_MSIMG32_UNLOADED();
  EXPECT_EQ(BindTransparentBlt(), nullptr);
  EXPECT_EQ(BindGradientFill(), nullptr);
}

// The engine only looks msimg32 up. This runs first in a ctest run of its own; in the full run an
// earlier test may already have loaded the module, and the check is left to that run.
TEST(AlphaBlendBinding, DrawsNothingUntilMsimg32IsLoaded) {
  SKIP_UNLESS_MSIMG32_UNLOADED();
  EXPECT_EQ(BindAlphaBlend(), nullptr);
  CTargetDib target(8, 8);
  DrawOpaqueSquare(target);
  EXPECT_EQ(target.CountNonZero(), 0);

  GdiTest::LoadMsimg32();
  ASSERT_NE(BindAlphaBlend(), nullptr);
  DrawOpaqueSquare(target);
  EXPECT_EQ(target.CountNonZero(), 16);
  EXPECT_EQ(target.At(2, 2), 0xFF102030u);
  EXPECT_EQ(target.At(5, 5), 0xFF102030u);
  EXPECT_EQ(target.At(6, 5), 0u);
}

TEST(AlphaBlendBinding, EachFunctionIsFoundByItsOwnName) {
  GdiTest::LoadMsimg32();
  HMODULE module = GetModuleHandleW(L"msimg32.dll");
  ASSERT_NE(module, nullptr);
  auto address = [module](const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); };
  EXPECT_EQ(reinterpret_cast<void*>(BindAlphaBlend()), address("AlphaBlend"));
  EXPECT_EQ(reinterpret_cast<void*>(BindTransparentBlt()), address("TransparentBlt"));
  EXPECT_EQ(reinterpret_cast<void*>(BindGradientFill()), address("GradientFill"));
}

}  // namespace
