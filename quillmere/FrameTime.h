// Where the skin frame managers get the time from: the UTC clock, the system's time-zone record
// and the window timer. Each goes through a function that tests can replace, so a test fixes
// "now" and the whole zone record (bias, standard and daylight biases and dates) and sees which
// timers a manager starts without waiting for them.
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

// The system's own local time now: UTC converted with the system's zone record read afresh and
// taken as it is, so a zone half or a quarter of an hour off the whole hour, one past twelve
// hours east, and a daylight shift of half an hour give the date and time the system gives.
SYSTEMTIME GetSystemLocalTime();

// The whole hour east of UTC that the system's zone falls in, its bias divided by -60 and
// truncated toward zero (UTC+5:45 gives 5, UTC-3:30 gives -3): the zone the time-zone dialog
// offers for it.
int GetSystemZoneOffset();

// The current time in a zone of whole hours that the user chose: the system's zone record with
// its bias replaced by the offset (limited to -12..12) and a daylight bias of one hour, so the
// system's own daylight-saving dates still add that hour in their season.
SYSTEMTIME GetZoneTime(int zoneOffset);

bool StartWindowTimer(HWND window, UINT_PTR id, UINT elapse);
