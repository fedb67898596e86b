// Whole-file reads and checked writes, the one home of file bytes for every loader and saver.
// Reads come in one array-new buffer with spare zero bytes behind them, so text parsers can end on
// a terminator. Writes count as done only when every byte and the close succeeded.
#pragma once

#include "kivlib/core/KivString.h"
#include "kivlib/core/Platform.h"

namespace KivLib {

// Fails for a missing, empty or unreadable file. A short read sets data to null and size to 0;
// every other failure leaves both untouched. The caller frees the buffer with delete[].
bool ReadFileBytes(const wchar_t* path, BYTE*& data, DWORD& size, DWORD spare);
// The same read from a file the caller opened, from its current position to its end; the handle
// stays open.
bool ReadHandleBytes(HANDLE file, BYTE*& data, DWORD& size, DWORD spare);

// Every write of the file writers below goes through this function, so that tests can make
// writes fail or fall short. Null puts ::WriteFile back; the function in force before is returned.
using WriteFileFunc = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
WriteFileFunc SetFileWriteFunc(WriteFileFunc write);
// One whole write through that function: false when it fails or takes fewer bytes.
bool WriteWholeBytes(HANDLE file, const void* data, DWORD size);

// A file written directly, in as many pieces as the caller has. A write that fails or takes fewer
// bytes than it was given fails the file, and later writes do nothing. The destructor closes a
// file the caller did not close.
class CFileWriter {
 public:
  // What a failed file leaves on disk: the bytes that got there, or nothing.
  enum Failure { KeepPartialFile, RemovePartialFile };

  CFileWriter();
  CFileWriter(const CFileWriter&) = delete;
  CFileWriter& operator=(const CFileWriter&) = delete;
  ~CFileWriter();

  // Disposition, sharing and flags are CreateFileW's (CREATE_ALWAYS, FILE_SHARE_WRITE ...).
  bool Create(const wchar_t* path, DWORD disposition, Failure failure, DWORD share = 0,
              DWORD flags = FILE_ATTRIBUTE_NORMAL);
  bool Write(const void* data, DWORD size);
  // True when the file was created and every write and the close succeeded.
  bool Close();

 private:
  HANDLE m_hFile;
  bool m_bFailed;
  Failure m_nFailure;
  CKivString m_strPath;
};

// A file saved through a temporary file in the target's folder: the target is replaced only once
// every byte reached the temporary file, so a failed save leaves the old file as it was and no
// temporary file behind.
class CAtomicFileWriter {
 public:
  CAtomicFileWriter();
  CAtomicFileWriter(const CAtomicFileWriter&) = delete;
  CAtomicFileWriter& operator=(const CAtomicFileWriter&) = delete;
  // Removes the temporary file of a save that was not committed.
  ~CAtomicFileWriter();

  // The prefix starts the temporary file's name (GetTempFileNameW takes its first three letters).
  bool Create(const wchar_t* target, const wchar_t* prefix);
  bool Write(const void* data, DWORD size);
  // Moves the temporary file over the target; true when every step succeeded.
  bool Commit();

 private:
  void Discard();

  CFileWriter m_file;
  CKivString m_strTarget;
  CKivString m_strTemp;
};

}  // namespace KivLib
