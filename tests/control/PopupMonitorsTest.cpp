// A pop-up window opened at a point on a display with two monitors (tools/monitors-run): it takes
// the work area of the monitor where the point lies, not the primary's. Skipped on a display with
// one monitor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "control/ControlTestSupport.h"
#include "core/ResourceTestSupport.h"
#include "kivlib/control/KivPopupWnd.h"
#include "support/MonitorScreens.h"
#include "window/KivWndTestSupport.h"

using namespace KivLib;
using kivtest::Inside;
using kivtest::RecordingControl;
using kivtest::RectText;
using kivtest::tagSCREEN;
using kivtest::TestContainer;
using kivtest::TestWindow;

namespace {

// Of the two edges of a span, the one farther from the point.
LONG FartherEdge(LONG low, LONG high, LONG from, LONG inset) {
  return std::labs(low - from) > std::labs(high - from) ? low + inset : high - inset;
}

}  // namespace

// A control that opens its pop-up unaligned, at its own bottom-left corner, stands with that corner
// near a bottom corner of the second monitor's work area. The user clicks it: the pop-up opens
// there and turns as it must to lie whole on that monitor's work area.
TEST(PopupMonitors, APopupOpenedAtAPointOpensWholeOnThatPointsMonitor) {
  const std::vector<tagSCREEN> screens = kivtest::Screens();
  if (screens.size() < 2) GTEST_SKIP() << "shown on the two-monitor displays of tools/monitors-run";
  const tagSCREEN* primary = nullptr;
  const tagSCREEN* second = nullptr;
  for (const tagSCREEN& screen : screens) (screen.primary ? primary : second) = &screen;
  ASSERT_NE(primary, nullptr);
  ASSERT_NE(second, nullptr);
  // Ten pixels in from the bottom corner farthest from the primary: the point lies on the second
  // monitor alone, and the pop-up must open upwards to stay on it, leftwards too at a right corner.
  const LONG middle = (primary->monitor.left + primary->monitor.right) / 2;
  const POINT point = {FartherEdge(second->work.left, second->work.right, middle, 10),
                       second->work.bottom - 10};

  kivtest::ScratchFolder folder;
  ASSERT_TRUE(kivtest::WriteBytes(folder / L"popup.kiv",
                                  "<VerOzo><Window><Panel name=\"popuproot\" width=\"120\" height=\"80\" "
                                  "bkcolor=\"#FF4080C0\"/></Window></VerOzo>"));
  auto* root = new TestContainer;
  RecordingControl* control = root->Add(new RecordingControl(L"opener"));
  auto window = std::make_unique<TestWindow>(root);
  window->GetResourceManager()->SetResourcePath(folder.Path().c_str());
  ASSERT_TRUE(window->Open());
  const RECT opener = {10, 20, 60, 40};
  control->SetRect(opener);
  control->SetPopupWindowXmlFile(L"popup.kiv");
  control->SetPopupWindowType(3);
  // The window stands so that the control's bottom-left corner is the point.
  ::SetWindowPos(window->GetHWND(), nullptr, point.x - opener.left, point.y - opener.bottom, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  POINT corner = {opener.left, opener.bottom};
  ::ClientToScreen(window->GetHWND(), &corner);
  ASSERT_EQ(point.x, corner.x);
  ASSERT_EQ(point.y, corner.y);

  const LPARAM click = MAKELPARAM((opener.left + opener.right) / 2, (opener.top + opener.bottom) / 2);
  ::SendMessageW(window->GetHWND(), WM_MOUSEMOVE, 0, click);
  ::SendMessageW(window->GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, click);
  ::SendMessageW(window->GetHWND(), WM_LBUTTONUP, 0, click);
  CKivWnd* popup = control->GetPopupWindow();
  ASSERT_NE(popup, nullptr) << "the click opened no pop-up";
  ASSERT_TRUE(popup->IsVisible());
  RECT rect = {};
  ::GetWindowRect(popup->GetHWND(), &rect);
  EXPECT_EQ(120, rect.right - rect.left);
  EXPECT_EQ(80, rect.bottom - rect.top);
  EXPECT_TRUE(Inside(rect, second->work))
      << "the pop-up opened at " << corner.x << "," << corner.y << " lies at " << RectText(rect)
      << ", the point's work area " << RectText(second->work);
  // It opens at the point, turned towards the monitor's inside where the point is near an edge.
  EXPECT_TRUE(rect.left == point.x || rect.right == point.x) << RectText(rect);
  EXPECT_TRUE(rect.top == point.y || rect.bottom == point.y) << RectText(rect);
  popup->SendMessageW(WM_KEYDOWN, VK_ESCAPE, 0);
  window.reset();
  kivtest::PumpMessages();
}
