#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kivlib/collection/MenuWndUI.h"
#include "kivlib/core/ResourceManager.h"
#include "quillmere/FrameTestSupport.h"

namespace {

using quillmeretest::FakePlatform;
using quillmeretest::PumpMessagesUntil;

class TrayFrame : public testing::Test {
 protected:
  void SetUp() override {
    quillmeretest::InstallFakePlatform();
    // The icon comes from the application instance, as in the program.
    KivLib::CResourceManager::m_hInstance = ::GetModuleHandleW(nullptr);
    KivLib::CResourceManager::SetApplicationResourcePath(KivLib::CResourceManager::GetInstancePath() +
                                                         L"resource");
  }
  void TearDown() override {
    if (frame_.IsWindow()) {
      frame_.Close();
      quillmeretest::PumpUntilQuit(3000);
    }
    CMainFrame::SetFrameSeams(nullptr);
    KivLib::CResourceManager::m_hInstance = nullptr;
  }
  HWND Create() {
    HWND window = frame_.CreateFrameWindow();
    EXPECT_NE(nullptr, window);
    return window;
  }
  // True when the frame's queue holds the message; it is left there.
  bool Queued(UINT message) {
    MSG msg;
    return ::PeekMessageW(&msg, frame_.GetHWND(), message, message, PM_NOREMOVE) != FALSE;
  }
  quillmeretest::CRecordingFrame frame_;
};

TEST_F(TrayFrame, TheFirstCheckAddsTheIconWithTheProgramsRecord) {
  HWND window = Create();
  ASSERT_EQ(1u, FakePlatform().shellCalls.size());
  const quillmeretest::tagSHELLCALL& add = FakePlatform().shellCalls[0];
  EXPECT_EQ(DWORD(NIM_ADD), add.message);
  EXPECT_EQ(sizeof(void*) == 8 ? 968u : 952u, add.record.cbSize);
  EXPECT_EQ(window, add.record.hWnd);
  EXPECT_EQ(107u, add.record.uID);
  EXPECT_EQ(7u, add.record.uFlags);
  EXPECT_EQ(1025u, add.record.uCallbackMessage);
  EXPECT_STREQ(L"Dalvenor", add.record.szTip);
  EXPECT_EQ(0x11u, add.record.dwInfoFlags);
  EXPECT_TRUE(add.iconValid) << "icon 108 of the program";
  EXPECT_TRUE(frame_.m_bTrayIconShown);

  // Later checks leave a shown icon alone; closing deletes it once, with the same record.
  frame_.CheckCompanion();
  EXPECT_EQ(1, FakePlatform().Count(NIM_ADD));
  frame_.Close();
  frame_.Close();
  EXPECT_TRUE(quillmeretest::PumpUntilQuit(3000));
  ASSERT_EQ(1, FakePlatform().Count(NIM_DELETE));
  EXPECT_EQ(107u, FakePlatform().shellCalls.back().record.uID);
  EXPECT_EQ(window, FakePlatform().shellCalls.back().record.hWnd);
}

TEST_F(TrayFrame, AnIconTheShellRefusedIsAddedAgainByTheNextCheck) {
  FakePlatform().addResult = FALSE;
  Create();
  EXPECT_FALSE(frame_.m_bTrayIconShown);
  FakePlatform().addResult = TRUE;
  frame_.CheckCompanion();
  EXPECT_EQ(2, FakePlatform().Count(NIM_ADD));
  EXPECT_TRUE(frame_.m_bTrayIconShown);
  // The timer runs the same check.
  ::SendMessageW(frame_.GetHWND(), WM_TIMER, TIMER_CHECKCOMPANION, 0);
  EXPECT_EQ(2, FakePlatform().Count(NIM_ADD));
}

TEST_F(TrayFrame, CompanionCheckDecidesTheIconByItsSemaphoreAndClockAnswer) {
  Create();
  struct Case {
    const char* what;
    bool semaphore;
    bool clockFound;
    bool answers;
    DWORD_PTR answer;
    bool iconBefore;
    bool iconAfter;
    bool result;
  };
  const Case cases[] = {
      {"no semaphore", false, true, true, 1, false, true, false},
      {"hosted", true, true, true, 1, true, false, true},
      {"hosted, icon already gone", true, true, true, 1, false, false, true},
      {"answer 0", true, true, true, 0, false, true, true},
      {"answer 5", true, true, true, 5, true, true, true},
      {"no clock window", true, false, true, 1, false, true, true},
      {"clock window hung", true, true, false, 1, true, true, true},
  };
  for (const Case& c : cases) {
    FakePlatform().semaphore = c.semaphore;
    FakePlatform().clock = c.clockFound ? frame_.GetHWND() : nullptr;
    FakePlatform().clockAnswers = c.answers;
    FakePlatform().clockAnswer = c.answer;
    FakePlatform().clockAsked.clear();
    if (c.iconBefore != frame_.m_bTrayIconShown) {
      if (c.iconBefore) {
        frame_.AddTrayIcon();
      } else {
        frame_.RemoveTrayIcon();
      }
    }
    FakePlatform().shellCalls.clear();
    EXPECT_EQ(c.result, frame_.CheckCompanion()) << c.what;
    EXPECT_EQ(c.iconAfter, frame_.m_bTrayIconShown) << c.what;
    const int changes = c.iconBefore == c.iconAfter ? 0 : 1;
    EXPECT_EQ(changes, static_cast<int>(FakePlatform().shellCalls.size())) << c.what;
    // Without a calendar window the clock window hears handle 0.
    if (c.semaphore && c.clockFound) {
      EXPECT_EQ(std::vector<WPARAM>{0}, FakePlatform().clockAsked) << c.what;
    }
  }
}

TEST_F(TrayFrame, MenuCommandsRouteByIdWithoutACalendarWindow) {
  Create();
  struct Case {
    UINT id;
    bool result;
  };
  const Case cases[] = {
      {11001, true},  {11003, true},  {11002, true},  {12000, true},  {11111, false},
      {11112, false}, {11113, false}, {11117, false}, {11118, false}, {11121, false},
      {11123, false}, {11131, false}, {11150, false}, {11101, false}, {11199, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, frame_.OnMenuCommand(c.id)) << c.id;
  EXPECT_EQ(std::vector<bool>{false}, FakePlatform().updateChecks);
  EXPECT_EQ(1, FakePlatform().aboutBoxes);
  EXPECT_FALSE(Queued(WM_QUITREQUEST));
  EXPECT_TRUE(frame_.OnMenuCommand(11000));
  EXPECT_TRUE(Queued(WM_QUITREQUEST));
  EXPECT_TRUE(quillmeretest::PumpUntilQuit(3000));
}

TEST_F(TrayFrame, MenuItemInitAnswersFalseWithoutACalendarWindow) {
  Create();
  KivLib::CControlUI item;
  EXPECT_EQ(0, frame_.OnMenuItemInit(nullptr));
  EXPECT_EQ(0, frame_.OnMenuItemInit(&item));
  for (const wchar_t* id : {L"11001", L"0x2B6D", L"11131", L"junk"}) {
    item.SetAttribute(L"id", id);
    EXPECT_EQ(0, frame_.OnMenuItemInit(&item)) << id;
  }
}

TEST_F(TrayFrame, RightClickOpensTheTrayMenuThatEscapeCloses) {
  Create();
  for (int round = 0; round < 2; ++round) {
    ::SendMessageW(frame_.GetHWND(), WM_TRAYNOTIFY, 107, WM_RBUTTONDOWN);
    HWND menu = ::FindWindowW(L"MenuWnd", nullptr);
    ASSERT_NE(nullptr, menu) << round;
    EXPECT_TRUE(::IsWindowVisible(menu));
    EXPECT_EQ(1, KivLib::CMenuWndUI::GetLiveCount());
    KivLib::CMenuWndUI* tray = frame_.m_pTrayMenu;
    ASSERT_NE(nullptr, tray);
    EXPECT_EQ(6, tray->GetItemCount());
    ::SendMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(PumpMessagesUntil(3000, [] { return KivLib::CMenuWndUI::GetLiveCount() == 0; })) << round;
  }
  // Other icons and other buttons open nothing.
  ::SendMessageW(frame_.GetHWND(), WM_TRAYNOTIFY, 108, WM_RBUTTONDOWN);
  ::SendMessageW(frame_.GetHWND(), WM_TRAYNOTIFY, 107, WM_LBUTTONDOWN);
  ::SendMessageW(frame_.GetHWND(), WM_TRAYNOTIFY, 107, WM_MOUSEMOVE);
  EXPECT_EQ(0, KivLib::CMenuWndUI::GetLiveCount());
  EXPECT_TRUE(FakePlatform().wrongThreads.empty());
}

}  // namespace
