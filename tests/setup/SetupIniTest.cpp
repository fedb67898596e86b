#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "SetupTestSupport.h"
#include "kivlib/basic/ProgressUI.h"
#include "kivlib/basic/TextUI.h"
#include "kivlib/core/UserDataPath.h"

using setuptest::FolderExists;
using setuptest::MakeFolders;
using setuptest::Seams;

namespace {

// The real controls, with every text and bar value they are given written down.
class RecordingText : public KivLib::CTextUI {
 public:
  void SetText(const wchar_t* text) override {
    texts.push_back(text ? text : L"");
    CTextUI::SetText(text);
  }
  std::vector<std::wstring> texts;
};

class RecordingProgress : public KivLib::CProgressUI {
 public:
  RecordingProgress() {
    SetMinValue(0);
    SetMaxValue(100);
  }
  void SetCurValue(int value) override {
    CProgressUI::SetCurValue(value);
    values.push_back(GetCurValue());
  }
  std::vector<int> values;
};

// A frame whose progress controls write down what they are given; the controls outlive the frame
// that points at them.
struct StepsFrame {
  RecordingText text;
  RecordingProgress progress;
  setuptest::OpenFrame frame;
  StepsFrame() {
    frame.m_pProgress = &progress;
    frame.m_pProgressText = &text;
  }
};

std::wstring Wide(const std::string& text) {
  std::wstring wide(text.size() + 1, L'\0');
  const int length =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), &wide[0], int(wide.size()));
  wide.resize(length > 0 ? length : 0);
  return wide;
}

std::string Shipped() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  folder.erase(folder.find_last_of(L'\\') + 1);
  return kivtest::ReadBytes(folder + L"fixtures\\setup.ini");
}

// An item name as an archive stores it.
std::string Slashed(std::string name) {
  for (char& ch : name)
    if (ch == '\\') ch = '/';
  return name;
}

struct Case {
  const char* what;
  std::string ini;
  // Items of the payload beside setup.ini; archives are made from zips.
  std::map<std::string, std::string> files;
  std::map<std::string, std::vector<kivtest::ZipItem>> zips;
  // What the install folder holds before.
  std::map<std::string, std::string> before;
  int startValue;
  bool result;
  std::vector<std::wstring> texts;
  std::vector<int> values;
  // Relative to the install folder; "" for a path that must not exist. A leading "..\" leaves it.
  std::map<std::string, std::string> after;
};

class SetupIniTest : public testing::Test {
 protected:
  void SetUp() override {
    // As on XP: the settings go into the install folder, beside the files the cases look at.
    Seams().elevation = kNoElevationOnSystem;
    seams_.Install();
  }

