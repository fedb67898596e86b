// Dialogs and boxes reached the way a user reaches them (a menu clicked, a port command sent), and
// while one is open the calendar window ends, the program is told to close, or another skin is
// picked from the calendar's own menu. Whatever goes, the code that opened the dialog unwinds on
// objects that still exist: the program stays up, still carries out a command, and exit ends it
// with 0; a WM_CLOSE from outside ends it with 0 by itself. The tests run under Wine's heap checks, which
// fail a run that touches freed memory.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "core/TestHttpServer.h"
#include "kivlib/collection/ListUI.h"
#include "kivlib/collection/MenuWndUI.h"
#include "kivlib/control/ControlUI.h"
#include "kivlib/core/SystemMessageBox.h"
#include "quillmere/FrameTestSupport.h"
#include "quillmere/MessagePump.h"
#include "quillmere/SkinTestSupport.h"
#include "quillmere/UpdateCheck.h"

namespace modal_entries {

using KivLib::CControlUI;
using KivLib::CKivWnd;
using KivLib::CMenuWndUI;
using quillmeretest::Centre;
using quillmeretest::ClickMenuEntry;
using quillmeretest::CommandFromPool;
using quillmeretest::ShownMenu;
using quillmeretest::ShownThreadWindow;

// How the dialog or box is opened.
enum Entry {
  BY_CLOCK_MENU_TIMEZONE,   // the clock's context menu, opened by a right click, then 切换时区...
  BY_TRAY_ABOUT,            // the tray icon's menu, then 关于
  BY_TRAY_UPDATE,           // the tray icon's menu, then 检查更新, with a newer version offered
  BY_PORT_SILENT_UPDATE,    // the port's silent update check, with a newer version offered
  BY_SKIN_WITH_WRONG_ROOT,  // the port's skin command for a skin whose frame layout has a wrong root
  BY_SKIN_MODAL_POPUP       // a click on a hand-made skin's control that opens its modal dialog
};
// What goes while it is open.
enum Ending {
  END_CALENDAR_DESTROYED,
  END_CALENDAR_SENT_CLOSE,
  END_FRAME_SENT_CLOSE,
  END_SKIN_FROM_CLOCK_MENU,
  END_SKIN_FROM_PORT
};

const char* const kEntryNames[] = {"ClockMenuTimeZone", "TrayAbout",         "TrayUpdate",
                                   "PortSilentUpdate",  "SkinWithWrongRoot", "SkinModalPopup"};
const char* const kEndingNames[] = {"CalendarDestroyed", "CalendarSentClose", "FrameSentClose",
                                    "SkinFromClockMenu", "SkinFromPort"};

class ModalEntries : public quillmeretest::FrameTest,
                     public testing::WithParamInterface<std::tuple<Entry, Ending>> {
 protected:
  ModalEntries() : clock_(quillmeretest::Utc(2017, 6, 19, 6, 5, 0, 300)) {}
  void SetUp() override {
    FrameTest::SetUp();
    s_test = this;
    entry_ = std::get<0>(GetParam());
    ending_ = std::get<1>(GetParam());
    program_.WriteSkin(L"wrongroot", "200", "clock\\wrongroot\\");
    program_.Write(L"calendar\\clock\\wrongroot\\config.ini", "[skin]\r\nlayout=skin.xml\r\n");
    program_.Write(L"calendar\\clock\\wrongroot\\skin.xml", "<VerOzo><Window/></VerOzo>");
    // A clock whose button opens a modal dialog of its own (popup window type 1).
    program_.WriteSkin(L"popup", "200", "clock\\popup\\");
    program_.Write(L"calendar\\clock\\popup\\config.ini", "[skin]\r\nlayout=skin.xml\r\n");
    program_.Write(L"calendar\\clock\\popup\\skin.xml",
                   "<KivFrame><FramePanel><VertiPanel><Button name=\"BTN_POPUP\" height=\"40\" "
                   "popupwindowtype=\"1\" popupwindowxmlfile=\"clock\\popup\\dialog.kiv\"/>"
                   "</VertiPanel></FramePanel></KivFrame>");
    program_.Write(L"calendar\\clock\\popup\\dialog.kiv",
                   "<VerOzo><Window size=\"200,100\"><VertiPanel><Button name=\"dlgok\"/></VertiPanel>"
                   "</Window></VerOzo>");
    previousBox_ = KivLib::SetSystemMessageBox(&LibraryBox);
    // As in the program, the frame is the main window, which closes the calendar window with it.
    previousMain_ = KivLib::CResourceManager::GetMainWindow();
    KivLib::CResourceManager::SetMainWindow(&frame_);
    ASSERT_NE(nullptr, Create());
    frame_.realDialogs = true;
    frame_.m_settings.strLayout = L"calendar.kiv";
    // Owned by the frame when the frame is closed, as in the embedded mode on Server 2008 x64,
    // so that the calendar window goes with it.
    window_ = new CDesktopCalendar(&frame_);
    window_->SetLayoutFile(L"calendar.kiv");
    window_->SetResourcePath(program_.Calendar().c_str());
    ASSERT_NE(nullptr, window_->Create(ending_ == END_FRAME_SENT_CLOSE ? &frame_ : nullptr, L"calendar",
                                       WS_POPUP, 0, 0, 0, 480, 420));
    frame_.m_pCalendar = window_;
    ASSERT_TRUE(window_->ApplySkin(L"default"));
    hwnd_ = window_->GetHWND();
    ASSERT_TRUE(service_.IsListening());
    ::SetEnvironmentVariableW(kUpdateServiceVariable,
                              kivtest::TestHttpServer::UrlOn(service_.Port(), "").c_str());
    kivtest::HttpReply reply;
    reply.body = entry_ == BY_TRAY_ABOUT ? "{}" : R"({"ver":"2017061902","url1":"http://127.0.0.1/q.exe"})";
    service_.AnswerOthers(reply);
    quillmeretest::DrainMessages();
  }
  void TearDown() override {
    ::SetEnvironmentVariableW(kUpdateServiceVariable, nullptr);
    KivLib::SetSystemMessageBox(previousBox_);
    FrameTest::TearDown();
    KivLib::CResourceManager::SetMainWindow(previousMain_);
    s_test = nullptr;
  }

  // Runs this thread's messages until done() holds, WM_QUIT comes (kept, not dispatched) or the
  // outer bound passes.
  template <typename Done>
  bool Pump(Done done) {
    return quillmeretest::PumpUntilDoneOrQuit(done, kivtest::kEventWaitMs, quit_, quitCode_);
  }

  // Right-clicks the clock, as a user opens its menu (the release's default handling raises it),
  // and waits for the menu.
  CMenuWndUI* OpenClockMenu() {
    CControlUI* panel = window_->GetControlByName(L"CLOCK_FRAME_PANEL");
    if (!panel) return nullptr;
    const LPARAM at = Centre(panel->GetRect());
    ::SendMessageW(hwnd_, WM_MOUSEMOVE, 0, at);
    ::SendMessageW(hwnd_, WM_RBUTTONDOWN, MK_RBUTTON, at);
    ::SendMessageW(hwnd_, WM_RBUTTONUP, 0, at);
    CMenuWndUI* menu = nullptr;
    Pump([&] { return (menu = ShownMenu()) != nullptr; });
    return menu;
  }
  // Waits until the shown menu has laid out the entry, then clicks it.
  bool ChooseFromMenu(CMenuWndUI* menu, const wchar_t* id) {
    return menu && Pump([&] { return ClickMenuEntry(menu, id); });
  }

  // Opens the dialog or box the user's way. A dialog's loop runs inside, and the play acts in it.
  void Enter() {
    switch (entry_) {
      case BY_CLOCK_MENU_TIMEZONE:
        ASSERT_TRUE(ChooseFromMenu(OpenClockMenu(), L"11401"));
        break;
      case BY_TRAY_ABOUT:
      case BY_TRAY_UPDATE:
        // What the shell sends when the tray icon is right-clicked.
        ::SendMessageW(frame_.GetHWND(), WM_TRAYNOTIFY, 107, WM_RBUTTONDOWN);
        ASSERT_TRUE(ChooseFromMenu(ShownMenu(), entry_ == BY_TRAY_ABOUT ? L"11003" : L"11001"));
        break;
      case BY_PORT_SILENT_UPDATE:
        ASSERT_TRUE(CommandFromPool(frame_, "/mainframe?cmd=traymenu&mid=11001"));
        break;
      case BY_SKIN_WITH_WRONG_ROOT:
        ASSERT_TRUE(CommandFromPool(frame_, "/system?cmd=skin&name=wrongroot"));
        break;
      case BY_SKIN_MODAL_POPUP: {
        ASSERT_TRUE(CommandFromPool(frame_, "/system?cmd=skin&name=popup"));
        CControlUI* button = nullptr;
        ASSERT_TRUE(Pump([&] { return (button = window_->GetControlByName(L"BTN_POPUP")) != nullptr; }));
        // The dialog's loop runs inside the click.
        ASSERT_TRUE(quillmeretest::ClickAt(hwnd_, Centre(button->GetRect())));
        break;
      }
    }
    EXPECT_TRUE(Pump([this] { return played_; }))
        << "the dialog or box never came; dialog seen: " << (dialog_ != nullptr) << ", step " << step_
        << ", service asked " << service_.Requests().size() << " times, answered " << service_.Answered();
  }

  // The user's part while the dialog is open, one step a tick of a thread timer: a timer message
  // comes only when nothing posted waits, so each step sees what the one before it set going.
  static void CALLBACK PlayTick(HWND, UINT, UINT_PTR, DWORD) {
    ModalEntries* test = s_test;
    if (test && !test->inTick_) {
      test->inTick_ = true;
      test->PlayStep();
      test->inTick_ = false;
    }
  }
  void PlayStep() {
    if (played_) return;
    if (!playStart_) playStart_ = ::GetTickCount();
    if (::GetTickCount() - playStart_ >= kivtest::kEventWaitMs) {
      // The row cannot go on: it fails with its step named, and what is open is ended as its
      // cancel would, so that the dialog's loop below returns and the next test runs.
      const char* const waitingFor = !dialog_     ? "the dialog or box shown"
                                     : step_ == 1 ? "the clock's menu under the dialog"
                                                  : "the dialog closed";
      ADD_FAILURE() << "the play stopped at step " << step_ << " (" << waitingFor << ")";
      quillmeretest::EndLeftOpen();
      played_ = true;
      return;
    }
    if (!dialog_) {
      dialog_ = ShownThreadWindow(L"KivDialog");
      if (dialog_) End();
      return;
    }
    if (ending_ == END_SKIN_FROM_PORT && step_ == 1) {
      // The command came before this tick: while the dialog is open the skin waits, and the control
      // that opened the dialog is still there.
      heldUnderDialog_ = ::IsWindow(dialog_) && window_->m_strSkinName == L"popup";
      step_ = 2;
      return;
    }
    if (ending_ == END_SKIN_FROM_CLOCK_MENU && step_ == 1) {
      CMenuWndUI* menu = ShownMenu();
      if (menu && ClickMenuEntry(menu, L"11122")) step_ = 2;
      return;
    }
    if (::IsWindow(dialog_)) ::PostMessageW(dialog_, WM_CLOSE, KivLib::UICLOSE_CANCEL, 0);
    played_ = true;
  }
  // Ends what the row ends, from inside the dialog's or the box's loop.
  void End() {
    // A silent check's dialog closes itself after a few seconds unless a click lands in it. A user
    // who does something else under it clicks there first, and so does the play, so that how long
    // its steps take on a busy machine decides nothing.
    if (entry_ == BY_PORT_SILENT_UPDATE && dialog_) {
      ::SendMessageW(dialog_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
      ::SendMessageW(dialog_, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    }
    switch (ending_) {
      case END_CALENDAR_DESTROYED:
        // As the shell does when it ends the desktop window the calendar lives in.
        ::DestroyWindow(hwnd_);
        break;
      case END_CALENDAR_SENT_CLOSE:
        // As taskkill without /f does.
        ::PostMessageW(hwnd_, WM_CLOSE, 0, 0);
        break;
      case END_FRAME_SENT_CLOSE:
        ::PostMessageW(frame_.GetHWND(), WM_CLOSE, 0, 0);
        break;
      case END_SKIN_FROM_PORT:
        CommandFromPool(frame_, "/system?cmd=skin&name=green");
        step_ = 1;
        break;
      case END_SKIN_FROM_CLOCK_MENU:
        // A window under a box or dialog of its own takes no clicks; only then can the user reach
        // its menu.
        calendarEnabledUnder_ = ::IsWindowEnabled(hwnd_) != FALSE;
        if (!calendarEnabledUnder_) break;
        step_ = 1;
        {
          CControlUI* panel = window_->GetControlByName(L"CLOCK_FRAME_PANEL");
          const LPARAM at = Centre(panel->GetRect());
          ::SendMessageW(hwnd_, WM_MOUSEMOVE, 0, at);
          ::SendMessageW(hwnd_, WM_RBUTTONDOWN, MK_RBUTTON, at);
          ::SendMessageW(hwnd_, WM_RBUTTONUP, 0, at);
        }
        break;
    }
  }

  // The library's box, shown without a loop of Windows: it takes its owner's input away as a
  // Windows box does, ends what the row ends, lets the program run as the box's loop would until
  // that has happened, and is answered.
  static int LibraryBox(HWND owner, const wchar_t*, const wchar_t*, UINT) {
    ModalEntries* test = s_test;
    if (!test) return IDOK;
    ++test->boxes_;
    test->boxOwner_ = owner;
    const bool disable = owner && ::IsWindowEnabled(owner);
    if (disable) ::EnableWindow(owner, FALSE);
    test->End();
    const HWND frame = test->frame_.GetHWND();
    const HWND calendar = test->hwnd_;
    if (test->ending_ == END_CALENDAR_SENT_CLOSE) test->Pump([calendar] { return !::IsWindow(calendar); });
    if (test->ending_ == END_FRAME_SENT_CLOSE) test->Pump([frame] { return !::IsWindow(frame); });
    if (test->ending_ == END_SKIN_FROM_CLOCK_MENU && test->calendarEnabledUnder_) {
      CMenuWndUI* menu = nullptr;
      test->Pump([&menu] { return (menu = ShownMenu()) != nullptr; });
      if (test->ChooseFromMenu(menu, L"11122")) test->Pump([] { return CMenuWndUI::GetLiveCount() == 0; });
    }
    // A box's loop ends at WM_QUIT and puts it back for the loop below.
    if (test->quit_) {
      test->quit_ = false;
      ::PostQuitMessage(static_cast<int>(test->quitCode_));
    }
    if (disable && ::IsWindow(owner)) ::EnableWindow(owner, TRUE);
    test->played_ = true;
    return IDOK;
  }

  static ModalEntries* s_test;
  Entry entry_ = BY_CLOCK_MENU_TIMEZONE;
  Ending ending_ = END_CALENDAR_DESTROYED;
  quillmeretest::FixedFrameTime clock_;
  quillmeretest::FixtureProgram program_;
  kivtest::TestHttpServer service_;
  CDesktopCalendar* window_ = nullptr;
  HWND hwnd_ = nullptr;
  HWND dialog_ = nullptr;
  int step_ = 0;
  DWORD playStart_ = 0;
  bool inTick_ = false;
  bool played_ = false;
  bool calendarEnabledUnder_ = true;
  bool heldUnderDialog_ = false;
  int boxes_ = 0;
  HWND boxOwner_ = nullptr;
  bool quit_ = false;
  WPARAM quitCode_ = 1;
  KivLib::SYSTEMMESSAGEBOXFUNC previousBox_ = nullptr;
  KivLib::CKivWnd* previousMain_ = nullptr;
};
ModalEntries* ModalEntries::s_test = nullptr;

std::string RowName(const testing::TestParamInfo<std::tuple<Entry, Ending>>& info) {
  return std::string(kEntryNames[std::get<0>(info.param)]) + "_" + kEndingNames[std::get<1>(info.param)];
}

TEST_P(ModalEntries, TheProgramGoesOnAndExitsWithZero) {
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, PlayTick);
  Enter();
  ::KillTimer(nullptr, timer);
  if (entry_ == BY_SKIN_WITH_WRONG_ROOT) {
    EXPECT_EQ(1, boxes_);
    // The box belongs to the window whose skin it interrupts, which takes no input under it.
    EXPECT_EQ(hwnd_, boxOwner_);
  }
  // The time-zone dialog and the box are the calendar window's own: it takes no clicks under them.
  if (ending_ == END_SKIN_FROM_CLOCK_MENU) {
    EXPECT_EQ(entry_ != BY_CLOCK_MENU_TIMEZONE && entry_ != BY_SKIN_WITH_WRONG_ROOT, calendarEnabledUnder_);
  }

  // A WM_CLOSE from outside, to the frame or to the calendar window, ends the program.
  if (ending_ == END_FRAME_SENT_CLOSE || ending_ == END_CALENDAR_SENT_CLOSE) {
    Pump([] { return false; });
    EXPECT_TRUE(quit_);
    EXPECT_EQ(0u, quitCode_);
    EXPECT_FALSE(frame_.IsWindow());
    EXPECT_FALSE(::IsWindow(hwnd_));
    return;
  }
  EXPECT_TRUE(frame_.IsWindow());
  if (ending_ == END_SKIN_FROM_PORT) {
    EXPECT_TRUE(heldUnderDialog_) << "the skin came under the dialog";
  }
  if ((ending_ == END_SKIN_FROM_CLOCK_MENU && calendarEnabledUnder_) || ending_ == END_SKIN_FROM_PORT) {
    // Picked under the dialog, the skin comes once it has closed.
    EXPECT_TRUE(Pump([this] { return frame_.m_pCalendar && frame_.m_pCalendar->m_strSkinName == L"green"; }));
  }
  if (ending_ == END_CALENDAR_DESTROYED) {
    EXPECT_TRUE(Pump([this] { return !::IsWindow(hwnd_) && frame_.m_pCalendar == nullptr; }));
  }
  // The program still carries out a command.
  EXPECT_TRUE(CommandFromPool(frame_, "/mainframe?cmd=alpha&value=99"));
  EXPECT_TRUE(Pump([this] { return frame_.GetPaintManager()->GetAlpha() == 99; }));
  EXPECT_TRUE(CommandFromPool(frame_, "/system?cmd=exit"));
  Pump([] { return false; });
  EXPECT_TRUE(quit_);
  EXPECT_EQ(0u, quitCode_);
  EXPECT_FALSE(frame_.IsWindow());
}

INSTANTIATE_TEST_SUITE_P(EntriesAndEndings, ModalEntries,
                         testing::Combine(testing::Values(BY_CLOCK_MENU_TIMEZONE, BY_TRAY_ABOUT,
                                                          BY_TRAY_UPDATE, BY_PORT_SILENT_UPDATE,
                                                          BY_SKIN_WITH_WRONG_ROOT),
                                          testing::Values(END_CALENDAR_DESTROYED, END_CALENDAR_SENT_CLOSE,
                                                          END_FRAME_SENT_CLOSE, END_SKIN_FROM_CLOCK_MENU)),
                         RowName);

// A skin's own control whose modal dialog is open while the calendar window ends, the program is
// told to close or the port asks for another skin.
INSTANTIATE_TEST_SUITE_P(ControlDialog, ModalEntries,
                         testing::Combine(testing::Values(BY_SKIN_MODAL_POPUP),
                                          testing::Values(END_CALENDAR_DESTROYED, END_CALENDAR_SENT_CLOSE,
                                                          END_FRAME_SENT_CLOSE, END_SKIN_FROM_PORT)),
                         RowName);

}  // namespace modal_entries
