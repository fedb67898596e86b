// A window built from a layout file in a folder, with its image, painted, presented on the screen
// and read back both from the window's picture and from a screenshot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/LayoutTestSupport.h"
#include "core/ResourceTestSupport.h"
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/KivWnd.h"
#include "kivlib/window/MemDC.h"
#include "support/EventWait.h"
#include "window-cores/ImageFixtures.h"

namespace {

using KivLib::CKivBitmap;
using KivLib::CMemDC;

class LayoutWindow : public KivLib::CKivWnd {
 public:
  explicit LayoutWindow(const wchar_t* layout) : CKivWnd(layout) {}
  ~LayoutWindow() override {
    // DestroyWindow sends its messages before it returns, so they arrive here while this object
    // and its overrides are still alive.
    if (IsWindow()) ::DestroyWindow(GetHWND());
  }
  const wchar_t* GetWindowClass() const override { return L"KivLayoutWindow"; }
  bool HandleNotify(KivLib::tagUINOTIFY&) override { return false; }
};

DWORD PixelAt(const BYTE* bits, int width, int x, int y) {
  return reinterpret_cast<const DWORD*>(bits)[size_t(y) * size_t(width) + size_t(x)];
}

bool Near(DWORD actual, DWORD expected, int tolerance) {
  // Each byte is compared apart, alpha too, so a difference in one channel can't carry into the
  // next. With tolerance 8, 0xFF2860A0 passes for 0xFF2060A0 and 0xFF2960A0 does not.
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
    if (std::abs(a - e) > tolerance) return false;
  }
  return true;
}

// A screen pixel as opaque ARGB.
DWORD ScreenPixel(int x, int y) {
  HDC screen = ::GetDC(nullptr);
  // COLORREF holds red in its lowest byte, the reverse of ARGB, so 0x00A06020 has to come out as
  // 0xFF2060A0.
  const COLORREF color = ::GetPixel(screen, x, y);
  ::ReleaseDC(nullptr, screen);
  return 0xFF000000u | DWORD(GetRValue(color)) << 16 | DWORD(GetGValue(color)) << 8 | GetBValue(color);
}

// The X server shows what a window presented in its own time: waits until the screen shows the
// pixels, running this thread's messages meanwhile; false when it never did within the bound.
bool ScreenShows(const std::vector<std::pair<POINT, DWORD>>& pixels) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    bool all = true;
    for (const auto& p : pixels) all = all && Near(ScreenPixel(p.first.x, p.first.y), p.second, 8);
    if (all) return true;
    if (::GetTickCount() - start >= kivtest::kEventWaitMs) return false;
    // No message tells that the server has caught up, so the wait below ends after 20 ms even when
    // the queue stays empty, and the screen is read again.
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

