// The setup.exe the build makes: its resources, the skin layout inside, and the payload appended
// to it, which must be the program the build laid out.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "SetupTestSupport.h"
#include "support/EventWait.h"
#include "support/TestRegistry.h"
#include "kivlib/core/Markup.h"
#include "quillmere/BuiltProgram.h"

using KivLib::CResourceManager;
using setuptest::Seams;

namespace {

std::wstring BuiltSetup() { return setuptest::BuiltSetupFolder() + L"setup.exe"; }

// The bytes of one resource of the built file.
std::string BuiltResource(const wchar_t* type, WORD id) {
  HMODULE module = ::LoadLibraryExW(BuiltSetup().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return {};
  std::string bytes;
  if (HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), type)) {
    if (HGLOBAL loaded = ::LoadResource(module, found)) {
      const char* data = static_cast<const char*>(::LockResource(loaded));
      if (data) bytes.assign(data, ::SizeofResource(module, found));
    }
  }
  ::FreeLibrary(module);
  return bytes;
}

// Every item of an open ZIP archive, by name.
std::map<std::string, std::string> OpenZipItems(void* zip) {
  std::map<std::string, std::string> items;
  const int count = CResourceManager::GetZipItemCount(zip);
  for (int index = 0; index < count; ++index) {
    DWORD size = 0;
    const KivLib::CKivString name = CResourceManager::GetZipItemName(zip, index, &size);
    std::string data(size, '\0');
    if (size) CResourceManager::UnzipFile(zip, index, data.data(), size);
    char narrow[MAX_PATH] = {};
    ::WideCharToMultiByte(CP_UTF8, 0, name, -1, narrow, MAX_PATH - 1, nullptr, nullptr);
    items[narrow] = data;
  }
  return items;
}

// Every item of a ZIP archive held in memory, by name.
std::map<std::string, std::string> ZipItems(const std::string& archive) {
  void* zip = CResourceManager::GetZipHandleFromBuffer(archive.data(), DWORD(archive.size()));
  if (!zip) return {};
  const std::map<std::string, std::string> items = OpenZipItems(zip);
  CResourceManager::CloseZipHandle(zip);
  return items;
}

