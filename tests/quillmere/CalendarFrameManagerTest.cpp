#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "kivlib/core/SystemMessageBox.h"
#include "kivlib/window/KivAniWnd.h"
#include "quillmere/FrameTestSupport.h"
#include "quillmere/MessagePump.h"
#include "quillmere/ShippedProgram.h"
#include "quillmere/SkinTestSupport.h"
#include "support/ForeignDesktop.h"

namespace {

using KivLib::CControlUI;
using quillmeretest::CalendarWindowTest;

// The solar terms in the order of the lunar engine, as calendar-dump names them.
const char* const kTermNames[24] = {"小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明", "谷雨",
                                    "立夏", "小满", "芒种", "夏至", "小暑", "大暑", "立秋", "处暑",
                                    "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至"};

// The lunar line's reference for each line of a calendar-dump file, in order.
std::vector<std::wstring> LunarReferencesFromDump(const std::wstring& file) {
  std::ifstream in(file.c_str(), std::ios::binary);
  std::vector<std::wstring> references;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string date, term;
    int lunarYear = 0, lunarMonth = 0, lunarDay = 0, leap = 0;
    fields >> date >> lunarYear >> lunarMonth >> lunarDay >> leap >> term;
    std::wstring reference = L"@NHZD:" + std::to_wstring(lunarDay);
    if (lunarDay == 1) reference = L"@LM:" + std::to_wstring(lunarMonth);
    for (int i = 0; i < 24; ++i)
      if (term == kTermNames[i]) reference = L"@NJQ:" + std::to_wstring(i + 1);
    references.push_back(reference);
  }
  return references;
}

class MonthView : public CalendarWindowTest {
 protected:
  void SetUp() override {
    CalendarWindowTest::SetUp();
    ASSERT_TRUE(window->ApplySkin(L"default"));
    manager = window->m_pCalendarManager;
    ASSERT_NE(nullptr, manager);
  }
  // Day cell c (1 to 7) of week row r (1 to 6), and the lunar label under it.
  CControlUI* Cell(int r, int c) {
    CControlUI* row = Find((L"week_days_" + std::to_wstring(r)).c_str());
    return row ? row->GetControlByName((L"day_" + std::to_wstring(c)).c_str()) : nullptr;
  }
  CControlUI* Label(int r, int c) {
    CControlUI* row = Find((L"week_panel_" + std::to_wstring(r)).c_str());
    CControlUI* cell = row ? row->GetControlByName((L"day_" + std::to_wstring(c)).c_str()) : nullptr;
    return cell ? cell->GetControlByName(L"date_text") : nullptr;
  }
  std::wstring Key(int m) {
    CControlUI* cell = Cell(m / 7 + 1, m % 7 + 1);
    return cell && cell->GetUserData() ? cell->GetUserData() : L"";
  }
  std::wstring Digits(const std::vector<const wchar_t*>& names) {
    std::wstring all;
    for (const wchar_t* name : names) all += Image(Find(name)) + L" ";
    return all;
  }

  CCalendarFrameManager* manager = nullptr;
};

