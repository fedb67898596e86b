#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SetupTestSupport.h"
#include "setup/SetupTexts.h"
#include "support/DialogWatch.h"
#include "kivlib/basic/CheckBoxUI.h"
#include "kivlib/collection/TabPanelUI.h"
#include "kivlib/core/SystemMessageBox.h"

using setuptest::SavedValue;
using setuptest::Seams;

namespace {

std::wstring Value(const wchar_t* key, const wchar_t* name) {
  std::wstring value;
  return SavedValue::Read(key, name, value) ? value : L"<none>";
}

std::wstring LinkTarget(const std::wstring& link) {
  IShellLinkW* shell = nullptr;
  IPersistFile* file = nullptr;
  wchar_t target[MAX_PATH] = {};
  if (SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&shell)))) {
    if (SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      if (SUCCEEDED(file->Load(link.c_str(), STGM_READ)))
        shell->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
      file->Release();
    }
    shell->Release();
  }
  return target;
}

struct SystemBox {
  std::wstring text, caption;
  UINT type;
};
std::vector<SystemBox>& SystemBoxes() {
  static std::vector<SystemBox> boxes;
  return boxes;
}
int RecordSystemBox(HWND, const wchar_t* text, const wchar_t* caption, UINT type) {
  SystemBoxes().push_back({text, caption, type});
  return IDOK;
}

// The finish page over the built skin, after an install into a folder with a space in its name.
class FinishTest : public testing::Test {
 protected:
  void SetUp() override {
    ::CoInitialize(nullptr);
    Seams().desktopSet = true;
    Seams().desktop = scratch_ / L"Desktop";
    ASSERT_TRUE(::CreateDirectoryW(Seams().desktop.c_str(), nullptr));
    // A run without elevation, where setup starts the program itself.
    Seams().elevation = kRunsUnelevated;
    ::DeleteFileW(Link().c_str());
    seams_.Install();
    ::RegDeleteKeyW(HKEY_CURRENT_USER, setuptest::kUninstallKey);
    SystemBoxes().clear();
    previousBox_ = KivLib::SetSystemMessageBox(RecordSystemBox);
  }
  void TearDown() override {
    KivLib::SetSystemMessageBox(previousBox_);
    ::RegDeleteKeyW(HKEY_CURRENT_USER, setuptest::kUninstallKey);
    ::CoUninitialize();
  }

  // A frame that installed into its folder.
  void Installed(setuptest::OpenFrame& frame) {
    frame.m_strInstallFolder = (scratch_ / L"Program Files\\Q\\").c_str();
    frame.m_bInstalled = true;
  }
  void Tick(const wchar_t* name, bool ticked) {
    auto* box = wizard_.Find<KivLib::CCheckBoxUI>(name, L"CheckBox");
    ASSERT_NE(nullptr, box) << kivtest::Text(name);
    box->SetSelected(ticked ? KivLib::CCheckBoxUI::STATUS_SELECTED : KivLib::CCheckBoxUI::STATUS_CLEAR);
  }
  // The wizard after an install, its finish asked for the shortcut and no start.
  void InstalledForAShortcut() {
    Installed(wizard_.frame);
    Tick(L"CHECK_DESKTOP_LINK", true);
    Tick(L"CHECK_RUN_APP", false);
  }
  std::wstring Link() const { return Seams().desktop + L"\\Dalvenor.lnk"; }
  std::wstring Install() const { return std::wstring(wizard_.frame.m_strInstallFolder); }
  // The finish page as the install leaves it, and a click on its button.
  void ClickFinish() {
    ASSERT_TRUE(wizard_.frame.m_pTabPanel->SelectItemByName(L"SETUP_FINISH"));
    setuptest::PressButton(wizard_.frame, L"BTN_SETUP_FINAL");
  }

  kivtest::ScratchFolder scratch_;
  setuptest::ScopedSeams seams_;
  setuptest::WizardWindow wizard_;
  SavedValue runValue_{setuptest::kRunKey, L"Quillmere"};
  KivLib::SYSTEMMESSAGEBOXFUNC previousBox_ = nullptr;
};

