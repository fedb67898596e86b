// The desktop calendar window: the one window users see. It attaches the calendar layout the main
// frame chose, restores its place, mouse mode and skin from calendar.ini, hands timer 101 to the
// clock, turns its menus' commands into actions or messages to the main frame, and deletes itself
// once its native window is gone, telling the frame first.
#pragma once

#include <vector>

#include "quillmere/DesktopWindow.h"
#include "quillmere/Liveness.h"
#include "quillmere/PlatformProbes.h"
#include "quillmere/WindowPlace.h"

class CClockFrameManager;
class CCalendarFrameManager;
class CRUZEdorCreater;

// The window's tick: the clock's, and the look at the desktop and the day that every skin needs.
constexpr UINT_PTR TIMER_CLOCK = 101;
// The end of a display change's settling: until then Windows may still be moving top-level windows
// for it (off a monitor that went, along with one whose corner has new numbers, back onto a smaller
// mode), and no move from outside is the user's. Windows is done within a second or two, a dock's
// monitor that comes included.
constexpr UINT_PTR TIMER_DISPLAYSETTLE = 102;
constexpr UINT kDisplaySettleMs = 3000;

// What the user chose of a calendar window: where it stands, its mouse mode and the skin it shows.
// A window made anew takes it over from the one it replaces, so that only the first window of a run
// reads it from calendar.ini, and what the exit writes there is what the user last saw. The time
// zone is not among it: every window starts from the system's.
struct tagCALENDARCHOICES {
  bool bKnown = false;  // false until a window has read calendar.ini or taken them over
  // The top-left corner where the user sees the window, in virtual-screen coordinates.
  POINT ptPlace = {-1, -1};
  // False while there is no place yet (a calendar.ini without one, or one written before the
  // program told a real -1 from none): -1 on an axis then asks for the default corner.
  bool bPlaced = false;
  // The same place as a spot on its monitor, which holds when the virtual-screen numbers change;
  // ptPlace stands in for it while the monitor is not attached, or when no monitor is known (a
  // calendar.ini of an earlier version).
  tagMONITORSPOT spot;
  int nMouseMode = MOUSEMODE_NORMAL;
  KivLib::CKivString strSkin;
  // Hidden by the user (the tray's click, the port's hide); a calendar made anew for a reason of
  // the program's own, as when the shell comes back, stays so.
  bool bHidden = false;
};

// The mouse mode a request gives when the window is in current: the current mode again switches
// it off (0), any other request is used.
int NextMouseMode(int current, int requested);

// True for a name that ApplySkin may turn into a file name: up to 32 letters, digits, '_' and
// '-', and none of the names Windows keeps for devices (NUL, CON, PRN, AUX, COM1 to COM9, LPT1
// to LPT9, in any case).
bool IsSkinName(const wchar_t* name);

class CDesktopCalendar : public CDesktopWindow {
 public:
  explicit CDesktopCalendar(CMainFrame* frame);
  ~CDesktopCalendar() override;

