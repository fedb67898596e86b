// config.ini of the calendar program: where it lies, what it holds, and the per-user Run value
// that its autorun switch keeps current at every start.
#pragma once

#include "kivlib/core/KivString.h"
#include "kivlib/core/Platform.h"

// The values config.ini gives the main frame; the constructor holds the defaults that apply when
// the file or a key is missing. The layout names start as config.ini's defaults too: a calendar
// made while the calendar is disabled (the "display" command) needs a layout to show.
struct tagPROGRAMSETTINGS {
  unsigned short wTrayPort = 2011;
  unsigned short wMainPort = 2014;
  bool bEnable = true;
  bool bAero = false;
  int nAeroState = 3;
  DWORD dwAeroColor = 0;
  RECT rcAeroFrame = {1, 1, 1, 1};
  KivLib::CKivString strLayout{L"calendar.kiv"};
  KivLib::CKivString strAeroLayout{L"calendar_win10.kiv"};
  int nZOrder = 0;
};

// What the path rule needs from the system, so that tests can place the program anywhere.
struct tagCONFIGPATHINPUT {
  const wchar_t* pstrProgramFolder;  // ends in '\'
  const wchar_t* pstrSystemFolder;
  const wchar_t* pstrUserDataPath;  // empty when the shell gives no folder
  bool bVistaOrLater;
};

KivLib::CKivString GetConfigFilePath();
// fileName is "config.ini" or "calendar.ini": both follow the same rule. The per-user file when
// it exists on the system drive of Vista or later, else the lower-cased program folder's.
KivLib::CKivString GetDataFilePath(const tagCONFIGPATHINPUT& input, const wchar_t* fileName);
// The same for the running program on this system.
KivLib::CKivString GetDataFilePath(const wchar_t* fileName);

// Reads the file into settings; false when it is missing, empty or unreadable, settings then
// untouched. autorun tells whether [app] autorun asked for the Run value. win10 is whether the
// translucent look may be honoured.
bool ReadProgramSettings(const wchar_t* path, bool win10, tagPROGRAMSETTINGS& settings, bool& autorun);
// Rewrites the calendar section when calendarMode is not negative and [quillmere] enable holds;
// false, and no file created, when the file cannot be loaded.
bool WriteProgramSettings(const wchar_t* path, const tagPROGRAMSETTINGS& settings, int calendarMode);

// The Run value's data: the program path in double quotes, so that a folder with blanks cannot
// be read as a shorter program followed by arguments.
KivLib::CKivString MakeAutorunValue(const wchar_t* programFolder);
// The per-user Run key, below HKEY_CURRENT_USER.
extern const wchar_t kAutorunKey[];
// Writes the value "Quillmere" for the program in programFolder under keyPath, unless it holds
// the empty text that setup leaves when the user did not want the program started with Windows;
// that value stays as it is. False on a registry failure.
bool WriteAutorunValue(const wchar_t* programFolder, const wchar_t* keyPath = kAutorunKey);
