/*
 * Hosts one COM control inside a UI element and carries layout, input and painting between the
 * two. A class id is first only recorded; creation follows from an explicit call, from
 * initialisation when delay is off, or from the first layout, and it joins the control to a site
 * object whose flags the other methods read. Those flags split the work: a windowed control is
 * moved and shown through its child window, while a window-less one gets its messages and draw
 * calls from here. Repaint requests pass through a rate limit when a refresh rate is set.
 */
#include "kivlib/edit/ActiveXUI.h"

#include <algorithm>
#include <cwchar>

#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/KivString.h"
#include "kivlib/edit/ActiveXCtrl.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/window/RenderClip.h"

namespace KivLib {

namespace {

// The key GDI leaves untouched: undrawn pixels of the off-screen bitmap keep it when the
// application names no key colour of its own.
constexpr DWORD kUndrawnKey = 0x01000000;

// The client point of a mouse message. The wheel reports screen coordinates and WM_SETCURSOR no
// point at all, so those two are read from the cursor.
POINT MessagePoint(HWND window, UINT message, LPARAM lParam) {
  // The casts to short keep the sign, so a point left of or above the origin, as on a second
  // monitor, stays negative.
  POINT point = {short(LOWORD(lParam)), short(HIWORD(lParam))};
  // Only WM_SETCURSOR replaces the unpacked point; the wheel keeps the one from its lParam, which
  // is already in screen coordinates and needs just the conversion.
  if (message == WM_SETCURSOR) ::GetCursorPos(&point);
  if (message == WM_SETCURSOR || message == WM_MOUSEWHEEL) ::ScreenToClient(window, &point);
  return point;
}

}  // namespace

CActiveXUI::CActiveXUI()
    : m_clsid(GUID_NULL),
      m_clsidRequested(GUID_NULL),
      m_bCreated(false),
      m_bDelayCreate(true),
      m_bAlphaPaint(true),
      m_dwAlphaMask(0),
      m_dwAlphaColor(0),
      m_byRefreshRate(0),
      m_dwRefreshInterval(0),
      m_dwLastRefresh(0),
      m_pOffscreenDC(nullptr),
      m_pUnk(nullptr),
      m_pControl(nullptr),
      m_hwndHost(nullptr),
      m_pEventHandler(nullptr) {}

CActiveXUI::~CActiveXUI() {
  // The site counts its own references and may outlive this object, so its owner pointer has to be
  // cleared before the members go.
  ReleaseControl();
  delete m_pOffscreenDC;
}

const wchar_t* CActiveXUI::GetClass(int level) const {
  return level == 0 ? L"ActiveX" : CControlUI::GetClass(level - 1);
}

LPVOID CActiveXUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"ActiveX") == 0) return this;
  return CControlUI::GetInterface(name);
}

// ---- creation ----

bool CActiveXUI::SaveCLSID(const wchar_t* text) {
  if (IsBufferEmpty(text)) return false;
  // The array is zero-filled and at most 99 characters are copied, so the text is terminated even
  // when it is cut.
  wchar_t copy[100] = {};
  ::wcsncpy(copy, text, 99);
  CLSID clsid = GUID_NULL;
  // A text that fails to parse may still leave part of a class id behind.
  const HRESULT hr = copy[0] == L'{' ? ::CLSIDFromString(copy, &clsid) : ::CLSIDFromProgID(copy, &clsid);
  // The member is written only after a successful parse, so a bad text leaves the earlier request
  // in place.
  if (FAILED(hr) || IsEqualGUID(clsid, GUID_NULL)) return false;
  m_clsidRequested = clsid;
  return true;
}

bool CActiveXUI::CreateControl(const wchar_t* clsid) {
  return SaveCLSID(clsid) && CreateControl(m_clsidRequested);
}

// True means that the class id was accepted; the result of the creation itself is not passed on.
bool CActiveXUI::CreateControl(const CLSID& clsid) {
  if (IsEqualGUID(clsid, GUID_NULL)) return false;
  m_clsidRequested = clsid;
  DoCreateControl(clsid);
  return true;
}

