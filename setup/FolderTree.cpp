#include "setup/FolderTree.h"

#include <stddef.h>

#include <string>
#include <vector>

#include "kivlib/core/KivString.h"
#include "setup/FolderItems.h"
#include "setup/PathRules.h"

using KivLib::CKivString;

namespace {

// Entries the tree delete leaves in place: FILE_ATTRIBUTE_SYSTEM, _TEMPORARY and _ENCRYPTED.
constexpr DWORD kKeptAttributes = 0x4104;

// What the tree delete opens each item with: enough to list a folder, look at the item and
// remove it. No delete is shared, so nobody renames a folder away while the walk is inside it.
constexpr ACCESS_MASK kWalkAccess = DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES;

// The longest name a file system gives one entry, in characters.
constexpr size_t kLongestEntryName = 32767;

size_t g_treeDepth = kMaxFolderTreeDepth;
size_t g_treeWidth = kMaxFolderTreeWidth;

// One folder the walk is inside: its handle, which also keeps the place its listing reached, the
// length of the walk's path where it names this folder, whether its listing started, and how many
// of its entries were read, "." and ".." left out.
struct tagWALKLEVEL {
  HANDLE folder;
  size_t pathLength;
  bool started;
  size_t read;
};

// The next entry of a folder, read through its handle one at a time into the walk's one buffer;
// the first read of a folder starts its listing. False at the end of the listing, and with
// failed set when it could not be read.
class CEntryReader {
 public:
  CEntryReader()
      : m_buffer(offsetof(FILE_DIRECTORY_INFORMATION, FileName) + kLongestEntryName * sizeof(wchar_t)) {}
  bool Next(HANDLE folder, bool first, bool& failed) {
    static const NTQUERYDIRECTORYFILE query = NtdllFunction<NTQUERYDIRECTORYFILE>("NtQueryDirectoryFile");
    failed = false;
    if (!query) {
      failed = true;
      return false;
    }
    IO_STATUS_BLOCK io = {};
    const NTSTATUS status =
        query(folder, nullptr, nullptr, nullptr, &io, m_buffer.data(), ULONG(m_buffer.size()),
              FileDirectoryInformation, TRUE, nullptr, first ? TRUE : FALSE);
    if (status == 0) return true;
    // STATUS_NO_MORE_FILES, a warning, ends the listing; an error fails it.
    failed = status < 0 && (status & 0xC0000000L) != 0x80000000L;
    return false;
  }
  const wchar_t* Name() const { return Entry()->FileName; }
  int NameLength() const { return int(Entry()->FileNameLength / sizeof(wchar_t)); }
  bool IsDots() const {
    const int length = NameLength();
    return (length == 1 && Name()[0] == L'.') || (length == 2 && Name()[0] == L'.' && Name()[1] == L'.');
  }

