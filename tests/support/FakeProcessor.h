// A processor of the tests' choosing for what asks GetNativeSystemInfo through CRegKey's lookup.
#pragma once

#include "kivlib/core/RegKey.h"

namespace kivtest {

inline WORD g_fakeArchitecture = 0;

inline void WINAPI FakeNativeSystemInfo(LPSYSTEM_INFO info) {
  info->wProcessorArchitecture = g_fakeArchitecture;
}
inline CRegKey::NativeSystemInfoFn FindFakeNativeSystemInfo() { return FakeNativeSystemInfo; }
inline CRegKey::NativeSystemInfoFn FindNoNativeSystemInfo() { return nullptr; }

// The lookup then finds a GetNativeSystemInfo that reports architecture, or none when found is
// false. CRegKey::SetNativeSystemInfoLookup(nullptr) restores the system's.
inline void UseFakeProcessor(WORD architecture, bool found) {
  g_fakeArchitecture = architecture;
  CRegKey::SetNativeSystemInfoLookup(found ? FindFakeNativeSystemInfo : FindNoNativeSystemInfo);
}

}  // namespace kivtest
