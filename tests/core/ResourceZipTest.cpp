/*
 * Checks how a resource manager reads, keeps open and unpacks ZIP archives, using archives built
 * afresh in a scratch folder. The fixture notes how many ZIP handles are open before a test and
 * demands the same number afterwards, so a test must close the raw handles it opens, while
 * managers close theirs when they go out of scope. Loads through a manager return a new[] buffer
 * that the test deletes; the static functions work on a raw handle, a path or a memory block.
 * Damaged archives are made by writing a sound one and then patching its bytes.
 */
#include <gtest/gtest.h>

#include "kivlib/core/ResourceManager.h"
#include "ResourceTestSupport.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// Every nothrow array new of this program comes here, so that a test can see the largest block
// the ZIP readers ask for; blocks come from malloc, as the library's own allocator takes them.
std::atomic<size_t> g_largestArrayRequest{0};

void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  size_t seen = g_largestArrayRequest.load();
  // A failed exchange reloads `seen` with the current maximum, so the loop ends once this size is
  // stored or a larger one is already there. If 500 is stored and two threads ask for 700 and 900,
  // the result is 900 whichever goes first.
  while (size > seen && !g_largestArrayRequest.compare_exchange_weak(seen, size)) {
  }
  // malloc(0) may return null, which a caller of the nothrow form would take for lack of memory,
  // so an empty request still gets one byte.
  return malloc(size ? size : 1);
}

