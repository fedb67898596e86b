#include "setup/FolderTree.h"

#include <utility>
#include <vector>

#include "kivlib/core/KivString.h"
#include "setup/FolderItems.h"
#include "setup/PathRules.h"

using KivLib::CKivString;

namespace {

// Entries the tree delete leaves in place: FILE_ATTRIBUTE_SYSTEM, _TEMPORARY and _ENCRYPTED.
constexpr DWORD kKeptAttributes = 0x4104;

size_t g_treeDepth = kMaxFolderTreeDepth;

bool IsBlank(const wchar_t* text) { return !text || !*text; }

// Read-only, hidden, system and temporary entries refuse a delete or are passed over by it.
constexpr DWORD kClearedAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_TEMPORARY;

// The names of a folder's entries, listed through its handle, "." and ".." left out.
bool ListThroughHandle(HANDLE folder, std::vector<CKivString>& names) {
  static const NTQUERYDIRECTORYFILE query = NtdllFunction<NTQUERYDIRECTORYFILE>("NtQueryDirectoryFile");
  if (!query) return false;
  std::vector<BYTE> buffer(64 * 1024);
  for (BOOLEAN restart = TRUE;; restart = FALSE) {
    IO_STATUS_BLOCK io = {};
    const NTSTATUS status = query(folder, nullptr, nullptr, nullptr, &io, buffer.data(), ULONG(buffer.size()),
                                  FileDirectoryInformation, FALSE, nullptr, restart);
    // STATUS_NO_MORE_FILES, a warning, ends the listing; an error fails it.
    if (status != 0) return status > 0 || (status & 0xC0000000L) == 0x80000000L;
    for (size_t at = 0;;) {
      const auto* entry = reinterpret_cast<const FILE_DIRECTORY_INFORMATION*>(buffer.data() + at);
      const CKivString name(entry->FileName, int(entry->FileNameLength / sizeof(wchar_t)));
      if (name != L"." && name != L"..") names.push_back(name);
      if (!entry->NextEntryOffset) break;
      at += entry->NextEntryOffset;
    }
  }
}

// What the tree delete opens each item with: enough to list a folder, look at the item and
// remove it. No delete is shared, so nobody renames a folder away while the walk is inside it.
constexpr ACCESS_MASK kWalkAccess = DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES;
// What emptying setup's own folder opens each item with: the attributes that refuse a delete are
// cleared first.
constexpr ACCESS_MASK kOwnAccess =
    DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES;

// One folder the walk is inside: its handle, its path ending in a backslash, its entries and the
// next one to visit.
struct tagWALKLEVEL {
  HANDLE folder;
  CKivString path;
  std::vector<CKivString> names;
  size_t next;
};

// Removes what a folder holds through its handle, deepest first, without recursion: a folder the
// walk enters is held while it is inside, its entries are listed through its handle, each entry is
// opened as itself relative to it and looked at through its own handle, and a link goes as a
// link, never entered. own is setup's own folder, where everything goes whatever its attributes;
// elsewhere system, temporary and encrypted entries stay. path names top, ending in a backslash,
// for the attribute reader. True when everything inside went. No folder deeper than
// kMaxFolderTreeDepth below top is entered: the walk leaves it, fails and sets tooDeep.
bool EmptyThroughHandle(HANDLE top, const CKivString& path, bool own, bool& tooDeep) {
  tooDeep = false;
  bool empty = true;
  std::vector<tagWALKLEVEL> levels;
  levels.push_back({top, path, {}, 0});
  if (!ListThroughHandle(top, levels.back().names)) return false;
  while (!levels.empty()) {
    tagWALKLEVEL& level = levels.back();
    if (level.next == level.names.size()) {
      // A folder the walk entered goes, once emptied, through the handle it was entered with.
      if (levels.size() > 1) {
        const CKivString itemPath = level.path.Left(level.path.GetLength() - 1);
        if (!(own ? MarkForRemoval(level.folder) : FolderTreeFunctions().removeItem(level.folder, itemPath)))
          empty = false;
        ::CloseHandle(level.folder);
      }
      levels.pop_back();
      continue;
    }
    const CKivString name = level.names[level.next++];
    // What the listing said may have changed since.
    const HANDLE entry = OpenInFolder(level.folder, name, name.GetLength(), own ? kOwnAccess : kWalkAccess,
                                      own ? kAllSharing : kHoldSharing, FILE_OPEN, 0);
    const CKivString entryPath = level.path + name;
    const DWORD attributes = entry == INVALID_HANDLE_VALUE
                                 ? INVALID_FILE_ATTRIBUTES
                                 : FolderTreeFunctions().getAttributes(entry, entryPath);
    if (attributes == INVALID_FILE_ATTRIBUTES || (!own && (attributes & kKeptAttributes))) {
      if (entry != INVALID_HANDLE_VALUE) ::CloseHandle(entry);
      empty = false;
      continue;
    }
    if (own && (attributes & kClearedAttributes))
      SetAttributesThroughHandle(
          entry, IsFolderAttributes(attributes) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL);
    if (IsFolderAttributes(attributes) && !IsLinkAttributes(attributes)) {
      if (levels.size() > g_treeDepth) {
        ::CloseHandle(entry);
        empty = false;
        tooDeep = true;
        continue;
      }
      tagWALKLEVEL inner = {entry, entryPath + L"\\", {}, 0};
      if (!ListThroughHandle(entry, inner.names)) empty = false;
      levels.push_back(std::move(inner));
      continue;
    }
    if (!(own ? MarkForRemoval(entry) : FolderTreeFunctions().removeItem(entry, entryPath))) empty = false;
    ::CloseHandle(entry);
  }
  return empty;
}

}  // namespace

