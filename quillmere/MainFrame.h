// The calendar program's main frame: an invisible tool window that owns the control server, the
// settings and, later, the calendar window, the tray icon and the companion checks. Other
// threads reach it only through posted messages and timers; everything here runs on the main
// thread.
#pragma once

#include <deque>
#include <vector>

#include "quillmere/CalendarRequests.h"
#include "quillmere/DesktopCalendar.h"
#include "quillmere/DisplayModes.h"
#include "quillmere/HeldQueue.h"
#include "quillmere/HttpHostWnd.h"
#include "quillmere/Settings.h"

namespace KivLib {
class CMenuWndUI;
class CControlUI;
}  // namespace KivLib
class CMainFrame;
struct cJSON;
struct tagUPDATEFETCH;

// Messages of the frame, posted or sent by the program's own windows and threads.
enum MainFrameMessage : UINT {
  WM_TRAYNOTIFY = WM_USER + 1,
  WM_QUITREQUEST = WM_USER + 101,
  WM_SECONDSTART = WM_USER + 102,
  WM_CHANGEDISPLAYMODE = WM_USER + 111,
  WM_TOGGLEAERO = WM_USER + 112,
  WM_CALENDARMENUCOMMAND = WM_USER + 113,
  WM_CALENDARMENUINIT = WM_USER + 114,
  WM_CALENDARCLOSE = WM_USER + 120,
  // A pool thread cannot start a timer of this window; it posts this with the timer id.
  WM_STARTFRAMETIMER = WM_APP + 0x52,
  // A control command handed to the main thread: lParam is a tagFRAMECOMMAND from new, which the
  // frame deletes once it has carried the command out.
  WM_FRAMECOMMAND = WM_APP + 0x53,
  // Runs the messages held while a dialog was open, once its caller has returned.
  WM_RUNHELD = WM_APP + 0x54,
  // The update service's replies for an update check or the about box, fetched on a thread of
  // their own: wParam is what they were fetched for (an UpdateFetchPurpose), lParam the fetch,
  // which the frame lets go of once it has shown what they say.
  WM_UPDATEREPLY = WM_APP + 0x55,
};

// Sent to the companion's taskbar clock window; wParam is the calendar window's handle.
constexpr UINT WM_TRAYCLOCKHOSTS = WM_USER + 515;
constexpr UINT kTrayIconId = 107;
constexpr UINT kTrayIconResource = 108;

// The frame's own menu command ids; 11101 to 11199 belong to the calendar window.
enum MenuCommandId : UINT {
  IDM_EXIT = 11000,
  IDM_UPDATE = 11001,
  IDM_NOTHING = 11002,
  IDM_ABOUT = 11003,
  IDM_CALENDAR_FIRST = 11101,
  IDM_MODE_NORMAL = 11111,
  IDM_MODE_TOPMOST = 11112,
  IDM_MODE_DESKTOP = 11113,
  IDM_MOUSE_CLICKTHROUGH = 11117,
  IDM_MOUSE_FIXED = 11118,
  IDM_SKIN_DEFAULT = 11121,
  IDM_SKIN_GREEN = 11122,
  IDM_SKIN_WHITE = 11123,
  IDM_WIN10_AERO = 11131,
  IDM_CALENDAR_LAST = 11199,
};

// The control commands that change windows, as the pool thread hands them to the main thread.
enum FrameCommandKind {
  FRAMECMD_SHOW,
  FRAMECMD_HIDE,
  FRAMECMD_RESTART_CALENDAR,
  FRAMECMD_SKIN,
  FRAMECMD_DISPLAY_MODE,
  FRAMECMD_TOGGLE_DISPLAY,
  FRAMECMD_ALPHA,
  FRAMECMD_BACKALPHA,
  FRAMECMD_FOREALPHA,
  FRAMECMD_SILENT_UPDATE,
};

struct tagFRAMECOMMAND {
  FrameCommandKind kind;
  int nValue;                  // the display mode or the alpha
  KivLib::CKivString strText;  // the skin name
};

