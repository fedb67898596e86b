#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kivlib/collection/SelectUI.h"
#include "kivlib/control/ControlUI.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/core/Platform.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/KivAniWnd.h"
#include "quillmere/FrameTestSupport.h"
#include "quillmere/MessagePump.h"
#include "quillmere/SkinTestSupport.h"
#include "quillmere/StepPlayer.h"
#include "quillmere/TimeZoneDialog.h"

namespace {

using KivLib::CControlUI;
using KivLib::CKivWnd;
using KivLib::CSelectUI;
using quillmeretest::Centre;
using quillmeretest::ClickAt;
using quillmeretest::ShownThreadWindow;
using quillmeretest::tagPLAYSTEP;
using quillmeretest::ThreadWindow;

// A window that reads its files from calendar\ beside the test program, as the calendar
// window does, with one panel standing for the clock's frame panel.
class CClockOwner : public CKivWnd {
 public:
  CClockOwner() {
    KivLib::CResourceManager::m_hInstance = ::GetModuleHandleW(nullptr);
    SetResourcePath(KivLib::CResourceManager::GetInstancePath() + L"calendar\\");
  }
  ~CClockOwner() override {
    if (IsWindow()) ::DestroyWindow(GetHWND());
  }
  const wchar_t* GetWindowClass() const override { return L"ClockOwnerTest"; }
  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) override {
    handled = TRUE;
    panel = new KivLib::CPanelUI;
    AttachClientUI(panel);
    return 0;
  }
  CControlUI* panel = nullptr;
};

std::vector<std::wstring> Items(CSelectUI& select) {
  std::vector<std::wstring> items;
  for (int i = 0; i < select.GetSelectableItemCount(); ++i) {
    CControlUI* item = select.GetSelectableItemAt(i);
    items.push_back(std::wstring(item->GetText()) + L"=" + item->GetUserData());
  }
  return items;
}

TEST(TimeZoneList, FillsTheTwentyFiveZonesWestToEast) {
  CClockOwner window;
  ASSERT_NE(nullptr, window.Create(nullptr, L"owner", WS_POPUP, 0, 0, 0, 100, 100));
  auto* select = new CSelectUI;
  static_cast<KivLib::CPanelUI*>(window.panel)->Add(select);
  select->AddItem(L"旧的", L"99");
  ASSERT_TRUE(FillTimeZoneList(select));
  std::vector<std::wstring> expected;
  for (int n = 12; n >= 1; --n)
    expected.push_back(L"西" + std::to_wstring(n) + L"时区=-" + std::to_wstring(n));
  expected.push_back(L"标准时间(格林尼治)=0");
  for (int n = 1; n <= 12; ++n)
    expected.push_back(L"东" + std::to_wstring(n) + L"时区=" + std::to_wstring(n));
  EXPECT_EQ(expected, Items(*select));
  // Filling again replaces the list.
  ASSERT_TRUE(FillTimeZoneList(select));
  EXPECT_EQ(25, select->GetSelectableItemCount());

  EXPECT_FALSE(FillTimeZoneList(window.panel));
  EXPECT_FALSE(FillTimeZoneList(nullptr));
}

// What the test does inside the dialog: the offset the select box is set to first, as the keys or
// the wheel set it ("" clears the selection, null leaves it), the offsets the user then picks from
// the open list one after another, and the button clicked.
struct DialogPlay {
  const wchar_t* choose;
  const wchar_t* button;
  std::vector<const wchar_t*> picks = {};
};

struct DialogSeen {
  bool found = false;
  RECT rect = {};
  HWND owner = nullptr;
  std::wstring preselected;
};

CSelectUI* ZoneSelect(CKivWnd* dialog) {
  CControlUI* control = dialog ? dialog->FindControlFromNameMap(L"SEL_TIMEZONE") : nullptr;
  return control ? static_cast<CSelectUI*>(control->GetInterface(L"Select")) : nullptr;
}

