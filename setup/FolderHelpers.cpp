#include "setup/FolderHelpers.h"

#include <aclapi.h>
#include <stddef.h>
#include <wchar.h>

#include <memory>
#include <new>
#include <vector>

#include "kivlib/core/FileBytes.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/core/SystemLibrary.h"
#include "setup/MadeFolders.h"

using KivLib::CKivString;

namespace {

// Entries the tree delete leaves in place: FILE_ATTRIBUTE_SYSTEM, _TEMPORARY and _ENCRYPTED.
constexpr DWORD kKeptAttributes = 0x4104;

// The statuses NtCreateFile gives for a missing item, a taken name and an item open elsewhere.
constexpr NTSTATUS kNameNotFound = static_cast<NTSTATUS>(0xC0000034L);
constexpr NTSTATUS kPathNotFound = static_cast<NTSTATUS>(0xC000003AL);
constexpr NTSTATUS kNameCollision = static_cast<NTSTATUS>(0xC0000035L);
constexpr NTSTATUS kSharingViolation = static_cast<NTSTATUS>(0xC0000043L);
constexpr NTSTATUS kNotImplemented = static_cast<NTSTATUS>(0xC0000002L);

// What a hold reads: the folder's entries, its attributes and its access list; it shares no
// delete.
constexpr ACCESS_MASK kHoldAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | READ_CONTROL;
constexpr ULONG kHoldSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr ULONG kAllSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What a folder setup made shares while it holds it: nobody may write it, so nobody can make the
// still empty folder a mount point (on a network share the server would follow it) or change it
// otherwise behind setup's back. Items inside are still made through the handle.
constexpr ULONG kMadeSharing = FILE_SHARE_READ;
// A file written under a name of its own and renamed into place: nobody else opens it meanwhile.
constexpr int kNewNameTries = 16;

DWORD HandleAttributes(HANDLE item, LPCWSTR) {
  BY_HANDLE_FILE_INFORMATION information;
  return ::GetFileInformationByHandle(item, &information) ? information.dwFileAttributes
                                                          : INVALID_FILE_ATTRIBUTES;
}

bool MarkForRemoval(HANDLE item, LPCWSTR);

DWORD HandleSecurity(HANDLE item, LPCWSTR, PSID* owner, PACL* dacl, PSECURITY_DESCRIPTOR* descriptor) {
  return ::GetSecurityInfo(item, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                           owner, nullptr, dacl, nullptr, descriptor);
}

NTSTATUS NTAPI SystemCreateFile(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, PLARGE_INTEGER,
                                ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);

const tagFOLDERTREEFUNCS kSystemTreeFunctions = {HandleAttributes, MarkForRemoval, HandleSecurity};
tagFOLDERTREEFUNCS g_tree = kSystemTreeFunctions;
size_t g_treeDepth = kMaxFolderTreeDepth;
NTCREATEFILE g_createItem = SystemCreateFile;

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

template <typename Function>
Function NtdllFunction(const char* name) {
  return KivLib::SystemFunctionAs<Function>(L"ntdll.dll", name);
}

NTSTATUS NTAPI SystemCreateFile(PHANDLE handle, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes,
                                PIO_STATUS_BLOCK io, PLARGE_INTEGER size, ULONG fileAttributes, ULONG share,
                                ULONG disposition, ULONG options, PVOID extended, ULONG extendedLength) {
  static const NTCREATEFILE create = NtdllFunction<NTCREATEFILE>("NtCreateFile");
  return create ? create(handle, access, attributes, io, size, fileAttributes, share, disposition, options,
                         extended, extendedLength)
                : kNotImplemented;
}

// NtCreateFile of a name, relative to root when there is one; the item itself is opened, never
// what a link points to. Null security keeps the inherited one.
HANDLE NativeCreate(HANDLE root, const wchar_t* name, int length, ACCESS_MASK access, ULONG share,
                    ULONG disposition, ULONG options, PSECURITY_DESCRIPTOR descriptor, NTSTATUS* status) {
  UNICODE_STRING text;
  text.Buffer = const_cast<wchar_t*>(name);
  text.Length = static_cast<USHORT>(length * sizeof(wchar_t));
  text.MaximumLength = text.Length;
  OBJECT_ATTRIBUTES attributes = {};
  attributes.Length = sizeof(attributes);
  attributes.RootDirectory = root;
  attributes.ObjectName = &text;
  attributes.Attributes = OBJ_CASE_INSENSITIVE;
  attributes.SecurityDescriptor = descriptor;
  IO_STATUS_BLOCK io = {};
  HANDLE opened = nullptr;
  const NTSTATUS result =
      g_createItem(&opened, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share,
                   disposition, options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT, nullptr, 0);
  if (status) *status = result;
  return result >= 0 ? opened : INVALID_HANDLE_VALUE;
}

bool SetInformation(HANDLE item, void* information, ULONG size, FILE_INFORMATION_CLASS kind) {
  static const NTSETINFORMATIONFILE set = NtdllFunction<NTSETINFORMATIONFILE>("NtSetInformationFile");
  IO_STATUS_BLOCK io = {};
  return set && set(item, &io, information, size, kind) >= 0;
}

// Only the attributes change; zero times are left as they are.
bool SetAttributesThroughHandle(HANDLE item, DWORD attributes) {
  FILE_BASIC_INFORMATION basic = {};
  basic.FileAttributes = attributes;
  return SetInformation(item, &basic, sizeof(basic), FileBasicInformation);
}

bool MarkForRemoval(HANDLE item, LPCWSTR) {
  NATIVE_FILE_DISPOSITION_INFORMATION disposition = {TRUE};
  return SetInformation(item, &disposition, sizeof(disposition), FileDispositionInformation);
}

bool IsMissingStatus(NTSTATUS status) { return status == kNameNotFound || status == kPathNotFound; }

// The longest folder path CreateDirectoryW takes: room is kept for an 8.3 name and the terminator.
constexpr size_t kLongestFolderPath = MAX_PATH - 12 - 1;

// The native form of a drive path or a share, without its closing backslash.
CKivString NativePath(const wchar_t* path) {
  const CKivString folder(path);
  CKivString native = folder.IsStartWith(L"\\\\") ? L"\\??\\UNC\\" + folder.Mid(2) : L"\\??\\" + folder;
  if (native.GetLast() == L'\\') native = native.Left(native.GetLength() - 1);
  return native;
}

}  // namespace

