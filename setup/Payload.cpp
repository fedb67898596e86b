// The payload: a ZIP archive appended to setup and closed by a 12-byte trailer (its length N,
// big-endian, then "KIVRCZIP"), or the ZIP file beside setup; unpacked into a fresh temporary
// folder. setup runs elevated: the temporary folder lives in the user's writable temp folder, so
// its name cannot be guessed and it is used only when this run made it.
#include "setup/FolderHelpers.h"
#include "setup/MainFrame.h"
#include "setup/SetupTexts.h"

// Need the Windows types first; they include no Windows header themselves.
#include <sddl.h>
#include <winternl.h>

using KivLib::CKivString;
using KivLib::CResourceManager;

namespace {

const char kPayloadMagic[] = "KIVRCZIP";
constexpr LONGLONG kMagicSize = 8;
constexpr LONGLONG kTrailerSize = 12;
constexpr int kTempFolderTries = 16;
// Administrators and SYSTEM alone, inherited by what is unpacked inside.
const wchar_t kTempFolderAccess[] = L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";

// What NtCreateFile returns for a name that is taken.
constexpr NTSTATUS kNameCollision = static_cast<NTSTATUS>(0xC0000035L);

// Makes a new folder and opens it in one step, as CreateDirectoryW does without keeping the
// handle: between a make and a later open by name, the user could rename the new folder away and
// put one of theirs in its place. The handle reads the folder and shares no delete, so the folder
// cannot be renamed or replaced while it is held. ntdll's NtCreateFile is looked up by name.
HANDLE CreateHeldFolder(const CKivString& folder, PSECURITY_DESCRIPTOR descriptor, bool& taken) {
  taken = false;
  typedef NTSTATUS(NTAPI * NtCreateFileFn)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK,
                                           PLARGE_INTEGER, ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
  static NtCreateFileFn create = [] {
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll ? reinterpret_cast<NtCreateFileFn>(
                       reinterpret_cast<void*>(::GetProcAddress(ntdll, "NtCreateFile")))
                 : nullptr;
  }();
  if (!create) return INVALID_HANDLE_VALUE;
  // The native form of a drive path or a share; without the closing backslash.
  CKivString native = folder.IsStartWith(L"\\\\") ? L"\\??\\UNC\\" + folder.Mid(2) : L"\\??\\" + folder;
  if (native.GetLast() == L'\\') native = native.Left(native.GetLength() - 1);
  UNICODE_STRING name;
  name.Buffer = const_cast<wchar_t*>(native.GetData());
  name.Length = static_cast<USHORT>(native.GetLength() * sizeof(wchar_t));
  name.MaximumLength = name.Length;
  OBJECT_ATTRIBUTES attributes = {};
  attributes.Length = sizeof(attributes);
  attributes.ObjectName = &name;
  attributes.Attributes = OBJ_CASE_INSENSITIVE;
  attributes.SecurityDescriptor = descriptor;
  IO_STATUS_BLOCK status = {};
  HANDLE held = INVALID_HANDLE_VALUE;
  const NTSTATUS result = create(&held, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE, &attributes,
                                 &status, nullptr, FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 FILE_CREATE, FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (result >= 0) return held;
  taken = result == kNameCollision;
  return INVALID_HANDLE_VALUE;
}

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
  CResourceManager::SetUnzipBasePath(zip, m_strTempFolder);
  const int count = CResourceManager::GetZipItemCount(zip);
  bool whole = true;
  // An item missing from the temporary folder would leave the install incomplete, or leave a
  // name there that something else could take.
  for (int index = 0; index < count && whole; ++index)
    whole = CResourceManager::UnzipFile(zip, index, CResourceManager::GetZipItemName(zip, index));
  CResourceManager::CloseZipHandle(zip);
  if (!whole) ShowMessage(setuptexts::kPayloadMissing);
  return whole;
}