TEST_F(MonthView, JuneOf2017FillsTheGridAsTheFixturesSay) {
  EXPECT_EQ(L"@Numbers:2 @Numbers:0 @Numbers:1 @Numbers:7 ",
            Digits({L"CAL_YEAR_1000", L"CAL_YEAR_100", L"CAL_YEAR_10", L"CAL_YEAR_0"}));
  EXPECT_EQ(L"@Numbers:0 @Numbers:6 ", Digits({L"CAL_MONTH_10", L"CAL_MONTH_0"}));
  // Weekends, the 5th and 21st (solar terms) are holidays; the 19th is today and also selected.
  const std::vector<int> holidays = {3, 4, 5, 10, 11, 17, 18, 21, 24, 25};
  // Beside the test program, whichever tests ran before: the library's instance path is empty
  // until one of them names the program's module.
  const std::vector<std::wstring> lunar = LunarReferencesFromDump(
      (quillmeretest::TestProgramFolder() / L"fixtures" / L"calendar-dump-2017-05-28-2017-07-08.txt")
          .wstring());
  ASSERT_EQ(42u, lunar.size());
  for (int m = 0; m < 42; ++m) {
    CControlUI* cell = Cell(m / 7 + 1, m % 7 + 1);
    ASSERT_NE(nullptr, cell) << m;
    const int day = m < 4 ? 28 + m : m < 34 ? m - 3 : m - 33;
    const int month = m < 4 ? 5 : m < 34 ? 6 : 7;
    wchar_t key[16];
    swprintf(key, 16, L"2017%02d%02d", month, day);
    std::wstring style = L"date";
    if (month != 6)
      style = L"disdate";
    else if (day == 19)
      style = L"today";
    else if (std::find(holidays.begin(), holidays.end(), day) != holidays.end())
      style = L"holiday";
    EXPECT_STREQ(std::to_wstring(day).c_str(), cell->GetText()) << m;
    EXPECT_STREQ(key, cell->GetUserData()) << m;
    EXPECT_STREQ(style.c_str(), cell->GetStyleName()) << m;
    EXPECT_TRUE(cell->IsEnabled()) << m;
    EXPECT_EQ(lunar[m], Image(Label(m / 7 + 1, m % 7 + 1))) << m;
  }
  EXPECT_EQ(L"@NHZD:25", Image(Label(4, 2)));  // the 19th
  EXPECT_EQ(L"@NJQ:12", Image(Label(4, 4)));   // the 21st, summer solstice
  EXPECT_EQ(L"@LM:6", Image(Label(4, 7)));     // the 24th, first of the sixth month
}

TEST_F(MonthView, OtherMonthsStartOnTheRightSunday) {
  struct Case {
    WORD year, month;
    const wchar_t* first;
    const wchar_t* last;
  };
  // January 2017 begins on a Sunday: a whole week of December comes first. 1950 lies before the
  // epoch that the runtime's mktime knows.
  const Case cases[] = {{2017, 1, L"20161225", L"20170204"},
                        {1950, 3, L"19500226", L"19500408"},
                        {1901, 1, L"19001230", L"19010209"},
                        {2049, 12, L"20491128", L"20500108"}};
  for (const Case& c : cases) {
    manager->ShowMonth(c.year, c.month, 1);
    EXPECT_EQ(c.first, Key(0)) << c.year;
    EXPECT_EQ(c.last, Key(41)) << c.year;
  }
  manager->ShowMonth(2017, 1, 1);
  for (int m = 0; m < 7; ++m) EXPECT_STREQ(L"disdate", Cell(1, m + 1)->GetStyleName());
  // The leap sixth month begins on July 23rd and shows as the sixth month.
  manager->ShowMonth(2017, 7, 1);
  EXPECT_EQ(L"20170723", Key(28));
  EXPECT_EQ(L"@LM:6", Image(Label(5, 1)));
}

TEST_F(MonthView, HolidaysFollowTheirFourRules) {
  struct Case {
    WORD year, month, day;
    bool holiday;
  };
  const Case cases[] = {{2017, 10, 1, true},  {2017, 6, 17, true}, {2017, 6, 21, true}, {2017, 1, 28, true},
                        {2017, 6, 20, false}, {1950, 3, 4, true},  {1950, 3, 7, false}, {2017, 5, 2, false}};
  for (const Case& c : cases)
    EXPECT_EQ(c.holiday, CCalendarFrameManager::IsHoliday(c.year, c.month, c.day)) << c.month << "-" << c.day;
}

