// The rich edit with pictures in its text. In the plain-text interface a picture is an image
// marker, "<:" + marker text + ":>": setting text turns markers into embedded static pictures made
// from image objects, and reading text turns the pictures back into markers, so text with pictures
// is stored and restored as one string. The control keeps one item per picture it made, plays GIF
// pictures over their static frame, converts pasted and dropped objects into its own pictures and
// answers the services' OLE callbacks.
#pragma once

#include "kivlib/core/KivArray.h"
#include "kivlib/edit/BitmapObject.h"
#include "kivlib/edit/RichEditUI.h"

namespace KivLib {

// What a picture was made from.
enum UIRITEM_TYPE : int {
  // A bitmap handle, or a foreign embedded object converted by an update pass.
  UIRITEM_BITMAP = 2,
  UIRITEM_BMP = 4,
  UIRITEM_ICO = 5,
  // Played by the GIF player; drives the animation timer.
  UIRITEM_GIF = 7,
  // JPEG or PNG.
  UIRITEM_IMAGE = 8,
  // Never stored: the type of a key without item.
  UIRITEM_NONE = 9,
};

// The control timer that repaints playing GIF pictures, and its period.
constexpr UINT UIRICHEDITEX_ANIMATION_TIMERID = 5;
constexpr UINT UIRICHEDITEX_ANIMATION_PERIOD = 100;

// One picture the control made.
struct tagRBITEM {
  // Kept by the next RemoveUnmarkObject.
  BYTE marked;
  // The picture lies inside the current selection.
  BYTE selected;
  // Character position, refreshed by update passes; -1 until the first.
  long position;
  // The image object's key, also the embedded object's user value.
  DWORD key;
  // Written back for the picture instead of a marker; null for none.
  wchar_t* label;
  UIRITEM_TYPE type;
  // Released once when the item goes. An object the control made was given one reference for
  // its item, so it goes with it; AddObject itself adds none, so an object the application adds
  // at a count of 0 outlives its item.
  CBitmapObject* object;
};

class CRichEditExUI : public CRichEditUI {
 public:
  // The services' OLE callback: new storages below the control's root storage, the rest answered
  // by the control.
  class CRichEditOleCallback : public IRichEditOleCallback {
   public:
    explicit CRichEditOleCallback(CRichEditExUI* owner);
    CRichEditOleCallback(const CRichEditOleCallback&) = delete;
    CRichEditOleCallback& operator=(const CRichEditOleCallback&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    // Counts down only: the callback lives inside the control, which releases the root storage.
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetNewStorage(LPSTORAGE* storage) override;
    HRESULT STDMETHODCALLTYPE GetInPlaceContext(LPOLEINPLACEFRAME* frame, LPOLEINPLACEUIWINDOW* document,
                                                LPOLEINPLACEFRAMEINFO info) override;
    HRESULT STDMETHODCALLTYPE ShowContainerUI(BOOL show) override;
    HRESULT STDMETHODCALLTYPE QueryInsertObject(LPCLSID classId, LPSTORAGE storage, LONG cp) override;
    HRESULT STDMETHODCALLTYPE DeleteObject(LPOLEOBJECT object) override;
    HRESULT STDMETHODCALLTYPE QueryAcceptData(LPDATAOBJECT data, CLIPFORMAT* format, DWORD reco, BOOL really,
                                              HGLOBAL metaPicture) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enter) override;
    HRESULT STDMETHODCALLTYPE GetClipboardData(CHARRANGE* range, DWORD reco, LPDATAOBJECT* data) override;
    HRESULT STDMETHODCALLTYPE GetDragDropEffect(BOOL drag, DWORD keyState, LPDWORD effect) override;
    HRESULT STDMETHODCALLTYPE GetContextMenu(WORD type, LPOLEOBJECT object, CHARRANGE* range,
                                             HMENU* menu) override;
    virtual ~CRichEditOleCallback();

    IStorage* GetRootStorage() const { return m_pRootStorage; }
    void SetRootStorage(IStorage* storage) { m_pRootStorage = storage; }
    ULONG GetRefCount() const { return m_cRef; }

   private:
    int m_nStorageCount = 0;
    ULONG m_cRef = 0;
    IStorage* m_pRootStorage = nullptr;
    CRichEditExUI* m_pOwner;
  };

  // How the control makes its root storage: a temporary compound file that goes when released.
  // Tests hand in storages of their own; null goes back to the temporary file.
  using ROOTSTORAGEFUNC = HRESULT (*)(IStorage** storage);
  static void SetRootStorageFunction(ROOTSTORAGEFUNC make);

  CRichEditExUI();
  ~CRichEditExUI() override;

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  void SetRich(bool rich) override;
  using CRichEditUI::GetText;
  using CRichEditUI::SetText;
  void SetText(const wchar_t* text) override;
  void SetText(const wchar_t* text, CKivPtrArray& bitmaps);
  void ReplaceSel(const wchar_t* text, bool canUndo) override;
  void ReplaceSel(const wchar_t* text, CKivPtrArray& bitmaps, bool canUndo);
  int InsertText(long position, const wchar_t* text, bool canUndo = false) override;
  int InsertText(long position, const wchar_t* text, CKivPtrArray& bitmaps, bool canUndo);
  int AppendText(const wchar_t* text, bool canUndo = false) override;
  int AppendText(const wchar_t* text, CKivPtrArray& bitmaps, bool canUndo);
  int GetText(wchar_t* buffer, int n);
  // The text with markers; handles of pictures written as the default marker are appended to
  // bitmaps and stay owned by their image objects.
  CKivString GetText(CKivPtrArray& bitmaps);
  using CRichEditUI::GetTextLength;
  int GetTextLength() const override;
  void Clear() override;
  void ClearAll() override;
  long OnUpdate() override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void DoInit() override;
  void DoEvent(tagUIEVENT& event) override;
  void DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  void DoPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) override;

