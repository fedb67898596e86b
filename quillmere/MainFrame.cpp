#include "quillmere/MainFrame.h"

#include <algorithm>

#include "kivlib/basic/ButtonUI.h"
#include "kivlib/control/ControlUI.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/core/SystemMessageBox.h"
#include "quillmere/DesktopCalendar.h"
#include "quillmere/MainFrameSeams.h"
#include "quillmere/PlatformProbes.h"
#include "quillmere/SingleInstance.h"

using KivLib::CControlUI;
using KivLib::CKivString;
using KivLib::tagUINOTIFY;

const wchar_t kMainFrameProperty[] = L"Quillmere";
const wchar_t kSingleInstanceSemaphore[] = L"d_Izazivi_Revadura_Vovizi";

namespace {

constexpr DWORD kFrameStyle = 0x86880000;
constexpr UINT kExitTimerMs = 1000;
constexpr UINT kCompanionTimerMs = 1000;
constexpr UINT kCheckCompanionMs = 6000;
// A companion that keeps answering its probe is given up after this many rounds of a probe and a
// stop request, as if it had stopped.
constexpr int kMaxCompanionRounds = 10;
// Held messages collapse by kind, so only a program that posts ids of every kind reaches this.
constexpr size_t kMaxHeldMessages = 16;

// What a held message does, as far as holding goes: messages of one kind collapse, since only
// what they lead to together matters once the program has time for them. Kinds of their own lie
// above the frame's command kinds and the menu ids.
enum HeldKind : UINT {
  HELD_EXIT = 0x10000,
  HELD_SECOND_START,
  HELD_DISPLAY_MODE,
  HELD_TRANSLUCENCY,
  HELD_CLOSE_BUTTON,
  HELD_SKIN,
  HELD_VISIBILITY,
  HELD_TOGGLE_DISPLAY,
  HELD_MOUSE_MODE,
};

// Kinds whose messages each flip a state: a second one cancels the first.
bool IsToggleKind(UINT kind) { return kind == HELD_TRANSLUCENCY || kind == HELD_TOGGLE_DISPLAY; }
// Kinds whose messages ask for a mode that the same request switches off again.
bool IsModeKind(UINT kind) { return kind == HELD_DISPLAY_MODE || kind == HELD_MOUSE_MODE; }

UINT HeldKindOfMenuCommand(UINT id) {
  if (id >= IDM_MODE_NORMAL && id <= IDM_MODE_DESKTOP) return HELD_DISPLAY_MODE;
  if (id >= IDM_SKIN_DEFAULT && id <= IDM_SKIN_WHITE) return HELD_SKIN;
  if (id == IDM_MOUSE_CLICKTHROUGH || id == IDM_MOUSE_FIXED) return HELD_MOUSE_MODE;
  if (id == IDM_WIN10_AERO) return HELD_TRANSLUCENCY;
  return id;
}

UINT HeldKindOfCommand(const tagFRAMECOMMAND* command) {
  if (!command) return 0;
  switch (command->kind) {
    case FRAMECMD_DISPLAY_MODE:
      return HELD_DISPLAY_MODE;
    case FRAMECMD_SKIN:
      return HELD_SKIN;
    case FRAMECMD_SHOW:
    case FRAMECMD_HIDE:
      return HELD_VISIBILITY;
    case FRAMECMD_TOGGLE_DISPLAY:
      return HELD_TOGGLE_DISPLAY;
    default:
      // The other commands are kinds of their own, the restart among them.
      return IDM_CALENDAR_LAST + 1 + static_cast<UINT>(command->kind);
  }
}

UINT HeldKindOf(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_QUITREQUEST:
      return HELD_EXIT;
    case WM_SECONDSTART:
      return HELD_SECOND_START;
    case WM_CHANGEDISPLAYMODE:
      return HELD_DISPLAY_MODE;
    case WM_TOGGLEAERO:
      return HELD_TRANSLUCENCY;
    case WM_CALENDARCLOSE:
      return HELD_CLOSE_BUTTON;
    case WM_CALENDARMENUCOMMAND:
      return HeldKindOfMenuCommand(static_cast<UINT>(wParam));
    case WM_FRAMECOMMAND:
      return HeldKindOfCommand(reinterpret_cast<const tagFRAMECOMMAND*>(lParam));
  }
  return message;
}