  void Run(const Case& c) {
    const std::wstring temp = scratch_ / L"temp\\";
    const std::wstring install = scratch_ / L"inst dir\\";
    kivtest::RemoveTree(temp);
    kivtest::RemoveTree(install);
    ::DeleteFileW((scratch_ / L"outside.txt").c_str());
    ASSERT_TRUE(::CreateDirectoryW(temp.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(install.c_str(), nullptr));
    std::vector<kivtest::ZipItem> payload = {{"setup.ini", c.ini}};
    for (const auto& file : c.files) payload.push_back({Slashed(file.first), file.second});
    for (const auto& zip : c.zips)
      payload.push_back({zip.first, setuptest::ZipBytes(scratch_.Path(), zip.second)});
    for (const auto& file : damaged_)
      payload.push_back({Slashed(file.first), file.second, nullptr, false, 0});
    for (const auto& file : planted_) {
      MakeFolders(temp + Wide(file.first));
      ASSERT_TRUE(kivtest::WriteBytes(temp + Wide(file.first), file.second));
    }
    for (const auto& file : c.before) {
      const std::wstring path = install + Wide(file.first);
      MakeFolders(path);
      ASSERT_TRUE(kivtest::WriteBytes(path, file.second));
    }
    // Items of the install folder that are hard links to a file outside it.
    for (const std::string& name : hardLinked_) {
      const std::wstring path = install + Wide(name);
      MakeFolders(path);
      ASSERT_TRUE(::CreateHardLinkW(path.c_str(), (scratch_ / L"linked-target.txt").c_str(), nullptr))
          << name;
    }
    // Files another program keeps open, without sharing delete, while the steps run.
    struct Opened {
      std::vector<HANDLE> handles;
      ~Opened() {
        for (HANDLE handle : handles) ::CloseHandle(handle);
      }
    } opened;
    for (const std::string& name : held_) {
      const HANDLE handle = ::CreateFileW((install + Wide(name)).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(INVALID_HANDLE_VALUE, handle) << name;
      opened.handles.push_back(handle);
    }
    StepsFrame steps;
    setuptest::OpenFrame& frame = steps.frame;
    steps.progress.CProgressUI::SetCurValue(c.startValue);
    ASSERT_TRUE(frame.UseFolders(temp, install));
    std::string archive = setuptest::ZipBytes(scratch_.Path(), payload);
    for (const auto& file : damaged_) {
      const size_t at = archive.find(file.second);
      ASSERT_NE(std::string::npos, at) << file.first;
      archive[at + 1] ^= 0x20;
    }
    ASSERT_TRUE(frame.UsePayload(archive));

    EXPECT_EQ(c.result, frame.RunSetupIni()) << c.what;
    EXPECT_EQ(c.texts, steps.text.texts) << c.what;
    EXPECT_EQ(c.values, steps.progress.values) << c.what;
    for (const auto& file : c.after) {
      const std::wstring path = install + Wide(file.first);
      if (file.second.empty()) {
        EXPECT_FALSE(kivtest::PathExists(path)) << c.what << ": " << file.first;
      } else {
        EXPECT_EQ(file.second, kivtest::ReadBytes(path)) << c.what << ": " << file.first;
      }
    }
    EXPECT_TRUE(FolderExists(install)) << c.what;
  }

  kivtest::ScratchFolder scratch_;
  setuptest::ScopedSeams seams_;
  // Below the install folder; held open by Run.
  std::vector<std::string> held_;
  // Below the install folder; made hard links to scratch_\linked-target.txt by Run.
  std::vector<std::string> hardLinked_;
  // Written into the temporary folder by Run, as a user's program could after the unpacking.
  std::map<std::string, std::string> planted_;
  // Payload items stored as they are, with their second byte changed in the archive afterwards:
  // their bytes fail their check sum.
  std::map<std::string, std::string> damaged_;
};

TEST_F(SetupIniTest, SectionsRunInTheirOrderWithTheirTextsAndSteps) {
  const std::string shipped = Shipped();
  ASSERT_FALSE(shipped.empty());
  const Case cases[] = {
      {"the shipped file",
       shipped,
       {{"Quillmere.exe", "program"},
        {"ruzedor.dll", "library"},
        {"uninst.exe", "uninstaller"},
        {"calendar.ini", "[calendar]"},
        {"config.ini", "[app]"}},
       {{"calendar.zip", {{"calendar.kiv", "layout"}, {"clock/default/num.png", "png"}}},
        {"resource.zip", {{"main_frame.kiv", "frame"}}}},
       {{"data\\config.ini", "an older one"}},
       2,
       true,
       {L"准备复制文件...", L"正在复制文件:Quillmere.exe", L"正在复制文件:ruzedor.dll",
        L"正在复制文件:uninst.exe", L"正在解压缩文件:calendar.zip", L"正在解压缩文件:resource.zip",
        L"正在复制配置文件:data\\calendar.ini", L"正在复制配置文件:data\\config.ini", L"文件复制完成！"},
       {2, 3, 4, 4, 5, 6, 6, 7, 90},
       {{"Quillmere.exe", "program"},
        {"ruzedor.dll", "library"},
        {"uninst.exe", "uninstaller"},
        {"calendar\\calendar.kiv", "layout"},
        {"calendar\\clock\\default\\num.png", "png"},
        {"resource\\main_frame.kiv", "frame"},
        {"data\\calendar.ini", "[calendar]"},
        {"data\\config.ini", "[app]"}}},
      {"entries, keys and targets",
       "[copyfile]\r\na.txt=never.txt\r\n[CopyFile]\r\n=x\r\nno equals here\r\n a.txt = b.txt \r\n"
       "[UnzipFile]\r\ns.zip=.\\skins\r\nc.zip=\\calendar\r\n"
       "[DeleteFile]\r\nfile=old.txt\r\nDIR=oldfolder\r\nother=keep.txt\r\n",
       {{"a.txt", "a"}},
       {{"s.zip", {{"s1.txt", "s"}}}, {"c.zip", {{"c1.txt", "c"}}}},
       {{"old.txt", "old"}, {"oldfolder\\x.txt", "x"}, {"keep.txt", "keep"}},
       2,
       true,
       {L"准备复制文件...", L"正在复制文件:b.txt", L"正在解压缩文件:s.zip", L"正在解压缩文件:c.zip",
        L"正在删除文件:old.txt", L"正在删除文件夹:oldfolder", L"文件复制完成！"},
       {2, 2, 3, 3, 4, 5, 90},
       {{"b.txt", "a"},
        {"never.txt", ""},
        {"x", ""},
        {"s1.txt", "s"},
        {"skins", ""},
        {"calendar\\c1.txt", "c"},
        {"old.txt", ""},
        {"oldfolder", ""},
        {"keep.txt", "keep"}}},
      {"a missing archive stops the steps",
       "[CopyFile]\r\na.txt=a.txt\r\n[UnzipFile]\r\nx.zip=\\x\r\n[ConfigFile]\r\na.txt=data\\a.txt\r\n",
       {{"a.txt", "a"}},
       {},
       {},
       2,
       false,
       {L"准备复制文件...", L"正在复制文件:a.txt", L"正在解压缩文件:x.zip", L"解压缩文件 x.zip 时出现错误！"},
       {2},
       {{"a.txt", "a"}, {"data", ""}}},
      {"a long list stays at the end of the bar",
       "[CopyFile]\r\na.txt=1.txt\r\na.txt=2.txt\r\na.txt=3.txt\r\na.txt=4.txt\r\n",
       {{"a.txt", "a"}},
       {},
       {},
       98,
       true,
       {L"准备复制文件...", L"正在复制文件:1.txt", L"正在复制文件:2.txt", L"正在复制文件:3.txt",
        L"正在复制文件:4.txt", L"文件复制完成！"},
       {98, 99, 100, 100, 90},
       {{"4.txt", "a"}}},
      {"failed and refused copies fail their section after its last entry",
       "[CopyFile]\r\nmissing.txt=m.txt\r\na.txt=..\\outside.txt\r\na.txt=C:\\abs.txt\r\na.txt=\r\na.txt=."
       "\\\r\n"
       "..\\temp\\a.txt=up.txt\r\na.txt=ok.txt\r\n[DeleteFile]\r\ndir=sub\r\n",
       {{"a.txt", "a"}},
       {},
       // A copy whose item is missing leaves the file it would have replaced.
       {{"sub\\x.txt", "x"}, {"m.txt", "old"}},
       2,
       false,
       {L"准备复制文件...", L"正在复制文件:m.txt", L"正在复制文件:..\\outside.txt",
        L"正在复制文件:C:\\abs.txt", L"正在复制文件:", L"正在复制文件:.\\", L"正在复制文件:up.txt",
        L"正在复制文件:ok.txt", L"复制文件 m.txt 时出现错误！"},
       {2, 3, 4, 5, 6, 7, 8},
       {{"ok.txt", "a"}, {"m.txt", "old"}, {"..\\outside.txt", ""}, {"up.txt", ""}, {"sub\\x.txt", "x"}}},
      {"deletes never reach the install folder itself or above it",
       "[DeleteFile]\r\ndir=\r\nDIR=.\r\ndir=\\\r\ndir=..\r\nfile=..\\outside.txt\r\nfile=C:x.txt\r\ndir="
       "gone\r\n",
       {},
       {},
       {{"kept.txt", "kept"}, {"gone\\x.txt", "x"}, {"..\\outside.txt", "outside"}},
       2,
       false,
       {L"准备复制文件...", L"正在删除文件夹:", L"正在删除文件夹:.", L"正在删除文件夹:\\",
        L"正在删除文件夹:..", L"正在删除文件:..\\outside.txt", L"正在删除文件:C:x.txt",
        L"正在删除文件夹:gone", L"删除文件夹  时出现错误！"},
       {2, 3, 4, 5, 6, 7, 8},
       {{"kept.txt", "kept"}, {"gone", ""}, {"..\\outside.txt", "outside"}}},
      {"an archive item that cannot be written fails its section",
       "[UnzipFile]\r\nc.zip=\\calendar\r\n[ConfigFile]\r\nk.txt=k.txt\r\n",
       {{"k.txt", "k"}},
       {{"c.zip", {{"a.txt", "a"}, {"b.txt", "b"}}}},
       // A folder where the first item's file would go.
       {{"calendar\\a.txt\\blocker", "x"}},
       2,
       false,
       {L"准备复制文件...", L"正在解压缩文件:c.zip", L"解压缩文件 c.zip 时出现错误！"},
       {2, 3},
       {{"calendar\\b.txt", "b"}, {"k.txt", ""}}},
      {"an archive whose target leaves the install folder is not unzipped",
       "[UnzipFile]\r\ns.zip=..\\up\r\n",
       {},
       {{"s.zip", {{"s1.txt", "s"}}}},
       {},
       2,
       false,
       {L"准备复制文件...", L"正在解压缩文件:s.zip", L"解压缩文件 s.zip 时出现错误！"},
       {},
       {{"..\\up", ""}, {"s1.txt", ""}}},
  };
  for (const Case& c : cases) Run(c);
}

TEST_F(SetupIniTest, AMissingOrEmptyFileFailsWithItsText) {
  for (const char* content : {static_cast<const char*>(nullptr), ""}) {
    const std::wstring temp = scratch_ / L"empty\\";
    kivtest::RemoveTree(temp);
    ASSERT_TRUE(::CreateDirectoryW(temp.c_str(), nullptr));
    // A setup.ini in the temporary folder, the user's to write there, is not the payload's.
    ASSERT_TRUE(kivtest::WriteBytes(temp + L"setup.ini", "[DeleteFile]\r\nfile=x.txt\r\n"));
    std::vector<kivtest::ZipItem> payload = {{"other.txt", "o"}};
    if (content) payload.push_back({"setup.ini", content});
    StepsFrame steps;
    setuptest::OpenFrame& frame = steps.frame;
    ASSERT_TRUE(frame.UseFolders(temp, L""));
    ASSERT_TRUE(frame.UsePayload(setuptest::ZipBytes(scratch_.Path(), payload)));
    frame.m_strInstallFolder = (scratch_ / L"inst\\").c_str();
    EXPECT_FALSE(frame.RunSetupIni());
    const std::wstring expected = L"读取安装配置文件 setup.ini 时出现错误！";
    EXPECT_EQ(std::vector<std::wstring>{expected}, steps.text.texts);
    EXPECT_EQ(expected, std::wstring(frame.GetFailure().GetData()));
  }
}

// Wine reports no reparse points; the folder "linked" below the install folder stands for a
// junction a user planted there, and reports so through the handle the checks open on it.
std::vector<std::wstring> g_linked;
DWORD LinkedAttributes(HANDLE item, LPCWSTR path) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!::GetFileInformationByHandle(item, &information)) return INVALID_FILE_ATTRIBUTES;
  for (const std::wstring& linked : g_linked)
    if (_wcsicmp(path, linked.c_str()) == 0)
      return information.dwFileAttributes | FILE_ATTRIBUTE_REPARSE_POINT;
  return information.dwFileAttributes;
}

