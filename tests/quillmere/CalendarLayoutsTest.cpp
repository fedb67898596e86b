// The calendar layouts as the program loads them: each window layout attached to a window whose
// resource folder is the laid-out calendar folder, each skin folder's frame file loaded into its
// frame panel the way the frame managers do it, and then every control name the managers look up
// and every image reference they can form.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kivlib/control/FramePanelUI.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/core/IniFile.h"
#include "kivlib/core/MenuTemplate.h"
#include "kivlib/core/Platform.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/KivWnd.h"
#include "quillmere/BuiltProgram.h"

namespace {

using KivLib::CControlUI;
using KivLib::CFramePanelUI;
using KivLib::CResourceManager;
using KivLib::IPanelUI;

// The result ends in a backslash, so callers append a relative path directly: CalendarFolder() +
// L"clock\\green\\" + L"skin.xml" names one skin's frame file.
std::wstring CalendarFolder() { return quillmeretest::BuiltProgramFolder() + L"calendar\\"; }

class CalendarTestWindow : public KivLib::CKivWnd {
 public:
  // The resource path is set in the constructor so that it is in place before a test calls
  // AttachClientUI with a relative name such as calendar.kiv or calendar\year_popup.kiv.
  CalendarTestWindow() { GetResourceManager()->SetResourcePath(CalendarFolder().c_str()); }
  const wchar_t* GetWindowClass() const override { return L"QuillmereCalendarLayoutTest"; }
  bool HandleNotify(KivLib::tagUINOTIFY&) override { return false; }
};

using NamePath = std::vector<std::wstring>;

// The control at the end of a path of names, each looked up inside the one before.
CControlUI* Walk(CControlUI* from, const NamePath& names) {
  // A name missing in the middle of the path leaves from null, which the next round turns into a
  // null result; one missing at the end falls out of the loop as null. An empty path gives back
  // the starting control.
  for (const std::wstring& name : names) {
    if (!from) return nullptr;
    from = from->GetControlByName(name.c_str());
  }
  return from;
}

IPanelUI* PanelOf(CControlUI* control) {
  // The cast cannot check what GetInterface hands back, so the interface name and the target type
  // have to be changed together. Null covers both a missing control and one that is no panel, and
  // ExpectEveryImageResolves ends its descent on the latter.
  return control ? static_cast<IPanelUI*>(control->GetInterface(L"IPanel")) : nullptr;
}

CFramePanelUI* FramePanel(KivLib::CKivWnd& window, const wchar_t* name) {
  CControlUI* control = window.FindControlFromNameMap(name);
  // The lookup goes through the window's name map, not down from a control as in Walk. Null can
  // mean either that the name is absent or that the control is not a frame panel, so the tests
  // assert on the result before using it.
  return control ? static_cast<CFramePanelUI*>(control->GetInterface(L"FramePanel")) : nullptr;
}

// What the frame managers do with a skin folder: drop the panel's content and local resources,
// make the folder the skin path and load its frame file.
bool LoadSkinFolder(CFramePanelUI* panel, const std::wstring& path) {
  CResourceManager* local = panel->GetLocalResourceManager();
  // The clock test loads three skins into the same panel one after another. The local resources go
  // before the next load so that an image left by one skin cannot satisfy a reference of the next.
  local->ReleaseResources();
  panel->RemoveAll(true);
  // The skin path is relative to the resource folder, while the source file below is a full path.
  // Both use path as given, so it must end in a backslash.
  local->SetSkinPath(path.c_str());
  panel->SetSourceFile((CalendarFolder() + path + L"skin.xml").c_str());
  return panel->LoadFromSourceFile(true);
}

std::string Describe(const NamePath& names) {
  std::string text;
  // Each wide character is narrowed to one char, which is enough for the ASCII control names. The
  // path {MONTH_DATE_PANEL, day_1} reads "MONTH_DATE_PANEL > day_1" in a failure message.
  for (const std::wstring& name : names)
    text += (text.empty() ? "" : " > ") + std::string(name.begin(), name.end());
  return text;
}

// True when "@image:part" or "@image" names an image the manager knows, with that part, whose
// pixels load.
::testing::AssertionResult Resolves(CResourceManager* manager, const std::wstring& reference) {
  // The size is tested first so that the index is valid for an empty string, and a lone "@"
  // without a name is refused too.
  if (reference.size() < 2 || reference[0] != L'@') return ::testing::AssertionFailure() << "not a reference";
  KivLib::CKivBitmap* image = manager->GetImage(reference.c_str());
  // "@dot" has no colon, so part stays empty and the part check below is skipped. A reference
  // ending in ":3" gives the part "3", which the image must then know.
  const size_t colon = reference.find(L':');
  const std::wstring part = colon == std::wstring::npos ? L"" : reference.substr(colon + 1);
  std::string shown(reference.begin(), reference.end());
  if (!image) return ::testing::AssertionFailure() << "no image for " << shown;
  if (!part.empty() && !image->GetPaintData(part.c_str()))
    return ::testing::AssertionFailure() << "no part for " << shown;
  const SIZE size = manager->GetImageSize(reference.c_str());
  if (size.cx <= 0 || size.cy <= 0) return ::testing::AssertionFailure() << "no pixels for " << shown;
  return ::testing::AssertionSuccess();
}

// Every background image that a control of the tree names.
void ExpectEveryImageResolves(CControlUI* control, CResourceManager* manager) {
  // A null and an empty name both mean that the control has no background image, which is no
  // failure.
  const wchar_t* image = control->GetBkImage();
  if (image && *image) {
    EXPECT_TRUE(Resolves(manager, image));
  }
  // The whole tree is visited depth first with the same manager. The checks are EXPECTs, so one
  // run reports each broken reference and not just the first.
  if (IPanelUI* panel = PanelOf(control)) {
    for (int i = 0; i < panel->GetControlCount(); ++i)
      ExpectEveryImageResolves(panel->GetControlAt(i, false), manager);
  }
}

// The references a frame manager forms from one image list: the list named by a key of the skin
// folder's config.ini and the parts the code may ask for.
struct FormedList {
  const wchar_t* section;
  // The value stored under this key is the bare image name; the "@" and the part are added when
  // the reference is formed.
  const wchar_t* key;
  // An empty string among the parts asks for the image itself, without a colon.
  std::vector<std::wstring> parts;
};

// Both ends are included: Range(0, 11) gives the twelve parts "0" to "11". A first above last
// gives an empty list.
std::vector<std::wstring> Range(int first, int last) {
  std::vector<std::wstring> parts;
  for (int n = first; n <= last; ++n) parts.push_back(std::to_wstring(n));
  return parts;
}

// The skin in folder must already be loaded into the panel that owns manager, because the names
// read from config.ini are looked up there. A failed ASSERT leaves only this helper; the calling
// test goes on.
void ExpectEveryFormedReferenceResolves(const std::wstring& folder, const std::vector<FormedList>& lists,
                                        CResourceManager* manager) {
  CIniFile ini((CalendarFolder() + folder + L"config.ini").c_str(), true, 2);
  ASSERT_TRUE(ini.LoadIniFile());
  for (const FormedList& list : lists) {
    // The empty default makes a missing key and an empty value fail alike at the next line, before
    // a reference without a name is formed.
    const std::wstring name = ini.GetParamValue(list.section, list.key, L"").GetData();
    ASSERT_FALSE(name.empty());
    // With the name "num", the part "3" forms "@num:3" and an empty part forms "@num".
    for (const std::wstring& part : list.parts)
      EXPECT_TRUE(Resolves(manager, L"@" + name + (part.empty() ? L"" : L":" + part)));
  }
}

class CalendarLayouts : public testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so no test meets a layout that another
  // attached. The first test makes its own windows instead, since it needs a new one for each
  // layout.
  CalendarTestWindow window_;
};

