// The calendar window's runtime files as the build lays them out beside the program: the skin and
// settings files read through CIniFile, every layout parsed into a window, the control names the
// frame managers look up, and every image reference they can form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kivlib/core/IniFile.h"
#include "kivlib/core/Platform.h"
#include "quillmere/BuiltProgram.h"
#include "quillmere/Settings.h"

namespace {

// The path ends in a backslash, so callers append a folder or file name directly, as
// CalendarFolder does.
std::wstring ProgramFolder() { return quillmeretest::BuiltProgramFolder(); }
std::wstring CalendarFolder() { return ProgramFolder() + L"calendar\\"; }

// Each char becomes one wide character with no code page involved, which is right for ASCII only.
// The skin names passed here are plain ASCII.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }
// A null pointer gives an empty string, and each character from 0x80 up becomes a single '?'. The
// result suits failure messages and ASCII values, but two different non-ASCII values of equal
// length would compare equal.
std::string Narrow(const wchar_t* text) {
  std::string out;
  for (; text && *text; ++text) out += *text < 0x80 ? char(*text) : '?';
  return out;
}

// Every "key=value" of a section, in file order.
std::vector<std::string> SectionLines(const CIniFile& ini, const wchar_t* section) {
  std::vector<std::string> lines;
  // The count call gets first, and both getters then take it as the section's base, with n running
  // from zero. The call has to come before the loop, and a count of zero or less yields an empty
  // list.
  int first = 0;
  const int count = ini.GetSectionParamLineCount(section, first);
  for (int n = 0; n < count; ++n)
    lines.push_back(Narrow(ini.GetSectionParamName(first, n)) + "=" +
                    Narrow(ini.GetSectionParamValue(first, n)));
  return lines;
}

// Each section is compared as a whole ordered list, so an added, missing or reordered key fails as
// surely as a changed value. For green the lists must be backalpha=192, then the clock's frame
// panel and path=clock\green\, then a calendar section that is the same for all three skins.
TEST(CalendarFiles, SkinFilesHoldTheirTableAndNothingElse) {
  struct Case {
    const char* skin;
    const char* alpha;
  } const cases[] = {{"default", "228"}, {"green", "192"}, {"white", "240"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skin);
    CIniFile ini((CalendarFolder() + L"skin\\" + Wide(c.skin) + L".ini").c_str(), true, 0);
    // A file that does not load ends the whole test here, so the skins after it go unchecked.
    ASSERT_TRUE(ini.LoadIniFile());
    EXPECT_EQ(SectionLines(ini, L"window"), std::vector<std::string>{std::string("backalpha=") + c.alpha});
    EXPECT_EQ(SectionLines(ini, L"clock"),
              (std::vector<std::string>{"framepanel=CLOCK_FRAME_PANEL",
                                        "path=clock\\" + std::string(c.skin) + "\\"}));
    EXPECT_EQ(SectionLines(ini, L"calendar"),
              (std::vector<std::string>{"framepanel=CALENDAR_FRAME_PANEL", "path=calendar\\"}));
  }
}

// A key the frame managers read, with the value the code uses when the key is missing.
struct ConfigKey {
  const wchar_t* section;
  const wchar_t* key;
  const wchar_t* fallback;
};

// The skin folders' config.ini files are ANSI: they must stay plain ASCII.
void ExpectPlainAscii(const std::wstring& path) {
  // Binary mode hands over the bytes as stored, with no line-end translation.
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // A file that cannot be opened also reads as no bytes, so this catches a missing file as well as
  // an empty one.
  ASSERT_FALSE(bytes.empty()) << Narrow(path.c_str());
  // The loop variable must be unsigned: with a signed char, a byte such as 0xE4 would be negative
  // and pass the test. A UTF-8 byte order mark fails here too, since it starts with 0xEF.
  for (unsigned char byte : bytes) ASSERT_LT(byte, 0x80) << Narrow(path.c_str());
}

// The third column doubles as the value the file must hold. A key means something only with its
// section: panel recurs throughout, and day_10 stands under both day and lunar_day.
const ConfigKey kClockKeys[] = {
    {L"date", L"panel", L"HEADER_PANEL_DATE"},
    {L"date", L"img_ymd", L"num_digital"},
    {L"year", L"panel", L"HEADER_PANEL_YEAR"},
    {L"year", L"year_1000", L"YEAR_1000"},
    {L"year", L"year_100", L"YEAR_100"},
    {L"year", L"year_10", L"YEAR_10"},
    {L"year", L"year_0", L"YEAR_0"},
    {L"day", L"panel", L"HEADER_PANEL_DAY"},
    {L"day", L"day_10", L"DAY_10"},
    {L"day", L"day_0", L"DAY_0"},
    {L"week", L"panel", L"HEADER_PANEL_WEEKDAY"},
    {L"week", L"day", L"WEEK_DAY"},
    {L"lunar_year", L"panel", L"HEADER_PANEL_LUNAR_YEAR"},
    {L"lunar_year", L"year_td", L"YEAR_TD"},
    {L"lunar_year", L"year_tds", L"YEAR_TDS"},
    {L"lunar_year", L"year_tg", L"YEAR_TG"},
    {L"lunar_year", L"year_dz", L"YEAR_DZ"},
    {L"lunar_year", L"year_sx", L"YEAR_SX"},
    {L"lunar_year", L"tg_images", L"TG"},
    {L"lunar_year", L"dz_images", L"DZ"},
    {L"lunar_year", L"sx_images", L"SX"},
    {L"lunar_month", L"panel", L"HEADER_PANEL_LUNAR_MONTH"},
    {L"lunar_month", L"month", L"MONTH"},
    {L"lunar_month", L"month_0", L"MONTH_0"},
    {L"lunar_month", L"month_10", L"MONTH_10"},
    {L"lunar_month", L"num_images", L"LM"},
    {L"lunar_day", L"panel", L"HEADER_PANEL_LUNAR_DAY"},
    {L"lunar_day", L"day_10", L"DAY_10"},
    {L"lunar_day", L"day_0", L"DAY_0"},
    {L"lunar_day", L"num_type", L"HZ"},
    {L"lunar_day", L"num_images", L"LD"},
    {L"time", L"panel", L"HEADER_PANEL_TIME"},
    {L"hour", L"panel", L"HEADER_PANEL_TIME_HOUR"},
    {L"hour", L"hour_10", L"HOUR_10"},
    {L"hour", L"hour_0", L"HOUR_0"},
    {L"second", L"panel", L"HEADER_PANEL_TIME_SECOND"},
    {L"second", L"second_10", L"SECOND_10"},
    {L"second", L"second_0", L"SECOND_0"},
    {L"skin", L"layout", L""},
};

// The shipped files spell two sections otherwise than the code reads them; those sections then
// give the code its defaults, and the misspelled ones hold the same values.
const ConfigKey kClockMisspelled[] = {
    {L"moth", L"panel", L"HEADER_PANEL_MONTH"}, {L"moth", L"month_10", L"MONTH_10"},
    {L"moth", L"month_0", L"MONTH_0"},          {L"minitue", L"panel", L"HEADER_PANEL_TIME_MINUTE"},
    {L"minitue", L"minute_10", L"MINUTE_10"},   {L"minitue", L"minute_0", L"MINUTE_0"},
    {L"minitue", L"colon", L"MINUTE_COLON"},
};

// The tables hold what all three skins share, while Case holds the four values that may differ. A
// new per-skin difference has to move from the table to Case, or the shared loop fails for that
// skin.
TEST(CalendarFiles, ClockConfigsGiveTheDefaultsAndDifferOnlyInTheirLook) {
  struct Case {
    const char* skin;
    const wchar_t* weekType;
    const wchar_t* weekImages;
    const wchar_t* timeImages;
    bool seconds;
  } const cases[] = {{"default", L"HZ", L"WD", L"num_time", false},
                     {"green", L"SZ", L"num_digital", L"num_digital", true},
                     {"white", L"SZ", L"num_digital", L"num_digital", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skin);
    const std::wstring path = CalendarFolder() + L"clock\\" + Wide(c.skin) + L"\\config.ini";
    ExpectPlainAscii(path);
    CIniFile ini(path.c_str(), true, 2);
    ASSERT_TRUE(ini.LoadIniFile());
    EXPECT_STREQ(L"skin.xml", ini.GetParamValue(L"skin", L"layout", L""));
    for (const ConfigKey& key : kClockKeys) {
      // The layout row has an empty fallback while the file names skin.xml, so it cannot pass the
      // comparison below and is checked on its own above.
      if (wcscmp(key.section, L"skin") == 0) continue;
      // No row expects "?", so a missing key shows up as a mismatch instead of passing on its
      // default.
      EXPECT_STREQ(key.fallback, ini.GetParamValue(key.section, key.key, L"?")) << Narrow(key.key);
    }
    for (const ConfigKey& key : kClockMisspelled)
      EXPECT_STREQ(key.fallback, ini.GetParamValue(key.section, key.key, L"?")) << Narrow(key.key);
    // A negative position means the section is absent. Adding a correctly spelled [month] or
    // [minute] to a skin's file fails here, even if the misspelled section stays.
    EXPECT_LT(ini.GetSectionPos(L"month"), 0);
    EXPECT_LT(ini.GetSectionPos(L"minute"), 0);
    // Here the fallback is a real value, so a skin expecting HZ passes with the key left out,
    // while green and white must spell out SZ.
    EXPECT_STREQ(c.weekType, ini.GetParamValue(L"week", L"num_type", L"HZ"));
    EXPECT_STREQ(c.weekImages, ini.GetParamValue(L"week", L"num_images", L"WD"));
    EXPECT_STREQ(c.timeImages, ini.GetParamValue(L"time", L"num_images", L"num_digital"));
    // The fallback is the opposite of the expected value, so the key must be present: for default,
    // a missing key would read as true where false is expected.
    EXPECT_EQ(c.seconds, ini.GetParamValue(L"time", L"second_display", !c.seconds));
  }
}

// The %d patterns are compared as plain text; nothing is formatted here.
const ConfigKey kMonthKeys[] = {
    {L"month_date", L"panel", L"MONTH_DATE_PANEL"},
    {L"month_date", L"style_out_day", L"disdate"},
    {L"month_date", L"style_select_day", L"select"},
    {L"month_date", L"style_normal_day", L"date"},
    {L"month_date", L"style_today", L"today"},
    {L"month_date", L"style_holiday", L"holiday"},
    {L"month_date", L"week_panel_index", L"week_days_%d"},
    {L"month_date", L"day_index", L"day_%d"},
    {L"year", L"panel", L"CALENDAR_PANEL_YEAR"},
    {L"year", L"year_0", L"CAL_YEAR_0"},
    {L"year", L"year_10", L"CAL_YEAR_10"},
    {L"year", L"year_100", L"CAL_YEAR_100"},
    {L"year", L"year_1000", L"CAL_YEAR_1000"},
    {L"year", L"num_images", L"Numbers"},
    {L"month", L"panel", L"CALENDAR_PANEL_MONTH"},
    {L"month", L"month_0", L"CAL_MONTH_0"},
    {L"month", L"month_10", L"CAL_MONTH_10"},
    {L"month", L"num_images", L"Numbers"},
    // Read from [month_info], which the shipped file spells [moth_info].
    {L"moth_info", L"panel", L"MONTH_INFO_PANEL"},
    {L"moth_info", L"info_text", L"date_text"},
    {L"moth_info", L"lunar_date_images", L"NHZD"},
    {L"moth_info", L"lunar_month_images", L"LM"},
    {L"moth_info", L"lunar_solarterm_images", L"NJQ"},
    {L"moth_info", L"week_panel_index", L"week_panel_%d"},
    {L"moth_info", L"day_index", L"day_%d"},
};

// The layout has no row in kMonthKeys, so it is checked separately and the loop needs no
// exception.
TEST(CalendarFiles, MonthViewConfigGivesTheDefaults) {
  const std::wstring path = CalendarFolder() + L"calendar\\config.ini";
  ExpectPlainAscii(path);
  CIniFile ini(path.c_str(), true, 2);
  ASSERT_TRUE(ini.LoadIniFile());
  EXPECT_STREQ(L"skin.xml", ini.GetParamValue(L"skin", L"layout", L""));
  for (const ConfigKey& key : kMonthKeys)
    EXPECT_STREQ(key.fallback, ini.GetParamValue(key.section, key.key, L"?")) << Narrow(key.key);
  EXPECT_LT(ini.GetSectionPos(L"month_info"), 0);
}

TEST(CalendarFiles, DataFilesHoldTheShippedSettings) {
  tagPROGRAMSETTINGS settings;
  // Starts as the opposite of what is expected, so the reader itself has to set it.
  bool autorun = false;
  ASSERT_TRUE(ReadProgramSettings((ProgramFolder() + L"data\\config.ini").c_str(), true, settings, autorun));
  EXPECT_TRUE(autorun);
  EXPECT_EQ(2011, settings.wTrayPort);
  EXPECT_EQ(2014, settings.wMainPort);
  EXPECT_TRUE(settings.bEnable);
  EXPECT_TRUE(settings.bAero);
  EXPECT_STREQ(L"calendar.kiv", settings.strLayout);
  EXPECT_STREQ(L"calendar_win10.kiv", settings.strAeroLayout);
  EXPECT_EQ(3, settings.nAeroState);
  EXPECT_EQ(0u, settings.dwAeroColor);
  // RECT has no equality operator, so its sides are compared as a vector, which also prints all
  // four on failure.
  const RECT& frame = settings.rcAeroFrame;
  EXPECT_EQ((std::vector<LONG>{1, 1, 1, 1}),
            (std::vector<LONG>{frame.left, frame.top, frame.right, frame.bottom}));
  // The rows of AwayChoicesTest.cpp expect this same 2 wherever a request leaves the display mode
  // alone.
  EXPECT_EQ(2, settings.nZOrder);
  // The second, raw reading shows what the parsed settings cannot: the ports above come from no
  // [port] section, and the colour key is really written, since a missing one would give the empty
  // fallback.
  CIniFile raw((ProgramFolder() + L"data\\config.ini").c_str(), true, 0);
  ASSERT_TRUE(raw.LoadIniFile());
  EXPECT_LT(raw.GetSectionPos(L"port"), 0);
  EXPECT_STREQ(L"#00000000", raw.GetParamValue(L"quillmere", L"win10_aero_color", L""));

  CIniFile calendar((ProgramFolder() + L"data\\calendar.ini").c_str(), true, 0);
  ASSERT_TRUE(calendar.LoadIniFile());
  // The exact list also fixes the starting point for AwayChoicesTest.cpp, whose requests change
  // mouse from 0 to 1 or 2 and leave skin=default in the file.
  EXPECT_EQ(SectionLines(calendar, L"window"), (std::vector<std::string>{"mouse=0", "skin=default"}));
}

}  // namespace
