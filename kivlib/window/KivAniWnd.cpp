/*
 * Shows and hides a layered window in steps by sliding, fading or flipping it, each step being one
 * picture handed to the present function. OnAniShowWindow prepares the run and then either starts
 * a timer or sends the animate paints itself in a loop. OnAnimatePaint draws one frame and
 * advances m_nCurStep; OnAniStepShow asks for the next frame or ends the run and carries out a
 * waiting close. A show renders the window once into the alpha DC and its frames are made from
 * that picture, while a hide uses what the alpha DC already holds. m_bShowing selects the show or
 * hide settings throughout.
 */
#include "kivlib/window/KivAniWnd.h"

#include "kivlib/core/KivString.h"
#include "kivlib/window/MemDC.h"
#include "pixel/core/TransformGdi.h"

namespace KivLib {

namespace {

const UINT_PTR kAniTimerId = 1;
// Shorter step times, 0 included, are raised to this. It matters to timer runs alone, since the
// loop reads no step time.
const UINT kMinStepTime = 10;

// These three are shared by all animated windows of the process; passing null to the setters puts
// the Win32 functions back.
UPDATELAYEREDWINDOWFUNC g_pfnPresent = ::UpdateLayeredWindow;
CPaintManager::SETTIMERFUNC g_pfnSetTimer = ::SetTimer;
CPaintManager::KILLTIMERFUNC g_pfnKillTimer = ::KillTimer;

bool HasPixels(const CMemDC* dc) { return dc && dc->GetWidth() > 0 && dc->GetHeight() > 0; }

// Caps instead of cutting off the high bits: 300 gives 255, where a plain cast would give 44.
BYTE CappedByte(const wchar_t* value) {
  const unsigned int number = CKivString::GetUintValue(value, 0);
  return number > 255 ? BYTE(255) : BYTE(number);
}

const tagWNDATTRIBUTE<CKivAniWnd> kAniAttributes[] = {
    {L"aniwindowtimer",
     [](CKivAniWnd& w, const wchar_t* v) { w.EnableAniTimer(CKivString::GetBoolValue(v)); }},
    {L"anishowtype", [](CKivAniWnd& w, const wchar_t* v) { w.SetAniShowType(CappedByte(v)); }},
    {L"anishowstep",
     [](CKivAniWnd& w, const wchar_t* v) { w.SetAniShowTotalStep(CKivString::GetUintValue(v)); }},
    {L"anishowtime",
     [](CKivAniWnd& w, const wchar_t* v) { w.SetAniShowStepTime(CKivString::GetUintValue(v)); }},
    {L"anishowstartangle",
     [](CKivAniWnd& w, const wchar_t* v) { w.SetAniShowStartAngle(CKivString::GetIntValue(v)); }},
    {L"anishowendangle",
     [](CKivAniWnd& w, const wchar_t* v) { w.SetAniShowEndAngle(CKivString::GetIntValue(v)); }},
    {L"anihidetype", [](CKivAniWnd& w, const wchar_t* v) { w.SetAniHideType(CKivString::GetByteValue(v)); }},
    {L"anihidestep",
     [](CKivAniWnd& w, const wchar_t* v) { w.SetAniHideTotalStep(CKivString::GetUintValue(v)); }},
    {L"anihidetime",
     [](CKivAniWnd& w, const wchar_t* v) { w.SetAniHideStepTime(CKivString::GetUintValue(v)); }},
    {L"anihidestartangle",
     [](CKivAniWnd& w, const wchar_t* v) { w.SetAniHideStartAngle(CKivString::GetIntValue(v)); }},
    {L"anihideendangle",
     [](CKivAniWnd& w, const wchar_t* v) { w.SetAniHideEndAngle(CKivString::GetIntValue(v)); }},
};

}  // namespace

// Both types start as none, so the window shows and closes like its base until an attribute sets
// one. The default angles turn a flip from edge-on (90) to flat (0) when showing and back when
// hiding.
CKivAniWnd::CKivAniWnd(const wchar_t* layoutFile)
    : CKivWnd(layoutFile),
      m_nCurStep(0),
      m_uPendingClose(0),
      m_bAniTimer(false),
      m_bShowing(false),
      m_byShowType(UIANI_NONE),
      m_nShowEndAngle(0),
      m_nShowStartAngle(90),
      m_uShowStepTime(20),
      m_uShowSteps(10),
      m_byHideType(UIANI_NONE),
      m_nHideEndAngle(90),
      m_nHideStartAngle(0),
      m_uHideStepTime(20),
      m_uHideSteps(10),
      m_ptSlideOrigin(),
      m_ptFlipOrigin(),
      m_szFrame(),
      m_pPopupLink(nullptr),
      m_bFrameLoop(false),
      m_bFramePending(false) {}

CKivAniWnd::~CKivAniWnd() {}

void CKivAniWnd::SetPresentFunction(UPDATELAYEREDWINDOWFUNC function) {
  g_pfnPresent = function ? function : ::UpdateLayeredWindow;
}

void CKivAniWnd::SetTimerFunctions(CPaintManager::SETTIMERFUNC setTimer,
                                   CPaintManager::KILLTIMERFUNC killTimer) {
  g_pfnSetTimer = setTimer ? setTimer : ::SetTimer;
  g_pfnKillTimer = killTimer ? killTimer : ::KillTimer;
}

bool CKivAniWnd::StartWindowTimer(UINT_PTR id, UINT elapse) {
  return g_pfnSetTimer(m_hWnd, id, elapse, nullptr) != 0;
}

void CKivAniWnd::StopWindowTimer(UINT_PTR id) { g_pfnKillTimer(m_hWnd, id); }

const wchar_t* CKivAniWnd::GetWindowClass() const { return L"KIVANISHOWWND"; }

bool CKivAniWnd::SetAttribute(const wchar_t* name, const wchar_t* value) {
  return SetTableAttribute(*this, kAniAttributes, name, value) || CKivWnd::SetAttribute(name, value);
}

bool CKivAniWnd::GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) {
  if (name && ::wcscmp(name, L"anishowtype") == 0) return GetXValue(value, int(m_byShowType));
  return CKivWnd::GetAttributeValue(name, value);
}

