/*
 * Hosts the system web browser inside a control and connects it to the application in both
 * directions. Creating the browser leads to two steps: a notification makes the view fetch its
 * browser pointer and open the home page, and an event connection lets the browser call Invoke on
 * the view. Invoke offers most events to the application as notifications first and falls back to
 * the view's own handlers. The same IDispatch answers page script that calls registered names,
 * while JsFunction wraps a host callback as an object that a page can store and call. Release must
 * disconnect the events before the base class lets the browser go.
 */
#include "kivlib/edit/HtmlViewUI.h"

#include <cwchar>

#include <exdispid.h>
#include <mshtml.h>

#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/core/WebAddress.h"

namespace KivLib {

namespace {

// The browser events the view handles (DWebBrowserEvents2 and the older DWebBrowserEvents).
constexpr DISPID kBeforeNavigate = 100;
constexpr DISPID kStatusTextChange = 102;

bool IsSeparator(wchar_t ch) { return ch == L'/' || ch == L'\\'; }

// Forward slashes only and no doubled slash, except the two after a scheme ("http://").
CKivString ForwardSlashes(const CKivString& path) {
  // Works on a copy with one kind of slash, so the scheme test and the loop below need to look for
  // '/' alone.
  CKivString text = path;
  text.Replace(L'\\', L'/');
  const wchar_t* from = text.GetData();
  CKivString result;
  int i = 0;
  if (IsWebAddress(from, WebAddressRule::AnySchemeAndSlashes)) {
    const int slashes = text.Find(L"://") + 3;
    result.Append(from, slashes);
    i = slashes;
  }
  for (; from[i]; ++i) {
    // A slash followed by another is dropped, so the last one of a run survives: "a///b" becomes
    // "a/b". Reading one character ahead stays inside the text, because the loop stops at the
    // terminating zero.
    if (from[i] == L'/' && from[i + 1] == L'/') continue;
    result += from[i];
  }
  return result;
}

}  // namespace

// ---- JsFunction ----

JsFunction::JsFunction(JSFUNCTIONCALLBACK callback, void* userData)
    : m_lRef(1), m_pCallback(callback), m_pUserData(userData) {}

STDMETHODIMP JsFunction::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // An event sink or script engine needs no more than IDispatch here. Other interfaces are refused
  // with the out pointer already null, as COM requires.
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch)) return E_NOINTERFACE;
  *out = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) JsFunction::AddRef() { return ULONG(::InterlockedIncrement(&m_lRef)); }

STDMETHODIMP_(ULONG) JsFunction::Release() {
  const LONG count = ::InterlockedDecrement(&m_lRef);
  // The count starts at 1 for the creator, so the object must live on the heap and goes away with
  // the last reference, whether that is the host's or the page's.
  if (count == 0) delete this;
  return ULONG(count);
}

STDMETHODIMP JsFunction::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }

STDMETHODIMP JsFunction::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

// Names are not resolved, so the object has no members to look up. A caller invokes the object
// itself, and Invoke accepts whatever id it is given.
STDMETHODIMP JsFunction::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

STDMETHODIMP JsFunction::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  // Arguments and flags are ignored and the result is left untouched. The callback learns which
  // registration it belongs to from the user data alone.
  if (m_pCallback) m_pCallback(m_pUserData);
  return S_OK;
}

// ---- the web view ----

CHtmlViewUI::CHtmlViewUI()
    : m_bDocumentComplete(false),
      m_bAutoNavigation(true),
      m_dwDispatchRef(0),
      m_dwCookie(0),
      m_pstrHomePage(nullptr),
      m_pHtmlWindow(nullptr),
      m_pWebBrowser(nullptr) {
  // Presetting the class id lets DoInit create the browser without the layout naming one;
  // CreateControl can still replace it.
  m_clsidRequested = CLSID_WebBrowser;
  m_bDelayCreate = false;
}