TEST_F(CalendarLayouts, BothWindowLayoutsHoldTheNamedPartsAndMenus) {
  for (const wchar_t* layout : {L"calendar.kiv", L"calendar_win10.kiv"}) {
    SCOPED_TRACE(std::string(layout, layout + wcslen(layout)));
    CalendarTestWindow window;
    ASSERT_TRUE(window.AttachClientUI(layout));
    EXPECT_EQ(480, window.GetInitSize().cx);
    EXPECT_EQ(420, window.GetInitSize().cy);
    EXPECT_LT(window.GetCaptionRect().bottom, 0);
    EXPECT_NE(nullptr, window.FindControlFromNameMap(L"BTN_WND_CLOSE"));
    CFramePanelUI* clock = FramePanel(window, L"CLOCK_FRAME_PANEL");
    CFramePanelUI* calendar = FramePanel(window, L"CALENDAR_FRAME_PANEL");
    ASSERT_NE(nullptr, clock);
    ASSERT_NE(nullptr, calendar);
    IPanelUI* parent = PanelOf(clock->GetParent());
    ASSERT_NE(nullptr, parent);
    // Both indexes are asked of the clock's parent. The check also catches a calendar panel that
    // sits elsewhere, since a control that is no child has a negative index, as the pop-up test
    // expects of the page buttons.
    EXPECT_LT(parent->GetControlIndex(clock), parent->GetControlIndex(calendar));
    // Before any skin is applied, each panel shows the default skin's frame.
    EXPECT_NE(nullptr, Walk(clock, {L"HEADER_PANEL_DATE", L"HEADER_PANEL_YEAR", L"YEAR_0"}));
    // The seventh day of the sixth week is the last cell of the grid, so this one lookup reaches
    // its far corner.
    EXPECT_NE(nullptr, Walk(calendar, {L"MONTH_DATE_PANEL", L"week_days_6", L"day_7"}));

    struct Menu {
      CFramePanelUI* panel;
      const wchar_t* name;
      // Only the entries beyond the shared ones are listed here. The calendar menu has none, so an
      // extra entry in it fails the comparison.
      std::vector<std::pair<std::wstring, std::wstring>> items;
    };
    const std::vector<std::pair<std::wstring, std::wstring>> shared = {
        {L"11112", L"总在最前"}, {L"11113", L"嵌入桌面"},      {L"11117", L"鼠标穿透"},
        {L"11118", L"窗口固定"}, {L"11131", L"毛玻璃(WIN10)"}, {L"11001", L"检查更新"},
        {L"11003", L"关于"},     {L"11000", L"退出"}};
    std::vector<std::pair<std::wstring, std::wstring>> clockOnly = {
        {L"11121", L"默认"}, {L"11122", L"绿色"}, {L"11123", L"白色"}, {L"11401", L"切换时区..."}};
    for (const Menu& menu : {Menu{clock, L"clock_menu", clockOnly}, Menu{calendar, L"calendar_menu", {}}}) {
      EXPECT_TRUE(menu.panel->IsContextMenuUsed());
      ASSERT_STREQ(menu.name, menu.panel->GetMenuName());
      // The menu templates belong to the window's resource manager, not to the panel's local one
      // that holds the skin images.
      KivLib::CMenuTemplate* found = window.GetResourceManager()->GetMenuTemplate(menu.name);
      ASSERT_NE(nullptr, found);
      std::vector<std::pair<std::wstring, std::wstring>> items;
      for (int i = 0; i < found->GetMenuItemCount(); ++i) {
        KivLib::CMenuItemTemplate* item = found->GetMenuItem(i);
        const wchar_t* id = item->GetPropertyValue(L"id");
        // Entries that are not menu items are left out before their text is read, because the text
        // goes into a wstring without a null check. A missing id becomes an empty string and shows
        // up as a mismatch.
        if (!item->IsMenuItem()) continue;
        items.emplace_back(id ? id : L"", item->GetPropertyValue(L"text"));
        // A state the menu marks has the check mark to show it.
        if (const wchar_t* mark = item->GetPropertyValue(L"selicon")) {
          EXPECT_TRUE(Resolves(window.GetResourceManager(), mark));
        }
      }
      std::vector<std::pair<std::wstring, std::wstring>> wanted = shared;
      wanted.insert(wanted.end(), menu.items.begin(), menu.items.end());
      // Sorting both lists makes the order of entries in the layout irrelevant. A duplicate or an
      // additional entry still fails, because the vectors then differ.
      std::sort(items.begin(), items.end());
      std::sort(wanted.begin(), wanted.end());
      EXPECT_EQ(wanted, items);
    }
  }
}

