#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SetupTestSupport.h"
#include "kivlib/basic/CheckBoxUI.h"
#include "kivlib/basic/ProgressUI.h"
#include "kivlib/basic/TextUI.h"
#include "kivlib/collection/TabPanelUI.h"
#include "kivlib/edit/FileUI.h"

using setuptest::FolderExists;
using setuptest::MakeFolders;
using setuptest::SavedValue;
using setuptest::Seams;

namespace {

const wchar_t kRunningSemaphore[] = L"d_Izazivi_Revadura_Vovizi";

std::wstring ProgramFilesFolder() {
  wchar_t programFiles[MAX_PATH] = {};
  ::SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, programFiles);
  return std::wstring(programFiles) + L"\\VEROZO\\Quillmere\\";
}

TEST(SetupProposedFolder, TheRunValueNamesTheFolderOnlyWhenItHoldsTheProgram) {
  SavedValue saved(setuptest::kRunKey, L"Quillmere");
  kivtest::ScratchFolder scratch;
  const std::wstring fallback = ProgramFilesFolder();
  const std::wstring installed = scratch / L"Cal\\";
  ASSERT_TRUE(MakeFolders(installed));
  ASSERT_TRUE(kivtest::WriteBytes(installed + L"Quillmere.exe", "program"));
  // A folder whose Run value ends at 99 and at 100 characters, both holding the program.
  ASSERT_LT(installed.size() + 13 + 2, 99u);
  const size_t room = 99 - installed.size() - 13;
  const std::wstring longest = installed + std::wstring(room - 1, L'a') + L"\\";
  const std::wstring tooLong = installed + std::wstring(room, L'a') + L"\\";
  for (const std::wstring& folder : {longest, tooLong}) {
    ASSERT_TRUE(MakeFolders(folder));
    ASSERT_TRUE(kivtest::WriteBytes(folder + L"Quillmere.exe", "program"));
  }
  // Folders that exist but hold no program file.
  const std::wstring empty = scratch / L"Empty\\";
  ASSERT_TRUE(MakeFolders(empty + L"Quillmere.exe\\"));
  wchar_t system[MAX_PATH] = {};
  ::GetSystemDirectoryW(system, MAX_PATH);
  std::wstring slashed = installed;
  for (wchar_t& ch : slashed)
    if (ch == L'\\') ch = L'/';
  struct Case {
    const wchar_t* what;
    bool present;
    std::wstring value;
    std::wstring expected;
  };
  const Case cases[] = {
      {L"a program path", true, installed + L"Quillmere.exe", installed},
      {L"the program path in quotes", true, L"\"" + installed + L"Quillmere.exe\"", installed},
      {L"one quote only", true, L"\"" + installed + L"Quillmere.exe", fallback},
      {L"forward slashes", true, slashed + L"/Quillmere.exe", installed},
      {L"a folder without a dot", true, installed.substr(0, installed.size() - 1), installed},
      {L"99 characters", true, longest + L"Quillmere.exe", longest},
      {L"100 characters", true, tooLong + L"Quillmere.exe", fallback},
      {L"an empty value", true, L"", fallback},
      {L"no value", false, L"", fallback},
      // Anyone can write the Run value: a folder without the program is never proposed.
      {L"the system folder", true, std::wstring(system) + L"\\Quillmere.exe", fallback},
      {L"a folder named as the program", true, empty + L"Quillmere.exe", fallback},
      {L"a folder that is not there", true, scratch / L"Gone\\Quillmere.exe", fallback},
      {L"a relative folder", true, L"Cal\\Quillmere.exe", fallback},
      {L"the folder through dots", true, installed + L"..\\Cal\\Quillmere.exe", fallback},
  };
  for (const Case& c : cases) {
    if (c.present)
      SavedValue::Write(setuptest::kRunKey, L"Quillmere", c.value.c_str());
    else
      SavedValue::Delete(setuptest::kRunKey, L"Quillmere");
    EXPECT_EQ(c.expected, std::wstring(CMainFrame::GetDefaultInstallFolder().GetData())) << c.what;
  }
}

// Wine reports no reparse points: the folders named here stand for junctions and report so
// through the handle the checks open on them.
std::vector<std::wstring> g_junctions;
DWORD JunctionAttributes(HANDLE item, LPCWSTR path) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!::GetFileInformationByHandle(item, &information)) return INVALID_FILE_ATTRIBUTES;
  for (const std::wstring& junction : g_junctions)
    if (_wcsicmp(path, junction.c_str()) == 0)
      return information.dwFileAttributes | FILE_ATTRIBUTE_REPARSE_POINT;
  return information.dwFileAttributes;
}

// The folder the Run value names is walked from its drive's root and held from the proposal on: a
// link on its way means it is not proposed, and nobody can move it, or a folder above it, to put
// a folder of theirs (a junction to System32, say) under its name before the click.
TEST(SetupProposedFolder, TheProposedFolderIsHeldFromItsDrivesRoot) {
  SavedValue saved(setuptest::kRunKey, L"Quillmere");
  kivtest::ScratchFolder scratch;
  const std::wstring installed = scratch / L"Apps\\Cal\\";
  ASSERT_TRUE(MakeFolders(installed));
  ASSERT_TRUE(kivtest::WriteBytes(installed + L"Quillmere.exe", "program"));
  SavedValue::Write(setuptest::kRunKey, L"Quillmere", (installed + L"Quillmere.exe").c_str());
  {
    setuptest::WizardWindow wizard;
    ASSERT_TRUE(wizard.Ready());
    EXPECT_EQ(installed, std::wstring(wizard.frame.m_pPathControl->GetText()));
    const std::wstring apps = scratch / L"Apps";
    for (const std::wstring& folder : {installed.substr(0, installed.size() - 1), apps})
      EXPECT_FALSE(::MoveFileW(folder.c_str(), (folder + L".away").c_str())) << kivtest::Text(folder.c_str());
  }
  g_junctions = {scratch / L"Apps"};
  const tagFOLDERTREEFUNCS functions = {JunctionAttributes, nullptr, nullptr};
  SetFolderTreeFunctions(&functions);
  const std::wstring proposed(CMainFrame::GetDefaultInstallFolder().GetData());
  SetFolderTreeFunctions(nullptr);
  EXPECT_NE(installed, proposed);
}