CHtmlViewUI::~CHtmlViewUI() {
  ReleaseBuffer(&m_pstrHomePage);
  RemoveAllFunctionNameId();
  // Called here because the base destructor can no longer reach this class's override, which
  // disconnects the events and drops the two cached pointers.
  ReleaseControl();
}

const wchar_t* CHtmlViewUI::GetClass(int level) const {
  return level == 0 ? L"HtmlView" : CActiveXUI::GetClass(level - 1);
}

LPVOID CHtmlViewUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"HtmlView") == 0) return this;
  return CActiveXUI::GetInterface(name);
}

bool CHtmlViewUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  // The "url" attribute just stores the home page. Navigation follows when the creation
  // notification reaches DoNotify, so the attribute may be set before a browser exists.
  static const tagATTRIBUTEROW<CHtmlViewUI> kRows[] = {
      {L"url", [](CHtmlViewUI& view, const wchar_t* v) { view.SetHomePage(v); }},
  };
  return ApplyAttributeRow(kRows, *this, name, value) || CActiveXUI::SetAttribute(name, value);
}

// ---- creation and events ----

void CHtmlViewUI::DoInit() {
  if (!m_bCreated) DoCreateControl();
}

bool CHtmlViewUI::DoCreateControl() {
  // A browser that exists goes the view's way, which disconnects its events first.
  if (m_bCreated) ReleaseControl();
  // The connection is made after creation because RegisterEventHandler has to ask the new browser
  // for its connection point.
  const bool created = CActiveXUI::DoCreateControl(m_clsidRequested);
  if (created) RegisterEventHandler(TRUE);
  return created;
}

bool CHtmlViewUI::CreateControl(const CLSID& clsid) {
  if (IsEqualGUID(clsid, GUID_NULL)) return false;
  // Stored first, since DoCreateControl takes the class from this member. It also stays in force
  // for later calls of DoCreateControl.
  m_clsidRequested = clsid;
  DoCreateControl();
  return true;
}

void CHtmlViewUI::SetRect(const RECT& rect) {
  // Remembered before the base call, which may create the browser. Only a change from not created
  // to created needs a new connection, and the cookie test below keeps an existing one from being
  // made twice and its cookie overwritten.
  const bool created = m_bCreated;
  CActiveXUI::SetRect(rect);
  // The host makes a released browser again by itself, without the view's event connection.
  if (!created && m_bCreated && m_pUnk && m_dwCookie == 0) RegisterEventHandler(TRUE);
}

void CHtmlViewUI::ReleaseControl() {
  m_bCreated = false;
  // This must precede the base release, because the disconnect reaches the browser through
  // GetControl. Without a connection it returns at once, so releasing twice does no harm here.
  RegisterEventHandler(FALSE);
  if (m_pHtmlWindow) {
    m_pHtmlWindow->Release();
    m_pHtmlWindow = nullptr;
  }
  if (m_pWebBrowser) {
    m_pWebBrowser->Release();
    m_pWebBrowser = nullptr;
  }
  CActiveXUI::ReleaseControl();
}

HRESULT CHtmlViewUI::RegisterEventHandler(BOOL advise) {
  // A zero cookie means no connection is held, so there is nothing to undo and the browser is not
  // asked for.
  if (!advise && m_dwCookie == 0) return S_FALSE;
  IWebBrowser2* browser = nullptr;
  HRESULT hr = GetControl(IID_IWebBrowser2, reinterpret_cast<LPVOID*>(&browser));
  if (FAILED(hr) || !browser) return FAILED(hr) ? hr : E_NOINTERFACE;
  IConnectionPointContainer* container = nullptr;
  hr = browser->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
  // Each interface is released as soon as the next one has been requested, before the result is
  // checked, so the early returns below leak nothing.
  browser->Release();
  if (FAILED(hr) || !container) return FAILED(hr) ? hr : E_NOINTERFACE;
  IConnectionPoint* point = nullptr;
  hr = container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point);
  container->Release();
  if (FAILED(hr) || !point) return FAILED(hr) ? hr : E_NOINTERFACE;
  if (advise) {
    // The browser gets the view's IDispatch part as its sink, and the cookie identifies this
    // connection for the later Unadvise.
    hr = point->Advise(static_cast<IDispatch*>(this), &m_dwCookie);
  } else {
    hr = point->Unadvise(m_dwCookie);
    // Cleared whatever Unadvise returned, so that a later browser is treated as not yet connected.
    m_dwCookie = 0;
  }
  point->Release();
  return hr;
}