namespace {

using KivLib::CKivString;
using KivLib::CResourceManager;
using kivtest::ScratchFolder;
using kivtest::ZipItem;

const char kPassword[] = "qorvatenp";
const std::string kPng = "PNG bytes of a.png, long enough to be worth deflating, deflating, deflating.";
const std::string kLayout = "<VerOzo><Panel/></VerOzo>";

// The count takes no manager as argument, so tests compare it with `baseline_` and not with zero.
int OpenZips() { return KivLib::ResourceManagerInspector::OpenZipHandles(); }

// The length comes from `size` and not from a terminator, so zero bytes inside an item are
// compared too and the buffer need not end in one.
std::string Bytes(const BYTE* data, DWORD size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Google Test builds a new fixture for each test, so a test may delete or overwrite these archives
// without touching its neighbours.
class ResourceZipTest : public testing::Test {
 protected:
  void SetUp() override {
    baseline_ = OpenZips();
    plain_ = folder_ / L"plain.zip";
    locked_ = folder_ / L"locked.zip";
    // The order here fixes the item indexes: images/a.png is 0, main.kiv is 1 and empty.txt is 2.
    // Tests further down use these numbers and the count of 3 directly, so a new item belongs at
    // the end and changes the count.
    ASSERT_TRUE(
        kivtest::WriteZip(plain_, {{"images/a.png", kPng}, {"main.kiv", kLayout}, {"empty.txt", ""}}));
    // The fields after the content are the password, the UTF-8 name flag and the compression
    // method, where 0 means stored. Protected items come both deflated and stored, so decryption
    // is tested with and without inflating behind it.
    ASSERT_TRUE(kivtest::WriteZip(locked_, {{"images/a.png", kPng, kPassword},
                                            {"main.kiv", kLayout, kPassword, false, Z_DEFLATED},
                                            {"stored.txt", "stored as it is", kPassword, false, 0}}));
  }
  // This runs after the locals of the test body are gone, so it also checks that a manager's
  // destructor closes its archives. An ASSERT that leaves a test early can skip a CloseZipHandle
  // and then shows up here as a second failure.
  void TearDown() override { EXPECT_EQ(baseline_, OpenZips()) << "an archive was left open"; }

  ScratchFolder folder_;
  std::wstring plain_;
  std::wstring locked_;
  int baseline_ = 0;
};

TEST_F(ResourceZipTest, KeptArchiveFindsItemsIgnoringCaseAndTheirExactBytes) {
  {
    CResourceManager manager;
    // With `true` the archive is opened at once and stays open, which is why the handle count
    // rises by one before anything is read.
    manager.SetResourceZip(plain_.c_str(), true);
    ASSERT_NE(nullptr, manager.GetResourceZipHandle());
    EXPECT_EQ(baseline_ + 1, OpenZips());
    EXPECT_EQ(CResourceManager::RESOURCE_TYPE_ZIP, manager.GetResourceType());

    BYTE* data = nullptr;
    DWORD size = 0;
    ASSERT_TRUE(manager.LoadFileFromZip(L"Images\\A.PNG", data, size));
    EXPECT_EQ(kPng, Bytes(data, size));
    delete[] data;

    // The static lookup accepts backslashes but compares case exactly, unlike LoadFileFromZip
    // above. The odd start value 99 shows that a miss sets the size to 0.
    DWORD itemSize = 99;
    EXPECT_EQ(-1,
              CResourceManager::GetZipItemIndex(manager.GetResourceZipHandle(), L"Images\\A.PNG", &itemSize));
    EXPECT_EQ(0u, itemSize);
    EXPECT_EQ(0,
              CResourceManager::GetZipItemIndex(manager.GetResourceZipHandle(), L"images\\a.png", &itemSize));
    EXPECT_EQ(kPng.size(), itemSize);

    // An item of zero bytes gives the same answer as a missing one, so a caller cannot tell the
    // two apart by this result.
    for (const wchar_t* name : {L"empty.txt", L"missing.png"}) {
      data = nullptr;
      EXPECT_FALSE(manager.LoadFileFromZip(name, data, size)) << name;
      EXPECT_EQ(nullptr, data);
    }
    EXPECT_FALSE(manager.LoadFileFromZip(nullptr, data, size));
  }
  // The inner scope has ended, so the manager's destructor has closed the kept archive by now.
  EXPECT_EQ(baseline_, OpenZips());
}

TEST_F(ResourceZipTest, PasswordOnlyOpensThroughThePerCallLoad) {
  CResourceManager manager;
  // With `false` only the name is kept. Each load opens the archive, reads with the password
  // setting and closes it again, so the handle count is back at the baseline right after the load.
  manager.SetResourceZip(locked_.c_str(), false);
  BYTE* data = nullptr;
  DWORD size = 0;
  ASSERT_TRUE(manager.LoadFileFromZip(L"main.kiv", data, size));
  EXPECT_EQ(kLayout, Bytes(data, size));
  delete[] data;
  EXPECT_EQ(baseline_, OpenZips());

  ASSERT_TRUE(manager.LoadFileFromZip(L"stored.txt", data, size));
  EXPECT_EQ("stored as it is", Bytes(data, size));
  delete[] data;

  // An archive locked with a password other than the current setting must fail to load, not return
  // undecrypted bytes.
  const std::wstring other = folder_ / L"other.zip";
  ASSERT_TRUE(kivtest::WriteZip(other, {{"main.kiv", kLayout, "another password"}}));
  manager.SetResourceZip(other.c_str(), false);
  EXPECT_FALSE(manager.LoadFileFromZip(L"main.kiv", data, size));

  // Unprotected items read the same way through the per-call open.
  manager.SetResourceZip(plain_.c_str(), false);
  ASSERT_TRUE(manager.LoadFileFromZip(L"IMAGES/a.png", data, size));
  EXPECT_EQ(kPng, Bytes(data, size));
  delete[] data;

  // A kept archive still opens when its items are protected, because the ZIP directory itself is
  // readable. Reading an item then fails, as the password is not applied on this route, nor when
  // UnzipFile takes the same handle for item 1, main.kiv.
  manager.SetResourceZip(locked_.c_str(), true);
  ASSERT_NE(nullptr, manager.GetResourceZipHandle());
  data = nullptr;
  EXPECT_FALSE(manager.LoadFileFromZip(L"main.kiv", data, size));
  EXPECT_EQ(nullptr, data);
  EXPECT_FALSE(
      CResourceManager::UnzipFile(manager.GetResourceZipHandle(), 1, (folder_ / L"out.kiv").c_str()));
  // The images archive does not use the password even when it is opened per call, so `false` here
  // does not help as it does for the resource archive.
  manager.SetImagesZip(locked_.c_str(), false);
  EXPECT_FALSE(manager.LoadFileFromImageZip(L"main.kiv", data, size));
}

// The password is a static setting shared by the managers of the process. It is looked up at load
// time: this manager is given its archive before the password changes, and its next load already
// uses the new one.
TEST_F(ResourceZipTest, ThePasswordIsASettingWithTheShippedDefault) {
  const std::wstring other = folder_ / L"other.zip";
  ASSERT_TRUE(kivtest::WriteZip(other, {{"main.kiv", kLayout, "another password"}}));
  CResourceManager manager;
  manager.SetResourceZip(other.c_str(), false);
  BYTE* data = nullptr;
  DWORD size = 0;
  // A null password and one of 128 characters are both refused by the return value.
  EXPECT_FALSE(CResourceManager::SetResourceZipPassword(nullptr));
  EXPECT_FALSE(CResourceManager::SetResourceZipPassword(std::string(128, 'x').c_str()));
  ASSERT_TRUE(CResourceManager::SetResourceZipPassword("another password"));
  ASSERT_TRUE(manager.LoadFileFromZip(L"main.kiv", data, size));
  EXPECT_EQ(kLayout, Bytes(data, size));
  delete[] data;
  // Putting the default back matters beyond this test, since the setting outlives the manager and
  // another test in the same process would otherwise fail on the protected archive.
  ASSERT_TRUE(CResourceManager::SetResourceZipPassword(kPassword));
  EXPECT_FALSE(manager.LoadFileFromZip(L"main.kiv", data, size));
  manager.SetResourceZip(locked_.c_str(), false);
  ASSERT_TRUE(manager.LoadFileFromZip(L"main.kiv", data, size));
  delete[] data;
}

TEST_F(ResourceZipTest, PerCallLoadLeavesNothingOpen) {
  CResourceManager::SetApplicationResourcePath(L"");
  CResourceManager manager;
  manager.SetResourcePath(folder_.Path().c_str());
  // A relative archive name is looked up under the resource path, so this finds the plain.zip
  // written by SetUp.
  manager.SetResourceZip(L"plain.zip", false);
  EXPECT_FALSE(manager.IsCachedResourceZip());
  BYTE* data = nullptr;
  DWORD size = 0;
  // The archive opens but the item is not in it, so this covers the failure path that has to close
  // what the load has just opened.
  EXPECT_FALSE(manager.LoadFileFromZip(L"missing.png", data, size));
  EXPECT_EQ(baseline_, OpenZips());
  ASSERT_TRUE(manager.LoadFileFromZip(L"main.kiv", data, size));
  delete[] data;
  EXPECT_EQ(baseline_, OpenZips());

  // Naming an archive that does not exist is not noticed here in per-call mode; the failure
  // appears only at the load.
  manager.SetResourceZip(L"nothing-here.zip", false);
  EXPECT_FALSE(manager.LoadFileFromZip(L"main.kiv", data, size));
  EXPECT_EQ(baseline_, OpenZips());
}

TEST_F(ResourceZipTest, SettingTheSameNameKeepsOrClosesTheHandle) {
  CResourceManager manager;
  manager.SetResourceZip(plain_.c_str(), true);
  void* first = manager.GetResourceZipHandle();
  ASSERT_NE(nullptr, first);
  // The same name with the same flag keeps the existing handle, so a pointer fetched earlier stays
  // valid and no second handle is opened.
  manager.SetResourceZip(plain_.c_str(), true);
  EXPECT_EQ(first, manager.GetResourceZipHandle());
  EXPECT_EQ(baseline_ + 1, OpenZips());

  // The same name with `false` closes the handle but keeps the name, so later loads switch to
  // opening the archive per call.
  manager.SetResourceZip(plain_.c_str(), false);
  EXPECT_EQ(nullptr, manager.GetResourceZipHandle());
  EXPECT_FALSE(manager.IsCachedResourceZip());
  EXPECT_STREQ(plain_.c_str(), manager.GetResourceZipFile());
  EXPECT_EQ(baseline_, OpenZips());

  // The resource archive and the images archive do not share a handle even for the same file,
  // hence two more than the baseline.
  manager.SetResourceZip(plain_.c_str(), true);
  manager.SetImagesZip(plain_.c_str(), true);
  EXPECT_EQ(baseline_ + 2, OpenZips());
  // A release closes both handles and forgets both names.
  manager.ReleaseResources();
  EXPECT_EQ(baseline_, OpenZips());
  EXPECT_EQ(nullptr, manager.GetResourceZipHandle());
  EXPECT_EQ(nullptr, manager.GetImagesZipHandle());
  EXPECT_EQ(nullptr, manager.GetResourceZipFile());
  // The flags outlive the release.
  EXPECT_TRUE(manager.IsCachedResourceZip());
  EXPECT_TRUE(manager.IsCachedImagesZip());

  // The manager can be used again after a release. A null name then clears the name and the flag
  // as well, even though `true` is passed.
  manager.SetResourceZip(plain_.c_str(), true);
  manager.SetResourceZip(nullptr, true);
  EXPECT_EQ(nullptr, manager.GetResourceZipFile());
  EXPECT_FALSE(manager.IsCachedResourceZip());
  EXPECT_EQ(baseline_, OpenZips());
}

// The file is deleted first, so only the memory block can supply the data. `block` is declared
// before the manager and therefore outlives it.
TEST_F(ResourceZipTest, MemoryArchiveLoadsWithoutAFile) {
  std::string block = kivtest::ReadBytes(plain_);
  ASSERT_TRUE(DeleteFileW(plain_.c_str()));
  CResourceManager manager;
  manager.SetResourceZip(block.data(), static_cast<DWORD>(block.size()));
  // A memory archive has no path, so this fixed word is reported as its name; code that treats the
  // name as a file must expect it.
  EXPECT_STREQ(L"membuffer", manager.GetResourceZipFile());
  EXPECT_TRUE(manager.IsCachedResourceZip());
  BYTE* data = nullptr;
  DWORD size = 0;
  ASSERT_TRUE(manager.LoadFileFromZip(L"main.kiv", data, size));
  EXPECT_EQ(kLayout, Bytes(data, size));
  delete[] data;

  // Bytes that are no archive give a null handle, yet the cached flag is still set. The flag says
  // how the archive was set, not that it opened.
  std::string garbage(100, 'x');
  manager.SetImagesZip(garbage.data(), static_cast<DWORD>(garbage.size()));
  EXPECT_EQ(nullptr, manager.GetImagesZipHandle());
  EXPECT_TRUE(manager.IsCachedImagesZip());
  EXPECT_EQ(nullptr, CResourceManager::GetZipHandleFromBuffer(nullptr, 10));
  EXPECT_EQ(nullptr, CResourceManager::GetZipHandleFromBuffer(block.data(), 0));
}

TEST_F(ResourceZipTest, ChildReadsThroughTheParentsKeptArchive) {
  CResourceManager parent;
  parent.SetResourceZip(plain_.c_str(), true);
  CResourceManager child;
  child.SetParentManager(&parent);
  // The pointers themselves are compared: a child without an archive of its own returns its
  // parent's name and handle, not copies. The parent is declared first, so the child is destroyed
  // before it.
  EXPECT_EQ(parent.GetResourceZipFile(), child.GetResourceZipFile());
  EXPECT_EQ(parent.GetResourceZipHandle(), child.GetResourceZipHandle());
  EXPECT_TRUE(child.IsCachedResourceZip());

  // A kept archive that failed to open leaves the child on its parent's handle.
  child.SetResourceZip((folder_ / L"missing.zip").c_str(), true);
  EXPECT_TRUE(child.IsCachedResourceZip());
  EXPECT_EQ(parent.GetResourceZipHandle(), child.GetResourceZipHandle());
  BYTE* data = nullptr;
  DWORD size = 0;
  ASSERT_TRUE(child.LoadFileFromZip(L"main.kiv", data, size));
  EXPECT_EQ(kLayout, Bytes(data, size));
  delete[] data;

  // With the fallback off, the child has only its own archive, which never opened, so the handle
  // is null and the load fails.
  child.EnableParentResource(false);
  EXPECT_EQ(nullptr, child.GetResourceZipHandle());
  EXPECT_FALSE(child.LoadFileFromZip(L"main.kiv", data, size));
  child.SetResourceZip(nullptr, false);
  EXPECT_EQ(nullptr, child.GetResourceZipFile());
  EXPECT_FALSE(child.IsCachedResourceZip());
}

TEST_F(ResourceZipTest, ImagesArchiveAppendsOneZeroByteAndFallsBackOnTheParent) {
  CResourceManager parent;
  parent.SetImagesZip(plain_.c_str(), false);
  CResourceManager child;
  child.SetParentManager(&parent);
  BYTE* data = nullptr;
  DWORD size = 0;
  for (CResourceManager* manager : {&parent, &child}) {
    ASSERT_TRUE(manager->LoadFileFromImageZip(L"images\\A.png", data, size));
    EXPECT_EQ(kPng, Bytes(data, size));
    // The image load puts a zero byte behind the data and leaves it out of `size`, so index `size`
    // may be read here. For the 25 bytes of main.kiv the zero is at index 25.
    EXPECT_EQ(0, data[size]);
    delete[] data;
  }
  EXPECT_EQ(baseline_, OpenZips());
  // The child's load worked through its parent, yet its own images name stays null. This differs
  // from GetResourceZipFile, which returns the parent's name.
  EXPECT_EQ(nullptr, child.GetImagesZipFile());
  child.EnableParentResource(false);
  EXPECT_FALSE(child.LoadFileFromImageZip(L"images/a.png", data, size));

  parent.SetImagesZip(plain_.c_str(), true);
  ASSERT_TRUE(parent.LoadFileFromImageZip(L"main.kiv", data, size));
  EXPECT_EQ(kLayout, Bytes(data, size));
  delete[] data;
  // The appended zero byte does not turn an empty item into a success.
  EXPECT_FALSE(parent.LoadFileFromImageZip(L"empty.txt", data, size));
}

TEST_F(ResourceZipTest, ItemNamesFollowTheirUtf8Flag) {
  const std::wstring path = folder_ / L"names.zip";
  const wchar_t wideName[] = L"\x56fe\x7247/a.png";  // 图片/a.png
  char utf8[64];
  char ansi[64];
  // The length -1 converts up to and including the terminator, so both buffers can be used as C
  // strings.
  WideCharToMultiByte(CP_UTF8, 0, wideName, -1, utf8, sizeof(utf8), nullptr, nullptr);
  WideCharToMultiByte(CP_ACP, 0, wideName, -1, ansi, sizeof(ansi), nullptr, nullptr);
  // Both items carry the same name in different encodings. Item 0 has the UTF-8 flag set; item 1
  // is in the system's ANSI code page without the flag.
  ASSERT_TRUE(kivtest::WriteZip(path, {{utf8, "u", nullptr, true}, {ansi, "a"}}));
  void* zip = CResourceManager::GetZipHandleFromFile(path.c_str());
  ASSERT_NE(nullptr, zip);
  EXPECT_EQ(2, CResourceManager::GetZipItemCount(zip));
  DWORD size = 0;
  EXPECT_EQ(std::wstring(wideName), CResourceManager::GetZipItemName(zip, 0, &size).GetData());
  EXPECT_EQ(1u, size);
  // Other code pages may lack these two characters, and the conversion would already have replaced
  // them, so item 1 is compared only under code page 936.
  if (GetACP() == 936) {
    EXPECT_EQ(std::wstring(wideName), CResourceManager::GetZipItemName(zip, 1).GetData());
  }
  // Where both names decode to the same text, the lower index wins.
  EXPECT_EQ(0, CResourceManager::GetZipItemIndex(zip, wideName));
  CResourceManager::CloseZipHandle(zip);
}

TEST_F(ResourceZipTest, NullHandlesAndBadArchivesAnswerTheirFailureValues) {
  char buffer[8];
  // The value 7 must survive the next calls: with a null handle the size is left untouched,
  // whereas a failed lookup in an open archive sets it to 0.
  DWORD size = 7;
  EXPECT_EQ(-1, CResourceManager::GetZipItemCount(nullptr));
  EXPECT_EQ(-1, CResourceManager::GetZipItemIndex(nullptr, L"a", &size));
  EXPECT_EQ(L"", std::wstring(CResourceManager::GetZipItemName(nullptr, 0, &size).GetData()));
  EXPECT_EQ(7u, size);
  EXPECT_EQ(0u, CResourceManager::GetZipItemUnCompressSize(nullptr, 0));
  EXPECT_FALSE(CResourceManager::SetUnzipBasePath(nullptr, L"C:\\"));
  EXPECT_FALSE(CResourceManager::UnzipFile(nullptr, 0, L"x"));
  EXPECT_FALSE(CResourceManager::UnzipFile(nullptr, 0, buffer, sizeof(buffer)));
  CResourceManager::CloseZipHandle(nullptr);

  EXPECT_EQ(nullptr, CResourceManager::GetZipHandleFromFile(L""));
  EXPECT_EQ(nullptr, CResourceManager::GetZipHandleFromFile((folder_ / L"missing.zip").c_str()));
  ASSERT_TRUE(kivtest::WriteBytes(folder_ / L"text.zip", "not an archive at all"));
  EXPECT_EQ(nullptr, CResourceManager::GetZipHandleFromFile((folder_ / L"text.zip").c_str()));
  // The result -1 means the extraction could not start, here for want of an archive or a usable
  // argument. Items that fail during a run give -2 instead, as the tests below show.
  EXPECT_EQ(-1,
            CResourceManager::UnzipFileToPath((folder_ / L"missing.zip").c_str(), folder_.Path().c_str()));
  EXPECT_EQ(-1, CResourceManager::UnzipFileToPath(nullptr, 5, folder_.Path().c_str()));
  const std::string block = kivtest::ReadBytes(plain_);
  EXPECT_EQ(-1, CResourceManager::UnzipFileToPath(block.data(), static_cast<DWORD>(block.size()), L""));
  EXPECT_FALSE(CResourceManager::UnzipFileToPath(block.data(), static_cast<DWORD>(block.size()), L"main.kiv",
                                                 nullptr));

  void* zip = CResourceManager::GetZipHandleFromFile(plain_.c_str());
  ASSERT_NE(nullptr, zip);
  EXPECT_EQ(3, CResourceManager::GetZipItemCount(zip));
  // With three items, index 3 is the first one out of range and gives an empty name.
  EXPECT_EQ(L"", std::wstring(CResourceManager::GetZipItemName(zip, 3).GetData()));
  EXPECT_EQ(kLayout.size(), CResourceManager::GetZipItemUnCompressSize(zip, 1));
  EXPECT_EQ(0u, CResourceManager::GetZipItemUnCompressSize(zip, -1));
  EXPECT_FALSE(CResourceManager::UnzipFile(zip, -1, L"x"));
  EXPECT_FALSE(CResourceManager::UnzipFile(zip, 0, static_cast<const wchar_t*>(nullptr)));
  CResourceManager::CloseZipHandle(zip);
}

TEST_F(ResourceZipTest, UnzipFileWritesUnderTheBaseFolderAndIntoBuffers) {
  void* zip = CResourceManager::GetZipHandleFromFile(plain_.c_str());
  ASSERT_NE(nullptr, zip);
  const std::wstring out = folder_ / L"out";
  ASSERT_TRUE(CResourceManager::SetUnzipBasePath(zip, out.c_str()));
  // Walking backwards makes the reader start over for every item.
  for (int index = CResourceManager::GetZipItemCount(zip) - 1; index >= 0; --index) {
    // The item name doubles as the target name, taken relative to the base path, and the missing
    // folder out\images is created on the way.
    EXPECT_TRUE(CResourceManager::UnzipFile(zip, index, CResourceManager::GetZipItemName(zip, index)));
  }
  EXPECT_EQ(kPng, kivtest::ReadBytes(folder_ / L"out\\images\\a.png"));
  EXPECT_EQ(kLayout, kivtest::ReadBytes(folder_ / L"out\\main.kiv"));
  // An empty item extracts successfully to an empty file, while LoadFileFromZip reports the same
  // item as a failure.
  EXPECT_EQ("", kivtest::ReadBytes(folder_ / L"out\\empty.txt"));
  // The index picks the content and the name picks the target, so an item can be written under
  // another name and into a new folder.
  EXPECT_TRUE(CResourceManager::UnzipFile(zip, 1, L"renamed\\copy.kiv"));
  EXPECT_EQ(kLayout, kivtest::ReadBytes(folder_ / L"out\\renamed\\copy.kiv"));

  // A buffer of exactly the item's size is enough, as no terminator is written. main.kiv has 25
  // bytes, so 25 succeeds and 24 is refused instead of being cut short.
  std::vector<char> buffer(kLayout.size());
  EXPECT_TRUE(CResourceManager::UnzipFile(zip, 1, buffer.data(), static_cast<DWORD>(buffer.size())));
  EXPECT_EQ(kLayout, std::string(buffer.begin(), buffer.end()));
  EXPECT_FALSE(CResourceManager::UnzipFile(zip, 1, buffer.data(), static_cast<DWORD>(buffer.size() - 1)));
  EXPECT_FALSE(CResourceManager::UnzipFile(zip, 9, buffer.data(), static_cast<DWORD>(buffer.size())));
  CResourceManager::CloseZipHandle(zip);
}

TEST_F(ResourceZipTest, UnzipToPathCreatesFoldersAndFindsSingleItemsIgnoringCase) {
  const std::wstring tree = folder_ / L"tree.zip";
  // Only skin/ has a folder entry of its own; clock and green occur only inside a file name, so
  // extraction has to create them itself.
  ASSERT_TRUE(
      kivtest::WriteZip(tree, {{"skin/", ""}, {"skin/clock/green/config.ini", "[a]"}, {"readme.txt", "r"}}));
  // The file overload answers 0 for success, while the memory overload below answers the number of
  // items, 3 here, which includes the folder entry. Callers cannot treat the two results alike.
  EXPECT_EQ(0, CResourceManager::UnzipFileToPath(tree.c_str(), (folder_ / L"all").c_str()));
  EXPECT_EQ("[a]", kivtest::ReadBytes(folder_ / L"all\\skin\\clock\\green\\config.ini"));
  EXPECT_EQ("r", kivtest::ReadBytes(folder_ / L"all\\readme.txt"));

  const std::string block = kivtest::ReadBytes(tree);
  const DWORD length = static_cast<DWORD>(block.size());
  EXPECT_EQ(3, CResourceManager::UnzipFileToPath(block.data(), length, (folder_ / L"mem\\").c_str()));
  EXPECT_EQ("[a]", kivtest::ReadBytes(folder_ / L"mem\\skin\\clock\\green\\config.ini"));

  // A single item is matched ignoring case and with either slash, and it keeps its folders below
  // the target.
  EXPECT_TRUE(CResourceManager::UnzipFileToPath(tree.c_str(), L"SKIN\\Clock\\GREEN\\config.INI",
                                                (folder_ / L"one").c_str()));
  EXPECT_EQ("[a]", kivtest::ReadBytes(folder_ / L"one\\skin\\clock\\green\\config.ini"));
  EXPECT_TRUE(
      CResourceManager::UnzipFileToPath(block.data(), length, L"README.TXT", (folder_ / L"two").c_str()));
  EXPECT_EQ("r", kivtest::ReadBytes(folder_ / L"two\\readme.txt"));
  EXPECT_FALSE(CResourceManager::UnzipFileToPath(tree.c_str(), L"missing.txt", (folder_ / L"three").c_str()));
  EXPECT_FALSE(kivtest::PathExists(folder_ / L"three\\missing.txt"));
}

TEST_F(ResourceZipTest, HostileNamesNeverLeaveTheFolder) {
  const std::wstring evil = folder_ / L"evil.zip";
  // These files may already exist on the machine, so the test compares their state before and
  // after and does not demand their absence.
  const bool driveFileExisted = kivtest::PathExists(L"C:\\x.txt");
  const bool rootFileExisted = kivtest::PathExists(L"C:\\abs.txt");
  ASSERT_TRUE(kivtest::WriteZip(evil, {{"../evil.txt", "1"},
                                       {"..\\evil2.txt", "2"},
                                       {"/abs.txt", "3"},
                                       {"C:/x.txt", "4"},
                                       {"ok/../../evil3.txt", "5"},
                                       {"ok/a.txt", "6"}}));
  const std::wstring target = folder_ / L"dest";
  ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));
  // The listing starts at the parent of the scratch folder so that an escape would show. From
  // work\dest, ../evil.txt would land in work, and ..\..\sneaky.txt one level higher.
  const std::vector<std::wstring> before = kivtest::ListTree(folder_.Parent());

