/*
 * Keeps an ini text in memory as a list of heap-copied lines, with a null entry for an empty line,
 * and reads, edits and saves it through that list. Loading takes bytes from a file or the resource
 * manager, converts them to UTF-16 and splits them at line breaks. Lookups scan the lines afresh
 * on each call, so indexes and value pointers hold only until the next edit. The comment,
 * delimiter and section settings steer parsing and writing alike, so they belong before loading
 * and editing. Saving joins the lines again, by default in the remembered encoding.
 */
#include "kivlib/core/IniFile.h"

#include <cstring>
#include <cwchar>
#include <new>

#include "kivlib/core/FileBytes.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/core/Utf16Bytes.h"
#include "kivlib/core/WebAddress.h"

using KivLib::CKivBaseClass;
using KivLib::CKivString;

namespace {

const wchar_t* SkipBlanks(const wchar_t* text) {
  while (*text == L' ' || *text == L'\t') ++text;
  return text;
}

bool StartsWith(const wchar_t* text, const wchar_t* prefix) {
  return wcsncmp(text, prefix, wcslen(prefix)) == 0;
}

// A line whose first non-blank character is '[' or '<' ends whatever section came before.
bool OpensSection(const wchar_t* line) {
  const wchar_t* p = SkipBlanks(line);
  return *p == L'[' || *p == L'<';
}

// The by-index and by-section readers look for "=" past the first non-blank character.
bool HasParamEquals(const wchar_t* line) {
  const wchar_t* p = SkipBlanks(line);
  // The test of *p keeps p + 1 from stepping past the terminator of an all-blank line. A line such
  // as "=5" has no name and does not count.
  return *p && wcschr(p + 1, L'=');
}

CKivString Trimmed(const wchar_t* text, int length) {
  CKivString result(text, length);
  result.Trim();
  return result;
}

// The name is what stands before the first delimiter, without outer blanks: with "=" the line
// "Width = 10" matches Width. A line without the delimiter matches nothing.
bool NameMatches(const wchar_t* line, const wchar_t* delimiter, const wchar_t* name) {
  const wchar_t* found = wcsstr(line, delimiter);
  return found && Trimmed(line, static_cast<int>(found - line)) == name;
}

int CompareNoCase(const wchar_t* a, const wchar_t* b) { return _wcsicmp(a ? a : L"", b ? b : L""); }

// A heap copy of the text, or null (a blank line) for an empty one.
wchar_t* CopyLine(const wchar_t* text, int length) {
  if (!text || !*text || length == 0) return nullptr;
  wchar_t* line = nullptr;
  if (length < 0) {
    CKivBaseClass::SetTextBuffer(&line, text);
  } else {
    CKivBaseClass::SetTextBuffer(&line, text, static_cast<unsigned int>(length));
  }
  return line;
}

// Answers the encoding numbers used throughout: 0 for UTF-8, 1 for UTF-16, 2 for ANSI. UTF-8
// without a mark cannot be told apart here and comes out as 2.
int DetectEncoding(const BYTE* data, DWORD size) {
  if (size > 2 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) return 0;
  if (KivLib::GetUtf16Mark(data, size) != KivLib::UTF16_UNMARKED) return 1;
  return 2;
}

// UTF-16 text as a terminated new[] copy.
wchar_t* TakeUtf16(BYTE* data, DWORD size) {
  size_t units = 0;
  const BYTE* first = KivLib::PrepareUtf16Text(data, size, units);
  wchar_t* text = new (std::nothrow) wchar_t[units + 1];
  if (!text) return nullptr;
  memcpy(text, first, units * sizeof(wchar_t));
  text[units] = L'\0';
  return text;
}

}  // namespace

CIniFile::CIniFile(const wchar_t* fileName, bool readOnly, int encoding, KivLib::CResourceManager* manager)
    : m_bLoaded(false),
      m_bReadOnly(readOnly),
      m_nEncoding(encoding),
      m_nCommentType(COMMENT_SLASH),
      m_nDelimiterType(DELIMITER_EQUALS),
      m_nSectionType(SECTION_BRACKETS),
      m_strFileName(fileName),
      m_pManager(manager) {}

