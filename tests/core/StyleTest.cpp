/*
 * Exercises a style as an ordered list of name/value items, then a style table as a set of
 * uniquely named styles plus one default style, filled by hand or from markup. Each test builds
 * its own object, so nothing carries over between tests, but the steps inside a test build on one
 * another and later expectations depend on what earlier calls left behind. Item contents are
 * mostly compared by flattening a style into one string, which makes order and missing values part
 * of the check.
 */
#include <gtest/gtest.h>

#include "kivlib/core/Markup.h"
#include "kivlib/core/Style.h"

#include <cstdlib>
#include <string>

namespace {

using KivLib::CMarkup;
using KivLib::CMarkupNode;
using KivLib::CStyle;
using KivLib::CStyleTable;
using KivLib::tagUINAMEVALUE;

// "name=value;name=value" of a style's items in order, with "-" for a missing value.
std::wstring Items(const CStyle* style) {
  std::wstring text;
  // A null style gives the same empty text as a style without items, so a failed lookup shows up
  // as a mismatch instead of a crash.
  for (int i = 0; style && i < style->GetItemCount(); ++i) {
    const tagUINAMEVALUE* item = style->GetItem(i);
    if (!text.empty()) text += L";";
    text += std::wstring(item->name) + L"=" + (item->value ? item->value : L"-");
  }
  return text;
}

TEST(Style, AddByNameReplacesTheValueInPlace) {
  CStyle style;
  EXPECT_TRUE(style.Add(L"bkcolor", L"#FF000000"));
  EXPECT_TRUE(style.Add(L"text", L"a"));
  EXPECT_TRUE(style.Add(L"bkcolor", L"#FFFFFFFF"));
  EXPECT_EQ(L"bkcolor=#FFFFFFFF;text=a", Items(&style));
  // An empty value is kept as a null one, hence the "-", and the item itself stays in the list.
  EXPECT_TRUE(style.Add(L"text", L""));
  EXPECT_EQ(L"bkcolor=#FFFFFFFF;text=-", Items(&style));
  EXPECT_FALSE(style.Add(L"", L"x"));
  EXPECT_FALSE(style.Add(static_cast<const wchar_t*>(nullptr), L"x"));
  EXPECT_EQ(2, style.GetItemCount());
}

TEST(Style, TakesOverRecordsOnceAndFindsThem) {
  CStyle style;
  style.SetStyleName(L"hot");
  auto* record = new tagUINAMEVALUE;
  KivLib::CKivBaseClass::SetTextBuffer(&record->name, L"pos");
  // An accepted record belongs to the style, so the test never deletes it; adding the same pointer
  // again is refused.
  EXPECT_TRUE(style.Add(record));
  EXPECT_FALSE(style.Add(record));
  EXPECT_FALSE(style.Add(static_cast<tagUINAMEVALUE*>(nullptr)));
  // The name matches the record added above, so that record is reused: the count stays 1 and the
  // lookup returns the same pointer.
  style.Add(L"pos", L"1,2");
  EXPECT_EQ(1, style.GetItemCount());
  EXPECT_EQ(record, style.GetItem(L"pos"));
  EXPECT_EQ(0, style.GetItemIndex(record));
  EXPECT_EQ(-1, style.GetItemIndex(nullptr));
  EXPECT_EQ(nullptr, style.GetItem(1));
  EXPECT_EQ(nullptr, style.GetItem(-1));
  EXPECT_EQ(nullptr, style.GetItem(L"Pos"));

  EXPECT_FALSE(style.Remove(L"Pos"));
  EXPECT_TRUE(style.Remove(L"pos"));
  EXPECT_EQ(0, style.GetItemCount());
  style.Add(L"a", L"1");
  style.RemoveAll();
  EXPECT_EQ(0, style.GetItemCount());
  EXPECT_STREQ(L"hot", style.GetStyleName());
}

TEST(StyleTable, DefaultStyleAnswersEmptyNamesAndNegativeIndexes) {
  CStyleTable table;
  CStyle* a = table.Add(L"a");
  ASSERT_NE(nullptr, a);
  // Adding by a taken name returns the existing style, unlike adding a style object under that
  // name, which fails below.
  EXPECT_EQ(a, table.Add(L"a"));
  EXPECT_EQ(nullptr, table.Add(L""));
  EXPECT_EQ(1, table.GetCount());
  EXPECT_EQ(table.GetDefaultStyle(), table.GetStyle(L""));
  EXPECT_EQ(table.GetDefaultStyle(), table.GetStyle(static_cast<const wchar_t*>(nullptr)));
  EXPECT_EQ(table.GetDefaultStyle(), table.GetStyle(-1));
  EXPECT_EQ(a, table.GetStyle(0));
  // Only negative indexes fall back to the default style, which is not counted: with one style,
  // index 0 is "a" and index 1 is null.
  EXPECT_EQ(nullptr, table.GetStyle(table.GetCount()));
  EXPECT_EQ(nullptr, table.GetStyle(L"A"));

  // An unnamed style would shadow the default one, and a taken name is refused.
  auto* unnamed = new CStyle;
  EXPECT_FALSE(table.Add(unnamed));
  // A refused style stays with the caller, who must delete it.
  delete unnamed;
  auto* twin = new CStyle;
  twin->SetStyleName(L"a");
  EXPECT_FALSE(table.Add(twin));
  delete twin;

  EXPECT_FALSE(table.Remove(L""));
  EXPECT_FALSE(table.Remove(L"b"));
  EXPECT_TRUE(table.Remove(L"a"));
  EXPECT_EQ(0, table.GetCount());
}

TEST(StyleTable, RenameNeedsAFreeNewName) {
  CStyleTable table;
  table.Add(L"a");
  table.Add(L"b");
  // The new name comes first, the old one second: "a" cannot become "b" until the existing "b" is
  // removed.
  EXPECT_FALSE(table.RenameStyle(L"b", L"a"));
  table.Remove(L"b");
  EXPECT_TRUE(table.RenameStyle(L"b", L"a"));
  EXPECT_NE(nullptr, table.GetStyle(L"b"));
  EXPECT_EQ(nullptr, table.GetStyle(L"a"));
  EXPECT_FALSE(table.RenameStyle(L"c", L"a"));
  EXPECT_FALSE(table.RenameStyle(L"", L"b"));
  // An empty old name designates the default style.
  EXPECT_TRUE(table.RenameStyle(L"base", L""));
  EXPECT_STREQ(L"base", table.GetDefaultStyle()->GetStyleName());
}

TEST(StyleTable, LoadsATableElement) {
  CStyleTable table;
  // The root's attributes except name fill the default style, and its direct children become
  // styles whatever their tag. The unnamed child is skipped, the second "hot" loses to the first
  // and the nested "deep" is not visited, which leaves two styles.
  EXPECT_TRUE(
      table.LoadTableTemplate(L"<Button name=\"ignored\" bkcolor=\"#FF000000\" text=\"x\">"
                              L"<Style name=\"hot\" bkcolor=\"#FFFF0000\"/>"
                              L"<Any textcolor=\"#FF00FF00\"/>"
                              L"<Other name=\"hot\" bkcolor=\"#FF0000FF\"/>"
                              L"<Item name=\"pushed\" pos=\"1,2\" name2=\"y\"><Deep name=\"deep\"/></Item>"
                              L"</Button>"));
  EXPECT_STREQ(L"Button", table.GetTableName());
  EXPECT_EQ(L"bkcolor=#FF000000;text=x", Items(table.GetDefaultStyle()));
  ASSERT_EQ(2, table.GetCount());
  EXPECT_EQ(L"bkcolor=#FFFF0000", Items(table.GetStyle(L"hot")));
  EXPECT_EQ(L"pos=1,2;name2=y", Items(table.GetStyle(L"pushed")));
  EXPECT_EQ(nullptr, table.GetStyle(L"deep"));

  // Loading again replaces the default style and keeps the styles already there.
  EXPECT_TRUE(table.LoadTableTemplate(L"<Label align=\"left\"><Style name=\"hot\" x=\"1\"/></Label>"));
  EXPECT_STREQ(L"Label", table.GetTableName());
  EXPECT_EQ(L"align=left", Items(table.GetDefaultStyle()));
  EXPECT_EQ(L"bkcolor=#FFFF0000", Items(table.GetStyle(L"hot")));
}

TEST(StyleTable, LoadTableRefusesStyleElementsAndEmptyElements) {
  CStyleTable table;
  EXPECT_FALSE(table.LoadTableTemplate(L"<Style name=\"a\" x=\"1\"/>"));
  EXPECT_FALSE(table.LoadTableTemplate(L"<Button/>"));
  EXPECT_FALSE(table.LoadTableTemplate(L"<Button"));
  EXPECT_FALSE(table.LoadTableTemplate(static_cast<const wchar_t*>(nullptr)));
  EXPECT_FALSE(table.LoadTableTemplate(static_cast<CMarkupNode*>(nullptr)));

  // A lone name attribute is enough for the load to succeed, although it is not stored as an item.
  EXPECT_TRUE(table.LoadTableTemplate(L"<Button name=\"only\"/>"));
  EXPECT_EQ(0, table.GetDefaultStyle()->GetItemCount());
  EXPECT_EQ(0, table.GetCount());
}

TEST(StyleTable, LoadsStyleElements) {
  CStyleTable table;
  EXPECT_TRUE(table.LoadStyleTemplate(L"<Style name=\"a\" x=\"1\" y=\"2\"/>"));
  EXPECT_EQ(L"x=1;y=2", Items(table.GetStyle(L"a")));
  // A repeated name is dropped yet counts as loaded.
  EXPECT_TRUE(table.LoadStyleTemplate(L"<Style name=\"a\" x=\"9\"/><Style name=\"b\" z=\"3\"/>"));
  EXPECT_EQ(L"x=1;y=2", Items(table.GetStyle(L"a")));
  EXPECT_EQ(L"z=3", Items(table.GetStyle(L"b")));

  // Loading stops at the unnamed element without undoing earlier work: "c" stays and "d" is never
  // reached.
  EXPECT_FALSE(table.LoadStyleTemplate(L"<Style name=\"c\" x=\"1\"/><Style/><Style name=\"d\" x=\"1\"/>"));
  EXPECT_NE(nullptr, table.GetStyle(L"c"));
  EXPECT_EQ(nullptr, table.GetStyle(L"d"));
  EXPECT_FALSE(table.LoadStyleTemplate(L"<Item name=\"e\" x=\"1\"/>"));
  EXPECT_FALSE(table.LoadStyleTemplate(L""));
  // Only "a", "b" and "c" remain; the two refused loads above added nothing.
  EXPECT_EQ(3, table.GetCount());
}

}  // namespace