// The mode a message of a mode kind asks for, and whether it acts only on a calendar window that
// exists when its turn comes (a menu item, a control command) or makes one (the calendar's own
// message).
int ModeRequestOf(UINT message, WPARAM wParam, LPARAM lParam, bool& needsCalendar) {
  needsCalendar = true;
  if (message == WM_FRAMECOMMAND) return reinterpret_cast<const tagFRAMECOMMAND*>(lParam)->nValue;
  if (message == WM_CALENDARMENUCOMMAND) {
    if (wParam == IDM_MOUSE_CLICKTHROUGH) return MOUSEMODE_CLICKTHROUGH;
    if (wParam == IDM_MOUSE_FIXED) return MOUSEMODE_FIXED;
    return static_cast<int>(wParam - IDM_MODE_NORMAL);
  }
  needsCalendar = false;
  return static_cast<int>(wParam);
}

void FreeHeldMessage(UINT message, LPARAM lParam) {
  if (message == WM_FRAMECOMMAND) delete reinterpret_cast<tagFRAMECOMMAND*>(lParam);
  if (message == WM_UPDATEREPLY) CMainFrame::FreeUpdateReply(lParam);
}

// Whether the message tells of a jump of the day's clock: the system's time or date set, a new time
// zone (the system's own change, or the regional settings' "intl"), a wake from sleep or
// hibernation.
bool IsClockJump(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMECHANGE:
      return true;
    case WM_SETTINGCHANGE:
      return lParam && _wcsicmp(reinterpret_cast<const wchar_t*>(lParam), L"intl") == 0;
    case WM_POWERBROADCAST:
      return wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND ||
             wParam == PBT_APMRESUMECRITICAL;
  }
  return false;
}

// The frame whose window exists; the library's boxes open a dialog scope on it.
CMainFrame* g_pBoxFrame = nullptr;

// What the shell broadcasts to the top-level windows once it has made its taskbar, at its start
// and again after a restart.
UINT TaskbarCreatedMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

}  // namespace

CMainFrame::CMainFrame()
    : m_wTrayPort(2011),
      m_bTrayIconShown(false),
      m_nid(),
      m_pTrayMenu(nullptr),
      m_settings(),
      m_pCalendar(nullptr),
      m_nCompanionRounds(0),
      m_bStopCompanionNext(false),
      m_nOpenDialogs(0),
      m_bRunningHeld(false),
      m_bRunPosted(false),
      m_bClosedByProgram(false),
      m_abFetching(),
      m_bFetchesCancelled(false),
      m_bAwaitingDesktop(false) {
  m_wPort = 2014;
  // The frame is never shown. As an ordinary window it renders nothing while hidden, where a
  // layered one renders its layout into surfaces of 1024 x 738 on every repaint.
  EnableLayeredWindow(false);
}

const wchar_t* CMainFrame::GetWindowClass() const { return L"QuillmereWnd"; }

HWND CMainFrame::CreateFrameWindow() {
  return Create(nullptr, L"我的Dalvenor", kFrameStyle, WS_EX_TOOLWINDOW, 0, 0, 1024, 738);
}

LRESULT CMainFrame::OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = TRUE;
  ::SetPropW(m_hWnd, kMainFrameProperty, reinterpret_cast<HANDLE>(1));
  // The paint manager starts out taking every window for layered; it learns otherwise here,
  // before the layout asks for its first repaint.
  m_PaintManager.IsLayeredWindow();
  if (!AttachClientUI(L"main_frame.kiv")) {
    Close(KivLib::UICLOSE_SELF);
    return 0;
  }
  m_PaintManager.AddNotifier(this);
  // A box the library shows by itself (a layout with a wrong root, met while a skin loads), and a
  // skin control's own modal dialog, run their loops in the middle of the library's work: the
  // frame holds commands as for its own boxes.
  g_pBoxFrame = this;
  KivLib::SetMessageBoxScopeHook(&CMainFrame::OnLibraryBox);
  OnInitialize();
  return 0;
}

