// What the frame-manager tests share: a fixed UTC "now" and zone for the managers, a record of
// the timers they start, and a calendar window opened on a program folder of fixture files.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/LayoutTestSupport.h"
#include "core/ResourceTestSupport.h"
#include "kivlib/control/FramePanelUI.h"
#include "kivlib/core/Platform.h"
#include "quillmere/BuiltProgram.h"
#include "quillmere/CalendarFrameManager.h"
#include "quillmere/ClockFrameManager.h"
#include "quillmere/DesktopCalendar.h"
#include "quillmere/FrameTime.h"

namespace quillmeretest {

// The managers' clock while it lives: "now" and the system's zone record are the test's, and
// SetTimer calls are recorded instead of made, unless the test lets the timers run.
class FixedFrameTime {
 public:
  explicit FixedFrameTime(const SYSTEMTIME& utc, LONG bias = -480) {
    Now() = utc;
    Zone() = {};
    Bias() = bias;
    Timers().clear();
    RunTimersEvery() = 0;
    const tagFRAMETIMEFUNCTIONS functions = {GetNow, GetZone, RecordTimer};
    SetFrameTimeFunctions(&functions);
  }
  ~FixedFrameTime() {
    SetFrameTimeFunctions(nullptr);
    RunTimersEvery() = 0;
  }
  FixedFrameTime(const FixedFrameTime&) = delete;
  FixedFrameTime& operator=(const FixedFrameTime&) = delete;

  static SYSTEMTIME& Now() {
    static SYSTEMTIME now;
    return now;
  }
  // The zone record the system gives, whole: a zone without daylight saving unless a test sets
  // its dates, so the result does not hang on the machine's zone.
  static TIME_ZONE_INFORMATION& Zone() {
    static TIME_ZONE_INFORMATION zone;
    return zone;
  }
  // The record's bias alone; the rest of the record stays as it is.
  static LONG& Bias() { return Zone().Bias; }
  static std::vector<std::pair<UINT_PTR, UINT>>& Timers() {
    static std::vector<std::pair<UINT_PTR, UINT>> timers;
    return timers;
  }
  // Not 0: the timers recorded also run, as the window's own, every so many milliseconds, so that
  // a test that waits for their ticks need not wait the periods asked for.
  static UINT& RunTimersEvery() {
    static UINT every = 0;
    return every;
  }

 private:
  static void WINAPI GetNow(SYSTEMTIME* utc) { *utc = Now(); }
  // The managers read the record, not the season the result names.
  static DWORD WINAPI GetZone(TIME_ZONE_INFORMATION* zone) {
    *zone = Zone();
    return TIME_ZONE_ID_UNKNOWN;
  }
  static UINT_PTR WINAPI RecordTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    Timers().push_back({id, elapse});
    return RunTimersEvery() ? ::SetTimer(window, id, RunTimersEvery(), proc) : id;
  }
};

inline SYSTEMTIME Utc(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second = 0, WORD ms = 0) {
  SYSTEMTIME time = {};
  time.wYear = year;
  time.wMonth = month;
  time.wDay = day;
  time.wHour = hour;
  time.wMinute = minute;
  time.wSecond = second;
  time.wMilliseconds = ms;
  return time;
}

// Dispatches what is waiting in this thread's queue.
inline void PumpPending() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

// Writes a file below the folder, making the folders on its way.
inline bool WriteTree(const std::wstring& root, const std::wstring& relative, const std::string& text) {
  for (size_t at = relative.find(L'\\'); at != std::wstring::npos; at = relative.find(L'\\', at + 1))
    ::CreateDirectoryW((root + relative.substr(0, at)).c_str(), nullptr);
  return kivtest::WriteBytes(root + relative, text);
}

// n controls of an element, named by a format with one number from 1 to n, with extra attributes.
inline std::string Repeat(int n, const char* element, const char* nameFormat, const std::string& inner = "",
                          const char* extra = "") {
  std::string xml;
  for (int i = 1; i <= n; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, nameFormat, i);
    xml += std::string("<") + element + " name=\"" + name + "\" " + extra +
           (inner.empty() ? "/>" : ">" + inner + "</" + element + ">");
  }
  return xml;
}

