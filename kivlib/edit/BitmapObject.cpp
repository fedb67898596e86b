/*
 * Builds pictures for a rich edit and supplies the bitmap helpers around them. A picture joins
 * three things under one key: the CBitmapObject that owns the bitmap, the owner's item that holds
 * a reference to it, and a static OLE object in the text whose dwUser repeats the key. The static
 * InsertBitmap overloads put these together; the member overloads do the embedding, each ending in
 * the HBITMAP one, which stores the bitmap before it asks OLE to render from this data object.
 * Files and resources other than BMP files pass through LoadFromBuffer, and copies and recolouring
 * go through ReadPixels and a pixel vector.
 */
#include "kivlib/edit/BitmapObject.h"

#include "kivlib/core/Clipboard.h"
#include "kivlib/core/FileBytes.h"
#include "kivlib/edit/RichEditExUI.h"
#include "kivlib/window/GifPlayer.h"
#include "kivlib/window/StbImage.h"
#include "pixel/core/BitmapGdi.h"

#include <atomic>
#include <new>
#include <vector>

namespace KivLib {

namespace {

// Keys are drawn once per object and never reused in a process; 0 stays free, as the user value
// of embedded objects the control did not make.
DWORD NextObjectKey() {
  // The counter is atomic, so objects made on different threads at once still draw different
  // numbers.
  static std::atomic<DWORD> next{0};
  DWORD key = ++next;
  // When the counter wraps from 0xFFFFFFFF to 0, a second increment steps past the reserved value
  // and yields 1.
  if (key == 0) key = ++next;
  return key;
}

// Shared by all objects of the process; a plain pointer without locking, so set it while no other
// thread destroys objects.
CBitmapObject::DESTROYHOOK s_pfnDestroyHook = nullptr;

// Used both to ask a foreign data object for its bitmap and to store the object's own, so both
// sides speak of the same format, aspect and medium.
FORMATETC BitmapFormat() { return {CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_GDI}; }

// Releases a COM reference at scope end.
template <class T>
struct ComHold {
  // Public so that its address can go to calls that return an interface through a pointer. Copying
  // is deleted because two holders of one pointer would release it twice.
  T* p = nullptr;
  ComHold() = default;
  ComHold(const ComHold&) = delete;
  ComHold& operator=(const ComHold&) = delete;
  ~ComHold() {
    if (p) p->Release();
  }
};

// The screen DC for GetDIBits and SetDIBits, given back at scope end.
struct ScreenDC {
  // GetDC can fail, so users test dc before drawing on it; the destructor skips a null one.
  HDC dc = ::GetDC(nullptr);
  ScreenDC() = default;
  ScreenDC(const ScreenDC&) = delete;
  ScreenDC& operator=(const ScreenDC&) = delete;
  ~ScreenDC() {
    if (dc) ::ReleaseDC(nullptr, dc);
  }
};

// Describes pixels as one DWORD each with no padding between rows, which is why the callers can
// size their buffers as width times height. Only the header is filled; the colour entry stays
// zero.
BITMAPINFO TopDown32(int width, int height) {
  XDIBINFO header;
  InitDibInfo(&header, width, height, BI_RGB);
  BITMAPINFO info = {};
  info.bmiHeader = header.header;
  return info;
}

// The bitmap's pixels as top-down 32-bit rows; false on any failure.
bool ReadPixels(HBITMAP bitmap, std::vector<DWORD>& pixels, int& width, int& height) {
  // GetObjectW fails for a handle that is no bitmap, and the height test keeps a non-positive
  // value out of the buffer size below.
  BITMAP described = {};
  if (!bitmap || !::GetObjectW(bitmap, sizeof(described), &described) || described.bmHeight <= 0)
    return false;
  width = described.bmWidth;
  height = described.bmHeight;
  BITMAPINFO info = TopDown32(width, height);
  pixels.assign(size_t(width) * size_t(height), 0);
  ScreenDC screen;
  // GetDIBits converts from whatever depth the bitmap has. It needs a bitmap that is not selected
  // into a device context, and returns the number of rows copied, 0 on failure.
  return screen.dc &&
         ::GetDIBits(screen.dc, bitmap, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS) != 0;
}

// A new screen-compatible bitmap holding the pixels; null when it cannot be made or written.
HBITMAP WritePixels(const std::vector<DWORD>& pixels, int width, int height) {
  ScreenDC screen;
  if (!screen.dc) return nullptr;
  HBITMAP copy = ::CreateCompatibleBitmap(screen.dc, width, height);
  if (!copy) return nullptr;
  BITMAPINFO info = TopDown32(width, height);
  // The new bitmap has no owner yet, so a failed write must delete it here. On success it belongs
  // to the caller.
  if (::SetDIBits(screen.dc, copy, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS) == 0) {
    ::DeleteObject(copy);
    return nullptr;
  }
  return copy;
}

// Recolours only pixels whose four bytes are all zero: opaque black, 0xFF000000, stays as it is. A
// colour of 0 means no replacement.
void ReplaceBlack(std::vector<DWORD>& pixels, DWORD color) {
  if (!color) return;
  for (DWORD& pixel : pixels)
    if (pixel == 0) pixel = color;
}

}  // namespace

// Links the file type kept by the object to the item type the owner stores; JPEG and PNG share one
// item type.
int RichItemTypeOfFile(int fileType) {
  switch (fileType) {
    case UIBITMAPFILE_BMP:
      return UIRITEM_BMP;
    case UIBITMAPFILE_ICO:
      return UIRITEM_ICO;
    case UIBITMAPFILE_JPEG:
    case UIBITMAPFILE_PNG:
      return UIRITEM_IMAGE;
    case UIBITMAPFILE_GIF:
      return UIRITEM_GIF;
    case UIBITMAPFILE_HANDLE:
      return UIRITEM_BITMAP;
    default:
      return 0;
  }
}

void CBitmapObject::SetDestroyHook(DESTROYHOOK hook) { s_pfnDestroyHook = hook; }

// The key is drawn once here and stays fixed, since the owner's item and the embedded object are
// both matched by it.
CBitmapObject::CBitmapObject(CRichEditExUI* owner) : m_pOwner(owner), m_dwKey(NextObjectKey()) {}

CBitmapObject::~CBitmapObject() {
  // The hook runs first, while the bitmap, player and names can still be read through the pointer
  // it gets.
  if (s_pfnDestroyHook) s_pfnDestroyHook(this);
  if (m_hBitmap) ::DeleteObject(m_hBitmap);
  if (m_pGifPlayer) {
    // Playback is stopped before the player is freed.
    m_pGifPlayer->Stop();
    delete m_pGifPlayer;
  }
  ReleaseBuffer(&m_pstrFile);
  ReleaseBuffer(&m_pstrCacheName);
}

HRESULT STDMETHODCALLTYPE CBitmapObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
  return CDataObject::GetData(format, medium);
}

