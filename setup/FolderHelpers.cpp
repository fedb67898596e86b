#include "setup/FolderHelpers.h"

#include <wchar.h>

#include "kivlib/core/FileBytes.h"
#include "setup/MadeFolders.h"

// Needs the Windows types first; it includes no Windows header itself.
#include <shlwapi.h>

using KivLib::CKivString;

namespace {

// Entries the tree delete leaves in place: FILE_ATTRIBUTE_SYSTEM, _TEMPORARY and _ENCRYPTED.
constexpr DWORD kKeptAttributes = 0x4104;
constexpr DWORD kCopyChunk = 1024;

DWORD HandleAttributes(HANDLE item, LPCWSTR) {
  BY_HANDLE_FILE_INFORMATION information;
  return ::GetFileInformationByHandle(item, &information) ? information.dwFileAttributes
                                                          : INVALID_FILE_ATTRIBUTES;
}

const tagFOLDERTREEFUNCS kSystemTreeFunctions = {::FindFirstFileW, ::FindNextFileW,    ::FindClose,
                                                 ::DeleteFileW,    ::RemoveDirectoryW, HandleAttributes};
tagFOLDERTREEFUNCS g_tree = kSystemTreeFunctions;

template <typename Member>
void Replace(Member& target, Member standIn) {
  if (standIn) target = standIn;
}

bool IsBlank(const wchar_t* text) { return !text || !*text; }

bool IsSeparator(wchar_t ch) { return ch == L'\\' || ch == L'/'; }

bool IsLinkAttributes(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool IsFolderAttributes(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Opens a file or folder as itself: a junction or symbolic link is opened, not followed. With
// hold, the handle reads the item and shares no delete, which keeps it from being renamed,
// removed or replaced until it is closed; otherwise it only reads attributes and stands in
// nobody's way.
HANDLE OpenItself(const wchar_t* path, bool hold) {
  const DWORD access = hold ? FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES : FILE_READ_ATTRIBUTES;
  const DWORD share =
      hold ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  return ::CreateFileW(path, access, share, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool IsMissingError(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// The longest folder path CreateDirectoryW takes: room is kept for an 8.3 name and the terminator.
constexpr size_t kLongestFolderPath = MAX_PATH - 12 - 1;

// Whether every folder of path can be made: no character a name may not hold past a drive's
// colon, and no folder longer than the platform takes.
bool CanBeCreated(const wchar_t* path) {
  const size_t length = ::wcslen(path);
  size_t lastSeparator = 0;
  for (size_t at = 0; at < length; ++at) {
    const wchar_t ch = path[at];
    if (ch == L'\\') lastSeparator = at;
    const bool driveColon = at == 1 && ch == L':';
    if (ch < 32 || (!driveColon && ::wcschr(L"<>:\"|?*", ch))) return false;
  }
  // Only what stands before the last backslash is made.
  return lastSeparator <= kLongestFolderPath;
}

}  // namespace

void SetFolderTreeFunctions(const tagFOLDERTREEFUNCS* functions) {
  g_tree = kSystemTreeFunctions;
  if (!functions) return;
  Replace(g_tree.findFirst, functions->findFirst);
  Replace(g_tree.findNext, functions->findNext);
  Replace(g_tree.findClose, functions->findClose);
  Replace(g_tree.deleteFile, functions->deleteFile);
  Replace(g_tree.removeDirectory, functions->removeDirectory);
  Replace(g_tree.getAttributes, functions->getAttributes);
}

bool NormalizeFolderPath(CKivString& path) {
  path.Trim();
  if (path.IsEmpty()) return false;
  const CKivString trimmed(path);
  const wchar_t last = path.GetLast();
  if (last != L'/' && last != L'\\') path += L'\\';
  path.Replace(L'/', L'\\');
  // \\server\share keeps its leading pair: collapsing it would name a folder on the current drive.
  const int from = path.IsStartWith(L"\\\\") ? 1 : 0;
  while (path.Find(L"\\\\", from) >= 0) path.Replace(L"\\\\", L"\\", from);
  return path != trimmed.GetData();
}

bool IsFolder(const wchar_t* path) {
  CKivString folder(path);
  NormalizeFolderPath(folder);
  return !folder.IsEmpty() && ::PathIsDirectoryW(folder);
}

bool CreateFolderChain(const wchar_t* path, CMadeFolders* made) {
  if (IsBlank(path)) return false;
  if (::PathIsDirectoryW(path)) return true;
  // Found out before the first folder is made, so that a refused path leaves nothing behind.
  if (!CanBeCreated(path)) return false;
  const CKivString whole(path);
  for (int at = whole.Find(L'\\'); at >= 0; at = whole.Find(L'\\', at + 1)) {
    const CKivString step = whole.Left(at);
    if (!step.IsEmpty() && !::PathIsDirectoryW(step) && ::CreateDirectoryW(step, nullptr) && made)
      made->Add(step);
  }
  return ::PathIsDirectoryW(path) != FALSE;
}

namespace {

// Read-only, hidden, system and temporary entries refuse a delete or are passed over by it.
constexpr DWORD kClearedAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_TEMPORARY;

void ClearAttributes(const wchar_t* path, DWORD attributes) {
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kClearedAttributes))
    ::SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
}

// everyEntry: the tree is setup's own, and nothing in it is kept for its attributes.
bool DeleteTree(const wchar_t* path, bool removeFolder, bool everyEntry) {
  if (IsBlank(path)) return true;
  CKivString folder(path);
  folder.Trim();
  if (folder.IsEmpty()) return true;
  if (folder.GetLast() != L'\\') folder += L'\\';
  // A drive's root ("C:\\") keeps its backslash, which names the root and not the current folder.
  const CKivString bare = folder.GetLength() > 3 ? folder.Left(folder.GetLength() - 1) : folder;
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  {
    // Held while the walk is inside: the folder it lists is the folder it deletes from.
    CScopedFile held = {OpenItself(bare, true)};
    attributes = held.handle == INVALID_HANDLE_VALUE ? INVALID_FILE_ATTRIBUTES
                                                     : g_tree.getAttributes(held.handle, bare);
    if (IsLinkAttributes(attributes)) {
      // A link goes as a link: entering it would empty whatever folder it points to. The handle
      // goes first, as it keeps the link from being removed.
      ::CloseHandle(held.handle);
      held.handle = INVALID_HANDLE_VALUE;
      if (!removeFolder) return false;
      return (IsFolderAttributes(attributes) ? g_tree.removeDirectory(bare) : g_tree.deleteFile(bare)) !=
             FALSE;
    }
    WIN32_FIND_DATAW found;
    HANDLE search =
        IsFolderAttributes(attributes) ? g_tree.findFirst(folder + L"*.*", &found) : INVALID_HANDLE_VALUE;
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const DWORD listed = found.dwFileAttributes;
        if ((listed & kKeptAttributes) && !everyEntry) continue;
        if (::wcscmp(found.cFileName, L".") == 0 || ::wcscmp(found.cFileName, L"..") == 0) continue;
        const CKivString entry = folder + found.cFileName;
        // What the listing said may have changed since: a folder or link is opened and looked at
        // again, through its own handle, before the walk enters it. A plain file that became a
        // link meanwhile is removed as the link it now is.
        if (listed & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) {
          DeleteTree(entry, true, everyEntry);
        } else {
          if (everyEntry) ClearAttributes(entry, listed);
          g_tree.deleteFile(entry);
        }
      } while (g_tree.findNext(search, &found));
      g_tree.findClose(search);
    }
  }
  if (!removeFolder) return true;
  if (everyEntry) ClearAttributes(folder, attributes);
  return g_tree.removeDirectory(folder) != FALSE;
}

}  // namespace

bool DeleteFolderTree(const wchar_t* path, bool removeFolder) {
  return DeleteTree(path, removeFolder, false);
}

bool DeleteOwnFolderTree(const wchar_t* path) { return DeleteTree(path, true, true); }

bool CopyFileInChunks(const wchar_t* source, const wchar_t* target) {
  if (IsBlank(source) || IsBlank(target)) return false;
  if (::_wcsicmp(source, target) == 0) return true;
  CScopedFile in = {::CreateFileW(source, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (in.handle == INVALID_HANDLE_VALUE) return false;
  KivLib::CAtomicFileWriter out;
  if (!out.Create(target, L"qmc")) return false;
  BYTE chunk[kCopyChunk];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(in.handle, chunk, kCopyChunk, &got, nullptr)) return false;
    if (got == 0) break;
    if (!out.Write(chunk, got)) return false;
  }
  return out.Commit();
}

bool IsAbsoluteFolderPath(const wchar_t* path) {
  if (IsBlank(path)) return false;
  const bool drive = ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
                     path[1] == L':' && IsSeparator(path[2]);
  const bool share = IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] && !IsSeparator(path[2]);
  if (!drive && !share) return false;
  // \\?\ and \\.\ name the device namespaces, not a server's share.
  if (share && (path[2] == L'?' || path[2] == L'.') && (!path[3] || IsSeparator(path[3]))) return false;
  // A part ending in a dot or a blank is made under another name, with them dropped; "." and ".."
  // would name another folder than the one shown (C:\.. is the drive's root).
  for (const wchar_t* at = path + (drive ? 3 : 2); *at; ++at) {
    if ((*at == L'.' || *at == L' ') && (!at[1] || IsSeparator(at[1]))) return false;
  }
  return true;
}

