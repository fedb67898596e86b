// A drawing target of the test's own for the engine's device-context entry points: a memory DC with
// a zeroed top-down 32-bit DIB section selected, whose pixels the test reads back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "kivlib/core/Platform.h"
#include "pixel/core/Bitmap.h"

namespace GdiTest {

class CTargetDib {
 public:
  CTargetDib(int32_t width, int32_t height);
  ~CTargetDib();
  CTargetDib(const CTargetDib&) = delete;
  CTargetDib& operator=(const CTargetDib&) = delete;

  HDC dc() const { return dc_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  // The pixel as GDI left it (flushed first), as an A8R8G8B8 word.
  uint32_t At(int32_t x, int32_t y) const;
  void Fill(uint32_t value);
  int32_t CountNonZero() const;

 private:
  int32_t width_, height_;
  HDC dc_ = nullptr;
  HBITMAP section_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  uint32_t* bits_ = nullptr;
};

// Loads msimg32 for the rest of the process, as the programs do at start-up.
void LoadMsimg32();

// Tests of entry points that blend onto a DC; msimg32 is loaded for them.
class DrawingTest : public testing::Test {
 protected:
  void SetUp() override { LoadMsimg32(); }
};

// A 32-bit A8R8G8B8 record owning its pixels, filled with one value.
KivLib::BitmapHolder MakeArgb(int32_t width, int32_t height, uint32_t value);
// An opaque picture with a different colour in every pixel.
KivLib::BitmapHolder MakeOpaque(int32_t width, int32_t height);
uint32_t& PixelOf(KivLib::XBITMAP* bitmap, int32_t x, int32_t y);

}  // namespace GdiTest
