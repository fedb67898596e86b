// In-process stand-ins for what the ActiveX host meets outside the library: a small control that
// records every call the host makes on it, a Flash player and a web browser built on it, and the
// registration of their classes for the length of one test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kivlib/control/LinearPanelUI.h"
#include "kivlib/edit/ActiveXUI.h"
#include "kivlib/edit/FlashUI.h"
#include "kivlib/edit/HtmlViewUI.h"
#include "kivlib/window/MemDC.h"
#include "window/KivWndTestSupport.h"

#include <exdisp.h>
#include <mshtml.h>

namespace kivtest {

// {6F1B4C1A-2D7E-4A3B-9C55-7E0D1A2B3C4D}
inline const CLSID CLSID_KivTestControl = {
    0x6f1b4c1a, 0x2d7e, 0x4a3b, {0x9c, 0x55, 0x7e, 0x0d, 0x1a, 0x2b, 0x3c, 0x4d}};
// Same id as CLSID_KivTestControl, in text form. The two must stay equal, or a ProgID that maps to
// this text leads to a class id nobody registered.
inline const wchar_t kTestControlClsid[] = L"{6F1B4C1A-2D7E-4A3B-9C55-7E0D1A2B3C4D}";
inline const wchar_t kTestControlProgId[] = L"KivTest.ActiveX";

// Takes the parameter types only, without names. The stub leaves out parameters unwritten, and
// `override` makes the compiler reject a signature that matches no interface member.
#define KIVTEST_NOTIMPL(name, ...) \
  STDMETHOD(name)(__VA_ARGS__) override { return E_NOTIMPL; }

// How the next control made by a class factory behaves.
struct TestControlOptions {
  // Activate in place without asking for window-less activation.
  bool windowed = false;
  // Handed to the host by GetMiscStatus. By OLE's rules this flag asks for SetClientSite before
  // the control's state is initialised, so it affects the order of the entries in the log.
  DWORD miscStatus = OLEMISC_SETCLIENTSITEFIRST;
  // The colour Draw fills the control's left half with (a COLORREF).
  COLORREF color = RGB(255, 0, 0);
};

// A control that is window-less unless told otherwise: it hits and draws over the left half of
// its bounds, and logs the calls it receives.
class TestControl : public IOleObject,
                    public IOleInPlaceObjectWindowless,
                    public IViewObjectEx,
                    public IPersistStreamInit,
                    public IOleControl,
                    public IObjectWithSite {
 public:
  // Copies the options, so changing the factory's options later affects only controls made after
  // that.
  explicit TestControl(const TestControlOptions& options) : m_options(options) { ++Live(); }

  // One counter for all controls, derived fakes included. The constructor raises it and the
  // destructor lowers it, so a test can tell whether a host has dropped its last reference.
  static int& Live() {
    static int live = 0;
    return live;
  }

  // Entries are in call order, and derived fakes append to the same list, so a test can check how
  // their calls interleave with the base control's. Only some methods write here; drawing, window
  // messages and rectangles have their own fields.
  std::vector<std::wstring> log;
  // Holds a counted reference, taken in SetClientSite and given back when the site is replaced or
  // the control is destroyed.
  IOleClientSite* site = nullptr;
  RECT objectRect = {};
  int draws = 0;
  std::vector<UINT> messages;
  // Starts at 1 for whoever called `new`; that caller must Release once it has handed the object
  // on.
  LONG refs = 1;

  // IUnknown
  STDMETHOD(QueryInterface)(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = Find(iid);
    // Find takes no reference, so a failed lookup leaves the count alone and a successful one is
    // counted just below.
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHOD_(ULONG, AddRef)() override { return ULONG(++refs); }
  STDMETHOD_(ULONG, Release)() override {
    // Copied to a local because the member is gone once `delete this` has run.
    const LONG count = --refs;
    if (count == 0) delete this;
    return ULONG(count);
  }

  // IOleObject
  STDMETHOD(SetClientSite)(IOleClientSite* client) override {
    log.push_back(client ? L"SetClientSite" : L"SetClientSite(null)");
    // The new client is counted before the old one is released. If the host sets the same site
    // twice, the reverse order could drop its last reference before taking a new one.
    if (client) client->AddRef();
    if (site) site->Release();
    site = client;
    return S_OK;
  }
  STDMETHOD(GetClientSite)(IOleClientSite** out) override {
    *out = site;
    // The caller gets its own reference to release. With no site set it receives null, still with
    // S_OK.
    if (site) site->AddRef();
    return S_OK;
  }
  STDMETHOD(SetHostNames)(LPCOLESTR app, LPCOLESTR object) override {
    log.push_back(std::wstring(L"SetHostNames(") + (app ? app : L"null") + L"," +
                  (object ? object : L"null") + L")");
    return S_OK;
  }
  STDMETHOD(Close)(DWORD option) override {
    // Any option other than OLECLOSE_NOSAVE is logged as a plain "Close". The site is kept here;
    // only SetClientSite or destruction lets go of it.
    log.push_back(option == OLECLOSE_NOSAVE ? L"Close(nosave)" : L"Close");
    return S_OK;
  }
  KIVTEST_NOTIMPL(SetMoniker, DWORD, IMoniker*)
  KIVTEST_NOTIMPL(GetMoniker, DWORD, DWORD, IMoniker**)
  KIVTEST_NOTIMPL(InitFromData, IDataObject*, BOOL, DWORD)
  KIVTEST_NOTIMPL(GetClipboardData, DWORD, IDataObject**)
  STDMETHOD(DoVerb)(LONG verb, LPMSG, IOleClientSite* client, LONG, HWND, LPCRECT) override {
    // Logged as a number, so in-place activation shows up as "DoVerb(-5)" and UI activation as
    // "DoVerb(-4)".
    log.push_back(L"DoVerb(" + std::to_wstring(verb) + L")");
    // In-place activation uses the client passed with the verb, while UI activation below uses the
    // site stored by SetClientSite. If the one needed is null, the call falls through and succeeds
    // without doing anything.
    if (verb == OLEIVERB_INPLACEACTIVATE && client) return Activate(client);
    if (verb == OLEIVERB_UIACTIVATE && site) {
      IOleInPlaceSite* inPlace = nullptr;
      if (FAILED(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace))))
        return E_FAIL;
      // Calls back into the host while the host is still inside its DoVerb call, and the host's
      // answer becomes the result of the verb.
      const HRESULT hr = inPlace->OnUIActivate();
      inPlace->Release();
      return hr;
    }
    return S_OK;
  }
  KIVTEST_NOTIMPL(EnumVerbs, IEnumOLEVERB**)
  STDMETHOD(Update)() override { return S_OK; }
  STDMETHOD(IsUpToDate)() override { return S_OK; }
  KIVTEST_NOTIMPL(GetUserClassID, CLSID*)
  KIVTEST_NOTIMPL(GetUserType, DWORD, LPOLESTR*)
  STDMETHOD(SetExtent)(DWORD, SIZEL* size) override {
    // Keeps the last size whatever the aspect, and without a log entry. OLE passes it in HIMETRIC
    // units, not pixels.
    extent = *size;
    return S_OK;
  }
  KIVTEST_NOTIMPL(GetExtent, DWORD, SIZEL*)
  KIVTEST_NOTIMPL(Advise, IAdviseSink*, DWORD*)
  KIVTEST_NOTIMPL(Unadvise, DWORD)
  KIVTEST_NOTIMPL(EnumAdvise, IEnumSTATDATA**)
  STDMETHOD(GetMiscStatus)(DWORD, DWORD* status) override {
    *status = m_options.miscStatus;
    return S_OK;
  }
  KIVTEST_NOTIMPL(SetColorScheme, LOGPALETTE*)