  // A refused name makes the result -2 but does not end the run: ok/a.txt is the last item, behind
  // five refused ones, and is still written.
  EXPECT_EQ(-2, CResourceManager::UnzipFileToPath(evil.c_str(), target.c_str()));
  const std::string block = kivtest::ReadBytes(evil);
  EXPECT_EQ(
      -2, CResourceManager::UnzipFileToPath(block.data(), static_cast<DWORD>(block.size()), target.c_str()));
  EXPECT_FALSE(CResourceManager::UnzipFileToPath(evil.c_str(), L"../evil.txt", target.c_str()));

  std::vector<std::wstring> expected = before;
  expected.push_back(L"work\\dest\\ok");
  expected.push_back(L"work\\dest\\ok\\a.txt");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, kivtest::ListTree(folder_.Parent()));
  EXPECT_EQ(driveFileExisted, kivtest::PathExists(L"C:\\x.txt"));
  EXPECT_EQ(rootFileExisted, kivtest::PathExists(L"C:\\abs.txt"));

  void* zip = CResourceManager::GetZipHandleFromFile(evil.c_str());
  ASSERT_NE(nullptr, zip);
  CResourceManager::SetUnzipBasePath(zip, target.c_str());
  for (int index = 0; index < 5; ++index) {
    EXPECT_FALSE(CResourceManager::UnzipFile(zip, index, CResourceManager::GetZipItemName(zip, index)))
        << index;
  }
  // The target name passes the same check as an item name, even though item 5 itself is harmless.
  // The next line covers a part made only of dots and a space, since Windows drops trailing dots
  // and spaces from names.
  EXPECT_FALSE(CResourceManager::UnzipFile(zip, 5, L"..\\..\\sneaky.txt"));
  EXPECT_FALSE(CResourceManager::UnzipFile(zip, 5, L"ok/. ./sneaky.txt"));
  EXPECT_TRUE(CResourceManager::UnzipFile(zip, 5, L"ok\\b.txt"));
  CResourceManager::CloseZipHandle(zip);
  expected.push_back(L"work\\dest\\ok\\b.txt");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, kivtest::ListTree(folder_.Parent()));
}

