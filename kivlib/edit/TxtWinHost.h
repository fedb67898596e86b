// The text host behind a rich-edit control: the object the window-less text services call back.
// It answers their questions (DC, client rectangle, default formats, property bits), turns their
// requests for scroll bars, caret, timers, capture and repaints into operations of the owning
// control and its paint manager, hands their notifications to the control, and composes their
// drawing onto a 32-bit memory DC with a colour-key alpha.
#pragma once

#include "kivlib/edit/TextServices.h"

#include <type_traits>

namespace KivLib {

class CMemDC;
class CRichEditUI;

// Bits of the host's flag word. Bits 0, 2 and 4 are never set.
enum UITXTHOST_FLAG : DWORD {
  UITXTHOST_WORDWRAP = 1u << 1,
  UITXTHOST_RICHTEXT = 1u << 3,
  UITXTHOST_INPLACEACTIVE = 1u << 5,
  UITXTHOST_TRANSPARENT = 1u << 6,
  UITXTHOST_TIMER = 1u << 7,
  UITXTHOST_CAPTURED = 1u << 8,
};

// What the host answers for the password mask while ES_PASSWORD is set: the edit box's dot.
constexpr wchar_t UITXTHOST_PASSWORDCHAR = 0x25CF;

// The services call ITextHost's methods, and are called through ITextServices, with thiscall
// on 32-bit x86 (only IUnknown's three are stdcall). GCC gives plain member functions thiscall
// there, so the methods below carry no STDMETHODCALLTYPE; the assertions after the class keep
// it so.
class CTxtWinHost : public ITextHost {
 public:
  CTxtWinHost();
  CTxtWinHost(const CTxtWinHost&) = delete;
  CTxtWinHost& operator=(const CTxtWinHost&) = delete;

  // Makes a host for owner; null when the text services could not be made. Only the style and
  // the window name of the creation parameters are read.
  static CTxtWinHost* CreateTextHost(CRichEditUI* owner, const CREATESTRUCTW* create);
  bool InitTextServices(CRichEditUI* owner, const CREATESTRUCTW* create);

  // ---- IUnknown ----
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // ---- ITextHost, in table order ----
  HDC TxGetDC() override;
  INT TxReleaseDC(HDC dc) override;
  BOOL TxShowScrollBar(INT bar, BOOL show) override;
  BOOL TxEnableScrollBar(INT bars, INT arrows) override;
  BOOL TxSetScrollRange(INT bar, LONG minPos, INT maxPos, BOOL redraw) override;
  BOOL TxSetScrollPos(INT bar, INT pos, BOOL redraw) override;
  void TxInvalidateRect(LPCRECT rect, BOOL mode) override;
  void TxViewChange(BOOL update) override;
  BOOL TxCreateCaret(HBITMAP bitmap, INT width, INT height) override;
  BOOL TxShowCaret(BOOL show) override;
  BOOL TxSetCaretPos(INT x, INT y) override;
  BOOL TxSetTimer(UINT id, UINT timeout) override;
  void TxKillTimer(UINT id) override;
  void TxScrollWindowEx(INT dx, INT dy, LPCRECT scroll, LPCRECT clip, HRGN update, LPRECT updateRect,
                        UINT flags) override;
  void TxSetCapture(BOOL capture) override;
  void TxSetFocus() override;
  void TxSetCursor(HCURSOR cursor, BOOL text) override;
  BOOL TxScreenToClient(LPPOINT point) override;
  BOOL TxClientToScreen(LPPOINT point) override;
  HRESULT TxActivate(LONG* oldState) override;
  HRESULT TxDeactivate(LONG newState) override;
  HRESULT TxGetClientRect(LPRECT rect) override;
  HRESULT TxGetViewInset(LPRECT rect) override;
  HRESULT TxGetCharFormat(const CHARFORMATW** format) override;
  HRESULT TxGetParaFormat(const PARAFORMAT** format) override;
  COLORREF TxGetSysColor(int index) override;
  HRESULT TxGetBackStyle(TXTBACKSTYLE* style) override;
  HRESULT TxGetMaxLength(DWORD* length) override;
  HRESULT TxGetScrollBars(DWORD* bars) override;
  HRESULT TxGetPasswordChar(TCHAR* ch) override;
  HRESULT TxGetAcceleratorPos(LONG* cp) override;
  HRESULT TxGetExtent(LPSIZEL extent) override;
  HRESULT OnTxCharFormatChange(const CHARFORMATW* format) override;
  HRESULT OnTxParaFormatChange(const PARAFORMAT* format) override;
  HRESULT TxGetPropertyBits(DWORD mask, DWORD* bits) override;
  HRESULT TxNotify(DWORD code, void* data) override;
  HIMC TxImmGetContext() override;
  void TxImmReleaseContext(HIMC context) override;
  HRESULT TxGetSelectionBarWidth(LONG* width) override;

