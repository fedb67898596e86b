#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/ResourceTestSupport.h"
#include "core/TestHttpServer.h"
#include "kivlib/core/Platform.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/window/PaintManager.h"
#include "quillmere/MainFrame.h"
#include "quillmere/SingleInstance.h"
#include "quillmere/FrameTestSupport.h"
#include "quillmere/MessagePump.h"

namespace {

using quillmeretest::CRecordingFrame;
using quillmeretest::FakePlatform;
using quillmeretest::PumpUntilQuit;
// The frame's timers as the seam saw them start: id and period.
using Timers = std::vector<std::pair<UINT_PTR, UINT>>;

// Dispatches this thread's messages until done() holds, and appends to perTick the number of
// requests the companion heard during each tick of the frame's companion stopping, in order. A
// request the window waits for is sent while its tick is dispatched.
template <typename Done>
bool PumpStoppingTicks(HWND frame, const kivtest::TestHttpServer& companion, std::vector<size_t>& perTick,
                       Done done) {
  const DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start >= kivtest::kEventWaitMs) return false;
    MSG msg;
    if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      continue;
    }
    if (msg.message == WM_QUIT) return false;
    const bool tick = msg.message == WM_TIMER && msg.hwnd == frame && msg.wParam == TIMER_STOPCOMPANION;
    const size_t before = companion.Requests().size();
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
    if (tick) perTick.push_back(companion.Requests().size() - before);
  }
  return true;
}

class MainFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    quillmeretest::InstallFakePlatform();
    // The program folder is the test program's, as FrameTest makes it; without it the frame's
    // layout is found only when an earlier test left the instance set.
    previousInstance_ = KivLib::CResourceManager::m_hInstance;
    KivLib::CResourceManager::m_hInstance = ::GetModuleHandleW(nullptr);
    KivLib::CResourceManager::SetApplicationResourcePath(KivLib::CResourceManager::GetInstancePath() +
                                                         L"resource");
    ASSERT_NE(nullptr, frame_.CreateFrameWindow());
  }
  void TearDown() override {
    CMainFrame::SetFrameSeams(nullptr);
    KivLib::CResourceManager::m_hInstance = previousInstance_;
  }
  CRecordingFrame frame_;
  HINSTANCE previousInstance_ = nullptr;
};

