// The rich edit with pictures on Wine's text services and OLE: markers in, markers out, the
// cache and reference folders, animated pictures, converted foreign objects and the control's
// end with pictures in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/ResourceTestSupport.h"
#include "edit/RichEditTestSupport.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/edit/RichEditExUI.h"
#include "kivlib/window/GifPlayer.h"
#include "kivlib/window/StbImage.h"
#include "support/TestText.h"
#include "window/WindowTestSupport.h"

using namespace KivLib;
using kivtest::Text;

namespace {

using RecordingEx = kivtest::Recording<CRichEditExUI>;
using Window = kivtest::RichWindow<RecordingEx>;

// Builds a 32-bit bitmap filled with one 0xAARRGGBB colour. The negative height makes the rows run
// top-down, and 32-bit rows carry no padding, so one copy fills the image: 8 x 8 gives 64 pixels
// and 256 bytes. The caller gets the handle and must hand it on or delete it.
HBITMAP Solid(int width, int height, DWORD color) {
  std::vector<DWORD> pixels(size_t(width) * height, color);
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ::memcpy(bits, pixels.data(), pixels.size() * 4);
  return bitmap;
}

// Encodes a 2 x 2 opaque picture of one colour. The stride of 8 is two pixels of four bytes. The
// encoder's buffer is copied into the string before it is freed, so the result stands on its own.
std::string PngBytes(BYTE r, BYTE g, BYTE b) {
  const BYTE rgba[] = {r, g, b, 255, r, g, b, 255, r, g, b, 255, r, g, b, 255};
  int length = 0;
  unsigned char* encoded = KivStbWritePng(rgba, 8, 2, 2, &length);
  std::string bytes(reinterpret_cast<const char*>(encoded), size_t(length));
  KivStbFree(encoded);
  return bytes;
}

// The smallest animated-picture file: one 1 x 1 frame.
const char kGif[] =
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff\x21\xf9\x04\x01\x00\x00\x00\x00"
    "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b";

// The services' update notification, as they send it after an edit.
void Update(Window& w) { w.Host()->TxNotify(EN_UPDATE, nullptr); }

// An application resource folder with a cache and a reference folder, restored at the end.
struct PictureFolders {
  // The old path is read in the initializer list, before the body replaces it. Both subfolders
  // exist by the time the new path is set.
  PictureFolders() : before(CResourceManager::GetApplicationResourcePath()) {
    ::CreateDirectoryW((root / L"cache").c_str(), nullptr);
    ::CreateDirectoryW((root / L"refs").c_str(), nullptr);
    CResourceManager::SetApplicationResourcePath(root.Path().c_str());
  }
  // The destructor body runs before the members are destroyed, so the resource path has already
  // left the scratch folder when that folder's own destructor runs.
  ~PictureFolders() { CResourceManager::SetApplicationResourcePath(before); }
  std::wstring Cache(const wchar_t* name) const { return root / (std::wstring(L"cache\\") + name); }
  std::wstring Refs(const wchar_t* name) const { return root / (std::wstring(L"refs\\") + name); }

