// The program's own files for the frame tests that run Quillmere as a user has it: the shipped
// calendar layouts, menus and skins in calendar\ beside the test program, resource\ of the built
// program, and its shipped config.ini and calendar.ini.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core/ResourceTestSupport.h"
#include "kivlib/core/ResourceManager.h"
#include "quillmere/BuiltProgram.h"
#include "quillmere/PlatformProbes.h"
#include "quillmere/Settings.h"

namespace quillmeretest {

inline std::filesystem::path TestProgramFolder() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::filesystem::path(path).parent_path();
}

// Puts the stand-ins back into calendar\ when a test of an earlier run was killed while the
// shipped files were there.
inline void RestoreStandIns() {
  const std::filesystem::path folder = TestProgramFolder() / L"calendar";
  const std::filesystem::path kept = TestProgramFolder() / L"calendar.stand-in";
  std::error_code error;
  if (!std::filesystem::exists(kept, error)) return;
  std::filesystem::remove_all(folder, error);
  std::filesystem::rename(kept, folder, error);
}

// What a killed run of these tests leaves beside the test program is gone before any test of this
// run starts: the shipped files in calendar\, and config.ini in data\, which would give every frame
// test after it an embedded calendar.
class KilledRunLeftovers : public testing::Environment {
 public:
  void SetUp() override {
    RestoreStandIns();
    std::error_code error;
    std::filesystem::remove(TestProgramFolder() / L"data" / L"config.ini", error);
  }
};
inline testing::Environment* const g_killedRunLeftovers =
    testing::AddGlobalTestEnvironment(new KilledRunLeftovers);

// While it lives, calendar\ beside the test program, where the frame makes its calendar windows,
// holds what the build lays out beside Quillmere.exe: the shipped layouts with their menus, the
// skins and the drawn images. The small stand-ins it held come back afterwards.
class ShippedCalendarFolder {
 public:
  ShippedCalendarFolder() {
    RestoreStandIns();
    std::error_code error;
    std::filesystem::rename(folder_, kept_, error);
    if (error) return;
    std::filesystem::copy(BuiltProgramFolder() + L"calendar", folder_,
                          std::filesystem::copy_options::recursive, error);
    laid_ = !error;
  }
  ~ShippedCalendarFolder() { RestoreStandIns(); }
  ShippedCalendarFolder(const ShippedCalendarFolder&) = delete;
  ShippedCalendarFolder& operator=(const ShippedCalendarFolder&) = delete;
  bool Laid() const { return laid_; }

 private:
  const std::filesystem::path folder_ = TestProgramFolder() / L"calendar";
  const std::filesystem::path kept_ = TestProgramFolder() / L"calendar.stand-in";
  bool laid_ = false;
};

// What a test that runs the program as shipped changes for the whole test program (the main
// window, the program's instance and resource folder, the pointer's place), put back when the
// holder goes, so that the tests after it find them as they were. A fixture keeps it as its first
// member: it goes after everything the fixture made.
class CProgramWideState {
 public:
  CProgramWideState()
      : instance_(KivLib::CResourceManager::m_hInstance),
        resources_(KivLib::CResourceManager::GetApplicationResourcePath()),
        main_(KivLib::CResourceManager::GetMainWindow()) {
    ::GetCursorPos(&cursor_);
  }
  ~CProgramWideState() {
    KivLib::CResourceManager::SetMainWindow(main_);
    KivLib::CResourceManager::m_hInstance = instance_;
    KivLib::CResourceManager::SetApplicationResourcePath(resources_);
    ::SetCursorPos(cursor_.x, cursor_.y);
  }
  CProgramWideState(const CProgramWideState&) = delete;
  CProgramWideState& operator=(const CProgramWideState&) = delete;

 private:
  HINSTANCE instance_;
  KivLib::CKivString resources_;
  KivLib::CKivWnd* main_;
  POINT cursor_ = {};
};

// What each image part of a shipped skin folder shows, read from the manifest the build writes
// beside the folder's images: "@list:part" to its text. The folder lies below calendar\ and ends
// in a backslash.
inline std::map<std::wstring, std::wstring> ShippedImageTexts(const std::wstring& folder) {
  std::ifstream in((BuiltProgramFolder() + L"calendar\\" + folder + L"images.manifest").c_str(),
                   std::ios::binary);
  std::map<std::wstring, std::wstring> texts;
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    wchar_t wide[2][128] = {};
    ::MultiByteToWideChar(CP_UTF8, 0, line.substr(0, tab).c_str(), -1, wide[0], 127);
    ::MultiByteToWideChar(CP_UTF8, 0, line.substr(tab + 1).c_str(), -1, wide[1], 127);
    texts[L"@" + std::wstring(wide[0])] = wide[1];
  }
  return texts;
}

// The program's resource\ folder with the frame's layouts and the library's box, and the shipped
// config.ini (zorder=2) and calendar.ini where the frame reads them. The only changes: the tests'
// Wine prefix gets no Run value, and a test may name another display mode. Empty when laid, else
// what went wrong.
inline std::string LayShippedSettings(int zorder = 2) {
  KivLib::CResourceManager::SetApplicationResourcePath((BuiltProgramFolder() + L"resource").c_str());
  const std::wstring data = BuiltProgramFolder() + L"data\\";
  std::string config = kivtest::ReadBytes(data + L"config.ini");
  const size_t mode = config.find("zorder=2");
  if (mode == std::string::npos) return "the shipped config.ini does not name the embedded mode (zorder=2)";
  config.replace(mode, 8, "zorder=" + std::to_string(zorder));
  const size_t autorun = config.find("autorun=true");
  if (autorun != std::string::npos) config.replace(autorun, 12, "autorun=false");
  if (!kivtest::WriteBytes(GetConfigFilePath().GetData(), config)) return "config.ini could not be written";
  if (!kivtest::WriteBytes(GetCalendarIniPath().GetData(), kivtest::ReadBytes(data + L"calendar.ini")))
    return "calendar.ini could not be written";
  return "";
}

// config.ini, laid by LayShippedSettings, names the display mode the program starts in. Empty when
// written, else what went wrong.
inline std::string StartInMode(int mode) {
  std::string config = kivtest::ReadBytes(GetConfigFilePath().GetData());
  const size_t zorder = config.find("zorder=");
  if (zorder == std::string::npos) return "config.ini names no display mode";
  config.replace(zorder, 8, "zorder=" + std::to_string(mode));
  if (!kivtest::WriteBytes(GetConfigFilePath().GetData(), config)) return "config.ini could not be written";
  return "";
}

// calendar.ini, laid by LayShippedSettings, names the skin the calendar starts in. Empty when
// written, else what went wrong.
inline std::string StartInSkin(const std::string& skin) {
  std::string ini = kivtest::ReadBytes(GetCalendarIniPath().GetData());
  const size_t named = ini.find("skin=default");
  if (named == std::string::npos) return "calendar.ini does not name the default skin: " + ini;
  ini.replace(named, 12, "skin=" + skin);
  if (!kivtest::WriteBytes(GetCalendarIniPath().GetData(), ini)) return "calendar.ini could not be written";
  return "";
}

}  // namespace quillmeretest
