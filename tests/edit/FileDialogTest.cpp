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
#include "support/ForeignDesktop.h"
#include "support/TestText.h"
#include "window/KivWndTestSupport.h"

using namespace KivLib;
using kivtest::Text;

namespace {

// Answers the next dialog that this thread opens as a user would: picks the folder (folder
// dialog), types the text into the file-name field and presses the button. A hook on this thread
// hands the dialog over as it becomes active; nothing is looked at or typed before the dialog's
// own modal loop has taken a message posted to it, so the dialog has finished making itself.
// Made on the thread that then opens the dialog. Given the name of a folder, the folder dialog
// must show that folder selected before anything is picked: the owner's preselection.
class DialogAnswer {
 public:
  DialogAnswer(std::wstring typed, int button, std::wstring preselected = L"")
      : typed_(std::move(typed)),
        button_(button),
        preselected_(std::move(preselected)),
        shown_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        inLoop_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        watch_([this](HWND dialog) {
          dialog_ = dialog;
          ::SetEvent(shown_);
        }),
        loopHook_(::SetWindowsHookExW(WH_MSGFILTER, LoopTook, nullptr, ::GetCurrentThreadId())) {
    s_current = this;
    thread_ = std::thread([this] { Run(); });
  }
  ~DialogAnswer() {
    thread_.join();
    if (loopHook_) ::UnhookWindowsHookEx(loopHook_);
    s_current = nullptr;
    ::CloseHandle(inLoop_);
    ::CloseHandle(shown_);
    EXPECT_TRUE(watch_.Hooked());
    EXPECT_TRUE(loopHook_ != nullptr);
    EXPECT_TRUE(answered_) << "no dialog came";
    EXPECT_TRUE(held_) << "the field did not take the typed text";
    EXPECT_TRUE(selected_) << "the folder dialog did not select the folder: it shows "
                           << kivtest::Narrow(shownAfter_);
    EXPECT_EQ(preselected_, shownFirst_) << "the folder the dialog showed selected before the pick";
  }

  // A window whose input the open dialog must leave alone; looked at while the dialog is open.
  void Watch(HWND window) { watched_ = window; }
  bool WatchedEnabled() const { return watchedEnabled_; }
  // The dialog's owner window while it was open.
  HWND Owner() const { return owner_; }

