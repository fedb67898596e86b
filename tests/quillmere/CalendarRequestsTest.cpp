// The rule by which the frame carries out the calendar's requests, and by which the session's end
// works out what the held ones lead to: requests in a row, from the states a user meets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quillmere/CalendarRequests.h"

namespace {

// By default a request needs a calendar, and such a request changes nothing when there is none:
// show, hide and restart from NoCalendar() leave mode -1 and nothing remade. The display, second
// start, shell return, exit and translucency requests can be asked without a calendar, so they
// pass false where that matters.
tagCALENDARREQUEST Request(CalendarRequestKind kind, int value = 0, bool needsCalendar = true) {
  tagCALENDARREQUEST request;
  request.kind = kind;
  request.nValue = value;
  request.bNeedsCalendar = needsCalendar;
  return request;
}

// A calendar window in the mode, shown or hidden.
tagCALENDARSTATE Window(int mode, bool hidden = false) {
  tagCALENDARSTATE state;
  state.nMode = mode;
  state.choices.bHidden = hidden;
  state.choices.ptPlace = {300, 200};
  return state;
}

// The embedded calendar that the shell took away.
tagCALENDARSTATE Away(bool hidden = false) {
  // Away and hidden are separate facts. Away(true) was hidden by the user before the shell took
  // it, and a second start or a display from there must bring it back shown, not merely bring it
  // back.
  tagCALENDARSTATE state = Window(DISPLAYMODE_EMBEDDED, hidden);
  state.bAway = true;
  state.bAwaitingDesktop = true;
  return state;
}

// A state nobody has filled in stands for no calendar. Its mode is -1, which is what the rows
// starting here expect when no request makes a window.
tagCALENDARSTATE NoCalendar() { return tagCALENDARSTATE(); }

TEST(CalendarRequests, RequestsInARowLeadWhereTheyLeadOneByOne) {
  // A toggle differs from CALREQ_MODE: toggling the mode that is already active returns to normal,
  // while CALREQ_MODE sets the mode however often it is asked. From normal, topmost toggled twice
  // ends normal, and topmost set twice ends topmost.
  const tagCALENDARREQUEST portTopmost = Request(CALREQ_MODE_TOGGLE, DISPLAYMODE_TOPMOST);
  const tagCALENDARREQUEST secondStart = Request(CALREQ_SECOND_START, 0, false);
  const tagCALENDARREQUEST show = Request(CALREQ_SHOW), hide = Request(CALREQ_HIDE);
  const tagCALENDARREQUEST display = Request(CALREQ_DISPLAY, 0, false);
  const tagCALENDARREQUEST shellBack = Request(CALREQ_SHELL_BACK, 0, false);
  // The expectations describe the end of the whole row, not each step. All but one are read from
  // the last state; remade comes from the effects gathered on the way.
  const struct {
    const char* what;
    tagCALENDARSTATE start;
    std::vector<tagCALENDARREQUEST> requests;
    int mode;
    bool away, hidden, remade, ended;
  } cases[] = {
      // clang-format off
      {"the port's topmost, then a second start, while away", Away(), {portTopmost, secondStart},
       DISPLAYMODE_NORMAL, false, false, true, false},
      {"a second start while away brings the calendar back", Away(true), {secondStart},
       DISPLAYMODE_EMBEDDED, false, false, true, false},
      {"a second start without a calendar ends the program", NoCalendar(), {secondStart, show},
       -1, false, false, false, true},
      {"a second start makes a topmost calendar normal", Window(DISPLAYMODE_TOPMOST), {secondStart},
       DISPLAYMODE_NORMAL, false, false, true, false},
      {"a second start with a normal one shown remakes it normal", Window(DISPLAYMODE_NORMAL), {secondStart},
       DISPLAYMODE_NORMAL, false, false, true, false},
      {"the port's topmost twice is none", Window(DISPLAYMODE_NORMAL), {portTopmost, portTopmost},
       DISPLAYMODE_NORMAL, false, false, false, false},
      {"the port's normal on a normal calendar remakes it",
       Window(DISPLAYMODE_NORMAL), {Request(CALREQ_MODE_TOGGLE, DISPLAYMODE_NORMAL)},
       DISPLAYMODE_NORMAL, false, false, true, false},
      {"a menu's topmost twice is topmost",
       Window(DISPLAYMODE_NORMAL), {Request(CALREQ_MODE, 1), Request(CALREQ_MODE, 1)},
       DISPLAYMODE_TOPMOST, false, false, true, false},
      {"the shell's return, then a show, while away", Away(), {shellBack, show},
       DISPLAYMODE_EMBEDDED, false, false, true, false},
      {"a show brings back what is away, and a later hide hides it", Away(), {show, hide},
       DISPLAYMODE_EMBEDDED, false, true, true, false},
      {"a hide while away holds for the shell's return", Away(), {hide, shellBack},
       DISPLAYMODE_EMBEDDED, false, true, true, false},
      {"a hide stays away", Away(), {hide},
       DISPLAYMODE_EMBEDDED, true, true, false, false},
      {"the port's display on a hidden calendar shows it", Window(DISPLAYMODE_NORMAL, true), {display},
       DISPLAYMODE_NORMAL, false, false, false, false},
      {"the port's display twice hides and shows", Window(DISPLAYMODE_TOPMOST), {display, display},
       DISPLAYMODE_TOPMOST, false, false, false, false},
      {"the port's display makes a normal calendar where there is none", NoCalendar(), {display},
       DISPLAYMODE_NORMAL, false, false, true, false},
      {"the port's display brings back what is away", Away(true), {display},
       DISPLAYMODE_EMBEDDED, false, false, true, false},
      {"the port's show and hide need a calendar", NoCalendar(), {show, hide, Request(CALREQ_RESTART)},
       -1, false, false, false, false},
      {"the shell's return without a calendar waiting for it", Window(DISPLAYMODE_EMBEDDED), {shellBack},
       DISPLAYMODE_EMBEDDED, false, false, false, false},
      {"nothing runs past the exit", Away(), {Request(CALREQ_EXIT, 0, false), show},
       DISPLAYMODE_EMBEDDED, true, false, false, true},
      // clang-format on
  };
  tagREQUESTFACTS facts;
  facts.bHasCorner = true;
  facts.ptCorner = {1500, 800};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tagCALENDARSTATE state = c.start;
    // One effects object serves the whole row, so a remake asked for early survives later
    // requests: away, then show, then hide ends hidden but still remade. It can also be taken
    // back: topmost toggled twice on a normal calendar ends in the mode it began in, and the row
    // expects no remake.
    tagREQUESTEFFECTS effects;
    // Each result is the start of the next request, so order counts. Exit followed by show leaves
    // the calendar away and not remade, although show by itself would have brought it back,
    // because an ended state takes no more requests.
    for (const tagCALENDARREQUEST& request : c.requests)
      state = NextCalendarState(state, request, facts, effects);
    EXPECT_EQ(c.mode, state.nMode);
    EXPECT_EQ(c.away, state.bAway);
    EXPECT_EQ(c.hidden, state.choices.bHidden);
    EXPECT_EQ(c.remade, effects.bRemake);
    EXPECT_EQ(c.ended, state.bEnded);
  }
}