TEST(LayoutWindow, LayoutFileBuildsPaintsAndShowsTheWindow) {
  kivtest::ScratchFolder folder;
  std::vector<uint32_t> image(40 * 40);
  // 1600 pixels split at 800: the upper 20 rows are red and the lower 20 blue, so a picture drawn
  // upside down would show.
  for (size_t i = 0; i < image.size(); ++i) image[i] = i < image.size() / 2 ? 0xFFFF0000u : 0xFF0000FFu;
  ASSERT_TRUE(kivtest::WriteBytes(folder / L"bk.png", kivtest::MakePng(40, 40, image)));
  ASSERT_TRUE(kivtest::WriteBytes(
      folder / L"main.kiv",
      "<VerOzo><Resources><Images><Image name=\"bk\" file=\"bk.png\"/></Images></Resources><Window>"
      "<VertiPanel bkcolor=\"#80FF0000\"><HorizPanel height=\"60\" bkcolor=\"#FF2060A0\"/><HorizPanel>"
      "<Panel width=\"40\" height=\"40\" bkimage=\"@bk\"/><Panel "
      "bkcolor=\"#FF40C040\"/></HorizPanel></VertiPanel>"
      "</Window></VerOzo>"));

  LayoutWindow window(L"main.kiv");
  window.GetResourceManager()->SetResourcePath(folder.Path().c_str());
  // With the corner at (100, 100), window point (10, 10) is screen point (110, 110); the screen
  // checks below rely on this offset.
  ASSERT_TRUE(window.Create(nullptr, L"layout", WS_POPUP, 0, 100, 100, 200, 160));
  ASSERT_NE(window.GetClientUI(), nullptr);
  window.ShowWindow(true, true, true);
  EXPECT_TRUE(::GetWindowLongPtrW(window.GetHWND(), GWL_EXSTYLE) & WS_EX_LAYERED);

  CKivBitmap picture;
  ASSERT_TRUE(window.GetWindowBitmap(&picture, false));
  ASSERT_EQ(picture.GetWidth(), 200);
  ASSERT_EQ(picture.GetHeight(), 160);
  // The strip takes rows 0 to 59 and the image rows 60 to 99, so (10, 65) falls in its red half
  // and (10, 95) in its blue half. At (10, 130) only the root's #80FF0000 is left, stored
  // premultiplied: red 255 * 128 / 255 = 0x80, with 1 allowed for rounding.
  const struct {
    int x, y;
    DWORD pixel;
    int tolerance;
  } expected[] = {{10, 10, 0xFF2060A0, 0},
                  {10, 65, 0xFFFF0000, 0},
                  {10, 95, 0xFF0000FF, 0},
                  {120, 100, 0xFF40C040, 0},
                  {10, 130, 0x80800000, 1}};
  for (const auto& e : expected) {
    const DWORD pixel = PixelAt(picture.GetBits(), 200, e.x, e.y);
    EXPECT_TRUE(Near(pixel, e.pixel, e.tolerance))
        << std::hex << pixel << " at (" << std::dec << e.x << ", " << e.y << ")";
  }

  // The screen as a person sees it; X blends no layered windows, so only opaque pixels are read.
  ::UpdateWindow(window.GetHWND());
  EXPECT_TRUE(ScreenShows({{{110, 110}, 0xFF2060A0}, {{220, 200}, 0xFF40C040}}));
  HDC screen = ::GetDC(nullptr);
  const int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
  CMemDC shot;
  ASSERT_NE(shot.Create(screen, UINT(width), UINT(height)), nullptr);
  ::BitBlt(shot.GetHDC(), 0, 0, width, height, screen, 0, 0, SRCCOPY);
  ::ReleaseDC(nullptr, screen);
  ASSERT_NE(shot.GetBits(), nullptr);
  DWORD* pixels = reinterpret_cast<DWORD*>(shot.GetBits());
  // A GDI copy of the screen carries no dependable alpha, so it is set to opaque: otherwise the
  // PNG could come out transparent and Near, which compares alpha too, could fail.
  for (size_t i = 0; i < size_t(width) * size_t(height); ++i) pixels[i] |= 0xFF000000u;
  ASSERT_NE(shot.GetBitmap(), nullptr);
  const KivLib::CKivString artifact =
      KivLib::CResourceManager::GetInstancePath() + L"layout-window-screen.png";
  EXPECT_TRUE(shot.GetBitmap()->SaveToPngFile(artifact));
  EXPECT_TRUE(Near(PixelAt(shot.GetBits(), width, 110, 110), 0xFF2060A0, 8));
  EXPECT_TRUE(Near(PixelAt(shot.GetBits(), width, 220, 200), 0xFF40C040, 8));
}

// The dirty rectangles handed to the partial layered update, which is then done by the system.
std::vector<RECT>& PartialUpdates() {
  static std::vector<RECT> rects;
  return rects;
}

BOOL WINAPI RecordPartialUpdate(HWND hwnd, const UPDATELAYEREDWINDOWINFO* info) {
  // An update without a dirty rectangle is kept as {-1, -1, -1, -1}, which cannot pass for the
  // cell's rectangle.
  PartialUpdates().push_back(info->prcDirty ? *info->prcDirty : RECT{-1, -1, -1, -1});
  const auto system = reinterpret_cast<UPDATELAYEREDWINDOWINDIRECTPROC>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "UpdateLayeredWindowIndirect")));
  return system ? system(hwnd, info) : FALSE;
}