TEST(MonthViewNames, SkinFormatsNeedExactlyOneIntegerConversion) {
  struct Case {
    const wchar_t* value;
    const wchar_t* expected;
  };
  const Case cases[] = {{L"row_%d", L"row_%d"}, {L"%d_row", L"%d_row"}, {L"%s%n", L"def_%d"},
                        {L"%d%d", L"def_%d"},   {L"%x", L"def_%d"},     {L"row", L"def_%d"},
                        {L"%d%", L"def_%d"},    {L"%%d", L"def_%d"},    {L"", L"def_%d"}};
  for (const Case& c : cases)
    EXPECT_STREQ(c.expected, CCalendarFrameManager::CheckNameFormat(c.value, L"def_%d")) << c.value;
}

TEST_F(CalendarWindowTest, BadNameFormatsInTheSkinStillGiveAFullGrid) {
  const char* const formats[] = {"%s%n", "%d%d", "%x"};
  for (const char* format : formats) {
    program.Write(L"calendar\\calendar\\config.ini",
                  std::string("[skin]\r\nlayout=skin.xml\r\n[month_date]\r\nweek_panel_index=") + format +
                      "\r\nday_index=" + format + "\r\n[month_info]\r\nweek_panel_index=" + format +
                      "\r\nday_index=" + format + "\r\n");
    ASSERT_TRUE(window->ApplySkin(L"default"));
    CControlUI* last = FindIn(L"week_days_6", L"day_7");
    ASSERT_NE(nullptr, last);
    EXPECT_STREQ(L"20170708", last->GetUserData()) << format;
    EXPECT_EQ(L"@NHZD:9", Image(FindIn(L"week_panel_6", L"date_text"))) << format;  // July 2nd
  }
}

// The year and month pop-ups, opened by their panels and answered with clicks of their buttons.
class MonthPopups : public MonthView {
 protected:
  KivLib::CKivWnd* Open(const wchar_t* panel) {
    CControlUI* opener = Find(panel);
    if (!opener || !opener->OnShowPopupWindow({0, 0})) return nullptr;
    return opener->GetPopupWindow();
  }
  static std::vector<CControlUI*> Children(KivLib::CKivWnd* popup, const wchar_t* panelName) {
    std::vector<CControlUI*> children;
    auto* panel =
        static_cast<KivLib::CPanelUI*>(popup->FindControlFromNameMap(panelName)->GetInterface(L"Panel"));
    for (int i = 0; i < panel->GetControlCount(); ++i) children.push_back(panel->GetControlAt(i, false));
    return children;
  }
  static std::wstring Years(KivLib::CKivWnd* popup) {
    std::vector<CControlUI*> buttons = Children(popup, L"YEAR_PANEL");
    return std::wstring(buttons.front()->GetText()) + L".." + buttons.back()->GetText();
  }
  static void Click(KivLib::CKivWnd* popup, const wchar_t* name) {
    popup->FindControlFromNameMap(name)->Notify(KivLib::UINOTIFY_CLICK, 0, 0);
  }
  void TearDown() override {
    quillmeretest::PumpPending();
    MonthView::TearDown();
  }
};

TEST_F(MonthPopups, YearPagesRunFrom1901To2049) {
  KivLib::CKivWnd* popup = Open(L"CALENDAR_PANEL_YEAR");
  ASSERT_NE(nullptr, popup);
  EXPECT_EQ(L"2005..2029", Years(popup));
  std::vector<CControlUI*> buttons = Children(popup, L"YEAR_PANEL");
  ASSERT_EQ(25u, buttons.size());
  for (CControlUI* button : buttons)
    EXPECT_STREQ(std::wstring(button->GetText()) == L"2017" ? L"select" : nullptr, button->GetStyleName());
  Click(popup, L"PAGE_PREV");
  EXPECT_EQ(L"1980..2004", Years(popup));
  for (int i = 0; i < 3; ++i) Click(popup, L"PAGE_PREV");
  EXPECT_EQ(L"1905..1929", Years(popup));
  Click(popup, L"PAGE_PREV");
  EXPECT_EQ(L"1901..1925", Years(popup));
  Click(popup, L"PAGE_PREV");
  EXPECT_EQ(L"1901..1925", Years(popup));
  for (int i = 0; i < 6; ++i) Click(popup, L"PAGE_NEXT");
  EXPECT_EQ(L"2025..2049", Years(popup));
  Click(popup, L"PAGE_NEXT");
  EXPECT_EQ(L"2025..2049", Years(popup));
  EXPECT_EQ(buttons[0]->GetTextColor(), 0xFFFFFFFFu);

  // A year outside 1900..2050 closes the pop-up and changes nothing.
  buttons[0]->SetText(L"1899");
  buttons[0]->Notify(KivLib::UINOTIFY_CLICK, 0, 0);
  EXPECT_EQ(2017, manager->GetShownYear());
  quillmeretest::PumpPending();
  popup = Open(L"CALENDAR_PANEL_YEAR");
  ASSERT_NE(nullptr, popup);
  buttons = Children(popup, L"YEAR_PANEL");
  buttons[3]->Notify(KivLib::UINOTIFY_CLICK, 0, 0);
  EXPECT_EQ(2008, manager->GetShownYear());
  EXPECT_STREQ(L"20080525", FindIn(L"week_days_1", L"day_1")->GetUserData());
}

