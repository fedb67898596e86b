/*
 * Tests how a panel fills its child list from templates, include files and markup text, and what
 * is left of the old children when a load fails. The fixture joins a scratch folder, a window with
 * its managers and a panel that already holds one plain control, so a count of 1 means an
 * untouched list and 0 an emptied one. Tests write small markup files into the folder, which is
 * the resource path, load them by bare name and compare the resulting tree as text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/LayoutTestSupport.h"
#include "core/ResourceTestSupport.h"
#include "kivlib/control/PanelUI.h"

namespace {

using KivLib::CControlUI;
using KivLib::CPanelUI;
using kivtest::DescribeTree;
using kivtest::Narrow;
using kivtest::RecordingWindow;

// A panel that records its notifications and answers true to one code.
class NotifyPanel : public CPanelUI {
 public:
  // The code is recorded before the answer is chosen, so a notification that is taken over still
  // appears in codes. For the loading code wParam is read as a pointer to the file name; null
  // becomes empty text because std::wstring cannot be assigned from null. When the code equals
  // takeOver, the || skips the base class altogether.
  bool Notify(UINT code, WPARAM wParam = 0, LPARAM lParam = 0) override {
    codes.push_back(code);
    if (code == KivLib::UINOTIFY_INCLUDEFILE_LOADING)
      file = reinterpret_cast<const wchar_t*>(wParam) ? reinterpret_cast<const wchar_t*>(wParam) : L"";
    return code == takeOver || CPanelUI::Notify(code, wParam, lParam);
  }
  std::vector<UINT> codes;
  std::wstring file;
  UINT takeOver = 0;
};

class PanelLoad : public testing::Test {
 protected:
  PanelLoad() {
    window.GetResourceManager()->SetResourcePath(folder.Path().c_str());
    panel.SetManager(window.GetPaintManager(), window.GetResourceManager());
    panel.Add(new CControlUI);
  }
  // ASSERT_TRUE leaves only this helper when it fails; the test body runs on with the failure
  // recorded.
  void Write(const wchar_t* name, const char* text) { ASSERT_TRUE(kivtest::WriteBytes(folder / name, text)); }

  // Members are destroyed in reverse order: the panel goes before the window whose managers it
  // points to, and the folder goes last.
  kivtest::ScratchFolder folder;
  RecordingWindow window;
  NotifyPanel panel;
};

TEST_F(PanelLoad, TemplateReplacesTheChildrenWhenItMakesAny) {
  KivLib::CResourceManager parent;
  // The templates are registered only in the parent manager, so finding "row" shows that the
  // lookup goes on from the window's manager to its parent.
  window.GetResourceManager()->SetParentManager(&parent);
  ASSERT_NE(
      parent.AddTemplateFromBuffer(L"<Templ name=\"row\"><Control name=\"a\"/><Control name=\"b\"/></Templ>"),
      nullptr);
  ASSERT_NE(parent.AddTemplateFromBuffer(L"<Templ name=\"nothing\"><Nobody/></Templ>"), nullptr);
  EXPECT_FALSE(panel.LoadFromTemplate(L"missing"));
  EXPECT_EQ(panel.GetControlCount(), 1);
  ASSERT_TRUE(panel.LoadFromTemplate(L"row"));
  EXPECT_EQ(Narrow(DescribeTree(&panel)), "Panel [Control a, Control b]");
  EXPECT_EQ(panel.GetControlAt(0, false)->GetResourceManager(), window.GetResourceManager());
  // This template exists, but its one element makes no control. The load reports false and still
  // drops the two earlier children, unlike the missing name above, which left the list alone.
  EXPECT_FALSE(panel.LoadFromTemplate(L"nothing"));
  EXPECT_EQ(panel.GetControlCount(), 0);
  // The parent is a local that dies with this test body while the window lives on in the fixture,
  // so the link has to be cut first.
  window.GetResourceManager()->SetParentManager(nullptr);
}

TEST_F(PanelLoad, IncludeFileAndTextBuildInitialisedChildren) {
  Write(L"part.kiv", "<Include><Control name=\"x\"/><Panel name=\"y\"/></Include>");
  Write(L"frame.kiv", "<KIVFRAME><Control name=\"z\"/></KIVFRAME>");
  Write(L"wrong.kiv", "<Other><Control/></Other>");
  ASSERT_TRUE(panel.LoadFromIncludeFile(L"part.kiv"));
  EXPECT_EQ(Narrow(DescribeTree(&panel)), "Panel [Control x, Panel y]");
  EXPECT_TRUE(panel.GetControlAt(1, false)->IsInited());
  EXPECT_EQ(panel.GetControlAt(0, false)->GetPaintManager(), window.GetPaintManager());
  ASSERT_TRUE(panel.LoadFromIncludeFile(L"frame.kiv"));
  EXPECT_EQ(Narrow(DescribeTree(&panel)), "Panel [Control z]");
  {
    // The wrong root element is reported through one system box, which the recorder counts while
    // this scope lasts.
    kivtest::RecordSystemBoxes boxes;
    EXPECT_FALSE(panel.LoadFromIncludeFile(L"wrong.kiv"));
    ASSERT_EQ(kivtest::RecordSystemBoxes::Boxes().size(), 1u);
  }
  EXPECT_EQ(panel.GetControlCount(), 0);

  ASSERT_TRUE(panel.LoadChildFromBuffer(L"<Panel name=\"t\"><Control/></Panel>", -1));
  EXPECT_EQ(Narrow(DescribeTree(&panel)), "Panel [Panel t [Control]]");
  EXPECT_TRUE(panel.GetControlAt(0, false)->IsInited());
  EXPECT_FALSE(panel.LoadChildFromBuffer(L"<Panel", -1));
  EXPECT_EQ(panel.GetControlCount(), 0);
}

TEST_F(PanelLoad, InitLoadsTheIncludeFileUnlessAHandlerTakesItOver) {
  Write(L"part.kiv", "<Include><Control name=\"x\"/></Include>");
  // With the fixture's own child gone, a count of 0 after Init means that nothing was loaded.
  panel.RemoveAll(true);
  panel.SetAttribute(L"includefile", L"part.kiv");
  panel.SetAttribute(L"loadincludefilebyinit", L"true");
  // Answering true to the loading code stops the load, so no loaded code follows it.
  panel.takeOver = KivLib::UINOTIFY_INCLUDEFILE_LOADING;
  panel.Init();
  EXPECT_EQ(panel.GetControlCount(), 0);
  EXPECT_EQ(panel.codes, std::vector<UINT>{KivLib::UINOTIFY_INCLUDEFILE_LOADING});
  EXPECT_EQ(panel.file, L"part.kiv");

  NotifyPanel loaded;
  loaded.SetManager(window.GetPaintManager(), window.GetResourceManager());
  loaded.SetAttribute(L"includefile", L"part.kiv");
  loaded.SetAttribute(L"loadincludefilebyinit", L"true");
  loaded.Init();
  EXPECT_EQ(Narrow(DescribeTree(&loaded)), "Panel [Control x]");
  EXPECT_EQ(loaded.codes,
            (std::vector<UINT>{KivLib::UINOTIFY_INCLUDEFILE_LOADING, KivLib::UINOTIFY_INCLUDEFILE_LOADED}));
  EXPECT_EQ(loaded.GetControlAt(0, false)->GetPaintManager(), window.GetPaintManager());
}

// A file whose panel loads the same file by init stops at the first nested panel.
TEST_F(PanelLoad, IncludeFileThatLoadsItselfByInitStopsAtOnce) {
  Write(L"self.kiv",
        "<Include><Panel name=\"inner\" includefile=\"self.kiv\" loadincludefilebyinit=\"true\"/></Include>");
  panel.RemoveAll(true);
  // The case differs from the name inside the file on purpose: if the two names were told apart by
  // case, the inner panel would load the file once more and hold a second panel.
  panel.SetAttribute(L"includefile", L"SELF.kiv");
  panel.SetAttribute(L"loadincludefilebyinit", L"true");
  panel.Init();
  EXPECT_EQ(Narrow(DescribeTree(&panel)), "Panel [Panel inner]");
}

}  // namespace
