/*
 * Builds random but repeatable source bitmaps, windows and palettes for the sampler tests, and
 * runs a sampler into a vector that can be compared.
 */
#include "SamplerTestSupport.h"

#include "pixel/core/BitmapFormat.h"

namespace PixelTest {

using namespace KivLib;

// Replaces only the wrap and filter bits; the other flags, such as the format stamp, survive.
void SetSampling(XBITMAP* bitmap, int32_t wrap, int32_t filter) {
  bitmap->flags = (bitmap->flags & ~(IPIX_FLAG_WRAP_MASK | IPIX_FLAG_FILTER_MASK)) |
                  static_cast<uint32_t>(wrap) << IPIX_FLAG_WRAP_SHIFT |
                  static_cast<uint32_t>(filter) << IPIX_FLAG_FILTER_SHIFT;
}

BitmapPtr MakeSource(int32_t format, int32_t width, int32_t height, std::mt19937& rng, int32_t wrap,
                     int32_t filter, uint32_t border) {
  BitmapPtr bitmap(CreateBitmap(width, height, IPIX_FORMAT_TABLE[format].bpp));
  // Fills whole rows up to the pitch, padding included.
  for (int32_t y = 0; y < height; ++y)
    for (int32_t i = 0; i < bitmap->pitch; ++i) bitmap->rows[y][i] = static_cast<uint8_t>(rng());
  SetBitmapFormat(bitmap.get(), format);
  SetSampling(bitmap.get(), wrap, filter);
  bitmap->mask = border;
  return bitmap;
}

// Both sizes must be at least 1, or the remainder divides by zero. With width 4 and left 1, right
// falls between 2 and 4.
XRECT RandomWindow(int32_t width, int32_t height, std::mt19937& rng) {
  const int32_t left = static_cast<int32_t>(rng() % width), top = static_cast<int32_t>(rng() % height);
  return {left, top, left + 1 + static_cast<int32_t>(rng() % (width - left)),
          top + 1 + static_cast<int32_t>(rng() % (height - top))};
}

std::unique_ptr<XPALETTE> RandomPalette(std::mt19937& rng) {
  auto palette = std::make_unique<XPALETTE>();
  for (uint32_t& colour : palette->colors) colour = static_cast<uint32_t>(rng());
  return palette;
}

std::vector<uint32_t> Sample(IPIX_SAMPLER sampler, const XBITMAP* source, int32_t count, XVECTOR start,
                             XVECTOR step, const XRECT& rect, const uint8_t* coverage, uint32_t canary) {
  // A count of 0 still gets one word, which should come back as the canary.
  std::vector<uint32_t> out(count > 0 ? count : 1, canary);
  sampler(source, out.data(), count, &start, &step, coverage, &rect);
  return out;
}

}  // namespace PixelTest