CIniFile::~CIniFile() { RemoveAllStringLine(); }

// A type out of range is ignored, and the answer is the type in force. CommentChar indexes its
// table with this field, so the check keeps that index within bounds.
unsigned char CIniFile::SetCommentLineHeaderCharType(unsigned char type) {
  if (type >= COMMENT_SLASH && type <= COMMENT_SEMICOLON) m_nCommentType = type;
  return m_nCommentType;
}

unsigned char CIniFile::SetNameValueDelimiterType(unsigned char type) {
  if (type == DELIMITER_EQUALS || type == DELIMITER_SPACE) m_nDelimiterType = type;
  return m_nDelimiterType;
}

unsigned char CIniFile::SetSectionHeaderCharType(unsigned char type) {
  if (type == SECTION_BRACKETS || type == SECTION_TAGS) m_nSectionType = type;
  return m_nSectionType;
}

bool CIniFile::IsIniFileLoaded() const { return m_bLoaded; }

int CIniFile::GetLineCount() const { return m_aLines.GetSize(); }

const wchar_t* CIniFile::LineAt(int index) const {
  return static_cast<const wchar_t*>(m_aLines.GetAt(index));
}

const wchar_t* CIniFile::GetStringLineFromCache(int index) const { return LineAt(index); }

wchar_t CIniFile::CommentChar() const {
  static const wchar_t kChars[] = {L'/', L'#', L';'};
  return kChars[m_nCommentType - COMMENT_SLASH];
}

const wchar_t* CIniFile::Delimiter() const { return m_nDelimiterType == DELIMITER_SPACE ? L" " : L"="; }

// Looks at the very first character, with no blanks skipped, unlike OpensSection. An empty line
// counts as a comment, which lets CommentRunStart gather empty and comment lines together.
int CIniFile::GetLineType(int index) const {
  const wchar_t* line = LineAt(index);
  if (!line || line[0] == CommentChar()) return LINE_COMMENT;
  if (line[0] == L'[') return LINE_SECTION_START;
  if (line[0] == L'<') return line[1] == L'/' ? LINE_SECTION_END : LINE_SECTION_START;
  return LINE_PARAM;
}

// ---- line list ----

bool CIniFile::PutLine(int index, const wchar_t* text, int length) {
  // The list takes over the copy only when the entry was added; otherwise it is released here. A
  // negative index appends.
  wchar_t* line = CopyLine(text, length);
  const bool added = index < 0 ? m_aLines.Add(line) : m_aLines.InsertAt(index, line);
  if (!added) ReleaseBuffer(&line);
  return added;
}

void CIniFile::AddStringLine(const wchar_t* text, int length) { PutLine(-1, text, length); }

void CIniFile::InsertStringLine(int index, const wchar_t* text, int length) { PutLine(index, text, length); }

bool CIniFile::UpdateStringLine(int index, const wchar_t* text, int length) {
  if (index < 0 || index >= GetLineCount()) return false;
  wchar_t* old = static_cast<wchar_t*>(m_aLines.GetAt(index));
  // The new copy is made before the old line is released, so text may point into the line being
  // replaced.
  m_aLines.SetAt(index, CopyLine(text, length));
  ReleaseBuffer(&old);
  return true;
}

bool CIniFile::RemoveStringLine(int index) {
  if (index < 0 || index >= GetLineCount()) return false;
  wchar_t* line = static_cast<wchar_t*>(m_aLines.GetAt(index));
  m_aLines.Remove(index);
  ReleaseBuffer(&line);
  return true;
}

void CIniFile::RemoveAllStringLine() {
  for (int i = 0; i < GetLineCount(); ++i) {
    wchar_t* line = static_cast<wchar_t*>(m_aLines.GetAt(i));
    ReleaseBuffer(&line);
  }
  m_aLines.Empty();
}

