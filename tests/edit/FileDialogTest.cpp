// The file picker's dialogs under Wine: a helper thread is handed the dialog as it becomes active,
// types into its file-name field and presses OK or Cancel, while the picker waits in the modal loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include <ole2.h>
#include <shlobj.h>

#include "core/ResourceTestSupport.h"
#include "kivlib/edit/EditBoxUI.h"
#include "kivlib/edit/FileUI.h"
#include "support/DialogWatch.h"
#include "support/EventWait.h"
#include "support/TestText.h"

using namespace KivLib;
using kivtest::Text;

namespace {

// Answers the next dialog that this thread opens as a user would: picks the folder (folder
// dialog), types the text into the file-name field and presses the button. A hook on this thread
// hands the dialog over as it becomes active; nothing is typed before the dialog's thread has
// answered a sent message, so the dialog has finished making itself and waits in its own loop.
// Made on the thread that then opens the dialog. Given the name of a folder, the folder dialog
// must show that folder selected before anything is picked: the owner's preselection.
class DialogAnswer {
 public:
  DialogAnswer(std::wstring typed, int button, std::wstring preselected = L"")
      : typed_(std::move(typed)),
        button_(button),
        preselected_(std::move(preselected)),
        shown_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        watch_([this](HWND dialog) {
          dialog_ = dialog;
          ::SetEvent(shown_);
        }) {
    thread_ = std::thread([this] { Run(); });
  }
  ~DialogAnswer() {
    thread_.join();
    ::CloseHandle(shown_);
    EXPECT_TRUE(watch_.Hooked());
    EXPECT_TRUE(answered_) << "no dialog came";
    EXPECT_TRUE(held_) << "the field did not take the typed text";
    EXPECT_TRUE(selected_) << "the folder dialog did not select the folder";
    EXPECT_EQ(preselected_, shownFirst_) << "the folder the dialog showed selected before the pick";
  }

 private:
  void Run() {
    if (::WaitForSingleObject(shown_, kivtest::kEventWaitMs) != WAIT_OBJECT_0) return;
    const HWND dialog = dialog_;
    // Visible comes before the dialog is done with its set-up; a sent message is handled only
    // once the dialog's thread looks for messages again.
    ::SendMessageW(dialog, WM_NULL, 0, 0);
    HWND field = ::GetDlgItem(dialog, 0x47C);
    if (!field) field = ::GetDlgItem(dialog, 0x480);
    if (!field) {
      // The folder dialog: its only edit is its own and shows the name of the folder selected in
      // its tree. Wine's answers that folder, not the text of the field; so the folder is
      // selected as the user would, with the dialog's own message, and also typed.
      field = ::FindWindowExW(dialog, nullptr, L"Edit", nullptr);
      if (!preselected_.empty()) {
        // The owner selects its start folder while the dialog sets itself up.
        for (const DWORD begin = ::GetTickCount();
             FieldText(field) != preselected_ && ::GetTickCount() - begin < kivtest::kEventWaitMs;)
          ::Sleep(20);
        shownFirst_ = FieldText(field);
      }
      if (!typed_.empty()) {
        selected_ = false;
        ::SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(typed_.c_str()));
        selected_ = FieldText(field) == typed_.substr(typed_.find_last_of(L'\\') + 1);
      }
    }
    if (!typed_.empty()) {
      ::SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed_.c_str()));
      held_ = FieldText(field) == typed_;
    } else {
      held_ = true;
    }
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button_, BN_CLICKED), 0);
    answered_ = true;
  }
  static std::wstring FieldText(HWND field) {
    wchar_t text[MAX_PATH * 2] = {};
    ::GetWindowTextW(field, text, MAX_PATH * 2);
    return text;
  }
  std::wstring typed_;
  int button_;
  std::wstring preselected_;
  std::wstring shownFirst_;
  std::atomic<bool> answered_{false};
  std::atomic<bool> held_{false};
  // Only the folder dialog has a folder to select.
  std::atomic<bool> selected_{true};
  HANDLE shown_;
  std::atomic<HWND> dialog_{nullptr};
  kivtest::DialogWatch watch_;
  std::thread thread_;
};

std::vector<UINT> g_codes;
bool RecordCode(void* notify) {
  const UINT code = static_cast<tagUINOTIFY*>(notify)->code;
  if (code == UINOTIFY_FILEDIALOGOPENING || code == UINOTIFY_FILECHOSEN) g_codes.push_back(code);
  return false;
}