  // Declared before the saved path, so it is built first and destroyed last. The constructor body
  // and both path helpers rely on it.
  kivtest::ScratchFolder root;
  CKivString before;
};

// The qualified call skips the derived control's own GetText, so pictures are not expanded here:
// an inserted picture counts as one character.
std::wstring Plain(CRichEditExUI* rich) { return Text(rich->CRichEditUI::GetText()); }

// Reads through the derived GetText, which writes a cached picture as its marker and a list bitmap
// as a space. Asking for 255 characters leaves the last of the 256 zeroed elements as a
// terminator.
std::wstring Expanded(CRichEditExUI* rich) {
  wchar_t buffer[256] = {};
  rich->GetText(buffer, 255);
  return buffer;
}

TEST(RichEditExMarkers, AListMarkerBecomesAPictureAndComesBackAsASpace) {
  Window w(new RecordingEx);
  CKivPtrArray bitmaps;
  HBITMAP bitmap = Solid(8, 8, 0xFF204060);
  bitmaps.Add(bitmap);
  // The text has no file name in its marker, so the picture comes from the list passed beside it.
  w.rich->SetText(L"a<:bo:>b", bitmaps);
  Update(w);
  EXPECT_EQ(w.rich->GetRichObjectCount(), 1);
  ASSERT_EQ(w.rich->GetRichItemCount(), 1);
  EXPECT_EQ(w.rich->GetRichItemAt(0)->type, UIRITEM_BITMAP);
  // The marker's six characters collapse into one: 'a' stays at 0, the picture stands at 1 and 'b'
  // moves to 2.
  EXPECT_EQ(w.rich->GetRichItemAt(0)->position, 1);
  EXPECT_EQ(Expanded(w.rich), L"a b");
  CKivPtrArray handed;
  EXPECT_EQ(Text(w.rich->GetText(handed)), L"a b");
  ASSERT_EQ(handed.GetSize(), 1);
  // The same handle comes back, not a copy of the bitmap. It is therefore still the control's
  // picture and must not be deleted through this list.
  EXPECT_EQ(handed.GetAt(0), bitmap);
  // A value that no item answers to gives UIRITEM_NONE instead of failing.
  EXPECT_EQ(w.rich->GetRichItemType(0x7FFFFFFF), UIRITEM_NONE);
}

TEST(RichEditExMarkers, TwoListMarkersTakeTheirBitmapsInOrder) {
  Window w(new RecordingEx);
  CKivPtrArray bitmaps;
  bitmaps.Add(Solid(4, 4, 0xFFFF0000));
  bitmaps.Add(Solid(6, 6, 0xFF00FF00));
  // Markers at the very start and the very end of the text, with different bitmap sizes and
  // colours, so a swapped or skipped list entry would show in the handles compared below.
  w.rich->SetText(L"<:bo:>x<:bo:>", bitmaps);
  Update(w);
  EXPECT_EQ(w.rich->GetRichObjectCount(), 2);
  CKivPtrArray handed;
  EXPECT_EQ(Text(w.rich->GetText(handed)), L" x ");
  ASSERT_EQ(handed.GetSize(), 2);
  EXPECT_EQ(handed.GetAt(0), bitmaps.GetAt(0));
  EXPECT_EQ(handed.GetAt(1), bitmaps.GetAt(1));
}

TEST(RichEditExMarkers, CacheListAndReferenceForms) {
  PictureFolders folders;
  kivtest::WriteBytes(folders.Cache(L"f.png"), PngBytes(200, 0, 0));
  kivtest::WriteBytes(folders.Refs(L"face.png"), PngBytes(0, 0, 200));
  Window w(new RecordingEx);
  // The default text also sets the label of the cache form: with "<:img:>" in force, "<:img:>"
  // takes a list bitmap and "<:img=name:>" a file from the cache folder. A name without the label
  // is looked up in the reference folder.
  w.rich->SetImageDefaultText(L"<:img:>");
  w.rich->SetImageCachePath(L"cache");
  w.rich->SetImageReferencePath(L"refs");
  CKivPtrArray bitmaps;
  // One bitmap is enough for three markers, because the two file forms take nothing from the list.
  bitmaps.Add(Solid(4, 4, 0xFF00FF00));
  w.rich->SetText(L"1<:img=f.png:>2<:img:>3<:face.png:>4", bitmaps);
  Update(w);
  // Four digits and three pictures of one character each.
  EXPECT_EQ(Plain(w.rich).size(), 7u);
  ASSERT_EQ(w.rich->GetRichItemCount(), 3);
  // Pictures from files become UIRITEM_IMAGE whichever folder they come from; the list bitmap
  // between them becomes UIRITEM_BITMAP.
  const UIRITEM_TYPE types[] = {UIRITEM_IMAGE, UIRITEM_BITMAP, UIRITEM_IMAGE};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(w.rich->GetRichItemAt(i)->type, types[i]) << i;
  // Each file item remembers the full path it was loaded from, which shows which of the two
  // folders was searched.
  EXPECT_EQ(Text(w.rich->GetRichItemAttachedFile(w.rich->GetRichItemAt(0)->key)), folders.Cache(L"f.png"));
  EXPECT_EQ(Text(w.rich->GetRichItemAttachedFile(w.rich->GetRichItemAt(2)->key)), folders.Refs(L"face.png"));
}

// Marker texts come with stored or received text: a name that climbs out of its folder or names
// another place stays text.
TEST(RichEditExMarkers, NamesOutsideTheirFolderStayText) {
  PictureFolders folders;
  // The file really exists one level above both folders, so the climbing names and the full path
  // would find a picture if they were followed.
  kivtest::WriteBytes(folders.root / L"x.png", PngBytes(1, 2, 3));
  Window w(new RecordingEx);
  w.rich->SetImageCachePath(L"cache");
  w.rich->SetImageReferencePath(L"refs");
  const std::wstring outside = folders.root / L"x.png";
  // In order: a cache name that climbs, a reference name that climbs, a full path, and a cache
  // name with a forward slash into a subfolder.
  const std::wstring texts[] = {L"a<:bo=..\\x.png:>b", L"a<:..\\x.png:>b", L"a<:" + outside + L":>b",
                                L"a<:bo=sub/x.png:>b"};
  for (const std::wstring& text : texts) {
    SCOPED_TRACE(text);
    w.rich->SetText(text.c_str());
    Update(w);
    EXPECT_EQ(w.rich->GetRichObjectCount(), 0);
    // The marker must survive character for character, not merely fail to show a picture.
    EXPECT_EQ(Plain(w.rich), text);
  }
}

// The '@' form names a resource image. Unlike a refused file name, its marker is removed even when
// no image is found, so "ab" remains without an object or an item.
TEST(RichEditExMarkers, UnknownResourceImageLeavesNeitherMarkerNorPicture) {
  Window w(new RecordingEx);
  w.rich->SetText(L"a<:@no-such-image.png:>b");
  Update(w);
  EXPECT_EQ(Plain(w.rich), L"ab");
  EXPECT_EQ(w.rich->GetRichObjectCount(), 0);
  EXPECT_EQ(w.rich->GetRichItemCount(), 0);
}

TEST(RichEditExSettings, DefaultTextAndFolders) {
  CRichEditExUI rich;
  // Eight characters between the brackets are the most accepted here. The next call passes nine,
  // and the refusal also drops the value set before, so the getter answers null.
  rich.SetImageDefaultText(L"<:abcdefgh:>");
  EXPECT_EQ(Text(rich.GetImageDefaultText()), L"<:abcdefgh:>");
  rich.SetImageDefaultText(L"<:abcdefghi:>");
  EXPECT_EQ(rich.GetImageDefaultText(), nullptr);
  // With no default text set, the label falls back to "bo", and MakeCacheLabel builds its marker
  // from that.
  EXPECT_EQ(Text(rich.GetDefaultLabelText()), L"bo");
  EXPECT_EQ(Text(rich.MakeCacheLabel(L"n.png")), L"<:bo=n.png:>");
  rich.SetImageCachePath(L"pics");
  EXPECT_EQ(Text(rich.GetImageCachePath()), L"pics");
  // A folder name with a dot is refused and clears the earlier "pics" as well. With no cache
  // folder set, MakeCachePath has nothing to build and returns an empty string.
  rich.SetImageCachePath(L"pics.d");
  EXPECT_EQ(rich.GetImageCachePath(), nullptr);
  EXPECT_TRUE(rich.MakeCachePath().IsEmpty());
  // The derived control has its own class number but still answers to the base control's name, so
  // callers that look it up as a "RichEdit" keep working.
  EXPECT_TRUE(rich.IsClassID(25));
  EXPECT_STREQ(rich.GetClass(1), L"RichEdit");
  EXPECT_EQ(rich.GetInterface(L"RichEdit"), &rich);
}

// The cached copy is named by the picture's MD5: a second insertion finds it there and keeps the
// name, so the stored text still names the picture.
TEST(RichEditExCache, APictureInsertedTwiceKeepsItsCacheName) {
  PictureFolders folders;
  const std::wstring file = folders.root / L"p.png";
  kivtest::WriteBytes(file, PngBytes(10, 20, 30));
  // The array is a string literal, so its size includes a closing zero byte that is not part of
  // the picture file.
  kivtest::WriteBytes(folders.root / L"g.gif", std::string(kGif, sizeof(kGif) - 1));
  Window w(new RecordingEx);
  w.rich->SetImageCachePath(L"cache");
  for (const std::wstring& name : {file, folders.root / L"g.gif"}) {
    SCOPED_TRACE(name);
    // Empties the control, so the item count and the expanded text below belong to this file
    // alone.
    w.rich->SetText(L"");
    ASSERT_TRUE(w.rich->InsertImageFormFile(name.c_str(), -1, nullptr, true));
    // The second insertion meets the cached copy made by the first and must still succeed.
    ASSERT_TRUE(w.rich->InsertImageFormFile(name.c_str(), -1, nullptr, true));
    ASSERT_EQ(w.rich->GetRichItemCount(), 2);
    const CBitmapObject* first = w.rich->GetRichItemAt(0)->object;
    const CBitmapObject* second = w.rich->GetRichItemAt(1)->object;
    ASSERT_TRUE(first->IsFileCached());
    // Equal names mean that both pictures point at one cached file, which is what lets the marker
    // text be repeated for both.
    EXPECT_EQ(Text(second->GetCacheName()), Text(first->GetCacheName()));
    Update(w);
    const std::wstring label = L"<:bo=" + Text(first->GetCacheName()) + L":>";
    EXPECT_EQ(Expanded(w.rich), label + label);
  }
  // Two separately made bitmaps with equal pixels. The handles differ, so a matching cache name
  // can come only from the picture's content.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(w.rich->InsertBitmap(Solid(3, 3, 0xFF123456), -1, nullptr, true));
  // The two GIF items of the last pass are still in the control, so the new bitmaps are addressed
  // from the end of the list.
  const int count = w.rich->GetRichItemCount();
  // Checked first, because two empty names would also compare equal below.
  EXPECT_FALSE(Text(w.rich->GetRichItemAt(count - 1)->object->GetCacheName()).empty());
  EXPECT_EQ(Text(w.rich->GetRichItemAt(count - 1)->object->GetCacheName()),
            Text(w.rich->GetRichItemAt(count - 2)->object->GetCacheName()));
}

TEST(RichEditExAnimation, AGifPictureStartsTheAnimationTimer) {
  kivtest::ScratchFolder folder;
  kivtest::WriteBytes(folder / L"a.gif", std::string(kGif, sizeof(kGif) - 1));
  // Declared before the window and so destroyed after it: the timers the control stops while
  // closing still meet the fake.
  kivtest::FakeTimers timers;
  Window w(new RecordingEx);
  ASSERT_TRUE(w.rich->InsertImageFormFile((folder / L"a.gif").c_str(), 0, nullptr, false));
  ASSERT_EQ(w.rich->GetRichItemCount(), 1);
  EXPECT_EQ(w.rich->GetRichItemAt(0)->type, UIRITEM_GIF);
  // The update pass is what looks at the pictures and starts the timer, so the animation state is
  // checked after it.
  Update(w);
  EXPECT_TRUE(w.rich->IsAnimating());
  EXPECT_TRUE(w.Paint()->IsTimer(w.rich, UIRICHEDITEX_ANIMATION_TIMERID));
  bool started = false;
  // Other timers may be started too, so the recorded starts are searched for the animation's
  // period instead of counted.
  for (const auto& start : timers.starts) started |= start.second == UIRICHEDITEX_ANIMATION_PERIOD;
  EXPECT_TRUE(started);
  // Replacing the text takes the last animated picture away, and the following update must stop
  // the timer again.
  w.rich->SetText(L"gone");
  Update(w);
  EXPECT_FALSE(w.rich->IsAnimating());
  EXPECT_FALSE(w.Paint()->IsTimer(w.rich, UIRICHEDITEX_ANIMATION_TIMERID));
}

// A picture the services took from the clipboard or a drop carries no key of the control's; the
// next update pass makes it one of the control's own pictures.
TEST(RichEditExForeign, APastedBitmapBecomesABitmapItem) {
  Window w(new RecordingEx);
  w.rich->SetText(L"ab");
  // Made without an owning control, as an object from elsewhere would be.
  CBitmapObject* foreign = new CBitmapObject(nullptr);
  foreign->SetBitmap(Solid(5, 5, 0xFF0000FF));
  IRichEditOle* ole = w.rich->GetRichEditOle();
  ASSERT_NE(ole, nullptr);
  IOleClientSite* site = nullptr;
  ole->GetClientSite(&site);
  ILockBytes* bytes = nullptr;
  // The TRUE ties the memory to the byte array, so the last release frees it. The compound file
  // created on top keeps the object's data in memory.
  ASSERT_EQ(::CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes), S_OK);
  IStorage* storage = nullptr;
  ASSERT_EQ(
      ::StgCreateDocfileOnILockBytes(bytes, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, &storage),
      S_OK);
  IOleObject* object = foreign->GetOleObject(site, storage);
  ASSERT_NE(object, nullptr);
  // The zeroed record leaves the user value at 0, so the object enters the text without a key of
  // the control.
  REOBJECT record = {};
  record.cbStruct = sizeof(record);
  // Places the object between 'a' and 'b'.
  record.cp = 1;
  object->GetUserClassID(&record.clsid);
  record.poleobj = object;
  record.pstg = storage;
  record.polesite = site;
  record.dvaspect = DVASPECT_CONTENT;
  ASSERT_EQ(ole->InsertObject(&record), S_OK);
  // The services hold their own references to what they keep, so the test gives back the ones it
  // got while building the object.
  for (IUnknown* each : {static_cast<IUnknown*>(object), static_cast<IUnknown*>(storage),
                         static_cast<IUnknown*>(bytes), static_cast<IUnknown*>(site)})
    each->Release();
  // Deleted before the checks, so the item found below cannot depend on the object the bitmap came
  // from.
  delete foreign;
  // Wine's services report the update while inserting already; any later one finds nothing new.
  Update(w);
  ASSERT_EQ(w.rich->GetRichItemCount(), 1);
  EXPECT_EQ(w.rich->GetRichItemAt(0)->type, UIRITEM_BITMAP);
  EXPECT_EQ(w.rich->GetRichObjectCount(), 1);
  DWORD user = 0;
  // Object 0 stands at position 1, and its user value must be the key of the new item. That match
  // ties the object in the text to the control's list.
  EXPECT_EQ(w.rich->GetRichObjectPos(0L, user), 1);
  EXPECT_EQ(user, w.rich->GetRichItemAt(0)->key);
  // 'a', one picture character and 'b': the foreign object was replaced, not joined by a second
  // one.
  EXPECT_EQ(Plain(w.rich).size(), 3u);
}

