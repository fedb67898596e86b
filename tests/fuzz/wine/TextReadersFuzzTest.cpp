// The mutation loop over the text readers: the XML reader, the INI reader and the string
// decoders, in every encoding they take.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fuzz/wine/Mutator.h"
#include "kivlib/core/IniFile.h"
#include "kivlib/core/KivString.h"
#include "kivlib/core/Markup.h"

namespace {

using kivfuzz::FuzzBudget;
using kivfuzz::Mutator;
using KivLib::CKivString;
using KivLib::CMarkup;
using KivLib::CMarkupNode;

// UTF-8 and UTF-16 with and without a byte-order mark, big-endian too, and GBK bytes.
std::string Utf16(const std::wstring& text, bool big, bool mark) {
  std::string bytes;
  if (mark) bytes = big ? "\xFE\xFF" : "\xFF\xFE";
  // Relies on 16-bit wchar_t, so each unit is exactly two bytes: U+6CE8 becomes 6C E8 in
  // big-endian order and E8 6C otherwise.
  for (wchar_t c : text) {
    const char low = static_cast<char>(c & 0xFF), high = static_cast<char>(c >> 8);
    bytes += big ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

// Each wide text gives up to five seeds: UTF-8 without and with a mark, marked UTF-16 in both byte
// orders, and unmarked little-endian UTF-16. The ansi strings are taken over as raw bytes, since
// they are already encoded; three texts and one ansi string make 16 seeds.
std::vector<std::string> InAllEncodings(const std::vector<std::wstring>& texts,
                                        const std::vector<std::string>& ansi) {
  std::vector<std::string> seeds = ansi;
  for (const std::wstring& text : texts) {
    char* utf8 = CKivString::WtoU8(text.c_str());
    if (utf8) {
      seeds.push_back(utf8);
      seeds.push_back("\xEF\xBB\xBF" + std::string(utf8));
    }
    CKivString::DeleteBuffer(utf8);
    seeds.push_back(Utf16(text, false, true));
    seeds.push_back(Utf16(text, true, true));
    seeds.push_back(Utf16(text, false, false));
  }
  return seeds;
}

// Reads every node, name, value and attribute, by index and by name, with buffers of every size
// up to a few characters past the text, checking the copies stay inside their buffers.
void WalkMarkup(CMarkupNode node, int depth, int& budget) {
  // The budget is one counter shared by reference through the whole recursion, so it limits the
  // nodes visited in total, not per level. Siblings are walked in this loop and only children
  // recurse.
  for (; node.IsValid() && budget > 0; node = node.GetSibling(), --budget) {
    EXPECT_NE(node.GetName(), nullptr);
    node.GetValue();
    node.IsName(L"Window");
    node.HasSiblings();
    const int count = node.GetAttributeCount();
    EXPECT_LE(count, CMarkupNode::MAX_XML_ATTRIBUTES);
    // Starts one before the first attribute and ends one past the last, so both out-of-range
    // indexes reach the by-index getters.
    for (int i = -1; i <= count; ++i) {
      const wchar_t* name = node.GetAttributeName(i);
      node.GetAttributeValue(i);
      wchar_t buffer[8];
      // Sizes cycle through 1 to 4: index -1 gives 4, since -1 & 3 is 3, then 0 gives 1 and 1
      // gives 2. The buffer has 8 places, so buffer[size] is always a real element and still holds
      // the filler unless the copy ran over.
      const unsigned long size = static_cast<unsigned long>(i & 3) + 1;
      std::wmemset(buffer, L'#', 8);
      node.GetAttributeValue(i, buffer, size);
      EXPECT_EQ(buffer[size], L'#');
      if (name && i >= 0 && i < count) {
        EXPECT_TRUE(node.HasAttribute(name));
        node.GetAttributeValue(name, buffer, size);
        EXPECT_EQ(buffer[size], L'#');
      }
    }
    // Nesting deeper than this is left unvisited, which bounds the stack this walk uses however
    // deep the mutated document goes.
    if (depth < 64) WalkMarkup(node.GetChild(), depth + 1, budget);
    node.GetChild(L"Button");
    node.GetParent();
  }
}

TEST(TextReadersFuzz, MarkupSurvivesAnyDocument) {
  const std::vector<std::string> seeds = InAllEncodings(
      {L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Window size=\"300,200\" caption=\"0,0,0,30\">"
       L"<!-- 注释 --><VerticalLayout><Button name=\"ok\" text=\"确定 &amp; &lt;&gt;&quot;&apos;\"/>"
       L"<Label text='单引号' />文本</VerticalLayout></Window>",
       L"<a><b><c d=\"1\" e=\"2\"><f/></c></b>尾</a>",
       L"<Font id=\"0\" name=\"宋体\" size=\"12\" bold=\"true\"/>"},
      {"<Window><Label text=\"\xC4\xE3\xBA\xC3\"/></Window>"});
  FuzzBudget budget("CMarkup");
  int documents = 0;
  while (budget.NextRound()) {
    // The zero byte is spelled std::string(1, '\0') because a plain literal holding only that byte
    // would turn into an empty string.
    Mutator mutator(budget.seed(), budget.round(), {"<",        ">",        "/>",
                                                    "</",       "<!--",     "-->",
                                                    "<?",       "?>",       "=\"",
                                                    "\"",       "'",        "&amp;",
                                                    "&#",       "&",        ";",
                                                    "\r\n",     " ",        "\xEF\xBB\xBF",
                                                    "\xFF\xFE", "\xFE\xFF", std::string(1, '\0')});
    std::string input = kivfuzz::MutatedSeed(mutator, seeds);
    // Picked without regard to how the seed was encoded, so the reader is also told the wrong
    // encoding for its bytes.
    const int encoding = static_cast<int>(mutator.Below(4));
    CMarkup markup;
    markup.SetPreserveWhitespace(mutator.Chance(2));
    const bool loaded = markup.LoadFromMemBuffer(reinterpret_cast<unsigned char*>(input.data()),
                                                 static_cast<unsigned long>(input.size()), encoding);
    // Each buffer has four places but the calls are told three, which leaves index 3 as the guard.
    // The error getters run after successful loads too.
    wchar_t message[4], location[4];
    std::wmemset(message, L'#', 4);
    std::wmemset(location, L'#', 4);
    markup.GetLastErrorMessage(message, 3);
    markup.GetLastErrorLocation(location, 3);
    EXPECT_EQ(message[3], L'#');
    EXPECT_EQ(location[3], L'#');
    EXPECT_EQ(loaded, markup.IsValid());
    int nodes = 4096;
    if (loaded) WalkMarkup(markup.GetRoot(), 0, nodes);
    // Counts the readable documents for the check after the loop. A run of 100000 rounds ends with
    // round() at 99999, and 99999 / 50 is 1999, so at least 2000 must load.
    documents += loaded ? 1 : 0;
  }
  // Mutations that left nothing readable would test only the first error.
  EXPECT_GT(documents, budget.round() / 50);
}

// What a reload has to give back of a file: each line's kind, section and parameter name.
std::vector<std::wstring> SectionsAndKeys(const CIniFile& ini) {
  std::vector<std::wstring> lines;
  for (int i = 0; i < ini.GetLineCount(); ++i)
    lines.push_back(std::to_wstring(ini.GetLineType(i)) + L"|" + ini.GetSectionName(i).GetData() + L"|" +
                    ini.GetParamName(i).GetData());
  return lines;
}

// The bytes of a file, with the two spare bytes the INI reader may overwrite.
std::vector<BYTE> ReadWithSpare(const std::wstring& path) {
  std::vector<BYTE> bytes;
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  bytes.resize(::GetFileSize(file, nullptr));
  DWORD read = 0;
  if (!bytes.empty() && !::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
    read = 0;
  ::CloseHandle(file);
  // Cut to what was really read first, then extended, so the two zero bytes directly follow the
  // data and the caller gets its length as size() - 2. Only a file that could not be opened gives
  // an empty vector.
  bytes.resize(read);
  bytes.resize(bytes.size() + 2, 0);
  return bytes;
}

TEST(TextReadersFuzz, IniFileSurvivesAnyFileAndEdits) {
  const std::vector<std::string> seeds = InAllEncodings(
      {L"; 注释\r\n[Main]\r\nSkin=绿色\r\nPos=10,20\r\nRect=1,2,3,4\r\nSize=300,200\r\nAlpha=200\r\n\r\n"
       L"[Clock]\r\nShow=1\r\nColor=0xFF00FF00\r\n",
       L"<Main>\nname value\n</Main>\n# comment\n<Empty></Empty>\n"},
      {"[\xC9\xE8\xD6\xC3]\nkey=\xD6\xB5\n"});
  wchar_t folder[MAX_PATH] = {};
  ASSERT_GT(::GetTempPathW(MAX_PATH, folder), 0u);
  const std::wstring saved =
      std::wstring(folder) + L"kivfuzz-" + std::to_wstring(::GetCurrentProcessId()) + L".ini";
  FuzzBudget budget("CIniFile");
  int savedRounds = 0;
  while (budget.NextRound()) {
    Mutator mutator(budget.seed(), budget.round(),
                    {"[",
                     "]",
                     "=",
                     "<",
                     ">",
                     "</",
                     ";",
                     "#",
                     "/",
                     "\r\n",
                     "\n",
                     "\r",
                     " ",
                     ",",
                     "0x",
                     "-",
                     "\xEF\xBB\xBF",
                     "\xFF\xFE",
                     "\xFE\xFF",
                     std::string(1, '\0')});
    std::string input = kivfuzz::MutatedSeed(mutator, seeds);
    // The reader may write two bytes past the data.
    std::vector<BYTE> data(input.begin(), input.end());
    // The spares hold 0xEE, not zero, so they do not act as a terminator for a reader that runs on
    // past the given length.
    data.resize(data.size() + 2, 0xEE);
    const bool readOnly = !mutator.Chance(4);
    const auto comment = static_cast<unsigned char>(mutator.Below(5));
    const auto delimiter = static_cast<unsigned char>(mutator.Below(4));
    const auto header = static_cast<unsigned char>(mutator.Below(4));
    CIniFile ini(L"fuzz.ini", readOnly, 3);
    // The three character types are set before loading so they are in force while the lines are
    // parsed; the reloading object further down gets the same three.
    ini.SetCommentLineHeaderCharType(comment);
    ini.SetNameValueDelimiterType(delimiter);
    ini.SetSectionHeaderCharType(header);
    const int encoding = static_cast<int>(mutator.Below(5)) - 1;
    ini.LoadIniFileFromBuffer(data.data(), static_cast<DWORD>(input.size()), encoding);

    const int lines = ini.GetLineCount();
    for (int i = -1; i <= lines; ++i) {
      ini.GetStringLineFromCache(i);
      ini.GetLineType(i);
      ini.GetSectionName(i);
      ini.GetParamName(i);
      ini.GetParamValue(i);
    }
    // The bounds 5 and 8 given to Below are the lengths of these two arrays and have to change
    // with them. Both lists end in a null pointer, and the empty string is there as well.
    const wchar_t* sections[] = {L"Main", L"Clock", L"", L"设置", nullptr};
    const wchar_t* names[] = {L"Skin", L"Pos", L"Rect", L"Size", L"Alpha", L"Color", L"", nullptr};
    const wchar_t* section = sections[mutator.Below(5)];
    const wchar_t* name = names[mutator.Below(8)];
    int index = 0;
    ini.GetStringLineFromCache(section, name, index);
    // The default's type picks the overload, so each call asks for the same entry as another type.
    // The results are dropped because a mutated file has no expected value.
    ini.GetParamValue(section, name, 7);
    ini.GetParamValue(section, name, true);
    ini.GetParamValue(section, name, 7u);
    ini.GetParamValue(section, name, POINT{1, 2});
    ini.GetParamValue(section, name, SIZE{1, 2});
    ini.GetParamValue(section, name, RECT{1, 2, 3, 4});
    ini.GetParamValue(section, name, 7ul);
    ini.GetParamValue(section, name, L"default");
    int first = 0;
    const int params = ini.GetSectionParamLineCount(section, first);
    for (int n = -1; n <= params; ++n) {
      ini.GetSectionParamName(first, n);
      ini.GetSectionParamValue(first, n);
    }
    ini.GetSectionLineCount(section, first);
    int position = ini.GetSectionPos(section);
    CKivString key, value;
    // The walk ends when no parameter follows or after 64 steps, so a position that stopped
    // advancing could not hang the test.
    for (int steps = 0; steps < 64 && ini.GetSectionNextParam(position, key, value); ++steps) {
    }
    // A value set under a named section and key is the one read back.
    const bool named = section && section[0] && name && name[0];
    // Edits run in read-only rounds too, on the object in memory, and the value must read back
    // there as well. With an empty or null section or key the call only has to return.
    switch (mutator.Below(4)) {
      case 0:
        ini.SetParamValue(section, name, L"新值");
        if (named) {
          EXPECT_STREQ(ini.GetParamValue(section, name, L"default").GetData(), L"新值") << budget.round();
        }
        break;
      case 1:
        ini.SetParamValue(section, name, RECT{-1, -2, 3, 4});
        if (named) {
          const RECT read = ini.GetParamValue(section, name, RECT{});
          EXPECT_TRUE(read.left == -1 && read.top == -2 && read.right == 3 && read.bottom == 4)
              << budget.round();
        }
        break;
      case 2:
        ini.RemoveSection(section);
        break;
      default:
        ini.RemoveParam(name, section);
        break;
    }
    for (int i = 0; i < ini.GetLineCount(); ++i) ini.GetLineType(i);

    // A saved file loads back with the same lines, sections and keys. Saving costs a file write,
    // so only some of the writable rounds save.
    if (readOnly || !mutator.Chance(8)) continue;
    // One round in four is writable and one in eight of those saves, about one in 32: some 3125 of
    // 100000, well above the 999 that the last check needs to exceed.
    ++savedRounds;
    ASSERT_TRUE(ini.SaveIniFile(saved.c_str(), 1)) << budget.round();
    std::vector<BYTE> bytes = ReadWithSpare(saved);
    CIniFile again(L"again.ini", false, 1);
    again.SetCommentLineHeaderCharType(comment);
    again.SetNameValueDelimiterType(delimiter);
    again.SetSectionHeaderCharType(header);
    ASSERT_TRUE(again.LoadIniFileFromBuffer(bytes.data(), static_cast<DWORD>(bytes.size() - 2), 1));
    ASSERT_EQ(SectionsAndKeys(again), SectionsAndKeys(ini)) << budget.round();
  }
  ::DeleteFileW(saved.c_str());
  EXPECT_GT(savedRounds, budget.round() / 100);
}

// Copies a converted text into a buffer guarded past its end.
template <typename Char, typename Convert>
void GuardedConvert(int capacity, Convert convert) {
  // Four filler elements follow the usable part. With capacity 0 the whole vector is guard, so the
  // conversion must write nothing at all, not even a terminator.
  std::vector<Char> out(static_cast<size_t>(capacity) + 4, static_cast<Char>(0x5A));
  convert(out.data(), capacity);
  for (size_t i = static_cast<size_t>(capacity); i < out.size(); ++i)
    ASSERT_EQ(out[i], static_cast<Char>(0x5A));
}

// True when every surrogate of the text stands in a pair, so UTF-8 can carry it.
bool IsWellFormedUtf16(const wchar_t* text) {
  for (; *text; ++text) {
    // Pairs are stepped over below, so a low surrogate met here has no high one before it. For a
    // high surrogate at the end, text[1] is the terminating zero, which is no low surrogate, so
    // the text is refused; D83D DE00 passes as one pair.
    if (*text >= 0xDC00 && *text <= 0xDFFF) return false;
    if (*text >= 0xD800 && *text <= 0xDBFF && !(text[1] >= 0xDC00 && text[1] <= 0xDFFF)) return false;
    if (*text >= 0xD800 && *text <= 0xDBFF) ++text;
  }
  return true;
}

// A well-formed text goes to UTF-8 and back unchanged.
void ExpectUtf8RoundTrip(const wchar_t* text) {
  // Half a pair has no UTF-8 form, so such a text could not come back unchanged and is skipped.
  if (!IsWellFormedUtf16(text)) return;
  char* utf8 = CKivString::WtoU8(text, -1);
  ASSERT_NE(utf8, nullptr);
  wchar_t* back = CKivString::U8toW(utf8, -1);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::wstring(back), std::wstring(text));
  CKivString::DeleteBuffer(back);
  CKivString::DeleteBuffer(utf8);
}

// Base64 and URL encoding of a text, each decoded again, give the text back; the URL form passes
// through UTF-8, so it returns the text as the ANSI code page reads and writes it.
void ExpectEncodingRoundTrips(const char* text) {
  const int length = static_cast<int>(std::strlen(text));
  char* base64 = CKivString::AtoB64(text, length);
  ASSERT_NE(base64, nullptr);
  // Every started group of three bytes becomes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8,
  // and an empty text gives 0.
  EXPECT_EQ(std::strlen(base64), static_cast<size_t>((length + 2) / 3 * 4));
  char* plain = CKivString::B64toA(base64, -1);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(std::string(plain), std::string(text));
  // Base64 results go back through FreeBuffer, the character set conversions through DeleteBuffer;
  // the two are not mixed here.
  CKivString::FreeBuffer(plain);
  CKivString::FreeBuffer(base64);

  wchar_t* wide = CKivString::AtoW(text, -1);
  // Goes to wide and back once, so characters the code page cannot keep are already changed in the
  // expected text; a failed conversion makes it empty.
  char* ansi = wide ? CKivString::WtoA(wide, -1) : nullptr;
  const std::string expected = ansi ? ansi : "";
  CKivString::DeleteBuffer(ansi);
  CKivString::DeleteBuffer(wide);
  // One input byte becomes at most one UTF-16 unit, that at most three UTF-8 bytes, and each of
  // those at most three characters as %XX, hence 9 per byte and 1 for the terminator: 4 bytes need
  // 37 at most.
  const size_t encodedSize = 9 * static_cast<size_t>(length) + 1, decodedSize = expected.size() + 1;
  std::vector<char> encoded(encodedSize + 4, 0x5A), decoded(decodedSize + 4, 0x5A);
  ASSERT_EQ(CKivString::UrlEncode(text, encoded.data(), static_cast<int>(encodedSize)), 1);
  ASSERT_EQ(CKivString::UrlDecode(encoded.data(), decoded.data(), static_cast<int>(decodedSize)), 1);
  EXPECT_EQ(std::string(decoded.data()), expected) << encoded.data();
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(encoded[encodedSize + i], 0x5A);
    EXPECT_EQ(decoded[decodedSize + i], 0x5A);
  }
}

TEST(TextReadersFuzz, StringDecodersSurviveAnyText) {
  const std::vector<std::string> seeds = {"5L2g5aW9IHdvcmxk",
                                          "YWJj",
                                          "YQ==",
                                          "====",
                                          "a%20b+c%E4%BD%A0%zz%",
                                          "\xE4\xBD\xA0\xE5\xA5\xBD",
                                          "\xC4\xE3\xBA\xC3",
                                          "\xF0\x9F\x98\x80\xED\xA0\x80\xC0\xAF",
                                          "0x7FFFFFFF",
                                          "-2147483649",
                                          "#FFAABBCC",
                                          "1,2,3,4",
                                          "-1.5e38,3.4e39",
                                          "true",
                                          "99999999999999999999",
                                          "0,0,0,0,0"};
  FuzzBudget budget("CKivString");
  while (budget.NextRound()) {
    Mutator mutator(
        budget.seed(), budget.round(),
        {"%", "=", "+", "/", ",", "-", "0x", "#", ".", "e", "\xC0", "\xE4\xBD", "\xF0\x9F", "\x81"});
    const std::string input = kivfuzz::MutatedSeed(mutator, seeds);
    const char* bytes = input.c_str();
    // With -1 the conversions have to find the terminator themselves; the explicit size also takes
    // in zero bytes that a mutation put in the middle.
    const int length = mutator.Chance(2) ? -1 : static_cast<int>(input.size());
    const int capacity = static_cast<int>(mutator.Below(12));

    GuardedConvert<wchar_t>(capacity, [&](wchar_t* out, int n) { CKivString::AtoW(bytes, out, n, length); });
    GuardedConvert<wchar_t>(capacity, [&](wchar_t* out, int n) { CKivString::U8toW(bytes, out, n, length); });
    CKivString::DeleteBuffer(CKivString::AtoW(bytes, length));
    // Kept for the wide conversions below, where chars may point to it. It can be null, and it is
    // released only at the end of the round, after its last use.
    wchar_t* wide = CKivString::U8toW(bytes, length);
    CKivString::DeleteBuffer(CKivString::AtoU8(bytes, length));
    CKivString::DeleteBuffer(CKivString::U8toA(bytes, length));
    CKivString::FreeBuffer(CKivString::B64toA(bytes, length));
    CKivString::FreeBuffer(CKivString::B64toW(bytes, length));
    CKivString::FreeBuffer(CKivString::AtoB64(bytes, length));
    GuardedConvert<char>(capacity, [&](char* out, int n) { CKivString::UrlDecode(bytes, out, n); });
    GuardedConvert<char>(capacity, [&](char* out, int n) { CKivString::UrlEncode(bytes, out, n); });

    // The same bytes read as UTF-16 text, surrogates cut in half included.
    std::wstring text(input.size() / 2, L'\0');
    // Copies whole two-byte units: 5 input bytes give 2 units and the last byte is dropped. This
    // again relies on 16-bit wchar_t.
    std::memcpy(text.data(), input.data(), text.size() * 2);
    const wchar_t* chars = wide ? wide : text.c_str();
    const int char_length = mutator.Chance(2) ? -1 : static_cast<int>(wide ? wcslen(wide) : text.size());
    GuardedConvert<char>(capacity, [&](char* out, int n) { CKivString::WtoA(chars, out, n, char_length); });
    GuardedConvert<char>(capacity, [&](char* out, int n) { CKivString::WtoU8(chars, out, n, char_length); });
    CKivString::DeleteBuffer(CKivString::WtoA(text.c_str(), -1));
    CKivString::DeleteBuffer(CKivString::WtoU8(text.c_str(), -1));
    CKivString::FreeBuffer(CKivString::WtoB64(chars, char_length));

    // The parsed values are ignored: arbitrary text has no expected result, so these calls only
    // have to return.
    CKivString::GetBoolValue(chars);
    CKivString::GetIntValue(chars);
    CKivString::GetLongValue(chars);
    CKivString::GetInt64Value(chars);
    CKivString::GetUintValue(chars, 0, static_cast<unsigned char>(mutator.Below(40)));
    CKivString::GetByteValue(chars, 0, static_cast<unsigned char>(mutator.Below(40)));
    CKivString::GetDoubleWordValue(chars);
    CKivString::GetFloatValue(chars);
    CKivString::GetColorValue(chars);
    CKivString::GetRectValue(chars);
    CKivString::GetPointValue(chars);
    CKivString::GetSizeValue(chars);
    CKivString::GetFloatRectValue(chars);
    CKivString::GetFloatPointValue(chars);
    CKivString::GetFloatSizeValue(chars);
    CKivString decoded;
    decoded.Base64ToText(chars);
    decoded.TextToBase64();
    decoded.Base64ToText();

    // The helpers below do not know the round, so the trace adds it to their failures.
    SCOPED_TRACE(testing::Message() << "round " << budget.round());
    // An ASSERT inside a helper only leaves that helper; this wrapper makes the test stop too.
    ASSERT_NO_FATAL_FAILURE(ExpectEncodingRoundTrips(bytes));
    ASSERT_NO_FATAL_FAILURE(ExpectUtf8RoundTrip(text.c_str()));
    if (wide) {
      ASSERT_NO_FATAL_FAILURE(ExpectUtf8RoundTrip(wide));
    }
    CKivString::DeleteBuffer(wide);
  }
}

}  // namespace
