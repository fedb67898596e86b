// The file picker's dialogs under Wine: a helper thread is handed the dialog as it becomes active,
// types into its file-name field and presses OK or Cancel, while the picker waits in the modal loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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
// Made on the thread that then opens the dialog.
class DialogAnswer {
 public:
  DialogAnswer(std::wstring typed, int button)
      : typed_(std::move(typed)),
        button_(button),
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
  }

 private:
  void Run() {
    if (::WaitForSingleObject(shown_, kivtest::kEventWaitMs) != WAIT_OBJECT_0) return;
    const HWND dialog = dialog_;
    // Visible comes before the dialog is done with its set-up; a sent message is handled only
    // once the dialog's thread looks for messages again.
    ::SendMessageW(dialog, WM_NULL, 0, 0);
    if (!typed_.empty()) {
      HWND field = ::GetDlgItem(dialog, 0x47C);
      if (!field) field = ::GetDlgItem(dialog, 0x480);
      if (!field) {
        // The folder dialog: its only edit is its own. Wine's answers the folder selected in its
        // tree, not the text of the field, and the owner's own selection of the start folder,
        // made while the dialog sets itself up, does not always take under Wine. So the folder
        // is selected as the user would, with the dialog's own message, and also typed.
        field = ::FindWindowExW(dialog, nullptr, L"Edit", nullptr);
        selected_ = false;
        ::SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(typed_.c_str()));
        // The field shows the name of the folder selected: the selection took.
        selected_ = FieldText(field) == typed_.substr(typed_.find_last_of(L'\\') + 1);
      }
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

TEST_F(FileDialogs, FolderModelReturnsTheTypedFolder) {
  ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
  file.SetModel(UIFILE_FOLDER);
  const std::wstring chosen = folder.Path().substr(0, folder.Path().size() - 1);
  {
    DialogAnswer answer(chosen, IDOK);
    file.OpenSelectDialog();
  }
  ::OleUninitialize();
  EXPECT_EQ(g_codes, (std::vector<UINT>{800, 802}));
  EXPECT_EQ(Text(file.GetText()), chosen);
}

}  // namespace