// On NTFS a colon after a file name addresses an alternate data stream, so ok/b.txt:s would create
// b.txt with a stream named s. The final listing would show that b.txt.
TEST_F(ResourceZipTest, AColonAnywhereInANameIsRefused) {
  const std::wstring streams = folder_ / L"streams.zip";
  ASSERT_TRUE(kivtest::WriteZip(streams, {{"ok/b.txt:s", "1"}, {"ok/c:d/e.txt", "2"}, {"ok/a.txt", "3"}}));
  const std::wstring target = folder_ / L"dest";
  ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));
  EXPECT_EQ(-2, CResourceManager::UnzipFileToPath(streams.c_str(), target.c_str()));
  void* zip = CResourceManager::GetZipHandleFromFile(streams.c_str());
  ASSERT_NE(nullptr, zip);
  CResourceManager::SetUnzipBasePath(zip, target.c_str());
  EXPECT_FALSE(CResourceManager::UnzipFile(zip, 0, CResourceManager::GetZipItemName(zip, 0)));
  EXPECT_FALSE(CResourceManager::UnzipFile(zip, 2, L"ok\\f.txt:x"));
  CResourceManager::CloseZipHandle(zip);
  EXPECT_EQ((std::vector<std::wstring>{L"ok", L"ok\\a.txt"}), kivtest::ListTree(target + L"\\"));
}

