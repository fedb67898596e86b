// The rich edit as a control: identity, attributes and settings, initialisation, the message
// filter that feeds the services, events, the drawn caret, the text view, painting and scrolling.
#include "kivlib/edit/RichEditUI.h"

#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/core/ControlClassIds.h"
#include "kivlib/core/KivFont.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/edit/TxtWinHost.h"
#include "kivlib/window/CaretUI.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/window/RenderClip.h"

#include <imm.h>

#include <new>

namespace KivLib {

namespace {

bool IsMouseMessage(UINT message) { return message >= WM_MOUSEFIRST && message <= 0x20D; }

// The casts to short keep the sign, so a point left of or above the client area stays negative
// during a drag: a low word of 0xFFF6 gives -10, where a plain LOWORD would give 65526.
POINT PointOf(LPARAM lParam) { return {short(LOWORD(lParam)), short(HIWORD(lParam))}; }

}  // namespace

CRichEditUI::CRichEditUI() {
  m_byType = 0;
  m_bFocusEnsureVisible = false;
  // UpdateTextViewRect takes the margin off each side of the item, so by default the text starts
  // one unit inside the control's edge.
  m_rcMargin = {1, 1, 1, 1};
}

CRichEditUI::~CRichEditUI() {
  // DoInit adds the message filter only once a host exists, so the filter is removed under the
  // same condition.
  if (m_pHost) {
    m_pHost->Release();
    m_pHost = nullptr;
    if (m_pManager) m_pManager->RemoveMessageFilter(this);
  }
  // The caret belongs to the window and outlives this control, so it must drop its owner pointer
  // before that pointer dangles.
  if (m_pManager)
    if (CCaretUI* caret = m_pManager->GetCaretUI()) caret->ForgetOwner(this);
  delete[] m_pstrLinkText;
  m_pstrLinkText = nullptr;
}

bool CRichEditUI::IsClassID(UINT id) const { return id == UICLASSID_RICHEDIT; }

UINT CRichEditUI::GetClassID() const { return UICLASSID_RICHEDIT; }

// Level 0 is this class, and each higher level is passed up one step: GetClass(1) becomes
// CPanelUI::GetClass(0).
const wchar_t* CRichEditUI::GetClass(int level) const {
  return level == 0 ? L"RichEdit" : CPanelUI::GetClass(level - 1);
}

LPVOID CRichEditUI::GetInterface(const wchar_t* name) {
  if (name && ::wcscmp(name, L"RichEdit") == 0) return this;
  // The cast matters because the result is an untyped pointer: with several base classes the
  // ITextEntryUI part lies at a different address from the control itself, and the caller cannot
  // adjust it afterwards.
  if (name && ::wcscmp(name, L"ITextEntry") == 0) return static_cast<ITextEntryUI*>(this);
  return CPanelUI::GetInterface(name);
}

UINT CRichEditUI::GetFlags() const {
  // An enabled control reports exactly these two flags; a disabled one takes CControlUI's answer
  // and skips the panel's.
  return IsEnabled() ? (UIFLAG_TABSTOP | UIFLAG_SETCURSOR) : CControlUI::GetFlags();
}

// ---- settings ----

void CRichEditUI::HostPropertyChanged(DWORD mask, DWORD bits) {
  if (m_pHost) m_pHost->PropertyChanged(mask, bits);
}

// The control's own style changes even without a host. That is how a setting made before DoInit
// survives, since DoInit creates the host from m_dwStyle.
void CRichEditUI::ChangeStyleAndHost(DWORD style, DWORD property, bool on) {
  ChangeStyle(style, on);
  if (!m_pHost) return;
  m_pHost->ChangeStyle(style, on);
  HostPropertyChanged(property, on ? property : 0);
}

// m_bRich is also read by SetScrollPos and LineDown, which correct the vertical bar in plain-text
// mode only.
void CRichEditUI::SetRich(bool rich) {
  m_bRich = rich;
  if (!m_pHost) return;
  m_pHost->SetFlag(UITXTHOST_RICHTEXT, rich);
  HostPropertyChanged(TXTBIT_RICHTEXT, rich ? TXTBIT_RICHTEXT : 0);
}

void CRichEditUI::SetReadOnly(bool readOnly) {
  m_bReadOnly = readOnly;
  // Kept in the control's style too, so a layout's "readonly" reaches the services at creation.
  ChangeStyleAndHost(ES_READONLY, TXTBIT_READONLY, readOnly);
}

void CRichEditUI::SetWordWrap(bool wrap) {
  m_bWordWrap = wrap;
  HostPropertyChanged(TXTBIT_WORDWRAP, wrap ? TXTBIT_WORDWRAP : 0);
}

void CRichEditUI::EnableMultiLine(bool enable) {
  ChangeStyleAndHost(ES_MULTILINE, TXTBIT_MULTILINE, enable);
}

void CRichEditUI::EnablePassword(bool enable) {
  ChangeStyleAndHost(ES_PASSWORD, TXTBIT_USEPASSWORD, enable);
}

void CRichEditUI::SetLimitText(int limit) {
  m_nLimitText = limit;
  if (!m_pHost) return;
  // Zero or a negative limit reaches the host as 32767, while GetLimitText goes on returning the
  // value as it was given.
  m_pHost->SetMaxLength(limit <= 0 ? 32767 : limit);
  HostPropertyChanged(TXTBIT_MAXLENGTHCHANGE, TXTBIT_MAXLENGTHCHANGE);
}

// The words are searched for as substrings and tested in turn, so the last match wins: "left
// right" ends up right-aligned. ES_CENTER and ES_RIGHT are never left set together by a match, and
// left is the absence of both. Text with none of the three words keeps the current alignment.
void CRichEditUI::SetTextAlign(const wchar_t* align) {
  if (!align) return;
  if (::wcsstr(align, L"left")) m_dwStyle &= ~DWORD(ES_CENTER | ES_RIGHT);
  if (::wcsstr(align, L"center")) m_dwStyle = (m_dwStyle | ES_CENTER) & ~DWORD(ES_RIGHT);
  if (::wcsstr(align, L"right")) m_dwStyle = (m_dwStyle | ES_RIGHT) & ~DWORD(ES_CENTER);
  if (!m_pHost) return;
  // This is a reference to the host's own format, so the assignment below changes it in place; the
  // property call afterwards tells the services to read it again.
  PARAFORMAT2& format = m_pHost->GetDefaultParaFormat();
  format.wAlignment = (m_dwStyle & ES_CENTER) ? PFA_CENTER : (m_dwStyle & ES_RIGHT) ? PFA_RIGHT : PFA_LEFT;
  HostPropertyChanged(TXTBIT_PARAFORMATCHANGE, 0);
}

void CRichEditUI::SetTextColor(DWORD color) {
  m_dwTextColor = color;
  if (m_pHost) m_pHost->ApplyTextColor(color);
}

// The font goes straight to the host and no copy is kept here, so a call without a host has no
// effect.
void CRichEditUI::SetFont(HFONT font) {
  if (m_pHost && font) m_pHost->ApplyFont(font);
}

// Prefers the text-measuring DC and falls back to the manager's paint DC. The result is null when
// there is neither.
HDC CRichEditUI::MeasureDC() const {
  if (m_pResourceManager)
    if (HDC dc = GetMeasureTextDC()) return dc;
  return m_pManager ? m_pManager->GetPaintDC() : nullptr;
}

void CRichEditUI::ApplyOwnFont() {
  if (!m_pHost) return;
  CKivFont* font = GetFont();
  if (HFONT handle = font ? font->GetHFONT(MeasureDC()) : nullptr) m_pHost->ApplyFont(handle);
}

void CRichEditUI::SetFontAliasName(const wchar_t* alias) {
  CPanelUI::SetFontAliasName(alias);
  ApplyOwnFont();
}

// The argument is ignored: the setting stays false for this control, as the constructor left it.
void CRichEditUI::EnableFocusEnsureVisible(bool) { m_bFocusEnsureVisible = false; }

// Works on m_dwStyle alone, which DoInit hands to the host it creates. Switching off leaves
// ES_DISABLENOSCROLL set, because the vertical bar's setting uses the same bit.
void CRichEditUI::EnableHorzScrollBar(bool enable) {
  if (enable)
    m_dwStyle |= WS_HSCROLL | ES_DISABLENOSCROLL;
  else
    m_dwStyle &= ~DWORD(WS_HSCROLL);
}

void CRichEditUI::EnableVertScrollBar(bool enable) {
  if (enable)
    m_dwStyle |= WS_VSCROLL | ES_DISABLENOSCROLL;
  else
    m_dwStyle &= ~DWORD(WS_VSCROLL);
}

void CRichEditUI::EnableAutoHorzScrollBar(bool enable) { ChangeStyle(ES_AUTOHSCROLL, enable); }

void CRichEditUI::EnableAutoVertScrollBar(bool enable) { ChangeStyle(ES_AUTOVSCROLL, enable); }

// Creates or destroys the bar object itself, unlike EnableVertScrollBar, which only changes style
// bits. Enabling twice keeps the existing bar, and the pointer is cleared on deletion because
// layout, painting and scrolling all test it.
void CRichEditUI::SetVertScrollBarEnable(bool enable) {
  if (!enable) {
    delete m_pVerticalScrollBar;
    m_pVerticalScrollBar = nullptr;
  } else if (!m_pVerticalScrollBar) {
    m_pVerticalScrollBar = CreateScrollBar(false);
  }
}

void CRichEditUI::SetHorzScrollBarEnable(bool enable) {
  if (!enable) {
    delete m_pHorizontalScrollBar;
    m_pHorizontalScrollBar = nullptr;
  } else if (!m_pHorizontalScrollBar) {
    m_pHorizontalScrollBar = CreateScrollBar(true);
  }
  // The bar's height is taken off the text view, so the layout has to run again after it comes or
  // goes.
  NeedUpdatePos();
}

// Names are matched exactly and case-sensitively. A name handled here returns true whatever its
// value; anything else, a null name included, is left to the panel.
bool CRichEditUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return CPanelUI::SetAttribute(name, value);
  // Being a lambda, this parses the value as a boolean only in the branch that asks for it, not
  // for values such as an alignment or a colour.
  auto flag = [value] { return CKivString::GetBoolValue(value, false); };
  if (::wcscmp(name, L"vscrollbar") == 0) {
    EnableVertScrollBar(flag());
  } else if (::wcscmp(name, L"autovscroll") == 0) {
    EnableAutoVertScrollBar(flag());
  } else if (::wcscmp(name, L"hscrollbar") == 0) {
    EnableHorzScrollBar(flag());
  } else if (::wcscmp(name, L"autohscroll") == 0) {
    EnableAutoHorzScrollBar(flag());
  } else if (::wcscmp(name, L"wanttab") == 0) {
    m_bWantTab = flag();
  } else if (::wcscmp(name, L"wantreturn") == 0) {
    m_bWantReturn = flag();
  } else if (::wcscmp(name, L"wantctrlreturn") == 0) {
    m_bWantCtrlReturn = flag();
  } else if (::wcscmp(name, L"rich") == 0) {
    SetRich(flag());
  } else if (::wcscmp(name, L"multiline") == 0) {
    EnableMultiLine(flag());
  } else if (::wcscmp(name, L"readonly") == 0) {
    SetReadOnly(flag());
  } else if (::wcscmp(name, L"password") == 0) {
    // Only ever switched on here; "false" leaves a password control as it is.
    if (flag()) m_dwStyle |= ES_PASSWORD;
  } else if (::wcscmp(name, L"align") == 0) {
    SetTextAlign(value);
  } else if (::wcscmp(name, L"fontalias") == 0) {
    SetFontAliasName(value);
  } else if (::wcscmp(name, L"textcolor") == 0) {
    SetTextColor(CKivString::GetColorValue(value, 0));
  } else if (::wcscmp(name, L"urllink") == 0) {
    EnableUrlLink(flag());
  } else if (::wcscmp(name, L"autourldetect") == 0) {
    SetAutoUrlDetect(flag());
  } else if (::wcscmp(name, L"caretshow") == 0) {
    m_bCaretShown = flag();
  } else {
    return CPanelUI::SetAttribute(name, value);
  }
  return true;
}