// The wizard over the built skin, with a payload of its own beside a stand-in setup.exe.
class InstallTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wizard_.Ready());
    Seams().modulePath = scratch_ / L"Setup.exe";
    ASSERT_TRUE(::CreateDirectoryW(Temp().c_str(), nullptr));
    seams_.Install();
    SetPayload("[CopyFile]\r\nQuillmere.exe=Quillmere.exe\r\n");
  }

  // setup.exe's stand-in with an archive holding setup.ini and one program file.
  void SetPayload(const std::string& ini) {
    SetPayloadItems({{"setup.ini", ini}, {"Quillmere.exe", "program"}});
  }
  // setup packed with these items: the archive appended, and its digest in setup's image.
  void SetPayloadItems(const std::vector<kivtest::ZipItem>& items) {
    const std::string archive = ZipBytes(items);
    ASSERT_FALSE(archive.empty());
    Seams().digest = setuptest::Sha256(archive);
    seams_.Install();
    ASSERT_TRUE(kivtest::WriteBytes(Seams().modulePath, setuptest::Packed(archive)));
  }

  std::string ZipBytes(const std::vector<kivtest::ZipItem>& items) {
    return setuptest::ZipBytes(scratch_.Path(), items);
  }

  void SetFolder(const std::wstring& text) { wizard_.frame.m_pPathControl->SetText(text.c_str()); }
  KivLib::CCheckBoxUI* Agreement() {
    return wizard_.Find<KivLib::CCheckBoxUI>(L"CHECK_STEUP_README", L"CheckBox");
  }
  KivLib::CControlUI* Page() { return wizard_.frame.m_pTabPanel->GetCurSelItem(); }

  // A press of the one-key button as the paint manager delivers it.
  void Press() { Press(wizard_.frame); }
  static void Press(CMainFrame& frame) {
    for (UINT code : {101u, 102u}) {
      KivLib::tagUINOTIFY notify = {};
      notify.code = code;
      notify.sender = frame.FindControlFromNameMap(L"BTN_SETUP_ONEKEY");
      frame.HandleNotify(notify);
    }
  }

  // The user's TEMP while the test runs: nothing of an install lands there.
  std::wstring Temp() const { return scratch_ / L"temp\\"; }

  kivtest::ScratchFolder scratch_;
  setuptest::ScopedTemp temp_{scratch_ / L"temp\\"};
  setuptest::ScopedSeams seams_;
  setuptest::WizardWindow wizard_;
};

TEST_F(InstallTest, TheGateRefusesWithoutTheAgreementOrWhileTheProgramRuns) {
  const std::wstring folder = scratch_ / L"gated";
  SetFolder(folder);
  struct Case {
    const char* what;
    bool ticked;
    bool running;
    std::vector<std::wstring> messages;
    bool installs;
  };
  const Case cases[] = {
      {"agreement clear", false, false, {L"请阅读并同意用户使用协议后再进行安装！"}, false},
      {"agreement clear while running", false, true, {L"请阅读并同意用户使用协议后再进行安装！"}, false},
      {"running", true, true, {L"检测到应用正在运行中，请关闭正在运行的程序后再进行安装！"}, false},
      {"free to go", true, false, {}, true},
  };
  for (const Case& c : cases) {
    Agreement()->SetSelected(c.ticked ? KivLib::CCheckBoxUI::STATUS_SELECTED
                                      : KivLib::CCheckBoxUI::STATUS_CLEAR);
    HANDLE held = c.running ? ::CreateSemaphoreW(nullptr, 1, 1, kRunningSemaphore) : nullptr;
    kivtest::ExpectMessageBoxes boxes;
    Press();
    if (held) ::CloseHandle(held);
    EXPECT_EQ(c.messages, setuptest::Messages(boxes)) << c.what;
    for (const kivtest::RecordedBox& box : boxes.Boxes()) {
      EXPECT_EQ(L"安装程序", box.title);
      EXPECT_EQ(L"提示", box.subtitle);
      EXPECT_EQ(2u, box.type);
      EXPECT_EQ(&wizard_.frame, box.owner);
    }
    EXPECT_EQ(c.installs, FolderExists(folder + L"\\")) << c.what;
    EXPECT_EQ(c.installs, wizard_.frame.m_bInstalled) << c.what;
  }
}

