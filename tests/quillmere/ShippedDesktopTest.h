// The program as a user has it on Windows 10: it runs from its shipped files (config.ini's
// embedded mode, calendar.ini, the layouts, menus and skins) and puts its calendar into the
// desktop of a fake shell, which can end and come back. Its dialogs are its own, reached through
// its menus as a user does, and the update service they ask is one of the test's that offers a
// newer version. The six-second companion check is stopped: only the shell's own word brings the
// calendar back. The session can end, and the files are read as the frame returns from that; once
// the program has ended, a test may run it again from the same shipped files.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/ResourceTestSupport.h"
#include "core/TestHttpServer.h"
#include "kivlib/core/ResourceManager.h"
#include "quillmere/FrameTestSupport.h"
#include "quillmere/MessagePump.h"
#include "quillmere/PlatformProbes.h"
#include "quillmere/ShippedProgram.h"
#include "quillmere/UpdateCheck.h"
#include "support/ForeignDesktop.h"

namespace quillmeretest {

constexpr LONG kTaskbarHeight = 40;

inline RECT PrimaryMonitor(bool work) {
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
  return work ? info.rcWork : info.rcMonitor;
}

// A taskbar along the top of the primary monitor, as the shell reports it (for
// CDesktopCalendar::SetTaskbarQuery): the display command shows the calendar below its right end.
inline UINT_PTR WINAPI TopTaskbar(DWORD, APPBARDATA* bar) {
  const RECT primary = PrimaryMonitor(false);
  bar->uEdge = ABE_TOP;
  bar->rc = {primary.left, primary.top, primary.right, primary.top + kTaskbarHeight};
  return TRUE;
}

class ShippedDesktopTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(calendarFiles_.Laid());
    SetSystemVersionSource(ReportsWindows8);
    SetNtVersionNumbersSource(ReportsWindows10);
    previousMain_ = KivLib::CResourceManager::GetMainWindow();
    ASSERT_TRUE(service_.IsListening());
    ::SetEnvironmentVariableW(kUpdateServiceVariable,
                              kivtest::TestHttpServer::UrlOn(service_.Port(), "").c_str());
    kivtest::HttpReply reply;
    reply.body = R"({"ver":"2017061902","url1":"http://127.0.0.1/q.exe"})";
    service_.AnswerOthers(reply);
    ASSERT_NO_FATAL_FAILURE(Start(frame_));
  }
  void TearDown() override {
    EndLeftOpen();
    if (again_) EndStartedFrame(*again_);
    const KivLib::CKivString config = GetConfigFilePath();
    FrameTest::TearDown();
    ::SetEnvironmentVariableW(kUpdateServiceVariable, nullptr);
    desktop_.reset();
    SetSystemVersionSource(nullptr);
    SetNtVersionNumbersSource(nullptr);
    KivLib::CResourceManager::SetMainWindow(previousMain_);
    ::DeleteFileW(config);
  }

  // The program once more, from the same shipped files and in a shell of its own, after the run
  // before has ended; Program() is then this run's frame.
  void StartAgain() {
    again_ = std::make_unique<CRecordingFrame>();
    Start(*again_);
  }

  // The frame of the program that runs: frame_, or the one StartAgain made.
  CRecordingFrame& Program() const { return *program_; }
  CDesktopCalendar* Calendar() const { return program_->m_pCalendar; }
  bool InTheDesktop() const {
    return InsideDesktop(Calendar(), desktop_ ? desktop_->Window("progman") : nullptr);
  }

  // Ends the shell, which takes the calendar window inside its desktop with it.
  bool EndTheShell() {
    const HWND gone = Calendar() ? Calendar()->GetHWND() : nullptr;
    if (!gone || !desktop_->End()) return false;
    const bool went =
        PumpMessagesUntil(kivtest::kEventWaitMs, [&] { return !Calendar() && !::IsWindow(gone); });
    desktop_.reset();
    return went;
  }

  // A new shell makes its desktop and tells the top-level windows that its taskbar exists. It says
  // "TaskbarCreated" before it is ready: the frame has it queued, as a sent message, which runs
  // before anything posted or a timer's tick.
  void ShellComesBack() {
    desktop_ = std::make_unique<kivtest::ForeignDesktop>(L"desktop restarted life=120000");
  }

  // The session ends: what the program must have written by then is read as the frame returns.
  void LogOff() {
    const HWND frame = program_->GetHWND();
    EXPECT_TRUE(::SendMessageW(frame, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF));
    ::SendMessageW(frame, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    configAtEnd_ = kivtest::ReadBytes(GetConfigFilePath().GetData());
    calendarAtEnd_ = kivtest::ReadBytes(GetCalendarIniPath().GetData());
  }

  // The text with its line ends as "\n".
  static std::string Lines(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
  }
  // The same of the file.
  static std::string Lines(const KivLib::CKivString& path) {
    return Lines(kivtest::ReadBytes(path.GetData()));
  }

  // The program ended: its frame's window has gone, with the WM_QUIT of code 0 that this leaves. An
  // exit under a dialog first ends the dialog's loop with a WM_QUIT of its own.
  bool Ended() {
    const DWORD start = ::GetTickCount();
    for (;;) {
      const DWORD spent = ::GetTickCount() - start;
      bool quit = false;
      WPARAM quitCode = 1;
      if (spent >= kivtest::kEventWaitMs ||
          !PumpUntilDoneOrQuit([] { return false; }, kivtest::kEventWaitMs - spent, quit, quitCode))
        return false;
      if (!program_->IsWindow()) return quitCode == 0;
    }
  }

  ShippedCalendarFolder calendarFiles_;
  std::unique_ptr<kivtest::ForeignDesktop> desktop_;
  KivLib::CKivWnd* previousMain_ = nullptr;
  kivtest::TestHttpServer service_;
  // config.ini and calendar.ini as the session's end left them, byte for byte.
  std::string configAtEnd_, calendarAtEnd_;

 private:
  // Lays the shipped files, makes the shell's desktop and runs the frame, whose embedded calendar
  // goes into that desktop.
  void Start(CRecordingFrame& frame) {
    program_ = &frame;
    // A WM_QUIT of the run before would end the next modal loop at once.
    DrainMessages();
    ASSERT_EQ("", LayShippedSettings());
    desktop_.reset();
    desktop_ = std::make_unique<kivtest::ForeignDesktop>();
    ASSERT_NE(nullptr, desktop_->Window("listview")) << "the fake shell made no desktop";
    KivLib::CResourceManager::SetMainWindow(&frame);
    ASSERT_NE(nullptr, frame.CreateFrameWindow());
    frame.realDialogs = true;
    ::KillTimer(frame.GetHWND(), TIMER_CHECKCOMPANION);
    ASSERT_TRUE(InTheDesktop());
  }

  CRecordingFrame* program_ = &frame_;
  std::unique_ptr<CRecordingFrame> again_;
};

}  // namespace quillmeretest