bool CIniFile::AddLineToCache(int index, const wchar_t* text, int length) {
  return PutLine(index >= 0 && index < GetLineCount() ? index : -1, text, length);
}

// ---- loading ----

bool CIniFile::LoadIniFile() {
  if (m_strFileName.IsEmpty()) return false;
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!LoadIniFile(data, size)) return false;
  // -1 selects the encoding held in m_nEncoding. The bytes are needed only during the conversion
  // and are freed whether or not it succeeds.
  const bool loaded = LoadIniFileFromBuffer(data, size, -1);
  delete[] data;
  return loaded;
}

bool CIniFile::LoadIniFile(BYTE*& data, DWORD& size) {
  if (m_pManager) return m_pManager->LoadFileFromDir(m_strFileName, data, size);
  return KivLib::ReadFileBytes(m_strFileName, data, size, 2);
}

// data needs room for one byte beyond size, because a terminator is written there. An encoding
// below 0 means the one held, and 3 means detect it from the mark; the resolved number is kept, so
// a later SaveIniFile writes the same encoding by default. Bytes that yield no text, such as a
// lone UTF-8 mark, load as an empty file.
bool CIniFile::LoadIniFileFromBuffer(BYTE* data, DWORD size, int encoding) {
  RemoveAllStringLine();
  if (encoding < 0) encoding = m_nEncoding;
  if (encoding == 3) encoding = data ? DetectEncoding(data, size) : 2;
  m_nEncoding = encoding;
  if (!data || encoding < 0 || encoding > 2) {
    m_bLoaded = false;
    return false;
  }
  data[size] = 0;
  const char* bytes = reinterpret_cast<const char*>(data);
  wchar_t* text = nullptr;
  if (encoding == 0) {
    const DWORD skip = DetectEncoding(data, size) == 0 ? 3 : 0;
    if (size > skip) text = CKivString::U8toW(bytes + skip, static_cast<int>(size - skip));
  } else if (encoding == 1) {
    text = TakeUtf16(data, size);
  } else if (size > 0) {
    text = CKivString::AtoW(bytes, static_cast<int>(size));
  }
  const bool loaded = LoadIniFileFromBuffer(text ? text : L"", -1);
  CKivString::DeleteBuffer(text);
  return loaded;
}

// Takes \r, \n and \r\n each as one line break: "a\r\n\r\nb" gives "a", an empty line and "b", and
// a break at the very end adds no further line. The old lines go first, so text must not point
// into the cache. Null text loads as an empty file.
bool CIniFile::LoadIniFileFromBuffer(const wchar_t* text, int length) {
  RemoveAllStringLine();
  const int count = !text ? 0 : length < 0 ? static_cast<int>(wcslen(text)) : length;
  int start = 0;
  for (int i = 0; i < count; ++i) {
    if (text[i] != L'\r' && text[i] != L'\n') continue;
    AddLoadedLine(text + start, i - start);
    if (text[i] == L'\r' && i + 1 < count && text[i + 1] == L'\n') ++i;
    start = i + 1;
  }
  if (start < count) AddLoadedLine(text + start, count - start);
  m_bLoaded = true;
  return true;
}

// A read-only object keeps neither blank lines nor comments; only spaces, not tabs, may stand
// before a comment character.
void CIniFile::AddLoadedLine(const wchar_t* text, int length) {
  if (m_bReadOnly) {
    int first = 0;
    while (first < length && text[first] == L' ') ++first;
    // On a line of spaces only, first reaches length; the comparison then avoids reading past the
    // line, and the line is kept.
    if (length == 0 || (first < length && text[first] == CommentChar())) return;
  }
  AddStringLine(text, length);
}

// ---- reading ----

int CIniFile::FindHeader(const wchar_t* section) const {
  // The pattern follows the section style in force, so a "[Main]" line is not found while tags are
  // selected. The first match wins; a later section of the same name is not reached.
  const CKivString pattern =
      m_nSectionType == SECTION_TAGS ? CKivString(L"<") + section : L"[" + CKivString(section) + L"]";
  for (int i = 0; i < GetLineCount(); ++i) {
    const wchar_t* line = LineAt(i);
    if (line && StartsWith(SkipBlanks(line), pattern)) return i;
  }
  return -1;
}