// ---- making pictures ----

CBitmapObject* CBitmapObject::InsertBitmap(CRichEditExUI* owner, const wchar_t* file, DWORD key,
                                           DWORD replacement, const wchar_t* label) {
  if (!owner) return nullptr;
  const int fileType = GetFileType(file);
  if (fileType == UIBITMAPFILE_HANDLE || fileType == UIBITMAPFILE_OTHER) return nullptr;
  // Loading comes before any object is made, so an unreadable file fails with nothing to undo.
  HBITMAP bitmap = LoadImageFile(file, key, replacement);
  if (!bitmap) return nullptr;
  CBitmapObject* object = new (std::nothrow) CBitmapObject(owner);
  if (!object) {
    ::DeleteObject(bitmap);
    return nullptr;
  }
  object->SetFile(file);
  object->m_nFileType = fileType;
  if (fileType == UIBITMAPFILE_GIF) {
    // A missing player is no error here: the bitmap already loaded is embedded either way.
    object->m_pGifPlayer = new (std::nothrow) CGifPlayer;
    if (object->m_pGifPlayer) object->m_pGifPlayer->LoadFromFile(file);
  }
  // Kept in a local because the failure path below removes the item by key.
  const DWORD objectKey = object->GetKey();
  // On failure AddOwnerItem has already let go of the object, so only the bitmap is left to
  // delete: the object does not own it until the InsertBitmap call below.
  if (!object->AddOwnerItem(RichItemTypeOfFile(fileType), label)) {
    ::DeleteObject(bitmap);
    return nullptr;
  }
  if (!object->InsertBitmap(bitmap, objectKey)) {
    // The item's release is the object's last one: it goes with its bitmap and player.
    owner->RemoveObject(objectKey);
    return nullptr;
  }
  return object;
}

