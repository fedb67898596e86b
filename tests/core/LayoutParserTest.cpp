/*
 * Tests the parser that turns layout markup into a tree of controls and fills a resource manager
 * on the way. The fixture owns a window that logs what happens to its controls, a scratch folder
 * for files, and the tree built last. Most tests parse a layout, then compare either the tree
 * written as text or the log, where the order of the lines matters too. Later tests pull in parts
 * through Include elements and load the same layout from a folder, from archives and from a
 * resource DLL. Static state, such as the main window pointer, has to be put back after use,
 * because it outlives a single test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayoutTestSupport.h"
#include "ResourceTestSupport.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/core/KivFont.h"
#include "kivlib/core/KivTemplate.h"
#include "kivlib/core/LayoutParser.h"
#include "kivlib/core/MenuTemplate.h"
#include "kivlib/core/TextTable.h"
#include "kivlib/window/KivBitmap.h"

namespace {

using KivLib::CControlUI;
using KivLib::CPanelUI;
using KivLib::CResourceManager;
using KivLib::CUIParser;
using kivtest::DescribeTree;
using kivtest::LayoutLog;
using kivtest::Narrow;
using kivtest::RecordingWindow;
using kivtest::RecordSystemBoxes;
using kivtest::ScratchFolder;

// The first call only measures and the second converts. Since the length is passed explicitly, no
// terminating zero is counted or written, and an empty text gives size 0 and an empty string.
std::string Utf8(const std::wstring& text) {
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

// A window with a logging creater, its managers reading from a scratch folder.
class LayoutParserTest : public testing::Test {
 protected:
  LayoutParserTest() {
    // Relative names such as part.kiv in a layout are then looked up in the scratch folder.
    resources()->SetResourcePath(folder.Path().c_str());
    // Drops what was logged so far, so tests see only the lines of their own parsing.
    window.log.clear();
  }
  ~LayoutParserTest() override {
    // Runs before the members are destroyed, so the controls go while the window they log to still
    // exists.
    delete root;
    // Also covers a test that leaves early through a failed ASSERT; the static pointer would
    // otherwise keep the address of a local window that is gone.
    CResourceManager::m_pMainWnd = savedMainWindow;
  }
  CResourceManager* resources() { return window.GetResourceManager(); }
  void Write(const wchar_t* name, const std::wstring& text) {
    // A failing ASSERT leaves only this function, so the test itself goes on, with the failure
    // recorded.
    ASSERT_TRUE(kivtest::WriteBytes(folder / name, Utf8(text)));
  }
  // Builds an application layout given as text, the way a window built from memory does.
  CControlUI* Parse(const std::wstring& xml) {
    CUIParser parser(window.GetPaintManager(), resources());
    // The size is in bytes and leaves out the terminating zero: "<a/>" has 4 characters and gives
    // 8. Calls with wide text pass 1 as the last argument, while the UTF-8 bytes read from an
    // archive go with 0.
    const unsigned long size = static_cast<unsigned long>(xml.size() * sizeof(wchar_t));
    // The fixture keeps one tree at a time, so pointers into the previous tree are dead after
    // another call.
    delete root;
    root =
        parser.ParseFromBuffer(reinterpret_cast<unsigned char*>(const_cast<wchar_t*>(xml.c_str())), size, 1);
    return root;
  }
  CControlUI* ParseFile(const wchar_t* name) {
    // The parser ends with this function while the tree it built is used further, so the controls
    // must not rely on it.
    CUIParser parser(window.GetPaintManager(), resources());
    delete root;
    root = parser.ParseFromFile(name);
    return root;
  }

  // Declared before the window, and therefore destroyed after it.
  ScratchFolder folder;
  RecordingWindow window;
  // Owned by the fixture. A test that hands the tree to the window must set this to null, or the
  // destructor deletes it as well.
  CControlUI* root = nullptr;
  // Read when the fixture is created, before a test can change the static pointer.
  KivLib::CKivWnd* savedMainWindow = CResourceManager::m_pMainWnd;
};

// The log shows the order: both controls are made, the child is added, then it gets its
// attributes, and only after that does the panel get its own. A style that depends on children can
// thus find them in place.
TEST_F(LayoutParserTest, ControlsAreAddedFirstAndStyledAfterTheirChildren) {
  ASSERT_NE(Parse(L"<VerOzo><Window caption=\"0,0,0,30\" size=\"200,100\">"
                  L"<RecPanel id=\"outer\" tab=\"2\"><Rec id=\"inner\"/></RecPanel></Window></VerOzo>"),
            nullptr);
  // Adding hands the panel's managers (none yet) to the child, and taking the panel's managers
  // away takes the child's too.
  const LayoutLog expected = {
      L"window style -/-",
      L"window caption=0,0,0,30",
      L"window size=200,100",
      L"#1 made",
      L"#2 made",
      L"#2 added to #1",
      L"#2 no managers",
      L"#2 managers",
      L"#2 default style",
      L"#2 save id=inner",
      L"#2 set id=inner",
      L"#2 no managers",
      L"#1 managers",
      L"#2 managers",
      L"#1 default style",
      L"#1 save id=outer",
      L"#1 set id=outer",
      L"#1 save tab=2",
      L"#1 no managers",
      L"#2 no managers",
  };
  // The whole log is compared, so an extra, missing or moved line fails. The id is logged as saved
  // and as set, but tab only as saved.
  EXPECT_EQ(window.log, expected);
  // The managers are lent for the time of styling only; the finished tree has none until it is
  // attached to a window.
  EXPECT_EQ(root->GetPaintManager(), nullptr);
  auto* panel = static_cast<CPanelUI*>(root->GetInterface(L"Panel"));
  ASSERT_EQ(panel->GetControlCount(), 1);
  EXPECT_EQ(panel->GetControlAt(0, false)->GetPaintManager(), nullptr);
}

TEST_F(LayoutParserTest, ChildOfAPlainControlIsHandedBackAndTheRestBuilt) {
  ASSERT_NE(Parse(L"<VerOzo><Window><RecPanel><Rec name=\"a\"><Rec name=\"lost\"><Rec/></Rec></Rec>"
                  L"<Control name=\"b\"><Control name=\"gone\"/></Control><Rec "
                  L"name=\"c\"/></RecPanel></Window></VerOzo>"),
            nullptr);
  // Neither the children below a nor the one below b show up, while the siblings that follow are
  // still built.
  EXPECT_EQ(Narrow(DescribeTree(root)), "Panel [Control a, Control b, Control c]");
  int deleted = 0;
  // The comparison adds 1 for a match and 0 otherwise. Three elements are dropped from the tree,
  // lost, the one inside it and gone, but just one "deleted" line is expected.
  for (const std::wstring& line : window.log) deleted += line == L"deleted";
  EXPECT_EQ(deleted, 1);
}

TEST_F(LayoutParserTest, IncludeFileFillsOnlyAPanelWithoutChildElements) {
  // The two files differ in the case of the root. Include is matched exactly here, so the
  // lower-case file contributes nothing, whether named by a panel or by an Include element.
  Write(L"part.kiv", L"<Include><Control name=\"fromfile\"/></Include>");
  Write(L"other.kiv", L"<include><Control name=\"lowercase\"/></include>");
  ASSERT_NE(Parse(L"<VerOzo><Window><Panel><Panel name=\"empty\" includefile=\"part.kiv\"/>"
                  L"<Panel name=\"full\" includefile=\"part.kiv\"><Control name=\"own\"/></Panel>"
                  L"<Panel name=\"wrongroot\" includefile=\"other.kiv\"/><Control name=\"plain\" "
                  L"includefile=\"part.kiv\"/>"
                  L"<Include type=\"1\" src=\"part.kiv\"/><Include type=\"1\" src=\"other.kiv\"/>"
                  L"<Include type=\"7\" src=\"part.kiv\"/></Panel></Window></VerOzo>"),
            nullptr);
  // Seven child elements give five controls. The Include of part.kiv puts its control straight
  // into the parent without a wrapper; the one with the wrong root and the one of type 7 add
  // nothing. The plain control ignores its includefile.
  EXPECT_EQ(
      Narrow(DescribeTree(root)),
      "Panel [Panel empty [Control fromfile], Panel full [Control own], Panel wrongroot, Control plain, "
      "Control fromfile]");
  auto* full = static_cast<CPanelUI*>(root->GetControlByName(L"full"));
  ASSERT_NE(full, nullptr);
  // The file name is kept even though the panel's own child stopped the file from being read.
  EXPECT_STREQ(full->GetIncludeFile(), L"part.kiv");
}

TEST_F(LayoutParserTest, RootNamesAndWindowChildren) {
  // Children of VerOzo are matched exactly, the root in any case.
  EXPECT_EQ(Parse(L"<verozo><window><Control/></window><Window><Control name=\"w\"/></Window></verozo>"),
            root);
  EXPECT_EQ(Narrow(DescribeTree(root)), "Control w");
  // The first Window that yields a control is the one built.
  EXPECT_NE(
      Parse(L"<VerOzo><Window/><Window><Control name=\"second\"/></Window><Window><Control name=\"third\"/>"
            L"</Window></VerOzo>"),
      nullptr);
  EXPECT_EQ(Narrow(DescribeTree(root)), "Control second");

  // Created only now, since from here on each of the four refused roots should bring up a message
  // box, which is recorded instead of shown.
  RecordSystemBoxes boxes;
  EXPECT_EQ(Parse(L"<Window><Control/></Window>"), nullptr);
  CUIParser parser(window.GetPaintManager(), resources());
  CPanelUI panel;
  const std::wstring frame = L"<Include><Control/></Include>";
  // Loading succeeds for any well-formed document; the root name is checked only by the Parse call
  // that follows. One loaded document can therefore be tried as a frame and as an application
  // layout.
  ASSERT_TRUE(parser.LoadXmlFromBuffer(reinterpret_cast<unsigned char*>(const_cast<wchar_t*>(frame.c_str())),
                                       static_cast<unsigned long>(frame.size() * 2), 1));
  EXPECT_FALSE(parser.ParseFrameLayout(&panel));
  EXPECT_EQ(parser.ParseAppLayout(), nullptr);
  const std::wstring window2 = L"<VerOzo/>";
  // Replaces the document loaded before, so the include check below sees VerOzo as the root.
  ASSERT_TRUE(
      parser.LoadXmlFromBuffer(reinterpret_cast<unsigned char*>(const_cast<wchar_t*>(window2.c_str())),
                               static_cast<unsigned long>(window2.size() * 2), 1));
  EXPECT_FALSE(parser.ParseIncludeControlLayout(&panel));
  // In the order of the calls: the Window root, then the Include root tried as a frame and as an
  // application layout, then the VerOzo root tried as an include. The first and third texts are
  // equal because both come from the application layout check.
  const std::vector<std::wstring> texts = {L"目前仅支持以VEROZO为界面根节点的配置！",
                                           L"目前仅支持以KIVFRAME为根节点的框架配置文件！",
                                           L"目前仅支持以VEROZO为界面根节点的配置！",
                                           L"目前仅支持以Include或kivframe为根节点的界面配置包含文件！"};
  // Stops the test on a different count, so the loop cannot index past the recorded boxes.
  ASSERT_EQ(RecordSystemBoxes::Boxes().size(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    const kivtest::SystemBox& box = RecordSystemBoxes::Boxes()[i];
    EXPECT_EQ(box.text, texts[i]) << i;
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_TRUE(box.nullCaption);
    // Without an owner the box is task-modal to this program's windows.
    EXPECT_EQ(box.type, UINT(MB_OK | MB_TASKMODAL));
  }
  // The refused frame and include attempts were both given this panel and must not have added
  // anything.
  EXPECT_EQ(panel.GetControlCount(), 0);
}

TEST_F(LayoutParserTest, FrameFileReadsItsGroupsInAnyCase) {
  // The groups are spelled RESOURCES and framepanel to show that case does not matter. The
  // attributes on the frame panel are there to tell which of them reach the target panel.
  Write(L"frame.kiv",
        L"<kivframe><RESOURCES><Params><Param name=\"p\" value=\"1\"/></Params></RESOURCES>"
        L"<framepanel id=\"no\" name=\"no\" src=\"no\" loadsrcfilebyinit=\"true\" bkcolor=\"#FF010203\">"
        L"<Control name=\"x\"/></framepanel><FramePanel><Control name=\"second\"/></FramePanel></kivframe>");
  CPanelUI panel;
  CUIParser parser(window.GetPaintManager(), resources());
  ASSERT_TRUE(parser.ParseFrameFromFile(L"frame.kiv", &panel));
  // The children of the first frame panel go straight into the given panel, and its bkcolor is
  // applied. The second frame panel is ignored, so no control named second appears.
  EXPECT_EQ(Narrow(DescribeTree(&panel)), "Panel FF010203 [Control x]");
  // Id, name, src and loadsrcfilebyinit are skipped, so the given panel keeps its own identity and
  // its loading mode.
  EXPECT_EQ(panel.GetName(), nullptr);
  EXPECT_EQ(panel.GetID(), nullptr);
  EXPECT_FALSE(panel.IsLoadIncludeFileByInit());
  EXPECT_STREQ(resources()->GetCustomParamValue(L"p"), L"1");
}

TEST_F(LayoutParserTest, ControlsFromTextIntoAPanel) {
  CPanelUI panel;
  CUIParser parser(window.GetPaintManager(), resources());
  // Length 0 is refused even with valid text, while -1 stands for the whole text; an empty or null
  // text is refused despite it.
  EXPECT_FALSE(parser.ParseControlFromBuffer(L"<Control/>", 0, &panel));
  EXPECT_FALSE(parser.ParseControlFromBuffer(L"", -1, &panel));
  EXPECT_FALSE(parser.ParseControlFromBuffer(nullptr, -1, &panel));
  // The length counts characters: 19 for the Control element plus 17 for the Panel element make
  // 36, which leaves "trailing" unread. Two elements side by side need no common root here.
  ASSERT_TRUE(parser.ParseControlFromBuffer(L"<Control name=\"a\"/><Panel name=\"b\"/>trailing", 36, &panel));
  EXPECT_EQ(Narrow(DescribeTree(&panel)), "Panel [Control a, Panel b]");
}

TEST_F(LayoutParserTest, ResourcesApplyOnlyWhenTheyComeFirst) {
  const std::wstring styles = L"<Resources><Styles><Control width=\"33\"/></Styles></Resources>";
  // In this test the name window means this text and hides the fixture's window.
  const std::wstring window = L"<Window><Control/></Window>";
  ASSERT_NE(Parse(L"<VerOzo>" + window + styles + L"</VerOzo>"), nullptr);
  // The style stands behind the Window element, so the control is built without it and keeps width
  // 0.
  EXPECT_EQ(root->GetFixedWidth(), 0);
  // Empties the style table between the two runs, so the 33 below can come only from the second
  // layout.
  resources()->RemoveAllStyleTable();
  ASSERT_NE(Parse(L"<VerOzo>" + styles + window + L"</VerOzo>"), nullptr);
  EXPECT_EQ(root->GetFixedWidth(), 33);
  // Only the first Resources element is read.
  ASSERT_NE(Parse(L"<VerOzo><Resources><Params><Param name=\"one\" value=\"1\"/></Params></Resources>"
                  L"<Resources><Params><Param name=\"two\" value=\"2\"/></Params></Resources>" +
                  window + L"</VerOzo>"),
            nullptr);
  EXPECT_NE(resources()->GetCustomParam(L"one"), nullptr);
  EXPECT_EQ(resources()->GetCustomParam(L"two"), nullptr);
}

TEST_F(LayoutParserTest, ResourceGroupsKeepFirstDefinitions) {
  // Counts the fonts present before parsing, as the manager may already hold some. A number is
  // taken as a font while looking up its handle gives the same number back; the first one that
  // does not ends the count.
  const int fontsBefore = [&] {
    int count = 0;
    while (resources()->GetFontIndex(resources()->GetFont(count)) == count) ++count;
    return count;
  }();
  ASSERT_NE(
      Parse(
          L"<VerOzo><Resources>"
          L"<Templates><Templ name=\"t\"><Control name=\"first\"/></Templ><Templ name=\"t\"><Panel/></Templ>"
          L"<Templ><Control/></Templ></Templates>"
          L"<Menus><Menu name=\"m\" itemheight=\"20\"/><Menu name=\"m\" itemheight=\"30\"/></Menus>"
          L"<Fonts><Bold size=\"20\"/><Font/></Fonts>"
          L"<Strings><Table id=\"0x10\" name=\"hex\"><Text id=\"1\" text=\"one\"/></Table>"
          L"<Table id=\"16\" name=\"again\"><Text id=\"1\" text=\"uno\"/></Table></Strings>"
          L"<Params><Param name=\"list\" type=\"array\"><Param name=\"inner\" type=\"int\" "
          L"value=\"7\"/></Param>"
          L"<Param name=\"empty\" value=\"\"/><Param value=\"noname\"/></Params>"
          L"</Resources><Window><Control/></Window></VerOzo>"),
      nullptr);
  KivLib::CKivTemplate* templ = resources()->GetTemplate(L"t", false);
  ASSERT_NE(templ, nullptr);
  // The first template named t holds a Control and the second a Panel, so the class tells which
  // definition was kept.
  EXPECT_TRUE(templ->GetControlTemplate(0)->IsClass(L"Control"));
  ASSERT_NE(resources()->GetMenuTemplate(L"m", false), nullptr);
  // The second menu of the same name asks for 30 and must not overwrite the first.
  EXPECT_EQ(resources()->GetMenuTemplate(L"m", false)->GetItemHeight(), 20);
  // The Bold member has attributes, so it leaves a font with default settings; Font has none.
  EXPECT_EQ(resources()->GetFontIndex(resources()->GetFont(fontsBefore)), fontsBefore);
  EXPECT_NE(resources()->GetFontIndex(resources()->GetFont(fontsBefore + 1)), fontsBefore + 1);
  // The id "0x10" is read as hexadecimal, which is 16, so the second table with id "16" is a
  // duplicate. Its name and its text "uno" are dropped as a whole instead of being merged into the
  // first table.
  ASSERT_TRUE(resources()->IsTextTable(16));
  EXPECT_STREQ(resources()->GetTableText(16, 1), L"one");
  EXPECT_STREQ(resources()->GetTextTableByID(16)->GetTableName(), L"hex");
  KivLib::tagUICUSTOMPARAM* list = resources()->GetCustomParam(L"list");
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->items, nullptr);
  // A param of type array holds its inner params in its own list, and the inner one is stored as a
  // number because its type is int.
  ASSERT_EQ(list->items->GetSize(), 1);
  EXPECT_EQ(static_cast<KivLib::tagUICUSTOMPARAM*>(list->items->GetAt(0))->value.iValue, 7);
  // An empty value is still a definition: the param exists.
  ASSERT_NE(resources()->GetCustomParam(L"empty"), nullptr);
}

TEST_F(LayoutParserTest, QueuedImagesLoadAfterTheirGroup) {
  // A 2 x 1 BMP, 32 bits per pixel.
  std::string bmp = {'B', 'M'};
  // Appends a number with its lowest byte first, as BMP fields are stored: put(40, 4) adds the
  // bytes 28 00 00 00 in hexadecimal.
  auto put = [&bmp](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp.push_back(char((value >> (8 * i)) & 0xFF));
  };
  // With the two letters before it this makes the 14-byte file header. The file size is 14 + 40 +
  // 8 = 62, and the pixels start at 14 + 40 = 54.
  put(14 + 40 + 8, 4), put(0, 4), put(14 + 40, 4);
  // The info header must add up to the 40 bytes it states first: nine fields of 4 bytes and two of
  // 2.
  put(40, 4), put(2, 4), put(1, 4), put(1, 2), put(32, 2), put(0, 4), put(8, 4), put(0, 4), put(0, 4),
      put(0, 4), put(0, 4);
  // Two pixels of 4 bytes fill the single row, which needs no padding because its length is
  // already a multiple of 4.
  put(0xFF0000FF, 4), put(0xFF00FF00, 4);
  ASSERT_TRUE(kivtest::WriteBytes(folder / L"two.bmp", bmp));
  // The second image has no name, and its file is not written by the test. It must not stay behind
  // in the queue, as the last check shows.
  ASSERT_NE(Parse(L"<VerOzo><Resources><Images><Image name=\"two\" file=\"two.bmp\"/><Image file=\"x.bmp\"/>"
                  L"</Images></Resources><Window><Control/></Window></VerOzo>"),
            nullptr);
  KivLib::CKivBitmap* image = resources()->GetImage(L"two", false);
  ASSERT_NE(image, nullptr);
  // The layout only names the file, so a loaded bitmap shows that the queue was worked through
  // during parsing.
  EXPECT_TRUE(image->IsLoaded());
  EXPECT_FALSE(resources()->HasImagesInLoadArray());
}

// Includes are read from a file and from the resource DLL, in a control tree, in each group and
// in a skin; a document already open further up the chain of includes is not read again.
class LayoutIncludeTest : public LayoutParserTest {
 protected:
  // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs without the DLL.
  void SetUp() override {
    dll = LoadLibraryW(CResourceManager::GetInstancePath() + L"kivrestest.dll");
    ASSERT_NE(dll, nullptr);
  }
  // Runs before the fixture's destructor, so the last tree is deleted when this handle has already
  // been released.
  void TearDown() override { FreeLibrary(dll); }
  HMODULE dll = nullptr;
};

TEST_F(LayoutIncludeTest, FromTheResourceDll) {
  // Must come before parsing, because the includes are read while the tree and the resource groups
  // are being built.
  resources()->SetResourceDll(dll);
  // One fragment is included in three places, and each place takes only what belongs there: a
  // template, a menu or a control. An Include with resname but no type reads the DLL just as type
  // 3 does, and the empty Include among the resources does not stop the rest.
  ASSERT_NE(
      Parse(L"<VerOzo><Resources><Include/>"
            L"<Templates><Include resname=\"PARSERFRAGMENT\" restype=\"KIVXML\"/></Templates>"
            L"<Menus><Include type=\"3\" resname=\"PARSERFRAGMENT\" restype=\"KIVXML\"/></Menus></Resources>"
            L"<Window><Panel><Include resname=\"PARSERFRAGMENT\" restype=\"KIVXML\"/>"
            L"<Include type=\"3\" resname=\"PARSERFRAGMENT\" restype=\"KIVXML\"/>"
            L"<Include type=\"3\" resname=\"MISSING\" restype=\"KIVXML\"/></Panel></Window></VerOzo>"),
      nullptr);
  // Two controls for three includes, as the missing resource adds nothing and does not fail the
  // layout.
  EXPECT_EQ(Narrow(DescribeTree(root)), "Panel [Control fromdll, Control fromdll]");
  EXPECT_NE(resources()->GetTemplate(L"dlltempl", false), nullptr);
  EXPECT_NE(resources()->GetMenuTemplate(L"dllmenu", false), nullptr);

  // A manager without a DLL of its own uses the one up its chain of parents.
  RecordingWindow child;
  child.GetResourceManager()->SetParentManager(resources());
  // Takes the DLL from the middle manager, so the lookup has to climb two steps: child, this
  // manager, then grandParent, the only one that has it.
  resources()->SetResourceDll(nullptr);
  CResourceManager grandParent;
  grandParent.SetResourceDll(dll);
  resources()->SetParentManager(&grandParent);
  CUIParser parser(child.GetPaintManager(), child.GetResourceManager());
  CPanelUI panel;
  ASSERT_TRUE(
      parser.ParseControlFromBuffer(L"<Include resname=\"PARSERFRAGMENT\" restype=\"KIVXML\"/>", -1, &panel));
  EXPECT_EQ(Narrow(DescribeTree(&panel)), "Panel [Control fromdll]");
  // Undoes the link because grandParent is a local that ends with this test, while the fixture's
  // manager lives longer.
  resources()->SetParentManager(nullptr);
}

TEST_F(LayoutIncludeTest, SelfAndMutualIncludesAreReadOnce) {
  // The file names itself in other letters, SELF.kiv, so the check for an open document has to
  // ignore case to end the recursion.
  Write(L"self.kiv", L"<Include><Control name=\"self\"/><Include type=\"1\" src=\"SELF.kiv\"/></Include>");
  Write(L"a.kiv", L"<Include><Control name=\"a\"/><Include type=\"1\" src=\"b.kiv\"/></Include>");
  Write(L"b.kiv", L"<Include><Control name=\"b\"/><Include type=\"1\" src=\"a.kiv\"/></Include>");
  Write(L"pself.kiv",
        L"<Include><Param name=\"fromself\" value=\"1\"/><Include type=\"1\" src=\"pself.kiv\"/></Include>");
  // The include stands before the template, so reading goes from pa to pb, skips pa there because
  // it is still open, takes tb and then returns to take ta.
  Write(L"pa.kiv",
        L"<Include><Include type=\"1\" src=\"pb.kiv\"/><Templ name=\"ta\"><Control/></Templ></Include>");
  Write(L"pb.kiv",
        L"<Include><Include type=\"1\" src=\"pa.kiv\"/><Templ name=\"tb\"><Control/></Templ></Include>");
  // Covers the includefile route: the panel inside the file names the file it came from, and so
  // must stay empty.
  Write(L"inc.kiv", L"<Include><Panel name=\"inc\" includefile=\"inc.kiv\"/></Include>");
  ASSERT_NE(Parse(L"<VerOzo><Resources><Params><Include type=\"1\" src=\"pself.kiv\"/></Params>"
                  L"<Templates><Include type=\"1\" src=\"pa.kiv\"/></Templates></Resources>"
                  L"<Window><Panel><Include type=\"1\" src=\"self.kiv\"/><Include type=\"1\" src=\"a.kiv\"/>"
                  L"<Panel name=\"top\" includefile=\"inc.kiv\"/></Panel></Window></VerOzo>"),
            nullptr);
  // From a.kiv come a and, through b.kiv, b; the way back to a.kiv is cut, so each name appears
  // once. The same holds for self.kiv and for the panel inc.
  EXPECT_EQ(Narrow(DescribeTree(root)), "Panel [Control self, Control a, Control b, Panel top [Panel inc]]");
  EXPECT_NE(resources()->GetCustomParam(L"fromself"), nullptr);
  EXPECT_NE(resources()->GetTemplate(L"ta", false), nullptr);
  EXPECT_NE(resources()->GetTemplate(L"tb", false), nullptr);
}

TEST_F(LayoutIncludeTest, SkinRestylesExistingControlsByID) {
  ASSERT_NE(Parse(L"<VerOzo><Window><RecPanel childidhash=\"true\"><Rec "
                  L"id=\"target\"/></RecPanel></Window></VerOzo>"),
            nullptr);
  window.AttachClientUI(root);
  // The window has taken the tree over, so the fixture lets go of it and does not delete it a
  // second time.
  root = nullptr;
  // Each element carries its own text, so the log tells which ones were applied. Besides plain
  // elements the skin has groups, an unknown id, a missing skin attribute, "True" in the wrong
  // case, and includes from a file and from the DLL.
  Write(L"skin.kiv",
        L"<Skin><Images><Rec skin=\"true\" id=\"target\" text=\"images\"/></Images>"
        L"<Styles><Rec skin=\"true\" id=\"target\" text=\"styles\"/></Styles>"
        L"<Group><Rec skin=\"true\" id=\"target\" text=\"nested\" width=\"5\"/></Group>"
        L"<Rec skin=\"true\" id=\"nobody\" text=\"none\"/><Rec id=\"target\" text=\"noskin\"/>"
        L"<Rec skin=\"True\" id=\"target\" text=\"case\"/><Include type=\"1\" src=\"skinpart.kiv\"/>"
        L"<Include type=\"3\" resname=\"PARSERSKINPART\" restype=\"KIVXML\"/></Skin>");
  Write(L"skinpart.kiv",
        L"<Include><Rec skin=\"true\" id=\"target\" text=\"included\"/>"
        L"<Include type=\"1\" src=\"skinpart.kiv\"/></Include>");
  // Removes the lines from building and attaching, leaving only what the skin does.
  window.log.clear();
  resources()->SetResourceDll(dll);
  CUIParser parser(window.GetPaintManager(), resources());
  ASSERT_TRUE(parser.LoadSkinFromFile(L"skin.kiv"));
  // Just three elements reach the control: the one in Group, the one from skinpart.kiv and the one
  // from the DLL. Elements inside Images and Styles are not taken as controls, and skinpart.kiv is
  // not read again through its own include. For each element the log has one "style again" line,
  // then the attributes in document order, including skin and id.
  const LayoutLog expected = {
      L"#2 style again",       L"#2 set skin=true", L"#2 set id=target", L"#2 set text=nested",
      L"#2 set width=5",       L"#2 style again",   L"#2 set skin=true", L"#2 set id=target",
      L"#2 set text=included", L"#2 style again",   L"#2 set skin=true", L"#2 set id=target",
      L"#2 set text=dll",
  };
  EXPECT_EQ(window.log, expected);
  window.RemoveClientUI();
}

// One layout from every source gives the same tree.
TEST_F(LayoutIncludeTest, EverySourceGivesTheSameTree) {
  const std::wstring layout =
      L"<VerOzo><Window><VertiPanel name=\"root\" bkcolor=\"#FF102030\"><Control name=\"a\" "
      L"bkcolor=\"#FF405060\"/>"
      L"<HorizPanel name=\"h\"><Control name=\"b\"/></HorizPanel></VertiPanel></Window></VerOzo>";
  const std::string expected = "VertiPanel root FF102030 [Control a FF405060, HorizPanel h [Control b]]";
  // Only the folder file starts with a byte order mark, while the archive entries have none, so
  // both forms of UTF-8 text are read.
  Write(L"layout.kiv", L"\xFEFF" + layout);
  EXPECT_EQ(Narrow(DescribeTree(ParseFile(L"layout.kiv"))), expected) << "folder";

  const std::wstring zipPath = folder / L"layouts.zip";
  ASSERT_TRUE(kivtest::WriteZip(zipPath, {{"ui/layout.kiv", Utf8(layout)}}));
  resources()->SetResourceZip(zipPath.c_str(), true);
  // The name uses a backslash although the entry is stored as "ui/layout.kiv", so the lookup must
  // treat both separators alike.
  EXPECT_EQ(Narrow(DescribeTree(ParseFile(L"ui\\layout.kiv"))), expected) << "kept-open archive";

  const std::string zipBytes = kivtest::ReadBytes(zipPath);
  // This overload takes the bytes of the whole archive and their count instead of a path.
  resources()->SetResourceZip(zipBytes.data(), DWORD(zipBytes.size()));
  EXPECT_EQ(Narrow(DescribeTree(ParseFile(L"ui/layout.kiv"))), expected) << "archive in memory";

  // The main window's archive serves a manager that has none, and one whose archive lacks the file.
  RecordingWindow mainWindow;
  mainWindow.GetResourceManager()->SetResourceZip(zipPath.c_str(), true);
  CResourceManager::m_pMainWnd = &mainWindow;
  // The cast selects the path overload, and a null path leaves this manager without an archive of
  // its own.
  resources()->SetResourceZip(static_cast<const wchar_t*>(nullptr), false);
  // Points at a folder the test does not create, so the layout can come only from an archive.
  resources()->SetResourcePath((folder.Parent() + L"none\\").c_str());
  EXPECT_EQ(Narrow(DescribeTree(ParseFile(L"ui/layout.kiv"))), expected) << "main window's archive";
  const std::wstring otherZip = folder / L"other.zip";
  ASSERT_TRUE(kivtest::WriteZip(otherZip, {{"unrelated.kiv", "<VerOzo/>"}}));
  // Now the manager has an archive again, but one without the wanted entry, so the search must go
  // on to the main window's archive rather than stop here.
  resources()->SetResourceZip(otherZip.c_str(), true);
  EXPECT_EQ(Narrow(DescribeTree(ParseFile(L"ui/layout.kiv"))), expected)
      << "main window's archive behind own";
  // Put back at this point so that the main window's archive cannot serve the checks that follow.
  CResourceManager::m_pMainWnd = savedMainWindow;
  resources()->SetResourceZip(static_cast<const wchar_t*>(nullptr), false);

  resources()->SetResourceDll(dll);
  {
    CUIParser parser(window.GetPaintManager(), resources());
    // Done by hand, because this source is not reached through the fixture's helpers, which would
    // delete the previous tree themselves.
    delete root;
    root = parser.ParseFromDLL(L"PARSERLAYOUT", L"KIVXML");
    EXPECT_EQ(Narrow(DescribeTree(root)), expected) << "resource DLL";
  }

  const std::wstring protectedZip = folder / L"protected.zip";
  ASSERT_TRUE(kivtest::WriteZip(protectedZip, {{"layout.kiv", Utf8(layout), "qorvatenp"}}));
  resources()->SetResourceZip(protectedZip.c_str(), false);
  BYTE* data = nullptr;
  DWORD size = 0;
  // Returns the unpacked bytes and their count through the last two arguments. The buffer then
  // belongs to the test, which frees it with delete[] below.
  ASSERT_TRUE(resources()->LoadFileFromZip(L"layout.kiv", data, size));
  {
    CUIParser parser(window.GetPaintManager(), resources());
    delete root;
    const unsigned long length = size;
    // The entry holds UTF-8 bytes, so the last argument is 0 here, unlike the wide text in Parse.
    root = parser.ParseFromBuffer(data, length, 0);
    EXPECT_EQ(Narrow(DescribeTree(root)), expected) << "protected archive";
  }
  // Comes after the inner block, so the parser that was given this buffer is already gone.
  delete[] data;
  resources()->SetResourceZip(static_cast<const wchar_t*>(nullptr), false);
}

}  // namespace