void SetFolderTreeFunctions(const tagFOLDERTREEFUNCS* functions) {
  g_tree = kSystemTreeFunctions;
  if (!functions) return;
  Replace(g_tree.getAttributes, functions->getAttributes);
  Replace(g_tree.removeItem, functions->removeItem);
  Replace(g_tree.getSecurity, functions->getSecurity);
}

void SetFolderTreeDepth(size_t depth) { g_treeDepth = depth ? depth : kMaxFolderTreeDepth; }

void SetItemOpenFunction(NTCREATEFILE create) { g_createItem = create ? create : SystemCreateFile; }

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

bool UnzipItemInto(void* zip, int index, HANDLE folder, const wchar_t* name) {
  const DWORD size = KivLib::CResourceManager::GetZipItemUnCompressSize(zip, index);
  // An item that claims more than any item setup unpacks is not given memory.
  if (size > KivLib::CResourceManager::kMaxZipItemBytes) return false;
  std::unique_ptr<BYTE[]> bytes(new (std::nothrow) BYTE[size ? size : 1]);
  CFileInFolder out;
  return bytes && KivLib::CResourceManager::UnzipFile(zip, index, bytes.get(), size) &&
         out.Create(folder, name) && out.Write(bytes.get(), size) && out.Commit();
}

bool IsArchiveItemName(const wchar_t* name) {
  if (IsBlank(name) || IsSeparator(*name) || ::wcschr(name, L':')) return false;
  if (KivLib::CResourceManager::NamesDosDevice(name)) return false;
  for (const wchar_t* part = name; *part;) {
    const wchar_t* end = part;
    int dots = 0;
    bool other = false;
    for (; *end && !IsSeparator(*end); ++end) {
      if (*end == L'.')
        ++dots;
      else if (*end != L' ')
        other = true;
    }
    if (!other && dots >= 2) return false;
    part = *end ? end + 1 : end;
  }
  return true;
}

