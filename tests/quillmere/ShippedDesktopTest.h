// The program as a user has it on Windows 10: it runs from its shipped files (config.ini's
// embedded mode, calendar.ini, the layouts, menus and skins) and puts its calendar into the
// desktop of a fake shell, which can end and come back. Its dialogs are its own, reached through
// its menus as a user does, and the update service they ask is one of the test's that offers a
// newer version. The six-second companion check is stopped: only the shell's own word brings the
// calendar back.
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

class ShippedDesktopTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(calendarFiles_.Laid());
    ASSERT_EQ("", LayShippedSettings());
    SetSystemVersionSource(ReportsWindows8);
    SetNtVersionNumbersSource(ReportsWindows10);
    desktop_ = std::make_unique<kivtest::ForeignDesktop>();
    ASSERT_NE(nullptr, desktop_->Window("listview")) << "the fake shell made no desktop";
    previousMain_ = KivLib::CResourceManager::GetMainWindow();
    KivLib::CResourceManager::SetMainWindow(&frame_);
    ASSERT_TRUE(service_.IsListening());
    ::SetEnvironmentVariableW(kUpdateServiceVariable,
                              kivtest::TestHttpServer::UrlOn(service_.Port(), "").c_str());
    kivtest::HttpReply reply;
    reply.body = R"({"ver":"2017061902","url1":"http://127.0.0.1/q.exe"})";
    service_.AnswerOthers(reply);
    ASSERT_NE(nullptr, Create());
    frame_.realDialogs = true;
    ::KillTimer(frame_.GetHWND(), TIMER_CHECKCOMPANION);
    ASSERT_TRUE(InTheDesktop());
  }
  void TearDown() override {
    EndLeftOpen();
    const KivLib::CKivString config = GetConfigFilePath();
    FrameTest::TearDown();
    ::SetEnvironmentVariableW(kUpdateServiceVariable, nullptr);
    desktop_.reset();
    SetSystemVersionSource(nullptr);
    SetNtVersionNumbersSource(nullptr);
    KivLib::CResourceManager::SetMainWindow(previousMain_);
    ::DeleteFileW(config);
  }

  CDesktopCalendar* Calendar() const { return frame_.m_pCalendar; }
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

  // The file's text with its line ends as "\n".
  static std::string Lines(const KivLib::CKivString& path) {
    std::string text = kivtest::ReadBytes(path.GetData());
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
  }

  // The program ended with its WM_QUIT of code 0.
  bool Ended() {
    return PumpUntilDoneOrQuit([] { return false; }, kivtest::kEventWaitMs, quit_, quitCode_) && quit_ &&
           quitCode_ == 0;
  }

  ShippedCalendarFolder calendarFiles_;
  std::unique_ptr<kivtest::ForeignDesktop> desktop_;
  KivLib::CKivWnd* previousMain_ = nullptr;
  kivtest::TestHttpServer service_;
  bool quit_ = false;
  WPARAM quitCode_ = 1;
};

}  // namespace quillmeretest