 private:
  void Run() {
    if (::WaitForSingleObject(shown_, kivtest::kEventWaitMs) != WAIT_OBJECT_0) return;
    const HWND dialog = dialog_;
    // Active comes before the dialog is done with its set-up, and the set-up itself may answer
    // messages on the way (the shell's calls do): only the dialog's own loop hands a posted
    // message to the dialog-box filter.
    ::PostMessageW(dialog, WM_NULL, kLoopMark, kLoopMark);
    if (::WaitForSingleObject(inLoop_, kivtest::kEventWaitMs) != WAIT_OBJECT_0) return;
    owner_ = ::GetWindow(dialog, GW_OWNER);
    if (const HWND watched = watched_) watchedEnabled_ = ::IsWindowEnabled(watched) != FALSE;
    HWND field = ::GetDlgItem(dialog, 0x47C);
    if (!field) field = ::GetDlgItem(dialog, 0x480);
    if (!field) {
      // The folder dialog: its only edit is its own and shows the name of the folder selected in
      // its tree. Wine's answers that folder, not the text of the field; so the folder is
      // selected in the tree as the user would, and also typed.
      field = ::FindWindowExW(dialog, nullptr, L"Edit", nullptr);
      // The owner selects its start folder while the dialog sets itself up.
      if (!preselected_.empty()) shownFirst_ = FieldText(field);
      if (!typed_.empty()) {
        // The user clicks the folder beside the selected one in the tree. (Wine's own selection
        // message now and then leaves the dialog on its start folder.)
        const std::wstring name = typed_.substr(typed_.find_last_of(L'\\') + 1);
        const HWND tree = ::FindWindowExW(dialog, nullptr, L"SysTreeView32", nullptr);
        const HTREEITEM shown = TreeItem(tree, TVGN_CARET, nullptr);
        for (HTREEITEM item = TreeItem(tree, TVGN_CHILD, TreeItem(tree, TVGN_PARENT, shown)); item;
             item = TreeItem(tree, TVGN_NEXT, item)) {
          if (ItemText(tree, item) == name)
            ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        }
        shownAfter_ = FieldText(field);
        selected_ = shownAfter_ == name;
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
  // Runs on the dialog's thread for every message its modal loop takes.
  static LRESULT CALLBACK LoopTook(int code, WPARAM wParam, LPARAM lParam) {
    DialogAnswer* self = s_current;
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && self && message->hwnd == self->dialog_ && message->message == WM_NULL &&
        message->wParam == kLoopMark)
      ::SetEvent(self->inLoop_);
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static HTREEITEM TreeItem(HWND tree, WPARAM which, HTREEITEM from) {
    return reinterpret_cast<HTREEITEM>(
        ::SendMessageW(tree, TVM_GETNEXTITEM, which, reinterpret_cast<LPARAM>(from)));
  }
  static std::wstring ItemText(HWND tree, HTREEITEM item) {
    wchar_t text[MAX_PATH] = {};
    TVITEMW request = {};
    request.mask = TVIF_TEXT;
    request.hItem = item;
    request.pszText = text;
    request.cchTextMax = MAX_PATH;
    ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&request));
    return text;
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
  std::wstring shownAfter_;
  std::atomic<HWND> watched_{nullptr};
  std::atomic<bool> watchedEnabled_{false};
  std::atomic<HWND> owner_{nullptr};
  std::atomic<bool> answered_{false};
  std::atomic<bool> held_{false};
  // Only the folder dialog has a folder to select.
  std::atomic<bool> selected_{true};
  static constexpr WPARAM kLoopMark = 0x4C4F4F50;
  HANDLE shown_;
  // Set once the dialog's modal loop took the message posted to find it waiting.
  HANDLE inLoop_;
  std::atomic<HWND> dialog_{nullptr};
  kivtest::DialogWatch watch_;
  HHOOK loopHook_;
  static inline std::atomic<DialogAnswer*> s_current{nullptr};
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

// Embedded in the desktop's list view, the picker's window has another program's windows above
// it. A file dialog disables the top-level window of its owner while it is open, so the desktop
// would take no input until the dialog is answered: opened by a click on the picker's button,
// each of the three dialogs has no owner of another program and leaves the desktop enabled.
TEST(FileDialogOwner, ThePickerOfAnEmbeddedWindowLeavesTheDesktopAlone) {
  kivtest::ForeignDesktop desktop;
  const HWND list = desktop.Window("listview"), progman = desktop.Window("progman");
  ASSERT_NE(nullptr, list);
  ASSERT_NE(nullptr, progman);
  ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
  for (const BYTE model : {UIFILE_OPENFILE, UIFILE_SAVEFILE, UIFILE_FOLDER}) {
    SCOPED_TRACE(int(model));
    auto* root = new CPanelUI;
    auto* file = new CFileUI;
    file->SetModel(model);
    root->Add(file);
    kivtest::TestWindow window(root);
    ASSERT_TRUE(window.Open());
    const HWND hwnd = window.GetHWND();
    ::SetWindowLongPtrW(hwnd, GWL_STYLE, (::GetWindowLongPtrW(hwnd, GWL_STYLE) & ~WS_POPUP) | WS_CHILD);
    ::SetParent(hwnd, list);
    ::SetWindowPos(hwnd, nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
    root->SetRect({0, 0, 200, 30});
    const RECT button = file->GetFileSelButton()->GetRect();
    ASSERT_LT(button.left, button.right);
    const LPARAM at = MAKELPARAM((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    {
      DialogAnswer answer(L"", IDCANCEL);
      answer.Watch(progman);
      ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
      ::SendMessageW(hwnd, WM_LBUTTONUP, 0, at);
      // The dialog has been answered once the click returns; the helper looked before that.
      EXPECT_TRUE(answer.WatchedEnabled()) << "the desktop was disabled while the dialog was open";
      if (const HWND owner = answer.Owner()) {
        DWORD process = 0;
        ::GetWindowThreadProcessId(owner, &process);
        EXPECT_EQ(::GetCurrentProcessId(), process) << "the dialog's owner is another program's";
      }
    }
    EXPECT_TRUE(::IsWindowEnabled(progman));
    ::SetWindowLongPtrW(hwnd, GWL_STYLE, (::GetWindowLongPtrW(hwnd, GWL_STYLE) & ~WS_CHILD) | WS_POPUP);
    ::SetParent(hwnd, nullptr);
  }
  ::OleUninitialize();
}

}  // namespace
