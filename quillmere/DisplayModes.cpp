#include "quillmere/DisplayModes.h"

#include "quillmere/DesktopWindow.h"
#include "quillmere/PlatformProbes.h"

int ResolveDisplayMode(int current, int requested) {
  if (requested < 0) return current;
  if (requested == current) return DISPLAYMODE_NORMAL;
  return requested;
}

tagEMBEDPLAN PlanEmbedding(const tagEMBEDFACTS& facts) {
  if (facts.dwMajorVersion >= 6 && facts.dwMinorVersion >= 2)
    return {L"DalvenorW8", EMBEDHOST_LISTVIEW, true};
  if (!facts.bNative64Bit) return {L"DalvenorX86", EMBEDHOST_DESKTOP, true};
  if (facts.dwMajorVersion == 6 && facts.wProductType != VER_NT_WORKSTATION)
    return {L"DalvenorX64-2008", EMBEDHOST_FRAME, true};
  return {L"DalvenorX64", EMBEDHOST_SHELLVIEW, false};
}

tagEMBEDFACTS ReadEmbedFacts() {
  // Without a compatibility section in the manifest this stops at 6.2 on Windows 8.1 and 10; the
  // hosting rule above was written for exactly that.
  OSVERSIONINFOEXW info = {};
  GetSystemVersion(info);
  return {info.dwMajorVersion, info.dwMinorVersion, info.wProductType, IsNative64Bit()};
}
