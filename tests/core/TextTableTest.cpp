/*
 * Checks two small record stores: a text table keyed by numeric ID, and a list of name, value and
 * ID records. The table is filled by single adds or from an XML element, then read and changed by
 * ID, by name or by index. Lookups walk the records in the order they were added, so when two
 * records share a key the earlier one answers. A failed lookup gives a null pointer or ID 0, and
 * an empty stored field reads back as null too.
 */
#include <gtest/gtest.h>

#include "kivlib/core/NameValueDataSource.h"
#include "kivlib/core/TextTable.h"

namespace {

using KivLib::CNameValueDataSource;
using KivLib::CTextTable;

TEST(TextTable, IdsAreUniqueAndZeroNeedsAName) {
  CTextTable table(5);
  // The second add below fails because ID 0 is taken, and the third would also fail for its empty
  // name.
  EXPECT_TRUE(table.Add(0, L"x", L"y"));
  EXPECT_FALSE(table.Add(0, L"z", L"w"));
  EXPECT_FALSE(table.Add(0, L"", L"w"));
  EXPECT_TRUE(table.Add(3, L"title", L"标题"));
  EXPECT_FALSE(table.Add(3, L"other", L"o"));
  // A nonzero ID needs neither a name nor a text.
  EXPECT_TRUE(table.Add(4, nullptr, L""));
  EXPECT_EQ(3, table.GetCount());
  EXPECT_STREQ(L"标题", table.GetText(3));
  // A stored empty text and an absent ID both read as null, so GetText cannot tell record 4 from
  // the unknown ID 9.
  EXPECT_EQ(nullptr, table.GetText(4));
  EXPECT_EQ(nullptr, table.GetText(9));

  EXPECT_TRUE(table.SetTextID(L"title", 7));
  EXPECT_FALSE(table.IsTextID(3));
  EXPECT_TRUE(table.IsTextName(7, L"title"));
  EXPECT_FALSE(table.SetTextID(L"missing", 8));
  // Neither form checks that the new ID is free.
  EXPECT_TRUE(table.SetTextID(0, 7));
  // Two records now carry ID 7: the one added as 0 and the one added as 3. The earlier one, "y",
  // answers.
  EXPECT_STREQ(L"y", table.GetText(7));
  // Nothing has ID 3 any more, since that record was moved to 7 by name.
  EXPECT_FALSE(table.SetTextID(3, 1));

  // Remove takes out one match, which uncovers the second record with the same ID.
  EXPECT_TRUE(table.Remove(7));
  EXPECT_STREQ(L"标题", table.GetText(7));
  EXPECT_FALSE(table.Remove(99));
  table.RemoveAll();
  EXPECT_EQ(0, table.GetCount());
}

TEST(TextTable, FieldsAreReadAndReplacedByIdOrIndex) {
  CTextTable table(1);
  table.Add(10, L"ok", L"确定");
  table.Add(11, nullptr, L"取消");
  EXPECT_EQ(10u, table.GetTextIDByName(L"ok"));
  EXPECT_EQ(11u, table.GetTextIDByText(L"取消"));
  // Record 11 has no name, yet an empty name does not find it. The 0 means "not found", although 0
  // can also be a real ID.
  EXPECT_EQ(0u, table.GetTextIDByName(L""));
  EXPECT_EQ(0u, table.GetTextIDByText(L"none"));
  EXPECT_FALSE(table.IsTextName(11, L""));
  EXPECT_FALSE(table.IsTextName(11, L"cancel"));
  EXPECT_FALSE(table.IsTextName(12, L"ok"));

  EXPECT_TRUE(table.SetTextName(11, L"cancel"));
  EXPECT_TRUE(table.IsTextName(11, L"cancel"));
  EXPECT_TRUE(table.SetText(10, L"OK"));
  // Indexes follow the order of adding, so index 1 is ID 11 and index 0 is ID 10. With two
  // records, 2 and -1 are refused.
  EXPECT_TRUE(table.SetTextAt(1, L"Cancel"));
  EXPECT_TRUE(table.SetTextNameAt(0, L"accept"));
  EXPECT_FALSE(table.SetText(12, L"x"));
  EXPECT_FALSE(table.SetTextAt(2, L"x"));
  EXPECT_FALSE(table.SetTextNameAt(-1, L"x"));
  EXPECT_STREQ(L"OK", table.GetTextAt(0));
  EXPECT_STREQ(L"Cancel", table.GetText(11));
  EXPECT_EQ(10u, table.GetTextIDByName(L"accept"));
  EXPECT_EQ(nullptr, table.GetTextAt(2));
}

TEST(TextTable, TableFieldsCompareExactly) {
  CTextTable table(7);
  EXPECT_TRUE(table.IsTableID(7));
  // An unset name equals nothing, not even the empty string.
  EXPECT_FALSE(table.IsTableName(L""));
  EXPECT_FALSE(table.IsTableName(L"main"));
  table.SetTableName(L"main");
  table.SetTableText(L"主表");
  EXPECT_TRUE(table.IsTableName(L"main"));
  EXPECT_FALSE(table.IsTableName(L"Main"));
  EXPECT_TRUE(table.IsTableText(L"主表"));
  EXPECT_FALSE(table.IsTableText(nullptr));
  table.SetTableID(8);
  EXPECT_EQ(8u, table.GetTableID());
}

TEST(TextTable, LoadsATableElement) {
  // IDs are read with C number prefixes: 0x10 is 16 and 010 is octal 8. The later id 16 therefore
  // repeats the first record and is dropped. A missing id counts as 0, which is kept with a name
  // and dropped without one. That leaves three of five records, and the load still succeeds.
  CTextTable table(1);
  EXPECT_TRUE(
      table.LoadTemplate(L"<Table id=\"9\" name=\"t\">"
                         L"<Text id=\"0x10\" name=\"hex\" text=\"a\"/>"
                         L"<Any id=\"010\" name=\"octal\" text=\"b\"/>"
                         L"<Text id=\"16\" name=\"again\" text=\"c\"/>"
                         L"<Text name=\"zero\" text=\"d\"/>"
                         L"<Text text=\"unnamed zero\"/>"
                         L"</Table>"));
  EXPECT_EQ(3, table.GetCount());
  EXPECT_STREQ(L"a", table.GetText(16));
  EXPECT_STREQ(L"b", table.GetText(8));
  EXPECT_STREQ(L"d", table.GetText(0));
  // The element's own id and name are not taken over; the table keeps the ID from its constructor.
  EXPECT_EQ(1u, table.GetTableID());
  EXPECT_EQ(nullptr, table.GetTableName());

  // A load fails for an element without records, a root in lower case, unclosed markup and a null
  // text.
  EXPECT_FALSE(table.LoadTemplate(L"<Table/>"));
  EXPECT_FALSE(table.LoadTemplate(L"<table><Text id=\"1\"/></table>"));
  EXPECT_FALSE(table.LoadTemplate(L"<Table>"));
  EXPECT_FALSE(table.LoadTemplate(static_cast<const wchar_t*>(nullptr)));
}

TEST(NameValueDataSource, LooksRecordsUpByEachField) {
  // Unlike the text table, this list accepts a repeated name. Lookups by "red" stop at the first
  // record, ID 1.
  CNameValueDataSource source;
  EXPECT_TRUE(source.Add(L"red", L"#FFFF0000", 1));
  EXPECT_TRUE(source.Add(L"", L"none", 2));
  EXPECT_TRUE(source.Add(L"red", L"", 3));
  EXPECT_EQ(3, source.GetCount());

  // The ul suffix picks the lookup by ID, while a string argument to GetName searches the values.
  EXPECT_STREQ(L"red", source.GetName(1ul));
  EXPECT_STREQ(L"none", source.GetValue(2ul));
  EXPECT_EQ(nullptr, source.GetName(9ul));
  EXPECT_STREQ(L"#FFFF0000", source.GetValue(L"red"));
  EXPECT_EQ(1ul, source.GetID(L"red"));
  EXPECT_STREQ(L"red", source.GetName(L"#FFFF0000"));
  // A missing field matches only a null or empty text.
  EXPECT_STREQ(L"none", source.GetValue(static_cast<const wchar_t*>(nullptr)));
  EXPECT_EQ(2ul, source.GetID(L""));
  // This searches for an empty value, which is record 3, and returns that record's name.
  EXPECT_STREQ(L"red", source.GetName(L""));
  EXPECT_EQ(0ul, source.GetID(L"blue"));

  EXPECT_EQ(3ul, source.GetIDAt(2));
  EXPECT_EQ(0ul, source.GetIDAt(3));
  EXPECT_EQ(nullptr, source.GetNameAt(1));
  EXPECT_EQ(nullptr, source.GetValueAt(-1));
  source.SortDataByName();
  EXPECT_EQ(1ul, source.GetIDAt(0));
  source.RemoveAll();
  EXPECT_EQ(0, source.GetCount());
}

}  // namespace