// From a line opening a nested block, the index of the "</" line that closes it; -1 when the
// lines run out first.
int CIniFile::SkipNestedBlock(int open) const {
  // Counts the blocks still open: "<a>", "<b>", "</b>", "</a>" goes 1, 2, 1, 0 and answers the
  // last line. Names are not compared, only openings against closings.
  int depth = 1;
  for (int i = open + 1; i < GetLineCount(); ++i) {
    const wchar_t* line = LineAt(i);
    if (!line) continue;
    const wchar_t* p = SkipBlanks(line);
    if (StartsWith(p, L"</")) {
      if (--depth == 0) return i;
    } else if (*p == L'<') {
      ++depth;
    }
  }
  return -1;
}

// Answers in three ways. A found line comes back with its index. Null with an index of 0 or more
// means the section exists without the parameter, and index is where a new line belongs. Null with
// -1 means that no name was given, the section is missing, or the area before the first section
// has no such parameter. SaveStringLineToCache chooses its action by these cases. The line stays
// owned by the cache.
const wchar_t* CIniFile::GetStringLineFromCache(const wchar_t* section, const wchar_t* name,
                                                int& index) const {
  index = -1;
  if (IsBufferEmpty(name)) return nullptr;
  const wchar_t* delimiter = Delimiter();
  const int count = GetLineCount();
  if (IsBufferEmpty(section)) {
    for (int i = 0; i < count; ++i) {
      const wchar_t* line = LineAt(i);
      if (!line) continue;
      if (OpensSection(line)) return nullptr;
      if (NameMatches(line, delimiter, name)) {
        index = i;
        return line;
      }
    }
    return nullptr;
  }
  const int header = FindHeader(section);
  if (header < 0) return nullptr;
  // With tags only the section's own closing line ends it, whereas in bracket style any line
  // starting with "[" does.
  const CKivString end =
      m_nSectionType == SECTION_TAGS ? L"</" + CKivString(section) + L">" : CKivString(L"[");
  // Kept when the lines run out without an end, so a new parameter then goes directly below the
  // header.
  index = header + 1;
  for (int i = header + 1; i < count; ++i) {
    const wchar_t* line = LineAt(i);
    if (!line) continue;
    const wchar_t* p = SkipBlanks(line);
    // With the header at 4 and the end at 8, index becomes 7; with the end at 5 it is 5, so it
    // never lands on or above the header.
    if (StartsWith(p, end)) {
      // New lines go in before the last line of the section, normally the blank one before the
      // next header.
      index = i - 1 > header + 1 ? i - 1 : header + 1;
      return nullptr;
    }
    if (*p == L'<') {
      i = SkipNestedBlock(i);
      if (i < 0) return nullptr;
      continue;
    }
    if (NameMatches(p, delimiter, name)) {
      index = i;
      return line;
    }
  }
  return nullptr;
}

// The value begins right after the delimiter and is an untrimmed pointer into line: "Width = 10"
// gives " 10".
bool CIniFile::GetValueStringFromLine(const wchar_t* line, const wchar_t*, const wchar_t*& value) const {
  if (IsBufferEmpty(line)) return false;
  const wchar_t* delimiter = Delimiter();
  const wchar_t* found = wcsstr(line, delimiter);
  if (!found) return false;
  value = found + wcslen(delimiter);
  return true;
}

// Common path of the typed readers below. They get null when the parameter is missing and hand it
// to the converter together with def.
const wchar_t* CIniFile::FindValue(const wchar_t* section, const wchar_t* name) const {
  int index = -1;
  const wchar_t* line = GetStringLineFromCache(section, name, index);
  const wchar_t* value = nullptr;
  return line && GetValueStringFromLine(line, name, value) ? value : nullptr;
}

