// The rich edit's image objects: reference counting, the data-object answers, file types, the
// pixel rules of decoding, resources, copies and the clipboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ResourceTestSupport.h"
#include "kivlib/edit/BitmapObject.h"
#include "kivlib/window/StbImage.h"

using namespace KivLib;

namespace {

// Exposes the protected file typing and tells when the object is gone.
class ProbeObject : public CBitmapObject {
 public:
  // The flag pointer may be null, and then nothing is reported. The base gets a null argument, so
  // a probe has no owning control; the InsertBitmap test below relies on that.
  explicit ProbeObject(bool* destroyed = nullptr) : CBitmapObject(nullptr), m_destroyed(destroyed) {}
  // Runs for stack objects, for a plain delete and for a delete inside Release alike, so the flag
  // must outlive the object.
  ~ProbeObject() override {
    if (m_destroyed) *m_destroyed = true;
  }
  using CBitmapObject::GetFileType;

 private:
  bool* m_destroyed;
};

// Encodes pixels given as R, G, B, A bytes with a row stride of width * 4. The encoder's buffer is
// copied into the vector before KivStbFree gives it back, so callers have nothing to free.
std::vector<BYTE> Png(const std::vector<BYTE>& rgba, int width, int height) {
  int length = 0;
  unsigned char* encoded = KivStbWritePng(rgba.data(), width * 4, width, height, &length);
  std::vector<BYTE> bytes(encoded, encoded + length);
  KivStbFree(encoded);
  return bytes;
}

// Reads a bitmap as 32-bit values in the form 0xAARRGGBB, whatever kind of bitmap it is, because
// GetDIBits converts to the format asked for. The negative height asks for top-down rows, so index
// 0 is the top left pixel and the last index is the bottom right one.
std::vector<DWORD> Pixels(HBITMAP bitmap) {
  BITMAP described = {};
  ::GetObjectW(bitmap, sizeof(described), &described);
  std::vector<DWORD> pixels(size_t(described.bmWidth) * described.bmHeight);
  BITMAPINFO info = {};
  info.bmiHeader = {
      sizeof(BITMAPINFOHEADER), described.bmWidth, -described.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  HDC screen = ::GetDC(nullptr);
  ::GetDIBits(screen, bitmap, 0, UINT(described.bmHeight), pixels.data(), &info, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  return pixels;
}

// Makes a 32-bit top-down bitmap whose top left pixel is first and whose other pixels are rest. It
// needs at least one pixel, since pixels[0] is written without a check. The caller gets the handle
// and must delete it or pass it on.
HBITMAP Solid(int width, int height, DWORD first, DWORD rest) {
  std::vector<DWORD> pixels(size_t(width) * height, rest);
  pixels[0] = first;
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  // The section's memory belongs to the bitmap and goes with it, so the pixels are copied in and
  // bits is not freed.
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ::memcpy(bits, pixels.data(), pixels.size() * 4);
  return bitmap;
}

// Each row decodes a one-pixel PNG. Half red: 255 * 128 / 255 = 128, which is 0x80 for both alpha
// and red, giving 0x80800000. Opaque 10, 20, 30 becomes 0A, 14, 1E under alpha FF. The keyed row
// shows that the key is compared with the whole value, alpha included. In the last row the
// replacement comes from alpha 0, as the pixel 9, 9, 9 does not equal the key.
TEST(BitmapObjectDecode, PixelRules) {
  const struct {
    const char* name;
    BYTE r, g, b, a;
    DWORD key;
    DWORD replacement;
    DWORD expected;
  } cases[] = {
      {"half red is premultiplied", 255, 0, 0, 128, 0, 0x12345678, 0x80800000},
      {"transparent takes the replacement", 1, 2, 3, 0, 0, 0xAABBCCDD, 0xAABBCCDD},
      {"opaque is copied", 10, 20, 30, 255, 0, 0, 0xFF0A141E},
      {"a keyed pixel takes the replacement", 10, 20, 30, 255, 0xFF0A141E, 0x11223344, 0x11223344},
      {"file pictures: transparent becomes white", 9, 9, 9, 0, 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<BYTE> png = Png({c.r, c.g, c.b, c.a}, 1, 1);
    HBITMAP bitmap = CBitmapObject::LoadFromBuffer(png.data(), DWORD(png.size()), c.key, c.replacement);
    ASSERT_NE(bitmap, nullptr);
    // GetObjectW fills a whole DIBSECTION only for a DIB section; for another bitmap it returns a
    // smaller size. The size check therefore has to pass before bmBits can be read directly.
    DIBSECTION section = {};
    ASSERT_EQ(::GetObjectW(bitmap, sizeof(section), &section), int(sizeof(section)));
    EXPECT_EQ(section.dsBm.bmBitsPixel, 32);
    EXPECT_EQ(*static_cast<const DWORD*>(section.dsBm.bmBits), c.expected);
    ::DeleteObject(bitmap);
  }
  // Bytes that cannot be decoded must give a null handle rather than an empty bitmap.
  const BYTE junk[] = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  EXPECT_EQ(CBitmapObject::LoadFromBuffer(junk, sizeof(junk), 0, 0), nullptr);
}

TEST(BitmapObjectFiles, TypesByName) {
  // Case does not matter. Both x.png.bmp and x.bmp.png count as BMP, so the last extension alone
  // does not decide. A bare .png has no name before the extension and is OTHER, as are a name
  // without an extension and a null name.
  const struct {
    const wchar_t* name;
    int type;
  } cases[] = {
      {L"a.bmp", UIBITMAPFILE_BMP},     {L"A.PNG", UIBITMAPFILE_PNG},   {L"x.png.bmp", UIBITMAPFILE_BMP},
      {L"x.bmp.png", UIBITMAPFILE_BMP}, {L"a.Jpeg", UIBITMAPFILE_JPEG}, {L"b.jpg", UIBITMAPFILE_JPEG},
      {L"c.gif", UIBITMAPFILE_GIF},     {L"d.ico", UIBITMAPFILE_ICO},   {L".png", UIBITMAPFILE_OTHER},
      {L"readme", UIBITMAPFILE_OTHER},  {nullptr, UIBITMAPFILE_OTHER},
  };
  for (const auto& c : cases) {
    // A std::wstring must not be built from a null pointer, so the null case needs its own label.
    SCOPED_TRACE(c.name ? std::wstring(c.name) : L"null");
    EXPECT_EQ(ProbeObject::GetFileType(c.name), c.type);
  }
}

TEST(BitmapObjectFiles, LoadsPicturesButNotIcons) {
  kivtest::ScratchFolder folder;
  // Two pixels side by side: the opaque one must come back as 0xFF010203, and the one with alpha 0
  // must take the white replacement passed to LoadImageFile.
  const std::vector<BYTE> png = Png({1, 2, 3, 255, 4, 5, 6, 0}, 2, 1);
  const std::wstring picture = folder / L"p.png";
  const std::wstring icon = folder / L"i.ico";
  kivtest::WriteBytes(picture, std::string(png.begin(), png.end()));
  // An icon file's bytes are no image the decoder reads.
  kivtest::WriteBytes(icon, std::string("\0\0\1\0\1\0\1\1\0\0\1\0\x20\0", 14));
  HBITMAP loaded = CBitmapObject::LoadImageFile(picture.c_str(), 0xFFFFFF, 0xFFFFFFFF);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(Pixels(loaded), (std::vector<DWORD>{0xFF010203, 0xFFFFFFFF}));
  ::DeleteObject(loaded);
  EXPECT_EQ(CBitmapObject::LoadImageFile(icon.c_str(), 0, 0), nullptr);
  EXPECT_EQ(CBitmapObject::LoadImageFile((folder / L"missing.png").c_str(), 0, 0), nullptr);
  EXPECT_EQ(RichItemTypeOfFile(UIBITMAPFILE_ICO), 5);

  // An object that has a bitmap keeps it.
  ProbeObject object;
  // LoadImageW must answer 0 here and leave the handle as it was; the empty object further down
  // answers 1 for the same file.
  object.SetBitmap(Solid(1, 1, 0xFF000000, 0));
  const HBITMAP kept = object.GetBitmap();
  EXPECT_EQ(object.LoadImageW(picture.c_str(), 0xFFFFFFFF), 0);
  EXPECT_EQ(object.GetBitmap(), kept);
  ProbeObject empty;
  EXPECT_EQ(empty.LoadImageW(picture.c_str(), 0xFFFFFFFF), 1);
  EXPECT_NE(empty.GetBitmap(), nullptr);
}

// A new object counts 0 references, not 1. Release on it wraps the unsigned count to 0xFFFFFFFF,
// which is not 0, so the object stays and has to be deleted by hand. After an AddRef the count
// goes 1, then 0, and Release deletes the object itself.
TEST(BitmapObjectCounting, ReleaseAtZeroKeepsTheObject) {
  bool destroyed = false;
  ProbeObject* fresh = new ProbeObject(&destroyed);
  EXPECT_EQ(fresh->Release(), 0xFFFFFFFFu);
  EXPECT_FALSE(destroyed);
  delete fresh;

  destroyed = false;
  ProbeObject* counted = new ProbeObject(&destroyed);
  EXPECT_EQ(counted->AddRef(), 1u);
  EXPECT_EQ(counted->Release(), 0u);
  // Only the flag may be read here, since counted already points to freed memory.
  EXPECT_TRUE(destroyed);
}

// The request asks for CF_TEXT in global memory, yet the answer is a GDI bitmap: the requested
// format is not looked at. Without a bitmap the answer is E_HANDLE.
TEST(BitmapObjectData, AnswersTheBitmapForAnyFormat) {
  ProbeObject object;
  FORMATETC text = {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium = {};
  EXPECT_EQ(object.GetData(&text, &medium), E_HANDLE);
  object.SetBitmap(Solid(2, 2, 0xFF112233, 0xFF445566));
  ASSERT_EQ(object.GetData(&text, &medium), S_OK);
  EXPECT_EQ(medium.tymed, DWORD(TYMED_GDI));
  ASSERT_NE(medium.hBitmap, nullptr);
  // The medium must carry a copy. ReleaseStgMedium deletes the bitmap in the medium, which would
  // otherwise destroy the one that the object still holds.
  EXPECT_NE(medium.hBitmap, object.GetBitmap());
  EXPECT_EQ(Pixels(medium.hBitmap)[0], 0xFF112233u);
  ::ReleaseStgMedium(&medium);

  EXPECT_EQ(object.QueryGetData(&text), E_NOTIMPL);
  IEnumFORMATETC* formats = nullptr;
  EXPECT_EQ(object.EnumFormatEtc(DATADIR_GET, &formats), E_NOTIMPL);
  DWORD connection = 0;
  EXPECT_EQ(object.DAdvise(&text, 0, nullptr, &connection), E_NOTIMPL);
  // The test's own reference: the object lives on the stack and must never delete itself.
  EXPECT_EQ(object.AddRef(), 1u);
  void* unknown = nullptr;
  // A successful query adds a reference, so the count goes from 1 to 2 and the Release below
  // returns 1. The test stops there because a further Release would reach 0 and delete a stack
  // object.
  EXPECT_EQ(object.QueryInterface(IID_IDataObject, &unknown), S_OK);
  EXPECT_EQ(unknown, static_cast<IDataObject*>(&object));
  EXPECT_EQ(object.Release(), 1u);
  // A failed query must also clear the out pointer, which still holds the address from the
  // successful query.
  EXPECT_EQ(object.QueryInterface(IID_IStorage, &unknown), E_NOINTERFACE);
  EXPECT_EQ(unknown, nullptr);
}

// Stands for whatever owns a medium that a data object hands out; counts its references.
class MediumOwner : public IUnknown {
 public:
  // The out pointer is cleared first, so a refused interface leaves null behind, as COM requires.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown)) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs); }
  // It only counts and never deletes, so the owner can live on the stack and its count can be read
  // after the last release.
  ULONG STDMETHODCALLTYPE Release() override { return ULONG(--refs); }
  virtual ~MediumOwner() = default;

  // The 1 is the test's own reference; a balanced run ends at 1 again.
  LONG refs = 1;
};

// Hands out a copy of one medium, with a reference of its owner, for any format.
class MediumSource : public ProbeObject {
 public:
  // Stores the medium without adding a reference. The bitmap and the owner stay with the test and
  // must outlive the source.
  explicit MediumSource(const STGMEDIUM& medium) : m_medium(medium) {}
  // Each medium handed out carries one reference of its owner. With pUnkForRelease set,
  // ReleaseStgMedium calls Release on that owner instead of deleting the bitmap, so the receiver's
  // release balances this AddRef.
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC*, STGMEDIUM* out) override {
    *out = m_medium;
    if (out->pUnkForRelease) out->pUnkForRelease->AddRef();
    return S_OK;
  }

 private:
  STGMEDIUM m_medium;
};

// Every medium a picture is made from is given back, whatever it holds; a bitmap that its source
// still owns is copied, never taken.
TEST(BitmapObjectData, EveryMediumTakenIsGivenBack) {
  HBITMAP owned = Solid(2, 2, 0xFF112233, 0xFF445566);
  struct Case {
    const char* name;
    DWORD tymed;
    HBITMAP bitmap;
  };
  // The three rows are a wrong medium type, the right type with a null handle, and a usable
  // bitmap. In each of them the reference taken in GetData must be returned, also where no picture
  // results.
  const Case cases[] = {
      {"not a bitmap", TYMED_HGLOBAL, nullptr},
      {"no bitmap", TYMED_GDI, nullptr},
      {"a bitmap its source owns", TYMED_GDI, owned},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MediumOwner owner;
    STGMEDIUM medium = {};
    medium.tymed = c.tymed;
    medium.hBitmap = c.bitmap;
    medium.pUnkForRelease = &owner;
    // The source copies the medium, so all its fields must be set before this line.
    MediumSource source(medium);
    {
      // Without an owning control no picture is embedded, whatever the medium.
      ProbeObject object;
      EXPECT_FALSE(object.InsertBitmap(&source, 1));
      // Whether or not a picture was kept, the object must not hold the source's own handle.
      EXPECT_TRUE(object.GetBitmap() == nullptr || object.GetBitmap() != owned);
    }
    // Checked after the inner scope, so references given back by the object's destructor count
    // too. The count goes from 1 to 2 in GetData and must be 1 again.
    EXPECT_EQ(owner.refs, 1);
  }
  // GetObjectType returns 0 for a deleted handle, so this shows that the source's bitmap survived
  // all three rounds.
  EXPECT_EQ(::GetObjectType(owned), DWORD(OBJ_BITMAP));
  ::DeleteObject(owned);
}

// A null buffer turns the call into a size query that writes to its last argument. The shorter
// size goes into a variable of its own, so the full size is still there for the call that must
// succeed.
TEST(BitmapObjectResources, SizeQueryAndShortBuffer) {
  HINSTANCE user32 = ::GetModuleHandleW(L"user32.dll");
  const wchar_t* name = MAKEINTRESOURCEW(32754);  // the close box bitmap every user32 carries
  int size = 0;
  ASSERT_EQ(CBitmapObject::GetResource(name, RT_BITMAP, user32, nullptr, size), 1);
  ASSERT_GT(size, 1);
  std::vector<BYTE> buffer(size_t(size), 0);
  int shorter = size - 1;
  EXPECT_EQ(CBitmapObject::GetResource(name, RT_BITMAP, user32, buffer.data(), shorter), 0);
  EXPECT_EQ(CBitmapObject::GetResource(name, RT_BITMAP, user32, buffer.data(), size), 1);
  // The buffer started as zeros, so any difference shows that the data was really copied.
  EXPECT_NE(std::vector<BYTE>(size_t(size), 0), buffer);
  EXPECT_EQ(CBitmapObject::GetResource(MAKEINTRESOURCEW(1), L"NOSUCHTYPE", user32, nullptr, size), 0);
}

// The first pixel is 0 and the second is not. A back colour of 0 means no fill and returns 0.
// CopyBitmap with a colour fills the copy and leaves its source alone, which is why the later
// update of the source still finds its zero pixel and returns 1.
TEST(BitmapObjectCopies, BackColourFillsOnlyBlackPixels) {
  HBITMAP bitmap = Solid(2, 1, 0, 0xFF102030);
  EXPECT_EQ(CBitmapObject::UpdateBitmapBackColor(bitmap, 0), 0);
  EXPECT_EQ(Pixels(bitmap), (std::vector<DWORD>{0, 0xFF102030}));
  HBITMAP plain = CBitmapObject::CopyBitmap(bitmap, 0);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(Pixels(plain), (std::vector<DWORD>{0, 0xFF102030}));
  HBITMAP filled = CBitmapObject::CopyBitmap(bitmap, 0xFFFFFFFF);
  EXPECT_EQ(Pixels(filled), (std::vector<DWORD>{0xFFFFFFFF, 0xFF102030}));
  EXPECT_EQ(CBitmapObject::UpdateBitmapBackColor(bitmap, 0xFF00FF00), 1);
  EXPECT_EQ(Pixels(bitmap), (std::vector<DWORD>{0xFF00FF00, 0xFF102030}));
  // The copies are independent bitmaps, so each handle is deleted separately.
  for (HBITMAP each : {bitmap, plain, filled}) ::DeleteObject(each);
  EXPECT_EQ(CBitmapObject::CopyBitmap(nullptr, 0), nullptr);
}

TEST(BitmapObjectClipboard, BitmapRoundTrip) {
  ProbeObject object;
  EXPECT_EQ(object.CopyToClipboard(nullptr), 0);
  object.SetBitmap(Solid(3, 2, 0xFFABCDEF, 0xFF010203));
  ASSERT_EQ(object.CopyToClipboard(nullptr), 1);
  ASSERT_TRUE(::OpenClipboard(nullptr));
  // This handle belongs to the clipboard. It must not be deleted, and its pixels are read before
  // the clipboard is closed.
  HBITMAP pasted = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP));
  ASSERT_NE(pasted, nullptr);
  EXPECT_NE(pasted, object.GetBitmap());
  const std::vector<DWORD> pixels = Pixels(pasted);
  ::CloseClipboard();
  ASSERT_EQ(pixels.size(), 6u);
  // The top byte is masked off, so the check covers colour only and not whether the clipboard kept
  // alpha. Index 5 is the last of the 3 * 2 pixels.
  EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xABCDEFu);
  EXPECT_EQ(pixels[5] & 0xFFFFFF, 0x010203u);
}

}  // namespace