// The link settings act only through the text services, so the layout's values wait for
// initialisation.
bool CRichEditUI::SaveAttribute(const wchar_t* name, const wchar_t* value) {
  if (name && (::wcscmp(name, L"urllink") == 0 || ::wcscmp(name, L"autourldetect") == 0))
    return SaveAttributeToArray(name, value);
  return CPanelUI::SaveAttribute(name, value);
}

// ---- initialisation ----

void CRichEditUI::ActivateServices() {
  if (m_pHost) m_pHost->ActivateInPlace();
}

// Creates the host from the settings gathered so far and connects it to the window. The host must
// exist before any message is sent, since TxSendMessage only returns S_FALSE without one. If
// creation fails, the whole services block is skipped and the panel's initialisation still runs.
void CRichEditUI::DoInit() {
  ApplySavedAttributes();
  if (!m_pHost) {
    CREATESTRUCTW create = {};
    create.style = LONG(m_dwStyle);
    // The structure only borrows the text buffer, so the buffer must not be released until
    // CreateTextHost has returned.
    create.lpszName = m_pstrText;
    m_pHost = CTxtWinHost::CreateTextHost(this, &create);
    // From now on the text lives in the services; without them it stays readable here.
    if (m_pHost) ReleaseBuffer(&m_pstrText);
  }
  if (m_pHost) {
    LRESULT ignored = 0;
    // An lParam of zero clears all of the rich edit's language options, among them its automatic
    // font switching.
    TxSendMessage(EM_SETLANGOPTIONS, 0, 0, &ignored);
    ActivateServices();
    if (m_pManager) m_pManager->AddMessageFilter(this);
    // The flag has to be set before the property call, which makes the services ask for the back
    // style again. A transparent text layer is what lets the background painted by DoPaint show
    // through.
    m_pHost->SetFlag(UITXTHOST_TRANSPARENT, true);
    m_pHost->PropertyChanged(TXTBIT_BACKSTYLECHANGE, 0);
    // SetTextColor can only store a colour while there is no host, so the stored one is applied
    // now.
    m_pHost->ApplyTextColor(m_dwTextColor);
  }
  CPanelUI::DoInit();
}

