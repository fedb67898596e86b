/*
 * Checks a label control that adds gloss and shadow effects. The first test writes effect settings
 * as attribute strings on an unplaced control and reads them back through typed getters. The other
 * two place a plain label beside a glossy one, give both the same text, and use the plain one as
 * the reference for size and pixels, so no font metrics are hard-coded.
 */
#include <gtest/gtest.h>

#include "basic/ButtonTestSupport.h"
#include "kivlib/basic/GlossyTextUI.h"
#include "kivlib/basic/LabelUI.h"

using namespace KivLib;
using kivtest::ControlWindowTest;
using kivtest::Pinned;

TEST(GlossyText, IdentityAndEffectKeys) {
  CGlossyTextUI glossy;
  EXPECT_EQ(glossy.GetClassID(), 91u);
  EXPECT_TRUE(glossy.IsClassID(91));
  EXPECT_STREQ(glossy.GetClass(0), L"GlossyText");
  EXPECT_STREQ(glossy.GetClass(1), L"Label");
  EXPECT_EQ(glossy.GetInterface(L"GlossyText"), &glossy);

  struct Case {
    const wchar_t* key;
    const wchar_t* value;
  };
  // The two offset keys use different separators, a semicolon in "-3;2" and a comma in "1,4", and
  // both forms must parse.
  const Case cases[] = {{L"glossylight", L"4"},     {L"glossyborder", L"2"},
                        {L"glossyradius", L"6"},    {L"shadowtype", L"1"},
                        {L"shadowajusttype", L"3"}, {L"shadowajustcolor", L"#80112233"},
                        {L"glossypoint", L"-3;2"},  {L"shadowoffset", L"1,4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key);
    EXPECT_TRUE(glossy.SetAttribute(c.key, c.value));
    tagUIXVALUE value;
    // These keys can be written but not read back by name: the generic getter returns false even
    // straight after a successful write, so the values are checked through the typed getters.
    EXPECT_FALSE(glossy.GetAttributeValue(c.key, &value));
  }
  EXPECT_EQ(glossy.GetGlossyLight(), 4);
  EXPECT_EQ(glossy.GetGlossyBorder(), 2);
  EXPECT_EQ(glossy.GetGlossyRadius(), 6);
  EXPECT_EQ(glossy.GetShadowType(), 1);
  EXPECT_EQ(glossy.GetShadowAjustType(), 3);
  EXPECT_EQ(glossy.GetShadowAjustColor(), 0x80112233u);
  EXPECT_EQ(glossy.GetGlossyPoint().x, -3);
  EXPECT_EQ(glossy.GetGlossyPoint().y, 2);
  EXPECT_EQ(glossy.GetShadowPoint().y, 4);
  glossy.SetAttribute(L"glossypoint", L"");
  EXPECT_EQ(glossy.GetGlossyPoint().x, 0);
}

TEST_F(ControlWindowTest, GlossyTextWidensItsEstimateByTheEffectOffsets) {
  auto* plain = Place(new Pinned<CLabelUI>);
  auto* glossy = Place(new Pinned<CGlossyTextUI>);
  for (CLabelUI* label : {static_cast<CLabelUI*>(plain), static_cast<CLabelUI*>(glossy)}) {
    label->SetText(L"日历 glossy");
    label->EnableEstimateSize(true);
  }
  glossy->SetAttribute(L"glossypoint", L"3,2");
  glossy->SetAttribute(L"shadowoffset", L"1,4");
  const SIZE base = plain->EstimateSize(SIZE{500, 500});
  const SIZE wide = glossy->EstimateSize(SIZE{500, 500});
  ASSERT_GT(base.cx, 0);
  // The effects grow each axis by the larger of the two offsets, not their sum: max(3, 1) = 3
  // across and max(2, 4) = 4 down.
  EXPECT_EQ(wide.cx, base.cx + 3);
  EXPECT_EQ(wide.cy, base.cy + 4);
}

TEST_F(ControlWindowTest, GlossyTextWithoutAlphaPaintsLikeALabel) {
  auto* plain = Place(new Pinned<CLabelUI>, RECT{0, 0, 120, 30});
  auto* glossy = Place(new Pinned<CGlossyTextUI>, RECT{0, 0, 120, 30});
  for (CLabelUI* label : {static_cast<CLabelUI*>(plain), static_cast<CLabelUI*>(glossy)}) {
    label->SetText(L"Glossy 文字");
    label->SetTextColor(0xFF102030);
  }
  glossy->SetAttribute(L"glossypoint", L"3,2");
  glossy->SetAttribute(L"glossyradius", L"4");
  kivtest::TextSurface expected(120, 30);
  kivtest::TextSurface painted(120, 30);
  plain->Paint(&expected, RECT{0, 0, 120, 30}, false, nullptr);
  glossy->Paint(&painted, RECT{0, 0, 120, 30}, false, nullptr);
  // Guards the comparison below, since two blank surfaces would also be equal.
  ASSERT_NE(expected.Pixels(), kivtest::TextSurface(120, 30).Pixels());
  EXPECT_EQ(painted.Pixels(), expected.Pixels());
}
