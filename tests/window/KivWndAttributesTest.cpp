/*
 * Sets window attributes by name and text, then checks where each value ended up: in the window
 * object, in its paint manager or in the real HWND. The attribute tests go through SetAttribute,
 * directly or by way of a stored style, and read the result with the getters. The size and
 * position tests open the window first, because they measure it with system calls or send it a
 * message. Each test builds its own windows, so no state passes between tests. Expected positions
 * are worked out from the primary work area and the 200 x 100 size of a freshly opened window.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "KivWndTestSupport.h"
#include "kivlib/core/Style.h"

using namespace KivLib;
using kivtest::TestWindow;

namespace {

// The work area of the primary monitor, where the test windows are.
RECT PrimaryWorkArea() {
  MONITORINFO info = {};
  // GetMonitorInfoW needs cbSize filled in beforehand; without it the call fails and the rectangle
  // stays all zero.
  info.cbSize = sizeof(info);
  ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
  return info.rcWork;
}

SIZE WindowSize(HWND hwnd) {
  RECT rc = {};
  ::GetWindowRect(hwnd, &rc);
  return {rc.right - rc.left, rc.bottom - rc.top};
}

POINT WindowCorner(HWND hwnd) {
  RECT rc = {};
  ::GetWindowRect(hwnd, &rc);
  return {rc.left, rc.top};
}

// RECT has no equality operator of its own, and the table's lambdas compare whole rectangles with
// ==.
bool operator==(const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != FALSE; }

}  // namespace

// The windows here are not opened, so what is checked is the parsing and storing of a value, not
// its effect on screen.
TEST(KivWndAttributes, EachKeyReachesItsTargetWithItsValueForm) {
  struct Case {
    const wchar_t* name;
    const wchar_t* value;
    // Tells whether the value arrived, read through the getter that belongs to the key.
    std::function<bool(CKivWnd&)> holds;
  };
  // Rows cover the value forms. An alpha of 300 ends at 255 and does not wrap round to 44. An
  // empty radius means 6, an empty size means 0 x 0, and a size may be written with an x as well
  // as with a comma. Switches take true and false or 1 and 0.
  const Case cases[] = {
      {L"alpha", L"300", [](CKivWnd& w) { return w.GetPaintManager()->GetAlpha() == 255; }},
      {L"alpha", L"128", [](CKivWnd& w) { return w.GetPaintManager()->GetAlpha() == 128; }},
      {L"bkroundradius", L"", [](CKivWnd& w) { return w.GetPaintManager()->GetBackRoundRadius() == 6; }},
      {L"bkroundradius", L"9", [](CKivWnd& w) { return w.GetPaintManager()->GetBackRoundRadius() == 9; }},
      {L"winroundradius", L"", [](CKivWnd& w) { return w.GetPaintManager()->GetWindowRoundRadius() == 6; }},
      {L"size", L"", [](CKivWnd& w) { return w.GetInitSize().cx == 0 && w.GetInitSize().cy == 0; }},
      {L"size", L"800x600",
       [](CKivWnd& w) { return w.GetInitSize().cx == 800 && w.GetInitSize().cy == 600; }},
      {L"sizebox", L"4,5,6,7",
       [](CKivWnd& w) {
         return w.GetSizeBox() == RECT{4, 5, 6, 7};
       }},
      {L"caption", L"0,0,0,-1",
       [](CKivWnd& w) {
         return w.GetCaptionRect() == RECT{0, 0, 0, -1};
       }},
      {L"minsize", L"20,30", [](CKivWnd& w) { return w.GetMinSize().cx == 20 && w.GetMinSize().cy == 30; }},
      {L"maxsize", L"640,480",
       [](CKivWnd& w) { return w.GetMaxSize().cx == 640 && w.GetMaxSize().cy == 480; }},
      {L"enabledbclick", L"false", [](CKivWnd& w) { return (w.GetClassStyle() & CS_DBLCLKS) == 0; }},
      {L"automaxwindow", L"1", [](CKivWnd& w) { return w.IsAutoMaximizeWindow(); }},
      {L"inittoolwindow", L"true", [](CKivWnd& w) { return w.IsInitToolWindow(); }},
      {L"inittopmostwindow", L"true", [](CKivWnd& w) { return w.IsInitTopmostWindow(); }},
      {L"defaultfocusname", L"edit",
       [](CKivWnd& w) { return wcscmp(w.GetDefaultFocusControlName(), L"edit") == 0; }},
      {L"defaultclosename", L"x", [](CKivWnd& w) { return wcscmp(w.GetCloseButtonName(), L"x") == 0; }},
      {L"defaultreturnbutton", L"ok",
       [](CKivWnd& w) { return wcscmp(w.GetDefaultReturnKeyButtonName(), L"ok") == 0; }},
      {L"parentresource", L"false", [](CKivWnd& w) { return !w.IsParentResourceEnabled(); }},
      {L"resourcepath", L"C:\\skins\\",
       [](CKivWnd& w) { return std::wstring(w.GetResourcePath()) == L"C:\\skins\\"; }},
      {L"bkcolor", L"#FF102030",
       [](CKivWnd& w) { return w.GetPaintManager()->GetBackColor() == 0xFF102030; }},
      {L"bkcolorgradient", L"vertical",
       [](CKivWnd& w) { return w.GetPaintManager()->GetBackColorGradientType() == 2; }},
      {L"bkimage", L"back.png",
       [](CKivWnd& w) { return wcscmp(w.GetPaintManager()->GetBackImage(), L"back.png") == 0; }},
      {L"backblurradius", L"5,7",
       [](CKivWnd& w) {
         return w.GetPaintManager()->GetBackBlurRadius().cx == 5 &&
                w.GetPaintManager()->GetBackBlurRadius().cy == 7;
       }},
      {L"bkroundrighttop", L"false",
       [](CKivWnd& w) {
         // Four flags, one for each corner. The right top corner is index 1, and the other three
         // must keep their true value.
         const bool* corners = w.GetPaintManager()->GetBackRoundConer();
         return corners[0] && !corners[1] && corners[2] && corners[3];
       }},
      {L"winroundleftbottom", L"0",
       [](CKivWnd& w) {
         // Same layout as for the background: the left bottom corner is index 2.
         const bool* corners = w.GetPaintManager()->GetWindowRoundConer();
         return corners[0] && corners[1] && !corners[2] && corners[3];
       }},
  };
  for (const Case& c : cases) {
    // A fresh window for each row, so that a value left by an earlier row cannot make a later one
    // pass.
    TestWindow window;
    EXPECT_TRUE(window.SetAttribute(c.name, c.value)) << c.name;
    EXPECT_TRUE(c.holds(window)) << c.name << L"=" << c.value;
  }
}

// A refused name must leave the window as it was: had "Size" or "ALPHA" matched, the value 1 would
// show up in the getters below.
TEST(KivWndAttributes, NamesCompareExactlyAndUnknownOnesChangeNothing) {
  TestWindow window;
  for (const wchar_t* name : {L"Size", L"ALPHA", L"nosuch", L""})
    EXPECT_FALSE(window.SetAttribute(name, L"1")) << name;
  // A null name is refused like an unknown one, so callers get false rather than a crash.
  EXPECT_FALSE(window.SetAttribute(nullptr, L"1"));
  EXPECT_EQ(window.GetInitSize().cx, 0);
  EXPECT_EQ(window.GetPaintManager()->GetAlpha(), 255);
}

TEST(KivWndAttributes, OnlySizeCanBeReadBack) {
  TestWindow window;
  ASSERT_TRUE(window.Open());
  tagUIXVALUE value;
  // The text has the same comma form that SetAttribute accepts for size.
  ASSERT_TRUE(window.GetAttributeValue(L"size", &value));
  EXPECT_EQ(value.type, 5);
  EXPECT_EQ(std::wstring(value.text), L"200,100");
  EXPECT_FALSE(window.GetAttributeValue(L"alpha", &value));
  // A known key does not help when there is nowhere to put the value: a null output gives false.
  EXPECT_FALSE(window.GetAttributeValue(L"size", nullptr));
}

// The result of SetWindowStyle has two meanings: a count of accepted pairs when the style is
// found, and -1 when it is not.
TEST(KivWndAttributes, StyleAppliesItsPairsInOrderAndCountsTheAcceptedOnes) {
  TestWindow window;
  CStyleTable* table = window.GetResourceManager()->AddStyleTable(L"Window");
  ASSERT_NE(table, nullptr);
  CStyle* style = new CStyle;
  style->SetStyleName(L"dim");
  style->Add(L"alpha", L"100");
  // An unknown key placed between two good ones shows that a refused pair does not stop the pairs
  // after it.
  style->Add(L"nosuch", L"1");
  style->Add(L"sizebox", L"2,2,2,2");
  ASSERT_TRUE(table->Add(style));

  // Three pairs, one refused, gives 2. The null table name finds the table added as "Window"; with
  // "Dialog", which was not added, the same style gives -1.
  EXPECT_EQ(window.SetWindowStyle(L"dim", nullptr), 2);
  EXPECT_EQ(window.GetPaintManager()->GetAlpha(), 100);
  EXPECT_EQ(window.GetSizeBox().left, 2);
  EXPECT_EQ(window.SetWindowStyle(L"missing", nullptr), -1);
  EXPECT_EQ(window.SetWindowStyle(L"dim", L"Dialog"), -1);
  // The attribute applies the style the same way and is itself a known key.
  window.GetPaintManager()->SetAlpha(255);
  // Alpha was put back to 255 just before, so reading 100 again proves that the style was applied
  // a second time.
  EXPECT_TRUE(window.SetAttribute(L"style", L"dim"));
  EXPECT_EQ(window.GetPaintManager()->GetAlpha(), 100);
}

// The order of the two limits matters when they contradict each other. With a maximum of 640 x 480
// and a minimum of 900 x 700, a request for 800 x 600 is first cut to 640 x 480 and then raised to
// 900 x 700, so the minimum wins.
TEST(KivWndSize, InitialSizeIsLimitedByTheMaximumThenRaisedToTheMinimum) {
  TestWindow window;
  ASSERT_TRUE(window.Open());
  ASSERT_TRUE(window.SetAttribute(L"maxsize", L"640,480"));
  EXPECT_EQ(WindowSize(window).cx, 200) << "the limits are only stored";
  ASSERT_TRUE(window.SetAttribute(L"size", L"800,600"));
  EXPECT_EQ(WindowSize(window).cx, 640);
  EXPECT_EQ(WindowSize(window).cy, 480);

  ASSERT_TRUE(window.SetAttribute(L"minsize", L"900,700"));
  // The same size has to be set again, since storing a limit does not resize the window.
  ASSERT_TRUE(window.SetAttribute(L"size", L"800,600"));
  EXPECT_EQ(WindowSize(window).cx, 900);
  EXPECT_EQ(WindowSize(window).cy, 700);

  // A minimum of 0 x 0 lifts the lower limit. The stored initial size is still the requested 800 x
  // 600, not the limited one, so changing the width alone gives 300 x 600, and the maximum cuts
  // that to 300 x 480.
  window.SetMinSize(0, 0);
  window.SetInitWidth(300);
  EXPECT_EQ(WindowSize(window).cx, 300);
  EXPECT_EQ(WindowSize(window).cy, 480) << "the height kept 600, within the maximum";
}

TEST(KivWndSize, MinMaxInfoCarriesBothLimitsAndTheWorkArea) {
  TestWindow window;
  ASSERT_TRUE(window.Open());
  const RECT work = PrimaryWorkArea();
  MINMAXINFO info = {};
  window.SendMessageW(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMaxTrackSize.x, work.right - work.left);
  EXPECT_EQ(info.ptMaxTrackSize.y, work.bottom - work.top);
  EXPECT_EQ(info.ptMaxPosition.x, work.left);

  // A maximum of 0 means no limit in that dimension, so the height falls back to that of the work
  // area.
  window.SetMaxSize(640, 0);
  window.SetMinSize(120, 90);
  // Cleared so that the first answer cannot stand in for the second.
  info = MINMAXINFO{};
  window.SendMessageW(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMaxTrackSize.x, 640);
  EXPECT_EQ(info.ptMaxTrackSize.y, work.bottom - work.top) << "each dimension on its own";
  EXPECT_EQ(info.ptMaxSize.x, 640);
  EXPECT_EQ(info.ptMinTrackSize.x, 120);
  EXPECT_EQ(info.ptMinTrackSize.y, 90);
}

// Each axis has its own flags and stays where it is when none is given. The window is 200 x 100,
// so centring subtracts 100 and 50 from the middle of the work area, and the far edges subtract
// 200 and 100. In the last row 1 and 2 are given together: 1 decides, and y keeps its 44.
TEST(KivWndSize, AlignmentFlagsPlaceTheWindowOnTheWorkArea) {
  const RECT work = PrimaryWorkArea();
  struct Case {
    DWORD flags;
    int x;
    int y;
  };
  const Case cases[] = {
      {0, 33, 44},
      {2 | 0x20000, (work.left + work.right) / 2 - 100, (work.top + work.bottom) / 2 - 50},
      {4 | 0x40000, work.right - 200, work.bottom - 100},
      {1 | 0x10000, 0, 0},
      {1 | 2, 0, 44},
  };
  for (const Case& c : cases) {
    TestWindow window;
    // Starting at 33, 44 makes an untouched axis recognisable; SWP_NOSIZE makes the call ignore
    // the zero width and height.
    ASSERT_TRUE(window.Open());
    ::SetWindowPos(window, nullptr, 33, 44, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    window.SetWindowAlign(c.flags);
    EXPECT_EQ(WindowCorner(window).x, c.x) << std::hex << c.flags;
    EXPECT_EQ(WindowCorner(window).y, c.y) << std::hex << c.flags;
  }
}

TEST(KivWndSize, CentringUsesTheOwnerWhenAskedAndStaysOnTheWorkArea) {
  const RECT work = PrimaryWorkArea();
  TestWindow owner;
  ASSERT_TRUE(owner.Open());
  ::SetWindowPos(owner, nullptr, 300, 200, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
  TestWindow window;
  ASSERT_TRUE(window.Open());
  window.CenterWindow(true);
  EXPECT_EQ(WindowCorner(window).x, (work.left + work.right) / 2 - 100) << "no owner field: the work area";

  window.SetOwnerWnd(owner);
  window.CenterWindow(true);
  // The owner covers 300..700 by 200..500, so its centre is 500, 350. Half of 200 x 100 taken off
  // gives 400, 300.
  EXPECT_EQ(WindowCorner(window).x, 400);
  EXPECT_EQ(WindowCorner(window).y, 300);

  ::SetWindowPos(owner, nullptr, work.left - 150, work.top, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  // The owner's centre is now at work.left - 50, which would put the window at work.left - 150; it
  // is moved to the edge instead.
  window.CenterWindow(true);
  EXPECT_EQ(WindowCorner(window).x, work.left) << "pushed back inside";
}

TEST(KivWndSize, ToolAndTopmostSwitchesReachALiveWindow) {
  TestWindow window;
  ASSERT_TRUE(window.Open());
  // Reads the style from the system at each call, so the checks see the real window and not a
  // stored flag.
  auto exStyle = [&] { return ::GetWindowLongPtrW(window, GWL_EXSTYLE); };
  EXPECT_TRUE(window.SetAttribute(L"inittoolwindow", L"true"));
  EXPECT_NE(exStyle() & WS_EX_TOOLWINDOW, 0);
  window.EnableToolWindow(false);
  EXPECT_EQ(exStyle() & WS_EX_TOOLWINDOW, 0);
  window.EnableTopmostWindow(true);
  EXPECT_NE(exStyle() & WS_EX_TOPMOST, 0);
  window.EnableTopmostWindow(false);
  EXPECT_EQ(exStyle() & WS_EX_TOPMOST, 0);
}
