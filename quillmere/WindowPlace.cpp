#include "quillmere/WindowPlace.h"

#include <algorithm>
#include <cwchar>

using KivLib::CKivString;

const tagPLACEKEYNAME kPlaceKeyNames[6] = {
    {L"pos", &tagPLACEKEYS::strPos},
    {L"placed", &tagPLACEKEYS::strPlaced},
    {L"monitor", &tagPLACEKEYS::strMonitor},
    {L"monitorid", &tagPLACEKEYS::strMonitorId},
    {L"monitorpos", &tagPLACEKEYS::strMonitorPos},
    {L"monitorsize", &tagPLACEKEYS::strMonitorSize},
};

namespace {

// How much of the window, each way, must lie on a work area for a user to grab it with the mouse.
constexpr LONG kGrabbable = 32;
// No screen reaches this far from the virtual screen's origin, nor is any monitor this large: a
// number of the file beyond it is damage, and every sum of such numbers still fits a LONG.
constexpr long kFarthest = 1L << 20;

const tagMONITORAREA& PrimaryMonitor(const std::vector<tagMONITORAREA>& monitors) {
  for (const tagMONITORAREA& monitor : monitors)
    if (monitor.bPrimary) return monitor;
  return monitors.front();
}

// The distance between two spans of one axis; 0 when they overlap.
LONG Gap(LONG low, LONG high, LONG otherLow, LONG otherHigh) {
  if (high <= otherLow) return otherLow - high;
  if (otherHigh <= low) return low - otherHigh;
  return 0;
}

// The monitor that shares the most of the rectangle, or else the closest to it, as the system's
// MonitorFromRect chooses.
const tagMONITORAREA& NearestMonitor(const RECT& rect, const std::vector<tagMONITORAREA>& monitors) {
  const tagMONITORAREA* nearest = &monitors.front();
  LONGLONG bestShared = 0, bestDistance = -1;
  for (const tagMONITORAREA& monitor : monitors) {
    RECT shared = {};
    if (::IntersectRect(&shared, &rect, &monitor.rcMonitor)) {
      const LONGLONG area = LONGLONG(shared.right - shared.left) * (shared.bottom - shared.top);
      if (area > bestShared) {
        bestShared = area;
        nearest = &monitor;
      }
      continue;
    }
    if (bestShared > 0) continue;
    const LONGLONG dx = Gap(rect.left, rect.right, monitor.rcMonitor.left, monitor.rcMonitor.right);
    const LONGLONG dy = Gap(rect.top, rect.bottom, monitor.rcMonitor.top, monitor.rcMonitor.bottom);
    if (bestDistance < 0 || dx * dx + dy * dy < bestDistance) {
      bestDistance = dx * dx + dy * dy;
      nearest = &monitor;
    }
  }
  return *nearest;
}

// A window without a size is taken as a point, which still has to be somewhere a user sees.
RECT WindowRect(POINT at, SIZE size) {
  return {at.x, at.y, at.x + std::max<LONG>(size.cx, 1), at.y + std::max<LONG>(size.cy, 1)};
}

bool ShowsEnough(const RECT& rect, const std::vector<tagMONITORAREA>& monitors) {
  const LONG wide = std::min<LONG>(kGrabbable, rect.right - rect.left);
  const LONG high = std::min<LONG>(kGrabbable, rect.bottom - rect.top);
  for (const tagMONITORAREA& monitor : monitors) {
    RECT shown = {};
    if (::IntersectRect(&shown, &rect, &monitor.rcWork) && shown.right - shown.left >= wide &&
        shown.bottom - shown.top >= high)
      return true;
  }
  return false;
}

// A start on one axis that puts the whole length between low and high, or at low when it is longer.
LONG Within(LONG start, LONG length, LONG low, LONG high) {
  return std::max(low, std::min(start, high - length));
}

// The window whole on the work area of the monitor nearest to it.
POINT WholeOnNearest(POINT at, SIZE size, const std::vector<tagMONITORAREA>& monitors) {
  const RECT rect = WindowRect(at, size);
  const RECT& work = NearestMonitor(rect, monitors).rcWork;
  return {Within(at.x, rect.right - rect.left, work.left, work.right),
          Within(at.y, rect.bottom - rect.top, work.top, work.bottom)};
}

// The one monitor whose text in the field equals the text, case aside, with the number of monitors
// that have it; null for none, for several, or for an empty text.
template <size_t N>
const tagMONITORAREA* OnlyMonitorWith(const CKivString& text, wchar_t (tagMONITORAREA::*field)[N],
                                      const std::vector<tagMONITORAREA>& monitors, int& count) {
  count = 0;
  if (text.IsEmpty()) return nullptr;
  const tagMONITORAREA* found = nullptr;
  for (const tagMONITORAREA& monitor : monitors)
    if (_wcsicmp(monitor.*field, text) == 0) {
      found = &monitor;
      ++count;
    }
  return count == 1 ? found : nullptr;
}

// One axis of a spot on a monitor now offset..offset+length from the monitor's start: where the
// monitor is shorter than it was and the window lay wholly on it then, whole on its work area.
LONG SpotAxis(LONG start, LONG offset, LONG length, LONG extentThen, LONG extentNow, LONG workLow,
              LONG workHigh) {
  const LONG at = start + offset;
  if (extentNow >= extentThen || offset < 0 || offset + length > extentThen) return at;
  return Within(at, length, workLow, workHigh);
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Two whole numbers "a,b" (blanks around each allowed), each within low..kFarthest; false for any
// other text, an empty one included.
bool ReadPair(const CKivString& text, long low, long& first, long& second) {
  const wchar_t* p = text;
  long values[2] = {};
  for (int i = 0; i < 2; ++i) {
    while (*p == L' ' || *p == L'\t') ++p;
    if (!(IsDigit(p[0]) || ((p[0] == L'-' || p[0] == L'+') && IsDigit(p[1])))) return false;
    wchar_t* end = nullptr;
    // Read wide, so that no number of the file wraps before it is checked.
    const long long value = wcstoll(p, &end, 10);
    if (value < low || value > kFarthest) return false;
    values[i] = static_cast<long>(value);
    p = end;
    while (*p == L' ' || *p == L'\t') ++p;
    if (i == 0 && *p++ != L',') return false;
  }
  if (*p) return false;
  first = values[0];
  second = values[1];
  return true;
}

// Names the spot's monitor by what tells it apart from the others attached: a name or an identity
// that two monitors share tells neither apart and is not kept; with neither, the place keeps to
// its point.
void NameSpotMonitor(tagMONITORSPOT& spot, const tagMONITORAREA& monitor,
                     const std::vector<tagMONITORAREA>& monitors) {
  int count = 0;
  // A monitor found by its name that reports no identity is still the one the identity named.
  const CKivString keptId = monitor.szId[0] ? CKivString() : spot.strMonitorId;
  spot.strMonitor.Empty();
  spot.strMonitorId = keptId;
  if (OnlyMonitorWith(CKivString(monitor.szDevice), &tagMONITORAREA::szDevice, monitors, count))
    spot.strMonitor = monitor.szDevice;
  if (OnlyMonitorWith(CKivString(monitor.szId), &tagMONITORAREA::szId, monitors, count))
    spot.strMonitorId = monitor.szId;
}

// The make and model in a monitor's identity: ABC0101 in MONITOR\ABC0101\{...}\0004 (the device
// ID) and in \\?\DISPLAY#ABC0101#...#{...} (the interface path); empty when it has none.
CKivString MonitorModel(const wchar_t* id) {
  const wchar_t separator = wcschr(id, L'#') ? L'#' : L'\\';
  const wchar_t* start = wcschr(id, separator);
  if (!start || start == id) return CKivString();
  ++start;
  const wchar_t* end = wcschr(start, separator);
  if (!end || end == start) return CKivString();
  return CKivString(start, static_cast<int>(end - start));
}

bool SameModel(const wchar_t* id, const wchar_t* otherId) {
  const CKivString model = MonitorModel(id);
  return !model.IsEmpty() && _wcsicmp(model, MonitorModel(otherId)) == 0;
}

// Where a window of the size shows for the spot on its monitor, now at monitor.
POINT OnSpotMonitor(const tagMONITORSPOT& spot, const tagMONITORAREA& monitor, SIZE size) {
  const RECT& screen = monitor.rcMonitor;
  const RECT& work = monitor.rcWork;
  return {SpotAxis(screen.left, spot.ptOffset.x, size.cx, spot.szMonitor.cx, screen.right - screen.left,
                   work.left, work.right),
          SpotAxis(screen.top, spot.ptOffset.y, size.cy, spot.szMonitor.cy, screen.bottom - screen.top,
                   work.top, work.bottom)};
}

bool SameRect(const RECT& one, const RECT& other) {
  return one.left == other.left && one.top == other.top && one.right == other.right &&
         one.bottom == other.bottom;
}

CKivString PairText(long first, long second) {
  CKivString text;
  text.Format(L"%ld,%ld", first, second);
  return text;
}

}  // namespace

POINT KeepOnMonitors(POINT at, SIZE size, const std::vector<tagMONITORAREA>& monitors) {
  if (monitors.empty()) return at;
  if (ShowsEnough(WindowRect(at, size), monitors)) return at;
  return WholeOnNearest(at, size, monitors);
}

POINT CorrectWindowPosition(POINT wanted, bool placed, SIZE size,
                            const std::vector<tagMONITORAREA>& monitors) {
  if (monitors.empty()) return wanted;
  POINT at = wanted;
  if (!placed) {
    const RECT& primary = PrimaryMonitor(monitors).rcWork;
    if (at.x == -1) at.x = primary.right - size.cx;
    if (at.y == -1) at.y = primary.bottom - size.cy;
  }
  return KeepOnMonitors(at, size, monitors);
}

const tagMONITORAREA* FindSpotMonitor(const tagMONITORSPOT& spot,
                                      const std::vector<tagMONITORAREA>& monitors) {
  int withId = 0, named = 0;
  const tagMONITORAREA* byId = OnlyMonitorWith(spot.strMonitorId, &tagMONITORAREA::szId, monitors, withId);
  if (byId) return byId;
  const tagMONITORAREA* byName = OnlyMonitorWith(spot.strMonitor, &tagMONITORAREA::szDevice, monitors, named);
  if (!byName) return nullptr;
  // With the spot's own monitor away, its old name may now be another's: a laptop's panel, undocked,
  // under the external monitor's name. Without an identity to tell, the size the spot kept does.
  if (spot.strMonitorId.IsEmpty())
    return byName->rcMonitor.right - byName->rcMonitor.left == spot.szMonitor.cx &&
                   byName->rcMonitor.bottom - byName->rcMonitor.top == spot.szMonitor.cy
               ? byName
               : nullptr;
  // Where several monitors have the identity, the name tells which one it was; one enumerated anew
  // keeps its make and model under another instance; one that reports no identity has only its name.
  if (!byName->szId[0] || _wcsicmp(byName->szId, spot.strMonitorId) == 0 ||
      SameModel(byName->szId, spot.strMonitorId))
    return byName;
  return nullptr;
}

bool IsSpotMonitorAway(const tagMONITORSPOT& spot, const std::vector<tagMONITORAREA>& monitors) {
  return spot.HasMonitor() && !FindSpotMonitor(spot, monitors);
}

tagMONITORSPOT SpotOnMonitor(POINT at, SIZE size, const std::vector<tagMONITORAREA>& monitors) {
  tagMONITORSPOT spot;
  if (monitors.empty()) return spot;
  const tagMONITORAREA& monitor = NearestMonitor(WindowRect(at, size), monitors);
  NameSpotMonitor(spot, monitor, monitors);
  spot.ptOffset = {at.x - monitor.rcMonitor.left, at.y - monitor.rcMonitor.top};
  spot.szMonitor = {monitor.rcMonitor.right - monitor.rcMonitor.left,
                    monitor.rcMonitor.bottom - monitor.rcMonitor.top};
  return spot;
}

POINT WhereSpotShows(const tagMONITORSPOT& spot, POINT fallback, bool placed, SIZE size,
                     const std::vector<tagMONITORAREA>& monitors, const tagMONITORSPOT& shown) {
  if (!spot.HasMonitor() || monitors.empty()) return CorrectWindowPosition(fallback, placed, size, monitors);
  if (const tagMONITORAREA* own = FindSpotMonitor(spot, monitors))
    return KeepOnMonitors(OnSpotMonitor(spot, *own, size), size, monitors);
  // Meanwhile the window keeps to the monitor it shows on, wherever the numbers put that monitor
  // now; the point is where it was, which another monitor may have taken.
  const tagMONITORAREA* showsOn = shown.HasMonitor() ? FindSpotMonitor(shown, monitors) : nullptr;
  const POINT at = showsOn ? OnSpotMonitor(shown, *showsOn, size)
                           : CorrectWindowPosition(fallback, placed, size, monitors);
  return WholeOnNearest(at, size, monitors);
}

bool SameMonitors(const std::vector<tagMONITORAREA>& one, const std::vector<tagMONITORAREA>& other) {
  if (one.size() != other.size()) return false;
  for (size_t i = 0; i < one.size(); ++i) {
    const tagMONITORAREA& a = one[i];
    const tagMONITORAREA& b = other[i];
    if (!SameRect(a.rcMonitor, b.rcMonitor) || !SameRect(a.rcWork, b.rcWork) || a.bPrimary != b.bPrimary ||
        _wcsicmp(a.szDevice, b.szDevice) != 0 || _wcsicmp(a.szId, b.szId) != 0)
      return false;
  }
  return true;
}

bool IsUsersMove(const tagMOVEFACTS& facts) {
  switch (facts.origin) {
    case MOVE_DROPPED:
      return true;
    case MOVE_PROGRAM:
      return false;
    case MOVE_OUTSIDE:
      break;
  }
  // Windows moves windows for a display change before it tells of it and for a while after; the
  // monitors as the window was last placed against tell the first, the settling the second.
  if (facts.bSettling) return false;
  return facts.placedAgainst && facts.now && SameMonitors(*facts.placedAgainst, *facts.now);
}

tagWINDOWPLACE ReadPlaceKeys(const tagPLACEKEYS& keys) {
  tagWINDOWPLACE place;
  long x = 0, y = 0;
  // A damaged pos is no point: the spot beside it, when intact, still is the place, and where its
  // monitor is away the default corner stands in for it.
  if (ReadPair(keys.strPos, -kFarthest, x, y)) {
    place.ptPlace = {x, y};
    // Files written before "placed" came read as they always did: -1 there means no place yet.
    place.bPlaced = CKivString::GetIntValue(keys.strPlaced, 0) != 0;
  }
  tagMONITORSPOT spot;
  spot.strMonitor = keys.strMonitor;
  spot.strMonitorId = keys.strMonitorId;
  long width = 0, height = 0;
  if (spot.HasMonitor() && ReadPair(keys.strMonitorPos, -kFarthest, x, y) &&
      ReadPair(keys.strMonitorSize, 1, width, height)) {
    spot.ptOffset = {x, y};
    spot.szMonitor = {width, height};
    place.spot = spot;
  }
  return place;
}

tagPLACEKEYS WritePlaceKeys(const tagWINDOWPLACE& place, const std::vector<tagMONITORAREA>& monitors) {
  tagPLACEKEYS keys;
  keys.strPos = PairText(place.ptPlace.x, place.ptPlace.y);
  // Tells a place at -1 from none; a file without it reads -1 as none, as it always did.
  keys.strPlaced = place.bPlaced ? L"1" : L"0";
  tagMONITORSPOT spot = place.spot;
  // The monitor as it is called now, should its name have changed; a monitor that is away keeps
  // the names it had.
  if (const tagMONITORAREA* own = FindSpotMonitor(spot, monitors)) NameSpotMonitor(spot, *own, monitors);
  keys.strMonitor = spot.strMonitor;
  keys.strMonitorId = spot.strMonitorId;
  keys.strMonitorPos = PairText(spot.ptOffset.x, spot.ptOffset.y);
  keys.strMonitorSize = PairText(spot.szMonitor.cx, spot.szMonitor.cy);
  return keys;
}
