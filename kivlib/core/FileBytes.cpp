/*
 * Reads whole files into one buffer and writes files with every step checked. Path reads open the
 * file and pass the handle to the shared read loop. Both writers end in one replaceable write
 * function: the direct writer remembers the first failure until it is closed, and the atomic
 * writer wraps a direct writer on a temporary file that Commit moves over the target. A save must
 * therefore go through Create, Write and Commit in that order, and without Commit the target is
 * not replaced.
 */
#include "kivlib/core/FileBytes.h"

#include <new>

namespace KivLib {

namespace {

WriteFileFunc g_writeFile = ::WriteFile;

}  // namespace

bool ReadFileBytes(const wchar_t* path, BYTE*& data, DWORD& size, DWORD spare) {
  if (!path || !*path) return false;
  HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool read = ReadHandleBytes(file, data, size, spare);
  ::CloseHandle(file);
  return read;
}

bool ReadHandleBytes(HANDLE file, BYTE*& data, DWORD& size, DWORD spare) {
  DWORD high = 0;
  const DWORD length = ::GetFileSize(file, &high);
  // Sizes are 32-bit throughout the loaders; a file they cannot describe is not read at all.
  if (length == 0 || length == INVALID_FILE_SIZE || high != 0 || length > MAXDWORD - spare) return false;
  // The sum cannot wrap: with a spare of 2, the check above lets through at most 4294967293 bytes.
  BYTE* buffer = new (std::nothrow) BYTE[length + spare];
  if (!buffer) return false;
  DWORD total = 0;
  while (total < length) {
    DWORD got = 0;
    // A read may deliver fewer bytes than asked, so the next one continues at total. Success with
    // 0 bytes means the file ended early, and without that test the loop would not finish.
    if (!::ReadFile(file, buffer + total, length - total, &got, nullptr) || got == 0) break;
    total += got;
  }
  if (total < length) {
    delete[] buffer;
    data = nullptr;
    size = 0;
    return false;
  }
  for (DWORD i = 0; i < spare; ++i) buffer[length + i] = 0;
  data = buffer;
  size = length;
  return true;
}

WriteFileFunc SetFileWriteFunc(WriteFileFunc write) {
  const WriteFileFunc old = g_writeFile;
  g_writeFile = write ? write : ::WriteFile;
  return old;
}

bool WriteWholeBytes(HANDLE file, const void* data, DWORD size) {
  if (size == 0) return true;
  DWORD written = 0;
  // A short write is a failure too: a disk that takes part of a piece is full or gone.
  return g_writeFile(file, data, size, &written, nullptr) && written == size;
}

// ---- direct writes ----

CFileWriter::CFileWriter() : m_hFile(INVALID_HANDLE_VALUE), m_bFailed(true), m_nFailure(KeepPartialFile) {}

CFileWriter::~CFileWriter() { Close(); }

bool CFileWriter::Create(const wchar_t* path, DWORD disposition, Failure failure, DWORD share, DWORD flags) {
  Close();
  // While no file is open m_bFailed is true, so writes after a failed Create are refused.
  if (!path || !*path) return false;
  m_hFile = ::CreateFileW(path, GENERIC_WRITE, share, nullptr, disposition, flags, nullptr);
  if (m_hFile == INVALID_HANDLE_VALUE) return false;
  m_bFailed = false;
  m_nFailure = failure;
  m_strPath = path;
  return true;
}

bool CFileWriter::Write(const void* data, DWORD size) {
  if (m_bFailed) return false;
  if (!WriteWholeBytes(m_hFile, data, size)) m_bFailed = true;
  return !m_bFailed;
}

bool CFileWriter::Close() {
  if (m_hFile == INVALID_HANDLE_VALUE) return false;
  // Must come before the deletion below, which an open handle without delete sharing would block.
  if (!::CloseHandle(m_hFile)) m_bFailed = true;
  m_hFile = INVALID_HANDLE_VALUE;
  // A cut-off file would later pass for a whole one.
  if (m_bFailed && m_nFailure == RemovePartialFile) ::DeleteFileW(m_strPath);
  const bool whole = !m_bFailed;
  // Back to the state of no open file: a second Close answers false.
  m_bFailed = true;
  return whole;
}

// ---- saves through a temporary file ----

CAtomicFileWriter::CAtomicFileWriter() {}

CAtomicFileWriter::~CAtomicFileWriter() { Discard(); }

bool CAtomicFileWriter::Create(const wchar_t* target, const wchar_t* prefix) {
  Discard();
  if (!target || !*target) return false;
  const CKivString path(target);
  const int slash = path.ReverseFind(L'\\');
  const int forward = path.ReverseFind(L'/');
  // The later separator wins: "C:\a\b.txt" gives cut 4 and the folder "C:\a\". With neither
  // present cut is -1 and the current folder is used.
  const int cut = slash > forward ? slash : forward;
  // The same folder keeps the final move a rename on one volume.
  const CKivString folder = cut >= 0 ? path.Left(cut + 1) : CKivString(L".");
  wchar_t temp[MAX_PATH];
  // With 0 as its number the call creates the file itself, so the name is stored before opening,
  // and Discard can remove the file if the open fails.
  if (!::GetTempFileNameW(folder, prefix, 0, temp)) return false;
  m_strTarget = path;
  m_strTemp = temp;
  if (m_file.Create(temp, CREATE_ALWAYS, CFileWriter::KeepPartialFile)) return true;
  Discard();
  return false;
}

bool CAtomicFileWriter::Write(const void* data, DWORD size) { return m_file.Write(data, size); }

bool CAtomicFileWriter::Commit() {
  if (m_strTemp.IsEmpty()) return false;
  // Close answers false after any failed write, and the move is then not tried, so the old target
  // stays.
  const bool moved = m_file.Close() && ::MoveFileExW(m_strTemp, m_strTarget,
                                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  // The temporary name is gone after the move, so Discard must find nothing to delete.
  if (moved) m_strTemp.Empty();
  Discard();
  return moved;
}

void CAtomicFileWriter::Discard() {
  m_file.Close();
  if (!m_strTemp.IsEmpty()) ::DeleteFileW(m_strTemp);
  m_strTemp.Empty();
  m_strTarget.Empty();
}

}  // namespace KivLib