  // IOleInPlaceObjectWindowless
  STDMETHOD(GetWindow)(HWND* out) override {
    *out = nullptr;
    // No window is ever created, even with the `windowed` option, which only changes the flag
    // passed on activation.
    return E_FAIL;
  }
  STDMETHOD(ContextSensitiveHelp)(BOOL) override { return S_OK; }
  STDMETHOD(InPlaceDeactivate)() override { return S_OK; }
  STDMETHOD(UIDeactivate)() override { return S_OK; }
  STDMETHOD(SetObjectRects)(LPCRECT position, LPCRECT) override {
    // Only the position is kept; the clip rectangle is ignored.
    objectRect = *position;
    return S_OK;
  }
  STDMETHOD(ReactivateAndUndo)() override { return S_OK; }
  STDMETHOD(OnWindowMessage)(UINT message, WPARAM, LPARAM, LRESULT* result) override {
    // Only the message id is recorded. S_OK with a zero result tells the host the message was
    // handled, whereas S_FALSE would mean it was not.
    messages.push_back(message);
    *result = 0;
    return S_OK;
  }
  KIVTEST_NOTIMPL(GetDropTarget, IDropTarget**)

  // IViewObjectEx
  STDMETHOD(Draw)
  (DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
   BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override {
    // Counts every request, even if DrawInto then paints nothing. DrawInto is virtual, so a
    // derived fake changes the pixels without repeating this bookkeeping.
    ++draws;
    DrawInto(dc, RECT{bounds->left, bounds->top, bounds->right, bounds->bottom});
    return S_OK;
  }
  KIVTEST_NOTIMPL(GetColorSet, DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**)
  KIVTEST_NOTIMPL(Freeze, DWORD, LONG, void*, DWORD*)
  KIVTEST_NOTIMPL(Unfreeze, DWORD)
  STDMETHOD(SetAdvise)(DWORD, DWORD, IAdviseSink*) override { return S_OK; }
  KIVTEST_NOTIMPL(GetAdvise, DWORD*, DWORD*, IAdviseSink**)
  KIVTEST_NOTIMPL(GetExtent, DWORD, LONG, DVTARGETDEVICE*, LPSIZEL)
  KIVTEST_NOTIMPL(GetRect, DWORD, LPRECTL)
  KIVTEST_NOTIMPL(GetViewStatus, DWORD*)
  STDMETHOD(QueryHitPoint)(DWORD, LPCRECT bounds, POINT point, LONG, DWORD* hit) override {
    // The same half that DrawInto paints. With bounds from x = 20 to 120 the middle is 70;
    // PtInRect leaves out the right edge, so x = 69 is a hit and x = 70 is outside.
    const RECT left = {bounds->left, bounds->top, (bounds->left + bounds->right) / 2, bounds->bottom};
    *hit = ::PtInRect(&left, point) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    return S_OK;
  }
  KIVTEST_NOTIMPL(QueryHitRect, DWORD, LPCRECT, LPCRECT, LONG, DWORD*)
  KIVTEST_NOTIMPL(GetNaturalExtent, DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, LPSIZEL)

  // IPersistStreamInit
  KIVTEST_NOTIMPL(GetClassID, CLSID*)
  STDMETHOD(IsDirty)() override { return S_FALSE; }
  KIVTEST_NOTIMPL(Load, LPSTREAM)
  KIVTEST_NOTIMPL(Save, LPSTREAM, BOOL)
  KIVTEST_NOTIMPL(GetSizeMax, ULARGE_INTEGER*)
  STDMETHOD(InitNew)() override {
    log.push_back(L"InitNew");
    return S_OK;
  }

  // IOleControl
  KIVTEST_NOTIMPL(GetControlInfo, CONTROLINFO*)
  KIVTEST_NOTIMPL(OnMnemonic, MSG*)
  STDMETHOD(OnAmbientPropertyChange)(DISPID) override { return S_OK; }
  STDMETHOD(FreezeEvents)(BOOL) override { return S_OK; }

  // IObjectWithSite
  STDMETHOD(SetSite)(IUnknown* unknown) override {
    // Only logs the call and keeps no reference, so this site never affects the host's lifetime.
    log.push_back(unknown ? L"SetSite" : L"SetSite(null)");
    return S_OK;
  }
  KIVTEST_NOTIMPL(GetSite, REFIID, void**)

  SIZEL extent = {};

 protected:
  // Protected, so outside code cannot delete a control or put one on the stack; Release is the way
  // to destroy it. Being virtual, it also lets `delete this` in the base destroy a derived fake.
  virtual ~TestControl() {
    if (site) site->Release();
    --Live();
  }

  // The interfaces of this object for an id; derived fakes add theirs.
  virtual void* Find(REFIID iid) {
    // Each interface base has its own table pointer at its own offset, so the cast must come
    // before the conversion to void*. IUnknown always gives the IOleObject pointer, because COM
    // compares IUnknown pointers to decide whether two interfaces belong to one object.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleObject))
      return static_cast<IOleObject*>(this);
    // The older interfaces are bases of the windowless one and their members come first in its
    // table, so one pointer answers all three ids. The view interfaces below work the same way.
    if (IsEqualIID(iid, IID_IOleInPlaceObjectWindowless) || IsEqualIID(iid, IID_IOleInPlaceObject) ||
        IsEqualIID(iid, IID_IOleWindow))
      return static_cast<IOleInPlaceObjectWindowless*>(this);
    if (IsEqualIID(iid, IID_IViewObjectEx) || IsEqualIID(iid, IID_IViewObject2) ||
        IsEqualIID(iid, IID_IViewObject))
      return static_cast<IViewObjectEx*>(this);
    if (IsEqualIID(iid, IID_IPersistStreamInit)) return static_cast<IPersistStreamInit*>(this);
    if (IsEqualIID(iid, IID_IOleControl)) return static_cast<IOleControl*>(this);
    if (IsEqualIID(iid, IID_IObjectWithSite)) return static_cast<IObjectWithSite*>(this);
    return nullptr;
  }

  // A solid rectangle over the left half, drawn by GDI (which leaves alpha 0).
  virtual void DrawInto(HDC dc, const RECT& bounds) {
    // Bounds from x = 20 to 120 fill 20 to 69. The right half stays untouched, so whatever the
    // host painted beneath remains visible.
    RECT left = {bounds.left, bounds.top, (bounds.left + bounds.right) / 2, bounds.bottom};
    HBRUSH brush = ::CreateSolidBrush(m_options.color);
    ::FillRect(dc, &left, brush);
    ::DeleteObject(brush);
  }

  // Runs inside DoVerb. The host must offer IOleInPlaceSiteWindowless even to a `windowed`
  // control, since both modes activate through OnInPlaceActivateEx and differ only in the flag. A
  // failure from either host call is returned as the verb's result.
  HRESULT Activate(IOleClientSite* client) {
    IOleInPlaceSiteWindowless* inPlace = nullptr;
    if (FAILED(client->QueryInterface(IID_IOleInPlaceSiteWindowless, reinterpret_cast<void**>(&inPlace))))
      return E_FAIL;
    HRESULT hr = inPlace->CanInPlaceActivate();
    if (SUCCEEDED(hr))
      hr = inPlace->OnInPlaceActivateEx(nullptr, m_options.windowed ? 0 : ACTIVATE_WINDOWLESS);
    // Released on success and failure alike; the control keeps only the site from SetClientSite.
    inPlace->Release();
    return hr;
  }

  TestControlOptions m_options;
};

// Makes the controls of one class; each new control is handed to `made` before it is returned.
template <class Control>
class TestClassFactory : public IClassFactory {
 public:
  // Hands out the pointer without counting, because the factory's lifetime does not depend on
  // references.
  STDMETHOD(QueryInterface)(REFIID iid, void** out) override {
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  // Fixed counts: the factory is a member of ScopedTestClass and dies with it, so Release must
  // never delete it.
  STDMETHOD_(ULONG, AddRef)() override { return 2; }
  STDMETHOD_(ULONG, Release)() override { return 1; }
  STDMETHOD(CreateInstance)(IUnknown* outer, REFIID iid, void** out) override {
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // The count starts at 1, QueryInterface makes it 2, and the Release below brings it back to 1,
    // which belongs to the caller. If the interface is not supported, that same Release destroys
    // the control.
    Control* control = new Control(options);
    const HRESULT hr = control->QueryInterface(iid, out);
    // Recorded only on success, as a failed control is deleted two lines further down and would
    // leave a dangling pointer in the list.
    if (SUCCEEDED(hr)) made.push_back(control);
    control->Release();
    return hr;
  }
  STDMETHOD(LockServer)(BOOL) override { return S_OK; }

  // Read at each CreateInstance, so a test must set them before the host creates its control.
  TestControlOptions options;
  // Not owned: valid while the host or the test holds them.
  std::vector<Control*> made;
};

// Registers a factory under a class id (and optionally a ProgID) for the length of one scope; the
// shared prefix keeps nothing afterwards. Wine reads ProgIDs from the machine's classes only, not
// from HKCU\Software\Classes, so the ProgID goes to HKEY_CLASSES_ROOT.
template <class Control>
class ScopedTestClass {
 public:
  // `clsidText` must be given whenever `progId` is, because its length is measured and its
  // characters are written to the registry.
  ScopedTestClass(const CLSID& clsid, const wchar_t* progId = nullptr, const wchar_t* clsidText = nullptr)
      : m_progId(progId ? progId : L"") {
    // COM must already be initialised on this thread, so a ScopedOle should be declared first; it
    // is then also destroyed last, after the class is revoked. REGCLS_MULTIPLEUSE lets one
    // registration serve any number of creations.
    EXPECT_EQ(::CoRegisterClassObject(clsid, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie),
              S_OK);
    if (progId) {
      HKEY key = nullptr;
      // The ProgID lookup reads the default value of this subkey. The size passed below includes
      // the terminating null: a 38-character class id is stored as 39 * 2 = 78 bytes.
      const std::wstring path = m_progId + L"\\CLSID";
      EXPECT_EQ(::RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                  nullptr),
                ERROR_SUCCESS);
      ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(clsidText),
                       DWORD((::wcslen(clsidText) + 1) * sizeof(wchar_t)));
      ::RegCloseKey(key);
    }
  }
  ~ScopedTestClass() {
    ::CoRevokeClassObject(m_cookie);
    // Skipped when no ProgID was given. The CLSID subkey goes first because RegDeleteKeyW refuses
    // to delete a key that still has subkeys.
    if (!m_progId.empty()) {
      ::RegDeleteKeyW(HKEY_CLASSES_ROOT, (m_progId + L"\\CLSID").c_str());
      ::RegDeleteKeyW(HKEY_CLASSES_ROOT, m_progId.c_str());
    }
  }
  // Not copyable: COM holds the address of this object's factory, and a copy would revoke the same
  // cookie a second time.
  ScopedTestClass(const ScopedTestClass&) = delete;
  ScopedTestClass& operator=(const ScopedTestClass&) = delete;