TEST_F(SetupIniTest, NothingIsWrittenOrDeletedThroughALink) {
  g_linked = {scratch_ / L"inst dir\\linked"};
  const tagFOLDERTREEFUNCS functions = {LinkedAttributes, nullptr, nullptr};
  SetFolderTreeFunctions(&functions);
  const Case cases[] = {
      {"a copy into it",
       "[CopyFile]\r\na.txt=linked\\a.txt\r\n",
       {{"a.txt", "a"}},
       {},
       {{"linked\\keep.txt", "keep"}},
       2,
       false,
       {L"准备复制文件...", L"正在复制文件:linked\\a.txt", L"复制文件 linked\\a.txt 时出现错误！"},
       {2},
       {{"linked\\a.txt", ""}, {"linked\\keep.txt", "keep"}}},
      {"an archive unzipped into it",
       "[UnzipFile]\r\nc.zip=\\linked\r\n",
       {},
       {{"c.zip", {{"c1.txt", "c"}}}},
       {{"linked\\keep.txt", "keep"}},
       2,
       false,
       {L"准备复制文件...", L"正在解压缩文件:c.zip", L"解压缩文件 c.zip 时出现错误！"},
       {},
       {{"linked\\c1.txt", ""}}},
      {"an archive item that names it",
       "[UnzipFile]\r\nc.zip=.\r\n",
       {},
       {{"c.zip", {{"linked/c1.txt", "c"}, {"c2.txt", "c"}}}},
       {{"linked\\keep.txt", "keep"}},
       2,
       false,
       {L"准备复制文件...", L"正在解压缩文件:c.zip", L"解压缩文件 c.zip 时出现错误！"},
       {2, 3},
       {{"linked\\c1.txt", ""}, {"c2.txt", "c"}}},
      {"a delete inside it",
       "[DeleteFile]\r\nfile=linked\\keep.txt\r\ndir=linked\\sub\r\n",
       {},
       {},
       {{"linked\\keep.txt", "keep"}, {"linked\\sub\\x.txt", "x"}},
       2,
       false,
       {L"准备复制文件...", L"正在删除文件:linked\\keep.txt", L"正在删除文件夹:linked\\sub",
        L"删除文件 linked\\keep.txt 时出现错误！"},
       {2, 3},
       {{"linked\\keep.txt", "keep"}, {"linked\\sub\\x.txt", "x"}}},
  };
  for (const Case& c : cases) Run(c);
  SetFolderTreeFunctions(nullptr);
}

