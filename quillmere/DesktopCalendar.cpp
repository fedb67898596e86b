#include "quillmere/DesktopCalendar.h"

#include "kivlib/basic/ButtonUI.h"
#include "kivlib/collection/MenuItemUI.h"
#include "kivlib/control/ControlUI.h"
#include "kivlib/core/IniFile.h"
#include "quillmere/ClockFrameManager.h"
#include "quillmere/FrameTime.h"
#include "quillmere/MainFrame.h"
#include "quillmere/PaintCounters.h"
#include "quillmere/PlatformProbes.h"
#include "quillmere/ruzedor/RUZEdorCreater.h"

using KivLib::CKivString;
using KivLib::CMenuItemUI;
using KivLib::tagUINOTIFY;

namespace {

constexpr wchar_t kWindowSection[] = L"window";

CDesktopCalendar::TASKBARQUERY g_taskbarQuery = nullptr;

UINT_PTR WINAPI QueryShellTaskbar(DWORD message, APPBARDATA* data) {
  return ::SHAppBarMessage(message, data);
}

// The id text of a menu item in any base the C library reads (0x for hexadecimal, a leading 0 for
// octal); 0 when the item has none.
unsigned MenuItemId(CMenuItemUI* item) {
  const wchar_t* text = item->GetID();
  return KivLib::CKivBaseClass::IsBufferEmpty(text) ? 0u : static_cast<unsigned>(wcstoul(text, nullptr, 0));
}

bool IsWindowMenuId(unsigned id) { return id >= IDM_CALENDAR_FIRST && id <= IDM_CALENDAR_LAST; }

#ifdef QUILLMERE_PAINT_COUNTERS
// Footprint counters of test builds (quillmere/PaintCounters.h), in shared memory: writing them
// costs the measured program nothing, where a window property is a round trip to the window server.

// When the paint manager finished the picture of the paint under way; zero until it does.
LARGE_INTEGER g_renderedAt = {};

bool NoteRendered(void*) {
  ::QueryPerformanceCounter(&g_renderedAt);
  return true;
}

// The block, made on the first paint and kept for the life of the process; null when it cannot be.
tagPAINTCOUNTERS* PaintCounters() {
  static tagPAINTCOUNTERS* counters = [] {
    wchar_t name[64];
    PaintCountersName(::GetCurrentProcessId(), name);
    HANDLE mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                          sizeof(tagPAINTCOUNTERS), name);
    return mapping ? static_cast<tagPAINTCOUNTERS*>(::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0))
                   : nullptr;
  }();
  return counters;
}

LONGLONG MicrosecondsBetween(LARGE_INTEGER start, LARGE_INTEGER end) {
  LARGE_INTEGER frequency = {};
  ::QueryPerformanceFrequency(&frequency);
  return (end.QuadPart - start.QuadPart) * 1000000 / frequency.QuadPart;
}

LONGLONG MicrosecondsSinceProcessStart() {
  FILETIME created = {}, exited = {}, kernel = {}, user = {}, now = {};
  if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1;
  ::GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER from = {}, to = {};
  from.LowPart = created.dwLowDateTime;
  from.HighPart = created.dwHighDateTime;
  to.LowPart = now.dwLowDateTime;
  to.HighPart = now.dwHighDateTime;
  return static_cast<LONGLONG>((to.QuadPart - from.QuadPart) / 10);
}

void CountClockTick() {
  tagPAINTCOUNTERS* counters = PaintCounters();
  if (!counters) return;
  static WORD lastSecond = 0xFFFF;
  const WORD second = GetUtcNow().wSecond;
  if (second != lastSecond) ::InterlockedIncrement(&counters->newSecondTicks);
  lastSecond = second;
  ::InterlockedIncrement(&counters->clockTicks);
}