bool CHtmlViewUI::DoNotify(tagUINOTIFY& notify) {
  if (notify.code != UINOTIFY_ACTIVEXCREATED) return CControlUI::DoNotify(notify);
  // The notification can come for a replacement browser. The old pointer holds a reference and has
  // to be released before GetControl overwrites it.
  if (m_pWebBrowser) {
    m_pWebBrowser->Release();
    m_pWebBrowser = nullptr;
  }
  if (FAILED(GetControl(IID_IWebBrowser2, reinterpret_cast<LPVOID*>(&m_pWebBrowser))) || !m_pWebBrowser) {
    m_pWebBrowser = nullptr;
    return false;
  }
  // This is the first moment when NavigateUrl has a browser to work with; before it, the call
  // would return without doing anything.
  if (m_bAutoNavigation && m_pstrHomePage) NavigateUrl(m_pstrHomePage);
  return true;
}

void CHtmlViewUI::DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) {
  if (m_bDocumentComplete) CActiveXUI::DoPaint(dc, paintRect, flag, origin);
}

// DoPaint draws nothing while a page is loading, so a repaint is needed once it completes. Invoke
// calls this when the application does not handle the completion notification.
void CHtmlViewUI::OnDocumentCompleted() { Invalidate(); }

// ---- the IDispatch part ----

STDMETHODIMP CHtmlViewUI::QueryInterface(REFIID iid, LPVOID* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The cast picks the IDispatch base of an object that also derives from the control class.
  // IUnknown is answered with the same pointer, so a caller comparing identities sees one object.
  if (!IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, IID_IUnknown)) return E_NOINTERFACE;
  *out = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) CHtmlViewUI::AddRef() { return ULONG(::InterlockedIncrement(&m_dwDispatchRef)); }

STDMETHODIMP_(ULONG) CHtmlViewUI::Release() { return ULONG(::InterlockedDecrement(&m_dwDispatchRef)); }

STDMETHODIMP CHtmlViewUI::GetTypeInfoCount(UINT* count) {
  if (count) *count = 0;
  return E_NOTIMPL;
}

STDMETHODIMP CHtmlViewUI::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

STDMETHODIMP CHtmlViewUI::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (count && (!names || !ids)) return E_POINTER;
  HRESULT hr = S_OK;
  // The loop goes on after an unknown name so that each slot of ids is filled. A name registered
  // with id 5 answers 100005; registered ids run from 1 to 255, which stays within the script
  // range that Invoke tests.
  for (UINT i = 0; i < count; ++i) {
    const int id = GetIDFromRegisterNameIdArray(names[i]);
    if (id >= 0) {
      ids[i] = UIWEB_SCRIPT_DISPID_BASE + id;
    } else {
      ids[i] = DISPID_UNKNOWN;
      hr = DISP_E_UNKNOWNNAME;
    }
  }
  return hr;
}

VARIANTARG* CHtmlViewUI::EventArgs(DISPPARAMS* params, UINT count) {
  return params && params->rgvarg && params->cArgs >= count ? params->rgvarg : nullptr;
}

