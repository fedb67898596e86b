// The ZIP side of the resource manager: archives opened from wide paths or from memory, the two
// ZIP loaders and the extraction utilities that the installer unpacks its payload with.
#include "kivlib/core/ResourceManager.h"

#include <minizip/unzip.h>
// After unzip.h, which brings the declarations it builds on.
#include <minizip/iowin32.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

#include "kivlib/core/FileBytes.h"

namespace KivLib {

namespace {

// The password of protected resource archives; only the per-call resource-ZIP load passes it
// on, and it is never written anywhere. The default opens the archives the products ship.
char g_resourceZipPassword[128] = "qorvatenp";

// General-purpose bits: 0 the item is encrypted, 11 its name is UTF-8 rather than the ANSI
// code page.
constexpr uLong kEncryptedFlag = 0x1;
constexpr uLong kUtf8NameFlag = 0x800;

// Deflate writes at most 258 bytes for every two bits it reads: 1032 for a byte.
constexpr ZPOS64_T kMostDeflateGrowth = 1032;
constexpr uLong kStoredMethod = 0;

// What stands behind every opaque handle the manager hands out.
struct ZipArchive {
  unzFile file = nullptr;
  BYTE* ownedBlock = nullptr;
  // The archive's own length in bytes, which no item's compressed data can pass.
  ZPOS64_T length = 0;
  CKivString basePath;
  // The item minizip points at, so that walks in index order need not start over; -1 unknown.
  long current = -1;
};

// Counts the archives open right now, so that tests can see that every path closes what it opened.
std::atomic<int> g_openArchives{0};

ZipArchive* AsArchive(void* zip) { return static_cast<ZipArchive*>(zip); }

// ---- the memory layer: minizip reads a caller's block in place ----

struct MemorySource {
  const unsigned char* data;
  ZPOS64_T size;
};

struct MemoryCursor {
  MemorySource source;
  ZPOS64_T position;
};

voidpf ZCALLBACK MemoryOpen(voidpf, const void* source, int mode) {
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  return new (std::nothrow) MemoryCursor{*static_cast<const MemorySource*>(source), 0};
}

uLong ZCALLBACK MemoryRead(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* cursor = static_cast<MemoryCursor*>(stream);
  const ZPOS64_T left = cursor->source.size - cursor->position;
  const uLong count = size < left ? size : static_cast<uLong>(left);
  memcpy(buffer, cursor->source.data + cursor->position, count);
  cursor->position += count;
  return count;
}

uLong ZCALLBACK MemoryWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK MemoryTell(voidpf, voidpf stream) { return static_cast<MemoryCursor*>(stream)->position; }

long ZCALLBACK MemorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* cursor = static_cast<MemoryCursor*>(stream);
  ZPOS64_T base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) {
    base = cursor->position;
  } else if (origin == ZLIB_FILEFUNC_SEEK_END) {
    base = cursor->source.size;
  } else if (origin != ZLIB_FILEFUNC_SEEK_SET) {
    return -1;
  }
  if (offset > cursor->source.size - base) return -1;
  cursor->position = base + offset;
  return 0;
}

int ZCALLBACK MemoryClose(voidpf, voidpf stream) {
  delete static_cast<MemoryCursor*>(stream);
  return 0;
}

int ZCALLBACK MemoryError(voidpf, voidpf) { return 0; }

// ---- archives ----

// Takes over the opened file and an owned block; on any failure both are released.
void* WrapArchive(unzFile file, BYTE* ownedBlock, ZPOS64_T length) {
  ZipArchive* archive = file ? new (std::nothrow) ZipArchive : nullptr;
  if (!archive) {
    if (file) unzClose(file);
    delete[] ownedBlock;
    return nullptr;
  }
  archive->file = file;
  archive->ownedBlock = ownedBlock;
  archive->length = length;
  ++g_openArchives;
  return archive;
}

