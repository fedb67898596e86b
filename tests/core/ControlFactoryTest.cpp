/*
 * Checks how a control is made from an element name or a class id. A resource manager looks in the
 * built-in class table first, then asks the creaters added to its window in the order they were
 * added, and then its parent manager if parent resources are on. Whoever makes the control is
 * recorded as its creater, which is how the tests tell the sources apart. The table's rows are
 * compared with a fixed list, and their makers are expected to be filled in before these tests
 * run. RecordingCreater stands in for an application's own creater and logs what it is asked.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "kivlib/control/ControlUI.h"
#include "kivlib/core/ControlFactory.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/start/KivLibStart.h"
#include "kivlib/window/KivWnd.h"

namespace {

using KivLib::CControlUI;
using KivLib::CKivWnd;
using KivLib::CResourceManager;
using KivLib::IUICreater;
using KivLib::tagUICONTROLCLASS;

// A window object that is never created: it only holds the creater list and the managers.
class TestWindow : public CKivWnd {
 public:
  const wchar_t* GetWindowClass() const override { return L"KivFactoryTest"; }
  bool HandleNotify(KivLib::tagUINOTIFY&) override { return false; }
};

// The element names and class ids as the system defines them, in comparison order (0: by name only).
const struct {
  // Rows are compared by index, so a class added to the table needs its row at the same position
  // here. Shorter names come first; a name of five letters, for example, goes after "Tree" and
  // before "Button".
  const wchar_t* name;
  unsigned int id;
} kExpectedClasses[] = {
    {L"Tab", 30},
    {L"Text", 20},
    {L"List", 35},
    {L"File", 29},
    {L"Tree", 51},
    {L"Label", 7},
    {L"Flash", 75},
    {L"Panel", 3},
    {L"Radio", 10},
    {L"Button", 8},
    {L"AniBox", 12},
    {L"Select", 33},
    {L"Slider", 18},
    {L"Control", 2},
    {L"EditBox", 23},
    {L"TextBox", 90},
    {L"ActiveX", 28},
    {L"Picture", 27},
    {L"TabView", 31},
    {L"CheckBox", 11},
    {L"Progress", 17},
    {L"SplitBar", 58},
    {L"PixelBox", 92},
    {L"TabPanel", 30},
    {L"HtmlText", 21},
    {L"HtmlView", 76},
    {L"RichEdit", 24},
    {L"TextEdit", 26},
    {L"TreeItem", 52},
    {L"Calendar", 0},
    {L"ScrollBar", 19},
    {L"TilePanel", 6},
    {L"ZoomPanel", 66},
    {L"ValueItem", 45},
    {L"AniButton", 13},
    {L"TabHeader", 32},
    {L"PrintPage", 0},
    {L"FramePanel", 64},
    {L"SlidePanel", 67},
    {L"TracePanel", 65},
    {L"HorizPanel", 4},
    {L"VertiPanel", 5},
    {L"TimerPanel", 70},
    {L"GlossyText", 91},
    {L"ListHeader", 36},
    {L"RichEditEx", 25},
    {L"SpinButton", 15},
    {L"PrintFrame", 0},
    {L"GroupButton", 9},
    {L"SelectLabel", 34},
    {L"ListRowItem", 42},
    {L"VirtualList", 83},
    {L"SplitButton", 16},
    {L"ColorPicker", 0},
    {L"DynamicPanel", 68},
    {L"ToolBarPanel", 69},
    {L"ExpandButton", 14},
    {L"SubmitButton", 80},
    {L"ListTextItem", 40},
    {L"ListLabelItem", 39},
    {L"ListComboItem", 41},
    {L"ValueItemView", 43},
    {L"RectValueItem", 50},
    {L"TextValueItem", 46},
    {L"ListHeaderItem", 37},
    {L"ValueItemPanel", 44},
    {L"ComboValueItem", 48},
    {L"ColorValueItem", 49},
    {L"SelectValueItem", 47},
    {L"VirtualListItem", 84},
};

// Copies the rows, so a result taken earlier keeps its maker pointers even if the live table is
// filled in again. The start-up test relies on this to compare before with after.
std::vector<tagUICONTROLCLASS> Table() {
  int count = 0;
  const tagUICONTROLCLASS* rows = KivLib::GetControlClassTable(count);
  return std::vector<tagUICONTROLCLASS>(rows, rows + count);
}

// A creater that makes plain controls for the names and ids it is given and records each question.
class RecordingCreater : public IUICreater {
 public:
  // Names and ids are separate sets: a creater that knows a name does not answer for an id unless
  // that id is listed too.
  RecordingCreater(std::set<std::wstring> names, std::set<unsigned int> ids = {})
      : m_names(std::move(names)), m_ids(std::move(ids)) {}
  virtual ~RecordingCreater() {}

  CControlUI* CreateControlUI(const wchar_t* name) override {
    // Logged before the answer is known, so refused questions show up as well, and before onAsk,
    // which may change the window's creater list in the middle of the lookup.
    asked.push_back(name);
    if (onAsk) onAsk();
    return m_names.count(name) ? new CControlUI() : nullptr;
  }
  CControlUI* CreateControlUI(unsigned int classId) override {
    // Ids are logged as decimal text, 22 as "22", so that names and ids share one list in the
    // order they were asked.
    asked.push_back(std::to_wstring(classId));
    return m_ids.count(classId) ? new CControlUI() : nullptr;
  }
  bool DeleteControlUI(CControlUI* control) override {
    delete control;
    return control != nullptr;
  }

  std::vector<std::wstring> asked;
  std::function<void()> onAsk;

 private:
  std::set<std::wstring> m_names;
  std::set<unsigned int> m_ids;
};

TEST(ControlFactory, TableHoldsEveryNameAndIdInComparisonOrder) {
  const std::vector<tagUICONTROLCLASS> table = Table();
  ASSERT_EQ(table.size(), sizeof(kExpectedClasses) / sizeof(kExpectedClasses[0]));
  ASSERT_EQ(table.size(), 70u);
  std::set<unsigned int> ids;
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_STREQ(table[i].name, kExpectedClasses[i].name) << i;
    EXPECT_EQ(table[i].classId, kExpectedClasses[i].id) << table[i].name;
    // Four of the 70 rows have id 0 and are left out, and "Tab" and "TabPanel" share 30, which
    // leaves 70 - 4 - 1 = 65 distinct ids.
    if (table[i].classId) ids.insert(table[i].classId);
    if (i > 0) {
      // Names may have equal length but never get shorter from one row to the next.
      EXPECT_LE(wcslen(table[i - 1].name), wcslen(table[i].name)) << table[i].name;
    }
  }
  EXPECT_EQ(ids.size(), 65u);
}

// The id a made class answers: its row's, except for the classes made under an id of their own
// that keep their base's, and the virtual list, which answers as the list.
unsigned int ClassIdAnswered(const tagUICONTROLCLASS& row) {
  // The table lists "AniButton" under 13, but the control answers 8, the id of "Button".
  // "VirtualList" is listed under 83 and answers 35, the id of "List". Code that tests a control's
  // class id therefore cannot tell these from their base.
  const struct {
    const wchar_t* name;
    unsigned int answered;
  } kKeepsBaseId[] = {{L"AniButton", 8}, {L"VirtualList", 35}};
  for (const auto& keeps : kKeepsBaseId)
    if (wcscmp(row.name, keeps.name) == 0) return keeps.answered;
  return row.classId;
}

// Every row whose class is built is made by name and by id, with the asking manager as creater;
// rows still without a class answer like names nobody knows.
TEST(ControlFactory, EveryRowMakesItsClassByNameAndId) {
  CResourceManager manager;
  for (const tagUICONTROLCLASS& row : Table()) {
    // Narrows the name character by character for the failure message, which is enough because the
    // table's names are plain ASCII.
    SCOPED_TRACE(testing::Message() << std::string(row.name, row.name + wcslen(row.name)));
    CControlUI* byName = manager.CreateControlUI(row.name);
    // A row without a maker is still a valid row: asking for it gives null by either route and is
    // not an error.
    if (!row.make) {
      EXPECT_EQ(byName, nullptr);
      if (row.classId) {
        EXPECT_EQ(manager.CreateControlUI(row.classId), nullptr);
      }
      continue;
    }
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->GetCreater(), static_cast<IUICreater*>(&manager));
    // Id 0 marks a row that can be made by name only, so the lookup by id is skipped for it.
    if (row.classId) {
      const unsigned int answered = ClassIdAnswered(row);
      EXPECT_EQ(byName->GetClassID(), answered);
      CControlUI* byId = manager.CreateControlUI(row.classId);
      ASSERT_NE(byId, nullptr);
      EXPECT_EQ(byId->GetClassID(), answered);
      // Names that share an id ("Tab" and "TabPanel") make one class by either.
      EXPECT_STREQ(byId->GetClass(0), byName->GetClass(0));
      EXPECT_EQ(byId->GetCreater(), static_cast<IUICreater*>(&manager));
      // The two controls are given back by different routes, this one through the manager and the
      // other through its own release call, and both must report success.
      EXPECT_TRUE(manager.DeleteControlUI(byId));
    } else {
      // With no id to compare, the class name the control reports is what shows that the right
      // class was made.
      EXPECT_STREQ(byName->GetClass(0), row.name);
    }
    EXPECT_TRUE(byName->ReleaseControlUI());
  }
}

// The families fill in the rows of every class the library builds, and the start-up may run again.
TEST(ControlFactory, StartUpFillsTheRowsOfEveryBuiltClassOnce) {
  const std::set<std::wstring> built = {
      L"Text",         L"List",         L"Label",         L"Panel",         L"Radio",
      L"Button",       L"Select",       L"Control",       L"EditBox",       L"TextBox",
      L"Picture",      L"CheckBox",     L"SplitBar",      L"Calendar",      L"ScrollBar",
      L"TilePanel",    L"ZoomPanel",    L"FramePanel",    L"SlidePanel",    L"TracePanel",
      L"HorizPanel",   L"VertiPanel",   L"TimerPanel",    L"ListHeader",    L"GroupButton",
      L"SelectLabel",  L"ListRowItem",  L"DynamicPanel",  L"ToolBarPanel",  L"ExpandButton",
      L"SubmitButton", L"ListTextItem", L"SpinButton",    L"SplitButton",   L"AniBox",
      L"AniButton",    L"PixelBox",     L"ListLabelItem", L"ListComboItem", L"ListHeaderItem",
      L"HtmlText",     L"Progress",     L"Slider",        L"GlossyText",    L"Tab",
      L"TabPanel",     L"PrintFrame",   L"PrintPage",     L"File",          L"TabView",
      L"TabHeader",    L"Tree",         L"TreeItem",      L"VirtualList",   L"VirtualListItem",
      L"TextEdit",     L"ColorPicker",  L"ValueItemView", L"ValueItemPanel", L"ValueItem",
      L"TextValueItem", L"SelectValueItem", L"ComboValueItem", L"ColorValueItem", L"RectValueItem",
      L"RichEdit",     L"RichEditEx",
      L"ActiveX",      L"Flash",        L"HtmlView"};
  const std::vector<tagUICONTROLCLASS> before = Table();
  for (const tagUICONTROLCLASS& row : before) {
    // The check works both ways: a listed class without a maker fails, and so does a maker for a
    // name that is not in the set. Building a new class means adding its name here.
    EXPECT_EQ(row.make != nullptr, built.count(row.name) == 1)
        << std::string(row.name, row.name + wcslen(row.name));
  }
  // The makers were in place before this call, so it is a repeated start-up. It must leave the
  // number of rows and each row's maker as they were.
  KivLib::StartKivLib();
  const std::vector<tagUICONTROLCLASS> after = Table();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].make, before[i].make) << i;
  // A maker can only be set on a row that exists; an unknown name is refused.
  EXPECT_FALSE(KivLib::SetControlMaker(L"NoSuchControl", nullptr));
}

// Each class reads its own attributes from a table and hands every other name to its base, so a
// name only the control base knows still lands, and a missing name is refused on the way down.
TEST(ControlFactory, EveryBuiltClassPassesOtherAttributesToItsBase) {
  CResourceManager manager;
  for (const tagUICONTROLCLASS& row : Table()) {
    if (!row.make) continue;
    SCOPED_TRACE(testing::Message() << std::string(row.name, row.name + wcslen(row.name)));
    CControlUI* control = manager.CreateControlUI(row.name);
    ASSERT_NE(control, nullptr);
    // "name" belongs to the control base, so it lands only if each class on the way hands on what
    // its own table does not hold.
    EXPECT_TRUE(control->SetAttribute(L"name", L"probe"));
    EXPECT_STREQ(control->GetName(), L"probe");
    // The null name takes the same path through the attribute tables, so each of them has to cope
    // with it before the base refuses it.
    EXPECT_FALSE(control->SetAttribute(nullptr, L"1"));
    EXPECT_TRUE(control->ReleaseControlUI());
  }
}

// "Tab" and "TabPanel" are one class, so both rows and id 30 share one maker.
TEST(ControlFactory, TabNamesShareOneClass) {
  const std::vector<tagUICONTROLCLASS> table = Table();
  // Rows 0 and 23 are "Tab" and "TabPanel". These positions follow from the table's order and
  // shift if a shorter name is added before them.
  EXPECT_NE(table[0].make, nullptr);
  EXPECT_EQ(table[0].make, table[23].make);
  EXPECT_EQ(table[0].classId, table[23].classId);
}

TEST(ControlFactory, UnknownNamesAndIdsGiveNothing) {
  CResourceManager manager;
  // Names match in full and by case: "button" is not "Button", "Ta" is not taken as the start of
  // "Tab", and a letter too many after "VirtualListItem" finds nothing either.
  for (const wchar_t* name : {L"button", L"BUTTON", L"panel", L"Include", L"", L"Ta", L"VirtualListItemX"}) {
    EXPECT_EQ(manager.CreateControlUI(name), nullptr);
  }
  // Four rows carry id 0, yet asking for 0 must not return one of them. The other ids belong to no
  // row.
  for (unsigned int id : {0u, 1u, 22u, 38u, 56u, 57u, 86u, 87u, 1000u}) {
    EXPECT_EQ(manager.CreateControlUI(id), nullptr) << id;
  }
  EXPECT_EQ(manager.CreateControlUI(static_cast<const wchar_t*>(nullptr)), nullptr);
}

TEST(ControlFactory, WindowCreatersAnswerInOrderAfterTheTable) {
  TestWindow window;
  // Both creaters know "Gauge", so who made it shows which was asked first. The second also claims
  // "Control", a built-in name, to show that it gets no chance to replace it.
  RecordingCreater first({L"Gauge"}), second({L"Gauge", L"Dial", L"Control", L""}, {22});
  ASSERT_TRUE(window.AddUICreater(&first));
  ASSERT_TRUE(window.AddUICreater(&second));
  CResourceManager* manager = window.GetResourceManager();

  CControlUI* gauge = manager->CreateControlUI(L"Gauge");
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(gauge->GetCreater(), static_cast<IUICreater*>(&first));
  // The search stops at the first creater that returns a control.
  EXPECT_TRUE(second.asked.empty());

  // The first creater refuses this name with null, and the search goes on to the second. The id 22
  // below takes the same way.
  CControlUI* dial = manager->CreateControlUI(L"Dial");
  ASSERT_NE(dial, nullptr);
  EXPECT_EQ(dial->GetCreater(), static_cast<IUICreater*>(&second));
  CControlUI* byId = manager->CreateControlUI(22u);
  ASSERT_NE(byId, nullptr);
  EXPECT_EQ(byId->GetCreater(), static_cast<IUICreater*>(&second));

  // Built-in names never reach the creaters; the empty name does.
  CControlUI* plain = manager->CreateControlUI(L"Control");
  ASSERT_NE(plain, nullptr);
  // For a class from the table the manager itself is the creater, not the window or one of its
  // creaters.
  EXPECT_EQ(plain->GetCreater(), static_cast<IUICreater*>(manager));
  CControlUI* empty = manager->CreateControlUI(L"");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetCreater(), static_cast<IUICreater*>(&second));
  // "Control" is missing from this list because the table answered it. "Dial" and "22" are here
  // although the first creater refused them.
  EXPECT_EQ(first.asked, (std::vector<std::wstring>{L"Gauge", L"Dial", L"22", L""}));

  // A control of another creater is still deleted by the manager.
  EXPECT_TRUE(manager->DeleteControlUI(gauge));
  EXPECT_FALSE(manager->DeleteControlUI(nullptr));
  for (CControlUI* control : {dial, byId, plain, empty}) EXPECT_TRUE(control->ReleaseControlUI());
}

TEST(ControlFactory, CreaterAddedWhileAnsweringIsAskedToo) {
  TestWindow window;
  RecordingCreater late({L"Gauge"});
  RecordingCreater adder({});
  // Runs while the manager is walking the creater list, so the walk has to notice an entry
  // appended behind the one it is asking. The adder knows no name itself, and the control can only
  // come from the late one.
  adder.onAsk = [&] { window.AddUICreater(&late); };
  ASSERT_TRUE(window.AddUICreater(&adder));
  CControlUI* gauge = window.GetResourceManager()->CreateControlUI(L"Gauge");
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(gauge->GetCreater(), static_cast<IUICreater*>(&late));
  EXPECT_TRUE(gauge->ReleaseControlUI());
}

TEST(ControlFactory, ParentMakesWhatOnlyItKnowsWhileParentResourcesAreOn) {
  TestWindow parentWindow;
  RecordingCreater parentCreater({L"Gauge"}, {22});
  ASSERT_TRUE(parentWindow.AddUICreater(&parentCreater));
  CResourceManager child;
  // This child manager belongs to no window and has no creaters of its own, so anything outside
  // the table has to come from the parent.
  child.SetParentManager(parentWindow.GetResourceManager());

  // A name nobody on the way knows climbs the whole chain.
  CResourceManager grandChild;
  grandChild.SetParentManager(&child);
  CControlUI* gauge = grandChild.CreateControlUI(L"Gauge");
  ASSERT_NE(gauge, nullptr);
  // The control keeps the creater that really made it, two levels up, and not one of the managers
  // that passed the question on.
  EXPECT_EQ(gauge->GetCreater(), static_cast<IUICreater*>(&parentCreater));
  EXPECT_TRUE(gauge->ReleaseControlUI());
  CControlUI* byId = child.CreateControlUI(22u);
  ASSERT_NE(byId, nullptr);
  EXPECT_TRUE(byId->ReleaseControlUI());

  // Switching parent resources off stops the climb for names and ids alike, though the parent
  // stays set. Built-in classes are still made, because each manager reads the table itself, and
  // the child is then their creater.
  child.EnableParentResource(false);
  EXPECT_EQ(child.CreateControlUI(L"Gauge"), nullptr);
  EXPECT_EQ(child.CreateControlUI(22u), nullptr);
  CControlUI* own = child.CreateControlUI(L"Panel");
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetCreater(), static_cast<IUICreater*>(&child));
  EXPECT_TRUE(own->ReleaseControlUI());
}

TEST(ControlFactory, ControlFromTemplateIsAlwaysNull) {
  CResourceManager manager;
  // The template is really present, so the null for "row" below is not just the answer for an
  // unknown name.
  ASSERT_NE(manager.AddTemplateFromBuffer(L"<Templ name=\"row\"><Control/></Templ>"), nullptr);
  EXPECT_EQ(manager.CreateControlUIFromTemplate(L"row"), nullptr);
  EXPECT_EQ(manager.CreateControlUIFromTemplate(L"none"), nullptr);
  EXPECT_EQ(manager.CreateControlUIFromTemplate(L""), nullptr);
  EXPECT_EQ(manager.CreateControlUIFromTemplate(nullptr), nullptr);
}

}  // namespace