// Counts the references of a real temporary storage and notes every call after the last one.
class CountingStorage : public IStorage {
 public:
  // Takes over the caller's reference to the inner storage, which matches the starting count of 1.
  explicit CountingStorage(IStorage* inner) : m_inner(inner) {}
  virtual ~CountingStorage() = default;
  // Answers for itself under two interfaces and refuses the rest instead of asking the inner
  // storage, so no caller gets a pointer that goes around the counting.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    Touch();
    if (riid == IID_IUnknown || riid == IID_IStorage) {
      *object = this;
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    Touch();
    return ++count;
  }
  ULONG STDMETHODCALLTYPE Release() override {
    // Noted before the count drops, so the release that ends the storage is not itself counted as
    // a late call.
    Touch();
    // The last release lets go of the inner storage but does not delete this object: its counters
    // must be readable afterwards. A further Release takes the count to -1, which leaves
    // finalReleases at 1 and raises callsAfterEnd.
    if (--count == 0) {
      ++finalReleases;
      m_inner->Release();
    }
    return ULONG(count);
  }
  HRESULT STDMETHODCALLTYPE CreateStream(const OLECHAR* a, DWORD b, DWORD c, DWORD d, IStream** e) override {
    Touch();
    return m_inner->CreateStream(a, b, c, d, e);
  }
  HRESULT STDMETHODCALLTYPE OpenStream(const OLECHAR* a, void* b, DWORD c, DWORD d, IStream** e) override {
    Touch();
    return m_inner->OpenStream(a, b, c, d, e);
  }
  HRESULT STDMETHODCALLTYPE CreateStorage(const OLECHAR* a, DWORD b, DWORD c, DWORD d,
                                          IStorage** e) override {
    Touch();
    // Counts requests, including those the inner storage then refuses.
    ++storagesMade;
    return m_inner->CreateStorage(a, b, c, d, e);
  }
  HRESULT STDMETHODCALLTYPE OpenStorage(const OLECHAR* a, IStorage* b, DWORD c, SNB d, DWORD e,
                                        IStorage** f) override {
    Touch();
    return m_inner->OpenStorage(a, b, c, d, e, f);
  }
  HRESULT STDMETHODCALLTYPE CopyTo(DWORD a, const IID* b, SNB c, IStorage* d) override {
    Touch();
    return m_inner->CopyTo(a, b, c, d);
  }
  HRESULT STDMETHODCALLTYPE MoveElementTo(const OLECHAR* a, IStorage* b, const OLECHAR* c, DWORD d) override {
    Touch();
    return m_inner->MoveElementTo(a, b, c, d);
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD a) override {
    Touch();
    return m_inner->Commit(a);
  }
  HRESULT STDMETHODCALLTYPE Revert() override {
    Touch();
    return m_inner->Revert();
  }
  HRESULT STDMETHODCALLTYPE EnumElements(DWORD a, void* b, DWORD c, IEnumSTATSTG** d) override {
    Touch();
    return m_inner->EnumElements(a, b, c, d);
  }
  HRESULT STDMETHODCALLTYPE DestroyElement(const OLECHAR* a) override {
    Touch();
    return m_inner->DestroyElement(a);
  }
  HRESULT STDMETHODCALLTYPE RenameElement(const OLECHAR* a, const OLECHAR* b) override {
    Touch();
    return m_inner->RenameElement(a, b);
  }
  HRESULT STDMETHODCALLTYPE SetElementTimes(const OLECHAR* a, const FILETIME* b, const FILETIME* c,
                                            const FILETIME* d) override {
    Touch();
    return m_inner->SetElementTimes(a, b, c, d);
  }
  HRESULT STDMETHODCALLTYPE SetClass(REFCLSID a) override {
    Touch();
    return m_inner->SetClass(a);
  }
  HRESULT STDMETHODCALLTYPE SetStateBits(DWORD a, DWORD b) override {
    Touch();
    return m_inner->SetStateBits(a, b);
  }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* a, DWORD b) override {
    Touch();
    return m_inner->Stat(a, b);
  }

  // Signed, so that a release too many becomes negative and does not wrap to a large number.
  LONG count = 1;
  int finalReleases = 0;
  int callsAfterEnd = 0;
  int storagesMade = 0;

 private:
  // Runs at the start of each interface method. Nothing counts until the final release has
  // happened; from then on each call adds one.
  void Touch() {
    if (finalReleases > 0) ++callsAfterEnd;
  }
  IStorage* m_inner;
};

