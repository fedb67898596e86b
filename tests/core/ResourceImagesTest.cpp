// The resource manager's image cache: names and references, the parent chain, additions and
// removals, web image files, sizes, reloads, and the load list with its parallel web batch.
#include <gtest/gtest.h>

#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/KivBitmap.h"
#include "ResourceTestSupport.h"
#include "TestHttpServer.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using KivLib::CKivBitmap;
using KivLib::CKivString;
using KivLib::CResourceManager;
using kivtest::HttpReply;
using kivtest::ScratchFolder;
using kivtest::TestHttpServer;

// A library string may have a null data pointer, which must not reach the std::wstring
// constructor; it becomes an empty string here.
std::wstring Str(const CKivString& text) { return text.GetData() ? text.GetData() : L""; }

// An image that reports its own deletion.
class CountedBitmap : public CKivBitmap {
 public:
  // The counter is not owned and is written in the destructor, so it has to outlive the image.
  CountedBitmap(const wchar_t* name, int* deaths) : deaths_(deaths) { SetName(name); }
  ~CountedBitmap() override { ++*deaths_; }

 private:
  int* deaths_;
};

// A PNG of that size written by the library's own encoder.
bool WritePng(const std::wstring& path, int width, int height) {
  // The steps are joined with &&, so the first one that fails ends the chain and the caller gets
  // false.
  CKivBitmap bitmap;
  return bitmap.CreateMemBitmap(nullptr, width, height, true, 255) && bitmap.FillColor(0xFF336699, false) &&
         bitmap.SaveToPngFile(path.c_str());
}

// ---- names and lookups ----

TEST(ResourceImages, ReferencesAreLookedUpByTheirImageName) {
  CResourceManager manager;
  CKivBitmap* btn = manager.AddImage(L"btn");
  ASSERT_NE(nullptr, btn);
  // A leading '@' marks a reference: it is dropped and the name ends at the colon, so "@btn:hot"
  // looks for "btn". Without the '@', "btn:hot" is looked up whole and not found. "@" and "@:hot"
  // leave no image name at all.
  struct Case {
    const wchar_t* name;
    CKivBitmap* expected;
  } cases[] = {
      {L"@btn:hot", btn}, {L"@btn", btn},      {L"btn", btn},  {L"btn:hot", nullptr},
      {L"@", nullptr},    {L"@:hot", nullptr}, {L"", nullptr}, {nullptr, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, manager.GetImage(c.name, false)) << (c.name ? c.name : L"(null)");
  }
  // Without '@' the colon is part of the key.
  CKivBitmap* part = manager.AddImage(L"btn:hot");
  ASSERT_NE(nullptr, part);
  EXPECT_EQ(part, manager.GetImage(L"btn:hot", false));
  // The two spellings now lead to two different images, so the reference must still be cut at the
  // colon.
  EXPECT_EQ(btn, manager.GetImage(L"@btn:hot", false));
}

TEST(ResourceImages, LookupsFallBackOnTheParentChain) {
  CResourceManager grandparent;
  CResourceManager parent;
  CResourceManager child;
  parent.SetParentManager(&grandparent);
  child.SetParentManager(&parent);
  // Each image is known to one manager alone, so the lookups below can succeed just by reaching
  // that level.
  CKivBitmap* farImage = grandparent.AddImage(L"far");
  CKivBitmap* nearImage = parent.AddImage(L"near");

  // The parent must resolve the reference too; a search for the literal "@near:hot" would find
  // nothing.
  EXPECT_EQ(nearImage, child.GetImage(L"@near:hot", true));
  EXPECT_EQ(farImage, child.GetImage(L"far", true));
  EXPECT_EQ(nullptr, child.GetImage(L"near", false));
  parent.EnableParentResource(false);
  // Cutting the parent off from the grandparent leaves the parent's own images in reach of the
  // child.
  EXPECT_EQ(nearImage, child.GetImage(L"near", true));
  EXPECT_EQ(nullptr, child.GetImage(L"far", true));
  child.EnableParentResource(false);
  EXPECT_EQ(nullptr, child.GetImage(L"near", true));
}

// ---- additions, renames and removals ----

