/*
 * Applies skins to a calendar window and checks what each leaves behind: the back alpha, the skin
 * name, the layout file in each frame panel, and the clock and month managers. The tests on Skins
 * write their own ini files into a program folder, while those on ShippedSkins open a window on
 * the files the build lays out. The expected digits and dates depend on a fixed frame time, 06:05
 * UTC on 19 June 2017. ApplySkin replaces the managers, so a test must fetch m_pClockManager and
 * m_pCalendarManager again after each successful call.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "kivlib/window/KivBitmap.h"
#include "quillmere/BuiltProgram.h"
#include "quillmere/ShippedProgram.h"
#include "quillmere/SkinTestSupport.h"

namespace {

using KivLib::CControlUI;
using KivLib::CFramePanelUI;
using quillmeretest::CalendarWindowTest;
using quillmeretest::FixedFrameTime;

// A missing control, a control that is no frame panel and a panel without a source file all give
// an empty string, so a failed lookup shows up as a failed comparison and not as a crash.
std::wstring SourceOf(CControlUI* panel) {
  auto* frame = panel ? static_cast<CFramePanelUI*>(panel->GetInterface(L"FramePanel")) : nullptr;
  return frame && frame->GetSourceFile() ? frame->GetSourceFile() : L"";
}

// Paths are compared by their tail because the folder before it depends on where the test runs.
// The size check must come first: with a shorter text the unsigned subtraction would wrap round
// and compare() would throw.
bool EndsWith(const std::wstring& text, const std::wstring& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class Skins : public CalendarWindowTest {
 protected:
  BYTE Alpha() { return window->GetPaintManager()->GetBackAlpha(); }
};

TEST_F(Skins, DefaultSkinSetsTheWindowAndLoadsBothPanels) {
  ASSERT_TRUE(window->ApplySkin(L"default"));
  EXPECT_EQ(228, Alpha());
  EXPECT_EQ(L"default", std::wstring(window->m_strSkinName));
  EXPECT_TRUE(EndsWith(SourceOf(Find(L"CLOCK_FRAME_PANEL")), L"calendar\\clock\\default\\skin.xml"));
  EXPECT_TRUE(EndsWith(SourceOf(Find(L"CALENDAR_FRAME_PANEL")), L"calendar\\calendar\\skin.xml"));
  EXPECT_EQ(nullptr, Find(L"LAYOUT_DIGIT"));
  ASSERT_NE(nullptr, window->m_pClockManager);
  ASSERT_NE(nullptr, window->m_pCalendarManager);
  // The manager must hold the very control that lives in the window, so the pointers are compared
  // and not the names.
  EXPECT_EQ(Find(L"CLOCK_FRAME_PANEL"), window->m_pClockManager->GetFramePanel());
}

TEST_F(Skins, SwitchingMakesNewManagersAndRebuildsTheMonth) {
  ASSERT_TRUE(window->ApplySkin(L"default"));
  // The zone and the month are both moved off their starting values, so that after the switch the
  // test can tell what was kept (zone 3) from what was reset (January 2000).
  window->m_pClockManager->SetZoneOffset(3);
  window->m_pCalendarManager->ShowMonth(2000, 1, 1);
  ASSERT_TRUE(window->ApplySkin(L"green"));
  EXPECT_EQ(192, Alpha());
  EXPECT_EQ(L"green", std::wstring(window->m_strSkinName));
  // New managers start again from today's month; the clock keeps the zone the user chose, which
  // is the window's.
  EXPECT_FALSE(window->m_pClockManager->ShowsSystemZone());
  EXPECT_EQ(3, window->m_pClockManager->GetZoneOffset());
  EXPECT_EQ(2017, window->m_pCalendarManager->GetShownYear());
  // The grid for June 2017 begins on Sunday 28 May, so the fourth week begins on 18 June and its
  // second day is Monday the 19th, the fixed today.
  EXPECT_STREQ(L"today", FindIn(L"week_days_4", L"day_2")->GetStyleName());
  EXPECT_TRUE(EndsWith(SourceOf(Find(L"CLOCK_FRAME_PANEL")), L"calendar\\clock\\green\\skin.xml"));
  EXPECT_NE(nullptr, Find(L"HEADER_PANEL_TIME_SECOND"));
}

// A skin without a clock in between leaves no clock to hold the zone the user chose: the window
// holds it, and the clock of the next skin shows it.
TEST_F(Skins, AChosenZoneOutlivesASkinWithoutAClock) {
  // No [clock] section at all: this is what makes the clock manager null below.
  program.Write(
      L"calendar\\skin\\noclock.ini",
      "[window]\r\nbackalpha=200\r\n[calendar]\r\nframepanel=CALENDAR_FRAME_PANEL\r\npath=calendar\\\r\n");
  ASSERT_TRUE(window->ApplySkin(L"default"));
  // Makes sure the window starts without a chosen zone, so the -5 found at the end can come from
  // nothing but the next line.
  ASSERT_TRUE(window->m_pClockManager->ShowsSystemZone());
  window->m_pClockManager->SetZoneOffset(-5);
  ASSERT_TRUE(window->ApplySkin(L"noclock"));
  EXPECT_EQ(nullptr, window->m_pClockManager);
  ASSERT_TRUE(window->ApplySkin(L"green"));
  ASSERT_NE(nullptr, window->m_pClockManager);
  EXPECT_FALSE(window->m_pClockManager->ShowsSystemZone());
  EXPECT_EQ(-5, window->m_pClockManager->GetZoneOffset());
  // 06:05 UTC in UTC-5.
  EXPECT_STREQ(L"@num_digital:0", FindIn(L"HEADER_PANEL_TIME_HOUR", L"HOUR_10")->GetBkImage());
  // 6 - 5 = 1, so the hour reads 01: HOUR_10 holds the tens and HOUR_0 the units.
  EXPECT_STREQ(L"@num_digital:1", FindIn(L"HEADER_PANEL_TIME_HOUR", L"HOUR_0")->GetBkImage());
}

TEST_F(Skins, NamesThatCouldLeaveTheSkinFolderAreRefused) {
  // A file one folder up that "..\evil" would reach.
  program.Write(L"calendar\\evil.ini", "[window]\r\nbackalpha=1\r\n");
  // This file exists, so "x.y" has to be refused for its dot and not for want of a file. The
  // alphas 1 and 2 differ from 228 and would give away a file that was read.
  program.Write(L"calendar\\skin\\x.y.ini", "[window]\r\nbackalpha=2\r\n");
  ASSERT_TRUE(window->ApplySkin(L"default"));
  // Kept to show that a refused name leaves the same two managers in place, not new ones that look
  // alike.
  CClockFrameManager* clock = window->m_pClockManager;
  CCalendarFrameManager* month = window->m_pCalendarManager;
  // "..\skin\default" leads back to a real skin and is still refused. "nosuch" is well formed but
  // has no file, and the long name has 33 characters, one more than allowed.
  const wchar_t* const refused[] = {
      L"..\\evil", L"..\\skin\\default", L"a/b", L"x.y", L"", L"nosuch", L"abcdefghijklmnopqrstuvwxyz0123456",
      L"默认"};
  for (const wchar_t* name : refused) {
    EXPECT_FALSE(window->ApplySkin(name)) << testing::PrintToString(std::wstring(name));
    EXPECT_EQ(L"default", std::wstring(window->m_strSkinName));
    EXPECT_EQ(clock, window->m_pClockManager);
    EXPECT_EQ(month, window->m_pCalendarManager);
    EXPECT_EQ(228, Alpha());
  }
  // Null stands outside the loop because the loop's failure message builds a wstring from the
  // name, which null does not allow.
  EXPECT_FALSE(window->ApplySkin(nullptr));
  // Letters of any case, digits, '_' and '-', up to 32 of them.
  program.WriteSkin(L"Skin_2-b_abcdefghijklmnopqrstuvw", "100", "clock\\green\\");
  EXPECT_TRUE(window->ApplySkin(L"Skin_2-b_abcdefghijklmnopqrstuvw"));
  EXPECT_EQ(100, Alpha());
  // The capital D does not keep the skin from being found: the alpha goes from 100 back to 228.
  EXPECT_TRUE(window->ApplySkin(L"Default"));
  EXPECT_EQ(228, Alpha());
}

// Windows opens a device for these names in any folder and with any extension; a skin of such a
// name would read the device on the window's thread.
TEST(SkinNames, DeviceNamesAreNoSkinNames) {
  // The true rows lie just beside the reserved names: COM0 and COM10 are outside COM1 to COM9, LPT
  // has no digit, and "console" merely begins with a device name.
  const struct {
    const wchar_t* name;
    bool skin;
  } cases[] = {
      {L"NUL", false},      {L"nul", false},      {L"Con", false},  {L"PRN", false},  {L"aux", false},
      {L"COM1", false},     {L"com9", false},     {L"LPT1", false}, {L"lpt9", false}, {L"nul.ini", false},
      {L"COM1.txt", false}, {L"COM0", true},      {L"COM10", true}, {L"LPT", true},   {L"NULL", true},
      {L"console", true},   {L"auxiliary", true}, {L"green", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.skin, IsSkinName(c.name)) << testing::PrintToString(std::wstring(c.name));
}

TEST_F(Skins, KeysAreReadWithoutRegardToCase) {
  // The last two lines, a key nobody knows and a key without a value, must not stop the skin from
  // loading.
  program.Write(
      L"calendar\\skin\\upper.ini",
      "[window]\r\nbackalpha=77\r\n[clock]\r\nFramePanel=CLOCK_FRAME_PANEL\r\nPATH=clock\\green\\\r\n"
      "unknown=1\r\nempty=\r\n");
  ASSERT_TRUE(window->ApplySkin(L"upper"));
  EXPECT_EQ(77, Alpha());
  ASSERT_NE(nullptr, window->m_pClockManager);
  EXPECT_EQ(nullptr, window->m_pCalendarManager);
  EXPECT_TRUE(EndsWith(SourceOf(Find(L"CLOCK_FRAME_PANEL")), L"calendar\\clock\\green\\skin.xml"));
  EXPECT_TRUE(window->m_pClockManager->IsSecondShown());
}

TEST_F(Skins, AClockPanelThatIsNotFoundLeavesNoManagerReacting) {
  ASSERT_TRUE(window->ApplySkin(L"default"));
  // Drops the timers recorded while the default skin was applied, so that the check below sees
  // those of the second skin alone.
  FixedFrameTime::Timers().clear();
  program.Write(L"calendar\\skin\\xyz.ini",
                "[window]\r\nbackalpha=228\r\n[clock]\r\nframepanel=XYZ\r\npath=clock\\default\\\r\n");
  // A panel name that matches nothing is no failure of the skin: the call succeeds and the clock
  // manager exists, but without a panel and without a timer.
  ASSERT_TRUE(window->ApplySkin(L"xyz"));
  ASSERT_NE(nullptr, window->m_pClockManager);
  EXPECT_EQ(nullptr, window->m_pClockManager->GetFramePanel());
  EXPECT_TRUE(FixedFrameTime::Timers().empty());
  // The freed managers' delegates are gone from both panels: a menu command reaches nobody.
  for (const wchar_t* name : {L"CLOCK_FRAME_PANEL", L"CALENDAR_FRAME_PANEL"}) {
    CControlUI* panel = Find(name);
    EXPECT_FALSE(panel->OnUINotify) << testing::PrintToString(std::wstring(name));
    EXPECT_FALSE(panel->Notify(KivLib::UINOTIFY_MENUCOMMAND, 0, 11112));
  }
  EXPECT_TRUE(window->commands.empty());
  // The clock panel keeps what the default skin loaded into it; the tick finds no clock panel.
  EXPECT_NE(nullptr, Find(L"HEADER_PANEL_DATE"));
  // The tick is called by hand, as no timer was started; it has to cope with a null panel and
  // return 0.
  BOOL handled = TRUE;
  EXPECT_EQ(0, window->m_pClockManager->ClockTick(WM_TIMER, TIMER_CLOCK, 0, handled));
}

TEST_F(Skins, AFrameFileThatCannotBeUsedLeavesThePanelEmpty) {
  // Well-formed XML with a root that is no usable layout. The skin as a whole still applies; just
  // this panel stays without children and without a source.
  program.Write(L"calendar\\calendar\\skin.xml", "<VerOzo/>");
  ASSERT_TRUE(window->ApplySkin(L"default"));
  EXPECT_EQ(0, static_cast<CFramePanelUI*>(Find(L"CALENDAR_FRAME_PANEL"))->GetControlCount());
  EXPECT_EQ(L"", SourceOf(Find(L"CALENDAR_FRAME_PANEL")));
  kivtest::RecordSystemBoxes::Boxes().clear();
}

// The shipped files as the build lays them out beside Quillmere.exe.
class ShippedSkins : public testing::Test {
 protected:
  // The constructor runs before SetUp, so the time is already fixed when the window is created.
  ShippedSkins() : clock(quillmeretest::Utc(2017, 6, 19, 6, 5, 0, 300)) {}
  void SetUp() override {
    // The program loads it at its start; every blend goes through it.
    ::LoadLibraryW(L"msimg32.dll");
    window = new quillmeretest::TestCalendar;
    // The path has to be set before Create, which needs it to find the window's layout; the check
    // on GetClientUI shows that the layout was loaded.
    window->SetResourcePath((quillmeretest::BuiltProgramFolder() + L"calendar\\").c_str());
    ASSERT_NE(nullptr, window->Create(nullptr, L"calendar", WS_POPUP, 0, 0, 0, 480, 420));
    ASSERT_NE(nullptr, window->GetClientUI());
  }
  void TearDown() override {
    ::DestroyWindow(window->GetHWND());
    // Handles what the destruction left in the queue, so that no message of this window runs
    // during the next test.
    quillmeretest::PumpPending();
  }
  // Every week cell uses the same names inside, so the cell is picked by its position in the outer
  // panel, counted from 0, and the name is then looked up within that cell. If any step finds
  // nothing the result is empty.
  std::wstring Image(const wchar_t* outer, const wchar_t* name, int nth = 0) {
    CControlUI* parent = window->GetControlByName(outer);
    KivLib::CPanelUI* panel =
        parent ? static_cast<KivLib::CPanelUI*>(parent->GetInterface(L"Panel")) : nullptr;
    if (!panel) return L"";
    CControlUI* cell = panel->GetControlAt(nth, false);
    CControlUI* found = cell ? cell->GetControlByName(name) : nullptr;
    return found && found->GetBkImage() ? found->GetBkImage() : L"";
  }

  FixedFrameTime clock;
  quillmeretest::TestCalendar* window = nullptr;
};

TEST_F(ShippedSkins, MonthAndClockOfTheShippedDefaultSkin) {
  ASSERT_TRUE(window->ApplySkin(L"default"));
  EXPECT_EQ(228, window->GetPaintManager()->GetBackAlpha());
  // Maps an image text, as GetBkImage returns it, to the characters that image shows, so the
  // checks can be written in what the user reads.
  const std::map<std::wstring, std::wstring> month = quillmeretest::ShippedImageTexts(L"calendar\\");
  // The 19th, 21st and 24th of June 2017: third row's Monday, Wednesday and Saturday.
  EXPECT_EQ(L"廿五", month.at(Image(L"week_panel_4", L"date_text", 1)));
  // By the lunar count this day would be 廿七, two after the 19th's 廿五; the solar term is shown in
  // its place.
  EXPECT_EQ(L"夏至", month.at(Image(L"week_panel_4", L"date_text", 3)));
  // The first day of a lunar month shows the name of the month instead of 初一.
  EXPECT_EQ(L"六月", month.at(Image(L"week_panel_4", L"date_text", 6)));
  // These names count from 1, unlike the index given to Image: Monday is day_2 here and 1 there.
  CControlUI* today = window->GetControlByName(L"week_days_4")->GetControlByName(L"day_2");
  EXPECT_STREQ(L"20170619", today->GetUserData());
  EXPECT_STREQ(L"today", today->GetStyleName());
  const std::map<std::wstring, std::wstring> clockTexts =
      quillmeretest::ShippedImageTexts(L"clock\\default\\");
  CControlUI* lunarDay = window->GetControlByName(L"HEADER_PANEL_LUNAR_DAY");
  ASSERT_NE(nullptr, lunarDay);
  // The lunar day 廿五 is made of two images, one for each character.
  EXPECT_EQ(L"廿", clockTexts.at(lunarDay->GetControlByName(L"DAY_10")->GetBkImage()));
  EXPECT_EQ(L"五", clockTexts.at(lunarDay->GetControlByName(L"DAY_0")->GetBkImage()));
  EXPECT_EQ(L"丁", clockTexts.at(window->GetControlByName(L"YEAR_TG")->GetBkImage()));
  EXPECT_EQ(L"星期一", clockTexts.at(window->GetControlByName(L"WEEK_DAY")->GetBkImage()));
}

TEST_F(ShippedSkins, AClockTickRepaintsWhatChangedExactlyAsAFullRepaintWould) {
  ::ShowWindow(window->GetHWND(), SW_SHOWNOACTIVATE);
  KivLib::CPaintManager* manager = window->GetPaintManager();
  const auto rectOf = [this](const wchar_t* outer, const wchar_t* name) {
    CControlUI* panel = window->GetControlByName(outer);
    CControlUI* control = panel ? panel->GetControlByName(name) : nullptr;
    return control ? control->GetRect() : RECT();
  };
  // UnionRect ignores empty rectangles, so the empty start adds nothing. The result is the
  // bounding box: {0,0,10,10} and {20,0,30,10} give {0,0,30,10}, gap included.
  const auto joined = [](std::initializer_list<RECT> rects) {
    RECT all = {};
    for (const RECT& rect : rects) ::UnionRect(&all, &all, &rect);
    return all;
  };
  const auto picture = [this] {
    KivLib::CKivBitmap bitmap;
    EXPECT_TRUE(window->GetWindowBitmap(&bitmap, false));
    const DWORD* bits = reinterpret_cast<const DWORD*>(bitmap.GetBits());
    // The pixels are copied out because the bitmap ends with this lambda, and two pictures have to
    // be compared later.
    return bits ? std::vector<DWORD>(bits, bits + size_t(bitmap.GetWidth()) * size_t(bitmap.GetHeight()))
                : std::vector<DWORD>();
  };
  const wchar_t* const minute = L"HEADER_PANEL_TIME_MINUTE";
  const wchar_t* const second = L"HEADER_PANEL_TIME_SECOND";
  for (const wchar_t* skin : {L"default", L"green"}) {
    // 14:05:59.3 in the zone; the tick comes at 14:06:00.8, when the colon blinks off and a
    // minute digit and both second digits change.
    FixedFrameTime::Now() = quillmeretest::Utc(2017, 6, 19, 6, 5, 59, 300);
    ASSERT_TRUE(window->ApplySkin(skin));
    // Marks the whole window, so that the first picture is complete and leaves nothing pending to
    // mix with the tick's own area.
    ASSERT_TRUE(manager->Invalidate());
    const std::vector<DWORD> before = picture();
    FixedFrameTime::Now() = quillmeretest::Utc(2017, 6, 19, 6, 6, 0, 800);
    // The window's timer, as the system delivers it: the month view looks at its day too.
    ::SendMessageW(window->GetHWND(), WM_TIMER, TIMER_CLOCK, 0);
    // The minute goes from 05 to 06, so its tens digit stays out. With seconds shown, 59 to 00
    // changes both second digits; without them the colon is what changes beside the minute.
    const RECT expected =
        window->m_pClockManager->IsSecondShown()
            ? joined({rectOf(minute, L"MINUTE_0"), rectOf(second, L"SECOND_10"), rectOf(second, L"SECOND_0")})
            : joined({rectOf(minute, L"MINUTE_COLON"), rectOf(minute, L"MINUTE_0")});
    // Must be read before picture() is called again, since taking the picture uses up the pending
    // area. The marker check below relies on that too.
    const RECT repainted = manager->GetInvalidateRect();
    EXPECT_TRUE(::EqualRect(&expected, &repainted)) << kivtest::Narrow(skin);
    const std::vector<DWORD> ticked = picture();
    // Without this, a tick that drew nothing new could go unnoticed in the pixel comparison.
    EXPECT_NE(before, ticked) << kivtest::Narrow(skin);
    // A tick that changes nothing repaints nothing.
    const RECT marker = {0, 0, 1, 1};
    ASSERT_TRUE(manager->Invalidate(marker));
    // From .8 to .9 the second stays the same and the colon stays off, so the one-pixel marker
    // must not grow.
    FixedFrameTime::Now().wMilliseconds = 900;
    ::SendMessageW(window->GetHWND(), WM_TIMER, TIMER_CLOCK, 0);
    const RECT untouched = manager->GetInvalidateRect();
    EXPECT_TRUE(::EqualRect(&marker, &untouched)) << kivtest::Narrow(skin);
    // Every pixel around the repainted area, composed with the cached back layer, is what a
    // whole repaint of the same state gives.
    ASSERT_TRUE(manager->Invalidate());
    const std::vector<DWORD> whole = picture();
    ASSERT_EQ(whole.size(), ticked.size());
    size_t differing = 0;
    // Each comparison adds 0 or 1, so a failure reports a number of pixels and not two whole
    // pictures.
    for (size_t i = 0; i < whole.size(); ++i) differing += whole[i] != ticked[i];
    EXPECT_EQ(0u, differing) << kivtest::Narrow(skin);
  }
}

TEST_F(ShippedSkins, EveryShippedSkinLoadsItsClock) {
  const struct {
    const wchar_t* name;
    BYTE alpha;
    bool seconds;
  } skins[] = {
      {L"default", 228, false}, {L"green", 192, true}, {L"white", 240, true}, {L"default", 228, false}};
  for (const auto& skin : skins) {
    ASSERT_TRUE(window->ApplySkin(skin.name));
    EXPECT_EQ(skin.alpha, window->GetPaintManager()->GetBackAlpha());
    ASSERT_NE(nullptr, window->m_pClockManager);
    EXPECT_EQ(skin.seconds, window->m_pClockManager->IsSecondShown());
    EXPECT_TRUE(EndsWith(SourceOf(window->GetControlByName(L"CLOCK_FRAME_PANEL")),
                         std::wstring(L"clock\\") + skin.name + L"\\skin.xml"));
    // 1 June 2017 is a Thursday, so the first week of the grid starts on Sunday 28 May, whichever
    // skin is applied.
    EXPECT_STREQ(L"20170528",
                 window->GetControlByName(L"week_days_1")->GetControlByName(L"day_1")->GetUserData());
  }
  EXPECT_FALSE(window->ApplySkin(L"nosuch"));
  EXPECT_EQ(L"default", std::wstring(window->m_strSkinName));
}

}  // namespace
