// Where a window's resources come from and what their bytes are: a resource folder, a resource
// DLL, a ZIP archive kept open or opened per call, a ZIP held in memory, or the web. Managers chain
// to a parent so that a child window falls back on the resources of the window that opened it.
#pragma once

#include "kivlib/core/KivArray.h"
#include "kivlib/core/KivBaseClass.h"
#include "kivlib/core/KivStringPtrMap.h"
#include "kivlib/core/UICreater.h"

namespace KivLib {

class CKivWnd;
class CPanelUI;
class CControlUI;
class CKivBitmap;
class CKivFont;
class CStyle;
class CStyleTable;
class CTextTable;
class CKivTemplate;
class CMenuTemplate;

// The value kinds of a custom parameter, its type member.
enum : int {
  CUSTOMPARAM_BOOL = 0,      // bValue
  CUSTOMPARAM_INT = 2,       // iValue
  CUSTOMPARAM_UINT = 3,      // uValue
  CUSTOMPARAM_TEXT = 4,      // the text only
  CUSTOMPARAM_COLOR = 5,     // dwValue
  CUSTOMPARAM_POINT = 6,     // stored as a SIZE, x in the first word
  CUSTOMPARAM_SIZE = 7,      // szValue
  CUSTOMPARAM_RECT = 9,      // rcValue
  CUSTOMPARAM_ARRAY = 20,    // the items list holds nested parameters
  CUSTOMPARAM_HEXUINT = 21,  // dwValue
};

// A typed value of a layout's custom parameters, read by its type. Made with new and released by
// the manager's ReleaseCustomParam.
struct tagUICUSTOMPARAM {
  union {
    bool bValue;
    int iValue;
    unsigned int uValue;
    unsigned long dwValue;
    RECT rcValue;
    SIZE szValue;
    POINT ptValue;
  } value;
  int type;
  wchar_t* text;
  wchar_t* name;
  CKivPtrArray* items;
};

// One address of a parallel web batch. The batch fills data and size like any collected body: a
// malloc block with a zero byte after the data, freed by the caller with free; null and 0 when the
// item failed. Records that carry more members put them after these three.
struct tagDOWNLOADITEM {
  const char* url;
  char* data;
  unsigned long size;
};

// Bounds of a transfer that its caller cannot afford to wait on for long: the seconds the whole
// transfer may take and the most body bytes it may bring.
struct tagWEBLIMITS {
  long lSeconds;
  unsigned long dwMaxBytes;
};
// Told the limits that a bounded transfer hands libcurl (a seam for tests).
using WebLimitsWatcher = void (*)(const tagWEBLIMITS& limits);

// The callbacks GetHttpFile hands to libcurl: its write callback and its older progress callback.
using WEBWRITEFUNC = size_t (*)(char* chunk, size_t size, size_t count, void* userData);
using WEBPROGRESSFUNC = int (*)(void* userData, double totalDown, double nowDown, double totalUp,
                                double nowUp);

class CResourceManager : public CKivBaseClass, public IUICreater {
 public:
  CResourceManager();
  CResourceManager(const CResourceManager&) = delete;
  CResourceManager& operator=(const CResourceManager&) = delete;
  ~CResourceManager();

  // ---- the control factory: built-in names and ids, then the owner window's creaters, then
  // the parent manager when parent resources are on ----
  CControlUI* CreateControlUI(const wchar_t* name) override;
  CControlUI* CreateControlUI(unsigned int classId) override;
  // Deletes any control, whichever creater made it.
  bool DeleteControlUI(CControlUI* control) override;
  // Always null.
  CControlUI* CreateControlUIFromTemplate(const wchar_t* name);

