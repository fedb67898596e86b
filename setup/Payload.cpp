// The payload: a ZIP archive appended to setup and closed by a 12-byte trailer (its length N,
// big-endian, then "KIVRCZIP"), or the ZIP file beside setup; unpacked into a fresh temporary
// folder. setup runs elevated: the temporary folder lives in the user's writable temp folder, so
// its name cannot be guessed and it is used only when this run made it.
#include "setup/FolderHelpers.h"
#include "setup/MainFrame.h"
#include "setup/SetupTexts.h"

// Needs the Windows types first; it includes no Windows header itself.
#include <sddl.h>

using KivLib::CKivString;
using KivLib::CResourceManager;

namespace {

const char kPayloadMagic[] = "KIVRCZIP";
constexpr LONGLONG kMagicSize = 8;
constexpr LONGLONG kTrailerSize = 12;
constexpr int kTempFolderTries = 16;
// Administrators and SYSTEM alone, inherited by what is unpacked inside.
const wchar_t kTempFolderAccess[] = L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";

bool ReadAt(HANDLE file, LONGLONG offset, void* data, DWORD size) {
  LARGE_INTEGER at;
  at.QuadPart = offset;
  if (offset < 0 || !::SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) return false;
  DWORD got = 0;
  return ::ReadFile(file, data, size, &got, nullptr) && got == size;
}

}  // namespace

CKivString CMainFrame::GetFallbackPayloadPath(const wchar_t* modulePath) {
  CKivString path(modulePath);
  path.MakeLower();
  path.Replace(L".exe", L".zip");
  return path;
}

void* CMainFrame::OpenAppendedPayload(size_t& length) {
  length = 0;
  const CKivString self = SetupSeams().modulePath();
  CKivString message;
  // The UTF-16 path: setup may sit in a folder whose name the ANSI code page cannot spell.
  CScopedFile file = {::CreateFileW(self, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (file.handle == INVALID_HANDLE_VALUE) {
    message.Format(setuptexts::kPayloadOpen, self.GetData());
    ShowMessage(message);
    return nullptr;
  }
  message.Format(setuptexts::kPayloadSeek, self.GetData());
  LARGE_INTEGER fileSize = {};
  char magic[kMagicSize] = {};
  if (!::GetFileSizeEx(file.handle, &fileSize) ||
      !ReadAt(file.handle, fileSize.QuadPart - kMagicSize, magic, sizeof(magic))) {
    ShowMessage(message);
    return nullptr;
  }
  if (::memcmp(magic, kPayloadMagic, sizeof(magic)) != 0) return nullptr;
  BYTE bigEndian[4] = {};
  if (!ReadAt(file.handle, fileSize.QuadPart - kTrailerSize, bigEndian, sizeof(bigEndian))) {
    ShowMessage(message);
    return nullptr;
  }
  const DWORD archiveSize =
      (DWORD(bigEndian[0]) << 24) | (DWORD(bigEndian[1]) << 16) | (DWORD(bigEndian[2]) << 8) | bigEndian[3];
  length = archiveSize;
  // A length beyond what stands before the trailer is a damaged trailer, found before anything
  // is allocated for it.
  const LONGLONG archiveStart = fileSize.QuadPart - kTrailerSize - LONGLONG(archiveSize);
  LARGE_INTEGER at;
  at.QuadPart = archiveStart;
  if (archiveStart < 0 || !::SetFilePointerEx(file.handle, at, nullptr, FILE_BEGIN)) {
    ShowMessage(message);
    return nullptr;
  }
  // Kept until the process ends: the handle reads from these bytes.
  BYTE* archive = SetupSeams().allocatePayload(archiveSize);
  DWORD got = 0;
  if (!archive || !::ReadFile(file.handle, archive, archiveSize, &got, nullptr) || got != archiveSize) {
    delete[] archive;
    ShowMessage(setuptexts::kPayloadRead);
    return nullptr;
  }
  void* zip = CResourceManager::GetZipHandleFromBuffer(archive, archiveSize);
  if (!zip) {
    delete[] archive;
    ShowMessage(setuptexts::kPayloadFormat);
    return nullptr;
  }
  return zip;
}

bool CMainFrame::CreateTempFolder() {
  RemoveTempFolder();
  wchar_t temp[MAX_PATH + 1] = {};
  const DWORD length = SetupSeams().tempPath(MAX_PATH, temp);
  if (length == 0 || length >= MAX_PATH) return false;
  CKivString base(temp);
  if (base.GetLast() != L'\\') base += L'\\';
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kTempFolderAccess, SDDL_REVISION_1, &descriptor,
                                                              nullptr))
    return false;
  bool made = false;
  // A folder that already exists may have been planted: only a newly made one is used.
  for (int attempt = 0; attempt < kTempFolderTries && !made; ++attempt) {
    CKivString name;
    name.SmallFormat(L"quillmere~tmp~%X\\", static_cast<unsigned>(SetupSeams().randomValue()));
    const CKivString folder = base + name;
    bool taken = false;
    m_hTempFolder = CreateHeldFolder(folder, descriptor, taken);
    if (m_hTempFolder != INVALID_HANDLE_VALUE) {
      m_strTempFolder = folder;
      made = true;
    } else if (!taken) {
      break;
    }
  }
  ::LocalFree(descriptor);
  return made;
}

bool CMainFrame::ExtractPayload() {
  size_t length = 0;
  void* zip = OpenAppendedPayload(length);
  if (!zip) {
    const CKivString fallback = GetFallbackPayloadPath(SetupSeams().modulePath());
    zip = CResourceManager::GetZipHandleFromFile(fallback);
    if (!zip) {
      ShowMessage(setuptexts::kPayloadMissing);
      return false;
    }
  }
  if (!CreateTempFolder()) {
    CResourceManager::CloseZipHandle(zip);
    ShowMessage(setuptexts::kTempFolder);
    return false;
  }
  const int count = CResourceManager::GetZipItemCount(zip);
  bool whole = true;
  // An item missing from the temporary folder would leave the install incomplete, or leave a
  // name there that something else could take. Every item is written through the folder's
  // handle, whatever its name leads to now.
  for (int index = 0; index < count && whole; ++index) {
    const CKivString name = CResourceManager::GetZipItemName(zip, index);
    const bool folderEntry = !name.IsEmpty() && (name.GetLast() == L'/' || name.GetLast() == L'\\');
    CHeldFolders folders;
    whole =
        IsArchiveItemName(name) &&
        folders.HoldBelow(m_hTempFolder, m_strTempFolder, name, folderEntry, true) == CHeldFolders::kHeld &&
        (folderEntry || UnzipItemInto(zip, index, folders.Folder(), LastPart(name)));
  }
  CResourceManager::CloseZipHandle(zip);
  if (!whole) ShowMessage(setuptexts::kPayloadMissing);
  return whole;
}