STDMETHODIMP CHtmlViewUI::Invoke(DISPID id, REFIID iid, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                 UINT*) {
  // IDispatch reserves this parameter and requires IID_NULL.
  if (!IsEqualIID(iid, IID_NULL)) return E_INVALIDARG;
  const LPARAM none = 0;
  const WPARAM event = reinterpret_cast<WPARAM>(params);
  switch (id) {
    // The older event has no fallback handler. It hides the page until completion, like the newer
    // one, and the return value tells whether the application took it.
    case kBeforeNavigate:
      m_bDocumentComplete = false;
      return Notify(UINOTIFY_WEBBEFORENAVIGATE, event, none) ? S_OK : DISP_E_MEMBERNOTFOUND;
    case kStatusTextChange:
      return S_OK;
    case DISPID_COMMANDSTATECHANGE:
      if (!Notify(UINOTIFY_WEBCOMMANDSTATECHANGE, event, none)) {
        // DISPPARAMS stores arguments last first, so for (command, enable) the command is args[1]
        // and the state is args[0]. The same reversal applies to the events below.
        const VARIANTARG* args = EventArgs(params, 2);
        CommandStateChange(args ? args[1].lVal : 0, args ? args[0].boolVal : VARIANT_FALSE);
      }
      return S_OK;
    case DISPID_BEFORENAVIGATE2:
      m_bDocumentComplete = false;
      if (!Notify(UINOTIFY_WEBBEFORENAVIGATE2, event, none)) {
        // The event has seven arguments, from the browser object in args[6] down to the cancel
        // flag in args[0]. With fewer, the handler is not called and the event still counts as
        // answered.
        if (VARIANTARG* args = EventArgs(params, 7)) {
          VARIANT* url = args[5].pvarVal;
          VARIANT* flags = args[4].pvarVal;
          VARIANT* frame = args[3].pvarVal;
          VARIANT* postData = args[2].pvarVal;
          VARIANT* headers = args[1].pvarVal;
          // Points into the browser's own variable, so a handler that writes VARIANT_TRUE through
          // it stops the navigation.
          short* cancel = args[0].pboolVal;
          BeforeNavigate2(args[6].pdispVal, url, flags, frame, postData, headers, cancel);
        }
      }
      return S_OK;
    case DISPID_DOCUMENTCOMPLETE:
      // Set before the notification, so a repaint that the application triggers while handling it
      // already draws the page. The notification carries 0 in wParam, not the event's arguments.
      m_bDocumentComplete = true;
      if (!Notify(UINOTIFY_WEBDOCUMENTCOMPLETE, 0, none)) OnDocumentCompleted();
      return S_OK;
    case DISPID_NAVIGATEERROR:
      if (!Notify(UINOTIFY_WEBNAVIGATEERROR, event, none)) {
        if (VARIANTARG* args = EventArgs(params, 5)) {
          VARIANT* url = args[3].pvarVal;
          VARIANT* frame = args[2].pvarVal;
          VARIANT* status = args[1].pvarVal;
          short* cancel = args[0].pboolVal;
          NavigateError(args[4].pdispVal, url, frame, status, cancel);
        }
      }
      return S_OK;
    case DISPID_NEWWINDOW3:
      if (!Notify(UINOTIFY_WEBNEWWINDOW3, event, none)) {
        if (VARIANTARG* args = EventArgs(params, 5)) {
          short* cancel = args[3].pboolVal;
          NewWindow3(args[4].ppdispVal, cancel, DWORD(args[2].lVal), args[1].bstrVal, args[0].bstrVal);
        }
      }
      return S_OK;
    default:
      // Ids in this range were handed out by GetIDsOfNames, so they are script calls and not
      // browser events.
      if (id >= UIWEB_SCRIPT_DISPID_BASE && id <= UIWEB_SCRIPT_DISPID_LAST) return OnCustomDispID(id, params);
      return DISP_E_MEMBERNOTFOUND;
  }
}

HRESULT CHtmlViewUI::OnCustomDispID(DISPID id, DISPPARAMS* params) {
  // A page from anywhere else (one the user followed a link to, say) must not reach the
  // application's functions.
  if (!IsLocalPage()) return DISP_E_MEMBERNOTFOUND;
  // Subtracting the base gives the application its own id back: 100005 arrives as 5. The page's
  // arguments travel in lParam, last one first.
  const bool handled =
      Notify(UINOTIFY_WEBSCRIPTCALL, WPARAM(id - UIWEB_SCRIPT_DISPID_BASE), reinterpret_cast<LPARAM>(params));
  return handled ? S_OK : DISP_E_MEMBERNOTFOUND;
}