  // ---- application-wide ----
  static void SetInstance(HINSTANCE instance);
  static HINSTANCE GetInstance();
  static void SetMainWindow(CKivWnd* window);
  static CKivWnd* GetMainWindow();
  // Stored with a closing separator: '/' for a web address with a four-letter scheme, else '\'.
  static void SetApplicationResourcePath(const wchar_t* path);
  static CKivString GetApplicationResourcePath();
  static CKivString GetInstanceFile();
  static CKivString GetInstancePath();

  // ---- links between managers ----
  void SetOwner(CKivWnd* owner);
  // Null without an owner window.
  HWND GetOwnerHWND() const;
  // Refused, keeping the old parent, when the new one would close a cycle; null always clears.
  // The parent keeps the managers that name it and clears their link when it goes, so that no
  // lookup reads through a parent that is gone (a menu's manager outliving its owner window's).
  void SetParentManager(CResourceManager* parent);
  CResourceManager* GetParentManager() const;
  void EnableParentResource(bool enable);
  bool IsParentResourceEnabled() const { return m_bParentResource; }
  void SetLocalManagerOwner(CPanelUI* panel);
  CPanelUI* GetLocalManagerOwner() const;
  bool IsLocalManager() const;
  bool IsLocalManagerOwner(CPanelUI* panel) const;

  HDC GetTextMeasureDC() const;
  void SetTextMeasureDC(HDC dc);

  // ---- paths ----
  void SetResourcePath(const wchar_t* path);
  void SetSkinPath(const wchar_t* path);
  CKivString GetResourcePath() const;
  CKivString GetResourceRootPath() const;
  CKivString GetSkinPath(bool full) const;
  // Never fails: a name it cannot place (an image reference, no root at all) gives "".
  CKivString GetResourceFilePath(const wchar_t* name) const;

  // ---- resource DLL and type ----
  void SetResourceDll(HINSTANCE dll);
  HINSTANCE GetResourceDll() const;
  // Where the manager's resources come from.
  enum : BYTE {
    RESOURCE_TYPE_FOLDER = 1,
    RESOURCE_TYPE_ZIP = 2,
    RESOURCE_TYPE_DLL = 3,
  };
  BYTE GetResourceType() const;

  // ---- ZIP settings ----
  void SetResourceZip(const wchar_t* name, bool keepOpen);
  // The block is read in place: the caller keeps it alive while it is set.
  void SetResourceZip(const void* data, DWORD size);
  void SetImagesZip(const wchar_t* name, bool keepOpen);
  void SetImagesZip(const void* data, DWORD size);
  // These three walk up the parent chain; the images forms answer for this manager only.
  const wchar_t* GetResourceZipFile() const;
  bool IsCachedResourceZip() const;
  void* GetResourceZipHandle() const;
  const wchar_t* GetImagesZipFile() const;
  bool IsCachedImagesZip() const;
  void* GetImagesZipHandle() const;

