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

TEST(AdaptDpi, TurningItOffDeclaresTheProcessAwareAndSizesForNinetySix) {
  ASSERT_TRUE(CKivFont::m_bAdaptScreenDPI);
  CKivFont::EnableAdaptDPI(false);
  EXPECT_FALSE(CKivFont::m_bAdaptScreenDPI);
  EXPECT_TRUE(IsProcessDPIAware());

  // A screen of 120 DPI would otherwise give size 9 a height of -15.
  CKivFont::m_iScreenVertDPI = 120;
  CKivFont font;
  font.SetFontSize(9);
  EXPECT_EQ(-12, HeightOf(font));

  CKivFont::EnableAdaptDPI(true);
  EXPECT_TRUE(CKivFont::m_bAdaptScreenDPI);
  EXPECT_TRUE(IsProcessDPIAware());
  CKivFont adapted;
  adapted.SetFontSize(9);
  EXPECT_EQ(-15, HeightOf(adapted));
}

}  // namespace
