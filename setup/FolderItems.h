// Items opened relative to a folder's handle, each as itself and never what a link points to, and
// the calls setup makes on them through their handles. setup runs elevated over folders the user
// can write to, so its file services reach every item this way: a second look by name would be a
// race with the user.
#pragma once

#include "kivlib/core/Platform.h"
#include "kivlib/core/SystemLibrary.h"

// What a hold reads: the folder's entries, its attributes and its access list; it shares no
// delete.
constexpr ACCESS_MASK kHoldAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | READ_CONTROL;
constexpr ULONG kHoldSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr ULONG kAllSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What a folder setup made shares while it holds it: nobody may write it, so nobody can make the
// still empty folder a mount point (on a network share the server would follow it) or change it
// otherwise behind setup's back. Items inside are still made through the handle.
constexpr ULONG kMadeSharing = FILE_SHARE_READ;

// The statuses NtCreateFile gives for a missing item, a taken name and an item open elsewhere.
constexpr NTSTATUS kNameNotFound = static_cast<NTSTATUS>(0xC0000034L);
constexpr NTSTATUS kPathNotFound = static_cast<NTSTATUS>(0xC000003AL);
constexpr NTSTATUS kNameCollision = static_cast<NTSTATUS>(0xC0000035L);
constexpr NTSTATUS kSharingViolation = static_cast<NTSTATUS>(0xC0000043L);
constexpr NTSTATUS kNotImplemented = static_cast<NTSTATUS>(0xC0000002L);

inline bool IsMissingStatus(NTSTATUS status) { return status == kNameNotFound || status == kPathNotFound; }

inline bool IsLinkAttributes(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

inline bool IsFolderAttributes(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

template <typename Function>
Function NtdllFunction(const char* name) {
  return KivLib::SystemFunctionAs<Function>(L"ntdll.dll", name);
}

// NtCreateFile relative to a folder's handle: the item name (one part) inside it, itself and never
// what a link points to. access, share, disposition (FILE_OPEN, FILE_CREATE) and options
// (FILE_DIRECTORY_FILE ...) are NtCreateFile's; synchronous access is added. INVALID_HANDLE_VALUE
// on failure, with its status in *status.
HANDLE OpenInFolder(HANDLE folder, const wchar_t* name, int length, ACCESS_MASK access, ULONG share,
                    ULONG disposition, ULONG options, NTSTATUS* status = nullptr);
// Marks an item opened with DELETE access for removal and closes the handle: the item goes with
// its last handle. False, and the item stays, when it cannot go (a folder that is not empty).
bool RemoveThroughHandle(HANDLE item);

// NtSetInformationFile on an item's handle.
bool SetInformation(HANDLE item, void* information, ULONG size, FILE_INFORMATION_CLASS kind);
// Marks an item opened with DELETE access for removal when its last handle closes.
bool MarkForRemoval(HANDLE item);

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
// The calls in place now: the system's, or a test's.
const tagFOLDERTREEFUNCS& FolderTreeFunctions();
// Puts a stand-in for NtCreateFile, which every item below a held folder is opened or made with,
// so that tests see the folder handle and the options each open names; null keeps the system's.
void SetItemOpenFunction(NTCREATEFILE create);
