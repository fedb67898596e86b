// The library's window: binds one Win32 window to one object, offers every message to its own
// handlers, then to its paint manager, then to the previous window procedure, and keeps the child
// windows that close with it.
#pragma once

#include "kivlib/core/KivArray.h"
#include "kivlib/core/KivBaseClass.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/core/UICreater.h"
#include "kivlib/core/UpperClasses.h"
#include "kivlib/window/PaintManager.h"
#include "kivlib/window/UiEvents.h"

namespace KivLib {

class CControlUI;
class CKivBitmap;
class CMemDC;

// Every library message box goes through this function when one is installed, so that tests and
// tools see the box instead of a modal loop. It gets MessageBoxUI's arguments and returns its answer.
using MESSAGEBOXHOOK = int (*)(const wchar_t* title, const wchar_t* subtitle, const wchar_t* message,
                               UINT type, CKivWnd* owner);

// The library's own message box, which MessageBoxUI shows when no hook is installed: the dialog
// made from a layout file and one of its templates. The dialog's family fills it in at the
// library's start-up; until then MessageBoxUI answers 0, as for a box that could not be made.
using MESSAGEDIALOGMAKER = int (*)(const wchar_t* layoutFile, const wchar_t* templateName,
                                   const wchar_t* title, const wchar_t* subtitle, const wchar_t* message,
                                   UINT type, CKivWnd* owner);
void SetMessageDialogMaker(MESSAGEDIALOGMAKER maker);

// One loaded plug-in DLL, owned by the window's plug-in list.
struct tagPLUGIN {
  HINSTANCE hModule;
  BYTE byType;
  int nVersion;
  wchar_t* pstrPath;
  wchar_t* pstrName;
};

class CKivWnd : public IUINOTIFY, public CKivBaseClass, public IResourceOwner {
 public:
  explicit CKivWnd(const wchar_t* layoutFile = nullptr);
  CKivWnd(const CKivWnd&) = delete;
  CKivWnd& operator=(const CKivWnd&) = delete;
  // Virtual, so that popups that delete themselves run their own destructors.
  virtual ~CKivWnd();

