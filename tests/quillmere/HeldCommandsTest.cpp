// Commands that arrive while one of the program's dialogs or message boxes is open: the dialog's
// modal loop dispatches them, and those that remake or destroy the calendar window wait until
// the dialog has closed and its caller has used what it opened the dialog for.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "core/TestHttpServer.h"
#include "kivlib/collection/SelectUI.h"
#include "kivlib/control/ControlUI.h"
#include "kivlib/core/SystemMessageBox.h"
#include "quillmere/FrameTestSupport.h"
#include "quillmere/SkinTestSupport.h"
#include "quillmere/StepPlayer.h"
#include "quillmere/UpdateCheck.h"

namespace {

using KivLib::CControlUI;
using KivLib::CKivWnd;
using quillmeretest::CommandFromPool;
using quillmeretest::CStepPlayer;
using quillmeretest::FakePlatform;
using quillmeretest::InDialog;
using quillmeretest::ThreadWindows;

const wchar_t kCalendarClass[] = L"zAdidivaDediravaDaz";

// Counts, each time a calendar window is made, the calendar windows that exist then, the new one
// included, and keeps the most.
class CCalendarCount {
 public:
  CCalendarCount() {
    s_most = 0;
    s_made = 0;
    m_hook = ::SetWindowsHookExW(WH_CBT, Hook, nullptr, ::GetCurrentThreadId());
  }
  ~CCalendarCount() { ::UnhookWindowsHookEx(m_hook); }
  CCalendarCount(const CCalendarCount&) = delete;
  CCalendarCount& operator=(const CCalendarCount&) = delete;
  size_t Most() const { return s_most; }
  size_t Made() const { return s_made; }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    const HWND made = reinterpret_cast<HWND>(wParam);
    wchar_t name[32] = {};
    if (code == HCBT_CREATEWND && ::GetClassNameW(made, name, 31) && ::wcscmp(name, kCalendarClass) == 0) {
      std::vector<HWND> all = ThreadWindows(kCalendarClass);
      if (std::find(all.begin(), all.end(), made) == all.end()) all.push_back(made);
      s_most = std::max(s_most, all.size());
      ++s_made;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static size_t s_most;
  static size_t s_made;
  HHOOK m_hook;
};
size_t CCalendarCount::s_most = 0;
size_t CCalendarCount::s_made = 0;

// The frame's own update check and about box (past the recording frame's stand-ins), as the menus
// start them: the reply comes from a thread of its own, and what it shows runs once it is
// dispatched.
std::function<void(CMainFrame&)> CheckUpdate(bool silent) {
  return [silent](CMainFrame& frame) {
    frame.CMainFrame::CheckUpdate(silent, &frame);
    EXPECT_TRUE(quillmeretest::DispatchUpdateReply(frame.GetHWND()));
  };
}

void AboutBox(CMainFrame& frame) {
  frame.CMainFrame::ShowAboutDialog();
  EXPECT_TRUE(quillmeretest::DispatchUpdateReply(frame.GetHWND()));
}

void Press(CKivWnd* dialog, const wchar_t* button) {
  dialog->GetPaintManager()->SendNotify(dialog->FindControlFromNameMap(button), KivLib::UINOTIFY_CLICK, 0, 0);
}

// The commands that take the calendar window away or build it again, and what each leaves.
struct tagREMAKER {
  const char* path;
  const wchar_t* skin;  // the skin the same window shows afterwards; null: a new window comes
  int mode;             // the new window's display mode
};
const tagREMAKER kRemakers[] = {
    {"/system?cmd=skin&name=green", L"green", DISPLAYMODE_NORMAL},
    {"/system?cmd=restart&modal=calendar", nullptr, DISPLAYMODE_NORMAL},
    {"/calendar?cmd=traymenu&mid=11112", nullptr, DISPLAYMODE_TOPMOST},
};

// A frame with a calendar window on a program folder of its own, the default skin applied, and
// the clock on 2017-06-19 06:05 UTC in UTC+8. Windows that a command makes anew come from the
// stand-in layouts beside the test program.
class HeldCommands : public quillmeretest::FrameTest {
 protected:
  HeldCommands() : clock_(quillmeretest::Utc(2017, 6, 19, 6, 5, 0, 300)) {}
  void SetUp() override {
    FrameTest::SetUp();
    MakeFrameMainWindow();
    ASSERT_NE(nullptr, Create());
    frame_.m_settings.strLayout = L"calendar.kiv";
    OpenSkinnedWindow();
  }
  void TearDown() override {
    if (hooked_) KivLib::CKivWnd::SetMessageBoxHook(previousHook_);
    ::SetEnvironmentVariableW(kUpdateServiceVariable, nullptr);
    FrameTest::TearDown();
  }
  // The frame's calendar window, made anew on the fixture's folder with the default skin; owned by
  // the frame, as in the embedded mode on Server 2008 x64, when frameOwns.
  void OpenSkinnedWindow(bool frameOwns = false) {
    if (frame_.m_pCalendar) ::DestroyWindow(frame_.m_pCalendar->GetHWND());
    ASSERT_EQ(nullptr, frame_.m_pCalendar);
    window_ = new CDesktopCalendar(&frame_);
    window_->SetLayoutFile(L"calendar.kiv");
    window_->SetResourcePath(program_.Calendar().c_str());
    ASSERT_NE(nullptr,
              window_->Create(frameOwns ? &frame_ : nullptr, L"calendar", WS_POPUP, 0, 0, 0, 480, 420));
    frame_.m_pCalendar = window_;
    ASSERT_TRUE(window_->ApplySkin(L"default"));
    hwnd_ = window_->GetHWND();
    quillmeretest::DrainMessages();
  }
  void HookMessageBoxes(KivLib::MESSAGEBOXHOOK hook) {
    previousHook_ = KivLib::CKivWnd::SetMessageBoxHook(hook);
    hooked_ = true;
  }