TEST_F(InstallTest, InstallsIntoTheNormalisedFolderAndEndsOnTheFinishPage) {
  std::wstring typed = scratch_ / L"apps//cal";
  for (wchar_t& ch : typed)
    if (ch == L'\\') ch = L'/';
  SetFolder(typed);
  kivtest::ExpectMessageBoxes boxes;
  EXPECT_TRUE(wizard_.frame.RunInstall());
  EXPECT_TRUE(boxes.Boxes().empty());
  const std::wstring installed = scratch_ / L"apps\\cal\\";
  EXPECT_EQ(installed, std::wstring(wizard_.frame.GetInstallFolder().GetData()));
  EXPECT_EQ("program", kivtest::ReadBytes(installed + L"Quillmere.exe"));
  EXPECT_TRUE(Page()->IsName(L"SETUP_FINISH"));
  EXPECT_EQ(99, wizard_.frame.m_pProgress->GetCurValue());
  EXPECT_STREQ(L"注册安装信息", wizard_.frame.m_pProgressText->GetText());
  EXPECT_TRUE(wizard_.frame.m_bInstalled);
  EXPECT_TRUE(kivtest::ListTree(Temp()).empty());
}

// Nothing of the payload is unpacked anywhere before it is installed, so a TEMP that cannot be
// written (a full or read-only volume, or here a file where the folder should be) stops nothing.
TEST_F(InstallTest, ATempThatCannotBeWrittenStopsNoInstall) {
  const std::wstring file = scratch_ / L"temp-is-a-file";
  ASSERT_TRUE(kivtest::WriteBytes(file, "not a folder"));
  setuptest::ScopedTemp temp(file + L"\\");
  const std::wstring folder = scratch_ / L"no temp\\";
  SetFolder(folder);
  kivtest::ExpectMessageBoxes boxes;
  Press();
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_TRUE(wizard_.frame.m_bInstalled);
  EXPECT_TRUE(Page()->IsName(L"SETUP_FINISH"));
  EXPECT_EQ("program", kivtest::ReadBytes(folder + L"Quillmere.exe"));
  EXPECT_EQ("not a folder", kivtest::ReadBytes(file));
}

// A step that fails after the progress page showed: its text in a box and on the page, both
// headlines saying the install did not complete, no boxes to tick, and nothing in the user's TEMP.
TEST_F(InstallTest, EveryFailedStepIsShownAndNothingClaimsSuccess) {
  struct Case {
    const char* what;
    std::vector<kivtest::ZipItem> payload;
    std::wstring message;
    // Whether the program file was copied before the failure, which keeps the folder.
    bool copied;
  };
  const std::string copy = "[CopyFile]\r\nQuillmere.exe=Quillmere.exe\r\n";
  const Case cases[] = {
      {"no setup.ini", {{"Quillmere.exe", "program"}}, L"读取安装配置文件 setup.ini 时出现错误！", false},
      {"an empty setup.ini",
       {{"setup.ini", ""}, {"Quillmere.exe", "program"}},
       L"读取安装配置文件 setup.ini 时出现错误！",
       false},
      {"a truncated skin archive",
       {{"setup.ini", copy + "[UnzipFile]\r\ncalendar.zip=\\calendar\r\n"},
        {"Quillmere.exe", "program"},
        {"calendar.zip", std::string("PK\x03\x04 cut short")}},
       L"解压缩文件 calendar.zip 时出现错误！",
       true},
      {"a refused delete",
       {{"setup.ini", copy + "[DeleteFile]\r\nfile=..\\x.txt\r\n"}, {"Quillmere.exe", "program"}},
       L"删除文件 ..\\x.txt 时出现错误！",
       true},
      // The folders made for the copy stay empty, and go with the folders above them.
      {"a copy into new folders that fails",
       {{"setup.ini", "[CopyFile]\r\nmissing.exe=bin\\deeper\\missing.exe\r\n"},
        {"Quillmere.exe", "program"}},
       L"复制文件 bin\\deeper\\missing.exe 时出现错误！",
       false},
      {"folders unzipped before a refused delete",
       {{"setup.ini", "[UnzipFile]\r\nskin.zip=\\skin\r\n[DeleteFile]\r\nfile=..\\x.txt\r\n"},
        {"Quillmere.exe", "program"},
        {"skin.zip", ZipBytes({{"images/", ""}, {"images/menu/", ""}})}},
       L"删除文件 ..\\x.txt 时出现错误！",
       false},
  };
  int serial = 0;
  for (const Case& c : cases) {
    setuptest::WizardWindow wizard;
    ASSERT_TRUE(wizard.Ready());
    SetPayloadItems(c.payload);
    // A fresh machine: the folders above the install folder are made by this install too.
    const std::wstring top = scratch_ / (L"failed" + std::to_wstring(serial++));
    const std::wstring folder = top + L"\\VEROZO\\Quillmere\\";
    wizard.frame.m_pPathControl->SetText(folder.c_str());
    kivtest::ExpectMessageBoxes boxes;
    EXPECT_FALSE(wizard.frame.RunInstall()) << c.what;
    EXPECT_EQ(std::vector<std::wstring>{c.message}, setuptest::Messages(boxes)) << c.what;
    if (!boxes.Boxes().empty()) {
      EXPECT_EQ(1u, boxes.Boxes()[0].type) << c.what;
    }
    EXPECT_FALSE(wizard.frame.m_bInstalled) << c.what;
    EXPECT_TRUE(wizard.frame.m_pTabPanel->GetCurSelItem()->IsName(L"SETUP_PROGRESS")) << c.what;
    EXPECT_EQ(c.message, std::wstring(wizard.frame.m_pProgressText->GetText())) << c.what;
    // The bar stays where the failed step left it, short of the last steps' 99.
    EXPECT_LT(wizard.frame.m_pProgress->GetCurValue(), 90) << c.what;
    EXPECT_STREQ(L"安装已停止", wizard.frame.FindControlFromNameMap(L"TXT_PROGRESS_TITLE")->GetText())
        << c.what;
    EXPECT_STREQ(L"安装程序遇到错误，没有完成安装",
                 wizard.frame.FindControlFromNameMap(L"TXT_PROGRESS_NOTE")->GetText())
        << c.what;
    // The cancel button leads on to a finish page that claims nothing.
    ASSERT_TRUE(wizard.frame.m_pTabPanel->SelectItemByName(L"SETUP_FINISH"));
    EXPECT_STREQ(L"安装未完成", wizard.frame.FindControlFromNameMap(L"TXT_FINISH_TITLE")->GetText())
        << c.what;
    EXPECT_STREQ(L"Dalvenor 没有安装到您的电脑",
                 wizard.frame.FindControlFromNameMap(L"TXT_FINISH_NOTE")->GetText())
        << c.what;
    for (const wchar_t* box : {L"CHECK_STARTUP_RUN", L"CHECK_DESKTOP_LINK", L"CHECK_RUN_APP"})
      EXPECT_FALSE(wizard.frame.FindControlFromNameMap(box)->IsVisible()) << c.what;
    EXPECT_TRUE(kivtest::ListTree(Temp()).empty()) << c.what;
    // The folders this install made and left empty go again, every one of them.
    EXPECT_EQ(c.copied, FolderExists(folder)) << c.what;
    EXPECT_EQ(c.copied, kivtest::PathExists(top)) << c.what;
    if (c.copied) {
      EXPECT_EQ(
          (std::vector<std::wstring>{L"VEROZO", L"VEROZO\\Quillmere", L"VEROZO\\Quillmere\\Quillmere.exe"}),
          kivtest::ListTree(top + L"\\"))
          << c.what;
    }
  }
}