TEST_F(MonthPopups, TheSelectedDayComesBackInALongerMonth) {
  manager->ShowMonth(2017, 3, 31);
  KivLib::CKivWnd* popup = Open(L"CALENDAR_PANEL_MONTH");
  ASSERT_NE(nullptr, popup);
  std::vector<CControlUI*> months = Children(popup, L"MONTH_PANEL");
  EXPECT_EQ(0xFFFF0000u, months[2]->GetTextColor());
  months[1]->Notify(KivLib::UINOTIFY_CLICK, 0, 0);
  EXPECT_EQ(2, manager->GetShownMonth());
  EXPECT_STREQ(L"select", FindIn(L"week_days_5", L"day_3")->GetStyleName());  // the 28th
  EXPECT_STREQ(L"20170228", FindIn(L"week_days_5", L"day_3")->GetUserData());
  quillmeretest::PumpPending();
  popup = Open(L"CALENDAR_PANEL_MONTH");
  ASSERT_NE(nullptr, popup);
  Children(popup, L"MONTH_PANEL")[2]->Notify(KivLib::UINOTIFY_CLICK, 0, 0);
  EXPECT_STREQ(L"20170331", FindIn(L"week_days_5", L"day_6")->GetUserData());
  EXPECT_STREQ(L"select", FindIn(L"week_days_5", L"day_6")->GetStyleName());
}

using kivtest::ForeignDesktop;

bool IsOwnProcessWindow(HWND window) {
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  return process == ::GetCurrentProcessId();
}

// A plain box shown for a window of this program: owned only by a window whose top-level window is
// this program's, or else task-modal.
void ExpectNoOwnerOfAnotherProgram(HWND owner, UINT type) {
  if (owner) {
    EXPECT_TRUE(IsOwnProcessWindow(::GetAncestor(owner, GA_ROOT)));
  } else {
    EXPECT_EQ(UINT(MB_TASKMODAL), type & MB_TASKMODAL);
  }
}