bool IsLinkItself(const wchar_t* path) {
  if (IsBlank(path)) return false;
  CScopedFile item = {OpenItself(path, false)};
  return item.handle != INVALID_HANDLE_VALUE && IsLinkAttributes(g_tree.getAttributes(item.handle, path));
}

CHeldFolders::Outcome CHeldFolders::Hold(const wchar_t* root, const wchar_t* relative, bool withLast,
                                         bool create, CMadeFolders* made) {
  if (IsBlank(root)) return kUnusable;
  CKivString path(root);
  if (!IsSeparator(path.GetLast())) path += L'\\';
  const wchar_t* part = relative ? relative : L"";
  for (;;) {
    while (IsSeparator(*part)) ++part;
    if (!*part) return kHeld;
    const wchar_t* end = part;
    while (*end && !IsSeparator(*end)) ++end;
    const wchar_t* next = end;
    while (IsSeparator(*next)) ++next;
    if (!*next && !withLast) return kHeld;
    const int length = int(end - part);
    if (length == 2 && part[0] == L'.' && part[1] == L'.') return kUnusable;
    if (!(length == 1 && *part == L'.')) {
      path += CKivString(part, length);
      HANDLE held = OpenItself(path, true);
      if (held == INVALID_HANDLE_VALUE && IsMissingError(::GetLastError())) {
        if (!create) return kMissing;
        // Made inside the held folder before it; a name taken meanwhile is opened and looked at
        // like any other.
        if (::CreateDirectoryW(path, nullptr) && made) made->Add(path);
        held = OpenItself(path, true);
      }
      if (held == INVALID_HANDLE_VALUE) return kUnusable;
      m_aHandles.Add(held);
      const DWORD attributes = g_tree.getAttributes(held, path);
      if (IsLinkAttributes(attributes)) return kLink;
      if (!IsFolderAttributes(attributes)) return kUnusable;
      path += L'\\';
    }
    part = next;
  }
}

void CHeldFolders::Release() {
  for (int i = m_aHandles.GetSize() - 1; i >= 0; --i) ::CloseHandle(static_cast<HANDLE>(m_aHandles.GetAt(i)));
  m_aHandles.Empty();
}