  // The newest control, or null if none was made. The pointer is not counted, so use it only while
  // someone else still holds the control.
  Control* Last() const { return factory.made.empty() ? nullptr : factory.made.back(); }

  // Public so that a test can set the options and look through the controls made.
  TestClassFactory<Control> factory;

 private:
  std::wstring m_progId;
  DWORD m_cookie = 0;
};

// OLE for the length of one test.
struct ScopedOle {
  // Checks SUCCEEDED rather than S_OK because OleInitialize returns S_FALSE when the thread is
  // already initialised. That counts as success too and needs its own OleUninitialize.
  ScopedOle() { EXPECT_TRUE(SUCCEEDED(::OleInitialize(nullptr))); }
  ~ScopedOle() { ::OleUninitialize(); }
};

// A window holding one control at a float rectangle over a green panel.
template <class Control>
struct HostWindow {
  // `root` is assigned inside the initialiser of `window`, so the panel exists before the window
  // is built and the body can go on to fill it.
  explicit HostWindow(Control* hosted, RECT place = {20, 10, 120, 60})
      : window(root = new KivLib::CHorizPanelUI) {
    ::LoadLibraryW(L"msimg32.dll");
    control = hosted;
    root->SetBkColor(0xFF00FF00);
    // The control joins the tree before the window opens, so it is already there when the first
    // messages arrive.
    root->Add(control);
    control->EnableFloat(true);
    control->SetFloatRect(place);
    window.GetResourceManager()->SetResourcePath(L"C:\\kivtest\\res\\");
    window.Open();
    ::SetWindowPos(window.GetHWND(), nullptr, 0, 0, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(window.GetHWND(), SW_SHOW);
    // Handles the messages queued by sizing and showing the window, so a test starts from a
    // settled state.
    kivtest::PumpMessages();
    // Set again once those messages have run, so that tests can rely on exactly these coordinates.
    control->SetRect(place);
  }
  KivLib::CPaintManager* Paint() { return window.GetPaintManager(); }
  // The control painted over the green panel colour into a surface of the window's size.
  DWORD PixelAfterPaint(POINT at) {
    // Paints into a separate surface, not the screen, so the result does not depend on what covers
    // the window. The surface matches the 300 x 200 window, so `at` is in the same coordinates as
    // `place`.
    KivLib::CMemDC dc;
    EXPECT_TRUE(dc.Create(300, 200));
    dc.FillColor(0xFF00FF00, false);
    control->Paint(&dc, RECT{0, 0, 300, 200}, true, nullptr);
    ::GdiFlush();
    // The flush above is needed because GDI may batch its drawing; reading the bits directly could
    // otherwise miss the last calls.
    return kivtest::SurfacePixel(dc, at.x, at.y);
  }

  // Declared ahead of `window`, whose initialiser assigns it.
  KivLib::CHorizPanelUI* root;
  kivtest::TestWindow window;
  Control* control;
};

// ---- script objects ----

// A scriptable object: named members with DISPIDs, and one function that answers every call.
class ScriptObject : public IDispatch {
 public:
  using Handler = std::function<HRESULT(DISPID, WORD, DISPPARAMS*, VARIANT*)>;
  // The handler must be callable, since an empty std::function throws when Invoke reaches it.
  ScriptObject(std::map<std::wstring, DISPID> names, Handler handler)
      : m_names(std::move(names)), m_handler(std::move(handler)) {}
  virtual ~ScriptObject() {}

