/*
 * Checks how a font description turns into a GDI handle and when that handle is thrown away and
 * made again. The fixture swaps in a creation function that counts its calls and can be told to
 * fail, so a test sees a rebuild as a change in g_creations. Heights depend on the static screen
 * DPI and adaptation flag, which the fixture saves before each test and restores afterwards. Tests
 * typically change the description, ask GetHFONT for a handle, and read the result back through
 * GetObjectW. The attribute and template tests drive the same setters from text.
 */
#include <gtest/gtest.h>

#include "kivlib/core/KivFont.h"

#include <functional>
#include <string>

namespace KivLib {

// Gives the tests a way to replace the function CKivFont creates its handles with, and hands back
// what the class's own setter returns.
struct KivFontInspector {
  using CreateFontFunc = CKivFont::CreateFontFunc;
  static CreateFontFunc SetCreateFontFunc(CreateFontFunc create) {
    return CKivFont::SetCreateFontFunc(create);
  }
};

}  // namespace KivLib

namespace {

using KivLib::CKivFont;
using KivLib::KivFontInspector;

// Tests set this to zero just before the step they measure, so handles made during their
// preparation are not counted.
int g_creations = 0;
bool g_failCreation = false;

// Counts the attempt before looking at g_failCreation, so a refused creation is counted too.
HFONT WINAPI CountingCreateFont(const LOGFONTW* lf) {
  ++g_creations;
  return g_failCreation ? nullptr : CreateFontIndirectW(lf);
}

// Reads the description back from GDI instead of trusting the font object. For a null handle
// GetObjectW returns 0, so the expectation fails and the caller gets a zeroed structure.
LOGFONTW LogFontOf(HFONT font) {
  LOGFONTW lf{};
  EXPECT_EQ(static_cast<int>(sizeof(lf)), GetObjectW(font, sizeof(lf), &lf));
  return lf;
}

// The stock GUI font differs between systems, so its face is looked up rather than written into
// the tests.
std::wstring StockFace() {
  LOGFONTW lf{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
  return lf.lfFaceName;
}

// Counts handle creations and puts the class-wide DPI state back as it found it.
class KivFontTest : public testing::Test {
 protected:
  void SetUp() override {
    savedAdapt_ = CKivFont::m_bAdaptScreenDPI;
    savedScreen_ = CKivFont::m_iScreenVertDPI;
    g_creations = 0;
    g_failCreation = false;
    KivFontInspector::SetCreateFontFunc(CountingCreateFont);
  }
  // The DPI members are static: values left behind by one test would change the heights the next
  // one sees.
  void TearDown() override {
    KivFontInspector::SetCreateFontFunc(nullptr);
    CKivFont::m_bAdaptScreenDPI = savedAdapt_;
    CKivFont::m_iScreenVertDPI = savedScreen_;
  }

 private:
  bool savedAdapt_ = true;
  int savedScreen_ = 0;
};

// The expected numbers follow from two steps. First the size is scaled by MulDiv(size, dc,
// screen), unless dc is 0; then it is multiplied by the screen DPI over 72 and truncated. For 9
// pt, screen 96 and dc 120, MulDiv rounds 11.25 to 11, and 11 * 96 / 72 = 14.67 becomes -14, not
// the -15 a direct 9 * 120 / 72 would give. With adaptation off, the second step uses 96 whatever
// the screen is, so 9 pt on a 120 DPI screen stays -12.
TEST(KivFontHeight, FollowsScreenDeviceAndAdaptation) {
  struct Case {
    int size, screen, dc;
    bool adapt;
    int height;
  } cases[] = {
      {11, 96, 0, true, -14},   {9, 96, 0, true, -12},    {12, 96, 0, true, -16}, {9, 96, 120, true, -14},
      {9, 96, 96, true, -12},   {9, 120, 0, false, -12},  {9, 120, 0, true, -15}, {10, 96, 120, true, -17},
      {9, 96, 120, false, -14}, {12, 120, 96, true, -16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.height, CKivFont::CalcFontHeight(c.size, c.screen, c.dc, c.adapt))
        << c.size << " pt, screen " << c.screen << ", dc " << c.dc << ", adapt " << c.adapt;
  }
}

// Create takes a height and works back to points: 16 * 72 / 96 = 12, and 20 * 72 / 120 = 12. It
// then writes the height it really uses back into the caller's structure, so a 120 DPI screen
// without adaptation turns -20 into 12 * 96 / 72 = -16. In the last row a 96 DPI device scales 12
// to MulDiv(12, 96, 120) = 10, whose height is 10 * 120 / 72, cut to -16.
TEST_F(KivFontTest, CreateFromLogFontDerivesTheSizeBack) {
  HDC memory = CreateCompatibleDC(nullptr);
  ASSERT_NE(nullptr, memory);
  const int memoryDPI = GetDeviceCaps(memory, LOGPIXELSY);
  struct Case {
    int screen;
    bool adapt;
    HDC dc;
    LONG heightIn;
    int size;
    LONG heightOut;
  } cases[] = {
      {96, true, nullptr, -16, 12, -16},
      {96, true, memory, -16, 12, -16},
      {120, true, nullptr, -20, 12, -20},
      {120, false, nullptr, -20, 12, -16},
      // A DC of another resolution than the screen's scales the size by MulDiv.
      {120, true, memory, -20, memoryDPI == 96 ? 10 : 12, memoryDPI == 96 ? -16 : -20},
  };
  for (const Case& c : cases) {
    CKivFont::m_iScreenVertDPI = c.screen;
    CKivFont::m_bAdaptScreenDPI = c.adapt;
    LOGFONTW lf{};
    lf.lfHeight = c.heightIn;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = 1;
    // A flag byte of 2 is not taken as set, while the 1 in lfItalic is; IsUnderline below has to
    // answer false.
    lf.lfUnderline = 2;
    wcscpy(lf.lfFaceName, L"Arial");
    CKivFont font;
    // Set before Create and still 4 afterwards, although lf.lfQuality is 0: the quality of the
    // structure does not replace the font's own.
    font.SetFontQuality(4);
    EXPECT_TRUE(font.Create(lf, c.dc));
    EXPECT_EQ(c.size, font.GetFontSize()) << c.screen << " " << c.heightIn;
    EXPECT_EQ(c.heightOut, lf.lfHeight) << c.screen << " " << c.heightIn;
    EXPECT_STREQ(L"Arial", font.GetFaceName());
    EXPECT_TRUE(font.IsBold());
    EXPECT_TRUE(font.IsItalic());
    EXPECT_FALSE(font.IsUnderline());
    EXPECT_EQ(4, font.GetFontQuality());
    // The font remembers the resolution its handle was made for: that of the device when one is
    // given, otherwise the screen's.
    EXPECT_EQ(c.dc ? memoryDPI : c.screen, font.GetDeviceLogPixelsY());
  }
  DeleteDC(memory);
}

// After a failed creation no resolution is recorded, and the failure is not remembered as final:
// the next GetHFONT tries again and succeeds once creation works.
TEST_F(KivFontTest, CreateFromLogFontReportsAFailedCreation) {
  g_failCreation = true;
  LOGFONTW lf{};
  lf.lfHeight = -16;
  CKivFont font;
  EXPECT_FALSE(font.Create(lf, nullptr));
  EXPECT_EQ(0, font.GetDeviceLogPixelsY());
  EXPECT_EQ(nullptr, font.GetHFONT(nullptr));
  g_failCreation = false;
  EXPECT_NE(nullptr, font.GetHFONT(nullptr));
  EXPECT_EQ(12, font.GetFontSize());
}

TEST_F(KivFontTest, HandleCarriesTheDescription) {
  // Pins the screen to 96 DPI so that 9 pt gives exactly 9 * 96 / 72 = 12, whatever machine runs
  // the test.
  CKivFont::m_iScreenVertDPI = 96;
  CKivFont font;
  font.SetFaceName(L"Arial");
  font.SetFontSize(9);
  font.SetFontBold(true);
  LOGFONTW lf = LogFontOf(font.GetHFONT(nullptr));
  EXPECT_EQ(-12, lf.lfHeight);
  EXPECT_EQ(700, lf.lfWeight);
  EXPECT_EQ(0x32, lf.lfPitchAndFamily);
  EXPECT_STREQ(L"Arial", lf.lfFaceName);
  EXPECT_EQ(96, font.GetDeviceLogPixelsY());

  // Bold is switched off first, so the handle shows the explicit weight of 300 instead of the 700
  // that bold gave above.
  font.SetFontBold(false);
  font.SetFontWeight(300);
  font.SetFontItalic(true);
  font.SetFontStrikeOut(true);
  font.EnableAlphaAnitAlias(true);
  // The setters above dropped the old handle, so it has to be asked for again; a handle kept from
  // before them would no longer be valid.
  lf = LogFontOf(font.GetHFONT(nullptr));
  EXPECT_EQ(300, lf.lfWeight);
  EXPECT_EQ(1, lf.lfItalic);
  EXPECT_EQ(1, lf.lfStrikeOut);
  EXPECT_EQ(0, lf.lfUnderline);
  EXPECT_EQ(4, lf.lfQuality);
}

TEST_F(KivFontTest, FaceIsCutToTheFieldOrTakenFromTheStockFont) {
  // lfFaceName has room for 32 characters including the terminator, so the handle gets 31 of the
  // 40, while the font object itself keeps the full name.
  const std::wstring longFace(40, L'x');
  CKivFont font;
  font.SetFaceName(longFace.c_str());
  EXPECT_EQ(std::wstring(31, L'x'), LogFontOf(font.GetHFONT(nullptr)).lfFaceName);
  EXPECT_EQ(longFace, font.GetFaceName());

  // A font without a face reports null, but its handle is still made, with the face of the stock
  // font.
  CKivFont faceless;
  EXPECT_EQ(nullptr, faceless.GetFaceName());
  EXPECT_EQ(StockFace(), LogFontOf(faceless.GetHFONT(nullptr)).lfFaceName);
}

// SetFaceName answers whether the stored name changed. An empty name on a faceless font changes
// nothing, null stores the stock face by name, and the comparison is case-sensitive, so "arial"
// after "Arial" is a change.
TEST_F(KivFontTest, FaceNameNullMeansTheStockFaceAndEmptyRemovesIt) {
  CKivFont font;
  EXPECT_FALSE(font.SetFaceName(L""));
  EXPECT_TRUE(font.SetFaceName(nullptr));
  EXPECT_EQ(StockFace(), font.GetFaceName());
  EXPECT_FALSE(font.SetFaceName(StockFace().c_str()));
  EXPECT_TRUE(font.SetFaceName(L"Arial"));
  EXPECT_FALSE(font.SetFaceName(L"Arial"));
  EXPECT_TRUE(font.SetFaceName(L"arial"));
  EXPECT_TRUE(font.SetFaceName(L""));
  EXPECT_EQ(nullptr, font.GetFaceName());
}

TEST_F(KivFontTest, OnlyRealChangesReleaseTheHandle) {
  struct Case {
    const char* what;
    // Changes the font and turns the setter's answer into a bool. SetFontQuality and SetFontWeight
    // return the previous value, so their rows compare it with the 4 and 0 the font starts with,
    // and true there does not mean that anything changed.
    std::function<bool(CKivFont&)> change;
    bool answer;
    // Tells whether the next GetHFONT has to create a new handle. The "copy" row expects one even
    // though all its values are the same, as CopyFont drops the handle without comparing.
    bool remade;
  } cases[] = {
      {"same bold", [](CKivFont& f) { return f.SetFontBold(true); }, false, false},
      {"same size", [](CKivFont& f) { return f.SetFontSize(9); }, false, false},
      {"new size", [](CKivFont& f) { return f.SetFontSize(13); }, true, true},
      {"new italic", [](CKivFont& f) { return f.SetFontItalic(true); }, true, true},
      {"new underline", [](CKivFont& f) { return f.SetFontUnderline(true); }, true, true},
      {"new strike-out", [](CKivFont& f) { return f.SetFontStrikeOut(true); }, true, true},
      {"same face", [](CKivFont& f) { return f.SetFaceName(L"Arial"); }, false, false},
      {"new face", [](CKivFont& f) { return f.SetFaceName(L"Tahoma"); }, true, true},
      {"same quality", [](CKivFont& f) { return f.SetFontQuality(4) == 4; }, true, false},
      {"new quality", [](CKivFont& f) { return f.SetFontQuality(0) == 4; }, true, true},
      {"same weight", [](CKivFont& f) { return f.SetFontWeight(0) == 0; }, true, false},
      {"new weight", [](CKivFont& f) { return f.SetFontWeight(200) == 0; }, true, true},
      {"anti-alias on quality 4",
       [](CKivFont& f) {
         f.EnableAlphaAnitAlias(true);
         return f.IsAlphaAntiAlias();
       },
       true, false},
      {"copy", [](CKivFont& f) { return f.CopyFont(L"Arial", 9, true, false, false, false); }, true, true},
  };
  for (const Case& c : cases) {
    CKivFont font;
    // Gives each row the same starting point; the "same" rows must repeat exactly these values to
    // count as no change.
    font.CopyFont(L"Arial", 9, true, false, false, false);
    font.SetFontQuality(4);
    const HFONT first = font.GetHFONT(nullptr);
    ASSERT_NE(nullptr, first);
    g_creations = 0;
    EXPECT_EQ(c.answer, c.change(font)) << c.what;
    const HFONT second = font.GetHFONT(nullptr);
    EXPECT_EQ(c.remade ? 1 : 0, g_creations) << c.what;
    // Handles are compared only when none was made. GDI may reuse a freed handle value, so a
    // different value cannot be demanded after a rebuild; the creation count decides there.
    if (!c.remade) {
      EXPECT_EQ(first, second) << c.what;
    }
  }
}

// The flag and the quality move together: on stores quality 4, which reaches the handle, and off
// stores 0.
TEST_F(KivFontTest, AntiAliasFlagSetsTheQualityBothWays) {
  CKivFont font;
  font.EnableAlphaAnitAlias(true);
  EXPECT_TRUE(font.IsAlphaAntiAlias());
  EXPECT_EQ(4, font.GetFontQuality());
  EXPECT_EQ(4, LogFontOf(font.GetHFONT(nullptr)).lfQuality);
  font.EnableAlphaAnitAlias(false);
  EXPECT_FALSE(font.IsAlphaAntiAlias());
  EXPECT_EQ(0, font.GetFontQuality());
}

TEST_F(KivFontTest, MetricsAreMeasuredOnADeviceAndKept) {
  CKivFont font;
  font.SetFaceName(L"Arial");
  // Without a device nothing is measured and no handle is made. The pointer leads to the font's
  // own record, which stays at the same address and is filled in by a later measurement.
  const TEXTMETRICW* cached = font.GetTextMetric(nullptr);
  EXPECT_EQ(0, cached->tmHeight);
  EXPECT_EQ(0, g_creations);

  HDC memory = CreateCompatibleDC(nullptr);
  ASSERT_NE(nullptr, memory);
  const HGDIOBJ before = GetCurrentObject(memory, OBJ_FONT);
  EXPECT_GT(font.GetTextMetricHeight(memory), 0);
  // Measuring needs the font selected into the device, so the earlier one has to be put back; a
  // font left selected there could not be deleted properly later.
  EXPECT_EQ(before, GetCurrentObject(memory, OBJ_FONT));
  EXPECT_EQ(1, g_creations);
  EXPECT_EQ(cached, font.GetTextMetric(nullptr));
  EXPECT_GT(font.GetTextMetric(nullptr)->tmHeight, 0);

  // A new size drops the metrics; the next measurement makes them again.
  const LONG small = cached->tmHeight;
  // The old height was copied out beforehand because this call clears the record that cached
  // points to.
  font.SetFontSize(30);
  EXPECT_EQ(0, font.GetTextMetric(nullptr)->tmHeight);
  EXPECT_GT(font.GetTextMetricHeight(memory), small);
  DeleteDC(memory);
}

TEST_F(KivFontTest, AttributesAreCaseSensitiveAndDefaulted) {
  CKivFont font;
  // Attribute names must match in case: "Size" is refused and the default of 12 points stays.
  EXPECT_FALSE(font.SetAttribute(L"Size", L"14"));
  EXPECT_EQ(12, font.GetFontSize());
  struct Case {
    const wchar_t* name;
    const wchar_t* value;
    std::function<bool(const CKivFont&)> holds;
  } cases[] = {
      {L"size", L"14", [](const CKivFont& f) { return f.GetFontSize() == 14; }},
      {L"size", L"", [](const CKivFont& f) { return f.GetFontSize() == 12; }},
      {L"name", L"caption", [](const CKivFont& f) { return f.IsFontAliasName(L"caption"); }},
      {L"name", L"", [](const CKivFont& f) { return f.GetAliasName() == nullptr; }},
      {L"font", L"Arial", [](const CKivFont& f) { return f.IsFaceName(L"Arial"); }},
      {L"font", L"", [](const CKivFont& f) { return f.GetFaceName() == nullptr; }},
      {L"bold", L"true", [](const CKivFont& f) { return f.IsBold(); }},
      {L"italic", L"1", [](const CKivFont& f) { return f.IsItalic(); }},
      {L"underline", L"true", [](const CKivFont& f) { return f.IsUnderline(); }},
      {L"strikeout", L"true", [](const CKivFont& f) { return f.IsStrikeOut(); }},
      {L"bold", L"", [](const CKivFont& f) { return !f.IsBold(); }},
      {L"quality", L"5", [](const CKivFont& f) { return f.GetFontQuality() == 5; }},
      {L"quality", L"300", [](const CKivFont& f) { return f.GetFontQuality() == 255; }},
      {L"weight", L"600", [](const CKivFont& f) { return f.GetFontWeight() == 600; }},
      {L"weight", L"", [](const CKivFont& f) { return f.GetFontWeight() == 0; }},
      {L"alphaantialias", L"true", [](const CKivFont& f) { return f.IsAlphaAntiAlias(); }},
  };
  // All rows work on one font in order, so a row with an empty value shows its predecessor being
  // undone: size goes 12, 14 and back to 12. A quality of 300 is clamped to 255; cutting it to a
  // byte would have given 44.
  for (const Case& c : cases) {
    EXPECT_TRUE(font.SetAttribute(c.name, c.value)) << c.name;
    EXPECT_TRUE(c.holds(font)) << c.name << "=" << c.value;
  }
}

TEST_F(KivFontTest, ApplyAttributesCountsThePairsItHandsOver) {
  struct Case {
    const wchar_t* list;
    // Counts the pairs handed to SetAttribute, not the ones it accepted: the unknown "colour"
    // still counts. With two blanks between the pairs the second one is counted as well, but bold
    // stays off.
    int count;
    int size;
    bool bold;
  } cases[] = {
      {L"size='14' bold='true'", 2, 14, true},
      {L"size=\"14\" bold='true'", 2, 14, true},
      {L"size=14", 0, 12, false},
      {L"size='14'  bold='true'", 2, 14, false},
      {L"size='14',bold='true'", 1, 14, false},
      {L"size='14' bold='true", 1, 14, false},
      {L"colour='red' size='15'", 2, 15, false},
      {L"size", 0, 12, false},
      {L"", 0, 12, false},
  };
  for (const Case& c : cases) {
    CKivFont font;
    EXPECT_EQ(c.count, font.ApplyAttributes(c.list)) << c.list;
    EXPECT_EQ(c.size, font.GetFontSize()) << c.list;
    EXPECT_EQ(c.bold, font.IsBold()) << c.list;
  }
  CKivFont font;
  // Null is told apart from an empty list, which answers 0.
  EXPECT_EQ(-1, font.ApplyAttributes(nullptr));
}

TEST_F(KivFontTest, LoadTemplateReadsOnlyFontElements) {
  CKivFont font;
  // The unknown attribute "colour" does not make the load fail; the attributes the font knows are
  // applied.
  EXPECT_TRUE(font.LoadTemplate(L"<Font name=\"f\" font=\"Arial\" size=\"10\" bold=\"true\" colour=\"x\"/>"));
  EXPECT_STREQ(L"f", font.GetAliasName());
  EXPECT_STREQ(L"Arial", font.GetFaceName());
  EXPECT_EQ(10, font.GetFontSize());
  EXPECT_TRUE(font.IsBold());

  CKivFont other;
  // The element name is case-sensitive, and a refused element leaves the font untouched, so no
  // alias is set.
  EXPECT_FALSE(other.LoadTemplate(L"<font name=\"g\" size=\"10\"/>"));
  EXPECT_EQ(nullptr, other.GetAliasName());
  EXPECT_FALSE(other.LoadTemplate(L"<Font"));
  // The casts pick the overload: a bare nullptr would fit both the text and the node form.
  EXPECT_FALSE(other.LoadTemplate(static_cast<const wchar_t*>(nullptr)));
  EXPECT_FALSE(other.LoadTemplate(static_cast<KivLib::CMarkupNode*>(nullptr)));
}

TEST_F(KivFontTest, ComparisonAndCopyCoverTheirFields) {
  CKivFont source;
  source.CopyFont(L"Arial", 10, true, true, true, true);
  source.SetAliasName(L"a");
  source.SetFontQuality(4);
  // Any non-null pointer serves here; it only has to be seen missing from the copy below.
  source.SetFontSet(&source);

  EXPECT_TRUE(source.IsEqual(L"Arial", 10, true, true, true));
  EXPECT_FALSE(source.IsEqual(L"arial", 10, true, true, true));
  EXPECT_FALSE(source.IsEqual(L"Arial", 11, true, true, true));
  EXPECT_FALSE(source.IsEqual(L"Arial", 10, true, false, true));
  EXPECT_FALSE(source.IsEqual(nullptr, 10, true, true, true));
  // A font without a face does not equal an empty face name, even though size and flags match the
  // defaults.
  EXPECT_FALSE(CKivFont().IsEqual(L"", 12, false, false, false));
  EXPECT_FALSE(source.IsFontAliasName(L""));
  EXPECT_FALSE(source.IsFaceName(nullptr));

  // A copy takes the face, the size and the four style flags. Quality, alias and font set stay as
  // they were in the target, here at their defaults.
  CKivFont copy;
  EXPECT_TRUE(copy.CopyFont(&source));
  EXPECT_TRUE(copy.IsEqual(L"Arial", 10, true, true, true));
  EXPECT_TRUE(copy.IsStrikeOut());
  EXPECT_EQ(0, copy.GetFontQuality());
  EXPECT_EQ(nullptr, copy.GetAliasName());
  EXPECT_EQ(nullptr, copy.GetFontSet());

  EXPECT_FALSE(copy.CopyFont(static_cast<const CKivFont*>(nullptr)));
  const CKivFont faceless;
  // A source without a face is refused, just like a null one, and the target keeps its Arial.
  EXPECT_FALSE(copy.CopyFont(&faceless));
  EXPECT_FALSE(copy.CopyFont(nullptr, 9, false, false, false, false));
  // Copying a font onto itself must leave the face name intact, which would be lost if the old
  // name were freed before being read.
  EXPECT_TRUE(copy.CopyFont(&copy));
  EXPECT_STREQ(L"Arial", copy.GetFaceName());
}

TEST_F(KivFontTest, HandleIsRemadeForADeviceOfAnotherResolution) {
  // Wine's devices all have the screen's resolution, so a font made for a pretended other one
  // shows the rule.
  HDC memory = CreateCompatibleDC(nullptr);
  ASSERT_NE(nullptr, memory);
  const int deviceDPI = GetDeviceCaps(memory, LOGPIXELSY);
  CKivFont font;
  font.GetHFONT(memory);
  EXPECT_EQ(deviceDPI, font.GetDeviceLogPixelsY());
  g_creations = 0;
  // The handle fits this device and also serves a call without a device, so neither call makes a
  // new one.
  font.GetHFONT(memory);
  font.GetHFONT(nullptr);
  EXPECT_EQ(0, g_creations);

  LOGFONTW lf{};
  lf.lfHeight = -16;
  // Any resolution other than the device's would do. Create without a device records the screen's
  // value, so the later request for the memory device finds a mismatch and remakes the handle.
  CKivFont::m_iScreenVertDPI = deviceDPI + 24;
  CKivFont scaled;
  scaled.Create(lf, nullptr);
  EXPECT_EQ(deviceDPI + 24, scaled.GetDeviceLogPixelsY());
  g_creations = 0;
  scaled.GetHFONT(memory);
  EXPECT_EQ(1, g_creations);
  EXPECT_EQ(deviceDPI, scaled.GetDeviceLogPixelsY());
  DeleteDC(memory);
}

TEST_F(KivFontTest, ScreenResolutionIsMeasuredOnFirstUse) {
  // Zero stands for "not measured yet"; the first GetHFONT without a device fills it in. TearDown
  // puts the earlier value back.
  CKivFont::m_iScreenVertDPI = 0;
  CKivFont font;
  font.GetHFONT(nullptr);
  EXPECT_GT(CKivFont::m_iScreenVertDPI, 0);
  EXPECT_EQ(CKivFont::m_iScreenVertDPI, font.GetDeviceLogPixelsY());
}

}  // namespace
