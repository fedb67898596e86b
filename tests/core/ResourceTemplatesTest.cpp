/*
 * Exercises the layout-template and menu-template caches of CResourceManager: adding, loading from
 * XML, lookup through parent managers, renaming, removal and release. Most tests are written once
 * against a kind type whose static functions forward to one cache's calls, and gtest runs them for
 * both kinds. A returned entry pointer serves as the entry's identity, so the checks compare
 * addresses as well as names. Ownership is checked by counting busy heap blocks around a group of
 * calls, which holds only if the test itself leaves no new block of its own between the two
 * counts.
 */
#include <gtest/gtest.h>

#include "kivlib/core/KivTemplate.h"
#include "kivlib/core/MenuTemplate.h"
#include "kivlib/core/ResourceManager.h"

#include <string>
#include <vector>

#include "ResourceTestSupport.h"
#include "tests/support/TestText.h"

namespace {

using KivLib::CKivTemplate;
using KivLib::CMenuTemplate;
using KivLib::CResourceManager;
using kivtest::BusyHeapBlocks;

// The template and menu-template caches behave alike; each kind names its operations here.
struct LayoutTemplates {
  using Entry = CKivTemplate;
  static Entry* Add(CResourceManager& m, const wchar_t* name) { return m.AddTemplate(name); }
  // Ownership passes to the manager only when this answers true; after a refusal the caller still
  // holds the entry.
  static bool Add(CResourceManager& m, const wchar_t* name, Entry* entry) {
    return m.AddTemplate(name, entry);
  }
  // The entry's name comes from the name attribute of the root element, so there is no name
  // argument.
  static Entry* AddFromBuffer(CResourceManager& m, const wchar_t* xml) {
    return m.AddTemplateFromBuffer(xml);
  }
  // With inherit false the lookup stays in the manager's own map; with true it goes on to the
  // parent managers.
  static Entry* Get(const CResourceManager& m, const wchar_t* name, bool inherit) {
    return m.GetTemplate(name, inherit);
  }
  // The new name comes first and the old one second; both are plain strings, so the compiler would
  // not notice a swap.
  static bool Rename(CResourceManager& m, const wchar_t* newName, const wchar_t* oldName) {
    return m.RenameTemplate(newName, oldName);
  }
  static bool Remove(CResourceManager& m, const wchar_t* name) { return m.RemoveTemplate(name); }
  static void RemoveAll(CResourceManager& m) { m.RemoveAllTemplates(); }
  static void RemoveAllSkined(CResourceManager& m) { m.RemoveAllSkinedTemplates(); }
  // Points at the entry's own text, which a rename replaces and a removal frees; some tests pass
  // it back in on purpose.
  static const wchar_t* Name(const Entry& entry) { return entry.GetName(); }
  // One element of this kind with the attributes given and two nested nodes.
  static std::wstring Xml(const std::wstring& attributes) {
    // The attributes are pasted in as they are, so callers bring their own quotes. The nested
    // nodes give an entry a subtree, whose blocks would show in the heap counts if they outlived
    // it.
    return L"<Templ " + attributes + L"><Panel><Button text=\"x\"/></Panel></Templ>";
  }
  // Well-formed XML whose root belongs to the other kind, which this kind's loader must refuse.
  static constexpr const wchar_t* kOtherRoot = L"<Menu name=\"other\"/>";
};

// Mirrors the operations of LayoutTemplates name for name. The typed tests compile against both,
// so an operation used there has to exist in both structs.
struct MenuTemplates {
  using Entry = CMenuTemplate;
  static Entry* Add(CResourceManager& m, const wchar_t* name) { return m.AddMenuTemplate(name); }
  static bool Add(CResourceManager& m, const wchar_t* name, Entry* entry) {
    return m.AddMenuTemplate(name, entry);
  }
  static Entry* AddFromBuffer(CResourceManager& m, const wchar_t* xml) {
    return m.AddMenuTemplateFromBuffer(xml);
  }
  static Entry* Get(const CResourceManager& m, const wchar_t* name, bool inherit) {
    return m.GetMenuTemplate(name, inherit);
  }
  static bool Rename(CResourceManager& m, const wchar_t* newName, const wchar_t* oldName) {
    return m.RenameMenuTemplate(newName, oldName);
  }
  static bool Remove(CResourceManager& m, const wchar_t* name) { return m.RemoveMenuTemplate(name); }
  static void RemoveAll(CResourceManager& m) { m.RemoveAllMenuTemplate(); }
  static void RemoveAllSkined(CResourceManager& m) { m.RemoveAllSkinedMenuTemplate(); }
  static const wchar_t* Name(const Entry& entry) { return entry.GetMenuName(); }
  static std::wstring Xml(const std::wstring& attributes) {
    return L"<Menu " + attributes + L"><Item name=\"a\" text=\"x\"><Item name=\"b\"/></Item></Menu>";
  }
  static constexpr const wchar_t* kOtherRoot = L"<Templ name=\"other\"/>";
};

// Holds no state: the tests build their own managers, so nothing carries over from one to the
// next.
template <typename Kind>
class ResourceTemplateCache : public ::testing::Test {};

using Kinds = ::testing::Types<LayoutTemplates, MenuTemplates>;
TYPED_TEST_SUITE(ResourceTemplateCache, Kinds);

using kivtest::Text;

TYPED_TEST(ResourceTemplateCache, AdditionsRefuseEmptyAndTakenNamesAndDeleteWhatTheyMade) {
  using K = TypeParam;
  CResourceManager manager;
  // This entry and the loaded one below stay in the manager as the taken names that the refusals
  // run into.
  typename K::Entry* made = K::Add(manager, L"made");
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(L"made", Text(K::Name(*made)));
  EXPECT_EQ(made, K::Get(manager, L"made", false));
  typename K::Entry* loaded = K::AddFromBuffer(manager, K::Xml(L"name=\"loaded\"").c_str());
  ASSERT_NE(nullptr, loaded);
  EXPECT_EQ(loaded, K::Get(manager, L"loaded", false));
  EXPECT_TRUE(loaded->IsLoaded());

  // Both texts are built before the first count, so their blocks are in both counts and cancel
  // out.
  const std::wstring taken = K::Xml(L"name=\"loaded\"");
  const std::wstring unnamed = K::Xml(L"skin=\"true\"");
  const long before = BusyHeapBlocks();
  // The results go into a local array, which takes no heap block, and are judged after the second
  // count because a failing check may allocate.
  typename K::Entry* refused[] = {
      K::Add(manager, L"made"),
      K::Add(manager, L""),
      K::Add(manager, nullptr),
      K::AddFromBuffer(manager, taken.c_str()),
      K::AddFromBuffer(manager, unnamed.c_str()),
      K::AddFromBuffer(manager, K::kOtherRoot),
      K::AddFromBuffer(manager, L"<Templ name=\"broken\""),
      K::AddFromBuffer(manager, L""),
      K::AddFromBuffer(manager, nullptr),
  };
  const long after = BusyHeapBlocks();
  EXPECT_EQ(before, after);
  for (size_t i = 0; i < sizeof(refused) / sizeof(refused[0]); ++i) EXPECT_EQ(nullptr, refused[i]) << i;
  EXPECT_EQ(made, K::Get(manager, L"made", false));
  EXPECT_EQ(loaded, K::Get(manager, L"loaded", false));

  // The same object goes through two refusals and is then accepted, so a refusal that deleted it
  // would leave the last call with a dangling pointer. Once accepted it belongs to the manager.
  auto* own = new typename K::Entry;
  EXPECT_FALSE(K::Add(manager, L"made", own));
  EXPECT_FALSE(K::Add(manager, L"", own));
  EXPECT_FALSE(K::Add(manager, L"free", nullptr));
  EXPECT_TRUE(K::Add(manager, L"free", own));
  EXPECT_EQ(own, K::Get(manager, L"free", false));
}

TYPED_TEST(ResourceTemplateCache, LookupsWalkTheChainWhileParentsLendTheirResources) {
  using K = TypeParam;
  CResourceManager grandparent;
  CResourceManager parent;
  CResourceManager child;
  parent.SetParentManager(&grandparent);
  child.SetParentManager(&parent);
  // The entries sit one and two steps above the child, which has none of its own.
  typename K::Entry* distant = K::Add(grandparent, L"far");
  typename K::Entry* nearby = K::Add(parent, L"near");
  EXPECT_EQ(distant, K::Get(child, L"far", true));
  EXPECT_EQ(nearby, K::Get(child, L"near", true));
  EXPECT_EQ(nullptr, K::Get(child, L"near", false));
  EXPECT_EQ(nullptr, K::Get(child, L"", true));
  EXPECT_EQ(nullptr, K::Get(child, nullptr, true));
  // The switch is thrown on the middle manager: its own entry still reaches the child, but it no
  // longer passes on what the grandparent holds.
  parent.EnableParentResource(false);
  EXPECT_EQ(nullptr, K::Get(child, L"far", true));
  EXPECT_EQ(nearby, K::Get(child, L"near", true));
}

TYPED_TEST(ResourceTemplateCache, RenameRefusesANameKnownUpTheChain) {
  using K = TypeParam;
  CResourceManager parent;
  CResourceManager child;
  child.SetParentManager(&parent);
  typename K::Entry* inherited = K::Add(parent, L"inherited");
  typename K::Entry* own = K::Add(child, L"own");
  K::Add(child, L"other");

  // The first three refusals are about the new name: known to the parent, taken in the child, and
  // equal to the old one. The next two are about the old name, which must be in the child's own
  // map.
  EXPECT_FALSE(K::Rename(child, L"inherited", L"own"));
  EXPECT_FALSE(K::Rename(child, L"other", L"own"));
  EXPECT_FALSE(K::Rename(child, L"own", L"own"));
  EXPECT_FALSE(K::Rename(child, L"moved", L"inherited"));
  EXPECT_FALSE(K::Rename(child, L"moved", L"missing"));
  EXPECT_FALSE(K::Rename(child, L"", L"own"));
  EXPECT_FALSE(K::Rename(child, L"moved", nullptr));
  // Seven refusals later both entries must still be found under their first names.
  EXPECT_EQ(own, K::Get(child, L"own", false));
  EXPECT_EQ(inherited, K::Get(parent, L"inherited", false));

  // The old name may be the entry's own text, which the rename replaces.
  EXPECT_TRUE(K::Rename(child, L"moved", K::Name(*own)));
  EXPECT_EQ(own, K::Get(child, L"moved", false));
  EXPECT_EQ(nullptr, K::Get(child, L"own", false));
  EXPECT_EQ(L"moved", Text(K::Name(*own)));

  // A parent that lends nothing hides its names.
  child.EnableParentResource(false);
  EXPECT_TRUE(K::Rename(child, L"inherited", L"moved"));
  EXPECT_EQ(own, K::Get(child, L"inherited", false));
  // Two managers now hold different entries under the same name, and the parent's is untouched.
  EXPECT_EQ(inherited, K::Get(parent, L"inherited", false));
}

TYPED_TEST(ResourceTemplateCache, RemovalTouchesTheOwnMapOnly) {
  using K = TypeParam;
  CResourceManager parent;
  CResourceManager child;
  child.SetParentManager(&parent);
  typename K::Entry* shared = K::Add(parent, L"shared");
  // The child could look this entry up through its parent, yet removing it there is refused and
  // the parent keeps it.
  EXPECT_FALSE(K::Remove(child, L"shared"));
  EXPECT_EQ(shared, K::Get(parent, L"shared", false));
  EXPECT_EQ(L"shared", Text(K::Name(*shared)));

  typename K::Entry* own = K::Add(child, L"own");
  // The name may be the entry's own text, which goes with it.
  EXPECT_TRUE(K::Remove(child, K::Name(*own)));
  EXPECT_EQ(nullptr, K::Get(child, L"own", false));
  EXPECT_FALSE(K::Remove(child, L"own"));
  EXPECT_FALSE(K::Remove(child, L""));
  EXPECT_FALSE(K::Remove(child, nullptr));
}

TYPED_TEST(ResourceTemplateCache, RemovingAllDeletesEveryEntry) {
  using K = TypeParam;
  const wchar_t* names[] = {L"a", L"b", L"c", L"d", L"e"};
  CResourceManager manager;
  const long before = BusyHeapBlocks();
  // The XML texts are temporaries that are gone at the end of each pass, so what remains in the
  // filled count belongs to the manager.
  for (const wchar_t* name : names) {
    K::AddFromBuffer(manager, K::Xml(std::wstring(L"name=\"") + name + L"\"").c_str());
  }
  const long filled = BusyHeapBlocks();
  K::RemoveAll(manager);
  const long after = BusyHeapBlocks();
  // Without this check the equality below would also hold if nothing had been loaded at all.
  EXPECT_LT(before, filled);
  EXPECT_EQ(before, after);
  for (const wchar_t* name : names) EXPECT_EQ(nullptr, K::Get(manager, name, false)) << name;
  // The emptied map must take a name it held before.
  EXPECT_NE(nullptr, K::Add(manager, L"a"));
}

TYPED_TEST(ResourceTemplateCache, SkinRemovalLeavesEveryOtherEntry) {
  using K = TypeParam;
  CResourceManager manager;
  // Enough names that some share a bucket, so removals happen inside chains too.
  std::vector<std::wstring> names;
  for (int i = 0; i < 150; ++i) names.push_back(L"t" + std::to_wstring(i));
  std::vector<typename K::Entry*> entries;
  for (size_t i = 0; i < names.size(); ++i) {
    // The leading space separates the attribute from the name before it. Indexes 0, 3, 6 up to 147
    // get the flag, so 50 of the 150 entries are to go and 100 are to stay.
    const std::wstring skin = i % 3 == 0 ? L" skin=\"true\"" : L"";
    entries.push_back(K::AddFromBuffer(manager, K::Xml(L"name=\"" + names[i] + L"\"" + skin).c_str()));
    ASSERT_NE(nullptr, entries.back()) << names[i];
  }
  K::RemoveAllSkined(manager);
  for (size_t i = 0; i < names.size(); ++i) {
    // Survivors must be the same objects as before, not merely entries of the same name.
    EXPECT_EQ(i % 3 == 0 ? nullptr : entries[i], K::Get(manager, names[i].c_str(), false)) << names[i];
  }
  // A second pass finds no flagged entry left and must not touch the others.
  K::RemoveAllSkined(manager);
  EXPECT_EQ(entries[1], K::Get(manager, names[1].c_str(), false));
}

TEST(ResourceTemplates, ReleasingResourcesDeletesTemplatesAndMenus) {
  // Counted before the manager exists, so the last check also covers what its destructor frees.
  const long before = BusyHeapBlocks();
  {
    CResourceManager manager;
    const long empty = BusyHeapBlocks();
    // The first round ends with an explicit release; the second refills the same manager and
    // leaves the entries to the destructor.
    for (int round = 0; round < 2; ++round) {
      manager.AddTemplateFromBuffer(L"<Templ name=\"t\"><Panel><Button text=\"x\"/></Panel></Templ>");
      manager.AddMenuTemplateFromBuffer(
          L"<Menu name=\"m\" hook=\"h\"><Item name=\"a\"><Item/></Item></Menu>");
      // These two trees are built by calls instead of parsed, so both ways of making nodes are
      // covered.
      manager.AddTemplate(L"plain")->Add(L"Label");
      manager.AddMenuTemplate(L"bare")->CreateMenuItem(-1)->SetProperty(L"text", L"x");
      if (round == 0) {
        manager.ReleaseResources();
        const long released = BusyHeapBlocks();
        EXPECT_EQ(empty, released);
        EXPECT_EQ(nullptr, manager.GetTemplate(L"t", false));
        EXPECT_EQ(nullptr, manager.GetMenuTemplate(L"m", false));
      }
    }
  }
  EXPECT_EQ(before, BusyHeapBlocks());
}

TEST(ResourceTemplates, MenuItemsAreRemovedFromAMenuFoundUpTheChain) {
  CResourceManager parent;
  CResourceManager child;
  child.SetParentManager(&parent);
  CMenuTemplate* menu = parent.AddMenuTemplateFromBuffer(
      L"<Menu name=\"main\"><I name=\"file\"><I name=\"recent\"><I name=\"deep\"/></I></I><I "
      L"name=\"edit\"/></Menu>");
  ASSERT_NE(nullptr, menu);
  // The child has no menu of its own, so the menu is found through the parent, and the item is
  // found three levels down.
  EXPECT_TRUE(child.RemoveMenuItemTemplate(L"main", L"deep"));
  EXPECT_EQ(0, menu->GetMenuItem(0)->GetSubMenuItem(0)->GetSubItemCount());
  EXPECT_FALSE(child.RemoveMenuItemTemplate(L"main", L"deep"));
  EXPECT_FALSE(child.RemoveMenuItemTemplate(L"other", L"edit"));
  EXPECT_FALSE(child.RemoveMenuItemTemplate(L"", L"edit"));
  EXPECT_FALSE(child.RemoveMenuItemTemplate(L"main", L""));
  EXPECT_FALSE(child.RemoveMenuItemTemplate(L"main", nullptr));
  // Cut off from its parent, the child no longer finds the menu, so the item stays for the parent
  // to remove.
  child.EnableParentResource(false);
  EXPECT_FALSE(child.RemoveMenuItemTemplate(L"main", L"edit"));
  EXPECT_TRUE(parent.RemoveMenuItemTemplate(L"main", L"edit"));
  // Two top-level items less the one removed.
  EXPECT_EQ(1, menu->GetMenuItemCount());
}

}  // namespace
