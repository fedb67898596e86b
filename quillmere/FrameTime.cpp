/*
 * Reads the clock and zone through replaceable functions, each empty slot falling back to Windows,
 * and leaves the conversion from UTC to Windows.
 */
#include "quillmere/FrameTime.h"

namespace {

tagFRAMETIMEFUNCTIONS g_functions = {nullptr, nullptr, nullptr};

void ReadZone(TIME_ZONE_INFORMATION& zone) {
  // The call's result is not checked, so a read that fills nothing leaves zeros, which convert as
  // UTC.
  zone = {};
  if (g_functions.pfnGetTimeZoneInformation)
    g_functions.pfnGetTimeZoneInformation(&zone);
  else
    ::GetTimeZoneInformation(&zone);
}

SYSTEMTIME ToLocal(const TIME_ZONE_INFORMATION& zone) {
  SYSTEMTIME utc = GetUtcNow(), local = {};
  // A failed conversion gives UTC rather than an all-zero date.
  if (!::SystemTimeToTzSpecificLocalTime(&zone, &utc, &local)) return utc;
  return local;
}

}  // namespace

void SetFrameTimeFunctions(const tagFRAMETIMEFUNCTIONS* functions) {
  g_functions = functions ? *functions : tagFRAMETIMEFUNCTIONS{nullptr, nullptr, nullptr};
}

SYSTEMTIME GetUtcNow() {
  SYSTEMTIME utc = {};
  if (g_functions.pfnGetSystemTime)
    g_functions.pfnGetSystemTime(&utc);
  else
    ::GetSystemTime(&utc);
  return utc;
}

SYSTEMTIME GetSystemLocalTime() {
  TIME_ZONE_INFORMATION zone;
  ReadZone(zone);
  return ToLocal(zone);
}

int GetSystemZoneOffset() {
  TIME_ZONE_INFORMATION zone;
  ReadZone(zone);
  return static_cast<int>(zone.Bias) / -60;
}

SYSTEMTIME GetZoneTime(int zoneOffset) {
  if (zoneOffset < -12) zoneOffset = -12;
  if (zoneOffset > 12) zoneOffset = 12;
  TIME_ZONE_INFORMATION zone;
  ReadZone(zone);
  // Bias is UTC minus local time in minutes, so offset 8 becomes -480.
  zone.Bias = -60 * zoneOffset;
  // Applies only between the record's own switch dates; without them no hour is added.
  zone.DaylightBias = -60;
  return ToLocal(zone);
}

bool StartWindowTimer(HWND window, UINT_PTR id, UINT elapse) {
  // Without a callback, ticks arrive as WM_TIMER messages.
  if (g_functions.pfnSetTimer) return g_functions.pfnSetTimer(window, id, elapse, nullptr) != 0;
  return ::SetTimer(window, id, elapse, nullptr) != 0;
}