CKivString LastPart(const CKivString& relative) {
  int cut = -1;
  for (int at = 0; at < relative.GetLength(); ++at)
    if (IsSeparator(relative.GetAt(at))) cut = at;
  return relative.Mid(cut + 1);
}

bool IsAbsoluteFolderPath(const wchar_t* path) {
  if (IsBlank(path)) return false;
  const bool drive = ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
                     path[1] == L':' && IsSeparator(path[2]);
  const bool share = IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] && !IsSeparator(path[2]);
  if (!drive && !share) return false;
  // \\?\ and \\.\ name the device namespaces, not a server's share.
  if (share && (path[2] == L'?' || path[2] == L'.') && (!path[3] || IsSeparator(path[3]))) return false;
  for (const wchar_t* at = path + (drive ? 3 : 2); *at; ++at) {
    // A colon past the drive's names a stream of a folder ("::$INDEX_ALLOCATION"), not a folder.
    if (*at == L':') return false;
    // A part ending in a dot or a blank is made under another name, with them dropped; "." and
    // ".." would name another folder than the one shown (C:\.. is the drive's root).
    if ((*at == L'.' || *at == L' ') && (!at[1] || IsSeparator(at[1]))) return false;
  }
  return true;
}

bool SplitAtRoot(const wchar_t* path, CKivString& root, CKivString& below) {
  if (!IsAbsoluteFolderPath(path)) return false;
  const CKivString whole(path);
  int end = 3;
  if (IsSeparator(path[0])) {
    // \\server\share\: the share is the root, as a drive's root is.
    const int server = whole.Find(L'\\', 2);
    const int share = server < 0 ? -1 : whole.Find(L'\\', server + 1);
    if (share < 0) return false;
    end = share + 1;
  }
  root = whole.Left(end);
  below = whole.Mid(end);
  return true;
}

HANDLE OpenInFolder(HANDLE folder, const wchar_t* name, int length, ACCESS_MASK access, ULONG share,
                    ULONG disposition, ULONG options, NTSTATUS* status) {
  if (folder == INVALID_HANDLE_VALUE || IsBlank(name) || length <= 0) {
    if (status) *status = kNameNotFound;
    return INVALID_HANDLE_VALUE;
  }
  return NativeCreate(folder, name, length, access, share, disposition, options, nullptr, status);
}

HANDLE CreateHeldFolder(const wchar_t* path, PSECURITY_DESCRIPTOR descriptor, bool& taken) {
  const CKivString native = NativePath(path);
  NTSTATUS status = 0;
  HANDLE held = NativeCreate(nullptr, native, native.GetLength(), kHoldAccess | DELETE, kMadeSharing,
                             FILE_CREATE, FILE_DIRECTORY_FILE, descriptor, &status);
  taken = status == kNameCollision;
  return held;
}

bool RemoveThroughHandle(HANDLE item) {
  if (item == INVALID_HANDLE_VALUE) return false;
  const bool marked = MarkForRemoval(item, nullptr);
  ::CloseHandle(item);
  return marked;
}

namespace {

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

}  // namespace

namespace {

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
        if (!(own ? MarkForRemoval(level.folder, itemPath) : g_tree.removeItem(level.folder, itemPath)))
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
    const DWORD attributes =
        entry == INVALID_HANDLE_VALUE ? INVALID_FILE_ATTRIBUTES : g_tree.getAttributes(entry, entryPath);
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
    if (!(own ? MarkForRemoval(entry, entryPath) : g_tree.removeItem(entry, entryPath))) empty = false;
    ::CloseHandle(entry);
  }
  return empty;
}

}  // namespace