// ---- caret ----

int CRichEditUI::CreateEditCaret(HBITMAP, int width, int height) {
  if (!m_bCaretShown || !m_pManager) return 0;
  CCaretUI* caret = m_pManager->GetCaretUI();
  if (!caret) caret = m_pManager->CreateCaretUI();
  if (!caret) return 0;
  caret->CreateCaret(nullptr, width, height);
  // Zero means "not set": the caret colour comes first, then the text colour, then opaque black.
  // With no caret colour and a text colour of 0xFF336699, the caret becomes 0xFF336699.
  caret->SetColor(m_dwCaretColor ? m_dwCaretColor : m_dwTextColor ? m_dwTextColor : 0xFF000000);
  return 1;
}

// The colour is stored in every case, and CreateEditCaret picks it up later. True is returned only
// if this control owns the window's caret now, so another control's caret is never recoloured.
bool CRichEditUI::SetCaretColor(DWORD color) {
  m_dwCaretColor = color;
  CCaretUI* caret = m_pManager ? m_pManager->GetCaretUI() : nullptr;
  if (!caret || caret->GetOwner() != this) return false;
  caret->SetColor(color ? color : m_dwTextColor ? m_dwTextColor : 0xFF000000);
  return true;
}

int CRichEditUI::ShowEditCaret() {
  if (!m_pManager || !m_bCaretShown) return 0;
  CCaretUI* caret = m_pManager->GetCaretUI();
  if (!caret) caret = m_pManager->CreateCaretUI();
  if (!caret) return 0;
  caret->ShowCaret(this);
  // The caret is drawn by the library, not by the system, so it appears only after a repaint; none
  // is requested while invalidation is locked.
  if (!IsLockInvalidate()) m_pManager->InvalidateCaret(this);
  return 1;
}