// Turns an object already embedded in the text into a picture of this class, by taking its bitmap
// through IDataObject. The record's own reference is released and cleared only on success; after a
// failure the caller's record is as it was.
CBitmapObject* CBitmapObject::InsertBitmap(CRichEditExUI* owner, REOBJECT* record, const wchar_t* label) {
  if (!owner || !record || !record->poleobj) return nullptr;
  CBitmapObject* object = new (std::nothrow) CBitmapObject(owner);
  if (!object) return nullptr;
  IDataObject* data = nullptr;
  if (FAILED(record->poleobj->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&data))) || !data) {
    delete object;
    return nullptr;
  }
  // Embedding comes before the item here, so until AddOwnerItem is called no item refers to the
  // object and the failure path can delete it directly.
  const bool made = object->InsertBitmap(data, object->GetKey());
  data->Release();
  if (!made) {
    delete object;
    return nullptr;
  }
  object->m_nFileType = UIBITMAPFILE_HANDLE;
  if (!object->AddOwnerItem(UIRITEM_BITMAP, label)) return nullptr;
  record->poleobj->Release();
  record->poleobj = nullptr;
  return object;
}

CBitmapObject* CBitmapObject::InsertBitmap(CRichEditExUI* owner, HBITMAP bitmap, const wchar_t* label) {
  if (!owner) return nullptr;
  CBitmapObject* object = new (std::nothrow) CBitmapObject(owner);
  if (!object) {
    // The caller gave the bitmap away with the call, so it is deleted even when there is no object
    // to hold it.
    if (bitmap) ::DeleteObject(bitmap);
    return nullptr;
  }
  object->m_nFileType = UIBITMAPFILE_HANDLE;
  // This call hands the bitmap to the object at once, also when embedding fails; deleting the
  // object then frees the bitmap with it.
  if (!object->InsertBitmap(bitmap, object->GetKey())) {
    delete object;
    return nullptr;
  }
  return object->AddOwnerItem(UIRITEM_BITMAP, label) ? object : nullptr;
}

// The reference is taken before AddObject, so the item is covered from the moment it stores the
// pointer. After a false return the caller must not touch the object again.
bool CBitmapObject::AddOwnerItem(int itemType, const wchar_t* label) {
  // The reference the item holds. Objects that the application adds with AddObject itself keep
  // the count they were given.
  AddRef();
  if (m_pOwner && m_pOwner->AddObject(m_dwKey, this, UIRITEM_TYPE(itemType), label)) return true;
  Release();
  return false;
}

// ---- embedding ----

bool CBitmapObject::InsertBitmap(IDataObject* data, DWORD key) {
  if (!data) return false;
  FORMATETC format = BitmapFormat();
  STGMEDIUM medium = {};
  if (FAILED(data->GetData(&format, &medium))) return false;
  // Whatever came back is given back, also a medium of another kind or without a bitmap.
  if (medium.tymed != TYMED_GDI || !medium.hBitmap) {
    ::ReleaseStgMedium(&medium);
    return false;
  }
  // From here the handle either passes to this object, in which case the medium must not be
  // released, or is replaced by a copy. A 32-bit bitmap with no release object is kept as it is; a
  // 24-bit one is copied.
  HBITMAP bitmap = medium.hBitmap;
  BITMAP described = {};
  if (!::GetObjectW(bitmap, sizeof(described), &described)) {
    ::ReleaseStgMedium(&medium);
    return false;
  }
  // A bitmap that its source still owns (one with a release object) is copied like one of
  // another depth; only a bitmap handed over outright becomes the object's.
  if (described.bmBitsPixel != 32 || medium.pUnkForRelease) {
    // The copy is made before the medium is released, because the release may free the source
    // bitmap. A failed copy gives null, which the overload below turns into false.
    bitmap = CopyBitmap(medium.hBitmap, 0);
    ::ReleaseStgMedium(&medium);
  }
  return InsertBitmap(bitmap, key);
}