bool EmptyOwnFolder(HANDLE folder, const wchar_t* path) {
  CKivString inside(path);
  if (!inside.IsEmpty() && !IsSeparator(inside.GetLast())) inside += L'\\';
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
  if (!path.IsEmpty() && !IsSeparator(path.GetLast())) path += L'\\';
  path += item;
  // Held while the walk is inside: the folder it lists is the folder it removes from.
  CScopedFile folder = {
      OpenInFolder(parent, item, item.GetLength(), kWalkAccess, kHoldSharing, FILE_OPEN, 0)};
  const DWORD attributes = folder.handle == INVALID_HANDLE_VALUE ? INVALID_FILE_ATTRIBUTES
                                                                 : g_tree.getAttributes(folder.handle, path);
  if (IsLinkAttributes(attributes)) return removeFolder && g_tree.removeItem(folder.handle, path);
  if (!IsFolderAttributes(attributes)) return !removeFolder;
  // What could not go stays; only a walk cut at its depth, or the top folder's removal, fails.
  bool tooDeep = false;
  EmptyThroughHandle(folder.handle, path + L"\\", false, tooDeep);
  if (tooDeep) return false;
  // The folder goes when its handle closes, at the end of this function.
  return !removeFolder || g_tree.removeItem(folder.handle, path);
}

bool CFileInFolder::Create(HANDLE folder, const wchar_t* name) {
  Discard();
  if (folder == INVALID_HANDLE_VALUE || IsBlank(name)) return false;
  static LONG serial = 0;
  for (int attempt = 0; attempt < kNewNameTries; ++attempt) {
    CKivString fresh;
    fresh.SmallFormat(L"~qm%04X%04X.tmp", unsigned(::InterlockedIncrement(&serial)) & 0xFFFF,
                      unsigned(::GetTickCount() ^ ::GetCurrentProcessId()) & 0xFFFF);
    NTSTATUS status = 0;
    m_hFile = OpenInFolder(folder, fresh, fresh.GetLength(), GENERIC_WRITE | DELETE, 0, FILE_CREATE,
                           FILE_NON_DIRECTORY_FILE, &status);
    if (m_hFile != INVALID_HANDLE_VALUE) {
      m_hFolder = folder;
      m_strName = name;
      m_bFailed = false;
      return true;
    }
    if (status != kNameCollision) return false;
  }
  return false;
}

bool CFileInFolder::Write(const void* data, DWORD size) {
  if (m_hFile == INVALID_HANDLE_VALUE || m_bFailed) return false;
  if (!KivLib::WriteWholeBytes(m_hFile, data, size)) m_bFailed = true;
  return !m_bFailed;
}

