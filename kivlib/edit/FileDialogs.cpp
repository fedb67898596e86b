// The file picker's three dialogs: open, save and browse for a folder.
#include <commdlg.h>
#include <shlobj.h>

#include <cwchar>

#include "kivlib/core/SystemLibrary.h"
#include "kivlib/core/SystemMessageBox.h"
#include "kivlib/edit/EditBoxUI.h"
#include "kivlib/edit/FileUI.h"
#include "kivlib/window/KivWnd.h"

namespace KivLib {

namespace {

constexpr DWORD kPathChars = MAX_PATH;
// Several chosen files share one buffer: folder, then each name, each ending in a NUL.
constexpr DWORD kMultiSelectChars = 32768;

typedef BOOL(WINAPI* FILEDIALOGPROC)(OPENFILENAMEW*);

// The common dialogs' library is loaded on the first file dialog, not with the program: it
// brings the printing stack with it, megabytes that a program which never shows a file dialog
// would hold for nothing. False, as a cancelled dialog, when it cannot be had.
BOOL RunFileDialog(const char* name, OPENFILENAMEW* dialog) {
  static HMODULE library = nullptr;
  if (!library) library = LoadSystemLibrary(L"comdlg32.dll");
  const FILEDIALOGPROC run =
      library ? reinterpret_cast<FILEDIALOGPROC>(reinterpret_cast<void*>(::GetProcAddress(library, name)))
              : nullptr;
  return run ? run(dialog) : FALSE;
}

int CALLBACK PreselectFolder(HWND dialog, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED) ::SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
  return 0;
}

}  // namespace

// A dialog disables the top-level window of its owner while it is open. For a window embedded in
// another program's (the desktop's list view) that is the other program's window, which would take
// no input until the dialog is answered: such a dialog has no owner.
HWND CFileUI::DialogOwner() const {
  CKivWnd* owner = m_pManager ? m_pManager->GetOwner() : nullptr;
  const HWND window = owner ? owner->GetHWND() : nullptr;
  return window && IsWindowOfThisProcess(::GetAncestor(window, GA_ROOT)) ? window : nullptr;
}

void CFileUI::OfferedName(CKivString& name, CKivString& extension) const {
  CKivString reference(GetText() ? GetText() : L"");
  if (reference.IsEmpty() && m_pstrDefaultName) reference = m_pstrDefaultName;
  name = reference.IsEmpty() ? CKivString() : GetFileName(reference.GetData(), false);
  extension = m_pstrDefaultExt ? CKivString(m_pstrDefaultExt) : CKivString();
  if (extension.IsEmpty() && !reference.IsEmpty()) extension = GetFileExtName(reference.GetData());
}

CKivString CFileUI::InitialFolder() const {
  return !IsBufferEmpty(m_pstrInitPath) ? CKivString(m_pstrInitPath) : GetFilePath();
}

// What the open and the save dialog share; the default extension and the flags' additions differ.
void CFileUI::FillFileDialog(OPENFILENAMEW& dialog, const wchar_t* filter, wchar_t* buffer, DWORD capacity,
                             const CKivString& folder) const {
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = DialogOwner();
  dialog.lpstrFilter = filter;
  dialog.nFilterIndex = DWORD(m_nFilterIndex);
  dialog.lpstrFile = buffer;
  dialog.nMaxFile = capacity;
  dialog.lpstrInitialDir = folder.GetData();
  dialog.lpstrTitle = m_pstrDialogTitle;
  dialog.Flags = m_dwDialogFlags | OFN_NOCHANGEDIR;
}

