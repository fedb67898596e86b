/*
 * Tests what a window takes from resources: icons from the program or from images cached in its
 * resource manager, and a zip resource that becomes an archive in memory from which files and
 * layouts are read. The fixture points the library's instance at the test program, which carries
 * those resources. The last test covers the wait cursor, which gives back the earlier cursor when
 * its scope ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KivWndTestSupport.h"
#include "WindowTestSupport.h"
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/WaitCursor.h"
#include "window-cores/ImageFixtures.h"

using namespace KivLib;
using kivtest::TestWindow;

namespace {

// The program's own module as the library's instance for one test, as a program sets it.
class ProgramInstance : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = CResourceManager::GetInstance();
    CResourceManager::SetInstance(::GetModuleHandleW(nullptr));
  }
  // The instance is static state, so it is put back even after a test that sets it to null.
  void TearDown() override { CResourceManager::SetInstance(saved_); }

  HINSTANCE saved_ = nullptr;
};

HICON WindowIcon(HWND hwnd, WPARAM which) {
  return reinterpret_cast<HICON>(::SendMessageW(hwnd, WM_GETICON, which, 0));
}

// A loaded 16 x 16 image cached in the window's resource manager under the name.
void AddLoadedImage(CKivWnd& window, const wchar_t* name) {
  CKivBitmap* image = new CKivBitmap;
  // 256 pixels make up the 16 x 16 image.
  ASSERT_TRUE(kivtest::LoadImage(*image, kivtest::MakePng(16, 16, std::vector<uint32_t>(256, 0xFF20A040))));
  ASSERT_TRUE(window.GetResourceManager()->AddImage(image, name));
}

}  // namespace

using KivWndIcons = ProgramInstance;

TEST_F(KivWndIcons, ResourceIconSetsBothSizes) {
  TestWindow window;
  ASSERT_TRUE(window.Open());
  window.SetIcon(1);
  EXPECT_NE(WindowIcon(window, ICON_BIG), nullptr);
  EXPECT_NE(WindowIcon(window, ICON_SMALL), nullptr);

  // A fresh window, because the first one already has both icons and could not show what the
  // two-argument form sets.
  TestWindow other;
  ASSERT_TRUE(other.Open());
  other.SetIcon(1, 1);
  EXPECT_NE(WindowIcon(other, ICON_BIG), nullptr);
  EXPECT_NE(WindowIcon(other, ICON_SMALL), nullptr);
}

TEST_F(KivWndIcons, ImageIconsSetTheBigOneBeforeTheSmallOneCanFail) {
  TestWindow window;
  ASSERT_TRUE(window.Open());
  AddLoadedImage(window, L"big");
  AddLoadedImage(window, L"small");
  // An empty, a null and an unknown big name fail in turn, and a good small name does not rescue
  // the call.
  EXPECT_FALSE(window.SetIcon(L"", L"small"));
  EXPECT_FALSE(window.SetIcon(nullptr, L"small"));
  EXPECT_FALSE(window.SetIcon(L"unknown", L"small"));
  EXPECT_EQ(WindowIcon(window, ICON_BIG), nullptr);

  EXPECT_FALSE(window.SetIcon(L"big", L"unknown"));
  // False does not mean unchanged: the big icon was set before the small name turned out to be
  // unknown.
  EXPECT_NE(WindowIcon(window, ICON_BIG), nullptr);
  EXPECT_EQ(WindowIcon(window, ICON_SMALL), nullptr);

  EXPECT_TRUE(window.SetIcon(L"big", L"small"));
  EXPECT_NE(WindowIcon(window, ICON_SMALL), nullptr);
}

using KivWndResourceZip = ProgramInstance;

TEST_F(KivWndResourceZip, ProgramResourceBecomesAKeptMemoryArchive) {
  TestWindow window;
  ASSERT_TRUE(window.LoadResourceZipFromApplication(L"LAYOUTS", L"ZIP"));
  CResourceManager* resources = window.GetResourceManager();
  // An archive held in memory reports this fixed name in place of a file path.
  EXPECT_EQ(std::wstring(resources->GetResourceZipFile()), L"membuffer");
  EXPECT_TRUE(resources->IsCachedResourceZip());
  BYTE* data = nullptr;
  DWORD size = 0;
  ASSERT_TRUE(resources->LoadFileFromZip(L"hello.txt", data, size));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "hello from the zip");
  // The loaded bytes come back as an array that the caller must delete.
  delete[] data;

  // No resource folder was set, so the layout comes out of the archive.
  ASSERT_TRUE(window.AttachClientUI(L"layout.kiv"));
  ASSERT_NE(window.GetClientUI(), nullptr);
  EXPECT_STREQ(window.GetClientUI()->GetName(), L"root");
  EXPECT_EQ(window.GetInitSize().cx, 120) << "the Window element's attributes reached the window";
  EXPECT_EQ(window.GetCaptionRect().bottom, -1);
}

TEST_F(KivWndResourceZip, MissingResourceOrInstanceIsFalse) {
  TestWindow window;
  EXPECT_FALSE(window.LoadResourceZipFromApplication(L"NOSUCH", L"ZIP"));
  // The name exists but under another type, and both must match.
  EXPECT_FALSE(window.LoadResourceZipFromApplication(L"LAYOUTS", L"RCDATA"));
  CResourceManager::SetInstance(nullptr);
  EXPECT_FALSE(window.LoadResourceZipFromApplication(L"LAYOUTS", L"ZIP"));
  EXPECT_EQ(window.GetResourceManager()->GetResourceZipFile(), nullptr);
}

TEST(WaitCursor, ShowsTheWaitCursorForItsScope) {
  // System cursors are shared, so loading one twice gives the same handle and none needs
  // destroying.
  const HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
  ::SetCursor(arrow);
  {
    CWaitCursor wait;
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_WAIT));
  }
  EXPECT_EQ(::GetCursor(), arrow);
}