int CIniFile::GetParamValue(const wchar_t* section, const wchar_t* name, int def) const {
  return CKivString::GetIntValue(FindValue(section, name), def);
}

bool CIniFile::GetParamValue(const wchar_t* section, const wchar_t* name, bool def) const {
  return CKivString::GetBoolValue(FindValue(section, name), def);
}

unsigned int CIniFile::GetParamValue(const wchar_t* section, const wchar_t* name, unsigned int def) const {
  return CKivString::GetUintValue(FindValue(section, name), def, 10);
}

POINT CIniFile::GetParamValue(const wchar_t* section, const wchar_t* name, const POINT& def) const {
  return CKivString::GetPointValue(FindValue(section, name), def);
}

SIZE CIniFile::GetParamValue(const wchar_t* section, const wchar_t* name, const SIZE& def) const {
  // A SIZE is stored in the form of a POINT, cx as x and cy as y, matching the SIZE writer below.
  const POINT point = GetParamValue(section, name, POINT{def.cx, def.cy});
  return SIZE{point.x, point.y};
}

RECT CIniFile::GetParamValue(const wchar_t* section, const wchar_t* name, const RECT& def) const {
  return CKivString::GetRectValue(FindValue(section, name), def);
}

// Here unsigned long stands for a colour and unsigned int for a number, so the static type of def
// selects the text format; a DWORD argument picks this overload.
unsigned long CIniFile::GetParamValue(const wchar_t* section, const wchar_t* name, unsigned long def) const {
  return CKivString::GetColorValue(FindValue(section, name), def);
}

CKivString CIniFile::GetParamValue(const wchar_t* section, const wchar_t* name, const wchar_t* def) const {
  const wchar_t* value = FindValue(section, name);
  // An empty value counts as missing and gives def as well.
  return CKivString(IsBufferEmpty(value) ? def : value);
}

CKivString CIniFile::GetSectionName(int index) const {
  // Also rules out null lines, which GetLineType reports as comments, so line can be searched
  // below.
  if (GetLineType(index) != LINE_SECTION_START) return CKivString();
  const wchar_t* line = LineAt(index);
  const wchar_t* open = nullptr;
  wchar_t closeChar = L']';
  if (m_nSectionType == SECTION_TAGS) {
    closeChar = L'>';
    for (const wchar_t* p = wcschr(line, L'<'); p && !open; p = wcschr(p + 1, L'<')) {
      if (p[1] != L'/') open = p;
    }
  } else {
    open = wcschr(line, L'[');
  }
  const wchar_t* close = open ? wcschr(open + 1, closeChar) : nullptr;
  return close ? CKivString(open + 1, static_cast<int>(close - open - 1)) : CKivString();
}

// Splits at "=" whatever delimiter is set; a line that starts with "=" has no name and gives an
// empty string.
CKivString CIniFile::GetParamName(int index) const {
  const wchar_t* line = LineAt(index);
  const wchar_t* equals = line ? wcschr(line, L'=') : nullptr;
  if (!equals || equals == line) return CKivString();
  return Trimmed(line, static_cast<int>(equals - line));
}

CKivString CIniFile::GetParamValue(int index) const {
  const wchar_t* line = LineAt(index);
  const wchar_t* equals = line ? wcschr(line, L'=') : nullptr;
  if (!equals || equals == line) return CKivString();
  return Trimmed(equals + 1, -1);
}

int CIniFile::GetSectionPos(const wchar_t* section) const {
  if (!IsBufferEmpty(section)) return FindHeader(section);
  // The global area: callers start after the index answered here.
  for (int i = 0; i < GetLineCount(); ++i) {
    if (!LineAt(i)) return 0;
    const int type = GetLineType(i);
    if (type == LINE_COMMENT) continue;
    return type == LINE_SECTION_START ? i - 1 : i;
  }
  return 0;
}