TEST_F(FinishTest, RegistersLinksAndClosesByTheBoxes) {
  ASSERT_TRUE(wizard_.Ready());
  struct Case {
    const char* what;
    bool autorun;
    bool link;
    std::wstring runValue;
    bool linked;
  };
  Installed(wizard_.frame);
  const Case cases[] = {
      {"autorun and link", true, true, L"\"" + Install() + L"Quillmere.exe\"", true},
      {"both clear", false, false, L"", false},
  };
  for (const Case& c : cases) {
    Installed(wizard_.frame);
    wizard_.frame.closes.clear();
    ::RegDeleteKeyW(HKEY_CURRENT_USER, setuptest::kUninstallKey);
    // An older shortcut stays when the box is clear.
    ASSERT_TRUE(kivtest::WriteBytes(Link(), "an older shortcut"));
    Tick(L"CHECK_STARTUP_RUN", c.autorun);
    Tick(L"CHECK_DESKTOP_LINK", c.link);
    Tick(L"CHECK_RUN_APP", false);
    kivtest::ExpectMessageBoxes boxes;
    wizard_.frame.FinishInstall();
    EXPECT_TRUE(boxes.Boxes().empty()) << c.what;
    const std::wstring uninstaller = Install() + L"uninst.exe";
    EXPECT_EQ(uninstaller, Value(setuptest::kUninstallKey, L"DisplayIcon")) << c.what;
    EXPECT_EQ(L"\"" + uninstaller + L"\"", Value(setuptest::kUninstallKey, L"UninstallString")) << c.what;
    EXPECT_EQ(L"多功能Dalvenor", Value(setuptest::kUninstallKey, L"DisplayName")) << c.what;
    EXPECT_EQ(L"1.0.0", Value(setuptest::kUninstallKey, L"DisplayVersion")) << c.what;
    EXPECT_EQ(L"Tarnwick", Value(setuptest::kUninstallKey, L"Publisher")) << c.what;
    EXPECT_EQ(c.runValue, Value(setuptest::kRunKey, L"Quillmere")) << c.what;
    if (c.linked) {
      EXPECT_EQ(Install() + L"Quillmere.exe", LinkTarget(Link())) << c.what;
    } else {
      EXPECT_EQ("an older shortcut", kivtest::ReadBytes(Link())) << c.what;
    }
    EXPECT_EQ(std::vector<UINT>{8}, wizard_.frame.closes) << c.what;
    EXPECT_TRUE(SystemBoxes().empty());
  }
}

TEST_F(FinishTest, WithoutTheBoxesOnlyTheUninstallEntryIsWritten) {
  SavedValue::Write(setuptest::kRunKey, L"Quillmere", L"untouched");
  setuptest::OpenFrame frame;
  Installed(frame);
  frame.FinishInstall();
  EXPECT_EQ(L"Tarnwick", Value(setuptest::kUninstallKey, L"Publisher"));
  EXPECT_EQ(L"untouched", Value(setuptest::kRunKey, L"Quillmere"));
  EXPECT_FALSE(kivtest::PathExists(Link()));
  EXPECT_EQ(std::vector<UINT>{8}, frame.closes);
}

TEST_F(FinishTest, WithoutAnInstallNothingIsRegisteredLinkedOrStarted) {
  ASSERT_TRUE(wizard_.Ready());
  SavedValue::Write(setuptest::kRunKey, L"Quillmere", L"untouched");
  Installed(wizard_.frame);
  wizard_.frame.m_bInstalled = false;
  wizard_.frame.FinishInstall();
  EXPECT_EQ(L"<none>", Value(setuptest::kUninstallKey, L"Publisher"));
  EXPECT_EQ(L"untouched", Value(setuptest::kRunKey, L"Quillmere"));
  EXPECT_FALSE(kivtest::PathExists(Link()));
  // The start box is ticked and nothing is installed there: a start would fail with a box.
  EXPECT_TRUE(SystemBoxes().empty());
  EXPECT_EQ(std::vector<UINT>{8}, wizard_.frame.closes);
}

// Wine reports no reparse points: the planted file under the shortcut's name stands for a link to
// a file elsewhere, and says so through the handle setup opens on it.
std::wstring g_plantedLink;
DWORD PlantedLinkAttributes(HANDLE item, LPCWSTR path) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!::GetFileInformationByHandle(item, &information)) return INVALID_FILE_ATTRIBUTES;
  return _wcsicmp(path, g_plantedLink.c_str()) == 0
             ? information.dwFileAttributes | FILE_ATTRIBUTE_REPARSE_POINT
             : information.dwFileAttributes;
}