int CRichEditUI::HideEditCaret() {
  CCaretUI* caret = m_pManager ? m_pManager->GetCaretUI() : nullptr;
  if (caret && caret->GetOwner()) caret->HideCaret();
  return 1;
}

int CRichEditUI::SetEditCaretPos(int x, int y) {
  if (!m_bCaretShown || !m_pManager) return 0;
  CCaretUI* caret = m_pManager->GetCaretUI();
  if (!caret) caret = m_pManager->CreateCaretUI();
  // A caret with no owner may be positioned, so the position can be set before the caret is shown.
  // One owned by another control is left where it is.
  if (!caret || (caret->GetOwner() && caret->GetOwner() != this)) return 0;
  caret->SetClipRect(m_rcItem);
  caret->SetPos(x, y);
  return 1;
}

// ---- layout and view ----

bool CRichEditUI::GetControlRect(RECT* rect) const {
  if (!rect) return false;
  *rect = m_pHost ? m_pHost->GetClientRect() : m_rcItem;
  return true;
}

// Computes the area left for text and passes it to the host. Item {0, 0, 200, 100} with margins of
// 1 gives {1, 1, 199, 99}; a vertical bar 16 wide narrows that to {1, 1, 183, 99}. An empty item
// rectangle leaves the previous view in place.
void CRichEditUI::UpdateTextViewRect() {
  if (::IsRectEmpty(&m_rcItem)) return;
  const RECT margin = GetMargin();
  RECT view = {m_rcItem.left + margin.left, m_rcItem.top + margin.top, m_rcItem.right - margin.right,
               m_rcItem.bottom - margin.bottom};
  if (m_pHost) {
    // Space is reserved whenever the bar object exists, shown or not, so the text does not rewrap
    // when the services show or hide it.
    if (m_pVerticalScrollBar) view.right -= m_pVerticalScrollBar->GetVertScrollBarWidth();
    if (m_pHorizontalScrollBar) view.bottom -= m_pHorizontalScrollBar->GetHorzScrollBarHeight();
  }
  m_rcTextView = view;
  if (m_pHost) m_pHost->SetViewRect(view);
}

void CRichEditUI::SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle) {
  // Both values must be stored before the plain SetRect runs, because it passes them on to the
  // scroll bars.
  m_szZoom = zoom;
  m_uZoomStyle = zoomStyle;
  SetRect(rect);
}

