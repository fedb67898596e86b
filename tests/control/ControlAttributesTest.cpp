/*
 * Sets control attributes by name and reads the results back through getters, to pin down which
 * names are accepted, how values are parsed and when they take effect. The name table feeds the
 * acceptance test, and Readout condenses a control's state into one string so that a refused name
 * can be shown to change nothing. Further tests cover attributes held back until Init, style
 * lists, defaults, text looked up in resource tables and the order in which a text colour is
 * chosen. Table-driven checks build a new control for each case, so no value carries over from one
 * to the next.
 */
#include <gtest/gtest.h>

#include <cwctype>
#include <string>

#include "ControlTestSupport.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/core/TextTable.h"

using namespace KivLib;
using kivtest::RecordingControl;
using kivtest::TestContainer;

namespace {

// Names are spelled exactly as SetAttribute expects them. The case test derives its variants from
// this table, so a name added here is checked for acceptance and for case at once.
const wchar_t* const kAttributeNames[] = {L"id",
                                          L"idhash",
                                          L"name",
                                          L"namehash",
                                          L"type",
                                          L"style",
                                          L"text",
                                          L"textid",
                                          L"tab",
                                          L"float",
                                          L"floatpos",
                                          L"floatmovetype",
                                          L"floatrecttype",
                                          L"floatcustomrect",
                                          L"floatmoveupdatepos",
                                          L"padding",
                                          L"bkcolor",
                                          L"bkcolor2",
                                          L"bkcolor3",
                                          L"bkcoloralphablend",
                                          L"bkcolorgradient",
                                          L"bkmargin",
                                          L"disabledbkcolor",
                                          L"bordercolor",
                                          L"hotbordercolor",
                                          L"focusbordercolor",
                                          L"pushedbordercolor",
                                          L"dashedfocusborder",
                                          L"focusbordermargin",
                                          L"bordertype",
                                          L"bordersize",
                                          L"hotbordersize",
                                          L"focusbordersize",
                                          L"pushedbordersize",
                                          L"bkimage",
                                          L"width",
                                          L"height",
                                          L"minwidth",
                                          L"minheight",
                                          L"maxwidth",
                                          L"maxheight",
                                          L"tooltippos",
                                          L"tooltiptext",
                                          L"tooltipmaxwidth",
                                          L"tooltiptemplate",
                                          L"tooltiphovercheck",
                                          L"userdata",
                                          L"usertag",
                                          L"uservalue",
                                          L"eventowner",
                                          L"notifyowner",
                                          L"estimatesize",
                                          L"estimateheight",
                                          L"estimatewidth",
                                          L"enabled",
                                          L"mouse",
                                          L"mousestatusnotify",
                                          L"keyboard",
                                          L"visible",
                                          L"enablefocused",
                                          L"focustovisible",
                                          L"menu",
                                          L"useparentmenu",
                                          L"menuname",
                                          L"menuxml",
                                          L"hitmask",
                                          L"hitmaskbitmap",
                                          L"hitmaskcolor",
                                          L"popupwindowtype",
                                          L"popupownerhidden",
                                          L"enablepopupwindowalign",
                                          L"popupwindowxmlfile",
                                          L"popupwindowtemplate",
                                          L"popupwindowalign",
                                          L"popupwindowoffset",
                                          L"updateparent",
                                          L"percentwidth",
                                          L"percentheight",
                                          L"useparenttextcolor",
                                          L"textcolorparentname",
                                          L"relativepos",
                                          L"relativefindtype",
                                          L"relativelefttype",
                                          L"relativetoptype",
                                          L"relativerighttype",
                                          L"relativebottomtype",
                                          L"relativeparentname",
                                          L"relativeleftname",
                                          L"relativetopname",
                                          L"relativerightname",
                                          L"relativebottomname"};

// Ties the table to a fixed size, so adding or dropping a name fails to compile until this number
// is changed as well.
static_assert(sizeof(kAttributeNames) / sizeof(kAttributeNames[0]) == 91);

// What a control returns for every readable attribute, in one text.
std::wstring Readout(CControlUI& control) {
  // Only part of the settable names are listed here; tab index, percent width, type and tag are
  // appended below through their own getters.
  const wchar_t* readable[] = {L"floatpos",    L"padding",    L"bkcolor",        L"bkcolor2", L"bkcolor3",
                               L"bordercolor", L"bordersize", L"bkimage",        L"width",    L"height",
                               L"minwidth",    L"maxheight",  L"name",           L"id",       L"text",
                               L"tooltiptext", L"userdata",   L"enabled",        L"mouse",    L"keyboard",
                               L"visible",     L"float",      L"menu",           L"menuname", L"menuxml",
                               L"hitmask",     L"uservalue",  L"bkcolorgradient"};
  std::wstring out;
  for (const wchar_t* name : readable) {
    // A new value for each name keeps one attribute's text from showing up under the next. The
    // result of GetAttributeValue is ignored, and null text is replaced because appending a null
    // pointer to a wstring is undefined.
    tagUIXVALUE value;
    control.GetAttributeValue(name, &value);
    out += std::wstring(name) + L"=" + (value.text.GetData() ? value.text.GetData() : L"") + L";";
  }
  out += std::to_wstring(control.GetTabIndex()) + L";" + std::to_wstring(control.GetPercentWidth()) + L";" +
         std::to_wstring(control.GetType()) +
         std::to_wstring(reinterpret_cast<UINT_PTR>(control.GetTagData()));
  return out;
}

}  // namespace

