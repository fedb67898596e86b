// Where the skin frame managers get the time from: the UTC clock, the system's time-zone record
// and the window timer. Each goes through a function that tests can replace, so a test fixes
// "now" and the zone and sees which timers a manager starts without waiting for them.
#pragma once

#include "kivlib/core/Platform.h"

struct tagFRAMETIMEFUNCTIONS {
  void(WINAPI* pfnGetSystemTime)(SYSTEMTIME* utc);
  DWORD(WINAPI* pfnGetTimeZoneInformation)(TIME_ZONE_INFORMATION* zone);
  UINT_PTR(WINAPI* pfnSetTimer)(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
};

// Null, or a null slot, goes back to the Windows function.
void SetFrameTimeFunctions(const tagFRAMETIMEFUNCTIONS* functions);

SYSTEMTIME GetUtcNow();

// Whole hours east of UTC of the system's zone, its bias divided by -60 and truncated toward zero
// (UTC+5:45 gives 5, UTC-3:30 gives -3).
int GetSystemZoneOffset();

// The current time in a zone of whole hours: the system's zone record with its bias replaced by
// the offset (limited to -12..12) and a daylight bias of one hour, so the system's own
// daylight-saving dates still add that hour in their season.
SYSTEMTIME GetZoneTime(int zoneOffset);

bool StartWindowTimer(HWND window, UINT_PTR id, UINT elapse);
