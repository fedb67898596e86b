// Shared by the bitmap, memory-DC and GIF-player tests: a look inside the classes, a guard for the
// processor state, and small helpers to read pixels and write scratch files.
#pragma once

#include <string>
#include <vector>

#include "kivlib/window/GifPlayer.h"
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/MemDC.h"

namespace KivLib {

struct MemDCInspector {
  static void HideMsimg32(bool hide) { CMemDC::m_bHideMsimg32 = hide; }
};

struct GifPlayerInspector {
  static CMemDC* Surface(CGifPlayer& player) { return player.m_pSurface; }
  static BYTE State(CGifPlayer& player) { return player.m_byState; }
  static int FramesDecoded(CGifPlayer& player) { return player.m_decoder.m_nFramesDecoded; }
  static DWORD ThreadId(CGifPlayer& player) { return player.m_dwThreadId; }
};

}  // namespace KivLib

namespace kivtest {

// Sets the bitmap's processor state for one test and puts the old one back.
class CpuStateGuard {
 public:
  CpuStateGuard(int sse, int mmx) : m_sse(KivLib::CKivBitmap::m_nSSE), m_mmx(KivLib::CKivBitmap::m_nMMX) {
    KivLib::CKivBitmap::m_nSSE = sse;
    KivLib::CKivBitmap::m_nMMX = mmx;
  }
  ~CpuStateGuard() {
    KivLib::CKivBitmap::m_nSSE = m_sse;
    KivLib::CKivBitmap::m_nMMX = m_mmx;
  }
  CpuStateGuard(const CpuStateGuard&) = delete;
  CpuStateGuard& operator=(const CpuStateGuard&) = delete;

 private:
  int m_sse;
  int m_mmx;
};

// Hides msimg32's functions from the memory DC for one test.
class HiddenMsimg32 {
 public:
  HiddenMsimg32() { KivLib::MemDCInspector::HideMsimg32(true); }
  ~HiddenMsimg32() { KivLib::MemDCInspector::HideMsimg32(false); }
  HiddenMsimg32(const HiddenMsimg32&) = delete;
  HiddenMsimg32& operator=(const HiddenMsimg32&) = delete;
};

inline DWORD PixelAt(const KivLib::CKivBitmap& bitmap, int x, int y) {
  return reinterpret_cast<const DWORD*>(bitmap.GetBits())[size_t(y) * size_t(bitmap.GetWidth()) + size_t(x)];
}

inline DWORD PixelAt(const KivLib::CMemDC& dc, int x, int y) { return PixelAt(*dc.GetBitmap(), x, y); }

inline bool LoadImage(KivLib::CKivBitmap& bitmap, const std::string& bytes) {
  std::vector<BYTE> copy(bytes.begin(), bytes.end());
  DWORD size = DWORD(copy.size());
  return bitmap.CreateBitmapFromBuffer(copy.data(), size);
}

inline bool LoadGifStrip(KivLib::CKivBitmap& bitmap, const std::string& bytes) {
  std::vector<BYTE> copy(bytes.begin(), bytes.end());
  DWORD size = DWORD(copy.size());
  return bitmap.CreateBitmapFromGifBuffer(copy.data(), size);
}

// A fresh folder under the temp folder, removed at the end with what it holds. Ends in '\'.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::wstring& Path() const { return m_path; }

 private:
  std::wstring m_path;
};

std::string ReadWholeFile(const std::wstring& path);
bool WriteWholeFile(const std::wstring& path, const std::string& bytes);

}  // namespace kivtest