  bool HandleNotify(KivLib::tagUINOTIFY& notify) override;
  const wchar_t* GetWindowClass() const override;
  // Closes the window for the program (a remake, the frame's close, a layout that failed); a
  // WM_CLOSE that no such close posted ends the program through the frame instead.
  void Close(UINT code = KivLib::UICLOSE_OK) override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hwnd) override;
  LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  bool MenuCommand(unsigned id) override;
  bool MenuItemInit(KivLib::CMenuItemUI* item) override;
  // Marks a window menu item of that id as a calendar in the display mode, with the choices and
  // the translucency, shows it: the window's own menus, and the tray's for a calendar that is away.
  static void MarkMenuItem(KivLib::CMenuItemUI* item, unsigned id, int displayMode,
                           const tagCALENDARCHOICES& choices, bool aero);

  virtual bool OnInitialize();
  // Clears *handled for every timer but the clock's, which then goes on to the paint manager.
  virtual LRESULT OnTimer(UINT message, WPARAM id, LPARAM lParam, BOOL* handled);

  bool LoadWindowSettings();
  bool SaveWindowSettings();
  // Writes the place and mouse mode into calendar.ini, for a window or for the one that is away.
  static bool SaveChoices(const tagCALENDARCHOICES& choices);
  // The choices this window shows now; not known for a window that never read them.
  tagCALENDARCHOICES GetChoices();
  // Choices that are known replace calendar.ini for this window; set before its creation.
  void TakeOverChoices(const tagCALENDARCHOICES& choices) { m_startChoices = choices; }
  // Moves the window to the wanted place, corrected for the monitors there are now; returns the
  // corrected place.
  POINT PlaceWindow(POINT wanted, bool placed);
  // The same for the place of the choices, its spot on a monitor first, which stays the window's
  // place also while that monitor is not attached.
  POINT PlaceWindow(const tagCALENDARCHOICES& choices);
  // Moves the window so that it is seen with its top-left corner at the screen point, inside
  // another window as at the top level; its size and z-order stay. The point becomes its place.
  void MoveWindowTo(POINT screen);
  // Moves the window so that it is seen at the screen point, as MoveWindowTo does, and keeps its
  // place: the program putting it back where its place shows now.
  void ShowAt(POINT screen);
  // After the monitors, their work areas or the desktop the window sits in changed: the window
  // comes back to its spot on its monitor, wherever the virtual-screen numbers put that now, and
  // onto the nearest monitor, whole, while its own is not attached. Nothing moves it while the
  // user drags it.
  void KeepOnScreen();
  // The system told of a display change (the monitors, a mode, a work area): the window is put on
  // its spot now, and moves from outside are the system's until the change has settled.
  void FollowDisplayChange();
  // The same, only when the window is no longer seen where its place shows: the desktop it sits in
  // moved (the shell spanned it over a new virtual screen), which tells a window inside it nothing,
  // or the monitors changed without a message. Cheap enough for every clock tick.
  void FollowDesktop();
  bool SetMouseMode(int mode);
  // Where the display command shows a hidden window: beside the end of the taskbar. The shell's
  // answer comes through a sent message, and the window may go meanwhile.
  POINT TaskbarCorner();
  // The spot of this window with its top-left corner at the screen point: on the monitor that shows
  // the most of it. The one way a point becomes a place, for the live run and the session's end.
  tagMONITORSPOT SpotAt(POINT screen);
  tagMONITORSPOT SpotAt(POINT screen, const std::vector<tagMONITORAREA>& monitors);
  // The layout that OnCreate attaches, from the window's resource folder.
  void SetLayoutFile(const wchar_t* name);

  // The skin that a menu item chooses ("default", "green" or "white"), or null for other ids.
  static const wchar_t* SkinOfMenuCommand(unsigned id);

  // Defined with the skins (DesktopCalendarSkin.cpp), as is everything that reaches the managers.
  bool ApplySkin(const wchar_t* name);
  // Whether ApplySkin would find the skin's file in a calendar window's resource folder.
  static bool SkinExists(const wchar_t* resourcePath, const wchar_t* name);
  bool SetCalendarAttribute(const wchar_t* key, const wchar_t* value);
  // The system's clock jumped (set by hand, a new time zone, a wake from sleep): the month view,
  // and a clock that shows the system's zone, take the zone again and follow the day at once.
  // The main frame calls it: the system tells its top-level windows, and an embedded calendar is
  // none.
  void FollowClockJump();

  // How TaskbarCorner asks the shell where the taskbar is; SHAppBarMessage's shape. Null goes
  // back to SHAppBarMessage.
  using TASKBARQUERY = UINT_PTR(WINAPI*)(DWORD message, APPBARDATA* data);
  static void SetTaskbarQuery(TASKBARQUERY query);

  // Tells code below a modal loop whether this window object still exists.
  CLiveness::Token GetLivenessToken() const { return m_liveness.GetToken(); }
  // Whether the program closed the window; one that goes without this went with its parent.
  bool IsClosedByProgram() const { return m_bClosedByProgram; }

  CClockFrameManager* m_pClockManager;
  CCalendarFrameManager* m_pCalendarManager;
  CRUZEdorCreater* m_pCreater;

 private:
  // The managers' side of the window, with the skins: the clock's tick (the month view's too), a
  // notification for the month view, and deleting both managers (clock first).
  void TickClock();
  void PassToCalendarManager(KivLib::tagUINOTIFY& notify);
  void DeleteFrameManagers();

  // The zone of whole hours the user chose in the clock's time-zone dialog, kept here at a skin
  // switch: the window keeps it for its life, so that the clock of every later skin shows it too.
  // Not chosen while the clock shows the system's zone.
  bool m_bClockZoneChosen = false;
  int m_nClockZone = 0;

  // Places the window, sets its mouse mode and shows its skin as the choices say.
  void ApplyChoices(const tagCALENDARCHOICES& choices);
  // The window was moved (by the user, the system or another program): where it now stands is its
  // place when IsUsersMove says the move is the user's. It is not while the user is still dragging
  // it, nor where it stands at the numbers in its parent where the program put it (its own putting
  // back, or the parent moved).
  void NoteMoved(const WINDOWPOS& pos);
  // Takes the screen point as the window's place, on the monitor that shows the most of it.
  void KeepPlace(POINT screen);
  // The program has placed the window at the screen point against the monitors: where it shows
  // while its own monitor is away, and what a later move is judged against.
  void NotePlaced(POINT screen, const std::vector<tagMONITORAREA>& monitors);
  // Moves from outside are the system's for a display change's settling, from now.
  void StartSettling();
  // Where the window's place shows on the monitors there are now.
  POINT WherePlaceShows(const std::vector<tagMONITORAREA>& monitors);
  // The screen point in the numbers of the window's parent.
  POINT InParent(POINT screen) const;

  CLiveness m_liveness;
  // Set once the program has closed the window: its WM_CLOSE is then the program's own.
  bool m_bClosedByProgram;
  // What the window started with: handed over by the window it replaces, or else read from
  // calendar.ini; not known until either has come.
  tagCALENDARCHOICES m_startChoices;
  // Where the user left the window: its spot on a monitor, and the virtual-screen point of that
  // time, which stands in for the spot while its monitor is not attached.
  bool m_bPlaceKnown;
  POINT m_ptPlace;
  tagMONITORSPOT m_spot;
  // Where the program last put the window in its parent. A window inside the desktop keeps these
  // numbers when the desktop moves, and so moves on the screen; they tell that move, and the
  // program's own, from one of the window's own.
  POINT m_ptInParent;
  // Between the start and the end of the system's move loop: the user drags the window, which
  // stood at the screen point when the loop began.
  bool m_bDragged;
  POINT m_ptDragFrom;
  // The monitors as the program last placed the window against them, and the spot where it showed
  // then; while the spot's own monitor is away, the window keeps to that one.
  std::vector<tagMONITORAREA> m_placedAgainst;
  tagMONITORSPOT m_spotShown;
  // A display change settles: moves from outside are the system's until TIMER_DISPLAYSETTLE.
  bool m_bSettling;
};
