// The mutation loop over the ZIP readers: archives written by minizip, then damaged in their
// bytes and in the fields that matter (entry counts, declared sizes, name lengths, offsets,
// names, truncation). Every archive goes through the in-memory readers; archives whose every name
// stays provably inside the scratch folder are also unpacked to disk, and nothing may land
// outside the target folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/ResourceTestSupport.h"
#include "fuzz/wine/Mutator.h"

namespace {

using kivfuzz::FuzzBudget;
using kivfuzz::Mutator;
using KivLib::CKivString;
using KivLib::CResourceManager;

// Unpacking touches the disk, so its loop is shorter than the text readers'.
constexpr int kZipRounds = 2000;
// Items read into memory are cut at this size; the readers' own cap is far above it.
constexpr DWORD kLargestRead = 1 << 20;
// The target folder lies this deep inside the scratch folder, so that a name climbing fewer steps
// out of it still lands where the check looks.
constexpr int kTargetDepth = 5;

uint32_t Get16(const std::string& s, size_t at) {
  return at + 2 <= s.size() ? uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 : 0;
}
uint32_t Get32(const std::string& s, size_t at) { return Get16(s, at) | Get16(s, at + 2) << 16; }
uint64_t Get64(const std::string& s, size_t at) { return Get32(s, at) | uint64_t{Get32(s, at + 4)} << 32; }

struct CentralEntry {
  size_t at;
  std::string name;
  uint64_t compressed;
  uint64_t size;
};

// What the archive's directory says, read as minizip reads it: the end record (and its Zip64
// form), and the central entries walked from the directory's offset while their signature holds.
struct ArchiveLayout {
  size_t end = std::string::npos;
  uint64_t claimed = 0;
  std::vector<CentralEntry> entries;
};

ArchiveLayout ReadLayout(const std::string& zip) {
  ArchiveLayout layout;
  if (zip.size() < 22) return layout;
  for (size_t at = zip.size() - 22;; --at) {
    if (zip.compare(at, 4, "PK\5\6") == 0) {
      layout.end = at;
      break;
    }
    if (at == 0 || zip.size() - at > 0xFFFF + 22) return layout;
  }
  layout.claimed = Get16(zip, layout.end + 10);
  uint64_t directory = Get32(zip, layout.end + 16);
  if (layout.end >= 20 && zip.compare(layout.end - 20, 4, "PK\6\7") == 0) {
    const uint64_t record = Get64(zip, layout.end - 20 + 8);
    if (record < zip.size() && zip.compare(static_cast<size_t>(record), 4, "PK\6\6") == 0) {
      layout.claimed = std::max(layout.claimed, Get64(zip, static_cast<size_t>(record) + 32));
      directory = Get64(zip, static_cast<size_t>(record) + 48);
    }
  }
  for (uint64_t at = directory;
       at + 46 <= zip.size() && zip.compare(static_cast<size_t>(at), 4, "PK\1\2") == 0;) {
    const size_t p = static_cast<size_t>(at);
    CentralEntry entry{p, zip.substr(p + 46, Get16(zip, p + 28)), Get32(zip, p + 20), Get32(zip, p + 24)};
    // Zip64 sizes in the extra field stand in for fields of all ones; unreadable ones count as huge.
    if (entry.size == 0xFFFFFFFFu || entry.compressed == 0xFFFFFFFFu)
      entry.size = entry.compressed = UINT64_MAX;
    layout.entries.push_back(entry);
    at += 46 + uint64_t{Get16(zip, p + 28)} + Get16(zip, p + 30) + Get16(zip, p + 32);
  }
  return layout;
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Whether an item of this name may be unpacked here: no DOS device in any segment (under Wine those
// reach the host's devices), no drive, stream, root or NUL byte, and fewer steps up than the target lies
// deep. Judged on the raw bytes, splitting at every '/' and '\' byte, which a multibyte name may
// only split more finely.
bool SafeToUnpack(const std::string& name) {
  if (name.empty() || name.find_first_of(std::string(":\0", 2)) != std::string::npos || name[0] == '/' ||
      name[0] == '\\')
    return false;
  int up = 0;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = std::min(name.find_first_of("/\\", start), name.size());
    std::string segment = name.substr(start, end - start);
    if (!segment.empty() && segment.find_first_not_of(". ") == std::string::npos) ++up;
    const std::string stem = Upper(segment.substr(0, segment.find('.')));
    const size_t first = stem.find_first_not_of(' ');
    const std::string bare =
        first == std::string::npos ? "" : stem.substr(first, stem.find_last_not_of(' ') + 1 - first);
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CLOCK$", "CONIN$", "CONOUT$"})
      if (bare == device) return false;
    if (bare.compare(0, 3, "COM") == 0 || bare.compare(0, 3, "LPT") == 0) return false;
    start = end + 1;
  }
  return up < kTargetDepth;
}

// Structure-aware damage: a field of the end record or of a central or local entry set to a
// boundary value, or a name given a token that climbs, roots or nests.
void DamageField(Mutator& mutator, std::string& zip) {
  const ArchiveLayout layout = ReadLayout(zip);
  auto put32 = [&](size_t at, uint32_t value) {
    for (int i = 0; i < 4 && at + i < zip.size(); ++i) zip[at + i] = static_cast<char>(value >> (8 * i));
  };
  auto put16 = [&](size_t at, uint32_t value) {
    for (int i = 0; i < 2 && at + i < zip.size(); ++i) zip[at + i] = static_cast<char>(value >> (8 * i));
  };
  static const uint32_t kValues[] = {0, 1, 2, 0xFFFF, 0xFFFFFFFFu, 0x7FFFFFFF, 0x100};
  const uint32_t value = kValues[mutator.Below(sizeof kValues / sizeof kValues[0])];
  if (layout.end != std::string::npos && (layout.entries.empty() || mutator.Chance(3))) {
    static const size_t kEndFields[] = {8, 10, 12, 16, 20};
    const size_t field = kEndFields[mutator.Below(5)];
    field >= 12 && field != 20 ? put32(layout.end + field, value) : put16(layout.end + field, value);
    return;
  }
  if (layout.entries.empty()) return;
  const CentralEntry& entry = layout.entries[mutator.Below(static_cast<uint32_t>(layout.entries.size()))];
  switch (mutator.Below(4)) {
    case 0:
      put32(entry.at + (mutator.Chance(2) ? 20 : 24), value);
      break;
    case 1:
      put16(entry.at + 10 + 18 * mutator.Below(2), value);  // method, or name length
      break;
    case 2:
      put32(entry.at + 42, value);  // the local header's offset
      break;
    default: {
      static const char* const kNames[] = {"../",          "..\\", "a/../../", "/",    "\\",
                                           "C:",           "x:y",  "././",     ". ./", "dir/",
                                           "\xE7\xBB\xBF", "...",  "a b ",     "%",    "\x81\\"};
      const std::string token = kNames[mutator.Below(sizeof kNames / sizeof kNames[0])];
      const size_t name_at = entry.at + 46 + mutator.Below(static_cast<uint32_t>(entry.name.size()) + 1);
      zip.replace(name_at, 0, token);
      put16(entry.at + 28, static_cast<uint32_t>(entry.name.size() + token.size()));
      break;
    }
  }
}

void ReadInMemory(const std::string& zip, const ArchiveLayout& layout) {
  const DWORD length = static_cast<DWORD>(zip.size());
  if (void* handle = CResourceManager::GetZipHandleFromBuffer(zip.data(), length)) {
    const int count = std::min(CResourceManager::GetZipItemCount(handle), 256);
    for (int i = -1; i <= count; ++i) {
      DWORD size = 0;
      const CKivString name = CResourceManager::GetZipItemName(handle, i, &size);
      CResourceManager::GetZipItemUnCompressSize(handle, i);
      CResourceManager::GetZipItemIndex(handle, name);
      std::vector<char> buffer(std::min(size, kLargestRead) + 8, 'Z');
      CResourceManager::UnzipFile(handle, i, buffer.data(), std::min(size, kLargestRead));
      for (size_t k = buffer.size() - 8; k < buffer.size(); ++k) ASSERT_EQ(buffer[k], 'Z') << i;
    }
    CResourceManager::CloseZipHandle(handle);
  }
  CResourceManager manager;
  manager.SetResourceZip(zip.data(), length);
  manager.SetImagesZip(zip.data(), length);
  for (size_t i = 0; i < std::min<size_t>(layout.entries.size(), 4); ++i) {
    wchar_t* name = CKivString::AtoW(layout.entries[i].name.c_str());
    BYTE* data = nullptr;
    DWORD size = 0;
    if (name && manager.LoadFileFromZip(name, data, size)) delete[] data;
    data = nullptr;
    if (name && manager.LoadFileFromImageZip(name, data, size)) delete[] data;
    CKivString::DeleteBuffer(name);
  }
}

TEST(ZipReadersFuzz, ReadersSurviveAnyArchiveAndNothingLeavesTheTarget) {
  kivtest::ScratchFolder scratch;
  std::vector<std::string> seeds;
  {
    const std::wstring file = scratch / L"seed.zip";
    const std::vector<std::vector<kivtest::ZipItem>> archives = {
        {{"main.kiv", "<Window><Label text=\"a\"/></Window>"},
         {"images/a.png", std::string(200, 'p'), nullptr, false, 0},
         {"empty.txt", ""}},
        {{"skin/\xE7\xBB\xBF/config.ini", "[Main]\r\nSkin=1\r\n", nullptr, true},
         {"locked.txt", "secret text, deflated", "qorvatenp"},
         {"dir/", ""}},
        {{"a", std::string(5000, 'a')}}};
    for (const auto& items : archives) {
      ASSERT_TRUE(kivtest::WriteZip(file, items));
      seeds.push_back(kivtest::ReadBytes(file));
    }
    DeleteFileW(file.c_str());
  }
  std::wstring target = scratch.Path();
  std::wstring inside;
  for (int level = 1; level < kTargetDepth; ++level) {
    target += L"s" + std::to_wstring(level) + L"\\";
    inside += L"s" + std::to_wstring(level) + L"\\";
    CreateDirectoryW(target.c_str(), nullptr);
  }
  target += L"target\\";
  inside = L"work\\" + inside + L"target";
  const std::vector<std::wstring> before = kivtest::ListTree(scratch.Parent());

  FuzzBudget budget("ZIP readers");
  budget.SetRounds(kZipRounds);
  int unpacked = 0;
  while (budget.NextRound()) {
    Mutator mutator(budget.seed(), budget.round(), {"PK\1\2", "PK\3\4", "PK\5\6", "PK\6\6", "PK\6\7", "../"});
    std::string zip = seeds[mutator.Below(static_cast<uint32_t>(seeds.size()))];
    const uint32_t steps = 1 + mutator.Below(3);
    for (uint32_t i = 0; i < steps; ++i)
      mutator.Chance(2) ? DamageField(mutator, zip) : mutator.MutateOnce(zip);
    const ArchiveLayout layout = ReadLayout(zip);
    ReadInMemory(zip, layout);
    if (!std::all_of(layout.entries.begin(), layout.entries.end(),
                     [](const CentralEntry& entry) { return SafeToUnpack(entry.name); }))
      continue;

    ++unpacked;
    CreateDirectoryW(target.c_str(), nullptr);
    CResourceManager::UnzipFileToPath(zip.data(), static_cast<DWORD>(zip.size()), target.c_str());
    if (!layout.entries.empty()) {
      wchar_t* name = CKivString::AtoW(layout.entries[0].name.c_str());
      if (name)
        CResourceManager::UnzipFileToPath(zip.data(), static_cast<DWORD>(zip.size()), name, target.c_str());
      CKivString::DeleteBuffer(name);
    }
    for (const std::wstring& path : kivtest::ListTree(scratch.Parent())) {
      const bool known = std::find(before.begin(), before.end(), path) != before.end();
      const bool within = path == inside || path.compare(0, inside.size() + 1, inside + L"\\") == 0;
      ASSERT_TRUE(known || within) << "round " << budget.round() << ": " << path;
    }
    kivtest::RemoveTree(target);
  }
  EXPECT_GT(unpacked, 0);
}

}  // namespace
