/*
 * Checks how a loaded CKivTemplate is turned into live controls: which nodes produce one, in what
 * order it is made, styled and attached, and who owns the result. The fixture's window supplies
 * the paint and resource managers and collects a log, which the tests compare entry by entry.
 * Controls returned without being added to a panel are deleted by the test itself.
 */
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/core/KivTemplate.h"

namespace {

using KivLib::CControlUI;
using KivLib::CKivPtrArray;
using KivLib::CKivTemplate;
using KivLib::CPanelUI;
using kivtest::DescribeTree;
using kivtest::LayoutLog;
using kivtest::Narrow;
using kivtest::RecordingWindow;

class KivTemplateControls : public testing::Test {
 protected:
  CKivTemplate* Load(const wchar_t* xml) {
    EXPECT_TRUE(templ.LoadTemplate(xml)) << Narrow(xml);
    // Whatever loading may have logged is dropped, so later comparisons see only what creation
    // adds.
    window.log.clear();
    return &templ;
  }
  KivLib::CPaintManager* paint() { return window.GetPaintManager(); }
  KivLib::CResourceManager* resources() { return window.GetResourceManager(); }

  RecordingWindow window;
  CKivTemplate templ;
};

TEST_F(KivTemplateControls, PanelGetsEveryTopLevelControlItsCreatersKnow) {
  Load(
      L"<Templ><Control name=\"a\"/><Nobody name=\"x\"><Control name=\"under\"/></Nobody><Panel name=\"c\">"
      L"<Control name=\"d\"/></Panel></Templ>");
  CPanelUI panel;
  CKivPtrArray named;
  // The result counts top-level controls, a and c. The unknown Nobody node takes its child "under"
  // with it. The named array also receives nested controls, parent first, so d is third.
  EXPECT_EQ(templ.CreateControlUI(paint(), resources(), &panel, &named), 2);
  EXPECT_EQ(Narrow(DescribeTree(&panel)), "Panel [Control a, Panel c [Control d]]");
  ASSERT_EQ(named.GetSize(), 3);
  EXPECT_STREQ(static_cast<CControlUI*>(named.GetAt(2))->GetName(), L"d");
  EXPECT_EQ(templ.CreateControlUI(paint(), resources(), nullptr, &named), -1);
  EXPECT_EQ(templ.CreateControlUI(paint(), nullptr, &panel, &named), -1);
}

TEST_F(KivTemplateControls, ControlIsStyledBeforeItsChildrenAndKeepsItsManagers) {
  Load(L"<Templ><RecPanel id=\"p\" tab=\"1\"><Rec id=\"k\"/></RecPanel></Templ>");
  CPanelUI host;
  CControlUI* made = templ.GetControlTemplate(0)->CreateControlUI(paint(), resources(), &host, nullptr);
  ASSERT_NE(made, nullptr);
  // Both attributes of #1 are handled before #2 is made, and #2 receives its managers a second
  // time when it is added.
  const LayoutLog expected = {
      L"#1 made",          L"#1 managers",   L"#1 default style", L"#1 save id=p",
      L"#1 set id=p",      L"#1 save tab=1", L"#2 made",          L"#2 managers",
      L"#2 default style", L"#2 save id=k",  L"#2 set id=k",      L"#2 added to #1 (parent set)",
      L"#2 managers",
  };
  EXPECT_EQ(window.log, expected);
  EXPECT_EQ(made->GetParent(), &host);
  // The host is recorded as parent but does not list the control, so it will not delete it.
  EXPECT_EQ(host.GetControlCount(), 0);
  EXPECT_EQ(made->GetPaintManager(), paint());
  EXPECT_EQ(made->GetResourceManager(), resources());
  delete made;
}

TEST_F(KivTemplateControls, PlainControlIgnoresItsChildNodes) {
  Load(L"<Templ><Control name=\"alone\"><Control name=\"child\"/></Control><Control/></Templ>");
  CKivPtrArray named;
  // Only the first top-level node becomes a control. Its child is neither built nor entered in
  // named.
  CControlUI* made = templ.CreateControlUI(paint(), resources(), &named);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Narrow(DescribeTree(made)), "Control alone");
  EXPECT_EQ(made->GetParent(), nullptr);
  EXPECT_EQ(named.GetSize(), 1);
  delete made;
  EXPECT_EQ(templ.CreateControlUI(paint(), nullptr, &named), nullptr);
  CKivTemplate empty;
  EXPECT_EQ(empty.CreateControlUI(paint(), resources(), &named), nullptr);
}

TEST_F(KivTemplateControls, WindowLayoutSetsTheWindowThenMakesItsRoot) {
  // This template has no type="window": the call must return null and leave the window untouched.
  Load(L"<Templ><Window size=\"1,2\"><Panel/></Window><Panel/></Templ>");
  EXPECT_EQ(templ.CreateWindowLayout(paint(), resources(), nullptr), nullptr);
  EXPECT_TRUE(window.log.empty());

  Load(
      L"<Templ type=\"window\"><WINDOW size=\"1,2\" caption=\"0,0,0,20\"><Rec "
      L"name=\"root\"/></WINDOW></Templ>");
  // This failing call must log nothing either, since the log compared below has to match exactly.
  EXPECT_EQ(templ.CreateWindowLayout(nullptr, resources(), nullptr), nullptr);
  CControlUI* root = templ.CreateWindowLayout(paint(), resources(), nullptr);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetParent(), nullptr);
  const LayoutLog expected = {L"window style -/-",  L"window size=1,2", L"window caption=0,0,0,20",
                              L"#1 made",           L"#1 managers",     L"#1 default style",
                              L"#1 save name=root", L"#1 set name=root"};
  EXPECT_EQ(window.log, expected);
  delete root;
}

}  // namespace
