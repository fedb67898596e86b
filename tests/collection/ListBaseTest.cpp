/*
 * Checks the defaults, class names and attributes of the list base and of a plain list, without
 * window or layout. Attributes are set as text and read back as text or through getters.
 */
#include <gtest/gtest.h>

#include <string>

#include "ListTestSupport.h"
#include "kivlib/collection/ListBaseUI.h"

using namespace KivLib;

namespace {

// A value without text is read as an empty string. A failed lookup is reported under the
// attribute's name, and the test goes on.
std::wstring Read(CListBaseUI& list, const wchar_t* name) {
  tagUIXVALUE value;
  EXPECT_TRUE(list.GetAttributeValue(name, &value)) << name;
  return value.text.GetData() ? value.text.GetData() : L"";
}

TEST(ListBase, FreshLookAndIdentity) {
  CListUI list;
  EXPECT_EQ(list.GetCurSel(), -1);
  EXPECT_EQ(list.GetCurHot(), -1);
  EXPECT_EQ(list.GetItemHeight(), 30);
  EXPECT_EQ(list.GetItemTextStyle(), 4u);
  EXPECT_EQ(list.GetHotItemBkColor(), 0xFFE0F0FFu);
  EXPECT_EQ(list.GetSelItemBkColor(), 0xFFC0E0FFu);
  EXPECT_EQ(list.GetDisabledItemTextColor(), 0xFFC0C0C0u);

  CListBaseUI base;
  EXPECT_EQ(base.GetClassID(), 81u);
  EXPECT_TRUE(base.IsClassID(81));
  EXPECT_FALSE(base.IsClassID(5));
  const wchar_t* const names[] = {L"ListBase", L"VertiPanel", L"Panel", L"Control", nullptr};
  // The fifth step asks one level past the root, where null is expected.
  for (int level = 0; level < 5; ++level) EXPECT_STREQ(base.GetClass(level), names[level]) << level;
  EXPECT_EQ(base.GetInterface(L"VertiPanel"), static_cast<void*>(&base));
  EXPECT_EQ(base.GetFlags(), UINT(UIFLAG_TABSTOP));
}

TEST(ListBase, ItemAlignKeepsTheOtherBits) {
  CListBaseUI list;
  list.SetItemTextStyle(0x8000 | 4);
  // Only the horizontal part changes: "right" adds 2, while 4 was set before and 0x8000 is none of
  // the attribute's business.
  EXPECT_TRUE(list.SetAttribute(L"itemalign", L"center right"));
  EXPECT_EQ(list.GetItemTextStyle(), 0x8000u | 4u | 2u);
  // A word that is not known is accepted but leaves the style as it was.
  EXPECT_TRUE(list.SetAttribute(L"itemalign", L"xyz"));
  EXPECT_EQ(list.GetItemTextStyle(), 0x8000u | 4u | 2u);
  // Left has no bit of its own; it shows as the 2 being cleared.
  EXPECT_TRUE(list.SetAttribute(L"itemalign", L"left"));
  EXPECT_EQ(list.GetItemTextStyle(), 0x8000u | 4u);
}

TEST(ListBase, AttributesReadBack) {
  CListBaseUI list;
  EXPECT_EQ(Read(list, L"itemalign"), L"4");
  list.SetAttribute(L"itemhotbkcolor", L"#80102030");
  EXPECT_EQ(Read(list, L"itemhotbkcolor"), L"#80102030");
  EXPECT_EQ(Read(list, L"itemselbkcolor"), L"#FFC0E0FF");
  list.SetAttribute(L"colsepwidth", L"3");
  EXPECT_EQ(Read(list, L"colsepwidth"), L"3");
  list.SetAttribute(L"colsepwidth", L"");
  EXPECT_EQ(Read(list, L"colsepwidth"), L"0");
  list.SetAttribute(L"itemendellipsis", L"true");
  EXPECT_EQ(Read(list, L"itemendellipsis"), L"true");
  EXPECT_EQ(Read(list, L"itemfont"), L"");
  EXPECT_EQ(list.GetColumnWidth(0), -1);

  CListUI withColumns;
  withColumns.SetListColumns(2);
  // A column that exists starts with width 0, while -1 stands for an index past the last column.
  EXPECT_EQ(withColumns.GetColumnWidth(1), 0);
  EXPECT_EQ(withColumns.GetColumnWidth(2), -1);
}

}  // namespace