// Stand-ins that tests install for what reaches the shell, the companion, the dialogs and the
// frame's timers; a null member keeps the real call.
struct tagMAINFRAMESEAMS {
  BOOL (*notifyIcon)(DWORD message, NOTIFYICONDATAW* data);
  bool (*companionSemaphoreExists)();
  HWND (*findTrayClockWindow)();
  // False when the clock window gave no answer in time.
  bool (*askTrayClock)(HWND clock, WPARAM calendar, DWORD_PTR& answer);
  // Called in test builds when a window is about to be touched off the main thread.
  void (*wrongThread)(const char* entry);
  // Starts one of the frame's own timers; a test reads the period asked for here.
  UINT_PTR (*setTimer)(HWND window, UINT_PTR id, UINT elapse);
  // Stops one of them; a test reads here when it stopped.
  BOOL (*killTimer)(HWND window, UINT_PTR id);
  // Marks this process as the instance that is ending (MarkInstanceEnding); a test reads here when
  // it was marked.
  bool (*markEnding)();
  // Starts the program anew, as the user starts it; the new process waits for this one to end
  // (the ending mark) before it runs. A test reads here when it was asked.
  bool (*startAnew)();
};

// What the frame asks the update service for; one fetch of each may run at a time.
enum UpdateFetchPurpose : UINT {
  FETCHFOR_SILENT_CHECK,  // the port's silent check
  FETCHFOR_CHECK,         // the menus' check
  FETCHFOR_ABOUT,         // the about box's companion link
  FETCHFOR_COUNT,
};

enum MainFrameTimer : UINT_PTR {
  TIMER_EXIT = 103,
  TIMER_STOPCOMPANION = 105,
  TIMER_CHECKCOMPANION = 110,
};

constexpr UINT UINOTIFY_MENUCOMMAND = 502;
constexpr UINT UINOTIFY_MENUITEMINIT = 504;
constexpr UINT UINOTIFY_CALENDARFORWARD = 2051;

extern const wchar_t kMainFrameProperty[];
extern const wchar_t kSingleInstanceSemaphore[];

class CMainFrame : public CHttpHostWnd {
 public:
  // Marks the time one of the program's dialogs or message boxes is open. Its modal loop
  // dispatches the frame's messages, and the code that opened it still uses the calendar window
  // and its frame managers when it closes; so the messages that would remake, hide or destroy
  // that window (control commands, display modes, skins, the close button, exit) are held while
  // any scope lives and run in their order once the last one has ended and its caller has
  // returned, one a turn. The same queue holds them while a calendar window that a remake closed
  // has not gone yet, so that each old window is destroyed before the next is made. A held request
  // keeps what the user asked for when they asked (a tray click on a calendar shown hides it, on one
  // hidden or away shows it; a menu item turns on what it showed off); the port's commands and a
  // second start are taken in their turn against what the earlier ones leave. Requests that follow
  // one another are carried out together, the window made anew once at most. An exit that comes
  // meanwhile ends every modal loop first. What is sent to the frame while one of them runs, and
  // waits for another window's answer, waits behind it in the same way. A null frame holds nothing.
  class CDialogScope {
   public:
    explicit CDialogScope(CMainFrame* frame);
    ~CDialogScope();
    CDialogScope(const CDialogScope&) = delete;
    CDialogScope& operator=(const CDialogScope&) = delete;

   private:
    CMainFrame* m_pFrame;
  };

  CMainFrame();

  bool HandleNotify(KivLib::tagUINOTIFY& notify) override;
  const wchar_t* GetWindowClass() const override;
  void Close(UINT code = KivLib::UICLOSE_SELF) override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  bool OnCommand(tagHTTPREQUEST* request) override;
  bool OnQuery(tagHTTPREQUEST* request, char* reply, int room) override;

