// Folders held open from a root down, so that what setup checked is what it writes into.
#pragma once

#include "kivlib/core/KivArray.h"
#include "kivlib/core/KivString.h"
#include "kivlib/core/Platform.h"

class CMadeFolders;

// The folders of a path below a root, each opened as itself (a link is opened, not followed)
// relative to the handle of the folder before it, and held until the holder goes. The handles
// read the folders and do not share delete, so nobody can rename, remove or replace a held
// folder; what setup reads or writes below them is reached through the deepest handle, never by
// its path again, so a folder that becomes a link where it stands after its check still leads
// nowhere else. A handle that only reads attributes would not count against a rename, so they
// read. The root is the caller's to trust (a drive's root, the user's profile folder) and is
// opened by its name, following what it is, without being looked at.
class CHeldFolders {
 public:
  enum Outcome { kHeld, kMissing, kLink, kUnusable };
  CHeldFolders() {}
  CHeldFolders(const CHeldFolders&) = delete;
  CHeldFolders& operator=(const CHeldFolders&) = delete;
  ~CHeldFolders() { Release(); }

  // Opens every folder of relative below root in order, and its last part too when withLast is
  // set; "." parts name the folder they stand in. With create, a missing part is made inside the
  // held folder before it, in the same step that opens it, so a link planted under its name is
  // found and never followed. Stops at the first part that is a link (kLink), missing without
  // create (kMissing), or neither a folder nor creatable, ".." included (kUnusable); the parts
  // before it stay held. Each folder made is handed to made with the handle it was made with.
  Outcome Hold(const wchar_t* root, const wchar_t* relative, bool withLast, bool create,
               CMadeFolders* made = nullptr);
  // The same below a folder another holder keeps open: base is used, not owned; basePath names it
  // (ending in a backslash) for the attribute reader and for Path().
  Outcome HoldBelow(HANDLE base, const wchar_t* basePath, const wchar_t* relative, bool withLast, bool create,
                    CMadeFolders* made = nullptr);
  // Goes on below the deepest folder held, as Hold does.
  Outcome Extend(const wchar_t* relative, bool withLast, bool create, CMadeFolders* made = nullptr);
  void Release();

  // The deepest folder held, INVALID_HANDLE_VALUE before a hold, and its path ending in a
  // backslash.
  HANDLE Folder() const { return m_hFolder; }
  const KivLib::CKivString& Path() const { return m_strPath; }
  // Whether name (one part) in the deepest folder is an item that is itself a link.
  bool IsLinkInside(const wchar_t* name) const;
  // Whether name (one part) in the deepest folder is a file, and no link.
  bool HasFile(const wchar_t* name) const;
  // Removes the file name (one part) in the deepest folder through a handle opened on the item
  // itself: a link goes as a link.
  void RemoveFile(const wchar_t* name) const;
  // Whether nothing at all is named name in the deepest folder; an item that cannot be looked at
  // may still be there.
  bool IsGone(const wchar_t* name) const;
  // The folders held, from the root down, and their handles.
  int HeldCount() const { return m_aHandles.GetSize(); }
  HANDLE HeldAt(int index) const { return static_cast<HANDLE>(m_aHandles.GetAt(index)); }

 private:
  Outcome HoldPart(const wchar_t* name, int length, bool create, CMadeFolders* made);
  // The attributes of name in the deepest folder, read through a handle opened on the item itself.
  DWORD ItemAttributes(const wchar_t* name) const;

  KivLib::CKivPtrArray m_aHandles;
  HANDLE m_hFolder = INVALID_HANDLE_VALUE;
  KivLib::CKivString m_strPath;
};

// NtCreateFile relative to a folder's handle: the item name (one part) inside it, itself and never
// what a link points to. access, share, disposition (FILE_OPEN, FILE_CREATE) and options
