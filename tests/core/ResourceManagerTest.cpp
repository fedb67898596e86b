/*
 * Pins down how a CResourceManager turns resource names into paths, which source it picks, and how
 * it loads, creates and copies files. The fixture saves the static application root and instance
 * handle before a test and puts them back after it, because path lookups read both. Many tests
 * link managers into a parent chain and then switch the fallback off, to tell a manager's own
 * answer from an inherited one. The lifetime tests end managers in a chosen order to check that
 * links are cut from both sides. Loaders hand out buffers that the test must release with
 * delete[].
 */
#include <gtest/gtest.h>

#include "kivlib/core/KivFont.h"
#include "kivlib/core/ResourceManager.h"
#include "ResourceTestSupport.h"

#include <cstring>
#include <new>
#include <string>

namespace {

using KivLib::CKivString;
using KivLib::CResourceManager;
using kivtest::ScratchFolder;

// Makes a std::wstring so that EXPECT_EQ compares characters rather than pointers. GetData must
// not return null, even for an empty text, since std::wstring cannot be built from null.
std::wstring Str(const CKivString& text) { return text.GetData(); }

// Ends a manager made with new and gives its memory back to the heap, as delete would.
void Free(CResourceManager* manager) {
  // The destructor has to run while the block is still allocated. Unlike delete, this pair does
  // not accept a null manager.
  manager->~CResourceManager();
  ::operator delete(manager);
}

// The application-wide statics are shared by every test; each test leaves them as it found them.
class ResourceManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    savedPath_ = CResourceManager::GetApplicationResourcePath();
    savedInstance_ = CResourceManager::GetInstance();
  }
  void TearDown() override {
    // Written straight into the static so that the value returns exactly as it was read. The
    // setter would add a separator to a root without one, turning C:\skin into C:\skin\.
    CResourceManager::m_strAppResPath = savedPath_;
    CResourceManager::SetInstance(savedInstance_);
  }

 private:
  CKivString savedPath_;
  HINSTANCE savedInstance_ = nullptr;
};

