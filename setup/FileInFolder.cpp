/*
 * Writes a file into an open folder so that its final name appears only once the content is
 * complete. Create opens a temporary file in the folder, Write fills it, and Commit renames it
 * over the target and closes it; a failure before the rename ends in Discard. UnzipItemInto runs
 * that sequence for one zip item. The folder's handle is kept as passed, so it must stay open
 * until Commit.
 */
#include "setup/FileInFolder.h"

#include <stddef.h>
#include <string.h>

#include <memory>
#include <new>
#include <vector>

#include "kivlib/core/FileBytes.h"
#include "kivlib/core/ResourceManager.h"
#include "setup/FolderItems.h"

using KivLib::CKivString;

namespace {

// A file written under a name of its own and renamed into place: nobody else opens it meanwhile.
constexpr int kNewNameTries = 16;

}  // namespace

bool UnzipItemInto(void* zip, int index, HANDLE folder, const wchar_t* name) {
  const DWORD size = KivLib::CResourceManager::GetZipItemUnCompressSize(zip, index);
  // An item that claims more than any item setup unpacks is not given memory.
  if (size > KivLib::CResourceManager::kMaxZipItemBytes) return false;
  std::unique_ptr<BYTE[]> bytes(new (std::nothrow) BYTE[size ? size : 1]);
  CFileInFolder out;
  // The item is unpacked in memory first, so a damaged one creates no temporary file.
  return bytes && KivLib::CResourceManager::UnzipFile(zip, index, bytes.get(), size) &&
         out.Create(folder, name) && out.Write(bytes.get(), size) && out.Commit();
}

bool CFileInFolder::Create(HANDLE folder, const wchar_t* name) {
  Discard();
  if (folder == INVALID_HANDLE_VALUE || !name || !*name) return false;
  static LONG serial = 0;
  for (int attempt = 0; attempt < kNewNameTries; ++attempt) {
    CKivString fresh;
    fresh.SmallFormat(L"~qm%04X%04X.tmp", unsigned(::InterlockedIncrement(&serial)) & 0xFFFF,
                      unsigned(::GetTickCount() ^ ::GetCurrentProcessId()) & 0xFFFF);
    NTSTATUS status = 0;
    // DELETE access is what lets this same handle rename the file later.
    m_hFile = OpenInFolder(folder, fresh, fresh.GetLength(), GENERIC_WRITE | DELETE, 0, FILE_CREATE,
                           FILE_NON_DIRECTORY_FILE, &status);
    if (m_hFile != INVALID_HANDLE_VALUE) {
      m_hFolder = folder;
      m_strName = name;
      m_bFailed = false;
      return true;
    }
    // Only a taken name is worth another try, with the next serial; other errors would repeat.
    if (status != kNameCollision) return false;
  }
  return false;
}

bool CFileInFolder::Write(const void* data, DWORD size) {
  if (m_hFile == INVALID_HANDLE_VALUE || m_bFailed) return false;
  // A failed write sticks: later writes are refused and Commit discards the file.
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
  // Counted in bytes without a terminator: "a.dll" gives 10.
  rename->FileNameLength = nameBytes;
  ::memcpy(rename->FileName, m_strName.GetData(), nameBytes);
  if (!SetInformation(m_hFile, rename, ULONG(buffer.size()), FileRenameInformation)) {
    Discard();
    return false;
  }
  // Closed directly, since Discard would now remove the file under its final name.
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
