// Questions about the Windows the calendar runs on, and the shell windows it looks for: where
// calendar.ini lies, which desktop window hosts the embedded calendar, and where the taskbar clock
// is. Nothing here shows anything to the user; every finder returns null when a window along its
// chain is missing.
#pragma once

#include <vector>

#include "kivlib/core/KivString.h"
#include "kivlib/core/Platform.h"

// calendar.ini: the per-user copy when the program lies on the system drive of Vista or later and
// that copy exists, else the program folder's data\calendar.ini. Computed anew at every call, so a
// per-user file made later is used from then on.
KivLib::CKivString GetCalendarIniPath();

// The desktop's icon list view (embedded mode on Windows 8 and later): under Progman, else under
// the first WorkerW that holds one.
HWND FindDesktopListView();
// The desktop's shell view window (embedded mode on 64-bit systems before Windows 8): the first
// WorkerW's SHELLDLL_DefView, else Progman's, else Progman itself.
HWND FindDesktopShellView();
// The desktop's host window (embedded mode on 32-bit systems before Windows 8): Progman, else the
// first WorkerW that holds a SHELLDLL_DefView.
HWND FindDesktopHostWindow();
// The taskbar clock. The handle is kept for the process and looked up again once it no longer
// names a window, as after a restart of the taskbar.
HWND FindTrayClockWindow();

// True on an AMD64 or IA64 processor, also for this program running as 32-bit there; false when
// kernel32 has no GetNativeSystemInfo. CRegKey::SetNativeSystemInfoLookup replaces the lookup.
bool IsNative64Bit();
// Vista or later, asked through VerifyVersionInfoW.
bool IsVistaOrLater();
// Windows 10 or later, asked of ntdll directly, so that the manifest without a compatibility
// section, which makes GetVersionExW stop at 6.2, does not hide it.
bool IsWindows10OrLater();
// GetVersionExW into info, with its size set here: the version as the manifest lets the program
// see it (6.2 on Windows 8.1 and 10). False when the call fails.
bool GetSystemVersion(OSVERSIONINFOEXW& info);

// One monitor as the system lists it: its rectangle and its work area (the rectangle less the
// taskbar and other docked bars), in virtual-screen coordinates, its device name, which the system
// keeps for the monitor when the primary changes or the monitors are rearranged, and who the
// monitor is: the identity the system gives the physical monitor on that device name, which stays
// when a reboot, a driver or another dock hands the name to another monitor.
struct tagMONITORAREA {
  RECT rcMonitor;
  RECT rcWork;
  bool bPrimary;
  wchar_t szDevice[CCHDEVICENAME] = {};  // empty when unknown
  wchar_t szId[128] = {};                // empty when unknown
};
// The monitors attached now, the primary among them. Never empty: a system that lists none
// answers with the primary screen and its work area.
std::vector<tagMONITORAREA> ReadMonitors();

// Seams for tests. Each setter puts its source in place; null restores the system's.
// How the finders walk the window tree. Setting them forgets the remembered taskbar clock.
typedef HWND(WINAPI* FindWindowExFn)(HWND parent, HWND after, LPCWSTR className, LPCWSTR caption);
typedef BOOL(WINAPI* IsWindowFn)(HWND window);
void SetWindowLookups(FindWindowExFn find, IsWindowFn isWindow);
// What GetSystemVersion reports; the source fills info and returns whether it could.
typedef bool (*SystemVersionSource)(OSVERSIONINFOEXW& info);
void SetSystemVersionSource(SystemVersionSource source);
// What ntdll's RtlGetNtVersionNumbers reports; false when it cannot be found.
typedef bool (*NtVersionNumbersSource)(DWORD& major, DWORD& minor, DWORD& build);
void SetNtVersionNumbersSource(NtVersionNumbersSource source);
// Which monitors ReadMonitors reports; the source fills the list and returns whether it could.
typedef bool (*MonitorSource)(std::vector<tagMONITORAREA>& monitors);
void SetMonitorSource(MonitorSource source);
