// The tree walks: deleting a folder tree below a held folder, and emptying setup's own folder.
// setup runs elevated over folders the user can write to, so a walk never follows a link.
#pragma once

#include "kivlib/core/Platform.h"

// The deepest the tree walks go below the folder they empty, and the most entries they read in
// one folder. A walk keeps a handle and a count per level, one path and one entry's buffer, so
// its memory stays small at these limits; past them it stops and fails. Windows' longest path
// holds no more than about 16,000 folders, and a folder that keeps growing while the walk reads
// it would keep an elevated setup busy for good.
constexpr size_t kMaxFolderTreeDepth = 1024;
constexpr size_t kMaxFolderTreeWidth = 65536;
// Sets the limits the tree walks stop at, so that tests need no tree of a thousand levels or a
// folder of thousands of entries; zero keeps kMaxFolderTreeDepth or kMaxFolderTreeWidth.
void SetFolderTreeLimits(size_t depth, size_t width);
// Deletes the folder name (one part) inside the held folder parent, and what it holds, best
// effort: system, temporary and encrypted entries stay, a link is removed itself and never
// entered. Every item is opened as itself relative to the handle of the folder it stands in,
// looked at through its own handle and removed through it; each folder is held while the walk is
// inside it and listed through its handle, so a folder that becomes a link after its check, or
// whose name comes to lead elsewhere, is still never entered. parentPath names parent, for the
// attribute reader. With removeFolder the result is whether the folder went; a link handed in is
// then removed as a link, and otherwise left (false). A folder more than kMaxFolderTreeDepth
// levels below name is not entered, a folder's entries past kMaxFolderTreeWidth are not read,
// and the result is then false.
bool DeleteFolderTree(HANDLE parent, const wchar_t* parentPath, const wchar_t* name, bool removeFolder);
