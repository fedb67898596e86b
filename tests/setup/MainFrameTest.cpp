/*
 * Checks which step each button notification reaches, and how the real setup window stands once it
 * is built from its skin. The routing test feeds notifications straight to a frame whose steps are
 * overridden to write a log, so it needs no window and installs nothing. The window tests load the
 * skin archive from the build folder, so setup must have been built first. The last two tests
 * cover a start without a skin and the folder proposed by default.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "SetupTestSupport.h"
#include "kivlib/basic/ProgressUI.h"
#include "kivlib/collection/TabPanelUI.h"

using kivtest::RecordingControl;
using setuptest::Seams;

namespace {

// A frame whose steps only record that they ran; the gate answers what the test says.
class RecordingFrame : public CMainFrame {
 public:
  bool CheckInstallGate() override {
    calls.push_back("gate");
    return gateAnswer;
  }
  bool RunInstall() override {
    calls.push_back("install");
    return true;
  }
  bool FinishInstall() override {
    calls.push_back("finish");
    return true;
  }
  void Close(UINT code) override { calls.push_back("close " + std::to_string(code)); }

  // Compared as a whole with the expected list, so an extra, missing or reordered step fails the
  // test.
  std::vector<std::string> calls;
  bool gateAnswer = true;
};

TEST(SetupRouting, ButtonsReachTheirStepsInOnePress) {
  // The names differ in letter case on purpose, since the routing must ignore case. The word final
  // is a legal variable name here, as C++ reserves it only in certain positions.
  RecordingControl close(L"closewindow"), final(L"btn_setup_final"), onekey(L"BTN_SETUP_ONEKEY"),
      custom(L"Btn_Setup_Custom"), unnamed, other(L"BTN_SETUP_CANCEL");
  struct Step {
    UINT code;
    RecordingControl* sender;
    bool gate;
    // What HandleNotify must return. It tells whether the button was recognised, not whether a
    // step ran: a click after a refused gate is handled yet installs nothing.
    bool handled;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::string> calls;
  };
  // Code 101 asks the gate and 102 acts on its verdict. In the verdict case the 101 logs "gate",
  // the first 102 logs "install" and uses the verdict up, and the second 102 logs nothing though
  // it still returns true.
  const Case cases[] = {
      {"close", {{102, &close, true, true}}, {"close 8"}},
      {"finish in another case", {{102, &final, true, true}}, {"finish"}},
      {"a press that passes the gate",
       {{101, &onekey, true, true}, {102, &onekey, true, true}},
       {"gate", "install"}},
      {"a press the gate refuses", {{101, &custom, false, true}, {102, &custom, false, true}}, {"gate"}},
      {"a click without its pre-click", {{102, &onekey, true, true}}, {}},
      {"a verdict serves one click",
       {{101, &custom, true, true}, {102, &custom, true, true}, {102, &custom, true, true}},
       {"gate", "install"}},
      {"an unnamed sender", {{102, &unnamed, true, false}, {101, &unnamed, true, false}}, {}},
      {"other codes and buttons",
       {{103, &close, true, false},
        {101, &close, true, false},
        {101, &final, true, false},
        {102, &other, true, false}},
       {}},
  };
  for (const Case& c : cases) {
    // One frame serves all steps of a case, because the verdict must last from 101 to 102. The
    // next case gets a new one, so no verdict leaks into it.
    RecordingFrame frame;
    for (const Step& step : c.steps) {
      frame.gateAnswer = step.gate;
      KivLib::tagUINOTIFY notify = {};
      notify.code = step.code;
      notify.sender = step.sender;
      EXPECT_EQ(step.handled, frame.HandleNotify(notify)) << c.what << ", code " << step.code;
    }
    EXPECT_EQ(c.calls, frame.calls) << c.what;
  }
  RecordingFrame frame;
  // A notification without a sender must be turned down before its name is looked at.
  KivLib::tagUINOTIFY nobody = {};
  nobody.code = 102;
  EXPECT_FALSE(frame.HandleNotify(nobody));
}

// The frame over the skin archive that the build embeds in setup.
class SetupWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    skin_ = kivtest::ReadBytes(setuptest::BuiltSetupFolder() + L"generated\\setup-skin.zip");
    ASSERT_FALSE(skin_.empty());
    frame_ = new CMainFrame;
    // The frame gets a pointer into skin_, a member, so the bytes stay in place until TearDown has
    // deleted the frame.
    frame_->SetResourceZip(skin_.data(), unsigned(skin_.size()));
    ASSERT_NE(nullptr, frame_->CreateWizardWindow());
  }
  void TearDown() override {
    if (frame_->GetHWND()) ::DestroyWindow(frame_->GetHWND());
    // The frame posts the quit of its message loop when it goes.
    MSG message;
    // A quit left in the thread's queue would end the message loop of a later test, so it is taken
    // out here and dropped.
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message != WM_QUIT) ::DispatchMessageW(&message);
    }
    // Deleted last, so that messages dispatched above still find the frame alive.
    delete frame_;
  }

  std::string skin_;
  CMainFrame* frame_ = nullptr;
};

TEST_F(SetupWindowTest, OpensCentredOnItsFirstPageWithProgressCleared) {
  HWND window = frame_->GetHWND();
  wchar_t name[64] = {}, caption[64] = {};
  ::GetClassNameW(window, name, 63);
  ::GetWindowTextW(window, caption, 63);
  EXPECT_STREQ(L"VEROZO_SETUP_WND", name);
  EXPECT_STREQ(L"Setup", caption);
  EXPECT_TRUE(::IsWindowVisible(window));
  RECT rect = {};
  ::GetWindowRect(window, &rect);
  EXPECT_EQ(620, rect.right - rect.left);
  EXPECT_EQ(640, rect.bottom - rect.top);
  MONITORINFO monitor = {};
  // GetMonitorInfoW fails unless the size is set first.
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& work = monitor.rcWork;
  // Each sum is twice a centre, which avoids halving. An odd remainder may cost 1: in a work area
  // from 0 to 1921, a 620 wide window at 650 ends at 1270, giving 1920 against 1921.
  EXPECT_LE(std::abs((rect.left + rect.right) - (work.left + work.right)), 1);
  EXPECT_LE(std::abs((rect.top + rect.bottom) - (work.top + work.bottom)), 1);

  // The cast is unchecked, so the skin must keep a progress bar under this name.
  auto* progress = static_cast<KivLib::CProgressUI*>(frame_->FindControlFromNameMap(L"CTRL_PROGRESS"));
  ASSERT_NE(nullptr, progress);
  EXPECT_EQ(0, progress->GetCurValue());
  KivLib::CControlUI* text = frame_->FindControlFromNameMap(L"TXT_PROGRESS");
  ASSERT_NE(nullptr, text);
  EXPECT_TRUE(!text->GetText() || !*text->GetText()) << kivtest::Text(text->GetText());
  auto* tabs = static_cast<KivLib::CTabPanelUI*>(
      frame_->FindControlFromNameMap(L"TABPANEL_SETUP")->GetInterface(L"TabPanel"));
  ASSERT_NE(nullptr, tabs);
  ASSERT_NE(nullptr, tabs->GetCurSelItem());
  EXPECT_TRUE(tabs->GetCurSelItem()->IsName(L"SETUP_ONEKEY_INSTALL"));
  // The path field shows the proposed folder.
  KivLib::CControlUI* path = frame_->FindControlFromNameMap(L"FILE_CUSTOM_PATH");
  ASSERT_NE(nullptr, path);
  EXPECT_STREQ(CMainFrame::GetDefaultInstallFolder().GetData(), path->GetText());
  // The frame hears its own controls.
  KivLib::tagUINOTIFY notify = {};
  notify.code = 101;
  notify.sender = frame_->FindControlFromNameMap(L"BTN_SETUP_ONEKEY");
  ASSERT_NE(nullptr, notify.sender);
  // The press goes through the paint manager, so a true result shows that the frame is registered
  // there to receive it.
  EXPECT_TRUE(frame_->GetPaintManager()->SendNotify(notify.sender, 101));
}

// The end-to-end test clicks the buttons at the places of this table.
TEST(SetupButtonPlaces, EachPlaceLiesInsideItsButton) {
  std::wstring folder = setuptest::BuiltSetupFolder();
  const std::string table = kivtest::ReadBytes(folder + L"..\\tests\\fixtures\\button-places.txt");
  ASSERT_FALSE(table.empty());
  setuptest::WizardWindow wizard;
  ASSERT_TRUE(wizard.Ready());
  std::istringstream lines(table);
  std::string line;
  int checked = 0;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name;
    int x = 0, y = 0;
    ASSERT_TRUE(fields >> name >> x >> y) << line;
    // Widening char by char is right for ASCII names only.
    const std::wstring wide(name.begin(), name.end());
    KivLib::CControlUI* button = wizard.frame.FindControlFromNameMap(wide.c_str());
    ASSERT_NE(nullptr, button) << name;
    // The page that holds the button is shown and laid out as a paint would.
    for (KivLib::CControlUI* page = button->GetParent(); page; page = page->GetParent()) {
      // Climbs from the button to the ancestor that sits directly in the tab panel, which is the
      // page to select.
      if (page->GetParent() == wizard.frame.FindControlFromNameMap(L"TABPANEL_SETUP"))
        wizard.frame.m_pTabPanel->SelectItemByName(page->GetName());
    }
    ::RedrawWindow(wizard.frame.GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // Read only after the redraw, which paints before it returns.
    const RECT place = button->GetRect();
    EXPECT_TRUE(x > place.left && x < place.right && y > place.top && y < place.bottom)
        << name << " at " << x << "," << y << " is not inside " << place.left << "," << place.top << ","
        << place.right << "," << place.bottom;
    ++checked;
  }
  // Without the count, a table that had lost its rows would pass unchecked.
  EXPECT_EQ(3, checked);
}

TEST(SetupStart, NoSkinMeansNoWindow) {
  setuptest::ScopedSeams seams;
  Seams().skinFound = false;
  seams.Install();
  // Both values are static and shared by the whole test process, so they are kept here and put
  // back after RunSetup.
  KivLib::CKivWnd* mainWindow = KivLib::CResourceManager::m_pMainWnd;
  const KivLib::CKivString resourcePath = KivLib::CResourceManager::GetApplicationResourcePath();
  EXPECT_EQ(0, RunSetup(KivLib::CResourceManager::m_hInstance));
  EXPECT_EQ(nullptr, ::FindWindowW(L"VEROZO_SETUP_WND", nullptr));
  KivLib::CResourceManager::m_pMainWnd = mainWindow;
  KivLib::CResourceManager::SetApplicationResourcePath(resourcePath);
}

TEST(SetupStart, TheProposedFolderIsUnderProgramFilesWithItsBackslash) {
  // The value is saved before it is deleted, so that an installed copy has no say in the proposed
  // folder.
  setuptest::SavedValue saved(setuptest::kRunKey, L"Quillmere");
  setuptest::SavedValue::Delete(setuptest::kRunKey, L"Quillmere");
  // Asked of Windows, since the folder depends on the system and on whether the build is 32-bit.
  wchar_t programFiles[MAX_PATH] = {};
  ASSERT_TRUE(
      SUCCEEDED(::SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, programFiles)));
  EXPECT_EQ(std::wstring(programFiles) + L"\\VEROZO\\Quillmere\\",
            std::wstring(CMainFrame::GetDefaultInstallFolder().GetData()));
}

}  // namespace
