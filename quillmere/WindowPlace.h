// The arithmetic of a window's place, as the user left it: a spot on a monitor, found again among
// the monitors there are now, where it shows on them, and the calendar.ini keys that keep it. It
// reads nothing of the system: the window passes in the monitors it reads and the keys' texts, and
// gets back where to show itself and what to write.
#pragma once

#include <vector>

#include "kivlib/core/KivString.h"
#include "quillmere/PlatformProbes.h"

// Where a window of the given size goes when asked for wanted, a top-left corner in virtual-screen
// coordinates, on the monitors given. Without a place yet (placed false), -1 on an axis puts it
// against the right or bottom edge of the primary monitor's work area; a place the user left the
// window at is taken as it is, -1 included, which is an ordinary place with a monitor left of or
// above the primary. Then KeepOnMonitors.
POINT CorrectWindowPosition(POINT wanted, bool placed, SIZE size,
                            const std::vector<tagMONITORAREA>& monitors);
// A window that shows less of itself on the work areas than a user can grab (a monitor unplugged,
// a place past every edge) is moved onto the work area of the monitor nearest to it, whole. Any
// other place stays as it is, also one partly past an edge or on a monitor left of or above the
// primary.
POINT KeepOnMonitors(POINT at, SIZE size, const std::vector<tagMONITORAREA>& monitors);

// Where on a monitor a window stands: which monitor, by who it is and by its device name, and the
// offset of the window's top-left corner from the monitor's, with the monitor's size then. The
// virtual-screen numbers of a monitor change when the user makes another one the primary or
// rearranges them; its name does not, and who it is does not even when the names are dealt anew.
struct tagMONITORSPOT {
  KivLib::CKivString strMonitor;    // the device name; empty when not known
  KivLib::CKivString strMonitorId;  // the monitor's identity; empty when not known
  POINT ptOffset = {0, 0};
  SIZE szMonitor = {0, 0};

  // Whether the spot names a monitor at all; one that names none is a plain point.
  bool HasMonitor() const { return !strMonitor.IsEmpty() || !strMonitorId.IsEmpty(); }
};

// The spot's monitor among the monitors: the one its identity names; else the one of its device
// name, when that monitor reports no identity, or one of the same make and model as the spot's (a
// monitor Windows enumerated anew keeps them and gets another instance). A spot kept without an
// identity (a file of an earlier version) leads by its name only to a monitor of the size it kept.
// A name or an identity that two attached monitors share tells neither apart and finds none. Null
// when none is found.
const tagMONITORAREA* FindSpotMonitor(const tagMONITORSPOT& spot,
                                      const std::vector<tagMONITORAREA>& monitors);
// The spot names a monitor that is not among the monitors: unplugged, asleep, or not found.
bool IsSpotMonitorAway(const tagMONITORSPOT& spot, const std::vector<tagMONITORAREA>& monitors);
// The spot of a window of the size at the point: on the monitor that shows the most of it, named
// by what tells that monitor apart from the others attached.
tagMONITORSPOT SpotOnMonitor(POINT at, SIZE size, const std::vector<tagMONITORAREA>& monitors);
// Where a window of the size is seen for the spot on the monitors there are now: at the same offset
// from its monitor's corner, whole on that monitor where the monitor shrank under a window that lay
// wholly on it, and then kept on the monitors. While the spot's monitor is away the window keeps to
// the monitor it was last shown on, at the same place on it (shown, when that monitor is there),
// else goes to the fallback point, and shows whole on the nearest monitor; a spot that names no
// monitor leaves the place to CorrectWindowPosition with that point.
POINT WhereSpotShows(const tagMONITORSPOT& spot, POINT fallback, bool placed, SIZE size,
                     const std::vector<tagMONITORAREA>& monitors,
                     const tagMONITORSPOT& shown = tagMONITORSPOT());

// Whether two lists of monitors are the same as far as windows go: the same monitors, in the same
// order, each with its rectangle, work area, primary mark, device name and identity.
bool SameMonitors(const std::vector<tagMONITORAREA>& one, const std::vector<tagMONITORAREA>& other);

// What moved a window, as far as its own messages tell.
enum MoveOrigin {
  MOVE_DROPPED,  // the end of the system's move loop that the user ran with the mouse or the keys
  MOVE_PROGRAM,  // the program put it there: its own putting back, or a place the user asked for,
                 // which it kept before the move
  MOVE_OUTSIDE,  // anything else: another program's, a tool's, or the system's own
};

// What a window knows when it is moved.
struct tagMOVEFACTS {
  MoveOrigin origin = MOVE_OUTSIDE;
  // The monitors as they were when the program last placed the window, and as they are now.
  const std::vector<tagMONITORAREA>* placedAgainst = nullptr;
  const std::vector<tagMONITORAREA>* now = nullptr;
  // A display change came a moment ago, and Windows may still be moving windows for it.
  bool bSettling = false;
};

// Whether the move is the user's and makes the window's new place: the drop of a drag, or a move
// from outside while nothing about the monitors has changed since the program last placed the
// window and no display change is settling (the port, a tool or a script placing it). A move from
// outside that comes with a display change, before the program hears of it or while it settles, is
// the system's (a window moved off a monitor that went, along with a monitor whose corner has new
// numbers, or back onto a smaller mode): the place stays. The program's own putting back is never a
// new place.
bool IsUsersMove(const tagMOVEFACTS& facts);

// A place as calendar.ini keeps it: the point where the window was seen last, whether that is a
// place at all, and the spot on its monitor that the point stands in for while the monitor is away.
struct tagWINDOWPLACE {
  POINT ptPlace = {-1, -1};
  // False while there is no place yet (a calendar.ini without one, or one written before the
  // program told a real -1 from none): -1 on an axis then asks for the default corner.
  bool bPlaced = false;
  tagMONITORSPOT spot;
};

// The texts of the [window] keys that keep a place; an empty text is a key that is not there.
struct tagPLACEKEYS {
  KivLib::CKivString strPos;          // pos: "x,y"
  KivLib::CKivString strPlaced;       // placed: 1 for a place, 0 for none
  KivLib::CKivString strMonitor;      // monitor: the spot's device name
  KivLib::CKivString strMonitorId;    // monitorid: the spot's monitor identity
  KivLib::CKivString strMonitorPos;   // monitorpos: the offset on that monitor, "x,y"
  KivLib::CKivString strMonitorSize;  // monitorsize: that monitor's size then, "width,height"
};

// The place that the keys keep. A file of an earlier version, without a spot, reads by pos alone,
// as does a spot whose offset or size is missing, garbled or beyond any screen (a hand-edited or
// damaged file); a pos of that kind is no point, and an intact spot beside it is the place all the
// same. A spot whose monitor is not attached is kept.
tagWINDOWPLACE ReadPlaceKeys(const tagPLACEKEYS& keys);
// The keys that keep the place, its spot named as its monitor is called now; a monitor found by
// its name that reports no identity keeps the one the spot had.
tagPLACEKEYS WritePlaceKeys(const tagWINDOWPLACE& place, const std::vector<tagMONITORAREA>& monitors);

// The keys' names in calendar.ini's [window], each with where its text goes in tagPLACEKEYS.
struct tagPLACEKEYNAME {
  const wchar_t* pstrName;
  KivLib::CKivString tagPLACEKEYS::*pText;
};
extern const tagPLACEKEYNAME kPlaceKeyNames[6];
