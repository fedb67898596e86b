/*
 * Tests the default colours, the default font and the font list of a resource manager, alone and
 * in a chain of three. Colours and the default font come from the nearest manager that has one,
 * and from fixed values or the system font when none has. Lookups in the font list reach further
 * by alias than by face, and the index of a font shifts when an earlier one is removed. The order
 * of the steps within a test matters, as each builds on what the managers hold by then.
 */
#include <gtest/gtest.h>

#include "kivlib/core/KivFont.h"
#include "kivlib/core/ResourceManager.h"

#include <string>

namespace {

using KivLib::CKivFont;
using KivLib::CResourceManager;

// The system's face name depends on the machine, so the expected value is read from the stock font
// instead of being written out.
std::wstring StockFace() {
  LOGFONTW lf{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
  return lf.lfFaceName;
}

// A grandparent, a parent and a child manager chained in that order.
struct Chain {
  Chain() {
    parent.SetParentManager(&grandparent);
    child.SetParentManager(&parent);
  }
  // Members are destroyed in reverse order, so the child goes before its parent and no manager
  // outlives one that points to it.
  CResourceManager grandparent;
  CResourceManager parent;
  CResourceManager child;
};

TEST(ResourceColors, FallBackAlongTheChainThenToFixedValues) {
  // Member function pointers let every colour run through the same steps, so one loop checks the
  // five getters.
  struct Getter {
    unsigned long (CResourceManager::*get)() const;
    void (CResourceManager::*set)(unsigned long);
    unsigned long fallback;
  } getters[] = {
      {&CResourceManager::GetDefaultTextColor, &CResourceManager::SetDefaultFontColor, 0xFF000000},
      {&CResourceManager::GetDefaultDisabledTextColor, &CResourceManager::SetDefaultDisabledColor,
       0xFFA7A6AA},
      {&CResourceManager::GetDefaultLinkFontColor, &CResourceManager::SetDefaultLinkFontColor, 0xFF0000FF},
      {&CResourceManager::GetDefaultLinkHoverFontColor, &CResourceManager::SetDefaultLinkHoverFontColor,
       0xFFD3215F},
      {&CResourceManager::GetDefaultSelFontBackColor, &CResourceManager::SetDefaultSelFontBackColor,
       0xFFBAE4FF},
  };
  for (const Getter& g : getters) {
    Chain chain;
    EXPECT_EQ(g.fallback, (chain.child.*g.get)());
    (chain.grandparent.*g.set)(0x11223344);
    // The child and the parent have no colour yet, so the value comes from two levels up.
    EXPECT_EQ(0x11223344u, (chain.child.*g.get)());
    (chain.parent.*g.set)(0x55667788);
    (chain.child.*g.set)(0);
    // Zero counts as not set: the child passes the question on, and the parent's colour hides the
    // grandparent's.
    EXPECT_EQ(0x55667788u, (chain.child.*g.get)());
    chain.parent.EnableParentResource(false);
    (chain.parent.*g.set)(0);
    // The grandparent still holds 0x11223344, but the walk now ends at a parent without a colour.
    EXPECT_EQ(g.fallback, (chain.child.*g.get)());
    chain.child.EnableParentResource(false);
    (chain.parent.*g.set)(0x55667788);
    // The parent has a colour again, yet the child no longer asks it.
    EXPECT_EQ(g.fallback, (chain.child.*g.get)());
    (chain.child.*g.set)(0x01020304);
    EXPECT_EQ(0x01020304u, (chain.child.*g.get)());
  }
}

TEST(ResourceFonts, DefaultFontComesFromTheChainOrTheSystem) {
  Chain chain;
  CKivFont* system = chain.child.GetDefaultFont();
  ASSERT_NE(nullptr, system);
  // The last manager of the walk keeps the system font as its own.
  EXPECT_EQ(system, chain.grandparent.GetDefaultFont());
  EXPECT_EQ(StockFace(), system->GetFaceName());

  EXPECT_TRUE(chain.parent.SetDefaultFont(L"font='Arial' size='15' bold='true'"));
  // The parent now has a default font of its own, so the child's question stops there and no
  // longer reaches the system font.
  CKivFont* own = chain.child.GetDefaultFont();
  EXPECT_NE(system, own);
  EXPECT_TRUE(own->IsEqual(L"Arial", 15, true, false, false));
  HDC screen = GetDC(nullptr);
  EXPECT_GT(chain.child.GetDefaultTextMetricHeight(screen), 0);
  ReleaseDC(nullptr, screen);

  chain.grandparent.AddFont(L"title", L"Tahoma", 20, false, true, false);
  // Text that is a bare name is taken as an alias and looked up through the chain; "title" is
  // found at the grandparent.
  EXPECT_TRUE(chain.child.SetDefaultFont(L"title"));
  CKivFont* copy = chain.child.GetDefaultFont();
  EXPECT_TRUE(copy->IsEqual(L"Tahoma", 20, false, true, false));
  // The default font is a copy without the alias and outside the font list, hence the index of -1.
  EXPECT_EQ(nullptr, copy->GetAliasName());
  EXPECT_EQ(-1, chain.child.GetFontIndex(copy));

  // An unknown alias leaves no own default font, so the parent's answers again.
  EXPECT_FALSE(chain.child.SetDefaultFont(L"missing"));
  EXPECT_EQ(own, chain.child.GetDefaultFont());
  EXPECT_FALSE(chain.child.SetDefaultFont(L"@size='9'"));
  EXPECT_FALSE(chain.child.SetDefaultFont(nullptr));
  chain.child.EnableParentResource(false);
  EXPECT_EQ(StockFace(), chain.child.GetDefaultFont()->GetFaceName());
}

TEST(ResourceFonts, CopyOfAFacelessFontIsRefused) {
  CResourceManager manager;
  // The font can be found by its alias, but it was never given a face, so there is nothing to make
  // a usable copy from.
  auto* faceless = new CKivFont;
  faceless->SetAliasName(L"plain");
  manager.AddFont(faceless);
  EXPECT_FALSE(manager.SetDefaultFont(L"plain"));
}

TEST(ResourceFonts, LookupsByAliasWalkTheChainAndByFaceOneLevel) {
  Chain chain;
  CKivFont* top = chain.grandparent.AddFont(L"top", L"Arial", 9, false, false, false);
  CKivFont* mid = chain.parent.AddFont(L"mid", L"Tahoma", 10, true, false, false);
  ASSERT_NE(nullptr, top);
  ASSERT_NE(nullptr, mid);

  // 7 is a marker. A font found in a parent leaves it alone, since an index is a position in the
  // asked manager's own list.
  int index = 7;
  EXPECT_EQ(top, chain.child.GetFont(L"top", &index, true));
  EXPECT_EQ(7, index);
  EXPECT_EQ(nullptr, chain.child.GetFont(L"top", &index, false));
  EXPECT_EQ(mid, chain.parent.GetFont(L"mid", &index, false));
  EXPECT_EQ(0, index);
  EXPECT_EQ(nullptr, chain.child.GetFont(L"", nullptr, true));

  EXPECT_EQ(mid, chain.child.GetFont(L"Tahoma", 10, true, false, false, true));
  // Arial sits two levels up. The lookup by face stops after the parent, although the alias "top"
  // was found there.
  EXPECT_EQ(nullptr, chain.child.GetFont(L"Arial", 9, false, false, false, true));
  EXPECT_EQ(nullptr, chain.child.GetFont(L"Tahoma", 10, true, false, false, false));
  chain.child.EnableParentResource(false);
  EXPECT_EQ(nullptr, chain.child.GetFont(L"Tahoma", 10, true, false, false, true));
  EXPECT_EQ(nullptr, chain.child.GetFont(L"top", nullptr, true));
}

TEST(ResourceFonts, AdditionsShareOrRefuseAsTheyShould) {
  CResourceManager manager;
  CKivFont* plain = manager.AddFont(L"Arial", 9, false, false, false);
  ASSERT_NE(nullptr, plain);
  EXPECT_NE(nullptr, plain->GetHFONT(nullptr));
  EXPECT_FALSE(plain->IsStrikeOut());
  // Without an alias an equal font is shared; a single different flag makes a new one, which takes
  // index 1.
  EXPECT_EQ(plain, manager.AddFont(L"Arial", 9, false, false, false));
  EXPECT_NE(plain, manager.AddFont(L"Arial", 9, false, false, true));

  // An alias makes a separate font even when face, size and flags equal those of an existing one.
  CKivFont* named = manager.AddFont(L"caption", L"Arial", 9, false, false, false);
  ASSERT_NE(nullptr, named);
  EXPECT_NE(plain, named);
  EXPECT_EQ(nullptr, manager.AddFont(L"caption", L"Tahoma", 12, false, false, false));
  EXPECT_EQ(2, manager.GetFontIndex(named));

  CKivFont* loaded = manager.AddFontFromBuffer(L"<Font name=\"big\" font=\"Arial\" size=\"20\"/>");
  ASSERT_NE(nullptr, loaded);
  EXPECT_EQ(3, manager.GetFontIndex(loaded));
  EXPECT_EQ(nullptr, manager.AddFontFromBuffer(L"<Fonts name=\"x\"/>"));
  EXPECT_EQ(nullptr, manager.AddFontFromBuffer(nullptr));
  // A font without a face can be listed. It follows the indexes 0 to 3 and so gets 4.
  EXPECT_EQ(4, manager.AddFont(new CKivFont));
  EXPECT_EQ(-1, manager.AddFont(static_cast<CKivFont*>(nullptr)));

  EXPECT_EQ(loaded, manager.GetFont(3));
  // An index outside the list gives the default font and not null; with five fonts, 5 is the first
  // such index.
  EXPECT_EQ(manager.GetDefaultFont(), manager.GetFont(5));
  EXPECT_EQ(manager.GetDefaultFont(), manager.GetFont(-1));

  EXPECT_TRUE(manager.RemoveFont(named));
  // Removing index 2 moves the later fonts down by one, so the loaded font goes from 3 to 2.
  EXPECT_EQ(loaded, manager.GetFont(2));
  EXPECT_FALSE(manager.RemoveFont(named));
  // Four fonts are left, so 3 is the last valid index.
  EXPECT_FALSE(manager.RemoveFontAt(4));
  EXPECT_TRUE(manager.RemoveFontAt(0));
  EXPECT_EQ(-1, manager.GetFontIndex(nullptr));
}

TEST(ResourceFonts, BulkRemovalLeavesFontsOfAFontSet) {
  // The font lives on the stack and is declared before the manager, so it outlives it. A removal
  // that deleted it would free memory that never came from new.
  CKivFont member;
  member.SetFontSet(&member);
  member.SetAliasName(L"member");
  CResourceManager manager;
  manager.AddFont(L"Arial", 9, false, false, false);
  manager.AddFont(&member);
  manager.AddFont(L"Tahoma", 9, false, false, false);
  manager.RemoveAllFonts();
  // The list is empty now, so even index 0 falls back on the default font.
  EXPECT_EQ(manager.GetDefaultFont(), manager.GetFont(0));
  EXPECT_TRUE(member.IsFontAliasName(L"member"));

  // ReleaseResources removes the fonts the same way and drops the default font.
  manager.AddFont(&member);
  manager.GetDefaultFont();
  manager.ReleaseResources();
  EXPECT_EQ(nullptr, manager.GetFont(L"member", nullptr, false));
  EXPECT_TRUE(member.IsFontAliasName(L"member"));
}

}  // namespace