// The temporary folder lies in the user's TEMP, on a volume they choose, where no access list
// may keep their programs out: whatever stands there under an item's name after the unpacking, a
// link or bytes of their own, is never read. setup.ini and every source come from the payload.
TEST_F(SetupIniTest, NothingIsReadBackFromTheTemporaryFolder) {
  g_linked = {scratch_ / L"temp\\linked.txt", scratch_ / L"temp\\linkedfolder"};
  const tagFOLDERTREEFUNCS functions = {LinkedAttributes, nullptr, nullptr};
  SetFolderTreeFunctions(&functions);
  planted_ = {
      {"setup.ini", "[CopyFile]\r\nplanted.dll=version.dll\r\nok.txt=ok.txt\r\n"},
      {"planted.dll", "planted"},
      {"linked.txt", "theirs"},
      {"linkedfolder\\b.txt", "theirs"},
      {"ok.txt", "theirs"},
      {"c.zip", setuptest::ZipBytes(scratch_.Path(), {{"c1.txt", "theirs"}, {"version.dll", "planted"}})}};
  Run({"items the temporary folder holds too",
       "[CopyFile]\r\nlinked.txt=a.txt\r\nlinkedfolder\\b.txt=b.txt\r\nok.txt=ok.txt\r\n"
       "[UnzipFile]\r\nc.zip=\\c\r\n",
       {{"linked.txt", "a"}, {"linkedfolder\\b.txt", "b"}, {"ok.txt", "ok"}},
       {{"c.zip", {{"c1.txt", "ours"}}}},
       {},
       2,
       true,
       {L"准备复制文件...", L"正在复制文件:a.txt", L"正在复制文件:b.txt", L"正在复制文件:ok.txt",
        L"正在解压缩文件:c.zip", L"文件复制完成！"},
       {2, 3, 4, 4, 90},
       {{"a.txt", "a"},
        {"b.txt", "b"},
        {"ok.txt", "ok"},
        {"c\\c1.txt", "ours"},
        {"version.dll", ""},
        {"c\\version.dll", ""}}});
  SetFolderTreeFunctions(nullptr);
}

TEST_F(SetupIniTest, ADeleteFailsUnlessItsItemIsGone) {
  held_ = {"held.txt", "heldfolder\\inner.txt"};
  const std::string never = "file=never.txt\r\ndir=neverdir\r\ndir=missing\\deeper\r\n";
  const Case cases[] = {
      {"a file another program holds open",
       "[DeleteFile]\r\nfile=held.txt\r\nfile=gone.txt\r\n" + never,
       {},
       {},
       {{"held.txt", "h"}, {"heldfolder\\inner.txt", "i"}, {"gone.txt", "g"}},
       2,
       false,
       {L"准备复制文件...", L"正在删除文件:held.txt", L"正在删除文件:gone.txt", L"正在删除文件:never.txt",
        L"正在删除文件夹:neverdir", L"正在删除文件夹:missing\\deeper", L"删除文件 held.txt 时出现错误！"},
       {2, 3, 4, 5, 6},
       {{"held.txt", "h"}, {"gone.txt", ""}}},
      {"a folder that keeps a file another program holds open",
       "[DeleteFile]\r\ndir=heldfolder\r\n",
       {},
       {},
       {{"held.txt", "h"}, {"heldfolder\\inner.txt", "i"}, {"heldfolder\\other.txt", "o"}},
       2,
       false,
       {L"准备复制文件...", L"正在删除文件夹:heldfolder", L"删除文件夹 heldfolder 时出现错误！"},
       {2},
       {{"heldfolder\\inner.txt", "i"}, {"heldfolder\\other.txt", ""}}},
      {"items that were never there",
       "[DeleteFile]\r\n" + never,
       {},
       {},
       {{"held.txt", "h"}, {"heldfolder\\inner.txt", "i"}},
       2,
       true,
       {L"准备复制文件...", L"正在删除文件:never.txt", L"正在删除文件夹:neverdir",
        L"正在删除文件夹:missing\\deeper", L"文件复制完成！"},
       {2, 3, 4, 90},
       {}},
  };
  for (const Case& c : cases) Run(c);
}

