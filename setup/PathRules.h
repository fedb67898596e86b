// The rules setup's paths follow: how a folder path is written (absolute, ending in a backslash),
// which install folders it takes, and which names may stand for an item inside a folder.
#pragma once

#include "kivlib/core/KivString.h"

inline bool IsPathSeparator(wchar_t ch) { return ch == L'\\' || ch == L'/'; }

// Trims, turns '/' into '\', collapses doubled backslashes (a leading UNC pair stays) and ends the
// text in '\'. True when anything but the trim changed the text.
bool NormalizeFolderPath(KivLib::CKivString& path);
// Whether every folder of path can be made: no character a name may not hold past a drive's
// colon, and nothing before the last backslash longer than the platform takes.
bool CanBeCreated(const wchar_t* path);
// An install folder: a drive and its root ("C:\\...") or a share ("\\\\server\\..."), with no part
// that ends in a dot or a blank and no colon but the drive's. A relative path would land in the elevated
// process's current folder and in the registered values; the device namespaces and the parts Windows renames
// would put the program elsewhere than the path shows, and a colon names a stream of a folder.
bool IsAbsoluteFolderPath(const wchar_t* path);
// Splits an absolute folder path into the root it starts from, a drive's root ("C:\\") or a share
// ("\\\\server\\share\\"), and the folders below it. False for any other path.
bool SplitAtRoot(const wchar_t* path, KivLib::CKivString& root, KivLib::CKivString& below);
// Whether an archive item's name stays inside the folder it is unpacked into: no leading
// separator, no colon (a drive or a stream), no part of only dots and blanks that climbs out, and
// no device name.
bool IsArchiveItemName(const wchar_t* name);
// The last part of a relative path, after its last separator.
KivLib::CKivString LastPart(const KivLib::CKivString& relative);
