// The print frame and its pages: attributes, how the frame's page settings reach every page and
// when, which children become pages, and the pages a layout file lists under a frame.
#include <gtest/gtest.h>

#include <vector>

#include "kivlib/core/ResourceManager.h"
#include "kivlib/edit/PrintFrameUI.h"
#include "support/TestText.h"

using namespace KivLib;
using kivtest::Text;

namespace {

std::vector<LONG> Box(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

CPanelUI* PagesPanel(CPrintFrameUI& frame) {
  return static_cast<CPanelUI*>(frame.GetControlAt(0, false)->GetInterface(L"Panel"));
}

BYTE Arrangement(CPrintFrameUI& frame) {
  return static_cast<CDynamicPanelUI*>(PagesPanel(frame)->GetInterface(L"DynamicPanel"))->GetDynaPanelType();
}

// The header, body and footer of a page, in child order.
CControlUI* Part(CPrintPageUI* page, int index) { return page->GetControlAt(index, false); }

// A frame inside a root panel with managers, so that Init and a layout pass run as in a window.
class PrintFrameFixture : public testing::Test {
 protected:
  PrintFrameFixture() {
    root.Add(frame);
    root.SetManager(&paint, &resources);
  }
  void InitAndPlace() {
    root.Init();
    root.SetRect({0, 0, 800, 900});
  }
  CPaintManager paint;
  CResourceManager resources;
  CPanelUI root;
  CPrintFrameUI* frame = new CPrintFrameUI;
};

TEST(PrintFrame, IdentityAndTheFactoryRows) {
  CResourceManager resources;
  CControlUI* made = resources.CreateControlUI(L"PrintFrame");
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsClassID(UICLASSID_PRINTFRAME));
  EXPECT_FALSE(made->IsClassID(UICLASSID_PRINTPAGE));
  EXPECT_EQ(made->GetClassID(), 86u);
  EXPECT_EQ(Text(made->GetClass(0)), L"PrintFrame");
  EXPECT_EQ(Text(made->GetClass(1)), L"Panel");
  EXPECT_EQ(Text(made->GetClass(2)), L"Control");
  EXPECT_EQ(made->GetClass(3), nullptr);
  EXPECT_EQ(made->GetInterface(L"PrintFrame"), static_cast<void*>(made));
  EXPECT_EQ(made->GetInterface(L"printframe"), nullptr);
  EXPECT_NE(made->GetInterface(L"IPanel"), nullptr);
  EXPECT_TRUE(made->ReleaseControlUI());

  made = resources.CreateControlUI(L"PrintPage");
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsClassID(87));
  EXPECT_FALSE(made->IsClassID(UICLASSID_VERTIPANEL));
  EXPECT_EQ(made->GetClassID(), 87u);
  const std::vector<std::wstring> classes = {Text(made->GetClass(0)), Text(made->GetClass(1)),
                                             Text(made->GetClass(2)), Text(made->GetClass(3)),
                                             Text(made->GetClass(4))};
  EXPECT_EQ(classes,
            (std::vector<std::wstring>{L"PrintPage", L"VertiPanel", L"Panel", L"Control", L"<null>"}));
  EXPECT_EQ(made->GetInterface(L"PrintPage"), static_cast<void*>(made));
  EXPECT_EQ(made->GetInterface(L"VertiPanel"), static_cast<void*>(made));
  EXPECT_EQ(made->GetInterface(L"PrintFrame"), nullptr);
  EXPECT_TRUE(made->ReleaseControlUI());
}

// A new frame is a view that centres its content and scrolls both ways; its one child is the
// pages panel, a column that takes the size of its pages. A new page holds header, body, footer.
TEST(PrintFrame, NewFrameAndPageHoldWhatTheyMake) {
  CPrintFrameUI frame;
  EXPECT_EQ(frame.GetType(), 2);
  EXPECT_EQ(frame.GetFixedItemAlignFlag(), DWORD(UIFIXEDALIGN_CENTER | UIFIXEDALIGN_MIDDLE));
  EXPECT_TRUE(frame.IsHorzScrollBarEnabled());
  EXPECT_TRUE(frame.IsVertScrollBarEnabled());
  ASSERT_EQ(frame.GetControlCount(), 1);
  auto* pages = static_cast<CDynamicPanelUI*>(frame.GetControlAt(0, false)->GetInterface(L"DynamicPanel"));
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->GetDynaPanelType(), UIDYNAPANEL_VERT);
  EXPECT_TRUE(pages->IsAutoWidth());
  EXPECT_TRUE(pages->IsAutoHeight());
  EXPECT_FALSE(frame.IsPageHeaderVisible());
  EXPECT_FALSE(frame.IsPageFooterVisible());
  EXPECT_EQ(frame.GetPageHeaderHeight(), 40u);
  EXPECT_EQ(frame.GetPageFooterHeight(), 40u);
  EXPECT_EQ(frame.GetPageLayoutType(), 3);

  CPrintPageUI page;
  EXPECT_EQ(page.GetType(), 2);
  ASSERT_EQ(page.GetControlCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Text(Part(&page, i)->GetClass(0)), L"Panel") << i;
}

