// The ActiveX host fixed to the system's web browser control: navigation to resource names and
// addresses, the browser's events as notifications, and a bridge through which page script calls
// functions the application registers and the application calls page script.
#pragma once

#include "kivlib/core/KivArray.h"
#include "kivlib/core/KivString.h"
#include "kivlib/edit/ActiveXUI.h"

#include <exdisp.h>

namespace KivLib {

// What the web view sends. wParam of the browser events and lParam of a script call carry the
// event's DISPPARAMS.
constexpr UINT UINOTIFY_WEBBEFORENAVIGATE = 1200;
constexpr UINT UINOTIFY_WEBBEFORENAVIGATE2 = 1201;
constexpr UINT UINOTIFY_WEBDOCUMENTCOMPLETE = 1202;
constexpr UINT UINOTIFY_WEBCOMMANDSTATECHANGE = 1203;
constexpr UINT UINOTIFY_WEBNAVIGATEERROR = 1204;
constexpr UINT UINOTIFY_WEBNEWWINDOW3 = 1205;
// A page script called a registered name on the external object; wParam is its registered id.
constexpr UINT UINOTIFY_WEBSCRIPTCALL = 1210;

// Registered script names answer DISPIDs from this base up (base + id).
constexpr DISPID UIWEB_SCRIPT_DISPID_BASE = 100000;
constexpr DISPID UIWEB_SCRIPT_DISPID_LAST = 200000;

// A name page script may call on the external object and the id the application gave it.
struct tagSCRIPTNAMEID {
  wchar_t* name;
  BYTE id;
};

// A host function a page can call: whatever it is invoked with, the callback runs with the user
// data. Uses the standard calling convention, which 32-bit callers must match.
typedef void(STDMETHODCALLTYPE* JSFUNCTIONCALLBACK)(void* userData);

class JsFunction : public IDispatch {
 public:
  JsFunction(JSFUNCTIONCALLBACK callback, void* userData);
  JsFunction(const JsFunction&) = delete;
  JsFunction& operator=(const JsFunction&) = delete;

  STDMETHOD(QueryInterface)(REFIID iid, void** out) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD(GetTypeInfoCount)(UINT* count) override;
  STDMETHOD(GetTypeInfo)(UINT index, LCID locale, ITypeInfo** out) override;
  STDMETHOD(GetIDsOfNames)(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  STDMETHOD(Invoke)
  (DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
   UINT* argError) override;

 protected:
  virtual ~JsFunction() {}

  LONG m_lRef;
  JSFUNCTIONCALLBACK m_pCallback;
  void* m_pUserData;
};

class CHtmlViewUI : public CActiveXUI, public IDispatch {
 public:
  CHtmlViewUI();
  ~CHtmlViewUI() override;

  bool IsClassID(UINT id) const override { return id == UICLASSID_HTMLVIEW; }
  UINT GetClassID() const override { return UICLASSID_HTMLVIEW; }
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void DoInit() override;
  // A browser let go with ReleaseControl is created again by the next layout, and CreateControl
  // replaces a browser that exists: the view connects the new browser's events either way.
  void SetRect(const RECT& rect) override;
  using CActiveXUI::SetRect;
  bool CreateControl(const CLSID& clsid) override;
  using CActiveXUI::CreateControl;
  bool DoNotify(tagUINOTIFY& notify) override;
  // Draws nothing at all until the current page has completed.
  void DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  using CActiveXUI::DoPaint;

  // ---- virtual operations the web view adds, in slot order ----
  virtual void OnDocumentCompleted();
  // Stores a JsFunction running callback(userData) as the named property of the element that
  // the document's method returns for argument; false when nothing was stored.
  virtual bool AddJavaScriptCallFunction(const wchar_t* method, const wchar_t* argument,
                                         JSFUNCTIONCALLBACK callback, void* userData,
                                         const wchar_t* property);
  virtual bool DoCreateControl();
  using CActiveXUI::DoCreateControl;
  virtual void ReleaseControl();
  virtual HRESULT RegisterEventHandler(BOOL advise);
  virtual HRESULT OnCustomDispID(DISPID id, DISPPARAMS* params);