TEST_F(ResourceZipTest, ACorruptItemFailsOnItsChecksum) {
  const std::wstring path = folder_ / L"stored.zip";
  const std::string payload = "stored payload that will be damaged";
  // Method 0 stores the payload unchanged, so its text can be found in the archive file and
  // damaged in place.
  ASSERT_TRUE(kivtest::WriteZip(path, {{"data.bin", payload, nullptr, false, 0}}));
  std::string bytes = kivtest::ReadBytes(path);
  const size_t at = bytes.find(payload);
  ASSERT_NE(std::string::npos, at);
  // Flipping one bit turns the 'r' of "stored" into 'R'. Lengths and headers stay correct, so only
  // the checksum can reveal the change.
  bytes[at + 3] ^= 0x20;
  ASSERT_TRUE(kivtest::WriteBytes(path, bytes));

  CResourceManager manager;
  manager.SetResourceZip(path.c_str(), true);
  // The pointer starts out non-null so that the check below proves a failed load resets it. It
  // must not be deleted.
  BYTE* data = reinterpret_cast<BYTE*>(&manager);
  DWORD size = 0;
  EXPECT_FALSE(manager.LoadFileFromZip(L"data.bin", data, size));
  EXPECT_EQ(nullptr, data);
  std::vector<char> buffer(payload.size());
  EXPECT_FALSE(CResourceManager::UnzipFile(manager.GetResourceZipHandle(), 0, buffer.data(),
                                           static_cast<DWORD>(buffer.size())));
  EXPECT_FALSE(
      CResourceManager::UnzipFile(manager.GetResourceZipHandle(), 0, (folder_ / L"data.bin").c_str()));
  EXPECT_EQ(-2, CResourceManager::UnzipFileToPath(path.c_str(), (folder_ / L"x").c_str()));
  // Neither extraction leaves the damaged bytes behind as a file.
  EXPECT_FALSE(kivtest::PathExists(folder_ / L"data.bin"));
  EXPECT_FALSE(kivtest::PathExists(folder_ / L"x\\data.bin"));
}