  STDMETHOD(QueryInterface)(REFIID iid, void** out) override {
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch)) return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHOD_(ULONG, AddRef)() override { return ULONG(++refs); }
  STDMETHOD_(ULONG, Release)() override {
    const LONG count = --refs;
    if (count == 0) delete this;
    return ULONG(count);
  }
  KIVTEST_NOTIMPL(GetTypeInfoCount, UINT*)
  KIVTEST_NOTIMPL(GetTypeInfo, UINT, LCID, ITypeInfo**)
  STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    // Looks up every name even after a miss. If only the first of two names is known, with id 5,
    // `ids` becomes {5, DISPID_UNKNOWN} and the call returns DISP_E_UNKNOWNNAME. Matching is
    // case-sensitive.
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
      auto found = m_names.find(names[i]);
      ids[i] = found == m_names.end() ? DISPID_UNKNOWN : found->second;
      if (found == m_names.end()) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  }
  STDMETHOD(Invoke)
  (DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*) override {
    // The handler sees `params` as the caller built them, which by the IDispatch convention means
    // the last argument is at index 0. `result` may be null if the caller wants no value.
    return m_handler(id, flags, params, result);
  }

  // The creator's reference. Reaching zero deletes the object, so one that was not made with `new`
  // must keep this reference.
  LONG refs = 1;

 private:
  std::map<std::wstring, DISPID> m_names;
  Handler m_handler;
};