// A Run value or a shortcut the finish could not make is said in its box, and ends the step with
// the window open on its page: nothing after it runs, the program is not started, and the user may
// clear the box or try again. The desktop is the user's shell folder, which they can point
// anywhere (the all-users Startup folder, say); outside their profile folder, or through a link
// planted under the shortcut's name, no shortcut is made either.
TEST_F(FinishTest, EveryFinishFailureIsShownAndEndsTheStep) {
  ASSERT_TRUE(wizard_.Ready());
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::wstring message;
    // Whether the Run value was written before the failure.
    bool runWritten;
  };
  const std::wstring planted = Link();
  const Case cases[] = {
      {"a Run key that cannot be opened",
       [] {
         Seams().failRunKey = true;
         Seams().runKeyStatus = ERROR_ACCESS_DENIED;
       },
       setuptexts::kRunValueNotWritten, false},
      {"a Run value that cannot be written", [] { Seams().readOnlyRunKey = true; },
       setuptexts::kRunValueNotWritten, false},
      {"no desktop folder", [] { Seams().desktop.clear(); }, setuptexts::kShortcutNotMade, true},
      {"a desktop outside the profile folder",
       [this] {
         Seams().profileSet = true;
         Seams().profile = scratch_ / L"home\\me";
         ASSERT_TRUE(setuptest::MakeFolders(Seams().profile + L"\\"));
       },
       setuptexts::kShortcutNotMade, true},
      {"a link under the shortcut's name",
       [&planted] {
         ASSERT_TRUE(kivtest::WriteBytes(planted, "what the link points to"));
         g_plantedLink = planted;
         static const tagFOLDERTREEFUNCS functions = {PlantedLinkAttributes, nullptr, nullptr};
         SetFolderTreeFunctions(&functions);
       },
       setuptexts::kShortcutNotMade, true},
  };
  for (const Case& c : cases) {
    const std::wstring desktop = Seams().desktop;
    Seams() = setuptest::SeamState();
    Seams().desktopSet = true;
    Seams().desktop = desktop;
    Seams().elevation = kRunsUnelevated;
    Seams().watchStarts = true;
    c.arrange();
    seams_.Install();
    Installed(wizard_.frame);
    wizard_.frame.closes.clear();
    ::RegDeleteKeyW(HKEY_CURRENT_USER, setuptest::kUninstallKey);
    SavedValue::Write(setuptest::kRunKey, L"Quillmere", L"untouched");
    Tick(L"CHECK_STARTUP_RUN", true);
    Tick(L"CHECK_DESKTOP_LINK", true);
    Tick(L"CHECK_RUN_APP", true);
    kivtest::ExpectMessageBoxes boxes;
    ClickFinish();
    SetFolderTreeFunctions(nullptr);
    EXPECT_EQ(std::vector<std::wstring>{c.message}, setuptest::Messages(boxes)) << c.what;
    for (const kivtest::RecordedBox& box : boxes.Boxes()) EXPECT_EQ(1u, box.type) << c.what;
    EXPECT_EQ(L"Tarnwick", Value(setuptest::kUninstallKey, L"Publisher")) << c.what;
    EXPECT_EQ(c.runWritten, Value(setuptest::kRunKey, L"Quillmere") != L"untouched") << c.what;
    EXPECT_NE(Install() + L"Quillmere.exe", LinkTarget(Link())) << c.what;
    EXPECT_TRUE(Seams().startedFiles.empty()) << c.what;
    EXPECT_TRUE(SystemBoxes().empty()) << c.what;
    EXPECT_TRUE(wizard_.frame.closes.empty()) << c.what;
    if (kivtest::PathExists(planted)) {
      EXPECT_EQ("what the link points to", kivtest::ReadBytes(planted)) << c.what;
    }
    ::DeleteFileW(Link().c_str());
  }
}

HRESULT NoTaskService(void** service) {
  *service = nullptr;
  return REGDB_E_CLASSNOTREG;
}

// Every failure of the finish step is said, and none is followed by what a finished install does.
// An uninstall entry that cannot be written ends the step with the window open, so that the user
// may try again; a start task that cannot be registered by an elevated setup says so as a failed
// direct start does, then closes.
TEST_F(FinishTest, AFailedRegistrationOrStartTaskIsShown) {
  ASSERT_TRUE(wizard_.Ready());
  struct Case {
    const char* what;
    bool failUninstall;
    bool failTask;
    std::vector<std::wstring> messages;
    std::vector<std::wstring> systemMessages;
    bool closed;
  };
  const Case cases[] = {
      {"uninstall entry", true, false, {setuptexts::kUninstallNotRegistered}, {}, false},
      {"start task", false, true, {}, {L"启动Dalvenor程序(x86)失败！"}, true},
  };
  for (const Case& c : cases) {
    Seams().failUninstallKey = c.failUninstall;
    Seams().uninstallKeyStatus = c.failUninstall ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
    Seams().elevation = kRunsElevated;
    Seams().createTaskService = c.failTask ? NoTaskService : nullptr;
    seams_.Install();
    Installed(wizard_.frame);
    wizard_.frame.closes.clear();
    SystemBoxes().clear();
    SavedValue::Write(setuptest::kRunKey, L"Quillmere", L"untouched");
    Tick(L"CHECK_STARTUP_RUN", true);
    Tick(L"CHECK_DESKTOP_LINK", true);
    Tick(L"CHECK_RUN_APP", true);
    kivtest::ExpectMessageBoxes boxes;
    wizard_.frame.FinishInstall();
    EXPECT_EQ(c.messages, setuptest::Messages(boxes)) << c.what;
    std::vector<std::wstring> systemMessages;
    for (const SystemBox& box : SystemBoxes()) systemMessages.push_back(box.text);
    EXPECT_EQ(c.systemMessages, systemMessages) << c.what;
    // Nothing a finished install does follows a failed registration.
    EXPECT_EQ(c.failUninstall, Value(setuptest::kRunKey, L"Quillmere") == L"untouched") << c.what;
    EXPECT_EQ(c.failUninstall, !kivtest::PathExists(Link())) << c.what;
    EXPECT_EQ(c.closed ? std::vector<UINT>{8} : std::vector<UINT>{}, wizard_.frame.closes) << c.what;
    ::DeleteFileW(Link().c_str());
  }
}

