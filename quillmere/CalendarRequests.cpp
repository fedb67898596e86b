#include "quillmere/CalendarRequests.h"

#include <algorithm>

#include "quillmere/DisplayModes.h"

namespace {

// The calendar made anew (or at all) in the mode, shown, as a display-mode change makes it. A change
// of the mode makes the window anew by itself; remake says that one in the same mode does too.
void Remake(tagCALENDARSTATE& state, int mode, tagREQUESTEFFECTS& effects, bool remake = true) {
  // Another mode than the embedded one is the user's choice against the desktop the calendar waited
  // for.
  if (mode != DISPLAYMODE_EMBEDDED) state.bAwaitingDesktop = false;
  state.nMode = mode;
  state.bAway = false;
  state.choices.bHidden = false;
  if (remake) effects.bRemake = true;
}

// The calendar that the shell took away comes back as it was, in the embedded mode, shown.
void BringBack(tagCALENDARSTATE& state, tagREQUESTEFFECTS& effects) {
  Remake(state, DISPLAYMODE_EMBEDDED, effects);
}

}  // namespace

tagCALENDARSTATE NextCalendarState(const tagCALENDARSTATE& state, const tagCALENDARREQUEST& request,
                                   const tagREQUESTFACTS& facts, tagREQUESTEFFECTS& effects) {
  tagCALENDARSTATE next = state;
  if (state.bEnded) {
    if (request.kind == CALREQ_SECOND_START) effects.bStartAfterEnd = true;
    return next;
  }
  const bool calendar = state.nMode >= 0;
  if (!calendar && request.bNeedsCalendar) return next;
  const int current = std::max(state.nMode, 0);
  switch (request.kind) {
    case CALREQ_MODE:
      Remake(next, request.nValue, effects);
      break;
    case CALREQ_MODE_TOGGLE: {
      // Two toggles that lead back where they started are none; one that keeps the mode still makes
      // the window anew, as ChangeDisplayMode does.
      const int mode = ResolveDisplayMode(current, request.nValue);
      Remake(next, mode, effects, mode == state.nMode);
      break;
    }
    case CALREQ_AERO:
      next.bAero = request.nValue != 0 && facts.bWindows10;
      // A window comes back in the look; the calendar that is away, or none, keeps it for later.
      if (calendar && !state.bAway) Remake(next, state.nMode, effects);
      break;
    case CALREQ_MOUSE:
      next.choices.nMouseMode = request.nValue;
      break;
    case CALREQ_SKIN:
      next.choices.strSkin = request.strText;
      effects.bSkin = true;
      break;
    case CALREQ_SHOW:
      if (state.bAway) {
        BringBack(next, effects);
      } else {
        next.choices.bHidden = false;
        effects.bRaise = true;
      }
      break;
    case CALREQ_HIDE_FOR_COMPANION:
      effects.bSaveSettings = true;
      next.choices.bHidden = true;
      break;
    case CALREQ_HIDE:
      // Kept for the return of the calendar that is away.
      next.choices.bHidden = true;
      break;
    case CALREQ_DISPLAY:
      if (!calendar) {
        Remake(next, DISPLAYMODE_NORMAL, effects);
      } else if (state.bAway) {
        BringBack(next, effects);
      } else if (!state.choices.bHidden) {
        next.choices.bHidden = true;
      } else {
        next.choices.bHidden = false;
        effects.bRaise = true;
        if (facts.bHasCorner) {
          next.choices.ptPlace = facts.ptCorner;
          next.choices.bPlaced = true;
          next.choices.spot = facts.spotCorner;
          effects.bMoved = true;
        }
      }
      break;
    case CALREQ_RESTART:
      if (state.bAway)
        BringBack(next, effects);
      else
        Remake(next, state.nMode, effects);
      break;
    case CALREQ_SECOND_START:
      // The user starts the program again most likely because the shell took the calendar away: it
      // comes back, where without a calendar the program ends.
      if (!calendar)
        next.bEnded = true;
      else if (state.bAway)
        BringBack(next, effects);
      else
        Remake(next, ResolveDisplayMode(current, current), effects);
      break;
    case CALREQ_SHELL_BACK:
      if (!state.bAwaitingDesktop) break;
      next.nMode = DISPLAYMODE_EMBEDDED;
      next.bAway = false;
      next.bAwaitingDesktop = false;
      // Hidden it stays when the user hid it.
      effects.bRemake = true;
      break;
    case CALREQ_EXIT:
      next.bEnded = true;
      break;
  }
  return next;
}

tagCALENDARSTATE FoldCalendarRequests(const tagCALENDARSTATE& state,
                                      const std::vector<tagCALENDARREQUEST>& requests,
                                      const tagREQUESTFACTS& facts, tagREQUESTEFFECTS& effects) {
  tagCALENDARSTATE next = state;
  for (const tagCALENDARREQUEST& request : requests) next = NextCalendarState(next, request, facts, effects);
  return next;
}

bool NeedsTaskbarCorner(const std::vector<tagCALENDARREQUEST>& requests) {
  return std::any_of(requests.begin(), requests.end(),
                     [](const tagCALENDARREQUEST& request) { return request.kind == CALREQ_DISPLAY; });
}