bool CActiveXUI::DoCreateControl(const CLSID& clsid) {
  if (m_bCreated) ReleaseControl();
  IOleControl* created = nullptr;
  if (FAILED(::CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IOleControl,
                                reinterpret_cast<void**>(&created))) ||
      !created)
    return false;
  // Set before the remaining steps, so if one of them fails, later layouts do not start the
  // creation over again.
  m_bCreated = true;
  m_clsid = clsid;
  // From here m_pUnk owns a reference to the control's IOleObject, and the IOleControl pointer
  // used for creation is no longer needed.
  HRESULT hr = created->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&m_pUnk));
  created->Release();
  if (FAILED(hr) || !m_pUnk) {
    m_pUnk = nullptr;
    return false;
  }

  m_pControl = new CActiveXCtrl;
  m_pControl->SetOwner(this);
  // Stays 0 if the call fails; the control then gets its site after InitNew and counts as visible
  // at run time.
  DWORD misc = 0;
  m_pUnk->GetMiscStatus(DVASPECT_CONTENT, &misc);
  IOleClientSite* site = nullptr;
  // This extra reference keeps the site alive to the end of the method, even if a callback
  // releases the control in between.
  m_pControl->QueryInterface(IID_IOleClientSite, reinterpret_cast<void**>(&site));

  // Controls with this flag read the container's ambient properties while they initialise, so they
  // need the site before InitNew; the others get it afterwards.
  if (misc & OLEMISC_SETCLIENTSITEFIRST) m_pUnk->SetClientSite(site);
  IPersistStreamInit* persist = nullptr;
  if (SUCCEEDED(m_pUnk->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist))) &&
      persist) {
    hr = persist->InitNew();
    persist->Release();
    // The control and its site stay in the members here; ReleaseControl frees them later.
    if (FAILED(hr)) {
      site->Release();
      return false;
    }
  }
  if ((misc & OLEMISC_SETCLIENTSITEFIRST) == 0) m_pUnk->SetClientSite(site);

  // The newest interface is tried first. Each derives from the next older one, so whichever
  // answers can be used through the IViewObject pointer.
  void** view = reinterpret_cast<void**>(&m_pControl->m_pViewObject);
  if (FAILED(m_pUnk->QueryInterface(IID_IViewObjectEx, view)) &&
      FAILED(m_pUnk->QueryInterface(IID_IViewObject2, view)) &&
      FAILED(m_pUnk->QueryInterface(IID_IViewObject, view)))
    m_pControl->m_pViewObject = nullptr;
  m_pUnk->SetHostNames(L"KIVActiveX", nullptr);
  Notify(UINOTIFY_ACTIVEXCREATED, 0, 0);

  hr = S_OK;
  // The notification may have released the control.
  if (m_pUnk && (misc & OLEMISC_INVISIBLEATRUNTIME) == 0) {
    RECT rect = m_rcItem;
    const HWND window = m_pManager ? m_pManager->GetPaintWindow() : nullptr;
    hr = m_pUnk->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, window, &rect);
    // In-place activation runs code of the control, which may lead back to ReleaseControl, hence
    // the new test of m_pUnk. The result of this second verb replaces that of the first.
    if (m_pUnk) hr = m_pUnk->DoVerb(OLEIVERB_UIACTIVATE, nullptr, nullptr, 0, nullptr, nullptr);
  }
  IObjectWithSite* withSite = nullptr;
  if (m_pUnk && SUCCEEDED(m_pUnk->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void**>(&withSite))) &&
      withSite) {
    withSite->SetSite(static_cast<IOleClientSite*>(m_pControl));
    withSite->Release();
  }
  site->Release();
  return SUCCEEDED(hr);
}

// Can be called repeatedly, since each pointer is cleared once released. m_bCreated is left as it
// is, so after a release neither DoInit nor SetRect makes the control again; that takes a
// CreateControl call.
void CActiveXUI::ReleaseControl() {
  m_hwndHost = nullptr;
  if (m_pControl) {
    // Comes before Close, so that calls the control makes on the site while shutting down no
    // longer reach this object.
    m_pControl->SetOwner(nullptr);
    m_pControl->Release();
    m_pControl = nullptr;
  }
  if (m_pUnk) {
    IObjectWithSite* withSite = nullptr;
    if (SUCCEEDED(m_pUnk->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void**>(&withSite))) &&
        withSite) {
      withSite->SetSite(nullptr);
      withSite->Release();
    }
    // Close runs while the client site is still set; the site is withdrawn next, and our own
    // reference goes last.
    m_pUnk->Close(OLECLOSE_NOSAVE);
    m_pUnk->SetClientSite(nullptr);
    m_pUnk->Release();
    m_pUnk = nullptr;
  }
  if (m_pManager) m_pManager->RemoveMessageFilter(this);
}

