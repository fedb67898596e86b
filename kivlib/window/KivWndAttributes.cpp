// The window's layout attributes as one table of names and setters (its own, then those it hands
// to the resource manager and the paint manager), its styles, and its size and position rules.
#include <cwchar>

#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/Style.h"
#include "kivlib/window/KivWnd.h"
#include "kivlib/window/WorkArea.h"

namespace KivLib {

namespace {

bool Bool(const wchar_t* value) { return CKivString::GetBoolValue(value); }
int Int(const wchar_t* value) { return CKivString::GetIntValue(value); }
UINT Uint(const wchar_t* value) { return CKivString::GetUintValue(value); }
// The round radii read an empty value as the usual radius.
UINT Radius(const wchar_t* value) { return CKivString::GetUintValue(value, 6); }
BYTE Byte(const wchar_t* value) { return CKivString::GetByteValue(value); }
DWORD Color(const wchar_t* value) { return CKivString::GetColorValue(value); }
RECT Rect(const wchar_t* value) { return CKivString::GetRectValue(value); }
POINT Point(const wchar_t* value) { return CKivString::GetPointValue(value); }
SIZE Size(const wchar_t* value) { return CKivString::GetSizeValue(value); }
// A corner flag given alone: the other three corners are left as they are.
int Corner(const wchar_t* value) { return Bool(value) ? 1 : 0; }

// Limits one dimension of a size to the maximum, then raises it to the minimum; 0 or less is unset.
LONG Limited(LONG value, LONG minimum, LONG maximum) {
  // The maximum is applied first, so the minimum wins when the two conflict: 500 with a maximum of
  // 300 and a minimum of 400 becomes 300, then 400.
  if (maximum > 0 && value > maximum) value = maximum;
  if (minimum > 0 && value < minimum) value = minimum;
  return value;
}

// The work area of the monitor the user works on with a library window: the one it was opened
// from when it has such a place, else its own.
RECT WorkAreaOfLibraryWindow(const CKivWnd& window) {
  // An empty rectangle, one with no width or no height, means the window has no recorded place and
  // its own position decides.
  const RECT place = window.GetOpenedFrom();
  if (!::IsRectEmpty(&place)) return GetWorkAreaOfRect(place);
  return GetWorkAreaOfWindow(window.GetHWND());
}

}  // namespace

// Looks the name up in one static table and lets the matching row convert and store the value. The
// value is not checked here, so a null one reaches the row's converter or setter as it is. A
// layout attribute and a style item both end up here, which is why SetWindowStyle can count the
// results.
bool CKivWnd::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return false;
  using Setter = void (*)(CKivWnd&, const wchar_t*);
  // Each setter is a lambda without captures, so it converts to a plain function pointer. Written
  // inside a member function, the lambdas may also touch the window's non-public members.
  struct Row {
    const wchar_t* name;
    Setter apply;
  };
  // The table is built once and shared by every window, so a row must take its window from the
  // parameter and keep no state of its own.
  static const Row kRows[] = {
      // The window's own.
      {L"size", [](CKivWnd& w, const wchar_t* v) { w.SetInitSize(Size(v)); }},
      {L"sizebox", [](CKivWnd& w, const wchar_t* v) { w.m_rcSizeBox = Rect(v); }},
      {L"caption", [](CKivWnd& w, const wchar_t* v) { w.m_rcCaption = Rect(v); }},
      {L"minsize", [](CKivWnd& w, const wchar_t* v) { w.m_szMin = Size(v); }},
      {L"maxsize", [](CKivWnd& w, const wchar_t* v) { w.m_szMax = Size(v); }},
      {L"style", [](CKivWnd& w, const wchar_t* v) { w.SetWindowStyle(v, nullptr); }},
      {L"aniboxelapsetime", [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.SetAniBoxTimerElapse(Uint(v)); }},
      {L"enabledbclick", [](CKivWnd& w, const wchar_t* v) { w.EnableMouseDoubleClick(Bool(v)); }},
      {L"automaxwindow", [](CKivWnd& w, const wchar_t* v) { w.m_bAutoMaximize = Bool(v); }},
      {L"inittoolwindow", [](CKivWnd& w, const wchar_t* v) { w.EnableToolWindow(Bool(v)); }},
      {L"inittopmostwindow", [](CKivWnd& w, const wchar_t* v) { w.EnableTopmostWindow(Bool(v)); }},
      {L"layeredwindow", [](CKivWnd& w, const wchar_t* v) { w.EnableLayeredWindow(Bool(v)); }},
      {L"autoaeroglass", [](CKivWnd& w, const wchar_t* v) { w.EnableAutoAeroGlass(Bool(v)); }},
      {L"win10aerostate",
       [](CKivWnd& w, const wchar_t* v) {
         // State, colour and frame are stored separately but sent together. Each of the three rows
         // stores its part and then applies all of them, so they may come in any order and the
         // last one leaves the complete effect in place.
         w.m_nAccentState = Int(v);
         w.ApplyAutoAccent();
       }},
      {L"win10aerocolor",
       [](CKivWnd& w, const wchar_t* v) {
         // The setter only stores the colour, with its red and blue bytes swapped: 0xFF112233 is
         // kept as 0xFF332211. Without the call after it, an effect already showing would keep the
         // old colour.
         w.SetWin10AeroGlassColor(Color(v));
         w.ApplyAutoAccent();
       }},
      {L"win10aeroframe",
       [](CKivWnd& w, const wchar_t* v) {
         // Only whether a side is above 0 matters when the effect is sent, not how large it is:
         // left 1 and bottom 1 with the others 0 give the border flags 0x20 | 0x100 = 0x120.
         w.m_rcAccentBorder = Rect(v);
         w.ApplyAutoAccent();
       }},
      {L"defaultfocusname", [](CKivWnd& w, const wchar_t* v) { w.SetDefaultFocusControlName(v); }},
      {L"defaultclosename", [](CKivWnd& w, const wchar_t* v) { w.SetCloseButtonName(v); }},
      {L"defaultreturnkey", [](CKivWnd& w, const wchar_t* v) { w.m_bDefaultReturnKey = Bool(v); }},
      {L"defaultreturnbutton", [](CKivWnd& w, const wchar_t* v) { w.SetDefaultReturnKeyButtonName(v); }},
      {L"defaultreturncombokey", [](CKivWnd& w, const wchar_t* v) { w.m_byDefaultReturnCombKey = Byte(v); }},
      // The resource manager's.
      {L"parentresource", [](CKivWnd& w, const wchar_t* v) { w.m_ResourceManager.EnableParentResource(Bool(v)); }},
      {L"defaultfont", [](CKivWnd& w, const wchar_t* v) { w.m_ResourceManager.SetDefaultFont(v); }},
      {L"disabledfontcolor",
       [](CKivWnd& w, const wchar_t* v) { w.m_ResourceManager.SetDefaultDisabledColor(Color(v)); }},
      {L"defaultfontcolor", [](CKivWnd& w, const wchar_t* v) { w.m_ResourceManager.SetDefaultFontColor(Color(v)); }},
      {L"defaultlinkfontcolor",
       [](CKivWnd& w, const wchar_t* v) { w.m_ResourceManager.SetDefaultLinkFontColor(Color(v)); }},
      {L"defaultlinkhoverfontcolor",
       [](CKivWnd& w, const wchar_t* v) { w.m_ResourceManager.SetDefaultLinkHoverFontColor(Color(v)); }},
      {L"defaultselbkcolor",
       [](CKivWnd& w, const wchar_t* v) { w.m_ResourceManager.SetDefaultSelFontBackColor(Color(v)); }},
      {L"skinpath", [](CKivWnd& w, const wchar_t* v) { w.m_ResourceManager.SetSkinPath(v); }},
      {L"resourcepath", [](CKivWnd& w, const wchar_t* v) { w.m_ResourceManager.SetResourcePath(v); }},
      // The paint manager's: background, frame and shape of the window.
      {L"bkcolor", [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.SetBackColor(Color(v)); }},
      {L"bkcolor2", [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.SetBackColor2(Color(v)); }},
      {L"bkcolor3", [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.SetBackColor3(Color(v)); }},
      {L"bkcolorgradient", [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.SetBackColorGradientType(v); }},
      {L"bkcoloralphablend",
       [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.EnableAlphaBlendBackColor(Bool(v)); }},
      {L"bkimgfirst", [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.EnableFirstPaintBackImage(Bool(v)); }},
      {L"bkimage", [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.SetBackImage(v); }},
      {L"shadowimage", [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.SetBackShadowImage(v); }},
      {L"alpha", [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.SetAlpha(Byte(v)); }},
      {L"forealpha", [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.SetForeAlpha(Byte(v)); }},
      {L"backalpha", [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.SetBackAlpha(Byte(v)); }},
      {L"frameimage", [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.SetForeFrameImage(v); }},
      {L"effectimage", [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.SetForeEffectImage(v); }},
      {L"effectmargin", [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.SetForeEffectMargin(Rect(v)); }},
      {L"enablebackhsl", [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.EnableBackHslPaint(Bool(v)); }},
      {L"backhsl",
       [](CKivWnd& w, const wchar_t* v) {
         // Three numbers, each after one separator, read the way the first three of a rectangle are.
         const RECT hsl = Rect(v);
         // Left, top and right carry hue, saturation and lightness, and bottom is ignored. The
         // casts keep the low 16 bits, so a number outside -32768 to 32767 wraps: 70000 arrives as
         // 4464.
         w.m_PaintManager.SetBackHue(short(hsl.left));
         w.m_PaintManager.SetBackSaturation(short(hsl.top));
         w.m_PaintManager.SetBackLum(short(hsl.right));
       }},
      {L"backhslmask", [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.SetBackHSLMask(Color(v)); }},
      {L"backmargin", [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.SetBackMargin(Rect(v)); }},
      {L"bkround", [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.EnableBackRound(Bool(v)); }},
      {L"bkroundradius", [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.SetBackRoundRadius(Radius(v)); }},
      {L"bkroundlefttop", [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.SetBackRoundConer(Corner(v), -1, -1, -1); }},
      {L"bkroundrighttop",
       [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.SetBackRoundConer(-1, Corner(v), -1, -1); }},
      {L"bkroundleftbottom",
       [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.SetBackRoundConer(-1, -1, Corner(v), -1); }},
      {L"bkroundrightbottom",
       [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.SetBackRoundConer(-1, -1, -1, Corner(v)); }},
      {L"backblur", [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.EnableBackBlur(Bool(v)); }},
      {L"backblurpos", [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.SetBackBlurPos(Point(v)); }},
      {L"backblursize", [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.SetBackBlurSize(Size(v)); }},
      {L"backblurradius", [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.SetBackBlurRadius(Size(v)); }},
      {L"windowround", [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.EnableWindowRound(Bool(v)); }},
      {L"winroundradius", [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.SetWindowRoundRadius(Radius(v)); }},
      {L"winroundlefttop",
       [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.SetWindowRoundConer(Corner(v), -1, -1, -1); }},
      {L"winroundrighttop",
       [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.SetWindowRoundConer(-1, Corner(v), -1, -1); }},
      {L"winroundleftbottom",
       [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.SetWindowRoundConer(-1, -1, Corner(v), -1); }},
      {L"winroundrightbottom",
       [](CKivWnd& w, const wchar_t* v) { w.m_PaintManager.SetWindowRoundConer(-1, -1, -1, Corner(v)); }},
  };
  return ApplyAttributeRow(kRows, *this, name, value);
}

