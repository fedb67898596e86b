/*
 * Runs the show and hide animations of a real window and records each frame at the point where it
 * would reach the screen. The recorder replaces the present and timer functions, so tests feed the
 * timer messages themselves or let the steps run without a timer. A frame is judged by its alpha
 * for fades, and by how many pixels of its first row are set for slides and flips. The window
 * counts its animation steps separately, which tells a step that drew nothing from one that never
 * ran.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "KivWndTestSupport.h"
#include "kivlib/window/KivAniWnd.h"

using namespace KivLib;
using kivtest::TakeCloseMessages;
using kivtest::TestContainer;

namespace {

// One frame that reached UpdateLayeredWindow.
struct Frame {
  // False when the caller passed no position; the position field is then zero.
  bool hasPosition;
  POINT position;
  SIZE size;
  BYTE alpha;
  bool visible;
  // Holds -1 when the source bitmap's pixels could not be read.
  int opaqueInFirstRow;
};

// Counts the pixels with any bits set in the first row of the bitmap selected into the DC.
int OpaqueInFirstRow(HDC dc, int width) {
  DIBSECTION section = {};
  HGDIOBJ bitmap = ::GetCurrentObject(dc, OBJ_BITMAP);
  // GetObjectW fills a whole DIBSECTION only for a bitmap made as a DIB section; any other bitmap
  // gives a shorter size and has no bits to read here.
  if (!bitmap || ::GetObjectW(bitmap, sizeof(section), &section) != sizeof(section) || !section.dsBm.bmBits)
    return -1;
  const DWORD* row = static_cast<const DWORD*>(section.dsBm.bmBits);
  // A positive height means the rows are stored bottom-up, so the top row comes last: for 200 by
  // 100 it starts at word 99 * 200 = 19800.
  if (section.dsBmih.biHeight > 0) row += size_t(section.dsBm.bmHeight - 1) * size_t(section.dsBm.bmWidth);
  int count = 0;
  for (int x = 0; x < width && x < section.dsBm.bmWidth; ++x) count += row[x] != 0;
  return count;
}

// Takes the place of UpdateLayeredWindow and of the animation timer while it lives.
class Presentations {
 public:
  Presentations() {
    // Set before the functions are installed, since they report through it; the destructor clears
    // it only after they are removed.
    Current() = this;
    CKivAniWnd::SetPresentFunction(Present);
    CKivAniWnd::SetTimerFunctions(SetTimer, KillTimer);
  }
  ~Presentations() {
    CKivAniWnd::SetPresentFunction(nullptr);
    CKivAniWnd::SetTimerFunctions(nullptr, nullptr);
    Current() = nullptr;
  }
  Presentations(const Presentations&) = delete;
  Presentations& operator=(const Presentations&) = delete;

  std::vector<Frame> frames;
  // The timers now running, by id. Starting an id again overwrites its entry, and stopping it
  // removes the entry.
  std::map<UINT_PTR, UINT> timers;
  // Every period ever asked for, in order; stopping a timer does not remove it.
  std::vector<UINT> periods;

 private:
  static Presentations*& Current() {
    static Presentations* current = nullptr;
    return current;
  }
  static BOOL WINAPI Present(HWND hwnd, HDC, POINT* position, SIZE* size, HDC source, POINT*, COLORREF,
                             BLENDFUNCTION* blend, DWORD) {
    // The bitmap is measured now, because the window draws its next step into its picture and the
    // DC is only lent for this call.
    Current()->frames.push_back({position != nullptr, position ? *position : POINT{}, *size,
                                 blend->SourceConstantAlpha, ::IsWindowVisible(hwnd) == TRUE,
                                 OpaqueInFirstRow(source, size->cx)});
    return TRUE;
  }
  static UINT_PTR WINAPI SetTimer(HWND, UINT_PTR id, UINT elapse, TIMERPROC) {
    Current()->timers[id] = elapse;
    Current()->periods.push_back(elapse);
    return id;
  }
  static BOOL WINAPI KillTimer(HWND, UINT_PTR id) { return Current()->timers.erase(id) ? TRUE : FALSE; }
};

class AniWindow : public CKivAniWnd {
 public:
  // Destroyed here, while the AniWindow part still exists, so that messages sent during the
  // destruction meet a complete object.
  ~AniWindow() override {
    if (IsWindow()) ::DestroyWindow(GetHWND());
  }
  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&) override {
    TestContainer* root = new TestContainer;
    root->SetBkColor(0xFF336699);
    AttachClientUI(root);
    return 0;
  }
  // Counts every step, including those that present no frame.
  LRESULT OnAnimatePaint() override {
    ++animatePaints;
    return CKivAniWnd::OnAnimatePaint();
  }
  // Created without WS_VISIBLE, so a later ShowWindow is a first showing. The width of 200 is the
  // full count in the slide and flip tests.
  bool Open() { return Create(nullptr, L"ani", WS_POPUP, 0, 50, 60, 200, 100) != nullptr; }
  // Fills the rendered picture the way a paint would, for hide animations.
  void FillPicture() { GetPaintManager()->GetAlphaDC()->FlushBitmap(0xFF00FF00); }
  int animatePaints = 0;
};

class AnimatedWindow : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(window.Open()); }
  std::vector<int> Alphas() const {
    std::vector<int> alphas;
    for (const Frame& frame : present.frames) alphas.push_back(frame.alpha);
    return alphas;
  }
  std::vector<int> Widths() const {
    std::vector<int> widths;
    for (const Frame& frame : present.frames) widths.push_back(frame.opaqueInFirstRow);
    return widths;
  }

  // Declared before the window so that it outlives it; the window's destruction may still call the
  // replaced functions.
  Presentations present;
  AniWindow window;
};

}  // namespace

TEST_F(AnimatedWindow, FadeShowOnTheTimerRisesToTheWindowAlpha) {
  window.EnableAniTimer(true);
  window.SetAniShowType(UIANI_FADE);
  window.SetAniShowStepTime(5);
  window.SetAniShowTotalStep(10);
  window.ShowWindow(true, true, true);
  // The step time of 5 set above is raised to a timer period of 10.
  EXPECT_EQ(present.periods, std::vector<UINT>{10});
  EXPECT_TRUE(present.frames.empty());
  // The limit of 20 ends the loop, and fails the checks below, if the timer is never stopped.
  for (int tick = 0; tick < 20 && present.timers.count(1); ++tick) window.HandleMessage(WM_TIMER, 1, 0);
  // Step n gives n * 255 / 10 rounded down, so step 1 gives 25 and step 3 gives 76. The last step
  // does not follow this, which would give 229, but lands on the full 255.
  EXPECT_EQ(Alphas(), (std::vector<int>{0, 25, 51, 76, 102, 127, 153, 178, 204, 255}));
  ASSERT_FALSE(present.frames.empty());
  EXPECT_TRUE(present.frames.front().visible);
  EXPECT_TRUE(present.timers.empty());
  // The lock on ordinary paints is off again once the last step has run.
  EXPECT_EQ(window.animatePaints, 10);
}

TEST_F(AnimatedWindow, SlideHideAfterCloseShrinksThenClosesWithTheCode) {
  window.SetAniHideType(UIANI_SLIDEHORZ);
  // Shown through the system call, so that no show animation adds frames before the hide.
  window.SetAniHideTotalStep(4);
  ::ShowWindow(window.GetHWND(), SW_SHOWNOACTIVATE);
  window.FillPicture();
  window.Close(UICLOSE_CANCEL);
  // Each of the four steps takes off a quarter of 200, beginning with the first frame, so the last
  // one is empty.
  EXPECT_EQ(Widths(), (std::vector<int>{150, 100, 50, 0}));
  for (const Frame& frame : present.frames) {
    EXPECT_TRUE(frame.hasPosition);
    EXPECT_EQ(frame.size.cx, 200);
    EXPECT_EQ(frame.size.cy, 100);
    EXPECT_EQ(frame.alpha, 255);
  }
  EXPECT_FALSE(window.IsVisible());
  // The code given to Close arrives in exactly one close message, and the window is already
  // hidden.
  EXPECT_EQ(TakeCloseMessages(window.GetHWND()), std::vector<WPARAM>{UICLOSE_CANCEL});
}

TEST_F(AnimatedWindow, SlideShowGrowsFromTheLeftEdge) {
  window.SetAniShowType(UIANI_SLIDEHORZ);
  window.SetAniShowTotalStep(4);
  window.ShowWindow(true, true, true);
  // The first frame already shows one quarter; there is no empty frame at the start.
  EXPECT_EQ(Widths(), (std::vector<int>{50, 100, 150, 200}));
  EXPECT_TRUE(window.IsVisible());
}

TEST_F(AnimatedWindow, FlipShowTurnsFromEdgeOnToTheWholePicture) {
  window.SetAniShowType(UIANI_FLIPVERT);
  window.ShowWindow(true, true, true);
  const std::vector<int> widths = Widths();
  // No step count was set, so this is the default.
  ASSERT_EQ(widths.size(), 10u);
  EXPECT_EQ(widths.front(), 0);
  EXPECT_EQ(widths.back(), 200);
  // Between the two ends the widths need only never shrink; their exact values are left open.
  for (size_t i = 1; i < widths.size(); ++i) EXPECT_GE(widths[i], widths[i - 1]) << "frame " << i;
}

TEST_F(AnimatedWindow, FlipFrameAnglesFollowTheStartAndEnd) {
  std::vector<int> show;
  std::vector<int> hide;
  for (int step = 0; step < 10; ++step) {
    show.push_back(CKivAniWnd::FlipFrameAngle(90, 0, step, 10, true));
    hide.push_back(CKivAniWnd::FlipFrameAngle(0, 90, step, 10, false));
  }
  // Each step turns a tenth of the way, 9 degrees, but the last one jumps to the end angle: step 9
  // would otherwise stop at 9 here and at 81 when hiding.
  EXPECT_EQ(show, (std::vector<int>{90, 81, 72, 63, 54, 45, 36, 27, 18, 0}));
  EXPECT_EQ(hide, (std::vector<int>{0, 9, 18, 27, 36, 45, 54, 63, 72, 90}));
}

TEST_F(AnimatedWindow, AVisibleWindowShowsPlainly) {
  window.SetAniShowType(UIANI_FADE);
  ::ShowWindow(window.GetHWND(), SW_SHOWNOACTIVATE);
  // Already on screen, the window must not replay the fade set above.
  window.ShowWindow(true, false, false);
  EXPECT_EQ(window.animatePaints, 0);
  EXPECT_TRUE(present.frames.empty());
}

TEST_F(AnimatedWindow, TypesAboveFiveRunTheirStepsAndDrawNothing) {
  window.SetAniShowType(6);
  window.SetAniShowTotalStep(7);
  window.ShowWindow(true, true, true);
  EXPECT_EQ(window.animatePaints, 7);
  EXPECT_TRUE(present.frames.empty());
  // The steps ran, yet with nothing presented the window was never made visible.
  EXPECT_FALSE(window.IsVisible());
}

TEST_F(AnimatedWindow, ManyStepsWithoutTheTimerComplete) {
  window.SetAniShowType(UIANI_FADE);
  window.SetAniShowTotalStep(5000);
  window.ShowWindow(true, true, true);
  // All the steps run before ShowWindow returns; nesting one call per step would go 5000 deep
  // here.
  EXPECT_EQ(window.animatePaints, 5000);
  ASSERT_EQ(present.frames.size(), 5000u);
  EXPECT_EQ(present.frames.back().alpha, 255);
}

TEST_F(AnimatedWindow, AttributesSetTheAnimation) {
  struct Case {
    const wchar_t* name;
    const wchar_t* value;
    int (*read)(CKivAniWnd&);
    int expected;
  };
  // A type above the byte range is held at 255, where plain truncation of 300 would give 44. Empty
  // text reads as 0, and a negative angle keeps its sign.
  const Case cases[] = {
      {L"anishowtype", L"300", [](CKivAniWnd& w) { return int(w.GetAniShowType()); }, 255},
      {L"anishowtype", L"", [](CKivAniWnd& w) { return int(w.GetAniShowType()); }, 0},
      {L"anishowstep", L"", [](CKivAniWnd& w) { return int(w.GetAniShowTotalStep()); }, 0},
      {L"anishowtime", L"35", [](CKivAniWnd& w) { return int(w.GetAniShowStepTime()); }, 35},
      {L"anishowstartangle", L"-30", [](CKivAniWnd& w) { return w.GetAniShowStartAngle(); }, -30},
      {L"anihidetype", L"3", [](CKivAniWnd& w) { return int(w.GetAniHideType()); }, 3},
      {L"anihidestep", L"4", [](CKivAniWnd& w) { return int(w.GetAniHideTotalStep()); }, 4},
      {L"anihideendangle", L"45", [](CKivAniWnd& w) { return w.GetAniHideEndAngle(); }, 45},
      {L"aniwindowtimer", L"true", [](CKivAniWnd& w) { return int(w.IsEnableAniTimer()); }, 1},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(window.SetAttribute(c.name, c.value)) << c.name;
    EXPECT_EQ(c.read(window), c.expected) << c.name << "=" << c.value;
  }
  window.SetAniShowType(4);
  tagUIXVALUE value;
  // Reading the attribute back gives the number as text.
  ASSERT_TRUE(window.GetAttributeValue(L"anishowtype", &value));
  EXPECT_EQ(value.type, 1);
  EXPECT_STREQ(static_cast<const wchar_t*>(value.text), L"4");
  EXPECT_STREQ(window.GetWindowClass(), L"KIVANISHOWWND");
}