// Embedded in the desktop's list view, the calendar window has another program's windows above
// it. A box the library shows for it must not be owned by them: a box disables its owner, and the
// desktop would take no input until it is answered. Without a window of this program to own it,
// the box is task-modal. The boxes come from a skin whose frame layout has a root the parser
// refuses, loaded while the window, owned by the list view and put into it as the display mode
// does, is hidden (the tray toggles it), and again once the window is a child of the list view.
// Put into the list view, even the hidden window has the desktop's window as its top-level one,
// which Windows would make the box's owner.
TEST_F(MonthView, ABoxOfTheEmbeddedWindowLeavesTheDesktopsWindowsAlone) {
  ForeignDesktop desktop;
  const HWND list = desktop.Window("listview");
  ASSERT_NE(nullptr, list);
  ASSERT_FALSE(IsOwnProcessWindow(list));
  program.WriteSkin(L"wrongroot", "200", "clock\\wrongroot\\");
  program.Write(L"calendar\\clock\\wrongroot\\config.ini", "[skin]\r\nlayout=skin.xml\r\n");
  program.Write(L"calendar\\clock\\wrongroot\\skin.xml", "<VerOzo><Window/></VerOzo>");
  const HWND hwnd = window->GetHWND();
  ::SetWindowLongPtrW(hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(list));
  ::SetParent(hwnd, list);
  const struct {
    const char* what;
    std::function<void()> before;
  } cases[] = {
      {"the embedded window, hidden", [&] { ::ShowWindow(hwnd, SW_HIDE); }},
      {"a child window of the list view",
       [&] {
         ::SetWindowLongPtrW(hwnd, GWL_STYLE, (::GetWindowLongPtrW(hwnd, GWL_STYLE) & ~WS_POPUP) | WS_CHILD);
         ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
       }},
  };
  static std::vector<std::pair<HWND, UINT>> shown;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shown.clear();
    const KivLib::SYSTEMMESSAGEBOXFUNC previous =
        KivLib::SetSystemMessageBox([](HWND owner, const wchar_t*, const wchar_t*, UINT type) {
          shown.push_back({owner, type});
          return IDOK;
        });
    c.before();
    window->ApplySkin(L"wrongroot");
    KivLib::SetSystemMessageBox(previous);
    quillmeretest::DrainMessages();
    ASSERT_EQ(1u, shown.size());
    ExpectNoOwnerOfAnotherProgram(shown[0].first, shown[0].second);
  }
  ::SetWindowLongPtrW(hwnd, GWL_STYLE, (::GetWindowLongPtrW(hwnd, GWL_STYLE) & ~WS_CHILD) | WS_POPUP);
  ::SetParent(hwnd, nullptr);
}

// The first window up the owner chain of a window that another process made, or null.
HWND ForeignOwner(HWND window) {
  for (HWND owner = ::GetWindow(window, GW_OWNER); owner; owner = ::GetWindow(owner, GW_OWNER))
    if (!IsOwnProcessWindow(owner)) return owner;
  return nullptr;
}