// The caller owns the returned reference. E_PENDING tells that no control exists at the moment.
HRESULT CActiveXUI::GetControl(const IID& iid, LPVOID* out) {
  if (!out) return E_POINTER;
  if (!m_pUnk) return E_PENDING;
  return m_pUnk->QueryInterface(iid, out);
}

HRESULT STDMETHODCALLTYPE CActiveXUI::QueryInterface(REFIID, LPVOID* out) {
  if (out) *out = nullptr;
  return E_NOINTERFACE;
}

// ---- attributes and layout ----

bool CActiveXUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  // The clsid row only records the id, so the order of the attributes does not matter for
  // creation.
  static const tagATTRIBUTEROW<CActiveXUI> kRows[] = {
      {L"clsid", [](CActiveXUI& c, const wchar_t* v) { c.SaveCLSID(v); }},
      {L"delaycreate",
       [](CActiveXUI& c, const wchar_t* v) { c.SetDelayCreate(CKivString::GetBoolValue(v)); }},
      {L"alphaback", [](CActiveXUI& c, const wchar_t* v) { c.EnableAlphaBack(CKivString::GetBoolValue(v)); }},
      {L"alphamask",
       [](CActiveXUI& c, const wchar_t* v) { c.SetAlphaBackMask(CKivString::GetColorValue(v)); }},
      {L"alphacolor",
       [](CActiveXUI& c, const wchar_t* v) { c.SetAlphaBackColor(CKivString::GetColorValue(v)); }},
  };
  return ApplyAttributeRow(kRows, *this, name, value) || CControlUI::SetAttribute(name, value);
}

void CActiveXUI::DoInit() {
  // The saved attributes, update methods and tab index of the control base are not applied here.
  if (!m_bCreated && !m_bDelayCreate && !IsEqualGUID(m_clsidRequested, GUID_NULL))
    DoCreateControl(m_clsidRequested);
}

// A windowed control is placed relative to its child window, a window-less one relative to the
// paint window. An item at (10, 20, 110, 70) gives (0, 0, 100, 50) in the windowed case.
RECT CActiveXUI::GetObjectRect() const {
  RECT rect = m_rcItem;
  if (m_pControl && !m_pControl->m_bWindowless) ::OffsetRect(&rect, -rect.left, -rect.top);
  return rect;
}

void CActiveXUI::SizeOffscreenDC() {
  const int width = GetWidth();
  const int height = GetHeight();
  // An empty item keeps the bitmap it had, and none is made for it.
  if (width <= 0 || height <= 0) return;
  if (m_pOffscreenDC && m_pOffscreenDC->GetHDC()) {
    m_pOffscreenDC->ResizeBitmap(UINT(width), UINT(height));
    return;
  }
  if (!m_pOffscreenDC) m_pOffscreenDC = new CMemDC;
  const HDC paint = m_pManager ? m_pManager->GetPaintDC() : nullptr;
  if (paint)
    m_pOffscreenDC->Create(paint, UINT(width), UINT(height));
  else
    m_pOffscreenDC->Create(UINT(width), UINT(height));
}

void CActiveXUI::SetRect(const RECT& rect) {
  CControlUI::SetRect(rect);
  SizeOffscreenDC();
  // With delayed creation this is where the control comes into being, once the item has a
  // rectangle to activate it in.
  if (!m_bCreated) {
    if (IsEqualGUID(m_clsidRequested, GUID_NULL)) return;
    DoCreateControl(m_clsidRequested);
  }
  if (!m_pUnk || !m_pControl) return;
  const HDC screen = ::GetDC(nullptr);
  // Extents are in hundredths of a millimetre, 2540 to the inch: 192 pixels at 96 DPI become 5080.
  SIZEL extent = {::MulDiv(2540, GetWidth(), ::GetDeviceCaps(screen, LOGPIXELSX)),
                  ::MulDiv(2540, GetHeight(), ::GetDeviceCaps(screen, LOGPIXELSY))};
  ::ReleaseDC(nullptr, screen);
  m_pUnk->SetExtent(DVASPECT_CONTENT, &extent);
  if (m_pControl->m_pInPlaceObject) {
    RECT place = GetObjectRect();
    m_pControl->m_pInPlaceObject->SetObjectRects(&place, &place);
  }
  if (!m_pControl->m_bWindowless && m_pControl->m_pWindow)
    ::MoveWindow(m_pControl->m_pWindow->GetHWND(), m_rcItem.left, m_rcItem.top, GetWidth(), GetHeight(),
                 TRUE);
}

