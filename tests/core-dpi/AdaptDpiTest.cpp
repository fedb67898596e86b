// Turning DPI adaptation off declares the process DPI-aware for good, so it runs in a program of
// its own.
#include <gtest/gtest.h>

#include "kivlib/core/KivFont.h"

namespace {

using KivLib::CKivFont;

LONG HeightOf(CKivFont& font) {
  LOGFONTW lf{};
  GetObjectW(font.GetHFONT(nullptr), sizeof(lf), &lf);
  return lf.lfHeight;
}

// The shipped 32-bit build targets XP, whose headers hide this Vista call; the tests run where it
// exists, so it is looked up by name.
bool ProcessIsDpiAware() {
  using IsAwareFn = BOOL(WINAPI*)();
  const auto isAware = reinterpret_cast<IsAwareFn>(
      reinterpret_cast<void*>(::GetProcAddress(GetModuleHandleW(L"user32.dll"), "IsProcessDPIAware")));
  return isAware != nullptr && isAware() != FALSE;
}

TEST(AdaptDpi, TurningItOffDeclaresTheProcessAwareAndSizesForNinetySix) {
  ASSERT_TRUE(CKivFont::m_bAdaptScreenDPI);
  CKivFont::EnableAdaptDPI(false);
  EXPECT_FALSE(CKivFont::m_bAdaptScreenDPI);
  EXPECT_TRUE(ProcessIsDpiAware());

  // A screen of 120 DPI would otherwise give size 9 a height of -15.
  CKivFont::m_iScreenVertDPI = 120;
  CKivFont font;
  font.SetFontSize(9);
  EXPECT_EQ(-12, HeightOf(font));

  CKivFont::EnableAdaptDPI(true);
  EXPECT_TRUE(CKivFont::m_bAdaptScreenDPI);
  EXPECT_TRUE(ProcessIsDpiAware());
  CKivFont adapted;
  adapted.SetFontSize(9);
  EXPECT_EQ(-15, HeightOf(adapted));
}

}  // namespace
