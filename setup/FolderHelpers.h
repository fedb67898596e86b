// The folder and file routines every install step shares. Folder paths end in a backslash. setup
// runs elevated over folders the user can write to, so the tree delete never follows a link and
// a copy replaces its target only once every byte arrived.
#pragma once

#include "kivlib/core/KivArray.h"
#include "kivlib/core/KivString.h"
#include "kivlib/core/Platform.h"

class CMadeFolders;

// Trims, turns '/' into '\', collapses doubled backslashes (a leading UNC pair stays) and ends the
// text in '\'. True when anything but the trim changed the text.
bool NormalizeFolderPath(KivLib::CKivString& path);
bool IsFolder(const wchar_t* path);
// Creates every folder before each backslash; what follows the last one is not created. True when
// the whole path is a folder at the end. A path with a character no name may hold, or longer than
// the platform takes, is refused before any folder is made. Each folder made is added to made.
bool CreateFolderChain(const wchar_t* path, CMadeFolders* made = nullptr);
// Deletes what a folder holds, best effort: system, temporary and encrypted entries stay, a link
// is removed itself and never entered. Each folder is opened as itself, looked at through that
// handle and held while the walk is inside it, so a folder swapped for a link after the listing
// is still never entered. With removeFolder the result is whether the folder went.
bool DeleteFolderTree(const wchar_t* path, bool removeFolder);
// Removes a tree setup made itself, its temporary folder: every entry goes whatever its
// attributes, which are cleared first (files unpacked into an encrypted or system folder inherit
// them). True when the folder went.
bool DeleteOwnFolderTree(const wchar_t* path);
// Copies the bytes of a file in 1024-byte pieces; the target is replaced only when every byte was
// read and written. The same path in another case counts as copied.
bool CopyFileInChunks(const wchar_t* source, const wchar_t* target);
// An install folder: a drive and its root ("C:\\...") or a share ("\\\\server\\..."), with no part
// that ends in a dot or a blank. A relative path would land in the elevated process's current
// folder and in the registered values; the device namespaces and the parts Windows renames would
// put the program elsewhere than the path shows.
bool IsAbsoluteFolderPath(const wchar_t* path);
// Whether the item at path is itself a junction or symbolic link, read through a handle opened on
// the item and not on what it points to. False when nothing is there.
bool IsLinkItself(const wchar_t* path);

// The folders of a path below a root, each opened as itself (a link is opened, not followed) and
// held until the holder goes. The handles read the folders and do not share delete, so nobody can
// rename, remove or replace a held folder: a write or delete under them lands where they were
// checked. A handle that only reads attributes would not count against a rename, so they read.
// The root is the caller's to trust (the user's chosen install folder, the local application data
// folder) and is neither opened nor looked at.
class CHeldFolders {
 public:
  enum Outcome { kHeld, kMissing, kLink, kUnusable };
  CHeldFolders() {}
  CHeldFolders(const CHeldFolders&) = delete;
  CHeldFolders& operator=(const CHeldFolders&) = delete;
  ~CHeldFolders() { Release(); }

  // Opens every folder of relative below root in order, and its last part too when withLast is
  // set; "." parts name the folder they stand in. With create, a missing part is made inside the
  // held folder before it and then opened as itself, so a link planted under its name is found
  // and never followed. Stops at the first part that is a link (kLink), missing without create
  // (kMissing), or neither a folder nor creatable, ".." included (kUnusable); the parts before it
  // stay held. Each folder made is added to made.
  Outcome Hold(const wchar_t* root, const wchar_t* relative, bool withLast, bool create,
               CMadeFolders* made = nullptr);
  void Release();

 private:
  KivLib::CKivPtrArray m_aHandles;
};

// A file opened with CreateFileW, closed on every way out of the function that holds it.
struct CScopedFile {
  HANDLE handle;
  ~CScopedFile() {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
};

// The calls the tree delete and the link checks make, so that tests can feed it entries the file system here
// cannot make (a folder link, say) and see what it did with them.
struct tagFOLDERTREEFUNCS {
  HANDLE(WINAPI* findFirst)(LPCWSTR pattern, LPWIN32_FIND_DATAW found);
  BOOL(WINAPI* findNext)(HANDLE search, LPWIN32_FIND_DATAW found);
  BOOL(WINAPI* findClose)(HANDLE search);
  BOOL(WINAPI* deleteFile)(LPCWSTR path);
  BOOL(WINAPI* removeDirectory)(LPCWSTR path);
  // The attributes of an item the link checks opened as itself, read through its handle; the
  // path names the item. Wine reports no reparse points, so tests report them here.
  DWORD (*getAttributes)(HANDLE item, LPCWSTR path);
};
// Null, or a null member, keeps the system's call.
void SetFolderTreeFunctions(const tagFOLDERTREEFUNCS* functions);
