// The folder and file routines every install step shares. Folder paths end in a backslash. setup
// runs elevated over folders the user can write to, so the tree delete never follows a link and
// a copy replaces its target only once every byte arrived.
#pragma once

#include "kivlib/core/KivArray.h"
#include "kivlib/core/KivString.h"
#include "kivlib/core/Platform.h"

class CMadeFolders;

// The deepest the tree walks go below the folder they empty. They keep their levels on the heap,
// not the stack; Windows' longest path holds no more than about 16,000 folders anyway.
constexpr size_t kMaxFolderTreeDepth = 1024;
// Sets the depth the tree walks stop at, so that tests need no tree of a thousand levels; zero goes
// back to kMaxFolderTreeDepth.
void SetFolderTreeDepth(size_t depth);

// Trims, turns '/' into '\', collapses doubled backslashes (a leading UNC pair stays) and ends the
// text in '\'. True when anything but the trim changed the text.
bool NormalizeFolderPath(KivLib::CKivString& path);
// Whether every folder of path can be made: no character a name may not hold past a drive's
// colon, and nothing before the last backslash longer than the platform takes.
bool CanBeCreated(const wchar_t* path);
// Deletes the folder name (one part) inside the held folder parent, and what it holds, best
// effort: system, temporary and encrypted entries stay, a link is removed itself and never
// entered. Every item is opened as itself relative to the handle of the folder it stands in,
// looked at through its own handle and removed through it; each folder is held while the walk is
// inside it and listed through its handle, so a folder that becomes a link after its check, or
// whose name comes to lead elsewhere, is still never entered. parentPath names parent, for the
// attribute reader. With removeFolder the result is whether the folder went; a link handed in is
// then removed as a link, and otherwise left (false). A folder more than kMaxFolderTreeDepth
// levels below name is not entered, and the result is false.
bool DeleteFolderTree(HANDLE parent, const wchar_t* parentPath, const wchar_t* name, bool removeFolder);
// An install folder: a drive and its root ("C:\\...") or a share ("\\\\server\\..."), with no part
// that ends in a dot or a blank and no colon but the drive's. A relative path would land in the elevated
// process's current folder and in the registered values; the device namespaces and the parts Windows renames
// would put the program elsewhere than the path shows, and a colon names a stream of a folder.
bool IsAbsoluteFolderPath(const wchar_t* path);
// Splits an absolute folder path into the root it starts from, a drive's root ("C:\\") or a share
// ("\\\\server\\share\\"), and the folders below it. False for any other path.
bool SplitAtRoot(const wchar_t* path, KivLib::CKivString& root, KivLib::CKivString& below);

// The folders of a path below a root, each opened as itself (a link is opened, not followed)
// relative to the handle of the folder before it, and held until the holder goes. The handles
// read the folders and do not share delete, so nobody can rename, remove or replace a held
// folder; what setup reads or writes below them is reached through the deepest handle, never by
// its path again, so a folder that becomes a link where it stands after its check still leads
// nowhere else. A handle that only reads attributes would not count against a rename, so they
// read. The root is the caller's to trust (a drive's root, the user's profile folder) and is
// opened by its name, following what it is, without being looked at.
class CHeldFolders {
 public:
  enum Outcome { kHeld, kMissing, kLink, kUnusable };
  CHeldFolders() {}
  CHeldFolders(const CHeldFolders&) = delete;
  CHeldFolders& operator=(const CHeldFolders&) = delete;
  ~CHeldFolders() { Release(); }

  // Opens every folder of relative below root in order, and its last part too when withLast is
  // set; "." parts name the folder they stand in. With create, a missing part is made inside the
  // held folder before it, in the same step that opens it, so a link planted under its name is
  // found and never followed. Stops at the first part that is a link (kLink), missing without
  // create (kMissing), or neither a folder nor creatable, ".." included (kUnusable); the parts
  // before it stay held. Each folder made is handed to made with the handle it was made with.
  Outcome Hold(const wchar_t* root, const wchar_t* relative, bool withLast, bool create,
               CMadeFolders* made = nullptr);
  // The same below a folder another holder keeps open: base is used, not owned; basePath names it
  // (ending in a backslash) for the attribute reader and for Path().
  Outcome HoldBelow(HANDLE base, const wchar_t* basePath, const wchar_t* relative, bool withLast, bool create,
                    CMadeFolders* made = nullptr);
  // Goes on below the deepest folder held, as Hold does.
  Outcome Extend(const wchar_t* relative, bool withLast, bool create, CMadeFolders* made = nullptr);
  void Release();

  // The deepest folder held, INVALID_HANDLE_VALUE before a hold, and its path ending in a
  // backslash.
  HANDLE Folder() const { return m_hFolder; }
  const KivLib::CKivString& Path() const { return m_strPath; }
  // Whether name (one part) in the deepest folder is an item that is itself a link.
  bool IsLinkInside(const wchar_t* name) const;
  // Whether name (one part) in the deepest folder is a file, and no link.
  bool HasFile(const wchar_t* name) const;
  // Removes the file name (one part) in the deepest folder through a handle opened on the item
  // itself: a link goes as a link.
  void RemoveFile(const wchar_t* name) const;
  // Whether nothing at all is named name in the deepest folder; an item that cannot be looked at
  // may still be there.
  bool IsGone(const wchar_t* name) const;
  // Whether a user without elevation could change what the deepest folder of a hold from a root
  // holds: write into it, or replace it or a folder on its way (rights to delete it, to delete
  // inside the folder above, or to rewrite an access list). Read from each held folder's access
  // list and owner through its handle; a folder whose list cannot be read, or that has none (a
  // FAT volume), counts as open to everyone.
  bool UsersCanChange() const;

