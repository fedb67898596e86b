#include "setup/PathRules.h"

#include <wchar.h>

#include "kivlib/core/Platform.h"
#include "kivlib/core/ResourceManager.h"

using KivLib::CKivString;

namespace {

bool IsBlank(const wchar_t* text) { return !text || !*text; }

// The longest folder path CreateDirectoryW takes: room is kept for an 8.3 name and the terminator.
constexpr size_t kLongestFolderPath = MAX_PATH - 12 - 1;

}  // namespace

bool NormalizeFolderPath(CKivString& path) {
  path.Trim();
  if (path.IsEmpty()) return false;
  const CKivString trimmed(path);
  const wchar_t last = path.GetLast();
  if (last != L'/' && last != L'\\') path += L'\\';
  path.Replace(L'/', L'\\');
  // \\server\share keeps its leading pair: collapsing it would name a folder on the current drive.
  const int from = path.IsStartWith(L"\\\\") ? 1 : 0;
  while (path.Find(L"\\\\", from) >= 0) path.Replace(L"\\\\", L"\\", from);
  return path != trimmed.GetData();
}

bool CanBeCreated(const wchar_t* path) {
  const size_t length = ::wcslen(path);
  size_t lastSeparator = 0;
  for (size_t at = 0; at < length; ++at) {
    const wchar_t ch = path[at];
    if (ch == L'\\') lastSeparator = at;
    const bool driveColon = at == 1 && ch == L':';
    if (ch < 32 || (!driveColon && ::wcschr(L"<>:\"|?*", ch))) return false;
  }
  // Only what stands before the last backslash is made.
  return lastSeparator <= kLongestFolderPath;
}

bool IsArchiveItemName(const wchar_t* name) {
  if (IsBlank(name) || IsPathSeparator(*name) || ::wcschr(name, L':')) return false;
  if (KivLib::CResourceManager::NamesDosDevice(name)) return false;
  for (const wchar_t* part = name; *part;) {
    const wchar_t* end = part;
    int dots = 0;
    bool other = false;
    for (; *end && !IsPathSeparator(*end); ++end) {
      if (*end == L'.')
        ++dots;
      else if (*end != L' ')
        other = true;
    }
    if (!other && dots >= 2) return false;
    part = *end ? end + 1 : end;
  }
  return true;
}

CKivString LastPart(const CKivString& relative) {
  int cut = -1;
  for (int at = 0; at < relative.GetLength(); ++at)
    if (IsPathSeparator(relative.GetAt(at))) cut = at;
  return relative.Mid(cut + 1);
}

bool IsAbsoluteFolderPath(const wchar_t* path) {
  if (IsBlank(path)) return false;
  const bool drive = ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
                     path[1] == L':' && IsPathSeparator(path[2]);
  const bool share =
      IsPathSeparator(path[0]) && IsPathSeparator(path[1]) && path[2] && !IsPathSeparator(path[2]);
  if (!drive && !share) return false;
  // \\?\ and \\.\ name the device namespaces, not a server's share.
  if (share && (path[2] == L'?' || path[2] == L'.') && (!path[3] || IsPathSeparator(path[3]))) return false;
  for (const wchar_t* at = path + (drive ? 3 : 2); *at; ++at) {
    // A colon past the drive's names a stream of a folder ("::$INDEX_ALLOCATION"), not a folder.
    if (*at == L':') return false;
    // A part ending in a dot or a blank is made under another name, with them dropped; "." and
    // ".." would name another folder than the one shown (C:\.. is the drive's root).
    if ((*at == L'.' || *at == L' ') && (!at[1] || IsPathSeparator(at[1]))) return false;
  }
  return true;
}

bool SplitAtRoot(const wchar_t* path, CKivString& root, CKivString& below) {
  if (!IsAbsoluteFolderPath(path)) return false;
  const CKivString whole(path);
  int end = 3;
  if (IsPathSeparator(path[0])) {
    // \\server\share\: the share is the root, as a drive's root is.
    const int server = whole.Find(L'\\', 2);
    const int share = server < 0 ? -1 : whole.Find(L'\\', server + 1);
    if (share < 0) return false;
    end = share + 1;
  }
  root = whole.Left(end);
  below = whole.Mid(end);
  return true;
}
