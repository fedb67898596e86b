// The glass is checked through the version seam and recorders in place of the looked-up
// functions: Wine's composition and blur calls are stubs.
#include <gtest/gtest.h>

#include "KivWndTestSupport.h"

using namespace KivLib;
using kivtest::TestWindow;

namespace {

// Shared between a test and the fakes. The test sets version and composition, which the fakes
// report; the other fields hold what the window passed in. The defaults describe Windows 10 with
// composition on.
struct GlassRecord {
  DWORD major = 10;
  DWORD minor = 0;
  BOOL composition = TRUE;
  int compositionCalls = 0;
  DWORD attribute = 0;
  SIZE_T size = 0;
  ACCENT_POLICY accent = {};
  std::vector<DWM_BLURBEHIND> blurs;
  int Calls() const { return compositionCalls + int(blurs.size()); }
};

// The fakes are plain functions without a context argument, so they reach the record through this
// pointer. It is set only while a FakeGlass lives, and there can be just one of those at a time.
GlassRecord* g_record = nullptr;

LONG WINAPI FakeVersion(OSVERSIONINFOEXW* info) {
  // The caller must fill in the structure size first, as the system function requires; any other
  // size gets a failure status and no version.
  if (info->dwOSVersionInfoSize != 284) return -1;
  info->dwMajorVersion = g_record->major;
  info->dwMinorVersion = g_record->minor;
  return 0;
}

BOOL WINAPI RecordComposition(HWND, WINDOWCOMPOSITIONATTRIBDATA* data) {
  ++g_record->compositionCalls;
  g_record->attribute = data->Attrib;
  g_record->size = data->cbData;
  // Copied by value, because the caller's policy need not outlive the call.
  g_record->accent = *static_cast<ACCENT_POLICY*>(data->pvData);
  return TRUE;
}

HRESULT WINAPI RecordIsComposition(BOOL* enabled) {
  *enabled = g_record->composition;
  return S_OK;
}

HRESULT WINAPI RecordBlur(HWND, const DWM_BLURBEHIND* blur) {
  g_record->blurs.push_back(*blur);
  return S_OK;
}

// Puts the fakes in place for one test and the system's functions back at its end.
class FakeGlass {
 public:
  FakeGlass() {
    // Set before the fakes are installed, because they dereference it without a check. The
    // destructor goes the other way round: the fakes are removed first, then the pointer is
    // cleared.
    g_record = &record;
    const CKivWnd::tagGLASSFUNCTIONS functions = {RecordComposition, RecordIsComposition, RecordBlur};
    CKivWnd::SetGlassFunctions(&functions);
    CKivWnd::SetVersionFunction(FakeVersion);
  }
  ~FakeGlass() {
    CKivWnd::SetGlassFunctions(nullptr);
    CKivWnd::SetVersionFunction(nullptr);
    g_record = nullptr;
  }
  // A copy would leave g_record pointing at the first object's record, and whichever copy died
  // first would remove the fakes for both.
  FakeGlass(const FakeGlass&) = delete;
  FakeGlass& operator=(const FakeGlass&) = delete;
  GlassRecord record;
};

// Opens protected state to the tests. SetAccent writes state and borders directly but passes the
// colour through its setter, so that the setter's conversion is tested too.
class GlassWindow : public TestWindow {
 public:
  void SetAccent(int state, DWORD color, RECT borders) {
    m_nAccentState = state;
    SetWin10AeroGlassColor(color);
    m_rcAccentBorder = borders;
  }
  DWORD AccentColor() const { return m_dwAccentColor; }
  bool LayeredFlag() const { return m_bLayered; }
  int alphaPaints = 0;
  LRESULT OnAlphaPaint() override {
    ++alphaPaints;
    return CKivWnd::OnAlphaPaint();
  }
};

}  // namespace

// On 64-bit the pointer must be 8-byte aligned, and the padding this brings makes the attribute
// record 24 bytes; on 32-bit three 4-byte fields make 12.
TEST(KivWndGlass, TheRecordsHaveTheSizesTheSystemExpects) {
  EXPECT_EQ(sizeof(ACCENT_POLICY), 16u);
  EXPECT_EQ(sizeof(WINDOWCOMPOSITIONATTRIBDATA), sizeof(void*) == 8 ? 24u : 12u);
  EXPECT_EQ(sizeof(OSVERSIONINFOEXW), 284u);
}

// The setter swaps red and blue and keeps alpha, so 0x80FF0000 is stored as 0x800000FF. In the
// flags, top and bottom borders give 0x140, left and right give 0xA0, and a colour other than 0
// adds 2: hence 0x142, 0x140 and 0xA2.
TEST(KivWndGlass, Windows10TakesTheAccentPolicy) {
  struct Case {
    DWORD color;
    RECT borders;
    DWORD storedColor;
    DWORD flags;
  } cases[] = {
      {0x80FF0000, {0, 1, 0, 1}, 0x800000FF, 0x142},
      {0, {0, 1, 0, 1}, 0, 0x140},
      {0xFF112233, {1, 0, 1, 0}, 0xFF332211, 0xA2},
  };
  for (const Case& c : cases) {
    // Declared before the window, and so destroyed after it: anything the window does while
    // closing still meets the fakes.
    FakeGlass glass;
    GlassWindow window;
    ASSERT_TRUE(window.Open());
    window.SetAccent(3, c.color, c.borders);
    EXPECT_EQ(window.AccentColor(), c.storedColor);
    EXPECT_TRUE(window.EnableWindowAeroGlass(true));
    EXPECT_EQ(glass.record.attribute, 19u);
    EXPECT_EQ(glass.record.size, 16u);
    EXPECT_EQ(glass.record.accent.AccentState, 3u);
    EXPECT_EQ(glass.record.accent.AccentFlags, c.flags);
    EXPECT_EQ(glass.record.accent.GradientColor, c.storedColor);
    EXPECT_EQ(glass.record.accent.AnimationId, 0u);

    // Switching off is also a call to the system, with state and flags at 0, not just the absence
    // of one.
    EXPECT_TRUE(window.EnableWindowAeroGlass(false));
    EXPECT_EQ(glass.record.accent.AccentState, 0u);
    EXPECT_EQ(glass.record.accent.AccentFlags, 0u);
  }
}

