// The payload: a ZIP archive appended to setup and closed by a 12-byte trailer (its length N,
// big-endian, then "KIVRCZIP"), or the ZIP file beside setup. setup runs elevated from a folder
// the user can write to, so neither place is trusted: the packer writes the archive's SHA-256 into
// setup's image, and only bytes that match it, read once and whole, are used. What setup installs
// comes from those bytes in memory; nothing of them is unpacked anywhere first.
#include <string.h>

#include "kivlib/core/FileBytes.h"
#include "kivlib/core/Hash.h"
#include "setup/FileInFolder.h"
#include "setup/FolderItems.h"
#include "setup/MainFrame.h"
#include "setup/PathRules.h"
#include "setup/SetupTexts.h"

using KivLib::CKivString;
using KivLib::CResourceManager;
using KivLib::HASH;

namespace {

const char kPayloadMagic[] = "KIVRCZIP";
constexpr LONGLONG kMagicSize = 8;
constexpr LONGLONG kTrailerSize = 12;

// The digest block: a marker that tools/pack-setup finds in the linked setup, and the 32 bytes
// after it, zero as built, where the packer writes the payload's SHA-256. It is read where the
// loader mapped it at start-up, never from setup's file, which may have been swapped since.
// volatile, so that the bytes are read as the packer left them, not as the compiler built them;
// placed among the read-only data by name, where nothing in the process can change it and where a
// volatile object would not go by itself.
constexpr int kDigestMarkerSize = 16;
[[gnu::used,
  gnu::section(".rdata")]] const volatile BYTE g_packedDigestBlock[kDigestMarkerSize + HASH::kSHA256Size] = {
    'K', 'I', 'V', 'P', 'A', 'Y', 'L', 'O', 'A', 'D', 'S', 'H', 'A', '2', '5', '6'};

bool ReadAt(HANDLE file, LONGLONG offset, void* data, DWORD size) {
  LARGE_INTEGER at;
  at.QuadPart = offset;
  if (offset < 0 || !::SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) return false;
  DWORD got = 0;
  return ::ReadFile(file, data, size, &got, nullptr) && got == size;
}

}  // namespace

bool ReadPackedDigest(BYTE* digest) {
  bool packed = false;
  for (int i = 0; i < HASH::kSHA256Size; ++i) {
    digest[i] = g_packedDigestBlock[kDigestMarkerSize + i];
    if (digest[i]) packed = true;
  }
  return packed;
}

CKivString CMainFrame::GetFallbackPayloadPath(const wchar_t* modulePath) {
  CKivString path(modulePath);
  path.MakeLower();
  path.Replace(L".exe", L".zip");
  return path;
}

bool CMainFrame::HoldOwnFile() {
  if (!m_bOwnFileTried) {
    m_bOwnFileTried = true;
    // The mapping's own name for the file follows it when it is renamed: a file put under setup's
    // old name is never the one held. Opened by that native name alone, with no folder handle.
    const CKivString image = SetupSeams().imageFileName();
    m_hOwnFile = image.IsEmpty() ? INVALID_HANDLE_VALUE
                                 : OpenInFolder(nullptr, image, image.GetLength(), GENERIC_READ,
                                                FILE_SHARE_READ, FILE_OPEN, FILE_NON_DIRECTORY_FILE);
  }
  return m_hOwnFile != INVALID_HANDLE_VALUE;
}

void CMainFrame::ReleaseOwnFile() {
  m_bOwnFileTried = true;
  if (m_hOwnFile != INVALID_HANDLE_VALUE) ::CloseHandle(m_hOwnFile);
  m_hOwnFile = INVALID_HANDLE_VALUE;
}

bool CMainFrame::MatchesPackedDigest(const BYTE* data, DWORD size) {
  BYTE packed[HASH::kSHA256Size] = {};
  BYTE digest[HASH::kSHA256Size] = {};
  // Without a digest to compare with, or without the platform's SHA-256, nothing can be trusted.
  if (!SetupSeams().packedDigest(packed) || !HASH::MakeSHA256(data, size, digest)) {
    m_payloadCheck = kPayloadUnchecked;
    return false;
  }
  if (::memcmp(packed, digest, sizeof(digest)) == 0) return true;
  if (m_payloadCheck == kPayloadNotRefused) m_payloadCheck = kPayloadAltered;
  return false;
}

void* CMainFrame::KeepPayload(BYTE* data, DWORD size) {
  void* zip = CResourceManager::GetZipHandleFromBuffer(data, size);
  if (!zip) {
    delete[] data;
    return nullptr;
  }
  // Kept until the frame goes: the handles read from these bytes.
  delete[] m_pPayload;
  m_pPayload = data;
  m_nPayloadSize = size;
  return zip;
}