LRESULT CMainFrame::OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  ::RemovePropW(m_hWnd, kMainFrameProperty);
  // The replies of fetches that end meanwhile reach the queue, and are dropped below with it.
  EndUpdateFetches();
  // Commands handed over too late are dropped with their copies.
  MSG pending;
  for (UINT message : {UINT(WM_FRAMECOMMAND), UINT(WM_UPDATEREPLY)})
    while (::PeekMessageW(&pending, m_hWnd, message, message, PM_REMOVE))
      FreeHeldMessage(pending.message, pending.lParam);
  DropHeldMessages();
  if (g_pBoxFrame == this) {
    KivLib::SetMessageBoxScopeHook(nullptr);
    g_pBoxFrame = nullptr;
  }
  ::PostQuitMessage(0);
  return CHttpHostWnd::OnDestroy(message, wParam, lParam, handled);
}

bool CMainFrame::OnInitialize() {
  {
    // A socket that cannot be made is reported in a message box.
    CDialogScope box(this);
    StartServer();
  }
  LoadSettings();
  // The listener stores and binds the port only now that config.ini had its say.
  ReleaseListener();
  CheckCompanion();
  FrameSeams().setTimer(m_hWnd, TIMER_CHECKCOMPANION, kCheckCompanionMs);
  return true;
}

bool CMainFrame::LoadSettings() {
  bool autorun = false;
  if (!ReadProgramSettings(GetConfigFilePath(), IsWindows10OrLater(), m_settings, autorun)) return false;
  m_wTrayPort = m_settings.wTrayPort;
  m_wPort = m_settings.wMainPort;
  if (autorun) WriteAutorunValue(KivLib::CResourceManager::GetInstancePath());
  if (!m_settings.bEnable) return true;
  ChangeDisplayMode(m_settings.nZOrder, m_settings.bAero);
  return true;
}

int CMainFrame::CurrentDisplayMode() const {
  if (m_pCalendar) return m_pCalendar->m_nDisplayMode;
  // The calendar that the shell took away is still the user's, in the mode it went in.
  return IsCalendarAway() ? DISPLAYMODE_EMBEDDED : -1;
}

bool CMainFrame::SaveSettings() {
  return WriteProgramSettings(GetConfigFilePath(), m_settings, CurrentDisplayMode());
}

void CMainFrame::SaveAndStop() {
  SaveSettings();
  // The calendar that the shell took away writes nothing itself, and what the user chose for it
  // meanwhile is kept only here.
  if (IsCalendarAway() && m_calendarChoices.bKnown) CDesktopCalendar::SaveChoices(m_calendarChoices);
  StopServer();
  if (m_bTrayIconShown) RemoveTrayIcon();
}

