// The image object behind every picture of the extended rich edit: a data object that owns a
// 32-bit bitmap, remembers the file the picture came from and its cached copy's name, plays an
// animated GIF, and embeds itself in the control's text services as a static OLE picture. Beside
// it, the image utilities the control and the library's callers share: file types by name,
// loading files, resources and buffers into premultiplied bitmaps with a colour key, copies, back
// colours and the clipboard.
#pragma once

#include "kivlib/edit/DataObject.h"

namespace KivLib {

class CGifPlayer;
class CMemDC;
class CRichEditExUI;

// What a picture's file is, by its name.
enum UIBITMAPFILE_TYPE : int {
  UIBITMAPFILE_BMP = 0,
  UIBITMAPFILE_ICO = 1,
  UIBITMAPFILE_JPEG = 2,
  UIBITMAPFILE_GIF = 3,
  UIBITMAPFILE_PNG = 4,
  // Made from a bitmap handle or from an embedded object.
  UIBITMAPFILE_HANDLE = 5,
  UIBITMAPFILE_OTHER = 6,
};

class CBitmapObject : public CDataObject {
 public:
  explicit CBitmapObject(CRichEditExUI* owner);
  ~CBitmapObject() override;

  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;

  // ---- making a picture: the object, its item in the owner and its embedded picture; null and
  // nothing left behind on failure ----
  static CBitmapObject* InsertBitmap(CRichEditExUI* owner, const wchar_t* file, DWORD key, DWORD replacement,
                                     const wchar_t* label);
  static CBitmapObject* InsertBitmap(CRichEditExUI* owner, REOBJECT* record, const wchar_t* label);
  // The bitmap belongs to the object from the start, also when no picture is made.
  static CBitmapObject* InsertBitmap(CRichEditExUI* owner, HBITMAP bitmap, const wchar_t* label);

  // ---- embedding ----
  bool InsertBitmap(IDataObject* data, DWORD key);
  bool InsertBitmap(HBITMAP bitmap, DWORD key);
  IOleObject* GetOleObject(IOleClientSite* site, IStorage* storage);

  // ---- state ----
  // The object's 32-bit key: its item's key and its embedded object's user value. Addresses do
  // not fit a REOBJECT's DWORD on 64-bit builds, so each object draws a number of its own.
  DWORD GetKey() const { return m_dwKey; }
  void SetFile(const wchar_t* file) { SetTextBuffer(&m_pstrFile, file); }
  const wchar_t* GetFile() const { return m_pstrFile; }
  void SetCacheName(const wchar_t* name) { SetTextBuffer(&m_pstrCacheName, name); }
  const wchar_t* GetCacheName() const { return m_pstrCacheName; }
  bool IsFileCached() const { return !IsBufferEmpty(m_pstrCacheName); }
  void SetType(unsigned type);
  int GetFileType() const { return m_nFileType; }
  void EnableCustomBackColor(bool enable, DWORD color);
  void SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const { return m_hBitmap; }
  SIZE GetImageSize() const;
  CGifPlayer* GetGifPlayer() const { return m_pGifPlayer; }
  CRichEditExUI* GetOwner() const { return m_pOwner; }

  // Called by every image object as it is destroyed, so that tests can count the objects freed;
  // null (the default) calls nothing.
  using DESTROYHOOK = void (*)(CBitmapObject* object);
  static void SetDestroyHook(DESTROYHOOK hook);

  // ---- painting ----
  bool PaintFrameImage(HDC dc, int x, int y, int cx, int cy, bool wait, bool request);
  bool PaintFrameImage(CMemDC* dc, int x, int y, int cx, int cy, bool wait, bool request);

  // ---- loading and copying ----
  int LoadImageW(const wchar_t* file, DWORD key);
  int CopyImage(HBITMAP bitmap);
  HBITMAP CopyImage();
  int CopyToClipboard(HWND window);

  // ---- shared image utilities ----
  static HBITMAP LoadImageFile(const wchar_t* file, DWORD key, DWORD replacement);
  static HBITMAP LoadImageResource(unsigned id, const wchar_t* type, HINSTANCE instance, DWORD key);
  // Premultiplied top-down 32-bit; transparent pixels and pixels equal to key become replacement.
  static HBITMAP LoadFromBuffer(const BYTE* data, DWORD length, DWORD key, DWORD replacement);
  static int GetResource(const wchar_t* name, const wchar_t* type, HINSTANCE instance, void* buffer,
                         int& size);
  static int CopyImageFileToClipboard(const wchar_t* file, DWORD key);
  static int CopyBitmapToClipboard(HBITMAP bitmap, HWND window);
  static int UpdateBitmapBackColor(HBITMAP bitmap, DWORD color);
  static HBITMAP CopyBitmap(HBITMAP bitmap, DWORD color);

 protected:
  static int GetFileType(const wchar_t* file);
  int PrepareBitmapInfo32(BITMAPINFO& info, HBITMAP bitmap);
  // Adds the owner's item for this object; the item holds one reference of the object, so that
  // removing the item frees it. False, and the object destroyed, when no item could be added.
  bool AddOwnerItem(int itemType, const wchar_t* label);

  int m_nFileType = UIBITMAPFILE_OTHER;
  bool m_bCustomBackColor = false;
  DWORD m_dwBackColor = 0;
  wchar_t* m_pstrFile = nullptr;
  wchar_t* m_pstrCacheName = nullptr;
  HBITMAP m_hBitmap = nullptr;
  // What LoadImageW takes for a key of -1: pure white, the key of the control's file pictures.
  DWORD m_dwDefaultKey = 0xFFFFFF;
  CGifPlayer* m_pGifPlayer = nullptr;
  CRichEditExUI* m_pOwner = nullptr;
  DWORD m_dwKey = 0;
};

// The object item type of a picture made from a file of that type; 0 for a type that makes none.
int RichItemTypeOfFile(int fileType);

}  // namespace KivLib
