// The folders one install made, in the order it made them, each with the handle it was made with.
// An install that fails takes back those it left empty, through those handles: a folder that was
// there before the install is never recorded, so it is never removed, and neither is anything of
// the user's, whatever now stands under a recorded name.
#pragma once

#include <vector>

#include "kivlib/core/KivString.h"
#include "kivlib/core/Platform.h"

class CMadeFolders {
 public:
  CMadeFolders() {}
  CMadeFolders(const CMadeFolders&) = delete;
  CMadeFolders& operator=(const CMadeFolders&) = delete;
  ~CMadeFolders() { Forget(); }

  // One folder this install created, without its closing backslash, and the handle that made it,
  // with delete access and without delete sharing, which the record now owns: nobody can rename
  // or replace the folder while it is recorded.
  void Add(const wchar_t* folder, HANDLE made);
  // Removes every recorded folder that is empty, deepest first (a folder is made after its
  // parent, so the reverse order), each through its own handle, then forgets them all. One that
  // cannot go stays, and is forgotten too.
  void RemoveEmpty();
  // Forgets the folders: the install went through and they hold the program.
  void Forget();
  const std::vector<KivLib::CKivString>& Folders() const { return m_folders; }
  // The folder an attribute-reading handle names, when it is one this install made: a copy of the
  // handle it was made with, which the caller owns. Only a copy of that handle can hold the folder
  // again, as the handle shares no delete with anyone. INVALID_HANDLE_VALUE otherwise.
  HANDLE HoldAgain(HANDLE probe) const;

 private:
  std::vector<KivLib::CKivString> m_folders;
  std::vector<HANDLE> m_handles;
};