// Every file below a folder of the build, by its relative path with '/'.
std::map<std::string, std::string> FolderItems(const std::wstring& folder) {
  std::map<std::string, std::string> items;
  for (const std::wstring& name : kivtest::ListTree(folder)) {
    if (::GetFileAttributesW((folder + name).c_str()) & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::wstring slashed = name;
    for (wchar_t& c : slashed)
      if (c == L'\\') c = L'/';
    char narrow[MAX_PATH] = {};
    ::WideCharToMultiByte(CP_UTF8, 0, slashed.c_str(), -1, narrow, MAX_PATH - 1, nullptr, nullptr);
    items[narrow] = kivtest::ReadBytes(folder + name);
  }
  return items;
}

TEST(BuiltSetup, CarriesItsManifestIconsAndSkin) {
  const std::string manifest = BuiltResource(MAKEINTRESOURCEW(24), 1);
  EXPECT_NE(std::string::npos,
            manifest.find("<requestedExecutionLevel level=\"requireAdministrator\" uiAccess=\"false\"/>"));
  EXPECT_FALSE(BuiltResource(RT_GROUP_ICON, kSmallIconResourceId).empty());
  EXPECT_FALSE(BuiltResource(RT_GROUP_ICON, kBigIconResourceId).empty());
  const std::map<std::string, std::string> skin = ZipItems(BuiltResource(L"ZIP", kSkinResourceId));
  ASSERT_TRUE(skin.count("setup.kiv"));
  ASSERT_TRUE(skin.count("system/msgbox/dialog.kiv"));
  const std::string dialog = skin.at("system/msgbox/dialog.kiv");
  for (const char* name : {"msgdlg_1", "msgdlg_2", "msgdlg_3", "msgdlg_4"})
    EXPECT_NE(std::string::npos, dialog.find(std::string("name=\"") + name + "\"")) << name;
  // Every picture the layout names travels with it.
  for (const char* picture : {"title.png", "preview.png", "progress.png", "finish.png"})
    EXPECT_TRUE(skin.count(picture)) << picture;
}

// Walks the layout's elements in document order.
void Walk(KivLib::CMarkupNode node, std::vector<KivLib::CMarkupNode>& all) {
  for (; node.IsValid(); node = node.GetSibling()) {
    all.push_back(node);
    Walk(node.GetChild(), all);
  }
}

TEST(BuiltSetup, TheSkinLayoutHoldsTheNamedControlsAndPages) {
  std::string layout = ZipItems(BuiltResource(L"ZIP", kSkinResourceId))["setup.kiv"];
  ASSERT_FALSE(layout.empty());
  KivLib::CMarkup markup;
  ASSERT_TRUE(
      markup.LoadFromMemBuffer(reinterpret_cast<unsigned char*>(layout.data()), DWORD(layout.size()), 0));
  KivLib::CMarkupNode root = markup.GetRoot();
  EXPECT_STREQ(L"VerOzo", root.GetName());
  KivLib::CMarkupNode window = root.GetChild(L"Window");
  ASSERT_TRUE(window.IsValid());
  EXPECT_STREQ(L"620,640", window.GetAttributeValue(L"size"));
  EXPECT_STREQ(L"0,0,0,-1", window.GetAttributeValue(L"caption"));

  std::vector<KivLib::CMarkupNode> all;
  Walk(window.GetChild(), all);
  std::map<std::wstring, KivLib::CMarkupNode> named;
  std::vector<std::wstring> texts;
  for (const KivLib::CMarkupNode& node : all) {
    if (const wchar_t* name = node.GetAttributeValue(L"name")) named[name] = node;
    for (const wchar_t* key : {L"text", L"selectedtext", L"buttontext"})
      if (const wchar_t* text = node.GetAttributeValue(key)) texts.push_back(text);
  }
  const std::pair<const wchar_t*, const wchar_t*> controls[] = {
      {L"closewindow", L"Button"},          {L"BTN_SETUP_ONEKEY", L"Button"},
      {L"BTN_SETUP_CUSTOM", L"Button"},     {L"BTN_SETUP_FINAL", L"Button"},
      {L"FILE_CUSTOM_PATH", L"File"},       {L"TABPANEL_SETUP", L"TabPanel"},
      {L"TXT_PROGRESS", L"Text"},           {L"CTRL_PROGRESS", L"Progress"},
      {L"CHECK_STEUP_README", L"CheckBox"}, {L"CHECK_STARTUP_RUN", L"CheckBox"},
      {L"CHECK_DESKTOP_LINK", L"CheckBox"}, {L"CHECK_RUN_APP", L"CheckBox"},
      {L"TAB_SETUP_TYPESEL", L"TabPanel"},  {L"GROUPBUTTON_COUSTOM_SETUP", L"GroupButton"},
  };
  for (const auto& [name, element] : controls) {
    ASSERT_TRUE(named.count(name)) << kivtest::Text(name);
    EXPECT_STREQ(element, named[name].GetName()) << kivtest::Text(name);
  }
  EXPECT_STREQ(L"filepath", named[L"FILE_CUSTOM_PATH"].GetAttributeValue(L"model"));
  EXPECT_STREQ(L"true", named[L"CHECK_STEUP_README"].GetAttributeValue(L"selected"));

  std::vector<std::wstring> pages;
  for (KivLib::CMarkupNode page = named[L"TABPANEL_SETUP"].GetChild(); page.IsValid();
       page = page.GetSibling())
    pages.push_back(kivtest::Text(page.GetAttributeValue(L"name")));
  EXPECT_EQ((std::vector<std::wstring>{L"SETUP_ONEKEY_INSTALL", L"SETUP_PROGRESS", L"SETUP_FINISH"}), pages);
  std::vector<std::wstring> kinds;
  for (KivLib::CMarkupNode page = named[L"TAB_SETUP_TYPESEL"].GetChild(); page.IsValid();
       page = page.GetSibling())
    kinds.push_back(kivtest::Text(page.GetAttributeValue(L"name")));
  ASSERT_EQ(2u, kinds.size());
  EXPECT_EQ(L"SETUP_CUSTOM_INSTALL", kinds[1]);

  for (const wchar_t* text :
       {L"开始安装", L"安装路径：", L"更改路径", L"已阅读并同意", L"用户使用协议", L"自定义安装 >>", L"返 回",
        L"取  消", L"系统启动时自动运行", L"创建桌面快捷方式", L"启动Dalvenor", L"完  成"})
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), text)) << kivtest::Text(text);
}

// The archive appended to the built setup, by its trailer; empty when there is none.
std::string AppendedArchive(const std::string& file) {
  if (file.size() <= 12 || file.substr(file.size() - 8) != "KIVRCZIP") return {};
  const unsigned char* length = reinterpret_cast<const unsigned char*>(file.data() + file.size() - 12);
  const size_t size =
      (size_t(length[0]) << 24) | (size_t(length[1]) << 16) | (size_t(length[2]) << 8) | length[3];
  return size < file.size() - 12 ? file.substr(file.size() - 12 - size, size) : std::string();
}