  // ---- the external object and event sink, one IUnknown with the host's QueryInterface ----
  // Gives the IDispatch part for IDispatch and IUnknown.
  STDMETHOD(QueryInterface)(REFIID iid, LPVOID* out) override;
  // Count references to the IDispatch part only; the control is never deleted through them.
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD(GetTypeInfoCount)(UINT* count) override;
  STDMETHOD(GetTypeInfo)(UINT index, LCID locale, ITypeInfo** out) override;
  // Registered names get base + id; any other name DISPID_UNKNOWN and the call DISP_E_UNKNOWNNAME.
  STDMETHOD(GetIDsOfNames)(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  STDMETHOD(Invoke)
  (DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
   UINT* argError) override;

  // ---- navigation; each does nothing without a text or a browser ----
  void Navigate2(const wchar_t* url);
  void NavigateUrl(const wchar_t* url);
  void NavigateHomePage();
  void Refresh();
  void GoBack();
  void GoForward();
  void SetHomePage(const wchar_t* url) { SetTextBuffer(&m_pstrHomePage, url); }
  const wchar_t* GetHomePage() const { return m_pstrHomePage; }
  void SetAutoNavigation(bool enable) { m_bAutoNavigation = enable; }
  bool IsAutoNavigation() const { return m_bAutoNavigation; }
  // The address a text navigates to: a text with a scheme ("letters://") or a drive letter as it
  // is, any other text as a resource name.
  CKivString GetNavigationAddress(const wchar_t* url) const;
  // Held by the view: callers take their own reference if they keep it.
  IWebBrowser2* GetWebBrowser2() const { return m_pWebBrowser; }
  IDispatch* GetHtmlWindow();

  // ---- the names page script may call ----
  // 0 when added; 1 for id 0, 2 without a name, -3 when the pair exists, -2 when the id belongs
  // to another name, -1 when the name (in any case) has another id.
  int RegisterFunctionNameId(const wchar_t* name, BYTE id);
  const tagSCRIPTNAMEID* GetFunctionNameIdAt(int index) const;
  void RemoveAllFunctionNameId();
  // The id of the name in any case; -1 when it is not registered.
  int GetIDFromRegisterNameIdArray(const wchar_t* name) const;

  // ---- calling page script; -1 or E_FAIL for a null object or a name it does not know ----
  static DISPID FindId(IDispatch* object, const wchar_t* name);
  static HRESULT InvokeMethod(IDispatch* object, const wchar_t* name, VARIANT* result, VARIANT* args,
                              int count);
  static HRESULT GetProperty(IDispatch* object, const wchar_t* name, VARIANT* result);
  static HRESULT SetProperty(IDispatch* object, const wchar_t* name, VARIANT* value);

  // ---- the events the view passes on to the application's handler ----
  void BeforeNavigate2(IDispatch* disp, VARIANT*& url, VARIANT*& flags, VARIANT*& targetFrame,
                       VARIANT*& postData, VARIANT*& headers, short*& cancel);
  void NavigateError(IDispatch* disp, VARIANT*& url, VARIANT*& frame, VARIANT*& status, short*& cancel);
  void NewWindow3(IDispatch** disp, short*& cancel, DWORD flags, wchar_t* context, wchar_t* url);
  void CommandStateChange(long command, short enable);

 protected:
  // Whether the page shown now was loaded from the local disk or the resources: only such pages
  // may call the application's functions.
  bool IsLocalPage() const;
  // The event's arguments, or null when the browser passed fewer than the event has.
  static VARIANTARG* EventArgs(DISPPARAMS* params, UINT count);

  bool m_bDocumentComplete;
  bool m_bAutoNavigation;
  LONG m_dwDispatchRef;
  DWORD m_dwCookie;
  wchar_t* m_pstrHomePage;
  IDispatch* m_pHtmlWindow;
  IWebBrowser2* m_pWebBrowser;
  CKivPtrArray m_aScriptNames;
};

}  // namespace KivLib