TEST(PrintFrame, PageLayoutAndPageSizeValues) {
  const struct {
    const wchar_t* value;
    BYTE type;
  } kLayouts[] = {{L"2", 2}, {L"300", 255}, {L"255", 255}, {L"", 0}, {nullptr, 0}, {L"-1", 255}};
  for (const auto& row : kLayouts) {
    CPrintFrameUI frame;
    EXPECT_TRUE(frame.SetAttribute(L"pagelayout", row.value));
    EXPECT_EQ(frame.GetPageLayoutType(), row.type) << Text(row.value);
    EXPECT_EQ(Arrangement(frame), row.type);
  }

  const struct {
    const wchar_t* value;
    LONG width, height;
  } kSizes[] = {{L"600,800", 600, 800}, {L"600x800", 600, 800}, {L"600 800", 600, 800}, {L"600", 600, 0},
                {L"-5,10", 0, 10},      {L"10,-3", 10, 0},      {L"600,,800", 600, 0},  {L"", 0, 0},
                {nullptr, 0, 0}};
  for (const auto& row : kSizes) {
    CPrintFrameUI frame;
    frame.SetPageSize({7, 7});
    EXPECT_TRUE(frame.SetAttribute(L"pagesize", row.value));
    EXPECT_EQ(frame.GetPageSize().cx, row.width) << Text(row.value);
    EXPECT_EQ(frame.GetPageSize().cy, row.height) << Text(row.value);
  }
}

TEST(PrintFrame, OtherAttributesAndPassingOn) {
  CPrintFrameUI frame;
  EXPECT_TRUE(frame.SetAttribute(L"showpageheader", L"true"));
  EXPECT_TRUE(frame.SetAttribute(L"showpagefooter", L"1"));
  EXPECT_TRUE(frame.SetAttribute(L"pageheaderheight", L"25"));
  EXPECT_TRUE(frame.SetAttribute(L"pagefooterheight", L""));
  EXPECT_TRUE(frame.IsPageHeaderVisible());
  EXPECT_TRUE(frame.IsPageFooterVisible());
  EXPECT_EQ(frame.GetPageHeaderHeight(), 25u);
  EXPECT_EQ(frame.GetPageFooterHeight(), 0u);

  EXPECT_TRUE(frame.SetAttribute(L"pagetemplatefile", L"pages.kiv"));
  EXPECT_TRUE(frame.SetAttribute(L"pageheadertemplate", L"head"));
  EXPECT_TRUE(frame.SetAttribute(L"pagefootertemplate", L"foot"));
  EXPECT_TRUE(frame.SetAttribute(L"pagebodytemplate", L"body"));
  EXPECT_EQ(Text(frame.GetPageTemplateFile()), L"pages.kiv");
  EXPECT_EQ(Text(frame.GetPageHeaderTemplateName()), L"head");
  EXPECT_EQ(Text(frame.GetPageFooterTemplateName()), L"foot");
  EXPECT_EQ(Text(frame.GetPageBodyTemplateName()), L"body");
  EXPECT_TRUE(frame.SetAttribute(L"pagebodytemplate", L""));
  EXPECT_EQ(frame.GetPageBodyTemplateName(), nullptr);
  // Names compare exactly, and a name of the panel's own still reaches it.
  EXPECT_FALSE(frame.SetAttribute(L"PageSize", L"1,1"));
  EXPECT_EQ(frame.GetPageSize().cx, 0);
  EXPECT_TRUE(frame.SetAttribute(L"name", L"book"));
  EXPECT_EQ(Text(frame.GetName()), L"book");

  // The gap between pages is the pages panel's padding.
  EXPECT_TRUE(frame.SetAttribute(L"childpadding", L"12"));
  EXPECT_EQ(PagesPanel(frame)->GetChildPadding(), 12);
  EXPECT_EQ(frame.GetChildPadding(), 12);
}