  // ---- added virtual operations, in slot order ----
  virtual bool DoPaintImageObject(CMemDC* dc, RECT paintRect);
  virtual bool DoPaintImageObject(HDC dc, RECT paintRect);
  virtual long OnChanged();
  virtual HRESULT GetNewStorage(IStorage** storage);
  virtual HRESULT GetInPlaceContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                    OLEINPLACEFRAMEINFO* info);
  virtual HRESULT ShowContainerUI(BOOL show);
  virtual HRESULT QueryInsertObject(CLSID* classId, IStorage* storage, LONG cp);
  virtual HRESULT DeleteObject(IOleObject* object);
  virtual HRESULT QueryAcceptData(IDataObject* data, CLIPFORMAT* format, DWORD reco, BOOL really,
                                  HGLOBAL metaPicture);
  virtual HRESULT ContextSensitiveHelp(BOOL enter);
  virtual HRESULT GetClipboardData(CHARRANGE* range, DWORD reco, IDataObject** data);
  virtual HRESULT GetDragDropEffect(BOOL drag, DWORD keyState, DWORD* effect);
  virtual HRESULT GetContextMenu(WORD type, IOleObject* object, CHARRANGE* range, HMENU* menu);
  virtual CLIPFORMAT GetAcceptableClipFormat(IDataObject* data, CLIPFORMAT format);

  // ---- settings ----
  // At most 12 characters; a longer text clears the setting, which makes "<:bo:>" apply.
  void SetImageDefaultText(const wchar_t* text);
  const wchar_t* GetImageDefaultText() const { return m_pstrImageDefaultText; }
  // Folders below the application resource path; a path holding '.' clears the setting.
  void SetImageCachePath(const wchar_t* path);
  void SetImageReferencePath(const wchar_t* path);
  const wchar_t* GetImageCachePath() const { return m_pstrImageCachePath; }
  const wchar_t* GetImageReferencePath() const { return m_pstrImageReferencePath; }

  // ---- pictures; a position below 0 means the current selection ----
  bool InsertImageFormFile(const wchar_t* file, long position, const wchar_t* label, bool cache);
  bool InsertBitmap(HBITMAP bitmap, long position, const wchar_t* label, bool cache);

  // ---- object items ----
  tagRBITEM* AddObject(DWORD key, CBitmapObject* object, UIRITEM_TYPE type, const wchar_t* label);
  void RemoveObject(DWORD key);
  int RemoveObject(long start, long end);
  void RemoveObjectAll();
  void MarkObjectWithKey(DWORD key);
  void RemoveUnmarkObject();
  int GetRichItemCount() const { return m_aObjectItems.GetSize(); }
  tagRBITEM* GetRichItemAt(int index) const;
  tagRBITEM* GetRichItem(DWORD key) const;
  const wchar_t* GetRichItemAttachedFile(DWORD key) const;
  UIRITEM_TYPE GetRichItemType(DWORD key) const;

  // ---- embedded objects ----
  IRichEditOle* GetRichEditOle() const { return m_pRichEditOle; }
  long GetRichObjectCount() const;
  long GetRichObjectPos(long index, DWORD& user) const;
  long GetRichObjectPos(IOleObject* object, DWORD& user) const;
  CRichEditOleCallback& GetOleCallback() { return m_callback; }
  bool IsAnimating() const { return m_bAnimating; }

  // ---- marker texts ----
  CKivString MakeCachePath() const;
  CKivString MakeReferencePath() const;
  CKivString MakeCacheLabel(const wchar_t* name) const;
  CKivString GetDefaultLabelText() const;

 protected:
  int ReplaceImageTextToObject(const wchar_t* text, CKivPtrArray& bitmaps);
  bool InsertBitmap(const CKivString& marker, long position, int index, CKivPtrArray& bitmaps);
  // The text with every item written back as its marker.
  CKivString ExpandedText(CKivPtrArray* bitmaps);
  void RemoveItemAt(int index);
  void StopAnimation();
  // Saves a picture's bitmap into the cache folder under its MD5 name; the name, empty when no
  // file of that name exists afterwards.
  CKivString CacheBitmap(HBITMAP bitmap) const;
  // Selects the marker at position and removes it.
  void RemoveMarker(long position, int markerLength);

  bool m_bAnimating = false;
  bool m_bUpdating = false;
  bool m_bOleInitialized = false;
  wchar_t* m_pstrImageDefaultText = nullptr;
  wchar_t* m_pstrImageCachePath = nullptr;
  wchar_t* m_pstrImageReferencePath = nullptr;
  CKivPtrArray m_aObjectItems;
  IRichEditOle* m_pRichEditOle = nullptr;
  CRichEditOleCallback m_callback;
};

}  // namespace KivLib
