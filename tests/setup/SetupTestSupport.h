// Shared by the installer's tests: where the build lays setup out, stand-ins for setup's seams
// that a test points at its own files, and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/ControlTestSupport.h"
#include "core/ResourceTestSupport.h"
#include "support/TestText.h"
#include "setup/MainFrame.h"

namespace setuptest {

// build/<arch>/setup\, beside the tests' own folder, ending in a backslash.
inline std::wstring BuiltSetupFolder() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  folder.erase(folder.find_last_of(L'\\') + 1);
  return folder + L"..\\setup\\";
}

// What the seams below hand out; each test sets what it needs.
struct SeamState {
  std::wstring modulePath;
  std::wstring tempPath;
  std::vector<DWORD> randomValues;
  size_t nextRandom = 0;
  std::string skin;
  bool skinFound = true;
  // Sizes asked of the payload allocator; with failAllocation it gives nothing.
  std::vector<size_t> allocations;
  bool failAllocation = false;
  bool watchAllocation = false;
};

inline SeamState& Seams() {
  static SeamState state;
  return state;
}

inline KivLib::CKivString FakeModulePath() { return Seams().modulePath.c_str(); }
inline DWORD FakeTempPath(DWORD length, wchar_t* buffer) {
  const std::wstring& path = Seams().tempPath;
  if (path.size() + 1 > length) return DWORD(path.size() + 1);
  wcscpy(buffer, path.c_str());
  return DWORD(path.size());
}
inline DWORD FakeRandom() {
  SeamState& state = Seams();
  if (state.randomValues.empty()) return 0;
  const DWORD value = state.randomValues[state.nextRandom % state.randomValues.size()];
  ++state.nextRandom;
  return value;
}
inline bool FakeSkin(HINSTANCE, const void*& data, DWORD& size) {
  if (!Seams().skinFound) return false;
  data = Seams().skin.data();
  size = DWORD(Seams().skin.size());
  return true;
}

inline BYTE* FakeAllocate(size_t size) {
  Seams().allocations.push_back(size);
  return Seams().failAllocation ? nullptr : new BYTE[size ? size : 1];
}

// Installs the stand-ins that a test filled in and puts the real calls back at its end. A member
// left empty keeps the real call.
class ScopedSeams {
 public:
  ScopedSeams() { Seams() = SeamState(); }
  ~ScopedSeams() {
    CMainFrame::SetSetupSeams(nullptr);
    Seams() = SeamState();
  }
  ScopedSeams(const ScopedSeams&) = delete;
  ScopedSeams& operator=(const ScopedSeams&) = delete;
  // Call after filling Seams().
  void Install() {
    const SeamState& state = Seams();
    tagSETUPSEAMS seams = {};
    if (!state.modulePath.empty()) seams.modulePath = FakeModulePath;
    if (!state.tempPath.empty()) seams.tempPath = FakeTempPath;
    if (!state.randomValues.empty()) seams.randomValue = FakeRandom;
    if (!state.skin.empty() || !state.skinFound) seams.findSkin = FakeSkin;
    if (state.watchAllocation || state.failAllocation) seams.allocatePayload = FakeAllocate;
    CMainFrame::SetSetupSeams(&seams);
  }
};

inline std::vector<std::wstring> Messages(const kivtest::ExpectMessageBoxes& boxes) {
  std::vector<std::wstring> texts;
  for (const kivtest::RecordedBox& box : boxes.Boxes()) texts.push_back(box.message);
  return texts;
}

}  // namespace setuptest
