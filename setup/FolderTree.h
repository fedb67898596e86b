// The tree walks: deleting a folder tree below a held folder, and emptying setup's own folder.
// setup runs elevated over folders the user can write to, so a walk never follows a link.
#pragma once

#include "kivlib/core/Platform.h"

// The deepest the tree walks go below the folder they empty. They keep their levels on the heap,
// not the stack; Windows' longest path holds no more than about 16,000 folders anyway.
constexpr size_t kMaxFolderTreeDepth = 1024;
// Sets the depth the tree walks stop at, so that tests need no tree of a thousand levels; zero goes
// back to kMaxFolderTreeDepth.
void SetFolderTreeDepth(size_t depth);
// Deletes the folder name (one part) inside the held folder parent, and what it holds, best
// effort: system, temporary and encrypted entries stay, a link is removed itself and never
// entered. Every item is opened as itself relative to the handle of the folder it stands in,
// looked at through its own handle and removed through it; each folder is held while the walk is
// inside it and listed through its handle, so a folder that becomes a link after its check, or
// whose name comes to lead elsewhere, is still never entered. parentPath names parent, for the
// attribute reader. With removeFolder the result is whether the folder went; a link handed in is
// then removed as a link, and otherwise left (false). A folder more than kMaxFolderTreeDepth
// levels below name is not entered, and the result is false.
bool DeleteFolderTree(HANDLE parent, const wchar_t* parentPath, const wchar_t* name, bool removeFolder);
// Removes everything inside a folder setup made itself (its temporary folder), through the
// folder's handle: every entry is listed through it and opened relative to it, whatever the
// folder's name leads to now. Entries go whatever their attributes, which are cleared first; a
// link goes as a link. path names the folder, for the attribute reader. True when the folder is
// empty afterwards; a folder more than kMaxFolderTreeDepth levels below it is not entered.
bool EmptyOwnFolder(HANDLE folder, const wchar_t* path);
