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

// What the test does inside the dialog: the offset to select first ("" clears the selection,
// null leaves it) and the button to press.
struct DialogPlay {
  const wchar_t* choose;
  const wchar_t* button;
};

struct DialogSeen {
  bool found = false;
  RECT rect = {};
  HWND owner = nullptr;
  std::wstring preselected;
};

// The user's part in the dialog the owner opens: what it shows is noted in seen, the choice is
// made and the button pressed.
std::vector<quillmeretest::tagPLAYSTEP> DialogSteps(HWND owner, const DialogPlay& play, DialogSeen& seen) {
  const auto look = [play, &seen](CKivWnd* window) {
    const HWND dialog = window->GetHWND();
    seen.found = true;
    ::GetWindowRect(dialog, &seen.rect);
    seen.owner = ::GetWindow(dialog, GW_OWNER);
    CControlUI* control = window->FindControlFromNameMap(L"SEL_TIMEZONE");
    auto* select = control ? static_cast<CSelectUI*>(control->GetInterface(L"Select")) : nullptr;
    if (!select) return;
    const wchar_t* current = select->GetCurSelUserData();
    seen.preselected = current ? current : L"(none)";
    if (play.choose && !play.choose[0])
      select->SelectItem(-1);
    else if (play.choose)
      select->SelectItemWithUserData(play.choose);
  };
  const auto press = [play](CKivWnd* window) {
    CControlUI* button = window->FindControlFromNameMap(play.button);
    window->GetPaintManager()->SendNotify(button, KivLib::UINOTIFY_CLICK, 0, 0);
  };
  return {quillmeretest::InDialog(owner, "the dialog seen and the choice made", look),
          quillmeretest::InDialog(owner, "the button pressed", press)};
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
      // Confirming what the dialog opened with is no choice.
      {"east 5 kept by OK", 5, {nullptr, L"dlgok"}, L"5", false, 5},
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

}  // namespace
