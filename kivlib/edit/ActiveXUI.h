// An ActiveX control placed in a layout: the host control, the hook through which an application
// hears browser-style events, and the names of the host's notification and timer.
#pragma once

#include "kivlib/control/ControlUI.h"

#include <ole2.h>
#include <olectl.h>
#include <ocidl.h>
#include <mshtmhst.h>

namespace KivLib {

class CActiveXCtrl;
class CMemDC;

// Sent by the host once the hosted control exists, before it is activated in place.
constexpr UINT UINOTIFY_ACTIVEXCREATED = 603;
// The paint-manager timer that drives throttled repaints.
constexpr UINT UIACTIVEX_REFRESH_TIMERID = 2;
// The repaint rate is capped at this many frames per second.
constexpr BYTE UIACTIVEX_MAX_REFRESH_RATE = 50;

// What an application overrides to hear the hosted browser. The library calls BeforeNavigate2,
// NavigateError, NewWindow3, ShowContextMenu and GetExternal; the other three are there for
// applications that wire them up themselves. Arguments passed by reference may be written through
// (setting the cancel flag, say).
class CActiveXEventHandler {
 public:
  CActiveXEventHandler() {}
  virtual ~CActiveXEventHandler() {}

  virtual void BeforeNavigate2(IDispatch*, VARIANT*&, VARIANT*&, VARIANT*&, VARIANT*&, VARIANT*&, short*&) {}
  virtual void NavigateError(IDispatch*, VARIANT*&, VARIANT*&, VARIANT*&, short*&) {}
  virtual void NavigateComplete2(IDispatch*, VARIANT*&) {}
  virtual void ProgressChange(long, long) {}
  virtual void NewWindow3(IDispatch**, short*&, DWORD, wchar_t*, wchar_t*) {}
  virtual void CommandStateChange(long, short) {}
  virtual HRESULT STDMETHODCALLTYPE ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) {
    return E_NOTIMPL;
  }
  virtual HRESULT STDMETHODCALLTYPE GetExternal(IDispatch**) { return E_NOTIMPL; }
};

class CActiveXUI : public CControlUI, public IUIMessageFilter {
  friend class CActiveXCtrl;
  friend class CActiveXWnd;

 public:
  CActiveXUI();
  ~CActiveXUI() override;

  // ---- overrides of the control base ----
  bool IsClassID(UINT id) const override { return id == UICLASSID_ACTIVEX; }
  UINT GetClassID() const override { return UICLASSID_ACTIVEX; }
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  void SetRect(const RECT& rect) override;
  using CControlUI::SetRect;
  void SetVisible(bool visible = true) override;
  void SetInternalVisible(bool visible = true) override;
  void Invalidate() override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void DoInit() override;
  void DoEvent(tagUIEVENT& event) override;
  void DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  void DoPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) override;

  // ---- virtual operations the host adds, in slot order ----
  virtual HWND GetHostWindow() const { return m_hwndHost; }
  virtual bool IsDelayCreate() const { return m_bDelayCreate; }
  virtual void SetDelayCreate(bool delay) { m_bDelayCreate = delay; }
  virtual bool IsEnableAlphaPaint() const { return m_bAlphaPaint; }
  virtual void EnableAlphaBack(bool enable) { m_bAlphaPaint = enable; }
  // A braced CLSID or a ProgID; false when the text names no class.
  virtual bool CreateControl(const wchar_t* clsid);
  // False for GUID_NULL only: whether the control could be made is not reported.
  virtual bool CreateControl(const CLSID& clsid);
  // E_POINTER for a null out, E_PENDING while no control exists.
  virtual HRESULT GetControl(const IID& iid, LPVOID* out);
  virtual CLSID GetCLSID() const { return m_clsid; }
  virtual void SetRefreshRate(BYTE rate);
  // What the site hands out as the page's external object; the generic host has none.
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, LPVOID* out);

  // ---- IUIMessageFilter: the window's input for a window-less control ----
  LRESULT MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

  // ---- the rest ----
  bool DoCreateControl(const CLSID& clsid);
  void ReleaseControl();
  bool SaveCLSID(const wchar_t* text);
  void DrawControlX(CMemDC* dc, const RECT& rect);
  BYTE GetRefreshRate() const { return m_byRefreshRate; }
  DWORD GetAlphaBackColor() const { return m_dwAlphaColor; }
  void SetAlphaBackColor(DWORD color) { m_dwAlphaColor = color; }
  DWORD GetAlphaBackMask() const { return m_dwAlphaMask; }
  void SetAlphaBackMask(DWORD mask) { m_dwAlphaMask = mask; }
  CActiveXEventHandler* GetEventHandler() const { return m_pEventHandler; }
  void SetEventHandler(CActiveXEventHandler* handler) { m_pEventHandler = handler; }

 protected:
  // The control rectangle as the in-place object sees it: at the origin of a child window for a
  // windowed control, in the paint manager's window otherwise.
  RECT GetObjectRect() const;
  // The off-screen DC sized to the control, made on first use.
  void SizeOffscreenDC();
  // Whether a throttled repaint is due now; records the tick when it is.
  bool IsRefreshDue();

  CLSID m_clsid;
  CLSID m_clsidRequested;
  bool m_bCreated;
  bool m_bDelayCreate;
  bool m_bAlphaPaint;
  DWORD m_dwAlphaMask;
  DWORD m_dwAlphaColor;
  BYTE m_byRefreshRate;
  DWORD m_dwRefreshInterval;
  DWORD m_dwLastRefresh;
  CMemDC* m_pOffscreenDC;
  IOleObject* m_pUnk;
  CActiveXCtrl* m_pControl;
  HWND m_hwndHost;
  CActiveXEventHandler* m_pEventHandler;
};

}  // namespace KivLib
