// The window's translucency switches: the layered style, the Windows version test, and the glass
// effects (the accent policy on Windows 10, blur behind on Windows 7; Vista and 8 get none).
#include "kivlib/core/SystemLibrary.h"
#include "kivlib/window/KivWnd.h"

namespace KivLib {

namespace {

const DWORD kAccentAttribute = 19;

RTLGETVERSION SystemRtlGetVersion() {
  static const RTLGETVERSION function = SystemFunctionAs<RTLGETVERSION>(L"ntdll.dll", "RtlGetVersion");
  return function;
}

SETWINDOWCOMPOSITIONATTRIBUTE SystemSetWindowCompositionAttribute() {
  static const SETWINDOWCOMPOSITIONATTRIBUTE function =
      SystemFunctionAs<SETWINDOWCOMPOSITIONATTRIBUTE>(L"user32.dll", "SetWindowCompositionAttribute");
  return function;
}

RTLGETVERSION g_pfnVersionOverride = nullptr;
bool g_bGlassOverride = false;
CKivWnd::tagGLASSFUNCTIONS g_glassOverride = {};

// The glass functions of the system, or the ones a test put in their place.
CKivWnd::tagGLASSFUNCTIONS GlassFunctions() {
  if (g_bGlassOverride) return g_glassOverride;
  // Looked up once: the window's glass is set again at every layered style change.
  static const DWMISCOMPOSITIONENABLED composition =
      SystemFunctionAs<DWMISCOMPOSITIONENABLED>(L"dwmapi.dll", "DwmIsCompositionEnabled");
  static const DWMENABLEBLURBEHINDWINDOW blur =
      SystemFunctionAs<DWMENABLEBLURBEHINDWINDOW>(L"dwmapi.dll", "DwmEnableBlurBehindWindow");
  return {SystemSetWindowCompositionAttribute(), composition, blur};
}

// The window whose layered style is being changed: the glass re-applied from inside that change
// must not put the style back once more, or a window that cannot be layered (a child window
// before Windows 8) would recurse until the stack runs out.
const CKivWnd* g_pLayering = nullptr;

}  // namespace

void CKivWnd::SetGlassFunctions(const tagGLASSFUNCTIONS* functions) {
  g_bGlassOverride = functions != nullptr;
  g_glassOverride = functions ? *functions : tagGLASSFUNCTIONS{};
}

void CKivWnd::SetVersionFunction(RTLGETVERSION function) { g_pfnVersionOverride = function; }

bool CKivWnd::IsWindowsVersionAtLeast(DWORD major, DWORD minor) {
  const RTLGETVERSION getVersion = g_pfnVersionOverride ? g_pfnVersionOverride : SystemRtlGetVersion();
  if (!getVersion) return false;
  OSVERSIONINFOEXW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  if (getVersion(&info) != 0) return false;
  return info.dwMajorVersion > major || (info.dwMajorVersion == major && info.dwMinorVersion >= minor);
}

bool CKivWnd::IsLayeredWindow() const {
  return (::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
}

void CKivWnd::EnableLayeredWindow(bool enable) {
  m_bLayered = enable;
  if (!m_hWnd) return;
  const LONG_PTR exStyle = ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
  const LONG_PTR wanted = enable ? (exStyle | WS_EX_LAYERED) : (exStyle & ~LONG_PTR(WS_EX_LAYERED));
  if (wanted != exStyle) ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, wanted);
  const CKivWnd* outer = g_pLayering;
  g_pLayering = this;
  EnableAutoAeroGlass(m_bAutoAeroGlass);
  g_pLayering = outer;
  if (m_PaintManager.GetOwner()) m_PaintManager.IsLayeredWindow();
}

void CKivWnd::EnableAutoAeroGlass(bool enable) {
  m_bAutoAeroGlass = enable;
  EnableWindowAeroGlass(enable);
}

bool CKivWnd::EnableWindowAeroGlass(bool enable) {
  if (!m_hWnd) return false;
  if (IsWindowsVersionAtLeast(10, 0)) {
    if (enable) return SetWin10AeroGlassAttribute(m_nAccentState, m_dwAccentColor, m_rcAccentBorder);
    return SetWin10AeroGlassAttribute(0, 0, RECT());
  }
  if (IsWindowsVersionAtLeast(6, 2) || !IsWindowsVersionAtLeast(6, 1)) return false;

  const tagGLASSFUNCTIONS functions = GlassFunctions();
  if (!functions.pfnDwmIsCompositionEnabled || !functions.pfnDwmEnableBlurBehindWindow) return false;
  BOOL composition = FALSE;
  if (FAILED(functions.pfnDwmIsCompositionEnabled(&composition))) composition = FALSE;
  DWM_BLURBEHIND blur = {};
  blur.dwFlags = DWM_BB_ENABLE;
  if (enable && composition) {
    // Blur behind needs an ordinary window; the flag keeps saying the window wants to be layered.
    if (IsLayeredWindow()) {
      const bool wish = m_bLayered;
      EnableLayeredWindow(false);
      m_bLayered = wish;
    }
    blur.fEnable = TRUE;
    functions.pfnDwmEnableBlurBehindWindow(m_hWnd, &blur);
    return true;
  }
  blur.fEnable = FALSE;
  functions.pfnDwmEnableBlurBehindWindow(m_hWnd, &blur);
  if (m_bLayered && !IsLayeredWindow() && g_pLayering != this) {
    EnableLayeredWindow(true);
    Invalidate();
  }
  return true;
}

bool CKivWnd::SetWin10AeroGlassAttribute(int state, DWORD color, RECT borders) {
  const SETWINDOWCOMPOSITIONATTRIBUTE apply = GlassFunctions().pfnSetWindowCompositionAttribute;
  if (!apply) return false;
  DWORD flags = color != 0 ? 2 : 0;
  if (borders.left > 0) flags |= 0x20;
  if (borders.top > 0) flags |= 0x40;
  if (borders.right > 0) flags |= 0x80;
  if (borders.bottom > 0) flags |= 0x100;
  ACCENT_POLICY accent = {DWORD(state), flags, color, 0};
  WINDOWCOMPOSITIONATTRIBDATA data = {kAccentAttribute, &accent, sizeof(accent)};
  apply(m_hWnd, &data);
  return true;
}

void CKivWnd::SetWin10AeroGlassColor(DWORD color) {
  m_dwAccentColor = (color & 0xFF00FF00) | ((color >> 16) & 0xFF) | ((color & 0xFF) << 16);
}

LRESULT CKivWnd::OnDwmCompositionChanged(UINT, WPARAM, LPARAM, BOOL& handled) {
  if (m_bAutoAeroGlass) {
    EnableWindowAeroGlass(true);
  } else {
    handled = FALSE;
  }
  return 0;
}

}  // namespace KivLib
