/*
 * Walks a path part by part from a root or a borrowed folder, opening each folder through the
 * handle of the one before. Hold and HoldBelow drop any earlier hold, set the starting handle and
 * path, and leave the rest to Extend, which cuts out the parts and passes them to HoldPart. The
 * deepest handle and its path move forward together, and the lookups by name start from that
 * handle. A result other than kHeld does not undo the handles gathered so far; Release does.
 */
#include "setup/HeldFolders.h"

#include <wchar.h>

#include "setup/FolderItems.h"
#include "setup/MadeFolders.h"
#include "setup/PathRules.h"

using KivLib::CKivString;

namespace {

bool IsBlank(const wchar_t* text) { return !text || !*text; }

}  // namespace

CHeldFolders::Outcome CHeldFolders::Hold(const wchar_t* root, const wchar_t* relative, bool withLast,
                                         bool create, CMadeFolders* made) {
  Release();
  if (IsBlank(root)) return kUnusable;
  CKivString path(root);
  if (!IsPathSeparator(path.GetLast())) path += L'\\';
  // The root is trusted and opened by its name, following what it is; a root this install made
  // is held again through the handle that made it, as nothing else may hold it.
  HANDLE opened = ::CreateFileW(path, kHoldAccess, kHoldSharing, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // A folder's making handle has DELETE access, which kHoldSharing does not share, so opening it
  // again this way gives a sharing violation. The probe asks for attributes only, which sharing
  // modes do not block, and serves to show made which folder is meant.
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
  // The base never enters m_aHandles, so Release leaves it open and HeldCount does not count it.
  m_hFolder = base;
  m_strPath = basePath;
  if (!IsPathSeparator(m_strPath.GetLast())) m_strPath += L'\\';
  return Extend(relative, withLast, create, made);
}

// With relative "Apps\.\Quill\" and withLast false, Apps is held, "." is skipped, and at Quill the
// closing backslash is passed over, so next meets the end and Apps stays the deepest. With
// withLast true Quill is held too, and the loop ends at the empty part.
CHeldFolders::Outcome CHeldFolders::Extend(const wchar_t* relative, bool withLast, bool create,
                                           CMadeFolders* made) {
  if (m_hFolder == INVALID_HANDLE_VALUE) return kUnusable;
  const wchar_t* part = relative ? relative : L"";
  for (;;) {
    while (IsPathSeparator(*part)) ++part;
    if (!*part) return kHeld;
    const wchar_t* end = part;
    while (*end && !IsPathSeparator(*end)) ++end;
    const wchar_t* next = end;
    while (IsPathSeparator(*next)) ++next;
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
      // The duplicate gives the folder two owners, made and this hold, and it stays open until
      // both have closed theirs. Without made, or when duplicating fails, the hold alone owns the
      // handle.
      if (made && ::DuplicateHandle(process, created, process, &held, 0, FALSE, DUPLICATE_SAME_ACCESS))
        made->Add(path, created);
      else
        held = created;
    } else {
      // This open overwrites status, so the sharing check below judges this attempt and not the
      // failed create.
      held = OpenInFolder(m_hFolder, name, length, kHoldAccess, kHoldSharing, FILE_OPEN, 0, &status);
    }
  }
  if (held == INVALID_HANDLE_VALUE && status == kSharingViolation && made) {
    CScopedFile probe = {
        OpenInFolder(m_hFolder, name, length, FILE_READ_ATTRIBUTES, kAllSharing, FILE_OPEN, 0)};
    if (probe.handle != INVALID_HANDLE_VALUE) held = made->HoldAgain(probe.handle);
  }
  if (held == INVALID_HANDLE_VALUE) return kUnusable;
  // Stored before it is looked at, so Release also closes a link or a plain file; after kLink,
  // Folder() is the link itself.
  m_aHandles.Add(held);
  m_hFolder = held;
  m_strPath = path + L"\\";
  const DWORD attributes = FolderTreeFunctions().getAttributes(held, path);
  if (IsLinkAttributes(attributes)) return kLink;
  if (!IsFolderAttributes(attributes)) return kUnusable;
  return kHeld;
}

DWORD CHeldFolders::ItemAttributes(const wchar_t* name) const {
  if (IsBlank(name)) return INVALID_FILE_ATTRIBUTES;
  CScopedFile item = {
      OpenInFolder(m_hFolder, name, int(::wcslen(name)), FILE_READ_ATTRIBUTES, kAllSharing, FILE_OPEN, 0)};
  return item.handle == INVALID_HANDLE_VALUE
             ? INVALID_FILE_ATTRIBUTES
             : FolderTreeFunctions().getAttributes(item.handle, m_strPath + name);
}

bool CHeldFolders::IsLinkInside(const wchar_t* name) const { return IsLinkAttributes(ItemAttributes(name)); }

void CHeldFolders::RemoveFile(const wchar_t* name) const {
  if (IsBlank(name)) return;
  // FILE_NON_DIRECTORY_FILE makes the open fail on a folder, which therefore stays. No result is
  // reported; IsGone can tell afterwards.
  RemoveThroughHandle(OpenInFolder(m_hFolder, name, int(::wcslen(name)), DELETE | FILE_READ_ATTRIBUTES,
                                   kAllSharing, FILE_OPEN, FILE_NON_DIRECTORY_FILE));
}

bool CHeldFolders::IsGone(const wchar_t* name) const {
  if (IsBlank(name)) return false;
  NTSTATUS status = 0;
  CScopedFile item = {OpenInFolder(m_hFolder, name, int(::wcslen(name)), FILE_READ_ATTRIBUTES, kAllSharing,
                                   FILE_OPEN, 0, &status)};
  // Only a missing status counts: an open refused for access or sharing gives false.
  return item.handle == INVALID_HANDLE_VALUE && IsMissingStatus(status);
}

bool CHeldFolders::HasFile(const wchar_t* name) const {
  const DWORD attributes = ItemAttributes(name);
  return attributes != INVALID_FILE_ATTRIBUTES && !IsLinkAttributes(attributes) &&
         !IsFolderAttributes(attributes);
}

void CHeldFolders::Release() {
  // Closes the deepest first, so each folder is still held while those below it are let go.
  for (int i = m_aHandles.GetSize() - 1; i >= 0; --i) ::CloseHandle(static_cast<HANDLE>(m_aHandles.GetAt(i)));
  m_aHandles.Empty();
  m_hFolder = INVALID_HANDLE_VALUE;
  m_strPath.Empty();
}