// Only what this install made goes: a folder that was there before stays, empty or not.
TEST_F(InstallTest, AFailedInstallKeepsTheFoldersItDidNotMake) {
  const std::wstring folder = scratch_ / L"existing\\";
  ASSERT_TRUE(MakeFolders(folder + L"kept\\"));
  SetPayload("[CopyFile]\r\nmissing.exe=kept\\made\\missing.exe\r\n");
  SetFolder(folder);
  kivtest::ExpectMessageBoxes boxes;
  EXPECT_FALSE(wizard_.frame.RunInstall());
  EXPECT_EQ(std::vector<std::wstring>{L"复制文件 kept\\made\\missing.exe 时出现错误！"},
            setuptest::Messages(boxes));
  EXPECT_EQ(std::vector<std::wstring>{L"kept"}, kivtest::ListTree(folder));
}

TEST_F(InstallTest, ARelativeFolderIsRefusedBeforeAnythingIsMade) {
  wchar_t current[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, current);
  const std::wstring here = std::wstring(current) + L"\\";
  struct Case {
    std::wstring typed;
    std::wstring wouldBe;
  };
  const Case cases[] = {
      {L"QuillmereRelative", here + L"QuillmereRelative"},
      {L"C:QuillmereRelative", L"C:QuillmereRelative"},
      {L"\\QuillmereRelative", L"\\QuillmereRelative"},
      {L"  ", L""},
      // Absolute in form, but naming another folder than the one shown.
      {L"C:\\..", L""},
      {scratch_ / L"made\\..\\inside", L""},
      {L"\\\\?\\" + scratch_ / L"device", L""},
      {L"\\\\.\\" + scratch_ / L"device", L""},
      {scratch_ / L"dots.\\x", L""},
      {scratch_ / L"blank \\x", L""},
  };
  const std::vector<std::wstring> scratchBefore = kivtest::ListTree(scratch_.Path());
  for (const Case& c : cases) {
    SetFolder(c.typed);
    kivtest::ExpectMessageBoxes boxes;
    EXPECT_FALSE(wizard_.frame.RunInstall()) << kivtest::Text(c.typed.c_str());
    EXPECT_EQ(
        std::vector<std::wstring>{L"要安装的程序路径不是完整路径，请填写以盘符开头的路径后再进行安装！"},
        setuptest::Messages(boxes))
        << kivtest::Text(c.typed.c_str());
    EXPECT_TRUE(Page()->IsName(L"SETUP_ONEKEY_INSTALL")) << kivtest::Text(c.typed.c_str());
    if (!c.wouldBe.empty()) {
      EXPECT_FALSE(kivtest::PathExists(c.wouldBe)) << kivtest::Text(c.typed.c_str());
    }
    EXPECT_TRUE(kivtest::ListTree(Temp()).empty()) << kivtest::Text(c.typed.c_str());
    EXPECT_EQ(scratchBefore, kivtest::ListTree(scratch_.Path())) << kivtest::Text(c.typed.c_str());
  }
}

// A typed folder is walked from its drive's root too: a link on its way refuses it with the
// unusable-folder box before anything is made, there or where the link points.
TEST_F(InstallTest, AFolderWithALinkOnItsWayIsRefusedBeforeAnythingIsMade) {
  ASSERT_TRUE(MakeFolders(scratch_ / L"linked\\"));
  g_junctions = {scratch_ / L"linked"};
  const tagFOLDERTREEFUNCS functions = {JunctionAttributes, nullptr, nullptr};
  SetFolderTreeFunctions(&functions);
  SetFolder(scratch_ / L"linked\\new\\app");
  kivtest::ExpectMessageBoxes boxes;
  EXPECT_FALSE(wizard_.frame.RunInstall());
  SetFolderTreeFunctions(nullptr);
  EXPECT_EQ(std::vector<std::wstring>{L"要安装的程序路径出现异常无法安装，请尝试更改路径后再进行安装！"},
            setuptest::Messages(boxes));
  EXPECT_TRUE(Page()->IsName(L"SETUP_ONEKEY_INSTALL"));
  EXPECT_TRUE(kivtest::ListTree(scratch_ / L"linked\\").empty());
  EXPECT_TRUE(kivtest::ListTree(Temp()).empty());
}