TEST_F(CalendarLayouts, EveryClockSkinHasTheHeaderTreeAndItsImages) {
  ASSERT_TRUE(window_.AttachClientUI(L"calendar.kiv"));
  CFramePanelUI* panel = FramePanel(window_, L"CLOCK_FRAME_PANEL");
  ASSERT_NE(nullptr, panel);
  struct Case {
    const wchar_t* skin;
    // Says whether the skin has the seconds controls, and also picks the numbering of its weekday
    // images.
    bool seconds;
    const wchar_t* colonData;
  } const cases[] = {{L"default", false, L"@dot"}, {L"green", true, L""}, {L"white", true, L"@dot"}};
  const std::vector<NamePath> paths = {
      {L"HEADER_PANEL_DATE", L"HEADER_PANEL_YEAR", L"YEAR_1000"},
      {L"HEADER_PANEL_DATE", L"HEADER_PANEL_YEAR", L"YEAR_100"},
      {L"HEADER_PANEL_DATE", L"HEADER_PANEL_YEAR", L"YEAR_10"},
      {L"HEADER_PANEL_DATE", L"HEADER_PANEL_YEAR", L"YEAR_0"},
      {L"HEADER_PANEL_DATE", L"HEADER_PANEL_MONTH", L"MONTH_10"},
      {L"HEADER_PANEL_DATE", L"HEADER_PANEL_MONTH", L"MONTH_0"},
      {L"HEADER_PANEL_DATE", L"HEADER_PANEL_DAY", L"DAY_10"},
      {L"HEADER_PANEL_DATE", L"HEADER_PANEL_DAY", L"DAY_0"},
      {L"HEADER_PANEL_WEEKDAY", L"WEEK_DAY"},
      {L"HEADER_PANEL_LUNAR_YEAR", L"YEAR_TG"},
      {L"HEADER_PANEL_LUNAR_YEAR", L"YEAR_DZ"},
      {L"HEADER_PANEL_LUNAR_YEAR", L"YEAR_SX"},
      {L"HEADER_PANEL_LUNAR_MONTH", L"MONTH"},
      {L"HEADER_PANEL_LUNAR_DAY", L"DAY_10"},
      {L"HEADER_PANEL_LUNAR_DAY", L"DAY_0"},
      {L"HEADER_PANEL_TIME", L"HEADER_PANEL_TIME_HOUR", L"HOUR_10"},
      {L"HEADER_PANEL_TIME", L"HEADER_PANEL_TIME_HOUR", L"HOUR_0"},
      {L"HEADER_PANEL_TIME", L"HEADER_PANEL_TIME_MINUTE", L"MINUTE_10"},
      {L"HEADER_PANEL_TIME", L"HEADER_PANEL_TIME_MINUTE", L"MINUTE_0"},
      {L"HEADER_PANEL_TIME", L"HEADER_PANEL_TIME_MINUTE", L"MINUTE_COLON"},
  };
  // Lunar days draw their tens and units from one list: "0", "10", "20" and "3" as tens, "0" to
  // "9" and "10" as units, or "0" to "9" as digits.
  std::vector<std::wstring> lunarDays = Range(0, 10);
  // Range gives only consecutive numbers, so "20" is added by hand; the tens part "3" is already
  // among 0 to 10.
  lunarDays.push_back(L"20");
  for (const Case& c : cases) {
    const std::wstring folder = std::wstring(L"clock\\") + c.skin + L"\\";
    SCOPED_TRACE(std::string(folder.begin(), folder.end()));
    ASSERT_TRUE(LoadSkinFolder(panel, folder));
    for (const NamePath& path : paths) EXPECT_NE(nullptr, Walk(panel, path)) << Describe(path);
    const NamePath seconds[] = {{L"HEADER_PANEL_TIME", L"HEADER_PANEL_TIME_SECOND", L"SECOND_10"},
                                {L"HEADER_PANEL_TIME", L"HEADER_PANEL_TIME_SECOND", L"SECOND_0"}};
    // The check works both ways: a skin with seconds must have both controls, and the default
    // skin, where c.seconds is false, must have neither.
    for (const NamePath& path : seconds) EXPECT_EQ(c.seconds, Walk(panel, path) != nullptr) << Describe(path);
    // Every shipped clock shows the lunar year as images.
    EXPECT_EQ(nullptr, panel->GetControlByName(L"YEAR_TD"));
    EXPECT_EQ(nullptr, panel->GetControlByName(L"YEAR_TDS"));
    CControlUI* colon = Walk(panel, {L"HEADER_PANEL_TIME", L"HEADER_PANEL_TIME_MINUTE", L"MINUTE_COLON"});
    ASSERT_NE(nullptr, colon);
    // Null user data counts as empty, which is what the green skin's row expects.
    EXPECT_STREQ(c.colonData, colon->GetUserData() ? colon->GetUserData() : L"");

    CResourceManager* local = panel->GetLocalResourceManager();
    ExpectEveryImageResolves(panel, local);
    // Each skin has seven weekday images, but the ones with seconds number them 1 to 7 and the
    // default skin 0 to 6. The other lists are numbered alike in all three skins.
    ExpectEveryFormedReferenceResolves(folder,
                                       {{L"date", L"img_ymd", Range(0, 9)},
                                        {L"week", L"num_images", c.seconds ? Range(1, 7) : Range(0, 6)},
                                        {L"lunar_year", L"tg_images", Range(0, 9)},
                                        {L"lunar_year", L"dz_images", Range(0, 11)},
                                        {L"lunar_year", L"sx_images", Range(0, 11)},
                                        {L"lunar_month", L"num_images", Range(0, 11)},
                                        {L"lunar_day", L"num_images", lunarDays},
                                        {L"time", L"num_images", Range(0, 9)}},
                                       local);
    // The dot image is required of the green skin too, although its colon control does not name it
    // in its user data.
    EXPECT_TRUE(Resolves(local, L"@dot"));
  }
}

