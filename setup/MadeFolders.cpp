/*
 * Keeps a folder's name and its open handle at the same index of two lists that grow and empty
 * together. Rolling back and keeping an install both end with empty lists; lookup compares file
 * identity, never names.
 */
#include "setup/MadeFolders.h"

#include "setup/FolderItems.h"

namespace {

bool SameItem(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  // A file index is unique only within its volume, so the serial number must match too.
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

void CMadeFolders::Add(const wchar_t* folder, HANDLE made) {
  m_folders.push_back(KivLib::CKivString(folder));
  m_handles.push_back(made);
}

void CMadeFolders::RemoveEmpty() {
  // Fails, and keeps the folder, when anything is inside; the handle goes either way.
  for (auto made = m_handles.rbegin(); made != m_handles.rend(); ++made) RemoveThroughHandle(*made);
  // These handles are already closed; left here, the destructor's Forget would close them again.
  m_handles.clear();
  m_folders.clear();
}

void CMadeFolders::Forget() {
  for (HANDLE made : m_handles) ::CloseHandle(made);
  m_handles.clear();
  m_folders.clear();
}

HANDLE CMadeFolders::HoldAgain(HANDLE probe) const {
  BY_HANDLE_FILE_INFORMATION wanted;
  if (!::GetFileInformationByHandle(probe, &wanted)) return INVALID_HANDLE_VALUE;
  for (HANDLE made : m_handles) {
    BY_HANDLE_FILE_INFORMATION information;
    // A handle that cannot be queried is skipped, so a later one can still match.
    if (!::GetFileInformationByHandle(made, &information) || !SameItem(wanted, information)) continue;
    HANDLE copy = INVALID_HANDLE_VALUE;
    const HANDLE process = ::GetCurrentProcess();
    // DUPLICATE_SAME_ACCESS ignores the 0 access mask, and the copy stays valid after the record
    // closes its own handle.
    return ::DuplicateHandle(process, made, process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)
               ? copy
               : INVALID_HANDLE_VALUE;
  }
  return INVALID_HANDLE_VALUE;
}
