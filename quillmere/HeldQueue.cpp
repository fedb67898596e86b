#include "quillmere/HeldQueue.h"

#include <algorithm>

namespace {

// Whether a held message of the kind counts against kMaxHeldMessages: the requests have room of
// their own, and the exit and the close button collapse to one each.
bool IsCappedKind(UINT kind) {
  return kind != HELD_REQUESTS && kind != HELD_EXIT && kind != HELD_CLOSE_BUTTON;
}

bool IsUpdateReply(UINT kind) { return kind >= HELD_UPDATE_REPLY; }

bool Holds(const HeldMessages& held, UINT kind) {
  return std::any_of(held.begin(), held.end(),
                     [kind](const tagHELDMESSAGE& entry) { return entry.kind == kind; });
}

// Whether what comes now waits its turn, the program's end aside.
bool WaitsItsTurn(const tagQUEUEMOMENT& moment, const HeldMessages& held) {
  if (moment.bHoldEverything || moment.nOpenDialogs > 0) return true;
  // A held message that runs goes on with its own steps; a message that comes in while it waits for
  // another window would run in the middle of it, and waits behind it instead.
  if (moment.nRunningDepth >= 0) return moment.nMessageDepth > moment.nRunningDepth;
  // Behind messages that still wait, or a calendar window that still has to go, a newcomer waits its
  // turn too, so that the order stays and no second window is made meanwhile.
  return !held.empty() || moment.bRetiring;
}

}  // namespace

bool MustWait(const tagQUEUEMOMENT& moment, const HeldMessages& held) {
  return moment.bEnding || WaitsItsTurn(moment, held);
}

HeldOutcome HoldMessage(HeldMessages& held, const tagQUEUEMOMENT& moment, const tagHELDMESSAGE& newcomer,
                        std::vector<tagHELDMESSAGE>& letGo) {
  if (newcomer.kind == HELD_EXIT) {
    // One exit is enough; the program's end runs the one that comes while nothing else may.
    if (Holds(held, HELD_EXIT)) return HELD_REFUSED;
    if (!WaitsItsTurn(moment, held)) return HELD_RUN_NOW;
    // A reply's dialog would hold the exit until the user closed it.
    for (auto entry = held.begin(); entry != held.end();) {
      if (!IsUpdateReply(entry->kind)) {
        ++entry;
        continue;
      }
      letGo.push_back(*entry);
      entry = held.erase(entry);
    }
    held.push_back(newcomer);
    return HELD_KEPT;
  }
  if (moment.bEnding || Holds(held, HELD_EXIT)) return HELD_REFUSED;
  if (!WaitsItsTurn(moment, held)) return HELD_RUN_NOW;
  if (newcomer.kind == HELD_CLOSE_BUTTON && Holds(held, HELD_CLOSE_BUTTON)) return HELD_REFUSED;
  const auto same = std::find_if(held.begin(), held.end(), [&newcomer](const tagHELDMESSAGE& entry) {
    return entry.kind == newcomer.kind;
  });
  if (same != held.end()) {
    letGo.push_back(*same);
    held.erase(same);
  }
  // A program that keeps sending while a dialog stays open must not fill the memory; exit and the
  // close button always find their place.
  const size_t capped = static_cast<size_t>(std::count_if(
      held.begin(), held.end(), [](const tagHELDMESSAGE& entry) { return IsCappedKind(entry.kind); }));
  if (IsCappedKind(newcomer.kind) && capped >= kMaxHeldMessages) return HELD_REFUSED;
  held.push_back(newcomer);
  return HELD_KEPT;
}

HeldOutcome HoldRequest(HeldMessages& held, const tagQUEUEMOMENT& moment, const tagCALENDARREQUEST& request) {
  if (moment.bEnding) return HELD_REFUSED;
  if (!WaitsItsTurn(moment, held)) return HELD_RUN_NOW;
  if (Holds(held, HELD_EXIT) && request.kind != CALREQ_SECOND_START) return HELD_REFUSED;
  size_t sameOrigin = 0;
  for (const tagHELDMESSAGE& entry : held)
    for (const tagCALENDARREQUEST& waiting : entry.requests)
      if (waiting.bFromPort == request.bFromPort) ++sameOrigin;
  if (sameOrigin >= (request.bFromPort ? kMaxHeldPortRequests : kMaxHeldUserRequests)) return HELD_REFUSED;
  if (!held.empty() && held.back().kind == HELD_REQUESTS) {
    std::vector<tagCALENDARREQUEST>& run = held.back().requests;
    // The shell says it is back as often as it likes; once is enough.
    const bool again = request.kind == CALREQ_SHELL_BACK &&
                       std::any_of(run.begin(), run.end(), [](const tagCALENDARREQUEST& waiting) {
                         return waiting.kind == CALREQ_SHELL_BACK;
                       });
    if (!again) run.push_back(request);
  } else {
    tagHELDMESSAGE entry;
    entry.kind = HELD_REQUESTS;
    entry.requests.push_back(request);
    held.push_back(entry);
  }
  return HELD_KEPT;
}

bool StartsAfterTheEnd(const HeldMessages& dropped) {
  for (const tagHELDMESSAGE& entry : dropped)
    for (const tagCALENDARREQUEST& request : entry.requests)
      if (request.kind == CALREQ_SECOND_START) return true;
  return false;
}

tagFOLDQUESTIONS FoldQuestions(const tagRUNNINGENTRY& running, const HeldMessages& held) {
  tagFOLDQUESTIONS questions;
  questions.bCorner = NeedsTaskbarCorner(running.requests);
  questions.bClock = running.bCloseButton;
  for (const tagHELDMESSAGE& entry : held) {
    questions.bClock = questions.bClock || entry.kind == HELD_CLOSE_BUTTON;
    questions.bCorner = questions.bCorner || NeedsTaskbarCorner(entry.requests);
  }
  return questions;
}

std::vector<tagCALENDARREQUEST> RequestsToFold(const tagRUNNINGENTRY& running, const HeldMessages& held,
                                               const tagCALENDARREQUEST& closeButton) {
  tagCALENDARREQUEST exit;
  exit.kind = CALREQ_EXIT;
  exit.bNeedsCalendar = false;
  std::vector<tagCALENDARREQUEST> requests = running.requests;
  if (running.bCloseButton) requests.push_back(closeButton);
  for (const tagHELDMESSAGE& entry : held) {
    requests.insert(requests.end(), entry.requests.begin(), entry.requests.end());
    if (entry.kind == HELD_EXIT) requests.push_back(exit);
    if (entry.kind == HELD_CLOSE_BUTTON) requests.push_back(closeButton);
  }
  return requests;
}