  // ---- loaders: new[] buffers the caller frees with delete[]; sizes exclude the zero bytes ----
  bool LoadFileFromDir(const wchar_t* name, BYTE*& data, DWORD& size);
  bool LoadFileFromDLL(const wchar_t* name, const wchar_t* type, BYTE*& data, DWORD& size);
  bool LoadFileFromZip(const wchar_t* name, BYTE*& data, DWORD& size);
  bool LoadFileFromImageZip(const wchar_t* name, BYTE*& data, DWORD& size);
  // ---- the one byte source: the loaders above tried in the named order of a kind of resource ----
  enum class ByteOrder : BYTE {
    // A bitmap's file: the resource DLL (type "RT_BITMAP"), the images archive for a name
    // beginning "zip:" (read without it), the images archive and the resource archive when each is
    // kept open, the folder, then the archives the main window keeps open, images first, so that
    // every window finds the program's shared images.
    Image,
    // The same with the folder tried once more before the archives: a bitmap of folder type.
    FolderImage,
    // A layout document: the resource archive when it is kept open, where a failed read falls back
    // on the main window's open resource archive and nowhere else, then the folder, then that
    // archive of the main window.
    Layout,
  };
  // Bytes found are not empty. The folder steps of the image orders put the resource path before
  // a name without a drive; the layout order hands the name on as it is.
  bool LoadResourceBytes(const wchar_t* name, ByteOrder order, BYTE*& data, DWORD& size);
  // ---- web transfers: only status 200 yields a body; every call blocks until it ends ----
  void EnableWebCookie(bool enable);
  void SetWebCookieFile(const wchar_t* file);
  // Seconds; 0 or less leaves libcurl's default connect timeout.
  void SetWebConnectTimeout(int seconds);
  // The body in a new[] buffer with two zero bytes after it.
  bool LoadFileFromWeb(const wchar_t* url, BYTE*& data, DWORD& size);
  // Fetches every tagDOWNLOADITEM of the list at once; always false, the results are in the items.
  bool LoadFileFromWeb(CKivPtrArray& items);
  bool SaveHttpFile(const wchar_t* url, const wchar_t* file);
  // The body in a new[] buffer with two zero bytes after it. With the caller's own write data the
  // body goes there and the call answers false.
  static bool GetHttpFile(const wchar_t* url, BYTE*& data, DWORD& size, const wchar_t* post = nullptr,
                          const wchar_t* cookieFile = nullptr, const wchar_t* userAgent = nullptr,
                          int connectTimeout = 0, WEBWRITEFUNC writeFunc = nullptr, void* writeData = nullptr,
                          WEBPROGRESSFUNC progressFunc = nullptr, void* progressData = nullptr);
  // 0 done (the body, if any, in a malloc block with a zero byte after it, freed with free), 1 an
  // address that cannot be used, 4 a transport error, else the status of a reply whose body was
  // dropped. The outputs are written only when a body is handed back.
  static int GetHttpData(const wchar_t* url, char*& data, unsigned long& size, int connectTimeout);
  // GetHttpData held to limits: a transfer that outlasts them or brings a larger body fails as a
  // transport error (4). While it runs, the calling thread still answers messages sent to its
  // windows, so that a slow peer cannot hang a window's senders. Another thread may end it early:
  // once *cancel is not 0 it fails as a transport error too, before it starts or at libcurl's next
  // progress call (about once a second while the peer sends nothing).
  static int GetHttpDataWithin(const wchar_t* url, char*& data, unsigned long& size, int connectTimeout,
                               const tagWEBLIMITS& limits, const volatile LONG* cancel = nullptr);
  // A form POST of the tagUINAMEVALUE pairs that have both a name and a value; a GET without any.
  static int PostHttpData(const wchar_t* url, const CKivPtrArray& pairs, char*& data, unsigned long& size,
                          int connectTimeout);
  // The password that the per-call resource-ZIP load opens protected items with; a setting so
  // that skins can ship under another password. False for null or a text of 128 bytes or more.
  static bool SetResourceZipPassword(const char* password);

