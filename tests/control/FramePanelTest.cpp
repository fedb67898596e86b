/*
 * Checks a panel that fills itself from a frame file or a text buffer, and the tracing panel
 * derived from it. The frame owns a local resource manager whose parent is the window's manager;
 * children and the resources in a frame file belong to the local one. Loading runs either through
 * LoadFromSourceFile or through Init, which first sends a notification that the receiver can use
 * to take the load over. The fixture writes frame files to a scratch folder, and most tests
 * compare the resulting tree as text. The last test needs no file and covers margins only.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/LayoutTestSupport.h"
#include "core/ResourceTestSupport.h"
#include "kivlib/control/FramePanelUI.h"
#include "kivlib/window/KivBitmap.h"

namespace {

using KivLib::CFramePanelUI;
using KivLib::CTracePanelUI;
using KivLib::UINOTIFY_FRAMEFILE_LOADED;
using KivLib::UINOTIFY_FRAMEFILE_LOADING;
using kivtest::DescribeTree;
using kivtest::Narrow;

// A frame panel that records its notifications and answers true to one code.
class NotifyFrame : public CFramePanelUI {
 public:
  bool Notify(UINT code, WPARAM wParam = 0, LPARAM lParam = 0) override {
    codes.push_back(code);
    // For this code wParam carries the file name; it is copied so that the test can compare it
    // after the call.
    if (code == UINOTIFY_FRAMEFILE_LOADING) file = reinterpret_cast<const wchar_t*>(wParam);
    // A matching code returns true before the base class is asked, which is how a receiver claims
    // the load for itself.
    return code == takeOver || CFramePanelUI::Notify(code, wParam, lParam);
  }
  std::vector<UINT> codes;
  std::wstring file;
  UINT takeOver = 0;
};

// Members are destroyed in reverse order, so the frame goes before the window whose managers it
// points to, and the folder goes last.
class FramePanel : public testing::Test {
 protected:
  FramePanel() {
    window.GetResourceManager()->SetResourcePath(folder.Path().c_str());
    frame.SetManager(window.GetPaintManager(), window.GetResourceManager());
    // The local manager is a separate object, so it gets the folder path too.
    frame.GetLocalResourceManager()->SetResourcePath(folder.Path().c_str());
  }
  // ASSERT_TRUE returns from the enclosing function, which therefore has to be void.
  void Write(const wchar_t* name, const char* text) { ASSERT_TRUE(kivtest::WriteBytes(folder / name, text)); }

  kivtest::ScratchFolder folder;
  kivtest::RecordingWindow window;
  NotifyFrame frame;
};

TEST_F(FramePanel, IdentityAndLocalManager) {
  CTracePanelUI trace;
  // The loop runs one level past the longer chain, so the null that ends each chain is checked as
  // well.
  for (int level = 0; level < 5; ++level) {
    const wchar_t* const frameNames[] = {L"FramePanel", L"Panel", L"Control", nullptr, nullptr};
    const wchar_t* const traceNames[] = {L"TracePanel", L"FramePanel", L"Panel", L"Control", nullptr};
    EXPECT_STREQ(frame.GetClass(level), frameNames[level]) << level;
    EXPECT_STREQ(trace.GetClass(level), traceNames[level]) << level;
  }
  EXPECT_EQ(frame.GetClassID(), 64u);
  EXPECT_EQ(trace.GetClassID(), 65u);
  EXPECT_EQ(trace.GetInterface(L"FramePanel"), static_cast<void*>(&trace));
  // A panel answers to its own class and its bases, but not to a class derived from it.
  EXPECT_EQ(frame.GetInterface(L"TracePanel"), nullptr);
  EXPECT_NE(frame.GetInterface(L"IPanel"), nullptr);
  EXPECT_TRUE(frame.GetLocalResourceManager()->IsLocalManagerOwner(&frame));
  EXPECT_EQ(frame.GetLocalResourceManager()->GetParentManager(), window.GetResourceManager());
  // The window's manager below the frame's own would close a cycle: the parent stays.
  KivLib::CResourceManager below;
  below.SetParentManager(frame.GetLocalResourceManager());
  frame.SetManager(window.GetPaintManager(), &below);
  EXPECT_EQ(frame.GetLocalResourceManager()->GetParentManager(), window.GetResourceManager());
  // The manager "below" dies at the end of this test, before the fixture's frame, so the frame
  // must point back to one that outlives it.
  frame.SetManager(window.GetPaintManager(), window.GetResourceManager());

  auto* child = new KivLib::CControlUI;
  ASSERT_TRUE(frame.Add(child));
  EXPECT_EQ(child->GetResourceManager(), frame.GetLocalResourceManager());
  EXPECT_EQ(child->GetNotifyOwner(), &frame);
  // With false the child is only detached, not deleted; the test still owns it and deletes it
  // below.
  ASSERT_TRUE(frame.Remove(child, false));
  EXPECT_EQ(child->GetNotifyOwner(), nullptr);
  delete child;
}

TEST_F(FramePanel, WrongRootClearsTheSourceFile) {
  Write(L"wrong.kiv", "<VerOzo><Window><Control/></Window></VerOzo>");
  frame.SetAttribute(L"src", L"wrong.kiv");
  kivtest::RecordSystemBoxes boxes;
  EXPECT_FALSE(frame.LoadFromSourceFile(true));
  ASSERT_EQ(kivtest::RecordSystemBoxes::Boxes().size(), 1u);
  EXPECT_EQ(kivtest::RecordSystemBoxes::Boxes()[0].text, L"目前仅支持以KIVFRAME为根节点的框架配置文件！");
  EXPECT_EQ(frame.GetSourceFile(), nullptr);
  // The first failure cleared the source name, so this call fails for want of a file and shows no
  // second box.
  EXPECT_FALSE(frame.LoadFromSourceFile(true));
  EXPECT_EQ(kivtest::RecordSystemBoxes::Boxes().size(), 1u);
  EXPECT_EQ(frame.GetControlCount(), 0);
}

TEST_F(FramePanel, SourceFileBringsResourcesChildrenAndAttributes) {
  // "shared" exists only in the window's manager and "local" only in the frame file, so each
  // lookup below tells which manager answered.
  ASSERT_NE(window.GetResourceManager()->AddImage(L"shared"), nullptr);
  // The file's outer FramePanel stands for the loading frame itself: its bkcolor is taken over,
  // while its name and src are not, and its children become the frame's children.
  Write(L"frame.kiv",
        "<KivFrame><Resources><Images><Image name=\"local\" file=\"none.png\"/></Images></Resources>"
        "<FramePanel name=\"skipped\" src=\"other.kiv\" bkcolor=\"#FF112233\"><Control "
        "name=\"x\"/></FramePanel>"
        "</KivFrame>");
  frame.SetAttribute(L"src", L"frame.kiv");
  frame.SetAttribute(L"parentresource", L"true");
  ASSERT_TRUE(frame.LoadFromSourceFile(true));
  EXPECT_EQ(Narrow(DescribeTree(&frame)), "FramePanel FF112233 [Control x]");
  EXPECT_STREQ(frame.GetSourceFile(), L"frame.kiv");
  EXPECT_TRUE(frame.IsInited());
  EXPECT_TRUE(frame.GetControlAt(0, false)->IsInited());
  EXPECT_EQ(frame.GetControlAt(0, false)->GetResourceManager(), frame.GetLocalResourceManager());
  KivLib::CResourceManager* local = frame.GetLocalResourceManager();
  EXPECT_NE(local->GetImage(L"local", false), nullptr);
  EXPECT_EQ(window.GetResourceManager()->GetImage(L"local"), nullptr);
  EXPECT_EQ(local->GetImage(L"shared"), window.GetResourceManager()->GetImage(L"shared"));
  // Switching the attribute off hides the window's images again, though the parent manager stays
  // set.
  frame.SetAttribute(L"parentresource", L"false");
  EXPECT_EQ(local->GetImage(L"shared"), nullptr);
}

TEST_F(FramePanel, InitLoadsOnlyAnEmptyPanelThatNobodyTookOver) {
  Write(L"frame.kiv", "<KivFrame><FramePanel><Control name=\"x\"/></FramePanel></KivFrame>");
  frame.SetAttribute(L"src", L"frame.kiv");
  frame.SetAttribute(L"loadsrcfilebyinit", L"true");

  // A panel that already has a child is left alone: Init sends no notification and the count stays
  // 1.
  frame.Add(new KivLib::CControlUI);
  frame.Init();
  EXPECT_TRUE(frame.codes.empty());
  EXPECT_EQ(frame.GetControlCount(), 1);

  NotifyFrame takenOver;
  takenOver.SetManager(window.GetPaintManager(), window.GetResourceManager());
  takenOver.SetAttribute(L"src", L"frame.kiv");
  takenOver.SetAttribute(L"loadsrcfilebyinit", L"true");
  // Answering true to the loading notification keeps the file from being read, so no child
  // appears, yet the loaded notification still follows.
  takenOver.takeOver = UINOTIFY_FRAMEFILE_LOADING;
  takenOver.Init();
  EXPECT_EQ(takenOver.codes, (std::vector<UINT>{UINOTIFY_FRAMEFILE_LOADING, UINOTIFY_FRAMEFILE_LOADED}));
  EXPECT_EQ(takenOver.file, L"frame.kiv");
  EXPECT_EQ(takenOver.GetControlCount(), 0);

  NotifyFrame loaded;
  // Only the window's manager knows the folder here; the file is found without a path set on this
  // frame's local manager.
  loaded.SetManager(window.GetPaintManager(), window.GetResourceManager());
  loaded.SetAttribute(L"src", L"frame.kiv");
  loaded.SetAttribute(L"loadsrcfilebyinit", L"true");
  loaded.Init();
  EXPECT_EQ(loaded.codes, (std::vector<UINT>{UINOTIFY_FRAMEFILE_LOADING, UINOTIFY_FRAMEFILE_LOADED}));
  EXPECT_EQ(Narrow(DescribeTree(&loaded)), "FramePanel [Control x]");
  EXPECT_TRUE(loaded.GetControlAt(0, false)->IsInited());
}

// A frame file holding a frame panel of the same file would load itself without end.
TEST_F(FramePanel, FrameFileThatHoldsItselfStopsAtTheFirstInnerPanel) {
  Write(L"self.kiv",
        "<KivFrame><FramePanel><FramePanel name=\"inner\" src=\"self.kiv\" loadsrcfilebyinit=\"true\"/>"
        "</FramePanel></KivFrame>");
  frame.SetAttribute(L"src", L"self.kiv");
  frame.SetAttribute(L"loadsrcfilebyinit", L"true");
  frame.Init();
  // The inner panel names the same file and asks to load it on Init, but stays empty; one more
  // pass would print another panel inside its brackets.
  EXPECT_EQ(Narrow(DescribeTree(&frame)), "FramePanel [FramePanel inner]");
}

TEST_F(FramePanel, LoadChildFromBufferUsesTheLocalManager) {
  // A length of 0 and an empty text are both refused, while -1 takes the text up to its
  // terminating null.
  EXPECT_FALSE(frame.LoadChildFromBuffer(L"<Control/>", 0));
  EXPECT_FALSE(frame.LoadChildFromBuffer(L"", -1));
  // The buffer may hold several siblings without a common root element, and they are added in
  // order.
  ASSERT_TRUE(frame.LoadChildFromBuffer(L"<Control name=\"a\"/><Control name=\"b\"/>", -1));
  EXPECT_EQ(Narrow(DescribeTree(&frame)), "FramePanel [Control a, Control b]");
  EXPECT_EQ(frame.GetControlAt(1, false)->GetResourceManager(), frame.GetLocalResourceManager());
  EXPECT_TRUE(frame.GetControlAt(1, false)->IsInited());
}

TEST(TracePanel, MarginFollowsTheBorder) {
  CTracePanelUI trace;
  EXPECT_TRUE(trace.IsHasBordor());
  // Colour 0 means no border is reported even with a size of 8, yet the margins below still follow
  // that size.
  trace.SetBorderColor(0);
  trace.SetBorderSize(8);
  EXPECT_FALSE(trace.IsHasBordor());
  const struct {
    BYTE type;
    LONG margin;
  } cases[] = {{0, 4}, {3, 8}, {1, 0}, {2, 4}};
  for (const auto& c : cases) {
    trace.SetBorderType(c.type);
    const RECT margin = trace.GetMargin();
    EXPECT_EQ(margin.left, c.margin) << int(c.type);
    EXPECT_EQ(margin.bottom, c.margin) << int(c.type);
    EXPECT_EQ(trace.GetFloatMargin().top, c.margin) << int(c.type);
  }
  // An unknown type leaves the margin as it was.
  trace.SetBorderType(3);
  trace.SetBorderType(9);
  EXPECT_EQ(trace.GetMargin().left, 8);
  trace.SetBorderColor(0xFF000000);
  // The four sizes go left, top, right, bottom. Type 0 halves each side on its own, so the right
  // margin is 6 / 2 = 3.
  trace.SetBorderSize(L"2,4,6,8");
  EXPECT_TRUE(trace.IsHasBordor());
  trace.SetBorderType(0);
  EXPECT_EQ(trace.GetMargin().right, 3);
}

}  // namespace