// The bars are placed here, not by the panel's layout: the services decide when they show.
void CRichEditUI::SetRect(const RECT& rect) {
  CControlUI::SetRect(rect);
  UpdateTextViewRect();
  // Each bar stops short of the other's strip, leaving the corner free. With item {0, 0, 200, 100}
  // and both bars 16 thick, the vertical one gets {184, 0, 200, 84} and the horizontal one {0, 84,
  // 184, 100}.
  const int vertWidth = m_pVerticalScrollBar ? m_pVerticalScrollBar->GetVertScrollBarWidth() : 0;
  const int horzHeight = m_pHorizontalScrollBar ? m_pHorizontalScrollBar->GetHorzScrollBarHeight() : 0;
  if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsScrollBarShow()) {
    const RECT bar = {m_rcItem.right - vertWidth, m_rcItem.top, m_rcItem.right, m_rcItem.bottom - horzHeight};
    m_pVerticalScrollBar->SetRect(bar, m_szZoom, m_uZoomStyle);
  }
  if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsScrollBarShow()) {
    const RECT bar = {m_rcItem.left, m_rcItem.bottom - horzHeight, m_rcItem.right - vertWidth,
                      m_rcItem.bottom};
    m_pHorizontalScrollBar->SetRect(bar, m_szZoom, m_uZoomStyle);
  }
}

bool CRichEditUI::UpdatePos(const int& dx, const int& dy) {
  if (!CPanelUI::UpdatePos(dx, dy)) return false;
  // The text view is held in absolute coordinates derived from m_rcItem, so it has to be worked
  // out again after a move.
  UpdateTextViewRect();
  return true;
}

bool CRichEditUI::UpdatePos(const POINT& point) {
  if (!CPanelUI::UpdatePos(point)) return false;
  UpdateTextViewRect();
  return true;
}

// The available size is not used. The height follows the text only when auto height is on and the
// fixed height is 0; a total line height of 54 with margins of 1 then gives 56. Any other fixed
// height wins over auto height.
SIZE CRichEditUI::EstimateSize(SIZE) {
  SIZE size = GetFixedSize();
  if (IsAutoHeight() && GetFixedHeight() == 0) {
    const RECT margin = GetMargin();
    size.cy = GetTotalLineHeight() + margin.top + margin.bottom;
  }
  return size;
}

// ---- painting ----

void CRichEditUI::DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) {
  if (!dc) return;
  const RECT item = GetRect(origin);
  if (!::IntersectRect(&m_rcPaint, &paintRect, &item)) return;
  // The clip is declared at function level so that it lasts through all the painting steps below.
  CRenderClip clip;
  CRenderClip::GenerateClip(dc->GetHDC(), m_rcPaint, clip, RGN_AND);
  PaintBkColor(dc, item, flag);
  PaintBkImage(dc, item, flag);
  PaintStatus(dc, item, flag);
  PaintRichEdit(dc, paintRect, flag, origin);
  PaintScrollBar(dc, paintRect, flag, origin);
}

void CRichEditUI::DoPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) {
  if (!dc) return;
  const RECT item = GetRect(origin);
  if (!::IntersectRect(&m_rcPaint, &paintRect, &item)) return;
  CRenderClip clip;
  CRenderClip::GenerateClip(dc, m_rcPaint, clip, RGN_AND);
  PaintBkColor(dc, item, flag);
  PaintBkImage(dc, item, flag);
  PaintStatus(dc, item, flag);
  PaintRichEdit(dc, paintRect, flag, origin);
  PaintScrollBar(dc, paintRect, flag, origin);
}

void CRichEditUI::PaintRichEdit(CMemDC* dc, const RECT& paintRect, bool, const POINT* origin) {
  if (!m_pHost) return;
  RECT client = m_pHost->GetClientRect();
  // Moves the host's rectangle into the coordinates of the target: client {10, 10, 110, 60} with
  // origin {10, 0} becomes {0, 10, 100, 60}.
  if (origin) ::OffsetRect(&client, -origin->x, -origin->y);
  RECT update = {};
  if (!::IntersectRect(&update, &client, &paintRect)) return;
  // The bounds stay the full client area, since they fix where the text is laid out; only the
  // update rectangle shrinks to the part being repainted.
  const RECTL bounds = {client.left, client.top, client.right, client.bottom};
  m_pHost->DrawToMemDC(DVASPECT_CONTENT, 0, nullptr, nullptr, dc, nullptr, &bounds, nullptr, &update, nullptr,
                       0, 0);
}