TEST(LayoutWindow, AControlUpdateShowsItsRectangleAndTheRestOfThePictureStays) {
  kivtest::ScratchFolder folder;
  ASSERT_TRUE(kivtest::WriteBytes(
      folder / L"main.kiv",
      "<VerOzo><Window><VertiPanel><HorizPanel height=\"60\" bkcolor=\"#FF2060A0\"/><HorizPanel>"
      "<Panel name=\"cell\" width=\"40\" height=\"40\" bkcolor=\"#FFFF0000\"/><Panel "
      "bkcolor=\"#FF40C040\"/></HorizPanel></VertiPanel></Window></VerOzo>"));
  // With the partial update, as from Vista on, and without it, as on XP, which presents the
  // whole picture instead.
  const struct {
    const char* name;
    UPDATELAYEREDWINDOWINDIRECTPROC partial;
  } cases[] = {{"partial", RecordPartialUpdate}, {"whole", nullptr}};
  for (const auto& c : cases) {
    PartialUpdates().clear();
    // The setter takes the address of a function pointer: the second case passes the address of a
    // null one, which differs from the plain nullptr after the loop.
    KivLib::CKivWnd::SetLayeredUpdateFunction(&c.partial);
    LayoutWindow window(L"main.kiv");
    window.GetResourceManager()->SetResourcePath(folder.Path().c_str());
    ASSERT_TRUE(window.Create(nullptr, L"layout", WS_POPUP, 0, 100, 100, 200, 160));
    window.ShowWindow(true, true, true);
    KivLib::CControlUI* cell = window.FindControlFromNameMap(L"cell");
    ASSERT_NE(nullptr, cell);
    const RECT rect = cell->GetRect();
    ASSERT_EQ(60, rect.top);
    cell->SetBkColor(0xFF0000FF);
    cell->Invalidate();
    if (c.partial) {
      // The list was emptied before the window was made, so a count of one also means that
      // creating and showing it used no partial update. The test pumps no messages after
      // Invalidate, so the update must already have gone out.
      ASSERT_EQ(1u, PartialUpdates().size()) << c.name;
      EXPECT_TRUE(::EqualRect(&rect, &PartialUpdates()[0])) << c.name;
    }
    ::UpdateWindow(window.GetHWND());
    EXPECT_TRUE(ScreenShows({{{120, 180}, 0xFF0000FF}, {{110, 110}, 0xFF2060A0}, {{220, 200}, 0xFF40C040}}))
        << c.name;
    EXPECT_TRUE(Near(ScreenPixel(120, 180), 0xFF0000FF, 8)) << c.name;  // the repainted cell
    EXPECT_TRUE(Near(ScreenPixel(110, 110), 0xFF2060A0, 8)) << c.name;  // above it
    EXPECT_TRUE(Near(ScreenPixel(220, 200), 0xFF40C040, 8)) << c.name;  // beside it
    // One picture is taken after the cell's own repaint, the other after a repaint of everything.
    // All 200 * 160 * 4 = 128000 bytes must agree, so a partial repaint that spoiled a neighbour
    // would show.
    CKivBitmap ticked, whole;
    ASSERT_TRUE(window.GetWindowBitmap(&ticked, false));
    ASSERT_TRUE(window.GetPaintManager()->Invalidate());
    ASSERT_TRUE(window.GetWindowBitmap(&whole, false));
    EXPECT_EQ(0, std::memcmp(ticked.GetBits(), whole.GetBits(), 200 * 160 * 4)) << c.name;
  }
  // The function is set on the class, not on a window, so it would otherwise stay in place for
  // later tests.
  KivLib::CKivWnd::SetLayeredUpdateFunction(nullptr);
}

}  // namespace