// ---- the Flash player ----

// Records what the host asks of the player; draws opaque pixels straight into the DIB so that
// the host's opacity is what shows in their alpha.
class FakeFlash : public TestControl, public KivLib::IShockwaveFlash {
 public:
  explicit FakeFlash(const TestControlOptions& options) : TestControl(options) {}

  // The control and the player interface each bring their own IUnknown. Forwarding these three
  // gives both the same count and the same lookup, whichever pointer the host calls through.
  STDMETHOD(QueryInterface)(REFIID iid, void** out) override { return TestControl::QueryInterface(iid, out); }
  STDMETHOD_(ULONG, AddRef)() override { return TestControl::AddRef(); }
  STDMETHOD_(ULONG, Release)() override { return TestControl::Release(); }
  KIVTEST_NOTIMPL(GetTypeInfoCount, UINT*)
  KIVTEST_NOTIMPL(GetTypeInfo, UINT, LCID, ITypeInfo**)
  KIVTEST_NOTIMPL(GetIDsOfNames, REFIID, LPOLESTR*, UINT, LCID, DISPID*)
  KIVTEST_NOTIMPL(Invoke, DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
  KIVTEST_NOTIMPL(get_ReadyState, long*)
  KIVTEST_NOTIMPL(get_TotalFrames, long*)
  KIVTEST_NOTIMPL(get_Playing, VARIANT_BOOL*)
  KIVTEST_NOTIMPL(put_Playing, VARIANT_BOOL)
  KIVTEST_NOTIMPL(get_Quality, int*)
  KIVTEST_NOTIMPL(put_Quality, int)
  KIVTEST_NOTIMPL(get_ScaleMode, int*)
  KIVTEST_NOTIMPL(put_ScaleMode, int)
  KIVTEST_NOTIMPL(get_AlignMode, int*)
  KIVTEST_NOTIMPL(put_AlignMode, int)
  KIVTEST_NOTIMPL(get_BackgroundColor, long*)
  KIVTEST_NOTIMPL(put_BackgroundColor, long)
  KIVTEST_NOTIMPL(get_Loop, VARIANT_BOOL*)
  KIVTEST_NOTIMPL(put_Loop, VARIANT_BOOL)
  KIVTEST_NOTIMPL(get_Movie, BSTR*)
  STDMETHOD(put_Movie)(BSTR movie) override {
    // Goes into the base control's log, so its order relative to InitNew, DoVerb or put_WMode can
    // be checked. A null string is logged as empty parentheses.
    log.push_back(std::wstring(L"put_Movie(") + (movie ? movie : L"") + L")");
    return S_OK;
  }
  KIVTEST_NOTIMPL(get_FrameNum, long*)
  KIVTEST_NOTIMPL(put_FrameNum, long)
  KIVTEST_NOTIMPL(SetZoomRect, long, long, long, long)
  KIVTEST_NOTIMPL(Zoom, int)
  KIVTEST_NOTIMPL(Pan, long, long, int)
  KIVTEST_NOTIMPL(Play)
  KIVTEST_NOTIMPL(Stop)
  KIVTEST_NOTIMPL(Back)
  KIVTEST_NOTIMPL(Forward)
  KIVTEST_NOTIMPL(Rewind)
  KIVTEST_NOTIMPL(StopPlay)
  KIVTEST_NOTIMPL(GotoFrame, long)
  KIVTEST_NOTIMPL(CurrentFrame, long*)
  KIVTEST_NOTIMPL(IsPlaying, VARIANT_BOOL*)
  KIVTEST_NOTIMPL(PercentLoaded, long*)
  KIVTEST_NOTIMPL(FrameLoaded, long, VARIANT_BOOL*)
  KIVTEST_NOTIMPL(FlashVersion, long*)
  KIVTEST_NOTIMPL(get_WMode, BSTR*)
  STDMETHOD(put_WMode)(BSTR mode) override {
    log.push_back(std::wstring(L"put_WMode(") + (mode ? mode : L"") + L")");
    return S_OK;
  }

 protected:
  void* Find(REFIID iid) override {
    // The base control has no IDispatch, so the player interface answers for it. Other ids,
    // IUnknown included, go to the base, which keeps the object's identity the same.
    if (IsEqualIID(iid, KivLib::IID_IShockwaveFlash) || IsEqualIID(iid, IID_IDispatch))
      return static_cast<IShockwaveFlash*>(this);
    return TestControl::Find(iid);
  }
  // Premultiplied opaque blue over the whole bounds.
  void DrawInto(HDC dc, const RECT& bounds) override {
    DIBSECTION dib = {};
    HGDIOBJ bitmap = ::GetCurrentObject(dc, OBJ_BITMAP);
    // For a bitmap that is not a DIB section GetObjectW gives no pixel pointer, and nothing is
    // drawn.
    if (!::GetObjectW(bitmap, sizeof(dib), &dib) || !dib.dsBm.bmBits) return;
    // A top-down DIB reports a negative height. Rows are counted from the start of the bits, so y
    // runs downwards only in such a DIB.
    const int height = std::abs(dib.dsBmih.biHeight);
    // Clipped to the bitmap, as these writes bypass GDI's own clipping. With a height of 200,
    // bounds from -5 to 250 write rows 0 to 199.
    for (int y = std::max(0L, bounds.top); y < std::min<LONG>(height, bounds.bottom); ++y) {
      DWORD* row =
          reinterpret_cast<DWORD*>(static_cast<BYTE*>(dib.dsBm.bmBits) + size_t(y) * dib.dsBm.bmWidthBytes);
      // Each pixel is written as one DWORD, so the bitmap must have 32 bits per pixel.
      for (int x = std::max(0L, bounds.left); x < std::min<LONG>(dib.dsBm.bmWidth, bounds.right); ++x)
        row[x] = 0xFF0000FF;
    }
  }
};

// ---- the web browser ----

// The page's document as the browser hands it out: IHTMLDocument2 is only ever asked for its
// parentWindow, so its table holds that member in its own slot and E_NOTIMPL everywhere else.
class FakeDocument {
  // First, where a COM object keeps its table.
  void** m_table;