TEST_F(CalendarLayouts, MonthViewHasTheGridPopUpsAndImages) {
  ASSERT_TRUE(window_.AttachClientUI(L"calendar.kiv"));
  CFramePanelUI* panel = FramePanel(window_, L"CALENDAR_FRAME_PANEL");
  ASSERT_NE(nullptr, panel);
  ASSERT_TRUE(LoadSkinFolder(panel, L"calendar\\"));
  // Six rows are needed for the longest case: a month of 31 days that starts in the last column
  // leaves six cells empty before it, and 6 + 31 = 37 is more than the 35 cells of five rows.
  for (int row = 1; row <= 6; ++row) {
    for (int day = 1; day <= 7; ++day) {
      // The names day_1 to day_7 repeat in each row and in both panels, so a cell is identified
      // only by its full path through the row.
      const std::wstring week = L"week_days_" + std::to_wstring(row),
                         info = L"week_panel_" + std::to_wstring(row), cell = L"day_" + std::to_wstring(day);
      EXPECT_NE(nullptr, Walk(panel, {L"MONTH_DATE_PANEL", week, cell})) << row << "," << day;
      EXPECT_NE(nullptr, Walk(panel, {L"MONTH_INFO_PANEL", info, cell, L"date_text"})) << row << "," << day;
    }
  }
  for (const wchar_t* digit : {L"CAL_YEAR_0", L"CAL_YEAR_10", L"CAL_YEAR_100", L"CAL_YEAR_1000"})
    EXPECT_NE(nullptr, Walk(panel, {L"CALENDAR_PANEL_YEAR", digit}));
  for (const wchar_t* digit : {L"CAL_MONTH_0", L"CAL_MONTH_10"})
    EXPECT_NE(nullptr, Walk(panel, {L"CALENDAR_PANEL_MONTH", digit}));
  for (const wchar_t* opener : {L"CALENDAR_PANEL_YEAR", L"CALENDAR_PANEL_MONTH"})
    EXPECT_EQ(3, panel->GetControlByName(opener)->GetPopupWindowType());

  CResourceManager* local = panel->GetLocalResourceManager();
  ExpectEveryImageResolves(panel, local);
  // The lunar month images count from 1 to 12 here, while the clock skins count theirs from 0 to
  // 11, so the two ranges are not interchangeable.
  ExpectEveryFormedReferenceResolves(L"calendar\\",
                                     {{L"year", L"num_images", Range(0, 9)},
                                      {L"month", L"num_images", Range(0, 9)},
                                      {L"moth_info", L"lunar_date_images", Range(1, 30)},
                                      {L"moth_info", L"lunar_month_images", Range(1, 12)},
                                      {L"moth_info", L"lunar_solarterm_images", Range(1, 24)}},
                                     local);
  // The five day styles the month view names exist for the day cells' class, and each sets the
  // same attributes, so that one style replaces the look of another entirely.
  CControlUI* cell = Walk(panel, {L"MONTH_DATE_PANEL", L"week_days_1", L"day_1"});
  ASSERT_NE(nullptr, cell);
  for (const wchar_t* style : {L"date", L"today", L"select", L"holiday", L"disdate"})
    EXPECT_EQ(9, cell->SetControlStyle(style, nullptr)) << Describe({style});
}

