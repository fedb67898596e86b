/*
 * Checks a calendar button and the popup month grid it opens, from the text the control shows to
 * the day a click commits. The current date comes from a replaceable function, fixed here so that
 * grids and styles are predictable. Tests either build a popup unshown and send click
 * notifications to its parts, or open it through the control with a press. A chosen day travels
 * from cell to popup to calendar, where RecordingCalendar logs what reaches the control while the
 * fixture's notifier logs what reaches the window. Popup handles are kept so that TearDown can
 * destroy leftovers.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "basic/ButtonTestSupport.h"
#include "kivlib/basic/CalendarUI.h"
#include "kivlib/basic/CalendarWndUI.h"
#include "kivlib/basic/LabelUI.h"
#include "kivlib/core/ResourceManager.h"

using namespace KivLib;
using kivtest::Heard;

namespace {

SYSTEMTIME& FakeNow() {
  static SYSTEMTIME now = {};
  return now;
}

SYSTEMTIME FakeToday() { return FakeNow(); }

void SetToday(WORD year, WORD month, WORD day) {
  FakeNow() = {};
  FakeNow().wYear = year;
  FakeNow().wMonth = month;
  FakeNow().wDay = day;
}

// Records every notification that reaches the control itself, its own 612 among them.
class RecordingCalendar : public CCalendarUI {
 public:
  // Logs before passing on, so notifications raised while the base class handles this one come
  // after it in the log.
  bool DoNotify(tagUINOTIFY& notify) override {
    heard.push_back({notify.code, notify.sender, notify.wParam, notify.lParam});
    return CCalendarUI::DoNotify(notify);
  }
  // Returns the first match as a pointer into heard. A further notification may move the vector's
  // storage and leave the pointer dangling, so read it before causing more.
  const Heard* Find(UINT code) const {
    for (const Heard& h : heard)
      if (h.code == code) return &h;
    return nullptr;
  }
  std::vector<Heard> heard;
};

// A missing control or null text reads as empty, so a failed lookup shows up as a wrong comparison
// instead of a crash.
std::wstring Text(const CControlUI* control) {
  return control && control->GetText() ? control->GetText() : L"";
}

std::wstring Style(const CControlUI* control) {
  return control && control->GetStyleName() ? control->GetStyleName() : L"";
}

std::wstring Date(WORD year, WORD month, WORD day) {
  wchar_t text[32];
  ::swprintf(text, 32, L"%d-%02d-%02d", year, month, day);
  return text;
}

std::wstring SelectedDate(const CCalendarWndUI* popup) {
  WORD year = 0, month = 0, day = 0;
  popup->GetCurSelDate(year, month, day);
  return Date(year, month, day);
}

// Library windows of the popup class on this thread.
int CountPopupWindows() {
  struct Search {
    static BOOL CALLBACK Count(HWND hwnd, LPARAM data) {
      wchar_t name[64] = {};
      ::GetClassNameW(hwnd, name, 64);
      // Popups made but not shown are left out. The count travels through the LPARAM because the
      // callback is a plain function without captured state.
      if (::wcscmp(name, L"PopupWnd") == 0 && ::IsWindowVisible(hwnd)) ++*reinterpret_cast<int*>(data);
      return TRUE;
    }
  };
  int count = 0;
  ::EnumThreadWindows(::GetCurrentThreadId(), Search::Count, reinterpret_cast<LPARAM>(&count));
  return count;
}

// A window with a calendar control, "today" fixed at 2024-03-15 and the shipped popup layout
// under resources\ beside the test program.
class Calendar : public kivtest::ControlWindowTest {
 protected:
  void SetUp() override {
    SetToday(2024, 3, 15);
    CCalendarUI::SetTodayFunction(FakeToday);
    kivtest::ControlWindowTest::SetUp();
    Resources()->SetResourcePath(L"resources\\");
  }
  void TearDown() override {
    // Popups still open go first, while the host window exists. Those already closed are skipped
    // by IsWindow, and pumping handles messages still waiting. The today function is shared beyond
    // this fixture, so the fake is taken back for later tests.
    for (HWND popup : popups)
      if (::IsWindow(popup)) ::DestroyWindow(popup);
    kivtest::PumpMessages();
    CCalendarUI::SetTodayFunction(nullptr);
    kivtest::ControlWindowTest::TearDown();
  }

  // A calendar with the attributes applied before its DoInit, as the layout parser does.
  RecordingCalendar* MakeCalendar(std::vector<std::pair<const wchar_t*, const wchar_t*>> attributes = {}) {
    // Child leaves the control uninitialised, so attributes such as initcurdate are known when
    // Init sets the starting text. The rectangle below contains (20, 20), the point ClickOpen
    // presses.
    auto* calendar = Child(new RecordingCalendar);
    for (const auto& attribute : attributes) calendar->SetAttribute(attribute.first, attribute.second);
    calendar->Init();
    SIZE zoom = {};
    UINT style = 0;
    calendar->SetRect(RECT{10, 10, 110, 34}, zoom, style);
    return calendar;
  }
  // A popup made and laid out as the control makes it, but never shown, so that no focus change
  // can close it while a test runs.
  CCalendarWndUI* MakePopup(CControlUI* owner) {
    auto* popup = new CCalendarWndUI(owner, nullptr, nullptr);
    popup->CreatePopupWindow();
    popups.push_back(popup->GetHWND());
    EXPECT_TRUE(popup->IsCreateOK());
    return popup;
  }
  // Opens the control's popup with a click, as a user does.
  CCalendarWndUI* ClickOpen(CCalendarUI* calendar) {
    // The press alone opens the popup; no release is sent. The result is null if none opened, so
    // callers check it before use.
    Send(calendar, UIEVENT_BUTTONDOWN, POINT{20, 20}, 0, UIKEY_LBUTTON);
    CCalendarWndUI* popup = calendar->GetCalendarWnd();
    if (popup) popups.push_back(popup->GetHWND());
    return popup;
  }
  static CControlUI* Named(CCalendarWndUI* popup, const wchar_t* name) {
    CControlUI* root = popup->GetPaintManager()->GetRootControl();
    return root ? root->GetControlByName(name) : nullptr;
  }
  // Grid cell 1 to 42, row by row from Sunday.
  static CControlUI* Cell(CCalendarWndUI* popup, int number) {
    // Day names repeat in each week, so the row is found first. Cell 10 is week_2, day_3: (10 - 1)
    // / 7 + 1 = 2 and (10 - 1) % 7 + 1 = 3.
    wchar_t week[16], day[16];
    ::swprintf(week, 16, L"week_%d", (number - 1) / 7 + 1);
    ::swprintf(day, 16, L"day_%d", (number - 1) % 7 + 1);
    CControlUI* row = Named(popup, week);
    return row ? row->GetControlByName(day) : nullptr;
  }
  // A cell carries its month as an integer in the tag pointer and its year in the user value. The
  // cell must exist; null is not handled here.
  static WORD Month(const CControlUI* cell) { return WORD(reinterpret_cast<UINT_PTR>(cell->GetTagData())); }
  // Hides the base fixture's Click and sends the notification directly, with no mouse input, so it
  // works on popups that are not on screen.
  static void Click(CControlUI* control) { control->Notify(UINOTIFY_CLICK); }

  std::vector<HWND> popups;
};

}  // namespace

// ---- the control ----

TEST_F(Calendar, IsAGroupButtonWithItsOwnClassAndAFixedPopupType) {
  auto* calendar = MakeCalendar();
  EXPECT_TRUE(calendar->IsClassID(57));
  EXPECT_FALSE(calendar->IsClassID(9));
  EXPECT_EQ(calendar->GetClassID(), 57u);
  const wchar_t* expected[] = {L"Calendar", L"GroupButton", L"Button", L"Label", L"Control", nullptr};
  for (int level = 0; level < 6; ++level) EXPECT_STREQ(calendar->GetClass(level), expected[level]) << level;
  EXPECT_EQ(calendar->GetInterface(L"Calendar"), static_cast<void*>(calendar));
  EXPECT_NE(calendar->GetInterface(L"GroupButton"), nullptr);
  // The setter has no effect here: the type stays 3 after a request for 1.
  calendar->SetPopupWindowType(1);
  EXPECT_EQ(calendar->GetPopupWindowType(), 3);
  EXPECT_EQ(calendar->GetPopupWindowAlign(), 9u);
}

TEST_F(Calendar, TheTextIsTodayAfterInitOrWaitsForAWholeDate) {
  EXPECT_EQ(Text(MakeCalendar()), L"2024-03-15");

  // With initcurdate off the text stays empty until year, month and day have been given; two of
  // the three are not enough.
  auto* calendar = MakeCalendar({{L"initcurdate", L"false"}});
  EXPECT_EQ(Text(calendar), L"");
  calendar->SetAttribute(L"year", L"2023");
  calendar->SetAttribute(L"month", L"7");
  EXPECT_EQ(Text(calendar), L"");
  calendar->SetAttribute(L"day", L"9");
  EXPECT_EQ(Text(calendar), L"2023-07-09");
}

TEST_F(Calendar, ZeroPartsTakeTodayAndNegativePartsKeepTheField) {
  auto* calendar = MakeCalendar({{L"initcurdate", L"false"}});
  calendar->SetCalendarDate(2023, 5, 6);
  // Zero takes that part from today, so 2023-05-06 becomes 2024-05-06 and the other two parts
  // stay.
  calendar->SetAttribute(L"year", L"0");
  EXPECT_EQ(Text(calendar), L"2024-05-06");
  calendar->SetText(L"stale");
  // A negative part changes no field but still rewrites the text, which is why the stale text
  // disappears.
  calendar->SetAttribute(L"year", L"-1");
  EXPECT_EQ(Text(calendar), L"2024-05-06");
  calendar->SetCalendarDate(-1, 0, -1);
  EXPECT_EQ(Text(calendar), L"2024-03-06");
}

TEST_F(Calendar, AZeroDayThatTheMonthLacksIsClampedToItsLastDay) {
  SetToday(2024, 3, 31);
  auto* calendar = MakeCalendar();
  // The zero day asks for today's 31, but February 2024 ends at 29. The stored day is read back as
  // well, so the clamp is shown to reach the date and not just the text.
  calendar->SetCalendarDate(2024, 2, 0);
  EXPECT_EQ(Text(calendar), L"2024-02-29");
  WORD year = 0, month = 0, day = 0;
  calendar->GetCalendarDate(year, month, day);
  EXPECT_EQ(day, 29);
}

TEST_F(Calendar, AClosedWindowOfAnotherControlIsNotItsBusiness) {
  auto* calendar = MakeCalendar();
  auto* other = Place(new CButtonUI);
  kivtest::TestWindow foreign;
  foreign.SetOwnerControl(other);
  // Pushed by hand so that a close handled by mistake would show as a cleared state. The foreign
  // window belongs to another button, and the zero wParam further down names no window at all.
  calendar->SetStatus(UISTATE_PUSHED, 0);
  tagUINOTIFY closed = {
      UINOTIFY_WINDOWCLOSED, calendar, 0, {}, reinterpret_cast<WPARAM>(&foreign), 0, nullptr};
  EXPECT_FALSE(calendar->DoNotify(closed));
  EXPECT_TRUE(calendar->IsStatus(UISTATE_PUSHED));
  closed.wParam = 0;
  EXPECT_FALSE(calendar->DoNotify(closed));
}

// ---- buddy and format ----

TEST_F(Calendar, TheBuddyShowsTheSameFormattedText) {
  auto* buddy = Place(new CLabelUI);
  buddy->SetName(L"datebuddy");
  auto* calendar = MakeCalendar({{L"buddydatectrlname", L"datebuddy"}, {L"buddydateformat", L"%d/%d/%d"}});
  calendar->SetCalendarDate(2024, 3, 5);
  EXPECT_EQ(Text(calendar), L"2024/3/5");
  EXPECT_EQ(Text(buddy), L"2024/3/5");
}

// Year, month and day are passed as integers in that order, and a format may use fewer: %x-%X
// gives 7e8-3 from 2024 and 3. Strings, %n, length modifiers, positions, a star, a fourth
// conversion or a cut-off % do not fit those arguments, so the whole format is dropped in favour
// of 2024-03-05. Empty and null formats get the same default.
TEST(CalendarFormat, OnlyUpToThreeIntegerConversionsReachTheFormatter) {
  struct Case {
    const wchar_t* format;
    const wchar_t* text;
  };
  const Case cases[] = {
      {L"%d/%d/%d", L"2024/3/5"},
      {L"%d年%d月%d日", L"2024年3月5日"},
      {L"%04d.%02i.%-3u|", L"2024.03.5  |"},
      {L"%x-%X", L"7e8-3"},
      {L"%%%d", L"%2024"},
      {L"%s%s%n", L"2024-03-05"},
      {L"%d%s", L"2024-03-05"},
      {L"%lld%d", L"2024-03-05"},
      {L"%4$d", L"2024-03-05"},
      {L"%d%d%d%d", L"2024-03-05"},
      {L"%*d", L"2024-03-05"},
      {L"%d%", L"2024-03-05"},
      {L"", L"2024-03-05"},
      {nullptr, L"2024-03-05"},
  };
  for (const Case& c : cases) {
    const CKivString text = CCalendarUI::FormatDate(c.format, 2024, 3, 5);
    EXPECT_STREQ(text.GetData(), c.text) << (c.format ? c.format : L"(null)");
  }
}

TEST_F(Calendar, TheBuddyIsLookedUpAgainAtEveryChange) {
  auto* first = Place(new CLabelUI);
  first->SetName(L"datebuddy");
  auto* calendar = MakeCalendar({{L"buddydatectrlname", L"datebuddy"}});
  EXPECT_EQ(Text(first), L"2024-03-15");
  root->Remove(first, true);
  // No buddy exists at this point, so the change must reach the calendar's own text without one; a
  // pointer kept from before would refer to the removed label. A later label of the same name is
  // found by the next change.
  calendar->SetCalendarDate(2024, 4, 1);
  EXPECT_EQ(Text(calendar), L"2024-04-01");
  auto* second = Place(new CLabelUI);
  second->SetName(L"datebuddy");
  calendar->SetCalendarDate(2024, 4, 2);
  EXPECT_EQ(Text(second), L"2024-04-02");
}

// ---- the popup's layout and opening ----

TEST_F(Calendar, TheShippedLayoutHasEveryNamedPart) {
  CCalendarWndUI* popup = MakePopup(MakeCalendar());
  for (const wchar_t* name : {L"cal_year", L"cal_month", L"btn_preyear", L"btn_premonth", L"btn_nextyear",
                              L"btn_nextmonth", L"btn_today", L"btn_ok"})
    EXPECT_NE(Named(popup, name), nullptr) << name;
  // Six panels of seven days make up the 42 cells that Cell addresses. The four styles checked
  // below are the ones the grid puts on its cells.
  for (int week = 1; week <= 6; ++week) {
    const std::wstring name = L"week_" + std::to_wstring(week);
    CControlUI* row = Named(popup, name.c_str());
    ASSERT_NE(row, nullptr) << week;
    EXPECT_NE(row->GetInterface(L"Panel"), nullptr) << week;
    for (int day = 1; day <= 7; ++day)
      EXPECT_NE(row->GetControlByName((L"day_" + std::to_wstring(day)).c_str()), nullptr) << week << day;
  }
  for (const wchar_t* style : {L"today", L"select", L"date", L"disdate"})
    EXPECT_NE(popup->GetResourceManager()->GetStyle(L"Button", style, false), nullptr) << style;
}

TEST_F(Calendar, AClickOpensOnePopupWithTheControlsDateAndBounds) {
  auto* calendar = MakeCalendar({{L"minyear", L"2024"}, {L"maxyear", L"2025"}, {L"maxmonth", L"6"}});
  calendar->SetCalendarDate(2024, 5, 20);
  CCalendarWndUI* popup = ClickOpen(calendar);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(calendar->GetPopupWindow(), static_cast<CKivWnd*>(popup));
  EXPECT_EQ(CountPopupWindows(), 1);
  EXPECT_EQ(SelectedDate(popup), L"2024-05-20");
  WORD year = 0, month = 0, day = 0;
  popup->GetCalendarMinDate(year, month, day);
  // Missing parts of the lower bound become 1. The missing day of the upper bound becomes 31,
  // without regard to June having 30 days.
  EXPECT_EQ(Date(year, month, day), L"2024-01-01");
  popup->GetCalendarMaxDate(year, month, day);
  EXPECT_EQ(Date(year, month, day), L"2025-06-31");
  EXPECT_TRUE(popup->IsUpdateDateBySelect());
  EXPECT_FALSE(Named(popup, L"btn_ok")->IsVisible());
  EXPECT_EQ(Text(Named(popup, L"btn_today")), L"2024-03-15");
  EXPECT_EQ(Text(Named(popup, L"cal_year")), L"2024");
  EXPECT_EQ(Text(Named(popup, L"cal_month")), L"5");

  // A second click closes the first popup before it opens another. Nothing is pumped here: a
  // test program beside this one may take the focus, which would close the popup.
  const HWND first = popup->GetHWND();
  CCalendarWndUI* second = ClickOpen(calendar);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->GetHWND(), first);
  EXPECT_EQ(calendar->GetCalendarWnd(), second);
  // The first popup's close message is still waiting, and it is marked as a cancel rather than a
  // choice.
  EXPECT_EQ(kivtest::TakeCloseMessages(first), std::vector<WPARAM>{UICLOSE_CANCEL});
}

TEST_F(Calendar, WithoutUpdateBySelectThePopupShowsItsOKButton) {
  auto* calendar = MakeCalendar({{L"updatebyselect", L"false"}});
  CCalendarWndUI* popup = ClickOpen(calendar);
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(popup->IsUpdateDateBySelect());
  EXPECT_TRUE(Named(popup, L"btn_ok")->IsVisible());
}

// ---- the grid ----

TEST_F(Calendar, TheGridOfMarch2024) {
  CCalendarWndUI* popup = MakePopup(MakeCalendar());
  popup->InitCalendarDate(2024, 3, 5);
  // 1 March 2024 is a Friday, so cell 1 is Sunday 25 February and cell 42 is 6 April. Days of the
  // neighbouring months get the disdate style.
  CControlUI* first = Cell(popup, 1);
  EXPECT_EQ(Text(first), L"25");
  EXPECT_EQ(first->GetUserValue(), 2024);
  EXPECT_EQ(Month(first), 2);
  EXPECT_EQ(Style(first), L"disdate");
  EXPECT_EQ(Text(Cell(popup, 42)), L"6");
  EXPECT_EQ(Month(Cell(popup, 42)), 4);
  EXPECT_EQ(Style(Cell(popup, 42)), L"disdate");
  // 1 March is cell 6.
  for (int day = 1; day <= 31; ++day) {
    CControlUI* cell = Cell(popup, day + 5);
    ASSERT_EQ(Text(cell), std::to_wstring(day));
    EXPECT_EQ(Month(cell), 3);
    const wchar_t* style = day == 5 ? L"select" : day == 15 ? L"today" : L"date";
    EXPECT_EQ(Style(cell), style) << day;
  }
  EXPECT_EQ(popup->GetSelectedCell(), Cell(popup, 10));
}

TEST_F(Calendar, TheGridClampsTheDayAndReachesBefore1970) {
  CCalendarWndUI* popup = MakePopup(MakeCalendar());
  popup->InitCalendarDate(2024, 2, 31);
  EXPECT_EQ(SelectedDate(popup), L"2024-02-29");
  EXPECT_EQ(Text(popup->GetSelectedCell()), L"29");

  // March 1950 starts on a Wednesday: 26 February to 8 April.
  popup->InitCalendarDate(1950, 3, 1);
  EXPECT_EQ(Text(Cell(popup, 1)), L"26");
  EXPECT_EQ(Text(Cell(popup, 42)), L"8");
  EXPECT_EQ(Cell(popup, 42)->GetUserValue(), 1950);
  EXPECT_EQ(Month(Cell(popup, 42)), 4);
  EXPECT_EQ(Text(Named(popup, L"cal_year")), L"1950");

  // 1 September 1901 is a Sunday, so the grid starts a week earlier.
  popup->InitCalendarDate(1901, 9, 1);
  EXPECT_EQ(Text(Cell(popup, 1)), L"25");
  EXPECT_EQ(Month(Cell(popup, 1)), 8);
  EXPECT_EQ(Cell(popup, 1)->GetUserValue(), 1901);
  EXPECT_EQ(Text(Cell(popup, 8)), L"1");
}

TEST_F(Calendar, BoundsWithZeroPartsAreFilledInAndDisableTheCellsOutside) {
  CCalendarWndUI* popup = MakePopup(MakeCalendar());
  popup->SetCalendarMinDate(2024, 0, 0);
  popup->InitCalendarDate(2024, 1, 10);
  WORD year = 0, month = 0, day = 0;
  popup->GetCalendarMinDate(year, month, day);
  EXPECT_EQ(Date(year, month, day), L"2024-01-01");
  EXPECT_EQ(Text(Cell(popup, 1)), L"31");
  // The bound is inclusive: 31 December 2023 in cell 1 is disabled, while 1 January in cell 2 is
  // enabled.
  EXPECT_FALSE(Cell(popup, 1)->IsEnabled());
  EXPECT_TRUE(Cell(popup, 2)->IsEnabled());

  CCalendarWndUI* bounded = MakePopup(MakeCalendar());
  bounded->SetCalendarMaxDate(2024, 2, 0);
  bounded->InitCalendarDate(2024, 2, 10);
  bounded->GetCalendarMaxDate(year, month, day);
  // The open day becomes 31 even for February, which still separates the two months: 29 February
  // is enabled and 1 March is not.
  EXPECT_EQ(Date(year, month, day), L"2024-02-31");
  // February 2024 starts on a Thursday: 29 February is cell 33, 1 March cell 34.
  EXPECT_EQ(Text(Cell(bounded, 33)), L"29");
  EXPECT_TRUE(Cell(bounded, 33)->IsEnabled());
  EXPECT_EQ(Text(Cell(bounded, 34)), L"1");
  EXPECT_FALSE(Cell(bounded, 34)->IsEnabled());
}

// ---- clicks in the popup ----

TEST_F(Calendar, PagingByMonthAndYear) {
  CCalendarWndUI* popup = MakePopup(MakeCalendar());
  popup->InitCalendarDate(2024, 1, 20);
  Click(Named(popup, L"btn_premonth"));
  EXPECT_EQ(SelectedDate(popup), L"2023-12-20");
  EXPECT_EQ(Text(Named(popup, L"cal_month")), L"12");
  Click(Named(popup, L"btn_nextmonth"));
  EXPECT_EQ(SelectedDate(popup), L"2024-01-20");

  popup->InitCalendarDate(2024, 2, 29);
  Click(Named(popup, L"btn_preyear"));
  // 29 February is cut to 28 in 2023 and stays 28 on the way back, so paging there and back need
  // not return to the same day.
  EXPECT_EQ(SelectedDate(popup), L"2023-02-28");
  EXPECT_EQ(Text(popup->GetSelectedCell()), L"28");
  Click(Named(popup, L"btn_nextyear"));
  EXPECT_EQ(SelectedDate(popup), L"2024-02-28");
}

TEST_F(Calendar, TheTodayButtonMovesOnlyFromAnotherMonth) {
  CCalendarWndUI* popup = MakePopup(MakeCalendar());
  popup->InitCalendarDate(2024, 3, 5);
  CControlUI* selected = popup->GetSelectedCell();
  // Within the current month the button leaves both the date and the selected cell alone: the 5th
  // stays selected although today is the 15th.
  Click(Named(popup, L"btn_today"));
  EXPECT_EQ(SelectedDate(popup), L"2024-03-05");
  EXPECT_EQ(popup->GetSelectedCell(), selected);

  popup->InitCalendarDate(2023, 11, 5);
  Click(Named(popup, L"btn_today"));
  EXPECT_EQ(SelectedDate(popup), L"2024-03-15");
  EXPECT_EQ(Style(popup->GetSelectedCell()), L"today");
}

TEST_F(Calendar, TodaysCellKeepsItsStyleWhileSelected) {
  CCalendarWndUI* popup = MakePopup(MakeCalendar());
  popup->InitCalendarDate(2024, 3, 5);
  CControlUI* fifth = Cell(popup, 10);
  CControlUI* today = Cell(popup, 20);
  CControlUI* sixteenth = Cell(popup, 21);
  Click(today);
  EXPECT_EQ(popup->GetSelectedCell(), today);
  // The today style wins over select, so choosing that cell leaves its look alone, while the cell
  // losing the selection goes back to date.
  EXPECT_EQ(Style(today), L"today");
  EXPECT_EQ(Style(fifth), L"date");
  Click(sixteenth);
  EXPECT_EQ(Style(sixteenth), L"select");
  EXPECT_EQ(Style(today), L"today");
  EXPECT_EQ(SelectedDate(popup), L"2024-03-16");
}

TEST_F(Calendar, CloseOnSelectCommitsAGreyDayWithItsOwnMonth) {
  auto* calendar = MakeCalendar();
  calendar->SetCalendarDate(2024, 3, 5);
  CCalendarWndUI* popup = ClickOpen(calendar);
  ASSERT_NE(popup, nullptr);
  // Read now because the click closes the popup, after which its pointer must not be used. The
  // logs are cleared next so that they hold just what the click causes.
  const HWND hwnd = popup->GetHWND();
  calendar->heard.clear();
  notifier.heard.clear();
  Click(Cell(popup, 42));

  const Heard* chosen = calendar->Find(UINOTIFY_CALENDARDATESELECT);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->wParam, reinterpret_cast<WPARAM>(popup));
  EXPECT_EQ(chosen->lParam, 6);
  EXPECT_EQ(Text(calendar), L"2024-04-06");
  WORD year = 0, month = 0, day = 0;
  calendar->GetCalendarDate(year, month, day);
  EXPECT_EQ(Date(year, month, day), L"2024-04-06");
  // The window hears of the new value and nothing else from this click; the choice and the close
  // are seen by the control.
  EXPECT_EQ(notifier.Codes(), std::vector<UINT>{UINOTIFY_VALUECHANGED});
  const Heard* closed = calendar->Find(UINOTIFY_WINDOWCLOSED);
  ASSERT_NE(closed, nullptr);
  EXPECT_EQ(closed->lParam, LPARAM(UICLOSE_SELF));
  // Both pointers lie in the same log, so their distances from its start give the order: the date
  // is delivered before the popup reports its end.
  EXPECT_GT(closed - &calendar->heard[0], chosen - &calendar->heard[0]);
  EXPECT_EQ(calendar->GetPopupWindow(), nullptr);
  EXPECT_EQ(calendar->GetCalendarWnd(), nullptr);
  kivtest::PumpMessages();
  EXPECT_FALSE(::IsWindow(hwnd));
}

TEST_F(Calendar, WithoutCloseOnSelectAGreyDayPagesAndOKCommits) {
  auto* calendar = MakeCalendar({{L"updatebyselect", L"false"}});
  calendar->SetCalendarDate(2024, 3, 5);
  CCalendarWndUI* popup = ClickOpen(calendar);
  ASSERT_NE(popup, nullptr);
  Click(Cell(popup, 42));
  // The grey 6 April moves the grid one month on but keeps the selected day 5. Nothing is
  // committed until OK is clicked.
  EXPECT_EQ(SelectedDate(popup), L"2024-04-05");
  EXPECT_EQ(calendar->Find(UINOTIFY_CALENDARDATESELECT), nullptr);
  // April 2024 starts on a Monday: 10 April is cell 11.
  ASSERT_EQ(Text(Cell(popup, 11)), L"10");
  Click(Cell(popup, 11));
  EXPECT_EQ(calendar->Find(UINOTIFY_CALENDARDATESELECT), nullptr);
  Click(Named(popup, L"btn_ok"));
  const Heard* chosen = calendar->Find(UINOTIFY_CALENDARDATESELECT);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->lParam, 10);
  EXPECT_EQ(Text(calendar), L"2024-04-10");
}

TEST_F(Calendar, AControlDeletedWhileItsPopupIsOpenTakesThePopupWithIt) {
  auto* calendar = MakeCalendar();
  CCalendarWndUI* popup = ClickOpen(calendar);
  ASSERT_NE(popup, nullptr);
  // Kept as a plain handle, since neither the control nor the popup may be touched after the
  // removal.
  const HWND hwnd = popup->GetHWND();
  root->Remove(calendar, true);
  kivtest::PumpMessages();
  EXPECT_FALSE(::IsWindow(hwnd));
}

// The popup's layout has a root the parser refuses, so the library's box opens while the popup is
// made; the window hosting the calendar is destroyed under the box, which ends the popup inside
// its own creation. The calendar must not use the popup afterwards. Opened by the user's click.
TEST_F(Calendar, ThePopupMayEndWhileABoxFromItsLayoutIsOpen) {
  kivtest::ScratchFolder folder;
  const std::wstring layout = WrongRootLayout(folder);
  // The click arrives as mouse messages to the window and has to be routed to the calendar, so the
  // root needs a rectangle around (20, 20) as well.
  root->SetRect(RECT{0, 0, 200, 100});
  auto* calendar = MakeCalendar({{L"calendarlayoutfile", layout.c_str()}});
  EXPECT_EQ(ClickWhileBoxesDestroyTheWindow(POINT{20, 20}), 1);
  kivtest::PumpMessages();
  EXPECT_FALSE(window.IsWindow());
  EXPECT_EQ(calendar->GetPopupWindow(), nullptr);
  EXPECT_EQ(calendar->GetCalendarWnd(), nullptr);
}
