// The container side of ActiveX hosting: the site object a hosted control talks to, the child
// window of a windowed control, the in-place frame and the enumerator over the hosted control.
// Every object here counts its own references and deletes itself at zero.
#pragma once

#include "kivlib/edit/ActiveXUI.h"
#include "kivlib/window/KivWnd.h"

namespace KivLib {

class CActiveXWnd;

// The site: one reference count and one IUnknown for all its parts. Its owner is cleared when the
// host lets the control go, so that late calls from a control that kept the site return
// E_UNEXPECTED instead of reaching a host that may be gone.
class CActiveXCtrl : public IOleClientSite,
                     public IOleInPlaceSiteWindowless,
                     public IOleControlSite,
                     public IObjectWithSite,
                     public IDocHostUIHandler,
                     public IOleContainer {
  friend class CActiveXUI;
  friend class CActiveXWnd;

 public:
  CActiveXCtrl();
  CActiveXCtrl(const CActiveXCtrl&) = delete;
  CActiveXCtrl& operator=(const CActiveXCtrl&) = delete;

  // IUnknown
  STDMETHOD(QueryInterface)(REFIID iid, LPVOID* out) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;

  // IObjectWithSite
  STDMETHOD(SetSite)(IUnknown* site) override;
  STDMETHOD(GetSite)(REFIID iid, LPVOID* out) override;

  // IOleClientSite
  STDMETHOD(SaveObject)() override;
  STDMETHOD(GetMoniker)(DWORD assign, DWORD which, IMoniker** out) override;
  STDMETHOD(GetContainer)(IOleContainer** out) override;
  STDMETHOD(ShowObject)() override;
  STDMETHOD(OnShowWindow)(BOOL show) override;
  STDMETHOD(RequestNewObjectLayout)() override;

  // IOleInPlaceSiteWindowless
  STDMETHOD(CanWindowlessActivate)() override;
  STDMETHOD(GetCapture)() override;
  STDMETHOD(SetCapture)(BOOL capture) override;
  STDMETHOD(GetFocus)() override;
  STDMETHOD(SetFocus)(BOOL focus) override;
  STDMETHOD(GetDC)(LPCRECT rect, DWORD flags, HDC* out) override;
  STDMETHOD(ReleaseDC)(HDC dc) override;
  STDMETHOD(InvalidateRect)(LPCRECT rect, BOOL erase) override;
  STDMETHOD(InvalidateRgn)(HRGN region, BOOL erase) override;
  STDMETHOD(ScrollRect)(INT dx, INT dy, LPCRECT scroll, LPCRECT clip) override;
  STDMETHOD(AdjustRect)(LPRECT rect) override;
  STDMETHOD(OnDefWindowMessage)(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // IOleInPlaceSiteEx
  STDMETHOD(OnInPlaceActivateEx)(BOOL* noRedraw, DWORD flags) override;
  STDMETHOD(OnInPlaceDeactivateEx)(BOOL noRedraw) override;
  STDMETHOD(RequestUIActivate)() override;

  // IOleInPlaceSite
  STDMETHOD(CanInPlaceActivate)() override;
  STDMETHOD(OnInPlaceActivate)() override;
  STDMETHOD(OnUIActivate)() override;
  STDMETHOD(GetWindowContext)
  (IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position, LPRECT clip,
   LPOLEINPLACEFRAMEINFO info) override;
  STDMETHOD(Scroll)(SIZE extent) override;
  STDMETHOD(OnUIDeactivate)(BOOL undoable) override;
  STDMETHOD(OnInPlaceDeactivate)() override;
  STDMETHOD(DiscardUndoState)() override;
  STDMETHOD(DeactivateAndUndo)() override;
  STDMETHOD(OnPosRectChange)(LPCRECT rect) override;

  // IOleWindow
  STDMETHOD(GetWindow)(HWND* out) override;
  STDMETHOD(ContextSensitiveHelp)(BOOL enter) override;

  // IOleControlSite
  STDMETHOD(OnControlInfoChanged)() override;
  STDMETHOD(LockInPlaceActive)(BOOL lock) override;
  STDMETHOD(GetExtendedControl)(IDispatch** out) override;
  STDMETHOD(TransformCoords)(POINTL* himetric, POINTF* container, DWORD flags) override;
  STDMETHOD(TranslateAccelerator)(MSG* msg, DWORD modifiers) override;
  STDMETHOD(OnFocus)(BOOL focus) override;
  STDMETHOD(ShowPropertyFrame)() override;

  // IOleContainer
  STDMETHOD(EnumObjects)(DWORD flags, IEnumUnknown** out) override;
  STDMETHOD(LockContainer)(BOOL lock) override;

  // IParseDisplayName
  STDMETHOD(ParseDisplayName)(IBindCtx* context, LPOLESTR name, ULONG* eaten, IMoniker** out) override;

  // IDocHostUIHandler
  STDMETHOD(ShowContextMenu)(DWORD id, POINT* point, IUnknown* target, IDispatch* reserved) override;
  STDMETHOD(GetHostInfo)(DOCHOSTUIINFO* info) override;
  STDMETHOD(ShowUI)
  (DWORD id, IOleInPlaceActiveObject* active, IOleCommandTarget* target, IOleInPlaceFrame* frame,
   IOleInPlaceUIWindow* document) override;
  STDMETHOD(HideUI)() override;
  STDMETHOD(UpdateUI)() override;
  STDMETHOD(EnableModeless)(BOOL enable) override;
  STDMETHOD(OnDocWindowActivate)(BOOL activate) override;
  STDMETHOD(OnFrameWindowActivate)(BOOL activate) override;
  STDMETHOD(ResizeBorder)(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frameWindow) override;
  STDMETHOD(TranslateAccelerator)(LPMSG msg, const GUID* group, DWORD id) override;
  STDMETHOD(GetOptionKeyPath)(LPOLESTR* key, DWORD reserved) override;
  STDMETHOD(GetDropTarget)(IDropTarget* target, IDropTarget** out) override;
  STDMETHOD(GetExternal)(IDispatch** out) override;
  STDMETHOD(TranslateUrl)(DWORD translate, LPWSTR url, LPWSTR* out) override;
  STDMETHOD(FilterDataObject)(IDataObject* object, IDataObject** out) override;

  void SetOwner(CActiveXUI* owner) { m_pOwner = owner; }
  CActiveXUI* GetOwner() const { return m_pOwner; }

 protected:
  virtual ~CActiveXCtrl();
  // Makes the child window of a windowed control once; S_OK when it exists.
  HRESULT CreateActiveXWnd();
  void DestroyActiveXWnd();
  IOleInPlaceObjectWindowless* GetWindowlessObject() const {
    return m_bWindowless ? static_cast<IOleInPlaceObjectWindowless*>(m_pInPlaceObject) : nullptr;
  }

  bool m_bLocked;
  bool m_bFocused;
  bool m_bCaptured;
  bool m_bUIActivated;
  bool m_bInPlaceActive;
  bool m_bWindowless;
  LONG m_dwRef;
  CActiveXUI* m_pOwner;
  CActiveXWnd* m_pWindow;
  IUnknown* m_pUnkSite;
  IViewObject* m_pViewObject;
  // The window-less form when m_bWindowless is set, the plain one otherwise.
  IOleInPlaceObject* m_pInPlaceObject;
};

// The native child window of a control activated without the window-less flag.
class CActiveXWnd : public CKivWnd {
 public:
  explicit CActiveXWnd(CActiveXCtrl* site);
  HWND Init(CKivWnd* parent);
  const wchar_t* GetWindowClass() const override { return L"ActiveXWnd"; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

 protected:
  CActiveXCtrl* m_pOwner;
};

// The in-place frame a control asks for; it answers with the paint manager's window.
class CActiveXFrameWnd : public IOleInPlaceFrame {
 public:
  explicit CActiveXFrameWnd(CActiveXUI* owner);
  CActiveXFrameWnd(const CActiveXFrameWnd&) = delete;
  CActiveXFrameWnd& operator=(const CActiveXFrameWnd&) = delete;

  STDMETHOD(QueryInterface)(REFIID iid, LPVOID* out) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD(GetWindow)(HWND* out) override;
  STDMETHOD(ContextSensitiveHelp)(BOOL enter) override;
  STDMETHOD(GetBorder)(LPRECT border) override;
  STDMETHOD(RequestBorderSpace)(LPCBORDERWIDTHS widths) override;
  STDMETHOD(SetBorderSpace)(LPCBORDERWIDTHS widths) override;
  STDMETHOD(SetActiveObject)(IOleInPlaceActiveObject* active, LPCOLESTR name) override;
  STDMETHOD(InsertMenus)(HMENU menu, LPOLEMENUGROUPWIDTHS widths) override;
  STDMETHOD(SetMenu)(HMENU menu, HOLEMENU shared, HWND active) override;
  STDMETHOD(RemoveMenus)(HMENU menu) override;
  STDMETHOD(SetStatusText)(LPCOLESTR text) override;
  STDMETHOD(EnableModeless)(BOOL enable) override;
  STDMETHOD(TranslateAccelerator)(LPMSG msg, WORD id) override;

 protected:
  virtual ~CActiveXFrameWnd();

  LONG m_dwRef;
  CActiveXUI* m_pOwner;
  IOleInPlaceActiveObject* m_pActiveObject;
};

// Enumerates the one hosted control.
class CActiveXEnum : public IEnumUnknown {
 public:
  explicit CActiveXEnum(IUnknown* control);
  CActiveXEnum(const CActiveXEnum&) = delete;
  CActiveXEnum& operator=(const CActiveXEnum&) = delete;

  STDMETHOD(QueryInterface)(REFIID iid, LPVOID* out) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD(Next)(ULONG count, IUnknown** out, ULONG* fetched) override;
  STDMETHOD(Skip)(ULONG count) override;
  STDMETHOD(Reset)() override;
  STDMETHOD(Clone)(IEnumUnknown** out) override;

 protected:
  virtual ~CActiveXEnum();

  LONG m_iPos;
  LONG m_dwRef;
  IUnknown* m_pUnk;
};

}  // namespace KivLib
