// A file written inside a held folder under a new name of its own, and renamed over the name it
// is for only once every byte arrived.
#pragma once

#include "kivlib/core/KivString.h"
#include "kivlib/core/Platform.h"

// A file written inside a held folder and put in place of the item of its name only once every
// byte arrived. It is made under a new name of its own inside the folder, which opens nothing
// that stood there, and then renamed over the name through the folder's handle: an old item is
// replaced as a name, so a hard link or a link among the old names keeps whatever it shares or
// points to. A file that is not committed is removed.
class CFileInFolder {
 public:
  CFileInFolder() {}
  CFileInFolder(const CFileInFolder&) = delete;
  CFileInFolder& operator=(const CFileInFolder&) = delete;
  ~CFileInFolder() { Discard(); }

  bool Create(HANDLE folder, const wchar_t* name);
  bool Write(const void* data, DWORD size);
  bool Commit();

 private:
  void Discard();

  HANDLE m_hFolder = INVALID_HANDLE_VALUE;
  HANDLE m_hFile = INVALID_HANDLE_VALUE;
  KivLib::CKivString m_strName;
  bool m_bFailed = false;
};
// Writes the archive item at index into name in a held folder as CFileInFolder writes it: true
// only when every byte of the item arrived and its check sum held.
bool UnzipItemInto(void* zip, int index, HANDLE folder, const wchar_t* name);