 public:
  // The table is built by the first document and shared by all later ones; only the window and the
  // count belong to each object.
  explicit FakeDocument(IDispatch* window) : m_window(window) {
    static void* table[256];
    static bool made = false;
    if (!made) {
      // Fills every slot first, so the real entries below must come after this loop.
      for (void*& slot : table) slot = reinterpret_cast<void*>(&NotImplemented);
      table[0] = reinterpret_cast<void*>(&QueryInterfaceSlot);
      table[1] = reinterpret_cast<void*>(&AddRefSlot);
      table[2] = reinterpret_cast<void*>(&ReleaseSlot);
      // The slot is worked out from the interface declaration, so no hand-counted index has to
      // match the header.
      table[SlotOf(&IHTMLDocument2::get_parentWindow)] = reinterpret_cast<void*>(&ParentWindowSlot);
      made = true;
    }
    m_table = table;
  }
  // Valid because a COM interface pointer is just the address of a table pointer, and `m_table` is
  // the first word. Adding a virtual member or another field ahead of it would break every call.
  IDispatch* AsDispatch() { return reinterpret_cast<IDispatch*>(this); }

  // Counts only: ReleaseSlot never deletes, so whoever created the document must also free it.
  LONG refs = 1;

 private:
  // A GCC pointer to a virtual member holds 1 + the byte offset of its slot.
  template <class Method>
  static size_t SlotOf(Method method) {
    // The two words of a member pointer in the Itanium C++ ABI. Only the first is used, and the
    // assertion below stops the build where the size differs.
    struct {
      uintptr_t pointer;
      ptrdiff_t adjust;
    } raw;
    static_assert(sizeof(raw) == sizeof(method), "pointer to member of two words");
    ::memcpy(&raw, &method, sizeof(raw));
    // With 8-byte pointers, slot 3 is stored as 1 + 3 * 8 = 25, and (25 - 1) / 8 gives 3 again.
    return (raw.pointer - 1) / sizeof(void*);
  }
  // Declares only the object pointer although callers pass more. That relies on the caller
  // cleaning up the arguments, as in the 64-bit Windows calling convention.
  static HRESULT STDMETHODCALLTYPE NotImplemented(FakeDocument*) { return E_NOTIMPL; }
  static HRESULT STDMETHODCALLTYPE QueryInterfaceSlot(FakeDocument* self, REFIID iid, void** out) {
    *out = nullptr;
    // IHTMLDocument2 extends IDispatch, which extends IUnknown, so the same pointer and table
    // serve all three ids.
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) &&
        !IsEqualIID(iid, IID_IHTMLDocument2))
      return E_NOINTERFACE;
    *out = self;
    ++self->refs;
    return S_OK;
  }
  static ULONG STDMETHODCALLTYPE AddRefSlot(FakeDocument* self) { return ULONG(++self->refs); }
  static ULONG STDMETHODCALLTYPE ReleaseSlot(FakeDocument* self) { return ULONG(--self->refs); }
  // The window is handed out as the IHTMLWindow2 the member promises; only its IUnknown part is
  // used.
  static HRESULT STDMETHODCALLTYPE ParentWindowSlot(FakeDocument* self, IHTMLWindow2** out) {
    *out = reinterpret_cast<IHTMLWindow2*>(self->m_window);
    // The caller owns this reference and must release it.
    self->m_window->AddRef();
    return S_OK;
  }

  // Borrowed: the constructor takes no reference, so the window must outlive the document.
  IDispatch* m_window;
};

