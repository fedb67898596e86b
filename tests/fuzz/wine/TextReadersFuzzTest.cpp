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
  for (wchar_t c : text) {
    const char low = static_cast<char>(c & 0xFF), high = static_cast<char>(c >> 8);
    bytes += big ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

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
  for (; node.IsValid() && budget > 0; node = node.GetSibling(), --budget) {
    EXPECT_NE(node.GetName(), nullptr);
    node.GetValue();
    node.IsName(L"Window");
    node.HasSiblings();
    const int count = node.GetAttributeCount();
    EXPECT_LE(count, CMarkupNode::MAX_XML_ATTRIBUTES);
    for (int i = -1; i <= count; ++i) {
      const wchar_t* name = node.GetAttributeName(i);
      node.GetAttributeValue(i);
      wchar_t buffer[8];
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
    Mutator mutator(budget.seed(), budget.round(), {"<",        ">",        "/>",
                                                    "</",       "<!--",     "-->",
                                                    "<?",       "?>",       "=\"",
                                                    "\"",       "'",        "&amp;",
                                                    "&#",       "&",        ";",
                                                    "\r\n",     " ",        "\xEF\xBB\xBF",
                                                    "\xFF\xFE", "\xFE\xFF", std::string(1, '\0')});
    std::string input = kivfuzz::MutatedSeed(mutator, seeds);
    const int encoding = static_cast<int>(mutator.Below(4));
    CMarkup markup;
    markup.SetPreserveWhitespace(mutator.Chance(2));
    const bool loaded = markup.LoadFromMemBuffer(reinterpret_cast<unsigned char*>(input.data()),
                                                 static_cast<unsigned long>(input.size()), encoding);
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
    documents += loaded ? 1 : 0;
  }
  // Mutations that left nothing readable would test only the first error.
  EXPECT_GT(documents, budget.round() / 50);
}

TEST(TextReadersFuzz, IniFileSurvivesAnyFileAndEdits) {
  const std::vector<std::string> seeds = InAllEncodings(
      {L"; 注释\r\n[Main]\r\nSkin=绿色\r\nPos=10,20\r\nRect=1,2,3,4\r\nSize=300,200\r\nAlpha=200\r\n\r\n"
       L"[Clock]\r\nShow=1\r\nColor=0xFF00FF00\r\n",
       L"<Main>\nname value\n</Main>\n# comment\n<Empty></Empty>\n"},
      {"[\xC9\xE8\xD6\xC3]\nkey=\xD6\xB5\n"});
  FuzzBudget budget("CIniFile");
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
    data.resize(data.size() + 2, 0xEE);
    CIniFile ini(L"fuzz.ini", true, 3);
    ini.SetCommentLineHeaderCharType(static_cast<unsigned char>(mutator.Below(5)));
    ini.SetNameValueDelimiterType(static_cast<unsigned char>(mutator.Below(4)));
    ini.SetSectionHeaderCharType(static_cast<unsigned char>(mutator.Below(4)));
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
    const wchar_t* sections[] = {L"Main", L"Clock", L"", L"设置", nullptr};
    const wchar_t* names[] = {L"Skin", L"Pos", L"Rect", L"Size", L"Alpha", L"Color", L"", nullptr};
    const wchar_t* section = sections[mutator.Below(5)];
    const wchar_t* name = names[mutator.Below(8)];
    int index = 0;
    ini.GetStringLineFromCache(section, name, index);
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
    for (int steps = 0; steps < 64 && ini.GetSectionNextParam(position, key, value); ++steps) {
    }
    switch (mutator.Below(4)) {
      case 0:
        ini.SetParamValue(section, name, L"新值");
        break;
      case 1:
        ini.SetParamValue(section, name, RECT{-1, -2, 3, 4});
        break;
      case 2:
        ini.RemoveSection(section);
        break;
      default:
        ini.RemoveParam(name, section);
        break;
    }
    for (int i = 0; i < ini.GetLineCount(); ++i) ini.GetLineType(i);
  }
}

// Copies a converted text into a buffer guarded past its end.
template <typename Char, typename Convert>
void GuardedConvert(int capacity, Convert convert) {
  std::vector<Char> out(static_cast<size_t>(capacity) + 4, static_cast<Char>(0x5A));
  convert(out.data(), capacity);
  for (size_t i = static_cast<size_t>(capacity); i < out.size(); ++i)
    ASSERT_EQ(out[i], static_cast<Char>(0x5A));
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
    const int length = mutator.Chance(2) ? -1 : static_cast<int>(input.size());
    const int capacity = static_cast<int>(mutator.Below(12));

    GuardedConvert<wchar_t>(capacity, [&](wchar_t* out, int n) { CKivString::AtoW(bytes, out, n, length); });
    GuardedConvert<wchar_t>(capacity, [&](wchar_t* out, int n) { CKivString::U8toW(bytes, out, n, length); });
    CKivString::DeleteBuffer(CKivString::AtoW(bytes, length));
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
    std::memcpy(text.data(), input.data(), text.size() * 2);
    const wchar_t* chars = wide ? wide : text.c_str();
    const int char_length = mutator.Chance(2) ? -1 : static_cast<int>(wide ? wcslen(wide) : text.size());
    GuardedConvert<char>(capacity, [&](char* out, int n) { CKivString::WtoA(chars, out, n, char_length); });
    GuardedConvert<char>(capacity, [&](char* out, int n) { CKivString::WtoU8(chars, out, n, char_length); });
    CKivString::DeleteBuffer(CKivString::WtoA(text.c_str(), -1));
    CKivString::DeleteBuffer(CKivString::WtoU8(text.c_str(), -1));
    CKivString::FreeBuffer(CKivString::WtoB64(chars, char_length));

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
    CKivString::DeleteBuffer(wide);
  }
}

}  // namespace