// A paint whose rectangle covers the seconds' units digit while it shows another image than at the
// last such paint.
void CountSecondPaint(const RECT& painted, KivLib::CControlUI* units) {
  tagPAINTCOUNTERS* counters = PaintCounters();
  if (!counters || !units || !units->IsVisible()) return;
  RECT both = {};
  const RECT digit = units->GetRect();
  if (!::IntersectRect(&both, &painted, &digit)) return;
  static CKivString lastImage;
  const CKivString image(units->GetBkImage() ? units->GetBkImage() : L"");
  if (image == lastImage) return;
  lastImage = image;
  ::InterlockedIncrement(&counters->secondPaints);
}

void CountPaint(LONGLONG cost, LONGLONG render) {
  tagPAINTCOUNTERS* counters = PaintCounters();
  if (!counters) return;
  if (counters->paints == 0) {
    counters->firstPaintAt = MicrosecondsSinceProcessStart();
    counters->firstPaint = cost;
    counters->firstRender = render;
  }
  counters->lastPaint = cost;
  counters->lastRender = render;
  if (cost > counters->maxPaint) counters->maxPaint = cost;
  // Counted last: a reader that sees the count sees the figures of that paint.
  ::InterlockedIncrement(&counters->paints);
}
#endif

}  // namespace

CDesktopCalendar::CDesktopCalendar(CMainFrame* frame)
    : CDesktopWindow(frame),
      m_pClockManager(nullptr),
      m_pCalendarManager(nullptr),
      m_pCreater(nullptr),
      m_bClosedByProgram(false),
      m_bPlaceKnown(false),
      m_ptPlace{0, 0},
      m_ptInParent{0, 0},
      m_bDragged(false),
      m_ptDragFrom{0, 0},
      m_bSettling(false) {}

CDesktopCalendar::~CDesktopCalendar() { DeleteFrameManagers(); }

const wchar_t* CDesktopCalendar::GetWindowClass() const { return L"zAdidivaDediravaDaz"; }

void CDesktopCalendar::Close(UINT code) {
  m_bClosedByProgram = true;
  CDesktopWindow::Close(code);
}

void CDesktopCalendar::SetLayoutFile(const wchar_t* name) { SetTextBuffer(&m_pstrLayoutFile, name); }

void CDesktopCalendar::SetTaskbarQuery(TASKBARQUERY query) { g_taskbarQuery = query; }

const wchar_t* CDesktopCalendar::SkinOfMenuCommand(unsigned id) {
  switch (id) {
    case IDM_SKIN_DEFAULT:
      return L"default";
    case IDM_SKIN_GREEN:
      return L"green";
    case IDM_SKIN_WHITE:
      return L"white";
  }
  return nullptr;
}

LRESULT CDesktopCalendar::OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = TRUE;
  m_pCreater = new CRUZEdorCreater;
  AddUICreater(m_pCreater);
  // The calendar shows no message box: without its layout it only goes away again.
  if (!AttachClientUI(m_pstrLayoutFile)) {
    Close(KivLib::UICLOSE_SELF);
    return 0;
  }
  m_PaintManager.AddNotifier(this);
#ifdef QUILLMERE_PAINT_COUNTERS
  m_PaintManager.GetAfterPaintEvents() += &NoteRendered;
#endif
  // The tick also follows the desktop the window sits in and the month view's day, so it runs in
  // every skin, with a clock or without one; a clock starts it again with the same period.
  StartWindowTimer(m_hWnd, TIMER_CLOCK, kClockTimerElapse);
  OnInitialize();
  return 0;
}

bool CDesktopCalendar::OnInitialize() {
  if (m_startChoices.bKnown)
    ApplyChoices(m_startChoices);
  else
    LoadWindowSettings();
  return true;
}

LRESULT CDesktopCalendar::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  // A window whose layout never came never read calendar.ini; its creation place must not
  // replace the position the file holds. Once the session's end has written what the program ends
  // with, the window goes without a word.
  if (GetClientUI() && (!m_pMainFrame || m_pMainFrame->MayWriteFiles())) SaveWindowSettings();
  // The object may live on a little, until a call of its own below has returned; the frame
  // stops counting on it as its window now.
  if (m_pMainFrame) m_pMainFrame->ForgetCalendar(this);
  return 0;
}