// Counts up to the next line that opens or closes a section. Empty lines are passed over
// uncounted, so firstLine plus the count need not be the end of the section. A missing section
// gives 0 and a firstLine of -1.
int CIniFile::CountSectionLines(const wchar_t* section, int& firstLine, bool paramsOnly) const {
  const int header = GetSectionPos(section);
  if (header < 0) {
    firstLine = -1;
    return 0;
  }
  firstLine = header + 1;
  int counted = 0;
  for (int i = firstLine; i < GetLineCount(); ++i) {
    const wchar_t* line = LineAt(i);
    if (!line) continue;
    if (OpensSection(line)) break;
    if (!paramsOnly || HasParamEquals(line)) ++counted;
  }
  return counted;
}

int CIniFile::GetSectionLineCount(const wchar_t* section, int& firstLine) const {
  return CountSectionLines(section, firstLine, false);
}

int CIniFile::GetSectionParamLineCount(const wchar_t* section, int& firstLine) const {
  return CountSectionLines(section, firstLine, true);
}

// The index of the n-th parameter line from the first line on, before the next section; -1 when
// there are fewer.
int CIniFile::SectionParamLine(int firstLine, int n) const {
  int seen = 0;
  for (int i = firstLine < 0 ? 0 : firstLine; i < GetLineCount(); ++i) {
    const wchar_t* line = LineAt(i);
    if (!line) continue;
    if (OpensSection(line)) break;
    if (HasParamEquals(line) && seen++ == n) return i;
  }
  return -1;
}

CKivString CIniFile::GetSectionParamName(int firstLine, int n) const {
  const int index = SectionParamLine(firstLine, n);
  return index < 0 ? CKivString() : GetParamName(index);
}

CKivString CIniFile::GetSectionParamValue(int firstLine, int n) const {
  const int index = SectionParamLine(firstLine, n);
  return index < 0 ? CKivString() : GetParamValue(index);
}

bool CIniFile::GetSectionNextParam(int& position, CKivString& name, CKivString& value) const {
  const int index = SectionParamLine(position, 0);
  if (index < 0) return false;
  name = GetParamName(index);
  value = GetParamValue(index);
  position = index + 1;
  return true;
}

// ---- editing ----

CKivString CIniFile::MakeParamLine(const wchar_t* name, const wchar_t* value) const {
  CKivString line(name);
  if (m_nDelimiterType == DELIMITER_SPACE) {
    if (!IsBufferEmpty(value)) line += CKivString(L" ") + value;
    return line;
  }
  line += L"=";
  line += value;
  return line;
}

CKivString CIniFile::MakeSectionLine(const wchar_t* name, bool closing) const {
  if (m_nSectionType == SECTION_TAGS) return (closing ? L"</" : L"<") + CKivString(name) + L">";
  return closing ? CKivString() : L"[" + CKivString(name) + L"]";
}

void CIniFile::SaveStringLineToCache(const wchar_t* section, const wchar_t* name, const wchar_t* value) {
  if (IsBufferEmpty(name)) return;
  int index = -1;
  const wchar_t* line = GetStringLineFromCache(section, name, index);
  const CKivString param = MakeParamLine(name, value);
  // The returned line, not index, tells whether the parameter exists, as index may also be an
  // insertion point.
  if (line) {
    UpdateStringLine(index, param, -1);
  } else if (index >= 0) {
    InsertStringLine(index, param, -1);
  } else if (IsBufferEmpty(section)) {
    InsertStringLine(0, param, -1);
  } else {
    AddSectionAt(GetLineCount(), section, param);
  }
}

// Header, parameter and, for <name> sections, the closing line; answers the parameter's index.
int CIniFile::AddSectionAt(int index, const wchar_t* section, const wchar_t* param) {
  // index must not be negative: PutLine would append the header, and the positions after it would
  // no longer line up.
  PutLine(index, MakeSectionLine(section, false), -1);
  PutLine(index + 1, param, -1);
  if (m_nSectionType == SECTION_TAGS) PutLine(index + 2, MakeSectionLine(section, true), -1);
  return index + 1;
}