bool CFileInFolder::Commit() {
  if (m_hFile == INVALID_HANDLE_VALUE || m_bFailed) {
    Discard();
    return false;
  }
  // The new name, relative to the folder's handle, replaces the old item as a name.
  const ULONG nameBytes = ULONG(m_strName.GetLength() * sizeof(wchar_t));
  std::vector<BYTE> buffer(offsetof(FILE_RENAME_INFORMATION, FileName) + nameBytes + sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = m_hFolder;
  rename->FileNameLength = nameBytes;
  ::memcpy(rename->FileName, m_strName.GetData(), nameBytes);
  if (!SetInformation(m_hFile, rename, ULONG(buffer.size()), FileRenameInformation)) {
    Discard();
    return false;
  }
  const bool closed = ::CloseHandle(m_hFile) != FALSE;
  m_hFile = INVALID_HANDLE_VALUE;
  return closed;
}

void CFileInFolder::Discard() {
  if (m_hFile != INVALID_HANDLE_VALUE) RemoveThroughHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
  m_hFolder = INVALID_HANDLE_VALUE;
  m_bFailed = false;
}

CHeldFolders::Outcome CHeldFolders::Hold(const wchar_t* root, const wchar_t* relative, bool withLast,
                                         bool create, CMadeFolders* made) {
  Release();
  if (IsBlank(root)) return kUnusable;
  CKivString path(root);
  if (!IsSeparator(path.GetLast())) path += L'\\';
  // The root is trusted and opened by its name, following what it is; a root this install made
  // is held again through the handle that made it, as nothing else may hold it.
  HANDLE opened = ::CreateFileW(path, kHoldAccess, kHoldSharing, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_SHARING_VIOLATION && made) {
    CScopedFile probe = {::CreateFileW(path, FILE_READ_ATTRIBUTES, kAllSharing, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
    if (probe.handle != INVALID_HANDLE_VALUE) opened = made->HoldAgain(probe.handle);
  }
  if (opened == INVALID_HANDLE_VALUE) return kUnusable;
  m_aHandles.Add(opened);
  m_hFolder = opened;
  m_strPath = path;
  return Extend(relative, withLast, create, made);
}

CHeldFolders::Outcome CHeldFolders::HoldBelow(HANDLE base, const wchar_t* basePath, const wchar_t* relative,
                                              bool withLast, bool create, CMadeFolders* made) {
  Release();
  if (base == INVALID_HANDLE_VALUE || IsBlank(basePath)) return kUnusable;
  m_hFolder = base;
  m_strPath = basePath;
  if (!IsSeparator(m_strPath.GetLast())) m_strPath += L'\\';
  return Extend(relative, withLast, create, made);
}

CHeldFolders::Outcome CHeldFolders::Extend(const wchar_t* relative, bool withLast, bool create,
                                           CMadeFolders* made) {
  if (m_hFolder == INVALID_HANDLE_VALUE) return kUnusable;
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
      const Outcome outcome = HoldPart(part, length, create, made);
      if (outcome != kHeld) return outcome;
    }
    part = next;
  }
}

CHeldFolders::Outcome CHeldFolders::HoldPart(const wchar_t* name, int length, bool create,
                                             CMadeFolders* made) {
  const CKivString path = m_strPath + CKivString(name, length);
  NTSTATUS status = 0;
  HANDLE held = OpenInFolder(m_hFolder, name, length, kHoldAccess, kHoldSharing, FILE_OPEN, 0, &status);
  if (held == INVALID_HANDLE_VALUE && IsMissingStatus(status)) {
    if (!create) return kMissing;
    // Made inside the held folder before it, and opened in the same step; a name taken
    // meanwhile is opened and looked at like any other. The folder keeps the handle it was made
    // with, which can remove it again and lets nobody else rename it.
    HANDLE created = OpenInFolder(m_hFolder, name, length, kHoldAccess | DELETE, kMadeSharing, FILE_CREATE,
                                  FILE_DIRECTORY_FILE, &status);
    if (created != INVALID_HANDLE_VALUE) {
      const HANDLE process = ::GetCurrentProcess();
      if (made && ::DuplicateHandle(process, created, process, &held, 0, FALSE, DUPLICATE_SAME_ACCESS))
        made->Add(path, created);
      else
        held = created;
    } else {
      held = OpenInFolder(m_hFolder, name, length, kHoldAccess, kHoldSharing, FILE_OPEN, 0, &status);
    }
  }
  if (held == INVALID_HANDLE_VALUE && status == kSharingViolation && made) {
    CScopedFile probe = {
        OpenInFolder(m_hFolder, name, length, FILE_READ_ATTRIBUTES, kAllSharing, FILE_OPEN, 0)};
    if (probe.handle != INVALID_HANDLE_VALUE) held = made->HoldAgain(probe.handle);
  }
  if (held == INVALID_HANDLE_VALUE) return kUnusable;
  m_aHandles.Add(held);
  m_hFolder = held;
  m_strPath = path + L"\\";
  const DWORD attributes = g_tree.getAttributes(held, path);
  if (IsLinkAttributes(attributes)) return kLink;
  if (!IsFolderAttributes(attributes)) return kUnusable;
  return kHeld;
}

DWORD CHeldFolders::ItemAttributes(const wchar_t* name) const {
  if (IsBlank(name)) return INVALID_FILE_ATTRIBUTES;
  CScopedFile item = {
      OpenInFolder(m_hFolder, name, int(::wcslen(name)), FILE_READ_ATTRIBUTES, kAllSharing, FILE_OPEN, 0)};
  return item.handle == INVALID_HANDLE_VALUE ? INVALID_FILE_ATTRIBUTES
                                             : g_tree.getAttributes(item.handle, m_strPath + name);
}

bool CHeldFolders::IsLinkInside(const wchar_t* name) const { return IsLinkAttributes(ItemAttributes(name)); }

void CHeldFolders::RemoveFile(const wchar_t* name) const {
  if (IsBlank(name)) return;
  RemoveThroughHandle(OpenInFolder(m_hFolder, name, int(::wcslen(name)), DELETE | FILE_READ_ATTRIBUTES,
                                   kAllSharing, FILE_OPEN, FILE_NON_DIRECTORY_FILE));
}

bool CHeldFolders::IsGone(const wchar_t* name) const {
  if (IsBlank(name)) return false;
  NTSTATUS status = 0;
  CScopedFile item = {OpenInFolder(m_hFolder, name, int(::wcslen(name)), FILE_READ_ATTRIBUTES, kAllSharing,
                                   FILE_OPEN, 0, &status)};
  return item.handle == INVALID_HANDLE_VALUE && IsMissingStatus(status);
}

namespace {

// A well-known account, by its authority and sub-authorities.
struct tagKNOWNSID {
  BYTE authority;
  BYTE count;
  DWORD sub[6];
};

// The accounts that may change an installed program as setup itself can: the system, the
// Administrators group and the installer service, and on XP the Power Users, whom Program Files
// lets modify it and whom Windows does not hold apart from administrators.
constexpr tagKNOWNSID kAdministrativeSids[] = {
    {5, 1, {18}},
    {5, 2, {32, 544}},
    {5, 2, {32, 547}},
    {5, 6, {80, 956008885u, 3418522649u, 1831038044u, 1853292631u, 2271478464u}},
};
// CREATOR OWNER and CREATOR GROUP stand for whoever makes an item below; on the folder itself
// they grant nobody anything.
constexpr tagKNOWNSID kCreatorSids[] = {{3, 1, {0}}, {3, 1, {1}}};

bool SidIs(const SID* sid, const tagKNOWNSID& known) {
  if (sid->Revision != SID_REVISION || sid->SubAuthorityCount != known.count) return false;
  for (int i = 0; i < 5; ++i)
    if (sid->IdentifierAuthority.Value[i] != 0) return false;
  if (sid->IdentifierAuthority.Value[5] != known.authority) return false;
  for (BYTE i = 0; i < known.count; ++i)
    if (sid->SubAuthority[i] != known.sub[i]) return false;
  return true;
}

template <size_t N>
bool SidIsOneOf(const SID* sid, const tagKNOWNSID (&known)[N]) {
  for (const tagKNOWNSID& one : known)
    if (SidIs(sid, one)) return true;
  return false;
}

// The file rights a generic right stands for.
ACCESS_MASK MapFileRights(ACCESS_MASK mask) {
  if (mask & GENERIC_ALL) mask |= FILE_ALL_ACCESS;
  if (mask & GENERIC_WRITE) mask |= FILE_GENERIC_WRITE;
  return mask;
}

// What users without elevation may do to one folder, by its owner (who may always rewrite the
// access list) and the allowing entries of its access list that apply to the folder itself.
// Denying entries are passed over: they only ever take rights away, so the answer errs on the
// side of asking. Everything, when the list cannot be read or there is none.
ACCESS_MASK UserRights(HANDLE folder, const wchar_t* path) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (g_tree.getSecurity(folder, path, &owner, &dacl, &descriptor) != ERROR_SUCCESS) {
    if (descriptor) ::LocalFree(descriptor);
    return FILE_ALL_ACCESS;
  }
  ACCESS_MASK rights = 0;
  if (!owner || !SidIsOneOf(static_cast<const SID*>(owner), kAdministrativeSids))
    rights |= WRITE_DAC | WRITE_OWNER;
  if (!dacl) {
    rights = FILE_ALL_ACCESS;
  } else {
    const BYTE* entry = reinterpret_cast<const BYTE*>(dacl) + sizeof(ACL);
    const BYTE* end = reinterpret_cast<const BYTE*>(dacl) + dacl->AclSize;
    for (WORD i = 0; i < dacl->AceCount; ++i) {
      // A list cut short hides what it would grant.
      const ACE_HEADER* header = reinterpret_cast<const ACE_HEADER*>(entry);
      if (entry + sizeof(ACE_HEADER) > end || header->AceSize < sizeof(ACE_HEADER) + sizeof(ACCESS_MASK) ||
          entry + header->AceSize > end) {
        rights = FILE_ALL_ACCESS;
        break;
      }
      entry += header->AceSize;
      if (header->AceFlags & INHERIT_ONLY_ACE) continue;
      const bool plainAllow =
          header->AceType == ACCESS_ALLOWED_ACE_TYPE || header->AceType == ACCESS_ALLOWED_CALLBACK_ACE_TYPE;
      const bool otherAllow = header->AceType == ACCESS_ALLOWED_OBJECT_ACE_TYPE ||
                              header->AceType == ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE ||
                              header->AceType == ACCESS_ALLOWED_COMPOUND_ACE_TYPE;
      if (!plainAllow && !otherAllow) continue;
      const auto* allowed = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header);
      if (plainAllow) {
        // The account follows the mask; a SID is 8 bytes and 4 for each sub-authority.
        const size_t room = header->AceSize - offsetof(ACCESS_ALLOWED_ACE, SidStart);
        const SID* sid = reinterpret_cast<const SID*>(&allowed->SidStart);
        if (room >= 8 && room >= 8 + 4u * sid->SubAuthorityCount &&
            (SidIsOneOf(sid, kAdministrativeSids) || SidIsOneOf(sid, kCreatorSids)))
          continue;
      }
      // An entry whose account this cannot tell counts as a user's.
      rights |= MapFileRights(allowed->Mask);
    }
  }
  ::LocalFree(descriptor);
  return rights;
}

