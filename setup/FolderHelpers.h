// The folder and file routines every install step shares. Folder paths end in a backslash. setup
// runs elevated over folders the user can write to, so the tree delete never follows a link and
// a copy replaces its target only once every byte arrived.
#pragma once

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
// is removed itself and never entered. With removeFolder the result is whether the folder went.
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
// Whether a path joined below base runs through a junction or symbolic link that already exists
// there: every folder of relative, and its last part too when withLast is set. base itself is the
// user's choice and is not looked at.
bool ReachesThroughLink(const wchar_t* base, const wchar_t* relative, bool withLast);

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
  // What the link checks read; Wine reports no reparse points, so tests report them here.
  DWORD(WINAPI* getAttributes)(LPCWSTR path);
};
// Null, or a null member, keeps the system's call.
void SetFolderTreeFunctions(const tagFOLDERTREEFUNCS* functions);