void CRichEditUI::PaintRichEdit(HDC dc, const RECT& paintRect, bool, const POINT*) {
  // This variant calls the services' own TxDraw instead of the host's DrawToMemDC, so it needs the
  // services as well as the host.
  if (!m_pHost || !m_pHost->GetTextServices()) return;
  const RECT client = m_pHost->GetClientRect();
  const RECTL bounds = {client.left, client.top, client.right, client.bottom};
  RECT update = paintRect;
  m_pHost->GetTextServices()->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc, nullptr, &bounds, nullptr,
                                     &update, nullptr, 0, 0);
}

void CRichEditUI::PaintScrollBar(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) {
  const RECT item = GetRect(origin);
  RECT meet = {};
  if (!::IntersectRect(&meet, &item, &paintRect)) return;
  // Either pointer may be null when its bar is not enabled, and an existing bar may be hidden;
  // both cases are skipped.
  for (CScrollBarUI* bar : {m_pVerticalScrollBar, m_pHorizontalScrollBar}) {
    if (!bar || !bar->IsScrollBarShow()) continue;
    const RECT place = bar->GetRect(origin);
    if (::IntersectRect(&meet, &place, &paintRect)) bar->Paint(dc, paintRect, flag, origin);
  }
}

void CRichEditUI::PaintScrollBar(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) {
  const RECT item = GetRect(origin);
  RECT meet = {};
  if (!::IntersectRect(&meet, &item, &paintRect)) return;
  for (CScrollBarUI* bar : {m_pVerticalScrollBar, m_pHorizontalScrollBar}) {
    if (!bar || !bar->IsScrollBarShow()) continue;
    const RECT place = bar->GetRect(origin);
    if (::IntersectRect(&meet, &place, &paintRect)) bar->Paint(dc, paintRect, flag, origin);
  }
}

// ---- events ----

void CRichEditUI::DoEvent(tagUIEVENT& event) {
  const int type = event.type;
  // The range test relies on the mouse events being numbered together, from UIEVENT_MOUSEMOVE to
  // UIEVENT_SCROLLWHEEL. With the mouse disabled the parent gets them instead.
  if (type >= UIEVENT_MOUSEMOVE && type <= UIEVENT_SCROLLWHEEL && !IsMouseEnabled()) {
    DoParentEvent(event);
    return;
  }
  switch (type) {
    case UIEVENT_SETCURSOR:
      // If the host does not set a cursor for this point, the event falls through to the panel's
      // handling.
      if (IsEnabled() && m_pHost && m_pHost->UpdateCursorAt(event.point)) return;
      break;
    case UIEVENT_SETFOCUS:
      if (m_pHost) {
        LRESULT ignored = 0;
        ActivateServices();
        TxSendMessage(WM_SETFOCUS, 0, 0, &ignored);
        // A start of -1 removes the selection, so gaining focus does not bring an old one back. It
        // is sent after WM_SETFOCUS so that it has the last word.
        CHARRANGE none = {-1, 0};
        TxSendMessage(EM_EXSETSEL, 0, LPARAM(&none), &ignored);
      }
      m_bFocused = true;
      Invalidate();
      return;
    case UIEVENT_KILLFOCUS:
      if (m_pHost) {
        LRESULT ignored = 0;
        ActivateServices();
        TxSendMessage(WM_KILLFOCUS, 0, 0, &ignored);
        HideEditCaret();
      }
      m_bFocused = false;
      Invalidate();
      return;
    case UIEVENT_TIMER:
      if (event.wParam == UICARET_TIMERID) {
        // Returning before the toggle keeps the blink phase unchanged while invalidation is
        // locked.
        if (IsLockInvalidate()) return;
        // The caret stays hidden over a selection.
        m_bCaretPhase = HasSelection() ? false : !m_bCaretPhase;
        if (CCaretUI* caret = m_pManager ? m_pManager->GetCaretUI() : nullptr)
          caret->SetVisiblePhase(m_bCaretPhase);
        Invalidate();
      } else {
        // Any other timer id is passed to the services, which run timers of their own through the
        // host.
        LRESULT ignored = 0;
        TxSendMessage(WM_TIMER, event.wParam, event.lParam, &ignored);
      }
      return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_BUTTONUP:
    case UIEVENT_DBLCLICK:
      // The message filter has given these to the services already.
      return;
    case UIEVENT_MOUSEMOVE:
      // The pointer refers to the event being handled, so a receiver that needs the point later
      // must copy it.
      if (IsMouseStatusNotify()) Notify(UINOTIFY_MOUSEMOVE, WPARAM(&event.point), 0);
      return;
    case UIEVENT_MOUSEENTER:
      if (IsMouseStatusNotify()) Notify(UINOTIFY_MOUSEENTER, 0, 0);
      return;
    case UIEVENT_MOUSELEAVE:
      if (IsMouseStatusNotify()) Notify(UINOTIFY_MOUSELEAVE, event.wParam, event.lParam);
      return;
    default:
      // Keys reach the services through the message filter, so these events stop here and the
      // panel does not act on them a second time.
      if (type >= UIEVENT_KEYDOWN && type <= 7) return;
      break;
  }
  CPanelUI::DoEvent(event);
}

