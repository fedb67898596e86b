#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SetupTestSupport.h"
#include "setup/SetupTexts.h"
#include "support/DialogWatch.h"
#include "kivlib/basic/CheckBoxUI.h"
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
    Seams().vistaOrLater = 0;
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

  // A frame that installed: its folders are set, its temporary folder holds a file.
  void Installed(setuptest::OpenFrame& frame) {
    temp_ = scratch_ / L"quillmere~tmp~1\\";
    setuptest::MakeFolders(temp_);
    kivtest::WriteBytes(temp_ + L"setup.ini", "[CopyFile]\r\n");
    frame.UseFolders(temp_, L"");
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
  // The folder the frame was given: the finish step forgets it once it is gone.
  bool TempKept(const setuptest::OpenFrame&) const { return setuptest::FolderExists(temp_); }

  kivtest::ScratchFolder scratch_;
  std::wstring temp_;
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
    EXPECT_FALSE(TempKept(wizard_.frame)) << c.what;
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
  EXPECT_FALSE(TempKept(frame));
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
  EXPECT_FALSE(TempKept(wizard_.frame));
  EXPECT_EQ(std::vector<UINT>{8}, wizard_.frame.closes);
}

TEST_F(FinishTest, ARunKeyThatCannotBeOpenedEndsTheStepWithTheWindowOpen) {
  ASSERT_TRUE(wizard_.Ready());
  Seams().failRunKey = true;
  Seams().runKeyStatus = ERROR_ACCESS_DENIED;
  seams_.Install();
  Installed(wizard_.frame);
  wizard_.frame.FinishInstall();
  EXPECT_EQ(L"Tarnwick", Value(setuptest::kUninstallKey, L"Publisher"));
  EXPECT_FALSE(kivtest::PathExists(Link()));
  EXPECT_TRUE(SystemBoxes().empty());
  EXPECT_TRUE(TempKept(wizard_.frame));
  EXPECT_TRUE(wizard_.frame.closes.empty());
}

TEST_F(FinishTest, AnEmptyDesktopFolderMakesNoShortcutAndNoMessage) {
  ASSERT_TRUE(wizard_.Ready());
  Seams().desktop.clear();
  seams_.Install();
  InstalledForAShortcut();
  kivtest::ExpectMessageBoxes boxes;
  wizard_.frame.FinishInstall();
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_FALSE(kivtest::PathExists(scratch_ / L"Dalvenor.lnk"));
  EXPECT_FALSE(kivtest::PathExists(L"Dalvenor.lnk"));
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

TEST_F(FinishTest, AShortcutIsNotSavedThroughALinkUnderItsName) {
  ASSERT_TRUE(wizard_.Ready());
  InstalledForAShortcut();
  ASSERT_TRUE(kivtest::WriteBytes(Link(), "what the link points to"));
  g_plantedLink = Link();
  const tagFOLDERTREEFUNCS functions = {PlantedLinkAttributes, nullptr, nullptr};
  SetFolderTreeFunctions(&functions);
  kivtest::ExpectMessageBoxes boxes;
  wizard_.frame.FinishInstall();
  SetFolderTreeFunctions(nullptr);
  // No shortcut and no message, as for any shortcut that cannot be made; the rest goes on.
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ("what the link points to", kivtest::ReadBytes(Link()));
  EXPECT_EQ(L"Tarnwick", Value(setuptest::kUninstallKey, L"Publisher"));
  EXPECT_EQ(std::vector<UINT>{8}, wizard_.frame.closes);
}

// The desktop comes from the user's shell folders, which they can point anywhere (the all-users
// Startup folder, say): outside their profile folder no shortcut is made, and nothing is said.
TEST_F(FinishTest, AShortcutIsMadeOnlyInsideTheUsersProfileFolder) {
  ASSERT_TRUE(wizard_.Ready());
  Seams().profileSet = true;
  Seams().profile = scratch_ / L"home\\me";
  ASSERT_TRUE(setuptest::MakeFolders(Seams().profile + L"\\"));
  seams_.Install();
  InstalledForAShortcut();
  kivtest::ExpectMessageBoxes boxes;
  wizard_.frame.FinishInstall();
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_FALSE(kivtest::PathExists(Link()));
  EXPECT_EQ(L"Tarnwick", Value(setuptest::kUninstallKey, L"Publisher"));
  EXPECT_EQ(std::vector<UINT>{8}, wizard_.frame.closes);
}

HRESULT NoTaskService(void** service) {
  *service = nullptr;
  return REGDB_E_CLASSNOTREG;
}

// Every failure of the finish step is said, and none is followed by what a finished install does.
// An uninstall entry that cannot be written ends the step with the window open, so that the user
// may try again; a start that cannot be registered on Vista and later says so as a failed direct
// start does, then cleans up and closes.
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
    Seams().vistaOrLater = 1;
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
    EXPECT_EQ(c.failUninstall, TempKept(wizard_.frame)) << c.what;
    EXPECT_EQ(c.closed ? std::vector<UINT>{8} : std::vector<UINT>{}, wizard_.frame.closes) << c.what;
    ::DeleteFileW(Link().c_str());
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
  EXPECT_FALSE(TempKept(wizard_.frame));
  EXPECT_EQ(std::vector<UINT>{8}, wizard_.frame.closes);
}

}  // namespace
