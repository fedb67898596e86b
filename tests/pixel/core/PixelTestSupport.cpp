/*
 * Builds bitmaps with known contents, reads them back as numbers or bytes, and puts a counting
 * allocator behind the library's memory hooks. The richer builders start from MakeFilled and then
 * write pixels through SetPixel, whose byte order PixelAt mirrors. The two hook functions and
 * CountingAllocator share one global log, so only one CountingAllocator can be meaningfully in use
 * at a time.
 */
#include "PixelTestSupport.h"

#include <cstdlib>
#include <cstring>

#include "pixel/core/BitmapFormat.h"
#include "pixel/kernels/PixelFormat.h"

using KivLib::XBITMAP;

namespace PixelTest {

namespace {

struct AllocationLog {
  int32_t calls = 0;
  // Compared after the call is counted, so the first call is number 1 and the default 0 never
  // matches.
  int32_t fail_at = 0;
  std::set<void*> live;
};
AllocationLog g_log;

void* CountingMalloc(size_t size) {
  ++g_log.calls;
  if (g_log.calls == g_log.fail_at || size > (size_t{1} << 30)) return nullptr;
  // A request for 0 bytes still takes one byte, so that null can only mean failure.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr) g_log.live.insert(block);
  return block;
}

void CountingFree(void* block) {
  if (block != nullptr) g_log.live.erase(block);
  std::free(block);
}

// Rounds a pixel's bits up to whole bytes: 15 bits give 2 bytes, 32 give 4.
int32_t PixelBytes(const XBITMAP* bitmap) { return (bitmap->bpp + 7) >> 3; }

}  // namespace

// The unsigned product wraps, and the + 1 keeps position (0, 0) from multiplying by zero. For (1,
// 0) it is 2 * 0x9E3779B9 = 0x3C6EF372 after wrapping, then ^ 1 gives 0x3C6EF373.
uint32_t PatternAt(int32_t x, int32_t y) {
  return 0x9E3779B9u * static_cast<uint32_t>(y * 131 + x + 1) ^ static_cast<uint32_t>(y << 8 | x);
}

uint32_t Truncated(const XBITMAP* bitmap, uint32_t value) {
  const int32_t bytes = PixelBytes(bitmap);
  // Four bytes take the separate branch because shifting a 32-bit value by 32 is undefined.
  return bytes >= 4 ? value : value & ((1u << (8 * bytes)) - 1);
}

// Puts the lowest byte first whatever the host's byte order; bytes past the fourth are ignored.
uint32_t PixelAt(const XBITMAP* bitmap, int32_t x, int32_t y) {
  const int32_t bytes = PixelBytes(bitmap);
  uint32_t value = 0;
  for (int32_t b = 0; b < bytes && b < 4; ++b) value |= uint32_t{bitmap->rows[y][x * bytes + b]} << (8 * b);
  return value;
}

void SetPixel(XBITMAP* bitmap, int32_t x, int32_t y, uint32_t value) {
  const int32_t bytes = PixelBytes(bitmap);
  for (int32_t b = 0; b < bytes && b < 4; ++b)
    bitmap->rows[y][x * bytes + b] = static_cast<uint8_t>(value >> (8 * b));
}

BitmapPtr MakeFilled(int32_t width, int32_t height, int32_t bpp, uint8_t byte) {
  BitmapPtr bitmap(KivLib::CreateBitmap(width, height, bpp));
  // Fills the whole pitch, so the padding has a known value too.
  for (int32_t y = 0; y < height; ++y) std::memset(bitmap->rows[y], byte, static_cast<size_t>(bitmap->pitch));
  return bitmap;
}

BitmapPtr MakePatterned(int32_t width, int32_t height, int32_t bpp) {
  BitmapPtr bitmap = MakeFilled(width, height, bpp, 0);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) SetPixel(bitmap.get(), x, y, PatternAt(x, y));
  return bitmap;
}

BitmapPtr MakeStamped(int32_t width, int32_t height, int32_t format, uint8_t fill) {
  // The depth comes from the format table, so the format must be a valid index into it.
  BitmapPtr bitmap = MakeFilled(width, height, KivLib::IPIX_FORMAT_TABLE[format].bpp, fill);
  KivLib::SetBitmapFormat(bitmap.get(), format);
  return bitmap;
}

BitmapPtr MakeOpaqueArgb(int32_t width, int32_t height) {
  BitmapPtr bitmap = MakeStamped(width, height, KivLib::IPIX_FMT_A8R8G8B8, 0);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      SetPixel(bitmap.get(), x, y, 0xFF000000u | (PatternAt(x, y) & 0xFFFFFFu));
  return bitmap;
}

BitmapPtr MakeSolid(int32_t width, int32_t height, uint32_t colour) {
  BitmapPtr bitmap = MakeStamped(width, height, KivLib::IPIX_FMT_A8R8G8B8, 0);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) SetPixel(bitmap.get(), x, y, colour);
  return bitmap;
}

std::vector<uint32_t> Pixels(const XBITMAP* bitmap) {
  std::vector<uint32_t> pixels;
  for (int32_t y = 0; y < bitmap->height; ++y)
    for (int32_t x = 0; x < bitmap->width; ++x) pixels.push_back(PixelAt(bitmap, x, y));
  return pixels;
}

std::vector<uint8_t> PixelData(const XBITMAP* bitmap) {
  std::vector<uint8_t> bytes;
  const int32_t row_bytes = bitmap->width * PixelBytes(bitmap);
  for (int32_t y = 0; y < bitmap->height; ++y)
    bytes.insert(bytes.end(), bitmap->rows[y], bitmap->rows[y] + row_bytes);
  return bytes;
}

// The member guard_ is constructed before this body runs, so it has already saved the old hooks
// when they are replaced here. Its destructor puts them back.
CountingAllocator::CountingAllocator(int32_t fail_at) {
  g_log = AllocationLog{};
  g_log.fail_at = fail_at;
  KivLib::IPIX_HOOKS.IPIX_HOOK_MALLOC = CountingMalloc;
  KivLib::IPIX_HOOKS.IPIX_HOOK_FREE = CountingFree;
}

CountingAllocator::~CountingAllocator() = default;

int32_t CountingAllocator::calls() const { return g_log.calls; }
size_t CountingAllocator::outstanding() const { return g_log.live.size(); }

}  // namespace PixelTest
