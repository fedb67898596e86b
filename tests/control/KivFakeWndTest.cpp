/*
 * Checks a window that has no handle of its own: its layout, messages and painting run inside the
 * object. Create runs OnCreate, which builds the root from a layout file or, in RecordingFakeWnd,
 * attaches one made in code; the root's rectangle then serves as the window's. As there is no
 * message queue, posted messages are handled before the call returns, so the tests can read the
 * record directly afterwards. Closing passes down the tree of child windows and is guarded by a
 * flag.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ControlTestSupport.h"
#include "core/ResourceTestSupport.h"
#include "kivlib/control/KivFakeWnd.h"
#include "kivlib/control/LinearPanelUI.h"
#include "kivlib/window/MemDC.h"

using namespace KivLib;
using kivtest::ExpectMessageBoxes;

namespace {

// A window-less window that records the messages it handles. With a root given, its creation
// attaches that root, 120 x 80, in place of a layout file.
class RecordingFakeWnd : public CKivFakeWnd {
 public:
  explicit RecordingFakeWnd(CControlUI* root = nullptr, const wchar_t* layout = nullptr)
      : CKivFakeWnd(layout), m_pRoot(root) {}
  // Deletes the root only if creation never attached it; OnCreate clears the pointer when it hands
  // the root over.
  ~RecordingFakeWnd() override { delete m_pRoot; }

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Recorded before handling, so a message comes ahead of those it sets off.
    messages.push_back({message, wParam});
    return CKivFakeWnd::HandleMessage(message, wParam, lParam);
  }
  LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override {
    if (!m_pRoot) return CKivFakeWnd::OnCreate(message, wParam, lParam, handled);
    m_pRoot->SetFixedWidth(120);
    m_pRoot->SetFixedHeight(80);
    AttachClientUI(m_pRoot);
    // From here on the window holds the root, and keeping the pointer would delete it twice.
    m_pRoot = nullptr;
    return 1;
  }
  int Closes(WPARAM code) const {
    int count = 0;
    for (const auto& [message, wParam] : messages) count += message == WM_CLOSE && wParam == code;
    return count;
  }

  std::vector<std::pair<UINT, WPARAM>> messages;

 private:
  CControlUI* m_pRoot;
};

bool IsPreTranslated(CKivWnd* window) { return CKivWnd::m_aPreMessages.Find(window) >= 0; }

SIZE RootSize(CKivWnd& window) {
  const RECT rc = window.GetWindowRect();
  return {rc.right - rc.left, rc.bottom - rc.top};
}

}  // namespace

TEST(KivFakeWnd, MissingLayoutShowsTheErrorBoxClosesAndLeavesThePreMessageList) {
  // Must exist before Create, since a message box without a recorder fails the test.
  ExpectMessageBoxes boxes;
  RecordingFakeWnd window(nullptr, L"missing-layout.kiv");
  EXPECT_EQ(window.Create(nullptr, 0, 0), 0);
  kivtest::ExpectLayoutErrorBox(boxes, &window);
  EXPECT_EQ(window.Closes(UICLOSE_SELF), 1) << "WM_CLOSE delivered directly";
  EXPECT_FALSE(IsPreTranslated(&window));
  EXPECT_EQ(window.GetHWND(), nullptr);
}

TEST(KivFakeWnd, LayoutFileBuildsTheRootWhichKeepsItsFixedSize) {
  kivtest::ScratchFolder folder;
  ASSERT_TRUE(kivtest::WriteBytes(folder / L"fake.kiv",
                                  "<VerOzo><Window><VertiPanel name=\"root\" width=\"90\" height=\"60\"/>"
                                  "</Window></VerOzo>"));
  CKivFakeWnd window(L"fake.kiv");
  // The path must be set before Create, which reads the layout file.
  window.GetResourceManager()->SetResourcePath(folder.Path().c_str());
  ASSERT_EQ(window.Create(nullptr, 0, 0), 1);
  ASSERT_NE(window.GetClientUI(), nullptr);
  EXPECT_STREQ(window.GetClientUI()->GetName(), L"root");
  EXPECT_EQ(RootSize(window).cx, 90);
  EXPECT_EQ(RootSize(window).cy, 60);
  EXPECT_TRUE(IsPreTranslated(&window));
  // Even a window that was created successfully has no handle.
  EXPECT_EQ(window.GetHWND(), nullptr);
}

TEST(KivFakeWnd, RootTakesTheGivenSizeElseTheInitialSizeElseItsOwn) {
  struct Case {
    UINT width;
    UINT height;
    SIZE init;
    SIZE expected;
  };
  // Width and height are settled separately. In the last case the given width 50 beats the initial
  // 150, while the height was given as 0 and falls back to the initial 90. In the second, the
  // height ends at the root's own 80.
  const Case cases[] = {
      {0, 0, {0, 0}, {120, 80}},
      {200, 0, {0, 0}, {200, 80}},
      {0, 0, {150, 90}, {150, 90}},
      {50, 0, {150, 90}, {50, 90}},
  };
  for (const Case& c : cases) {
    RecordingFakeWnd window(new CVertiPanelUI);
    window.SetInitSize(c.init);
    ASSERT_EQ(window.Create(nullptr, c.width, c.height), 1);
    EXPECT_EQ(RootSize(window).cx, c.expected.cx) << c.width << "x" << c.height;
    EXPECT_EQ(RootSize(window).cy, c.expected.cy) << c.width << "x" << c.height;
    EXPECT_EQ(window.GetClientSize().cx, c.expected.cx);
    EXPECT_TRUE(IsPreTranslated(&window));
  }
}

TEST(KivFakeWnd, ClientSizeIsTheInitialSizeUntilTheRootIsPlaced) {
  CKivFakeWnd empty;
  EXPECT_EQ(empty.GetClientSize().cx, 0);
  EXPECT_FALSE(empty.IsVisible());

  RecordingFakeWnd window(new CVertiPanelUI);
  window.SetInitSize(70, 40);
  ASSERT_EQ(window.Create(nullptr, 0, 0), 1);
  // A rectangle with no width or height counts as not placed, so the client size falls back to the
  // initial 70 x 40.
  window.GetClientUI()->SetRect(RECT{5, 5, 5, 5});
  EXPECT_EQ(window.GetClientSize().cx, 70);
  EXPECT_EQ(window.GetClientSize().cy, 40);
}

TEST(KivFakeWnd, SettingTheSameSizeKeepsTheSurfacesAndANewSizeResizesThem) {
  RecordingFakeWnd window(new CVertiPanelUI);
  window.SetInitSize(120, 80);
  ASSERT_EQ(window.Create(nullptr, 0, 0), 1);
  CMemDC* alpha = window.GetPaintManager()->GetAlphaDC();
  ASSERT_NE(alpha, nullptr);
  // Handle and pixel address are both kept, because the same CMemDC object could still have
  // replaced its surface.
  const HDC dc = alpha->GetHDC();
  const BYTE* bits = alpha->GetBits();

  // Clears the mark left by creation, so that the check below shows only what SetWindowSize did.
  window.GetPaintManager()->OnUpdatePos();
  window.SetWindowSize(120, 80);
  EXPECT_EQ(window.GetPaintManager()->GetAlphaDC(), alpha);
  EXPECT_EQ(alpha->GetHDC(), dc);
  EXPECT_EQ(alpha->GetBits(), bits);
  EXPECT_FALSE(window.GetPaintManager()->IsNeedUpdatePos()) << "nothing marked either";

  window.SetWindowSize(160, 100);
  // The CMemDC object is kept and only its surface is resized, so the old pointer still serves.
  EXPECT_EQ(alpha->GetWidth(), 160u);
  EXPECT_EQ(alpha->GetHeight(), 100u);
  EXPECT_EQ(RootSize(window).cx, 160);
  EXPECT_TRUE(window.GetPaintManager()->IsNeedUpdatePos());
}

TEST(KivFakeWnd, MessagesRunAtOnceAndPaintingStaysInTheAlphaDC) {
  RecordingFakeWnd window(new CVertiPanelUI);
  window.SetInitSize(120, 80);
  ASSERT_EQ(window.Create(nullptr, 0, 0), 1);
  // Drops what creation recorded, so the counts below start at zero.
  window.messages.clear();
  window.PostMessageW(WM_USER + 7, 3, 0);
  ASSERT_EQ(window.messages.size(), 1u) << "run before PostMessageW returns";
  EXPECT_EQ(window.messages[0].first, UINT(WM_USER + 7));
  window.SendMessageW(WM_USER + 8, 0, 0);
  EXPECT_EQ(window.messages.size(), 2u);

  ASSERT_TRUE(window.GetClientUI()->SetAttribute(L"bkcolor", L"#FF336699"));
  // Paints before it returns, so the pixel can be read at once; (60, 40) is the middle of the 120
  // x 80 surface. The colour is opaque and arrives unchanged.
  window.Invalidate();
  EXPECT_EQ(kivtest::SurfacePixel(*window.GetPaintManager()->GetAlphaDC(), 60, 40), 0xFF336699u);
}

TEST(KivFakeWnd, ShowingAndHidingSwitchTheRoot) {
  RecordingFakeWnd window(new CVertiPanelUI);
  ASSERT_EQ(window.Create(nullptr, 0, 0), 1);
  EXPECT_TRUE(window.IsVisible());
  window.ShowWindow(false);
  EXPECT_FALSE(window.IsVisible());
  // The window has no visible state of its own to hide, so the root is hidden with it.
  EXPECT_FALSE(window.GetClientUI()->IsVisible());
  window.ShowWindow(true);
  EXPECT_TRUE(window.IsVisible());
}

TEST(KivFakeWnd, CloseLeavesTheParentClosesChildrenWithThreeAndRunsOnce) {
  // Declared from parent to grandchild, so that they are destroyed in the opposite order, children
  // first.
  RecordingFakeWnd parent(new CVertiPanelUI);
  ASSERT_EQ(parent.Create(nullptr, 0, 0), 1);
  RecordingFakeWnd child(new CVertiPanelUI);
  ASSERT_EQ(child.Create(&parent, 0, 0), 1);
  RecordingFakeWnd grandchild(new CVertiPanelUI);
  ASSERT_EQ(grandchild.Create(&child, 0, 0), 1);
  // Only direct children are counted, so the grandchild does not appear here.
  EXPECT_EQ(parent.GetChildWindowCount(), 1);

  child.Close(UICLOSE_CANCEL);
  EXPECT_EQ(child.Closes(UICLOSE_CANCEL), 1);
  // The grandchild gets its own code, not the child's UICLOSE_CANCEL, so it can tell that its
  // parent caused the close.
  EXPECT_EQ(grandchild.Closes(UICLOSE_WITHPARENT), 1);
  EXPECT_EQ(parent.GetChildWindowCount(), 0);
  EXPECT_EQ(child.GetChildWindowCount(), 0);
  // A different code from the first close lets the record tell the two attempts apart.
  child.Close(UICLOSE_OK);
  EXPECT_EQ(child.Closes(UICLOSE_OK), 0) << "the closing flag stops a second close";
  child.ShowWindow(true);
  child.Close(UICLOSE_OK);
  EXPECT_EQ(child.Closes(UICLOSE_OK), 1) << "showing clears it";
}
