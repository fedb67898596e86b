// setup's wizard as a user sees it, page by page, in both the running and the stopped state, and
// the library's message box with every text setup can show in it, taken from setup's own list:
// nothing cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SetupTestSupport.h"
#include "kivlib/basic/TextUI.h"
#include "kivlib/collection/TabPanelUI.h"
#include "setup/SetupTexts.h"
#include "support/LayoutCuts.h"

using kivtest::Join;

namespace {

// A name or path as long as the ones setup puts into its texts.
const wchar_t kSampleName[] = L"C:\\Users\\Administrator\\Downloads\\Dalvenor\\setup.exe";

std::wstring Filled(const wchar_t* format) {
  KivLib::CKivString text;
  text.Format(format, kSampleName);
  return text.GetData();
}

class SetupWindowsFit : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(wizard_.Ready()); }

  void ShowPage(const wchar_t* page, int installType) {
    ASSERT_TRUE(wizard_.frame.m_pTabPanel->SelectItemByName(page));
    auto* types = wizard_.Find<KivLib::CTabPanelUI>(L"TAB_SETUP_TYPESEL", L"TabPanel");
    ASSERT_NE(nullptr, types);
    types->SelectItem(installType);
  }

  void ExpectFits() {
    const std::vector<std::string> cuts = kivtest::CutsOf(wizard_.frame);
    EXPECT_TRUE(cuts.empty()) << Join(cuts);
  }

  setuptest::WizardWindow wizard_;
};

TEST_F(SetupWindowsFit, EveryPageRunningAndStopped) {
  struct Page {
    const wchar_t* name;
    int installType;
    const char* what;
  } const pages[] = {
      {L"SETUP_ONEKEY_INSTALL", 0, "choose"},
      {L"SETUP_ONEKEY_INSTALL", 1, "custom install"},
      {L"SETUP_PROGRESS", 0, "progress"},
      {L"SETUP_FINISH", 0, "finish"},
  };
  wizard_.frame.m_pProgressText->SetText(L"正在复制配置文件:data\\calendar.ini");
  for (const Page& page : pages) {
    SCOPED_TRACE(page.what);
    ShowPage(page.name, page.installType);
    ExpectFits();
  }
  // The stopped install's headlines, and the longest text its progress line can hold.
  wizard_.frame.StopInstall(nullptr);
  for (const wchar_t* failure :
       {setuptexts::kSetupIniUnreadable, setuptexts::kCopyFailed, setuptexts::kUnzipFailed,
        setuptexts::kDeleteFileFailed, setuptexts::kDeleteFolderFailed}) {
    KivLib::CKivString text;
    text.Format(failure, L"data\\calendar.ini");
    wizard_.frame.m_pProgressText->SetText(text);
    SCOPED_TRACE(kivtest::Narrow(text.GetData()));
    ShowPage(L"SETUP_PROGRESS", 0);
    ExpectFits();
  }
  ShowPage(L"SETUP_FINISH", 0);
  SCOPED_TRACE("finish, install stopped");
  ExpectFits();
}

TEST_F(SetupWindowsFit, AMessageBoxForEveryTextSetupShows) {
  ASSERT_GT(setuptexts::kMessageCount, 0);
  for (int i = 0; i < setuptexts::kMessageCount; ++i) {
    const std::wstring message = Filled(setuptexts::kMessages[i]);
    // Every form setup uses: the prompt, the error and the question.
    for (UINT type : {kSetupMessagePrompt, kSetupMessageError, kSetupMessageQuestion}) {
      SCOPED_TRACE(kivtest::Narrow(message) + " type " + std::to_string(type));
      const std::vector<std::string> cuts = kivtest::MessageBoxCuts(kSetupMessageCaption, kSetupMessageTitle,
                                                                    message.c_str(), type, &wizard_.frame);
      EXPECT_TRUE(cuts.empty()) << Join(cuts);
    }
  }
}

}  // namespace
