/*
 * Opens, inspects and removes file system items through handles, so that after the open nothing
 * depends on where a path leads. Opens run from OpenInFolder through NativeCreate to the function
 * in g_createItem, which by default forwards to ntdll's NtCreateFile. Attribute, removal and
 * security calls sit in the g_tree table, which other code reaches through FolderTreeFunctions.
 * Both are process-wide state that the two setters replace, and passing null brings the system's
 * calls back.
 */
#include "setup/FolderItems.h"

#include <aclapi.h>

#include "kivlib/core/KivString.h"

using KivLib::CKivString;

namespace {

DWORD HandleAttributes(HANDLE item, LPCWSTR) {
  BY_HANDLE_FILE_INFORMATION information;
  // A failed query gives INVALID_FILE_ATTRIBUTES, which has every bit set, so compare with it
  // before testing a single flag.
  return ::GetFileInformationByHandle(item, &information) ? information.dwFileAttributes
                                                          : INVALID_FILE_ATTRIBUTES;
}

bool HandleRemoval(HANDLE item, LPCWSTR) { return MarkForRemoval(item); }

// The owner and list returned point into the descriptor, so they are valid only until it is freed.
// The result is a Win32 error code, zero on success.
DWORD HandleSecurity(HANDLE item, LPCWSTR, PSID* owner, PACL* dacl, PSECURITY_DESCRIPTOR* descriptor) {
  return ::GetSecurityInfo(item, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                           owner, nullptr, dacl, nullptr, descriptor);
}

// Declared ahead of its body because g_createItem below starts out pointing to it.
NTSTATUS NTAPI SystemCreateFile(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, PLARGE_INTEGER,
                                ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);

const tagFOLDERTREEFUNCS kSystemTreeFunctions = {HandleAttributes, HandleRemoval, HandleSecurity};
tagFOLDERTREEFUNCS g_tree = kSystemTreeFunctions;
NTCREATEFILE g_createItem = SystemCreateFile;

template <typename Member>
void Replace(Member& target, Member standIn) {
  if (standIn) target = standIn;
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
  // The length counts bytes and no terminator is needed, so name may point into a longer path: a
  // length of 3 passes 6 bytes and ignores what follows.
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
  // Synchronous access needs the SYNCHRONIZE right, so both are added here whatever the caller
  // asks for.
  const NTSTATUS result =
      g_createItem(&opened, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share,
                   disposition, options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT, nullptr, 0);
  if (status) *status = result;
  // An NTSTATUS reports failure as a negative value, so zero and positive codes both count as
  // opened.
  return result >= 0 ? opened : INVALID_HANDLE_VALUE;
}

}  // namespace

bool SetInformation(HANDLE item, void* information, ULONG size, FILE_INFORMATION_CLASS kind) {
  static const NTSETINFORMATIONFILE set = NtdllFunction<NTSETINFORMATIONFILE>("NtSetInformationFile");
  IO_STATUS_BLOCK io = {};
  return set && set(item, &io, information, size, kind) >= 0;
}

bool MarkForRemoval(HANDLE item) {
  NATIVE_FILE_DISPOSITION_INFORMATION disposition = {TRUE};
  return SetInformation(item, &disposition, sizeof(disposition), FileDispositionInformation);
}

void SetFolderTreeFunctions(const tagFOLDERTREEFUNCS* functions) {
  g_tree = kSystemTreeFunctions;
  if (!functions) return;
  Replace(g_tree.getAttributes, functions->getAttributes);
  Replace(g_tree.removeItem, functions->removeItem);
  Replace(g_tree.getSecurity, functions->getSecurity);
}

const tagFOLDERTREEFUNCS& FolderTreeFunctions() { return g_tree; }

void SetItemOpenFunction(NTCREATEFILE create) { g_createItem = create ? create : SystemCreateFile; }

HANDLE OpenInFolder(HANDLE folder, const wchar_t* name, int length, ACCESS_MASK access, ULONG share,
                    ULONG disposition, ULONG options, NTSTATUS* status) {
  // An empty name relative to a folder's handle would open that folder itself, so it is refused as
  // not found.
  if (folder == INVALID_HANDLE_VALUE || !name || !*name || length <= 0) {
    if (status) *status = kNameNotFound;
    return INVALID_HANDLE_VALUE;
  }
  return NativeCreate(folder, name, length, access, share, disposition, options, nullptr, status);
}

bool RemoveThroughHandle(HANDLE item) {
  if (item == INVALID_HANDLE_VALUE) return false;
  // Goes straight to MarkForRemoval, not through g_tree.removeItem. The handle is closed whether
  // or not the marking worked, so the caller must not use it again.
  const bool marked = MarkForRemoval(item);
  ::CloseHandle(item);
  return marked;
}
