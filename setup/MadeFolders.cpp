#include "setup/MadeFolders.h"

#include "kivlib/core/Platform.h"

void CMadeFolders::Add(const wchar_t* folder) { m_folders.push_back(KivLib::CKivString(folder)); }

void CMadeFolders::RemoveEmpty() {
  for (auto folder = m_folders.rbegin(); folder != m_folders.rend(); ++folder) {
    // A folder swapped for a junction since is the user's: removing it would remove their link.
    const DWORD attributes = ::GetFileAttributesW(*folder);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    // Fails, and keeps the folder, when anything is inside.
    ::RemoveDirectoryW(*folder);
  }
  Forget();
}
