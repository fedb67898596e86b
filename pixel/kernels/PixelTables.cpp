/*
 * Fills the lookup tables that the pixel kernels share, and blends or tints spans of 32-bit
 * pixels. BuildPixelTables runs BuildOnce behind a once-guard: it decodes byte values through the
 * portable pixel kernels into the 16-bit and 8-bit tables, then computes the source-over table.
 * The tables hold zeros until that has run, so it must come before they are read. BlendGeneric and
 * ModulateSpan use none of them and need no build.
 */
#include "pixel/kernels/PixelTables.h"

#include <cstring>
#include <mutex>

namespace KivLib {

XOVERENTRY IPIX_SOURCE_OVER_TABLE[2048];
uint32_t IPIX_LUT16_DATA[IPIX_LUT16_COUNT][512];
uint32_t IPIX_LUT8_DATA[IPIX_LUT8_COUNT][256];

namespace {

std::once_flag g_tables_once;
int32_t g_tables_built = 0;

// The exact reading of a pixel value, taken from the format's own pixel kernel.
uint32_t ReadValue(int32_t format, uint32_t value) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  return IPIX_SPAN_TABLE[format].pixel_default(bytes, 0, nullptr);
}

bool IsFormat(int32_t format) { return format >= 0 && format < IPIX_FORMAT_COUNT; }

void FillSourceOverTable() {
  for (int32_t i = 0; i < 2048; ++i) {
    const int32_t a = IPIX_EXPAND_5[i >> 6];
    const int32_t b = IPIX_EXPAND_6[i & 63];
    const int32_t alpha = a + (255 - a) * b / 255;
    // Entry 1056 has a = 131 and b = 129, which give alpha 131 + 62 = 193 and factor 170. Alpha is
    // never below b, so the factor fits a byte; alpha is 0 only when a and b both are, and the
    // test then avoids a division by zero.
    const int32_t factor = alpha == 0 ? 0 : b * 255 / alpha;
    IPIX_SOURCE_OVER_TABLE[i] = {static_cast<uint8_t>(factor), static_cast<uint8_t>(alpha)};
  }
}

void BuildOnce() {
  for (int32_t format = IPIX_FMT_R5G6B5; format <= IPIX_FMT_B4G4R4A4; ++format)
    BuildLut16(format, IPIX_LUT16_DATA[IPIX_LUT_INDEX[format]]);
  // The 8-bit formats follow the 18 16-bit ones in IPIX_LUT_INDEX, so R3G3B2's row 18 becomes 0
  // here.
  for (int32_t format = IPIX_FMT_R3G3B2; format <= IPIX_FMT_B2G2R2A2; ++format)
    BuildLut8(format, IPIX_LUT8_DATA[IPIX_LUT_INDEX[format] - IPIX_LUT16_COUNT]);
  FillSourceOverTable();
  ++g_tables_built;
}

uint32_t Channel(uint32_t pixel, int32_t shift) { return (pixel >> shift) & 0xFFu; }

// Premultiplied source-over, channel by channel so that no carry crosses into the next channel.
uint32_t CompositePremultiplied(uint32_t source, uint32_t dest) {
  const uint32_t alpha = source >> 24;
  if (alpha == 255) return source;
  if (alpha == 0) return dest;
  uint32_t result = 0;
  for (int32_t shift = 0; shift < 32; shift += 8) {
    // Adding t >> 8 approximates a division by 255: channel 200 under alpha 128 gives t = 25400,
    // then 99.
    const uint32_t t = Channel(dest, shift) * (255 - alpha);
    result |= ((Channel(source, shift) + ((t + (t >> 8)) >> 8)) & 0xFFu) << shift;
  }
  return result;
}

uint32_t ScaleChannels(uint32_t pixel, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
  const uint32_t weights[4] = {blue, green, red, alpha};
  uint32_t result = 0;
  for (int32_t c = 0; c < 4; ++c) {
    // Widens 128-255 to 129-256, so that weight 255 leaves a channel unchanged; 200 at weight 128
    // becomes 100.
    const uint32_t w = weights[c] + (weights[c] >> 7);
    result |= ((Channel(pixel, c * 8) * w) >> 8) << (c * 8);
  }
  return result;
}

}  // namespace

void BuildLut16(int32_t format, uint32_t* table) {
  if (!IsFormat(format) || IPIX_FORMAT_TABLE[format].bytes != 2) return;
  for (uint32_t b = 0; b < 256; ++b) {
    // Each half is decoded with the other byte zero, so a field across the byte boundary, such as
    // R5G6B5's green, is split between two entries.
    table[b] = ReadValue(format, b);
    table[256 + b] = ReadValue(format, b << 8);
  }
}

void BuildLut8(int32_t format, uint32_t* table) {
  if (!IsFormat(format) || IPIX_FORMAT_TABLE[format].bytes != 1) return;
  for (uint32_t b = 0; b < 256; ++b) table[b] = ReadValue(format, b);
}

// Lookups may make their first call from several threads at once; the once-guard keeps them from
// building side by side and makes every caller wait for finished tables.
void BuildPixelTables() { std::call_once(g_tables_once, BuildOnce); }

int32_t PixelTablesBuildCount() { return g_tables_built; }

void BlendGeneric(uint8_t* row, int32_t x, int32_t count, const uint32_t* source, const uint8_t* coverage,
                  const XPALETTE*) {
  uint8_t* pixels = row + static_cast<size_t>(x) * 4;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t s = source[i];
    if (coverage != nullptr) {
      const uint32_t c = coverage[i];
      if (c == 0) continue;
      // A premultiplied colour fades by scaling all four channels alike.
      if (c != 255) s = ScaleChannels(s, c, c, c, c);
    }
    uint8_t* at = pixels + static_cast<size_t>(i) * 4;
    uint32_t d;
    std::memcpy(&d, at, 4);
    d = CompositePremultiplied(s, d);
    std::memcpy(at, &d, 4);
  }
}

void ModulateSpan(uint32_t* span, int32_t count, uint32_t colour) {
  if (colour == 0xFFFFFFFFu) return;
  if (colour == 0) {
    for (int32_t i = 0; i < count; ++i) span[i] = 0;
    return;
  }
  const uint32_t ka = colour >> 24;
  // White with some transparency changes alpha alone; the weight is formed as in ScaleChannels, so
  // both paths agree.
  if ((colour & 0xFFFFFFu) == 0xFFFFFFu) {
    const uint32_t w = ka + (ka >> 7);
    for (int32_t i = 0; i < count; ++i)
      span[i] = (span[i] & 0xFFFFFFu) | ((((span[i] >> 24) * w) >> 8) << 24);
    return;
  }
  for (int32_t i = 0; i < count; ++i)
    span[i] = ScaleChannels(span[i], Channel(colour, 16), Channel(colour, 8), Channel(colour, 0), ka);
}

}  // namespace KivLib