 private:
  Outcome HoldPart(const wchar_t* name, int length, bool create, CMadeFolders* made);
  // The attributes of name in the deepest folder, read through a handle opened on the item itself.
  DWORD ItemAttributes(const wchar_t* name) const;

  KivLib::CKivPtrArray m_aHandles;
  HANDLE m_hFolder = INVALID_HANDLE_VALUE;
  KivLib::CKivString m_strPath;
};

// NtCreateFile relative to a folder's handle: the item name (one part) inside it, itself and never
// what a link points to. access, share, disposition (FILE_OPEN, FILE_CREATE) and options
// (FILE_DIRECTORY_FILE ...) are NtCreateFile's; synchronous access is added. INVALID_HANDLE_VALUE
// on failure, with its status in *status.
HANDLE OpenInFolder(HANDLE folder, const wchar_t* name, int length, ACCESS_MASK access, ULONG share,
                    ULONG disposition, ULONG options, NTSTATUS* status = nullptr);
// Makes a new folder by its full path and opens it in the same step, with the access to remove it
// later; taken tells a name that was already there. For the temporary folder, whose path setup
// chose itself.
HANDLE CreateHeldFolder(const wchar_t* path, PSECURITY_DESCRIPTOR descriptor, bool& taken);
// Marks an item opened with DELETE access for removal and closes the handle: the item goes with
// its last handle. False, and the item stays, when it cannot go (a folder that is not empty).
bool RemoveThroughHandle(HANDLE item);
// Removes everything inside a folder setup made itself (its temporary folder), through the
// folder's handle: every entry is listed through it and opened relative to it, whatever the
// folder's name leads to now. Entries go whatever their attributes, which are cleared first; a
// link goes as a link. path names the folder, for the attribute reader. True when the folder is
// empty afterwards; a folder more than kMaxFolderTreeDepth levels below it is not entered.
bool EmptyOwnFolder(HANDLE folder, const wchar_t* path);

// A file written inside a held folder and put in place of the item of its name only once every
// byte arrived. It is made under a new name of its own inside the folder, which opens nothing
// that stood there, and then renamed over the name through the folder's handle: an old item is
// replaced as a name, so a hard link or a link among the old names keeps whatever it shares or
// points to. A file that is not committed is removed.
class CFileInFolder {
 public:
  CFileInFolder() {}
  CFileInFolder(const CFileInFolder&) = delete;
  CFileInFolder& operator=(const CFileInFolder&) = delete;
  ~CFileInFolder() { Discard(); }

  bool Create(HANDLE folder, const wchar_t* name);
  bool Write(const void* data, DWORD size);
  bool Commit();

 private:
  void Discard();

  HANDLE m_hFolder = INVALID_HANDLE_VALUE;
  HANDLE m_hFile = INVALID_HANDLE_VALUE;
  KivLib::CKivString m_strName;
  bool m_bFailed = false;
};
// Writes the archive item at index into name in a held folder as CFileInFolder writes it: true
// only when every byte of the item arrived and its check sum held.
bool UnzipItemInto(void* zip, int index, HANDLE folder, const wchar_t* name);
// Whether an archive item's name stays inside the folder it is unpacked into: no leading
// separator, no colon (a drive or a stream), no part of only dots and blanks that climbs out, and
// no device name.
bool IsArchiveItemName(const wchar_t* name);
// The last part of a relative path, after its last separator.
KivLib::CKivString LastPart(const KivLib::CKivString& relative);

// A file opened with CreateFileW, closed on every way out of the function that holds it.
struct CScopedFile {
  HANDLE handle;
  ~CScopedFile() {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
};

// The calls the tree delete and the link checks make on an item they opened as itself, so that
// tests can report what the file system here cannot make (a folder link, say) and see what was
// removed. The path names the item.
struct tagFOLDERTREEFUNCS {
  // The item's attributes, read through its handle. Wine reports no reparse points, so tests
  // report them here.
  DWORD (*getAttributes)(HANDLE item, LPCWSTR path);
  // Marks the item, opened with DELETE access, for removal when its handle closes.
  bool (*removeItem)(HANDLE item, LPCWSTR path);
  // GetSecurityInfo's owner and access list of the item, read through its handle; the descriptor
  // is freed with LocalFree. Wine keeps no access lists, so tests report them here.
  DWORD (*getSecurity)(HANDLE item, LPCWSTR path, PSID* owner, PACL* dacl, PSECURITY_DESCRIPTOR* descriptor);
};
// Null, or a null member, keeps the system's call.
void SetFolderTreeFunctions(const tagFOLDERTREEFUNCS* functions);
// Puts a stand-in for NtCreateFile, which every item below a held folder is opened or made with,
// so that tests see the folder handle and the options each open names; null keeps the system's.
void SetItemOpenFunction(NTCREATEFILE create);