// Works in two passes: each name as written must be accepted, then each name with one letter
// raised must be refused. For id the refused variants are Id and iD.
TEST(ControlAttributes, EveryKnownNameIsTakenAndOtherCasesAreNot) {
  for (const wchar_t* name : kAttributeNames) {
    RecordingControl control;
    EXPECT_TRUE(control.SetAttribute(name, L"1")) << name;
  }
  // The baseline comes from a control that never had an attribute set, so it holds the defaults
  // whatever they are.
  const std::wstring fresh = [] {
    RecordingControl control;
    return Readout(control);
  }();
  for (const wchar_t* name : kAttributeNames) {
    for (size_t at = 0; name[at]; ++at) {
      // Digits, as in bkcolor2, are skipped: they have no upper case, so the variant would equal
      // the real name and be accepted.
      if (!std::iswlower(name[at])) continue;
      std::wstring variant = name;
      variant[at] = wchar_t(std::towupper(variant[at]));
      RecordingControl control;
      EXPECT_FALSE(control.SetAttribute(variant.c_str(), L"1")) << variant;
      // Returning false is not enough; the refused name must also leave the readable state as it
      // was.
      EXPECT_EQ(Readout(control), fresh) << variant;
    }
  }
  RecordingControl control;
  // Unknown and null names are both refused with false.
  EXPECT_FALSE(control.SetAttribute(L"nosuchname", L"1"));
  EXPECT_FALSE(control.SetAttribute(nullptr, L"1"));
}