// The user picks the zone of the offset from the list: a click on the select box opens it, a click
// on the item picks it, and the list closes by itself.
std::vector<tagPLAYSTEP> PickSteps(HWND owner, const wchar_t* offset) {
  const std::string zone = kivtest::Narrow(offset);
  return {{"the list opened for " + zone,
           [owner] {
             CKivWnd* dialog = quillmeretest::OwnedDialog(owner);
             CSelectUI* select = ZoneSelect(dialog);
             if (!select) return false;
             if (!ShownThreadWindow(L"SelectListBox")) ClickAt(dialog->GetHWND(), Centre(select->GetRect()));
             return ShownThreadWindow(L"SelectListBox") != nullptr;
           }},
          {"the item " + zone + " clicked",
           [owner, offset] {
             CSelectUI* select = ZoneSelect(quillmeretest::OwnedDialog(owner));
             const HWND list = ShownThreadWindow(L"SelectListBox");
             if (!select || !list) return false;
             RECT view = {};
             ::GetClientRect(list, &view);
             for (int i = 0; i < select->GetSelectableItemCount(); ++i) {
               CControlUI* item = select->GetSelectableItemAt(i);
               if (!item->GetUserData() || std::wstring(item->GetUserData()) != offset) continue;
               // Only an item the list shows whole can be clicked.
               const RECT rect = item->GetRect();
               RECT shown = {};
               if (!::IntersectRect(&shown, &rect, &view) || !::EqualRect(&shown, &rect)) return false;
               return ClickAt(list, Centre(rect));
             }
             return false;
           }},
          {"the list closed after " + zone, [] { return ShownThreadWindow(L"SelectListBox") == nullptr; }}};
}

// The user's part in the dialog the owner opens: what it shows is noted in seen, the choice is
// made and the button clicked.
std::vector<tagPLAYSTEP> DialogSteps(HWND owner, const DialogPlay& play, DialogSeen& seen) {
  const auto look = [play, &seen](CKivWnd* window) {
    const HWND dialog = window->GetHWND();
    seen.found = true;
    ::GetWindowRect(dialog, &seen.rect);
    seen.owner = ::GetWindow(dialog, GW_OWNER);
    CSelectUI* select = ZoneSelect(window);
    if (!select) return;
    const wchar_t* current = select->GetCurSelUserData();
    seen.preselected = current ? current : L"(none)";
    if (play.choose && !play.choose[0])
      select->SelectItem(-1);
    else if (play.choose)
      select->SelectItemWithUserData(play.choose);
  };
  std::vector<tagPLAYSTEP> steps = {
      quillmeretest::InDialog(owner, "the dialog seen and the choice made", look)};
  for (const wchar_t* offset : play.picks)
    for (tagPLAYSTEP& step : PickSteps(owner, offset)) steps.push_back(std::move(step));
  const wchar_t* button = play.button;
  steps.push_back({"the button clicked", [owner, button] {
                     CKivWnd* dialog = quillmeretest::OwnedDialog(owner);
                     CControlUI* control = dialog ? dialog->FindControlFromNameMap(button) : nullptr;
                     return control && ClickAt(dialog->GetHWND(), Centre(control->GetRect()));
                   }});
  return steps;
}

TEST(TimeZoneDialog, ConfirmedChoiceBecomesTheOffset) {
  struct Case {
    const char* what;
    int before;
    DialogPlay play;
    const wchar_t* preselected;
    bool chose;
    int after;
  };
  const Case cases[] = {
      {"west 5 and OK", 8, {L"-5", L"dlgok"}, L"8", true, -5},
      {"Greenwich and OK", 8, {L"0", L"dlgok"}, L"8", true, 0},
      {"a change, then cancel", 8, {L"-5", L"dlgcancel"}, L"8", false, 8},
      {"a change, then the close button", 8, {L"3", L"closewindow"}, L"8", false, 8},
      {"OK without a selection", 3, {L"", L"dlgok"}, L"3", true, 8},
      // OK with the selection untouched is no choice; an item picked from the list is one, the
      // item the dialog opened with too, also after another.
      {"east 5 kept by OK", 5, {nullptr, L"dlgok"}, L"5", false, 5},
      {"east 5 picked from the list and OK", 5, {nullptr, L"dlgok", {L"5"}}, L"5", true, 5},
      {"east 6, then east 5 picked, and OK", 5, {nullptr, L"dlgok", {L"6", L"5"}}, L"5", true, 5},
      {"east 7 picked from the list and OK", 8, {nullptr, L"dlgok", {L"7"}}, L"8", true, 7},
      {"east 5 picked, then cancel", 5, {nullptr, L"dlgcancel", {L"5"}}, L"5", false, 5},
      {"UTC+13 has no item, and OK", 13, {nullptr, L"dlgok"}, L"(none)", false, 13},
      {"UTC+13 has no item, and east 12 with OK", 13, {L"12", L"dlgok"}, L"(none)", true, 12},
  };
  CClockOwner window;
  ASSERT_NE(nullptr, window.Create(nullptr, L"owner", WS_POPUP, 0, 0, 0, 100, 100));
  quillmeretest::DrainMessages();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DialogSeen seen;
    quillmeretest::CStepPlayer player(DialogSteps(window.GetHWND(), c.play, seen));
    int offset = c.before;
    const bool chose = RunTimeZoneDialog(window.panel, offset);
    // A play that gave up has failed the test already; the next row would only wait as long again.
    ASSERT_FALSE(player.GaveUp());
    EXPECT_EQ(c.chose, chose);
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(c.after, offset);
    EXPECT_EQ(c.preselected, seen.preselected);
    EXPECT_EQ(window.GetHWND(), seen.owner);
    EXPECT_EQ(320, seen.rect.right - seen.rect.left);
    EXPECT_EQ(130, seen.rect.bottom - seen.rect.top);
    EXPECT_EQ(nullptr, ThreadWindow(L"KivDialog", window.GetHWND()));
  }
}