// Shown header 40 high, hidden footer: each page is the page size, its header a 40-pixel strip at
// the top and its body the rest.
TEST_F(PrintFrameFixture, HeaderShownFooterHiddenGivesEveryPageItsStrips) {
  frame->SetAttribute(L"pagesize", L"200,300");
  frame->SetAttribute(L"showpageheader", L"true");
  frame->SetAttribute(L"pageheaderheight", L"40");
  frame->SetAttribute(L"childpadding", L"10");
  CPrintPageUI* first = frame->AddBlankPage();
  CPrintPageUI* second = frame->AddBlankPage();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetNotifyOwner(), frame);
  InitAndPlace();

  for (CPrintPageUI* page : {first, second}) {
    EXPECT_EQ(page->GetFixedWidth(), 200);
    EXPECT_EQ(page->GetFixedHeight(), 300);
    const RECT rect = page->GetRect();
    EXPECT_EQ(rect.right - rect.left, 200);
    EXPECT_EQ(rect.bottom - rect.top, 300);
    EXPECT_TRUE(Part(page, 0)->IsVisible());
    EXPECT_FALSE(Part(page, 2)->IsVisible());
    EXPECT_EQ(Box(Part(page, 0)->GetRect()),
              (std::vector<LONG>{rect.left, rect.top, rect.right, rect.top + 40}));
    EXPECT_EQ(Box(Part(page, 1)->GetRect()),
              (std::vector<LONG>{rect.left, rect.top + 40, rect.right, rect.bottom}));
  }
  // One column of pages, 10 apart, centred in the frame.
  EXPECT_EQ(second->GetRect().top - first->GetRect().bottom, 10);
  EXPECT_EQ(first->GetRect().left, 300);
}

// Before Init a setter only stores; after it every page follows at once.
TEST_F(PrintFrameFixture, SettersReachPagesOnlyOnceTheFrameIsInited) {
  CPrintPageUI* first = frame->AddBlankPage();
  CPrintPageUI* second = frame->AddBlankPage();
  frame->SetPageHeaderHeight(60);
  frame->SetPageFooterVisible(true);
  frame->SetPageSize({100, 150});
  EXPECT_EQ(Part(first, 0)->GetFixedHeight(), 0);
  EXPECT_TRUE(Part(first, 2)->IsVisible());
  EXPECT_EQ(first->GetFixedWidth(), 0);

  InitAndPlace();
  for (CPrintPageUI* page : {first, second}) {
    EXPECT_EQ(Part(page, 0)->GetFixedHeight(), 60);
    EXPECT_FALSE(Part(page, 0)->IsVisible());
    EXPECT_EQ(Part(page, 2)->GetFixedHeight(), 40);
    EXPECT_TRUE(Part(page, 2)->IsVisible());
  }

  frame->SetPageHeaderHeight(25);
  frame->SetPageHeaderVisible(true);
  frame->SetPageFooterHeight(30);
  frame->SetPageSize({120, -9});
  for (CPrintPageUI* page : {first, second}) {
    EXPECT_EQ(Part(page, 0)->GetFixedHeight(), 25);
    EXPECT_TRUE(Part(page, 0)->IsVisible());
    EXPECT_EQ(Part(page, 2)->GetFixedHeight(), 30);
    EXPECT_EQ(page->GetFixedWidth(), 120);
    EXPECT_EQ(page->GetFixedHeight(), 0);
  }

  // The arrangement changes without touching a page.
  frame->SetPageLayoutType(UIDYNAPANEL_HORZ);
  EXPECT_EQ(Arrangement(*frame), UIDYNAPANEL_HORZ);
  EXPECT_EQ(first->GetFixedWidth(), 120);
}

// Only pages enter the pages panel; anything else stays beside it and keeps its size.
TEST_F(PrintFrameFixture, OnlyPagesEnterThePagesPanel) {
  CControlUI* background = new CControlUI;
  background->SetFixedSize(30, 20);
  CPrintPageUI* page = new CPrintPageUI;
  EXPECT_TRUE(frame->Add(background));
  EXPECT_TRUE(frame->AddAt(page, 0));
  EXPECT_FALSE(frame->Add(nullptr));
  EXPECT_FALSE(frame->AddAt(nullptr, 0));
  EXPECT_EQ(frame->GetControlCount(), 2);
  EXPECT_EQ(frame->GetControlAt(1, false), background);
  EXPECT_EQ(PagesPanel(*frame)->GetControlCount(), 1);
  EXPECT_EQ(PagesPanel(*frame)->GetControlAt(0, false), page);
  EXPECT_EQ(page->GetNotifyOwner(), frame);

  InitAndPlace();
  frame->SetPageSize({90, 80});
  EXPECT_EQ(page->GetFixedWidth(), 90);
  EXPECT_EQ(background->GetFixedWidth(), 30);
  EXPECT_EQ(background->GetFixedHeight(), 20);
}

