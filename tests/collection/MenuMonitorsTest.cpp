// Menus on a display with two monitors side by side (tools/monitors-run's right and left layouts):
// a sub-menu opens on its parent menu's monitor, also where the point it opens at lies on the next
// monitor's edge. Skipped on a display with one monitor.
#include <filesystem>
#include <string>
#include <vector>

#include "collection/MenuTestSupport.h"
#include "kivlib/window/KivBitmap.h"
#include "support/MonitorScreens.h"

using namespace KivLib;
using kivtest::Inside;
using kivtest::MenuFixture;
using kivtest::RectText;
using kivtest::tagSCREEN;
using kivtest::WindowRect;

namespace {

// What the screen shows of the rectangle, as screens\menus\<name>.png beside the test program,
// for a person to look at.
void SaveScreen(const RECT& rect, const std::wstring& name) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  HDC screen = ::GetDC(nullptr);
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP shot = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = ::CreateCompatibleDC(screen);
  HGDIOBJ old = ::SelectObject(memory, shot);
  ::BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  ::GdiFlush();
  for (int i = 0; bits && i < width * height; ++i) static_cast<DWORD*>(bits)[i] |= 0xFF000000u;
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::filesystem::path folder = std::filesystem::path(path).parent_path() / L"screens" / L"menus";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  EXPECT_FALSE(
      CKivBitmap::SaveToPngFile(shot, folder.wstring().c_str(), (name + L".png").c_str(), true, false)
          .IsEmpty());
  ::DeleteObject(shot);
}

}  // namespace

using MenuMonitors = MenuFixture;

// The parent menu stands against the edge its monitor shares with the next one, and the menu's
// sub-menu offset puts the point where the sub-menu opens on that edge: the sub-menu
// still opens on the parent's monitor, left of its opener, when the user clicks the opener.
TEST_F(MenuMonitors, ASubMenuOpensOnItsParentsMonitorWhereItsPointLiesOnTheNext) {
  const std::vector<tagSCREEN> screens = kivtest::Screens();
  const tagSCREEN* left = nullptr;
  const tagSCREEN* right = nullptr;
  for (const tagSCREEN& a : screens)
    for (const tagSCREEN& b : screens)
      if (a.monitor.right == b.monitor.left && a.monitor.top < b.monitor.bottom &&
          b.monitor.top < a.monitor.bottom) {
        left = &a;
        right = &b;
      }
  if (!left) GTEST_SKIP() << "shown on the displays of tools/monitors-run with monitors side by side";
  ASSERT_EQ(left->monitor.right, left->work.right) << "the work area leaves the shared edge";

  CMenuWndUI* menu = LoadBufferMenu(
      L"<Menu name=\"edge\" minsize=\"150,0\"><MenuItem name=\"a\" text=\"甲\">"
      L"<MenuItem name=\"a1\" text=\"乙\"/><MenuItem name=\"a2\" text=\"丙\"/></MenuItem>"
      L"<MenuItem name=\"b\" text=\"丁\"/></Menu>");
  ASSERT_NE(menu, nullptr);
  const LONG top = std::max(left->work.top, right->work.top) + 100;
  POINT at = {left->work.right - 150, top};
  menu->ShowMenu(at);
  menu->GetPaintManager()->InitLayout();
  const LONG width = WindowRect(menu->GetHWND()).right - WindowRect(menu->GetHWND()).left;
  if (width != 150) {
    at = {left->work.right - width, top};
    menu->ShowMenu(at);
    menu->GetPaintManager()->InitLayout();
  }
  ASSERT_EQ(left->work.right, WindowRect(menu->GetHWND()).right) << "the menu is not against the edge";
  CMenuItemUI* opener = ItemAt(menu, 0);
  ASSERT_NE(opener, nullptr);
  const RECT item = opener->GetRect();
  POINT point = {item.right, item.top};
  ::ClientToScreen(menu->GetHWND(), &point);
  // An offset as a skin gives it, reaching just past the menu's frame: onto the next monitor.
  menu->SetSubMenuOffset({right->monitor.left - point.x, 0});
  point.x = right->monitor.left;
  ASSERT_TRUE(::PtInRect(&right->monitor, point) && !::PtInRect(&left->monitor, point))
      << "the sub-menu's point is not on the next monitor";

  const LPARAM centre = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  ::SendMessageW(menu->GetHWND(), WM_MOUSEMOVE, 0, centre);
  ::SendMessageW(menu->GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, centre);
  ::SendMessageW(menu->GetHWND(), WM_LBUTTONUP, 0, centre);
  CMenuWndUI* sub = SubOf(opener);
  ASSERT_NE(sub, nullptr) << "the click on the opener opened no sub-menu";
  ASSERT_TRUE(sub->IsVisible());
  const RECT rect = WindowRect(sub->GetHWND());
  EXPECT_TRUE(Inside(rect, left->work))
      << "the sub-menu at " << RectText(rect) << ", the parent's work area " << RectText(left->work);
  kivtest::PumpMessages();
  RECT both = WindowRect(menu->GetHWND());
  ::UnionRect(&both, &both, &rect);
  SaveScreen(both, std::wstring(L"submenu-") + (left->monitor.left < 0 ? L"left" : L"right"));
  menu->CloseMenu(true);
}
