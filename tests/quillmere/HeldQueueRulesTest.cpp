// The held queue's rules without a window: what a newcomer meets, where it goes and what it lets
// go, from the queues a user meets under a dialog, while a held entry waits and once the program is
// ending; and what the session's end asks and folds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quillmere/HeldQueue.h"

namespace {

constexpr UINT kMenuKind = 11140;

// One arrival: a message of a held kind, or one of the calendar's requests (kind HELD_REQUESTS).
struct tagARRIVAL {
  UINT kind;
  CalendarRequestKind request = CALREQ_HIDE;
  bool fromPort = false;
};

const tagARRIVAL kExit = {HELD_EXIT};
const tagARRIVAL kClose = {HELD_CLOSE_BUTTON};
const tagARRIVAL kReply = {HELD_UPDATE_REPLY};
const tagARRIVAL kHide = {HELD_REQUESTS, CALREQ_HIDE};
const tagARRIVAL kPortHide = {HELD_REQUESTS, CALREQ_HIDE, true};
const tagARRIVAL kStart = {HELD_REQUESTS, CALREQ_SECOND_START};
const tagARRIVAL kShellBack = {HELD_REQUESTS, CALREQ_SHELL_BACK};
tagARRIVAL Menu(UINT offset) { return {kMenuKind + offset}; }

tagCALENDARREQUEST Request(CalendarRequestKind kind, bool fromPort = false) {
  tagCALENDARREQUEST request;
  request.kind = kind;
  request.bFromPort = fromPort;
  return request;
}

// A held message as a letter: X exit, C close button, U reply, M menu id; a run of requests as its
// requests (h hide, p the port's hide, s second start, b the shell's return) in brackets.
std::string Letter(const tagHELDMESSAGE& entry) {
  if (entry.kind == HELD_EXIT) return "X";
  if (entry.kind == HELD_CLOSE_BUTTON) return "C";
  if (entry.kind == HELD_UPDATE_REPLY) return "U";
  if (entry.kind != HELD_REQUESTS) return "M";
  std::string text = "[";
  for (const tagCALENDARREQUEST& request : entry.requests)
    text += request.kind == CALREQ_SECOND_START ? 's'
            : request.kind == CALREQ_SHELL_BACK ? 'b'
            : request.bFromPort                 ? 'p'
                                                : 'h';
  return text + "]";
}

std::string Letters(const HeldMessages& held) {
  std::string text;
  for (const tagHELDMESSAGE& entry : held) text += Letter(entry);
  return text;
}

// What one arrival met, as one letter: now, kept, refused.
char Arrive(HeldMessages& held, const tagQUEUEMOMENT& moment, const tagARRIVAL& arrival, std::string& letGo) {
  HeldOutcome outcome;
  if (arrival.kind == HELD_REQUESTS) {
    outcome = HoldRequest(held, moment, Request(arrival.request, arrival.fromPort));
  } else {
    tagHELDMESSAGE newcomer;
    newcomer.kind = arrival.kind;
    std::vector<tagHELDMESSAGE> gone;
    outcome = HoldMessage(held, moment, newcomer, gone);
    for (const tagHELDMESSAGE& entry : gone) letGo += Letter(entry);
  }
  return outcome == HELD_RUN_NOW ? 'n' : outcome == HELD_KEPT ? 'k' : 'r';
}

tagQUEUEMOMENT UnderADialog() {
  tagQUEUEMOMENT moment;
  moment.nOpenDialogs = 1;
  return moment;
}

std::vector<tagARRIVAL> Repeat(const tagARRIVAL& arrival, int times) {
  return std::vector<tagARRIVAL>(times, arrival);
}

std::vector<tagARRIVAL> MenuKinds(int count) {
  std::vector<tagARRIVAL> arrivals;
  for (int i = 0; i < count; ++i) arrivals.push_back(Menu(i));
  return arrivals;
}

std::vector<tagARRIVAL> Join(std::vector<tagARRIVAL> first, const std::vector<tagARRIVAL>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

TEST(HeldQueueRules, ANewcomerFindsItsPlace) {
  tagQUEUEMOMENT ending = UnderADialog();
  ending.bEnding = true;
  tagQUEUEMOMENT endingWithNothingOpen;
  endingWithNothingOpen.bEnding = true;
  tagQUEUEMOMENT waitedFor;  // sent while the held entry at depth 1 waits for another window
  waitedFor.nRunningDepth = 1;
  waitedFor.nMessageDepth = 2;
  tagQUEUEMOMENT ownStep = waitedFor;  // the running entry's own step
  ownStep.nMessageDepth = 1;
  tagQUEUEMOMENT retiring;
  retiring.bRetiring = true;
  const struct {
    const char* what;
    tagQUEUEMOMENT moment;
    std::vector<tagARRIVAL> arrivals;
    std::string lastMet;  // what the last arrivals met, in order
    std::string queue;
    std::string letGo;
  } cases[] = {
      // clang-format off
      {"nothing holds: runs now", tagQUEUEMOMENT(), {kHide, kClose, kExit, kStart}, "nnnn", "", ""},
      {"a retiring window holds", retiring, {kHide}, "k", "[h]", ""},
      {"under a dialog, requests in a row are one run", UnderADialog(), {kHide, kPortHide, kStart}, "kkk", "[hps]", ""},
      {"sent while a held entry waits", waitedFor, {kHide, kClose}, "kk", "[h]C", ""},
      {"the running entry's own step", ownStep, {kHide, kClose}, "nn", "", ""},
      {"a second close button is the first, in its place", UnderADialog(), {kClose, kHide, kClose}, "kkr", "C[h]", ""},
      {"a later menu id of a kind takes the place of the one before", UnderADialog(), {Menu(0), kHide, Menu(0)},
       "kkk", "[h]M", "M"},
      {"an exit lets the update replies before it go", UnderADialog(), {kReply, kHide, kExit}, "kkk", "[h]X", "U"},
      {"one exit", UnderADialog(), {kExit, kExit}, "kr", "X", ""},
      {"behind a held exit only a second start is kept", UnderADialog(),
       {kExit, kReply, kClose, Menu(0), kHide, kStart}, "krrrrk", "X[s]", ""},
      {"a kind past the cap is refused", UnderADialog(), MenuKinds(17), std::string(16, 'k') + "r",
       std::string(16, 'M'), ""},
      {"past the cap the close button and the exit still find their place", UnderADialog(),
       Join(MenuKinds(16), {kClose, kExit}), std::string(18, 'k'), std::string(16, 'M') + "CX", ""},
      {"the port's room is its own", UnderADialog(), Join(Repeat(kPortHide, 65), {kHide, kStart}),
       std::string(64, 'k') + "rkk", "[" + std::string(64, 'p') + "hs]", ""},
      {"the shell's return once a run", UnderADialog(), {kShellBack, kHide, kShellBack}, "kkk", "[bh]", ""},
      {"ending: nothing but the exit, which waits for the dialog", ending, {kHide, kStart, kClose, kReply, kExit},
       "rrrrk", "X", ""},
      {"ending with nothing open: the exit runs now", endingWithNothingOpen, {kStart, kExit}, "rn", "", ""},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HeldMessages held;
    std::string met, letGo;
    for (const tagARRIVAL& arrival : c.arrivals) met += Arrive(held, c.moment, arrival, letGo);
    EXPECT_EQ(c.lastMet, met);
    EXPECT_EQ(c.queue, Letters(held));
    EXPECT_EQ(c.letGo, letGo);
  }
}

tagHELDMESSAGE Held(UINT kind, std::vector<tagCALENDARREQUEST> requests = {}) {
  tagHELDMESSAGE entry;
  entry.kind = kind;
  entry.requests = std::move(requests);
  return entry;
}

std::string Kinds(const std::vector<tagCALENDARREQUEST>& requests) {
  std::string text;
  for (const tagCALENDARREQUEST& request : requests) text += std::to_string(request.kind) + " ";
  return text;
}

// The session's end asks what the running entry and the held ones need, and folds them in order.
TEST(HeldQueueRules, TheSessionsEndAsksAndFoldsTheRunningEntryAndTheHeldOnes) {
  tagRUNNINGENTRY displayRunning;
  displayRunning.nDepth = 1;
  displayRunning.requests = {Request(CALREQ_DISPLAY), Request(CALREQ_MOUSE)};
  tagRUNNINGENTRY closeRunning;
  closeRunning.nDepth = 1;
  closeRunning.bCloseButton = true;
  const HeldMessages topmostHeld = {Held(HELD_REQUESTS, {Request(CALREQ_MODE)})};
  const HeldMessages displayThenClose = {Held(HELD_REQUESTS, {Request(CALREQ_DISPLAY)}),
                                         Held(HELD_CLOSE_BUTTON)};
  const struct {
    const char* what;
    tagRUNNINGENTRY running;
    HeldMessages held;
    bool corner, clock;
  } questions[] = {
      {"nothing", tagRUNNINGENTRY(), {}, false, false},
      {"the running entry's display command", displayRunning, topmostHeld, true, false},
      {"the running close button", closeRunning, topmostHeld, false, true},
      {"held ones", tagRUNNINGENTRY(), displayThenClose, true, true},
  };
  for (const auto& q : questions) {
    SCOPED_TRACE(q.what);
    const tagFOLDQUESTIONS asked = FoldQuestions(q.running, q.held);
    EXPECT_EQ(q.corner, asked.bCorner);
    EXPECT_EQ(q.clock, asked.bClock);
  }

  tagRUNNINGENTRY both = displayRunning;
  both.bCloseButton = true;
  const HeldMessages held = {Held(HELD_REQUESTS, {Request(CALREQ_SHOW), Request(CALREQ_HIDE)}),
                             Held(kMenuKind), Held(HELD_CLOSE_BUTTON), Held(HELD_EXIT)};
  const std::vector<tagCALENDARREQUEST> folded =
      RequestsToFold(both, held, Request(CALREQ_HIDE_FOR_COMPANION));
  const std::vector<tagCALENDARREQUEST> expected = {
      Request(CALREQ_DISPLAY), Request(CALREQ_MOUSE), Request(CALREQ_HIDE_FOR_COMPANION),
      Request(CALREQ_SHOW),    Request(CALREQ_HIDE),  Request(CALREQ_HIDE_FOR_COMPANION),
      Request(CALREQ_EXIT)};
  EXPECT_EQ(Kinds(expected), Kinds(folded));
}

// A second start among what an exit drops is carried out by starting the program anew; one that
// runs before the end, or requests of other kinds, ask for nothing.
TEST(HeldQueueRules, AStartBehindTheEndAsksForANewStart) {
  EXPECT_TRUE(StartsAfterTheEnd(
      {Held(HELD_CLOSE_BUTTON), Held(HELD_REQUESTS, {Request(CALREQ_HIDE), Request(CALREQ_SECOND_START)})}));
  EXPECT_FALSE(StartsAfterTheEnd({Held(HELD_CLOSE_BUTTON), Held(HELD_REQUESTS, {Request(CALREQ_HIDE)})}));
  EXPECT_FALSE(StartsAfterTheEnd({}));

  // Within one run: a start after the request that ends the program, and one before it.
  tagCALENDARSTATE window;
  window.nMode = DISPLAYMODE_NORMAL;
  tagREQUESTEFFECTS after, before;
  tagCALENDARREQUEST start = Request(CALREQ_SECOND_START);
  start.bNeedsCalendar = false;
  EXPECT_TRUE(FoldCalendarRequests(window, {Request(CALREQ_EXIT), start}, tagREQUESTFACTS(), after).bEnded);
  EXPECT_TRUE(after.bStartAfterEnd);
  EXPECT_TRUE(FoldCalendarRequests(window, {start, Request(CALREQ_EXIT)}, tagREQUESTFACTS(), before).bEnded);
  EXPECT_FALSE(before.bStartAfterEnd);
  // Without a calendar a second start ends the program, and the next one starts it again.
  tagREQUESTEFFECTS twice;
  EXPECT_TRUE(FoldCalendarRequests(tagCALENDARSTATE(), {start, start}, tagREQUESTFACTS(), twice).bEnded);
  EXPECT_TRUE(twice.bStartAfterEnd);
}

}  // namespace
