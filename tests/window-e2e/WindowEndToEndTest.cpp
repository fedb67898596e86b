// A whole window built in code, without a layout file, painted and presented through every layer
// (control painting, the manager's passes, the window's presentation) and read back as pixels.
#include <gtest/gtest.h>

#include "kivlib/control/ControlUI.h"
#include "kivlib/control/LinearPanelUI.h"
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

// Menus and pop-ups are created without a size and sized when they are shown.
TEST(WindowEndToEnd, AWindowCreatedWithoutASizePaintsOnceSized) {
  PlainWindow window;
  window.GetPaintManager()->SetBackColor(0xFF102030);
  ASSERT_TRUE(window.Create(nullptr, L"e2e", WS_POPUP, 0, 0, 0, 0, 0));
  ASSERT_NE(nullptr, window.GetPaintManager()->GetAlphaDC());
  ::SetWindowPos(window.GetHWND(), nullptr, 0, 0, 200, 120, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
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
  ASSERT_TRUE(window.Create(nullptr, L"row", WS_POPUP, 0, 0, 0, 300, 100));
  window.ShowWindow(true, true, true);
  CKivBitmap picture;
  ASSERT_TRUE(window.GetWindowBitmap(&picture, false));
  ASSERT_EQ(picture.GetWidth(), 300);
  ASSERT_EQ(picture.GetHeight(), 100);
  const DWORD* pixels = reinterpret_cast<const DWORD*>(picture.GetBits());
  const Expected expected[] = {{25, 50, 0xFFFF0000},
                               {55, 50, 0xFF102030},
                               {100, 50, 0xFF00FF00},
                               {215, 50, 0xFF102030},
                               {250, 50, 0xFF0000FF}};
  for (const Expected& e : expected)
    EXPECT_EQ(pixels[e.y * 300 + e.x], e.pixel) << "at (" << e.x << ", " << e.y << ")";
}

}  // namespace
