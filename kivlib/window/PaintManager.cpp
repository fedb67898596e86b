/*
 * Keeps the state one window needs to paint itself and run its controls: memory surfaces,
 * background properties, the name and id maps, timers, notifications and message filters. Controls
 * share the owner window's Windows timers through records that map a control and its own id to a
 * window timer id, while animated controls share a single extra timer. Repaint requests go
 * straight to the owner as WM_PAINT messages, with the kind of paint in wParam. Posted
 * notifications wait in a queue that this class owns, whereas controls, notifiers and filters are
 * held as plain pointers that it does not delete here. Most calls accept a manager without an
 * owner and then return null or false or work with a zero size.
 */
#include "kivlib/window/PaintManager.h"

#include "kivlib/core/ParentLink.h"
#include "kivlib/window/CaretUI.h"
#include "kivlib/window/KivWnd.h"
#include "kivlib/window/MemDC.h"

namespace KivLib {

// Static, so replacing these pointers changes the timer calls of every manager at once, including
// the later kill of timers that are already running.
CPaintManager::SETTIMERFUNC CPaintManager::s_pfnSetTimer = ::SetTimer;
CPaintManager::KILLTIMERFUNC CPaintManager::s_pfnKillTimer = ::KillTimer;

namespace {

// Used as a modulus, so control timers get window ids from 0 to 254, less the reserved ones.
const UINT kWindowTimerIdRange = 255;
// Lies outside the 0 to 254 range of control timers, so the shared animation timer cannot collide
// with one of them.
const UINT kAniTimerId = 8192;
// The starting period in milliseconds. SetAniTimer only raises the period from here unless a fixed
// one is set, and a fixed period may be shorter.
const UINT kAniTimerMinElapse = 150;

// Window timer ids that control timers must leave alone: 0 is no id for SetTimer, 1 runs window
// animations, and 101-110 belong to the calendar program's own window timers.
bool IsReservedWindowTimerId(UINT id) { return id == 0 || id == 1 || (id >= 101 && id <= 110); }

// The arrays store untyped pointers and the cast is unchecked, so T must be the type that was
// added. This matters most where the result is deleted.
template <typename T>
T* ItemAt(const CKivPtrArray& list, int index) {
  return static_cast<T*>(list.GetAt(index));
}

// Takes out one occurrence of the pointer and leaves the object itself alone. An item that was
// added twice therefore needs two removals.
bool RemoveFirst(CKivPtrArray& list, void* item) {
  const int index = list.Find(item);
  return index >= 0 && list.Remove(index);
}

}  // namespace

// Null for either argument restores the Win32 function.
void CPaintManager::SetTimerFunctions(SETTIMERFUNC setTimer, KILLTIMERFUNC killTimer) {
  s_pfnSetTimer = setTimer ? setTimer : ::SetTimer;
  s_pfnKillTimer = killTimer ? killTimer : ::KillTimer;
}

// The layered flag starts true, so repaints take the layered path until IsLayeredWindow reads the
// real style. The corner flags start on but have no say until rounding itself is enabled. The last
// window timer id starts above the id range, which is harmless because only its remainder is used.
CPaintManager::CPaintManager()
    : m_pAlphaDC(nullptr),
      m_pForeDC(nullptr),
      m_pBackDC(nullptr),
      m_pAniDC(nullptr),
      m_byAlpha(255),
      m_byBackAlpha(255),
      m_byForeAlpha(255),
      m_bHasBack(false),
      m_bNeedPaintBack(true),
      m_bAlphaBlendBackColor(false),
      m_bFirstPaintBackImage(true),
      m_byBackGradientType(0),
      m_rcBackMargin(),
      m_rcForeEffectMargin(),
      m_dwBackColor(0),
      m_dwBackColor2(0),
      m_dwBackColor3(0),
      m_pstrBackImage(nullptr),
      m_pstrBackShadowImage(nullptr),
      m_pstrForeFrameImage(nullptr),
      m_pstrForeEffectImage(nullptr),
      m_bBackRound(false),
      m_bBackRoundCorners{true, true, true, true},
      m_bWindowRound(false),
      m_bWindowRoundCorners{true, true, true, true},
      m_uBackRoundRadius(6),
      m_uWindowRoundRadius(6),
      m_bLayered(true),
      m_bNeedAnimate(false),
      m_bBackBlur(false),
      m_szBackBlurSize(),
      m_szBackBlurRadius{3, 3},
      m_ptBackBlurPos(),
      m_bBackHsl(false),
      m_nBackHue(0),
      m_nBackSaturation(0),
      m_nBackLuminance(0),
      m_dwBackHslMask(0),
      m_rcInvalidate(),
      m_pFocus(nullptr),
      m_pEventHover(nullptr),
      m_pEventClick(nullptr),
      m_pEventKey(nullptr),
      m_pMenu(nullptr),
      m_pToolTip(nullptr),
      m_pMenuWindow(nullptr),
      m_pToolTipWindow(nullptr),
      m_hToolTipWnd(nullptr),
      m_pstrMenuXml(nullptr),
      m_ptLastMousePos{-1, -1},
      m_uLastWindowTimerId(4096),
      m_uAniTimerId(kAniTimerId),
      m_uAniTimerFixedElapse(0),
      m_uAniTimerElapse(kAniTimerMinElapse),
      m_bAniTimerRunning(false),
      m_bLayoutInited(false),
      m_bUpdateNeeded(false),
      m_bFocusNeeded(false),
      m_bWindowFocused(true),
      m_bMouseTracking(false),
      m_bMouseCapture(false),
      m_ptPanLast{-1, -1},
      m_nPanOvershootX(0),
      m_nPanOvershootY(0),
      m_pPanPanel(nullptr),
      m_mNameHash(63),
      m_mIDHash(63),
      m_pParentManager(nullptr),
      m_pOwner(nullptr),
      m_pCaret(nullptr) {}

// An owner that is still set must be alive here, because RemoveAllTimers asks it for its window
// handle. The menu pointer is only dropped, not deleted, while the surfaces, text buffers and
// undelivered notifications are owned and freed.
CPaintManager::~CPaintManager() {
  CParentLink<CPaintManager>::Cut(this);
  m_pMenu = nullptr;
  CloseToolTip();
  RemoveAllTimers();
  delete m_pAlphaDC;
  delete m_pBackDC;
  delete m_pForeDC;
  delete m_pAniDC;
  ReleaseBuffer(&m_pstrMenuXml);
  ReleaseBuffer(&m_pstrBackImage);
  ReleaseBuffer(&m_pstrBackShadowImage);
  ReleaseBuffer(&m_pstrForeEffectImage);
  ReleaseBuffer(&m_pstrForeFrameImage);
  for (int i = 0; i < m_aPostedNotifications.GetSize(); ++i)
    delete ItemAt<tagUINOTIFY>(m_aPostedNotifications, i);
  m_OnAfterPaint.Clear();
}

// ---- owner and links ----

void CPaintManager::Init(CKivWnd*) {}

HWND CPaintManager::GetPaintWindow() const { return m_pOwner ? m_pOwner->GetHWND() : nullptr; }

CControlUI* CPaintManager::GetRootControl() const { return m_pOwner ? m_pOwner->GetClientUI() : nullptr; }

void CPaintManager::SetParentManager(CPaintManager* manager) {
  CParentLink<CPaintManager>::Set(this, manager);
}

// Drops what refers to the current control tree: queued notifications, both maps, the post-paint
// list and the caret. The queued records are deleted before the array is emptied because it holds
// only their pointers. Timer and animation records are not touched; KillTimer, KillAniTimer and
// RemoveAllTimers handle those.
void CPaintManager::ClearClientControlRelative() {
  for (int i = 0; i < m_aPostedNotifications.GetSize(); ++i)
    delete ItemAt<tagUINOTIFY>(m_aPostedNotifications, i);
  m_aPostedNotifications.Empty();
  m_mNameHash.RemoveAll();
  m_mIDHash.RemoveAll();
  m_aPostPaintControls.Empty();
  delete m_pCaret;
  m_pCaret = nullptr;
}

// ---- paint properties ----

void CPaintManager::SetBackColor(DWORD color) {
  // The back setters refresh the has-background flag but do not mark the back layer for redrawing;
  // NeedPaintBack does that.
  m_dwBackColor = color;
  IsHadBack();
}

void CPaintManager::SetBackColor2(DWORD color) {
  m_dwBackColor2 = color;
  IsHadBack();
}

void CPaintManager::SetBackColor3(DWORD color) {
  m_dwBackColor3 = color;
  IsHadBack();
}

void CPaintManager::SetBackImage(const wchar_t* image) {
  SetTextBuffer(&m_pstrBackImage, image);
  IsHadBack();
}

void CPaintManager::SetBackShadowImage(const wchar_t* image) {
  SetTextBuffer(&m_pstrBackShadowImage, image);
  IsHadBack();
}

// Recomputes the flag from all five sources and stores it, so each setter of a source has to call
// it. A colour value of 0 counts as no colour.
bool CPaintManager::IsHadBack() {
  m_bHasBack = m_dwBackColor || m_dwBackColor2 || m_dwBackColor3 || !IsBufferEmpty(m_pstrBackImage) ||
               !IsBufferEmpty(m_pstrBackShadowImage);
  return m_bHasBack;
}

BYTE GradientTypeFromText(const wchar_t* text) {
  return CKivBaseClass::IsTextEqual(text, L"vertical")     ? 2
         : CKivBaseClass::IsTextEqual(text, L"horizontal") ? 1
                                                           : 0;
}

void CPaintManager::SetBackColorGradientType(const wchar_t* type) {
  m_byBackGradientType = GradientTypeFromText(type);
}

void CPaintManager::SetBackMargin(int left, int top, int right, int bottom) {
  m_rcBackMargin = {left, top, right, bottom};
}

void CPaintManager::SetForeEffectMargin(int left, int top, int right, int bottom) {
  m_rcForeEffectMargin = {left, top, right, bottom};
}

namespace {

// A negative value keeps the corner as it is, 0 turns it off and a positive value turns it on. For
// example, -1, 0, 1, -1 switches right-top off and left-bottom on and leaves the other two alone.
// The order is left-top, right-top, left-bottom, right-bottom.
void SetCorners(bool corners[4], int leftTop, int rightTop, int leftBottom, int rightBottom) {
  const int values[4] = {leftTop, rightTop, leftBottom, rightBottom};
  for (int i = 0; i < 4; ++i)
    if (values[i] >= 0) corners[i] = values[i] > 0;
}

}  // namespace

void CPaintManager::SetBackRoundConer(int leftTop, int rightTop, int leftBottom, int rightBottom) {
  SetCorners(m_bBackRoundCorners, leftTop, rightTop, leftBottom, rightBottom);
}

void CPaintManager::SetWindowRoundConer(int leftTop, int rightTop, int leftBottom, int rightBottom) {
  SetCorners(m_bWindowRoundCorners, leftTop, rightTop, leftBottom, rightBottom);
}

// Stores all the values even when disabling, but only enabling requests a redraw of the back
// layer.
void CPaintManager::NeedPaintHslBack(bool enable, short hue, short saturation, short luminance, DWORD mask) {
  m_bBackHsl = enable;
  m_nBackHue = hue;
  m_nBackSaturation = saturation;
  m_nBackLuminance = luminance;
  m_dwBackHslMask = mask;
  if (enable) m_bNeedPaintBack = true;
}

// ---- surfaces ----

HDC CPaintManager::GetPaintDC() const { return m_pAlphaDC ? m_pAlphaDC->GetHDC() : nullptr; }

// Returns false while the client area has no size, although the CMemDC object exists by then. A
// later call with a real size finds no HDC in it and creates one, or resizes the one it has.
bool CPaintManager::CreateAlphaPaintDC() {
  if (!m_pOwner) return false;
  // A window created without a size (menus, pop-ups) still gets its alpha DC: the first layout
  // after it is sized resizes the DC, and a window without one would never paint.
  if (!m_pAlphaDC) m_pAlphaDC = new CMemDC;
  const SIZE size = m_pOwner->GetClientSize();
  if (size.cx <= 0 || size.cy <= 0) return false;
  if (m_pAlphaDC->GetHDC()) return m_pAlphaDC->ResizeBitmap(UINT(size.cx), UINT(size.cy));
  return m_pAlphaDC->Create(UINT(size.cx), UINT(size.cy)) != nullptr;
}

DWORD CPaintManager::GetForePixel(const POINT& point) const {
  if (!m_pForeDC || !m_pForeDC->GetBits()) return 0;
  if (point.x < 0 || point.y < 0 || UINT(point.x) >= m_pForeDC->GetWidth() ||
      UINT(point.y) >= m_pForeDC->GetHeight())
    return 0;
  const DWORD* pixels = reinterpret_cast<const DWORD*>(m_pForeDC->GetBits());
  // Pixels lie row by row, one DWORD each. With a width of 100, point (5, 2) is element 2 * 100 +
  // 5 = 205. The product is computed in size_t to keep it from overflowing int.
  return pixels[size_t(point.y) * m_pForeDC->GetWidth() + size_t(point.x)];
}

// Called before the back layer is used. A new surface, or one for which ResizeBitmap returns true,
// has lost its picture, so the layer is marked for redrawing. When either client dimension is 0,
// an existing surface keeps its old size and content.
bool CPaintManager::CheckBackMemDC(HDC dc) {
  const SIZE size = m_pOwner ? m_pOwner->GetClientSize() : SIZE();
  if (!m_pBackDC) {
    m_pBackDC = new CMemDC;
    m_pBackDC->Create(dc, UINT(size.cx), UINT(size.cy));
    m_bNeedPaintBack = true;
  } else if (size.cx != 0 && size.cy != 0 && m_pBackDC->ResizeBitmap(UINT(size.cx), UINT(size.cy))) {
    m_bNeedPaintBack = true;
  }
  return true;
}

// Works like CheckBackMemDC but sets no redraw flag, since m_bNeedPaintBack concerns the back
// layer only.
bool CPaintManager::CheckForeMemDC(HDC dc) {
  const SIZE size = m_pOwner ? m_pOwner->GetClientSize() : SIZE();
  if (!m_pForeDC) {
    m_pForeDC = new CMemDC;
    m_pForeDC->Create(dc, UINT(size.cx), UINT(size.cy));
  } else if (size.cx != 0 && size.cy != 0) {
    m_pForeDC->ResizeBitmap(UINT(size.cx), UINT(size.cy));
  }
  return true;
}

// Resizes only the surfaces that already exist. A missing back surface needs no mark here because
// CheckBackMemDC sets it on creation. The animation surface is left out, as CreateAniDC gives it
// its size.
void CPaintManager::ResizePaintDC() {
  const SIZE size = m_pOwner ? m_pOwner->GetClientSize() : SIZE();
  for (CMemDC* dc : {m_pAlphaDC, m_pForeDC, m_pBackDC})
    if (dc) dc->ResizeBitmap(UINT(size.cx), UINT(size.cy));
  if (m_pBackDC) m_bNeedPaintBack = true;
}

// The pointers are nulled as well as deleted, because the create and check methods take null to
// mean that a new surface is needed.
void CPaintManager::ReleasePaintDC() {
  for (CMemDC** dc : {&m_pAlphaDC, &m_pBackDC, &m_pForeDC, &m_pAniDC}) {
    delete *dc;
    *dc = nullptr;
  }
}

void CPaintManager::ReleaseAniDC() {
  delete m_pAniDC;
  m_pAniDC = nullptr;
}

bool CPaintManager::CreateAniDC(UINT cx, UINT cy) {
  if (m_pAniDC) {
    m_pAniDC->ResizeBitmap(cx, cy);
    // A reused surface still holds the previous animation's pixels, so it is cleared before it is
    // handed out again.
    m_pAniDC->ClearBitmap();
    return true;
  }
  m_pAniDC = new CMemDC;
  m_pAniDC->Create(cx, cy);
  return true;
}

// Refreshes the cached flag that InvalidateRect uses to choose its path, so it must be called
// again after the window's extended style changes.
bool CPaintManager::IsLayeredWindow() {
  if (!m_pOwner) return false;
  m_bLayered = (::GetWindowLongPtrW(m_pOwner->GetHWND(), GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
  return m_bLayered;
}

// A null rect means the whole client area. An empty rectangle returns false before anything is
// stored, so m_rcInvalidate keeps its former value.
bool CPaintManager::InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!m_pOwner) return false;
  const RECT rc = rect ? *rect : m_pOwner->GetClientRect();
  if (IsEmptyPaintRect(rc)) return false;
  // Stored before the message is sent, because the paint runs inside HandleMessage and
  // GetInvalidateRect must already give the new area.
  m_rcInvalidate = rc;
  if (m_bLayered) {
    m_pOwner->HandleMessage(WM_PAINT, UIPAINT_ALPHA, 0);
    return true;
  }
  if (::IsWindow(hwnd)) ::InvalidateRect(hwnd, &m_rcInvalidate, erase);
  m_pOwner->HandleMessage(WM_PAINT, UIPAINT_NORMAL, 0);
  return true;
}

bool CPaintManager::Invalidate() { return m_pOwner && InvalidateRect(m_pOwner->GetHWND(), nullptr, FALSE); }

bool CPaintManager::Invalidate(const RECT& rect) {
  return m_pOwner && InvalidateRect(m_pOwner->GetHWND(), &rect, FALSE);
}

// The control travels in lParam, and m_rcInvalidate is left as it was.
bool CPaintManager::InvalidateCaret(CControlUI* control) {
  if (!m_pOwner || !control) return false;
  m_pOwner->HandleMessage(WM_PAINT, UIPAINT_CARET, reinterpret_cast<LPARAM>(control));
  return true;
}

// Makes the caret on first use and returns the same one afterwards. ClearClientControlRelative
// deletes it, so callers must not keep the pointer past that call.
CCaretUI* CPaintManager::CreateCaretUI() {
  if (!m_pCaret) m_pCaret = new CCaretUI(this, m_pOwner ? m_pOwner->GetResourceManager() : nullptr);
  return m_pCaret;
}

// ---- post-paint list ----

bool CPaintManager::AddPostPaint(CControlUI* control) {
  // A control that is already listed counts as success and keeps its position.
  return m_aPostPaintControls.Find(control) >= 0 || m_aPostPaintControls.Add(control);
}

bool CPaintManager::RemovePostPaint(CControlUI* control) {
  return RemoveFirst(m_aPostPaintControls, control);
}

// The index applies to the list after the control has been taken out. With A, B, C, moving A to
// index 2 gives B, C, A. A control that was not listed is simply inserted.
bool CPaintManager::SetPostPaintIndex(CControlUI* control, int index) {
  RemovePostPaint(control);
  return m_aPostPaintControls.InsertAt(index, control);
}

// ---- registry ----

bool CPaintManager::AddControlToNameHash(const wchar_t* name, CControlUI* control) {
  if (IsBufferEmpty(name)) return false;
  // The map keeps a bare pointer and nothing here checks that the control is still alive, so its
  // entry has to be removed before the control is destroyed.
  m_mNameHash.Set(name, control);
  return true;
}

bool CPaintManager::AddControlToIDHash(const wchar_t* id, CControlUI* control) {
  if (IsBufferEmpty(id)) return false;
  m_mIDHash.Set(id, control);
  return true;
}

bool CPaintManager::RemoveControlFromNameHash(const wchar_t* name) {
  return !IsBufferEmpty(name) && m_mNameHash.Remove(name);
}

bool CPaintManager::RemoveControlFromIDHash(const wchar_t* id) {
  return !IsBufferEmpty(id) && m_mIDHash.Remove(id);
}

bool CPaintManager::RemoveControlFromNameHash(const wchar_t* name, CControlUI* control) {
  // If two controls used the same name and the entry now points to the second, removing the first
  // returns false and the second can still be found.
  return !IsBufferEmpty(name) && m_mNameHash.Find(name) == control && m_mNameHash.Remove(name);
}

bool CPaintManager::RemoveControlFromIDHash(const wchar_t* id, CControlUI* control) {
  return !IsBufferEmpty(id) && m_mIDHash.Find(id) == control && m_mIDHash.Remove(id);
}

CControlUI* CPaintManager::FindControlFromNameHash(const wchar_t* name) const {
  // Without a root control, lookups return null even if the map still has entries.
  if (!GetRootControl() || IsBufferEmpty(name)) return nullptr;
  return static_cast<CControlUI*>(m_mNameHash.Find(name));
}

CControlUI* CPaintManager::FindControlFromIDHash(const wchar_t* id) const {
  if (!GetRootControl() || IsBufferEmpty(id)) return nullptr;
  return static_cast<CControlUI*>(m_mIDHash.Find(id));
}

// ---- capture ----

void CPaintManager::SetCapture() {
  ::SetCapture(GetPaintWindow());
  m_bMouseCapture = true;
}

void CPaintManager::ReleaseCapture() {
  ::ReleaseCapture();
  m_bMouseCapture = false;
}

// ---- timers ----

bool CPaintManager::IsWindowTimerIdHeld(UINT id) const {
  for (int i = 0; i < m_aTimers.GetSize(); ++i)
    if (ItemAt<tagTIMERINFO>(m_aTimers, i)->uWinTimer == id) return true;
  return false;
}

// Goes round the range from the last id given out, so a freed id is not reused at once. The first
// call computes (4096 + 1) % 255 = 17. After 100 the next candidate is 111, as 101 to 110 are
// reserved, and after 254 it wraps past 0 and 1 to 2. The 255 tries visit each id once, so 0 means
// that none is free.
UINT CPaintManager::AllocateWindowTimerId() {
  for (UINT tries = 0; tries < kWindowTimerIdRange; ++tries) {
    m_uLastWindowTimerId = (m_uLastWindowTimerId + 1) % kWindowTimerIdRange;
    const UINT id = m_uLastWindowTimerId;
    if (!IsReservedWindowTimerId(id) && !IsWindowTimerIdHeld(id)) return id;
  }
  return 0;
}

// A timer that is already running is refused and keeps its old period; to change the period, kill
// it first. A killed record is revived with its old window id and the new period.
bool CPaintManager::SetTimer(CControlUI* control, UINT id, UINT elapse) {
  const HWND owner = GetPaintWindow();
  for (int i = 0; i < m_aTimers.GetSize(); ++i) {
    tagTIMERINFO* timer = ItemAt<tagTIMERINFO>(m_aTimers, i);
    if (timer->pSender != control || timer->nLocalID != id) continue;
    if (!timer->bKilled) return false;
    if (!s_pfnSetTimer(owner, timer->uWinTimer, elapse, nullptr)) return false;
    timer->bKilled = false;
    return true;
  }
  const UINT windowId = AllocateWindowTimerId();
  if (windowId == 0 || !s_pfnSetTimer(owner, windowId, elapse, nullptr)) return false;
  tagTIMERINFO* timer = new tagTIMERINFO{control, id, owner, windowId, false};
  // The Windows timer is already running at this point, so if the record cannot be stored the
  // timer is stopped again. Otherwise it would keep firing with no control to route it to.
  if (!m_aTimers.Add(timer)) {
    s_pfnKillTimer(owner, windowId);
    delete timer;
    return false;
  }
  return true;
}

// With remove false the record stays, marked as killed, and reserves its window id for a later
// SetTimer. A record already marked is skipped, so a second call returns false and cannot remove
// it; the overload without an id does that.
bool CPaintManager::KillTimer(CControlUI* control, UINT id, bool remove) {
  for (int i = m_aTimers.GetSize() - 1; i >= 0; --i) {
    tagTIMERINFO* timer = ItemAt<tagTIMERINFO>(m_aTimers, i);
    if (timer->pSender != control || timer->nLocalID != id || timer->bKilled) continue;
    if (::IsWindow(timer->hWnd)) s_pfnKillTimer(timer->hWnd, timer->uWinTimer);
    timer->bKilled = true;
    if (remove) {
      m_aTimers.Remove(i);
      delete timer;
    }
    return true;
  }
  return false;
}

void CPaintManager::KillTimer(CControlUI* control) {
  // Runs backwards because Remove(i) shifts the later records down, and a forward loop would skip
  // the one after each removal. Killed records go too, which leaves no record pointing at this
  // control.
  for (int i = m_aTimers.GetSize() - 1; i >= 0; --i) {
    tagTIMERINFO* timer = ItemAt<tagTIMERINFO>(m_aTimers, i);
    if (timer->pSender != control) continue;
    if (!timer->bKilled && ::IsWindow(timer->hWnd)) s_pfnKillTimer(timer->hWnd, timer->uWinTimer);
    m_aTimers.Remove(i);
    delete timer;
  }
}

// A record that was killed but kept reports false, the same as no record at all.
bool CPaintManager::IsTimer(CControlUI* control, UINT id) const {
  for (int i = 0; i < m_aTimers.GetSize(); ++i) {
    const tagTIMERINFO* timer = ItemAt<tagTIMERINFO>(m_aTimers, i);
    if (timer->pSender == control && timer->nLocalID == id) return !timer->bKilled;
  }
  return false;
}

// Without an owner no record counts as foreign, so each live timer is stopped through the window
// handle saved in its record. The animation timer and its control list are cleared as well.
void CPaintManager::RemoveAllTimers() {
  const HWND owner = GetPaintWindow();
  for (int i = 0; i < m_aTimers.GetSize(); ++i) {
    tagTIMERINFO* timer = ItemAt<tagTIMERINFO>(m_aTimers, i);
    // Timers set on another window are not this manager's to stop, but their records go.
    const bool foreign = m_pOwner && timer->hWnd != owner;
    if (!foreign && !timer->bKilled && ::IsWindow(timer->hWnd)) s_pfnKillTimer(timer->hWnd, timer->uWinTimer);
    delete timer;
  }
  m_aTimers.Empty();
  StopAniTimer();
  m_aAniControls.Empty();
}

// The period is stored even if the timer cannot be set; the running flag follows the actual
// result.
bool CPaintManager::StartAniTimer(UINT elapse) {
  m_uAniTimerElapse = elapse;
  m_bAniTimerRunning = s_pfnSetTimer(GetPaintWindow(), m_uAniTimerId, elapse, nullptr) != 0;
  return m_bAniTimerRunning;
}

void CPaintManager::StopAniTimer() {
  if (m_bAniTimerRunning) s_pfnKillTimer(GetPaintWindow(), m_uAniTimerId);
  m_bAniTimerRunning = false;
}

// One timer serves all animated controls, so the longest requested period wins. At 150, a request
// for 200 restarts the timer at 200, and a later request for 100 leaves it there. A non-zero fixed
// period overrides the requests. Returns false if the control is already listed or the timer
// cannot start.
bool CPaintManager::SetAniTimer(CControlUI* control, UINT elapse) {
  if (m_aAniControls.Find(control) >= 0) return false;
  if (m_uAniTimerFixedElapse == 0 && elapse > m_uAniTimerElapse) {
    StopAniTimer();
    m_uAniTimerElapse = elapse;
  } else if (m_uAniTimerFixedElapse != 0 && m_uAniTimerFixedElapse != m_uAniTimerElapse) {
    StopAniTimer();
    m_uAniTimerElapse = m_uAniTimerFixedElapse;
  }
  if (!m_bAniTimerRunning && !StartAniTimer(m_uAniTimerElapse)) return false;
  return m_aAniControls.Add(control);
}

void CPaintManager::KillAniTimer(CControlUI* control) {
  RemoveFirst(m_aAniControls, control);
  // The timer stops with the last control, but its period is kept, so the next SetAniTimer starts
  // from that value and not from the initial one.
  if (m_aAniControls.IsEmpty()) StopAniTimer();
}

// Takes effect at once only if the timer is running; otherwise the next SetAniTimer picks it up.
// Passing 0 lifts the fixed period, and a running timer keeps its current one.
void CPaintManager::SetAniBoxTimerElapse(UINT elapse) {
  m_uAniTimerFixedElapse = elapse;
  if (m_bAniTimerRunning && elapse != 0 && elapse != m_uAniTimerElapse) {
    StopAniTimer();
    StartAniTimer(elapse);
  }
}

// ---- notifications and message filters ----

bool CPaintManager::AddNotifier(IUINOTIFY* notifier) { return m_aNotifiers.Add(notifier); }

bool CPaintManager::RemoveNotifier(IUINOTIFY* notifier) { return RemoveFirst(m_aNotifiers, notifier); }

// Calls the notifiers in the order they were added and stops at the first that returns true. The
// record lives on the stack, so a handler must not keep its address.
bool CPaintManager::SendNotify(CControlUI* sender, UINT code, WPARAM wParam, LPARAM lParam) {
  tagUINOTIFY notify = {code, sender, ::GetTickCount(), m_ptLastMousePos, wParam, lParam, nullptr};
  for (int i = 0; i < m_aNotifiers.GetSize(); ++i)
    if (ItemAt<IUINOTIFY>(m_aNotifiers, i)->HandleNotify(notify)) return true;
  return false;
}

// The time and mouse position are taken now, not at delivery. The queue owns the record until
// DeliverPostedNotifications or a clean-up deletes it.
bool CPaintManager::PostNotify(CControlUI* sender, UINT code, WPARAM wParam, LPARAM lParam) {
  tagUINOTIFY* notify =
      new tagUINOTIFY{code, sender, ::GetTickCount(), m_ptLastMousePos, wParam, lParam, nullptr};
  if (!m_aPostedNotifications.Add(notify)) delete notify;
  return true;
}

void CPaintManager::DeliverPostedNotifications() {
  // The record leaves the queue before any handler runs, so a handler that clears the queue cannot
  // delete the record in use. Anything a handler posts is delivered in this same loop. Unlike
  // SendNotify, the return values are ignored and the later notifiers are still called.
  while (!m_aPostedNotifications.IsEmpty() && m_aPostedNotifications.GetAt(0)) {
    tagUINOTIFY* notify = ItemAt<tagUINOTIFY>(m_aPostedNotifications, 0);
    m_aPostedNotifications.Remove(0);
    for (int i = 0; i < m_aNotifiers.GetSize(); ++i)
      ItemAt<IUINOTIFY>(m_aNotifiers, i)->HandleNotify(*notify);
    delete notify;
  }
}

namespace {

// Adding a filter twice succeeds but keeps one entry, so a single removal is enough. AddNotifier
// makes no such check.
bool AddFilter(CKivPtrArray& list, IUIMessageFilter* filter) {
  return list.Find(filter) >= 0 || list.Add(filter);
}

}  // namespace

bool CPaintManager::AddPreMessageFilter(IUIMessageFilter* filter) {
  return AddFilter(m_aPreMessageFilters, filter);
}

bool CPaintManager::RemovePreMessageFilter(IUIMessageFilter* filter) {
  return RemoveFirst(m_aPreMessageFilters, filter);
}

bool CPaintManager::AddMessageFilter(IUIMessageFilter* filter) {
  return AddFilter(m_aMessageFilters, filter);
}

bool CPaintManager::RemoveMessageFilter(IUIMessageFilter* filter) {
  return RemoveFirst(m_aMessageFilters, filter);
}

}  // namespace KivLib