 private:
  const FILE_DIRECTORY_INFORMATION* Entry() const {
    return reinterpret_cast<const FILE_DIRECTORY_INFORMATION*>(m_buffer.data());
  }
  std::vector<BYTE> m_buffer;
};

// How a walk ended, when it did not empty everything it could.
struct tagWALKEND {
  bool tooDeep = false;
  bool tooWide = false;
};

// Removes what a folder holds through its handle, deepest first, without recursion: a folder the
// walk enters is held while it is inside, its entries are read through its handle, each entry is
// opened as itself relative to it and looked at through its own handle, and a link goes as a
// link, never entered; system, temporary and encrypted entries stay. path names top, without a closing
// backslash, for the attribute reader: the walk's one path, grown by a name as it enters a
// folder or looks at an entry and cut back as it leaves. True when everything inside went. No
// folder deeper than the depth limit below top is entered, and no entry of a folder past the
// width limit is read: the walk leaves the rest, fails and says which limit it met in end.
bool EmptyThroughHandle(HANDLE top, std::wstring path, tagWALKEND& end) {
  end = tagWALKEND();
  bool empty = true;
  CEntryReader reader;
  std::vector<tagWALKLEVEL> levels;
  levels.push_back({top, path.size(), false, 0});
  while (!levels.empty()) {
    tagWALKLEVEL& level = levels.back();
    path.resize(level.pathLength);
    bool failed = false;
    bool more = reader.Next(level.folder, !level.started, failed);
    level.started = true;
    if (failed) empty = false;
    if (more && !reader.IsDots() && ++level.read > g_treeWidth) {
      empty = false;
      end.tooWide = true;
      more = false;
    }
    if (!more) {
      // A folder the walk entered goes, once emptied, through the handle it was entered with.
      if (levels.size() > 1) {
        if (!FolderTreeFunctions().removeItem(level.folder, path.c_str())) empty = false;
        ::CloseHandle(level.folder);
      }
      levels.pop_back();
      continue;
    }
    if (reader.IsDots()) continue;
    path += L'\\';
    path.append(reader.Name(), size_t(reader.NameLength()));
    // What the listing said may have changed since.
    const HANDLE entry = OpenInFolder(level.folder, reader.Name(), reader.NameLength(), kWalkAccess,
                                      kHoldSharing, FILE_OPEN, 0);
    const DWORD attributes = entry == INVALID_HANDLE_VALUE
                                 ? INVALID_FILE_ATTRIBUTES
                                 : FolderTreeFunctions().getAttributes(entry, path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & kKeptAttributes)) {
      if (entry != INVALID_HANDLE_VALUE) ::CloseHandle(entry);
      empty = false;
      continue;
    }
    if (IsFolderAttributes(attributes) && !IsLinkAttributes(attributes)) {
      if (levels.size() > g_treeDepth) {
        ::CloseHandle(entry);
        empty = false;
        end.tooDeep = true;
        continue;
      }
      levels.push_back({entry, path.size(), false, 0});
      continue;
    }
    if (!FolderTreeFunctions().removeItem(entry, path.c_str())) empty = false;
    ::CloseHandle(entry);
  }
  return empty;
}

// A path as the walk keeps it: without a closing backslash.
std::wstring WalkPath(const wchar_t* path) {
  std::wstring walk(path ? path : L"");
  while (!walk.empty() && IsPathSeparator(walk.back())) walk.pop_back();
  return walk;
}

}  // namespace

void SetFolderTreeLimits(size_t depth, size_t width) {
  g_treeDepth = depth ? depth : kMaxFolderTreeDepth;
  g_treeWidth = width ? width : kMaxFolderTreeWidth;
}

bool DeleteFolderTree(HANDLE parent, const wchar_t* parentPath, const wchar_t* name, bool removeFolder) {
  if (!name || !*name) return true;
  CKivString item(name);
  item.Trim();
  if (item.IsEmpty()) return true;
  // One part: a longer name would be looked up through folders nobody checked.
  if (item.Find(L'\\') >= 0 || item.Find(L'/') >= 0) return false;
  std::wstring path = WalkPath(parentPath);
  if (!path.empty()) path += L'\\';
  path += item.GetData();
  // Held while the walk is inside: the folder it lists is the folder it removes from.
  CScopedFile folder = {
      OpenInFolder(parent, item, item.GetLength(), kWalkAccess, kHoldSharing, FILE_OPEN, 0)};
  const DWORD attributes = folder.handle == INVALID_HANDLE_VALUE
                               ? INVALID_FILE_ATTRIBUTES
                               : FolderTreeFunctions().getAttributes(folder.handle, path.c_str());
  if (IsLinkAttributes(attributes))
    return removeFolder && FolderTreeFunctions().removeItem(folder.handle, path.c_str());
  if (!IsFolderAttributes(attributes)) return !removeFolder;
  // What could not go stays; only a walk cut at one of its limits, or the top folder's removal,
  // fails.
  tagWALKEND end;
  EmptyThroughHandle(folder.handle, path, end);
  if (end.tooDeep || end.tooWide) return false;
  // The folder goes when its handle closes, at the end of this function.
  return !removeFolder || FolderTreeFunctions().removeItem(folder.handle, path.c_str());
}
