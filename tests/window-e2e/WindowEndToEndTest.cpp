// A whole window built in code, without a layout file, painted and presented through every layer
// (control painting, the manager's passes, the window's presentation) and read back as pixels from
// the screen, so that a picture painted right but never presented fails.
#include <gtest/gtest.h>

#include "kivlib/control/ControlUI.h"
#include "kivlib/control/LinearPanelUI.h"
#include "kivlib/window/GdiSelection.h"
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/KivWnd.h"
#include "kivlib/window/MemDC.h"
#include "support/EventWait.h"

using namespace KivLib;

namespace {

// The programs load msimg32 at start-up; the library only looks it up.
struct Msimg32Environment : testing::Environment {
  void SetUp() override { ::LoadLibraryW(L"msimg32.dll"); }
};
[[maybe_unused]] testing::Environment* const kMsimg32 =
    testing::AddGlobalTestEnvironment(new Msimg32Environment);

class PlainWindow : public CKivWnd {
 public:
  ~PlainWindow() override {
    if (IsWindow()) ::DestroyWindow(GetHWND());
  }
  const wchar_t* GetWindowClass() const override { return L"KivEndToEndWindow"; }
  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&) override {
    root = new CControlUI;
    root->SetAttribute(L"bkcolor", L"#FF2060A0");
    root->SetAttribute(L"bkmargin", L"20,20,20,20");
    root->SetAttribute(L"bordercolor", L"#FFFF0000");
    root->SetAttribute(L"bordersize", L"2");
    AttachClientUI(root);
    return 0;
  }
  CControlUI* root = nullptr;
};

struct Expected {
  int x;
  int y;
  DWORD pixel;
};

// Where the test windows stand: away from the corner where other programs' windows on the same
// display open, and above them.
constexpr int kLeft = 613, kTop = 347;

// The window's rectangle as the screen shows it, one 0x00RRGGBB word per pixel (the screen keeps
// no alpha).
std::vector<DWORD> ScreenPixels(HWND window) {
  RECT place = {};
  ::GetWindowRect(window, &place);
  const int width = place.right - place.left, height = place.bottom - place.top;
  std::vector<DWORD> pixels;
  if (width <= 0 || height <= 0) return pixels;
  const BITMAPINFO info = CKivBitmap::TopDownDibInfo(width, height);
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP shot = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (memory && shot && bits) {
    CGdiSelection selected(memory, shot);
    if (::BitBlt(memory, 0, 0, width, height, screen, place.left, place.top, SRCCOPY | CAPTUREBLT)) {
      const DWORD* words = static_cast<const DWORD*>(bits);
      pixels.assign(words, words + static_cast<size_t>(width) * height);
      for (DWORD& p : pixels) p &= 0xFFFFFFu;
    }
  }
  if (shot) ::DeleteObject(shot);
  if (memory) ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return pixels;
}

void PumpMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

// Checks the expected pixels on the screen. The display shows a presented picture a little
// later, so the screen is read again, for at most two seconds, until every pixel is there.
void ExpectOnScreen(HWND window, int width, int height, const std::vector<Expected>& expected) {
  std::vector<DWORD> pixels;
  const auto matches = [&] {
    for (const Expected& e : expected)
      if (pixels[static_cast<size_t>(e.y) * width + e.x] != (e.pixel & 0xFFFFFFu)) return false;
    return true;
  };
  const DWORD start = ::GetTickCount();
  do {
    PumpMessages();
    pixels = ScreenPixels(window);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(width) * height) << "the window's rectangle on the screen";
    if (matches()) break;
    ::Sleep(20);
  } while (::GetTickCount() - start < kivtest::kEventWaitMs);
  for (const Expected& e : expected)
    EXPECT_EQ(pixels[static_cast<size_t>(e.y) * width + e.x], e.pixel & 0xFFFFFFu)
        << "at (" << e.x << ", " << e.y << ")";
}

void ExpectPixels(PlainWindow& window, const std::vector<Expected>& expected) {
  ExpectOnScreen(window.GetHWND(), 200, 120, expected);
}

// The library's own picture of the window, for what must be painted whether or not the screen
// already shows it.
void ExpectPainted(PlainWindow& window, const std::vector<Expected>& expected) {
  CKivBitmap picture;
  ASSERT_TRUE(window.GetWindowBitmap(&picture, false));
  ASSERT_EQ(picture.GetWidth(), 200);
  ASSERT_EQ(picture.GetHeight(), 120);
  const DWORD* pixels = reinterpret_cast<const DWORD*>(picture.GetBits());
  for (const Expected& e : expected)
    EXPECT_EQ(pixels[e.y * 200 + e.x], e.pixel) << "at (" << e.x << ", " << e.y << ")";
}