// Sends the stored accent values at once if automatic glass is on. If it is off they just stay
// stored, and EnableAutoAeroGlass sends them when it is switched on for an existing window, so the
// accent attributes may come before autoaeroglass.
void CKivWnd::ApplyAutoAccent() {
  if (m_bAutoAeroGlass && IsWindowsVersionAtLeast(10, 0))
    SetWin10AeroGlassAttribute(m_nAccentState, m_dwAccentColor, m_rcAccentBorder);
}

// Only the size can be read back, and it is the current client size, not the initial size that the
// attribute of the same name sets. The comparison is case-sensitive, so "Size" gives false.
bool CKivWnd::GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) {
  if (!name || !value || wcscmp(name, L"size") != 0) return false;
  return GetXValue(value, GetClientSize());
}

// Applies the items of a named style as if each were an attribute of the window. It returns -1
// when the nesting is too deep or the style is not found, otherwise the number of items accepted;
// 0 therefore means a style that was found but changed nothing.
int CKivWnd::SetWindowStyle(const wchar_t* styleName, const wchar_t* elementName) {
  // A style may contain an item named "style", which comes back here through SetAttribute. A style
  // that names itself, or two that name each other, would recurse without end if the depth were
  // not tested before the lookup.
  CStyleNesting nesting;
  if (nesting.TooDeep()) return -1;
  CStyle* style = m_ResourceManager.GetStyle(elementName ? elementName : L"Window", styleName, true);
  if (!style) return -1;
  int accepted = 0;
  // Items are applied in their stored order, so when two set the same plain value the later one
  // stays.
  for (int i = 0; i < style->GetItemCount(); ++i) {
    const tagUINAMEVALUE* item = style->GetItem(i);
    // A refused item is left out of the count but does not stop the rest: five items with one
    // refused give 4.
    if (item && SetAttribute(item->name, item->value)) ++accepted;
  }
  return accepted;
}

