/*
 * Connects a windowless rich text engine (ITextServices) to the CRichEditUI control that owns it.
 * The engine's questions about rectangles, formats, styles and limits are answered from members
 * kept here, while its requests for carets, timers, scroll bars, focus and repainting go on to the
 * owner or its paint manager. CreateTextHost fills those members before it makes the services,
 * because the services may query the host while they are being made. Later changes follow the same
 * order: the member is stored first, then PropertyChanged tells the services to fetch it again.
 * DrawToMemDC lets the services draw on a separate surface, derives an alpha channel from a key
 * colour and blends the result onto the target.
 */
#include "kivlib/edit/TxtWinHost.h"

#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/core/KivFont.h"
#include "kivlib/core/SystemLibrary.h"
#include "kivlib/edit/RichEditUI.h"
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/MemDC.h"
#include "pixel/core/BitmapGdi.h"

#include <new>

namespace KivLib {

namespace {

using CREATETEXTSERVICES = HRESULT(WINAPI*)(IUnknown*, ITextHost*, IUnknown**);

// The key of an owner without a background colour: a near-white that text is never drawn in.
constexpr DWORD kDefaultKeyColor = 0xFFFEFEFE;
// Names the character format fields the services are to take from m_charFormat; a field filled in
// without its bit here is ignored.
constexpr DWORD kCharFormatMask =
    CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_OFFSET | CFM_CHARSET;
constexpr DWORD kParaFormatMask = 0x8001003F;
// Moving the client rectangle makes the services lay the text out for it again.
constexpr DWORD kViewChangeBit = TXTBIT_VIEWINSETCHANGE;

// A LOGFONT height is negative when it means character height, hence the minus sign: -16 pixels at
// 96 per inch give 240 twips, which is 12 points. The LL constant keeps the product in 64 bits.
LONG MulDivTwips(LONG pixels, int perInch) { return LONG(pixels * -1440LL / perInch); }

}  // namespace

// Returns a reference the caller must release, or null on any failure. The host must be ready to
// answer questions already, since the services can call it from inside create.
ITextServices* CreateWindowlessTextServices(ITextHost* host) {
  // The library stays loaded, because the code of the returned object lives in it.
  HMODULE library = LoadSystemLibrary(L"msftedit.dll");
  if (!library) return nullptr;
  auto create = reinterpret_cast<CREATETEXTSERVICES>(
      reinterpret_cast<void*>(::GetProcAddress(library, "CreateTextServices")));
  if (!create) return nullptr;
  IUnknown* unknown = nullptr;
  if (FAILED(create(nullptr, host, &unknown)) || !unknown) return nullptr;
  ITextServices* services = nullptr;
  HRESULT hr = unknown->QueryInterface(kIidTextServices, reinterpret_cast<void**>(&services));
  // If the services do not know the IID compiled in here, the one the library itself exports is
  // tried.
  if (FAILED(hr) || !services) {
    services = nullptr;
    const IID* exported =
        reinterpret_cast<const IID*>(reinterpret_cast<void*>(::GetProcAddress(library, "IID_ITextServices")));
    if (exported) hr = unknown->QueryInterface(*exported, reinterpret_cast<void**>(&services));
    if (FAILED(hr)) services = nullptr;
  }
  // The interface obtained above holds its own reference, so this first one is given back whether
  // or not the query succeeded.
  unknown->Release();
  return services;
}

// Asks the given DC, then the screen, and finally settles for 96. The result is thus positive in
// every case, which the callers need because they divide by it.
int TextPixelsPerInch(HDC dc, int index) {
  int perInch = dc ? ::GetDeviceCaps(dc, index) : 0;
  if (perInch <= 0) {
    HDC screen = ::GetDC(nullptr);
    perInch = screen ? ::GetDeviceCaps(screen, index) : 0;
    if (screen) ::ReleaseDC(nullptr, screen);
  }
  return perInch > 0 ? perInch : 96;
}

CTxtWinHost::CTxtWinHost() = default;

// The services are deactivated while the host's members still exist to answer them, and only then
// released. The pointer is null when initialisation failed before they were made.
CTxtWinHost::~CTxtWinHost() {
  if (m_pServices) {
    m_pServices->OnTxInPlaceDeactivate();
    m_pServices->Release();
  }
}

// The caller receives the host with the single reference set in InitTextServices. On failure the
// host is deleted directly, and its destructor releases services that were already made.
CTxtWinHost* CTxtWinHost::CreateTextHost(CRichEditUI* owner, const CREATESTRUCTW* create) {
  CTxtWinHost* host = new (std::nothrow) CTxtWinHost;
  if (!host) return nullptr;
  if (!host->InitTextServices(owner, create)) {
    delete host;
    return nullptr;
  }
  return host;
}

bool CTxtWinHost::InitTextServices(CRichEditUI* owner, const CREATESTRUCTW* create) {
  // The owner comes first because the format, the limit and the paint DC below are read through
  // it.
  m_pOwner = owner;
  m_cRef = 1;
  if (BuildDefaultCharFormat() != S_OK) return false;
  BuildDefaultParaFormat();
  // These are the styles of a host made without a CREATESTRUCT; when one is given, its style
  // replaces them entirely.
  m_dwStyle = ES_MULTILINE | ES_NOHIDESEL;
  SetFlag(UITXTHOST_RICHTEXT, owner && owner->IsRich());
  m_lMaxLength = owner ? owner->GetLimitText() : 32767;
  if (create) {
    m_dwStyle = DWORD(create->style);
    // Text wraps at the view's width only if the given style has no horizontal scrolling of either
    // kind. Without a CREATESTRUCT the flag is not touched here.
    if (!(m_dwStyle & (ES_AUTOHSCROLL | WS_HSCROLL))) SetFlag(UITXTHOST_WORDWRAP, true);
  }
  // With both bits set, centring wins over right alignment.
  if (m_dwStyle & ES_CENTER)
    m_paraFormat.wAlignment = PFA_CENTER;
  else if (m_dwStyle & ES_RIGHT)
    m_paraFormat.wAlignment = PFA_RIGHT;
  SetFlag(UITXTHOST_INPLACEACTIVE, true);
  // The owner always draws the services over its own background. Some services read the back
  // style only while they are being made, so it is transparent from the start.
  SetFlag(UITXTHOST_TRANSPARENT, true);
  // All that the services may ask for has to be set above this line.
  m_pServices = CreateWindowlessTextServices(this);
  if (!m_pServices) return false;
  // Returning false makes CreateTextHost discard the whole host, services included; a null name
  // just starts with no text.
  if (create && create->lpszName && FAILED(m_pServices->TxSetText(create->lpszName))) return false;
  return true;
}

// Null without an owner or while the owner has no paint manager; TextPixelsPerInch then measures
// the screen.
HDC CTxtWinHost::PaintDC() const {
  CPaintManager* manager = m_pOwner ? m_pOwner->GetPaintManager() : nullptr;
  return manager ? manager->GetPaintDC() : nullptr;
}

LONG CTxtWinHost::HeightToTwips(LONG height) const {
  return MulDivTwips(height, TextPixelsPerInch(PaintDC(), LOGPIXELSY));
}

// Drops the alpha byte and swaps the order of the channels: 0xFF336699 becomes RGB(0x33, 0x66,
// 0x99), stored as 0x00996633.
COLORREF CTxtWinHost::ToTextColor(DWORD argb) {
  // The services read COLORREF 0 as "automatic"; black is asked for as the nearest other value.
  if (argb == 0 || argb == 0xFF000000) return RGB(1, 1, 1);
  return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

// Derives the default format from the owner's font, or from the stock GUI font when the owner has
// none. It fails only if no font can be read, and then InitTextServices gives up before any
// services exist.
HRESULT CTxtWinHost::BuildDefaultCharFormat() {
  m_charFormat = CHARFORMAT2W();
  m_charFormat.cbSize = sizeof(CHARFORMAT2W);
  LOGFONTW font = {};
  CKivFont* kivFont = m_pOwner ? m_pOwner->GetFont() : nullptr;
  HFONT handle = kivFont ? kivFont->GetHFONT(PaintDC()) : nullptr;
  if (!handle) handle = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  if (!handle || ::GetObjectW(handle, sizeof(font), &font) == 0) return E_FAIL;
  m_charFormat.crTextColor = ToTextColor(m_pOwner ? m_pOwner->GetTextColor() : 0);
  m_charFormat.dwMask = kCharFormatMask;
  m_charFormat.yOffset = 0;
  m_charFormat.yHeight = HeightToTwips(font.lfHeight);
  // FW_BOLD is 700, so a semibold weight of 600 counts as normal.
  if (font.lfWeight >= FW_BOLD) m_charFormat.dwEffects |= CFE_BOLD;
  if (font.lfItalic) m_charFormat.dwEffects |= CFE_ITALIC;
  if (font.lfUnderline) m_charFormat.dwEffects |= CFE_UNDERLINE;
  m_charFormat.bCharSet = font.lfCharSet;
  m_charFormat.bPitchAndFamily = font.lfPitchAndFamily;
  ::lstrcpynW(m_charFormat.szFaceName, font.lfFaceName, LF_FACESIZE);
  return S_OK;
}

void CTxtWinHost::BuildDefaultParaFormat() {
  m_paraFormat = PARAFORMAT2();
  m_paraFormat.cbSize = sizeof(PARAFORMAT2);
  m_paraFormat.dwMask = kParaFormatMask;
  m_paraFormat.wAlignment = PFA_LEFT;
  // A single default tab stop at 720 twips, half an inch.
  m_paraFormat.cTabCount = 1;
  m_paraFormat.rgxTabs[0] = 720;
}

// Does nothing until the services exist; they read the current values from the host when they are
// made.
void CTxtWinHost::PropertyChanged(DWORD mask, DWORD bits) {
  if (m_pServices) m_pServices->OnTxPropertyBitsChange(mask, bits);
}

// The flag is up before the call, so that the host already counts as active if the services call
// back, and it is taken down again when they refuse. UpdateCursorAt depends on it.
bool CTxtWinHost::ActivateInPlace() {
  if (!m_pServices) return false;
  SetFlag(UITXTHOST_INPLACEACTIVE, true);
  if (FAILED(m_pServices->OnTxInPlaceActivate(nullptr))) {
    SetFlag(UITXTHOST_INPLACEACTIVE, false);
    return false;
  }
  return true;
}

// ---- IUnknown ----

HRESULT STDMETHODCALLTYPE CTxtWinHost::QueryInterface(REFIID riid, void** object) {
  // A successful query hands out a counted reference; a failed one sets the result to null, as COM
  // requires.
  if (!object) return E_POINTER;
  if (riid == IID_IUnknown || riid == kIidTextHost) {
    *object = static_cast<ITextHost*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// A plain counter without interlocking, so references must be taken and released on one thread.
ULONG STDMETHODCALLTYPE CTxtWinHost::AddRef() { return ++m_cRef; }

ULONG STDMETHODCALLTYPE CTxtWinHost::Release() {
  // The count is copied first because the member is gone after delete.
  const ULONG count = --m_cRef;
  if (count == 0) delete this;
  return count;
}

// ---- ITextHost ----

HDC CTxtWinHost::TxGetDC() { return PaintDC(); }

// The DC belongs to the paint manager, so nothing is released; 1 reports success.
INT CTxtWinHost::TxReleaseDC(HDC) { return 1; }

// SB_BOTH addresses the two bars in one call, and either of them may be missing.
BOOL CTxtWinHost::TxShowScrollBar(INT bar, BOOL show) {
  if (!m_pOwner) return TRUE;
  CScrollBarUI* vertical = m_pOwner->GetVertScrollBar();
  CScrollBarUI* horizontal = m_pOwner->GetHorzScrollBar();
  const bool visible = show == 1;
  if ((bar == SB_VERT || bar == SB_BOTH) && vertical) vertical->SetVisible(visible);
  if ((bar == SB_HORZ || bar == SB_BOTH) && horizontal) horizontal->SetVisible(visible);
  return TRUE;
}

// A bar the owner has not enabled is enabled first, whatever the request; arrows then decides only
// whether it shows, and just ESB_DISABLE_BOTH hides it.
BOOL CTxtWinHost::TxEnableScrollBar(INT bars, INT arrows) {
  if (!m_pOwner) return TRUE;
  const bool show = arrows != ESB_DISABLE_BOTH;
  bool changed = false;
  if (bars == SB_VERT) {
    if (!m_pOwner->IsVertScrollBarEnabled()) {
      m_pOwner->SetVertScrollBarEnable(true);
      changed = true;
    }
    CScrollBarUI* bar = m_pOwner->GetVertScrollBar();
    if (bar && bar->IsScrollBarShow() != show) {
      bar->SetVisible(show);
      changed = true;
    }
  } else if (bars == SB_HORZ) {
    if (!m_pOwner->IsHorzScrollBarEnabled()) {
      m_pOwner->SetHorzScrollBarEnable(true);
      changed = true;
    }
    CScrollBarUI* bar = m_pOwner->GetHorzScrollBar();
    if (bar && bar->IsVisible() != show) {
      bar->SetVisible(show);
      changed = true;
    }
  } else if (bars == SB_BOTH) {
    if (!m_pOwner->IsVertScrollBarEnabled()) {
      m_pOwner->SetVertScrollBarEnable(true);
      changed = true;
    }
    if (!m_pOwner->IsHorzScrollBarEnabled()) {
      m_pOwner->SetHorzScrollBarEnable(true);
      changed = true;
    }
    for (CScrollBarUI* bar : {m_pOwner->GetVertScrollBar(), m_pOwner->GetHorzScrollBar()}) {
      if (bar && bar->IsVisible() != show) {
        bar->SetVisible(show);
        changed = true;
      }
    }
  }
  // The layout is redone once, after both bars are settled, and only if something really changed,
  // so a repeated request costs no relayout.
  if (changed) {
    m_pOwner->UpdateControlPos(false);
    m_pOwner->Invalidate();
  }
  return TRUE;
}

// The bar's range is the distance the view can travel, not the length of the content. With
// positions 0 to 500 and a view 200 high the range is 300; content of 180 gives -20, so everything
// fits and the bar is hidden.
BOOL CTxtWinHost::TxSetScrollRange(INT bar, LONG minPos, INT maxPos, BOOL) {
  if (!m_pOwner || (bar != SB_VERT && bar != SB_HORZ)) return TRUE;
  CScrollBarUI* scroll = bar == SB_VERT ? m_pOwner->GetVertScrollBar() : m_pOwner->GetHorzScrollBar();
  const LONG page = bar == SB_VERT ? m_rcClient.bottom - m_rcClient.top : m_rcClient.right - m_rcClient.left;
  const LONG range = LONG(maxPos) - minPos - page;
  if (!scroll) return TRUE;
  if (range <= 0) {
    scroll->SetVisible(false);
  } else {
    scroll->SetVisible(true);
    scroll->SetScrollRange(int(range));
  }
  return TRUE;
}

BOOL CTxtWinHost::TxSetScrollPos(INT bar, INT pos, BOOL) {
  if (!m_pOwner || (bar != SB_VERT && bar != SB_HORZ)) return TRUE;
  CScrollBarUI* scroll = bar == SB_VERT ? m_pOwner->GetVertScrollBar() : m_pOwner->GetHorzScrollBar();
  if (!scroll) return TRUE;
  const int before = scroll->GetScrollPos();
  // Repaints the bar only when its position moved.
  if (scroll->SetScrollPos(pos) != before) scroll->Invalidate();
  return TRUE;
}

void CTxtWinHost::TxInvalidateRect(LPCRECT rect, BOOL) {
  if (rect && m_pOwner) m_pOwner->InvalidateRect(*rect);
}

void CTxtWinHost::TxViewChange(BOOL) {
  if (m_pOwner) m_pOwner->OnTxViewChanged();
}

// The bitmap is not passed on, so the owner gets just the size of the caret.
BOOL CTxtWinHost::TxCreateCaret(HBITMAP, INT width, INT height) {
  return m_pOwner && m_pOwner->CreateEditCaret(nullptr, width, height);
}

BOOL CTxtWinHost::TxShowCaret(BOOL show) {
  if (!m_pOwner) return FALSE;
  return show ? m_pOwner->ShowEditCaret() : m_pOwner->HideEditCaret();
}

BOOL CTxtWinHost::TxSetCaretPos(INT x, INT y) { return m_pOwner && m_pOwner->SetEditCaretPos(x, y); }

BOOL CTxtWinHost::TxSetTimer(UINT id, UINT timeout) {
  SetFlag(UITXTHOST_TIMER, true);
  CPaintManager* manager = m_pOwner ? m_pOwner->GetPaintManager() : nullptr;
  // The timer is registered for the owner under the services' own id; TxKillTimer has to name the
  // same pair to stop it.
  return manager && manager->SetTimer(m_pOwner, id, timeout);
}

void CTxtWinHost::TxKillTimer(UINT id) {
  if (CPaintManager* manager = m_pOwner ? m_pOwner->GetPaintManager() : nullptr)
    manager->KillTimer(m_pOwner, id, false);
  SetFlag(UITXTHOST_TIMER, false);
}

void CTxtWinHost::TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT) {}

void CTxtWinHost::TxSetCapture(BOOL capture) {
  if (CPaintManager* manager = m_pOwner ? m_pOwner->GetPaintManager() : nullptr) {
    if (capture)
      manager->SetCapture();
    else
      manager->ReleaseCapture();
  }
  SetFlag(UITXTHOST_CAPTURED, capture != 0);
}

void CTxtWinHost::TxSetFocus() {
  if (m_pOwner) m_pOwner->SetFocus();
}

void CTxtWinHost::TxSetCursor(HCURSOR cursor, BOOL) { ::SetCursor(cursor); }

// Client coordinates here are those of the paint window, as in m_rcClient, so the owner's own
// position is not subtracted.
BOOL CTxtWinHost::TxScreenToClient(LPPOINT point) {
  CPaintManager* manager = m_pOwner ? m_pOwner->GetPaintManager() : nullptr;
  return ::ScreenToClient(manager ? manager->GetPaintWindow() : nullptr, point);
}

BOOL CTxtWinHost::TxClientToScreen(LPPOINT point) {
  CPaintManager* manager = m_pOwner ? m_pOwner->GetPaintManager() : nullptr;
  return ::ClientToScreen(manager ? manager->GetPaintWindow() : nullptr, point);
}

HRESULT CTxtWinHost::TxActivate(LONG*) { return S_OK; }

HRESULT CTxtWinHost::TxDeactivate(LONG) { return S_OK; }

HRESULT CTxtWinHost::TxGetClientRect(LPRECT rect) {
  if (rect) *rect = m_rcClient;
  return S_OK;
}

// Without an inset the text uses the client rectangle right up to its edges.
HRESULT CTxtWinHost::TxGetViewInset(LPRECT rect) {
  if (rect) *rect = RECT();
  return S_OK;
}

// Hands out a pointer to the member, which lives as long as the host. The cast is possible because
// CHARFORMAT2W starts with the fields of CHARFORMATW, and cbSize tells the services that the
// larger structure is meant.
HRESULT CTxtWinHost::TxGetCharFormat(const CHARFORMATW** format) {
  if (format) *format = reinterpret_cast<const CHARFORMATW*>(&m_charFormat);
  return S_OK;
}

HRESULT CTxtWinHost::TxGetParaFormat(const PARAFORMAT** format) {
  if (format) *format = &m_paraFormat;
  return S_OK;
}

COLORREF CTxtWinHost::TxGetSysColor(int index) { return ::GetSysColor(index); }

HRESULT CTxtWinHost::TxGetBackStyle(TXTBACKSTYLE* style) {
  if (style) *style = IsFlag(UITXTHOST_TRANSPARENT) ? TXTBACK_TRANSPARENT : TXTBACK_OPAQUE;
  return S_OK;
}

HRESULT CTxtWinHost::TxGetMaxLength(DWORD* length) {
  if (length) *length = DWORD(m_lMaxLength);
  return S_OK;
}

// Passes on only the scrolling bits of the style; the services take these as a request for bars
// and automatic scrolling.
HRESULT CTxtWinHost::TxGetScrollBars(DWORD* bars) {
  if (bars)
    *bars = m_dwStyle & (WS_VSCROLL | WS_HSCROLL | ES_DISABLENOSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL);
  return S_OK;
}

// The services take the character 0 as "no mask" and would show a password in clear.
HRESULT CTxtWinHost::TxGetPasswordChar(TCHAR* ch) {
  if (ch) *ch = (m_dwStyle & ES_PASSWORD) ? UITXTHOST_PASSWORDCHAR : 0;
  return S_OK;
}

HRESULT CTxtWinHost::TxGetAcceleratorPos(LONG* cp) {
  // -1 means that the text has no accelerator character.
  if (cp) *cp = -1;
  return S_OK;
}

HRESULT CTxtWinHost::TxGetExtent(LPSIZEL extent) {
  // In units of 0.01 mm, worked out by SetViewRect.
  if (extent) *extent = m_sizelExtent;
  return S_OK;
}

HRESULT CTxtWinHost::OnTxCharFormatChange(const CHARFORMATW*) { return S_OK; }

HRESULT CTxtWinHost::OnTxParaFormatChange(const PARAFORMAT*) { return S_OK; }

// Translates the edit control styles and the host's flags into property bits, then returns only
// those asked for in mask. ES_NOHIDESEL works in reverse: its absence sets TXTBIT_HIDESELECTION.
HRESULT CTxtWinHost::TxGetPropertyBits(DWORD mask, DWORD* bits) {
  DWORD own = 0;
  if (IsFlag(UITXTHOST_RICHTEXT)) own |= TXTBIT_RICHTEXT;
  if (m_dwStyle & ES_MULTILINE) own |= TXTBIT_MULTILINE;
  if (m_dwStyle & ES_READONLY) own |= TXTBIT_READONLY;
  if (m_dwStyle & ES_PASSWORD) own |= TXTBIT_USEPASSWORD;
  if (!(m_dwStyle & ES_NOHIDESEL)) own |= TXTBIT_HIDESELECTION;
  if (IsFlag(UITXTHOST_WORDWRAP)) own |= TXTBIT_WORDWRAP;
  if (bits) *bits = mask & own;
  return S_OK;
}

HRESULT CTxtWinHost::TxNotify(DWORD code, void* data) {
  // The requested right and bottom are taken as a width and height from the current top left
  // corner: a view at 20,30 and a request of 200 by 80 give 20,30 to 220,110. The view is changed
  // before the owner is notified, so the owner sees the new size.
  if (code == EN_REQUESTRESIZE && data) {
    const REQRESIZE* request = static_cast<const REQRESIZE*>(data);
    RECT view = m_rcClient;
    view.right = view.left + request->rc.right;
    view.bottom = view.top + request->rc.bottom;
    SetViewRect(view);
  }
  if (m_pOwner) m_pOwner->OnTxNotify(code, data);
  return S_OK;
}

HIMC CTxtWinHost::TxImmGetContext() { return nullptr; }

void CTxtWinHost::TxImmReleaseContext(HIMC) {}

HRESULT CTxtWinHost::TxGetSelectionBarWidth(LONG* width) {
  if (width) *width = 0;
  return S_OK;
}

// ---- what the owner sets ----

void CTxtWinHost::ApplyFont(HFONT font) {
  // A null font, or one GDI cannot describe, leaves the current format unchanged and the services
  // uninformed.
  if (!font) return;
  LOGFONTW logFont = {};
  if (::GetObjectW(font, sizeof(logFont), &logFont) == 0) return;
  m_charFormat.yHeight = HeightToTwips(logFont.lfHeight);
  if (logFont.lfWeight >= FW_BOLD) m_charFormat.dwEffects |= CFE_BOLD;
  if (logFont.lfItalic) m_charFormat.dwEffects |= CFE_ITALIC;
  if (logFont.lfUnderline) m_charFormat.dwEffects |= CFE_UNDERLINE;
  m_charFormat.bCharSet = logFont.lfCharSet;
  m_charFormat.bPitchAndFamily = logFont.lfPitchAndFamily;
  ::lstrcpynW(m_charFormat.szFaceName, logFont.lfFaceName, LF_FACESIZE);
  // The services now fetch the format again through TxGetCharFormat, so it has to be complete
  // before this call.
  PropertyChanged(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
}

void CTxtWinHost::ApplyTextColor(DWORD argb) {
  m_charFormat.crTextColor = ToTextColor(argb);
  PropertyChanged(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
}

// Stores the rectangle in pixels and its size in units of 0.01 mm, 2540 to the inch: 192 pixels at
// 96 per inch become 5080. Both must be in place before PropertyChanged, because the services may
// ask for them at once.
void CTxtWinHost::SetViewRect(const RECT& rect) {
  m_rcClient = rect;
  HDC dc = PaintDC();
  m_sizelExtent.cx = ::MulDiv(rect.right - rect.left, 2540, TextPixelsPerInch(dc, LOGPIXELSX));
  m_sizelExtent.cy = ::MulDiv(rect.bottom - rect.top, 2540, TextPixelsPerInch(dc, LOGPIXELSY));
  PropertyChanged(kViewChangeBit, kViewChangeBit);
}

// size.cx is the width to lay the text out in and is not changed. The measured height is added to
// size.cy, so what the caller put there, such as padding, is kept. The result is true even if
// nothing could be measured.
bool CTxtWinHost::MeasureNaturalHeight(HDC dc, SIZE& size) {
  if (!m_pServices) return true;
  const SIZEL extent = {-1, -1};
  LONG width = size.cx;
  LONG height = 0;
  if (SUCCEEDED(m_pServices->TxGetNaturalSize(DVASPECT_CONTENT, dc, nullptr, nullptr, TXTNS_FITTOCONTENT,
                                              &extent, &width, &height)))
    size.cy += height;
  return true;
}

bool CTxtWinHost::UpdateCursorAt(POINT point) {
  if (!::PtInRect(&m_rcClient, point) || !m_pServices) return false;
  // Services that are active in place take the rectangle from TxGetClientRect, so null is passed;
  // inactive ones must be given it.
  const RECT* client = IsFlag(UITXTHOST_INPLACEACTIVE) ? nullptr : &m_rcClient;
  m_pServices->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr, PaintDC(), nullptr, client, point.x,
                             point.y);
  return true;
}

// Draws the services on a surface of the size of bounds, turns the key colour into transparency
// and blends the update area onto dc. GDI text carries no usable alpha, which is why it cannot
// simply be drawn on the target. If a step before the blend fails, dc is left as it was.
HRESULT CTxtWinHost::DrawToMemDC(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device,
                                 CMemDC* dc, HDC targetInfo, LPCRECTL bounds, LPCRECTL windowBounds,
                                 LPRECT update, BOOL(CALLBACK*)(DWORD), DWORD proceedData, LONG) {
  if (!m_pServices || !dc || !bounds || !update) return E_INVALIDARG;
  const int width = bounds->right - bounds->left;
  const int height = bounds->bottom - bounds->top;
  if (width <= 0 || height <= 0) return E_INVALIDARG;
  CMemDC surface;
  if (!surface.Create(*dc, UINT(width), UINT(height)) || !surface.GetBitmap()) return E_OUTOFMEMORY;
  const DWORD ownerBack = m_pOwner ? m_pOwner->GetBkColor() : 0;
  // The owner's background serves as key where there is one, so the smoothed edges of the letters
  // are mixed towards the colour they will stand on.
  const DWORD key = ownerBack ? ownerBack : kDefaultKeyColor;
  surface.GetBitmap()->DoColorOr(key);
  const RECTL local = {0, 0, width, height};
  // The surface starts at 0,0, so the update area is moved by the origin of bounds: with bounds at
  // 40,20, an update of 50,25 to 90,45 becomes 10,5 to 50,25.
  RECT localUpdate = *update;
  ::OffsetRect(&localUpdate, -bounds->left, -bounds->top);
  const HRESULT hr = m_pServices->TxDraw(aspect, index, aspectInfo, device, surface, targetInfo, &local,
                                         windowBounds, &localUpdate, nullptr, proceedData, 0);
  if (hr != S_OK) return hr;
  ::GdiFlush();
  // The pixels may be read only after the flush above, since GDI can hold drawing calls back in a
  // batch.
  DWORD* pixels = reinterpret_cast<DWORD*>(surface.GetBits());
  if (!pixels) return hr;
  for (size_t i = 0, count = size_t(width) * size_t(height); i < count; ++i) {
    // A pixel still equal to the key was not drawn on and becomes fully transparent. GDI leaves
    // the alpha byte at zero where it draws, so such pixels are made opaque: 0x00336699 turns into
    // 0xFF336699. Pixels that already have an alpha keep it.
    if (pixels[i] == key)
      pixels[i] = 0;
    else if ((pixels[i] >> 24) == 0)
      pixels[i] |= 0xFF000000;
  }
  const int cx = update->right - update->left;
  const int cy = update->bottom - update->top;
  if (cx <= 0 || cy <= 0) return hr;
  // The constant alpha of 255 adds no fading; only the alpha of each pixel counts, with colours
  // taken as already multiplied by it.
  const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  if (IPIX_ALPHABLEND alphaBlend = BindAlphaBlend()) {
    alphaBlend(*dc, update->left, update->top, cx, cy, surface, localUpdate.left, localUpdate.top, cx, cy,
               blend);
    return hr;
  }
  // Without msimg32 the same source-over blend runs on the two surfaces' pixels directly.
  DWORD* target = reinterpret_cast<DWORD*>(dc->GetBits());
  if (!target) return hr;
  const int targetWidth = int(dc->GetWidth());
  const int targetHeight = int(dc->GetHeight());
  for (int y = 0; y < cy; ++y) {
    const int ty = update->top + y;
    const int sy = localUpdate.top + y;
    // Unlike AlphaBlend, direct access has no clipping, so each row and column is checked against
    // both surfaces.
    if (ty < 0 || ty >= targetHeight || sy < 0 || sy >= height) continue;
    for (int x = 0; x < cx; ++x) {
      const int tx = update->left + x;
      const int sx = localUpdate.left + x;
      if (tx < 0 || tx >= targetWidth || sx < 0 || sx >= width) continue;
      const DWORD source = pixels[size_t(sy) * size_t(width) + size_t(sx)];
      DWORD& dest = target[size_t(ty) * size_t(targetWidth) + size_t(tx)];
      // The share of the target that stays visible: 0 under an opaque pixel, 255 under a
      // transparent one, which leaves the target unchanged.
      const DWORD keep = 255 - (source >> 24);
      DWORD out = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        // Adding 127 rounds the division to the nearest value. With a source alpha of 128, keep is
        // 127; a source channel of 64 over 200 gives 64 + (25400 + 127) / 255 = 164. The limit of
        // 255 stops a sum that is too large from spilling into the next channel.
        const DWORD channel = ((source >> shift) & 0xFF) + (((dest >> shift) & 0xFF) * keep + 127) / 255;
        out |= (channel > 255 ? 255 : channel) << shift;
      }
      dest = out;
    }
  }
  return hr;
}

}  // namespace KivLib
