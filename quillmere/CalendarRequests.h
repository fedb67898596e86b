// What the user's and the port's requests do to the calendar, worked out without a window. The
// frame carries requests out by reaching the state they lead to, and the session's end writes the
// state that the requests still held would lead to: one rule for both, so that what is written is
// what running them gives.
#pragma once

#include <vector>

#include "quillmere/DesktopCalendar.h"

enum CalendarRequestKind {
  // A display mode chosen from a menu: nValue is the mode the user asked for by what the menu
  // showed (normal for the checked mode), taken as it is whatever shows at its turn.
  CALREQ_MODE,
  // A display mode from the port: nValue is taken against the mode at its turn, as ChangeDisplayMode
  // takes it (the mode in force again gives normal, -1 keeps it).
  CALREQ_MODE_TOGGLE,
  // Translucency chosen from a menu: nValue 1 on, 0 off. The window is made anew in its look.
  CALREQ_AERO,
  // A mouse mode chosen from the tray menu: nValue the mode it leads to.
  CALREQ_MOUSE,
  // A skin, one that the calendar's folder holds: strText.
  CALREQ_SKIN,
  // The port's show, and the tray's click on a calendar hidden or away: shown, brought to the top.
  CALREQ_SHOW,
  // The port's hide, and the tray's click on a calendar shown.
  CALREQ_HIDE,
  // The close button while the companion hosts the calendar: hidden, and config.ini written.
  CALREQ_HIDE_FOR_COMPANION,
  // The port's display: hides a shown calendar, shows a hidden one beside the taskbar, and makes a
  // normal one when there is none.
  CALREQ_DISPLAY,
  // The port's restart: the calendar made anew in its mode.
  CALREQ_RESTART,
  // A second start of the program: the calendar made anew in normal mode; without one the program
  // ends.
  CALREQ_SECOND_START,
  // The shell made its desktop again: the calendar that waits for it goes back into it, hidden when
  // the user hid it.
  CALREQ_SHELL_BACK,
  // The program ends.
  CALREQ_EXIT,
};

struct tagCALENDARREQUEST {
  CalendarRequestKind kind = CALREQ_SHOW;
  int nValue = 0;
  // True when the request acts only on a calendar there is (a window, or the one the shell has
  // away), as the menus' and the port's requests do; false when it makes one where there is none.
  bool bNeedsCalendar = true;
  // Made by a command on the control port, not by the user: while it waits its turn it gives way to
  // the user's own requests.
  bool bFromPort = false;
  KivLib::CKivString strText;
};

// The calendar as far as requests go.
struct tagCALENDARSTATE {
  int nMode = -1;  // its display mode; -1 when there is no calendar
  // The shell took the embedded calendar away: no window, and it comes back embedded.
  bool bAway = false;
  // The calendar waits for the shell's desktop (away, or made embedded outside it meanwhile).
  bool bAwaitingDesktop = false;
  bool bAero = false;
  // Place, mouse mode, skin, and whether it is hidden.
  tagCALENDARCHOICES choices;
  bool bEnded = false;  // the program ends
};

// What a request's outcome depends on besides the calendar.
struct tagREQUESTFACTS {
  bool bWindows10 = false;  // translucency can be switched on
  // Where the display command shows a hidden calendar; without it the calendar shows where it was.
  bool bHasCorner = false;
  POINT ptCorner = {0, 0};
  // The corner as the calendar's spot (CDesktopCalendar::SpotAt), which the live run keeps too.
  tagMONITORSPOT spotCorner;
};

// What reaching the state takes besides it, gathered over the requests carried out together.
struct tagREQUESTEFFECTS {
  bool bRemake = false;        // the window is made anew, also in the mode it had
  bool bRaise = false;         // a shown calendar comes to the top
  bool bSkin = false;          // a skin was asked for
  bool bMoved = false;         // the place changed (the display command)
  bool bSaveSettings = false;  // config.ini is written at once
  // A second start came after what ends the program: the program starts anew once it has ended.
  bool bStartAfterEnd = false;
};

// The state the request leads to from state, the effects added to effects.
tagCALENDARSTATE NextCalendarState(const tagCALENDARSTATE& state, const tagCALENDARREQUEST& request,
                                   const tagREQUESTFACTS& facts, tagREQUESTEFFECTS& effects);

// The state the requests lead to from state, one after another in their order, the effects added to
// effects: the one rule by which the frame carries out a run of requests and the session's end
// works out what every request still waiting leads to.
tagCALENDARSTATE FoldCalendarRequests(const tagCALENDARSTATE& state,
                                      const std::vector<tagCALENDARREQUEST>& requests,
                                      const tagREQUESTFACTS& facts, tagREQUESTEFFECTS& effects);

// Whether the requests' outcome depends on where the taskbar is: the display command shows a hidden
// calendar beside its corner.
bool NeedsTaskbarCorner(const std::vector<tagCALENDARREQUEST>& requests);