TEST_F(MainFrameTest, WindowIsTheHiddenMarkedToolWindow) {
  HWND window = frame_.GetHWND();
  wchar_t name[64] = {}, caption[64] = {};
  ::GetClassNameW(window, name, 63);
  ::GetWindowTextW(window, caption, 63);
  EXPECT_STREQ(L"QuillmereWnd", name);
  EXPECT_STREQ(L"我的Dalvenor", caption);
  EXPECT_NE(0, ::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(::IsWindowVisible(window));
  RECT rect = {};
  ::GetWindowRect(window, &rect);
  EXPECT_EQ((RECT{0, 0, 1024, 738}.right), rect.right - rect.left);
  EXPECT_EQ(738, rect.bottom - rect.top);
  EXPECT_EQ(0, rect.left);
  EXPECT_EQ(reinterpret_cast<HANDLE>(1), ::GetPropW(window, L"Quillmere"));
  EXPECT_EQ(std::vector<std::string>{"start"}, frame_.steps);
  frame_.Close();
  EXPECT_TRUE(PumpUntilQuit());
}

TEST_F(MainFrameTest, TheHiddenFrameIsOrdinaryAndLeavesItsSurfacesUndrawn) {
  HWND window = frame_.GetHWND();
  EXPECT_EQ(0, ::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
  KivLib::CPaintManager* manager = frame_.GetPaintManager();
  EXPECT_FALSE(manager->IsLayeredWindow());
  // Its layout was attached and laid out, and repainting asked for: nothing reached its surfaces.
  EXPECT_TRUE(manager->Invalidate());
  const KivLib::CMemDC* alpha = manager->GetAlphaDC();
  ASSERT_TRUE(alpha && alpha->GetBits());
  const auto* pixels = static_cast<const unsigned char*>(alpha->GetBits());
  const size_t bytes = size_t(alpha->GetWidth()) * alpha->GetHeight() * 4;
  EXPECT_EQ(std::ptrdiff_t(bytes), std::count(pixels, pixels + bytes, 0));
  EXPECT_EQ(0u, manager->GetForePixel(POINT{10, 10}));
  frame_.Close();
  EXPECT_TRUE(PumpUntilQuit());
}

TEST_F(MainFrameTest, CloseStopsAndRemovesTheIconBeforeTheWindowGoes) {
  frame_.m_bTrayIconShown = true;
  frame_.Close(KivLib::UICLOSE_SELF);
  EXPECT_FALSE(frame_.m_bTrayIconShown);
  // A second close repeats only the frame's own steps.
  frame_.Close(KivLib::UICLOSE_SELF);
  EXPECT_TRUE(PumpUntilQuit());
  EXPECT_EQ((std::vector<std::string>{"start", "stop with icon", "stop", "destroy"}), frame_.steps);
}

TEST_F(MainFrameTest, ExitCommandClosesOnTheTimerTick) {
  tagHTTPREQUEST* exit = ParseRequest("/SYSTEM?CMD=Exit");
  EXPECT_TRUE(frame_.OnCommand(exit));
  FreeRequest(exit);
  tagHTTPREQUEST* other = ParseRequest("/system?cmd=restart");
  EXPECT_FALSE(frame_.OnCommand(other));
  FreeRequest(other);
  const DWORD start = ::GetTickCount();
  EXPECT_TRUE(PumpUntilQuit());
  EXPECT_GE(::GetTickCount() - start, 900u);
  EXPECT_EQ((std::vector<std::string>{"start", "stop with icon", "destroy"}), frame_.steps);
  // The companion check runs every six seconds from the start, the deferred exit once a second.
  EXPECT_EQ((Timers{{TIMER_CHECKCOMPANION, 6000u}, {TIMER_EXIT, 1000u}}), FakePlatform().timers);
}

TEST_F(MainFrameTest, StoppingTheCompanionAsksEverySecond) {
  tagHTTPREQUEST* restart = ParseRequest("/system?cmd=restart&modal=trayclock");
  EXPECT_TRUE(frame_.OnCommand(restart));
  FreeRequest(restart);
  // The main thread starts the timer once it handles what the command posted.
  quillmeretest::DrainMessages();
  EXPECT_EQ((Timers{{TIMER_CHECKCOMPANION, 6000u}, {TIMER_STOPCOMPANION, 1000u}}), FakePlatform().timers);
  // Its ticks would ask whatever listens on the companion's port of this machine.
  ::KillTimer(frame_.GetHWND(), TIMER_STOPCOMPANION);
  frame_.Close();
  EXPECT_TRUE(PumpUntilQuit());
}

// A program on the companion's port that always answers is stopped for a bounded number of rounds
// and then given up as if it had stopped answering. The window waits for each request, so a tick
// sends one at most: the probe, or on the tick after an answered probe, the stop request.
TEST_F(MainFrameTest, StoppingACompanionThatKeepsAnsweringEnds) {
  kivtest::TestHttpServer companion;
  ASSERT_TRUE(companion.IsListening());
  kivtest::HttpReply reply;
  reply.body = "{\"ver\":\"2011051501\"}";
  companion.AnswerOthers(reply);
  frame_.m_wTrayPort = companion.Port();
  HWND window = frame_.GetHWND();
  // The rounds are counted, not timed: the timer runs faster than the second it asks for.
  FakePlatform().runTimersEvery = 10;
  const size_t iconsBefore = FakePlatform().shellCalls.size();
  kivtest::WatchedWebLimits watched;
  ::PostMessageW(window, WM_STARTFRAMETIMER, TIMER_STOPCOMPANION, 0);
  std::vector<size_t> perTick;
  EXPECT_TRUE(PumpStoppingTicks(window, companion, perTick, [] { return !FakePlatform().killed.empty(); }));
  EXPECT_EQ((Timers{{TIMER_CHECKCOMPANION, 6000u}, {TIMER_STOPCOMPANION, 1000u}}), FakePlatform().timers);
  ASSERT_EQ(1u, FakePlatform().killed.size());
  EXPECT_EQ(TIMER_STOPCOMPANION, FakePlatform().killed[0].first);
  // Ten rounds of a probe and a stop request, one request a tick; the tick after them gives up
  // without asking and checks the companion as one that ended.
  std::vector<size_t> oneEach(20, 1);
  oneEach.push_back(0);
  EXPECT_EQ(oneEach, perTick);
  const std::vector<kivtest::HttpRequest> requests = companion.Requests();
  ASSERT_EQ(20u, requests.size());
  for (size_t i = 0; i < requests.size(); ++i)
    EXPECT_EQ(i % 2 == 0 ? "/query?cmd=version&modal=app" : "/system?cmd=exit", requests[i].target) << i;
  EXPECT_EQ(iconsBefore, FakePlatform().shellCalls.size()) << "the icon was shown already";
  EXPECT_EQ(20, watched.Transfers());
  EXPECT_LE(watched.Last().lSeconds, 1);
  // A stopping started again after an answered probe begins afresh: with a probe, and ten full
  // rounds before it gives up.
  perTick.clear();
  ::PostMessageW(window, WM_STARTFRAMETIMER, TIMER_STOPCOMPANION, 0);
  EXPECT_TRUE(PumpStoppingTicks(window, companion, perTick, [&perTick] { return !perTick.empty(); }));
  ::PostMessageW(window, WM_STARTFRAMETIMER, TIMER_STOPCOMPANION, 0);
  EXPECT_TRUE(
      PumpStoppingTicks(window, companion, perTick, [] { return FakePlatform().killed.size() == 2; }));
  oneEach.insert(oneEach.begin(), 1);
  EXPECT_EQ(oneEach, perTick);
  const std::vector<kivtest::HttpRequest> again = companion.Requests();
  ASSERT_EQ(41u, again.size());
  EXPECT_EQ("/query?cmd=version&modal=app", again[20].target);
  for (size_t i = 21; i < again.size(); ++i)
    EXPECT_EQ(i % 2 == 1 ? "/query?cmd=version&modal=app" : "/system?cmd=exit", again[i].target) << i;
  frame_.Close();
  EXPECT_TRUE(PumpUntilQuit());
}

TEST_F(MainFrameTest, SecondStartWithoutCalendarEndsTheProgram) {
  // The start is taken: the second start ends, and does not wait to run in this one's place.
  EXPECT_EQ(kSecondStartTaken, ::SendMessageW(frame_.GetHWND(), WM_SECONDSTART, 0, 0));
  EXPECT_TRUE(PumpUntilQuit());
  char reply[16] = {};
  tagHTTPREQUEST* query = ParseRequest("/query?cmd=version&modal=app");
  EXPECT_FALSE(frame_.OnQuery(query, reply, sizeof(reply)));
  EXPECT_STREQ("", reply);
  FreeRequest(query);
}

// Once the exit has begun a second start is left to the start itself, which waits for this
// process to end and then runs: the frame answers 0 and does nothing more, where acting on it would
// close again (saving once more) or remake a calendar window on the way out.
TEST_F(MainFrameTest, SecondStartIsLeftToTheStartOnceTheExitHasBegun) {
  frame_.Close();
  const size_t steps = frame_.steps.size();
  EXPECT_EQ(0, ::SendMessageW(frame_.GetHWND(), WM_SECONDSTART, 0, 0));
  EXPECT_EQ(steps, frame_.steps.size());
  // Only the process that holds the single instance says it is ending: this one never claimed it,
  // and a mark from here would make the next start of a real instance wait for this process.
  EXPECT_FALSE(MarkInstanceEnding());
  EXPECT_TRUE(PumpUntilQuit());
}

}  // namespace

namespace {

// The session ends without a Close: Windows asks every top-level window, tells it, and may end
// the process as soon as the frame has answered.
class SessionEnd : public quillmeretest::FrameTest {
 protected:
  void TearDown() override {
    FrameTest::TearDown();
    ::DeleteFileW(GetConfigFilePath());
  }
};

TEST_F(SessionEnd, LogOffSavesWhatCloseSaves) {
  const std::wstring config = GetConfigFilePath().GetData();
  const std::wstring calendarIni = GetCalendarIniPath().GetData();
  const std::string settings = "[app]\r\nautorun=false\r\n[quillmere]\r\nzorder=0\r\nwin10_aero=false\r\n";
  ASSERT_TRUE(kivtest::WriteBytes(config, settings));
  ASSERT_TRUE(kivtest::WriteBytes(calendarIni, "[window]\r\n"));
  Create();
  ASSERT_NE(nullptr, frame_.m_pCalendar);
  // The user makes the calendar topmost and drags it elsewhere.
  EXPECT_TRUE(quillmeretest::CommandFromPool(frame_, "/calendar?cmd=traymenu&mid=11112"));
  ASSERT_TRUE(quillmeretest::PumpMessagesUntil(kivtest::kEventWaitMs, [this] {
    return frame_.m_pCalendar && frame_.m_pCalendar->m_nDisplayMode == DISPLAYMODE_TOPMOST;
  }));
  ::SetWindowPos(frame_.m_pCalendar->GetHWND(), nullptr, 123, 45, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  const HWND frame = frame_.GetHWND();
  // A log-off that another program refused saves nothing.
  const std::string configBefore = kivtest::ReadBytes(config);
  const std::string calendarBefore = kivtest::ReadBytes(calendarIni);
  EXPECT_NE(0, ::SendMessageW(frame, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF));
  ::SendMessageW(frame, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
  EXPECT_EQ(configBefore, kivtest::ReadBytes(config));
  EXPECT_EQ(calendarBefore, kivtest::ReadBytes(calendarIni));
  ::SendMessageW(frame, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  const std::string saved = kivtest::ReadBytes(config);
  EXPECT_NE(std::string::npos, saved.find("zorder=1\r\n")) << saved;
  EXPECT_NE(std::string::npos, saved.find("win10_aero=false\r\n")) << saved;
  EXPECT_NE(std::string::npos, kivtest::ReadBytes(calendarIni).find("pos=123,45\r\n"));
}

// A running instance whose window thread hangs: a second start's signal gives up after its bound
// and the start ends, instead of hanging with it.
TEST(SecondStart, GivesUpOnAFrameWhoseThreadHangs) {
  HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE made = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HWND hung = nullptr;
  std::thread frameThread([&] {
    hung = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ::SetEvent(made);
    // Takes no message until the test lets it go.
    ::WaitForSingleObject(release, INFINITE);
    ::DestroyWindow(hung);
  });
  ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(made, kivtest::kEventWaitMs));
  bool answered = true;
  LRESULT answer = 1;
  std::thread start([&] {
    answered = SignalRunningFrame(hung, answer, 200);
    ::SetEvent(done);
  });
  // The start ends while the frame still hangs: before the test lets it go.
  EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(done, kivtest::kEventWaitMs))
      << "the start waits for as long as the frame hangs";
  ::SetEvent(release);
  start.join();
  frameThread.join();
  for (HANDLE event : {release, made, done}) ::CloseHandle(event);
  EXPECT_FALSE(answered);
  EXPECT_EQ(0, answer);
}

}  // namespace
