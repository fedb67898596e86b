// The rules of the frame's held queue, worked out without a window: whether what comes now waits its
// turn, where a newcomer takes its place and what it lets go, the room each kind has, what a held
// exit drops, whether a second start is taken, what a start behind an end asks for, and the list the
// session's end folds. The frame keeps the queue and carries its entries out; these only decide.
#pragma once

#include <deque>
#include <vector>

#include "quillmere/CalendarRequests.h"

// A held message's kind: a later message of a kind takes the place of the one held before it. The
// calendar's requests are not among them; they run in their order. Kinds of their own lie above the
// frame's command kinds and the menu ids.
enum HeldKind : UINT {
  HELD_EXIT = 0x10000,
  HELD_REQUESTS,
  HELD_CLOSE_BUTTON,
  // One kind for each purpose of the update service's replies: the about box and an update check's
  // answer each show in their turn.
  HELD_UPDATE_REPLY,
};

// Held messages collapse by kind, so only a program that posts ids of every kind reaches this. The
// exit and the close button, one each at most, always find their place besides.
constexpr size_t kMaxHeldMessages = 16;
// The calendar's requests wait in their order, each origin in room of its own: a program that keeps
// sending to the port while a dialog stays open fills only the port's, and the user's clicks, menu
// choices, second starts and the shell's return still find theirs, which no user fills by hand.
constexpr size_t kMaxHeldPortRequests = 64;
constexpr size_t kMaxHeldUserRequests = 256;

struct tagHELDMESSAGE {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  UINT kind = 0;
  // A run of the calendar's requests, in the order they came; the message itself is then none.
  std::vector<tagCALENDARREQUEST> requests;
};
typedef std::deque<tagHELDMESSAGE> HeldMessages;

// The held entry that runs now, in its turn, as far as the session's end needs it: what remains of
// it is the close button still asking the clock window what it means, or requests not begun yet, or
// (reached) the state its requests lead to, on its way there.
struct tagRUNNINGENTRY {
  int nDepth = -1;  // the frame's message depth it runs at; -1 while none runs
  bool bCloseButton = false;
  std::vector<tagCALENDARREQUEST> requests;
  bool bReached = false;
  tagCALENDARSTATE target;
};

// What decides whether something that comes now waits.
struct tagQUEUEMOMENT {
  // The exit has begun, or the session's end has written the files: nothing runs any more but the
  // exit itself.
  bool bEnding = false;
  bool bHoldEverything = false;  // the session's end takes in what was posted before it
  int nOpenDialogs = 0;
  int nRunningDepth = -1;  // the running entry's depth, -1 while none runs
  int nMessageDepth = 0;   // how deep in the frame's procedure this comes
  bool bRetiring = false;  // a calendar window that a remake closed has not gone yet
};

// Whether what comes now waits, or is refused once the program is ending: a dialog is open, entries
// wait, a retiring window has to go, or it comes while a held entry runs and is none of its own
// steps (it is sent to the frame while the entry waits for another window).
bool MustWait(const tagQUEUEMOMENT& moment, const HeldMessages& held);

enum HeldOutcome {
  HELD_RUN_NOW,  // nothing holds it: it runs at once
  HELD_KEPT,     // it waits for its turn in the queue
  HELD_REFUSED,  // it will never run: let go of it
};

// Where a message of the kind goes. An exit takes one place, and the update replies held before it
// go: an exit never waits for the user to close a dialog. Behind a held exit nothing more is held.
// A second close button is the first one, in its place. Another message of a kind takes the place
// of the one held before it, within the room of kinds that count (kMaxHeldMessages). letGo gets what
// the queue no longer holds, for the caller to free; a refused newcomer is not among it.
HeldOutcome HoldMessage(HeldMessages& held, const tagQUEUEMOMENT& moment, const tagHELDMESSAGE& newcomer,
                        std::vector<tagHELDMESSAGE>& letGo);

// Where a request goes: at the end of the last run of requests, or in a run of its own, within the
// room of its origin. Behind a held exit only a second start is kept, which the exit then carries
// out (StartsAfterTheEnd); once the program is ending every request is refused. A second start is
// taken exactly when this does not refuse it.
HeldOutcome HoldRequest(HeldMessages& held, const tagQUEUEMOMENT& moment, const tagCALENDARREQUEST& request);

// Whether a second start waits among the entries that an exit drops: the user started the program
// after what ends it, and the program starts anew once it has ended.
bool StartsAfterTheEnd(const HeldMessages& dropped);

// What the session's end must ask before it folds: the taskbar's corner for a display command, and
// the clock window's answer for a close button, of the running entry or of one held.
struct tagFOLDQUESTIONS {
  bool bCorner = false;
  bool bClock = false;
};
tagFOLDQUESTIONS FoldQuestions(const tagRUNNINGENTRY& running, const HeldMessages& held);

// The requests the session's end folds, in their order: what remains of the running entry, then
// every held entry; a close button is closeButton (what the clock's answer makes of it), an exit the
// program's end.
std::vector<tagCALENDARREQUEST> RequestsToFold(const tagRUNNINGENTRY& running, const HeldMessages& held,
                                               const tagCALENDARREQUEST& closeButton);
