// The file picker's path helpers and the filter text of its file dialogs.
#include <cwchar>

#include "kivlib/edit/FileUI.h"

namespace KivLib {

namespace {

CKivString Backslashed(const wchar_t* path) {
  CKivString text(path ? path : L"");
  text.Replace(L'/', L'\\');
  return text;
}

bool EndsWith(const CKivString& text, wchar_t ch) {
  return text.GetLength() > 0 && text[text.GetLength() - 1] == ch;
}

}  // namespace

// A text without any dot is taken for a folder and returned whole; the installer relies on it.
CKivString CFileUI::GetFilePath(const wchar_t* path) {
  if (IsBufferEmpty(path)) return CKivString();
  const CKivString text = Backslashed(path);
  if (text.Find(L'.') < 0) return text;
  const int slash = text.ReverseFind(L'\\');
  return slash >= 1 ? text.Left(slash + 1) : CKivString();
}

CKivString CFileUI::GetFileName(const wchar_t* path, bool withoutExtension) {
  if (IsBufferEmpty(path)) return CKivString();
  const CKivString text = Backslashed(path);
  if (text.Find(L'.') < 0) return CKivString();
  const int slash = text.ReverseFind(L'\\');
  const int start = slash >= 1 ? slash + 1 : 0;
  if (!withoutExtension) return text.Mid(start);
  const int dot = text.ReverseFind(L'.');
  if (dot < start) return text.Mid(start);
  return text.Mid(start, dot - start);
}

CKivString CFileUI::GetFileExtName(const wchar_t* path) {
  const CKivString text(path ? path : L"");
  const int dot = text.ReverseFind(L'.');
  return dot < 0 ? CKivString() : text.Mid(dot + 1);
}

CKivString CFileUI::MakeFileFullPath(const wchar_t* folder, const wchar_t* name, bool trailingBackslash) {
  CKivString text(folder ? folder : L"");
  if (EndsWith(text, L'/'))
    text = text.Left(text.GetLength() - 1) + L"\\";
  else if (!EndsWith(text, L'\\'))
    text += L'\\';
  if (!IsBufferEmpty(name)) text += name;
  if (text.GetLength() >= 2 && text[text.GetLength() - 2] == L'\\' && EndsWith(text, L'\\'))
    text = text.Left(text.GetLength() - 1);
  if (trailingBackslash && !EndsWith(text, L'\\')) text += L'\\';
  return text;
}

CKivString CFileUI::MakeFileLocalPath(const wchar_t* root, const wchar_t* path, bool leadingBackslash,
                                      bool trailingBackslash) {
  CKivString text(path ? path : L"");
  if (!IsBufferEmpty(root)) {
    const int rootLength = int(::wcslen(root));
    if (text.GetLength() < rootLength)
      text = CKivString();
    else if (::wcsncmp(text.GetData(), root, size_t(rootLength)) == 0)
      text = text.Mid(rootLength);
  }
  if (text.Find(L':') < 0) {
    if (leadingBackslash) {
      if (text.GetLength() == 0 || text[0] != L'\\') text.Insert(0, L"\\");
    } else {
      int lead = 0;
      while (lead < text.GetLength() && text[lead] == L'\\') ++lead;
      if (lead) text = text.Mid(lead);
    }
  }
  if (trailingBackslash) {
    const int dot = text.GetLength() > 1 ? text.Find(L'.', 1) : -1;
    if (dot < 0 && !EndsWith(text, L'\\')) text += L'\\';
  }
  return text;
}

// The converted list lies in a buffer with two spare NULs, so a filter typed without a closing
// bar still ends the way the dialogs read it.
wchar_t* CFileUI::MakeDialogFilter(const wchar_t* filter, int& filterChars) {
  CKivString text(IsBufferEmpty(filter) ? L"All Files(*.*)|*.*|" : filter);
  text.Replace(L"\\0", L"|");
  // One left-to-right pass: a run of three bars keeps two.
  text.Replace(L"||", L"|");
  const int length = text.GetLength();
  wchar_t* buffer = new wchar_t[length + 2]();
  ::wmemcpy(buffer, text.GetData(), size_t(length));
  // Bars from index 1 on become NULs; a leading bar stays, which ends the loop all the same.
  for (int i = length - 1; i >= 1; --i) {
    if (buffer[i] == L'|') buffer[i] = 0;
  }
  // The list ends at its first pair of NULs.
  filterChars = length + 2;
  for (int i = 0; i + 1 < length + 2; ++i) {
    if (buffer[i] == 0 && buffer[i + 1] == 0) {
      filterChars = i + 2;
      break;
    }
  }
  return buffer;
}

}  // namespace KivLib