  virtual bool OnInitialize();
  virtual bool OnTimer(UINT_PTR id);
  virtual void OnQuitRequest();

  bool LoadSettings();
  bool SaveSettings();
  bool ChangeDisplayMode(int mode, bool aero);
  // Closes the calendar window, if any, and makes a new one in exactly that mode, shown unless not
  // shown.
  bool RemakeCalendar(int mode, bool aero, bool shown = true);
  // Called by the calendar window when its window is destroyed and again just before it deletes
  // itself (a window whose creation failed is never destroyed as one): clears the pointer when it
  // points to that window, and lets held remakes go on once the last retiring window has gone.
  void ForgetCalendar(CDesktopCalendar* calendar);
  // Whether a calendar window may still write calendar.ini: not once the session's end has written
  // what the program ends with.
  bool MayWriteFiles() const { return !m_bSessionEnded; }
  // The shell's "TaskbarCreated" broadcast: a shell that has restarted has forgotten the icon and
  // may have made the desktop that an embedded calendar went with.
  void OnShellRestarted();
  // Makes the embedded calendar that the shell took away again, in the desktop, once the shell's
  // desktop window exists; nothing while it does not, or when no calendar waits for it.
  void EmbedCalendarAgain();
  bool CheckCompanion();
  bool AddTrayIcon();
  bool RemoveTrayIcon();
  void OnTrayNotify(UINT iconId, UINT mouseMessage);
  bool OnMenuCommand(UINT id);
  LRESULT OnMenuItemInit(KivLib::CControlUI* item);
  bool OnCalendarClose();
  bool ProbeCompanion();
  bool StopCompanion();
  // Carries out a command that a pool thread handed over; main thread only.
  void RunFrameCommand(const tagFRAMECOMMAND& command);

  static void SetFrameSeams(const tagMAINFRAMESEAMS* seams);
  // Creates the frame's window as the program does: hidden, at 0,0, 1024 x 738.
  HWND CreateFrameWindow();

  // The update check, its dialog's download buttons and the about box (MainFrameUpdate.cpp).
  // Both ask the service on a thread of their own and return at once, so the window keeps
  // painting and taking input meanwhile: what the reply says (a box, the update dialog, the about
  // box) shows when it comes, in its turn like a held command. While one fetch runs, asking for
  // the same again does nothing. A silent check shows nothing unless there is a newer version.
  // What a reply shows belongs to the frame, the only window sure to outlive the wait: owner is
  // the frame for every caller.
  virtual void CheckUpdate(bool silent, KivLib::CKivWnd* owner);
  bool IsSilentUpdateCheckRunning() const { return m_abFetching[FETCHFOR_SILENT_CHECK]; }
  // Fetches whose objects still exist in this process, whichever thread holds them.
  static long GetLiveUpdateFetches();
  // The texts the update check shows in a message box, for the layout check of that box.
  static const wchar_t* const* GetUpdateMessages(int& count);
  virtual void ShowAboutDialog();
  void FillDownloadButtons(KivLib::CKivWnd* dialog, cJSON* reply);
  // The companion's download link from its reply, fetched off the window's thread (null: none
  // came, and the button keeps the layout's link).
  void SetupClockDownload(KivLib::CKivWnd* dialog, cJSON* reply);
  // Lets go of the fetch that a WM_UPDATEREPLY carries.
  static void FreeUpdateReply(LPARAM fetch);
  // Bound to the download buttons' event lists: their menu's COPY and OPEN.
  bool OnDownloadButton(void* notify);

  unsigned short m_wTrayPort;
  bool m_bTrayIconShown;
  NOTIFYICONDATAW m_nid;
  KivLib::CMenuWndUI* m_pTrayMenu;
  tagPROGRAMSETTINGS m_settings;
  CDesktopCalendar* m_pCalendar;