// Embeds the bitmap at the selection of the owner's text. It takes ownership before any step that
// can fail, so a caller that gets false for a non-null bitmap must not delete it.
bool CBitmapObject::InsertBitmap(HBITMAP bitmap, DWORD key) {
  if (!bitmap) return false;
  SetBitmap(bitmap);
  IRichEditOle* ole = m_pOwner ? m_pOwner->GetRichEditOle() : nullptr;
  if (!ole) return false;
  ComHold<IOleClientSite> site;
  ole->GetClientSite(&site.p);
  ComHold<ILockBytes> bytes;
  // The picture's storage lives in global memory; TRUE lets that memory go with the last reference
  // to the lock bytes.
  if (FAILED(::CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes.p)) || !bytes.p) return false;
  ComHold<IStorage> storage;
  if (FAILED(::StgCreateDocfileOnILockBytes(bytes.p, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0,
                                            &storage.p)) ||
      !storage.p)
    return false;
  // The holders drop their references in reverse order at return, the object first and then its
  // storage, so neither outlives what it rests on through this function.
  ComHold<IOleObject> object;
  object.p = GetOleObject(site.p, storage.p);
  if (!object.p) return false;
  ::OleSetContainedObject(object.p, TRUE);
  CLSID classId = {};
  if (FAILED(object.p->GetUserClassID(&classId))) return false;
  REOBJECT record = {};
  record.cbStruct = sizeof(REOBJECT);
  // Places the object at the current selection, replacing what is selected.
  record.cp = REO_CP_SELECTION;
  record.clsid = classId;
  record.poleobj = object.p;
  record.pstg = storage.p;
  record.polesite = site.p;
  record.dvaspect = DVASPECT_CONTENT;
  record.dwFlags = REO_BELOWBASELINE;
  // Lets code that finds the object in the text get back to the owner's item with the same key.
  record.dwUser = key;
  ole->InsertObject(&record);
  return true;
}

// Has OLE make a static picture with this object as its data source, so SetBitmap must have run
// for there to be a bitmap to render. The caller releases the result; null means failure.
IOleObject* CBitmapObject::GetOleObject(IOleClientSite* site, IStorage* storage) {
  IOleObject* object = nullptr;
  if (FAILED(::OleCreateStaticFromData(this, IID_IOleObject, OLERENDER_FORMAT, &m_format, site, storage,
                                       reinterpret_cast<void**>(&object))))
    return nullptr;
  return object;
}

// ---- state ----

void CBitmapObject::SetType(unsigned type) {
  // For a GIF the old player is replaced by one loaded from the stored file name, so SetFile has
  // to come first for it to have frames.
  m_nFileType = int(type);
  if (type != UIBITMAPFILE_GIF) return;
  delete m_pGifPlayer;
  m_pGifPlayer = new (std::nothrow) CGifPlayer;
  if (m_pGifPlayer && m_pstrFile) m_pGifPlayer->LoadFromFile(m_pstrFile);
  // A new player knows nothing of the back colour chosen earlier, so the stored setting is passed
  // on again.
  if (m_pGifPlayer) EnableCustomBackColor(m_bCustomBackColor, m_dwBackColor);
}

// The setting is kept in the object as well as in the player, so that it can be given before a
// player exists.
void CBitmapObject::EnableCustomBackColor(bool enable, DWORD color) {
  m_bCustomBackColor = enable;
  m_dwBackColor = color;
  if (m_pGifPlayer) {
    m_pGifPlayer->m_bFillColor = enable;
    m_pGifPlayer->m_dwFillColor = color;
  }
}

void CBitmapObject::SetBitmap(HBITMAP bitmap) {
  // Setting the handle already held must not delete it, hence the comparison.
  if (m_hBitmap && m_hBitmap != bitmap) ::DeleteObject(m_hBitmap);
  m_hBitmap = bitmap;
  FORMATETC format = BitmapFormat();
  STGMEDIUM medium = {};
  medium.tymed = TYMED_GDI;
  medium.hBitmap = bitmap;
  // Publishes the bitmap as the object's data, which GetOleObject draws on.
  SetData(&format, &medium, TRUE);
}

SIZE CBitmapObject::GetImageSize() const {
  // A player's screen size takes precedence over the bitmap's; with neither the size is 0 by 0.
  if (m_pGifPlayer) return {m_pGifPlayer->GetScreenWidth(), m_pGifPlayer->GetScreenHeight()};
  BITMAP described = {};
  if (m_hBitmap && ::GetObjectW(m_hBitmap, sizeof(described), &described))
    return {described.bmWidth, described.bmHeight};
  return {0, 0};
}

// ---- painting ----

bool CBitmapObject::PaintFrameImage(HDC dc, int x, int y, int cx, int cy, bool wait, bool request) {
  if (!m_pGifPlayer) return false;
  // Playback starts with the first paint rather than at loading. Without a player the result is
  // false, and the caller has to draw the bitmap itself.
  if (!m_pGifPlayer->IsPlaying()) m_pGifPlayer->Start();
  return m_pGifPlayer->PaintFrame(dc, x, y, cx, cy, wait, request);
}