// The 32 bytes after the digest block's marker in the program part of a setup file.
std::string PackedDigest(const std::string& file) {
  const std::string marker = "KIVPAYLOADSHA256";
  const size_t at = file.find(marker);
  return at == std::string::npos ? std::string() : file.substr(at + marker.size(), 32);
}

TEST(BuiltSetup, ThePayloadIsTheBuiltProgram) {
  const std::string file = kivtest::ReadBytes(BuiltSetup());
  const std::string archive = AppendedArchive(file);
  ASSERT_FALSE(archive.empty());
  const std::map<std::string, std::string> payload = ZipItems(archive);

  const std::wstring program = quillmeretest::BuiltProgramFolder();
  std::vector<std::string> names;
  for (const auto& item : payload) names.push_back(item.first);
  EXPECT_EQ((std::vector<std::string>{"Quillmere.exe", "calendar.ini", "calendar.zip", "config.ini",
                                      "resource.zip", "ruzedor.dll", "setup.ini", "uninst.exe"}),
            names);
  EXPECT_EQ(kivtest::ReadBytes(program + L"Quillmere.exe"), payload.at("Quillmere.exe"));
  EXPECT_EQ(kivtest::ReadBytes(program + L"ruzedor.dll"), payload.at("ruzedor.dll"));
  EXPECT_EQ(kivtest::ReadBytes(program + L"data\\config.ini"), payload.at("config.ini"));
  EXPECT_EQ(kivtest::ReadBytes(program + L"data\\calendar.ini"), payload.at("calendar.ini"));
  EXPECT_EQ(kivtest::ReadBytes(setuptest::BuiltSetupFolder() + L"uninst.exe"), payload.at("uninst.exe"));
  EXPECT_EQ(FolderItems(program + L"calendar\\"), ZipItems(payload.at("calendar.zip")));
  EXPECT_EQ(FolderItems(program + L"resource\\"), ZipItems(payload.at("resource.zip")));
  const std::string ini = payload.at("setup.ini");
  EXPECT_EQ(0u,
            ini.find("[ConfigFile]\r\ncalendar.ini=data\\calendar.ini\r\nconfig.ini=data\\config.ini\r\n"));
  for (const char* line :
       {"[CopyFile]\r\nQuillmere.exe=Quillmere.exe\r\nruzedor.dll=ruzedor.dll\r\nuninst.exe=uninst.exe\r\n",
        "[UnzipFile]\r\ncalendar.zip=\\calendar\r\nresource.zip=\\resource\r\n"})
    EXPECT_NE(std::string::npos, ini.find(line)) << line;
  EXPECT_EQ(std::string::npos, ini.find("[DeleteFile]"));
}

// The packer wrote the appended archive's SHA-256 into the program, once, where the linked
// program carries zeros; the linked program is the packed one less the payload and the digest.
TEST(BuiltSetup, CarriesThePayloadsDigestInItsImage) {
  const std::string file = kivtest::ReadBytes(BuiltSetup());
  const std::string archive = AppendedArchive(file);
  ASSERT_FALSE(archive.empty());
  const std::string digest = PackedDigest(file);
  EXPECT_EQ(setuptest::Sha256(archive), digest);
  EXPECT_EQ(std::string::npos, file.find("KIVPAYLOADSHA256", file.find("KIVPAYLOADSHA256") + 1));
  const std::string linked = kivtest::ReadBytes(setuptest::BuiltSetupFolder() + L"setup-unpacked.exe");
  EXPECT_EQ(std::string(32, '\0'), PackedDigest(linked));
  std::string unpacked = file.substr(0, file.size() - 12 - archive.size());
  const size_t at = unpacked.find("KIVPAYLOADSHA256") + 16;
  unpacked.replace(at, 32, std::string(32, '\0'));
  EXPECT_TRUE(unpacked == linked);
}

