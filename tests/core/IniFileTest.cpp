/*
 * Exercises CIniFile, which holds an ini text as a list of lines and reads, edits and saves it
 * through that list. Most tests load a buffer, apply one operation and compare the whole list as a
 * single joined string, so a line that moved or vanished by accident shows up too. The file tests
 * work in a scratch folder and compare raw bytes. Options such as the comment marker and the
 * section style are set before the load or edit that depends on them.
 */
#include <gtest/gtest.h>

#include "kivlib/core/FileBytes.h"
#include "kivlib/core/IniFile.h"
#include "kivlib/core/ResourceManager.h"
#include "ResourceTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

struct IniFileInspector {
  using Writer = KivLib::WriteFileFunc;
  // Returns the writer that was in place, which the caller must put back, since the setting
  // belongs to no single CIniFile.
  static Writer SwapWriter(Writer writer) { return KivLib::SetFileWriteFunc(writer); }
};

namespace {

using KivLib::CKivString;
using KivLib::CResourceManager;
using kivtest::ScratchFolder;

// The lines of an object joined with '|', a blank line as an empty text.
std::wstring Lines(const CIniFile& ini) {
  std::wstring joined;
  // The separator goes before each line but the first, so a leading blank line shows as a leading
  // '|' and a trailing one as a trailing '|'. No lines at all and one blank line both give an
  // empty string.
  for (int i = 0; i < ini.GetLineCount(); ++i) {
    if (i > 0) joined += L"|";
    const wchar_t* line = ini.GetStringLineFromCache(i);
    if (line) joined += line;
  }
  return joined;
}

std::wstring Str(const CKivString& text) { return text.GetData(); }

// Copies the units as they lie in memory, which on Windows is UTF-16 little-endian, and leaves out
// the terminator.
std::string Utf16Le(const wchar_t* text) {
  return std::string(reinterpret_cast<const char*>(text), wcslen(text) * sizeof(wchar_t));
}

// ---- loading and the byte formats ----

TEST(IniFile, WritableUtf8FileSavesBackByteForByte) {
  ScratchFolder folder;
  const std::wstring path = folder / L"config.ini";
  // Holds what a writable object must not normalise: the byte order mark, a comment, blank lines,
  // an indented line with trailing space, non-ASCII text and a double line break at the end.
  const std::string bytes =
      "\xEF\xBB\xBF; settings\r\n[port]\r\nmain=2014\r\n\r\n  indented = kept \r\n[calendar]\r\n"
      "name=\xE6\x97\xA5\xE5\x8E\x86\r\n\r\n";
  ASSERT_TRUE(kivtest::WriteBytes(path, bytes));
  CIniFile ini(path.c_str(), false, 3);
  ASSERT_TRUE(ini.LoadIniFile());
  EXPECT_TRUE(ini.IsIniFileLoaded());
  EXPECT_EQ(L"2014", Str(ini.GetParamValue(L"port", L"main", L"")));
  EXPECT_EQ(L"\x65e5\x5386", Str(ini.GetParamValue(L"calendar", L"name", L"")));
  // A null path writes back to the file the object was made with, and -1 keeps the encoding found
  // at load. The second save below sends the same bytes to another path.
  ASSERT_TRUE(ini.SaveIniFile(nullptr, -1));
  EXPECT_EQ(bytes, kivtest::ReadBytes(path));
  ASSERT_TRUE(ini.SaveIniFile((folder / L"copy.ini").c_str(), -1));
  EXPECT_EQ(bytes, kivtest::ReadBytes(folder / L"copy.ini"));
}

TEST(IniFile, BigEndianUtf16LoadsLikeLittleEndianAndSavesLittleEndian) {
  ScratchFolder folder;
  const wchar_t text[] = L"[s]\r\na=\x4e2d\r\n";
  const std::string little = "\xFF\xFE" + Utf16Le(text);
  std::string big = little;
  // Swapping each byte pair also turns the mark FF FE into FE FF, so the second file is a proper
  // big-endian twin.
  for (size_t i = 0; i < big.size(); i += 2) std::swap(big[i], big[i + 1]);
  ASSERT_TRUE(kivtest::WriteBytes(folder / L"le.ini", little));
  ASSERT_TRUE(kivtest::WriteBytes(folder / L"be.ini", big));

  CIniFile le((folder / L"le.ini").c_str(), false, 3);
  CIniFile be((folder / L"be.ini").c_str(), false, 3);
  ASSERT_TRUE(le.LoadIniFile());
  ASSERT_TRUE(be.LoadIniFile());
  EXPECT_EQ(L"[s]|a=\x4e2d", Lines(le));
  EXPECT_EQ(Lines(le), Lines(be));
  // Even with -1 a big-endian file is not written back as it was: the result is little-endian with
  // the matching mark.
  ASSERT_TRUE(be.SaveIniFile(nullptr, -1));
  EXPECT_EQ(little, kivtest::ReadBytes(folder / L"be.ini"));
}

// The text has no mark when loaded. Encodings -1 and 2 write it without one, 0 adds the UTF-8
// mark, and 1 writes UTF-16 little-endian with its mark.
TEST(IniFile, SaveWritesTheMarkOfItsEncoding) {
  ScratchFolder folder;
  const std::wstring path = folder / L"plain.ini";
  ASSERT_TRUE(kivtest::WriteBytes(path, "[s]\r\na=1\r\n"));
  CIniFile ini(path.c_str(), false, 3);
  ASSERT_TRUE(ini.LoadIniFile());
  struct Case {
    int encoding;
    std::string bytes;
  } cases[] = {
      {-1, "[s]\r\na=1\r\n"},
      {2, "[s]\r\na=1\r\n"},
      {0, "\xEF\xBB\xBF[s]\r\na=1\r\n"},
      {1, "\xFF\xFE" + Utf16Le(L"[s]\r\na=1\r\n")},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(ini.SaveIniFile(path.c_str(), c.encoding));
    EXPECT_EQ(c.bytes, kivtest::ReadBytes(path)) << c.encoding;
  }
}

// The data is placed against a page that may not be read, so reading past the two spare bytes
// faults at once instead of passing unnoticed. Of five bytes, the odd last one is dropped: FF FE
// 'a' 00 'b' yields "a", and the unmarked a 00 b 00 c yields "ab".
TEST(IniFile, OddUtf16ByteCountsStopAtTheLastWholeUnit) {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const DWORD page = system.dwPageSize;
  auto* block = static_cast<BYTE*>(VirtualAlloc(nullptr, page * 2, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(nullptr, block);
  // VirtualProtect fails unless it gets somewhere to store the old protection, even though the
  // value is not used here.
  DWORD old = 0;
  ASSERT_TRUE(VirtualProtect(block + page, page, PAGE_NOACCESS, &old));
  struct Case {
    std::string bytes;
    const wchar_t* lines;
  } cases[] = {
      {std::string("\xFF\xFE"
                   "a\0b",
                   5),
       L"a"},
      {std::string("a\0b\0c", 5), L"ab"},
      {std::string("\xFE\xFF\0ab", 5), L"a"},
  };
  for (const Case& c : cases) {
    // Five bytes of data and the two spare zero bytes end right at the no-access page.
    BYTE* data = block + page - 7;
    memcpy(data, c.bytes.data(), 5);
    data[5] = data[6] = 0;
    CIniFile ini(L"", true, 1);
    ASSERT_TRUE(ini.LoadIniFileFromBuffer(data, 5, -1));
    EXPECT_EQ(c.lines, Lines(ini));
  }
  // MEM_RELEASE requires a size of 0 and frees both pages together.
  VirtualFree(block, 0, MEM_RELEASE);
}

// CR, LF and CR LF each count as one break, and a break at the very end opens no further line. A
// writable object keeps comments and blank lines, while a read-only one drops them. Spaces may
// come before the marker but a tab may not, so "\t/x" stays. A marker after other text, as in
// "v=a;b", does not make a comment.
TEST(IniFile, LineBreaksAndWhatEachModeKeeps) {
  struct Case {
    bool readOnly;
    unsigned char commentType;
    const wchar_t* text;
    const wchar_t* lines;
  } cases[] = {
      {false, 1, L"a\rb\nc\r\nd", L"a|b|c|d"},
      {false, 1, L"a\r\r\nb\n\n", L"a||b|"},
      {false, 1, L"/x\r\n  /x\r\n\r\n\t/x\r\na=1\r\n", L"/x|  /x||\t/x|a=1"},
      {true, 1, L"/x\r\n  /x\r\n\r\n\t/x\r\na=1\r\n\r\n", L"\t/x|a=1"},
      {true, 2, L"#x\r\n/x\r\n a=#1", L"/x| a=#1"},
      {true, 3, L";x\r\n  ;y\r\nv=a;b", L"v=a;b"},
  };
  for (const Case& c : cases) {
    CIniFile ini(L"", c.readOnly, 0);
    // Chosen before the load because a read-only object has already lost its comment lines
    // afterwards. Type 1 stands for '/', 2 for '#' and 3 for ';'.
    ini.SetCommentLineHeaderCharType(c.commentType);
    ASSERT_TRUE(ini.LoadIniFileFromBuffer(c.text, -1));
    EXPECT_EQ(c.lines, Lines(ini)) << c.text;
  }
}

// A missing or empty file fails without touching the lines already held, and the object still
// counts as loaded. A buffer with an unknown encoding number fails too, but clears the lines and
// the loaded flag.
TEST(IniFile, FailedLoadsLeaveOrClearTheLines) {
  ScratchFolder folder;
  CIniFile ini((folder / L"missing.ini").c_str(), false, 3);
  ASSERT_TRUE(ini.LoadIniFileFromBuffer(L"[s]\r\na=1", -1));
  EXPECT_FALSE(ini.LoadIniFile());
  EXPECT_EQ(L"[s]|a=1", Lines(ini));
  EXPECT_TRUE(ini.IsIniFileLoaded());
  ASSERT_TRUE(kivtest::WriteBytes(folder / L"missing.ini", ""));
  EXPECT_FALSE(ini.LoadIniFile());
  EXPECT_EQ(L"[s]|a=1", Lines(ini));

  BYTE bytes[] = {'a', '=', '1', 0, 0};
  EXPECT_FALSE(ini.LoadIniFileFromBuffer(bytes, 3, 7));
  EXPECT_FALSE(ini.IsIniFileLoaded());
  EXPECT_EQ(0, ini.GetLineCount());
  CIniFile unnamed(L"", false, 3);
  EXPECT_FALSE(unnamed.LoadIniFile());
}

// The name is relative and resolved through the manager's resource path, for saving as well as
// loading. Its case differs from the file on disk, which Windows ignores.
TEST(IniFile, LoadsAndSavesThroughAResourceManager) {
  ScratchFolder folder;
  ASSERT_TRUE(kivtest::WriteBytes(folder / L"config.ini", "\xEF\xBB\xBF[s]\r\na=1\r\n"));
  CResourceManager manager;
  manager.SetResourcePath(folder.Path().c_str());
  CIniFile ini(L"Config.INI", false, 3, &manager);
  ASSERT_TRUE(ini.LoadIniFile());
  ini.SetParamValue(L"s", L"a", 2);
  ASSERT_TRUE(ini.SaveIniFile(nullptr, -1));
  EXPECT_EQ("\xEF\xBB\xBF[s]\r\na=2\r\n", kivtest::ReadBytes(folder / L"config.ini"));
}

// ---- reading ----

TEST(IniFile, LookupsFollowTheSectionRules) {
  CIniFile ini(L"", true, 0);
  ASSERT_TRUE(ini.LoadIniFileFromBuffer(
      L"top=0\r\n[sec] trailing\r\nkey = value\r\nn=abc\r\n[SEC]\r\nonly=upper\r\n[b]\r\nv=a=b", -1));
  // The name is matched without the space before '=', but the value keeps the space after it.
  EXPECT_EQ(L" value", Str(ini.GetParamValue(L"sec", L"key", L"")));
  EXPECT_EQ(7, ini.GetParamValue(L"sec", L"missing", 7));
  // The default stands in for a missing name, not for text that is no number: "abc" reads as 0.
  EXPECT_EQ(0, ini.GetParamValue(L"sec", L"n", 7));
  // Section names are case-sensitive, so [sec] and [SEC] are two sections and neither lookup falls
  // through to the other.
  EXPECT_EQ(-1, ini.GetParamValue(L"sec", L"only", -1));
  EXPECT_EQ(L"upper", Str(ini.GetParamValue(L"SEC", L"only", L"")));
  EXPECT_EQ(L"a=b", Str(ini.GetParamValue(L"b", L"v", L"")));
  // An empty section name means the lines before the first header, and the search stops there, so
  // "key" is not found below.
  EXPECT_EQ(0, ini.GetParamValue(L"", L"top", 5));
  EXPECT_EQ(5, ini.GetParamValue(L"", L"key", 5));
  EXPECT_EQ(-1, ini.GetParamValue(L"nope", L"key", -1));

  int index = 99;
  EXPECT_EQ(nullptr, ini.GetStringLineFromCache(L"sec", L"", index));
  EXPECT_EQ(-1, index);
  EXPECT_STREQ(L"key = value", ini.GetStringLineFromCache(L"sec", L"key", index));
  EXPECT_EQ(2, index);
}

TEST(IniFile, BlankLinesDoNotHideASection) {
  CIniFile ini(L"", false, 0);
  ASSERT_TRUE(ini.LoadIniFileFromBuffer(L"\r\n\r\n[s]\r\n\r\na=1", -1));
  // Blank lines keep their places in a writable object, so the header after two of them is at
  // position 2. The one between the header and "a=1" does not end the section either.
  EXPECT_EQ(2, ini.GetSectionPos(L"s"));
  EXPECT_EQ(1, ini.GetParamValue(L"s", L"a", 0));
  EXPECT_EQ(-1, ini.GetSectionPos(L"t"));
}

// A lookup in sec passes over the inner block, so k is not found, yet goes on behind it to m. The
// closing line ends the section, which keeps q out of reach.
TEST(IniFile, AngleSectionsSkipNestedBlocks) {
  CIniFile ini(L"", true, 0);
  ini.SetSectionHeaderCharType(2);
  ASSERT_TRUE(ini.LoadIniFileFromBuffer(
      L"<sec>\r\n<inner>\r\nk=1\r\n</inner>\r\nm=2\r\n</sec>\r\n<other>\r\nq=3", -1));
  EXPECT_EQ(-1, ini.GetParamValue(L"sec", L"k", -1));
  EXPECT_EQ(2, ini.GetParamValue(L"sec", L"m", 0));
  EXPECT_EQ(-1, ini.GetParamValue(L"sec", L"q", -1));
  EXPECT_EQ(3, ini.GetParamValue(L"other", L"q", 0));
  EXPECT_EQ(L"sec", Str(ini.GetSectionName(0)));
  EXPECT_EQ(L"", Str(ini.GetSectionName(3)));
}

TEST(IniFile, TypedGettersReadTheValueText) {
  CIniFile ini(L"", true, 0);
  ASSERT_TRUE(ini.LoadIniFileFromBuffer(
      L"[v]\r\ni= 42x\r\ne=\r\nb=true\r\nu=4000000000\r\np=3,4\r\nr=1,2,3,4\r\nc=#FF102030\r\nt=  spaced",
      -1));
  // The type of the default picks the overload, so 0, 0u, 0ul, false, L"" and a struct each parse
  // the value differently. Integers skip leading spaces and stop at the first other character: "
  // 42x" gives 42.
  EXPECT_EQ(42, ini.GetParamValue(L"v", L"i", 0));
  // An empty value counts as missing for numbers and text alike, so the default comes back.
  EXPECT_EQ(5, ini.GetParamValue(L"v", L"e", 5));
  EXPECT_EQ(L"dflt", Str(ini.GetParamValue(L"v", L"e", L"dflt")));
  EXPECT_TRUE(ini.GetParamValue(L"v", L"b", false));
  EXPECT_TRUE(ini.GetParamValue(L"v", L"missing", true));
  // 4000000000 is above the largest signed 32-bit value, 2147483647, so the unsigned form has to
  // keep the full range.
  EXPECT_EQ(4000000000u, ini.GetParamValue(L"v", L"u", 0u));
  EXPECT_EQ(9u, ini.GetParamValue(L"v", L"e", 9u));
  const POINT point = ini.GetParamValue(L"v", L"p", POINT{0, 0});
  EXPECT_EQ(3, point.x);
  EXPECT_EQ(4, point.y);
  const SIZE size = ini.GetParamValue(L"v", L"missing", SIZE{7, 8});
  EXPECT_EQ(7, size.cx);
  EXPECT_EQ(8, size.cy);
  const RECT rect = ini.GetParamValue(L"v", L"r", RECT{});
  EXPECT_EQ(1, rect.left);
  EXPECT_EQ(4, rect.bottom);
  EXPECT_EQ(0xFF102030ul, ini.GetParamValue(L"v", L"c", 0ul));
  EXPECT_EQ(L"  spaced", Str(ini.GetParamValue(L"v", L"t", L"")));
}

// With this delimiter the first space splits the line and later spaces belong to the value. An
// empty value leaves no trailing space, and a line without a space, such as "flag", survives an
// edit of its neighbour.
TEST(IniFile, SpaceDelimitedLines) {
  CIniFile ini(L"", false, 0);
  ini.SetNameValueDelimiterType(2);
  ASSERT_TRUE(ini.LoadIniFileFromBuffer(L"[s]\r\nkey value here\r\nflag", -1));
  EXPECT_EQ(L"value here", Str(ini.GetParamValue(L"s", L"key", L"")));
  EXPECT_EQ(L"k", Str(ini.MakeParamLine(L"k", L"")));
  EXPECT_EQ(L"k v", Str(ini.MakeParamLine(L"k", L"v")));
  ini.SetParamValue(L"s", L"key", L"other");
  EXPECT_EQ(L"[s]|key other|flag", Lines(ini));
}

// Each setter returns the type in force after the call, so a refused number shows as the earlier
// one: after 3, both 4 and 0 still return 3.
TEST(IniFile, SettingsOnlyTakeValidTypes) {
  CIniFile ini(L"", false, 0);
  EXPECT_EQ(3, ini.SetCommentLineHeaderCharType(3));
  EXPECT_EQ(3, ini.SetCommentLineHeaderCharType(4));
  EXPECT_EQ(3, ini.SetCommentLineHeaderCharType(0));
  EXPECT_EQ(2, ini.SetNameValueDelimiterType(2));
  EXPECT_EQ(2, ini.SetNameValueDelimiterType(3));
  EXPECT_EQ(1, ini.SetSectionHeaderCharType(1));
  EXPECT_EQ(1, ini.SetSectionHeaderCharType(9));
}

TEST(IniFile, ByIndexAndBySectionReaders) {
  CIniFile ini(L"", false, 0);
  ASSERT_TRUE(ini.LoadIniFileFromBuffer(L"[s]\r\na=1\r\n\r\nnoequals\r\n=x\r\n b = 2 \r\n[t]\r\n/c", -1));
  // The last entry is for index 8, one past the end, which reports a comment just as a blank line
  // does. A line without '=' or without a name still counts as a parameter here.
  const int types[] = {CIniFile::LINE_SECTION_START, CIniFile::LINE_PARAM,   CIniFile::LINE_COMMENT,
                       CIniFile::LINE_PARAM,         CIniFile::LINE_PARAM,   CIniFile::LINE_PARAM,
                       CIniFile::LINE_SECTION_START, CIniFile::LINE_COMMENT, CIniFile::LINE_COMMENT};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(types[i], ini.GetLineType(i)) << i;
  EXPECT_EQ(L"s", Str(ini.GetSectionName(0)));
  EXPECT_EQ(L"", Str(ini.GetSectionName(1)));
  // Reading by index trims name and value, so " b = 2 " gives "b" and "2", while a lookup by
  // section and name keeps the value's leading space.
  EXPECT_EQ(L"b", Str(ini.GetParamName(5)));
  EXPECT_EQ(L"2", Str(ini.GetParamValue(5)));
  // "=x" has no name, and then its value is not handed out either.
  EXPECT_EQ(L"", Str(ini.GetParamName(4)));
  EXPECT_EQ(L"", Str(ini.GetParamValue(4)));

  int first = 0;
  // Five lines lie between the headers and 4 are counted. The parameter count is 2, for a and b,
  // as "noequals" and "=x" do not qualify, and the numbering in GetSectionParamName follows that
  // smaller count.
  EXPECT_EQ(4, ini.GetSectionLineCount(L"s", first));
  EXPECT_EQ(1, first);
  EXPECT_EQ(2, ini.GetSectionParamLineCount(L"s", first));
  EXPECT_EQ(L"b", Str(ini.GetSectionParamName(first, 1)));
  EXPECT_EQ(L"2", Str(ini.GetSectionParamValue(first, 1)));
  EXPECT_EQ(L"", Str(ini.GetSectionParamName(first, 2)));
  EXPECT_EQ(0, ini.GetSectionLineCount(L"none", first));
  EXPECT_EQ(-1, first);

  // The position is both input and output: the line to start from, then the line after the
  // parameter found. From 2 the search skips three unsuitable lines, takes b at 5 and leaves 6.
  // There the next header ends the walk and the position stays put.
  int position = 1;
  CKivString name, value;
  ASSERT_TRUE(ini.GetSectionNextParam(position, name, value));
  EXPECT_EQ(L"a", Str(name));
  EXPECT_EQ(2, position);
  ASSERT_TRUE(ini.GetSectionNextParam(position, name, value));
  EXPECT_EQ(L"2", Str(value));
  EXPECT_EQ(6, position);
  EXPECT_FALSE(ini.GetSectionNextParam(position, name, value));
  EXPECT_EQ(6, position);
}

// Leading comments are skipped when an ordinary line follows, so "/c", "/d", "a=1" starts at 2. If
// a header or nothing follows them the answer is 0, and a header on the very first line gives -1.
// A blank line is not skipped.
TEST(IniFile, GlobalAreaStartKeepsItsOddRule) {
  struct Case {
    const wchar_t* text;
    int pos;
  } cases[] = {
      {L"a=1\r\n[s]", 0}, {L"[s]\r\na=1", -1}, {L"/c\r\n/d\r\na=1", 2},
      {L"/c\r\n[s]", 0},  {L"\r\na=1", 0},     {L"/c", 0},
  };
  for (const Case& c : cases) {
    CIniFile ini(L"", false, 0);
    ASSERT_TRUE(ini.LoadIniFileFromBuffer(c.text, -1));
    EXPECT_EQ(c.pos, ini.GetSectionPos(L"")) << c.text;
  }
}

// ---- editing ----

TEST(IniFile, SetParamValuePlacesNewLines) {
  const wchar_t* twoSections = L"[s]\r\na=1\r\nb=2\r\n\r\n[t]\r\nx=9";
  struct Case {
    const wchar_t* text;
    const wchar_t* section;
    const wchar_t* name;
    int value;
    const wchar_t* lines;
  } cases[] = {
      {twoSections, L"s", L"c", 3, L"[s]|a=1|b=2|c=3||[t]|x=9"},
      {twoSections, L"t", L"y", 5, L"[s]|a=1|b=2||[t]|y=5|x=9"},
      {twoSections, L"s", L"a", 7, L"[s]|a=7|b=2||[t]|x=9"},
      {twoSections, L"n", L"k", 1, L"[s]|a=1|b=2||[t]|x=9|[n]|k=1"},
      {twoSections, L"", L"g", 1, L"g=1|[s]|a=1|b=2||[t]|x=9"},
      {L"[e]\r\n[t]\r\nx=9", L"e", L"k", 1, L"[e]|k=1|[t]|x=9"},
      {L"[s]\r\n  a = 1", L"s", L"a", 2, L"[s]|a=2"},
      {L"[s]", L"s", L"a", 1, L"[s]|a=1"},
      {L"", L"s", L"a", 1, L"[s]|a=1"},
  };
  for (const Case& c : cases) {
    CIniFile ini(L"", false, 0);
    // An empty text counts as a successful load, unlike an empty file.
    ASSERT_TRUE(ini.LoadIniFileFromBuffer(c.text, -1));
    ini.SetParamValue(c.section, c.name, c.value);
    EXPECT_EQ(c.lines, Lines(ini)) << c.text << L" + " << c.section << L"/" << c.name;
  }
}

TEST(IniFile, SetParamValueWritesEachTypesText) {
  CIniFile ini(L"", false, 0);
  // Nothing has been loaded: the first call creates the section and the later ones find it.
  ini.SetParamValue(L"v", L"i", -3);
  // Written as the signed number with the same 32 bits: 4000000000 - 4294967296 = -294967296.
  ini.SetParamValue(L"v", L"u", 4000000000u);
  ini.SetParamValue(L"v", L"b", true);
  ini.SetParamValue(L"v", L"p", POINT{1, 2});
  ini.SetParamValue(L"v", L"s", SIZE{3, 4});
  ini.SetParamValue(L"v", L"r", RECT{1, 2, 3, 4});
  ini.SetParamValue(L"v", L"c", 0xFF102030ul);
  ini.SetParamValue(L"v", L"t", L"text");
  ini.SetParamValue(L"v", L"e", L"");
  // New names in the last section go right after its header, so the newest comes first.
  EXPECT_EQ(L"[v]|e=|t=text|c=#FF102030|r=1,2,3,4|s=3,4|p=1,2|b=true|u=-294967296|i=-3", Lines(ini));

  // In the angle style a new section gets its closing line at once. The bracket style has none, so
  // asking MakeSectionLine for one gives an empty text.
  CIniFile angle(L"", false, 0);
  angle.SetSectionHeaderCharType(2);
  angle.SetParamValue(L"n", L"k", 1);
  EXPECT_EQ(L"<n>|k=1|</n>", Lines(angle));
  EXPECT_EQ(L"</n>", Str(angle.MakeSectionLine(L"n", true)));
  EXPECT_EQ(L"", Str(ini.MakeSectionLine(L"n", true)));
}

TEST(IniFile, RemoveParamAndSectionTakeTheirComments) {
  const wchar_t* text =
      L"[s]\r\na=1\r\n; about b\r\n  ;more\r\nb=2\r\n\r\n; about t\r\n[t]\r\nx=9\r\n\r\ny=1\r\n[u]\r\nz=1";
  CIniFile ini(L"", false, 0);
  // Without type 3 the ';' lines would not count as comments, and the removals below would not
  // take them along.
  ini.SetCommentLineHeaderCharType(3);
  ASSERT_TRUE(ini.LoadIniFileFromBuffer(text, -1));
  // The parameter name comes first and the section second. Both comment lines directly above b go
  // with it, the indented one included, while the blank line and the comment of t stay.
  EXPECT_TRUE(ini.RemoveParam(L"b", L"s"));
  EXPECT_EQ(L"[s]|a=1||; about t|[t]|x=9||y=1|[u]|z=1", Lines(ini));
  EXPECT_FALSE(ini.RemoveParam(L"b", L"s"));
  EXPECT_FALSE(ini.RemoveParam(L"s", L"b"));

  ASSERT_TRUE(ini.LoadIniFileFromBuffer(text, -1));
  // Takes the comment above the header and everything up to [u], including the blank line inside
  // the section. The blank line above that comment remains.
  EXPECT_TRUE(ini.RemoveSection(L"t"));
  EXPECT_EQ(L"[s]|a=1|; about b|  ;more|b=2||[u]|z=1", Lines(ini));
  EXPECT_TRUE(ini.RemoveSection(L"u"));
  EXPECT_EQ(L"[s]|a=1|; about b|  ;more|b=2|", Lines(ini));
  EXPECT_FALSE(ini.RemoveSection(L"t"));
  EXPECT_FALSE(ini.RemoveSection(L""));

  CIniFile angle(L"", false, 0);
  angle.SetSectionHeaderCharType(2);
  ASSERT_TRUE(angle.LoadIniFileFromBuffer(L"<a>\r\nk=1\r\n</a>\r\n<b>\r\nm=2\r\n</b>", -1));
  EXPECT_TRUE(angle.RemoveSection(L"a"));
  EXPECT_EQ(L"<b>|m=2|</b>", Lines(angle));
}

// The result is the index of the new parameter line. An existing name is not replaced: with
// sorting, "b=" lands before "b=5" and "b=7" after it. A sorted new section goes in front of the
// blank line and comment that lead the next header, so "/ z" stays with [z]. Section order ignores
// case, since [M] follows [a].
TEST(IniFile, AddLineToCacheOrdersWhenAsked) {
  const wchar_t* text = L"[s]\r\na=1\r\nc=3\r\n\r\n[t]\r\nx=9";
  struct Case {
    const wchar_t* text;
    const wchar_t* section;
    const wchar_t* name;
    const wchar_t* value;
    bool sortSections;
    bool sortParams;
    int index;
    const wchar_t* lines;
  } cases[] = {
      {text, L"s", L"b", L"2", false, true, 2, L"[s]|a=1|b=2|c=3||[t]|x=9"},
      {text, L"s", L"b", L"2", false, false, 3, L"[s]|a=1|c=3|b=2||[t]|x=9"},
      {text, L"t", L"a", L"0", false, true, 5, L"[s]|a=1|c=3||[t]|a=0|x=9"},
      {text, L"", L"g", L"1", false, false, 0, L"g=1|[s]|a=1|c=3||[t]|x=9"},
      {L"[s]\r\nb=5", L"s", L"b", L"", false, true, 1, L"[s]|b=|b=5"},
      {L"[s]\r\nb=5", L"s", L"B", L"3", false, true, 1, L"[s]|B=3|b=5"},
      {L"[s]\r\nb=5", L"s", L"b", L"7", false, true, 2, L"[s]|b=5|b=7"},
      {L"[a]\r\nx=1\r\n\r\n/ z\r\n[z]\r\ny=2", L"m", L"k", L"1", true, false, 3,
       L"[a]|x=1|[m]|k=1||/ z|[z]|y=2"},
      {L"[a]\r\nx=1\r\n[z]\r\ny=2", L"m", L"k", L"1", false, false, 5, L"[a]|x=1|[z]|y=2|[m]|k=1"},
      {L"[a]\r\nx=1", L"M", L"k", L"1", true, false, 3, L"[a]|x=1|[M]|k=1"},
  };
  for (const Case& c : cases) {
    CIniFile ini(L"", false, 0);
    ASSERT_TRUE(ini.LoadIniFileFromBuffer(c.text, -1));
    EXPECT_EQ(c.index, ini.AddLineToCache(c.section, c.name, c.value, c.sortSections, c.sortParams))
        << c.text;
    EXPECT_EQ(c.lines, Lines(ini)) << c.text << L" + " << c.section << L"/" << c.name;
  }

  CIniFile ini(L"", false, 0);
  ASSERT_TRUE(ini.LoadIniFileFromBuffer(L"a\r\nb", -1));
  // This overload inserts by position. An index past the end appends, and a length of 3 cuts
  // "end!" to "end".
  EXPECT_TRUE(ini.AddLineToCache(1, L"mid", -1));
  EXPECT_TRUE(ini.AddLineToCache(9, L"end!", 3));
  EXPECT_TRUE(ini.AddLineToCache(0, L"", -1));
  EXPECT_EQ(L"|a|mid|b|end", Lines(ini));
}

// ---- saving ----

TEST(IniFile, FailedSaveLeavesTheOldFileAlone) {
  ScratchFolder folder;
  const std::wstring path = folder / L"calendar.ini";
  const std::string bytes = "\xEF\xBB\xBF[pos]\r\nx=10\r\n";
  ASSERT_TRUE(kivtest::WriteBytes(path, bytes));
  CIniFile ini(path.c_str(), false, 3);
  ASSERT_TRUE(ini.LoadIniFile());
  // Makes the text in memory differ from the file, so that a save that got through would show in
  // the bytes.
  ini.SetParamValue(L"pos", L"x", 20);
  // The listing covers the parent folder too, so a leftover temporary file beside the target would
  // be noticed.
  const std::vector<std::wstring> before = kivtest::ListTree(folder.Parent());

  for (IniFileInspector::Writer writer : {&kivtest::FailingWrite, &kivtest::ShortWrite}) {
    // The real writer is put back before any check runs, so a failed expectation cannot leave the
    // replacement active for other code.
    const IniFileInspector::Writer old = IniFileInspector::SwapWriter(writer);
    const bool saved = ini.SaveIniFile(nullptr, -1);
    IniFileInspector::SwapWriter(old);
    EXPECT_FALSE(saved);
    EXPECT_EQ(bytes, kivtest::ReadBytes(path));
    EXPECT_EQ(before, kivtest::ListTree(folder.Parent()));
  }
  // The same object saves after two failures, which shows that its edit was kept.
  ASSERT_TRUE(ini.SaveIniFile(nullptr, -1));
  EXPECT_EQ("\xEF\xBB\xBF[pos]\r\nx=20\r\n", kivtest::ReadBytes(path));
  EXPECT_EQ(before, kivtest::ListTree(folder.Parent()));
}

// A read-only object can be edited in memory but refuses to save, even to another path. Web
// addresses, an empty name and a folder that does not exist are refused as well.
TEST(IniFile, SavesThatAreRefused) {
  ScratchFolder folder;
  const std::wstring path = folder / L"ro.ini";
  ASSERT_TRUE(kivtest::WriteBytes(path, "[s]\r\na=1\r\n"));
  CIniFile readOnly(path.c_str(), true, 3);
  ASSERT_TRUE(readOnly.LoadIniFile());
  readOnly.SetParamValue(L"s", L"a", 2);
  EXPECT_FALSE(readOnly.SaveIniFile(nullptr, -1));
  EXPECT_FALSE(readOnly.SaveIniFile((folder / L"other.ini").c_str(), -1));
  EXPECT_EQ("[s]\r\na=1\r\n", kivtest::ReadBytes(path));
  EXPECT_FALSE(kivtest::PathExists(folder / L"other.ini"));

  // The application path is static and shared by all managers, so it is kept here and restored
  // below. Otherwise later tests would resolve their files under the web address.
  const CKivString saved = CResourceManager::GetApplicationResourcePath();
  CResourceManager::SetApplicationResourcePath(L"http://h/skin");
  CResourceManager web;
  CIniFile remote(L"config.ini", false, 0, &web);
  EXPECT_FALSE(remote.SaveIniFile(nullptr, -1));
  // The scheme is recognised in upper case too.
  CIniFile upper(L"HTTP://h/x.ini", false, 0, &web);
  EXPECT_FALSE(upper.SaveIniFile(L"", -1));
  CResourceManager::m_strAppResPath = saved;

  CIniFile unnamed(L"", false, 0);
  EXPECT_FALSE(unnamed.SaveIniFile(nullptr, -1));
  CIniFile noFolder((folder / L"absent\\x.ini").c_str(), false, 0);
  EXPECT_FALSE(noFolder.SaveIniFile(nullptr, -1));
}

}  // namespace