TEST_F(SetupIniTest, SettingsAreNotWrittenThroughALinkAboveTheSettingsFolder) {
  // The install folder lies on the system drive, beside the stand-in local application data.
  Seams().elevation = kRunsElevated;
  Seams().localAppDataSet = true;
  Seams().localAppData = scratch_ / L"appdata";
  seams_.Install();
  const std::wstring user = scratch_ / L"appdata\\VEROZO\\Quillmere\\";
  const tagFOLDERTREEFUNCS functions = {LinkedAttributes, nullptr, nullptr};
  SetFolderTreeFunctions(&functions);
  const std::string ini = "[ConfigFile]\r\nk.txt=data\\k.txt\r\n";
  const std::vector<std::wstring> refused = {L"准备复制文件...", L"正在复制配置文件:data\\k.txt",
                                             L"复制文件 data\\k.txt 时出现错误！"};
  const std::vector<std::wstring> copied = {L"准备复制文件...", L"正在复制配置文件:data\\k.txt",
                                            L"文件复制完成！"};
  struct LinkCase {
    const char* what;
    // The part of the per-user folder a user made a junction of, when any.
    const wchar_t* linked;
  };
  for (const LinkCase& link : {LinkCase{"VEROZO", L"VEROZO"}, LinkCase{"Quillmere", L"VEROZO\\Quillmere"},
                               LinkCase{"no link", nullptr}}) {
    kivtest::RemoveTree(scratch_ / L"appdata\\");
    ASSERT_TRUE(MakeFolders(user));
    g_linked.clear();
    if (link.linked) g_linked.push_back(scratch_ / L"appdata\\" + link.linked);
    const Case c = {link.what,
                    ini,
                    {{"k.txt", "k"}},
                    {},
                    {},
                    2,
                    !link.linked,
                    link.linked ? refused : copied,
                    link.linked ? std::vector<int>{2} : std::vector<int>{2, 90},
                    {{"data\\k.txt", ""}}};
    Run(c);
    if (link.linked) {
      EXPECT_FALSE(kivtest::PathExists(user + L"data")) << link.what;
    } else {
      EXPECT_EQ("k", kivtest::ReadBytes(user + L"data\\k.txt")) << link.what;
    }
  }
  SetFolderTreeFunctions(nullptr);
}

TEST_F(SetupIniTest, AFolderSwappedAfterItsCheckIsNotWrittenOrDeletedThrough) {
  const tagFOLDERTREEFUNCS functions = {setuptest::SwapOnCheck, nullptr, nullptr};
  SetFolderTreeFunctions(&functions);
  struct SwapCase {
    const wchar_t* swapped;
    Case c;
  };
  const SwapCase cases[] = {
      {L"resource",
       {"an archive unpacked into a checked folder",
        "[UnzipFile]\r\nc.zip=\\resource\r\n",
        {},
        {{"c.zip", {{"c1.txt", "c"}, {"skin/c2.txt", "c"}}}},
        {{"resource\\marker.txt", "m"}},
        2,
        true,
        {L"准备复制文件...", L"正在解压缩文件:c.zip", L"文件复制完成！"},
        {2, 3, 90},
        {{"resource\\marker.txt", "m"},
         {"resource\\c1.txt", "c"},
         {"resource\\skin\\c2.txt", "c"},
         {"resource.away", ""}}}},
      {L"data",
       {"a file copied into a checked folder",
        "[CopyFile]\r\na.txt=data\\a.txt\r\n",
        {{"a.txt", "a"}},
        {},
        {{"data\\marker.txt", "m"}},
        2,
        true,
        {L"准备复制文件...", L"正在复制文件:data\\a.txt", L"文件复制完成！"},
        {2, 90},
        {{"data\\marker.txt", "m"}, {"data\\a.txt", "a"}, {"data.away", ""}}}},
      {L"sub",
       {"a folder deleted inside a checked folder",
        "[DeleteFile]\r\ndir=sub\\inner\r\n",
        {},
        {},
        {{"sub\\keep.txt", "keep"}, {"sub\\inner\\x.txt", "x"}},
        2,
        true,
        {L"准备复制文件...", L"正在删除文件夹:sub\\inner", L"文件复制完成！"},
        {2, 90},
        {{"sub\\keep.txt", "keep"}, {"sub\\inner", ""}, {"sub.away", ""}}}},
  };
  for (const SwapCase& swap : cases) {
    setuptest::Swapped() = scratch_ / L"inst dir\\" + swap.swapped;
    Run(swap.c);
  }
  setuptest::Swapped().clear();
  SetFolderTreeFunctions(nullptr);
}

// A hard link is no reparse point: a write that opened an existing item would rewrite the file it
// shares its data with. Each written file is made new and put in place of the old name.
TEST_F(SetupIniTest, NothingIsWrittenThroughAHardLink) {
  hardLinked_ = {"Quillmere.exe", "calendar\\c1.txt", "calendar\\skin\\c2.txt"};
  ASSERT_TRUE(kivtest::WriteBytes(scratch_ / L"linked-target.txt", "the user's file"));
  Run({"a copy and an unzip over hard links",
       "[CopyFile]\r\nQuillmere.exe=Quillmere.exe\r\n[UnzipFile]\r\nc.zip=\\calendar\r\n",
       {{"Quillmere.exe", "program"}},
       {{"c.zip", {{"c1.txt", "c1"}, {"skin/c2.txt", "c2"}}}},
       {},
       2,
       true,
       {L"准备复制文件...", L"正在复制文件:Quillmere.exe", L"正在解压缩文件:c.zip", L"文件复制完成！"},
       {2, 2, 3, 90},
       {{"Quillmere.exe", "program"}, {"calendar\\c1.txt", "c1"}, {"calendar\\skin\\c2.txt", "c2"}}});
  EXPECT_EQ("the user's file", kivtest::ReadBytes(scratch_ / L"linked-target.txt"));
  // Nothing of the writes is left under names of their own.
  EXPECT_EQ((std::vector<std::wstring>{L"Quillmere.exe", L"calendar", L"calendar\\c1.txt", L"calendar\\skin",
                                       L"calendar\\skin\\c2.txt"}),
            kivtest::ListTree(scratch_ / L"inst dir\\"));
}