  // Opens the time-zone dialog from the clock panel's menu as the play acts in it; false when the
  // play gave up, which has failed the test already.
  bool TimeZoneDialog(std::vector<quillmeretest::tagPLAYSTEP> steps) {
    const size_t count = steps.size();
    CStepPlayer play(std::move(steps));
    window_->GetControlByName(L"CLOCK_FRAME_PANEL")->Notify(KivLib::UINOTIFY_MENUCOMMAND, 0, 11401);
    if (play.GaveUp()) return false;
    EXPECT_EQ(count, play.Played());
    return true;
  }
  std::wstring Hours() {
    return Image(window_->GetControlByName(L"HOUR_10")) + L" " + Image(window_->GetControlByName(L"HOUR_0"));
  }
  static std::wstring Image(CControlUI* control) {
    return control && control->GetBkImage() ? control->GetBkImage() : L"";
  }
  // Nothing of the command may have happened: the same window, skin and clock. False when the
  // window went, and then nothing is read through the pointer, which may dangle.
  bool ExpectUntouched(CClockFrameManager* clock) {
    const bool same = window_ == frame_.m_pCalendar && ::IsWindow(hwnd_);
    EXPECT_TRUE(same) << "the calendar window went under the dialog";
    if (!same) return false;
    EXPECT_EQ(clock, window_->m_pClockManager);
    EXPECT_STREQ(L"default", window_->m_strSkinName);
    return clock == window_->m_pClockManager;
  }
  // Once the queue is empty, the command has taken effect, once.
  void ExpectDone(const tagREMAKER& command) {
    quillmeretest::PumpMessagesUntil(kivtest::kEventWaitMs, [&] {
      return command.skin ? window_->m_strSkinName == command.skin : !::IsWindow(hwnd_);
    });
    ASSERT_NE(nullptr, frame_.m_pCalendar);
    EXPECT_EQ(1u, ThreadWindows(kCalendarClass).size());
    EXPECT_EQ(command.mode, frame_.m_pCalendar->m_nDisplayMode);
    if (command.skin) {
      EXPECT_EQ(window_, frame_.m_pCalendar);
      EXPECT_STREQ(command.skin, window_->m_strSkinName);
    } else {
      EXPECT_FALSE(::IsWindow(hwnd_));
      EXPECT_NE(window_, frame_.m_pCalendar);
    }
  }
  // The update service answers every request with the text.
  void ServiceAnswers(const std::string& body) {
    ASSERT_TRUE(service_.IsListening());
    ::SetEnvironmentVariableW(kUpdateServiceVariable,
                              kivtest::TestHttpServer::UrlOn(service_.Port(), "").c_str());
    kivtest::HttpReply reply;
    reply.body = body;
    service_.AnswerOthers(reply);
  }