// ---- showing and closing ----

void CKivAniWnd::ShowWindow(bool show, bool activate, bool invalidate) {
  if (show) {
    // Only a change from hidden to visible is animated; the base handles the rest.
    if (m_byShowType == UIANI_NONE || IsVisible()) return CKivWnd::ShowWindow(show, activate, invalidate);
    // Close ignores calls while this is set, so a window shown again has to clear it to be
    // closable.
    m_bClosing = false;
  } else if (m_byHideType == UIANI_NONE || !IsVisible()) {
    return CKivWnd::ShowWindow(show, activate, invalidate);
  }
  // The base ShowWindow is not called on the animated path, so the notification is sent here.
  m_PaintManager.SendNotify(nullptr, UINOTIFY_WINDOWSHOW, WPARAM(show), 0);
  OnAniShowWindow(show);
}

void CKivAniWnd::Close(UINT code) {
  if (!IsWindow() || m_bClosing) return;
  OnAniCloseWindow(code);
}

void CKivAniWnd::OnAniCloseWindow(UINT code) {
  if (m_byHideType == UIANI_NONE) return CKivWnd::Close(code);
  // The code waits here until the last frame is done, when OnAniStepShow does the real closing; 0
  // means that no close is waiting.
  m_uPendingClose = code;
  OnAniShowWindow(false);
}

void CKivAniWnd::OnAniShowWindow(bool show) {
  // Set before anything else, because the step count and the choice of frame functions depend on
  // it.
  m_bShowing = show;
  // A window shown animated for the first time is laid out before its first frame.
  if (!m_PaintManager.IsLayoutInited()) m_PaintManager.InitLayout();
  switch (RunningType()) {
    case UIANI_SLIDEHORZ:
    case UIANI_SLIDEVERT:
      OnAnimateSlideWindow(show);
      break;
    case UIANI_FADE:
      OnAnimateFadeWindow(show);
      break;
    case UIANI_FLIPHORZ:
    case UIANI_FLIPVERT:
      OnAnimateFlipWindow(show);
      break;
    default:
      m_nCurStep = 0;
      break;
  }
  // Paired with EndAniPaint in OnAniStepShow when the steps run out.
  BeginAniPaint();
  // A timer run returns before its first frame is drawn, whereas the loop below returns after the
  // run has ended.
  if (m_bAniTimer) {
    const UINT stepTime = show ? m_uShowStepTime : m_uHideStepTime;
    StartWindowTimer(kAniTimerId, stepTime < kMinStepTime ? kMinStepTime : stepTime);
    return;
  }
  // Each step used to send the next frame from inside the previous one, so a large step count
  // ran the stack out; the frames now come one after another from this loop, each still
  // through WM_PAINT 5. An animation started from inside a frame runs its own loop.
  const bool outerLoop = m_bFrameLoop;
  m_bFrameLoop = true;
  // The last step may close the window, hence the IsWindow test before another frame is sent.
  do {
    m_bFramePending = false;
    SendMessageW(WM_PAINT, UIPAINT_ANIMATE, 0);
  } while (m_bFramePending && IsWindow());
  m_bFramePending = false;
  m_bFrameLoop = outerLoop;
}