// ---- size and position ----

void CKivWnd::SetInitSize(SIZE const& size) {
  // The size is remembered as asked, without the limits, so that a later call works from the wish
  // and not from a size already cut down.
  m_szInit = size;
  // Before the window exists, remembering the size is all that happens.
  if (!IsWindow()) return;
  // The limits are the ones held at this moment; a minsize or maxsize set afterwards does not
  // itself resize the window. An initial 800 by 600 with a maximum of 640 by 0 gives 640 by 600,
  // because a 0 leaves that dimension unlimited.
  const int cx = Limited(m_szInit.cx, m_szMin.cx, m_szMax.cx);
  const int cy = Limited(m_szInit.cy, m_szMin.cy, m_szMax.cy);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, cx, cy, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
}

void CKivWnd::SetInitSize(int cx, int cy) { SetInitSize(SIZE{cx, cy}); }

// The height comes from the remembered initial size, not from the window as it stands. With no
// limits set, a window begun at 800 by 600 and dragged to 1000 by 700 becomes 900 by 600 when the
// width is set to 900.
void CKivWnd::SetInitWidth(int cx) { SetInitSize(SIZE{cx, m_szInit.cy}); }

void CKivWnd::SetInitHeight(int cy) { SetInitSize(SIZE{m_szInit.cx, cy}); }