bool CHtmlViewUI::IsLocalPage() const {
  // Without a browser or a readable location the page counts as foreign, and script calls are
  // refused.
  if (!m_pWebBrowser) return false;
  BSTR location = nullptr;
  if (FAILED(m_pWebBrowser->get_LocationURL(&location)) || !location) return false;
  // Brought to the same slash form as the resource root below, since otherwise "C:\res" and
  // "C:/res" would not match as prefixes.
  const CKivString page = ForwardSlashes(CKivString(location));
  ::SysFreeString(location);
  // A plain drive path needs three characters, such as "C:/"; the length test keeps the index in
  // range.
  if (page.IsStartWith(L"file:", true) || (page.GetLength() > 2 && page[1] == L':' && IsSeparator(page[2])))
    return true;
  if (!m_pResourceManager) return false;
  const CKivString root = ForwardSlashes(m_pResourceManager->GetResourceRootPath());
  // An empty root tells nothing about where the page came from, so it counts as no match.
  return !root.IsEmpty() && page.IsStartWith(root, true);
}

// ---- the application's handler ----

void CHtmlViewUI::BeforeNavigate2(IDispatch* disp, VARIANT*& url, VARIANT*& flags, VARIANT*& targetFrame,
                                  VARIANT*& postData, VARIANT*& headers, short*& cancel) {
  // The pointers are handed on as the browser gave them, so what the handler writes through them
  // reaches the browser.
  if (m_pEventHandler)
    m_pEventHandler->BeforeNavigate2(disp, url, flags, targetFrame, postData, headers, cancel);
}

void CHtmlViewUI::NavigateError(IDispatch* disp, VARIANT*& url, VARIANT*& frame, VARIANT*& status,
                                short*& cancel) {
  if (m_pEventHandler) m_pEventHandler->NavigateError(disp, url, frame, status, cancel);
}

void CHtmlViewUI::NewWindow3(IDispatch** disp, short*& cancel, DWORD flags, wchar_t* context, wchar_t* url) {
  if (m_pEventHandler) m_pEventHandler->NewWindow3(disp, cancel, flags, context, url);
}

// The command and its state are not used; the control is just repainted.
void CHtmlViewUI::CommandStateChange(long, short) { Invalidate(); }

// ---- navigation ----

CKivString CHtmlViewUI::GetNavigationAddress(const wchar_t* url) const {
  if (IsBufferEmpty(url)) return CKivString();
  // For a text of one character, url[1] is the terminating zero, so the drive test reads no
  // further than the text.
  if (IsWebAddress(url, WebAddressRule::AnySchemeAndSlashes) || url[1] == L':') return CKivString(url);
  CKivString path;
  if (m_pResourceManager)
    path = IsSeparator(url[0]) ? m_pResourceManager->GetResourceRootPath()
                               : m_pResourceManager->GetResourcePath();
  // A leading slash selects the resource root, other texts the resource path. Joining "D:/res/"
  // and "/a.htm" leaves a doubled slash, which ForwardSlashes reduces to "D:/res/a.htm". Without a
  // resource manager the text stands alone.
  path += url;
  return ForwardSlashes(path);
}

void CHtmlViewUI::NavigateUrl(const wchar_t* url) {
  if (IsBufferEmpty(url) || !m_pWebBrowser) return;
  BSTR address = ::SysAllocString(GetNavigationAddress(url).GetData());
  VARIANT empty;
  ::VariantInit(&empty);
  // Flags, target frame, post data and headers are optional, and empty variants leave them out.
  // The address stays the caller's, so it is freed after the call.
  m_pWebBrowser->Navigate(address, &empty, &empty, &empty, &empty);
  ::SysFreeString(address);
}