void CActiveXUI::SetVisible(bool visible) {
  CControlUI::SetVisible(visible);
  // IsVisible is asked instead of using the argument, because the window must follow the element's
  // combined visibility. Window-less controls are left out, having no window of their own to hide.
  if (m_hwndHost && m_pControl && !m_pControl->m_bWindowless)
    ::ShowWindow(m_hwndHost, IsVisible(true) ? SW_SHOW : SW_HIDE);
}

void CActiveXUI::SetInternalVisible(bool visible) {
  CControlUI::SetInternalVisible(visible);
  if (m_hwndHost && m_pControl && !m_pControl->m_bWindowless)
    ::ShowWindow(m_hwndHost, IsVisible(true) ? SW_SHOW : SW_HIDE);
}

// ---- repaints ----

void CActiveXUI::SetRefreshRate(BYTE rate) {
  m_byRefreshRate = std::min(rate, UIACTIVEX_MAX_REFRESH_RATE);
  if (!m_bInited) return;
  KillTimer();
  if (m_byRefreshRate == 0) return;
  // Milliseconds between repaints, rounded down: a rate of 20 gives 50. The zero rate has returned
  // above, so the division is defined.
  m_dwRefreshInterval = 1000 / m_byRefreshRate;
  SetTimer(UIACTIVEX_REFRESH_TIMERID, m_dwRefreshInterval);
  m_dwLastRefresh = ::GetTickCount();
}

bool CActiveXUI::IsRefreshDue() {
  const DWORD now = ::GetTickCount();
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
  // The time stamp moves only when a repaint is granted.
  if (now - m_dwLastRefresh <= m_dwRefreshInterval) return false;
  m_dwLastRefresh = now;
  return true;
}

void CActiveXUI::Invalidate() {
  if (!m_pManager || m_bInvalidateLock || !IsVisible(true)) return;
  // Without a rate each request goes through; with one, requests inside the interval are dropped
  // and the timer event picks up the change.
  if (m_byRefreshRate == 0 || IsRefreshDue()) m_pManager->Invalidate(this);
}

void CActiveXUI::DoEvent(tagUIEVENT& event) {
  if (event.type == UIEVENT_TIMER && event.wParam == UIACTIVEX_REFRESH_TIMERID) {
    // Calls the base version on purpose: the override would ask IsRefreshDue again, right after
    // the time stamp was renewed, and drop the repaint.
    if (IsRefreshDue()) CControlUI::Invalidate();
    return;
  }
  CControlUI::DoEvent(event);
}

// ---- input of a window-less control ----

LRESULT CActiveXUI::MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = false;
  if (!m_pControl || !m_pControl->m_bInPlaceActive) return 0;
  IOleInPlaceObjectWindowless* object = m_pControl->GetWindowlessObject();
  if (!object) return 0;
  bool handles = true;
  if ((message >= WM_MOUSEFIRST && message <= WM_XBUTTONDBLCLK && IsMouseEnabled()) ||
      message == WM_SETCURSOR) {
    // A control that has captured the mouse gets its messages even outside its shape; otherwise
    // the point must hit the control exactly.
    if (!m_pControl->m_bCaptured) {
      IViewObjectEx* view = nullptr;
      if (!m_pControl->m_pViewObject ||
          FAILED(m_pControl->m_pViewObject->QueryInterface(IID_IViewObjectEx,
                                                           reinterpret_cast<void**>(&view))) ||
          !view)
        return 0;
      DWORD hit = 0;
      const HRESULT hr = view->QueryHitPoint(DVASPECT_CONTENT, &m_rcItem,
                                             MessagePoint(m_hwndHost, message, lParam), 0, &hit);
      view->Release();
      if (FAILED(hr) || hit != HITRESULT_HIT) return 0;
    }
    // WM_SETCURSOR is delivered but reported as not handled, so the caller's own processing goes
    // on.
    handles = message != WM_SETCURSOR;
  } else if (message >= WM_KEYDOWN && message <= WM_UNICHAR) {
    if (!m_pManager || m_pManager->GetFocus() != this) return 0;
  } else if (message == WM_HELP || message == WM_CONTEXTMENU) {
    handles = false;
  } else {
    return 0;
  }
  LRESULT result = 0;
  // S_FALSE is a success code meaning that the control did not process the message, so the test is
  // for S_OK and not SUCCEEDED.
  if (object->OnWindowMessage(message, wParam, lParam, &result) == S_OK) handled = handles;
  return result;
}