// The temporary folder's name leads through the user's own temporary folder, which they can rename
// (or repoint, were it a junction) to put a look-alike folder there: setup.ini and every source
// still come from the payload setup checked.
TEST_F(SetupIniTest, ALookAlikeTemporaryFolderIsNeverRead) {
  const std::wstring base = scratch_ / L"usertemp\\";
  const std::wstring temp = base + L"quillmere~tmp~1\\";
  const std::wstring install = scratch_ / L"inst dir\\";
  ASSERT_TRUE(MakeFolders(temp));
  ASSERT_TRUE(MakeFolders(install));
  const auto items = [&](const std::string& whose) {
    return std::vector<kivtest::ZipItem>{
        {"setup.ini", "[CopyFile]\r\na.txt=" + whose + ".txt\r\n[UnzipFile]\r\nc.zip=\\c\r\n"},
        {"a.txt", whose},
        {"c.zip", setuptest::ZipBytes(scratch_.Path(), {{"c1.txt", whose}})}};
  };
  const auto fill = [&](const std::string& whose) {
    for (const kivtest::ZipItem& item : items(whose))
      ASSERT_TRUE(kivtest::WriteBytes(temp + Wide(item.name), item.data));
  };
  fill("ours");
  StepsFrame steps;
  setuptest::OpenFrame& frame = steps.frame;
  ASSERT_TRUE(frame.UseFolders(temp, install));
  ASSERT_TRUE(frame.UsePayload(setuptest::ZipBytes(scratch_.Path(), items("ours"))));
  const std::wstring bare = base.substr(0, base.size() - 1);
  ASSERT_TRUE(::MoveFileW(bare.c_str(), (bare + L".away").c_str()));
  ASSERT_TRUE(MakeFolders(temp));
  fill("theirs");
  EXPECT_TRUE(frame.RunSetupIni());
  EXPECT_EQ("ours", kivtest::ReadBytes(install + L"ours.txt"));
  EXPECT_EQ("ours", kivtest::ReadBytes(install + L"c\\c1.txt"));
  EXPECT_FALSE(kivtest::PathExists(install + L"theirs.txt"));
}

// The settings folder is held from the user's profile folder down, and written through those
// handles. Were a folder above it moved (or one of its parts made a junction where it stands)
// after the check, the write must not land in the folder its name now leads to. Wine renames a
// folder above held ones, which stands for the junction here; it cannot rename through a handle
// whose folder was moved, so the settings fail there, and the look-alike gets nothing.
TEST_F(SetupIniTest, SettingsGoOnlyWhereTheirFoldersWereChecked) {
  Seams().elevation = kRunsElevated;
  Seams().profileSet = true;
  Seams().profile = scratch_ / L"home\\me";
  Seams().localAppDataSet = true;
  Seams().localAppData = scratch_ / L"home\\me\\AppData\\Local";
  seams_.Install();
  const std::wstring user = scratch_ / L"home\\me\\AppData\\Local\\VEROZO\\Quillmere\\";
  ASSERT_TRUE(MakeFolders(user + L"data\\"));
  // The move happens during the check of the data folder, once everything above it is held.
  const std::wstring home = scratch_ / L"home";
  struct Mover {
    static DWORD OnCheck(HANDLE item, LPCWSTR path) {
      if (!Target().empty() && std::wstring(path).find(L"\\data") != std::wstring::npos) {
        if (::MoveFileW(Target().c_str(), (Target() + L".away").c_str()))
          MakeFolders(Target() + L"\\me\\AppData\\Local\\VEROZO\\Quillmere\\data\\");
        Target().clear();
      }
      BY_HANDLE_FILE_INFORMATION information;
      return ::GetFileInformationByHandle(item, &information) ? information.dwFileAttributes
                                                              : INVALID_FILE_ATTRIBUTES;
    }
    static std::wstring& Target() {
      static std::wstring target;
      return target;
    }
  };
  Mover::Target() = home;
  const tagFOLDERTREEFUNCS functions = {Mover::OnCheck, nullptr, nullptr};
  SetFolderTreeFunctions(&functions);
  const std::wstring temp = scratch_ / L"temp\\";
  ASSERT_TRUE(MakeFolders(temp));
  ASSERT_TRUE(kivtest::WriteBytes(temp + L"setup.ini", "[ConfigFile]\r\nk.txt=data\\k.txt\r\n"));
  ASSERT_TRUE(kivtest::WriteBytes(temp + L"k.txt", "k"));
  wchar_t system[MAX_PATH] = {};
  ::GetSystemDirectoryW(system, MAX_PATH);
  {
    StepsFrame steps;
    setuptest::OpenFrame& frame = steps.frame;
    ASSERT_TRUE(frame.UseFolders(temp, L""));
    ASSERT_TRUE(frame.UsePayload(setuptest::ZipBytes(
        scratch_.Path(), {{"setup.ini", "[ConfigFile]\r\nk.txt=data\\k.txt\r\n"}, {"k.txt", "k"}})));
    frame.m_strInstallFolder = (std::wstring(1, system[0]) + L":\\Apps\\Q\\").c_str();
    frame.RunSetupIni();
  }
  SetFolderTreeFunctions(nullptr);
  EXPECT_TRUE(Mover::Target().empty()) << "the data folder was never checked";
  EXPECT_TRUE(kivtest::PathExists(home + L".away")) << "nothing stood for the junction";
  EXPECT_TRUE(FolderExists(user + L"data"));
  EXPECT_FALSE(kivtest::PathExists(user + L"data\\k.txt"));
}