// What the display command shows at the taskbar's corner is the place written, and another mode
// chosen while away ends the wait for the desktop.
TEST(CalendarRequests, PlacesTranslucencyAndTheDesktopWaited) {
  tagREQUESTFACTS facts;
  facts.bHasCorner = true;
  facts.ptCorner = {1500, 800};
  facts.bWindows10 = true;
  tagREQUESTEFFECTS effects;
  // The window starts hidden at 300,200. The display request shows it, so its place becomes the
  // corner 1500,800 and bMoved reports that the place changed.
  tagCALENDARSTATE state =
      NextCalendarState(Window(DISPLAYMODE_NORMAL, true), Request(CALREQ_DISPLAY), facts, effects);
  EXPECT_EQ(1500, state.choices.ptPlace.x);
  EXPECT_EQ(800, state.choices.ptPlace.y);
  EXPECT_TRUE(effects.bMoved);

  // Effects add up over calls, so a fresh object is needed here; with the one used above, bMoved
  // could still be speaking of the earlier show rather than of this hide.
  effects = tagREQUESTEFFECTS();
  state = NextCalendarState(Window(DISPLAYMODE_NORMAL), Request(CALREQ_DISPLAY), facts, effects);
  EXPECT_EQ(300, state.choices.ptPlace.x) << "a hide moves nothing";
  EXPECT_FALSE(effects.bMoved);

  effects = tagREQUESTEFFECTS();
  // Both calls start from a new Away(), not from each other's result. Only the embedded mode sits
  // in the desktop, so topmost has nothing left to wait for.
  state = NextCalendarState(Away(), Request(CALREQ_MODE, DISPLAYMODE_TOPMOST), facts, effects);
  EXPECT_FALSE(state.bAwaitingDesktop) << "another mode chosen while away";
  state = NextCalendarState(Away(), Request(CALREQ_MODE, DISPLAYMODE_EMBEDDED), facts, effects);
  EXPECT_TRUE(state.bAwaitingDesktop) << "embedded again still waits for the desktop";

  // Translucency: a window is made anew in the look; away or without a calendar only the choice is
  // kept; before Windows 10 it stays off.
  effects = tagREQUESTEFFECTS();
  state = NextCalendarState(Away(), Request(CALREQ_AERO, 1, false), facts, effects);
  EXPECT_TRUE(state.bAero);
  EXPECT_FALSE(effects.bRemake);
  state =
      NextCalendarState(Window(DISPLAYMODE_TOPMOST, true), Request(CALREQ_AERO, 1, false), facts, effects);
  EXPECT_TRUE(state.bAero);
  EXPECT_TRUE(effects.bRemake);
  // The window started hidden, and turning translucency on brings it up, so that the user sees the
  // look just chosen.
  EXPECT_FALSE(state.choices.bHidden);
  // The same request with value 1 now leaves the look off, since the system fact outweighs the
  // choice. The effects still hold the remake from the call before, so only the state is checked
  // after this.
  facts.bWindows10 = false;
  state = NextCalendarState(Window(DISPLAYMODE_TOPMOST), Request(CALREQ_AERO, 1, false), facts, effects);
  EXPECT_FALSE(state.bAero);
}

}  // namespace