  virtual ~CTxtWinHost();
  // Draws the services onto dc with per-pixel alpha; the arguments are TxDraw's.
  virtual HRESULT DrawToMemDC(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device, CMemDC* dc,
                              HDC targetInfo, LPCRECTL bounds, LPCRECTL windowBounds, LPRECT update,
                              BOOL(CALLBACK* proceed)(DWORD), DWORD proceedData, LONG viewId);

  // ---- what the owner sets ----
  void ApplyFont(HFONT font);
  void ApplyTextColor(DWORD argb);
  void SetViewRect(const RECT& rect);
  // Adds the height the text needs at width size.cx to size.cy.
  bool MeasureNaturalHeight(HDC dc, SIZE& size);
  bool UpdateCursorAt(POINT point);
  // Sets the in-place-active flag and activates the services; the flag is cleared again when
  // they refuse.
  bool ActivateInPlace();

  ITextServices* GetTextServices() const { return m_pServices; }
  DWORD GetStyle() const { return m_dwStyle; }
  void SetStyle(DWORD style) { m_dwStyle = style; }
  // Sets or clears style bits.
  void ChangeStyle(DWORD bits, bool on) { m_dwStyle = on ? (m_dwStyle | bits) : (m_dwStyle & ~bits); }
  bool IsFlag(DWORD flag) const { return (m_dwFlags & flag) != 0; }
  void SetFlag(DWORD flag, bool on) { m_dwFlags = on ? (m_dwFlags | flag) : (m_dwFlags & ~flag); }
  LONG GetMaxLength() const { return m_lMaxLength; }
  void SetMaxLength(LONG length) { m_lMaxLength = length; }
  RECT GetClientRect() const { return m_rcClient; }
  SIZEL GetExtent() const { return m_sizelExtent; }
  CHARFORMAT2W& GetDefaultCharFormat() { return m_charFormat; }
  PARAFORMAT2& GetDefaultParaFormat() { return m_paraFormat; }
  // Tells the services which properties changed.
  void PropertyChanged(DWORD mask, DWORD bits);

 private:
  HRESULT BuildDefaultCharFormat();
  void BuildDefaultParaFormat();
  // The paint manager's paint DC, null without one.
  HDC PaintDC() const;
  // lfHeight in pixels to twips at the paint DC's vertical resolution.
  LONG HeightToTwips(LONG height) const;
  static COLORREF ToTextColor(DWORD argb);

  CRichEditUI* m_pOwner = nullptr;
  ULONG m_cRef = 0;
  ITextServices* m_pServices = nullptr;
  DWORD m_dwStyle = ES_MULTILINE | ES_NOHIDESEL;
  DWORD m_dwFlags = 0;
  LONG m_lMaxLength = 32767;
  RECT m_rcClient = {};
  SIZEL m_sizelExtent = {};
  CHARFORMAT2W m_charFormat = {};
  PARAFORMAT2 m_paraFormat = {};
};

#if defined(__i386__)
// A stdcall ITextHost would run on 64-bit builds and crash on 32-bit ones, where the services pass
// `this` in ECX; the x86_64 tests cannot see it, so the 32-bit build checks it here.
static_assert(std::is_same_v<decltype(&CTxtWinHost::TxGetDC), HDC (__thiscall CTxtWinHost::*)()>,
              "ITextHost methods must be thiscall on 32-bit x86");
static_assert(
    std::is_same_v<decltype(&CTxtWinHost::TxNotify), HRESULT (__thiscall CTxtWinHost::*)(DWORD, void*)>,
    "ITextHost methods must be thiscall on 32-bit x86");
static_assert(std::is_same_v<decltype(&ITextServices::TxSendMessage),
                             HRESULT (__thiscall ITextServices::*)(UINT, WPARAM, LPARAM, LRESULT*)>,
              "ITextServices must be called with thiscall on 32-bit x86");
#endif

}  // namespace KivLib