void CIniFile::SetParamValue(const wchar_t* section, const wchar_t* name, int value) {
  SaveStringLineToCache(section, name, CKivString::GetString(value));
}

void CIniFile::SetParamValue(const wchar_t* section, const wchar_t* name, unsigned int value) {
  SetParamValue(section, name, static_cast<int>(value));
}

void CIniFile::SetParamValue(const wchar_t* section, const wchar_t* name, bool value) {
  SaveStringLineToCache(section, name, CKivString::GetString(value));
}

void CIniFile::SetParamValue(const wchar_t* section, const wchar_t* name, const POINT& value) {
  SaveStringLineToCache(section, name, CKivString::GetString(value));
}

void CIniFile::SetParamValue(const wchar_t* section, const wchar_t* name, const SIZE& value) {
  SetParamValue(section, name, POINT{value.cx, value.cy});
}

void CIniFile::SetParamValue(const wchar_t* section, const wchar_t* name, const RECT& value) {
  SaveStringLineToCache(section, name, CKivString::GetString(value));
}

void CIniFile::SetParamValue(const wchar_t* section, const wchar_t* name, unsigned long value) {
  SaveStringLineToCache(section, name, CKivString::GetColorString(value));
}

void CIniFile::SetParamValue(const wchar_t* section, const wchar_t* name, const wchar_t* value) {
  SaveStringLineToCache(section, name, value);
}

// The first index of the run of blank and comment lines that ends just above the line.
int CIniFile::CommentRunStart(int index) const {
  while (index > 0 && GetLineType(index - 1) == LINE_COMMENT) --index;
  return index;
}

// Orders by name, then by value, both ignoring case. With equal names, an empty new value goes
// before the existing line, and an empty existing value stays ahead of a non-empty new one. Adding
// b=2 to a=1, b=1, b=3 stops at b=3.
bool CIniFile::SortsAfter(int index, const wchar_t* name, const wchar_t* value) const {
  const int byName = CompareNoCase(GetParamName(index), name);
  if (byName != 0) return byName > 0;
  if (IsBufferEmpty(value)) return true;
  const CKivString existing = GetParamValue(index);
  return !existing.IsEmpty() && CompareNoCase(existing, value) > 0;
}

// At a closing tag the new line goes directly before it, inside the section. At the next header or
// a later-sorting parameter it goes above the comments there, which thus stay attached to their
// line. With "x=1" at 1, an empty line at 2 and "[B]" at 3, the answer is 2.
int CIniFile::FindParamInsertPoint(int header, const wchar_t* name, const wchar_t* value,
                                   bool sortParams) const {
  for (int i = header + 1; i < GetLineCount(); ++i) {
    const int type = GetLineType(i);
    if (type == LINE_SECTION_END) return i;
    if (type == LINE_SECTION_START || (sortParams && type == LINE_PARAM && SortsAfter(i, name, value))) {
      return CommentRunStart(i);
    }
  }
  return GetLineCount();
}

// Adds a line even if the parameter already exists, unlike SaveStringLineToCache. Answers the
// index of the new line, or -1 when inserting into an existing section or the area before the
// sections fails.
int CIniFile::AddLineToCache(const wchar_t* section, const wchar_t* name, const wchar_t* value,
                             bool sortSections, bool sortParams) {
  const CKivString param = MakeParamLine(name, value);
  const int count = GetLineCount();
  if (IsBufferEmpty(section)) {
    int index = 0;
    for (int i = 0; i < count; ++i) {
      if (GetLineType(i) == LINE_SECTION_START) {
        index = CommentRunStart(i);
        break;
      }
    }
    return PutLine(index, param, -1) ? index : -1;
  }
  const int header = GetSectionPos(section);
  if (header >= 0) {
    const int index = FindParamInsertPoint(header, name, value, sortParams);
    return PutLine(index, param, -1) ? index : -1;
  }
  int index = count;
  // Without sorting the loop is skipped and the section goes to the end. With it, the new section
  // goes before the first one whose name sorts later, above that one's comments.
  for (int i = 0; sortSections && i < count; ++i) {
    if (GetLineType(i) == LINE_SECTION_START && CompareNoCase(GetSectionName(i), section) > 0) {
      index = CommentRunStart(i);
      break;
    }
  }
  return AddSectionAt(index, section, param);
}