void CDesktopCalendar::OnFinalMessage(HWND) {
  // The frame must not keep a pointer to a window that deletes itself, whoever closed it.
  if (m_pMainFrame) m_pMainFrame->ForgetCalendar(this);
  delete this;
}

LRESULT CDesktopCalendar::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // A WM_CLOSE that no Close of this window posted (taskkill without /f, the restart manager) ends
  // the program, and only through the frame: it saves with this window still there and closes it
  // with the rest. The library's closing mark is not asked, since showing a window clears it.
  if (message == WM_CLOSE && !m_bClosedByProgram && m_pMainFrame && m_pMainFrame->IsWindow()) {
    ::PostMessageW(m_pMainFrame->GetHWND(), WM_QUITREQUEST, 0, 0);
    return 0;
  }
  if (message == WM_WINDOWPOSCHANGED && lParam) NoteMoved(*reinterpret_cast<const WINDOWPOS*>(lParam));
  if (message == WM_ENTERSIZEMOVE) {
    m_bDragged = true;
    const RECT rect = GetWindowRect();
    m_ptDragFrom = {rect.left, rect.top};
  }
  if (message == WM_EXITSIZEMOVE && m_bDragged) {
    // The place is where the user let go. A press on the caption that moved nothing leaves it, also
    // while the window stands on another monitor than its own.
    m_bDragged = false;
    const RECT rect = GetWindowRect();
    tagMOVEFACTS facts;
    facts.origin = MOVE_DROPPED;
    if ((rect.left != m_ptDragFrom.x || rect.top != m_ptDragFrom.y) && IsUsersMove(facts)) {
      m_ptInParent = InParent({rect.left, rect.top});
      KeepPlace({rect.left, rect.top});
    }
  }
  if (message == WM_TIMER) {
    BOOL handled = TRUE;
    const LRESULT result = OnTimer(message, wParam, lParam, &handled);
    if (handled) return result;
  }
#ifdef QUILLMERE_PAINT_COUNTERS
  // The paints that bring the picture to the screen: a layered update, an ordinary window's paint
  // and a control's own update.
  if (message == WM_PAINT && (wParam == KivLib::UIPAINT_ALPHA || wParam == KivLib::UIPAINT_NORMAL ||
                              wParam == KivLib::UIPAINT_CONTROLUPDATE)) {
    LARGE_INTEGER start = {}, end = {};
    g_renderedAt.QuadPart = 0;
    ::QueryPerformanceCounter(&start);
    const LRESULT result = CDesktopWindow::HandleMessage(message, wParam, lParam);
    ::QueryPerformanceCounter(&end);
    // A paint that never told of its finished picture counts whole as rendering.
    const LARGE_INTEGER rendered = g_renderedAt.QuadPart ? g_renderedAt : end;
    // A hidden window skips the update, so only a visible one's paint reaches the screen.
    if (::IsWindowVisible(m_hWnd)) {
      CountPaint(MicrosecondsBetween(start, end), MicrosecondsBetween(start, rendered));
      if (m_pClockManager)
        CountSecondPaint(m_PaintManager.GetInvalidateRect(), m_pClockManager->GetSecondUnits());
    }
    return result;
  }
#endif
  return CDesktopWindow::HandleMessage(message, wParam, lParam);
}

LRESULT CDesktopCalendar::OnTimer(UINT, WPARAM id, LPARAM, BOOL* handled) {
  if (id == TIMER_CLOCK) {
#ifdef QUILLMERE_PAINT_COUNTERS
    CountClockTick();
#endif
    TickClock();
    FollowDesktop();
    return 0;
  }
  if (id == TIMER_DISPLAYSETTLE) {
    ::KillTimer(m_hWnd, TIMER_DISPLAYSETTLE);
    // Windows is done moving windows for the change: the window goes to its spot on the monitors
    // as they are now, and from now on a move from outside is the user's again.
    m_bSettling = false;
    KeepOnScreen();
    return 0;
  }
  *handled = FALSE;
  return 0;
}

