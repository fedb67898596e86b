// Touch panning on Windows 7 and later: the window asks for single-finger pans, and a pan that
// starts over a scrolling panel is remembered for the moves that follow. The gesture calls are
// looked up by name, since XP has none of them.
#include "kivlib/control/ControlUI.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/core/SystemLibrary.h"
#include "kivlib/window/KivWnd.h"

namespace KivLib {

namespace {

// Each function is looked up separately, and the methods below test the pointers they need before
// calling them.
CPaintManager::GestureFunctions SystemGestures() {
  CPaintManager::GestureFunctions functions = {
      SystemFunctionAs<PFN_SETGESTURECONFIG>(L"user32.dll", "SetGestureConfig"),
      SystemFunctionAs<PFN_GETGESTUREINFO>(L"user32.dll", "GetGestureInfo"),
      SystemFunctionAs<PFN_CLOSEGESTUREINFOHANDLE>(L"user32.dll", "CloseGestureInfoHandle"),
      SystemFunctionAs<PFN_BEGINPANNINGFEEDBACK>(L"uxtheme.dll", "BeginPanningFeedback"),
      SystemFunctionAs<PFN_ENDPANNINGFEEDBACK>(L"uxtheme.dll", "EndPanningFeedback"),
      SystemFunctionAs<PFN_UPDATEPANNINGFEEDBACK>(L"uxtheme.dll", "UpdatePanningFeedback"),
  };
  return functions;
}

// One axis of a pan: the content follows the finger, and what the bar cannot take (or all of it,
// without a bar) is added to the overshoot that the panning feedback shows.
void PanAxis(bool hasBar, LONG& position, LONG range, LONG last, LONG next, int& overshoot) {
  if (!hasBar) {
    overshoot += next - last;
    return;
  }
  // The scroll position moves against the finger: a finger going from 300 to 280 takes position
  // 100 to 120. Without a bar the position is left untouched.
  position += last - next;
  if (position < 0)
    overshoot += position;
  else if (position >= range)
    overshoot += position - range;
}

// A separate flag marks the replacement, so even a table of null pointers counts as one and
// behaves like a system without gestures.
bool g_bGesturesReplaced = false;
CPaintManager::GestureFunctions g_Gestures = {};

}  // namespace

// The table is copied, so the caller need not keep it. Null brings the system functions back.
void CPaintManager::SetGestureFunctions(const GestureFunctions* functions) {
  g_bGesturesReplaced = functions != nullptr;
  g_Gestures = functions ? *functions : GestureFunctions{};
}

const CPaintManager::GestureFunctions& CPaintManager::Gestures() {
  // The lookup runs once, on the first call, even if a replacement is set at that time.
  static const GestureFunctions system = SystemGestures();
  return g_bGesturesReplaced ? g_Gestures : system;
}

LRESULT CPaintManager::OnWindowsGestureNotify(UINT, WPARAM, LPARAM, int& handled) {
  const PFN_SETGESTURECONFIG configure = Gestures().setGestureConfig;
  if (!configure) return 0;
  GESTURECONFIG config = {GID_PAN,
                          GC_PAN_WITH_SINGLE_FINGER_VERTICALLY | GC_PAN_WITH_SINGLE_FINGER_HORIZONTALLY,
                          GC_PAN_WITH_GUTTER | GC_PAN_WITH_INERTIA};
  // The message counts as handled only if Windows accepts the configuration; otherwise
  // RouteMessage lets it go on.
  if (configure(GetPaintWindow(), 0, 1, &config, sizeof(config))) handled = 1;
  return 0;
}

// The gesture handle is closed only where the message is marked handled. On the other paths it
// stays open, because the message goes on to default processing, which closes it.
LRESULT CPaintManager::DecodeWindowGesture(UINT, WPARAM, LPARAM lParam, int& handled) {
  const GestureFunctions& gestures = Gestures();
  if (!gestures.getGestureInfo || !gestures.closeGestureInfoHandle) return 0;
  const HGESTUREINFO info = reinterpret_cast<HGESTUREINFO>(lParam);
  GESTUREINFO gesture = {};
  // Windows checks this size, so it must be set before the call.
  gesture.cbSize = sizeof(gesture);
  if (!gestures.getGestureInfo(info, &gesture)) return 0;
  const POINT location = {gesture.ptsLocation.x, gesture.ptsLocation.y};
  if (gesture.dwID == GID_BEGIN) {
    m_ptPanLast = location;
    // Null is stored when no scrolling panel lies under the finger, and the pan messages that
    // follow are then left unhandled.
    m_pPanPanel = FindPanPanel(location);
  } else if (gesture.dwID == GID_PAN && m_pPanPanel) {
    const HWND window = GetPaintWindow();
    if (gesture.dwFlags & GF_BEGIN) {
      if (gestures.beginPanningFeedback) gestures.beginPanningFeedback(window);
      // The overshoot adds up over the messages of one pan, so each pan has to start from zero.
      m_nPanOvershootX = m_nPanOvershootY = 0;
    } else if (gesture.dwFlags & GF_END) {
      if (gestures.endPanningFeedback) gestures.endPanningFeedback(window, TRUE);
      m_nPanOvershootX = m_nPanOvershootY = 0;
    }
    // Both axes work on this copy, and the panel gets the new position in a single call.
    SIZE position = m_pPanPanel->GetScrollPos();
    const SIZE range = m_pPanPanel->GetScrollRange();
    PanAxis(m_pPanPanel->GetHorzScrollBar() != nullptr, position.cx, range.cx, m_ptPanLast.x, location.x,
            m_nPanOvershootX);
    PanAxis(m_pPanPanel->GetVertScrollBar() != nullptr, position.cy, range.cy, m_ptPanLast.y, location.y,
            m_nPanOvershootY);
    if (gestures.updatePanningFeedback && (m_nPanOvershootX || m_nPanOvershootY))
      gestures.updatePanningFeedback(window, m_nPanOvershootX, m_nPanOvershootY,
                                     gesture.dwFlags & GF_INERTIA);
    // Each step is measured from the previous message, so the location is stored only after both
    // axes have used the old one.
    m_ptPanLast = location;
    m_pPanPanel->SetScrollPos(position);
    m_pPanPanel->Invalidate();
  } else {
    return 0;
  }
  handled = 1;
  gestures.closeGestureInfoHandle(info);
  return 0;
}

// Gesture locations are screen coordinates while the control search uses client ones. The point is
// passed by value, so converting it leaves the caller's location unchanged.
CPanelUI* CPaintManager::FindPanPanel(POINT screenPoint) {
  ::ScreenToClient(GetPaintWindow(), &screenPoint);
  CControlUI* control = FindControlFromPoint(screenPoint);
  if (!control) return nullptr;
  // The control itself is preferred if it is a scrolling panel; otherwise the nearest one around
  // it is taken. Both checks pass false for the range, unlike the wheel, which passes true.
  if (control->IsSurportScroll(false) && control->GetInterface(L"Panel"))
    return static_cast<CPanelUI*>(control);
  return FindScrollControl(control, false);
}

}  // namespace KivLib