bool CBitmapObject::PaintFrameImage(CMemDC* dc, int x, int y, int cx, int cy, bool wait, bool request) {
  if (!m_pGifPlayer) return false;
  if (!m_pGifPlayer->IsPlaying()) m_pGifPlayer->Start();
  return m_pGifPlayer->PaintFrame(dc, x, y, cx, cy, wait, request);
}

// ---- loading and copying ----

int CBitmapObject::LoadImageW(const wchar_t* file, DWORD key) {
  // Fills an empty object only: with a bitmap present it returns 0 and keeps what it has.
  if (m_hBitmap) return 0;
  if (key == 0xFFFFFFFF) key = m_dwDefaultKey;
  HBITMAP bitmap = LoadImageFile(file, key, 0);
  if (!bitmap) return 0;
  SetBitmap(bitmap);
  return 1;
}

// The source stays with the caller and the object owns the copy. A failed copy leaves the current
// bitmap in place.
int CBitmapObject::CopyImage(HBITMAP bitmap) {
  HBITMAP copy = CopyBitmap(bitmap, 0);
  if (!copy) return 0;
  SetBitmap(copy);
  return 1;
}

// The returned copy belongs to the caller.
HBITMAP CBitmapObject::CopyImage() { return m_hBitmap ? CopyBitmap(m_hBitmap, 0) : nullptr; }

int CBitmapObject::CopyToClipboard(HWND window) {
  if (!m_hBitmap) return 0;
  // The clipboard gets a copy of its own, because the object goes on using and finally deletes its
  // bitmap. The copy is deleted here only if the clipboard did not take it.
  HBITMAP copy = CopyImage();
  if (!copy) return 0;
  if (!SetClipboardBitmap(window, copy)) {
    ::DeleteObject(copy);
    return 0;
  }
  return 1;
}

// Judges by the name alone, without opening the file. Upper-casing the copy first makes the match
// independent of case.
int CBitmapObject::GetFileType(const wchar_t* file) {
  if (!file) return UIBITMAPFILE_OTHER;
  CKivString name(file);
  name.MakeUpper();
  static const struct {
    const wchar_t* extension;
    int type;
  } kExtensions[] = {{L".BMP", UIBITMAPFILE_BMP},   {L".ICO", UIBITMAPFILE_ICO}, {L".JPG", UIBITMAPFILE_JPEG},
                     {L".JPEG", UIBITMAPFILE_JPEG}, {L".GIF", UIBITMAPFILE_GIF}, {L".PNG", UIBITMAPFILE_PNG}};
  for (const auto& extension : kExtensions)
    if (name.Find(extension.extension) > 0) return extension.type;
  return UIBITMAPFILE_OTHER;
}

HBITMAP CBitmapObject::LoadImageFile(const wchar_t* file, DWORD key, DWORD replacement) {
  const int type = GetFileType(file);
  if (type == UIBITMAPFILE_OTHER) return nullptr;
  // BMP files are read by GDI directly; key and replacement have no part in this branch.
  if (type == UIBITMAPFILE_BMP)
    return static_cast<HBITMAP>(
        ::LoadImageW(nullptr, file, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_LOADMAP3DCOLORS));
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!ReadFileBytes(file, data, size, 0) || !data) return nullptr;
  HBITMAP bitmap = LoadFromBuffer(data, size, key, replacement);
  // The decoded bitmap has pixels of its own, so the file's bytes can go at once.
  delete[] data;
  return bitmap;
}

HBITMAP CBitmapObject::LoadImageResource(unsigned id, const wchar_t* type, HINSTANCE instance, DWORD key) {
  const wchar_t* name = MAKEINTRESOURCEW(LOWORD(id));
  int size = 0;
  // The first call only asks for the size, the second fills a buffer of that size. An empty
  // resource gives null.
  if (!GetResource(name, type, instance, nullptr, size) || size <= 0) return nullptr;
  std::vector<BYTE> buffer(size_t(size), 0);
  if (!GetResource(name, type, instance, buffer.data(), size)) return nullptr;
  return LoadFromBuffer(buffer.data(), DWORD(size), key, 0);
}