TEST_F(ResourceZipTest, GetZipHandleResolvesRelativeNames) {
  CResourceManager manager;
  manager.SetResourcePath(folder_.Path().c_str());
  // The manager resolves the name, but the handle belongs to the caller, who has to close it.
  void* zip = manager.GetZipHandle(L"PLAIN.zip");
  ASSERT_NE(nullptr, zip);
  EXPECT_EQ(3, CResourceManager::GetZipItemCount(zip));
  CResourceManager::CloseZipHandle(zip);
  EXPECT_EQ(nullptr, manager.GetZipHandle(L"@img"));
  EXPECT_EQ(nullptr, manager.GetZipHandle(L"missing.zip"));
}

// Overwrites four bytes in place, lowest first, so the offsets in the archive stay valid. 300000
// is 0x000493E0 and becomes E0 93 04 00.
void SetLittle32(std::string& bytes, size_t at, uint64_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

std::string Little(uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
  return out;
}

// Turns a ZIP without comment into one whose Zip64 end record claims `entries` items.
std::string ClaimZip64Entries(const std::string& zip, uint64_t entries) {
  // Without a comment the end record is exactly 22 bytes long, so it can be found by counting back
  // from the end.
  const size_t end = zip.size() - 22;
  // Each char goes through uint8_t first, or bytes from 0x80 up would be sign-extended. The top
  // byte is widened to 64 bits so that shifting it by 24 cannot overflow an int.
  const uint64_t directorySize = uint8_t(zip[end + 12]) | uint8_t(zip[end + 13]) << 8 |
                                 uint8_t(zip[end + 14]) << 16 | uint64_t(uint8_t(zip[end + 15])) << 24;
  const uint64_t directoryStart = uint8_t(zip[end + 16]) | uint8_t(zip[end + 17]) << 8 |
                                  uint8_t(zip[end + 18]) << 16 | uint64_t(uint8_t(zip[end + 19])) << 24;
  const uint64_t recordAt = directoryStart + directorySize;
  // The 44 is the length of what follows that field: 2 + 2 + 4 + 4 bytes and four fields of 8. The
  // first 12 bytes, signature and length field, do not count.
  std::string record = "PK\x06\x06" + Little(44, 8) + Little(45, 2) + Little(45, 2) + Little(0, 4) +
                       Little(0, 4) + Little(entries, 8) + Little(entries, 8) + Little(directorySize, 8) +
                       Little(directoryStart, 8);
  std::string locator = "PK\x06\x07" + Little(0, 4) + Little(recordAt, 8) + Little(1, 4);
  // The new records go between the directory and the old end record, with the 20-byte locator
  // directly before the latter, where readers look for it. Nothing ahead of them moves, so stored
  // offsets remain right.
  return zip.substr(0, end) + record + locator + zip.substr(end);
}

TEST_F(ResourceZipTest, ExtractionStopsWhereTheDirectoryEndsWhateverTheEndRecordClaims) {
  const std::wstring path = folder_ / L"claims.zip";
  ASSERT_TRUE(kivtest::WriteZip(path, {{"only.txt", "the one real item"}}));
  const std::string claims = ClaimZip64Entries(kivtest::ReadBytes(path), uint64_t(1) << 62);
  ASSERT_TRUE(kivtest::WriteBytes(path, claims));
  void* zip = CResourceManager::GetZipHandleFromFile(path.c_str());
  ASSERT_NE(nullptr, zip) << "the Zip64 records are sound";
  // The claimed 2^62 items do not fit the int result, so the count stops at its largest value. A
  // loop over the items should therefore ask IsZipItem and not rely on this count alone.
  EXPECT_EQ(0x7FFFFFFF, CResourceManager::GetZipItemCount(zip));
  // A walk by index ends where the directory does, and the walk can start over.
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(CResourceManager::IsZipItem(zip, 0));
    EXPECT_FALSE(CResourceManager::IsZipItem(zip, 1));
    EXPECT_FALSE(CResourceManager::IsZipItem(zip, 0x7FFFFFFE));
  }
  EXPECT_FALSE(CResourceManager::IsZipItem(zip, -1));
  EXPECT_FALSE(CResourceManager::IsZipItem(nullptr, 0));
  CResourceManager::CloseZipHandle(zip);

  // Reaching the real end of the directory is a normal finish, not a failed item: 0 from the file
  // overload, and 1 from the memory overload for the one item found.
  EXPECT_EQ(0, CResourceManager::UnzipFileToPath(path.c_str(), (folder_ / L"file").c_str()));
  EXPECT_EQ(
      1, CResourceManager::UnzipFileToPath(claims.data(), DWORD(claims.size()), (folder_ / L"mem").c_str()));
  EXPECT_EQ("the one real item", kivtest::ReadBytes(folder_ / L"mem\\only.txt"));
  EXPECT_EQ("the one real item", kivtest::ReadBytes(folder_ / L"file\\only.txt"));
}