bool CDesktopCalendar::HandleNotify(tagUINOTIFY& notify) {
  if (notify.code == KivLib::UINOTIFY_CLICK) {
    const wchar_t* name = notify.sender ? notify.sender->GetName() : nullptr;
    if (!name || _wcsicmp(name, L"BTN_WND_CLOSE") != 0) return false;
    if (!m_pMainFrame || m_pMainFrame->MayWriteFiles()) SaveWindowSettings();
    if (m_pMainFrame) ::PostMessageW(m_pMainFrame->GetHWND(), WM_CALENDARCLOSE, 0, 0);
    return true;
  }
  if (notify.code == UINOTIFY_CALENDARFORWARD) {
    PassToCalendarManager(notify);
    return true;
  }
  return false;
}

bool CDesktopCalendar::LoadWindowSettings() {
  CIniFile ini(GetCalendarIniPath(), true, 0);
  if (!ini.LoadIniFile()) return false;
  m_startChoices.bKnown = true;
  tagPLACEKEYS keys;
  for (const tagPLACEKEYNAME& key : kPlaceKeyNames)
    keys.*key.pText = ini.GetParamValue(kWindowSection, key.pstrName, L"");
  // A spot whose monitor is not attached stays the place, for the monitor's coming.
  const tagWINDOWPLACE place = ReadPlaceKeys(keys);
  m_startChoices.ptPlace = place.ptPlace;
  m_startChoices.bPlaced = place.bPlaced;
  m_startChoices.spot = place.spot;
  m_startChoices.nMouseMode = ini.GetParamValue(kWindowSection, L"mouse", 0);
  m_startChoices.strSkin = ini.GetParamValue(kWindowSection, L"skin", L"default");
  ApplyChoices(m_startChoices);
  return true;
}

void CDesktopCalendar::ApplyChoices(const tagCALENDARCHOICES& choices) {
  PlaceWindow(choices);
  SetMouseMode(choices.nMouseMode);
  // A copy, so that the skin code may store its argument as the skin name.
  const CKivString skin = choices.strSkin;
  m_strSkinName = skin;
  ApplySkin(skin);
}

tagCALENDARCHOICES CDesktopCalendar::GetChoices() {
  tagCALENDARCHOICES choices;
  choices.bKnown = m_startChoices.bKnown;
  // Where the place shows now, also while the desktop the window sits in has just moved it or
  // the monitors changed under it.
  const RECT rect = GetWindowRect();
  choices.ptPlace = m_bPlaceKnown ? WherePlaceShows(ReadMonitors()) : POINT{rect.left, rect.top};
  choices.bPlaced = true;
  choices.spot =
      m_bPlaceKnown
          ? m_spot
          : SpotOnMonitor(choices.ptPlace, {rect.right - rect.left, rect.bottom - rect.top}, ReadMonitors());
  choices.nMouseMode = m_nMouseMode;
  choices.strSkin = m_strSkinName;
  // The window's own mark: a window inside a desktop that is going reads as unseen while the
  // desktop is hidden on its way out.
  choices.bHidden = (::GetWindowLongPtrW(m_hWnd, GWL_STYLE) & WS_VISIBLE) == 0;
  return choices;
}

bool CDesktopCalendar::SaveWindowSettings() { return SaveChoices(GetChoices()); }

bool CDesktopCalendar::SaveChoices(const tagCALENDARCHOICES& choices) {
  const CKivString path = GetCalendarIniPath();
  CIniFile ini(path, false, 0);
  if (!ini.LoadIniFile()) return false;
  tagWINDOWPLACE place;
  place.ptPlace = choices.ptPlace;
  place.bPlaced = choices.bPlaced;
  place.spot = choices.spot;
  const tagPLACEKEYS keys = WritePlaceKeys(place, ReadMonitors());
  for (const tagPLACEKEYNAME& key : kPlaceKeyNames)
    ini.SetParamValue(kWindowSection, key.pstrName, (keys.*key.pText).GetData());
  ini.SetParamValue(kWindowSection, L"mouse", choices.nMouseMode);
  return ini.SaveIniFile(path, 0);
}