// Called by each timer tick, or after each frame in a loop run. With 10 steps, ticks 1 to 10 each
// draw a frame and tick 11 ends the run, so the last frame stays up for one step time.
void CKivAniWnd::OnAniStepShow() {
  const int steps = int(m_bShowing ? m_uShowSteps : m_uHideSteps);
  if (m_nCurStep < steps) {
    if (m_bFrameLoop && !m_bAniTimer)
      m_bFramePending = true;
    else
      SendMessageW(WM_PAINT, UIPAINT_ANIMATE, 0);
    return;
  }
  // A later run must start from step 0 even where its preparation does not reset the counter.
  m_nCurStep = 0;
  EndAniPaint();
  if (m_bAniTimer) StopWindowTimer(kAniTimerId);
  if (m_uPendingClose != 0) {
    const UINT code = m_uPendingClose;
    // Cleared before closing, so that a step arriving during the close cannot start it a second
    // time.
    m_uPendingClose = 0;
    ::ShowWindow(m_hWnd, SW_HIDE);
    // The base is called directly, because this class's own Close would begin the hide animation
    // again.
    CKivWnd::Close(code);
  }
}

LRESULT CKivAniWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Without timer mode this id is left to the base class.
  if (message == WM_TIMER && wParam == kAniTimerId && m_bAniTimer) {
    OnAniStepShow();
    return 0;
  }
  return CKivWnd::HandleMessage(message, wParam, lParam);
}

LRESULT CKivAniWnd::OnAnimatePaint() {
  const BYTE type = RunningType();
  // Returning without a further step lets the frame loop end, as nothing sets m_bFramePending.
  if (type == UIANI_NONE) return 0;
  switch (type) {
    case UIANI_FADE:
      m_bShowing ? OnAnimateFadeShowWindow() : OnAnimateFadeHideWindow();
      break;
    case UIANI_FLIPHORZ:
    case UIANI_FLIPVERT:
      m_bShowing ? OnAnimateFlipShowWindow() : OnAnimateFlipHideWindow();
      break;
    case UIANI_SLIDEHORZ:
    case UIANI_SLIDEVERT:
      m_bShowing ? OnAnimateSlideShowWindow() : OnAnimateSlideHideWindow();
      break;
    default:
      break;
  }
  // Raised after drawing, so the frame functions see steps 0 to steps - 1.
  ++m_nCurStep;
  if (!m_bAniTimer) OnAniStepShow();
  return 0;
}

// ---- preparation ----

int CKivAniWnd::RunningSteps() const {
  const UINT steps = m_bShowing ? m_uShowSteps : m_uHideSteps;
  return steps == 0 ? 1 : int(steps);
}

void CKivAniWnd::PrepareFrames() {
  m_nCurStep = 0;
  const SIZE client = GetClientSize();
  m_PaintManager.CreateAniDC(UINT(client.cx), UINT(client.cy));
}

void CKivAniWnd::RenderWhole() {
  if (CMemDC* alpha = m_PaintManager.GetAlphaDC()) m_PaintManager.OnPaint(alpha, GetClientRect(), true);
}

void CKivAniWnd::OnAnimateSlideWindow(bool show) {
  PrepareFrames();
  POINT origin = {0, 0};
  ::ClientToScreen(m_hWnd, &origin);
  // Taken once for the whole run, so all frames are presented at the same screen position.
  m_ptSlideOrigin = origin;
  m_szFrame = GetClientSize();
  // A window being hidden is on screen already and needs neither rendering nor showing.
  if (!show) return;
  RenderWhole();
  ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
}

// The window is not shown here; PresentFade does that at step 0, just before presenting the first
// frame.
void CKivAniWnd::OnAnimateFadeWindow(bool show) {
  PrepareFrames();
  if (show) RenderWhole();
}

// Needs the same preparation as a slide: the frame surface, the screen origin and, for a show, the
// rendered window.
void CKivAniWnd::OnAnimateFlipWindow(bool show) {
  OnAnimateSlideWindow(show);
  m_ptFlipOrigin = m_ptSlideOrigin;
}

// ---- frames ----

void CKivAniWnd::Present(CMemDC* source, const POINT* position, SIZE size, BYTE alpha) {
  const HDC screen = ::GetDC(m_hWnd);
  POINT from = {0, 0};
  POINT where = position ? *position : POINT();
  // The constant alpha multiplies each pixel's own alpha, so 255 shows the picture with just the
  // transparency it has. The pixels have to be premultiplied.
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
  g_pfnPresent(m_hWnd, screen, position ? &where : nullptr, &size, source->GetHDC(), &from, 0, &blend,
               ULW_ALPHA);
  ::ReleaseDC(m_hWnd, screen);
}