bool g_taskAsked = false;
HRESULT NoteTaskService(void** service) {
  g_taskAsked = true;
  return NoTaskService(service);
}

// Whether setup starts the program itself is for its token to say, whatever version Windows
// answers: a compatibility layer for setup's path, which any process of the user can set, makes the
// version calls say XP (the seam's "not Vista" here). Elevated, setup only asks the Task Scheduler
// to start it as the user (here one that cannot be had: the failure is said and nothing starts).
// Without elevation, or on a system that has none, setup starts the installed file by its full
// path, never by a bare name that the shell's search would decide.
TEST_F(FinishTest, TheTokenNotTheVersionDecidesWhoStartsTheProgram) {
  ASSERT_TRUE(wizard_.Ready());
  struct Case {
    const char* what;
    int vista;
    SetupElevation elevation;
    bool task;
  };
  const Case cases[] = {
      {"elevated, the version says XP", 0, kRunsElevated, true},
      {"elevated, the version says Vista", 1, kRunsElevated, true},
      {"unelevated, the version says Vista", 1, kRunsUnelevated, false},
      {"a system without elevation", 0, kNoElevationOnSystem, false},
  };
  for (const Case& c : cases) {
    Seams().vistaOrLater = c.vista;
    Seams().elevation = c.elevation;
    Seams().watchStarts = true;
    Seams().startedFiles.clear();
    Seams().startedFolders.clear();
    Seams().createTaskService = NoteTaskService;
    seams_.Install();
    g_taskAsked = false;
    Installed(wizard_.frame);
    wizard_.frame.closes.clear();
    SystemBoxes().clear();
    Tick(L"CHECK_STARTUP_RUN", false);
    Tick(L"CHECK_DESKTOP_LINK", false);
    Tick(L"CHECK_RUN_APP", true);
    kivtest::ExpectMessageBoxes boxes;
    ClickFinish();
    EXPECT_TRUE(boxes.Boxes().empty()) << c.what;
    EXPECT_EQ(c.task, g_taskAsked) << c.what;
    const std::vector<std::wstring> started = {L"\"" + Install() + L"Quillmere.exe\""};
    EXPECT_EQ(c.task ? std::vector<std::wstring>{} : started, Seams().startedFiles) << c.what;
    EXPECT_EQ(c.task ? std::vector<std::wstring>{} : std::vector<std::wstring>{Install()},
              Seams().startedFolders)
        << c.what;
    std::vector<std::wstring> systemMessages;
    for (const SystemBox& box : SystemBoxes()) systemMessages.push_back(box.text);
    EXPECT_EQ(c.task ? std::vector<std::wstring>{setuptexts::kStartFailed} : std::vector<std::wstring>{},
              systemMessages)
        << c.what;
    EXPECT_EQ(std::vector<UINT>{8}, wizard_.frame.closes) << c.what;
  }
}

// The shell answers a program it cannot find with a box of its own before setup's, on the thread
// that asked it to start the program. The watch presses the box's OK button as the box becomes
// active, as the user would: once, and only when there is a box. Posted, so that the box takes it
// from its own loop once it is up.
void PressOk(HWND box) { ::PostMessageW(box, WM_COMMAND, IDOK, 0); }

TEST_F(FinishTest, AFailedDirectStartShowsItsBoxAndStillCleansUp) {
  ASSERT_TRUE(wizard_.Ready());
  Installed(wizard_.frame);
  setuptest::MakeFolders(Install());
  Tick(L"CHECK_DESKTOP_LINK", false);
  {
    kivtest::DialogWatch answer(PressOk);
    ASSERT_TRUE(answer.Hooked());
    wizard_.frame.FinishInstall();
    EXPECT_EQ(1, answer.Seen());
  }
  ASSERT_EQ(1u, SystemBoxes().size());
  EXPECT_EQ(L"启动Dalvenor程序(x86)失败！", SystemBoxes()[0].text);
  EXPECT_EQ(L"提示", SystemBoxes()[0].caption);
  EXPECT_EQ(UINT(MB_ICONERROR), SystemBoxes()[0].type);
  EXPECT_EQ(std::vector<UINT>{8}, wizard_.frame.closes);
}

}  // namespace