// The storage function is a plain function pointer without a context argument, so the test reaches
// the wrapper through this global.
CountingStorage* g_storage = nullptr;

HRESULT MakeCountingStorage(IStorage** storage) {
  IStorage* inner = nullptr;
  // Without a name the system makes a temporary file, and STGM_DELETEONRELEASE removes it with the
  // last reference. On failure nothing is wrapped and g_storage stays as it was.
  const HRESULT hr = ::StgCreateDocfile(
      nullptr, STGM_DELETEONRELEASE | STGM_TRANSACTED | STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE,
      0, &inner);
  if (FAILED(hr)) return hr;
  g_storage = new CountingStorage(inner);
  *storage = g_storage;
  return S_OK;
}

TEST(RichEditExLifetime, TheRootStorageIsReleasedOnceWithPicturesInside) {
  // Must be set before the window is built, because the control asks for its root storage while it
  // is being set up. It is taken away right after, so later controls do not use it.
  CRichEditExUI::SetRootStorageFunction(MakeCountingStorage);
  {
    Window w(new RecordingEx);
    CRichEditExUI::SetRootStorageFunction(nullptr);
    ASSERT_NE(g_storage, nullptr);
    CKivPtrArray bitmaps;
    bitmaps.Add(Solid(4, 4, 0xFF808080));
    // No update is sent and the picture is not removed, so the control closes with it still
    // inside.
    w.rich->SetText(L"x<:bo:>y", bitmaps);
    IStorage* made = nullptr;
    EXPECT_EQ(w.rich->GetOleCallback().GetNewStorage(&made), S_OK);
    ASSERT_NE(made, nullptr);
    made->Release();
    // The count is back to a single reference while the control lives, so neither the picture nor
    // the storage request has left one behind.
    EXPECT_EQ(w.rich->GetOleCallback().GetRefCount(), 1u);
  }
  // Read after the inner scope has closed the window. One final release and no later call show
  // that the teardown order kept the storage alive until its last user was done.
  EXPECT_EQ(g_storage->finalReleases, 1);
  EXPECT_EQ(g_storage->callsAfterEnd, 0);
  // One substorage in the whole run, although the control both showed a picture and answered a
  // storage request.
  EXPECT_EQ(g_storage->storagesMade, 1);
  delete g_storage;
  g_storage = nullptr;
}