// The clock menu's time-zone command on the real calendar window, on 2017-06-19 06:05 UTC.
class ClockTimeZone : public quillmeretest::CalendarWindowTest {
 protected:
  // Runs the clock panel's menu command while the play acts in the dialog; false when the play
  // gave up, which has failed the test already.
  bool ChooseZone(const DialogPlay& play) {
    seen = {};
    quillmeretest::DrainMessages();
    quillmeretest::CStepPlayer player(DialogSteps(window->GetHWND(), play, seen));
    Find(L"CLOCK_FRAME_PANEL")->Notify(KivLib::UINOTIFY_MENUCOMMAND, 0, 11401);
    return !player.GaveUp();
  }
  std::wstring Hours() { return Image(Find(L"HOUR_10")) + L" " + Image(Find(L"HOUR_0")); }
  // Every day cell's text and background, which the month view alone draws.
  std::wstring Month() {
    std::wstring all;
    for (int week = 1; week <= 6; ++week) {
      KivLib::CControlUI* row = FindIn(L"MONTH_DATE_PANEL", (L"week_days_" + std::to_wstring(week)).c_str());
      for (int day = 1; row && day <= 7; ++day) {
        KivLib::CControlUI* cell = row->GetControlByName((L"day_" + std::to_wstring(day)).c_str());
        if (cell) all += std::wstring(cell->GetText()) + L"|" + Image(cell) + L" ";
      }
    }
    return all;
  }
  DialogSeen seen;
};