TEST(ResourceImages, AdditionsRefuseReferencesAndTakenNames) {
  CResourceManager manager;
  auto* first = new CKivBitmap;
  // The key in the cache and the image's own name may differ: adding it under "btn" does not
  // rename it.
  first->SetName(L"own name");
  EXPECT_TRUE(manager.AddImage(first, L"btn"));
  EXPECT_TRUE(first->IsCached());
  EXPECT_STREQ(L"own name", first->GetName());

  // This image is on the stack, so the manager must not take it over. All the names below have to
  // be refused, and the image must not be left marked as cached.
  CKivBitmap second;
  const wchar_t* refused[] = {L"btn", L"@btn", L"@other", L"", nullptr};
  for (const wchar_t* name : refused) {
    EXPECT_FALSE(manager.AddImage(&second, name)) << (name ? name : L"(null)");
  }
  EXPECT_FALSE(second.IsCached());
  EXPECT_FALSE(manager.AddImage(nullptr, L"free"));
  EXPECT_EQ(first, manager.GetImage(L"btn", false));

  // By name: the own image of that name, else a new one that reads its file from the name.
  EXPECT_EQ(first, manager.AddImage(L"btn"));
  CKivBitmap* made = manager.AddImage(L"img/a.png");
  ASSERT_NE(nullptr, made);
  // The name serves as the file as well, so an image can be added by its path alone.
  EXPECT_STREQ(L"img/a.png", made->GetName());
  EXPECT_STREQ(L"img/a.png", made->GetFile());
  EXPECT_TRUE(made->IsCached());
  EXPECT_EQ(nullptr, manager.AddImage(L"@img"));
  EXPECT_EQ(nullptr, manager.AddImage(L""));

  CKivBitmap* loaded = manager.AddImageFromBuffer(
      L"<Image name=\"bar\" file=\"bar.png\" cached=\"false\"><Part name=\"hot\" "
      L"source=\"0,0,4,4\"/></Image>");
  ASSERT_NE(nullptr, loaded);
  EXPECT_EQ(loaded, manager.GetImage(L"bar", false));
  // The text says cached="false", but an image that the manager holds is marked as cached all the
  // same.
  EXPECT_TRUE(loaded->IsCached());
  EXPECT_EQ(1, loaded->GetSubPaintDataCount());
  // The second "bar" is refused, and the first keeps its file bar.png.
  EXPECT_EQ(nullptr, manager.AddImageFromBuffer(L"<Image name=\"bar\" file=\"other.png\"/>"));
  EXPECT_STREQ(L"bar.png", manager.GetImage(L"bar", false)->GetFile());
  EXPECT_EQ(nullptr, manager.AddImageFromBuffer(L"<Image file=\"nameless.png\"/>"));
  EXPECT_EQ(nullptr, manager.AddImageFromBuffer(L"<Bitmap name=\"b\"/>"));
  EXPECT_EQ(nullptr, manager.AddImageFromBuffer(nullptr));
}

TEST(ResourceImages, RenameMovesTheKeyAndTheName) {
  CResourceManager parent;
  CResourceManager child;
  child.SetParentManager(&parent);
  parent.AddImage(L"shared");
  CKivBitmap* own = child.AddImage(L"a");
  child.AddImage(L"taken");

  // In turn: the new name is taken, the old one is unknown, the old one is held by the parent
  // alone, the new name is empty, the old one is null, and the new name is a reference.
  const struct {
    const wchar_t* newName;
    const wchar_t* oldName;
  } refused[] = {{L"taken", L"a"}, {L"b", L"missing"}, {L"b", L"shared"},
                 {L"", L"a"},      {L"b", nullptr},    {L"@b", L"a"}};
  for (const auto& r : refused) EXPECT_FALSE(child.RenameImage(r.newName, r.oldName));
  // A refused rename must not have taken the image out of its old key.
  EXPECT_EQ(own, child.GetImage(L"a", false));

  // The image's own name may be the old key; the rename must not read it after replacing it.
  EXPECT_TRUE(child.RenameImage(L"b", own->GetName()));
  EXPECT_EQ(own, child.GetImage(L"b", false));
  EXPECT_EQ(nullptr, child.GetImage(L"a", false));
  EXPECT_STREQ(L"b", own->GetName());
  // A new name the parent holds is no obstacle: only the own map is checked.
  EXPECT_TRUE(child.RenameImage(L"shared", L"b"));
  // The own map is asked first, so the renamed image now hides the parent's image of the same
  // name.
  EXPECT_EQ(own, child.GetImage(L"shared", true));
}