TEST(ControlAttributes, ValuesAreReadAsEachRowSays) {
  RecordingControl control;
  // Unlike attribute names, this value may be in capitals: PANEL gives type 1, and gadget then
  // brings it back to 0.
  EXPECT_TRUE(control.SetAttribute(L"type", L"PANEL"));
  EXPECT_EQ(control.GetType(), 1);
  control.SetAttribute(L"type", L"gadget");
  EXPECT_EQ(control.GetType(), 0);

  // Percentages are limited to 0 through 100, so 150 becomes 100 and -5 becomes 0.
  control.SetAttribute(L"percentwidth", L"150");
  EXPECT_EQ(control.GetPercentWidth(), 100);
  control.SetAttribute(L"percentheight", L"-5");
  EXPECT_EQ(control.GetPercentHeight(), 0);
  // The percent sign does not turn this into a relative width: 50 lands in the fixed width, and
  // the percent width keeps the 100 set above.
  control.SetAttribute(L"width", L"50%");
  EXPECT_EQ(control.GetFixedWidth(), 50);
  EXPECT_EQ(control.GetPercentWidth(), 100);

  // Each flag is first put into the opposite of the expected state, so the check cannot pass just
  // because SetAttribute did nothing.
  control.Enable(false);
  control.SetAttribute(L"enabled", L"");
  EXPECT_TRUE(control.IsEnabled());
  control.EnableContextMenu(true);
  control.SetAttribute(L"menu", L"");
  EXPECT_FALSE(control.IsContextMenuUsed());

  // Two numbers fill left and top and leave right and bottom at 0, while a single number reaches
  // the bottom side too.
  control.SetAttribute(L"bordersize", L"3,4");
  const RECT two = control.GetBorderSize();
  EXPECT_EQ(two.left, 3);
  EXPECT_EQ(two.top, 4);
  EXPECT_EQ(two.right, 0);
  EXPECT_EQ(two.bottom, 0);
  control.SetAttribute(L"bordersize", L"2");
  EXPECT_EQ(control.GetBorderSize().bottom, 2);

  // 4000000000 is above INT_MAX (2147483647), so the tag has to be read as unsigned to arrive
  // intact. The pointer returned by GetTagData is just this number.
  control.SetAttribute(L"usertag", L"4000000000");
  EXPECT_EQ(reinterpret_cast<UINT_PTR>(control.GetTagData()), UINT_PTR(4000000000u));
  control.SetAttribute(L"tooltippos", L"LEFTMIDDLE");
  EXPECT_EQ(control.GetToolTipPos(), 2);
  // Position 7 is also what a new control starts with, so this takes the value from 2 back to its
  // default.
  control.SetAttribute(L"tooltippos", L"");
  EXPECT_EQ(control.GetToolTipPos(), 7);
  // A new control has alignment 1, so 0 shows that this text did change the value.
  control.SetAttribute(L"popupwindowalign", L"Right2down");
  EXPECT_EQ(control.GetPopupWindowAlign(), 0u);

  // Being settable does not make an attribute readable: relativepos is in the name table, yet it
  // cannot be read back. A null output pointer also gives false, even for width, which is
  // readable.
  tagUIXVALUE value;
  EXPECT_FALSE(control.GetAttributeValue(L"relativepos", &value));
  EXPECT_FALSE(control.GetAttributeValue(L"shortcut", &value));
  EXPECT_FALSE(control.GetAttributeValue(L"width", nullptr));
}

// SaveAttribute treats the two names differently: name is applied at once, while tab is stored and
// stays without effect until Init. That is why one saved entry is counted after two calls, and
// none once Init has applied it.
TEST(ControlAttributes, TabWaitsForInitialisation) {
  RecordingControl control;
  EXPECT_TRUE(control.SaveAttribute(L"tab", L"3"));
  EXPECT_TRUE(control.SaveAttribute(L"name", L"now"));
  EXPECT_EQ(control.GetTabIndex(), 0u);
  EXPECT_EQ(control.GetSavedAttributeCount(), 1);
  EXPECT_STREQ(control.GetName(), L"now");
  control.Init();
  EXPECT_EQ(control.GetTabIndex(), 3u);
  EXPECT_EQ(control.GetSavedAttributeCount(), 0);
}