// ---- painting ----

void CActiveXUI::DrawControlX(CMemDC* dc, const RECT& rect) {
  if (!dc || !m_pControl || !m_pControl->m_pViewObject) return;
  RECTL bounds = {rect.left, rect.top, rect.right, rect.bottom};
  m_pControl->m_pViewObject->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc->GetHDC(), &bounds,
                                  nullptr, nullptr, 0);
}

void CActiveXUI::DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) {
  const RECT item = GetRect(origin);
  RECT area = {item.left + m_rcBackMargin.left, item.top + m_rcBackMargin.top,
               item.right - m_rcBackMargin.right, item.bottom - m_rcBackMargin.bottom};
  if (!::IntersectRect(&m_rcPaint, &area, &paintRect)) return;
  CRenderClip clip;
  // The clip object stays in scope until the method returns, so it covers the background as well
  // as the final blend.
  CRenderClip::GenerateClip(dc->GetHDC(), m_rcPaint, clip, RGN_AND);
  PaintBkColor(dc, item, flag);
  PaintBkImage(dc, item, flag);
  if (!m_pControl || !m_pControl->m_bUIActivated || !m_pControl->m_pViewObject || !m_pOffscreenDC ||
      !m_pOffscreenDC->GetHDC())
    return;
  // Without alpha the bitmap is cleared. With alpha and no mask it is filled with the undrawn key,
  // so that untouched pixels can be recognised after drawing. With a mask set, nothing is filled
  // here.
  if (!m_bAlphaPaint)
    m_pOffscreenDC->ClearBitmap();
  else if (m_dwAlphaMask == 0)
    m_pOffscreenDC->FlushBitmap(kUndrawnKey);
  const SIZE size = m_pOffscreenDC->GetSize();
  // The control is drawn whole at the bitmap's origin, whatever part needs painting; the blend
  // below picks out that part.
  DrawControlX(m_pOffscreenDC, RECT{0, 0, size.cx, size.cy});
  if (m_bAlphaPaint)
    m_pOffscreenDC->OpenPixelAlpha(m_dwAlphaMask ? m_dwAlphaMask : kUndrawnKey, m_dwAlphaColor, 255);
  const int width = m_rcPaint.right - m_rcPaint.left;
  const int height = m_rcPaint.bottom - m_rcPaint.top;
  // The source offset is the paint position within the item: with the item at x 100 and the paint
  // area at x 130, copying starts at bitmap x 30. Equal sizes mean no scaling.
  m_pOffscreenDC->AlphaBlend(dc->GetHDC(), m_rcPaint.left, m_rcPaint.top, width, height,
                             m_rcPaint.left - item.left, m_rcPaint.top - item.top, width, height, 255);
}

// Draws a window-less control straight into the given DC, with no background, off-screen bitmap or
// alpha step. The bounds are the whole item, not the part to be painted, so the control keeps its
// scale.
void CActiveXUI::DoPaint(HDC dc, const RECT& paintRect, bool, const POINT* origin) {
  const RECT item = GetRect(origin);
  if (!::IntersectRect(&m_rcPaint, &item, &paintRect)) return;
  if (!m_pControl || !m_pControl->m_bWindowless || !m_pControl->m_pViewObject) return;
  RECTL bounds = {item.left, item.top, item.right, item.bottom};
  m_pControl->m_pViewObject->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr,
                                  nullptr, 0);
}

}  // namespace KivLib