// Sets the sizes an item's local and central headers declare; a compressed size of 0 stays as
// written.
void DeclareSizes(std::string& zip, const std::string& name, uint32_t compressed, uint32_t uncompressed) {
  // An item's sizes are stored twice, in its local header and in the central directory. Both are
  // changed so that they agree and the archive is not refused for a mismatch.
  for (const char* signature : {"PK\x03\x04", "PK\x01\x02"}) {
    const bool central = signature[2] == '\x01';
    // The name starts at byte 30 of a local header and byte 46 of a central one. The compressed
    // size is at 18 or 20, and the uncompressed size four bytes behind it.
    const size_t nameAt = central ? 46 : 30;
    for (size_t at = zip.find(signature); at != std::string::npos; at = zip.find(signature, at + 4)) {
      // Only the start of the stored name is compared, so a longer name beginning with `name`
      // would be changed as well.
      if (zip.compare(at + nameAt, name.size(), name) != 0) continue;
      if (compressed) SetLittle32(zip, at + (central ? 20 : 18), compressed);
      SetLittle32(zip, at + (central ? 24 : 22), uncompressed);
    }
  }
}

TEST_F(ResourceZipTest, DeclaredSizesTheArchiveCannotHoldFailBeforeAnyMemoryIsTaken) {
  // 300000 stored bytes make the archive long enough that a compressed size of 300000 fits in it.
  const std::string filler(300000, 'f');
  const std::string sound = "five!";
  // The cases fail for different reasons. Deflate expands at most about 1032 times, so a few bytes
  // cannot give 200 MiB. The third case has a believable ratio, but its compressed size exceeds
  // the archive's length of little more than 300000 bytes.
  struct Case {
    const char* what;
    int method;
    uint32_t compressed;
    uint32_t uncompressed;
  };
  const Case cases[] = {
      {"4 GiB - 1 from 5 stored bytes", 0, 0, 0xFFFFFFFFu},
      {"more than deflate can unpack", Z_DEFLATED, 0, 200u << 20},
      {"compressed data longer than the archive", Z_DEFLATED, 0x7FFFFFFFu, 100u << 20},
      {"over the largest item", Z_DEFLATED, 300000, CResourceManager::kMaxZipItemBytes + 1},
  };
  for (const Case& c : cases) {
    const std::wstring path = folder_ / L"declared.zip";
    ASSERT_TRUE(kivtest::WriteZip(
        path, {{"filler.bin", filler, nullptr, false, 0}, {"item.bin", sound, nullptr, false, c.method}}));
    std::string bytes = kivtest::ReadBytes(path);
    DeclareSizes(bytes, "item.bin", c.compressed, c.uncompressed);
    ASSERT_TRUE(kivtest::WriteBytes(path, bytes));
    CResourceManager manager;
    manager.SetResourceZip(path.c_str(), true);
    manager.SetImagesZip(path.c_str(), true);
    ASSERT_NE(nullptr, manager.GetResourceZipHandle()) << c.what;
    BYTE* data = nullptr;
    DWORD size = 0;
    // The reset comes after the archives are written and opened, so only the two loads below are
    // measured.
    g_largestArrayRequest = 0;
    EXPECT_FALSE(manager.LoadFileFromZip(L"item.bin", data, size)) << c.what;
    EXPECT_FALSE(manager.LoadFileFromImageZip(L"item.bin", data, size)) << c.what;
    // The limit of 1 MiB leaves room for small working buffers but is far below a declared size
    // such as 100 MiB, so a buffer allocated before the check would be noticed.
    EXPECT_LT(g_largestArrayRequest.load(), size_t(1) << 20) << c.what;
    // The sound item beside it still reads.
    ASSERT_TRUE(manager.LoadFileFromZip(L"filler.bin", data, size)) << c.what;
    EXPECT_EQ(filler.size(), size);
    delete[] data;
  }
}

