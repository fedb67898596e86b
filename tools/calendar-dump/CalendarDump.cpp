// calendar-dump FROM TO: one line per day of the range, both ends included, as the calendar's
// month view reads it:  YYYY-MM-DD lunarYear lunarMonth lunarDay leap term
// where leap is 0 or 1 and term is the solar term's Chinese name, or "-". The output is UTF-8
// with LF line ends, for comparison with other calendars.
#include "kivlib/basic/CalendarUI.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace KivLib;

namespace {

const char* const kTermNames[24] = {"小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明", "谷雨",
                                    "立夏", "小满", "芒种", "夏至", "小暑", "大暑", "立秋", "处暑",
                                    "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至"};

struct Date {
  WORD year, month, day;
};

// Reads YYYY-MM-DD with exactly those digits; the date must exist and lie in the years the lunar
// tables cover.
bool ParseDate(const char* text, Date& date) {
  if (std::strlen(text) != 10 || text[4] != '-' || text[7] != '-') return false;
  int value[3] = {0, 0, 0};
  const int start[3] = {0, 5, 8}, length[3] = {4, 2, 2};
  for (int part = 0; part < 3; ++part) {
    for (int i = start[part]; i < start[part] + length[part]; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      value[part] = value[part] * 10 + (text[i] - '0');
    }
  }
  date = {static_cast<WORD>(value[0]), static_cast<WORD>(value[1]), static_cast<WORD>(value[2])};
  return date.year >= 1901 && date.year <= 2050 && date.month >= 1 && date.month <= 12 && date.day >= 1 &&
         date.day <= CCalendarUI::GetMonthDays(date.year, date.month);
}

Date NextDay(Date date) {
  if (++date.day > CCalendarUI::GetMonthDays(date.year, date.month)) {
    date.day = 1;
    if (++date.month > 12) date.month = 1, ++date.year;
  }
  return date;
}

}  // namespace

int main(int argc, char** argv) {
  Date from{}, to{};
  if (argc != 3 || !ParseDate(argv[1], from) || !ParseDate(argv[2], to) ||
      GetDaysBetweenDates(to.year, to.month, to.day, from.year, from.month, from.day) < 0) {
    std::fputs(
        "usage: calendar-dump YYYY-MM-DD YYYY-MM-DD (1901-01-01 to 2050-12-31, first not after last)\n",
        stderr);
    return 2;
  }
  // Bytes go out as they are: no CR before LF and no code-page conversion.
  _setmode(_fileno(stdout), _O_BINARY);
  std::string out;
  for (Date date = from;; date = NextDay(date)) {
    WORD lunarYear = 0, lunarMonth = 0, lunarDay = 0;
    bool leap = GetLunarDateFromDays(GetDaysBetweenDates(date.year, date.month, date.day, 1901, 1, 1),
                                     lunarYear, lunarMonth, lunarDay);
    WORD term = CCalendarUI::GetLunarHolDay(date.year, date.month, date.day);
    char line[64];
    std::snprintf(line, sizeof line, "%04u-%02u-%02u %u %u %u %d ", date.year, date.month, date.day,
                  lunarYear, lunarMonth, lunarDay, leap ? 1 : 0);
    out += line;
    out += term >= 1 && term <= 24 ? kTermNames[term - 1] : "-";
    out += '\n';
    if (date.year == to.year && date.month == to.month && date.day == to.day) break;
  }
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) return 1;
  return 0;
}