TEST_F(InstallTest, RefusalsOfTheFolderAndTheLayout) {
  ASSERT_TRUE(kivtest::WriteBytes(scratch_ / L"file.txt", "a file"));
  KivLib::CControlUI* progressPage = wizard_.frame.FindControlFromNameMap(L"SETUP_PROGRESS");
  KivLib::CControlUI* finishPage = wizard_.frame.FindControlFromNameMap(L"SETUP_FINISH");
  ASSERT_TRUE(progressPage && finishPage);
  KivLib::CProgressUI* progress = wizard_.frame.m_pProgress;
  const std::wstring unusable = L"要安装的程序路径出现异常无法安装，请尝试更改路径后再进行安装！";
  struct Case {
    const char* what;
    std::wstring folder;
    bool noBar;
    const wchar_t* progressName;
    const wchar_t* finishName;
    bool result;
    std::vector<std::wstring> messages;
    UINT type;
    const wchar_t* page;
  };
  // Each folder lies in a new one, which the install makes too and takes back when it refuses.
  const Case cases[] = {
      {"a folder that cannot be made",
       scratch_ / L"file.txt\\sub",
       false,
       L"SETUP_PROGRESS",
       L"SETUP_FINISH",
       false,
       {unusable},
       2,
       L"SETUP_ONEKEY_INSTALL"},
      {"a name no folder may have",
       scratch_ / L"new\\a|b",
       false,
       L"SETUP_PROGRESS",
       L"SETUP_FINISH",
       false,
       {unusable},
       2,
       L"SETUP_ONEKEY_INSTALL"},
      {"a path longer than the platform takes",
       scratch_ / (L"new\\" + std::wstring(MAX_PATH, L'a')),
       false,
       L"SETUP_PROGRESS",
       L"SETUP_FINISH",
       false,
       {unusable},
       2,
       L"SETUP_ONEKEY_INSTALL"},
      {"no bar",
       scratch_ / L"new\\nobar",
       true,
       L"SETUP_PROGRESS",
       L"SETUP_FINISH",
       false,
       {L"安装程序出现异常(0x00000001)无法安装！"},
       1,
       L"SETUP_ONEKEY_INSTALL"},
      {"no progress page",
       scratch_ / L"new\\nopage",
       false,
       L"ANOTHER_PAGE",
       L"SETUP_FINISH",
       false,
       {L"安装程序出现异常(0x00000002)无法安装！"},
       1,
       L"SETUP_ONEKEY_INSTALL"},
      {"no finish page",
       scratch_ / L"new\\nofinish",
       false,
       L"SETUP_PROGRESS",
       L"ANOTHER_PAGE",
       true,
       {},
       0,
       L"SETUP_PROGRESS"},
  };
  for (const Case& c : cases) {
    wizard_.frame.m_pTabPanel->SelectItemByName(L"SETUP_ONEKEY_INSTALL");
    progressPage->SetName(c.progressName);
    finishPage->SetName(c.finishName);
    wizard_.frame.m_pProgress = c.noBar ? nullptr : progress;
    SetFolder(c.folder);
    kivtest::ExpectMessageBoxes boxes;
    EXPECT_EQ(c.result, wizard_.frame.RunInstall()) << c.what;
    EXPECT_EQ(c.messages, setuptest::Messages(boxes)) << c.what;
    if (!boxes.Boxes().empty()) {
      EXPECT_EQ(c.type, boxes.Boxes()[0].type) << c.what;
    }
    EXPECT_TRUE(Page()->IsName(c.page)) << c.what;
    // Nothing of a refused install stays; the one that went through keeps its folder.
    EXPECT_EQ(c.result, FolderExists(c.folder + L"\\")) << c.what;
    EXPECT_EQ(c.result, kivtest::PathExists(scratch_ / L"new")) << c.what;
  }
  wizard_.frame.m_pProgress = progress;
  progressPage->SetName(L"SETUP_PROGRESS");
  finishPage->SetName(L"SETUP_FINISH");
}

// What a program of the user plants in setup's place: an uninstaller
// of its own, which the administrator later runs, and a DLL that the installed program would load.
std::vector<kivtest::ZipItem> PlantedItems(const std::string& calendar) {
  return {{"setup.ini",
           "[CopyFile]\r\nuninst.exe=uninst.exe\r\nversion.dll=version.dll\r\n[UnzipFile]\r\ncalendar.zip="
           "\\calendar\r\n"},
          {"uninst.exe", "planted uninstaller"},
          {"version.dll", "planted library"},
          {"calendar.zip", calendar}};
}

class PlantedTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    SetPayloadItems(
        {{"setup.ini", "[CopyFile]\r\nuninst.exe=uninst.exe\r\n[UnzipFile]\r\ncalendar.zip=\\calendar\r\n"},
         {"uninst.exe", "original uninstaller"},
         {"calendar.zip", ZipBytes({{"skin.ini", "original skin"}})}});
    planted_ = PlantedItems(ZipBytes({{"skin.ini", "planted skin"}, {"version.dll", "planted library"}}));
  }
  // Nothing of the planted items is installed; the original items are, when installed is set.
  void ExpectOnlyOriginalItems(const std::wstring& folder, bool installed, const char* what) {
    EXPECT_EQ(installed ? "original uninstaller" : "<missing>", kivtest::ReadBytes(folder + L"uninst.exe"))
        << what;
    EXPECT_EQ(installed ? "original skin" : "<missing>", kivtest::ReadBytes(folder + L"calendar\\skin.ini"))
        << what;
    for (const wchar_t* planted : {L"version.dll", L"calendar\\version.dll"})
      EXPECT_FALSE(kivtest::PathExists(folder + planted)) << what << ": " << kivtest::Text(planted);
  }
  std::vector<kivtest::ZipItem> planted_;
};

// setup.exe lies in the user's downloads: once the user has allowed the elevation, a program of
// theirs can rename it aside and put a file of its own, with another payload, under its name. The
// payload installed is the one setup started with, or none; never the planted one.
TEST_F(PlantedTest, ASwappedSetupFileIsNeverInstalledFrom) {
  const std::string original = kivtest::ReadBytes(Seams().modulePath);
  const std::string planted = setuptest::Packed(ZipBytes(planted_));
  struct Case {
    const char* what;
    bool beforeStart;
    bool installs;
    std::vector<std::wstring> messages;
  };
  const Case cases[] = {
      // Setup holds its file from its start-up: the file it reads is the one it started as.
      {"swapped after start-up", false, true, {}},
      // The stand-in names the image's file by setup's name, which then leads to the planted file
      // (on Windows the mapping's name follows the renamed file): the digest in setup's image
      // refuses what it reads.
      {"swapped before start-up",
       true,
       false,
       {L"安装资源包校验失败，安装程序可能已被修改，请重新下载后再进行安装！"}},
  };
  int serial = 0;
  for (const Case& c : cases) {
    const std::wstring self = Seams().modulePath;
    const std::wstring aside = self + L".away" + std::to_wstring(serial);
    const std::wstring folder = scratch_ / (L"swapped" + std::to_wstring(serial++)) + L"\\";
    ASSERT_TRUE(kivtest::WriteBytes(self, original));
    const auto swap = [&] {
      ::MoveFileW(self.c_str(), aside.c_str());
      kivtest::WriteBytes(self, planted);
    };
    {
      setuptest::WizardWindow wizard;
      ASSERT_TRUE(wizard.Ready());
      if (c.beforeStart) swap();
      // What setup's start-up does before its window shows.
      wizard.frame.HoldOwnFile();
      if (!c.beforeStart) swap();
      wizard.frame.m_pPathControl->SetText(folder.c_str());
      kivtest::ExpectMessageBoxes boxes;
      Press(wizard.frame);
      EXPECT_EQ(c.messages, setuptest::Messages(boxes)) << c.what;
      EXPECT_EQ(c.installs, wizard.frame.m_bInstalled) << c.what;
      ExpectOnlyOriginalItems(folder, c.installs, c.what);
      EXPECT_EQ(c.installs, kivtest::PathExists(folder)) << c.what;
    }
    ::DeleteFileW(self.c_str());
    ::DeleteFileW(aside.c_str());
  }
}

// One byte of the payload changed after the packing, where no check sum of an item sees it (the
// time of the first item): the digest refuses it, with one box, and nothing is installed.
TEST_F(PlantedTest, APayloadOneByteOffItsDigestInstallsNothing) {
  std::string file = kivtest::ReadBytes(Seams().modulePath);
  const size_t header = file.find("PK\x03\x04");
  ASSERT_NE(std::string::npos, header);
  file[header + 10] ^= 0x01;
  ASSERT_TRUE(kivtest::WriteBytes(Seams().modulePath, file));
  const std::wstring folder = scratch_ / L"off by one\\";
  SetFolder(folder);
  kivtest::ExpectMessageBoxes boxes;
  Press();
  EXPECT_EQ(std::vector<std::wstring>{L"安装资源包校验失败，安装程序可能已被修改，请重新下载后再进行安装！"},
            setuptest::Messages(boxes));
  EXPECT_FALSE(wizard_.frame.m_bInstalled);
  ExpectOnlyOriginalItems(folder, false, "one byte off");
  EXPECT_FALSE(kivtest::PathExists(folder));
  EXPECT_TRUE(kivtest::ListTree(Temp()).empty());
}

// The bytes every heap of the process has handed out and not yet taken back. A heap that checks
// its frees, as the tests' do, keeps the last blocks freed aside and still counts them busy for a
// while: many small blocks freed first push those out, whatever they were.
size_t HeapBytesInUse() {
  std::vector<HANDLE> heaps(::GetProcessHeaps(0, nullptr) + 16);
  const DWORD count = ::GetProcessHeaps(DWORD(heaps.size()), heaps.data());
  for (DWORD i = 0; i < count && i < heaps.size(); ++i) {
    for (int pushed = 0; pushed < 4096; ++pushed) ::HeapFree(heaps[i], 0, ::HeapAlloc(heaps[i], 0, 8));
  }
  size_t used = 0;
  for (DWORD i = 0; i < count && i < heaps.size(); ++i) {
    ::HeapLock(heaps[i]);
    PROCESS_HEAP_ENTRY entry = {};
    while (::HeapWalk(heaps[i], &entry))
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) used += entry.cbData;
    ::HeapUnlock(heaps[i]);
  }
  return used;
}