// The local application data folder comes from the user's shell folders, which they can point
// anywhere: outside their profile folder, [ConfigFile] fails with its box and writes nothing.
TEST_F(SetupIniTest, SettingsStayInsideTheUsersProfileFolder) {
  Seams().elevation = kRunsElevated;
  Seams().profileSet = true;
  Seams().profile = scratch_ / L"home\\me";
  Seams().localAppDataSet = true;
  Seams().localAppData = scratch_ / L"elsewhere\\Local";
  seams_.Install();
  ASSERT_TRUE(MakeFolders(scratch_ / L"home\\me\\"));
  ASSERT_TRUE(MakeFolders(scratch_ / L"elsewhere\\Local\\"));
  Run({"settings outside the profile folder",
       "[ConfigFile]\r\nk.txt=data\\k.txt\r\n",
       {{"k.txt", "k"}},
       {},
       {},
       2,
       false,
       {L"准备复制文件...", L"正在复制配置文件:data\\k.txt", L"复制文件 data\\k.txt 时出现错误！"},
       {2},
       {{"data\\k.txt", ""}}});
  EXPECT_FALSE(kivtest::PathExists(scratch_ / L"elsewhere\\Local\\VEROZO"));
}

// Where the settings go is for setup's token to say as well, whatever version Windows answers: the
// per-user folder on a system that knows elevation (the program looks there from Vista on), the
// install folder on one that does not.
TEST_F(SetupIniTest, TheTokenNotTheVersionDecidesWhereTheSettingsGo) {
  wchar_t system[MAX_PATH] = {};
  ::GetSystemDirectoryW(system, MAX_PATH);
  ASSERT_EQ(towlower(system[0]), towlower(scratch_.Path()[0])) << "the install folder on the system drive";
  Seams().profileSet = true;
  Seams().profile = scratch_ / L"home\\me";
  Seams().localAppDataSet = true;
  Seams().localAppData = scratch_ / L"home\\me\\AppData\\Local";
  ASSERT_TRUE(MakeFolders(Seams().localAppData + L"\\"));
  const std::wstring user = Seams().localAppData + L"\\VEROZO\\Quillmere\\";
  const std::wstring install = scratch_ / L"inst dir\\";
  const std::wstring temp = scratch_ / L"temp\\";
  ASSERT_TRUE(MakeFolders(install));
  struct Case {
    const char* what;
    int vista;
    SetupElevation elevation;
    bool perUser;
  };
  const Case cases[] = {
      {"elevated, the version says XP", 0, kRunsElevated, true},
      {"unelevated, the version says XP", 0, kRunsUnelevated, true},
      {"a system without elevation, the version says Vista", 1, kNoElevationOnSystem, false},
  };
  for (const Case& c : cases) {
    kivtest::RemoveTree(Seams().localAppData + L"\\VEROZO\\");
    kivtest::RemoveTree(install + L"data\\");
    // The frame removes the folder it was given when it goes.
    ASSERT_TRUE(MakeFolders(temp));
    Seams().vistaOrLater = c.vista;
    Seams().elevation = c.elevation;
    seams_.Install();
    StepsFrame steps;
    setuptest::OpenFrame& frame = steps.frame;
    ASSERT_TRUE(frame.UseFolders(temp, install)) << c.what;
    ASSERT_TRUE(frame.UsePayload(setuptest::ZipBytes(
        scratch_.Path(), {{"setup.ini", "[ConfigFile]\r\nk.txt=data\\k.txt\r\n"}, {"k.txt", "k"}})))
        << c.what;
    EXPECT_TRUE(frame.RunSetupIni()) << c.what;
    EXPECT_EQ(c.perUser ? "k" : "<missing>", kivtest::ReadBytes(user + L"data\\k.txt")) << c.what;
    EXPECT_EQ(c.perUser ? "<missing>" : "k", kivtest::ReadBytes(install + L"data\\k.txt")) << c.what;
  }
}

// [ConfigFile] writes into the per-user folder on Vista and later when the install folder lies on
// the system drive, else into the install folder; where the program looks first and no per-user
// folder can be had, it fails with its box, and the per-user folder is made only when it is used.
TEST_F(SetupIniTest, SettingsGoPerUserOnVistaOnTheSystemDriveElseIntoTheInstallFolder) {
  const std::wstring appData = scratch_ / L"AppData\\Local";
  ASSERT_TRUE(MakeFolders(appData + L"\\"));
  const std::wstring user = appData + L"\\VEROZO\\Quillmere\\";
  ASSERT_TRUE(MakeFolders(scratch_ / L"AppData\\File\\"));
  ASSERT_TRUE(kivtest::WriteBytes(scratch_ / L"AppData\\File\\VEROZO", "a file for a part"));
  struct Row {
    const char* what;
    int vista;
    std::wstring localAppData;
    // Where the settings file lands: the per-user folder, the install folder, or nowhere.
    bool perUser;
    bool inInstallFolder;
  };
  const Row rows[] = {
      {"Vista, system drive", 1, appData, true, false},
      {"Vista, system drive, the folder given with its backslash", 1, appData + L"\\", true, false},
      {"XP", 0, appData, false, true},
      {"Vista, no local application data folder", 1, scratch_ / L"missing", false, false},
      {"Vista, a file for a part of the per-user folder", 1, scratch_ / L"AppData\\File", false, false},
      {"Vista, the shell gives no local application data folder", 1, L"", false, false},
  };
  const std::vector<std::wstring> written = {L"准备复制文件...", L"正在复制配置文件:data\\k.txt",
                                             L"文件复制完成！"};
  const std::vector<std::wstring> failed = {L"准备复制文件...", L"正在复制配置文件:data\\k.txt",
                                            L"复制文件 data\\k.txt 时出现错误！"};
  for (const Row& r : rows) {
    kivtest::RemoveTree(user);
    Seams().elevation = r.vista ? kRunsElevated : kNoElevationOnSystem;
    Seams().localAppDataSet = true;
    Seams().localAppData = r.localAppData;
    seams_.Install();
    const bool ok = r.perUser || r.inInstallFolder;
    Run({r.what,
         "[ConfigFile]\r\nk.txt=data\\k.txt\r\n",
         {{"k.txt", "k"}},
         {},
         {},
         2,
         ok,
         ok ? written : failed,
         ok ? std::vector<int>{2, 90} : std::vector<int>{2},
         {{"data\\k.txt", r.inInstallFolder ? "k" : ""}}});
    if (r.perUser) {
      EXPECT_EQ("k", kivtest::ReadBytes(user + L"data\\k.txt")) << r.what;
    }
    EXPECT_EQ(r.perUser, FolderExists(user)) << r.what;
  }
  EXPECT_FALSE(kivtest::PathExists(scratch_ / L"missing"));
}

