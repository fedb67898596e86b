// The date-picker popup of the calendar control. Its grid start is a static that the calendar
// program's month view shares, so it lives with the date engine in LunarCalendar.cpp.
#pragma once

#include "kivlib/core/Platform.h"

namespace KivLib {

class CCalendarWndUI {
 public:
  // The date of the first cell of a six-week grid that starts on Sunday: the Sunday before the
  // first of the month, a whole week earlier when the first is a Sunday. Month 0 and 13 roll into
  // the neighbouring years. False, with the values unchanged, outside the years 1601-30827.
  static bool GetCalendarFirstDate(WORD& year, WORD& month, WORD& day);
};

}  // namespace KivLib