void CMainFrame::SaveWithHeldRequests() {
  // What the held requests lead to, worked out on what is kept, without a window: the session
  // may end as soon as this returns, and the dialog the requests wait for is still open.
  tagPROGRAMSETTINGS settings = m_settings;
  int mode = CurrentDisplayMode();
  tagCALENDARCHOICES choices = m_pCalendar ? m_pCalendar->GetChoices() : m_calendarChoices;
  for (const tagHELDMESSAGE& held : m_held) {
    switch (held.kind) {
      case HELD_DISPLAY_MODE:
        // As RunHeldMessage: a request for a calendar window that no longer exists does nothing.
        if (mode < 0 && held.bNeedsCalendar) break;
        if (!ModeRequestsCancel(held.modes, std::max(mode, 0)))
          mode = ModeAfterRequests(held.modes, std::max(mode, 0));
        break;
      case HELD_MOUSE_MODE:
        if (mode >= 0) choices.nMouseMode = ModeAfterRequests(held.modes, choices.nMouseMode);
        break;
      case HELD_TRANSLUCENCY:
        if (mode >= 0) settings.bAero = !settings.bAero && IsWindows10OrLater();
        break;
      case HELD_SECOND_START:
        // A second start makes a calendar window in normal mode, and brings the one the shell took
        // away back in its own.
        if (m_pCalendar) mode = ResolveDisplayMode(mode, mode);
        break;
    }
  }
  WriteProgramSettings(GetConfigFilePath(), settings, mode);
  if (mode >= 0 && choices.bKnown) CDesktopCalendar::SaveChoices(choices);
}

void CMainFrame::Close(UINT code) {
  m_bClosedByProgram = true;
  // A second start from now on waits for this process to end rather than signal it.
  MarkInstanceEnding();
  // The network never holds the exit: a fetch waiting on a silent service ends now, while the
  // rest of the exit runs, and the frame's last wait for its thread is short.
  CancelUpdateFetches();
  SaveAndStop();
  CHttpHostWnd::Close(code);
}

void CMainFrame::OnQuitRequest() { Close(KivLib::UICLOSE_SELF); }

bool CMainFrame::OnTimer(UINT_PTR id) {
  switch (id) {
    case TIMER_EXIT:
      // Left running: later ticks post again until the window is gone.
      ::PostMessageW(m_hWnd, WM_QUITREQUEST, 0, 0);
      return true;
    case TIMER_STOPCOMPANION:
      // Asked again until the companion no longer answers; it is not restarted. The window waits
      // for each request, so a tick sends one: a probe that was answered leaves the stop request
      // to the next tick, and the tick after that probes again.
      if (m_bStopCompanionNext) {
        m_bStopCompanionNext = false;
        StopCompanion();
        return true;
      }
      if (++m_nCompanionRounds <= kMaxCompanionRounds && ProbeCompanion()) {
        m_bStopCompanionNext = true;
        return true;
      }
      FrameSeams().killTimer(m_hWnd, TIMER_STOPCOMPANION);
      m_nCompanionRounds = 0;
      CheckCompanion();
      return true;
    case TIMER_CHECKCOMPANION:
      CheckCompanion();
      // A shell may make its desktop window after it has told of its taskbar.
      EmbedCalendarAgain();
      return true;
  }
  return false;
}

void CMainFrame::StartFrameTimer(UINT_PTR id) {
  const UINT period = id == TIMER_STOPCOMPANION ? kCompanionTimerMs : kExitTimerMs;
  // A new stopping starts its count of rounds afresh, with a probe.
  if (id == TIMER_STOPCOMPANION) {
    m_nCompanionRounds = 0;
    m_bStopCompanionNext = false;
  }
  FrameSeams().setTimer(m_hWnd, id, period);
}

CMainFrame::CDialogScope::CDialogScope(CMainFrame* frame) : m_pFrame(frame) {
  if (m_pFrame) m_pFrame->EnterDialog();
}

CMainFrame::CDialogScope::~CDialogScope() {
  if (m_pFrame) m_pFrame->LeaveDialog();
}

void CMainFrame::EnterDialog() { ++m_nOpenDialogs; }

void CMainFrame::LeaveDialog() {
  // Run on a later turn, not here: the code that opened the dialog may still use what the held
  // messages remake.
  if (--m_nOpenDialogs == 0) ScheduleHeld();
}

void CMainFrame::OnLibraryBox(bool open) {
  CMainFrame* frame = g_pBoxFrame;
  if (!frame) return;
  if (open)
    frame->EnterDialog();
  else
    frame->LeaveDialog();
}