// ---- the image objects of pictures ----

std::vector<const CBitmapObject*>& DestroyedList() {
  static std::vector<const CBitmapObject*> list;
  return list;
}

void NoteDestroyed(CBitmapObject* object) { DestroyedList().push_back(object); }

// Notes the image objects destroyed while it lives.
struct DestroyedObjects {
  DestroyedObjects() {
    DestroyedList().clear();
    CBitmapObject::SetDestroyHook(NoteDestroyed);
  }
  // The hook goes first, so nothing can be added once the list is emptied.
  ~DestroyedObjects() {
    CBitmapObject::SetDestroyHook(nullptr);
    DestroyedList().clear();
  }
  // A copy would remove the hook and empty the list at its own end while the first one was still
  // in use.
  DestroyedObjects(const DestroyedObjects&) = delete;
  DestroyedObjects& operator=(const DestroyedObjects&) = delete;
  // Compares addresses and never follows them, so it can be asked about an object that is already
  // gone.
  int Count(const CBitmapObject* object) const {
    return int(std::count(DestroyedList().begin(), DestroyedList().end(), object));
  }
};

TEST(RichEditExLifetime, RemovingAPictureFreesItsObjectAndBitmap) {
  struct Case {
    const char* name;
    std::function<void(Window&, DWORD key)> remove;
  };
  // The range 0 to 3 covers the whole text: 'a', the picture and 'b'. The case without a function
  // leaves the picture in, so the window's end has to free it.
  const Case cases[] = {
      {"by key", [](Window& w, DWORD key) { w.rich->RemoveObject(key); }},
      {"by range", [](Window& w, DWORD) { w.rich->RemoveObject(0L, 3L); }},
      {"by new text", [](Window& w, DWORD) { w.rich->SetText(L"new"); }},
      {"by clearing", [](Window& w, DWORD) { w.rich->ClearAll(); }},
      {"with the control", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Lives outside the window's scope, so objects freed while the window closes are still noted.
    // A new one per case starts with an empty list.
    DestroyedObjects destroyed;
    HBITMAP bitmap = Solid(8, 8, 0xFF204060);
    const CBitmapObject* object = nullptr;
    {
      Window w(new RecordingEx);
      CKivPtrArray bitmaps;
      bitmaps.Add(bitmap);
      w.rich->SetText(L"a<:bo:>b", bitmaps);
      Update(w);
      ASSERT_EQ(w.rich->GetRichItemCount(), 1);
      object = w.rich->GetRichItemAt(0)->object;
      ASSERT_EQ(object->GetBitmap(), bitmap);
      if (c.remove) {
        c.remove(w, w.rich->GetRichItemAt(0)->key);
        EXPECT_EQ(w.rich->GetRichItemCount(), 0);
        // The object is freed by the removal itself; no update pass runs in between.
        EXPECT_EQ(destroyed.Count(object), 1);
      }
    }
    // Still one after the window's end: a picture removed earlier is not freed again, and one left
    // in is freed here.
    EXPECT_EQ(destroyed.Count(object), 1);
    // GDI answers 0 for a handle that is no longer an object, so the bitmap went together with its
    // picture.
    EXPECT_EQ(::GetObjectType(bitmap), 0u);
  }
}

// The objects the application hands the control itself are released as before and never freed
// by it.
TEST(RichEditExLifetime, AnObjectTheApplicationAddsOutlivesItsItem) {
  DestroyedObjects destroyed;
  Window w(new RecordingEx);
  auto* own = new CBitmapObject(w.rich);
  ASSERT_NE(w.rich->AddObject(own->GetKey(), own, UIRITEM_BITMAP, nullptr), nullptr);
  // Takes the item out of the list but leaves the object to its owner, which is why the test
  // deletes it itself.
  w.rich->RemoveObject(own->GetKey());
  EXPECT_EQ(w.rich->GetRichItemCount(), 0);
  EXPECT_EQ(destroyed.Count(own), 0);
  delete own;
  EXPECT_EQ(destroyed.Count(own), 1);
}

// A GIF picture that was painted has a playing player; the picture's end stops its thread.
TEST(RichEditExLifetime, APaintedGifPictureStopsItsPlayerWithItsItem) {
  kivtest::ScratchFolder folder;
  const std::wstring gif = folder / L"a.gif";
  kivtest::WriteBytes(gif, std::string(kGif, sizeof(kGif) - 1));
  // The first pass removes the picture while the control lives, the second leaves it for the
  // control's end.
  for (const bool removed : {true, false}) {
    SCOPED_TRACE(removed ? "removed" : "left at the control's end");
    DestroyedObjects destroyed;
    const CBitmapObject* object = nullptr;
    HANDLE thread = nullptr;
    {
      Window w(new RecordingEx);
      ASSERT_TRUE(w.rich->InsertImageFormFile(gif.c_str(), 0, nullptr, false));
      Update(w);
      ASSERT_EQ(w.rich->GetRichItemCount(), 1);
      object = w.rich->GetRichItemAt(0)->object;
      CGifPlayer* player = object->GetGifPlayer();
      ASSERT_NE(player, nullptr);
      CMemDC dc;
      // Painting is what sets the player going; without it there would be no thread to wait for.
      w.PaintInto(dc);
      ASSERT_TRUE(player->IsPlaying());
      // Held open so that the id cannot be reused before the wait below.
      thread = ::OpenThread(SYNCHRONIZE, FALSE, GifPlayerInspector::ThreadId(*player));
      ASSERT_NE(thread, nullptr);
      if (removed) {
        // Empty text takes the picture out, and its object must be gone at once, with the window
        // still open.
        w.rich->SetText(L"");
        EXPECT_EQ(destroyed.Count(object), 1);
      }
    }
    EXPECT_EQ(destroyed.Count(object), 1);
    // The thread sets its stop event as its last act; the wait gives it the moment it needs.
    EXPECT_EQ(::WaitForSingleObject(thread, 30000), static_cast<DWORD>(WAIT_OBJECT_0));
    ::CloseHandle(thread);
  }
}

TEST(RichEditExCallback, AcceptsDataOnlyWhenEditable) {
  Window w(new RecordingEx);
  // Stands in as the data object; it lives on the stack and is made without a control.
  CBitmapObject data(nullptr);
  CLIPFORMAT format = CF_UNICODETEXT;
  // A format the caller has already chosen is kept, while a zero below is filled in with CF_TEXT.
  EXPECT_EQ(w.rich->GetOleCallback().QueryAcceptData(&data, &format, 0, TRUE, nullptr), S_OK);
  EXPECT_EQ(format, CF_UNICODETEXT);
  format = 0;
  EXPECT_EQ(w.rich->GetOleCallback().QueryAcceptData(&data, &format, 0, TRUE, nullptr), S_OK);
  EXPECT_EQ(format, CF_TEXT);
  w.rich->SetReadOnly(true);
  // The same call that succeeded above fails once the control is read-only, whatever the format.
  EXPECT_EQ(w.rich->GetOleCallback().QueryAcceptData(&data, &format, 0, TRUE, nullptr), E_FAIL);
  // The callback builds no clipboard object of its own and leaves copying to the services.
  EXPECT_EQ(w.rich->GetOleCallback().GetClipboardData(nullptr, 0, nullptr), E_NOTIMPL);
}

}  // namespace