// ---- the message filter ----

LRESULT CRichEditUI::MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  if (!IsVisible(true) || !IsEnabled() || message == WM_MOUSEWHEEL) return 0;
  if (!IsMouseEnabled() && IsMouseMessage(message)) return 0;
  bool take = false;
  if (message == WM_IME_COMPOSITION) {
    // The finished composition is inserted here and the message marked as handled, because default
    // processing would turn the same string into character messages and insert it again.
    if ((lParam & GCS_RESULTSTR) && IsFocused() && OnImeCompositionString()) handled = true;
    return 0;
  }
  if (IsMouseMessage(message) || message == WM_SETCURSOR) {
    if (!m_pHost || !m_pManager) return 0;
    const bool hostCaptured = m_pHost->IsFlag(UITXTHOST_CAPTURED);
    // While the host has the capture, as in a drag selection, the position tests are skipped, so
    // that moves and the button release outside the control still reach the services.
    if (!hostCaptured) {
      POINT point = PointOf(lParam);
      // WM_SETCURSOR carries a hit-test code in lParam, not a position, so the cursor is asked for
      // directly.
      if (message == WM_SETCURSOR) {
        ::GetCursorPos(&point);
        ::ScreenToClient(m_pManager->GetPaintWindow(), &point);
      }
      if (message >= WM_LBUTTONDOWN && message <= WM_RBUTTONUP) {
        // A click inside the rectangle may still belong to a control lying on top, so the manager
        // must name this control as the one hit.
        if (m_pManager->FindControl(point) != this) return 0;
        ShowEditCaret();
      }
      const RECT client = m_pHost->GetClientRect();
      if (!::PtInRect(&client, point) || m_pManager->IsCaptured()) return 0;
    }
    // The services see WM_SETCURSOR, but it is not consumed, so the window's normal cursor
    // handling still takes place.
    take = message != WM_SETCURSOR;
  } else if (message >= WM_KEYDOWN && message <= 0x109) {
    if (!IsFocused()) return 0;
    take = true;
  } else if (message == WM_CONTEXTMENU) {
    if (!m_pManager) return 0;
    // Unlike the mouse button messages, WM_CONTEXTMENU gives screen coordinates, hence the
    // conversion before the hit test.
    POINT point = PointOf(lParam);
    ::ScreenToClient(m_pManager->GetPaintWindow(), &point);
    if (m_pManager->FindControl(point) == this) {
      // Capture is given up before the event goes out; otherwise a menu opened by the receiver
      // would compete with the host for the mouse.
      if (m_pHost) m_pHost->TxSetCapture(FALSE);
      tagUIEVENT event = {};
      event.type = UIEVENT_CONTEXTMENU;
      event.sender = this;
      event.time = ::GetTickCount();
      event.point = point;
      event.keyState = LOWORD(wParam);
      event.wParam = wParam;
      event.lParam = lParam;
      Event(event);
      handled = true;
    }
    return 0;
  } else if (message == WM_HELP) {
    take = false;
  } else {
    return 0;
  }
  LRESULT result = 0;
  if (TxSendMessage(message, wParam, lParam, &result) == S_OK) {
    handled = take;
    // Runs after the services have processed the key, so OnLineScroll works with the new caret
    // line.
    if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN)) OnLineScroll();
  } else {
    // Reached when the services decline the message. Keys for the focused edit are still consumed,
    // and so are mouse messages during capture; an uncaptured mouse message remains free for the
    // rest of the window.
    const bool keyMessage = (message >= WM_KEYDOWN && message <= 0x109) || message == WM_IME_CHAR;
    const bool capturedMouse = IsMouseMessage(message) && m_pHost && m_pHost->IsFlag(UITXTHOST_CAPTURED);
    if (keyMessage || capturedMouse) handled = take;
  }
  return result;
}

bool CRichEditUI::OnImeCompositionString() {
  HWND window = m_pManager ? m_pManager->GetPaintWindow() : nullptr;
  HIMC context = ::ImmGetContext(window);
  if (!context) return false;
  // The first call only asks for the length in bytes, and an error code, which is negative, counts
  // as empty. Two UTF-16 units give 4 bytes and a buffer of 6.
  LONG bytes = ::ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
  if (bytes < 0) bytes = 0;
  // Zero-filled and two bytes longer than asked for, so the text always ends in a NUL.
  BYTE* text = new (std::nothrow) BYTE[size_t(bytes) + 2]();
  if (text) {
    ::ImmGetCompositionStringW(context, GCS_RESULTSTR, text, DWORD(bytes));
    ReplaceSel(reinterpret_cast<const wchar_t*>(text), false);
    delete[] text;
  }
  ::ImmReleaseContext(window, context);
  Invalidate();
  // True means that a context was available, even if the buffer could not be allocated; the caller
  // then treats the message as handled.
  return true;
}