void SetFolderTreeDepth(size_t depth) { g_treeDepth = depth ? depth : kMaxFolderTreeDepth; }

bool EmptyOwnFolder(HANDLE folder, const wchar_t* path) {
  CKivString inside(path);
  if (!inside.IsEmpty() && !IsPathSeparator(inside.GetLast())) inside += L'\\';
  bool tooDeep = false;
  return EmptyThroughHandle(folder, inside, true, tooDeep);
}

bool DeleteFolderTree(HANDLE parent, const wchar_t* parentPath, const wchar_t* name, bool removeFolder) {
  if (IsBlank(name)) return true;
  CKivString item(name);
  item.Trim();
  if (item.IsEmpty()) return true;
  // One part: a longer name would be looked up through folders nobody checked.
  if (item.Find(L'\\') >= 0 || item.Find(L'/') >= 0) return false;
  CKivString path(parentPath);
  if (!path.IsEmpty() && !IsPathSeparator(path.GetLast())) path += L'\\';
  path += item;
  // Held while the walk is inside: the folder it lists is the folder it removes from.
  CScopedFile folder = {
      OpenInFolder(parent, item, item.GetLength(), kWalkAccess, kHoldSharing, FILE_OPEN, 0)};
  const DWORD attributes = folder.handle == INVALID_HANDLE_VALUE
                               ? INVALID_FILE_ATTRIBUTES
                               : FolderTreeFunctions().getAttributes(folder.handle, path);
  if (IsLinkAttributes(attributes))
    return removeFolder && FolderTreeFunctions().removeItem(folder.handle, path);
  if (!IsFolderAttributes(attributes)) return !removeFolder;
  // What could not go stays; only a walk cut at its depth, or the top folder's removal, fails.
  bool tooDeep = false;
  EmptyThroughHandle(folder.handle, path + L"\\", false, tooDeep);
  if (tooDeep) return false;
  // The folder goes when its handle closes, at the end of this function.
  return !removeFolder || FolderTreeFunctions().removeItem(folder.handle, path);
}