void* OpenMemoryArchive(const void* data, DWORD size, BYTE* ownedBlock) {
  if (!data || size == 0) {
    delete[] ownedBlock;
    return nullptr;
  }
  MemorySource source{static_cast<const unsigned char*>(data), size};
  zlib_filefunc64_def functions{MemoryOpen, MemoryRead,  MemoryWrite, MemoryTell,
                                MemorySeek, MemoryClose, MemoryError, nullptr};
  return WrapArchive(unzOpen2_64(&source, &functions), ownedBlock, size);
}

bool GoToItem(ZipArchive* archive, int index) {
  if (index < 0) return false;
  if (archive->current < 0 || index < archive->current) {
    archive->current = -1;
    if (unzGoToFirstFile(archive->file) != UNZ_OK) return false;
    archive->current = 0;
  }
  while (archive->current < index) {
    if (unzGoToNextFile(archive->file) != UNZ_OK) {
      archive->current = -1;
      return false;
    }
    ++archive->current;
  }
  return true;
}

bool CurrentItemInfo(ZipArchive* archive, unz_file_info64& info) {
  return unzGetCurrentFileInfo64(archive->file, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK;
}

// The name and uncompressed size of the item minizip points at.
bool ReadItemInfo(ZipArchive* archive, CKivString* name, ZPOS64_T* size) {
  unz_file_info64 info;
  if (unzGetCurrentFileInfo64(archive->file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    return false;
  if (size) *size = info.uncompressed_size;
  if (!name) return true;
  const uLong bytes = info.size_filename;
  char* raw = new (std::nothrow) char[bytes + 1];
  if (!raw) return false;
  const bool read =
      unzGetCurrentFileInfo64(archive->file, nullptr, raw, bytes + 1, nullptr, 0, nullptr, 0) == UNZ_OK;
  raw[bytes] = '\0';
  wchar_t* wide = nullptr;
  if (read && bytes > 0) {
    wide = (info.flag & kUtf8NameFlag) ? CKivString::U8toW(raw, static_cast<int>(bytes))
                                       : CKivString::AtoW(raw, static_cast<int>(bytes));
  }
  name->Assign(wide ? wide : L"");
  CKivString::DeleteBuffer(wide);
  delete[] raw;
  return read;
}

// Leaves minizip on the item found, so that it can be read at once.
int FindItem(ZipArchive* archive, const wchar_t* wanted, bool ignoreCase, ZPOS64_T* size) {
  CKivString target(wanted);
  target.Replace(L'\\', L'/');
  CKivString name;
  for (int index = 0; GoToItem(archive, index); ++index) {
    if (!ReadItemInfo(archive, &name, size)) continue;
    if (ignoreCase ? name.CompareNoCase(target) == 0 : name == target) return index;
  }
  if (size) *size = 0;
  return -1;
}

// Reads size bytes of the item opened in minizip.
bool ReadOpenItem(unzFile file, BYTE* buffer, ZPOS64_T size) {
  ZPOS64_T total = 0;
  while (total < size) {
    const ZPOS64_T left = size - total;
    const unsigned chunk = left < (1u << 30) ? static_cast<unsigned>(left) : (1u << 30);
    const int got = unzReadCurrentFile(file, buffer + total, chunk);
    if (got <= 0) return false;
    total += static_cast<ZPOS64_T>(got);
  }
  return true;
}

// Reads the whole current item into a buffer of at least its size. The CRC is checked when the
// item is closed, and only once every byte was read. A protected item needs the password.
bool ReadCurrentItem(ZipArchive* archive, BYTE* buffer, DWORD itemSize, const char* password) {
  unz_file_info64 info;
  if (!CurrentItemInfo(archive, info)) return false;
  // minizip would apply a password to an unprotected item too and garble it, so only a
  // protected item gets one.
  const bool isProtected = (info.flag & kEncryptedFlag) != 0;
  if (isProtected && !password) return false;
  if (unzOpenCurrentFilePassword(archive->file, isProtected ? password : nullptr) != UNZ_OK) return false;
  bool whole = ReadOpenItem(archive->file, buffer, itemSize);
  if (unzCloseCurrentFile(archive->file) != UNZ_OK) whole = false;
  return whole;
}

// Writes the current item to a file; true only when every byte reached it and the CRC held. A
// failed item leaves no file behind.
bool WriteCurrentItem(ZipArchive* archive, const wchar_t* path, ZPOS64_T itemSize) {
  unz_file_info64 info;
  if (!CurrentItemInfo(archive, info) || (info.flag & kEncryptedFlag)) return false;
  if (unzOpenCurrentFile(archive->file) != UNZ_OK) return false;
  CFileWriter file;
  if (!file.Create(path, CREATE_ALWAYS, CFileWriter::KeepPartialFile)) {
    unzCloseCurrentFile(archive->file);
    return false;
  }
  constexpr unsigned kChunk = 64 * 1024;
  BYTE* chunk = new (std::nothrow) BYTE[kChunk];
  bool whole = chunk != nullptr;
  ZPOS64_T total = 0;
  while (whole) {
    const int got = unzReadCurrentFile(archive->file, chunk, kChunk);
    if (got <= 0) {
      whole = got == 0;
      break;
    }
    whole = file.Write(chunk, static_cast<DWORD>(got));
    total += static_cast<ZPOS64_T>(got);
  }
  delete[] chunk;
  if (total != itemSize) whole = false;
  if (unzCloseCurrentFile(archive->file) != UNZ_OK) whole = false;
  if (!file.Close()) whole = false;
  // A cut-off or damaged item would later pass for a whole file.
  if (!whole) ::DeleteFileW(path);
  return whole;
}

// A segment of dots (and the spaces Windows strips) that climbs out of its folder.
bool IsParentSegment(const wchar_t* begin, const wchar_t* end) {
  int dots = 0;
  for (const wchar_t* p = begin; p < end; ++p) {
    if (*p == L'.') {
      ++dots;
    } else if (*p != L' ') {
      return false;
    }
  }
  return dots >= 2;
}

// For a name with '/' separators: would it land outside the folder it is extracted under? A ':'
// anywhere names a drive or an alternate stream of some file, never a plain item.
bool LeavesFolder(const CKivString& name) {
  if (name.IsEmpty() || name[0] == L'/' || name.Find(L':') >= 0) return true;
  const wchar_t* segment = name.GetData();
  for (;;) {
    const wchar_t* end = wcschr(segment, L'/');
    if (!end) return IsParentSegment(segment, segment + wcslen(segment));
    if (IsParentSegment(segment, end)) return true;
    segment = end + 1;
  }
}

// What CResourceManager::NamesDosDevice says.
bool NamesDevice(const wchar_t* path) {
  static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL"};
  static const wchar_t* const kNumbered[] = {L"COM", L"LPT"};
  if (!path) return false;
  for (const wchar_t* segment = path; *segment;) {
    const size_t length = wcscspn(segment, L"/\\");
    const wchar_t* next = segment[length] ? segment + length + 1 : segment + length;
    // The device is named by what comes before any extension or stream, less the spaces
    // Windows strips.
    size_t stem = wcscspn(segment, L".:/\\");
    while (stem > 0 && segment[stem - 1] == L' ') --stem;
    if (stem == 3) {
      for (const wchar_t* device : kDevices) {
        if (_wcsnicmp(segment, device, 3) == 0) return true;
      }
    } else if (stem == 4 && segment[3] >= L'1' && segment[3] <= L'9') {
      for (const wchar_t* device : kNumbered) {
        if (_wcsnicmp(segment, device, 3) == 0) return true;
      }
    }
    segment = next;
  }
  return false;
}

// Extracts one item to its name under the archive's base folder. A confined extraction refuses a
// name that would leave the folder even when no base folder is set; a device name is always
// refused, before anything is opened.
bool ExtractItem(ZipArchive* archive, int index, const wchar_t* fileName, bool confined) {
  CKivString name(fileName);
  name.Replace(L'\\', L'/');
  if ((confined || !archive->basePath.IsEmpty()) && LeavesFolder(name)) return false;
  if (NamesDevice(name)) return false;
  ZPOS64_T size = 0;
  if (!GoToItem(archive, index) || !ReadItemInfo(archive, nullptr, &size)) return false;
  CKivString path = archive->basePath + name;
  path.Replace(L'/', L'\\');
  if (name.GetLast() == L'/') return CResourceManager::CreateFilePath(path);
  const int cut = path.ReverseFind(L'\\');
  if (cut > 0) CResourceManager::CreateFilePath(path.Left(cut));
  return WriteCurrentItem(archive, path, size);
}

// Extracts every item in index order, up to the end of the central directory even when the end
// record claims more items; the count of items reached, or -1 when any failed.
int ExtractAll(void* zip, const wchar_t* folder) {
  CResourceManager::SetUnzipBasePath(zip, folder);
  const int count = CResourceManager::GetZipItemCount(zip);
  bool whole = count >= 0;
  int index = 0;
  for (; index < count && GoToItem(AsArchive(zip), index); ++index) {
    const CKivString name = CResourceManager::GetZipItemName(zip, index);
    if (!ExtractItem(AsArchive(zip), index, name, true)) whole = false;
  }
  return whole ? index : -1;
}

bool ExtractNamedItem(void* zip, const wchar_t* itemName, const wchar_t* folder) {
  if (!itemName) return false;
  CResourceManager::SetUnzipBasePath(zip, folder);
  const int index = FindItem(AsArchive(zip), itemName, true, nullptr);
  if (index < 0) return false;
  const CKivString stored = CResourceManager::GetZipItemName(zip, index);
  return ExtractItem(AsArchive(zip), index, stored, true);
}

// Whether an item's declared sizes can be true of its archive, so that a reader may take memory
// for them: no more than the largest item we read whole, compressed data inside the archive, and
// no more than that data can unpack to.
bool DeclaredSizesFit(const ZipArchive* archive, const unz_file_info64& info) {
  if (info.uncompressed_size > CResourceManager::kMaxZipItemBytes) return false;
  if (info.compressed_size > archive->length) return false;
  const ZPOS64_T growth = info.compression_method == kStoredMethod ? 1 : kMostDeflateGrowth;
  return info.uncompressed_size <= info.compressed_size * growth;
}

// Reads an item found ignoring case into a new[] buffer of its exact size plus spare zero bytes.
bool ReadNamedItem(void* zip, const wchar_t* name, const char* password, DWORD spare, BYTE*& data,
                   DWORD& size) {
  if (!zip) return false;
  ZPOS64_T itemSize = 0;
  if (FindItem(AsArchive(zip), name, true, &itemSize) < 0) return false;
  unz_file_info64 info;
  if (!CurrentItemInfo(AsArchive(zip), info) || !DeclaredSizesFit(AsArchive(zip), info)) return false;
  if (itemSize == 0 || itemSize > MAXDWORD - spare) return false;
  const DWORD length = static_cast<DWORD>(itemSize);
  BYTE* buffer = new (std::nothrow) BYTE[static_cast<size_t>(length) + spare];
  if (!buffer) return false;
  if (!ReadCurrentItem(AsArchive(zip), buffer, length, password)) {
    delete[] buffer;
    data = nullptr;
    return false;
  }
  for (DWORD i = 0; i < spare; ++i) buffer[length + i] = 0;
  data = buffer;
  size = length;
  return true;
}

bool IsMemoryBlockUsable(const void* data, DWORD size, const wchar_t* folder) {
  return data && size != 0 && !CKivBaseClass::IsBufferEmpty(folder);
}

}  // namespace

int CResourceManager::CountOpenZipHandles() { return g_openArchives; }

bool CResourceManager::NamesDosDevice(const wchar_t* path) { return NamesDevice(path); }

bool CResourceManager::SetResourceZipPassword(const char* password) {
  if (!password) return false;
  const size_t length = strlen(password);
  if (length >= sizeof(g_resourceZipPassword)) return false;
  memcpy(g_resourceZipPassword, password, length + 1);
  return true;
}

// ---- loaders ----

bool CResourceManager::LoadFileFromZip(const wchar_t* name, BYTE*& data, DWORD& size) {
  if (!name) return false;
  void* zip = nullptr;
  const bool perCall = !IsCachedResourceZip();
  if (perCall) {
    const CKivString path = GetResourceFilePath(GetResourceZipFile());
    if (path.IsEmpty()) return false;
    zip = GetZipHandleFromFile(path);
  } else {
    zip = GetResourceZipHandle();
  }
  const bool loaded = ReadNamedItem(zip, name, perCall ? g_resourceZipPassword : nullptr, 0, data, size);
  if (perCall) CloseZipHandle(zip);
  return loaded;
}

bool CResourceManager::LoadFileFromImageZip(const wchar_t* name, BYTE*& data, DWORD& size) {
  if (!name) return false;
  if (IsBufferEmpty(m_pstrImagesZip)) {
    if (m_bParentResource && m_pParentManager)
      return m_pParentManager->LoadFileFromImageZip(name, data, size);
    return false;
  }
  const bool perCall = !m_bCachedImagesZip;
  void* zip = perCall ? GetZipHandle(m_pstrImagesZip) : m_hImagesZip;
  const bool loaded = ReadNamedItem(zip, name, nullptr, 1, data, size);
  if (perCall) CloseZipHandle(zip);
  return loaded;
}

// ---- archives ----

void* CResourceManager::GetZipHandle(const wchar_t* name) {
  const CKivString path = GetResourceFilePath(name);
  if (path.IsEmpty()) return nullptr;
  CKivString local;
  CKivString url;
  if (!SplitWebPath(path, local, url)) return GetZipHandleFromFile(local);
  BYTE* block = nullptr;
  DWORD size = 0;
  if (!LoadFileFromWeb(url, block, size)) return nullptr;
  // The downloaded bytes belong to the handle from here on.
  return OpenMemoryArchive(block, size, block);
}

void* CResourceManager::GetZipHandleFromFile(const wchar_t* path) {
  if (IsBufferEmpty(path)) return nullptr;
  zlib_filefunc64_def functions;
  fill_win32_filefunc64W(&functions);
  WIN32_FILE_ATTRIBUTE_DATA attributes;
  ZPOS64_T length = 0;
  if (::GetFileAttributesExW(path, GetFileExInfoStandard, &attributes))
    length = ZPOS64_T(attributes.nFileSizeHigh) << 32 | attributes.nFileSizeLow;
  return WrapArchive(unzOpen2_64(path, &functions), nullptr, length);
}

void* CResourceManager::GetZipHandleFromBuffer(const void* data, DWORD size) {
  return OpenMemoryArchive(data, size, nullptr);
}

void CResourceManager::CloseZipHandle(void* zip) {
  ZipArchive* archive = AsArchive(zip);
  if (!archive) return;
  unzClose(archive->file);
  delete[] archive->ownedBlock;
  delete archive;
  --g_openArchives;
}

bool CResourceManager::SetUnzipBasePath(void* zip, const wchar_t* folder) {
  ZipArchive* archive = AsArchive(zip);
  if (!archive) return false;
  archive->basePath = folder ? folder : L"";
  if (!archive->basePath.IsEmpty() && archive->basePath.GetLast() != L'\\' &&
      archive->basePath.GetLast() != L'/') {
    archive->basePath += L'\\';
  }
  return true;
}

int CResourceManager::GetZipItemCount(void* zip) {
  ZipArchive* archive = AsArchive(zip);
  if (!archive) return -1;
  unz_global_info64 info;
  if (unzGetGlobalInfo64(archive->file, &info) != UNZ_OK) return 0;
  return info.number_entry > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(info.number_entry);
}

int CResourceManager::GetZipItemIndex(void* zip, const wchar_t* name, DWORD* size) {
  ZipArchive* archive = AsArchive(zip);
  if (!archive) return -1;
  ZPOS64_T itemSize = 0;
  const int index = name ? FindItem(archive, name, false, &itemSize) : -1;
  if (size) *size = index < 0 ? 0 : static_cast<DWORD>(itemSize);
  return index;
}

CKivString CResourceManager::GetZipItemName(void* zip, int index, DWORD* size) {
  ZipArchive* archive = AsArchive(zip);
  CKivString name;
  ZPOS64_T itemSize = 0;
  if (archive && GoToItem(archive, index) && ReadItemInfo(archive, &name, &itemSize) && size) {
    *size = static_cast<DWORD>(itemSize);
  }
  return name;
}

bool CResourceManager::IsZipItem(void* zip, int index) {
  ZipArchive* archive = AsArchive(zip);
  return archive && GoToItem(archive, index);
}

DWORD CResourceManager::GetZipItemUnCompressSize(void* zip, int index) {
  ZipArchive* archive = AsArchive(zip);
  ZPOS64_T itemSize = 0;
  if (!archive || !GoToItem(archive, index) || !ReadItemInfo(archive, nullptr, &itemSize)) return 0;
  return static_cast<DWORD>(itemSize);
}

bool CResourceManager::UnzipFile(void* zip, int index, const wchar_t* fileName) {
  if (!zip || index < 0 || !fileName) return false;
  return ExtractItem(AsArchive(zip), index, fileName, false);
}

bool CResourceManager::UnzipFile(void* zip, int index, void* buffer, DWORD size) {
  ZipArchive* archive = AsArchive(zip);
  ZPOS64_T itemSize = 0;
  if (!archive || !buffer || !GoToItem(archive, index) || !ReadItemInfo(archive, nullptr, &itemSize))
    return false;
  if (itemSize > size) return false;
  return ReadCurrentItem(archive, static_cast<BYTE*>(buffer), static_cast<DWORD>(itemSize), nullptr);
}

int CResourceManager::UnzipFileToPath(const wchar_t* zipPath, const wchar_t* folder) {
  void* zip = GetZipHandleFromFile(zipPath);
  if (!zip) return -1;
  const int extracted = ExtractAll(zip, folder);
  CloseZipHandle(zip);
  return extracted < 0 ? -2 : 0;
}

int CResourceManager::UnzipFileToPath(const void* data, DWORD size, const wchar_t* folder) {
  if (!IsMemoryBlockUsable(data, size, folder)) return -1;
  void* zip = GetZipHandleFromBuffer(data, size);
  if (!zip) return -1;
  const int extracted = ExtractAll(zip, folder);
  CloseZipHandle(zip);
  return extracted < 0 ? -2 : extracted;
}

bool CResourceManager::UnzipFileToPath(const wchar_t* zipPath, const wchar_t* itemName,
                                       const wchar_t* folder) {
  void* zip = GetZipHandleFromFile(zipPath);
  if (!zip) return false;
  const bool extracted = ExtractNamedItem(zip, itemName, folder);
  CloseZipHandle(zip);
  return extracted;
}

bool CResourceManager::UnzipFileToPath(const void* data, DWORD size, const wchar_t* itemName,
                                       const wchar_t* folder) {
  if (!IsMemoryBlockUsable(data, size, folder)) return false;
  void* zip = GetZipHandleFromBuffer(data, size);
  if (!zip) return false;
  const bool extracted = ExtractNamedItem(zip, itemName, folder);
  CloseZipHandle(zip);
  return extracted;
}

}  // namespace KivLib