// Opens the payload of the built setup, copied into a folder whose name the ANSI code page cannot
// spell, checked against the digest the packer wrote into it, twice: the eight items as built, read
// from setup's own file and unpacked nowhere, not even into the user's TEMP.
TEST(BuiltSetup, ExtractionOpensTheEightItemsAsBuilt) {
  kivtest::ScratchFolder folder;
  const std::wstring copy = folder / L"\u0915\\setup.exe";
  ASSERT_TRUE(::CreateDirectoryW((folder / L"\u0915").c_str(), nullptr));
  ASSERT_TRUE(::CopyFileW(BuiltSetup().c_str(), copy.c_str(), FALSE));
  setuptest::ScopedSeams seams;
  Seams().modulePath = copy;
  Seams().digest = PackedDigest(kivtest::ReadBytes(BuiltSetup()));
  seams.Install();
  ASSERT_TRUE(::CreateDirectoryW((folder / L"temp").c_str(), nullptr));
  setuptest::ScopedTemp temp(folder / L"temp\\");

  setuptest::OpenFrame frame;
  for (int run = 0; run < 2; ++run) {
    kivtest::ExpectMessageBoxes boxes;
    ASSERT_TRUE(frame.ExtractPayload());
    EXPECT_TRUE(boxes.Boxes().empty());
    const std::map<std::string, std::string> items = OpenZipItems(frame.m_pPayloadZip);
    std::vector<std::string> names;
    for (const auto& item : items) names.push_back(item.first);
    EXPECT_EQ((std::vector<std::string>{"Quillmere.exe", "calendar.ini", "calendar.zip", "config.ini",
                                        "resource.zip", "ruzedor.dll", "setup.ini", "uninst.exe"}),
              names);
    const std::wstring program = quillmeretest::BuiltProgramFolder();
    EXPECT_TRUE(items.count("Quillmere.exe") &&
                items.at("Quillmere.exe") == kivtest::ReadBytes(program + L"Quillmere.exe"));
    EXPECT_EQ(FolderItems(program + L"calendar\\"),
              ZipItems(items.count("calendar.zip") ? items.at("calendar.zip") : std::string()));
  }
  EXPECT_TRUE(kivtest::ListTree(folder / L"temp\\").empty());
}

// The wizard window a process shows, or null.
HWND WizardOf(DWORD process) {
  struct Search {
    DWORD process;
    HWND found;
  } search = {process, nullptr};
  ::EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* wanted = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        wchar_t name[64] = {};
        ::GetClassNameW(window, name, 64);
        if (owner != wanted->process || ::wcscmp(name, L"VEROZO_SETUP_WND") != 0) return TRUE;
        wanted->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A copy of the built setup, or another program of the tests, run as a process of its own, in its
// folder. Closed through its wizard when the holder goes, or ended when it has none.
class StartedSetup {
 public:
  StartedSetup() {}
  StartedSetup(const StartedSetup&) = delete;
  StartedSetup& operator=(const StartedSetup&) = delete;
  ~StartedSetup() { End(); }

  bool Start(const std::wstring& path, const std::wstring& folder) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    std::wstring command = L"\"" + path + L"\"";
    return ::CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                            &startup, &started_) != FALSE;
  }
  HANDLE Process() const { return started_.hProcess; }
  // The wizard window once it exists; null when the process ended first or the outer bound passed.
  HWND Wizard() {
    const DWORD start = ::GetTickCount();
    while (started_.hProcess) {
      if ((wizard_ = WizardOf(started_.dwProcessId))) return wizard_;
      if (::GetTickCount() - start > kivtest::kEventWaitMs ||
          ::WaitForSingleObject(started_.hProcess, 50) == WAIT_OBJECT_0)
        break;
    }
    return nullptr;
  }
  // Closes the wizard as its close button does and waits for setup's end.
  void End() {
    if (!started_.hProcess) return;
    if (wizard_) ::PostMessageW(wizard_, WM_CLOSE, 0, 0);
    if (!wizard_ || ::WaitForSingleObject(started_.hProcess, kivtest::kEventWaitMs) != WAIT_OBJECT_0)
      ::TerminateProcess(started_.hProcess, 1);
    ::WaitForSingleObject(started_.hProcess, kivtest::kEventWaitMs);
    ::CloseHandle(started_.hThread);
    ::CloseHandle(started_.hProcess);
    started_ = {};
    wizard_ = nullptr;
  }

 private:
  PROCESS_INFORMATION started_ = {};
  HWND wizard_ = nullptr;
};