TEST(ResourceImages, RemovalsDeleteOwnImagesAndLeaveTheLoadList) {
  // Declared outside the block, so that it outlives both managers and can count the images their
  // destructors delete. The count goes 1, 2, 8, 9 and ends at 11.
  int deaths = 0;
  {
    CResourceManager parent;
    CResourceManager manager;
    manager.SetParentManager(&parent);
    auto* btn = new CountedBitmap(L"btn", &deaths);
    auto* bar = new CountedBitmap(L"bar", &deaths);
    // This image has a key in the cache but no name of its own, which matters for the removal by
    // pointer below.
    auto* unnamed = new CountedBitmap(nullptr, &deaths);
    ASSERT_TRUE(manager.AddImage(btn, L"btn"));
    ASSERT_TRUE(manager.AddImage(bar, L"bar"));
    ASSERT_TRUE(manager.AddImage(unnamed, L"unnamed"));
    ASSERT_TRUE(parent.AddImage(new CountedBitmap(L"shared", &deaths), L"shared"));
    EXPECT_FALSE(manager.AddImageToLoadArray(nullptr));
    // The refused null must not have left an entry in the list.
    EXPECT_FALSE(manager.HasImagesInLoadArray());
    EXPECT_TRUE(manager.AddImageToLoadArray(btn));
    EXPECT_TRUE(manager.AddImageToLoadArray(bar));
    EXPECT_TRUE(manager.HasImagesInLoadArray());

    // Removing by a reference to a part removes the whole image, because the reference stands for
    // "btn".
    EXPECT_TRUE(manager.RemoveImage(L"@btn:hot"));
    EXPECT_EQ(1, deaths);
    EXPECT_EQ(nullptr, manager.GetImage(L"btn", false));
    EXPECT_FALSE(manager.RemoveImage(L"@btn"));
    // "shared" can be found through the parent, but removals stay within the manager's own map.
    EXPECT_FALSE(manager.RemoveImage(L"shared"));
    EXPECT_NE(nullptr, parent.GetImage(L"shared", false));

    // An image that only shares the cached one's name leaves the cached one alone.
    int imposterDeaths = 0;
    CountedBitmap imposter(L"bar", &imposterDeaths);
    // The pointer must match and not just the name; otherwise this call would delete the cached
    // "bar".
    EXPECT_FALSE(manager.RemoveImage(&imposter));
    EXPECT_EQ(bar, manager.GetImage(L"bar", false));
    // Cached but nameless, the image is refused here and stays until RemoveAllImages.
    EXPECT_FALSE(manager.RemoveImage(unnamed));
    EXPECT_FALSE(manager.RemoveImage(static_cast<CKivBitmap*>(nullptr)));
    EXPECT_TRUE(manager.RemoveImage(bar));
    EXPECT_EQ(2, deaths);

    // Both listed images are gone, so the list holds nothing to load.
    EXPECT_FALSE(manager.HasImagesInLoadArray());
    // Removing an image also takes it off the load list. Otherwise the load would run over images
    // that are already deleted.
    EXPECT_EQ(0, manager.LoadImagesFromArray());

    const wchar_t* names[] = {L"a", L"b", L"c", L"d", L"e"};
    for (const wchar_t* name : names) {
      auto* image = new CountedBitmap(name, &deaths);
      ASSERT_TRUE(manager.AddImage(image, name));
      manager.AddImageToLoadArray(image);
    }
    manager.RemoveAllImages();
    // Two were deleted before; the five new images and the unnamed one make 8.
    EXPECT_EQ(8, deaths);
    EXPECT_FALSE(manager.HasImagesInLoadArray());
    for (const wchar_t* name : names) EXPECT_EQ(nullptr, manager.GetImage(name, false)) << name;
    EXPECT_EQ(nullptr, manager.GetImage(L"unnamed", false));

    ASSERT_TRUE(manager.AddImage(new CountedBitmap(L"x", &deaths), L"x"));
    manager.ReleaseResources();
    EXPECT_EQ(9, deaths);
    EXPECT_EQ(nullptr, manager.GetImage(L"x", false));

    ASSERT_TRUE(manager.AddImage(new CountedBitmap(L"y", &deaths), L"y"));
    // The list may hold an image that the manager does not own. Clearing it drops the pointer and
    // deletes nothing, and it has to happen before this stack image goes out of scope.
    manager.AddImageToLoadArray(&imposter);
    manager.ClearImageLoadArray();
    EXPECT_FALSE(manager.HasImagesInLoadArray());
    EXPECT_EQ(0, imposterDeaths);
  }
  // The managers delete what they still hold: y and the parent's image.
  EXPECT_EQ(11, deaths);
}