TEST(KivWndGlass, Windows8AndVistaGetNoGlass) {
  const DWORD versions[][2] = {{6, 2}, {6, 3}, {6, 0}};
  for (const auto& version : versions) {
    FakeGlass glass;
    glass.record.major = version[0];
    glass.record.minor = version[1];
    GlassWindow window;
    ASSERT_TRUE(window.Open());
    EXPECT_FALSE(window.EnableWindowAeroGlass(true)) << version[0] << "." << version[1];
    // Neither the accent nor the blur function may be touched on these versions; the false result
    // alone would not show that.
    EXPECT_EQ(glass.record.Calls(), 0);

    // A composition change is still consumed while automatic glass is on.
    window.EnableAutoAeroGlass(true);
    // Preset to TRUE, so that the FALSE further down can only come from the handler.
    BOOL handled = TRUE;
    window.OnDwmCompositionChanged(WM_DWMCOMPOSITIONCHANGED, 0, 0, handled);
    EXPECT_TRUE(handled);
    window.EnableAutoAeroGlass(false);
    handled = TRUE;
    window.OnDwmCompositionChanged(WM_DWMCOMPOSITIONCHANGED, 0, 0, handled);
    EXPECT_FALSE(handled);
  }
}

// Blur and the layered style exclude each other here. While the blur is on, the window remembers
// in m_bLayered that it should be layered but goes without the style; when the blur ends, the
// style returns.
TEST(KivWndGlass, Windows7BlursAnOrdinaryWindowThatStillWantsToBeLayered) {
  FakeGlass glass;
  glass.record.major = 6;
  glass.record.minor = 1;
  GlassWindow window;
  ASSERT_TRUE(window.Open());
  window.EnableAutoAeroGlass(true);
  // Drops the request made by switching the automatic glass on, so the check below proves that
  // EnableLayeredWindow asked for the blur again.
  glass.record.blurs.clear();

  window.EnableLayeredWindow(true);
  EXPECT_TRUE(window.LayeredFlag());
  EXPECT_FALSE(window.IsLayeredWindow());
  ASSERT_FALSE(glass.record.blurs.empty());
  EXPECT_EQ(glass.record.blurs.back().dwFlags, 1u);
  EXPECT_TRUE(glass.record.blurs.back().fEnable);

  // Switching the blur off puts the style back and repaints.
  window.alphaPaints = 0;
  window.EnableAutoAeroGlass(false);
  EXPECT_FALSE(glass.record.blurs.back().fEnable);
  EXPECT_TRUE(window.IsLayeredWindow());
  EXPECT_GT(window.alphaPaints, 0);
}

// With composition off the call still succeeds, but the blur it requests is a disabled one, and so
// the layered style can stay. Without the two DWM functions there is nothing to call, and the
// result is false.
TEST(KivWndGlass, Windows7WithoutCompositionOrDwmKeepsTheLayeredStyle) {
  FakeGlass glass;
  glass.record.major = 6;
  glass.record.minor = 1;
  glass.record.composition = FALSE;
  GlassWindow window;
  ASSERT_TRUE(window.Open());
  window.EnableLayeredWindow(true);
  EXPECT_TRUE(window.EnableWindowAeroGlass(true));
  EXPECT_TRUE(window.IsLayeredWindow());
  EXPECT_FALSE(glass.record.blurs.back().fEnable);

  const CKivWnd::tagGLASSFUNCTIONS noDwm = {RecordComposition, nullptr, nullptr};
  CKivWnd::SetGlassFunctions(&noDwm);
  EXPECT_FALSE(window.EnableWindowAeroGlass(true));
}

TEST(KivWndGlass, AccentAttributesApplyAtOnceOnlyWithTheAutomaticGlassOnWindows10) {
  FakeGlass glass;
  GlassWindow window;
  ASSERT_TRUE(window.Open());
  ASSERT_TRUE(window.SetAttribute(L"win10aerostate", L"2"));
  EXPECT_EQ(glass.record.compositionCalls, 0) << "stored only while the automatic glass is off";

  ASSERT_TRUE(window.SetAttribute(L"autoaeroglass", L"true"));
  // Taken as a baseline after the switch, so the test does not depend on how many calls switching
  // on makes. The colour and the frame must then add exactly one each.
  const int calls = glass.record.compositionCalls;
  EXPECT_EQ(glass.record.accent.AccentState, 2u);
  ASSERT_TRUE(window.SetAttribute(L"win10aerocolor", L"#80FF0000"));
  ASSERT_TRUE(window.SetAttribute(L"win10aeroframe", L"0,1,0,1"));
  EXPECT_EQ(glass.record.compositionCalls, calls + 2);
  EXPECT_EQ(glass.record.accent.GradientColor, 0x800000FFu);
  EXPECT_EQ(glass.record.accent.AccentFlags, 0x142u);

  // The version is asked for again at each use, so changing the record in mid-test takes effect at
  // once.
  glass.record.major = 6;
  ASSERT_TRUE(window.SetAttribute(L"win10aerostate", L"4"));
  EXPECT_EQ(glass.record.compositionCalls, calls + 2) << "not before Windows 10";
  EXPECT_EQ(window.AccentColor(), 0x800000FFu);
}