 private:
  bool OnSystemCommand(tagHTTPREQUEST* request);
  bool OnCalendarCommand(tagHTTPREQUEST* request);
  bool OnMainFrameCommand(tagHTTPREQUEST* request);
  bool OnMainFrameTrayMenu(UINT id);
  bool RestartModule(const wchar_t* modal);
  // Posts a copy of the command to the main thread; false, and nothing left behind, when the
  // post fails.
  bool HandOver(FrameCommandKind kind, int value = 0, const wchar_t* text = nullptr);
  // The clock window's answer to WM_TRAYCLOCKHOSTS; 0 without a clock window or an answer.
  DWORD_PTR AskTrayClock();
  // Test builds stop the program (or tell the test) when this runs off the frame's thread.
  void AssertMainThread(const char* entry) const;
  void StartFrameTimer(UINT_PTR id);
  // The calendar's display mode: its window's, the embedded mode while the shell has it away, and
  // -1 when there is no calendar.
  int CurrentDisplayMode() const;
  // The frame's own messages, after the holding check.
  LRESULT RunFrameMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // True when the message was kept for its turn or refused (HoldMessage), false when it runs now.
  bool HoldForItsTurn(UINT message, WPARAM wParam, LPARAM lParam);
  // Whether what comes now waits for its turn, or is refused because the program is ending.
  bool MustWait() const;
  tagQUEUEMOMENT QueueMoment() const;
  // Carries the request out now, or keeps it for its turn behind what waits. False when it will not
  // be carried out: the program is ending, an exit waits before it (a second start there is kept:
  // the exit carries it out), or the held requests of its origin (the port's, or the user's) fill
  // their room.
  bool SubmitRequest(const tagCALENDARREQUEST& request);
  // The exit has begun, or the session's end has written the files: nothing is made, run or written
  // any more but the exit's own steps.
  bool IsEnding() const { return m_bClosedByProgram || m_bSessionEnded; }
  // Reaches the state the requests lead to, in one go: a window made anew at most once.
  void RunCalendarRequests(const std::vector<tagCALENDARREQUEST>& requests);
  // The calendar as it is now, and the facts its requests depend on (the taskbar's corner only when
  // a display command needs it).
  tagCALENDARSTATE ReadCalendarState() const;
  tagREQUESTFACTS ReadRequestFacts(bool needCorner);
  void ReachCalendarState(const tagCALENDARSTATE& live, const tagCALENDARSTATE& want,
                          const tagREQUESTEFFECTS& effects);
  // The requests of the menus' calendar items as the user asked for them by what the menu showed;
  // false for ids that are no such request, or when no calendar is there to ask.
  bool MenuRequest(UINT id, tagCALENDARREQUEST& request) const;
  // The request of a control command; false for the commands that are none (alpha, update check).
  bool CommandRequest(const tagFRAMECOMMAND& command, tagCALENDARREQUEST& request) const;
  // What the close button asks for, given the clock window's answer (AskTrayClock): hidden for the
  // companion, or the program's end.
  static tagCALENDARREQUEST CloseButtonRequest(DWORD_PTR clockAnswer);
  // Whether a held message may run now: one waits, and no dialog is open and no window retiring.
  bool MayRunHeld() const;
  // Posts the one WM_RUNHELD that runs the next held message, when it may run.
  void ScheduleHeld();
  void RunHeldMessages();
  void RunHeldMessage(const tagHELDMESSAGE& held);
  void DropHeldMessages();
  // At the session's end: the requests already posted to the frame join those held, in their order.
  void HoldPostedRequests();
  // Starts the fetch for the purpose unless one runs already.
  void StartUpdateFetch(UpdateFetchPurpose purpose);
  void OnUpdateReply(UpdateFetchPurpose purpose, LPARAM fetch);
  // What the check shows for the replies (null: none came).
  void ShowUpdateReply(bool silent, cJSON* reply, cJSON* companion);
  void ShowAboutBox(cJSON* companion);
  // At the start of every exit: the running fetches end at libcurl's next progress call, and no
  // new one starts.
  void CancelUpdateFetches();
  // At exit, before the network library is shut down: cancels the fetches and waits a bounded
  // time for their threads, then lets go of them.
  void EndUpdateFetches();
  // The frame's own part of every way out: what Close saves, stops and removes before the window
  // goes.
  void SaveAndStop();
  // At the session's end: config.ini and calendar.ini as they will be once what remains of the
  // running entry and the requests still held have run.
  void SaveWithHeldRequests();
  // A dialog scope's two ends, and the library's boxes and controls' modal dialogs told through
  // its box hook.
  void EnterDialog();
  void LeaveDialog();
  static void OnLibraryBox(bool open);