POINT CDesktopCalendar::PlaceWindow(POINT wanted, bool placed) {
  tagCALENDARCHOICES choices;
  choices.ptPlace = wanted;
  choices.bPlaced = placed;
  return PlaceWindow(choices);
}

POINT CDesktopCalendar::PlaceWindow(const tagCALENDARCHOICES& choices) {
  // The monitor is the one the place lies on, not the one the window was made on.
  const std::vector<tagMONITORAREA> monitors = ReadMonitors();
  const SIZE size = GetInitSize();
  const POINT at = WhereSpotShows(choices.spot, choices.ptPlace, choices.bPlaced, size, monitors);
  m_bPlaceKnown = true;
  m_ptPlace = at;
  // A spot on a monitor that is not attached stays the place, for the monitor's return; a place
  // without one becomes the spot where it shows.
  m_spot = choices.spot.HasMonitor() ? choices.spot : SpotOnMonitor(at, size, monitors);
  ShowAt(at);
  return at;
}

void CDesktopCalendar::MoveWindowTo(POINT screen) {
  // Kept before the move, so that the move's own notice finds it there.
  KeepPlace(screen);
  ShowAt(screen);
}

POINT CDesktopCalendar::InParent(POINT screen) const {
  // A window inside the desktop takes its place in its parent's client coordinates, which start
  // left of or above the screen's origin when a monitor lies there.
  const HWND parent = ::GetAncestor(m_hWnd, GA_PARENT);
  if (parent && parent != ::GetDesktopWindow()) ::ScreenToClient(parent, &screen);
  return screen;
}