// The top-level windows of this thread of the given class.
std::vector<HWND> ThreadWindows(const wchar_t* className) {
  struct Search {
    const wchar_t* name;
    std::vector<HWND> found;
  } search = {className, {}};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND hwnd, LPARAM data) -> BOOL {
        auto* wanted = reinterpret_cast<Search*>(data);
        wchar_t name[64] = {};
        ::GetClassNameW(hwnd, name, 64);
        if (std::wcscmp(name, wanted->name) == 0) wanted->found.push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// What the library shows for the calendar window once the embedded display mode has put it into
// the desktop's list view: the year pop-up a click opens, the library's message box, and the
// plain box shown when the library's cannot be made. None is owned, directly or through its
// owners, by a window of the desktop's program: an owned box disables its owner, and an owner in
// another program ties that program's input to ours. The library's box still disables the
// calendar window while it is open. A pop-up or library box without an owner is a tool window,
// with no taskbar button, as an owned one; a plain box without one is task-modal.
TEST_F(MonthView, WhatTheEmbeddedWindowShowsIsOwnedOnlyByThisProgram) {
  ForeignDesktop desktop;
  const HWND list = desktop.Window("listview");
  const HWND progman = desktop.Window("progman");
  ASSERT_NE(nullptr, list);
  ASSERT_NE(nullptr, progman);
  ASSERT_FALSE(IsOwnProcessWindow(list));
  const HWND hwnd = window->GetHWND();
  ::SetWindowLongPtrW(hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(list));
  ::SetParent(hwnd, list);
  ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  window->GetPaintManager()->InitLayout();
  program.Write(L"msgbox.kiv",
                "<Resources><Templates><Templ name=\"msgdlg_1\" type=\"window\"><Window size=\"200,100\">"
                "<VertiPanel><Button name=\"dlgok\"/></VertiPanel></Window></Templ></Templates></Resources>");

  {
    SCOPED_TRACE("the year pop-up, opened by a click");
    CControlUI* panel = Find(L"CALENDAR_PANEL_YEAR");
    ASSERT_NE(nullptr, panel);
    const RECT rect = panel->GetRect();
    ASSERT_TRUE(quillmeretest::ClickAt(hwnd, quillmeretest::Centre(rect)))
        << "the click would drag the window";
    KivLib::CKivWnd* popup = panel->GetPopupWindow();
    ASSERT_NE(nullptr, popup);
    const HWND shown = popup->GetHWND();
    EXPECT_EQ(nullptr, ForeignOwner(shown));
    EXPECT_TRUE(::GetWindow(shown, GW_OWNER) || (::GetWindowLongPtrW(shown, GWL_EXSTYLE) & WS_EX_TOOLWINDOW));
    popup->Close(KivLib::UICLOSE_SELF);
    quillmeretest::DrainMessages();
  }

  // The library's box, read from inside its own loop and then closed.
  struct Seen {
    HWND box = nullptr;
    HWND foreignOwner = nullptr;
    bool ownedOrTool = false;
    bool calendarEnabled = true;
    bool desktopEnabled = false;
  };
  static Seen seen;
  static HWND calendar, desktopWindows[2];
  seen = Seen();
  calendar = hwnd;
  desktopWindows[0] = list;
  desktopWindows[1] = progman;
  const auto ask = [&](const std::wstring& file) {
    const KivLib::MESSAGEBOXHOOK hook = KivLib::CKivWnd::SetMessageBoxHook(nullptr);
    KivLib::CKivWnd::SetMessageBoxXmlFile(file.c_str());
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR id, DWORD) {
      const std::vector<HWND> boxes = ThreadWindows(L"KivDialog");
      const HWND box = boxes.empty() ? nullptr : boxes.front();
      if (!box || !::IsWindowVisible(box)) return;
      ::KillTimer(nullptr, id);
      seen.box = box;
      seen.foreignOwner = ForeignOwner(box);
      seen.ownedOrTool =
          ::GetWindow(box, GW_OWNER) || (::GetWindowLongPtrW(box, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
      seen.calendarEnabled = ::IsWindowEnabled(calendar) != FALSE;
      seen.desktopEnabled = ::IsWindowEnabled(desktopWindows[0]) && ::IsWindowEnabled(desktopWindows[1]);
      ::PostMessageW(box, WM_CLOSE, KivLib::UICLOSE_OK, 0);
    });
    const int answer = KivLib::CKivWnd::MessageBoxUI(L"错误", L"窗口加载", L"出错了", 1, window);
    ::KillTimer(nullptr, timer);
    KivLib::CKivWnd::SetMessageBoxXmlFile(nullptr);
    KivLib::CKivWnd::SetMessageBoxHook(hook);
    return answer;
  };
  {
    SCOPED_TRACE("the library's box");
    EXPECT_EQ(int(KivLib::UICLOSE_OK), ask(program.folder.Path() + L"msgbox.kiv"));
    ASSERT_NE(nullptr, seen.box);
    EXPECT_EQ(nullptr, seen.foreignOwner);
    EXPECT_TRUE(seen.ownedOrTool);
    EXPECT_FALSE(seen.calendarEnabled);
    EXPECT_TRUE(seen.desktopEnabled);
    EXPECT_TRUE(::IsWindowEnabled(hwnd));
    EXPECT_TRUE(kivtest::RecordSystemBoxes::Boxes().empty());
  }
  {
    SCOPED_TRACE("the plain box, when the library's cannot be made");
    seen = Seen();
    ask(program.folder.Path() + L"nobox.kiv");
    EXPECT_EQ(nullptr, seen.box);
    std::vector<kivtest::SystemBox>& shown = kivtest::RecordSystemBoxes::Boxes();
    ASSERT_EQ(1u, shown.size());
    ExpectNoOwnerOfAnotherProgram(shown[0].owner, shown[0].type);
    shown.clear();
  }
  ::SetParent(hwnd, nullptr);
  ::SetWindowLongPtrW(hwnd, GWLP_HWNDPARENT, 0);
}

// How the calendar window goes while a box is open above it.
enum CalendarEnd {
  CALENDAR_DESTROYED,  // the shell takes the desktop window it lives in away
  CALENDAR_CLOSED,     // another program asks it to close
};

// A pop-up panel's layout whose root the parser refuses: the library shows its box while the
// pop-up is made, and the calendar window goes under that box. The pop-up, made and then ended
// inside its own creation, must not be used afterwards by the panel that opened it. Opened by the
// click a user makes on the panel. A close the program does not act on leaves the window and a
// sound pop-up state; one it acts on ends both.
class PopupUnderABox : public MonthView,
                       public testing::WithParamInterface<std::tuple<const wchar_t*, CalendarEnd>> {
 protected:
  static PopupUnderABox*& Current() {
    static PopupUnderABox* current = nullptr;
    return current;
  }
  static int EndCalendarUnderTheBox(HWND, const wchar_t*, const wchar_t*, UINT) {
    PopupUnderABox* test = Current();
    ++test->boxesShown;
    const HWND calendar = test->hwnd;
    if (std::get<1>(test->GetParam()) == CALENDAR_DESTROYED) {
      ::DestroyWindow(calendar);
    } else {
      // The box's own loop would dispatch it.
      ::PostMessageW(calendar, WM_CLOSE, 0, 0);
      quillmeretest::DrainMessages();
    }
    return IDOK;
  }
  int boxesShown = 0;
  HWND hwnd = nullptr;
};

TEST_P(PopupUnderABox, TheCalendarWindowMayGoWhileThePopupIsMade) {
  const wchar_t* const panelName = std::get<0>(GetParam());
  for (const wchar_t* file : {L"calendar\\calendar\\pop_year.kiv", L"calendar\\calendar\\pop_month.kiv"})
    program.Write(file, "<Window size=\"200,200\"><VertiPanel/></Window>");
  hwnd = window->GetHWND();
  ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
  window->GetPaintManager()->InitLayout();
  CControlUI* panel = Find(panelName);
  ASSERT_NE(nullptr, panel);
  const RECT rect = panel->GetRect();
  ASSERT_LT(rect.left, rect.right);
  ASSERT_LT(rect.top, rect.bottom);
  Current() = this;
  const KivLib::SYSTEMMESSAGEBOXFUNC previous = KivLib::SetSystemMessageBox(EndCalendarUnderTheBox);
  const bool clicked = quillmeretest::ClickAt(hwnd, quillmeretest::Centre(rect));
  KivLib::SetSystemMessageBox(previous);
  Current() = nullptr;
  quillmeretest::DrainMessages();
  EXPECT_TRUE(clicked) << "the click would drag the window";
  EXPECT_EQ(1, boxesShown);
  EXPECT_TRUE(ThreadWindows(L"PopupWnd").empty());
  if (::IsWindow(hwnd)) {
    // The window stayed: the panel keeps no pop-up that is gone.
    ASSERT_EQ(CALENDAR_CLOSED, std::get<1>(GetParam()));
    EXPECT_EQ(nullptr, Find(panelName)->GetPopupWindow());
  } else {
    // The window deleted itself once the click had returned.
    window = nullptr;
  }
  if (std::get<1>(GetParam()) == CALENDAR_DESTROYED) {
    EXPECT_FALSE(::IsWindow(hwnd));
  }
}

INSTANTIATE_TEST_SUITE_P(YearAndMonth, PopupUnderABox,
                         testing::Combine(testing::Values(L"CALENDAR_PANEL_YEAR", L"CALENDAR_PANEL_MONTH"),
                                          testing::Values(CALENDAR_DESTROYED, CALENDAR_CLOSED)));

}  // namespace