  // ---- ZIP utilities on opaque archive handles ----
  // The largest item the ZIP loaders read into memory. Larger items, and items whose declared
  // sizes their archive cannot hold, fail before any memory is taken for them.
  static constexpr DWORD kMaxZipItemBytes = 256u * 1024 * 1024;
  void* GetZipHandle(const wchar_t* name);
  static void* GetZipHandleFromFile(const wchar_t* path);
  static void* GetZipHandleFromBuffer(const void* data, DWORD size);
  static void CloseZipHandle(void* zip);
  static bool SetUnzipBasePath(void* zip, const wchar_t* folder);
  static int GetZipItemCount(void* zip);
  // Case-sensitive, after turning '\' into '/'.
  static int GetZipItemIndex(void* zip, const wchar_t* name, DWORD* size = nullptr);
  static CKivString GetZipItemName(void* zip, int index, DWORD* size = nullptr);
  // Whether the archive's directory reaches the item at index, walked in its own order. The items
  // end at the first index that is not reached, whatever count the end record claims (which
  // GetZipItemCount returns); a walk by index stops there, after no more steps than the
  // directory's bytes can hold.
  static bool IsZipItem(void* zip, int index);
  static DWORD GetZipItemUnCompressSize(void* zip, int index);
  // Writes under the base folder when one is set; a name that would leave it, or that names a DOS
  // device, is refused. True only when the whole item reached the disk.
  static bool UnzipFile(void* zip, int index, const wchar_t* fileName);
  static bool UnzipFile(void* zip, int index, void* buffer, DWORD size);
  // -1 when the archive cannot be opened, -2 when any item failed; else 0 (file form) or the item
  // count (memory form). Extraction ends with the central directory, whatever count the archive's
  // end record claims.
  static int UnzipFileToPath(const wchar_t* zipPath, const wchar_t* folder);
  static int UnzipFileToPath(const void* data, DWORD size, const wchar_t* folder);
  // One item, looked up ignoring case; true only when it was found and written.
  static bool UnzipFileToPath(const wchar_t* zipPath, const wchar_t* itemName, const wchar_t* folder);
  static bool UnzipFileToPath(const void* data, DWORD size, const wchar_t* itemName, const wchar_t* folder);
  // Whether any segment of a path ('/' or '\\' between them) names a DOS device (CON, PRN, AUX,
  // NUL, COM1-COM9, LPT1-LPT9) in any case and with any extension: Windows opens the device for
  // such a name in any folder, so extraction never writes one.
  static bool NamesDosDevice(const wchar_t* path);

  // ---- files ----
  static bool CreateFilePath(const wchar_t* folder);
  static bool CopyFileW(const wchar_t* source, const wchar_t* target, bool overwrite);

  // ---- fonts: a font's index in the list is its font number ----
  // The own default font, else the parent's, else a new one from the system GUI font.
  CKivFont* GetDefaultFont();
  // The caller owns the result.
  static CKivFont* CreateSystemDefaultFont();
  int GetDefaultTextMetricHeight(HDC dc);
  // An attribute list (a text with '=' that does not begin with '@') makes a new default font;
  // any other text names a font alias whose copy becomes the default.
  bool SetDefaultFont(const wchar_t* text);
  int AddFont(CKivFont* font);
  CKivFont* AddFontFromBuffer(const wchar_t* xml);
  // The own font of that description when there is one.
  CKivFont* AddFont(const wchar_t* face, int size, bool bold, bool italic, bool underline);
  // Null when the own list already has a font of that alias.
  CKivFont* AddFont(const wchar_t* alias, const wchar_t* face, int size, bool bold, bool italic,
                    bool underline);
  // Out of range gives the default font.
  CKivFont* GetFont(int index);
  // Up the whole chain; the index is reported for own fonts only.
  CKivFont* GetFont(const wchar_t* alias, int* index = nullptr, bool inherit = true);
  // The parent's own list is the only one searched beyond this one.
  CKivFont* GetFont(const wchar_t* face, int size, bool bold, bool italic, bool underline, bool inherit);
  int GetFontIndex(CKivFont* font) const;
  bool RemoveFont(CKivFont* font);
  bool RemoveFontAt(int index);
  // Fonts that belong to a font set are left to their set.
  void RemoveAllFonts();

  // ---- text tables: never looked up in the parent chain ----
  bool IsTextTable(unsigned long tableID) const;
  bool AddTextTable(CTextTable* table);
  CTextTable* AddTextTable(unsigned long tableID);
  CTextTable* GetTextTableByID(unsigned long tableID) const;
  CTextTable* GetTextTableByName(const wchar_t* name) const;
  const wchar_t* GetTableTextByID(unsigned long tableID) const;
  unsigned long GetTableIDByText(const wchar_t* text) const;
  const wchar_t* GetTableText(unsigned long tableID, unsigned long textID) const;
  const wchar_t* GetTableText(const wchar_t* tableName, unsigned long textID) const;
  unsigned long GetTextIDFromTableWithName(unsigned long tableID, const wchar_t* textName) const;
  unsigned long GetTextIDFromTableWithText(unsigned long tableID, const wchar_t* text) const;
  bool RenameTextTable(const wchar_t* newName, const wchar_t* oldName);
  bool RemoveTextTable(unsigned long tableID);
  bool RemoveTextTable(CTextTable* table);
  void RemoveAllTextTable();