bool CMainFrame::HoldForItsTurn(UINT message, WPARAM wParam, LPARAM lParam) {
  // Behind messages that still wait, or a calendar window that still has to go, a newcomer waits
  // its turn too, so that the order stays and no second window is made meanwhile.
  if (m_nOpenDialogs == 0 && (m_bRunningHeld || (m_held.empty() && m_retiring.empty()))) return false;
  tagHELDMESSAGE newcomer = {message, wParam, lParam, HeldKindOf(message, wParam, lParam), {}, false};
  if (message == WM_QUITREQUEST) {
    for (const tagHELDMESSAGE& held : m_held)
      if (held.kind == HELD_EXIT) return true;
    // Exit does not wait for the user: WM_QUIT ends every modal loop, each loop posts it again
    // for the one around it, and the dialogs' callers return with no answer. The exit then runs
    // in its turn, before the main loop reads the WM_QUIT.
    if (m_nOpenDialogs > 0) ::PostQuitMessage(0);
  } else {
    const bool modes = IsModeKind(newcomer.kind);
    int request = 0;
    if (modes) {
      request = ModeRequestOf(message, wParam, lParam, newcomer.bNeedsCalendar);
      // Only the mode it asks for is kept.
      FreeHeldMessage(message, lParam);
      newcomer.message = 0;
      newcomer.lParam = 0;
    }
    if (CollapseHeld(newcomer)) return true;
    if (modes) AddModeRequest(newcomer.modes, request);
    // A program that keeps sending while a dialog stays open must not fill the memory; exit
    // always finds its place.
    if (m_held.size() >= kMaxHeldMessages) {
      FreeHeldMessage(newcomer.message, newcomer.lParam);
      return true;
    }
  }
  m_held.push_back(newcomer);
  ScheduleHeld();
  return true;
}

bool CMainFrame::CollapseHeld(tagHELDMESSAGE& newcomer) {
  for (auto held = m_held.begin(); held != m_held.end(); ++held) {
    if (held->kind != newcomer.kind) continue;
    FreeHeldMessage(held->message, held->lParam);
    if (IsToggleKind(newcomer.kind)) {
      // Two flips are none.
      FreeHeldMessage(newcomer.message, newcomer.lParam);
      m_held.erase(held);
      return true;
    }
    if (IsModeKind(newcomer.kind)) {
      // The newcomer's request is folded in after the held ones.
      newcomer.modes = held->modes;
      newcomer.bNeedsCalendar = newcomer.bNeedsCalendar && held->bNeedsCalendar;
    }
    m_held.erase(held);
    return false;
  }
  return false;
}

bool CMainFrame::MayRunHeld() const { return m_nOpenDialogs == 0 && m_retiring.empty() && !m_held.empty(); }

void CMainFrame::ScheduleHeld() {
  if (m_bRunPosted || !MayRunHeld() || !IsWindow()) return;
  m_bRunPosted = ::PostMessageW(m_hWnd, WM_RUNHELD, 0, 0) != FALSE;
}

void CMainFrame::RunHeldMessages() {
  if (!MayRunHeld()) return;
  const tagHELDMESSAGE held = m_held.front();
  m_held.pop_front();
  m_bRunningHeld = true;
  RunHeldMessage(held);
  m_bRunningHeld = false;
  // One a turn: the next runs on a later turn, after the window this one closed has gone.
  ScheduleHeld();
}

void CMainFrame::RunHeldMessage(const tagHELDMESSAGE& held) {
  if (!IsModeKind(held.kind)) {
    RunFrameMessage(held.message, held.wParam, held.lParam);
    return;
  }
  // A display mode makes the calendar that the shell took away, in the mode it leads to.
  const bool makesCalendar = held.kind == HELD_DISPLAY_MODE && IsCalendarAway();
  if (held.kind == HELD_MOUSE_MODE && IsCalendarAway()) {
    m_calendarChoices.nMouseMode = ModeAfterRequests(held.modes, m_calendarChoices.nMouseMode);
    return;
  }
  if (held.bNeedsCalendar && !m_pCalendar && !makesCalendar) return;
  if (held.kind == HELD_MOUSE_MODE) {
    const int mode = ModeAfterRequests(held.modes, m_pCalendar->m_nMouseMode);
    if (mode != m_pCalendar->m_nMouseMode) m_pCalendar->SetMouseMode(mode);
    return;
  }
  const int current = std::max(CurrentDisplayMode(), 0);
  if (ModeRequestsCancel(held.modes, current)) return;
  RemakeCalendar(ModeAfterRequests(held.modes, current), m_settings.bAero);
}