void CHtmlViewUI::Navigate2(const wchar_t* url) {
  if (IsBufferEmpty(url) || !m_pWebBrowser) return;
  VARIANT address;
  ::VariantInit(&address);
  // Navigate2 takes its address as a variant. The variant owns the string, and clearing it after
  // the call frees it.
  address.vt = VT_BSTR;
  address.bstrVal = ::SysAllocString(GetNavigationAddress(url).GetData());
  VARIANT empty;
  ::VariantInit(&empty);
  m_pWebBrowser->Navigate2(&address, &empty, &empty, &empty, &empty);
  ::VariantClear(&address);
}

void CHtmlViewUI::NavigateHomePage() {
  if (m_pstrHomePage) NavigateUrl(m_pstrHomePage);
}

void CHtmlViewUI::Refresh() {
  if (m_pWebBrowser) m_pWebBrowser->Refresh();
}

void CHtmlViewUI::GoBack() {
  if (m_pWebBrowser) m_pWebBrowser->GoBack();
}

void CHtmlViewUI::GoForward() {
  if (m_pWebBrowser) m_pWebBrowser->GoForward();
}

// ---- script names ----

int CHtmlViewUI::RegisterFunctionNameId(const wchar_t* name, BYTE id) {
  if (id == 0) return 1;
  if (!name) return 2;
  // The id is compared before the name. With "Save" registered as 5, "save" with 5 gives -3,
  // "Open" with 5 gives -2, "SAVE" with 7 gives -1, and "Open" with 7 is added.
  for (int i = 0; i < m_aScriptNames.GetSize(); ++i) {
    const tagSCRIPTNAMEID* entry = static_cast<const tagSCRIPTNAMEID*>(m_aScriptNames.GetAt(i));
    if (entry->id == id) return ::_wcsicmp(entry->name, name) == 0 ? -3 : -2;
  }
  if (GetIDFromRegisterNameIdArray(name) >= 0) return -1;
  tagSCRIPTNAMEID* entry = new tagSCRIPTNAMEID{nullptr, id};
  SetTextBuffer(&entry->name, name);
  if (!m_aScriptNames.Add(entry)) {
    ReleaseBuffer(&entry->name);
    delete entry;
  }
  return 0;
}

const tagSCRIPTNAMEID* CHtmlViewUI::GetFunctionNameIdAt(int index) const {
  if (index < 0 || index >= m_aScriptNames.GetSize()) return nullptr;
  return static_cast<const tagSCRIPTNAMEID*>(m_aScriptNames.GetAt(index));
}

void CHtmlViewUI::RemoveAllFunctionNameId() {
  for (int i = 0; i < m_aScriptNames.GetSize(); ++i) {
    // The array holds untyped pointers and the entry has no destructor, so the name buffer is
    // released first and the entry after it.
    tagSCRIPTNAMEID* entry = static_cast<tagSCRIPTNAMEID*>(m_aScriptNames.GetAt(i));
    ReleaseBuffer(&entry->name);
    delete entry;
  }
  m_aScriptNames.Empty();
}

int CHtmlViewUI::GetIDFromRegisterNameIdArray(const wchar_t* name) const {
  if (!name) return -1;
  for (int i = 0; i < m_aScriptNames.GetSize(); ++i) {
    const tagSCRIPTNAMEID* entry = static_cast<const tagSCRIPTNAMEID*>(m_aScriptNames.GetAt(i));
    if (entry->name && ::_wcsicmp(entry->name, name) == 0) return entry->id;
  }
  return -1;
}

// ---- calling page script ----