  // ---- custom parameters: a null list is the manager's own ----
  tagUICUSTOMPARAM* AddCustomParam(const wchar_t* name, const wchar_t* value, const wchar_t* typeName,
                                   CKivPtrArray* list = nullptr);
  bool AddCustomParam(tagUICUSTOMPARAM* param, CKivPtrArray* list = nullptr);
  // An array's items are searched right after the array itself. Only a search of the own list
  // goes on up the chain.
  tagUICUSTOMPARAM* GetCustomParam(const wchar_t* name, CKivPtrArray* list = nullptr, bool inherit = true);
  const wchar_t* GetCustomParamValue(const wchar_t* name, CKivPtrArray* list = nullptr, bool inherit = true);
  bool RemoveCustomParam(const wchar_t* name, CKivPtrArray* list = nullptr);
  bool RemoveCustomParam(tagUICUSTOMPARAM* param, CKivPtrArray* list = nullptr);
  static void ReleaseCustomParam(tagUICUSTOMPARAM* param);
  void RemoveAllCustomParam();

  // ---- default colours (0xAARRGGBB; 0 means not set here) ----
  unsigned long GetDefaultTextColor() const;
  unsigned long GetDefaultDisabledTextColor() const;
  unsigned long GetDefaultLinkFontColor() const;
  unsigned long GetDefaultLinkHoverFontColor() const;
  unsigned long GetDefaultSelFontBackColor() const;
  void SetDefaultFontColor(unsigned long color);
  void SetDefaultDisabledColor(unsigned long color);
  void SetDefaultLinkFontColor(unsigned long color);
  void SetDefaultLinkHoverFontColor(unsigned long color);
  void SetDefaultSelFontBackColor(unsigned long color);

  // ---- images: lookups walk the chain, changes touch the own map only. A reference
  // "@name:part" stands for its image name wherever a name is taken ----
  CKivBitmap* GetImage(const wchar_t* name, bool inherit = true) const;
  // Loads the pixels first when they are not yet there; 0,0 when that fails or no image is known.
  // A reference to a part whose source rectangle is set answers that rectangle's size.
  SIZE GetImageSize(const wchar_t* name);
  CKivString GetImageResourceFilePath(const wchar_t* name) const;
  // The image's own name member is left as it is.
  bool AddImage(CKivBitmap* image, const wchar_t* name);
  // The own image of that name, else a new one whose name and file are the name.
  CKivBitmap* AddImage(const wchar_t* name);
  CKivBitmap* AddImageFromBuffer(const wchar_t* xml);
  bool RenameImage(const wchar_t* newName, const wchar_t* oldName);
  bool RemoveImage(const wchar_t* name);
  // Only the very image cached under its name member is removed.
  bool RemoveImage(CKivBitmap* image);
  void RemoveAllImages();
  // The list does not own its images; an image the cache deletes leaves it.
  bool AddImageToLoadArray(CKivBitmap* image);
  void ClearImageLoadArray();
  bool HasImagesInLoadArray() const;
  // Loads every listed image, the web ones in one parallel batch, and empties the list. Answers
  // how many web images decoded; images read from elsewhere are not counted.
  int LoadImagesFromArray();
  bool IsHttpImageFile(const CKivBitmap* image) const;
  // Only images whose pixels are loaded are read again; answers how many decoded.
  int ReloadAllImages();
  int ReloadAllSkinedImages();

