/*
 * Checks the label control, from its defaults and attribute parsing to measuring and painting, and
 * the resource manager's factory for the basic controls. Plain tests work on a label alone, while
 * the ControlWindowTest ones place it in the fixture's window first. Position checks force a text
 * size, so their numbers can be worked out by hand; the measuring and painting checks mostly
 * compare results with each other or with bounds, since glyph sizes depend on the font.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <string>

#include "basic/ButtonTestSupport.h"
#include "kivlib/basic/CheckBoxUI.h"
#include "kivlib/basic/ExpandButtonUI.h"
#include "kivlib/basic/LabelUI.h"
#include "kivlib/basic/RadioUI.h"
#include "kivlib/basic/SubmitButtonUI.h"
#include "kivlib/core/ResourceManager.h"

using namespace KivLib;
using kivtest::ControlWindowTest;
using kivtest::Pinned;

namespace {

std::wstring Text(const wchar_t* text) { return text ? text : L"(null)"; }

}  // namespace

TEST(Label, NewLabelDefaultsAndIdentity) {
  CLabelUI label;
  // 0x24 is DT_VCENTER (0x4) plus DT_SINGLELINE (0x20), so a new label shows one line, vertically
  // centred and starting at the left.
  EXPECT_EQ(label.GetTextStyle(), 0x24u);
  const RECT padding = label.GetTextPadding();
  EXPECT_EQ(padding.left + padding.top + padding.right + padding.bottom, 8);
  EXPECT_EQ(padding.left, 2);
  EXPECT_FALSE(label.IsMouseEnabled());
  EXPECT_EQ(label.GetClassID(), 7u);
  EXPECT_TRUE(label.IsClassID(7));
  EXPECT_FALSE(label.IsClassID(2));
  EXPECT_EQ(Text(label.GetClass(0)), L"Label");
  EXPECT_EQ(Text(label.GetClass(1)), L"Control");
  EXPECT_EQ(label.GetClass(2), nullptr);
  EXPECT_EQ(label.GetInterface(L"Label"), &label);
  EXPECT_EQ(label.GetInterface(L"label"), nullptr);
}

// The rows share one label and run in order, so a row may rest on the one before: "xyz" expects
// 0x2 only because "right" was set just above it and an unknown word changes nothing.
TEST(Label, AlignKeywordsSetTheStyleBits) {
  struct Case {
    const wchar_t* key;
    const wchar_t* value;
    unsigned mask;
    unsigned expected;
  };
  const Case cases[] = {
      {L"align", L"center right", 0x3, 0x1},
      {L"align", L"right", 0x3, 0x2},
      {L"align", L"xyz", 0x3, 0x2},
      {L"align", L"", 0x3, 0x0},
      {L"valign", L"", 0xC, 0x4},
      {L"valign", L"top middle", 0xC, 0x0},
      {L"valign", L"bottom", 0xC, 0x8},
      {L"endellipsis", L"true", 0x8000, 0x8000},
  };
  CLabelUI label;
  // Start with the right bit on, so that the first row shows "center right" both setting the
  // centre bit and clearing this one.
  label.SetTextStyle(0x24 | DT_RIGHT);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.value, c.value + wcslen(c.value)));
    EXPECT_TRUE(label.SetAttribute(c.key, c.value));
    EXPECT_EQ(label.GetTextStyle() & c.mask, c.expected);
  }
  tagUIXVALUE value;
  label.SetTextStyle(0x24);
  ASSERT_TRUE(label.GetAttributeValue(L"align", &value));
  EXPECT_EQ(value.type, 3);
  // The attribute reads back as the whole style in decimal, not as a keyword: 0x24 is 36.
  EXPECT_EQ(std::wstring(value.text.GetData()), L"36");
}

// The text counts as 50 x 16 with a padding of 2. In 100 x 40 the centred x is (100 - 50) / 2 = 25
// and the right one 100 - 2 - 50 = 48; the centred y is (40 - 16) / 2 = 12 and the bottom one 40 -
// 2 - 16 = 22. In 41 x 9, -4.5 becomes -4 and -3.5 becomes -3. The last row sets both bits of each
// axis: right wins over centre, and vertical centre over bottom.
TEST_F(ControlWindowTest, LabelTextPositionFollowsTheAlignment) {
  struct Case {
    unsigned style;
    int width;
    int height;
    POINT expected;
  };
  // Halves of negative spans truncate toward zero, horizontally in floats, vertically in integers.
  const Case cases[] = {
      {DT_CENTER | DT_TOP, 100, 40, {25, 2}},
      {DT_RIGHT | DT_TOP, 100, 40, {48, 2}},
      {DT_VCENTER, 100, 40, {2, 12}},
      {DT_BOTTOM, 100, 40, {2, 22}},
      {DT_CENTER | DT_VCENTER, 41, 9, {-4, -3}},
      {DT_RIGHT | DT_CENTER | DT_VCENTER | DT_BOTTOM, 100, 40, {48, 12}},
  };
  auto* label = Place(new CLabelUI);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << ", " << c.width << " x " << c.height);
    SIZE zoom = {};
    UINT zoomStyle = 0;
    label->SetRect(RECT{0, 0, c.width, c.height}, zoom, zoomStyle);
    label->SetTextSize(50, 16);
    label->SetTextStyle(c.style);
    EXPECT_EQ(label->GetTextX(), c.expected.x);
    EXPECT_EQ(label->GetTextY(), c.expected.y);
  }
}

TEST_F(ControlWindowTest, LabelMeasuresWithItsFontAndFixedSize) {
  ASSERT_TRUE(kivtest::HasFace(*kivtest::PinnedFont(), kivtest::kTahoma));
  auto* label = Place(new Pinned<CLabelUI>);
  const SIZE one = label->MeasureText(L"Kiv Wg");
  const SIZE two = label->MeasureText(L"Kiv\nWg");
  EXPECT_GT(one.cx, 0);
  EXPECT_GT(two.cy, one.cy);

  label->SetFixedWidth(80);
  EXPECT_LE(label->MeasureText(L"Kiv").cx, 80);
  // Back to 0, so that the width of 80 does not carry over into the checks below.
  label->SetFixedWidth(0);

  // Ten characters, so index 10 is the place after the last one. A point far to the right gives
  // 10, and an index past the end, such as 99, is held to the same place.
  label->SetText(L"Kiv Wg 123");
  EXPECT_EQ(label->GetClosestCharacter(POINT{-500, 0}), 0);
  EXPECT_EQ(label->GetClosestCharacter(POINT{1000, 0}), 10);
  EXPECT_EQ(label->GetCharacterPosition(99).x, label->GetCharacterPosition(10).x);

  label->EnableEstimateWidth(true);
  // The 4 is the default padding of 2 on the left and 2 on the right.
  EXPECT_EQ(label->EstimateSize(SIZE{500, 500}).cx, label->MeasureText(L"Kiv Wg 123").cx + 4);
  label->EnableEstimateWidth(false);
  label->SetText(L"");
  label->SetFixedSize(30, 20);
  label->EnableEstimateHeight(true);
  const SIZE estimated = label->EstimateSize(SIZE{500, 500});
  EXPECT_EQ(estimated.cx, 30);
  EXPECT_EQ(estimated.cy, 20);
}

TEST_F(ControlWindowTest, LabelPaintsOneLineInsideItsPaddingInTheStateColour) {
  ASSERT_TRUE(kivtest::HasFace(*kivtest::PinnedFont(), kivtest::kTahoma));
  auto* label = Place(new Pinned<CLabelUI>, RECT{0, 0, 120, 40});
  label->SetTextPadding(10, 6, 10, 6);
  label->SetTextColor(0xFF2040C0);
  label->SetDisabledTextColor(0xFF00C000);
  const SIZE line = label->MeasureText(L"Kiv");
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    label->Enable(enabled);
    // The enabled text holds a line break, yet its ink may be no taller than one measured line, as
    // the default style is single-line.
    label->SetText(enabled ? L"Kiv\nWg" : L"Kiv Wg");
    kivtest::TextSurface surface(120, 40);
    label->Paint(&surface, RECT{0, 0, 120, 40}, true, nullptr);
    const RECT ink = surface.Ink();
    // Without ink the bounds below would say nothing about the text, so stop here. They follow
    // from the padding: 120 - 10 = 110 and 40 - 6 = 34.
    ASSERT_LT(ink.left, ink.right);
    EXPECT_GE(ink.left, 10);
    EXPECT_GE(ink.top, 6);
    EXPECT_LE(ink.right, 110);
    EXPECT_LE(ink.bottom, 34);
    EXPECT_LE(ink.bottom - ink.top, line.cy);
    const DWORD color = enabled ? 0xFF2040C0 : 0xFF00C000;
    for (DWORD pixel : surface.Pixels()) {
      if (pixel) {
        EXPECT_TRUE(kivtest::FollowsColourRule(pixel, color)) << std::hex << pixel;
      }
    }
  }
}

TEST(BasicFactory, MakesTheBasicControlsByNameAndId) {
  struct Case {
    const wchar_t* name;
    UINT id;
    const wchar_t* base;
  };
  const Case cases[] = {
      {L"Label", 7, L"Control"},        {L"Button", 8, L"Label"},      {L"GroupButton", 9, L"Button"},
      {L"Radio", 10, L"GroupButton"},   {L"CheckBox", 11, L"Button"},  {L"ExpandButton", 14, L"GroupButton"},
      {L"SubmitButton", 80, L"Button"}, {L"Text", 20, L"Label"},       {L"Picture", 27, L"Control"},
      {L"HtmlText", 21, L"Label"},      {L"GlossyText", 91, L"Label"}, {L"Progress", 17, L"Label"},
      {L"Slider", 18, L"Progress"}};
  CResourceManager manager;
  // Each row is made twice, by name and by id, and both ways must give the same class; the base
  // name proves the step above it in the class chain.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id);
    CControlUI* byName = manager.CreateControlUI(c.name);
    CControlUI* byId = manager.CreateControlUI(c.id);
    ASSERT_NE(byName, nullptr);
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(Text(byName->GetClass(0)), c.name);
    EXPECT_EQ(Text(byId->GetClass(0)), c.name);
    EXPECT_EQ(Text(byName->GetClass(1)), c.base);
    EXPECT_EQ(byName->GetClassID(), c.id);
    EXPECT_EQ(byName->GetInterface(c.name), byName);
    EXPECT_TRUE(manager.DeleteControlUI(byName));
    EXPECT_TRUE(manager.DeleteControlUI(byId));
  }
}

// A window whose resource manager falls back on another window's (a menu on its owner's) outlives
// that window: its labels go on drawing, with a font of their own window's, and nothing reads the
// manager that went.
TEST_F(ControlWindowTest, ALabelDrawsAfterTheWindowItsResourcesFellBackOnHasGone) {
  // Held by a pointer so that the window can be destroyed halfway through the test.
  auto owner = std::make_unique<kivtest::TestWindow>();
  ASSERT_TRUE(owner->Open());
  ASSERT_TRUE(owner->GetResourceManager()->SetDefaultFont(L"font='Arial' size='15'"));
  window.SetParentResourceManager(owner->GetResourceManager());
  auto* label = Place(new CLabelUI, RECT{0, 0, 120, 40});
  label->SetText(L"Kiv");
  // Proves that the fallback is in use; if the two fonts differed already, the rest would not test
  // losing the owner.
  ASSERT_EQ(owner->GetResourceManager()->GetDefaultFont(), window.GetResourceManager()->GetDefaultFont());

  owner.reset();
  EXPECT_EQ(nullptr, window.GetResourceManager()->GetParentManager());
  kivtest::TextSurface surface(120, 40);
  label->Paint(&surface, RECT{0, 0, 120, 40}, true, nullptr);
  const RECT ink = surface.Ink();
  EXPECT_LT(ink.left, ink.right);
}