TEST(WindowEndToEnd, PaintsPresentsAndRepaintsALayeredWindow) {
  PlainWindow window;
  window.GetPaintManager()->SetBackColor(0xFF102030);
  ASSERT_TRUE(window.Create(nullptr, L"e2e", WS_POPUP, WS_EX_TOPMOST, kLeft, kTop, 200, 120));
  window.ShowWindow(true, true, true);
  EXPECT_TRUE(::GetWindowLongPtrW(window.GetHWND(), GWL_EXSTYLE) & WS_EX_LAYERED);
  const std::vector<Expected> first = {
      {0, 0, 0xFFFF0000}, {199, 119, 0xFFFF0000}, {10, 10, 0xFF102030}, {100, 60, 0xFF2060A0}};
  ExpectPixels(window, first);

  window.root->SetBkColor(0xFF00FF00);
  window.root->Invalidate();
  ExpectPixels(window, {{100, 60, 0xFF00FF00}, {10, 10, 0xFF102030}, {0, 0, 0xFFFF0000}});

  // Kind 0 repaints the cleared picture of an ordinary window.
  window.EnableLayeredWindow(false);
  EXPECT_FALSE(::GetWindowLongPtrW(window.GetHWND(), GWL_EXSTYLE) & WS_EX_LAYERED);
  window.GetPaintManager()->GetAlphaDC()->ClearBitmap();
  window.Invalidate();
  const std::vector<Expected> repainted = {
      {0, 0, 0xFFFF0000}, {199, 119, 0xFFFF0000}, {10, 10, 0xFF102030}, {100, 60, 0xFF00FF00}};
  ExpectPixels(window, repainted);
  ExpectPainted(window, repainted);
}

// Menus and pop-ups are created without a size and sized when they are shown.
TEST(WindowEndToEnd, AWindowCreatedWithoutASizePaintsOnceSized) {
  PlainWindow window;
  window.GetPaintManager()->SetBackColor(0xFF102030);
  ASSERT_TRUE(window.Create(nullptr, L"e2e", WS_POPUP, WS_EX_TOPMOST, kLeft, kTop, 0, 0));
  ASSERT_NE(nullptr, window.GetPaintManager()->GetAlphaDC());
  ::SetWindowPos(window.GetHWND(), nullptr, kLeft, kTop, 200, 120,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ExpectPixels(window,
               {{0, 0, 0xFFFF0000}, {199, 119, 0xFFFF0000}, {10, 10, 0xFF102030}, {100, 60, 0xFF2060A0}});
}

// A row of three plain controls: fixed width 50, percent width 50 and stretchable.
class RowWindow : public CKivWnd {
 public:
  ~RowWindow() override {
    if (IsWindow()) ::DestroyWindow(GetHWND());
  }
  const wchar_t* GetWindowClass() const override { return L"KivEndToEndRowWindow"; }
  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&) override {
    CHorizPanelUI* root = new CHorizPanelUI;
    root->SetAttribute(L"childpadding", L"10");
    const struct {
      const wchar_t* key;
      const wchar_t* value;
      const wchar_t* color;
    } children[] = {{L"width", L"50", L"#FFFF0000"},
                    {L"percentwidth", L"50", L"#FF00FF00"},
                    {nullptr, nullptr, L"#FF0000FF"}};
    for (const auto& c : children) {
      CControlUI* child = new CControlUI;
      if (c.key) child->SetAttribute(c.key, c.value);
      child->SetAttribute(L"bkcolor", c.color);
      root->Add(child);
    }
    AttachClientUI(root);
    return 0;
  }
};

TEST(WindowEndToEnd, PaintsARowOfPanelChildrenWithTheirPadding) {
  RowWindow window;
  window.GetPaintManager()->SetBackColor(0xFF102030);
  ASSERT_TRUE(window.Create(nullptr, L"row", WS_POPUP, WS_EX_TOPMOST, kLeft, kTop, 300, 100));
  window.ShowWindow(true, true, true);
  ExpectOnScreen(window.GetHWND(), 300, 100,
                 {{25, 50, 0xFFFF0000},
                  {55, 50, 0xFF102030},
                  {100, 50, 0xFF00FF00},
                  {215, 50, 0xFF102030},
                  {250, 50, 0xFF0000FF}});
}

}  // namespace