  // ---- templates and menu templates: lookups walk the chain, changes touch the own map only.
  // An addition that fails deletes what it made; renames refuse a name known up the chain ----
  bool AddTemplate(const wchar_t* name, CKivTemplate* templ);
  // A new empty template of that name; null when the name is taken here.
  CKivTemplate* AddTemplate(const wchar_t* name);
  // Added under the name the text gives it.
  CKivTemplate* AddTemplateFromBuffer(const wchar_t* xml);
  CKivTemplate* GetTemplate(const wchar_t* name, bool inherit = true) const;
  bool RenameTemplate(const wchar_t* newName, const wchar_t* oldName);
  bool RemoveTemplate(const wchar_t* name);
  void RemoveAllTemplates();
  void RemoveAllSkinedTemplates();
  bool AddMenuTemplate(const wchar_t* name, CMenuTemplate* templ);
  CMenuTemplate* AddMenuTemplate(const wchar_t* name);
  CMenuTemplate* AddMenuTemplateFromBuffer(const wchar_t* xml);
  CMenuTemplate* GetMenuTemplate(const wchar_t* name, bool inherit = true) const;
  bool RenameMenuTemplate(const wchar_t* newName, const wchar_t* oldName);
  bool RemoveMenuTemplate(const wchar_t* name);
  void RemoveAllMenuTemplate();
  void RemoveAllSkinedMenuTemplate();
  // The menu may be found up the chain; the item is searched depth-first and deleted.
  bool RemoveMenuItemTemplate(const wchar_t* menuName, const wchar_t* itemName);

  // ---- style tables: lookups walk the chain, changes touch the own map only ----
  bool AddStyleTable(const wchar_t* name, CStyleTable* table);
  CStyleTable* AddStyleTable(const wchar_t* name);
  CStyleTable* AddStyleTableFromBuffer(const wchar_t* xml);
  // The table may be found in a parent, which then gets the styles.
  bool AddStyleFromBuffer(const wchar_t* tableName, const wchar_t* xml);
  CStyleTable* GetStyleTable(const wchar_t* name, bool inherit = true) const;
  // A null or empty style name asks for the table's default style.
  CStyle* GetStyle(const wchar_t* tableName, const wchar_t* styleName, bool inherit = true) const;
  // The first style found in the tables named by the control's class names, level by level.
  CStyle* GetStyle(CControlUI* control, const wchar_t* styleName, bool inherit = true) const;
  // Saves the pairs of the default style of the control's own class table into the control;
  // returns how many, or -1 without control, class name or table.
  int SetControlDefaultStyle(CControlUI* control) const;
  bool RenameStyleTable(const wchar_t* newName, const wchar_t* oldName);
  bool RemoveStyleTable(const wchar_t* name);
  bool RemoveStyle(const wchar_t* tableName, const wchar_t* styleName);
  void RemoveAllStyleTable();

  void ReleaseResources();

  static HINSTANCE m_hInstance;
  static CKivWnd* m_pMainWnd;
  static CKivString m_strAppResPath;

 private:
  friend struct ResourceManagerInspector;
  template <typename>
  friend class CParentLink;