// Wine's choice for one program, by its file name, for as long as it lives: msimg32 from a file of
// that name before its own, the order Windows gives a DLL that is no known DLL of the system. Wine
// looks a program's overrides up in the registry as the program loads a DLL; WINEDLLOVERRIDES set
// in this process's environment does not reach a program this process starts.
class ScopedNativeMsimg32 {
 public:
  explicit ScopedNativeMsimg32(const std::wstring& program)
      : key_(L"Software\\Wine\\AppDefaults\\" + program) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, (key_ + L"\\DllOverrides").c_str(), 0, nullptr, 0, KEY_WRITE,
                          nullptr, &key, nullptr) != ERROR_SUCCESS)
      return;
    const wchar_t order[] = L"native,builtin";
    written_ = ::RegSetValueExW(key, L"msimg32", 0, REG_SZ, reinterpret_cast<const BYTE*>(order),
                                sizeof(order)) == ERROR_SUCCESS;
    ::RegCloseKey(key);
  }
  ~ScopedNativeMsimg32() { kivtest::DeleteKeyTree(HKEY_CURRENT_USER, key_.c_str()); }
  ScopedNativeMsimg32(const ScopedNativeMsimg32&) = delete;
  ScopedNativeMsimg32& operator=(const ScopedNativeMsimg32&) = delete;

  bool Written() const { return written_; }

 private:
  const std::wstring key_;
  bool written_ = false;
};

// A msimg32.dll that leaves a mark when it runs, put beside a copy of the built setup, with Wine
// told to prefer it for that program. First a program that loads msimg32 by its bare name runs
// under the same file name, started the same way from the same folder: its mark shows that a
// setup searching beside itself would run the plant. Then setup itself runs there and leaves none.
// The file name is the test's own, so that the override reaches no other program.
TEST(BuiltSetup, AMsimg32PlantedBesideSetupNeverRuns) {
  const std::wstring name = L"setup-beside-plant.exe";
  const std::wstring planted = setuptest::BuiltSetupFolder() + L"..\\tests\\planted\\";
  kivtest::ScratchFolder folder;
  const std::wstring program = folder / name;
  const std::wstring mark = folder / L"planted-ran";
  ASSERT_TRUE(::CopyFileW((planted + L"msimg32.dll").c_str(), (folder / L"msimg32.dll").c_str(), FALSE));
  const ScopedNativeMsimg32 native(name);
  ASSERT_TRUE(native.Written());

  ASSERT_TRUE(::CopyFileW((planted + L"loads-msimg32.exe").c_str(), program.c_str(), FALSE));
  {
    StartedSetup control;
    ASSERT_TRUE(control.Start(program, folder.Path()));
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(control.Process(), kivtest::kEventWaitMs));
    DWORD code = 1;
    EXPECT_TRUE(::GetExitCodeProcess(control.Process(), &code) && code == 0) << code;
  }
  ASSERT_TRUE(kivtest::PathExists(mark)) << "the control's load by bare name never ran the plant: the test "
                                            "cannot show what setup does";
  ASSERT_TRUE(::DeleteFileW(mark.c_str()));

  ASSERT_TRUE(::CopyFileW(BuiltSetup().c_str(), program.c_str(), FALSE));
  StartedSetup setup;
  ASSERT_TRUE(setup.Start(program, folder.Path()));
  // setup loads its DLLs before its window shows, and shows it before its message loop waits.
  ::WaitForInputIdle(setup.Process(), kivtest::kEventWaitMs);
  EXPECT_TRUE(setup.Wizard());
  EXPECT_FALSE(kivtest::PathExists(mark));
}

// The running setup holds the file it started from, found through its image's mapping: Windows'
// own calls can neither rename it away (which a running program's file otherwise allows) nor write
// it while the wizard shows. Once setup has ended, the file is free again.
TEST(BuiltSetup, TheRunningSetupsFileCanBeNeitherRenamedNorWritten) {
  kivtest::ScratchFolder folder;
  const std::wstring copy = folder / L"setup.exe";
  const std::wstring aside = copy + L".away";
  ASSERT_TRUE(::CopyFileW(BuiltSetup().c_str(), copy.c_str(), FALSE));
  StartedSetup setup;
  ASSERT_TRUE(setup.Start(copy, folder.Path()));
  // setup holds its file before it makes its window.
  EXPECT_TRUE(setup.Wizard());
  EXPECT_FALSE(::MoveFileExW(copy.c_str(), aside.c_str(), 0));
  EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), ::GetLastError());
  {
    CScopedFile file = {::CreateFileW(copy.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, 0, nullptr)};
    EXPECT_EQ(INVALID_HANDLE_VALUE, file.handle);
    EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), ::GetLastError());
  }
  setup.End();
  EXPECT_TRUE(::MoveFileExW(copy.c_str(), aside.c_str(), 0));
}

}  // namespace