  // Rounds of the companion's stopping so far; it gives up after a bounded number.
  int m_nCompanionRounds;
  // Set when the companion answered the last tick's probe: the next tick asks it to stop.
  bool m_bStopCompanionNext;
  int m_nOpenDialogs;
  // The depth of calls into the frame's procedure: a message sent to the frame while an entry waits
  // for another window comes in deeper than the entry runs.
  int m_nMessageDepth;
  // The held message that runs now, in its turn. Its own steps go on; what comes through the frame's
  // procedure meanwhile, sent while it waits for another window (the companion's clock, the shell's
  // taskbar, the desktop a remake embeds into), waits its turn behind it, as under a dialog.
  tagRUNNINGENTRY m_running;
  // Marks a held message as running while it lives, unless one runs already.
  class CEntryScope {
   public:
    explicit CEntryScope(CMainFrame* frame);
    ~CEntryScope();
    CEntryScope(const CEntryScope&) = delete;
    CEntryScope& operator=(const CEntryScope&) = delete;

   private:
    CMainFrame* m_pFrame;
    bool m_bOutermost;
  };
  // Set while the session's end takes in the requests posted to the frame: each is held.
  bool m_bHoldEverything;
  // Set while a WM_RUNHELD is on its way, so that only one chain of turns ever runs.
  bool m_bRunPosted;
  // Set once Close has run: a WM_CLOSE is then the one it posted, not an exit request.
  bool m_bClosedByProgram;
  // Set once the session's end has written config.ini and calendar.ini: they are the program's last
  // word, and neither the frame nor a calendar window on its way out writes them again.
  bool m_bSessionEnded;
  // Set when a second start waited behind what ended the program: once the exit has written its
  // files, the program starts anew.
  bool m_bStartAnew;
  // Set from the start of each fetch until its replies have come back.
  bool m_abFetching[FETCHFOR_COUNT];
  // The fetch threads that may still run, each with the frame's hold on its fetch; cancelled and
  // waited for at exit.
  struct tagRUNNINGFETCH {
    HANDLE hThread;
    tagUPDATEFETCH* pFetch;
  };
  std::vector<tagRUNNINGFETCH> m_fetchThreads;
  // Set once an exit has begun: no fetch starts after that.
  bool m_bFetchesCancelled;
  HeldMessages m_held;
  // Calendar windows that a remake closed and that have not gone yet.
  std::vector<CDesktopCalendar*> m_retiring;
  // What the user chose of the calendar window, kept from the window that goes for the one made
  // after it.
  tagCALENDARCHOICES m_calendarChoices;
  void KeepChoicesOf(CDesktopCalendar* calendar);
  // True while the shell has the calendar away: an embedded calendar went with the shell's desktop
  // and no window of it is there now (none made since, or one that could not be made or went at
  // once).
  bool IsCalendarAway() const { return !m_pCalendar && m_bAwaitingDesktop; }
  // Where the calendar windows read their layouts and skins.
  static KivLib::CKivString CalendarResourcePath();
  // Set when an embedded calendar went with its desktop window (the shell ended), and kept until a
  // window of it is back in a desktop or the user chose another mode: the calendar goes back into
  // the desktop when the shell makes it again. Until then the tray's click and display
  // modes, and the port's show and display modes, make a calendar where nothing else would.
  bool m_bAwaitingDesktop;
};