// Fills in the limits the system uses for maximizing and for dragging the border. The message is
// left unhandled so that it still travels on, with the structure already changed.
LRESULT CKivWnd::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
  handled = FALSE;
  MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
  if (!info) return 0;
  MONITORINFO monitor = {};
  // GetMonitorInfoW fails unless the structure's size is set first.
  monitor.cbSize = sizeof(monitor);
  // Without monitor data the system's own limits stay untouched, and the window's minimum is not
  // applied either.
  if (!::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor)) return 0;
  // The work area comes in virtual screen coordinates, but the maximized position is counted from
  // the monitor's own corner. On a monitor starting at x 1920 whose work area starts at 1960, the
  // position must be 40; without the shift the window would open far off to the right.
  RECT work = monitor.rcWork;
  ::OffsetRect(&work, -monitor.rcMonitor.left, -monitor.rcMonitor.top);
  info->ptMaxPosition = {work.left, work.top};
  // Each dimension falls back to the work area by itself: a work area of 1920 by 1040 with a
  // maximum of 800 by 0 gives 800 by 1040.
  info->ptMaxTrackSize = {m_szMax.cx > 0 ? m_szMax.cx : work.right - work.left,
                          m_szMax.cy > 0 ? m_szMax.cy : work.bottom - work.top};
  info->ptMaxSize = info->ptMaxTrackSize;
  // An unset minimum keeps the value the system put there, rather than overwriting it with 0.
  if (m_szMin.cx > 0) info->ptMinTrackSize.x = m_szMin.cx;
  if (m_szMin.cy > 0) info->ptMinTrackSize.y = m_szMin.cy;
  return 0;
}

