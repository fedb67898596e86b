#include "quillmere/Settings.h"

#include "kivlib/core/IniFile.h"
#include "kivlib/core/RegKey.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/core/UserDataPath.h"
#include "quillmere/PlatformProbes.h"

using KivLib::CKivString;

namespace {

constexpr wchar_t kSection[] = L"quillmere";

// The ports keep only their low 16 bits, and a value of 0 or less leaves the default.
void ReadPort(const CIniFile& ini, const wchar_t* name, unsigned short& port) {
  const int value = ini.GetParamValue(L"port", name, 0);
  if (value > 0) port = static_cast<unsigned short>(value & 0xFFFF);
}

// An empty value reads as the default, as it does for every string key of the file.
CKivString ReadText(const CIniFile& ini, const wchar_t* name, const wchar_t* def) {
  CKivString value = ini.GetParamValue(kSection, name, def);
  if (value.IsEmpty()) value = def;
  return value;
}

// config.ini counts as unreadable when it is missing, cannot be read or holds nothing at all.
bool LoadWhole(CIniFile& ini) { return ini.LoadIniFile() && ini.GetLineCount() > 0; }

// setup writes the Run value as the empty text when its autorun box is cleared: the user's "no",
// which no start of the program may turn into a yes. A value that is missing, names a program or
// is not text at all says no such thing.
bool HoldsEmptyText(HKEY key) {
  DWORD type = 0;
  wchar_t data[2] = {};
  DWORD bytes = sizeof(data);
  // A longer value does not fit (ERROR_MORE_DATA): it holds text.
  return ::RegQueryValueExW(key, L"Quillmere", nullptr, &type, reinterpret_cast<BYTE*>(data), &bytes) ==
             ERROR_SUCCESS &&
         type == REG_SZ && (bytes < sizeof(wchar_t) || data[0] == L'\0');
}

}  // namespace

CKivString GetDataFilePath(const tagCONFIGPATHINPUT& input, const wchar_t* fileName) {
  CKivString program(input.pstrProgramFolder);
  CKivString system(input.pstrSystemFolder);
  program.MakeLower();
  system.MakeLower();
  // Without a per-user folder the candidate would be a relative path tested against whatever the
  // current folder is, so it is left out.
  if (input.bVistaOrLater && program.GetAt(0) == system.GetAt(0) && input.pstrUserDataPath &&
      input.pstrUserDataPath[0]) {
    CKivString user(input.pstrUserDataPath);
    user += L"data\\";
    user += fileName;
    if (::GetFileAttributesW(user) != INVALID_FILE_ATTRIBUTES) return user;
  }
  program += L"data\\";
  program += fileName;
  return program;
}

CKivString GetDataFilePath(const wchar_t* fileName) {
  wchar_t system[257] = {};
  ::GetSystemDirectoryW(system, 256);
  const CKivString program = KivLib::CResourceManager::GetInstancePath();
  const CKivString user = KivLib::GetUserDataPath();
  const tagCONFIGPATHINPUT input = {program, system, user, IsVistaOrLater()};
  return GetDataFilePath(input, fileName);
}

CKivString GetConfigFilePath() { return GetDataFilePath(L"config.ini"); }

bool ReadProgramSettings(const wchar_t* path, bool win10, tagPROGRAMSETTINGS& settings, bool& autorun) {
  autorun = false;
  CIniFile ini(path, true, 0);
  if (!LoadWhole(ini)) return false;
  ReadPort(ini, L"tray", settings.wTrayPort);
  ReadPort(ini, L"main", settings.wMainPort);
  autorun = ini.GetParamValue(L"app", L"autorun", true);
  settings.bEnable = ini.GetParamValue(kSection, L"enable", true);
  if (!settings.bEnable) return true;
  settings.bAero = ini.GetParamValue(kSection, L"win10_aero", false) && win10;
  settings.strLayout = ReadText(ini, L"layout", L"calendar.kiv");
  settings.strAeroLayout = ReadText(ini, L"layout_win10_aero", L"calendar_win10.kiv");
  settings.nAeroState = ini.GetParamValue(kSection, L"win10_aero_state", 3);
  settings.dwAeroColor = CKivString::GetColorValue(ReadText(ini, L"win10_aero_color", L"#00000000"), 0);
  settings.rcAeroFrame = ini.GetParamValue(kSection, L"win10_aero_frame", RECT{1, 1, 1, 1});
  settings.nZOrder = ini.GetParamValue(kSection, L"zorder", 0);
  return true;
}

bool WriteProgramSettings(const wchar_t* path, const tagPROGRAMSETTINGS& settings, int calendarMode) {
  CIniFile ini(path, false, 0);
  if (!LoadWhole(ini)) return false;
  if (calendarMode >= 0 && ini.GetParamValue(kSection, L"enable", true)) {
    ini.SetParamValue(kSection, L"zorder", calendarMode);
    ini.SetParamValue(kSection, L"layout", settings.strLayout.GetData());
    ini.SetParamValue(kSection, L"layout_win10_aero", settings.strAeroLayout.GetData());
    ini.SetParamValue(kSection, L"win10_aero", settings.bAero ? L"true" : L"false");
    ini.SetParamValue(kSection, L"win10_aero_state", settings.nAeroState);
    ini.SetParamValue(kSection, L"win10_aero_color",
                      CKivString::GetColorString(settings.dwAeroColor).GetData());
    ini.SetParamValue(kSection, L"win10_aero_frame", CKivString::GetString(settings.rcAeroFrame).GetData());
  }
  return ini.SaveIniFile(path, 0);
}

CKivString MakeAutorunValue(const wchar_t* programFolder) {
  CKivString value(L'"');
  value += programFolder;
  value += L"Quillmere.exe\"";
  return value;
}

const wchar_t kAutorunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

bool WriteAutorunValue(const wchar_t* programFolder, const wchar_t* keyPath) {
  CRegKey key;
  if (key.Create(keyPath) != ERROR_SUCCESS) return false;
  if (HoldsEmptyText(key.m_hKey)) return true;
  const CKivString value = MakeAutorunValue(programFolder);
  const DWORD bytes = static_cast<DWORD>((value.GetLength() + 1) * sizeof(wchar_t));
  return ::RegSetValueExW(key.m_hKey, L"Quillmere", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.GetData()),
                          bytes) == ERROR_SUCCESS;
}