// A browser control: navigations are recorded and become the location, events go to the one sink
// that advised, and the document is a FakeDocument over `window`.
class FakeBrowser : public TestControl,
                    public IWebBrowser2,
                    public IConnectionPointContainer,
                    public IConnectionPoint {
 public:
  explicit FakeBrowser(const TestControlOptions& options) : TestControl(options) {}

  // The last address navigated to, returned by get_LocationURL. Refresh, GoBack and GoForward
  // leave it unchanged.
  std::wstring location;
  // Each entry starts with the method's name, so a test can tell Navigate from Navigate2.
  std::vector<std::wstring> navigations;
  // A counted reference obtained in Advise and released in Unadvise; null while nobody listens.
  IDispatch* sink = nullptr;
  // Set by the test and not freed here. While it is null, get_Document returns S_FALSE with a null
  // pointer.
  FakeDocument* document = nullptr;

  // Sends one event to the advised sink, arguments in the order DWebBrowserEvents2 lists them.
  HRESULT Fire(DISPID id, std::vector<VARIANTARG> args = {}) {
    if (!sink) return E_FAIL;
    // DISPPARAMS holds arguments last to first, so {a, b, c} is sent as {c, b, a}. The copies are
    // shallow: the caller still owns any strings or objects in `args` and frees them after the
    // call.
    std::vector<VARIANTARG> reversed(args.rbegin(), args.rend());
    DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr, UINT(reversed.size()), 0};
    // Runs the sink's handler before returning, so its effects can be checked straight after Fire.
    // The sink must accept null for the result and the exception info.
    return sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                        nullptr);
  }

  STDMETHOD(QueryInterface)(REFIID iid, void** out) override { return TestControl::QueryInterface(iid, out); }
  STDMETHOD_(ULONG, AddRef)() override { return TestControl::AddRef(); }
  STDMETHOD_(ULONG, Release)() override { return TestControl::Release(); }

  // IWebBrowser2: what the web view calls
  STDMETHOD(Navigate)(BSTR url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override {
    location = url ? url : L"";
    navigations.push_back(L"Navigate " + location);
    return S_OK;
  }
  STDMETHOD(Navigate2)(VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override {
    // Only a direct, non-null BSTR is taken as the address; any other variant type is recorded as
    // an empty one.
    location = url && url->vt == VT_BSTR && url->bstrVal ? url->bstrVal : L"";
    navigations.push_back(L"Navigate2 " + location);
    return S_OK;
  }
  STDMETHOD(get_LocationURL)(BSTR* out) override {
    *out = ::SysAllocString(location.c_str());
    return S_OK;
  }
  STDMETHOD(get_Document)(IDispatch** out) override {
    *out = document ? document->AsDispatch() : nullptr;
    // Counts the reference just handed out, as AddRefSlot would; the host gives it back through
    // ReleaseSlot.
    if (document) ++document->refs;
    return document ? S_OK : S_FALSE;
  }
  STDMETHOD(Refresh)() override {
    navigations.push_back(L"Refresh");
    return S_OK;
  }
  STDMETHOD(GoBack)() override {
    navigations.push_back(L"GoBack");
    return S_OK;
  }
  STDMETHOD(GoForward)() override {
    navigations.push_back(L"GoForward");
    return S_OK;
  }
  KIVTEST_NOTIMPL(GetTypeInfoCount, UINT*)
  KIVTEST_NOTIMPL(GetTypeInfo, UINT, LCID, ITypeInfo**)
  KIVTEST_NOTIMPL(GetIDsOfNames, REFIID, LPOLESTR*, UINT, LCID, DISPID*)
  KIVTEST_NOTIMPL(Invoke, DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
  KIVTEST_NOTIMPL(GoHome)
  KIVTEST_NOTIMPL(GoSearch)
  KIVTEST_NOTIMPL(Refresh2, VARIANT*)
  KIVTEST_NOTIMPL(Stop)
  KIVTEST_NOTIMPL(get_Application, IDispatch**)
  KIVTEST_NOTIMPL(get_Parent, IDispatch**)
  KIVTEST_NOTIMPL(get_Container, IDispatch**)
  KIVTEST_NOTIMPL(get_TopLevelContainer, VARIANT_BOOL*)
  KIVTEST_NOTIMPL(get_Type, BSTR*)
  KIVTEST_NOTIMPL(get_Left, LONG*)
  KIVTEST_NOTIMPL(put_Left, LONG)
  KIVTEST_NOTIMPL(get_Top, LONG*)
  KIVTEST_NOTIMPL(put_Top, LONG)
  KIVTEST_NOTIMPL(get_Width, LONG*)
  KIVTEST_NOTIMPL(put_Width, LONG)
  KIVTEST_NOTIMPL(get_Height, LONG*)
  KIVTEST_NOTIMPL(put_Height, LONG)
  KIVTEST_NOTIMPL(get_LocationName, BSTR*)
  KIVTEST_NOTIMPL(get_Busy, VARIANT_BOOL*)
  KIVTEST_NOTIMPL(Quit)
  KIVTEST_NOTIMPL(ClientToWindow, int*, int*)
  KIVTEST_NOTIMPL(PutProperty, BSTR, VARIANT)
  KIVTEST_NOTIMPL(GetProperty, BSTR, VARIANT*)
  KIVTEST_NOTIMPL(get_Name, BSTR*)
  KIVTEST_NOTIMPL(get_HWND, SHANDLE_PTR*)
  KIVTEST_NOTIMPL(get_FullName, BSTR*)
  KIVTEST_NOTIMPL(get_Path, BSTR*)
  KIVTEST_NOTIMPL(get_Visible, VARIANT_BOOL*)
  KIVTEST_NOTIMPL(put_Visible, VARIANT_BOOL)
  KIVTEST_NOTIMPL(get_StatusBar, VARIANT_BOOL*)
  KIVTEST_NOTIMPL(put_StatusBar, VARIANT_BOOL)
  KIVTEST_NOTIMPL(get_StatusText, BSTR*)
  KIVTEST_NOTIMPL(put_StatusText, BSTR)
  KIVTEST_NOTIMPL(get_ToolBar, int*)
  KIVTEST_NOTIMPL(put_ToolBar, int)
  KIVTEST_NOTIMPL(get_MenuBar, VARIANT_BOOL*)
  KIVTEST_NOTIMPL(put_MenuBar, VARIANT_BOOL)
  KIVTEST_NOTIMPL(get_FullScreen, VARIANT_BOOL*)
  KIVTEST_NOTIMPL(put_FullScreen, VARIANT_BOOL)
  KIVTEST_NOTIMPL(QueryStatusWB, OLECMDID, OLECMDF*)
  KIVTEST_NOTIMPL(ExecWB, OLECMDID, OLECMDEXECOPT, VARIANT*, VARIANT*)
  KIVTEST_NOTIMPL(ShowBrowserBar, VARIANT*, VARIANT*, VARIANT*)
  KIVTEST_NOTIMPL(get_ReadyState, READYSTATE*)
  KIVTEST_NOTIMPL(get_Offline, VARIANT_BOOL*)
  KIVTEST_NOTIMPL(put_Offline, VARIANT_BOOL)
  KIVTEST_NOTIMPL(get_Silent, VARIANT_BOOL*)
  KIVTEST_NOTIMPL(put_Silent, VARIANT_BOOL)
  KIVTEST_NOTIMPL(get_RegisterAsBrowser, VARIANT_BOOL*)
  KIVTEST_NOTIMPL(put_RegisterAsBrowser, VARIANT_BOOL)
  KIVTEST_NOTIMPL(get_RegisterAsDropTarget, VARIANT_BOOL*)
  KIVTEST_NOTIMPL(put_RegisterAsDropTarget, VARIANT_BOOL)
  KIVTEST_NOTIMPL(get_TheaterMode, VARIANT_BOOL*)
  KIVTEST_NOTIMPL(put_TheaterMode, VARIANT_BOOL)
  KIVTEST_NOTIMPL(get_AddressBar, VARIANT_BOOL*)
  KIVTEST_NOTIMPL(put_AddressBar, VARIANT_BOOL)
  KIVTEST_NOTIMPL(get_Resizable, VARIANT_BOOL*)
  KIVTEST_NOTIMPL(put_Resizable, VARIANT_BOOL)

  // IConnectionPointContainer
  KIVTEST_NOTIMPL(EnumConnectionPoints, IEnumConnectionPoints**)
  STDMETHOD(FindConnectionPoint)(REFIID iid, IConnectionPoint** out) override {
    *out = nullptr;
    // The browser is its own connection point, for this one event interface only. Find does not
    // answer IConnectionPoint, so this call is the way to reach it.
    if (!IsEqualIID(iid, DIID_DWebBrowserEvents2)) return CONNECT_E_NOCONNECTION;
    *out = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }

  // IConnectionPoint
  KIVTEST_NOTIMPL(GetConnectionInterface, IID*)
  KIVTEST_NOTIMPL(GetConnectionPointContainer, IConnectionPointContainer**)
  STDMETHOD(Advise)(IUnknown* unknown, DWORD* cookie) override {
    // Logged before the checks, so a refused attempt shows up as well.
    log.push_back(L"Advise");
    // The test of `sink` comes first, so a second listener is refused before QueryInterface could
    // overwrite the current one. On success QueryInterface has already counted the reference kept
    // here.
    if (sink || FAILED(unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&sink))))
      return E_FAIL;
    *cookie = 7;
    return S_OK;
  }
  using TestControl::Advise;
  // Also IOleObject's member of the same form, which the host never calls.
  STDMETHOD(Unadvise)(DWORD cookie) override {
    log.push_back(L"Unadvise(" + std::to_wstring(cookie) + L")");
    // Accepts only the cookie Advise gave out, and only while a sink is connected, so a repeated
    // call cannot release the sink twice.
    if (cookie != 7 || !sink) return CONNECT_E_NOCONNECTION;
    sink->Release();
    // From here on Fire returns E_FAIL, and a new sink may be advised.
    sink = nullptr;
    return S_OK;
  }
  KIVTEST_NOTIMPL(EnumConnections, IEnumConnections**)

 protected:
  void* Find(REFIID iid) override {
    // IWebBrowser2 extends the other three, so its pointer answers all of them. IUnknown is left
    // to the base control, which keeps one identity for the whole object.
    if (IsEqualIID(iid, IID_IWebBrowser2) || IsEqualIID(iid, IID_IWebBrowser) ||
        IsEqualIID(iid, IID_IWebBrowserApp) || IsEqualIID(iid, IID_IDispatch))
      return static_cast<IWebBrowser2*>(this);
    if (IsEqualIID(iid, IID_IConnectionPointContainer)) return static_cast<IConnectionPointContainer*>(this);
    return TestControl::Find(iid);
  }
};

}  // namespace kivtest