// Finds the work area in which this window is placed, trying the owner handle, then the parent
// library window, then the Win32 owner. CenterWindow and SetWindowAlign both rely on it, so a
// change of order here moves windows in both.
RECT CKivWnd::GetUserWorkArea() const {
  // The stored handle can outlast its window, so it is tested before use.
  if (m_hOwnerWnd && ::IsWindow(m_hOwnerWnd)) return GetWorkAreaOfWindow(m_hOwnerWnd);
  // The parent window (for a dialog of an owner control, the window showing the control) comes
  // before the Win32 owner: an embedded calendar's Win32 owner is the desktop window, which spans
  // every monitor, and a hidden frame stands where no user looks.
  if (m_pParentWnd && m_pParentWnd->IsWindow()) return WorkAreaOfLibraryWindow(*m_pParentWnd);
  // Before creation, or for a window without a Win32 owner, the handle passed on is null.
  return GetWorkAreaOfWindow(m_hWnd ? ::GetWindow(m_hWnd, GW_OWNER) : nullptr);
}

// Centres the window on its owner or on the work area, then shifts it back towards the work area
// if it sticks out. Only the owner handle counts as the owner here; if there is none, asking for
// it still centres on the work area.
void CKivWnd::CenterWindow(bool onOwner) {
  const RECT work = GetUserWorkArea();
  const RECT window = GetWindowRect();
  const int cx = window.right - window.left;
  const int cy = window.bottom - window.top;
  RECT center = work;
  if (onOwner && m_hOwnerWnd) ::GetWindowRect(m_hOwnerWnd, &center);
  // With an owner from 1700 to 1900, a window 400 wide and a work area from 0 to 1920, x starts at
  // 1800 - 200 = 1600. The right edge would be at 2000, so the check below moves x to 1520.
  int x = (center.left + center.right) / 2 - cx / 2;
  int y = (center.top + center.bottom) / 2 - cy / 2;
  if (x < work.left)
    x = work.left;
  else if (x + cx > work.right)
    x = work.right - cx;
  if (y < work.top)
    y = work.top;
  else if (y + cy > work.bottom)
    y = work.bottom - cy;
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
}

// The low half of the flags places the window horizontally and the high half vertically, each
// independently. Within a half the lowest of the tested bits wins, so 0x3 acts as 0x1. For a 400
// by 300 window in a work area from 0,0 to 1920,1040, 0x40004 gives x 1520 and y 740.
void CKivWnd::SetWindowAlign(DWORD flags) {
  const RECT work = GetUserWorkArea();
  const RECT window = GetWindowRect();
  const int cx = window.right - window.left;
  const int cy = window.bottom - window.top;
  // Starting from the current position keeps the window where it is on an axis for which no bit is
  // set.
  int x = window.left;
  int y = window.top;
  if (flags & 0x1)
    x = 0;
  else if (flags & 0x2)
    x = (work.left + work.right) / 2 - cx / 2;
  else if (flags & 0x4)
    x = work.right - cx;
  if (flags & 0x10000)
    y = 0;
  else if (flags & 0x20000)
    y = (work.top + work.bottom) / 2 - cy / 2;
  else if (flags & 0x40000)
    y = work.bottom - cy;
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
}

void CKivWnd::EnableToolWindow(bool enable) {
  // The wish is recorded even when there is no window yet to change.
  m_bToolWindow = enable;
  if (!IsWindow()) return;
  const LONG_PTR exStyle = ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
  // Only the tool window bit is touched, since the extended style also holds the layered and
  // topmost bits. The complement is taken at full LONG_PTR width so that no other bit is lost.
  const LONG_PTR wanted = enable ? (exStyle | WS_EX_TOOLWINDOW) : (exStyle & ~LONG_PTR(WS_EX_TOOLWINDOW));
  // Writing an extended style sends style change messages to the window, so an unchanged one is
  // not written.
  if (wanted != exStyle) ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, wanted);
}

void CKivWnd::EnableTopmostWindow(bool enable) {
  m_bTopmost = enable;
  // Topmost is a place in the Z order, which Windows changes through SetWindowPos and not by
  // writing the style bit; this is why the method differs from EnableToolWindow.
  if (!IsWindow()) return;
  ::SetWindowPos(m_hWnd, enable ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

}  // namespace KivLib
