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

// The held queue's kind of a message (HeldKind, or a kind of the frame's command or menu id).
UINT HeldKindOf(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_QUITREQUEST:
      return HELD_EXIT;
    case WM_CALENDARCLOSE:
      return HELD_CLOSE_BUTTON;
    case WM_UPDATEREPLY:
      return HELD_UPDATE_REPLY + static_cast<UINT>(std::min<WPARAM>(wParam, FETCHFOR_COUNT));
    case WM_CALENDARMENUCOMMAND:
      return static_cast<UINT>(wParam);
    case WM_FRAMECOMMAND:
      if (const tagFRAMECOMMAND* command = reinterpret_cast<const tagFRAMECOMMAND*>(lParam))
        return IDM_CALENDAR_LAST + 1 + static_cast<UINT>(command->kind);
      return 0;
  }
  return message;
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

// Counts one call into the frame's procedure while it lives.
class CDepth {
 public:
  explicit CDepth(int& depth) : m_depth(depth) { ++m_depth; }
  ~CDepth() { --m_depth; }
  CDepth(const CDepth&) = delete;
  CDepth& operator=(const CDepth&) = delete;

 private:
  int& m_depth;
};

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
      m_nMessageDepth(0),
      m_bHoldEverything(false),
      m_bRunPosted(false),
      m_bClosedByProgram(false),
      m_bSessionEnded(false),
      m_bStartAnew(false),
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
  // After the session's end, what that wrote stands.
  if (!m_bSessionEnded) {
    SaveSettings();
    // The calendar that the shell took away writes nothing itself, and what the user chose for it
    // meanwhile is kept only here.
    if (IsCalendarAway() && m_calendarChoices.bKnown) CDesktopCalendar::SaveChoices(m_calendarChoices);
  }
  StopServer();
  if (m_bTrayIconShown) RemoveTrayIcon();
}

void CMainFrame::SaveWithHeldRequests() {
  HoldPostedRequests();
  // What the running entry and the held requests lead to, worked out by the rule that carries them
  // out, without a window: the session may end as soon as this returns, while the entry still waits
  // for another window and the dialog the requests wait for is still open. Asking the shell for its
  // taskbar and the clock window for its answer lets messages sent to the frame through, and a
  // request among them joins the queue: every question the queue needs is asked first, again while a
  // request that came meanwhile needs one not asked yet, so that the fold below reads a queue nothing
  // changes and lets nothing in.
  tagREQUESTFACTS facts = ReadRequestFacts(false);
  bool askedCorner = false;
  bool askedClock = false;
  DWORD_PTR clockAnswer = 0;
  for (;;) {
    const tagFOLDQUESTIONS questions = FoldQuestions(m_running, m_held);
    if (questions.bCorner && !askedCorner) {
      askedCorner = true;
      facts = ReadRequestFacts(true);
    } else if (questions.bClock && !askedClock) {
      askedClock = true;
      clockAnswer = AskTrayClock();
    } else {
      break;
    }
  }
  // From where the running entry has got to: what remains of it, then every entry behind it.
  const std::vector<tagCALENDARREQUEST> requests =
      RequestsToFold(m_running, m_held, CloseButtonRequest(clockAnswer));
  tagREQUESTEFFECTS effects;
  const tagCALENDARSTATE state = FoldCalendarRequests(
      m_running.bReached ? m_running.target : ReadCalendarState(), requests, facts, effects);
  tagPROGRAMSETTINGS settings = m_settings;
  settings.bAero = state.bAero;
  WriteProgramSettings(GetConfigFilePath(), settings, state.nMode);
  if (state.nMode >= 0 && state.choices.bKnown) CDesktopCalendar::SaveChoices(state.choices);
}