CKivString CFileUI::SelectOpenFilePath() {
  int filterChars = 0;
  wchar_t* filter = MakeDialogFilter(m_pstrFilter, filterChars);
  const DWORD capacity = m_bMultiSelect ? kMultiSelectChars : kPathChars;
  wchar_t* buffer = new wchar_t[capacity]();
  CKivString name, extension;
  OfferedName(name, extension);
  ::wcsncpy(buffer, name.GetData(), capacity - 1);
  const CKivString folder = InitialFolder();
  OPENFILENAMEW dialog = {};
  FillFileDialog(dialog, filter, buffer, capacity, folder);
  dialog.lpstrDefExt = extension.IsEmpty() ? nullptr : extension.GetData();
  if (m_bMultiSelect) dialog.Flags |= OFN_ALLOWMULTISELECT | OFN_EXPLORER;
  if (m_bOpenMustExist) dialog.Flags |= OFN_FILEMUSTEXIST;
  CKivString result;
  if (RunFileDialog("GetOpenFileNameW", &dialog)) {
    if (!m_bMultiSelect) {
      result = buffer;
    } else {
      // Several files: the folder ends at its own NUL; one file: the folder is the path's head.
      const WORD offset = dialog.nFileOffset;
      CKivString base =
          offset > 0 && buffer[offset - 1] == 0 ? CKivString(buffer) : CKivString(buffer, offset);
      if (base.IsEmpty() || base[base.GetLength() - 1] != L'\\') base += L'\\';
      for (const wchar_t* file = buffer + dialog.nFileOffset; *file; file += ::wcslen(file) + 1) {
        wchar_t* full = nullptr;
        SetTextBuffer(&full, (base + file).GetData());
        m_aSelectedFiles.Add(full);
      }
    }
  }
  delete[] buffer;
  FreeDialogFilter(filter);
  return result;
}

CKivString CFileUI::SelectSaveFilePath() {
  int filterChars = 0;
  wchar_t* filter = MakeDialogFilter(m_pstrFilter, filterChars);
  wchar_t buffer[kPathChars] = {};
  CKivString name, extension;
  OfferedName(name, extension);
  ::wcsncpy(buffer, name.GetData(), 256);
  const CKivString folder = InitialFolder();
  OPENFILENAMEW dialog = {};
  FillFileDialog(dialog, filter, buffer, kPathChars, folder);
  dialog.lpstrDefExt = extension.GetData();
  if (m_bOverwritePrompt) dialog.Flags |= OFN_OVERWRITEPROMPT;
  CKivString result;
  if (RunFileDialog("GetSaveFileNameW", &dialog)) {
    result = buffer;
    // The dialog appends the extension itself; when it did not, the name gets it after a dot.
    if (result.Find(L'.') < 0 && !extension.IsEmpty()) result += CKivString(L".") + extension;
  }
  FreeDialogFilter(filter);
  return result;
}

void* CFileUI::ParsePidlFromPath(const wchar_t* path) {
  IShellFolder* desktop = nullptr;
  if (FAILED(::SHGetDesktopFolder(&desktop)) || !desktop) return nullptr;
  LPITEMIDLIST list = nullptr;
  CKivString text(path ? path : L"");
  if (FAILED(desktop->ParseDisplayName(nullptr, nullptr, const_cast<wchar_t*>(text.GetData()), nullptr, &list,
                                       nullptr)))
    list = nullptr;
  desktop->Release();
  return list;
}

CKivString CFileUI::SelectFolderPath() {
  wchar_t display[kPathChars] = {};
  BROWSEINFOW info = {};
  info.hwndOwner = DialogOwner();
  info.pszDisplayName = display;
  info.lpszTitle = m_pstrDialogTitle;
  info.ulFlags = m_dwDialogFlags;
  const CKivString start = InitialFolder();
  LPITEMIDLIST root = nullptr;
  if (!start.IsEmpty()) {
    if (m_bLimitPath) {
      root = static_cast<LPITEMIDLIST>(ParsePidlFromPath(start.GetData()));
      info.pidlRoot = root;
    } else {
      info.lpfn = PreselectFolder;
      info.lParam = reinterpret_cast<LPARAM>(start.GetData());
    }
  }
  CKivString result;
  if (LPITEMIDLIST chosen = ::SHBrowseForFolderW(&info)) {
    if (::SHGetPathFromIDListW(chosen, display)) result = display;
    ::CoTaskMemFree(chosen);
  }
  if (root) ::CoTaskMemFree(root);
  return result;
}

}  // namespace KivLib