// One pixel, the picture behind every image part of the fixture frames: a part that cannot be
// drawn would lose its reference at the next paint.
inline std::string PixelPng() {
  static const unsigned char png[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
                                      0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,
                                      0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
                                      0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0,
                                      0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99, 0x3d, 0x1d, 0x00, 0x00,
                                      0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  return std::string(reinterpret_cast<const char*>(png), sizeof png);
}

// An image list: parts first to last by number, and any further named parts.
struct ImageList {
  const char* name;
  int first, last;
  std::vector<std::string> extra;
};

inline std::string ImagesXml(const std::vector<ImageList>& lists) {
  std::string xml = "<Resources><Images>";
  for (const ImageList& list : lists) {
    xml += std::string("<Image name=\"") + list.name + "\" file=\"px.png\" skin=\"true\">";
    std::vector<std::string> parts = list.extra;
    for (int i = list.first; i <= list.last; ++i) parts.push_back(std::to_string(i));
    for (const std::string& part : parts) xml += "<Part name=\"" + part + "\" source=\"0,0,1,1\"/>";
    xml += "</Image>";
  }
  return xml + "</Images></Resources>";
}

// The month view's frame file, the controls named as the skin's config.ini defaults say.
inline std::string MonthFrameXml() {
  return "<KivFrame>" +
         ImagesXml({{"Numbers", 0, 9, {}}, {"NHZD", 0, 30, {}}, {"LM", 1, 12, {}}, {"NJQ", 1, 24, {}}}) +
         "<FramePanel><VertiPanel>"
         "<HorizPanel name=\"CALENDAR_PANEL_YEAR\" popupwindowtype=\"3\" "
         "popupwindowxmlfile=\"calendar\\\\pop_year.kiv\">"
         "<Control name=\"CAL_YEAR_1000\"/><Control name=\"CAL_YEAR_100\"/><Control name=\"CAL_YEAR_10\"/>"
         "<Control name=\"CAL_YEAR_0\"/></HorizPanel>"
         "<HorizPanel name=\"CALENDAR_PANEL_MONTH\" popupwindowtype=\"3\" "
         "popupwindowxmlfile=\"calendar\\\\pop_month.kiv\">"
         "<Control name=\"CAL_MONTH_10\"/><Control name=\"CAL_MONTH_0\"/></HorizPanel>"
         "<VertiPanel name=\"MONTH_DATE_PANEL\">" +
         Repeat(6, "HorizPanel", "week_days_%d", Repeat(7, "Button", "day_%d")) +
         "</VertiPanel><VertiPanel name=\"MONTH_INFO_PANEL\">" +
         Repeat(6, "HorizPanel", "week_panel_%d",
                Repeat(7, "Panel", "day_%d", "<Label name=\"date_text\"/>")) +
         "</VertiPanel></VertiPanel></FramePanel></KivFrame>";
}

// The clock's frame file; seconds adds the seconds panel and leaves the colon without user data.
inline std::string ClockFrameXml(bool seconds) {
  return "<KivFrame>" +
         ImagesXml({{"num_digital", 0, 9, {}},
                    {"num_time", 0, 9, {}},
                    {"WD", 0, 7, {}},
                    {"TG", 0, 9, {}},
                    {"DZ", 0, 11, {}},
                    {"SX", 0, 11, {}},
                    {"LM", 0, 11, {}},
                    {"LD", 0, 10, {"20"}},
                    {"dot", 0, -1, {}}}) +
         std::string(
             "<FramePanel><VertiPanel>"
             "<HorizPanel name=\"HEADER_PANEL_DATE\">"
             "<HorizPanel name=\"HEADER_PANEL_YEAR\"><Control name=\"YEAR_1000\"/><Control "
             "name=\"YEAR_100\"/>"
             "<Control name=\"YEAR_10\"/><Control name=\"YEAR_0\"/></HorizPanel>"
             "<HorizPanel name=\"HEADER_PANEL_MONTH\"><Control name=\"MONTH_10\"/><Control name=\"MONTH_0\"/>"
             "</HorizPanel>"
             "<HorizPanel name=\"HEADER_PANEL_DAY\"><Control name=\"DAY_10\"/><Control "
             "name=\"DAY_0\"/></HorizPanel>"
             "</HorizPanel>"
             "<HorizPanel name=\"HEADER_PANEL_WEEKDAY\"><Control name=\"WEEK_DAY\"/></HorizPanel>"
             "<HorizPanel name=\"HEADER_PANEL_LUNAR_YEAR\"><Control name=\"YEAR_TG\"/><Control "
             "name=\"YEAR_DZ\"/>"
             "<Control name=\"YEAR_SX\"/></HorizPanel>"
             "<HorizPanel name=\"HEADER_PANEL_LUNAR_MONTH\"><Control name=\"MONTH\"/></HorizPanel>"
             "<HorizPanel name=\"HEADER_PANEL_LUNAR_DAY\"><Control name=\"DAY_10\"/><Control name=\"DAY_0\"/>"
             "</HorizPanel>"
             "<HorizPanel name=\"HEADER_PANEL_TIME\">"
             "<HorizPanel name=\"HEADER_PANEL_TIME_HOUR\"><Control name=\"HOUR_10\"/><Control "
             "name=\"HOUR_0\"/>"
             "</HorizPanel>"
             "<HorizPanel name=\"HEADER_PANEL_TIME_MINUTE\"><Control name=\"MINUTE_10\"/><Control "
             "name=\"MINUTE_0\"/><Control name=\"MINUTE_COLON\" bkimage=\"@dot\"") +
         (seconds
              ? "/></HorizPanel><HorizPanel name=\"HEADER_PANEL_TIME_SECOND\"><Control name=\"SECOND_10\"/>"
                "<Control name=\"SECOND_0\"/></HorizPanel>"
              : " userdata=\"@dot\"/></HorizPanel>") +
         "</HorizPanel></VertiPanel></FramePanel></KivFrame>";
}

// A program folder with the calendar window's shipped files (its layouts, what they include with
// the context menus, and the time-zone dialog), and small skins of its own in place of the shipped
// ones: default (clock without seconds) and green (seconds, weekday digits), with the month view's
// frame files, whose one-pixel images keep the tests' names and numbers fixed.
class FixtureProgram {
 public:
  FixtureProgram() {
    CopyShippedWindowFiles();
    WriteSkin(L"default", "228", "clock\\default\\");
    WriteSkin(L"green", "192", "clock\\green\\");
    Write(L"calendar\\clock\\default\\config.ini",
          "[skin]\r\nlayout=skin.xml\r\n[week]\r\nnum_images=WD\r\n[time]\r\nnum_images=num_time\r\n"
          "second_display=false\r\n");
    Write(L"calendar\\clock\\default\\skin.xml", ClockFrameXml(false));
    Write(L"calendar\\clock\\green\\config.ini",
          "[skin]\r\nlayout=skin.xml\r\n[week]\r\nnum_type=sz\r\nnum_images=num_digital\r\n[time]\r\n"
          "num_images=num_digital\r\nsecond_display=true\r\n");
    Write(L"calendar\\clock\\green\\skin.xml", ClockFrameXml(true));
    for (const wchar_t* folder :
         {L"calendar\\clock\\default\\", L"calendar\\clock\\green\\", L"calendar\\calendar\\"})
      Write(std::wstring(folder) + L"px.png", PixelPng());
    Write(L"calendar\\calendar\\config.ini", "[skin]\r\nlayout=skin.xml\r\n");
    Write(L"calendar\\calendar\\skin.xml", MonthFrameXml());
    Write(L"calendar\\calendar\\pop_year.kiv",
          "<VerOzo><Window size=\"200,200\"><VertiPanel><Button name=\"PAGE_PREV\"/>"
          "<TilePanel name=\"YEAR_PANEL\" columns=\"5\">" +
              Repeat(25, "Button", "BTN_YEAR_SEL") +
              "</TilePanel><Button name=\"PAGE_NEXT\"/></VertiPanel></Window></VerOzo>");
    std::string months;
    for (int m = 1; m <= 12; ++m)
      months += "<Button name=\"BTN_SEL\" uservalue=\"" + std::to_string(m) + "\"/>";
    Write(L"calendar\\calendar\\pop_month.kiv",
          "<VerOzo><Window size=\"200,200\"><TilePanel name=\"MONTH_PANEL\" columns=\"4\">" + months +
              "</TilePanel></Window></VerOzo>");
  }

  // The files of calendar\\ that the build lays out beside Quillmere.exe, without its skin folders.
  void CopyShippedWindowFiles() {
    const std::wstring shipped = BuiltProgramFolder() + L"calendar\\";
    WIN32_FIND_DATAW found = {};
    const HANDLE search = ::FindFirstFileW((shipped + L"*").c_str(), &found);
    ASSERT_NE(INVALID_HANDLE_VALUE, search) << kivtest::Narrow(shipped);
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      Write(std::wstring(L"calendar\\") + found.cFileName, kivtest::ReadBytes(shipped + found.cFileName));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
  }
  void Write(const std::wstring& relative, const std::string& text) {
    ASSERT_TRUE(WriteTree(folder.Path(), relative, text)) << kivtest::Narrow(relative);
  }
  void WriteSkin(const std::wstring& name, const char* alpha, const char* clockPath) {
    Write(L"calendar\\skin\\" + name + L".ini",
          std::string("[window]\r\nbackalpha=") + alpha +
              "\r\n[clock]\r\nframepanel=CLOCK_FRAME_PANEL\r\npath=" + clockPath +
              "\r\n[calendar]\r\nframepanel=CALENDAR_FRAME_PANEL\r\npath=calendar\\\r\n");
  }
  std::wstring Calendar() const { return folder.Path() + L"calendar\\"; }

  kivtest::ScratchFolder folder;
};

// The calendar window with its layout named and its menu handlers recorded. Without a main frame
// it reads calendar.ini beside the test program, which these tests do not write, so no skin is
// applied until a test asks.
class TestCalendar : public CDesktopCalendar {
 public:
  TestCalendar() : CDesktopCalendar(nullptr) { SetLayoutFile(L"calendar.kiv"); }
  bool MenuCommand(unsigned id) override {
    commands.push_back(id);
    return true;
  }
  bool MenuItemInit(KivLib::CMenuItemUI* item) override {
    items.push_back(item);
    return true;
  }
  std::vector<unsigned> commands;
  std::vector<KivLib::CMenuItemUI*> items;
};

// A calendar window on a fixture program folder, its layout attached and no skin applied yet.
class CalendarWindowTest : public testing::Test {
 protected:
  CalendarWindowTest() : clock(Utc(2017, 6, 19, 6, 5, 0, 300)) {}

  void SetUp() override {
    window = new TestCalendar;
    window->SetResourcePath(program.Calendar().c_str());
    ASSERT_NE(nullptr, window->Create(nullptr, L"calendar", WS_POPUP, 0, 0, 0, 480, 420));
    ASSERT_NE(nullptr, window->GetClientUI());
  }
  void TearDown() override {
    // The window deletes itself once its native window is gone; a test that ended it sets it null.
    if (window) ::DestroyWindow(window->GetHWND());
    for (const kivtest::SystemBox& box : kivtest::RecordSystemBoxes::Boxes())
      ADD_FAILURE() << "message box: " << testing::PrintToString(box.text);
    KivLib::CKivWnd::SetMessageBoxHook(previousHook);
  }

  // No test may stop on a message box; any box shown is a failure.
  static int RecordBox(const wchar_t*, const wchar_t*, const wchar_t* message, UINT, KivLib::CKivWnd*) {
    kivtest::RecordSystemBoxes::Boxes().push_back({nullptr, message ? message : L"", false, 0});
    return IDOK;
  }
  kivtest::RecordSystemBoxes boxes;
  KivLib::MESSAGEBOXHOOK previousHook = KivLib::CKivWnd::SetMessageBoxHook(RecordBox);

  KivLib::CControlUI* Find(const wchar_t* name) { return window->GetControlByName(name); }
  // A control inside the first control of the given name.
  KivLib::CControlUI* FindIn(const wchar_t* outer, const wchar_t* name) {
    KivLib::CControlUI* parent = Find(outer);
    return parent ? parent->GetControlByName(name) : nullptr;
  }
  static std::wstring Image(KivLib::CControlUI* control) {
    return control && control->GetBkImage() ? control->GetBkImage() : L"";
  }

  FixedFrameTime clock;
  FixtureProgram program;
  TestCalendar* window = nullptr;
};

}  // namespace quillmeretest