// ---- scrolling ----

void CRichEditUI::ScrollBy(UINT message, WORD code) {
  LRESULT ignored = 0;
  TxSendMessage(message, code, 0, &ignored);
}

void CRichEditUI::SetScrollPos(long cx, long cy) {
  LRESULT ignored = 0;
  if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsScrollBarShow()) {
    const int before = m_pVerticalScrollBar->GetScrollPos();
    // The bar is moved first and its return value used from there on, so the services receive the
    // position the bar accepted, not the one requested. If nothing changed, no message is sent.
    const int after = m_pVerticalScrollBar->SetScrollPos(int(cy));
    if (after != before) {
      TxSendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, WORD(after)), 0, &ignored);
      // Plain text scrolls by whole lines; a step down that did not get past the line stays put.
      if (!m_bRich && after > before && m_pVerticalScrollBar->GetScrollPos() <= before)
        m_pVerticalScrollBar->SetScrollPos(before);
    }
  }
  if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsScrollBarShow()) {
    const int before = m_pHorizontalScrollBar->GetScrollPos();
    const int after = m_pHorizontalScrollBar->SetScrollPos(int(cx));
    if (after != before) {
      // As for the vertical bar, the position is read again after this call because the services
      // may move the bar while handling the message. From 10 to an accepted 15, a bar found back
      // at 10 has not advanced and is held there.
      TxSendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, WORD(after)), 0, &ignored);
      if (!m_bRich && after > before && m_pHorizontalScrollBar->GetScrollPos() <= before)
        m_pHorizontalScrollBar->SetScrollPos(before);
    }
  }
}

void CRichEditUI::LineUp() { ScrollBy(WM_VSCROLL, SB_LINEUP); }

void CRichEditUI::LineDown() {
  CScrollBarUI* bar =
      m_pVerticalScrollBar && m_pVerticalScrollBar->IsScrollBarShow() ? m_pVerticalScrollBar : nullptr;
  const int before = bar ? bar->GetScrollPos() : 0;
  ScrollBy(WM_VSCROLL, SB_LINEDOWN);
  // In plain text, a bar that did not advance is put at the end of its range: with 40 before, 40
  // after and a range of 50, it goes to 50. Rich text leaves the bar where the services put it.
  if (bar && !m_bRich && bar->GetScrollPos() <= before) bar->SetScrollPos(bar->GetScrollRange());
}

void CRichEditUI::LineScrollUp() { ScrollBy(WM_VSCROLL, SB_LINEUP); }

// Sends the same request as LineDown but without its correction of the bar.
void CRichEditUI::LineScrollDown() { ScrollBy(WM_VSCROLL, SB_LINEDOWN); }

void CRichEditUI::LineScrollLeft() { ScrollBy(WM_VSCROLL, SB_LINEUP); }

void CRichEditUI::LineScrollRight() { ScrollBy(WM_VSCROLL, SB_LINEDOWN); }

void CRichEditUI::PageUp() { ScrollBy(WM_VSCROLL, SB_PAGEUP); }

void CRichEditUI::PageDown() { ScrollBy(WM_VSCROLL, SB_PAGEDOWN); }

void CRichEditUI::HomeUp() { ScrollBy(WM_VSCROLL, SB_TOP); }

// SB_BOTTOM lets the services find the end themselves, so no range has to be known here.
void CRichEditUI::EndDown() { ScrollBy(WM_VSCROLL, SB_BOTTOM); }

// The horizontal commands go out as WM_HSCROLL and leave both distance and limits to the services;
// ScrollBy discards the result, so a call without a host has no effect.
void CRichEditUI::LineLeft() { ScrollBy(WM_HSCROLL, SB_LINELEFT); }

void CRichEditUI::LineRight() { ScrollBy(WM_HSCROLL, SB_LINERIGHT); }

void CRichEditUI::PageLeft() { ScrollBy(WM_HSCROLL, SB_PAGELEFT); }

void CRichEditUI::PageRight() { ScrollBy(WM_HSCROLL, SB_PAGERIGHT); }

void CRichEditUI::HomeLeft() { ScrollBy(WM_HSCROLL, SB_LEFT); }

void CRichEditUI::EndRight() { ScrollBy(WM_HSCROLL, SB_RIGHT); }

}  // namespace KivLib