void CDesktopCalendar::ShowAt(POINT screen) {
  const POINT at = InParent(screen);
  // Noted before the move, so that the move's own notice finds the numbers it expects.
  m_ptInParent = at;
  NotePlaced(screen, ReadMonitors());
  ::SetWindowPos(m_hWnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

tagMONITORSPOT CDesktopCalendar::SpotAt(POINT screen) { return SpotAt(screen, ReadMonitors()); }

tagMONITORSPOT CDesktopCalendar::SpotAt(POINT screen, const std::vector<tagMONITORAREA>& monitors) {
  const RECT rect = GetWindowRect();
  return SpotOnMonitor(screen, {rect.right - rect.left, rect.bottom - rect.top}, monitors);
}

void CDesktopCalendar::KeepPlace(POINT screen) {
  const std::vector<tagMONITORAREA> monitors = ReadMonitors();
  m_bPlaceKnown = true;
  m_ptPlace = screen;
  m_spot = SpotAt(screen, monitors);
  m_placedAgainst = monitors;
}

void CDesktopCalendar::NotePlaced(POINT screen, const std::vector<tagMONITORAREA>& monitors) {
  m_placedAgainst = monitors;
  m_spotShown = SpotAt(screen, monitors);
}

void CDesktopCalendar::StartSettling() {
  m_bSettling = true;
  StartWindowTimer(m_hWnd, TIMER_DISPLAYSETTLE, kDisplaySettleMs);
}

POINT CDesktopCalendar::WherePlaceShows(const std::vector<tagMONITORAREA>& monitors) {
  const RECT rect = GetWindowRect();
  return WhereSpotShows(m_spot, m_ptPlace, true, {rect.right - rect.left, rect.bottom - rect.top}, monitors,
                        m_spotShown);
}

void CDesktopCalendar::NoteMoved(const WINDOWPOS& pos) {
  if (pos.flags & SWP_NOMOVE) return;
  // A drag makes its place where the user lets go, not at every step of the way.
  if (m_bDragged) return;
  if (!m_bPlaceKnown) {
    const RECT rect = GetWindowRect();
    KeepPlace({rect.left, rect.top});
    return;
  }
  tagMOVEFACTS facts;
  // A window keeps its numbers in its parent when the parent moves, and stands at the numbers
  // the program gave it when the program put it back: only other numbers are a move of its own.
  facts.origin = pos.x == m_ptInParent.x && pos.y == m_ptInParent.y ? MOVE_PROGRAM : MOVE_OUTSIDE;
  if (facts.origin == MOVE_OUTSIDE) m_ptInParent = {pos.x, pos.y};
  const std::vector<tagMONITORAREA> monitors = ReadMonitors();
  facts.placedAgainst = &m_placedAgainst;
  facts.now = &monitors;
  facts.bSettling = m_bSettling;
  if (IsUsersMove(facts)) {
    const RECT rect = GetWindowRect();
    KeepPlace({rect.left, rect.top});
    return;
  }
  // The system moves windows for a display change, and may do so before any message tells of it:
  // the place stays, and where the window shows meanwhile is the program's to say, at the display
  // change, the next tick or the change's settling.
  if (facts.origin == MOVE_OUTSIDE && !SameMonitors(m_placedAgainst, monitors)) StartSettling();
}

void CDesktopCalendar::KeepOnScreen() {
  // The system's move loop moves a window the user drags; a display change or a tick must not
  // pull it back to where it stood before the drag.
  if (m_bDragged || !m_hWnd || ::IsIconic(m_hWnd)) return;
  const RECT rect = GetWindowRect();
  if (!m_bPlaceKnown) KeepPlace({rect.left, rect.top});
  const std::vector<tagMONITORAREA> monitors = ReadMonitors();
  // The tick may see new monitors before any message tells of them, and Windows may not have moved
  // its windows for the change yet: what it moves next is its own, not the user's.
  if (!SameMonitors(m_placedAgainst, monitors)) StartSettling();
  const POINT shows = WherePlaceShows(monitors);
  if (shows.x != rect.left || shows.y != rect.top)
    ShowAt(shows);
  else
    NotePlaced(shows, monitors);
}

void CDesktopCalendar::FollowDisplayChange() {
  KeepOnScreen();
  // Put back first, then the moves that Windows may still make for the change are the system's:
  // the program's own putting back is told apart by where it put the window.
  StartSettling();
}

void CDesktopCalendar::FollowDesktop() {
  if (m_bPlaceKnown) KeepOnScreen();
}

int NextMouseMode(int current, int requested) { return requested == current ? MOUSEMODE_NORMAL : requested; }

bool CDesktopCalendar::SetMouseMode(int mode) {
  const int current = m_nMouseMode;
  const int next = NextMouseMode(current, mode);
  const LONG_PTR exStyle = ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
  if (current == MOUSEMODE_CLICKTHROUGH && next != current)
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, exStyle & ~static_cast<LONG_PTR>(WS_EX_TRANSPARENT));
  if (current == MOUSEMODE_FIXED && next != current) SetCaptionRect(m_rcSavedCaption);
  if (next == MOUSEMODE_CLICKTHROUGH && next != current)
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE,
                        ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) | static_cast<LONG_PTR>(WS_EX_TRANSPARENT));
  if (next == MOUSEMODE_FIXED && next != current) {
    m_rcSavedCaption = GetCaptionRect();
    // A caption whose bottom is 0 covers nothing, so the window can no longer be dragged.
    RECT none = {0, 0, -1, 0};
    SetCaptionRect(none);
  }
  m_nMouseMode = next;
  return true;
}