// The window keeps its full size and the hidden part is left transparent. With a width of 300 and
// 10 steps, 3 visible parts copy the left 90 pixels.
void CKivAniWnd::PresentSlide(int visibleParts) {
  CMemDC* ani = m_PaintManager.GetAniDC();
  CMemDC* alpha = m_PaintManager.GetAlphaDC();
  if (!HasPixels(ani)) return;
  ani->ClearBitmap();
  const int steps = RunningSteps();
  int cx = m_szFrame.cx;
  int cy = m_szFrame.cy;
  if (RunningType() == UIANI_SLIDEHORZ)
    cx = cx * visibleParts / steps;
  else
    cy = cy * visibleParts / steps;
  // With no visible part the blit is skipped, yet the cleared surface is still presented, which
  // empties the window.
  if (alpha && cx > 0 && cy > 0) ::BitBlt(ani->GetHDC(), 0, 0, cx, cy, alpha->GetHDC(), 0, 0, SRCCOPY);
  Present(ani, &m_ptSlideOrigin, m_szFrame, 255);
}

// Of 10 steps, the first shows one part and the last all ten.
void CKivAniWnd::OnAnimateSlideShowWindow() { PresentSlide(m_nCurStep + 1); }

// Runs the other way: of 10 steps, the first leaves nine parts and the last none.
void CKivAniWnd::OnAnimateSlideHideWindow() { PresentSlide(RunningSteps() - m_nCurStep - 1); }

void CKivAniWnd::ShowAtClientOrigin() {
  POINT origin = {0, 0};
  ::ClientToScreen(m_hWnd, &origin);
  ::SetWindowPos(m_hWnd, nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
}

void CKivAniWnd::PresentFade(BYTE alpha) {
  CMemDC* source = m_PaintManager.GetAlphaDC();
  if (!HasPixels(source)) return;
  if (m_nCurStep == 0) ShowAtClientOrigin();
  Present(source, nullptr, SIZE{int(source->GetWidth()), int(source->GetHeight())}, alpha);
}

void CKivAniWnd::OnAnimateFadeShowWindow() {
  const int steps = RunningSteps();
  const int windowAlpha = m_PaintManager.GetAlpha();
  // With window alpha 200 and 10 steps the frames run 0, 20, 40 up to 160, and the last goes
  // straight to 200, so the run ends on the window's exact alpha.
  PresentFade(BYTE(m_nCurStep + 1 == steps ? windowAlpha : m_nCurStep * windowAlpha / steps));
}

void CKivAniWnd::OnAnimateFadeHideWindow() {
  const int steps = RunningSteps();
  const int windowAlpha = m_PaintManager.GetAlpha();
  // With the same numbers a hide runs 200, 180 down to 40, then 0.
  PresentFade(BYTE(m_nCurStep + 1 == steps ? 0 : windowAlpha * (steps - m_nCurStep) / steps));
}

void CKivAniWnd::PresentFlip(int angle) {
  CMemDC* ani = m_PaintManager.GetAniDC();
  CMemDC* alpha = m_PaintManager.GetAlphaDC();
  if (!HasPixels(ani)) return;
  // A turned picture covers less of the surface than the one before may have done, so old pixels
  // have to go first.
  ani->ClearBitmap();
  if (HasPixels(alpha)) {
    const RECT dest = {0, 0, int(ani->GetWidth()), int(ani->GetHeight())};
    const double turn = angle;
    const bool aboutHorizontal = RunningType() == UIANI_FLIPHORZ;
    // The picture turns about its own centre, and just one of the two angles is ever nonzero.
    FlipBitmapToDC(ani->GetHDC(), dest, alpha->GetXBITMAP(), alpha->GetWidth() / 2.0,
                   alpha->GetHeight() / 2.0, aboutHorizontal ? turn : 0.0, aboutHorizontal ? 0.0 : turn, 0.0);
  }
  Present(ani, &m_ptFlipOrigin, SIZE{int(ani->GetWidth()), int(ani->GetHeight())}, 255);
}

// The last step returns the end angle itself, free of rounding. With the default angles and 10
// steps a show gives 90, 81 down to 18, then 0, and a hide gives 0, 9 up to 72, then 90.
int CKivAniWnd::FlipFrameAngle(int start, int end, int step, int steps, bool showing) {
  if (step + 1 == steps) return end;
  return showing ? start - start * step / steps : start + (end - start) * step / steps;
}

void CKivAniWnd::OnAnimateFlipShowWindow() {
  PresentFlip(FlipFrameAngle(m_nShowStartAngle, m_nShowEndAngle, m_nCurStep, RunningSteps(), true));
}

void CKivAniWnd::OnAnimateFlipHideWindow() {
  PresentFlip(FlipFrameAngle(m_nHideStartAngle, m_nHideEndAngle, m_nCurStep, RunningSteps(), false));
}

}  // namespace KivLib