TEST_F(CalendarLayouts, PopUpsHoldTheButtonsTheMonthViewReads) {
  ASSERT_TRUE(window_.AttachClientUI(L"calendar\\year_popup.kiv"));
  IPanelUI* years = PanelOf(window_.FindControlFromNameMap(L"YEAR_PANEL"));
  ASSERT_NE(nullptr, years);
  // The count is asserted, not just expected, because the loop below indexes all 25 children. They
  // share one name, so only their position tells them apart.
  ASSERT_EQ(25, years->GetControlCount());
  for (int i = 0; i < 25; ++i) EXPECT_STREQ(L"BTN_YEAR_SEL", years->GetControlAt(i, false)->GetName());
  for (const wchar_t* page : {L"PAGE_PREV", L"PAGE_NEXT"}) {
    CControlUI* button = window_.FindControlFromNameMap(page);
    ASSERT_NE(nullptr, button);
    // A negative index shows that the page button is not a child of the year panel, which
    // therefore holds nothing but the year buttons.
    EXPECT_LT(years->GetControlIndex(button), 0);
  }
  EXPECT_GT(years->GetControlAt(0, false)->SetControlStyle(L"select", nullptr), 0);

  // The month pop-up gets a window of its own, so its lookups cannot find controls of the year
  // pop-up.
  CalendarTestWindow months;
  ASSERT_TRUE(months.AttachClientUI(L"calendar\\month_popup.kiv"));
  IPanelUI* panel = PanelOf(months.FindControlFromNameMap(L"MONTH_PANEL"));
  ASSERT_NE(nullptr, panel);
  ASSERT_EQ(12, panel->GetControlCount());
  for (int i = 0; i < 12; ++i) {
    EXPECT_STREQ(L"BTN_SEL", panel->GetControlAt(i, false)->GetName());
    // The user value is the month number counted from 1, so the button at index 0 carries 1 and
    // the one at index 11 carries 12.
    EXPECT_EQ(i + 1, panel->GetControlAt(i, false)->GetUserValue());
  }
}

TEST(CalendarProgram, IconGroup108HoldsThreeSizes) {
  const std::wstring program = quillmeretest::BuiltProgramFolder() + L"Quillmere.exe";
  // Loaded as a data file, the program is mapped for its resources only and none of its code runs.
  HMODULE module =
      ::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(nullptr, module);
  HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(108), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  ASSERT_NE(nullptr, found);
  // The pointer leads into the loaded module and is valid only until FreeLibrary, so the widths
  // are copied out before that call.
  const BYTE* group = static_cast<const BYTE*>(::LockResource(::LoadResource(module, found)));
  ASSERT_NE(nullptr, group);
  // The group header: reserved, type 1 (icon), count; then 14-byte entries starting with the width.
  const int count = group[4] | (group[5] << 8);
  std::vector<int> widths;
  // The entries follow the six header bytes, so the widths of three icons are at offsets 6, 20 and
  // 34.
  for (int i = 0; i < count; ++i) widths.push_back(group[6 + 14 * i]);
  // The order of the sizes in the group does not matter, but a missing, repeated or additional
  // size fails the comparison.
  std::sort(widths.begin(), widths.end());
  EXPECT_EQ((std::vector<int>{16, 32, 48}), widths);
  ::FreeLibrary(module);
}

}  // namespace