TEST_F(ClockTimeZone, OnlyAConfirmedChoiceMovesTheClock) {
  ASSERT_TRUE(window->ApplySkin(L"default"));
  CClockFrameManager* clock = window->m_pClockManager;
  ASSERT_NE(nullptr, clock);
  const std::wstring month = Month();
  EXPECT_NE(std::wstring::npos, month.find(L"19|")) << testing::PrintToString(month);
  struct Case {
    const char* what;
    DialogPlay play;
    int offset;
    const wchar_t* hours;
  };
  const Case cases[] = {
      {"cancel after a change", {L"-5", L"dlgcancel"}, 8, L"@num_time:1 @num_time:4"},
      {"the close button after a change", {L"-5", L"closewindow"}, 8, L"@num_time:1 @num_time:4"},
      {"west 5 and OK", {L"-5", L"dlgok"}, -5, L"@num_time:0 @num_time:1"},
      {"OK without a selection", {L"", L"dlgok"}, 8, L"@num_time:1 @num_time:4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = clock->GetZoneOffset();
    ASSERT_TRUE(ChooseZone(c.play));
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(window->GetHWND(), seen.owner);
    EXPECT_EQ(320, seen.rect.right - seen.rect.left);
    EXPECT_EQ(130, seen.rect.bottom - seen.rect.top);
    EXPECT_EQ(std::to_wstring(before), seen.preselected);
    EXPECT_EQ(c.offset, clock->GetZoneOffset());
    EXPECT_EQ(c.hours, Hours());
    // The month view keeps the system's day.
    EXPECT_EQ(month, Month());
  }
}

// The dialog offers the whole hour the system's zone falls in; confirmed as it opened, it leaves
// the clock on the system's own time, 06:05 UTC being 11:35 in UTC+5:30 and 19:05 in UTC+13.
TEST_F(ClockTimeZone, SystemZonesWithoutAnItemOfTheirOwn) {
  const struct {
    LONG bias;
    const wchar_t* preselected;
    const wchar_t* time;
  } zones[] = {{-330, L"5", L"@num_time:1 @num_time:1 @num_time:3 @num_time:5"},
               {-780, L"(none)", L"@num_time:1 @num_time:9 @num_time:0 @num_time:5"}};
  for (const auto& z : zones) {
    SCOPED_TRACE(z.bias);
    quillmeretest::FixedFrameTime::Bias() = z.bias;
    ASSERT_TRUE(window->ApplySkin(L"default"));
    ASSERT_TRUE(ChooseZone({nullptr, L"dlgok"}));
    EXPECT_EQ(z.preselected, seen.preselected);
    EXPECT_TRUE(window->m_pClockManager->ShowsSystemZone());
    EXPECT_EQ(z.time, Hours() + L" " + Image(Find(L"MINUTE_10")) + L" " + Image(Find(L"MINUTE_0")));
  }
}

// The clock's menu and its dialog as the user reaches them, on a calendar window of the frame with
// the fixture's skins: a right click on the clock, 切换时区... clicked, the list opened and an item
// clicked in it, OK clicked. Each calendar window starts on the system's zone.
class ClockZoneFromMenu : public quillmeretest::FrameTest {
 protected:
  ClockZoneFromMenu() : clock_(quillmeretest::Utc(2017, 6, 19, 6, 5, 0, 300)) {}
  void SetUp() override {
    FrameTest::SetUp();
    MakeFrameMainWindow();
    ASSERT_NE(nullptr, Create());
    frame_.m_settings.strLayout = L"calendar.kiv";
  }
  // A calendar window made anew on the fixture's folder in the default skin, at the UTC time with
  // the system's zone of the bias.
  void OpenCalendarAt(const SYSTEMTIME& utc, LONG bias) {
    quillmeretest::FixedFrameTime::Now() = utc;
    quillmeretest::FixedFrameTime::Bias() = bias;
    if (frame_.m_pCalendar) ::DestroyWindow(frame_.m_pCalendar->GetHWND());
    ASSERT_EQ(nullptr, frame_.m_pCalendar);
    auto* window = new CDesktopCalendar(&frame_);
    window->SetLayoutFile(L"calendar.kiv");
    window->SetResourcePath(program_.Calendar().c_str());
    ASSERT_NE(nullptr, window->Create(nullptr, L"calendar", WS_POPUP, 0, 0, 0, 480, 420));
    frame_.m_pCalendar = window;
    ASSERT_TRUE(window->ApplySkin(L"default"));
    quillmeretest::DrainMessages();
  }
  CDesktopCalendar* Calendar() const { return frame_.m_pCalendar; }
  CClockFrameManager* Clock() const { return Calendar() ? Calendar()->m_pClockManager : nullptr; }
  // Right-clicks the clock, clicks 切换时区... and plays the user's part in the dialog; false when
  // the play gave up, which has failed the test already.
  bool ChooseZone(const DialogPlay& play) {
    seen = {};
    quillmeretest::CStepPlayer player(DialogSteps(nullptr, play, seen));
    EXPECT_TRUE(quillmeretest::ChooseFromPanelMenu(Calendar(), L"CLOCK_FRAME_PANEL", L"11401"));
    EXPECT_TRUE(quillmeretest::PumpMessagesUntil(
        kivtest::kEventWaitMs, [&] { return player.Over() && !ThreadWindow(L"KivDialog"); }));
    return !player.GaveUp();
  }
  // The digits the clock shows, as "hhmm", and its day, as "dd".
  std::wstring ClockTime() const { return Digits({L"HOUR_10", L"HOUR_0", L"MINUTE_10", L"MINUTE_0"}); }
  std::wstring ClockDay() const { return Digits({L"DAY_10", L"DAY_0"}, L"HEADER_PANEL_DAY"); }
  std::wstring Digits(std::vector<const wchar_t*> names, const wchar_t* panel = L"HEADER_PANEL_TIME") const {
    CControlUI* within = Calendar() ? Calendar()->GetControlByName(panel) : nullptr;
    std::wstring digits;
    for (const wchar_t* name : names) {
      CControlUI* part = within ? within->GetControlByName(name) : nullptr;
      const std::wstring image = part && part->GetBkImage() ? part->GetBkImage() : L"";
      const size_t colon = image.rfind(L':');
      digits += colon == std::wstring::npos ? L"?" : image.substr(colon + 1);
    }
    return digits;
  }

  quillmeretest::FixedFrameTime clock_;
  quillmeretest::FixtureProgram program_;
  DialogSeen seen;
};

// At 00:10 in a zone off the whole hour, or with a daylight shift of half an hour, the dialog offers
// the whole hour the zone falls in. OK with the selection untouched leaves the clock on the
// system's own time, to the minute; that whole hour picked from the list, also after another
// item, is the user's choice and the clock shows it.
TEST_F(ClockZoneFromMenu, TheWholeHourOfferedIsAChoiceOnlyWhenPicked) {
  const struct {
    const char* what;
    LONG bias;
    SYSTEMTIME utc;  // 00:10 on 1 July in the zone
    const wchar_t* offered;
    std::vector<const wchar_t*> picks;
    const wchar_t* picked;  // the time the whole hour shows
    const wchar_t* day;
  } zones[] = {
      {"UTC+5:30", -330, quillmeretest::Utc(2017, 6, 30, 18, 40), L"5", {L"5"}, L"2340", L"30"},
      {"UTC+5:30, east 6 picked first",
       -330,
       quillmeretest::Utc(2017, 6, 30, 18, 40),
       L"5",
       {L"6", L"5"},
       L"2340",
       L"30"},
      {"UTC+9:30", -570, quillmeretest::Utc(2017, 6, 30, 14, 40), L"9", {L"9"}, L"2340", L"30"},
      {"UTC+5:45", -345, quillmeretest::Utc(2017, 6, 30, 18, 25), L"5", {L"5"}, L"2325", L"30"},
      {"UTC-3:30", 210, quillmeretest::Utc(2017, 7, 1, 3, 40), L"-3", {L"-3"}, L"0040", L"01"},
  };
  for (const auto& zone : zones) {
    SCOPED_TRACE(zone.what);
    OpenCalendarAt(zone.utc, zone.bias);
    ASSERT_EQ(L"0010", ClockTime());
    ASSERT_TRUE(ChooseZone({nullptr, L"dlgok"}));
    EXPECT_EQ(zone.offered, seen.preselected);
    EXPECT_TRUE(Clock()->ShowsSystemZone());
    EXPECT_EQ(L"0010", ClockTime());
    EXPECT_EQ(L"01", ClockDay());

    ASSERT_TRUE(ChooseZone({nullptr, L"dlgok", zone.picks}));
    EXPECT_EQ(zone.offered, seen.preselected);
    EXPECT_FALSE(Clock()->ShowsSystemZone());
    EXPECT_EQ(zone.offered, std::to_wstring(Clock()->GetZoneOffset()));
    EXPECT_EQ(zone.picked, ClockTime());
    EXPECT_EQ(zone.day, ClockDay());
  }
}

// A zone chosen in the dialog is the calendar window's: the clock of another skin shows it, the
// skin picked from the clock's menu or asked for through the control port.
TEST_F(ClockZoneFromMenu, AZoneChosenOutlivesASkinSwitch) {
  OpenCalendarAt(quillmeretest::Utc(2017, 6, 30, 18, 40), -330);
  ASSERT_TRUE(ChooseZone({nullptr, L"dlgok", {L"5"}}));
  ASSERT_EQ(L"2340", ClockTime());
  const HWND window = Calendar()->GetHWND();
  const struct {
    const char* what;
    std::function<bool()> ask;
    const wchar_t* skin;
  } switches[] = {
      {"绿色 in the clock's menu",
       [this] { return quillmeretest::ChooseFromPanelMenu(Calendar(), L"CLOCK_FRAME_PANEL", L"11122"); },
       L"green"},
      {"the port's skin command",
       [this] { return quillmeretest::CommandFromPool(frame_, "/system?cmd=skin&name=default"); },
       L"default"},
  };
  for (const auto& change : switches) {
    SCOPED_TRACE(change.what);
    ASSERT_TRUE(change.ask());
    ASSERT_TRUE(quillmeretest::PumpMessagesUntil(
        kivtest::kEventWaitMs, [&] { return Calendar() && Calendar()->m_strSkinName == change.skin; }));
    // The same window, with a clock made anew for the skin.
    EXPECT_EQ(window, Calendar()->GetHWND());
    EXPECT_FALSE(Clock()->ShowsSystemZone());
    EXPECT_EQ(5, Clock()->GetZoneOffset());
    EXPECT_EQ(L"2340", ClockTime());
  }
}

}  // namespace