  quillmeretest::FixedFrameTime clock_;
  quillmeretest::FixtureProgram program_;
  kivtest::TestHttpServer service_;
  CDesktopCalendar* window_ = nullptr;
  HWND hwnd_ = nullptr;
  KivLib::MESSAGEBOXHOOK previousHook_ = nullptr;
  bool hooked_ = false;
};

TEST_F(HeldCommands, TheTimeZoneIsSetOnTheLivingClockBeforeACommandRemakesIt) {
  for (const tagREMAKER& command : kRemakers) {
    SCOPED_TRACE(command.path);
    OpenSkinnedWindow();
    CClockFrameManager* clock = window_->m_pClockManager;
    ASSERT_NE(nullptr, clock);
    ASSERT_EQ(8, clock->GetZoneOffset());
    std::vector<quillmeretest::tagPLAYSTEP> steps = {
        InDialog(hwnd_, "the command sent",
                 [&](CKivWnd*) { EXPECT_TRUE(CommandFromPool(frame_, command.path)); }),
        InDialog(hwnd_, "west 5 chosen and 确定 pressed", [&](CKivWnd* dialog) {
          ExpectUntouched(clock);
          CControlUI* select = dialog->FindControlFromNameMap(L"SEL_TIMEZONE");
          static_cast<KivLib::CSelectUI*>(select->GetInterface(L"Select"))->SelectItemWithUserData(L"-5");
          Press(dialog, L"dlgok");
        })};
    ASSERT_TRUE(TimeZoneDialog(std::move(steps)));
    // The choice went to the clock that opened the dialog, which still lives.
    if (ExpectUntouched(clock)) {
      EXPECT_EQ(-5, clock->GetZoneOffset());
      EXPECT_EQ(L"@num_time:0 @num_time:1", Hours());
    }
    ExpectDone(command);
  }
}

TEST_F(HeldCommands, ExitEndsTheTimeZoneDialogUnansweredAndThenTheProgram) {
  CClockFrameManager* clock = window_->m_pClockManager;
  // The dialog is never answered: only the exit can end it.
  std::vector<quillmeretest::tagPLAYSTEP> steps = {InDialog(hwnd_, "the exit command sent", [&](CKivWnd*) {
    EXPECT_TRUE(CommandFromPool(frame_, "/system?cmd=exit"));
  })};
  ASSERT_TRUE(TimeZoneDialog(std::move(steps)));
  if (ExpectUntouched(clock)) {
    EXPECT_EQ(8, clock->GetZoneOffset());
  }
  EXPECT_TRUE(PumpUntilQuitCode(kivtest::kEventWaitMs));
  EXPECT_FALSE(frame_.IsWindow());
  EXPECT_EQ(nullptr, frame_.m_pCalendar);
  EXPECT_TRUE(ThreadWindows(kCalendarClass).empty());
  EXPECT_EQ((std::vector<std::string>{"start", "stop with icon", "destroy"}), frame_.steps);
}

TEST_F(HeldCommands, TheFramesDialogsAndBoxesHoldACommandUntilTheyClose) {
  struct Case {
    const char* what;
    std::string service;
    bool box;
    std::function<void(CMainFrame&)> open;
  };
  const Case cases[] = {
      {"update dialog", R"({"ver":"2017061902","url1":"http://127.0.0.1/q.exe"})", false, CheckUpdate(false)},
      {"silent update dialog", R"({"ver":"2017061902"})", false, CheckUpdate(true)},
      {"about box", "{}", false, AboutBox},
      {"no newer version box", R"({"ver":"2017061901"})", true, CheckUpdate(false)},
      {"unreachable service box", "no document", true, CheckUpdate(false)},
  };
  // A message box's loop: what the box dispatches while the user reads it, then its answer.
  static decltype(this) test = nullptr;
  static const tagREMAKER* command = nullptr;
  test = this;
  HookMessageBoxes([](const wchar_t*, const wchar_t*, const wchar_t*, UINT, KivLib::CKivWnd*) {
    CClockFrameManager* clock = test->window_->m_pClockManager;
    EXPECT_TRUE(CommandFromPool(test->frame_, command->path));
    const HWND frame = test->frame_.GetHWND();
    quillmeretest::PumpMessagesUntil(kivtest::kEventWaitMs, [frame] {
      MSG pending;
      return !::PeekMessageW(&pending, frame, WM_FRAMECOMMAND, WM_FRAMECOMMAND, PM_NOREMOVE);
    });
    test->ExpectUntouched(clock);
    return 1;
  });
  for (const Case& c : cases) {
    for (const tagREMAKER& remaker : kRemakers) {
      SCOPED_TRACE(std::string(c.what) + ", " + remaker.path);
      OpenSkinnedWindow();
      command = &remaker;
      ServiceAnswers(c.service);
      CClockFrameManager* clock = window_->m_pClockManager;
      CStepPlayer play({InDialog(frame_.GetHWND(), "the command sent",
                                 [&](CKivWnd*) { EXPECT_TRUE(CommandFromPool(frame_, remaker.path)); }),
                        InDialog(frame_.GetHWND(), "the dialog closed with 确定", [&](CKivWnd* dialog) {
                          ExpectUntouched(clock);
                          dialog->Close(KivLib::UICLOSE_OK);
                        })});
      c.open(frame_);
      // A box ends the check before the play has begun.
      play.Stop();
      ASSERT_FALSE(play.GaveUp());
      EXPECT_EQ(c.box ? 0u : 2u, play.Played());
      ExpectUntouched(clock);
      ExpectDone(remaker);
    }
  }
}

TEST_F(HeldCommands, ExitEndsTheProgramWhileTheAboutBoxIsOpen) {
  CStepPlayer play({InDialog(frame_.GetHWND(), "the exit command sent",
                             [&](CKivWnd*) { EXPECT_TRUE(CommandFromPool(frame_, "/system?cmd=exit")); })});
  // The box never closes by itself and nobody answers it.
  AboutBox(frame_);
  ASSERT_FALSE(play.GaveUp());
  EXPECT_EQ(1u, play.Played());
  EXPECT_TRUE(ThreadWindows(L"KivDialog").empty());
  EXPECT_TRUE(PumpUntilQuitCode(kivtest::kEventWaitMs));
  EXPECT_FALSE(frame_.IsWindow());
  EXPECT_EQ((std::vector<std::string>{"start", "stop with icon", "destroy"}), frame_.steps);
}

// The ways a calendar window ends that no held command covers: the shell destroys the desktop
// window it lives in, or a WM_CLOSE comes from outside the program (taskkill without /f sends one
// to every top-level window), to the calendar or to the frame that owns it.
enum CalendarEnding { CALENDAR_DESTROYED, CALENDAR_SENT_CLOSE, FRAME_SENT_CLOSE };
enum OpenDialog { TIMEZONE_DIALOG, UPDATE_DIALOG, ABOUT_BOX };

class CalendarEndsUnderADialog : public HeldCommands {
 protected:
  void End(CalendarEnding ending) {
    if (ending == CALENDAR_DESTROYED) ::DestroyWindow(hwnd_);
    if (ending == CALENDAR_SENT_CLOSE) ::PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    if (ending == FRAME_SENT_CLOSE) ::PostMessageW(frame_.GetHWND(), WM_CLOSE, 0, 0);
  }
  // Opens the dialog on the calendar window the frame owns or not, and ends that window from
  // inside the dialog's loop. The dialog goes with its owner or stays open until answered. False
  // when the play gave up, which has failed the test already.
  bool EndUnder(OpenDialog dialog, CalendarEnding ending) {
    OpenSkinnedWindow(ending == FRAME_SENT_CLOSE);
    const HWND owner = dialog == TIMEZONE_DIALOG ? hwnd_ : frame_.GetHWND();
    CStepPlayer play({
        InDialog(owner, "the calendar window ended", [this, ending](CKivWnd*) { End(ending); }),
        InDialog(owner, "the dialog cancelled", [](CKivWnd* open) { open->Close(KivLib::UICLOSE_CANCEL); }),
    });
    if (dialog == TIMEZONE_DIALOG) {
      window_->GetControlByName(L"CLOCK_FRAME_PANEL")->Notify(KivLib::UINOTIFY_MENUCOMMAND, 0, 11401);
    } else {
      ServiceAnswers(dialog == UPDATE_DIALOG ? R"({"ver":"2017061902","url1":"http://127.0.0.1/q.exe"})"
                                             : "{}");
      if (dialog == UPDATE_DIALOG)
        CheckUpdate(false)(frame_);
      else
        AboutBox(frame_);
    }
    // A dialog that went with its owner leaves the last step unplayed.
    play.Stop();
    return !play.GaveUp();
  }
  // The window went, and the frame knows it.
  void ExpectCalendarGone() {
    quillmeretest::DrainMessages();
    EXPECT_FALSE(::IsWindow(hwnd_));
    EXPECT_EQ(nullptr, frame_.m_pCalendar);
    EXPECT_TRUE(ThreadWindows(kCalendarClass).empty());
  }
  // The frame still carries out commands, and exit ends it with 0.
  void ExpectFrameWorksAndExits() {
    EXPECT_TRUE(frame_.IsWindow());
    EXPECT_TRUE(CommandFromPool(frame_, "/calendar?cmd=display"));
    EXPECT_TRUE(quillmeretest::PumpMessagesUntil(kivtest::kEventWaitMs,
                                                 [&] { return frame_.m_pCalendar != nullptr; }));
    EXPECT_TRUE(CommandFromPool(frame_, "/system?cmd=exit"));
    EXPECT_TRUE(PumpUntilQuitCode(kivtest::kEventWaitMs));
    EXPECT_FALSE(frame_.IsWindow());
  }
};

TEST_F(CalendarEndsUnderADialog, TheProgramGoesOnWhenTheCalendarWindowEnds) {
  for (const OpenDialog dialog : {TIMEZONE_DIALOG, UPDATE_DIALOG, ABOUT_BOX}) {
    SCOPED_TRACE(dialog);
    ASSERT_TRUE(EndUnder(dialog, CALENDAR_DESTROYED));
    ExpectCalendarGone();
    EXPECT_TRUE(frame_.IsWindow());
  }
  ExpectFrameWorksAndExits();
}

// A WM_CLOSE from outside, to the frame or to the calendar window, ends the program, and the
// calendar window with it.
class ClosedFromOutsideUnderADialog
    : public CalendarEndsUnderADialog,
      public testing::WithParamInterface<std::tuple<OpenDialog, CalendarEnding>> {};

TEST_P(ClosedFromOutsideUnderADialog, TheProgramEndsWithZero) {
  ASSERT_TRUE(EndUnder(std::get<0>(GetParam()), std::get<1>(GetParam())));
  EXPECT_TRUE(PumpUntilQuitCode(kivtest::kEventWaitMs));
  EXPECT_FALSE(frame_.IsWindow());
  ExpectCalendarGone();
}

INSTANTIATE_TEST_SUITE_P(Dialogs, ClosedFromOutsideUnderADialog,
                         testing::Combine(testing::Values(TIMEZONE_DIALOG, UPDATE_DIALOG, ABOUT_BOX),
                                          testing::Values(FRAME_SENT_CLOSE, CALENDAR_SENT_CLOSE)));

// The frame asks the companion's clock window with a wait that lets sent messages through; one of
// them may end the calendar window before the answer comes.
TEST_F(CalendarEndsUnderADialog, TheCalendarWindowMayEndWhileTheClockWindowAnswers) {
  const struct {
    const char* what;
    std::function<void(CMainFrame&)> ask;
  } cases[] = {
      {"close button", [](CMainFrame& frame) { frame.OnCalendarClose(); }},
      {"companion check", [](CMainFrame& frame) { frame.CheckCompanion(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OpenSkinnedWindow();
    FakePlatform().semaphore = true;
    FakePlatform().clock = frame_.GetHWND();
    FakePlatform().clockAnswer = 1;
    FakePlatform().whileClockAnswers = [this] { ::DestroyWindow(hwnd_); };
    c.ask(frame_);
    FakePlatform().whileClockAnswers = nullptr;
    EXPECT_EQ(1u, FakePlatform().clockAsked.size());
    FakePlatform().clockAsked.clear();
    // Without a calendar window the close button does nothing: the program does not end.
    ExpectCalendarGone();
    EXPECT_TRUE(frame_.IsWindow());
  }
  ExpectFrameWorksAndExits();
}

// The library shows a box of its own when a skin's frame layout has a wrong root, in the middle of
// loading that skin. A skin command that comes while the box is open would delete the manager
// whose load waits below the box; it runs after the box.
TEST_F(HeldCommands, ASkinCommandWaitsForTheLibrarysOwnBox) {
  program_.WriteSkin(L"wrongroot", "200", "clock\\wrongroot\\");
  program_.Write(L"calendar\\clock\\wrongroot\\config.ini", "[skin]\r\nlayout=skin.xml\r\n");
  program_.Write(L"calendar\\clock\\wrongroot\\skin.xml", "<VerOzo><Window/></VerOzo>");
  static decltype(this) test = nullptr;
  static std::vector<std::wstring> boxes;
  test = this;
  boxes.clear();
  const KivLib::SYSTEMMESSAGEBOXFUNC previous =
      KivLib::SetSystemMessageBox([](HWND, const wchar_t* text, const wchar_t*, UINT) {
        boxes.push_back(text ? text : L"");
        EXPECT_TRUE(CommandFromPool(test->frame_, "/system?cmd=skin&name=green"));
        const HWND frame = test->frame_.GetHWND();
        quillmeretest::PumpMessagesUntil(kivtest::kEventWaitMs, [frame] {
          MSG pending;
          return !::PeekMessageW(&pending, frame, WM_FRAMECOMMAND, WM_FRAMECOMMAND, PM_NOREMOVE);
        });
        EXPECT_STREQ(L"wrongroot", test->window_->m_strSkinName) << "the skin changed under the box";
        return IDOK;
      });
  EXPECT_TRUE(window_->ApplySkin(L"wrongroot"));
  KivLib::SetSystemMessageBox(previous);
  EXPECT_EQ(1u, boxes.size());
  EXPECT_STREQ(L"wrongroot", window_->m_strSkinName);
  EXPECT_TRUE(quillmeretest::PumpMessagesUntil(kivtest::kEventWaitMs,
                                               [this] { return window_->m_strSkinName == L"green"; }));
  EXPECT_EQ(window_, frame_.m_pCalendar);
  ASSERT_NE(nullptr, window_->m_pClockManager);
  EXPECT_EQ(L"@num_digital:1 @num_digital:4", Hours());
}

// A program that keeps sending while a dialog is open: each later display mode or skin replaces
// the one held before it, and when the dialog closes the old window goes before another is made.
TEST_F(HeldCommands, HeldCommandsCollapseAndEachRemakeEndsTheOldWindowFirst) {
  // Skins that the frame's own windows can load, from the folder beside the test program.
  const std::wstring calendar =
      KivLib::CResourceManager::GetInstancePath().GetData() + std::wstring(L"calendar\\");
  const wchar_t* const skins[] = {L"heldA", L"heldB", L"heldC"};
  for (const wchar_t* skin : skins)
    ASSERT_TRUE(quillmeretest::WriteTree(calendar, std::wstring(L"skin\\") + skin + L".ini",
                                         "[window]\r\nbackalpha=200\r\n"));
  ServiceAnswers("{}");
  CClockFrameManager* clock = window_->m_pClockManager;
  CCalendarCount count;
  CStepPlayer play({InDialog(frame_.GetHWND(), "forty commands sent",
                             [&](CKivWnd*) {
                               for (int i = 0; i < 40; ++i) {
                                 // The last display mode asked for is topmost, and the last command a skin.
                                 const std::string command =
                                     i % 2 == 0
                                         ? std::string("/calendar?cmd=traymenu&mid=") +
                                               (i % 4 == 0 ? "11111" : "11112")
                                         : "/system?cmd=skin&name=" + kivtest::Narrow(skins[(i / 2) % 3]);
                                 EXPECT_TRUE(CommandFromPool(frame_, command.c_str()));
                               }
                             }),
                    InDialog(frame_.GetHWND(), "the about box closed with 确定", [&](CKivWnd* dialog) {
                      ExpectUntouched(clock);
                      dialog->Close(KivLib::UICLOSE_OK);
                    })});
  AboutBox(frame_);
  ASSERT_FALSE(play.GaveUp());
  EXPECT_EQ(2u, play.Played());
  EXPECT_TRUE(quillmeretest::PumpMessagesUntil(kivtest::kEventWaitMs, [&] {
    return frame_.m_pCalendar && frame_.m_pCalendar->m_strSkinName == L"heldB";
  }));
  for (const wchar_t* skin : skins) ::DeleteFileW((calendar + L"skin\\" + skin + L".ini").c_str());
  ::RemoveDirectoryW((calendar + L"skin").c_str());
  EXPECT_LE(count.Most(), 2u);
  EXPECT_GE(count.Made(), 1u);
  ASSERT_NE(nullptr, frame_.m_pCalendar);
  EXPECT_EQ(DISPLAYMODE_TOPMOST, frame_.m_pCalendar->m_nDisplayMode);
  EXPECT_FALSE(::IsWindow(hwnd_));
  EXPECT_EQ(1u, ThreadWindows(kCalendarClass).size());
}

// A local program sends forty alphas over the port while the about box is open: each takes the
// place of the one held before it, so that one waits, and runs once the box has closed, with the
// last value.
TEST_F(HeldCommands, FortyAlphasUnderADialogRunOnceWithTheLast) {
  ServiceAnswers("{}");
  frame_.realDialogs = true;
  const HWND frame = frame_.GetHWND();
  const BYTE before = frame_.GetPaintManager()->GetAlpha();
  const int last = before == 140 ? 141 : 140;
  // Each turn that runs a held message starts with one.
  quillmeretest::CTakenMessages turns(frame, WM_RUNHELD);
  ASSERT_TRUE(turns.Hooked());
  CStepPlayer play({InDialog(frame, "forty alphas sent",
                             [&](CKivWnd*) {
                               for (int i = 39; i >= 0; --i) {
                                 const std::string path =
                                     "/mainframe?cmd=alpha&value=" + std::to_string(last - i);
                                 EXPECT_TRUE(CommandFromPool(frame_, path.c_str()));
                               }
                             }),
                    InDialog(frame, "the about box closed with 确定", [&](CKivWnd* dialog) {
                      EXPECT_EQ(before, frame_.GetPaintManager()->GetAlpha()) << "an alpha ran under the box";
                      EXPECT_EQ(0, turns.Taken());
                      dialog->Close(KivLib::UICLOSE_OK);
                    })});
  ASSERT_TRUE(quillmeretest::ChooseFromTrayMenu(frame_, L"11003")) << "no 关于 in the tray menu";
  EXPECT_TRUE(quillmeretest::PumpMessagesUntil(kivtest::kEventWaitMs, [&] {
    MSG pending;
    return play.GaveUp() || (play.Over() && !::PeekMessageW(&pending, nullptr, 0, 0, PM_NOREMOVE));
  }));
  ASSERT_FALSE(play.GaveUp());
  EXPECT_EQ(last, frame_.GetPaintManager()->GetAlpha());
  EXPECT_EQ(1, turns.Taken()) << "more than one held alpha ran";
}

// Commands that reach the queue as a dialog closes, after its close and before the turn that runs
// what it held: they run behind what was held, together with it, on the turn that the closing
// dialog had set going. A flip of what was held cancels it, and the restart and the display mode
// after it make one window, never two at once.
TEST_F(HeldCommands, CommandsAfterADialogWaitForTheWindowARemakeClosed) {
  ServiceAnswers("{}");
  frame_.realDialogs = true;
  CCalendarCount count;
  CStepPlayer play(
      {InDialog(frame_.GetHWND(), "the display command sent",
                [&](CKivWnd*) { EXPECT_TRUE(CommandFromPool(frame_, "/calendar?cmd=display")); }),
       InDialog(frame_.GetHWND(), "the about box closed and three commands sent", [&](CKivWnd* dialog) {
         dialog->Close(KivLib::UICLOSE_OK);
         for (const char* path : {"/calendar?cmd=display", "/system?cmd=restart&modal=calendar",
                                  "/calendar?cmd=traymenu&mid=11112"})
           EXPECT_TRUE(CommandFromPool(frame_, path));
       })});
  ASSERT_TRUE(quillmeretest::ChooseFromTrayMenu(frame_, L"11003"));
  EXPECT_TRUE(quillmeretest::PumpMessagesUntil(kivtest::kEventWaitMs, [&] {
    MSG pending;
    return play.GaveUp() ||
           (play.Played() == 2 && ThreadWindows(kCalendarClass).size() == 1 && frame_.m_pCalendar &&
            frame_.m_pCalendar->m_nDisplayMode == DISPLAYMODE_TOPMOST &&
            !::PeekMessageW(&pending, nullptr, 0, 0, PM_NOREMOVE));
  }));
  ASSERT_FALSE(play.GaveUp());
  EXPECT_EQ(2u, play.Played());
  EXPECT_EQ(1u, count.Made());
  EXPECT_LE(count.Most(), 2u);
  ASSERT_NE(nullptr, frame_.m_pCalendar);
  EXPECT_TRUE(frame_.m_pCalendar->IsVisible()) << "two flips of the display are none";
}

}  // namespace

namespace {

// Commands that pile up while the window's thread is busy (a clock-window wait, a companion tick,
// painting) arrive all at once, with no dialog open. The first remake runs; the rest wait until
// the window it closed has gone, collapse by kind, and run one a turn.
class QueuedCommands : public HeldCommands {
 protected:
  // Sends every command the way the server's pool does, before the window's thread runs any.
  void Queue(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) EXPECT_TRUE(CommandFromPool(frame_, path.c_str())) << path;
  }
  // A message the calendar window's menus post to the frame.
  void Post(UINT message, WPARAM wParam) {
    EXPECT_TRUE(::PostMessageW(frame_.GetHWND(), message, wParam, 0));
  }
  // Runs the queue until one calendar window is left and nothing else will come.
  void Settle() {
    EXPECT_TRUE(quillmeretest::PumpMessagesUntil(kivtest::kEventWaitMs, [this] {
      MSG pending;
      return ThreadWindows(kCalendarClass).size() == 1 && frame_.m_pCalendar &&
             !::PeekMessageW(&pending, nullptr, 0, 0, PM_NOREMOVE);
    }));
    quillmeretest::DrainMessages();
  }
};

TEST_F(QueuedCommands, FortyModeChangesNeverLeaveMoreThanTwoCalendarWindows) {
  std::vector<std::string> paths;
  int expected = DISPLAYMODE_NORMAL;
  for (int i = 0; i < 40; ++i) {
    const int mode = i % 2 == 0 ? DISPLAYMODE_TOPMOST : DISPLAYMODE_NORMAL;
    paths.push_back("/calendar?cmd=traymenu&mid=" + std::to_string(IDM_MODE_NORMAL + mode));
    expected = ResolveDisplayMode(expected, mode);
  }
  paths.push_back("/calendar?cmd=traymenu&mid=11112");
  expected = ResolveDisplayMode(expected, DISPLAYMODE_TOPMOST);
  CCalendarCount count;
  Queue(paths);
  Settle();
  EXPECT_LE(count.Most(), 2u);
  EXPECT_GE(count.Made(), 1u);
  ASSERT_NE(nullptr, frame_.m_pCalendar);
  EXPECT_EQ(expected, frame_.m_pCalendar->m_nDisplayMode);
}

// Each row starts with a restart, which runs at once; what comes after it is held until the old
// window has gone, and collapses by kind.
TEST_F(QueuedCommands, HeldCommandsCollapseByKind) {
  const std::string restart = "/system?cmd=restart&modal=calendar";
  const std::string topmost = "/calendar?cmd=traymenu&mid=11112";
  const std::string display = "/calendar?cmd=display";
  const struct {
    const char* what;
    std::vector<std::string> paths;
    std::vector<std::pair<UINT, WPARAM>> posts;  // after the paths, as the calendar's menus post them
    size_t made;                                 // calendar windows made, the restart's included
    int mode;
    bool visible;
    int mouse;
  } cases[] = {
      {"a later restart replaces an earlier one",
       {restart, restart, restart},
       {},
       2,
       DISPLAYMODE_NORMAL,
       true,
       MOUSEMODE_NORMAL},
      {"one display mode", {restart, topmost}, {}, 2, DISPLAYMODE_TOPMOST, true, MOUSEMODE_NORMAL},
      {"the same display mode twice is none",
       {restart, topmost, topmost},
       {},
       1,
       DISPLAYMODE_NORMAL,
       true,
       MOUSEMODE_NORMAL},
      {"display modes fold into where they lead",
       {restart, topmost, topmost, topmost},
       {},
       2,
       DISPLAYMODE_TOPMOST,
       true,
       MOUSEMODE_NORMAL},
      // The calendar's menu showed the same mark both times: the user asked for the same twice.
      {"translucency chosen twice from the same mark is chosen once",
       {restart},
       {{WM_TOGGLEAERO, 0}, {WM_TOGGLEAERO, 0}},
       2,
       DISPLAYMODE_NORMAL,
       true,
       MOUSEMODE_NORMAL},
      {"translucency once remakes",
       {restart},
       {{WM_TOGGLEAERO, 0}},
       2,
       DISPLAYMODE_NORMAL,
       true,
       MOUSEMODE_NORMAL},
      {"showing and hiding twice is none",
       {restart, display, display},
       {},
       1,
       DISPLAYMODE_NORMAL,
       true,
       MOUSEMODE_NORMAL},
      {"showing and hiding once hides",
       {restart, display},
       {},
       1,
       DISPLAYMODE_NORMAL,
       false,
       MOUSEMODE_NORMAL},
      {"a mouse mode chosen twice from the same mark is chosen once",
       {restart},
       {{WM_CALENDARMENUCOMMAND, IDM_MOUSE_CLICKTHROUGH}, {WM_CALENDARMENUCOMMAND, IDM_MOUSE_CLICKTHROUGH}},
       1,
       DISPLAYMODE_NORMAL,
       true,
       MOUSEMODE_CLICKTHROUGH},
      {"mouse modes fold into where they lead",
       {restart},
       {{WM_CALENDARMENUCOMMAND, IDM_MOUSE_CLICKTHROUGH}, {WM_CALENDARMENUCOMMAND, IDM_MOUSE_FIXED}},
       1,
       DISPLAYMODE_NORMAL,
       true,
       MOUSEMODE_FIXED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OpenSkinnedWindow();
    CCalendarCount count;
    Queue(c.paths);
    for (const auto& post : c.posts) Post(post.first, post.second);
    Settle();
    EXPECT_EQ(c.made, count.Made());
    EXPECT_LE(count.Most(), 2u);
    ASSERT_NE(nullptr, frame_.m_pCalendar);
    EXPECT_EQ(c.mode, frame_.m_pCalendar->m_nDisplayMode);
    EXPECT_EQ(c.visible, frame_.m_pCalendar->IsVisible());
    EXPECT_EQ(c.mouse, frame_.m_pCalendar->m_nMouseMode);
  }
}

// The calendar's menus have about a hundred ids, each a kind of its own: what a program posts
// beyond the cap is dropped, a port's command too, while the user's menu choice and exit still find
// their place.
TEST_F(QueuedCommands, HeldCommandsAreCappedAndExitStillRuns) {
  const BYTE backAlpha = frame_.GetPaintManager()->GetBackAlpha();
  ASSERT_NE(55, backAlpha);
  Queue({"/system?cmd=restart&modal=calendar"});
  for (UINT id = 11140; id < 11160; ++id) Post(WM_CALENDARMENUCOMMAND, id);
  Queue({"/mainframe?cmd=backalpha&value=55"});
  Post(WM_CALENDARMENUCOMMAND, IDM_MOUSE_CLICKTHROUGH);
  Settle();
  ASSERT_NE(nullptr, frame_.m_pCalendar);
  EXPECT_EQ(backAlpha, frame_.GetPaintManager()->GetBackAlpha()) << "a command past the cap ran";
  EXPECT_EQ(MOUSEMODE_CLICKTHROUGH, frame_.m_pCalendar->m_nMouseMode) << "the user's choice was dropped";
  // Once the queue is empty again, commands run.
  Queue({"/mainframe?cmd=backalpha&value=55"});
  quillmeretest::DrainMessages();
  EXPECT_EQ(55, frame_.GetPaintManager()->GetBackAlpha());
  Queue({"/system?cmd=restart&modal=calendar"});
  for (UINT id = 11140; id < 11160; ++id) Post(WM_CALENDARMENUCOMMAND, id);
  Post(WM_QUITREQUEST, 0);
  EXPECT_TRUE(PumpUntilQuitCode(kivtest::kEventWaitMs));
  EXPECT_FALSE(frame_.IsWindow());
}

// Keeps back the window's close, as a box or a wait on another program in its closing would: the
// first WM_CLOSE the window's queue hands out does nothing until the test lets it go.
class CCloseHeldUp {
 public:
  explicit CCloseHeldUp(HWND window) {
    s_window = window;
    s_kept = MSG();
    m_hook = ::SetWindowsHookExW(WH_GETMESSAGE, Hook, nullptr, ::GetCurrentThreadId());
  }
  ~CCloseHeldUp() {
    if (m_hook) ::UnhookWindowsHookEx(m_hook);
    s_window = nullptr;
  }
  CCloseHeldUp(const CCloseHeldUp&) = delete;
  CCloseHeldUp& operator=(const CCloseHeldUp&) = delete;
  bool Hooked() const { return m_hook != nullptr; }
  bool HeldUp() const { return s_kept.message == WM_CLOSE; }
  // The close goes on, in a later turn.
  bool LetGo() {
    return HeldUp() && ::PostMessageW(s_kept.hwnd, s_kept.message, s_kept.wParam, s_kept.lParam);
  }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    MSG* message = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && s_window && message->hwnd == s_window &&
        message->message == WM_CLOSE) {
      s_kept = *message;
      s_window = nullptr;
      message->message = WM_NULL;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static inline HWND s_window = nullptr;
  static inline MSG s_kept = {};
  HHOOK m_hook = nullptr;
};

// The window a restart retired outlives the turns after it: the held display mode, alpha and
// restart behind it wait until it has gone, and then run, so that one old and one new window are
// all there ever is.
TEST_F(QueuedCommands, HeldRemakesWaitForARetiredWindowThatOutlivesItsTurn) {
  const BYTE before = frame_.GetPaintManager()->GetAlpha();
  const int alpha = before == 77 ? 78 : 77;
  CCalendarCount count;
  CCloseHeldUp close(hwnd_);
  ASSERT_TRUE(close.Hooked());
  Queue({"/system?cmd=restart&modal=calendar", "/calendar?cmd=traymenu&mid=11112",
         "/mainframe?cmd=alpha&value=" + std::to_string(alpha), "/system?cmd=restart&modal=calendar"});
  // Every turn the queue held has run, the retired window's close among them, kept back.
  EXPECT_TRUE(quillmeretest::PumpMessagesUntil(kivtest::kEventWaitMs, [&] {
    MSG pending;
    return close.HeldUp() && !::PeekMessageW(&pending, nullptr, 0, 0, PM_NOREMOVE);
  }));
  EXPECT_TRUE(::IsWindow(hwnd_));
  EXPECT_EQ(1u, count.Made()) << "a held remake ran while the retired window was there";
  EXPECT_EQ(before, frame_.GetPaintManager()->GetAlpha())
      << "the held alpha ran before the retired window went";
  ASSERT_NE(nullptr, frame_.m_pCalendar);
  EXPECT_EQ(DISPLAYMODE_NORMAL, frame_.m_pCalendar->m_nDisplayMode);

  ASSERT_TRUE(close.LetGo());
  Settle();
  EXPECT_FALSE(::IsWindow(hwnd_));
  EXPECT_EQ(3u, count.Made());
  EXPECT_LE(count.Most(), 2u);
  EXPECT_EQ(alpha, frame_.GetPaintManager()->GetAlpha());
  ASSERT_NE(nullptr, frame_.m_pCalendar);
  EXPECT_EQ(DISPLAYMODE_TOPMOST, frame_.m_pCalendar->m_nDisplayMode);
}

// A held display mode and a held restart, with a command of another kind between them, each make a
// window; the second waits for the window the first closed.
TEST_F(QueuedCommands, OneRemakeATurn) {
  CCalendarCount count;
  Queue({"/system?cmd=restart&modal=calendar", "/calendar?cmd=traymenu&mid=11112",
         "/mainframe?cmd=alpha&value=200", "/system?cmd=restart&modal=calendar"});
  Settle();
  EXPECT_EQ(3u, count.Made());
  EXPECT_LE(count.Most(), 2u);
  ASSERT_NE(nullptr, frame_.m_pCalendar);
  EXPECT_EQ(DISPLAYMODE_TOPMOST, frame_.m_pCalendar->m_nDisplayMode);
}

}  // namespace
