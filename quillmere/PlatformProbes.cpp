#include "quillmere/PlatformProbes.h"

#include "kivlib/core/RegKey.h"
#include "kivlib/core/SystemLibrary.h"
#include "quillmere/Settings.h"

using KivLib::CKivString;

namespace {

bool ReadVersionEx(OSVERSIONINFOEXW& info) {
  // GetVersionExW is deprecated in favour of the version helpers, but the embedded mode wants
  // exactly what it reports under this program's manifest.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  return ::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)) != FALSE;
#pragma GCC diagnostic pop
}

bool ReadNtVersionNumbers(DWORD& major, DWORD& minor, DWORD& build) {
  auto numbers = KivLib::SystemFunctionAs<RTLGETNTVERSIONNUMBERS>(L"ntdll.dll", "RtlGetNtVersionNumbers");
  if (numbers) numbers(&major, &minor, &build);
  return numbers != nullptr;
}

// The identity of the monitor shown through the display device of that name: its device
// interface name where the system has one (Vista and later), which holds the monitor's own make,
// model and connection, else its device ID, as XP reports it. Of a device that shows one picture on
// several monitors, the first that is on.
void NoteMonitorId(const wchar_t* device, wchar_t (&id)[128]) {
  for (DWORD flags : {DWORD(EDD_GET_DEVICE_INTERFACE_NAME), DWORD(0)}) {
    DISPLAY_DEVICEW first = {};
    for (DWORD index = 0;; ++index) {
      DISPLAY_DEVICEW monitor = {};
      monitor.cb = sizeof(monitor);
      if (!::EnumDisplayDevicesW(device, index, &monitor, flags)) break;
      if (index == 0) first = monitor;
      if (monitor.StateFlags & DISPLAY_DEVICE_ACTIVE) {
        first = monitor;
        break;
      }
    }
    if (first.DeviceID[0]) {
      wcsncpy(id, first.DeviceID, 127);
      return;
    }
  }
}

BOOL CALLBACK NoteMonitor(HMONITOR monitor, HDC, RECT*, LPARAM data) {
  MONITORINFOEXW info = {};
  info.cbSize = sizeof(info);
  if (!::GetMonitorInfoW(monitor, reinterpret_cast<MONITORINFO*>(&info))) return TRUE;
  tagMONITORAREA area = {info.rcMonitor, info.rcWork, (info.dwFlags & MONITORINFOF_PRIMARY) != 0};
  wcsncpy(area.szDevice, info.szDevice, CCHDEVICENAME - 1);
  NoteMonitorId(info.szDevice, area.szId);
  reinterpret_cast<std::vector<tagMONITORAREA>*>(data)->push_back(area);
  return TRUE;
}

bool ListMonitors(std::vector<tagMONITORAREA>& monitors) {
  return ::EnumDisplayMonitors(nullptr, nullptr, NoteMonitor, reinterpret_cast<LPARAM>(&monitors)) &&
         !monitors.empty();
}

FindWindowExFn g_findWindowEx = ::FindWindowExW;
IsWindowFn g_isWindow = ::IsWindow;
SystemVersionSource g_systemVersion = ReadVersionEx;
NtVersionNumbersSource g_ntVersionNumbers = ReadNtVersionNumbers;
MonitorSource g_monitors = ListMonitors;

// The taskbar clock found last; written only by FindTrayClockWindow (and cleared with the lookups).
HWND g_trayClock = nullptr;

HWND FindChild(HWND parent, const wchar_t* className) {
  return g_findWindowEx(parent, nullptr, className, nullptr);
}

// The next top-level WorkerW after the one given; each search continues after the previous one.
HWND NextWorkerW(HWND after) { return g_findWindowEx(nullptr, after, L"WorkerW", nullptr); }

}  // namespace

CKivString GetCalendarIniPath() { return GetDataFilePath(L"calendar.ini"); }

HWND FindDesktopListView() {
  if (HWND progman = FindChild(nullptr, L"Progman")) {
    if (HWND view = FindChild(progman, L"SHELLDLL_DefView")) {
      if (HWND list = FindChild(view, L"SysListView32")) return list;
    }
  }
  for (HWND worker = NextWorkerW(nullptr); worker; worker = NextWorkerW(worker)) {
    if (HWND view = FindChild(worker, L"SHELLDLL_DefView")) {
      if (HWND list = FindChild(view, L"SysListView32")) return list;
    }
  }
  return nullptr;
}

HWND FindDesktopShellView() {
  for (HWND worker = NextWorkerW(nullptr); worker; worker = NextWorkerW(worker)) {
    if (HWND view = FindChild(worker, L"SHELLDLL_DefView")) return view;
  }
  HWND progman = FindChild(nullptr, L"Progman");
  if (!progman) return nullptr;
  HWND view = FindChild(progman, L"SHELLDLL_DefView");
  return view ? view : progman;
}

HWND FindDesktopHostWindow() {
  if (HWND progman = FindChild(nullptr, L"Progman")) return progman;
  for (HWND worker = NextWorkerW(nullptr); worker; worker = NextWorkerW(worker)) {
    if (FindChild(worker, L"SHELLDLL_DefView")) return worker;
  }
  return nullptr;
}

HWND FindTrayClockWindow() {
  if (g_trayClock) {
    if (g_isWindow(g_trayClock)) return g_trayClock;
    g_trayClock = nullptr;
  }
  // No test between the steps: a missing window makes the next search run over the top-level
  // windows, which finds a clock that lives on its own.
  HWND tray = FindChild(nullptr, L"Shell_TrayWnd");
  HWND notify = FindChild(tray, L"TrayNotifyWnd");
  g_trayClock = FindChild(notify, L"TrayClockWClass");
  return g_trayClock;
}

bool IsNative64Bit() { return CRegKey::HasNative64BitProcessor(); }

bool IsVistaOrLater() {
  OSVERSIONINFOEXW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  info.dwMajorVersion = 6;
  info.dwMinorVersion = 0;
  DWORDLONG mask = 0;
  mask = ::VerSetConditionMask(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
  mask = ::VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
  return ::VerifyVersionInfoW(&info, VER_MAJORVERSION | VER_MINORVERSION, mask) != FALSE;
}

bool IsWindows10OrLater() {
  DWORD major = 0, minor = 0, build = 0;
  if (!g_ntVersionNumbers(major, minor, build)) return false;
  return major >= 10;
}

bool GetSystemVersion(OSVERSIONINFOEXW& info) {
  info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  return g_systemVersion(info);
}

void SetWindowLookups(FindWindowExFn find, IsWindowFn isWindow) {
  g_findWindowEx = find ? find : ::FindWindowExW;
  g_isWindow = isWindow ? isWindow : ::IsWindow;
  g_trayClock = nullptr;
}

void SetSystemVersionSource(SystemVersionSource source) { g_systemVersion = source ? source : ReadVersionEx; }

void SetMonitorSource(MonitorSource source) { g_monitors = source ? source : ListMonitors; }

std::vector<tagMONITORAREA> ReadMonitors() {
  std::vector<tagMONITORAREA> monitors;
  if (g_monitors(monitors) && !monitors.empty()) return monitors;
  tagMONITORAREA primary = {
      {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}, {}, true};
  if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &primary.rcWork, 0)) primary.rcWork = primary.rcMonitor;
  return {primary};
}

void SetNtVersionNumbersSource(NtVersionNumbersSource source) {
  g_ntVersionNumbers = source ? source : ReadNtVersionNumbers;
}