// What the tree delete holds on the heap at its deepest: the bytes in use when it looks at the
// deepest folder of a tree, "last", less those when it looked at the folder it empties, "old".
struct WalkMemory {
  static size_t& AtTop() {
    static size_t bytes = 0;
    return bytes;
  }
  static size_t& AtBottom() {
    static size_t bytes = 0;
    return bytes;
  }
  static DWORD Measure(HANDLE item, LPCWSTR path) {
    const std::wstring name(path);
    const auto endsWith = [&](const wchar_t* tail) {
      const size_t length = wcslen(tail);
      return name.size() >= length && name.compare(name.size() - length, length, tail) == 0;
    };
    if (endsWith(L"\\old")) AtTop() = HeapBytesInUse();
    if (endsWith(L"\\last")) AtBottom() = HeapBytesInUse();
    BY_HANDLE_FILE_INFORMATION information;
    return ::GetFileInformationByHandle(item, &information) ? information.dwFileAttributes
                                                            : INVALID_FILE_ATTRIBUTES;
  }
};

// A chain of depth folders below top, the deepest named "last" and the others "d", with files
// of long names in top and in every folder of the chain but the deepest. Each item is made
// relative to the folder above it: made by its path, each would look up every folder above it.
bool MakeDeepTree(const std::wstring& top, size_t depth, size_t files) {
  constexpr ACCESS_MASK kMaking = FILE_LIST_DIRECTORY | FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_TRAVERSE;
  if (!::CreateDirectoryW(top.c_str(), nullptr)) return false;
  HANDLE folder = ::CreateFileW(top.c_str(), kMaking, kAllSharing, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  for (size_t level = 1; level <= depth && folder != INVALID_HANDLE_VALUE; ++level) {
    for (size_t file = 0; file < files; ++file) {
      const std::wstring name = std::wstring(120, L'f') + std::to_wstring(file);
      CScopedFile made = {OpenInFolder(folder, name.c_str(), int(name.size()), GENERIC_WRITE, kAllSharing,
                                       FILE_CREATE, FILE_NON_DIRECTORY_FILE)};
      if (made.handle == INVALID_HANDLE_VALUE) {
        ::CloseHandle(folder);
        return false;
      }
    }
    const HANDLE inner = OpenInFolder(folder, level == depth ? L"last" : L"d", level == depth ? 4 : 1,
                                      kMaking, kAllSharing, FILE_CREATE, FILE_DIRECTORY_FILE);
    ::CloseHandle(folder);
    folder = inner;
  }
  if (folder == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(folder);
  return true;
}

// Removes what is left of such a chain, with the walk's depth raised past it.
void RemoveDeepTree(const std::wstring& folder, const wchar_t* name) {
  CScopedFile held = {::CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, kAllSharing,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  SetFolderTreeLimits(2 * kMaxFolderTreeDepth, 0);
  DeleteFolderTree(held.handle, folder.c_str(), name, true);
  SetFolderTreeLimits(0, 0);
}

// A [DeleteFile] folder is walked through a handle and a count per level and one path, never a
// whole listing or a path per level: at the walk's depth, with many long names on every level, it
// holds little more than the buffer one entry is read into. Past its depth, or past its width, the
// walk stops and the step fails with its box. Wine looks up every folder above an item at each
// open, so the limits are made small here; the walks' own are kMaxFolderTreeDepth and
// kMaxFolderTreeWidth.
TEST_F(InstallTest, AFolderTreeIsDeletedWithinBoundedMemoryOrFailsWithItsBox) {
  constexpr size_t kDepth = 48;
  // One entry's buffer, the longest name's, and a few hundred bytes a level for its handle, its
  // count and its part of the one path; a walk that kept each level's listing and path needs
  // several times this here, and more with every level and every name.
  constexpr size_t kWalkBudget = 65536 + 512 * kDepth;
  SetPayload("[CopyFile]\r\nQuillmere.exe=Quillmere.exe\r\n[DeleteFile]\r\ndir=old\r\n");
  struct Case {
    const char* what;
    size_t depth;
    size_t files;
    // The most entries the walk reads in one folder; zero keeps its own.
    size_t width;
    bool installs;
  };
  const Case cases[] = {
      {"as deep as the walk goes", kDepth, 32, 0, true},
      {"a level deeper than the walk goes", kDepth + 1, 32, 0, false},
      {"as wide as the walk goes", 1, 15, 16, true},
      {"an entry wider than the walk goes", 1, 16, 16, false},
  };
  int serial = 0;
  for (const Case& c : cases) {
    setuptest::WizardWindow wizard;
    ASSERT_TRUE(wizard.Ready()) << c.what;
    const std::wstring folder = scratch_ / (L"deep" + std::to_wstring(serial++)) + L"\\";
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr)) << c.what;
    ASSERT_TRUE(MakeDeepTree(folder + L"old", c.depth, c.files)) << c.what;
    wizard.frame.m_pPathControl->SetText(folder.c_str());
    WalkMemory::AtTop() = WalkMemory::AtBottom() = 0;
    const tagFOLDERTREEFUNCS measuring = {WalkMemory::Measure, nullptr, nullptr};
    SetFolderTreeFunctions(&measuring);
    SetFolderTreeLimits(kDepth, c.width);
    kivtest::ExpectMessageBoxes boxes;
    Press(wizard.frame);
    SetFolderTreeLimits(0, 0);
    SetFolderTreeFunctions(nullptr);
    EXPECT_EQ(
        c.installs ? std::vector<std::wstring>{} : std::vector<std::wstring>{L"删除文件夹 old 时出现错误！"},
        setuptest::Messages(boxes))
        << c.what;
    EXPECT_EQ(c.installs, wizard.frame.m_bInstalled) << c.what;
    EXPECT_EQ(!c.installs, kivtest::PathExists(folder + L"old")) << c.what;
    if (c.depth > 1) {
      ASSERT_NE(0u, WalkMemory::AtTop()) << c.what;
      ASSERT_NE(0u, WalkMemory::AtBottom()) << c.what << ": the walk never reached its deepest folder";
      const size_t held =
          WalkMemory::AtBottom() > WalkMemory::AtTop() ? WalkMemory::AtBottom() - WalkMemory::AtTop() : 0;
      EXPECT_LT(held, kWalkBudget) << c.what;
    }
    RemoveDeepTree(folder, L"old");
  }
}

// Any process of the user can write the Run value and put a program file where it points: a
// folder it leads to that users could change is installed into only when the user, shown the
// folder, says so; a folder only administrators can change, or one the user typed, is not asked
// about.
TEST_F(InstallTest, AProposedFolderUsersCanChangeIsInstalledIntoOnlyWhenTheUserSaysSo) {
  SavedValue saved(setuptest::kRunKey, L"Quillmere");
  const std::wstring installed = scratch_ / L"Cal\\";
  const std::wstring typed = scratch_ / L"Typed\\";
  ASSERT_TRUE(::CreateDirectoryW(installed.c_str(), nullptr));
  SavedValue::Write(setuptest::kRunKey, L"Quillmere", (installed + L"Quillmere.exe").c_str());
  const std::wstring question =
      L"文件夹 " + installed + L" 无需管理员权限即可修改，安装的程序可能被替换。仍要安装到这里吗？";
  // Users may modify it; only Power Users may, whom Windows counts as users from Vista on (told by
  // setup's token: a system without elevation is XP).
  const wchar_t* const usersModify = L"O:BAD:(A;OICI;0x1301bf;;;BU)(A;OICI;FA;;;BA)";
  const wchar_t* const powerUsersModify = L"O:BAD:(A;OICI;0x1301bf;;;PU)(A;OICI;FA;;;BA)";
  struct Case {
    const char* what;
    // The install folder's access list; null for administrators only.
    const wchar_t* list;
    SetupElevation elevation;
    bool typeAnother;
    int answer;
    bool asked;
    bool installed;
  };
  const Case cases[] = {
      {"users can change it, the user cancels", usersModify, kRunsElevated, false, IDCANCEL, true, false},
      {"users can change it, the box is closed", usersModify, kRunsElevated, false, 8, true, false},
      {"users can change it, the user agrees", usersModify, kRunsElevated, false, IDOK, true, true},
      {"users can change it, another folder typed", usersModify, kRunsElevated, true, IDCANCEL, false, true},
      {"users can change it on XP", usersModify, kNoElevationOnSystem, false, IDCANCEL, true, false},
      {"only administrators can change it", nullptr, kRunsElevated, false, IDCANCEL, false, true},
      {"power users can change it on Vista", powerUsersModify, kRunsElevated, false, IDCANCEL, true, false},
      {"power users can change it on XP", powerUsersModify, kNoElevationOnSystem, false, IDCANCEL, false,
       true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(kivtest::WriteBytes(installed + L"Quillmere.exe", "older program"));
    ::DeleteFileW((typed + L"Quillmere.exe").c_str());
    // The version answers the other way, as a compatibility layer can make it: only the token
    // counts.
    Seams().elevation = c.elevation;
    Seams().vistaOrLater = c.elevation == kNoElevationOnSystem ? 1 : 0;
    seams_.Install();
    setuptest::ScopedAccessLists lists;
    if (c.list) setuptest::AccessLists() = {{installed, c.list}};
    setuptest::WizardWindow wizard;
    ASSERT_TRUE(wizard.Ready()) << c.what;
    ASSERT_EQ(installed, std::wstring(wizard.frame.m_pPathControl->GetText())) << c.what;
    if (c.typeAnother) wizard.frame.m_pPathControl->SetText(typed.c_str());
    kivtest::ExpectMessageBoxes boxes;
    boxes.AnswerWith(c.answer);
    Press(wizard.frame);
    EXPECT_EQ(c.asked ? std::vector<std::wstring>{question} : std::vector<std::wstring>{},
              setuptest::Messages(boxes))
        << c.what;
    for (const kivtest::RecordedBox& box : boxes.Boxes()) {
      EXPECT_EQ(4u, box.type) << c.what;
      EXPECT_EQ(&wizard.frame, box.owner) << c.what;
    }
    EXPECT_EQ(c.installed, wizard.frame.m_bInstalled) << c.what;
    const std::wstring target = c.typeAnother ? typed : installed;
    EXPECT_EQ(c.installed ? "program" : "older program", kivtest::ReadBytes(target + L"Quillmere.exe"))
        << c.what;
    if (!c.installed) {
      EXPECT_TRUE(wizard.frame.m_pTabPanel->GetCurSelItem()->IsName(L"SETUP_ONEKEY_INSTALL")) << c.what;
      EXPECT_TRUE(kivtest::ListTree(Temp()).empty()) << c.what;
    }
  }
}

}  // namespace