// ---- files, sizes and reloads ----

TEST(ResourceImages, WebImageFilesAreRecognised) {
  // A file is a web image when it has an http address itself, or when it is a relative path under
  // a web root. The scheme is matched in either case. A drive path such as H:\a.png, a reference
  // or an empty name stays local even under a web root.
  struct Case {
    const wchar_t* root;
    const wchar_t* file;
    bool memory;
    bool web;
  } cases[] = {
      {L"C:\\res\\", L"http://h/a.png", false, true},
      {L"C:\\res\\", L"HTTP://h/a.png", false, true},
      {L"C:\\res\\", L"a.png", false, false},
      {L"http://127.0.0.1:8080/r/", L"a.png", false, true},
      {L"HTTP://127.0.0.1/R/", L"a.png", false, true},
      {L"http://127.0.0.1:8080/r/", L"H:\\a.png", false, false},
      {L"http://127.0.0.1:8080/r/", L"@a", false, false},
      {L"http://127.0.0.1:8080/r/", L"", false, false},
      {L"http://127.0.0.1:8080/r/", L"a.png", true, false},
      {L"C:\\res\\", L"http://h/a.png", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::wstring(c.root) + L" + " + c.file);
    CResourceManager manager;
    manager.SetResourcePath(c.root);
    CKivBitmap image;
    image.SetAttribute(L"file", c.file);
    // An image from memory has no file to fetch, so this type outweighs both a web root and a web
    // address.
    if (c.memory) image.SetResourceType(KivLib::BMPRESOURCE_MEMORY);
    EXPECT_EQ(c.web, manager.IsHttpImageFile(&image));
  }
  CResourceManager manager;
  EXPECT_FALSE(manager.IsHttpImageFile(nullptr));
}

TEST(ResourceImages, FilePathsOfReferencesFollowTheSkin) {
  CResourceManager parent;
  CResourceManager manager;
  manager.SetParentManager(&parent);
  manager.SetResourcePath(L"C:\\res\\");
  manager.SetSkinPath(L"skin1");
  CKivBitmap* skinned = manager.AddImageFromBuffer(L"<Image name=\"s\" file=\"img\\b.png\" skin=\"true\"/>");
  ASSERT_NE(nullptr, skinned);
  manager.AddImageFromBuffer(L"<Image name=\"n\" file=\"n.png\"/>");
  manager.AddImage(new CKivBitmap, L"nofile");
  // An absolute path, held by the parent: the child's resource folder must not be put in front of
  // it.
  parent.AddImageFromBuffer(L"<Image name=\"p\" file=\"D:\\p.png\"/>");

  // With '@' the name stands for a cached image and its file is used; without it the name is
  // itself the file. So "@s" follows the skin, while "s" becomes C:\res\s although an image of
  // that name is cached.
  struct Case {
    const wchar_t* name;
    const wchar_t* path;
  } cases[] = {
      {L"@s", L"C:\\res\\skin1/img\\b.png"},
      {L"@s:hot", L"C:\\res\\skin1/img\\b.png"},
      {L"@n", L"C:\\res\\n.png"},
      {L"@p", L"D:\\p.png"},
      {L"@nofile", L""},
      {L"@none", L""},
      {L"s", L"C:\\res\\s"},
      {L"x.png", L"C:\\res\\x.png"},
      {L"D:\\x.png", L"D:\\x.png"},
      {L"", L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.path, Str(manager.GetImageResourceFilePath(c.name))) << c.name;
  }
  // Without a skin path the file stays under the resource folder.
  manager.SetSkinPath(nullptr);
  EXPECT_EQ(L"C:\\res\\img\\b.png", Str(manager.GetImageResourceFilePath(L"@s")));
}

