/*
 * Hosts an ActiveX control inside a CActiveXUI: the site answers the control's COM callbacks and
 * passes them on to the owning UI control. OnInPlaceActivateEx tries window-less activation first
 * and falls back to a child window made by CreateActiveXWnd; the owner's m_hwndHost names the
 * window in use either way. The child window shares the site's focus and activation flags and
 * turns its messages into verbs, repaints and UI events. Site, frame and enumerator each start
 * with a reference count of one and delete themselves when it reaches zero.
 */
#include "kivlib/edit/ActiveXCtrl.h"

#include "kivlib/window/PaintManager.h"

namespace KivLib {

namespace {

// The frame info's accelerator table has one empty entry. One table serves every site for the
// life of the process, so that no activation leaves a table behind.
HACCEL EmptyAcceleratorTable() {
  // The initialiser runs on the first call only; later calls return the same handle.
  static HACCEL table = [] {
    ACCEL empty = {};
    return ::CreateAcceleratorTableW(&empty, 1);
  }();
  return table;
}

// Null when the owner, its paint manager or the window is not there, so callers need no checks of
// their own along the way.
HWND PaintWindowOf(const CActiveXUI* owner) {
  CPaintManager* manager = owner ? owner->GetPaintManager() : nullptr;
  return manager ? manager->GetPaintWindow() : nullptr;
}

}  // namespace

// ---- the site ----

CActiveXCtrl::CActiveXCtrl()
    : m_bLocked(false),
      m_bFocused(false),
      m_bCaptured(false),
      m_bUIActivated(false),
      m_bInPlaceActive(false),
      m_bWindowless(true),
      m_dwRef(1),
      m_pOwner(nullptr),
      m_pWindow(nullptr),
      m_pUnkSite(nullptr),
      m_pViewObject(nullptr),
      m_pInPlaceObject(nullptr) {}

CActiveXCtrl::~CActiveXCtrl() {
  // This may write to the owner's m_hwndHost, so the owner must still be alive, or m_pOwner
  // already cleared, when the last reference goes.
  DestroyActiveXWnd();
  if (m_pUnkSite) m_pUnkSite->Release();
  if (m_pViewObject) m_pViewObject->Release();
  if (m_pInPlaceObject) m_pInPlaceObject->Release();
}

STDMETHODIMP CActiveXCtrl::QueryInterface(REFIID iid, LPVOID* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // COM requires the same pointer for IUnknown every time, so one base is chosen for it. Each cast
  // matters: the bases lie at different addresses within the object, and a caller using a void
  // pointer to the wrong one would call through the wrong method table.
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleInPlaceSiteWindowless) ||
      IsEqualIID(iid, IID_IOleInPlaceSiteEx) || IsEqualIID(iid, IID_IOleInPlaceSite) ||
      IsEqualIID(iid, IID_IOleWindow))
    *out = static_cast<IOleInPlaceSiteWindowless*>(this);
  else if (IsEqualIID(iid, IID_IDocHostUIHandler))
    *out = static_cast<IDocHostUIHandler*>(this);
  else if (IsEqualIID(iid, IID_IOleClientSite))
    *out = static_cast<IOleClientSite*>(this);
  else if (IsEqualIID(iid, IID_IOleControlSite))
    *out = static_cast<IOleControlSite*>(this);
  else if (IsEqualIID(iid, IID_IOleContainer))
    *out = static_cast<IOleContainer*>(this);
  else if (IsEqualIID(iid, IID_IObjectWithSite))
    *out = static_cast<IObjectWithSite*>(this);
  if (!*out) return E_NOINTERFACE;
  // The caller receives its own reference and has to release it.
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) CActiveXCtrl::AddRef() { return ULONG(++m_dwRef); }

STDMETHODIMP_(ULONG) CActiveXCtrl::Release() {
  // The count is copied first, because no member may be read after the delete.
  const LONG count = --m_dwRef;
  if (count == 0) delete this;
  return ULONG(count);
}

// IObjectWithSite