TEST_F(ResourceZipTest, DeviceNamesAreNeverWritten) {
  // The list covers mixed case, one or several extensions, a space before the dot, a colon, and a
  // device name as a folder or as the last part behind either slash.
  const char* const devices[] = {"NUL",      "con",      "Aux.txt",        "prn.tar.gz",
                                 "COM1",     "com9.log", "LPT1",           "lpt9",
                                 "nul .txt", "AUX:x",    "skin/nul/a.txt", "skin\\COM3.ini"};
  // Windows, and Wine with it, opens the device for such a name in any folder. The rule that
  // extraction asks first must call every one of them a device before any reaches an archive.
  for (const char* device : devices) {
    const std::wstring name(device, device + strlen(device));
    ASSERT_TRUE(KivLib::ResourceManagerInspector::NamesDosDevice(name.c_str())) << device;
  }
  // Near misses must stay usable: longer words that begin with a device name, a two-digit port
  // number and a port name without a digit.
  for (const wchar_t* name :
       {L"console.txt", L"com10", L"lpt", L"nullable/a.txt", L"auxiliary", L"conx", L""}) {
    EXPECT_FALSE(KivLib::ResourceManagerInspector::NamesDosDevice(name)) << name;
  }

  std::vector<ZipItem> items;
  for (const char* device : devices) items.push_back({device, "to no device"});
  // The ordinary item comes last, so finding it on disk proves that the refused names before it
  // did not end the run.
  items.push_back({"ok.txt", "kept"});
  const std::wstring path = folder_ / L"devices.zip";
  ASSERT_TRUE(kivtest::WriteZip(path, items));
  const std::wstring target = folder_ / L"dest";
  ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));
  std::vector<std::wstring> expected = kivtest::ListTree(folder_.Parent());

  EXPECT_EQ(-2, CResourceManager::UnzipFileToPath(path.c_str(), target.c_str()));
  const std::string block = kivtest::ReadBytes(path);
  EXPECT_EQ(-2, CResourceManager::UnzipFileToPath(block.data(), DWORD(block.size()), target.c_str()));
  // The lookup ignores case and so finds COM1, which means the refusal comes from the device rule
  // and not from a missing item.
  EXPECT_FALSE(CResourceManager::UnzipFileToPath(path.c_str(), L"com1", target.c_str()));
  void* zip = CResourceManager::GetZipHandleFromFile(path.c_str());
  ASSERT_NE(nullptr, zip);
  // The count of `devices` leaves out ok.txt, which sits at the index behind them and would
  // extract successfully.
  for (int index = 0; index < int(sizeof(devices) / sizeof(devices[0])); ++index) {
    EXPECT_FALSE(CResourceManager::UnzipFile(zip, index, CResourceManager::GetZipItemName(zip, index)))
        << index;
  }
  CResourceManager::CloseZipHandle(zip);

  expected.push_back(L"work\\dest\\ok.txt");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, kivtest::ListTree(folder_.Parent()));
}

}  // namespace
