// The session's end under an open dialog works out the files from the queue of what waits for the
// dialog. It asks what it must know (the companion's clock window, the shell's taskbar) before it
// works them out, and a request sent to the frame while it asks joins the queue whole and is
// written. The program runs from its shipped files in a fake shell's desktop; the about box comes
// from the tray menu.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kivlib/control/ControlUI.h"
#include "quillmere/FrameTestSupport.h"
#include "quillmere/MessagePump.h"
#include "quillmere/ShippedDesktopTest.h"
#include "quillmere/SingleInstance.h"
#include "quillmere/StepPlayer.h"

namespace held_queue {

using quillmeretest::FakePlatform;
using quillmeretest::OwnedDialog;
using quillmeretest::tagPLAYSTEP;

class HeldQueue : public quillmeretest::ShippedDesktopTest {
 protected:
  // Opens the about box from the tray menu and plays the steps inside its loop.
  void UnderTheAboutBox(std::vector<tagPLAYSTEP> steps) {
    quillmeretest::CStepPlayer play(std::move(steps));
    ASSERT_TRUE(quillmeretest::ChooseFromTrayMenu(Program(), L"11003")) << "no 关于 in the tray menu";
    ASSERT_TRUE(quillmeretest::DispatchUpdateReply(Program().GetHWND())) << "the about box never came";
    EXPECT_TRUE(play.Over() && !play.GaveUp());
  }

  // A step that acts once the about box shows.
  tagPLAYSTEP InTheBox(std::string name, std::function<void()> act) {
    const HWND frame = Program().GetHWND();
    return {std::move(name), [frame, act] {
              if (!OwnedDialog(frame)) return false;
              act();
              return true;
            }};
  }

  // The close button of the calendar window, clicked as the mouse does.
  bool ClickCloseButton() {
    KivLib::CControlUI* close = Calendar() ? Calendar()->GetControlByName(L"BTN_WND_CLOSE") : nullptr;
    return close && quillmeretest::ClickAt(Calendar()->GetHWND(), quillmeretest::Centre(close->GetRect()));
  }

  bool ConfigSays(const std::string& config, const char* line) {
    return Lines(config).find(std::string("\n") + line + "\n") != std::string::npos;
  }
};

// The session ends under the about box with the calendar's close button held and the companion's
// clock hosting the calendar. The frame asks the clock window what the click means, and a second
// start sent to the frame comes while it waits for the answer: it is taken, and the files hold the
// calendar it makes, normal and shown, as running the click and the start would leave it.
TEST_F(HeldQueue, TheSessionsEndWritesASecondStartThatCameWhileTheClockAnswered) {
  const HWND frame = Program().GetHWND();
  FakePlatform().clock = frame;
  FakePlatform().clockAnswer = 1;
  // Kept by the stand-in, which may still be asked after the test's body has returned.
  struct tagSTART {
    int asked = 0;
    LRESULT answer = 0;
  };
  auto start = std::make_shared<tagSTART>();
  FakePlatform().whileClockAnswers = [start, frame] {
    if (start->asked++ == 0) start->answer = ::SendMessageW(frame, WM_SECONDSTART, 0, 0);
  };
  ASSERT_NO_FATAL_FAILURE(UnderTheAboutBox({
      InTheBox("the close button", [this] { EXPECT_TRUE(ClickCloseButton()); }),
      InTheBox("log-off", [this] { LogOff(); }),
  }));
  EXPECT_EQ(1, start->asked) << "the clock window's answers before the program ran the click";
  EXPECT_EQ(kSecondStartTaken, start->answer);
  EXPECT_TRUE(ConfigSays(configAtEnd_, "zorder=0")) << configAtEnd_;
  EXPECT_TRUE(Ended()) << "the program did not end with the session";
  FakePlatform().whileClockAnswers = nullptr;
  const std::string configAtExit = kivtest::ReadBytes(GetConfigFilePath().GetData());
  EXPECT_EQ(configAtExit, configAtEnd_) << "the exit wrote another config.ini than the session's end";
}

}  // namespace held_queue