STDMETHODIMP CActiveXCtrl::SetSite(IUnknown* site) {
  if (m_pUnkSite) m_pUnkSite->Release();
  m_pUnkSite = site;
  if (m_pUnkSite) m_pUnkSite->AddRef();
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetSite(REFIID iid, LPVOID* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The reference handed out comes from the outer site's own QueryInterface; without a site there
  // is nothing to ask.
  return m_pUnkSite ? m_pUnkSite->QueryInterface(iid, out) : E_FAIL;
}

// IOleClientSite

STDMETHODIMP CActiveXCtrl::SaveObject() { return E_NOTIMPL; }

STDMETHODIMP CActiveXCtrl::GetMoniker(DWORD, DWORD, IMoniker** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::GetContainer(IOleContainer** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // An outer site that is a container itself takes precedence. Otherwise this object stands in as
  // the container, with a new reference for the caller.
  if (m_pUnkSite && SUCCEEDED(m_pUnkSite->QueryInterface(IID_IOleContainer, reinterpret_cast<void**>(out))) &&
      *out)
    return S_OK;
  return QueryInterface(IID_IOleContainer, reinterpret_cast<void**>(out));
}

STDMETHODIMP CActiveXCtrl::ShowObject() {
  if (!m_pOwner) return E_UNEXPECTED;
  // Showing the object comes down to a repaint of the owner.
  m_pOwner->Invalidate();
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::OnShowWindow(BOOL) { return E_NOTIMPL; }

STDMETHODIMP CActiveXCtrl::RequestNewObjectLayout() { return E_NOTIMPL; }

// IOleInPlaceSiteWindowless

STDMETHODIMP CActiveXCtrl::CanWindowlessActivate() { return m_pOwner ? S_OK : E_UNEXPECTED; }

STDMETHODIMP CActiveXCtrl::GetCapture() {
  if (!m_pOwner) return E_UNEXPECTED;
  // S_FALSE means "no" here, not an error; the answer is the state last stored by SetCapture.
  return m_bCaptured ? S_OK : S_FALSE;
}

STDMETHODIMP CActiveXCtrl::SetCapture(BOOL capture) {
  if (!m_pOwner) return E_UNEXPECTED;
  m_bCaptured = capture == TRUE;
  // A window-less object has no window that could take the mouse, so the capture goes to the host
  // window in its place.
  if (m_bCaptured)
    ::SetCapture(m_pOwner->GetHostWindow());
  else
    ::ReleaseCapture();
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetFocus() {
  if (!m_pOwner) return E_UNEXPECTED;
  return m_bFocused ? S_OK : S_FALSE;
}

STDMETHODIMP CActiveXCtrl::SetFocus(BOOL focus) {
  if (!m_pOwner) return E_UNEXPECTED;
  if (focus) m_pOwner->SetFocus();
  // Written after the owner's SetFocus, so the flag ends as requested whatever the focus change
  // did to it on the way.
  m_bFocused = focus == TRUE;
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetDC(LPCRECT, DWORD flags, HDC* out) {
  if (!m_pOwner) return E_UNEXPECTED;
  if (!out) return E_POINTER;
  // The DC is borrowed from the paint manager, which is why ReleaseDC has nothing to give back.
  // Without a manager, or when it has no DC at hand, the call fails.
  CPaintManager* manager = m_pOwner->GetPaintManager();
  *out = manager ? manager->GetPaintDC() : nullptr;
  if (!*out) return E_FAIL;
  // The whole object rectangle is filled, not the rectangle the caller passed. The brush is a
  // system colour index plus one, a form FillRect accepts and which needs no deletion.
  if (flags & OLEDC_PAINTBKGND) {
    RECT rect = m_pOwner->GetObjectRect();
    ::FillRect(*out, &rect, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  }
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::ReleaseDC(HDC) { return m_pOwner ? S_OK : E_UNEXPECTED; }

STDMETHODIMP CActiveXCtrl::InvalidateRect(LPCRECT, BOOL) {
  if (!m_pOwner) return E_UNEXPECTED;
  // The rectangle is ignored and the whole owner is invalidated.
  if (!m_pOwner->GetHostWindow()) return E_FAIL;
  m_pOwner->Invalidate();
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::InvalidateRgn(HRGN region, BOOL erase) {
  if (!m_pOwner) return E_UNEXPECTED;
  // Unlike InvalidateRect this goes straight to the host window, so the region must be in that
  // window's client coordinates.
  return ::InvalidateRgn(m_pOwner->GetHostWindow(), region, erase) ? S_OK : E_FAIL;
}

STDMETHODIMP CActiveXCtrl::ScrollRect(INT, INT, LPCRECT, LPCRECT) { return m_pOwner ? S_OK : E_UNEXPECTED; }

STDMETHODIMP CActiveXCtrl::AdjustRect(LPRECT) { return m_pOwner ? S_OK : E_UNEXPECTED; }

STDMETHODIMP CActiveXCtrl::OnDefWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (!m_pOwner) return E_UNEXPECTED;
  if (!result) return E_POINTER;
  *result = ::DefWindowProcW(m_pOwner->GetHostWindow(), message, wParam, lParam);
  return S_OK;
}

// IOleInPlaceSiteEx

STDMETHODIMP CActiveXCtrl::OnInPlaceActivateEx(BOOL*, DWORD flags) {
  // Without an owner that holds a control there is nothing to activate. Past this point the order
  // is: drop what an earlier activation left, try window-less, then try with a child window, and
  // lastly give the object its place.
  if (!m_pOwner || !m_pOwner->m_pUnk) return E_UNEXPECTED;
  IOleObject* control = m_pOwner->m_pUnk;
  ::OleLockRunning(control, TRUE, FALSE);
  // Activated again without a deactivation between: the first activation's in-place object is
  // let go, so that it is not held twice.
  if (m_pInPlaceObject) {
    m_pInPlaceObject->Release();
    m_pInPlaceObject = nullptr;
  }
  // The owner filters the window's messages only while a window-less object is active, and only
  // once however often the control activates: a second entry would outlive the owner, since its
  // release removes one.
  CPaintManager* manager = m_pOwner->GetPaintManager();
  // Removed before either path is tried, so an object that was window-less and now activates in a
  // window leaves no filter behind.
  if (manager) manager->RemoveMessageFilter(m_pOwner);
  // Starting from failure makes the child-window path below run when the control did not ask for
  // window-less activation.
  HRESULT hr = E_FAIL;
  if (flags & ACTIVATE_WINDOWLESS) {
    m_bWindowless = true;
    hr =
        control->QueryInterface(IID_IOleInPlaceObjectWindowless, reinterpret_cast<void**>(&m_pInPlaceObject));
    if (SUCCEEDED(hr) && m_pInPlaceObject) {
      // A window-less object lives in the paint window, so that becomes the host.
      // DestroyActiveXWnd leaves this handle alone, since it is not the child window's.
      m_pOwner->m_hwndHost = PaintWindowOf(m_pOwner);
      if (manager) manager->AddMessageFilter(m_pOwner);
    } else {
      // A success code with a null pointer also ends here and is turned into a failure, so the
      // child-window path still gets its turn.
      m_pInPlaceObject = nullptr;
      hr = E_FAIL;
    }
  }
  if (FAILED(hr)) {
    // Cleared before the window is made. From here m_pInPlaceObject can hold only the plain
    // in-place interface, so window-less methods must not be called through it while this flag is
    // false.
    m_bWindowless = false;
    hr = CreateActiveXWnd();
    if (FAILED(hr)) return hr;
    hr = control->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&m_pInPlaceObject));
    if (FAILED(hr)) m_pInPlaceObject = nullptr;
  }
  if (m_pInPlaceObject) {
    // The same rectangle serves as position and clip, so the object may draw in all of its place.
    RECT place = m_pOwner->GetObjectRect();
    m_pInPlaceObject->SetObjectRects(&place, &place);
  }
  m_bInPlaceActive = SUCCEEDED(hr);
  return hr;
}

STDMETHODIMP CActiveXCtrl::OnInPlaceDeactivateEx(BOOL) {
  // The flag falls first and the object is released before its window is destroyed. After a
  // window-less activation DestroyActiveXWnd finds no child window and returns at once.
  m_bInPlaceActive = false;
  if (m_pInPlaceObject) {
    m_pInPlaceObject->Release();
    m_pInPlaceObject = nullptr;
  }
  DestroyActiveXWnd();
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::RequestUIActivate() { return S_OK; }

// IOleInPlaceSite

STDMETHODIMP CActiveXCtrl::CanInPlaceActivate() { return S_OK; }

// The older call carries no flags, so it leads to activation in a child window.
STDMETHODIMP CActiveXCtrl::OnInPlaceActivate() { return OnInPlaceActivateEx(nullptr, 0); }

STDMETHODIMP CActiveXCtrl::OnUIActivate() {
  // The child window reads this flag on WM_SETFOCUS, to avoid asking for UI activation a second
  // time.
  m_bUIActivated = true;
  if (m_pOwner) m_pOwner->Invalidate();
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                            LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
  // All four pointers are checked before anything is written; info alone may be null. The new
  // frame's count of one belongs to the caller, and the null document says there is no separate
  // document window.
  if (!frame || !document || !position || !clip) return E_POINTER;
  *frame = nullptr;
  *document = nullptr;
  if (!m_pOwner) return E_UNEXPECTED;
  *frame = new CActiveXFrameWnd(m_pOwner);
  if (info) {
    // The frame window is the paint window, not the child window. The entry count of 1 matches the
    // single empty entry in the table.
    info->cb = sizeof(OLEINPLACEFRAMEINFO);
    info->fMDIApp = FALSE;
    info->hwndFrame = PaintWindowOf(m_pOwner);
    info->haccel = EmptyAcceleratorTable();
    info->cAccelEntries = 1;
  }
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::Scroll(SIZE) { return E_NOTIMPL; }

STDMETHODIMP CActiveXCtrl::OnUIDeactivate(BOOL) {
  m_bUIActivated = false;
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::OnInPlaceDeactivate() { return OnInPlaceDeactivateEx(TRUE); }

STDMETHODIMP CActiveXCtrl::DiscardUndoState() { return E_NOTIMPL; }

STDMETHODIMP CActiveXCtrl::DeactivateAndUndo() { return E_NOTIMPL; }

STDMETHODIMP CActiveXCtrl::OnPosRectChange(LPCRECT) { return E_NOTIMPL; }

// IOleWindow

STDMETHODIMP CActiveXCtrl::GetWindow(HWND* out) {
  if (!m_pOwner) return E_UNEXPECTED;
  if (!out) return E_POINTER;
  // A control may ask for its window before it is activated, so one is made on demand. If that
  // fails the handle stays null and the answer is E_FAIL.
  if (!m_pOwner->m_hwndHost) CreateActiveXWnd();
  *out = m_pOwner->m_hwndHost;
  return *out ? S_OK : E_FAIL;
}

STDMETHODIMP CActiveXCtrl::ContextSensitiveHelp(BOOL) { return S_OK; }

// IOleControlSite

STDMETHODIMP CActiveXCtrl::OnControlInfoChanged() { return S_OK; }

STDMETHODIMP CActiveXCtrl::LockInPlaceActive(BOOL) { return S_OK; }

STDMETHODIMP CActiveXCtrl::GetExtendedControl(IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!m_pOwner || !m_pOwner->m_pUnk) return E_UNEXPECTED;
  return m_pOwner->m_pUnk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

STDMETHODIMP CActiveXCtrl::TransformCoords(POINTL*, POINTF*, DWORD) { return S_OK; }

// S_FALSE says the key was not translated here, so the control goes on handling it.
STDMETHODIMP CActiveXCtrl::TranslateAccelerator(MSG*, DWORD) { return S_FALSE; }

STDMETHODIMP CActiveXCtrl::OnFocus(BOOL focus) {
  m_bFocused = focus == TRUE;
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::ShowPropertyFrame() { return E_NOTIMPL; }

// IOleContainer

STDMETHODIMP CActiveXCtrl::EnumObjects(DWORD, IEnumUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The enumerator is made with a count of one, which passes to the caller, and takes its own
  // reference on the control.
  if (!m_pOwner || !m_pOwner->m_pUnk) return E_UNEXPECTED;
  *out = new CActiveXEnum(m_pOwner->m_pUnk);
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::LockContainer(BOOL lock) {
  m_bLocked = lock != FALSE;
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::ParseDisplayName(IBindCtx*, LPOLESTR, ULONG*, IMoniker**) { return E_NOTIMPL; }

// IDocHostUIHandler

STDMETHODIMP CActiveXCtrl::ShowContextMenu(DWORD id, POINT* point, IUnknown* target, IDispatch* reserved) {
  // The event handler decides when there is one. Without it S_FALSE tells the control that no menu
  // was shown, so it may show its own.
  if (m_pOwner && m_pOwner->GetEventHandler())
    return m_pOwner->GetEventHandler()->ShowContextMenu(id, point, target, reserved);
  return S_FALSE;
}

STDMETHODIMP CActiveXCtrl::GetHostInfo(DOCHOSTUIINFO*) { return E_NOTIMPL; }

STDMETHODIMP CActiveXCtrl::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                                  IOleInPlaceUIWindow*) {
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::HideUI() { return S_OK; }

STDMETHODIMP CActiveXCtrl::UpdateUI() {
  if (m_pOwner) m_pOwner->Invalidate();
  return S_OK;
}

STDMETHODIMP CActiveXCtrl::EnableModeless(BOOL) { return E_NOTIMPL; }

STDMETHODIMP CActiveXCtrl::OnDocWindowActivate(BOOL) { return E_NOTIMPL; }

STDMETHODIMP CActiveXCtrl::OnFrameWindowActivate(BOOL) { return E_NOTIMPL; }

STDMETHODIMP CActiveXCtrl::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) { return E_NOTIMPL; }

STDMETHODIMP CActiveXCtrl::TranslateAccelerator(LPMSG, const GUID*, DWORD) { return S_FALSE; }

STDMETHODIMP CActiveXCtrl::GetOptionKeyPath(LPOLESTR*, DWORD) { return E_NOTIMPL; }

STDMETHODIMP CActiveXCtrl::GetDropTarget(IDropTarget*, IDropTarget**) { return S_FALSE; }

STDMETHODIMP CActiveXCtrl::GetExternal(IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The handler comes first and its answer is final. Only without one is the owner asked for
  // IDispatch, and the pointer rather than the result code then decides between S_OK and S_FALSE.
  if (!m_pOwner) return S_FALSE;
  if (CActiveXEventHandler* handler = m_pOwner->GetEventHandler()) return handler->GetExternal(out);
  m_pOwner->QueryInterface(IID_IDispatch, reinterpret_cast<LPVOID*>(out));
  return *out ? S_OK : S_FALSE;
}

STDMETHODIMP CActiveXCtrl::TranslateUrl(DWORD, LPWSTR, LPWSTR* out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::FilterDataObject(IDataObject*, IDataObject** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

HRESULT CActiveXCtrl::CreateActiveXWnd() {
  // Calling again while the window exists changes nothing, so both activation and GetWindow may
  // call this.
  if (m_pWindow) return S_OK;
  if (!m_pOwner) return E_UNEXPECTED;
  CPaintManager* manager = m_pOwner->GetPaintManager();
  CKivWnd* parent = manager ? manager->GetOwner() : nullptr;
  // The child window needs the paint manager's owner window as its parent; a control not yet
  // attached to a manager fails here.
  if (!parent) return E_FAIL;
  m_pWindow = new CActiveXWnd(this);
  const HWND window = m_pWindow->Init(parent);
  if (!window) {
    // The wrapper is dropped together with the failed window. If it stayed, the check at the top
    // would report success on the next call without any window.
    delete m_pWindow;
    m_pWindow = nullptr;
    return E_FAIL;
  }
  m_pOwner->m_hwndHost = window;
  return S_OK;
}

void CActiveXCtrl::DestroyActiveXWnd() {
  if (!m_pWindow) return;
  const HWND window = m_pWindow->GetHWND();
  // Cleared only when it names this child window; after a window-less activation it holds the
  // paint window, which must stay.
  if (m_pOwner && m_pOwner->m_hwndHost == window) m_pOwner->m_hwndHost = nullptr;
  // The window may already be gone, for instance destroyed along with its parent. The wrapper is
  // deleted only afterwards, because DestroyWindow still sends messages that it may have to
  // handle.
  if (window && ::IsWindow(window)) ::DestroyWindow(window);
  delete m_pWindow;
  m_pWindow = nullptr;
}

// ---- the child window ----

CActiveXWnd::CActiveXWnd(CActiveXCtrl* site) : m_pOwner(site) { EnableLayeredWindow(false); }

HWND CActiveXWnd::Init(CKivWnd* parent) {
  // WS_CLIPCHILDREN keeps this window from painting over a window that the control creates inside
  // it.
  return Create(parent, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0, 0);
}

LRESULT CActiveXWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  return 0;
}

LRESULT CActiveXWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND window = GetHWND();
  // In this class m_pOwner is the site, while owner is the UI control behind it. Either may be
  // missing, but a non-null owner implies a non-null site, which the cases below rely on.
  CActiveXUI* owner = m_pOwner ? m_pOwner->GetOwner() : nullptr;
  switch (message) {
    case WM_SETFOCUS:
      if (m_pOwner) m_pOwner->m_bFocused = true;
      // Asked only while the control is not UI active, so that regaining the focus does not repeat
      // the verb.
      if (owner && owner->m_pUnk && !m_pOwner->m_bUIActivated) {
        RECT rect = owner->GetRect();
        owner->m_pUnk->DoVerb(OLEIVERB_UIACTIVATE, nullptr, static_cast<IOleClientSite*>(m_pOwner), 0, window,
                              &rect);
      }
      return ::DefWindowProcW(window, message, wParam, lParam);
    case WM_KILLFOCUS:
      if (m_pOwner) m_pOwner->m_bFocused = false;
      return ::DefWindowProcW(window, message, wParam, lParam);
    case WM_PAINT: {
      // Nothing is drawn here. The BeginPaint and EndPaint pair marks the window as valid; without
      // it Windows would keep sending WM_PAINT. The paint manager's whole window is then
      // invalidated, so that the drawing happens there.
      PAINTSTRUCT paint;
      ::BeginPaint(window, &paint);
      ::EndPaint(window, &paint);
      if (CPaintManager* manager = owner ? owner->GetPaintManager() : nullptr)
        manager->InvalidateRect(manager->GetPaintWindow(), nullptr, FALSE);
      return 0;
    }
    case WM_ERASEBKGND:
      // A nonzero answer tells Windows the background is done. Without a view object the base
      // class handles the message.
      if (m_pOwner && m_pOwner->m_pViewObject) return 1;
      break;
    case WM_MOUSEACTIVATE: {
      if (!owner || !owner->m_pUnk) break;
      // Stays 0 if the control does not fill it in, and the click then activates as usual.
      DWORD misc = 0;
      owner->m_pUnk->GetMiscStatus(DVASPECT_CONTENT, &misc);
      if (misc & OLEMISC_NOUIACTIVATE) return 0;
      // A click on an object that is already active in place skips the verb and only repaints.
      if (!m_pOwner->m_bInPlaceActive) {
        RECT rect = owner->GetRect();
        owner->m_pUnk->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(m_pOwner), 0,
                              window, &rect);
      }
      owner->Invalidate();
      return ::DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_MOUSEWHEEL: {
      if (!owner) return 0;
      // Wheel turns reach the owner as a UI event. The point is the cursor's position at this
      // moment, converted to this child window's client coordinates, rather than the one packed in
      // lParam.
      tagUIEVENT event = {};
      event.type = UIEVENT_SCROLLWHEEL;
      event.sender = owner;
      event.time = ::GetTickCount();
      ::GetCursorPos(&event.point);
      ::ScreenToClient(window, &event.point);
      // The high word is the signed wheel distance. One notch towards the user is -120, stored as
      // 0xFF88: read as a short it is negative and gives 1, while +120 gives 0. Without the cast
      // 0xFF88 would be 65416 and the direction would be lost.
      event.wParam = short(HIWORD(wParam)) < 0 ? 1 : 0;
      owner->Event(event);
      return 0;
    }
    default:
      break;
  }
  // Unlisted messages and the cases left by break end up here; the others have already returned
  // their answer.
  return CKivWnd::HandleMessage(message, wParam, lParam);
}

// ---- the in-place frame ----

CActiveXFrameWnd::CActiveXFrameWnd(CActiveXUI* owner)
    : m_dwRef(1), m_pOwner(owner), m_pActiveObject(nullptr) {}

CActiveXFrameWnd::~CActiveXFrameWnd() {
  // Balances the reference taken in SetActiveObject, for a control that did not clear its active
  // object first.
  if (m_pActiveObject) m_pActiveObject->Release();
}

STDMETHODIMP CActiveXFrameWnd::QueryInterface(REFIID iid, LPVOID* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // One cast serves all four IDs, because IOleInPlaceFrame derives from IOleInPlaceUIWindow, and
  // that from IOleWindow.
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleWindow) ||
      IsEqualIID(iid, IID_IOleInPlaceFrame) || IsEqualIID(iid, IID_IOleInPlaceUIWindow))
    *out = static_cast<IOleInPlaceFrame*>(this);
  if (!*out) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) CActiveXFrameWnd::AddRef() { return ULONG(++m_dwRef); }

STDMETHODIMP_(ULONG) CActiveXFrameWnd::Release() {
  const LONG count = --m_dwRef;
  if (count == 0) delete this;
  return ULONG(count);
}

STDMETHODIMP CActiveXFrameWnd::GetWindow(HWND* out) {
  if (!out) return E_POINTER;
  if (!m_pOwner) return E_UNEXPECTED;
  *out = PaintWindowOf(m_pOwner);
  return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::ContextSensitiveHelp(BOOL) { return S_OK; }

STDMETHODIMP CActiveXFrameWnd::GetBorder(LPRECT) { return S_OK; }

// Refuses room for toolbars around the frame, so a control has to do without them.
STDMETHODIMP CActiveXFrameWnd::RequestBorderSpace(LPCBORDERWIDTHS) { return INPLACE_E_NOTOOLSPACE; }

STDMETHODIMP CActiveXFrameWnd::SetBorderSpace(LPCBORDERWIDTHS) { return S_OK; }

STDMETHODIMP CActiveXFrameWnd::SetActiveObject(IOleInPlaceActiveObject* active, LPCOLESTR) {
  // The new reference is taken before the old one is dropped, so setting the same object again
  // cannot destroy it in between. Null simply clears the active object.
  if (active) active->AddRef();
  if (m_pActiveObject) m_pActiveObject->Release();
  m_pActiveObject = active;
  return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) { return S_OK; }

STDMETHODIMP CActiveXFrameWnd::SetMenu(HMENU, HOLEMENU, HWND) { return S_OK; }

STDMETHODIMP CActiveXFrameWnd::RemoveMenus(HMENU) { return S_OK; }

STDMETHODIMP CActiveXFrameWnd::SetStatusText(LPCOLESTR) { return S_OK; }

STDMETHODIMP CActiveXFrameWnd::EnableModeless(BOOL) { return S_OK; }

STDMETHODIMP CActiveXFrameWnd::TranslateAccelerator(LPMSG, WORD) { return S_FALSE; }

// ---- the enumerator ----

CActiveXEnum::CActiveXEnum(IUnknown* control) : m_iPos(0), m_dwRef(1), m_pUnk(control) {
  // The enumerator's own reference keeps the control alive for as long as the enumerator exists.
  if (m_pUnk) m_pUnk->AddRef();
}

CActiveXEnum::~CActiveXEnum() {
  if (m_pUnk) m_pUnk->Release();
}

STDMETHODIMP CActiveXEnum::QueryInterface(REFIID iid, LPVOID* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEnumUnknown))
    *out = static_cast<IEnumUnknown*>(this);
  if (!*out) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) CActiveXEnum::AddRef() { return ULONG(++m_dwRef); }

STDMETHODIMP_(ULONG) CActiveXEnum::Release() {
  const LONG count = --m_dwRef;
  if (count == 0) delete this;
  return ULONG(count);
}

// There is one control, handed out once however many are asked for.
STDMETHODIMP CActiveXEnum::Next(ULONG, IUnknown** out, ULONG* fetched) {
  if (fetched) *fetched = 0;
  // The position moves on every call: the first takes it from 0 to 1 and hands the control out,
  // the second reaches 2 and gets S_FALSE. After Skip(1) the next call also reaches 2, so the
  // control counts as skipped.
  if (++m_iPos != 1 || !out || !m_pUnk) return S_FALSE;
  *out = m_pUnk;
  // The caller owns this reference, separate from the one the enumerator holds.
  m_pUnk->AddRef();
  if (fetched) *fetched = 1;
  return S_OK;
}

STDMETHODIMP CActiveXEnum::Skip(ULONG count) {
  m_iPos += LONG(count);
  return S_OK;
}

STDMETHODIMP CActiveXEnum::Reset() {
  // Back at 0, the next call to Next hands out the control again.
  m_iPos = 0;
  return S_OK;
}

STDMETHODIMP CActiveXEnum::Clone(IEnumUnknown**) { return E_NOTIMPL; }

}  // namespace KivLib