TEST_F(ResourceManagerTest, ComposesFullPathsUnderTheApplicationRoot) {
  CResourceManager::SetApplicationResourcePath(L"C:\\app\\skin\\");
  CResourceManager manager;
  struct Case {
    const wchar_t* name;
    const wchar_t* expected;
  } cases[] = {
      {L"images/a.png", L"C:\\app\\skin\\images/a.png"},
      {L"/images/a.png", L"C:\\app\\skin\\/images/a.png"},
      {L"\\images\\a.png", L"C:\\app\\skin\\\\images\\a.png"},
      {L"D:\\x.png", L"D:\\x.png"},
      {L"http://h/x.png", L"http://h/x.png"},
      {L"https://h/x", L"C:\\app\\skin\\https://h/x"},
      {L"@btn", L""},
      {L"@btn:hot", L""},
      {L"", L""},
      {L"Main.KIV", L"C:\\app\\skin\\Main.KIV"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, Str(manager.GetResourceFilePath(c.name))) << c.name;
  EXPECT_EQ(L"", Str(manager.GetResourceFilePath(nullptr)));
}

TEST_F(ResourceManagerTest, ApplicationRootGetsTheSeparatorOfItsKind) {
  struct Case {
    const wchar_t* path;
    const wchar_t* stored;
  } cases[] = {
      {L"http://h/skin", L"http://h/skin/"}, {L"C:\\skin", L"C:\\skin\\"}, {L"C:\\skin/", L"C:\\skin/"},
      {L"C:\\skin\\", L"C:\\skin\\"},        {L"abcd", L"abcd\\"},         {L"", L""},
  };
  for (const Case& c : cases) {
    CResourceManager::SetApplicationResourcePath(c.path);
    EXPECT_EQ(c.stored, Str(CResourceManager::GetApplicationResourcePath())) << c.path;
  }
}

TEST_F(ResourceManagerTest, OwnResourcePathIsMadeAbsoluteUnlessItHasADrive) {
  CResourceManager::SetApplicationResourcePath(L"C:\\app\\");
  CResourceManager manager;
  manager.SetResourcePath(L"sub\\");
  EXPECT_EQ(L"C:\\app\\sub\\", Str(manager.GetResourcePath()));
  EXPECT_EQ(L"C:\\app\\sub\\a.png", Str(manager.GetResourceFilePath(L"a.png")));
  // A leading separator still means the application root, not the manager's own folder.
  EXPECT_EQ(L"C:\\app\\/a.png", Str(manager.GetResourceFilePath(L"/a.png")));
  // The separator added here is a forward slash, unlike the backslash that the application root
  // gets, so the stored path mixes both kinds.
  manager.SetResourcePath(L"sub");
  EXPECT_EQ(L"C:\\app\\sub/", Str(manager.GetResourcePath()));
  manager.SetResourcePath(L"D:\\res\\");
  EXPECT_EQ(L"D:\\res\\", Str(manager.GetResourcePath()));
  // A manager with a path of its own reports that path as its root too, not the application-wide
  // one.
  EXPECT_EQ(L"D:\\res\\", Str(manager.GetResourceRootPath()));
  // An empty path clears the manager's own setting, and the application root answers again.
  manager.SetResourcePath(L"");
  EXPECT_EQ(L"C:\\app\\", Str(manager.GetResourcePath()));
}

TEST_F(ResourceManagerTest, SkinPathFollowsOwnParentOrResourcePath) {
  CResourceManager::SetApplicationResourcePath(L"C:\\app\\");
  CResourceManager parent;
  parent.SetSkinPath(L"green");
  CResourceManager child;
  child.SetParentManager(&parent);
  child.SetResourcePath(L"D:\\res\\");

  EXPECT_EQ(L"C:\\app\\green/", Str(parent.GetSkinPath(true)));
  EXPECT_EQ(L"green/", Str(parent.GetSkinPath(false)));
  EXPECT_EQ(L"C:\\app\\green/", Str(child.GetSkinPath(true)));
  // Without the parent, the full form falls back on the child's resource path, while the short
  // form is empty because no skin was set.
  child.EnableParentResource(false);
  EXPECT_EQ(L"D:\\res\\", Str(child.GetSkinPath(true)));
  EXPECT_EQ(L"", Str(child.GetSkinPath(false)));
  child.SetSkinPath(L"E:\\skins\\white\\");
  EXPECT_EQ(L"E:\\skins\\white\\", Str(child.GetSkinPath(true)));

  // With no skin, no parent and no resource path of its own the answer is empty, although an
  // application root is set: the skin path does not fall back on that root.
  CResourceManager orphan;
  EXPECT_EQ(L"", Str(orphan.GetSkinPath(true)));
}

TEST_F(ResourceManagerTest, ResolvesParentStepsFromTheLeft) {
  struct Case {
    const wchar_t* path;
    const wchar_t* resolved;
  } cases[] = {
      {L"C:\\a\\b\\..\\c\\", L"C:\\a\\c\\"}, {L"C:\\a\\b\\..\\..\\c\\", L"C:\\c\\"},
      {L"C:\\a\\b\\c\\..\\", L"C:\\a\\b\\"}, {L"C:\\a\\b\\", L"C:\\a\\b\\"},
      {L"C:\\..\\x\\", L"C:\\x\\"},          {L"\\..\\x\\", L"\\..\\x\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.resolved, Str(KivLib::ResourceManagerInspector::ResolveParentSteps(c.path))) << c.path;
  }
}

TEST_F(ResourceManagerTest, InstancePathIsTheProgramFolder) {
  CResourceManager::SetInstance(nullptr);
  EXPECT_EQ(L"", Str(CResourceManager::GetInstanceFile()));
  EXPECT_EQ(L"", Str(CResourceManager::GetInstancePath()));

  // A null module name yields the handle of the running program, so the check below depends on the
  // test program being called test_core.exe.
  CResourceManager::SetInstance(GetModuleHandleW(nullptr));
  const CKivString file = CResourceManager::GetInstanceFile();
  EXPECT_TRUE(file.IsEndWith(L"test_core.exe", true)) << file.GetData();
  const CKivString folder = CResourceManager::GetInstancePath();
  // The + 1 keeps the closing backslash: for C:\t\test_core.exe the last one is at index 4, and
  // Left(5) gives C:\t\.
  EXPECT_EQ(Str(file.Left(file.ReverseFind(L'\\') + 1)), Str(folder));

  // Without an application root the instance folder is the root.
  CResourceManager::SetApplicationResourcePath(L"");
  CResourceManager manager;
  EXPECT_EQ(Str(folder), Str(manager.GetResourceRootPath()));
  EXPECT_EQ(Str(folder) + L"x.kiv", Str(manager.GetResourceFilePath(L"x.kiv")));
}

// The starting chain is c under b, b under a, a under d. A refused link must leave the old parent
// in place. A closed loop would have no top at which a lookup going up the chain could end.
TEST_F(ResourceManagerTest, ParentChainNeverClosesACycle) {
  CResourceManager a, b, c, d;
  b.SetParentManager(&a);
  c.SetParentManager(&b);
  a.SetParentManager(&d);

  c.SetParentManager(&c);
  EXPECT_EQ(&b, c.GetParentManager());
  // c already reaches a by way of b, so this link would close a loop of three; the next attempt,
  // with b, would close one of two.
  a.SetParentManager(&c);
  EXPECT_EQ(&d, a.GetParentManager());
  a.SetParentManager(&b);
  EXPECT_EQ(&d, a.GetParentManager());

  a.SetParentManager(nullptr);
  EXPECT_EQ(nullptr, a.GetParentManager());
  // Allowed now, since a has no parent any more. It also moves c from b straight to a.
  c.SetParentManager(&a);
  EXPECT_EQ(&a, c.GetParentManager());
}

// The fallback is on from the start: the child inherits everything here without a call to enable
// it.
TEST_F(ResourceManagerTest, ChildFallsBackOnParentOnlyWithTheFlag) {
  CResourceManager::SetApplicationResourcePath(L"C:\\app\\");
  // Only the handle is compared in this test, so the program's own module does for a resource DLL.
  const HINSTANCE dll = GetModuleHandleW(nullptr);
  CResourceManager parent;
  parent.SetResourcePath(L"D:\\res\\");
  parent.SetResourceDll(dll);
  parent.SetResourceZip(L"skin.zip", false);
  CResourceManager child;
  child.SetParentManager(&parent);

  EXPECT_EQ(L"D:\\res\\", Str(child.GetResourcePath()));
  EXPECT_EQ(L"D:\\res\\a.png", Str(child.GetResourceFilePath(L"a.png")));
  EXPECT_EQ(dll, child.GetResourceDll());
  EXPECT_STREQ(L"skin.zip", child.GetResourceZipFile());
  // The parent has both a DLL and a zip, and the DLL takes precedence.
  EXPECT_EQ(CResourceManager::RESOURCE_TYPE_DLL, child.GetResourceType());

  child.EnableParentResource(false);
  EXPECT_EQ(L"C:\\app\\", Str(child.GetResourcePath()));
  EXPECT_EQ(nullptr, child.GetResourceDll());
  EXPECT_EQ(nullptr, child.GetResourceZipFile());
  EXPECT_EQ(CResourceManager::RESOURCE_TYPE_FOLDER, child.GetResourceType());
}

// A manager that goes leaves no manager naming it as parent: the lookups that would have gone
// up the chain into it (the default font a label draws with, an image, the resource path) end at
// the manager that is left, which then answers alone.
TEST_F(ResourceManagerTest, AParentThatGoesLeavesItsChildrenWithoutIt) {
  CResourceManager::SetApplicationResourcePath(L"C:\\app\\");
  // Both are made on the heap so that the test decides when they end, while the two children live
  // on until the function returns.
  auto* grandparent = new CResourceManager;
  auto* parent = new CResourceManager;
  parent->SetParentManager(grandparent);
  parent->SetResourcePath(L"D:\\res\\");
  // The size 15 marks this font: the check after the parent has gone uses it to tell the parent's
  // font from the system's.
  ASSERT_TRUE(parent->SetDefaultFont(L"font='Arial' size='15'"));
  ASSERT_NE(nullptr, parent->AddImage(L"bk"));
  CResourceManager child, sibling;
  child.SetParentManager(parent);
  sibling.SetParentManager(parent);
  // Shows that the child really drew on the parent beforehand; otherwise the checks after Free
  // would prove nothing.
  ASSERT_EQ(parent->GetDefaultFont(), child.GetDefaultFont());

  Free(parent);
  // The list holds pointers, so the loop examines the managers themselves and copies none.
  for (CResourceManager* left : {&child, &sibling}) {
    EXPECT_EQ(nullptr, left->GetParentManager());
    EXPECT_EQ(nullptr, left->GetImage(L"bk", true));
    EXPECT_EQ(L"C:\\app\\", Str(left->GetResourcePath()));
    // A font of its own, made from the system's, not the one the parent had.
    KivLib::CKivFont* font = left->GetDefaultFont();
    ASSERT_NE(nullptr, font);
    EXPECT_NE(15, font->GetFontSize());
  }
  // The grandparent forgot the parent that went: going in its turn it writes into no freed block.
  EXPECT_EQ(0, KivLib::ResourceManagerInspector::ChildManagers(*grandparent));
  Free(grandparent);
}

// A child that goes, or that takes another parent, is no longer the parent's to clear: the
// parent's end writes nothing into the child's old memory and leaves the new link alone.
TEST_F(ResourceManagerTest, AParentForgetsChildrenThatWentOrMoved) {
  auto* first = new CResourceManager;
  CResourceManager second, moved;
  moved.SetParentManager(first);
  // Taking a new parent must also strike the child from the first parent's list, or the end of
  // first would clear the link to second.
  moved.SetParentManager(&second);
  // The manager is built in a local array because that memory stays readable after the destructor,
  // so a late write can be seen. alignas is needed since a plain byte array may be placed too
  // loosely for the class.
  alignas(CResourceManager) unsigned char place[sizeof(CResourceManager)];
  auto* gone = new (place) CResourceManager;
  gone->SetParentManager(first);
  gone->~CResourceManager();
  // The pattern has to be laid after the child's destructor and before the parent's end, so that a
  // changed byte can only come from the parent.
  std::memset(place, 0xA5, sizeof place);

  Free(first);
  EXPECT_EQ(&second, moved.GetParentManager());
  // The bytes are unsigned so that 0xA5 compares as 165; as signed char it would read as -91 and
  // never match. ASSERT stops at the first changed byte instead of reporting each one.
  for (unsigned char byte : place) ASSERT_EQ(0xA5, byte) << "the parent wrote into a child that went";
}

TEST_F(ResourceManagerTest, ResourceTypeIsDllThenZipThenFolder) {
  CResourceManager parent;
  CResourceManager child;
  child.SetParentManager(&parent);
  EXPECT_EQ(CResourceManager::RESOURCE_TYPE_FOLDER, child.GetResourceType());
  child.SetResourceZip(L"skin.zip", false);
  EXPECT_EQ(CResourceManager::RESOURCE_TYPE_ZIP, child.GetResourceType());
  // A DLL found through the parent outranks even a zip of the child's own: the kind of source
  // counts before whose it is.
  parent.SetResourceDll(GetModuleHandleW(nullptr));
  EXPECT_EQ(CResourceManager::RESOURCE_TYPE_DLL, child.GetResourceType());
  child.EnableParentResource(false);
  EXPECT_EQ(CResourceManager::RESOURCE_TYPE_ZIP, child.GetResourceType());
  child.SetResourceDll(GetModuleHandleW(nullptr));
  EXPECT_EQ(CResourceManager::RESOURCE_TYPE_DLL, child.GetResourceType());
}

TEST_F(ResourceManagerTest, LocalManagerOwnerIsRecognised) {
  CResourceManager manager;
  // The cast only provides a distinct address. There is no panel behind it, so nothing may be
  // called or read through this pointer.
  auto* panel = reinterpret_cast<KivLib::CPanelUI*>(&manager);
  EXPECT_FALSE(manager.IsLocalManager());
  // Null is not recognised as owner even while no owner is set, so comparing it with the stored
  // pointer alone would not be enough.
  EXPECT_FALSE(manager.IsLocalManagerOwner(nullptr));
  manager.SetLocalManagerOwner(panel);
  EXPECT_TRUE(manager.IsLocalManager());
  EXPECT_TRUE(manager.IsLocalManagerOwner(panel));
  EXPECT_FALSE(manager.IsLocalManagerOwner(nullptr));
  EXPECT_EQ(panel, manager.GetLocalManagerOwner());
}

// The reported size leaves out the two zero bytes, so the ten-byte file reports 10 while data[10]
// and data[11] may still be read. Two are enough to end the contents as narrow or as wide text.
TEST_F(ResourceManagerTest, FolderLoaderAppendsTwoZeroBytes) {
  ScratchFolder folder;
  ASSERT_TRUE(kivtest::WriteBytes(folder / L"ten.bin", "ABCDEFGHIJ"));
  ASSERT_TRUE(kivtest::WriteBytes(folder / L"empty.bin", ""));
  CResourceManager manager;
  manager.SetResourcePath(folder.Path().c_str());

  BYTE* data = nullptr;
  DWORD size = 0;
  // The case differs from the file on disk on purpose; Windows file names match regardless of it.
  ASSERT_TRUE(manager.LoadFileFromDir(L"Ten.BIN", data, size));
  EXPECT_EQ(10u, size);
  EXPECT_EQ(0, memcmp(data, "ABCDEFGHIJ", 10));
  EXPECT_EQ(0, data[10]);
  EXPECT_EQ(0, data[11]);
  delete[] data;

  // An empty file counts as a failure, just like a missing one. A failed load leaves the pointer
  // null, so there is nothing to release.
  for (const wchar_t* name : {L"empty.bin", L"missing.bin", L"", L"@img"}) {
    data = nullptr;
    EXPECT_FALSE(manager.LoadFileFromDir(name, data, size)) << name;
    EXPECT_EQ(nullptr, data);
  }
  EXPECT_FALSE(manager.LoadFileFromDir(nullptr, data, size));
}

TEST_F(ResourceManagerTest, DllLoaderReadsTheProgramAndAResourceDll) {
  CResourceManager manager;
  BYTE* data = nullptr;
  DWORD size = 0;
  // No resource DLL is set here or on a parent, so the data comes from the program's own
  // resources.
  ASSERT_TRUE(manager.LoadFileFromDLL(L"TENBYTES", L"KIVDATA", data, size));
  EXPECT_EQ(10u, size);
  EXPECT_EQ(0, memcmp(data, "0123456789", 10));
  EXPECT_EQ(0, data[10]);
  delete[] data;

  data = nullptr;
  EXPECT_FALSE(manager.LoadFileFromDLL(L"MISSING", L"KIVDATA", data, size));
  EXPECT_FALSE(manager.LoadFileFromDLL(nullptr, L"KIVDATA", data, size));
  EXPECT_FALSE(manager.LoadFileFromDLL(L"TENBYTES", nullptr, data, size));
  EXPECT_EQ(nullptr, data);

  // The instance must be set first, because the DLL's path is built from its folder:
  // kivrestest.dll has to lie beside the test program.
  CResourceManager::SetInstance(GetModuleHandleW(nullptr));
  const CKivString dllPath = CResourceManager::GetInstancePath() + L"kivrestest.dll";
  HMODULE dll = LoadLibraryW(dllPath);
  ASSERT_NE(nullptr, dll) << dllPath.GetData();
  CResourceManager parent;
  parent.SetResourceDll(dll);
  manager.SetParentManager(&parent);
  ASSERT_TRUE(manager.LoadFileFromDLL(L"dlltext", L"KIVDATA", data, size));
  EXPECT_EQ(std::string("from the dll"), std::string(reinterpret_cast<char*>(data), size));
  EXPECT_EQ(0, data[size]);
  delete[] data;
  // The DLL now answers for the manager, so the program's own resources are out of reach.
  EXPECT_FALSE(manager.LoadFileFromDLL(L"TENBYTES", L"KIVDATA", data, size));
  // The link is cut before the module is unloaded, so the manager can no longer reach a handle
  // that is about to go.
  manager.SetParentManager(nullptr);
  FreeLibrary(dll);
}

TEST_F(ResourceManagerTest, CreateFilePathMakesEveryMissingFolder) {
  ScratchFolder folder;
  const std::wstring deep = folder / L"one\\two\\three";
  EXPECT_TRUE(CResourceManager::CreateFilePath(deep.c_str()));
  EXPECT_TRUE(kivtest::PathExists(deep));
  // Folders that already exist count as success, so callers may repeat the call. The same holds
  // for a bare drive root, where there is nothing to make.
  EXPECT_TRUE(CResourceManager::CreateFilePath(deep.c_str()));
  EXPECT_TRUE(CResourceManager::CreateFilePath((folder / L"four\\five\\").c_str()));
  EXPECT_TRUE(kivtest::PathExists(folder / L"four\\five"));
  EXPECT_TRUE(CResourceManager::CreateFilePath(L"C:\\"));
  EXPECT_FALSE(CResourceManager::CreateFilePath(L""));
  EXPECT_FALSE(CResourceManager::CreateFilePath(nullptr));
  // A file in the way is not a folder.
  ASSERT_TRUE(kivtest::WriteBytes(folder / L"file", "x"));
  EXPECT_FALSE(CResourceManager::CreateFilePath((folder / L"file\\below").c_str()));
}

TEST_F(ResourceManagerTest, CopyFileCreatesTheTargetFolderAndHonoursOverwrite) {
  ScratchFolder folder;
  const std::wstring source = folder / L"source.txt";
  ASSERT_TRUE(kivtest::WriteBytes(source, "new"));

  // Forward and doubled slashes in the target are accepted and lead to the same file as single
  // backslashes; folders a and b are made on the way.
  std::wstring forward = folder.Path() + L"a/b//c.txt";
  EXPECT_TRUE(CResourceManager::CopyFileW(source.c_str(), forward.c_str(), false));
  EXPECT_EQ("new", kivtest::ReadBytes(folder / L"a\\b\\c.txt"));

  const std::wstring target = folder / L"x\\y\\t.txt";
  ASSERT_TRUE(CResourceManager::CreateFilePath((folder / L"x\\y").c_str()));
  ASSERT_TRUE(kivtest::WriteBytes(target, "old"));
  // A refused overwrite returns false and must leave the old contents alone, hence the read that
  // follows.
  EXPECT_FALSE(CResourceManager::CopyFileW(source.c_str(), target.c_str(), false));
  EXPECT_EQ("old", kivtest::ReadBytes(target));
  EXPECT_TRUE(CResourceManager::CopyFileW(source.c_str(), target.c_str(), true));
  EXPECT_EQ("new", kivtest::ReadBytes(target));

  // A target that names no folder is refused, with or without a leading backslash, even when
  // overwriting is allowed.
  EXPECT_FALSE(CResourceManager::CopyFileW(source.c_str(), L"plain.txt", true));
  EXPECT_FALSE(CResourceManager::CopyFileW(source.c_str(), L"\\plain.txt", true));
  EXPECT_FALSE(CResourceManager::CopyFileW((folder / L"missing").c_str(), target.c_str(), true));
}

}  // namespace