bool CDesktopCalendar::MenuCommand(unsigned id) {
  const HWND frame = m_pMainFrame ? m_pMainFrame->GetHWND() : nullptr;
  switch (id) {
    case IDM_MODE_NORMAL:
    case IDM_MODE_TOPMOST:
    case IDM_MODE_DESKTOP:
      ::PostMessageW(frame, WM_CHANGEDISPLAYMODE, id - IDM_MODE_NORMAL, 0);
      return true;
    case IDM_MOUSE_CLICKTHROUGH:
      return SetMouseMode(MOUSEMODE_CLICKTHROUGH);
    case IDM_MOUSE_FIXED:
      return SetMouseMode(MOUSEMODE_FIXED);
    case IDM_SKIN_DEFAULT:
    case IDM_SKIN_GREEN:
    case IDM_SKIN_WHITE:
      // The menu's command runs below the frame manager that hooked the menu's panel, and a skin
      // deletes that manager: the frame applies it in a turn of its own, held like a remake.
      ::PostMessageW(frame, WM_CALENDARMENUCOMMAND, id, 0);
      return true;
    case IDM_WIN10_AERO:
      ::PostMessageW(frame, WM_TOGGLEAERO, 0, 0);
      return true;
  }
  if (!IsWindowMenuId(id)) ::PostMessageW(frame, WM_CALENDARMENUCOMMAND, id, 0);
  return true;
}

bool CDesktopCalendar::MenuItemInit(CMenuItemUI* item) {
  if (!item) return false;
  const unsigned id = MenuItemId(item);
  const HWND frame = m_pMainFrame ? m_pMainFrame->GetHWND() : nullptr;
  // Sent, not posted: the item lives only while this notification runs.
  if (id == 0 || !IsWindowMenuId(id)) {
    ::SendMessageW(frame, WM_CALENDARMENUINIT, id,
                   reinterpret_cast<LPARAM>(static_cast<KivLib::CControlUI*>(item)));
    return true;
  }
  tagCALENDARCHOICES shown;
  shown.nMouseMode = m_nMouseMode;
  shown.strSkin = m_strSkinName;
  MarkMenuItem(item, id, m_nDisplayMode, shown, IsAutoAeroGlass());
  return true;
}

void CDesktopCalendar::MarkMenuItem(CMenuItemUI* item, unsigned id, int displayMode,
                                    const tagCALENDARCHOICES& choices, bool aero) {
  switch (id) {
    case IDM_MODE_NORMAL:
    case IDM_MODE_TOPMOST:
    case IDM_MODE_DESKTOP:
      item->UpdateMenuItemIcon(displayMode == static_cast<int>(id - IDM_MODE_NORMAL));
      break;
    case IDM_MOUSE_CLICKTHROUGH:
      item->UpdateMenuItemIcon(choices.nMouseMode == MOUSEMODE_CLICKTHROUGH);
      break;
    case IDM_MOUSE_FIXED:
      item->UpdateMenuItemIcon(choices.nMouseMode == MOUSEMODE_FIXED);
      break;
    case IDM_SKIN_DEFAULT:
    case IDM_SKIN_GREEN:
    case IDM_SKIN_WHITE:
      item->UpdateMenuItemIcon(choices.strSkin == SkinOfMenuCommand(id));
      break;
    case IDM_WIN10_AERO: {
      const bool win10 = IsWindows10OrLater();
      item->Enable(win10);
      item->UpdateMenuItemIcon(win10 && aero);
      break;
    }
  }
}

POINT CDesktopCalendar::TaskbarCorner() {
  const RECT rect = GetWindowRect();
  const int w = rect.right - rect.left;
  const int h = rect.bottom - rect.top;
  APPBARDATA bar = {};
  bar.cbSize = sizeof(bar);
  POINT at = {0, 0};
  // The shell answers through a sent message, and while this thread waits the messages sent to it
  // run. A failed query leaves the edge at 0, which would read as a taskbar on the left.
  if ((g_taskbarQuery ? g_taskbarQuery : QueryShellTaskbar)(ABM_GETTASKBARPOS, &bar)) {
    const RECT& r = bar.rc;
    switch (bar.uEdge) {
      case ABE_BOTTOM:
        at = {r.right - w, r.top - h};
        break;
      case ABE_TOP:
        at = {r.right - w, r.bottom};
        break;
      case ABE_LEFT:
        at = {r.right, r.bottom - h};
        break;
      case ABE_RIGHT:
        at = {r.left - w, r.bottom - h};
        break;
    }
  }
  return at;
}