void CMainFrame::HoldPostedRequests() {
  // The requests already posted to the frame were made before the session ended: they are held in
  // their order behind the others. Every other message goes back to the queue as it was.
  std::vector<MSG> others;
  MSG posted;
  m_bHoldEverything = true;
  while (::PeekMessageW(&posted, m_hWnd, WM_USER, WM_APP + 0xFF, PM_REMOVE)) {
    bool request = false;
    switch (posted.message) {
      case WM_TRAYNOTIFY:
        request = posted.lParam == WM_LBUTTONDOWN;
        break;
      case WM_CALENDARMENUCOMMAND:
        request = posted.wParam >= IDM_CALENDAR_FIRST && posted.wParam <= IDM_CALENDAR_LAST;
        break;
      case WM_QUITREQUEST:
      case WM_CHANGEDISPLAYMODE:
      case WM_TOGGLEAERO:
      case WM_CALENDARCLOSE:
      case WM_FRAMECOMMAND:
        request = true;
        break;
    }
    if (request)
      HandleMessage(posted.message, posted.wParam, posted.lParam);
    else
      others.push_back(posted);
  }
  m_bHoldEverything = false;
  for (const MSG& other : others) ::PostMessageW(m_hWnd, other.message, other.wParam, other.lParam);
}

void CMainFrame::Close(UINT code) {
  m_bClosedByProgram = true;
  // A second start from now on waits for this process to end rather than signal it.
  FrameSeams().markEnding();
  // The network never holds the exit: a fetch waiting on a silent service ends now, while the
  // rest of the exit runs, and the frame's last wait for its thread is short.
  CancelUpdateFetches();
  // Nothing that waits behind the exit runs: a turn already on its way would make a calendar window
  // after the files were written. A second start among it came after what ends the program, and is
  // carried out after the end.
  if (StartsAfterTheEnd(m_held)) m_bStartAnew = true;
  DropHeldMessages();
  SaveAndStop();
  CHttpHostWnd::Close(code);
  // The new process waits for the ending mark, so it reads the files once this one has gone. Once
  // is enough: a later Close starts nothing.
  if (m_bStartAnew) {
    m_bStartAnew = false;
    FrameSeams().startAnew();
  }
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
      // The icon the exit removed stays removed, and no calendar is made again.
      if (IsEnding()) return true;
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

tagQUEUEMOMENT CMainFrame::QueueMoment() const {
  tagQUEUEMOMENT moment;
  moment.bEnding = IsEnding();
  moment.bHoldEverything = m_bHoldEverything;
  moment.nOpenDialogs = m_nOpenDialogs;
  moment.nRunningDepth = m_running.nDepth;
  moment.nMessageDepth = m_nMessageDepth;
  moment.bRetiring = !m_retiring.empty();
  return moment;
}

bool CMainFrame::MustWait() const { return ::MustWait(QueueMoment(), m_held); }

CMainFrame::CEntryScope::CEntryScope(CMainFrame* frame)
    : m_pFrame(frame), m_bOutermost(frame->m_running.nDepth < 0) {
  if (m_bOutermost) m_pFrame->m_running.nDepth = m_pFrame->m_nMessageDepth;
}

CMainFrame::CEntryScope::~CEntryScope() {
  if (m_bOutermost) m_pFrame->m_running = tagRUNNINGENTRY();
}

bool CMainFrame::HoldForItsTurn(UINT message, WPARAM wParam, LPARAM lParam) {
  tagHELDMESSAGE newcomer;
  newcomer.message = message;
  newcomer.wParam = wParam;
  newcomer.lParam = lParam;
  newcomer.kind = HeldKindOf(message, wParam, lParam);
  std::vector<tagHELDMESSAGE> letGo;
  const HeldOutcome outcome = HoldMessage(m_held, QueueMoment(), newcomer, letGo);
  for (const tagHELDMESSAGE& gone : letGo) FreeHeldMessage(gone.message, gone.lParam);
  if (outcome == HELD_RUN_NOW) return false;
  if (outcome == HELD_REFUSED) {
    // The exit refused is one already on its way; what else is refused never runs.
    FreeHeldMessage(message, lParam);
    return true;
  }
  // Exit does not wait for the user: WM_QUIT ends every modal loop, each loop posts it again for the
  // one around it, and the dialogs' callers return with no answer. The exit then runs in its turn,
  // before the main loop reads the WM_QUIT.
  if (message == WM_QUITREQUEST && m_nOpenDialogs > 0) ::PostQuitMessage(0);
  ScheduleHeld();
  return true;
}

bool CMainFrame::SubmitRequest(const tagCALENDARREQUEST& request) {
  const HeldOutcome outcome = HoldRequest(m_held, QueueMoment(), request);
  if (outcome == HELD_RUN_NOW) RunCalendarRequests({request});
  if (outcome == HELD_KEPT) ScheduleHeld();
  return outcome != HELD_REFUSED;
}

void CMainFrame::RunCalendarRequests(const std::vector<tagCALENDARREQUEST>& requests) {
  AssertMainThread("RunCalendarRequests");
  // Read first: asking where the taskbar is lets sent messages through, and until the answer comes
  // the requests remain whole.
  m_running.requests = requests;
  const tagREQUESTFACTS facts = ReadRequestFacts(NeedsTaskbarCorner(requests));
  // The program's end came while the shell answered: it is the last word.
  if (IsEnding()) return;
  const tagCALENDARSTATE live = ReadCalendarState();
  tagREQUESTEFFECTS effects;
  const tagCALENDARSTATE want = FoldCalendarRequests(live, requests, facts, effects);
  // A second start after what ends the program is carried out once it has ended.
  if (effects.bStartAfterEnd) m_bStartAnew = true;
  // Making the window anew waits for the shell too: from now on what remains is getting there.
  m_running.requests.clear();
  m_running.bReached = true;
  m_running.target = want;
  ReachCalendarState(live, want, effects);
  m_running.bReached = false;
}

tagCALENDARSTATE CMainFrame::ReadCalendarState() const {
  tagCALENDARSTATE state;
  state.nMode = CurrentDisplayMode();
  state.bAway = IsCalendarAway();
  state.bAwaitingDesktop = m_bAwaitingDesktop;
  state.bAero = m_settings.bAero;
  state.choices = m_pCalendar && m_pCalendar->IsWindow() ? m_pCalendar->GetChoices() : m_calendarChoices;
  return state;
}

tagREQUESTFACTS CMainFrame::ReadRequestFacts(bool needCorner) {
  tagREQUESTFACTS facts;
  facts.bWindows10 = IsWindows10OrLater();
  CDesktopCalendar* calendar = m_pCalendar;
  if (!needCorner || !calendar || !calendar->IsWindow()) return facts;
  // The shell answers through a sent message, and the window may go meanwhile.
  CCallScope hold(calendar);
  facts.ptCorner = calendar->TaskbarCorner();
  facts.bHasCorner = calendar->IsWindow();
  // The place the corner makes, as the live run's move keeps it, for the session's end to write.
  if (facts.bHasCorner) facts.spotCorner = calendar->SpotAt(facts.ptCorner);
  return facts;
}

void CMainFrame::ReachCalendarState(const tagCALENDARSTATE& live, const tagCALENDARSTATE& want,
                                    const tagREQUESTEFFECTS& effects) {
  m_settings.bAero = want.bAero;
  if (want.bEnded) {
    OnQuitRequest();
    return;
  }
  if (want.nMode < 0) return;
  if (!m_pCalendar) {
    // The calendar that is away keeps what the user chose for its return, and one made now takes it
    // over.
    m_calendarChoices.nMouseMode = want.choices.nMouseMode;
    m_calendarChoices.strSkin = want.choices.strSkin;
    m_calendarChoices.bHidden = want.choices.bHidden;
  }
  if (!want.bAway && (!m_pCalendar || effects.bRemake || want.nMode != live.nMode))
    RemakeCalendar(want.nMode, want.bAero, !want.choices.bHidden);
  CDesktopCalendar* calendar = m_pCalendar;
  if (calendar && calendar->IsWindow()) {
    // Setting a mode, a skin or a place sends messages of its own: the object stays until this has
    // returned, and is used only while its window is still there.
    CCallScope hold(calendar);
    const tagCALENDARCHOICES shown = calendar->GetChoices();
    const int mouse = want.choices.nMouseMode;
    // Asking for the mode in force switches it off.
    if (mouse != shown.nMouseMode)
      calendar->SetMouseMode(mouse == MOUSEMODE_NORMAL ? shown.nMouseMode : mouse);
    if (effects.bSkin && calendar->IsWindow() && calendar->m_strSkinName != want.choices.strSkin)
      calendar->ApplySkin(want.choices.strSkin);
    if (effects.bMoved && calendar->IsWindow()) calendar->MoveWindowTo(want.choices.ptPlace);
    if (calendar->IsWindow()) {
      const HWND window = calendar->GetHWND();
      if (want.choices.bHidden) {
        if (!shown.bHidden) calendar->ShowWindow(false, true, true);
      } else if (shown.bHidden || effects.bRaise) {
        if (shown.bHidden) calendar->ShowWindow(true, true, true);
        ::BringWindowToTop(window);
        // A normal window is brought to the top without staying above the others.
        if (calendar->m_nDisplayMode == DISPLAYMODE_NORMAL) {
          ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
          ::SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        }
        if (effects.bMoved) ::SetForegroundWindow(window);
      }
    }
  }
  if (effects.bSaveSettings) SaveSettings();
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
  {
    CEntryScope entry(this);
    RunHeldMessage(held);
  }
  // One a turn: the next runs on a later turn, after the window this one closed has gone.
  ScheduleHeld();
}

void CMainFrame::RunHeldMessage(const tagHELDMESSAGE& held) {
  if (held.kind == HELD_REQUESTS)
    RunCalendarRequests(held.requests);
  else
    RunFrameMessage(held.message, held.wParam, held.lParam);
}

void CMainFrame::DropHeldMessages() {
  for (const tagHELDMESSAGE& held : m_held) FreeHeldMessage(held.message, held.lParam);
  m_held.clear();
}

LRESULT CMainFrame::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Below an entry that runs, this is a message sent to the frame while the entry waits.
  CDepth depth(m_nMessageDepth);
  if (message == TaskbarCreatedMessage() && message != 0) {
    // A program that is ending shows no icon and makes no calendar again.
    if (!IsEnding()) OnShellRestarted();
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
    case WM_SECONDSTART: {
      // Taken when it is carried out: now, in its turn, or, behind what ends the program, by a new
      // start once the program has ended. Once the exit has begun, 0 makes the second start wait for
      // this process to end and run itself; a start that the queue has no room for is answered 0
      // too, as a frame that gave no answer in time.
      tagCALENDARREQUEST request;
      request.kind = CALREQ_SECOND_START;
      request.bNeedsCalendar = false;
      return SubmitRequest(request) ? kSecondStartTaken : 0;
    }
    case WM_CHANGEDISPLAYMODE:
    case WM_TOGGLEAERO: {
      // The calendar's menus: the item meant what it showed, whatever shows at the request's turn.
      tagCALENDARREQUEST request;
      request.bNeedsCalendar = false;
      if (message == WM_TOGGLEAERO) {
        request.kind = CALREQ_AERO;
        request.nValue = !m_settings.bAero;
      } else {
        request.kind = CALREQ_MODE;
        request.nValue = ResolveDisplayMode(std::max(CurrentDisplayMode(), 0), static_cast<int>(wParam));
      }
      SubmitRequest(request);
      return 0;
    }
    case WM_FRAMECOMMAND: {
      tagFRAMECOMMAND* command = reinterpret_cast<tagFRAMECOMMAND*>(lParam);
      tagCALENDARREQUEST request;
      if (command && CommandRequest(*command, request)) {
        delete command;
        SubmitRequest(request);
        return 0;
      }
      if (HoldForItsTurn(message, wParam, lParam)) return 0;
      break;
    }
    case WM_QUITREQUEST:
    case WM_CALENDARCLOSE:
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
        m_pCalendar->FollowDisplayChange();
      break;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // The process may end as soon as this returns, or at any later moment: what every way out
      // saves and removes is done here, the calendar window's place among it and what the running
      // entry and the requests held under a dialog would change, and then the program ends as on an
      // exit request. Stopping the server and removing the icon let sent messages in, and they are
      // refused rather than missing from the files. Once the exit has begun, what it wrote stands.
      if (wParam && !IsEnding()) {
        SaveWithHeldRequests();
        // What was written is the program's end: nothing held runs, nothing writes again, and a
        // second start from now on waits for this process to end. The running entry stops at its
        // next step.
        m_bSessionEnded = true;
        FrameSeams().markEnding();
        DropHeldMessages();
        if (!HoldForItsTurn(WM_QUITREQUEST, 0, 0)) {
          OnQuitRequest();
          return 0;
        }
        StopServer();
        if (m_bTrayIconShown) RemoveTrayIcon();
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
        tagCALENDARREQUEST request;
        request.kind = CALREQ_MODE;
        request.nValue = mode >= 2 ? 0 : mode + 1;
        request.bNeedsCalendar = false;
        SubmitRequest(request);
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
