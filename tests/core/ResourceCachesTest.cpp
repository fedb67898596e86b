/*
 * Exercises the style tables that a resource manager keeps by name, and the styles inside them.
 * Lookups may continue from a manager to its parents, while removals and renames work on the
 * manager's own map alone. The tests build short chains of managers, put differently named styles
 * at each level and read from the lowest one, so the pointer that comes back tells which level
 * answered. Cutting a link with EnableParentResource then shows where the walk ends.
 */
#include <gtest/gtest.h>

#include "kivlib/core/ResourceManager.h"
#include "kivlib/core/Style.h"

namespace {

using KivLib::CResourceManager;
using KivLib::CStyle;
using KivLib::CStyleTable;

TEST(ResourceStyleTables, AdditionsRefuseTakenAndEmptyNames) {
  CResourceManager manager;
  CStyleTable* button = manager.AddStyleTable(L"Button");
  ASSERT_NE(nullptr, button);
  EXPECT_STREQ(L"Button", button->GetTableName());
  // A taken name gives null, not the table that already has it; callers that want the existing one
  // must use GetStyleTable.
  EXPECT_EQ(nullptr, manager.AddStyleTable(L"Button"));
  EXPECT_EQ(nullptr, manager.AddStyleTable(L""));
  EXPECT_FALSE(manager.AddStyleTable(L"Label", nullptr));
  auto* label = new CStyleTable;
  // A refused table stays with the caller, which is why the same pointer can be handed in again
  // under a free name.
  EXPECT_FALSE(manager.AddStyleTable(L"", label));
  EXPECT_TRUE(manager.AddStyleTable(L"Label", label));
  EXPECT_EQ(label, manager.GetStyleTable(L"Label", false));

  CStyleTable* loaded =
      manager.AddStyleTableFromBuffer(L"<Edit bkcolor=\"#FF000000\"><S name=\"hot\" x=\"1\"/></Edit>");
  ASSERT_NE(nullptr, loaded);
  EXPECT_EQ(loaded, manager.GetStyleTable(L"Edit", false));
  EXPECT_NE(nullptr, manager.GetStyle(L"Edit", L"hot", false));
  // The table name comes from the root element, so this text asks for the taken name Edit, and the
  // first table stays in place.
  EXPECT_EQ(nullptr, manager.AddStyleTableFromBuffer(L"<Edit x=\"2\"/>"));
  EXPECT_EQ(loaded, manager.GetStyleTable(L"Edit", false));
  // Nothing is added for a root element called Style, an element with neither attributes nor
  // children, empty text or null.
  EXPECT_EQ(nullptr, manager.AddStyleTableFromBuffer(L"<Style name=\"a\" x=\"1\"/>"));
  EXPECT_EQ(nullptr, manager.AddStyleTableFromBuffer(L"<Edit2/>"));
  EXPECT_EQ(nullptr, manager.AddStyleTableFromBuffer(L""));
  EXPECT_EQ(nullptr, manager.AddStyleTableFromBuffer(nullptr));
}

TEST(ResourceStyleTables, StyleLookupContinuesInTheParentsTableOfTheSameName) {
  CResourceManager grandparent;
  CResourceManager parent;
  CResourceManager child;
  parent.SetParentManager(&grandparent);
  child.SetParentManager(&parent);
  // All three managers hold a Button table, so finding a table is not enough to end the search for
  // a style.
  CStyle* farStyle = grandparent.AddStyleTable(L"Button")->Add(L"far");
  CStyle* nearStyle = parent.AddStyleTable(L"Button")->Add(L"near");
  CStyleTable* own = child.AddStyleTable(L"Button");
  CStyle* mine = own->Add(L"mine");

  EXPECT_EQ(mine, child.GetStyle(L"Button", L"mine", true));
  // The child's own Button table lacks "near", so the walk goes on to the parent's; "far" takes
  // one step more.
  EXPECT_EQ(nearStyle, child.GetStyle(L"Button", L"near", true));
  EXPECT_EQ(farStyle, child.GetStyle(L"Button", L"far", true));
  EXPECT_EQ(nullptr, child.GetStyle(L"Button", L"near", false));
  EXPECT_EQ(nullptr, child.GetStyle(L"Button", L"none", true));
  // The own table's default style answers an empty style name at once.
  EXPECT_EQ(own->GetDefaultStyle(), child.GetStyle(L"Button", L"", true));
  EXPECT_EQ(nullptr, child.GetStyle(L"", L"mine", true));
  // No manager holds a Label table yet, so there is no default style to answer with.
  EXPECT_EQ(nullptr, child.GetStyle(L"Label", L"", true));

  // This cuts the link above the parent, not the one below it: "near" stays in reach of the child
  // and "far" does not.
  parent.EnableParentResource(false);
  EXPECT_EQ(nullptr, child.GetStyle(L"Button", L"far", true));
  EXPECT_EQ(nearStyle, child.GetStyle(L"Button", L"near", true));

  // Tables, too, are found up the chain; a table that only a parent holds answers for the child.
  CStyleTable* label = parent.AddStyleTable(L"Label");
  EXPECT_EQ(label, child.GetStyleTable(L"Label", true));
  EXPECT_EQ(nullptr, child.GetStyleTable(L"Label", false));
  // A null style name asks for the default style, just as an empty one does.
  EXPECT_EQ(label->GetDefaultStyle(), child.GetStyle(L"Label", nullptr, true));
  child.EnableParentResource(false);
  EXPECT_EQ(nullptr, child.GetStyleTable(L"Label", true));
}

TEST(ResourceStyleTables, StylesFromTextGoToTheTableFoundUpTheChain) {
  CResourceManager parent;
  CResourceManager child;
  child.SetParentManager(&parent);
  CStyleTable* shared = parent.AddStyleTable(L"Button");
  // The child has no Button table, but its parent has, so the style lands there and the child gets
  // no table of its own.
  EXPECT_TRUE(child.AddStyleFromBuffer(L"Button", L"<Style name=\"hot\" x=\"1\"/>"));
  EXPECT_NE(nullptr, shared->GetStyle(L"hot"));
  EXPECT_EQ(nullptr, child.GetStyleTable(L"Button", false));

  // No level holds Label, so this time a new table is made in the child's own map.
  EXPECT_TRUE(child.AddStyleFromBuffer(L"Label", L"<Style name=\"a\" x=\"1\"/>"));
  CStyleTable* made = child.GetStyleTable(L"Label", false);
  ASSERT_NE(nullptr, made);
  EXPECT_NE(nullptr, made->GetStyle(L"a"));
  // A style without a name, an empty table name and null text are refused.
  EXPECT_FALSE(child.AddStyleFromBuffer(L"Label", L"<Style/>"));
  EXPECT_FALSE(child.AddStyleFromBuffer(L"", L"<Style name=\"b\" x=\"1\"/>"));
  EXPECT_FALSE(child.AddStyleFromBuffer(L"Edit", nullptr));
}

TEST(ResourceStyleTables, ChangesTouchTheOwnMapOnly) {
  CResourceManager parent;
  CResourceManager child;
  child.SetParentManager(&parent);
  parent.AddStyleTable(L"Button")->Add(L"hot");
  CStyleTable* own = child.AddStyleTable(L"Label");
  own->Add(L"hot");

  EXPECT_FALSE(child.RemoveStyleTable(L"Button"));
  EXPECT_FALSE(child.RemoveStyle(L"Button", L"hot"));
  EXPECT_NE(nullptr, parent.GetStyle(L"Button", L"hot", false));
  // The new name comes first and the old one second. Button belongs to the parent, so the child
  // has nothing to rename.
  EXPECT_FALSE(child.RenameStyleTable(L"Edit", L"Button"));

  EXPECT_FALSE(child.RemoveStyle(L"Label", L"cold"));
  EXPECT_TRUE(child.RemoveStyle(L"Label", L"hot"));
  EXPECT_EQ(0, own->GetCount());

  child.AddStyleTable(L"Edit");
  // Here the old name is found, but the new name Edit is taken in the same map.
  EXPECT_FALSE(child.RenameStyleTable(L"Edit", L"Label"));
  EXPECT_FALSE(child.RenameStyleTable(L"", L"Label"));
  // The table's own name may be the old key; the rename must not read it after replacing it.
  EXPECT_TRUE(child.RenameStyleTable(L"Text", own->GetTableName()));
  EXPECT_EQ(own, child.GetStyleTable(L"Text", false));
  EXPECT_EQ(nullptr, child.GetStyleTable(L"Label", false));
  EXPECT_STREQ(L"Text", own->GetTableName());

  EXPECT_TRUE(child.RemoveStyleTable(L"Text"));
  EXPECT_FALSE(child.RemoveStyleTable(L"Text"));
  EXPECT_FALSE(child.RemoveStyleTable(nullptr));
}

TEST(ResourceStyleTables, BulkRemovalEmptiesTheOwnMap) {
  CResourceManager manager;
  const wchar_t* names[] = {L"Button", L"Label", L"Edit", L"Text", L"Panel"};
  // AddStyleTable returns the table, the first Add a new style and the second sets an attribute on
  // it, so the removal meets filled tables.
  for (const wchar_t* name : names) manager.AddStyleTable(name)->Add(L"hot")->Add(L"x", L"1");
  manager.RemoveAllStyleTable();
  for (const wchar_t* name : names) EXPECT_EQ(nullptr, manager.GetStyleTable(name, false)) << name;
  EXPECT_NE(nullptr, manager.AddStyleTable(L"Button"));
  manager.ReleaseResources();
  EXPECT_EQ(nullptr, manager.GetStyleTable(L"Button", false));
}

}  // namespace
