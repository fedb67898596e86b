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

namespace KivLib {

namespace {

// The one archive opened with a password; only the per-call resource-ZIP load passes it on.
constexpr char kResourceZipPassword[] = "qorvatenp";

// General-purpose bits: 0 the item is encrypted, 11 its name is UTF-8 rather than the ANSI
// code page.
constexpr uLong kEncryptedFlag = 0x1;
constexpr uLong kUtf8NameFlag = 0x800;

// What stands behind every opaque handle the manager hands out.
struct ZipArchive {
  unzFile file = nullptr;
  BYTE* ownedBlock = nullptr;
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
void* WrapArchive(unzFile file, BYTE* ownedBlock) {
  ZipArchive* archive = file ? new (std::nothrow) ZipArchive : nullptr;
  if (!archive) {
    if (file) unzClose(file);
    delete[] ownedBlock;
    return nullptr;
  }
  archive->file = file;
  archive->ownedBlock = ownedBlock;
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
  return WrapArchive(unzOpen2_64(&source, &functions), ownedBlock);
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

// Traditional PKWARE decryption. minizip is built without its own, so protected items are read raw
// and decrypted here.
class ZipDecrypter {
 public:
  explicit ZipDecrypter(const char* password) : table_(get_crc_table()) {
    for (const char* p = password; *p; ++p) Update(static_cast<BYTE>(*p));
  }

  BYTE Decode(BYTE cipher) {
    const uint32_t temp = (keys_[2] & 0xFFFF) | 2;
    const BYTE plain = cipher ^ static_cast<BYTE>((temp * (temp ^ 1)) >> 8);
    Update(plain);
    return plain;
  }

 private:
  uint32_t Crc(uint32_t crc, BYTE byte) const {
    return static_cast<uint32_t>(table_[(crc ^ byte) & 0xFF]) ^ (crc >> 8);
  }

  void Update(BYTE plain) {
    keys_[0] = Crc(keys_[0], plain);
    keys_[1] = (keys_[1] + (keys_[0] & 0xFF)) * 134775813u + 1;
    keys_[2] = Crc(keys_[2], static_cast<BYTE>(keys_[1] >> 24));
  }

  const z_crc_t* table_;
  uint32_t keys_[3] = {305419896u, 591751049u, 878082192u};
};

// Stored or deflated data that must fill the output exactly; more data than the item declares
// is cut off, as minizip does, and the checksum then decides.
bool Expand(int method, BYTE* in, DWORD inSize, BYTE* out, DWORD outSize) {
  if (method == 0) {
    if (inSize < outSize) return false;
    memcpy(out, in, outSize);
    return true;
  }
  if (method != Z_DEFLATED) return false;
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
  stream.next_in = in;
  stream.avail_in = inSize;
  stream.next_out = out;
  stream.avail_out = outSize;
  const int result = inflate(&stream, Z_FINISH);
  inflateEnd(&stream);
  return (result == Z_STREAM_END || result == Z_OK || result == Z_BUF_ERROR) && stream.avail_out == 0;
}

constexpr DWORD kCryptHeaderSize = 12;

bool ReadProtectedItem(ZipArchive* archive, const unz_file_info64& info, BYTE* buffer, DWORD itemSize,
                       const char* password) {
  if (info.compressed_size < kCryptHeaderSize || info.compressed_size > MAXDWORD) return false;
  const DWORD rawSize = static_cast<DWORD>(info.compressed_size);
  int method = 0;
  int level = 0;
  if (unzOpenCurrentFile2(archive->file, &method, &level, 1) != UNZ_OK) return false;
  BYTE* raw = new (std::nothrow) BYTE[rawSize];
  bool whole = raw && ReadOpenItem(archive->file, raw, rawSize);
  unzCloseCurrentFile(archive->file);
  if (whole) {
    ZipDecrypter decrypter(password);
    for (DWORD i = 0; i < rawSize; ++i) raw[i] = decrypter.Decode(raw[i]);
    whole = Expand(method, raw + kCryptHeaderSize, rawSize - kCryptHeaderSize, buffer, itemSize) &&
            crc32(0, buffer, itemSize) == info.crc;
  }
  delete[] raw;
  return whole;
}

// Reads the whole current item into a buffer of at least its size. The CRC is checked when the
// item is closed, and only once every byte was read. A protected item needs the password.
bool ReadCurrentItem(ZipArchive* archive, BYTE* buffer, DWORD itemSize, const char* password) {
  unz_file_info64 info;
  if (!CurrentItemInfo(archive, info)) return false;
  if (info.flag & kEncryptedFlag)
    return password && ReadProtectedItem(archive, info, buffer, itemSize, password);
  if (unzOpenCurrentFile(archive->file) != UNZ_OK) return false;
  bool whole = ReadOpenItem(archive->file, buffer, itemSize);
  if (unzCloseCurrentFile(archive->file) != UNZ_OK) whole = false;
  return whole;
}

// Writes the current item to a file; true only when every byte reached it and the CRC held.
bool WriteCurrentItem(ZipArchive* archive, const wchar_t* path, ZPOS64_T itemSize) {
  unz_file_info64 info;
  if (!CurrentItemInfo(archive, info) || (info.flag & kEncryptedFlag)) return false;
  if (unzOpenCurrentFile(archive->file) != UNZ_OK) return false;
  HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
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
    DWORD written = 0;
    whole = ::WriteFile(file, chunk, static_cast<DWORD>(got), &written, nullptr) &&
            written == static_cast<DWORD>(got);
    total += static_cast<ZPOS64_T>(got);
  }
  delete[] chunk;
  if (total != itemSize) whole = false;
  if (unzCloseCurrentFile(archive->file) != UNZ_OK) whole = false;
  if (!::CloseHandle(file)) whole = false;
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

// For a name with '/' separators: would it land outside the folder it is extracted under?
bool LeavesFolder(const CKivString& name) {
  if (name.IsEmpty() || name[0] == L'/' || name[1] == L':') return true;
  const wchar_t* segment = name.GetData();
  for (;;) {
    const wchar_t* end = wcschr(segment, L'/');
    if (!end) return IsParentSegment(segment, segment + wcslen(segment));
    if (IsParentSegment(segment, end)) return true;
    segment = end + 1;
  }
}

// Extracts one item to its name under the archive's base folder. A confined extraction refuses a
// name that would leave the folder even when no base folder is set.
bool ExtractItem(ZipArchive* archive, int index, const wchar_t* fileName, bool confined) {
  CKivString name(fileName);
  name.Replace(L'\\', L'/');
  if ((confined || !archive->basePath.IsEmpty()) && LeavesFolder(name)) return false;
  ZPOS64_T size = 0;
  if (!GoToItem(archive, index) || !ReadItemInfo(archive, nullptr, &size)) return false;
  CKivString path = archive->basePath + name;
  path.Replace(L'/', L'\\');
  if (name.GetLast() == L'/') return CResourceManager::CreateFilePath(path);
  const int cut = path.ReverseFind(L'\\');
  if (cut > 0) CResourceManager::CreateFilePath(path.Left(cut));
  return WriteCurrentItem(archive, path, size);
}

// Extracts every item in index order; the count of items, or -1 when any failed.
int ExtractAll(void* zip, const wchar_t* folder) {
  CResourceManager::SetUnzipBasePath(zip, folder);
  const int count = CResourceManager::GetZipItemCount(zip);
  bool whole = count >= 0;
  for (int index = 0; index < count; ++index) {
    const CKivString name = CResourceManager::GetZipItemName(zip, index);
    if (!ExtractItem(AsArchive(zip), index, name, true)) whole = false;
  }
  return whole ? count : -1;
}

bool ExtractNamedItem(void* zip, const wchar_t* itemName, const wchar_t* folder) {
  if (!itemName) return false;
  CResourceManager::SetUnzipBasePath(zip, folder);
  const int index = FindItem(AsArchive(zip), itemName, true, nullptr);
  if (index < 0) return false;
  const CKivString stored = CResourceManager::GetZipItemName(zip, index);
  return ExtractItem(AsArchive(zip), index, stored, true);
}

// Reads an item found ignoring case into a new[] buffer of its exact size plus spare zero bytes.
bool ReadNamedItem(void* zip, const wchar_t* name, const char* password, DWORD spare, BYTE*& data,
                   DWORD& size) {
  if (!zip) return false;
  ZPOS64_T itemSize = 0;
  if (FindItem(AsArchive(zip), name, true, &itemSize) < 0) return false;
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
  const bool loaded = ReadNamedItem(zip, name, perCall ? kResourceZipPassword : nullptr, 0, data, size);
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
  return WrapArchive(unzOpen2_64(path, &functions), nullptr);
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
