// Bitmaps and allocator hooks for the engine core tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "pixel/core/Bitmap.h"
#include "pixel/core/PixelHooks.h"

namespace PixelTest {

struct BitmapDeleter {
  void operator()(KivLib::XBITMAP* bitmap) const { KivLib::ReleaseBitmap(bitmap); }
};
using BitmapPtr = std::unique_ptr<KivLib::XBITMAP, BitmapDeleter>;

// A bitmap whose every pixel (pixel size up to 4 bytes) holds a value made from its position.
BitmapPtr MakePatterned(int32_t width, int32_t height, int32_t bpp);
BitmapPtr MakeFilled(int32_t width, int32_t height, int32_t bpp, uint8_t byte);
// Every byte `fill`, stamped with the format.
BitmapPtr MakeStamped(int32_t width, int32_t height, int32_t format, uint8_t fill);
// An opaque A8R8G8B8 picture with a different colour in every pixel.
BitmapPtr MakeOpaqueArgb(int32_t width, int32_t height);
// An A8R8G8B8 picture of one colour.
BitmapPtr MakeSolid(int32_t width, int32_t height, uint32_t colour);
// The pixels (up to 4 bytes each) row by row.
std::vector<uint32_t> Pixels(const KivLib::XBITMAP* bitmap);
// The pixel bytes row by row, without the padding at the rows' ends.
std::vector<uint8_t> PixelData(const KivLib::XBITMAP* bitmap);

uint32_t PatternAt(int32_t x, int32_t y);
uint32_t PixelAt(const KivLib::XBITMAP* bitmap, int32_t x, int32_t y);
void SetPixel(KivLib::XBITMAP* bitmap, int32_t x, int32_t y, uint32_t value);
// The value masked to the bitmap's pixel size.
uint32_t Truncated(const KivLib::XBITMAP* bitmap, uint32_t value);

// Puts back the hooks a test replaced.
class HookGuard {
 public:
  HookGuard() : saved_(KivLib::IPIX_HOOKS) {}
  ~HookGuard() { KivLib::IPIX_HOOKS = saved_; }
  HookGuard(const HookGuard&) = delete;
  HookGuard& operator=(const HookGuard&) = delete;

 private:
  KivLib::XPIXELHOOKS saved_;
};

// An allocator behind the memory hooks that counts, can fail its n-th call, refuses blocks above
// 1 GiB as a real one would, and knows which blocks are still out.
class CountingAllocator {
 public:
  explicit CountingAllocator(int32_t fail_at = 0);
  ~CountingAllocator();
  int32_t calls() const;
  size_t outstanding() const;

 private:
  HookGuard guard_;
};

}  // namespace PixelTest