IDispatch* CHtmlViewUI::GetHtmlWindow() {
  // The window is looked up once and kept until ReleaseControl. The view owns this reference;
  // callers that keep the pointer must add their own.
  if (m_pHtmlWindow) return m_pHtmlWindow;
  if (!m_pWebBrowser) return nullptr;
  IDispatch* document = nullptr;
  // The path runs from the browser to its document, the document's HTML interface, the parent
  // window and finally that window's IDispatch. A missing link gives null and caches nothing, so a
  // later call tries again.
  if (FAILED(m_pWebBrowser->get_Document(&document)) || !document) return nullptr;
  IHTMLDocument2* html = nullptr;
  HRESULT hr = document->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&html));
  document->Release();
  if (FAILED(hr) || !html) return nullptr;
  IHTMLWindow2* window = nullptr;
  hr = html->get_parentWindow(&window);
  html->Release();
  if (FAILED(hr) || !window) return nullptr;
  hr = window->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&m_pHtmlWindow));
  window->Release();
  if (FAILED(hr)) m_pHtmlWindow = nullptr;
  return m_pHtmlWindow;
}

DISPID CHtmlViewUI::FindId(IDispatch* object, const wchar_t* name) {
  if (!object || !name) return -1;
  // GetIDsOfNames takes non-const text although it only reads it, hence the cast.
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  DISPID id = -1;
  if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id))) return -1;
  return id;
}

HRESULT CHtmlViewUI::InvokeMethod(IDispatch* object, const wchar_t* name, VARIANT* result, VARIANT* args,
                                  int count) {
  const DISPID id = FindId(object, name);
  if (id == -1) return E_FAIL;
  // The arguments are passed on as they stand, so the caller must order them last first: for f(a,
  // b) the array is {b, a} and count is 2.
  DISPPARAMS params = {args, nullptr, UINT(count), 0};
  return object->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &params, result, nullptr,
                        nullptr);
}

HRESULT CHtmlViewUI::GetProperty(IDispatch* object, const wchar_t* name, VARIANT* result) {
  const DISPID id = FindId(object, name);
  if (id == -1) return E_FAIL;
  DISPPARAMS params = {nullptr, nullptr, 0, 0};
  return object->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_PROPERTYGET, &params, result, nullptr,
                        nullptr);
}

HRESULT CHtmlViewUI::SetProperty(IDispatch* object, const wchar_t* name, VARIANT* value) {
  const DISPID id = FindId(object, name);
  if (id == -1) return E_FAIL;
  // IDispatch asks a property put to name its one argument.
  DISPID put = DISPID_PROPERTYPUT;
  // One value and one named argument, whose reserved id marks it as the new value of the property.
  DISPPARAMS params = {value, &put, 1, 1};
  return object->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr,
                        nullptr);
}

bool CHtmlViewUI::AddJavaScriptCallFunction(const wchar_t* method, const wchar_t* argument,
                                            JSFUNCTIONCALLBACK callback, void* userData,
                                            const wchar_t* property) {
  IDispatch* window = GetHtmlWindow();
  if (!window) return false;
  VARIANT document;
  ::VariantInit(&document);
  // The result code is not needed: after a failure the variant is still empty, and the type test
  // below rejects it.
  GetProperty(window, L"document", &document);
  bool stored = false;
  if (document.vt == VT_DISPATCH && document.pdispVal) {
    VARIANT arg;
    ::VariantInit(&arg);
    arg.vt = VT_BSTR;
    arg.bstrVal = ::SysAllocString(argument ? argument : L"");
    VARIANT element;
    ::VariantInit(&element);
    // With "getElementById" as the method and "ok" as the argument, this yields the element whose
    // property, say "onclick", is set below.
    InvokeMethod(document.pdispVal, method, &element, &arg, 1);
    ::VariantClear(&arg);
    if (element.vt == VT_DISPATCH && element.pdispVal) {
      VARIANT function;
      ::VariantInit(&function);
      function.vt = VT_DISPATCH;
      // The new object's first reference belongs to this variant, and clearing the variant gives
      // it up. If the property was not set, that deletes the object.
      function.pdispVal = new JsFunction(callback, userData);
      stored = SUCCEEDED(SetProperty(element.pdispVal, property, &function));
      // A property that was set holds a reference of its own, for as long as the page may call
      // it; the first one goes either way.
      ::VariantClear(&function);
    }
    ::VariantClear(&element);
  }
  ::VariantClear(&document);
  return stored;
}

}  // namespace KivLib