// Unlike GetLineType this skips leading blanks and does not accept an empty line, so removal stops
// at an empty line instead of taking the comments beyond it.
bool CIniFile::IsCommentLine(int index) const {
  const wchar_t* line = LineAt(index);
  return line && *SkipBlanks(line) == CommentChar();
}

// Removes the lines [first, end) and the comment lines directly above them.
void CIniFile::RemoveWithComments(int first, int end) {
  while (first > 0 && IsCommentLine(first - 1)) --first;
  // Backwards, so that each removal leaves the indexes still to be removed unchanged.
  for (int i = end - 1; i >= first; --i) RemoveStringLine(i);
}

bool CIniFile::RemoveSection(const wchar_t* section) {
  if (IsBufferEmpty(section)) return false;
  const int header = GetSectionPos(section);
  if (header < 0) return false;
  int end = header + 1;
  while (end < GetLineCount() && !(LineAt(end) && OpensSection(LineAt(end)))) ++end;
  if (end < GetLineCount() && StartsWith(SkipBlanks(LineAt(end)), L"</")) ++end;
  RemoveWithComments(header, end);
  return true;
}

bool CIniFile::RemoveParam(const wchar_t* name, const wchar_t* section) {
  int index = -1;
  if (!GetStringLineFromCache(section, name, index)) return false;
  RemoveWithComments(index, index + 1);
  return true;
}

// ---- saving ----

bool CIniFile::WriteLines(KivLib::CAtomicFileWriter& file, int encoding) const {
  static const BYTE kUtf8Mark[] = {0xEF, 0xBB, 0xBF};
  static const BYTE kUtf16Mark[] = {0xFF, 0xFE};
  // UTF-8 and UTF-16 files start with a mark; any other encoding number is written as ANSI without
  // one.
  if (encoding == 0 && !file.Write(kUtf8Mark, sizeof(kUtf8Mark))) return false;
  if (encoding == 1 && !file.Write(kUtf16Mark, sizeof(kUtf16Mark))) return false;
  for (int i = 0; i < GetLineCount(); ++i) {
    CKivString line(LineAt(i));
    line += L"\r\n";
    bool written = false;
    if (encoding == 1) {
      written = file.Write(line.GetData(), static_cast<DWORD>(line.GetLength()) * sizeof(wchar_t));
    } else {
      char* bytes = encoding == 0 ? CKivString::WtoU8(line, line.GetLength())
                                  : CKivString::WtoA(line, line.GetLength());
      // The converted length can differ from the character count, so it is measured on the bytes.
      // A null from the conversion ends the save.
      written = bytes && file.Write(bytes, static_cast<DWORD>(strlen(bytes)));
      CKivString::DeleteBuffer(bytes);
    }
    if (!written) return false;
  }
  return true;
}

bool CIniFile::SaveIniFile(const wchar_t* path, int encoding) {
  // Empty lines and comments were dropped when a read-only object was loaded, so saving it would
  // lose them.
  if (m_bReadOnly) return false;
  CKivString target;
  if (!IsBufferEmpty(path)) {
    target = path;
  } else if (m_pManager) {
    target = m_pManager->GetResourceFilePath(m_strFileName);
    target.MakeLower();
    if (KivLib::IsWebAddress(target, KivLib::WebAddressRule::Http)) return false;
  } else {
    target = m_strFileName;
  }
  if (target.IsEmpty()) return false;
  if (encoding < 0) encoding = m_nEncoding;

  KivLib::CAtomicFileWriter file;
  // The order matters: Commit is reached only when the file was created and every line was
  // written.
  return file.Create(target, L"ini") && WriteLines(file, encoding) && file.Commit();
}