// Pairs are applied from left to right until one does not fit the format, and the count of applied
// pairs is returned. Pairs before the bad one stay in effect.
TEST(ControlAttributes, StyleListsNeedExactlyOneSpaceBetweenPairs) {
  struct Case {
    const wchar_t* list;
    int applied;
    const wchar_t* text;
    const wchar_t* userData;
  };
  // Either quote character works. A second space stops the parser after text, giving 1; an
  // unquoted value stops it at the first pair, giving 0, so the valid userdata behind it is not
  // reached; a name without a value ends the list after text.
  const Case cases[] = {
      {L"text=\"a\" userdata='b'", 2, L"a", L"b"},
      {L"text=\"a\"  userdata='b'", 1, L"a", nullptr},
      {L"text=a userdata='b'", 0, nullptr, nullptr},
      {L"text=\"a\" userdata", 1, L"a", nullptr},
      {L"", 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    RecordingControl control;
    EXPECT_EQ(control.ApplyStyleAttributes(c.list), c.applied) << c.list;
    // EXPECT_STREQ treats two null pointers as equal but null and an empty string as different, so
    // nullptr in a case means the attribute was never set.
    EXPECT_STREQ(control.GetText(), c.text) << c.list;
    EXPECT_STREQ(control.GetUserData(), c.userData) << c.list;
  }
  RecordingControl control;
  // A null list gives -1, which keeps it apart from a list that applied nothing and gives 0.
  EXPECT_EQ(control.ApplyStyleAttributes(nullptr), -1);
}

// Other tests lean on these values: the tooltip position 7 and the alignment 1 are the starting
// points for the parsing checks.
TEST(ControlAttributes, ANewControlStartsWithItsDocumentedDefaults) {
  RecordingControl control;
  EXPECT_EQ(control.GetMaxWidth(), 99999);
  EXPECT_EQ(control.GetMaxHeight(), 99999);
  EXPECT_EQ(control.GetToolTipPos(), 7);
  EXPECT_EQ(control.GetPopupWindowAlign(), 1u);
  EXPECT_EQ(control.GetBorderColor(), 0xFF000000u);
  EXPECT_EQ(control.GetFloatMoveRectType(), 1);
  EXPECT_TRUE(control.IsVisible(true));
  EXPECT_TRUE(control.IsFocusEnabled());
  EXPECT_FALSE(control.IsHasBordor());
  EXPECT_STREQ(control.GetClass(0), L"Control");
  // Only index 0 has a class name here; asking for index 1 gives null, which marks the end of the
  // names.
  EXPECT_EQ(control.GetClass(1), nullptr);
  EXPECT_EQ(control.GetInterface(L"Control"), &control);
  // Interface names are matched by exact case.
  EXPECT_EQ(control.GetInterface(L"control"), nullptr);
}

TEST(ControlText, TextIdsReadTheTablesTheyName) {
  CResourceManager resources;
  // The table can be reached by its number 5 or, once named, as menu; the cases use both routes.
  CTextTable* table = resources.AddTextTable(5);
  ASSERT_NE(table, nullptr);
  table->SetTableName(L"menu");
  table->Add(12, L"n12", L"twelve");
  struct Case {
    const wchar_t* id;
    const wchar_t* expected;
  };
  // Two at signs look the table up by name and one by number, and the part after the colon is the
  // text id. It may be hexadecimal: 0xC is 12, so both forms find twelve. A missing id, or one the
  // table lacks such as 13, leaves the text null.
  const Case cases[] = {
      {L"@@menu:12", L"twelve"}, {L"@5:0xC", L"twelve"}, {L"@5", nullptr}, {L"@@menu:13", nullptr}};
  for (const Case& c : cases) {
    RecordingControl control;
    // The resources have to be in place before SetTextByID, since the tables are found through
    // them. No paint manager is needed for that.
    control.SetManager(nullptr, &resources);
    control.SetTextByID(c.id);
    EXPECT_STREQ(control.GetText(), c.expected) << c.id;
  }
}

TEST(ControlText, PaintColourFallsBackThroughParentAndResources) {
  // Declared before the parent, so it is destroyed after it and outlives the control tree that
  // uses it.
  CResourceManager resources;
  TestContainer parent;
  parent.SetTextColor(0xFF112233);
  auto* child = parent.Add(new RecordingControl);
  // With no colour of its own and no resources attached, the child paints in opaque black, and in
  // a fixed grey while disabled. The parent's colour is not used until the child asks for it.
  EXPECT_EQ(child->GetTextPaintColor(), 0xFF000000u);
  child->Enable(false);
  EXPECT_EQ(child->GetTextPaintColor(), 0xFFA7A6AAu);
  child->Enable(true);
  child->EnableParentTextColor(true);
  EXPECT_EQ(child->GetTextPaintColor(), 0xFF112233u);
  // The parent's colour is switched off again so that the resource default can show through.
  child->EnableParentTextColor(false);
  child->SetManager(nullptr, &resources);
  resources.SetDefaultFontColor(0xFF445566);
  EXPECT_EQ(child->GetTextPaintColor(), 0xFF445566u);
  // A colour set on the control itself wins over the resource default, which is still in place.
  child->SetTextColor(0xFF010203);
  EXPECT_EQ(child->GetTextPaintColor(), 0xFF010203u);
}