void CMainFrame::DropHeldMessages() {
  for (const tagHELDMESSAGE& held : m_held) FreeHeldMessage(held.message, held.lParam);
  m_held.clear();
}

LRESULT CMainFrame::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == TaskbarCreatedMessage() && message != 0) {
    OnShellRestarted();
    return 0;
  }
  // The system tells its top-level windows, and an embedded calendar is none; the message goes on
  // to its other handlers.
  if (IsClockJump(message, wParam, lParam) && m_pCalendar && m_pCalendar->IsWindow())
    m_pCalendar->FollowClockJump();
  switch (message) {
    case WM_RUNHELD:
      m_bRunPosted = false;
      RunHeldMessages();
      return 0;
    case WM_UPDATEREPLY:
      // The next fetch of the kind may start; what this one shows waits for its turn like a
      // command.
      if (wParam < FETCHFOR_COUNT) m_abFetching[wParam] = false;
      if (HoldForItsTurn(message, wParam, lParam)) return 0;
      break;
    case WM_CLOSE:
      // Close posts this once it has done its part. One from outside (taskkill without /f, an
      // installer, the restart manager) is an exit request, held under dialogs like one, so that
      // Close runs.
      if (m_bClosedByProgram) break;
      if (!HoldForItsTurn(WM_QUITREQUEST, 0, 0)) OnQuitRequest();
      return 0;
    case WM_SECONDSTART:
      // Once the exit has begun, a second start waits for this process to end and runs itself; 0
      // tells it so. Otherwise the start is taken, now or in its turn.
      if (m_bClosedByProgram) return 0;
      if (!HoldForItsTurn(message, wParam, lParam)) RunFrameMessage(message, wParam, lParam);
      return kSecondStartTaken;
    case WM_QUITREQUEST:
    case WM_CHANGEDISPLAYMODE:
    case WM_TOGGLEAERO:
    case WM_CALENDARCLOSE:
    case WM_FRAMECOMMAND:
      if (HoldForItsTurn(message, wParam, lParam)) return 0;
      break;
    case WM_DISPLAYCHANGE:
    case WM_SETTINGCHANGE:
      // A monitor unplugged, a resolution or a taskbar changed: the calendar stays where the user
      // saw it while a monitor still shows that place, and else comes back onto one. The system
      // tells the top-level windows only, and an embedded calendar is none; the shell may move the
      // desktop it sits in before this comes or after it (the clock's tick then puts it back).
      if ((message == WM_DISPLAYCHANGE || wParam == SPI_SETWORKAREA) && m_pCalendar &&
          m_pCalendar->IsWindow())
        m_pCalendar->KeepOnScreen();
      break;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // The process may end as soon as this returns: what every way out saves and removes is done
      // here, the calendar window's place among it and what the requests held under a dialog
      // would change, and then the program ends as on an exit request.
      if (wParam) {
        SaveWithHeldRequests();
        StopServer();
        if (m_bTrayIconShown) RemoveTrayIcon();
        if (!HoldForItsTurn(WM_QUITREQUEST, 0, 0)) OnQuitRequest();
      }
      return 0;
    case WM_HTTPSERVERFAILURE: {
      // The listener's failure is reported in a message box.
      CDialogScope box(this);
      return CHttpHostWnd::HandleMessage(message, wParam, lParam);
    }
  }
  return RunFrameMessage(message, wParam, lParam);
}