// Decodes to RGBA bytes and writes them as premultiplied DWORDs, alpha in the top byte, then red,
// green and blue. The decoder's buffer is freed on each path after a successful decode; the
// returned bitmap is the caller's.
HBITMAP CBitmapObject::LoadFromBuffer(const BYTE* data, DWORD length, DWORD key, DWORD replacement) {
  if (!data || !length) return nullptr;
  int width = 0;
  int height = 0;
  unsigned char* rgba = KivStbLoadRgba(data, length, &width, &height);
  if (!rgba) return nullptr;
  BITMAPINFO info = TopDown32(width, height);
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits) {
    DWORD* out = static_cast<DWORD*>(bits);
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i) {
      const BYTE* in = rgba + i * 4;
      const DWORD alpha = in[3];
      DWORD pixel;
      // A fully transparent pixel becomes the replacement whatever its colour bytes hold, without
      // a look at the key.
      if (alpha == 0) {
        out[i] = replacement;
        continue;
      }
      if (alpha == 255)
        pixel = 0xFF000000u | DWORD(in[0]) << 16 | DWORD(in[1]) << 8 | in[2];
      else
        pixel =
            alpha << 24 | (in[0] * alpha / 255) << 16 | (in[1] * alpha / 255) << 8 | (in[2] * alpha / 255);
      // The key is compared after premultiplying and with the alpha byte included. Red 200, green
      // 100, blue 0 at alpha 128 becomes 100, 50, 0, so the value compared is 0x80643200.
      out[i] = pixel == key ? replacement : pixel;
    }
  } else if (bitmap) {
    ::DeleteObject(bitmap);
    bitmap = nullptr;
  }
  KivStbFree(rgba);
  return bitmap;
}

int CBitmapObject::GetResource(const wchar_t* name, const wchar_t* type, HINSTANCE instance, void* buffer,
                               int& size) {
  HRSRC found = ::FindResourceW(instance, name, type);
  HGLOBAL loaded = found ? ::LoadResource(instance, found) : nullptr;
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  if (!bytes) return 0;
  const int length = int(::SizeofResource(instance, found));
  // With a null buffer the call only reports the length through size; otherwise size is the
  // buffer's capacity, and a buffer that is too small is left untouched.
  if (!buffer) {
    size = length;
    return 1;
  }
  if (size < length) return 0;
  ::memcpy(buffer, bytes, size_t(length));
  return 1;
}

int CBitmapObject::CopyImageFileToClipboard(const wchar_t* file, DWORD key) {
  HBITMAP bitmap = LoadImageFile(file, key, 0);
  if (!bitmap) return 0;
  // Once the clipboard accepts the bitmap it is no longer deleted here; only a refused one is.
  if (!SetClipboardBitmap(nullptr, bitmap)) {
    ::DeleteObject(bitmap);
    return 0;
  }
  return 1;
}

// Deletes nothing on failure: after a 0 the bitmap is still the caller's.
int CBitmapObject::CopyBitmapToClipboard(HBITMAP bitmap, HWND window) {
  return bitmap && SetClipboardBitmap(window, bitmap) ? 1 : 0;
}

// Works in place on the caller's bitmap, which must not be selected into a device context. A
// colour of 0 would change nothing, so it returns 0 before reading.
int CBitmapObject::UpdateBitmapBackColor(HBITMAP bitmap, DWORD color) {
  if (!bitmap || !color) return 0;
  std::vector<DWORD> pixels;
  int width = 0;
  int height = 0;
  if (!ReadPixels(bitmap, pixels, width, height)) return 0;
  ReplaceBlack(pixels, color);
  BITMAPINFO info = TopDown32(width, height);
  ScreenDC screen;
  return screen.dc && ::SetDIBits(screen.dc, bitmap, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS)
             ? 1
             : 0;
}

// Leaves the source alone and returns a new bitmap that the caller owns; colour 0 makes a plain
// copy.
HBITMAP CBitmapObject::CopyBitmap(HBITMAP bitmap, DWORD color) {
  std::vector<DWORD> pixels;
  int width = 0;
  int height = 0;
  if (!ReadPixels(bitmap, pixels, width, height)) return nullptr;
  ReplaceBlack(pixels, color);
  return WritePixels(pixels, width, height);
}

// A null bitmap stands for the object's own. Returns the height, or 0 with info unchanged when
// there is no bitmap to describe.
int CBitmapObject::PrepareBitmapInfo32(BITMAPINFO& info, HBITMAP bitmap) {
  if (!bitmap) bitmap = m_hBitmap;
  BITMAP described = {};
  if (!bitmap || !::GetObjectW(bitmap, sizeof(described), &described)) return 0;
  info = TopDown32(described.bmWidth, described.bmHeight);
  return described.bmHeight;
}

}  // namespace KivLib