// A ZIP archive whose end record claims far more items than its directory holds.
std::string ClaimingItems(std::string zip, uint16_t claimed) {
  // No comment: the end record is the last 22 bytes; both of its counts are set.
  const size_t end = zip.size() - 22;
  for (size_t at : {end + 8, end + 10}) {
    zip[at] = char(claimed & 0xFF);
    zip[at + 1] = char(claimed >> 8);
  }
  return zip;
}

// [UnzipFile] walks an archive's items to the end of its directory: a count in its end record
// that the archive's bytes cannot hold neither keeps setup busy nor fails the step.
TEST_F(SetupIniTest, AnArchiveEndsAtItsLastItemWhateverItsEndRecordClaims) {
  const std::string claiming =
      ClaimingItems(setuptest::ZipBytes(scratch_.Path(), {{"c1.txt", "one"}, {"sub/c2.txt", "two"}}), 0xFFFE);
  Run({"an end record that claims 65534 items",
       "[UnzipFile]\r\nc.zip=\\c\r\n",
       {{"c.zip", claiming}},
       {},
       {},
       2,
       true,
       {L"准备复制文件...", L"正在解压缩文件:c.zip", L"文件复制完成！"},
       {2, 3, 90},
       {{"c\\c1.txt", "one"}, {"c\\sub\\c2.txt", "two"}}});
}

// Written through the file seam: a write of exactly these bytes fails, as on a full disk.
std::string g_unwritable;
BOOL WINAPI FailingWrite(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) {
  if (size == g_unwritable.size() && ::memcmp(data, g_unwritable.data(), size) == 0) {
    if (written) *written = 0;
    return FALSE;
  }
  return ::WriteFile(file, data, size, written, overlapped);
}

// An item is written only when every byte of it arrived and its check sum held, and one that is
// not written fails its step: a copy or an unzip never passes for done with an item missing.
TEST_F(SetupIniTest, AnItemThatFailsItsCheckOrItsWriteFailsItsStep) {
  std::string inner = setuptest::ZipBytes(
      scratch_.Path(), {{"c1.txt", "inner bytes to damage", nullptr, false, 0}, {"c2.txt", "fine"}});
  inner[inner.find("inner bytes to damage") + 1] ^= 0x20;
  struct Damage {
    Case run;
    std::map<std::string, std::string> damaged;
    std::string unwritable;
  };
  const Damage cases[] = {
      {{"a copied item whose bytes fail their check",
        "[CopyFile]\r\nd.txt=d.txt\r\nok.txt=ok.txt\r\n",
        {{"ok.txt", "ok"}},
        {},
        {},
        2,
        false,
        {L"准备复制文件...", L"正在复制文件:d.txt", L"正在复制文件:ok.txt", L"复制文件 d.txt 时出现错误！"},
        {2, 3},
        {{"d.txt", ""}, {"ok.txt", "ok"}}},
       {{"d.txt", "payload bytes to damage"}},
       ""},
      {{"an unzipped item whose bytes fail their check",
        "[UnzipFile]\r\nc.zip=\\c\r\n",
        {{"c.zip", inner}},
        {},
        {},
        2,
        false,
        {L"准备复制文件...", L"正在解压缩文件:c.zip", L"解压缩文件 c.zip 时出现错误！"},
        {2, 3},
        {{"c\\c1.txt", ""}, {"c\\c2.txt", "fine"}}},
       {},
       ""},
      {{"a copied item whose write fails",
        "[CopyFile]\r\nw.txt=w.txt\r\nok.txt=ok.txt\r\n",
        {{"w.txt", "unwritable bytes"}, {"ok.txt", "ok"}},
        {},
        {},
        2,
        false,
        {L"准备复制文件...", L"正在复制文件:w.txt", L"正在复制文件:ok.txt", L"复制文件 w.txt 时出现错误！"},
        {2, 3},
        {{"w.txt", ""}, {"ok.txt", "ok"}}},
       {},
       "unwritable bytes"},
      {{"an unzipped item whose write fails",
        "[UnzipFile]\r\nc.zip=\\c\r\n",
        {},
        {{"c.zip", {{"c1.txt", "unwritable bytes"}, {"c2.txt", "fine"}}}},
        {},
        2,
        false,
        {L"准备复制文件...", L"正在解压缩文件:c.zip", L"解压缩文件 c.zip 时出现错误！"},
        {2, 3},
        {{"c\\c1.txt", ""}, {"c\\c2.txt", "fine"}}},
       {},
       "unwritable bytes"},
  };
  for (const Damage& c : cases) {
    damaged_ = c.damaged;
    g_unwritable = c.unwritable;
    const KivLib::WriteFileFunc before =
        KivLib::SetFileWriteFunc(c.unwritable.empty() ? nullptr : FailingWrite);
    Run(c.run);
    KivLib::SetFileWriteFunc(before);
  }
  damaged_.clear();
}

}  // namespace