void CMainFrame::ClosePayloadArchive() {
  CResourceManager::CloseZipHandle(m_pPayloadZip);
  m_pPayloadZip = nullptr;
}

void* CMainFrame::OpenAppendedPayload(size_t& length) {
  length = 0;
  if (m_pPayload) {
    length = m_nPayloadSize;
    return CResourceManager::GetZipHandleFromBuffer(m_pPayload, m_nPayloadSize);
  }
  const CKivString self = SetupSeams().modulePath();
  CKivString message;
  // Read through the handle held since start-up: setup's name may lead to another file by now.
  if (!HoldOwnFile()) {
    message.Format(setuptexts::kPayloadOpen, self.GetData());
    ShowMessage(message);
    return nullptr;
  }
  const HANDLE file = m_hOwnFile;
  message.Format(setuptexts::kPayloadSeek, self.GetData());
  LARGE_INTEGER fileSize = {};
  char magic[kMagicSize] = {};
  if (!::GetFileSizeEx(file, &fileSize) ||
      !ReadAt(file, fileSize.QuadPart - kMagicSize, magic, sizeof(magic))) {
    ShowMessage(message);
    return nullptr;
  }
  if (::memcmp(magic, kPayloadMagic, sizeof(magic)) != 0) return nullptr;
  BYTE bigEndian[4] = {};
  if (!ReadAt(file, fileSize.QuadPart - kTrailerSize, bigEndian, sizeof(bigEndian))) {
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
  if (archiveStart < 0 || !::SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) {
    ShowMessage(message);
    return nullptr;
  }
  BYTE* archive = SetupSeams().allocatePayload(archiveSize);
  DWORD got = 0;
  if (!archive || !::ReadFile(file, archive, archiveSize, &got, nullptr) || got != archiveSize) {
    delete[] archive;
    ShowMessage(setuptexts::kPayloadRead);
    return nullptr;
  }
  // Nothing of the archive is looked at before it matched, not even its directory.
  if (!MatchesPackedDigest(archive, archiveSize)) {
    delete[] archive;
    return nullptr;
  }
  void* zip = KeepPayload(archive, archiveSize);
  if (!zip) ShowMessage(setuptexts::kPayloadFormat);
  return zip;
}

void* CMainFrame::OpenFallbackPayload() {
  if (m_pPayload) return CResourceManager::GetZipHandleFromBuffer(m_pPayload, m_nPayloadSize);
  const CKivString path = GetFallbackPayloadPath(SetupSeams().modulePath());
  // Read whole through one handle that lets nobody write meanwhile, then checked like the
  // appended archive.
  CScopedFile file = {::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr)};
  BYTE* data = nullptr;
  DWORD size = 0;
  if (file.handle == INVALID_HANDLE_VALUE || !KivLib::ReadHandleBytes(file.handle, data, size, 0))
    return nullptr;
  if (!MatchesPackedDigest(data, size)) {
    delete[] data;
    return nullptr;
  }
  return KeepPayload(data, size);
}

bool CMainFrame::ExtractPayload() {
  ClosePayloadArchive();
  m_payloadCheck = kPayloadNotRefused;
  BYTE packed[HASH::kSHA256Size] = {};
  // An unpacked setup has nothing to check a payload by, so it installs none.
  if (!SetupSeams().packedDigest(packed)) {
    ShowMessage(setuptexts::kPayloadUnchecked);
    return false;
  }
  size_t length = 0;
  void* zip = OpenAppendedPayload(length);
  if (!zip) zip = OpenFallbackPayload();
  if (!zip) {
    ShowMessage(m_payloadCheck == kPayloadAltered     ? setuptexts::kPayloadAltered
                : m_payloadCheck == kPayloadUnchecked ? setuptexts::kPayloadUnchecked
                                                      : setuptexts::kPayloadMissing);
    return false;
  }
  const int count = CResourceManager::GetZipItemCount(zip);
  bool whole = true;
  // A name that would climb out of a folder marks an archive setup was never packed with. The
  // walk ends at the archive's last item, whatever count its end record claims.
  for (int index = 0; index < count && whole && CResourceManager::IsZipItem(zip, index); ++index)
    whole = IsArchiveItemName(CResourceManager::GetZipItemName(zip, index));
  if (!whole) {
    CResourceManager::CloseZipHandle(zip);
    ShowMessage(setuptexts::kPayloadMissing);
    return false;
  }
  // setup.ini and every source of its steps are read from here until the install ends.
  m_pPayloadZip = zip;
  return true;
}