LRESULT CMainFrame::RunFrameMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (OnTimer(wParam)) return 0;
      break;
    case WM_TRAYNOTIFY:
      OnTrayNotify(static_cast<UINT>(wParam), static_cast<UINT>(lParam));
      return 0;
    case WM_QUITREQUEST:
      OnQuitRequest();
      return 0;
    case WM_SECONDSTART:
      // The user starts the program again most likely because the shell took the calendar away:
      // it comes back, where without a calendar otherwise the program ends.
      if (m_pCalendar)
        ChangeDisplayMode(CurrentDisplayMode(), m_settings.bAero);
      else if (!BringBackCalendar())
        OnQuitRequest();
      return 0;
    case WM_CHANGEDISPLAYMODE:
      ChangeDisplayMode(static_cast<int>(wParam), m_settings.bAero);
      return 0;
    case WM_TOGGLEAERO:
      m_settings.bAero = !m_settings.bAero && IsWindows10OrLater();
      // The window comes back in the other look; a calendar the shell took away meanwhile keeps
      // the choice for when it comes back, and no window is made for it.
      if (m_pCalendar) ChangeDisplayMode(-1, m_settings.bAero);
      return 0;
    case WM_CALENDARMENUCOMMAND:
      // What the calendar's menus open here (the about box, the update check's dialogs and boxes)
      // centres on the calendar's monitor.
      if (m_pCalendar && m_pCalendar->IsWindow()) SetOpenedFrom(m_pCalendar->GetWindowRect());
      OnMenuCommand(static_cast<UINT>(wParam));
      return 0;
    case WM_CALENDARMENUINIT:
      return OnMenuItemInit(reinterpret_cast<CControlUI*>(lParam));
    case WM_CALENDARCLOSE:
      OnCalendarClose();
      return 0;
    case WM_EMBEDAGAIN:
      EmbedCalendarAgain();
      return 0;
    case WM_STARTFRAMETIMER:
      StartFrameTimer(wParam);
      return 0;
    case WM_UPDATEREPLY:
      OnUpdateReply(static_cast<UpdateFetchPurpose>(wParam), lParam);
      return 0;
    case WM_FRAMECOMMAND: {
      tagFRAMECOMMAND* command = reinterpret_cast<tagFRAMECOMMAND*>(lParam);
      if (command) RunFrameCommand(*command);
      delete command;
      return 0;
    }
  }
  return CHttpHostWnd::HandleMessage(message, wParam, lParam);
}

bool CMainFrame::HandleNotify(tagUINOTIFY& notify) {
  switch (notify.code) {
    case KivLib::UINOTIFY_CLICK: {
      const wchar_t* name = notify.sender ? notify.sender->GetName() : nullptr;
      if (!name) return false;
      if (wcscmp(name, L"closewindow") == 0) {
        Close(KivLib::UICLOSE_SELF);
        return true;
      }
      if (wcscmp(name, L"BTN_CALENDAR") == 0) {
        const int mode = std::max(CurrentDisplayMode(), 0);
        const int next = mode >= 2 ? 0 : mode + 1;
        if (!HoldForItsTurn(WM_CHANGEDISPLAYMODE, static_cast<WPARAM>(next), 0))
          ChangeDisplayMode(next, m_settings.bAero);
        return true;
      }
      return false;
    }
    case UINOTIFY_MENUCOMMAND:
      OnMenuCommand(static_cast<UINT>(notify.lParam));
      return true;
    case UINOTIFY_MENUITEMINIT:
      return OnMenuItemInit(reinterpret_cast<CControlUI*>(notify.wParam)) != 0;
    case UINOTIFY_HTTPSERVERFAILURE:
      StopServer();
      return true;
    case UINOTIFY_CALENDARFORWARD:
      if (m_pCalendar)
        m_pCalendar->GetPaintManager()->SendNotify(nullptr, UINOTIFY_CALENDARFORWARD, notify.wParam, 0);
      return true;
  }
  return false;
}