TEST_F(PrintFrameFixture, AddingAndRemovingPages) {
  frame->SetPageSize({50, 60});
  InitAndPlace();
  CPrintPageUI* a = frame->AddBlankPage();
  CPrintPageUI* b = frame->AddBlankPageAt(0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(frame->AddBlankPageAt(5), nullptr);
  CPanelUI* pages = PagesPanel(*frame);
  ASSERT_EQ(pages->GetControlCount(), 2);
  EXPECT_EQ(pages->GetControlAt(0, false), b);
  // A page added by code has its owner: the next size change reaches it.
  frame->SetPageSize({70, 80});
  EXPECT_EQ(a->GetFixedWidth(), 70);

  EXPECT_TRUE(frame->RemovePage(b));
  EXPECT_FALSE(frame->RemovePage(nullptr));
  EXPECT_FALSE(frame->RemovePageAt(1));
  EXPECT_TRUE(frame->RemovePageAt(0));
  EXPECT_EQ(pages->GetControlCount(), 0);
  frame->AddBlankPage();
  frame->AddBlankPage();
  frame->RemovePageAll();
  EXPECT_EQ(pages->GetControlCount(), 0);
  EXPECT_EQ(frame->GetControlCount(), 1);
}

// A page follows only a print frame: any other owner leaves it as if it had none.
TEST(PrintPage, OwnerThatIsNotAFrameCountsAsNone) {
  CPrintFrameUI frame;
  frame.SetPageSize({80, 90});
  frame.SetPageHeaderVisible(true);
  CPanelUI notAFrame;
  CPrintPageUI page;
  page.SetFixedSize(11, 12);
  for (CControlUI* owner : {static_cast<CControlUI*>(&notAFrame), static_cast<CControlUI*>(nullptr)}) {
    page.SetOwner(&frame);
    page.SetOwner(owner);
    page.UpdatePageStatus();
    page.UpdateHeaderStatus();
    EXPECT_EQ(page.GetFixedWidth(), 11);
    EXPECT_EQ(page.GetFixedHeight(), 12);
    EXPECT_EQ(Part(&page, 0)->GetFixedHeight(), 0);
  }
  page.SetOwner(&frame);
  page.UpdatePageStatus();
  EXPECT_EQ(page.GetFixedWidth(), 80);
  EXPECT_EQ(Part(&page, 0)->GetFixedHeight(), 40);
  EXPECT_TRUE(Part(&page, 0)->IsVisible());
  EXPECT_FALSE(Part(&page, 2)->IsVisible());
}

// Pages listed under a frame in a layout file go into the pages panel, and their own Init gives
// them the settings the frame's attributes stored after its children were built.
TEST_F(PrintFrameFixture, LayoutFileListsPagesUnderTheFrame) {
  ASSERT_TRUE(
      root.LoadChildFromBuffer(L"<PrintFrame name=\"book\" pagesize=\"150x100\" showpagefooter=\"true\""
                               L" pagefooterheight=\"20\">"
                               L"<PrintPage/><Control name=\"bg\"/><PrintPage/></PrintFrame>",
                               -1));
  auto* loaded = static_cast<CPrintFrameUI*>(root.GetControlByName(L"book")->GetInterface(L"PrintFrame"));
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->GetControlCount(), 2);
  EXPECT_EQ(Text(loaded->GetControlAt(1, false)->GetName()), L"bg");
  CPanelUI* pages = PagesPanel(*loaded);
  ASSERT_EQ(pages->GetControlCount(), 2);
  for (int i = 0; i < 2; ++i) {
    auto* page = static_cast<CPrintPageUI*>(pages->GetControlAt(i, false)->GetInterface(L"PrintPage"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetFixedWidth(), 150);
    EXPECT_EQ(page->GetFixedHeight(), 100);
    EXPECT_TRUE(Part(page, 2)->IsVisible());
    EXPECT_EQ(Part(page, 2)->GetFixedHeight(), 20);
    EXPECT_FALSE(Part(page, 0)->IsVisible());
  }
}

}  // namespace
