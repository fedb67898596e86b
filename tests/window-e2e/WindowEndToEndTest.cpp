// A whole window built in code, without a layout file, painted and presented through every layer
// (control painting, the manager's passes, the window's presentation) and read back as pixels.
#include <gtest/gtest.h>

#include "kivlib/control/ControlUI.h"
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/KivWnd.h"
#include "kivlib/window/MemDC.h"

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

void ExpectPixels(PlainWindow& window, const std::vector<Expected>& expected) {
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
  ASSERT_TRUE(window.Create(nullptr, L"e2e", WS_POPUP, 0, 0, 0, 200, 120));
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
  ExpectPixels(window,
               {{0, 0, 0xFFFF0000}, {199, 119, 0xFFFF0000}, {10, 10, 0xFF102030}, {100, 60, 0xFF00FF00}});
}

}  // namespace