struct FileDialogs : ::testing::Test {
  void SetUp() override {
    g_codes.clear();
    file.OnUINotify += RecordCode;
    for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt"}) kivtest::WriteBytes(folder / name, "x");
    file.SetDialogInitPath(folder.Path().c_str());
  }
  void TearDown() override { file.OnUINotify -= RecordCode; }
  kivtest::ScratchFolder folder;
  CFileUI file;
};

TEST_F(FileDialogs, OkPutsThePathInTheBox) {
  {
    DialogAnswer answer(folder / L"b.txt", IDOK);
    EXPECT_TRUE(file.OpenSelectDialog());
  }
  EXPECT_EQ(g_codes, (std::vector<UINT>{800, 802}));
  EXPECT_EQ(Text(file.GetText()), folder / L"b.txt");
}

TEST_F(FileDialogs, CancelSendsOnlyTheOpening) {
  file.SetText(L"kept");
  {
    DialogAnswer answer(L"", IDCANCEL);
    file.OpenSelectDialog();
  }
  EXPECT_EQ(g_codes, (std::vector<UINT>{800}));
  EXPECT_EQ(Text(file.GetText()), L"kept");
}

TEST_F(FileDialogs, SeveralFilesGoToTheList) {
  file.EnableMultiSelect(true);
  file.SetText(L"kept");
  {
    DialogAnswer answer(L"\"a.txt\" \"b.txt\" \"c.txt\"", IDOK);
    file.OpenSelectDialog();
  }
  EXPECT_EQ(g_codes, (std::vector<UINT>{800}));
  EXPECT_EQ(Text(file.GetText()), L"kept");
  ASSERT_EQ(file.GetSelectedFileCount(), 3);
  std::vector<std::wstring> chosen;
  for (int i = 0; i < 3; ++i) chosen.push_back(Text(file.GetSelectedFile(i)));
  std::sort(chosen.begin(), chosen.end());
  EXPECT_EQ(chosen, (std::vector<std::wstring>{folder / L"a.txt", folder / L"b.txt", folder / L"c.txt"}));
}

TEST_F(FileDialogs, SaveTakesTheTypedName) {
  file.SetModel(UIFILE_SAVEFILE);
  file.EnableSaveFileOverwritePrompt(false);
  {
    DialogAnswer answer(folder / L"new.txt", IDOK);
    file.OpenSelectDialog();
  }
  EXPECT_EQ(g_codes, (std::vector<UINT>{800, 802}));
  EXPECT_EQ(Text(file.GetText()), folder / L"new.txt");
}

// Makes the folders for the folder dialog. Under Wine the first folder dialog of a process keeps
// its tree on the user's folder when asked to select a folder below it, unless the process's shell
// has parsed a path before; each folder is parsed once, which the later dialogs need not.
void MakeFolders(std::initializer_list<std::wstring> paths) {
  IShellFolder* desktop = nullptr;
  ASSERT_TRUE(SUCCEEDED(::SHGetDesktopFolder(&desktop)));
  for (const std::wstring& path : paths) {
    EXPECT_TRUE(::CreateDirectoryW(path.c_str(), nullptr));
    LPITEMIDLIST list = nullptr;
    EXPECT_TRUE(SUCCEEDED(desktop->ParseDisplayName(nullptr, nullptr, const_cast<wchar_t*>(path.c_str()),
                                                    nullptr, &list, nullptr)));
    ::CoTaskMemFree(list);
  }
  desktop->Release();
}

// The folder dialog starts on the folder the owner set: it shows it selected, and OK returns it.
TEST_F(FileDialogs, FolderModelPreselectsTheStartFolder) {
  ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
  const std::wstring start = folder / L"start";
  MakeFolders({start});
  file.SetModel(UIFILE_FOLDER);
  file.SetDialogInitPath(start.c_str());
  {
    DialogAnswer answer(L"", IDOK, L"start");
    file.OpenSelectDialog();
  }
  ::OleUninitialize();
  EXPECT_EQ(g_codes, (std::vector<UINT>{800, 802}));
  EXPECT_EQ(Text(file.GetText()), start);
}

// A folder the user picks in the dialog, not the one it started on, is the answer.
TEST_F(FileDialogs, FolderModelReturnsTheFolderChosenInTheDialog) {
  ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
  const std::wstring start = folder / L"start", chosen = folder / L"chosen";
  MakeFolders({start, chosen});
  file.SetModel(UIFILE_FOLDER);
  file.SetDialogInitPath(start.c_str());
  {
    DialogAnswer answer(chosen, IDOK, L"start");
    file.OpenSelectDialog();
  }
  ::OleUninitialize();
  EXPECT_EQ(g_codes, (std::vector<UINT>{800, 802}));
  EXPECT_EQ(Text(file.GetText()), chosen);
}

}  // namespace
