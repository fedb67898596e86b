// The folders one install made, in the order it made them. An install that fails takes back
// those it left empty; a folder that was there before the install is never recorded, so it is
// never removed, and neither is anything of the user's.
#pragma once

#include <vector>

#include "kivlib/core/KivString.h"

class CMadeFolders {
 public:
  // One folder this install created, without its closing backslash.
  void Add(const wchar_t* folder);
  // Removes every recorded folder that is empty, deepest first (a folder is made after its
  // parent, so the reverse order), then forgets them all. One that became a link is left alone.
  void RemoveEmpty();
  // Forgets the folders: the install went through and they hold the program.
  void Forget() { m_folders.clear(); }
  const std::vector<KivLib::CKivString>& Folders() const { return m_folders; }

 private:
  std::vector<KivLib::CKivString> m_folders;
};
