/*
 * Feeds wide text, byte buffers and a temporary file to CMarkup and checks the trees, navigation,
 * error reports and buffer copies that come back. Whole trees are compared as one string: Dump
 * walks the nodes, DumpText parses and dumps, and ExpectTrees runs a list of such cases. Message
 * and Location turn the parser's last error into strings for the failure tests. The encoding, file
 * and reuse tests take their expected tree from DumpText too, so they check that another way in
 * agrees with wide text, while the literal dumps pin down the parsing itself.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "kivlib/core/Markup.h"

namespace {

using KivLib::CMarkup;
using KivLib::CMarkupNode;

// Returns the message as a string, so that EXPECT_EQ compares characters and not the addresses of
// two buffers.
std::wstring Message(const CMarkup& xml) {
  wchar_t buffer[100];
  xml.GetLastErrorMessage(buffer, 100);
  return buffer;
}

// The 50 characters include the terminator, so a location is cut to 49. The case of seventy digits
// in the error test expects just the first 49 of them, and a smaller buffer here would break it.
std::wstring Location(const CMarkup& xml) {
  wchar_t buffer[50];
  xml.GetLastErrorLocation(buffer, 50);
  return buffer;
}

// The whole tree as text: name, attributes, value and children of every element in order.
std::wstring Dump(CMarkupNode node) {
  // Siblings are followed by the loop and children by recursion. An invalid node gives an empty
  // string, which ends the recursion at a leaf and also stands for a document without a root. An
  // element a with x='1' and the text hi comes out as a[x=1;]{hi}().
  std::wstring out;
  for (; node.IsValid(); node = node.GetSibling()) {
    out += node.GetName();
    out += L"[";
    for (int i = 0; i < node.GetAttributeCount(); ++i) {
      out += node.GetAttributeName(i);
      out += L"=";
      out += node.GetAttributeValue(i);
      out += L";";
    }
    out += L"]{";
    out += node.GetValue();
    out += L"}(";
    out += Dump(node.GetChild());
    out += L")";
  }
  return out;
}

// Uses EXPECT and not ASSERT, because a fatal assertion cannot return from a function that yields
// a value. After a failed load the parser's message is reported and the dump goes on with whatever
// root there is.
std::wstring DumpText(const wchar_t* text) {
  CMarkup xml;
  EXPECT_TRUE(xml.LoadFromXmlBuffer(text)) << Message(xml);
  return Dump(xml.GetRoot());
}

// The messages the prefix test accepts for a failed load. A message added to the parser, or
// reworded there, has to be changed here as well, or that test fails on it.
const wchar_t* const kMessages[] = {L"Expected start tag",         L"Error parsing element name",
                                    L"Expected start-tag closing", L"Expected end-tag start",
                                    L"Unmatched closing tag",      L"Error while parsing attributes",
                                    L"Expected attribute value",   L"Error while parsing attribute string"};

// The location is the text left over from the point where parsing stopped. For the attribute
// data-x the parser gets as far as the hyphen, so the location begins with -x. An empty location
// means that the text ran out.
TEST(Markup, ErrorsGiveTheirMessageAndLocation) {
  struct Case {
    const wchar_t* text;
    const wchar_t* message;
    const wchar_t* location;
  } cases[] = {
      {L"abc", L"Expected start tag", L"abc"},
      {L"<a><b></c></a>", L"Unmatched closing tag", L"c></a>"},
      {L"<a></ab>", L"Unmatched closing tag", L">"},
      {L"<a><b><c>", L"Expected end-tag start", L""},
      {L"<a><b/>text</a>", L"Expected start tag", L"text</a>"},
      {L"<a><b/></a>tail", L"Expected start tag", L"tail"},
      {L"<my_item>", L"Error while parsing attributes", L">"},
      {L"<a data-x=\"1\"/>", L"Error while parsing attributes", L"-x=\"1\"/>"},
      {L"<a x.y='1'/>", L"Error while parsing attributes", L".y='1'/>"},
      {L"<a x=1/>", L"Expected attribute value", L"1/>"},
      {L"<a x=\"1", L"Error while parsing attribute string", L""},
      {L"<a x='&amp;", L"Error while parsing attribute string", L""},
      {L"<a", L"Error parsing element name", L""},
      {L"<a/x>", L"Expected start-tag closing", L"/x>"},
      // An end tag cut short never reads past the end of the text.
      {L"<a></a", L"Unmatched closing tag", L""},
      {L"<a></a  ", L"Unmatched closing tag", L""},
      {L"<a></a x>", L"Unmatched closing tag", L">"},
      {L"<a><b></b", L"Unmatched closing tag", L""},
      {L"0123456789012345678901234567890123456789012345678901234567890123456789", L"Expected start tag",
       L"0123456789012345678901234567890123456789012345678"},
  };
  for (const Case& c : cases) {
    // A new parser for each case keeps an error or a tree of the case before from passing for this
    // one's.
    CMarkup xml;
    EXPECT_FALSE(xml.LoadFromXmlBuffer(c.text)) << c.text;
    EXPECT_EQ(c.message, Message(xml)) << c.text;
    EXPECT_EQ(c.location, Location(xml)) << c.text;
    // A failed load leaves no partial tree: elements read before the error, such as a and b in the
    // second case, cannot be reached through the root.
    EXPECT_FALSE(xml.IsValid()) << c.text;
    EXPECT_FALSE(xml.GetRoot().IsValid()) << c.text;
  }
}

// A successful load does not promise a root. Empty text, blanks, a declaration or comments alone,
// even a comment that never ends, are valid documents without elements, so callers have to check
// the root as well.
TEST(Markup, TextWithoutElementsLoadsWithoutRoot) {
  const wchar_t* texts[] = {L"",
                            L" \t\r\n ",
                            L"<!-- a comment -->",
                            L"<?xml version=\"1.0\" encoding=\"utf-8\"?>",
                            L"<?xml version=\"1.0\"?>\r\n<!-- one -->\r\n<!-- two -->\r\n",
                            L"<!-- unterminated"};
  for (const wchar_t* text : texts) {
    CMarkup xml;
    EXPECT_TRUE(xml.LoadFromXmlBuffer(text)) << text;
    EXPECT_TRUE(xml.IsValid()) << text;
    EXPECT_FALSE(xml.GetRoot().IsValid()) << text;
  }
}

// Documents that load, with the tree each gives.
struct TreeCase {
  // Parsed with whitespace preserved, the default that DumpText leaves in place.
  const wchar_t* text;
  const wchar_t* dump;
};

// Each case gets its own parser through DumpText, and a mismatch is reported with its text without
// stopping the cases after it.
void ExpectTrees(std::initializer_list<TreeCase> cases) {
  for (const TreeCase& c : cases) EXPECT_EQ(c.dump, DumpText(c.text)) << c.text;
}

// Text may end while one or two elements are still open. With a third level open the load fails:
// a, b and c left unclosed is an error case above, with the message that an end tag was expected.
TEST(Markup, UnclosedElementsNearTheRootLoad) {
  ExpectTrees({
      {L"<a><b>", L"a[]{}(b[]{}())"},
      {L"<a>hello", L"a[]{hello}()"},
      {L"<a x='1'><b>text", L"a[x=1;]{}(b[]{text}())"},
      {L"<a><b/><c/>", L"a[]{}(b[]{}()c[]{}())"},
  });
}

TEST(Markup, NavigationFollowsDocumentOrder) {
  CMarkup xml(
      L"<?xml version='1.0'?><!-- c --><Window a='1'><Panel><Button/>"
      L"<Label>text</Label></Panel><Include source='x.xml'/></Window>");
  // The constructor parses but returns no result, so IsValid is the way to learn whether it
  // worked.
  ASSERT_TRUE(xml.IsValid());
  CMarkupNode root = xml.GetRoot();
  EXPECT_TRUE(root.IsName(L"Window"));
  EXPECT_FALSE(root.GetParent().IsValid());
  // The declaration and the comment before Window are not nodes, so the root stands alone.
  EXPECT_FALSE(root.HasSiblings());
  ASSERT_TRUE(root.HasChildren());
  CMarkupNode panel = root.GetChild();
  EXPECT_STREQ(L"Panel", panel.GetName());
  EXPECT_TRUE(panel.HasSiblings());
  EXPECT_STREQ(L"Include", panel.GetSibling().GetName());
  // The lookup by name passes over Panel, the first child, to reach Include among the direct
  // children of the root.
  EXPECT_STREQ(L"x.xml", root.GetChild(L"Include").GetAttributeValue(L"source"));
  CMarkupNode label = panel.GetChild(L"Label");
  EXPECT_STREQ(L"text", label.GetValue());
  EXPECT_STREQ(L"Window", label.GetParent().GetParent().GetName());
  // HasSiblings looks forward only: Button comes before Label under the same parent, yet Label,
  // being last, answers false.
  EXPECT_FALSE(label.HasSiblings());
  EXPECT_FALSE(label.GetSibling().IsValid());
  EXPECT_FALSE(panel.GetChild(L"Missing").IsValid());
  // A null name finds nothing; it does not mean the first child, as the call without an argument
  // does.
  EXPECT_FALSE(panel.GetChild(nullptr).IsValid());
}

// A node that stands for no element answers null, whereas a valid node answers an empty string for
// an attribute it does not have. Code that reads values must tell the two apart.
TEST(Markup, InvalidNodeAnswersNothing) {
  CMarkupNode node;
  EXPECT_FALSE(node.IsValid());
  EXPECT_EQ(nullptr, node.GetName());
  EXPECT_EQ(nullptr, node.GetValue());
  EXPECT_EQ(nullptr, node.GetAttributeValue(L"x"));
  EXPECT_EQ(nullptr, node.GetAttributeName(0));
  EXPECT_EQ(0, node.GetAttributeCount());
  EXPECT_FALSE(node.HasChildren());
  EXPECT_FALSE(node.IsName(L""));
  EXPECT_FALSE(node.GetChild().IsValid());
  // Filled beforehand to show that a failed lookup leaves the caller's buffer alone and does not
  // empty it.
  wchar_t buffer[4] = L"old";
  EXPECT_FALSE(node.GetAttributeValue(L"x", buffer, 4));
  EXPECT_STREQ(L"old", buffer);
}

// Just the five named XML entities are decoded, in attributes and in text alike. A numeric
// reference, nbsp and an amp without its semicolon stay as written, without an error. Runs of
// blanks and tabs are kept, and one kind of quote may stand inside the other.
TEST(Markup, ValuesAreDecoded) {
  ExpectTrees({
      {L"<a v=\"&lt;&amp;&gt;&quot;&apos;\"/>", L"a[v=<&>\"';]{}()"},
      {L"<a>&lt;&amp;&gt;&quot;&apos;</a>", L"a[]{<&>\"'}()"},
      {L"<a v='&#65;&nbsp;&amp' w='&;&'/>", L"a[v=&#65;&nbsp;&amp;w=&;&;]{}()"},
      {L"<a v=\"x  y\">x  y</a>", L"a[v=x  y;]{x  y}()"},
      {L"<a v=\"x\t\ty\"/>", L"a[v=x\t\ty;]{}()"},
      {L"<a p='one' q=\"two\"/>", L"a[p=one;q=two;]{}()"},
      {L"<a p='say \"hi\"' q=\"it's\"/>", L"a[p=say \"hi\";q=it's;]{}()"},
      {L"<a p=\"&lt;&lt;\" q='2' r = \"3\" >x &amp; y<b/></a>", L"a[p=<<;q=2;r=3;]{x & y}(b[]{}())"},
      {L"<日历 名=\"值\">内容</日历>", L"日历[名=值;]{内容}()"},
      {L"<a:b @c='1'/>", L"a:b[@c=1;]{}()"},
  });
}

TEST(Markup, WhitespaceCollapsesOnlyWhenAsked) {
  CMarkup xml;
  // Set before the load, since the values are checked as that load leaves them. A run of two
  // spaces, a tab and a space becomes one space, but a tab standing alone, as between y and z, is
  // not turned into a space.
  xml.SetPreserveWhitespace(false);
  ASSERT_TRUE(xml.LoadFromXmlBuffer(L"<a v=\"x  \t y\">x  y\tz</a>"));
  EXPECT_STREQ(L"x y", xml.GetRoot().GetAttributeValue(L"v"));
  EXPECT_STREQ(L"x y\tz", xml.GetRoot().GetValue());
}

// An element may carry more attributes than are kept: n0 to n63 can be read, n64 to n69 are
// dropped without an error, and parsing goes on to the child behind them. The values are ten times
// the number, so n63 reads 630.
TEST(Markup, OnlyTheFirstSixtyFourAttributesAreMapped) {
  std::wstring text = L"<a";
  for (int i = 0; i < 70; ++i) text += L" n" + std::to_wstring(i) + L"='" + std::to_wstring(i * 10) + L"'";
  text += L"><b/></a>";
  CMarkup xml(text.c_str());
  CMarkupNode root = xml.GetRoot();
  ASSERT_TRUE(root.IsValid());
  EXPECT_EQ(64, root.GetAttributeCount());
  EXPECT_STREQ(L"630", root.GetAttributeValue(L"n63"));
  for (int i = 64; i < 70; ++i) {
    EXPECT_FALSE(root.HasAttribute((L"n" + std::to_wstring(i)).c_str())) << i;
    EXPECT_STREQ(L"", root.GetAttributeValue((L"n" + std::to_wstring(i)).c_str())) << i;
  }
  // On a valid node an index past the end or below zero gives an empty string, not null.
  EXPECT_STREQ(L"", root.GetAttributeName(64));
  EXPECT_STREQ(L"", root.GetAttributeValue(-1));
  EXPECT_TRUE(root.GetChild(L"b").IsValid());
}

TEST(Markup, NamesCompareWithCase) {
  CMarkup xml(L"<Root><Window Size='1'/></Root>");
  CMarkupNode root = xml.GetRoot();
  EXPECT_FALSE(root.GetChild(L"window").IsValid());
  CMarkupNode window = root.GetChild(L"Window");
  ASSERT_TRUE(window.IsValid());
  EXPECT_TRUE(window.IsName(L"Window"));
  EXPECT_FALSE(window.IsName(L"window"));
  EXPECT_FALSE(window.IsName(nullptr));
  EXPECT_STREQ(L"", window.GetAttributeValue(L"size"));
  // An absent attribute and an empty one both read as an empty string, so HasAttribute is needed
  // to tell them apart.
  EXPECT_FALSE(window.HasAttribute(L"size"));
  EXPECT_STREQ(L"1", window.GetAttributeValue(L"Size"));
}

TEST(Markup, BufferCopiesAreAlwaysTerminated) {
  CMarkup xml;
  EXPECT_FALSE(xml.LoadFromXmlBuffer(L"abc"));
  wchar_t small[5];
  // The filler makes a missing terminator visible, which a zeroed buffer would hide. Five
  // characters hold four letters of the message and the terminator.
  wmemset(small, L'#', 5);
  xml.GetLastErrorMessage(small, 5);
  EXPECT_STREQ(L"Expe", small);
  wchar_t untouched[2] = L"z";
  // With a size of zero there is no room even for a terminator, so nothing may be written.
  xml.GetLastErrorLocation(untouched, 0);
  EXPECT_STREQ(L"z", untouched);

  ASSERT_TRUE(xml.LoadFromXmlBuffer(L"<a v='abcd'/>"));
  CMarkupNode root = xml.GetRoot();
  // The size counts the terminator: abcd needs 5. With 4 the copy is cut to abc and the call
  // returns false, and with 1 just the terminator is written.
  struct Case {
    unsigned long size;
    bool fits;
    const wchar_t* copy;
  } cases[] = {{4, false, L"abc"}, {5, true, L"abcd"}, {1, false, L""}};
  for (const Case& c : cases) {
    wchar_t buffer[8];
    wmemset(buffer, L'#', 8);
    EXPECT_EQ(c.fits, root.GetAttributeValue(L"v", buffer, c.size)) << c.size;
    EXPECT_STREQ(c.copy, buffer) << c.size;
    wmemset(buffer, L'#', 8);
    EXPECT_EQ(c.fits, root.GetAttributeValue(0, buffer, c.size)) << c.size;
    EXPECT_STREQ(c.copy, buffer) << c.size;
  }
  // False has two meanings: a value that did not fit leaves a cut copy, while a missing attribute,
  // by name or by index, leaves the buffer as it was.
  wchar_t buffer[8] = L"keep";
  EXPECT_FALSE(root.GetAttributeValue(L"w", buffer, 8));
  EXPECT_FALSE(root.GetAttributeValue(1, buffer, 8));
  EXPECT_STREQ(L"keep", buffer);
}

// Mixes a comment, entities, both kinds of quote and Chinese text. Its characters must exist in
// code page 936, because the encoding test also converts it to that; one that does not would be
// replaced and the trees would differ.
const wchar_t kDocument[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    L"<Window size=\"400,300\" title='日历 &amp; 时钟'>\r\n"
    L"  <!-- 字体 -->\r\n"
    L"  <Font id=\"0\" name=\"微软雅黑\" size=\"12\"/>\r\n"
    L"  <Panel bkcolor=\"#FFFFFFFF\">\r\n"
    L"    <Label text=\"&lt;今天&gt;\" tooltip='say \"hi\"'/>\r\n"
    L"    <Text>一行 &quot;引用&quot; and &apos;x&apos;</Text>\r\n"
    L"  </Panel>\r\n"
    L"</Window>\r\n";

std::vector<unsigned char> Encode(const std::wstring& text, UINT codePage) {
  // The first call only measures. The length is given explicitly, so no terminator is counted or
  // written, and the loader has to rely on the size it is passed.
  int bytes = ::WideCharToMultiByte(codePage, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::vector<unsigned char> out(static_cast<size_t>(bytes));
  ::WideCharToMultiByte(codePage, 0, text.c_str(), static_cast<int>(text.size()),
                        reinterpret_cast<char*>(out.data()), bytes, nullptr, nullptr);
  return out;
}

std::vector<unsigned char> Utf16(const std::wstring& text, bool bigEndian, bool mark) {
  std::vector<unsigned char> out;
  // The mark goes through the same byte split as the text, so it comes out as FF FE in
  // little-endian order and as FE FF in big-endian order.
  std::wstring all = mark ? L"\xFEFF" + text : text;
  for (wchar_t ch : all) {
    unsigned char low = static_cast<unsigned char>(ch & 0xFF), high = static_cast<unsigned char>(ch >> 8);
    out.push_back(bigEndian ? high : low);
    out.push_back(bigEndian ? low : high);
  }
  return out;
}

TEST(Markup, EveryEncodingGivesTheSameTree) {
  const std::wstring expected = DumpText(kDocument);
  // Checked first, so that the comparisons below cannot pass on an empty or undecoded tree.
  ASSERT_NE(std::wstring::npos, expected.find(L"title=日历 & 时钟;"));
  // The ansi case holds bytes of code page 936, so the test stops here on a system whose ANSI code
  // page is another one.
  ASSERT_EQ(936u, ::GetACP());

  std::vector<unsigned char> utf8 = Encode(kDocument, CP_UTF8);
  std::vector<unsigned char> utf8Marked = {0xEF, 0xBB, 0xBF};
  utf8Marked.insert(utf8Marked.end(), utf8.begin(), utf8.end());
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    int encoding;
  } cases[] = {
      {"utf-8", utf8, KivLib::XML_ENCODING_UTF8},
      {"utf-8 with mark", utf8Marked, KivLib::XML_ENCODING_UTF8},
      {"ansi 936", Encode(kDocument, 936), KivLib::XML_ENCODING_ANSI},
      {"utf-16 little-endian with mark", Utf16(kDocument, false, true), KivLib::XML_ENCODING_UTF16},
      {"utf-16 big-endian with mark", Utf16(kDocument, true, true), KivLib::XML_ENCODING_UTF16},
      {"utf-16 without mark", Utf16(kDocument, false, false), KivLib::XML_ENCODING_UTF16},
  };
  // The three UTF-16 cases pass the same encoding constant: the mark decides the byte order, and
  // without a mark the bytes are read as little-endian.
  for (Case& c : cases) {
    CMarkup xml;
    EXPECT_TRUE(xml.LoadFromMemBuffer(c.bytes.data(), static_cast<unsigned long>(c.bytes.size()), c.encoding))
        << c.name << ": " << Message(xml);
    EXPECT_EQ(expected, Dump(xml.GetRoot())) << c.name;
  }
}

TEST(Markup, LoadsFromAFile) {
  wchar_t folder[MAX_PATH], path[MAX_PATH];
  ASSERT_NE(0u, ::GetTempPathW(MAX_PATH, folder));
  // With a unique number of 0 the call also creates the file, so CREATE_ALWAYS below overwrites
  // it. The file is opened without sharing and has to be closed before the parser can read it.
  ASSERT_NE(0u, ::GetTempFileNameW(folder, L"kml", 0, path));
  std::vector<unsigned char> bytes = {0xEF, 0xBB, 0xBF};
  std::vector<unsigned char> utf8 = Encode(kDocument, CP_UTF8);
  bytes.insert(bytes.end(), utf8.begin(), utf8.end());
  HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(file);

  CMarkup xml;
  EXPECT_TRUE(xml.LoadFromLocalFile(path, KivLib::XML_ENCODING_UTF8));
  EXPECT_EQ(DumpText(kDocument), Dump(xml.GetRoot()));
  EXPECT_FALSE(xml.LoadFromLocalFile(nullptr, KivLib::XML_ENCODING_UTF8));
  // The refused load also drops the tree that was loaded before it.
  EXPECT_FALSE(xml.IsValid());

  // Creating the file anew empties it. An empty file fails to load, unlike empty text, which loads
  // without a root.
  file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ::CloseHandle(file);
  EXPECT_FALSE(xml.LoadFromLocalFile(path, KivLib::XML_ENCODING_UTF8));
  ::DeleteFileW(path);
  EXPECT_FALSE(xml.LoadFromLocalFile(path, KivLib::XML_ENCODING_UTF8));
}

TEST(Markup, ThreeThousandElementsLoad) {
  std::wstring text = L"<list>";
  for (int i = 0; i < 3000; ++i) text += L"<item n='" + std::to_wstring(i) + L"'/>";
  text += L"</list>";
  CMarkup xml(text.c_str());
  CMarkupNode item = xml.GetRoot().GetChild();
  int count = 0;
  CMarkupNode last;
  // The copy is made before the step to the sibling, so last still holds the final item when the
  // loop ends on an invalid node.
  for (; item.IsValid(); item = item.GetSibling(), ++count) last = item;
  EXPECT_EQ(3000, count);
  EXPECT_STREQ(L"2999", last.GetAttributeValue(L"n"));
  EXPECT_STREQ(L"list", last.GetParent().GetName());
}

TEST(Markup, ASecondLoadStartsAfresh) {
  const wchar_t* good = L"<a x='1'><b>v</b></a>";
  const std::wstring fresh = DumpText(good);
  CMarkup xml;
  // This document has four elements and the next one two, so anything left over from the first
  // load would show in the dump.
  ASSERT_TRUE(xml.LoadFromXmlBuffer(L"<z><y/><y/><y/></z>"));
  EXPECT_TRUE(xml.LoadFromXmlBuffer(good));
  EXPECT_EQ(fresh, Dump(xml.GetRoot()));
  EXPECT_FALSE(xml.LoadFromXmlBuffer(L"<a><b></c></a>"));
  EXPECT_FALSE(xml.GetRoot().IsValid());
  EXPECT_TRUE(xml.LoadFromXmlBuffer(good));
  EXPECT_EQ(fresh, Dump(xml.GetRoot()));
  // A successful load also clears the error that the failed load before it set.
  EXPECT_EQ(L"", Message(xml));
  EXPECT_EQ(L"", Location(xml));
  xml.Release();
  EXPECT_FALSE(xml.IsValid());
  EXPECT_FALSE(xml.LoadFromXmlBuffer(nullptr));
}

// Walks the whole tree so that a broken table or text shows up as a crash or a wrong count.
int CountElements(CMarkupNode node) {
  int count = 0;
  for (; node.IsValid(); node = node.GetSibling()) {
    ++count;
    // Asks for each value by its index, so every entry the node counts must lead to a text.
    for (int i = 0; i < node.GetAttributeCount(); ++i) EXPECT_NE(nullptr, node.GetAttributeValue(i));
    EXPECT_NE(nullptr, node.GetValue());
    count += CountElements(node.GetChild());
  }
  return count;
}

// Cutting a layout at every length stops the parser inside each kind of construct. A prefix must
// either load into a tree that can be walked or fail with a known message.
TEST(Markup, EveryPrefixOfALayoutLoadsOrFailsCleanly) {
  std::wstring layout =
      L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Window size=\"400,300\" caption=\"0,0,0,30\">\r\n";
  // Each block adds five elements and about 220 characters, so nine blocks pass the 2000.
  for (int i = 0; layout.size() < 2000; ++i) {
    std::wstring n = std::to_wstring(i);
    layout += L"  <!-- block " + n + L" -->\r\n  <Panel name=\"p" + n + L"\" bkcolor='#FF000000'>\r\n";
    layout += L"    <Label text=\"&lt;" + n + L"&gt; &amp; more\" tip='say \"hi\"' />\r\n";
    layout += L"    <Text>line &quot;" + n + L"&quot; &apos;x&apos;</Text>\r\n";
    layout += L"    <Panel><Button name=\"b" + n + L"\"/></Panel>\r\n  </Panel>\r\n";
  }
  layout += L"</Window>\r\n";
  ASSERT_GT(layout.size(), 2000u);

  // Runs from the empty text, which loads, up to and including the whole layout.
  for (size_t length = 0; length <= layout.size(); ++length) {
    std::wstring prefix = layout.substr(0, length);
    CMarkup xml;
    if (xml.LoadFromXmlBuffer(prefix.c_str())) {
      CountElements(xml.GetRoot());
      continue;
    }
    std::wstring message = Message(xml), location = Location(xml);
    bool known = false;
    for (const wchar_t* m : kMessages) known = known || message == m;
    EXPECT_TRUE(known) << length << ": " << message;
    // The location must be a piece of the prefix itself; characters read from beyond its end would
    // not be found in it.
    EXPECT_TRUE(location.empty() || prefix.find(location) != std::wstring::npos)
        << length << ": " << location;
  }
  CMarkup whole(layout.c_str());
  EXPECT_TRUE(whole.IsValid());
  // Nine blocks of five elements and the Window make 46.
  EXPECT_GT(CountElements(whole.GetRoot()), 40);
}

}  // namespace