TEST(ResourceImages, SizeLoadsThePixelsAndMeasuresTheReferencedPart) {
  ScratchFolder folder;
  ASSERT_TRUE(WritePng(folder / L"btn.png", 6, 4));
  CResourceManager parent;
  CResourceManager manager;
  manager.SetParentManager(&parent);
  manager.SetResourcePath(folder.Path().c_str());
  // The part "hot" runs from 1,1 to 4,3 and so measures 3 by 2. "flat" has no source rectangle and
  // stands for the whole image.
  CKivBitmap* btn = parent.AddImageFromBuffer(
      L"<Image name=\"btn\" file=\"btn.png\"><Part name=\"hot\" source=\"1,1,4,3\"/>"
      L"<Part name=\"flat\" alpha=\"100\"/></Image>");
  ASSERT_NE(nullptr, btn);
  manager.AddImageFromBuffer(L"<Image name=\"gone\" file=\"missing.png\"/>");
  // Adding an image does not read its file; the pixels come with the first question for a size.
  ASSERT_FALSE(btn->IsLoaded());

  // An unknown part measures the whole image, 6 by 4. An unknown image, a missing file, an empty
  // name and null give 0 by 0.
  struct Case {
    const wchar_t* name;
    LONG cx;
    LONG cy;
  } cases[] = {
      {L"@btn:hot", 3, 2}, {L"@btn", 6, 4}, {L"btn", 6, 4}, {L"@btn:flat", 6, 4}, {L"@btn:nosuch", 6, 4},
      {L"nosuch", 0, 0},   {L"gone", 0, 0}, {L"", 0, 0},    {nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    const SIZE size = manager.GetImageSize(c.name);
    EXPECT_EQ(c.cx, size.cx) << (c.name ? c.name : L"(null)");
    EXPECT_EQ(c.cy, size.cy) << (c.name ? c.name : L"(null)");
    // The first question loaded the parent's image through this manager's folder.
    EXPECT_TRUE(btn->IsLoaded());
  }
}

TEST(ResourceImages, ReloadReadsLoadedImagesAgain) {
  ScratchFolder folder;
  CreateDirectoryW((folder / L"s1").c_str(), nullptr);
  CreateDirectoryW((folder / L"s2").c_str(), nullptr);
  // The three files differ in size, so a width of 2, 3 or 5 tells which one was read.
  ASSERT_TRUE(WritePng(folder / L"s1\\a.png", 2, 2));
  ASSERT_TRUE(WritePng(folder / L"s2\\a.png", 3, 3));
  ASSERT_TRUE(WritePng(folder / L"plain.png", 5, 5));
  CResourceManager manager;
  manager.SetResourcePath(folder.Path().c_str());
  manager.SetSkinPath(L"s1");
  CKivBitmap* skinned = manager.AddImageFromBuffer(L"<Image name=\"a\" file=\"a.png\" skin=\"true\"/>");
  // No size is ever asked of this image, so it stays unloaded, and both kinds of reload must pass
  // it over.
  CKivBitmap* lazy = manager.AddImageFromBuffer(L"<Image name=\"lazy\" file=\"a.png\" skin=\"true\"/>");
  ASSERT_NE(nullptr, manager.AddImageFromBuffer(L"<Image name=\"p\" file=\"plain.png\"/>"));
  ASSERT_NE(nullptr, skinned);
  // The two size questions load the pixels, without which the reloads below would have nothing to
  // count.
  EXPECT_EQ(2, manager.GetImageSize(L"a").cx);
  EXPECT_EQ(5, manager.GetImageSize(L"p").cx);

  manager.SetSkinPath(L"s2");
  // Only the skinned image counts: "p" does not follow the skin and "lazy" has no pixels yet.
  EXPECT_EQ(1, manager.ReloadAllSkinedImages());
  EXPECT_EQ(3, skinned->GetWidth());
  EXPECT_FALSE(lazy->IsLoaded());
  // Now "p" is read again as well, which makes two.
  EXPECT_EQ(2, manager.ReloadAllImages());
  EXPECT_FALSE(lazy->IsLoaded());

  // A skin whose file is gone counts nothing and keeps the pixels the image had.
  DeleteFileW((folder / L"s2\\a.png").c_str());
  EXPECT_EQ(0, manager.ReloadAllSkinedImages());
  EXPECT_EQ(3, skinned->GetWidth());
}

// ---- the load list and its web batch ----

TEST(ResourceImagesWeb, LoadListFetchesWebImagesInOneBatch) {
  TestHttpServer server;
  ASSERT_TRUE(server.IsListening());
  ScratchFolder folder;
  // This file serves as a source of PNG bytes for the server's replies; the manager never reads it
  // from the disk.
  ASSERT_TRUE(WritePng(folder / L"web.png", 7, 3));
  ASSERT_TRUE(WritePng(folder / L"local.png", 7, 3));
  const std::string png = kivtest::ReadBytes(folder / L"web.png");
  HttpReply whole;
  whole.body = png;
  // The same reply, but the connection ends early. The image must then count as failed and not be
  // half decoded.
  HttpReply cut = whole;
  cut.closeAfter = 20;
  server.Answer("/r/img/a.png", whole);
  server.Answer("/r/b.png", cut);

  CResourceManager manager;
  manager.SetResourcePath(server.Url("/r/").c_str());
  const std::wstring local = folder / L"local.png";
  // Each row tells whether the image goes into the web batch and whether it ends up with pixels;
  // these are separate, as "cut" is a web image that fails and "local" loads from the disk.
  struct Listed {
    const wchar_t* name;
    std::wstring file;
    bool web;
    bool loaded;
  } listed[] = {
      {L"local", local, false, true},
      // Separators become '/' in the address.
      {L"web", L"img\\a.png", true, true},
      {L"cut", L"b.png", true, false},
      // A drive letter is read from the disk even under a web root.
      {L"drive", L"H:\\missing.png", false, false},
  };
  for (const Listed& l : listed) {
    CKivBitmap* image = manager.AddImage(l.name);
    ASSERT_NE(nullptr, image);
    // AddImage took the name as the file, so the real file has to be set afterwards and before the
    // load.
    image->SetAttribute(L"file", l.file.c_str());
    EXPECT_EQ(l.web, manager.IsHttpImageFile(image)) << l.name;
    ASSERT_TRUE(manager.AddImageToLoadArray(image));
  }
  // An image that has its pixels already is not fetched again.
  CKivBitmap* done = manager.AddImage(L"done.png");
  // Its file done.png would count as a web image under this root, so a needless fetch would show
  // up as /r/done.png in the requests.
  ASSERT_TRUE(done->CreateMemBitmap(nullptr, 1, 1, true, 255));
  manager.AddImageToLoadArray(done);

  int decoded = 0;
  {
    // The counter covers the load alone, and the check inside its scope shows that no downloaded
    // body is still held once the call returns, including that of the failed image.
    kivtest::CountingWebBodies bodies;
    decoded = manager.LoadImagesFromArray();
    EXPECT_EQ(0, kivtest::CountingWebBodies::LiveBodies());
  }

  // Only the web image that decoded counts; the local one loaded as well.
  EXPECT_EQ(1, decoded);
  for (const Listed& l : listed) {
    SCOPED_TRACE(l.name);
    const CKivBitmap* image = manager.GetImage(l.name, false);
    EXPECT_EQ(l.loaded, image->IsLoaded());
    // A failed image keeps a width and height of 0 and does not take over a part of the picture.
    EXPECT_EQ(l.loaded ? 7 : 0, image->GetWidth());
    EXPECT_EQ(l.loaded ? 3 : 0, image->GetHeight());
  }
  // Failed images leave the list too, so the second load at the end has nothing to retry and
  // returns 0.
  EXPECT_FALSE(manager.HasImagesInLoadArray());
  std::vector<std::string> targets;
  for (const kivtest::HttpRequest& request : server.Requests()) targets.push_back(request.target);
  // The batch runs in parallel and the requests may arrive in any order, so they are sorted before
  // the comparison. The exact list also shows that no address was asked for twice and that neither
  // "drive" nor "done.png" was requested.
  std::sort(targets.begin(), targets.end());
  EXPECT_EQ((std::vector<std::string>{"/r/b.png", "/r/img/a.png"}), targets);
  EXPECT_EQ(0, manager.LoadImagesFromArray());
}

}  // namespace