// The folder path one part above a folder path that ends in a backslash; a root stays as it is.
CKivString ParentFolder(const CKivString& path) {
  const int last = path.Left(path.GetLength() - 1).ReverseFind(L'\\');
  return last >= 0 ? path.Left(last + 1) : path;
}

}  // namespace

bool CHeldFolders::UsersCanChange() const {
  const int count = m_aHandles.GetSize();
  if (count == 0) return true;
  // Rights that change the folder's contents, and rights that replace a folder on the way: its own
  // deletion below the root, deletion inside the folder above, and a new access list anywhere.
  CKivString path = m_strPath;
  for (int i = count - 1; i >= 0; --i) {
    ACCESS_MASK watched = WRITE_DAC | WRITE_OWNER | FILE_DELETE_CHILD;
    if (i == count - 1) watched |= FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY;
    if (i > 0) watched |= DELETE;
    if (UserRights(static_cast<HANDLE>(m_aHandles[i]), path) & watched) return true;
    path = ParentFolder(path);
  }
  return false;
}

bool CHeldFolders::HasFile(const wchar_t* name) const {
  const DWORD attributes = ItemAttributes(name);
  return attributes != INVALID_FILE_ATTRIBUTES && !IsLinkAttributes(attributes) &&
         !IsFolderAttributes(attributes);
}

void CHeldFolders::Release() {
  for (int i = m_aHandles.GetSize() - 1; i >= 0; --i) ::CloseHandle(static_cast<HANDLE>(m_aHandles.GetAt(i)));
  m_aHandles.Empty();
  m_hFolder = INVALID_HANDLE_VALUE;
  m_strPath.Empty();
}
