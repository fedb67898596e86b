/*
 * Builds the palette, pixel values, colours and labels that the kernel tests share. The random
 * parts draw from the caller's generator, so a fixed seed gives the same values on each run.
 */
#include "KernelTestSupport.h"

using KivLib::IPIX_FORMAT_TABLE;
using KivLib::XPALETTE;

namespace KernelTest {

std::unique_ptr<XPALETTE> MakeTestPalette() {
  auto palette = std::make_unique<XPALETTE>();
  palette->reserved = 0xDEADBEEF;
  for (uint32_t i = 0; i < 256; ++i) palette->colors[i] = PaletteColour(i);
  for (uint32_t j = 0; j < 32768; ++j) palette->inverse[j] = InverseEntry(j);
  return palette;
}

std::vector<uint32_t> ValuesOf(int32_t format, std::mt19937& rng) {
  const int32_t bpp = IPIX_FORMAT_TABLE[format].bpp;
  std::vector<uint32_t> values;
  // Up to 16 bits there are at most 65536 values, few enough to list them all.
  if (bpp <= 16) {
    for (uint32_t v = 0; v < (1u << bpp); ++v) values.push_back(v);
    return values;
  }
  const uint32_t all = bpp == 32 ? 0xFFFFFFFFu : 0xFFFFFFu;
  // The mask drops the top byte in 24-bit formats, so some corner cases repeat there.
  values = {
      0, all, 0x00FFFFFFu & all, 0xFF000000u & all, 0x80404040u & all, 0x01FFFFFFu & all, 0x12345678u & all};
  std::uniform_int_distribution<uint32_t> any(0, all);
  for (int32_t i = 0; i < 4096; ++i) values.push_back(any(rng));
  return values;
}

std::vector<uint32_t> ColoursToStore(std::mt19937& rng) {
  std::vector<uint32_t> colours;
  for (uint32_t level = 0; level < 256; ++level) {
    for (int32_t channel = 0; channel < 4; ++channel) colours.push_back(level << (8 * channel));
    colours.push_back(level * 0x01010101u);
    // The same grey as above, but opaque.
    colours.push_back(0xFF000000u | level * 0x010101u);
  }
  std::uniform_int_distribution<uint32_t> any;
  for (int32_t i = 0; i < 4096; ++i) colours.push_back(any(rng));
  return colours;
}

// Skips nine characters, the length of IPIX_FMT_, so a name must be at least that long.
std::string FormatLabel(int32_t format) { return IPIX_FORMAT_TABLE[format].name + 9; }

}  // namespace KernelTest