  // ---- virtual table, in slot order after HandleNotify ----
  bool HandleNotify(tagUINOTIFY& notify) override;
  virtual const wchar_t* GetWindowClass() const = 0;
  virtual void Close(UINT code = UICLOSE_OK);
  virtual void CloseAllChild(UINT code);
  virtual void ShowWindow(bool show = true, bool activate = true, bool invalidate = false);
  virtual SIZE GetClientSize();
  virtual RECT GetClientRect();
  virtual RECT GetWindowRect();
  virtual bool GetAttributeValue(const wchar_t* name, tagUIXVALUE* value);
  virtual bool SetAttribute(const wchar_t* name, const wchar_t* value);
  // The number of the style's attributes the window accepted; -1 when there is no such style.
  virtual int SetWindowStyle(const wchar_t* styleName, const wchar_t* elementName);
  virtual bool GetWindowBitmap(CMemDC* dc, bool flag);
  virtual bool GetWindowBitmap(HDC dc, bool flag);
  virtual bool GetWindowBitmap(CKivBitmap* bitmap, bool flag);
  virtual int GetUICreaterCount();
  virtual IUICreater* GetUICreater(int index);
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT HandlePreMessage(UINT message, WPARAM wParam, LPARAM lParam);
  virtual bool RegisterWindowClass();
  virtual void OnFinalMessage(HWND hwnd);
  virtual bool AddUICreater(IUICreater* creater);
  virtual bool RemoveUICreater(IUICreater* creater);
  virtual LRESULT OnPaint();
  virtual LRESULT OnAlphaPaint();
  virtual LRESULT OnAnimatePaint();
  virtual LRESULT OnAniUpdatePaint();
  virtual LRESULT OnCaretPaint(CControlUI* control);
  virtual LRESULT OnControlUpdatePaint(CControlUI* control);
  virtual void BeginAniPaint();
  virtual void EndAniPaint();
  virtual LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnKeyUp(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnSystemMessageHandle(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnNcLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnNcLButtonDBClick(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnGetMinMaxInfo(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnWindowNCPaint(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnWindowNCActivate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnDwmCompositionChanged(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnSetCursor(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnWindowPaint(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);

  // ---- creation ----
  HWND Create(CKivWnd* parent, const wchar_t* name, DWORD style, DWORD exStyle, int x = CW_USEDEFAULT,
              int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT, HMENU menu = nullptr);
  HWND Create(CKivWnd* parent, const wchar_t* name, DWORD style, DWORD exStyle, const RECT& rc,
              HMENU menu = nullptr);
  HWND Subclass(HWND hwnd);
  void Unsubclass();
  static LRESULT CALLBACK __WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK __ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // A call of the window object's own code. While one runs, the object is not deleted: a window
  // destroyed meanwhile (by a dialog's loop, a message from outside the program, a command run
  // below) gets its OnFinalMessage, where self-deleting windows delete themselves, only when the
  // outermost of the object's own calls returns. The window procedure makes one for every
  // message; library code that runs a window's code from outside its procedure (a menu handing
  // its command to the owner) makes one too.
  class CCallScope {
   public:
    explicit CCallScope(CKivWnd* window);
    ~CCallScope();
    CCallScope(const CCallScope&) = delete;
    CCallScope& operator=(const CCallScope&) = delete;

   private:
    CKivWnd* m_pWindow;
    // The object's serial number: a scope whose object was deleted under it anyway (by code that
    // deleted it directly) finds it gone, even at an address a new object took, and touches nothing.
    unsigned m_uSerial;
  };
  // True while a call of this object's own code runs.
  bool IsInOwnCall() const { return m_nCallDepth > 0; }

  // ---- dispatch and loop ----
  static void MessageLoop();
  static bool PreTranslateMessage(const MSG* msg);
  LRESULT SendMessageW(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  LRESULT PostMessageW(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  bool SendNotify(UINT code, WPARAM wParam = 0, LPARAM lParam = 0);
  bool PostNotify(UINT code, WPARAM wParam = 0, LPARAM lParam = 0);
  void EnableHandleNotify(bool enable);

  // ---- state ----
  bool IsWindow() const;
  bool IsVisible() const;
  bool IsCreateOK() const { return m_bCreateOK; }
  HWND GetHWND() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }
  void Invalidate();

  // ---- window family ----
  CKivWnd* GetParentWnd() const { return m_pParentWnd; }
  void SetParentWnd(CKivWnd* parent);
  HWND GetOwnerWnd() const { return m_hOwnerWnd; }
  void SetOwnerWnd(HWND owner) { m_hOwnerWnd = owner; }
  CControlUI* GetOwnerControl() const { return m_pOwnerControl; }
  void SetOwnerControl(CControlUI* control) { m_pOwnerControl = control; }
  void RegisterChildWindow(CKivWnd* child);
  void RemoveRegistedChildWindow(CKivWnd* child);
  void ClearRegisterWindow();
  int GetChildWindowCount() const { return m_aChildWnds.GetSize(); }
  // A control object or a window that goes (one of the two is null; a window goes when its
  // native window is destroyed and again when its object is deleted): every window that names it
  // as its owner control or parent window, or names a control of that window as owner control,
  // is destroyed at once, after its links to the owner are cut, and so are the windows these own
  // in turn. Windows does this for the windows it knows as owned, but not for the links the
  // library keeps itself, nor for a pop-up made without a native owner (one of a window embedded
  // in another program's). A self-deleting window goes when its own calls have returned; a modal
  // dialog's loop ends as if cancelled. The control's and the window's destructors call it, and
  // the window procedure at the last message.
  static void EndOwnedWindows(const CControlUI* control, const CKivWnd* window);

  // ---- root control and lookups ----
  void AttachClientUI(CControlUI* root);
  bool AttachClientUI(const wchar_t* layoutFile);
  bool AttachClientUI(BYTE* data, DWORD size, int encoding);
  void RemoveClientUI();
  CControlUI* GetClientUI() const { return m_pClientUI; }
  CControlUI* FindControlFromNameMap(const wchar_t* name);
  CControlUI* FindControlFromIDMap(const wchar_t* id);
  CControlUI* GetControlByName(const wchar_t* name);
  CControlUI* GetControlByName(CControlUI* from, const wchar_t* name);
  bool SetControlAttribute(const wchar_t* controlName, const wchar_t* attribute, const wchar_t* value);

  // ---- managers ----
  CPaintManager* GetPaintManager() { return &m_PaintManager; }
  CResourceManager* GetResourceManager() { return &m_ResourceManager; }
  void SetParentPaintManager(CPaintManager* parent);
  void SetParentResourceManager(CResourceManager* parent);
  void EnableParentResource(bool enable);
  bool IsParentResourceEnabled() const { return m_ResourceManager.IsParentResourceEnabled(); }

  // ---- simple switches of the data model ----
  // The layered flag is the window's wish; WS_EX_LAYERED follows it except while blur behind is on.
  void EnableLayeredWindow(bool enable);
  bool IsLayeredWindow() const;
  void EnableToolWindow(bool enable);
  bool IsInitToolWindow() const { return m_bToolWindow; }
  void EnableTopmostWindow(bool enable);
  bool IsInitTopmostWindow() const { return m_bTopmost; }
  void EnableAutoMaximizeWindow(bool enable) { m_bAutoMaximize = enable; }
  bool IsAutoMaximizeWindow() const { return m_bAutoMaximize; }
  DWORD GetClassStyle() const { return m_dwClassStyle; }
  void EnableMouseDoubleClick(bool enable);
  void SetDefaultFocusControlName(const wchar_t* name) { SetTextBuffer(&m_pstrDefaultFocusName, name); }
  const wchar_t* GetDefaultFocusControlName() const { return m_pstrDefaultFocusName; }
  void SetDefaultReturnKeyButtonName(const wchar_t* name) { SetTextBuffer(&m_pstrDefaultReturnName, name); }
  const wchar_t* GetDefaultReturnKeyButtonName() const { return m_pstrDefaultReturnName; }
  void SetCloseButtonName(const wchar_t* name) { SetTextBuffer(&m_pstrCloseButtonName, name); }
  const wchar_t* GetCloseButtonName() const { return m_pstrCloseButtonName; }
  void EnableDefaultReturnKey(bool enable) { m_bDefaultReturnKey = enable; }
  // 1 Ctrl, 2 Shift must be down with Return; any other value asks for nothing.
  void SetDefaultReturnComboKey(BYTE key) { m_byDefaultReturnCombKey = key; }

  // ---- size and position; a size of 0 or less is not set ----
  SIZE GetMinSize() const { return m_szMin; }
  void SetMinSize(SIZE& size) { m_szMin = size; }
  void SetMinSize(int cx, int cy) { m_szMin = {cx, cy}; }
  SIZE GetMaxSize() const { return m_szMax; }
  void SetMaxSize(SIZE& size) { m_szMax = size; }
  void SetMaxSize(int cx, int cy) { m_szMax = {cx, cy}; }
  SIZE GetInitSize() const { return m_szInit; }
  // These resize a live window at once, within the maximum and then the minimum size.
  void SetInitSize(SIZE const& size);
  void SetInitSize(int cx, int cy);
  void SetInitWidth(int cx);
  void SetInitHeight(int cy);
  RECT GetSizeBox() const { return m_rcSizeBox; }
  void SetSizeBox(RECT& box) { m_rcSizeBox = box; }
  RECT GetCaptionRect() const { return m_rcCaption; }
  void SetCaptionRect(RECT& caption) { m_rcCaption = caption; }
  // Centres on the work area of the monitor the user works on (GetUserWorkArea), or with onOwner
  // on the owner handle's window, and keeps the window on that work area.
  void CenterWindow(bool onOwner);
  // Low bits 1 left, 2 centre, 4 right; 0x10000 top, 0x20000 centre, 0x40000 bottom, on the work
  // area of the monitor the user works on.
  void SetWindowAlign(DWORD flags);
  // Where on the screen the user opened something of this window from, for a window that shows
  // nowhere of its own (a hidden frame that a tray icon's menu or another window's menu steers):
  // the dialogs and boxes it owns open on that monitor. An empty rectangle forgets it.
  void SetOpenedFrom(const RECT& place) { m_rcOpenedFrom = place; }
  RECT GetOpenedFrom() const { return m_rcOpenedFrom; }
  // The work area of the monitor the user works on with this window, which centring and alignment
  // keep to: the owner handle's monitor; else the parent window's, or the monitor it was opened
  // from when it has such a place; else the Win32 owner's; the primary monitor's when there is
  // none of them.
  RECT GetUserWorkArea() const;

  // ---- icons ----
  void SetIcon(UINT id);
  void SetIcon(UINT bigId, UINT smallId);
  bool SetIcon(const wchar_t* bigImage, const wchar_t* smallImage);

  // ---- resource locations, kept by the resource manager ----
  CKivString GetResourcePath() const { return m_ResourceManager.GetResourcePath(); }
  void SetResourcePath(const wchar_t* path) { m_ResourceManager.SetResourcePath(path); }
  void SetResourceDll(HINSTANCE dll) { m_ResourceManager.SetResourceDll(dll); }
  void SetResourceZip(const wchar_t* file, bool keepOpen) {
    m_ResourceManager.SetResourceZip(file, keepOpen);
  }
  void SetResourceZip(void* data, unsigned size) { m_ResourceManager.SetResourceZip(data, DWORD(size)); }
  bool LoadResourceZipFromApplication(const wchar_t* name, const wchar_t* type);

  // ---- glass ----
  void EnableAutoAeroGlass(bool enable);
  bool IsAutoAeroGlass() const { return m_bAutoAeroGlass; }
  bool EnableWindowAeroGlass(bool enable);

  // The functions the glass looks up by name; tests put recorders in their place.
  struct tagGLASSFUNCTIONS {
    SETWINDOWCOMPOSITIONATTRIBUTE pfnSetWindowCompositionAttribute;
    DWMISCOMPOSITIONENABLED pfnDwmIsCompositionEnabled;
    DWMENABLEBLURBEHINDWINDOW pfnDwmEnableBlurBehindWindow;
  };
  // Null goes back to the functions of user32 and dwmapi.
  static void SetGlassFunctions(const tagGLASSFUNCTIONS* functions);
  // Null goes back to ntdll's RtlGetVersion.
  static void SetVersionFunction(RTLGETVERSION function);
  // The partial layered update that is looked up by name; tests put a recorder, or a null
  // function as on XP, in its place. A null pointer goes back to user32's.
  static void SetLayeredUpdateFunction(const UPDATELAYEREDWINDOWINDIRECTPROC* function);
  // True when Windows reports at least major.minor; false when the version cannot be read.
  static bool IsWindowsVersionAtLeast(DWORD major, DWORD minor);

  // ---- message boxes ----
  static int MessageBoxUI(const wchar_t* title, const wchar_t* subtitle, const wchar_t* message, UINT type,
                          CKivWnd* owner);
  // Returns the hook that was installed before; null removes it.
  static MESSAGEBOXHOOK SetMessageBoxHook(MESSAGEBOXHOOK hook);
  // The layout file of every message box; null or empty goes back to the shipped one.
  static void SetMessageBoxXmlFile(const wchar_t* file);

  static CKivPtrArray m_aPreMessages;
  static wchar_t* m_lpsMsgBoxFile;

 protected:
  // ---- plug-ins: one record per DLL path, released with the window ----
  tagPLUGIN* LoadPlugin(const wchar_t* path);
  int FindPlugin(const wchar_t* path);
  tagPLUGIN* FindPlugin(BYTE type, const wchar_t* name);
  tagPLUGIN* FindPlugin(BYTE type, const wchar_t* text, DWORD value);
  // For records that are not listed: the list is left as it is.
  static bool ReleasePlugin(tagPLUGIN** plugin);
  void RemoveAllPlugin();

  // Shows the error box of a layout that could not be built and closes the window with 8.
  void CloseOnLayoutError();
  // Offers the message to the window's own handler for it; false when it has none. The result
  // and the handled flag are the handler's.
  bool RunOwnHandler(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result, BOOL& handled);

  bool SetWin10AeroGlassAttribute(int state, DWORD color, RECT borders);
  void SetWin10AeroGlassColor(DWORD color);

  bool m_bClosing;
  bool m_bCreateOK;
  bool m_bSizingCursor;
  bool m_bSubclassed;
  bool m_bPainting;
  bool m_bAniPaintLock;
  bool m_bAutoMaximize;
  bool m_bAutoAeroGlass;
  bool m_bLayered;
  bool m_bToolWindow;
  bool m_bTopmost;
  // The window was destroyed because its owner went; a modal loop then answers cancel.
  bool m_bEndedWithOwner;
  bool m_bDefaultReturnKey;
  BYTE m_byDefaultReturnCombKey;
  wchar_t* m_pstrDefaultReturnName;
  wchar_t* m_pstrDefaultFocusName;
  wchar_t* m_pstrCloseButtonName;
  DWORD m_dwClassStyle;
  int m_nAccentState;
  DWORD m_dwAccentColor;
  RECT m_rcAccentBorder;
  SIZE m_szMin;
  SIZE m_szMax;
  SIZE m_szInit;
  RECT m_rcSizeBox;
  RECT m_rcCaption;
  RECT m_rcOpenedFrom;
  wchar_t* m_pstrLayoutFile;
  HWND m_hWnd;
  HWND m_hOwnerWnd;
  CKivWnd* m_pParentWnd;
  CControlUI* m_pClientUI;
  CControlUI* m_pOwnerControl;
  WNDPROC m_OldWndProc;
  CKivPtrArray m_aChildWnds;
  CKivPtrArray m_aPlugins;
  CKivPtrArray m_aUICreaters;
  CPaintManager m_PaintManager;
  CResourceManager m_ResourceManager;

 private:
  // Called by the destructor when the window outlives its object.
  void ReleaseNativeWindow();
  // Applies the accent at once when the automatic glass is on and Windows is at least 10.
  void ApplyAutoAccent();
  // Return with the combination key the window asks for, while a default button is named.
  bool IsDefaultReturnKey(WPARAM key) const;
  // Gives the default button a key event of that type, or passes the message on.
  LRESULT SendDefaultReturnKey(int type, WPARAM key, BOOL& handled);
  // The icon made from an image of the resource manager; null when any step fails.
  HICON IconFromImage(const wchar_t* name);
  // The list this window joins or leaves: its parent's, else the main window's, else none.
  CKivWnd* ListHolder() const;
  // Presents the alpha DC on the layered window; a null position keeps the window's. With a
  // dirty rectangle, only that part is copied where the system can do so (Vista and later),
  // since the window keeps the rest of the picture it was given last; otherwise the whole DC.
  void PresentWhole(const POINT* position, SIZE size, const RECT* dirty = nullptr);
  // The same at the window rectangle's size, and at its corner for a top-level window. A window
  // inside another keeps its place: the position the system takes is the screen's for a top-level
  // window and the parent's client area's for a child on some systems, so a child is not moved.
  void PresentAtWindowRect(const RECT* dirty = nullptr);
  static LRESULT FinalMessage(CKivWnd* window, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // The last message of the window: the object lets go of the handle, and OnFinalMessage runs
  // now, or when the outermost call of the object's own code returns.
  static void EndWindow(CKivWnd* window, HWND hwnd);

  // Cuts this window's links to an owner that goes (the parent window too when it is a window
  // that goes) and destroys its native window.
  void EndWithOwner(bool parentGoes);

  // True when the object with that serial number still exists at that address.
  static bool IsLiveObject(const CKivWnd* window, unsigned serial);

  // The handle OnFinalMessage gets once the calls of the object's own code have returned; set
  // while the window is gone and that call is still owed.
  HWND m_hFinalPending;
  // How many calls of the object's own code are running.
  int m_nCallDepth;
  unsigned m_uSerial;
};

}  // namespace KivLib
