/*
 * Exercises the text tables and custom parameters that a CResourceManager holds, from adding and
 * lookup to removal and release. Text tables are found by ID or name in the manager itself,
 * whereas a custom parameter may also be found in the parent. Array parameters carry further
 * parameters in their items, so lookups and removals walk a tree. The last test repeats the whole
 * cycle and compares heap counts. Plain TEST is enough, as no test here changes the
 * application-wide statics.
 */
#include <gtest/gtest.h>

#include "kivlib/core/ResourceManager.h"
#include "kivlib/core/Style.h"
#include "kivlib/core/TextTable.h"

#include <cstring>

#include "ResourceTestSupport.h"

namespace {

using KivLib::CKivPtrArray;
using KivLib::CResourceManager;
using KivLib::CTextTable;
using KivLib::tagUICUSTOMPARAM;

TEST(ResourceTextTables, IdsAreUniqueAndLookupsStayInTheManager) {
  CResourceManager parent;
  CResourceManager child;
  child.SetParentManager(&parent);
  CTextTable* own = child.AddTextTable(1ul);
  ASSERT_NE(nullptr, own);
  // An ID already in use yields null rather than the existing table, so the result needs a check
  // before use.
  EXPECT_EQ(nullptr, child.AddTextTable(1ul));
  auto* twin = new CTextTable(1);
  // A refused table still belongs to the caller, which is why it can be given a free ID and
  // offered again. Once accepted, it is the manager's.
  EXPECT_FALSE(child.AddTextTable(twin));
  twin->SetTableID(2);
  EXPECT_TRUE(child.AddTextTable(twin));
  EXPECT_FALSE(child.AddTextTable(static_cast<CTextTable*>(nullptr)));

  own->SetTableName(L"main");
  own->SetTableText(L"主");
  own->Add(10, L"ok", L"确定");
  twin->SetTableName(L"more");
  twin->Add(10, L"ok", L"好");
  // The same text ID is used in all three tables, so each lookup below shows by its text which
  // table answered.
  parent.AddTextTable(3ul)->Add(10, L"ok", L"parent");

  EXPECT_TRUE(child.IsTextTable(2));
  // Table 3 exists only in the parent, and the child does not see it although parent resources are
  // enabled.
  EXPECT_FALSE(child.IsTextTable(3));
  EXPECT_EQ(nullptr, child.GetTextTableByID(3));
  EXPECT_EQ(nullptr, child.GetTableText(3ul, 10));
  EXPECT_STREQ(L"确定", child.GetTableText(1ul, 10));
  EXPECT_STREQ(L"好", child.GetTableText(L"more", 10));
  EXPECT_EQ(nullptr, child.GetTableText(L"main", 11));
  EXPECT_EQ(nullptr, child.GetTextTableByName(L""));
  EXPECT_STREQ(L"主", child.GetTableTextByID(1));
  EXPECT_EQ(1ul, child.GetTableIDByText(L"主"));
  // For the lookups that return an ID, 0 means not found. An empty text finds nothing.
  EXPECT_EQ(0ul, child.GetTableIDByText(L""));
  EXPECT_EQ(10ul, child.GetTextIDFromTableWithName(2, L"ok"));
  EXPECT_EQ(10ul, child.GetTextIDFromTableWithText(1, L"确定"));
  EXPECT_EQ(0ul, child.GetTextIDFromTableWithText(3, L"parent"));

  // The new name comes first and the old one second. A name already taken, an unknown old name and
  // an empty new name are each refused.
  EXPECT_FALSE(child.RenameTextTable(L"more", L"main"));
  EXPECT_FALSE(child.RenameTextTable(L"x", L"missing"));
  EXPECT_FALSE(child.RenameTextTable(L"", L"main"));
  EXPECT_TRUE(child.RenameTextTable(L"first", L"main"));
  EXPECT_EQ(own, child.GetTextTableByName(L"first"));

  // Text tables outlive ReleaseResources and go with the manager.
  child.ReleaseResources();
  EXPECT_EQ(own, child.GetTextTableByID(1));
  EXPECT_TRUE(child.RemoveTextTable(1ul));
  EXPECT_FALSE(child.RemoveTextTable(1ul));
  EXPECT_FALSE(child.RemoveTextTable(own));
  child.RemoveAllTextTable();
  EXPECT_FALSE(child.IsTextTable(2));
}

// The type name is matched with its case: Point is not point, so 3,4 stays plain text and the
// value remains zero. The source text is kept beside the parsed value for every type in the table.
TEST(ResourceCustomParams, TypeNamesSelectTheValue) {
  CResourceManager manager;
  struct Case {
    const wchar_t* type;
    const wchar_t* text;
    int code;
    RECT value;
  } cases[] = {
      {L"bool", L"true", KivLib::CUSTOMPARAM_BOOL, {1, 0, 0, 0}},
      {L"bool", L"false", KivLib::CUSTOMPARAM_BOOL, {0, 0, 0, 0}},
      {L"int", L"-5", KivLib::CUSTOMPARAM_INT, {-5, 0, 0, 0}},
      {L"uint", L"7", KivLib::CUSTOMPARAM_UINT, {7, 0, 0, 0}},
      {L"hexuint", L"0x10", KivLib::CUSTOMPARAM_HEXUINT, {16, 0, 0, 0}},
      {L"color", L"#FF102030", KivLib::CUSTOMPARAM_COLOR, {static_cast<LONG>(0xFF102030), 0, 0, 0}},
      {L"rect", L"1,2,3,4", KivLib::CUSTOMPARAM_RECT, {1, 2, 3, 4}},
      {L"size", L"5,6", KivLib::CUSTOMPARAM_SIZE, {5, 6, 0, 0}},
      {L"point", L"3,4", KivLib::CUSTOMPARAM_POINT, {3, 4, 0, 0}},
      {L"string", L"3,4", KivLib::CUSTOMPARAM_TEXT, {0, 0, 0, 0}},
      {L"Point", L"3,4", KivLib::CUSTOMPARAM_TEXT, {0, 0, 0, 0}},
  };
  int serial = 0;
  for (const Case& c : cases) {
    wchar_t name[16];
    swprintf(name, 16, L"p%d", ++serial);
    tagUICUSTOMPARAM* param = manager.AddCustomParam(name, c.text, c.type);
    ASSERT_NE(nullptr, param) << c.type;
    EXPECT_EQ(c.code, param->type) << c.type;
    // Compares the whole value as a RECT, so fields that a type does not use must be zero: the
    // point 3,4 has to read as 3, 4, 0, 0.
    EXPECT_EQ(0, memcmp(&c.value, &param->value, sizeof(RECT))) << c.type << " " << c.text;
    EXPECT_STREQ(c.text, param->text);
    EXPECT_STREQ(name, param->name);
    EXPECT_EQ(nullptr, param->items);
  }
  // The name p9 belongs to the ninth row, the point; a row inserted above it would shift the
  // number.
  tagUICUSTOMPARAM* point = manager.GetCustomParam(L"p9");
  EXPECT_EQ(3, point->value.ptValue.x);
  EXPECT_EQ(4, point->value.ptValue.y);

  EXPECT_EQ(nullptr, manager.AddCustomParam(L"", L"1", L"int"));
  EXPECT_EQ(nullptr, manager.AddCustomParam(L"q", L"1", L""));
  EXPECT_EQ(nullptr, manager.AddCustomParam(L"q", L"1", nullptr));
}

// The search looks at a parameter, then through its items, and only then at the next one. Here the
// order is list, inner, nested, the deep inside nested, and last the deep at the top, so the
// nested one hides the later one.
TEST(ResourceCustomParams, ArraysAreSearchedRightAfterThemselves) {
  CResourceManager parent;
  CResourceManager child;
  child.SetParentManager(&parent);
  tagUICUSTOMPARAM* list = child.AddCustomParam(L"list", nullptr, L"array");
  ASSERT_NE(nullptr, list);
  ASSERT_NE(nullptr, list->items);
  EXPECT_EQ(KivLib::CUSTOMPARAM_ARRAY, list->type);
  tagUICUSTOMPARAM* inner = child.AddCustomParam(L"inner", L"x", L"string", list->items);
  tagUICUSTOMPARAM* nested = child.AddCustomParam(L"nested", nullptr, L"array", list->items);
  tagUICUSTOMPARAM* deep = child.AddCustomParam(L"deep", L"d", L"string", nested->items);
  tagUICUSTOMPARAM* shadow = child.AddCustomParam(L"deep", L"later", L"string");
  parent.AddCustomParam(L"fromParent", L"p", L"string");

  EXPECT_EQ(list, child.GetCustomParam(L"list"));
  EXPECT_EQ(inner, child.GetCustomParam(L"inner"));
  EXPECT_EQ(deep, child.GetCustomParam(L"deep"));
  EXPECT_STREQ(L"d", child.GetCustomParamValue(L"deep"));
  EXPECT_EQ(deep, child.GetCustomParam(L"deep", list->items, true));
  // A search that starts in an array's items does not consider the array itself.
  EXPECT_EQ(nullptr, child.GetCustomParam(L"list", list->items, true));
  EXPECT_EQ(nullptr, child.GetCustomParam(L""));

  EXPECT_STREQ(L"p", child.GetCustomParamValue(L"fromParent"));
  EXPECT_EQ(nullptr, child.GetCustomParam(L"fromParent", nullptr, false));
  // Naming an array confines the search to it: the parent is not asked, even with the flag true.
  EXPECT_EQ(nullptr, child.GetCustomParam(L"fromParent", list->items, true));
  child.EnableParentResource(false);
  EXPECT_EQ(nullptr, child.GetCustomParam(L"fromParent"));

  // Removal by name follows the same order as lookup and takes only the first match, so nested
  // becomes empty and the top-level deep comes into view.
  EXPECT_TRUE(child.RemoveCustomParam(L"deep"));
  EXPECT_EQ(0, nested->items->GetSize());
  EXPECT_EQ(shadow, child.GetCustomParam(L"deep"));
  EXPECT_TRUE(child.RemoveCustomParam(inner));
  EXPECT_EQ(1, list->items->GetSize());
  EXPECT_FALSE(child.RemoveCustomParam(L"inner"));
  EXPECT_FALSE(child.RemoveCustomParam(L"fromParent"));
  EXPECT_FALSE(child.RemoveCustomParam(L""));
  // Removing an array takes everything below it along, so nested can no longer be found.
  EXPECT_TRUE(child.RemoveCustomParam(L"list"));
  EXPECT_EQ(shadow, child.GetCustomParam(L"deep"));
  EXPECT_EQ(nullptr, child.GetCustomParam(L"nested"));
}

TEST(ResourceCustomParams, ReadyMadeParametersNeedANameAndArraysTheirItems) {
  CResourceManager manager;
  // The braces zero all fields, so name and items start as null. The same object is offered three
  // times, which works only because a refused parameter is left to the caller.
  auto* param = new tagUICUSTOMPARAM{};
  param->type = KivLib::CUSTOMPARAM_TEXT;
  EXPECT_FALSE(manager.AddCustomParam(param));
  KivLib::CKivBaseClass::SetTextBuffer(&param->name, L"made");
  param->type = KivLib::CUSTOMPARAM_ARRAY;
  EXPECT_FALSE(manager.AddCustomParam(param));
  param->items = new CKivPtrArray;
  EXPECT_TRUE(manager.AddCustomParam(param));
  EXPECT_FALSE(manager.AddCustomParam(static_cast<tagUICUSTOMPARAM*>(nullptr)));
  EXPECT_EQ(param, manager.GetCustomParam(L"made"));
}

TEST(ResourceCustomParams, ReleasingEverythingLeavesNoBlockBehind) {
  // Counted before the inner block opens, so that the manager's destructor has run by the time of
  // the second count.
  const long before = kivtest::BusyHeapBlocks();
  {
    CResourceManager manager;
    // Each round ends differently: the first removes all parameters, the second releases the
    // resources, and the third leaves everything to the destructor.
    for (int round = 0; round < 3; ++round) {
      tagUICUSTOMPARAM* array = manager.AddCustomParam(L"array", L"", L"array");
      for (int i = 0; i < 20; ++i) {
        tagUICUSTOMPARAM* nested = manager.AddCustomParam(L"nested", L"n", L"array", array->items);
        manager.AddCustomParam(L"leaf", L"1,2,3,4", L"rect", nested->items);
        manager.AddCustomParam(L"text", L"value", L"other", array->items);
      }
      manager.AddCustomParam(L"top", L"5", L"int");
      // Takes one leaf out of the first nested array, and the next call removes that emptied
      // array. In the first round this leaves 19 nested arrays with their leaves and 20 texts for
      // the bulk removal.
      manager.RemoveCustomParam(L"leaf");
      manager.RemoveCustomParam(L"nested");
      // A style table from an earlier round may still be there, so it is looked up before one is
      // added.
      KivLib::CStyleTable* table = manager.GetStyleTable(L"Button", false);
      if (!table) table = manager.AddStyleTable(L"Button");
      table->Add(L"hot")->Add(L"bkcolor", L"#FF000000");
      // The ID must differ in each round because text tables survive ReleaseResources. A repeated
      // ID would return null, and Add would be called through it.
      manager.AddTextTable(static_cast<unsigned long>(round + 1))->Add(1, L"a", L"b");
      if (round == 0) manager.RemoveAllCustomParam();
      if (round == 1) manager.ReleaseResources();
    }
  }
  EXPECT_EQ(before, kivtest::BusyHeapBlocks());
}

}  // namespace