  // One archive slot: the resource ZIP or the images ZIP.
  struct ZipSlot {
    wchar_t*& name;
    bool& keepOpen;
    void*& handle;
  };
  ZipSlot ResourceZipSlot();
  ZipSlot ImagesZipSlot();
  void SetZip(ZipSlot slot, const wchar_t* name, bool keepOpen);
  void SetZip(ZipSlot slot, const void* data, DWORD size);
  static void CloseSlot(ZipSlot slot);
  static CKivString ApplicationRoot();
  // The manager whose owner is the main window, found without asking the window.
  static CResourceManager* MainWindowManager();
  static CKivString ResolveParentSteps(const CKivString& path);
  // Lower-cases a full path into local; true, with the address to fetch, for an http:// path.
  static bool SplitWebPath(const CKivString& path, CKivString& local, CKivString& url);
  // Walks from this manager up the chain to the first manager that passes the test, stopping at
  // one that does not fall back on its parent; the last manager reached answers when none passes.
  template <typename Test>
  const CResourceManager* FindInChain(Test isSet) const {
    const CResourceManager* manager = this;
    while (!isSet(*manager) && manager->m_bParentResource && manager->m_pParentManager) {
      manager = manager->m_pParentManager;
    }
    return manager;
  }
  // A named entry of one of the four maps, with inherit up the chain.
  void* FindCached(CKivStringPtrMap CResourceManager::*map, const wchar_t* name, bool inherit) const;
  unsigned long GetDefaultColor(unsigned long CResourceManager::*color, unsigned long fallback) const;
  // The key a name or an "@name:part" reference is cached under.
  static CKivString ImageKeyOf(const wchar_t* name);
  template <typename Key>
  CControlUI* CreateFromBuiltInOrChain(Key key);
  bool RemoveOwnImage(const wchar_t* key, const CKivBitmap* expected);
  void DeleteImage(CKivBitmap* image);
  int ReloadImages(bool skinOnly);
  // Frees a body that a web batch left in a download item.
  static void ReleaseWebBody(char* data);
  CKivFont* FindOwnFont(const wchar_t* face, int size, bool bold, bool italic, bool underline) const;
  CTextTable* TextTableAt(int index) const;
  static int CountOpenZipHandles();
  // Every "\\" pair, then every "//", then every '/' becomes a single '\'.
  static CKivString NormalizeFilePath(const wchar_t* path);

  // Seams for the web-transfer tests: how collected bodies grow and are freed (realloc and free
  // unless replaced), the seconds below one byte per second after which a transfer is given up,
  // how often libcurl's one-time set-up has run, and a watcher told the limits each bounded
  // transfer hands libcurl. SaveHttpFile writes through the file writers' seam (FileBytes.h).
  using BodyReallocFunc = void* (*)(void* block, size_t size);
  using BodyFreeFunc = void (*)(void* block);
  static void SetWebBodyAllocator(BodyReallocFunc grow, BodyFreeFunc release);
  static long SetWebStallSeconds(long seconds);
  static WebLimitsWatcher SetWebLimitsWatcher(WebLimitsWatcher watcher);
  static int GetWebLibraryInitCount();

  bool m_bWebCookie;
  bool m_bParentResource;
  unsigned long m_dwDefaultDisabledColor;
  unsigned long m_dwDefaultFontColor;
  unsigned long m_dwDefaultLinkFontColor;
  unsigned long m_dwDefaultLinkHoverFontColor;
  unsigned long m_dwDefaultSelFontBackColor;
  CKivFont* m_pDefaultFont;
  CKivPtrArray m_aFonts;
  CKivPtrArray m_aCustomParams;
  CKivPtrArray m_aTextTables;
  CKivPtrArray m_aImagesToLoad;
  CKivStringPtrMap m_mTemplates;
  CKivStringPtrMap m_mMenuTemplates;
  CKivStringPtrMap m_mImages;
  CKivStringPtrMap m_mStyleTables;
  HDC m_hTextMeasureDC;
  int m_nWebConnectTimeout;
  wchar_t* m_pstrCookieFile;
  wchar_t* m_pstrResourceZip;
  wchar_t* m_pstrImagesZip;
  wchar_t* m_pstrResourcePath;
  wchar_t* m_pstrSkinPath;
  bool m_bCachedResourceZip;
  bool m_bCachedImagesZip;
  void* m_hResourceZip;
  void* m_hImagesZip;
  HINSTANCE m_hResourceDll;
  CKivWnd* m_pOwner;
  CPanelUI* m_pLocalOwner;
  CResourceManager* m_pParentManager;
  // The managers whose parent this one is.
  CKivPtrArray m_aChildManagers;
};

}  // namespace KivLib
